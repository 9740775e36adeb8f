// toplink: VEMBL vector maps kept as .top and .vtx pairs, read as node, arc
// and area layers with the attributes of the study area's table and the
// study area's coordinates. The stub driver of the format loads this module
// and calls its one entry, TopVtxFullRegister.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/geomodel/trnmodel.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gdbfrmtsdyn/top/topfile.h"

namespace {

constexpr int kFormat = 63;
constexpr double kSpace = 1073741824.0;  // the side of the files' coordinate square

enum LayerKind { kNodes = 0, kArcs = 1, kAreas = 2 };

// One per layer, kept at the same index as the layer itself. The table is borrowed from the data
// set and is not freed through the link.
struct LayerLink {
  LayerKind kind = kNodes;
  GDBLayer_t* table = nullptr;  // the attribute layer, or none
  int count = 0;                // shapes, ids 1 to count
};

// Owns the pair, the transform, the table and the layer array, all given back by Release. The
// layer at index i is described by links[i], so the two must grow together.
struct DataSet {
  DataSet* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<LayerLink> links;
  TopFile file;
  bool pairOpen = false;
  ProjInfo_t projection{};
  TRNModel* transform = nullptr;
  FILE* table = nullptr;  // opened once, closed with the data set
  // Goes away with the table it came from, so it must not be used once that is closed.
  GDBLayer_t* tableLayer = nullptr;
  std::string name;  // the file's name without directory and extension
};

DataSet* gDataSets = nullptr;

// Relies on Promote to leave the match at the head of the list, so a lookup can change the order
// of the data sets.
DataSet* Find(FILE* fp) { return fp && Promote(fp, &gDataSets) ? gDataSets : nullptr; }

bool Topology(const DataSet& d) { return (d.file.header.Flags & TOP_FLAG_TOPOLOGY) != 0; }

DataSet* OwnerOf(const GDBLayer_t* layer, int* index) {
  DataSet* d = layer ? Find(layer->fp) : nullptr;
  if (!d) return nullptr;
  // Matches the pointer itself, so only a layer handed out by this module is accepted. The index
  // serves for layers and links alike.
  for (int i = 0; i < d->layerCount; ++i)
    if (d->layers[i] == layer) {
      *index = i;
      return d;
    }
  return nullptr;
}

std::string BareName(const char* path) {
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_PARSE));
  return glob && glob->name ? glob->name : "";
}

// Everything a data set holds besides the record itself.
void Release(DataSet* d) {
  if (d->pairOpen) TopClosePair(&d->file);
  d->pairOpen = false;
  if (d->transform) TRNDeallocate(d->transform);
  d->transform = nullptr;
  // Errors while closing the table are caught so that the layers after it are still freed.
  if (d->table) IMPTrapCallHere([&] { GDBClose(d->table); });
  d->table = nullptr;
  for (int i = 0; i < d->layerCount; ++i) GDBLayerFree(d->layers[i]);
  std::free(d->layers);
  d->layers = nullptr;
  d->layerCount = 0;
}

void Unlink(DataSet* d) {
  // Walks the links and not the records, so the head needs no special case.
  for (DataSet** link = &gDataSets; *link; link = &(*link)->next)
    if (*link == d) {
      *link = d->next;
      return;
    }
}

char* TopDataSetName(const char* path) {
  if (!path) return nullptr;
  std::string name = path;
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  // The dot must come after the last separator, or a dot in a directory name would be taken for an
  // extension. "a/map.VTX" becomes "a/map.TOP" and "map.Vtx" becomes "map.top"; other names are
  // returned unchanged.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      strcasecmp(name.c_str() + dot + 1, "vtx") == 0)
    name = name.substr(0, dot + 1) + (name.compare(dot + 1, std::string::npos, "VTX") == 0 ? "TOP" : "top");
  return _HString(name.c_str());
}

