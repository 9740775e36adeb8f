// The tab control's queries and tab choice, page visibility and colours,
// the four frame pixmaps and the client area inside them, and the drawing
// of the frame, the tab strip and each tab.
#include "wux/yxt/yxttabcontrol.h"

#include <algorithm>

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtlayout.h"

namespace {

// Our own pixmaps, made one by one, must not come back to us as a child's
// geometry change before all four exist.
class Busy {
 public:
  // Keeps the flag's earlier value and puts it back on leaving, so a guard nested in another does
  // not clear the flag too soon.
  explicit Busy(int* flag) : flag(flag), was(*flag) { *flag = 1; }
  ~Busy() { *flag = was; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  int* flag;
  int was;
};

}  // namespace

// The base gets an empty list and the real one is applied in the body, once the keys are
// registered. From inside the base constructor a call could not reach this class's SetResources,
// and tabsAtBottom would not be read.
YXTTabControl::YXTTabControl(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, WUXResList()) {
  YXTRegisterResources();
  SetResources(resources);
  {
    Busy making(&building);
    backColor = GetBackground();
    WUXDisplay* shown = GetDisplay() ? GetDisplay() : WUXDisplay::GetDefaultDisplay();
    if (shown) ctrlColor = shown->GetCtrlColor(0);
    // The frame's own gap is ours: the pages sit inside our lines.
    border = margin;
    // Must follow the copy into border. The layout adds border itself in Arrange and in the client
    // sizes, so a margin kept here as well would be a second gap.
    margin = xOrigin = yOrigin = 0;
    frameStyle = 0;
    frameWidth = 0;
    const char* names[4] = {"LeftP", "RightP", "TopP", "BottomP"};
    WUXPixmap** pieces[4] = {&leftPixmap, &rightPixmap, &topPixmap, &bottomPixmap};
    WUXDrawContext** contexts[4] = {&leftContext, &rightContext, &topContext, &bottomContext};
    for (int i = 0; i < 4; ++i) {
      // The first two names are the vertical pieces, which are edge wide. The other sizes of 1 are
      // placeholders until ResizePixmaps lays the pieces out.
      const int side = i < 2;
      *pieces[i] = new WUXPixmap(this, names[i], wuxXSize, side ? edge : 1, wuxYSize, 1, wuxXOff, 0, wuxYOff, 0,
                                 wuxBackground, &ctrlColor, wuxEnd);
      *contexts[i] = new WUXDrawContext(*pieces[i], wuxLineWidth, 0, wuxEnd);
      (*pieces[i])->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
    }
    // The strip is the top or the bottom pixmap under a second name, not a fifth child.
    // SetResources has to run before this, because tabsAtBottom decides which one it is.
    stripPixmap = tabsAtBottom ? bottomPixmap : topPixmap;
    stripContext = tabsAtBottom ? bottomContext : topContext;
    stripPixmap->AddCallback(WUXButtonPressEvent::Code, StripPressCB, EvLow, this, nullptr);
    AdjustTabYSize();
  }
}

// The pixmaps and their contexts go with the children.
YXTTabControl::~YXTTabControl() { tabs.DestroyContents(); }

void YXTTabControl::SetResources(const WUXResList& resources) {
  WUXArea::SetResources(resources);
  tabsAtBottom = resources.GetInt(YXTResTabsAtBottom, 0);
}

// --- queries -------------------------------------------------------------------------

YXTTab* YXTTabControl::Tab(int index) const { return static_cast<YXTTab*>(tabs[index]); }

// The control's own children come first in the child list and the pages after them: with
// ownChildren at 4, tab 1 is child 5. The range check uses numTabs from the last UpdateTabs, so a
// page added since then gives null.
WUXElement* YXTTabControl::GetTabElement(int index) const {
  if (index < 0 || index >= numTabs) return nullptr;
  return children[ownChildren + index];
}

WUXElement* YXTTabControl::GetSelectedTabElement() const { return GetTabElement(chosenTab); }

// The search by name covers all children, the frame pixmaps too. A match that is not a page, such
// as "LeftP", falls through the loop and gives -1, as a null or unknown name does.
int YXTTabControl::GetTabElementIndex(const char* name) const {
  WUXElement* found = name ? children.Find(name) : nullptr;
  for (int i = 0; found && i < numTabs; ++i)
    if (GetTabElement(i) == found) return i;
  return -1;
}

WUXElement* YXTTabControl::GetTabElement(const char* name) const { return GetTabElement(GetTabElementIndex(name)); }

int YXTTabControl::GetTabsWidth() const {
  int total = 0;
  for (int i = 0; i < numTabs; ++i) total += Tab(i)->tabRect.width;
  return total;
}

// A negative amount darkens. Each component is held to 0..255: 250 with an amount of 20 gives 255,
// and 10 with -20 gives 0.
XOMColor YXTTabControl::GetShadeColor(const XOMColor& color, int amount) const {
  auto shade = [amount](int component) { return std::clamp(component + amount, 0, 255); };
  return XOMColor(shade(color.GetRed()), shade(color.GetGreen()), shade(color.GetBlue()));
}

// --- choosing --------------------------------------------------------------------------

void YXTTabControl::SelectTab(int index) {
  if (index >= 0 && index < numTabs && index != chosenTab) SetChosenTab(index);
}

// An unknown name arrives as -1, which the range check in SelectTab ignores.
void YXTTabControl::SelectTab(const char* name) { SelectTab(GetTabElementIndex(name)); }

// Refuses a missing or insensitive page without sending anything. chosenTab changes first because
// the drawing and the page visibility both read it, and the event goes last so that its receivers
// find the new page in place. Callers filter out the tab already chosen; this method does not.
void YXTTabControl::SetChosenTab(int index) {
  WUXElement* page = GetTabElement(index);
  if (!page || !page->IsSensitive()) return;
  chosenTab = index;
  Draw(1);
  AdjustTabElementVisibility();
  SendEvent(new YXTTabSelectEvent);
}

// The choice does not move: a chosen page made insensitive stays chosen and visible, and the
// redraw turns its label grey.
void YXTTabControl::SetTabSensitive(int sensitive, int index) {
  DebugOver(2, "YXTTabControl::SetSensitive>\n");
  WUXElement* page = GetTabElement(index);
  if (!page) return;
  page->SetSensitive(sensitive);
  AdjustTabElementVisibility();
  Draw(1);
}

void YXTTabControl::AdjustTabElementVisibility() {
  for (int i = 0; i < numTabs; ++i) {
    WUXElement* page = GetTabElement(i);
    if (i != chosenTab) {
      if (page->IsVisible()) page->SetVisible(0);
      continue;
    }
    if (page->IsVisible()) continue;
    page->SetVisible(1);
    // ChangeGeometry sets firstShowing. The first realized page to be made visible after that has
    // its native geometry renewed, once, and the flag is then cleared.
    if (firstShowing && page->IsRealized()) {
      page->NTVChangeGeometry();
      firstShowing = 0;
    }
  }
}

void YXTTabControl::AdjustTabElementColor() {
  for (int i = 0; i < numTabs; ++i) {
    WUXElement* page = GetTabElement(i);
    if (!(page->GetBackground() == ctrlColor)) page->SetColor(nullptr, &ctrlColor);
  }
}

void YXTTabControl::StripPressCB(XOMEvent* event) {
  auto* self = static_cast<YXTTabControl*>(event->GetTarget());
  const auto* press = static_cast<const WUXButtonPressEvent*>(event);
  // The shown marks are those of the last drawing of the strip.
  if (press->button != 1) return;
  const int px = press->x, py = press->y;
  // A press on the chosen tab ends here, so it causes neither a redraw nor a second select event.
  // The test against numTabs keeps a choice beyond the present pages from indexing the tab array.
  if (self->chosenTab < self->numTabs && self->Tab(self->chosenTab)->tabRect.Contains(px, py)) return;
  for (int i = 0; i < self->numTabs; ++i) {
    const YXTTab* tab = self->Tab(i);
    // A tab left out of the strip for lack of room has no mark, so a press at its computed
    // position does not choose it.
    if (tab->shown && tab->tabRect.Contains(px, py)) {
      self->SetChosenTab(i);
      return;
    }
  }
}

// --- layout ------------------------------------------------------------------------------

void YXTTabControl::AdjustTabYSize() {
  int h = 0;
  WUXStringSize(this, "TEST", nullptr, &h, WUXFNormal);
  // The height can only grow. With text 13 high and labelMarginY at 3, it becomes 19 unless it is
  // larger already.
  tabHeight = std::max(tabHeight, h + 2 * labelMarginY);
}

// Rebuilds the tab records from the children. The array grows but is not cut when pages go, so
// loops must stop at numTabs and not at the array's own size.
void YXTTabControl::UpdateTabs() {
  numTabs = std::max(0, children.GetCount() - ownChildren);
  while (tabs.GetMaxIndex() < numTabs) tabs.Add(new YXTTab);
  // Two rows stay free between the tabs and the pages for the frame's lines. In a top pixmap 30
  // high with tabs of 20, the tabs take rows 8 to 27 and the lines rows 28 and 29.
  const int ty = tabsAtBottom ? 2 : topPixmap->GetYSize() - 2 - tabHeight;
  // Starting at 2 leaves room for the chosen tab, which is drawn 2 pixels further left than its
  // rectangle.
  int tx = 2;
  for (int i = 0; i < numTabs; ++i) {
    YXTTab* tab = Tab(i);
    tab->element = GetTabElement(i);
    int lw = 0, lh = 0;
    WUXStringSize(this, tab->element->GetText(), &lw, &lh, WUXFNormal);
    const int tw = std::max(minTabWidth, lw + 2 * labelMarginX);
    tab->tabRect.Set(tx, ty, tw, tabHeight);
    tab->labelRect.Set(tx + (tw - lw) / 2, ty + (tabHeight - lh) / 2, lw, lh);
    // Stays 0 until DrawTabSection really draws the tab. Calling this method without drawing the
    // strip afterwards leaves the unchosen tabs deaf to presses.
    tab->shown = 0;
    tx += tw;
  }
}

int YXTTabControl::StripHeight() const { return stripGap2 + stripGap1 + tabHeight + edge + 3; }

// The four pieces tile the control. With height 200, a strip of 30, edge 2 and tabs on top, the
// top piece takes rows 0 to 29, the sides 168 rows from 30, and the bottom piece starts at 198.
void YXTTabControl::ResizePixmaps() {
  const int strip = StripHeight();
  const int topHeight = tabsAtBottom ? edge : strip;
  const int bottomHeight = tabsAtBottom ? strip : edge;
  const int sideHeight = std::max(1, height - edge - strip);
  const int w = std::max(1, width);
  YXTPutAt(topPixmap, 0, 0, w, topHeight);
  YXTPutAt(leftPixmap, 0, topHeight, edge, sideHeight);
  YXTPutAt(rightPixmap, std::max(0, width - edge), topHeight, edge, sideHeight);
  YXTPutAt(bottomPixmap, 0, topHeight + sideHeight, w, bottomHeight);
}

// The pixmaps are sized first because the page rectangle is worked out from their sizes. Hidden
// pages get the same rectangle, so choosing a tab needs no new layout.
void YXTTabControl::Arrange() {
  ResizePixmaps();
  const int px = border + leftPixmap->GetXSize(), py = border + topPixmap->GetYSize();
  const int pw = width - 2 * border - leftPixmap->GetXSize() - rightPixmap->GetXSize();
  const int ph = height - 2 * border - topPixmap->GetYSize() - bottomPixmap->GetYSize();
  for (int i = 0; i < numTabs; ++i) YXTPutAt(GetTabElement(i), px, py, pw, ph);
}

int YXTTabControl::GetClientXSize() const { return WUXArea::GetClientXSize() - 2 * (edge + border); }

// Takes off the same total as StripHeight() plus the plain edge and both borders; a change to one
// sum has to be made in the other.
int YXTTabControl::GetClientYSize() const {
  return WUXArea::GetClientYSize() - 2 * border - 2 * edge - stripGap2 - stripGap1 - tabHeight - 3;
}

void YXTTabControl::ResizeClientRegion(int w, int h) {
  Resize(std::max(1, 2 * edge + std::max(GetTabsWidth(), w + 2 * border)),
         std::max(1, stripGap1 + stripGap2 + tabHeight + 2 * edge + h + 2 * border));
}

// Starts from the present size, so the result is never smaller than the control is now. The 4
// added to the tabs' width is the 2 pixels before the first tab and the 2 by which a chosen last
// tab widens to the right.
void YXTTabControl::ComputeControlSize(int withPages, int* w, int* h) {
  *w = width;
  *h = height;
  if (withPages) {
    int pageWidth = 0, pageHeight = 0;
    for (int i = 0; i < numTabs; ++i) {
      pageWidth = std::max(pageWidth, GetTabElement(i)->GetXSize());
      pageHeight = std::max(pageHeight, GetTabElement(i)->GetYSize());
    }
    *w = std::max(*w, pageWidth + 2 * border + 2 * edge);
    *h = std::max(*h, pageHeight + 2 * border + StripHeight() + edge);
  }
  *w = std::max(*w, GetTabsWidth() + 4);
}

void YXTTabControl::RecomputeSize() {
  // While the constructor is making the pixmaps, UpdateTabs could meet a topPixmap that does not
  // exist yet.
  if (building) return;
  WUXArea::RecomputeSize();
  UpdateTabs();
  int w = 0, h = 0;
  ComputeControlSize(1, &w, &h);
  // The parent is asked to recompute only after a real change, so an unchanged size does not
  // travel further up.
  if (w != width || h != height) {
    width = w;
    height = h;
    if (parent) parent->RecomputeSize();
  }
  if (numTabs > 0) Draw(1);
}

void YXTTabControl::ComputeGeometry() {
  WUXArea::ComputeGeometry();
  // Comes before the steps below because they all loop over numTabs. The tab positions found here
  // may rest on the old strip height; Draw works them out again once Arrange has sized the
  // pixmaps.
  UpdateTabs();
  AdjustTabElementVisibility();
  AdjustTabElementColor();
  Arrange();
  Draw(1);
}

void YXTTabControl::ChangeGeometry() {
  UpdateTabs();
  WUXArea::ChangeGeometry();
  firstShowing = 1;
  if (width < 20) width = 20;
  Arrange();
  Draw(1);
}

void YXTTabControl::SetVisible(int flag) {
  WUXArea::SetVisible(flag);
  // Whatever the base call did to the children, this leaves only the chosen page visible.
  if (flag) AdjustTabElementVisibility();
}

void YXTTabControl::NTVRealize() {
  DebugOver(1, "<YXTTabControl::NTVRealize>\n");
  UpdateTabs();
  AdjustTabElementColor();
  WUXArea::NTVRealize();
  // A second pass for pages whose background is no longer the control colour after realizing; for
  // the others it costs one comparison.
  AdjustTabElementColor();
}

// --- drawing -------------------------------------------------------------------------------

void YXTTabControl::Line(WUXDrawContext* dc, const XOMColor& color, int x1, int y1, int x2, int y2) {
  dc->Change(wuxDrawColor, &color, wuxEnd);
  dc->DrawLine(x1, y1, x2, y2);
}

void YXTTabControl::Point(WUXDrawContext* dc, const XOMColor& color, int px, int py) {
  dc->Change(wuxDrawColor, &color, wuxEnd);
  dc->DrawPoint(px, py);
}

void YXTTabControl::Draw(int clear) {
  UpdateTabs();
  // Done before the test for no tabs, so that the picture of the last removed tab is wiped too.
  if (clear) stripContext->ClearArea(0, 0, stripPixmap->GetXSize(), stripPixmap->GetYSize());
  if (numTabs < 1) return;
  DrawTop();
  DrawLeft();
  DrawRight();
  DrawBottom();
}

void YXTTabControl::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<YXTTabControl*>(event->GetTarget());
  const XOMEvObject* from = event->GetSource();
  // Only the strip's own redraw may renew the marks of the tabs shown.
  if (from == self->stripPixmap) self->UpdateTabs();
  // Counts the children directly because numTabs has been renewed only when the strip was the
  // source.
  if (self->children.GetCount() <= self->ownChildren) return;
  if (from == self->leftPixmap)
    self->DrawLeft();
  else if (from == self->rightPixmap)
    self->DrawRight();
  else if (from == self->topPixmap)
    self->DrawTop();
  else if (from == self->bottomPixmap)
    self->DrawBottom();
}

