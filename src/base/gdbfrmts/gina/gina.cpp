// The VISION GINA driver: the probe by header and version, the pass that
// reads the table definitions and places every feature in its table's
// layer, features read again by their position with their coordinates and
// attribute values, and the registration.
#include "base/gdbfrmts/gina/gina.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// One table definition with the features placed in it. `ids` and `positions` run in parallel, and
// `indexOf` leads from an id to its place in both. `layer` and `shape` stay null for a table
// without features.
struct GIATable {
  std::string name;
  std::vector<std::string> classes;
  std::vector<std::string> fieldLines;
  // The features in file order: their ids and the positions of their
  // "feat" lines.
  std::vector<int> ids;
  std::vector<int64_t> positions;
  std::map<int, size_t> indexOf;
  // The feature last read, by its place in `ids` (none yet: the end).
  size_t current = SIZE_MAX;
  GDBLayer_t* layer = nullptr;
  GDBShape* shape = nullptr;  // reused for every feature
};

// The record of one open file. ScanLayers fills the tables, layers and extent when they are first
// needed. `array` holds the layers that Release frees; the tables only point to them.
struct GIAFile {
  GIAFile* next = nullptr;
  FILE* handle = nullptr;
  double version = 0;
  bool built = false;
  // The position of the feature read last in any layer: a read of a
  // feature before it goes back in the file.
  int64_t readTo = 0;
  std::vector<GIATable> tables;
  // These point into `tables`, which must not grow once they are set. Tables without features are
  // left out, so a segment number can differ from the table's position.
  std::vector<GIATable*> layers;  // the tables with features, by segment - 1
  GDBLayer_t** array = nullptr;
  int arrayCount = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool haveExtent = false;
};

GIAFile* gFiles = nullptr;

// A successful Promote leaves the record at the head of the list, so gFiles is the record found;
// GIAClose relies on this.
GIAFile* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Goes from the layer's fp to the file and then compares layer pointers, so a layer that is not
// one of this file's gives null.
GIATable* TableOf(const GDBLayer_t* layer, GIAFile** file = nullptr) {
  GIAFile* r = layer ? Find(layer->fp) : nullptr;
  if (!r) return nullptr;
  for (GIATable* t : r->layers)
    if (t->layer == layer) {
      if (file) *file = r;
      return t;
    }
  return nullptr;
}

// Only the start is compared, ignoring case: "attr" also accepts "ATTRIBUTE". The blank in words
// such as "fc " keeps longer words out.
bool Begins(const std::string& line, const char* word) {
  return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

// The words are copied out before the list is destroyed; a null list gives no words.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  StringList list = TokenizeDelim(line.c_str(), " \t");
  for (int i = 0; list && list[i]; ++i) out.push_back(list[i]);
  DestroyStringList(list);
  return out;
}

// Lines of the file with comments passed over and counted.
struct Reader {
  DriverTextLines lines;
  int count = 0;
  explicit Reader(FILE* fp) : lines(fp) {}
  bool Next(std::string* line) {
    while (lines.Next(line)) {
      // Comment lines are counted too, so the numbers that Corrupt reports match the file.
      ++count;
      if (!line->empty() && (*line)[0] == '!') continue;
      return true;
    }
    return false;
  }
};

void Corrupt(const char* what, int line, FILE* fp) {
  IMPError(-1, IMP_ERROR, NLSLookup("@_EXP_OnLine_NUM_Of_FLN_:%s\non line %d of file %s.\n"), what, line,
           fp2filename(fp));
}

// The table of a class code: the first after "Default" that lists it.
size_t TableFor(const GIAFile& r, const std::string& code) {
  // Starts past table 0, "Default", which has no class list and takes the features whose code no
  // other table names.
  for (size_t t = 1; t < r.tables.size(); ++t)
    for (const std::string& c : r.tables[t].classes)
      if (strcasecmp(c.c_str(), code.c_str()) == 0) return t;
  return 0;
}

