// The vector tools manager with its entity editors and vertex navigation, the base of the tool modes that
// keeps the window's buttons in step, and the find tool. The other editing tools live beside it.
#include "cv/editing/pedvectortools.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/entityeditor.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "wux/display.h"

namespace {

// A find rectangle smaller than this in both directions is a click.
constexpr double kFindWindowMinimum = 20.0;
constexpr int kShiftState = 1;
constexpr int kControlState = 4;

// The modifiers are compared whole, not masked: 1 gives 1 and 4 gives 2, while shift and control
// together, 5, give 0 just as no modifier does.
int NodeSelectMode(int modifiers) { return modifiers == kShiftState ? 1 : modifiers == kControlState ? 2 : 0; }

// A tool of the manager, a child of the machine under its own name.
// The manager tells of its tools' mode changes as its own.
void RelayEnteringCB(XOMEvent* event) {
  // The target is the manager because MakeTool hands it over as such when it adds the callback, so
  // the cast holds only for callbacks added there.
  auto* manager = static_cast<PEDVectorToolsMgr*>(event->GetTarget());
  manager->SendEvent(new PEDEnteringModeEvent(manager));
}

void RelayLeavingCB(XOMEvent* event) {
  auto* manager = static_cast<PEDVectorToolsMgr*>(event->GetTarget());
  manager->SendEvent(new PEDLeavingModeEvent(manager));
}

// The pointer is stored nowhere here: later code reaches the tool as a child of the machine. Both
// callbacks carry the manager as a raw target, so they have to come off before the manager goes,
// which its destructor sees to.
template <class Tool>
void MakeTool(FSMPED* machine, PEDVectorToolsMgr* manager, const char* base) {
  char name[160];
  manager->ToolName(base, name, sizeof name);
  Tool* tool = new Tool(machine, name, manager);
  tool->AddCallback(PEDEnteringModeEvent::Code, RelayEnteringCB, EvUrgent, manager, nullptr);
  tool->AddCallback(PEDLeavingModeEvent::Code, RelayLeavingCB, EvUrgent, manager, nullptr);
}

// The result may be null, so callers test it before use.
SelectionsBoundingBox* ViewSelectionBox() { return GetSelectionsBoundingBox(TYRNGetActiveWUXView()); }

}  // namespace

// ------------------------------------------------------------ PEDVectorToolsMgr

PEDVectorToolsMgr::PEDVectorToolsMgr(FSMPED* owner, const PEDVectorToolButtons* table) : machine(owner) {
  // The table is copied, so the caller's struct may go afterwards, but the window and functions it
  // names must stay valid. Each function in it may be null and is tested before the call.
  if (table) buttons = *table;
  BuildVectorTools();
}

// The machine can hold the tools of several managers, hence the test on GetManager. The editors
// are owned and deleted here, while the selection node belongs to the map and only loses our
// callbacks.
PEDVectorToolsMgr::~PEDVectorToolsMgr() {
  // The tools outlive us as children of the machine; they forget us.
  if (machine)
    for (int i = 0; i < machine->GetChildCount(); ++i)
      if (auto* tool = dynamic_cast<PEDVectorTools*>(machine->GetChild(i)))
        if (tool->GetManager() == this) {
          tool->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
          tool->ForgetManager();
        }
  if (selectionNode) selectionNode->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete nodeEditor;
  delete splitEditor;
  delete joinMergeEditor;
  delete extentSnapEditor;
}

// Null when there is no application or when its active map is not a TYRNMap.
TYRNMap* PEDVectorToolsMgr::ActiveMap() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
}

// The manager's address in the name keeps the tools of two managers on one machine apart. The same
// base gives the same name for as long as the manager lives, so a tool can be looked up by
// building its name again.
void PEDVectorToolsMgr::ToolName(const char* base, char* out, int size) const {
  std::snprintf(out, static_cast<size_t>(size), "%s-%p", base, static_cast<const void*>(this));
}

// Without a machine there is nothing to own the tools, and none are made. The constructor calls
// this once; another call would add a second set under the same names.
void PEDVectorToolsMgr::BuildVectorTools() {
  if (!machine) return;
  machine->Debug("PEDVectorToolsMgr::BuildVectorTools()\n");
  MakeTool<PEDFind>(machine, this, "PEDFind");
  MakeTool<PEDAddVertex>(machine, this, "PEDAddVertex");
  MakeTool<PEDJoin>(machine, this, "PEDJoin");
  MakeTool<PEDJoinPolygon>(machine, this, "PEDJoinPolygon");
  MakeTool<PEDSplit>(machine, this, "PEDSplit");
  MakeTool<PEDSplitPolygon>(machine, this, "PEDSplitPolygon");
  MakeTool<PEDSnap>(machine, this, "PEDSnap");
  MakeTool<PEDMerge>(machine, this, "PEDMerge");
  MakeTool<PEDBreak>(machine, this, "PEDBreak");
}

