// Counting the set bits of 1-bit-per-pixel data, eight bytes at a time.
#include "base/gdbfrmts/raw/bitcount.h"

#include <cstring>

#include "base/low/imperror.h"

int64_t BitCount(const uint8_t* bytes, int64_t length, int64_t* total) {
  if (length <= 0) {
    IMPErrLong(11, IMP_ERROR, "BYTCNT", static_cast<long>(length), -1);
    return 0;
  }
  int64_t sum = 0, i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    sum += __builtin_popcountll(word);
  }
  for (; i < length; ++i) sum += __builtin_popcount(bytes[i]);
  *total += sum;
  return length;
}
