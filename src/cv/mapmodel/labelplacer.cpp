// The placing itself: finding a source shape's label point, computing its position and angle, and writing or
// refreshing label shapes and their styles one at a time or for the whole layer.
#include "cv/mapmodel/labelplacer.h"

#include <cstdio>
#include <cstdlib>

#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Process-wide and shared by every LabelPlacer. While it is null no label layer can be found, so
// the updates do nothing, FindLabelShape answers -1 and LabelShapes answers 0.
LabelPrimaryLayerFunc gPrimaryLayer = nullptr;

GDBLayer_t* PrimaryLayerOf(FILE* joinedFile) {
  return joinedFile && gPrimaryLayer ? gPrimaryLayer(joinedFile) : nullptr;
}

// The joined view of the label layer, through which mode 1 writes.
GDBLayer_t* JoinedLayerOf(GDBLayer_t* labels) { return GDBGetLayer(GDBLayer2fp(labels), labels->nSegment); }

}  // namespace

void LabelSetPrimaryLayerFunc(LabelPrimaryLayerFunc func) { gPrimaryLayer = func; }

// A stored -1 and a missing value look the same here; a caller that must tell them apart has to
// test GDBGetFieldValue itself, as FindLabelShape does.
int LabelPlacer::GetIntField(GDBLayer_t* layer, int shapeId, int field) {
  if (!layer || field == -1) return -1;
  const GDBField* value = GDBGetFieldValue(layer, shapeId, field);
  return value ? value->i : -1;
}

// Scans the label layer from its start and answers the first match, so a second label of the same
// source is not reached. LabelShapes repeats the scan for each source id.
int LabelPlacer::FindLabelShape(int sourceId, FILE* joinedFile) {
  GDBLayer_t* labels = PrimaryLayerOf(joinedFile);
  if (!labels) return -1;
  const int field = GDBGetFieldIndex(labels, "SrcShapeId");
  if (field < 0) return -1;
  // Shapes without a value are passed over: stopping at the first would
  // give a source whose label comes after a gap a second label.
  for (int id = GDBGetFirst(labels); id != -1; id = GDBGetNext(labels, id))
    if (GDBGetFieldValue(labels, id, field) && GetIntField(labels, id, field) == sourceId) return id;
  return -1;
}

// Picks the placer by the source's shape type. On 0 the caller must not use the position or angle,
// since a placer may not have written them.
int LabelPlacer::ComputePosition(int sourceId, GDBVertex* at, double* angle) {
  if (sourceId == -1 || !sourceLayer || !placers || !at || !angle) return 0;
  const int type = GDBGetShapeType(sourceLayer, sourceId);
  if (type < 0) return 0;
  GDBShape* whole = nullptr;
  GDBVertex* vertices = nullptr;
  int count = 0;
  // The vertices of a type 2 shape belong to the assembled polygon, while for the other types they
  // are a separate array that this method must free.
  if (type == 2) {
    int error = 0;
    whole = GDBGetWholePolygon(sourceLayer, sourceId, nullptr, 0, &error);
    if (whole) vertices = whole->pasVertices, count = whole->nVertices;
  } else {
    vertices = GDBGetVertices(sourceLayer, sourceId, &count);
  }
  // Keeps the assembled polygon alive until the return, because the placer below still reads its
  // vertices.
  GDBOwnedShape owned(sourceLayer, whole);
  int placed = 0;
  if (vertices && count > 0) {
    if (type == 2 || type == 4)
      placed = placers->PlaceArea(vertices, count, sourceId, at, angle);
    else if (type == 1 || type == 6)
      placed = placers->PlaceLine(vertices, count, at, angle);
    else
      placed = placers->PlacePoint(vertices, count, at, angle);
  }
  // With an assembled polygon the vertices are part of it and go with it; freeing them here too
  // would release them twice.
  if (!whole) free(vertices);
  return placed;
}

// A label without a source id yields -1, which ComputePosition refuses, so that label stays where
// it is.
void LabelPlacer::UpdatePosition(int labelId, FILE* joinedFile, int mode) {
  GDBLayer_t* labels = PrimaryLayerOf(joinedFile);
  if (!labels) return;
  const int source = GetIntField(labels, labelId, GDBGetFieldIndex(labels, "SrcShapeId"));
  GDBVertex at{};
  double angle = 0;
  if (!ComputePosition(source, &at, &angle)) return;
  GDBLayer_t* target = mode == 1 ? JoinedLayerOf(labels) : labels;
  if (!target) return;
  GDBSetVertices(target, labelId, 1, &at);
  GDBSetAngle(target, labelId, angle);
}

