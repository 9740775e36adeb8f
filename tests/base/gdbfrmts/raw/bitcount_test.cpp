// Counting set bits: the word-wide count agrees with counting bit by bit,
// and an empty run is refused without touching the total.
#include "base/gdbfrmts/raw/bitcount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace

}  // namespace bitcount_test
