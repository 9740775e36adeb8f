// Shape editing of vector map layers: every change goes to the data layer,
// records the value it replaces into the layer's undo step and is
// announced from the map layer, so that viewers and tables following the
// map layer need not watch the file.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/topoarcedit.h"
#include "base/vector/geometry/unstructedit.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/shapeedithooks.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Null until SetLabelDeleteHook is called, and one for the whole process, not one per layer. While
// it is null, DeleteShape on a label layer returns without deleting anything.
TYRNMapVectorLayer::LabelDeleteHook gLabelDeleteHook = nullptr;
// The deleter carries the layer because GDBShapeFree needs it along with the shape. unique_ptr
// does not call it for a null pointer, so a failed GDBGetShape or GDBShapeCopy needs no special
// handling.
struct ShapeFree {
  GDBLayer_t* layer;
  void operator()(GDBShape* shape) const { GDBShapeFree(layer, shape); }
};
using ShapeOwner = std::unique_ptr<GDBShape, ShapeFree>;

// The topological branches are the vector analysis layer's; they work on
// copies, since the edits hand on shapes they keep.
void AddBreakTopoArcCopy(GDBLayer_t* layer, int count, const GDBVertex* vertices, int existingShape) {
  // The copy comes from the C heap and so is released with std::free. When the copy fails the edit
  // is skipped, and the caller is not told.
  std::unique_ptr<GDBVertex, decltype(&std::free)> copy(GDBVertexCopy(vertices, count), &std::free);
  if (copy) GDBAddBreakTopoArc(layer, count, copy.get(), existingShape, nullptr);
}
void UpdateBreakTopoArcCopy(GDBLayer_t* layer, int shapeId, const GDBShape* shape) {
  std::unique_ptr<GDBShape, ShapeFree> copy(GDBShapeCopy(layer, shape), ShapeFree{layer});
  if (copy) GDBUpdateBreakTopoArc(layer, shapeId, copy.get());
}
void UpdateTopoPolygonCopy(GDBLayer_t* layer, int shapeId, const GDBShape* shape) {
  std::unique_ptr<GDBShape, ShapeFree> copy(GDBShapeCopy(layer, shape), ShapeFree{layer});
  if (copy) GDBUpdateTopoPolygon(layer, shapeId, copy.get());
}
// Unstructured layers are edited by the vector geometry's whole polygons
// and breaking; the edits say through the layer whether anything changed.
void CreateWholePolygonsCall(GDBLayer_t* layer, int first, int second, int count, const GDBVertex* vertices,
                             double tolerance, int split) {
  GDBCreateWholePolygons(layer, first, second, count, vertices, tolerance, split, 0);
}
void BreakUnstructShapesCall(GDBLayer_t* layer, int first, int second, double tolerance) {
  GDBBreakUnstructShapes(layer, first, second, tolerance);
}
// The entries are matched to the struct's members by position, so a member added or moved in
// TYRNShapeEditHooks must be followed here.
const TYRNShapeEditHooks kTopoEditHooks = {GDBGetSnapedInterpolateZ,
                                           AddBreakTopoArcCopy,
                                           UpdateBreakTopoArcCopy,
                                           UpdateTopoPolygonCopy,
                                           CreateWholePolygonsCall,
                                           BreakUnstructShapesCall,
                                           nullptr};
// A changeable copy of the defaults, so that TYRNSetShapeEditHooks can replace the set while
// kTopoEditHooks stays as it is. An entry may be null; the editing code below tests each one
// before calling it.
TYRNShapeEditHooks gEditHooks = kTopoEditHooks;

// Changes within this are taken as the value the shape already has.
constexpr double kSameValue = 1e-9;

// Turns the data layer's own recording on for one edit and off again on
// every way out, a trapped error included.
struct GDBRecording {
  GDBLayer_t* layer;
  // FlushGDBUndoInfo must be called while this object is alive: the edits below declare it first,
  // change the layer, flush, and only then let the destructor stop the recording.
  explicit GDBRecording(GDBLayer_t* l) : layer(l) { GDBStartRecordingUndoInfo(layer); }
  ~GDBRecording() { GDBStopRecordingUndoInfo(layer); }
  GDBRecording(const GDBRecording&) = delete;
  GDBRecording& operator=(const GDBRecording&) = delete;
};

// The end vertices of an edited line take the Z of what they snap to.
void SnapEndZ(GDBLayer_t* gdb, GDBVertex* vertices, int count, int skip) {
  // Writes into the array it is given, so callers pass their own copy and never the caller's const
  // vertices. skip is the id of the shape being edited, or -1 for a line that has no id yet. With
  // count 1 the first and last vertex are the same one, and the second call is left out so that it
  // is not interpolated twice.
  if (!gEditHooks.snappedInterpolateZ || !vertices || count <= 0) return;
  gEditHooks.snappedInterpolateZ(gdb, &vertices[0], skip);
  if (count > 1) gEditHooks.snappedInterpolateZ(gdb, &vertices[count - 1], skip);
}

}  // namespace

