// Label placement of point, line and area shapes: offsets from paper to map units, the segment a line's label
// follows, its anchor at the line's end or middle, above or below, and an angle that keeps the text upright.
#include "cv/styles/labelplacement.h"

#include <cmath>
#include <cstdlib>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdbvertex.h"
#include "cv/mapmodel/labelmanager.h"
#include "cv/mapmodel/labelplacer.h"
#include "cv/mapmodel/labelstyle.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// The direction code of the segment from p to q.
int DirectionCode(const GDBVertex& p, const GDBVertex& q) {
  // The vertical cases are tested first, then the horizontal ones, so the last two lines see
  // slanted segments alone. 1 is down, 2 up, 3 right, 4 left, 5 up-left, 6 down-right, 7 up-right
  // and 8 down-left: (0,0) to (-3,2) gives 5. Two equal points give 3.
  const double dx = q.x - p.x, dy = q.y - p.y;
  if (dx == 0 && dy < 0) return 1;
  if (dx == 0 && dy > 0) return 2;
  if (dy == 0) return dx >= 0 ? 3 : 4;
  if (dx < 0) return dy > 0 ? 5 : 8;
  return dy < 0 ? 6 : 7;
}

// The three placement objects behind the manager's placer interface.
class PlacerSet : public LabelPlacerSet {
 public:
  // classes is a bit mask: 5 makes the point and area placers and leaves line null, so PlaceLine
  // answers 0. The set owns what it makes and deletes it, which is why copying is disabled.
  PlacerSet(TYRNLabelManager* manager, int classes) {
    if (classes & 1) point = new TYRNPointLabelPlacement(manager);
    if (classes & 2) line = new TYRNLineLabelPlacement(manager);
    if (classes & 4) area = new TYRNAreaLabelPlacement(manager);
  }
  ~PlacerSet() override {
    delete point;
    delete line;
    delete area;
  }
  PlacerSet(const PlacerSet&) = delete;
  PlacerSet& operator=(const PlacerSet&) = delete;
  int PlacePoint(const GDBVertex* v, int count, GDBVertex* at, double* angle) override {
    return point ? point->Place(v, at, count, angle) : 0;
  }
  int PlaceLine(const GDBVertex* v, int count, GDBVertex* at, double* angle) override {
    return line ? line->Place(v, at, count, angle) : 0;
  }
  int PlaceArea(const GDBVertex* v, int count, int shapeId, GDBVertex* at, double* angle) override {
    return area ? area->PlaceArea(v, at, count, angle, shapeId) : 0;
  }
  // kind is an index from 0 to 2 and not one of the mask bits. An index out of range, or one whose
  // placer was not made, is ignored.
  void Replace(int kind) override {
    TYRNLabelPlacement* const placements[3] = {point, line, area};
    if (kind >= 0 && kind < 3 && placements[kind]) placements[kind]->Refresh();
  }

