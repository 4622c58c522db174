#pragma once
// The board as the terminal draws it below the console: the tick hands over the segment bytes the
// board shows after each frame, and the terminal's thread rebuilds the drawing only when they
// changed, so neither the tick nor the terminal does any work for a board that stands still.

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace sb {

class BoardDrawing {
 public:
  BoardDrawing(uint8_t positions, std::string label);

  // From the tick: the bytes the board shows now. True when they differ from the last ones.
  bool update(std::span<const uint8_t> displayed);
  // From the terminal's thread: the drawing, the label on its first line, when the board changed
  // since the last call (true); otherwise text is left as it is (false). The first call draws.
  bool draw_if_changed(std::string& text);
  // The drawing's size: the widest line and the number of lines.
  void measure(int& columns, int& rows) const;

 private:
  std::string render(std::span<const uint8_t> displayed) const;

  std::string label_;
  std::vector<uint8_t> seen_;  // the tick's own: what it handed over last
  mutable std::mutex mutex_;
  std::vector<uint8_t> shown_;  // under mutex_
  uint64_t version_ = 1;        // under mutex_; one more on every change
  uint64_t drawn_version_ = 0;  // the terminal thread's own
};

}  // namespace sb
