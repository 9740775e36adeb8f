// User projections: named definitions read from "userproj.txt" files, and
// the rules that settle the grid units of a system.
#include "base/proj/userproj.h"

#include <strings.h>
#include <sys/stat.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/angles.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

namespace {

// Keeps a process-wide list of named projections and settles which grid units a projection record
// uses. The first lookup or definition calls Load, which runs each file it finds through a Reader;
// finished definitions pass through DefineUserProjection into gList, where a later one replaces an
// earlier one of the same name. ProjNormalize uses the list to replace a record that carries a
// user name by its full definition. Unit handling rests on the code lists below: they give the
// natural unit of a system, which a request or a text may override.
const double kUSFoot = 0.3048006096012192;
// Metres per foot, as kUSFoot. The two differ by about two parts in a million, which is 0.61 m in
// a coordinate of 1,000,000 feet.
const double kIntlFoot = 0.3048;

// Null-terminated array of gCount records, each a heap block of its own that belongs to the list.
UserProjection_t** gList = nullptr;
int gCount = 0;
bool gLoaded = false;

// The four unit lists do not overlap, so the order in which they are tested does not matter. A
// code in none of them has no natural unit.
bool InMetreList(int c) { return c == 1 || c == 2 || c == 4 || c == 8 || (c >= 20 && c <= 42) || (c >= 45 && c <= 51); }
bool InUSFootList(int c) { return c == 6 || c == 43; }
bool InIntlFootList(int c) { return c == 44; }
bool InDegreeList(int c) { return c == 3; }
// A subset of the metre list: for these codes a foot unit is also recorded as metres per unit in
// units_factor.
bool OwnProjection(int c) { return c == 42 || (c >= 45 && c <= 51); }

// gLoaded stays set, so the files are not read a second time after the release.
void FreeUserProjections() {
  for (int i = 0; i < gCount; i++) free(gList[i]);
  free(gList);
  gList = nullptr;
  gCount = 0;
}

// Only regular files count; a directory of that name is passed over.
bool Exists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool ContainsNoCase(const char* text, const char* key) { return strcasestr(text, key) != nullptr; }

bool StartsNoCase(const char* text, const char* key) { return strncasecmp(text, key, strlen(key)) == 0; }

// State of reading one file. A definition collects in def from its ProjectionName line until the
// next one or the end of the file. One bad value clears valid, and the definition is then dropped;
// a unitsCode of -1 means that the natural unit stays.
struct Reader {
  const char* file;
  int lineNo = 0;
  UserProjection_t def{};
  bool inProgress = false;
  bool valid = false;
  int unitsCode = -1;

  // Stores the collected definition, and does nothing if there is none or it was spoiled. Clearing
  // inProgress keeps a second call from storing it twice.
  void Complete() {
    if (!inProgress || !valid) return;
    def.proj.flags = 1;
    if (unitsCode != -1) {
      ZYQ2GCTP(&def.proj);
      // Set after the conversion, so that the unit asked for stands whatever ZYQ2GCTP leaves in
      // this field.
      def.proj.gctp_units = unitsCode;
    }
    DefineUserProjection(&def);
    inProgress = false;
  }

  // The value of an angle line: every word but the key word and ":".
  std::string AngleText(StringList w, int n, const char* key) {
    std::string text;
    bool keySkipped = false;
    for (int i = 0; i < n; i++) {
      // Only the first word that contains the key is dropped; the words "FalseEasting", ":" and
      // "500000" leave "500000".
      if (!keySkipped && ContainsNoCase(w[i], key)) {
        keySkipped = true;
        continue;
      }
      if (strcmp(w[i], ":") == 0) continue;
      if (!text.empty()) text += ' ';
      text += w[i];
    }
    return text;
  }

  bool Angle(StringList w, int n, const char* key, bool latitude, double* out) {
    double v = 0;
    int flags = DMSToDec(AngleText(w, n, key).c_str(), &v);
    // Bit 1 of the flags accepts the text as a latitude and bit 2 as a longitude. A refused value
    // leaves the output as it was.
    if (!(flags & (latitude ? 1 : 2))) return false;
    *out = v;
    return true;
  }

