// The SICAD reader: the numbered files of a set read whole at open, elements registered by their header lines
// with their levels, attribute names and kinds decided by the first value seen, extents and coordinate
// offsets, and shapes built on demand from an element's lines by its type (points, lines, vertex lists,
// splines, arcs and circles).
#include "base/gdbfrmts/sicad/sicad.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Upper bound on the number in a file's suffix. Reading normally ends earlier, at the first number
// for which no file exists.
constexpr int kMaxFiles = 2048;
constexpr double kPi = 3.14159265358979323846;

// The kind steers two places that must agree: BuildLayers turns it into a field type (kDecimal and
// kHex integer, kReal and kCoordinate double, the rest string), and FillField parses the value
// text by it into the matching member.
enum Kind { kDecimal, kHex, kReal, kCoordinate, kQuoted, kPlain };

// An element keeps only where its header stands, as indexes into SQDFile::lines, and its text is
// read again when a shape is wanted. Its position in SQDFile::elements serves as the shape id.
struct Element {
  int file = 0, line = 0, level = 0, stu = 0;
  std::string type;
};

struct Attribute {
  std::string name;
  Kind kind;
};

// One open set. The whole text stays in memory until Close, since elements refer to it by file and
// line index. Two pairs of arrays run in parallel: levels[i] belongs to layers[i], and
// attributes[k] describes field k of every layer.
struct SQDFile {
  SQDFile* next = nullptr;
  FILE* handle = nullptr;
  std::string path;
  std::vector<std::string> names;  // the set's files, "001" first
  std::vector<std::vector<std::string>> lines;
  std::vector<Element> elements;
  std::vector<Attribute> attributes;
  // Collected in order of appearance by ReadSet and sorted by BuildLayers before the first layer
  // is added; sorting it later would break the match with layers.
  std::vector<int> levels;  // of the layers, in order
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // First character of the coded token on coordinate lines, taken from the first such line; 0
  // until one is seen.
  char marker = 0;
  double xOffset = 0, yOffset = 0;
  bool extents = false;
  // Two corners as x, y, x, y, in file order; either corner may be the lower one.
  double box[4] = {0, 0, 0, 0};
  bool suffixes = false;  // names carried "(...)" suffixes
};

SQDFile* gFiles = nullptr;

// Promote brings the record of fp to the head of the list, so after a success gFiles is the wanted
// record. A lookup can therefore change the order of the list.
SQDFile* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Splits at runs of white space and yields no empty tokens, so a blank line gives an empty vector.
// Indentation is lost, which is why callers also look at the first character of the raw line.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The header of the next element also ends the current one, so an element needs no closing line of
// its own.
bool ElementEnd(const std::string& line) { return StartsWith(line, "ETYP=") || StartsWith(line, "************"); }

// The value of KEY= among the header's items, or null.
const std::string* HeaderItem(const std::vector<std::string>& items, const std::string& key, std::string* store) {
  // The '=' must follow the key directly, so the key EB does not match an item such as EBX=3. An
  // item "STU=" counts as found, with an empty value.
  for (const std::string& item : items)
    if (item.size() > key.size() && item.compare(0, key.size(), key) == 0 && item[key.size()] == '=') {
      *store = item.substr(key.size() + 1);
      return store;
    }
  // The store is left untouched when the key is missing.
  return nullptr;
}

// An attribute line's name without its "(...)" suffix, and its value.
bool AttributeLine(const std::string& line, std::string* name, std::string* value, bool* suffixed) {
  // An indented line belongs to what stands above it and is no attribute.
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return false;
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '(') ++end;
  *name = line.substr(0, end);
  *suffixed = false;
  size_t at = end;
  if (at < line.size() && line[at] == '(') {
    // An opened suffix must be closed, otherwise the line is refused.
    const size_t close = line.find(')', at);
    if (close == std::string::npos) return false;
    *suffixed = true;
    at = close + 1;
  }
  // One blank must follow the name or its suffix. "ST(2) 4" gives the name ST, the value 4 and
  // suffixed true; further blanks would stay at the front of the value.
  if (at >= line.size() || line[at] != ' ') return false;
  *value = line.substr(at + 1);
  return !name->empty();
}

