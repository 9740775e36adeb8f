// The VEMBL ASCII vector driver: the three names of a data set, the header's keyword lines making one layer
// each, the records of the data file's sections found once by id, the arc lists of arc-built areas with their
// islands, the fields of the attribute table appended to the layers whose table type it carries, and metadata.
#include "base/gdbfrmts/vembl/veh.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/tba.h"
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
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The numbers pick the entry of kDescriptions in OpenSet, so kinds start at 1 and the empty entry
// 0 is skipped. They are not the type numbers of the attribute table, which DefineFields maps for
// itself.
enum Kind { kPoints = 1, kNodes = 2, kArcs = 3, kAreas = 4 };

using Tokens = std::vector<std::string>;

// Runs of white space count as one separator, so a token is never empty and a blank line gives an
// empty list, which the callers test for before reading columns.
Tokens Split(const std::string& line) {
  Tokens t;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) t.push_back(line.substr(start, i - start));
  }
  return t;
}

// Token n (from 1) as an integer or a real; 0 when absent.
int Int(const Tokens& t, int n) { return n >= 1 && n <= static_cast<int>(t.size()) ? std::atoi(t[n - 1].c_str()) : 0; }
// A column number of 0, which the layer specs use for an absent column, is out of range here and
// gives 0, as does a line with too few tokens. The width is passed on to ScanDouble.
double Real(const Tokens& t, int n, int width = 40) {
  return n >= 1 && n <= static_cast<int>(t.size()) ? ScanDouble(t[n - 1].c_str(), width) : 0;
}

// This is a prefix test that ignores case: "NODES" also matches "nodes_header". The word must
// stand at the very start of the line, since leading blanks are not skipped.
bool Keyword(const std::string& line, const char* word) {
  return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

// What one *_HEADER line says about its layer, plus what is found later. The ...Column members are
// token positions, from 1, in a record line of the data file; 0 means that the records have no
// such value.
struct LayerSpec {
  Kind kind = kPoints;
  int count = 0, arcList = 0, values = 0, classColumn = 0, priorityColumn = 0, priorityDeclared = 0;
  int startColumn = 0, endColumn = 0, leftColumn = 0, rightColumn = 0;
  int vertexColumn = 0, islandColumn = 0, arcColumn = 0;
  double extents[4] = {0, 0, 0, 0};
  GDBLayer_t* layer = nullptr;
  bool defined = false;
  int tableFrom = -1;             // first field taken from the table; -1 none
  std::map<int, size_t> records;  // id -> first line of the record
};

// One record of an arc-built area. The id keeps its sign, because IndexSection counts the negative
// ones; the numbers in both lists have had their signs removed.
struct AreaRecord {
  int id = 0, classification = 0;
  std::vector<int> islands, arcs;
};

// The state of one open or newly created set, linked into gFiles by its handle. The reading
// members are filled by OpenSet; the writing members gather text and table rows until Close writes
// the set out.
struct VEHFile {
  VEHFile* next = nullptr;
  FILE* handle = nullptr;
  std::string vec, veh, tba;
  char fileKind = 'A';
  int areaMode = 0;
  std::vector<LayerSpec> layers;
  std::vector<std::string> lines;  // of the data file
  // Shape ids are positions in this list, not the ids written in the records. Entry 0 is never
  // handed out as a shape.
  std::vector<AreaRecord> areas;   // "A" files: every area record
  FILE* table = nullptr;
  GDBLayer_t* tableLayer = nullptr;
  ProjInfo_t projection{};
  // The last shape decoded, owned here. It has to be freed with the layer it was allocated for, so
  // shapeLayer remembers that index.
  GDBShape* shape = nullptr;
  int shapeLayer = -1;
  // Writing.
  bool writing = false, dirty = false;
  char chosenKind = 0;  // by metadata, until the first shape
  // written counts the records in the .vec text and arcIds the shape ids handed out. They drift
  // apart for polygons: one shape with one hole takes one id but two records.
  int written = 0, arcIds = 0;
  std::string vecText;
  FILE* tableOut = nullptr;
  GDBLayer_t* tableOutLayer = nullptr;
  // Maps the layer's fields to the table's. It is made when the first shape is written and freed
  // by Release.
  int* mapping = nullptr;
  int entity = -1;
  int secondNumber = 1;
};

VEHFile* gFiles = nullptr;

// Promote has to bring the matching record to the head of the list, because the head is what gets
// returned. A null, invalid or foreign handle gives null.
VEHFile* Find(FILE* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Layers are compared by address, so a copy of a layer structure is not recognised.
int LayerIndex(const VEHFile& f, const GDBLayer_t* layer) {
  for (size_t i = 0; i < f.layers.size(); ++i)
    if (f.layers[i].layer == layer) return static_cast<int>(i);
  return -1;
}

// Most layer callbacks start here to get from a layer to its file and its position. Null means
// that the layer is not one of ours, and the index must then not be used.
VEHFile* OwnerOf(const GDBLayer_t* layer, int* index) {
  VEHFile* f = layer ? Find(layer->fp) : nullptr;
  if (!f) return nullptr;
  *index = LayerIndex(*f, layer);
  return *index >= 0 ? f : nullptr;
}

// Any of the three names leads to the same set. The case of the extension decides all three:
// "a.veh" gives a.vec, a.veh and a.tba, while any extension other than lower-case vec or veh gives
// capitals.
void Names(const std::string& path, VEHFile* f) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "/data.v1/roads" has no extension, and its
  // base is the whole path.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot + 1) : "";
  const bool lower = extension == "vec" || extension == "veh";
  f->vec = base + (lower ? ".vec" : ".VEC");
  f->veh = base + (lower ? ".veh" : ".VEH");
  f->tba = base + (lower ? ".tba" : ".TBA");
}

std::vector<std::string> ReadLines(const std::string& path) {
  FILE* fp = DKOpen(path.c_str(), VEH_FORMAT, "rt");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path.c_str());
  DKCloser closer(fp);
  return DriverReadAllLines(fp);
}

