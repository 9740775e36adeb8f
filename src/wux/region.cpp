// The region's image, text and redraw inside its pixmap and its handling
// of pointer events; the message area's sunken border and text; the
// pixmap monitor's cells filled as progress is reported.
#include "wux/region.h"

#include <algorithm>

#include "base/low/nls.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"

namespace {

// Paints windowless rectangles inside a pixmap and hands the pixmap's events down to them. A
// redraw request goes up as an expose event sent to the pixmap, and PropogateWUXEvents carries
// events down the region tree, giving a receiving region a copy in its own coordinates. Plain
// regions are painted during that walk, while the message area and the monitor paint from an
// expose callback through a drawing context they keep. The progress bar also paints between
// exposes, using a count of the cells drawn so far to add just the new ones.
WUXResList* gRegionDefaults = nullptr;
XOMColor* gRegionBlack = nullptr;

// A parent with an index in this range is cast to WUXRegion. A new region class needs an index in
// the range too, or offset sums and event propagation pass it by.
bool IsRegionClass(int index) { return index >= 24 && index <= 27; }

// Looks at the direct parent alone, while GetPixmap climbs. A message area or monitor placed
// inside another region therefore gets no context, and its render methods return without drawing.
WUXPixmap* PixmapParent(WUXParent* parent) {
  return parent && parent->GetClassIndex() == 11 ? static_cast<WUXPixmap*>(parent) : nullptr;
}

// Events with these codes are cast to WUXButtonEvent for their x and y. A leave event is not among
// them and is handled separately in PropogateWUXEvents.
bool IsPointerEvent(int code) {
  return code == WUXButtonMotionEvent::Code || code == WUXButtonPressEvent::Code ||
         code == WUXButtonReleaseEvent::Code || code == WUXDoubleButtonPressEvent::Code;
}

}  // namespace

void WUXRegion::CleanupDefaults() {
  delete gRegionDefaults;
  gRegionDefaults = nullptr;
  delete gRegionBlack;
  gRegionBlack = nullptr;
}

// Built on first use and shared by all regions. The list is given the address of gRegionBlack, so
// the colour must live as long as the list; CleanupDefaults releases both.
const WUXResList* WUXRegion::ClassDefaults() {
  if (!gRegionDefaults) {
    gRegionBlack = new XOMColor(0, 0, 0);
    gRegionDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxResizable, 3, wuxXSize, 1, wuxYSize, 1, wuxForeground,
                                           static_cast<const void*>(gRegionBlack));
  }
  return gRegionDefaults;
}

WUXRegion::WUXRegion(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  ownResources.AttachResList(ClassDefaults());
  resources.SetupCallbacks(this);
  if (resources.Exist(wuxText)) _SetText(static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), 0);
  justify = resources.GetInt(wuxJustify, 0);
  // The size is settled in rising priority: class default, then image, then an explicit wuxXSize
  // or wuxYSize. A 32 by 20 image with wuxXSize 50 ends as 50 by 20.
  width = ownResources.GetInt(wuxXSize, 1);
  height = ownResources.GetInt(wuxYSize, 1);
  if (const auto* given = static_cast<const WUXImage*>(resources.GetPtr(wuxImage, nullptr))) {
    // The region owns this copy and deletes it in its destructor; the caller keeps its own image.
    image = new WUXImage(*given);
    width = image->GetXSize();
    height = image->GetYSize();
  }
  ownResources.CopyInt(resources, wuxResizable);
  ownResources.CopyInt(resources, wuxXSize);
  ownResources.CopyInt(resources, wuxYSize);
  int nx, ny;
  resources.SetupGeometry(this, &nx, &ny, &width, &height);
  x = nx;
  y = ny;
  resources.SetupColors(this);
  if (resources.Exist(wuxXSize)) width = resources.GetInt(wuxXSize, width);
  if (resources.Exist(wuxYSize)) height = resources.GetInt(wuxYSize, height);
}

WUXRegion::WUXRegion(WUXParent* parent, const char* name, int w, int h) : WUXParent(parent, name) {
  ownResources.AttachResList(ClassDefaults());
  width = w;
  height = h;
  x = y = 0;
}

WUXRegion::~WUXRegion() {
  delete image;
  image = nullptr;
}

XOMColor WUXRegion::NTVGetForeground() {
  WUXPixmap* pixmap = GetPixmap();
  return pixmap ? pixmap->GetForeground() : XOMColor(0, 0, 0);
}

WUXPixmap* WUXRegion::GetPixmap() const {
  for (WUXParent* p = parent; p; p = p->GetParent())
    if (p->GetClassIndex() == 11) return static_cast<WUXPixmap*>(p);
  return nullptr;
}

