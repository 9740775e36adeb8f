// The pipe view, which draws each path as a shaded tube as wide as the
// pipe's layer count asks, with cache markers and junction symbols where
// paths part, and the grid view's dots under the model.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/m_model.h"
#include "model/m_pipe.h"
#include "model/m_pipenet.h"
#include "model/m_point.h"
#include "model/m_port.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mmodelview.h"
#include "wux/drawcontext.h"

namespace {

// A junction symbol in a 15 x 15 grid: strokes of grid points, each with
// a shade level; written as "level: (x,y) (x,y) ...;" per stroke.
struct Stroke {
  // Darkness from 0 to 3: DrawJunction darkens the pipe's colour by 62 a level, so 0, 62, 124 or
  // 186. Level 3 is the outline, which takes the selection colour when highlighted.
  int level;
  // Grid coordinates from 0 to 14 before turning; a stroke needs two points to be drawn.
  std::vector<WUXPoint> points;
};

// Unturned, the corner opens to the left and the bottom: its end bands lie at x 0 to 2 and at y 12
// to 14.
const char* const kCorner =
    "3:(3,3)(7,3)(9,4)(10,5)(11,7)(11,11);3:(3,11);3:(2,12)(12,12)(12,14)(2,14)(2,12);"
    "3:(0,2)(0,12)(2,12)(2,2)(0,2);2:(3,4)(7,4)(9,5)(10,7)(10,11);2:(3,10)(4,10)(4,11);2:(1,3)(1,11);"
    "2:(3,13)(11,13);2:(0,6)(0,8);2:(2,6)(2,8);2:(6,12)(8,12);2:(6,14)(8,14);1:(3,5)(7,5)(9,7)(9,11);"
    "1:(3,6)(7,6)(8,7)(8,11);1:(3,8)(5,8)(6,9)(6,11);1:(3,9)(5,9)(5,11);1:(1,6)(1,8);1:(6,13)(8,13);"
    "0:(3,7)(6,7)(7,8)(7,11)";
// Shaded like a tube about row 7: level 0 on rows 6 to 8, rising to 3 on rows 2 and 12. The last
// stroke closes the side at x 3 and is drawn over the others.
const char* const kEnd =
    "3:(3,2)(7,2);3:(3,12)(7,12);2:(3,3)(7,3);2:(3,11)(7,11);2:(3,4)(7,4);2:(3,10)(7,10);1:(3,5)(7,5);"
    "1:(3,9)(7,9);0:(3,6)(7,6);0:(3,7)(7,7);0:(3,8)(7,8);3:(3,4)(3,10)";
// End bands on the left, right and bottom; the straight outline at y 3 closes the top.
const char* const kTee =
    "3:(3,3)(11,3);3:(3,11);3:(11,11);2:(3,4)(11,4);2:(3,5)(11,5);2:(3,10)(4,10)(4,11);2:(10,11)(10,10)(11,10);"
    "2:(3,9)(5,9)(5,11);2:(9,11)(9,9)(11,9);1:(3,6)(11,6);1:(3,8)(6,8)(6,11);1:(8,11)(8,8)(11,8);0:(3,7)(11,7);"
    "3:(0,2)(0,12)(2,12)(2,2)(0,2);3:(12,2)(12,12)(14,12)(14,2)(12,2);3:(2,12)(2,14)(12,14)(12,12)(2,12);"
    "2:(1,3)(1,13);2:(13,3)(13,13);2:(3,13)(11,13);2:(0,6)(0,8);2:(2,6)(2,8);2:(12,6)(12,8);2:(14,6)(14,8);"
    "2:(6,12)(8,12);2:(6,14)(8,14);1:(1,6)(1,8);1:(13,6)(13,8);1:(6,13)(8,13)";
// End bands on all four sides, so the shape has the same outline in each orientation.
const char* const kCross =
    "3:(3,3);3:(11,3);3:(3,11);3:(11,11);2:(3,4)(4,4)(4,3);2:(3,10)(4,10)(4,11);2:(10,11)(10,10)(11,10);"
    "2:(10,3)(10,4)(11,4);2:(3,5)(5,5)(5,3);2:(3,9)(5,9)(5,11);2:(9,11)(9,9)(11,9);2:(9,3)(9,5)(11,5);"
    "1:(3,6)(6,6)(6,3);1:(3,8)(6,8)(6,11);1:(8,11)(8,8)(11,8);1:(8,3)(8,6)(11,6);0:(3,7)(11,7);0:(7,3)(7,11);"
    "3:(0,2)(0,12)(2,12)(2,2)(0,2);3:(12,2)(12,12)(14,12)(14,2)(12,2);3:(2,12)(2,14)(12,14)(12,12)(2,12);"
    "3:(2,0)(12,0)(12,2)(2,2)(2,0);2:(1,3)(1,13);2:(13,3)(13,13);2:(3,13)(11,13);2:(3,1)(11,1);2:(0,6)(0,8);"
    "2:(2,6)(2,8);2:(12,6)(12,8);2:(14,6)(14,8);2:(6,12)(8,12);2:(6,14)(8,14);2:(6,0)(8,0);2:(6,2)(8,2);"
    "1:(1,6)(1,8);1:(13,6)(13,8);1:(6,13)(8,13);1:(6,1)(8,1)";

// One pass with c as the cursor, which strtol moves past each number. For "3:(3,11);" it reads 3,
// skips the colon, reads 3 up to the comma and 11 up to the bracket, and ends the stroke at the
// semicolon. Nothing is checked: each "(" must be followed by two numbers, or the cursor could run
// past the end of the text.
std::vector<Stroke> ParseStrokes(const char* text) {
  std::vector<Stroke> strokes;
  const char* c = text;
  while (*c) {
    Stroke stroke;
    stroke.level = static_cast<int>(std::strtol(c, const_cast<char**>(&c), 10));
    while (*c && *c != ';') {
      if (*c != '(') {
        ++c;
        continue;
      }
      WUXPoint p{};
      p.x = static_cast<int>(std::strtol(c + 1, const_cast<char**>(&c), 10));
      p.y = static_cast<int>(std::strtol(c + 1, const_cast<char**>(&c), 10));
      stroke.points.push_back(p);
    }
    strokes.push_back(stroke);
    // The last stroke may end with the text instead of a semicolon.
    if (*c == ';') ++c;
  }
  return strokes;
}

// Kinds 1 corner, 2 tee, 3 cross, 4 end.
const std::vector<Stroke>& StrokesOf(int kind) {
  // Parsed once, at the first call. The order here must follow the kind numbers, which is not the
  // order in which the texts are declared.
  static const std::vector<Stroke> tables[4] = {ParseStrokes(kCorner), ParseStrokes(kTee), ParseStrokes(kCross),
                                                ParseStrokes(kEnd)};
  // A kind outside 1 to 4 gets the corner symbol.
  return tables[kind >= 1 && kind <= 4 ? kind - 1 : 0];
}

// Turns by quarter turns within the grid, so coordinates stay within 0 to 14. The middle of the
// left side, (0,7), goes to (7,14) at the bottom for 1, (14,7) at the right for 2 and (7,0) at the
// top for 3.
WUXPoint Turned(WUXPoint p, int orientation) {
  switch (orientation) {
    case 1:
      return WUXPoint{p.y, 14 - p.x};
    case 2:
      return WUXPoint{14 - p.x, 14 - p.y};
    case 3:
      return WUXPoint{14 - p.y, p.x};
    default:
      return p;
  }
}

// Cuts towards zero; the small amounts callers add before it shift where a value tips over to the
// next pixel.
int Trunc(double v) { return static_cast<int>(v); }

// The lines each side of a tube's centre at the scale, and the darkening
// from one to the next.
int TubeLines(double scale, int halfWidth) { return static_cast<int>(scale * halfWidth + 0.01); }
// Spreads a darkening of about 190 over the steps between lines: 5 lines give 190 / 4 = 47 a step
// and 188 at the edge. Fewer than two lines have no step, and the test keeps the division from
// dividing by zero.
int TubeStep(int lines) { return lines < 2 ? 0 : 190 / (lines - 1); }

// The colour of line i of n: darker outwards, the outermost in the
// selection colour at width 2 when highlighted.
void SetTubeLine(WUXDrawContext* dc, int i, int n, int colour, int selection, int highlighted) {
  // With a single line that line is also the outermost, so a highlighted tube at a small scale is
  // drawn wholly in the selection colour.
  if (highlighted && i == n - 1) {
    SetShadedColour(dc, selection, 0);
    SetLineWidth(dc, 2);
  } else {
    SetShadedColour(dc, colour, i * TubeStep(n));
    SetLineWidth(dc, 0);
  }
}

// A junction counts as highlighted as soon as one of the paths meeting in it is selected.
int PathHighlighted(const MPipeNode& node) {
  for (int i = 0; i < node.GetPathCount(); ++i)
    if (node.GetPath(i) && node.GetPath(i)->IsSelected()) return 1;
  return 0;
}

struct TubeSize {
  // Model units, as at scale 1. The marker starts gap before the path's end and runs length back
  // from there; bulge is its half width at the widest, against halfWidth for the tube.
  int halfWidth, length, bulge, gap;
};

// The layer count decides the width: a fat pipe carrying one layer is
// drawn thin.
TubeSize TubeSizeOf(MPipe* pipe) {
  MPort* source = pipe->GetIncomingPort();
  int layers = source ? source->GetLayerCount(0) : 0;
  // The pipe's own count is used when its data is valid and the count is larger. A port reporting
  // 1 and a fat pipe holding 3 layers give 3, hence the wide tube.
  if (pipe->HasValidData() && layers < pipe->GetLayerCount()) layers = pipe->GetLayerCount();
  if (pipe->IsFat() && layers > 1) return TubeSize{5, 16, 7, 6};
  return TubeSize{4, 14, 6, 5};
}

}  // namespace

