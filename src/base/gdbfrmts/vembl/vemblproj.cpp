// VEMBL projection texts ("code earthcode parameters...") to geosys strings
// with their parameters, and back.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/proj/datum.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"

namespace {

// Maps a text's earth code to an ellipsoid number. Several codes share 999 or 0, and only the axes
// tell those apart.
struct EarthCode {
  int code, ellipsoid;
  double a, b;  // 0, 0: the ellipsoid's own axes
};

// Codes 18 to 20 map to ellipsoid 0, which kReverseEarth does not list, so on the way back they
// become earth code 7.
const EarthCode kEarthCodes[] = {
    {1, 8, 0, 0},
    {2, 5, 0, 0},
    {3, 14, 0, 0},
    {4, 15, 0, 0},
    {5, 4, 0, 0},
    {6, 1, 0, 0},
    {7, 0, 0, 0},
    {8, 9, 0, 0},
    {9, 2, 0, 0},
    {10, 6, 0, 0},
    {11, 13, 0, 0},
    {12, 999, 6377304.063, 6356103.039},
    {13, 18, 0, 0},
    {14, 904, 0, 0},
    {15, 7, 0, 0},
    {16, 999, 6378450.047, 6356826.622},
    {17, 999, 6371221.0, 6371221.0},
    {18, 0, 458.3662362, 1.0},
    {19, 0, 3437.746772, 1.0},
    {20, 0, 6370997.0, 0.0},
    {21, 999, 6377397.154, 6356078.961},
    {22, 999, 6378249.145, 6356514.967},
    {23, 11, 0, 0},
    {24, 910, 0, 0},
    {25, 12, 0, 0},
};

// Ellipsoid numbers back to earth codes; 999 goes by its axes.
const int kReverseEarth[][2] = {{1, 6},   {2, 9},   {4, 5},   {5, 2},  {6, 10}, {7, 15},  {8, 1},    {9, 8},
                                {11, 23}, {12, 25}, {13, 11}, {14, 3}, {15, 4}, {18, 13}, {904, 14}, {910, 24}};
// Matching needs exactly equal doubles, so the 999 rows must repeat the axes of kEarthCodes digit
// for digit.
const EarthCode kReverseAxes[] = {{11, 999, 6378155.0, 6356773.32},    {12, 999, 6377304.063, 6356103.039},
                                  {13, 999, 6378150.0, 6356768.337},   {14, 999, 6378200.0, 6356818.17},
                                  {16, 999, 6378450.047, 6356826.622}, {17, 999, 6371221.0, 6371221.0},
                                  {21, 999, 6377397.154, 6356078.961}, {22, 999, 6378249.145, 6356514.967}};

// The parameter indexes a projection's text carries, in text order.
const int kLccParms[] = {4, 5, 2, 3, 6, 7, -1};
// Text order, not index order: in "3 7 -93 0 0.9996 500000 0" the values after the two integers go
// to parms 2, 3, 8, 6 and 7. The snprintf argument lists in ZYQToVEMBLProjection must keep the
// same order, and the -1 ends the read loop.
const int kUtmParms[] = {2, 3, 8, 6, 7, -1};
const int kAzimuthalParms[] = {2, 3, 6, 7, -1};
const int kNoParms[] = {-1};

struct Projection {
  int code;
  const char* keyword;  // or the whole geosys string when fixed
  const int* parms;
  bool fixed;
};

// Several codes share METER, so their number is lost on reading: a METER string is written back as
// code 1.
const Projection kProjections[] = {
    {0, "LONG", kNoParms, false},           {1, "METER", kNoParms, false},
    {2, "LCC", kLccParms, false},           {3, "UTM", kUtmParms, false},
    {4, "LAEA", kAzimuthalParms, false},    {5, "ACEA", kLccParms, false},
    {6, "PC", kAzimuthalParms, false},      {7, "ER", kUtmParms, false},
    {8, "METER", kNoParms, false},          {9, "TM", kUtmParms, false},
    {10, "METER", kNoParms, false},         {11, "MER", kAzimuthalParms, false},
    {12, "METER", kNoParms, false},         {13, "METER", kNoParms, false},
    {14, "METER", kNoParms, false},         {15, "METER", kNoParms, false},
    {16, "METER", kNoParms, false},         {17, "EC", kLccParms, false},
    {18, "METER", kNoParms, false},         {19, "KROV", kNoParms, false},
    {20, "LONG/LAT  D-04", kNoParms, true}, {21, "LONG/LAT  D-02", kNoParms, true},
    {22, "LONG/LAT  D-21", kNoParms, true}, {23, "SGDO", kUtmParms, false},
};

// What the caller's text buffer holds at least (studyarea.h).
const size_t kTextSize = 161;

const Projection* FindProjection(int code) {
  for (const Projection& p : kProjections)
    if (p.code == code) return &p;
  return nullptr;
}

// Falls back to 7 for an ellipsoid or pair of axes without an entry, including the -1 that
// EllipsoidOf returns. Reads parms only for 999.
int EarthCodeOf(int ellipsoid, const double* parms) {
  if (ellipsoid == 999) {
    for (const EarthCode& e : kReverseAxes)
      if (parms[0] == e.a && parms[1] == e.b) return e.code;
    return 7;
  }
  for (const auto& e : kReverseEarth)
    if (e[0] == ellipsoid) return e[1];
  return 7;
}

// The ellipsoid number of the earth model that starts at `earth` (4
// characters, "Ennn" or a datum code), -1 when there is none.
int EllipsoidOf(const char* geosys, const char* earth) {
  char letter = static_cast<char>(toupper(static_cast<unsigned char>(earth[0])));
  if (letter == 'E') {
    // Four zeroed bytes keep the three copied characters terminated; atoi then reads "012" as
    // decimal 12.
    char digits[4] = {};
    strncpy(digits, earth + 1, 3);
    return atoi(digits);
  }
  DatumRecord* datum = nullptr;
  if (letter == 'D' && GetDatumInfo2(geosys, &datum) && datum) return atoi(datum->ellipsoidCode + 1);
  return -1;
}

}  // namespace

