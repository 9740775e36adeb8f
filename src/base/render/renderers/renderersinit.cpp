// The start-up of the renderers' layer: the raster layers' histogram, warper and filter services installed.

#include "base/render/renderers/renderersinit.h"

#include "base/render/objects/rasterseams.h"
#include "base/render/renderers/tyrnfilter.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/render/renderers/tyrnwarper.h"

void TYRNRenderersInitLayer() {
  // The raster layers' services are all this layer's: built here, installed
  // once.
  TYRNRasterServiceHooks hooks = TYRNGetRasterServiceHooks();
  TYRNFillHistogramHooks(hooks);
  TYRNFillWarperHooks(hooks);
  hooks.CreateFilter = TYRNFilter::Create;
  TYRNSetRasterServiceHooks(&hooks);
}
