// The weighted rational-function fit: exact data gives back the model that
// made it, the term count follows the points, zero accuracies count as 1,
// the iteration count, and the sizes that cannot be fitted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/geomodel/genwration.h"
#include "base/low/imperror.h"

namespace genwration_test {

namespace {

// Evaluates the first n terms of both polynomials; n may not exceed the ten in t. The term order
// must match the fit's, since coefficients are compared index by index. At l = p = h = 0 only the
// constants remain, so num1 over den1 gives 0.1.
double Ratio(const double* num, const double* den, int n, double l, double p, double h) {
  const double t[10] = {1, l, p, h, l * p, l * h, p * h, l * l, p * p, h * h};
  double N = 0, D = 0;
  for (int k = 0; k < n; ++k) {
    N += num[k] * t[k];
    D += den[k] * t[k];
  }
  return N / D;
}

// A 5 x 5 x 5 grid of normalised ground points, image coordinates from two
// known second-order ratios, every accuracy 1.
struct Points {
  static constexpr int kTerms = 10;
  // Scaling numerator and denominator together leaves a ratio unchanged, so a leading 1 in each
  // denominator is needed to make the coefficients unique.
  const double num1[kTerms] = {0.1, 0.9, 0.05, 0.2, 0.01, -0.02, 0.015, 0.03, -0.01, 0.005};
  const double den1[kTerms] = {1, 0.01, -0.02, 0.015, 0.001, 0, 0.002, -0.001, 0.0015, 0};
  const double num2[kTerms] = {-0.2, 0.03, -1.1, 0.1, 0.02, 0.01, -0.03, 0.0, 0.02, -0.01};
  const double den2[kTerms] = {1, -0.015, 0.01, 0.02, 0, 0.001, -0.002, 0.001, 0, 0.0005};
  std::vector<double> L, P, H, img1, img2, acc;
  Points() {
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 5; ++k) {
          // l and h run from -1 to 1 and p from -0.95 to 0.97. The non-constant denominator
          // coefficients add up to about 0.05 at most, so both denominators stay close to 1 and no
          // point falls near a pole.
          const double l = -1 + 0.5 * i, p = -0.95 + 0.48 * j, h = -1 + 0.5 * k;
          L.push_back(l);
          P.push_back(p);
          H.push_back(h);
          img1.push_back(Ratio(num1, den1, kTerms, l, p, h));
          img2.push_back(Ratio(num2, den2, kTerms, l, p, h));
        }
    acc.assign(L.size(), 1.0);
  }
  int Count() const { return static_cast<int>(L.size()); }
};

struct Result {
  double num1[20], den1[20], num2[20], den2[20];
  Result() {
    // 77 marks entries the fit has not written, which lets the tests see how far into each array
    // it went.
    for (int k = 0; k < 20; ++k) num1[k] = den1[k] = num2[k] = den2[k] = 77.0;
  }
};

}  // namespace

TEST(GenWRational, ExactDataGivesBackTheGeneratingModel) {
  Points s;
  Result r;
  int n = Points::kTerms;
  const double* a = s.acc.data();
  int iterations = 0;
  // IMPTrap gives 1 when the body runs to its end and 0 when an error is raised inside it.
  ASSERT_EQ(IMPTrap([&] {
              iterations = GenWRational(s.L.data(), s.P.data(), s.H.data(), a, a, a, s.img1.data(), s.img2.data(), a, a,
                                        s.Count(), &n, r.num1, r.den1, r.num2, r.den2, 30, 1e-12);
            }),
            1);
  EXPECT_EQ(n, Points::kTerms);
  EXPECT_GE(iterations, 2);
  // A limit of 30 allows 31 iterations, just as a limit of 0 allows one.
  EXPECT_LE(iterations, 31);
  // Compared exactly, because the constant term is the fixed scale of the ratio and not an
  // estimated value.
  EXPECT_EQ(r.den1[0], 1.0);
  EXPECT_EQ(r.den2[0], 1.0);
  double worst = 0;
  for (int i = 0; i < s.Count(); ++i) {
    worst = std::max(worst, std::fabs(Ratio(r.num1, r.den1, n, s.L[i], s.P[i], s.H[i]) - s.img1[i]));
    worst = std::max(worst, std::fabs(Ratio(r.num2, r.den2, n, s.L[i], s.P[i], s.H[i]) - s.img2[i]));
  }
  EXPECT_LT(worst, 1e-6);
  // Between the points too: the coefficients themselves came back.
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(r.num1[k], s.num1[k], 1e-6) << k;
    EXPECT_NEAR(r.den2[k], s.den2[k], 1e-6) << k;
  }
  // n is 10, so index 10 is the first entry past the model and must still hold the marker.
  EXPECT_EQ(r.num1[n], 77.0);
}