// The vertices of a "coor" line in the feature's coordinate kind.
std::vector<GDBVertex> Coordinates(const std::string& line, const std::string& featureKind, double version) {
  std::vector<std::string> w = Words(line.substr(std::min<size_t>(4, line.size())));
  size_t at = 0;
  std::string kind = featureKind;
  double c = 0;
  if (version >= 3.1) {
    // From version 3.1 on, four words come before the kind, and the line's own kind replaces the
    // feature's. In version 3.2, "coor 1 2 3 4 xycz 7.5 10 20 30 40" gives (10, 20, 7.5) and (30,
    // 40, 7.5): one height serves the whole line. If no word starting with x follows, the vertices
    // begin there as pairs.
    at = std::min<size_t>(4, w.size());
    kind = "xy";
    if (at < w.size() && !w[at].empty() && (w[at][0] == 'x' || w[at][0] == 'X')) {
      kind = w[at].substr(0, 9);
      ++at;
      if (strcasecmp(kind.c_str(), "xycz") == 0 && at < w.size()) c = std::atof(w[at++].c_str());
    }
  }
  const bool triples = strcasecmp(kind.c_str(), "xyz") == 0;
  const size_t step = triples ? 3 : 2;
  std::vector<GDBVertex> out;
  // A remainder too short for a whole vertex is dropped: five numbers read as pairs give two
  // vertices.
  for (; at + step <= w.size(); at += step) {
    GDBVertex v{std::atof(w[at].c_str()), std::atof(w[at + 1].c_str()), 0};
    if (triples) v.z = std::atof(w[at + 2].c_str());
    if (strcasecmp(kind.c_str(), "xycz") == 0) v.z = c;
    out.push_back(v);
  }
  return out;
}

// ReadFeature depends on this order: it fills fields 0 to 3 from the "feat" line and the others by
// counting attribute values from field 4 on.
void AddFields(GDBLayer_t* layer, const GIATable& table) {
  GDBAddAttInfo(layer, "FClass", GDB_FIELD_STRING, nullptr);
  GDBAddAttInfo(layer, "Layer", GDB_FIELD_INTEGER, nullptr);
  GDBAddAttInfo(layer, "Network", GDB_FIELD_INTEGER, nullptr);
  GDBAddAttInfo(layer, "FType", GDB_FIELD_STRING, nullptr);
  GDBSetFieldDesc(layer, 3, "Feature Type: p/n/l/pt");
  GDBSetFieldFormat(layer, 3, "%2s");
  for (const std::string& line : table.fieldLines) {
    const std::vector<std::string> w = Words(line);
    // A field line holds the keyword, name, type, width and decimals. Only a DATE may stop after
    // the width, and it then gets no display format.
    const bool date = w.size() >= 3 && strncasecmp(w[2].c_str(), "DATE", 4) == 0;
    if (w.size() < 5 && !(date && w.size() == 4)) {
      Debug("*** Corrupt field:%s ***\n", line.c_str());
      continue;
    }
    const int width = std::atoi(w[3].c_str());
    const int decimals = w.size() > 4 ? std::atoi(w[4].c_str()) : 0;
    char format[32];
    if (strncasecmp(w[2].c_str(), "NUM", 3) == 0) {
      // Width 10 with 2 decimals makes a double shown with "%10.2f"; with 0 decimals it makes an
      // integer shown with "%10d".
      const bool real = decimals > 0;
      GDBAddAttInfo(layer, w[1].c_str(), real ? GDB_FIELD_DOUBLE : GDB_FIELD_INTEGER, nullptr);
      if (real)
        std::snprintf(format, sizeof format, "%%%d.%df", width, decimals);
      else
        std::snprintf(format, sizeof format, "%%%dd", width);
      GDBSetFieldFormat(layer, layer->nFields - 1, format);
    } else {
      GDBAddAttInfo(layer, w[1].c_str(), GDB_FIELD_STRING, nullptr);
      if (!(date && w.size() == 4)) {
        std::snprintf(format, sizeof format, "%%%ds", width);
        GDBSetFieldFormat(layer, layer->nFields - 1, format);
      }
    }
  }
}

