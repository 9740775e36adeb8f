// The shape-over-image overlay: shapes into pixel segments, strip-by-strip
// walks over surfaces, costs and polygon rasters, the statistics written
// into shape and polygon attributes, and the two entry points that run it
// from a parameter record.
#include "base/raster/ovrshape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

// The data the line walk hands the segment's callback.
struct WalkRecord {
  // The callback picks its mode from these pointers: surface first, then cost, else the polygon
  // raster alone. When both surface and cost are null, polygons must therefore be set.
  OVRShapeSegmentObj* segment;
  RATProcessingImage* surface;
  RATCost* cost;
  RATPolygon* polygons;
  // Nonzero makes the callback count the magnitude of a surface value or cost instead of its
  // signed value.
  int absolute;
};

bool RectanglesMeet(int x0, int y0, int x1, int y1, const ImageRectStruct& area) {
  const int ax0 = std::min(area.firstPixel, area.lastPixel), ax1 = std::max(area.firstPixel, area.lastPixel);
  const int ay0 = std::min(area.firstLine, area.lastLine), ay1 = std::max(area.firstLine, area.lastLine);
  return std::min(x0, x1) <= ax1 && std::max(x0, x1) >= ax0 && std::min(y0, y1) <= ay1 && std::max(y0, y1) >= ay0;
}

// The looked-up text goes through "%s", so a percent sign in it is not taken as a format.
void Warn(const char* key) { IMPError(3, IMP_WARNING, "%s", NLSLookup(key)); }

// The statistics the writers know, in the order they are created.
struct Statistic {
  // A pointer to the overlay's name member, so the name is read at the time of saving; null then
  // means the statistic is not wanted.
  const char* OVRShapeImageOverlayObj::*name;
  int type;
  // Serves both as the default of a new field and as the value written by a reset. The minimum
  // starts at DBL_MAX and the maximum at -DBL_MAX so that the first real value replaces them in
  // std::min and std::max.
  double initial;
  const char* warning;
};

// Row k belongs to enumerator k of the enum below, and the values array in SaveToPolyAttributes
// follows the same order. A statistic added or moved must be changed in all three places.
const Statistic kStatistics[] = {
    {&OVRShapeImageOverlayObj::meanName, GDB_FIELD_DOUBLE, 0,
     "@FailedCreateNewShapeAttToHoldMeanValue:Failure to create new shape attribute to hold Mean value.\n"},
    {&OVRShapeImageOverlayObj::minName, GDB_FIELD_DOUBLE, DBL_MAX,
     "@FailedCreateNewShapeAttToHoldMinValue:Failure to create new shape attribute to hold minimum value.\n"},
    {&OVRShapeImageOverlayObj::miscName, GDB_FIELD_DOUBLE, 0,
     "@FailedCreateNewShapeAttToHoldMiscValue:Failure to create new shape attribute to hold Misc value.\n"},
    {&OVRShapeImageOverlayObj::maxName, GDB_FIELD_DOUBLE, -DBL_MAX,
     "@FailedCreateNewShapeAttToHoldMaxValue:Failure to create new shape attribute to hold Maximum value.\n"},
    {&OVRShapeImageOverlayObj::sumName, GDB_FIELD_DOUBLE, 0,
     "@FailedCreateNewShapeAttToHoldSumValue:Failure to create new shape attribute to hold Sum value.\n"},
    {&OVRShapeImageOverlayObj::squaredSumName, GDB_FIELD_DOUBLE, 0,
     "@FailedCreateShapeAttToHoldSquaredSumValue:Failure to create new shape attribute to hold Squared Sum "
     "value.\n"},
    {&OVRShapeImageOverlayObj::pixelCountName, GDB_FIELD_INTEGER, 0,
     "@FailedCreateNewShapeAttToHoldPixCountValue:Failure to create new shape attribute to hold Pixel Count "
     "value.\n"},
    {&OVRShapeImageOverlayObj::stdDevName, GDB_FIELD_DOUBLE, 0,
     "@FailedCreateNewShapeAttToHoldStadartDeviationValue:Failure to create new shape attribute to hold Standard "
     "Deviation value.\n"},
    {&OVRShapeImageOverlayObj::countName, GDB_FIELD_DOUBLE, 0,
     "@FailedCreateNewShapeAttToHoldVectCountValue:Failure to create new shape attribute to hold Vector Count "
     "value.\n"},
};
enum { kMean, kMin, kMisc, kMax, kSum, kSquares, kPixels, kDeviation, kCount, kStatisticCount };