void YXTTabControl::DrawLeft() {
  const int h = leftPixmap->GetYSize();
  Line(leftContext, lightColor, 0, 0, 0, h - 1);
  Line(leftContext, ctrlColor, 1, 0, 1, h - 1);
}

void YXTTabControl::DrawRight() {
  const int h = rightPixmap->GetYSize();
  Line(rightContext, shadowColor, 0, 0, 0, h - 1);
  Line(rightContext, darkColor, 1, 0, 1, h - 1);
}

// The frame uses just the last two rows, however tall the strip above them is. With edge at 2, the
// end points carry on the columns drawn by DrawLeft and DrawRight.
void YXTTabControl::DrawTop() {
  const int W = topPixmap->GetXSize(), H = topPixmap->GetYSize();
  Line(topContext, lightColor, 0, H - 2, W - 2, H - 2);
  Point(topContext, lightColor, 0, H - 1);
  Line(topContext, ctrlColor, 1, H - 1, W - 3, H - 1);
  Point(topContext, shadowColor, W - 2, H - 1);
  Line(topContext, darkColor, W - 1, H - 2, W - 1, H - 1);
  // The tabs follow the frame lines because the chosen tab must paint over part of them to look
  // joined to its page.
  if (!tabsAtBottom) DrawTabSection();
}

