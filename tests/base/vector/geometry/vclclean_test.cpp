// The cleaning operations on line layers: reading, splitting at crossings
// and touchings, joining the pieces of one line again on writing, the
// progress fractions and the cancel, and the repair of dangling ends by
// snapping and by clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "base/low/imperror.h"
#include "base/vector/geometry/vclclean.h"
#include "vcllayers.h"

namespace vclclean_test {

using vcllayers::Line;

// One call of the progress callback. The text is copied into a string, so a report stays readable
// after the library has moved on to its next message.
struct Report {
  double fraction;
  std::string text;
};

// The `data` pointer has to be a `std::vector<Report>*`, since the cast is unchecked. A null text
// is stored as an empty string because building a `std::string` from null is undefined. The return
// value 1 lets the operation run on; the cancelling callback in ProgressFractions returns 0
// instead.
int Record(double fraction, const char* text, void* data) {
  static_cast<std::vector<Report>*>(data)->push_back(Report{fraction, text ? text : ""});
  return 1;
}

class VclCleanTest : public vcllayers::VclLayerTest {
 protected:
  // Reads the lines into the table, with the output layer and tolerances.
  CVCLShapeProps Props(GDBLayer_t* out, double dangle = 0, double clip = 0) {
    // The tolerances travel with the shapes: they are set here, handed to StreamIn, and not passed
    // again to the repair calls. With the defaults of 0 a case asks for neither snapping nor
    // clipping.
    CVCLShapeProps props;
    props.m_outputLayer = out;
    props.m_dangleDistance = dangle;
    props.m_clipLength = clip;
    return props;
  }
  // The written lines as name and vertex list, sorted.
  static std::vector<std::pair<std::string, Line>> Written(GDBLayer_t* out) {
    std::vector<std::pair<std::string, Line>> lines;
    for (auto& s : Read(out)) lines.emplace_back(s.name, s.line);
    // Sorting makes the result independent of the order in which pieces are written. Lines of one
    // name are ordered by their vertices, x before y, with z ignored, so the expected lists must
    // follow the same order: b's piece starting at (1,1) stands before the one starting at (2,0).
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return std::lexicographical_compare(
          a.second.begin(), a.second.end(), b.second.begin(), b.second.end(),
          [](const GDBVertex& x, const GDBVertex& y) { return x.x != y.x ? x.x < y.x : x.y < y.y; });
    });
    return lines;
  }
  // Read, intersect, write with the pieces of each source line joined.
  std::vector<std::pair<std::string, Line>> Clean(const std::vector<Line>& lines,
                                                  VCLShapeCompareFunc compare = VCLCompareShapeID) {
    // The counter is raised only in the second name, so the layers of one call share a number (in0
    // with out0, then in1 with out1) and no call reuses a name within the case's single memory
    // file.
    GDBLayer_t* in = Lines(lines, ("in" + std::to_string(layers_)).c_str());
    GDBLayer_t* out = Output(("out" + std::to_string(layers_++)).c_str());
    // The table is new for each call, so nodes of an earlier input cannot cut this one. The order
    // matters: StreamIn fills the table, VCLIntersect cuts what it holds, and VCLOutput joins and
    // writes the pieces left after that.
    CVCLNodeTable table;
    table.StreamIn(in, Props(out), nullptr, nullptr);
    VCLIntersect(table, nullptr, nullptr);
    VCLOutput(table, nullptr, nullptr, VCLCompareLayerAndID, compare);
    return Written(out);
  }
  int layers_ = 0;
};

// Vertex counts are compared first, which keeps the index within both lists. Coordinates may
// differ by 1e-9, and z is not looked at.
bool Same(const Line& a, const Line& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > 1e-9 || std::fabs(a[i].y - b[i].y) > 1e-9) return false;
  return true;
}

using Named = std::vector<std::pair<std::string, Line>>;

