// How an area clips its layers with a clipping bitmap layer: making the
// mask's file, burning a layer into it and binding the layers' "AOI"
// ports to it.
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Above every layer a user places, so that the mask is drawn last.
constexpr int kClipLayerPriority = 31999;
// The raster a vector layer's (or a shape list's) mask is burnt on.
constexpr int kVectorMaskSize = 512;

bool IsClipLayer(const TYRNObject* object) { return object && object->IsA("TYRNMapClipBitmapLayer"); }

// The raster layer an image layer shows through its image port, or null.
TYRNRasterLayer* ImageOf(const TYRNMapLayer* layer) {
  TYRNMapLayerPort* port = layer->FindPort(ClipSourceImagePort(layer));
  TYRNObject* object = port ? port->GetObject() : nullptr;
  return object && object->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(object) : nullptr;
}

// The mask's size for a layer: the image's own for an image layer (0 x 0
// when its port has nothing), else the vector raster.
bool MaskSizeFor(const TYRNMapLayer* layer, int32_t* width, int32_t* height) {
  *width = *height = kVectorMaskSize;
  if (!TYRNMapLayer::IsImageLayer(layer)) return true;
  TYRNRasterLayer* image = ImageOf(layer);
  TYRNTileLayer* tiles = image ? image->GetTileLayerRef(-1, -1) : nullptr;
  if (!tiles) return false;
  *width = static_cast<int32_t>(tiles->GetXSize());
  *height = static_cast<int32_t>(tiles->GetYSize());
  return *width > 0 && *height > 0;
}

// The georeferencing of a vector layer's extents on the mask raster.
bool VectorMaskGeoref(TYRNMapLayer* layer, ProjInfo_t* projection) {
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return false;
  GDBVertex low{}, high{};
  return IMPTrapCallBody([&] {
    GDBGetProjectionInfo(gdb, projection);
    GDBGetExtents(gdb, &low, &high);
    projection->ul_x = low.x;
    projection->ul_y = high.y;
    projection->pixel_x = (high.x - low.x) / kVectorMaskSize;
    projection->pixel_y = (low.y - high.y) / kVectorMaskSize;
  });
}

// The georeferencing of the file a layer reads from.
bool LayerFileGeoref(TYRNMapLayer* layer, ProjInfo_t* projection) {
  FMFileManager* manager = GetProjectFileManager();
  TYRNFile* file = manager ? manager->GetTYRNFile(layer->GetFileId()) : nullptr;
  if (!file) {
    TYRNRasterLayer* image = ImageOf(layer);
    file = image ? image->GetTYRNFile() : nullptr;
  }
  return file && file->GetGeorefRef(projection);
}

}  // namespace

TYRNMapClipBitmapLayer* TYRNMapArea::CreateClipBitmapLayer(TYRNMapLayer* layer, int32_t width, int32_t height) {
  FMFileManager* manager = GetProjectFileManager();
  if (!manager) return nullptr;
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  bool placed = false;
  if (layer && TYRNMapLayer::IsVectorLayer(layer)) {
    width = height = kVectorMaskSize;
    placed = VectorMaskGeoref(layer, &projection);
  } else if (layer) {
    placed = LayerFileGeoref(layer, &projection);
  } else if (georef && width > 0 && height > 0) {
    // The area's own ground, upper left to lower right, over the raster.
    const ProjInfo_t* own = georef->GetProjectionRef();
    if (own) projection = *own;
    const ANCPoint upperLeft = GetAnchorGroundPoint(0);
    const ANCPoint lowerRight = GetAnchorGroundPoint(8);
    projection.ul_x = upperLeft.x;
    projection.ul_y = upperLeft.y;
    projection.pixel_x = (lowerRight.x - upperLeft.x) / width;
    projection.pixel_y = (lowerRight.y - upperLeft.y) / height;
    placed = true;
  }
  const int fileId = manager->CreateTempFile(GDB_FORMAT_NATIVE, width, height, 0, 1, "");
  TYRNFile* file = manager->GetTYRNFile(fileId);
  if (!file) return nullptr;
  if (placed) file->SetGeoref(&projection);
  const int segment = file->SegCreate("NEWSEG", NLSLookup("@NewBmpLayer:New Bitmap Layer"), GDB_SEG_BITMAP);
  TYRNLayer* bitmap = segment > 0 ? file->GetLayerRef(GDB_SEG_BITMAP, segment) : nullptr;
  if (!bitmap) return nullptr;
  auto* clip = new TYRNMapClipBitmapLayer(bitmap);
  clip->SetInMemory(1);
  if (TYRNMap* map = GetMap()) map->AddLayer(clip, this, 0, 0, 1);
  return clip;
}

