// Datum shifts. A datum reaches the hub "D000" by its grid files (the grid
// datums with negative numbers), by the fixed WGS 72 formula ("D001"), by
// Molodensky's formulae or by a seven-parameter transformation through
// geocentric coordinates. Grid files are read in the single-grid layout,
// the NTv2 layouts and as NADCON latitude/longitude pairs, in either byte
// order; every count and offset they hold is checked against the file size
// before it is used.
#include "base/proj/datumshift.h"

#include <strings.h>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/low/byteorder.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/proj/datum.h"
#include "base/proj/geosys.h"

namespace {

// Moves a point between two datums in up to two steps, from the source to the hub and from the hub
// to the target. Both public functions go through ShiftOrKeep to Shift, which turns the system
// strings into datum records with Resolve, or takes them from a prepared pair, and lets
// ShiftRecords choose the formula or grid for each step. Grid files are loaded when a datum first
// needs them and stay attached to its record. The last two decoded systems and the slots found for
// them live in gState, shared by all calls, so the loaders and Resolve run before any arithmetic.
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;
const double kSecondsToRadians = 4.84813681109536e-6;

// Recognise returns one of these, or 0 for an unknown layout. The two NTv2 values share loader and
// interpolation but name their datums differently, and ShiftRecords treats them as different
// methods.
enum { kSingleGrid = 1, kNTv2Datum = 2, kNADCON = 3, kNTv2System = 4 };

// ---- grid files -----------------------------------------------------------

struct SubGrid {
  // Eight bytes are copied from the file; the ninth stays zero and ends the string.
  char name[9] = {}, parent[9] = {};
  // Seconds of arc with longitude positive west, so eLong is the smaller and wLong the larger
  // longitude value.
  double sLat = 0, nLat = 0, eLong = 0, wLong = 0, latInc = 0, longInc = 0;
  // count is the number of node records the file states; LoadNTv2 makes sure that rows * columns
  // does not exceed it.
  int64_t count = 0, columns = 0, rows = 0;
  // File position of the first node record, noted when the header is read so that the nodes can be
  // fetched later.
  int64_t nodeOffset = 0;
  bool loaded = false;
  std::vector<float> shifts;  // latitude and longitude shift per node
};

// One type serves all layouts: only the fields of the set's method are filled. It has no
// destructor, so moving it into a vector does not close fp; FreeGridShiftSet does that.
struct GridFile {
  std::string path;
  bool swap = false;
  FILE* fp = nullptr;  // NTv2 files stay open for their sub-grids
  // Single grid: header count, bounds (degrees, longitude positive west),
  // spacings and the node shifts (seconds) in file order.
  int64_t headerRecords = 0, rows = 0, columns = 0;
  double sLat = 0, nLat = 0, eLong = 0, wLong = 0, nGrid = 0, wGrid = 0;
  std::vector<double> nodes;
  // NADCON: grid geometry and the values of rows 1..NR, columns 1..NC.
  int32_t nc = 0, nr = 0;
  // Degrees with longitude positive east, unlike the other two layouts, so ShiftNADCON passes the
  // longitude without turning its sign.
  double xmin = 0, dx = 0, ymin = 0, dy = 0;
  std::vector<float> values;
  // NTv2.
  std::vector<SubGrid> subGrids;
};

// Everything loaded for one grid datum. The datum record owns it through its untyped gridSet
// pointer.
struct GridShiftSet {
  int method = 0;
  // Class 4 is the newer side of a grid, 1 to 3 are older datums and 0 is unknown. GridDirection
  // needs one of each side to give the shift a sign.
  int fromClass = 0, toClass = 0;
  bool shortRecords = false;  // NTv2 SYSTEM layout with 12-byte first records
  std::vector<GridFile> files;
  int latFile = -1, lonFile = -1;  // NADCON roles
};

// Takes void* to fit the hook given to SetDatumGridSetFree; LoadGridShiftSet also uses it to drop
// a set that failed half way.
void FreeGridShiftSet(void* p) {
  auto* set = static_cast<GridShiftSet*>(p);
  for (GridFile& f : set->files)
    if (f.fp) DKClose(f.fp);
  delete set;
}

// The keys in the file have no terminating zero, so the caller must make sure that n bytes are
// there.
bool KeyIs(const unsigned char* at, const char* key, size_t n = 8) {
  return strncasecmp(reinterpret_cast<const char*>(at), key, n) == 0;
}

// One stored value of the file's byte order.
template <typename T>
T ValueAt(const unsigned char* at, bool swap) {
  // Copied bytewise because a value may lie at any offset in the buffer, where a direct read
  // through a cast pointer could be misaligned.
  T v;
  memcpy(&v, at, sizeof(v));
  if (swap) SwapWord((int)sizeof(v), &v);
  return v;
}
const auto Int32At = ValueAt<int32_t>;
const auto DoubleAt = ValueAt<double>;
const auto FloatAt = ValueAt<float>;

// True when the count has to be swapped, whatever the byte order of the machine. A count of 11 in
// the other order reads as 0x0B000000 = 184549376, above the limit; any count from 1 to 32767 is
// told apart this way.
bool BigEndianTest(const unsigned char* at) {
  int32_t v = Int32At(at, false);
  return v >= 32768 || v < 0;
}

bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Number of nodes along an axis, refusing spacings and extents that would
// not give a sane grid.
int64_t NodesAlong(double from, double to, double step) {
  // The negated comparison is meant for step values of zero or below; equal bounds pass and give
  // one node.
  if (!Finite({from, to, step}) || !(step > 0) || to < from) return -1;
  // Counts both ends: from 40 to 41 by 0.25 gives 4 steps and 5 nodes. The small addition keeps a
  // quotient such as 3.9999999999999996 from being cut to 3.
  double n = (to - from) / step + 1e-12;
  // With at most about 1e8 nodes per axis, rows * columns and sixteen times that still fit into 64
  // bits, which the size checks of the loaders rely on.
  if (n > 1e8) return -1;
  return (int64_t)n + 1;
}

const unsigned char* Bytes(const std::vector<unsigned char>& v, size_t at) { return v.data() + at; }

// Fails on an empty file and on a short read, so after success data->size() is the real file size
// and the loaders can check offsets against it.
bool ReadWhole(const std::string& path, std::vector<unsigned char>* data) {
  int64_t size = DKSize(path.c_str());
  if (size <= 0) return false;
  FILE* fp = DKOpen(path.c_str(), 0, "r");
  if (!fp) return false;
  DKCloser closer(fp);
  data->resize((size_t)size);
  return DKRead(fp, data->data(), 0, size) == size;
}

void ReportUnopened(const std::string& path) { IMPErrChar(159, IMP_WARNING, "GridFile", path.c_str()); }

// Maps the eight-character datum name of a header to its class. A file from "NAD27   " to "NAD83
// " gets 1 and 4, which makes its forward direction old to new. A name not listed gives 0, and
// GridBetween then refuses the shift. The comparison respects case, unlike KeyIs.
int ClassOfName(const char* name, int method) {
  if (method == kSingleGrid) {
    if (strncmp(name, "NAD83   ", 8) == 0) return 4;
    if (strncmp(name, "NAD27   ", 8) == 0) return 1;
    return 0;
  }
  if (method == kNTv2Datum) {
    if (strncmp(name, "NAD83   ", 8) == 0) return 4;
    if (strncmp(name, "ATS77   ", 8) == 0) return 3;
    if (strncmp(name, "MAY76   ", 8) == 0) return 2;
    if (strncmp(name, "NAD27   ", 8) == 0) return 1;
    return 0;
  }
  // The SYSTEM keys name reference systems; North American files name the
  // datums themselves, which mean the same classes as in the DATUM keys.
  if (strncmp(name, "GRS80", 5) == 0 || strncmp(name, "NZGD2000", 8) == 0 || strncmp(name, "NAD83", 5) == 0) return 4;
  if (strncmp(name, "NZGD49", 6) == 0 || strncmp(name, "ANS", 3) == 0 || strncmp(name, "NAD27", 5) == 0) return 1;
  return 0;
}

// Recognises the layout from the first 192 bytes of the first file.
int Recognise(const unsigned char* h, bool* shortRecords) {
  static const char* const kSingle[] = {"HEADER  ", "S LAT   ", "N LAT   ", "E LONG  ", "W LONG  ",
                                        "N GRID  ", "W GRID  ", "TYPE    ", "FROM    ", "TO      "};
  bool single = true;
  // Each of the ten header records is 16 bytes long and starts with its key, so the last one read
  // is at byte 144.
  for (int i = 0; i < 10; i++) single = single && KeyIs(h + 16 * i, kSingle[i]);
  if (single) return kSingleGrid;
  // Checks eleven keys at the given offsets: five counts and types, the two system names, then the
  // four axes.
  auto ntv2 = [&](const int* at, const char* from, const char* to) {
    static const char* const kKeys[] = {"NUM_OREC", "NUM_SREC", "NUM_FILE", "GS_TYPE ", "VERSION "};
    for (int i = 0; i < 5; i++)
      if (!KeyIs(h + at[i], kKeys[i])) return false;
    if (!KeyIs(h + at[5], from) || !KeyIs(h + at[6], to)) return false;
    static const char* const kTail[] = {"MAJOR_F ", "MINOR_F ", "MAJOR_T ", "MINOR_T "};
    // In the SYSTEM layouts the eighth character of the axis keys is left out of the comparison.
    size_t n = from[0] == 'S' ? 7 : 8;
    for (int i = 0; i < 4; i++)
      if (!KeyIs(h + at[7 + i], kTail[i], n)) return false;
    return true;
  };
  // Offsets of the eleven keys. In the short layout the first three records take 12 bytes, a key
  // and a 4-byte integer, and the later ones 16, hence 0, 12, 24, 36 and then 52.
  static const int kLong[] = {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160};
  static const int kShort[] = {0, 12, 24, 36, 52, 68, 84, 100, 116, 132, 148};
  if (ntv2(kLong, "DATUM_F ", "DATUM_T ")) return kNTv2Datum;
  if (ntv2(kShort, "SYSTEM_F", "SYSTEM_T")) {
    *shortRecords = true;
    return kNTv2System;
  }
  if (ntv2(kLong, "SYSTEM_F", "SYSTEM_T")) return kNTv2System;
  // The loosest test comes last: a few letters are enough here, so the layouts with full sets of
  // keys must have been ruled out first.
  if (KeyIs(h, "HEADER", 6) || KeyIs(h, "NADCON", 6) || KeyIs(h + 56, "NAD", 3)) return kNADCON;
  return 0;
}

// Reads a file of 16-byte records: headerRecords of header, then one record per node with two
// doubles. The values of the header sit 8 bytes into their records, after the key.
bool LoadSingleGrid(GridFile* f, GridShiftSet* set, bool first) {
  std::vector<unsigned char> data;
  if (!ReadWhole(f->path, &data) || data.size() < 192) return false;
  const unsigned char* h = data.data();
  f->swap = BigEndianTest(h + 8);
  f->headerRecords = Int32At(h + 8, f->swap);
  f->sLat = DoubleAt(h + 24, f->swap);
  f->nLat = DoubleAt(h + 40, f->swap);
  f->eLong = DoubleAt(h + 56, f->swap);
  f->wLong = DoubleAt(h + 72, f->swap);
  f->nGrid = DoubleAt(h + 88, f->swap);
  f->wGrid = DoubleAt(h + 104, f->swap);
  f->rows = NodesAlong(f->sLat, f->nLat, f->nGrid);
  f->columns = NodesAlong(f->eLong, f->wLong, f->wGrid);
  // Interpolation takes four nodes around a point, so both axes need at least two.
  if (f->headerRecords < 1 || f->rows < 2 || f->columns < 2) return false;
  int64_t nodes = f->rows * f->columns;
  // With 12 header records and 3 by 4 nodes the file must have 16 * (12 + 12) = 384 bytes. This
  // check covers every offset used in the loop below.
  if (16 * (f->headerRecords + nodes) > (int64_t)data.size()) return false;
  f->nodes.resize((size_t)(2 * nodes));
  for (int64_t k = 0; k < nodes; k++) {
    const unsigned char* n = Bytes(data, (size_t)(16 * (f->headerRecords + k)));
    f->nodes[2 * k] = DoubleAt(n, f->swap);
    f->nodes[2 * k + 1] = DoubleAt(n + 8, f->swap);
  }
  // The first file alone decides the classes, and with them the direction, of the whole set.
  if (first) {
    set->fromClass = ClassOfName(reinterpret_cast<const char*>(h + 136), kSingleGrid);
    set->toClass = ClassOfName(reinterpret_cast<const char*>(h + 152), kSingleGrid);
  }
  return true;
}

// A point's sub-grid is found by descending from the parent name "NONE"
// to the best grid with that parent, then to the best grid whose parent is
// the chosen grid's name, until a name leads back to itself. Names whose
// parents form a longer cycle would make that descent endless.
bool ParentsFormACycle(const std::vector<SubGrid>& grids) {
  if (grids.size() < 2) return false;  // a lone grid is used whatever its parent
  std::map<std::string, int> ids;
  auto id = [&ids](const char* name) {
    // The size is taken before the insertion, so a new name gets the next free number, while a
    // known name keeps the one it has.
    return ids.emplace(std::string(name, strnlen(name, 8)), (int)ids.size()).first->second;
  };
  std::vector<std::pair<int, int>> edges;
  for (const SubGrid& g : grids) {
    int parent = id(g.parent), child = id(g.name);
    // A grid that is its own parent is no cycle here, because FindSubGrid stops when the same grid
    // is chosen again.
    if (parent != child) edges.emplace_back(parent, child);
  }
  std::vector<int> waiting(ids.size(), 0);
  std::vector<std::vector<int>> children(ids.size());
  for (const auto& e : edges) {
    children[(size_t)e.first].push_back(e.second);
    waiting[(size_t)e.second]++;
  }
  // Names are removed once nothing above them is waiting. For NONE over A over B all three are
  // removed. If A and B are each other's parent, both wait for 1, none becomes ready, and done
  // stays 0, below 2.
  std::vector<int> ready;
  for (size_t k = 0; k < waiting.size(); k++)
    if (waiting[k] == 0) ready.push_back((int)k);
  size_t done = 0;
  while (!ready.empty()) {
    int k = ready.back();
    ready.pop_back();
    done++;
    for (int c : children[(size_t)k])
      if (--waiting[(size_t)c] == 0) ready.push_back(c);
  }
  return done < ids.size();
}

// Reads only the headers and leaves the file open for LoadSubGridNodes. On failure too the handle
// stays in f->fp, where FreeGridShiftSet finds it.
bool LoadNTv2(GridFile* f, GridShiftSet* set, bool first) {
  int64_t size = DKSize(f->path.c_str());
  f->fp = DKOpen(f->path.c_str(), 0, "r");
  if (!f->fp) return false;
  unsigned char h[176];
  if (size < 176 || DKRead(f->fp, h, 0, 176) != 176) return false;
  const bool shortRecords = set->shortRecords;
  f->swap = BigEndianTest(h + 8);
  int32_t orec = Int32At(h + 8, f->swap);
  int32_t files = Int32At(h + (shortRecords ? 32 : 40), f->swap);
  // A sub-grid header takes 176 bytes, so the file size limits the count before the vector is
  // sized by it. The short layout needs its three 12-byte records, since 3 is subtracted from orec
  // below.
  if (orec < (shortRecords ? 3 : 1) || files < 1 || files > size / 176) return false;
  if (first) {
    const char* from = reinterpret_cast<const char*>(h + (shortRecords ? 76 : 88));
    const char* to = reinterpret_cast<const char*>(h + (shortRecords ? 92 : 104));
    set->fromClass = ClassOfName(from, set->method);
    set->toClass = ClassOfName(to, set->method);
  }
  // Start of the first sub-grid header. With orec = 11 this is 8 * 16 + 36 = 164 in the short
  // layout and 11 * 16 = 176 in the long one.
  int64_t at = shortRecords ? (int64_t)(orec - 3) * 16 + 36 : (int64_t)orec * 16;
  f->subGrids.resize((size_t)files);
  for (SubGrid& g : f->subGrids) {
    unsigned char r[176];
    if (at < 0 || at + 176 > size || DKRead(f->fp, r, at, 176) != 176) return false;
    if (!KeyIs(r, "SUB_NAME")) return false;
    memcpy(g.name, r + 8, 8);
    memcpy(g.parent, r + 24, 8);
    g.sLat = DoubleAt(r + 72, f->swap);
    g.nLat = DoubleAt(r + 88, f->swap);
    g.eLong = DoubleAt(r + 104, f->swap);
    g.wLong = DoubleAt(r + 120, f->swap);
    g.latInc = DoubleAt(r + 136, f->swap);
    g.longInc = DoubleAt(r + 152, f->swap);
    g.count = Int32At(r + 168, f->swap);
    g.rows = NodesAlong(g.sLat, g.nLat, g.latInc);
    g.columns = NodesAlong(g.eLong, g.wLong, g.longInc);
    // Nodes are indexed by rows and columns but read by count, so the product must stay within
    // count or the interpolation would read past the shifts. One row or column is enough here, as
    // InterpolateSubGrid handles edges.
    if (g.count < 1 || g.rows < 1 || g.columns < 1 || g.rows * g.columns > g.count) return false;
    g.nodeOffset = at + 176;
    // The next header follows directly after this grid's 16-byte node records. A position beyond
    // the end of the file means that the count is false.
    at = g.nodeOffset + 16 * g.count;
    if (at > size) return false;
  }
  // Must pass before the set is used, because FindSubGrid has no limit of its own on the descent.
  if (ParentsFormACycle(f->subGrids)) {
    Debug("<%s: the sub-grids' parents form a cycle; the grid is not used.>\n", f->path.c_str());
    return false;
  }
  return true;
}

// Runs when a point first falls into this sub-grid. After a failed read loaded stays false, so the
// next point tries again.
bool LoadSubGridNodes(GridFile* f, SubGrid* g) {
  if (g->loaded) return true;
  std::vector<unsigned char> raw((size_t)(16 * g->count));
  if (DKRead(f->fp, raw.data(), g->nodeOffset, (int64_t)raw.size()) != (int64_t)raw.size()) return false;
  g->shifts.resize((size_t)(2 * g->count));
  // Of each 16-byte record the first two floats are kept, latitude at byte 0 and longitude at byte
  // 4; the other 8 bytes are skipped.
  for (int64_t k = 0; k < g->count; k++) {
    g->shifts[2 * k] = FloatAt(Bytes(raw, (size_t)(16 * k)), f->swap);
    g->shifts[2 * k + 1] = FloatAt(Bytes(raw, (size_t)(16 * k + 4)), f->swap);
  }
  g->loaded = true;
  return true;
}

bool LoadNADCON(GridFile* f) {
  std::vector<unsigned char> data;
  if (!ReadWhole(f->path, &data) || data.size() < 96) return false;
  const unsigned char* h = data.data();
  f->swap = BigEndianTest(h + 72);
  f->nc = Int32At(h + 64, f->swap);
  f->nr = Int32At(h + 68, f->swap);
  f->xmin = FloatAt(h + 76, f->swap);
  f->dx = FloatAt(h + 80, f->swap);
  f->ymin = FloatAt(h + 84, f->swap);
  f->dy = FloatAt(h + 88, f->swap);
  // Dividing instead of multiplying limits nc * nr to 100000000 without the product overflowing 32
  // bits.
  if (f->nc < 2 || f->nr < 2 || f->nc > 100000000 / f->nr) return false;
  if (!Finite({f->xmin, f->ymin, f->dx, f->dy}) || !(f->dx > 0) || !(f->dy > 0)) return false;
  // A record is one 4-byte word followed by nc floats. The header takes the place of record 0, so
  // a record must hold its 96 bytes, which means at least 23 columns.
  int64_t record = 4 * ((int64_t)f->nc + 1);
  if (record < 96 || record * (f->nr + 1) > (int64_t)data.size()) return false;
  f->values.resize((size_t)f->nc * f->nr);
  // Row j is record j, and column i skips the leading word. With nc = 23 a record has 96 bytes,
  // and row 1, column 1 is at (24 + 1) * 4 = 100.
  for (int64_t j = 1; j <= f->nr; j++)
    for (int64_t i = 1; i <= f->nc; i++)
      f->values[(size_t)((j - 1) * f->nc + i - 1)] = FloatAt(Bytes(data, (size_t)((j * (f->nc + 1) + i) * 4)), f->swap);
  return true;
}

// Loads all files of a grid datum and attaches the set to its record only when everything has
// passed, so a non-null gridSet is always complete.
bool LoadGridShiftSet(DatumRecord* d) {
  StringList paths = FindEtcFiles(d->gridFiles);
  if (!paths) return false;
  // The record's file names give way to the paths found, and the record owns the new list.
  DestroyStringList(d->gridFiles);
  d->gridFiles = paths;
  int count = CountStringList(paths);
  if (count == 0) return false;

  FILE* fp = DKOpen(paths[0], 0, "r");
  if (!fp) {
    ReportUnopened(paths[0]);
    return false;
  }
  // Zero-filled, so that bytes a short file does not supply match none of the keys.
  unsigned char head[192] = {};
  {
    DKCloser closer(fp);
    DKRead(fp, head, 0, sizeof(head));
  }
  auto* set = new GridShiftSet;
  set->method = Recognise(head, &set->shortRecords);
  bool ok = set->method != 0;
  for (int i = 0; ok && i < count; i++) {
    GridFile f;
    f.path = paths[i];
    bool loaded = false;
    if (!DKCheck(paths[i])) {
      ReportUnopened(f.path);
      // A missing NADCON file is not fatal by itself; the test for both roles after the loop
      // decides. In the other layouts one missing file drops the set.
      if (set->method == kNADCON) continue;
      ok = false;
      break;
    }
    switch (set->method) {
      case kSingleGrid:
        // The index test lets only the first file set the classes.
        loaded = LoadSingleGrid(&f, set, i == 0);
        break;
      case kNTv2Datum:
      case kNTv2System:
        loaded = LoadNTv2(&f, set, i == 0);
        break;
      default:
        loaded = LoadNADCON(&f);
        break;
    }
    // Kept even when loading failed, so that FreeGridShiftSet closes a file LoadNTv2 has opened.
    set->files.push_back(std::move(f));
    if (!loaded) ok = false;
  }
  if (ok && set->method == kNADCON) {
    // LoadNADCON takes no datum names from the header, so the direction is fixed here as old to
    // new.
    set->fromClass = 1;
    set->toClass = 4;
    for (size_t i = 0; i < set->files.size(); i++) {
      const char* p = set->files[i].path.c_str();
      // The path tells which file holds which shift; if several match, the last one counts.
      if (strstr(p, ".las") || strstr(p, ".LAS")) set->latFile = (int)i;
      if (strstr(p, ".los") || strstr(p, ".LOS")) set->lonFile = (int)i;
    }
    if (set->lonFile < 0)
      IMPError(159, IMP_WARNING, "%s",
               NLSLookup("@ExpectedFileLongitudeShiftsUndefined:Expected file of longitude "
                         "shifts undefined.\n"));
    if (set->latFile < 0)
      IMPError(159, IMP_WARNING, "%s",
               NLSLookup("@ExpectedFilelatitudeShiftsUndefined:Expected file of latitude "
                         "shifts undefined.\n"));
    ok = set->lonFile >= 0 && set->latFile >= 0;
    if (ok) {
      const GridFile& a = set->files[set->latFile];
      const GridFile& b = set->files[set->lonFile];
      // One index serves both files: they must describe the same grid.
      ok = a.nc == b.nc && a.nr == b.nr && a.xmin == b.xmin && a.dx == b.dx && a.ymin == b.ymin && a.dy == b.dy;
    }
  }
  if (!ok) {
    FreeGridShiftSet(set);
    return false;
  }
  // The table code knows the set only as void*, so it needs this function before it can free one.
  SetDatumGridSetFree(FreeGridShiftSet);
  d->gridSet = set;
  return true;
}

// ---- grid steps -----------------------------------------------------------

double Bilinear(double a, double b, double c, double d, double fx, double fy) {
  // a is the corner at the origin, b its neighbour along x, c along y and d the opposite one.
  // Corners 1, 3, 5, 7 at fx = fy = 0.5 give 1 + 1 + 2 + 0 = 4. If b equals a and d equals c, the
  // x terms vanish.
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

void NotCovered(double lon, double lat) {
  Debug(" %s\n %f Lon %f Lat\n", "Point is not within the Grid Shift file coverage:", lon, lat);
}

// Works in degrees with longitude turned to positive west. The shift read at the given point is
// added or subtracted by direction in one step.
int ShiftSingleGrid(double* lon, double* lat, int direction, const GridFile& f) {
  double la = *lat, lo = -*lon;
  // The north and west limits are outside, so a covered point has a further node on both axes.
  if (!(la >= f.sLat && la < f.nLat && lo >= f.eLong && lo < f.wLong)) {
    NotCovered(*lon, *lat);
    return 0;
  }
  if (direction == 0) return 1;
  DebugOver(2, "\n\n LAT  = %f  LLAT  = %f  NGRID = %f\n", la, f.sLat, f.nGrid);
  DebugOver(2, " LONG = %f  ELONG = %f  WGRID = %f\n", lo, f.eLong, f.wGrid);
  int64_t j = (int64_t)((la - f.sLat) / f.nGrid + 1e-12);
  int64_t i = (int64_t)((lo - f.eLong) / f.wGrid + 1e-12);
  // The rounding allowance above can lift a point just below the limit into the last row; the
  // clamp keeps the next row and column inside the grid.
  if (j > f.rows - 2) j = f.rows - 2;
  if (i > f.columns - 2) i = f.columns - 2;
  DebugOver(2, "\n I = %d  J = %d\n", (int)i, (int)j);
  // Nodes are stored row by row. With 5 columns, j = 1 and i = 2 give a = 7, b = 8, c = 12 and d =
  // 13.
  int64_t a = j * f.columns + i, b = a + 1, c = a + f.columns, d = c + 1;
  DebugOver(2, " A  %d  %f  %f\n", (int)a, f.nodes[2 * a], f.nodes[2 * a + 1]);
  DebugOver(2, " B  %d  %f  %f\n", (int)b, f.nodes[2 * b], f.nodes[2 * b + 1]);
  DebugOver(2, " C  %d  %f  %f\n", (int)c, f.nodes[2 * c], f.nodes[2 * c + 1]);
  DebugOver(2, " D  %d  %f  %f\n", (int)d, f.nodes[2 * d], f.nodes[2 * d + 1]);
  double fy = (la - (j * f.nGrid + f.sLat)) / f.nGrid;
  double fx = (lo - (i * f.wGrid + f.eLong)) / f.wGrid;
  DebugOver(2, "\n N = %d  W = %d\n", (int)j, (int)i);
  double sLat = Bilinear(f.nodes[2 * a], f.nodes[2 * b], f.nodes[2 * c], f.nodes[2 * d], fx, fy);
  double sLon = Bilinear(f.nodes[2 * a + 1], f.nodes[2 * b + 1], f.nodes[2 * c + 1], f.nodes[2 * d + 1], fx, fy);
  *lat = la + direction * sLat / 3600;
  *lon = -(lo + direction * sLon / 3600);
  return 1;
}

// Chooses the most detailed sub-grid holding the point (seconds, longitude
// positive west); -1 when none does. *edge receives its edge class.
int FindSubGrid(const GridFile& f, double lat, double lon, int* edge) {
  const char* parent = "NONE    ";
  int chosen = -1;
  const bool single = f.subGrids.size() == 1;
  for (;;) {
    // 4 is above the highest class 3, so any grid holding the point beats it.
    int best = -1, bestClass = 4;
    for (size_t k = 0; k < f.subGrids.size(); k++) {
      const SubGrid& g = f.subGrids[k];
      if (!single && strncmp(g.parent, parent, 8) != 0) continue;
      if (!(lat >= g.sLat && lat <= g.nLat && lon >= g.eLong && lon <= g.wLong)) continue;
      // 0 is inside or on the lower edges, 1 on the north edge, 2 on the west edge, 3 in their
      // corner. On a border shared by two grids the lower class wins: at the latitude where one
      // ends (1) and the next begins (0), the next is taken.
      int cls = (lat == g.nLat ? 1 : 0) + (lon == g.wLong ? 2 : 0);
      if (cls == bestClass) {
        Debug(
            "\n *** ERROR ***\n File # %d and File # %d\n have the same parent name and "
            "overlap\n This is not allowed\n",
            best + 1, (int)k + 1);
        return -1;
      }
      if (cls < bestClass) {
        best = (int)k;
        bestClass = cls;
      }
    }
    // Either no child holds the point, and the grid chosen before stands, or the grid is its own
    // parent. If nothing was chosen at all, -1 is returned.
    if (best < 0 || best == chosen) break;
    chosen = best;
    *edge = bestClass;
    parent = f.subGrids[best].name;
    // A lone grid matches whatever its parent, so there is nothing to descend to.
    if (single) break;
  }
  return chosen;
}

// Rounds a value within 1e-9 of a whole second to it, since FindSubGrid compares edges for
// equality and degrees times 3600 carries rounding. 176759.9999999999 becomes 176760. Working on
// the absolute value treats both signs alike.
double SnapSeconds(double v) {
  double a = std::fabs(v);
  double frac = a - std::floor(a);
  if (frac > 0.999999999)
    a = std::ceil(a);
  else if (frac > 0 && frac < 1e-9)
    a = std::floor(a);
  return v < 0 ? -a : a;
}

bool InterpolateSubGrid(GridFile& f, double lat, double lon, double* sLat, double* sLon) {
  int edge = 0;
  int k = FindSubGrid(f, lat, lon, &edge);
  if (k < 0) return false;
  SubGrid& g = f.subGrids[k];
  if (!LoadSubGridNodes(&f, &g)) return false;
  // Cell of the point, counted from the south-east corner because longitude grows westward.
  int64_t j = (int64_t)((lat - g.sLat) / g.latInc + 1e-12);
  int64_t i = (int64_t)((lon - g.eLong) / g.longInc + 1e-12);
  if (j > g.rows - 1) j = g.rows - 1;
  if (i > g.columns - 1) i = g.columns - 1;
  // A cell on the last row or column interpolates along that edge.
  if (j == g.rows - 1) edge |= 1;
  if (i == g.columns - 1) edge |= 2;
  int64_t a = j * g.columns + i, b = a + 1, c = a + g.columns;
  // On an edge there is no further row or column, so the missing corners repeat existing ones: on
  // the last row c = a and d = b, which leaves interpolation along x only. In the corner all four
  // are a.
  if (edge & 1) c = a;
  if (edge & 2) b = a;
  int64_t d = (edge & 1) ? b : (edge & 2) ? c : c + 1;
  double fy = (lat - (j * g.latInc + g.sLat)) / g.latInc;
  double fx = (lon - (i * g.longInc + g.eLong)) / g.longInc;
  const std::vector<float>& s = g.shifts;
  *sLat = Bilinear(s[2 * a], s[2 * b], s[2 * c], s[2 * d], fx, fy);
  *sLon = Bilinear(s[2 * a + 1], s[2 * b + 1], s[2 * c + 1], s[2 * d + 1], fx, fy);
  return true;
}

int ShiftNTv2(double* lon, double* lat, int direction, GridFile& f) {
  if (direction == 0) return 1;
  double la = SnapSeconds(*lat * 3600), lo = SnapSeconds(*lon * -3600);
  double sLat = 0, sLon = 0;
  // Reading the shift at the old position needs one pass. In reverse that position is unknown, so
  // each pass reads the shift at the point moved back by the previous result: first at la, then at
  // la minus the first shift, and so on.
  int passes = direction > 0 ? 1 : 4;
  for (int p = 0; p < passes; p++) {
    // The old shifts are used by value for the position before the call overwrites them.
    if (!InterpolateSubGrid(f, la - sLat, lo - sLon, &sLat, &sLon)) {
      NotCovered(*lon, *lat);
      return 0;
    }
  }
  *lat = (la + direction * sLat) / 3600;
  *lon = -(lo + direction * sLon) / 3600;
  return 1;
}

// Gives the two shifts in seconds at a point in degrees, or false when it is not strictly inside
// the grid.
bool NADCONForward(const GridShiftSet& set, double lon, double lat, double* sLat, double* sLon) {
  const GridFile& g = set.files[set.latFile];
  double xmax = g.xmin + (g.nc - 1) * g.dx, ymax = g.ymin + (g.nr - 1) * g.dy;
  if (!(lon > g.xmin && lon < xmax && lat > g.ymin && lat < ymax)) return false;
  // Positions count from 1, like the rows and columns of the values: a point half a cell past xmin
  // has x = 1.5, column 1 and fraction 0.5.
  double x = (lon - g.xmin) / g.dx + 1, y = (lat - g.ymin) / g.dy + 1;
  int64_t i = (int64_t)x, j = (int64_t)y;
  // Column i + 1 and row j + 1 are read below, so the cell may start at the last but one at most.
  if (i > g.nc - 1) i = g.nc - 1;
  if (j > g.nr - 1) j = g.nr - 1;
  // Evaluates either file at the same cell and fractions, which holds because LoadGridShiftSet
  // accepts only two files of equal geometry.
  auto eval = [&](const GridFile& f) {
    auto v = [&](int64_t row, int64_t col) { return (double)f.values[(size_t)((row - 1) * f.nc + col - 1)]; };
    double sw = v(j, i), se = v(j, i + 1), nw = v(j + 1, i), ne = v(j + 1, i + 1);
    return sw + (se - sw) * (x - i) + (nw - sw) * (y - j) + (sw + ne - se - nw) * (x - i) * (y - j);
  };
  *sLat = eval(g);
  *sLon = eval(set.files[set.lonFile]);
  return true;
}

// The longitude shift counts positive west and is therefore subtracted: 3.6 seconds lower the
// longitude by 0.001 degrees.
int ShiftNADCON(double* lon, double* lat, int direction, const GridShiftSet& set) {
  auto notCovered = [&] {
    Debug(" %s \n %f Lon  %fLat\n", " Point is not within the Grid Shift file coverage:", *lon, *lat);
    return 0;
  };
  double sLat, sLon;
  if (!NADCONForward(set, *lon, *lat, &sLat, &sLon)) return notCovered();
  if (direction == 0) return 1;
  if (direction > 0) {
    *lat += sLat / 3600;
    *lon -= sLon / 3600;
    return 1;
  }
  // The reverse looks for the point whose forward shift lands on the given one, starting from the
  // given point itself.
  double estLon = *lon, estLat = *lat;
  for (int it = 0; it < 9; it++) {
    // The first round reuses the shift from the coverage test. An estimate may leave the grid, and
    // that ends the search as not covered.
    if (it > 0 && !NADCONForward(set, estLon, estLat, &sLat, &sLon)) return notCovered();
    // How far the forward shift of the estimate misses the target; taking the miss off the
    // estimate gives the next one. Both must be within 1e-9 degrees, or the ninth round ends in
    // failure.
    double rLat = estLat + sLat / 3600 - *lat;
    double rLon = estLon - sLon / 3600 - *lon;
    if (std::fabs(rLat) <= 1e-9 && std::fabs(rLon) <= 1e-9) {
      *lon = estLon;
      *lat = estLat;
      return 1;
    }
    if (std::fabs(rLat) > 1e-9) estLat -= rLat;
    if (std::fabs(rLon) > 1e-9) estLon -= rLon;
  }
  Debug(" %s \n %f Lon  %fLat\n", "NAD83 to NAD27 calculation does not converge:", *lon, *lat);
  return 0;
}

// Applies a datum's grid set; 0 when the point is not covered.
int GridStep(GridShiftSet* set, double* lon, double* lat, int direction) {
  switch (set->method) {
    case kSingleGrid:
      return ShiftSingleGrid(lon, lat, direction, set->files[0]);
    case kNTv2Datum:
    case kNTv2System:
      return ShiftNTv2(lon, lat, direction, set->files[0]);
    default:
      return ShiftNADCON(lon, lat, direction, *set);
  }
}

// ---- ellipsoid steps ------------------------------------------------------

struct Point {
  double lon, lat, h;  // radians, metres
};

// The ellipsoids accepted for the older side of a grid shift; GridDirection pairs them with "E008"
// for the newer side.
bool OldEllipsoid(const char* code) {
  return strcasecmp(code, "E000") == 0 || strcasecmp(code, "E004") == 0 || strcasecmp(code, "E014") == 0 ||
         strcasecmp(code, "E910") == 0;
}

// Combines the direction of the file with that of the wanted shift. For a file from class 1 to 4
// the sign is 1: an old ellipsoid to "E008" gives 1, the way back gives -1. Two datums on the same
// side give 0, which GridBetween treats as failure.
int GridDirection(const DatumRecord* a, const DatumRecord* b) {
  const GridShiftSet* set = static_cast<const GridShiftSet*>(a->gridSet ? a->gridSet : b->gridSet);
  if (!set) return 0;
  int sign;
  if (set->fromClass >= 1 && set->fromClass <= 3 && set->toClass == 4)
    sign = 1;
  else if (set->fromClass == 4 && set->toClass >= 1 && set->toClass <= 3)
    sign = -1;
  else
    return 0;
  bool aNew = strcasecmp(a->ellipsoidCode, "E008") == 0;
  bool bNew = strcasecmp(b->ellipsoidCode, "E008") == 0;
  if (OldEllipsoid(a->ellipsoidCode) && bNew) return sign;
  if (aNew && OldEllipsoid(b->ellipsoidCode)) return -sign;
  return 0;
}

// toHub: source ellipsoid the datum's, target the hub's; otherwise the
// other way round with the translation negated.
Point MolodenskyShift(bool toHub, const DatumRecord* d, const DatumRecord* hub, Point p) {
  const DatumRecord* src = toHub ? d : hub;
  const DatumRecord* dst = toHub ? hub : d;
  double s = toHub ? 1 : -1;
  double dx = s * d->dx, dy = s * d->dy, dz = s * d->dz;
  // Differences are target minus source, so the two ellipsoids must change places together with
  // the sign of the translation.
  double a = src->a, f = src->flattening;
  double da = dst->a - a, df = dst->flattening - f;
  double e2 = 2 * f - f * f;
  double sl = std::sin(p.lat), cl = std::cos(p.lat), so = std::sin(p.lon), co = std::cos(p.lon);
  double w = 1 - e2 * sl * sl;
  // Radii of curvature at this latitude, along the meridian and across it; they turn metres into
  // the radians added to the point.
  double M = a * (1 - e2) / std::pow(w, 1.5);
  double N = a / std::sqrt(w);
  double dlat = (-dx * sl * co - dy * sl * so + dz * cl + da * N * e2 * sl * cl / a +
                 df * (M / (1 - f) + N * (1 - f)) * sl * cl) /
                (M + p.h);
  double dlon = (-dx * so + dy * co) / ((N + p.h) * cl);
  double dh = dx * cl * co + dy * cl * so + dz * sl - a * da / N + df * (1 - f) * N * sl * sl;
  return Point{p.lon + dlon, p.lat + dlat, p.h + dh};
}

// Builds the matrix for turning about x, then y, then z, from angles in seconds. As a pure
// rotation its inverse is its transpose, which SevenParameterShift uses for the way back.
void Rotation(const DatumRecord* d, double r[3][3]) {
  double x = d->rx * kSecondsToRadians, y = d->ry * kSecondsToRadians, z = d->rz * kSecondsToRadians;
  double R1[3][3] = {{1, 0, 0}, {0, std::cos(x), std::sin(x)}, {0, -std::sin(x), std::cos(x)}};
  double R2[3][3] = {{std::cos(y), 0, -std::sin(y)}, {0, 1, 0}, {std::sin(y), 0, std::cos(y)}};
  double R3[3][3] = {{std::cos(z), std::sin(z), 0}, {-std::sin(z), std::cos(z), 0}, {0, 0, 1}};
  double t[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      t[i][j] = 0;
      for (int k = 0; k < 3; k++) t[i][j] += R2[i][k] * R1[k][j];
    }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      r[i][j] = 0;
      for (int k = 0; k < 3; k++) r[i][j] += R3[i][k] * t[k][j];
    }
}

Point SevenParameterShift(bool toHub, const DatumRecord* d, const DatumRecord* hub, Point p) {
  const DatumRecord* src = toHub ? d : hub;
  const DatumRecord* dst = toHub ? hub : d;
  double a = src->a, b = src->b;
  double e2 = (a * a - b * b) / (a * a);
  double sl = std::sin(p.lat), cl = std::cos(p.lat);
  double N = a / std::sqrt(1 - e2 * sl * sl);
  // Geocentric coordinates in metres on the source ellipsoid.
  double X[3] = {(N + p.h) * cl * std::cos(p.lon), (N + p.h) * cl * std::sin(p.lon), (N * (1 - e2) + p.h) * sl};
  double r[3][3];
  Rotation(d, r);
  const double t[3] = {d->dx, d->dy, d->dz};
  double Y[3];
  for (int i = 0; i < 3; i++) {
    // To the hub: scale, rotate, then translate. From the hub these are undone in opposite order:
    // the translation is taken off, r[k][i] applies the transposed matrix, and the scale is
    // divided out.
    if (toHub) {
      Y[i] = t[i];
      for (int k = 0; k < 3; k++) Y[i] += d->scale * r[i][k] * X[k];
    } else {
      Y[i] = 0;
      for (int k = 0; k < 3; k++) Y[i] += r[k][i] * (X[k] - t[k]);
      Y[i] /= d->scale;
    }
  }
  a = dst->a;
  b = dst->b;
  e2 = (a * a - b * b) / (a * a);
  double ep2 = (a * a - b * b) / (b * b);
  double pr = std::sqrt(Y[0] * Y[0] + Y[1] * Y[1]);
  // theta is an auxiliary angle that gives the latitude by a closed formula, without iteration.
  double theta = std::atan2(Y[2] * a, pr * b);
  double st = std::sin(theta), ct = std::cos(theta);
  double lat = std::atan2(Y[2] + ep2 * b * st * st * st, pr - e2 * a * ct * ct * ct);
  double lon = std::atan2(Y[1], Y[0]);
  double sn = std::sin(lat);
  double h = pr / std::cos(lat) - a / std::sqrt(1 - e2 * sn * sn);
  return Point{lon, lat, h};
}

// The fixed WGS 72 to WGS 84 formula.
Point ShiftWGS72(bool toHub, const DatumRecord* wgs72, const DatumRecord* hub, Point p) {
  // Both directions evaluate the terms on the WGS 72 ellipsoid; the way back only turns the sign
  // of the result.
  double a = wgs72->a, f = wgs72->flattening;
  double df = hub->flattening - f, da = hub->a - a;
  double sl = std::sin(p.lat);
  double dlat = 4.5 * std::cos(p.lat) / a + df * std::sin(2 * p.lat);
  double dlon = 0.554 * kSecondsToRadians;
  double dh = 4.5 * sl + a * df * sl * sl - da + 1.4;
  double s = toHub ? 1 : -1;
  return Point{p.lon + s * dlon, p.lat + s * dlat, p.h + s * dh};
}

Point EllipsoidStep(bool toHub, const DatumRecord* d, const DatumRecord* hub, Point p) {
  // The scale is a factor, so 1.0 means none. Without rotation and scale the translation alone is
  // left, which Molodensky's formulae handle directly.
  if (d->rx != 0 || d->ry != 0 || d->rz != 0 || d->scale != 1.0) return SevenParameterShift(toHub, d, hub, p);
  return MolodenskyShift(toHub, d, hub, p);
}

// ---- the shift ------------------------------------------------------------

using SystemCache = DatumShiftSystem;

// Kept between calls so that a run of points with the same systems does not decode strings and
// search the tables again. Slots are -1 until found.
struct ShiftState {
  SystemCache from, to;
  int hub = -1;
  char intermediate[20] = {};
  int intermediateSlot = -1;
  // The pair whose kept strings are in from and to, untouched since.
  const DatumShiftPair* keptFrom = nullptr;
} gState;

void Remember(SystemCache* c, const char* geosys, double lon, double lat) {
  // Sixteen characters and a closing zero; the zero fill makes the comparison of all 17 bytes
  // valid for shorter strings. A null system counts as an empty one.
  char raw[17] = {};
  strncpy(raw, geosys ? geosys : "", 16);
  if (c->valid && memcmp(raw, c->raw, 17) == 0) return;
  memcpy(c->raw, raw, 17);
  DecodeGeosys(raw, c->norm);
  ImpliedDatum(c->norm, &lon, &lat);
  // The datum code starts at character 12 of the normalised string. Without a 'D' there is no slot
  // to look for, and Resolve turns the system down.
  c->slot = toupper((unsigned char)c->norm[12]) == 'D' ? FindDatum(c->norm) : -1;
  c->valid = true;
}

// False for a sphere, where the axes differ by less than 0.1 mm, and for a minor axis of zero.
bool TrueEllipsoid(const DatumRecord* d) { return std::fabs(d->a - d->b) >= 0.0001 && d->b >= 0.0001; }

// The datum on the far side of a grid, from which EllipsoidStep goes on to the hub. The slot is
// searched again when the wanted code changes or was not found before.
DatumRecord* Intermediate(int method) {
  const char* code = method == kNADCON ? "LONG/LAT    D-02" : "LONG/LAT    D-04";
  if (gState.intermediateSlot < 0 || strcmp(gState.intermediate, code) != 0) {
    strcpy(gState.intermediate, code);
    gState.intermediateSlot = FindDatum(code);
  }
  return DatumInSlot(gState.intermediateSlot);
}

bool HasGrid(const DatumRecord* d) { return d->gridFiles && d->gridFiles[0]; }

// A grid step between two datums. The same datum on both sides needs no
// shift; otherwise a grid that cannot tell its direction between them is a
// failure, not an unshifted success.
int GridBetween(DatumRecord* gridDatum, DatumRecord* a, DatumRecord* b, double* lon, double* lat) {
  if (a == b) return 1;
  int direction = GridDirection(a, b);
  if (direction == 0) return 0;
  return GridStep(static_cast<GridShiftSet*>(gridDatum->gridSet), lon, lat, direction);
}

// Decodes afresh, because the string kept by Remember may already hold a datum implied by the
// point.
bool DecodesToDatum(const char* geosys) {
  char norm[20] = {};
  DecodeGeosys(geosys, norm);
  return toupper((unsigned char)norm[12]) == 'D';
}

// The records of a shift, decided from the two system strings.
enum class Decision { kFail, kSame, kRecords };

Decision Resolve(const char* fromGeosys, const char* toGeosys, double lon, double lat, DatumRecord** src,
                 DatumRecord** dst, DatumRecord** hub) {
  // The two systems are about to be overwritten, so a pair whose state they held must copy it in
  // again.
  gState.keptFrom = nullptr;
  Remember(&gState.from, fromGeosys, lon, lat);
  Remember(&gState.to, toGeosys, lon, lat);
  if (gState.hub < 0) gState.hub = FindDatum("LONG/LAT    D000");
  const char* fn = gState.from.norm;
  const char* tn = gState.to.norm;
  if (strncasecmp(fn, "LONG", 4) != 0 || strncasecmp(tn, "LONG", 4) != 0 || toupper((unsigned char)fn[12]) != 'D' ||
      toupper((unsigned char)tn[12]) != 'D')
    return Decision::kFail;
  // Equal systems are settled before any lookup, so they succeed even when the datum tables cannot
  // be read.
  if (strcasecmp(fn, tn) == 0) return Decision::kSame;
  // A table that could not be read is looked for again on the next call.
  if (gState.from.slot < 0) gState.from.slot = FindDatum(fn);
  if (gState.to.slot < 0) gState.to.slot = FindDatum(tn);
  *src = DatumInSlot(gState.from.slot);
  *dst = DatumInSlot(gState.to.slot);
  *hub = DatumInSlot(gState.hub);
  if (!*src || !*dst || !*hub) return Decision::kFail;
  return Decision::kRecords;
}

// The datum code "D001" in any case, compared without a library call.
bool IsWGS72(const DatumRecord* d) {
  const char* c = d->code;
  return (c[0] == 'D' || c[0] == 'd') && c[1] == '0' && c[2] == '0' && c[3] == '1' && c[4] == '\0';
}

int ShiftRecords(DatumRecord* src, DatumRecord* dst, DatumRecord* hub, double lon, double lat, double height,
                 double* outLon, double* outLat, double* outH) {
  auto same = [&] {
    *outLon = lon;
    *outLat = lat;
    *outH = height;
    return 1;
  };
  // Two grid datums that both lie on "E008" count as the same, and no grid is loaded for them.
  if (src->code[1] == '-' && dst->code[1] == '-' && strcasecmp(src->ellipsoidCode, "E008") == 0 &&
      strcasecmp(dst->ellipsoidCode, "E008") == 0)
    return same();
  // A datum whose ellipsoid is not defined cannot be shifted: that is a
  // failure. A datum on a sphere is never shifted.
  if (!(src->a > 0) || !(dst->a > 0) || !(hub->a > 0)) return 0;
  if (!TrueEllipsoid(src) || !TrueEllipsoid(dst)) return same();
  // Both sets are loaded before a path is chosen, because the choice depends on the methods of
  // both. A datum that names grid files which cannot be loaded fails the shift instead of falling
  // back to a formula.
  for (DatumRecord* d : {src, dst})
    if (d->code[1] == '-' && HasGrid(d) && !d->gridSet && !LoadGridShiftSet(d)) return 0;

  auto method = [](const DatumRecord* d) { return static_cast<GridShiftSet*>(d->gridSet)->method; };
  Point p{lon * kDegToRad, lat * kDegToRad, height};
  if (src->gridSet) {
    double gl = lon, gb = lat;
    // Grids of the same method share their intermediate datum, so one grid step replaces the way
    // over the hub. outH is not written; ShiftOrKeep has set it to the input height.
    if (dst->gridSet && method(dst) == method(src)) {
      if (!GridBetween(src, src, dst, &gl, &gb)) return 0;
      *outLon = gl;
      *outLat = gb;
      return 1;
    }
    DatumRecord* mid = Intermediate(method(src));
    if (!mid || !GridBetween(src, src, mid, &gl, &gb)) return 0;
    p = EllipsoidStep(true, mid, hub, Point{gl * kDegToRad, gb * kDegToRad, 0});
  } else if (src == hub) {
  } else if (IsWGS72(src)) {
    p = ShiftWGS72(true, src, hub, p);
  } else {
    p = EllipsoidStep(true, src, hub, p);
  }

  // By now p is on the hub whichever branch ran, so the hub as target needs nothing more.
  if (dst == hub) {
  } else if (dst->gridSet) {
    // The mirror of the source side: from the hub to the intermediate datum by formula, then
    // through the grid to the target.
    DatumRecord* mid = Intermediate(method(dst));
    if (!mid) return 0;
    Point q = EllipsoidStep(false, mid, hub, p);
    double gl = q.lon * kRadToDeg, gb = q.lat * kRadToDeg;
    if (!GridBetween(dst, mid, dst, &gl, &gb)) return 0;
    *outLon = gl;
    *outLat = gb;
    return 1;
  } else if (IsWGS72(dst)) {
    p = ShiftWGS72(false, dst, hub, p);
  } else {
    p = EllipsoidStep(false, dst, hub, p);
  }
  *outLon = p.lon * kRadToDeg;
  *outLat = p.lat * kRadToDeg;
  *outH = p.h;
  return 1;
}

int Shift(const char* fromGeosys, double lon, double lat, double height, const char* toGeosys, double* outLon,
          double* outLat, double* outH, DatumShiftPair* pair) {
  // The strings are not looked at on this path, so a pair must be used for one couple of systems
  // only. The generation guards the record pointers, which are gone once the tables are freed.
  if (pair && pair->ready && pair->generation == DatumTablesGeneration()) {
    // What the string work would have left behind, so that later calls
    // with other systems find the same state as without the pair.
    if (gState.keptFrom != pair) {
      gState.from = pair->fromState;
      gState.to = pair->toState;
      gState.keptFrom = pair;
    }
    return ShiftRecords(pair->from, pair->to, pair->hub, lon, lat, height, outLon, outLat, outH);
  }
  DatumRecord *src = nullptr, *dst = nullptr, *hub = nullptr;
  const Decision decision = Resolve(fromGeosys, toGeosys, lon, lat, &src, &dst, &hub);
  if (decision == Decision::kFail) return 0;
  if (decision == Decision::kSame) {
    *outLon = lon;
    *outLat = lat;
    *outH = height;
    return 1;
  }
  // Only systems that name their datum decide the same for every point:
  // an ellipsoid alone implies a datum from the point's place.
  if (pair && DecodesToDatum(fromGeosys) && DecodesToDatum(toGeosys)) {
    pair->ready = true;
    pair->generation = DatumTablesGeneration();
    pair->from = src;
    pair->to = dst;
    pair->hub = hub;
    pair->fromState = gState.from;
    pair->toState = gState.to;
  }
  return ShiftRecords(src, dst, hub, lon, lat, height, outLon, outLat, outH);
}

// The shifted point, or the given one when the shift fails.
int ShiftOrKeep(const char* fromGeosys, double longitude, double latitude, double height, const char* toGeosys,
                double* outLongitude, double* outLatitude, double* outHeight, DatumShiftPair* pair) {
  // Preset with the input because some paths of ShiftRecords leave the height unwritten.
  double lon = longitude, lat = latitude, h = height;
  if (Shift(fromGeosys, longitude, latitude, height, toGeosys, &lon, &lat, &h, pair)) {
    *outLongitude = lon;
    *outLatitude = lat;
    // The height may be left out by passing null; the longitude and latitude pointers are
    // required.
    if (outHeight) *outHeight = h;
    return 1;
  }
  *outLongitude = longitude;
  *outLatitude = latitude;
  if (outHeight) *outHeight = height;
  return 0;
}

}  // namespace

int DatumShift(const char* fromGeosys, double longitude, double latitude, double height, const char* toGeosys,
               double* outLongitude, double* outLatitude, double* outHeight) {
  // Without a pair the records are resolved from the strings on every call, with gState sparing
  // repeated decoding.
  return ShiftOrKeep(fromGeosys, longitude, latitude, height, toGeosys, outLongitude, outLatitude, outHeight, nullptr);
}

int DatumShiftBetween(DatumShiftPair* pair, const char* fromGeosys, double longitude, double latitude, double height,
                      const char* toGeosys, double* outLongitude, double* outLatitude, double* outHeight) {
  // The first successful resolution fills the pair; later calls skip the strings until the tables
  // are freed.
  return ShiftOrKeep(fromGeosys, longitude, latitude, height, toGeosys, outLongitude, outLatitude, outHeight, pair);
}
