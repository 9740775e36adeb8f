// Hands the data access layer the native raster driver's register function and installs that driver's services,
// its transfer hooks and the raw engine's fallback for overviews.
#include "base/gdbfrmts/driversinit.h"

#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_import.h"

void GDBDriversInitLayer() {
  // gdbope_ registers the native raster driver before it opens a file.
  GDBSetNativeRegisterFunc(IDBRegister);
  IDBInstallServices();
  IDBInstallTransferHooks();
  RawInstallOverviewFallback();
}