  bool Number(StringList w, int n, const char* key, double* out) {
    std::string text = AngleText(w, n, key);
    // The value must be a single word that strtod consumes whole: "500000" passes, while "500 000"
    // and "500000m" are refused.
    if (text.empty() || text.find(' ') != std::string::npos) return false;
    char* end = nullptr;
    double v = strtod(text.c_str(), &end);
    if (end == text.c_str() || *end) return false;
    *out = v;
    return true;
  }

  // A number that an int field holds after truncation; any other cannot
  // be read into it.
  bool WholeNumber(StringList w, int n, const char* key, int* out) {
    double v = 0;
    // The limits are open and one beyond the int range because truncation follows: -2147483648.9
    // still becomes -2147483648. Testing before the cast matters, since converting a value out of
    // range is undefined. NaN fails both comparisons.
    if (!Number(w, n, key, &v) || !(v > -2147483649.0 && v < 2147483648.0)) return false;
    *out = (int)std::trunc(v);
    return true;
  }

  // Azimuths are read as longitudes. From 180 to 360 the degrees are lowered by 180 in the text,
  // and the 180 is added back to the result: "200 30 0" is parsed as 20 30 0, which is 20.5, and
  // gives 200.5.
  bool Azimuth(StringList w, int n, double* out) {
    std::string text = AngleText(w, n, "Azimuth");
    double number = atof(text.c_str());
    if (!(number >= 0)) return false;  // a "nan" is no azimuth either
    double v = 0;
    if (number < 180) {
      if (!(DMSToDec(text.c_str(), &v) & 2)) return false;
      *out = v;
      return true;
    }
    if (number > 360) return true;  // ignored
    char degrees[16], less[16];
    snprintf(degrees, sizeof(degrees), "%3d", (int)number);
    snprintf(less, sizeof(less), "%3d", (int)number - 180);
    std::string padded = "   " + text;
    size_t at = padded.find(degrees);
    // The degrees must appear as written digits: "2e2" has the value 200 but does not contain
    // "200", so it is refused.
    if (at == std::string::npos) return false;
    padded.replace(at, strlen(degrees), less);
    if (!(DMSToDec(padded.c_str(), &v) & 2)) return false;
    *out = v + 180;
    return true;
  }

  // Records only a unit that differs from the natural one of def.code, so the MapUnits line has to
  // come before this one. M stands for metres, F alone for US feet, and INT followed by F for
  // international feet.
  void Units(StringList w, int n) {
    int c = def.code;
    if (n == 2 && toupper((unsigned char)w[1][0]) == 'M') {
      if (InUSFootList(c) || InIntlFootList(c)) {
        strcpy(def.proj.grid_units, "METRE");
        unitsCode = 2;
      }
    } else if (n == 2 && toupper((unsigned char)w[1][0]) == 'F') {
      if (InMetreList(c) || InIntlFootList(c)) {
        strcpy(def.proj.grid_units, "FOOT");
        unitsCode = 1;
        if (OwnProjection(c)) def.proj.units_factor = kUSFoot;
      }
    } else if (n >= 3 && StartsNoCase(w[1], "INT") && toupper((unsigned char)w[2][0]) == 'F') {
      if (InMetreList(c) || InUSFootList(c)) {
        strcpy(def.proj.grid_units, "INTL FOOT");
        unitsCode = 5;
        if (OwnProjection(c)) def.proj.units_factor = kIntlFoot;
      }
    }
  }

