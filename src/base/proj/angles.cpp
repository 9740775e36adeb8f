// Angles between decimal degrees and the degrees-minutes-seconds texts that
// people type and read.
#include "base/proj/angles.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Turns decimal degrees into folded, rounded parts and text, and reads typed angles back. DecToDMS
// and DecimalToDegrees both go through FoldAndSplit, so they agree on folding and carries.
// DMSToDec works on its own in three stages: it cuts the text into items, assigns numbers to
// degrees, minutes and seconds, then checks ranges and signs. The sign travels apart from the
// magnitude, as a hemisphere letter or a flag.
struct Split {
  int degrees, minutes, seconds, fraction;
  char hemisphere;
};

// Folds the angle into the range of its kind and splits it; decimals < 1
// means whole seconds.
Split FoldAndSplit(double a, bool latitude, int decimals) {
  // No angle at all is refused rather than shown as 0; the fraction of
  // seconds is an int, which holds nine decimals.
  if (!std::isfinite(a)) IMPErrReal(11, IMP_ERROR, "ANGLE", a, -1);
  if (decimals > 9) IMPErrInt(11, IMP_ERROR, "DECIMALS", decimals, -1);
  // The remainder keeps the sign, as the fold wants it, and is exact for
  // any angle (the quotient of a huge one is no whole number of turns).
  a = std::fmod(a, 360);
  // Latitudes fold over the poles: 100 becomes 80. The second test must follow the first, since it
  // finishes what that began: 300 becomes -120 and then -60.
  if (latitude) {
    if (a > 90) a = 180 - a;
    if (a < -90) a = -(a + 180);
  } else {
    // Longitudes wrap by a full turn: 190 becomes -170. Exactly 180 and -180 stay, as E and W.
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
  }
  Split s{};
  s.hemisphere = a >= 0 ? (latitude ? 'N' : 'E') : (latitude ? 'S' : 'W');
  double v = std::fabs(a);
  s.degrees = (int)std::trunc(v);
  double fm = (v - s.degrees) * 60;
  s.minutes = (int)std::trunc(fm);
  double sec = (fm - s.minutes) * 60;
  if (decimals < 1) {
    // Whole seconds are cut, not rounded: 29.6 shows as 29. The small addition keeps a value such
    // as 29.99999, short of 30 through floating-point error, from dropping a second.
    s.seconds = (int)std::trunc(sec + 0.0005);
    s.fraction = 0;
  } else {
    int h = 1;
    for (int i = 0; i < decimals; i++) h *= 10;
    s.seconds = (int)std::trunc(sec);
    // Rounding can fill up the fraction: with two decimals, 59.996 gives 100 hundredths, which
    // become fraction 0 and second 60 and are carried on into the minutes below.
    s.fraction = (int)std::trunc(h * (sec - s.seconds) + 0.5);
    if (s.fraction >= h) {
      s.fraction -= h;
      s.seconds++;
    }
  }
  if (s.seconds >= 60) {
    s.seconds -= 60;
    s.minutes++;
  }
  if (s.minutes >= 60) {
    s.minutes -= 60;
    s.degrees++;
  }
  if (s.degrees > 180) {
    s.degrees -= 180;
    switch (s.hemisphere) {
      case 'N':
        s.hemisphere = 'S';
        break;
      case 'S':
        s.hemisphere = 'N';
        break;
      case 'E':
        s.hemisphere = 'W';
        break;
      default:
        s.hemisphere = 'E';
        break;
    }
  }
  return s;
}

// The order matters: DMSToDec subtracts kDegMark from a mark's kind to get 0, 1 or 2 for degrees,
// minutes or seconds.
enum ItemKind { kNumber, kDegMark, kMinMark, kSecMark, kLetter };

// One piece of typed text. value, negative and hasFraction count for numbers, letter for
// hemisphere letters; the marks use kind alone.
struct Item {
  ItemKind kind;
  double value;
  bool negative;
  bool hasFraction;
  char letter;
};

}  // namespace

