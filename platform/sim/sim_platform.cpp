/*
 * Plays the machine for a simulated program: platform calls act on a virtual board, a screen, a
 * key queue and a wall clock, and many leave a trace line. Calls the program makes, such as port
 * writes and key reads, start in begin_main_call, where a script can fire a tick in the middle of
 * the program. While in_tick_ is set, calls belong to the tick, which changes how keys, call
 * counts and undo are handled. When no key is queued, read_key has the event source run further.
 */
#include "sim_platform.h"

namespace sb {
namespace {

// Stands for the handler in place before the program hooks the tick. install_tick_handler compares
// against it to tell a restore from a new hook.
void previous_handler(void*) {}

constexpr uint32_t hundredths_per_day = 24u * 60 * 60 * 100;

}  // namespace

SimPlatform::SimPlatform(VirtualBoardConfig board, bool trace_ports)
    : board_(board), trace_ports_(trace_ports) {}

TickHandler SimPlatform::start_handler() { return TickHandler{&previous_handler, nullptr}; }

void SimPlatform::attach(TextSink* trace, TextSink* errors) {
  trace_ = TextWriter(trace);
  errors_ = TextWriter(errors);
}

void SimPlatform::report(Text message) { errors_ << "error: " << message << '\n'; }

void SimPlatform::trace_port(char port, uint8_t value) {
  if (!trace_ports_) return;
  (trace_ << port << ' ').hex_byte(value) << '\n';
}

void SimPlatform::queue_keys(std::span<const uint8_t> keys) {
  for (const uint8_t key : keys) {
    if (key_count_ == sim_key_queue_capacity) {
      report("more keys were queued than the key queue holds; the rest are dropped");
      return;
    }
    keys_[(first_key_ + key_count_) % sim_key_queue_capacity] = key;
    ++key_count_;
  }
}

// The count is handed over before it rises: the first call after a key is read passes 0, the next
// 1. Calls made by a tick return at once, so a tick fired from here is not counted and starts no
// further event.
void SimPlatform::begin_main_call() {
  if (in_tick_) return;
  // The calls are counted from the last of the keys given: a placed line waits until the main
  // context has read them all.
  if (events_ != nullptr && key_count_ == 0) events_->before_main_call(calls_since_key_);
  ++calls_since_key_;
}

void SimPlatform::set_buttons(uint8_t value) {
  // Ends any list of status reads, whose bytes would otherwise go on replacing the board's answer.
  status_read_count_ = 0;
  board_.set_buttons(value);
}

void SimPlatform::set_keypad(uint8_t keys) {
  status_read_count_ = 0;
  board_.set_keypad(keys);
}

void SimPlatform::set_status_reads(std::span<const uint8_t> reads) {
  if (reads.empty()) return;
  // A single byte needs only the board. A longer list is kept here as well: with 1 2 3, a tick
  // that reads four times gets 1, 2, 3, 3.
  board_.set_status(reads.back());
  status_read_count_ = 0;
  if (reads.size() == 1) return;
  for (const uint8_t read : reads) {
    if (status_read_count_ == max_status_bytes) break;
    status_reads_[status_read_count_++] = read;
  }
}

void SimPlatform::fire_tick() {
  status_reads_done_ = 0;
  ticks_.increment();
  trace_ << "tick " << ticks_.text() << '\n';
  if (lock_depth_ > 0) report("a tick fired while the main context holds the tick lock");
  // A held lock is reported but does not stop the tick. The flag covers the handler alone and is
  // cleared before the observer is told.
  in_tick_ = true;
  installed_();
  in_tick_ = false;
  if (tick_observer_ != nullptr) tick_observer_->after_tick();
}

void SimPlatform::advance_wall_clock(uint32_t hundredths) {
  uint32_t now = ((wall_time_.hour * 60u + wall_time_.minute) * 60u + wall_time_.second) * 100u +
                 wall_time_.hundredths;
  // The step is cut to less than a day before the addition, so a huge one cannot overflow.
  // 23:59:59.50 plus 100 is 8,640,050, which wraps to 50, or 00:00:00.50.
  now = (now + hundredths % hundredths_per_day) % hundredths_per_day;
  wall_time_.hundredths = static_cast<uint16_t>(now % 100);
  wall_time_.second = static_cast<uint16_t>(now / 100 % 60);
  wall_time_.minute = static_cast<uint16_t>(now / 6000 % 60);
  wall_time_.hour = static_cast<uint16_t>(now / 360000);
}

void SimPlatform::write_data_port(uint8_t value) {
  begin_main_call();
  trace_port('D', value);
  board_.write_data_port(value);
}

void SimPlatform::write_control_port(uint8_t value) {
  begin_main_call();
  trace_port('C', value);
}

uint8_t SimPlatform::read_status_port() {
  begin_main_call();
  uint8_t status = board_.read_status_port();
  if (status_read_count_ > 0) {
    // The reads of a tick in turn; past the last, and outside a tick, the last.
    status = status_reads_[status_reads_done_ < status_read_count_ ? status_reads_done_
                                                                   : status_read_count_ - 1];
    // Stopping at 255 keeps the count from wrapping to 0 and starting the list over within one
    // tick.
    if (status_reads_done_ < 0xFF) ++status_reads_done_;
  }
  trace_port('S', status);
  return status;
}

TickHandler SimPlatform::read_tick_handler() {
  begin_main_call();
  trace_ << "hook saved\n";
  return installed_;
}

void SimPlatform::install_tick_handler(TickHandler handler) {
  begin_main_call();
  installed_ = handler;
  trace_ << (handler == start_handler() ? "hook restored\n" : "hook installed\n");
}

void SimPlatform::clear_screen() {
  begin_main_call();
  screen_.clear();
  trace_ << "cls\n";
}

void SimPlatform::move_cursor(uint8_t column, uint8_t row) {
  begin_main_call();
  screen_.move_cursor(column, row);
}

void SimPlatform::set_text_colour(uint8_t colour) {
  begin_main_call();
  screen_.set_text_colour(colour);
}

void SimPlatform::set_background_colour(uint8_t colour) {
  begin_main_call();
  screen_.set_background_colour(colour);
}

void SimPlatform::write_character(uint8_t cp437) {
  begin_main_call();
  screen_.write_character(cp437);
}

void SimPlatform::write_text(const char* cp437) {
  begin_main_call();
  screen_.write_text(cp437);
}

void SimPlatform::write_number(int32_t value, uint8_t width) {
  begin_main_call();
  screen_.write_number(value, width);
}

uint8_t SimPlatform::read_key() {
  begin_main_call();
  if (in_tick_) {
    // The tick never waits for the keyboard; running events here would run a tick inside a tick.
    report("the tick read a key");
    return 0;
  }
  if (lock_depth_ > 0) report("the main context waits for a key while it holds the tick lock");
  // A source that returns true without queuing a key is asked again. Once it returns false, the
  // end is traced a single time and later reads of an empty queue give 0.
  while (key_count_ == 0) {
    if (keys_ended_) return 0;
    if (events_ == nullptr || !events_->run_events_until_keys()) {
      trace_ << "eof running\n";
      keys_ended_ = true;
      return 0;
    }
  }
  const uint8_t key = keys_[first_key_];
  first_key_ = (first_key_ + 1) % sim_key_queue_capacity;
  --key_count_;
  calls_since_key_ = 0;
  return key;
}

void SimPlatform::speaker_on(uint16_t frequency_hz) {
  begin_main_call();
  trace_ << "spk " << static_cast<uint32_t>(frequency_hz) << '\n';
}

void SimPlatform::speaker_off() {
  begin_main_call();
  trace_ << "spk off\n";
}

void SimPlatform::wait_milliseconds(uint16_t milliseconds) {
  begin_main_call();
  trace_ << "wait " << static_cast<uint32_t>(milliseconds) << '\n';
}

void SimPlatform::lock_tick() {
  begin_main_call();
  if (in_tick_) report("the tick took the tick lock that the platform holds for it");
  if (lock_depth_ > 0) report("the tick lock was taken twice");
  ++lock_depth_;
  // Only the outermost lock opens an undo section, after the depth has risen. unlock_tick closes
  // it before the depth falls, so the section lies wholly inside the lock.
  if (undo_ != nullptr && !in_tick_ && lock_depth_ == 1) undo_->section_begins();
}

void SimPlatform::unlock_tick() {
  begin_main_call();
  if (lock_depth_ == 0) {
    report("the tick lock was released without being held");
    return;
  }
  if (undo_ != nullptr && !in_tick_ && lock_depth_ == 1) undo_->section_ends();
  --lock_depth_;
}

void SimPlatform::take_back_last_command() {
  begin_main_call();
  // Does nothing when called from a tick or when no undo object is set.
  if (undo_ != nullptr && !in_tick_) undo_->take_back(trace_);
}

void SimPlatform::end_program(int exit_code) {
  begin_main_call();
  trace_ << "exit " << static_cast<int32_t>(exit_code) << '\n';
}

}  // namespace sb
