// The pixel value under the viewer's cursor, for the panels that follow
// the cursor over an image.
#include "cv/classification/cursorvalue.h"

#include <cmath>

#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"

// Finds the image pixel under the viewer's cursor and reads its value. The cursor's place is
// carried from the map area's projection into the image file's, turned into raster coordinates and
// checked against the image size. The value function builds on this one and must pick its tile
// layer in the same order, full resolution first, for the pixel to fit.
int TYRNImagePixelAtCursor(TYRNRasterLayer* image, int* pixel, int* line, TYRNObject** usedArea) {
  TKVApp* app = GetTKVApp();
  if (!image || !app) return 0;
  double gx = 0, gy = 0;
  TYRNObject* used = nullptr;
  if (!app->GetCursorGeoPosition(&gx, &gy, nullptr, &used)) return 0;
  if (usedArea) *usedArea = used;
  TYRNGeoref* fileGeoref = image->GetFileGeorefRef();
  auto* area = dynamic_cast<TYRNMapArea*>(used);
  TYRNGeoref* viewGeoref = area ? area->GetGeorefRef() : nullptr;
  if (!fileGeoref || !viewGeoref) return 0;
  ProjInfo_t viewProjection, fileProjection;
  viewGeoref->GetProjectionRef(&viewProjection);
  fileGeoref->GetProjectionRef(&fileProjection);
  double x = gx, y = gy;
  if (!ProjCompatible(&viewProjection, &fileProjection) &&
      !GCTPTransform(&viewProjection, gx, gy, &fileProjection, &x, &y))
    return 0;
  double px = 0, py = 0;
  if (!fileGeoref->GeorefToRaster(x, y, &px, &py)) return 0;
  TYRNTileLayer* tiles = image->GetFullResTileLayerRef();
  if (!tiles) tiles = image->GetTileLayerRef();
  // Converting a number that is not finite to int is undefined, so this is tested before the
  // casts.
  if (!tiles || !std::isfinite(px) || !std::isfinite(py)) return 0;
  const int column = static_cast<int>(px), row = static_cast<int>(py);
  // The sign is tested before truncation, since -0.4 would become column 0 and seem inside. With
  // 100 columns, 99.9 gives column 99 and is accepted, while 100.0 is not.
  if (px < 0 || py < 0 || column >= tiles->GetXSize() || row >= tiles->GetYSize()) return 0;
  if (pixel) *pixel = column;
  if (line) *line = row;
  return 1;
}

int TYRNImageValueAtCursor(TYRNRasterLayer* image, double* value, TYRNObject** usedArea) {
  int column = 0, row = 0;
  if (!value || !TYRNImagePixelAtCursor(image, &column, &row, usedArea)) return 0;
  TYRNTileLayer* tiles = image->GetFullResTileLayerRef();
  if (!tiles) tiles = image->GetTileLayerRef();
  int valid = 0;
  *value = tiles->GetValue(column, row, &valid);
  return 1;
}