void DecToDMS(double angle, int form, char* out) {
  // This must precede the kDecimals lookup, which form indexes directly.
  if (form < 1 || form > 9) {
    IMPErrInt(11, IMP_ERROR, "FORM", form, -1);
    return;
  }
  // Decimals of the seconds by form; element 0 is a filler because forms start at 1.
  static const int kDecimals[10] = {0, 0, 2, 4, 0, 2, 4, 1, 1, 4};
  bool latitude = form == 1 || form == 2 || form == 3 || form == 7;
  Split s = FoldAndSplit(angle, latitude, kDecimals[form]);
  char buf[64];
  switch (form) {
    case 1:
    case 4:
      // Widths are fixed so that texts line up: forms 1 to 6 fill exactly 16 characters. In form
      // 2, latitude 12.5 reads 12d30'00.00" N, with one space on either side.
      snprintf(buf, sizeof(buf), "%3dd%2d'%2d\" %c    ", s.degrees, s.minutes, s.seconds, s.hemisphere);
      break;
    case 2:
    case 5:
      snprintf(buf, sizeof(buf), "%3dd%2d'%2d.%2d\" %c ", s.degrees, s.minutes, s.seconds, s.fraction, s.hemisphere);
      break;
    case 3:
    case 6:
      snprintf(buf, sizeof(buf), "%3dd%2d'%2d.%4d\"%c", s.degrees, s.minutes, s.seconds, s.fraction, s.hemisphere);
      break;
    case 7:
    case 8:
      snprintf(buf, sizeof(buf), "%3d%2d'%2d.%d\"%c", s.degrees, s.minutes, s.seconds, s.fraction, s.hemisphere);
      break;
    default:
      // No letter here: west is shown by a minus on the degrees, so -75.5 gives -75:30:00.0000
      // after one space.
      snprintf(buf, sizeof(buf), "%4d:%2d:%2d.%4d", s.hemisphere == 'W' ? -s.degrees : s.degrees, s.minutes, s.seconds,
               s.fraction);
      break;
  }
  // Minutes, seconds and their decimals always show two digits.
  for (int i = 4; buf[i] && buf[i] != '"' && i < 14; i++)
    if (buf[i] == ' ') buf[i] = '0';
  // No text exceeds 16 characters, so out needs room for 17 with the terminator.
  buf[16] = '\0';
  strcpy(out, buf);
}

void DecimalToDegrees(double angle, const char* kind, int* degrees, int* minutes, int* seconds, int* fraction,
                      int decimals, char* hemisphere) {
  bool latitude;
  // Case is ignored and later text does not matter, but the longitude prefix needs all four
  // letters: "Lon" is refused.
  if (kind && strncasecmp(kind, "Lat", 3) == 0)
    latitude = true;
  else if (kind && strncasecmp(kind, "Long", 4) == 0)
    latitude = false;
  else {
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@InvalidFormatSpecifiedForDecimalDegreesConversion:Invalid format "
                       "specified for decimal degrees conversion.\n"));
    return;
  }
  Split s = FoldAndSplit(angle, latitude, decimals);
  if (degrees) *degrees = s.degrees;
  if (minutes) *minutes = s.minutes;
  if (seconds) *seconds = s.seconds;
  // A count of the last decimal place: with two decimals, 5 means 0.05 seconds.
  if (fraction) *fraction = decimals < 1 ? 0 : s.fraction;
  if (hemisphere) *hemisphere = s.hemisphere;
}

