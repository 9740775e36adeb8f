/*
 * A single call runs, in a fixed order, the installers for data access, raster layers, joins,
 * spatial operations, bitmaps, LUT, PCT, the monitor poller and GCP.
 */
#include "base/render/tyrninit.h"

#include "base/render/tyrnbitmapio.h"
#include "base/render/monitorpoller.h"
#include "base/render/tyrnfile.h"
#include "base/render/tyrngcp.h"
#include "base/render/tyrnlut.h"
#include "base/render/tyrnpct.h"
#include "base/render/spatialop.h"
#include "base/render/tyrnrasterlayer.h"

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
