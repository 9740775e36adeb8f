// The vector layer's selection changes with undo, and the clip masks and
// clip outlines it makes of its shapes.
#include <strings.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/proj/projinfo.h"

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"

void TYRNGeorefVerticesToSystem(TYRNGeoref* source, TYRNGeoref* target, GDBVertex* vertices, int count) {
  const ProjInfo_t* from = source->GetProjectionRef();
  const ProjInfo_t* to = target->GetProjectionRef();
  if (!from || !to || strncasecmp(from->geosys, to->geosys, sizeof from->geosys) != 0)
    source->GeorefToGeoref(target, vertices, count);
}

namespace {

enum { kNothing = 0, kRectangle = 1, kShapes = 2 };

// A shape as drawn: the whole polygon on topological polygon layers
// (freed with it), else the layer's own record.
struct TakenShape {
  GDBLayer_t* gdb;
  GDBShape* whole = nullptr;
  int32_t* starts = nullptr;
  const GDBShape* shape = nullptr;
  TakenShape(GDBLayer_t* layer, int id) : gdb(layer) {
    if (GDBIsTopoLayer(gdb) == GDB_TOPO_AREAS) {
      int error = 0;
      shape = whole = GDBGetWholePolygon(gdb, id, &starts, 0, &error);
    } else {
      shape = GDBGetShapeRef(gdb, id);
    }
  }
  TakenShape(const TakenShape&) = delete;
  TakenShape& operator=(const TakenShape&) = delete;
  ~TakenShape() {
    if (whole) GDBShapeFree(gdb, whole);
    std::free(starts);
  }
};

// The closed five-point contour of a rectangle.
std::vector<GDBVertex> RectangleContour(const GDBVertex& low, const GDBVertex& high) {
  return {{low.x, low.y, 0}, {high.x, low.y, 0}, {high.x, high.y, 0}, {low.x, high.y, 0}, {low.x, low.y, 0}};
}

// Layer coordinates to the target's raster positions, z dropped.
void ToRaster(TYRNGeoref* source, TYRNGeoref* target, GDBVertex* vertices, int count) {
  TYRNGeorefVerticesToSystem(source, target, vertices, count);
  target->GeorefToRaster(vertices, count);
  for (int i = 0; i < count; ++i) vertices[i].z = 0;
}

}  // namespace

// ================================================================ selection

void TYRNMapVectorLayer::AddToSelection(int shapeId) {
  Selection* own = GetSelection();
  if (!own) return;
  own->AddShapeGroup(shapeId);
  UndoMark();
  AddDelta(VLYR_DELTA_SELECT_ADD, new DeltaInteger(shapeId));
}

void TYRNMapVectorLayer::RemoveFromSelection(int shapeId) {
  Selection* own = GetSelection();
  if (!own) return;
  own->RemoveShape(shapeId);
  UndoMark();
  AddDelta(VLYR_DELTA_SELECT_REMOVE, new DeltaInteger(shapeId));
}

void TYRNMapVectorLayer::SetSelection(const int* ids, int count) {
  Selection* own = GetSelection();
  if (!own) return;
  auto* delta = new DeltaShapeLists();
  delta->AddIdList(own->GetShapeIds(), own->GetCount(), GetLayerId());
  // Setting nothing empties the selection.
  if (ids && count > 0)
    own->SetShapes(ids, count);
  else
    own->Clear();
  UndoMark();
  AddDelta(VLYR_DELTA_SELECT_REPLACE, delta);
}

void TYRNMapVectorLayer::ClearSelection() {
  Selection* own = GetSelection();
  if (!own) return;
  auto* delta = new DeltaShapeLists();
  delta->AddIdList(own->GetShapeIds(), own->GetCount(), GetLayerId());
  own->Clear();
  UndoMark();
  AddDelta(VLYR_DELTA_SELECT_CLEAR, delta);
}

// ================================================================ clip masks

int TYRNMapVectorLayer::ChooseClipGeometry(int useSelection, GDBVertex* low, GDBVertex* high) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return kNothing;
  if (!useSelection) return GDBCalcExtents(gdb, low, high) ? kRectangle : kNothing;
  Selection* own = GetSelection();
  const int count = own ? own->GetCount() : 0;
  if (count <= 0) return kNothing;
  const unsigned type = GDBGetLayerType(gdb, 1);
  if (type != 0 && type != 5 && type != 6) return kShapes;
  // An open line or a point on a layer of such a type encloses nothing:
  // the selection's box stands for the lot.
  for (int i = 0; i < count; ++i) {
    const GDBShape* shape = GDBGetShapeRef(gdb, own->GetShapeId(i));
    if (shape && !GDBIsShapeClosed(gdb, shape)) {
      const BoundingBox& box = own->GetBoundingBox();
      if (box.IsEmpty()) return kNothing;
      *low = {box.GetCorner(0).x, box.GetCorner(0).y, 0};
      *high = {box.GetCorner(2).x, box.GetCorner(2).y, 0};
      return kRectangle;
    }
  }
  return kShapes;
}

