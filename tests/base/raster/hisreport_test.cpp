// Histogram reports: the bin table, the character chart's columns and
// statistics, and the PostScript chart rendered by Ghostscript.
#include "base/raster/hisreport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"

namespace hisreport_test {

TEST(HisReportTest, BinTable) {
  const int32_t counts[3] = {4, 0, 17};
  EXPECT_EQ(WrittenText([&](FILE* f) { PrintHisData(f, counts, 3, 0, 0.5); }),
            "0.000000\t4\n0.500000\t0\n1.000000\t17\n");
}

// The 64 columns of the chart (characters 9 to 72 of the 31 row lines
// under the frame line).
std::vector<std::string> Columns(const std::string& chart) {
  const std::vector<std::string> lines = TextLines(chart);
  size_t frame = 0;
  while (frame < lines.size() && lines[frame].find(std::string(64, '-') + "+") == std::string::npos) ++frame;
  std::vector<std::string> rows;
  for (size_t i = frame + 1; i < lines.size() && rows.size() < 31; ++i) rows.push_back(lines[i].substr(9, 64));
  return rows;
}

std::string Ascii(const std::vector<int32_t>& counts, double binSize, double countMin, double countMax, int stats,
                  const char* title = "Title") {
  return WrittenText([&](FILE* f) {
    PrintHisASCII(f, counts.data(), static_cast<int>(counts.size()), 0, binSize, 1000, 1, 255, 120.5, 30.25, 118,
                  countMin, countMax, 0, 255, title, "Grey", "Count", stats);
  });
}

// 256 bins make 64 columns of 4-bin means; a mean under one row shows its
// tenths as a digit.
TEST(HisReportTest, CharacterChartColumns) {
  std::vector<int32_t> counts(256);
  for (int b = 0; b < 256; ++b) counts[b] = 10 * ((b / 4) % 32) + (b % 4 < 2 ? -2 : 2);
  counts[0] = counts[1] = counts[2] = counts[3] = 0;
  const std::string chart = Ascii(counts, 1, 0, 310, 2);
  const std::vector<std::string> rows = Columns(chart);
  ASSERT_EQ(rows.size(), 31u);
  for (int c = 0; c < 64; ++c) {
    int stars = 0;
    for (const std::string& row : rows) stars += row[c] == '*';
    EXPECT_EQ(stars, c % 32) << c;
  }
  EXPECT_EQ(rows[30][0], '0');
  EXPECT_EQ(chart.find("Statistics"), std::string::npos);  // bPrintStats 2
  const std::string withStats = Ascii(counts, 1, 0, 310, 1);
  EXPECT_NE(withStats.find("     Number of Pixels:           1000    Median Value:               118.00\n"),
            std::string::npos);
  // A title of 80 characters starts at the margin, a short one is centred.
  EXPECT_NE(Ascii(counts, 1, 0, 310, 0, std::string(80, 'T').c_str()).find("\n" + std::string(80, 'T') + "\n"),
            std::string::npos);
  EXPECT_NE(chart.find("\n" + std::string(37, ' ') + "Title\n"), std::string::npos);
}

// Equal count limits or a bin size of 0 leave the chart empty.
TEST(HisReportTest, EmptyCharts) {
  std::vector<int32_t> counts(16, 5);
  for (const std::string& chart : {Ascii(counts, 1, 5, 5, 0), Ascii(counts, 0, 0, 10, 0)}) {
    const std::vector<std::string> rows = Columns(chart);
    ASSERT_EQ(rows.size(), 31u);
    for (const std::string& row : rows) EXPECT_EQ(row, std::string(64, ' '));
  }
}

// The page passes Ghostscript and its pixels show the bars where the
// histogram puts them; the font procedure is defined once.
TEST(HisReportTest, PostScriptChartRendersItsBars) {
  int status = 0;
  CommandOutput("command -v gs >/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  TempDir dir;
  const std::string eps = dir.file("his.eps"), ppm = dir.file("his.ppm");
  const int32_t counts[4] = {10, 0, 5, 20};
  FILE* f = std::fopen(eps.c_str(), "w");
  ASSERT_NE(f, nullptr);
  PrintHisPS(f, counts, 4, 0, 1, 35, 0, 3, 1.2, 0.9, 1, 0, 10, 0, 3, 8.5, 11, 8.5, 11, 0, "A (histogram)", "Grey",
             "Count", 1, 1);
  std::fclose(f);
  const std::string ps = ReadFile(eps);
  size_t n = 0;
  for (size_t at = ps.find("Define cf procedure"); at != std::string::npos; at = ps.find("Define cf procedure", at + 1))
    ++n;
  EXPECT_EQ(n, 1u);
  CommandOutput("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r72 -g612x792 -sOutputFile=" + ShellWord(ppm) + " " +
                ShellWord(eps));
  const std::string image = ReadFile(ppm);
  // "P6", comment lines, "612 792", "255", then the pixels.
  const size_t size = image.find("\n612 792\n255\n");
  ASSERT_EQ(image.rfind("P6\n", 0), 0u);
  ASSERT_NE(size, std::string::npos);
  const size_t header = size + std::strlen("\n612 792\n255\n");
  ASSERT_EQ(image.size(), header + 612 * 792 * 3);
  const auto dark = [&](int x, int y) { return static_cast<unsigned char>(image[header + (y * 612 + x) * 3]) < 128; };
  // Graph 428.4 × 396 points from (123.0, 130.7); bars 107.1 wide.
  struct Probe {
    int x, y;
  } probes[] = {{176, 300}, {176, 520}, {283, 300}, {283, 520}, {390, 300}, {390, 450}, {497, 200}, {497, 140}};
  const bool expected[] = {true, true, false, false, false, true, true, true};
  for (size_t i = 0; i < std::size(probes); ++i)
    EXPECT_EQ(dark(probes[i].x, probes[i].y), expected[i]) << probes[i].x << "," << probes[i].y;
  const std::string text =
      CommandOutput("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- " + ShellWord(eps));
  EXPECT_NE(text.find("A (histogram)"), std::string::npos) << text;
}

}  // namespace hisreport_test
