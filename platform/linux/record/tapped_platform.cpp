#include "record/tapped_platform.h"

namespace sb {
namespace {

// Set on the tick's thread while the program's handler runs: the calls it makes are the tick's.
thread_local bool in_tick = false;

}  // namespace

void TappedPlatform::record_into(InputRing* ring, RecordView start_record) {
  ring_ = ring;
  start_record_ = start_record;
}

void TappedPlatform::offer_undo(CommandJournal* journal, UndoListener* listener) {
  journal_ = journal;
  undo_listener_ = listener;
}

void TappedPlatform::stop_recording() {
  inner().lock_tick();
  stopped_ = true;
  inner().unlock_tick();
}

void TappedPlatform::run_tick(void* self) {
  auto* platform = static_cast<TappedPlatform*>(self);
  in_tick = true;
  const uint32_t place = platform->place_.load(std::memory_order_relaxed);
  platform->add(tick_input((place & 1u) != 0, place / 2));
  platform->program_handler_();
  in_tick = false;
}

void TappedPlatform::call_made() {
  if (in_tick) return;
  place_.store(++calls_ * 2, std::memory_order_relaxed);
}

void TappedPlatform::add(const RecordedInput& input) {
  if (ring_ != nullptr && !stopped_) ring_->push(input);
}

template <typename Step>
void TappedPlatform::under_tick_lock(Step step) {
  if (main_holds_lock_) {
    step();
    return;
  }
  inner().lock_tick();
  step();
  inner().unlock_tick();
}

void TappedPlatform::write_data_port(uint8_t value) {
  if (in_tick || !recording()) {
    inner().write_data_port(value);
    call_made();
    return;
  }
  under_tick_lock([&] {
    inner().write_data_port(value);
    call_made();
  });
}

void TappedPlatform::write_control_port(uint8_t value) {
  if (in_tick || !recording()) {
    inner().write_control_port(value);
    call_made();
    return;
  }
  under_tick_lock([&] {
    inner().write_control_port(value);
    call_made();
  });
}

uint8_t TappedPlatform::read_status_port() {
  const uint8_t status = inner().read_status_port();
  if (in_tick) {
    add(status_input(status, true));
  } else if (recording()) {
    under_tick_lock([&] {
      add(status_input(status, false));
      call_made();
    });
  } else {
    call_made();
  }
  return status;
}

WallTime TappedPlatform::read_wall_clock() {
  const WallTime now = inner().read_wall_clock();
  if (in_tick) {
    add(wall_clock_input(now, true));
  } else if (recording()) {
    under_tick_lock([&] {
      add(wall_clock_input(now, false));
      call_made();
    });
  } else {
    call_made();
  }
  return now;
}

CalendarDate TappedPlatform::read_date() {
  const CalendarDate today = inner().read_date();
  if (in_tick) {
    add(date_input(today));
  } else if (recording()) {
    under_tick_lock([&] {
      add(date_input(today));
      call_made();
    });
  } else {
    call_made();
  }
  return today;
}

TickHandler TappedPlatform::read_tick_handler() {
  const TickHandler handler = inner().read_tick_handler();
  call_made();
  return handler;
}

void TappedPlatform::install_tick_handler(TickHandler handler) {
  if (handler.routine == nullptr) {
    // Once the handler is gone no tick runs: the call counts as made after it.
    inner().install_tick_handler(handler);
    call_made();
    program_handler_ = handler;
    return;
  }
  program_handler_ = handler;
  if (recording() && start_record_.record != nullptr) {
    under_tick_lock([&] {
      for (size_t field = 0; field < start_record_.fields.size(); ++field) {
        add(field_input(static_cast<uint8_t>(field),
                        read_field(start_record_.record, start_record_.fields[field])));
      }
    });
  }
  // The first tick of the program finds the call made.
  call_made();
  inner().install_tick_handler(TickHandler{&run_tick, this});
}

void TappedPlatform::clear_screen() {
  inner().clear_screen();
  call_made();
}

void TappedPlatform::move_cursor(uint8_t column, uint8_t row) {
  inner().move_cursor(column, row);
  call_made();
}

void TappedPlatform::set_text_colour(uint8_t colour) {
  inner().set_text_colour(colour);
  call_made();
}

void TappedPlatform::set_background_colour(uint8_t colour) {
  inner().set_background_colour(colour);
  call_made();
}

void TappedPlatform::write_character(uint8_t cp437) {
  inner().write_character(cp437);
  call_made();
}

void TappedPlatform::write_text(const char* cp437) {
  inner().write_text(cp437);
  call_made();
}

void TappedPlatform::write_number(int32_t value, uint8_t width) {
  inner().write_number(value, width);
  call_made();
}

uint8_t TappedPlatform::read_key() {
  if (in_tick) return inner().read_key();
  place_.store(calls_ * 2 + 1, std::memory_order_relaxed);
  const uint8_t key = inner().read_key();
  const auto read_made = [&] {
    calls_ = 0;
    place_.store(0, std::memory_order_relaxed);
  };
  if (recording()) {
    under_tick_lock([&] {
      add(key_input(key));
      read_made();
    });
  } else {
    read_made();
  }
  if (undo_listener_ != nullptr) undo_listener_->next_key();
  return key;
}

bool TappedPlatform::keys_ended() {
  const bool ended = inner().keys_ended();
  call_made();
  return ended;
}

void TappedPlatform::take_back_last_command() {
  if (journal_ == nullptr || in_tick) {
    inner().take_back_last_command();
    call_made();
    return;
  }
  UndoResult result;
  under_tick_lock([&] {
    result = journal_->take_back();
    call_made();
  });
  if (undo_listener_ != nullptr) undo_listener_->taken_back(result);
}

void TappedPlatform::speaker_on(uint16_t frequency_hz) {
  inner().speaker_on(frequency_hz);
  call_made();
}

void TappedPlatform::speaker_off() {
  inner().speaker_off();
  call_made();
}

void TappedPlatform::wait_milliseconds(uint16_t milliseconds) {
  inner().wait_milliseconds(milliseconds);
  call_made();
}

void TappedPlatform::lock_tick() {
  inner().lock_tick();
  if (in_tick) return;
  main_holds_lock_ = true;
  if (journal_ != nullptr) journal_->section_begins();
  call_made();
}

void TappedPlatform::unlock_tick() {
  if (!in_tick) {
    if (journal_ != nullptr) journal_->section_ends();
    call_made();
    main_holds_lock_ = false;
  }
  inner().unlock_tick();
}

void TappedPlatform::end_program(int exit_code) {
  inner().end_program(exit_code);
  call_made();
}

}  // namespace sb