// Brings the cached node in line with the active map and returns it, null without a map. Ring,
// RingCount and MoveCursorTo read the cached pointer directly, so a path that may follow a change
// of map has to call this first.
SelectionNode* PEDVectorToolsMgr::GetSelectionNode() {
  TYRNMap* map = ActiveMap();
  SelectionNode* current = map ? map->GetSelectionNode() : nullptr;
  if (current != selectionNode) {
    // The callbacks follow the active map's vertex selection.
    if (selectionNode) selectionNode->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The destroy callback clears the cached pointer; without it the next change of map would call
    // RemoveCallback on a node that no longer exists.
    if (current) {
      current->AddCallback(WObjectDestroyEvent::Code, SelectionNodeGoneCB, EvImmediate, this, nullptr);
      current->AddCallback(JSelectedVertexChangedEvent::Code, SelectedVertexChangedCB, EvUrgent, this, nullptr);
    }
  }
  selectionNode = current;
  // The editors are made once, on the first node seen, and are null until then. When the node
  // changes later they keep the old one until BindEditors runs.
  if (selectionNode && !editorsCreated) {
    nodeEditor = new NodeEditor(selectionNode);
    splitEditor = new SplitEditor(selectionNode);
    joinMergeEditor = new JoinMergeEditor(selectionNode);
    extentSnapEditor = new ExtentSnapEditor(selectionNode);
    editorsCreated = 1;
  }
  return selectionNode;
}

// Points the existing editors at the current node, which may be null. GetSelectionNode comes first
// because it may only now create them.
void PEDVectorToolsMgr::BindEditors() {
  SelectionNode* node = GetSelectionNode();
  if (nodeEditor) nodeEditor->SetSelectionNode(node);
  if (splitEditor) splitEditor->SetSelectionNode(node);
  if (joinMergeEditor) joinMergeEditor->SetSelectionNode(node);
  if (extentSnapEditor) extentSnapEditor->SetSelectionNode(node);
}

void PEDVectorToolsMgr::SelectionNodeGoneCB(XOMEvent* event) {
  static_cast<PEDVectorToolsMgr*>(event->GetTarget())->selectionNode = nullptr;
}

// Lets the cursor follow a vertex selection made elsewhere, but only while exactly one vertex is
// selected; with several there is no single place to go. It moves the cursor only and leaves
// currentVertex and currentRing as they were.
void PEDVectorToolsMgr::SelectedVertexChangedCB(XOMEvent* event) {
  auto* self = static_cast<PEDVectorToolsMgr*>(event->GetTarget());
  SelectionNode* node = self->selectionNode;
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data || node->GetShapeId() < 0 || node->CountSelectedNodes() != 1) return;
  int count = 0;
  const GDBVertex* vertices = GDBGetVerticesRef(data, node->GetShapeId(), &count);
  // The index counts through the vertex array of the whole shape, not within one ring, so it is
  // checked against the total count.
  const int index = static_cast<JSelectedVertexChangedEvent*>(event)->vertexIndex;
  if (vertices && index >= 0 && index < count) self->MoveCursorTo(vertices[index]);
}

// Gives the ring of the selected shape as a shape of its own, whose vertices count from 0. Null
// without a layer, without a shape or for a negative ring, so the start value -1 of currentRing is
// harmless here.
const GDBShape* PEDVectorToolsMgr::Ring(int ring) const {
  TYRNMapVectorLayer* layer = selectionNode ? selectionNode->GetLayer() : nullptr;
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  GDBShape* shape =
      data && selectionNode->GetShapeId() >= 0 ? GDBGetShapeRef(data, selectionNode->GetShapeId()) : nullptr;
  return shape && ring >= 0 ? GDBGetRingRef(data, shape, ring, nullptr) : nullptr;
}

// Zero when no shape is selected, so loops over the rings simply do not run.
int PEDVectorToolsMgr::RingCount() const {
  TYRNMapVectorLayer* layer = selectionNode ? selectionNode->GetLayer() : nullptr;
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  GDBShape* shape =
      data && selectionNode->GetShapeId() >= 0 ? GDBGetShapeRef(data, selectionNode->GetShapeId()) : nullptr;
  return shape ? GDBGetRingCount(data, shape, nullptr) : 0;
}

// The application's cursor lives in paper coordinates, the vertices in those of the layer.
// LocateCursor makes the opposite conversion.
void PEDVectorToolsMgr::MoveCursorTo(const GDBVertex& vertex) const {
  TYRNMapVectorLayer* layer = selectionNode ? selectionNode->GetLayer() : nullptr;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  TKVApp* app = GetTKVApp();
  if (!area || !app) return;
  double px = 0, py = 0;
  area->LayerGeorefToPaper(layer, vertex.x, vertex.y, &px, &py);
  app->SetCursorPosition(px, py);
}

// Works out afresh what lies under the cursor. The state is cleared first, so each early return
// leaves "nowhere": -1 for vertex and ring and both flags 0. Vertices are tried before segments,
// because a vertex also lies on the segments that meet in it.
void PEDVectorToolsMgr::LocateCursor() {
  currentVertex = currentRing = -1;
  onSegment = onVertex = 0;
  SelectionNode* node = GetSelectionNode();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  TKVApp* app = GetTKVApp();
  double px = 0, py = 0;
  if (!layer || !layer->GetArea() || node->GetShapeId() < 0 || !TYRNGetActiveWUXView() || !app ||
      !app->GetCursorPosition(&px, &py))
    return;
  int index = -1, ring = -1;
  if (node->FindNodeAt(px, py, &index, &ring)) {
    onVertex = 1;
    currentVertex = index;
    currentRing = ring;
    return;
  }
  // No vertex is near: the point goes into layer coordinates to be compared with the segments.
  GDBVertex p{};
  layer->GetArea()->PaperToLayerGeoref(px, py, layer, &p.x, &p.y);
  const int rings = RingCount();
  for (int r = 0; r < rings; ++r) {
    const GDBShape* view = Ring(r);
    // Segment i runs from vertex i to i + 1, so a ring of 5 vertices is tested for i from 0 to 3
    // and a ring of one vertex not at all.
    for (int i = 0; view && i + 1 < view->nVertices; ++i)
      if (IsOnTheLine(&view->pasVertices[i], &view->pasVertices[i + 1], &p)) {
        // On a segment currentVertex holds the vertex it starts from. The step methods count on
        // this.
        currentVertex = i;
        currentRing = r;
        onSegment = 1;
        return;
      }
  }
}

