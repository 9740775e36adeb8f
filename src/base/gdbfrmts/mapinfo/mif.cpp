// The interchange driver: companion names, the header and its columns, the sequential scan of objects with their
// clauses and MID records, the styles gathered from them, and the writing of new files with their header, objects
// and records.
#include "base/gdbfrmts/mapinfo/mif.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/mapinfo/coordsys.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Start value of extents: a minimum of +kBig over a maximum of -kBig means that nothing has been
// gathered, which is tested as minimum.x > maximum.x.
constexpr double kBig = 1e35;
constexpr double kDegree = 0.017453292519943295;
// Three degrees in radians, the step between the points of an arc.
constexpr double kArcStep = 0.05235987755982988;
// Ground units taken for one degree when style sizes are converted. MIFSetRst uses its inverse,
// 8.99e-06, so the two must change together.
constexpr double kLongLatFactor = 111194.87428468118;

// What each column of the MID record holds. The writer fills the same list with the plain numbers
// 0, 1, 2 and 5, which are C_SKIP, C_CHAR, C_INTEGER and C_FLOAT in this order.
enum Column { C_SKIP, C_CHAR, C_INTEGER, C_SMALLINT, C_DECIMAL, C_FLOAT, C_DATE, C_LOGICAL };
enum Kind { K_NONE, K_POINT, K_LINE, K_PLINE, K_REGION, K_TEXT, K_RECT, K_ROUNDRECT, K_ELLIPSE, K_ARC };

// The state of one open pair of files, linked into gFiles. Reading and writing share the record,
// and several counters mean something different in each mode.
struct MIFInfo_t {
  MIFInfo_t* next = nullptr;
  FILE* handle = nullptr;
  FILE* mif = nullptr;
  FILE* mid = nullptr;
  // 0 for a pair opened to read, 1 for a pair being created.
  int32_t mode = 0;
  int layerCount = 0;
  GDBLayer_t** layers = nullptr;
  bool wholePolygons = false;
  int version = 0;
  std::string charset = "Neutral";
  std::string delimiter = "\t";
  int headerLines = 0;
  int64_t dataOffset = 0;  // just past the "Data" line
  // One entry for each column of the file when reading, skipped ones included, so that MID values
  // keep their positions; one for each layer field when writing.
  std::vector<int> columns;
  int ringStartField = -1;
  int angleField = -1;
  int textField = -1;
  ARTStyleList_t* styles = nullptr;
  // Set when ReadObject has come to the end of the file; extents are no longer gathered after
  // that.
  bool allRead = false;
  // True once the sizes in styles have been scaled between pen units and ground units by
  // styleRatio and the units factor.
  bool stylesConverted = false;
  double styleRatio = 0;
  // When reading, the index of the last object, valid once endReached is set. When writing, the
  // last id handed out by MIFCreateShape.
  int lastObject = -1;
  bool endReached = false;
  // When reading, the object whose line is in currentLine, or -1. When writing, the last object
  // written, -1 meaning that the header is still to be written.
  int currentObject = -1;
  bool hasLine = false;
  std::string currentLine;
  // Index of the MID line read last; -1 when the file stands at its start.
  int currentRecord = -1;
  bool transform = false;
  double xMultiplier = 1, yMultiplier = 1, xDisplacement = 0, yDisplacement = 0;
  double coordsysRatio = 1.0;
  double unitsFactor = kLongLatFactor;
  ProjInfo_t projection{};
  // Set while the header holds zero bounds that FillBounds must overwrite at boundsAt.
  bool boundsPlaceholder = false;
  int64_t boundsAt = 0;
  GDBVertex minimum{kBig, kBig, kBig};
  GDBVertex maximum{-kBig, -kBig, -kBig};
  StringList metadata = nullptr;
  std::string mifPath, midPath, baseName;
  // A line read ahead that the next read hands back.
  bool pending = false;
  // The line read ahead was the end of the file, so the next read reports the end.
  bool pendingEnd = false;
  std::string pendingLine;
};

MIFInfo_t* gFiles = nullptr;

// Promote brings the matching record to the head of the list, which is why gFiles is the answer.
// The order of the list therefore changes with each lookup of another file.
MIFInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
MIFInfo_t* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

bool Near0(double v) { return std::fabs(v) < 1e-9; }
bool BeginsNoCase(const char* text, const char* word) { return strncasecmp(text, word, std::strlen(word)) == 0; }

// ---- names ----

struct Names {
  std::string mif, mid, base;
};

// The companions replace the given extension: "MIF" or "MID" exactly give
// the upper-case pair, any other (or none) the lower-case one.
Names NamesOf(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = p.rfind('.');
  // A dot in a folder name is no extension: "a.b/roads" gives "a.b/roads.mif".
  const bool hasExtension = dot != std::string::npos && dot >= start;
  const std::string stem = hasExtension ? p.substr(0, dot) : p;
  const std::string extension = hasExtension ? p.substr(dot + 1) : "";
  // Mixed case such as "Mif" counts as lower case here.
  const bool upper = extension == "MIF" || extension == "MID";
  Names n;
  n.mif = stem + (upper ? ".MIF" : ".mif");
  n.mid = stem + (upper ? ".MID" : ".mid");
  n.base = stem.substr(start);
  return n;
}

// ---- lines ----

// The next line of the .mif file (or the one read ahead); false at the end.
bool NextLine(MIFInfo_t* r, std::string* line) {
  if (r->pending) {
    r->pending = false;
    if (r->pendingEnd) return false;
    *line = r->pendingLine;
    return true;
  }
  const char* text = DKReadLine(r->mif);
  if (!text) return false;
  *line = text;
  return true;
}

// Keeps one line, or the end of the file when line is null, for the next NextLine. There is a
// single slot, so a second call before that read replaces the first line.
void PushBack(MIFInfo_t* r, const std::string* line) {
  r->pending = true;
  r->pendingEnd = line == nullptr;
  if (line) r->pendingLine = *line;
}