  // Handles one line of the file. Words from the first that starts with "!" are a remark and do
  // not count, and a line without other words is skipped.
  void Line(const char* line) {
    HeapList words(Tokenize(line));
    StringList w = words.get();
    int n = 0;
    while (w && w[n] && w[n][0] != '!') n++;
    if (n == 0) return;
    // Several keys below are accepted only for certain codes, so MapUnits must precede them;
    // before it the code is 0, and such a line is reported as not recognised.
    const int c = def.code;
    double* p = def.proj.parms;
    bool ok = true;
    bool conic = c == 20 || c == 22 || c == 27;
    bool oblique = c == 31 || c == 46;

    if (ContainsNoCase(line, "ProjectionName") && n >= 2) {
      // A new name ends the definition before it, which has to be stored before def is cleared.
      Complete();
      memset(&def, 0, sizeof(def));
      snprintf(def.name, sizeof(def.name), "%s", w[1]);
      if (strlen(w[1]) > 11) {
        IMPError(-1, IMP_WARNING, "%s",
                 MkName(NLSLookup("@Line_NUM_Of_FLN_ProjectionNameTruncated_EXP_To_EXP_:When "
                                  "reading projection, Line %d of %s: ProjectionName truncated\n"
                                  "from `%s' to `%s' to fit in 12 char limit."),
                        lineNo, file, w[1], def.name));
      }
      InitProjInfo(&def.proj, 3);
      inProgress = valid = true;
      unitsCode = -1;
      return;
    }
    // Has to be tested before "Units", which is part of this key word.
    if (ContainsNoCase(w[0], "MapUnits")) {
      const char* value = n >= 2 ? w[1] : "";
      def.code = DecodeGeosys(value, def.proj.geosys);
      if (def.code == 0)
        IMPError(-1, IMP_ERROR, "%s",
                 MkName(NLSLookup("@Line_NUM_of_FLN_MapUnits_EXP_NotRecognised:Line %d of %s:\n"
                                  "MapUnits `%s' not a recognised type."),
                        lineNo, file, value));
      const char* units = InMetreList(def.code)      ? "METRE"
                          : InUSFootList(def.code)   ? "FOOT"
                          : InIntlFootList(def.code) ? "INTL FOOT"
                          : InDegreeList(def.code)   ? "DEGREE"
                                                     : "";
      // Replaces any unit text set earlier, the second reason why a Units line belongs after
      // MapUnits.
      strcpy(def.proj.grid_units, units);
      return;
    }
    if (ContainsNoCase(w[0], "Units")) {
      Units(w, n);
      return;
    }
    if (ContainsNoCase(line, "TrueOriginLongitude")) {
      ok = Angle(w, n, "TrueOriginLongitude", false, &p[2]);
    } else if (ContainsNoCase(line, "TrueOriginLatitude")) {
      ok = Angle(w, n, "TrueOriginLatitude", true, &p[3]);
    } else if (ContainsNoCase(line, "1stStandardParallel") && conic) {
      ok = Angle(w, n, "1stStandardParallel", true, &p[4]);
    } else if (ContainsNoCase(line, "2ndStandardParallel") && conic) {
      ok = Angle(w, n, "2ndStandardParallel", true, &p[5]);
    } else if (ContainsNoCase(line, "FalseEasting")) {
      ok = Number(w, n, "FalseEasting", &p[6]);
    } else if (ContainsNoCase(line, "FalseNorthing")) {
      ok = Number(w, n, "FalseNorthing", &p[7]);
    } else if (ContainsNoCase(line, "Scale") && (c == 31 || c == 38 || c == 46 || c == 48 || c == 49)) {
      ok = Number(w, n, "Scale", &p[8]);
    } else if (ContainsNoCase(line, "Point1Longitude") && oblique) {
      ok = Angle(w, n, "Point1Longitude", false, &p[10]);
    } else if (ContainsNoCase(line, "Point1Latitude") && oblique) {
      ok = Angle(w, n, "Point1Latitude", true, &p[11]);
    } else if (ContainsNoCase(line, "Point2Longitude") && oblique) {
      ok = Angle(w, n, "Point2Longitude", false, &p[12]);
    } else if (ContainsNoCase(line, "Point2Latitude") && oblique) {
      ok = Angle(w, n, "Point2Latitude", true, &p[13]);
    } else if (ContainsNoCase(line, "Azimuth") && oblique) {
      ok = Azimuth(w, n, &p[14]);
    } else if (ContainsNoCase(line, "LandsatNumber") && c == 40) {
      ok = WholeNumber(w, n, "LandsatNumber", &def.proj.lsat_number);
    } else if (ContainsNoCase(line, "LandsatPath") && c == 40) {
      ok = WholeNumber(w, n, "LandsatPath", &def.proj.path_number);
    } else if (strcasecmp(w[0], "ProjectionDescription") == 0) {
      snprintf(def.description, sizeof(def.description), "%s", n >= 2 ? w[1] : "");
    } else if (strcasecmp(w[0], "ProjectionCountry") == 0) {
      snprintf(def.country, sizeof(def.country), "%s", n >= 2 ? w[1] : "");
    } else if (strcasecmp(w[0], "ProjectionCommon") == 0) {
      // The key word alone sets the mark; a value after it is not looked at.
      def.common = 1;
    } else {
      IMPError(-1, IMP_WARNING, "%s",
               MkName(NLSLookup("@Line_NUM_Of_FLN_Corrupt_EXP_:Line %d of %s ignored (not "
                                "recognised or corrupt):\n%s."),
                      lineNo, file, line));
      // Leaves before the test of ok: an unknown line costs only a warning, whereas a known key
      // with a bad value voids the whole definition.
      return;
    }
    // Stays false until the next ProjectionName line, whatever the lines in between contain.
    if (!ok) valid = false;
  }
};

void ReadFile(const char* path) {
  Reader reader;
  reader.file = path;
  // An error that unwinds ends the reading of this file only. Definitions already stored remain,
  // the one in progress is dropped because Complete is not reached, and Load goes on with the next
  // file.
  IMPTrap([&] {
    HeapList lines(TextFileToStringList(path));
    if (!lines) return;
    for (int i = 0; lines.get()[i]; i++) {
      reader.lineNo = i + 1;
      reader.Line(lines.get()[i]);
    }
    reader.Complete();
  });
}

void Load() {
  if (gLoaded) return;
  // Set before any file is read: storing a definition calls DefineUserProjection, which calls Load
  // again and would otherwise recurse without end.
  gLoaded = true;
  // One zeroed slot makes a valid empty list, so GetUserProjections has an array to return even
  // when no file exists.
  gList = static_cast<UserProjection_t**>(calloc(1, sizeof(UserProjection_t*)));
  IMPAtExit(FreeUserProjections);
  char* found = IMPFindFile("etc", "userproj.txt");
  if (found) ReadFile(found);
  free(found);
  // Read in this order after the file found in etc, so the working directory has the last word on
  // a name defined more than once. A file reached by two routes merely redefines its own names.
  static const char* const kPlaces[] = {"$ZYQHOME/etc/userproj.txt", "$ZYQGROUP/etc/userproj.txt",
                                        "$USERHOME/userproj.txt", "userproj.txt"};
  for (const char* place : kPlaces) {
    std::string path = IMPMunge("%s", place);
    if (Exists(path.c_str())) ReadFile(path.c_str());
  }
}

}  // namespace