// These names carry geometry, which Geometry and its helpers read from the lines, so ReadSet keeps
// them out of the attribute fields.
bool CoordinateName(const std::string& name) {
  return name == "X" || name == "Y" || name == "FLD" || name == "R" || name == "W";
}

// The order of the tests matters: a quoted text may contain dots or digits and must be recognised
// first, and ENUM stays text whatever its digits look like.
Kind KindOf(const SQDFile& f, const std::string& name, const std::string& value) {
  if (!value.empty() && value[0] == '\'') return kQuoted;
  if (name == "ENUM") return kPlain;
  const size_t blank = value.find(' ');
  const size_t dot = value.find('.');
  // The dot has to lie in the first word: "12.5 7" is real, while "12 7.5" goes on to the tests
  // below.
  if (dot != std::string::npos && (blank == std::string::npos || dot < blank)) return kReal;
  // A coded token followed by its decimal value: the dot is then in a later word, so the test
  // above has let it pass.
  if (f.marker && !value.empty() && value[0] == f.marker && dot != std::string::npos) return kCoordinate;
  char* e10 = nullptr;
  char* e16 = nullptr;
  std::strtol(value.c_str(), &e10, 10);
  std::strtol(value.c_str(), &e16, 16);
  // Hexadecimal is chosen only if base 16 reads further than base 10. For "1A" base 10 stops after
  // one character and base 16 after two, so it is kHex; "17" is read equally far by both and is
  // kDecimal.
  return e16 > e10 ? kHex : kDecimal;
}

// The first value fixes the kind for the whole set, and the position in the list becomes the field
// index. A name already present is left as it is, which also protects the entries OpenSet puts in
// beforehand.
void Register(SQDFile& f, const std::string& name, const std::string& value) {
  for (const Attribute& a : f.attributes)
    if (a.name == name) return;
  f.attributes.push_back({name, KindOf(f, name, value)});
}

// The decimal value of a coordinate line, its third token; a line of only
// the name and the coded token cannot be read.
double CoordinateValue(const std::vector<std::string>& tokens, int first) {
  // The argument first is the index of the coded token, and the decimal stands right after it.
  // With first = 1, a line needs three tokens. The error leaves through the caller's trap, so the
  // index below stays in range.
  if (static_cast<int>(tokens.size()) < first + 2)
    IMPError(
        19, IMP_ERROR, "%s",
        NLSLookup("@SQDfilesOnlyHexCoodAreNotSupp:SQD files with only hex coordinates value are not supported.\n"));
  return std::atof(tokens[static_cast<size_t>(first + 1)].c_str());
}

