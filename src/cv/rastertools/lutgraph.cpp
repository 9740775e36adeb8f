// The lookup-table graph: breakpoint list, drawing, mouse edits and the
// marker handles.
#include "cv/rastertools/lutgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "gearkit/wuevents.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/pixmap.h"

namespace {
// Distance, in table values, from a bumped breakpoint to the two neighbours put beside it. They
// carry the table's own output, so the curve returns to the table right next to the spike.
constexpr double kBump = 0.0001;

XOMColor Named(const char* name) {
  XOMColor c;
  c.SetByName(name);
  return c;
}
}  // namespace

// With a null parent there is no pixmap or context. Breakpoint edits and commits still work then,
// and the drawing methods return early.
JLUTGraph::JLUTGraph(TYRNObject* owner, WUXParent* parent, TYRNLUT* t, TYRNHistogram* histogram, int w, int h,
                     int withHandles, const char* colourName)
    : TYRNObject(owner, "LUTGraph"),
      table(t),
      width(w),
      height(h),
      handles(withHandles),
      colour(colourName ? colourName : "BLACK") {
  if (!GetTYRNRegistry()->IsClassRegistered("JLUTGraph"))
    GetTYRNRegistry()->RegisterClass(nullptr, "JLUTGraph", "TYRNObject", nullptr);
  SetSerializable(0);
  // With handles the margin must hold the marker blocks and stems, which reach 10 pixels out from
  // the plot. Without them one pixel is enough for the frame.
  margin = handles ? 10 : 1;
  plotW = std::max(1, width - 2 * margin);
  plotH = std::max(1, height - 2 * margin);
  // The default markers derive from margin, plotW and plotH, so those must be set first.
  for (int i = 0; i < 4; ++i) markers[i] = DefaultMarker(i);
  SetHistogram(histogram, 0);
  Rebuild();
  if (parent) {
    pixmap = new WUXPixmap(parent, "GraphP", wuxXSize, width, wuxYSize, height, wuxEnd);
    const XOMColor black(0, 0, 0);
    context = new WUXDrawContext(pixmap, wuxDrawColor, &black, wuxEnd);
    for (int code : {int{WUXExposeEvent::Code}, int{WUXButtonPressEvent::Code}, int{WUXButtonMotionEvent::Code},
                     int{WUXButtonReleaseEvent::Code}})
      pixmap->AddCallback(code, PixmapCB, EvImmediate, nullptr, this);
  }
  if (table) table->AddCallback(JLUTChangedEvent::Code, InternalLUTChangedCB, EvImmediate, nullptr, this);
}

JLUTGraph::~JLUTGraph() {
  // Queued events and callbacks still carry this object as their user data. They have to go before
  // the object does, or PixmapCB and InternalLUTChangedCB would run on a dead graph.
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, PixmapCB, this);
  if (table) table->RemoveCallback(-1, InternalLUTChangedCB, EvAny, nullptr, this);
  if (pixmap) pixmap->RemoveCallback(-1, PixmapCB, EvAny, nullptr, this);
  delete context;
  context = nullptr;
}

// Markers are pixels and y grows downward, so the bottom marker has the larger number. kTop takes
// the default branch and, like kLeft, starts at the margin.
int JLUTGraph::DefaultMarker(int which) const {
  switch (which) {
    case kLeft:
      return margin;
    case kRight:
      return margin + plotW;
    case kBottom:
      return margin + plotH;
    default:
      return margin;
  }
}

void JLUTGraph::ShowInput(int on) {
  showInput = on;
  Redraw();
}
void JLUTGraph::ShowOutput(int on) {
  showOutput = on;
  Redraw();
}
void JLUTGraph::ShowCurve(int on) {
  showCurve = on;
  Redraw();
}
void JLUTGraph::ShowBreakpoints(int on) {
  showBreakpoints = on;
  Redraw();
}

// The graph keeps its own table object and only its entries change. The breakpoints are then read
// back from that table, and the output histogram is recounted at the next Draw that shows it.
void JLUTGraph::SetLUT(TYRNLUT* other) {
  if (!table || !other) return;
  table->SetFrom(other);
  Rebuild();
  outStale = 1;
}

