// The overlay base's setters, its mask and region clippers, Run with its initialisation stages, and the test that
// two layers share projection and, for rasters, one grid.
#include "base/raster/layeroverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/raster/rasteroverlay.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/clippingtoolkit.h"

LayerOverlay::LayerOverlay() = default;

LayerOverlay::~LayerOverlay() {
  ReleaseMaskClip();
  delete RegionGeometry;
  if (RegionClip) RegionClip->DestroyNow();
}

void LayerOverlay::SetLayer(FILE* fp, int type, int index, int selection) {
  Layers.emplace_back(fp, type, index, selection);
}

void LayerOverlay::SetLayers(const std::vector<LayerDef>& layers) {
  if (&layers != &Layers) Layers = layers;
}

void LayerOverlay::SetOutput(FILE* fp, int type, int index) { OutputDef.Set(fp, type, index, 0); }

void LayerOverlay::SetOutput(const LayerDef& output) { OutputDef = output; }

void LayerOverlay::SetProgress(IMPProgressFunc progress, void* data) {
  Progress = progress;
  ProgressData = data;
}

void LayerOverlay::SetRegion(double x, double y, double width, double height) {
  RegionMin.x = x;
  RegionMin.y = y;
  RegionMax.x = x + width;
  RegionMax.y = y + height;
  if (RegionClip) RegionClip->DestroyNow();
  delete RegionGeometry;
  RegionGeometry = new GDBGRectangle(&RegionMin, &RegionMax);
  RegionClip = new ClippingToolKitMediator(RegionGeometry, nullptr, 0.0, nullptr);
}

void LayerOverlay::SetMask(FILE* fp, int type, int index, int selection) {
  MaskDef.Set(fp, type, index, selection);
  SetMaskClip();
}

void LayerOverlay::SetMask(const LayerDef& mask) {
  MaskDef = mask;
  SetMaskClip();
}

void LayerOverlay::ReleaseMaskClip() {
  // The clippers are objects of the tree, released through it.
  if (MaskClip) MaskClip->DestroyNow();
  MaskClip = nullptr;
  delete MaskGeometry;
  MaskGeometry = nullptr;
  delete MaskRaster;
  MaskRaster = nullptr;
  MaskGeoref = nullptr;
  // The bitmap made of a raster mask is the overlay's alone: it goes with
  // the clipper rather than piling up in the temporary folder.
  if (MaskTempFile) {
    GDBClose(MaskTempFile);
    GDBDelete(GDB_FORMAT_NATIVE, MaskTempName.c_str());
  }
  MaskTempFile = nullptr;
  MaskTempName.clear();
}

void LayerOverlay::SetMaskClip() {
  ReleaseMaskClip();
  // A mask that cannot be read leaves the overlay without a clipper; the
  // error stays reported.
  IMPTrapHere([&] {
    GetMaskGeometry();
    GDBGeometryIF* geometry = MaskDef.GetType() == LAYERDEF_VECTOR ? static_cast<GDBGeometryIF*>(MaskGeometry)
                                                                   : static_cast<GDBGeometryIF*>(MaskRaster);
    if (!geometry) return;
    MaskGeoref = GetMaskGeoref();
    if (!MaskGeoref) return;
    const double value = MaskDef.GetType() == LAYERDEF_VECTOR ? 0.0 : GetMaskNoDataValue();
    MaskClip = new ClippingToolKitMediator(geometry, MaskGeoref, value, nullptr);
  });
}

namespace {

// The raster layer object of a bitmap or channel, or null.
TYRNRasterLayer* RasterLayerOf(FILE* fp, int type, int index) {
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  return file ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(type, index)) : nullptr;
}

}  // namespace