// The accumulator of level L, following the chain; deepest when it ends
// early (reached false).
const OVRStatsObj& Level(const OVRStatsObj& top, int level, bool& reached) {
  // Level 0 is the top accumulator itself. With a chain of two and level 3, the first step moves
  // to the second accumulator, the next finds no link, and the second is returned with reached
  // false.
  const OVRStatsObj* s = &top;
  reached = true;
  for (int k = 0; k < level; ++k) {
    if (!s->nextLevel) {
      reached = false;
      break;
    }
    s = s->nextLevel;
  }
  return *s;
}

}  // namespace

// ------------------------------------------------------ OVRShapeSegmentObj

OVRShapeSegmentObj::OVRShapeSegmentObj(int sp, int sl, int ep, int el, OVRShapeObj* o)
    : owner(o), startPixel(sp), startLine(sl), endPixel(ep), endLine(el) {
  Reset();
}

void OVRShapeSegmentObj::Reset() {
  // A negative previousPixel tells the cost branch of the callback that no pixel of this segment
  // has been read yet.
  previousPixel = previousLine = -1;
  inside = startSeen = endSeen = 0;
}

int OVRShapeSegmentObj::FirstSegInVector() const {
  return !owner->segments.empty() && owner->segments.front().get() == this;
}

int OVRShapeSegmentObj::LastSegInVector() const {
  return !owner->segments.empty() && owner->segments.back().get() == this;
}

// The filter sees a pixel before it is counted and can change the value and key through the
// pointers; value is null when only polygons are read, so a filter must allow for that. A refused
// pixel leaves the seen flags alone, so a segment whose end is refused is not Done and is tried
// again in later areas.
bool OVRShapeSegmentObj::Pass(int pixel, int line, double* value, double* key) {
  if (owner->pixelFilter && !owner->pixelFilter(this, pixel, line, value, key)) return false;
  // A segment of a single pixel sets both flags at once and is Done after that pixel.
  if (pixel == startPixel && line == startLine) startSeen = 1;
  if (pixel == endPixel && line == endLine) endSeen = 1;
  previousPixel = pixel;
  previousLine = line;
  return true;
}

void OVRShapeSegmentObj::ReadValue(int pixel, int line, double value, double key) {
  // Pass comes before the test for a shared start, because the start must be marked as seen even
  // when its value is not counted; otherwise a later segment would never be Done. For vertices at
  // pixels 0, 2 and 4 of one line, the first segment counts 0, 1, 2 and the second 3, 4, which
  // makes five values.
  if (!Pass(pixel, line, &value, &key)) return;
  // The start of a later segment was counted as the end of the one before.
  if (pixel == startPixel && line == startLine && !FirstSegInVector()) return;
  owner->StatsFor(key).ReadValue(value);
}

void OVRShapeSegmentObj::ReadPolyValue(int pixel, int line, double key) {
  if (!Pass(pixel, line, nullptr, &key)) return;
  // There is no measured value here, so each accepted pixel contributes 1.0 to the accumulator of
  // the polygon value it lies on.
  owner->StatsFor(key).ReadValue(1.0);
}

