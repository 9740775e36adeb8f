// The Digital Line Graph writer: a whole file in the optional distribution
// format, its header, a node for every distinct end point and the line
// records, laid out from the structures of the record-window interface.
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/dlg/dlg.h"
#include "base/gdbfrmts/dlg/dlgfile.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"

namespace {

// One 80-column record with its line end; fields are laid in without
// terminators and never past column 80.
class Record {
 public:
  Record() : text_(80, ' ') {}
  // Columns count from 1 and must lie within 1 to 80. The text is formatted aside first, so no
  // terminator reaches the record, and a later Put over the same columns replaces what stood
  // there.
  Record& Put(int column, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    char field[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(field, sizeof field, format, args);
    va_end(args);
    size_t at = static_cast<size_t>(column - 1);
    // Clipping to the columns that are left keeps the record at 80 characters: six characters put
    // at column 79 lose their last four.
    size_t n = std::min(std::strlen(field), text_.size() - at);
    text_.replace(at, n, field, n);
    return *this;
  }
  // A real in exponent form with D as the exponent letter.
  Record& PutExp(int column, const char* format, double value) {
    char field[64];
    std::snprintf(field, sizeof field, format, value);
    // With "%18.11E" the value 2.54 arrives as " 2.54000000000E+00" and leaves as "
    // 2.54000000000D+00", so the width stays the same.
    for (char* p = field; *p; ++p)
      if (*p == 'E') *p = 'D';
    return Put(column, "%s", field);
  }
  void Write(FILE* out) const {
    std::string line = text_ + "\n";
    DKFWrite(line.data(), 1, static_cast<int64_t>(line.size()), out);
  }

 private:
  std::string text_;
};

struct Coordinates {
  const char* format;
};

// The format comes from the file's own record, with two decimals as the fallback. The pointer is
// borrowed, not copied, so the result is for use while the file stays open.
Coordinates CoordinatesOf(const GDBVecInfo* info) {
  DLGFileInfo* file = DLGFindFile(info->fp);
  return {file ? file->format : "%12.2f"};
}

Record& PutCoordinate(Record& record, int column, const Coordinates& c, double value) {
  char field[64];
  std::snprintf(field, sizeof field, c.format, value);
  return record.Put(column, "%s", field);
}

// The zone that follows the first word of a projection text; 0 without one.
int ZoneOf(const char* geosys) {
  int zone = 0;
  char word[32];
  // Both conversions must succeed: "UTM 11 E000" gives 11, while "METRE E008" stops at the E and
  // gives 0.
  if (std::sscanf(geosys, "%31s %d", word, &zone) != 2) return 0;
  return zone;
}

bool ToGeographic(int zone, double x, double y, double* longitude, double* latitude) {
  *longitude = *latitude = 0;
  // Zones outside 1 to 60 leave both results at zero, so a file without a zone gets zero
  // geographic positions in its header instead of stale ones.
  if (zone < 1 || zone > 60) return false;
  char utm[20];
  std::snprintf(utm, sizeof utm, "UTM %d", zone);
  return GCTPSimpleTransform(utm, x, y, "LONG", longitude, latitude) != 0;
}

bool SamePoint(const DLGNode& a, double x, double y) { return a.x == x && a.y == y; }
// Orders by x, then by y. It has to agree with SamePoint, because the table is sorted and searched
// with this order and then tested for exact equality.
bool Before(const DLGNode& a, double x, double y) { return a.x < x || (a.x == x && a.y < y); }

struct Line {
  int number, start, end;
  int count;
  const double* vertices;
};

}  // namespace

// Collects the first and last point of each line, sorts them and drops repeats, which leaves one
// node per distinct position. Both arrays hold n pairs of x and y; the result is in Before order,
// as DLGFindNode needs.
std::vector<DLGNode> DLGBuildNodeTable(const double* firsts, const double* lasts, int n) {
  std::vector<DLGNode> table;
  size_t room = static_cast<size_t>(n > 0 ? n : 0);
  table.reserve(room);
  for (int i = 0; i < n; ++i) {
    // Each pass adds two entries, so room is made ahead of them, growing by half plus two: for n =
    // 4 the room goes 4, 8, 14.
    if (table.size() + 2 >= room) {
      room += room / 2 + 2;
      table.reserve(room);
    }
    for (const double* p : {firsts + 2 * i, lasts + 2 * i}) {
      DLGNode node;
      node.id = static_cast<int>(table.size()) + 1;
      node.x = p[0];
      node.y = p[1];
      table.push_back(node);
    }
  }
  // Sorting brings equal points together, which std::unique relies on, since it compares
  // neighbours.
  std::stable_sort(table.begin(), table.end(), [](const DLGNode& a, const DLGNode& b) { return Before(a, b.x, b.y); });
  size_t before = table.size();
  table.erase(std::unique(table.begin(), table.end(),
                          [](const DLGNode& a, const DLGNode& b) { return SamePoint(a, b.x, b.y); }),
              table.end());
  // Without repeats the ids keep the order of arrival: a single line from (5,5) to (1,1) has node
  // 1 at (5,5), although (1,1) sorts first. Once repeats are dropped the ids have gaps, so they
  // are dealt out again in coordinate order.
  if (table.size() != before)
    for (size_t i = 0; i < table.size(); ++i) table[i].id = static_cast<int>(i) + 1;
  return table;
}

// Records the line at the node and returns the node's id, or -1 when no node has exactly these
// coordinates. A positive number means the line starts there; a negative one means it ends there.
// The table must still be in coordinate order.
int DLGFindNode(std::vector<DLGNode>* table, double x, double y, int line) {
  auto it = std::lower_bound(table->begin(), table->end(), 0, [&](const DLGNode& a, int) { return Before(a, x, y); });
  if (it == table->end() || !SamePoint(*it, x, y)) return -1;
  (line > 0 ? it->starts : it->ends).push_back(line);
  return it->id;
}

// Relies on the bounds in info being up to date and on the final node count, so DLGWriteFile
// settles both before calling it.
void DLGWriteHeader(const GDBVecInfo* info, FILE* out, int nodes, int lines) {
  Coordinates c = CoordinatesOf(info);
  const char* name = fp2filename(info->fp);
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);

