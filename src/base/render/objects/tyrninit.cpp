// The start-up of the rendering library's object core: the data access layer's file tables filled from the file,
// raster, LUT, PCT and GCP objects, then the other hooks and the monitor poller installed.

#include "base/render/objects/tyrninit.h"

#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/render/objects/monitorpoller.h"
#include "base/render/objects/spatialop.h"
#include "base/render/objects/tilelayerformat.h"
#include "base/render/objects/tyrnbitmapio.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngcp.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"

void TYRNInitLayer() {
  // The file tables of the data access layer have members in several files
  // of this layer: built here from all of them, installed once.
  GDBFileObjectHooks objects = GDBGetFileObjectHooks();
  GDBFileServiceHooks services = GDBGetFileServiceHooks();
  TYRNFillDataAccessHooks(objects, services);
  TYRNFillRasterLayerHooks(objects, services);
  TYRNFillLUTHooks(objects);
  TYRNFillPCTHooks(objects);
  TYRNFillGCPHooks(services);
  GDBSetFileObjectHooks(&objects);
  GDBSetFileServiceHooks(&services);

  TYRNInstallFileObjectHooks();
  TYRNInstallRasterJoinHooks();
  TYRNInstallSpatialOpHooks();
  TYRNInstallBitmapHooks();
  TYRNInstallMonitorPoller();
  TYRNInstallTileLayerFormat();
}
