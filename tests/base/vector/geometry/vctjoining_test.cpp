// Joining lines end to end and closing nearly closed lines, with the
// joined lines compared against shapely's linemerge.
#include "base/vector/geometry/vctjoining.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace vctjoining_test {

namespace {

using Line = std::vector<GDBVertex>;

// Holds an in-memory database with one line layer. Tests that loop over cases call TearDown and
// SetUp themselves for a fresh layer, so fp_, layer_ and any ids taken before such a call are dead
// after it.
class JoiningTest : public ::testing::Test {
 protected:
  // The memory format has to be registered before GDBCreate can be asked for it. The database has
  // no channels, since the joining works on vertices alone.
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "joining", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "Lines", "", "");
  }
  void TearDown() override { GDBClose(fp_); }
  // Passing -1 leaves the choice of id to the layer, so tests keep the returned id rather than
  // counting on a number.
  int Add(const Line& line) {
    const int id = GDBCreateShape(layer_, -1);
    GDBSetVertices(layer_, id, static_cast<int>(line.size()), line.data());
    return id;
  }
  // GDBGetVertices hands over an array that the caller frees. It is copied into a Line first, so
  // tests need not manage it.
  Line Get(int id) {
    int n = 0;
    GDBVertex* v = GDBGetVertices(layer_, id, &n);
    Line line(v, v + n);
    free(v);
    return line;
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (int id = GDBGetFirst(layer_); id != -1; id = GDBGetNext(layer_, id)) ids.push_back(id);
    return ids;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

// Leaves z out and uses the stream's default six significant digits, so 5e-10 still shows as
// "5e-10" and a tiny gap can be told from 0.
std::string Text(const Line& line) {
  std::ostringstream s;
  for (const GDBVertex& v : line) s << "(" << v.x << " " << v.y << ")";
  return s.str();
}

TEST_F(JoiningTest, EndsMeetingAloneAreJoinedAndThreeAtAPointAreNot) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    double tolerance;
    // The lines left, in id order; every line tried at both ends stays
    // reversed.
    std::vector<std::string> want;
  };
  // Joined lines keep both meeting vertices, even when they coincide: the chain of four two-vertex
  // lines becomes one line of eight. The gap from 4 to 4.5 is exactly 0.5, so 0.5 joins and 0.49
  // does not. With a tolerance of 0 the lines are not even reversed, which shows that the work was
  // skipped altogether.
  const Case cases[] = {
      {"three lines at one point",
       {{{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 0, 0}}, {{5, 5, 0}, {5, 10, 0}}},
       0.1,
       {"(5 5)(0 0)", "(10 0)(5 5)", "(5 10)(5 5)"}},
      {"an end exactly at the tolerance",
       {{{0, 0, 0}, {4, 0, 0}}, {{4.5, 0, 0}, {8, 0, 0}}},
       0.5,
       {"(8 0)(4.5 0)(4 0)(0 0)"}},
      {"an end beyond the tolerance",
       {{{0, 0, 0}, {4, 0, 0}}, {{4.5, 0, 0}, {8, 0, 0}}},
       0.49,
       {"(4 0)(0 0)", "(8 0)(4.5 0)"}},
      {"meeting at their last vertices: along the first, back along the second",
       {{{0, 0, 0}, {4, 0, 0}}, {{4, 4, 0}, {4, 0, 0}}},
       0.1,
       {"(4 4)(4 0)(4 0)(0 0)"}},
      {"a chain visited from its middle",
       {{{2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
       0.1,
       {"(4 0)(3 0)(3 0)(2 0)(2 0)(1 0)(1 0)(0 0)"}},
      {"a tolerance of 0 does nothing",
       {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {8, 0, 0}}},
       0,
       {"(0 0)(4 0)", "(4 0)(8 0)"}},
  };
  for (const Case& c : cases) {
    // Closes the database that the fixture or the previous case opened, so lines of one case
    // cannot join those of the next. The last one is left for the framework's own TearDown.
    TearDown();
    SetUp();
    for (const Line& l : c.lines) Add(l);
    VCTJoining(layer_, nullptr, c.tolerance, 0, nullptr, 0, 0, nullptr, nullptr);
    std::vector<std::string> got;
    for (int id : Ids()) got.push_back(Text(Get(id)));
    EXPECT_EQ(got, c.want) << c.what;
  }
}

// Start to start and end to end are both 1 apart, while the crosswise pairs are about 10.05 apart.
// The tie goes to the two starts: q is turned round and put before p, giving (10 1)(0 1)(0 0)(10
// 0). The result stays under p's id and q's shape is gone.
TEST_F(JoiningTest, EqualDistancesPairFirstEndsFirst) {
  const int p = Add({{0, 0, 0}, {10, 0, 0}});
  const int q = Add({{0, 1, 0}, {10, 1, 0}});
  ASSERT_EQ(MGZJoin(layer_, p, q, 1), 1);
  EXPECT_EQ(Text(Get(p)), "(10 1)(0 1)(0 0)(10 0)");
  EXPECT_EQ(Ids().size(), 1u);
}

// The three lines touch at (4, 0) and (8, 0), so by geometry alone they would all become one. The
// seventh argument of VCTJoining, 1 here and 0 in the other tests, makes the REPCode values count
// as well, and they are compared without regard to case.
TEST_F(JoiningTest, TheSameRepresentationCodeIsAskedFor) {
  // The field is added before the shapes, so that each has a record whose entry 0 is the code.
  GDBAddField(layer_, "REPCode", GDB_FIELD_STRING, nullptr);
  const int a = Add({{0, 0, 0}, {4, 0, 0}}), b = Add({{4, 0, 0}, {8, 0, 0}}), c = Add({{8, 0, 0}, {9, 0, 0}});
  const char* codes[3] = {"ab", "AB", "cd"};
  const int ids[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    GDBShape* s = GDBGetShape(layer_, ids[k]);
    // The record's string is on the heap. The old one is freed and the new one made with strdup,
    // because a pointer to the literal could not be freed later.
    free(s->pasRecord[0].s);
    s->pasRecord[0].s = strdup(codes[k]);
    // Edits to s reach the layer only through this call, and s still has to be freed by the test
    // afterwards.
    GDBSetShape(layer_, ids[k], s);
    GDBShapeFree(layer_, s);
  }
  VCTJoining(layer_, nullptr, 0.1, 0, nullptr, 0, 1, nullptr, nullptr);
  EXPECT_EQ(Ids().size(), 2u) << "\"ab\" and \"AB\" join, \"cd\" stays apart";
  EXPECT_EQ(Text(Get(a)), "(8 0)(4 0)(4 0)(0 0)");
}

// Random chains of segments on a coarse grid, joined by us and merged by
// shapely: the same number of lines, and the same vertex sets.
TEST_F(JoiningTest, JoinedLinesMatchShapelysLineMerge) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import shapely' 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no python3 with shapely (tools/install-deps.sh test)";
  // A fixed seed gives the same walks on each run, so a failing round can be repeated.
  std::mt19937 rng(151);
  std::ostringstream cases;
  std::vector<size_t> ours;
  const int rounds = 30;
  for (int r = 0; r < rounds; ++r) {
    TearDown();
    SetUp();
    // Segments of a walk that never revisits a point, cut at random, so
    // that every end meets at most one other end.
    std::vector<std::pair<int, int>> walk = {{0, 0}};
    // Twelve steps give 13 points. Each step raises x, y or both, so x + y keeps growing and no
    // point can come twice.
    for (int k = 0; k < 12; ++k) {
      auto [x, y] = walk.back();
      const int step = static_cast<int>(rng() % 3);
      walk.push_back(step == 0   ? std::make_pair(x + 1, y)
                     : step == 1 ? std::make_pair(x, y + 1)
                                 : std::make_pair(x + 1, y + 1));
    }
    std::string wkt = "MULTILINESTRING (";
    size_t from = 0;
    bool firstPart = true;
    while (from + 1 < walk.size()) {
      // A part spans one to three segments, cut short at the end of the walk: from 10 with a draw
      // of 2, to is min(12, 13) = 12. The next part starts at the vertex where this one ended, so
      // neighbours share a point.
      const size_t to = std::min(walk.size() - 1, from + 1 + rng() % 3);
      Line line;
      std::string part = "(";
      for (size_t k = from; k <= to; ++k) {
        line.push_back({static_cast<double>(walk[k].first), static_cast<double>(walk[k].second), 0});
        part += (k > from ? "," : "") + std::to_string(walk[k].first) + " " + std::to_string(walk[k].second);
      }
      // The text for shapely is already built in walk order. Turning about half the lines round
      // here makes our joining cope with all pairings of starts and ends.
      if (rng() % 2) std::reverse(line.begin(), line.end());
      Add(line);
      wkt += (firstPart ? "" : ",") + part + ")";
      firstPart = false;
      from = to;
    }
    cases << wkt << ")\n";
    // Points of the walk are at least 1 apart, so 0.01 lets only coinciding ends meet.
    VCTJoining(layer_, nullptr, 0.01, 0, nullptr, 0, 0, nullptr, nullptr);
    ours.push_back(Ids().size());
    ASSERT_EQ(Ids().size(), 1u) << "one chain stays one line";
    Line joined = Get(Ids()[0]);
    // Our joins keep both meeting vertices: drop the repeats to compare.
    joined.erase(std::unique(joined.begin(), joined.end(),
                             [](const GDBVertex& a, const GDBVertex& b) { return a.x == b.x && a.y == b.y; }),
                 joined.end());
    ASSERT_EQ(joined.size(), walk.size());
    // The joined line may run either way along the walk, so its first vertex decides from which
    // end the walk is read.
    const bool forward = joined.front().x == walk.front().first && joined.front().y == walk.front().second;
    for (size_t k = 0; k < walk.size(); ++k) {
      const auto& w = walk[forward ? k : walk.size() - 1 - k];
      EXPECT_EQ(joined[k].x, w.first);
      EXPECT_EQ(joined[k].y, w.second);
    }
  }
  TempDir dir;
  WriteFile(dir.file("cases.txt"), cases.str());
  // Prints two numbers for each case: the count of merged lines and the vertex count, or -1 if
  // more than one line is left.
  WriteFile(dir.file("oracle.py"),
            "import sys\nfrom shapely import wkt\nfrom shapely.ops import linemerge\n"
            "for line in open(sys.argv[1]):\n"
            "    m = linemerge(wkt.loads(line))\n"
            "    print(len(getattr(m, 'geoms', [m])), len(m.coords) if m.geom_type == 'LineString' else -1)\n");
  std::istringstream answers(
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py")) + " " + ShellWord(dir.file("cases.txt"))));
  for (int r = 0; r < rounds; ++r) {
    size_t lines = 0;
    long vertices = 0;
    ASSERT_TRUE(answers >> lines >> vertices);
    EXPECT_EQ(lines, ours[static_cast<size_t>(r)]);
    // The 13 points of the walk, as linemerge keeps a shared vertex once. This also rules out the
    // -1 of an unmerged result.
    EXPECT_EQ(vertices, 13);
  }
}

TEST_F(JoiningTest, NearlyClosedLinesAreClosed) {
  struct Case {
    const char* what;
    Line line;
    double tolerance;
    int type;
    std::string want;
  };
  // Type 0 repeats the first vertex at the end. Type 1 first adds the point where the two end
  // segments, extended, cross: y = 0 and x = 0 meet at (0, 0). Parallel ends have no crossing, so
  // the midpoint (0, 0.5) is moved outwards by a quarter of the gap of 1, to (-0.25, 0.5). A gap
  // of 5e-10 counts as closed already and gets no vertex.
  const Case cases[] = {
      {"ends exactly at the tolerance, straight",
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 1, 0}},
       1,
       0,
       "(0 0)(4 0)(4 4)(0 1)(0 0)"},
      {"ends beyond the tolerance", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 1, 0}}, 0.99, 0, "(0 0)(4 0)(4 4)(0 1)"},
      {"closed within 1e-9", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {5e-10, 0, 0}}, 1, 0, "(0 0)(4 0)(4 4)(5e-10 0)"},
      {"extended through the cut corner",
       {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}},
       1.5,
       1,
       "(1 0)(2 0)(2 2)(0 2)(0 1)(0 0)(1 0)"},
      {"parallel end segments close through the quarter point",
       {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}},
       1,
       1,
       "(0 0)(4 0)(4 1)(0 1)(-0.25 0.5)(0 0)"},
      {"a type of 2 changes nothing", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 1, 0}}, 1, 2, "(0 0)(4 0)(4 4)(0 1)"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    const int id = Add(c.line);
    std::vector<double> fractions;
    // The same layer is given twice, so the line is closed in place and read back under its old
    // id. With one shape, progress is reported once, at fraction 0.
    VCTPolyClosure(
        layer_, layer_, nullptr, 0, c.tolerance, 0, c.type,
        [](double f, const char* text, void* d) {
          EXPECT_STREQ(text, "Smoothing");
          static_cast<std::vector<double>*>(d)->push_back(f);
          return 1;
        },
        &fractions);
    EXPECT_EQ(Text(Get(id)), c.want) << c.what;
    ASSERT_EQ(fractions.size(), 1u);
    EXPECT_EQ(fractions[0], 0);
  }
}

}  // namespace

}  // namespace vctjoining_test
