#pragma once
// The terminal of a program that draws nothing: only put in a mode that reads single keys
// without echo, its bytes fed to the key queue as they come, and its modes restored at the end.

#include <termios.h>

#include <thread>

#include "terminal/key_queue.h"
#include "terminal/terminal.h"

namespace sb {

class RawKeyTerminal final : public Terminal {
 public:
  RawKeyTerminal(KeyQueue& keys, TerminalLost lost);
  ~RawKeyTerminal() override;

  Outcome<> start() override;
  bool stop(std::chrono::milliseconds patience) override;

 private:
  void run();

  KeyQueue& keys_;
  TerminalLost lost_;
  termios saved_modes_{};
  bool started_ = false;
  std::thread thread_;
  int stop_fd_ = -1;  // an eventfd: the reader sleeps until a key comes or it is told to stop
};

// The single-key mode: no line editing, no echo, no signals from keys, no flow control, no
// translation of carriage returns; reads return as soon as one byte is there.
termios single_key_modes(const termios& modes);

}  // namespace sb
