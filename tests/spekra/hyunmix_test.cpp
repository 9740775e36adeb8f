// Spectral unmixing: exact mixtures on both paths, the non-negative path
// against scipy's nnls, the sum-to-one normalisation, the kept state
// reused without a rebuild, and a matrix too small to decompose.
#include "spekra/hyunmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hyunmix_test {

using hytest::Failure;

// Endmember rows the function can be handed (one spare row for the
// constraint).
struct Rows {
  std::vector<std::vector<float>> rows;
  std::vector<float*> ptrs;
  Rows(const std::vector<std::vector<float>>& bandRows, int endmembers) : rows(bandRows) {
    rows.emplace_back(static_cast<size_t>(endmembers), 0.0f);
    for (auto& r : rows) ptrs.push_back(r.data());
  }
  float** get() { return ptrs.data(); }
};

TEST(HYUnmixTest, ExactMixturesOnBothPaths) {
  for (int nonNeg : {0, 1}) {
    Rows a({{1, 0}, {0, 1}}, 2);
    float spectrum[3] = {0.3f, 0.7f, 0};
    float fractions[3] = {};
    ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 2, 0, nonNeg, 0, 1), 0);
    EXPECT_NEAR(fractions[0], 0.3f, 1e-6) << nonNeg;
    EXPECT_NEAR(fractions[1], 0.7f, 1e-6) << nonNeg;
    EXPECT_NEAR(fractions[2], 0.0f, 1e-6) << nonNeg;
    // The kept state serves the next pixel without a rebuild.
    spectrum[0] = 0.5f;
    spectrum[1] = 0.25f;
    ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 2, 0, nonNeg, 0, 0), 0);
    EXPECT_NEAR(fractions[0], 0.5f, 1e-6) << nonNeg;
    EXPECT_NEAR(fractions[1], 0.25f, 1e-6) << nonNeg;
  }
  // Three bands, two endmembers: the decomposition gives the least-squares
  // mixture of an inexact spectrum and its misfit.
  Rows a({{1, 2}, {3, 1}, {0, 1}}, 2);
  float spectrum[4] = {1, 2, 3, 0};
  float fractions[3];
  ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 3, 0, 0, 0, 1), 0);
  // Normal equations: [10 5; 5 6] f = [7 7].
  const double f0 = 7.0 / 35, f1 = 35.0 / 35;
  EXPECT_NEAR(fractions[0], f0, 1e-6);
  const double r0 = 1 * f0 + 2 * f1 - 1, r1 = 3 * f0 + f1 - 2, r2 = f1 - 3;
  EXPECT_NEAR(fractions[1], f1, 1e-5);
  EXPECT_NEAR(fractions[2], std::sqrt((r0 * r0 + r1 * r1 + r2 * r2) / 3), 1e-5);
}

TEST(HYUnmixTest, NegativeFractionsAndTheSumToOneRow) {
  {
    // On the non-negative path a fraction that would be negative is 0.
    Rows a({{1, 0}, {0, 1}}, 2);
    float spectrum[3] = {-0.3f, 0.7f, 0};
    float fractions[3];
    ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 2, 0, 1, 1, 1), 0);
    EXPECT_EQ(fractions[0], 0.0f);
    EXPECT_NEAR(fractions[1], 0.7f, 1e-6);
  }
  {
    // Identity endmembers: the constraint row is 2 (largest row sum 1 times
    // two bands) for each. A constraint element of 1.6 makes the mixture
    // sum to 0.8 exactly: 0.2 and 0.6, normalised to 0.25 and 0.75.
    Rows a({{1, 0}, {0, 1}}, 2);
    float spectrum[3] = {0.2f, 0.6f, 0};
    float fractions[3];
    ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 2, 1, 0, 0, 1), 0);
    EXPECT_EQ(spectrum[2], 2.0f);
    spectrum[2] = 1.6f;
    ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 2, 1, 0, 1, 0), 0);
    EXPECT_NEAR(fractions[0], 0.25f, 1e-6);
    EXPECT_NEAR(fractions[1], 0.75f, 1e-6);
    // Misfit over the bands only: (0.05, 0.15).
    EXPECT_NEAR(fractions[2], std::sqrt((0.05 * 0.05 + 0.15 * 0.15) / 2), 1e-6);
    // Every fraction at or below 1e-6: all become 0.
    spectrum[0] = spectrum[1] = spectrum[2] = 0.0f;
    ASSERT_EQ(get_endmember_fractions(a.get(), spectrum, fractions, 2, 2, 1, 0, 1, 0), 0);
    EXPECT_EQ(fractions[0], 0.0f);
    EXPECT_EQ(fractions[1], 0.0f);
  }
}

