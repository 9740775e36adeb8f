// MGRS references: a UTM grid zone (zone and latitude band) or a polar UPS
// area, a 100 km square of two letters, and equal numbers of easting and
// northing digits. Points reach the zone's system through the coordinate
// transformation, on the earth model of the caller's system.
#include "base/proj/mgrs.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/proj/datum.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

const char kBands[] = "CDEFGHJKLMNPQRSTUVWX";
const char* const kColumns[3] = {"STUVWXYZ", "ABCDEFGH", "JKLMNPQR"};                   // by zone mod 3
const char* const kRowsStandard[2] = {"FGHJKLMNPQRSTUVABCDE", "ABCDEFGHJKLMNPQRSTUV"};  // even, odd
const char* const kRowsAlternative[2] = {"RSTUVABCDEFGHJKLMNPQ", "LMNPQRSTUVABCDEFGHJK"};
const char kNorthColumns[] = "RSTUXYZABCFGHJ";
const char kNorthRows[] = "ABCDEFGHJKLMNP";
const char kSouthColumns[] = "JKLPQRSTUXYZABCFGHJKLPQR";
const char kSouthRows[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";

// The records of the last earth model and of the last grid zone.
struct Cached {
  char earth[8] = {};
  ProjInfo_t geographic;
  char zone[20] = {};
  ProjInfo_t zoneRecord;
} gCached;

const ProjInfo_t* Geographic(const char* earth) {
  if (strcmp(gCached.earth, earth) != 0) {
    char text[32];
    snprintf(text, sizeof(text), "LONG/LAT    %s", earth);
    if (!LongLatProjInfo(text, nullptr, &gCached.geographic)) {
      gCached.earth[0] = '\0';
      return nullptr;
    }
    snprintf(gCached.earth, sizeof(gCached.earth), "%s", earth);
  }
  return &gCached.geographic;
}

ProjInfo_t* ZoneRecord(const char* zone) {
  if (strcmp(gCached.zone, zone) != 0) {
    InitProjInfo(&gCached.zoneRecord, 0);
    Geosys2ProjInfo(&gCached.zoneRecord, zone, 0, 0, 1, 1);
    snprintf(gCached.zone, sizeof(gCached.zone), "%s", zone);
  }
  return &gCached.zoneRecord;
}

// Whole metres the way references count them; kept in a double, which a
// point far outside its zone cannot overflow.
double RoundMetres(double v) { return v >= 0 ? std::trunc(v + 0.500001) : std::trunc(v - 0.500001); }

bool Among(const char* code, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (strcasecmp(code, c) == 0) return true;
  return false;
}

// The ellipsoid code of an earth model and whether its row letters follow
// the alternative scheme; false when no defined ellipsoid can be named.
bool RowScheme(const char* earth, double lon, double lat, bool* alternative) {
  char code[8];
  if (toupper((unsigned char)earth[0]) == 'E') {
    snprintf(code, sizeof(code), "%s", earth);
  } else {
    char text[32];
    snprintf(text, sizeof(text), "LONG/LAT    %s", earth);
    int spheroid;
    double a, b;
    if (!GetEllipsoidData(text, &spheroid, &a, &b)) return false;
    char* found = GetEllipsoidCode(a, b);
    if (!found) return false;
    snprintf(code, sizeof(code), "%s", found);
    free(found);
  }
  if (strcasecmp(code, "E000") == 0)
    *alternative = !(lon >= 114 && lon <= 128 && lat >= 4 && lat <= 21.5);
  else
    *alternative = Among(code, {"E002", "E900", "E333", "E001"});
  return true;
}

const char* RowLetters(bool alternative, int zone) {
  const char* const* scheme = alternative ? kRowsAlternative : kRowsStandard;
  return scheme[zone % 2];
}

void ZoneString(int zone, char letter, const char* earth, char* out) {
  char text[40];
  if (zone > 0)
    snprintf(text, sizeof(text), "UTM %2d %c %s", zone, letter, earth);
  else
    snprintf(text, sizeof(text), "UPS %c %s", letter, earth);
  DecodeGeosys(text, out);
}

int IndexIn(const char* letters, char c) {
  const char* p = strchr(letters, c);
  return p && c ? (int)(p - letters) : -1;
}

// The grid zone of a point: zone 1-60 with its band, or 0 with a polar
// letter. False where no area is defined.
bool GridZone(double lon, double lat, int* zone, char* letter) {
  if (!std::isfinite(lon) || !(lat >= -90 && lat <= 90)) return false;
  if (lat >= 84 && lat <= 90) {
    *zone = 0;
    if (lon >= 0 && lon <= 180)
      *letter = 'Z';
    else if (lon > -180 && lon < 0)
      *letter = 'Y';
    else
      return false;
    return true;
  }
  if (lat >= -90 && lat <= -80) {
    *zone = 0;
    if (lon >= 0 && lon <= 180)
      *letter = 'B';
    else if (lon > -180 && lon < 0)
      *letter = 'A';
    else
      return false;
    return true;
  }
  UTMZone(lon, lat, zone, letter);
  if (lat >= 56 && lat < 64 && lon >= 0 && lon < 3) *zone = 31;
  if (lat >= 56 && lat < 64 && lon >= 3 && lon < 12) *zone = 32;
  if (lat >= 72 && lat <= 84) {
    if (lon >= 0 && lon < 9)
      *zone = 31;
    else if (lon >= 9 && lon < 21)
      *zone = 33;
    else if (lon >= 21 && lon < 33)
      *zone = 35;
    else if (lon >= 33 && lon < 42)
      *zone = 37;
  }
  return true;
}

struct Parsed {
  int zone = 0;  // 0 for the polar areas
  char letters[4] = {};
  int letterCount = 0;
  char digits[11] = {};
  int digitCount = 0;
};

// Keeps the first sixteen letters and digits, so that blanks written
// between the parts do not count, and checks the shape of the reference.
bool Parse(const char* reference, Parsed* p) {
  char kept[17];
  int n = 0;
  for (int i = 0; n < 16 && reference[i]; i++) {
    unsigned char c = (unsigned char)reference[i];
    if (isalpha(c) || isdigit(c)) kept[n++] = (char)toupper(c);
  }
  kept[n] = '\0';
  // Runs: digits, letters, digits.
  int i = 0, lead = 0;
  while (i < n && isdigit((unsigned char)kept[i])) i++, lead++;
  int letterStart = i;
  while (i < n && isalpha((unsigned char)kept[i])) i++;
  int letters = i - letterStart;
  int digitStart = i;
  while (i < n && isdigit((unsigned char)kept[i])) i++;
  int trail = i - digitStart;
  if (i != n || letters == 0 || lead > 2) return false;
  if (lead > 0) {
    p->zone = atoi(std::string(kept, lead).c_str());
    if (p->zone < 1 || p->zone > 60) return false;
  }
  char first = kept[letterStart];
  bool polarLetter = first == 'A' || first == 'B' || first == 'Y' || first == 'Z';
  if ((lead > 0) == polarLetter) return false;
  for (int k = 0; k < letters; k++)
    if (kept[letterStart + k] == 'I' || kept[letterStart + k] == 'O') return false;
  if (trail > 0 ? letters != 3 : (letters != 1 && letters != 3)) return false;
  if (trail > 0 && (trail % 2 != 0 || trail < 2 || trail > 10)) return false;
  memcpy(p->letters, kept + letterStart, letters);
  p->letterCount = letters;
  memcpy(p->digits, kept + digitStart, trail);
  p->digitCount = trail;
  return true;
}

}  // namespace

