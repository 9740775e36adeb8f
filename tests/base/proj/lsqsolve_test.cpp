/*
 * Checks the linear solvers: a least-squares solver by QR factorisation, and a square solver in
 * two steps, factorise and then substitute. Both overwrite the matrix with its factors and keep
 * pivots beside it, so a later solve depends on the arrays left by the earlier call. Known
 * solutions are multiplied out to right-hand sides and recovered within a tolerance.
 */
#include "base/proj/lsqsolve.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/imperror.h"
#include "base/low/utilities.h"

namespace lsqsolve_test {

namespace {

// Scratch arrays for one system; 8 entries cover the largest here, 4 rows. Rank and status start
// at -1, so a value expected later must come from the solver.
struct Work {
  double rsd[8], qraux[8], work[8];
  int jpvt[8];
  int rank = -1, status = -1;
};

TEST(Dqrlsc, IdentityAndSecondRightHandSideWithoutRefactoring) {
  double x[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double y[3] = {1, 2, 3}, y2[3] = {-4, 0.5, 7};
  double b[3];
  Work w;
  EXPECT_EQ(dqrlsc(x, 3, 3, 1e-16, &w.rank, y, b, w.rsd, w.jpvt, w.qraux, w.work, 1, &w.status), 3);
  EXPECT_EQ(w.rank, 3);
  EXPECT_EQ(w.status, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], y[i], 1e-14);
  // Task 2 solves with the factors from the call above, so x, jpvt, qraux and the rank must be
  // passed on unchanged.
  dqrlsc(x, 3, 3, 1e-16, &w.rank, y2, b, w.rsd, w.jpvt, w.qraux, w.work, 2, &w.status);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], y2[i], 1e-14);
}

TEST(Dqrlsc, OverdeterminedFitAndRankTruncation) {
  // y = 2 + 3t in the least-squares sense, rows given column by column.
  double cols[8] = {1, 1, 1, 1, 0, 1, 2, 3};
  // The mean is 6.5 at t = 1.5 and the slope is 14.8 / 5 = 2.96, so the intercept is 6.5 - 4.44 =
  // 2.06.
  const double y[4] = {2.1, 4.9, 8.1, 10.9};
  double b[2];
  Work w;
  dqrlsc(cols, 4, 2, 1e-16, &w.rank, y, b, w.rsd, w.jpvt, w.qraux, w.work, -1, &w.status);
  EXPECT_EQ(w.rank, 2);
  EXPECT_NEAR(b[0], 2.06, 1e-12);
  EXPECT_NEAR(b[1], 2.96, 1e-12);

  // The third column repeats the first: one of the two is dropped with 0.
  double x[9] = {1, 2, 1, 3, 1, 3, 0, 5, 0};
  const double rhs[3] = {4, 7, 5};
  double c[3];
  dqrlsc(x, 3, 3, 1e-12, &w.rank, rhs, c, w.rsd, w.jpvt, w.qraux, w.work, 1, &w.status);
  EXPECT_EQ(w.rank, 2);
  EXPECT_TRUE(c[0] == 0.0 || c[2] == 0.0) << c[0] << " " << c[2];
}

TEST(Dqrlsc, BadArgumentsPrintAndRaiseError11) {
  struct Case {
    int n, p, task;
    const char* printed;
  } cases[] = {
      {3, 0, 1, "Error! Number of columns in matrix is less than one.\n"},
      {2, 3, 1, "Error! There is less equations then unknowns: 2, 3.\n"},
      {3, 3, 5, "Error! Invalid task number, 5.  Must be 1, -1 or 2.\n"},
  };
  for (const Case& c : cases) {
    double x[9] = {}, y[3] = {}, b[3] = {};
    Work w;
    // The text goes to standard output before the error is raised, so the capture must surround
    // the trapped call and end before the checks.
    testing::internal::CaptureStdout();
    int ok =
        IMPTrap([&] { dqrlsc(x, c.n, c.p, 1e-16, &w.rank, y, b, w.rsd, w.jpvt, w.qraux, w.work, c.task, &w.status); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, 0) << c.printed;
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
  }
}

TEST(Dsolvc, SolvesAfterTheGaussianFactorisation) {
  // A 1 x 1 matrix is its own factor, so no factorisation is needed: 2 / 4 = 0.5.
  double a1 = 4, b1 = 2;
  int p1 = 1;
  EXPECT_EQ(dsolvc(1, &a1, &p1, &b1), 1);
  EXPECT_DOUBLE_EQ(b1, 0.5);

  // Needs row swaps: the first column's largest entry is in the last row.
  double a[9] = {1, 2, 3, 2, -1, 1, 6, 1, -2};
  const double original[9] = {1, 2, 3, 2, -1, 1, 6, 1, -2};
  const double solution[3] = {1.5, -2, 0.25};
  double b[3];
  // Multiplied out by rows; the first gives 1.5 - 4 + 0.75 = -1.75. It needs the untouched copy,
  // since ddcompc replaces a with its factors.
  for (int i = 0; i < 3; ++i) b[i] = original[3 * i] * 1.5 - 2 * original[3 * i + 1] + 0.25 * original[3 * i + 2];
  int n = 3, ipvt[3], status = 0;
  ddcompc(&n, a, ipvt, &status);
  ASSERT_EQ(status, 0);
  dsolvc(3, a, ipvt, b);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], solution[i], 1e-12);
}

}  // namespace

namespace {

TEST(Dqrlsc, IllConditionedSystemKeepsItsAccuracy) {
  // The 6 x 6 Hilbert matrix (condition about 1.5e7) with the solution
  // 1, -1, 2, -2, 3, -3: a backward-stable solve keeps about nine digits.
  const int n = 6;
  double x[36], y[6];
  const double want[6] = {1, -1, 2, -2, 3, -3};
  for (int i = 0; i < n; ++i) {
    y[i] = 0;
    for (int j = 0; j < n; ++j) {
      // The matrix is symmetric, so it does not matter whether the solver reads it by rows or by
      // columns.
      x[i * n + j] = 1.0 / (i + j + 1);
      y[i] += x[i * n + j] * want[j];
    }
  }
  double b[6], rsd[6], qraux[6], work[6];
  int jpvt[6], rank = 0, status = 0;
  dqrlsc(x, n, n, 1e-16, &rank, y, b, rsd, jpvt, qraux, work, 1, &status);
  // The tolerance must be small enough to keep the tiny last pivots; dropping one would force an
  // unknown to 0.
  EXPECT_EQ(rank, 6);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], want[i], 1e-6) << i;
}

}  // namespace

}  // namespace lsqsolve_test
