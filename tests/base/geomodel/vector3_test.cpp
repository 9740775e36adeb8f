// The three-dimensional vector helpers: the products, lengths and the zero
// vector that normalising and rescaling leave alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/geomodel/vector3.h"

namespace vector3_test {

TEST(Vector3, ProductsSumsAndLengths) {
  const Vector3 x{1, 0, 0}, y{0, 1, 0};
  Vector3 out{};
  // The product is right-handed: x cross y is +z, and swapping the operands flips the sign.
  V3_Cross(&x, &y, &out);
  EXPECT_EQ(out.x, 0.0);
  EXPECT_EQ(out.y, 0.0);
  EXPECT_EQ(out.z, 1.0);
  V3_Cross(&y, &x, &out);
  EXPECT_EQ(out.z, -1.0);

  const Vector3 a{1, 2, 3}, b{-4, 5, 0.5};
  // -4 + 10 + 1.5 = 7.5. The inputs and results here are exact in binary, so plain equality is
  // enough.
  EXPECT_EQ(V3_Dot(&a, &b), 7.5);
  EXPECT_EQ(V3_LengthSq(&a), 14.0);
  // The weights follow the output: 2a - b = (6, -1, 5.5).
  V3_Combine(&a, &b, &out, 2, -1);
  EXPECT_EQ(out.x, 6.0);
  EXPECT_EQ(out.y, -1.0);
  EXPECT_EQ(out.z, 5.5);
  V3_Product(&a, &b, &out);
  EXPECT_EQ(out.y, 10.0);
  EXPECT_EQ(V3_Distance(&a, &a), 0.0);
  const Vector3 c{4, 6, 3};
  EXPECT_EQ(V3_Distance(&a, &c), 5.0);
  // The output may be an input.
  Vector3 s = a;
  V3_Add(&s, &b, &s);
  V3_Sub(&s, &b, &s);
  EXPECT_EQ(s.x, 1.0);
  EXPECT_EQ(s.z, 3.0);

  Vector3 v{3, 0, 4};
  // The length goes from 5 to 10, so each component doubles.
  V3_SetLength(&v, 10);
  EXPECT_EQ(v.x, 6.0);
  EXPECT_EQ(v.z, 8.0);
  // Normalising works in place and returns its argument. The negation below therefore starts from
  // (0.6, 0, 0.8), and the order of the two checks matters.
  EXPECT_DOUBLE_EQ(V3_Length(V3_Normalize(&v)), 1.0);
  EXPECT_DOUBLE_EQ(V3_Negate(&v)->x, -0.6);
}

TEST(Vector3, ZeroVectorIsLeftAlone) {
  Vector3 z{0, 0, 0};
  // Dividing by a zero length would give NaN, which fails the comparisons with 0 below.
  EXPECT_EQ(V3_Normalize(&z), &z);
  V3_SetLength(&z, 5);
  EXPECT_EQ(z.x, 0.0);
  EXPECT_EQ(z.y, 0.0);
  EXPECT_EQ(z.z, 0.0);
}

TEST(Vector3, NewAndCopyAllocate) {
  Vector3* v = V3_New(1, -2, 3);
  Vector3* w = V3_Copy(v);
  // The copy has storage of its own. Both vectors belong to the caller and are released with free,
  // not delete.
  ASSERT_NE(v, w);
  EXPECT_EQ(w->y, -2.0);
  EXPECT_EQ(w->z, 3.0);
  std::free(v);
  std::free(w);
}

}  // namespace vector3_test
