#include "base/gdb/core/gdbinit.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/low/paths.h"

void GDBInitLayer() {
  // The path functions tell a data-source name from a file name by asking
  // whether a driver would open it.
  IMPSetDataSourceTest(GDBTestOpen);
  GDBInstallUpgradeHooks();
  GDBInstallJoinHooks();
}