void LayerOverlay::GetMaskGeometry() {
  const int type = MaskDef.GetType();
  if (type == LAYERDEF_VECTOR) {
    MaskGeometry = ClipWholePolygonsOf(MaskDef);
    return;
  }
  if (type != LAYERDEF_BITMAP && type != LAYERDEF_IMAGE) return;
  FILE* bitmapFile = MaskDef.GetFILEPtr();
  int segment = MaskDef.GetIndex();
  if (!bitmapFile) return;
  if (type == LAYERDEF_IMAGE) {
    // The cells the channel covers (its selected classes only, with the
    // selection flag), as a bitmap on the channel's grid.
    const char* dir = IMPGetTempDir();
    MaskTempName = IMPRelTempNameExt(dir ? dir : "", "zyq");
    // The name was reserved as an empty file, which the create refuses.
    DKDelete(MaskTempName.c_str());
    MaskTempFile = GDBCreate(GDB_FORMAT_NATIVE, MaskTempName.c_str(), GDBChanXSize(bitmapFile),
                             GDBChanYSize(bitmapFile), 0, 1, "BAND");
    if (!MaskTempFile) return;
    MaskTempSegment = GDBSegCreate(MaskTempFile, "Bitmap", "", LAYERDEF_BITMAP);
    ConvertRastertoBitmap convert;
    convert.SetLayer(bitmapFile, LAYERDEF_IMAGE, MaskDef.GetIndex(), MaskDef.GetSelection());
    convert.SetOutput(MaskTempFile, LAYERDEF_BITMAP, MaskTempSegment);
    if (!convert.Run()) return;
    bitmapFile = MaskTempFile;
    segment = MaskTempSegment;
  }
  TYRNRasterLayer* bitmap = RasterLayerOf(bitmapFile, LAYERDEF_BITMAP, segment);
  if (!bitmap) return;
  GDBVertex lower, upper;
  GetMaskExtents(&lower, &upper);
  const GDBVertex ring[5] = {{lower.x, lower.y, 0},
                             {lower.x, upper.y, 0},
                             {upper.x, upper.y, 0},
                             {upper.x, lower.y, 0},
                             {lower.x, lower.y, 0}};
  MaskRaster = new GDBRaster(ring, 5, bitmap);
}

TYRNGeoref* LayerOverlay::GetMaskGeoref() {
  const int type = MaskDef.GetType();
  if (type == LAYERDEF_VECTOR) {
    TYRNFile* file = MaskDef.GetFILEPtr() ? fp2TYRNFile(MaskDef.GetFILEPtr()) : nullptr;
    auto* layer =
        file ? dynamic_cast<TYRNVectorLayer*>(file->GetLayerRef(LAYERDEF_VECTOR, MaskDef.GetIndex())) : nullptr;
    return layer ? layer->GetGeorefRef() : nullptr;
  }
  if (type != LAYERDEF_BITMAP && type != LAYERDEF_IMAGE) return nullptr;
  TYRNRasterLayer* layer = RasterLayerOf(MaskDef.GetFILEPtr(), type, MaskDef.GetIndex());
  return layer ? layer->GetFileGeorefRef() : nullptr;
}

double LayerOverlay::GetMaskNoDataValue() {
  if (MaskDef.GetType() != LAYERDEF_IMAGE) return 0.0;
  const char* text = GDBFetchMetaDataEntry(MaskDef.GetFILEPtr(), LAYERDEF_IMAGE, MaskDef.GetIndex(), "NO_DATA_VALUE");
  return text ? std::atof(text) : 0.0;
}

void LayerOverlay::GetMaskExtents(GDBVertex* lower, GDBVertex* upper) {
  *lower = RegionMin;
  *upper = RegionMax;
  if (!MaskDef.GetFILEPtr() || MaskDef.GetType() != LAYERDEF_VECTOR) return;
  GDBLayer_t* layer = MaskDef.GetGDBLayer();
  GDBVertex minimum{}, maximum{};
  if (!layer || !GDBGetExtents(layer, &minimum, &maximum)) return;
  lower->x = std::min(lower->x, minimum.x);
  lower->y = std::min(lower->y, minimum.y);
  upper->x = std::max(upper->x, maximum.x);
  upper->y = std::max(upper->y, maximum.y);
}