// Renews onVertex only. The index and ring found are dropped, and currentVertex, currentRing and
// onSegment keep what the last locating or step put there.
int PEDVectorToolsMgr::IsCursorOnVertex() {
  SelectionNode* node = GetSelectionNode();
  TKVApp* app = GetTKVApp();
  double px = 0, py = 0;
  int index = -1, ring = -1;
  onVertex = node && TYRNGetActiveWUXView() && app && app->GetCursorPosition(&px, &py) &&
             node->FindNodeAt(px, py, &index, &ring);
  return onVertex;
}

// Turns an index counted through the whole shape into a ring and an index within it. With rings of
// 5 and 4 vertices, index 6 is not below 5, becomes 1 and ends as vertex 1 of ring 1. The last
// ring takes whatever remains without a range check, so the index must lie within the shape.
void PEDVectorToolsMgr::SetCurrentVertex(int index) {
  const int rings = RingCount();
  for (int r = 0; r < rings; ++r) {
    const GDBShape* view = Ring(r);
    const int n = view ? view->nVertices : 0;
    if (index < n || r == rings - 1) {
      currentRing = r;
      currentVertex = index;
      break;
    }
    index -= n;
  }
  onVertex = 1;
}

// The layer and shape come from the node editor, where -1 stands for none; in that case nothing is
// selected. The vertex counts within the given ring.
void PEDVectorToolsMgr::SelectVertex(int vertex, int ring) {
  SelectorAbstract* selector = TYRNGetMapSelector(ActiveMap());
  if (selector && nodeEditor && nodeEditor->GetLayerId() != -1 && nodeEditor->GetShapeId() != -1)
    selector->SelectNode(nodeEditor->GetLayerId(), nodeEditor->GetShapeId(), vertex, ring, 0, 0);
}

// GetSelectionNode is called for its effect as well: it refreshes the cached node that Ring reads.
void PEDVectorToolsMgr::GoToStartVertex() {
  const GDBShape* view = GetSelectionNode() ? Ring(0) : nullptr;
  if (!view || view->nVertices <= 0) return;
  MoveCursorTo(view->pasVertices[0]);
  SetCurrentVertex(0);
  SelectVertex(currentVertex, currentRing);
}

// The end is the last vertex of the last ring. On a closed ring that is the copy of its first
// vertex, so the cursor lands on the same point as the start.
void PEDVectorToolsMgr::GoToEndVertex() {
  const int rings = GetSelectionNode() ? RingCount() : 0;
  const GDBShape* view = rings ? Ring(rings - 1) : nullptr;
  if (!view || view->nVertices <= 0) return;
  MoveCursorTo(view->pasVertices[view->nVertices - 1]);
  currentRing = rings - 1;
  currentVertex = view->nVertices - 1;
  onVertex = 1;
  SelectVertex(currentVertex, currentRing);
}

// Common gate of the steps: the cursor must be on a vertex now, or have been on a segment when
// last located. On a vertex the stored currentVertex is used as it stands; otherwise the position
// is located again. A true result also means that Ring(currentRing) is not null, which lets the
// callers use it untested.
int PEDVectorToolsMgr::StartStep() {
  const int wasOnSegment = onSegment;
  if (!IsCursorOnVertex() && !wasOnSegment) return 0;
  if (!onVertex) LocateCursor();
  return currentVertex >= 0 && currentRing >= 0 && Ring(currentRing);
}

// A closed shape of one ring repeats its first vertex at the end: the
// steps round the ring skip the copy.
static int IsClosedSingleRing(SelectionNode* node, int rings) {
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  GDBShape* shape = data ? GDBGetShapeRef(data, node->GetShapeId()) : nullptr;
  return rings == 1 && shape && GDBIsShapeClosed(data, shape);
}

// Goes on within the ring, then to the start of the next ring, then round a closed single ring.
// From a segment the increment lands on its end, since currentVertex is the segment's start.
void PEDVectorToolsMgr::GoToNextVertex() {
  if (!StartStep()) return;
  const int rings = RingCount();
  const int n = Ring(currentRing)->nVertices;
  if (currentVertex < n - 1) {
    ++currentVertex;
  } else if (currentRing < rings - 1) {
    ++currentRing;
    currentVertex = 0;
  } else if (IsClosedSingleRing(selectionNode, rings) && n > 1) {
    // In a closed ring of 5 vertices number 4 repeats number 0, so the step from 4 goes to 1;
    // going to 0 would leave the cursor on the same point.
    currentVertex = 1;
  } else {
    // The end of an open shape, or of the last of several rings: cursor and selection stay as they
    // are.
    return;
  }
  MoveCursorTo(Ring(currentRing)->pasVertices[currentVertex]);
  onVertex = 1;
  SelectVertex(currentVertex, currentRing);
}