// The counts are copied, so the histogram is not needed after the call. Without usable bins the
// graph falls back to 256 empty bins of width 1 from 0, a range of 0 to 255.
void JLUTGraph::SetHistogram(TYRNHistogram* histogram, int redraw) {
  if (histogram && histogram->GetBinCount() > 0 && histogram->GetDataRef()) {
    first = histogram->GetFirstBin();
    binWidth = histogram->GetBinWidth();
    inCounts.assign(histogram->GetDataRef(), histogram->GetDataRef() + histogram->GetBinCount());
  } else {
    first = 0;
    binWidth = 1;
    inCounts.assign(256, 0);
  }
  // The range ends at the start of the last bin: 256 bins of width 1 from 0 give 255.
  last = first + (static_cast<double>(inCounts.size()) - 1) * binWidth;
  // A single bin would make the range empty, and ValueToPixel divides by its length.
  if (last <= first) last = first + 1;
  outStale = 1;
  if (redraw) Redraw();
}

// Maps first to the margin and last to margin + plotW, with no clamping. With a range of 0 to 255,
// plotW 510 and margin 10, the value 127.5 gives 255 + 10 = 265.
int JLUTGraph::ValueToPixel(double v) const {
  return static_cast<int>(std::trunc((v - first) / (last - first) * plotW)) + margin;
}
// The output axis is fixed at 0 to 255 whatever the input range is, and it is flipped: output 0
// lies at margin + plotH.
int JLUTGraph::OutputToPixel(double y) const {
  return margin + plotH - static_cast<int>(std::trunc(y * (1.0 / 255) * plotH));
}
// The inverse of ValueToPixel, up to its truncation. In the same setting pixel 265 gives 255 / 510
// * 255 = 127.5. plotW is at least 1, so the division holds.
double JLUTGraph::PixelToValue(int px) const {
  return first + static_cast<double>(px - margin) / plotW * (last - first);
}
double JLUTGraph::PixelToOutput(int py) const { return static_cast<double>(margin + plotH - py) / plotH * 255; }

// Reads the committed table, not the breakpoint list, so during a drag it still answers the curve
// as it was before the edit. Without a table it is the identity.
double JLUTGraph::TableAt(double v) const { return table ? table->LookUp(v) : v; }

// ---------------------------------------------------------------- breakpoints

int JLUTGraph::Insert(double x, double y) {
  // The list must stay sorted by x, since this search and AtOrLeft and AtOrRight depend on it. The
  // tracked indices (traced, held and its neighbours) are not shifted here, so callers must allow
  // for that.
  auto at = std::upper_bound(points.begin(), points.end(), x, [](double v, const Point& p) { return v < p.x; });
  const int index = static_cast<int>(at - points.begin());
  points.insert(at, Point{x, y});
  return index;
}

void JLUTGraph::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(points.size())) return;
  points.erase(points.begin() + index);
  // Tracked indices past the deleted one move down by one, and one that pointed at it becomes -1,
  // which the mouse code reads as nothing held.
  for (int* i : {&traced, &held, &heldPrev, &heldNext}) {
    if (*i > index)
      --*i;
    else if (*i == index)
      *i = -1;
  }
}

// With a = 2 and b = 6, breakpoints 3, 4 and 5 go and the answer is 3. With a = 6 and b = 2 the
// same ones go and the answer stays 2. A negative index removes nothing, so a trace whose start
// was lost simply goes on from b.
int JLUTGraph::RemoveBetween(int a, int b) {
  if (a < 0 || b < 0) return b;
  const int lo = std::min(a, b), hi = std::max(a, b);
  if (hi - lo <= 1) return b;
  const int removed = hi - lo - 1;
  points.erase(points.begin() + lo + 1, points.begin() + hi);
  for (int* i : {&traced, &held, &heldPrev, &heldNext}) {
    if (*i >= hi)
      *i -= removed;
    else if (*i > lo)
      *i = -1;
  }
  return b > a ? b - removed : b;
}

// On a tie the lower index wins. With breakpoints at 10 and 20 and v = 15, the nearest is 10, and
// side 1 then steps on to 20.
int JLUTGraph::Nearest(double v, int side) const {
  int best = -1;
  for (int i = 0; i < static_cast<int>(points.size()); ++i)
    if (best < 0 || std::fabs(points[i].x - v) < std::fabs(points[best].x - v)) best = i;
  if (best < 0) return -1;
  if (side > 0 && points[best].x < v) return best + 1 < static_cast<int>(points.size()) ? best + 1 : -1;
  if (side < 0 && points[best].x > v) return best - 1;
  return best;
}