void LayerOverlay::GetUnderMaskVector(GDBLayer_t* layer, GDBShape* shape) {
  if (!RegionClip && !MaskClip) return;
  TYRNFile* file = fp2TYRNFile(GDBLayer2fp(layer));
  TYRNLayer* object = file ? file->GetLayerRef(LAYERDEF_VECTOR, GDBLayer2Segment(layer)) : nullptr;
  GDBShape* work = GDBShapeAlloc(layer);
  bool left = true;
  if (RegionClip) {
    RegionClip->VectorClip(layer, shape, layer, work, object);
    left = MoveShapeGeometry(layer, shape, work) == 1;
  }
  if (left && MaskClip) {
    MaskClip->VectorClip(layer, shape, layer, work, object);
    MoveShapeGeometry(layer, shape, work);
  }
  GDBShapeFree(layer, work);
}

int LayerOverlay::MoveShapeGeometry(GDBLayer_t* layer, GDBShape* target, GDBShape* source) {
  if (source->nVertices <= 0) {
    std::free(target->pasVertices);
    target->pasVertices = nullptr;
    target->nVertices = 0;
    return 0;
  }
  std::free(target->pasVertices);
  target->pasVertices = source->pasVertices;
  target->nVertices = source->nVertices;
  source->pasVertices = nullptr;
  source->nVertices = 0;
  const int rings = layer->nRingStartField;
  if (rings >= 0 && rings < layer->nFields && target->pasRecord && source->pasRecord) {
    std::free(target->pasRecord[rings].l);
    target->pasRecord[rings].l = source->pasRecord[rings].l;
    source->pasRecord[rings].l = nullptr;
  }
  return 1;
}

int LayerOverlay::Run() {
  if (!InitializeLayers()) return 0;
  if (!InitializeOperations()) return 0;
  if (!Execute()) return 0;
  return Terminate();
}

int LayerOverlay::Initialize() { return InitializeLayers() && InitializeOperations() ? 1 : 0; }

namespace {

// The georeferencing of a designation: a vector layer's own, else its
// file's; false when there is no layer or file to ask. (The answers'
// codes are not looked at: a pixel grid decodes to no projection.)
bool GeorefOf(const LayerDef& def, ProjInfo_t* projection) {
  InitProjInfo(projection, 0);
  if (def.GetType() == LAYERDEF_VECTOR) {
    GDBLayer_t* layer = def.GetGDBLayer();
    if (!layer) return false;
    GDBGetProjectionInfo(layer, projection);
    return true;
  }
  if (!def.GetFILEPtr()) return false;
  GDBProjectionIO(def.GetFILEPtr(), 0, projection);
  return true;
}

}  // namespace

int LayerOverlay::IsCompataible(LayerDef first, LayerDef second) {
  ProjInfo_t a, b;
  if (!GeorefOf(first, &a) || !GeorefOf(second, &b)) return 0;
  if (!ProjCompatible(&a, &b)) return 0;
  if (first.GetType() != second.GetType() || first.GetType() == LAYERDEF_VECTOR) return 1;
  const int w1 = GDBChanXSize(first.GetFILEPtr()), h1 = GDBChanYSize(first.GetFILEPtr());
  const int w2 = GDBChanXSize(second.GetFILEPtr()), h2 = GDBChanYSize(second.GetFILEPtr());
  if (w1 != w2 || h1 != h2) return 0;
  // Absolute differences: a first raster left of, below or smaller than the
  // second lies on another grid just as one right of it does.
  const double tolerance = 1.1920928955078125e-07;
  if (std::fabs(w1 * a.pixel_x - w2 * b.pixel_x) > tolerance) return 0;
  if (std::fabs(h1 * a.pixel_y - h2 * b.pixel_y) > tolerance) return 0;
  if (std::fabs(a.ul_x - b.ul_x) > tolerance) return 0;
  if (std::fabs(a.ul_y - b.ul_y) > tolerance) return 0;
  return 1;
}
