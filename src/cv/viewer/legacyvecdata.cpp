// The legacy vector data: reads forwarded to its layer, shape edits with
// their undo steps, active shapes and vertex, change batches and the
// georeferencing it keeps for every context it is tied to.
#include "cv/viewer/legacyvecdata.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artunits.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacystylebuckets.h"
#include "cv/viewer/legacyundo.h"
#include "cv/viewer/legacyvectors.h"
#include "cv/viewer/legacyvecview.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"

namespace {

// The colours new vector data takes in turn, program-wide.
const XOMColor kPalette[16] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 0, 255},
                               {255, 255, 0}, {0, 255, 255}, {255, 255, 255}, {255, 127, 255},
                               {255, 191, 0}, {0, 127, 0},   {0, 127, 127},   {255, 191, 255},
                               {255, 127, 0}, {0, 191, 0},   {0, 191, 191},   {255, 255, 255}};
int gNextColour = 0;

// Georeferencing of a PIXEL system has y growing down the image.
constexpr int kPixelKind = 5;

// Set by the first AddWindow and cleared when that window is destroyed, after which the next
// window added takes its place.
ImageWindow_t* gEditedWindow = nullptr;

void EditedWindowGone(XOMEvent* event) {
  if (event->GetSource() == gEditedWindow) gEditedWindow = nullptr;
}

void RepaintWindowOf(GDBVecView* view) {
  if (view->window) view->window->SendEvent(new WRepaintEvent(view->window));
}

// The window's repaint list draws its vector data through their views,
// before the cursors.
void RepaintViews(ImageWindow_t* window, const XOMRect* rect) { RepaintWindowVectorViews(window, rect, nullptr); }

// Two all-zero corners mean that a change batch has gathered no area yet.
bool AllZero(const GDBVertex& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Runs when the data's georeferencing changes: the projection goes into the layer, and the repaint
// event sent to the data is passed on to its windows by VecDataHandler.
void ProjectionWriter(XOMEvent* event) {
  auto* data = static_cast<GDBVecData*>(event->GetTarget());
  ProjInfo_t info{};
  if (data->georef && data->georef->GetProjInfo(&info)) GDBSetProjectionInfo(data->layer, &info);
  data->SendEvent(new WRepaintEvent(data));
}

// Takes the data apart from the outside in: views, contexts, georeferencing, undo steps, style
// buckets, and last the object and its file. The order matters, because the earlier parts still
// need the layer or the lists of the later ones.
void DestroyVecData(GDBVecData* data) {
  for (auto& [window, view] : data->views) {
    if (view->window) {
      RepaintWindowOf(view);
      // The window keeps its own list of vector data, which must lose this pointer before the
      // object is deleted.
      auto& shown = view->window->vecData;
      shown.erase(std::remove(shown.begin(), shown.end(), data), shown.end());
    }
    // The view's way back is cut before its destruction is requested, so it cannot reach data that
    // is being taken apart.
    view->vectorData = nullptr;
    SendDestroy(view);
  }
  data->views.clear();
  // Copied: untying changes the list.
  const std::vector<Context_t*> contexts = data->contexts;
  for (Context_t* context : contexts) context->UntieVecData(data);
  // The callback carries a pointer to the data, so it is removed before the georeferencing is
  // given up.
  data->georef->RemoveCallback(-1, ProjectionWriter, EvAny, data, nullptr);
  SendDestroy(data->georef);
  data->georef = nullptr;
  // Freeing the recorded shapes needs the layer, so the undo buffer goes before the layer pointer
  // is cleared and the file closed.
  DestroyUndoBuffer(data->undoBuffer);
  DestroyStyleBuckets(data->styleBuckets);
  data->styleBuckets = nullptr;
  // The file is read out of the layer here, while the pointer is still set, and closed at the very
  // end, after the data object is gone.
  FILE* file = data->layer ? data->layer->fp : nullptr;
  data->layer = nullptr;
  data->RemoveCallback(-1, nullptr, EvAny, data, nullptr);
  delete data;
  if (file) GDBClose(file);
}

void VecDataHandler(XOMEvent* event) {
  auto* data = static_cast<GDBVecData*>(event->GetTarget());
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      DestroyVecData(data);
      return;
    case WDataChangeEvent::Code:
      return;
    case WRepaintEvent::Code:
    case WColorChangeEvent::Code:
    case 38:
      // One repaint of the windows shows the result of several such changes, so those of the three
      // kinds still waiting for this data are dropped.
      for (int code : {int{WRepaintEvent::Code}, int{WColorChangeEvent::Code}, 38}) DropQueuedEvents(code, data, data);
      for (auto& entry : data->views) RepaintWindowOf(entry.second);
      return;
    case WVecDataChangeEvent::Code: {
      auto* extent = static_cast<WExtentEvent*>(event);
      // Edits send the corners of the changed area, so the views repaint that part and not the
      // whole window.
      for (auto& entry : data->views) entry.second->RepaintBetween(&extent->first, &extent->second);
      return;
    }
    default:
      Debug("VecMan:Event Code %d\n", event->GetCode());
  }
}