// Each recognised *_HEADER line adds one layer, and segment numbers follow the order of these
// lines. Lines with other keywords are passed over.
void ReadHeader(VEHFile& f) {
  for (const std::string& line : ReadLines(f.veh)) {
    const Tokens t = Split(line);
    if (t.empty()) continue;
    LayerSpec s;
    if (Keyword(line, "FILE_TYPE")) {
      f.fileKind =
          t.size() > 1 && !t[1].empty() ? static_cast<char>(std::toupper(static_cast<unsigned char>(t[1][0]))) : 'A';
      // The fifth token, so "FILE_TYPE A X U 0 1" gives area mode 0. Mode 1 means that area
      // records list their islands separately.
      f.areaMode = Int(t, 5);
      continue;
    }
    if (Keyword(line, "PROJECTION")) {
      // Ten is the length of the word PROJECTION; the rest of the line goes to the converter with
      // its blanks kept.
      const std::string text = line.size() > 10 ? line.substr(10) : "";
      VEMBLToZYQProjection(text.c_str(), &f.projection);
      continue;
    }
    // The token position of the first of four extents. It is 5 for nodes and areas, which carry
    // one more number before the extents, and 4 for points and arcs.
    int extentsAt = 0;
    if (Keyword(line, "NODES_HEADER")) {
      s.kind = kNodes, s.count = Int(t, 2), s.arcList = Int(t, 3), extentsAt = 5;
    } else if (Keyword(line, "POINTS_HEADER")) {
      s.kind = kPoints, s.count = Int(t, 2), extentsAt = 4, s.values = Int(t, 8), s.classColumn = Int(t, 9);
      s.priorityDeclared = Int(t, 10), s.priorityColumn = Int(t, 11);
    } else if (Keyword(line, "ARCS_HEADER")) {
      // For "ARCS_HEADER 3 4 1 2 5 6 3 1 0 0 0 0 0" the count is 3, the extents are 1 2 5 6, the
      // classification is in column 1 of each record, and the remaining columns are absent.
      s.kind = kArcs, s.count = Int(t, 2), extentsAt = 4, s.values = Int(t, 8), s.classColumn = Int(t, 9);
      s.priorityColumn = Int(t, 10), s.startColumn = Int(t, 11), s.endColumn = Int(t, 12);
      s.leftColumn = Int(t, 13), s.rightColumn = Int(t, 14);
    } else if (Keyword(line, "AREAS_HEADER")) {
      // A missing or zero third token becomes 1, the same value a newly created set starts with.
      f.secondNumber = Int(t, 3) ? Int(t, 3) : 1;
      s.kind = kAreas, s.count = Int(t, 2), extentsAt = 5, s.values = Int(t, 9), s.classColumn = Int(t, 10);
      s.vertexColumn = Int(t, 12), s.islandColumn = Int(t, 14), s.arcColumn = Int(t, 15);
    } else {
      continue;
    }
    for (int k = 0; k < 4; ++k) s.extents[k] = Real(t, extentsAt + k);
    f.layers.push_back(s);
  }
}

const char* SectionWord(Kind k) {
  return k == kPoints ? "POINTS" : k == kNodes ? "NODES" : k == kArcs ? "ARCS" : "AREAS";
}

// Marks where one section ends and the next begins. Record lines start with a number, so they do
// not match.
bool IsSection(const std::string& line) {
  return Keyword(line, "NODES") || Keyword(line, "POINTS") || Keyword(line, "ARCS") || Keyword(line, "AREAS");
}

// Reads `count` ids from the continuation lines after `at`, ten a line.
std::vector<int> IdLines(const std::vector<std::string>& lines, size_t* at, int count) {
  std::vector<int> ids;
  // A count of 0 consumes no line. The test for a section word keeps a list that is shorter than
  // its count from running into the next section.
  while (static_cast<int>(ids.size()) < count && *at < lines.size() && !IsSection(lines[*at])) {
    const Tokens t = Split(lines[(*at)++]);
    if (t.empty()) continue;
    for (const std::string& v : t) ids.push_back(std::atoi(v.c_str()));
  }
  // Lines are consumed whole, so surplus ids on the last one are dropped: a count of 3 and a line
  // "4 5 6 7" give 4, 5 and 6.
  if (static_cast<int>(ids.size()) > count) ids.resize(static_cast<size_t>(count));
  return ids;
}

// Finds each record of a layer's section once: its id and first line.
void IndexSection(VEHFile& f, LayerSpec& s) {
  size_t at = 0;
  while (at < f.lines.size() && !Keyword(f.lines[at], SectionWord(s.kind))) ++at;
  // Without its section the layer keeps the count from the header but has no records, so Decode
  // returns null for its ids.
  if (at >= f.lines.size()) return;
  ++at;
  // In every file kind but 'P', areas are lists of arcs; in 'P' files they carry their own
  // vertices and are indexed like the other kinds.
  const bool arcAreas = s.kind == kAreas && f.fileKind != 'P';
  while (at < f.lines.size() && !IsSection(f.lines[at])) {
    const Tokens t = Split(f.lines[at]);
    if (t.empty()) {
      ++at;
      continue;
    }
    // The position moves past the record line here, so that what follows can skip the continuation
    // lines from the right place.
    const size_t first = at++;
    const int id = Int(t, 1);
    if (arcAreas) {
      AreaRecord a;
      a.id = id, a.classification = Int(t, s.classColumn);
      // The island list comes before the arc list in the file, and both calls below move the same
      // position, so their order must stay. Outside mode 1 no island lines are expected.
      const int islands = f.areaMode == 1 ? std::max(0, Int(t, s.islandColumn)) : 0;
      a.islands = IdLines(f.lines, &at, islands);
      a.arcs = IdLines(f.lines, &at, std::max(0, Int(t, s.arcColumn)));
      // Signs are removed from islands because they serve as positions in f.areas, and from arcs
      // so that -1 stays free to mean a ring separator in Decode.
      for (int& v : a.islands) v = std::abs(v);
      for (int& v : a.arcs) v = std::abs(v);
      f.areas.push_back(a);
      continue;
    }
    // In a file of whole polygons the first negative id ends the section; later records are not
    // indexed.
    if (s.kind == kAreas && id < 0) break;
    // If an id occurs twice, emplace keeps the first record.
    s.records.emplace(id, first);
    int skip = 0;
    // A node's arc ids have a count but no fixed number of lines, so they are read and thrown away
    // just to move past them. Decode reads them again when the node is asked for.
    if (s.kind == kNodes && s.arcList && Int(t, 4) > 0) {
      IdLines(f.lines, &at, Int(t, 4));
      continue;
    }
    if (s.kind == kArcs) skip = Int(t, 2);
    if (s.kind == kAreas) skip = Int(t, s.vertexColumn);
    // The skip is held between 0 and the lines that are left. A record claiming 50 vertices with 3
    // lines remaining ends the scan at the end of the file instead of beyond it.
    at += static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(skip, static_cast<int64_t>(f.lines.size() - at))));
  }
  if (arcAreas) {
    int islandRecords = 0;
    for (const AreaRecord& a : f.areas) islandRecords += a.id < 0;
    // Replaces the count from the header. The first record is left out, and in mode 1 the island
    // records too: 6 records of which 2 have negative ids give 6 - 1 - 2 = 3 shapes.
    s.count = static_cast<int>(f.areas.size()) - 1 - (f.areaMode == 1 ? islandRecords : 0);
    if (s.count < 0) s.count = 0;
  }
}

