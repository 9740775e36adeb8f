// The vector side of the map driver: layers built from the levels' element
// chains, the polygon tables and the feature classes of FEAT_CL.INI, their
// fields from the attribute tables, and shapes read with their records.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdadriver.h"
#include "base/gdbfrmts/mavro/gdaelem.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"

namespace {

// Presents a map file as layers of shapes. GDABuildLayers creates the layers with their fields,
// GDALoadLayer later fills a layer's ids list, and GDAGetShape turns one entry of it into vertices
// and field values. A shape id is a position in that list, and the entry is an element address, or
// a record number for a polygon table. Each layer's GDALayerInfo carries the state these steps
// share, with fieldMap linking layer fields to table columns. New layers come from GDACreateLayer,
// and their attribute tables from GDACreateTable once the fields are defined.
enum { kBuiltInFields = 7, kClassBase = 257 };

GDALayerInfo* InfoOf(GDBLayer_t* layer) { return static_cast<GDALayerInfo*>(layer->pDriverData); }

// The field owns its string, so the old one is freed and a fresh copy stored.
void SetText(char** field, const std::string& text) {
  std::free(*field);
  *field = _HString(text.c_str());
}

// Joins the layer to f->layers, through which GDAFreeLayers later frees it and its GDALayerInfo.
// The extents are those of the whole file, not of the layer's own shapes.
GDBLayer_t* NewLayer(GDAFileInfo* f, int id, int kind, const std::string& name, const std::string& description) {
  GDBLayer_t* layer = GDBLayerAlloc(f->handle);
  layer->nSegment = id;
  SetText(&layer->pszName, name);
  SetText(&layer->pszDescription, description.substr(0, 80));
  auto* info = new GDALayerInfo;
  info->kind = kind;
  layer->pDriverData = info;
  const GDBVertex low{f->extents[0], f->extents[1], f->extents[2]};
  const GDBVertex high{f->extents[3], f->extents[4], f->extents[5]};
  _GDBSetExtents(layer, &low, &high);
  f->layers.push_back(layer);
  return layer;
}

// GDAGetShape writes these seven fields by position, so their order and kBuiltInFields must change
// together with it. They must be added before any table columns, and their fieldMap entry of -1
// tells PutTableFields to leave them alone.
void AddBuiltInFields(GDBLayer_t* layer, int kind) {
  GDALayerInfo* info = InfoOf(layer);
  auto add = [&](const char* name, int type, int fallback) {
    GDBField value{};
    value.i = fallback;
    GDBDefineNewField(layer, name, nullptr, type, type == GDB_FIELD_INTEGER ? &value : nullptr, nullptr);
    info->fieldMap.push_back(-1);
  };
  add("GraphicIndex", GDB_FIELD_INTEGER, kind == GDA_KIND_MISC ? 2001 : 1);
  add("MAVROType", GDB_FIELD_INTEGER, kind == GDA_KIND_VECTORS ? 1003 : 1005);
  add("RecNo", GDB_FIELD_INTEGER, 0);
  add("AnaIndex", GDB_FIELD_INTEGER, 0);
  add("CartIndex", GDB_FIELD_INTEGER, 0);
  add("TextString", GDB_FIELD_STRING, 0);
  add("Angle", GDB_FIELD_DOUBLE, 0);
  // Positions of TextString and Angle in the list above.
  layer->nTextField = 5;
  layer->nAngleField = 6;
  layer->nAngleUnit = 0;
}

// Adds one layer field per schema column and records the column's index in fieldMap, which keeps
// the two lists in step. A table without a schema adds nothing.
void AddTableFields(GDBLayer_t* layer) {
  GDALayerInfo* info = InfoOf(layer);
  const Schema* s = info->table.schema;
  for (int i = 0; s && i < s->fieldCount; ++i) {
    const FieldDesc& d = s->fields[i];
    int type = GDB_FIELD_INTEGER, width = d.width, decimals = 0;
    // Only a numeric column with decimals becomes a double: width 12 with 3 decimals does, while
    // width 8 with none stays an integer.
    if (d.type == gdaFieldNumeric && d.decimals > 0) {
      type = GDB_FIELD_DOUBLE;
      decimals = d.decimals;
    } else if (d.type == gdaFieldChar) {
      type = GDB_FIELD_STRING;
    } else if (d.type == gdaFieldBinary) {
      width = 8;
      // This binary column holds an angle as an integer. PutTableFields scales it and stores a
      // double, so the field type must be double here too.
      if (std::strcmp(d.name, "ANAROTN") == 0) {
        type = GDB_FIELD_DOUBLE;
        width = 9;
        decimals = 4;
      }
    }
    // A column may share its name with a built-in field. Renaming it does no harm, because values
    // are matched through fieldMap and not by name.
    char* name = GDBGetUniqueFieldName(layer, d.name);
    GDBDefineNewField(layer, name, nullptr, type, nullptr,
                      GDBGenFieldFormat(type, width, decimals, type != GDB_FIELD_STRING));
    std::free(name);
    info->fieldMap.push_back(i);
  }
}

// The table of the level among the map's tables of a kind.
bool FindTable(MapRecord* m, int tableKind, int level, GDATableInfo* table) {
  // Table details are requested only for a level that the iterator lists, so a level without a
  // table simply answers false.
  for (ObjectIter it = gdaIterTable(m, tableKind); !gdaIterDone(&it); gdaIterNext(&it))
    if (gdaIterCurrent(&it) == level) return gdaTableInfo(m, tableKind, level, table) == gdaNoErr;
  return false;
}

// Text beyond 127 characters is cut off.
std::string Described(const char* format, int number, const char* name) {
  char text[128];
  std::snprintf(text, sizeof text, format, number, name);
  return text;
}

// Looks beside the map file, first for the lower-case name and then for the upper-case one. With
// neither present the list stays empty and no class layers are made.
void ReadFeatureClasses(GDAFileInfo* f, std::vector<GDAFeatureClass>* classes) {
  std::string folder = f->headerPath;
  const size_t slash = folder.find_last_of("/\\");
  // The slash is kept, so "maps/a" gives "maps/"; a path without one gives an empty folder and
  // thus a relative file name.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  std::string path = folder + "feat_cl.ini";
  if (!DKCheck(path.c_str())) path = folder + "FEAT_CL.INI";
  if (!DKCheck(path.c_str())) return;
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      // Lines ending in CR LF would otherwise keep the CR and fail the section comparison below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  // One pass per section puts the scan classes first, whatever their order in the file. That order
  // matters because layer ids are numbered from it.
  for (const char* section : {"[Scan Feature Class Names]", "[Feature Class Names]"}) {
    bool inside = false;
    for (const std::string& line : lines) {
      if (!line.empty() && line[0] == '[') {
        // The whole line must equal the section name, ignoring case; any other bracketed line ends
        // the section.
        inside = strcasecmp(line.c_str(), section) == 0;
        continue;
      }
      GDAFeatureClass c;
      if (inside && GDAParseFeatureClass(line, &c)) classes->push_back(c);
    }
  }
}

// Walks a level's chain, live elements only, bounded against cycles.
template <typename Visit>
void WalkLevel(MapRecord* m, int level, Visit visit) {
  // The step limit ends the walk even when links form a loop.
  const int64_t limit = gdaChainLimit(m->vector);
  int64_t steps = 0;
  for (int32_t at = m->levelFirst[level - 1]; at > 0 && ++steps <= limit;) {
    ElementHandle e;
    // An unreadable element ends the walk quietly: the elements before it have been visited, and
    // the error is cleared below.
    if (gdaElemRead(m, at, &e)) break;
    if (e.type > 0) visit(e);
    // The link has to be taken before the handle is released. It is followed for skipped elements
    // too, since they still connect the chain.
    at = e.link;
    gdaElemRelease(&e);
  }
  gdaClearError();
}

// Tests lists 1 to 4 only. List 0 holds the levels and is checked by GDALoadLayer before a level
// is walked.
bool ClassTakes(const GDAFeatureClass& c, const ElementHandle& e) {
  return GDAClassPasses(c.lists[1], e.graphic) && GDAClassPasses(c.lists[2], e.analysis) &&
         GDAClassPasses(c.lists[3], e.cartographic) && GDAClassPasses(c.lists[4], e.type);
}

// Fills the table-backed fields of a shape. A missing table, record or value is no error for the
// caller: the fields concerned keep what the shape was allocated with.
void PutTableFields(GDAFileInfo* f, GDBLayer_t* layer, GDBShape* shape, int32_t record, int id) {
  GDALayerInfo* info = InfoOf(layer);
  if (!info->tablePresent) return;
  // The table is opened on first need and stays open in the layer's info until GDAFreeLayers
  // closes it.
  if (!info->accessor && gdaOpenTable(f->map, info->tableKind, info->level, 0, &info->accessor)) {
    gdaClearError();
    return;
  }
  if (record <= 0) {
    DebugOver(1, "Attempt to fetch record %d for shapeid %d\n", record, id);
    return;
  }
  uint8_t* bytes = nullptr;
  int state = 0;
  // A nonzero state counts as unreadable, just like a failed read. The message is a warning, so
  // the shape is still returned.
  if (gdaReadRecord(info->accessor, record, &bytes, &state) || state != 0) {
    gdaClearError();
    IMPError(11, IMP_WARNING, NLSLookup("@FailedToReadRecord_NUM_On_SEG_:Failed to read record %d on segment %d.\n"),
             id, layer->nSegment);
    return;
  }
  for (int k = 0; k < layer->nFields; ++k) {
    // Needs a fieldMap entry for every layer field. The map counts columns from 0 while the field
    // calls below count from 1, hence the field + 1.
    const int field = info->fieldMap[static_cast<size_t>(k)];
    if (field < 0) continue;
    const FieldDesc& d = info->table.schema->fields[field];
    GDBField& out = shape->pasRecord[k];
    int result = 0;
    if (d.type == gdaFieldChar) {
      char text[513];
      if (!gdaFieldGetText(info->accessor, field + 1, text, sizeof text, &result) && !result) {
        // The default string is dropped only once its replacement has been read.
        std::free(out.s);
        out.s = _HString(text);
      }
    } else if (d.type == gdaFieldNumeric) {
      double v = 0;
      if (!gdaFieldGetReal(info->accessor, field + 1, &v, &result) && !result) {
        // The layer field's type decides which union member is written. For an integer field the
        // fraction is cut, so 12.9 becomes 12.
        const int type = layer->pasFieldDefn[k].nType;
        if (type == GDB_FIELD_DOUBLE)
          out.d = v;
        else if (type == GDB_FIELD_FLOAT)
          out.f = static_cast<float>(v);
        else
          out.i = static_cast<int32_t>(v);
      }
    } else {
      int32_t v = 0;
      if (!gdaFieldGetLong(info->accessor, field + 1, &v, &result) && !result) {
        // The factor is 1/360000, so a stored 32400000 becomes 90.
        if (std::strcmp(d.name, "ANAROTN") == 0)
          out.d = v * 0.000002777777777777778;
        else
          out.i = v;
      }
    }
    // Cleared after each field, so that one failed column does not affect the next.
    gdaClearError();
  }
  // Records of a polygon table have no element to supply geometry, so the pair in system field 2,
  // divided by the map scale, becomes a single vertex. Without it the shape has no vertices.
  if (info->kind == GDA_KIND_POLYGON_TABLE) {
    const int anchor = gdaSchemaSystemField(info->table.schema, 2);
    int32_t x = 0, y = 0;
    int result = 0;
    if (anchor && !gdaFieldGetPair(info->accessor, anchor, &x, &y, &result) && !result) {
      shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
      shape->pasVertices[0] = {x / f->scale, y / f->scale, 0};
      shape->nVertices = 1;
    }
    gdaClearError();
  }
}

}  // namespace