// The layer's extents, or those of an image area of the georeferencing.
void ExtentsOr(GDBLayer_t* layer, const Georef_t* area, int width, int height, GDBVertex* minimum, GDBVertex* maximum) {
  // The layer's own extents win. Without them the area's bounds are used, and without an area both
  // corners stay zero, which TieContext then meets as a zero scale.
  if (GDBGetExtents(layer, minimum, maximum)) return;
  *minimum = GDBVertex{0, 0, 0};
  *maximum = GDBVertex{0, 0, 0};
  if (area) DataRectToGeorefBounds(area, width, height, &minimum->x, &minimum->y, &maximum->x, &maximum->y);
}

}  // namespace

GDBVecData* CreateGDBVecData(GDBLayer_t* layer) {
  if (!layer) return nullptr;
  auto* data = new GDBVecData;
  data->layer = layer;
  GDBEnquadLayer(layer);
  data->georef = CreateGeoref();
  ProjInfo_t info{};
  // The georeferencing starts from the projection stored in the layer; from then on
  // ProjectionWriter carries changes the other way.
  if (GDBGetProjectionInfo(layer, &info)) SetGeorefUnits(data->georef, nullptr, &info);
  data->georef->AddCallback(WGeorefChangeEvent::Code, ProjectionWriter, EvUrgent, data, nullptr);
  for (int code : {int{WObjectDestroyEvent::Code}, int{WColorChangeEvent::Code}, int{WVecDataChangeEvent::Code},
                   int{WDataChangeEvent::Code}, int{WRepaintEvent::Code}, 38})
    data->AddCallback(code, VecDataHandler, EvLow, data, nullptr);
  data->AddCallback(WGeorefChangeEvent::Code, VecDataHandler, EvUrgent, data, nullptr);
  data->colour = kPalette[gNextColour];
  // After the sixteenth colour the next data starts again with the first.
  gNextColour = (gNextColour + 1) % 16;
  return data;
}

GDBVecData::~GDBVecData() = default;

int GDBVecData::GetNumShapes() const { return GDBGetNumShapes(layer); }
int GDBVecData::GetFirst() const { return GDBGetFirst(layer); }
int GDBVecData::GetNext(int previous) const { return GDBGetNext(layer, previous); }
GDBShape* GDBVecData::GetShape(int id) const { return GDBGetShape(layer, id); }
GDBShape* GDBVecData::GetShapeRef(int id) const { return GDBGetShapeRef(layer, id); }
GDBVertex* GDBVecData::GetVertices(int id, int* count) const { return GDBGetVertices(layer, id, count); }
GDBVertex* GDBVecData::GetVerticesRef(int id, int* count) const { return GDBGetVerticesRef(layer, id, count); }
GDBField* GDBVecData::GetFieldValue(int id, int field) const { return GDBGetFieldValue(layer, id, field); }

