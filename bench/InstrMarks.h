// Windows of the instruction counter (bench/insncount.c): a system call the kernel does not
// know, made only when TOLQ_INSTR_MARKS is set, opens or closes window 0..7; the counter
// counts only what runs inside an open window. Without the counter the call is never made.
#pragma once
#include <cstdlib>

namespace tolq::bench {

class InstrMarks {
 public:
  static constexpr int kNone = -1;

  InstrMarks() : marking_(std::getenv("TOLQ_INSTR_MARKS") != nullptr) {}

  void Begin(int window) const { Mark(kBegin, window); }
  void End(int window) const { Mark(kEnd, window); }

 private:
  static constexpr int kMarkCall = 0x51c0;
  static constexpr int kBegin = 1, kEnd = 2;

  void Mark(int op, int window) const {
    if (!marking_ || window == kNone)
      return;
    int result;
    asm volatile("int $0x80" : "=a"(result) : "a"(kMarkCall), "b"(op), "c"(window) : "memory");
  }

  bool marking_;
};

}  // namespace tolq::bench