// Words of an object or clause line: split at blanks, tabs, commas and
// parentheses, a double-quoted text (quotes kept) being one word.
std::vector<std::string> Words(const std::string& line, size_t most) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (size_t i = 0; i <= line.size() && words.size() < most; ++i) {
    const char c = i < line.size() ? line[i] : '\0';
    if (quoted) {
      // A quote left open runs to the end of the line, and its text is still added as the last
      // word below.
      if (!c) break;
      word += c;
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          // Both quotes of a doubled pair are kept, because MIFQuotedText later turns them into
          // one.
          word += '"';
          ++i;
        } else {
          quoted = false;
        }
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      word += c;
      continue;
    }
    if (!c || std::strchr(" \t,()\r\n", c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  // The word limit applies here too, so a caller never gets more than it asked for. FONT
  // ("Arial",0,12,255) with a limit of 5 gives FONT, "Arial", 0, 12 and 255.
  if (!word.empty() && words.size() < most) words.push_back(word);
  return words;
}

const struct {
  const char* word;
  Kind kind;
} kObjects[] = {{"NONE", K_NONE},           {"POINT", K_POINT},    {"LINE", K_LINE}, {"PLINE", K_PLINE},
                {"REGION", K_REGION},       {"ARC", K_ARC},        {"TEXT", K_TEXT}, {"RECT", K_RECT},
                {"ROUNDRECT", K_ROUNDRECT}, {"ELLIPSE", K_ELLIPSE}};

// The kind of an object line, -1 for any other line.
int ObjectKind(const std::string& line) {
  // The word must stand at the very start of the line. Indented clause and coordinate lines
  // therefore do not count as objects, which is what the scan for the next object rests on.
  for (const auto& o : kObjects)
    if (BeginsNoCase(line.c_str(), o.word)) return o.kind;
  return -1;
}

// A missing word counts as 0, as does one that is no number.
double Number(const std::vector<std::string>& w, size_t i) { return i < w.size() ? std::atof(w[i].c_str()) : 0.0; }

// Scales first and shifts afterwards: with multiplier 0.001 and displacement 500, an x of 2000
// becomes 502.
GDBVertex Transformed(const MIFInfo_t* r, double x, double y) {
  if (r->transform) {
    x = x * r->xMultiplier + r->xDisplacement;
    y = y * r->yMultiplier + r->yDisplacement;
  }
  return GDBVertex{x, y, 0};
}

// Raises the error for a file that ends inside an object. The traps in MIFGetShape and
// MIFGetNextShapeId turn it into null or -1; impexrc keeps the promise not to return.
[[noreturn]] void Truncated() {
  IMPError(11, IMP_ERROR, "%s", NLSLookup("@MIFfileCorruptedOrTruncated:MIF file corrupted or truncated.\n"));
  impexrc(11, IMP_ERROR, 0);
}

// ---- header ----

void ReadTransform(MIFInfo_t* r, const std::string& line) {
  // The keyword's nine characters are cut off; the caller has already matched them, so the line is
  // long enough.
  std::vector<std::string> w = Words(line.substr(9), 4);
  if (w.size() < 4) return;
  double v[4];
  for (size_t i = 0; i < 4; ++i) v[i] = std::atof(w[i].c_str());
  // A multiplier of zero would put all points on one line, so it is read as 1.
  r->xMultiplier = Near0(v[0]) ? 1 : v[0];
  r->yMultiplier = Near0(v[1]) ? 1 : v[1];
  r->xDisplacement = Near0(v[2]) ? 0 : v[2];
  r->yDisplacement = Near0(v[3]) ? 0 : v[3];
  r->transform = true;
}

// One column line; answers whether the column became a field.
bool ReadColumn(MIFInfo_t* r, GDBLayer_t* layer, const std::string& line, int index) {
  std::vector<std::string> w;
  {
    std::string word;
    for (size_t i = 0; i <= line.size() && w.size() < 2; ++i) {
      const char c = i < line.size() ? line[i] : '\0';
      // An opening parenthesis ends the type but not the name, so "NAME char(20)" gives NAME and
      // char.
      if (!c || c == ' ' || c == '\t' || (c == '(' && !w.empty())) {
        if (!word.empty()) w.push_back(word);
        word.clear();
        if (c == '(') break;
        continue;
      }
      word += c;
    }
  }
  const std::string name = w.empty() ? "" : w[0];
  const std::string type = w.size() > 1 ? w[1] : "";
  int kind = C_SKIP, fieldType = 0;
  const struct {
    const char* prefix;
    int kind, field;
  } kTypes[] = {{"char", C_CHAR, GDB_FIELD_STRING},          {"integer", C_INTEGER, GDB_FIELD_INTEGER},
                {"smallint", C_SMALLINT, GDB_FIELD_INTEGER}, {"logical", C_LOGICAL, GDB_FIELD_INTEGER},
                {"decimal", C_DECIMAL, GDB_FIELD_DOUBLE},    {"float", C_FLOAT, GDB_FIELD_DOUBLE},
                {"date", C_DATE, GDB_FIELD_STRING}};
  // The type is matched by its first letters whatever their case. A type that matches none leaves
  // the column skipped.
  for (const auto& t : kTypes)
    if (BeginsNoCase(type.c_str(), t.prefix)) {
      kind = t.kind;
      fieldType = t.field;
      break;
    }
  // AddDriverFields adds fields of these names, filled from the objects themselves, so columns of
  // the same name are not taken from the MID file.
  for (const char* own : {"Angle", "TextString", "RingStart"})
    if (strcasecmp(name.c_str(), own) == 0) kind = C_SKIP;
  // The entry is stored for skipped columns as well, since StoreRecord walks this list side by
  // side with the MID values.
  r->columns[static_cast<size_t>(index)] = kind;
  if (kind == C_SKIP || name.empty()) {
    r->columns[static_cast<size_t>(index)] = C_SKIP;
    Debug("MIF: Skipping column %d.\n", index);
    return false;
  }
  GDBAddAttInfo(layer, name.c_str(), fieldType, nullptr);
  const size_t open = line.find('(', line.find(type));
  if ((kind == C_CHAR || kind == C_DECIMAL) && open != std::string::npos) {
    int width = 0, decimals = 0;
    // One number is enough: char(20) gives width 20, decimal(10,2) gives width 10 and 2 decimals.
    // The format goes to the field just added, the last one of the layer.
    if (std::sscanf(line.c_str() + open, "(%d,%d", &width, &decimals) >= 1 && width > 0)
      GDBSetFieldFormat(layer, layer->nFields - 1,
                        GDBGenFieldFormat(fieldType, width, kind == C_DECIMAL ? decimals : 0, 0));
  }
  return true;
}

// Reads the clauses up to the Data line, filling the record's settings and the layer's fields.
// Lines read too far are handed back with PushBack, so each clause starts with a fresh NextLine.
// Errors are raised to the trap in MIFOpen.
void ReadHeader(MIFInfo_t* r, GDBLayer_t* layer) {
  std::string line;
  if (!NextLine(r, &line) || !BeginsNoCase(line.c_str(), "Version "))
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@InvalidMIFheader:Invalid MIF header.\n"));
  r->version = std::atoi(line.c_str() + 7);
  r->headerLines = 1;
  for (;;) {
    if (!NextLine(r, &line))
      IMPError(11, IMP_ERROR, NLSLookup("@InvalidMIFheaderInfoAtLine_NUM_:Invalid MIF header information at line %d\n"),
               r->headerLines);
    if (BeginsNoCase(line.c_str(), "DATA")) break;
    ++r->headerLines;
    const char* l = line.c_str();
    if (BeginsNoCase(l, "DELIMITER")) {
      r->delimiter = MIFQuotedText(l + 9);
      // StoreRecord uses the first character of the delimiter, so an empty one is replaced by a
      // tab.
      if (r->delimiter.empty()) r->delimiter = "\t";
    } else if (BeginsNoCase(l, "Charset ")) {
      r->charset = MIFQuotedText(l + 8);
    } else if (BeginsNoCase(l, "UNIQUE") || BeginsNoCase(l, "INDEX")) {
    } else if (std::strstr(l, "Coordsys") || std::strstr(l, "CoordSys") || BeginsNoCase(l, "COORDSYS")) {
      const char* next = l;
      // The clause reader takes its lines straight from the file. That keeps step because NextLine
      // has just emptied the read-ahead slot; the line that ended the clause is pushed back for
      // the next turn of the loop.
      _MIFProcessCOORDSYS(r->mif, &r->projection, r->coordsysRatio, &next);
      std::string after = next ? next : "";
      PushBack(r, next ? &after : nullptr);
    } else if (BeginsNoCase(l, "TRANSFORM")) {
      ReadTransform(r, line);
    } else if (BeginsNoCase(l, "COLUMNS")) {
      const int n = std::max(0, std::atoi(l + 7));
      // Columns that are announced but not reached stay skipped.
      r->columns.assign(static_cast<size_t>(n), C_SKIP);
      int found = 0;
      for (int c = 0; c < n; ++c) {
        if (!NextLine(r, &line)) break;
        if (BeginsNoCase(line.c_str(), "DATA")) {
          // Data came before the announced number of columns. The line is handed back to the outer
          // loop, and the count is reported below.
          PushBack(r, &line);
          break;
        }
        ++r->headerLines;
        ReadColumn(r, layer, line, c);
        ++found;
      }
      if (found < n)
        IMPError(11, IMP_ERROR,
                 NLSLookup("@InvalidMIFheaderNumOfColShouldBe_NUM_AndFound_NUM_:Invalid MIF header: Number of "
                           "columns should\nbe %d; but found only %d column definitions.\n"),
                 n, found);
    }
  }
  // Data was the last line read, so the file stands at the first object. Rewind returns to this
  // place.
  r->dataOffset = static_cast<int64_t>(ftello(r->mif));
}

// Appends the three fields that objects fill themselves. It must run after ReadHeader: the file's
// own columns have to take the first field numbers, because StoreRecord counts fields from 0.
void AddDriverFields(MIFInfo_t* r, GDBLayer_t* layer) {
  const int k = layer->nFields;
  GDBAddAttInfo(layer, "Angle", GDB_FIELD_FLOAT, nullptr);
  GDBAddAttInfo(layer, "TextString", GDB_FIELD_STRING, nullptr);
  // A counted list starts with its length, so a single 0 is an empty list.
  int32_t one[1] = {0};
  GDBField empty;
  empty.l = one;
  GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, &empty);
  r->angleField = layer->nAngleField = k;
  r->textField = layer->nTextField = k + 1;
  r->ringStartField = layer->nRingStartField = k + 2;
}

// ---- styles ----

struct Clauses {
  double penWidth = 1.0;
  int penPattern = 2;
  int brushPattern = 1;
  int color = 0;
  int brushColor = 16777215;
  std::string font;
  bool hasFont = false;
  double spacing = 1.0;
};