// Works in two passes: all files are loaded, then their lines are scanned once for elements,
// levels, attributes, marker, extents and offsets. BuildLayers depends on all of these.
void ReadSet(SQDFile& f) {
  // OpenSet has made the path end in ".001", so cutting four characters leaves the common base
  // name.
  const std::string base = f.path.substr(0, f.path.size() - 4);
  for (int k = 1; k <= kMaxFiles; ++k) {
    const std::string name = base + MkName(".%03d", k);
    // The first gap ends the set: with .001, .002 and .004 present, only two files are read.
    if (!DKCheck(name.c_str())) break;
    FILE* stream = DKOpen(name.c_str(), GDB_FORMAT_PLAIN_FILE, "rt");
    if (!stream) break;
    DKCloser closer{stream};
    DriverTextLines reader(stream);
    std::vector<std::string> lines;
    std::string line;
    // Both line end characters are stripped, because values are later cut from the rest of a line
    // and would otherwise carry a carriage return.
    while (reader.Next(&line)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    f.names.push_back(name);
    f.lines.push_back(std::move(lines));
  }
  // The set opens with its header element, after any comments.
  bool header = false;
  if (!f.lines.empty())
    for (const std::string& line : f.lines[0]) {
      // Only the first line that is neither blank nor a comment decides. A set without such a line
      // leaves header false and is refused as well.
      if (line.empty() || line[0] == '*' || line[0] == '#') continue;
      header = StartsWith(line, "ETYP=GV");
      break;
    }
  if (!header) IMPErrChar(19, IMP_ERROR, "FILE", f.path.c_str());

  // One table for all files, so an element number repeated in a later file is also recognised.
  std::unordered_map<unsigned long long, int> numbers;
  size_t prefix = std::string::npos;
  bool inElement = false;
  for (size_t file = 0; file < f.lines.size(); ++file) {
    const std::vector<std::string>& lines = f.lines[file];
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (!line.empty() && line[0] == '#') continue;
      // A header without ENUM= falls through to the ElementEnd test below, which ends the current
      // element; the lines after it are then read as set data such as extents and offsets.
      if (StartsWith(line, "ETYP=") && line.find("ENUM=") != std::string::npos) {
        inElement = true;
        const std::vector<std::string> items = Tokens(line);
        std::string value;
        Element e;
        e.file = static_cast<int>(file), e.line = static_cast<int>(i);
        e.type = HeaderItem(items, "ETYP", &value) ? value : "";
        const std::string number = HeaderItem(items, "ENUM", &value) ? value : "";
        // The length of the first element number decides for the whole set whether four leading
        // characters are skipped. "0001000000000A2F" has 16 characters, so "000000000A2F" is
        // parsed, giving 2607. The min below keeps a shorter number from being read past its end.
        if (prefix == std::string::npos) prefix = number.size() >= 16 ? 4 : 0;
        const unsigned long long n = std::strtoull(number.c_str() + std::min(prefix, number.size()), nullptr, 16);
        if (HeaderItem(items, "EB", &value)) {
          // A level outside 0 to 255 falls back to 0, so EB=300 lands on the layer of level 0.
          const int level = std::atoi(value.c_str());
          e.level = level >= 0 && level <= 255 ? level : 0;
        }
        if (HeaderItem(items, "STU", &value)) e.stu = std::clamp(std::atoi(value.c_str()), 0, 3);
        // Items from the fifth on become attributes; the first four are not registered here,
        // though HeaderItem still finds them by name. A name must stand before the '='. This runs
        // before the duplicate check, so a repeated element can still add attribute names.
        for (size_t k = 4; k < items.size(); ++k) {
          const size_t eq = items[k].find('=');
          if (eq != std::string::npos && eq > 0) Register(f, items[k].substr(0, eq), items[k].substr(eq + 1));
        }
        // An element number seen again keeps its first element.
        if (!numbers.emplace(n, static_cast<int>(f.elements.size())).second) continue;
        f.elements.push_back(e);
        // Levels are noted only for elements that are kept, so no layer is created without a
        // shape.
        if (std::find(f.levels.begin(), f.levels.end(), e.level) == f.levels.end()) f.levels.push_back(e.level);
        continue;
      }
      // Has to follow the header test, since an element header also satisfies ElementEnd.
      if (ElementEnd(line)) {
        inElement = false;
        continue;
      }
      const std::vector<std::string> tokens = Tokens(line);
      // The marker must be known before attribute values are judged, because KindOf can recognise
      // a coordinate only with it.
      if (!f.marker && tokens.size() >= 2 && (tokens[0] == "X" || tokens[0] == "Y" || tokens[0] == "X1"))
        f.marker = tokens[1][0];
      if (!inElement) {
        // The box takes four successive lines, beginning with this one; the range check makes sure
        // all four exist. Adding 3 to i, together with the loop's own step, moves past them.
        if (StartsWith(line, "X1") && i + 3 < lines.size()) {
          for (int k = 0; k < 4; ++k) f.box[k] = CoordinateValue(Tokens(lines[i + static_cast<size_t>(k)]), 1);
          f.extents = true;
          i += 3;
        } else if (StartsWith(line, "XKW") && i + 1 < lines.size()) {
          // The x offset stands on this line and the y offset on the next, which is then skipped.
          f.xOffset = CoordinateValue(tokens, 1);
          f.yOffset = CoordinateValue(Tokens(lines[i + 1]), 1);
          i += 1;
        }
        continue;
      }
      std::string name, value;
      bool suffixed = false;
      // Geometry lines and lines that do not have the form of an attribute add no field.
      if (!AttributeLine(line, &name, &value, &suffixed) || CoordinateName(name)) continue;
      f.suffixes = f.suffixes || suffixed;
      Register(f, name, value);
    }
  }
}

