// The Ilwis segment-map and polygon-map drivers: the 2.x stores of fixed records with 16-bit coordinates and the
// Ilwis 3 table stores, segments read whole, polygons walked ring by ring along their topologies.
#include "base/gdbfrmts/ilwis/ilwismaps.h"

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
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/ilwis/ilwisobject.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {
namespace ilwismaps {

// A walk that has not closed its ring after this many pieces is taken
// for a damaged topology and ends.
constexpr int kMostPieces = 1000000;

// The information both maps share.
struct MapInfo {
  // The maps open at the moment form a linked list headed by gMaps; a record joins it late in
  // OpenMap and leaves it in Release.
  MapInfo* next = nullptr;
  // Made by fpAlloc in OpenMap and null until then. Layers lead back to their record through it,
  // by way of layer->fp in OwnerOf.
  FILE* handle = nullptr;
  bool polygons = false;
  std::string path, description;
  ProjInfo_t projection{};
  double version = 0;
  // Scale and offsets that turn the 16-bit coordinates of the 2.x files into map coordinates; the
  // defaults leave the numbers unchanged. Ilwis 3 vertices are stored as doubles and don't use
  // them.
  double alfa = 1, beta1 = 0, beta2 = 0;
  GDBVertex minimum{0, 0, 0}, maximum{0, 0, 0};
  IlwisDomain_t domain;
  // 2.x files.
  FILE *seg = nullptr, *segCode = nullptr, *crd = nullptr, *pol = nullptr, *polCode = nullptr, *top = nullptr;
  // Ilwis 3 stores: the main table, and the topologies of a polygon map.
  IlwisTableStore_t store, topology;
  // Shape id n is entry n - 1. The numbers differ by kind: segments count from 1, polygons from 0,
  // as each store's offset arithmetic expects.
  std::vector<int32_t> kept;  // the 2.x segments or the polygons offered, in id order
  // The polygon map's attribute table, opened as a file of its own and closed by Release.
  // attributeLayer is its first layer and goes with it, so it must not be used after that close.
  FILE* attributes = nullptr;
  GDBLayer_t* attributeLayer = nullptr;
  // How many of the table's fields were copied into the polygon layer, where they begin at index
  // 1, after polygonid.
  int tableFields = 0;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
};

MapInfo* gMaps = nullptr;
// A successful Promote leaves the record sought at the head of the list, which is why gMaps itself
// is the answer. Each lookup can therefore reorder the list.
MapInfo* Find(const void* fp) { return fp && Promote(fp, &gMaps) ? gMaps : nullptr; }
MapInfo* OwnerOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }
bool Ilwis3(const MapInfo* r) { return r->version >= 3; }

// Serves both a normal close and an open that failed halfway, so every file and handle may still
// be null and the record may not be in the list yet.
void Release(MapInfo* r) {
  UnlinkRecord(&gMaps, r);
  for (FILE* f : {r->seg, r->segCode, r->crd, r->pol, r->polCode, r->top})
    if (f) DKClose(f);
  if (r->attributes) GDBClose(r->attributes);
  for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
  std::free(r->layers);
  if (r->handle) {
    // Trapped so that an error while closing the raw part can't skip the frees below. The
    // promotion test covers a handle whose RawDefine did not succeed.
    IMPTrapHere([&] {
      if (RawPromote(r->handle)) RawClose(r->handle);
    });
    fpDealloc(r->handle);
  }
  FreeIlwisDomain(&r->domain);
  FreeIlwisTableStore(&r->store);
  FreeIlwisTableStore(&r->topology);
  delete r;
}

// With alfa 0.5, beta1 1000 and beta2 2000, the stored pair (10, -4) becomes (1005, 1998).
GDBVertex Decoded(const MapInfo* r, int16_t sx, int16_t sy) {
  return GDBVertex{r->beta1 + r->alfa * sx, r->beta2 + r->alfa * sy, 0};
}

// The vertices of 2.x segment k (from 1): its first point, the
// intermediate entries f to g, its last point.
std::vector<GDBVertex> Segment2x(const MapInfo* r, int k) {
  // Records are 40 bytes and segment numbers start at 1, so segment 1 begins at byte 40 and the
  // first 40 bytes belong to no numbered segment.
  const int64_t at = int64_t{40} * k;
  std::vector<GDBVertex> v;
  v.push_back(Decoded(r, IlwisReadInt16(r->seg, at + 16), IlwisReadInt16(r->seg, at + 18)));
  const int32_t f = IlwisReadInt32(r->seg, at + 32), g = IlwisReadInt32(r->seg, at + 36);
  // f and g both 0 means a segment with no intermediate points, not one that uses entry 0. A
  // negative f or a g below f also leaves just the two end points.
  if (!(f == 0 && g == 0) && g >= f && f >= 0) {
    const int64_t size = DKSize(DKName(r->crd));
    // Entries are 4 bytes, x then y, after 168 leading bytes: entry 3 takes bytes 180 to 183. The
    // size test ends the loop at the file's end when g points beyond it.
    for (int64_t e = f; e <= g && 168 + 4 * e + 4 <= size; ++e)
      v.push_back(Decoded(r, IlwisReadInt16(r->crd, 168 + 4 * e), IlwisReadInt16(r->crd, 170 + 4 * e)));
  }
  v.push_back(Decoded(r, IlwisReadInt16(r->seg, at + 20), IlwisReadInt16(r->seg, at + 22)));
  return v;
}

// The coordinates of an Ilwis 3 record: a byte count at 32 and that many
// bytes of (x, y) doubles; *after is where the bytes after them begin.
std::vector<GDBVertex> Coordinates3(FILE* data, int64_t record, int64_t* after) {
  // A negative byte count is taken as 0, giving no vertices.
  const int32_t n = std::max(0, IlwisReadInt32(data, record + 32));
  const int64_t size = DKSize(DKName(data));
  std::vector<GDBVertex> v;
  // A vertex takes 16 bytes, so a count of 40 yields two vertices and the odd 8 bytes are passed
  // over. The loop also stops where the file ends.
  for (int64_t k = 0; k < n / 16 && record + 36 + 16 * k + 16 <= size; ++k)
    v.push_back(GDBVertex{IlwisReadReal(data, record + 36 + 16 * k), IlwisReadReal(data, record + 44 + 16 * k), 0});
  // Computed from the stored byte count, not from the vertices read, because the fields that
  // follow are placed after all the counted bytes.
  if (after) *after = record + 36 + n;
  return v;
}

// The index counts from 0. Out of range gives -1, which callers must test before adding field
// offsets to it, unless the index came from the offsets themselves.
int64_t RecordAt(const IlwisTableStore_t& s, int index) {
  return index >= 0 && static_cast<size_t>(index) < s.offsets.size() ? s.offsets[static_cast<size_t>(index)] : -1;
}

// Opens the main table's data file, or the topologies' one, and finds where each record starts.
// The records vary in length with their coordinates, so they can't be reached by multiplication.
void OpenStore(MapInfo* r, bool topology, const char* access) {
  IlwisTableStore_t& s = topology ? r->topology : r->store;
  ReadIlwisTableStore(r->path, topology, &s);
  // A store that names no data file is left without an open file; this is not treated as an error.
  if (s.dataPath.empty()) return;
  s.data = DKOpen(s.dataPath.c_str(), GDB_FORMAT_PLAIN_FILE, access);
  if (!s.data) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  s.offsets = IlwisRecordOffsets(s.data, s.recordCount, s.storeTypes);
}

// A file that can't be opened raises an error, which ends the whole open through the trap in
// OpenKind, so OpenMap doesn't test the results.
FILE* Open2x(const MapInfo* r, const std::string& name, const char* access) {
  FILE* f = DKOpen(IlwisDataFile(r->path, name).c_str(), GDB_FORMAT_PLAIN_FILE, access);
  if (!f) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  return f;
}

// ---- open ----

void AddField(GDBLayer_t* layer, const char* name, const char* description, int type, int width, int decimals = 0) {
  GDBDefineNewField(layer, name, description, type, nullptr, GDBGenFieldFormat(type, width, decimals, 1));
}

// Fills the record in a fixed order: definition file, data files, list of shapes, handle, layer
// and fields. Errors raised on the way are trapped in OpenKind, which then releases whatever has
// been set up so far.
void OpenMap(MapInfo* r, const char* access) {
  if (!access || strcasecmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
  InitProjInfo(&r->projection, 0);
  DecodeGeosys("METER", r->projection.geosys);
  r->projection.pixel_x = 1;
  r->projection.pixel_y = -1;
  // The reads below feed each other: the header gives the type that names the base map's section,
  // that section gives the domain, map type and table, and the segment map gives the section that
  // names the data files.
  const std::vector<std::string> lines = IlwisReadLines(r->path);
  std::string type = "BaseMap", coordSystem, domain, mapType, table, segmentStore, v;
  ReadIlwisHeader(lines, &r->description, &type, &r->version);
  ReadIlwisBaseMap(lines, ("[" + type + "]").c_str(), &coordSystem, &r->minimum, &r->maximum, &domain, &mapType,
                   &table);
  ReadIlwisSegmentMap(lines, &r->alfa, &r->beta1, &r->beta2, &segmentStore);
  ReadIlwisDomain(r->path, domain, &r->domain);
  const auto value = [&](const std::string& section, const char* key) {
    std::string out;
    IlwisSectionValue(lines, ("[" + section + "]").c_str(), key, &out);
    return out;
  };
  // Ilwis 3 keeps the coordinates inside the table records, so the 2.x files for segments, codes
  // and coordinates stay null here.
  if (Ilwis3(r)) {
    OpenStore(r, false, access);
    if (r->polygons) OpenStore(r, true, access);
  } else if (!r->polygons) {
    const std::string seg = value(segmentStore, "DataSeg"), code = value(segmentStore, "DataSegCode"),
                      crd = value(segmentStore, "DataCrd");
    if (seg.empty() || code.empty() || crd.empty())
      IMPError(-1, IMP_ERROR,
               NLSLookup("@UnableFinDataSegSectionIn_FLN_:Unable to find Data Segments Sections in `%s'.\n"),
               r->path.c_str());
    r->seg = Open2x(r, seg, access);
    r->segCode = Open2x(r, code, access);
    r->crd = Open2x(r, crd, access);
  } else {
    // The polygon section is reached in two steps: the map type's section has a Type key, whose
    // value names the section holding DataPol, DataPolCode and DataTop. Segments and coordinates
    // come from the segment store's section.
    const std::string polStore = value(mapType, "Type");
    const std::string pol = value(polStore, "DataPol"), code = value(polStore, "DataPolCode"),
                      top = value(polStore, "DataTop"), seg = value(segmentStore, "DataSeg"),
                      crd = value(segmentStore, "DataCrd");
    if (pol.empty() || code.empty() || top.empty() || seg.empty() || crd.empty())
      IMPError(-1, IMP_ERROR, NLSLookup("@UnableFindDataSectionIn_FLN_:Unable to find Data Sections in `%s'.\n"),
               r->path.c_str());
    r->pol = Open2x(r, pol, access);
    r->polCode = Open2x(r, code, access);
    r->top = Open2x(r, top, access);
    r->seg = Open2x(r, seg, access);
    r->crd = Open2x(r, crd, access);
  }
  // What is offered.
  if (!r->polygons) {
    if (Ilwis3(r)) {
      // Each record is offered, so kept[i] is i + 1; SegmentShape relies on this and indexes the
      // Ilwis 3 store by id - 1 directly.
      for (size_t i = 0; i < r->store.offsets.size(); ++i) r->kept.push_back(static_cast<int32_t>(i + 1));
    } else {
      const int segments = std::atoi(value(segmentStore, "Segments").c_str());
      const int deleted = std::atoi(value(segmentStore, "DeletedSegments").c_str());
      const int64_t size = DKSize(DKName(r->seg));
      // The header's count is bounded by the file: with 10 segments declared but 200 bytes
      // present, k stops at 4. When the header reports deletions, a negative value at byte 32
      // marks a deleted segment, which is left out.
      for (int k = 1; k <= segments && int64_t{40} * k + 40 <= size; ++k)
        if (deleted == 0 || IlwisReadInt32(r->seg, int64_t{40} * k + 32) >= 0) r->kept.push_back(k);
    }
  } else if (Ilwis3(r)) {
    // Only polygons with an area above zero are offered, so shape ids don't equal record numbers;
    // PolygonShape goes through kept to find the record.
    for (size_t j = 0; j < r->store.offsets.size(); ++j)
      if (IlwisReadReal(r->store.data, r->store.offsets[j] + 32) > 0) r->kept.push_back(static_cast<int32_t>(j));
  } else {
    const int count = std::atoi(value(value(mapType, "Type"), "Polygons").c_str());
    const int64_t size = DKSize(DKName(r->pol));
    // Polygon records are 42 bytes and start at byte 0, unlike the segments: with 420 bytes
    // present j ends at 9, whatever larger count is declared. The area is the double at byte 30.
    for (int j = 0; j < count && int64_t{42} * j + 42 <= size; ++j)
      if (IlwisReadReal(r->pol, int64_t{42} * j + 30) > 0) r->kept.push_back(j);
  }
  r->handle = static_cast<FILE*>(fpAlloc(r->path.c_str(), r->polygons ? MPA_FORMAT : MPS_FORMAT, r));
  fpSETflag(r->handle, FPF_GDB);
  if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  // Linked before the layer is made, so that OwnerOf can find the record from the layer's handle.
  r->next = gMaps;
  gMaps = r;
  GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->layers, &r->layerCount);
  // The new layer owns its name and description, so the initial ones are freed before heap copies
  // replace them.
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(r->path.c_str());
  layer->pszDescription = _HString(r->description.empty() ? r->path.c_str() : r->description.c_str());
  const GDBVertex &lo = r->minimum, &hi = r->maximum;
  // Corners that are all zero count as not given, and the layer then gets no extents from here.
  if (lo.x != 0 || lo.y != 0 || hi.x != 0 || hi.y != 0) _GDBSetExtents(layer, &lo, &hi);
  _GDBSetNumShapes(layer, static_cast<int>(r->kept.size()));
  if (!r->polygons) {
    // SegmentShape fills these fields by position: 0 is classid, 1 classname, 2 classcode. The
    // last two exist only with a class domain, the same condition it tests before writing them.
    AddField(layer, "classid", nullptr, GDB_FIELD_INTEGER, 8);
    if (r->domain.classCount > 0) {
      AddField(layer, "classname", nullptr, GDB_FIELD_STRING, 24);
      AddField(layer, "classcode", nullptr, GDB_FIELD_STRING, 24);
    }
  } else {
    AddField(layer, "polygonid", nullptr, GDB_FIELD_INTEGER, 8);
    if (!table.empty()) {
      const std::string tablePath = IlwisDataFile(r->path, table);
      // A missing or unreadable table doesn't stop the map from opening. The layer then has
      // polygonid and RingStart alone, since the class name fields are added only when no table is
      // named.
      IMPWithoutFatal([&] {
        r->attributes = GDBOpen(tablePath.c_str(), "r");
        return 0;
      });
      r->attributeLayer = r->attributes ? GDBGetLayer(r->attributes, 1) : nullptr;
    }
    if (r->attributeLayer) {
      for (int f = 0; f < r->attributeLayer->nFields; ++f) {
        const GDBDefn& d = r->attributeLayer->pasFieldDefn[f];
        GDBDefineNewField(layer, d.pszName, d.pszDescription, d.nType, &d.uDefault, d.pszFormat);
      }
      r->tableFields = r->attributeLayer->nFields;
    } else if (table.empty() && r->domain.classCount > 0) {
      AddField(layer, "domainname", nullptr, GDB_FIELD_STRING, std::max(1, r->domain.width));
      if (Ilwis3(r)) {
        AddField(layer, "Area", "Area", GDB_FIELD_DOUBLE, 15, 4);
        AddField(layer, "Lenght", "Lenght", GDB_FIELD_DOUBLE, 15, 4);
      }
    }
    // Added after all the attribute fields, so it is the last one and the attributes keep the
    // positions that PolygonShape writes to.
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    layer->nRingStartField = layer->nFields - 1;
  }
  // Comes over the metre default set at the start of the open.
  ReadIlwisCoordSystem(r->path, coordSystem, &r->projection);
}

// ---- shapes ----

// The vertices of a shape that has none yet.
void SetVertices(const GDBLayer_t* layer, GDBShape* shape, const std::vector<GDBVertex>& v) {
  if (!v.empty()) GDBAddRingToShape(layer, shape, v.data(), static_cast<int>(v.size()));
}

void SetText(GDBShape* shape, int field, const std::string& text) {
  // The old value is released first, as the field owns its string.
  GDBFieldFree(GDB_FIELD_STRING, &shape->pasRecord[field]);
  shape->pasRecord[field].s = _HString(text.c_str());
}

GDBShape* SegmentShape(MapInfo* r, GDBLayer_t* layer, int id) {
  GDBShape* shape = GDBShapeAlloc(layer);
  int32_t value = 0;
  if (Ilwis3(r)) {
    const int64_t at = RecordAt(r->store, id - 1);
    if (at >= 0) {
      int64_t after = 0;
      SetVertices(layer, shape, Coordinates3(r->store.data, at, &after));
      // The class value lies 4 bytes past the end of the coordinates, so its place depends on the
      // length that Coordinates3 reports.
      value = IlwisReadInt32(r->store.data, after + 4);
    }
  } else {
    const int k = r->kept[static_cast<size_t>(id - 1)];
    SetVertices(layer, shape, Segment2x(r, k));
    value = IlwisReadInt32(r->segCode, int64_t{4} * k);
  }
  // Negative values are reported as class 1, both in classid and in the name lookup below.
  if (value < 0) value = 1;
  shape->pasRecord[0].i = value;
  std::string name, code;
  if (r->domain.classCount > 0 && IlwisDomainClassName(r->domain, value, &name, &code)) {
    SetText(shape, 1, name);
    SetText(shape, 2, code);
  }
  return shape;
}

// The vertices of topology t (from 1 by its absolute value), reversed for
// a negative t, and the topology that follows it.
std::vector<GDBVertex> Piece(const MapInfo* r, int t, int* next) {
  const int a = std::abs(t);
  std::vector<GDBVertex> v;
  if (Ilwis3(r)) {
    const int64_t at = RecordAt(r->topology, a - 1);
    // A topology number outside the store gives no vertices and a successor of 0, which ends the
    // walk in WalkRings.
    if (at < 0) {
      *next = 0;
      return v;
    }
    int64_t after = 0;
    v = Coordinates3(r->topology.data, at, &after);
    *next = t > 0 ? IlwisReadInt32(r->topology.data, after + 12) : IlwisReadInt32(r->topology.data, after + 16);
  } else {
    // In 2.x a topology has the number of its segment: the vertices come from the segment file and
    // the successors from 8-byte records in the topology file, forward at byte 0 and backward at
    // byte 2.
    v = Segment2x(r, a);
    *next = t > 0 ? IlwisReadInt16(r->top, int64_t{8} * a) : IlwisReadInt16(r->top, int64_t{8} * a + 2);
  }
  if (t < 0) std::reverse(v.begin(), v.end());
  return v;
}

// The tolerance absorbs rounding in the doubles. A single vertex would match itself, hence the
// size test.
bool Closed(const std::vector<GDBVertex>& ring) {
  return ring.size() > 1 && std::fabs(ring.front().x - ring.back().x) < 1e-8 &&
         std::fabs(ring.front().y - ring.back().y) < 1e-8;
}

// With t0 5, successor -7 and then 5: piece 5 and piece 7 reversed make one ring, and the return
// to 5 ends the walk. If 5 closes by itself and leads to 9, which closes and leads back to 5, the
// shape gets two rings.
void WalkRings(const MapInfo* r, const GDBLayer_t* layer, GDBShape* shape, int t0) {
  int t = t0;
  int pieces = 0;
  while (t != 0 && pieces < kMostPieces) {
    std::vector<GDBVertex> ring;
    int next = 0;
    do {
      const std::vector<GDBVertex> piece = Piece(r, t, &next);
      ring.insert(ring.end(), piece.begin(), piece.end());
      ++pieces;
      // The start is compared without its sign, so meeting t0 in either direction ends the walk. A
      // loop that never comes back to t0 is ended by the limit on pieces alone.
      if (Closed(ring) || std::abs(next) == std::abs(t0) || next == 0) break;
      t = next;
    } while (pieces < kMostPieces);
    // Stored even when the chain ended before the ring closed.
    if (!ring.empty()) GDBAddRingToShape(layer, shape, ring.data(), static_cast<int>(ring.size()));
    if (std::abs(next) == std::abs(t0) || next == 0) return;
    t = next;
  }
}

// Geometry is set for each polygon offered; the attributes are filled in only when the polygon's
// value fits the domain's classes.
GDBShape* PolygonShape(MapInfo* r, GDBLayer_t* layer, int id) {
  GDBShape* shape = GDBShapeAlloc(layer);
  const int j = r->kept[static_cast<size_t>(id - 1)];
  int t0 = 0;
  int32_t value = 0;
  double area = 0, length = 0;
  if (Ilwis3(r)) {
    const int64_t at = RecordAt(r->store, j);
    area = IlwisReadReal(r->store.data, at + 32);
    length = IlwisReadReal(r->store.data, at + 40);
    t0 = IlwisReadInt32(r->store.data, at + 48);
    value = IlwisReadInt32(r->store.data, at + 52);
  } else {
    t0 = IlwisReadInt16(r->pol, int64_t{42} * j + 26);
    // A topology record names the polygon on either side, at byte 4 for a positive t0 and byte 6
    // for a negative one. That number counts from 1, while the codes are packed from byte 0:
    // polygon 3 has its code at byte 8.
    const int k = IlwisReadInt16(r->top, int64_t{8} * std::abs(t0) + (t0 > 0 ? 4 : 6));
    value = k >= 1 ? IlwisReadInt32(r->polCode, int64_t{4} * (k - 1)) : 0;
  }
  WalkRings(r, layer, shape, t0);
  // Outside this range, or without a class domain, the fields keep what GDBShapeAlloc gave them.
  if (r->domain.classCount > 0 && value >= 0 && value <= r->domain.classCount) {
    shape->pasRecord[0].i = value;
    if (r->attributeLayer) {
      // The class value doubles as the record number in the attribute table. Its fields are copied
      // one place to the right, past polygonid, and the copies must outlive the record freed
      // below.
      if (GDBField* record = GDBGetRecord(r->attributeLayer, value)) {
        for (int f = 0; f < r->tableFields && f + 1 < layer->nFields; ++f) {
          const int type = layer->pasFieldDefn[f + 1].nType;
          GDBFieldFree(type, &shape->pasRecord[f + 1]);
          shape->pasRecord[f + 1] = GDBFieldCopy(type, &record[f]);
        }
        GDBRecordFree(r->attributeLayer, record);
      }
    } else if (layer->nFields > 2) {
      // Reached without an attribute layer. The field count tells the layouts apart: 3 with
      // polygonid, domainname and RingStart, 5 when Ilwis 3 adds area and length at positions 2
      // and 3, and just 2 when a named table could not be opened.
      std::string name, code;
      IlwisDomainClassName(r->domain, value, &name, &code);
      SetText(shape, 1, name);
      if (Ilwis3(r) && layer->nFields > 4) {
        shape->pasRecord[2].d = area;
        shape->pasRecord[3].d = length;
      }
    }
  }
  return shape;
}

// ---- slots ----

int TestMap(const GDBTestInfo* probe, const char* lower, const char* upper, const char* section) {
  // A probe with fewer than 512 header bytes is refused before the path or the contents are looked
  // at.
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 512 || !probe->path) return 0;
  if (!std::strstr(probe->path, lower) && !std::strstr(probe->path, upper)) return 0;
  // A file that opens with either section is accepted at once; otherwise the whole file is read
  // and must contain all three sections, in any order.
  if (strncasecmp(probe->header, "[ILWIS]", 7) == 0 || strncasecmp(probe->header, "[BaseMap]", 9) == 0) return 1;
  const std::vector<std::string> lines = IlwisReadLines(probe->path);
  for (const char* s : {"[ILWIS]", "[BaseMap]", section}) {
    bool found = false;
    // Starts at the second line, the opening of the file having been compared above.
    for (size_t i = 1; i < lines.size() && !found; ++i) found = strcasecmp(lines[i].c_str(), s) == 0;
    if (!found) return 0;
  }
  return 1;
}

