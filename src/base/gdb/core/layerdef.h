// The designation of one layer of an open data file that analyses and
// searches read: the file, the kind of layer, its number within the file,
// whether only the selection takes part, and the attribute definitions an
// operation carries over or aggregates. A plain value, freely copied (the
// definitions with it); it never opens or closes its file, which must stay
// open while the designation is used.
#pragma once

#include <cstdio>
#include <vector>

#include "base/gdb/vector/attaggrdef.h"
#include "base/low/vocabulary.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// Layer kind codes (the data access layer's layer type numbers).
enum {
  LAYERDEF_NONE = -1,
  LAYERDEF_IMAGE = GDB_LAYERTYPE_IMAGE,
  LAYERDEF_BITMAP = GDB_SEG_BITMAP,
  LAYERDEF_VECTOR = GDB_SEG_VECTOR,
  LAYERDEF_THEMATIC = 65654  // an image channel whose attribute table is a vector layer joined to it
};

class ZYQ_API LayerDef {
 public:
  LayerDef() = default;
  // Kind before number, as every caller passes a designation.
  LayerDef(FILE* fp, int type, int index, int selection);

  FILE* GetFILEPtr() const { return FILEPtr; }
  int GetType() const { return Type; }
  int GetIndex() const { return Index; }
  int GetSelection() const { return Selection; }
  void SetFILEPtr(FILE* fp) { FILEPtr = fp; }
  // Both replace the four scalars only; the definitions stay.
  void Set(FILE* fp, int type, int index, int selection);
  void Set(const LayerDef* other);

  // Appends a definition (a null name gives an empty one).
  void SetAttDef(int fieldIndex, AggrFuncType func, int weightField, const char* outputName, GDBField defaultValue);
  // Appends a plain reference to the field of that name (any letter case)
  // under the name as spelt here; "(z-coord)" in any case stands for the
  // vertices' z and needs no field. 1 appended, 0 when the layer has no
  // such field.
  int SetAttDef(const char* fieldName);
  // In the order they were added: the aggregation's results come back in
  // this order.
  const std::vector<AttAggrDef>& GetAttDefs() const { return AttDefs; }
  std::vector<AttAggrDef>& GetAttDefs() { return AttDefs; }

  // The vector layer that holds the layer's shapes or records: the vector
  // segment itself, or for an image channel the attribute table joined to
  // it (null when the channel has no active join); null for other kinds.
  // The layer belongs to the data access layer.
  GDBLayer_t* GetGDBLayer() const;

 private:
  FILE* FILEPtr = nullptr;
  int Index = -1;
  int Type = LAYERDEF_NONE;
  int Selection = 0;
  std::vector<AttAggrDef> AttDefs;
};
