// The minimal-standard multiplicative congruential generator: multiplier
// 48271, modulus 2^31 - 1, advanced by Schrage's method so that nothing
// exceeds 32 bits and every platform draws the same sequence.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

class ZYQ_API min_rand {
 public:
  // The state after 10,000 steps from seed 1: a check of the recurrence.
  static constexpr long ten_thousandth = 399268537;

  // The seed must lie in 1 ... 2147483646.
  min_rand(long seed = 1) : state_(static_cast<int32_t>(seed)) {}
  operator long() const { return state_; }
  // The state as a fraction of the modulus, in (0, 1).
  double fvalue() const { return state_ * 4.656612875245797e-10; }
  min_rand& operator=(long value) {
    state_ = static_cast<int32_t>(value);
    return *this;
  }
  min_rand& operator=(const min_rand& other) = default;
  min_rand(const min_rand& other) = default;
  long operator++() { return Advance(); }
  long operator++(int) {
    const long before = state_;
    Advance();
    return before;
  }
  long operator()() { return Advance(); }
  long operator()(long n) { return Advance() % n; }

  // One step of the recurrence from a state.
  static int32_t Next(int32_t state);

 private:
  long Advance() { return state_ = Next(state_); }

  int32_t state_;
};