void PEDVectorToolsMgr::GoToPreviousVertex() {
  if (!StartStep()) return;
  const int rings = RingCount();
  // From within a segment the previous vertex is the segment's start, which currentVertex already
  // holds. Stepping back here would skip it.
  if (onVertex) {
    if (currentVertex > 0) {
      --currentVertex;
    } else if (currentRing > 0) {
      --currentRing;
      currentVertex = Ring(currentRing)->nVertices - 1;
    } else if (IsClosedSingleRing(selectionNode, rings) && Ring(0)->nVertices > 2) {
      // The mirror of the forward case: in a closed ring of 5 vertices the step back from 0 goes
      // to 3, because 4 is the same point as 0.
      currentVertex = Ring(0)->nVertices - 2;
    } else {
      return;
    }
  }
  MoveCursorTo(Ring(currentRing)->pasVertices[currentVertex]);
  onVertex = 1;
  SelectVertex(currentVertex, currentRing);
}

// Puts the cursor halfway along the segment that starts at the current vertex: between (0, 0) and
// (10, 4) it goes to (5, 2).
void PEDVectorToolsMgr::GoToMidVertex() {
  if (!StartStep()) return;
  const GDBShape* view = Ring(currentRing);
  // The last vertex of a ring starts no segment, so there is no middle to go to.
  if (currentVertex >= view->nVertices - 1) return;
  const GDBVertex& a = view->pasVertices[currentVertex];
  const GDBVertex& b = view->pasVertices[currentVertex + 1];
  MoveCursorTo(GDBVertex{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, 0.0});
  // The cursor now stands between two vertices, so none stays selected. The flags change to "on a
  // segment" with currentVertex still its start, which lets a following step go to either end.
  if (selectionNode) selectionNode->RemoveSelectedNodes();
  onSegment = 1;
  onVertex = 0;
}

// Does nothing unless the machine's current mode is one of the vector tools.
void PEDVectorToolsMgr::ToggleShowVertices() {
  SelectionNode* node = GetSelectionNode();
  if (!node || !machine || !dynamic_cast<PEDVectorTools*>(machine->GetCurrentMode())) return;
  if (node->GetShowVertices()) {
    if (buttons.setShowVerticesSensitive) buttons.setShowVerticesSensitive(buttons.window, 1);
    node->SetShowAllNodes(0);
  } else {
    if (buttons.setShowVerticesPressed) buttons.setShowVerticesPressed(buttons.window, 1);
    node->SetShowAllNodes(1);
  }
}

// ------------------------------------------------------------ PEDVectorTools

