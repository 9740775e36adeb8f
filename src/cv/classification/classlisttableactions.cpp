// The class list table's commands that reach outside the table: the class
// under the viewer's cursor and the class merge panel.
#include <cmath>

#include "base/low/debug.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/classmerge.h"
#include "cv/classification/sessionevents.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "gearkit/wuevents.h"
#include "wux/window.h"

namespace {

TYRNRasterLayer* ClassImage(TYRNMapLayer* mapLayer) {
  TYRNMapLayerPort* port = mapLayer ? mapLayer->FindPort("PCTImage") : nullptr;
  return port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
}

}  // namespace

void TYRNYXTClassListTable::SelectClassAtCursor(TYRNMapLayer* mapLayer) {
  TYRNRasterLayer* image = ClassImage(mapLayer);
  TKVApp* app = GetTKVApp();
  if (!classList || !image || !app) return;
  double gx = 0, gy = 0;
  TYRNObject* used = nullptr;
  if (!app->GetCursorGeoPosition(&gx, &gy, nullptr, &used)) return;
  TYRNGeoref* fileGeoref = image->GetFileGeorefRef();
  auto* area = dynamic_cast<TYRNMapArea*>(used);
  TYRNGeoref* viewGeoref = area ? area->GetGeorefRef() : nullptr;
  if (!fileGeoref || !viewGeoref) return;
  ProjInfo_t viewProjection, fileProjection;
  viewGeoref->GetProjectionRef(&viewProjection);
  fileGeoref->GetProjectionRef(&fileProjection);
  double x = gx, y = gy;
  if (!ProjCompatible(&viewProjection, &fileProjection) &&
      !GCTPTransform(&viewProjection, gx, gy, &fileProjection, &x, &y))
    return;
  double px = 0, py = 0;
  if (!fileGeoref->GeorefToRaster(x, y, &px, &py)) return;
  TYRNTileLayer* tiles = image->GetFullResTileLayerRef();
  if (!tiles) tiles = image->GetTileLayerRef();
  if (!tiles || !std::isfinite(px) || !std::isfinite(py)) return;
  const int column = static_cast<int>(px), row = static_cast<int>(py);
  if (px < 0 || py < 0 || column >= tiles->GetXSize() || row >= tiles->GetYSize()) return;
  int valid = 0;
  const double value = tiles->GetValue(column, row, &valid);
  TYRNClassInfo* found = classList->FindClass(static_cast<int>(value));
  if (found && GetClassRow(found) >= 0) HighlightClass(found, 1, 1);
}

void TYRNYXTClassListTable::MergeSelected() {
  if (!classList || classList->GetClassCount() == 0) return;
  auto* selected = new XOMArray();
  GetSelectedClasses(selected);
  JMSClassMerge::Open(classList, selected);
}
