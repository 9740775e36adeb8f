// The list of open import/export files and the ClearLayer slot, which reports a layer that carries its record as
// not cleared.
#include "base/gdbfrmts/e00/aii.h"

#include "base/gdb/vector/gdblayer.h"
#include "base/low/promote.h"

AIIFileInfo*& AIIOpenFiles() {
  static AIIFileInfo* head = nullptr;
  return head;
}

int AIIClearLayer(GDBLayer_t* layer) {
  if (!layer || !Promote(layer->fp, &AIIOpenFiles())) return 0;
  // Every layer the driver hands out carries its record, so the callers
  // of GDBClearLayer see these layers as not cleared.
  return layer->pDriverData ? 0 : 1;
}