PEDVectorTools::PEDVectorTools(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDMode(machine, name), manager(owner) {
  // The static's initializer runs once, when the first tool of any kind is constructed; later
  // tools skip it.
  static const int registered = [] {
    RegisterVectorToolModes();
    return 1;
  }();
  (void)registered;
}

PEDVectorTools::~PEDVectorTools() { DiscardFindRectangle(); }

// More than a getter: each call goes through GetSelectionNode and so may move the callbacks to
// another map's node. Null when the tool has no manager, so callers test the result.
SelectionNode* PEDVectorTools::Node() { return manager ? manager->GetSelectionNode() : nullptr; }

void PEDVectorTools::SetToolSensitive(int index, int sensitive) {
  const PEDVectorToolButtons* b = manager ? &manager->GetButtons() : nullptr;
  if (b && b->setToolSensitive) b->setToolSensitive(b->window, index, sensitive);
}

void PEDVectorTools::SetToolPressed(int index, int pressed) {
  const PEDVectorToolButtons* b = manager ? &manager->GetButtons() : nullptr;
  if (b && b->setToolPressed) b->setToolPressed(b->window, index, pressed);
}

// The pointer has to become null because it doubles as the sign that a find rectangle is being
// drawn; the mouse handlers of PEDFind branch on it.
void PEDVectorTools::DiscardFindRectangle() {
  if (findRectangle) findRectangle->Reset();
  delete findRectangle;
  findRectangle = nullptr;
}

// Derived tools run this as the common part of their own entry. The event sent at the end reaches
// the manager's listeners through the relay that MakeTool added.
void PEDVectorTools::EnteringMode() {
  Debug("PEDVectorTools::EnteringMode()\n");
  PEDMode::EnteringMode();
  SelectionNode* node = Node();
  // LeavingMode sets this mark when the tools are left for another kind of mode. The selection may
  // have changed since, so it is checked again before a tool works on it.
  if (manager && manager->GetFlushPending()) {
    FlushSelectionIfNeeded();
    manager->SetFlushPending(0);
  }
  // Highlighting stays on while one vector tool follows another, so only the first one switches it
  // on.
  if (node && !node->GetHighlighting()) {
    node->SetHighlighting(1);
    node->HighlightAllNodes();
  }
  SendEvent(new PEDEnteringModeEvent(this));
}

// Runs in two depths: moving to another vector tool only drops the find rectangle, while leaving
// the tools altogether also takes off the highlighting and releases the buttons.
void PEDVectorTools::LeavingMode() {
  Debug("PEDVectorTools::LeavingMode()\n");
  PEDMode::LeavingMode();
  DiscardFindRectangle();
  FSMPED* machine = GetMachine();
  PEDMode* next = machine ? machine->GetCurrentMode() : nullptr;
  // The shared state stays when a different vector tool takes over. If the machine still names
  // this tool as its current mode, that is no takeover and the full path runs.
  if (!TYRNGetActiveWUXView() || (next != this && dynamic_cast<PEDVectorTools*>(next))) return;
  if (manager) manager->SetFlushPending(1);
  if (SelectionsBoundingBox* box = ViewSelectionBox()) box->Recompute();
  if (SelectionNode* node = Node()) {
    node->UnHighlightAllNodes();
    node->SetHighlighting(0);
  }
  ReleaseToolButtons();
  // Comes after the release, so that find remains available as the way back into the tools.
  SetToolSensitive(kVTFind, 1);
}

// The object is only tested for null, which sends the machine back to its default mode. Otherwise
// the editors are bound to the node of the active map, whatever object was passed.
void PEDVectorTools::ActivateObject(TYRNObject* object) {
  if (!object) {
    if (FSMPED* machine = GetMachine()) machine->InstallDefault(1, 1);
    return;
  }
  if (manager) manager->BindEditors();
}

// Locating the cursor again sets the vertex or segment from which the next vertex step starts.
int PEDVectorTools::RightButtonReleased(TKVMouseButtonEvent* event) {
  const int result = PEDMode::RightButtonReleased(event);
  if (manager) manager->LocateCursor();
  return result;
}

// The rectangle and the selection node are told before the base class, here and in
// CompletedRefresh alike.
void PEDVectorTools::ImpendingRefresh(XOMRect* rect) {
  if (findRectangle) findRectangle->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  if (SelectionNode* node = Node()) node->OnImpendingRefresh();
  PEDMode::ImpendingRefresh(rect);
}

void PEDVectorTools::CompletedRefresh(XOMRect* rect) {
  if (findRectangle) findRectangle->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  if (SelectionNode* node = Node()) node->OnCompletedRefresh(GetScrollX(), GetScrollY());
  PEDMode::CompletedRefresh(rect);
}

// Empties the selection of each vector layer in the active map. The array from GetVectorLayers is
// ours to delete, hence the unique_ptr; the layers in it are not.
void PEDVectorTools::FlushSelection() {
  Debug("PEDVectorTools::FlushSelection()\n");
  TYRNMap* map = PEDVectorToolsMgr::ActiveMap();
  SelectionNode* node = Node();
  if (!map) return;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]);
    Selection* selection = layer ? layer->GetSelection() : nullptr;
    if (!selection || selection->GetCount() == 0) continue;
    selection->Clear();
    // Shape -1 stands for none, so the node lets go of a shape that is no longer selected.
    if (node) node->Update(-1, layer);
  }
}

// Keeps the selection only if it comes down to one shape the tools can work on: each layer with a
// selection has exactly one shape, all those layers share one data layer, and the shape belongs to
// no group. Otherwise everything is flushed. The outcome is left in shapeFound, which the mouse
// handlers read, and the buttons are set to match.
void PEDVectorTools::FlushSelectionIfNeeded() {
  Debug("PEDVectorTools::FlushSelectionIfNeeded()\n");
  TYRNMap* map = PEDVectorToolsMgr::ActiveMap();
  int keep = 0;
  if (map) {
    std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
    const GDBLayer_t* shared = nullptr;
    int found = 0;
    int fits = 1;
    for (int i = 0; layers && i < layers->GetCount() && fits; ++i) {
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]);
      Selection* selection = layer ? layer->GetSelection() : nullptr;
      // Layers with nothing selected neither spoil the fit nor count as found.
      if (!selection || selection->GetCount() == 0) continue;
      GDBLayer_t* data = layer->GetGDBLayer();
      // Layers over one data layer announce through one object and count
      // as one.
      if (selection->GetCount() != 1 || (shared && data != shared) || GDBGetGroupId(data, selection->GetShapeId(0)) > 0)
        fits = 0;
      shared = data;
      found = 1;
    }
    // Both are needed: with nothing selected at all fits is still 1, and only found tells that
    // there is no shape to keep.
    keep = fits && found;
  }
  if (keep) {
    UpdateToolButtons();
    shapeFound = 1;
    return;
  }
  FlushSelection();
  ReleaseToolButtons();
  shapeFound = 0;
}

// Selects the shape at a view position and lets FlushSelectionIfNeeded decide whether it may stay.
// A member of a group is refused with a message and leaves shapeFound at 0.
void PEDVectorTools::Find(double x, double y) {
  Debug("PEDVectorTools::Find()\n");
  const int found = SelectAt(x, y, 0, 0);
  // What was picked, before the flush takes a group member away again.
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  const int id = node ? node->GetShapeId() : -1;
  const int member = found > 0 && layer && id >= 0 && GDBGetGroupId(layer->GetGDBLayer(), id) > 0;
  FlushSelectionIfNeeded();
  if (member) {
    // The flush may already have emptied the layer's selection, so the shape is removed only if
    // something is left.
    if (layer->GetSelection() && layer->GetSelection()->GetCount()) layer->RemoveFromSelection(id);
    node->Update(-1, layer);
    ShowMessage("@VALID_ENTITY: You must select a valid entity!");
    shapeFound = 0;
    return;
  }
  if (shapeFound)
    UpdateToolButtons();
  else
    ReleaseToolButtons();
}