// Stops at the first breakpoint beyond v, which relies on the sorted order. Among equal x this
// answers the last one, while AtOrRight answers the first.
int JLUTGraph::AtOrLeft(double v) const {
  int found = -1;
  for (int i = 0; i < static_cast<int>(points.size()) && points[i].x <= v; ++i) found = i;
  return found;
}

int JLUTGraph::AtOrRight(double v) const {
  for (int i = 0; i < static_cast<int>(points.size()); ++i)
    if (points[i].x >= v) return i;
  return -1;
}

// Walks from an anchor a, takes the direction to the next distinct breakpoint, and runs p forward
// while the points stay on that line. The breakpoints between are removed and the end of the run
// becomes the next anchor. Only the list changes; the table needs a Commit afterwards.
void JLUTGraph::Thin(double lo, double hi) {
  int a = AtOrRight(lo);
  const int endIndex = AtOrLeft(hi);
  if (a < 0 || endIndex < 0) return;
  const double endX = points[endIndex].x;
  // The tolerance bounds a cross product, not a distance in output. With A (0,0) and R (1,1), a
  // point (2,3) gives |2 - 3| = 1 and stays on the line, while (2,4) gives 2 and ends the run when
  // the limit is 1.5.
  const double tolerance = endX - points[a].x < 256 ? 1.5 : 15;
  for (;;) {
    // Exact copies of the anchor are skipped. They would give a direction of zero length, against
    // which every later point tests as lying on the line.
    int r = a + 1;
    while (r < static_cast<int>(points.size()) && points[r].x == points[a].x && points[r].y == points[a].y) ++r;
    if (r >= static_cast<int>(points.size())) return;
    int p = r + 1;
    if (p >= static_cast<int>(points.size())) return;
    const Point A = points[a], R = points[r];
    while (points[p].x < endX &&
           std::fabs((R.y - A.y) * (points[p].x - A.x) - (R.x - A.x) * (points[p].y - A.y)) <= tolerance) {
      if (++p >= static_cast<int>(points.size())) return;
    }
    const bool lastPass = points[p].x >= endX;
    // The end itself goes when it lies on the segment too, so that a
    // straight run keeps only its two ends.
    const bool endOnLine =
        lastPass && std::fabs((R.y - A.y) * (points[p].x - A.x) - (R.x - A.x) * (points[p].y - A.y)) <= tolerance;
    // RemoveBetween keeps both of its ends, so q is the last breakpoint to survive: the range's
    // end when it is on the line, otherwise the one before p.
    const int q = endOnLine ? p : p - 1;
    a = RemoveBetween(a, q);
    if (lastPass) return;
  }
}

// After this the list starts exactly at first and ends exactly at last. A gap left by the shift is
// filled with a level stretch, and an overhang is cut at the interpolated output.
void JLUTGraph::ClipToRange() {
  if (points.empty()) return;
  // The low end.
  if (points.front().x > first) {
    Insert(first, points.front().y);
  } else if (points.front().x < first) {
    const int l = AtOrLeft(first);
    const int r = l + 1 < static_cast<int>(points.size()) ? l + 1 : l;
    const Point L = points[l], R = points[r];
    // With breakpoints (-10,0) and (10,20) and first at 0, the cut lies at 0 + 10 / 20 * 20 = 10.
    // If every breakpoint is left of first, L and R are the same one and its output is kept.
    const double y = R.x != L.x ? L.y + (first - L.x) / (R.x - L.x) * (R.y - L.y) : L.y;
    const int added = Insert(first, y);
    // Everything left of the new breakpoint goes in two steps: those after index 0 here, then
    // index 0 itself.
    RemoveBetween(0, added);
    Delete(0);
  }
  // The high end.
  if (points.back().x < last) {
    Insert(last, points.back().y);
  } else if (points.back().x > last) {
    const int r = AtOrRight(last);
    const int l = r > 0 ? r - 1 : r;
    const Point L = points[l], R = points[r];
    // With (250,200) and (260,220) and last at 255, the cut lies at 200 + 5 / 10 * 20 = 210.
    const double y = R.x != L.x ? L.y + (last - L.x) / (R.x - L.x) * (R.y - L.y) : R.y;
    const int added = Insert(last, y);
    RemoveBetween(added, static_cast<int>(points.size()) - 1);
    points.pop_back();
  }
}