int DMSToDec(const char* text, double* value) {
  // Cleared at the start so that a refused text leaves 0 rather than an old value.
  if (value) *value = 0;
  if (!text) return 0;
  char buf[33];
  int n = 0;
  // Reading ends at a newline or after 32 characters; anything beyond is ignored.
  while (n < 32 && text[n] && text[n] != '\n') {
    buf[n] = (char)toupper((unsigned char)text[n]);
    n++;
  }
  buf[n] = '\0';

  Item items[16];
  int count = 0;
  auto push = [&](const Item& item) {
    if (count >= 16) return false;
    items[count++] = item;
    return true;
  };
  for (int i = 0; i < n;) {
    char c = buf[i];
    if (c == ' ' || c == '\t' || c == ',' || c == ':') {
      i++;
    } else if (isdigit((unsigned char)c) || c == '.' || c == '+' || c == '-') {
      Item item{kNumber, 0, false, false, 0};
      if (c == '+' || c == '-') {
        item.negative = c == '-';
        i++;
      }
      char num[40];
      int k = 0;
      bool point = false;
      while (i < n && (isdigit((unsigned char)buf[i]) || buf[i] == '.' || buf[i] == '+' || buf[i] == '-')) {
        // A sign may only open a number, so "12-30" is refused rather than split.
        if (buf[i] == '+' || buf[i] == '-') return 0;
        if (buf[i] == '.') {
          if (point) return 0;
          point = true;
        }
        num[k++] = buf[i++];
      }
      num[k] = '\0';
      item.value = k ? atof(num) : 0;
      item.hasFraction = item.value != std::trunc(item.value);
      if (!push(item)) return 0;
    } else if (c == 'D' || c == '\'' || c == '"') {
      if (!push(Item{c == 'D' ? kDegMark : c == '\'' ? kMinMark : kSecMark, 0, false, false, 0})) return 0;
      i++;
    } else if (c == 'N' || c == 'S' || c == 'E' || c == 'W') {
      if (!push(Item{kLetter, 0, false, false, c})) return 0;
      i++;
    } else {
      return 0;
    }
  }

  double unit[3] = {0, 0, 0};
  bool given[3] = {false, false, false};
  bool negative[3] = {false, false, false};
  bool fraction[3] = {false, false, false};
  int last = -1;
  char letter = 0;
  for (int i = 0; i < count; i++) {
    const Item& it = items[i];
    if (it.kind == kNumber) {
      int u;
      // A mark right after a number fixes its unit, so "30'" alone is 30 minutes. Without one, the
      // number takes the unit after the previous one: "12 30 15" fills degrees, minutes and
      // seconds.
      if (i + 1 < count && items[i + 1].kind >= kDegMark && items[i + 1].kind <= kSecMark) {
        u = items[i + 1].kind - kDegMark;
        i++;
      } else {
        u = last + 1;
        if (u > 2) return 0;
      }
      // A unit given twice is refused instead of overwritten.
      if (given[u]) return 0;
      given[u] = true;
      unit[u] = it.value;
      negative[u] = it.negative;
      fraction[u] = it.hasFraction;
      last = u;
    } else if (it.kind == kLetter && !letter) {
      letter = it.letter;
    } else {
      return 0;
    }
  }
  if (!given[0] && !given[1] && !given[2]) return 0;
  if (negative[1] || negative[2]) return 0;
  // 60 itself passes, so "12 60" means 13 degrees.
  if (unit[1] < 0 || unit[1] > 60 || unit[2] < 0 || unit[2] > 60) return 0;
  // A fraction may stand only in the last nonzero unit: "12.5 30" is refused, "12.5 0" accepted.
  if (fraction[0] && (unit[1] != 0 || unit[2] != 0)) return 0;
  if (fraction[1] && unit[2] != 0) return 0;
  if (negative[0] && letter) return 0;

  // "12 30 36" gives 12 + 0.5 + 0.01 = 12.51. The sign is applied at the end from its flag, so "-0
  // 30" still becomes -0.5.
  double v = std::fabs(unit[0]) + unit[1] / 60 + unit[2] / 3600;
  int result;
  bool minus;
  if (!letter) {
    if (v > 180) return 0;
    // The result tells what the angle can be: 1 latitude, 2 longitude, 3 either, when no letter is
    // given and the size fits both.
    result = v <= 90 ? 3 : 2;
    minus = negative[0];
  } else if (letter == 'N' || letter == 'S') {
    if (v > 90) return 0;
    result = 1;
    minus = letter == 'S';
  } else {
    if (v > 180) return 0;
    result = 2;
    minus = letter == 'W';
  }
  if (value) *value = minus ? -v : v;
  return result;
}