void BuildLayers(SQDFile& f) {
  // Sorting fixes the order of the segments: levels met as 7, 0, 3 become EB=0, EB=3 and EB=7,
  // which are segments 1, 2 and 3.
  std::sort(f.levels.begin(), f.levels.end());
  for (int level : f.levels) {
    GDBLayer_t* layer = DriverAddNamedLayer(f.handle, &f.layers, &f.layerCount, MkName("EB=%d", level));
    int count = 0;
    // Counts the same elements that GetNextShapeId will walk through for this level, so the stored
    // count and the enumeration agree.
    for (const Element& e : f.elements) count += e.level == level ? 1 : 0;
    _GDBSetNumShapes(layer, count);
    if (f.extents) {
      // The corners are put in order here. The box belongs to the set, so each layer gets the same
      // extents.
      const GDBVertex low{std::min(f.box[0], f.box[2]), std::min(f.box[1], f.box[3]), 0};
      const GDBVertex high{std::max(f.box[0], f.box[2]), std::max(f.box[1], f.box[3]), 0};
      _GDBSetExtents(layer, &low, &high);
    }
    // Every layer gets all attributes in list order, even those its own elements never use.
    // GetShape relies on this when it fills field k from attribute k.
    for (const Attribute& a : f.attributes) {
      const int type = a.kind == kDecimal || a.kind == kHex       ? GDB_FIELD_INTEGER
                       : a.kind == kReal || a.kind == kCoordinate ? GDB_FIELD_DOUBLE
                                                                  : GDB_FIELD_STRING;
      GDBField value{};
      if (type == GDB_FIELD_STRING) value.s = const_cast<char*>("");
      // SM and ST are seeded as kDecimal by OpenSet, so their default belongs in the integer
      // member.
      if (a.name == "SM") value.i = 1;
      if (a.name == "ST") value.i = 4;
      GDBDefineNewField(layer, a.name.c_str(), "", type, &value, nullptr);
    }
  }
}

// Also runs for a set whose opening failed halfway, hence the test for a handle that was never
// allocated.
void Release(SQDFile* f) {
  FreeLayerArray(f->layers, f->layerCount);
  if (f->handle) fpDealloc(f->handle);
  f->handle = nullptr;
}

using FileUnwind = RecordUnwind<SQDFile, &gFiles, Release>;