// Enters the style of one object in the style list. K_NONE objects have no look, and without a
// list or hook nothing is done.
void FindStyle(MIFInfo_t* r, int kind, const Clauses& c, double textHeight) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (!r->styles || !hooks.FindOrInsertStyle || kind == K_NONE) return;
  double s = c.penWidth;
  if (r->stylesConverted) {
    // The list has already been scaled, so a style found later must get the same two factors. The
    // text height is measured in coordinates and takes the units factor alone.
    s *= r->unitsFactor * r->styleRatio;
    textHeight *= r->unitsFactor;
  }
  const char* sizeNames[] = {"Width", "Scale", "Diameter", "Step", "Space-Length", "Dash-Length"};
  // The sizes follow sizeNames in order. A pen width of 2 gives 2, 2 and 2, then a step and space
  // of 4 and a dash of 6.
  const double sizes[] = {s, s, s, 2 * s, 2 * s, 3 * s};
  // PenPattern writes 2, 10 and 13 for these three kinds, which are read back as the same kinds.
  const char* lineKind = c.penPattern < 3 ? "Line - Solid" : c.penPattern == 10 ? "Line - Dotted" : "Line - Dash";
  switch (kind) {
    case K_POINT:
      hooks.FindOrInsertStyle(r->styles, "Point - Symbol", c.color, 6, sizeNames, sizes, nullptr);
      break;
    case K_LINE:
    case K_PLINE:
    case K_ARC:
      hooks.FindOrInsertStyle(r->styles, lineKind, c.color, 6, sizeNames, sizes, nullptr);
      break;
    case K_REGION:
    case K_RECT:
    case K_ROUNDRECT:
    case K_ELLIPSE:
      // A filled area takes the brush colour; below pattern 2 there is no fill and the outline's
      // pen is used as a line style.
      if (c.brushPattern >= 2)
        hooks.FindOrInsertStyle(r->styles, "Polygon - Fill", c.brushColor, 0, nullptr, nullptr, nullptr);
      else
        hooks.FindOrInsertStyle(r->styles, lineKind, c.color, 6, sizeNames, sizes, nullptr);
      break;
    case K_TEXT: {
      const char* names[] = {"Size"};
      hooks.FindOrInsertStyle(r->styles, "Vector - Text", c.color, 1, names, &textHeight,
                              c.hasFont ? c.font.c_str() : "Font 1");
      break;
    }
    default:
      break;
  }
}

// ---- objects ----

void AccumulateExtents(GDBVertex* minimum, GDBVertex* maximum, const GDBShape* shape) {
  if (!shape || shape->nVertices <= 0) return;
  // The box starts inverted, so the first vertex sets both of its corners.
  GDBVertex lo{kBig, kBig, kBig}, hi{-kBig, -kBig, -kBig};
  for (int i = 0; i < shape->nVertices; ++i) {
    const GDBVertex& v = shape->pasVertices[i];
    lo.x = std::min(lo.x, v.x);
    lo.y = std::min(lo.y, v.y);
    lo.z = std::min(lo.z, v.z);
    hi.x = std::max(hi.x, v.x);
    hi.y = std::max(hi.y, v.y);
    hi.z = std::max(hi.z, v.z);
  }
  // Only extents that hold nothing yet are replaced: a box merged into
  // extents that happen to start at the origin keeps what came before.
  if (minimum->x > maximum->x) {
    *minimum = lo;
    *maximum = hi;
    return;
  }
  minimum->x = std::min(minimum->x, lo.x);
  minimum->y = std::min(minimum->y, lo.y);
  minimum->z = std::min(minimum->z, lo.z);
  maximum->x = std::max(maximum->x, hi.x);
  maximum->y = std::max(maximum->y, hi.y);
  maximum->z = std::max(maximum->z, hi.z);
}

// The vertices of a shape that has none yet.
void SetVertices(const GDBLayer_t* layer, GDBShape* shape, const std::vector<GDBVertex>& v) {
  // An object with no usable coordinates stays a shape without vertices.
  if (!v.empty()) GDBAddRingToShape(layer, shape, v.data(), static_cast<int>(v.size()));
}

// The sections of a REGION or PLINE object; with keep the vertices and
// ring starts are gathered, else they are only read past.
void ReadPolyObject(MIFInfo_t* r, const std::vector<std::string>& w, bool keep, std::vector<GDBVertex>* vertices,
                    std::vector<int32_t>* starts) {
  // Four openings are understood: "REGION n", "PLINE MULTIPLE n", "PLINE n" with the vertex count
  // on the line, and a bare "PLINE" whose count stands on the next line.
  int sections = 1;
  int known = 0;
  if (BeginsNoCase(w[0].c_str(), "REGION")) {
    sections = w.size() > 1 ? std::atoi(w[1].c_str()) : 0;
  } else if (w.size() >= 3 && strcasecmp(w[1].c_str(), "MULTIPLE") == 0) {
    sections = std::atoi(w[2].c_str());
  } else if (w.size() >= 2) {
    known = std::atoi(w[1].c_str());
    if (known < 1) return;
  }
  if (sections < 1) return;
  std::string line;
  for (int s = 0; s < sections; ++s) {
    int count = known;
    // Only a first section with a count on the object line goes without a count line of its own.
    if (s > 0 || count < 1) {
      for (;;) {
        if (!NextLine(r, &line)) Truncated();
        if (line.find_first_not_of(" \t") != std::string::npos) break;
      }
      count = std::atoi(line.c_str());
    }
    // The first section is known to start at 0 and is not listed: sections of 5 and 4 vertices
    // give the single start 5.
    if (keep && s > 0) starts->push_back(static_cast<int32_t>(vertices->size()));
    for (int k = 0; k < count; ++k) {
      if (!NextLine(r, &line)) Truncated();
      // When passing over an object the vectors are null, so this test must come before they are
      // used.
      if (!keep) continue;
      double x = 0, y = 0;
      std::sscanf(line.c_str(), "%lf %lf", &x, &y);
      vertices->push_back(Transformed(r, x, y));
    }
  }
}

// Reads on to the next object line: it becomes the current line and the
// current object grows by one; at the end there is none.
bool AdvanceToObject(MIFInfo_t* r) {
  std::string line;
  while (NextLine(r, &line)) {
    // Clauses and coordinates of the object just left are passed over here.
    if (ObjectKind(line) < 0) continue;
    r->currentLine = line;
    r->hasLine = true;
    ++r->currentObject;
    return true;
  }
  return false;
}

// Called when a scan, not a read, runs off the end. It fixes the number of the last object but
// leaves allRead alone, because objects passed over have given no extents or styles.
void EndReached(MIFInfo_t* r) {
  r->lastObject = r->currentObject;
  r->endReached = true;
  r->currentObject = -1;
  r->hasLine = false;
  r->currentLine.clear();
}

// Goes back to the first object. The line read ahead belongs to the old position and is dropped;
// lastObject and endReached stay, as they hold for the file and not for the position.
void Rewind(MIFInfo_t* r) {
  fseeko(r->mif, static_cast<off_t>(r->dataOffset), SEEK_SET);
  r->pending = false;
  r->currentObject = -1;
  r->hasLine = false;
}

// Positions the scan on object i (-1: the one after the current); the
// object's index, or -1 when there is none.
int SeekObject(MIFInfo_t* r, int i) {
  if (i < 0) i = r->currentObject + 1;
  // After ReadObject the scan already stands on the next object, so reading in order needs no
  // seek.
  if (r->hasLine && i == r->currentObject) return i;
  if (r->endReached && i > r->lastObject) return -1;
  // Lines can only be read forwards, so an earlier object means starting again from the first.
  if (!r->hasLine || i < r->currentObject) Rewind(r);
  while (r->currentObject < i) {
    if (r->hasLine &&
        (BeginsNoCase(r->currentLine.c_str(), "REGION ") || BeginsNoCase(r->currentLine.c_str(), "PLINE "))) {
      const std::vector<std::string> w = Words(r->currentLine, 7);
      // The sections are read past without being stored, so the file stands behind the coordinates
      // before the next object line is looked for.
      ReadPolyObject(r, w, false, nullptr, nullptr);
    }
    if (!AdvanceToObject(r)) {
      EndReached(r);
      return -1;
    }
  }
  return r->currentObject;
}