// The size check is an ASSERT because the loop indexes both lists. It leaves only this function,
// so a caller looping over a table of cases goes on with the next one.
void ExpectLines(const Named& got, const Named& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first) << what << " " << i;
    EXPECT_TRUE(Same(got[i].second, want[i].second)) << what << " " << i;
  }
}

TEST_F(VclCleanTest, AnEmptyLayerDoesNothing) {
  GDBLayer_t* in = Lines({});
  GDBLayer_t* out = Output();
  std::vector<Report> reports;
  CVCLNodeTable table;
  table.StreamIn(in, Props(out), Record, &reports);
  VCLIntersect(table, Record, &reports);
  VCLOutput(table, Record, &reports, VCLCompareLayerAndID, VCLCompareShapeID);
  // With no lines there is no node to start from, and none of the three stages calls back even
  // once. A caller therefore cannot count on a final report of 1.0 to learn that the work is done.
  EXPECT_EQ(table.First(), nullptr);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(Read(out).empty());
}

TEST_F(VclCleanTest, LinesAreCutWhereTheyMeetOthers) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    // Given in the order Written sorts by. End coordinates are those of the 1e-7 grid used on
    // writing: 2.1724137931 is expected as 2.1724138, a difference of about 7e-9 that the 1e-9
    // comparison would otherwise reject.
    std::vector<std::pair<std::string, Line>> want;
  } cases[] = {
      {"an X",
       {{{0, 0, 0}, {2, 2, 0}}, {{2, 0, 0}, {0, 2, 0}}},
       {{"a", {{0, 0, 0}, {1, 1, 0}}},
        {"a", {{1, 1, 0}, {2, 2, 0}}},
        {"b", {{1, 1, 0}, {0, 2, 0}}},
        {"b", {{2, 0, 0}, {1, 1, 0}}}}},
      {"through the end of another",
       {{{0, 0, 0}, {10, 10, 0}}, {{8, 0, 0}, {5, 5, 0}}},
       {{"a", {{0, 0, 0}, {5, 5, 0}}}, {"a", {{5, 5, 0}, {10, 10, 0}}}, {"b", {{8, 0, 0}, {5, 5, 0}}}}},
      {"starting on a vertex of a bent line, a rounding error short",
       {{{1.9999999999999998, 3, 0}, {7, 3, 0}},
        {{2.1724137931034488, 2.9310344827586206, 0}, {2, 3, 0}, {2.3999999999999999, 3.1999999999999997, 0}}},
       {{"a", {{2, 3, 0}, {7, 3, 0}}},
        {"b", {{2, 3, 0}, {2.4, 3.2, 0}}},
        {"b", {{2.1724138, 2.9310345, 0}, {2, 3, 0}}}}},
      {"digitised twice", {{{0, 0, 0}, {3, 4, 0}}, {{0, 0, 0}, {3, 4, 0}}}, {{"a", {{0, 0, 0}, {3, 4, 0}}}}},
      {"a zig-zag comes out whole",
       {{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}}},
       {{"a", {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}}}}},
      {"a zig-zag drawn leftwards and crossed",
       {{{3, 2, 0}, {2, 0, 0}, {1, 2, 0}, {0, 0, 0}}, {{0, 1, 0}, {3, 1, 0}}},
       {{"a", {{0.5, 1, 0}, {0, 0, 0}}},
        {"a", {{1.5, 1, 0}, {1, 2, 0}, {0.5, 1, 0}}},
        {"a", {{2.5, 1, 0}, {2, 0, 0}, {1.5, 1, 0}}},
        {"a", {{3, 2, 0}, {2.5, 1, 0}}},
        {"b", {{0, 1, 0}, {0.5, 1, 0}}},
        {"b", {{0.5, 1, 0}, {1.5, 1, 0}}},
        {"b", {{1.5, 1, 0}, {2.5, 1, 0}}},
        {"b", {{2.5, 1, 0}, {3, 1, 0}}}}},
      // Its pieces join again at its own start, so it comes out as one
      // closed line from the touching point round, in its own direction.
      {"a closed ring touched from outside",
       {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}, {{4, 2, 0}, {6, 2, 0}}},
       {{"a", {{4, 2, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}, {4, 2, 0}}}, {"b", {{4, 2, 0}, {6, 2, 0}}}}},
  };
  // Pieces join at a bend but not at a crossing. In the crossed zig-zag, y = 1 cuts the three
  // slopes at x = 2.5, 1.5 and 0.5. The bend at (1,2) stays inside the piece from (1.5,1) to
  // (0.5,1), while the crossings, where pieces of both lines meet, remain ends. That gives four
  // pieces of each line.
  for (const Case& c : cases) {
    ExpectLines(Clean(c.lines), c.want, c.what);
  }
  // The same zig-zag that came out whole above rises, falls and rises again, which makes three
  // pieces when the compare function refuses every join.
  EXPECT_EQ(Clean({{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}}}, VCLCompareShapeNever).size(), 3u)
      << "never joined, the monotonic pieces are written as they are";
  // Always joined, two lines drawn towards each other become one.
  const auto dissolved = Clean({{{0, 0, 0}, {0, 5, 0}}, {{0, 10, 0}, {0, 5, 0}}}, VCLCompareShapeAlways);
  // The joined line runs the way the first one was drawn, from (0,0) up to (0,10), so the second
  // is turned round. Only the vertices are checked, not which source's name the result carries.
  ASSERT_EQ(dissolved.size(), 1u);
  EXPECT_TRUE(Same(dissolved[0].second, {{0, 0, 0}, {0, 5, 0}, {0, 10, 0}}));
}