// Called for the pixels of one segment, with data pointing to a WalkRecord. It finds the value, or
// with polygons alone just the key, checks that the pixel is buffered and passes the result to the
// segment's counting methods. The segment's state outlives the walk, which lets a segment crossing
// several strips be finished over several calls.
ProcImageError OVRShapeSegmentObj::SegmentBresenhamCallback(int pixel, int line, void* data) {
  const WalkRecord& w = *static_cast<WalkRecord*>(data);
  OVRShapeSegmentObj& s = *w.segment;
  // DBL_MAX is the key when no polygon raster is given, so all values of a shape then gather in
  // one accumulator.
  double key = DBL_MAX, value = 0;
  if (w.surface) {
    const ProcImageError e = w.surface->GetPixelIfInBufferedArea(pixel, line, value);
    if (e == PIE_OUTSIDE_BUFFERED_AREA) {
      // A straight line that has left a rectangle can't enter it again, so leaving after having
      // been inside ends the walk. A pixel outside before that is only reported as outside, since
      // the line may still reach the area.
      const int was = s.inside;
      s.inside = 0;
      return was ? PIE_STOP : PIE_OUTSIDE_BUFFERED_AREA;
    }
    if (e) return e;
  } else if (w.cost) {
    // A cost belongs to a move between two pixels, so the first pixel has none: a segment over
    // four pixels gives three costs. This pixel skips Pass, so the filter isn't asked about it and
    // its seen flags have to be set here.
    if (s.previousPixel < 0) {
      // The first pixel of a segment is where the moves start from.
      s.previousPixel = pixel;
      s.previousLine = line;
      if (pixel == s.startPixel && line == s.startLine) s.startSeen = 1;
      if (pixel == s.endPixel && line == s.endLine) s.endSeen = 1;
      return PIE_NO_ERROR;
    }
    // The cost of the move from the pixel read before to this one.
    const int direction = ConvertToNeighbor(s.previousPixel, s.previousLine, pixel, line);
    // The cost is looked up at the pixel the move leaves, so it is that pixel, not the current
    // one, that must be buffered.
    const ProcImageError e = w.cost->GetCostIfInBufferedArea(s.previousPixel, s.previousLine, direction, value);
    if (e == PIE_OUTSIDE_BUFFERED_AREA) {
      s.inside = 0;
      return PIE_STOP;
    }
    if (e) return e;
  } else {
    // The pixel is read straight into the key: in this mode the polygon value is the only thing
    // wanted.
    const ProcImageError e = w.polygons->GetPixelIfInBufferedArea(pixel, line, key);
    if (e == PIE_OUTSIDE_BUFFERED_AREA) {
      s.inside = 0;
      return e;
    }
    if (e == PIE_NO_ERROR) {
      s.inside = 1;
      s.ReadPolyValue(pixel, line, key);
    }
    return e;
  }
  s.inside = 1;
  ProcImageError result = PIE_NO_ERROR;
  if (w.polygons) {
    // The value goes to the polygon under the current pixel, which for a cost is the pixel the
    // move arrives at. The polygon raster has its own buffered area, unrelated to the one being
    // walked, so it is read with GetValue and not with the buffered test.
    result = w.polygons->GetValue(pixel, line, key);
    if (result)
      Warn(
          "@ReadInvalidPixFrompoPolygoneImageAfterReadCorrectPixFromSurf:Read invalid pixel from poPolygonImage after "
          "reading correct pixel from surface.\n");
  }
  // Done before the filter and the accumulator see the value. Without it 5 and -5 average to 0,
  // with it to 5.
  if (w.absolute) value = std::fabs(value);
  s.ReadValue(pixel, line, value, key);
  return result;
}

// ------------------------------------------------------------- OVRShapeObj

OVRShapeObj::OVRShapeObj(GDBLayer_t* l, int id, VTranInfo& transform) : layer(l), shapeId(id) {
  // A null shape skips the loop below and ends in the error message. The object then stays without
  // segments: Done holds for it and Overlaps is false, so it is not walked.
  const GDBShape* shape = GDBGetShapeRef(layer, id);
  // Converts a vertex to whole pixels by dropping the fraction, so 12.9 becomes 12, and widens the
  // shape's bounding box on the way. Each vertex must pass through here, or Overlaps could miss an
  // area.
  auto toPixel = [&](const GDBVertex& v, int& p, int& q) {
    double x = 0, y = 0;
    VTranToPixel(&transform, v.x, v.y, &x, &y);
    p = static_cast<int>(x);
    q = static_cast<int>(y);
    largestPixel = std::max(largestPixel, p);
    largestLine = std::max(largestLine, q);
    smallestPixel = std::min(smallestPixel, p);
    smallestLine = std::min(smallestLine, q);
  };
  int rings = 0;
  for (int r = 0; shape; ++r) {
    const GDBShape* ring = GDBGetRingRef(layer, shape, r, nullptr);
    if (!ring || ring->nVertices <= 0) break;
    ++rings;
    // The ring view is overwritten by the next call: its vertices are read
    // before the next ring is asked for.
    int p = 0, q = 0;
    toPixel(ring->pasVertices[0], p, q);
    // A lone vertex becomes a segment that starts and ends on the same pixel. Otherwise n vertices
    // make n-1 segments, and a ring is closed only if its last vertex repeats the first.
    if (ring->nVertices == 1) segments.push_back(std::make_unique<OVRShapeSegmentObj>(p, q, p, q, this));
    for (int k = 1; k < ring->nVertices; ++k) {
      int np = 0, nq = 0;
      toPixel(ring->pasVertices[k], np, nq);
      // Two neighbouring vertices in the same pixel still make a segment, which keeps the chain of
      // ends and starts unbroken.
      segments.push_back(std::make_unique<OVRShapeSegmentObj>(p, q, np, nq, this));
      p = np, q = nq;
    }
  }
  if (rings == 0)
    IMPError(3, IMP_ERROR, "%s",
             NLSLookup("@DataCorruptionReadShapeWith0Vertices:Data corruption: Read shape with 0 verticies.\n"));
}

OVRShapeObj::~OVRShapeObj() = default;

// Clearing and resetting belong together. If the segments kept their seen flags, the next overlay
// would skip them as Done and the fresh accumulators would stay empty.
void OVRShapeObj::DestroyStats() {
  stats.clear();
  for (auto& s : segments) s->Reset();
}