int MPSTestOpen(const GDBTestInfo* probe) { return TestMap(probe, ".mps", ".MPS", "[SegmentMap]"); }
int MPATestOpen(const GDBTestInfo* probe) { return TestMap(probe, ".mpa", ".MPA", "[PolygonMap]"); }

FILE* OpenKind(const char* path, const char* access, bool polygons) {
  MapInfo* r = new MapInfo();
  r->path = path ? path : "";
  r->polygons = polygons;
  // The record exists before the trap so that a failure anywhere in OpenMap can be undone here;
  // the caller then gets null.
  if (!IMPTrapHere([&] { OpenMap(r, access); })) {
    Release(r);
    return nullptr;
  }
  return r->handle;
}

FILE* MPSOpen(const char* path, const char* access) { return OpenKind(path, access, false); }
FILE* MPAOpen(const char* path, const char* access) { return OpenKind(path, access, true); }

int MapClose(FILE* fp) {
  MapInfo* r = Find(fp);
  if (!r) {
    IMPErrChar(177, IMP_ERROR, "fp", "");
    return -1;
  }
  Release(r);
  return 0;
}

GDBLayer_t* MapGetLayer(FILE* fp, int n) {
  MapInfo* r = Find(fp);
  return r && n == 1 && r->layerCount > 0 ? r->layers[0] : nullptr;
}

