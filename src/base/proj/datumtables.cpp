// The ellipsoid and datum tables, loaded on first use from "ellips.txt" and
// "datum.txt" and kept until exit.
#include "base/proj/datum.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"

namespace {

// Slot 0 holds number -99 and slot 1098 holds 999, so a slot is always the code's number plus 99.
// Both tables use the same numbering and differ only in the letter of the codes they hold.
const int kSlots = 1099;  // numbers -99 to 999

EllipsoidRecord** gEllipsoids = nullptr;
DatumRecord** gDatums = nullptr;
// Goes up each time the tables are freed, so a holder of record pointers can tell that they no
// longer point to live records.
unsigned gGeneration = 0;
StringList gEllipsoidLines = nullptr;
StringList gDatumLines = nullptr;
bool gExitRegistered = false;
// Shared by both tables and never reset, so at most one missing file is reported in a run.
bool gMissingReported = false;
DatumGridSetFree gGridSetFree = nullptr;

// The flag stays set when the tables are freed, so tables loaded again later do not register the
// exit handler a second time.
void RegisterExit() {
  if (gExitRegistered) return;
  gExitRegistered = true;
  IMPAtExit(FreeDatumTables);
}

// Skips the letter and adds 99 to the number: "E012" gives 111 and "D-03" gives 96. The result is
// -1 when the text names no earth model, so test it before using it as an index.
int SlotOf(const char* code) {
  char em[8];
  if (!GetEarthModel(code, em)) return -1;
  return atoi(em + 1) + 99;
}

// The earth model that a geosys text names: positions 12-15 of its
// normalised form, or the code a non-string text ends in.
void NormaliseEarth(const char* geosys, char* norm) {
  int code = DecodeGeosys(geosys, norm);
  char em[8];
  // Twelve blanks put the code at position 12, where callers look for it, just as in a fully
  // normalised string.
  if (code == 0 && GetEarthModel(geosys, em)) snprintf(norm, 20, "            %s", em);
}

bool DefinesCode(const char* field, char letter) {
  if (!field || toupper((unsigned char)field[0]) != letter || strlen(field) < 2) return false;
  char em[8];
  return GetEarthModel(field, em) == 1;
}

void ReportDuplicate(const char* key, const char* field) {
  IMPError(32, IMP_WARNING, "%s", MkName(NLSLookup(key), field));
}

// A non-null table marks the load as done. A missing or unreadable file leaves it null, so the
// next lookup tries again.
bool LoadEllipsoids() {
  if (gEllipsoids) return true;
  const char* names[] = {"ellips.txt", nullptr};
  StringList paths = FindEtcFiles(const_cast<StringList>(names));
  if (!paths) return false;
  StringList lines = TextFileToStringList(paths[0]);
  DestroyStringList(paths);
  if (!lines) return false;
  gEllipsoidLines = lines;
  RegisterExit();
  gEllipsoids = static_cast<EllipsoidRecord**>(calloc(kSlots, sizeof(EllipsoidRecord*)));
  for (int i = 0; lines[i]; i++) {
    StringList f = SplitDatumLine(lines[i]);
    int n = CountStringList(f);
    // A row needs a code, a name and a semi-major axis; lines that do not fit, such as headings,
    // are passed over without a message.
    if (n >= 3 && DefinesCode(f[0], 'E')) {
      int slot = SlotOf(f[0]);
      if (gEllipsoids[slot]) {
        ReportDuplicate(
            "@MultipleDefForEllipsNode_EXP_FirstWillBeUsed:Multiple definitions for "
            "Ellips code: '%s'.\n Only the first will be used.\n",
            f[0]);
      } else {
        auto* e = static_cast<EllipsoidRecord*>(calloc(1, sizeof(EllipsoidRecord)));
        GetEarthModel(f[0], e->code);
        e->name = _HString(f[1]);
        e->semiMajor = ScanDouble(f[2], 0);
        e->semiMinor = n >= 4 ? ScanDouble(f[3], 0) : 0;
        // A missing or zero semi-minor axis means a sphere, so it takes the semi-major value.
        if (e->semiMinor < 0.0001) e->semiMinor = e->semiMajor;
        gEllipsoids[slot] = e;
      }
    }
    DestroyStringList(f);
  }
  return true;
}

bool LoadDatums() {
  if (gDatums) return true;
  const char* names[] = {"datum.txt", nullptr};
  StringList paths = FindEtcFiles(const_cast<StringList>(names));
  if (!paths) return false;
  // The ellipsoids must be in place first, because each datum record copies its axes from them.
  if (!LoadEllipsoids()) {
    DestroyStringList(paths);
    return false;
  }
  StringList lines = TextFileToStringList(paths[0]);
  DestroyStringList(paths);
  if (!lines) return false;
  gDatumLines = lines;
  RegisterExit();
  gDatums = static_cast<DatumRecord**>(calloc(kSlots, sizeof(DatumRecord*)));
  for (int i = 0; lines[i]; i++) {
    StringList f = SplitDatumLine(lines[i]);
    int n = CountStringList(f);
    // A minus sign after the letter, as in "D-01", marks a datum shifted by grid files. Its row
    // runs code, name, ellipsoid, area, grid files; the other rows have the three shifts before
    // the area and further parameters after it.
    bool grid = n >= 2 && f[0][0] && f[0][1] == '-';  // an empty first field has no second byte
    if (n >= (grid ? 4 : 3) && DefinesCode(f[0], 'D')) {
      int slot = SlotOf(f[0]);
      if (gDatums[slot]) {
        ReportDuplicate(
            "@MultipleDefForDatumCode_EXP_FirstWillBeUsed:Multiple definitions for "
            "Datum code: '%s'.\n Only the first will be used.\n",
            f[0]);
      } else {
        auto* d = static_cast<DatumRecord*>(calloc(1, sizeof(DatumRecord)));
        GetEarthModel(f[0], d->code);
        d->name = _HString(f[1]);
        char ell[8];
        // Size 5 keeps four characters, which also cuts the trailing blank that SplitDatumLine
        // leaves on an unquoted field.
        snprintf(ell, 5, "%s", f[2]);
        d->scale = 1.0;
        if (grid) {
          d->area = _HString(f[3]);
          for (int k = 4; k < n; k++) d->gridFiles = AddStringToList(d->gridFiles, f[k]);
        } else {
          if (n > 3) d->dx = ScanDouble(f[3], 0);
          if (n > 4) d->dy = ScanDouble(f[4], 0);
          if (n > 5) d->dz = ScanDouble(f[5], 0);
          d->area = _HString(n > 6 ? f[6] : "");
          for (int k = 0; k < 3; k++)
            if (n > 7 + k) d->extra[k] = ScanDouble(f[7 + k], 0);
          if (n > 10) d->extraInt = ScanInt(f[10], 0);
          if (n > 11) d->rx = ScanDouble(f[11], 0);
          if (n > 12) d->ry = ScanDouble(f[12], 0);
          if (n > 13) d->rz = ScanDouble(f[13], 0);
          if (n > 14) {
            double s = ScanDouble(f[14], 0);
            // A value from 0.999 to 1.001 is taken as the scale factor itself, any other as parts
            // per million: -1.2 becomes 0.9999988, and 0 becomes 1.
            d->scale = (s >= 0.999 && s <= 1.001) ? s : 1 + s * 0.000001;
          }
        }
        // Gives datums without grid files an empty list, so readers of a stored record need not
        // test for null.
        if (!d->gridFiles) d->gridFiles = static_cast<StringList>(calloc(1, sizeof(char*)));
        char em[8];
        GetEarthModel(ell, em);
        memcpy(d->ellipsoidCode, em, 5);
        int es = SlotOf(em);
        // A datum whose ellipsoid is not in the table is still stored, but with an empty ellipsoid
        // name and zero axes and flattening.
        if (es >= 0 && gEllipsoids[es]) {
          d->ellipsoidName = _HString(gEllipsoids[es]->name);
          d->a = gEllipsoids[es]->semiMajor;
          d->b = gEllipsoids[es]->semiMinor;
          d->flattening = d->a > 0 ? (d->a - d->b) / d->a : 0;
        } else {
          d->ellipsoidName = _HString("");
        }
        gDatums[slot] = d;
      }
    }
    DestroyStringList(f);
  }
  return true;
}

int FindIn(const char* geosys, char letter) {
  char norm[20];
  NormaliseEarth(geosys, norm);
  char em[8];
  GetEarthModel(norm, em);
  int number = atoi(em + 1);
  if (number < -99 || number > 999) return -1;
  if (letter == 'E' ? !LoadEllipsoids() : !LoadDatums()) return -1;
  int slot = number + 99;
  const char* code = letter == 'E' ? (gEllipsoids[slot] ? gEllipsoids[slot]->code : nullptr)
                                   : (gDatums[slot] ? gDatums[slot]->code : nullptr);
  // The slot depends on the number alone, so the letter has to be checked here. Asking for a datum
  // with "E012" reaches slot 111 of the datum table, where a "D012" must not count as a match.
  if (!code || strncasecmp(code, norm + 12, 4) != 0) return -1;
  return slot;
}

bool InBox(double lon, double lat, double w, double e, double s, double n) {
  return lon >= w && lon <= e && lat >= s && lat <= n;
}

// Approximates the country by seven boxes, edges included. Longitude -100, latitude 50 falls in
// the first box; at latitude 48.5 the same longitude is in none, since the boxes reaching below 49
// start at -95.
bool Canadian(double lon, double lat) {
  return InBox(lon, lat, -141, -44, 49, 84) || InBox(lon, lat, -95, -85, 48, 49) || InBox(lon, lat, -85, -79, 42, 49) ||
         InBox(lon, lat, -79, -74, 43.5, 49) || InBox(lon, lat, -74, -70, 45, 49) ||
         InBox(lon, lat, -70, -68, 47, 49) || InBox(lon, lat, -68, -44, 43, 49);
}

}  // namespace