// Runs once per layer, on the first GetLayer or GetShape. The order of the fields is a contract
// with Decode, which fills them by position: a field added or moved here needs the same change
// there.
void DefineFields(VEHFile& f, LayerSpec& s) {
  if (s.defined) return;
  s.defined = true;
  GDBLayer_t* layer = s.layer;
  auto add = [&](const char* name, int type) { GDBDefineNewField(layer, name, nullptr, type, nullptr, nullptr); };
  switch (s.kind) {
    case kPoints:
      if (s.classColumn) add("Classification(Point)", GDB_FIELD_INTEGER);
      // A declared priority makes the field even without a column. Decode tests the same condition
      // and then stores 0, which keeps the positions in step.
      if (s.priorityColumn || s.priorityDeclared) add("Priority", GDB_FIELD_INTEGER);
      break;
    case kNodes:
      if (s.arcList) add("ArcIdList", GDB_FIELD_COUNTED_INT);
      break;
    case kArcs:
      if (s.classColumn) add("Classification(Arc)", GDB_FIELD_INTEGER);
      if (s.priorityColumn) add("Priority", GDB_FIELD_INTEGER);
      if (s.startColumn) add("StartNodeId", GDB_FIELD_INTEGER);
      if (s.endColumn) add("EndNodeId", GDB_FIELD_INTEGER);
      if (s.leftColumn) add("LeftAreaId", GDB_FIELD_INTEGER);
      if (s.rightColumn) add("RightAreaId", GDB_FIELD_INTEGER);
      break;
    case kAreas:
      if (f.fileKind != 'P') add("ArcIdList", GDB_FIELD_COUNTED_INT);
      if (s.classColumn) add("Classification(Area)", GDB_FIELD_INTEGER);
      break;
  }
  if (!f.tableLayer || s.kind == kNodes) return;
  // A table carries type 1 for areas, 2 for points and 3 for arcs; type 4 is accepted for all
  // three.
  const int own = s.kind == kPoints ? 2 : s.kind == kArcs ? 3 : 1, type = TBAGetTableType(f.tableLayer);
  // A table without a type (as written beside a new set) belongs to the
  // only layer that can carry one.
  int attributed = 0;
  for (const LayerSpec& other : f.layers) attributed += other.kind != kNodes;
  // With type 0, a set with one arc layer and a node layer gives its fields to the arcs, as
  // attributed is 1. With arcs and areas it is 2, and neither layer gets them.
  if (type != 4 && type != own && !(type == 0 && attributed == 1)) return;
  // Taken before the loop, this is the number of the layer's own fields: with two of them, column
  // 0 of the table becomes field 2.
  s.tableFrom = layer->nFields;
  for (int k = 0; k < f.tableLayer->nFields; ++k) {
    const GDBDefn& d = f.tableLayer->pasFieldDefn[k];
    GDBDefineNewField(layer, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
  }
}

// The first element holds the number of values: 7 and 9 become 2, 7, 9, and an empty list becomes
// a single 0. It is allocated with malloc because SetList releases lists with free.
int32_t* CountedList(const std::vector<int>& values) {
  auto* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (values.size() + 1)));
  list[0] = static_cast<int32_t>(values.size());
  for (size_t i = 0; i < values.size(); ++i) list[i + 1] = values[i];
  return list;
}

void SetList(GDBShape* shape, int field, const std::vector<int>& values) {
  std::free(shape->pasRecord[field].l);
  shape->pasRecord[field].l = CountedList(values);
}

// The shape gets its own copy of the vertices. An empty list leaves a null pointer and a count of
// 0.
void SetVertices(GDBShape* shape, const std::vector<GDBVertex>& v) {
  std::free(shape->pasVertices);
  shape->pasVertices = v.empty() ? nullptr : GDBVertexCopy(v.data(), static_cast<int>(v.size()));
  shape->nVertices = static_cast<int>(v.size());
}

// The vertices on the `count` lines after `at`.
std::vector<GDBVertex> VertexLines(const VEHFile& f, size_t at, int count) {
  std::vector<GDBVertex> v;
  // Stops at the end of the file, so a record that claims too many vertices gives a shorter shape
  // rather than a read past the lines.
  for (int k = 0; k < count && at < f.lines.size(); ++k, ++at) {
    const Tokens t = Split(f.lines[at]);
    v.push_back({Real(t, 1, 30), Real(t, 2, 30), 0});
  }
  return v;
}