// Initializes the projection before looking at the text, so null or unparsable text still leaves a
// defined result.
void VEMBLToZYQProjection(const char* text, ProjInfo_t* proj) {
  InitProjInfo(proj, 0);
  proj->flags |= 1;
  if (!text) return;
  int code = -1, earth = 0;
  int got = sscanf(text, "%d %d", &code, &earth);
  // A text that does not start with a number names no projection.
  if (got < 1) return;
  if (got < 2) earth = 0;
  int ellipsoid = 0;
  // An earth code without an entry leaves ellipsoid 0 and the initialized axes. One nonzero axis
  // is enough to copy both, as code 20 has b = 0.
  for (const EarthCode& e : kEarthCodes) {
    if (e.code != earth) continue;
    ellipsoid = e.ellipsoid;
    if (e.a != 0 || e.b != 0) proj->parms[0] = e.a, proj->parms[1] = e.b;
  }
  const Projection* projection = FindProjection(code);
  if (!projection) return;
  if (got == 2) {
    // The parameters follow the two integers.
    const char* cursor = text;
    // Both integers are known to parse here, so strtol steps over them and leaves the cursor at
    // the first parameter.
    for (int skip = 0; skip < 2; skip++) {
      char* end = nullptr;
      strtol(cursor, &end, 10);
      cursor = end;
    }
    for (const int* index = projection->parms; *index >= 0; index++) {
      char* end = nullptr;
      double value = strtod(cursor, &end);
      // A short text is accepted: parameters it does not reach keep their initialized values.
      if (end == cursor) break;
      proj->parms[*index] = value;
      cursor = end;
    }
  }
  if (projection->fixed) {
    snprintf(proj->geosys, sizeof proj->geosys, "%s", projection->keyword);
    return;
  }
  // Overrides whatever earth code the text gave, which is why the writer can emit code 19 without
  // one.
  if (code == 19) ellipsoid = 2;
  char zone[12] = "", row[2] = "";
  if (code == 3) {
    // Central meridian -93 gives 87 / 6 + 1 = 15.5, so zone 15. The remainder wraps 180 to zone 1,
    // and turns 177 into 0, which the next line makes 60.
    int z = static_cast<int>((proj->parms[2] + 180.0) / 6.0 + 1.0) % 60;
    if (z < 1) z += 60;
    snprintf(zone, sizeof zone, "%d", z);
    // Only a false northing of exactly 10000000 marks the south. The writer reads M back as south
    // and N as north.
    row[0] = proj->parms[7] == 10000000.0 ? 'M' : 'N';
  }
  char geosys[64];
  // With a keyword of up to four letters the earth model starts at column 12, where
  // ZYQToVEMBLProjection looks for it in a UTM string: "UTM    15 N E000".
  snprintf(geosys, sizeof geosys, "%-4s %4s %1s E%03d", projection->keyword, zone, row, ellipsoid);
  snprintf(proj->geosys, sizeof proj->geosys, "%s", geosys);
}

