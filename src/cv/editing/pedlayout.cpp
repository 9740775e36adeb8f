// The layout mode's frames for the paper and each map area, their drawing and hit-testing, and the drags
// that move or resize a frame and apply it on release.
#include "cv/editing/pedlayout.h"

#include <algorithm>
#include <cmath>

#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/layoutgrid.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

namespace {

// A handle is hit within 5 pixels either way, the half-width of the square DrawFrames draws around
// it, so the visible square and the sensitive one agree.
constexpr double kReach = 5.0;
// Follows handle numbers 0 to 7, so that a hit can index kHitCursors directly.
constexpr int kInside = 8;
// Heights below this count as zero, which keeps the ratio divisions and the aspect rule away from
// a division by zero.
constexpr double kFlat = 1e-9;
// The cursor for each hit: handles 0 to 7, the inside, nothing.
constexpr int kHitCursors[] = {12, 8, 13, 11, 15, 9, 14, 10, 4};
constexpr int kCrossHairCursor = 7;

// Without an active view it returns 0 and leaves x and y as they were.
int PaperToView(double px, double py, double* x, double* y) {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view) return 0;
  return view->MapToRaster(px, py, x, y);
}

// Without an active view the result is the paper point (0, 0), not an error.
GDBVertex ViewToPaper(double x, double y) {
  GDBVertex p{0, 0, 0};
  TYRNWUXView* view = TYRNGetActiveWUXView();
  if (!view) return p;
  view->RasterToMap(x, y, &p.x, &p.y);
  return p;
}

// Rounds halves upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A plain cast would
// cut towards zero and make lines jump at the view's edge.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

PEDLayout::PEDLayout(TYRNObject* parent, const char* name) : PEDMode(parent, name) {
  // The static initializer runs once, however many modes are made.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDLayout", "PEDMode", Create);
    return 1;
  }();
  (void)registered;
}

PEDLayout::~PEDLayout() { ClearFrames(); }

TYRNObject* PEDLayout::Create(TYRNObject* parent, const char* name, PTNSubTree*) { return new PEDLayout(parent, name); }

// ---- frames ----

PEDLayoutFrame* PEDLayout::FrameOf(TYRNObject* object) {
  for (PEDLayoutFrame& f : frames)
    if (f.object == object) return &f;
  return nullptr;
}

// Stores the paper rectangle and derives the handles from it in view pixels, as the view maps them
// at this moment. Sides are taken as given, so x1 may exceed x2 while a drag has pulled one side
// past the other. Callers erase the old drawing first, because the old handles are lost here.
void PEDLayout::SetFrameRect(PEDLayoutFrame* f, double x1, double y1, double x2, double y2) {
  f->x1 = x1;
  f->y1 = y1;
  f->x2 = x2;
  f->y2 = y2;
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  const double points[8][2] = {{x1, y2}, {mx, y2}, {x2, y2}, {x2, my}, {x2, y1}, {mx, y1}, {x1, y1}, {x1, my}};
  for (int i = 0; i < 8; ++i) PaperToView(points[i][0], points[i][1], &f->handles[i].x, &f->handles[i].y);
}

// Callbacks carry this mode as target, which is how ClearFrames and PlaceArea find and remove them
// again. An area being placed is watched for destruction and moves, but not for size or scale
// changes.
void PEDLayout::Watch(TYRNObject* object, int placing) {
  object->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  if (auto* map = dynamic_cast<TYRNMap*>(object)) {
    map->AddCallback(MAPPaperSizeChangedEvent::Code, ChangedCB, EvLow, this, nullptr);
    return;
  }
  object->AddCallback(ANCMovedEvent::Code, ChangedCB, EvLow, this, nullptr);
  if (placing) return;
  object->AddCallback(ANCResizedEvent::Code, ChangedCB, EvLow, this, nullptr);
  object->AddCallback(ANCRescaledEvent::Code, ChangedCB, EvLow, this, nullptr);
  // Removal is announced by the map and not by the area, so the parent needs a callback of its
  // own, which ClearFrames has to take off as well.
  if (TYRNObject* map = object->GetParent())
    map->AddCallback(MAPAreaRemovedEvent::Code, GoneCB, EvImmediate, this, nullptr);
}