// Runs of blanks and commas count as one separator, so an empty field in the middle of a line must
// be written as "". Quoted fields may contain blanks and commas. Text beyond 1023 characters of a
// field is read past and dropped. A null line gives an empty list.
StringList SplitDatumLine(const char* line) {
  StringList out = static_cast<StringList>(calloc(1, sizeof(char*)));
  if (!line) return out;
  const char* p = line;
  while (*p == ' ') p++;
  char buf[1024];
  while (*p) {
    size_t len = 0;
    if (*p == '"') {
      p++;
      while (*p && *p != '"') {
        if (len < sizeof(buf) - 1) buf[len++] = *p;
        p++;
      }
      if (*p == '"') p++;
    } else {
      while (*p && *p != ' ' && *p != ',') {
        if (len < sizeof(buf) - 1) buf[len++] = *p;
        p++;
      }
      // An unquoted field that ends at a blank keeps one blank: in "E012 6378137,0" the fields are
      // "E012 ", "6378137" and "0".
      if (*p == ' ' && len < sizeof(buf) - 1) buf[len++] = ' ';
    }
    buf[len] = '\0';
    out = AddStringToList(out, buf);
    while (*p == ' ' || *p == ',') p++;
  }
  return out;
}

// All or nothing: one missing file discards the paths already found and returns null.
StringList FindEtcFiles(const StringList names) {
  StringList paths = static_cast<StringList>(calloc(1, sizeof(char*)));
  for (int i = 0; names && names[i]; i++) {
    char* path = IMPFindFile("etc", names[i]);
    if (!path) {
      if (!gMissingReported) {
        gMissingReported = true;
        IMPErrChar(3, IMP_WARNING, "file", names[i]);
      }
      DestroyStringList(paths);
      return nullptr;
    }
    paths = AddStringRefToList(paths, path);
  }
  return paths;
}

