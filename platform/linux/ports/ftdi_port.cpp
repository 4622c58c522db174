#include "ports/ftdi_port.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ports/port_crash_gate.h"

namespace sb {
namespace {

// A tick's frame is at most 16 x 12 + 3 states, a keypad scan 18 more: room to spare.
constexpr std::size_t most_states = 1024;
// Frames waiting for the adapter. A status read goes out only when none waits, so the queue
// holds at most one part of the frame under way besides whole frames.
constexpr std::size_t queue_slots = 16;
// The chip clocks a state out in microseconds; a sample that has not come back in this time
// never will.
constexpr auto sample_patience = std::chrono::milliseconds(200);
// How often the back end's thread looks for a crash's exit writes while it waits for frames.
constexpr auto crash_poll = std::chrono::milliseconds(10);
constexpr int crash_wait_steps = 50;
constexpr long crash_step_ns = 2'000'000;

struct Batch {
  std::array<uint8_t, most_states> states{};
  std::size_t count = 0;
  bool ends_frame = false;  // the last part of a frame
  bool wants_pins = false;  // a status read waits for the pins after these states
  uint64_t sequence = 0;    // of the status read
};

class FtdiPort final : public PortBackend {
 public:
  FtdiPort(FtdiCalls& calls, const PortChoice& choice, LineSet lines)
      : calls_(calls), choice_(choice), lines_(lines), worker_([this] { run(); }) {}

  ~FtdiPort() override {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    calls_.close();
  }
  FtdiPort(const FtdiPort&) = delete;
  FtdiPort& operator=(const FtdiPort&) = delete;

  void write_data(uint8_t value) override {
    const PortCrashGate::Pass pass(gate_);
    if (!pass.open()) return;
    if (gathered_.count == most_states) {
      overflow_ = true;
      return;
    }
    gathered_.states[gathered_.count++] = ftdi_outputs(value, lines_);
  }

  // The adapters carry no control lines: the board reads none.
  void write_control(uint8_t) override {}

  void end_frame() override {
    const PortCrashGate::Pass pass(gate_);
    if (pass.open()) hand_over(false);
  }

  uint8_t read_status() override {
    const PortCrashGate::Pass pass(gate_);
    if (!pass.open()) return open_status;
    const uint64_t sequence = hand_over(true);
    if (sequence == 0) return open_status;
    std::unique_lock<std::mutex> lock(mutex_);
    const bool answered =
        answered_.wait_for(lock, status_patience, [&] { return answer_sequence_ >= sequence; });
    if (!answered || answer_sequence_ != sequence || !answer_ok_) return open_status;
    return status_from_ftdi(answer_pins_, lines_);
  }

  void write_exit_values_at_crash(const PortExitWrites& writes) noexcept override {
    gate_.close();
    crash_state_.store(ftdi_outputs(writes.data_value, lines_));
    for (int step = 0; step < crash_wait_steps && !crash_done_.load(); ++step) {
      const timespec pause{0, crash_step_ns};
      nanosleep(&pause, nullptr);
    }
  }

 private:
  // From the tick or the main context: the states gathered so far go to the queue. For a status
  // read, only while the link keeps up (the adapter there, no frame waiting): its sequence then,
  // or 0 with the states kept for the frame's end. At a frame's end, whole or dropped whole.
  uint64_t hand_over(bool status_read) {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (status_read) {
      if (away_ || queued_ != 0 || overflow_) return 0;
      Batch& batch = push();
      batch.wants_pins = true;
      batch.ends_frame = false;
      batch.sequence = ++next_sequence_;
      frame_queued_ = true;
      return batch.sequence;
    }
    if (gathered_.count == 0 && !frame_queued_ && !overflow_) return 0;
    if (away_ || queued_ == queue_slots || overflow_) {
      // Nothing of this frame waits: a status read goes only to an empty queue, and its frame's
      // end always finds room.
      failures_->drop_frame();
      // With nothing queued, a part of this frame lost before is counted here, once.
      if (queued_ == 0) losing_frame_ = false;
      gathered_.count = 0;
      overflow_ = false;
      frame_queued_ = false;
      return 0;
    }
    Batch& batch = push();
    batch.wants_pins = false;
    batch.ends_frame = true;
    frame_queued_ = false;
    return 0;
  }

  // Moves the gathered states into the queue's next slot; under the lock.
  Batch& push() {
    Batch& batch = queue_[(head_ + queued_) % queue_slots];
    batch.count = gathered_.count;
    std::copy_n(gathered_.states.begin(), gathered_.count, batch.states.begin());
    gathered_.count = 0;
    ++queued_;
    wake_.notify_all();
    return batch;
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      if (crash_state_.load() >= 0) return write_crash_state(lock);
      if (away_) {
        while (queued_ != 0) finish(false, 0);
        if (stopping_) return;
        wake_.wait_for(lock, reconnect_period, [&] { return stopping_; });
        if (stopping_) return;
        lock.unlock();
        const bool back = calls_.open(choice_.ftdi, ftdi_direction(lines_), choice_.hold_ns) == 0;
        lock.lock();
        if (back) {
          away_ = false;
          failures_->set_adapter_away(false);
        }
        continue;
      }
      if (queued_ == 0) {
        if (stopping_) return;
        wake_.wait_for(lock, crash_poll);
        continue;
      }
      bool sent = false;
      uint8_t pins = 0;
      if (!losing_frame_) {
        lock.unlock();
        sent = send(queue_[head_], pins);
        lock.lock();
        if (!sent) lose_adapter();
      }
      finish(sent, pins);
    }
  }