// Adds up the offsets of nested regions and stops at the first parent that is not one. A region at
// x 10 inside a region at x 20 of the pixmap gives 30.
int WUXRegion::GetPixmapXOff() const {
  if (parent && IsRegionClass(parent->GetClassIndex())) return static_cast<WUXRegion*>(parent)->GetPixmapXOff() + x;
  return x;
}

int WUXRegion::GetPixmapYOff() const {
  if (parent && IsRegionClass(parent->GetClassIndex())) return static_cast<WUXRegion*>(parent)->GetPixmapYOff() + y;
  return y;
}

void WUXRegion::Redraw() {
  WUXPixmap* pixmap = GetPixmap();
  if (!pixmap) return;
  // The rectangle is in pixmap coordinates, as PropogateWUXEvents expects. The event is handed to
  // SendEvent and not deleted here.
  auto* event = new WUXExposeEvent;
  event->rect = XOMRect(GetPixmapXOff(), GetPixmapYOff(), width, height);
  pixmap->SendEvent(event);
}

void WUXRegion::SetImage(WUXImage* newImage, int resize, int redraw) {
  // The old size is kept so that the expose covers the larger of old and new. Going from a 50 wide
  // image to a 30 wide one still exposes 50, which lets the uncovered strip be repainted.
  const int oldWidth = width, oldHeight = height;
  delete image;
  image = newImage ? new WUXImage(*newImage) : nullptr;
  if (resize && image) {
    width = image->GetXSize();
    height = image->GetYSize();
    SendRecordableEvent(new WUXGeometryEvent);
  }
  if (!redraw) return;
  WUXPixmap* pixmap = GetPixmap();
  if (!pixmap) return;
  auto* event = new WUXExposeEvent;
  event->rect = XOMRect(GetPixmapXOff(), GetPixmapYOff(), std::max(oldWidth, image ? image->GetXSize() : 0),
                        std::max(oldHeight, image ? image->GetYSize() : 0));
  pixmap->SendEvent(event);
}

WUXImage* WUXRegion::GetImage(WUXImageFormat format, int px, int py, int pwidth, int pheight) {
  WUXPixmap* pixmap = GetPixmap();
  return pixmap ? pixmap->GetImage(format, px + GetPixmapXOff(), py + GetPixmapYOff(), pwidth, pheight) : nullptr;
}

// A result of 1 ends the parent's walk over its regions, and 0 lets the next region see the event.
// The caller keeps ownership of the event, so whatever is sent on or altered here is a duplicate.
int WUXRegion::PropogateWUXEvents(XOMEvent* event) {
  if (!visible) return 1;
  if (!event) return 0;
  const XOMRect mine(GetPixmapXOff(), GetPixmapYOff(), width, height);
  const int code = event->GetCode();
  if (code == WUXExposeEvent::Code) {
    const auto* expose = static_cast<const WUXExposeEvent*>(event);
    // An expose is never taken: this branch returns 0, so overlapping siblings are all offered it.
    if (!expose->rect.Overlaps(mine)) return 0;
    auto* local = static_cast<WUXExposeEvent*>(expose->Duplicate());
    // The copy names the whole region, however small the overlap, so handlers repaint it
    // completely.
    local->rect = XOMRect(0, 0, width, height);
    WUXPixmap* pixmap = GetPixmap();
    // Index 24 is the plain region. Derived widgets draw their own content from the event sent
    // below, which also lets callbacks on a plain region paint over its image and text.
    if (GetClassIndex() == 24 && pixmap && (image || (text && *text))) {
      const XOMColor fore = GetForeground();
      WUXDrawContext context(pixmap, wuxDrawRegion, static_cast<const void*>(this), wuxDrawColor, &fore, wuxEnd);
      if (image) context.DrawImage(image, 0, 0, 0, 0, image->GetXSize(), image->GetYSize());
      const XOMRect all(0, 0, width, height);
      if (text && *text) context.DrawText(&all, justify, text);
    }
    SendEvent(local);
    if (children.GetCount() > 0) {
      auto* forChildren = static_cast<WUXExposeEvent*>(expose->Duplicate());
      forChildren->rect.x = mine.x;
      forChildren->rect.y = mine.y;
      // Handlers may add or remove children while the loop runs. It walks a copy of the array and
      // checks membership in the live one before touching an entry.
      WUXArray regions = children;
      for (int i = 0; i < regions.GetCount(); ++i)
        if (regions[i] && children.IsMember(regions[i]) && IsRegionClass(regions[i]->GetClassIndex()))
          static_cast<WUXRegion*>(regions[i])->PropogateWUXEvents(forChildren);
      // Passed straight to the children and not through SendEvent, so it is still owned here.
      delete forChildren;
    }
    return 0;
  }
  // Children are asked before the region itself, so the innermost region under the pointer takes
  // the event. This region then counts as left, even though the point lies inside its rectangle.
  WUXArray regions = children;
  for (int i = 0; i < regions.GetCount(); ++i) {
    if (!regions[i] || !children.IsMember(regions[i]) || !IsRegionClass(regions[i]->GetClassIndex())) continue;
    if (static_cast<WUXRegion*>(regions[i])->PropogateWUXEvents(event)) {
      if (pointerInside && sensitive) {
        pointerInside = 0;
        SendEvent(new WUXLeaveEvent);
      }
      return 1;
    }
  }
  // With trackInsensitive set, an insensitive region still gets enter and leave events, but the
  // pointer event itself is withheld further down.
  if (!sensitive && !trackInsensitive) return 0;
  if (IsPointerEvent(code)) {
    const auto* pointer = static_cast<const WUXButtonEvent*>(event);
    if (mine.Contains(pointer->x, pointer->y)) {
      if (!pointerInside) {
        pointerInside = 1;
        SendEvent(new WUXEnterEvent);
      }
      if (!sensitive) return 0;
      auto* local = static_cast<WUXButtonEvent*>(event->Duplicate());
      // Shifted into region coordinates: a press at pixmap x 45 on a region starting at 30 arrives
      // as 15.
      local->x -= mine.x;
      local->y -= mine.y;
      SendEvent(local);
      return 1;
    }
  } else if (code != WUXLeaveEvent::Code) {
    return 0;
  }
  // Reached when the pointer is outside the rectangle or the pixmap itself was left. The flag
  // makes sure that one enter is answered by one leave, not by one for each motion.
  if (pointerInside) {
    pointerInside = 0;
    SendEvent(new WUXLeaveEvent);
  }
  return 0;
}