// The attribute table: the internal table beside the map, or the map's
// table in the study area's database.
void OpenTable(DataSet* d, const char* path, const char* mode, bool found, bool internal) {
  std::string table;
  bool byName = false;
  // A missing study area is treated like an internal table: only the .tbb file beside the map is
  // tried, and without one the layers simply have no attributes.
  if (!found || internal) {
    HeapText beside(IMPSetExtension(path, "tbb"));
    if (!beside || !DKCheck(beside.get())) return;
    table = beside.get();
  } else {
    HeapText access(VEMBLGetAccessName(path));
    if (!access) return;
    table = access.get();
    byName = true;
  }
  IMPFatalScope quiet(0);
  // A table that cannot be opened is no reason to refuse the map, so the error is caught and the
  // pointer stays null.
  IMPTrapCallHere([&] { d->table = GDBOpen(table.c_str(), mode); });
  if (!d->table) return;
  // The file beside the map is read at segment 1. The database can hold tables of several maps, so
  // there the layer is looked up by the map's bare name.
  int segment = 1;
  if (byName) {
    segment = GDBLayerNameToSeg(d->table, d->name.c_str());
    if (segment <= 0) {
      IMPTrapCallHere([&] { GDBClose(d->table); });
      d->table = nullptr;
      return;
    }
  }

  d->tableLayer = GDBGetLayer(d->table, segment);
  // Leaves either both the table and its layer set, or neither; later code tests the layer pointer
  // alone.
  if (!d->tableLayer) {
    IMPTrapCallHere([&] { GDBClose(d->table); });
    d->table = nullptr;
  }
}

GDBLayer_t* AddLayer(DataSet* d, LayerKind kind, const char* name, const char* description, int shapes,
                     const GDBVertex* low, const GDBVertex* high, GDBLayer_t* table) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(d->handle, &d->layers, &d->layerCount);
  // The new layer may already have a name and a description, which are freed before being
  // replaced.
  std::free(layer->pszName);
  layer->pszName = _HString(name);
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(description);
  _GDBSetNumShapes(layer, shapes);
  if (low && high) _GDBSetExtents(layer, low, high);
  LayerLink link;
  link.kind = kind;
  link.count = shapes;
  if (table) {
    link.table = table;
    // The table's fields are defined first and in table order. Fill copies column k to field k and
    // finds the id fields by counting back from the end, so nothing may be added ahead of them.
    for (int k = 0; k < table->nFields; ++k) {
      const GDBDefn* defn = GDBGetFieldDefn(table, k);
      GDBDefineNewField(layer, defn->pszName, defn->pszDescription, defn->nType, &defn->uDefault, defn->pszFormat);
    }
  }
  // Every layer gets its link, with or without a table, which keeps the indexes of the two lists
  // in step.
  d->links.push_back(link);
  return layer;
}