// Builds one shape from its record and, if the layer has table fields, from the table row of the
// same id. The result belongs to the file and is freed by the next call for any of its layers.
// Null means that the id is unknown.
GDBShape* Decode(VEHFile& f, int index, int id) {
  LayerSpec& s = f.layers[static_cast<size_t>(index)];
  GDBLayer_t* layer = s.layer;
  // The old shape's record follows the fields of the layer it came from, which need not be the
  // layer asked for now.
  if (f.shape) GDBShapeFree(f.layers[static_cast<size_t>(f.shapeLayer)].layer, f.shape);
  f.shape = GDBShapeAlloc(layer);
  f.shapeLayer = index;
  GDBShape* shape = f.shape;
  int field = 0;
  // Values go only into fields of their own type: a header whose columns
  // do not match the layer's fields leaves the others as they are.
  auto put = [&](int value) {
    if (field < layer->nFields && layer->pasFieldDefn[field].nType == GDB_FIELD_INTEGER)
      shape->pasRecord[field].i = value;
    // The position moves on even when nothing was stored, so one mismatched field does not shift
    // the values after it.
    ++field;
  };
  auto putList = [&](const std::vector<int>& values) {
    if (field < layer->nFields && layer->pasFieldDefn[field].nType == GDB_FIELD_COUNTED_INT)
      SetList(shape, field, values);
    ++field;
  };
  if (s.kind == kAreas && f.fileKind != 'P') {
    // The id is used directly as a position, so id 1 is the second record in the section. The
    // bound is the number of records, which may be larger than the layer's count.
    if (id < 1 || id >= static_cast<int>(f.areas.size())) return nullptr;
    const AreaRecord& a = f.areas[static_cast<size_t>(id)];
    std::vector<int> list;
    if (f.areaMode == 1) {
      list = a.arcs;
      // Each island adds a -1 and then its arcs: arcs 3 and 4 with an island made of arc 7 give 3,
      // 4, -1, 7. An island number outside the list adds just the separator.
      for (int island : a.islands) {
        list.push_back(-1);
        if (island >= 0 && island < static_cast<int>(f.areas.size()))
          for (int arc : f.areas[static_cast<size_t>(island)].arcs) list.push_back(arc);
      }
    } else {
      // Outside mode 1 the rings are already in one list, separated by 0. Turning 0 into -1 gives
      // both modes the same form: 3 4 0 7 becomes 3 4 -1 7.
      list = a.arcs;
      for (int& v : list)
        if (v == 0) v = -1;
    }
    putList(list);
    put(a.classification);
  } else {
    const auto found = s.records.find(id);
    if (found == s.records.end()) return nullptr;
    const size_t at = found->second;
    const Tokens t = Split(f.lines[at]);
    switch (s.kind) {
      case kPoints:
        SetVertices(shape, {{Real(t, 2, 30), Real(t, 3, 30), 0}});
        if (s.classColumn) put(Int(t, s.classColumn));
        if (s.priorityColumn || s.priorityDeclared) put(Int(t, s.priorityColumn));
        break;
      case kNodes: {
        SetVertices(shape, {{Real(t, 2, 30), Real(t, 3, 30), 0}});
        if (s.arcList) {
          // The ids start on the line after the node, as IndexSection assumed when it skipped
          // them.
          size_t next = at + 1;
          std::vector<int> ids = IdLines(f.lines, &next, std::max(0, Int(t, 4)));
          for (int& v : ids) v = std::abs(v);
          putList(ids);
        }
        break;
      }
      case kArcs:
        SetVertices(shape, VertexLines(f, at + 1, Int(t, 2)));
        // The columns stand in the order in which DefineFields adds the arc fields, and absent
        // ones are skipped in both places.
        for (int column : {s.classColumn, s.priorityColumn, s.startColumn, s.endColumn, s.leftColumn, s.rightColumn})
          if (column) put(Int(t, column));
        break;
      case kAreas:
        SetVertices(shape, VertexLines(f, at + 1, Int(t, s.vertexColumn)));
        if (s.classColumn) put(Int(t, s.classColumn));
        break;
    }
  }
  if (s.tableFrom >= 0 && f.tableLayer) {
    // Rows are matched to shapes by id. Without a row the table fields keep the values the new
    // shape was allocated with.
    const GDBShape* row = GDBGetShapeRef(f.tableLayer, id);
    if (row)
      for (int k = 0; k < f.tableLayer->nFields && s.tableFrom + k < layer->nFields; ++k) {
        const int type = layer->pasFieldDefn[s.tableFrom + k].nType;
        // A table whose columns no longer match the layer's fields gives
        // nothing rather than values of another type.
        if (f.tableLayer->pasFieldDefn[k].nType != type) continue;
        // The value already in the field may own memory, so it is freed before the copy from the
        // row replaces it.
        GDBFieldFree(type, &shape->pasRecord[s.tableFrom + k]);
        shape->pasRecord[s.tableFrom + k] = GDBFieldCopy(type, &row->pasRecord[k]);
      }
  }
  return shape;
}

// Used by Close and by a failed open. The shape goes first, since freeing it needs its layer. Each
// table is closed under its own trap, so an error in one does not keep the rest from being
// released.
void Release(VEHFile* f) {
  if (f->shape && f->shapeLayer >= 0) GDBShapeFree(f->layers[static_cast<size_t>(f->shapeLayer)].layer, f->shape);
  f->shape = nullptr;
  for (LayerSpec& s : f->layers)
    if (s.layer) GDBLayerFree(s.layer), s.layer = nullptr;
  if (f->table) IMPTrapHere([&] { GDBClose(f->table); });
  f->table = nullptr;
  if (f->tableOut) IMPTrapHere([&] { GDBClose(f->tableOut); });
  f->tableOut = nullptr;
  std::free(f->mapping);
  f->mapping = nullptr;
}

// A handle given out only when the open or create gets through.
struct NewHandle {
  FILE* fp;
  // A successful open or create sets fp to null, which turns this into a no-op and leaves the
  // handle to the caller.
  ~NewHandle() {
    if (fp) fpDealloc(fp);
  }
};

// ---- writing ----

