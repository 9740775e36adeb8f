// The topology pair reader on maps written here in the three variants:
// detection, records, lists, vertices, orientation, the arc cache, ids out
// of range and files that claim more than they hold.
#include "gdbfrmtsdyn/top/topfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "testsupport.h"
#include "topwriter.h"

namespace topfile_test {

using namespace topwriter;

struct Pair {
  TopFile f;
  int status;
  Pair(const std::string& path, const char* mode = "r") { status = TopOpenPair(path.c_str(), mode, &f); }
  ~Pair() {
    if (status == TOP_OK) TopClosePair(&f);
  }
};

std::vector<int32_t> Boundary(TopFile* f, const TopArea& a) {
  std::vector<int32_t> out;
  int32_t e = 0;
  for (int i = 0; TopBoundaryArc(f, a, i, &e) == 1; ++i) out.push_back(e);
  return out;
}

std::vector<int32_t> ArcXY(TopFile* f, const TopArc& a, int first = 0, int max = 100) {
  std::vector<int32_t> xy(200);
  const int n = TopArcVertices(f, a, first, max, xy.data());
  xy.resize(n > 0 ? static_cast<size_t>(n) * 2 : 0);
  return xy;
}

TEST(TopFile, TheThreeVariantsReadAlike) {
  for (Variant v : {kDOS, kAlpha, kBigEndian}) {
    TempDir dir;
    Write(Squares(), v, dir.file("map"));
    Pair p(dir.file("map.top"));
    ASSERT_EQ(TOP_OK, p.status) << v;
    EXPECT_EQ(static_cast<int>(v), p.f.variant);
    EXPECT_EQ(v == kBigEndian, p.f.swap);
    const TopHeader& h = p.f.header;
    EXPECT_EQ((std::vector<int>{3, 4, 4, 1}), (std::vector<int>{h.NodeCount, h.ArcCount, h.AreaCount, h.IslandCount}));
    EXPECT_STREQ(" v5.000", h.Version);
    TopNode node;
    ASSERT_EQ(TOP_OK, TopReadNode(&p.f, 2, &node));
    EXPECT_EQ((std::vector<int>{2, 500, 1000, 3}), (std::vector<int>{node.Id, node.X, node.Y, node.ArcCount}));
    std::vector<int32_t> arcs;
    int32_t e = 0;
    for (int i = 0; TopNodeArc(&p.f, node, i, &e) == 1; ++i) arcs.push_back(e);
    EXPECT_EQ((std::vector<int32_t>{-1, 2, -3}), arcs);
    TopArc arc;
    ASSERT_EQ(TOP_OK, TopReadArc(&p.f, 2, &arc));
    EXPECT_EQ((std::vector<int>{2, 1, 1, 0, 4}),
              (std::vector<int>{arc.StartNodeId, arc.EndNodeId, arc.LeftAreaId, arc.RightAreaId, arc.VertexCount}));
    EXPECT_EQ((std::vector<int32_t>{500, 1000, 0, 1000, 0, 0, 500, 0}), ArcXY(&p.f, arc));
    TopArea area;
    ASSERT_EQ(TOP_OK, TopReadArea(&p.f, 1, &area, false));
    EXPECT_EQ(0, area.Orientation);
    EXPECT_EQ((std::vector<int32_t>{-1, -2}), Boundary(&p.f, area));
    ASSERT_EQ(1, TopAreaIsland(&p.f, area, 0, &e));
    EXPECT_EQ(1, e);
    EXPECT_EQ(0, TopAreaIsland(&p.f, area, 1, &e));
    TopArea island;
    ASSERT_EQ(TOP_OK, TopReadIsland(&p.f, 1, &island, false));
    EXPECT_EQ(-1, island.Id);
    EXPECT_EQ((std::vector<int32_t>{4}), Boundary(&p.f, island));
  }
}

// Version texts and the flag and layout checks of the detection.
TEST(TopFile, Detection) {
  struct Case {
    const char* what;
    std::string version;
    uint16_t flags;
    Variant variant;
    int status;
  } cases[] = {
      {"no leading blank", "v5.000", 0x80B0, kDOS, TOP_OK},
      {"upper-case V, 5.0 later", "V.x.5.0", 0x80B0, kDOS, TOP_OK},
      {"5.0 before the letter", "5.0 v", 0x80B0, kDOS, TOP_NOT_VEMBL},
      {"no letter", " 5.000", 0x80B0, kDOS, TOP_NOT_VEMBL},
      {"bit 0x1000", " v5.000", 0x90B0, kDOS, TOP_NOT_VEMBL},
      {"bit 0x0400", " v5.000", 0x84B0, kAlpha, TOP_NOT_VEMBL},
      {"low bits without the network bit, still read", " v5.000", 0x80B1, kDOS, TOP_OK},
      {"no nodes, arcs or areas", " v5.000", 0x8000, kDOS, TOP_EMPTY},
      // Decided on bytes 8 to 11 alone: flags a little-endian file may not have.
      {"big-endian whatever its flags", " v5.000", 0x94B7, kBigEndian, TOP_OK},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Map m = Squares();
    m.version = c.version;
    m.flags = c.flags;
    Write(m, c.variant, dir.file("m"));
    Pair p(dir.file("m"));
    EXPECT_EQ(c.status, p.status) << c.what;
    if (c.status == TOP_OK) EXPECT_EQ(static_cast<int>(c.variant), p.f.variant) << c.what;
  }
  TempDir dir;
  WriteFile(dir.file("empty.top"), "");
  WriteFile(dir.file("empty.vtx"), "");
  EXPECT_EQ(TOP_EMPTY, Pair(dir.file("empty.top")).status);
  WriteFile(dir.file("zero.top"), " v5.000" + std::string(100, '\0'));
  WriteFile(dir.file("zero.vtx"), "");
  EXPECT_EQ(TOP_EMPTY, Pair(dir.file("zero.top")).status);
}

// A DOS header with the nodes bit but a node count of 0 counts against
// DOS; with nothing against Alpha it is an Alpha file (of 65536 nodes).
TEST(TopFile, NodesBitWithoutNodesMeansAlpha) {
  TempDir dir;
  std::string top(96 + 65536 * 44, '\0');
  std::memcpy(&top[0], " v5.000", 7);
  top[8] = static_cast<char>(0xA0), top[9] = static_cast<char>(0x80);  // topology, nodes, arcs
  top[14] = 1;                                                         // Alpha node count 65536
  top[24] = 96;                                                        // Alpha node offset
  top[32] = 1, top[48] = 1;                                            // arcs for both layouts
  WriteFile(dir.file("a.top"), top);
  WriteFile(dir.file("a.vtx"), "");
  TraceCapture trace(1);
  Pair p(dir.file("a.top"));
  ASSERT_EQ(TOP_OK, p.status);
  EXPECT_EQ(TOP_VARIANT_ALPHA, p.f.variant);
  EXPECT_EQ(65536, p.f.header.NodeCount);
  EXPECT_NE(std::string::npos, trace.text().find("is DEC Alpha format"));
}

// Arcs read reversed and as stored, in either order, through the cache.
TEST(TopFile, ArcsBothWaysThroughTheCache) {
  TempDir dir;
  Write(Squares(), kDOS, dir.file("m"));
  for (bool reversedFirst : {true, false}) {
    Pair p(dir.file("m"));
    ASSERT_EQ(TOP_OK, p.status);
    for (int signedId : reversedFirst ? std::vector<int>{-3, 3} : std::vector<int>{3, -3}) {
      TopArc a;
      ASSERT_EQ(TOP_OK, TopReadArc(&p.f, signedId, &a));
      EXPECT_EQ(signedId, a.Id);
      const bool back = signedId < 0;
      EXPECT_EQ((std::vector<int>{back ? 2 : 1, back ? 1 : 2, back ? 0 : 2, back ? 2 : 0}),
                (std::vector<int>{a.StartNodeId, a.EndNodeId, a.LeftAreaId, a.RightAreaId}))
          << signedId;
      const std::vector<int32_t> forward = {500, 0, 1000, 0, 1000, 1000, 500, 1000};
      const std::vector<int32_t> backward = {500, 1000, 1000, 1000, 1000, 0, 500, 0};
      EXPECT_EQ(back ? backward : forward, ArcXY(&p.f, a)) << signedId;
      // From vertex 1, two at most: the run ends where the direction says.
      const std::vector<int32_t> middle = {1000, 0, 1000, 1000}, middleBack = {1000, 1000, 1000, 0};
      EXPECT_EQ(back ? middleBack : middle, ArcXY(&p.f, a, 1, 2));
      EXPECT_EQ(0, TopArcVertices(&p.f, a, 4, 10, ArcXY(&p.f, a).data()));
    }
    TopArc a;
    for (int bad : {0, 5, -5}) EXPECT_EQ(TOP_BAD_ID, TopReadArc(&p.f, bad, &a)) << bad;
  }
}

// A pair written again under its name and opened anew gives its new arcs,
// not those kept from the earlier open.
TEST(TopFile, ReopenedPairsReadTheirNewArcs) {
  TempDir dir;
  Map m = Squares();
  Write(m, kDOS, dir.file("m"));
  TopArc a;
  {
    Pair p(dir.file("m"));
    ASSERT_EQ(TOP_OK, p.status);
    ASSERT_EQ(TOP_OK, TopReadArc(&p.f, 1, &a));
    EXPECT_EQ(1, a.StartNodeId);
  }
  m.arcs[0].start = 3;
  Write(m, kDOS, dir.file("m"));
  Pair p(dir.file("m"));
  ASSERT_EQ(TOP_OK, p.status);
  ASSERT_EQ(TOP_OK, TopReadArc(&p.f, 1, &a));
  EXPECT_EQ(3, a.StartNodeId);
}

// Which way a boundary is returned: by its first arc, the area value's sign
// or the flag that fixes it, and turned again when asked.
TEST(TopFile, Orientation) {
  struct Case {
    const char* what;
    uint16_t extraFlags;
    std::vector<int32_t> storedBoundary;
    float value;
    std::vector<int32_t> expected, expectedReversed, island;
  } cases[] = {
      {"clockwise by its first arc", 0, {1, -3}, 1, {1, -3}, {3, -1}, {4}},
      {"first arc has the area on its left", 0, {3, -1}, 1, {1, -3}, {3, -1}, {4}},
      {"fixed by the file", 0x0100, {3, -1}, 1, {3, -1}, {1, -3}, {-4}},
      {"negative area value", 0x0200, {1, -3}, -2, {3, -1}, {1, -3}, {4}},
      {"positive area value", 0x0200, {1, -3}, 2, {1, -3}, {3, -1}, {4}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Map m = Squares();
    m.flags |= c.extraFlags;
    m.areas[2].boundary = c.storedBoundary;
    m.areas[2].value = c.value;
    Write(m, kDOS, dir.file("m"));
    Pair p(dir.file("m"));
    ASSERT_EQ(TOP_OK, p.status) << c.what;
    TopArea a;
    ASSERT_EQ(TOP_OK, TopReadArea(&p.f, 2, &a, false)) << c.what;
    EXPECT_EQ(c.expected, Boundary(&p.f, a)) << c.what;
    ASSERT_EQ(TOP_OK, TopReadArea(&p.f, 2, &a, true)) << c.what;
    EXPECT_EQ(c.expectedReversed, Boundary(&p.f, a)) << c.what;
    ASSERT_EQ(TOP_OK, TopReadIsland(&p.f, 1, &a, false)) << c.what;
    EXPECT_EQ(c.island, Boundary(&p.f, a)) << c.what;
  }
}

TEST(TopFile, IdRanges) {
  TempDir dir;
  // Topology: areas 0 to AreaCount - 1, 0 the outside.
  Map m = Squares();
  m.areas.resize(3);
  m.areas[1].islands.clear();
  m.islands.clear();
  Write(m, kBigEndian, dir.file("t"));
  // Whole polygons: areas 1 to AreaCount, 0 all zero.
  Map w;
  w.flags = 0x0010;
  for (int k = 0; k < 3; ++k) {
    Area a;
    a.xy = {{0, 0}, {0, 10 * (k + 1)}, {10, 0}};
    w.areas.push_back(a);
  }
  Write(w, kDOS, dir.file("w"));
  // No arcs at all.
  Map n = Squares();
  n.flags = 0x8080;
  n.arcs.clear();
  n.areas.clear();
  n.islands.clear();
  Write(n, kDOS, dir.file("n"));
  Pair t(dir.file("t")), pw(dir.file("w")), pn(dir.file("n"));
  ASSERT_EQ(TOP_OK, t.status);
  ASSERT_EQ(TOP_OK, pw.status);
  ASSERT_EQ(TOP_OK, pn.status);
  TopArea a;
  for (int id : {0, 1, 2}) EXPECT_EQ(TOP_OK, TopReadArea(&t.f, id, &a, false)) << id;
  for (int id : {-1, 3}) EXPECT_EQ(TOP_BAD_ID, TopReadArea(&t.f, id, &a, false)) << id;
  for (int id : {0, 1, 2, 3}) EXPECT_EQ(TOP_OK, TopReadArea(&pw.f, id, &a, false)) << id;
  EXPECT_EQ(TOP_BAD_ID, TopReadArea(&pw.f, 4, &a, false));
  ASSERT_EQ(TOP_OK, TopReadArea(&pw.f, 0, &a, false));
  EXPECT_EQ(0, TopAreaVertexCount(&pw.f, a));
  ASSERT_EQ(TOP_OK, TopReadArea(&pw.f, 3, &a, false));
  std::vector<int32_t> xy(6);
  ASSERT_EQ(3, TopAreaVertices(&pw.f, a, 0, 3, xy.data()));
  EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 30, 10, 0}), xy);
  TopArc arc;
  for (int id : {1, -1, 2}) EXPECT_EQ(TOP_BAD_ID, TopReadArc(&pn.f, id, &arc)) << id;
  TopNode node;
  EXPECT_EQ(TOP_BAD_ID, TopReadNode(&pn.f, 4, &node));
  EXPECT_EQ(TOP_BAD_ID, TopReadIsland(&t.f, 1, &a, false));
}

