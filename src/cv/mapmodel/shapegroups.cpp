// Groups, multi-part shapes and the drawing settings of new shapes on a
// vector map layer, each change recorded for undo. Undoing a group
// ungroups the same ids; undoing an attach detaches the target again,
// which gives its parts new ids, as the data layer hands them out.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/heap.h"
#include "base/xom/containers.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/shapeedithooks.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"

namespace {

// Does nothing when the hook is not installed, so attaching and detaching work without a selection
// node.
void UpdateSelectionNode(TYRNMapVectorLayer* layer, int shapeId) {
  if (TYRNGetShapeEditHooks().updateSelectionNode) TYRNGetShapeEditHooks().updateSelectionNode(layer, shapeId);
}

// Copies the ids out of the selection, because attaching clears and refills it while the caller
// still works with the list. No selection and an empty one both give an empty vector.
std::vector<int> SelectedIds(TYRNMapVectorLayer* layer) {
  Selection* selection = layer->GetSelection();
  if (!selection || selection->GetCount() <= 0) return {};
  return std::vector<int>(selection->GetShapeIds(), selection->GetShapeIds() + selection->GetCount());
}

}  // namespace

// ---- drawing settings ----

int TYRNMapVectorLayer::SetDrawingRepCode(const char* code) {
  // The map's drawing settings take the name before the comparison below, so they are updated even
  // when the layer's code stays the same and 0 is returned.
  if (TYRNMap* map = GetMap()) map->GetDrawingSettings().SetName(code);
  const char* current = drawingRepCode;
  // Codes that differ just in case count as equal. With no code set, null and "" are both no
  // change; with a code set, null goes on and clears it.
  if ((current && code && strcasecmp(current, code) == 0) || (!current && (!code || !*code))) return 0;
  auto* delta = new DeltaString(current ? current : "");
  // The step is opened first: undoing re-reads the layer's saved tree,
  // which holds the code, so it must hold the old one.
  UndoMark();
  // A caller that passes the layer's own code has already returned at the comparison, so this free
  // cannot take away the string that is copied next.
  std::free(drawingRepCode);
  drawingRepCode = code ? _HString(code) : nullptr;
  SendEvent(new VLYRDrawingRepCodeModifiedEvent(this));
  AddDelta(VLYR_DELTA_DRAWING_REP_CODE, delta);
  return 1;
}

// The delta is built from the old angle, so it must come before the assignment. Without a map, or
// with exactly the same angle, nothing is recorded.
void TYRNMapVectorLayer::SetDrawingAngle(double angle) {
  if (!GetMap() || angle == drawingAngle) return;
  auto* delta = new DeltaDouble(drawingAngle);
  drawingAngle = angle;
  UndoMark();
  AddDelta(VLYR_DELTA_DRAWING_VALUE, delta);
}

// ---- vertex forms ----

int TYRNMapVectorLayer::GetVertexForm(int shapeId) {
  // Gives 0 for no vertices, 1 for a single vertex, 2 for an open line and 3 when the first and
  // last vertices are equal. The vertices (0,0), (5,0), (5,5), (0,0) give 3; without the last one
  // they give 2.
  GDBLayer_t* gdb = GetGDBLayer();
  int n = 0;
  const GDBVertex* vertices = gdb && shapeId != -1 ? GDBGetVerticesRef(gdb, shapeId, &n) : nullptr;
  if (!vertices || n <= 0) return 0;
  if (n == 1) return 1;
  return LSCVertexEqual(&vertices[0], &vertices[n - 1]) ? 3 : 2;
}

// Compares the later shapes with the first, so a single id passes and an empty list fails. Shapes
// without vertices share form 0 and count as the same.
int TYRNMapVectorLayer::HaveSameVertexForm(const int* ids, int count) {
  if (!ids || count <= 0) return 0;
  const int first = GetVertexForm(ids[0]);
  for (int i = 1; i < count; ++i)
    if (GetVertexForm(ids[i]) != first) return 0;
  return 1;
}

// ---- groups ----

int TYRNMapVectorLayer::HasGroupField() {
  GDBLayer_t* gdb = GetGDBLayer();
  return gdb && GDBGetFieldIndex(gdb, "GroupId") >= 0;
}

