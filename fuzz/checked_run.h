#pragma once
// One program run on the simulated platform with every tick checked: the tick's port bytes
// against the program's frame shape, one latched frame per tick, every field of the match record
// inside its range, and no complaint from the simulated platform (a tick under the main context's
// lock, a key read in the tick). A driver supplies the events whenever the program waits for a
// key; the first fault ends the run.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "checking_platform.h"
#include "edition_shapes.h"
#include "programs/catalogue.h"
#include "sim_platform.h"
#include "text_streams.h"

namespace sb::fuzz {

class CheckedRun final : private SimPlatform::EventSource {
 public:
  // Called whenever the program waits for a key and none is queued: queue keys (return true),
  // or fire ticks and change inputs and queue nothing yet (return true: called again), or end
  // the events (return false; "x" is then pressed once more to end the program).
  using Driver = std::function<bool(CheckedRun&)>;
  using TickCheck = std::function<void(CheckedRun&)>;

  explicit CheckedRun(const ProgramInfo& program);
  CheckedRun(const CheckedRun&) = delete;
  CheckedRun& operator=(const CheckedRun&) = delete;

  // A check of the caller's own after every tick, after the built-in ones.
  void add_tick_check(TickCheck check) { tick_check_ = std::move(check); }
  // Runs the program to its end or to the end of the events. Returns the first fault, or "".
  std::string run(const Driver& driver);

  // Events.
  void press(std::initializer_list<uint8_t> keys);
  void press(uint8_t key) { press({key}); }
  void tick_after(uint32_t hundredths);  // the wall clock moves on, then one tick fires
  void set_wall_clock(WallTime time) { sim_.set_wall_clock(time); }
  void set_keypad(uint8_t keys) { sim_.board().set_keypad(keys); }
  void set_buttons(uint8_t value) { sim_.board().set_buttons(value); }
  void set_status(uint8_t raw) { sim_.board().set_status(raw); }

  // What the checks see.
  RecordView record() { return program_.match_record(); }
  // The value of a named field of the match record; fails the run if there is no such field.
  int32_t field(std::string_view name);
  bool has_field(std::string_view name);
  const VirtualBoard& board() const { return sim_.board(); }
  uint64_t ticks() const { return checking_.ticks(); }
  bool failed() const { return !fault_.empty(); }
  void fail(const std::string& fault);

 private:
  void check_tick(const std::vector<uint8_t>& writes);
  void check_fields();
  bool run_events_until_keys() override;

  const EditionShape* shape_;
  const RecordField* clock_mode_field_ = nullptr;
  SimPlatform sim_;
  CheckingPlatform checking_;
  ProgramStore store_;
  Program& program_;
  StringSink sim_errors_;
  const Driver* driver_ = nullptr;
  bool quit_pressed_ = false;
  TickCheck tick_check_;
  uint64_t latched_before_ = 0;
  std::string fault_;
};

}  // namespace sb::fuzz