int GeocodedToMGRS(const ProjInfo_t* system, double x, double y, int precision, char* reference) {
  if (!system || !reference || !IsProjectable(nullptr, system)) return 0;
  if (precision < 0 || precision > 5) precision = 5;
  char norm[20];
  int code = DecodeGeosys(system->geosys, norm);
  const char* earth = norm + 12;
  const ProjInfo_t* geoCached = Geographic(earth);
  if (!geoCached) return 0;

  double lon = x, lat = y;
  if (code != 3) {
    ProjInfo_t from = *system, geo = *geoCached;
    if (!GCTPTransform(&from, x, y, &geo, &lon, &lat)) return 0;
  }
  bool alternative = false;
  if (!RowScheme(earth, lon, lat, &alternative)) return 0;
  int zone;
  char letter;
  if (!GridZone(lon, lat, &zone, &letter)) return 0;
  char zoneText[20];
  ZoneString(zone, letter, earth, zoneText);

  double e = x, n = y;
  if (strcasecmp(norm, zoneText) != 0) {
    ProjInfo_t from = *system;
    if (!GCTPTransform(&from, x, y, ZoneRecord(zoneText), &e, &n)) return 0;
  }
  // Squares lie within a few thousand kilometres of the zone's origin; a
  // point beyond that has none (nor an int easting).
  const double roundE = RoundMetres(e), roundN = RoundMetres(n);
  if (!(std::fabs(roundE) < 1e9 && std::fabs(roundN) < 1e9)) return 0;
  int E = (int)roundE, N = (int)roundN;

  char column, row;
  if (zone == 0) {
    bool north = letter == 'Y' || letter == 'Z';
    int origin = north ? 1300000 : 800000, size = north ? 14 : 24;
    int c = (E - origin) / 100000, r = (N - origin) / 100000;
    if (E < origin || N < origin || c >= size || r >= size) return 0;
    column = (north ? kNorthColumns : kSouthColumns)[c];
    row = (north ? kNorthRows : kSouthRows)[r];
  } else {
    if (E < 100000 || N < 0) return 0;
    int c = (E - 100000) / 100000, r = (N % 2000000) / 100000;
    if (c > 7 || r >= 20) return 0;
    column = kColumns[zone % 3][c];
    row = RowLetters(alternative, zone)[r];
  }
  char digitsE[8], digitsN[8];
  snprintf(digitsE, sizeof(digitsE), "%05d", E % 100000);
  snprintf(digitsN, sizeof(digitsN), "%05d", N % 100000);
  char text[40];
  if (zone > 0)
    snprintf(text, sizeof(text), "%2d%c%c%c%.*s%.*s", zone, letter, column, row, precision, digitsE, precision,
             digitsN);
  else
    snprintf(text, sizeof(text), "  %c%c%c%.*s%.*s", letter, column, row, precision, digitsE, precision, digitsN);
  size_t length = strlen(text);
  memcpy(reference, text, length);
  memset(reference + length, ' ', 15 - length);
  reference[15] = '\0';
  return 1;
}