// The type is tested as well as the name: a RingStart field of another type does not count.
int TYRNMapVectorLayer::HasRingStartField() {
  GDBLayer_t* gdb = GetGDBLayer();
  return gdb && GDBGetFieldType(gdb, GDBGetFieldIndex(gdb, "RingStart")) == GDB_FIELD_COUNTED_INT;
}

// One shape makes no group, so fewer than two ids return before anything is changed or recorded.
// UndoMark opens the step that AddDelta then fills.
void TYRNMapVectorLayer::GroupShapes(const int* ids, int count, GDBLayer_t* gdbLayer) {
  if (!ids || count <= 1 || !gdbLayer) return;
  GDBGroupEntities(gdbLayer, ids, count);
  auto* delta = new DeltaGroupUngroup(gdbLayer, count);
  delta->AddIdList(ids, count, GetLayerId());
  UndoMark();
  AddDelta(VLYR_DELTA_GROUP, delta);
}

void TYRNMapVectorLayer::GroupSelected() {
  const std::vector<int> ids = SelectedIds(this);
  GroupShapes(ids.data(), static_cast<int>(ids.size()), GetGDBLayer());
}

// A groupId of 0 means the group of the first id. The whole group is dissolved, whichever of its
// members are listed; with fewer than two ids that happens without an undo step.
void TYRNMapVectorLayer::UngroupShapes(GDBLayer_t* gdbLayer, const int* ids, int count, int groupId) {
  if (!gdbLayer) return;
  if (groupId == 0 && ids && count > 0) groupId = GDBGetGroupId(gdbLayer, ids[0]);
  if (groupId <= 0) return;
  GDBUnGroup(gdbLayer, groupId);
  if (!ids || count <= 1) return;
  auto* delta = new DeltaGroupUngroup(gdbLayer, count);
  delta->AddIdList(ids, count, GetLayerId());
  UndoMark();
  AddDelta(VLYR_DELTA_UNGROUP, delta);
}

void TYRNMapVectorLayer::UngroupSelected() {
  GDBLayer_t* gdb = GetGDBLayer();
  const std::vector<int> ids = SelectedIds(this);
  if (!gdb || ids.size() < 2) return;
  for (int id : ids) {
    // The group is read again for each shape, after earlier rounds have dissolved theirs, so a
    // selection that spans two groups reaches both.
    const int group = GDBGetGroupId(gdb, id);
    if (group > 0) UngroupShapes(gdb, ids.data(), static_cast<int>(ids.size()), group);
  }
}

// ---- attach and detach ----

void TYRNMapVectorLayer::AttachShapes(const int* ids, int count, GDBLayer_t* gdbLayer, int target) {
  if (!ids || count <= 1 || !gdbLayer) return;
  GDBAttachEntities(gdbLayer, ids, count, target);
  UndoMark();
  // The delta needs just the target, since undoing detaches it and gets the parts from the data
  // layer.
  AddDelta(VLYR_DELTA_ATTACH, new DeltaAttach(target, gdbLayer));
  Selection* selection = GetSelection();
  if (selection && selection->GetCount() == 1) {
    // The attached shapes are gone: the selection holds the target alone,
    // which is no change of its own to undo.
    selection->Clear();
    selection->AddShapeGroup(target);
    UpdateSelectionNode(this, target);
  }
}

// The selection's current shape becomes the target that takes in the others. Forms 3, 3 and 2
// together are refused, as a closed ring and an open line cannot be parts of one shape here;
// without a display the refusal is silent.
void TYRNMapVectorLayer::AttachSelected() {
  const std::vector<int> ids = SelectedIds(this);
  if (ids.size() < 2) return;
  if (!HaveSameVertexForm(ids.data(), static_cast<int>(ids.size()))) {
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
      display->PopupDialog(3, "@@Warning",
                           "@AttachWarning:Shapes of different types have been selected. Attach operation is not "
                           "possible.",
                           "@@OK", 1);
    return;
  }
  // GetSelection() can be used unchecked here, because two or more ids prove that a selection
  // exists.
  AttachShapes(ids.data(), static_cast<int>(ids.size()), GetGDBLayer(), GetSelection()->GetCurrentShape());
}

