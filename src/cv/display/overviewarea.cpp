// The overview's host area: pixmap and context, attaching and detaching
// the overview object, and the pixmap's events passed on to it.
#include "cv/display/overviewarea.h"

#include "base/render/objects/tyrnevents.h"
#include "base/xom/dispatcher.h"
#include "cv/display/overview.h"
#include "cv/viewer/wuxview.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

// Hosts one overview at a time on a pixmap and hands the pixmap's toolkit events on to it.
// Attaching detaches the previous overview, builds a new one on the shared pixmap and context, and
// fits it to the pixmap's size. Exposes and visibility changes become view events, while size
// changes resize and clear the pixmap. Destroy callbacks on the pixmap and on the overview null
// the stored pointers, which the other methods test before use.
constexpr int kInitialSize = 256;

}  // namespace

TYRNOverviewArea::TYRNOverviewArea(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, resources) {
  pixmap = new WUXPixmap(this, "OverviewP", wuxXSize, kInitialSize, wuxYSize, kInitialSize, wuxBackingStore, 1,
                         wuxResizable, 3, wuxEnd);
  context = new WUXDrawContext(pixmap, wuxEnd);
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
  pixmap->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, nullptr);
  pixmap->AddCallback(WUXVisibilityChangeEvent::Code, VisibilityCB, EvNormal, this, nullptr);
  pixmap->AddCallback(WObjectDestroyEvent::Code, PixmapGoneCB, EvImmediate, this, nullptr);
}

TYRNOverviewArea::~TYRNOverviewArea() {
  // Detaching comes first because it clears the pixmap through the context, which is deleted
  // below.
  DetachOverview();
  if (pixmap) {
    // Callbacks and events still waiting for this area are both withdrawn, since either would call
    // into a destroyed object.
    pixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    DestroyMatchingEvents(EvAny, -1, pixmap, this, nullptr, nullptr);
  }
  // If the pixmap went first, PixmapGoneCB has nulled the context, so it is not deleted twice.
  delete context;
  context = nullptr;
}

void TYRNOverviewArea::Clear() {
  if (context && pixmap) context->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
}

void TYRNOverviewArea::Host(TYRNPixmapOverview* hosted) {
  overview = hosted;
  // The overview can also be destroyed by others than DetachOverview; this callback keeps the
  // pointer from dangling then.
  overview->AddCallback(WObjectDestroyEvent::Code, OverviewGoneCB, EvImmediate, this, nullptr);
  overview->Fit(pixmap->GetXSize(), pixmap->GetYSize());
}

TYRNOverview* TYRNOverviewArea::AttachViewOverview(TYRNWUXView* view, TYRNMap* map, TYRNMapArea* area) {
  DetachOverview();
  if (!pixmap || !view || !map) return nullptr;
  auto* made = new TYRNOverview(view, "TYRNOverview", pixmap, context, map, area);
  Host(made);
  return made;
}

TYRNSubsetOverview* TYRNOverviewArea::AttachSubsetOverview(TYRNObject* parent, TYRNMap* map, TYRNMapArea* area) {
  DetachOverview();
  if (!pixmap || !map) return nullptr;
  auto* made = new TYRNSubsetOverview(parent, "TYRNOverview", pixmap, context, map, area);
  Host(made);
  return made;
}

void TYRNOverviewArea::DetachOverview() {
  if (!overview) return;
  Clear();
  TYRNPixmapOverview* going = overview;
  // The field is emptied and the callback removed before DestroyNow, so the destruction cannot
  // re-enter OverviewGoneCB and GetOverview does not answer a dying object.
  overview = nullptr;
  going->RemoveCallback(WObjectDestroyEvent::Code, OverviewGoneCB, EvAny, this, nullptr);
  going->DestroyNow();
}

void TYRNOverviewArea::Resize(int width, int height) {
  WUXArea::Resize(width, height);
  ResizePixmap();
  // Fit comes after ResizePixmap because it takes the pixmap's new size as its measure.
  if (overview && pixmap) overview->Fit(pixmap->GetXSize(), pixmap->GetYSize());
}

void TYRNOverviewArea::ResizePixmap() {
  if (!pixmap) return;
  pixmap->Resize(GetClientXSize(), GetClientYSize());
  Clear();
}

void TYRNOverviewArea::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<TYRNOverviewArea*>(event->GetTarget());
  if (!self->overview) {
    self->Clear();
    return;
  }
  auto* expose = new JViewExposeEvent(self);
  expose->rect = static_cast<XOMRectEvent*>(event)->rect;
  self->overview->SendEvent(expose);
}

void TYRNOverviewArea::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<TYRNOverviewArea*>(event->GetTarget());
  self->ResizePixmap();
  // A burst of resizes is one.
  DestroyMatchingEvents(EvNormal, WUXGeometryEvent::Code, nullptr, self, GeometryCB, nullptr);
}

void TYRNOverviewArea::VisibilityCB(XOMEvent* event) {
  auto* self = static_cast<TYRNOverviewArea*>(event->GetTarget());
  if (self->overview) self->overview->SendEvent(new JViewRefreshEvent(self));
}

void TYRNOverviewArea::OverviewGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNOverviewArea*>(event->GetTarget());
  // A notice from an overview that has been replaced must not clear the pointer to its successor.
  if (event->GetSource() != self->overview) return;
  self->overview->RemoveCallback(WObjectDestroyEvent::Code, OverviewGoneCB, EvAny, self, nullptr);
  self->overview = nullptr;
}

void TYRNOverviewArea::PixmapGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNOverviewArea*>(event->GetTarget());
  // The pixmap takes its contexts along.
  self->pixmap = nullptr;
  self->context = nullptr;
}