  Record().Put(1, "USGS DLG file: %-.55s", DLGBaseName(name ? name : "")).Write(out);
  // Scales other than 24000 and 100000 are written as 100000.
  int scale = info->scale == 24000 || info->scale == 100000 ? static_cast<int>(info->scale) : 100000;
  Record().Put(1, "UNKNOWN").Put(42, "%04d", today.tm_year + 1900).Put(53, "%8d", scale).Write(out);
  Record()
      .Put(1, "OPTIONAL DISTRIBUTION FORMAT")
      .Put(30, "%02d-%02d-%02d        ", today.tm_mday, today.tm_mon + 1, today.tm_year % 100)
      .Write(out);
  int zone = ZoneOf(info->geosys);
  Record()
      .Put(1, "%6d", 2)
      .Put(7, "%6d", 1)
      .Put(13, "%6d", zone)
      .Put(19, "%6d", 2)
      .PutExp(25, "%18.11E", 2.54)
      .Put(43, "%6d", 4)
      .Put(49, "%6d", 0)
      .Put(55, "%6d", 4)
      .Put(61, "%6d", 1)
      .Write(out);
  double longitude = 0, latitude = 0;
  // The centre of the bounds is converted to degrees and written in millionths: -117.5 becomes
  // -1.175000000000000D+08.
  ToGeographic(zone, (info->xMin + info->xMax) / 2, (info->yMin + info->yMax) / 2, &longitude, &latitude);
  Record()
      .PutExp(1, "%24.15E", longitude * 1000000)
      .PutExp(25, "%24.15E", latitude * 1000000)
      .PutExp(49, "%24.15E", 0.0)
      .Write(out);
  for (int i = 0; i < 4; ++i)
    Record().PutExp(1, "%24.15E", 0.0).PutExp(25, "%24.15E", 0.0).PutExp(49, "%24.15E", 0.0).Write(out);
  Record()
      .PutExp(1, "%18.11E", 1.0)
      .PutExp(19, "%18.11E", 0.0)
      .PutExp(37, "%18.11E", 0.0)
      .PutExp(55, "%18.11E", 0.0)
      .Write(out);
  struct Corner {
    const char* label;
    double x, y;
  } corners[] = {{"SW", info->xMin, info->yMin},
                 {"NW", info->xMin, info->yMax},
                 {"NE", info->xMax, info->yMax},
                 {"SE", info->xMax, info->yMin}};
  for (const Corner& k : corners) {
    ToGeographic(zone, k.x, k.y, &longitude, &latitude);
    Record r;
    // Latitude goes before longitude here, the reverse of the order in which ToGeographic returns
    // them.
    r.Put(1, "%s", k.label).Put(7, "%12.6f", latitude).Put(19, "%12.6f", longitude);
    PutCoordinate(r, 37, c, k.x);
    PutCoordinate(r, 49, c, k.y);
    r.Write(out);
  }
  Record()
      .Put(1, "FIRST_CATEGORY")
      .Put(25, "%6d", nodes)
      .Put(31, "%6d", nodes)
      .Put(38, "0")
      .Put(39, "1")
      .Put(41, "%6d", 0)
      .Put(47, "%6d", 0)
      .Put(54, "000")
      .Put(57, "%6d", lines)
      .Put(63, "%6d", lines)
      .Put(72, "1")
      .Write(out);
}

