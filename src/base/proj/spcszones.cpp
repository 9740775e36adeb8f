// State plane zones. Each zone is computed as its underlying projection
// (transverse Mercator, Lambert conformal conic, polyconic or oblique
// Mercator) with the parameters of its record in the datum's zone file.
#include "base/proj/spcszones.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/gctpengine.h"

namespace {

// Turns a state plane zone number into the projection number and parameters that GCTP computes
// with. The zone's position in its datum's table locates a record of four lines, a header and
// three data lines, in that datum's file. SPCSZoneSetup loads both files on first use into gFiles,
// where they stay until FreeSPCSZoneLines, and passes the record's angles through
// SPCSStandardPacked.
const int kPositions = 134;
// Leaves room for every position at four lines each: 134 * 4 = 536.
const int kMaxLines = 599;

// Zone numbers by position in the zone files; 0 where NAD 1983 has none.
const short kNad27Zones[kPositions] = {
    101,  102,  5010, 5300, 201,  202,  203,  301,  302,  401,  402,  403,  404,  405,  406,  407,  501,
    502,  503,  600,  700,  901,  902,  903,  1001, 1002, 5101, 5102, 5103, 5104, 5105, 1101, 1102, 1103,
    1201, 1202, 1301, 1302, 1401, 1402, 1501, 1502, 1601, 1602, 1701, 1702, 1703, 1801, 1802, 1900, 2001,
    2002, 2101, 2102, 2103, 2111, 2112, 2113, 2201, 2202, 2203, 2301, 2302, 2401, 2402, 2403, 2501, 2502,
    2503, 2601, 2602, 2701, 2702, 2703, 2800, 2900, 3001, 3002, 3003, 3101, 3102, 3103, 3104, 3200, 3301,
    3302, 3401, 3402, 3501, 3502, 3601, 3602, 3701, 3702, 3800, 3901, 3902, 4001, 4002, 4100, 4201, 4202,
    4203, 4204, 4205, 4301, 4302, 4303, 4400, 4501, 4502, 4601, 4602, 4701, 4702, 4801, 4802, 4803, 4901,
    4902, 4903, 4904, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5201, 5202, 5400};
// A 0 holds a position open so that later zones keep theirs: 407 is position 16 for NAD 1927 only,
// yet 501 is position 17 in both tables. SPCSZoneSetup refuses zones below 1 before it searches,
// so a gap is never matched.
const short kNad83Zones[kPositions] = {
    101,  102,  5010, 5300, 201,  202,  203,  301,  302,  401,  402,  403,  404,  405,  406,  0,    501,
    502,  503,  600,  700,  901,  902,  903,  1001, 1002, 5101, 5102, 5103, 5104, 5105, 1101, 1102, 1103,
    1201, 1202, 1301, 1302, 1401, 1402, 1501, 1502, 1601, 1602, 1701, 1702, 1703, 1801, 1802, 1900, 2001,
    2002, 2101, 2102, 2103, 2111, 2112, 2113, 2201, 2202, 2203, 2301, 2302, 2401, 2402, 2403, 2500, 0,
    0,    2600, 0,    2701, 2702, 2703, 2800, 2900, 3001, 3002, 3003, 3101, 3102, 3103, 3104, 3200, 3301,
    3302, 3401, 3402, 3501, 3502, 3601, 3602, 3701, 3702, 3800, 3900, 0,    4001, 4002, 4100, 4201, 4202,
    4203, 4204, 4205, 4301, 4302, 4303, 4400, 4501, 4502, 4601, 4602, 4701, 4702, 4801, 4802, 4803, 4901,
    4902, 4903, 4904, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5200, 0,    5400};

struct ZoneFile {
  const char* name;
  const char* missingKey;
  StringList lines;
};
ZoneFile gFiles[2] = {{"nad1927.txt", "@CantFindSPCSZoneFilenad1927:Can't find SPCS zone file nad1927.txt.", nullptr},
                      {"nad1983.txt", "@CantFindSPCSZoneFilenad1983:Can't find SPCS zone file nad1983.txt.", nullptr}};
bool gLoaded = false;

// A file that does not open gives an empty list; SPCSZoneSetup then finds too few lines and
// returns 21.
StringList ReadLines(const char* path) {
  StringList lines = static_cast<StringList>(calloc(1, sizeof(char*)));
  FILE* fp = DKOpen(path, 4, "r");
  if (!fp) return lines;
  DKCloser closer(fp);
  int count = 0;
  while (count < kMaxLines) {
    char* line = DKReadLine(fp);
    if (!line) break;
    lines = AddStringToList(lines, line);
    count++;
  }
  return lines;
}

// Field j (0-2) of a data line: 25 columns read as one number.
double Field(const char* line, int j) {
  // Without this test the pointer could start beyond the end of a short line. Field 2 needs more
  // than 50 characters.
  if (strlen(line) <= (size_t)(25 * j)) return 0;
  return ScanDouble(line + 25 * j, 25);
}

}  // namespace

