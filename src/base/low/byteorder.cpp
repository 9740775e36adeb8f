// Byte reversal of an item, and the conversions between VAX D-floating and IEEE doubles through the 64-bit patterns
// (exponent bias moved by 894, the three dropped fraction bits kept as a sticky bit).
#include "base/low/byteorder.h"

#include <cstdint>
#include <cstring>

namespace {

// The VAX D-floating bit pattern: sign bit 63, exponent bits 62-55 (bias
// 128, value 0.1f x 2^(e-128)), fraction bits 54-0.
uint64_t ReadVax(const unsigned char* b) {
  uint64_t bits = 0;
  for (int w = 0; w < 4; ++w) bits = (bits << 16) | (uint64_t(b[2 * w + 1]) << 8) | b[2 * w];
  return bits;
}

void WriteVax(unsigned char* b, uint64_t bits) {
  for (int w = 3; w >= 0; --w) {
    b[2 * w] = static_cast<unsigned char>(bits);
    b[2 * w + 1] = static_cast<unsigned char>(bits >> 8);
    bits >>= 16;
  }
}

// IEEE 1.f x 2^(E-1023) equals VAX 0.1f x 2^(e-128) for E = e + 894.
constexpr int kBiasShift = 894;

}  // namespace

void SwapWord(int n, void* item) {
  unsigned char* b = static_cast<unsigned char*>(item);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    unsigned char t = b[i];
    b[i] = b[j];
    b[j] = t;
  }
}

void Vax2IEEEDouble(void* value) {
  unsigned char* b = static_cast<unsigned char*>(value);
  uint64_t vax = ReadVax(b);
  uint64_t sign = vax >> 63;
  uint64_t exponent = (vax >> 55) & 0xff;
  uint64_t fraction = vax & ((uint64_t(1) << 55) - 1);
  if (exponent != 0) exponent += kBiasShift;
  uint64_t shortened = fraction >> 3;
  if (fraction & 7) shortened |= 1;  // keep a trace of the dropped bits
  uint64_t ieee = (sign << 63) | (exponent << 52) | shortened;
  std::memcpy(value, &ieee, 8);
}

void IEEE2VaxDouble(void* value) {
  uint64_t ieee;
  std::memcpy(&ieee, value, 8);
  uint64_t sign = ieee >> 63;
  int64_t exponent = static_cast<int64_t>((ieee >> 52) & 0x7ff) - kBiasShift;
  uint64_t fraction = ieee & ((uint64_t(1) << 52) - 1);
  uint64_t vax;
  if (exponent > 255) {
    vax = (sign << 63) | (uint64_t(255) << 55) | ((uint64_t(1) << 55) - 1);
  } else if (exponent < 1) {
    vax = 0;
  } else {
    vax = (sign << 63) | (uint64_t(exponent) << 55) | (fraction << 3);
  }
  WriteVax(static_cast<unsigned char*>(value), vax);
}

void IEEE2VaxFloat(void*) {}
void Vax2IEEEFloat(void*) {}
