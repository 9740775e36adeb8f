// The two hook slots and their accessors.
#include "base/gdb/vector/vectorhooks.h"

namespace {
// Keeps file-level copies of two tables of function pointers; installing null empties a table, and
// a reference handed out earlier sees whatever is installed later.
GDBVectorLayerHooks gLayerHooks = {};
GDBVectorEditHooks gEditHooks = {};
}  // namespace

void GDBSetVectorLayerHooks(const GDBVectorLayerHooks* hooks) { gLayerHooks = hooks ? *hooks : GDBVectorLayerHooks{}; }
const GDBVectorLayerHooks& GDBGetVectorLayerHooks() { return gLayerHooks; }
void GDBSetVectorEditHooks(const GDBVectorEditHooks* hooks) { gEditHooks = hooks ? *hooks : GDBVectorEditHooks{}; }
const GDBVectorEditHooks& GDBGetVectorEditHooks() { return gEditHooks; }
