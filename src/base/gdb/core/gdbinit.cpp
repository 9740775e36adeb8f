// The layer's start-up: the path functions learn to tell data-source names by whether a driver would open them.
#include "base/gdb/core/gdbinit.h"

#include "base/gdb/core/gdbopen.h"
#include "base/low/paths.h"

void GDBInitLayer() {
  // The path functions tell a data-source name from a file name by asking
  // whether a driver would open it.
  IMPSetDataSourceTest(GDBTestOpen);
}