// Takes a copy of the table, so the caller's struct need not live on. Null installs an empty table
// and does not bring the topology defaults back; WriteShape then falls through to GDBSetShape.
void TYRNSetShapeEditHooks(const TYRNShapeEditHooks* hooks) { gEditHooks = hooks ? *hooks : TYRNShapeEditHooks{}; }
const TYRNShapeEditHooks& TYRNGetShapeEditHooks() { return gEditHooks; }

// The event keeps its own copy of the code, because the text passed in belongs to the layer's
// lookup or to a delta and may be gone when the event is read.
VLYRShapeEvent::VLYRShapeEvent(XOMEvObject* source, int shapeId_, int second_, const char* code_)
    : XOMEvent(source), shapeId(shapeId_), second(second_), code(code_ ? _HString(code_) : nullptr) {}

// The code is duplicated again here: each event frees its own text in the destructor, and a shared
// pointer would be freed twice.
VLYRShapeEvent::VLYRShapeEvent(const VLYRShapeEvent& other)
    : XOMEvent(other),
      shapeId(other.shapeId),
      second(other.second),
      code(other.code ? _HString(other.code) : nullptr) {}

VLYRShapeEvent::~VLYRShapeEvent() { std::free(code); }

void TYRNMapVectorLayer::SetLabelDeleteHook(LabelDeleteHook hook) { gLabelDeleteHook = hook; }

const char* TYRNMapVectorLayer::ShapeCode(int shapeId) {
  GDBLayer_t* gdb = GetGDBLayer();
  return gdb ? LUTGetRepCode2(gdb, shapeId) : nullptr;
}

// The change numbers are 0 created, 1 deleted and 2 modified, the same as in RecordShapeChange and
// FlushGDBUndoInfo. Another number sends nothing.
void TYRNMapVectorLayer::SendShapeEvent(int change, int shapeId, const char* code) {
  switch (change) {
    case 0:
      SendEvent(new VLYRShapeCreatedEvent(this, shapeId, -1, code));
      break;
    case 1:
      SendEvent(new VLYRShapeDeletedEvent(this, shapeId, -1, code));
      break;
    case 2:
      SendEvent(new VLYRShapeModifiedEvent(this, shapeId, -1, code));
      break;
    default:
      break;
  }
}

// ---- shape life ----

int TYRNMapVectorLayer::CreateShape(int shapeType, const char* repCode) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return -1;
  // No GDBRecording here, unlike AddShape: the creation is noted by hand through
  // NotifyShapeChange, which adds a single created delta.
  const int id = GDBCreateShape(gdb, shapeType);
  if (id == -1) return -1;
  // The code is set before the notification, since RecordShapeChange reads it back from the layer
  // to put it into the created event.
  AssignRepCode(id, repCode);
  NotifyShapeChange(0, gdb, id, nullptr);
  return id;
}

void TYRNMapVectorLayer::DeleteShape(int shapeId) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (shapeId == -1 || !gdb) return;
  // Only the first 11 characters are compared, and without regard to case, so a layer named
  // "label_layer2" counts as a label layer too.
  const char* name = GetNameRef();
  if (name && strncasecmp(name, "Label_Layer", 11) == 0) {
    // A label's shape belongs to the label manager, which keeps its own
    // undo; the layer records nothing for it.
    if (gLabelDeleteHook) gLabelDeleteHook(this, shapeId);
    return;
  }
  GDBRecording recording(gdb);
  GDBDeleteTopoShape(gdb, shapeId);
  FlushGDBUndoInfo();
}

// Each shape is still deleted, announced and recorded by its own DeleteShape call; the data
// layer's batch mode encloses the loop. The closing event goes out from the data layer after batch
// mode is off and carries the ids as given, including a -1 that DeleteShape passed over.
void TYRNMapVectorLayer::DeleteShapes(const int* ids, int count) {
  if (!ids || count <= 0) return;
  TYRNVectorLayer* data = GetDataLayer();
  if (data) data->SetBatchMode(1);
  for (int i = 0; i < count; ++i) DeleteShape(ids[i]);
  if (!data) return;
  data->SetBatchMode(0);
  data->SendEvent(new JVectorsDeletedEvent(GetGDBLayer(), ids, count));
}

