// Noding and shared stretches against GEOS: soups of random segments on a
// coarse grid (crossings, shared ends, collinear overlaps, verticals come
// up often), the storm tracks of sf and the census tracts of spData.
#include <gtest/gtest.h>

#ifdef ZYQ_HAVE_GEOS
#include <geos_c.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/intersections.h"
#include "base/vector/geometry/duparcs.h"
#include "testsupport.h"
#include "wktlines.h"

namespace intersections_geos_test {

namespace {

using Line = std::vector<GDBVertex>;
using PointKey = std::pair<long long, long long>;
using SegmentKey = std::pair<PointKey, PointKey>;

PointKey Key(double x, double y) { return {std::llround(x * 1e6), std::llround(y * 1e6)}; }

// The noded line work as a set of elementary segments (either direction
// one) and the set of line ends, from lines given as vertex lists.
struct Noding {
  std::set<SegmentKey> segments;
  std::map<PointKey, int> ends;  // line ends at each point
  double length = 0;
  void AddLine(const Line& l) {
    if (l.size() < 2) return;
    ++ends[Key(l.front().x, l.front().y)];
    ++ends[Key(l.back().x, l.back().y)];
    for (size_t i = 1; i < l.size(); ++i) {
      PointKey a = Key(l[i - 1].x, l[i - 1].y), b = Key(l[i].x, l[i].y);
      if (a == b) continue;
      if (b < a) std::swap(a, b);
      if (segments.insert({a, b}).second) length += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
    }
  }
};

GEOSGeometry* LineString(GEOSContextHandle_t h, const Line& l) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(l.size()), 2);
  for (size_t i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), l[i].x, l[i].y);
  return GEOSGeom_createLineString_r(h, seq);
}

Line Coordinates(GEOSContextHandle_t h, const GEOSGeometry* g) {
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  Line l(n);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, seq, i, &l[i].x, &l[i].y);
  return l;
}

// The nodes of a noding of the lines: the ends of its lines, less those
// where just two distinct pieces meet that are no end of an input line. A
// true node is an input end or where three or more pieces meet; GEOS now
// and then breaks a line where two collinear overlapping segments are
// crossed close together, 1e-7 off the line, which is no meeting of lines.
std::set<PointKey> Nodes(const Noding& n, const std::vector<Line>& lines) {
  std::set<PointKey> inputEnds, nodes;
  for (const Line& l : lines) {
    inputEnds.insert(Key(l.front().x, l.front().y));
    inputEnds.insert(Key(l.back().x, l.back().y));
  }
  std::map<PointKey, int> degree;
  for (const SegmentKey& s : n.segments) {
    ++degree[s.first];
    ++degree[s.second];
  }
  for (const auto& end : n.ends)
    if (degree[end.first] != 2 || inputEnds.count(end.first)) nodes.insert(end.first);
  return nodes;
}

// GEOS's noding of the lines, as the same sets.
Noding GeosNoding(const std::vector<Line>& lines) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> parts;
  for (const Line& l : lines) parts.push_back(LineString(h, l));
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
  GEOSGeometry* noded = GEOSNode_r(h, all);
  Noding n;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, noded); ++i) n.AddLine(Coordinates(h, GEOSGetGeometryN_r(h, noded, i)));
  GEOSGeom_destroy_r(h, noded);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return n;
}

// Our noding: the lines in one memory layer, cut, read back.
Noding OurNoding(const std::vector<Line>& lines) {
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "noding", 10, 10, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "L", "", "");
  for (const Line& l : lines) GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(l.size()), l.data());
  VCTIntersectLayers(&layer, 1, nullptr, nullptr);
  Noding n;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    n.AddLine(Line(v, v + count));
  }
  GDBClose(fp);
  return n;
}

void ExpectSameNoding(const std::vector<Line>& lines, const std::string& what) {
  const Noding ours = OurNoding(lines), geos = GeosNoding(lines);
  const std::set<PointKey> ourNodes = Nodes(ours, lines), geosNodes = Nodes(geos, lines);
  EXPECT_EQ(ourNodes.size(), geosNodes.size()) << what;
  EXPECT_NEAR(ours.length, geos.length, 1e-9 * geos.length) << what;
  // Name a few differences for the reader of a failure.
  int shown = 0;
  for (const PointKey& p : geosNodes)
    if (!ourNodes.count(p) && shown++ < 5) ADD_FAILURE() << what << ": GEOS node " << p.first << "," << p.second;
  for (const PointKey& p : ourNodes)
    if (!geosNodes.count(p) && shown++ < 10) ADD_FAILURE() << what << ": our node " << p.first << "," << p.second;
}

// 1,000 segments between points of a 0..60 grid: a tenth run along an
// earlier segment (overlapping, extending or touching it), a tenth start at
// an earlier end, some are vertical or horizontal.
std::vector<Line> Soup(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(0, 60), delta(-8, 8), pick(0, 9);
  std::vector<Line> lines;
  while (lines.size() < 1000) {
    const int kind = pick(rng);
    GDBVertex a{double(coord(rng)), double(coord(rng)), 0}, b{};
    if (kind == 0 && !lines.empty()) {
      const Line& p = lines[std::uniform_int_distribution<size_t>(0, lines.size() - 1)(rng)];
      const int dx = int(p[1].x - p[0].x), dy = int(p[1].y - p[0].y);
      const int g = std::gcd(std::abs(dx), std::abs(dy));
      const int i = std::uniform_int_distribution<int>(-2, g + 2)(rng),
                j = std::uniform_int_distribution<int>(-2, g + 2)(rng);
      if (i == j) continue;
      a = GDBVertex{p[0].x + i * dx / g, p[0].y + i * dy / g, 0};
      b = GDBVertex{p[0].x + j * dx / g, p[0].y + j * dy / g, 0};
    } else {
      if (kind == 1 && !lines.empty()) a = lines[std::uniform_int_distribution<size_t>(0, lines.size() - 1)(rng)][1];
      const int dx = kind == 2 ? 0 : delta(rng), dy = kind == 3 ? 0 : delta(rng);
      if (dx == 0 && dy == 0) continue;
      b = GDBVertex{a.x + dx, a.y + dy, 0};
    }
    lines.push_back({a, b});
  }
  return lines;
}