int FindEllipsoid(const char* geosys) { return FindIn(geosys, 'E'); }

int FindDatum(const char* geosys) {
  if (!LoadEllipsoids()) return -1;
  return FindIn(geosys, 'D');
}

// Does not load the table; the result is null until a lookup has done so, and also for a slot of
// -1.
EllipsoidRecord* EllipsoidInSlot(int slot) {
  return gEllipsoids && slot >= 0 && slot < kSlots ? gEllipsoids[slot] : nullptr;
}

DatumRecord* DatumInSlot(int slot) { return gDatums && slot >= 0 && slot < kSlots ? gDatums[slot] : nullptr; }

// Overwrites the four code characters in place and leaves the rest of the string alone. For E000
// and E008 the point decides: E008 at longitude -100, latitude 50 becomes D-04, at latitude 40
// D-02. Without both coordinates the point counts as outside Canada. Other ellipsoids stay as they
// are.
void ImpliedDatum(char* norm, const double* longitude, const double* latitude) {
  if (!norm || strlen(norm) < 16) return;
  const char* em = norm + 12;
  bool canada = longitude && latitude && Canadian(*longitude, *latitude);
  const char* datum = nullptr;
  if (strncasecmp(em, "E012", 4) == 0)
    datum = "D000";
  else if (strncasecmp(em, "E005", 4) == 0)
    datum = "D186";
  else if (strncasecmp(em, "E019", 4) == 0)
    datum = "D800";
  else if (strncasecmp(em, "E000", 4) == 0)
    datum = canada ? "D-03" : "D-01";
  else if (strncasecmp(em, "E008", 4) == 0)
    datum = canada ? "D-04" : "D-02";
  if (datum) memcpy(norm + 12, datum, 4);
}

