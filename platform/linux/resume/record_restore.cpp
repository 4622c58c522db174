#include "resume/record_restore.h"

#include "countdown/countdown_field_names.h"

namespace sb {
namespace {

// The flags that keep a clock running, in every edition that has them; the match clock's first.
constexpr std::string_view clock_run_fields[] = {field_name::running, field_name::attack_running};

// Fields that follow the wall clock: the record's copy of it, read by every tick, the hundredths
// seen by the previous tick and the hundredths between the previous tick and this one.
constexpr std::string_view wall_clock_fields[] = {
    field_name::wall_time.hour,       field_name::wall_time.minute, field_name::wall_time.second,
    field_name::wall_time.hundredths, field_name::prev_hundredths,  field_name::elapsed_hundredths};

bool is_clock_run_field(std::string_view name) {
  for (std::string_view run_field : clock_run_fields) {
    if (name == run_field) return true;
  }
  return false;
}

int32_t restored_value(const RecordField& field, int32_t saved, WallTime now) {
  if (is_clock_run_field(field.name)) return 0;
  if (field.name == std::string_view(field_name::prev_hundredths)) return now.hundredths;
  return saved;
}

constexpr uint8_t notice_column = 23;
constexpr uint8_t notice_row = 19;
constexpr uint8_t notice_colour = 14;  // yellow
constexpr uint8_t console_text_colour = 15;
constexpr uint8_t console_background = 0;
constexpr const char notice_text[] = "Resumed saved match - clock stopped";

}  // namespace

bool follows_wall_clock(std::string_view name) {
  for (std::string_view field : wall_clock_fields) {
    if (name == field) return true;
  }
  return false;
}

void restore_record(const RecordView& record, std::span<const int32_t> values, WallTime now) {
  for (std::size_t index = 0; index < record.fields.size(); ++index) {
    const RecordField& field = record.fields[index];
    write_field(record.record, field, restored_value(field, values[index], now));
  }
}

std::vector<int32_t> read_record(const RecordView& record) {
  std::vector<int32_t> values;
  for (const RecordField& field : record.fields) values.push_back(read_field(record.record, field));
  return values;
}

bool clock_runs(const RecordView& record) {
  for (const RecordField& field : record.fields) {
    if (field.name == clock_run_fields[0]) return read_field(record.record, field) != 0;
  }
  return false;
}

void erase_resumed_notice(Platform& platform) {
  platform.move_cursor(notice_column, notice_row);
  platform.set_background_colour(console_background);
  platform.set_text_colour(console_text_colour);
  for (std::size_t column = 1; column < sizeof notice_text; ++column) {
    platform.write_character(' ');
  }
}

void show_resumed_notice(Platform& platform) {
  platform.move_cursor(notice_column, notice_row);
  platform.set_background_colour(console_background);
  platform.set_text_colour(notice_colour);
  platform.write_text(notice_text);
  platform.set_text_colour(console_text_colour);
}

}  // namespace sb