// Whole polygons of an Alpha file hold each coordinate in 8 bytes: the
// vertices and their places are read at 16 bytes a vertex, like the other
// variants' 8, so every variant gives the same ring.
TEST(TopFile, WholePolygonVerticesInEveryVariant) {
  Map w;
  w.flags = 0x0010;
  Area first, second;
  first.xy = {{1, 2}, {3, 4}, {5, 6}};
  second.xy = {{70000, 80000}, {90000, 100000}, {110000, 120000}, {70000, 80000}};
  second.value = -1;
  w.areas = {first, second};
  for (Variant v : {kDOS, kAlpha, kBigEndian}) {
    TempDir dir;
    Write(w, v, dir.file("w"));
    Pair p(dir.file("w"));
    ASSERT_EQ(TOP_OK, p.status) << v;
    TopArea a;
    ASSERT_EQ(TOP_OK, TopReadArea(&p.f, 2, &a, false)) << v;
    ASSERT_EQ(4, TopAreaVertexCount(&p.f, a));
    std::vector<int32_t> xy(4);
    ASSERT_EQ(2, TopAreaVertices(&p.f, a, 1, 2, xy.data())) << v;
    EXPECT_EQ((std::vector<int32_t>{90000, 100000, 110000, 120000}), xy) << v;
    ASSERT_EQ(TOP_OK, TopReadArea(&p.f, 2, &a, true)) << v;
    ASSERT_EQ(2, TopAreaVertices(&p.f, a, 0, 2, xy.data())) << v;
    EXPECT_EQ((std::vector<int32_t>{70000, 80000, 110000, 120000}), xy) << v;
  }
}

