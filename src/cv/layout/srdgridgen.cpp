// How a grid turns its settings into shapes: the ground rectangle, the
// spacings and counts, the first line, grid lines or crosses, geographic
// lines through the projection, the border line or graticule band, and the
// headings and labels.
#include <strings.h>

#include <algorithm>
#include <cmath>

#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/rsttable.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdgridcross.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// An absolute tolerance, not scaled to the value: it serves ground coordinates, degrees and the 0
// to 1 fractions along a segment alike.
constexpr double kTiny = 1e-9;
// Lines of one direction a generation draws at most.
constexpr long long kMostLines = 1001;

int Equal(double a, double b) { return std::fabs(a - b) < kTiny; }
// Less than the edge by more than the tolerance. A line that lands on the edge through rounding,
// such as 99.9999999999 against 100, counts as on it and is not below.
int Below(double v, double edge) { return v < edge && !Equal(v, edge); }

const char* Text(const char* text) { return text ? text : ""; }

// The rectangle is closed here: points on an edge, or outside by no more than the tolerance, count
// as inside.
int InsideRect(const SRDGridRect& r, double x, double y) {
  return x >= r.west - kTiny && x <= r.east + kTiny && y >= r.south - kTiny && y <= r.north + kTiny;
}

// Solves a + t(b - a) = c + u(d - c) with cross products. For (0,0)-(10,0) and (5,-5)-(5,5), den
// is 100, t and u are both 0.5 and the point is (5,0).
int SegmentCrossing(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d, GDBVertex* out) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  // Parallel segments give no crossing, even when they overlap. A line running along an edge is
  // therefore met only by the two edges that adjoin it.
  if (std::fabs(den) < 1e-300) return 0;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
  // The slack at both ends keeps a crossing that falls exactly on a shared vertex from being lost
  // to rounding in both neighbouring segments.
  if (t < -kTiny || t > 1 + kTiny || u < -kTiny || u > 1 + kTiny) return 0;
  *out = GDBVertex{a.x + t * rx, a.y + t * ry, 0};
  return 1;
}

// Liang and Barsky: the part of the segment inside the rectangle.
int ClipSegment(const SRDGridRect& r, GDBVertex* a, GDBVertex* b) {
  const double dx = b->x - a->x, dy = b->y - a->y;
  double t0 = 0, t1 = 1;
  // For each side, in the order west, east, south, north, p tells whether the segment heads
  // inwards (negative) or outwards (positive), and q is how far the start lies inside that side.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a->x - r.west, r.east - a->x, a->y - r.south, r.north - a->y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either wholly beyond it, or the side sets no
    // limit. Leaving here also avoids a division by zero.
    if (p[i] == 0) {
      if (q[i] < -kTiny) return 0;
      continue;
    }
    // Entering sides raise t0 and leaving sides lower t1. With west 0 and east 10, a level segment
    // from x = -5 to 15 gets t0 = 5/20 = 0.25 and t1 = 15/20 = 0.75, which is the part from 0 to
    // 10.
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // Only t0 beyond t1 means a miss. When they are equal the segment touches the rectangle in one
  // point, and both ends come back as that point.
  if (t0 > t1) return 0;
  // The old start is kept because both new ends are measured from it, and *a is overwritten first.
  const GDBVertex start = *a;
  *a = GDBVertex{start.x + t0 * dx, start.y + t0 * dy, 0};
  *b = GDBVertex{start.x + t1 * dx, start.y + t1 * dy, 0};
  return 1;
}

}  // namespace

// Returns the new shape's id, or -1 when there is no layer, no vertex or no shape could be made. A
// null or empty key leaves the shape without a style.
int SRDGrid::WriteShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices, const char* key) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || count < 1 || !vertices) return -1;
  const int id = GDBCreateShape(gdb, -1);
  if (id < 0) return -1;
  GDBSetVertices(gdb, id, count, vertices);
  if (key && *key) layer->AssignRepCode(id, key);
  return id;
}

void SRDGrid::RefreshAreaUnits(TYRNMapArea* area) {
  const char* projection = area ? area->GetProjectionString() : nullptr;
  // Compares only the first five letters, in any case. Plain pixel and metre systems count as not
  // projected, as does a missing area or an empty string, and then geographic units (mode 2) draw
  // nothing.
  projected = projection && *projection && strncasecmp(projection, "PIXEL", 5) != 0 &&
              strncasecmp(projection, "METER", 5) != 0 && strncasecmp(projection, "METRE", 5) != 0;
  areaUnitsLabel = area && area->GetUnitsLabel() ? area->GetUnitsLabel() : "";
}

// ---------------------------------------------------------- first line