// Tries the vertices of the shape being edited first and falls back to picking a shape. A click
// away from the vertices can therefore change the selected shape.
void PEDVectorTools::FindNode(double x, double y, int modifiers) {
  Debug("PEDVectorTools::FindNode()\n");
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  SelectorAbstract* selector = TYRNGetMapSelector(PEDVectorToolsMgr::ActiveMap());
  int picked = 0;
  if (editor && selector && editor->GetLayerId() != -1 && editor->GetShapeId() != -1)
    picked =
        selector->PickNode(x, y, editor->GetLayerId(), editor->GetShapeId(), NodeSelectMode(modifiers), kSelectAnyKind);
  if (!picked) Find(x, y);
}

// Unlike FindNode this has no fallback: a window without vertices does not lead to a search for a
// shape.
void PEDVectorTools::FindNodeWindow(double x1, double y1, double x2, double y2, int modifiers) {
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  SelectorAbstract* selector = TYRNGetMapSelector(PEDVectorToolsMgr::ActiveMap());
  if (editor && selector && editor->GetLayerId() != -1 && editor->GetShapeId() != -1)
    selector->SelectNodesInRect(editor->GetLayerId(), editor->GetShapeId(), x1, y1, x2, y2, NodeSelectMode(modifiers),
                                kSelectAnyKind);
}

void PEDVectorTools::DigitizeFindNodeWindow(TKVMouseButtonEvent* event) {
  Debug("PEDVectorTools::DigitizeFindNodeWindow()\n");
  if (!findRectangle) findRectangle = new DigitizeRectangle(1, 1, nullptr);
  findRectangle->AddViewPoint(event->RasterX, event->RasterY);
  // The pressed corner is kept apart from the rectangle because FindInWindow deletes the rectangle
  // before it searches.
  rectangleX = event->RasterX;
  rectangleY = event->RasterY;
}

// Sets the buttons by the kind of the selected shape and the rights on its layer. Without a shape
// they stay as they are; switching them off is the job of ReleaseToolButtons.
void PEDVectorTools::UpdateToolButtons() {
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  GDBShape* shape = data && node->GetShapeId() >= 0 ? GDBGetShapeRef(data, node->GetShapeId()) : nullptr;
  const PEDVectorToolButtons* b = manager ? &manager->GetButtons() : nullptr;
  if (!b || !shape) return;
  // Closure alone is not enough: in a layer without a RingStart field a closed shape is handled in
  // the branch for open ones below.
  const int closed = GDBIsShapeClosed(data, shape) && GDBGetSystemField(data, "RingStart") != 0;
  const int point = shape->nVertices == 1;
  const int rings = GDBGetRingCount(data, shape, nullptr);
  const int writable = layer->IsWritable();
  const int topoAreas = GDBIsTopoLayer(data) == 2;
  if (point) {
    // The loop starts at 1 here and in the other button loops, so button 0 is left alone.
    for (int i = 1; i < kVTButtonCount; ++i) SetToolSensitive(i, 0);
    if (b->disableVertexButtons) b->disableVertexButtons(b->window);
    return;
  }
  if (b->setVertexButtons) b->setVertexButtons(b->window, 0, 0, 0, 0, 0);
  for (int i = 1; i < kVTButtonCount; ++i) {
    // Off unless a case below allows it. A closed shape gets all tools but join, extend and merge,
    // with split only in the native format; an open one needs a single ring. A read-only layer, a
    // topological layer of areas or an open shape of several rings leaves the buttons off.
    int on = 0;
    if (writable && closed && !topoAreas) {
      if (i == kVTSplit)
        on = fp2type(GDBLayer2fp(data)) == GDB_FORMAT_NATIVE;
      else
        on = i != kVTJoin && i != kVTExtend && i != kVTMerge;
    } else if (writable && !closed && rings == 1) {
      on = !topoAreas;
    }
    SetToolSensitive(i, on);
  }
}

void PEDVectorTools::ReleaseToolButtons() {
  const PEDVectorToolButtons* b = manager ? &manager->GetButtons() : nullptr;
  if (b && b->disableVertexButtons) b->disableVertexButtons(b->window);
  for (int i = 1; i < kVTButtonCount; ++i) SetToolSensitive(i, 0);
}

void PEDVectorTools::EnterTool(int button) {
  // The qualified name bypasses virtual dispatch, so a tool can call EnterTool from its own
  // EnteringMode without ending up there again.
  PEDVectorTools::EnteringMode();
  if (SelectionNode* node = Node()) node->RemoveSelectedNodes();
  // All go off first; the find button is then switched on, so that the user can get from any tool
  // back to selecting. In the opposite order the loop could undo it.
  for (int i = 1; i < kVTButtonCount; ++i) SetToolSensitive(i, 0);
  SetToolPressed(button, 1);
  SetToolSensitive(kVTFind, 1);
  const PEDVectorToolButtons* b = manager ? &manager->GetButtons() : nullptr;
  if (b && b->setVertexButtons) b->setVertexButtons(b->window, 0, 0, 0, 0, 0);
}

void PEDVectorTools::ShowMessage(const char* text) {
  SetMessage(text);
  Debug("Message: <%s>\n", text);
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay()) display->Beep(100);
}

