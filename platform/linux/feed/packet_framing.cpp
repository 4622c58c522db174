#include "feed/packet_framing.h"

namespace sb::feed {

PacketFraming::Step PacketFraming::take(uint8_t byte) {
  switch (state_) {
    case State::command:
      type_ = static_cast<uint8_t>(byte >> 4);
      remaining_ = 0;
      multiplier_ = 1;
      length_bytes_ = 0;
      state_ = State::length;
      return Step::more;
    case State::length:
      remaining_ += static_cast<uint32_t>(byte & 0x7F) * multiplier_;
      ++length_bytes_;
      if ((byte & 0x80) != 0) {
        if (length_bytes_ == 4) return Step::malformed;
        multiplier_ *= 128;
        // Every later byte only adds: what is announced already is the least the packet is.
        if (remaining_ > largest_broker_packet) return Step::too_large;
        return Step::more;
      }
      if (remaining_ > largest_broker_packet) return Step::too_large;
      if (remaining_ == 0) {
        state_ = State::command;
        return Step::whole;
      }
      body_left_ = remaining_;
      state_ = State::body;
      return Step::more;
    case State::body:
      if (--body_left_ > 0) return Step::more;
      state_ = State::command;
      return Step::whole;
  }
  return Step::malformed;
}

}  // namespace sb::feed