// The buffer must hold at least kTextSize characters. A null projection gives an empty text.
void ZYQToVEMBLProjection(const ProjInfo_t* proj, char* text) {
  text[0] = '\0';
  if (!proj) return;
  if (strncasecmp(proj->geosys, "METRE", 5) != 0 && strncasecmp(proj->geosys, "METER", 5) != 0) {
    if (const UserProjection_t* user = FindUserProjection(proj->geosys)) proj = &user->proj;
  }
  const char* geosys = proj->geosys;
  char keyword[20] = "";
  sscanf(geosys, "%19s", keyword);

  const char* earth = nullptr;
  // A UTM row letter can itself be D or E, so the earth model is taken by column instead of by
  // searching.
  if (strcmp(keyword, "UTM") == 0) {
    if (strlen(geosys) > 12) earth = geosys + 12;
  } else {
    // The last E or D wins, so the letters inside METER or LAEA give way to the earth model after
    // them.
    for (const char* c = geosys; *c; c++)
      if (*c == 'E' || *c == 'D') earth = c;
  }
  char earthText[5] = "";
  int earthCode = 7;
  if (earth && (earth[0] == 'E' || earth[0] == 'D')) {
    strncpy(earthText, earth, 4);
    earthCode = EarthCodeOf(EllipsoidOf(geosys, earth), proj->parms);
  }

  // Keywords that match nothing below, METER among them, keep code 1.
  int code = 1;
  if (!strcmp(keyword, "LONG") || !strcmp(keyword, "LONG/LAT") || !strcmp(keyword, "LAT/LONG"))
    code = !strcasecmp(earthText, "D-04") || !strcasecmp(earthText, "D-87") ? 20 : 0;
  else if (!strcmp(keyword, "UTM"))
    code = 3;
  else {
    static const struct {
      const char* keyword;
      int code;
    } kCodes[] = {{"LCC", 2}, {"LAEA", 4}, {"ACEA", 5}, {"PC", 6},    {"ER", 7},
                  {"TM", 9},  {"MER", 11}, {"EC", 17},  {"KROV", 19}, {"SGDO", 23}};
    for (const auto& k : kCodes)
      if (!strcmp(keyword, k.keyword)) code = k.code;
  }

  const double* p = proj->parms;
  switch (code) {
    case 3: {
      int zone = 0;
      char row = 0;
      // The row letter is optional, and without it the zone counts as north. Without a usable zone
      // number the text falls back to plain code 1.
      if (sscanf(geosys, "%*s %d%*c%c", &zone, &row) < 1 || zone == 0) {
        strcpy(text, "1");
        return;
      }
      row = static_cast<char>(toupper(static_cast<unsigned char>(row)));
      VEMBLUtmZone(zone, row >= 'C' && row <= 'M' ? 'S' : 'N', earthCode, text);
      return;
    }
    case 2:
    case 5:
    case 17:
      snprintf(text, kTextSize, "%d %d %f %f %f %f %f %f", code, earthCode, p[4], p[5], p[2], p[3], p[6], p[7]);
      return;
    case 4:
    case 6:
    case 11:
      snprintf(text, kTextSize, "%d %d %f %f %f %f", code, earthCode, p[2], p[3], p[6], p[7]);
      return;
    case 7:
    case 23:
      snprintf(text, kTextSize, "%d %d %f %f %f %f %f", code, earthCode, p[2], p[3], p[8], p[6], p[7]);
      return;
    case 9:
      // Ten decimals keep a scale factor that %f would round to six.
      snprintf(text, kTextSize, "%d %d %f %f %.10f %.2f %.2f", code, earthCode, p[2], p[3], p[8], p[6], p[7]);
      return;
    default:
      // Codes 0, 1, 19 and 20 end here and carry neither earth code nor parameters.
      snprintf(text, kTextSize, "%d", code);
  }
}

// Zone 15, N and earth code 7 give "3 7 -93.000000 0 0.9996 500000 0". A hemisphere other than N
// or S writes -1 as the northing. Returns the length written.
int VEMBLUtmZone(int zone, char hemisphere, int earthCode, char* text) {
  char h = static_cast<char>(toupper(static_cast<unsigned char>(hemisphere)));
  long northing = h == 'N' ? 0L : h == 'S' ? 10000000L : -1L;
  return sprintf(text, "3 %d %f 0 0.9996 500000 %ld", earthCode, 6.0 * zone - 183.0, northing);
}

// Inverts the 6 * zone - 183 of VEMBLUtmZone: -93 gives 90 / 6 = 15. The projection code is not
// checked, and 0 means the text lacks one of its first three numbers.
int zoneno(const char* text) {
  int code = 0, earth = 0;
  double longitude = 0;
  if (!text || sscanf(text, "%d %d %lf", &code, &earth, &longitude) < 3) return 0;
  return static_cast<int>((longitude + 183.0) / 6.0);
}