TEST(HYUnmixTest, ChecksOfTheDecomposition) {
  Rows a({{1, 0, 2}, {0, 1, 1}}, 3);
  float spectrum[3] = {1, 1, 0};
  float fractions[4];
  EXPECT_NE(Failure([&] {
              get_endmember_fractions(a.get(), spectrum, fractions, 3, 2, 0, 0, 0, 1);
            }).find("Inappropriately sized matrix in SVD\n"),
            std::string::npos);
  Rows b({{1, 0}, {0, 1}}, 2);
  ASSERT_EQ(get_endmember_fractions(b.get(), spectrum, fractions, 2, 2, 0, 0, 0, 1), 0);
  EXPECT_NE(Failure([&] {
              get_endmember_fractions(a.get(), spectrum, fractions, 3, 2, 0, 0, 0, 0);
            }).find("no endmember set of this size was built"),
            std::string::npos);
}

TEST(HYUnmixTest, NonNegativeAgreesWithScipy) {
  int status = -1;
  CommandOutput("/usr/bin/python3 -c 'import scipy.optimize' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "/usr/bin/python3 has no scipy";
  const int bands = 12, ends = 4;
  std::vector<std::vector<float>> rows(bands, std::vector<float>(ends));
  std::vector<float> spectrum(bands + 1);
  std::string matrix, rhs;
  for (int i = 0; i < bands; ++i) {
    for (int j = 0; j < ends; ++j) {
      rows[i][j] = static_cast<float>(0.5 + 0.45 * std::sin(1.7 * i + 2.3 * j + 0.3 * i * j));
      matrix += std::to_string(rows[i][j]) + (j + 1 < ends ? "," : ";");
    }
    spectrum[i] = static_cast<float>(0.3 * rows[i][0] - 0.2 * rows[i][1] + 0.6 * rows[i][3] + 0.05 * std::cos(i));
    rhs += std::to_string(spectrum[i]) + ",";
  }
  // The same decimal values on both sides.
  for (int i = 0; i < bands; ++i) {
    for (int j = 0; j < ends; ++j) rows[i][j] = std::stof(std::to_string(rows[i][j]));
    spectrum[i] = std::stof(std::to_string(spectrum[i]));
  }
  Rows a(rows, ends);
  std::vector<float> fractions(ends + 1);
  ASSERT_EQ(get_endmember_fractions(a.get(), spectrum.data(), fractions.data(), ends, bands, 0, 1, 0, 1), 0);
  const std::string out = CommandOutput(
      "/usr/bin/python3 -c 'import numpy as np; from scipy.optimize import nnls; "
      "a = np.array([[float(v) for v in r.split(\",\")] for r in \"" +
      matrix.substr(0, matrix.size() - 1) + "\".split(\";\")]); b = np.array([" + rhs +
      "]); x, r = nnls(a, b); print(*x, r / np.sqrt(len(b)))'");
  char* at = const_cast<char*>(out.c_str());
  for (int j = 0; j <= ends; ++j) EXPECT_NEAR(fractions[j], std::strtod(at, &at), 1e-5) << j << " " << out;
  EXPECT_EQ(fractions[1], 0.0f) << "the second endmember is pushed below zero";
}

}  // namespace hyunmix_test