FILE* OpenDataSet(const char* path, const char* mode) {
  // Any mode but "r", in either case, raises an error here, before anything has been allocated.
  if (!mode || strcasecmp(mode, "r") != 0)
    IMPError(43, IMP_ERROR, "VEMBL top/vtx datasets (%s) may not be accessed for update.\n", path);
  HeapText dataSetName(TopDataSetName(path));
  auto* d = new DataSet;
  d->next = gDataSets;
  gDataSets = d;
  d->handle = static_cast<FILE*>(fpAlloc(dataSetName.get(), kFormat, nullptr));
  fpSETflag(d->handle, FPF_SHARE | FPF_GDB);
  // Undoes a half-made open when an error unwinds through it.
  struct Unwind {
    // Takes the same steps in the same order as TopClose. The handle is copied out first because
    // the record is deleted before the handle is freed.
    DataSet* d;
    ~Unwind() {
      if (!d) return;
      Unlink(d);
      FILE* fp = d->handle;
      IMPTrapCallHere([&] {
        if (RawPromote(fp)) RawClose(fp);
      });
      Release(d);
      delete d;
      fpDealloc(fp);
    }
  } unwind{d};
  // The handle is also defined with the raw engine, because the metadata calls and several entries
  // of the driver record are served by it.
  if (RawDefine(d->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  d->name = BareName(path);
  // The mode is passed as a literal "r" because TopOpenPair compares it exactly, while the check
  // above also lets "R" through.
  if (TopOpenPair(path, "r", &d->file) != TOP_OK) IMPError(-1, IMP_ERROR, "File %s could not be opened", path);
  // Set only after success: a failed TopOpenPair has already closed what it opened.
  d->pairOpen = true;
  InitProjInfo(&d->projection, 0);
  double corners[4] = {0, 0, 0, 0};
  int internal = 0;
  const bool found = GetVEMBLStudyAreaProjection(path, &d->projection, nullptr, corners, &internal) == 1;
  OpenTable(d, path, mode, found, internal != 0);
  GDBVertex low{0, 0, 0}, high{0, 0, 0};
  bool extents = false;
  if (found) {
    d->transform = TRNAllocate(-2);
    if (d->transform) {
      // Two point pairs fix the transform: (0, 0) goes to the first corner of the study area and
      // (2^30, 2^30) to the second.
      double sx[2] = {0, kSpace}, sy[2] = {0, kSpace};
      double tx[2] = {corners[0], corners[2]}, ty[2] = {corners[1], corners[3]};
      int order = 1;
      TRNCalculate(d->transform, 2, sx, sy, tx, ty, &order);
    }
    double first[2] = {0, 0}, second[2] = {0, 0};
    if (RetrieveWindow(path, "00", first, second) == 1) {
      // The window's corners as the least and greatest of each axis, so
      // that the extents are not upside down where y grows northward.
      low = {std::min(first[0], second[0]), std::min(first[1], second[1]), 0};
      high = {std::max(first[0], second[0]), std::max(first[1], second[1]), 0};
      extents = true;
    }
  } else {
    // Only a warning. The map still opens, without a transform or extents, and its shapes keep the
    // coordinates of the files.
    IMPError(-1, IMP_WARNING, "Could not find valid curparam.dat in %s directory.\n", path);
  }
  const TopHeader& h = d->file.header;
  GDBLayer_t* tableLayer = d->tableLayer;
  const GDBVertex* lo = extents ? &low : nullptr;
  const GDBVertex* hi = extents ? &high : nullptr;
  const bool areas = h.AreaCount > 0;
  // The layers are added as nodes, arcs, areas, and that order gives their segment numbers 1, 2
  // and 3. The node and arc layers are added even when their count is zero.
  if (Topology(*d)) {
    GDBLayer_t* nodes = AddLayer(d, kNodes, "Nodes", "Node Layer", h.NodeCount, lo, hi, nullptr);
    GDBAddAttInfo(nodes, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
    // The study area has one table for the map. It describes the areas when there are any, and the
    // arcs otherwise.
    GDBLayer_t* arcs = AddLayer(d, kArcs, "Arcs", "Arc Layer", h.ArcCount, lo, hi, areas ? nullptr : tableLayer);
    for (const char* field : {"StartNodeId", "EndNodeId"}) GDBAddAttInfo(arcs, field, GDB_FIELD_INTEGER, nullptr);
    // The side fields exist only when the file has areas, so the arc layer ends in four id fields
    // or in two. Fill repeats the same test and must agree with this one.
    if (areas)
      for (const char* field : {"LeftAreaId", "RightAreaId"}) GDBAddAttInfo(arcs, field, GDB_FIELD_INTEGER, nullptr);
    if (areas) {
      // With topology the file's ids run from 0 to AreaCount - 1, while shape ids start at 1, so
      // area 0 is left out. An AreaCount of 6 gives shapes 1 to 5.
      GDBLayer_t* layer = AddLayer(d, kAreas, "Areas", "Area Layer", h.AreaCount - 1, lo, hi, tableLayer);
      GDBAddAttInfo(layer, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
    }
  } else if (areas) {
    // Without topology the records are numbered from 1, so all of them are shapes and nothing is
    // subtracted.
    GDBLayer_t* layer = AddLayer(d, kAreas, "Areas", "Area Layer", h.AreaCount, lo, hi, tableLayer);
    GDBAddAttInfo(layer, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
  }
  FILE* fp = d->handle;
  // From here on the handle belongs to the caller, so the unwinding is switched off.
  unwind.d = nullptr;
  return fp;
}

FILE* TopOpen(const char* path, const char* mode) {
  if (!path) return nullptr;
  // Errors raised during the open end here and become a null handle.
  return IMPTrapCallValue<FILE*>(nullptr, [&] { return OpenDataSet(path, mode); });
}

int TopClose(FILE* fp) {
  return IMPTrapCallValue(-1, [&] {
    DataSet* d = Find(fp);
    // The error raised for an unknown handle is caught by the surrounding trap, and the caller
    // gets -1.
    if (!d) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Taken off the list first, so that no lookup can find a data set that is half released. The
    // handle is freed last because the raw engine still needs it.
    Unlink(d);
    IMPTrapCallHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    Release(d);
    delete d;
    fpDealloc(fp);
    return 0;
  });
}

GDBVertex Mapped(const DataSet& d, int32_t x, int32_t y) {
  GDBVertex v{static_cast<double>(x), static_cast<double>(y), 0};
  // Without a study area there is no transform, and the file's own numbers are returned as
  // doubles.
  if (d.transform) TRNTransform(d.transform, x, y, &v.x, &v.y);
  return v;
}

void SetVertices(const DataSet& d, GDBShape* shape, const std::vector<int32_t>& xy) {
  // The vector holds x and y in turn, so n is half its size. An empty vector leaves the shape
  // without a vertex array.
  const int n = static_cast<int>(xy.size() / 2);
  shape->nVertices = n;
  if (n == 0) return;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * static_cast<size_t>(n)));
  for (int k = 0; k < n; ++k) shape->pasVertices[k] = Mapped(d, xy[2 * k], xy[2 * k + 1]);
}

void SetList(GDBShape* shape, int field, const std::vector<int32_t>& values) {
  auto* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (values.size() + 1)));
  // A counted list keeps its length in element 0: the values 4 and 7 are stored as 2, 4, 7, and an
  // empty list as a single 0.
  list[0] = static_cast<int32_t>(values.size());
  for (size_t i = 0; i < values.size(); ++i) list[i + 1] = values[i];
  // The field's earlier value is freed before the pointer is replaced, or it would leak.
  GDBFieldFree(GDB_FIELD_COUNTED_INT, &shape->pasRecord[field]);
  shape->pasRecord[field].l = list;
}

// Every entry of a boundary list, as absolute ids, a 0 entry given as -1.
bool BoundaryIds(DataSet& d, const TopArea& area, std::vector<int32_t>* out) {
  // Appends without clearing, which lets Fill put the islands after the outer boundary in one
  // list. The loop ends when TopBoundaryArc reports the end of the list.
  for (int i = 0;; ++i) {
    int32_t entry = 0;
    const int got = TopBoundaryArc(&d.file, area, i, &entry);
    if (got < 0) return false;
    if (got == 0) return true;
    out->push_back(entry == 0 ? -1 : std::abs(entry));
  }
}

void ScaleField(GDBLayer_t* layer, GDBShape* shape, int field, double factor) {
  // A layer without the field has a negative index and is left alone, so callers need not check
  // first.
  if (field < 0 || field >= layer->nFields) return;
  GDBField& v = shape->pasRecord[field];
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_FLOAT:
      v.f = static_cast<float>(v.f * factor);
      break;
    case GDB_FIELD_DOUBLE:
      v.d *= factor;
      break;
    // An integer of 3000000 scaled by 1000 would be 3000000000 and is stored as 2147483647.
    case GDB_FIELD_INTEGER:
      // Truncated toward zero; a product past the field's range stops at its end.
      v.i =
          static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(v.i) * factor), -2147483648.0, 2147483647.0));
      break;
    default:
      break;
  }
}

