// The splitter's panes and its bar registered with the native layer, the
// right pane fitted after each drag, resize or hidden left pane, and its
// size and geometry.
#include "wux/yxt/yxtsplitter.h"

#include <algorithm>

#include "base/low/debug.h"
#include "wux/events.h"
#include "wux/win/winsplitter.h"
#include "wux/yxt/yxtlayout.h"
#include "wux/yxt/yxtresources.h"

namespace {
YXTSplitter* Self(XOMEvent* event) { return static_cast<YXTSplitter*>(event->GetUserData()); }
}  // namespace

YXTSplitter::YXTSplitter(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, wuxEnd) {
  YXTRegisterResources();
  if (!resources.IsEmpty()) {
    WUXResList list(resources);
    if (!list.Exist(wuxOrientation)) list.AddInt(wuxOrientation, 1);
    SetResources(list);
    // The panes draw their own frames; the splitter has none.
    frameStyle = 0;
    frameWidth = 0;
  }
  leftArea = new WUXArea(this, "TopOrLeft", wuxMargin, 0, wuxFrameStyle, 8, wuxResizable, 3, wuxEnd);
  rightArea = new WUXArea(this, "BottomOrRight", wuxMargin, 0, wuxFrameStyle, 0, wuxResizable, 3, wuxEnd);
  leftArea->AddCallback(WUXGeometryEvent::Code, ResizeAreaCB, EvImmediate, nullptr, this);
  leftArea->AddCallback(WUXVisibilityChangeEvent::Code, HideAreaCB, EvImmediate, nullptr, this);
  AddCallback(WUXGeometryEvent::Code, ResizeCB, EvImmediate, nullptr, this);
}

YXTSplitter::~YXTSplitter() {
  // The window's bar list must not outlive the pane it drags.
  if (registered) WINRemoveSplitterBar(leftArea);
}

void YXTSplitter::Arrange() {
  DebugOver(2, "<YXTSplitter::Arrange>\n");
  if (!leftArea || !rightArea || arrangement != 2) return;
  leftArea->Move(0, 0);
  if (leftArea->IsVisible()) {
    rightArea->Move(leftArea->GetXOff() + leftArea->GetXSize() + gap, leftArea->GetYOff());
  } else {
    rightArea->Move(0, 0);
    rightArea->Resize(GetClientXSize(), GetClientYSize());
  }
}

void YXTSplitter::FitRightArea(int atLeastOne) {
  const int least = atLeastOne ? 1 : 0;
  const int width = std::max(GetClientXSize() - rightArea->GetXOff(), least);
  const int height = std::max(GetClientYSize(), least);
  // A plain resize turns 0 into 1; the pane's contents hear of any other size.
  if (width == 0 || height == 0)
    YXTPutAt(rightArea, rightArea->GetXOff(), rightArea->GetYOff(), width, height);
  else
    rightArea->Resize(width, height);
}

void YXTSplitter::ComputeGeometry() {
  DebugOver(2, "<YXTSplitter::ComputeGeometry>\n");
  WUXArea::ComputeGeometry();
  Arrange();
  WUXArea::ComputeGeometry();
}

void YXTSplitter::ChangeGeometry() {
  DebugOver(2, "<YXTSplitter::ChangeGeometry>\n");
  Arrange();
  WUXArea::ChangeGeometry();
}

void YXTSplitter::RecomputeSize() {
  DebugOver(2, "<YXTSplitter::RecomputeSize>\n");
  Arrange();
  WUXArea::RecomputeSize();
}

void YXTSplitter::NTVRealize() {
  WUXArea::NTVRealize();
  if (registered || !leftArea) return;
  WINAddSplitterBar(leftArea, minLeftWidth, minRightWidth, gap);
  registered = 1;
  // The right pane starts with the room the left pane leaves.
  Arrange();
  if (leftArea->IsVisible()) FitRightArea(1);
}

void YXTSplitter::ResizeCB(XOMEvent* event) {
  DebugOver(2, "<YXTSplitter::ResizeCB>\n");
  YXTSplitter* s = Self(event);
  if (!s->leftArea || !s->rightArea) return;
  s->leftArea->Resize(s->leftArea->GetXSize(), s->GetClientYSize());
  s->FitRightArea(1);
}

void YXTSplitter::ResizeAreaCB(XOMEvent* event) {
  DebugOver(2, "<YXTSplitter::ResizeAreaCB>\n");
  YXTSplitter* s = Self(event);
  s->Arrange();
  s->FitRightArea(0);
}

void YXTSplitter::HideAreaCB(XOMEvent* event) {
  DebugOver(2, "<YXTSplitter::HideAreaCB>\n");
  YXTSplitter* s = Self(event);
  s->Arrange();
  // A hidden pane has left the right pane the whole area already.
  if (s->leftArea->IsVisible()) s->FitRightArea(0);
}

void YXTSplitter::ExpandContractCB(XOMEvent* event) {
  auto* element = static_cast<WUXElement*>(event->GetUserData());
  const WUXParent* parent = element ? element->GetParent() : nullptr;
  if (parent) element->Resize(parent->GetClientXSize(), parent->GetClientYSize());
}
