// The element base: the hidden root for parentless elements, string
// measurement, deferred deletion, region, placement and geometry from
// resources, text, sensitivity, colours, selection, hints, focus and name.
#include "wux/element.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"

namespace {

// The parent of every element made without one; it answers class index
// 19 and destroys what it still holds when it goes.
class WUXRoot : public WUXParent {
 public:
  // The name passed here is what lets the base constructor accept a null parent. Any other name
  // would send it back to RootForNewElement while gRoot is still null.
  WUXRoot() : WUXParent(nullptr, "Root") {}
  const char* GetClassName() const override { return "WUXRoot"; }
  int GetClassIndex() const override { return 19; }
  // Answering 0 for good keeps the root off the native paths of the base class. A geometry or text
  // change on it only touches its fields.
  int IsRealized() const override { return 0; }
  void NTVRealize() override {}
};

WUXRoot* gRoot = nullptr;

// gRoot is cleared before the destruction starts, so WUXGetRoot answers null while the remaining
// children go down.
void DestroyRoot() {
  WUXRoot* root = gRoot;
  gRoot = nullptr;
  if (root) root->DestroyNow();
}

// The root is made on first demand, and its destruction is registered with IMPAtExit at the same
// moment, so a program without parentless elements never creates one.
WUXParent* RootForNewElement() {
  if (!gRoot) {
    gRoot = new WUXRoot;
    IMPAtExit(DestroyRoot);
  }
  return gRoot;
}

// Null becomes an empty string, so name, text and hintText can be compared and copied without null
// checks. The copy comes from strdup and has to be released with free.
char* CopyText(const char* text) { return strdup(text ? text : ""); }

WUXStringMeasurer gMeasurer = nullptr;

}  // namespace

WUXParent* WUXGetRoot() { return gRoot; }

WUXStringMeasurer WUXSetStringMeasurer(WUXStringMeasurer measurer) {
  WUXStringMeasurer former = gMeasurer;
  gMeasurer = measurer;
  return former;
}

// Translates the text first, then measures it. A font of -1 is replaced by the element's own font;
// without an element the -1 goes on to the measurer. With no measurer installed both results stay
// 0.
void WUXStringSize(WUXElement* element, const char* text, int* width, int* height, WUXFont font) {
  int w = 0, h = 0;
  if (font == -1 && element) font = element->GetFont();
  const char* translated = text ? NLSLookup(text) : nullptr;
  if (translated && std::strchr(translated, '\n')) {
    // Each line measured alone: the widest line by the number of lines.
    StringList lines = nullptr;
    int count = 0;
    for (const char* p = translated;; ++count) {
      const char* end = std::strchr(p, '\n');
      const std::string line = end ? std::string(p, end) : std::string(p);
      lines = AddStringToList(lines, line.c_str());
      if (!end) break;
      p = end + 1;
    }
    WUXStringListSize(element, lines, &w, &h, font);
    DestroyStringList(lines);
    // The loop breaks before counting the last line, hence the one added: "a\nb" leaves count at
    // 1, and the tallest line's height is doubled.
    h *= count + 1;
  } else if (translated && *translated) {
    if (gMeasurer) gMeasurer(element, translated, font, &w, &h);
  } else {
    // An empty text is one line high and takes no width.
    if (gMeasurer) gMeasurer(element, "I", font, &w, &h);
    // The "I" was measured for its height alone, so its width is dropped.
    w = 0;
  }
  if (width) *width = w;
  if (height) *height = h;
}