int TYRNMapVectorLayer::SplitShape(int shapeId, const GDBVertex* vertex) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || !vertex) return -1;
  // A trapped error leaves the answer at -1; the guards free what the
  // body held.
  int second = -1;
  IMPTrapCallBody([&] {
    int n = 0;
    GDBVertex* raw = GDBGetVertices(gdb, shapeId, &n);
    std::unique_ptr<GDBVertex, decltype(&std::free)> vertices(raw, &std::free);
    int found = -1;
    // Looks for the one place on the line where the vertex falls. found becomes the index of an
    // equal vertex, or the start of the segment that contains it. With five vertices, a split at
    // vertex 2 is found at i = 1 through the segment's end and again at i = 2 through its start,
    // both giving 2; a point between vertices 2 and 3 also gives 2.
    for (int i = 0; raw && i + 1 < n; ++i) {
      if (LSCVertexEqual(vertex, &raw[i])) {
        // Meeting the same index again is the normal case of two neighbouring segments sharing a
        // vertex. A different index means the place is ambiguous and raises an error. A ring whose
        // first and last vertices are equal is refused there: with five vertices found is 0 at
        // first and would become 4 at i = 3.
        if (found != -1 && found != i)
          IMPError(11, IMP_ERROR,
                   "Split vertex is equal to vertex %d and also lies between vertices %d and %d of shape %d.\n", i,
                   found, found + 1, shapeId);
        found = i;
      } else if (LSCVertexEqual(vertex, &raw[i + 1])) {
        if (found != -1 && found != i)
          IMPError(11, IMP_ERROR,
                   "Split vertex is equal to vertex %d and also lies between vertices %d and %d of shape %d.\n", i + 1,
                   found, found + 1, shapeId);
        // Reached only when the vertex equals neither end of the segment, so a hit lies strictly
        // between them. A hit after an earlier find is an error whatever the index, as when a line
        // crosses itself at that point.
        found = i + 1;
      } else if (IsOnTheLine(&raw[i], &raw[i + 1], vertex) && IsPointOnEntity(&raw[i], 2, vertex, kSameValue)) {
        if (found != -1)
          IMPError(11, IMP_ERROR,
                   "Split vertex lies between vertices %d and %d and also between vertices %d and %d of shape %d.\n",
                   found, found + 1, i, i + 1, shapeId);
        found = i;
      }
    }
    // Also the way out for a shape with fewer than two vertices, or none read: the loop then has
    // no segment to test.
    if (found == -1) IMPError(11, IMP_ERROR, "Split vertex does not lie on any line segment of shape %d.\n", shapeId);
    // Recording starts only once the place is known, so a refused split leaves no undo step.
    GDBRecording recording(gdb);
    second = GDBSplitShape(gdb, shapeId, found, vertex);
    FlushGDBUndoInfo();
  });
  return second;
}

// The id returned is that of a shape written directly by the last branch. The topological and
// whole-polygon branches may make several shapes and leave the answer at -1, so -1 alone does not
// mean that nothing was added; the new ids are found in the layer's undo set.
int TYRNMapVectorLayer::AddShape(int existingShape, int count, const GDBVertex* vertices, const char* repCode,
                                 int keepCodes) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || count < 1 || !vertices) return -1;
  GDBRecording recording(gdb);
  // Needed because SnapEndZ changes the Z of the end vertices, and because the direct branch hands
  // the array over to the new shape.
  std::unique_ptr<GDBVertex, decltype(&std::free)> copy(GDBVertexCopy(vertices, count), &std::free);
  if (!copy) return -1;
  SnapEndZ(gdb, copy.get(), count, -1);
  int made = -1;
  const int topo = GDBIsTopoLayer(gdb);
  if (topo == 1 || topo == 2) {
    if (gEditHooks.addBreakTopoArc) gEditHooks.addBreakTopoArc(gdb, count, copy.get(), existingShape);
  } else if (topo == 4 && existingShape != -1) {
    if (gEditHooks.createWholePolygons)
      gEditHooks.createWholePolygons(gdb, existingShape, existingShape, count, copy.get(), 0.0, keepCodes);
  } else {
    // The shape's memory is obtained before a shape is created in the layer, so a failed
    // allocation does not leave an empty shape behind.
    ShapeOwner shape(GDBShapeAlloc(gdb), ShapeFree{gdb});
    made = shape ? GDBCreateShape(gdb, -1) : -1;
    if (made != -1) {
      // Ownership of the array passes to the shape here; from now on the ShapeOwner frees it, and
      // copy must not.
      shape->pasVertices = copy.release();
      shape->nVertices = count;
      GDBSetShape(gdb, made, shape.get());
    }
  }
  // Must come before the flush, which reads the codes from the layer for its events. A non-zero
  // keepCodes leaves the new shapes with the codes the edit gave them.
  if (!keepCodes) AssignRepCodeToNewShapes(repCode);
  FlushGDBUndoInfo();
  return made;
}