// Drops the callbacks before the frames, since the frame list is the sole record of which objects
// are watched. It does not erase anything: a caller with frames on the screen calls DrawFrames
// beforehand. Clearing grabbed makes the rest of a running drag do nothing.
void PEDLayout::ClearFrames() {
  for (const PEDLayoutFrame& f : frames) {
    f.object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (TYRNObject* map = dynamic_cast<TYRNMapArea*>(f.object) ? f.object->GetParent() : nullptr)
      map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  frames.clear();
  grabbed = -1;
}

// Rereads the rectangle from the object after a change. The first drawing erases the frames at
// their old handles and the second shows them at the new ones; a lone call would leave a ghost.
void PEDLayout::RefreshFrame(TYRNObject* object) {
  PEDLayoutFrame* f = FrameOf(object);
  if (!f) return;
  DrawFrames();
  if (auto* map = dynamic_cast<TYRNMap*>(object)) {
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    SetFrameRect(f, paper.x, paper.y, paper.x + paper.width, paper.y + paper.height);
  } else if (auto* area = dynamic_cast<TYRNMapArea*>(object)) {
    const ANCRect r = area->GetPaperRect();
    SetFrameRect(f, r.x0, r.y0, r.x1, r.y1);
  }
  DrawFrames();
}

void PEDLayout::ChangedCB(XOMEvent* event) {
  static_cast<PEDLayout*>(event->GetTarget())->RefreshFrame(static_cast<TYRNObject*>(event->GetSource()));
}

// A framed object that goes, or an area that leaves its map, takes every
// frame with it: nothing is applied to an object that is gone.
void PEDLayout::GoneCB(XOMEvent* event) {
  auto* self = static_cast<PEDLayout*>(event->GetTarget());
  self->DrawFrames();
  self->ClearFrames();
}

// Adds to the areas already framed, so several can be moved together, while an area framed before
// is just refreshed. A frame of another kind is dropped first.
void PEDLayout::AddArea(TYRNMapArea* area, int keep) {
  if (!area) return;
  if (itemKind != 1 && itemKind != 2) ClearFrames();
  itemKind = 1;
  keepAspect = keep ? 1 : 0;
  if (FrameOf(area)) {
    RefreshFrame(area);
    return;
  }
  // Erase before the list grows: a single frame has handles and two have none, so erasing
  // afterwards would miss the handles of the first.
  DrawFrames();
  PEDLayoutFrame f;
  f.object = area;
  const ANCRect r = area->GetPaperRect();
  // The ratio is fixed here and kept through later resizes. An area 300 wide and 200 high gets
  // 1.5; a flat one gets 1.
  f.ratio = std::fabs(r.y1 - r.y0) > kFlat ? (r.x1 - r.x0) / (r.y1 - r.y0) : 1.0;
  SetFrameRect(&f, r.x0, r.y0, r.x1, r.y1);
  frames.push_back(f);
  Watch(area, 0);
  DrawFrames();
}

void PEDLayout::PlaceArea(TYRNMapArea* area, int keep) {
  AddArea(area, keep);
  if (!area) return;
  itemKind = 2;
  // AddArea has just installed the full set of callbacks; they are replaced by the smaller set for
  // placing.
  area->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  Watch(area, 1);
}

void PEDLayout::SelectPaper(TYRNMap* map) {
  if (!map) {
    if (FSMPED* machine = GetMachine()) machine->InstallDefault();
    return;
  }
  itemKind = 0;
  if (FrameOf(map)) {
    RefreshFrame(map);
    return;
  }
  DrawFrames();
  ClearFrames();
  keepAspect = 1;
  PEDLayoutFrame f;
  f.object = map;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  f.ratio = std::fabs(paper.height) > kFlat ? paper.width / paper.height : 1.0;
  SetFrameRect(&f, paper.x, paper.y, paper.x + paper.width, paper.y + paper.height);
  frames.push_back(f);
  Watch(map, 0);
  DrawFrames();
}

// Drawn in exclusive-or: drawing the frames again erases them.
void PEDLayout::DrawFrames() {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  VDS_t* device = view && !frames.empty() ? view->GetScreenDevice() : nullptr;
  if (!device) return;
  OMXSetMixMode(device, 0);
  OMXSetRgbColor(device, 0, 0, 0);
  OMXSetWidth(device, 1);
  for (const PEDLayoutFrame& f : frames) {
    // The paper shows its handles but no outline.
    if (itemKind == 0) break;
    const GDBVertex* h = f.handles;
    for (int i = 0; i < 8; i += 2) {
      const GDBVertex& a = h[i];
      // Even handles are the corners, so the step of 2 with the wrap joins 0-2, 2-4, 4-6 and 6-0.
      const GDBVertex& b = h[(i + 2) % 8];
      OMXLineWUX(device, Round(a.x), Round(a.y), Round(b.x), Round(b.y));
    }
  }
  if (frames.size() == 1) {
    OMXSetWidth(device, 2);
    for (const GDBVertex& h : frames.front().handles) {
      const int x = Round(h.x) - 5, y = Round(h.y) - 5;
      OMXLineWUX(device, x, y, x + 10, y);
      OMXLineWUX(device, x + 10, y, x + 10, y + 10);
      OMXLineWUX(device, x + 10, y + 10, x, y + 10);
      OMXLineWUX(device, x, y + 10, x, y);
    }
  }
  // Puts the mix mode back for whoever draws on the device next.
  OMXSetMixMode(device, 1);
  OMXFlush(device);
}

// ---- hits and gestures ----

int PEDLayout::HitTest(double x, double y) const {
  for (const PEDLayoutFrame& f : frames) {
    if (frames.size() == 1)
      for (int i = 0; i < 8; ++i)
        if (std::fabs(f.handles[i].x - x) <= kReach && std::fabs(f.handles[i].y - y) <= kReach) return i;
    if (itemKind != 1 && itemKind != 2) continue;
    // Handles 6 and 2 are opposite corners. Minimum and maximum are needed because a drag can turn
    // the frame over.
    const double left = std::min(f.handles[6].x, f.handles[2].x), right = std::max(f.handles[6].x, f.handles[2].x);
    const double low = std::min(f.handles[6].y, f.handles[2].y), high = std::max(f.handles[6].y, f.handles[2].y);
    if (x >= left - kReach && x <= right + kReach && y >= low - kReach && y <= high + kReach) return kInside;
  }
  return -1;
}

int PEDLayout::Motion(TKVMouseButtonEvent* event) {
  const int hit = HitTest(event->RasterX, event->RasterY);
  SetCursor(hit >= 0 ? kHitCursors[hit] : kCrossHairCursor);
  return 0;
}

// Remembers what was hit and where on the paper. LeftDrag measures corner drags from press and
// whole moves from last, the previous step.
int PEDLayout::LeftButtonPressed(TKVMouseButtonEvent* event) {
  grabbed = HitTest(event->RasterX, event->RasterY);
  press = ViewToPaper(event->RasterX, event->RasterY);
  last = press;
  snapFirst = 1;
  gridOffset = {0, 0, 0};
  return 0;
}

// Changes the frames alone; the objects follow on release. The pointer is first put on the grid,
// then held to the paper, and the result moves the sides that belong to the grabbed handle.
int PEDLayout::LeftDrag(TKVMouseButtonEvent* event) {
  if (grabbed < 0 || frames.empty()) return 0;
  GDBVertex pointer = ViewToPaper(event->RasterX, event->RasterY);
  TYRNWUXView* view = TYRNGetActiveWUXView();
  auto* map = view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
  int onHandle = 0;
  if (event->GridFlag && snapFirst) {
    // The first step puts the handle nearest the pointer on the grid.
    snapFirst = 0;
    for (const PEDLayoutFrame& f : frames) {
      const GDBVertex* nearest = &f.handles[0];
      for (const GDBVertex& h : f.handles)
        if (std::hypot(h.x - event->RasterX, h.y - event->RasterY) <
            std::hypot(nearest->x - event->RasterX, nearest->y - event->RasterY))
          nearest = &h;
      const GDBVertex handle = ViewToPaper(nearest->x, nearest->y);
      GDBVertex snapped = handle;
      if (!SnapToLayoutGrid(&snapped.x, &snapped.y, map)) continue;
      pointer = snapped;
      onHandle = 1;
      // A frame moved whole is held at that handle, which then goes from
      // grid point to grid point with the pointer.
      if (grabbed == kInside) {
        // The offset from pointer to handle lets later steps snap the handle instead of the
        // pointer. Moving last to the handle makes this first step carry it exactly onto its grid
        // point.
        gridOffset = {handle.x - press.x, handle.y - press.y, 0};
        press = last = handle;
      }
    }
  }
  if (event->GridFlag && grabbed == kInside) {
    GDBVertex held = ViewToPaper(event->RasterX, event->RasterY);
    held.x += gridOffset.x;
    held.y += gridOffset.y;
    if (SnapToLayoutGrid(&held.x, &held.y, map)) pointer = held;
  } else if (event->GridFlag && !onHandle) {
    pointer = ViewToPaper(event->GridX, event->GridY);
  }
  double dx = pointer.x - press.x, dy = pointer.y - press.y;
  // Areas stay on the paper: the pointer is pulled back by what would
  // stick out.
  if (itemKind == 1) {
    for (const PEDLayoutFrame& f : frames) {
      auto* area = dynamic_cast<TYRNMapArea*>(f.object);
      TYRNMap* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
      if (!map) continue;
      TYRNPaperRect paper{};
      map->GetPaperRect(&paper);
      const ANCRect r = area->GetPaperRect();
      // The area still has its old rectangle during the drag, so the whole distance since the
      // press is added. With the paper ending at 210, x1 at 200 and dx 15, right is 5 and dx is
      // cut to 10.
      const double right = r.x1 + dx - (paper.x + paper.width), left = paper.x - (r.x0 + dx);
      const double top = r.y1 + dy - (paper.y + paper.height), bottom = paper.y - (r.y0 + dy);
      if (right > 0) pointer.x -= right;
      if (left > 0) pointer.x += left;
      if (top > 0) pointer.y -= top;
      if (bottom > 0) pointer.y += bottom;
      dx = pointer.x - press.x;
      dy = pointer.y - press.y;
    }
  }
  DrawFrames();
  for (PEDLayoutFrame& f : frames) {
    double x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2;
    double ddx = dx;
    const int keep = keepAspect && std::fabs(y2 - y1) > kFlat;
    // With the aspect kept, height leads and width follows: a ratio of 1.5 and a dy of 10 give 15.
    // At corners 0 and 4 the width grows against the sign of dy, hence the minus there.
    if (keep) ddx = f.ratio * dy;
    switch (grabbed) {
      case 0:
        x1 = keep ? press.x - ddx : press.x + ddx;
        y2 = press.y + dy;
        break;
      case 1:
        y2 = pointer.y;
        break;
      case 2:
        x2 = press.x + ddx;
        y2 = press.y + dy;
        break;
      case 3:
        x2 = pointer.x;
        break;
      case 4:
        x2 = keep ? press.x - ddx : press.x + ddx;
        y1 = press.y + dy;
        break;
      case 5:
        y1 = pointer.y;
        break;
      case 6:
        x1 = press.x + ddx;
        y1 = press.y + dy;
        break;
      case 7:
        x1 = pointer.x;
        break;
      // A whole move adds the step since last, because each frame has its own position to start
      // from.
      default:
        x1 += pointer.x - last.x;
        x2 += pointer.x - last.x;
        y1 += pointer.y - last.y;
        y2 += pointer.y - last.y;
        break;
    }
    SetFrameRect(&f, x1, y1, x2, y2);
  }
  last = pointer;
  DrawFrames();
  return 0;
}

void PEDLayout::ApplyFrame(const PEDLayoutFrame& f, int kind) {
  // A frame dragged through itself has its sides swapped; the objects are given ordered ones.
  const double x1 = std::min(f.x1, f.x2), x2 = std::max(f.x1, f.x2);
  const double y1 = std::min(f.y1, f.y2), y2 = std::max(f.y1, f.y2);
  if (auto* map = dynamic_cast<TYRNMap*>(f.object)) {
    map->SetPaperSize(x1, y1, x2, y2);
    return;
  }
  auto* area = dynamic_cast<TYRNMapArea*>(f.object);
  if (!area) return;
  if (kind == 0) {
    area->SetPaperOrigin(x1, y1);
  } else if (kind == 1) {
    area->SetPaperExtents(x1, y1, x2, y2);
  } else {
    const double rect[4] = {x1, y1, x2, y2};
    area->ZoomToPaperRect(rect);
  }
}

int PEDLayout::LeftDragReleased(TKVMouseButtonEvent* event) {
  if (grabbed < 0 || frames.empty()) return 0;
  // Runs a last step so that the frames match the release position before they are applied.
  LeftDrag(event);
  if (itemKind != 2)
    if (TYRNUndoManager* manager = TYRNUndoManager::Get()) manager->StartNewUndoStep("@LayoutMode:Layout mode");
  const int corner = grabbed == 0 || grabbed == 2 || grabbed == 4 || grabbed == 6;
  // Kind 0 moves an area, 2 zooms it to the new rectangle and 1 changes its extents. Middle
  // handles give 1 even with the aspect kept.
  const int kind = grabbed == kInside ? 0 : corner && keepAspect ? 2 : 1;
  // Applying announces the change, which refreshes the frames: apply from
  // a copy.
  const std::vector<PEDLayoutFrame> applied = frames;
  for (const PEDLayoutFrame& f : applied) ApplyFrame(f, kind);
  grabbed = -1;
  snapFirst = 1;
  return 0;
}

void PEDLayout::CompletedRefresh(XOMRect* rect) {
  // ImpendingRefresh drew the frames once to erase them; this second drawing brings them back and
  // keeps the exclusive-or in step.
  DrawFrames();
  PEDMode::CompletedRefresh(rect);
}

void PEDLayout::LeavingMode() {
  // Erase while the frames still exist; after ClearFrames there is nothing left to draw.
  DrawFrames();
  ClearFrames();
  itemKind = -1;
}

void RegisterLayoutMode() { GetTYRNRegistry()->RegisterClass(nullptr, "PEDLayout", "PEDMode", PEDLayout::Create); }
