// Numbers as the fixed-width texts of attribute table fields: parsing an
// integer with its range flags, the width a number needs, integers and
// reals written as decimal text, and blank padding.
#pragma once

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
void gdaParseInt(const char* text, int length, GdaParsedInt* result);
int gdaFitsShort(int32_t value);
int gdaIntWidth(int32_t value);
int gdaIntWidthDecimals(int32_t value, int decimals);
int gdaRealWidth(double value, int decimals);
void gdaIntText(int32_t value, GdaNumText* text);
void gdaIntTextDecimals(int32_t value, int decimals, GdaNumText* text);
// Digits by repeated subtraction, the fraction truncated.
void gdaRealText(double value, int decimals, GdaNumText* text);
void gdaPadRight(const char* text, int length, char* field, int width);
void gdaPadLeft(const char* text, int length, char* field, int width);
int gdaTrimmedLength(const char* text, int length);
