// Display stretches computed from an image histogram: the stretch kinds by
// name and the 256-byte lookup table (the classic LUT form) of a kind.
#pragma once

#include "platform/export/zyqapi.h"

enum {
  TYRN_ENHANCE_NONE = 1,
  TYRN_ENHANCE_LINEAR = 2,
  TYRN_ENHANCE_EQUALIZATION = 3,
  TYRN_ENHANCE_ROOT = 4,
  TYRN_ENHANCE_INVERSION = 5,
  TYRN_ENHANCE_HOLD = 6,
  TYRN_ENHANCE_SQUARE = 7,
  TYRN_ENHANCE_SLAVE = 8,
  TYRN_ENHANCE_NORMALIZATION = 9,
  TYRN_ENHANCE_DEFAULT = 10,
  TYRN_ENHANCE_ADAPTIVE = 11
};

// The kind of a stretch name (any case); an unknown name is "default" (10)
// and is traced.
ZYQ_API int TYRNGetEnhancement(const char* name);
// Fills table (256 bytes) for the kind from count histogram counts, one
// per input value in value order. Answers 1 when a byte of the table
// changed. "hold", "slave", "default" and unknown kinds leave it alone.
ZYQ_API int TYRNEnhanceCompute(int kind, const int* histogram, unsigned char* table, int count);
