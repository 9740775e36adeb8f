// Numbers as the fixed-width texts of attribute table fields: parsing an
// integer with its range flags, the width a number needs, integers and
// reals written as decimal text, and blank padding.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

enum { GDA_NUMTEXT_MAX = 100 };

struct GdaNumText {
  char text[GDA_NUMTEXT_MAX + 1];
  int32_t length;
};

struct GdaParsedInt {
  char text[GDA_NUMTEXT_MAX + 1];  // the sign and digits kept
  int32_t length;
  int32_t valid;
  int32_t fits16;
  int32_t fits32;
  int32_t negative;
  int32_t value;  // 0 when it does not fit 32 bits
};

// Parses the first `length` characters (the whole text for 0).
ZYQ_API void gdaParseInt(const char* text, int length, GdaParsedInt* result);
ZYQ_API int gdaFitsShort(int32_t value);
ZYQ_API int gdaIntWidth(int32_t value);
ZYQ_API int gdaIntWidthDecimals(int32_t value, int decimals);
ZYQ_API int gdaRealWidth(double value, int decimals);
ZYQ_API void gdaIntText(int32_t value, GdaNumText* text);
ZYQ_API void gdaIntTextDecimals(int32_t value, int decimals, GdaNumText* text);
// Digits by repeated subtraction, the fraction truncated.
ZYQ_API void gdaRealText(double value, int decimals, GdaNumText* text);
ZYQ_API void gdaPadRight(const char* text, int length, char* field, int width);
ZYQ_API void gdaPadLeft(const char* text, int length, char* field, int width);
ZYQ_API int gdaTrimmedLength(const char* text, int length);