int DefineUserProjection(const UserProjection_t* definition) {
  Load();
  UserProjection_t* existing = FindUserProjection(definition->name);
  // The lookup also accepts a name followed by a blank and more text, so the full names are
  // compared here. Otherwise defining "ALB EAST" would overwrite an existing "ALB".
  if (existing && strcasecmp(existing->name, definition->name) == 0) {
    DebugOver(2, "<Overriding user projection `%s'>\n", definition->name);
    *existing = *definition;
    return 1;
  }
  auto* copy = static_cast<UserProjection_t*>(malloc(sizeof(UserProjection_t)));
  *copy = *definition;
  // Two extra slots, for the new record and the closing null. The array may move, so a list
  // obtained from GetUserProjections must not be kept across a new definition.
  gList = static_cast<UserProjection_t**>(realloc(gList, sizeof(UserProjection_t*) * (gCount + 2)));
  gList[gCount++] = copy;
  gList[gCount] = nullptr;
  return 1;
}

UserProjection_t** GetUserProjections() {
  Load();
  return gList;
}

// The name must fill the start of the text and be followed by a blank or the end, so a
// georeferencing text such as "TESTPROJ1" with an earth model after it still matches. Case is
// ignored and the first match wins. The result points into the list and is not the caller's to
// free.
UserProjection_t* FindUserProjection(const char* text) {
  if (!text) return nullptr;
  Load();
  for (int i = 0; i < gCount; i++) {
    size_t n = strlen(gList[i]->name);
    // An empty name would match any text that is empty or starts with a blank, hence the test of
    // n.
    if (n && strncasecmp(text, gList[i]->name, n) == 0 && (text[n] == ' ' || text[n] == '\0')) return gList[i];
  }
  return nullptr;
}

