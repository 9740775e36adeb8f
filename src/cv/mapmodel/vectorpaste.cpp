// Pasting shapes from the clipboard into a vector map layer.
#include <cstdio>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/clipboard.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/shapeclipboard.h"

namespace {

const char kShapeFlavour[] = "FLVRShapeSelection";

ShapeSelectionClipboard* PastedShapes(const CLPBDFiller* filler) {
  if (!filler || !filler->IsDataFlavourAvailable(kShapeFlavour)) return nullptr;
  int size = 0;
  return static_cast<ShapeSelectionClipboard*>(filler->GetDataRef(kShapeFlavour, &size));
}

// The pasted style under the new shape's id, in its own group when the
// direct table has it, else in the table's first group. A style the table
// kept for an id that was deleted and is used again goes first.
void AddDirectStyle(RST* direct, const ARTStyle_t* style, int shapeId) {
  ARTStyle_t* copy = style ? ARTCreateStyleCopy(style) : nullptr;
  if (!copy) return;
  copy->id = shapeId;
  if (!direct->GetGroupById(copy->group))
    if (TKVLutGroup_t* first = direct->GetFirstGroup()) copy->group = first->id;
  if (direct->GetStyleById(shapeId)) direct->DeleteStyle(shapeId, -1, 0);
  char key[16];
  std::snprintf(key, sizeof key, "%d", shapeId);
  if (direct->AddStyle(copy, key, 1) < 0) ARTDestroyStyle(copy);
}

}  // namespace

int TYRNMapVectorLayer::IsPastable(const CLPBDFiller* filler) const {
  const ShapeSelectionClipboard* shapes = PastedShapes(filler);
  auto* self = const_cast<TYRNMapVectorLayer*>(this);
  GDBLayer_t* gdb = self->GetGDBLayer();
  return shapes && gdb && shapes->AcceptsLayer(gdb) && IsWritable() ? 1 : 0;
}

int TYRNMapVectorLayer::Internalize(const CLPBDFiller* filler) {
  ShapeSelectionClipboard* shapes = PastedShapes(filler);
  if (!shapes) return 0;
  GDBLayer_t* gdb = GetGDBLayer();
  RST* direct = GetDirectRST();
  RST* shared = GetIndirectRST();
  for (int i = 0; gdb && i < shapes->GetCount(); ++i) {
    const GDBFatShape* shape = shapes->GetShape(i);
    if (!shape) continue;
    const int id = GDBCreateShape(gdb, -1);
    if (id == -1) continue;
    GDBSetFatShape(gdb, id, shape, nullptr);
    if (direct) AddDirectStyle(direct, shapes->GetStyle(i), id);
    // A layer styled only by its own table draws every shape from it.
    if (IsExplicitRST() && shared) {
      const char* code = LUTGetRepCode2(gdb, id);
      if (!code || !shared->StyleExists(code))
        if (ARTStyle_t* first = shared->GetFirstStyle()) GDBSetRepCode(gdb, id, first->id);
    }
  }
  shapes->FreeList();
  return 1;
}