void TYRNMapVectorLayer::BurnMask(TYRNMapLayer* target, int useSelection) {
  FMFileManager* manager = GetProjectFileManager();
  TYRNMapLayerPort* port = target ? target->FindPort("BitmapImage") : nullptr;
  TYRNObject* object = port ? port->GetObject() : nullptr;
  auto* bitmap = object && object->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(object) : nullptr;
  FILE* file = manager && bitmap ? manager->GetFileHandle(target->GetFileId()) : nullptr;
  TYRNGeoref* source = GetGeorefRef();
  TYRNGeoref* placed = target ? target->GetGeorefRef() : nullptr;
  GDBLayer_t* gdb = GetGDBLayer();
  if (!GetArea() || !file || !source || !placed || !gdb) return;
  GDBVertex low{}, high{};
  const int geometry = ChooseClipGeometry(useSelection, &low, &high);
  if (geometry == kNothing) return;

  const int width = bitmap->GetXSize();
  const int height = bitmap->GetYSize();
  if (width <= 0 || height <= 0) return;
  std::vector<uint8_t> bits(static_cast<size_t>(int64_t{width} * height / 8 + 1), 0);
  RegisterOMXDevice();
  OMXOwnedDevice device;
  VDS_t* vds = device.vds;
  if (!OMXOpenDevice(vds, "MemoryBit", width, height, 0, bits.data())) return;
  OMXSetSpeed(vds, 15);
  OMXSetRep2PixScale(vds, 1.0);
  OMXSetVec2PixScale(vds, 1.0, -1.0);
  const double origin[2] = {0.0, static_cast<double>(height)};
  OMXSetOrigin(vds, origin);

  if (geometry == kRectangle) {
    OMXInitClip(vds);
    ToRaster(source, placed, &low, 1);
    ToRaster(source, placed, &high, 1);
    std::vector<GDBVertex> contour = RectangleContour(low, high);
    OMXFilledPolygon(vds, contour.data(), static_cast<int>(contour.size()));
  } else {
    Selection* own = GetSelection();
    std::vector<GDBVertex> ring;
    for (int i = 0; i < own->GetCount(); ++i) {
      TakenShape taken(gdb, own->GetShapeId(i));
      if (!taken.shape || taken.shape->nVertices <= 0) continue;
      OMXInitClip(vds);
      const int rings = GDBGetRingCount(gdb, taken.shape, taken.starts);
      // Several rings: all of them make the device's mask first, the outer
      // one added and the others cut out, so that filling them all leaves
      // the holes empty.
      for (int pass = rings > 1 ? 0 : 1; pass < 2; ++pass)
        for (int r = 0; r < rings; ++r) {
          const GDBShape* part = GDBGetRingRef(gdb, taken.shape, r, taken.starts);
          if (!part || part->nVertices <= 0) continue;
          ring.assign(part->pasVertices, part->pasVertices + part->nVertices);
          ToRaster(source, placed, ring.data(), part->nVertices);
          if (pass == 0)
            OMXClip(vds, ring.data(), part->nVertices, r == 0 ? 2 : 3);
          else
            OMXFilledPolygon(vds, ring.data(), part->nVertices);
        }
    }
  }
  GDBBitmapIOLow(file, 1, bitmap->GetIndex(), 0, 0, width, height, bits.data(), width, height);
  if (TYRNTileLayer* tiles = bitmap->GetTileLayerRef()) tiles->Invalidate(nullptr);
}

void TYRNMapVectorLayer::RasterizeShapesInto(TYRNMapLayer* target, const int* ids, int count) {
  if (!ids || count <= 0) {
    BurnMask(target, 0);
    return;
  }
  for (int i = 0; i < count; ++i) AddToSelection(ids[i]);
  BurnMask(target, 1);
  if (auto* clip = dynamic_cast<TYRNMapClipBitmapLayer*>(target)) clip->SetSource(this, 1);
  ClearSelection();
}

void TYRNMapVectorLayer::RasterizeInto(TYRNMapLayer* target, int useSelection) {
  GDBVertex low{}, high{};
  // Nothing to clip by leaves the area as it was.
  if (ChooseClipGeometry(useSelection, &low, &high) == kNothing) return;
  BurnMask(target, useSelection);
  TYRNMapArea* area = GetArea();
  if (!area) return;
  area->SetClipBitmapLayer(target);
  AddShapesToAreaClip(useSelection);
}

void TYRNMapVectorLayer::AddShapesToAreaClip(int useSelection) {
  TYRNMapArea* area = GetArea();
  TYRNMapLayer* clip = area ? area->GetClipBitmapLayer() : nullptr;
  if (!GetProjectFileManager() || !clip) return;
  GDBVertex low{}, high{};
  const int geometry = ChooseClipGeometry(useSelection, &low, &high);
  if (geometry == kRectangle) {
    TYRNGeoref* source = GetGeorefRef();
    TYRNGeoref* placed = clip->GetGeorefRef();
    if (!source || !placed) return;
    std::vector<GDBVertex> contour = RectangleContour(low, high);
    TYRNGeorefVerticesToSystem(source, placed, contour.data(), static_cast<int>(contour.size()));
    std::vector<double> xyz;
    for (const GDBVertex& v : contour) xyz.insert(xyz.end(), {v.x, v.y, 0.0});
    area->AddClipContour(xyz.data(), static_cast<int32_t>(contour.size()), 0);
  } else if (geometry == kShapes) {
    Selection* own = GetSelection();
    for (int i = 0; i < own->GetCount(); ++i) area->AddClipShape(this, own->GetShapeId(i));
  }
}
