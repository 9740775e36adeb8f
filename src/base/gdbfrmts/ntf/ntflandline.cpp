// The NTF Land-Line and Landranger contours drivers: features whose
// attributes stand in fixed columns of their own records, with points,
// lines and (Land-Line) texts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"

namespace {

// ---- Land-Line ----

const NTFFieldDef kLLPoint[] = {{"POINT_NUM", GDB_FIELD_INTEGER, "Point Number"},
                                {"ORIENT", GDB_FIELD_FLOAT, "Orientation( degrees)"},
                                {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"}};
// Positions in this table and its neighbours are the indexes LLRead uses on pasRecord, and the
// declared type decides which member it writes.
const NTFFieldDef kLLLine[] = {{"LINE_ID", GDB_FIELD_INTEGER, "Line Code"},
                               {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"}};
const NTFFieldDef kLLText[] = {{"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"},
                               {"TEXT", GDB_FIELD_STRING, "TextString"},
                               {"FONT", GDB_FIELD_INTEGER, "Font Number"},
                               {"HEIGHT", GDB_FIELD_FLOAT, "Text Height(mm)"},
                               {"ORIENT", GDB_FIELD_FLOAT, "Orientation(degrees)"}};

// The results are layer indexes and must match the order in which LLOpen adds Point, Line and
// Text.
int LLLayerOf(const std::string& line) {
  if (NTFBegins(line, "15")) return 0;
  if (NTFBegins(line, "23")) return 1;
  if (NTFBegins(line, "11")) return 2;
  return -1;
}

bool LLOpen(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  if (!NTFReadSection(file, lines, &line)) return false;
  file->multiplier = file->rawMultiplier * 0.001;
  lines->Next(&line);
  int scale = 0;
  // The scale stands in columns 31 to 39 of the second line after the section. It stays 0 if that
  // line is missing and is then handled like an unknown scale.
  if (lines->Next(&line)) scale = NTFColumnInt(line, 31, 9);
  for (int i = 0; i < 3; ++i) lines->Next(&line);
  // The scale gives the side of the square sheet in ground units: at 1250 and an origin of 400000,
  // 300000 the far corner is 400500, 300500. For any other scale the side is -1 and the far corner
  // is set to 0, 0, while the near corner remains the origin.
  const double size = scale == 1250 ? 500 : scale == 2500 ? 1000 : scale == 10000 ? 5000 : -1;
  file->minX = file->xOrigin;
  file->minY = file->yOrigin;
  file->maxX = size < 0 ? 0 : file->xOrigin + size;
  file->maxY = size < 0 ? 0 : file->yOrigin + size;
  NTFAddFields(NTFAddLayer(file, base, "-Point"), kLLPoint, 3);
  NTFAddFields(NTFAddLayer(file, base, "-Line"), kLLLine, 2);
  NTFAddFields(NTFAddLayer(file, base, "-Text"), kLLText, 5);
  NTFSetExtent(file);
  NTFIndexFeatures(file, lines, LLLayerOf);
  return true;
}

void PointFrom(GDBShape* shape, const NTFProductInfo_t* file, const std::string& geometry, int width,
               double multiplier) {
  // x starts in column 14 and y directly after it, so width 6 means columns 14-19 and 20-25, and
  // width 10 means 14-23 and 24-33. Only the column values are scaled; the origin is already in
  // ground units.
  NTFSetShapePoint(shape, file->xOrigin + NTFColumnInt(geometry, 14, width) * multiplier,
                   file->yOrigin + NTFColumnInt(geometry, 14 + width, width) * multiplier);
}

void LLRead(NTFProductInfo_t* file, int, NTFLayerKind kind, int, NTFLines* lines, GDBShape* shape) {
  std::string record, line;
  if (!lines->Next(&record)) return;
  GDBField* f = shape->pasRecord;
  // Each branch checks the descriptor again before storing anything, so a position that does not
  // lead to the expected record leaves the shape as it was passed in.
  if (kind == NTF_POINT) {
    if (!NTFBegins(record, "15")) return;
    f[0].i = NTFColumnInt(record, 3, 6);
    f[1].f = static_cast<float>(NTFColumnReal(record, 11, 6));
    f[2].i = NTFColumnInt(record, 17, 4);
    if (lines->Next(&line)) PointFrom(shape, file, line, 6, file->multiplier);
  } else if (kind == NTF_LINE) {
    if (!NTFBegins(record, "23")) return;
    f[0].i = NTFColumnInt(record, 3, 6);
    f[1].i = NTFColumnInt(record, 17, 4);
    // A missing geometry line leaves the line without new vertices but with its identifier and
    // feature code.
    if (lines->Next(&line)) NTFSetShapeVertices(shape, file, NTFReadPairs(line, 6, lines, nullptr), file->multiplier);
  } else if (kind == NTF_TEXT) {
    if (!NTFBegins(record, "11")) return;
    f[0].i = NTFColumnInt(record, 9, 4);
    const int length = std::max(NTFColumnInt(record, 13, 2), 0);
    const size_t mark = NTFMarkIndex(record);
    std::string text;
    if (mark < record.size() && record[mark] == '1') {
      // Text starts at index 14, so the characters up to the mark number mark - 14. The test keeps
      // this unsigned subtraction from wrapping when the mark comes earlier.
      const size_t room = mark > 14 ? mark - 14 : 0;
      // With a length of 70 and the mark at index 78, 64 characters are taken from this line and
      // the remaining 6 from the next.
      if (static_cast<size_t>(length) > room) {
        // The text goes on from column 3 of the continuation line.
        text = NTFColumns(record, 15, static_cast<int>(room));
        if (lines->Next(&line)) text += NTFColumns(line, 3, length - static_cast<int>(room));
      } else {
        text = NTFColumns(record, 15, length);
        // The text is complete, but the continuation line must still be used up, or it would be
        // taken for the font record read below.
        lines->Next(&line);
      }
    } else {
      // Without a continuation the text is cut off at the mark, so that a length that is too large
      // does not pull the mark into the string.
      text = NTFColumns(record, 15, std::min<int>(length, static_cast<int>(mark > 14 ? mark - 14 : 0)));
    }
    NTFSetShapeString(shape, 1, text);
    // Two more records follow in fixed order: first font, height and orientation, then the
    // position. The first must be read even if its values were not wanted, because the position is
    // found only by coming next.
    if (lines->Next(&line)) {
      f[2].i = NTFColumnInt(line, 3, 4);
      f[3].f = static_cast<float>(NTFColumnReal(line, 7, 3));
      f[4].f = static_cast<float>(NTFColumnReal(line, 11, 4));
    }
    if (lines->Next(&line)) PointFrom(shape, file, line, 6, file->multiplier);
  }
}

const NTFProduct kLandLine = {128,  "NTF Land-Line", '2',   {"Land-Line", "LAND-LINE", nullptr}, 3, 0.9996012717,
                              true, LLOpen,          LLRead};

// ---- Landranger contours ----

const NTFFieldDef kCTPoint[] = {{"POINT_NUM", GDB_FIELD_INTEGER, "Point Number"},
                                {"HEIGHT", GDB_FIELD_FLOAT, "Height( metres )"},
                                {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"}};
// VALUE sits where the point table has HEIGHT, and CTRead fills both from columns 11 to 16.
const NTFFieldDef kCTLine[] = {{"LINE_ID", GDB_FIELD_INTEGER, "Line Code"},
                               {"VALUE", GDB_FIELD_FLOAT, "Line Value"},
                               {"FEATCODE", GDB_FIELD_INTEGER, "Feature Code"}};

bool CTOpen(NTFProductInfo_t* file, NTFLines* lines, const char* base) {
  std::string line;
  if (!NTFReadSection(file, lines, &line)) return false;
  lines->Next(&line);
  // The layers are added before the pass below, in the order of the position lists it fills: 0 for
  // points and 1 for contours.
  NTFAddLayer(file, base, "-Point");
  NTFAddLayer(file, base, "-Line");
  // One pass for the positions and the largest easting and northing.
  lines->Rewind();
  // Starting from 0 means that a volume without features gets a far corner of 0, 0.
  double maxX = 0, maxY = 0;
  for (;;) {
    // Remembered before reading, because CTRead needs to start at the feature's header and not at
    // the geometry after it.
    const int64_t position = lines->Tell();
    if (!lines->Next(&line) || NTFBegins(line, "99")) break;
    const bool point = NTFBegins(line, "15"), contour = NTFBegins(line, "23");
    if (!point && !contour) continue;
    file->positions[point ? 0 : 1].push_back(position);
    if (!lines->Next(&line)) break;
    std::vector<std::pair<int, int>> pairs;
    if (point)
      pairs.emplace_back(NTFColumnInt(line, 14, 10), NTFColumnInt(line, 24, 10));
    else
      pairs = NTFReadPairs(line, 10, lines, nullptr);
    for (const auto& p : pairs) {
      // Coordinates are whole ground units and need no multiplier, matching the 1.0 that CTRead
      // passes.
      maxX = std::max(maxX, file->xOrigin + p.first);
      maxY = std::max(maxY, file->yOrigin + p.second);
    }
  }
  file->minX = file->xOrigin;
  file->minY = file->yOrigin;
  file->maxX = maxX;
  file->maxY = maxY;
  NTFSetExtent(file);
  NTFAddFields(file->layers[0], kCTPoint, 3);
  NTFAddFields(file->layers[1], kCTLine, 3);
  return true;
}

void CTRead(NTFProductInfo_t* file, int, NTFLayerKind kind, int id, NTFLines* lines, GDBShape* shape) {
  std::string record, line;
  if (!lines->Next(&record)) return;
  GDBField* f = shape->pasRecord;
  if (kind == NTF_POINT) {
    if (!NTFBegins(record, "15")) return;
    // A point is numbered by the id the caller passes in, whereas a contour takes its identifier
    // from columns 3 to 8 of its record.
    f[0].i = id;
    f[1].f = static_cast<float>(NTFColumnReal(record, 11, 6));
    f[2].i = NTFColumnInt(record, 17, 4);
    if (lines->Next(&line)) PointFrom(shape, file, line, 10, 1.0);
  } else if (kind == NTF_LINE) {
    if (!NTFBegins(record, "23")) return;
    f[0].i = NTFColumnInt(record, 3, 6);
    f[1].f = static_cast<float>(NTFColumnReal(record, 11, 6));
    f[2].i = NTFColumnInt(record, 17, 4);
    if (lines->Next(&line)) NTFSetShapeVertices(shape, file, NTFReadPairs(line, 10, lines, nullptr), 1.0);
  }
}

// kStrategiProduct lists the same OS_LANDRANGER_CONT string, so that string alone does not tell
// the two products apart.
const NTFProduct kContours = {129,  "NTF Contours", '1',   {"OS_LANDRANGER_CONT", nullptr, nullptr}, 2, 0.9996012717,
                              true, CTOpen,         CTRead};

}  // namespace

NTF_PRODUCT_SLOTS(LL, kLandLine)
NTF_PRODUCT_SLOTS(CT, kContours)