FILE* OpenSet(const char* path, const char* access) {
  // Read access only, in either case of the letter; a null access string is refused too.
  if (!access || strcasecmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
  std::string first = path;
  const size_t dot = first.rfind('.');
  // The extension must have exactly three characters. Any member of the set may be named:
  // "map.002" leads to "map.001".
  if (dot == std::string::npos || first.size() - dot != 4) IMPErrChar(19, IMP_ERROR, "FILE", path);
  first = first.substr(0, dot) + ".001";
  // From here until unwind.f is cleared, an error raised while reading or building layers releases
  // what exists so far.
  FileUnwind unwind{new SQDFile};
  SQDFile* f = unwind.f;
  f->path = first;
  f->handle = static_cast<FILE*>(fpAlloc(path, SQD_FORMAT, nullptr));
  f->next = gFiles;
  gFiles = f;
  // Seeded before ReadSet, so these three are the first fields of each layer and their kinds do
  // not depend on the data.
  f->attributes = {{"SM", kDecimal}, {"ST", kDecimal}, {"ENUM", kPlain}};
  ReadSet(*f);
  BuildLayers(*f);
  // Disarms the guard; from now on the set lives until Close.
  unwind.f = nullptr;
  return f->handle;
}

// ---- shapes ----

int LayerLevel(const SQDFile& f, const GDBLayer_t* layer) {
  // The layer is compared by address. Levels are never negative, so -1 can stand for a layer that
  // is not in this set.
  for (int i = 0; i < f.layerCount; ++i)
    if (f.layers[i] == layer) return f.levels[static_cast<size_t>(i)];
  return -1;
}

// Checks both that the handle is one of ours and that the layer is in its array. It returns null
// instead of raising an error, so GetNextShapeId can use it without a trap.
SQDFile* OwnerOf(const GDBLayer_t* layer) {
  SQDFile* f = layer ? Find(layer->fp) : nullptr;
  return f && LayerLevel(*f, layer) >= 0 ? f : nullptr;
}

// The lines of an element after its header.
std::vector<std::string> ElementLines(const SQDFile& f, const Element& e) {
  std::vector<std::string> out;
  const std::vector<std::string>& lines = f.lines[static_cast<size_t>(e.file)];
  // Stops at the next header, a row of asterisks or the end of the file. Comment lines are
  // dropped, while blank lines stay, so the readers of this list must cope with lines that have no
  // tokens.
  for (size_t i = static_cast<size_t>(e.line) + 1; i < lines.size() && !ElementEnd(lines[i]); ++i)
    if (lines[i].empty() || lines[i][0] != '#') out.push_back(lines[i]);
  return out;
}

// The value text of an attribute: its header item, else its line.
bool ValueOf(const SQDFile& f, const std::vector<std::string>& header, const std::vector<std::string>& lines,
             const std::string& name, std::string* value) {
  // The header wins over the body, and within the body the first matching line wins.
  if (HeaderItem(header, name, value)) return true;
  for (const std::string& line : lines) {
    std::string n, v;
    bool suffixed = false;
    if (AttributeLine(line, &n, &v, &suffixed) && n == name && (f.suffixes || !suffixed)) {
      *value = v;
      return true;
    }
  }
  return false;
}

// Writes only the member that belongs to the kind. For strings, the text already in the field is
// freed before a heap copy replaces it.
void FillField(const SQDFile& f, const Attribute& a, const std::string& v, GDBField* out) {
  switch (a.kind) {
    case kDecimal:
      out->i = std::atoi(v.c_str());
      break;
    case kHex:
      out->i = static_cast<int>(std::strtol(v.c_str(), nullptr, 16));
      break;
    case kReal:
      out->d = std::atof(v.c_str());
      break;
    case kCoordinate: {
      // The name has already been cut off, so the decimal is token 1 here, not token 2 as on a
      // full coordinate line.
      const std::vector<std::string> t = Tokens(v);
      out->d = (t.size() >= 2 ? std::atof(t[1].c_str()) : 0) + f.xOffset;
      break;
    }
    case kQuoted: {
      // Takes the text between the quotes: "'Main St' 3" gives Main St. Without a closing quote
      // the rest of the value is taken.
      const size_t end = v.find('\'', 1);
      std::free(out->s);
      out->s = _HString(v.substr(1, end == std::string::npos ? std::string::npos : end - 1).c_str());
      break;
    }
    default:
      std::free(out->s);
      // Up to the first blank, or the whole value if there is none.
      out->s = _HString(v.substr(0, v.find(' ')).c_str());
      break;
  }
}

// The X/Y point of an element's lines; false without both.
bool Point(const SQDFile& f, const std::vector<std::string>& lines, GDBVertex* v) {
  bool x = false, y = false;
  for (const std::string& line : lines) {
    const std::vector<std::string> t = Tokens(line);
    // Tokens hides indentation, so the raw line is checked: an indented X or Y is not the
    // element's point.
    if (t.empty() || line[0] == ' ') continue;
    // The set's offset is added here. If a coordinate occurs more than once, the last one counts.
    if (t[0] == "X") v->x = CoordinateValue(t, 1) + f.xOffset, x = true;
    if (t[0] == "Y") v->y = CoordinateValue(t, 1) + f.yOffset, y = true;
  }
  v->z = 0;
  return x && y;
}

// Unlike CoordinateValue, a missing name or decimal gives 0 and raises no error.
double Number(const std::vector<std::string>& lines, const char* name) {
  for (const std::string& line : lines) {
    const std::vector<std::string> t = Tokens(line);
    if (!t.empty() && line[0] != ' ' && t[0] == name) return t.size() >= 3 ? std::atof(t[2].c_str()) : 0;
  }
  return 0;
}

// Line elements take their end points from the elements that follow them in the list. Near its end
// there may be none, and the answer is then false.
bool PointOfElement(const SQDFile& f, size_t index, GDBVertex* v) {
  return index < f.elements.size() && Point(f, ElementLines(f, f.elements[index]), v);
}

// A coded vertex token is the marker followed by 16 hexadecimal digits, 17 characters in all.
bool FieldVertexToken(const SQDFile& f, const std::string& token) {
  if (token.size() != 17 || token[0] != f.marker) return false;
  for (size_t i = 1; i < 17; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(token[i]))) return false;
  return true;
}