// Works on a copy, so the caller's style keeps its own id and can be applied to one label after
// another.
void LabelPlacer::UpdateStyle(int labelId, RSTAbstract* rst, const ARTStyle_t* style) {
  if (!rst || !style) return;
  ARTStyle_t* copy = ARTCreateStyleCopy(style);
  if (!copy) return;
  copy->id = labelId;
  // A label whose style is missing gets one, even when the table holds
  // other labels' styles.
  if (rst->GetStyleById(labelId)) {
    // The copy is destroyed only when the table did not take it. The two calls report this
    // differently: ModifyStyle by a nonzero result, AddStyle by a negative one.
    if (rst->ModifyStyle(copy, 1) != 0) ARTDestroyStyle(copy);
  } else if (rst->AddStyle(copy, nullptr, 1) < 0) {
    ARTDestroyStyle(copy);
  }
}

void LabelPlacer::UpdateOne(int labelId, FILE* joinedFile, RSTAbstract* rst, const ARTStyle_t* style, int mode) {
  UpdatePosition(labelId, joinedFile, mode);
  UpdateStyle(labelId, rst, style);
}

void LabelPlacer::UpdateAll(FILE* joinedFile, RSTAbstract* rst, const ARTStyle_t* style) {
  GDBLayer_t* labels = PrimaryLayerOf(joinedFile);
  if (!labels) return;
  int shapes = 0;
  for (int id = GDBGetFirst(labels); id != -1; id = GDBGetNext(labels, id)) ++shapes;
  for (int id = GDBGetFirst(labels); id != -1; id = GDBGetNext(labels, id))
    UpdateOne(id, joinedFile, rst, style, shapes);
}

// The position is computed before anything is added, so a source that cannot be placed leaves no
// empty label shape behind.
int LabelPlacer::CreateLabel(int sourceId, GDBLayer_t* labelLayer, RSTAbstract* rst, ARTStyle_t* style) {
  if (!labelLayer || !rst || !style) return -1;
  GDBVertex at{};
  double angle = 0;
  if (!ComputePosition(sourceId, &at, &angle)) return -1;
  const int id = GDBAddTopoArcById(labelLayer, 1, &at, -1);
  if (id < 0) return -1;
  GDBField source{};
  source.i = sourceId;
  // Written by index, while FindLabelShape looks the field up by name: "SrcShapeId" has to be
  // field 0 of the label layer, or new labels are not found again.
  GDBSetFieldValue(labelLayer, id, 0, source);
  GDBSetAngle(labelLayer, id, angle);
  // Changes the caller's style: after LabelShapes it carries the id of the last label created.
  style->id = id;
  char key[16];
  std::snprintf(key, sizeof key, "%d", id);
  ARTStyle_t* copy = ARTCreateStyleCopy(style);
  if (copy && rst->AddStyle(copy, key, 1) < 0) ARTDestroyStyle(copy);
  // Fetched last, so that whoever hears of the new shape finds its source id, angle and style
  // already set.
  GDBOwnedShape shape(labelLayer, GDBGetShape(labelLayer, id));
  TYRNVectorLayerShapeCreated(labelLayer, id, shape.shape);
  return id;
}

// Creates the missing labels and, unless onlyCreate is set, updates the others. With sources 5 and
// 7 where only 7 has a label, 5 gets one, 7 is updated and the answer is 1, as updates are not
// counted.
int LabelPlacer::LabelShapes(FILE* joinedFile, RSTAbstract* rst, ARTStyle_t* style, const int* sourceIds, int count,
                             int mode, int onlyCreate) {
  GDBLayer_t* labels = PrimaryLayerOf(joinedFile);
  if (!labels || !sourceIds) return 0;
  int created = 0;
  for (int i = 0; i < count; ++i) {
    const int label = FindLabelShape(sourceIds[i], joinedFile);
    if (label == -1)
      created += CreateLabel(sourceIds[i], labels, rst, style) != -1;
    else if (!onlyCreate)
      UpdateOne(label, joinedFile, rst, style, mode);
  }
  if (!created || !rst) return 0;
  GDBSetRepTable(labels, rst->GetREPStyleList());
  return created;
}

// Existing labels are updated before missing ones are created, so new labels are not placed twice.
// With onlyCreate set, the mode passed here has no effect.
int LabelPlacer::Refresh(FILE* joinedFile, RSTAbstract* rst, ARTStyle_t* style, const int* sourceIds, int count) {
  if (!joinedFile || !rst || !style || !sourceIds) return 0;
  UpdateAll(joinedFile, rst, style);
  return LabelShapes(joinedFile, rst, style, sourceIds, count, 2, 1);
}
