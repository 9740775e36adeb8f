// The USGS DEM driver: the header test, the record layout (1024-byte blocks with or without line ends, or free
// text), the profile table and the ground extent, the elevation grid loaded profile by profile, the file's
// system and metadata, a new quadrangle or 1-degree block written whole, changed elevations written back in
// place, and the registration.
#include "base/gdbfrmts/dem/usgsdem.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The header itself takes at most 1024 bytes; the read goes further so that FindLayout can test
// the line ends and the first profile's numbers that follow byte 1024.
constexpr int kHeaderRead = 1500;
constexpr int kBlock = 1024;
// The head holds four six-character integers and five 24-character reals, 24 + 120 = 144 bytes.
// The file's description happens to take the same number of bytes at the start of the header, so
// the constant serves for both.
constexpr int kProfileHead = 144;
constexpr int16_t kNoData = -32767;
constexpr int kNativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;

// The state of one open file, linked into gFiles. Opening fills the profile table and the extent
// but leaves both grids empty until LoadGrid; creating a file allocates the grid at once and
// leaves the profile table empty. Writes go to the grid and set a flag, and SyncRecord carries
// them to the file.
struct DEMFileInfo {
  DEMFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int pixels = 0, lines = 0;
  // 1 blocked by 1024; 2 by 1025; 3 free text, LF line ends; 4 by 1026; 5
  // free text, CR or paired line ends.
  int style = 1;
  // One entry per grid column, in file order. A length of 0 marks a column for which the file has
  // no record.
  std::vector<int64_t> offsets, lengths;
  int oneDegree = 0;
  int zone = 0;
  int planimetric = 1;  // 0 geographic, 1 UTM, 3 Albers, -1 any other
  double left = 0, top = 0, right = 0, bottom = 0;
  // These are the outer edges of the grid, half a cell beyond the outermost elevations: arc
  // seconds for a geographic file, ground units otherwise.
  double xSpacing = 0, ySpacing = 0, zResolution = 1;
  // 1 selects the 16-bit grid and 0 the real one; -1 stands until the z resolution has been read.
  // Just one of the two grids is ever filled.
  int integer = -1;
  std::vector<int16_t> integerGrid;  // lines x pixels, north row first; empty until needed
  std::vector<float> realGrid;
  std::string description;
  // The north-west corner of the quadrangle in degrees. For an opened file it is rounded to an
  // eighth of a degree.
  double originLongitude = 0, originLatitude = 0;
  // rewrite asks for the whole file to be written from the grid, as after a create; modified asks
  // for the existing records to be updated in place.
  int rewrite = 0, modified = 0;
  std::string units;
  ProjInfo_t projection{};
  bool writable = false;
  std::string path;

  bool Loaded() const { return !integerGrid.empty() || !realGrid.empty(); }
  size_t Cell(int row, int column) const {
    return static_cast<size_t>(row) * static_cast<size_t>(pixels) + static_cast<size_t>(column);
  }
  // Indexes the grid directly, so LoadGrid must have run.
  double Value(int row, int column) const {
    return integer == 1 ? integerGrid[Cell(row, column)] : realGrid[Cell(row, column)];
  }
};

DEMFileInfo* gFiles = nullptr;

// A record that is found becomes the head of the list, which is why gFiles is the result. DEMClose
// depends on this when it passes gFiles as the record to close.
DEMFileInfo* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// The callers use the result without a null test: an unknown handle raises an error here and
// control does not come back to them.
DEMFileInfo* Known(FILE* fp) {
  DEMFileInfo* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
  return r;
}

// Both ends are included. A range whose start lies past its end counts as blank, which FindLayout
// uses when the first profile already starts at 1024.
bool Blank(const char* text, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// The integers are six characters wide and set to the right, so a one-digit value has five blanks
// before it. The fields at 144, 150 and 156 must hold 1 to 4, exactly 1, and a single digit. The
// length test comes first so that no byte beyond those read decides the answer.
bool HeaderIsDEM(const char* h, int64_t length) {
  return length > 164 && Blank(h, 156, 160) && std::isdigit(static_cast<unsigned char>(h[161])) &&
         std::memcmp(h + 150, "     1", 6) == 0 && Blank(h, 144, 148) && h[149] >= '1' && h[149] <= '4';
}

// Blanks and control characters (line ends among them) part the values of
// a record.
bool Space(char c) { return c == ' ' || static_cast<unsigned char>(c) < 15; }

// The bytes a record B takes in a blocked layout: the first block holds
// the head and 146 elevations, each further block 170.
int64_t BlockedLength(int64_t count, int block) {
  // For 1201 elevations, 1055 remain after the first block; they fill 6 more blocks and leave 35
  // for an eighth, so the record takes 8 x 1024 = 8192 bytes. With 146 or fewer the rest is zero
  // or negative and one block is enough.
  int64_t length = block, rest = count - 146;
  if (rest >= 170) {
    length += block * (rest / 170);
    rest %= 170;
  }
  if (rest > 0) length += block;
  return length;
}

// The bytes a free-text record B takes: its count + 9 values, up to the
// first blank after the last one. A minus after a digit (or after an
// earlier minus of the same number) starts a new value; one after an
// exponent letter belongs to the number.
int64_t FreeLength(const char* b, int64_t n, int64_t values) {
  int64_t i = 0;
  for (int64_t counted = 0; counted < values && i < n; ++counted) {
    while (i < n && Space(b[i])) ++i;
    if (i >= n) break;
    const int64_t start = i;
    bool minus = false;
    for (; i < n && !Space(b[i]); ++i) {
      const char c = b[i];
      // In "120-32767" the minus follows a digit, so the value 120 ends there. The index stays on
      // the minus, which then opens the next value, where it is the first character and no longer
      // splits.
      if (c == '-' && i > start && (std::isdigit(static_cast<unsigned char>(b[i - 1])) || minus)) break;
      if (c == '-') minus = true;
      // In "-1.5E-03" the leading minus has set the flag; without this reset the exponent's minus
      // would be taken for a new value and the count would run ahead.
      if (c == 'D' || c == 'd' || c == 'E' || c == 'e') minus = false;
    }
  }
  while (i < n && b[i] != ' ') ++i;
  return i;
}

// The elevations of a record from byte 144, as the file holds them; at
// most `count`, fewer where the record's bytes end.
std::vector<int> ReadElevations(const char* b, int64_t end, int count) {
  std::vector<int> values;
  // One walk serves each layout, because the blanks that pad a block and the line ends between
  // blocks are skipped like the blanks between values.
  int64_t at = kProfileHead;
  for (int i = 0; i < count; ++i) {
    while (at < end && Space(b[at])) ++at;
    if (at >= end) break;
    char field[7] = {};
    // Six characters are the widest field, and they may reach into the next value: from
    // "100-32767" the field is "100-32", and strtol stops at the second number's minus and gives
    // 100. The step below then moves three characters, so the next turn starts at "-32767". The
    // seventh byte keeps the text terminated.
    std::memcpy(field, b + at, static_cast<size_t>(std::min<int64_t>(6, end - at)));
    values.push_back(static_cast<int>(std::strtol(field, nullptr, 10)));
    while (at < end && b[at] == '-') ++at;
    for (int k = 0; k < 6 && at < end && !Space(b[at]) && b[at] != '-'; ++k) ++at;
  }
  return values;
}

// The result holds the bytes really read followed by `extra` zero bytes, so fixed-place scans near
// the end of a short read stay inside the buffer. A failed read leaves the extra bytes alone.
// Callers subtract `extra` from the size to learn how much the file gave.
std::vector<char> ReadBytes(FILE* fp, int64_t offset, int64_t count, int64_t extra) {
  std::vector<char> bytes(static_cast<size_t>(count + extra), 0);
  const int64_t got = DKRead(fp, bytes.data(), offset, count);
  bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0) + extra), 0);
  return bytes;
}