// The levels are used only when an accumulator is made, so they must be set before the walk.
// Existing accumulators keep their depth, and their references stay valid when other keys are
// added. Keys are compared as exact doubles.
OVRStatsObj& OVRShapeObj::StatsFor(double key) {
  auto& slot = stats[key];
  if (!slot) slot = std::make_unique<OVRStatsObj>(levels);
  return *slot;
}

int OVRShapeObj::Done() const {
  for (const auto& s : segments)
    if (!s->Done()) return 0;
  return 1;
}

bool OVRShapeObj::Overlaps(const ImageRectStruct& area) const {
  // The test for segments is needed: an empty shape still has its starting bounds, smallest
  // 2147483647 and largest 0, which RectanglesMeet would put in order and take for a box covering
  // nearly everything.
  return !segments.empty() && RectanglesMeet(smallestPixel, smallestLine, largestPixel, largestLine, area);
}

void OVRShapeObj::Walk(const ImageRectStruct& area, RATProcessingImage* surface, RATCost* cost, RATPolygon* polygons,
                       int absolute) {
  if (Done()) return;
  for (auto& s : segments) {
    // A segment read to both ends is not walked again in a later area.
    if (s->Done() || !RectanglesMeet(s->startPixel, s->startLine, s->endPixel, s->endLine, area)) continue;
    // The record lives on the stack for this one Bresenham call, so the callback must not keep its
    // address.
    WalkRecord w{s.get(), surface, cost, polygons, absolute};
    if (cost)
      cost->Bresenham(s->startPixel, s->startLine, s->endPixel, s->endLine, &w,
                      OVRShapeSegmentObj::SegmentBresenhamCallback);
    else
      (surface ? surface : polygons)
          ->Bresenham(s->startPixel, s->startLine, s->endPixel, s->endLine, &w,
                      OVRShapeSegmentObj::SegmentBresenhamCallback);
  }
}

// The buffered area is asked for at each call because OverAreas moves it between calls.
void OVRShapeObj::ReadSurfaceValues(RATProcessingImage& surface, RATPolygon* polygons, int absolute) {
  Walk(surface.BufferedArea(), &surface, nullptr, polygons, absolute);
}

void OVRShapeObj::ReadCostValues(RATCost& cost, RATPolygon* polygons, int absolute) {
  Walk(cost.BufferedArea(), nullptr, &cost, polygons, absolute);
}

void OVRShapeObj::ReadPolyValues(RATPolygon& polygons) {
  Walk(polygons.BufferedArea(), nullptr, nullptr, &polygons, 0);
}

// ------------------------------------------------- OVRShapeImageOverlayObj

OVRShapeImageOverlayObj::OVRShapeImageOverlayObj(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("OVRShapeImageOverlayObj", "TYRNObject", nullptr);
  ResetAttributeNames();
}

// The progress callback runs once more here, so it and its data must outlive the overlay.
OVRShapeImageOverlayObj::~OVRShapeImageOverlayObj() {
  shapes.clear();
  ReportProgress(1.0, "Done");
}

// A null name leaves its statistic out when saving. The names are borrowed pointers, and the
// strings must last until the save that uses them.
void OVRShapeImageOverlayObj::ResetAttributeNames() {
  meanName = minName = maxName = sumName = squaredSumName = pixelCountName = stdDevName = countName = miscName =
      nullptr;
}

void OVRShapeImageOverlayObj::ReportProgress(double fraction, const char* text) const {
  if (progress) progress(fraction, text, progressData);
}

// The projection is that of the raster, whose pixel grid the shapes are converted to. Calls add to
// the shapes already held, so several layers can be gathered, and each call's shapes stay next to
// each other in the list. A null layer adds nothing.
void OVRShapeImageOverlayObj::AddShapeSegment(GDBLayer_t* layer, ProjInfo_t projection) {
  if (!layer) return;
  ProjInfo_t vector{};
  GDBGetProjectionInfo(layer, &vector);
  VTranInfo transform{};
  VTranSetup(&projection, &vector, &transform);
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
    shapes.push_back(std::make_unique<OVRShapeObj>(layer, id, transform));
}

// Counts segments whose bounding box misses the image altogether; one that is partly inside isn't
// counted. A shape with five segments, two of them outside, adds 1 to shapeCount and 2 to
// segmentCount.
void OVRShapeImageOverlayObj::ReportOutOfBoundsShapes(const RATImage& image, int& shapeCount, int& segmentCount) const {
  shapeCount = segmentCount = 0;
  // The last pixel and line are one less than the sizes because the rectangle's bounds are
  // inclusive.
  const ImageRectStruct whole{0, 0, image.ChanXSize() - 1, image.ChanYSize() - 1};
  for (const auto& shape : shapes) {
    int outside = 0;
    for (const auto& s : shape->segments)
      if (!RectanglesMeet(s->startPixel, s->startLine, s->endPixel, s->endLine, whole)) ++outside;
    segmentCount += outside;
    if (outside) ++shapeCount;
  }
}