// A datum code is first replaced by the code of its ellipsoid, then both cases share the lookup.
// The numeric outputs are zeroed at the start and stay zero on failure, while name is written only
// on success, as a new string.
int GetEllipsoidInfo(const char* geosys, int* gctpSpheroid, double* semiMajor, double* semiMinor, char** name) {
  if (gctpSpheroid) *gctpSpheroid = 0;
  if (semiMajor) *semiMajor = 0;
  if (semiMinor) *semiMinor = 0;
  RegisterExit();
  char norm[20];
  NormaliseEarth(geosys, norm);
  char code[8];
  if (toupper((unsigned char)norm[12]) == 'D') {
    int slot = FindDatum(norm);
    if (slot < 0) return 0;
    memcpy(code, gDatums[slot]->ellipsoidCode, 5);
  } else if (toupper((unsigned char)norm[12]) == 'E') {
    memcpy(code, norm + 12, 4);
    code[4] = '\0';
  } else {
    return 0;
  }
  char em[8];
  if (!GetEarthModel(code, em) || em[0] != 'E') return 0;
  int number = atoi(em + 1);
  if (!LoadEllipsoids()) return 0;
  // E999 succeeds without a table row: the axes stay 0, so callers must be ready for zero axes
  // with a return of 1.
  if (number == 999) {
    if (gctpSpheroid) *gctpSpheroid = -1;
    if (name) *name = _HString("");
    return 1;
  }
  EllipsoidRecord* e = gEllipsoids[number + 99];
  if (!e) return 0;
  // Only numbers 0 to 19 are passed on as a spheroid number; a higher or negative one gives -1,
  // though its axes are still returned.
  if (gctpSpheroid) *gctpSpheroid = number >= 0 && number <= 19 ? number : -1;
  if (semiMajor) *semiMajor = e->semiMajor;
  if (semiMinor) *semiMinor = e->semiMinor;
  if (name) *name = _HString(e->name);
  return 1;
}

int GetEllipsoidData(const char* geosys, int* gctpSpheroid, double* semiMajor, double* semiMinor) {
  return GetEllipsoidInfo(geosys, gctpSpheroid, semiMajor, semiMinor, nullptr);
}

