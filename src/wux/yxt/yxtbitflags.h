// A growable set of bits indexed from 0 that keeps the number of bits set;
// the table remembers hidden rows and columns and highlighted cells in it.
// Bit i lives in byte i / 8 under the mask 128 >> (i % 8).
#pragma once

#include <cstdint>

#include "wux/wuxapi.h"

class WUX_API BITFlags {
 public:
  BITFlags() = default;
  ~BITFlags();
  // Two owners of one block would free it twice.
  BITFlags(const BITFlags&) = delete;
  BITFlags& operator=(const BITFlags&) = delete;

  // Each answers 1 when something changed, else 0.
  int SetSize(int size);
  // Start -1 frees everything (1 when a bit had been set).
  int Clear(int start, int count);
  int Set(int start, int count);
  // Non-zero when the index is below the size and its bit is set.
  int IsSet(int index) const;
  // The union with a set of the same size above 0; other sets change
  // nothing.
  int Add(const BITFlags* other);

  int GetSize() const { return size; }
  int GetSetCount() const { return setCount; }
  int GetByteCount() const { return byteCount; }
  const uint8_t* GetData() const { return data; }

 private:
  uint8_t* data = nullptr;
  int32_t byteCount = 0;
  int32_t size = 0;
  int32_t setCount = 0;
};
