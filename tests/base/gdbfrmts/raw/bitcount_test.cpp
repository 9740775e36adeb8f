// Counting set bits: the word-wide count agrees with counting bit by bit,
// and an empty run is refused without touching the total.
#include "base/gdbfrmts/raw/bitcount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/imperror.h"

namespace bitcount_test {

namespace {

TEST(BitCount, AddsTheSetBitsOfEveryByte) {
  const uint8_t two[] = {0xFF, 0x01};
  int64_t total = 5;
  EXPECT_EQ(BitCount(two, 2, &total), 2);
  EXPECT_EQ(total, 14);
  // Runs that end inside an eight-byte word and start at any alignment.
  std::vector<uint8_t> bytes(37);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  for (int from = 0; from < 3; ++from)
    for (int length = 1; length <= 33; length += 4) {
      int64_t expected = 0;
      for (int i = from; i < from + length; ++i)
        for (int b = 0; b < 8; ++b) expected += (bytes[static_cast<size_t>(i)] >> b) & 1;
      total = 0;
      BitCount(bytes.data() + from, length, &total);
      EXPECT_EQ(total, expected) << from << " " << length;
    }
}

TEST(BitCount, EmptyRunIsRefused) {
  int64_t total = 3;
  for (int64_t length : {0, -4}) {
    EXPECT_FALSE(IMPTrap([&] { BitCount(nullptr, length, &total); }));
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(std::string(imp_errstring).find("BYTCNT"), std::string::npos) << imp_errstring;
    EXPECT_EQ(total, 3);
  }
}

// Bits as a text of '0' and '1', most significant bit of byte 0 first.
std::string Bits(const uint8_t* line, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (line[i / 8] >> (7 - i % 8) & 1) ? '1' : '0';
  return s;
}

TEST(BitWiseSample, TakesTheNearestSourceBitAndAnswersTheNextIndex) {
  const uint8_t source[2] = {0xA6, 0x5C};  // 10100110 01011100
  struct Case {
    int64_t first, last, targetFirst, targetLast;
    const char* bits;  // target bits 0 ... 15 after the call, from all ones
    int64_t next;
  } cases[] = {
      {0, 7, 0, 15, "1100110000111100", 7},  // every bit twice
      {0, 7, 0, 3, "1110111111111111", 9},   // bits 0, 2, 5 and 7
      {3, 9, 5, 5, "1111101111111111", 3},   // one target bit: the first source bit
      {7, 0, 0, 7, "0110010111111111", 0},   // high to low reads backwards
      {8, 15, 4, 11, "1111010111001111", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    uint8_t target[2] = {0xFF, 0xFF};
    EXPECT_EQ(BitWiseSample(source, c.first, c.last, target, c.targetFirst, c.targetLast), c.next);
    EXPECT_EQ(Bits(target, 16), c.bits);
  }
}

}  // namespace

}  // namespace bitcount_test