char* GetEllipsoidCode(double semiMajor, double semiMinor) {
  if (!LoadEllipsoids()) return nullptr;
  const EllipsoidRecord* best = nullptr;
  double bestA = 0, bestB = 0;
  // Stops before the last slot, E999, the code for which GetEllipsoidInfo reports no axes.
  for (int slot = 0; slot < kSlots - 1; slot++) {
    const EllipsoidRecord* e = gEllipsoids[slot];
    if (!e) continue;
    double da = std::fabs(e->semiMajor - semiMajor);
    double db = std::fabs(e->semiMinor - semiMinor);
    if (da > 1.0 || db > 1.0) continue;
    // Candidates are within 1.0 on both axes. The strict test on the semi-minor axis keeps the
    // lower slot when two rows are equally close.
    if (!best || (da <= bestA && db < bestB)) {
      best = e;
      bestA = da;
      bestB = db;
    }
  }
  return best ? _HString(best->code) : nullptr;
}

// Hands out the table's own record, which callers must not free and which is gone after
// FreeDatumTables. An ellipsoid code works only if it implies a datum.
int GetDatumInfo2(const char* geosys, DatumRecord** record) {
  if (!record) return 0;
  char norm[20];
  NormaliseEarth(geosys, norm);
  if (toupper((unsigned char)norm[12]) == 'E') {
    // No point is known here, so E000 gives D-01 and E008 gives D-02, even for Canadian data.
    ImpliedDatum(norm, nullptr, nullptr);
    if (toupper((unsigned char)norm[12]) != 'D') return 0;
  }
  int slot = FindDatum(norm);
  if (slot < 0) return 0;
  *record = gDatums[slot];
  return 1;
}

int GetDatumInfo(const char* geosys, DatumRecord* copy) {
  if (!copy) return 0;
  DatumRecord* d = nullptr;
  if (!GetDatumInfo2(geosys, &d)) return 0;
  // Old contents are overwritten without being freed. Members not set below, such as the grid file
  // list and the grid set, stay null in the copy, so it never shares them with the table; its
  // strings are duplicates.
  memset(copy, 0, sizeof(*copy));
  memcpy(copy->code, d->code, 5);
  copy->name = _HString(d->name);
  copy->area = _HString(d->area);
  memcpy(copy->ellipsoidCode, d->ellipsoidCode, 5);
  copy->ellipsoidName = _HString(d->ellipsoidName);
  copy->a = d->a;
  copy->b = d->a * (1 - d->flattening);
  int files = CountStringList(d->gridFiles);
  copy->gridFile1 = files > 0 ? _HString(d->gridFiles[0]) : nullptr;
  copy->gridFile2 = files > 1 ? _HString(d->gridFiles[1]) : nullptr;
  copy->dx = d->dx;
  copy->dy = d->dy;
  copy->dz = d->dz;
  copy->rx = d->rx;
  copy->ry = d->ry;
  copy->rz = d->rz;
  copy->scale = d->scale;
  return 1;
}

void SetDatumGridSetFree(DatumGridSetFree fn) { gGridSetFree = fn; }

unsigned DatumTablesGeneration() { return gGeneration; }

// Leaves all table pointers null, so a second call finds nothing to free and the next lookup reads
// the files again.
void FreeDatumTables() {
  gGeneration++;
  if (gDatums) {
    for (int i = 0; i < kSlots; i++) {
      DatumRecord* d = gDatums[i];
      if (!d) continue;
      free(d->name);
      free(d->area);
      free(d->ellipsoidName);
      DestroyStringList(d->gridFiles);
      // The grid set is released through the registered function, and must go before the record
      // that holds the only pointer used here.
      if (d->gridSet && gGridSetFree) gGridSetFree(d->gridSet);
      free(d);
    }
    free(gDatums);
    gDatums = nullptr;
  }
  if (gEllipsoids) {
    for (int i = 0; i < kSlots; i++) {
      if (!gEllipsoids[i]) continue;
      free(gEllipsoids[i]->name);
      free(gEllipsoids[i]);
    }
    free(gEllipsoids);
    gEllipsoids = nullptr;
  }
  DestroyStringList(gEllipsoidLines);
  DestroyStringList(gDatumLines);
  gEllipsoidLines = gDatumLines = nullptr;
}