// Expects a positive type. Anything that is neither a line nor a point, such as text or a polygon,
// falls to the miscellaneous layer.
int GDALayerKindOf(int type) {
  if (type == gdaElem2DLine || type == gdaElem3DLine) return GDA_KIND_VECTORS;
  if (type == gdaElem2DPoint || type == gdaElem3DPoint) return GDA_KIND_POINTS;
  return GDA_KIND_MISC;
}

// An empty list passes every value. Otherwise the value must lie in some included range and in no
// excluded one, whatever their order: with 1-10 and ~5, 7 passes while 5 and 12 fail. A list of
// exclusions alone passes nothing.
bool GDAClassPasses(const std::vector<GDAClassRange>& list, int value) {
  if (list.empty()) return true;
  bool included = false;
  for (const GDAClassRange& r : list) {
    const bool holds = value >= r.low && value <= r.high;
    if (holds && !r.include) return false;
    included = included || (holds && r.include);
  }
  return included;
}

// Splits a line into a name and its filters. "Roads=L:1-5,~3 2DLine" gives the name Roads, list 0
// with 1 to 5 included and 3 excluded, and list 4 with type 1003. Returns false only for a blank
// line.
bool GDAParseFeatureClass(const std::string& line, GDAFeatureClass* out) {
  *out = GDAFeatureClass{};
  std::string trimmed = line;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
  if (trimmed.empty()) return false;
  const size_t equals = trimmed.find('=');
  out->name = trimmed.substr(0, equals);
  // A bare name is a valid class; its empty lists let every live element through.
  if (equals == std::string::npos) return true;
  const std::string rest = trimmed.substr(equals + 1);
  size_t at = 0;
  while (at < rest.size()) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    size_t end = rest.find(' ', at);
    if (end == std::string::npos) end = rest.size();
    const std::string word = rest.substr(at, end - at);
    at = end;
    if (word.empty()) continue;
    if (word.size() >= 2 && word[1] == ':') {
      // A letter's position here is its index in lists: level, graphic, analysis, cartographic.
      const char* letters = "lgac";
      const char* which = std::strchr(letters, std::tolower(static_cast<unsigned char>(word[0])));
      // strchr also finds the terminating zero, so the second test rejects a word that starts with
      // a zero character.
      if (!which || !*which) continue;
      std::vector<GDAClassRange>& list = out->lists[which - letters];
      size_t p = 2;
      // The bound includes the word's size so that p can stand at the end; "L:" then yields one
      // empty item, which is skipped. After the last item p passes the size and the loop stops.
      while (p <= word.size()) {
        size_t comma = word.find(',', p);
        if (comma == std::string::npos) comma = word.size();
        std::string item = word.substr(p, comma - p);
        p = comma + 1;
        // "All" adds no range, because an empty list already passes everything.
        if (item.empty() || strcasecmp(item.c_str(), "All") == 0) continue;
        GDAClassRange r{1, 0, 0};
        if (item[0] == '~') {
          r.include = 0;
          item.erase(0, 1);
        }
        // Searching from the second character keeps a leading minus as a sign. "3-7" gives 3 and
        // 7, as atoi stops at the dash, and "-5" stays a single value.
        const size_t dash = item.find('-', 1);
        r.low = std::atoi(item.c_str());
        r.high = dash == std::string::npos ? r.low : std::atoi(item.c_str() + dash + 1);
        list.push_back(r);
      }
      continue;
    }
    static const struct {
      const char* word;
      int type;
    } kTypes[] = {{"2DLine", 1003},  {"3DLine", 1009},  {"2DPoint", 1005},
                  {"3DPoint", 1010}, {"Polygon", 1008}, {"Text", 1004}};
    // Several type words add up, so "2DLine 3DLine" accepts both. Unknown words are ignored.
    for (const auto& t : kTypes)
      if (strcasecmp(word.c_str(), t.word) == 0) out->lists[4].push_back({1, t.type, t.type});
  }
  return true;
}