// When the table reports the change, InternalLUTChangedCB rebuilds the list and clears the tracked
// indices. Don't use a breakpoint index from before this call after it.
int JLUTGraph::Commit() {
  if (!table) return 0;
  std::vector<TYRNLUTEntry> entries;
  entries.reserve(points.size());
  for (const Point& p : points) entries.emplace_back(p.x, p.y);
  return table->SetEntries(static_cast<int>(entries.size()), entries.data());
}

// The table wins: edits not yet committed are lost, and the tracked indices are reset because they
// would point into the old list.
void JLUTGraph::Rebuild() {
  points.clear();
  traced = held = heldPrev = heldNext = -1;
  if (!table) return;
  const TYRNLUTEntry* e = table->GetEntriesRef();
  for (int i = 0; e && i < table->GetSize(); ++i) points.push_back({e[i].dfBoundary, e[i].dfValue});
}

// ---------------------------------------------------------------- mouse

bool JLUTGraph::InPlot(int x, int y) const {
  // The left and top edges are outside and the right and bottom ones inside. This matches Press,
  // where x <= margin and y > margin + plotH belong to the handles.
  return x > margin && x <= margin + plotW && y > margin && y <= margin + plotH;
}

// Reaches two pixels each way, the same 5 by 5 square that Draw paints for a breakpoint. Where
// squares overlap, the lowest index wins.
int JLUTGraph::HitAt(int x, int y) const {
  for (int i = 0; i < static_cast<int>(points.size()); ++i)
    if (std::abs(ValueToPixel(points[i].x) - x) <= 2 && std::abs(OutputToPixel(points[i].y) - y) < 3) return i;
  return -1;
}

// In mode 0 the button picks the edit: 1 traces (mode 1), 2 bumps (mode 2), 3 shifts the whole
// curve (mode 3). Modes 4, 5 and 6, set through SetMode, add, move and delete; 4 and 6 act only in
// Release. Modes 7 to 10 drag the marker with index mode - 7.
void JLUTGraph::Press(int button, int x, int y) {
  if (InPlot(x, y)) {
    const double v = PixelToValue(x), out = PixelToOutput(y);
    if (mode == 0 && button == 1) {
      mode = 1;
      traced = Insert(v, out);
    } else if (mode == 0 && button == 2) {
      mode = 2;
      // Later inserts lie right of the earlier ones: their indices stay.
      heldPrev = Insert(v - kBump, TableAt(v - kBump));
      held = Insert(v, out);
      heldNext = Insert(v + kBump, TableAt(v + kBump));
      // Drops breakpoints that already lay within kBump of the new one, including one at the same
      // x. The call also shifts heldNext, so the next line can use it as it stands.
      held = RemoveBetween(heldPrev, held);
      heldNext = RemoveBetween(held, heldNext);
      Redraw();
    } else if (mode == 0 && button == 3) {
      mode = 3;
      lastX = x;
    } else if (mode == 5) {
      // A miss leaves all three indices at -1, and Motion then moves nothing.
      held = HitAt(x, y);
      heldPrev = held > 0 ? held - 1 : -1;
      heldNext = held >= 0 && held + 1 < static_cast<int>(points.size()) ? held + 1 : -1;
    }
    return;
  }
  if (button != 1 || !handles) return;
  // The strip is chosen first, then the nearer of its two markers. On a tie the top or the right
  // marker is taken.
  if (x <= margin) {
    mode = std::abs(y - markers[kBottom]) < std::abs(y - markers[kTop]) ? 9 : 10;
  } else if (y > margin + plotH) {
    mode = std::abs(x - markers[kLeft]) < std::abs(x - markers[kRight]) ? 7 : 8;
  } else {
    return;
  }
  // The mode is now 7 to 10, so this also draws the guide line, which the next EraseHandles has to
  // undo.
  DrawHandles();
}