GDBVertex SRDGrid::ComputeFirstLine(const SRDGridRect& rect, double* r, double* c) {
  // The starting point is held in paper coordinates in mode 0 and must become ground coordinates
  // before it is compared with the rectangle; the other modes take it as it is.
  GDBVertex p{startX, startY, startZ};
  TYRNMapArea* area = GetGenerationArea();
  if (unitsMode == 0 && area) area->PaperToGeoref(startX, startY, &p.x, &p.y);
  const double ew = rect.east - rect.west, ns = rect.north - rect.south;
  // With neither spacing set by hand, one of counts and spacings is derived from the other. The
  // caller's r and c may change here, so lines must be made from the values left after this call.
  if (!rowHeightSet && !columnWidthSet) {
    if (countSpacingPrio == 1) {
      if (*r <= 0 || *c <= 0) return p;
      // Whole cells only, held between 1 and 1000: an extent of 1050 with a spacing of 100 gives
      // 10 columns.
      columns = static_cast<int32_t>(std::clamp(std::trunc(ew / *c), 1.0, 1000.0));
      rows = static_cast<int32_t>(std::clamp(std::trunc(ns / *r), 1.0, 1000.0));
    } else {
      if (rows < 1 || columns < 1) return p;
      *c = ew / columns;
      *r = ns / rows;
      if (Equal(*c, 0)) *c = ew;
      if (Equal(*r, 0)) *r = ns;
      columnWidth = *c;
      rowHeight = *r;
    }
  }
  double west = rect.west, south = rect.south;
  // Moves v by whole steps until it lies at most one step above the edge, so that the lattice
  // keeps its phase. With edge 1000 and step 50, 1234 first drops 3 steps to 1084, then one more
  // to 1034. From below, with edge 0, -120 climbs to -70, then to -20 and 30.
  auto pull = [](double v, double edge, double step) {
    if (!(step > 0)) return v;
    if (v - edge >= kTiny) {
      // Whole steps at once, then the last ones one by one.
      const double k = std::floor((v - edge) / step) - 1;
      // One step fewer than the quotient is taken, so rounding in the division cannot carry v past
      // the edge; the loop after it settles the rest with exact tests.
      if (k > 0) v -= k * step;
      // A step below the value's precision moves nothing: a few tries.
      for (int tries = 0; tries < 8 && v - step > edge && !Equal(v - step, edge); ++tries) v -= step;
    } else if (v < edge) {
      const double k = std::floor((edge - v) / step) - 1;
      if (k > 0) v += k * step;
      for (int tries = 0; tries < 8 && v < edge && !Equal(v, edge); ++tries) v += step;
    }
    return v;
  };
  if (useStartingPoint) {
    p.x = pull(p.x, west, *c);
    p.y = pull(p.y, south, *r);
  } else {
    // Without a starting point the lattice hangs on the lower corner of the area's ground
    // rectangle. west and south are replaced along with p, so the test below finds p on the edge
    // and moves it one step in.
    const ANCRect g = area ? area->GetGroundRect() : ANCRect{rect.west, rect.south, rect.east, rect.north};
    west = std::min(g.x0, g.x1);
    south = std::min(g.y0, g.y1);
    p.x = west;
    p.y = south;
  }
  // A first line on the edge itself is skipped by moving one spacing inwards: with west 0 and a
  // spacing of 100, the first column stands at 100. Grid type 3 keeps the position on the edge.
  if (gridType != 3) {
    if (Equal(p.x, west)) p.x += *c;
    if (Equal(p.y, south)) p.y += *r;
  }
  return p;
}

// --------------------------------------------------------------- lines

SRDLineList SRDGrid::MakeLines(const SRDGridRect& rect, const GDBVertex& first, double r, double c) {
  // The list holds the vertical lines first, then the horizontal ones, each as two end points on
  // the rectangle's edges. A spacing that is zero, negative or not a number gives an empty list.
  SRDLineList lines;
  if (!(r > 0) || !(c > 0)) return lines;
  double x1 = first.x;
  if (unitsMode == 2 && Equal(rect.east - rect.west, 360) && Equal(x1, rect.west)) x1 -= c;
  long long made = 0;
  // Lines on the east edge are left out: from 25 in steps of 25 up to 100 gives 25, 50 and 75. The
  // count also ends the loop when c is too small to change x at all.
  for (double x = x1; Below(x, rect.east) && made < kMostLines; x += c, ++made)
    lines.push_back({GDBVertex{x, rect.south, 0}, GDBVertex{x, rect.north, 0}});
  made = 0;
  for (double y = first.y; Below(y, rect.north) && made < kMostLines; y += r, ++made)
    lines.push_back({GDBVertex{rect.west, y, 0}, GDBVertex{rect.east, y, 0}});
  return lines;
}

SRDLineList SRDGrid::MakeGeographicLines(const SRDGridRect& rect, const GDBVertex& first, double r, double c) {
  SRDLineList lines;
  if (!(r > 0) || !(c > 0)) return lines;
  // The number of lines comes from the extent, not from where they fall, and is at least 1. A
  // width of 40 with a spacing of 10 gives four meridians; from a first at 10 they are 10, 20, 30
  // and 40, so the last stands on the east edge, which MakeLines would leave out.
  const long long across = std::clamp<long long>(static_cast<long long>((rect.east - rect.west) / c), 1, kMostLines);
  const long long up = std::clamp<long long>(static_cast<long long>((rect.north - rect.south) / r), 1, kMostLines);
  for (long long i = 0; i < across; ++i) {
    // Each position is computed from the first one, so rounding does not add up along the lattice.
    const double x = first.x + i * c;
    lines.push_back({GDBVertex{x, rect.south, 0}, GDBVertex{x, rect.north, 0}});
  }
  for (long long j = 0; j < up; ++j) {
    const double y = first.y + j * r;
    lines.push_back({GDBVertex{rect.west, y, 0}, GDBVertex{rect.east, y, 0}});
  }
  return lines;
}