// The shared loop of the three overlays: reset fills in the first area, move steps to the next and
// returns false when none is left, so the first area is always read. A shape spanning several
// areas is read in each of them, and its segments remember what they have finished.
template <class Reset, class Move, class Read>
void OVRShapeImageOverlayObj::OverAreas(const char* text, bool perShape, Reset reset, Move move, Read read) {
  ImageRectStruct area;
  reset(area);
  // The fraction grows with the areas against the count the first area's
  // height gives.
  const int height = std::max(1, area.lastLine - area.firstLine + 1);
  int number = 0;
  do {
    // Held at 1 or more, so it can safely divide the fractions below.
    const double estimate = std::max(1.0, std::ceil(static_cast<double>(std::max(1, area.lastLine + 1)) / height));
    if (!perShape) ReportProgress(std::min(1.0, number / estimate), text);
    for (size_t k = 0; k < shapes.size(); ++k) {
      if (perShape) ReportProgress(std::min(1.0, (number + static_cast<double>(k) / shapes.size()) / estimate), text);
      if (shapes[k]->Overlaps(area)) read(*shapes[k]);
    }
    ++number;
  } while (move(area));
}

void OVRShapeImageOverlayObj::OverlaySurface(RATProcessingImage& surface, RATPolygon* polygons, int16_t levels,
                                             int absolute) {
  // Must precede the walk, since StatsFor builds new accumulators with this depth. To overlay
  // again with another depth, call DestroyStats first; old accumulators would keep theirs.
  for (auto& shape : shapes) shape->levels = levels;
  OverAreas(
      "Overlaying Surface", true, [&](ImageRectStruct& a) { surface.ResetBufferedArea(a); },
      [&](ImageRectStruct& a) { return surface.MoveBufferedArea(a); },
      [&](OVRShapeObj& shape) { shape.ReadSurfaceValues(surface, polygons, absolute); });
}

void OVRShapeImageOverlayObj::OverlayCostObject(RATCost& cost, RATPolygon* polygons, int16_t levels, int absolute) {
  for (auto& shape : shapes) shape->levels = levels;
  OverAreas(
      "Overlaying Costs", true, [&](ImageRectStruct& a) { cost.ResetBufferedArea(a); },
      [&](ImageRectStruct& a) { return cost.MoveBufferedArea(a); },
      [&](OVRShapeObj& shape) { shape.ReadCostValues(cost, polygons, absolute); });
}

// Leaves the shapes' levels as they are, 0 unless an earlier overlay set them, and reports
// progress once per area instead of per shape.
void OVRShapeImageOverlayObj::OverlayPolygons(RATPolygon& polygons) {
  OverAreas(
      "Overlaying Polygons", false, [&](ImageRectStruct& a) { polygons.ResetBufferedArea(a); },
      [&](ImageRectStruct& a) { return polygons.MoveBufferedArea(a); },
      [&](OVRShapeObj& shape) { shape.ReadPolyValues(polygons); });
}

void OVRShapeImageOverlayObj::DestroyStats() {
  for (auto& shape : shapes) shape->DestroyStats();
}

// Both layer and id are compared, because ids are numbered by layer and may repeat between layers.
// The shape returned stays owned by the overlay.
OVRShapeObj* OVRShapeImageOverlayObj::GetShapeObj(GDBLayer_t* layer, int shapeId) const {
  for (const auto& shape : shapes)
    if (shape->layer == layer && shape->shapeId == shapeId) return shape.get();
  return nullptr;
}

// The map is the shape's own, not a copy, so DestroyStats empties it under the caller. Its keys
// are polygon values, or DBL_MAX when no polygon raster was given.
std::map<double, std::unique_ptr<OVRStatsObj>>* OVRShapeImageOverlayObj::GetStatsObjectMap(GDBLayer_t* layer,
                                                                                           int shapeId) const {
  OVRShapeObj* shape = GetShapeObj(layer, shapeId);
  return shape ? &shape->stats : nullptr;
}

