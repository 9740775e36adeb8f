// A rectangular mask of one bit per pixel, with undo.
//
// Pixel (x, y) is bit n = x + y * xSize, in byte n / 8 at the bit of value
// 128 >> (n % 8); rows run on without padding. Two marks, all clear and all
// set, answer without the bits, which are allocated only when a pixel
// differs from the rest. The marks are not recomputed by single-pixel or
// range changes. Callers keep coordinates inside the mask.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnundo.h"

class ZYQ_API TYRNMask : public TYRNUndo {
 public:
  TYRNMask(TYRNObject* parent = nullptr, const char* name = nullptr, int xSize = 1, int ySize = 1);
  ~TYRNMask() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNMask"; }
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  // Reallocates a cleared bitmap unless both sizes are unchanged.
  void Resize(int xSize, int ySize);
  void ClearAll();
  void SetAll();
  // Both masks must have the same sizes.
  void CopyMask(const TYRNMask* other);
  void Clear(int x, int y);
  void Clear(unsigned n);
  void Set(int x, int y);
  void Set(unsigned n);
  void ClearRange(long start, long count);
  // Nonzero when set (the masked bit value in the mixed state).
  int IsSet(int x, int y) const;
  int IsSet(unsigned n) const;
  // The bits, allocated when needed after the marks; the marks stay.
  unsigned char* GetBitmapRef();
  // Makes the bits the truth.
  void SetNotAllClearAndNotAllSet();

  int IsAllSet() const { return allSet; }
  int IsAllClear() const { return allClear; }
  int GetXSize() const { return xSize; }
  int GetYSize() const { return ySize; }
  // The bitmap's byte count: 0 until it is allocated.
  int64_t GetByteSize() const { return byteSize; }

 private:
  struct State;
  int64_t BitCount() const { return static_cast<int64_t>(xSize) * ySize; }
  // Allocates the bitmap when there is none, filled after the marks.
  void EnsureBits();
  void ClearBit(int64_t n) { bits[n >> 3] &= static_cast<unsigned char>(~(0x80u >> (n & 7))); }
  void SetBit(int64_t n) { bits[n >> 3] |= static_cast<unsigned char>(0x80u >> (n & 7)); }
  int TestBit(int64_t n) const { return bits[n >> 3] & (0x80u >> (n & 7)); }

  unsigned char* bits = nullptr;
  int xSize;
  int ySize;
  int64_t byteSize = 0;
  int allClear = 1;
  int allSet = 0;
};
