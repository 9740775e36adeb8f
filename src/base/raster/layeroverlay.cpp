// The overlay base's setters, Run with its initialisation stages, and the test that two layers share projection and,
// for rasters, one grid.
#include "base/raster/layeroverlay.h"

#include <cmath>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/proj/projinfo.h"
#include "base/render/renderers/clippingtoolkit.h"

LayerOverlay::LayerOverlay() = default;

LayerOverlay::~LayerOverlay() {
  if (MaskTempFile) GDBClose(MaskTempFile);
  delete MaskGeometry;
  delete MaskRaster;
  delete RegionGeometry;
  delete MaskClip;
  delete RegionClip;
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
