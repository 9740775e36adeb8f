// Line work cleaned by the cleaning library (read, intersect, write with
// each source line's pieces joined) against GEOS: random segment soups and
// polylines with repeated and collinear vertices, and the county
// boundaries of North Carolina (sf's nc.shp), noded by GEOS's union. The
// pieces must hold the same segments, every piece be simple, and, for each
// source line, the pieces must be the chains of GEOS's noded segments of
// that line between nodes where anything but two of its own segments
// meet.
//
// Piece ends are written on a 1e-7 grid, so coordinates are matched within
// 1e-7.
#include <gtest/gtest.h>

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/vector/geometry/vclclean.h"
#include "geoslines.h"
#include "testsupport.h"
#include "vcllayers.h"
#include "wktlines.h"

namespace vclclean_geos_test {

using vcllayers::Line;

constexpr double kTol = 1e-7;

struct Segment {
  double x1, y1, x2, y2;
  int group;
};

// Lower end first, so that a segment reads the same both ways.
Segment Normal(double x1, double y1, double x2, double y2, int group) {
  if (x2 < x1 || (x2 == x1 && y2 < y1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  return Segment{x1, y1, x2, y2, group};
}

bool Near(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) <= kTol && std::fabs(y1 - y2) <= kTol;
}

// Either way round: ends on the 1e-7 grid can turn a vertical segment's
// lower-end-first order.
bool Near(const Segment& a, const Segment& b) {
  return (Near(a.x1, a.y1, b.x1, b.y1) && Near(a.x2, a.y2, b.x2, b.y2)) ||
         (Near(a.x1, a.y1, b.x2, b.y2) && Near(a.x2, a.y2, b.x1, b.y1));
}

// How many of ours find no segment of theirs (and the reverse); with
// groups, only within the same group.
std::pair<size_t, size_t> Unmatched(std::vector<Segment> ours, std::vector<Segment> theirs, bool byGroup) {
  auto key = [](const Segment& s) { return std::floor(s.x1 * 1e4); };
  std::multimap<double, size_t> index;
  for (size_t i = 0; i < theirs.size(); ++i) index.emplace(key(theirs[i]), i);
  std::vector<bool> used(theirs.size(), false);
  size_t missing = 0;
  for (const Segment& s : ours) {
    bool found = false;
    for (double k = key(s) - 1; k <= key(s) + 1 && !found; k += 1) {
      const auto range = index.equal_range(k);
      for (auto it = range.first; it != range.second; ++it) {
        const Segment& t = theirs[it->second];
        if (used[it->second] || (byGroup && t.group != s.group) || !Near(s, t)) continue;
        used[it->second] = true;
        found = true;
        break;
      }
    }
    if (!found) ++missing;
  }
  return {missing, static_cast<size_t>(std::count(used.begin(), used.end(), false))};
}

// Each segment once, whatever lines own it.
std::vector<Segment> Deduped(const std::vector<Segment>& segments) {
  std::vector<Segment> out;
  for (const Segment& s : segments) out.push_back(Segment{s.x1, s.y1, s.x2, s.y2, 0});
  std::sort(out.begin(), out.end(), [](const Segment& a, const Segment& b) {
    return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
  });
  out.erase(std::unique(out.begin(), out.end(), [](const Segment& a, const Segment& b) { return Near(a, b); }),
            out.end());
  return out;
}

struct Piece {
  int group;
  Line line;
};

double SegmentDistance(double px, double py, const GDBVertex& a, const GDBVertex& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / l2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

struct Oracle {
  std::vector<Segment> segments;  // GEOS's noded segments, each with the source lines it lies on
  std::vector<Piece> pieces;      // chained per source line
};

// GEOS nodes the whole line work; each noded segment belongs to the source
// lines its middle lies on; chains of one line's segments run through the
// nodes where exactly two segment ends, both of that line, meet.
Oracle Geos(const std::vector<Line>& lines) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* all = GeosMultiLine(h, lines);
  // Snap rounding to 1e-9 nodes what lies within that of a line, as ours
  // does within 1e-11 (and keeps no stretch shorter than that).
  GEOSGeometry* noded = GEOSUnaryUnionPrec_r(h, all, 1e-9);
  struct Raw {
    GDBVertex a, b;
    std::vector<int> groups;
  };
  std::vector<Raw> raw;
  for (int g = 0; g < GEOSGetNumGeometries_r(h, noded); ++g) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, noded, g));
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, seq, &n);
    for (unsigned i = 0; i + 1 < n; ++i) {
      Raw r{};
      GEOSCoordSeq_getXY_r(h, seq, i, &r.a.x, &r.a.y);
      GEOSCoordSeq_getXY_r(h, seq, i + 1, &r.b.x, &r.b.y);
      const double mx = (r.a.x + r.b.x) / 2, my = (r.a.y + r.b.y) / 2;
      for (size_t s = 0; s < lines.size(); ++s)
        for (size_t k = 1; k < lines[s].size(); ++k)
          if (SegmentDistance(mx, my, lines[s][k - 1], lines[s][k]) < 1e-8) {
            r.groups.push_back(static_cast<int>(s));
            break;
          }
      raw.push_back(r);
    }
  }
  GEOSGeom_destroy_r(h, noded);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);

  Oracle o;
  using Key = std::pair<double, double>;
  std::map<Key, std::vector<size_t>> ends;  // GEOS gives a node one exact coordinate
  for (size_t i = 0; i < raw.size(); ++i) {
    for (int g : raw[i].groups) o.segments.push_back(Normal(raw[i].a.x, raw[i].a.y, raw[i].b.x, raw[i].b.y, g));
    ends[{raw[i].a.x, raw[i].a.y}].push_back(i);
    ends[{raw[i].b.x, raw[i].b.y}].push_back(i);
  }
  // Pieces are built for segments of one line only; a stretch two lines
  // share has no single owner.
  std::vector<bool> done(raw.size(), false);
  auto through = [&](const GDBVertex& p, size_t from) -> long {
    const std::vector<size_t>& at = ends[{p.x, p.y}];
    if (at.size() != 2) return -1;
    const size_t other = at[0] == from ? at[1] : at[0];
    if (other == from || raw[other].groups != raw[from].groups || raw[other].groups.size() != 1) return -1;
    return static_cast<long>(other);
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (done[i] || raw[i].groups.size() != 1) continue;
    // Walk back to the start of the chain (or once round a ring).
    size_t start = i;
    GDBVertex head = raw[i].a;
    for (;;) {
      const long prev = through(head, start);
      if (prev < 0 || static_cast<size_t>(prev) == i) break;
      const Raw& p = raw[static_cast<size_t>(prev)];
      head = (p.b.x == head.x && p.b.y == head.y) ? p.a : p.b;
      start = static_cast<size_t>(prev);
    }
    Piece piece{raw[i].groups[0], {head}};
    size_t at = start;
    GDBVertex tail = head;
    for (;;) {
      done[at] = true;
      const Raw& s = raw[at];
      tail = (s.a.x == tail.x && s.a.y == tail.y) ? s.b : s.a;
      piece.line.push_back(tail);
      const long next = through(tail, at);
      if (next < 0 || done[static_cast<size_t>(next)]) break;
      at = static_cast<size_t>(next);
    }
    o.pieces.push_back(piece);
  }
  return o;
}