// Uses only the two end points; vertices between them are dropped. The straight line needs the
// extra vertices because, once projected, a meridian or parallel may be a curve.
std::vector<GDBVertex> SRDGrid::DensifyLine(const std::vector<GDBVertex>& line, int steps) {
  if (line.size() < 2 || steps < 1) return line;
  const GDBVertex a = line.front(), b = line.back();
  std::vector<GDBVertex> out;
  out.reserve(static_cast<size_t>(steps) + 2);
  out.push_back(a);
  for (int i = 1; i <= steps; ++i) {
    // f reaches 1 on the last round, so the end point is in the list before the closing push adds
    // it again: 50 steps give 52 vertices and a last segment of no length. Take the count from the
    // result, not from steps.
    const double f = static_cast<double>(i) / steps;
    out.push_back(GDBVertex{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0});
  }
  out.push_back(b);
  return out;
}

// Collects the points where the line meets the rectangle's sides and returns their number. They
// come in the order of the sides (south, east, north, west), not along the line; the segment
// numbers let the caller restore that order.
int SRDGrid::ClipLineToRect(const SRDGridRect& r, const std::vector<GDBVertex>& line, std::vector<GDBVertex>* crossings,
                            std::vector<int>* segments) {
  crossings->clear();
  segments->clear();
  const GDBVertex corners[5] = {
      {r.west, r.south, 0}, {r.east, r.south, 0}, {r.east, r.north, 0}, {r.west, r.north, 0}, {r.west, r.south, 0}};
  // Strict, unlike InsideRect: a vertex lying on a side is not yet inside when the segment number
  // is chosen.
  auto strictlyInside = [&](const GDBVertex& v) {
    return v.x > r.west && v.x < r.east && v.y > r.south && v.y < r.north;
  };
  for (int edge = 0; edge < 4; ++edge)
    for (size_t s = 0; s + 1 < line.size(); ++s) {
      GDBVertex at;
      if (!SegmentCrossing(line[s], line[s + 1], corners[edge], corners[edge + 1], &at)) continue;
      if (!InsideRect(r, at.x, at.y)) continue;
      // One crossing where the line runs through a corner or a vertex.
      int seen = 0;
      for (const GDBVertex& c : *crossings) seen |= Equal(c.x, at.x) && Equal(c.y, at.y);
      if (seen) continue;
      crossings->push_back(at);
      // A segment that ends inside keeps its own number, and one that ends outside or on a side
      // gets one less. A line entering in segment 3 and leaving in segment 9 gives 3 and 8;
      // segment 0 can give -1. The numbers serve for ordering, not as indexes.
      segments->push_back(static_cast<int>(s) - (strictlyInside(line[s + 1]) ? 0 : 1));
    }
  return static_cast<int>(crossings->size());
}