// Gives the context a georeferencing of its own, which spreads the layer's extents over the
// context's pixels unless the context already has a usable one. Entry i of contextGeorefs belongs
// to entry i of contexts, so both lists must change together.
void GDBVecData::TieContext(Context_t* context) {
  Georef_t* own = CreateGeoref();
  GeorefCopy(georef, own);
  contexts.push_back(context);
  contextGeorefs.push_back(own);
  GDBVertex minimum, maximum;
  ExtentsOr(layer, context->georef, context->width, context->height, &minimum, &maximum);
  const int w = context->width, h = context->height;
  double* t = own->transform;
  // The step is ground units per pixel: extents from 1000 to 3000 over a width of 500 give 4, with
  // X0 at 1000. An empty context or a flat extent gives 0, and the copied transform is then kept
  // for that axis.
  const double xScale = w > 0 ? (maximum.x - minimum.x) / w : 0;
  const double yScale = h > 0 ? (maximum.y - minimum.y) / h : 0;
  if (xScale == 0) {
    Debug("Problem computing transform in GDBVecData::TieContext()\n");
  } else {
    t[Georef_t::A] = xScale;
    t[Georef_t::X0] = minimum.x;
  }
  if (yScale == 0) {
    // In a pixel system row 0 lies at the smallest y. Elsewhere y grows upwards, so row 0 gets the
    // largest y and the step is negative: 0 to 800 over 400 rows gives E -2 and Y0 800.
    Debug("Problem computing tranform in GDBVecData::TieContext()\n");
  } else if (georef->kind == kPixelKind) {
    t[Georef_t::E] = yScale;
    t[Georef_t::Y0] = minimum.y;
  } else {
    t[Georef_t::E] = -yScale;
    t[Georef_t::Y0] = maximum.y;
  }
  own->SendEvent(new WGeorefChangeEvent(own));
  // A context already georeferenced in the same system replaces the spread just computed, so the
  // vectors line up with its image. Kinds -1 and 0 do not count as georeferenced.
  if (context->georef && context->georef->kind != -1 && context->georef->kind != 0 &&
      GeorefSameSystem(context->georef, georef))
    GeorefCopy(context->georef, own);
  if (context->imageWindow)
    context->AddCallback(WLayerChangeEvent::Code, ImageWindowManage, EvNormal, context->imageWindow, nullptr);
}

void GDBVecData::UntieContext(Context_t* context) {
  for (size_t i = 0; i < contexts.size(); i++) {
    if (contexts[i] != context) continue;
    SendDestroy(contextGeorefs[i]);
    // The last pair fills the gap in both lists alike, which keeps the indices matching but not
    // the order in which contexts were tied.
    contexts[i] = contexts.back();
    contextGeorefs[i] = contextGeorefs.back();
    contexts.pop_back();
    contextGeorefs.pop_back();
    return;
  }
}

Georef_t* GDBVecData::ContextGeoref(const Context_t* context) const {
  for (size_t i = 0; i < contexts.size(); i++)
    if (contexts[i] == context) return contextGeorefs[i];
  return nullptr;
}

ImageWindow_t* GDBVecData::EditedWindow() { return gEditedWindow; }

GDBVecView* GDBVecData::ViewFor(ImageWindow_t* window) const {
  auto found = views.find(window);
  return found == views.end() ? nullptr : found->second;
}

// Uses the same rule as TieContext for the direction of y, but sets a view's transform from the
// size of the window's image.
void GDBVecData::SetViewGeoref(Georef_t* target, const ImageWindow_t* window) const {
  GDBVertex minimum, maximum;
  ExtentsOr(layer, window->georef, window->width, window->height, &minimum, &maximum);
  // Without an image size there is nothing to divide by, and the target keeps its transform.
  if (window->width <= 0 || window->height <= 0) return;
  const double a = (maximum.x - minimum.x) / window->width;
  const double extent = (maximum.y - minimum.y) / window->height;
  if (georef->kind == kPixelKind)
    GeorefSetIfChanged(target, minimum.x, a, minimum.y, extent, 1);
  else
    GeorefSetIfChanged(target, minimum.x, a, maximum.y, -extent, 1);
}