void JLUTGraph::Motion(int x, int y) {
  if (InPlot(x, y)) {
    auto* moved = new WUXButtonMotionEvent(this);
    moved->x = x;
    moved->y = y;
    // Drops this graph's earlier motion events that are still waiting, so listeners get the latest
    // position. It must come before SendEvent, or it could remove the new event too.
    DestroyMatchingEvents(EvAny, WUXButtonMotionEvent::Code, this, nullptr, nullptr, nullptr);
    SendEvent(moved);
    const double v = PixelToValue(x), out = PixelToOutput(y);
    switch (mode) {
      case 1: {
        const int added = Insert(v, out);
        // Breakpoints passed over since the last position are replaced by the traced ones, and the
        // new breakpoint becomes the start of the next step.
        traced = RemoveBetween(traced, added);
        Redraw();
        break;
      }
      case 2:
        // Once the pointer passes a neighbour, the breakpoints swept over go and the neighbour
        // moves along. Dragging from 100 to 50 puts heldPrev at 49.9999 with the table's output
        // there, while heldNext stays at 100.0001.
        if (held >= 0 && heldPrev >= 0 && v < points[heldPrev].x) {
          const int l = AtOrLeft(v - kBump);
          heldPrev = RemoveBetween(l, heldPrev);
          points[heldPrev] = {v - kBump, TableAt(v - kBump)};
        }
        if (held >= 0 && heldNext >= 0 && v > points[heldNext].x) {
          const int r = AtOrRight(v + kBump);
          // The result is not needed: heldNext is the lower of the two indices, so it does not
          // move.
          if (r >= 0) RemoveBetween(heldNext, r);
          points[heldNext] = {v + kBump, TableAt(v + kBump)};
        }
        if (held >= 0) points[held] = {v, out};
        Redraw();
        break;
      case 3: {
        // The shift is taken from the previous position, so the steps add up over the drag. All
        // breakpoints move equally, which keeps them sorted; they may leave the range until
        // Release calls ClipToRange.
        const double dv = v - PixelToValue(lastX);
        for (Point& p : points) p.x += dv;
        lastX = x;
        Redraw();
        break;
      }
      case 5:
        // A position beyond a neighbour is ignored, not clamped: the breakpoint stays at its last
        // valid place and the list stays sorted.
        if (held >= 0 && !((heldPrev >= 0 && v < points[heldPrev].x) || (heldNext >= 0 && v > points[heldNext].x)))
          points[held] = {v, out};
        Redraw();
        break;
      default:
        break;
    }
    return;
  }
  if (mode < 7 || mode > 10) return;
  // Erasing uses the marker's current position, so it must come before the marker changes.
  EraseHandles();
  x = std::max(margin, std::min(margin + plotW, x));
  y = std::max(margin, std::min(margin + plotH, y));
  const int which = mode - 7;
  const int next = which <= kRight ? x : y;
  // Listeners hear of a marker only when its pixel really changed.
  if (markers[which] != next) {
    markers[which] = next;
    SendEvent(new WRecomputeEvent(this));
  }
  DrawHandles();
}

// Edits reach the table here, not during Motion. Modes 1 to 3 and the marker drags fall back to 0,
// while 4, 5 and 6 stay set so that the next click repeats them.
void JLUTGraph::Release(int, int x, int y) {
  const double v = PixelToValue(x), out = PixelToOutput(y);
  switch (mode) {
    case 1: {
      const int added = Insert(v, out);
      RemoveBetween(traced, added);
      traced = -1;
      Commit();
      mode = 0;
      break;
    }
    case 2:
      Commit();
      held = heldPrev = heldNext = -1;
      mode = 0;
      break;
    case 3:
      // Must run before Commit, so that the table receives a curve that spans the graph's range
      // and nothing outside it.
      ClipToRange();
      Commit();
      mode = 0;
      break;
    case 4:
      Insert(v, out);
      Commit();
      break;
    case 5:
      Commit();
      held = heldPrev = heldNext = -1;
      break;
    case 6: {
      const int hit = HitAt(x, y);
      if (hit >= 0) {
        Delete(hit);
        Commit();
      }
      break;
    }
    case 7:
    case 8:
    case 9:
    case 10:
      EraseHandles();
      // A marker can be dragged past its partner. Swapping restores top <= bottom and left <=
      // right in pixels.
      if (markers[kBottom] < markers[kTop]) std::swap(markers[kBottom], markers[kTop]);
      if (markers[kRight] < markers[kLeft]) std::swap(markers[kLeft], markers[kRight]);
      // The reset belongs between erasing and drawing: EraseHandles needs the mode to undo the
      // guide line, and DrawHandles must not draw it again.
      mode = 0;
      DrawHandles();
      break;
    default:
      break;
  }
  Redraw();
}