// Works in separate passes: create missing fields, reset values, then combine each shape's
// statistics with what is stored. Saving again without reset therefore adds to earlier runs. A
// field that is missing or couldn't be created has index -1 and is left out while the others are
// written.
int OVRShapeImageOverlayObj::SaveToShapeAttributes(int create, int16_t level, int reset) {
  int result = 1;
  const double total = std::max<size_t>(1, shapes.size());
  auto indexes = [&](GDBLayer_t* layer, int* index) {
    for (int k = 0; k < kStatisticCount; ++k) {
      const char* name = this->*kStatistics[k].name;
      index[k] = name ? GDBGetFieldIndex(layer, name) : -1;
    }
  };
  if (create) {
    GDBLayer_t* previous = nullptr;
    for (size_t i = 0; i < shapes.size(); ++i) {
      GDBLayer_t* layer = shapes[i]->layer;
      // Shapes of one layer are adjacent, so comparing with the previous layer avoids most
      // repeated lookups. A layer that comes back later does no harm, since existing fields are
      // skipped below.
      if (i > 0 && layer == previous) continue;
      previous = layer;
      ReportProgress(i / total, "Createing Shape Attributes.");
      for (const Statistic& s : kStatistics) {
        const char* name = this->*s.name;
        if (!name || GDBGetFieldIndex(layer, name) >= 0) continue;
        GDBField initial{};
        GDBStoreNumber(s.type, &initial, s.initial);
        if (GDBAddField(layer, name, s.type, &initial) < 0) {
          Warn(s.warning);
          result = 0;
        }
      }
    }
  }
  int index[kStatisticCount];
  // A pass of its own, before any writing: if the same layer was added twice, a reset inside the
  // writing loop would wipe what the first copy of a shape had just stored.
  if (reset)
    for (size_t i = 0; i < shapes.size(); ++i) {
      ReportProgress(i / total, "Reseting Shape Attributes.");
      indexes(shapes[i]->layer, index);
      for (int k = 0; k < kStatisticCount; ++k)
        if (index[k] >= 0) GDBSetValue(shapes[i]->layer, shapes[i]->shapeId, index[k], kStatistics[k].initial);
    }
  OVRStatsObj local(level);
  bool warned = false;
  GDBLayer_t* previous = nullptr;
  for (size_t i = 0; i < shapes.size(); ++i) {
    OVRShapeObj& shape = *shapes[i];
    ReportProgress(i / total, "Writing Shape Attributes.");
    local.Reset();
    // Merges the accumulators of all keys, so a shape crossing three polygons still gets one set
    // of statistics.
    for (const auto& [key, stats] : shape.stats) local.ReadStatsObj(*stats);
    bool reached = true;
    const OVRStatsObj& s = Level(local, level, reached);
    if (i == 0 || shape.layer != previous) indexes(shape.layer, index);
    previous = shape.layer;
    GDBLayer_t* layer = shape.layer;
    const int id = shape.shapeId;
    auto stored = [&](int k) { return GDBGetValue(layer, id, index[k]); };
    auto put = [&](int k, double v) {
      if (index[k] >= 0) GDBSetValue(layer, id, index[k], v);
    };
    double count = 0;
    // Counts the saves written to this shape since its field was last reset; the check on own
    // below relies on it.
    if (index[kCount] >= 0) put(kCount, count = stored(kCount) + 1);
    if (index[kMin] >= 0) put(kMin, std::min(stored(kMin), s.minimum));
    if (index[kMisc] >= 0) put(kMisc, stored(kMisc) + s.miscValue);
    if (index[kMax] >= 0) put(kMax, std::max(stored(kMax), s.maximum));
    // These start as this run's figures and are replaced by the stored totals where the fields
    // exist, ready for the mean and deviation.
    double sum = s.sum, squares = s.sumSquares, pixels = s.count;
    if (index[kSum] >= 0) put(kSum, sum = stored(kSum) + s.sum);
    if (index[kSquares] >= 0) put(kSquares, squares = stored(kSquares) + s.sumSquares);
    if (index[kPixels] >= 0) put(kPixels, pixels = stored(kPixels) + s.count);
    // With the sums stored the mean and deviation are those of every run
    // written so far; otherwise only this run's.
    bool own = false;
    if (index[kMean] >= 0) {
      double mean = 0;
      if (index[kSum] >= 0 && index[kPixels] >= 0) {
        // A run with sum 10 over 4 pixels followed by one with sum 20 over 6 gives 30 / 10 = 3. No
        // pixels gives 0 instead of a division by zero.
        mean = pixels > 0 ? sum / pixels : 0;
      } else {
        s.ComputeMean(mean);
        own = true;
      }
      put(kMean, mean);
    }
    if (index[kDeviation] >= 0) {
      double deviation = 0;
      if (index[kSquares] >= 0 && index[kSum] >= 0 && index[kPixels] >= 0) {
        // The sample deviation from running totals: values 1, 2, 3 have sum 6 and squares 14, so
        // (3*14 - 36) / (3*2) = 1. Rounding can push the numerator slightly below zero, hence the
        // max before the root; fewer than two pixels give 0.
        deviation = pixels > 1 ? std::sqrt(std::max(0.0, (pixels * squares - sum * sum) / (pixels * (pixels - 1)))) : 0;
      } else {
        s.ComputeStandardDeviation(deviation);
        own = true;
      }
      put(kDeviation, deviation);
    }
    // The mean or deviation just written covers this run only, while the count says several were
    // combined, so the result becomes 0. This can be noticed only if the count attribute is in
    // use.
    if (own && count > 1 && !warned) {
      warned = true;
      result = 0;
    }
    (void)reached;
  }
  return result;
}

