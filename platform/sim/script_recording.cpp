#include "script_recording.h"

#include "runtime/key_table.h"

namespace sb {
namespace {

constexpr uint32_t hundredths_per_second = 100;
constexpr uint32_t hundredths_per_minute = 60 * hundredths_per_second;
constexpr uint32_t hundredths_per_hour = 60 * hundredths_per_minute;

void two_digits(TextWriter& out, uint32_t value) {
  out << static_cast<char>('0' + value / 10 % 10) << static_cast<char>('0' + value % 10);
}

// Undoes the packing of wall_clock_input: 4,530,725 holds 12 whole hours, 755 whole minutes (35
// past the hour), then 7 seconds and 25 hundredths, so it gives 12:35:07.25.
void write_time(TextWriter& out, uint32_t hundredths_of_day) {
  two_digits(out, hundredths_of_day / hundredths_per_hour);
  out << ':';
  two_digits(out, hundredths_of_day / hundredths_per_minute % 60);
  out << ':';
  two_digits(out, hundredths_of_day / hundredths_per_second % 60);
  out << '.';
  two_digits(out, hundredths_of_day % hundredths_per_second);
}

void write_byte(TextWriter& out, uint8_t value) { (out << "0x").hex_byte(value); }

}  // namespace

RecordedInput tick_input(bool main_waits_for_key, uint32_t calls_since_key) {
  RecordedInput input;
  input.kind = InputKind::tick;
  input.flag = main_waits_for_key ? 1 : 0;
  input.value = calls_since_key;
  return input;
}

RecordedInput wall_clock_input(WallTime time, bool in_tick) {
  RecordedInput input;
  input.kind = InputKind::wall_clock;
  input.flag = in_tick ? 1 : 0;
  // The last moment of a day packs to 8,639,999, well inside 32 bits.
  input.value = time.hour * hundredths_per_hour + time.minute * hundredths_per_minute +
                time.second * hundredths_per_second + time.hundredths;
  return input;
}

RecordedInput date_input(CalendarDate date) {
  RecordedInput input;
  input.kind = InputKind::date;
  input.flag = static_cast<uint8_t>(date.weekday);
  input.bytes[0] = static_cast<uint8_t>(date.month);
  input.bytes[1] = static_cast<uint8_t>(date.day);
  input.value = date.year;
  return input;
}

RecordedInput status_input(uint8_t status, bool in_tick) {
  RecordedInput input;
  input.kind = InputKind::status;
  input.flag = in_tick ? 1 : 0;
  input.bytes[0] = status;
  return input;
}

RecordedInput key_input(uint8_t key) {
  RecordedInput input;
  input.kind = InputKind::key;
  input.bytes[0] = key;
  return input;
}

RecordedInput field_input(uint8_t field, int32_t value) {
  RecordedInput input;
  input.kind = InputKind::field;
  input.bytes[0] = field;
  // A negative value survives the unsigned field: -1 is stored as 0xFFFFFFFF, and add casts it
  // back to -1.
  input.value = static_cast<uint32_t>(value);
  return input;
}

ScriptRecording::ScriptRecording(TextWriter& out, std::span<const RecordField> fields)
    : out_(out), fields_(fields) {}

void ScriptRecording::add(const RecordedInput& input) {
  const bool read_in_tick =
      (input.kind == InputKind::wall_clock || input.kind == InputKind::status) && input.flag != 0 &&
      tick_open_;
  if (read_in_tick && input.kind == InputKind::wall_clock) {
    if (!tick_has_time_) {
      tick_has_time_ = true;
      tick_time_ = input.value;
    } else if (input.value != tick_time_) {
      // A script's tick sets the clock once: a second read of another time has no line.
      exact_ = false;
    }
    return;
  }
  if (read_in_tick) {
    if (tick_read_count_ < max_status_reads) {
      tick_reads_[tick_read_count_++] = input.bytes[0];
    } else {
      exact_ = false;
    }
    return;
  }
  // Anything else comes after the tick under way, which is written now.
  if (tick_open_) write_tick();
  if (input.kind == InputKind::key) {
    if (key_count_ == sizeof keys_waiting_) write_keys();
    keys_waiting_[key_count_++] = input.bytes[0];
    ++keys_;
    return;
  }
  write_keys();
  switch (input.kind) {
    case InputKind::tick:
      tick_open_ = true;
      tick_waiting_ = input.flag != 0;
      tick_calls_ = input.value;
      tick_has_time_ = false;
      tick_read_count_ = 0;
      return;
    case InputKind::date:
      out_ << "date " << input.value << ' ' << static_cast<uint32_t>(input.bytes[0]) << ' '
           << static_cast<uint32_t>(input.bytes[1]) << ' ' << static_cast<uint32_t>(input.flag)
           << '\n';
      return;
    case InputKind::wall_clock:
      out_ << "time ";
      write_time(out_, input.value);
      out_ << '\n';
      return;
    case InputKind::status:
      // A read outside a tick: the status line that gives it gives the next ticks too.
      write_status_in_force(input.bytes, 1);
      return;
    case InputKind::field:
      if (input.bytes[0] < fields_.size()) {
        out_ << "field " << Text(fields_[input.bytes[0]].name) << ' '
             << static_cast<int32_t>(input.value) << '\n';
      } else {
        exact_ = false;
      }
      return;
    case InputKind::key: return;
  }
}

void ScriptRecording::lost(uint64_t inputs) {
  if (inputs == 0) return;
  // What waits came before the gap, so it goes above the comment line. Closing the tick also keeps
  // reads from after the gap out of it.
  if (tick_open_) write_tick();
  write_keys();
  exact_ = false;
  // TextWriter writes 32-bit numbers: a host may have no 64-bit division.
  out_ << "# " << static_cast<uint32_t>(inputs > 0xFFFFFFFFu ? 0xFFFFFFFFu : inputs)
       << " inputs were lost here: the replay is not exact from here on\n";
}

void ScriptRecording::finish() {
  if (tick_open_) write_tick();
  write_keys();
}

void ScriptRecording::write_status_in_force(const uint8_t* reads, size_t count,
                                            int64_t placed_after) {
  // The count must match as well as the bytes. With 5 6 in force, a lone read of 6 needs a new
  // status line, and the next tick that reads 5 6 needs another.
  bool same = count == status_in_force_count_;
  for (size_t read = 0; same && read < count; ++read) {
    same = reads[read] == status_in_force_[read];
  }
  if (same) return;
  out_ << "status";
  for (size_t read = 0; read < count; ++read) {
    out_ << ' ';
    write_byte(out_, reads[read]);
    status_in_force_[read] = reads[read];
  }
  if (placed_after >= 0) out_ << " after " << static_cast<uint32_t>(placed_after);
  out_ << '\n';
  status_in_force_count_ = count;
}

void ScriptRecording::write_tick() {
  tick_open_ = false;
  ++ticks_;
  // The status line of a placed tick is placed with it: it must hold before the tick reads.
  if (tick_read_count_ > 0) {
    write_status_in_force(tick_reads_, tick_read_count_,
                          tick_waiting_ ? -1 : static_cast<int64_t>(tick_calls_));
  }
  out_ << "tick";
  if (tick_has_time_) {
    out_ << ' ';
    write_time(out_, tick_time_);
  }
  // A tick that met the program waiting for a key needs no place. One that came after 12 calls and
  // read 5 and 6 gives "status 0x05 0x06 after 12", then "tick after 12".
  if (!tick_waiting_) out_ << " after " << tick_calls_;
  out_ << '\n';
}

void ScriptRecording::write_keys() {
  if (key_count_ == 0) return;
  out_ << "key";
  for (size_t index = 0; index < key_count_; ++index) {
    const uint8_t key = keys_waiting_[index];
    out_ << ' ';
    if (key == extended_key_prefix && index + 1 < key_count_) {
      if (const NamedKey* named = find_extended_key(keys_waiting_[index + 1])) {
        out_ << named->word;
        ++index;
        continue;
      }
    }
    if (const NamedKey* named = find_character_key(key)) {
      out_ << named->word;
    } else if (key >= 0x21 && key <= 0x7E) {
      out_ << static_cast<char>(key);
    } else {
      write_byte(out_, key);
    }
  }
  out_ << '\n';
  key_count_ = 0;
}

}  // namespace sb
