#pragma once
// A host feature's own step inside every tick of the program, after the program's step list,
// under the tick lock: it may read the match record and write the screen as the tick does. It
// runs on the tick, so it must neither wait nor allocate.

namespace sb {

class TickStep {
 public:
  virtual void after_tick() noexcept = 0;

 protected:
  ~TickStep() = default;
};

}  // namespace sb
