// The layout mode of a viewer ("PEDLayout"): the map's paper or its map
// areas framed on the page, moved by dragging inside a frame and resized
// by eight handles; the release applies the new paper rectangles as one
// undo step.
#pragma once

#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/editing/pedmode.h"
#include "platform/export/zyqapi.h"

class TYRNMap;
class TYRNMapArea;
class XOMEvent;

// One framed object: its rectangle on the paper, the width-to-height
// ratio it had when framed, and its handles in view pixels, from (x1, y2)
// clockwise: 0 corner, 1 top middle, 2 corner, 3 right middle, 4 corner,
// 5 bottom middle, 6 corner, 7 left middle.
struct ZYQ_API PEDLayoutFrame {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double ratio = 1;
  TYRNObject* object = nullptr;
  GDBVertex handles[8]{};
};

class ZYQ_API PEDLayout : public PEDMode {
 public:
  PEDLayout(TYRNObject* parent, const char* name);
  ~PEDLayout() override;
  const char* GetClassName() const override { return "PEDLayout"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void LeavingMode() override;
  void ActivateObject(TYRNObject*) override { ClearFrames(); }
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int LeftDrag(TKVMouseButtonEvent* event) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect*) override { DrawFrames(); }
  void CompletedRefresh(XOMRect* rect) override;

  void AddArea(TYRNMapArea* area, int keepAspect);
  void PlaceArea(TYRNMapArea* area, int keepAspect);
  // Null: back to the default mode.
  void SelectPaper(TYRNMap* map);

  // -1 none, 0 the paper, 1 map areas, 2 one area being placed.
  int GetItemKind() const { return itemKind; }
  const std::vector<PEDLayoutFrame>& GetFrames() const { return frames; }
  int GetGrabbed() const { return grabbed; }
  // The handle (0 to 7), the inside of a frame (8) or nothing (-1) at the
  // view position.
  int HitTest(double x, double y) const;
  void SetKeepAspect(int on) { keepAspect = on ? 1 : 0; }

 private:
  PEDLayoutFrame* FrameOf(TYRNObject* object);
  void SetFrameRect(PEDLayoutFrame* frame, double x1, double y1, double x2, double y2);
  void RefreshFrame(TYRNObject* object);
  void ApplyFrame(const PEDLayoutFrame& frame, int kind);
  void DrawFrames();
  void ClearFrames();
  void Watch(TYRNObject* object, int placing);
  static void ChangedCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);

  int itemKind = -1;
  std::vector<PEDLayoutFrame> frames;
  int grabbed = -1;
  GDBVertex press{0, 0, 0};
  GDBVertex last{0, 0, 0};
  int keepAspect = 1;
  // Set from a press to the first drag step, which puts a handle on the
  // layout grid.
  int snapFirst = 1;
  GDBVertex gridOffset{0, 0, 0};
};

ZYQ_API void RegisterLayoutMode();