TEST_F(VclCleanTest, AnXLeavesFourPiecesAtOneNodeAndStreamOutWritesEveryPiece) {
  GDBLayer_t* in = Lines({{{0, 0, 0}, {2, 2, 0}}, {{2, 0, 0}, {0, 2, 0}}, {{5, 0, 0}, {6, 1, 0}, {7, 0, 0}}});
  GDBLayer_t* out = Output();
  CVCLNodeTable table;
  table.StreamIn(in, Props(out), nullptr, nullptr);
  VCLIntersect(table, nullptr, nullptr);
  const CVCLNode* middle = table.Find({1, 1, 0});
  ASSERT_NE(middle, nullptr);
  // Both lines are split at (1,1), giving 2 x 2 = 4 pieces with an end there. Two of them leave
  // upwards, to (2,2) and (0,2); the other two arrive from below.
  EXPECT_EQ(middle->ShapeCount(), 4);
  EXPECT_EQ(middle->GetUpShids().size(), 2u);
  // Written without joining: the four pieces of the X and both pieces of
  // the bent line.
  table.StreamOut();
  EXPECT_EQ(Read(out).size(), 6u);
}

TEST_F(VclCleanTest, ProgressFractions) {
  // Thirty separate segments: sixty nodes.
  std::vector<Line> lines;
  // The segments are one unit wide and start ten apart, so none touches another. Nothing is cut,
  // and the counts of 30 shapes and 60 nodes hold through all the stages.
  for (int i = 0; i < 30; ++i) lines.push_back({{i * 10.0, 0, 0}, {i * 10.0 + 1, 1, 0}});
  GDBLayer_t* in = Lines(lines);
  std::vector<Report> reports;
  CVCLNodeTable table;
  table.StreamIn(in, Props(Output()), Record, &reports);
  // Reading reports once for each shape, and the thirtieth report is 30/30.
  ASSERT_EQ(reports.size(), 30u);
  EXPECT_EQ(reports[0].text, "Reading shapes");
  EXPECT_DOUBLE_EQ(reports[29].fraction, 1.0);
  // Cleared between stages so that the indexes below count from the first report of the stage
  // under test.
  reports.clear();
  VCLIntersect(table, Record, &reports);
  ASSERT_EQ(reports.size(), 3u) << "reports at nodes 20, 39 and 58";
  EXPECT_EQ(reports[0].text, "Intersecting");
  EXPECT_DOUBLE_EQ(reports[0].fraction, 21.0 / 60);
  EXPECT_DOUBLE_EQ(reports[1].fraction, 41.0 / 60);
  EXPECT_DOUBLE_EQ(reports[2].fraction, 61.0 / 60);
  reports.clear();
  VCLOutput(table, Record, &reports, VCLCompareLayerAndID, VCLCompareShapeID);
  // Output runs two passes of 60 reports each. Entries 0 to 59 belong to the scan, which ends at
  // 1.0, and entry 60 opens the writing pass, where the fraction starts low again. A progress
  // display must expect it to fall back between the two texts.
  ASSERT_EQ(reports.size(), 120u);
  EXPECT_EQ(reports[0].text, "Scanning shapes");
  EXPECT_DOUBLE_EQ(reports[59].fraction, 1.0);
  EXPECT_EQ(reports[60].text, "Writing shapes");
  EXPECT_DOUBLE_EQ(reports[60].fraction, 1.8 / 60);

  auto stop = [](double, const char*, void*) { return 0; };
  // The cancel is raised as a library error. IMPTrap catches it and yields 0, so the test
  // continues and can read the error number and message left behind.
  EXPECT_EQ(IMPTrap([&] { VCLOutput(table, stop, nullptr, VCLCompareLayerAndID, VCLCompareShapeID); }), 0);
  EXPECT_EQ(imp_errno, 3);
  // The message pointer may be null, and a null must not reach the `std::string` constructor.
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("User Cancelled"), std::string::npos);
}