// Replaces a ground rectangle by the longitudes and latitudes it spans. On failure it returns 0
// and leaves the rectangle as it was, since the result is stored only at the end.
int SRDGrid::GetLatLongExtents(TYRNMapArea* area, SRDGridRect* rect, double* width, double* height) {
  if (!area || !rect) return 0;
  const char* projection = area->GetProjectionString();
  if (!projection || !*projection) return 0;
  // The coordinates are degrees already, so the rectangle stays as it is.
  if (!strncasecmp(projection, "LONG/LAT", 8) || !strncasecmp(projection, "LONG", 4)) {
    if (width) *width = rect->east - rect->west;
    if (height) *height = rect->north - rect->south;
    return 1;
  }
  const SRDGridRect r = *rect;
  int pole = 0;
  // A pole inside the rectangle has to be found by projecting it, because samples taken on the
  // edges never reach its latitude.
  for (int which : {1, -1}) {
    double v[3] = {0, 90.0 * which, 0};
    if (area->VerticesFromLatLong(v, 1) && std::isfinite(v[0]) && std::isfinite(v[1]) && InsideRect(r, v[0], v[1])) {
      pole = which;
      break;
    }
  }
  const double w = r.east - r.west, h = r.north - r.south;
  std::vector<double> samples;
  // Eleven fractions along each of the four sides make 44 points. Corners alone would miss the
  // extreme of a side that is curved in degrees.
  for (int i = 0; i <= 10; ++i) {
    const double f = i / 10.0;
    const double points[4][2] = {
        {r.west + f * w, r.south}, {r.west + f * w, r.north}, {r.west, r.south + f * h}, {r.east, r.south + f * h}};
    for (const auto& point : points) {
      samples.push_back(point[0]);
      samples.push_back(point[1]);
      samples.push_back(0);
    }
  }
  if (!area->VerticesToLatLong(samples.data(), static_cast<int>(samples.size() / 3))) return 0;
  SRDGridRect out{1e300, 1e300, -1e300, -1e300};
  for (size_t i = 0; i < samples.size(); i += 3) {
    // One point that cannot be expressed in degrees spoils the extents, so the whole call fails.
    if (!std::isfinite(samples[i]) || !std::isfinite(samples[i + 1])) return 0;
    out.west = std::min(out.west, samples[i]);
    out.east = std::max(out.east, samples[i]);
    out.south = std::min(out.south, samples[i + 1]);
    out.north = std::max(out.north, samples[i + 1]);
  }
  // Around a pole all longitudes occur, and the pole itself is the extreme latitude.
  if (pole) {
    out.west = -180;
    out.east = 180;
    if (pole > 0)
      out.north = 90;
    else
      out.south = -90;
  } else {
    // Projects the 180 degree meridian between the latitudes found, to see whether it runs through
    // the rectangle. If it does, the plain minimum and maximum would span nearly the whole globe.
    std::vector<GDBVertex> meridian = DensifyLine({GDBVertex{180, out.south, 0}, GDBVertex{180, out.north, 0}}, 50);
    // The call works in place on x, y, z triples, so it relies on GDBVertex being three doubles in
    // a row.
    if (area->VerticesFromLatLong(&meridian[0].x, static_cast<int>(meridian.size()))) {
      int crosses = 0;
      for (const GDBVertex& v : meridian) crosses |= v.x > r.west && v.x < r.east && v.y > r.south && v.y < r.north;
      if (crosses) {
        // The corners, fractions 0 and 1 of the bottom and top edges.
        const size_t corners[4] = {0, 1, 10 * 4, 10 * 4 + 1};
        double west = 1e300, east = -1e300;
        for (size_t k : corners) {
          double lon = samples[k * 3];
          // Negative longitudes are shifted so that the range runs on past 180: corners at 170 and
          // -170 become 170 and 190, a width of 20 instead of 340. East may therefore exceed 180
          // in the result.
          if (lon < 0) lon += 360;
          west = std::min(west, lon);
          east = std::max(east, lon);
        }
        out.west = west;
        out.east = east;
      }
    }
  }
  *rect = out;
  if (width) *width = out.east - out.west;
  if (height) *height = out.north - out.south;
  return 1;
}

// Takes lines in degrees and replaces them with projected pieces cut to the ground rectangle,
// which may be more or fewer than the lines given. The result is the heading records for the
// places where lines meet its sides.
SRDHeadingList SRDGrid::ClipGeographicLines(TYRNMapArea* area, const SRDGridRect& rect, SRDLineList* lines, int steps) {
  SRDHeadingList headings;
  if (!area || !lines) return headings;
  // The tolerance of "on the edge": one second of the spacings, projected.
  double toleranceX = 0, toleranceY = 0;
  {
    double dx = 0, dy = 0;
    ConvertUnitsFromTo(spacingUnit.c_str(), columnWidth / 3600, NLSLookup("@@Degrees"), &dx);
    ConvertUnitsFromTo(spacingUnit.c_str(), rowHeight / 3600, NLSLookup("@@Degrees"), &dy);
    double v[6] = {0, 0, 0, dx, dy, 0};
    // The tolerance is measured from longitude 0, latitude 0. If the projection fails there it
    // stays 0, and only the tiny fixed slack is left in the tests below.
    if (area->VerticesFromLatLong(v, 2)) {
      toleranceX = std::fabs(v[3] - v[0]);
      toleranceY = std::fabs(v[4] - v[1]);
    }
  }
  SRDLineList cut;
  for (std::vector<GDBVertex>& line : *lines) {
    if (line.size() < 2) continue;
    // Undoes the shift past 180 that GetLatLongExtents may have made: a meridian at 190 becomes
    // -170. A parallel from 170 to 190 is left alone, since its start is not above 180, and stays
    // in one run.
    if (line.front().x > 180) {
      line.front().x -= 360;
      line.back().x -= 360;
    }
    const int meridian = !Equal(line.front().y, line.back().y);
    std::vector<GDBVertex> dense = DensifyLine({line.front(), line.back()}, steps);
    std::string text;
    // The text must be made before the projection, which overwrites the degrees in dense with
    // ground coordinates.
    const int has = FormatLatLongText(dense.front().x, dense.front().y, meridian ? 1 : 2, 0, &text);
    if (!area->VerticesFromLatLong(&dense[0].x, static_cast<int>(dense.size()))) continue;
    if (dense.front().x > rect.east && dense.back().x > rect.east) continue;
    std::vector<GDBVertex> crossings;
    std::vector<int> segments;
    const int n = ClipLineToRect(rect, dense, &crossings, &segments);
    // A line that meets no side is either wholly inside, and kept whole, or outside, and dropped.
    if (n == 0) {
      int inside = 0;
      for (const GDBVertex& v : dense) inside |= InsideRect(rect, v.x, v.y);
      if (inside) cut.push_back(dense);
      continue;
    }
    // The pieces inside the rectangle, in line order: each segment clipped
    // to the rectangle, joined while they touch.
    std::vector<GDBVertex> piece;
    for (size_t s = 0; s + 1 < dense.size(); ++s) {
      GDBVertex a = dense[s], b = dense[s + 1];
      if (!ClipSegment(rect, &a, &b)) {
        if (piece.size() >= 2) cut.push_back(piece);
        piece.clear();
        continue;
      }
      // A gap between the last point and this segment's start means the line left the rectangle
      // and came back, so a new piece begins. Without this a stroke would be drawn across the gap.
      if (!piece.empty() && !(Equal(piece.back().x, a.x) && Equal(piece.back().y, a.y))) {
        if (piece.size() >= 2) cut.push_back(piece);
        piece.clear();
      }
      if (piece.empty()) piece.push_back(a);
      piece.push_back(b);
    }
    if (piece.size() >= 2) cut.push_back(piece);
    // Headings need one clear entry and one clear exit. A line with any other number of crossings
    // is still drawn but gets no text.
    if (n == 2) {
      // Puts the two crossings in line order; on a tie the one found first, by the order of the
      // sides, goes first.
      const int first = segments[0] <= segments[1] ? 0 : 1, second = 1 - first;
      auto add = [&](const GDBVertex& at, int kind) {
        SRDHeadingRecord record;
        record.kind = kind;
        record.position = at;
        record.text = text;
        record.hasText = has;
        headings.push_back(record);
      };
      if (meridian) {
        // The lattice's meridians run from south to north, so the first crossing belongs to the
        // bottom (kind 1) and the second to the top (kind 0). One that leaves through the left or
        // right side away from those edges gets no heading there.
        if (std::fabs(crossings[first].y - rect.south) <= toleranceY + kTiny) add(crossings[first], 1);
        if (std::fabs(crossings[second].y - rect.north) <= toleranceY + kTiny) add(crossings[second], 0);
      } else {
        // Parallels are judged by position alone, not by order: kind 2 at the west side and kind 3
        // at the east.
        for (const GDBVertex& at : crossings) {
          if (std::fabs(at.x - rect.west) <= toleranceX + kTiny) add(at, 2);
          if (std::fabs(at.x - rect.east) <= toleranceX + kTiny) add(at, 3);
        }
      }
    }
  }
  *lines = cut;
  return headings;
}