// Writes a shape by the layer's kind: topological areas and arcs through
// the topology, anything else directly. Without the topology's editing a
// topological shape is written directly too, as the selection's moves,
// which check the topology first, rely on.
static void WriteShape(GDBLayer_t* gdb, int shapeId, const GDBShape* shape) {
  // The layer kind selects the hook: 2 goes to the polygon update, 1 to the arc update. The shape
  // stays the caller's, which frees it afterwards.
  const int topo = GDBIsTopoLayer(gdb);
  if (topo == 2 && gEditHooks.updateTopoPolygon)
    gEditHooks.updateTopoPolygon(gdb, shapeId, shape);
  else if (topo == 1 && gEditHooks.updateBreakTopoArc)
    gEditHooks.updateBreakTopoArc(gdb, shapeId, shape);
  else
    GDBSetShape(gdb, shapeId, shape);
}

void TYRNMapVectorLayer::UpdateShape(int shapeId, const GDBShape* shape) {
  GDBLayer_t* gdb = GetGDBLayer();
  // A shape without vertices is refused, so this method cannot be used to empty a shape.
  if (!gdb || shapeId == -1 || !shape || shape->nVertices <= 0 || !shape->pasVertices) return;
  ShapeOwner copy(GDBShapeCopy(gdb, shape), ShapeFree{gdb});
  if (!copy) return;
  GDBRecording recording(gdb);
  // The shape's own id is passed as skip, since its old geometry is still in the layer at this
  // point.
  SnapEndZ(gdb, copy->pasVertices, copy->nVertices, shapeId);
  WriteShape(gdb, shapeId, copy.get());
  FlushGDBUndoInfo();
}

void TYRNMapVectorLayer::SetShapeVertices(int shapeId, int count, const GDBVertex* vertices) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || count <= 0 || !vertices) return;
  std::unique_ptr<GDBVertex, decltype(&std::free)> copy(GDBVertexCopy(vertices, count), &std::free);
  if (!copy) return;
  GDBRecording recording(gdb);
  SnapEndZ(gdb, copy.get(), count, shapeId);
  const int topo = GDBIsTopoLayer(gdb);
  // The topological hooks take a whole shape, not a vertex array. The present shape is therefore
  // read, its vertices are exchanged for the new ones, and its other members go back unchanged.
  if (topo == 1 || topo == 2) {
    ShapeOwner shape(GDBGetShape(gdb, shapeId), ShapeFree{gdb});
    if (shape) {
      // The shape read is ours, old array included. That array is freed before the pointer is
      // overwritten, or it would leak; the new one is then released from copy so that it has a
      // single owner.
      std::free(shape->pasVertices);
      shape->pasVertices = copy.release();
      shape->nVertices = count;
      WriteShape(gdb, shapeId, shape.get());
    }
  } else {
    // Here copy remains the owner and frees the array on return.
    GDBSetVertices(gdb, shapeId, count, copy.get());
  }
  FlushGDBUndoInfo();
}

void TYRNMapVectorLayer::JoinShapes(int first, int second) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || first == -1 || second == -1) return;
  GDBRecording recording(gdb);
  // Which shapes were changed or removed is not worked out here: the data layer lists them in the
  // undo set, and the flush announces them from there.
  GDBJoinShapes(gdb, first, second);
  FlushGDBUndoInfo();
}

void TYRNMapVectorLayer::BreakShapes(int first, int second) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || first == -1 || second == -1) return;
  GDBRecording recording(gdb);
  // The 0.0 is the tolerance handed to the hook. When there is no hook, or the undo set stays
  // empty, the flush adds no undo step.
  if (gEditHooks.breakUnstructShapes) gEditHooks.breakUnstructShapes(gdb, first, second, 0.0);
  FlushGDBUndoInfo();
}

// ---- attributes ----

void TYRNMapVectorLayer::SetShapeFieldValue(int shapeId, int fieldIndex, const GDBField* value) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || !value) return;
  const int type = GDBGetFieldType(gdb, fieldIndex);
  const GDBField* current = GDBGetFieldValue(gdb, shapeId, fieldIndex);
  // An identical value ends the call with no write, event or undo step, so repeating the same edit
  // does not fill the undo list.
  if (current && GDBFieldValueIdentical(type, current, value)) return;
  // The delta copies the value by the field's type.
  auto* delta = new DeltaGDBField(shapeId, fieldIndex, current, gdb);
  // The write comes after the delta is made, since current may point at storage that this call
  // changes. The event follows the write, so receivers that ask the layer get the new value.
  GDBSetFieldValue(gdb, shapeId, fieldIndex, *value);
  SendShapeEvent(2, shapeId, ShapeCode(shapeId));
  UndoMark();
  AddDelta(VLYR_DELTA_SHAPE_FIELD, delta);
}

