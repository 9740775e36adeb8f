#include "base/gdb/gdbinit.h"

#include "base/gdb/gdbclose.h"
#include "base/gdb/gdbopen.h"
#include "base/gdb/groups.h"
#include "base/gdb/layerselection.h"
#include "base/gdb/topology.h"
#include "base/gdb/undoshapesets.h"
#include "base/low/paths.h"

void GDBInitLayer() {
  // The path functions tell a data-source name from a file name by asking
  // whether a driver would open it.
  IMPSetDataSourceTest(GDBTestOpen);
  GDBInstallUpgradeHooks();
  GDBInstallSelectionHooks();
  GDBInstallTopoHooks();
  GDBInstallUndoShapeSetHooks();
  GDBInstallGroupHooks();
}