// Measures the pieces between '|' characters and answers the widest width and the tallest height,
// not their sum. The whole text is translated before it is split. A null or empty text still gives
// one empty piece, which counts as one line high.
void WUXStringTokenSize(WUXElement* element, const char* text, int* width, int* height, WUXFont font) {
  StringList pieces = nullptr;
  const std::string all = text ? NLSLookup(text) : "";
  size_t start = 0;
  for (;;) {
    const size_t end = all.find('|', start);
    pieces = AddStringToList(pieces, all.substr(start, end == std::string::npos ? end : end - start).c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  WUXStringListSize(element, pieces, width, height, font);
  DestroyStringList(pieces);
}

void WUXStringListSize(WUXElement* element, const StringList list, int* width, int* height, WUXFont font) {
  int localWidth = 0, localHeight = 0;
  // Pointing absent results at locals lets the loop read and write both maxima without testing for
  // null each time.
  if (!width) width = &localWidth;
  if (!height) height = &localHeight;
  *width = *height = 0;
  for (int i = 0; list && list[i]; ++i) {
    int w = 0, h = 0;
    WUXStringSize(element, list[i], &w, &h, font);
    *width = std::max(*width, w);
    *height = std::max(*height, h);
  }
}

WUXElement::WUXElement(WUXParent* parent, const char* name) {
  // A parentless element goes under the hidden root unless it is itself named "Root" in any letter
  // case. That exception ends the recursion when the root is being built.
  if (!parent && strcasecmp(name ? name : "", "Root") != 0) parent = RootForNewElement();
  this->parent = parent;
  if (parent) {
    parent->AddElement(this);
    display = parent->GetDisplay();
    window = parent->GetWindow();
  }
  this->name = CopyText(name);
  text = CopyText("");
  hintText = CopyText("");
  // Sent only after the name and texts are set, so a listener that looks at the new child finds
  // valid strings.
  if (parent) parent->SendEvent(new WUXChildListChangeEvent);
  AddCallback(WUXEnterEvent::Code, ShowHintCB, EvLow, this, nullptr);
  AddCallback(WUXLeaveEvent::Code, ShowHintCB, EvNormal, this, nullptr);
}

WUXElement::~WUXElement() {
  std::free(name);
  std::free(text);
  std::free(hintText);
  delete foreground;
  delete background;
  // Still set only if none of the destroy calls ran LeaveParent beforehand, so the parent is told
  // once and not twice.
  if (parent) parent->RemoveElement(this);
  // If the root is deleted by another route, this keeps DestroyRoot from using a dangling pointer
  // and lets a later parentless element create a new root.
  if (gRoot == this) gRoot = nullptr;
}

// Safe to repeat, since a null parent returns at once. Each of the three destroy routes below
// calls it before handing over to the base class; display and window keep their values.
void WUXElement::LeaveParent() {
  if (!parent) return;
  parent->RemoveElement(this);
  // The parent may go before this element's deferred deletion comes.
  parent = nullptr;
}

void WUXElement::RequestDeferredDelete() {
  LeaveParent();
  XOMEvObject::RequestDeferredDelete();
}

void WUXElement::Destroy() {
  LeaveParent();
  XOMEvObject::Destroy();
}

void WUXElement::DestroyNow() {
  LeaveParent();
  XOMEvObject::DestroyNow();
}

void* WUXElement::GetNTVDisplay() const { return display ? display->GetNTVDisplay() : nullptr; }

void WUXElement::GetRegion(int* px, int* py, int* pwidth, int* pheight) const {
  if (px) *px = x;
  if (py) *py = y;
  if (pwidth) *pwidth = width;
  if (pheight) *pheight = height;
}

void WUXElement::SetHintText(const char* hint) {
  // Copied before the old text is freed, because hint may point into hintText itself.
  char* copy = CopyText(hint);
  std::free(hintText);
  hintText = copy;
}

// The result is more than a yes or no: SetRegion and Resize read it as an orientation that says
// which dimensions may change.
int WUXElement::IsResizable() const { return ownResources.GetInt(wuxResizable, 0); }

// A realized element updates its native side and then sends the event. An unrealized one has
// nothing native to move, so its parent is asked to work out its size again.
void WUXElement::GeometryChanged() {
  if (IsRealized()) {
    NTVChangeGeometry();
    SendEvent(new WUXGeometryEvent);
  } else if (parent) {
    parent->RecomputeSize();
  }
}

namespace {
bool FollowsHorizontally(int orient) { return orient == WUXOBoth || orient == WUXOHorizontal; }
bool FollowsVertically(int orient) { return orient == WUXOBoth || orient == WUXOVertical; }
}  // namespace

// Fits the element into the given cell. In a direction it can resize, it takes the whole cell;
// otherwise it keeps its size and is aligned by the justification, centred for any value other
// than the two named ones. A width of 40 in a cell at 10 that is 100 wide lands at x = 10 + 60 / 2
// = 40.
void WUXElement::SetRegion(int nx, int ny, int nwidth, int nheight, int vertical, int horizontal) {
  if (nwidth < 0) nwidth = 0;
  if (nheight < 0) nheight = 0;
  if (nx == x && ny == y && nwidth == width && nheight == height) return;
  const int orient = IsResizable();
  if (FollowsHorizontally(orient)) {
    x = nx;
    width = nwidth;
  } else if (horizontal == WUXJLeft) {
    x = nx;
  } else if (horizontal == WUXJRight) {
    x = nx + nwidth - width;
  } else {
    x = nx + (nwidth - width) / 2;
  }
  if (FollowsVertically(orient)) {
    y = ny;
    height = nheight;
  } else if (vertical == WUXJBottom) {
    y = ny + nheight - height;
  } else if (vertical == WUXJTop) {
    y = ny;
  } else {
    y = ny + (nheight - height) / 2;
  }
  GeometryChanged();
}

void WUXElement::Move(int nx, int ny) {
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  GeometryChanged();
}

void WUXElement::Resize(int nwidth, int nheight) {
  // Zero or negative sizes are raised to 1, except that a 0 asked of a dimension already at 0
  // stays 0 and so counts as no change.
  if (nwidth <= 0 && !(nwidth == 0 && width == 0)) nwidth = 1;
  if (nheight <= 0 && !(nheight == 0 && height == 0)) nheight = 1;
  if (nwidth == width && nheight == height) return;
  const int orient = IsResizable();
  if (FollowsHorizontally(orient)) width = nwidth;
  if (FollowsVertically(orient)) height = nheight;
  GeometryChanged();
}

// Stores the position only: no native call, no event and no word to the parent, unlike Move.
// _Resize does the same for the size and also skips the clamping and the orientation check.
void WUXElement::_Move(int nx, int ny) {
  x = nx;
  y = ny;
}

void WUXElement::_Resize(int nwidth, int nheight) {
  width = nwidth;
  height = nheight;
}

// The presence of a stretch resource makes the element reach the parent's far edge; its value only
// decides whether the margin is left free. With a parent 300 wide, origin 10, x = 20 and margin 5,
// the width is 265 for a non-zero value and 270 for 0. An explicit wuxXSize or wuxYSize wins over
// the stretch, and Resize still applies its own limits.
void WUXElement::Size(const WUXResList& resources) {
  int w = width, h = height;
  if (parent) {
    if (resources.Exist(wuxRightStretch))
      w = parent->GetXSize() - parent->GetXOrigin() - x -
          (resources.GetInt(wuxRightStretch, 0) ? parent->GetMargin() : 0);
    if (resources.Exist(wuxBottomStretch))
      h = parent->GetYSize() - parent->GetYOrigin() - y -
          (resources.GetInt(wuxBottomStretch, 0) ? parent->GetMargin() : 0);
  }
  w = resources.GetInt(wuxXSize, w);
  h = resources.GetInt(wuxYSize, h);
  Resize(w, h);
}

void WUXElement::Place(const WUXResList& resources) {
  if (resources.Exist(wuxRightStretch)) Debug("Illegal resource (wuxRightStretch) used.\n");
  if (resources.Exist(wuxBottomStretch)) Debug("Illegal resource (wuxBottomStretch) used.\n");
  int nx, ny;
  resources.SetupGeometry(this, &nx, &ny, &width, &height);
  // Kept because ComputeGeometry works from ownResources later.
  ownResources.SaveGeometry(resources);
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  GeometryChanged();
}

// Sums offsets and origins up to the nearest window, whose own position is left out. An element at
// 5 in a parent with origin 2, itself at 10 in a window with origin 3, gives 5 + 2 + 10 + 3 = 20.
int WUXElement::WinOffset(bool horizontal) const {
  if (IsWindow() || GetClassIndex() == 0) return 0;
  auto at = [horizontal](const WUXElement* e) { return horizontal ? e->GetXOff() : e->GetYOff(); };
  auto origin = [horizontal](const WUXParent* p) { return horizontal ? p->GetXOrigin() : p->GetYOrigin(); };
  const WUXParent* p = parent;
  if (!p) return at(this);
  int offset = at(this) + origin(p);
  while (p && !p->IsWindow()) {
    const WUXParent* up = p->GetParent();
    offset += at(p) + (up ? origin(up) : 0);
    p = up;
  }
  return offset;
}

int WUXElement::GetWinXOff() const { return WinOffset(true); }

int WUXElement::GetWinYOff() const { return WinOffset(false); }

void WUXElement::ComputeGeometry() { _ComputeGeometry(ownResources); }

// With a flush resource, x or y goes in as a distance from the flush position and comes out as a
// real coordinate, so a second run would shift it again. For a parent 200 wide, margin 5, origin
// 0, frame 2 and an element 50 wide, x = 0 becomes 143. The stretch lines come after and use the
// updated x and y.
void WUXElement::_ComputeGeometry(const WUXResList& resources) {
  const WUXParent* p = parent;
  if (!p) return;
  // The cast is unchecked, so class index 2 must be answered only by WUXArea and classes derived
  // from it.
  const int frame = p->GetClassIndex() == 2 ? static_cast<const WUXArea*>(p)->GetFrameWidth() : 0;
  auto marginTerm = [&](int key) { return resources.GetInt(key, 0) ? p->GetMargin() : 0; };
  if (resources.Exist(wuxRightFlush)) x += p->GetXSize() - marginTerm(wuxRightFlush) - p->GetXOrigin() - width - frame;
  if (resources.Exist(wuxBottomFlush))
    y += p->GetYSize() - marginTerm(wuxBottomFlush) - p->GetYOrigin() - height - frame;
  if (resources.Exist(wuxRightStretch))
    width = p->GetXSize() - marginTerm(wuxRightStretch) - p->GetXOrigin() - x - frame;
  if (resources.Exist(wuxBottomStretch))
    height = p->GetYSize() - marginTerm(wuxBottomStretch) - p->GetYOrigin() - y - frame;
}

// Compares and stores the translated text. False means nothing changed, and both callers then skip
// the native update and the event.
bool WUXElement::StoreText(const char* newText) {
  const char* looked = NLSLookup(newText ? newText : "");
  if (std::strcmp(looked, text) == 0) return false;
  char* copy = CopyText(looked);
  std::free(text);
  text = copy;
  return true;
}

// For changes made by the program: pushes the text to the native side and sends an ordinary event.
// _SetText leaves the native side alone.
void WUXElement::SetText(const char* newText, int notify) {
  if (!StoreText(newText)) return;
  if (IsRealized()) NTVSetText();
  if (notify) SendEvent(new WUXValueChangedEvent);
}

void WUXElement::_SetText(const char* newText, int notify) {
  if (!StoreText(newText)) return;
  // A user's edit: recorded.
  if (notify) SendRecordableEvent(new WUXValueChangedEvent);
}

void WUXElement::SetSensitive(int flag) {
  if (flag == sensitive) return;
  sensitive = flag;
  if (IsRealized()) NTVSetSensitive();
}

void WUXElement::SetVisible(int flag) {
  if (flag == visible) return;
  visible = flag;
  // Sent whether or not the element is realized, and before the native side changes; visible
  // already holds the new value.
  SendRecordableEvent(new WUXVisibilityChangeEvent);
  if (IsRealized()) NTVSetVisible();
}

void WUXElement::SetColor(const XOMColor* fore, const XOMColor* back) {
  if (fore) {
    // The copy is made before the old colour is deleted, so passing the element's current colour
    // works. A null argument leaves that colour as it was.
    auto* copy = new XOMColor(*fore);
    delete foreground;
    foreground = copy;
  }
  if (back) {
    auto* copy = new XOMColor(*back);
    delete background;
    background = copy;
  }
  if (IsRealized()) NTVSetColor();
}

XOMColor WUXElement::GetForeground() { return foreground ? *foreground : NTVGetForeground(); }

XOMColor WUXElement::GetBackground() { return background ? *background : NTVGetBackground(); }

// Choosing the current index again sends no value-changed event but still sends the select event.
// With notify at 0 neither is sent, and recordable affects the select event alone.
void WUXElement::SetSelection(int index, int notify, int recordable) {
  if (!IsSelection() || !VerifySelection(index)) return;
  if (index != selection) {
    // Runs while selection still holds the old index; NTVSetSelection below runs once it holds the
    // new one.
    if (IsRealized()) NTVUnsetSelection();
    selection = index;
    if (IsRealized()) NTVSetSelection();
    if (notify) SendEvent(new WUXValueChangedEvent);
  }
  if (!notify) return;
  if (recordable)
    SendRecordableEvent(new WUXSelectEvent);
  else
    SendEvent(new WUXSelectEvent);
}

// Takes the index without VerifySelection and makes no native calls; its select event is always
// the recordable kind.
void WUXElement::_SetSelection(int index, int notify) {
  if (!IsSelection()) return;
  if (index != selection) {
    selection = index;
    if (notify) SendEvent(new WUXValueChangedEvent);
  }
  if (notify) SendRecordableEvent(new WUXSelectEvent);
}

int WUXElement::GetSelection(int**) { return IsSelection() ? selection : -1; }

int WUXElement::GetDisplayOffsets(int* px, int* py) {
  if (px) *px = 0;
  if (py) *py = 0;
  return 0;
}

// The nearest hint element on the way up wins, starting with this element. The search ends without
// a result at an element of class index 0 or at the top of the tree.
WUXElement* WUXElement::GetHintElement() const {
  for (const WUXElement* e = this; e && e->GetClassIndex() != 0; e = e->GetParent()) {
    if (e->hintElement) return e->hintElement;
    if (!e->GetParent()) break;
  }
  return nullptr;
}

void WUXElement::ShowHint(const char* hint) {
  // Notify is 0, so showing or clearing a hint does not raise a value-changed event on the element
  // that displays it.
  if (WUXElement* shower = GetHintElement()) shower->SetText(hint ? hint : "", 0);
}

void WUXElement::ShowHintCB(XOMEvent* event) {
  auto* element = static_cast<WUXElement*>(event->GetTarget());
  if (!element) return;
  if (event->GetCode() == WUXEnterEvent::Code)
    element->ShowHint(NLSLookup(element->GetHintText()));
  else if (event->GetCode() == WUXLeaveEvent::Code)
    element->ShowHint(nullptr);
}

// Elements with the listed class indices never take the focus; 19 is the hidden root. Others take
// it only while sensitive and visible.
void WUXElement::SetFocus() {
  switch (GetClassIndex()) {
    case 0:
    case 2:
    case 5:
    case 7:
    case 14:
    case 18:
    case 19:
    case 24:
      return;
    default:
      break;
  }
  if (sensitive && visible) NTVSetFocus();
}

char* WUXElement::GetFullName() const {
  // Built without a fixed limit, so deep trees keep their whole names.
  std::string full = name;
  // Each ancestor is put in front, outermost first, so "ok" inside a parentless "form" gives
  // "Root|form|ok". The caller owns the returned string and releases it with free.
  for (const WUXParent* p = parent; p; p = p->GetParent()) full = std::string(p->GetName()) + "|" + full;
  return strdup(full.c_str());
}