void YXTTabControl::DrawBottom() {
  const int W = bottomPixmap->GetXSize();
  Point(bottomContext, lightColor, 0, 0);
  Line(bottomContext, shadowColor, 1, 0, W - 2, 0);
  Line(bottomContext, darkColor, 0, 1, W - 1, 1);
  Point(bottomContext, darkColor, W - 1, 0);
  if (tabsAtBottom) DrawTabSection();
}

void YXTTabControl::DrawTabSection() {
  if (numTabs < 1) return;
  const int fill = !(ctrlColor == backColor);
  const int stripWidth = stripPixmap->GetXSize();
  for (int i = 0; i < numTabs; ++i) {
    YXTTab* tab = Tab(i);
    const XOMRect& r = tab->tabRect;
    // The chosen tab waits until after the loop, since its widened shape overlaps its neighbours.
    // A tab that does not fit is skipped unmarked: in a strip 100 wide, one at 62 with width 40
    // ends at 102, beyond 97.
    if (i == chosenTab || r.x < 0 || r.x + r.width > stripWidth - 3) continue;
    tab->shown = 1;
    DrawTab(tab, r.x, r.y, r.width, r.height, 0, fill);
  }
  if (chosenTab >= numTabs) return;
  YXTTab* chosen = Tab(chosenTab);
  // DrawTab reads the label's place from the tab itself, so the shift for the raised look is made
  // there and undone afterwards; otherwise repeated drawing could add it up.
  const XOMRect kept = chosen->labelRect;
  // A copy, unlike the reference in the loop: the enlargement is for drawing only, and presses are
  // still tested against the plain rectangle.
  XOMRect r = chosen->tabRect;
  r.x -= 2;
  r.width += 4;
  r.y -= 2;
  r.height += tabsAtBottom ? 4 : 2;
  chosen->labelRect.y += tabsAtBottom ? 1 : -2;
  if (r.x + r.width <= stripWidth) {
    chosen->shown = 1;
    stripContext->ClearArea(r.x, r.y, r.width, r.height);
    DrawTab(chosen, r.x, r.y, r.width, r.height, 1, fill);
  }
  chosen->labelRect = kept;
}

