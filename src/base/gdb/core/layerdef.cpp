#include "base/gdb/core/layerdef.h"

#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"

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