GDBField* TYRNMapVectorLayer::GetShapeFieldValue(int shapeId, int fieldIndex) {
  GDBLayer_t* gdb = GetGDBLayer();
  return gdb && shapeId != -1 ? GDBGetFieldValue(gdb, shapeId, fieldIndex) : nullptr;
}

int TYRNMapVectorLayer::SetShapeRepCode(int shapeId, const char* code) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || !code) return 0;
  const char* current = LUTGetRepCode2(gdb, shapeId);
  // Codes that differ only in case count as equal: setting "ROAD" over "Road" returns 0 and leaves
  // the layer as it was.
  if (current && strcasecmp(current, code) == 0) return 0;
  auto* delta = new DeltaGDBText(shapeId, current);
  // Unlike the other setters, this one sends its event before the write. The event carries the old
  // code, and a receiver that asks the layer at that moment still gets the old one. The text is
  // taken from the delta's copy, not from the lookup's pointer.
  SendEvent(new VLYRREPCodeModifiedEvent(this, shapeId, -1, delta->GetText()));
  LUTSetRepCode(gdb, shapeId, code);
  UndoMark();
  AddDelta(VLYR_DELTA_SHAPE_REP_CODE, delta);
  return 1;
}

// Picks the code in order: the one passed in, then the layer's drawing code, and without either
// only the drawing angle is applied. Writing a code here sends no event and adds no delta; that is
// left to the caller, which reports the shape as created.
void TYRNMapVectorLayer::AssignRepCode(int shapeId, const char* code) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1) return;
  // Only null falls through to the drawing code; an empty string is written as given.
  if (code) {
    LUTSetRepCode(gdb, shapeId, code);
    return;
  }
  const char* drawing = GetDrawingRepCode();
  if (!drawing || !*drawing) {
    CreateRepCodeFromShapeId(shapeId);
    return;
  }
  // The initial-display styles follow the data layer's own codes.
  if (strcasecmp(drawing, "InitialDisplay") == 0) return;
  LUTSetRepCode(gdb, shapeId, drawing);
}

// Works from the recorded undo set, so it has to run after the edit and before the flush. Shapes
// the edit only modified keep their codes.
void TYRNMapVectorLayer::AssignRepCodeToNewShapes(const char* code) {
  GDBLayer_t* gdb = GetGDBLayer();
  const GDBUndoShapeSet* set = gdb ? gdb->psUndoShapeSet : nullptr;
  if (!set) return;
  for (int i = 0; i < set->nCount; ++i)
    if (set->panKinds[i] == GDB_UNDO_CREATED) AssignRepCode(set->panIds[i], code);
}

void TYRNMapVectorLayer::CreateRepCodeFromShapeId(int shapeId) {
  const char* drawing = GetDrawingRepCode();
  if (drawing && *drawing) return;
  // Goes through the public setter, so a drawing angle that differs from the shape's present one
  // brings its own modified event and angle delta.
  SetShapeAngle(shapeId, drawingAngle);
  // The style made for the shape comes from the map's drawing style set,
  // which the editing tools provide; without it the shape keeps its code.
}

void TYRNMapVectorLayer::SetShapeAngle(int shapeId, double angle) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1) return;
  double old = 0.0;
  // A shape without an angle is treated as having 0. Setting 0 on it therefore does nothing, while
  // setting 30 writes 30 and records 0 as the value to return to.
  if (!GDBGetAngle(gdb, shapeId, &old)) old = 0.0;
  if (std::fabs(angle - old) < kSameValue) return;
  GDBSetAngle(gdb, shapeId, angle);
  SendShapeEvent(2, shapeId, ShapeCode(shapeId));
  UndoMark();
  AddDelta(VLYR_DELTA_SHAPE_ANGLE, new DeltaGDBAngle(shapeId, old));
}

int TYRNMapVectorLayer::GetShapeAngle(int shapeId, double* angle) {
  GDBLayer_t* gdb = GetGDBLayer();
  double value = 0.0;
  const int ok = gdb && shapeId != -1 && GDBGetAngle(gdb, shapeId, &value) ? 1 : 0;
  // The output is written on failure too, as 0, so only the return value tells a missing angle
  // from a real 0.
  if (angle) *angle = ok ? value : 0.0;
  return ok;
}

void TYRNMapVectorLayer::SetShapeHeight(int shapeId, double height) {
  GDBLayer_t* gdb = GetGDBLayer();
  // Negative heights are refused because GetShapeHeight reads a negative value as "no height".
  if (!gdb || shapeId == -1 || height < 0) return;
  const double old = GDBGetHeight(gdb, shapeId);
  if (std::fabs(height - old) < kSameValue) return;
  GDBSetHeight(gdb, shapeId, height);
  SendShapeEvent(2, shapeId, ShapeCode(shapeId));
  UndoMark();
  // The angle's delta class serves for heights as well, since both are a shape id and a number;
  // the delta kind tells ReplayDelta which setter to call.
  AddDelta(VLYR_DELTA_SHAPE_HEIGHT, new DeltaGDBAngle(shapeId, old));
}