 private:
  TYRNPointLabelPlacement* point = nullptr;
  TYRNLineLabelPlacement* line = nullptr;
  TYRNAreaLabelPlacement* area = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- shared

LabelStyleDesc* TYRNLabelPlacement::GetSettings() { return owner ? owner->GetParameters(kind) : nullptr; }

TYRNMapVectorLayer* TYRNLabelPlacement::GetSourceLayer() const { return owner ? owner->GetOwnerLayer() : nullptr; }

void TYRNLabelPlacement::SetExtents(double x0, double y0, double x1, double y1) {
  minX = x0;
  minY = y0;
  maxX = x1;
  maxY = y1;
  // The middle in x decides which way vertical labels read: a line starting left of it reads
  // upward, any other downward.
  centreX = minX + (maxX - minX) / 2;
}

// The borders count as outside. With the initial extents of all zeros no point is inside, so
// anchors are placed but no angle is written.
int TYRNLabelPlacement::IsInsideArea(const GDBVertex& p) const {
  return minX < p.x && p.x < maxX && minY < p.y && p.y < maxY;
}

void TYRNLabelPlacement::ReadAreaExtents(LabelStyleDesc* settings) {
  TYRNMapVectorLayer* source = GetSourceLayer();
  TYRNMapArea* area = source ? source->GetArea() : nullptr;
  if (!settings || !area) return;
  const ANCRect ground = area->GetGroundRect();
  SetExtents(ground.x0, ground.y0, ground.x1, ground.y1);
}

void TYRNLabelPlacement::ConvertOffsets(LabelStyleDesc* settings, double* x, double* y) {
  TYRNMapVectorLayer* source = GetSourceLayer();
  TYRNMapArea* area = source ? source->GetArea() : nullptr;
  if (!settings || !area) return;
  // The conversion is linear: points off the sheet (which the answer flags)
  // convert as well, and only their difference counts.
  double gx = 0, gy = 0, ox = 0, oy = 0;
  // The offset is the distance between two converted points, which cancels the sheet's origin: if
  // paper 0 lies at 1000 and paper 5 at 1050, an offset of 5 becomes 50 map units.
  area->PaperToLayerGeoref(*x, *y, source, &gx, &gy);
  area->PaperToLayerGeoref(0, 0, source, &ox, &oy);
  *x = gx - ox;
  *y = gy - oy;
}

void TYRNLabelPlacement::Refresh() {
  LabelStyleDesc* settings = GetSettings();
  // Without settings, source or area the earlier extents and offsets stay in force.
  if (!settings || !GetSourceLayer() || !GetSourceLayer()->GetArea()) return;
  double x = settings->GetOffsetX(), y = settings->GetOffsetY();
  ReadAreaExtents(settings);
  ConvertOffsets(settings, &x, &y);
  offsetX = x;
  offsetY = y;
}

// ---------------------------------------------------------------- points

int TYRNPointLabelPlacement::Place(const GDBVertex* vertices, GDBVertex* at, int count, double* angle) {
  if (!vertices || count < 1 || !at) return 0;
  *at = GDBVertex{vertices[0].x + offsetX, vertices[0].y + offsetY, 0.0};
  // Outside the extents the caller's angle is left as it was, yet the answer is still 1 because
  // the anchor was written.
  if (IsInsideArea(*at) && angle) *angle = 0.0;
  return 1;
}

// ---------------------------------------------------------------- areas

void TYRNAreaLabelPlacement::Refresh() {
  TYRNLabelPlacement::Refresh();
  // Done even when the base refresh returned early, since PlaceArea needs just the layer to find a
  // point.
  if (TYRNMapVectorLayer* source = GetSourceLayer()) vectorLayer = source->GetGDBLayer();
}

int TYRNAreaLabelPlacement::PlaceArea(const GDBVertex* vertices, GDBVertex* at, int, double* angle, int shapeId) {
  if (!vertices || !vectorLayer || !at) return 0;
  int error = 0;
  // The point comes from the stored layer by shape id; the vertices passed in are merely checked
  // for null. The returned vertex belongs to this method, which frees it once its coordinates are
  // read.
  GDBVertex* inside = GDBGetInteriorPoint(vectorLayer, shapeId, 0, 0, &error);
  if (!inside) return 0;
  *at = GDBVertex{inside->x + offsetX, inside->y + offsetY, 0.0};
  std::free(inside);
  if (IsInsideArea(*at) && angle) *angle = 0.0;
  return 1;
}

// ---------------------------------------------------------------- lines

void TYRNLineLabelPlacement::Reset() {
  // 9 is none of the codes DirectionCode gives and marks a direction not yet worked out.
  direction = 9;
  angleValid = 0;
  segmentAngle = 0.0;
  middleSegment = -1;
}

void TYRNLineLabelPlacement::Refresh() {
  TYRNLabelPlacement::Refresh();
  // The cached angle depends on the alignment, which may change here, so it is dropped even if the
  // settings turn out to be missing.
  Reset();
  LabelStyleDesc* settings = GetSettings();
  TYRNMapVectorLayer* source = GetSourceLayer();
  TYRNMapArea* area = source ? source->GetArea() : nullptr;
  if (!settings || !area) return;
  position = settings->GetLinePosition();
  alignment = settings->GetLineAlignment();
  const double s = settings->GetSize();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  area->PaperToGeoref(s, s, &x1, &y1);
  area->PaperToGeoref(0, 0, &x0, &y0);
  // The label size is measured as a difference of two converted heights, as with the offsets, so
  // that the origin drops out.
  textHeight = y1 - y0;
}

int TYRNLineLabelPlacement::ChooseSegment(const GDBVertex* v, int n) {
  const int last = n - 1;
  if (n == 2) return 0;
  // Left and right go by the x of the line's two ends, not by its drawing order. Place picks the
  // anchor with the same comparisons, <= here and < for the right end; if they differed, a line
  // whose ends share an x could get its anchor at one end and its angle from the other.
  if (alignment == 0) return v[0].x <= v[last].x ? 0 : n - 2;
  if (alignment == 2) return v[0].x < v[last].x ? n - 2 : 0;
  double total = 0.0;
  for (int i = 0; i < last; ++i) total += std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y);
  // All the points coincide, so there is no middle; Place then answers 0.
  if (total <= 0.0) return -1;
  double sum = 0.0;
  for (int i = 0; i < last; ++i) {
    sum += std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y);
    // Takes the segment in which half the length is reached. For lengths 2, 5 and 3 the half is 5
    // and the sums are 2, then 7, so segment 1 is chosen.
    if (sum >= total / 2) return middleSegment = i;
  }
  return middleSegment = n - 2;
}