// Reads the header, the table definitions and then the features, noting only where each feature
// starts so that ReadFeature can seek to it later. A corrupt line returns before `built` is set,
// so the next call scans again from an emptied table list.
void ScanLayers(GIAFile* r) {
  if (r->built) return;
  Reader in(r->handle);
  std::string line;
  while (in.Next(&line) && !Begins(line, "udb-header")) {
  }
  // The number follows the 10 characters of "udb-header". Coordinates needs it for each "coor"
  // line, so it has to be known before the features are reached.
  r->version = std::atof(line.size() > 10 ? line.c_str() + 10 : "0");
  while (in.Next(&line) && !Begins(line, "udb-primary")) {
  }
  r->tables.clear();
  r->tables.emplace_back();
  r->tables[0].name = "Default";
  bool more = in.Next(&line);
  while (more && !Begins(line, "udb-")) {
    if (Begins(line, "table")) {
      const std::vector<std::string> w = Words(line);
      if (w.size() < 3) return Corrupt("Corrupt table definition, less than 3 fields.", in.count, r->handle);
      // The "field" and "fc" lines that follow go to this last table; the size tests below ignore
      // those that come before the first "table" line.
      r->tables.emplace_back();
      r->tables.back().name = w[1];
    } else if (r->tables.size() > 1 && Begins(line, "field ")) {
      r->tables.back().fieldLines.push_back(line);
    } else if (r->tables.size() > 1 && Begins(line, "fc ")) {
      const std::vector<std::string> w = Words(line);
      if (w.size() < 3) return Corrupt("Corrupt `fc' definition, less than 3 fields.", in.count, r->handle);
      if (w[1] != w[2])
        Debug("<YIKES! `fc' defintion at line %d has different min and max values (%s,%s)>\n", in.count, w[1].c_str(),
              w[2].c_str());
      r->tables.back().classes.push_back(w[1]);
    }
    more = in.Next(&line);
  }
  while (more && !Begins(line, "udb-feature")) more = in.Next(&line);
  std::string kind = "xy";
  for (;;) {
    // Taken before the read, so it may lie on comment lines ahead of the "feat" line. ReadFeature
    // reads through a Reader as well, which passes over them.
    const int64_t position = in.lines.Tell();
    if (!in.Next(&line) || Begins(line, "udb-")) break;
    if (Begins(line, "coor")) {
      for (const GDBVertex& v : Coordinates(line, kind, r->version)) {
        // The first vertex sets both corners; starting from the zeros would stretch the extent to
        // the origin.
        if (!r->haveExtent) {
          r->minX = r->maxX = v.x;
          r->minY = r->maxY = v.y;
          r->haveExtent = true;
        }
        r->minX = std::min(r->minX, v.x), r->maxX = std::max(r->maxX, v.x);
        r->minY = std::min(r->minY, v.y), r->maxY = std::max(r->maxY, v.y);
      }
    } else if (Begins(line, "feat")) {
      const std::vector<std::string> w = Words(line);
      if (w.size() < 5) return Corrupt("Corrupt `feat' definition, less than 5 fields.", in.count, r->handle);
      // Kept for the "coor" lines that follow. It matters here only for the count of numbers per
      // vertex, as the extent uses x and y alone.
      kind = w.size() >= 7 && strcasecmp(w[6].c_str(), "xyz") == 0 ? "xyz" : "xy";
      GIATable& t = r->tables[TableFor(*r, w[2])];
      const int id = std::atoi(w[1].c_str());
      t.indexOf.emplace(id, t.ids.size());
      t.ids.push_back(id);
      t.positions.push_back(position);
    }
  }
  // Each layer gets the extent of the whole file, not of its own features; it stays zero when the
  // file has no coordinates.
  const GDBVertex low{r->minX, r->minY, 0}, high{r->maxX, r->maxY, 0};
  for (GIATable& t : r->tables) {
    if (t.ids.empty()) continue;
    t.layer = DriverAddNamedLayer(r->handle, &r->array, &r->arrayCount, t.name);
    AddFields(t.layer, t);
    t.fieldLines.clear();
    _GDBSetNumShapes(t.layer, static_cast<int>(t.ids.size()));
    _GDBSetExtents(t.layer, &low, &high);
    t.shape = GDBShapeAlloc(t.layer);
    r->layers.push_back(&t);
  }
  r->built = true;
}

void Release(GIAFile* r) {
  // Shapes go before layers, because GDBShapeFree needs the layer a shape belongs to.
  for (GIATable& t : r->tables)
    if (t.shape) GDBShapeFree(t.layer, t.shape);
  for (int i = 0; i < r->arrayCount; ++i) GDBLayerFree(r->array[i]);
  std::free(r->array);
  r->array = nullptr;
  r->arrayCount = 0;
}