  // Under the lock: the part at the queue's head is done, sent or lost; a status read that waits
  // for it hears so, and a frame that lost a part is counted at its end.
  void finish(bool sent, uint8_t pins) {
    const Batch& batch = queue_[head_];
    if (batch.wants_pins) {
      answer_sequence_ = batch.sequence;
      answer_ok_ = sent;
      answer_pins_ = pins;
      answered_.notify_all();
    }
    if (!sent) losing_frame_ = true;
    if (batch.ends_frame && losing_frame_) {
      failures_->drop_frame();
      losing_frame_ = false;
    }
    head_ = (head_ + 1) % queue_slots;
    --queued_;
  }

  // One part of a frame to the chip, whole: every state handed over, every sample back (the
  // chip has clocked them all out), then the pins if a status read waits. False when the adapter
  // failed; nothing of the part is sent again.
  bool send(const Batch& batch, uint8_t& pins) {
    const int count = static_cast<int>(batch.count);
    if (count > 0 && calls_.write(batch.states.data(), count) != count) return false;
    int got = 0;
    const auto deadline = std::chrono::steady_clock::now() + sample_patience;
    while (got < count) {
      const int read = calls_.read(samples_.data() + got, count - got);
      if (read < 0) return false;
      got += read;
      if (read == 0 && std::chrono::steady_clock::now() > deadline) return false;
    }
    return !batch.wants_pins || calls_.read_pins(pins) == 0;
  }

  // Under the lock: the adapter is away; what waits is dropped (by the loop), and the link looks
  // for it again.
  void lose_adapter() {
    calls_.close();
    away_ = true;
    failures_->set_adapter_away(true);
    failures_->count(ENODEV);
  }

  void write_crash_state(std::unique_lock<std::mutex>& lock) {
    const auto state = static_cast<uint8_t>(crash_state_.load());
    lock.unlock();
    if (!away_) calls_.write(&state, 1);
    crash_done_.store(true);
  }

  FtdiCalls& calls_;
  const PortChoice choice_;
  const LineSet lines_;
  PortCrashGate gate_;

  // The frame under way, the tick's or the main context's own.
  Batch gathered_;
  bool overflow_ = false;

  std::mutex mutex_;  // over everything below but the samples and the crash's atomics
  std::condition_variable wake_;
  std::condition_variable answered_;
  std::array<Batch, queue_slots> queue_{};
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  bool frame_queued_ = false;  // part of the frame under way waits in the queue or went out
  bool losing_frame_ = false;  // part of the frame at the queue's head was lost
  bool away_ = false;
  bool stopping_ = false;
  uint64_t next_sequence_ = 0;
  uint64_t answer_sequence_ = 0;
  bool answer_ok_ = false;
  uint8_t answer_pins_ = 0;
  std::array<uint8_t, most_states> samples_{};
  std::atomic<int> crash_state_{-1};
  std::atomic<bool> crash_done_{false};
  std::thread worker_;  // last: it starts once everything above is made
};

std::string open_failure(const PortChoice& choice, FtdiCalls& calls, int error) {
  const std::string what = "cannot open " + choice.text + ": " + calls.text() + ". ";
  switch (static_cast<FtdiError>(error)) {
    case FtdiError::no_adapter:
      return what + "Plug the adapter in (lsusb lists it), or name it as ftdi:VID:PID.";
    case FtdiError::no_such_serial:
      return what + "Name one of the adapters plugged in (ftdi: alone takes the first).";
    case FtdiError::no_permission:
      return what +
             "Install the package's udev rule, join the scoreboard group with `sudo usermod "
             "-aG scoreboard $USER`, log out and in again, and plug the adapter in again.";
    case FtdiError::busy:
      return what + "End the other program that uses the adapter, then start again.";
    case FtdiError::no_channel: return what + "Name a channel the chip has, as /A.";
    default: return what + "Unplug the adapter, plug it in again and start again.";
  }
}

}  // namespace

OpenedPort open_ftdi_port(const PortChoice& choice, BoardWiring wiring, FtdiCalls& calls) {
  const LineSet lines = lines_in_use(wiring);
  if (const int opened = calls.open(choice.ftdi, ftdi_direction(lines), choice.hold_ns);
      opened != 0) {
    return OpenedPort::failed(open_failure(choice, calls, opened));
  }
  return OpenedPort(std::make_unique<FtdiPort>(calls, choice, lines));
}

}  // namespace sb