// -------------------------------------------------------------- border

int SRDGrid::MakeBorderLine(const SRDGridRect& r) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  RSTAbstract* table = GetRST();
  if (!layer) return 0;
  std::string key;
  // A grid made here has no border style until it needs one.
  if (table && (!GetREPStyleKey("Grid_BorderLine", &key) || !table->StyleExists(key.c_str())))
    CreateBorderLineStyle(GetRSTGroup(), -1);
  // The key is looked up again because the style may only just have been created. If there is
  // still none, the border is drawn without a style.
  if (table && GetREPStyleKey("Grid_BorderLine", &key)) {
    if (ARTStyle_t* style = table->GetStyleByKey(key.c_str())) {
      // The width is changed on a copy, which then goes to the table through ModifyStyle. When the
      // table does not take it, the copy is destroyed here.
      ARTStyle_t* copy = table->CreateStyleCopy(style);
      if (copy) {
        ARTSetStyleParam(copy, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(graticuleThickness));
        if (table->ModifyStyle(copy, 0) != 0) ARTDestroyStyle(copy);
      }
    }
  }
  const GDBVertex ring[5] = {
      {r.west, r.south, 0}, {r.east, r.south, 0}, {r.east, r.north, 0}, {r.west, r.north, 0}, {r.west, r.south, 0}};
  return WriteShape(layer, 5, ring, key.empty() ? nullptr : key.c_str()) >= 0;
}

void SRDGrid::UpdateGraticuleLineStyle() {
  RSTAbstract* table = GetRST();
  std::string surface, line;
  if (!table || !GetREPStyleKey("Grid_Graticule_Surface", &surface) || !GetREPStyleKey("Grid_Graticule_Line", &line))
    return;
  ARTStyle_t* fill = table->GetStyleByKey(surface.c_str());
  ARTStyle_t* own = table->GetStyleByKey(line.c_str());
  // The colour is read from the first part of the surface style, so a style without parts ends the
  // update, as does a first part of primitive type 2; the line style then stays as it was.
  if (!fill || !own || fill->partCount < 1 || ARTGetPrimType(fill->parts[0]->primitive) == 2) return;
  ARTValue_t colour{};
  const void* value = nullptr;
  if (ARTGetStyleParam(fill, 0, ART_PARAM_COLOR, &value) != 0 || !value) return;
  ARTStyle_t* copy = table->CreateStyleCopy(own);
  if (!copy) return;
  (void)colour;
  ARTSetStyleParam(copy, 0, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(value));
  ARTSetStyleParam(copy, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(1.0));
  if (table->ModifyStyle(copy, 0) != 0) ARTDestroyStyle(copy);
}