// Gathers the shapes' accumulators by polygon and writes the outcome outright, without adding to
// stored values as SaveToShapeAttributes does. Reset thus matters for polygons no shape touched.
// The overlay must have been run with a polygon raster, since the keys are taken as polygon ids.
int OVRShapeImageOverlayObj::SaveToPolyAttributes(RATPolygon& polygons, int create, int16_t level, int reset) {
  int result = 1;
  // The shape count of a polygon has a field of its own kind here.
  const char* shapeCountWarning =
      "@FailedCreateShapeAttToHoldSahpeCountValue:Failure to create new shape attribute to hold Shape Count value.\n";
  int index[kStatisticCount];
  for (int k = 0; k < kStatisticCount; ++k) {
    const char* name = this->*kStatistics[k].name;
    const int type = k == kCount ? GDB_FIELD_INTEGER : kStatistics[k].type;
    if (!name) {
      index[k] = -1;
    } else if (create) {
      GDBField initial{};
      GDBStoreNumber(type, &initial, kStatistics[k].initial);
      index[k] = polygons.CreateAttribute(name, type, &initial);
      if (index[k] < 0) {
        Warn(k == kCount ? shapeCountWarning : kStatistics[k].warning);
        result = 0;
      }
    } else {
      index[k] = polygons.GetAttributeIndex(name);
    }
  }
  GDBLayer_t* tags = polygons.GetTagLayer();
  if (reset && tags)
    for (int id = polygons.GetFirstTag(); id != -1; id = polygons.GetNextTag(id))
      for (int k = 0; k < kStatisticCount; ++k)
        if (index[k] >= 0) GDBSetValue(tags, id, index[k], kStatistics[k].initial);
  std::map<double, std::unique_ptr<OVRStatsObj>> byPolygon;
  for (const auto& shape : shapes)
    for (const auto& [key, stats] : shape->stats) {
      // The key is a pixel value held as a double; dropping the fraction makes it a whole polygon
      // id.
      const double id = std::trunc(key);
      auto& slot = byPolygon[id];
      if (!slot) slot = std::make_unique<OVRStatsObj>(level);
      slot->ReadStatsObj(*stats);
      ++slot->shapeCount;
    }
  for (const auto& [id, top] : byPolygon) {
    bool reached = true;
    const OVRStatsObj& s = Level(*top, level, reached);
    // The deepest accumulator found is still written, but the caller is told that the level asked
    // for was missing.
    if (!reached) result = 0;
    double mean = 0, deviation = 0;
    s.ComputeMean(mean);
    s.ComputeStandardDeviation(deviation);
    const double values[kStatisticCount] = {mean,
                                            s.minimum,
                                            s.miscValue,
                                            s.maximum,
                                            s.sum,
                                            s.sumSquares,
                                            double(s.count),
                                            deviation,
                                            double(top->shapeCount)};
    for (int k = 0; k < kStatisticCount; ++k)
      if (index[k] >= 0) {
        double v = values[k];
        polygons.SetAttrValueNumeric(id, index[k], v);
      }
  }
  return result;
}

// ----------------------------------------------------------- entry points

namespace {

// The zeroed memory means no files, no names and no callback until the caller sets them. The
// record comes from calloc, so it must be released with FreeParams and not with delete.
template <class Params>
Params* NewParams() {
  auto* p = static_cast<Params*>(std::calloc(1, sizeof(Params)));
  p->version = 1;
  p->size = static_cast<int16_t>(sizeof(Params));
  for (int32_t& layer : p->layers) layer = -1;
  p->channel = -1;
  p->create = 1;
  return p;
}

// Frees the record alone, not the files or strings it points to. The caller's pointer becomes
// null, so a second call does nothing.
template <class Params>
void FreeParams(Params*& params) {
  std::free(params);
  params = nullptr;
}

// Gives the overlay the shapes of the listed layers, up to the first
// missing file.
void AddLayers(OVRShapeImageOverlayObj& overlay, const ShapeOverlayParamsHead& params, const ProjInfo_t& projection) {
  // A null layer is passed over by AddShapeSegment, and the files after it are still read.
  for (int k = 0; k < kOVRMaxLayers && params.vecFiles[k]; ++k)
    overlay.AddShapeSegment(GDBGetLayer(params.vecFiles[k], params.layers[k]), projection);
}

// The overlay's names become the record's eight; the misc name is unset.
void SetNames(OVRShapeImageOverlayObj& overlay, const ShapeStatisticNames& names) {
  overlay.ResetAttributeNames();
  overlay.meanName = names.meanName;
  overlay.minName = names.minName;
  overlay.maxName = names.maxName;
  overlay.sumName = names.sumName;
  overlay.squaredSumName = names.squaredSumName;
  overlay.pixelCountName = names.pixelCountName;
  overlay.stdDevName = names.stdDevName;
  overlay.countName = names.countName;
}

}  // namespace