int TYRNMapVectorLayer::GetShapeHeight(int shapeId, double* height) {
  GDBLayer_t* gdb = GetGDBLayer();
  // The -1.0 takes the same path as a negative answer from the layer, so a missing layer or shape
  // id also returns 0. A height of exactly 0 is valid and returns 1.
  const double value = gdb && shapeId != -1 ? GDBGetHeight(gdb, shapeId) : -1.0;
  const int ok = value >= 0 ? 1 : 0;
  if (height) *height = ok ? value : 0.0;
  return ok;
}

void TYRNMapVectorLayer::SetShapeText(int shapeId, const char* text, int record) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || shapeId == -1 || !text) return;
  // With record set, an unchanged text ends the call early. With record 0 the text is written and
  // announced even when it is the same, and no undo step is made. The comparison respects case,
  // unlike that of the codes.
  if (record) {
    const char* current = GDBGetText(gdb, shapeId);
    if (!current) current = "";
    if (strcmp(current, text) == 0) return;
    // The text may sit in a rotating buffer: the delta copies it first.
    auto* delta = new DeltaGDBText(shapeId, current);
    UndoMark();
    AddDelta(VLYR_DELTA_SHAPE_TEXT, delta);
  }
  GDBSetText(gdb, shapeId, text);
  SendShapeEvent(2, shapeId, ShapeCode(shapeId));
}

const char* TYRNMapVectorLayer::GetShapeText(int shapeId) {
  GDBLayer_t* gdb = GetGDBLayer();
  return gdb && shapeId != -1 ? GDBGetText(gdb, shapeId) : nullptr;
}

// ---- change bookkeeping ----

void TYRNMapVectorLayer::RecordShapeChange(int change, GDBLayer_t* gdbLayer, int shapeId, const GDBShape* oldShape) {
  // Adds the delta without calling UndoMark, which is what separates it from NotifyShapeChange;
  // the replay of shape deltas uses it directly.
  if (!gdbLayer || shapeId == -1 || change < 0 || change > 2) return;
  // Only changes of the layer's own data concern its receivers; a delta is
  // kept either way so that undo puts the other layer back too.
  if (gdbLayer == GetGDBLayer()) SendShapeEvent(change, shapeId, LUTGetRepCode2(gdbLayer, shapeId));
  // For a creation oldShape is ignored and the shape is read from the layer, so the shape must
  // already exist there. For the other two changes the caller supplies the shape as it was before.
  if (change == 0)
    AddDelta(VLYR_DELTA_SHAPE_CREATED, new DeltaGDBShape(GDBGetShapeRef(gdbLayer, shapeId), shapeId, gdbLayer));
  else
    AddDelta(change == 1 ? VLYR_DELTA_SHAPE_DELETED : VLYR_DELTA_SHAPE_CHANGED,
             new DeltaGDBShape(oldShape, shapeId, gdbLayer));
}

void TYRNMapVectorLayer::NotifyShapeChange(int change, GDBLayer_t* gdbLayer, int shapeId, const GDBShape* oldShape) {
  UndoMark();
  RecordShapeChange(change, gdbLayer, shapeId, oldShape);
}

void TYRNMapVectorLayer::NotifyVectorChange(int shapeId) {
  if (GDBLayer_t* gdb = GetGDBLayer()) TYRNVectorLayerChange(gdb, shapeId, nullptr, nullptr);
}

// Sends one event per shape but adds one delta for the whole set. An edit that modified two arcs
// and created three sends five events and is undone by a single delta.
void TYRNMapVectorLayer::FlushGDBUndoInfo() {
  GDBLayer_t* gdb = GetGDBLayer();
  const GDBUndoShapeSet* set = gdb ? gdb->psUndoShapeSet : nullptr;
  if (!set || set->nCount == 0) return;
  for (int i = 0; i < set->nCount; ++i) {
    // Entries of other kinds are not announced, but they remain in the set that the delta is built
    // from.
    const int kind = set->panKinds[i];
    if (kind == GDB_UNDO_CREATED || kind == GDB_UNDO_DELETED || kind == GDB_UNDO_MODIFIED)
      SendShapeEvent(kind == GDB_UNDO_CREATED   ? 0
                     : kind == GDB_UNDO_DELETED ? 1
                                                : 2,
                     set->panIds[i], LUTGetRepCode2(gdb, set->panIds[i]));
  }
  UndoMark();
  // Built from the layer only after the loop has finished reading the set.
  AddDelta(VLYR_DELTA_LAYER_UNDO_INFO, new DeltaLayerUndoInfo(gdb));
}

