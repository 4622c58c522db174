#pragma once
// The packets a broker sends, told apart in the byte stream without holding more than one
// packet of a bounded size: the fixed header (the packet's type and its remaining length, one to
// four bytes of seven bits each) read as it arrives, a packet longer than the court takes
// refused on its header, before any of its body is held.

#include <cstddef>
#include <cstdint>

namespace sb::feed {

// The largest packet a court takes from its broker. It is sent nothing but the answers to its
// own packets (CONNACK, PUBACK, PINGRESP, DISCONNECT, with MQTT 5's properties and reason
// strings): far smaller than this.
inline constexpr uint32_t largest_broker_packet = 64 * 1024;

class PacketFraming {
 public:
  enum class Step : uint8_t {
    more,       // the byte belongs to a packet not yet whole
    whole,      // the byte ends a packet
    too_large,  // the header announces a packet longer than largest_broker_packet
    malformed,  // the remaining length runs past four bytes
  };

  // One byte of the stream from the broker.
  Step take(uint8_t byte);
  // After a whole or too_large: the packet's type (its first byte's upper four bits) and
  // length.
  uint8_t type() const { return type_; }
  uint32_t remaining_length() const { return remaining_; }
  // Whether the stream stands between two packets.
  bool between_packets() const { return state_ == State::command; }
  // The bytes of the packet under way still to come, once its header is read; 0 otherwise.
  uint32_t body_left() const { return state_ == State::body ? body_left_ : 0; }

 private:
  enum class State : uint8_t { command, length, body };
  State state_ = State::command;
  uint8_t type_ = 0;
  uint32_t remaining_ = 0;
  uint32_t multiplier_ = 1;
  int length_bytes_ = 0;
  uint32_t body_left_ = 0;
};

}  // namespace sb::feed
