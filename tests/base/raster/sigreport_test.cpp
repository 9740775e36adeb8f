// The classification report on small coded files: its column blocks, the
// places of the null codes, the accuracy and kappa sections, and kappa
// against scikit-learn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/raster/sigclassify.h"
#include "classify_testutil.h"

namespace sigreport_test {

namespace {

using classifytest::BandFile;

// The search resumes one character after each hit, so overlapping matches would count as well.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The report of classified codes against training codes, with one
// signature per code 1 ... 20 named "C<code>".
std::string ReportOf(const std::vector<int32_t>& classified, const std::vector<float>& training) {
  // All pixels lie on a single line: the classified codes go in as the output codes and the
  // training codes as a float band.
  BandFile file(static_cast<int>(classified.size()), 1, 1);
  file.PutCodes(classified);
  file.PutBands(training);
  std::vector<classifytest::SigPtr> owned;
  std::vector<SigRecord*> sigs;
  // All twenty signatures exist whether or not their code occurs, so the report has to pick out
  // the codes it finds.
  for (int code = 1; code <= 20; ++code) {
    owned.emplace_back(SigCreate());
    // Name is a C string on the heap, so the old one is freed before strdup provides its
    // replacement.
    free(owned.back()->Name);
    owned.back()->Name = strdup(("C" + std::to_string(code)).c_str());
    owned.back()->Encoding = code;
    sigs.push_back(owned.back().get());
  }
  SigClassifyOptions o = file.Options(sigs, 1);
  // No classifier runs here, so the total has to be filled in by hand.
  o.classCounts[SIG_COUNT_TOTAL] = static_cast<int>(classified.size());
  char* text = SigClassifyReport(&o, 2);
  return TakeText(text);
}

}  // namespace

TEST(SigReport, Sections) {
  struct Case {
    int codes;
    size_t blocks;
  } cases[] = {{11, 2}, {19, 3}, {9, 1}};
  // The block counts fit nine codes to a block: 9 fill one, 11 need a second and 19 a third. The
  // column header is repeated in each block, which is what gets counted.
  for (const Case& c : cases) {
    std::vector<int32_t> classified;
    std::vector<float> training;
    for (int i = 1; i <= c.codes; ++i) classified.push_back(i), training.push_back(1);
    const std::string text = ReportOf(classified, training);
    EXPECT_EQ(c.blocks, Occurrences(text, "Name        Code    Pixels")) << c.codes << "\n" << text;
  }

  // Training code 0 has a site but no row; a classified 0 in a site comes
  // last, as NULL with code 0.
  std::string text = ReportOf({1, 0, 2, 1, 3}, {0, 1, 1, 1, 0});
  EXPECT_NE(std::string::npos, text.find("SUBTOTALIZATION REPORT for Training Site: NULL      code: 0\n")) << text;
  const size_t matrix = text.find("CONFUSION MATRIX");
  // Cut at the kappa heading so that a row found elsewhere in the report cannot satisfy or spoil
  // the checks.
  const std::string rows = text.substr(matrix, text.find("KAPPA") - matrix);
  EXPECT_NE(std::string::npos, rows.find("\nC1           1           3")) << rows;
  EXPECT_EQ(std::string::npos, rows.find("   0           2")) << "no matrix row for code 0\n" << rows;
  const size_t site1 = text.find("Training Site: C1");
  // Must hold before the slice below, as substr throws when given npos.
  ASSERT_NE(std::string::npos, site1);
  const std::string site = text.substr(site1, text.find("Totals", site1) - site1);
  EXPECT_NE(std::string::npos, site.find("C1            1          1     33.33     20.00\n")) << site;
  EXPECT_NE(std::string::npos, site.find("C2            2          1     33.33     20.00\nNULL"
                                         "          0          1     33.33     20.00\n"))
      << site;
  EXPECT_NE(std::string::npos, text.find("Average accuracy = 33.33 %\n")) << text;

  // No training code among the classified codes: no accuracy, still kappa.
  text = ReportOf({4, 5, 4}, {1, 2, 2});
  EXPECT_EQ(std::string::npos, text.find("accuracy")) << text;
  EXPECT_NE(std::string::npos, text.find("KAPPA COEFFICIENT = ")) << text;
  EXPECT_NE(std::string::npos, text.find(" 90% ")) << text;
}

TEST(SigReport, KappaAgreesWithScikitLearn) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import sklearn.metrics' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-sklearn is not installed";
  std::mt19937 rng(1872);
  std::uniform_int_distribution<int> code(1, 4), noise(0, 9);
  std::vector<int32_t> classified;
  std::vector<float> training;
  std::string truth, guess;
  for (int i = 0; i < 120; ++i) {
    // About three pixels in ten draw a new code, which may equal the old one, so roughly 78
    // percent agree. Kappa then lies well away from both 0 and 1.
    const int t = code(rng), c = noise(rng) < 3 ? code(rng) : t;
    training.push_back(static_cast<float>(t));
    classified.push_back(c);
    truth += std::to_string(t) + ",";
    guess += std::to_string(c) + ",";
  }
  const std::string text = ReportOf(classified, training);
  const size_t at = text.find("KAPPA COEFFICIENT = ");
  ASSERT_NE(std::string::npos, at) << text;
  // 20 is the length of the label just searched for; atof stops at the first character after the
  // number.
  const double kappa = std::atof(text.c_str() + at + 20);
  const std::string expected =
      CommandOutput("/usr/bin/python3 -c 'from sklearn.metrics import cohen_kappa_score as k; print(k([" + truth +
                    "], [" + guess + "]))'");
  // The tolerance covers rounding in the printed text: a value cut to five decimals can be off by
  // up to 5e-6.
  EXPECT_NEAR(std::atof(expected.c_str()), kappa, 6e-6) << text;
}

}  // namespace sigreport_test