// Where the profile's first elevation sits among the grid rows (counted up
// from the bottom), and how many it has.
void ProfilePlace(const DEMFileInfo& r, const char* head, int* count, int* start) {
  // Profiles of a geographic file are taken to start at the bottom row and span the grid, whatever
  // their heads say.
  if (r.planimetric == 0) {
    *count = r.lines;
    *start = 0;
    return;
  }
  *count = ScanInt(head + 12, 6);
  // The bottom edge lies half a cell under the lowest elevation, so the quotient ends in about .5
  // and truncation finds the row without being upset by small errors: with bottom 985 and spacing
  // 30, a profile starting at 1060 gives 75 / 30 = 2.5, row 2. Huge or non-numeric quotients
  // become 1000000000, which puts the elevations outside the grid.
  const double rows = std::fabs((ScanDouble(head + 48, 24) - r.bottom) / r.ySpacing);
  *start = rows < 1e9 ? static_cast<int>(rows) : 1000000000;
}

// Fills one grid column from its record in the file. The column is first set to no-data, so
// changes not yet written are lost and rows the profile does not cover stay no-data. The grid must
// already be allocated.
void LoadProfile(DEMFileInfo& r, int profile) {
  for (int row = 0; row < r.lines; ++row) {
    if (r.integer == 1)
      r.integerGrid[r.Cell(row, profile)] = kNoData;
    else
      r.realGrid[r.Cell(row, profile)] = kNoData;
  }
  const size_t p = static_cast<size_t>(profile);
  const std::vector<char> bytes = ReadBytes(r.handle, r.offsets[p], r.lengths[p], 1000);
  const int64_t end = static_cast<int64_t>(bytes.size()) - 1000;
  // A record too short for its head, such as the zero-length entries of ProfileTable, leaves the
  // column at no-data.
  if (end < kProfileHead) return;
  int count = 0, start = 0;
  ProfilePlace(r, bytes.data(), &count, &start);
  const double datum = std::trunc(std::clamp(ScanDouble(bytes.data() + 72, 24), -1e9, 1e9));
  const std::vector<int> values = ReadElevations(bytes.data(), end, count);
  for (size_t i = 0; i < values.size(); ++i) {
    // Rows that the profile's start or count put outside the grid are
    // dropped.
    const int64_t row = int64_t{r.lines} - 1 - start - static_cast<int64_t>(i);
    if (row < 0 || row >= r.lines) continue;
    const int v = values[i];
    const double magnitude = std::fabs(static_cast<double>(v)) * r.zResolution;
    // Sign and size are handled apart so that rounding in the integer grid is the same for heights
    // above and below zero. With resolution 1 and datum 10, a stored -25 becomes 10 - 25 = -15; in
    // a real grid, 1234 at resolution 0.1 becomes 123.4.
    const int sign = v < 0 ? -1 : 1;
    // Values past the 16 bits of the grid are held at its limits.
    if (r.integer == 1)
      r.integerGrid[r.Cell(static_cast<int>(row), profile)] =
          static_cast<int16_t>(std::clamp(datum + sign * std::floor(magnitude + 0.5), -32768.0, 32767.0));
    else
      r.realGrid[r.Cell(static_cast<int>(row), profile)] = static_cast<float>(sign * magnitude + datum);
  }
}

void LoadGrid(DEMFileInfo& r) {
  // A grid in memory is never read again here, which keeps unsaved changes and lets each reader or
  // writer call this first. It also covers created files, whose grid exists before any record
  // does.
  if (r.Loaded()) return;
  const size_t cells = static_cast<size_t>(r.lines) * static_cast<size_t>(r.pixels);
  if (r.integer == 1)
    r.integerGrid.assign(cells, kNoData);
  else
    r.realGrid.assign(cells, kNoData);
  for (int p = 0; p < static_cast<int>(r.offsets.size()); ++p) LoadProfile(r, p);
}