void TYRNMapVectorLayer::DetachShape(int shapeId, GDBLayer_t* gdbLayer) {
  if (!gdbLayer || shapeId == -1) return;
  int count = 0;
  // The id array is heap memory that this method must free; the holder does so on the early return
  // too.
  std::unique_ptr<int, decltype(&std::free)> made(GDBDetachEntities(gdbLayer, shapeId, &count), &std::free);
  if (!made || count <= 0) return;
  // The parts take over the style of the shape they came from. The list may contain that shape
  // itself, which needs no copy.
  for (int i = 0; i < count; ++i)
    if (made.get()[i] != shapeId) CloneShapeStyle(made.get()[i], shapeId);
  auto* delta = new DeltaDetach(count, gdbLayer, shapeId);
  delta->AddIdList(made.get(), count, GetLayerId());
  UndoMark();
  AddDelta(VLYR_DELTA_DETACH, delta);
  // Several parts cannot be shown as one shape, so the node is given -1 unless a single part came
  // back.
  Selection* selection = GetSelection();
  UpdateSelectionNode(this, count == 1 && selection ? selection->GetShapeId(0) : -1);
}

void TYRNMapVectorLayer::DetachSelected() {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return;
  // Walks a copy of the ids, since detaching makes new shapes as it goes. A shape with one ring
  // has nothing to split and gets no undo step.
  for (int id : SelectedIds(this))
    if (GDBShape* shape = GDBGetShapeRef(gdb, id))
      if (GDBGetRingCount(gdb, shape, nullptr) > 1) DetachShape(id, gdb);
}

// ---- the map's selection, layer by layer ----

namespace {

template <class Operation>
void ForEachVectorLayer(const TYRNMap* map, Operation operation) {
  // The array belongs to this function and is deleted at the end, while the layers stay with the
  // map. A null array runs no operation, and entries of another layer class are skipped.
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[i]))) operation(layer);
}

}  // namespace

// Layers are handled apart: a group joins shapes of one layer, and a layer with fewer than two
// selected shapes is left alone.
void TYRNMap::GroupSelection() {
  ForEachVectorLayer(this, [](TYRNMapVectorLayer* layer) { layer->GroupSelected(); });
}

void TYRNMap::UngroupSelection() {
  ForEachVectorLayer(this, [](TYRNMapVectorLayer* layer) { layer->UngroupSelected(); });
}

// The vertex forms are compared within each layer, so one layer can be refused with the warning
// while the next is attached.
void TYRNMap::AttachSelection() {
  ForEachVectorLayer(this, [](TYRNMapVectorLayer* layer) { layer->AttachSelected(); });
}

void TYRNMap::DetachSelection() {
  ForEachVectorLayer(this, [](TYRNMapVectorLayer* layer) { layer->DetachSelected(); });
}

// ---- styles of new shapes ----

void TYRNMapVectorLayer::CloneShapeStyle(int newShape, int sourceShape) {
  // Copies a style just when the source shape has one in the layer's direct table. In other cases
  // it returns quietly, and the new shape is left to whatever table answers for it.
  GDBLayer_t* gdb = GetGDBLayer();
  RST* direct = GetDirectRST();
  if (!gdb || !direct || !composite || sourceShape == -1 || !GDBGetShapeRef(gdb, sourceShape)) return;
  const int form = GetVertexForm(sourceShape);
  // A shape without vertices has no form to look up a style for, and one answered for by another
  // table has no direct style to copy.
  if (!form || composite->FindShapeRST(gdb, sourceShape) != direct) return;
  ARTStyle_t* style = composite->GetShapeStyle(gdb, sourceShape, 0, form);
  const char* key = style ? direct->GetKeyByREPCode(style->id) : nullptr;
  TKVLutGroup_t* group = direct->GetFirstGroup();
  if (!key || !group) return;
  // The direct table keys a shape's style by its id in decimal, so shape 57 gets "57". The longest
  // 32-bit id, -2147483648, takes 12 bytes with its terminator and fits.
  char target[16];
  std::snprintf(target, sizeof target, "%d", newShape);
  direct->CloneStyleOrCopyOverExisting(direct, key, group->id, target, nullptr, newShape, 1);
}