MPipeView::MPipeView(MCanvas* canvas) : canvas_(canvas), selection_(canvas->GetPipeSelectionColourIndex()) {}

// Model coordinates, on the path's last segment. It derives the place from the same gap and length
// as DrawCacheMarker, so the two must be changed together. With fewer than two vertices there is
// no segment and the box is a default one.
MBBox MPipeView::MarkerBox(MPipe* pipe, MPipePath* path) {
  const int n = path ? path->GetVertexCount() : 0;
  if (n < 2) return MBBox();
  const TubeSize size = TubeSizeOf(pipe);
  const MPoint p = path->GetVertex(n - 2), q = path->GetVertex(n - 1);
  // The two extra units leave a margin around the bulge.
  const int across = size.bulge + 2;
  if (p.y == q.y) {
    const int sign = q.x >= p.x ? -1 : 1;
    const int a = q.x + sign * (size.gap + size.length), b = q.x + sign * size.gap;
    // A thin pipe ending at (100,50) from the left has a 81 and b 95, so the box starts at (80,42)
    // and is 17 by 17.
    return MBBox(std::min(a, b) - 1, q.y - across, std::abs(a - b) + 3, 2 * across + 1);
  }
  const int sign = q.y >= p.y ? -1 : 1;
  const int a = q.y + sign * (size.gap + size.length), b = q.y + sign * size.gap;
  return MBBox(q.x - across, std::min(a, b) - 1, 2 * across + 1, std::abs(a - b) + 3);
}