// The band between the rectangle and the rectangle grown on the paper by
// the graticule thickness: its outline and middle lines, and filled
// segments alternating along each side between the lattice lines.
SRDHeadingList SRDGrid::MakeGraticuleBand(const SRDGridRect& r, double rowSpacing, double columnSpacing) {
  SRDHeadingList headings;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  TYRNMapArea* area = GetGenerationArea();
  if (!layer || !area) return headings;
  UpdateGraticuleLineStyle();
  // The thickness is a paper measure and is turned into ground units, so that the band keeps its
  // width on the paper at each scale. The absolute value keeps the outer rectangle outside.
  const double t = std::fabs(area->PaperToGround(graticuleThickness));
  const SRDGridRect o{r.west - t, r.south - t, r.east + t, r.north + t};
  const SRDGridRect m{r.west - t / 2, r.south - t / 2, r.east + t / 2, r.north + t / 2};
  std::string lineKey, fillKey;
  const char* line = GetREPStyleKey("Grid_Line", &lineKey) ? lineKey.c_str() : nullptr;
  const char* fill = GetREPStyleKey("Grid_Graticule_Surface", &fillKey) ? fillKey.c_str() : nullptr;
  auto add = [&](std::vector<GDBVertex> v, const char* key) {
    WriteShape(layer, static_cast<int>(v.size()), v.data(), key);
  };
  add({{o.west, o.south, 0}, {o.east, o.south, 0}, {o.east, o.north, 0}, {o.west, o.north, 0}, {o.west, o.south, 0}},
      line);
  // These four lines run out to the outer rectangle, so together they draw the inner frame and
  // close off the four corner squares. The middle lines after them stop at the inner rectangle and
  // leave the corners empty.
  add({{o.west, r.south, 0}, {o.east, r.south, 0}}, line);
  add({{o.west, r.north, 0}, {o.east, r.north, 0}}, line);
  add({{r.west, o.south, 0}, {r.west, o.north, 0}}, line);
  add({{r.east, o.south, 0}, {r.east, o.north, 0}}, line);
  add({{r.west, m.south, 0}, {r.east, m.south, 0}}, line);
  add({{r.west, m.north, 0}, {r.east, m.north, 0}}, line);
  add({{m.west, r.south, 0}, {m.west, r.north, 0}}, line);
  add({{m.east, r.south, 0}, {m.east, r.north, 0}}, line);
  // Without spacings the band is only its lines. Geographic grids ask for this by passing 0,
  // because their spacings are degrees while the band is measured on the ground.
  if (!(rowSpacing > 0) || !(columnSpacing > 0)) return headings;
  // Segments between the lattice positions along each side, filled and
  // empty in turn from the first, closed against the band's ends.
  GDBVertex first = ComputeFirstLine(r, &rowSpacing, &columnSpacing);
  // Lists the band's low end, the lattice positions strictly between, and the high end. From 0 to
  // 100 with a start and spacing of 30 this is 0, 30, 60, 90, 100.
  auto positions = [](double start, double spacing, double low, double high) {
    std::vector<double> at{low};
    long long steps = 0;
    // Positions at or below the low end do not make the list grow, so steps bounds the loop
    // separately.
    for (double v = start; Below(v, high) && at.size() < static_cast<size_t>(kMostLines) && steps < 2 * kMostLines;
         v += spacing, ++steps)
      if (v > low + kTiny) at.push_back(v);
    at.push_back(high);
    return at;
  };
  const std::vector<double> xs = positions(first.x, columnSpacing, r.west, r.east);
  const std::vector<double> ys = positions(first.y, rowSpacing, r.south, r.north);
  // Every second gap is filled, in the outer half of the band: with 0, 30, 60, 90, 100 these are 0
  // to 30 and 60 to 90. The south and north sides share the positions, so their filled segments
  // face each other.
  for (size_t i = 0; i + 1 < xs.size(); i += 2) {
    add({{xs[i], m.south, 0},
         {xs[i + 1], m.south, 0},
         {xs[i + 1], o.south, 0},
         {xs[i], o.south, 0},
         {xs[i], m.south, 0}},
        fill);
    add({{xs[i], m.north, 0},
         {xs[i + 1], m.north, 0},
         {xs[i + 1], o.north, 0},
         {xs[i], o.north, 0},
         {xs[i], m.north, 0}},
        fill);
  }
  for (size_t i = 0; i + 1 < ys.size(); i += 2) {
    add({{m.west, ys[i], 0}, {o.west, ys[i], 0}, {o.west, ys[i + 1], 0}, {m.west, ys[i + 1], 0}, {m.west, ys[i], 0}},
        fill);
    add({{m.east, ys[i], 0}, {o.east, ys[i], 0}, {o.east, ys[i + 1], 0}, {m.east, ys[i + 1], 0}, {m.east, ys[i], 0}},
        fill);
  }
  return headings;
}

// --------------------------------------------------------- generation

