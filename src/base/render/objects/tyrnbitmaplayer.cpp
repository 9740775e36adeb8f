// The bitmap layer's members: its tile layer, and the vectorizing of its set pixels through a working data set
// into polygons (or the whole raster's rectangle when that fails), kept until the bitmap changes, with their extents.

#include "base/render/objects/tyrnbitmaplayer.h"

#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"

namespace {

// Turns the set pixels of a bitmap into one geometry and keeps it until the bitmap changes.
// VectorizeBitmap and GetExtentsFromMask both draw on _VectorizeBitmap, which runs the installed
// conversion into a temporary data set and gathers the resulting polygons, or falls back to the
// raster's rectangle. GetTileLayerRef subscribes to the tile layer's change events, and
// BitmapChangedCB answers them by dropping the geometry, so changes are noticed only once the tile
// layer has been fetched through it.
TYRNRasterToVectorFunc gConvert = nullptr;

// Gives a vector layer the projection through its driver, when the driver
// keeps one per layer.
void SetLayerProjection(FILE* fp, GDBLayer_t* layer, const ProjInfo_t* projection) {
  // A layer that could not be created is null and is passed over here.
  GDBInfo_s* info = layer ? GDBHandleInfo(fp, 11) : nullptr;
  if (info && info->SetProjectionInfo) info->SetProjectionInfo(layer, projection);
}

// Closes the working data set however the conversion ends.
struct WorkingSet {
  FILE* fp = nullptr;
  ~WorkingSet() {
    // An error while closing is trapped so that it does not unwind out of the destructor.
    if (fp) IMPTrapHere([&] { GDBClose(fp); });
  }
};

}  // namespace

TYRNRasterToVectorFunc TYRNSetRasterToVector(TYRNRasterToVectorFunc convert) {
  TYRNRasterToVectorFunc previous = gConvert;
  gConvert = convert;
  return previous;
}

TYRNLayer* TYRNMakeBitmapLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNBitmapLayer(index, fp, parent, name, 1.0, 1.0, nullptr);
}

TYRNBitmapLayer::TYRNBitmapLayer(int segment, FILE* handle, TYRNObject* parent, const char* name, double xs, double ys,
                                 TYRNTileLayer* fullRes)
    : TYRNRasterLayer(handle, parent, name, segment, 101, xs, ys, fullRes) {
  mcRegisterTYRNClass("TYRNBitmapLayer", "TYRNRasterLayer", nullptr);
}

TYRNBitmapLayer::~TYRNBitmapLayer() {
  CleanupUndoStack();
  delete geometry;
}

void TYRNBitmapLayer::DestroyRespond() {
  // The tile layer is not owned here, so the registry is asked about the pointer before it is
  // used. The callbacks come off before the base class does its own teardown.
  if (watched && GetTYRNRegistry()->Verify(watched, "TYRNTileLayer")) {
    watched->RemoveCallback(JTileModifiedEvent::Code, BitmapChangedCB, EvAny, this, this);
    watched->RemoveCallback(JTileInvalidatedEvent::Code, BitmapChangedCB, EvAny, this, this);
  }
  watched = nullptr;
  TYRNRasterLayer::DestroyRespond();
}

TYRNTileLayer* TYRNBitmapLayer::GetTileLayerRef(int tileXSize, int tileYSize) {
  TYRNTileLayer* tiles = TYRNRasterLayer::GetTileLayerRef(tileXSize, tileYSize);
  // Comparing with the last watched layer keeps repeated calls from adding the callbacks again.
  if (tiles && tiles != watched) {
    watched = tiles;
    tiles->AddCallback(JTileModifiedEvent::Code, BitmapChangedCB, EvImmediate, this, this);
    tiles->AddCallback(JTileInvalidatedEvent::Code, BitmapChangedCB, EvImmediate, this, this);
  }
  return tiles;
}

void TYRNBitmapLayer::BitmapChangedCB(XOMEvent* event) {
  void* self = event->GetUserData();
  // The user data is the layer given at subscription; it is verified before the cast because an
  // event may name a layer that is gone.
  if (GetTYRNRegistry()->Verify(self, "TYRNBitmapLayer")) static_cast<TYRNBitmapLayer*>(self)->DropGeometry();
}

// Geometry pointers handed out earlier become invalid here, so callers must not keep them across a
// change of the bitmap.
void TYRNBitmapLayer::DropGeometry() {
  delete geometry;
  geometry = nullptr;
}

