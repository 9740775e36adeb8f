// The viewer's vector editing tools: edit modes working on exactly one
// selected shape, whose vertices the active map's vertex selection holds.
// The tools manager makes the tools as modes of one viewer's edit-mode
// machine, owns the entity editors that do the geometry, and keeps the
// tool window's buttons in step through the button table the window
// gives it. The find tool selects shapes and vertices by click or
// rectangle, drags the selected vertices and deletes vertices or shapes.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"

#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class DigitizeCircle;
class DigitizePolyline;
class ExtentSnapEditor;
class JoinMergeEditor;
class DigitizeRectangle;
class DigitizeSquare;
class FSMPED;
struct GDBShape;
class NodeEditor;
class SelectionNode;
class SplitEditor;
class TYRNMap;

// Tool-button indexes of the tool window.
enum PEDVectorToolButton {
  kVTFind = 0,
  kVTReverse = 1,
  kVTAddVertex = 2,
  kVTJoin = 3,
  kVTSplit = 4,
  kVTExtend = 5,
  kVTMerge = 6,
  kVTClose = 7,
  kVTMirror = 8,
  kVTRotation = 9,
  kVTBreak = 10,
  kVTButtonCount = 11
};

// What the tools do to the tool window's buttons; the window fills it,
// a missing entry does nothing.
struct PEDVectorToolButtons {
  void* window;
  void (*setToolSensitive)(void* window, int index, int sensitive);
  void (*setToolPressed)(void* window, int index, int pressed);
  void (*setVertexButtons)(void* window, int start, int previous, int mid, int next, int end);
  void (*disableVertexButtons)(void* window);
  void (*setShowVerticesSensitive)(void* window, int sensitive);
  void (*setShowVerticesPressed)(void* window, int pressed);
};

class ZYQ_API PEDVectorToolsMgr : public XOMEvObject {
 public:
  // The tools become children of the machine.
  PEDVectorToolsMgr(FSMPED* machine, const PEDVectorToolButtons* buttons);
  ~PEDVectorToolsMgr() override;
  const char* GetClassName() const override { return "PEDVectorToolsMgr"; }

  // "%s-%p" of the tool's base name and this manager.
  void ToolName(const char* base, char* out, int size) const;
  void BuildVectorTools();
  // The active map's vertex selection, none without an active map; the
  // editors are made on the first call that finds one.
  SelectionNode* GetSelectionNode();
  NodeEditor* GetNodeEditor() const { return nodeEditor; }
  SplitEditor* GetSplitEditor() const { return splitEditor; }
  JoinMergeEditor* GetJoinMergeEditor() const { return joinMergeEditor; }
  ExtentSnapEditor* GetExtentSnapEditor() const { return extentSnapEditor; }
  // Hands the current vertex selection to every editor.
  void BindEditors();
  FSMPED* GetMachine() const { return machine; }
  const PEDVectorToolButtons& GetButtons() const { return buttons; }

  // Set when a vector tool was left for another kind of mode: the next
  // vector tool entered flushes the selection first. One flag per viewer,
  // so that two viewers never flush each other's selection.
  int GetFlushPending() const { return flushPending; }
  void SetFlushPending(int on) { flushPending = on ? 1 : 0; }

  static TYRNMap* ActiveMap();

  // ---- the current vertex of the edited shape, at the viewer cursor ----
  // Finds the vertex, else the segment, of the shape under the cursor.
  void LocateCursor();
  int IsCursorOnVertex();
  // The index counts the vertices of all rings in turn.
  void SetCurrentVertex(int index);
  void SelectVertex(int vertex, int ring);
  void GoToStartVertex();
  void GoToPreviousVertex();
  void GoToMidVertex();
  void GoToNextVertex();
  void GoToEndVertex();
  void ToggleShowVertices();
  int GetCurrentVertex() const { return currentVertex; }
  int GetCurrentRing() const { return currentRing; }
  int GetOnVertex() const { return onVertex; }
  int GetOnSegment() const { return onSegment; }

 private:
  // The edited shape's ring (a view, good until the shape is read again).
  const GDBShape* Ring(int ring) const;
  int RingCount() const;
  void MoveCursorTo(const GDBVertex& vertex) const;
  // Both steps share their start: nothing unless the cursor is on a
  // vertex or was on a segment, and the vertex found again otherwise.
  int StartStep();
  static void SelectedVertexChangedCB(XOMEvent* event);
  static void SelectionNodeGoneCB(XOMEvent* event);