std::string UnescapeText(const std::string& text, int* lines) {
  std::string out;
  *lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++*lines;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void SetText(GDBShape* shape, int field, const std::string& text) {
  if (field < 0) return;
  // The record owns its string, so the old one is freed before the new one takes its place.
  GDBFieldFree(GDB_FIELD_STRING, &shape->pasRecord[field]);
  shape->pasRecord[field].s = _HString(text.c_str());
}

// Takes over one clause line if it has enough words; unknown or short clauses are ignored. height
// is changed in place, so it must already hold the height of one line of text.
void ApplyClause(const std::vector<std::string>& w, Clauses* c, GDBShape* shape, int angleField, double* height) {
  if (w.empty()) return;
  const char* name = w[0].c_str();
  if (strcasecmp(name, "PEN") == 0 && w.size() >= 4) {
    c->penWidth = std::atof(w[1].c_str());
    c->penPattern = std::atoi(w[2].c_str());
    c->color = std::atoi(w[3].c_str());
  } else if (strcasecmp(name, "BRUSH") == 0 && w.size() >= 3) {
    c->brushPattern = std::atoi(w[1].c_str());
    c->brushColor = std::atoi(w[2].c_str());
  } else if (strcasecmp(name, "SYMBOL") == 0 && w.size() >= 4) {
    c->color = std::atoi(w[2].c_str());
    // The writer multiplies the symbol size by 0.7937, the inverse of this factor, so 12 becomes
    // about 15.12 here and 12 again on writing.
    c->penWidth = std::atof(w[3].c_str()) * 1.2599206349206347;
  } else if (strcasecmp(name, "ANGLE") == 0 && w.size() >= 2) {
    // The file holds degrees, the Angle field radians.
    if (angleField >= 0) shape->pasRecord[angleField].f = static_cast<float>(std::atof(w[1].c_str()) * kDegree);
  } else if (strcasecmp(name, "FONT") == 0 && w.size() >= 5) {
    c->font = MIFQuotedText(w[1].c_str());
    c->hasFont = true;
    c->color = std::atoi(w[4].c_str());
  } else if (strcasecmp(name, "SPACING") == 0 && w.size() >= 2) {
    const double s = std::atof(w[1].c_str());
    // The box height includes the line spacing: 30 at a spacing of 1.5 leaves a text height of 20.
    if (s > 1) *height /= s;
  }
}

// Makes points on the ellipse inside the box of words 1 to 4. The corners are transformed first,
// so scaling and shifting are part of the radii and the centre.
void EllipsePoints(const MIFInfo_t* r, const std::vector<std::string>& w, bool arc, double a1, double a2,
                   std::vector<GDBVertex>* v) {
  const GDBVertex p1 = Transformed(r, Number(w, 1), Number(w, 2));
  const GDBVertex p2 = Transformed(r, Number(w, 3), Number(w, 4));
  const double rx = (p2.x - p1.x) / 2, ry = (p2.y - p1.y) / 2;
  auto at = [&](double t) { return GDBVertex{(std::cos(t) + 1) * rx + p1.x, (std::sin(t) + 1) * ry + p1.y, 0}; };
  if (!arc) {
    // 121 points at three degrees each; the last, at 360, closes the curve on the first.
    for (int k = 0; k <= 120; ++k) v->push_back(at(k * 3 * kDegree));
    return;
  }
  while (a2 < a1) a2 += 360;
  // An arc from 270 to 90 has its end raised to 450 above, so it spans 180 degrees and gets 1 + 60
  // = 61 points. A very short arc still gets two, enough for a line.
  const int count = std::max(2, 1 + static_cast<int>((a2 - a1) / 3));
  for (int k = 0; k < count; ++k) v->push_back(at(a1 * kDegree + k * kArcStep));
}

// Builds the current object into the shape, reads its clauses, gathers
// its style and moves on to the next object.
void ReadObject(MIFInfo_t* r, GDBShape* shape) {
  // Seven words cover the longest object line, an ARC with its box and both angles.
  const std::vector<std::string> w = Words(r->currentLine, 7);
  const int kind = ObjectKind(r->currentLine);
  std::vector<GDBVertex> v;
  double height = 1.0;
  std::string line;
  switch (kind) {
    case K_POINT:
      if (w.size() >= 3) v.push_back(Transformed(r, Number(w, 1), Number(w, 2)));
      break;
    case K_LINE:
      if (w.size() >= 5) {
        v.push_back(Transformed(r, Number(w, 1), Number(w, 2)));
        v.push_back(Transformed(r, Number(w, 3), Number(w, 4)));
      }
      break;
    case K_RECT:
    case K_ROUNDRECT:
      // The box becomes a closed ring of five vertices. A ROUNDRECT gets the same square corners,
      // and its radius line is later passed over as an unknown clause.
      if (w.size() >= 5) {
        const double x1 = Number(w, 1), y1 = Number(w, 2), x2 = Number(w, 3), y2 = Number(w, 4);
        v = {Transformed(r, x1, y1), Transformed(r, x1, y2), Transformed(r, x2, y2), Transformed(r, x2, y1),
             Transformed(r, x1, y1)};
      }
      break;
    case K_ELLIPSE:
      if (w.size() >= 5) EllipsePoints(r, w, false, 0, 360, &v);
      break;
    case K_ARC:
      if (w.size() >= 5) {
        double a1 = 0, a2 = 360;
        if (w.size() >= 7) {
          a1 = Number(w, 5);
          a2 = Number(w, 6);
        } else if (NextLine(r, &line)) {
          // The angles may stand on their own line. A line without two numbers is a clause or the
          // next object and is handed back.
          if (std::sscanf(line.c_str(), "%lf %lf", &a1, &a2) < 2) PushBack(r, &line);
        }
        EllipsePoints(r, w, true, a1, a2, &v);
      }
      break;
    case K_PLINE:
    case K_REGION: {
      std::vector<int32_t> starts;
      ReadPolyObject(r, w, true, &v, &starts);
      if (r->ringStartField >= 0) {
        GDBField& f = shape->pasRecord[r->ringStartField];
        GDBFieldFree(GDB_FIELD_COUNTED_INT, &f);
        // The list starts with its length, so it needs one place more than there are starts.
        // Sections of 5 and 4 vertices give 1, 5.
        f.l = static_cast<int32_t*>(std::malloc((starts.size() + 1) * sizeof(int32_t)));
        f.l[0] = static_cast<int32_t>(starts.size());
        for (size_t k = 0; k < starts.size(); ++k) f.l[k + 1] = starts[k];
      }
      break;
    }
    case K_TEXT: {
      std::string text;
      // The string may follow the keyword or stand alone on the next line.
      if (w.size() >= 2 && w[1][0] == '"') {
        text = MIFQuotedText(w[1].c_str());
      } else if (NextLine(r, &line)) {
        text = MIFQuotedText(line.c_str());
      }
      int lines = 1;
      text = UnescapeText(text, &lines);
      SetText(shape, r->textField, text);
      double b[4];
      if (NextLine(r, &line)) {
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]) == 4) {
          const GDBVertex p1 = Transformed(r, b[0], b[1]);
          const GDBVertex p2 = Transformed(r, b[2], b[3]);
          // The corner is chosen after the transform, because a negative multiplier swaps the
          // sides of the box.
          v.push_back(GDBVertex{std::min(p1.x, p2.x), std::min(p1.y, p2.y), 0});
          // A box 30 high with three lines of text gives a height of 10 for each line.
          height = std::fabs(p2.y - p1.y) / lines;
        } else {
          PushBack(r, &line);
        }
      }
      break;
    }
    default:
      break;
  }
  SetVertices(r->layers[0], shape, v);
  // Rereading objects after a full pass could add nothing to the extents, so they are left alone
  // then.
  if (!r->allRead) AccumulateExtents(&r->minimum, &r->maximum, shape);
  Clauses c;
  bool next = false;
  // Reads clauses up to the next object line, which is the only sign that this object has ended.
  // The style can be entered only after that, because its clauses come last.
  while (NextLine(r, &line)) {
    if (ObjectKind(line) >= 0) {
      next = true;
      break;
    }
    ApplyClause(Words(line, 5), &c, shape, r->angleField, &height);
  }
  FindStyle(r, kind, c, height);
  if (next) {
    // The line already read becomes the current one, so the scan now stands on the next object.
    r->currentLine = line;
    ++r->currentObject;
    return;
  }
  // The end of the file resets the scan as EndReached does, and in addition marks the objects as
  // read and passes the gathered extents to the layer, unless no vertex was found.
  r->lastObject = r->currentObject;
  r->endReached = true;
  r->allRead = true;
  r->currentObject = -1;
  r->hasLine = false;
  r->currentLine.clear();
  GDBLayer_t* layer = r->layerCount > 0 ? r->layers[0] : nullptr;
  if (layer && r->minimum.x <= r->maximum.x) _GDBSetExtents(layer, &r->minimum, &r->maximum);
}

// ---- MID records ----

std::vector<std::string> SplitRecord(const std::string& line, char delimiter) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (char c : line) {
    // A doubled quote switches twice and so changes nothing. The quotes stay in the field: "a,b",3
    // split at commas gives "a,b" with its quotes and 3.
    if (c == '"') quoted = !quoted;
    if (c == delimiter && !quoted) {
      fields.push_back(field);
      field.clear();
      continue;
    }
    field += c;
  }
  // The last field has no delimiter behind it, so even an empty line gives one field.
  fields.push_back(field);
  return fields;
}