double RoundToEighth(double degrees) { return std::floor(degrees * 8 + 0.5) / 8; }

// The first profile's place and the layout, from the header's bytes.
int64_t FindLayout(const char* h, DEMFileInfo& r) {
  // The header tests run from weak to strong evidence: first the bytes just after 1024, then line
  // ends inside the header, which override them, and last the number pattern at 1024, which can
  // bring back the blocked layout.
  int64_t first = -1;
  const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
  if (lineEnd(h[1024]) && lineEnd(h[1025])) {
    r.style = 4;
    first = 1026;
  } else if (h[1024] == '\n') {
    r.style = 2;
    first = 1025;
  } else {
    r.style = 1;
  }
  for (int i = 800; i <= 1022; ++i) {
    // Each match replaces the one before, so the last carriage return or doubled line feed in the
    // range decides where the first profile starts. A single line feed, in contrast, counts just
    // once and not at all when a start is already known.
    if (h[i] == '\r' || (h[i] == '\n' && h[i + 1] == '\n')) {
      r.style = 5;
      first = i + 2;
    } else if (h[i] == '\n' && first < 0) {
      r.style = 3;
      first = i + 1;
    }
  }
  // Some blocked files have a header of 884 bytes with the first profile right behind it. The
  // pattern is that profile's row and column number, both 1, tested from the second byte of the
  // record.
  if (r.style == 1) first = std::memcmp(h + 885, "    1     1", 11) == 0 ? 884 : 1024;
  // A header line padded with blanks up to byte 1024, with a profile head right after it, is
  // really a full block that contains line ends; reading it as free text would compute wrong
  // record lengths.
  if ((r.style == 3 || r.style == 5) && first <= 1024 && Blank(h, static_cast<int>(first), 1023) &&
      std::memcmp(h + 1024, "     1 ", 7) == 0) {
    DebugOver(1, "<DEMOpen(): Treating this as 1K blocked file despite detected CRs.>\n");
    r.style = 1;
    first = 1024;
  }
  return first;
}

// Walks the file from the first profile on, because a record's start is known just from the length
// of the one before. Needs the style and the column count, and fills offsets and lengths for each
// column.
void ProfileTable(DEMFileInfo& r, int64_t first, int64_t fileSize) {
  // Large enough for the 8192 bytes of a blocked profile with 1201 elevations, so the usual files
  // need no second read.
  std::vector<char> buffer(8200);
  int64_t position = first;
  r.offsets.resize(static_cast<size_t>(r.pixels));
  r.lengths.resize(static_cast<size_t>(r.pixels));
  for (int p = 0; p < r.pixels; ++p) {
    // Profiles the file ends before are empty: their columns stay no-data.
    if (position >= fileSize) {
      for (; p < r.pixels; ++p) {
        r.offsets[static_cast<size_t>(p)] = fileSize;
        r.lengths[static_cast<size_t>(p)] = 0;
      }
      break;
    }
    // The buffer is cleared before each read so that a short read near the end of the file cannot
    // show numbers left from the previous profile.
    const auto read = [&] {
      std::fill(buffer.begin(), buffer.end(), 0);
      return std::max<int64_t>(DKRead(r.handle, buffer.data(), position, static_cast<int64_t>(buffer.size())), 0);
    };
    int64_t got = read();
    r.offsets[static_cast<size_t>(p)] = position;
    const int64_t count = std::max(ScanInt(buffer.data() + 12, 6), 0);
    // A record is never longer than what is left of the file.
    const int64_t wanted = std::min<int64_t>(6 * count + 1500, std::max<int64_t>(fileSize - position, 0) + 1500);
    // For 2000 elevations 12500 bytes are needed and 8200 are there, so the buffer grows to 13500
    // and the profile is read again; near the end of the file the growth is held to the remaining
    // bytes plus 1500. The larger buffer is kept for later profiles.
    if (static_cast<int64_t>(buffer.size()) < 6 * count + 500 && wanted > static_cast<int64_t>(buffer.size())) {
      buffer.resize(static_cast<size_t>(wanted));
      got = read();
    }
    int64_t length = 0;
    switch (r.style) {
      case 1:
        length = BlockedLength(count, kBlock);
        break;
      case 2:
        length = BlockedLength(count, kBlock + 1);
        break;
      case 4:
        length = BlockedLength(count, kBlock + 2);
        break;
      default:
        // The nine extra values are the head's four integers and five reals. The free layout has
        // no fixed record size, so its length comes from counting the values in the text.
        length = FreeLength(buffer.data(), got, count + 9);
        break;
    }
    r.lengths[static_cast<size_t>(p)] = length;
    position += length;
  }
}

std::string EarthModel(const char* h, int planimetric) {
  std::string earth = planimetric == 0 ? "E005" : "E000";
  // The field is read if either byte is filled, and codes outside 1 to 6 keep the default. With
  // the 884-byte header these bytes belong to the first profile and are blank by FindLayout's
  // pattern, so the default stands there too.
  if (h[890] != ' ' || h[891] != ' ') {
    static const char* const kModels[] = {"E000", "E005", "D000", "E008", "D-15", "D-17"};
    const int code = ScanInt(h + 890, 2);
    if (code >= 1 && code <= 6) earth = kModels[code - 1];
  }
  return earth;
}