// ---------------------------------------------------------------- drawing

void JLUTGraph::GuideLine() {
  if (!context || mode < 7 || mode > 10) return;
  // Inverting the same line twice restores the pixels, so no redraw is needed during a drag. This
  // holds only if mode and marker are unchanged between the two calls.
  context->Change(wuxDrawFunction, WUXDrawInvert, wuxEnd);
  const int at = markers[mode - 7];
  if (mode <= 8)
    context->DrawLine(at, margin, at, margin + plotH);
  else
    context->DrawLine(margin, at, margin + plotW, at);
  context->Change(wuxDrawFunction, WUXDrawCopy, wuxEnd);
}

void JLUTGraph::DrawHandles() {
  if (!context || !handles) return;
  const XOMColor black(0, 0, 0);
  // The handles lie outside the plot, so any clip rectangle has to go first.
  context->Change(wuxDrawColor, &black, wuxClipRect, nullptr, wuxEnd);
  for (int which : {kBottom, kTop}) {
    const int y = markers[which];
    context->FillRectangle(margin - 10, y - 4, 4, 9);
    context->DrawLine(margin - 7, y, margin - 2, y);
  }
  for (int which : {kLeft, kRight}) {
    const int x = markers[which];
    context->FillRectangle(x - 4, margin + plotH + 5, 9, 4);
    context->DrawLine(x, margin + plotH + 1, x, margin + plotH + 4);
  }
  GuideLine();
}

void JLUTGraph::EraseHandles() {
  if (!context || !handles || !pixmap) return;
  const XOMColor back = pixmap->GetBackground();
  context->Change(wuxDrawColor, &back, wuxClipRect, nullptr, wuxEnd);
  // Each 9 by 9 box covers both the block and the stem that DrawHandles paints. Change the two
  // together.
  for (int which : {kBottom, kTop}) context->FillRectangle(margin - 10, markers[which] - 4, 9, 9);
  for (int which : {kLeft, kRight}) context->FillRectangle(markers[which] - 4, margin + plotH + 1, 9, 9);
  GuideLine();
}

void JLUTGraph::DrawHistogram(const std::vector<int64_t>& counts, const char* name) {
  const int count = static_cast<int>(counts.size());
  if (count <= 0) return;
  const int64_t most = *std::max_element(counts.begin(), counts.end());
  // With no counts at all there is nothing to draw, and the scale below would divide by zero.
  if (most <= 0) return;
  const XOMColor c = Named(name);
  context->Change(wuxDrawColor, &c, wuxEnd);
  // The tallest bar fills 1 / 1.4 of the plot, about 71 percent: 100 pixels when plotH is 140.
  const double scale = plotH / (static_cast<double>(most) * 1.4);
  const auto barHeight = [&](int64_t n) {
    return std::max(0, std::min(plotH, static_cast<int>(std::trunc(scale * static_cast<double>(n)))));
  };
  const int bottom = margin + plotH;
  // With more bins than columns, several bins share a column. All bars start at the bottom in one
  // colour, so the tallest one shows. 1024 bins on 256 columns put four in each.
  if (plotW < count) {
    int lastColumn = -1, lastHeight = -1;
    for (int i = 0; i < count; ++i) {
      const int column = static_cast<int>(std::trunc(static_cast<double>(i) / count * plotW));
      const int h = barHeight(counts[static_cast<size_t>(i)]);
      if (column == lastColumn && h == lastHeight) continue;
      lastColumn = column;
      lastHeight = h;
      if (h > 0) context->FillRectangle(margin + column, bottom - h, 1, h);
    }
    return;
  }
  for (int x = 0; x < plotW; ++x) {
    // With at least as many columns as bins, each column looks up its bin: for 256 bins on 512
    // columns, column 101 gives 50.5 and so bin 50. The product is 64-bit so that it cannot
    // overflow.
    const int bin = std::min(count - 1, static_cast<int>(static_cast<int64_t>(count) * x / plotW));
    const int h = barHeight(counts[static_cast<size_t>(bin)]);
    if (h > 0) context->FillRectangle(margin + x, bottom - h, 1, h);
  }
}

