// Lookup and pseudo-colour table segments of ZYQDSK files.
//
// Classic tables keep each byte as a 4-character decimal field from data
// offset 0: 256 fields for a lookup table (type 170), 768 for a
// pseudo-colour table (type 171, reds, greens, blues). Break-point tables
// (types 172 and 173) keep one NUL-terminated line of text: the kind and
// the number of points, then the points, whole numbers as integers and
// others in exponent form.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

void CheckCall(FILE* fp, int func, int segment, int type) {
  IDBFileInfo* info = idbContentFile(fp);
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  idbRequireUpdate(fp, info, func);
  idbRequireSegment(fp, segment, type, "segnum");
}

void ClassicIO(FILE* fp, int func, int segment, int type, uint8_t* table, int bytes) {
  CheckCall(fp, func, segment, type);
  const int blocks = bytes * 4 / IDB_BLOCK;
  std::vector<char> area(static_cast<size_t>(blocks) * IDB_BLOCK);
  if (func == 1) {
    for (int i = 0; i < bytes; ++i) PrintInt(&area[static_cast<size_t>(4 * i)], "%4d", table[i]);
    IDBSegIO(fp, segment, 1, blocks, area.data(), 1);
    return;
  }
  IDBSegIO(fp, segment, 1, blocks, area.data(), 0);
  for (int i = 0; i < bytes; ++i) {
    char field[5] = {};
    std::memcpy(field, &area[static_cast<size_t>(4 * i)], 4);
    table[i] = static_cast<uint8_t>(std::atoi(field));
  }
}

// A value written in integer form: one that a 32-bit integer holds exactly.
bool Whole(double v) { return v >= -2147483648.0 && v <= 2147483647.0 && v == std::trunc(v); }

// Writes the text over as many blocks as it needs, zeros after it.
void WriteText(FILE* fp, int segment, const std::string& text) {
  const double length = static_cast<double>(text.size());
  const int blocks = static_cast<int>(std::floor((length + 511) / 512 + 0.5));
  std::vector<char> area(static_cast<size_t>(blocks) * IDB_BLOCK, '\0');
  std::memcpy(area.data(), text.data(), text.size());
  IDBSegIO(fp, segment, 1, blocks, area.data(), 1);
}

// The blank-separated tokens of the segment's text; none for an empty
// data area.
std::vector<std::string> ReadTokens(FILE* fp, int segment) {
  const int64_t length = IDBGetBinaryLength(fp, segment);
  std::vector<std::string> tokens;
  if (length <= 0) return tokens;
  std::vector<char> area(static_cast<size_t>(length) + 1, '\0');
  IDBSegIO(fp, segment, 1, static_cast<int>(length / IDB_BLOCK), area.data(), 0);
  const char* p = area.data();
  while (*p) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (p > start) tokens.emplace_back(start, p);
  }
  return tokens;
}

// The kind and count of a break-point text and whether `perPoint` tokens
// per point follow; a count the text does not hold is damage.
int Header(FILE* fp, int segment, const std::vector<std::string>& tokens, int perPoint, int* kind) {
  if (tokens.size() < 2) idbContentDamaged(fp, segment);
  *kind = std::atoi(tokens[0].c_str());
  const long n = std::strtol(tokens[1].c_str(), nullptr, 10);
  if (n < 0 || static_cast<size_t>(n) > (tokens.size() - 2) / static_cast<size_t>(perPoint))
    idbContentDamaged(fp, segment);
  return static_cast<int>(n);
}

// The text of one point of each break-point form, and its reading back
// from the tokens at `t`.
struct LutText {
  typedef GDBLutBreakPoint Point;
  enum { kType = GDB_SEG_BREAKPOINT_LUT, kTokens = 2 };
  static std::string Piece(const Point& p) {
    if (Whole(p.input) && Whole(p.output))
      return MkName(" %d %d", static_cast<int>(p.input), static_cast<int>(p.output));
    return MkName(" %24.15e %24.15e", p.input, p.output);
  }
  static void Parse(const std::string* t, Point* p) {
    p->input = std::atof(t[0].c_str());
    p->output = std::atof(t[1].c_str());
  }
};

struct PctText {
  typedef GDBPctBreakPoint Point;
  enum { kType = GDB_SEG_BREAKPOINT_PCT, kTokens = 4 };
  static std::string Piece(const Point& e) {
    if (Whole(e.value)) return MkName(" %d %d %d %d", static_cast<int>(e.value), e.red, e.green, e.blue);
    return MkName(" %24.15lf %d %d %d", e.value, e.red, e.green, e.blue);
  }
  static void Parse(const std::string* t, Point* e) {
    e->value = std::atof(t[0].c_str());
    e->red = static_cast<uint8_t>(std::atoi(t[1].c_str()));
    e->green = static_cast<uint8_t>(std::atoi(t[2].c_str()));
    e->blue = static_cast<uint8_t>(std::atoi(t[3].c_str()));
  }
};

template <class Form>
void BreakPointIO(FILE* fp, int func, int segment, int* kind, int* count, typename Form::Point** points) {
  typedef typename Form::Point Point;
  CheckCall(fp, func, segment, Form::kType);
  if (func == 1) {
    std::string text = MkName("%d %d", *kind, *count);
    for (int i = 0; i < *count; ++i) text += Form::Piece((*points)[i]);
    WriteText(fp, segment, text);
    return;
  }
  const std::vector<std::string> tokens = ReadTokens(fp, segment);
  *points = nullptr;
  *count = 0;
  if (tokens.empty()) return;
  const int n = Header(fp, segment, tokens, Form::kTokens, kind);
  Point* read = static_cast<Point*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(Point)));
  for (int i = 0; i < n; ++i) Form::Parse(&tokens[static_cast<size_t>(2 + Form::kTokens * i)], &read[i]);
  *points = read;
  *count = n;
}

}  // namespace

int IDBLutIO(FILE* fp, int func, int segment, uint8_t* table) {
  ClassicIO(fp, func, segment, GDB_SEG_LUT, table, 256);
  return 0;
}

int IDBPctIO(FILE* fp, int func, int segment, uint8_t* table) {
  ClassicIO(fp, func, segment, GDB_SEG_PCT, table, 768);
  return 0;
}

int IDBBreakPointLutIO(FILE* fp, int func, int segment, int* kind, int* count, GDBLutBreakPoint** points) {
  BreakPointIO<LutText>(fp, func, segment, kind, count, points);
  return 0;
}

int IDBBreakPointPctIO(FILE* fp, int func, int segment, int* kind, int* count, GDBPctBreakPoint** entries) {
  BreakPointIO<PctText>(fp, func, segment, kind, count, entries);
  return 0;
}