// Takes pixels and works from the centre outwards, a pair of lines at a time. Offsets go straight
// down or straight sideways, so segments are expected to run along an axis.
void MPipeView::DrawTube(int px, int py, int qx, int qy, int horizontal, int colour, int highlighted) {
  WUXDrawContext* dc = canvas_->GetDrawContext();
  // A half width of 5 at scale 0.5 gives 2 lines; below about a fifth of full scale it gives none
  // and no tube appears. The X scale serves for both directions.
  const int n = TubeLines(canvas_->GetViewTransform()->GetScaleX(), halfWidth_);
  for (int i = 0; i < n; ++i) {
    SetTubeLine(dc, i, n, colour, selection_, highlighted);
    const int dx = horizontal ? 0 : i, dy = horizontal ? i : 0;
    dc->DrawLine(px + dx, py + dy, qx + dx, qy + dy);
    if (i > 0) dc->DrawLine(px - dx, py - dy, qx - dx, qy - dy);
  }
  // A highlighted tube leaves the width at 2 after its last line.
  SetLineWidth(dc, 0);
}

// Draws the thickening of the tube near the path's end as nested outlines, one for each tube line,
// each starting and ending on that line so that marker and tube join. Relies on the sizes Draw has
// stored in the members.
void MPipeView::DrawCacheMarker(int px, int py, int qx, int qy, int colour, int highlighted) {
  WUXDrawContext* dc = canvas_->GetDrawContext();
  const double scale = canvas_->GetViewTransform()->GetScaleX();
  const bool horizontal = py == qy;
  // Along the segment: a the coordinate that runs, c the one across.
  const int from = horizontal ? px : py, to = horizontal ? qx : qy, c = horizontal ? qy : qx;
  // Points from the segment's end back towards its start, whichever way the segment runs.
  const int sign = to >= from ? -1 : 1;
  const int a = to + sign * MViewTransform::Round((markerGap_ + markerLength_) * scale);
  const int b = to + sign * MViewTransform::Round(markerGap_ * scale);
  const int left = std::min(a, b), right = std::max(a, b);
  const int len = std::abs(a - b + 1);
  // The bends of the outline. Between 81 and 95 with len 13 they fall at 82, 86, 89 and 92: a
  // rise, a flat top and a fall.
  const int x1 = Trunc(left + 0.1 * len), x2 = Trunc(left + 0.42 * len), x3 = Trunc(left + 0.68 * len),
            x4 = Trunc(left + 0.9 * len);
  const int n = TubeLines(scale, halfWidth_);
  auto put = [horizontal](int along, int acrossAt) {
    return horizontal ? WUXPoint{along, acrossAt} : WUXPoint{acrossAt, along};
  };
  for (int i = 0; i < n; ++i) {
    SetTubeLine(dc, i, n, colour, selection_, highlighted);
    // The flat top of outline i lies at m, its shoulders at 0.72 of that. With bulge 6 and half
    // width 4, outline 3 swells from 3 pixels at the ends to 4.5 at the top.
    const double m = static_cast<double>(markerBulge_) / halfWidth_ * i, o = 0.72 * m;
    // Neighbouring outlines lie 1.4 or 1.5 pixels apart at the top, so one pass would leave gaps;
    // the second, a pixel further out, fills them.
    for (int j = 0; j < 2; ++j) {
      WUXPoint upper[6] = {put(left, c - i),
                           put(x1, Trunc(c - o - j + 0.3)),
                           put(x2, Trunc(c - m - j + 0.3)),
                           put(x3, Trunc(c - m - j + 0.3)),
                           put(x4, Trunc(c - o - j + 0.3)),
                           put(right, c - i)};
      dc->DrawLines(upper, 6);
      if (i == 0) continue;
      WUXPoint lower[6] = {put(left, c + i),
                           put(x1, Trunc(c + o + j + 0.6)),
                           put(x2, Trunc(c + m + j + 0.6)),
                           put(x3, Trunc(c + m + j + 0.6)),
                           put(x4, Trunc(c + o + j + 0.6)),
                           put(right, c + i)};
      dc->DrawLines(lower, 6);
    }
  }
  SetLineWidth(dc, 0);
}

