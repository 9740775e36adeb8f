// Conversions between numbers and the fixed-width decimal texts of table
// fields.
#include "base/gdbfrmts/mavro/gdanumtext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Characters past GDA_NUMTEXT_MAX are dropped without telling the caller; the terminating zero
// still fits, since the array holds one more than the maximum.
void GdaNumAppend(GdaNumText* t, char c) {
  if (t->length < GDA_NUMTEXT_MAX) t->text[t->length++] = c;
  t->text[t->length] = 0;
}

}  // namespace

// On bad input the result comes back with valid 0 and with text and value cleared, while negative
// and the two range flags keep what was found so far. A null text also gives valid 0.
void gdaParseInt(const char* text, int length, GdaParsedInt* r) {
  std::memset(r, 0, sizeof *r);
  r->fits16 = r->fits32 = 1;
  if (!text) return;
  const int64_t end = length > 0 ? length : static_cast<int64_t>(std::strlen(text));
  int64_t i = 0;
  while (i < end && text[i] == ' ') ++i;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      r->negative = 1;
      r->text[r->length++] = '-';
    }
    ++i;
  }
  int digits = 0;
  bool bad = false;
  int64_t value = 0;
  // The negative side reaches one further: "-32768" fits 16 bits, "32768" does not.
  const int64_t limit16 = r->negative ? 32768 : 32767;
  const int64_t limit32 = r->negative ? 2147483648LL : 2147483647LL;
  for (; i < end && text[i]; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    if (r->length >= GDA_NUMTEXT_MAX) {
      bad = true;
      break;
    }
    r->text[r->length++] = c;
    ++digits;
    // Once 32 bits are exceeded the sum stops growing, so even a hundred digits cannot overflow
    // the 64-bit value; the digits themselves are still kept in text.
    if (r->fits32) {
      value = value * 10 + (c - '0');
      if (value > limit16) r->fits16 = 0;
      if (value > limit32) r->fits16 = r->fits32 = 0;
    }
  }
  // Only blanks may follow the digits: "12  " is valid, "12a" and "1 2" are not.
  for (; !bad && i < end && text[i]; ++i)
    if (text[i] != ' ') bad = true;
  if (bad || digits == 0) {
    std::memset(r->text, 0, sizeof r->text);
    r->length = 0;
    r->valid = 0;
    r->value = 0;
    return;
  }
  r->valid = 1;
  r->value = r->fits32 ? static_cast<int32_t>(r->negative ? -value : value) : 0;
}

int gdaFitsShort(int32_t value) { return value >= -32768 && value <= 32767; }

int gdaIntWidth(int32_t value) {
  // In 64 bits the lowest 32-bit value can be negated too; its width is 11, ten digits and the
  // sign.
  int64_t v = value;
  int width = v < 0 ? 1 : 0;
  if (v < 0) v = -v;
  do {
    ++width;
    v /= 10;
  } while (v);
  return width;
}

int gdaIntWidthDecimals(int32_t value, int decimals) { return gdaIntWidth(value) + (decimals ? decimals + 1 : 0); }

// The logarithm counts the digits before the point: 250.5 with two decimals gives 3 + 3 = 6. Below
// 1, one digit is counted for the leading zero.
int gdaRealWidth(double value, int decimals) {
  const double magnitude = std::fabs(value);
  int digits = 1;
  if (magnitude >= 1 && std::isfinite(magnitude)) digits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  return digits + (decimals ? decimals + 1 : 0) + (value < 0 ? 1 : 0);
}

void gdaIntText(int32_t value, GdaNumText* t) {
  t->length = std::snprintf(t->text, sizeof t->text, "%ld", static_cast<long>(value));
}

void gdaIntTextDecimals(int32_t value, int decimals, GdaNumText* t) {
  gdaIntText(value, t);
  if (decimals <= 0) return;
  GdaNumAppend(t, '.');
  for (int i = 0; i < decimals; ++i) GdaNumAppend(t, '0');
}

void gdaRealText(double value, int decimals, GdaNumText* t) {
  t->length = 0;
  t->text[0] = 0;
  if (!std::isfinite(value)) value = 0;
  if (value < 0) {
    GdaNumAppend(t, '-');
    value = -value;
  }
  double whole = std::floor(value);
  double fraction = value - whole;
  if (whole < 1) {
    GdaNumAppend(t, '0');
  } else {
    // power becomes the highest power of ten within whole, so 305 starts at 100 and gives 3, 0, 5
    // with no leading zeros.
    double power = 1;
    while (power * 10 <= whole) power *= 10;
    for (; power >= 1; power /= 10) {
      int digit = 0;
      while (whole >= power && digit < 9) {
        whole -= power;
        ++digit;
      }
      GdaNumAppend(t, static_cast<char>('0' + digit));
    }
  }
  if (decimals <= 0) return;
  GdaNumAppend(t, '.');
  for (int i = 0; i < decimals; ++i) {
    fraction *= 10;
    int digit = static_cast<int>(fraction);
    if (digit > 9) digit = 9;
    fraction -= digit;
    GdaNumAppend(t, static_cast<char>('0' + digit));
  }
}

// A text that is too long loses its end, in gdaPadLeft as well. Neither writes a terminating zero:
// field is exactly width characters.
void gdaPadRight(const char* text, int length, char* field, int width) {
  if (length > width) length = width;
  if (length > 0) std::memcpy(field, text, static_cast<size_t>(length));
  for (int i = length < 0 ? 0 : length; i < width; ++i) field[i] = ' ';
}

void gdaPadLeft(const char* text, int length, char* field, int width) {
  if (length > width) length = width;
  if (length < 0) length = 0;
  const int blanks = width - length;
  for (int i = 0; i < blanks; ++i) field[i] = ' ';
  if (length) std::memcpy(field + blanks, text, static_cast<size_t>(length));
}

int gdaTrimmedLength(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}