// The FLD vertex list: value lines of two, x then y, with no offset.
std::vector<GDBVertex> FieldVertices(const SQDFile& f, const std::vector<std::string>& lines) {
  std::vector<double> values;
  bool in = false;
  for (const std::string& line : lines) {
    const std::vector<std::string> t = Tokens(line);
    if (!in) {
      if (t.empty() || t[0] != "FLD" || line[0] == ' ') continue;
      in = true;
      // The FLD line itself may already hold the first value, one token further along than on the
      // lines after it.
      if (t.size() >= 3 && FieldVertexToken(f, t[1])) values.push_back(std::atof(t[2].c_str()));
      continue;
    }
    // The first line that does not start with a coded token ends the list.
    if (t.size() < 2 || !FieldVertexToken(f, t[0])) break;
    values.push_back(std::atof(t[1].c_str()));
  }
  std::vector<GDBVertex> out;
  // Values pair up as x and y; an odd one left over is dropped, so five values give two vertices.
  for (size_t i = 0; i + 1 < values.size(); i += 2) out.push_back({values[i], values[i + 1], 0});
  return out;
}

// Points on a radius are computed, so equal means equal to rounding.
bool Same(const GDBVertex& a, const GDBVertex& b) {
  // The tolerance grows with the coordinates: at 5,000,000 it is 0.005. The floor of 1 keeps it
  // usable near the origin.
  const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y)});
  return std::fabs(a.x - b.x) <= 1e-9 * scale && std::fabs(a.y - b.y) <= 1e-9 * scale;
}

// In degrees from -180 to 180, counter-clockwise from the positive x axis.
double Direction(const GDBVertex& centre, const GDBVertex& p) {
  return std::atan2(p.y - centre.y, p.x - centre.x) * 180 / kPi;
}

// Yields one point per whole degree of sweep, between the exact start and end. A negative sweep
// runs clockwise.
std::vector<GDBVertex> Arc(const GDBVertex& centre, double radius, double sweep, GDBVertex start, GDBVertex end) {
  double e = Direction(centre, start);
  // Measures how far the end lies from where the sweep leads, folded into 0 to 360. For a sweep of
  // 90 with the start at 90 and the end at 0, it is 0 - 180, which becomes 180, so the two points
  // are swapped.
  double miss = std::fmod(Direction(centre, end) - (e + sweep), 360.0);
  if (miss < 0) miss += 360;
  // Both sides are tested because a miss of 359.95 is as close as one of 0.05.
  if (miss >= 0.1 && 360 - miss >= 0.1) {
    std::swap(start, end);
    e = Direction(centre, start);
  }
  std::vector<GDBVertex> out{start};
  const int steps = static_cast<int>(std::floor(std::fabs(sweep)));
  const double step = sweep < 0 ? -1 : 1;
  for (int k = 1; k <= steps; ++k) {
    const double a = (e + step * k) * kPi / 180;
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0});
  }
  // With a sweep of 90 the last step lands on the end, giving 91 points; with 90.5 the end is
  // added after the 90th step, giving 92.
  if (!Same(out.back(), end)) out.push_back(end);
  return out;
}

