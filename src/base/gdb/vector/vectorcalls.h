// Calls into the installed vector hooks, for the data access layer's own
// sources: each does nothing (or answers the neutral value) when the
// layer has no owner object or the hook is missing.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorhooks.h"

inline bool GDBIsNumericType(int type) {
  return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER;
}
// A float, double or integer value as a double; 0 for other types.
inline double GDBFieldNumber(int type, const GDBField& v) {
  return type == GDB_FIELD_FLOAT ? v.f : type == GDB_FIELD_DOUBLE ? v.d : type == GDB_FIELD_INTEGER ? v.i : 0.0;
}
// A double truncated toward zero into 32 bits: values beyond the range
// saturate (a plain cast of them is undefined), NaN gives 0.
inline int32_t GDBDoubleToInt32(double number) {
  if (!(number == number)) return 0;
  if (number >= 2147483647.0) return INT32_MAX;
  if (number <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(number);
}
// Stores a double into a float, double or integer value (integers
// truncate toward zero, see GDBDoubleToInt32); other types are left alone.
inline void GDBStoreNumber(int type, GDBField* v, double number) {
  if (type == GDB_FIELD_FLOAT) v->f = static_cast<float>(number);
  if (type == GDB_FIELD_DOUBLE) v->d = number;
  if (type == GDB_FIELD_INTEGER) v->i = GDBDoubleToInt32(number);
}

// Tells the quad tree of the layer, when it has one, where the shape now
// lies: its extents, or the layer's for a shape without vertices.
void GDBQuadTreeSet(GDBLayer_t* layer, int id, const GDBShape* shape);

// Frees a shape however the scope ends, unless released.
struct GDBOwnedShape {
  const GDBLayer_t* layer;
  GDBShape* shape;
  GDBOwnedShape(const GDBLayer_t* l, GDBShape* s) : layer(l), shape(s) {}
  GDBOwnedShape(const GDBOwnedShape&) = delete;
  GDBOwnedShape& operator=(const GDBOwnedShape&) = delete;
  ~GDBOwnedShape() { GDBShapeFree(layer, shape); }
  GDBShape* release() {
    GDBShape* s = shape;
    shape = nullptr;
    return s;
  }
};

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

#define GDB_OWNER_CALL(member, layer, ...)                                         \
  do {                                                                             \
    const GDBVectorLayerHooks& h_ = GDBGetVectorLayerHooks();                      \
    if ((layer) && (layer)->poOwner && h_.member) h_.member((layer), __VA_ARGS__); \
  } while (0)

#define GDB_EDIT_CALL(member, ...)                          \
  do {                                                      \
    const GDBVectorEditHooks& e_ = GDBGetVectorEditHooks(); \
    if (e_.member) e_.member(__VA_ARGS__);                  \
  } while (0)