// Makes up to three layers per level, then the feature classes, then the polygon tables. The
// offsets keep the kinds apart: level 5 can yield ids 5, 69 and 133, and polygon table 5 yields
// 197. Element lists are not read here but left to GDALoadLayer.
void GDABuildLayers(GDAFileInfo* f) {
  MapRecord* m = f->map;
  for (ObjectIter it = gdaIterLevel(m); !gdaIterDone(&it); gdaIterNext(&it)) {
    const int level = gdaIterCurrent(&it);
    LevelHandle h;
    gdaLevelGet(m, level, &h);
    // A level without elements, or without readable statistics, gets no layer.
    if (h.firstElement <= 0 || gdaLevelStatistics(m, &h)) continue;
    // The statistics index is the element type less 1000: 3 and 9 are the line types 1003 and
    // 1009, while 5 and 10 are the point types 1005 and 1010.
    const int lines = h.stats[3] + h.stats[9], points = h.stats[5] + h.stats[10];
    struct Made {
      int kind, id, tableKind;
      const char* format;
      // Entry 42 is taken as the level's total. With 12 elements, 8 lines and 3 points, one is
      // left over and the miscellaneous layer is made.
      bool wanted;
    } made[] = {{GDA_KIND_VECTORS, level, 3, "Vector Elements:%02d:%s", lines > 0},
                {GDA_KIND_POINTS, level + 64, 2, "Point Elements:%02d:%s", points > 0},
                {GDA_KIND_MISC, level + 128, 0, "Misc. Elements:%02d:%s", h.stats[42] > lines + points}};
    for (const Made& k : made) {
      if (!k.wanted) continue;
      GDBLayer_t* layer = NewLayer(f, k.id, k.kind, h.name, Described(k.format, level, h.name));
      GDALayerInfo* info = InfoOf(layer);
      info->level = level;
      info->hasElements = 1;
      AddBuiltInFields(layer, k.kind);
      // Table kind 0 marks the miscellaneous layer, which has no table to look for.
      if (k.tableKind && FindTable(m, k.tableKind, level, &info->table)) {
        DebugOver(1, "<Found matching table! - %d:%s>\n", level, info->table.name);
        info->tableKind = k.tableKind;
        info->tablePresent = 1;
        AddTableFields(layer);
      }
    }
  }
  std::vector<GDAFeatureClass> classes;
  ReadFeatureClasses(f, &classes);
  for (size_t i = 0; i < classes.size(); ++i) {
    GDBLayer_t* layer = NewLayer(f, kClassBase + static_cast<int>(i), GDA_KIND_MISC, classes[i].name,
                                 "Feature Class: " + classes[i].name);
    GDALayerInfo* info = InfoOf(layer);
    // A class can span levels, so it belongs to none; SearchLevel passes over it.
    info->level = -1;
    info->isClass = 1;
    info->filter = classes[i];
    AddBuiltInFields(layer, GDA_KIND_MISC);
  }
  // Polygon tables get no built-in fields, so layer field 0 is the first table column. A table
  // whose details cannot be read is skipped and the others still load.
  for (ObjectIter it = gdaIterTable(m, 1); !gdaIterDone(&it); gdaIterNext(&it)) {
    const int number = gdaIterCurrent(&it);
    GDATableInfo table;
    if (gdaTableInfo(m, 1, number, &table)) {
      DebugOver(1, "GDAGetTableInfo(%d) failed...skipping polygon table.\n", number);
      continue;
    }
    GDBLayer_t* layer = NewLayer(f, number + 192, GDA_KIND_POLYGON_TABLE, table.name,
                                 Described("Polygon DB:%02d:%s", number, table.name));
    GDALayerInfo* info = InfoOf(layer);
    info->level = number;
    info->table = table;
    info->tableKind = 1;
    info->tablePresent = 1;
    AddTableFields(layer);
  }
  gdaClearError();
}

