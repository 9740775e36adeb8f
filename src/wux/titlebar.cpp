// The title bar's size and geometry, held across its parent's full width
// whatever it is asked, and the tool tip's construction and its override
// of the pointer position.
#include "wux/titlebar.h"

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/widget.h"

namespace {

// Built by the first tool tip and attached to the resources of the later ones too. CleanupDefaults
// resets it to null, so a tip made afterwards builds a new list.
const WUXResList* gToolTipDefaults = nullptr;

}  // namespace

// --- title bar --------------------------------------------------------------

WUXTitleBar::WUXTitleBar(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  resources.SetupCallbacks(this);
  WUXTakeHint(this, resources);
  // The division is a whole-number one: an indent of 10 gives a margin of 3. Without a display the
  // margin is 1.
  margin = display ? display->GetIndent() / 3 : 1;
  _SetText(static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>(""))), 0);
  NTVInitSize();
  // From the parent's left edge to its right edge.
  WUXResList placed(resources);
  // These keys go into a copy because the caller's list is const. With WUXTakeYSize alone, a
  // wuxXSize in the resources does not replace the stretched width.
  placed.AddPtr(wuxLeftFlush, nullptr);
  placed.AddPtr(wuxRightStretch, nullptr);
  WUXPlaceWidget(this, placed, WUXTakeYSize, &x, &y, &width, &height);
}

WUXTitleBar::~WUXTitleBar() {
  DebugOver(3, "<Destroy %s>\n", name);
  DestroyChildren();
  if (IsRealized()) NTVDestroy();
}

int WUXTitleBar::ParentMargin() const { return parent ? parent->GetMargin() : 0; }

void WUXTitleBar::NTVInitSize() {
  int w = 0, h = 0;
  WUXStringSize(this, text, &w, &h, GetFont());
  width = w + 2 * ParentMargin();
  height = h + 2 * margin;
}

// The bar grows to hold its tallest child but does not shrink here, and the parent is told only
// after a real change.
void WUXTitleBar::RecomputeSize() {
  const int needed = children.GetYSizeMax() + 2 * margin;
  if (height >= needed) return;
  height = needed;
  if (parent) parent->RecomputeSize();
}

void WUXTitleBar::ComputeGeometry() {
  WUXElement::ComputeGeometry();
  // Walks leftwards from the right edge. With width 200, parent margin 5 and indent 10, a first
  // child 20 wide lands at x 175 and the next one ends at 165.
  int at = width - ParentMargin();
  const int gap = display ? display->GetIndent() : 0;
  for (int i = 0; i < children.GetCount(); ++i) {
    WUXElement* child = children[i];
    child->_Move(at - child->GetXSize(), (height - child->GetYSize()) / 2);
    at -= child->GetXSize() + gap;
  }
}

void WUXTitleBar::ChangeGeometry() {
  ComputeGeometry();
  for (int i = 0; i < children.GetCount(); ++i)
    if (children[i]->IsRealized()) children[i]->NTVChangeGeometry();
}

// Once realized, the bar's own control is adjusted first, then the children are laid out and
// moved, and last the event goes out. Before that, only the parent's size is at stake.
void WUXTitleBar::GeometryRequested() {
  if (IsRealized()) {
    NTVChangeGeometry();
    ChangeGeometry();
    SendEvent(new WUXGeometryEvent);
  } else if (parent) {
    parent->RecomputeSize();
  }
}

void WUXTitleBar::SetRegion(int, int ny, int, int nheight, int, int) {
  y = ny;
  height = nheight;
  GeometryRequested();
}

void WUXTitleBar::Move(int, int ny) {
  y = ny;
  GeometryRequested();
}

void WUXTitleBar::Resize(int nwidth, int nheight) {
  if (nwidth == width && nheight == height) return;
  // The width asked for is dropped: a parent 300 wide with origin 4 and a bar at x 4 give 292. An
  // unrealized bar keeps the width it has.
  if (IsRealized() && parent) width = parent->GetXSize() - parent->GetXOrigin() - x;
  height = nheight;
  GeometryRequested();
}

// --- tool tip ---------------------------------------------------------------

void WUXToolTip::CleanupDefaults() {
  delete gToolTipDefaults;
  gToolTipDefaults = nullptr;
}

WUXToolTip::WUXToolTip(WUXParent* parent, const char* name, const WUXResList& resources) : WUXElement(parent, name) {
  if (!gToolTipDefaults) gToolTipDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxMaxChars, 20);
  ownResources.AttachResList(gToolTipDefaults);
  // Only an absent key gives the default: 0 stays 0.
  widthInChars = resources.Exist(wuxMaxChars) ? resources.GetInt(wuxMaxChars, 20) : 20;
  WUXTakeHint(this, resources);
  // A tip is hidden until the program shows it.
  visible = 0;
}

WUXToolTip::~WUXToolTip() {
  DebugOver(3, "<Destroy %s>\n", name);
  if (IsRealized()) NTVDestroy();
}

void WUXToolTip::OveridePointerPos(int flag, int px, int py) {
  overridePosition = flag;
  overrideX = px;
  overrideY = py;
}