// --- message areas ---------------------------------------------------------------

WUXMessageArea::WUXMessageArea(WUXParent* parent, const char* name)
    : WUXRegion(parent, name, 100, 24), dark(0, 0, 0), light(255, 255, 255), textColor(0, 0, 0) {
  if (WUXPixmap* pixmap = PixmapParent(parent)) context = new WUXDrawContext(pixmap, wuxEnd);
  AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
}

// The context belongs to the pixmap, which deletes it with itself.
WUXMessageArea::~WUXMessageArea() = default;

void WUXMessageArea::ExposeCB(XOMEvent* event) {
  auto* area = static_cast<WUXMessageArea*>(event->GetTarget());
  if (!area) return;
  area->RenderMessageText();
  area->RenderMessageBorder();
}

void WUXMessageArea::Resize(int newWidth, int newHeight) {
  oldWidth = width;
  oldHeight = height;
  WUXRegion::Resize(newWidth, newHeight);
}

void WUXMessageArea::RenderMessageText() {
  if (!visible || !context) return;
  // The clip starts from x and y, which are pixmap coordinates because the area sits directly on
  // its pixmap; the drawing calls below use region coordinates.
  const XOMRect clip(x + 1, y + 1, width - 4, height - 2);
  context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxClipRect, &clip, wuxEnd);
  // Stays one pixel inside the edges, because a text change runs this method alone and must leave
  // the border standing.
  context->ClearArea(1, 1, width - 2, height - 2);
  context->Change(wuxDrawColor, &textColor, wuxEnd);
  const XOMRect where(3, 0, width, height);
  context->DrawText(&where, 1, text);
  // The context is kept between calls. With this clip still set, the border lines along the outer
  // edge would be cut off.
  context->Change(wuxClipRect, static_cast<const void*>(nullptr), wuxEnd);
}

// Dark lines on the top and left with light ones on the right and bottom give the sunken look.
void WUXMessageArea::RenderMessageBorder() {
  if (!visible || !context) return;
  context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxLineWidth, 1, wuxDrawColor, &dark, wuxEnd);
  context->DrawLine(0, 0, width, 0);
  context->DrawLine(0, 0, 0, height - 2);
  context->Change(wuxDrawColor, &light, wuxEnd);
  context->DrawLine(width - 1, height - 2, width - 1, 0);
  context->DrawLine(0, height - 1, width - 1, height - 1);
}

// --- pixmap monitors -----------------------------------------------------------------

