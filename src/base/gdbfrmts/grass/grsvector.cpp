// GRASS vector maps: the binary "dig" and text "dig_ascii" forms with their
// labels in "dig_att", loaded into shape tables, labels matched to lines,
// shapes written through the old shape-array interface, and empty maps
// created.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/grass/grass.h"
#include "base/gdbfrmts/grass/grassinternal.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"

namespace {

// Size of the binary header, which ends with the eight threshold bytes at 235, so 235 + 8 = 243 is
// where the first record starts.
enum { kRecordsAt = 243 };

// ---- numbers most significant byte first, whatever the host ----

struct Portable {
  // Entry k holds the place in the host's form of portable byte k. On a little-endian host
  // intBytes is {3, 2, 1, 0}.
  int intBytes[4], floatBytes[4], doubleBytes[8];
  bool ready = false;
};
// Shared by every conversion below. GRSOpenVector has it filled before it reads a header, and
// nothing may be converted earlier.
Portable gPortable;

// Where each byte of the portable form of a known value sits in the
// host's form of it.
template <class T, size_t N>
void Locate(const T& value, const uint8_t (&portable)[N], int (&table)[N]) {
  // The search by byte value works because no probe value holds the same byte twice. A
  // little-endian host stores 0x01020408 as 08 04 02 01, so portable byte 0, the 0x01, is found at
  // 3.
  uint8_t host[N];
  std::memcpy(host, &value, N);
  for (size_t i = 0; i < N; ++i) {
    const uint8_t* at = static_cast<const uint8_t*>(std::memchr(host, portable[i], N));
    // A byte that isn't found means the host's form is no mere reordering of the portable one,
    // which a table of positions cannot express.
    if (!at) IMPError(999, IMP_ERROR, "Non-trivial conversion");
    table[i] = static_cast<int>(at - host);
  }
}

void GRSInitPortable() {
  if (gPortable.ready) return;
  const uint8_t i[4] = {0x01, 0x02, 0x04, 0x08};
  const uint8_t f[4] = {0x3F, 0xAA, 0xA9, 0x93};
  const uint8_t d[8] = {0x3F, 0xF5, 0x55, 0x32, 0x61, 0x7C, 0x1B, 0xDA};
  // The float and double probes are built from their bit patterns, so no rounding of a decimal
  // literal can alter the bytes searched for.
  const uint32_t fbits = 0x3FAAA993u;
  const uint64_t dbits = 0x3FF55532617C1BDAull;
  float fv;
  double dv;
  std::memcpy(&fv, &fbits, 4);
  std::memcpy(&dv, &dbits, 8);
  Locate(int32_t{0x01020408}, i, gPortable.intBytes);
  Locate(fv, f, gPortable.floatBytes);
  Locate(dv, d, gPortable.doubleBytes);
  gPortable.ready = true;
}

// Goes through a local array and memcpy, so neither side needs to be aligned for its type.
template <size_t N>
void ToHost(const uint8_t* portable, const int (&table)[N], void* value) {
  uint8_t host[N];
  for (size_t k = 0; k < N; ++k) host[table[k]] = portable[k];
  std::memcpy(value, host, N);
}

// The inverse of ToHost with the same table: there the table says where a byte goes, here where it
// comes from.
template <size_t N>
void ToPortable(const void* value, const int (&table)[N], uint8_t* portable) {
  uint8_t host[N];
  std::memcpy(host, value, N);
  for (size_t k = 0; k < N; ++k) portable[k] = host[table[k]];
}

// Returns the offset behind the bytes read, so calls can be chained. A short read is reported with
// the offset where it began.
int64_t ReadBytes(FILE* fp, int64_t at, uint8_t* bytes, int64_t n) {
  if (DKRead(fp, bytes, at, n) != n) IMPErrLong(355, IMP_ERROR, "iPos", static_cast<long>(at), -1);
  return at + n;
}

int64_t GRSReadPortableInt(FILE* fp, int64_t at, int32_t* value) {
  uint8_t b[4];
  at = ReadBytes(fp, at, b, 4);
  ToHost(b, gPortable.intBytes, value);
  return at;
}

int64_t GRSReadPortableDouble(FILE* fp, int64_t at, double* value) {
  uint8_t b[8];
  at = ReadBytes(fp, at, b, 8);
  ToHost(b, gPortable.doubleBytes, value);
  return at;
}

// Returns the next offset, or 0 when the write falls short. Records lie behind the header, so 0
// cannot be mistaken for a real position, and WriteShapes uses it to stop its chain of writes.
int64_t GRSWritePortableInt(FILE* fp, int64_t at, int32_t value) {
  uint8_t b[4];
  ToPortable(&value, gPortable.intBytes, b);
  return DKWrite(fp, b, at, 4) == 4 ? at + 4 : 0;
}

int64_t GRSWritePortableDouble(FILE* fp, int64_t at, double value) {
  uint8_t b[8];
  ToPortable(&value, gPortable.doubleBytes, b);
  return DKWrite(fp, b, at, 8) == 8 ? at + 8 : 0;
}

// ---- headers ----

struct TextField {
  // A pointer to member lets one table drive the reading and writing of both header forms. The
  // size includes a closing zero byte, and the limit counts the 14 columns of the key: a size of
  // 30 leaves 29 characters, and 14 + 29 = 43.
  std::string GRSDigHeader_t::*field;
  int offset, size;
  const char* key;
  int limit;  // of the value in a text header line
};
// The fields lie end to end in the binary header. The last ends at 122 + 73 = 195, where the scale
// begins, so changing one size moves all that follows.
const TextField kTextFields[] = {{&GRSDigHeader_t::organization, 0, 30, "ORGANIZATION:", 43},
                                 {&GRSDigHeader_t::digitDate, 30, 20, "DIGIT DATE:", 33},
                                 {&GRSDigHeader_t::digitName, 50, 20, "DIGIT NAME:", 33},
                                 {&GRSDigHeader_t::mapName, 70, 41, "MAP NAME:", 54},
                                 {&GRSDigHeader_t::mapDate, 111, 11, "MAP DATE:", 24},
                                 {&GRSDigHeader_t::other, 122, 73, "OTHER INFO:", 86}};

// Run before a header is read, so these values stand wherever the map gives none.
void GRSDefaultDigHeader(GRSDigHeader_t* h) {
  *h = GRSDigHeader_t{};
  char date[64] = {};
  IMPTime(date, 1);
  h->organization = "ZYQ";
  h->digitDate = date;
  h->digitName = "ZYQ";
}

// The scale and threshold as text: the scale's four bytes as a portable
// integer, the threshold's eight as a portable double.
std::string ScaleText(const GRSDigHeader_t& h) {
  int32_t v = 0;
  ToHost(h.scale, gPortable.intBytes, &v);
  return std::to_string(v);
}
std::string ThresholdText(const GRSDigHeader_t& h) {
  double v = 0;
  ToHost(h.threshold, gPortable.doubleBytes, &v);
  return MkName("%f", v);
}

void GRSReadDigHeader(FILE* fp, GRSDigHeader_t* h) {
  uint8_t b[kRecordsAt] = {};
  if (DKRead(fp, b, 0, kRecordsAt) != kRecordsAt) return;  // an empty map keeps the defaults
  for (const TextField& f : kTextFields) {
    const char* text = reinterpret_cast<const char*>(b + f.offset);
    // Stops at the first zero byte, or after size - 1 bytes if the field has none.
    h->*f.field = std::string(text, strnlen(text, static_cast<size_t>(f.size - 1)));
  }
  // Scale and threshold stay in portable byte order in the header and are converted only for text,
  // by ScaleText and ThresholdText. The zone and edges are not read, as GRSOpenVector resets them.
  std::memcpy(h->scale, b + 195, 4);
  std::memcpy(h->threshold, b + 235, 8);
}

// Called twice for a map written: OpenOutputs puts a first header ahead of the records, and
// GRSCloseVector overwrites it once the edges are final.
void GRSWriteDigHeader(FILE* fp, const GRSDigHeader_t& h) {
  uint8_t b[kRecordsAt] = {};
  for (const TextField& f : kTextFields) {
    const std::string& t = h.*f.field;
    // The buffer starts out zeroed and at most size - 1 bytes are copied, so each text keeps a
    // closing zero.
    std::memcpy(b + f.offset, t.data(), std::min(t.size(), static_cast<size_t>(f.size - 1)));
  }
  std::memcpy(b + 195, h.scale, 4);
  std::memcpy(b + 235, h.threshold, 8);
  ToPortable(&h.zone, gPortable.intBytes, b + 199);
  const double edges[4] = {h.west, h.east, h.south, h.north};
  // The edges go west, east, south, north at 203, 211, 219 and 227, filling the gap between the
  // zone and the threshold.
  for (int k = 0; k < 4; ++k) ToPortable(&edges[k], gPortable.doubleBytes, b + 203 + 8 * k);
  if (DKWrite(fp, b, 0, kRecordsAt) != kRecordsAt) IMPErrChar(339, IMP_ERROR, "filename", fp2name(fp));
}

bool StartsNoCase(const std::string& line, const char* key, size_t n) {
  return line.size() >= n && strncasecmp(line.c_str(), key, n) == 0;
}

// Fields whose key doesn't occur keep what the caller put there. The scan ends at the VERTI line,
// so no vertex line is taken for a header line.
void GRSReadDigAsciiHeader(const std::vector<std::string>& lines, GRSDigHeader_t* h) {
  for (const std::string& line : lines) {
    if (StartsNoCase(line, "VERTI", 5)) return;
    // Values start at column 14, behind the padded key, and are cut at the limit. A line of 14
    // characters or fewer gives an empty value.
    auto value = [&](int limit) { return line.size() > 14 ? line.substr(14, static_cast<size_t>(limit - 14)) : ""; };
    for (const TextField& f : kTextFields)
      if (StartsNoCase(line, f.key, std::strlen(f.key))) h->*f.field = value(f.limit);
    if (StartsNoCase(line, "MAP SCALE:", 10)) {
      const int32_t v = static_cast<int32_t>(std::strtol(value(86).c_str(), nullptr, 10));
      // Stored in portable order, the same form GRSReadDigHeader copies from a binary map.
      ToPortable(&v, gPortable.intBytes, h->scale);
    }
    if (StartsNoCase(line, "MAP THRESH", 10)) {
      const double v = std::strtod(value(86).c_str(), nullptr);
      ToPortable(&v, gPortable.doubleBytes, h->threshold);
    }
  }
}

// GRSCloseVector writes this text again at offset 0 over the first one. The padding keeps a line's
// length the same while an edge fits its 30 columns, so the records behind the header stay where
// they are.
std::string GRSWriteDigAsciiHeader(const GRSDigHeader_t& h) {
  std::string t;
  for (const TextField& f : kTextFields) t += MkName("%-14s%s\n", f.key, (h.*f.field).c_str());
  t += MkName("%-14s%6s\n", "MAP SCALE:", ScaleText(h).c_str());
  t += MkName("%-14s%6d\n", "ZONE:", h.zone);
  t += MkName("%-14s%30.6f\n", "WEST EDGE:", h.west);
  t += MkName("%-14s%30.6f\n", "EAST EDGE:", h.east);
  t += MkName("%-14s%30.6f\n", "SOUTH EDGE:", h.south);
  t += MkName("%-14s%30.6f\n", "NORTH EDGE:", h.north);
  t += MkName("%-14s%20s\n", "MAP THRESH:", ThresholdText(h).c_str());
  t += MkName("%-14s\n", "VERTI:");
  return t;
}

// ---- loading ----

std::string QuietText(const std::string& path) {
  // A file that is absent and one that fails to read both give an empty text, so callers need no
  // error path of their own.
  if (!DKCheck(path.c_str())) return "";
  std::string text;
  if (!IMPTrapHere([&] { text = GRSReadText(path); })) return "";
  return text;
}

void SetUnits(GRSShapes_t* s, int zone) {
  char canonical[64] = {};
  DecodeGeosys(zone != 0 ? MkName("UTM %d", zone) : "METRE", canonical);
  // The name is cut to 16 characters and closed by hand. The buffer starts zeroed, so a shorter
  // name brings its own zeros along.
  std::memcpy(s->units, canonical, 16);
  s->units[16] = '\0';
}

// Must come before the shape's vertices, since the start is taken from the vertices stored so far:
// after shapes of 3 and 4 vertices the next starts at 7. All the arrays grow together, so one
// index means one shape in each.
void AddShape(GRSShapes_t* s, int n, int type, int kind, int attribute) {
  s->counts.push_back(n);
  s->types.push_back(type);
  s->kinds.push_back(kind);
  s->attributes.push_back(attribute);
  s->first.push_back(static_cast<int64_t>(s->xy.size() / 2));
}

// With widen off the vertex is stored but leaves the extent alone. GRSMatchLabels uses that for
// area labels, so the extent covers only the map's own vertices.
void AddVertex(GRSShapes_t* s, double x, double y, bool widen) {
  s->xy.push_back(x);
  s->xy.push_back(y);
  if (!widen) return;
  if (!s->hasExtent) {
    s->xMin = s->xMax = x;
    s->yMin = s->yMax = y;
    s->hasExtent = true;
  }
  s->xMin = std::min(s->xMin, x);
  s->xMax = std::max(s->xMax, x);
  s->yMin = std::min(s->yMin, y);
  s->yMax = std::max(s->yMax, y);
}

// Lower-case letters count as records too, so that callers can step over them without ending their
// scan.
bool RecordLetter(const std::string& line) {
  return !line.empty() && (line[0] == 'A' || line[0] == 'L' || line[0] == 'a' || line[0] == 'l');
}

// Squared distance from a point to a segment. The ends must differ, as the length is divided by.
// For (5, 3) and the segment (0, 0) to (4, 0), t is 20 / 16 = 1.25, clamped to 1, so the nearest
// point is (4, 0) and the result 1 + 9 = 10.
double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  double t = ((px - ax) * dx + (py - ay) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return qx * qx + qy * qy;
}

struct LineLabel {
  double x, y;
  int category;
};

// Area labels become point shapes; each line takes the nearest line label
// left, so that a label serves one line and earlier lines choose first.
void GRSMatchLabels(GRSShapes_t* s, const std::string& labelPath) {
  // Taken before the labels are read, because area labels are appended to the same tables. The
  // matching loop below must visit only the shapes that came from the map.
  const int loaded = s->Count();
  std::vector<LineLabel> labels;
  labels.reserve(static_cast<size_t>(loaded));
  for (const std::string& line : GRSLines(QuietText(labelPath))) {
    if (!RecordLetter(line)) break;
    double x = 0, y = 0;
    int category = 0;
    // The numbers start at column 2. A record lacking any of the three is passed over, while a
    // line without a record letter ends the scan.
    if (line.size() < 3 || std::sscanf(line.c_str() + 2, "%lf %lf %d", &x, &y, &category) != 3) continue;
    if (line[0] == 'A') {
      AddShape(s, 1, 2, 'A', category);
      AddVertex(s, x, y, false);
    } else if (line[0] == 'L') {
      labels.push_back({x, y, category});
    }
  }
  for (int k = 0; k < loaded; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (s->kinds[i] == 'A') {
      // An area edge carries no category itself; that sits on the point shape made from the area's
      // label.
      s->attributes[i] = 0;
      continue;
    }
    // The pointer stays valid through the loop because no vertices are added to the table from
    // here on.
    const double* v = s->xy.data() + 2 * s->first[i];
    const int n = s->counts[i];
    double x0 = v[0], x1 = v[0], y0 = v[1], y1 = v[1];
    for (int j = 1; j < n; ++j) {
      x0 = std::min(x0, v[2 * j]), x1 = std::max(x1, v[2 * j]);
      y0 = std::min(y0, v[2 * j + 1]), y1 = std::max(y1, v[2 * j + 1]);
    }
    double best = 1e37;
    size_t chosen = labels.size();
    for (size_t l = 0; l < labels.size(); ++l) {
      // Distances are squared, so the margin is the root of the best one. With a best of 4, a
      // label more than 2 outside the line's box cannot be nearer, and its segments needn't be
      // walked.
      const double margin = std::sqrt(best);
      const LineLabel& p = labels[l];
      if (p.x < x0 - margin || p.x > x1 + margin || p.y < y0 - margin || p.y > y1 + margin) continue;
      double d = 1e37;
      for (int j = 0; j + 1 < n; ++j) {
        const double ax = v[2 * j], ay = v[2 * j + 1], bx = v[2 * j + 2], by = v[2 * j + 3];
        // Segments of no length would make SegmentDistance2 divide by zero. A line with no other
        // segments keeps d at 1e37, which is not below the starting best, and so gets no label.
        if (ax == bx && ay == by) continue;
        d = std::min(d, SegmentDistance2(p.x, p.y, ax, ay, bx, by));
      }
      // The comparison is strict, so of two equally near labels the one earlier in the list wins.
      if (d < best) best = d, chosen = l;
    }
    if (chosen == labels.size()) continue;
    s->attributes[i] = labels[chosen].category;
    // The last label fills the gap, which makes removal cheap but changes the order of the labels
    // left.
    labels[chosen] = labels.back();
    labels.pop_back();
  }
}

std::string Element(const GRSVector_t& v, const char* element) { return GRSElementPath(element, v.mapset, v.name); }

// The shapes are built in a local table and handed over at the end, so a failure on the way leaves
// the earlier ones in place. A map without text gives empty shapes.
void GRSLoadDigAscii(GRSVector_t* v) {
  GRSShapes_t s;
  const std::vector<std::string> lines = GRSLines(QuietText(Element(*v, "dig_ascii")));
  if (lines.empty()) {
    v->shapes = s;
    return;
  }
  size_t at = 0;
  for (; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (StartsNoCase(line, "VERTI", 5)) {
      // Steps past the VERTI line to the first record. Without such a line the index reaches the
      // end and no records are read.
      ++at;
      break;
    }
    if (line.compare(0, 5, "ZONE:") == 0) SetUnits(&s, line.size() > 6 ? std::atoi(line.c_str() + 6) : 0);
  }
  while (at < lines.size() && RecordLetter(lines[at])) {
    const char letter = lines[at][0];
    const long n = std::max(0L, std::strtol(lines[at].c_str() + 1, nullptr, 10));
    ++at;
    // Lower-case records add no shape, but their vertex lines are still counted off, so that the
    // next record letter is found.
    const bool live = letter == 'A' || letter == 'L';
    // The count starts at 0 and rises with each vertex read, so it matches the table even when the
    // file ends inside a record.
    if (live) AddShape(&s, 0, 1, letter, 0);
    for (long k = 0; k < n && at < lines.size(); ++k, ++at) {
      if (!live) continue;
      double y = 0, x = 0;
      // The text form has y before x, the order in which WriteShapes puts them out.
      std::sscanf(lines[at].c_str(), "%lf %lf", &y, &x);
      AddVertex(&s, x, y, true);
      ++s.counts.back();
    }
    // The type is settled only now that the real count is known: 2 for a single point, 1 for
    // anything else.
    if (live) s.types.back() = s.counts.back() == 1 ? 2 : 1;
  }
  GRSMatchLabels(&s, Element(*v, "dig_att"));
  v->shapes = s;
}

void GRSLoadDig(GRSVector_t* v) {
  GRSShapes_t s;
  const std::string path = Element(*v, "dig");
  FILE* fp = DKOpen(path.c_str(), 1, "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "fp", path.c_str());
  // Closes the file on every way out, including an error raised while reading. The trap is there
  // because a failure must not escape a destructor.
  struct Closer {
    FILE* fp;
    ~Closer() {
      IMPTrapHere([&] { DKClose(fp); });
    }
  } closer{fp};
  const int64_t size = DKSize(path.c_str());
  // A file shorter than the header has neither zone nor records, and loads as an empty map.
  if (size >= kRecordsAt) {
    int32_t zone = 0;
    GRSReadPortableInt(fp, 199, &zone);
    SetUnits(&s, zone);
  }
  // Each record is a type and a count, then all x values, then all y values. Three vertices take 8
  // + 3 * 16 = 56 bytes.
  for (int64_t at = kRecordsAt; at < size;) {
    int32_t type = 0, n = 0;
    at = GRSReadPortableInt(fp, at, &type);
    at = GRSReadPortableInt(fp, at, &n);
    // A count the rest of the file cannot hold is a short read.
    if (n < 0 || int64_t{n} * 16 > size - at) IMPErrLong(355, IMP_ERROR, "iPos", static_cast<long>(at), -1);
    if (type != 0 && type != 1) {
      // Other types add no shape; their count still tells how far to jump to the next record.
      at += int64_t{n} * 16;
      continue;
    }
    AddShape(&s, n, n == 1 ? 2 : 1, type == 0 ? 'A' : 'L', 0);
    // The count was checked against the bytes left in the file, which also bounds these
    // allocations.
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (double& x : xs) at = GRSReadPortableDouble(fp, at, &x);
    for (double& y : ys) at = GRSReadPortableDouble(fp, at, &y);
    for (int32_t k = 0; k < n; ++k) AddVertex(&s, xs[static_cast<size_t>(k)], ys[static_cast<size_t>(k)], true);
  }
  GRSMatchLabels(&s, Element(*v, "dig_att"));
  v->shapes = s;
}

// In nanoseconds, so that two changes within one second can be told apart. A file that cannot be
// examined gives 0.
int64_t ModifiedTime(const std::string& path) {
  struct stat st = {};
  if (!DKStat(path.c_str(), &st)) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void Load(GRSVector_t* v) {
  const std::string path = Element(*v, v->binary ? "dig" : "dig_ascii");
  // Taken before the file is read: a change made during the load then shows as a different time at
  // the next check and causes another load.
  v->modified = ModifiedTime(path);
  if (v->binary)
    GRSLoadDig(v);
  else
    GRSLoadDigAscii(v);
  v->loaded = true;
}

// ---- writing ----

void GRSBatchExtents(GRSDigHeader_t* h, int count, const int* counts, double** pointers, const double* buffer) {
  // Vertices come either through one pointer per shape or packed one after another in the buffer.
  // In the packed form a count of zero or less takes no room, the same rule WriteShapes follows.
  const double* next = buffer;
  for (int k = 0; k < count; ++k) {
    const double* v = pointers ? pointers[k] : next;
    for (int j = 0; j < counts[k]; ++j) {
      h->west = std::min(h->west, v[2 * j]);
      h->east = std::max(h->east, v[2 * j]);
      h->south = std::min(h->south, v[2 * j + 1]);
      h->north = std::max(h->north, v[2 * j + 1]);
    }
    if (!pointers) next += 2 * std::max(counts[k], 0);
  }
}

FILE* OpenOutput(const std::string& path) {
  FILE* fp = DKOpen(path.c_str(), 1, "w+");
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  return fp;
}

// The position belongs to the caller and moves on by the length of the text, so calls in a row
// append.
void Put(FILE* fp, int64_t* at, const std::string& text) {
  if (DKWrite(fp, text.data(), *at, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
    IMPErrChar(339, IMP_ERROR, "filename", fp2name(fp));
  *at += static_cast<int64_t>(text.size());
}

// The map gets its header at once, so that records can follow it, and the position is set to the
// first byte behind it. The header's edges are provisional until GRSCloseVector.
void OpenOutputs(GRSVector_t* v) {
  v->map = OpenOutput(Element(*v, v->binary ? "dig" : "dig_ascii"));
  if (v->binary) {
    GRSWriteDigHeader(v->map, v->header);
    v->mapPosition = kRecordsAt;
  } else {
    v->mapPosition = 0;
    Put(v->map, &v->mapPosition, GRSWriteDigAsciiHeader(v->header));
  }
  v->labels = OpenOutput(Element(*v, "dig_att"));
  v->labelPosition = 0;
}

// Fixed columns: letter at 0, x from 2, y from 17, category from 31. GRSMatchLabels reads the
// numbers back from column 2 on.
std::string LabelLine(char letter, double x, double y, int category) {
  std::string line(49, ' ');
  line[0] = letter;
  auto place = [&](size_t column, const char* text) {
    const size_t n = std::strlen(text);
    if (line.size() < column + n) line.resize(column + n, ' ');
    line.replace(column, n, text);
  };
  place(2, MkName("%13.7f", x));
  place(17, MkName("%13.7f", y));
  place(31, MkName(" %7d", category));
  return line + "\n";
}

void WriteShapes(GRSInfo_t* r, const GDBVecInfo* info, int count, const int* counts, const int* types, const int* kinds,
                 const int* attributes, double** pointers, const double* buffer) {
  GRSVector_t& v = r->vector;
  int zone = 0;
  // Any other system leaves the zone as it was, 0 for a map just opened.
  if (std::sscanf(info->geosys, "UTM %d", &zone) == 1) v.header.zone = zone;
  // Done before the outputs are opened, so the first header already has this batch's edges and not
  // the 1e37 starting values.
  GRSBatchExtents(&v.header, count, counts, pointers, buffer);
  if (!v.map) OpenOutputs(&v);
  const double* next = buffer;
  for (int k = 0; k < count; ++k) {
    const int n = counts[k];
    const double* xy = pointers ? pointers[k] : next;
    // Moves on before any shape is skipped, so the next one is still found in the packed buffer.
    if (!pointers) next += 2 * std::max(n, 0);
    if (n <= 0) continue;
    // Each optional array has a default: kind L, a type that follows from the vertex count, and
    // attribute 0, which means no label.
    const int kind = kinds ? kinds[k] : 'L';
    const int type = types ? types[k] : (n == 1 ? 2 : 1);
    const int attribute = attributes ? attributes[k] : 0;
    const bool areaLabel = kind == 'A' && n == 1;
    if (attribute != 0 && !(kind == 'A' && type == 1)) {
      // A line's label goes halfway along its first segment: (5, 2) for one starting (0, 0), (10,
      // 4). Lying on the line, it is near when GRSMatchLabels looks for it again.
      const double x = n == 1 ? xy[0] : (xy[0] + xy[2]) / 2, y = n == 1 ? xy[1] : (xy[1] + xy[3]) / 2;
      Put(v.labels, &v.labelPosition, LabelLine(kind == 'A' ? 'A' : 'L', x, y, attribute));
    }
    // An area label lives only in dig_att; loading turns it back into a point shape.
    if (areaLabel) continue;
    // A single point is written as a line of two equal vertices, with the vertex function giving
    // vertex 0 both times.
    const int written = n == 1 ? 2 : n;
    auto vertex = [&](int j) { return xy + 2 * (n == 1 ? 0 : j); };
    if (v.binary) {
      // Works on a copy, so the stored position moves only after a whole record. Once a write
      // returns 0 the remaining ones are skipped.
      int64_t at = v.mapPosition;
      at = GRSWritePortableInt(v.map, at, kind == 'A' ? 0 : 1);
      if (at) at = GRSWritePortableInt(v.map, at, written);
      for (int j = 0; at && j < written; ++j) at = GRSWritePortableDouble(v.map, at, vertex(j)[0]);
      for (int j = 0; at && j < written; ++j) at = GRSWritePortableDouble(v.map, at, vertex(j)[1]);
      if (!at) IMPErrChar(339, IMP_ERROR, "filename", fp2name(v.map));
      v.mapPosition = at;
    } else {
      std::string t = MkName("%s  %d\n", kind == 'A' ? "A" : "L", written);
      for (int j = 0; j < written; ++j) t += MkName("  %12.2f %12.2f\n", vertex(j)[1], vertex(j)[0]);
      Put(v.map, &v.mapPosition, t);
    }
  }
}

GRSInfo_t* KnownVector(FILE* fp, int number) {
  GRSInfo_t* r = GRSFind(fp);
  if (!r) IMPErrChar(number, IMP_ERROR, "fp", "");
  return r;
}

}  // namespace

void GRSOpenVector(GRSInfo_t* r, const std::string& mapset, const std::string& name, bool binary) {
  GRSVector_t& v = r->vector;
  v.segmentCount = 1;
  v.mapset = mapset;
  v.name = name;
  v.binary = binary;
  // Must precede the header reading below, which needs the byte tables.
  GRSInitPortable();
  GRSDefaultDigHeader(&v.header);
  if (binary) {
    FILE* fp = DKOpen(Element(v, "dig").c_str(), 1, "r");
    if (!fp) IMPErrChar(3, IMP_ERROR, "fp", Element(v, "dig").c_str());
    // Trapped so that the file is closed even when the header cannot be read; the defaults set
    // above then serve.
    IMPTrapHere([&] { GRSReadDigHeader(fp, &v.header); });
    DKClose(fp);
  } else {
    GRSReadDigAsciiHeader(GRSLines(QuietText(Element(v, "dig_ascii"))), &v.header);
  }
  // A map written replaces the zone and edges; its texts are kept.
  v.header.zone = 0;
  // The edges start inside out, so the first vertex written replaces all four.
  v.header.west = v.header.south = 1e37;
  v.header.east = v.header.north = -1e37;
}

void GRSCloseVector(GRSInfo_t* r) {
  GRSVector_t& v = r->vector;
  // No open map means nothing was written, so the existing files are left untouched.
  if (!v.map) return;
  // The steps run separately, so a header that cannot be written still leaves both files to be
  // closed before the failure is raised.
  IMPFirstFailure steps;
  steps.Run([&] {
    if (v.binary) {
      GRSWriteDigHeader(v.map, v.header);
    } else {
      int64_t at = 0;
      Put(v.map, &at, GRSWriteDigAsciiHeader(v.header));
    }
  });
  FILE* labels = v.labels;
  FILE* map = v.map;
  // Cleared before the closes, so that a second call returns at once even if one of them fails.
  v.labels = v.map = nullptr;
  steps.Run([&] {
    if (DKClose(labels) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  });
  steps.Run([&] {
    if (DKClose(map) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  });
  steps.Raise();
}

int GRSVectorInfo(FILE* fp, int func, int segment, GDBVecInfo* info) {
  return IMPTrapHere([&] {
    GRSInfo_t* r = KnownVector(fp, 177);
    if (func == 1) {
      // Function 1 only marks all open maps as unchecked; the next query for each compares file
      // times and loads again if they differ.
      for (GRSInfo_t* q = gGRSFiles; q; q = q->next) q->vector.checked = false;
      return;
    }
    if (func != 0) IMPErrInt(43, IMP_ERROR, "func", func, -1);
    GRSVector_t& v = r->vector;
    if (segment < 1 || segment > v.segmentCount) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
    if (!v.loaded) {
      Load(&v);
    } else if (!v.checked && ModifiedTime(Element(v, v.binary ? "dig" : "dig_ascii")) != v.modified) {
      Load(&v);
    }
    // Spares further queries the look at the file until function 1 clears the mark.
    v.checked = true;
    const GRSShapes_t& s = v.shapes;
    info->fp = fp;
    info->segment = segment;
    std::snprintf(info->geosys, sizeof info->geosys, "%s", s.units);
    info->structureCount = s.Count();
    // Includes the points made from area labels, although the extents below do not.
    info->vertexCount = static_cast<int32_t>(s.xy.size() / 2);
    info->xMin = s.xMin;
    info->yMax = s.yMax;
    info->xMax = s.xMax;
    info->yMin = s.yMin;
    info->scale = 1.0;
  })
             ? 1
             : 0;
}

int GRSVectorIO(GDBVecInfo* info, int func, int first, int count, int* vertexCounts, int* types, int* kinds,
                int* attributes, double** vertexPointers, double* vertexBuffer, int capacity) {
  int result = 0;
  IMPTrapHere([&] {
    GRSInfo_t* r = KnownVector(info ? info->fp : nullptr, 177);
    GRSVector_t& v = r->vector;
    if (info->segment < 1 || info->segment > v.segmentCount) IMPErrInt(23, IMP_ERROR, "segment", info->segment, -1);
    if (func == 1) {
      // A write of no shapes still opens the outputs, which leaves a map with a header and no
      // records.
      if (count > 0)
        WriteShapes(r, info, count, vertexCounts, types, kinds, attributes, vertexPointers, vertexBuffer);
      else if (!v.map)
        OpenOutputs(&v);
      result = count;
      return;
    }
    if (func != 0) IMPErrInt(43, IMP_ERROR, "func", func, -1);
    // Reading uses the tables as GRSVectorInfo last loaded them and loads nothing itself, so that
    // call must come first; before it there are no shapes to return.
    const GRSShapes_t& s = v.shapes;
    if (first < 0 || first >= s.Count()) return;
    int64_t used = 0;
    int k = 0;
    for (; k < count && first + k < s.Count(); ++k) {
      const size_t i = static_cast<size_t>(first + k);
      const int n = s.counts[i];
      // The capacity counts doubles, two per vertex, and only whole shapes are copied. With 20 and
      // shapes of 4, 5 and 3 vertices the third would need 24, so 2 is returned and the caller
      // goes on from there.
      if (2 * (used + n) > capacity) break;
      vertexCounts[k] = n;
      if (types) types[k] = s.types[i];
      if (kinds) kinds[k] = s.kinds[i];
      if (attributes) attributes[k] = s.attributes[i];
      if (vertexPointers) vertexPointers[k] = vertexBuffer + 2 * used;
      std::memcpy(vertexBuffer + 2 * used, s.xy.data() + 2 * s.first[i], sizeof(double) * 2 * static_cast<size_t>(n));
      used += n;
    }
    result = k;
  });
  return result;
}

FILE* GRSCreateVecFile(const char* path) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    const std::string p = path ? path : "";
    const size_t cut = p.find_last_of("/\\");
    // The path needs a directory and a name behind it; otherwise the result is null.
    if (cut == std::string::npos || cut + 1 >= p.size()) return;
    const std::string directory = p.substr(0, cut);
    const size_t before = directory.find_last_of("/\\");
    const std::string element = before == std::string::npos ? directory : directory.substr(before + 1);
    // The last directory decides: only dig and dig_ascii, in any case, can take a map.
    if (strcasecmp(element.c_str(), "dig") != 0 && strcasecmp(element.c_str(), "dig_ascii") != 0) return;
    // The empty file has to exist first, as r+ opens but does not create.
    GRSWriteText(p, "");
    fp = GRSOpen(path, "r+");
  });
  return fp;
}