// The open table is closed before the info holding its accessor is deleted, and pDriverData is
// cleared before the layer itself is freed.
void GDAFreeLayers(GDAFileInfo* f) {
  for (GDBLayer_t* layer : f->layers) {
    // Trapped on its own, so that an error raised while unregistering one layer does not keep the
    // rest from being freed.
    IMPTrapHere([&] { GDBUnregisterOpenLayer(f->handle, layer); });
    GDALayerInfo* info = InfoOf(layer);
    if (info) gdaCloseTable(&info->accessor);
    delete info;
    layer->pDriverData = nullptr;
    GDBLayerFree(layer);
  }
  f->layers.clear();
}

// Builds the ids list once; later calls return at once unless reload is set. A reload empties the
// list first, so shape ids obtained earlier may then mean other shapes.
void GDALoadLayer(GDBLayer_t* layer, int reload) {
  GDAFileInfo* f = GDAFileOfLayer(layer);
  GDALayerInfo* info = f ? InfoOf(layer) : nullptr;
  if (!info || (info->loaded && !reload)) return;
  info->ids.clear();
  MapRecord* m = f->map;
  const char* name = fp2name(f->handle);
  if (info->kind == GDA_KIND_POLYGON_TABLE) {
    DebugOver(1, "GDALoadLayer(%s,%d) - Records\n", name, layer->nSegment);
    if (!info->accessor) gdaOpenTable(m, 1, info->level, 0, &info->accessor);
    // Records that are unreadable or have a nonzero state are left out, so ids and record numbers
    // can drift apart: with record 3 missing, shape id 2 is record 4. If the table cannot be
    // opened the layer is simply empty.
    for (int32_t n = 1; info->accessor && n <= info->table.recordCount && n <= info->table.highest; ++n) {
      uint8_t* bytes = nullptr;
      int state = 0;
      if (gdaReadRecord(info->accessor, n, &bytes, &state) == gdaNoErr && state == 0) info->ids.push_back(n);
    }
  } else if (info->isClass) {
    DebugOver(1, "GDALoadLayer(%s,%d) - Feature Class\n", name, layer->nSegment);
    for (int level = 1; level <= GDA_LEVELS; ++level) {
      // Tested once per level, so the chains of levels outside the class are not walked at all.
      if (!GDAClassPasses(info->filter.lists[0], level)) continue;
      WalkLevel(m, level, [&](const ElementHandle& e) {
        if (ClassTakes(info->filter, e)) info->ids.push_back(e.address);
      });
    }
  } else {
    DebugOver(1, "GDALoadLayer(%s,%d) - Vectors\n", name, layer->nSegment);
    WalkLevel(m, info->level, [&](const ElementHandle& e) {
      // Lines, points and the rest share one chain per level, so each layer picks out its own
      // kind.
      if (GDALayerKindOf(e.type) == info->kind) info->ids.push_back(e.address);
    });
  }
  gdaClearError();
  // Set even for an empty result, which keeps an empty layer from being read again on each call.
  info->loaded = 1;
  _GDBSetNumShapes(layer, static_cast<int>(info->ids.size()));
}

