#include "base/gdb/vector/mat3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace mat3d_test {

namespace {

GDBVertex V(double x, double y, double z = 0) { return {x, y, z}; }

}  // namespace

TEST(Mat3DTest, TransformsMapPoints) {
  struct Case {
    const char* what;
    void (*set)(Mat3D&);
    GDBVertex in, want;
  } cases[] = {
      {"translation keeps z and ignores dz", [](Mat3D& m) { m.AddTranslation(10, 5, 7); }, V(1, 1, 3), V(11, 6, 3)},
      {"rotation about the origin", [](Mat3D& m) { m.SetRotation(M_PI / 2, V(0, 0), 0, 0, 1); }, V(1, 0), V(0, 1)},
      {"rotation about (1, 1)", [](Mat3D& m) { m.SetRotation(M_PI / 2, V(1, 1), 0, 0, 1); }, V(2, 1), V(1, 2)},
      {"zero axis changes nothing",
       [](Mat3D& m) {
         m.SetTranslation(1, 2, 0);
         m.AddRotation(1.0, V(0, 0), 0, 0, 0);
       },
       V(1, 1), V(2, 3)},
      {"mirror in the y axis", [](Mat3D& m) { m.SetMirror(V(0, 0), V(0, 1)); }, V(2, 5), V(-2, 5)},
      {"mirror in the diagonal", [](Mat3D& m) { m.SetMirror(V(0, 0), V(1, 1)); }, V(1, 0), V(0, 1)},
      {"mirror in y = 2", [](Mat3D& m) { m.SetMirror(V(0, 2), V(5, 2)); }, V(3, 5), V(3, -1)},
      {"scaling about a centre", [](Mat3D& m) { m.SetScaling(2, 3, 1, 1, 1, 0); }, V(2, 2), V(3, 4)},
      {"shear along x keeps the line x = 2", [](Mat3D& m) { m.SetShear(3, 2, 0, 0); }, V(3, 7), V(5, 7)},
      {"add shear scales about the origin", [](Mat3D& m) { m.AddShear(2, 0.5, 0, 0); }, V(3, 4), V(6, 2)},
  };
  // Worked values: the mirror in y = 2 takes 5 to 2 * 2 - 5 = -1, scaling by 2 about x = 1 takes 2
  // to 1 + 2 * 1 = 3, and the shear takes x = 3 to 2 + 3 * (3 - 2) = 5.
  for (const Case& c : cases) {
    Mat3D m(1, 1);
    c.set(m);
    GDBVertex got = c.in * m;
    EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.what;
    EXPECT_EQ(got.z, c.want.z) << c.what;
  }
}

TEST(Mat3DTest, TheInverseBlockFollowsTheTransforms) {
  Mat3D m(1, 1);
  m.AddTranslation(10, 5, 7);
  GDBVertex p = V(11, 6, 3);
  // Multiply undoes the translation, 11 - 10 = 1 and 6 - 5 = 1. It also writes to its argument, so
  // a caller who needs z afterwards must keep a copy.
  GDBVertex back = m.Multiply(p);
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);
  EXPECT_EQ(back.z, 0);
  EXPECT_EQ(p.z, 0);  // the argument's z is cleared

  // A chain of every kind of transform maps back onto its start.
  Mat3D chain(1, 1);
  chain.AddTranslation(3, -2, 0);
  chain.AddRotation(0.7, V(1, 4), 0, 0, 1);
  chain.AddScaling(2, 0.25, 1, -3, 5, 0);
  chain.AddShear(4, 0.5, 0, 0);
  chain.AddRotation(-1.9, V(-2, 0), 0, 0, 2);
  // Neither coordinate is zero or equal to a centre used above, so a step undone in the wrong
  // order would show.
  GDBVertex start = V(12.5, -7.25), moved = start * chain;
  GDBVertex returned = chain.Multiply(moved);
  EXPECT_NEAR(returned.x, start.x, 1e-9);
  EXPECT_NEAR(returned.y, start.y, 1e-9);

  Mat3D plain(1, 0);  // keeps no inverse
  plain.AddTranslation(10, 5, 0);
  GDBVertex q = V(11, 6);
  // With no inverse kept, the point comes back where it was, at 11 rather than 1.
  EXPECT_NEAR(plain.Multiply(q).x, 11, 1e-12);
}

TEST(Mat3DTest, IdentityEqualityAndArithmetic) {
  Mat3D m(1, 1);
  EXPECT_EQ(m.IsIdentity(), 1);
  m.SetScaling(1, 1, 1, 0, 0, 0);
  EXPECT_EQ(m.IsIdentity(), 0);  // the scaling leaves 0 in m22
  EXPECT_EQ(m.M[2][2], 0.0);

  Mat3D t(1, 1);
  t.SetTranslation(4, 5, 0);
  // Addition works element by element, so the diagonal becomes 1 + 1 = 2 and the result is no
  // longer a plain translation.
  Mat3D sum = t + t;
  EXPECT_EQ(sum.M[3][0], 8.0);
  EXPECT_EQ(sum.M[0][0], 2.0);
  Mat3D identity(1, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(sum.I[i][j], identity.I[i][j]) << i << j;

  // Multiplying chains the two moves, 4 + 4 = 8, and leaves the diagonal at 1.
  Mat3D product = t * t;
  EXPECT_EQ(product.M[3][0], 8.0);
  t *= t;  // an operand that is also the result
  EXPECT_TRUE(t == product);
  // Takes 1 from the elements and adds it back. The values are small whole numbers, so the exact
  // comparison holds.
  t -= 1.0;
  ++t;
  EXPECT_TRUE(t == product);
  EXPECT_FALSE(t == t * 2.0);
  Mat3D d = product - product;
  EXPECT_EQ(d.M[3][3], 0.0);

  // Transposing moves the 8 from M[3][0] to M[0][3] in the copy, and t must not change with it.
  Mat3D copy(t);
  copy.Transpose();
  EXPECT_EQ(copy.M[0][3], 8.0);
  EXPECT_EQ(t.M[0][3], 0.0);
}

}  // namespace mat3d_test
