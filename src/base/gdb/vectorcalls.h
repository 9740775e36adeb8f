// Calls into the installed vector hooks, for the data access layer's own
// sources: each does nothing (or answers the neutral value) when the
// layer has no owner object or the hook is missing.
#pragma once

#include "base/gdb/gdblayer.h"
#include "base/gdb/vectorhooks.h"

inline int GDBOwnerBatchMode(GDBLayer_t* layer) {
  const GDBVectorLayerHooks& h = GDBGetVectorLayerHooks();
  return layer && layer->poOwner && h.GetBatchMode ? h.GetBatchMode(layer) : 0;
}
inline void GDBOwnerSetBatchMode(GDBLayer_t* layer, int on) {
  const GDBVectorLayerHooks& h = GDBGetVectorLayerHooks();
  if (layer && layer->poOwner && h.SetBatchMode) h.SetBatchMode(layer, on);
}

// Switches the owner object into batch mode for a scope and back to what
// it was, also when an error unwinds through the scope.
class GDBBatchScope {
 public:
  explicit GDBBatchScope(GDBLayer_t* layer) : layer_(layer), was_(GDBOwnerBatchMode(layer)) {
    GDBOwnerSetBatchMode(layer, 1);
  }
  ~GDBBatchScope() { GDBOwnerSetBatchMode(layer_, was_); }
  GDBBatchScope(const GDBBatchScope&) = delete;
  GDBBatchScope& operator=(const GDBBatchScope&) = delete;

 private:
  GDBLayer_t* layer_;
  int was_;
};

#define GDB_OWNER_CALL(member, layer, ...)                            \
  do {                                                                \
    const GDBVectorLayerHooks& h_ = GDBGetVectorLayerHooks();         \
    if ((layer) && (layer)->poOwner && h_.member) h_.member((layer), __VA_ARGS__); \
  } while (0)

#define GDB_EDIT_CALL(member, ...)                                    \
  do {                                                                \
    const GDBVectorEditHooks& e_ = GDBGetVectorEditHooks();           \
    if (e_.member) e_.member(__VA_ARGS__);                            \
  } while (0)
