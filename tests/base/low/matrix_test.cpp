/*
 * Checks the matrix and vector routines against small worked results and against the identity that
 * a matrix times its inverse must give. Matrices are flat arrays stored row by row. MatrixInv
 * overwrites its input and hands back the determinant separately, which is how a caller learns
 * that no inverse exists. Inverses are compared with a tolerance, results in small whole numbers
 * exactly.
 */
#include "base/low/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace matrix_test {

TEST(MatrixInvTest, InvertsInPlaceWithTheDeterminant) {
  struct Case {
    const char* what;
    int n;
    std::vector<double> a, inverse;
    double determinant;
  } cases[] = {
      {"diagonal", 2, {2, 0, 0, 4}, {0.5, 0, 0, 0.25}, 8},
      {"permutation", 2, {0, 1, 1, 0}, {0, 1, 1, 0}, -1},
      {"full pivoting", 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}, {-24, 18, 5, 20, -15, -4, -5, 4, 1}, 1},
      {"one by one", 1, {-4}, {-0.25}, -4},
  };
  for (const Case& c : cases) {
    std::vector<double> a = c.a;
    // No case expects 99, so a determinant that was never written would be noticed.
    double det = 99;
    MatrixInv(a.data(), c.n, &det);
    EXPECT_NEAR(det, c.determinant, 1e-12) << c.what;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], c.inverse[i], 1e-12) << c.what << " " << i;
  }

  // A singular matrix: the determinant says so, and nothing is touched
  // beyond the array (a guard element after it).
  std::vector<double> singular = {1, 2, 3, 2, 4, 6, 7, 8, 9, 12345};
  double det = 99;
  MatrixInv(singular.data(), 3, &det);
  // The second row is twice the first, and the result must be exactly 0, not merely small.
  EXPECT_EQ(det, 0.0);
  EXPECT_EQ(singular[9], 12345);
}

TEST(MatrixInvTest, ProductWithTheInverseIsTheIdentity) {
  const int n = 7;
  std::vector<double> a(n * n), inv, product(n * n);
  // In a flat n by n array the diagonal sits at multiples of n + 1, here 0, 8 and so on up to 48;
  // these entries get 25 added.
  for (int i = 0; i < n * n; ++i) a[i] = std::sin(i * 1.3) * 10 + (i % (n + 1) == 0 ? 25 : 0);
  inv = a;
  double det = 0;
  MatrixInv(inv.data(), n, &det);
  ASSERT_NE(det, 0.0);
  EXPECT_EQ(MatrixMultiply(a.data(), n, n, inv.data(), n, n, product.data()), 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(product[i * n + j], i == j ? 1.0 : 0.0, 1e-10) << i << "," << j;
}

TEST(MatrixHelpersTest, ProductsVectorsAndPolynomials) {
  const double a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3
  const double b[3] = {1, 0, -1};          // 3 x 1
  double c[2];
  // Sizes are passed as columns, then rows. The first entry is 1*1 + 2*0 + 3*(-1) = -2.
  MatrixMultiply(a, 3, 2, b, 1, 3, c);
  EXPECT_EQ(c[0], -2);
  EXPECT_EQ(c[1], -2);

  double m[9] = {1, 2, 0, 0, 1, 0, 0, 0, 2}, v[3] = {1, 1, 1};
  MM3_Mult(m, m, m);  // the result may be an operand
  // Row 0 times column 1 is 1*2 + 2*1 + 0*0 = 4, computed from the old values although m is also
  // the target.
  EXPECT_EQ(m[1], 4);
  EXPECT_EQ(m[8], 4);
  MV3_Mult(m, v, v);
  EXPECT_EQ(v[0], 5);
  double w[3], u[3] = {1, 1, 1};
  // The transpose is applied: w[1] is column 1 of the squared m times u, 4 + 1 + 0 = 5.
  MtV3_Mult(m, u, w);
  EXPECT_EQ(w[1], 5);

  double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3];
  CrossProduct(x, y, z);
  EXPECT_EQ(z[2], 1);
  EXPECT_EQ(DotProduct(x, y), 0);
  double p[3] = {3, 4, 0};
  EXPECT_EQ(VecLength(p), 5);
  EXPECT_EQ(VecDistance(p, x), std::sqrt(20.0));
  VecScale(2, p, w);
  EXPECT_EQ(w[1], 8);
  VecNormalize(p);
  EXPECT_DOUBLE_EQ(p[0], 0.6);

  const double coefficients[3] = {1, 2, 3};
  // The highest power comes first and the second argument is the degree: 1*4 + 2*2 + 3 = 11.
  // Degree 0 uses just the first coefficient.
  EXPECT_EQ(polyval(coefficients, 2, 2), 11);
  EXPECT_EQ(polyval(coefficients, 0, 2), 1);
}

TEST(MatrixHelpersTest, PrintMatrixSplitsWideMatricesIntoColumnBlocks) {
  std::vector<double> wide(16, 1.5), square(9, -2);
  auto printed = [](const char* name, int rows, int columns, const double* data) {
    testing::internal::CaptureStdout();
    PrintMatrix(name, rows, columns, data);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  };
  std::string row6, row2;
  // A line holds six columns, so 8 are printed as a block of six and a block of two; the 3 by 3
  // matrix fits and gets no column headings.
  for (int i = 0; i < 6; ++i) row6 += "  1.50000e+00";
  row2 = "  1.50000e+00  1.50000e+00";
  EXPECT_EQ(printed("W", 2, 8, wide.data()), "Matrix: W (2 by 8)\nColumns 0 though 5\n" + row6 + "\n" + row6 +
                                                 "\nColumns 6 though 7\n" + row2 + "\n" + row2 + "\n\n");
  std::string sq = printed("S", 3, 3, square.data());
  EXPECT_EQ(sq.find("Columns"), std::string::npos);
  EXPECT_EQ(sq.rfind("Matrix: S (3 by 3)\n -2.00000e+00 -2.00000e+00 -2.00000e+00\n", 0), 0u) << sq;
}

}  // namespace matrix_test