int SRDGrid::CountsAndSpacings(TYRNMapArea* area, const SRDGridRect& rect, double* r, double* c) {
  int changed = 0;
  // Makes the spacing divide the extent into whole cells. An extent of 1000 with a spacing of 300
  // gives 3 cells and, if the count was not 3 before, a spacing of 333.33. Returns 1 when changed,
  // 0 when the count already fits, -1 for an unusable spacing and -2 when the units cannot be
  // converted.
  auto fit = [&](double extent, double* spacing, int32_t* count, double* stored) {
    if (!(*spacing > 0) || !std::isfinite(*spacing)) return -1;
    const double wanted = std::trunc(extent / *spacing);
    // Capped before the cast, because converting a double too large for the integer type is
    // undefined.
    long long n = wanted >= 1e9 ? 1000000000LL : static_cast<long long>(wanted);
    if (n == 0) n = 1;
    if (n == *count && *count <= 1000) return 0;
    *count = static_cast<int32_t>(std::min<long long>(n, 1000));
    *spacing = extent / *count;
    double back = 0;
    // The new spacing is also stored in the user's unit: in mode 1 straight from the area's unit,
    // otherwise through its length on the paper in millimetres.
    if (unitsMode == 1) {
      if (!ConvertUnitsFromTo(areaUnitsLabel.c_str(), *spacing, spacingUnit.c_str(), &back)) return -2;
    } else {
      if (!ConvertUnitsFromTo(NLSLookup("@@Millimeters"), std::fabs(area->GroundToPaper(*spacing)), spacingUnit.c_str(),
                              &back))
        return -2;
    }
    *stored = back;
    changed = 1;
    return 1;
  };
  const int rowsFit = fit(rect.north - rect.south, r, &rows, &rowHeight);
  const int columnsFit = fit(rect.east - rect.west, c, &columns, &columnWidth);
  // A failed conversion outranks an unusable spacing: 0 makes CreateObjectShapes stop, while -1
  // only rules out the lattice and still lets a border be drawn.
  if (rowsFit == -2 || columnsFit == -2) return 0;
  if (rowsFit == -1 || columnsFit == -1) return -1;
  // The smaller spacing wins for both directions, and the other count is worked out anew: r = 50
  // and c = 80 makes both 50. The setter gets the stored value, which is already in the user's
  // unit.
  if (keepWidthHeightEqual && changed) {
    if (*r < *c) {
      *c = *r;
      columns = static_cast<int32_t>(std::clamp(std::trunc((rect.east - rect.west) / *r), 1.0, 1000.0));
      SetColumnWidth(rowHeight);
    } else {
      *r = *c;
      rows = static_cast<int32_t>(std::clamp(std::trunc((rect.north - rect.south) / *c), 1.0, 1000.0));
      SetRowHeight(columnWidth);
    }
  }
  return 1;
}

SRDGridCross* SRDGrid::Walker(const SRDGridRect& rect, const GDBVertex& first) {
  // One walker is made per grid and reused. The rectangle and first position count only at its
  // creation, so each use must start with a Reset call that gives it the current ones.
  if (!walker) walker = new SRDGridCross(this, "SRDGridCross", rect, first);
  return walker;
}

void SRDGrid::AdjustRepresentationBBox(double* low, double* high) { SRDWidenByTextBoxes(this, low, high); }

