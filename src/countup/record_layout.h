/*
 * Describes CountupState as data: each descriptor ties a field's name to its width, its byte
 * offset and its lowest and highest value, and the arrays at the end pick the descriptors that
 * apply to an edition. Offsets come from offsetof and follow a reordering of the struct, but the
 * widths are written by hand and must be changed together with a member's type. The editions share
 * the descriptors, so a range has to be wide enough for each edition that lists the field.
 */
#pragma once
// The fields of CountupState by name, width, place and range, one list per edition: an edition
// lists only the fields it has.

#include <cstddef>
#include <cstdint>

#include "countup/countup_state.h"
#include "runtime/record_fields.h"

namespace sb::countup_fields {

// Narrows to 16 bits, which loses nothing while the record is smaller than 64 KiB.
constexpr uint16_t at(std::size_t offset) { return static_cast<uint16_t>(offset); }
// Adds the member's place in WallTime to the place of wall_time in the record: hour lies at its
// start and minute, after one 16-bit member, 2 bytes further on.
constexpr uint16_t wall(std::size_t member) {
  return static_cast<uint16_t>(offsetof(CountupState, wall_time) + member);
}

// The full byte range, because this is state carried from one keypad scan to the next and not a
// number with a meaning of its own.
inline constexpr RecordField keypad_prev{"keypad_prev", FieldWidth::u8,
                                         at(offsetof(CountupState, keypad_prev)), 0, 255};
// Bounded by the 16-bit type and not by limit_minutes, so 31 is in range even with a limit of 30.
inline constexpr RecordField minutes{"minutes", FieldWidth::i16,
                                     at(offsetof(CountupState, minutes)), 0, INT16_MAX};
inline constexpr RecordField seconds{"seconds", FieldWidth::i16,
                                     at(offsetof(CountupState, seconds)), 0, 59};
// Zero is out of range, so a merely cleared record is not valid; the start values set 1
// explicitly.
inline constexpr RecordField period{"period", FieldWidth::i16, at(offsetof(CountupState, period)),
                                    1, 2};
// The ends are the start limits of the editions: 30 for countup-console, 20 for the other two.
inline constexpr RecordField limit_minutes{"limit_minutes", FieldWidth::i16,
                                           at(offsetof(CountupState, limit_minutes)), 20, 30};
// A score has two slots on the board, hence 99.
inline constexpr RecordField home_score{"home_score", FieldWidth::u8,
                                        at(offsetof(CountupState, home_score)), 0, 99};
inline constexpr RecordField guest_score{"guest_score", FieldWidth::u8,
                                         at(offsetof(CountupState, guest_score)), 0, 99};
// Fouls have one slot and are sent as the glyph code itself, without a digit split, so the value
// must stay a single digit.
inline constexpr RecordField home_fouls{"home_fouls", FieldWidth::u8,
                                        at(offsetof(CountupState, home_fouls)), 0, 6};
inline constexpr RecordField guest_fouls{"guest_fouls", FieldWidth::u8,
                                         at(offsetof(CountupState, guest_fouls)), 0, 6};
// 100 is the longest horn time among the editions, the limit horn of countup-console. An edition
// with a longer one needs this bound raised too.
inline constexpr RecordField horn_ticks{"horn_ticks", FieldWidth::u8,
                                        at(offsetof(CountupState, horn_ticks)), 0, 100};
// The frame code stores just 0 or 8; a lowest and a highest value cannot express that the numbers
// between are unused.
inline constexpr RecordField horn_line{"horn_line", FieldWidth::u8,
                                       at(offsetof(CountupState, horn_line)), 0, 8};
// The match frame passes this value straight on as a dot, so it must be exactly 0 or 1.
inline constexpr RecordField running{"running", FieldWidth::u8, at(offsetof(CountupState, running)),
                                     0, 1};
// 0 selects the match frame, 1 the time of day.
inline constexpr RecordField clock_mode{"clock_mode", FieldWidth::u8,
                                        at(offsetof(CountupState, clock_mode)), 0, 1};
inline constexpr RecordField horn_enabled{"horn_enabled", FieldWidth::u8,
                                          at(offsetof(CountupState, horn_enabled)), 0, 1};
// The tick overwrites all four wall_time fields from the platform's clock, so a value stored from
// elsewhere lasts only until the next tick.
inline constexpr RecordField wall_hour{"wall_time.hour", FieldWidth::u16,
                                       wall(offsetof(WallTime, hour)), 0, 23};
inline constexpr RecordField wall_minute{"wall_time.minute", FieldWidth::u16,
                                         wall(offsetof(WallTime, minute)), 0, 59};
inline constexpr RecordField wall_second{"wall_time.second", FieldWidth::u16,
                                         wall(offsetof(WallTime, second)), 0, 59};
inline constexpr RecordField wall_hundredths{"wall_time.hundredths", FieldWidth::u16,
                                             wall(offsetof(WallTime, hundredths)), 0, 99};
// Reaches 100 and not 99, because the accumulator starts at 100.
inline constexpr RecordField hundredths{"hundredths", FieldWidth::i16,
                                        at(offsetof(CountupState, hundredths)), 0, 100};
// Ends at 99, the highest hundredth a wall clock reading can hold.
inline constexpr RecordField prev_hundredths{"prev_hundredths", FieldWidth::i16,
                                             at(offsetof(CountupState, prev_hundredths)), 0, 99};

// countup-console: a keypad and a horn, no horn line, no horn enable.
inline constexpr RecordField countup_console_fields[] = {
    keypad_prev, minutes,     seconds,     period,          limit_minutes, home_score,
    guest_score, home_fouls,  guest_fouls, horn_ticks,      running,       clock_mode,
    wall_hour,   wall_minute, wall_second, wall_hundredths, hundredths,    prev_hundredths};

// countup-horn-console: every field.
inline constexpr RecordField countup_horn_console_fields[] = {
    keypad_prev, minutes,     seconds,         period,       limit_minutes,
    home_score,  guest_score, home_fouls,      guest_fouls,  horn_ticks,
    horn_line,   running,     clock_mode,      horn_enabled, wall_hour,
    wall_minute, wall_second, wall_hundredths, hundredths,   prev_hundredths};

// countup-11-console: no keypad and no horn; horn_enabled only drives the console notice.
inline constexpr RecordField countup_11_console_fields[] = {
    minutes,     seconds,     period,          limit_minutes, home_score,     guest_score,
    home_fouls,  guest_fouls, running,         clock_mode,    horn_enabled,   wall_hour,
    wall_minute, wall_second, wall_hundredths, hundredths,    prev_hundredths};

}  // namespace sb::countup_fields