// An unknown type, or an arc or circle lacking a needed point, gives an empty list. GetShape then
// still delivers the attributes, without vertices.
std::vector<GDBVertex> Geometry(const SQDFile& f, size_t index, const std::vector<std::string>& lines) {
  const std::string& type = f.elements[index].type;
  GDBVertex p{0, 0, 0}, a{0, 0, 0}, b{0, 0, 0};
  if (type == "PG" || type == "SY" || type == "TX" || type == "TA")
    return Point(f, lines, &p) ? std::vector<GDBVertex>{p} : std::vector<GDBVertex>{};
  // A line has no coordinates of its own: its ends are the next two elements. An end that cannot
  // be found is left out.
  if (type == "LI") {
    std::vector<GDBVertex> out;
    if (PointOfElement(f, index + 1, &a)) out.push_back(a);
    if (PointOfElement(f, index + 2, &b)) out.push_back(b);
    return out;
  }
  if (type == "LY" || type == "SN") {
    std::vector<GDBVertex> list = FieldVertices(f, lines);
    // A list that already closes on itself is complete; otherwise the two following elements
    // supply its first and last vertex.
    if (list.size() < 2 || !Same(list.front(), list.back())) {
      if (PointOfElement(f, index + 1, &a)) list.insert(list.begin(), a);
      if (PointOfElement(f, index + 2, &b)) list.push_back(b);
    }
    const GDBStyleHooks& hooks = GDBGetStyleHooks();
    GDBVertex* smooth = nullptr;
    int count = 0;
    // Smoothing depends on an optional hook. Without it, or if it fails, the unsmoothed vertices
    // are returned. The hook's buffer is copied and then freed here.
    if (type == "SN" && hooks.SplineCurve && list.size() >= 2 &&
        hooks.SplineCurve(list.data(), static_cast<int>(list.size()), &smooth, &count) && smooth) {
      list.assign(smooth, smooth + count);
      std::free(smooth);
    }
    return list;
  }
  if (type == "BO" && Point(f, lines, &p) && PointOfElement(f, index + 1, &a) && PointOfElement(f, index + 2, &b))
    return Arc(p, Number(lines, "R"), Number(lines, "W"), a, b);
  if (type == "KR" && Point(f, lines, &p)) {
    const double r = Number(lines, "R");
    // A circle is an arc of 360 degrees starting and ending at its rightmost point. It gives 361
    // points, the last equal to the first within rounding.
    const GDBVertex start{p.x + r, p.y, 0};
    return Arc(p, r, 360, start, start);
  }
  return {};
}

// ---- the slots ----

int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  // The header is copied by its length, without relying on a terminator; a negative length counts
  // as empty.
  const std::string head(probe->header, static_cast<size_t>(std::max<int64_t>(probe->headerLength, 0)));
  if (head.find("ETYP=GV") != std::string::npos) return 1;
  if (head.find("ETYP=") == std::string::npos) return 0;
  const std::string path = probe->path;
  const size_t dot = path.rfind('.');
  // Later files of a set lack the ETYP=GV header, so their ".001" neighbour is tested instead.
  // Refusing ".001" here keeps that nested test from repeating itself.
  if (dot == std::string::npos || path.size() - dot != 4 || path.compare(dot, 4, ".001") == 0) return 0;
  return GDBTestOpen((path.substr(0, dot) + ".001").c_str()) == SQD_FORMAT ? 1 : 0;
}

FILE* Open(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  // An error inside OpenSet ends up here, and fp is then still null.
  IMPTrapHere([&] { fp = OpenSet(path, access); });
  return fp;
}

int Close(FILE* fp) {
  SQDFile* f = Find(fp);
  if (!f) {
    IMPTrapHere([] { IMPErrChar(177, IMP_ERROR, "fp", ""); });
    return -1;
  }
  // The guard's destructor does the releasing, the same way as after a failed open.
  FileUnwind release{f};
  return 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  SQDFile* f = Find(fp);
  // Segments count from 1, the array from 0.
  return f && segment >= 1 && segment <= f->layerCount ? f->layers[segment - 1] : nullptr;
}

