// The style, edit-check and schema hook slots, and the style-list and projection calls made through them.
#include "base/gdb/vector/vectorseams.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorhooks.h"

namespace {

// Three process-wide hook tables are kept here, and style-list calls are passed on through the
// style table. Every table starts zeroed, so a wrapper tests its function pointer before the call
// and otherwise answers null or does nothing. Projection storage uses the separate vector layer
// hooks, then the driver.
GDBStyleHooks gStyle = {};
GDBEditCheckHooks gEditCheck = {};
GDBSchemaHooks gSchema = {};

}  // namespace

// The struct is copied, so the caller's table need not outlive the call. A reference taken earlier
// from the getter sees the new hooks.
void GDBSetStyleHooks(const GDBStyleHooks* hooks) { gStyle = hooks ? *hooks : GDBStyleHooks{}; }

const GDBStyleHooks& GDBGetStyleHooks() { return gStyle; }

void GDBSetEditCheckHooks(const GDBEditCheckHooks* hooks) { gEditCheck = hooks ? *hooks : GDBEditCheckHooks{}; }

const GDBEditCheckHooks& GDBGetEditCheckHooks() { return gEditCheck; }

void GDBSetSchemaHooks(const GDBSchemaHooks* hooks) { gSchema = hooks ? *hooks : GDBSchemaHooks{}; }

const GDBSchemaHooks& GDBGetSchemaHooks() { return gSchema; }

ARTStyleList_t* GDBCopyStyleList(const ARTStyleList_t* list) {
  return list && gStyle.CopyStyleList ? gStyle.CopyStyleList(list) : nullptr;
}

void GDBDestroyStyleList(ARTStyleList_t* list) {
  if (list && gStyle.DestroyStyleList) gStyle.DestroyStyleList(list);
}

ARTStyleList_t* GDBGetRepTableCopy(GDBLayer_t* layer) { return GDBCopyStyleList(GDBGetRepTable(layer)); }

void GDBSetRepTableCopy(GDBLayer_t* layer, const ARTStyleList_t* table) {
  // The driver stores a copy of the table; it is never changed through
  // this pointer.
  GDBSetRepTable(layer, const_cast<ARTStyleList_t*>(table));
}

int GDBStoreProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  if (!layer || !projection) return 1;
  const GDBVectorLayerHooks& hooks = GDBGetVectorLayerHooks();
  // The owner's hook comes first and its result is final: a failure there does not fall through to
  // the driver.
  if (layer->poOwner && hooks.SetProjectionInfo) return hooks.SetProjectionInfo(layer, projection);
  if (!layer->psInfo || !layer->psInfo->SetProjectionInfo) return 1;
  layer->psInfo->SetProjectionInfo(layer, projection);
  return 0;
}