void WriteText(const std::string& path, const std::string& text) {
  FILE* fp = DKOpen(path.c_str(), VEH_FORMAT, "w");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path.c_str());
  DKCloser closer(fp);
  // Empty text still leaves an empty file, because opening with "w" creates it. CreateSet depends
  // on this for both of its files.
  if (!text.empty() &&
      DKWrite(fp, text.data(), 0, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
    IMPError(IMPErrno() ? IMPErrno() : 5, IMP_ERROR, "%s", IMPErrString());
}

// The .vec as written and the header that describes it.
void WriteSet(VEHFile& f) {
  WriteText(f.vec, f.vecText);
  char projection[512] = "";
  // The projection text stays empty when the geosys string cannot be decoded, and then no
  // PROJECTION line is written.
  if (DecodeGeosys(f.projection.geosys, nullptr) > 0) ZYQToVEMBLProjection(&f.projection, projection);
  // The number is 3 when the projection text starts with a positive number and 4 otherwise,
  // including when it is empty.
  const int p = std::atoi(projection) > 0 ? 3 : 4;
  GDBVertex low{0, 0, 0}, high{0, 0, 0};
  if (!f.layers.empty()) {
    const GDBLayer_t* l = f.layers[0].layer;
    // Both sides must have a positive length. Otherwise zeros are written, which OpenSet takes as
    // no extents.
    if (l->sExtentMin.x < l->sExtentMax.x && l->sExtentMin.y < l->sExtentMax.y)
      low = l->sExtentMin, high = l->sExtentMax;
  }
  std::string header;
  if (f.fileKind == 'P') {
    // The trailing numbers are the columns that ReadHeader looks up: classification in column 3
    // and vertex count in column 2, matching the "record count id" lines that WriteShape produces.
    header = std::string("FILE_TYPE P O U 0 1\n") + MkName("AREAS_HEADER %d %d %d %f %f %f %f 3 3 0 2 0 0 0\n",
                                                           f.written, f.secondNumber, p, low.x, low.y, high.x, high.y);
  } else {
    header = std::string("FILE_TYPE A X U 0 1\n") +
             MkName("ARCS_HEADER %d %d %f %f %f %f 3 1 0 0 0 0 0\n", f.written, p, low.x, low.y, high.x, high.y);
  }
  header += MkName("EXTENTS %d %f %f %f %f\n", p, low.x, low.y, high.x, high.y);
  if (*projection) header += MkName("PROJECTION %s\n", projection);
  WriteText(f.veh, header);
}

FILE* CreateSet(const char* path) {
  VEHFile names;
  Names(path, &names);
  // Creating never overwrites: one existing file out of the three is enough to refuse.
  for (const std::string* name : {&names.vec, &names.veh, &names.tba})
    if (DKCheck(name->c_str()))
      IMPError(2, IMP_ERROR, NLSLookup("@CannotCreateFile_FLN_Exists:Cannot create file. File (%s) exists"),
               name->c_str());
  FILE* fp = static_cast<FILE*>(fpAlloc(path, VEH_FORMAT, nullptr));
  NewHandle handle{fp};
  fpSETflag(fp, FPF_WRITE);
  auto* f = new VEHFile;
  f->handle = fp;
  Names(path, f);
  f->writing = true;
  InitProjInfo(&f->projection, 0);
  // Both files exist from the start, as a set being written.
  WriteText(f->vec, "");
  WriteText(f->veh, "");
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) {
    delete f;
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  }
  // The set is linked in last, once nothing more can fail. From here on Close owns the record.
  f->next = gFiles;
  gFiles = f;
  handle.fp = nullptr;
  return fp;
}

// Row f.written of the attribute table: the shape's attributes, or an
// empty row for a later ring of a whole polygon.
void WriteRow(VEHFile& f, GDBLayer_t* layer, const GDBShape* shape) {
  // Holds the temporary row so that it is freed on leaving the function.
  struct Row {
    const GDBLayer_t* layer;
    GDBShape* shape;
    ~Row() { GDBShapeFree(layer, shape); }
  } row{f.tableOutLayer, shape ? GDBShapeCopy(layer, shape) : GDBShapeAlloc(f.tableOutLayer)};
  if (shape) {
    // The copy still has the layer's fields; this turns them into the table's fields before the
    // row is stored.
    if (f.mapping) GDBRemapRecord(layer, f.tableOutLayer, f.mapping, row.shape);
    // Rows of the table carry attributes without geometry.
    std::free(row.shape->pasVertices);
    row.shape->pasVertices = nullptr, row.shape->nVertices = 0;
  }
  // Whatever the shape held in this field is replaced with the number of the .vec record, which
  // ties the row to its line.
  if (f.entity >= 0) row.shape->pasRecord[f.entity].i = f.written;
  const int rowId = GDBCreateShape(f.tableOutLayer, -1);
  if (rowId > 0) GDBSetShape(f.tableOutLayer, rowId, row.shape);
}

