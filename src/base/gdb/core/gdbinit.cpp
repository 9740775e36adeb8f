#include "base/gdb/core/gdbinit.h"

#include "base/gdb/core/gdbopen.h"
#include "base/low/paths.h"

void GDBInitLayer() {
  // The path functions tell a data-source name from a file name by asking
  // whether a driver would open it.
  IMPSetDataSourceTest(GDBTestOpen);
}