void GDBVecData::AddWindow(ImageWindow_t* window) {
  // A window that already has a view is left alone, so it never gets a second view or a second
  // entry in its list.
  if (!window || ViewFor(window)) return;
  auto* view = new GDBVecView(this, window);
  views[window] = view;
  SetViewGeoref(view->viewGeoref, window);
  // The destroy callback is attached just once per choice, to the window that becomes the edited
  // one.
  if (!gEditedWindow) {
    gEditedWindow = window;
    window->AddCallback(WObjectDestroyEvent::Code, EditedWindowGone, EvImmediate, nullptr, nullptr);
  }
  window->vecData.push_back(this);
  auto& repaint = window->repaintFunctions;
  // The function draws through the window's whole list of vector data, so one entry serves however
  // many data sets it shows.
  if (std::find(repaint.begin(), repaint.end(), RepaintViews) == repaint.end()) {
    // Over the image and the segments, under the cursors.
    auto cursors = std::find(repaint.begin(), repaint.end(), RepaintImageWindowCursors);
    // If the cursors are not in the list, the search ends at its end and the function is added
    // last.
    repaint.insert(cursors, RepaintViews);
  }
  view->SyncGeoref();
}

void GDBVecData::RemoveWindow(ImageWindow_t* window) {
  auto found = views.find(window);
  if (found == views.end()) return;
  GDBVecView* view = found->second;
  // The view leaves the map before its destruction is requested, so ViewFor no longer hands it
  // out.
  views.erase(found);
  auto& shown = window->vecData;
  shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
  SendDestroy(view);
}

// A null colour leaves that colour as it is. Changing both sends one event, and setting the same
// values again sends none.
void GDBVecData::SetColours(const XOMColor* first, const XOMColor* second) {
  int changed = 0;
  if (first && !(*first == colour)) {
    colour = *first;
    changed = 1;
  }
  if (second && !(*second == secondColour)) {
    secondColour = *second;
    changed = 1;
  }
  if (changed) SendEvent(new WColorChangeEvent(this));
}

void GDBVecData::SetShown(int flag) {
  if (flag == shown) return;
  shown = flag;
  // The colour event also serves for showing and hiding, since its handler repaints the windows
  // that have a view of the data.
  SendEvent(new WColorChangeEvent(this));
}

// The group argument arrives in AddStep as closesGroup: non-zero ends the undo group with this
// step, 0 keeps it open for the steps that follow. A loop that passes non-zero for three shapes
// therefore makes three groups, each undone by itself.
void GDBVecData::AddUndoStep(int id, int group, GDBShape* oldShape, GDBShape* newShape, int a, int b,
                             const char* text) {
  if (undoBuffer && undoBuffer->AddStep(id, group, oldShape, newShape, a, b, text)) return;
  // AddStep takes the shapes over only when it returns 1. Without a buffer, or when it fails, they
  // are freed here, so callers never free what they pass.
  GDBShapeFree(layer, oldShape);
  GDBShapeFree(layer, newShape);
}

void GDBVecData::SetVertices(int id, int count, const GDBVertex* vertices, int withUndo, int group) {
  modified = 1;
  int old = 0;
  // This points at the layer's own vertices, so it is used only before GDBSetVertices replaces
  // them.
  const GDBVertex* before = GDBGetVerticesRef(layer, id, &old);
  bool appended = false;
  if (before && old > 0) {
    // With 5 old vertices and 6 new ones whose first 5 match byte for byte, just the vertices 4
    // and 5 are marked, so drawing a long line does not repaint all of it for each vertex added.
    appended = count == old + 1 && count > 2 && std::memcmp(before, vertices, sizeof(GDBVertex) * old) == 0;
    // An appended vertex changes only the new last segment.
    if (appended)
      MarkChanged(vertices + count - 2, 2);
    else
      MarkChanged(before, old);
  }
  GDBShape* oldShape = nullptr;
  const int d = activeVertex;
  int next = d;
  // With undo the active vertex follows the edit, judged by the count alone. If it was 3, one
  // vertex fewer makes it 2, one more makes it 4 and another count leaves it at 3; no vertices at
  // all give -1. Without undo it is not touched.
  if (withUndo) {
    oldShape = GDBGetShape(layer, id);
    if (count == 0)
      next = -1;
    else if (count == old - 1)
      next = d <= 0 ? 0 : d - 1;
    else if (count == old + 1)
      next = d == -1 ? 0 : d + 1;
    else
      next = d == -1 ? 0 : d;
    // An index past the new end goes back to the first vertex.
    if (count > 0 && next >= count) next = 0;
  }
  GDBSetVertices(layer, id, count, vertices);
  if (withUndo) {
    activeVertex = next;
    // The old shape was copied before the change and the new one is copied after it. The step also
    // keeps the active vertex of both sides, which UndoGroup and RedoGroup set again.
    AddUndoStep(id, group, oldShape, GDBGetShape(layer, id), d, next, "Changed vertices");
  }
  SendEvent(new WDataChangeEvent(this));
  // The area left was marked before the change and the area taken is marked now, so both get
  // repainted. An appended vertex was already covered by its segment.
  if (!appended) MarkChanged(vertices, count);
}

