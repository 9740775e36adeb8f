// Georeferencing system strings: the normaliser, earth models, UTM zones
// and the overlay compatibility test.
#include "base/proj/geosys.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/proj/datum.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"

namespace {

const char kRows[] = "CDEFGHJKLMNPQRSTUVWX";

// Writes exactly sixteen characters and a zero.
void Put16(char* dst, const char* src) {
  size_t n = strlen(src);
  if (n > 16) n = 16;
  memcpy(dst, src, n);
  memset(dst + n, ' ', 16 - n);
  dst[16] = '\0';
}

// Tests a prefix only, so a trailing blank in the key makes it a whole word: "TM " matches "TM
// E012", while "CASS" also matches "CASSINI".
bool StartsNoCase(const char* text, const char* key) { return strncasecmp(text, key, strlen(key)) == 0; }

struct Keyword {
  const char* match;      // compared with the start of the text
  const char* canonical;  // written keyword
  int code;
  const char* fixedEarth;  // replaces "D000" for systems tied to one ellipsoid
};

// In the order in which they are tried, after the specially parsed ones.
const Keyword kKeywords[] = {
    {"ACEA ", "ACEA", 20, nullptr}, {"AE ", "AE", 21, nullptr},   {"EC ", "EC", 22, nullptr},
    {"ER ", "ER", 23, nullptr},     {"GNO ", "GNO", 24, nullptr}, {"GVNP", "GVNP", 25, nullptr},
    {"LAEA", "LAEA", 26, nullptr},  {"LCC ", "LCC", 27, nullptr}, {"MC ", "MC", 28, nullptr},
    {"MER ", "MER", 29, nullptr},   {"MSC ", "MSC", 41, nullptr}, {"OG ", "OG", 30, nullptr},
    {"OM ", "OM", 31, nullptr},     {"PC ", "PC", 32, nullptr},   {"PS ", "PS", 33, nullptr},
    {"ROB ", "ROB", 34, nullptr},   {"SG ", "SG", 35, nullptr},   {"SIN ", "SIN", 36, nullptr},
    {"SOM ", "SOM", 40, nullptr},   {"TM ", "TM", 38, nullptr},   {"VDG ", "VDG", 39, nullptr},
    {"UPSA", "UPSA", 8, nullptr},   {"UPS ", "UPS", 8, nullptr},  {"GOOD", "GOOD", 42, nullptr},
    {"CASS", "CASS", 45, "E010"},   {"RSO ", "RSO", 46, "E010"},  {"KROV", "KROV", 47, "E002"},
    {"KRON", "KRON", 51, "E002"},   {"SGDO", "SGDO", 48, "E910"}, {"LBSG", "LBSG", 49, "E202"},
    {"ISIN", "ISIN", 50, "E700"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Wraps a value into [-range/2, range/2] the way the zone finder needs it.
double Fold(double v, double range) {
  // fmod of an infinity gives a NaN, which UTMZone could not cast to int.
  if (!std::isfinite(v)) return 0;
  double f = std::fmod(v / range, 1.0) * range;
  if (f > range / 2) f -= range;
  if (f < -range / 2) f += range;
  return f;
}

// A blank row is outside the range and so counts as northern.
bool Southern(char row) { return row >= 'C' && row <= 'M'; }

// The number a zone field starts with, held at the long range: a number
// too long for an int is out of every zone range, never its low bits.
long ZoneNumber(const char* p) { return strtol(p, nullptr, 10); }

}  // namespace

int GetEarthModel(const char* text, char* out) {
  // Written before text is read: a failing answer leaves D000 in out, and out must not be the same
  // buffer as text.
  strcpy(out, "D000");
  if (!text) return 0;
  int end = (int)strlen(text);
  while (end > 0 && IsBlank(text[end - 1])) end--;
  if (end == 0 || !isdigit((unsigned char)text[end - 1])) return 0;
  int start = end;
  while (start > 0 && (isdigit((unsigned char)text[start - 1]) || text[start - 1] == '+' || text[start - 1] == '-'))
    start--;
  if (start == 0) return 0;
  char letter = text[start - 1];
  if (letter != 'D' && letter != 'd' && letter != 'E' && letter != 'e') return 0;
  // The code has to stand alone; "ZONE5" ends in E and a digit but names no earth model.
  if (start - 1 > 0 && !IsBlank(text[start - 2])) return 0;
  char run[32];
  int len = end - start;
  if (len >= (int)sizeof(run)) return 0;
  memcpy(run, text + start, len);
  run[len] = '\0';
  char* stop = nullptr;
  long number = strtol(run, &stop, 10);
  // A sign inside the run, as in "1-2", stops strtol early and is refused. The limits keep %03d to
  // three characters (-5 gives "-05"), so the code and its zero fit in five.
  if (*stop != '\0' || number < -99 || number > 999) return 0;
  snprintf(out, 5, "%c%03d", toupper((unsigned char)letter), (int)number);
  return 1;
}

// Needs no blank before the E, unlike GetEarthModel. The answer 0 stands for E000 as well as for a
// text without an ellipsoid, D codes included.
int GetEllipsoid(const char* text) {
  if (!text) return 0;
  int end = (int)strlen(text);
  while (end > 0 && IsBlank(text[end - 1])) end--;
  int start = end;
  while (start > 0 && isdigit((unsigned char)text[start - 1])) start--;
  if (start == end || start == 0) return 0;
  if (text[start - 1] != 'E' && text[start - 1] != 'e') return 0;
  return atoi(text + start);
}

// Works on a private copy: the earth model comes off the end, the keyword is matched on the rest,
// and the fields are laid out in fixed columns, with a UTM zone in 6-8, its row in 10 and the
// earth model in 12-15. GeosysCompatible and GeosysDescription read columns by index, so a changed
// format must keep them. Unrecognised text still yields a well-formed PIXEL string; only the code,
// 0 instead of 5, tells it from a real pixel system.
int DecodeGeosys(const char* text, char* out) {
  char work[40];
  char result[40];
  if (!text) text = "";
  size_t n = strnlen(text, 16);
  memcpy(work, text, n);
  work[n] = '\0';
  // The padding lets keywords that end in a blank match a bare "TM"; 16 + 16 characters and the
  // zero fit in work.
  strcat(work, "                ");

  char earth[8];
  int hasEarth = GetEarthModel(work, earth);
  if (hasEarth) {
    // Cuts off the earth model so that its digits are not read as a zone. Only digits, signs and
    // blanks follow its letter, so the first hit from the end is the right one.
    for (int i = 16; i >= 0; i--) {
      if (toupper((unsigned char)work[i]) == earth[0]) {
        work[i] = '\0';
        break;
      }
    }
  }

  int code = 0;
  if (StartsNoCase(work, "PIX")) {
    Put16(result, "PIXEL");
    code = 5;
  } else if (StartsNoCase(work, "UTM")) {
    const char* p = work + 3;
    while (*p == ' ') p++;
    int zone = 0;
    char row = ' ';
    if (isdigit((unsigned char)*p) || *p == '-') {
      long number = ZoneNumber(p);
      zone = number >= -60 && number <= 60 ? (int)number : 0;
      while (isdigit((unsigned char)*p) || *p == '-') p++;
      while (*p == ' ') p++;
      // A letter with a digit behind it is no row: in "UTM 11E012" the earth model was refused for
      // want of a blank, and its E must not end up here.
      if (isalpha((unsigned char)*p) && !isdigit((unsigned char)p[1])) row = *p;
    }
    if (zone >= -60 && zone <= 60 && zone != 0) {
      row = (char)toupper((unsigned char)row);
      // The sign is dropped on writing, so the row has to carry the hemisphere: "UTM -11 D122"
      // becomes "UTM    11 C D122".
      if (zone < 0 && row == ' ') row = 'C';
      snprintf(result, sizeof(result), "UTM   %3d %c %4s", std::abs(zone), row, earth);
      code = 2;
    } else {
      snprintf(result, sizeof(result), "UTM         %4s", earth);
      code = 1;
    }
  } else if (StartsNoCase(work, "MET")) {
    if (hasEarth)
      snprintf(result, sizeof(result), "METRE       %4s", earth);
    else
      Put16(result, "METRE");
    code = 4;
  } else if (StartsNoCase(work, "FEET") || StartsNoCase(work, "FOOT")) {
    if (hasEarth)
      snprintf(result, sizeof(result), "FOOT        %4s", earth);
    else
      Put16(result, "FOOT");
    code = 6;
  } else if (StartsNoCase(work, "LAT") || StartsNoCase(work, "LON")) {
    snprintf(result, sizeof(result), "LONG/LAT    %4s", earth);
    code = 3;
  } else if (StartsNoCase(work, "SPCS ") || StartsNoCase(work, "SPAF ") || StartsNoCase(work, "SPIF ")) {
    char key[5];
    for (int i = 0; i < 4; i++) key[i] = (char)toupper((unsigned char)work[i]);
    key[4] = '\0';
    code = key[2] == 'C' ? 37 : key[2] == 'A' ? 43 : 44;
    const char* p = work + 4;
    while (*p == ' ') p++;
    // -1 marks a missing zone, because 0 is written like any other number. "SPCS 405 E008" gives
    // "SPCS  405   E008".
    long zone = isdigit((unsigned char)*p) ? ZoneNumber(p) : -1;
    if (zone >= 0 && zone <= 9999)  // what positions 5-8 can hold
      snprintf(result, sizeof(result), "%s %4d   %4s", key, (int)zone, earth);
    else
      snprintf(result, sizeof(result), "%s        %4s", key, earth);
  } else {
    const Keyword* found = nullptr;
    for (const Keyword& k : kKeywords) {
      if (StartsNoCase(work, k.match)) {
        found = &k;
        break;
      }
    }
    if (found) {
      code = found->code;
      // A missing model and an explicit D000 look the same here and are both replaced; any other
      // given model stays.
      if (found->fixedEarth && strcasecmp(earth, "D000") == 0) strcpy(earth, found->fixedEarth);
      if (strcmp(found->match, "UPS ") == 0) {
        const char* p = work + 3;
        while (*p == ' ') p++;
        char row = (char)toupper((unsigned char)*p);
        if (row != 'A' && row != 'B' && row != 'Y' && row != 'Z') row = ' ';
        snprintf(result, sizeof(result), "UPS       %c %4s", row, earth);
      } else {
        snprintf(result, sizeof(result), "%-12s%4s", found->canonical, earth);
      }
    } else {
      const UserProjection_t* user = FindUserProjection(work);
      if (!user || user->code == 0) {
        Put16(result, "PIXEL");
        code = 0;
      } else {
        code = user->code;
        // Such a definition can be replaced by its own geosys string, with a given earth model
        // laid over columns 12-15. Otherwise the user's keyword is kept, since it is what
        // FindUserProjection looks up.
        if (user->proj.units_factor == 1.0 && !RequiresProjInfo(user->code) &&
            ExpectedGridUnits(user->code, user->proj.gctp_units)) {
          Put16(result, user->proj.geosys);
          if (hasEarth) memcpy(result + 12, earth, 4);
        } else {
          char keyword[16];
          int k = 0;
          while (work[k] && work[k] != ' ' && k < 15) {
            keyword[k] = work[k];
            k++;
          }
          keyword[k] = '\0';
          char userEarth[8];
          if (hasEarth)
            strcpy(userEarth, earth);
          else
            GetEarthModel(user->proj.geosys, userEarth);
          snprintf(result, sizeof(result), "%-11.11s %4s", keyword, userEarth);
        }
      }
    }
  }
  // Written last and from result, which is why out may be text itself.
  if (out) {
    memcpy(out, result, 16);
    out[16] = '\0';
  }
  return code;
}

void UTMZone(double longitude, double latitude, int* zone, char* row) {
  // Moves a value on a boundary, or a rounding error below it, into the next zone east or band
  // north: -6 gives zone 30, not 29, and -180 gives 1, not 60.
  const double eps = 2.7777777777777777e-11;
  double lon = Fold(longitude, 360.0);
  // trunc rounds towards zero, hence the separate bases: -117 gives 30 - 19 = 11, and 0 gives 31.
  int z = lon >= 0 ? 31 + (int)std::trunc((lon + eps) / 6) : 30 + (int)std::trunc((lon + eps) / 6);
  if (z <= 0) z += 60;
  if (z > 60) z -= 60;
  if (zone) *zone = z;
  if (!row) return;
  double lat = Fold(latitude, 180.0);
  if (lat <= -80) {
    *row = 'C';
  } else if (lat >= 80) {
    *row = 'X';
  } else {
    // Latitude 49 gives 11 + 6 = 17, row U; -33 gives 10 - 4 = 6, row H.
    int band = lat >= 0 ? 11 + (int)std::trunc((lat + eps) / 8) : 10 + (int)std::trunc((lat + eps) / 8);
    while (band < 1) band += 20;
    while (band > 20) band -= 20;
    *row = kRows[band - 1];
  }
}

int GeosysCompatible(const char* a, const char* b) {
  char na[20], nb[20];
  int ca = DecodeGeosys(a, na);
  int cb = DecodeGeosys(b, nb);

  // A datum and the ellipsoid it sits on name the same earth for overlay.
  for (int pass = 0; pass < 2; pass++) {
    char* d = pass == 0 ? na : nb;
    char* e = pass == 0 ? nb : na;
    if (toupper((unsigned char)d[12]) == 'D' && toupper((unsigned char)e[12]) == 'E') {
      DatumRecord* record = nullptr;
      // An unknown datum or a different ellipsoid ends the test here, even for two metric systems
      // that would match further down.
      if (!GetDatumInfo2(d, &record)) return 0;
      if (strncasecmp(record->ellipsoidCode, e + 12, 4) != 0) return 0;
      memcpy(e + 12, d + 12, 4);
      break;
    }
  }

  if (ca == 2 && cb == 2) {
    if (strcasecmp(na, nb) == 0) return 1;
    if (strncmp(na + 3, nb + 3, 6) != 0) return 0;
    if (strncasecmp(na + 11, nb + 11, 5) != 0) return 0;
    // Within one zone the row counts only by hemisphere: S and U go together, C and U do not.
    return Southern(na[10]) == Southern(nb[10]);
  }
  auto metric = [](int c) { return c == 1 || c == 2 || c == 4; };
  // Two zoned UTM systems are settled above, so this pairs METRE and UTM without a zone with each
  // other or with a zoned UTM, without comparing earth models.
  if (metric(ca) && metric(cb)) return 1;
  if ((ca == 4 && cb >= 20 && cb <= 51) || (cb == 4 && ca >= 20 && ca <= 51)) return 1;
  return strcasecmp(na, nb) == 0;
}