TYRNMapClipBitmapLayer* TYRNMapArea::AddClipBitmapForLayer(TYRNMapLayer* layer, int32_t selectedOnly) {
  int32_t width = 0, height = 0;
  if (!layer || !MaskSizeFor(layer, &width, &height)) return nullptr;
  TYRNMapClipBitmapLayer* clip = CreateClipBitmapLayer(layer, width, height);
  if (!clip) return nullptr;
  layer->RasterizeInto(clip, selectedOnly);
  clip->SetSource(layer, selectedOnly);
  clip->SetPriority(kClipLayerPriority, 0);
  SetClipBitmapLayer(clip);
  if (TYRNMapLayer::IsVectorLayer(layer)) clipMode = 1;
  return clip;
}

TYRNMapClipBitmapLayer* TYRNMapArea::AddClipBitmapForShapes(TYRNMapLayer* layer, const int32_t* ids, int32_t count) {
  if (!ids || count <= 0) return AddClipBitmapForLayer(layer, 0);
  // An image's mask takes the image's size: the file's georeferencing it
  // copies has the image's pixel size, so a fixed raster would cover
  // another part of the ground.
  int32_t width = 0, height = 0;
  if (!layer || !MaskSizeFor(layer, &width, &height)) return nullptr;
  TYRNMapClipBitmapLayer* clip = CreateClipBitmapLayer(layer, width, height);
  if (!clip) return nullptr;
  std::vector<int> shapes(ids, ids + count);
  layer->RasterizeShapesInto(clip, shapes.data(), count);
  clip->SetPriority(kClipLayerPriority, 0);
  SetClipBitmapLayer(clip);
  if (TYRNMapLayer::IsVectorLayer(layer)) clipMode = 1;
  return clip;
}

void TYRNMapArea::UpdateClipping() {
  // Collected first: a priority set back re-sorts the children.
  std::vector<TYRNMapLayer*> layers;
  const XOMArray& children = GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(static_cast<TYRNObject*>(children[i])))
      if (!IsClipLayer(layer)) layers.push_back(layer);
  for (TYRNMapLayer* layer : layers) {
    if (clippingEnable) {
      UpdateLayerClipping(layer);
    } else if (TYRNMapLayerPort* aoi = layer->FindPort("AOI")) {
      aoi->SetObject(nullptr);
    }
  }
}

void TYRNMapArea::UpdateLayerClipping(TYRNMapLayer* layer) {
  if (!clipBitmapLayer || !clippingEnable || !layer || IsClipLayer(layer)) return;
  if (layer->GetPriority() >= clipBitmapLayer->GetPriority()) clipBitmapLayer->SetPriority(kClipLayerPriority, 1);
  TYRNMapLayerPort* aoi = layer->FindPort("AOI");
  if (!aoi) return;
  TYRNMapLayerPort* mask = clipBitmapLayer->FindPort("BitmapImage");
  TYRNObject* image = mask ? mask->GetObject() : nullptr;
  if (TYRNMapLayer::IsVectorLayer(layer))
    aoi->SetObject(clipMode == 2 ? image : nullptr);
  else if (layer->IsA("TYRNMapRasterLayer"))
    aoi->SetObject(image);
}

TYRNMapLayer* TYRNMapArea::GetLayerOfFile(const char* fileName, const char* kindName, int32_t number,
                                          int32_t* created) {
  if (created) *created = 0;
  int32_t made = 0;
  const TYRNMapAreaHooks& seams = GetMapAreaHooks();
  TYRNMapLayer* layer = seams.getLayerOfFile ? seams.getLayerOfFile(this, fileName, kindName, number, &made) : nullptr;
  if (created) *created = layer ? made : 0;
  return layer;
}
