// The splitter: two panes side by side with a bar between them that the
// user drags to give one pane more room. The dragging is the native
// layer's; the splitter keeps the right pane fitted to what the left pane
// leaves.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class XOMEvent;

class WUX_API YXTSplitter : public WUXArea {
 public:
  template <class... A>
  YXTSplitter(WUXParent* parent, const char* name, A... args)
      : YXTSplitter(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  YXTSplitter(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTSplitter() override;
  YXTSplitter(const YXTSplitter&) = delete;
  YXTSplitter& operator=(const YXTSplitter&) = delete;

  const char* GetClassName() const override { return "YXTSplitter"; }
  int GetClassIndex() const override { return 40; }
  void ComputeGeometry() override;
  void NTVRealize() override;
  void RecomputeSize() override;
  void ChangeGeometry() override;

  WUXArea* GetLeftArea() const { return leftArea; }
  WUXArea* GetRightArea() const { return rightArea; }
  void SetMinLeftAreaWidth(int width) { minLeftWidth = width; }
  void SetMinRightAreaWidth(int width) { minRightWidth = width; }
  int GetGap() const { return gap; }

  // For applications: fits the element given as the callback's data to
  // its parent's client area.
  static void ExpandContractCB(XOMEvent* event);

 private:
  void Arrange();
  void FitRightArea(int atLeastOne);
  static void ResizeCB(XOMEvent* event);
  static void ResizeAreaCB(XOMEvent* event);
  static void HideAreaCB(XOMEvent* event);

  WUXArea* leftArea = nullptr;
  WUXArea* rightArea = nullptr;
  int arrangement = 2;
  int gap = 8;
  int minLeftWidth = 20;
  int minRightWidth = 20;
  int registered = 0;
};