void WriteShape(VEHFile& f, GDBLayer_t* layer, int id, const GDBShape* shape) {
  // True for the first shape alone. Here the kind chosen through metadata becomes final, the
  // section word is written and the field mapping is made, by which time the table has its fields.
  if (f.written == 0 && f.vecText.empty()) {
    if (f.chosenKind) f.fileKind = f.chosenKind;
    f.vecText += f.fileKind == 'P' ? "AREAS\n" : "ARCS\n";
    if (f.tableOutLayer) {
      f.mapping = GDBGetLayerStructureMapping(layer, f.tableOutLayer);
      f.entity = GDBGetFieldIndex(f.tableOutLayer, "entity");
      for (int k = 0; k < layer->nFields; ++k) {
        const int to = GDBGetFieldIndex(f.tableOutLayer, layer->pasFieldDefn[k].pszName);
        // The display format is passed on by field name. The table's own string is freed first, as
        // the field owns it.
        if (to >= 0 && layer->pasFieldDefn[k].pszFormat) {
          std::free(f.tableOutLayer->pasFieldDefn[to].pszFormat);
          f.tableOutLayer->pasFieldDefn[to].pszFormat = _HString(layer->pasFieldDefn[k].pszFormat);
        }
      }
    }
  }
  // Whole polygons go out one outer ring at a time, each followed by its
  // holes; arcs go out as they are.
  struct Polygons {
    const GDBLayer_t* layer;
    GDBShape** shapes = nullptr;
    int count = 0;
    ~Polygons() {
      for (int k = 0; k < count; ++k) GDBShapeFree(layer, shapes[k]);
      std::free(shapes);
    }
  } polygons{layer};
  if (f.fileKind == 'P') {
    polygons.count = GDBSplitPolygons(layer, shape, &polygons.shapes);
    if (polygons.count < 0) {
      polygons.count = 0;
      IMPError(11, IMP_ERROR, NLSLookup("@VEHUnreadableRing_NUM_:Shape %d has a ring that cannot be read.\n"), id);
    }
    if (polygons.count == 0)
      IMPError(67, IMP_ERROR, "%s",
               NLSLookup("@ErrNotEnoughMemoryAlloc:Error: Not enough memory could be allocated.\n"));
  }
  const int parts = f.fileKind == 'P' ? polygons.count : 1;
  for (int part = 0; part < parts; ++part) {
    const GDBShape* polygon = f.fileKind == 'P' ? polygons.shapes[part] : shape;
    // A shape without vertices still produces one record with a count of 0, so it keeps its place
    // and its table row.
    const int rings = polygon->nVertices > 0 ? std::max(1, GDBGetRingCount(layer, polygon, nullptr)) : 1;
    for (int ring = 0; ring < rings; ++ring) {
      int first = 0, last = polygon->nVertices - 1;
      if (rings > 1 && !GDBGetRingInfo(layer, polygon, ring, &first, &last, nullptr)) continue;
      // Both ends are included: vertices 0 to 4 make a count of 5.
      const int count = polygon->nVertices > 0 ? last - first + 1 : 0;
      ++f.written;
      const bool later = f.fileKind == 'P' && ring > 0;
      // If the first shape is polygon 7 with an outer ring of 5 vertices and a hole of 4, the
      // lines are "1 5 7" and "2 4 0". The 0 in the id column marks a hole.
      f.vecText += MkName("%d %d %d\n", f.written, count, later ? 0 : id);
      for (int k = first; k < first + count; ++k)
        f.vecText += MkName("%f %f\n", polygon->pasVertices[k].x, polygon->pasVertices[k].y);
      if (f.tableOutLayer) WriteRow(f, layer, later ? nullptr : shape);
    }
  }
  GDBVertex low{}, high{};
  if (shape->nVertices > 0) {
    GDBFindExtents(shape->pasVertices, shape->nVertices, &low, &high);
    // A minimum above the maximum is taken as having no extents yet, so the first box is copied
    // and later ones are merged with it.
    if (layer->sExtentMin.x > layer->sExtentMax.x) {
      layer->sExtentMin = low, layer->sExtentMax = high;
    } else {
      layer->sExtentMin.x = std::min(layer->sExtentMin.x, low.x),
      layer->sExtentMin.y = std::min(layer->sExtentMin.y, low.y);
      layer->sExtentMax.x = std::max(layer->sExtentMax.x, high.x),
      layer->sExtentMax.y = std::max(layer->sExtentMax.y, high.y);
    }
  }
  // Close writes the set when this is on; a set without shapes keeps the empty files made by
  // CreateSet.
  f.dirty = true;
}

FILE* OpenSet(const char* path, const char* mode) {
  // The mode must be exactly "r"; existing sets cannot be opened for update.
  if (!mode || std::strcmp(mode, "r") != 0)
    IMPError(11, IMP_ERROR,
             NLSLookup("@UnableOpenVEC-VEHfilesUpdateAccessString_EXP_Illegal:Unable to open VEC/VEH files for "
                       "update access\nAccess string `%s' illegal.\n"),
             mode ? mode : "");
  FILE* fp = static_cast<FILE*>(fpAlloc(path, VEH_FORMAT, nullptr));
  NewHandle handle{fp};
  auto* f = new VEHFile;
  f->handle = fp;
  // Undoes a half-finished open: tables, layers and the raw part go before the record itself.
  // Clearing f at the end of OpenSet hands the record over to the list.
  struct Owned {
    VEHFile* f;
    ~Owned() {
      if (!f) return;
      Release(f);
      IMPTrapHere([&] {
        if (RawPromote(f->handle)) RawClose(f->handle);
      });
      delete f;
    }
  } owned{f};
  Names(path, f);
  InitProjInfo(&f->projection, 0);
  // The default is set before the header is read, so that a PROJECTION line can replace it.
  Geosys2ProjInfo(&f->projection, "METRE", 0, 0, 1, 1);
  f->lines = ReadLines(f->vec);
  ReadHeader(*f);
  if (DKCheck(f->tba.c_str())) {
    // The attribute table is optional. If it cannot be opened, the error is trapped and the layers
    // simply have no table fields.
    IMPFatalScope quiet(0);
    IMPTrapHere([&] { f->table = GDBOpen(f->tba.c_str(), "r"); });
    if (f->table) f->tableLayer = GDBGetLayer(f->table, 1);
  }
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  static const char* kDescriptions[] = {"", "VEC/VEH Point Layer", "VEC/VEH Node Layer", "VEC/VEH Arc Layer",
                                        "VEC/VEH Area Layer"};
  int segment = 0;
  for (LayerSpec& s : f->layers) {
    // This must come before the shape count is set, because for arc-built areas it replaces the
    // count from the header.
    IndexSection(*f, s);
    s.layer = GDBLayerAlloc(fp);
    s.layer->nSegment = ++segment;
    std::free(s.layer->pszDescription);
    s.layer->pszDescription = _HString(kDescriptions[s.kind]);
    _GDBSetNumShapes(s.layer, s.count);
    if (s.extents[0] != 0 && s.extents[1] != 0 && s.extents[2] != 0 && s.extents[3] != 0) {
      const GDBVertex low{s.extents[0], s.extents[1], 0}, high{s.extents[2], s.extents[3], 0};
      _GDBSetExtents(s.layer, &low, &high);
    }
  }
  // Linked in only after every step that can fail, so Find never meets a set that is half open.
  f->next = gFiles;
  gFiles = f;
  owned.f = nullptr;
  handle.fp = nullptr;
  return fp;
}