// Fills the shape; false when a record cannot be read.
bool Fill(DataSet& d, int index, int id, GDBShape* shape) {
  GDBLayer_t* layer = d.layers[index];
  const LayerLink& link = d.links[static_cast<size_t>(index)];
  // In node and area layers the last field is the arc id list, added after the table's fields.
  const int last = layer->nFields - 1;
  TopFile* f = &d.file;
  std::vector<int32_t> xy;
  switch (link.kind) {
    case kNodes: {
      TopNode node;
      if (TopReadNode(f, id, &node) != TOP_OK) return false;
      xy = {node.X, node.Y};
      std::vector<int32_t> arcs;
      for (int i = 0; i < node.ArcCount; ++i) {
        int32_t entry = 0;
        // The count comes from the record itself, so an early end of the list is as much a failure
        // as a read error, and the shape is given up.
        if (TopNodeArc(f, node, i, &entry) != 1) return false;
        arcs.push_back(std::abs(entry));
      }
      SetList(shape, last, arcs);
      break;
    }
    case kArcs: {
      TopArc arc;
      if (TopReadArc(f, id, &arc) != TOP_OK) return false;
      const bool areaFields = d.file.header.AreaCount > 0;
      // The id fields stand at the end, whatever the table brought along. Without areas, a table
      // of 5 columns makes 7 fields and k is 5; with areas the arc layer has no table, so 4 fields
      // give k = 0.
      const int k = layer->nFields - (areaFields ? 4 : 2);
      shape->pasRecord[k].i = arc.StartNodeId;
      shape->pasRecord[k + 1].i = arc.EndNodeId;
      if (areaFields) {
        // Area 0 is not a shape of the area layer, so an arc bordering it gets -1 instead of an id
        // that cannot be looked up.
        shape->pasRecord[k + 2].i = arc.LeftAreaId == 0 ? -1 : arc.LeftAreaId;
        shape->pasRecord[k + 3].i = arc.RightAreaId == 0 ? -1 : arc.RightAreaId;
      }
      xy.resize(static_cast<size_t>(arc.VertexCount) * 2);
      // Fewer vertices than the record promises count as a failure, so a shape never carries the
      // zeros that resize put in.
      if (arc.VertexCount > 0 && TopArcVertices(f, arc, 0, arc.VertexCount, xy.data()) != arc.VertexCount) return false;
      break;
    }
    case kAreas: {
      TopArea area;
      if (TopReadArea(f, id, &area, false) != TOP_OK) return false;
      // A topology area gets no vertices of its own, only the arcs that bound it: the outer
      // boundary, then a -1 and the arcs of each island. Outer arcs 4, 7, 9 with islands 12 and
      // 15, 16 give 4, 7, 9, -1, 12, -1, 15, 16.
      if (Topology(d)) {
        std::vector<int32_t> list;
        if (!BoundaryIds(d, area, &list)) return false;
        for (int i = 0; i < area.IslandCount; ++i) {
          int32_t islandId = 0;
          if (TopAreaIsland(f, area, i, &islandId) != 1) return false;
          TopArea island;
          if (TopReadIsland(f, islandId, &island, false) != TOP_OK) return false;
          list.push_back(-1);
          if (!BoundaryIds(d, island, &list)) return false;
        }
        SetList(shape, last, list);
      } else {
        const int count = TopAreaVertexCount(f, area);
        xy.resize(static_cast<size_t>(count) * 2);
        if (count > 0 && TopAreaVertices(f, area, 0, count, xy.data()) != count) return false;
      }
      break;
    }
  }
  SetVertices(d, shape, xy);
  if (link.table) {
    // Table rows are matched to shapes by id alone. A missing row is not an error: the shape keeps
    // the values it was allocated with.
    const GDBField* row = GDBGetRecordRef(link.table, id);
    if (row)
      for (int k = 0; k < link.table->nFields && k < layer->nFields; ++k) {
        const int type = layer->pasFieldDefn[k].nType;
        GDBFieldFree(type, &shape->pasRecord[k]);
        // Copied field by field, so that the shape can be freed without touching the table's row.
        shape->pasRecord[k] = GDBFieldCopy(type, &row[k]);
      }
  }
  // The study area keeps lengths in kilometres and areas in square kilometres.
  ScaleField(layer, shape, GDBGetLengthFieldIndex(layer), 1000);
  // The factors follow the units: 1000 for a perimeter, 1000 × 1000 for an area, so 2.5 square
  // kilometres become 2500000. This must come after the row is copied, since it works on the
  // shape's own values.
  if (link.kind == kAreas) {
    ScaleField(layer, shape, GDBGetPerimeterFieldIndex(layer), 1000);
    ScaleField(layer, shape, GDBGetAreaFieldIndex(layer), 1000000);
  }
  return true;
}