// Finds line i of the MID file, which belongs to object i. Without a MID file the answer is false
// and the shape keeps its initial values.
bool ReadMIDRecord(MIFInfo_t* r, int i, std::string* line) {
  if (!r->mid) return false;
  if (r->endReached && i > r->lastObject) return false;
  // The text of the last record is not kept, so asking for the same one again also starts from the
  // top.
  if (r->currentRecord >= i) {
    fseeko(r->mid, static_cast<off_t>(0), SEEK_SET);
    r->currentRecord = -1;
  }
  while (r->currentRecord < i) {
    const char* text = DKReadLine(r->mid);
    if (!text) {
      // The position is put back before the error is raised, so that a later call finds file and
      // counter in step.
      fseeko(r->mid, static_cast<off_t>(0), SEEK_SET);
      r->currentRecord = -1;
      IMPError(11, IMP_ERROR,
               NLSLookup("@_FLN_GotUnexpectedEOF:%s: Got unexpected End of File\nMID file may be corrupted or "
                         "truncated.\n"),
               r->midPath.c_str());
    }
    ++r->currentRecord;
    if (r->currentRecord == i) *line = text;
  }
  return true;
}

void StoreRecord(MIFInfo_t* r, GDBLayer_t* layer, GDBShape* shape, int i, const std::string& line) {
  const std::vector<std::string> values = SplitRecord(line, r->delimiter[0]);
  const size_t n = r->columns.size();
  // A short record is a warning only; the fields without a value keep what they had.
  if (values.size() < n)
    IMPError(11, IMP_WARNING,
             NLSLookup("@_FLN_AtLine_NUM_CorruptWrongNumColShould_NUM_:%s at line %d: File may be corrupt.\nWrong "
                       "number of columns (should be %d).\n"),
             r->midPath.c_str(), i + 1, static_cast<int>(n));
  int field = 0;
  for (size_t c = 0; c < n; ++c) {
    const int kind = r->columns[c];
    if (kind == C_SKIP) continue;
    // The field number moves on for each column that is kept, before the checks below, so a
    // missing value doesn't shift the later ones. With the columns char, skipped and integer,
    // value 2 goes to field 1.
    const int f = field++;
    if (c >= values.size() || f >= layer->nFields) continue;
    const std::string& value = values[c];
    GDBField& out = shape->pasRecord[f];
    switch (kind) {
      case C_CHAR:
        GDBFieldFree(GDB_FIELD_STRING, &out);
        out.s = _HString(MIFQuotedText(value.c_str()).c_str());
        break;
      case C_DATE:
        GDBFieldFree(GDB_FIELD_STRING, &out);
        // A date stays text, exactly as it stands in the file.
        out.s = _HString(value.c_str());
        break;
      case C_INTEGER:
      case C_SMALLINT:
        out.i = static_cast<int32_t>(std::atol(value.c_str()));
        break;
      case C_DECIMAL:
      case C_FLOAT:
        out.d = std::atof(value.c_str());
        break;
      case C_LOGICAL: {
        const size_t at = value.find_first_not_of(" \t");
        out.i = at != std::string::npos && (value[at] == 'T' || value[at] == 't') ? 1 : 0;
        break;
      }
      default:
        break;
    }
  }
}

// ---- writing ----

std::string ColumnName(const char* name) {
  std::string n = name ? name : "";
  // Names are held to 31 characters. A leading digit gets an underscore in front, "1st" becoming
  // "_1st", but replaces the digit when the name is already full.
  if (n.size() > 31) n.resize(31);
  if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0]))) {
    if (n.size() > 30)
      n[0] = '_';
    else
      n = "_" + n;
  }
  // The first character is left as it is; after it, anything but a letter or digit becomes an
  // underscore, so "road name" is written "road_name".
  for (size_t i = 1; i < n.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(n[i]))) n[i] = '_';
  return n;
}

// The inverse of MIFQuotedText: quotes inside the text are doubled, and null is written as an
// empty pair.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"') out += '"';
    out += *p;
  }
  return out + "\"";
}

// A text object's string on one line: line ends become the two-character
// "\n" the reader turns back into them.
std::string OneLineText(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // A return followed by a line feed counts as one line end, written for the line feed.
    if (*p == '\r' && p[1] == '\n') continue;
    if (*p == '\n' || *p == '\r')
      out += "\\n";
    else
      out += *p;
  }
  return out;
}

// Writes everything up to and including the Data line. It runs at the first MIFSetShape, since
// fields, projection and metadata may still change until then.
void WriteMIFHeader(MIFInfo_t* r, GDBLayer_t* layer) {
  FILE* f = r->mif;
  r->columns.assign(static_cast<size_t>(layer->nFields), 0);
  r->textField = layer->nTextField >= 0 && layer->nTextField < layer->nFields ? layer->nTextField : -1;
  r->angleField = layer->nAngleField >= 0 && layer->nAngleField < layer->nFields ? layer->nAngleField : -1;
  r->ringStartField = -1;
  int written = 0;
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& d = layer->pasFieldDefn[i];
    const int type = d.nType;
    // Counted lists have no column: the ring starts are written as sections of the object instead.
    int kind = type == GDB_FIELD_STRING ? 1 : type == GDB_FIELD_INTEGER ? 2 : type == GDB_FIELD_COUNTED_INT ? 0 : 5;
    r->columns[static_cast<size_t>(i)] = kind;
    if (kind) ++written;
    // When the layer names no field for text, angle or ring starts, the first one with the
    // driver's own name and a fitting type is used.
    if (r->textField < 0 && type == GDB_FIELD_STRING && strcasecmp(d.pszName, "TextString") == 0) r->textField = i;
    if (r->angleField < 0 && (type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE) &&
        strcasecmp(d.pszName, "Angle") == 0)
      r->angleField = i;
    if (r->ringStartField < 0 && type == GDB_FIELD_COUNTED_INT && strcasecmp(d.pszName, "RingStart") == 0)
      r->ringStartField = i;
  }
  std::fprintf(f, "Version 300\n");
  std::fprintf(f, "Charset \"Neutral\"\n");
  std::fprintf(f, "Delimiter \"%s\"\n", r->delimiter.c_str());
  // Without a line end, because the bounds belong to the same clause.
  _MIFWriteCOORDSYS(f, &r->projection, 0);
  const GDBVertex& lo = layer->sExtentMin;
  const GDBVertex& hi = layer->sExtentMax;
  // Extents not known yet count as none: the bounds are made at close
  // from what was written.
  const bool none = lo.x > hi.x || (Near0(lo.x) && Near0(lo.y) && Near0(hi.x) && Near0(hi.y));
  // A system of kind 3, the one SetStyleUnits treats as degrees, is written without bounds.
  if (DecodeGeosys(r->projection.geosys, nullptr) == 3) {
    std::fprintf(f, "\n");
  } else if (none) {
    r->boundsPlaceholder = true;
    // Remembers where the bounds begin, blank included. The fixed width of 15 characters a number
    // lets FillBounds write the true values over them without moving what follows; it holds up to
    // nine digits before the point.
    r->boundsAt = static_cast<int64_t>(ftello(f));
    std::fprintf(f, " Bounds (%15.5f, %15.5f) (%15.5f, %15.5f)\n", 0.0, 0.0, 0.0, 0.0);
  } else {
    char bounds[256];
    std::snprintf(bounds, sizeof bounds, "Bounds (%f, %f) (%f, %f) ", lo.x, lo.y, hi.x, hi.y);
    std::fprintf(f, " %s\n", bounds);
  }
  // The count must match the lines below, as ReadHeader raises an error when fewer are found.
  std::fprintf(f, "Columns %d\n", written);
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& d = layer->pasFieldDefn[i];
    const std::string name = ColumnName(d.pszName);
    switch (r->columns[static_cast<size_t>(i)]) {
      case 1: {
        int decimals = 0, right = 0;
        const int width = GDBGetFieldWidth(layer, i, &decimals, &right);
        // The field's width is used only with a format other than the plain "%s"; otherwise the
        // column gets 254 characters.
        if (d.pszFormat && std::strcmp(d.pszFormat, "%s") != 0 && width > 0)
          std::fprintf(f, "  %s char(%d)\n", name.c_str(), width);
        else
          std::fprintf(f, "  %s char(254)\n", name.c_str());
        break;
      }
      case 2:
        std::fprintf(f, "  %s integer\n", name.c_str());
        break;
      case 5:
        std::fprintf(f, "  %s float\n", name.c_str());
        break;
      default:
        break;
    }
  }
  std::fprintf(f, "Data\n");
}