// Passing -1 starts a new scan and reloads the list; other values continue in the loaded one.
// Returns -1 at the end or when the layer has no file.
int GDAGetNextShapeId(GDBLayer_t* layer, int previous) {
  GDAFileInfo* f = GDAFileOfLayer(layer);
  if (!f) return -1;
  GDALoadLayer(layer, previous == -1);
  const GDALayerInfo* info = InfoOf(layer);
  // Entries of -2 are passed over but keep their place, so the ids after them do not shift.
  for (size_t i = static_cast<size_t>(previous + 1); i < info->ids.size(); ++i)
    if (info->ids[i] != -2) return static_cast<int>(i);
  return -1;
}

// Errors raised inside the block end it and are trapped here, so the caller gets null for a bad id
// or an unreadable element.
GDBShape* GDAGetShape(GDBLayer_t* layer, int id) {
  GDBShape* shape = nullptr;
  IMPTrapHere([&] {
    GDAFileInfo* f = GDAFileOfLayer(layer);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    GDALoadLayer(layer, 0);
    GDALayerInfo* info = InfoOf(layer);
    if (id < 0 || static_cast<size_t>(id) >= info->ids.size() || info->ids[static_cast<size_t>(id)] == -2)
      IMPError(11, IMP_ERROR, "%s`%d' in GDAGetShape().",
               NLSLookup("@IllegalShapeID_NUM_InGDAGetShape:Illegal shapeid "), id);
    const int32_t entry = info->ids[static_cast<size_t>(id)];
    shape = GDBShapeAlloc(layer);
    int32_t record = entry;
    // For a polygon table the entry is already the record number; otherwise it is an element
    // address, and the record number comes from the element.
    if (info->kind != GDA_KIND_POLYGON_TABLE) {
      ElementHandle e;
      if (entry <= 0 || gdaElemRead(f->map, entry, &e)) {
        gdaClearError();
        // The shape must be freed and the pointer cleared before the error is raised, because
        // raising it leaves the block.
        GDBShapeFree(layer, shape);
        shape = nullptr;
        IMPError(11, IMP_ERROR, NLSLookup("@FailedToReadVector_NUM_:Failed to read vector %d.\n"), id);
      }
      GDBField* r = shape->pasRecord;
      // Positions follow AddBuiltInFields.
      r[0].i = e.graphic;
      r[1].i = gdaTypeAbs(e.type);
      r[2].i = e.record;
      r[3].i = e.analysis;
      r[4].i = e.cartographic;
      std::vector<GDBVertex> v;
      const int type = gdaTypeAbs(e.type);
      const double s = f->scale;
      // Two-dimensional points are stored as x, y pairs in map units times the scale: at a scale
      // of 100, 12345 becomes 123.45.
      if (type == gdaElem2DLine || type == gdaElemPolygon) {
        for (int32_t i = 0; i < e.count; ++i) v.push_back({e.points[2 * i] / s, e.points[2 * i + 1] / s, 0});
      } else if (type == gdaElem3DLine) {
        // Three values per vertex here. The height is passed on without being divided by the
        // scale.
        for (int32_t i = 0; i < e.count; ++i)
          v.push_back({e.points[3 * i] / s, e.points[3 * i + 1] / s, static_cast<double>(e.points[3 * i + 2])});
      } else if (type == gdaElem2DPoint || type == gdaElem3DPoint) {
        v.push_back({e.x / s, e.y / s, type == gdaElem3DPoint ? static_cast<double>(e.z) : 0});
      } else if (type == gdaElemText) {
        v.push_back({e.x / s, e.y / s, 0});
        std::free(r[5].s);
        r[5].s = _HString(e.text ? e.text : "");
        // Turns units of 1/360000 degree into radians: 32400000 gives about 1.5708, a right angle.
        r[6].d = e.angle * 0.0000000484813681109536;
      }
      // Copied out before the element is released, for the table lookup below.
      record = e.record;
      gdaElemRelease(&e);
      if (!v.empty()) {
        shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * v.size()));
        std::memcpy(shape->pasVertices, v.data(), sizeof(GDBVertex) * v.size());
        shape->nVertices = static_cast<int32_t>(v.size());
      }
    }
    PutTableFields(f, layer, shape, record, id);
  });
  return shape;
}