double TYRNLineLabelPlacement::LabelAngle(const GDBVertex* v, int n) {
  // The first line asked about fixes the angle and direction until Reset, which Place runs when it
  // is done.
  if (angleValid) return segmentAngle;
  const int segment = v && n >= 2 ? ChooseSegment(v, n) : -1;
  if (segment < 0) return 0.0;
  const GDBVertex& p = v[segment];
  const GDBVertex& q = v[segment + 1];
  direction = DirectionCode(p, q);
  segmentAngle = std::atan2(q.y - p.y, q.x - p.x);
  // A downward segment has the angle -pi/2; for a line starting in the left half it becomes +pi/2,
  // so the text reads upward.
  if (direction == 1 && v[0].x < centreX) segmentAngle = -segmentAngle;
  angleValid = 1;
  return segmentAngle;
}

int TYRNLineLabelPlacement::Place(const GDBVertex* v, GDBVertex* at, int n, double* angle) {
  if (!v || n < 2 || !at) return 0;
  // The destructor clears the cached angle on every way out below, so the next line does not
  // inherit this one's angle and direction.
  struct ResetAfter {
    TYRNLineLabelPlacement* self;
    ~ResetAfter() { self->Reset(); }
  } resetAfter{this};
  const int segment = ChooseSegment(v, n);
  if (segment < 0) return 0;
  const GDBVertex& p = v[segment];
  const GDBVertex& q = v[segment + 1];
  // LabelAngle also sets direction, so the code has to be read after this call.
  const double a = LabelAngle(v, n);
  const int code = direction;
  const int left = v[0].x < centreX;
  const GDBVertex& start = v[0];
  const GDBVertex& end = v[n - 1];

  GDBVertex anchor{};
  if (alignment == 1) {
    // This is the middle of the chosen segment, which need not be the middle of the whole line.
    anchor = p.x == q.x && p.y == q.y ? p : GDBVertex{(p.x + q.x) / 2, (p.y + q.y) / 2, 0.0};
  } else if (n > 2) {
    if (alignment == 0)
      anchor = start.x <= end.x ? start : end;
    else
      anchor = start.x < end.x ? end : start;
  } else {
    // On a single segment the anchor goes by the reading direction. On a downward segment in the
    // left half the text reads upward, so its left end is the lower point, which is the end
    // vertex; in the right half it is the start vertex.
    int takeEnd = 0;
    switch (code) {
      case 1:
        takeEnd = alignment == 0 ? left : !left;
        break;
      case 2:
        takeEnd = alignment == 0 ? !left : left;
        break;
      case 3:
      case 6:
      case 7:
        takeEnd = alignment != 0;
        break;
      default:
        takeEnd = alignment == 0;
        break;
    }
    anchor = takeEnd ? end : start;
  }

  // Below the line means one text height at right angles to it, on the side under the upright
  // text. For a vertical line that is the right side when the text reads upward and the left side
  // when it reads downward.
  if (position == 1) {
    const double h = textHeight;
    if (code == 1 || code == 2) {
      anchor.x += left ? h : -h;
    } else if (code == 3 || code == 4) {
      anchor.y -= h;
    } else {
      // These equal h·sin(a) and h·cos(a). For a segment going up-right at 45 degrees with h = 10,
      // the anchor moves about 7.07 right and 7.07 down. Segments running leftward take the
      // opposite signs, because their text is turned by half a circle.
      const double sx = h * std::cos(kHalfPi - a), sy = h * std::sin(kHalfPi - a);
      if (code == 5 || code == 8) {
        anchor.x -= sx;
        anchor.y += sy;
      } else {
        anchor.x += sx;
        anchor.y -= sy;
      }
    }
  }
  *at = GDBVertex{anchor.x + offsetX, anchor.y + offsetY, 0.0};
  if (IsInsideArea(*at) && angle) {
    // Half a turn keeps text upright on segments that run leftward: an up-left segment at 135
    // degrees becomes 315, which reads down to the right. An upward segment in the right half is
    // turned to read downward.
    const double turn = code == 4 || code == 5 || code == 8 || (code == 2 && !left) ? kPi : 0.0;
    *angle = a + turn;
  }
  return 1;
}

// ---------------------------------------------------------------- hooks

LabelPlacerSet* TYRNCreateLabelPlacers(TYRNLabelManager* manager, GDBLayer_t*, int classes) {
  // No geometry class means no set. Otherwise the caller owns the result, and the placers reach
  // the source layer through the manager.
  return classes > 0 ? new PlacerSet(manager, classes) : nullptr;
}

void TYRNInstallLabelPlacement() {
  // The current hooks are fetched, one entry is changed and the whole table is set again; starting
  // from an empty table would drop the hooks that others have installed.
  TYRNLabelHooks hooks = TYRNSetLabelHooks(nullptr);
  hooks.createPlacers = TYRNCreateLabelPlacers;
  TYRNSetLabelHooks(&hooks);
}