std::vector<Segment> Segments(const std::vector<Piece>& pieces) {
  std::vector<Segment> out;
  for (const Piece& p : pieces)
    for (size_t k = 1; k < p.line.size(); ++k)
      out.push_back(Normal(p.line[k - 1].x, p.line[k - 1].y, p.line[k].x, p.line[k].y, p.group));
  return out;
}

// The ends of each piece, as a segment from one to the other.
std::vector<Segment> PieceEnds(const std::vector<Piece>& pieces) {
  std::vector<Segment> out;
  for (const Piece& p : pieces)
    out.push_back(Normal(p.line.front().x, p.line.front().y, p.line.back().x, p.line.back().y, p.group));
  return out;
}

int NotSimple(const std::vector<Piece>& pieces) {
  GEOSContextHandle_t h = GEOS_init_r();
  int bad = 0;
  for (const Piece& p : pieces) {
    GEOSGeometry* g = GeosLineString(h, p.line);
    if (GEOSisSimple_r(h, g) != 1) ++bad;
    GEOSGeom_destroy_r(h, g);
  }
  GEOS_finish_r(h);
  return bad;
}

// A soup: straight segments, polylines with repeated and collinear
// vertices, exact horizontals and verticals, and lines that end exactly on
// a vertex or in the middle of a segment of another; on a grid of whole
// numbers from 0 to 9 when asked.
std::vector<Line> Soup(unsigned seed, int segments, int polylines, bool onGrid) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> real(0, 100);
  auto u = [&](std::mt19937& r) { return onGrid ? std::floor(real(r) / 10) : real(r); };
  std::uniform_int_distribution<int> count(2, 7), coin(0, 5);
  std::vector<Line> lines;
  for (int i = 0; i < segments; ++i) {
    GDBVertex a{u(rng), u(rng), 0}, b{u(rng), u(rng), 0};
    if (coin(rng) == 0) b.y = a.y;
    if (coin(rng) == 0) b.x = a.x;
    lines.push_back({a, b});
  }
  for (int i = 0; i < polylines; ++i) {
    Line l;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) l.push_back(GDBVertex{u(rng), u(rng), 0});
    switch (coin(rng)) {
      case 0:  // a repeated vertex
        l.insert(l.begin() + 1, l[1]);
        break;
      case 1:  // a collinear vertex in the middle of the first segment
        l.insert(l.begin() + 1, GDBVertex{(l[0].x + l[1].x) / 2, (l[0].y + l[1].y) / 2, 0});
        break;
      case 2:  // closed into a ring
        if (l.size() >= 3) l.push_back(l.front());
        break;
      case 3:  // starts on a vertex of an earlier line
        l.front() = lines[static_cast<size_t>(i) % lines.size()].back();
        break;
      case 4: {  // ends in the middle of an earlier straight segment
        const Line& s = lines[static_cast<size_t>(i) % static_cast<size_t>(segments)];
        l.back() = GDBVertex{(s[0].x + s[1].x) / 2, (s[0].y + s[1].y) / 2, 0};
        break;
      }
      default:
        break;
    }
    lines.push_back(l);
  }
  return lines;
}

