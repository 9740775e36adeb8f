// The layers' start-up functions called in order, once, from a static initialiser when the library is loaded.
#include "base/init/layerinit.h"

#include "base/gdb/core/gdbinit.h"
#include "base/gdbfrmts/driversinit.h"
#include "base/geomodel/geomodelinit.h"
#include "base/omxrst/omxinit.h"
#include "base/raster/rasterattributes.h"
#include "base/render/objects/tyrninit.h"
#include "base/render/renderers/renderersinit.h"
#include "base/vector/analysis/analysisinit.h"
#include "base/vector/geometry/geometryinit.h"

void ZYQInitLayers() {
  GDBInitLayer();
  GDBDriversInitLayer();
  TYRNInitLayer();
  VCTGeometryInitLayer();
  OMXInitLayer();
  TYRNRenderersInitLayer();
  RSTInitLayer();
  VCTAnalysisInitLayer();
  GEOInitLayer();
}

namespace {

// The one function that runs when the library is loaded: every program and
// test that links the library finds the layers joined up before main.
[[maybe_unused]] const bool gLayersReady = [] {
  ZYQInitLayers();
  return true;
}();

}  // namespace