// Either file of the pair may be offered: the header starts with FILE_TYPE or a *_HEADER keyword,
// the data with a section word. A matching word is not enough; both .vec and .veh must exist.
int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  bool word = false;
  for (const char* w : {"FILE_TYPE", "NODES", "ARCS", "AREAS", "POINTS"})
    word = word || strncasecmp(probe->header, w, std::strlen(w)) == 0;
  if (!word) return 0;
  VEHFile names;
  Names(probe->path, &names);
  return DKCheck(names.vec.c_str()) && DKCheck(names.veh.c_str()) ? 1 : 0;
}

FILE* Open(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenSet(path, mode); });
  return fp;
}

int Close(FILE* fp) {
  VEHFile* f = Find(fp);
  if (!f) return -1;
  UnlinkRecord(&gFiles, f);
  bool written = true;
  if (f->writing && f->dirty) {
    for (LayerSpec& s : f->layers) IMPTrapHere([&] { GDBFlushCache(s.layer); });
    written = IMPTrapHere([&] { WriteSet(*f); });
  }
  // Comes after WriteSet, which still needs the layer's extents. It also runs when writing failed:
  // the handle is gone either way, and the failure shows only in the result.
  Release(f);
  IMPTrapHere([&] {
    if (RawPromote(fp)) RawClose(fp);
  });
  delete f;
  fpDealloc(fp);
  return written ? 0 : -1;
}

FILE* Create(const char* path, int, int, int, int, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = CreateSet(path); });
  return fp;
}

// Removes whichever of the three files exist; files that are not there are no error.
int Delete(const char* path) {
  if (!path) return -1;
  VEHFile names;
  Names(path, &names);
  for (const std::string* name : {&names.vec, &names.veh, &names.tba})
    if (DKCheck(name->c_str())) std::remove(name->c_str());
  return 0;
}

GDBLayer_t* CreateLayer(FILE* fp, const char*, const char*, const char*) {
  VEHFile* f = Find(fp);
  // A new set holds one layer, so a second request gives null, as does a set opened for reading.
  if (!f || !f->writing || !f->layers.empty()) return nullptr;
  LayerSpec s;
  // The layer is marked as arcs even if whole polygons are written later; CreateShape tests for
  // this kind, and the choice itself sits in fileKind.
  s.kind = kArcs;
  // Keeps DefineFields, which GetLayer runs, from adding the fields of the reading side to a layer
  // being written.
  s.defined = true;
  s.layer = GDBLayerAlloc(fp);
  s.layer->nSegment = 1;
  std::free(s.layer->pszDescription);
  s.layer->pszDescription = _HString("VEC/VEH Arc Layer.");
  s.layer->nFlags |= GDB_LAYER_WRITABLE;
  GDBDefineNewField(s.layer, "entity", nullptr, GDB_FIELD_INTEGER, nullptr, nullptr);
  f->layers.push_back(s);
  return s.layer;
}

// Only hands out the next id, from 1. Nothing reaches the .vec text until SetShape is called with
// it.
int CreateShape(GDBLayer_t* layer, int) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  return f && f->writing && f->layers[static_cast<size_t>(index)].kind == kArcs ? ++f->arcIds : -1;
}

int AddField(GDBLayer_t* layer, const char* name, int type, const GDBField* value) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  // Fields must all be added before the first shape id is handed out; after that the answer is 0.
  if (!f || !f->writing || f->arcIds > 0 || !name) return 0;
  if (!strcasecmp(name, "entity") && GDBGetFieldIndex(layer, "entity") >= 0) return 0;
  // Accepted without making a column, because each ring of a polygon is written as a record of its
  // own.
  if (!strcasecmp(name, "ringstart") && type == GDB_FIELD_COUNTED_INT) return 1;
  int result = 0;
  IMPTrapHere([&] {
    // The table is made with the first real field, so a set without attributes gets no .tba file.
    // Its entity field goes in first, for WriteRow to fill with record numbers.
    if (!f->tableOut) {
      IMPFatalScope quiet(0);
      f->tableOut = GDBCreate(TBA_FORMAT, f->tba.c_str(), 512, 512, 0, 1, "");
      if (!f->tableOut) return;
      f->tableOutLayer = GDBCreateLayer(f->tableOut, "TBA", "", "");
      if (f->tableOutLayer) GDBAddField(f->tableOutLayer, "entity", GDB_FIELD_INTEGER, nullptr);
    }
    if (f->tableOutLayer && GDBAddField(f->tableOutLayer, name, type, value) >= 0) result = 1;
  });
  return result;
}

int SetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  if (!f || !f->writing || !shape) return 0;
  return IMPTrapHere([&] { WriteShape(*f, layer, id, shape); }) ? 1 : 0;
}

// There is one projection for the whole file, whichever layer it is set through. For a new set it
// reaches the header when WriteSet runs.
int SetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  if (!f || !projection) return 0;
  f->projection = *projection;
  return 1;
}

// Segments are numbered from 1, so a walk starts from 0: with two layers 0 gives 1, 1 gives 2 and
// 2 gives -1.
int SegNext(FILE* fp, int type, int after) {
  VEHFile* f = Find(fp);
  if (!f || type != GDB_SEG_VECTOR) return -1;
  return after >= 0 && after < static_cast<int>(f->layers.size()) ? after + 1 : -1;
}

// Fields are defined here rather than on opening, so layers nobody asks for cost nothing. An error
// while defining them is trapped and the layer is still returned.
GDBLayer_t* GetLayer(FILE* fp, int segment) {
  VEHFile* f = Find(fp);
  if (!f || segment < 1 || segment > static_cast<int>(f->layers.size())) return nullptr;
  LayerSpec& s = f->layers[static_cast<size_t>(segment - 1)];
  IMPTrapHere([&] { DefineFields(*f, s); });
  return s.layer;
}

