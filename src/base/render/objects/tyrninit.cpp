#include "base/render/objects/tyrninit.h"

#include "base/render/objects/tyrnbitmapio.h"
#include "base/render/objects/monitorpoller.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngcp.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/spatialop.h"
#include "base/render/objects/tyrnrasterlayer.h"

void TYRNInitLayer() {
  TYRNInstallDataAccessHooks();
  TYRNInstallRasterLayerHooks();
  TYRNInstallRasterJoinHooks();
  TYRNInstallSpatialOpHooks();
  TYRNInstallBitmapHooks();
  TYRNInstallLUTHooks();
  TYRNInstallPCTHooks();
  TYRNInstallMonitorPoller();
  TYRNInstallGCPHooks();
}