class VclAgainstGeos : public vcllayers::VclLayerTest {
 protected:
  // Ours: the lines read into a table, intersected, written with the
  // pieces of each source line joined again.
  std::vector<Piece> Clean(const std::vector<Line>& lines, const std::string& tag) {
    GDBLayer_t* in = GDBCreateLayer(fp_, ("in" + tag).c_str(), "", "");
    GDBAddField(in, "SRC", GDB_FIELD_INTEGER, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
      const int id = GDBCreateShape(in, -1);
      GDBSetVertices(in, id, static_cast<int>(lines[i].size()), lines[i].data());
      GDBSetValue(in, id, 0, static_cast<double>(i));
    }
    GDBLayer_t* out = GDBCreateLayer(fp_, ("out" + tag).c_str(), "", "");
    GDBAddField(out, "SRC", GDB_FIELD_INTEGER, nullptr);
    CVCLShapeProps props;
    props.m_outputLayer = out;
    CVCLNodeTable table;
    table.StreamIn(in, props, nullptr, nullptr);
    VCLIntersect(table, nullptr, nullptr);
    VCLOutput(table, nullptr, nullptr, VCLCompareLayerAndID, VCLCompareShapeID);
    std::vector<Piece> pieces;
    for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(out, id, &n);
      pieces.push_back(Piece{GDBGetFieldValue(out, id, 0)->i, Line(v, v + n)});
    }
    return pieces;
  }
};

TEST_F(VclAgainstGeos, RandomSoupsAreNodedAndJoinedAsGeosNodesThem) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // Half the soups on a grid of whole numbers, where lines overlap along
    // stretches and pass exactly through each other's vertices.
    const std::vector<Line> lines = Soup(seed, 50, 20, seed % 2 == 0);
    const std::vector<Piece> ours = Clean(lines, std::to_string(seed));
    const Oracle geos = Geos(lines);
    // A stretch two lines share is kept once, by one of them.
    const auto segments = Unmatched(Segments(ours), Deduped(geos.segments), false);
    EXPECT_EQ(segments.first, 0u) << "seed " << seed << ": segments of ours that GEOS's noding lacks";
    EXPECT_EQ(segments.second, 0u) << "seed " << seed << ": noded segments missing from ours";
    EXPECT_EQ(NotSimple(ours), 0) << "seed " << seed;
    // Pieces wholly of one line: each of GEOS's chains is one of ours.
    std::vector<Piece> single;
    std::set<int> shared;
    for (const Segment& s : geos.segments) {
      int owners = 0;
      for (const Segment& t : geos.segments)
        if (Near(s, t)) ++owners;
      if (owners > 1) shared.insert(s.group);
    }
    for (const Piece& p : ours)
      if (!shared.count(p.group)) single.push_back(p);
    std::vector<Piece> chains;
    for (const Piece& p : geos.pieces)
      if (!shared.count(p.group)) chains.push_back(p);
    const auto ends = Unmatched(PieceEnds(single), PieceEnds(chains), true);
    EXPECT_EQ(ends.first + ends.second, 0u)
        << "seed " << seed << ": " << single.size() << " pieces against " << chains.size() << " chains";
  }
}

TEST_F(VclAgainstGeos, CountyBoundariesAreNodedAsGeosNodesThem) {
  const std::string path = std::string(ZYQ_SF_DIR) + "/nc.shp";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path << " (fetched by tools/install-deps.sh test)";
  int status = 0;
  const std::vector<Line> rings =
      WktCsvLines(CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + path + "' -lco GEOMETRY=AS_WKT", &status));
  ASSERT_EQ(status, 0);
  ASSERT_GT(rings.size(), 100u);
  const std::vector<Piece> ours = Clean(rings, "nc");
  const Oracle geos = Geos(rings);
  // A boundary two counties share is kept once, by one of them.
  const auto segments = Unmatched(Segments(ours), Deduped(geos.segments), false);
  EXPECT_EQ(segments.first, 0u) << "segments of ours that GEOS's noding lacks (a shared boundary kept twice)";
  EXPECT_EQ(segments.second, 0u) << "noded segments missing from ours";
  EXPECT_EQ(NotSimple(ours), 0);
}

}  // namespace vclclean_geos_test

#endif