WUXPixmapMonitor::WUXPixmapMonitor(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXRegion(parent, name, 60, 19), dark(0, 0, 0), light(255, 255, 255) {
  ownResources.AddInt(wuxResizable, 1);
  const auto* bar = static_cast<const XOMColor*>(resources.GetPtr(wuxMonitorForeground, nullptr));
  const auto* back = static_cast<const XOMColor*>(resources.GetPtr(wuxMonitorBackground, nullptr));
  const XOMColor blue(0, 0, 255);
  const XOMColor parentBack = parent ? parent->GetBackground() : XOMColor(0, 0, 0);
  SetColor(bar ? bar : &blue, back ? back : &parentBack);
  if (WUXPixmap* pixmap = PixmapParent(parent)) context = new WUXDrawContext(pixmap, wuxEnd);
  // Works out the cell layout for the initial 60 by 19 size; until then cellScale is 0 and no cell
  // would be drawn.
  NTVChangeGeometry();
  AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
}

WUXPixmapMonitor::~WUXPixmapMonitor() = default;

void WUXPixmapMonitor::ExposeCB(XOMEvent* event) {
  auto* monitor = static_cast<WUXPixmapMonitor*>(event->GetTarget());
  if (!monitor) return;
  // The background fill covers the cells, so the cells have to come last.
  monitor->RenderSliderBorders();
  monitor->RenderSliderBackground();
  monitor->RenderCompleteSliderContent();
}

// A cell takes 9 pixels, 7 of bar and 2 of gap, and 6 pixels go to the edges. An odd remainder
// gives up one cell so that it splits evenly: width 61 leaves 55, or 6 cells and 1 over, which
// becomes 5 cells and 10 over, a margin of 5 on each side. cellScale holds the cell count divided
// by 100.
void WUXPixmapMonitor::NTVChangeGeometry() {
  const int a = width - 6;
  int q = a / 9, r = a % 9;
  if (q > 0 && r % 2 != 0) {
    q -= 1;
    r += 9;
  }
  sideMargin = r / 2;
  cellScale = q * 0.01;
}

void WUXPixmapMonitor::NTVSetColor() {
  RenderSliderBackground();
  RenderCompleteSliderContent();
}

void WUXPixmapMonitor::NTVSetVisible() {
  if (visible) {
    AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
    return;
  }
  // Clears through the context directly, since the render methods do nothing once visible is zero.
  if (context) {
    context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxEnd);
    context->ClearArea(0, 0, width, height);
  }
  RemoveCallback(WUXExposeEvent::Code, ExposeCB, EvAny, this, nullptr);
}

void WUXPixmapMonitor::UpdateMonitor(double done) {
  // Stored before the queue is run, so an expose handled in the loop below paints the new state.
  // Handlers run inside this call, and callers must expect that.
  fraction = done;
  RenderRemainingSliderContent();
  while (WUXProcessEvent()) {
  }
}

void WUXPixmapMonitor::ResetMonitor() {
  fraction = 0;
  // Without this the next update would add only cells beyond those just wiped.
  cellsDrawn = 0;
  RenderSliderBackground();
}

void WUXPixmapMonitor::RenderSliderBorders() {
  if (!visible || !context) return;
  const int m = Margin();
  context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxLineWidth, 2, wuxDrawColor, &dark, wuxEnd);
  context->DrawLine(m, 0, width - m - 1, 0);
  context->DrawLine(m, 0, m, height);
  context->Change(wuxDrawColor, &light, wuxEnd);
  context->DrawLine(width - m, height, width - m, 0);
  context->DrawLine(m, height, width - m - 1, height);
}

void WUXPixmapMonitor::RenderSliderBackground() {
  if (!visible || !context) return;
  const int m = Margin();
  const XOMColor back = GetBackground();
  context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxLineWidth, 1, wuxDrawColor, &back, wuxEnd);
  context->FillRectangle(m + 2, 2, width - 2 * m - 3, height - 4);
}

void WUXPixmapMonitor::RenderRect(int cellX, int cellY) {
  if (!visible || !context) return;
  const XOMColor bar = GetForeground();
  context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxLineWidth, 1, wuxDrawColor, &bar, wuxEnd);
  // At the initial height of 19, a cell 11 high starting at 4 leaves 4 pixels above and below.
  context->FillRectangle(cellX, cellY, 7, 11);
}

void WUXPixmapMonitor::RenderCompleteSliderContent() {
  // Rounds down, where RenderRemainingSliderContent rounds to the nearest: 0.6 of 6 cells is 3.6,
  // so 3 are painted here. cellsDrawn is set to match, and the next update continues from there.
  const int n = static_cast<int>(fraction * cellScale * 100);
  for (int k = 0; k < n; ++k) RenderRect(sideMargin + 4 + 9 * k, 4);
  cellsDrawn = n;
}

void WUXPixmapMonitor::RenderRemainingSliderContent() {
  // Counts the cells still missing. With 6 cells and 4 drawn, 0.7 gives 4.2 - 4 + 0.5, cut to 0,
  // and nothing is painted; 0.8 gives 1.3, so one cell is added.
  const int n = static_cast<int>(fraction * cellScale * 100 - cellsDrawn + 0.5);
  if (n < 1) {
    // Cells already shown stay until the next full redraw.
    cellsDrawn += n;
    return;
  }
  for (int k = cellsDrawn; k < cellsDrawn + n; ++k) RenderRect(sideMargin + 4 + 9 * k, 4);
  cellsDrawn += n;
}