// ---- undo replay ----

void* TYRNMapVectorLayer::RestoreState(void* state, int isUndo, int keepCurrent) {
  // Takes over the step and destroys it at the end, so the caller must not use it again. The
  // return value is the step that reverses this one, or null without keepCurrent.
  auto* step = static_cast<LayerUndoState*>(state);
  void* fresh = nullptr;
  if (keepCurrent) {
    // The new state is made current before the replay, so that the deltas added by the replayed
    // edits land in it and undo can be turned into redo.
    fresh = SaveState();
    Set(fresh);
  }
  // Without its data the layer has nothing to put back.
  if (step && GetGDBLayer())
    for (int i = step->sequence.count - 1; i >= 0; --i) {
      // The deltas are replayed newest first. If a shape was created and then changed, the change
      // has to be taken back while the shape still exists; with three deltas the order is 2, 1, 0.
      DeltaEntry* entry = step->sequence.entries[i];
      if (entry->delta) ReplayDelta(entry->kind, *entry->delta);
    }
  // Passes 0 for keepCurrent because the current state was already saved above.
  if (step) TYRNBaseLayer::RestoreState(step->tree, isUndo, 0);
  // Sent after both the deltas and the base layer's state are back, so receivers read the restored
  // layer.
  SendEvent(new VLYRRestoreStateEvent(this));
  DestroyState(step, !isUndo);
  return fresh;
}