  int32_t currentVertex = -1;
  int32_t currentRing = -1;
  int32_t onSegment = 0;
  int32_t onVertex = 0;
  FSMPED* machine = nullptr;
  PEDVectorToolButtons buttons{};
  SelectionNode* selectionNode = nullptr;
  NodeEditor* nodeEditor = nullptr;
  SplitEditor* splitEditor = nullptr;
  JoinMergeEditor* joinMergeEditor = nullptr;
  ExtentSnapEditor* extentSnapEditor = nullptr;
  int32_t editorsCreated = 0;
  int32_t flushPending = 0;
};

class ZYQ_API PEDVectorTools : public PEDMode {
 public:
  PEDVectorTools(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  ~PEDVectorTools() override;
  const char* GetClassName() const override { return "PEDVectorTools"; }

  void EnteringMode() override;
  void LeavingMode() override;
  void ActivateObject(TYRNObject* object) override;
  int RightButtonReleased(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

  // View positions of the pointer.
  void Find(double x, double y);
  void FindNode(double x, double y, int modifiers);
  void FindNodeWindow(double x1, double y1, double x2, double y2, int modifiers);
  void DigitizeFindNodeWindow(TKVMouseButtonEvent* event);
  void FlushSelection();
  void FlushSelectionIfNeeded();
  void UpdateToolButtons();
  void ReleaseToolButtons();
  void ShowMessage(const char* text);
  // The common entering of the editing tools: the base's, no vertex
  // selected, the other tools released and this tool's button pressed.
  void EnterTool(int button);

  int GetShapeFound() const { return shapeFound; }
  PEDVectorToolsMgr* GetManager() const { return manager; }
  void ForgetManager() { manager = nullptr; }

 protected:
  void SetToolSensitive(int index, int sensitive);
  void SetToolPressed(int index, int pressed);
  SelectionNode* Node();
  void DiscardFindRectangle();

  int32_t shapeFound = 0;
  PEDVectorToolsMgr* manager = nullptr;
  DigitizeRectangle* findRectangle = nullptr;
  double rectangleX = 0.0;
  double rectangleY = 0.0;
};

class ZYQ_API PEDFind : public PEDVectorTools {
 public:
  PEDFind(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  ~PEDFind() override;
  const char* GetClassName() const override { return "PEDFind"; }

  void EnteringMode() override;
  void LeavingMode() override;
  void ActivateObject(TYRNObject* object) override;
  int DeletePressed(WUXKeyEvent* key) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  int LeftDragRightPressed(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int LeftDragRightReleased(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int TwoButtonDrag(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int TwoButtonDragLeftReleased(TKVMouseButtonEvent* event) override { return LeftDragReleased(event); }
  int TwoButtonDragRightReleased(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

 private:
  void MoveDrag(double x, double y);
  void FindInWindow(TKVMouseButtonEvent* event);
  int ReadOnly() const;
  void DragPosition(TKVMouseButtonEvent* event, double* x, double* y);

  double referenceX = 0.0;
  double referenceY = 0.0;
  int32_t pressedVertex = -1;
  int32_t pressedRing = -1;
  int32_t hit = 0;
  int32_t moveVertices = 0;
  int32_t dragStart = 1;
  DigitizeCircle* circle = nullptr;
  DigitizeSquare* square = nullptr;
};

// The circle and square markers that show where the pointer snapped.
struct ZYQ_API PEDSnapMarkers {
  DigitizeCircle* circle = nullptr;
  DigitizeSquare* square = nullptr;
  PEDSnapMarkers() = default;
  ~PEDSnapMarkers() { Destroy(); }
  PEDSnapMarkers(const PEDSnapMarkers&) = delete;
  PEDSnapMarkers& operator=(const PEDSnapMarkers&) = delete;
  void Create();
  void Destroy();
  void Hide();
  void ImpendingRefresh(XOMRect* rect, double sx, double sy);
  void CompletedRefresh(XOMRect* rect, double sx, double sy);
  DigitizePolyline* Circle() const;
  DigitizePolyline* Square() const;
};

// Inserts a vertex where the user clicks on the shape, or from a click on
// an end of a line digitizes a polyline that continues it.
class ZYQ_API PEDAddVertex : public PEDVectorTools {
 public:
  PEDAddVertex(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  ~PEDAddVertex() override;
  const char* GetClassName() const override { return "PEDAddVertex"; }

  void EnteringMode() override;
  void LeavingMode() override;
  int EnterPressed(WUXKeyEvent* key) override;
  int LeftDoubleClick(TKVMouseButtonEvent* event) override;
  int EscapePressed(WUXKeyEvent* key) override;
  int DeletePressed(WUXKeyEvent* key) override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override { return Motion(event); }
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;
  void StartExtension();
  void FinishExtension();

  DigitizePolyline* GetExtension() const { return extension; }

 private:
  void SnapExtensionPoint(TKVMouseButtonEvent* event, double* x, double* y);
  void DropExtension();

  DigitizePolyline* extension = nullptr;
  DigitizePolyline* closingBand = nullptr;
  PEDSnapMarkers markers;
  double insertX = 0.0;
  double insertY = 0.0;
};

// Joins the selected line with another line at two picked ends.
class ZYQ_API PEDJoin : public PEDVectorTools {
 public:
  PEDJoin(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  const char* GetClassName() const override { return "PEDJoin"; }
  void EnteringMode() override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int GetFirstExtremity() const { return firstExtremity; }

 protected:
  int32_t firstExtremity = 0;
};

// Joins the selected polygon with the clicked polygon of its layer.
class ZYQ_API PEDJoinPolygon : public PEDJoin {
 public:
  PEDJoinPolygon(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  const char* GetClassName() const override { return "PEDJoinPolygon"; }
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
};

// Splits the selected line at the point of it nearest the pointer.
class ZYQ_API PEDSplit : public PEDVectorTools {
 public:
  PEDSplit(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  const char* GetClassName() const override { return "PEDSplit"; }
  void EnteringMode() override;
  void LeavingMode() override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

 protected:
  PEDSnapMarkers markers;
  double splitX = 0.0;
  double splitY = 0.0;
};

// Splits the selected polygon along a line digitized across it, from a
// point of its boundary.
class ZYQ_API PEDSplitPolygon : public PEDSplit {
 public:
  PEDSplitPolygon(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  ~PEDSplitPolygon() override;
  const char* GetClassName() const override { return "PEDSplitPolygon"; }
  void EnteringMode() override;
  void LeavingMode() override;
  int EnterPressed(WUXKeyEvent* key) override;
  int EscapePressed(WUXKeyEvent* key) override;
  int DeletePressed(WUXKeyEvent* key) override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDoubleClick(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override { return Motion(event); }
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;
  virtual void SplitAlongLine();

  DigitizePolyline* GetSplitLine() const { return splitLine; }

 private:
  void SnapLinePoint(TKVMouseButtonEvent* event, double* x, double* y);
  void DestroyParts();

  DigitizePolyline* splitLine = nullptr;
  PEDSnapMarkers vertexMarkers;
  DigitizePolyline* closingBand = nullptr;
};

// Drags an end of the selected line along its end segment.
class ZYQ_API PEDSnap : public PEDVectorTools {
 public:
  PEDSnap(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  const char* GetClassName() const override { return "PEDSnap"; }
  void EnteringMode() override;
  void LeavingMode() override;
  int EscapePressed(WUXKeyEvent* key) override;
  int Motion(TKVMouseButtonEvent* event) override { return LeftDrag(event); }
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  int LeftButtonReleased(TKVMouseButtonEvent*) override { return 0; }
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;
  int GetDragging() const { return dragging; }

 private:
  void DragStep(TKVMouseButtonEvent* event);

  int32_t dragging = 0;
  PEDSnapMarkers markers;
};

// Merges the selected line with the lines that continue it at an end.
class ZYQ_API PEDMerge : public PEDVectorTools {
 public:
  PEDMerge(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  const char* GetClassName() const override { return "PEDMerge"; }
  void EnteringMode() override;
  void LeavingMode() override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
  int GetStatus() const { return status; }
  int GetStarted() const { return started; }

 private:
  void Finish();

  int32_t started = 0;
  int32_t status = 0;
};

// Breaks the selected shape and a clicked shape at their crossings.
class ZYQ_API PEDBreak : public PEDVectorTools {
 public:
  PEDBreak(TYRNObject* machine, const char* name, PEDVectorToolsMgr* manager);
  const char* GetClassName() const override { return "PEDBreak"; }
  void EnteringMode() override;
  int LeftButtonReleased(TKVMouseButtonEvent* event) override;
};

// Registers the tool classes with the object registry.
ZYQ_API void RegisterVectorToolModes();