// Maps the 15 by 15 grid onto the node's box in pixels, so the symbol grows with the scale.
// Strokes are drawn in table order, later ones over earlier ones.
void MPipeView::DrawJunction(const MPipeNode& node, int colour, int highlighted) {
  WUXDrawContext* dc = canvas_->GetDrawContext();
  const XOMRect box = MBoxToPixels(canvas_->GetViewTransform(), node.GetBBox());
  std::vector<WUXPoint> points;
  SetLineWidth(dc, 0);
  for (const Stroke& stroke : StrokesOf(node.GetKind())) {
    // Drops the one-point strokes in the tables, such as "3:(3,11)".
    if (stroke.points.size() < 2) continue;
    if (highlighted && stroke.level == 3)
      SetShadedColour(dc, selection_, 0);
    else
      SetShadedColour(dc, colour, 62 * stroke.level);
    points.clear();
    for (WUXPoint p : stroke.points) {
      // Turned while still in grid units, as Turned counts on the range 0 to 14.
      p = Turned(p, node.GetOrientation());
      // In a box 30 pixels wide starting at 100, grid column 7 lands on 100 + 14 = 114.
      points.push_back(
          WUXPoint{box.x + Trunc(box.width * p.x / 15.0 + 0.01), box.y + Trunc(box.height * p.y / 15.0 + 0.01)});
    }
    dc->DrawLines(points.data(), static_cast<int>(points.size()));
  }
}

void MPipeView::DrawJunctions(MPipeNetwork* network, int colour) {
  // Refilled for each pipe and emptied at the end, so that no node pointer is kept beyond the
  // call.
  nodes_.clear();
  for (int i = 0; i < network->GetNodeCount(); ++i) nodes_.push_back(network->GetNode(i));
  // Symbols of nodes closer than a symbol's size would overlap: such
  // pairs get none.
  std::vector<char> crowded(nodes_.size(), 0);
  for (size_t i = 0; i < nodes_.size(); ++i)
    for (size_t j = i + 1; j < nodes_.size(); ++j) {
      const MPoint& a = nodes_[i]->GetPoint();
      const MPoint& b = nodes_[j]->GetPoint();
      // Both distances must be under 14 model units. Of nodes at (0,0), (10,5) and (50,5) the
      // first two lose their symbols and the third keeps its own; nodes exactly 14 apart both keep
      // theirs.
      if (std::abs(a.x - b.x) < 14 && std::abs(a.y - b.y) < 14) crowded[i] = crowded[j] = 1;
    }
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (!crowded[i]) DrawJunction(*nodes_[i], colour, PathHighlighted(*nodes_[i]));
  nodes_.clear();
}