void GDBVecData::SetFieldValue(const int* ids, int count, int field, const GDBField* value, int withUndo, int group) {
  modified = 1;
  for (int i = 0; i < count; i++) {
    // The copy has to be made before the value is set, or undo would bring back the new value.
    GDBShape* oldShape = withUndo ? GDBGetShape(layer, ids[i]) : nullptr;
    GDBSetFieldValue(layer, ids[i], field, *value);
    if (withUndo)
      AddUndoStep(ids[i], group, oldShape, GDBGetShape(layer, ids[i]), activeVertex, activeVertex,
                  "Changed field values");
  }
  SendEvent(new WAttrChangeEvent(this));
}

int GDBVecData::CreateShape(int id, int withUndo, int group) {
  modified = 1;
  const int created = GDBCreateShape(layer, id);
  // The missing old shape tells undo to delete the shape again. A failed creation, -1, records no
  // step.
  if (withUndo && created != -1)
    AddUndoStep(created, group, nullptr, GDBGetShape(layer, created), -1, -1, "Created new shape");
  return created;
}

void GDBVecData::DeleteShapes(const int* ids, int count, int withUndo, int group) {
  modified = 1;
  // The batch joins the areas of the deleted shapes, so the views get one change event and not one
  // for each shape.
  BeginChangeBatch();
  for (int i = 0; i < count; i++) {
    // Both the copy for undo and the marked area are taken from the shape while it still exists,
    // so the deletion comes last.
    if (withUndo) AddUndoStep(ids[i], group, GDBGetShape(layer, ids[i]), nullptr, activeVertex, -1, "Deleted shape");
    int n = 0;
    const GDBVertex* vertices = GDBGetVerticesRef(layer, ids[i], &n);
    MarkChanged(vertices, n);
    GDBDeleteShape(layer, ids[i]);
  }
  EndChangeBatch();
  SendEvent(new WDataChangeEvent(this));
}

void GDBVecData::SetShape(int id, const GDBShape* shape, int withUndo, int group) {
  modified = 1;
  GDBShape* oldShape = withUndo ? GDBGetShape(layer, id) : nullptr;
  GDBSetShape(layer, id, shape);
  // The shape passed in stays the caller's, and the undo buffer frees what it holds, so it is
  // given a copy.
  if (withUndo) AddUndoStep(id, group, oldShape, GDBShapeCopy(layer, shape), activeVertex, -1, "Changed shape");
  MarkChanged(shape->pasVertices, shape->nVertices);
  SendEvent(new WDataChangeEvent(this));
}

// Puts one side of an undo step into the layer, for undo and redo alike. Null means that the shape
// did not exist on that side, so it is deleted; an existing shape is overwritten, and a missing
// one is brought back under the same id.
void GDBVecData::ApplyShape(int id, const GDBShape* shape) {
  int n = 0;
  const GDBVertex* vertices = GDBGetVerticesRef(layer, id, &n);
  // The vertices about to be replaced are marked first, as their place needs repainting too.
  MarkChanged(vertices, n);
  const bool exists = GDBGetShapeRef(layer, id) != nullptr;
  if (!shape) {
    if (exists) GDBDeleteShape(layer, id);
  } else if (exists) {
    GDBSetShape(layer, id, shape);
  } else {
    GDBUnDeleteShape(layer, id, shape);
  }
  if (shape) MarkChanged(shape->pasVertices, shape->nVertices);
}