// Sets lines, the four edges and the quadrangle's origin. The one-degree block takes its extent
// from the header corners; other files take it from the profile heads, so ProfileTable must have
// run.
void GroundExtent(DEMFileInfo& r, const char* h, const std::string& geosys, const std::string& earth) {
  const double nwX = ScanDouble(h + 594, 24), nwY = ScanDouble(h + 618, 24);
  if (r.oneDegree) {
    r.lines = 1201;
    const double seX = ScanDouble(h + 690, 24), seY = ScanDouble(h + 714, 24);
    r.left = nwX - r.xSpacing / 2;
    r.top = nwY + r.ySpacing / 2;
    r.right = seX + r.xSpacing / 2;
    r.bottom = seY - r.ySpacing / 2;
  } else {
    // The limits start crossed over, so a file in which no profile has bytes gives a negative line
    // count and is refused below.
    double minY = 1e10, maxY = -1e10, minX = 1e10, maxX = -1e10;
    static bool reported = false;
    for (size_t p = 0; p < r.offsets.size(); ++p) {
      if (r.lengths[p] == 0) continue;
      const std::vector<char> head = ReadBytes(r.handle, r.offsets[p], kProfileHead, 1);
      const double y = ScanDouble(head.data() + 48, 24), x = ScanDouble(head.data() + 24, 24);
      const int count = ScanInt(head.data() + 12, 6);
      if (!reported && p > 0 && (y < minY - 10000 * r.ySpacing || y > maxY + 10000 * r.ySpacing)) {
        DebugOver(1, "Corrupt Profile: %.144s\n", head.data());
        reported = true;
      }
      minY = std::min(minY, y);
      // y is the profile's lowest elevation, and count elevations span count - 1 spacings.
      maxY = std::max(maxY, y + (count - 1) * r.ySpacing);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
    // The 0.1 makes up for rounding in the coordinates: from 1000 to 2200 at spacing 30, 1200.1 /
    // 30 + 1 truncates to 41 lines, while a difference of 1199.9999 without it would give 40.
    const double lines = r.ySpacing > 0 ? std::trunc((maxY - minY + 0.1) / r.ySpacing + 1) : 0;
    // Written as a negated range so that a result that is not a number is refused as well. This
    // comes before the conversion to int and before any grid is sized from the count.
    if (!(lines >= 1 && lines <= 10000))
      IMPError(19, IMP_ERROR,
               NLSLookup("@CorruptUSGSDem_FLN_ComputedYSizeOf_NUM_Illegal:Corrupt USGS DEM file: %s\nComputed "
                         "ysize of %d is illegal.\n"),
               r.path.c_str(), std::isfinite(lines) && std::fabs(lines) < 2e9 ? static_cast<int>(lines) : 0);
    r.lines = static_cast<int>(lines);
    r.left = minX - r.xSpacing / 2;
    r.top = maxY + r.ySpacing / 2;
    r.right = maxX + r.xSpacing / 2;
    r.bottom = minY - r.ySpacing / 2;
  }
  if (r.planimetric == 0) {
    r.originLongitude = nwX / 3600;
    r.originLatitude = nwY / 3600;
  } else {
    // If the corner cannot be transformed, the origin keeps its initial zeros and the open goes
    // on.
    double longitude = 0, latitude = 0;
    if (GCTPSimpleTransform(geosys.c_str(), nwX, nwY, ("LONG " + earth).c_str(), &longitude, &latitude)) {
      r.originLongitude = longitude;
      r.originLatitude = latitude;
    }
  }
  r.originLongitude = RoundToEighth(r.originLongitude);
  r.originLatitude = RoundToEighth(r.originLatitude);
  if (r.originLongitude > 180) r.originLongitude -= 360;
  if (r.planimetric == 0) {
    // 648000 arc seconds are 180 degrees and 1296000 a full turn: an edge at 720000 (200 degrees)
    // becomes -576000 (-160 degrees).
    if (r.left > 648000) r.left -= 1296000;
    if (r.right > 648000) r.right -= 1296000;
  }
}

// The order matters: the layout gives the first profile's place, the profile table needs that and
// the column count, the extent needs the table and the coordinate system, and RawDefine needs the
// line count that GroundExtent sets. Keep() comes after the last check that can fail.
FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, USGSDEM_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<DEMFileInfo> unwind(&gFiles, fp);
  // The buffer starts as zeros, so header fields beyond the end of a short file read as empty
  // text.
  std::vector<char> header(kHeaderRead + 2, 0);
  const int64_t length = DKRead(fp, header.data(), 0, kHeaderRead);
  const char* h = header.data();
  if (!HeaderIsDEM(h, length)) IMPErrChar(177, IMP_ERROR, "filename", path);
  DEMFileInfo* r = unwind.NewRecord();
  r->path = path;
  r->writable = mode && (std::strchr(mode, '+') || std::strchr(mode, 'w'));
  const int64_t first = FindLayout(h, *r);
  r->pixels = ScanInt(h + 858, 6);
  r->xSpacing = ScanDouble(h + 816, 12);
  r->ySpacing = ScanDouble(h + 828, 12);
  r->zResolution = ScanDouble(h + 840, 12);
  // The negated comparisons also refuse spacings that are not numbers. Later code divides by the
  // spacing.
  if (r->pixels < 1 || !(r->xSpacing > 0) || !(r->ySpacing > 0)) IMPErrChar(177, IMP_ERROR, "filename", path);
  // A resolution of 1 or 2 keeps each elevation whole and fits the 16-bit grid; one of 0.1 needs
  // the real grid to hold the fractions.
  r->integer = std::fabs(r->zResolution - std::trunc(r->zResolution)) < 1e-6 ? 1 : 0;
  // One-degree blocks are known by geographic coordinates together with exactly 1201 profiles; a
  // geographic file with another count has its extent measured from its profiles.
  r->oneDegree = std::memcmp(h + 156, "     0", 6) == 0 && r->pixels == 1201;
  r->planimetric = ScanInt(h + 156, 6);
  if (r->planimetric != 0 && r->planimetric != 1 && r->planimetric != 3) {
    DebugOver(1, "Projection Code %d is not supported. Using Pixel.\n", r->planimetric);
    r->planimetric = -1;
  }
  InitProjInfo(&r->projection, 0);
  r->projection.flags |= 1;
  if (r->planimetric == 1) r->zone = ScanInt(h + 162, 6);
  if (r->planimetric == 3) {
    // The header's parameters have another order than the projection record, so the third to sixth
    // go to slots 4, 5, 2 and 3. The factor moves the decimal point four places: 293000 becomes
    // 29.3.
    r->projection.parms[4] = ScanDouble(h + 216, 24) * 0.0001;
    r->projection.parms[5] = ScanDouble(h + 240, 24) * 0.0001;
    r->projection.parms[2] = ScanDouble(h + 264, 24) * 0.0001;
    r->projection.parms[3] = ScanDouble(h + 288, 24) * 0.0001;
    r->projection.parms[6] = ScanDouble(h + 312, 24);
    r->projection.parms[7] = ScanDouble(h + 336, 24);
  }
  r->units = ScanInt(h + 535, 5) == 1 ? "FEET" : "METER";
  r->description.assign(h, kProfileHead);
  // Every profile takes a head of 144 bytes at least: more profiles than
  // the file can hold is not a DEM (and no grid is sized from the count).
  const int64_t fileSize = DKSize(path);
  if (r->pixels > (fileSize - first) / kProfileHead + 1) IMPErrChar(177, IMP_ERROR, "filename", path);
  ProfileTable(*r, first, fileSize);
  const std::string earth = EarthModel(h, r->planimetric);
  char text[64];
  switch (r->planimetric) {
    case 0:
      std::snprintf(text, sizeof text, "LONG %s", earth.c_str());
      break;
    case 1:
      std::snprintf(text, sizeof text, "UTM %d %s", r->zone, earth.c_str());
      break;
    case 3:
      std::snprintf(text, sizeof text, "ACEA %s", earth.c_str());
      break;
    default:
      std::snprintf(text, sizeof text, "METER");
      break;
  }
  char canonical[20] = {};
  DecodeGeosys(text, canonical);
  std::snprintf(r->projection.geosys, sizeof r->projection.geosys, "%s", canonical);
  GroundExtent(*r, h, canonical, earth);
  // The element size given here, 2 or 4 bytes, must agree with the one DEMMemChanInfo reports for
  // the same grid.
  if (RawDefine(fp, r->pixels, r->lines, 1, r->integer == 1 ? 2 : 4, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  DEMRegister();
  return unwind.Keep();
}

// ---- writing ---------------------------------------------------------------

void PutInt(std::vector<char>& record, int64_t at, int value) {
  // -99999 and 999999 are the widest values that fit six characters; anything longer would run
  // into the next field.
  PrintInt(record.data() + at, "%6d", std::clamp(value, -99999, 999999));
}
void PutReal(std::vector<char>& record, int64_t at, double value) {
  PrintDouble(record.data() + at, "%24.15lE", value);
}

// Places the elevations of a record from byte 144 on: a value never
// straddles a block, and fewer than ten bytes left in a block move the next
// value to the following one. The record grows to whole blocks.
void PlaceElevations(std::vector<char>& record, const std::vector<int>& values) {
  int64_t at = kProfileHead;
  // The whole record is blanked, its first 144 bytes included, so callers must fill in the head
  // after this call.
  record.assign(static_cast<size_t>(BlockedLength(static_cast<int64_t>(values.size()), kBlock)), ' ');
  for (int v : values) {
    PutInt(record, at, v);
    at += 6;
    // After the 146th value the position is 144 + 876 = 1020 with 4 bytes left, so the next value
    // starts at 1024; later blocks move on after 170. These are the counts BlockedLength uses, so
    // the two must change together.
    if (kBlock - at % kBlock < 10) at = (at / kBlock + 1) * kBlock;
  }
}

void MinMax(const DEMFileInfo& r, double* low, double* high) {
  *low = 1e30;
  *high = -1e30;
  for (int row = 0; row < r.lines; ++row)
    for (int c = 0; c < r.pixels; ++c) {
      *low = std::min(*low, r.Value(row, c));
      *high = std::max(*high, r.Value(row, c));
    }
  if (*low > *high) *low = *high = 0;
}

// The quadrangle reaches an eighth of a degree east and south from its origin, edges included. A
// point that cannot be transformed counts as outside.
bool Inside(const DEMFileInfo& r, const char* utm, double x, double y) {
  double longitude = 0, latitude = 0;
  if (!GCTPSimpleTransform(utm, x, y, "LONG E0", &longitude, &latitude)) return false;
  return longitude >= r.originLongitude && longitude <= r.originLongitude + 0.125 &&
         latitude >= r.originLatitude - 0.125 && latitude <= r.originLatitude;
}

// Writes a header block, one record per column and a closing accuracy block, from byte 0 on.
// Elevations go out as whole numbers at resolution 1 and datum 0. The rewrite flag is cleared at
// the very end, so a failed write leaves it set for the next sync.
void WriteWholeFile(DEMFileInfo& r) {
  // The grid must be in memory before the first write, since it is loaded from the same file that
  // is then overwritten.
  LoadGrid(r);
  std::vector<char> a(kBlock, ' ');
  std::memcpy(a.data(), r.description.data(), std::min<size_t>(r.description.size(), kProfileHead));
  PutInt(a, 144, r.oneDegree ? 3 : 1);
  PutInt(a, 150, 1);
  PutInt(a, 156, r.oneDegree ? 0 : 1);
  PutInt(a, 162, r.zone);
  // Fifteen projection parameters of 24 bytes each fill bytes 168 to 527, and the next field
  // starts at 528.
  for (int k = 0; k < 15; ++k) PutReal(a, 168 + 24 * k, 0.0);
  PutInt(a, 528, r.oneDegree ? 3 : 2);
  PutInt(a, 534, strcasecmp(r.units.c_str(), "FEET") == 0 ? 1 : 2);
  PutInt(a, 540, 4);
  char utm[32];
  std::snprintf(utm, sizeof utm, "UTM %d E0", r.zone);
  const double lon = r.originLongitude, lat = r.originLatitude;
  double corners[4][2];
  // The corners go south-west, north-west, north-east, south-east; GroundExtent reads the second
  // and the fourth back from bytes 594 and 690. One-degree corners are in arc seconds, so
  // longitude -105 is written as -378000.
  if (r.oneDegree) {
    const double c[4][2] = {{lon * 3600, (lat - 1) * 3600},
                            {lon * 3600, lat * 3600},
                            {(lon + 1) * 3600, lat * 3600},
                            {(lon + 1) * 3600, (lat - 1) * 3600}};
    std::memcpy(corners, c, sizeof corners);
  } else {
    const double c[4][2] = {{lon, lat - 0.125}, {lon, lat}, {lon + 0.125, lat}, {lon + 0.125, lat - 0.125}};
    for (int k = 0; k < 4; ++k) {
      corners[k][0] = corners[k][1] = 0;
      GCTPSimpleTransform("LONG E0", c[k][0], c[k][1], utm, &corners[k][0], &corners[k][1]);
    }
  }
  for (int k = 0; k < 4; ++k) {
    PutReal(a, 546 + 48 * k, corners[k][0]);
    PutReal(a, 570 + 48 * k, corners[k][1]);
  }
  double low = 0, high = 0;
  MinMax(r, &low, &high);
  PutReal(a, 738, low);
  PutReal(a, 762, high);
  PutReal(a, 786, 0.0);
  PutInt(a, 810, 0);
  PrintDouble(a.data() + 816, "%12.5lE", r.xSpacing);
  PrintDouble(a.data() + 828, "%12.5lE", r.ySpacing);
  PrintDouble(a.data() + 840, "%12.5lE", 1.0);
  PutInt(a, 852, 1);
  PutInt(a, 858, r.pixels);
  if (DKWrite(r.handle, a.data(), 0, kBlock) != kBlock) IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
  int64_t position = kBlock;
  std::vector<char> record;
  for (int c = 0; c < r.pixels; ++c) {
    int first = 0, last = r.lines - 1;
    double x = 0, y = 0;
    if (r.oneDegree) {
      x = lon * 3600 + 3.0 * c;
      y = (lat - 1) * 3600;
    } else {
      // A quadrangle bounded by meridians and parallels is slightly turned in UTM, so each column
      // is cut at both ends to the cells whose centres lie inside it. A column with no such cell
      // still gets a record of one block with a count of 0.
      x = r.left + 15 + 30.0 * c;
      first = 0;
      while (first < r.lines && !Inside(r, utm, x, r.top - 30.0 * first - 15)) ++first;
      last = r.lines - 1;
      while (last >= first && !Inside(r, utm, x, r.top - 30.0 * last - 15)) --last;
      y = r.top - 30.0 * (last >= first ? last : 0) - 15;
    }
    std::vector<int> values;
    // South to north, the order in which LoadProfile reads them back; y above is the position of
    // the first value written.
    for (int row = last; row >= first; --row) values.push_back(static_cast<int>(r.Value(row, c)));
    PlaceElevations(record, values);
    PutInt(record, 0, 1);
    PutInt(record, 6, c + 1);
    PutInt(record, 12, static_cast<int>(values.size()));
    PutInt(record, 18, 1);
    PutReal(record, 24, x);
    PutReal(record, 48, y);
    PutReal(record, 72, 0.0);
    const auto [lowest, highest] = values.empty()
                                       ? std::pair<int, int>{0, 0}
                                       : std::pair<int, int>{*std::min_element(values.begin(), values.end()),
                                                             *std::max_element(values.begin(), values.end())};
    PutReal(record, 96, lowest);
    PutReal(record, 120, highest);
    const int64_t size = static_cast<int64_t>(record.size());
    if (DKWrite(r.handle, record.data(), position, size) != size) IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
    position += size;
  }
  std::vector<char> accuracy(kBlock, ' ');
  for (int k = 0; k < 10; ++k) PutInt(accuracy, 6 * k, 0);
  if (DKWrite(r.handle, accuracy.data(), position, kBlock) != kBlock)
    IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
  r.rewrite = 0;
}

// The value a record holds for a cell: the loader's scaling undone, the
// file's own no-data marker kept.
int StoredValue(const DEMFileInfo& r, double value, double datum) {
  if (value == kNoData) return kNoData;
  // Undoes the loader's scaling: 123.4 at resolution 0.1 and datum 0 is stored as 1234. Rounding
  // is needed because a float holds 123.4 just nearly, and truncation could give 1233. The limits
  // are those of a six-character field.
  return static_cast<int>(std::clamp(std::round((value - datum) / r.zResolution), -99999.0, 999999.0));
}

void UpdateWholeFile(DEMFileInfo& r) {
  // Only the 1024-byte layout is rewritten in place: a record of another
  // layout would change its length.
  if (r.style != 1) IMPErrChar(338, IMP_ERROR, "DEMUpdateFile", r.path.c_str());
  LoadGrid(r);
  // With an 884-byte header the first profile starts inside the first block; writing back all 1024
  // bytes would rewrite the first 140 bytes of that profile.
  const int64_t headerSize = r.offsets.empty() ? kBlock : std::min<int64_t>(kBlock, r.offsets[0]);
  std::vector<char> a = ReadBytes(r.handle, 0, headerSize, 0);
  if (static_cast<int64_t>(a.size()) < headerSize) IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
  // Padding with blanks makes a shorter description cover all of the old one.
  std::vector<char> description(kProfileHead, ' ');
  std::memcpy(description.data(), r.description.data(), std::min<size_t>(r.description.size(), kProfileHead));
  std::memcpy(a.data(), description.data(), kProfileHead);
  double low = 0, high = 0;
  MinMax(r, &low, &high);
  PutReal(a, 738, low);
  PutReal(a, 762, high);
  if (DKWrite(r.handle, a.data(), 0, headerSize) != headerSize) IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
  std::vector<char> record;
  for (size_t p = 0; p < r.offsets.size(); ++p) {
    const std::vector<char> old = ReadBytes(r.handle, r.offsets[p], r.lengths[p], 0);
    const int64_t end = static_cast<int64_t>(old.size());
    if (end < kProfileHead) continue;
    int count = 0, start = 0;
    ProfilePlace(r, old.data(), &count, &start);
    // The count comes from the head even for geographic files, where ProfilePlace gives the number
    // of grid lines instead, because the record must come out at the length the file already has.
    const int m = std::max(ScanInt(old.data() + 12, 6), 0);
    const double datum = std::trunc(std::clamp(ScanDouble(old.data() + 72, 24), -1e9, 1e9));
    // The head's count stays: the record keeps its length and place.
    std::vector<int> values = ReadElevations(old.data(), end, m);
    // Elevations that the record promised but did not contain become no-data. Values whose row
    // lies outside the grid keep the number read from the file, since the grid has nothing for
    // them.
    values.resize(static_cast<size_t>(m), kNoData);
    for (size_t i = 0; i < values.size(); ++i) {
      const int64_t row = int64_t{r.lines} - 1 - start - static_cast<int64_t>(i);
      if (row >= 0 && row < r.lines)
        values[i] = StoredValue(r, r.Value(static_cast<int>(row), static_cast<int>(p)), datum);
    }
    PlaceElevations(record, values);
    // Must follow PlaceElevations, which has blanked the head.
    std::memcpy(record.data(), old.data(), kProfileHead);
    // Never writes beyond the record's own length, so the next profile keeps its bytes.
    const int64_t size = std::min<int64_t>(static_cast<int64_t>(record.size()), r.lengths[p]);
    if (DKWrite(r.handle, record.data(), r.offsets[p], size) != size)
      IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
  }
}

// A handle opened for reading keeps its changes in memory and writes nothing. A pending rewrite
// goes first and already contains any modified cells.
void SyncRecord(DEMFileInfo& r) {
  if (!r.writable) return;
  if (r.rewrite)
    WriteWholeFile(r);
  else if (r.modified)
    UpdateWholeFile(r);
}

// Sets up a one-degree block (kind 1) or a 7.5-minute UTM quadrangle (kind 0) in memory. The
// elevations reach the disk at the first sync or at close.
FILE* CreateFile(const char* path, int kind, double longitude, double latitude, int zone, const char* units) {
  struct stat st {};
  // Tested before the open, because mode "w+" would empty an existing file. The kind is checked
  // here too, so a wrong one leaves no new file behind.
  if (stat(path, &st) == 0) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (kind != 0 && kind != 1) IMPErrInt(11, IMP_ERROR, "type", kind, -1);
  FILE* fp = DKOpen(path, USGSDEM_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<DEMFileInfo> unwind(&gFiles, fp);
  DEMFileInfo* r = unwind.NewRecord();
  r->path = path;
  r->writable = true;
  r->style = 1;
  r->oneDegree = kind == 1;
  r->planimetric = kind == 1 ? 0 : 1;
  r->zone = zone;
  // Without a usable name the elevations are in metres.
  r->units = units && *units && std::strlen(units) < 32 ? units : "METER";
  r->originLongitude = longitude;
  r->originLatitude = latitude;
  InitProjInfo(&r->projection, 0);
  r->projection.flags |= 1;
  char text[32];
  if (kind == 1) {
    r->xSpacing = r->ySpacing = 3.0;
    r->pixels = r->lines = 1201;
    r->left = longitude * 3600 - 1.5;
    r->top = latitude * 3600 + 1.5;
    r->right = (longitude + 1) * 3600 + 1.5;
    r->bottom = (latitude - 1) * 3600 - 1.5;
    std::snprintf(text, sizeof text, "LONG E005");
  } else {
    r->xSpacing = r->ySpacing = 30.0;
    std::snprintf(text, sizeof text, "UTM %d E0", zone);
    const double c[4][2] = {{longitude, latitude},
                            {longitude + 0.125, latitude},
                            {longitude + 0.125, latitude - 0.125},
                            {longitude, latitude - 0.125}};
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (const auto& corner : c) {
      double x = 0, y = 0;
      if (!GCTPSimpleTransform("LONG E0", corner[0], corner[1], text, &x, &y))
        IMPErrInt(11, IMP_ERROR, "zone", zone, -1);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    // The edges are placed so that cell centres fall on multiples of 30 metres within the corners'
    // range: a smallest x of 500012 gives a left edge of 500025 and a first centre at 500040. With
    // a largest x of 510000 the right edge is 510015, which makes 9990 / 30 = 333 columns.
    r->left = 30 * std::ceil(minX / 30) - 15;
    r->top = 30 * std::floor(maxY / 30) + 15;
    r->right = 30 * std::floor(maxX / 30) + 15;
    r->bottom = 30 * std::ceil(minY / 30) - 15;
    r->pixels = static_cast<int>(std::fabs(r->left - r->right) / 30);
    r->lines = static_cast<int>(std::fabs(r->top - r->bottom) / 30);
  }
  char canonical[20] = {};
  DecodeGeosys(text, canonical);
  std::snprintf(r->projection.geosys, sizeof r->projection.geosys, "%s", canonical);
  r->integer = 1;
  // New cells start at elevation 0, not at no-data. Allocating the grid now also stops LoadGrid
  // from looking for profiles that do not exist yet.
  r->integerGrid.assign(static_cast<size_t>(r->pixels) * static_cast<size_t>(r->lines), 0);
  r->rewrite = 1;
  if (RawDefine(fp, r->pixels, r->lines, 1, 2, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  DEMRegister();
  return unwind.Keep();
}

}  // namespace

int DEMTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  return HeaderIsDEM(probe->header, probe->headerLength) ? 1 : 0;
}

FILE* DEMOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // Errors raised inside the trap end as a null result. A null path returns at once, and a null
  // mode means reading.
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int DEMClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Find has just moved this file's record to the head, so gFiles is the one to close. The sync
    // is handed over as a callback, and the result stays -1 if an error is raised on the way.
    CloseRecord(&gFiles, gFiles, [](DEMFileInfo& r) { SyncRecord(r); });
    result = 0;
  });
  return result;
}

int DEMSync(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    SyncRecord(*Known(fp));
    result = 0;
  });
  return result;
}

