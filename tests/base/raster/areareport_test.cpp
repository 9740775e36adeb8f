// The area report and the area cross tabulation read back from the text
// they write: counts and association coefficients against scipy's
// contingency tables, no-data classes labelled, a single row class giving
// T and V of 0, and class descriptions in the area report.
#include "base/raster/areareport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace areareport_test {

namespace {

// Two 8-bit class channels of width x height, pixels of 10 x 10 metres.
class Classes {
 public:
  // Lays the image with its lower left corner at 0, 0: the top edge is 10 * height, as rows step
  // down by 10 metres. The directory is held by reference, so the TempDir must outlive this
  // object; the tests declare it first. EXPECT is used because ASSERT needs a return, which a
  // constructor does not allow.
  Classes(const TempDir& dir, int width, int height) : dir_(dir), width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("c.zyq").c_str(), width, height, 2, 0, 0, 0, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 10.0 * height, 10, -10, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
  }
  ~Classes() { GDBClose(fp_); }
  // The destructor closes the file, so a copy would close it a second time.
  Classes(const Classes&) = delete;
  Classes& operator=(const Classes&) = delete;
  // Needs width * height values, 240 for a 24 x 10 image. They are taken by value, which gives the
  // call a writable buffer.
  void Put(int channel, std::vector<float> values) {
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, values.data(), width_, height_, 1, &channel);
  }
  // Runs the report into a file and answers its text.
  std::string Run(AreaReportBase& op, std::vector<int> channels, const char* units = "Hectares") {
    // The name is fixed, so a second run in the same directory overwrites the first report.
    const std::string path = dir_.file("report.txt");
    FILE* out = DKOpen(path.c_str(), 4, "w");
    EXPECT_NE(out, nullptr);
    // Order matters for the cross tabulation: the first channel gives the rows, the second the
    // columns.
    for (int c : channels) op.SetLayer(fp_, LAYERDEF_IMAGE, c, 0);
    op.SetUnits(units);
    op.SetOutput(out, 140, -1);
    const int ok = op.Run();
    // Closed before reading back, so that buffered text has reached the file.
    DKClose(out);
    EXPECT_EQ(ok, 1) << IMPErrString();
    return ReadFile(path);
  }
  FILE* fp() const { return fp_; }

 private:
  const TempDir& dir_;
  int width_, height_;
  FILE* fp_ = nullptr;
};

// Answers what follows head on the first line that begins with it, or an empty string if none
// does. The heads passed in include the padding, so the answer starts at the number.
std::string LineAfter(const std::string& text, const std::string& head) {
  for (const std::string& line : TextLines(text))
    if (line.rfind(head, 0) == 0) return line.substr(head.size());
  return "";
}