GDBShape* TopGetShape(GDBLayer_t* layer, int id) {
  int index = 0;
  DataSet* d = OwnerOf(layer, &index);
  if (!d || id < 1 || id > d->links[static_cast<size_t>(index)].count) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  if (!shape) return nullptr;
  // An error raised inside Fill counts as false here, so a shape that was only partly filled is
  // freed either way and never reaches the caller.
  if (!IMPTrapCallValue(false, [&] { return Fill(*d, index, id, shape); })) {
    GDBShapeFree(layer, shape);
    return nullptr;
  }
  return shape;
}

int TopGetNextShapeId(GDBLayer_t* layer, int id) {
  int index = 0;
  DataSet* d = OwnerOf(layer, &index);
  if (!d) return -1;
  const int count = d->links[static_cast<size_t>(index)].count;
  // -1 starts the walk at shape 1, and -1 is also the answer after the last shape or in an empty
  // layer.
  if (id == -1) return count > 0 ? 1 : -1;
  return id >= 0 && id < count ? id + 1 : -1;
}

int TopSegNext(FILE* fp, int type, int after) {
  DataSet* d = Find(fp);
  if (!d || type != GDB_SEG_VECTOR) return -1;
  // Zero or less asks for the first segment. Segments are numbered from 1 in the order the layers
  // were added.
  if (after <= 0) return d->layerCount > 0 ? 1 : -1;
  return after < d->layerCount ? after + 1 : -1;
}