RasterShapeOverlayParams* CreateRasterShapeOverlayParams() { return NewParams<RasterShapeOverlayParams>(); }

void DestroyRasterShapeOverlayParams(RasterShapeOverlayParams*& params) { FreeParams(params); }

DEMShapeOverlayParams* CreateDEMShapeOverlayParams() { return NewParams<DEMShapeOverlayParams>(); }

void DestroyDEMShapeOverlayParams(DEMShapeOverlayParams*& params) { FreeParams(params); }

int OverlayRasterOnShapes(RasterShapeOverlayParams& params) {
  // Declared before the image and so destroyed after it: "Done" is reported once the image has
  // been closed.
  OVRShapeImageOverlayObj overlay(nullptr, "OverlayRasterOnShapes OVRShapeImageOverlayObj");
  overlay.SetProgress(params.progress, params.progressData);
  overlay.spare = params.spare;
  RATProcessingImage image(params.rasterFile, params.channel, 0, RAT_BUFFER_LINES, 900, nullptr, "oOverlayImage");
  image.noWriteBack = 1;
  image.writeThrough = 1;
  ProjInfo_t projection{};
  image.GetProjection(projection);
  AddLayers(overlay, params, projection);
  // With no polygon raster each shape has a single accumulator. The attribute names may be set
  // after the walk because only the save reads them.
  overlay.OverlaySurface(image, nullptr, params.diffLevel, params.absoluteValues);
  SetNames(overlay, params.names);
  return overlay.SaveToShapeAttributes(params.create, params.diffLevel, 1);
}

// Makes up to two overlays of the same shapes, one for length along the surface and one for
// slopes, each saved before the next begins.
int OverlayDEMOnShapes(DEMShapeOverlayParams& params) {
  OVRShapeImageOverlayObj overlay(nullptr, "OverlayDEMOnShapes OVRShapeImageOverlayObj");
  overlay.SetProgress(params.progress, params.progressData);
  overlay.spare = params.spare;
  RATNeighbor dem(params.rasterFile, params.channel, 0, RAT_BUFFER_LINES, 900, nullptr, "oOverlayImage");
  dem.noWriteBack = 1;
  ProjInfo_t projection{};
  dem.GetProjection(projection);
  AddLayers(overlay, params, projection);
  if (params.surfaceLengthName) {
    RATDEMDistance distance(dem, nullptr, "RATDEMDistance1");
    RATNeighbor ones(dem.ChanXSize(), dem.ChanYSize(), dem.PixelXSize(), dem.PixelYSize(), 1.0, nullptr,
                     "ConstantImageOfOne");
    RATWeighting weighting(ones, distance, nullptr, "oRATWeighting");
    // Each move costs its distance weighted by one, so the sum over a shape is its length and is
    // saved under sumName alone.
    overlay.OverlayCostObject(weighting, nullptr, 0, 0);
    overlay.ResetAttributeNames();
    overlay.sumName = params.surfaceLengthName;
    if (!overlay.SaveToShapeAttributes(params.create, 0, 1)) return 0;
  }
  const ShapeStatisticNames& n = params.names;
  const char* const slopeNames[] = {n.meanName,       n.minName,        n.maxName,    n.sumName,
                                    n.squaredSumName, n.pixelCountName, n.stdDevName, n.countName};
  // With no slope statistic wanted the second walk is spared, and the call succeeds with what was
  // done so far.
  if (std::none_of(std::begin(slopeNames), std::end(slopeNames), [](const char* n) { return n != nullptr; })) return 1;
  // The length walk has left the segments Done and the accumulators full of distances. Without
  // this the slopes would not be walked and the lengths would be saved in their place.
  overlay.DestroyStats();
  RATSlopeCost slope(dem, nullptr, "oRATSlopeCost");
  overlay.OverlayCostObject(slope, nullptr, params.diffLevel, params.absoluteValues);
  SetNames(overlay, params.names);
  // The reset touches only attributes named now, so the length saved earlier is kept as long as
  // its name isn't among these eight.
  return overlay.SaveToShapeAttributes(params.create, params.diffLevel, 1);
}
