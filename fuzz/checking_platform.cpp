#include "checking_platform.h"

namespace sb::fuzz {

void CheckingPlatform::write_data_port(uint8_t value) {
  if (write_observer_) write_observer_(value);
  if (in_tick_) tick_writes_.push_back(value);
  inner().write_data_port(value);
}

TickHandler CheckingPlatform::read_tick_handler() {
  return watching_ ? program_handler_ : inner().read_tick_handler();
}

// The program's handler goes in behind watched_tick; the handler that was there before it (the
// one the program puts back at the end) goes to the inner platform as it is.
void CheckingPlatform::install_tick_handler(TickHandler handler) {
  if (!watching_) displaced_handler_ = inner().read_tick_handler();
  if (handler == displaced_handler_) {
    watching_ = false;
    inner().install_tick_handler(handler);
    return;
  }
  program_handler_ = handler;
  watching_ = true;
  inner().install_tick_handler(TickHandler{&CheckingPlatform::watched_tick, this});
}

void CheckingPlatform::watched_tick(void* self) {
  auto& platform = *static_cast<CheckingPlatform*>(self);
  platform.tick_writes_.clear();
  platform.in_tick_ = true;
  platform.program_handler_();
  platform.in_tick_ = false;
  ++platform.ticks_;
  if (platform.tick_observer_) platform.tick_observer_(platform.tick_writes_);
}

}  // namespace sb::fuzz