int SegNext(FILE* fp, int layerType, int previous) {
  SQDFile* f = Find(fp);
  if (!f) {
    IMPTrapHere([] { IMPErrChar(11, IMP_ERROR, "file", ""); });
    return -1;
  }
  if (layerType != GDB_SEG_VECTOR) return -1;
  // Any previous value below 1 starts the walk. With three layers it goes 1, 2, 3 and then -1.
  const int next = previous < 1 ? 1 : previous + 1;
  return next <= f->layerCount ? next : -1;
}

int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    SQDFile* f = Find(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "file", "");
    // Mode 0 reads; any other mode is refused, as the set is read-only.
    if (mode != 0)
      IMPError(19, IMP_ERROR, "%s",
               NLSLookup("@AttemptWriteDescToSICADfile:Attempt to write a description to a SICAD file.\n"));
    // The file's name with its extension.
    const size_t slash = f->path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? f->path : f->path.substr(slash + 1);
    if (layerType == 1) {
      // The caller's buffer must hold 81 bytes: up to 80 characters and the terminator. Longer
      // names are cut.
      if (text) std::snprintf(text, 81, "%s", name.c_str());
      result = 1;
      return;
    }
    if (segment < 1 || segment > f->layerCount)
      IMPError(23, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment);
    if (text) std::snprintf(text, 81, "EB=%d on %s", f->levels[static_cast<size_t>(segment - 1)], name.c_str());
    result = 1;
  });
  return result;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  SQDFile* f = OwnerOf(layer);
  if (!f) return -1;
  const int level = LayerLevel(*f, layer);
  // Ids are positions among all elements of the set, so those of one layer can have gaps: with
  // levels 1, 2, 1 the layer of level 1 has ids 0 and 2.
  for (size_t i = previous < 0 ? 0 : static_cast<size_t>(previous) + 1; i < f->elements.size(); ++i)
    if (f->elements[i].level == level) return static_cast<int>(i);
  return -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  GDBShape* shape = nullptr;
  IMPTrapHere([&] {
    SQDFile* f = layer ? Find(layer->fp) : nullptr;
    if (!f) IMPErrChar(11, IMP_ERROR, "file", "");
    if (id < 0 || static_cast<size_t>(id) >= f->elements.size())
      IMPError(19, IMP_ERROR,
               NLSLookup("@AttemptReadShapeId_NUM_DoesntExist:Attempt to read shape id `%d' which does not exist.\n"),
               id);
    const Element& e = f->elements[static_cast<size_t>(id)];
    const std::vector<std::string> header = Tokens(f->lines[static_cast<size_t>(e.file)][static_cast<size_t>(e.line)]);
    const std::vector<std::string> lines = ElementLines(*f, e);
    // Computed before the shape is allocated, so a coordinate error raised here leaves no
    // half-filled shape behind.
    const std::vector<GDBVertex> vertices = Geometry(*f, static_cast<size_t>(id), lines);
    shape = GDBShapeAlloc(layer);
    // Bounded by both counts, so neither array is overrun. An attribute the element lacks leaves
    // the field as GDBShapeAlloc set it.
    for (size_t k = 0; k < f->attributes.size() && static_cast<int>(k) < layer->nFields; ++k) {
      std::string value;
      if (ValueOf(*f, header, lines, f->attributes[k].name, &value))
        FillField(*f, f->attributes[k], value, &shape->pasRecord[k]);
    }
    if (!vertices.empty()) {
      // The shape needs its own copy, since the vector ends with this block.
      shape->pasVertices = GDBVertexCopy(vertices.data(), static_cast<int>(vertices.size()));
      shape->nVertices = static_cast<int>(vertices.size());
    }
  });
  return shape;
}

}  // namespace

void SQDRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(SQD_FORMAT);
    if (!info) return;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->GetLayer = GetLayer;
    info->SegNext = SegNext;
    info->SegDescIO = SegDescIO;
    info->GetNextShapeId = GetNextShapeId;
    info->GetShape = GetShape;
    std::strcpy(info->ShortName, "SQD");
    info->Description = "Siemens SICAD";
    info->Caps.ShapesHandedOver = 1;
  });
}