// Applies the opposite of each recorded change through the same methods that make edits, and these
// record what they replace. After an angle went from 0 to 30 the delta holds 0; replaying it
// writes 0 and records 30, and replaying that one gives 30 again.
void TYRNMapVectorLayer::ReplayDelta(int kind, const Delta& delta) {
  GDBLayer_t* gdb = GetGDBLayer();
  switch (kind) {
    case VLYR_DELTA_SHAPE_REP_CODE: {
      const auto& text = static_cast<const DeltaGDBText&>(delta);
      SetShapeRepCode(text.GetShapeId(), text.GetText() ? text.GetText() : "");
      break;
    }
    case VLYR_DELTA_SHAPE_TEXT: {
      const auto& text = static_cast<const DeltaGDBText&>(delta);
      SetShapeText(text.GetShapeId(), text.GetText() ? text.GetText() : "", 1);
      break;
    }
    case VLYR_DELTA_SHAPE_ANGLE: {
      const auto& value = static_cast<const DeltaGDBAngle&>(delta);
      SetShapeAngle(value.GetShapeId(), value.GetValue());
      break;
    }
    case VLYR_DELTA_SHAPE_HEIGHT: {
      const auto& value = static_cast<const DeltaGDBAngle&>(delta);
      SetShapeHeight(value.GetShapeId(), value.GetValue());
      break;
    }
    case VLYR_DELTA_SHAPE_FIELD: {
      const auto& field = static_cast<const DeltaGDBField&>(delta);
      if (field.GetValue()) SetShapeFieldValue(field.GetShapeId(), field.GetFieldIndex(), field.GetValue());
      break;
    }
    case VLYR_DELTA_SHAPE_CREATED: {
      const auto& saved = static_cast<const DeltaGDBShape&>(delta);
      // The shape may belong to a layer other than the map layer's own, as RecordShapeChange keeps
      // deltas for those too; the own layer is only the fallback.
      GDBLayer_t* layer = saved.GetLayer() ? saved.GetLayer() : gdb;
      ShapeOwner current(GDBGetShape(layer, saved.GetShapeId()), ShapeFree{layer});
      // Undoing a creation is a deletion. It is recorded before GDBDeleteShape runs, while the
      // shape and its code can still be read, and the copy in current is what a later replay
      // brings back.
      RecordShapeChange(1, layer, saved.GetShapeId(), current.get());
      GDBDeleteShape(layer, saved.GetShapeId());
      break;
    }
    case VLYR_DELTA_SHAPE_DELETED: {
      const auto& saved = static_cast<const DeltaGDBShape&>(delta);
      if (!saved.GetShape()) break;
      GDBLayer_t* layer = saved.GetLayer() ? saved.GetLayer() : gdb;
      // The id returned by the layer is used from here on, not the saved one. The shape must be
      // back before RecordShapeChange, which reads it from the layer when change is 0.
      const int id = GDBUnDeleteShape(layer, saved.GetShapeId(), saved.GetShape());
      RecordShapeChange(0, layer, id, nullptr);
      break;
    }
    case VLYR_DELTA_SHAPE_CHANGED: {
      const auto& saved = static_cast<const DeltaGDBShape&>(delta);
      if (!saved.GetShape()) break;
      GDBLayer_t* layer = saved.GetLayer() ? saved.GetLayer() : gdb;
      // The present shape is copied before it is overwritten, because it becomes the old shape of
      // the reversing delta.
      ShapeOwner current(GDBGetShape(layer, saved.GetShapeId()), ShapeFree{layer});
      GDBSetShape(layer, saved.GetShapeId(), saved.GetShape());
      RecordShapeChange(2, layer, saved.GetShapeId(), current.get());
      break;
    }
    case VLYR_DELTA_LAYER_UNDO_INFO: {
      const auto& info = static_cast<const DeltaLayerUndoInfo&>(delta);
      // Recording is on while the set is processed, so the reversal produces an undo set of its
      // own, which the flush announces and stores as the new delta.
      GDBRecording recording(gdb);
      GDBProcessUndoInfo(info.GetSet());
      FlushGDBUndoInfo();
      break;
    }
    case VLYR_DELTA_RST: {
      // "name\tnumber": the map's table of that file and number, or none.
      const char* text = static_cast<const DeltaString&>(delta).GetString();
      std::string name = text ? text : "";
      int number = -1;
      // For "roads", a tab and "12", the name becomes "roads" and the number 12. Text after a
      // newline is cut off before the number is read. Without a tab the number stays -1 and no
      // table is looked up.
      const size_t tab = name.find('\t');
      if (tab != std::string::npos) {
        std::string rest = name.substr(tab + 1);
        name.resize(tab);
        const size_t line = rest.find('\n');
        if (line != std::string::npos) rest.resize(line);
        number = std::atoi(rest.c_str());
      }
      TYRNMap* map = GetMap();
      RSTAbstract* table = map && number != -1 && strcasecmp(name.c_str(), "_NULL_") != 0
                               ? map->FindRSTByFileName(name.c_str(), number)
                               : nullptr;
      // A table that is not found, or is not an "RST", sets null. The cast is valid only because
      // IsA was asked first.
      SetRST(table && table->IsA("RST") ? static_cast<RST*>(table) : nullptr);
      break;
    }
    case VLYR_DELTA_SELECT_ADD:
      // The selection deltas are undone by the opposite call: an added shape is removed, a removed
      // one added.
      RemoveFromSelection(static_cast<const DeltaInteger&>(delta).GetValue());
      break;
    case VLYR_DELTA_SELECT_REMOVE:
      AddToSelection(static_cast<const DeltaInteger&>(delta).GetValue());
      break;
    case VLYR_DELTA_SELECT_REPLACE:
    case VLYR_DELTA_SELECT_CLEAR: {
      // Replacing and clearing are undone alike, by selecting the ids the delta holds under this
      // layer's id.
      const auto& lists = static_cast<const DeltaShapeLists&>(delta);
      SetSelection(lists.FindIdList(GetLayerId()), lists.FindIdCount(GetLayerId()));
      break;
    }
    case VLYR_DELTA_DRAWING_REP_CODE:
      SetDrawingRepCode(static_cast<const DeltaString&>(delta).GetString());
      break;
    case VLYR_DELTA_DRAWING_VALUE:
      SetDrawingAngle(static_cast<const DeltaDouble&>(delta).GetValue());
      break;
    case VLYR_DELTA_GROUP:
    case VLYR_DELTA_UNGROUP: {
      const auto& group = static_cast<const DeltaGroupUngroup&>(delta);
      GDBLayer_t* layer = group.GetLayer() ? group.GetLayer() : gdb;
      const int32_t* ids = group.FindIdList(GetLayerId());
      const int count = group.FindIdCount(GetLayerId());
      // Grouping is undone by ungrouping the same ids, and the other way round.
      if (kind == VLYR_DELTA_GROUP)
        UngroupShapes(layer, ids, count, 0);
      else
        GroupShapes(ids, count, layer);
      break;
    }
    case VLYR_DELTA_ATTACH: {
      const auto& attach = static_cast<const DeltaAttach&>(delta);
      DetachShape(attach.GetTargetId(), attach.GetLayer() ? attach.GetLayer() : gdb);
      break;
    }
    case VLYR_DELTA_DETACH: {
      const auto& detach = static_cast<const DeltaDetach&>(delta);
      // Undoing a detach needs the whole list and the split id, whereas undoing an attach above
      // needs only the target.
      AttachShapes(detach.FindIdList(GetLayerId()), detach.FindIdCount(GetLayerId()),
                   detach.GetLayer() ? detach.GetLayer() : gdb, detach.GetSplitId());
      break;
    }
    case VLYR_DELTA_REP_FROM_SHAPE: {
      const char* text = static_cast<const DeltaString&>(delta).GetString();
      Debug("Don't know what to do with Delta from %s.\n", text ? text : "");
      break;
    }
    default:
      break;
  }
}