void WriteMIDLine(MIFInfo_t* r, const GDBLayer_t* layer, const GDBShape* shape) {
  std::string line;
  bool first = true;
  for (int i = 0; i < layer->nFields; ++i) {
    const int kind = r->columns[static_cast<size_t>(i)];
    // Leaves out the same fields as the header did, so values and column lines agree.
    if (!kind) continue;
    // The first flag, not the field number, decides on the delimiter, because the leading fields
    // may be ones that aren't written.
    if (!first) line += r->delimiter;
    first = false;
    const GDBField& v = shape->pasRecord[i];
    char number[64];
    switch (layer->pasFieldDefn[i].nType) {
      case GDB_FIELD_STRING:
        line += Quoted(v.s);
        break;
      case GDB_FIELD_INTEGER:
        std::snprintf(number, sizeof number, "%d", v.i);
        line += number;
        break;
      case GDB_FIELD_FLOAT:
        std::snprintf(number, sizeof number, "%f", static_cast<double>(v.f));
        line += number;
        break;
      default:
        std::snprintf(number, sizeof number, "%f", v.d);
        line += number;
        break;
    }
  }
  std::fprintf(r->mid, "%s\n", line.c_str());
}

// What a shape's style asks of its object.
struct WrittenStyle {
  int family = 0;  // 0 none, 1 point, 2 line, 3 polygon, 4 text
  GDBStyleSummary summary{};
};

WrittenStyle StyleOf(const MIFInfo_t* r, int id) {
  WrittenStyle s;
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  // The family stays 0 when there is no list, no hook or no style for the shape; its object is
  // then written without pen, brush or symbol.
  if (r->styles && hooks.DescribeStyle && hooks.DescribeStyle(r->styles, id, &s.summary)) s.family = s.summary.family;
  return s;
}

// Rounds to the nearest whole number first and bounds it afterwards: 7.6 within 1 to 7 gives 7.
int Clamp(double v, int lo, int hi) { return std::max(lo, std::min(hi, static_cast<int>(std::lround(v)))); }

int PenPattern(const WrittenStyle& s) {
  if (std::strcmp(s.summary.primitive, "Line - Dotted") == 0) return 10;
  if (std::strcmp(s.summary.primitive, "Line - Dash") == 0) return 13;
  return 2;
}

void WritePen(MIFInfo_t* r, const WrittenStyle& s) {
  const double width = s.summary.hasWidth ? s.summary.width : s.summary.diameter;
  // The width means something in pen units only after conversion; before that, a pen of 1 is
  // written.
  std::fprintf(r->mif, "  Pen (%d, %d, %d)\n", r->stylesConverted ? Clamp(width, 1, 7) : 1, PenPattern(s),
               s.summary.color);
}

void WriteObject(MIFInfo_t* r, const GDBLayer_t* layer, int id, const GDBShape* shape) {
  FILE* f = r->mif;
  const WrittenStyle s = StyleOf(r, id);
  const int n = shape->nVertices;
  const GDBVertex* v = shape->pasVertices;
  // An empty shape still gets an object line, so that objects and MID records keep the same
  // numbering.
  if (n <= 0) {
    std::fprintf(f, "NONE\n");
    return;
  }
  // One vertex becomes TEXT only with a text style and a text field, and a POINT otherwise.
  if (n == 1 && s.family == 4 && r->textField >= 0) {
    const char* raw = shape->pasRecord[r->textField].s;
    const std::string text = OneLineText(raw);
    int lines = 1;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '\\' && text[i + 1] == 'n') ++lines;
    const double size = s.summary.size;
    // The box width is an estimate of 0.67 of the size for each character: 10 characters of size 3
    // give 20.1. The height is the size times the number of lines, which ReadObject divides again.
    const double w = static_cast<double>(std::strlen(raw ? raw : "")) * size * 0.67;
    const double h = lines * size;
    const int align = s.summary.alignment;
    // The vertex is the anchor of the text. For centred text at x 100 and a width of 20.1 the box
    // starts at 89.95, for right-aligned text at 79.9.
    const double x1 = align == 2 ? v[0].x - w : align == 1 ? v[0].x - w / 2 : v[0].x;
    std::fprintf(f, "TEXT %s\n", Quoted(text.c_str()).c_str());
    std::fprintf(f, "  %f %f %f %f\n", x1, v[0].y, x1 + w, v[0].y + h);
    std::fprintf(f, "  Justify %s\n", align == 2 ? "Right" : align == 1 ? "Center" : "Left");
    if (r->angleField >= 0) {
      const GDBField& a = shape->pasRecord[r->angleField];
      const double angle =
          (layer->pasFieldDefn[r->angleField].nType == GDB_FIELD_FLOAT ? a.f : a.d) * 57.29577951308232;
      if (!Near0(angle)) std::fprintf(f, "  Angle %f\n", angle);
    }
    std::fprintf(f, "  Font (%s, 0, 0, %d )\n", Quoted(s.summary.font).c_str(), s.summary.color);
    return;
  }
  if (n == 1) {
    std::fprintf(f, "POINT %f %f\n", v[0].x, v[0].y);
    if (s.family == 1)
      std::fprintf(f, "  Symbol (35, %d, %d)\n", s.summary.color,
                   r->stylesConverted ? Clamp(s.summary.scale * 0.793700787401575, 1, 48) : 10);
    return;
  }
  if (n == 2) {
    std::fprintf(f, "LINE %f %f %f %f\n", v[0].x, v[0].y, v[1].x, v[1].y);
    if (s.family == 2) WritePen(r, s);
    return;
  }
  std::vector<int> starts{0};
  if (r->ringStartField >= 0) {
    const int32_t* l = shape->pasRecord[r->ringStartField].l;
    // The list is used only if its last start lies within the vertices; otherwise the shape is
    // written as one section.
    if (l && l[0] > 0 && l[l[0]] < n) {
      for (int k = 1; k <= l[0]; ++k) starts.push_back(std::max(0, l[k]));
    }
  }
  // The vertex count closes the list, so each section runs from one entry to the next: the starts
  // 0 and 5 with 9 vertices give sections of 5 and 4.
  starts.push_back(n);
  const int sections = static_cast<int>(starts.size()) - 1;
  const bool region = r->wholePolygons || s.family == 3;
  if (region)
    std::fprintf(f, "REGION %d\n", sections);
  else if (sections == 1)
    std::fprintf(f, "PLINE ");
  else
    std::fprintf(f, "PLINE MULTIPLE %d\n", sections);
  for (int k = 0; k < sections; ++k) {
    const int from = starts[static_cast<size_t>(k)];
    // A start lower than the one before gives an empty section, not a negative count.
    const int to = std::max(from, starts[static_cast<size_t>(k) + 1]);
    std::fprintf(f, "  %d\n", to - from);
    for (int j = from; j < to && j < n; ++j) std::fprintf(f, "%f %f\n", v[j].x, v[j].y);
  }
  if (region && s.family != 0) {
    const int pattern = std::strcmp(s.summary.primitive, "Polygon - Fill") == 0             ? 2
                        : std::strcmp(s.summary.primitive, "Polygon - Patterned Fill") == 0 ? 51
                                                                                            : 17;
    std::fprintf(f, "  Brush (%d, %d)\n", pattern, s.summary.color);
  } else if (!region && s.family == 2) {
    WritePen(r, s);
  }
}

// Puts the gathered extents over the zero bounds in the header. It must run while the file is
// still open, after the last object.
void FillBounds(MIFInfo_t* r) {
  if (!r->boundsPlaceholder) return;
  // Without any vertex the inverted start values are replaced by zeros.
  if (r->minimum.x > r->maximum.x) r->minimum = r->maximum = GDBVertex{0, 0, 0};
  fseeko(r->mif, static_cast<off_t>(r->boundsAt), SEEK_SET);
  // No line end is written, since the one behind the placeholder is still there.
  std::fprintf(r->mif, " Bounds (%15.5f, %15.5f) (%15.5f, %15.5f)", r->minimum.x, r->minimum.y, r->maximum.x,
               r->maximum.y);
  fseeko(r->mif, static_cast<off_t>(0), SEEK_END);
  r->boundsPlaceholder = false;
}

// Gives up the record and what it owns. It serves closing as well as a failed open or create, so
// files and handle may be null.
void Release(MIFInfo_t* r) {
  UnlinkRecord(&gFiles, r);
  if (r->mif) DKClose(r->mif);
  if (r->mid) DKClose(r->mid);
  for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
  std::free(r->layers);
  if (r->handle) {
    // An error while closing the raw part is trapped, so that the rest is still freed.
    IMPTrapHere([&] {
      if (RawPromote(r->handle)) RawClose(r->handle);
    });
    fpDealloc(r->handle);
  }
  GDBDestroyStyleList(r->styles);
  DestroyStringList(r->metadata);
  delete r;
}

