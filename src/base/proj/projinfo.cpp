// The projection parameter record: reset, classification, comparison,
// defaults and its text form.
#include "base/proj/projinfo.h"

#include <strings.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/heap.h"
#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/userproj.h"

namespace {

// Indexed like parms: degrees for the angles, metres for the false origin and the height, a bare
// ratio for the scale. The first two entries are not used, because ProjCompatible starts at index
// 2.
const double kTolerance[15] = {0, 0, 1e-5, 1e-5, 1e-5, 1e-5, 0.1, 0.1, 1e-7, 0.1, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5};

// These serve both as the empty state of a box and as the limits beyond which a coordinate is
// ignored.
const double kStartMin = 9999999999.0;
const double kStartMax = -9999999999.0;

// A bounding box that grows point by point. Each axis is judged by itself, and a NaN fails the
// comparisons and so changes nothing.
struct Extremes {
  double minX = kStartMin, maxX = kStartMax, minY = kStartMin, maxY = kStartMax;
  void Add(double x, double y) {
    if (x > kStartMax && x < kStartMin) {
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
    }
    if (y > kStartMax && y < kStartMin) {
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  bool Found() const { return minX != kStartMin && maxX != kStartMax && minY != kStartMin && maxY != kStartMax; }
};

// Moves a point between two records on the same earth model; the records
// are copied, since the transformation normalises what it is given.
int SameEarthTransform(const ProjInfo_t& from, double x, double y, const ProjInfo_t& to, double* outX, double* outY) {
  ProjInfo_t a = from, b = to;
  return GCTPTransform(&a, x, y, &b, outX, outY);
}

}  // namespace

void InitProjInfo(ProjInfo_t* info, int what) {
  if (!info) return;
  // The values 1 and 3 have the first bit set, 2 and 3 the second, and 0 is caught separately as a
  // full reset.
  if (what == 0 || (what & 1)) {
    memset(info->geosys, 0, sizeof(info->geosys));
    for (double& p : info->parms) p = 0;
    info->lsat_number = 0;
    info->path_number = 0;
    memset(info->grid_units, 0, sizeof(info->grid_units));
    // A factor multiplies lengths, so its neutral value is 1, not 0.
    info->units_factor = 1.0;
    info->flags &= ~1;
  }
  if (what == 0 || (what & 2)) {
    info->gctp_sys = 0;
    info->gctp_zone = 0;
    for (double& p : info->gctp_parms) p = 0;
    info->gctp_units = -1;
    info->gctp_datum = 0;
    info->flags &= ~2;
  }
  // A partial reset leaves the placement alone, so a caller can replace the projection of an image
  // and keep its corner and pixel size.
  if (what == 0 || what == 3) {
    info->ul_x = info->ul_y = 0;
    info->pixel_x = info->pixel_y = 1.0;
    info->rot_x = info->rot_y = 0;
    info->flags = 0;
  }
}

// Tells whether a system needs numbers beyond its text. The codes excepted within the range, and
// those outside it, do without them.
int RequiresProjInfo(int code) {
  if (code < 20 || code > 50) return 0;
  return !(code == 37 || code == 42 || code == 43 || code == 44 || code == 47);
}

int IsProjectable(const char* geosys, const ProjInfo_t* info) {
  // An explicit text takes precedence over the one in the record.
  const char* text = geosys ? geosys : info ? info->geosys : nullptr;
  if (!text) return 0;
  char norm[20];
  int code = DecodeGeosys(text, norm);
  switch (code) {
    case 2:
    case 3:
    case 42:
    case 47:
    case 51:
      return 1;
    case 8:
    case 37:
    case 43:
    case 44:
      // These systems are incomplete without a zone, so at least one of the characters 5 to 10 of
      // the normalised text has to be filled.
      for (int i = 5; i <= 10; i++)
        if (norm[i] != ' ') return 1;
      return 0;
    default:
      break;
  }
  // With a record at hand, a system that needs parameters counts as projectable without a look at
  // their values. With a text alone, it has to name a user projection that can supply them.
  if (info) return RequiresProjInfo(code);
  const UserProjection_t* user = FindUserProjection(text);
  return user && RequiresProjInfo(user->code);
}

int IsConformal(const char* geosys) {
  static const char* const kConformal[] = {"UTM",  "LCC",  "MER",  "MSC",  "OM ", "PS ",  "SG ",
                                           "SOM",  "SPCS", "SPIF", "SPAF", "TM ", "RSO ", "KROV",
                                           "SGDO", "LBSG", "UPS",  "KRON", "MET", "FOOT"};
  char norm[20];
  DecodeGeosys(geosys, norm);
  // Compares beginnings only. The blank in entries such as "TM " stops a longer name with the same
  // first letters from matching, while "UTM" accepts whatever follows it.
  for (const char* k : kConformal)
    if (strncmp(norm, k, strlen(k)) == 0) return 1;
  return 0;
}

int LongLatProjInfo(const char* geosys, const ProjInfo_t* info, ProjInfo_t* out) {
  if (!out || !IsProjectable(geosys, info)) return 0;
  char norm[20], earth[8], text[32];
  DecodeGeosys(info ? info->geosys : geosys, norm);
  GetEarthModel(norm, earth);
  snprintf(text, sizeof(text), "LONG/LAT %s", earth);
  InitProjInfo(out, 3);
  Geosys2ProjInfo(out, text, 0, 0, 1, 1);
  int spheroid;
  double a, b;
  // By now out has been reset, so a failure here leaves a changed record behind. On success the
  // axes found replace whatever the reset and the text put there.
  if (!GetEllipsoidData(earth, &spheroid, &a, &b)) return 0;
  out->parms[0] = a;
  out->parms[1] = b;
  out->gctp_datum = spheroid;
  // Also clears the second bit, so the GCTP block does not count as valid although its datum has
  // just been set.
  out->flags = 1;
  return 1;
}

int ProjCompatible(const ProjInfo_t* a, const ProjInfo_t* b) {
  if (!a || !b) return 0;
  if (!GeosysCompatible(a->geosys, b->geosys)) return 0;
  if (a->units_factor != b->units_factor) return 0;
  // Units are compared when both records have them; an unset -1 agrees with anything.
  if (a->gctp_units != -1 && b->gctp_units != -1 && a->gctp_units != b->gctp_units) return 0;
  // If either system is fully defined by its text, the comparison of the texts above has settled
  // the matter.
  if (!RequiresProjInfo(DecodeGeosys(a->geosys, nullptr)) || !RequiresProjInfo(DecodeGeosys(b->geosys, nullptr)))
    return 1;
  // The axes at 0 and 1 are left out. Central meridians of 9 and 9.000004 degrees agree within
  // 1e-5, while 9 and 9.00002 do not.
  for (int i = 2; i < 15; i++)
    if (std::fabs(a->parms[i] - b->parms[i]) > kTolerance[i]) return 0;
  return a->lsat_number == b->lsat_number && a->path_number == b->path_number;
}

int ProjDefaults(const ProjInfo_t* from, const int* pixels, const int* lines, const char* geosys, ProjInfo_t* out) {
  if (!from || !out || !IsProjectable(nullptr, from)) return 0;
  char target[20];
  int code = DecodeGeosys(geosys, target);
  if (code == 0) return 0;

  InitProjInfo(out, 3);
  char fromEarth[8];
  GetEarthModel(from->geosys, fromEarth);
  // The source's earth model overwrites the one in the requested text, so the new record stays on
  // the same ellipsoid and the transformations below involve no change of datum.
  memcpy(target + 12, fromEarth, 4);
  memcpy(out->geosys, target, 17);
  out->parms[0] = from->parms[0];
  out->parms[1] = from->parms[1];
  out->gctp_datum = from->gctp_datum;

  // A geographic record on the source's own axes, used as the halfway house: image corners go into
  // it, and the defaults are taken from the box they span.
  ProjInfo_t geo;
  char geoText[32];
  snprintf(geoText, sizeof(geoText), "LONG/LAT    %4s", fromEarth);
  Geosys2ProjInfo(&geo, geoText, 0, 0, 1, 1);
  geo.parms[0] = from->parms[0];
  geo.parms[1] = from->parms[1];
  geo.gctp_datum = from->gctp_datum;

  int result = 1;
  Extremes box;
  double x, y;
  bool image = pixels && lines;
  if (image) {
    const double corners[4][2] = {{0, 0}, {(double)*pixels, 0}, {(double)*pixels, (double)*lines}, {0, (double)*lines}};
    for (const auto& c : corners) {
      double mx = from->ul_x + c[0] * from->pixel_x;
      double my = from->ul_y + c[1] * from->pixel_y;
      // Corners that cannot be transformed are passed over, and the box is built from the rest.
      if (SameEarthTransform(*from, mx, my, geo, &x, &y)) box.Add(x, y);
    }
  } else if (SameEarthTransform(*from, from->ul_x, from->ul_y, geo, &x, &y)) {
    box.Add(x, y);
  } else {
    result = 0;
  }
  // A failure is noted but the record is still filled in, so out is usable as a starting point
  // even when the result is 0.
  if (!box.Found()) result = 0;

  // If no point was found the two start values cancel, and the centre becomes 0.
  double centreLon = (box.minX + box.maxX) / 2;
  double centreLat = (box.minY + box.maxY) / 2;
  double* p = out->parms;
  switch (code) {
    case 20:
    case 22:
    case 27:
      p[2] = centreLon;
      p[3] = centreLat;
      // The standard parallels go to the northern and southern edges of the area; with a single
      // point both equal its latitude.
      p[4] = box.maxY;
      p[5] = box.minY;
      break;
    case 21:
    case 23:
    case 24:
    case 26:
    case 29:
    case 30:
    case 32:
    case 33:
    case 35:
    case 45:
      p[2] = centreLon;
      p[3] = centreLat;
      break;
    case 25:
      p[2] = centreLon;
      p[3] = centreLat;
      p[9] = 1000000.0;
      break;
    case 28:
    case 34:
    case 36:
    case 39:
      p[2] = centreLon;
      break;
    case 31:
      p[2] = centreLon;
      p[3] = centreLat;
      p[8] = 1.0;
      // The four point fields stay at zero, so PointsAllZero in the parameter file code sees the
      // azimuth form.
      p[14] = 0;
      break;
    case 38:
    case 48:
    case 49:
      p[2] = centreLon;
      p[3] = centreLat;
      p[8] = 1.0;
      break;
    case 46:
      // The same Malayan values that the RSO set-up puts in for an all-zero record; they do not
      // depend on where the image lies.
      p[2] = 102.25;
      p[3] = 4.0;
      p[8] = 0.99984;
      p[14] = 323.0257905;
      p[6] = 804671.3;
      p[7] = 0;
      break;
    case 37:
    case 43:
    case 44: {
      char digits[5];
      memcpy(digits, out->geosys + 5, 4);
      digits[4] = '\0';
      int zone = atoi(digits);
      if (zone < 101 || zone > 5400) result = 0;
      break;
    }
    case 40:
      // The Landsat number and path cannot be derived from a placement, so the caller has to
      // supply them.
      result = 0;
      break;
    default:
      break;
  }

  // Must come after the parameters are complete and before the transformations below, which use
  // this record as their target.
  out->flags = 1;
  ZYQ2GCTP(out);

  out->ul_x = out->ul_y = 0;
  out->pixel_x = out->pixel_y = 1.0;
  // A single point has no extent, and the corner then stays at 0, 0. Otherwise the box is carried
  // into the new grid, where its smallest x and largest y become the upper-left corner.
  if (box.minX != box.maxX || box.minY != box.maxY) {
    Extremes grid;
    const double corners[4][2] = {
        {box.minX, box.maxY}, {box.maxX, box.maxY}, {box.maxX, box.minY}, {box.minX, box.minY}};
    for (const auto& c : corners)
      if (SameEarthTransform(geo, c[0], c[1], *out, &x, &y)) grid.Add(x, y);
    if (grid.Found() && grid.minX != grid.maxX && grid.minY != grid.maxY) {
      out->ul_x = grid.minX;
      out->ul_y = grid.maxY;
    }
  }
  // The middle of the image, or its upper-left corner when no size is given.
  double cx = (pixels ? *pixels : 0) * from->pixel_x / 2 + from->ul_x;
  double cy = (lines ? *lines : 0) * from->pixel_y / 2 + from->ul_y;
  double x1, y1, x2, y2;
  if (SameEarthTransform(*from, cx, cy, *out, &x1, &y1) &&
      SameEarthTransform(*from, cx + from->pixel_x, cy + from->pixel_y, *out, &x2, &y2)) {
    // The pixel size is measured by stepping one pixel and one line from the centre. The sign is
    // kept, so lines that run towards smaller y give a negative increment.
    out->pixel_x = x2 - x1;
    out->pixel_y = y2 - y1;
  } else {
    out->pixel_x = from->pixel_x;
    out->pixel_y = from->pixel_y;
  }
  return result;
}

char* ProjInfo2Parms(const ProjInfo_t* info) {
  char buf[512];
  size_t len = 0;
  buf[0] = '\0';
  for (int i = 0; i < 15; i++) {
    // A zero takes two characters and another value 25, so the longest text is 15 * 25 plus two
    // integers, below 400 and well within the buffer.
    if (info->parms[i] == 0)
      len += snprintf(buf + len, sizeof(buf) - len, "0 ");
    else
      len += snprintf(buf + len, sizeof(buf) - len, "%24.14E ", info->parms[i]);
  }
  snprintf(buf + len, sizeof(buf) - len, "%d %d", info->lsat_number, info->path_number);
  return _HString(buf);
}

int ProjParms2Info(const char* text, ProjInfo_t* info) {
  if (!info) return 0;
  // The old values are cleared before the text is looked at, so a rejected text leaves zeros, not
  // a mixture.
  for (double& p : info->parms) p = 0;
  info->lsat_number = 0;
  info->path_number = 0;
  info->units_factor = 1.0;
  memset(info->grid_units, 0, sizeof(info->grid_units));
  if (!text) return 0;

  const char* words[18];
  size_t lengths[18];
  int count = 0;
  for (const char* p = text; *p;) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
    if (count == 18) return 0;
    words[count] = start;
    lengths[count] = (size_t)(p - start);
    count++;
  }
  // Exactly 15 parameters and the two Landsat numbers are accepted. The spare slot lets an
  // eighteenth word be counted and refused here; a nineteenth ends the loop above.
  if (count != 17) return 0;
  char word[64];
  // The words are slices of the text without a closing zero, so each is copied before conversion.
  // The buffer is shared, and a result has to be used before the next call.
  auto copy = [&](int i) {
    size_t n = lengths[i] < sizeof(word) - 1 ? lengths[i] : sizeof(word) - 1;
    memcpy(word, words[i], n);
    word[n] = '\0';
    return word;
  };
  for (int i = 0; i < 15; i++) info->parms[i] = atof(copy(i));
  info->lsat_number = atoi(copy(15));
  info->path_number = atoi(copy(16));
  info->flags = 1;
  return 1;
}