class VclDangleTest : public VclCleanTest {
 protected:
  // Read with the tolerances, intersect, repair, write as cleaned.
  std::vector<std::pair<std::string, Line>> Repair(const std::vector<Line>& lines, double dangle, double clip,
                                                   bool clipping) {
    // Numbered as in Clean, with the counter raised by the second name only.
    GDBLayer_t* in = Lines(lines, ("in" + std::to_string(layers_)).c_str());
    GDBLayer_t* out = Output(("out" + std::to_string(layers_++)).c_str());
    CVCLNodeTable table;
    // Both tolerances go in with the shapes whichever repair follows; the cases set the one they
    // do not use to 0.
    table.StreamIn(in, Props(out, dangle, clip), nullptr, nullptr);
    VCLIntersect(table, nullptr, nullptr);
    // Exactly one repair runs, and it runs after the intersection: only then are touching points
    // nodes, so an end resting on another line is no longer taken for a loose one.
    if (clipping)
      VCLClip(table, nullptr, nullptr);
    else
      VCLDangle(table, nullptr, nullptr);
    VCLOutput(table, nullptr, nullptr, VCLCompareLayerAndID, VCLCompareShapeID);
    return Written(out);
  }
};

TEST_F(VclDangleTest, DanglesSnapOntoLinesAhead) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::pair<std::string, Line>> want;
  } cases[] = {
      {"an undershoot",
       {{{0, 0, 0}, {0, 10, 0}}, {{5, 5, 0}, {0.5, 5, 0}}},
       {{"a", {{0, 0, 0}, {0, 5, 0}}}, {"a", {{0, 5, 0}, {0, 10, 0}}}, {"b", {{5, 5, 0}, {0.5, 5, 0}, {0, 5, 0}}}}},
      {"a line behind the end is not used",
       {{{0, 0, 0}, {0, 10, 0}}, {{0.5, 5, 0}, {0.4, 6, 0}, {3, 6, 0}}},
       {{"a", {{0, 0, 0}, {0, 10, 0}}}, {"b", {{0.5, 5, 0}, {0.4, 6, 0}, {3, 6, 0}}}}},
      {"two facing dangles: only the first in node order moves",
       {{{0, 0, 0}, {0, 4.8, 0}}, {{0, 5.2, 0}, {0, 10, 0}}},
       {{"a", {{0, 0, 0}, {0, 4.8, 0}, {0, 5.2, 0}}}, {"b", {{0, 5.2, 0}, {0, 10, 0}}}}},
      {"several dangles onto one line split it once at all their points",
       {{{0, 0, 0}, {0, 10, 0}}, {{3, 2, 0}, {0.4, 2, 0}}, {{3, 6, 0}, {0.4, 6, 0}}},
       {{"a", {{0, 0, 0}, {0, 2, 0}}},
        {"a", {{0, 2, 0}, {0, 6, 0}}},
        {"a", {{0, 6, 0}, {0, 10, 0}}},
        {"b", {{3, 2, 0}, {0.4, 2, 0}, {0, 2, 0}}},
        {"c", {{3, 6, 0}, {0.4, 6, 0}, {0, 6, 0}}}}},
  };
  for (const Case& c : cases) {
    // The snapping distance is 1.0, so the gaps of 0.5 and 0.4 in the table are within reach. A
    // snapped end is extended, not moved: the undershoot keeps its vertex (0.5,5) and gains (0,5).
    // In the case of the line behind, the distance is also 0.5, but the end heads from (0.4,6) to
    // (0.5,5), away from x = 0.
    ExpectLines(Repair(c.lines, 1.0, 0, false), c.want, c.what);
  }
}

