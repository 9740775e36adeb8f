// Resizing the set and setting, clearing, testing and adding bits, with
// the count of set bits kept.
#include "wux/yxt/yxtbitflags.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps a bit block and a running count in step by flipping a bit only when it differs from the
// wanted state, so the count moves by one for a real change and not for a repeat. Shrinking goes
// through Clear and Add goes through Set, which leaves the counting to those two. Index 10, for
// example, is byte 1 under mask 128 >> 2 = 32.
inline uint8_t Mask(int index) { return static_cast<uint8_t>(128u >> (index % 8)); }

}  // namespace

BITFlags::~BITFlags() { std::free(data); }

int BITFlags::SetSize(int newSize) {
  if (newSize < 0) newSize = 0;
  if (newSize == size) return 0;
  if (newSize < size) {
    // Cleared while size still covers them, so the count drops and a later growth finds these bits
    // zero.
    Clear(newSize, size - newSize);
    size = newSize;
    return 1;
  }
  const int32_t bytes = (newSize + 7) / 8;
  if (bytes != byteCount) {
    auto* grown = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    // A shrink keeps the block, so growing again may need fewer bytes: sizes 20, 4, 10 go from 3
    // bytes to 2.
    if (data) std::memcpy(grown, data, static_cast<size_t>(byteCount < bytes ? byteCount : bytes));
    std::free(data);
    data = grown;
    byteCount = bytes;
  }
  size = newSize;
  return 1;
}

int BITFlags::Clear(int start, int count) {
  if (start == -1) {
    const int had = setCount > 0;
    std::free(data);
    data = nullptr;
    byteCount = size = setCount = 0;
    return had;
  }
  int changed = 0;
  // The 64-bit sum cannot overflow when start and count are both large.
  const int64_t end = static_cast<int64_t>(start) + count;
  for (int64_t i = start < 0 ? 0 : start; i < end && i < size; ++i) {
    const int index = static_cast<int>(i);
    if (data[index / 8] & Mask(index)) {
      data[index / 8] = static_cast<uint8_t>(data[index / 8] & ~Mask(index));
      --setCount;
      changed = 1;
    }
  }
  return changed;
}

int BITFlags::Set(int start, int count) {
  int changed = 0;
  const int64_t end = static_cast<int64_t>(start) + count;
  for (int64_t i = start < 0 ? 0 : start; i < end && i < size; ++i) {
    const int index = static_cast<int>(i);
    if (!(data[index / 8] & Mask(index))) {
      data[index / 8] = static_cast<uint8_t>(data[index / 8] | Mask(index));
      ++setCount;
      changed = 1;
    }
  }
  return changed;
}

int BITFlags::IsSet(int index) const {
  if (index < 0 || index >= size) return 0;
  return (data[index / 8] & Mask(index)) != 0;
}

int BITFlags::Add(const BITFlags* other) {
  if (!other || other->size != size || size <= 0) return 0;
  int changed = 0;
  for (int i = 0; i < size; ++i)
    if (other->IsSet(i) && !IsSet(i)) changed |= Set(i, 1);
  return changed;
}