GDBLayer_t* TopGetLayer(FILE* fp, int segment) {
  DataSet* d = Find(fp);
  if (!d || segment < 1 || segment > d->layerCount) return nullptr;
  return d->layers[segment - 1];
}

int TopSegDescIO(FILE* fp, int mode, int type, int segment, char* text) {
  return IMPTrapCallValue(0, [&] {
    DataSet* d = Find(fp);
    if (!d) IMPErrChar(177, IMP_ERROR, "file", "");
    if (!text || (type != GDB_SEG_VECTOR && type != 1)) return 0;
    // Segment 0 of type 1 stands for the data set as a whole and is described by the map's bare
    // name.
    if (type == 1 && segment == 0) {
      if (mode == 0) std::snprintf(text, 81, "%s", d->name.c_str());
      return 1;
    }
    // The error is caught by the surrounding trap, so the caller gets 0.
    if (segment < 1 || segment > d->layerCount) IMPErrInt(23, IMP_ERROR, "SEGNUM", segment, 0);
    if (type != GDB_SEG_VECTOR) return 0;
    const LayerLink& link = d->links[static_cast<size_t>(segment - 1)];
    if (link.table) return GDBSegDescIO(d->table, mode, GDB_SEG_VECTOR, 1, text);
    // The buffer must hold 81 bytes, including the terminator; longer text is cut. In any other
    // mode the call reports success without storing the text.
    if (mode == 0) std::snprintf(text, 81, "%s for %s", d->layers[segment - 1]->pszName, d->name.c_str());
    return 1;
  });
}

int TopGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  int index = 0;
  DataSet* d = OwnerOf(layer, &index);
  if (!d || !projection) return 0;
  *projection = d->projection;
  // The copy is made before the return, so the projection is filled in even when the decoded
  // result is 0.
  return DecodeGeosys(projection->geosys, nullptr);
}

StringList Computed(DataSet& d, int segment) {
  StringList list = nullptr;
  // A whole-polygon file has just the area layer, so there are no sister layers to refer to.
  if (!Topology(d)) return SetAuxEntry(list, "LAYER_TYPE", "WHOLE_POLYGON");
  GDBLayer_t* layer = d.layers[segment - 1];
  const LayerKind kind = d.links[static_cast<size_t>(segment - 1)].kind;
  auto names = [&](const char* field, const char* key, const char* units) {
    // A field the table did not bring gets no entries. For "area" the second key becomes
    // "Field_area_ConversionName".
    if (GDBGetFieldIndex(layer, field) < 0) return;
    list = SetAuxEntry(list, key, field);
    char conversion[128];
    std::snprintf(conversion, sizeof conversion, "Field_%s_%s", field, "ConversionName");
    list = SetAuxEntry(list, conversion, units);
  };
  if (kind == kNodes) {
    list = SetAuxEntry(list, "LAYER_TYPE", "TOPO_NODES");
  } else if (kind == kArcs) {
    list = SetAuxEntry(list, "LAYER_TYPE", "TOPO_ARCS");
    // The arc layer has the table's fields only when there are no areas, so only then is a length
    // looked for.
    if (d.file.header.AreaCount <= 0) names("length", "Length_FieldId", "Kilometers");
  } else {
    list = SetAuxEntry(list, "LAYER_TYPE", "TOPO_AREAS");
    names("area", "Area_FieldId", "Square Kilometers");
    names("perimete", "Perimeter_FieldId", "Kilometers");
  }
  const char* base = fp2filename(d.handle);
  static const struct {
    LayerKind kind;
    const char* key;
  } kRefs[] = {{kArcs, "ARC_REF"}, {kAreas, "AREA_REF"}, {kNodes, "NODE_REF"}};
  for (const auto& r : kRefs) {
    // Each layer names the others and not itself, and a kind that was never added gets no
    // reference: the node layer of a file without areas has just ARC_REF.
    if (r.kind == kind) continue;
    for (int i = 0; i < d.layerCount; ++i)
      if (d.links[static_cast<size_t>(i)].kind == r.kind) {
        // Segment numbers start at 1, hence i + 1. The text is freed here once it has been put in
        // the list.
        char* ref = GDBBuildREF(0, base, base, GDB_SEG_VECTOR, i + 1);
        if (ref) list = SetAuxEntry(list, r.key, ref);
        std::free(ref);
      }
  }
  return list;
}