// Asks for a repaint through an expose event on the pixmap; the drawing itself happens in
// PixmapCB.
void JLUTGraph::Redraw() {
  if (!pixmap) return;
  auto* expose = new WUXExposeEvent(pixmap);
  expose->rect = XOMRect(0, 0, width, height);
  pixmap->SendEvent(expose);
}

void JLUTGraph::Draw() {
  if (!context || !pixmap) return;
  const XOMRect plot(margin, margin, plotW, plotH);
  const XOMColor white(255, 255, 255), black(0, 0, 0);
  context->Change(wuxClipRect, nullptr, wuxDrawColor, &white, wuxEnd);
  context->FillRectangle(margin, margin, plotW, plotH);
  context->Change(wuxDrawColor, &black, wuxEnd);
  context->DrawRectangle(margin - 1, margin - 1, plotW + 2, plotH + 2);
  if (handles) DrawHandles();
  // From here on histograms, curve and breakpoints are confined to the plot, since shifted or
  // typed values can map outside it.
  context->Change(wuxClipRect, &plot, wuxEnd);
  if (showInput) DrawHistogram(inCounts, "LIGHTGREY");
  if (showOutput) {
    // The recount runs only after a new histogram or a table change. It goes through the table, so
    // an edit shows in the output histogram only once it is committed.
    if (outStale) {
      outCounts.assign(256, 0);
      for (size_t i = 0; i < inCounts.size(); ++i) {
        // Each input bin adds its whole count at the output of its starting value. With first 100
        // and width 4, bin 10 stands for 140; if the table gives 200.7 there, output bin 200
        // receives the count.
        const double out = TableAt(std::trunc(first + static_cast<double>(i) * binWidth));
        const int bin = static_cast<int>(std::trunc(out));
        // Outputs a typed table puts outside the display range are not shown.
        if (bin >= 0 && bin < 256) outCounts[static_cast<size_t>(bin)] += inCounts[i];
      }
      outStale = 0;
    }
    DrawHistogram(outCounts, colour.c_str());
  }
  if (showCurve && !points.empty()) {
    context->Change(wuxDrawColor, &black, wuxEnd);
    // The curve starts level from the left edge to the first breakpoint and, after the loop, runs
    // level from the last one to the right edge.
    int px = ValueToPixel(first), py = OutputToPixel(points.front().y);
    for (const Point& p : points) {
      const int nx = ValueToPixel(p.x), ny = OutputToPixel(p.y);
      context->DrawLine(px, py, nx, ny);
      px = nx;
      py = ny;
    }
    context->DrawLine(px, py, ValueToPixel(last), py);
  }
  if (showBreakpoints) {
    const XOMColor magenta = Named("MAGENTA");
    for (const Point& p : points) {
      const int x = ValueToPixel(p.x), y = OutputToPixel(p.y);
      context->Change(wuxDrawColor, &magenta, wuxEnd);
      context->FillRectangle(x - 2, y - 2, 5, 5);
      context->Change(wuxDrawColor, &black, wuxEnd);
      context->DrawRectangle(x - 2, y - 2, 5, 5);
    }
  }
  context->Change(wuxClipRect, nullptr, wuxEnd);
}

void JLUTGraph::PixmapCB(XOMEvent* event) {
  auto* self = static_cast<JLUTGraph*>(event->GetUserData());
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  switch (event->GetCode()) {
    case WUXExposeEvent::Code:
      self->Draw();
      // One Draw repaints the whole pixmap, so exposes still waiting for this graph are dropped. A
      // burst of Redraw calls then costs few repaints.
      DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, self->pixmap, nullptr, PixmapCB, self);
      return;
    case WUXButtonPressEvent::Code:
      if (button) self->Press(button->GetButton(), button->GetXPos(), button->GetYPos());
      return;
    case WUXButtonMotionEvent::Code:
      if (button) self->Motion(button->GetXPos(), button->GetYPos());
      return;
    case WUXButtonReleaseEvent::Code:
      if (button) self->Release(button->GetButton(), button->GetXPos(), button->GetYPos());
      return;
    default:
      return;
  }
}

// Also runs when something else changes the table. The mode is kept although the tracked indices
// become -1, which is why Motion tests held before using it.
void JLUTGraph::InternalLUTChangedCB(XOMEvent* event) {
  auto* self = static_cast<JLUTGraph*>(event->GetUserData());
  self->Rebuild();
  self->outStale = 1;
  self->Redraw();
}
