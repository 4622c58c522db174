// The tick's snapshot: the shadow board's bytes and frames and the record's fields in order.

#include <gtest/gtest.h>

#include <cstddef>

#include "support/host_snapshot.h"

namespace sb {
namespace {

struct SmallRecord {
  uint8_t running = 1;
  int16_t minutes = -3;
  uint16_t limit = 30;
};

constexpr RecordField small_fields[] = {
    {"running", FieldWidth::u8, offsetof(SmallRecord, running), 0, 1},
    {"minutes", FieldWidth::i16, offsetof(SmallRecord, minutes), -99, 99},
    {"limit", FieldWidth::u16, offsetof(SmallRecord, limit), 20, 30},
};

void latch_one_glyph(VirtualBoard& board, uint8_t segments) {
  for (int bit = 7; bit >= 0; --bit) {
    const uint8_t data = static_cast<uint8_t>((segments >> bit) & 1);
    board.write_data_port(data);
    board.write_data_port(static_cast<uint8_t>(data | 0x04));
  }
  board.write_data_port(0x00);
  board.write_data_port(0x02);
}

TEST(HostSnapshot, CarriesTheBoardAndTheFieldsInTheirOrder) {
  VirtualBoard board({11, false});
  latch_one_glyph(board, 0x5F);
  latch_one_glyph(board, 0x06);
  SmallRecord record;
  const TickSnapshot snapshot = make_snapshot(board, RecordView{&record, small_fields});
  EXPECT_EQ(snapshot.positions, 11);
  EXPECT_EQ(snapshot.latched_frames, 2u);
  for (int position = 1; position <= 11; ++position) {
    EXPECT_EQ(snapshot.displayed[position - 1], board.displayed(position)) << position;
  }
  EXPECT_EQ(snapshot.displayed[10], 0x06);
  EXPECT_EQ(snapshot.displayed[11], 0);  // beyond the board's positions
  ASSERT_EQ(snapshot.field_count, 3);
  EXPECT_EQ(snapshot.fields[0], 1);
  EXPECT_EQ(snapshot.fields[1], -3);
  EXPECT_EQ(snapshot.fields[2], 30);
  EXPECT_FALSE(snapshot.ended);
}

TEST(HostSnapshot, AProgramWithoutARecordHasNoFields) {
  VirtualBoard board({11, false});
  const TickSnapshot snapshot = make_snapshot(board, RecordView{});
  EXPECT_EQ(snapshot.field_count, 0);
  EXPECT_EQ(snapshot.latched_frames, 0u);
}

}  // namespace
}  // namespace sb