int GetUserProjectionName(const ProjInfo_t* info, char* out) {
  if (!info || !IsProjectable(nullptr, info)) return 0;
  Load();
  const UserProjection_t* match = nullptr;
  // The loop does not stop at a match, so the last compatible definition supplies the name.
  for (int i = 0; i < gCount; i++)
    if (ProjCompatible(info, &gList[i]->proj)) match = gList[i];
  if (!match) return 0;
  const char* earth =
      (info->geosys[12] == 'D' || info->geosys[12] == 'd') ? info->geosys + 12 : match->proj.geosys + 12;
  // Needs room for 17 bytes: the name padded to 12 columns, then up to four characters of earth
  // model. "TESTPROJ1" is followed by three blanks.
  snprintf(out, 17, "%-12s%.4s", match->name, earth);
  return 1;
}

// Rewrites a record in a more specific form: a TM record with the constants of a UTM zone becomes
// UTM, and one that bears a user projection's name becomes that definition. Returns 1 if the
// record was replaced, else 0.
int ProjNormalize(ProjInfo_t* info) {
  if (!info) return 0;
  const double* p = info->parms;
  if (strncasecmp(info->geosys, "TM ", 3) == 0 && std::fabs(p[2]) <= 360) {  // zones need a meridian
    // Zone z has its meridian at 6z - 183: -75 gives 108 / 6 = 18, and 6 * 18 - 183 is -75 again.
    // A meridian of -76 gives 17, whose meridian is -81, and fails the comparison below.
    int z = (int)std::floor((p[2] + 183) / 6);
    bool north = std::fabs(p[7]) < 0.01;
    bool south = std::fabs(p[7] - 10000000) < 1;
    // A UTM string counts in metres: a record in other units stays TM.
    bool metres = info->units_factor == 1.0 && (info->gctp_units == -1 || info->gctp_units == 2) &&
                  (info->grid_units[0] == '\0' || strcasecmp(info->grid_units, "METRE") == 0);
    if (std::fabs(p[6] - 500000) < 1 && (north || south) && std::fabs(p[8] - 0.9996) < 1e-5 &&
        std::fabs(p[2] - (6.0 * z - 183)) < 1e-5 && std::fabs(p[3]) < 1e-5 && metres) {
      char earth[8], text[24];
      if (!GetEarthModel(info->geosys, earth)) strcpy(earth, "    ");
      // The false northing of 10,000 km belongs to the southern hemisphere,
      // which a UTM string tells by a southern row letter.
      snprintf(text, sizeof(text), "UTM   %3d %c %4s", z, north ? ' ' : 'C', earth);
      // The corner, pixel size and rotation are handed back in, so the image keeps its place while
      // the projection part is rebuilt.
      Geosys2ProjInfo2(info, text, info->ul_x, info->ul_y, info->pixel_x, info->pixel_y, info->rot_x, info->rot_y);
      return 1;
    }
  }
  const UserProjection_t* user = FindUserProjection(info->geosys);
  if (!user) return 0;
  char earth[8];
  // The earth model, corner and pixel size are saved first because the assignment below overwrites
  // the entire record.
  int hasEarth = GetEarthModel(info->geosys, earth);
  double ulx = info->ul_x, uly = info->ul_y, px = info->pixel_x, py = info->pixel_y;
  *info = user->proj;
  // Exactly four characters at columns 13 to 16; a model named in the record takes precedence over
  // the definition's own.
  if (hasEarth) memcpy(info->geosys + 12, earth, 4);
  info->ul_x = ulx;
  info->ul_y = uly;
  info->pixel_x = px;
  info->pixel_y = py;
  return 1;
}

// Tells whether a unit code is the natural one of a system: 1 US foot, 2 metre, 4 degree, 5
// international foot. A system in none of the lists accepts any unit.
int ExpectedGridUnits(int code, int units) {
  if (InUSFootList(code)) return units == 1;
  if (InIntlFootList(code)) return units == 5;
  if (InDegreeList(code)) return units == 4;
  if (InMetreList(code)) return units == 2;
  return 1;
}