int MGRSToGeocoded(const char* reference, const ProjInfo_t* system, double* x, double* y) {
  Parsed p;
  if (!reference || !Parse(reference, &p)) return 0;
  if (!system || !IsProjectable(nullptr, system)) return 0;
  char norm[20];
  DecodeGeosys(system->geosys, norm);
  const char* earth = norm + 12;
  const ProjInfo_t* geoCached = Geographic(earth);
  if (!geoCached) return 0;
  // A reference without its square names no point.
  if (p.letterCount != 3) return 0;

  char letter = p.letters[0];
  double lon = 0, lat = 0;
  int band = -1;
  if (p.zone > 0) {
    band = IndexIn(kBands, letter);
    if (band < 0) return 0;
    if (letter == 'X' && (p.zone == 32 || p.zone == 34 || p.zone == 36)) return 0;
    lon = 6.0 * p.zone - 183;
    lat = 8.0 * band - 80;
  }
  bool alternative = false;
  if (!RowScheme(earth, lon, lat, &alternative)) return 0;
  char zoneText[20];
  ZoneString(p.zone, letter, earth, zoneText);
  ProjInfo_t* zoneRecord = ZoneRecord(zoneText);

  double originE, originN;
  if (p.zone > 0) {
    // The northing of the band's southern edge on the central meridian; a
    // band spans less than 2,000 km, so the row letter names the cycle that
    // lies at or above that edge (less the little that the edge bends down
    // towards the zone's borders).
    double e, nSouth;
    ProjInfo_t geo = *geoCached;
    if (!GCTPTransform(&geo, lon, lat, zoneRecord, &e, &nSouth)) return 0;
    int k = IndexIn(kColumns[p.zone % 3], p.letters[1]);
    int r = IndexIn(RowLetters(alternative, p.zone), p.letters[2]);
    if (k < 0 || r < 0) return 0;
    originE = (k + 1) * 100000.0;
    originN = std::floor(nSouth / 2000000) * 2000000 + r * 100000.0;
    if (originN + 100000 <= nSouth - 20000) originN += 2000000;
  } else {
    bool north = letter == 'Y' || letter == 'Z';
    const char* columns = north ? kNorthColumns : kSouthColumns;
    const char* rows = north ? kNorthRows : kSouthRows;
    int c = IndexIn(columns, p.letters[1]), r = IndexIn(rows, p.letters[2]);
    if (c < 0 || r < 0) return 0;
    double origin = north ? 1300000 : 800000;
    originE = origin + 100000.0 * c;
    originN = origin + 100000.0 * r;
  }
  int k = p.digitCount / 2;
  double scale = std::pow(10.0, 5 - k);
  double offsetE = k ? atof(std::string(p.digits, k).c_str()) * scale : 0;
  double offsetN = k ? atof(std::string(p.digits + k, k).c_str()) * scale : 0;

  ProjInfo_t target = *system;
  double ox, oy;
  if (!GCTPTransform(zoneRecord, originE + offsetE, originN + offsetN, &target, &ox, &oy)) return 0;
  if (GeosysCompatible(system->geosys, zoneText)) {
    ox = RoundMetres(ox);
    oy = RoundMetres(oy);
  }
  *x = ox;
  *y = oy;
  return 1;
}
