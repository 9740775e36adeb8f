// The named-region outline: attached to the region's map or area, following the region's extent and
// destruction, drawn as two nested closed lines and located by the region's paper rectangle.
#include "cv/layout/jgonamedregion.h"

#include <algorithm>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/namedregion.h"

// Keeps a red and white outline in step with a named region. The constructor attaches the outline
// to the region's parent and registers two callbacks on the region: one destroys the outline along
// with it, the other turns an extent change into a modified event. Draw and GetBoundingBox both
// start from Corners, which returns false once Unfollow has cleared the region pointer, so an
// outline without a region draws nothing and reports a box of zeros.
JGONamedRegion::JGONamedRegion(TYRNNamedRegion* of)
    : TYRNGraphObject(of ? of->GetParent() : nullptr, "NamedRegionOutline") {
  mcRegisterTYRNClass("JGONamedRegion", "TYRNGraphObject", nullptr);
  TYRNObject* parent = of ? of->GetParent() : nullptr;
  if (!parent) return;
  if (parent->IsA("TYRNMapArea"))
    static_cast<TYRNMapArea*>(parent)->AddGraphObject(this);
  else if (parent->IsA("TYRNMap"))
    // A map draws the graph objects among its children.
    ChangeParent(parent);
  // Set only after the parent test, so an outline without a parent keeps a null region and
  // registers no callbacks.
  region = of;
  region->AddCallback(WObjectDestroyEvent::Code, RegionDestroyedCB, EvImmediate, this, nullptr);
  region->AddCallback(JNamedRegionExtentChangedEvent::Code, RegionChangedCB, EvUrgent, this, nullptr);
}

JGONamedRegion::~JGONamedRegion() { Unfollow(); }

void JGONamedRegion::DestroyRespond() {
  Unfollow();
  TYRNGraphObject::DestroyRespond();
}

void JGONamedRegion::Unfollow() {
  // The callbacks name this outline as their target, so they must not outlive it. The null test
  // lets DestroyRespond, the destructor and RegionDestroyedCB call this one after another.
  if (region) region->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  region = nullptr;
}

void JGONamedRegion::RegionDestroyedCB(XOMEvent* event) {
  auto* outline = static_cast<JGONamedRegion*>(event->GetTarget());
  // The pointer to the dying region is dropped before Destroy starts the outline's own teardown.
  outline->Unfollow();
  outline->Destroy();
}

void JGONamedRegion::RegionChangedCB(XOMEvent* event) {
  auto* outline = static_cast<JGONamedRegion*>(event->GetTarget());
  outline->SendEvent(new JGOModifiedEvent(outline));
}

bool JGONamedRegion::Corners(GDBVertex* a, GDBVertex* b) const {
  if (!region) return false;
  GetExtentsPair(region, a, b);
  return true;
}

void JGONamedRegion::Draw(VDS_t* device, const double*, ViewConverter* transform) {
  GDBVertex a{0, 0, 0}, b{0, 0, 0};
  if (!device || !transform || !Corners(&a, &b)) return;
  OMXSetMixMode(device, 1);
  OMXSetWidth(device, 1.0);
  if (region->GetParentMapArea()) {
    transform->GeorefToDevice(a.x, a.y, &a.x, &a.y);
    transform->GeorefToDevice(b.x, b.y, &b.x, &b.y);
  } else {
    transform->MapToDevice(a.x, a.y, &a.x, &a.y);
    transform->MapToDevice(b.x, b.y, &b.x, &b.y);
  }
  // Sorted after the transform, since it can flip an axis: ground y commonly grows upwards, device
  // y downwards.
  const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
  const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
  // The ring covers the pixels from minX to maxX - 1 and from minY + 1 to
  // maxY, so the white ring sits wholly inside the red one.
  auto ring = [device](double x0, double y0, double x1, double y1, uint8_t level) {
    const OMXColor_t ink = {255, level, level};
    OMXSetColor(device, &ink);
    const GDBVertex points[5] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
    OMXLine(device, points, 5);
  };
  // Corners at x 10 and 20, y 5 and 15 give a red ring over x 10 to 19, y 6 to 15, and a white one
  // over x 11 to 18, y 7 to 14.
  ring(minX, minY + 1, maxX - 1, maxY, 0);
  ring(minX + 1, minY + 2, maxX - 2, maxY - 1, 255);
}

void JGONamedRegion::GetBoundingBox(double* box) const {
  if (!box) return;
  box[0] = box[1] = box[2] = box[3] = 0;
  GDBVertex a{0, 0, 0}, b{0, 0, 0};
  if (!Corners(&a, &b)) return;
  if (TYRNMapArea* area = region->GetParentMapArea()) {
    const double ga[2] = {a.x, a.y}, gb[2] = {b.x, b.y};
    double pa[2] = {a.x, a.y}, pb[2] = {b.x, b.y};
    area->GeorefVertexToPaper(ga, pa);
    area->GeorefVertexToPaper(gb, pb);
    a.x = pa[0], a.y = pa[1], b.x = pb[0], b.y = pb[1];
  }
  box[0] = std::min(a.x, b.x);
  box[1] = std::min(a.y, b.y);
  // box[0] and box[1] already hold the minima: x 20 and 50 give a left edge of 20 and a width of
  // 30.
  box[2] = std::max(a.x, b.x) - box[0];
  box[3] = std::max(a.y, b.y) - box[1];
}