TEST(TopFile, AlphaValuesBeyond32BitsRaiseTheError) {
  TempDir dir;
  Write(Squares(), kAlpha, dir.file("m"), 1);
  IMPFatalScope trappable(0);
  int status = 0;
  EXPECT_FALSE(IMPTrapCallBody([&] {
    TopFile f;
    status = TopOpenPair(dir.file("m").c_str(), "r", &f);
  }));
  EXPECT_NE(nullptr, std::strstr(IMPErrString(), "Number too large reading DEC alpha format .top file."))
      << IMPErrString();
}

// Counts and offsets that reach past the end of their file are refused
// before anything is read or allocated for them.
TEST(TopFile, ClaimsBeyondTheFiles) {
  TempDir dir;
  Write(Squares(), kDOS, dir.file("m"));
  const std::string top = ReadFile(dir.file("m.top")), vtx = ReadFile(dir.file("m.vtx"));
  auto patched = [&](size_t at, int32_t value) {
    std::string t = top;
    std::memcpy(&t[at], &value, 4);
    WriteFile(dir.file("x.top"), t);
    WriteFile(dir.file("x.vtx"), vtx);
    return dir.file("x.top");
  };
  EXPECT_EQ(TOP_READ_FAILED, Pair(patched(32, 1 << 30)).status);  // arc count
  EXPECT_EQ(TOP_READ_FAILED, Pair(patched(56, 1 << 30)).status);  // island offset
  // The vertex count of arc 1 (DOS arc records start at 60 + 3 × 26).
  {
    Pair p(patched(60 + 3 * 26 + 46, 0x7FFFFFFF));
    ASSERT_EQ(TOP_OK, p.status);
    TopArc a;
    EXPECT_EQ(TOP_READ_FAILED, TopReadArc(&p.f, 1, &a));
    EXPECT_EQ(TOP_OK, TopReadArc(&p.f, 2, &a));
  }
  // The arc count of node 1.
  {
    Pair p(patched(60 + 10, 1 << 29));
    ASSERT_EQ(TOP_OK, p.status);
    TopNode n;
    EXPECT_EQ(TOP_READ_FAILED, TopReadNode(&p.f, 1, &n));
  }
  // A .top cut short within the area records.
  WriteFile(dir.file("c.top"), top.substr(0, 60 + 3 * 26 + 4 * 54 + 70));
  WriteFile(dir.file("c.vtx"), vtx);
  EXPECT_EQ(TOP_READ_FAILED, Pair(dir.file("c.top")).status);
}