void DEMWriteFile(FILE* fp) {
  IMPTrapHere([&] { WriteWholeFile(*Known(fp)); });
}

void DEMUpdateFile(FILE* fp) {
  IMPTrapHere([&] { UpdateWholeFile(*Known(fp)); });
}

void DEMLoadProfile(FILE* fp, int profile) {
  IMPTrapHere([&] {
    DEMFileInfo* r = Known(fp);
    // A created file has an empty profile table, so any profile number is refused for it.
    if (profile < 0 || profile >= static_cast<int>(r->offsets.size())) IMPErrInt(11, IMP_ERROR, "profile", profile, -1);
    // The first call loads all columns, the wanted one among them; later calls read just the one
    // column again and replace what the grid held for it.
    if (!r->Loaded()) {
      LoadGrid(*r);
      return;
    }
    LoadProfile(*r, profile);
  });
}

// Gives direct access to the grid, with strides in bytes. The grid is allocated once per file and
// not resized, so the address holds until the file is closed. Errors are not trapped here and go
// on to the caller.
int DEMMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStride, int64_t* lineStride, int* byteSwapped) {
  DEMFileInfo* r = Known(fp);
  if (channel != 1) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  LoadGrid(*r);
  const int size = r->integer == 1 ? 2 : 4;
  *address = r->integer == 1 ? static_cast<void*>(r->integerGrid.data()) : static_cast<void*>(r->realGrid.data());
  *pixelStride = size;
  *lineStride = int64_t{size} * r->pixels;
  *byteSwapped = kNativeOrder;
  return 1;
}

int DEMIntChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferWidth,
                 int bufferHeight, int listLength, const int* channels) {
  const int result =
      RawIntChanIO(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
  // Writes through the raw engine do not touch this driver's flags, so the change is noted here;
  // without it a sync or close would skip the update.
  if (mode == 1)
    if (DEMFileInfo* r = Find(fp)) r->modified = 1;
  return result;
}

int DEMRealChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  const int result =
      RawRealChanIO(fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, channels);
  // Marks the file as changed, as DEMIntChanIO does.
  if (mode == 1)
    if (DEMFileInfo* r = Find(fp)) r->modified = 1;
  return result;
}

int DEMChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    DEMFileInfo* r = Known(fp);
    if (channel != 1) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    if (mode == 0) {
      // The caller's buffer needs 81 bytes: up to 80 characters of the description and the
      // terminator.
      std::snprintf(text, 81, "%.80s", r->description.c_str());
    } else {
      // A null text clears the description. The change is in memory until the next sync or close,
      // which writes its first 144 bytes.
      r->description = text ? text : "";
      r->modified = 1;
    }
    result = 1;
  });
  return result;
}

int DEMProjectionIO(FILE* fp, int function, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || fp2type(fp) != USGSDEM_FORMAT) IMPErrChar(12, IMP_ERROR, "fp", "");
    DEMFileInfo* r = Known(fp);
    if (function != 0) IMPErrInt(43, IMP_ERROR, "func", function, -1);
    *projection = r->projection;
    // Geographic edges are held in arc seconds but reported in degrees: a one-degree block spans
    // 3603 seconds over 1201 columns, 3 seconds or 1/1200 degree each.
    const double scale = r->planimetric == 0 ? 1.0 / 3600 : 1.0;
    projection->ul_x = r->left * scale;
    projection->ul_y = r->top * scale;
    projection->pixel_x = (r->right - r->left) / r->pixels * scale;
    // Negative, because the bottom lies below the top and lines run south.
    projection->pixel_y = (r->bottom - r->top) / r->lines * scale;
    kind = DecodeGeosys(projection->geosys, projection->geosys);
  });
  return kind;
}

