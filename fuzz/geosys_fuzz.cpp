// System strings and the points and parameters given with them: the
// string decoded and made a record, the record's parameters taken from the
// input, points moved to and from its geographic system, angles written and
// read, MGRS references made and read.
#include <cstring>

#include "base/proj/angles.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/mgrs.h"
#include "base/proj/projinfo.h"
#include "fuzzcommon.h"

namespace {

double Take(const uint8_t*& at, const uint8_t* end) {
  double v = 0;
  if (end - at >= 8) {
    std::memcpy(&v, at, 8);
    at += 8;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch();
  char text[33] = {};
  size_t n = size < 32 ? size : 32;
  std::memcpy(text, data, n);
  const uint8_t* at = data + n;
  const uint8_t* end = data + size;
  const double x = Take(at, end), y = Take(at, end);
  const int form = at < end ? *at++ % 11 : 1;

  char out[40];
  DecodeGeosys(text, out);
  double angle;
  DMSToDec(text, &angle);
  IMPTrap([&] { DecToDMS(x, form, out); });
  int d, m, s, f;
  char h;
  IMPTrap([&] { DecimalToDegrees(y, form & 1 ? "Lat" : "Long", &d, &m, &s, &f, form, &h); });

  ProjInfo_t system;
  if (!Geosys2ProjInfo(&system, text, 0, 0, 1, 1)) return 0;
  system.flags |= 1;
  // The rest of the input overrides parameters, as a record read from a
  // damaged file would carry them.
  for (int k = 2; k < 15 && end - at >= 9; ++k)
    if (*at++ & 1) system.parms[k] = Take(at, end);
  char earth[24];
  std::snprintf(earth, sizeof earth, "LONG/LAT    %.4s", system.geosys + 12);
  ProjInfo_t geo;
  if (!Geosys2ProjInfo(&geo, earth, 0, 0, 1, 1)) return 0;
  geo.flags |= 1;
  double ox, oy;
  ProjInfo_t a = system, b = geo;
  GCTPTransform(&a, x, y, &b, &ox, &oy);
  GCTPTransform(&b, x, y, &a, &ox, &oy);
  char reference[16];
  GeocodedToMGRS(&a, x, y, form % 7 - 1, reference);
  MGRSToGeocoded(text, &a, &ox, &oy);
  return 0;
}