// Walks back from currentStep while the group number stays the same. With steps of groups 1, 2, 2
// and currentStep 2, steps 2 and 1 are taken back and currentStep ends at 0. The steps stay in the
// buffer for RedoGroup until a new edit is recorded.
int GDBVecData::UndoGroup() {
  UndoBuffer_t* buffer = undoBuffer;
  if (!buffer || buffer->currentStep < 0) return 0;
  modified = 1;
  BeginChangeBatch();
  const int group = buffer->steps[buffer->currentStep].group;
  while (buffer->currentStep >= 0 && buffer->steps[buffer->currentStep].group == group) {
    const UndoStep_t& step = buffer->steps[buffer->currentStep];
    ApplyShape(step.shapeId, step.oldShape);
    // The steps run backwards, so the vertex left at the end is the one from before the group's
    // first step.
    activeVertex = step.a;
    buffer->currentStep--;
  }
  EndChangeBatch();
  SendEvent(new WDataChangeEvent(this));
  return 1;
}

int GDBVecData::RedoGroup() {
  UndoBuffer_t* buffer = undoBuffer;
  if (!buffer || buffer->currentStep + 1 >= buffer->stepCount) return 0;
  modified = 1;
  BeginChangeBatch();
  const int group = buffer->steps[buffer->currentStep + 1].group;
  while (buffer->currentStep + 1 < buffer->stepCount && buffer->steps[buffer->currentStep + 1].group == group) {
    // currentStep names a step already in effect, so it moves on first and then the step it
    // reaches is applied.
    const UndoStep_t& step = buffer->steps[++buffer->currentStep];
    ApplyShape(step.shapeId, step.newShape);
    activeVertex = step.b;
  }
  EndChangeBatch();
  SendEvent(new WDataChangeEvent(this));
  return 1;
}

int* GDBVecData::GetActiveEntities(int* count) const {
  *count = static_cast<int>(activeIds.size());
  if (activeIds.empty()) return nullptr;
  // Allocated with malloc, so the caller releases it with free.
  auto* ids = static_cast<int*>(std::malloc(sizeof(int) * activeIds.size()));
  std::memcpy(ids, activeIds.data(), sizeof(int) * activeIds.size());
  return ids;
}

void GDBVecData::SetActiveEntities(const int* ids, int count) {
  // Only choosing the same single shape again is skipped; an equal list of several shapes is drawn
  // and announced anew.
  if (count == 1 && activeIds.size() == 1 && activeIds[0] == ids[0]) return;
  // The old shapes are drawn with flag 0 while activeIds still lists them, and the new ones with
  // flag 1 once the list is replaced.
  for (auto& entry : views) {
    entry.second->UnmarkActiveVertex();
    entry.second->DrawShapes(activeIds.data(), static_cast<int>(activeIds.size()), 0);
  }
  Debug("&&&&&&& Undrawining %d\n", static_cast<int>(activeIds.size()));
  const int oldFirst = activeIds.empty() ? -1 : activeIds[0];
  const bool hadAny = !activeIds.empty();
  // The ids must not point into activeIds itself, since the list is rewritten here.
  if (count <= 0)
    activeIds.clear();
  else
    activeIds.assign(ids, ids + count);
  if (hadAny && !activeIds.empty()) Debug("Setting Active Entity from %d -> %d\n", oldFirst, activeIds[0]);
  // The vertex index counted in the former first shape and means nothing for the new one.
  activeVertex = -1;
  for (auto& entry : views) entry.second->DrawShapes(activeIds.data(), static_cast<int>(activeIds.size()), 1);
  SendEvent(new WAEntChangeEvent(this));
}