StringList DEMMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList) {
  StringList list = nullptr;
  IMPTrapHere([&] {
    DEMFileInfo* r = Known(fp);
    // Requests other than reading the metadata of image layer 1 give an empty list without an
    // error.
    if (mode != 0 || layerType != GDB_LAYERTYPE_IMAGE || index != 1) return;
    list = SetAuxEntry(list, "ELEVATION_UNITS", r->units.c_str());
    // Must stay equal to kNoData, the value LoadProfile puts into cells without an elevation.
    list = SetAuxEntry(list, "NO_DATA_VALUE", "-32767");
  });
  return list;
}

FILE* DEMCreate(const char* path, int kind, double longitude, double latitude, int zone, const char* units) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateFile(path, kind, longitude, latitude, zone, units); })) return nullptr;
  return fp;
}

GDBInfo_s* DEMRegister() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    info = GDBRegister(USGSDEM_FORMAT);
    if (!info) return;
    // Size and type come from the raw engine, which RawDefine has told about the grid; the channel
    // calls go through this driver so that writes set the modified flag. Both opening and creating
    // a file call this, and a repeat fills in the same values.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->IntChanIO = DEMIntChanIO;
    info->RealChanIO = DEMRealChanIO;
    info->ChanDescIO = DEMChanDescIO;
    info->Close = DEMClose;
    info->Open = DEMOpen;
    info->Test = DEMTestOpen;
    info->Sync = DEMSync;
    info->ProjectionIO = DEMProjectionIO;
    info->MemChanInfo = DEMMemChanInfo;
    info->MetaDataIO = DEMMetaDataIO;
    std::strcpy(info->ShortName, "DEM");
    info->Description = "USGS DEM (Optional)";
  });
  return info;
}