// ------------------------------------------------------------ PEDFind

PEDFind::PEDFind(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDFind", "PEDVectorTools", nullptr);
    return 1;
  }();
  (void)registered;
}

// LeavingMode has normally deleted both and left null, where delete does nothing. This covers a
// tool destroyed while it is still active.
PEDFind::~PEDFind() {
  delete circle;
  delete square;
}

// No node or no layer counts as read-only too, so callers that pass this test have a layer to
// write to. It asks the manager directly since Node() is not const.
int PEDFind::ReadOnly() const {
  SelectionNode* node = manager ? manager->GetSelectionNode() : nullptr;
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  return !layer || !layer->IsWritable();
}

void PEDFind::EnteringMode() {
  pressedVertex = -1;
  pressedRing = -1;
  if (TYRNMap* map = PEDVectorToolsMgr::ActiveMap()) {
    PEDVectorTools::EnteringMode();
    // The base version is named on purpose: PEDFind::ActivateObject calls EnteringMode, and a
    // virtual call here would never end.
    PEDVectorTools::ActivateObject(map);
  }
  SetToolPressed(kVTFind, 1);
  SelectionNode* node = Node();
  const PEDVectorToolButtons* b = manager ? &manager->GetButtons() : nullptr;
  if (node && b && b->setShowVerticesSensitive && !node->GetShowVertices() && node->GetShapeId() >= 0)
    b->setShowVerticesSensitive(b->window, 1);
  // The mode can be entered again without having been left, through ActivateObject, so existing
  // markers are kept rather than leaked.
  if (!circle) circle = new DigitizeCircle(1, 0, 0.7, nullptr);
  if (!square) square = new DigitizeSquare(1, 0, nullptr);
}

void PEDFind::LeavingMode() {
  PEDVectorTools::LeavingMode();
  delete circle;
  delete square;
  // The refresh methods and the destructor test these pointers, so they must not keep the deleted
  // addresses.
  circle = nullptr;
  square = nullptr;
}

void PEDFind::ActivateObject(TYRNObject* object) {
  if (object)
    EnteringMode();
  else
    PEDVectorTools::ActivateObject(object);
}

// The markers exist only between entering and leaving the mode; a refresh at another time finds
// them null.
void PEDFind::ImpendingRefresh(XOMRect* rect) {
  if (circle) circle->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  if (square) square->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  PEDVectorTools::ImpendingRefresh(rect);
}

void PEDFind::CompletedRefresh(XOMRect* rect) {
  if (circle) circle->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  if (square) square->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  PEDVectorTools::CompletedRefresh(rect);
}

// Decides what a drag will do. A press on a vertex prepares a move, a press elsewhere starts a
// find rectangle, and without a selected shape nothing starts here and the release picks one.
int PEDFind::LeftButtonPressed(TKVMouseButtonEvent* event) {
  Debug("PEDFind::LeftButtonPressed()\n");
  SelectionNode* node = Node();
  // The shape may have gone since it was found, for instance through a deletion, so the flag is
  // corrected before it is used.
  if (!node || node->GetShapeId() < 0) shapeFound = 0;
  if (!TYRNGetActiveWUXView() || !shapeFound || findRectangle || !node) return 0;
  double px = 0, py = 0;
  // FindNodeAt works in paper coordinates, while FindNode further down takes the raster position
  // as it is.
  EntityEditor::ViewToPaper(event->RasterX, event->RasterY, &px, &py);
  int index = -1, ring = -1;
  if (node->FindNodeAt(px, py, &index, &ring)) {
    pressedVertex = index;
    pressedRing = ring;
    hit = 1;
    moveVertices = 1;
    // A vertex that is already selected is not picked again, so that several selected vertices can
    // be dragged together.
    if (node->IsNodeSelected(index, ring)) return 0;
    FindNode(event->RasterX, event->RasterY, event->Modifiers);
    // With control held the pick at the press is all: hit at 0 stops both the drag and the second
    // pick in LeftButtonReleased.
    if (event->Modifiers == kControlState) hit = 0;
    return 0;
  }
  if (!event->Modifiers && node->IsOnSelectedNode(event->RasterX, event->RasterY)) {
    hit = 1;
    return 0;
  }
  hit = 0;
  moveVertices = 0;
  DigitizeFindNodeWindow(event);
  return 0;
}

void PEDFind::DragPosition(TKVMouseButtonEvent* event, double* x, double* y) {
  *x = event->RasterX;
  *y = event->RasterY;
  // A failed snap may have changed the position, so the raw mouse position is put back.
  if (!SnapInActiveMapAt(event, x, y, circle, square)) {
    *x = event->RasterX;
    *y = event->RasterY;
  }
}

int PEDFind::LeftDrag(TKVMouseButtonEvent* event) {
  Debug("PEDFind::LeftDrag()\n");
  // The rectangle goes first, as it exists only when the press met no vertex; the drag then
  // stretches it instead of moving anything.
  if (findRectangle) {
    findRectangle->MoveTo(event->RasterX, event->RasterY);
    return 0;
  }
  if (!moveVertices || !shapeFound || !hit) return 0;
  double x = 0, y = 0;
  DragPosition(event, &x, &y);
  MoveDrag(x, y);
  return 0;
}

