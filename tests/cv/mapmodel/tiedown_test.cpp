/*
 * Checks a set of tie-down points, pairs of an input and an output position to which a transform
 * is fitted by least squares. The tests build sets point by point, then read the fit back through
 * the transform, the residuals and the error totals. A set needs one call to Fit with its units
 * before it transforms; later edits refit it, so points can be added and the results read at once.
 * Expected values come from maps the points meet exactly, from a residual worked by hand, and from
 * numpy solving the same polynomial.
 */
#include "cv/mapmodel/tiedown.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace tiedown_test {

namespace {

constexpr const char* kUnits = "METER";

// A set with its units given, so that every edit refits it.
struct Set {
  // Fitting the still empty set hands over the units. Without this call Transform gives 0 even
  // with four points, as the bare set in the first test shows.
  Set() { set->Fit(kUnits, kUnits); }
  ~Set() { set->DestroyNow(); }
  TYRNTieDown* operator->() const { return set; }
  TYRNTieDown* set = new TYRNTieDown(nullptr, "TieDown");
};

// The outputs follow x' = 100 + 2x and y' = 200 + 3y exactly, so a fit has no error to spread: (5,
// 5) must land on (110, 215). The count may be at most 5, the rows of the table.
void AddSquare(TYRNTieDown* set, int count) {
  const double in[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
  for (int i = 0; i < count; ++i) set->AddPoint(in[i][0], in[i][1], 100 + 2 * in[i][0], 200 + 3 * in[i][1]);
}

}  // namespace

TEST(TieDown, TransformsOnlyFromTheFourthPoint) {
  Set set;
  AddSquare(set.set, 3);
  EXPECT_EQ(set->IsValid(), 0);
  double x = 5, y = 5;
  EXPECT_EQ(set->Transform(&x, &y), 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  // The fourth corner by hand, on the same map as AddSquare: 200 + 3 * 10 = 230.
  set->AddPoint(0, 10, 100, 230);
  EXPECT_EQ(set->IsValid(), 1);
  ASSERT_EQ(set->Transform(&x, &y), 1);
  EXPECT_NEAR(x, 110, 1e-9);
  EXPECT_NEAR(y, 215, 1e-9);
  // A set never given its units has no fit to apply.
  auto* bare = new TYRNTieDown(nullptr, "Bare");
  AddSquare(bare, 4);
  x = 5;
  EXPECT_EQ(bare->Transform(&x, &y), 0);
  EXPECT_EQ(x, 5);
  bare->DestroyNow();
}

TEST(TieDown, InsertAndRemoveAtTheEnd) {
  Set set;
  AddSquare(set.set, 3);
  // With three points, index 3 is past the end for a removal, which does nothing, but is the
  // append position for an insertion. Beyond the count, or below zero, an insertion is ignored
  // too.
  set->RemovePoint(3);
  EXPECT_EQ(set->GetPointCount(), 3);
  set->InsertPoint(3, 7, 8, 9, 10);
  ASSERT_EQ(set->GetPointCount(), 4);
  EXPECT_EQ(set->GetInputX(3), 7);
  EXPECT_EQ(set->GetOutputY(3), 10);
  set->InsertPoint(5, 1, 1, 1, 1);
  set->InsertPoint(-1, 1, 1, 1, 1);
  EXPECT_EQ(set->GetPointCount(), 4);
  set->InsertPoint(0, -1, -2, -3, -4);
  EXPECT_EQ(set->GetInputX(0), -1);
  EXPECT_EQ(set->GetInputX(1), 0);
  set->RemovePoint(0);
  EXPECT_EQ(set->GetInputX(0), 0);
  // Four points are left, so index 4 is out of range and gives -DBL_MAX.
  EXPECT_EQ(set->GetInputX(4), -DBL_MAX);
  set->ClearPoints();
  EXPECT_EQ(set->GetPointCount(), 0);
  EXPECT_EQ(set->GetResidualX(0), -DBL_MAX);
}

TEST(TieDown, EmptyExtentsAndErrorsAreDefined) {
  Set set;
  // The empty extents are inside out, so the first point added is below each minimum and above
  // each maximum.
  EXPECT_EQ(set->GetMinOutputX(), DBL_MAX);
  EXPECT_EQ(set->GetMinOutputY(), DBL_MAX);
  EXPECT_EQ(set->GetMaxOutputX(), -DBL_MAX);
  EXPECT_EQ(set->GetMaxOutputY(), -DBL_MAX);
  EXPECT_EQ(set->GetMeanError(), 0.0);
  EXPECT_EQ(set->GetWorstPoint(), -1);
  AddSquare(set.set, 4);
  EXPECT_EQ(set->GetMinOutputX(), 100);
  EXPECT_EQ(set->GetMaxOutputY(), 230);
}

// A point entered twice has its error twice, to the bit: of the two, both
// off the plane the others give, the first is the worst.
TEST(TieDown, TheFirstOfEqualWorstErrorsIsTheWorstPoint) {
  Set set;
  const double pts[][4] = {{0, 0, 0, 0}, {10, 0, 10, 0}, {0, 10, 0, 10}, {3, 3, 3, 6}, {3, 3, 3, 6}};
  for (const auto& p : pts) set->AddPoint(p[0], p[1], p[2], p[3]);
  EXPECT_EQ(set->GetWorstPoint(), 3);
  EXPECT_EQ(set->GetWorstError(), set->GetResidualX(4) + set->GetResidualY(4));
  // The doubled point lies 3 above the plane y' = y of the first three. Its weights on them are
  // 0.4, 0.3 and 0.3, whose squares sum to 0.34, so the fit leaves 3 / (1 + 2 * 0.34) = 25/14.
  EXPECT_NEAR(set->GetResidualY(3), 25.0 / 14.0, 1e-9);
  EXPECT_NEAR(set->GetMeanError(), set->GetTotalError() / 5, 1e-12);
}

TEST(TieDown, StoredAndReadBack) {
  Set set;
  const double pts[][4] = {{1, 2, 30, 40}, {5, 1, 70, 22}, {4, 6, 61, 80}, {0, 5, 12, 71}, {3, 3, 45, 52}};
  for (const auto& p : pts) set->AddPoint(p[0], p[1], p[2], p[3]);
  // Input and output units now differ, so a mix-up of the two on reading would show.
  set->Fit("LONG/LAT D000", kUnits);
  PTNSubTree tree("TieDown");
  ASSERT_EQ(set->Serialize(&tree), 1);
  EXPECT_NE(tree.GetChild("TieDownOutY4"), nullptr);
  auto* read = dynamic_cast<TYRNTieDown*>(GetTYRNRegistry()->GetCreateFunc("TYRNTieDown")(nullptr, "Read", &tree));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetPointCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(read->GetInputX(i), pts[i][0]);
    EXPECT_EQ(read->GetInputY(i), pts[i][1]);
    EXPECT_EQ(read->GetOutputX(i), pts[i][2]);
    EXPECT_EQ(read->GetOutputY(i), pts[i][3]);
    EXPECT_DOUBLE_EQ(read->GetResidualX(i), set->GetResidualX(i));
  }
  EXPECT_STREQ(read->GetInputUnits(), "LONG/LAT D000");
  EXPECT_STREQ(read->GetOutputUnits(), kUnits);
  EXPECT_DOUBLE_EQ(read->GetTotalError(), set->GetTotalError());
  EXPECT_EQ(read->GetWorstPoint(), set->GetWorstPoint());
  read->DestroyNow();
  EXPECT_EQ(set->Deserialize(nullptr), 0);
}

// Twenty noisy points against numpy's least squares of the same
// polynomial (order 4: fifteen terms for twenty points), at the points
// and between them.
TEST(TieDown, FitEqualsNumpyLeastSquares) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  Set set;
  std::srand(7);
  auto noise = [] { return (std::rand() % 2001 - 1000) / 1000.0; };
  std::ostringstream points;
  points.precision(17);
  for (int i = 0; i < 20; ++i) {
    // 7 and 20 share no factor, so (i * 7) % 20 takes each value from 0 to 19 once: x is spread
    // over -1 to 1 without rising in step with y.
    const double x = -1 + 2 * ((i * 7) % 20) / 19.0 + 0.05 * noise(), y = -1 + 2 * i / 19.0;
    const double ox = 5 + 40 * x - 3 * y + 2 * x * y + 0.5 * noise(), oy = 8 + 35 * y + x * x + 0.5 * noise();
    set->AddPoint(x, y, ox, oy);
    points << x << ' ' << y << ' ' << ox << ' ' << oy << '\n';
  }
  TempDir dir;
  WriteFile(dir.file("points.txt"), points.str());
  WriteFile(dir.file("fit.py"), R"(import numpy as np, sys
p = np.loadtxt(sys.argv[1])
x, y = p[:, 0], p[:, 1]
e = [(0,0),(1,0),(0,1),(1,1),(2,0),(0,2),(2,1),(1,2),(3,0),(0,3),(2,2),(3,1),(1,3),(4,0),(0,4)]
A = np.column_stack([x**i * y**j for i, j in e])
cx = np.linalg.lstsq(A, p[:, 2], rcond=None)[0]
cy = np.linalg.lstsq(A, p[:, 3], rcond=None)[0]
for qx, qy in list(zip(x, y)) + [(a, b) for a in (-0.9, -0.3, 0.4, 0.9) for b in (-0.8, 0, 0.8)]:
    row = np.array([qx**i * qy**j for i, j in e])
    print(repr(qx), repr(qy), repr(float(row @ cx)), repr(float(row @ cy)))
)");
  const std::string out = CommandOutput(
      "/usr/bin/python3 " + ShellWord(dir.file("fit.py")) + " " + ShellWord(dir.file("points.txt")), &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  double qx, qy, ex, ey;
  int compared = 0;
  while (lines >> qx >> qy >> ex >> ey) {
    double x = qx, y = qy;
    ASSERT_EQ(set->Transform(&x, &y), 1);
    EXPECT_NEAR(x, ex, 1e-9) << qx << ", " << qy;
    EXPECT_NEAR(y, ey, 1e-9) << qx << ", " << qy;
    ++compared;
  }
  // Twenty points and a grid of 4 x 3 between them. The count catches output that ends early or
  // does not parse, which would just end the loop.
  EXPECT_EQ(compared, 32);
}

}  // namespace tiedown_test