// The count line of every row block: the row class, then its counts and
// its total.
std::vector<std::vector<long>> CountRows(const std::string& text) {
  std::vector<std::vector<long>> rows;
  const std::vector<std::string> lines = TextLines(text);
  for (size_t k = 2; k < lines.size(); ++k) {
    // A count line is recognised by a blank line before it and a digit at its start, which passes
    // over headings and class names.
    if (!lines[k - 1].empty() || lines[k].empty() || lines[k][0] < '0' || lines[k][0] > '9') continue;
    std::istringstream in(lines[k]);
    std::vector<long> row;
    // Stops at the first word that is not a whole number; "7 2 2 4" gives class 7, counts 2 and 2,
    // total 4.
    for (long v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(AreaCrossTabTest, CountsAndCoefficientsEqualScipy) {
  TempDir dir;
  const int w = 24, h = 10;
  Classes c(dir, w, h);
  // A fixed seed gives the same pixels on each run.
  std::mt19937 random(291);
  std::vector<float> a(w * h), b(w * h);
  for (int k = 0; k < w * h; ++k) {
    a[k] = static_cast<float>(1 + random() % 3);
    // Ties the second channel to the first, so the coefficients are well away from 0: class 1 goes
    // to 1 or 2, class 2 to 2 or 3, class 3 to 3 or 0.
    b[k] = static_cast<float>((static_cast<int>(a[k]) + random() % 2) % 4);  // 0 is no-data
  }
  c.Put(1, a);
  c.Put(2, b);
  GDBSetMetaDataEntry(c.fp(), 2, 2, "NO_DATA_VALUE", "0");
  GDBSetMetaDataEntry(c.fp(), 2, 1, "Class_2_Name", "Forest");
  AreaCrossTAB op;
  const std::string report = c.Run(op, {1, 2});
  ASSERT_EQ(report.rfind("AREA CROSS TABULATION \n\n", 0), 0u) << report;
  // The no-data column is tallied and named; the row names come from the
  // row channel's class names.
  EXPECT_NE(report.find("  No Data    "), std::string::npos) << report;
  EXPECT_NE(report.find("\nForest    "), std::string::npos) << report;

  std::ostringstream script;
  // Prints chi-square and the three coefficients on one line, then for each row class its number,
  // counts and total, the same shape CountRows answers. The contingency coefficient is computed by
  // hand as sqrt(chi / (chi + n)). The 0 column stays in the table, as it does in the report.
  script << "import numpy\nfrom scipy.stats.contingency import crosstab, association\n"
         << "from scipy.stats import chi2_contingency\na = numpy.array([";
  for (float v : a) script << v << ",";
  script << "])\nb = numpy.array([";
  for (float v : b) script << v << ",";
  script << "])\n(r, k), t = crosstab(a, b)\n"
         << "chi = chi2_contingency(t, correction=False)[0]\n"
         << "print('%.12f %.4f %.4f %.4f' % (chi, (chi / (chi + t.sum())) ** 0.5,"
         << " association(t, method='tschuprow'), association(t, method='cramer')))\n"
         << "for i in range(len(r)): print(int(r[i]), ' '.join(str(x) for x in t[i]), t[i].sum())\n";
  const std::string oracle = GdalPython(dir, script.str());
  std::istringstream answer(oracle);
  double chi = 0;
  std::string contingency, tschuprow, cramer;
  // Chi-square is read as a number for a close comparison; the others stay text, to be matched
  // with the report's four decimals.
  ASSERT_TRUE(answer >> chi >> contingency >> tschuprow >> cramer) << oracle;
  double gotChi = 0, gotC = 0, gotT = 0, gotV = 0;
  op.GetCoefficents(&gotChi, &gotC, &gotT, &gotV);
  EXPECT_NEAR(gotChi, chi, 1e-9);
  EXPECT_EQ(LineAfter(report, "Contingency Coefficient           "), contingency);
  EXPECT_EQ(LineAfter(report, "Tschuprow's T                     "), tschuprow);
  EXPECT_EQ(LineAfter(report, "Cramer's V                        "), cramer);
  std::vector<std::vector<long>> expected;
  for (std::string line; std::getline(answer, line);) {
    std::istringstream in(line);
    std::vector<long> row;
    for (long v; in >> v;) row.push_back(v);
    // The first getline picks up the empty rest of the coefficient line, which must not become a
    // row.
    if (!row.empty()) expected.push_back(row);
  }
  ASSERT_EQ(expected.size(), 3u) << oracle;
  EXPECT_EQ(CountRows(report), expected) << report;
  // Pixel areas of 100 square metres in hectares.
  EXPECT_NE(report.find("Area (Hectares)\n"), std::string::npos);
  char totals[64];
  std::snprintf(totals, sizeof totals, "%13.0f\n", static_cast<double>(w * h));
  EXPECT_NE(report.find(totals), std::string::npos) << report;
}

TEST(AreaCrossTabTest, OneRowClassGivesNoAssociation) {
  TempDir dir;
  Classes c(dir, 4, 1);
  c.Put(1, {7, 7, 7, 7});
  c.Put(2, {1, 2, 1, 2});
  AreaCrossTAB op;
  const std::string report = c.Run(op, {1, 2});
  EXPECT_EQ(LineAfter(report, "Tschuprow's T                     "), "0.0000");
  EXPECT_EQ(LineAfter(report, "Cramer's V                        "), "0.0000");
  EXPECT_EQ(CountRows(report), (std::vector<std::vector<long>>{{7, 2, 2, 4}}));
}

TEST(AreaCrossTabTest, IdenticalInputsOfTwoEqualClasses) {
  TempDir dir;
  Classes c(dir, 4, 1);
  c.Put(1, {1, 2, 1, 2});
  c.Put(2, {1, 2, 1, 2});
  AreaCrossTAB op;
  const std::string report = c.Run(op, {1, 2});
  double chi = 0, cc = 0, t = 0, v = 0;
  op.GetCoefficents(&chi, &cc, &t, &v);
  // Both diagonal cells hold 2 and the others 0, against 1 expected in each, so chi-square is 4
  // times 1. With 4 pixels that gives C = sqrt(4 / 8) and T = V = sqrt(4 / 4).
  EXPECT_DOUBLE_EQ(chi, 4);
  EXPECT_DOUBLE_EQ(cc, std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(t, 1);
  EXPECT_DOUBLE_EQ(v, 1);
}

TEST(AreaReportTest, ClassesWithDescriptionsSharesAndAreas) {
  TempDir dir;
  Classes c(dir, 4, 1);
  c.Put(1, {3, 1, 3, 3});
  GDBSetMetaDataEntry(c.fp(), 2, 1, "Class_3_Desc", "Water");
  AreaReport op;
  const std::string report = c.Run(op, {1});
  ASSERT_EQ(report.rfind("Area Report\n\n", 0), 0u) << report;
  EXPECT_NE(report.find("Mask Layer    : None\n\n"), std::string::npos);
  char one[128], three[128];
  // Columns are value, percent, running percent, pixels and hectares; one pixel of 100 square
  // metres is 0.01. A value without a description is padded to 46 columns, the width of the
  // number, text and gaps in the line for class 3 (3 + 1 + 40 + 2).
  std::snprintf(one, sizeof one, "%-46d%9.2f  %7.2f %11.0lf%15.2lf", 1, 25.0, 25.0, 1.0, 0.01);
  std::snprintf(three, sizeof three, "%-3d %-40s  %9.2f  %7.2f %11.0lf%15.2lf", 3, "Water", 75.0, 100.0, 3.0, 0.03);
  // Whole lines are compared, so a shifted column fails as well as a wrong figure.
  const std::vector<std::string> lines = TextLines(report);
  EXPECT_NE(std::find(lines.begin(), lines.end(), one), lines.end()) << report;
  EXPECT_NE(std::find(lines.begin(), lines.end(), three), lines.end()) << report;
  char total[128];
  std::snprintf(total, sizeof total, "Total of %3d values                              100.00         %12.0lf%15.2lf",
                2, 4.0, 0.04);
  EXPECT_NE(std::find(lines.begin(), lines.end(), total), lines.end()) << report;
}

TEST(AreaReportTest, WrongInputCountsAreRefused) {
  TempDir dir;
  Classes c(dir, 2, 1);
  const std::string path = dir.file("r.txt");
  FILE* out = DKOpen(path.c_str(), 4, "w");
  AreaReport report;
  report.SetLayer(c.fp(), LAYERDEF_IMAGE, 1, 0);
  report.SetLayer(c.fp(), LAYERDEF_IMAGE, 2, 0);
  report.SetOutput(out, 140, -1);
  // Run reports a wrong layer count by raising an error. IMPTrapHere catches it and answers false,
  // and the message is then read from IMPErrString.
  EXPECT_FALSE(IMPTrapHere([&] { report.Run(); }));
  EXPECT_NE(std::string(IMPErrString()).find("Must specifiy only 1 raster input layers"), std::string::npos);
  AreaCrossTAB cross;
  cross.SetLayer(c.fp(), LAYERDEF_IMAGE, 1, 0);
  cross.SetOutput(out, 140, -1);
  EXPECT_FALSE(IMPTrapHere([&] { cross.Run(); }));
  EXPECT_NE(std::string(IMPErrString()).find("Must specifiy just 2 raster input layers"), std::string::npos);
  // Both reports were given this file, so it is closed once, after the second has run.
  DKClose(out);
}

}  // namespace areareport_test