// The map has a single vector segment, numbered 1: a previous of 0 or less gives 1, and anything
// else ends the listing with -1.
int MapSegNext(FILE* fp, int type, int previous) {
  return Find(fp) && type == GDB_SEG_VECTOR && previous <= 0 ? 1 : -1;
}

int MapGetNextShapeId(GDBLayer_t* layer, int id) {
  MapInfo* r = OwnerOf(layer);
  if (!r) return -1;
  // A negative id starts the listing. With 3 shapes the ids run 1, 2, 3 and then -1.
  const int next = id < 0 ? 1 : id + 1;
  return next <= static_cast<int>(r->kept.size()) ? next : -1;
}

GDBShape* MapGetShape(GDBLayer_t* layer, int id) {
  MapInfo* r = OwnerOf(layer);
  // The range test keeps id - 1 a valid index into kept, on which both shape builders depend.
  if (!r || id < 1 || id > static_cast<int>(r->kept.size())) return nullptr;
  // An error raised while reading a shape yields null and leaves the map open for further calls.
  return IMPTrapValue<GDBShape*>(nullptr,
                                 [&] { return r->polygons ? PolygonShape(r, layer, id) : SegmentShape(r, layer, id); });
}

int MapGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  MapInfo* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  *projection = r->projection;
  // The copy handed out has a zero origin and unit pixels, as the vertices are already in map
  // coordinates; the stored projection keeps its own values.
  projection->ul_x = projection->ul_y = 0;
  projection->pixel_x = projection->pixel_y = 1;
  return DecodeGeosys(projection->geosys, nullptr);
}

int MapSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  MapInfo* r = OwnerOf(layer);
  if (!r || !projection) return 0;
  // Replaces the projection in memory only, so the new one is lost when the map is closed.
  r->projection = *projection;
  return 1;
}

StringList MapMetaDataIO(FILE* fp, int mode, int type, int number, StringList list) {
  MapInfo* r = Find(fp);
  return r ? IlwisLayerTypeEntries(fp, mode, type, number, list, r->polygons ? "WHOLE_POLYGONS" : "ARCS") : nullptr;
}

// Sets the slots both drivers share. The functions behind them tell the two kinds apart by the
// record's polygons flag, so only Test, Open and the names are left to the registration routines.
void Fill(GDBInfo_s* info) {
  IlwisReadOnlyCaps(info);
  info->Close = MapClose;
  info->GetLayer = MapGetLayer;
  info->SegNext = MapSegNext;
  info->GetNextShapeId = MapGetNextShapeId;
  info->GetShape = MapGetShape;
  info->GetProjectionInfo = MapGetProjectionInfo;
  info->SetProjectionInfo = MapSetProjectionInfo;
  info->MetaDataIO = MapMetaDataIO;
}

}  // namespace ilwismaps
}  // namespace

void MPSRegister() {
  using namespace ilwismaps;
  GDBInfo_s* info = GDBRegister(MPS_FORMAT);
  if (!info) return;
  Fill(info);
  info->Test = MPSTestOpen;
  info->Open = MPSOpen;
  std::strcpy(info->ShortName, "mps");
  info->Description = "Ilwis Vectors";
}

void MPARegister() {
  using namespace ilwismaps;
  GDBInfo_s* info = GDBRegister(MPA_FORMAT);
  if (!info) return;
  Fill(info);
  info->Test = MPATestOpen;
  info->Open = MPAOpen;
  std::strcpy(info->ShortName, "mpa");
  info->Description = "Ilwis Polygons";
}