// Draws one pipe in layers: each active path's tube, its cache marker over it, and last the
// junctions, which cover the places where tubes meet.
void MPipeView::Draw(MPipe* pipe) {
  MPipeNetwork* network = pipe ? pipe->GetNetwork() : nullptr;
  if (!network || !network->IsAnyPathActive()) return;
  selection_ = canvas_->GetPipeSelectionColourIndex();
  // An invalid pipe gets index 2, Grey in the colour panel's list, whatever its data type.
  const int colour = pipe->IsInvalid() ? 2 : canvas_->GetPipeColourIndex(pipe->GetPortDataType());
  const TubeSize size = TubeSizeOf(pipe);
  // Must be set before the first DrawTube or DrawCacheMarker, which read these members instead of
  // taking sizes as arguments.
  halfWidth_ = size.halfWidth;
  markerLength_ = size.length;
  markerBulge_ = size.bulge;
  markerGap_ = size.gap;
  const bool marked = pipe->HasValidData() && pipe->HasCacheMarker();
  const int whole = network->AreAllPathsSelected();
  const MViewTransform* t = canvas_->GetViewTransform();
  for (int p = 0; p < network->GetPathCount(); ++p) {
    MPipePath* path = network->GetPath(p, 1);
    if (!path || !path->IsActive() || path->GetVertexCount() < 2) continue;
    MPoint a = path->GetVertex(0);
    t->Forward(a);
    MPoint b = a;
    for (int v = 1; v < path->GetVertexCount(); ++v) {
      b = path->GetVertex(v);
      t->Forward(b);
      DrawTube(a.x, a.y, b.x, b.y, a.y == b.y, colour, path->IsSelected());
      // On the last segment a stays where it is, so that after the loop a and b are that segment's
      // ends, which the marker needs. With three vertices, a ends at the second and b at the
      // third.
      if (v + 1 < path->GetVertexCount()) a = b;
    }
    if (marked) DrawCacheMarker(a.x, a.y, b.x, b.y, colour, whole || path->IsSelected());
  }
  if (junctions_) DrawJunctions(network, colour);
}

// ------------------------------------------------------------------- grid

void MGridView::Draw(MModel* model, const MBBox& box) {
  int dx = 0, dy = 0;
  model->GetGridSpacing(&dx, &dy);
  // A spacing of zero would divide by zero below and keep the loops from advancing.
  if (dx <= 0 || dy <= 0) return;
  const MViewTransform* t = canvas_->GetViewTransform();
  MBBox pixels = box;
  t->Forward(pixels);
  // Finds the first grid line at or after the box's edge, so dots stay on multiples of the spacing
  // wherever the box starts. With x -7 and spacing 5, floor gives -10, and the next line moves it
  // to -5.
  int gx = static_cast<int>(std::floor(static_cast<double>(box.x) / dx)) * dx;
  if (gx < box.x) gx += dx;
  int gy = static_cast<int>(std::floor(static_cast<double>(box.y) / dy)) * dy;
  if (gy < box.y) gy += dy;
  // Positions are kept as doubles and rounded at each dot. At a step of 1.5 pixels, rounding the
  // step itself would let the dots drift away from the grid.
  double x0 = gx, y0 = gy;
  t->Forward(x0, y0);
  const double sx = dx * t->GetScaleX(), sy = dy * t->GetScaleY();
  WUXDrawContext* dc = canvas_->GetDrawContext();
  const XOMColor& grid = canvas_->GetGridColour();
  dc->Change(wuxDrawColor, &grid, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  // Limits in pixels, with a small allowance so that a dot falling on the last column or row is
  // not lost to rounding: a width of 100 from 0 gives 99.01.
  const double right = pixels.x + pixels.width - 1 + 0.01, bottom = pixels.y + pixels.height - 1 + 0.5;
  for (double x = x0; x < right; x += sx)
    for (double y = y0; y < bottom; y += sy) dc->DrawPoint(MViewTransform::Round(x), MViewTransform::Round(y));
}
