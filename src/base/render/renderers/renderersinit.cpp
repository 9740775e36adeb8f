#include "base/render/renderers/renderersinit.h"

#include "base/render/objects/rasterseams.h"
#include "base/render/renderers/tyrnfilter.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/render/renderers/tyrnwarper.h"

void TYRNRenderersInitLayer() {
  TYRNInstallHistogramHooks();
  TYRNInstallWarperHooks();
  TYRNRasterServiceHooks hooks = TYRNGetRasterServiceHooks();
  hooks.CreateFilter = TYRNFilter::Create;
  TYRNSetRasterServiceHooks(&hooks);
}