StringList TopMetaDataIO(FILE* fp, int mode, int type, int segment, StringList entries) {
  return IMPTrapCallValue<StringList>(nullptr, [&]() -> StringList {
    DataSet* d = Find(fp);
    if (!d) return nullptr;
    if (mode == 1) {
      if (type != GDB_SEG_VECTOR) return nullptr;
      // The layer kinds and the references are worked out, never stored.
      StringList copy = AddStringList(nullptr, entries);
      // Taken out of a copy, so the caller's list stays as it was. Without this, entries read
      // earlier and written back would be stored and then come back beside the computed ones.
      for (const char* key : {"LAYER_TYPE", "ARC_REF", "AREA_REF", "NODE_REF"})
        copy = DeleteAuxEntries(copy, key, nullptr, 0);
      StringList result = RawMetaDataIO(fp, 1, type, segment, copy);
      DestroyStringList(copy);
      return result;
    }
    if (type == 1) return nullptr;
    StringList list = nullptr;
    // Computed does not check the segment, so the range has to be tested here.
    if (type == GDB_SEG_VECTOR && segment >= 1 && segment <= d->layerCount) list = Computed(*d, segment);
    StringList stored = RawMetaDataIO(fp, 0, type, segment, nullptr);
    if (stored) {
      // The stored entries are added behind the computed ones, and their own list is then freed.
      list = AddStringList(list, stored);
      DestroyStringList(stored);
    }
    return list;
  });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) GDBInfo_s* TopVtxFullRegister(GDBInfo_s* record) {
  if (!record) return record;
  // These four entries are served by the raw engine, which works because OpenDataSet defines each
  // handle with it.
  record->SizeInfo = RawSizeInfo;
  record->ChanType = RawChanType;
  record->Hint = RawHint;
  record->BuildOverviews = RawBuildOverviews;
  record->Open = TopOpen;
  record->Close = TopClose;
  record->DataSetName = TopDataSetName;
  record->SegDescIO = TopSegDescIO;
  record->SegNext = TopSegNext;
  record->GetLayer = TopGetLayer;
  record->GetNextShapeId = TopGetNextShapeId;
  record->GetShape = TopGetShape;
  record->GetProjectionInfo = TopGetProjectionInfo;
  record->MetaDataIO = TopMetaDataIO;
  // Words counted from 1: 1, 3, 5, 7 to 10, 15 to 20 and 23 set, 12 three,
  // and 6, 14, 22, 27 and 28 cleared; shapes handed out belong to the caller.
  GDBCaps_t& c = record->Caps;
  c.HasGeometry = c.HasAttributes = c.CapWord4 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = 1;
  c.CanModifyAttributes = c.CapWord14 = c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
  c.ShapesHandedOver = 1;
  // Nodes, arcs and areas: OpenDataSet never adds more than these three.
  c.MaxLayers = 3;
  c.CapWord5 = c.CanModifyOverlayOutput = c.CapWord21 = c.CapWord26 = c.CapWord27 = 0;
  return record;
}