MIFInfo_t* NewRecord(const Names& n, int mode) {
  MIFInfo_t* r = new MIFInfo_t();
  r->mode = mode;
  r->mifPath = n.mif;
  r->midPath = n.mid;
  r->baseName = n.base;
  InitProjInfo(&r->projection, 0);
  // A file without a CoordSys clause counts as longitude and latitude. Bit 1 of flags must be set,
  // or _MIFWriteCOORDSYS would replace the system by METRE.
  DecodeGeosys("LONG", r->projection.geosys);
  r->projection.flags |= 1;
  return r;
}

void Enter(MIFInfo_t* r, int flags) {
  r->handle = static_cast<FILE*>(fpAlloc(r->mifPath.c_str(), MIF_FORMAT, r));
  fpSETflag(r->handle, flags);
  if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", MkName("%s", IMPErrString()));
  // From here on Find knows the file. The record is linked last, after the handle has been made
  // and defined.
  r->next = gFiles;
  gFiles = r;
}

void SetNames(GDBLayer_t* layer, const char* name, const char* description) {
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(name ? name : "");
  layer->pszDescription = _HString(description ? description : "");
}

// Chooses the unit of the style list and the factor that brings map units to it. It needs the
// projection, so it runs after the header has been read.
void SetStyleUnits(MIFInfo_t* r) {
  const int kind = DecodeGeosys(r->projection.geosys, nullptr);
  int unit = 2;
  r->unitsFactor = 1.0;
  if (kind == 3) {
    r->unitsFactor = kLongLatFactor;
  } else if (kind == 6 || kind == 43 || kind == 44) {
    r->unitsFactor = 0.3048;
    unit = 3;
  }
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (hooks.NewGroundStyleList) r->styles = hooks.NewGroundStyleList(unit);
}

// ---- slots ----

int MIFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !probe->header) return 0;
  const char* p = probe->path;
  // The extension is looked for anywhere in the path, in all lower or all upper case.
  const bool mifName = std::strstr(p, ".mif") || std::strstr(p, ".MIF");
  const bool midName = std::strstr(p, ".mid") || std::strstr(p, ".MID");
  if (!mifName && !midName) return 0;
  std::string first, second;
  if (mifName) {
    // For a .mif path the bytes already read by the caller are enough; a .mid path says nothing by
    // itself, so its companion is opened and its first two lines are read.
    const std::string bytes(probe->header, static_cast<size_t>(std::max(0, probe->headerLength)));
    const size_t nl = bytes.find('\n');
    if (nl == std::string::npos) return 0;
    first = bytes.substr(0, nl);
    second = bytes.substr(nl + 1);
  } else {
    const Names n = NamesOf(p);
    if (!DKCheck(n.mif.c_str())) return 0;
    FILE* f = DKOpen(n.mif.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    if (!f) return 0;
    const char* l = DKReadLine(f);
    first = l ? l : "";
    l = l ? DKReadLine(f) : nullptr;
    second = l ? l : "";
    DKClose(f);
  }
  if (!BeginsNoCase(first.c_str(), "Version ")) return 0;
  // A first line beginning with "Version " is not enough: the second line must begin with one of
  // the known clauses.
  for (const char* k : {"Charset", "Delimit", "Unique", "Index", "Coordsys", "Transform", "Column", "Data"})
    if (BeginsNoCase(second.c_str(), k)) return 1;
  return 0;
}

FILE* MIFOpen(const char* path, const char* mode) {
  // Declared outside the trapped code, so that a record left by an error can be released below.
  MIFInfo_t* r = nullptr;
  const int ok = IMPTrapHere([&] {
    if (!mode || strcasecmp(mode, "r") != 0)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableOpenMIF-MIDfilesUpdateAccessString_EXP_:Unable to open MIF/MID files for update "
                         "access\nAccess string `%s' illegal.\n"),
               mode ? mode : "");
    const Names n = NamesOf(path);
    r = NewRecord(n, 0);
    r->mif = DKOpen(n.mif.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    if (!r->mif) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", MkName("%s", IMPErrString()));
    // A missing MID file costs the attributes, not the open.
    if (DKCheck(n.mid.c_str()))
      r->mid = DKOpen(n.mid.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    else
      IMPError(3, IMP_WARNING,
               NLSLookup("@CouldntFind_FLN_ProceedWithoutAttributes:Couldn't find %s,\nwill proceed without "
                         "attributes.\n"),
               n.mid.c_str());
    Enter(r, FPF_GDB | FPF_SHARE);
    GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->layers, &r->layerCount);
    SetNames(layer, n.base.c_str(), n.base.c_str());
    // The order matters: the header gives columns and projection, the driver's fields come behind
    // the columns, the style units need the projection, and Rewind needs the data offset.
    ReadHeader(r, layer);
    AddDriverFields(r, layer);
    SetStyleUnits(r);
    Rewind(r);
  });
  if (!ok) {
    if (r) Release(r);
    return nullptr;
  }
  return r->handle;
}

int MIFClose(FILE* fp) {
  MIFInfo_t* r = Find(fp);
  if (!r) return -1;
  // The bounds are written under a trap, so a failure still releases the record and is reported as
  // -1.
  const int ok = IMPTrapHere([&] { FillBounds(r); });
  Release(r);
  return ok ? 0 : -1;
}

int MIFDelete(const char* path) {
  const Names n = NamesOf(path);
  // Deletes whichever of the two files exists; finding neither is no error.
  for (const std::string* name : {&n.mif, &n.mid})
    if (DKCheck(name->c_str())) DKDelete(name->c_str());
  return 0;
}

char* MIFDataSetName(const char* path) { return _HString(NamesOf(path).mif.c_str()); }

int MIFSync(FILE* fp) {
  MIFInfo_t* r = Find(fp);
  if (!r || r->mode != 1) return 0;
  if (r->mif) std::fflush(r->mif);
  if (r->mid) std::fflush(r->mid);
  return 1;
}

GDBLayer_t* MIFGetLayer(FILE* fp, int n) {
  MIFInfo_t* r = Find(fp);
  // Layers are numbered from 1, and there is only one.
  return r && n == 1 && r->layerCount > 0 ? r->layers[0] : nullptr;
}

GDBLayer_t* MIFCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  MIFInfo_t* r = Find(fp);
  // A pair of files holds one layer, and one opened for reading has it already, so the call
  // succeeds once on a new file.
  if (!r || r->layerCount > 0) return nullptr;
  GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->layers, &r->layerCount);
  SetNames(layer, name ? name : r->baseName.c_str(), description ? description : name);
  _GDBSetNumShapes(layer, 0);
  return layer;
}

int MIFSegNext(FILE* fp, int type, int previous) {
  MIFInfo_t* r = Find(fp);
  // The layer is the single vector segment: it is the answer to previous 0, and nothing follows
  // it.
  if (!r || type != GDB_SEG_VECTOR || r->layerCount < 1 || previous != 0) return -1;
  return r->layers[0]->nSegment;
}

int MIFGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  *projection = r->projection;
  // Vector data has no pixels, so the placement is given as origin 0 and pixel size 1.
  projection->ul_x = projection->ul_y = 0;
  projection->pixel_x = projection->pixel_y = 1;
  return DecodeGeosys(projection->geosys, nullptr);
}

int MIFSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  // Reaches the file only when set before the first shape is written, because the header is
  // written with that shape.
  r->projection = *projection;
  return 1;
}

int MIFGetNextShapeId(GDBLayer_t* layer, int id) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r) return -1;
  // When writing, the ids run from 0 to the last one handed out. When reading, the next object is
  // looked for in the file, and an error counts as the end.
  if (r->mode == 1) return id < 0 ? (r->lastObject >= 0 ? 0 : -1) : id < r->lastObject ? id + 1 : -1;
  return IMPTrapValue(-1, [&] { return SeekObject(r, id < 0 ? 0 : id + 1); });
}

GDBShape* MIFGetShape(GDBLayer_t* layer, int id) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r || id < 0 || r->mode != 0) return nullptr;
  GDBShape* shape = nullptr;
  const int ok = IMPTrapHere([&] {
    // An id beyond the last object is no error: the trapped code simply ends and null is returned.
    if (SeekObject(r, id) < 0) return;
    shape = GDBShapeAlloc(layer);
    std::string line;
    if (ReadMIDRecord(r, id, &line)) StoreRecord(r, layer, shape, id, line);
    // ReadObject comes last because it leaves the scan on the next object.
    ReadObject(r, shape);
  });
  if (!ok) {
    GDBShapeFree(layer, shape);
    return nullptr;
  }
  return shape;
}

int MIFCreateShape(GDBLayer_t* layer, int) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r || r->mode != 1) return -1;
  // Hands out an id and writes nothing; the object and its record follow with MIFSetShape.
  return ++r->lastObject;
}

int MIFSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r || r->mode != 1 || !shape) return 0;
  if (r->currentObject < 0) WriteMIFHeader(r, layer);
  // Both files are written strictly forwards: the id must be the one after the last written and
  // must have been handed out. After object 4 only 5 is accepted.
  if (id != r->currentObject + 1 || id > r->lastObject)
    IMPError(11, IMP_ERROR,
             NLSLookup("@ErrWritingTo_FLN_MIFonlySupportSeqAccess:Error writing to file %s.\nThe MIF format "
                       "supports only sequential access.\n"),
             r->mifPath.c_str());
  // The extents are needed only to fill the placeholder; otherwise the header already has its
  // bounds.
  if (r->boundsPlaceholder) AccumulateExtents(&r->minimum, &r->maximum, shape);
  r->currentObject = id;
  WriteObject(r, layer, id, shape);
  // One object and one record are written for each shape, which is what ties the two files
  // together.
  WriteMIDLine(r, layer, shape);
  return 1;
}

int MIFAddField(GDBLayer_t* layer, const char*, int, const GDBField*) {
  MIFInfo_t* r = OwnerOf(layer);
  // Fields are accepted until the first shape id has been handed out.
  return r && r->mode == 1 && r->lastObject < 0 ? 1 : 0;
}

StringList MIFMetaDataIO(FILE* fp, int mode, int, int, StringList list) {
  MIFInfo_t* r = Find(fp);
  if (!r) return nullptr;
  // The caller gets a copy of its own, or null when there are no entries.
  if (mode == 0 && r->mode == 0) return r->metadata && *r->metadata ? DuplicateStringList(r->metadata) : nullptr;
  if (mode == 1 && r->mode == 1) {
    DestroyStringList(r->metadata);
    r->metadata = DuplicateStringList(list);
    const char* type = FetchAuxEntry(r->metadata, "LAYER_TYPE");
    // WHOLE_POLYGON makes WriteObject write REGION whatever the style says, for shapes of more
    // than two vertices.
    r->wholePolygons = type && strncasecmp(type, "WHOLE_POLYGON", 13) == 0;
  }
  return nullptr;
}

ARTStyleList_t* MIFGetRst(GDBLayer_t* layer) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r) return nullptr;
  if (r->stylesConverted || r->mode == 1) return r->styles;
  if (!r->allRead)
    IMPTrapHere([&] {
      // Styles and extents are gathered as a side effect of ReadObject, so each shape is fetched
      // once and its result is not used here.
      for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) GDBGetShapeRef(layer, id);
    });
  // The extents come from vertices already through the transform.
  r->styleRatio = std::fabs(layer->sExtentMax.x - layer->sExtentMin.x) * 0.00078125;
  if (layer->sExtentMin.x > layer->sExtentMax.x) r->styleRatio = 0;
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (r->styles && hooks.ConvertStyleSizes) {
    // The first factor takes pen sizes to map units, the second map units to ground units.
    // FindStyle applies the same product to styles added later.
    hooks.ConvertStyleSizes(r->styles, r->styleRatio);
    hooks.ConvertStyleSizes(r->styles, r->unitsFactor);
  }
  // Keeps a second call from scaling the list again.
  r->stylesConverted = true;
  char text[256];
  std::snprintf(text, sizeof text, "%f", r->styleRatio);
  // Kept as metadata so that MIFSetRst, given the same entries, can undo the scaling with the same
  // ratio.
  r->metadata = SetAuxEntry(r->metadata, "MIF_RSTUnitsRatio", text);
  std::snprintf(text, sizeof text, "%f %f %f %f", layer->sExtentMin.x, layer->sExtentMin.y, layer->sExtentMax.x,
                layer->sExtentMax.y);
  r->metadata = SetAuxEntry(r->metadata, "MIF_Extents", text);
  return r->styles;
}

int MIFSetRst(GDBLayer_t* layer, ARTStyleList_t* styles) {
  MIFInfo_t* r = OwnerOf(layer);
  if (!r) return 0;
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  // A list in any other unit than type 2 is treated as no list at all, because the factors below
  // start from that unit.
  if (styles && (!hooks.StyleUnitsType || hooks.StyleUnitsType(styles) != 2)) styles = nullptr;
  GDBDestroyStyleList(r->styles);
  r->styles = nullptr;
  r->stylesConverted = false;
  if (!styles) return 1;
  // The record keeps and later frees its own copy; the caller's list is left alone.
  r->styles = GDBCopyStyleList(styles);
  double ratio = 0;
  const char* kept = FetchAuxEntry(r->metadata, "MIF_RSTUnitsRatio");
  const char* extents = FetchAuxEntry(r->metadata, "MIF_Extents");
  double e[4];
  const GDBVertex& lo = layer->sExtentMin;
  const GDBVertex& hi = layer->sExtentMax;
  // The ratio is taken from the stored value first, then from stored extents, then from the
  // layer's own extents if they are known. If none gives one, it stays 0.
  if (kept) {
    ratio = std::atof(kept);
  } else if (extents && std::sscanf(extents, "%lf %lf %lf %lf", &e[0], &e[1], &e[2], &e[3]) == 4) {
    ratio = std::fabs(e[2] - e[0]) * 0.00078125;
  } else if (lo.x <= hi.x && !(Near0(lo.x) && Near0(lo.y) && Near0(hi.x) && Near0(hi.y))) {
    ratio = std::fabs(hi.x - lo.x) * 0.00078125;
  }
  if (hooks.ConvertStyleSizes && r->styles) {
    // A ratio of 0 can't be inverted; stylesConverted then stays false, and the writer uses a pen
    // of 1 and a symbol size of 10.
    if (!Near0(ratio)) {
      hooks.ConvertStyleSizes(r->styles, 1 / ratio);
      r->stylesConverted = true;
    }
    const int kind = DecodeGeosys(r->projection.geosys, nullptr);
    // The inverses of the factors in SetStyleUnits: 1 / 0.3048 gives 3.2808 for feet.
    const double factor = kind == 3                               ? 8.993220293948077e-06
                          : kind == 6 || kind == 43 || kind == 44 ? 3.280839895013123
                                                                  : 1.0;
    hooks.ConvertStyleSizes(r->styles, factor);
  }
  r->styleRatio = ratio;
  return 1;
}

FILE* MIFCreate(const char* path, int, int, int, int, const char*) {
  MIFInfo_t* r = nullptr;
  const int ok = IMPTrapHere([&] {
    const Names n = NamesOf(path);
    for (const std::string* name : {&n.mif, &n.mid})
      if (DKCheck(name->c_str())) IMPErrChar(2, IMP_ERROR, "FILE", name->c_str());
    r = NewRecord(n, 1);
    r->delimiter = ",";
    r->mif = DKOpen(n.mif.c_str(), GDB_FORMAT_PLAIN_FILE, "w+b");
    // The second file is not created when the first one could not be.
    r->mid = r->mif ? DKOpen(n.mid.c_str(), GDB_FORMAT_PLAIN_FILE, "w+") : nullptr;
    if (!r->mif || !r->mid) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", MkName("%s", IMPErrString()));
    Enter(r, FPF_WRITE);
  });
  if (!ok) {
    if (r) Release(r);
    return nullptr;
  }
  return r->handle;
}

}  // namespace

void MIFRegister() {
  GDBInfo_s* info = GDBRegister(MIF_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->Test = MIFTestOpen;
  info->Open = MIFOpen;
  info->Create = MIFCreate;
  info->Close = MIFClose;
  info->Delete = MIFDelete;
  info->DataSetName = MIFDataSetName;
  info->Sync = MIFSync;
  info->GetLayer = MIFGetLayer;
  info->CreateLayer = MIFCreateLayer;
  info->SegNext = MIFSegNext;
  info->GetProjectionInfo = MIFGetProjectionInfo;
  info->SetProjectionInfo = MIFSetProjectionInfo;
  info->GetNextShapeId = MIFGetNextShapeId;
  info->CreateShape = MIFCreateShape;
  info->GetShape = MIFGetShape;
  info->SetShape = MIFSetShape;
  info->AddField = MIFAddField;
  info->MetaDataIO = MIFMetaDataIO;
  info->GetRst = MIFGetRst;
  info->SetRst = MIFSetRst;
  std::strcpy(info->ShortName, "MIF");
  info->Description = "MapInfo Data Interchange Format";
  // The capabilities are set by their position, counted from HasGeometry as 1, so the numbers
  // below depend on the order of the members of Caps.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {1, 3, 5, 7, 8, 10, 12, 16, 17, 18, 19, 23, 27, 28}) words[w - 1] = 1;
  for (int w : {6, 9, 14, 15, 20, 22}) words[w - 1] = 0;
}
