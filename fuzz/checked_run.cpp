#include "checked_run.h"

#include "program_board.h"
#include "runtime/program_frame.h"

namespace sb::fuzz {
namespace {

const RecordField* find_field(const RecordView& record, std::string_view name) {
  for (const RecordField& field : record.fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

}  // namespace

CheckedRun::CheckedRun(const ProgramInfo& program)
    : shape_(find_edition_shape(program.name)),
      sim_(board_config(program), false),
      checking_(sim_),
      program_(program.bind(store_, checking_)) {
  sim_.attach(nullptr, &sim_errors_);
  checking_.set_tick_observer([this](const std::vector<uint8_t>& writes) { check_tick(writes); });
  checking_.set_write_observer([this](uint8_t byte) {
    if (std::string fault = check_port_byte(byte); !fault.empty()) fail(fault);
  });
  if (shape_ == nullptr) fail(std::string("no frame shape is known for ") + program.name);
  clock_mode_field_ = find_field(record(), "clock_mode");
}

void CheckedRun::fail(const std::string& fault) {
  if (fault_.empty()) fault_ = "tick " + std::to_string(ticks()) + ": " + fault;
}

void CheckedRun::press(std::initializer_list<uint8_t> keys) {
  sim_.queue_keys(std::span<const uint8_t>(keys.begin(), keys.size()));
}

void CheckedRun::tick_after(uint32_t hundredths) {
  sim_.advance_wall_clock(hundredths);
  sim_.fire_tick();
}

bool CheckedRun::has_field(std::string_view name) { return find_field(record(), name) != nullptr; }

int32_t CheckedRun::field(std::string_view name) {
  const RecordView view = record();
  const RecordField* found = find_field(view, name);
  if (found == nullptr) {
    fail("the match record has no field " + std::string(name));
    return 0;
  }
  return read_field(view.record, *found);
}

void CheckedRun::check_fields() {
  const RecordView view = record();
  for (const RecordField& field : view.fields) {
    const int32_t value = read_field(view.record, field);
    if (value < field.min || value > field.max) {
      fail(std::string(field.name) + " = " + std::to_string(value) + ", outside " +
           std::to_string(field.min) + ".." + std::to_string(field.max));
      return;
    }
  }
}

void CheckedRun::check_tick(const std::vector<uint8_t>& writes) {
  if (shape_ != nullptr) {
    const RecordView view = record();
    const bool clock_mode =
        clock_mode_field_ != nullptr && read_field(view.record, *clock_mode_field_) != 0;
    if (std::string fault = check_tick_writes(writes, shape_->tick(clock_mode)); !fault.empty()) {
      fail(fault);
    }
  }
  const uint64_t latched = sim_.board().latched_frames();
  if (latched != latched_before_ + 1) {
    fail("the board latched " + std::to_string(latched - latched_before_) + " frames in one tick");
  }
  latched_before_ = latched;
  check_fields();
  if (!sim_errors_.text().empty()) fail("the simulated platform reports: " + sim_errors_.text());
  if (tick_check_ && !failed()) tick_check_(*this);
}

bool CheckedRun::run_events_until_keys() {
  if (!failed() && (*driver_)(*this)) return true;
  if (quit_pressed_ || failed()) return false;
  quit_pressed_ = true;
  press(quit_key);
  return true;
}

std::string CheckedRun::run(const Driver& driver) {
  driver_ = &driver;
  quit_pressed_ = false;
  sim_.set_event_source(this);
  // The events may run out while the program still waits for a key (inside a dialog); the
  // program then returns from there, its handler still installed.
  if (run_program(checking_, program_) != exit_keys_ended &&
      !(sim_.read_tick_handler() == SimPlatform::start_handler())) {
    fail("the program ended with its own tick handler still installed");
  }
  sim_.set_event_source(nullptr);
  driver_ = nullptr;
  return fault_;
}

}  // namespace sb::fuzz