// The origin is set to 0 and the pixel size to 1 because GDAGetShape has already divided the
// coordinates by the scale. Without a file it returns -1 and leaves the output untouched.
int GDAGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  GDAFileInfo* f = GDAFileOfLayer(layer);
  if (!f) return -1;
  *projection = f->projection;
  projection->ul_x = projection->ul_y = 0;
  projection->pixel_x = projection->pixel_y = 1;
  return DecodeGeosys(projection->geosys, nullptr);
}

namespace {

// The level of the last vector layer placed by searching; a new polygon
// table prefers it.
int gRememberedVectorLevel = 0;

bool StartsWithNoCase(const char* text, const char* prefix) {
  return text && strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Finds a level for a new layer, or 0 when none is free. Polygon tables and element levels are
// counted apart, so both may use the same number.
int SearchLevel(GDAFileInfo* f, int kind) {
  MapRecord* m = f->map;
  bool marked[GDA_LEVELS + 1] = {};
  const bool polygon = kind == GDA_KIND_POLYGON_TABLE;
  for (GDBLayer_t* layer : f->layers) {
    const GDALayerInfo* info = InfoOf(layer);
    // Keeps classes, whose level is -1, and other out-of-range numbers from indexing outside
    // marked.
    if (info->isClass || info->level < 1 || info->level > GDA_LEVELS) continue;
    if ((info->kind == GDA_KIND_POLYGON_TABLE) == polygon) marked[info->level] = true;
  }
  if (!polygon) {
    // A table may exist on a level that produced no layer. Such a level counts as taken, so that a
    // new layer does not pick up a foreign table.
    for (ObjectIter it = gdaIterTable(m, kind == GDA_KIND_POINTS ? 2 : 3); !gdaIterDone(&it); gdaIterNext(&it)) {
      const int level = gdaIterCurrent(&it);
      if (level < 1 || level > GDA_LEVELS) continue;
      if (!marked[level]) DebugOver(1, "<Orphan table on level %d?>\n", level);
      marked[level] = true;
    }
  }
  // GDABuildLayers makes no layer for a level without elements, so levels the map already defines
  // are marked here as well.
  for (ObjectIter it = polygon ? gdaIterTable(m, 1) : gdaIterLevel(m); !gdaIterDone(&it); gdaIterNext(&it)) {
    const int level = gdaIterCurrent(&it);
    if (level < 1 || level > GDA_LEVELS) continue;
    if (!marked[level]) DebugOver(1, "GDACreateLayer:Level found which we didn't know about - %d!\n", level);
    marked[level] = true;
  }
  int level = 0;
  // Takes the lowest free number: with 1, 2 and 4 marked, it is 3.
  for (int k = 1; k <= GDA_LEVELS && !level; ++k)
    if (!marked[k]) level = k;
  // If the last vector layer went to level 7 and no polygon table is there, 7 is chosen even when
  // 2 is free.
  if (polygon && gRememberedVectorLevel >= 1 && gRememberedVectorLevel <= GDA_LEVELS && !marked[gRememberedVectorLevel])
    level = gRememberedVectorLevel;
  // May store 0 when every level is taken, which the range check above then ignores.
  if (kind == GDA_KIND_VECTORS) gRememberedVectorLevel = level;
  return level;
}

// A schema field name for a layer field: cut to ten characters, and while
// taken, digits tried from the last position backwards.
std::string SchemaName(const Schema* s, const char* name) {
  // If POPULATION is taken, the trials run POPULATIO0 to POPULATIO9, then POPULATI0N and so on, 98
  // at most. An empty result tells the caller that no name was found.
  std::string cut = std::string(name).substr(0, GDA_FIELD_NAME);
  if (!gdaSchemaFindField(s, cut.c_str())) return cut;
  int tries = 0;
  for (int pos = static_cast<int>(cut.size()) - 1; pos >= 0 && tries < 98; --pos) {
    std::string trial = cut;
    for (char digit = '0'; digit <= '9' && tries < 98; ++digit, ++tries) {
      trial[static_cast<size_t>(pos)] = digit;
      if (!gdaSchemaFindField(s, trial.c_str())) return trial;
    }
  }
  return std::string();
}

// Clears the map library's own error first, then raises the general one, which ends the caller's
// work.
void RaiseTableFailure(GDAFileInfo* f, int level) {
  gdaClearError();
  IMPError(11, IMP_ERROR,
           NLSLookup("@AttemptCreateAtLevel_NUM_In_FLN_Failed:Attempt to create a point, vector or polygon table\n"
                     "at level %d in %s failed.\n"),
           level, fp2filename(f->handle));
}

}  // namespace

void GDACreateTable(GDBLayer_t* layer) { GDACreateTableIn(GDAFileOfLayer(layer), layer); }

// Creates the attribute table for a layer that has none; class layers and layers with a table are
// left as they are. It must run after the layer's fields are defined, because the columns are
// built from them.
void GDACreateTableIn(GDAFileInfo* f, GDBLayer_t* layer) {
  GDALayerInfo* info = f ? InfoOf(layer) : nullptr;
  if (!info || info->tablePresent || info->isClass) return;
  const bool polygon = info->kind == GDA_KIND_POLYGON_TABLE;
  const int builtIns = polygon ? 0 : kBuiltInFields;
  // The built-in fields are kept in the elements, so a layer with nothing beyond them needs no
  // table.
  if (!polygon && layer->nFields <= kBuiltInFields) return;
  MapRecord* m = f->map;
  Schema* s = nullptr;
  // Holds the address of s and not its value, because the schema is created only later.
  struct Owner {
    Schema** s;
    ~Owner() { gdaFreeSchema(s); }
  } owner{&s};
  // Miscellaneous layers share table kind 3 with the vectors.
  const int tableKind = polygon ? 1 : info->kind == GDA_KIND_POINTS ? 2 : 3;
  const char* measure = tableKind == 1 ? "POLY_AREA" : tableKind == 3 ? "CHAIN_LGTH" : "POINT_AREA";
  int status = gdaNewDefaultSchema(&s);
  const struct {
    const char* name;
    int type, width, decimals, role, slot;
  } added[] = {{"TAGID", gdaFieldChar, 20, 0, 2, 10},
               {measure, gdaFieldNumeric, 12, 3, 1, 11},
               {"PERIMETER", gdaFieldNumeric, 12, 3, 1, 12},
               {"LABELDEFNS", gdaFieldBinary, 32, 0, 0, 17},
               {"LABELTEXT", gdaFieldChar, 50, 0, 0, 18}};
  for (const auto& a : added) {
    if (status) break;
    status = gdaSchemaAddField(s, a.name, a.type, a.width, a.decimals, a.role);
    // Right after the add, fieldCount is the 1-based number of the new column, which is what the
    // slot records.
    if (!status) status = gdaSchemaSetSystemField(s, a.slot, s->fieldCount);
  }
  std::vector<int> map(static_cast<size_t>(layer->nFields), -1);
  for (int k = builtIns; k < layer->nFields && !status; ++k) {
    const char* name = layer->pasFieldDefn[k].pszName;
    // A field whose name is already in the default schema reuses that column. The result counts
    // from 1, with 0 for not found, hence the n - 1.
    if (int n = gdaSchemaFindField(s, name)) {
      DebugOver(1, "<Field %s matched to default Schema>\n", name);
      map[static_cast<size_t>(k)] = n - 1;
      continue;
    }
    const int type = layer->pasFieldDefn[k].nType;
    int decimals = 0, right = 0;
    int width = GDBGetFieldWidth(layer, k, &decimals, &right);
    int kind = gdaFieldNumeric;
    if (type == GDB_FIELD_STRING) {
      kind = gdaFieldChar;
      decimals = 0;
      if (width > 100) width = 100;
    } else if (type == GDB_FIELD_INTEGER) {
      kind = gdaFieldInteger;
      decimals = 0;
    } else {
      if (width < 20) width = 20;
      // At least one decimal, since AddTableFields would present a numeric column without decimals
      // as an integer.
      if (decimals < 1) decimals = 1;
    }
    if (width < 1) width = 1;
    const std::string cut = SchemaName(s, name ? name : "");
    // A field with no usable column name is skipped and keeps -1 in the map, so PutTableFields
    // passes it over.
    if (cut.empty()) continue;
    status = gdaSchemaAddField(s, cut.c_str(), kind, width, decimals, 4);
    if (!status) map[static_cast<size_t>(k)] = s->fieldCount - 1;
  }
  if (!status) status = gdaCreateTable(m, tableKind, info->level, s);
  // Reports a failure of any earlier step, since each of those stops once status is set.
  if (status) RaiseTableFailure(f, info->level);
  const int which = tableKind == 1 ? gdaLevelPolygonTable : tableKind == 2 ? gdaLevelPointTable : gdaLevelVectorTable;
  gdaLevelSetName(m, which, info->level, layer->pszName ? layer->pszName : "");
  // The details are read back from the map, so the info describes the table as it was stored.
  if (gdaTableInfo(m, tableKind, info->level, &info->table) ||
      gdaOpenTable(m, tableKind, info->level, 3, &info->accessor))
    RaiseTableFailure(f, info->level);
  info->tableKind = tableKind;
  info->tablePresent = 1;
  // Replaces the whole map, with one entry per layer field as PutTableFields expects.
  info->fieldMap = map;
}

// Creates a level and its layer, or just the layer for a polygon type. An unknown or null type
// means vectors. No table is made here, as the caller's fields are not known yet. Returns null
// when any step raises an error.
GDBLayer_t* GDACreateLayer(FILE* fp, const char* name, const char* description, const char* type) {
  (void)description;
  GDBLayer_t* made = nullptr;
  IMPTrapHere([&] {
    GDAFileInfo* f = GDAFileOf(fp);
    if (!f) IMPErrChar(177, IMP_ERROR, "fp", "");
    const int kind = type && strcasecmp(type, "Point") == 0     ? GDA_KIND_POINTS
                     : type && strcasecmp(type, "Polygon") == 0 ? GDA_KIND_POLYGON_TABLE
                                                                : GDA_KIND_VECTORS;
    // "LEVEL12" asks for level 12. A name without a number after the prefix gives 0 and falls back
    // to the search.
    int level = StartsWithNoCase(name, "LEVEL") ? std::atoi(name + 5) : 0;
    if (level == 0) level = SearchLevel(f, kind);
    if (level == 0)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableCreateVectorLevelOn_FLN_AllLevelsUse:Unable to create new vector level on file\n"
                         "%s.  All levels in use.\n"),
               fp2filename(fp));
    MapRecord* m = f->map;
    std::string levelName;
    if (kind != GDA_KIND_POLYGON_TABLE) {
      LevelHandle h;
      if (int status = gdaLevelInit(m, level, &h)) {
        gdaClearError();
        IMPError(11, IMP_ERROR,
                 NLSLookup("@FailedCreateVectorLevelError_NUM_:Failed to create new vector level with internal\n"
                           "GDANewVectorLevel() error %d.\n"),
                 status);
      }
      str_Copy(h.name, name ? name : "", sizeof h.name);
      if (int status = gdaLevelStore(&h)) {
        gdaClearError();
        IMPError(11, IMP_ERROR,
                 NLSLookup("@FailedCreatePutVectorLevelError_NUM_:Failed to create put new vector level with "
                           "internal\nGDAPutVectorLevel() error %d.\n"),
                 status);
      }
      LevelHandle stored;
      // The name is taken from the stored level, so the layer shows what the file actually holds.
      if (gdaLevelGet(m, level, &stored) == gdaNoErr) levelName = stored.name;
      gdaClearError();
    }
    int id = level;
    if (kind == GDA_KIND_POLYGON_TABLE) {
      // Polygon ids follow the last layer's but start no lower than 193: after 197 comes 198, and
      // after 5 comes 193.
      id = f->layers.empty() ? 193 : f->layers.back()->nSegment + 1;
      if (id < 193) id = 193;
    }
    GDBLayer_t* layer = NewLayer(f, id, kind, levelName, "");
    GDALayerInfo* info = InfoOf(layer);
    info->level = level;
    // Left out for polygon tables, whose fields start at 0 in GDACreateTableIn.
    if (kind != GDA_KIND_POLYGON_TABLE) AddBuiltInFields(layer, kind);
    made = layer;
  });
  return made;
}