int SegDescIO(FILE* fp, int mode, int, int segment, char* text) {
  VEHFile* f = Find(fp);
  if (!f || !text) return 0;
  // Segment 0 stands for the file. Its text is fixed: a request to change it is accepted but has
  // no effect.
  if (segment == 0) {
    if (mode == 0) std::snprintf(text, 81, "%s", "VEC/VEH File");
    return 1;
  }
  if (segment < 1 || segment > static_cast<int>(f->layers.size())) return 0;
  GDBLayer_t* layer = f->layers[static_cast<size_t>(segment - 1)].layer;
  // Mode 0 reads, and the caller's buffer must then hold 81 characters with the closing zero. Any
  // other mode replaces the description.
  if (mode == 0) {
    std::snprintf(text, 81, "%s", layer->pszDescription ? layer->pszDescription : "");
  } else {
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(text);
  }
  return 1;
}

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  if (!f || !projection) return 0;
  *projection = f->projection;
  return DecodeGeosys(projection->geosys, nullptr);
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  if (!f) return -1;
  const int count = f->layers[static_cast<size_t>(index)].count;
  if (previous == -1) return count > 0 ? 1 : -1;
  // Ids are counted up to the layer's count without looking at the records: with a count of 3 the
  // walk gives 1, 2, 3, -1. If the ids in the file have gaps, GetShape returns null for the
  // missing ones.
  return previous >= 0 && previous < count ? previous + 1 : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  int index = 0;
  VEHFile* f = OwnerOf(layer, &index);
  if (!f) return nullptr;
  GDBShape* shape = nullptr;
  IMPTrapHere([&] {
    // Needed before Decode, which allocates the shape by the layer's fields, in case GetLayer has
    // not run yet.
    DefineFields(*f, f->layers[static_cast<size_t>(index)]);
    shape = Decode(*f, index, id);
  });
  return shape;
}

StringList MetaDataIO(FILE* fp, int mode, int type, int segment, StringList entries) {
  VEHFile* f = Find(fp);
  // On writing, just LAYER_TYPE is looked at: ARCS or anything starting with WHOLE_. It takes
  // effect if it arrives before the first shape is written.
  if (f && mode == 1 && f->writing) {
    const char* layerType = entries ? FetchAuxEntry(entries, "LAYER_TYPE") : nullptr;
    if (layerType && !strcasecmp(layerType, "ARCS")) f->chosenKind = 'A';
    if (layerType && !strncasecmp(layerType, "WHOLE_", 6)) f->chosenKind = 'P';
    return nullptr;
  }
  if (!f || mode != 0 || type != GDB_SEG_VECTOR || segment < 1 || segment > static_cast<int>(f->layers.size()))
    return nullptr;
  StringList list = nullptr;
  bool areas = false;
  // One area layer with shapes is enough for the set to count as topological; without any, every
  // layer is reported as plain arcs, points and nodes included.
  for (const LayerSpec& s : f->layers) areas = areas || (s.kind == kAreas && s.count > 0);
  const Kind kind = f->layers[static_cast<size_t>(segment - 1)].kind;
  if (f->fileKind == 'P') return SetAuxEntry(list, "LAYER_TYPE", "WHOLE_POLYGONS");
  if (!areas) return SetAuxEntry(list, "LAYER_TYPE", "ARCS");
  if (kind == kPoints) return nullptr;
  list = SetAuxEntry(list, "LAYER_TYPE", kind == kNodes ? "TOPO_NODES" : kind == kArcs ? "TOPO_ARCS" : "TOPO_AREAS");
  const char* base = fp2filename(fp);
  static const struct {
    Kind kind;
    const char* key;
  } kRefs[] = {{kArcs, "ARC_REF"}, {kAreas, "AREA_REF"}, {kNodes, "NODE_REF"}};
  // Adds a reference to the first layer of each other kind, so that the parts of a topology can
  // find each other. Segment numbers start at 1, hence the i + 1.
  for (const auto& r : kRefs) {
    if (r.kind == kind) continue;
    for (size_t i = 0; i < f->layers.size(); ++i)
      if (f->layers[i].kind == r.kind) {
        char* ref = GDBBuildREF(0, base, base, GDB_SEG_VECTOR, static_cast<int>(i) + 1);
        if (ref) list = SetAuxEntry(list, r.key, ref);
        std::free(ref);
        break;
      }
  }
  return list;
}

}  // namespace

void VEHRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(VEH_FORMAT);
    if (!info) return;
    // The raw engine can answer for the size because both OpenSet and CreateSet define a raw image
    // of 512 by 512 without channels.
    info->SizeInfo = RawSizeInfo;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->SegNext = SegNext;
    info->SegDescIO = SegDescIO;
    info->GetLayer = GetLayer;
    info->GetProjectionInfo = GetProjectionInfo;
    info->GetNextShapeId = GetNextShapeId;
    info->GetShape = GetShape;
    info->MetaDataIO = MetaDataIO;
    info->Create = Create;
    info->Delete = Delete;
    info->CreateLayer = CreateLayer;
    info->CreateShape = CreateShape;
    info->AddField = AddField;
    info->SetShape = SetShape;
    info->SetProjectionInfo = SetProjectionInfo;
    std::strcpy(info->ShortName, "VEH");
    info->Description = "VEMBL ASCII Vectors";
    // Words counted from 1: 1, 3, 5, 7, 8, 10, 14 to 20, 27 and 28 set; 6,
    // 9, 12, 22 and 23 cleared.
    GDBCaps_t& c = info->Caps;
    c.HasGeometry = c.HasAttributes = c.CapWord4 = c.CapWord6 = c.CanModifyShapes = c.CanModifyAttributes = 1;
    c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
    c.CapWord26 = c.CapWord27 = 1;
    c.CapWord5 = c.UpdateModeDefault = c.MaxLayers = c.CapWord21 = c.ShapesHandedOver = 0;
  });
  // Stands outside the trap, so the table driver is registered even when registering this one
  // fails or returns early.
  TBARegister();
}
