// The designation's setters, the layer it names (a raster's join layer or a vector layer), and adding attribute
// definitions by index or by field name.
#include "base/gdb/core/layerdef.h"

#include <strings.h>

#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"

// Holds the four scalars that designate a layer and works out the layer they name on demand. No
// layer handle is kept between calls, so a change through Set takes effect at the next lookup.
// Field names are resolved through that layer, so file, kind and index must be in place before a
// field is added by name.
LayerDef::LayerDef(FILE* fp, int type, int index, int selection)
    : FILEPtr(fp), Index(index), Type(type), Selection(selection) {}

void LayerDef::Set(FILE* fp, int type, int index, int selection) {
  FILEPtr = fp;
  Type = type;
  Index = index;
  Selection = selection;
}

void LayerDef::Set(const LayerDef* other) {
  if (other) Set(other->FILEPtr, other->Type, other->Index, other->Selection);
}

GDBLayer_t* LayerDef::GetGDBLayer() const {
  switch (Type) {
    case LAYERDEF_IMAGE:
    case LAYERDEF_THEMATIC:
      return GDBRasterGetJoinLayer(FILEPtr, Index, nullptr);
    case LAYERDEF_VECTOR:
      return GDBGetLayer(FILEPtr, Index);
    default:
      return nullptr;
  }
}

void LayerDef::SetAttDef(int fieldIndex, AggrFuncType func, int weightField, const char* outputName,
                         GDBField defaultValue) {
  AttDefs.emplace_back(fieldIndex, func, weightField, outputName, defaultValue);
}

int LayerDef::SetAttDef(const char* fieldName) {
  if (!fieldName) return 0;
  int field = ATTAGGR_Z_COORD;
  if (strcasecmp(fieldName, "(z-coord)") != 0) {
    GDBLayer_t* layer = GetGDBLayer();
    // A kind without a layer, such as LAYERDEF_BITMAP, gives -1 and so ends as 0 with nothing
    // appended.
    field = layer ? GDBGetFieldIndex(layer, fieldName) : -1;
    if (field < 0) return 0;
  }
  SetAttDef(field, AGGR_NONE, -1, fieldName, GDBField{});
  return 1;
}