// The features of a data set as vertex lists (ogr2ogr's WKT), each line or
// ring one list; empty when ogr2ogr fails.
std::vector<Line> ReadLines(const std::string& path) {
  int status = 0;
  const std::string csv = CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + path + "' -lco GEOMETRY=AS_WKT", &status);
  if (status != 0) return {};
  return WktCsvLines(csv);
}

}  // namespace

TEST(NodingAgainstGeos, RandomSegmentSoups) {
  for (unsigned seed = 1; seed <= 20; ++seed) ExpectSameNoding(Soup(seed), "soup " + std::to_string(seed));
}

TEST(NodingAgainstGeos, StormTracks) {
  const std::string path = std::string(ZYQ_SF_DIR) + "/storms_xyz.shp";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path << " (fetched by tools/install-deps.sh test)";
  std::vector<Line> tracks = ReadLines(path);
  ASSERT_EQ(tracks.size(), 71u);
  // In tenths of a degree, so that the file's decimal grid is exact in
  // binary as well: collinear stretches of two tracks are then collinear
  // for GEOS's exact predicates too. A repeated vertex is dropped: GEOS
  // makes a node of the empty segment.
  for (Line& t : tracks) {
    Line scaled;
    for (const GDBVertex& v : t) {
      const GDBVertex p{std::round(v.x * 10), std::round(v.y * 10), 0};
      if (scaled.empty() || scaled.back().x != p.x || scaled.back().y != p.y) scaled.push_back(p);
    }
    t = scaled;
  }
  ExpectSameNoding(tracks, "storm tracks");
}

// The boundaries of New York's census tracts as lines, one per ring: the
// stretches the finder records for each pair are the paths GEOS finds the
// two share, forward and backward, in length.
TEST(SharedPathsAgainstGeos, TractBoundaries) {
  const std::string path = std::string(ZYQ_SPDATA_DIR) + "/NY8_utm18.shp";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path << " (fetched by tools/install-deps.sh test)";
  const std::vector<Line> rings = ReadLines(path);
  ASSERT_GT(rings.size(), 280u);
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "tracts", 10, 10, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Boundaries", "", "");
  std::vector<int> ids;
  for (const Line& r : rings) {
    ids.push_back(GDBCreateShape(layer, -1));
    GDBSetVertices(layer, ids.back(), static_cast<int>(r.size()), r.data());
  }
  std::map<int, size_t> index;
  for (size_t i = 0; i < ids.size(); ++i) index[ids[i]] = i;
  CheckDupArcs finder;
  finder.SetLayer(LayerDef(fp, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0));
  ASSERT_EQ(finder.FindDupArcs(), 1);

  // Length along a ring between two vertex indexes.
  auto along = [&](const Line& r, int a, int b) {
    double d = 0;
    for (int k = std::min(a, b); k < std::max(a, b); ++k) d += std::hypot(r[k + 1].x - r[k].x, r[k + 1].y - r[k].y);
    return d;
  };
  std::map<std::pair<size_t, size_t>, std::pair<double, double>> ours, geos;
  for (const DupArcEntry& e : finder.GetResult())
    for (const DupSegInfo_t& s : e.stretches) {
      const size_t x = index[e.shapeId], y = index[s.otherShape];
      auto& lengths = ours[{std::min(x, y), std::max(x, y)}];
      (s.start < s.end ? lengths.first : lengths.second) += along(rings[x], s.start, s.end);
    }
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> lines;
  for (const Line& r : rings) lines.push_back(LineString(h, r));
  auto length = [&](const GEOSGeometry* g) {
    double d = 0;
    GEOSLength_r(h, g, &d);
    return d;
  };
  int pairs = 0;
  for (size_t i = 0; i < rings.size(); ++i)
    for (size_t j = i + 1; j < rings.size(); ++j) {
      if (!GEOSIntersects_r(h, lines[i], lines[j])) continue;
      GEOSGeometry* shared = GEOSSharedPaths_r(h, lines[i], lines[j]);
      ASSERT_NE(shared, nullptr);
      const double forward = length(GEOSGetGeometryN_r(h, shared, 0)),
                   backward = length(GEOSGetGeometryN_r(h, shared, 1));
      GEOSGeom_destroy_r(h, shared);
      if (forward > 0 || backward > 0) geos[{i, j}] = {forward, backward};
      ++pairs;
    }
  for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  GDBClose(fp);
  EXPECT_GT(pairs, 500);
  EXPECT_GT(geos.size(), 500u);
  EXPECT_EQ(ours.size(), geos.size());
  int shown = 0;
  for (const auto& [pair, want] : geos) {
    const auto got = ours.count(pair) ? ours[pair] : std::make_pair(0.0, 0.0);
    if ((std::fabs(got.first - want.first) > 1e-6 || std::fabs(got.second - want.second) > 1e-6) && shown++ < 10)
      ADD_FAILURE() << "rings " << pair.first << ", " << pair.second << ": forward " << got.first << " / " << want.first
                    << ", backward " << got.second << " / " << want.second;
  }
}

}  // namespace intersections_geos_test

#endif  // ZYQ_HAVE_GEOS
