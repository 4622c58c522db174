#pragma once
// The machine as real-mode code sees it: I/O ports, the interrupt flag, and memory outside the
// program's own segment. Compiled code assumes DS = ES = SS = the program's segment, so other
// segments are reached through FS, loaded for each access (nothing else may rely on FS).

#include <cstdint>

namespace sb::dos {

inline void out_byte(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port) : "memory");
}

inline uint8_t in_byte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port) : "memory");
  return value;
}

inline void disable_interrupts() { asm volatile("cli" : : : "memory"); }
inline void enable_interrupts() { asm volatile("sti" : : : "memory"); }

// Keeps interrupts off for one scope and then puts the flag back as it was.
class InterruptsOff {
 public:
  InterruptsOff() { asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags_) : : "memory"); }
  ~InterruptsOff() { asm volatile("pushl %0\n\tpopfl" : : "r"(flags_) : "memory", "cc"); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  uint32_t flags_;
};

// Waits for the next interrupt with interrupts on.
inline void wait_for_interrupt() { asm volatile("sti\n\thlt" : : : "memory"); }

inline uint8_t far_read8(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %b0"
               : "=q"(value)
               : "r"(segment), "r"(uint32_t{offset})
               : "memory");
  return value;
}

inline uint16_t far_read16(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %w0"
               : "=r"(value)
               : "r"(segment), "r"(uint32_t{offset})
               : "memory");
  return value;
}

// One instruction, so an interrupt cannot fall between the two halves.
inline uint32_t far_read32(uint16_t segment, uint16_t offset) {
  uint32_t value;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(uint32_t{offset})
               : "memory");
  return value;
}

inline void far_write16(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t{offset}), "r"(value)
               : "memory");
}

// The segment of the program itself (CS = DS = ES = SS in a .COM file).
inline uint16_t own_segment() {
  uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

// The offset of an object or routine of the program inside its segment.
template <typename T>
uint16_t offset_of(T* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace sb::dos