// Works out the ground rectangle and spacings, then the first position, then lines or crosses,
// headings, labels and border, and writes the lines last. Returns 1 when something was drawn, and
// 0 when the grid is already generated, a needed object or conversion is lacking, or nothing came
// out.
int SRDGrid::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", "SRDGrid", Text(GetNameRef()));
  if (IsGenerated()) return 0;
  std::string lineKey;
  const char* line = GetREPStyleKey("Grid_Line", &lineKey) ? lineKey.c_str() : nullptr;
  ANCRect paper;
  TYRNMapArea* area = GetGenerationArea();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!GetCoveredPaperExtents(&paper) || !area || !layer) return 0;
  GDBSetLayerType(layer->GetGDBLayer(), 6);
  if (unitsMode == 1 && area->GetUnitsLabel() && !strcasecmp(area->GetUnitsLabel(), NLSLookup("@@Degrees")))
    SetGeographic(GetApplyArea());
  const double paperRect[4] = {paper.x0, paper.y0, paper.x1, paper.y1};
  double ground[4];
  area->PaperToGeoref(paperRect[0], paperRect[1], &ground[0], &ground[1]);
  area->PaperToGeoref(paperRect[2], paperRect[3], &ground[2], &ground[3]);
  SRDGridRect rect{ground[0], ground[1], ground[2], ground[3]};
  xReversed = yReversed = 0;
  // The ground axes may run against the paper's. The rest of the code needs west below east and
  // south below north, so the corners are swapped and the reversal is remembered in the flags.
  if (rect.west > rect.east) std::swap(rect.west, rect.east), xReversed = 1;
  if (rect.south > rect.north) std::swap(rect.south, rect.north), yReversed = 1;
  RefreshAreaUnits(area);
  // Kept in ground coordinates, because in mode 2 rect is turned into degrees below while clipping
  // and the border still need the ground.
  const SRDGridRect groundRect = rect;
  double r = 0, c = 0;
  if (unitsMode == 2) {
    double w = 0, h = 0;
    if (!projected || !GetLatLongExtents(area, &rect, &w, &h)) return 0;
    if (!ConvertUnitsFromTo(spacingUnit.c_str(), rowHeight, NLSLookup("@@Degrees"), &r) ||
        !ConvertUnitsFromTo(spacingUnit.c_str(), columnWidth, NLSLookup("@@Degrees"), &c))
      return 0;
  } else if (unitsMode == 0) {
    // Mode 0 gives spacings as lengths on the paper, so they go through millimetres and then the
    // area's scale to reach ground units.
    double mmR = 0, mmC = 0;
    if (!ConvertUnitsFromTo(spacingUnit.c_str(), rowHeight, NLSLookup("@@Millimeters"), &mmR) ||
        !ConvertUnitsFromTo(spacingUnit.c_str(), columnWidth, NLSLookup("@@Millimeters"), &mmC))
      return 0;
    r = std::fabs(area->PaperToGround(mmR));
    c = std::fabs(area->PaperToGround(mmC));
  } else {
    if (!ConvertUnitsFromTo(spacingUnit.c_str(), rowHeight, areaUnitsLabel.c_str(), &r) ||
        !ConvertUnitsFromTo(spacingUnit.c_str(), columnWidth, areaUnitsLabel.c_str(), &c))
      return 0;
  }
  int drawable = 1;
  if (unitsMode != 2) {
    const int fitted = CountsAndSpacings(area, rect, &r, &c);
    if (fitted == 0) return 0;
    drawable = fitted > 0;
  }
  // Has to come before any line is made, since it may change r and c.
  const GDBVertex first = drawable ? ComputeFirstLine(rect, &r, &c) : GDBVertex{};
  SRDLineList lines;
  if (drawable && gridType == 0) {
    lines = MakeLines(rect, first, r, c);
  } else if (drawable && gridType == 2) {
    // The old crosses go before the walker fills the container again, so that generations do not
    // pile up.
    DestroyCrosses();
    SRDGridCross* walk = Walker(rect, first);
    walk->ResetForCrosses(&crosses, rect, first);
    lines = walk->MakeCrossLines(crosses);
  }
  // Turns the degree lines into ground pieces. The headings it returns are dropped, since they are
  // made separately from a full lattice and so do not depend on the grid type.
  if (!lines.empty() && projected && unitsMode == 2) ClipGeographicLines(area, groundRect, &lines, 50);
  SRDHeadingList headings;
  int headingList = 0;
  if (drawable && (topHeading || bottomHeading || leftHeading || rightHeading)) {
    if (unitsMode != 2) {
      headings = MakeHeadings(area, rect, first, r, c);
      headingList = 1;
    } else if (projected && !gridBorder) {
      // With a border the geographic headings are left out here, because the graticule band makes
      // its own at its outer edge.
      SRDLineList lattice = MakeGeographicLines(rect, first, r, c);
      headings = ClipGeographicLines(area, groundRect, &lattice, 50);
      headingList = 1;
    }
  }
  int labelled = 0;
  if (drawable && (GetLabelEastPlacement(1) != 9 || GetLabelNorthPlacement(1) != 9)) {
    DestroyLabels();
    SRDGridCross* walk = Walker(rect, first);
    walk->ResetForLabels(&labels, rect, first);
    labelled = walk->LayOutLabels(labels);
  }
  int bordered = 0;
  if (gridBorder) {
    if (borderKind == 1) {
      SRDHeadingList band = MakeGraticuleBand(groundRect, unitsMode == 2 ? 0 : r, unitsMode == 2 ? 0 : c);
      if (unitsMode == 2 && projected) {
        // The meridians and parallels name themselves where they leave the
        // band's outer edge.
        const double t = std::fabs(area->PaperToGround(graticuleThickness));
        const SRDGridRect outer{groundRect.west - t, groundRect.south - t, groundRect.east + t, groundRect.north + t};
        // The lattice reaches 2% beyond the box on each side, so that its
        // lines cross the band.
        const double gx = (rect.east - rect.west) * 0.02, gy = (rect.north - rect.south) * 0.02;
        const SRDGridRect wide{rect.west - gx, rect.south - gy, rect.east + gx, rect.north + gy};
        GDBVertex start = first;
        // Steps back by whole spacings to reach the wide box's west side or beyond while keeping
        // the lattice in phase: a first at 10, a side at -0.8 and a spacing of 10 give ceil(1.08)
        // = 2 steps, so the start is -10.
        if (c > 0) start.x -= std::ceil((first.x - wide.west) / c) * c;
        if (r > 0) start.y -= std::ceil((first.y - wide.south) / r) * r;
        SRDLineList lattice = MakeGeographicLines(wide, start, r, c);
        // Only the headings are wanted from this call; the cut lattice is not drawn.
        band = ClipGeographicLines(area, outer, &lattice, 50);
        headings = band;
        headingList = headingList || topHeading || bottomHeading || leftHeading || rightHeading;
      }
      bordered = 1;
    } else {
      bordered = MakeBorderLine(groundRect);
    }
  }
  // The lines, by now all in ground coordinates, are written with the grid's line style, or with
  // none when it has no key.
  for (const std::vector<GDBVertex>& l : lines) WriteShape(layer, static_cast<int>(l.size()), l.data(), line);
  // A drawn border or labels count as something drawn.
  if (lines.empty() && !headingList && !bordered && !labelled) return 0;
  if (!headings.empty()) PlaceHeadings(area, layer, headings, 0);
  return 1;
}