// Fills the table's shape from the feature at the position.
void ReadFeature(GIAFile* r, GIATable* t, int64_t position) {
  GDBShape* shape = t->shape;
  GDBLayer_t* layer = t->layer;
  // Every feature starts from the fields' defaults: a value the feature
  // does not give is never the previous feature's.
  GDBShape* fresh = GDBShapeAlloc(layer);
  // This ends the shape that the previous GIAGetShape on the same layer returned, so a caller must
  // copy what it wants to keep.
  GDBShapeFree(layer, shape);
  t->shape = shape = fresh;
  Reader in(r->handle);
  in.lines.Seek(position);
  std::string line;
  if (!in.Next(&line)) return;
  const std::vector<std::string> w = Words(line);
  GDBField* f = shape->pasRecord;
  // The fresh shape may already hold a default string here, which is released before its pointer
  // is replaced.
  std::free(f[0].s);
  f[0].s = strdup(w.size() > 2 ? w[2].c_str() : "");
  f[1].i = w.size() > 3 ? std::atoi(w[3].c_str()) : 0;
  f[2].i = w.size() > 4 ? std::atoi(w[4].c_str()) : 0;
  std::free(f[3].s);
  f[3].s = strdup(w.size() > 5 ? w[5].c_str() : "");
  const std::string kind = w.size() > 6 ? w[6] : "xy";
  std::vector<GDBVertex> vertices;
  bool more = in.Next(&line);
  while (more && Begins(line, "coor")) {
    const std::vector<GDBVertex> v = Coordinates(line, kind, r->version);
    vertices.insert(vertices.end(), v.begin(), v.end());
    more = in.Next(&line);
  }
  // Other lines are passed over, but the next feature or section stops the search, so a feature
  // without attributes does not take those of the one after it.
  while (more && !Begins(line, "attr") && !Begins(line, "atcr") && !Begins(line, "udb") && !Begins(line, "feat"))
    more = in.Next(&line);
  // Values go to the fields by position, and the count runs on across lines: "attr 12,A" followed
  // by "attr 3.5" fills fields 4, 5 and 6. Values past the last field are dropped, and fields left
  // without a value keep their default.
  int field = 4;
  while (more && (Begins(line, "attr") || Begins(line, "atcr")) && field < layer->nFields) {
    for (const std::string& value : GIAAttributeValues(line.substr(4))) {
      if (field >= layer->nFields) break;
      switch (layer->pasFieldDefn[field].nType) {
        case GDB_FIELD_INTEGER:
          f[field].i = std::atoi(value.c_str());
          break;
        case GDB_FIELD_DOUBLE:
          f[field].d = std::atof(value.c_str());
          break;
        default:
          std::free(f[field].s);
          f[field].s = strdup(value.c_str());
      }
      ++field;
    }
    more = in.Next(&line);
  }
  // At least one element is requested, so a feature without coordinates does not ask calloc for
  // zero bytes; its vertex count is still 0.
  shape->pasVertices = static_cast<GDBVertex*>(std::calloc(std::max<size_t>(vertices.size(), 1), sizeof(GDBVertex)));
  std::copy(vertices.begin(), vertices.end(), shape->pasVertices);
  shape->nVertices = static_cast<int32_t>(vertices.size());
}

FILE* OpenFile(const char* path, const char* access) {
  // Only "r", in either case, counts as read access; a null access is reported like a request for
  // update.
  if (!access || strcasecmp(access, "r") != 0)
    IMPError(46, IMP_ERROR,
             NLSLookup("@UnableToOpen_EXP_VISIONGINAfilesOnlyReadAccess:Unable to open `%s' for update access.\n"
                       "VISION GINA files supported only for read access.\n"),
             path);
  FILE* fp = DKOpen(path, GIA_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<GIAFile> unwind(&gFiles, fp);
  // The raw engine gets a definition of the file too, since GIARegister leaves the size and
  // projection slots to its functions.
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  unwind.NewRecord();
  return unwind.Keep();
}

}  // namespace

// A run of separators counts as one, so 1,,2 gives two values and only a pair of quotes gives an
// empty one. The text "a ""b""",7 gives the values a "b" and 7. A quoted value that is not closed
// takes the rest of the line.
std::vector<std::string> GIAAttributeValues(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    std::string value;
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            value += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += text[i];
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',') value += text[i++];
    }
    out.push_back(value);
  }
  return out;
}

int GIATestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 15) return 0;
  const std::string bytes(probe->header, static_cast<size_t>(probe->headerLength));
  bool start = false, version = false;
  // The bound leaves room for the longer keyword and at least 6 bytes of version text after it.
  for (size_t i = 0; i + 16 <= bytes.size(); ++i) {
    if (strncasecmp(bytes.c_str() + i, "udb-start", 9) == 0) start = true;
    if (strncasecmp(bytes.c_str() + i, "udb-header", 10) == 0) {
      const double v = std::atof(bytes.substr(i + 10, 16).c_str());
      // Only versions 2.5 to 3.2 are known; anything far outside stays outside.
      const int tenths = (v > 0 && v < 100) ? static_cast<int>(v * 10 + 0.5) : 0;
      // Rounded tenths avoid comparing doubles: 3.2 becomes 32 and passes, while 3.1 becomes 31
      // and is only traced. The search goes on after a refused version, and the two keywords may
      // come in either order.
      if (tenths == 25 || tenths == 26 || tenths == 27 || tenths == 32)
        version = true;
      else
        Debug("Cannot read GINA file version %.1f\n", v);
    }
    if (start && version) return 1;
  }
  return 0;
}

FILE* GIAOpen(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  // fp is assigned only when OpenFile returns, so an error that leaves it early gives the caller
  // null.
  IMPTrapHere([&] { fp = OpenFile(path, access); });
  return fp;
}

int GIAClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Find has just moved this record to the head. Its layers and shapes are released first, while
    // the record that lists them still exists.
    GIAFile* r = gFiles;
    Release(r);
    CloseRecord(&gFiles, r);
    result = 0;
  });
  return result;
}

GDBLayer_t* GIAGetLayer(FILE* fp, int segment) {
  GIAFile* r = Find(fp);
  if (!r) return nullptr;
  // The scan waits until a layer is asked for, so opening a file does not read through it.
  if (!IMPTrapHere([&] { ScanLayers(r); })) return nullptr;
  return segment >= 1 && segment <= static_cast<int>(r->layers.size())
             ? r->layers[static_cast<size_t>(segment - 1)]->layer
             : nullptr;
}

int GIASegNext(FILE* fp, int layerType, int previous) {
  GIAFile* r = layerType == GDB_SEG_VECTOR ? Find(fp) : nullptr;
  if (!r || !IMPTrapHere([&] { ScanLayers(r); })) return -1;
  // Zero or a negative number starts the walk. With two layers, 0 gives 1, 1 gives 2 and 2 gives
  // -1.
  const int next = std::max(previous, 0) + 1;
  return next <= static_cast<int>(r->layers.size()) ? next : -1;
}

// The features are found through the index, but the file is read in one
// direction: a walk that starts again, or a read behind the feature read
// last, goes back in the file and is traced as a layer restart.
int GIAGetNextShapeId(GDBLayer_t* layer, int previous) {
  GIAFile* r = nullptr;
  GIATable* t = TableOf(layer, &r);
  if (!t) return -1;
  // `current` and `readTo` only decide whether a restart is traced; the id returned depends on
  // `previous` alone.
  const bool known = t->current < t->ids.size();
  if (previous == -1 || (known && (previous < t->ids[t->current] || r->readTo < t->positions[t->current])))
    DebugOver(2, "<GIAGetNextShapeId(): rewind for layer restart>\n");
  size_t next = 0;
  if (previous != -1) {
    auto it = t->indexOf.find(previous);
    // An id the table does not hold ends the walk, just as the last one does. With ids 10, 12 and
    // 15, -1 gives 10, 12 gives 15, and 15 gives -1.
    next = it == t->indexOf.end() ? t->ids.size() : it->second + 1;
  }
  t->current = next < t->ids.size() ? next : SIZE_MAX;
  if (t->current == SIZE_MAX) return -1;
  r->readTo = t->positions[next];
  return t->ids[next];
}

GDBShape* GIAGetShape(GDBLayer_t* layer, int id) {
  GIAFile* r = nullptr;
  GIATable* t = TableOf(layer, &r);
  if (!t) return nullptr;
  auto it = t->indexOf.find(id);
  // The test for a missing id comes first because the rest uses the iterator. Such an id is traced
  // as well, and then gives null.
  if (it == t->indexOf.end() || (it->second != t->current && t->positions[it->second] < r->readTo))
    DebugOver(2, "<GIAGetShape(): rewind for layer restart>\n");
  if (it == t->indexOf.end()) return nullptr;
  if (!IMPTrapHere([&] { ReadFeature(r, t, t->positions[it->second]); })) return nullptr;
  // Set only after a successful read, so a failed one leaves the place in the file as it was.
  t->current = it->second;
  r->readTo = t->positions[it->second];
  return t->shape;
}

void GIARegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(GIA_FORMAT);
    if (!info) return;
    // This slot and GetProjectionInfo go straight to the raw engine, which knows the file through
    // the RawDefine call in OpenFile.
    info->SizeInfo = RawSizeInfo;
    info->Test = GIATestOpen;
    info->Open = GIAOpen;
    info->Close = GIAClose;
    info->GetLayer = GIAGetLayer;
    info->GetProjectionInfo = RawGetProjectionInfo;
    info->GetNextShapeId = GIAGetNextShapeId;
    info->SegNext = GIASegNext;
    info->GetShape = GIAGetShape;
    std::strcpy(info->ShortName, "GIA");
    info->Description = "VISION GINA Interchange";
    // Words counted from 1: 1 and 3 set; 5 to 10, 14 to 20, 22, 23 (the
    // data access layer copies the shapes), 27 and 28 cleared; 12 seven
    // layers.
    GDBCaps_t& c = info->Caps;
    c.HasGeometry = c.HasAttributes = 1;
    c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
    c.MaxLayers = 7;
    c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 0;
    c.CapWord21 = c.ShapesHandedOver = c.CapWord26 = c.CapWord27 = 0;
  });
}