void YXTTabControl::DrawTab(const YXTTab* tab, int tx, int ty, int tw, int th, int selected, int fill) {
  WUXDrawContext* dc = stripContext;
  const int right = tx + tw - 1, inner = tx + tw - 2;
  if (!tabsAtBottom) {
    Line(dc, lightColor, tx, ty + 2, tx, ty + th - 1);
    Point(dc, lightColor, tx + 1, ty + 1);
    Line(dc, lightColor, tx + 2, ty, tx + tw - 3, ty);
    if (fill) {
      Line(dc, ctrlColor, tx + 1, ty + 2, tx + 1, ty + th - 1);
      dc->FillRectangle(tx + 2, ty + 1, tw - 4, th - 1);
    }
    const int end = selected ? ty + th : ty + th - 1;
    Line(dc, shadowColor, inner, ty + 2, inner, end);
    Line(dc, darkColor, right, ty + 2, right, end);
    Point(dc, darkColor, inner, ty + 1);
    // Wipes the frame line under the chosen tab. In a strip 30 high with tabs of 20, the enlarged
    // tab starts at row 6 and is 22 high, so this falls on row 28, where DrawTop put its light
    // line.
    if (selected) Line(dc, ctrlColor, tx + 1, ty + th, tx + tw - 3, ty + th);
  } else {
    Line(dc, lightColor, tx, ty, tx, ty + th - 3);
    Point(dc, lightColor, tx + 1, ty + th - 2);
    Line(dc, lightColor, tx + 2, ty + th - 1, tx + tw - 3, ty + th - 1);
    if (fill) {
      Line(dc, ctrlColor, tx + 1, ty, tx + 1, ty + th - 3);
      dc->FillRectangle(tx + 2, ty, tw - 4, th - 1);
    }
    Line(dc, shadowColor, inner, selected ? ty + 1 : ty, inner, selected ? ty + th - 2 : ty + th - 3);
    Line(dc, darkColor, right, selected ? ty + 2 : ty, right, ty + th - 3);
    Point(dc, darkColor, inner, ty + th - 2);
    // The enlarged tab starts at row 0 here, so this covers the shadow line that DrawBottom drew
    // there.
    if (selected) Line(dc, ctrlColor, tx + 1, ty, tx + tw - 3, ty);
  }
  // The label goes on last, so that the tab's fill cannot hide it.
  XOMColor text = GetForeground();
  // Changes a local copy, so the control's own foreground stays as it was.
  if (!tab->element->IsSensitive()) text.SetByName("grey");
  dc->Change(wuxDrawColor, &text, wuxEnd);
  dc->DrawText(&tab->labelRect, WUXJCenter, tab->element->GetText());
}
