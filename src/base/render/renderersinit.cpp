/*
 * Installs the histogram and warper hooks, then adds the filter factory to the raster service
 * hooks already in place.
 */
#include "base/render/renderersinit.h"

#include "base/render/rasterseams.h"
#include "base/render/tyrnfilter.h"
#include "base/render/tyrnhistogram.h"
#include "base/render/tyrnwarper.h"

void TYRNRenderersInitLayer() {
  TYRNInstallHistogramHooks();
  TYRNInstallWarperHooks();
  TYRNRasterServiceHooks hooks = TYRNGetRasterServiceHooks();
  hooks.CreateFilter = TYRNFilter::Create;
  TYRNSetRasterServiceHooks(&hooks);
}