// Splits the digits and spreads them out again: 1203045.5 gives d = 120, r = 3045.5, m = 30 and s
// = 45.5, hence 120030045.5. The 0.001 covers a product that rounds to just below a whole number;
// it cannot carry while minutes and seconds stay below 60. The sign is put back at the end.
double SPCSStandardPacked(double value) {
  double a = std::fabs(value);
  double d = std::trunc(a * 0.0001 + 0.001);
  double r = std::fmod(a, 10000.0);
  double m = std::trunc(r * 0.01 + 0.001);
  double s = std::fmod(r, 100.0);
  double packed = 1000000 * d + 1000 * m + s;
  return value < 0 ? -packed : packed;
}

void LoadSPCSZoneFiles() {
  char* paths[2] = {nullptr, nullptr};
  // Both files are located before either is read, so a missing one leaves the lists and gLoaded as
  // they were.
  for (int i = 0; i < 2; i++) paths[i] = IMPFindFile("etc", gFiles[i].name);
  for (int i = 0; i < 2; i++) {
    if (paths[i]) continue;
    // The error unwinds, so both paths must be freed first; the one not found is null, which free
    // accepts.
    free(paths[0]);
    free(paths[1]);
    IMPError(3, IMP_ERROR, "%s", NLSLookup(gFiles[i].missingKey));
  }
  for (int i = 0; i < 2; i++) {
    DestroyStringList(gFiles[i].lines);
    gFiles[i].lines = ReadLines(paths[i]);
    free(paths[i]);
  }
  gLoaded = true;
}

void FreeSPCSZoneLines() {
  if (!gLoaded) return;
  for (ZoneFile& f : gFiles) {
    DestroyStringList(f.lines);
    f.lines = nullptr;
  }
  gLoaded = false;
}

int SPCSZoneSetup(int zone, int spheroid, GCTPZoneSetup* setup) {
  if (spheroid != 0 && spheroid != 8) return 20;
  if (zone < 1) return 21;
  const int datum = spheroid == 0 ? 0 : 1;
  const short* list = datum == 0 ? kNad27Zones : kNad83Zones;
  int k = 0;
  // k counts from 1, which leaves 0 to mean that the datum has no such zone.
  for (int i = 0; i < kPositions; i++)
    if (list[i] == zone) k = i + 1;
  if (k == 0) return 21;
  if (!gLoaded) LoadSPCSZoneFiles();

  StringList lines = gFiles[datum].lines;
  if (CountStringList(lines) < 4 * k) return 21;
  const char* header = lines[4 * k - 4];
  int type = strlen(header) >= 40 ? ScanInt(header + 39, 1) : 0;
  int recorded = strlen(header) >= 72 ? ScanInt(header + 71, 4) : 0;
  // A zone number that differs from the one asked for only warns; the record found by position is
  // still used.
  if (recorded != zone) IMPErrInt(100, IMP_WARNING, "Record", recorded, -1);
  if (type < 1 || type > 4) return 21;

  double p[9];
  // Three values to a line: p[5] is field 2 of the second data line.
  for (int i = 0; i < 9; i++) p[i] = Field(lines[4 * k - 3 + i / 3], i % 3);
  // Cleared only after the last check, so a return of 20 or 21 leaves the caller's setup
  // untouched.
  memset(setup, 0, sizeof(*setup));
  setup->semiMajor = p[0];
  setup->eccentricitySquared = p[1];
  double* g = setup->parms;
  switch (type) {
    case 1:
      setup->sys = 9;
      // A plain ratio, copied as it stands; only the angles need packing.
      g[2] = p[3];
      g[4] = SPCSStandardPacked(p[2]);
      g[5] = SPCSStandardPacked(p[6]);
      g[6] = p[7];
      g[7] = p[8];
      break;
    case 2:
      setup->sys = 4;
      // The two parallels are stored in the opposite order to the one GCTP's slots take here.
      g[2] = SPCSStandardPacked(p[5]);
      g[3] = SPCSStandardPacked(p[4]);
      g[4] = SPCSStandardPacked(p[2]);
      g[5] = SPCSStandardPacked(p[6]);
      g[6] = p[7];
      g[7] = p[8];
      break;
    case 3:
      setup->sys = 7;
      g[4] = SPCSStandardPacked(p[2]);
      g[5] = SPCSStandardPacked(p[3]);
      // This record type has no scale value, so the false origin follows at p[4] and p[5] instead
      // of p[7] and p[8].
      g[6] = p[4];
      g[7] = p[5];
      break;
    default:
      setup->sys = 20;
      g[2] = p[3];
      g[3] = SPCSStandardPacked(p[5]);
      g[4] = SPCSStandardPacked(p[2]);
      g[5] = SPCSStandardPacked(p[6]);
      g[6] = p[7];
      g[7] = p[8];
      // Selects GCTP's form of the oblique Mercator that is given by an azimuth, held in g[3],
      // instead of by two points on the centre line.
      g[12] = 1;
      break;
  }
  return 0;
}
