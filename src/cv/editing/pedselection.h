// The selection modes of a viewer: select shapes by click or by a rubber
// band box, move the selection by dragging it ("PEDElement") or rotate it
// about a movable centre ("PEDRotate"). Both act on the whole selection of
// the active view's map through the view's selections box; a transformation
// is previewed while the drag lasts and becomes one undo step when it ends.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class DigitizeCircle;
class DigitizeRectangle;
class DigitizeSquare;
class PTNSubTree;
class SelectionsBoundingBox;

class ZYQ_API PEDSelection : public PEDMode {
 public:
  PEDSelection(TYRNObject* parent, const char* name);
  ~PEDSelection() override;
  const char* GetClassName() const override { return "PEDSelection"; }

  void EnteringMode() override;
  void LeavingMode() override;
  int EscapePressed(WUXKeyEvent* key) override;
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

  int IsMoving() const { return moving; }
  int IsBoxDragged() const { return box != nullptr; }

 protected:
  // The selections box of the active view, or null.
  static SelectionsBoundingBox* SelectionBox();
  void StartBox(double x, double y);
  void PullBox(double x, double y);
  // Selects in the box dragged from the press to (x, y), or at the press
  // when the box has no size.
  void FinishBox(double x, double y, int modifiers);
  void DiscardBox();
  // The press of both modes: a box with a modifier or off the selection,
  // else a move of the selection.
  void PressSelection(TKVMouseButtonEvent* event);
  // Applies the previewed transformation as one undo step.
  void ApplyPending(int kind);

  int moving = 0;
  int fresh = 1;
  GDBVertex start{0, 0, 0};
  DigitizeRectangle* box = nullptr;
  GDBVertex boxAnchor{0, 0, 0};
  DigitizeCircle* circle = nullptr;
  DigitizeSquare* square = nullptr;
};

class ZYQ_API PEDElement : public PEDSelection {
 public:
  PEDElement(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "PEDElement"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  int Motion(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  void CompletedRefresh(XOMRect* rect) override;

 private:
  // Snaps the pointer onto the map, or takes its grid position.
  GDBVertex SnappedPointer(TKVMouseButtonEvent* event);
  // The event, when given, may put the selection's corner on the layout
  // grid on the first step.
  void MoveStep(GDBVertex to, const TKVMouseButtonEvent* event = nullptr);

  int hoverSnapped = 0;
  GDBVertex hover{0, 0, 0};
};

class ZYQ_API PEDRotate : public PEDSelection {
 public:
  PEDRotate(TYRNObject* parent, const char* name);
  ~PEDRotate() override;
  PEDRotate(const PEDRotate&) = delete;
  PEDRotate& operator=(const PEDRotate&) = delete;
  const char* GetClassName() const override { return "PEDRotate"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void EnteringMode() override;
  void LeavingMode() override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;

  int IsMovingCentre() const { return movingCentre; }
  // Null when the program has no picture for it.
  WUXImageCursor* GetRotateCursor() const { return rotateCursor; }

 private:
  // Whether the view position lies on the drawn rotation centre.
  int OnCentre(double x, double y) const;
  void PlaceCentre(TKVMouseButtonEvent* event);
  void RotateStep(const GDBVertex& to);

  int movingCentre = 0;
  WUXImageCursor* rotateCursor = nullptr;
};

// Makes "PEDElement" and "PEDRotate" the machine's selection modes.
ZYQ_API void RegisterSelectionModes();