TEST(TopFile, FindingThePair) {
  TempDir dir;
  // A folder with capitals in its name, as users name them.
  const std::string maps = dir.file("Maps");
  mkdir(maps.c_str(), 0755);
  Write(Squares(), kDOS, maps + "/roads");
  EXPECT_EQ(TOP_OK, Pair(maps + "/roads.top").status);
  EXPECT_EQ(TOP_OK, Pair(maps + "/roads.vtx").status);
  EXPECT_EQ(TOP_OK, Pair(maps + "/roads").status);
  EXPECT_EQ(TOP_OK, Pair(maps + "/ROADS.TOP").status);  // written in lower case
  EXPECT_EQ(TOP_BAD_ID, Pair(maps + "/roads.top", "r+").status);
  {
    ScopedEnv prefix("VECTORPATH", (maps + "/").c_str());
    EXPECT_EQ(TOP_OK, Pair("roads.top").status);
    EXPECT_EQ(TOP_CANNOT_OPEN, Pair("rivers.top").status);
  }
  EXPECT_EQ(TOP_CANNOT_OPEN, Pair("roads.top").status);
  unlink((maps + "/roads.vtx").c_str());
  EXPECT_EQ(TOP_CANNOT_OPEN, Pair(maps + "/roads.top").status);
}

}  // namespace topfile_test
