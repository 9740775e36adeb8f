/*
 * Checks the in-place byte swap and the conversions between IEEE and VAX floating point. Doubles
 * pass through an eight-byte struct, so the tests can compare exact byte patterns as well as
 * values.
 */
#include "base/low/byteorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace byteorder_test {

namespace {

struct Bytes {
  unsigned char b[8];
};

Bytes FromDouble(double d) {
  Bytes x;
  std::memcpy(x.b, &d, 8);
  return x;
}

double ToDouble(const Bytes& x) {
  double d;
  std::memcpy(&d, x.b, 8);
  return d;
}

TEST(ByteOrderTest, SwapWord) {
  uint32_t v = 0x01020304;
  SwapWord(4, &v);
  EXPECT_EQ(v, 0x04030201u);
  unsigned char three[3] = {1, 2, 3};
  SwapWord(3, three);
  EXPECT_EQ(three[0], 3);
  EXPECT_EQ(three[2], 1);
}

TEST(ByteOrderTest, VaxDoubleKnownPatterns) {
  struct Case {
    double value;
    Bytes vax;
  };
  // VAX D-floating: little-endian 16-bit words, most significant word first.
  const Case cases[] = {
      {1.0, {{0x80, 0x40, 0, 0, 0, 0, 0, 0}}}, {-1.0, {{0x80, 0xc0, 0, 0, 0, 0, 0, 0}}},
      {0.5, {{0x00, 0x40, 0, 0, 0, 0, 0, 0}}}, {3.0, {{0x40, 0x41, 0, 0, 0, 0, 0, 0}}},
      {0.0, {{0, 0, 0, 0, 0, 0, 0, 0}}},
  };
  // Both directions are checked against the same bytes. For 1.0 the first word is 0x4080: its
  // exponent field is 129, and with bias 128 and a fraction of one half that gives 0.5 * 2 = 1.
  for (const Case& c : cases) {
    Bytes v = c.vax;
    Vax2IEEEDouble(v.b);
    EXPECT_EQ(ToDouble(v), c.value);
    Bytes i = FromDouble(c.value);
    IEEE2VaxDouble(i.b);
    EXPECT_EQ(0, std::memcmp(i.b, c.vax.b, 8)) << c.value;
  }
}

TEST(ByteOrderTest, VaxDoubleRangeAndRounding) {
  // D-floating keeps 55 fraction bits against 52 in an IEEE double, so values inside its range
  // come back exactly.
  for (double d : {12345.678, -2.5e-30, 1.0 / 3.0, 6.02e23}) {
    Bytes x = FromDouble(d);
    IEEE2VaxDouble(x.b);
    Vax2IEEEDouble(x.b);
    EXPECT_EQ(ToDouble(x), d);
  }
  // Beyond the VAX range: largest magnitude with the sign, or zero.
  Bytes big = FromDouble(-1e300);
  IEEE2VaxDouble(big.b);
  const Bytes vaxMaxNeg = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
  EXPECT_EQ(0, std::memcmp(big.b, vaxMaxNeg.b, 8));
  Bytes tiny = FromDouble(1e-300);
  IEEE2VaxDouble(tiny.b);
  const Bytes zero = {{0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(0, std::memcmp(tiny.b, zero.b, 8));

  // Dropped fraction bits leave their mark in the lowest bit.
  Bytes sticky = {{0x80, 0x40, 0, 0, 0, 0, 0x01, 0}};
  // The input is 1.0 with the lowest of the 55 fraction bits set. Three bits must go, and the set
  // one among them turns the result's last bit on.
  Vax2IEEEDouble(sticky.b);
  uint64_t bits;
  std::memcpy(&bits, sticky.b, 8);
  EXPECT_EQ(bits, 0x3ff0000000000001ull);

  float f = 1.5f;
  IEEE2VaxFloat(&f);
  Vax2IEEEFloat(&f);
  EXPECT_EQ(f, 1.5f);
}

}  // namespace

}  // namespace byteorder_test