// Moves the selected vertices by the distance from the last reference point, so the steps of a
// drag add up.
void PEDFind::MoveDrag(double x, double y) {
  if (ReadOnly()) return;
  SelectionNode* node = Node();
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  if (!node || !editor) return;
  // The first reference is the pressed vertex itself, not the mouse. With the vertex at (100, 100)
  // and the press at (103, 101), a drag to (110, 100) moves by (10, 0) and brings the vertex
  // exactly to the target, which snapping depends on. A further drag to (115, 102) moves by (5,
  // 2).
  if (dragStart) {
    dragStart = 0;
    const GDBVertex* v = node->GetVertex(pressedVertex, pressedRing);
    if (v) EntityEditor::LayerToView(node->GetLayer(), *v, &referenceX, &referenceY);
  }
  editor->MoveSelectedVertices(x - referenceX, y - referenceY);
  referenceX = x;
  referenceY = y;
}

int PEDFind::LeftDragReleased(TKVMouseButtonEvent* event) {
  Debug("PEDFind::LeftDragReleased()\n");
  // Moving needs a writable layer, but a find rectangle only selects, so it is let through on a
  // read-only one.
  if (ReadOnly() && !findRectangle) return 0;
  if (findRectangle) {
    FindInWindow(event);
    return 0;
  }
  if (!moveVertices || !hit) return 0;
  double x = 0, y = 0;
  DragPosition(event, &x, &y);
  // The markers are reset after DragPosition, which passes them to the snap once more for the
  // final position.
  if (circle) circle->Reset();
  if (square) square->Reset();
  MoveDrag(x, y);
  if (NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr) {
    // The undo step is opened before ApplyMove, so that the change falls into it.
    EntityEditor::StartUndoStep("@PEDSelMv:Move Selection", Node() ? Node()->GetLayer() : nullptr);
    editor->ApplyMove();
    if (SelectionsBoundingBox* box = ViewSelectionBox()) box->Recompute();
    hit = 0;
    // Makes the next drag take its reference from its own pressed vertex instead of going on from
    // this one.
    dragStart = 1;
  }
  if (manager) manager->LocateCursor();
  return 0;
}

void PEDFind::FindInWindow(TKVMouseButtonEvent* event) {
  const double x1 = rectangleX, y1 = rectangleY;
  const double x2 = event->RasterX, y2 = event->RasterY;
  // The corners are already copied, so the rectangle can go before the search, which then finds no
  // drawing in progress.
  DiscardFindRectangle();
  // One side of 20 or more is enough: 25 by 3 is a window, while 12 by 19 is a click, searched at
  // the point of the press.
  if (std::fabs(x2 - x1) >= kFindWindowMinimum || std::fabs(y2 - y1) >= kFindWindowMinimum)
    FindNodeWindow(x1, y1, x2, y2, event->Modifiers);
  else
    FindNode(x1, y1, event->Modifiers);
}

int PEDFind::LeftButtonReleased(TKVMouseButtonEvent* event) {
  Debug("PEDFind::LeftButtonReleased()\n");
  // A rectangle still here at the release was not consumed by a drag, so this was a plain click
  // away from the vertices and picks a shape.
  if (!shapeFound || findRectangle) {
    DiscardFindRectangle();
    Find(event->RasterX, event->RasterY);
  } else if (hit && moveVertices) {
    // A click on a vertex picks it now. For a vertex that was already selected this is the first
    // pick, as the press left it alone.
    FindNode(event->RasterX, event->RasterY, event->Modifiers);
  }
  if (manager) manager->LocateCursor();
  return 0;
}

// Deletes the selected vertices or, when none is selected, the selected shapes as a whole. Nothing
// happens on a read-only layer.
int PEDFind::DeletePressed(WUXKeyEvent*) {
  Debug("PEDFind::DeletePressed()\n");
  SelectionNode* node = Node();
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  if (ReadOnly() || !node || !editor) return 0;
  if (node->IsNodeSelectionEmpty()) {
    // The box opens the one step the deletion is undone by.
    if (SelectionsBoundingBox* box = ViewSelectionBox()) box->DeleteAllSelection("@PEDDelShape:Delete Shape");
  } else {
    // Opened before the removal, so that undo brings the vertices back.
    EntityEditor::StartUndoStep("@PEDDelNod:Delete Node", node->GetLayer());
    editor->RemoveVertices();
  }
  return 0;
}

// Parents are registered before the classes that name them: PEDVectorTools first, then in the
// table PEDJoin before PEDJoinPolygon and PEDSplit before PEDSplitPolygon. A new entry should keep
// to that order.
void RegisterVectorToolModes() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "PEDVectorTools", "PEDMode", nullptr);
  static const char* const kTools[][2] = {
      {"PEDFind", "PEDVectorTools"}, {"PEDAddVertex", "PEDVectorTools"}, {"PEDJoin", "PEDVectorTools"},
      {"PEDJoinPolygon", "PEDJoin"}, {"PEDSplit", "PEDVectorTools"},     {"PEDSplitPolygon", "PEDSplit"},
      {"PEDSnap", "PEDVectorTools"}, {"PEDMerge", "PEDVectorTools"},     {"PEDBreak", "PEDVectorTools"}};
  for (const auto& tool : kTools) registry->RegisterClass(nullptr, tool[0], tool[1], nullptr);
}
