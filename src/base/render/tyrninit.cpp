#include "base/render/tyrninit.h"

#include "base/render/monitorpoller.h"
#include "base/render/tyrnfile.h"
#include "base/render/tyrnrasterlayer.h"

void TYRNInitLayer() {
  TYRNInstallDataAccessHooks();
  TYRNInstallRasterLayerHooks();
  TYRNInstallMonitorPoller();
}