GDBGeometryIF* TYRNBitmapLayer::VectorizeBitmap(XOMTRect<double>* extents, TYRNBitmapProgress progress, void* data) {
  GDBGeometryIF* g = _VectorizeBitmap(progress, data);
  if (g && extents) {
    GDBVertex lo, hi;
    GetExtentsFromGeometry(g, &lo, &hi);
    // Extents that are not in order leave the caller's rectangle untouched. Corners (10, 20) and
    // (40, 60) give x 10, y 20, width 30, height 40.
    if (lo.x <= hi.x && lo.y <= hi.y) *extents = XOMTRect<double>(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  }
  return g;
}

XOMTRect<double>* TYRNBitmapLayer::GetExtentsFromMask(TYRNBitmapProgress progress, void* data) {
  GDBGeometryIF* g = _VectorizeBitmap(progress, data);
  if (!g) return nullptr;
  GDBVertex lo, hi;
  GetExtentsFromGeometry(g, &lo, &hi);
  // A separate object, so it stays valid after the geometry is dropped.
  return new XOMTRect<double>(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

GDBGeometryIF* TYRNBitmapLayer::_VectorizeBitmap(TYRNBitmapProgress progress, void* data) {
  // The fallback rectangle is kept just like polygons, so a conversion installed later takes
  // effect only after the geometry has been dropped. A null result is not kept, and the next call
  // tries again.
  if (geometry) return geometry;
  FILE* fp = GetFilePointer();
  if (!fp || !IMPHandleValid(fp)) return nullptr;

  ProjInfo_t projection;
  // Initialized first so that the structure has defined contents even when the trapped read fails.
  InitProjInfo(&projection, 0);
  IMPTrapHere([&] { GDBProjectionIO(fp, 0, &projection); });
  WorkingSet work;
  GDBLayer_t* areas = nullptr;
  GDBLayer_t* nodes = nullptr;
  GDBLayer_t* arcs = nullptr;
  // An error here ends only this block: layers not yet created stay null, and the test below then
  // skips the conversion.
  IMPTrapHere([&] {
    work.fp = GDBCreate(60, "BitmapVectors", 512, 512, 0, 1, nullptr);
    if (!work.fp) return;
    GDBProjectionIO(work.fp, 1, &projection);
    areas = GDBCreateLayer(work.fp, "Areas", "Areas Layer", "");
    nodes = GDBCreateLayer(work.fp, "Nodes", "Nodes Layer", "");
    arcs = GDBCreateLayer(work.fp, "Arcs", "Arcs Layer", "");
    for (GDBLayer_t* layer : {areas, nodes, arcs}) SetLayerProjection(work.fp, layer, &projection);
  });

  int converted = 0;
  if (gConvert && areas && nodes && arcs) {
    const LayerDef definition(fp, 101, GetIndex(), 0);
    // The conversion's errors are reported and end in the fallback below.
    IMPTrapHere([&] { converted = gConvert(&definition, arcs, nodes, areas, progress, data); });
  }

  if (!converted) {
    // Without polygons the bitmap stands for its whole raster.
    if (TYRNGeoref* georef = GetFileGeorefRef()) {
      // The corners span the raster from pixel (0, 0) to its full size and are then converted to
      // georeferenced coordinates. Without a georeference, or when the conversion fails, the
      // result is null.
      GDBVertex corners[2] = {{0, 0, 0}, {georef->GetXSize(), georef->GetYSize(), 0}};
      if (georef->RasterToGeoref(corners, 2)) geometry = new GDBGRectangle(&corners[0], &corners[1]);
    }
    return geometry;
  }

  GDBGMultiGeometry* all = new GDBGMultiGeometry();
  IMPTrapHere([&] {
    const int field = GDBGetFieldIndex(areas, "PixelValue");
    for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
      // Regions of value 0 are background. Without the PixelValue field no region can be told from
      // background, so all are skipped and the geometry stays empty.
      if (field < 0 || static_cast<int>(GDBGetValue(areas, id, field)) == 0) continue;
      int32_t* starts = nullptr;
      int error = 0;
      GDBShape* polygon = GDBGetWholePolygon(areas, id, &starts, 0, &error);
      if (polygon && polygon->nVertices > 0) {
        const int rings = GDBGetRingCount(areas, polygon, starts);
        if (rings <= 1) {
          all->AddShapes(polygon->pasVertices, polygon->nVertices, nullptr);
        } else {
          // The rings of one region go in as a single nested member with their starts, so an
          // outline and its hole, two rings, stay together instead of becoming two separate
          // shapes.
          GDBGMultiGeometry nested;
          nested.AddShapes(polygon->pasVertices, polygon->nVertices, starts);
          all->AddGeometry(&nested);
        }
      }
      if (polygon) GDBShapeFree(areas, polygon);
      std::free(starts);
    }
  });
  // Set after the trap, so an error in the loop still leaves the polygons gathered up to then as
  // the geometry.
  geometry = all;
  return geometry;
}