// Settles the unit in three steps: the requested code if the system can take it, then the unit
// text, then the natural unit. Returns the unit code, or -1 if none was settled, and writes the
// matching text to unitsText, which needs room for 17 bytes.
int ProcessGridUnits(int requested, const char* geosys, char* unitsText) {
  int code = DecodeGeosys(geosys, nullptr);
  bool linear = InMetreList(code) || InUSFootList(code) || InIntlFootList(code);
  bool angular = InDegreeList(code);
  const char* granted = nullptr;
  int result = -1;
  const char* prepared = "";

  // A linear system accepts any of the three length units, not just its natural one; degrees are
  // granted to angular systems only.
  if (linear && (requested == 1 || requested == 2 || requested == 5)) {
    result = requested;
    granted = requested == 1 ? "FOOT" : requested == 2 ? "METRE" : "INTL FOOT";
  } else if (angular && requested == 4) {
    result = 4;
    granted = "DEGREE";
  } else if (!(requested == 1 || requested == 2 || requested == 4 || requested == 5)) {
    // Reached only when the request is no unit code at all. A known code that does not fit leaves
    // prepared empty, so a system without a natural unit then gets an empty text and -1.
    prepared = geosys && StartsNoCase(geosys, "PIX") ? "PIXEL" : "METRE";
  }

  if (!granted && unitsText) {
    bool letter = false;
    for (int i = 0; i < 16 && unitsText[i]; i++)
      if (isalpha((unsigned char)unitsText[i])) letter = true;
    // Text without a letter, such as blanks or digits, names no unit and is passed over.
    if (letter) {
      char head[17];
      snprintf(head, sizeof(head), "%s", unitsText);
      HeapList words(Tokenize(head));
      StringList w = words.get();
      int n = CountStringList(w);
      if (n >= 2 && toupper((unsigned char)w[0][0]) == 'I' && toupper((unsigned char)w[1][0]) == 'F') {
        // Only a unit other than the natural one is granted here; text that names the natural unit
        // falls through to the defaults below with the same outcome. Text has no effect on degree
        // systems.
        if (InMetreList(code) || InUSFootList(code)) result = 5, granted = "INTL FOOT";
      } else if (n == 1 && toupper((unsigned char)w[0][0]) == 'F') {
        if (InMetreList(code) || InIntlFootList(code)) result = 1, granted = "FOOT";
      } else if (n == 1 && toupper((unsigned char)w[0][0]) == 'M') {
        if (InUSFootList(code) || InIntlFootList(code)) result = 2, granted = "METRE";
      }
    }
  }
  if (!granted) {
    if (InUSFootList(code))
      result = 1, granted = "FOOT";
    else if (InIntlFootList(code))
      result = 5, granted = "INTL FOOT";
    else if (InDegreeList(code))
      result = 4, granted = "DEGREE";
    else if (InMetreList(code))
      result = 2, granted = "METRE";
    else
      granted = prepared;
  }
  if (unitsText) snprintf(unitsText, 17, "%s", granted);
  return result;
}

// Brings the unit code, unit text and factor of a record into agreement. The code is believed only
// when flags is 2 or 3 and it is not -1; otherwise the text decides.
int ProjInfoGridUnits(ProjInfo_t* info) {
  if (!info) return 0;
  int requested = -1;
  if ((info->flags == 2 || info->flags == 3) && info->gctp_units != -1)
    requested = info->gctp_units;
  else if (strncasecmp(info->grid_units, "METRE", 5) == 0)
    requested = 2;
  else if (strncasecmp(info->grid_units, "FOOT", 4) == 0)
    requested = 1;
  else if (strncasecmp(info->grid_units, "INTL FOOT", 9) == 0)
    requested = 5;
  else if (strncasecmp(info->grid_units, "DEGREE", 6) == 0)
    requested = 4;
  // Works on a copy, large enough for the 17 bytes written to it, so the record keeps its text if
  // no unit can be settled.
  char text[24];
  snprintf(text, sizeof(text), "%s", info->grid_units);
  int units = ProcessGridUnits(requested, info->geosys, text);
  if (units == -1) return 0;
  info->gctp_units = units;
  if (strcmp(info->grid_units, text) != 0)
    snprintf(info->grid_units, sizeof(info->grid_units), "%.*s", static_cast<int>(sizeof(info->grid_units)) - 1, text);
  int code = DecodeGeosys(info->geosys, nullptr);
  double factor = 1.0;
  // Only these systems carry the foot in the factor: US feet give 0.3048006, international feet
  // 0.3048 and metres 1. For others the factor must already be 1, or the result is 0.
  if (OwnProjection(code) && (units == 1 || units == 2 || units == 5)) {
    factor = units == 1 ? kUSFoot : units == 5 ? kIntlFoot : 1.0;
  } else if (info->units_factor != 1.0) {
    return 0;
  }
  info->units_factor = factor;
  return 1;
}