void GDBVecData::SetActiveVertex(int vertex) {
  if (vertex == -1) {
    for (auto& entry : views) entry.second->UnmarkActiveVertex();
    activeVertex = -1;
  } else {
    // The index counts in the first active shape, so without one there is no vertex to choose.
    if (vertex == activeVertex || activeIds.empty()) return;
    Debug("Setting Active vertex %d ->%d\n", activeVertex, vertex);
    activeVertex = vertex;
    int n = 0;
    const GDBVertex* vertices = GDBGetVerticesRef(layer, activeIds[0], &n);
    if (vertex < 0 || vertex >= n)
      Debug("Invalid Active Vertex Box Id:%d%d %d\n", activeIds[0], vertex, n);
    else if (vertexBoxesShown)
      for (auto& entry : views) entry.second->MarkActiveVertex(&vertices[vertex]);
  }
  SendEvent(new WVertexChangeEvent(this));
}

void GDBVecData::BeginChangeBatch() { batchDepth++; }

void GDBVecData::EndChangeBatch() {
  // Batches nest, and just the outermost end sends the gathered area. The depth does not go below
  // 0.
  if (batchDepth > 0) batchDepth--;
  if (batchDepth > 0) {
    Debug("$$$ Skipping Flush %d\n", batchDepth);
    return;
  }
  Debug("Flushing Data Change Events\n");
  if (AllZero(pendingMin) && AllZero(pendingMax)) return;
  const GDBVertex minimum = pendingMin, maximum = pendingMax;
  // The box is emptied before the event is sent, so areas marked from then on start a new one.
  pendingMin = pendingMax = GDBVertex{0, 0, 0};
  SendExtents(minimum, maximum);
}

void GDBVecData::MarkChanged(const GDBVertex* vertices, int count) {
  if (!vertices || count <= 0) return;
  if (batchDepth > 0) {
    // An empty box starts at the first vertex and not at zero; otherwise vertices between 500 and
    // 600 would give a box reaching from 0 to 600.
    if (AllZero(pendingMin) && AllZero(pendingMax)) pendingMin = pendingMax = vertices[0];
    GDBFindExtents2(vertices, count, &pendingMin, &pendingMax);
    return;
  }
  // Outside a batch the area goes out at once, as an event of its own.
  GDBVertex minimum, maximum;
  GDBFindExtents(vertices, count, &minimum, &maximum);
  SendExtents(minimum, maximum);
}

void GDBVecData::SendExtents(const GDBVertex& minimum, const GDBVertex& maximum) {
  auto* event = new WVecDataChangeEvent;
  event->object = this;
  event->first = minimum;
  event->second = maximum;
  SendEvent(event);
}

ARTStyleList_t* GDBVecData::RepresentationTable() {
  ARTStyleList_t* table = GDBGetRepTable(layer);
  if (!table) {
    // The layer keeps a copy of what it is given.
    ARTStyleList_t* empty = ARTAllocStyleList();
    GDBSetRepTable(layer, empty);
    ARTDestroyStyleList(empty);
    // The layer's copy is the table to hand out, so it is read again after each GDBSetRepTable.
    table = GDBGetRepTable(layer);
  }
  // Sizes in paper units are converted once: the table is stored back as ground units, so later
  // calls skip this step.
  if (table && table->units.type == ART_UNITS_PAPER) {
    ARTPaperGroundConv(table, 1);
    table->units.type = ART_UNITS_GROUND;
    GDBSetRepTable(layer, table);
    table = GDBGetRepTable(layer);
  }
  return table;
}

int GDBVecData::CanProjectInto(const Georef_t* target) const {
  // A single point decides: the first vertex of the first shape, or (0, 1) if there is none. The
  // transformed coordinates are dropped and only success or failure is returned.
  double x = 0, y = 1;
  const int first = GDBGetFirst(layer);
  int n = 0;
  if (const GDBVertex* v = first != -1 ? GDBGetVerticesRef(layer, first, &n) : nullptr; v && n > 0) {
    x = v[0].x;
    y = v[0].y;
  }
  double outX = 0, outY = 0;
  return GeorefToGeoref(georef, x, y, target, &outX, &outY);
}