TEST(GenWRational, TooFewPointsLowerTheTermCount) {
  Points s;
  Result r;
  // n is both input and output: 20 terms are requested and the number used comes back.
  int n = 20;
  const double* a = s.acc.data();
  ASSERT_EQ(s.Count(), 125);
  const int points = 30;
  ASSERT_EQ(IMPTrap([&] {
              GenWRational(s.L.data(), s.P.data(), s.H.data(), a, a, a, s.img1.data(), s.img2.data(), a, a, points, &n,
                           r.num1, r.den1, r.num2, r.den2, 5, 1e-9);
            }),
            1);
  // With the denominator constant fixed, 15 terms leave 15 + 14 = 29 unknowns per ratio, which 30
  // points can determine; 16 terms would need 31.
  EXPECT_EQ(n, 15);
  // Fifteen values written into each array, the rest untouched.
  for (double* out : {r.num1, r.den1, r.num2, r.den2}) {
    EXPECT_NE(out[14], 77.0);
    EXPECT_EQ(out[15], 77.0);
  }
}

TEST(GenWRational, ZeroAccuraciesCountAsOne) {
  Points s;
  // Noisy observations, so that the weights decide the result.
  for (int i = 0; i < s.Count(); ++i) s.img1[i] += 0.01 * std::sin(7.0 * i);
  std::vector<double> zeros(s.Count()), ones(s.Count());
  for (int i = 0; i < s.Count(); ++i) {
    // The two lists differ only at every third point, 0 against 1, while 2.5 elsewhere keeps the
    // weights uneven.
    zeros[i] = i % 3 == 0 ? 0.0 : 2.5;
    ones[i] = i % 3 == 0 ? 1.0 : 2.5;
  }
  Result a, b;
  int na = 6, nb = 6;
  ASSERT_EQ(IMPTrap([&] {
              GenWRational(s.L.data(), s.P.data(), s.H.data(), zeros.data(), zeros.data(), zeros.data(), s.img1.data(),
                           s.img2.data(), zeros.data(), zeros.data(), s.Count(), &na, a.num1, a.den1, a.num2, a.den2,
                           10, 1e-10);
              GenWRational(s.L.data(), s.P.data(), s.H.data(), ones.data(), ones.data(), ones.data(), s.img1.data(),
                           s.img2.data(), ones.data(), ones.data(), s.Count(), &nb, b.num1, b.den1, b.num2, b.den2, 10,
                           1e-10);
            }),
            1);
  for (int k = 0; k < 6; ++k) {
    // Exact equality is intended: if 0 is replaced by 1 before weighting, both calls do identical
    // arithmetic.
    EXPECT_EQ(a.num1[k], b.num1[k]) << k;
    EXPECT_EQ(a.den1[k], b.den1[k]) << k;
  }
  // The caller's accuracies are not squared in place.
  EXPECT_EQ(zeros[1], 2.5);
}

TEST(GenWRational, IterationCounts) {
  Points s;
  const double* a = s.acc.data();
  struct Case {
    int terms, limit, expected;
  } cases[] = {
      {10, 0, 1},  // a limit of 0 still makes one iteration
      {1, 10, 1},  // one term: only the last numerator coefficient changes, converged at once
  };
  for (const Case& c : cases) {
    Result r;
    // The call takes the term count by pointer and may lower it, so each case works on a copy.
    int n = c.terms, got = 0;
    ASSERT_EQ(IMPTrap([&] {
                got = GenWRational(s.L.data(), s.P.data(), s.H.data(), a, a, a, s.img1.data(), s.img2.data(), a, a,
                                   s.Count(), &n, r.num1, r.den1, r.num2, r.den2, c.limit, 1e-12);
              }),
              1);
    EXPECT_EQ(got, c.expected) << c.terms << " terms, limit " << c.limit;
  }
}

TEST(GenWRational, SizesThatCannotBeFittedAreErrors) {
  Points s;
  const double* a = s.acc.data();
  struct Case {
    int terms, points;
  } cases[] = {{21, 125}, {10, 0}, {0, 125}, {-3, 125}};
  for (const Case& c : cases) {
    Result r;
    int n = c.terms;
    EXPECT_EQ(IMPTrap([&] {
                GenWRational(s.L.data(), s.P.data(), s.H.data(), a, a, a, s.img1.data(), s.img2.data(), a, a, c.points,
                             &n, r.num1, r.den1, r.num2, r.den2, 5, 1e-9);
              }),
              0)
        << c.terms << " terms, " << c.points << " points";
    EXPECT_EQ(IMPErrno(), 100);
    // The marker is still there, so the error came before anything was written to the start of
    // num1.
    EXPECT_EQ(r.num1[0], 77.0);
  }
}

}  // namespace genwration_test