// Works out end points, bounds and nodes in memory, then writes header, nodes and lines. Returns
// nStruct, or 0 when the output cannot be opened; by then the bounds in info have already been
// replaced.
int DLGWriteFile(GDBVecInfo* info, int firstStruct, int nStruct, const int* vertexCounts, const int* kinds,
                 const int* attributes, double** vertexPointers, const double* buffer) {
  const char* path = fp2filename(info->fp);
  DLGFileInfo* file = DLGFindFile(info->fp);
  // This has to come before CoordinatesOf reads the file's coordinate format further down.
  if (file && strncasecmp(info->geosys, "LONG", 4) == 0) DLGUseGeographic(file);
  if (!vertexPointers && !buffer) IMPErrChar(43, IMP_ERROR, "NULL", "vertices & buffer");

  // The vertices of every structure to write, and its two end points.
  std::vector<Line> lines(static_cast<size_t>(nStruct));
  std::vector<double> firsts(2 * lines.size()), lasts(2 * lines.size());
  size_t offset = 0;
  // In one shared buffer the vertices of earlier structures must be skipped: with counts 3, 0, 2
  // and firstStruct 2 the offset is 3, so reading starts at buffer + 6.
  if (!vertexPointers)
    for (int k = 0; k < firstStruct; ++k) offset += static_cast<size_t>(vertexCounts[k] > 0 ? vertexCounts[k] : 0);
  for (int i = 0; i < nStruct; ++i) {
    int k = firstStruct + i;
    Line& line = lines[static_cast<size_t>(i)];
    line.number = i + 1;
    line.count = vertexCounts[k] > 0 ? vertexCounts[k] : 1;
    line.vertices = vertexPointers ? vertexPointers[k] : buffer + 2 * offset;
    if (!vertexPointers) offset += static_cast<size_t>(vertexCounts[k] > 0 ? vertexCounts[k] : 0);
    // A structure of kind 2 is a point and ends where it starts, so its node lists it twice, as
    // number and as -number.
    int last = kinds && kinds[k] == 2 ? 0 : line.count - 1;
    firsts[2 * i] = line.vertices[0];
    firsts[2 * i + 1] = line.vertices[1];
    lasts[2 * i] = line.vertices[2 * last];
    lasts[2 * i + 1] = line.vertices[2 * last + 1];
  }
  // The first vertex seeds the bounds, so earlier values in info cannot widen them. With no
  // structures the bounds stay as they were.
  if (nStruct > 0) {
    info->xMin = info->xMax = lines[0].vertices[0];
    info->yMin = info->yMax = lines[0].vertices[1];
  }
  auto widen = [&](const double* v) {
    info->xMin = std::min(info->xMin, v[0]);
    info->xMax = std::max(info->xMax, v[0]);
    info->yMin = std::min(info->yMin, v[1]);
    info->yMax = std::max(info->yMax, v[1]);
  };
  std::vector<DLGNode> nodes = DLGBuildNodeTable(firsts.data(), lasts.data(), nStruct);
  for (int i = 0; i < nStruct; ++i) {
    Line& line = lines[static_cast<size_t>(i)];
    bool point = kinds && kinds[firstStruct + i] == 2;
    widen(line.vertices);
    // The lookup compares the very doubles the table was built from, so exact equality is enough.
    line.start = DLGFindNode(&nodes, line.vertices[0], line.vertices[1], line.number);
    if (!point)
      for (int v = 1; v < line.count; ++v) widen(line.vertices + 2 * v);
    line.end = DLGFindNode(&nodes, lasts[2 * i], lasts[2 * i + 1], -line.number);
  }

  FILE* out = DKOpen(path, GDB_FORMAT_LINE_GRAPH, "wu");
  if (!out) return 0;
  DKCloser closer{out};
  Coordinates c = CoordinatesOf(info);
  DLGWriteHeader(info, out, static_cast<int>(nodes.size()), nStruct);
  // Nodes are written by id, which can differ from coordinate order. After this sort DLGFindNode
  // can no longer search the table.
  std::sort(nodes.begin(), nodes.end(), [](const DLGNode& a, const DLGNode& b) { return a.id < b.id; });
  for (const DLGNode& node : nodes) {
    Record r;
    r.Put(1, "N").Put(2, "%5d", node.id);
    PutCoordinate(r, 7, c, node.x);
    PutCoordinate(r, 19, c, node.y);
    r.Put(37, "%6d", static_cast<int>(node.starts.size() + node.ends.size()))
        .Put(43, "%6d", 0)
        .Put(49, "%6d", 0)
        .Put(55, "%6d", 0)
        .Write(out);
    std::vector<int> arcs(node.starts);
    arcs.insert(arcs.end(), node.ends.begin(), node.ends.end());
    // Twelve numbers of six columns fill 72 columns, so a node with 14 lines takes two records, of
    // 12 and 2. Starting lines come before the negative numbers of ending ones.
    for (size_t i = 0; i < arcs.size(); i += 12) {
      Record list;
      for (size_t j = i; j < arcs.size() && j < i + 12; ++j) list.Put(1 + 6 * static_cast<int>(j - i), "%6d", arcs[j]);
      list.Write(out);
    }
  }
  for (int i = 0; i < nStruct; ++i) {
    const Line& line = lines[static_cast<size_t>(i)];
    int count = vertexCounts[firstStruct + i];
    Record()
        .Put(1, "L")
        .Put(2, "%5d", line.number)
        .Put(7, "%6d", line.start)
        .Put(13, "%6d", line.end)
        .Put(19, "%6d", -1)
        .Put(25, "%6d", -1)
        .Put(43, "%6d", count > 2 ? count : 2)
        .Put(49, "%6d", 1)
        .Put(55, "%6d", 0)
        .Write(out);
    // A single vertex is written twice, in columns 1 to 24 and 25 to 48, to match the count of 2
    // in the line record.
    if (count <= 1) {
      Record r;
      for (int twice = 0; twice < 2; ++twice) {
        PutCoordinate(r, 1 + 24 * twice, c, line.vertices[0]);
        PutCoordinate(r, 13 + 24 * twice, c, line.vertices[1]);
      }
      r.Write(out);
    } else {
      // Three pairs of 24 columns go in a record, so five vertices take two records, of 3 and 2.
      for (int v = 0; v < count; v += 3) {
        Record r;
        for (int j = v; j < count && j < v + 3; ++j) {
          PutCoordinate(r, 1 + 24 * (j - v), c, line.vertices[2 * j]);
          PutCoordinate(r, 13 + 24 * (j - v), c, line.vertices[2 * j + 1]);
        }
        r.Write(out);
      }
    }
    // The code is split at its last four digits: 1700210 is written as 170 and 210. Without
    // attributes the record is still written, with two zeros.
    int attribute = attributes ? attributes[firstStruct + i] : 0;
    Record().Put(1, "%6d", attribute / 10000).Put(7, "%6d", attribute % 10000).Write(out);
  }
  closer.Close();
  return nStruct;
}