TEST_F(VclDangleTest, ADangleIsNotSnappedOntoItsOwnChain) {
  // A hook: the end at (-0.3, 10.2) lies nearest to the line's own bend
  // at (0, 10), reached from the end through nodes of two pieces.
  GDBLayer_t* in = Lines({{{0, 0, 0}, {0, 10, 0}, {2, 10, 0}, {2, 11, 0}, {-0.3, 10.2, 0}}});
  GDBLayer_t* out = Output();
  CVCLNodeTable table;
  // The bend is about 0.36 from the end (0.3 across, 0.2 up), well inside the distance of 1.0.
  // Distance alone would allow the snap, so the case depends on the check of the chain.
  table.StreamIn(in, Props(out, 1.0), nullptr, nullptr);
  VCLIntersect(table, nullptr, nullptr);
  VCLDangle(table, nullptr, nullptr);
  VCLOutput(table, nullptr, nullptr, VCLCompareLayerAndID, VCLCompareShapeID);
  const auto got = Read(out);
  ASSERT_EQ(got.size(), 1u);
  // Five is the number of vertices put in; a snap would have added one or cut the line.
  EXPECT_EQ(got[0].line.size(), 5u) << "the hook is left as it is";
}

TEST_F(VclDangleTest, ShortDanglingChainsAreClipped) {
  struct Case {
    const char* what;
    double clip;
    // Number of lines written: 1 when the stem is gone and the bar is whole again, 3 when the stem
    // and both halves of the bar remain.
    size_t left;
  } cases[] = {
      // A T whose stem, 2 long, meets the bar at a node of three shapes.
      // Without the stem the bar's two pieces join again.
      {"shorter than the clip length", 3, 1},
      {"exactly the clip length", 2, 1},
      {"longer", 1.5, 3},
  };
  for (const Case& c : cases) {
    // The stem ends on the bar at (0,0) and cuts it into halves of length 5. Those halves also
    // have free ends, but are longer than each clip length tried here, so the stem alone can go. A
    // stem of 2 is removed at a limit of 2, so the limit is inclusive.
    const auto got = Repair({{{-5, 0, 0}, {5, 0, 0}}, {{0, 2, 0}, {0, 0, 0}}}, 0, c.clip, true);
    EXPECT_EQ(got.size(), c.left) << c.what;
  }
}

}  // namespace vclclean_test
