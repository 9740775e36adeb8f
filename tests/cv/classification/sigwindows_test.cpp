// The training-site editor's analysis windows: separability against a
// numpy transcription of both measures, the statistics window's texts and
// formats, the scatter window's ellipses and per-window marks, and the
// class histograms' bars, grid, percentage and single window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/matrix.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "cv/classification/classhist.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/scatterplotjt.h"
#include "cv/classification/session.h"
#include "cv/classification/sigobject.h"
#include "cv/classification/sigseparability.h"
#include "cv/classification/sigstats.h"
#include "cv/classification/trainp.h"
#include "testsupport.h"
#include "trainingeditor.h"
#include "wux/label.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace sigwindows_test {

using trainingeditor::Editor;

// A record over channels 1 to n with the given means and full covariance;
// the determinant and the factor U (U'U the inverse) follow from it.
SigRecord* Record(const std::vector<double>& mean, const std::vector<double>& covariance, int samples) {
  const int n = static_cast<int>(mean.size());
  SigRecord* r = SigCreate();
  r->Samples = samples;
  r->Channels = n;
  std::vector<double> inverse = covariance;
  double det = 0;
  MatrixInv(inverse.data(), n, &det);
  r->Determinant = det;
  // The inverse as L L' (Cholesky); U = L'.
  std::vector<double> l(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = inverse[i * n + j];
      for (int k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
      l[i * n + j] = i == j ? std::sqrt(s) : s / l[j * n + j];
    }
  int k = 0;
  for (int i = 0; i < n; ++i) {
    r->ChannelList[i] = i + 1;
    r->Mean[i] = mean[i];
    r->StdDev[i] = std::sqrt(covariance[i * n + i]);
    for (int j = i; j < n; ++j, ++k) {
      r->Covariance[k] = covariance[i * n + j];
      r->ICovariance[k] = l[j * n + i];
    }
  }
  return r;
}

std::vector<double> Diagonal(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

// A custom signature, or one taken as computed from training pixels.
TYRNClassInfo* ClassWith(Editor& e, int value, const char* name, SigRecord* record, bool custom = true) {
  TYRNClassInfo* c = e.session->GetClassList()->AddClass(value, 1);
  if (!c) return nullptr;
  c->SetName(name, 1);
  c->GetSigObject()->SetSignature(record);
  if (custom)
    c->GetSigObject()->SetCustom(1);
  else
    c->GetSigObject()->SetValid(1);
  e.Pump();
  return c;
}

// Both measures of every pair, from a fresh window.
struct Measures {
  TYRNSignatureSeparability* window = nullptr;
  std::vector<SeparabilityPair> pairs[2];
};
Measures Separabilities(Editor& e) {
  Measures m;
  m.window = OpenSignatureSeparability(e.session);
  if (!m.window) return m;
  for (int measure : {1, 0}) {
    m.window->SetMeasure(measure);
    m.window->FillCells();
    m.pairs[measure] = m.window->GetPairs(measure);
  }
  return m;
}

// Identical signatures give 0 in both measures and are the minimum pair;
// far ones come close to 2 without passing it; the NULL and tied classes
// are not compared; a covariance determinant below 1 (but above 0) gives
// its true value, not the 2.0 of a singular class.
TEST(SignatureSeparability, TheMeasuresAndTheirEdges) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    const std::vector<double> wide = {4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2};
    ClassWith(e, 1, "Forest", Record({50, 60, 70}, wide, 40));
    ClassWith(e, 2, "Forest too", Record({50, 60, 70}, wide, 40));
    ClassWith(e, 3, "Water", Record({200, 10, 240}, Diagonal(2, 2, 2), 40));
    ClassWith(e, 255, "Tied", Record({9, 9, 9}, Diagonal(1, 1, 1), 40));
    Measures m = Separabilities(e);
    ASSERT_NE(m.window, nullptr);
    EXPECT_EQ(m.window->GetClassCount(), 3) << "the tied class is not compared";
    for (int measure : {0, 1}) {
      SCOPED_TRACE(measure);
      ASSERT_EQ(m.pairs[measure].size(), 3u);
      // Pair order: (2,1), (3,1), (3,2) by position.
      EXPECT_NEAR(m.pairs[measure][0].separability, 0.0, 1e-12);
      EXPECT_STREQ(m.pairs[measure][0].firstName, "Forest too");
      EXPECT_STREQ(m.pairs[measure][0].secondName, "Forest");
      for (size_t p = 1; p < 3; ++p) {
        EXPECT_GT(m.pairs[measure][p].separability, 1.99);
        EXPECT_LE(m.pairs[measure][p].separability, 2.0);
      }
      int low = -1, high = -1;
      m.window->GetMinimumPair(measure, &low, &high);
      EXPECT_EQ(low, 0);
      EXPECT_EQ(high, 1);
      EXPECT_NEAR(m.window->GetMinimum(measure), 0.0, 1e-12);
    }
    // The summary names the least separable pair in full.
    m.window->SetMeasure(0);
    const std::string summary = m.window->SummaryText();
    EXPECT_NE(summary.find("Separability Measure: Bhattacharrya Distance"), std::string::npos) << summary;
    EXPECT_NE(summary.find("(Forest,Forest too)"), std::string::npos) << summary;
    m.window->DestroyNow();

    // Small covariances: determinants 0.125 and 0.216.
    e.session->GetClassList()->DeleteAllClasses();
    e.Pump();
    ClassWith(e, 1, "Tight", Record({10, 10, 10}, Diagonal(0.5, 0.5, 0.5), 40));
    ClassWith(e, 2, "Tighter", Record({10.5, 10, 10}, Diagonal(0.6, 0.6, 0.6), 40));
    Measures small = Separabilities(e);
    ASSERT_EQ(small.pairs[0].size(), 1u);
    // B = 0.25^2/0.55/8 + (3 ln 0.55)/2 - (3 ln 0.5)/4 - (3 ln 0.6)/4
    const double b = 0.25 / 0.55 / 8 + 1.5 * std::log(0.55) - 0.75 * std::log(0.5) - 0.75 * std::log(0.6);
    EXPECT_NEAR(small.pairs[0][0].separability, 2 * (1 - std::exp(-b)), 1e-12);
    EXPECT_LT(small.pairs[0][0].separability, 1.0);
    small.window->DestroyNow();
  });
}

// Four classes of full covariances: both measures equal a numpy
// transcription of their formulas; the report in matrix mode names all
// classes in its header and holds the lower triangle.
TEST(SignatureSeparability, BothMeasuresMatchNumpy) {
  if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) GTEST_SKIP() << "needs python3-numpy";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    const char* names[] = {"Alpha", "Beta", "Gamma", "Delta"};
    std::string records;
    for (int c = 0; c < 4; ++c) {
      const double s = 1.0 + c * 0.7;
      const std::vector<double> mean = {20.0 + 3 * c, 30.0 - 2 * c * c, 40.0 + c};
      const std::vector<double> cov = {4 * s, 0.8 * c, 0.3, 0.8 * c, 2 + s, -0.4 * s, 0.3, -0.4 * s, 3 / s};
      SigRecord* r = Record(mean, cov, 50);
      char line[512];
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g", r->Determinant, mean[0], mean[1], mean[2]);
      records += line;
      for (int k = 0; k < 6; ++k) {
        std::snprintf(line, sizeof line, " %.17g", r->Covariance[k]);
        records += line;
      }
      for (int k = 0; k < 6; ++k) {
        std::snprintf(line, sizeof line, " %.17g", r->ICovariance[k]);
        records += line;
      }
      records += "\n";
      ClassWith(e, c + 1, names[c], r);
    }
    WriteFile(dir.file("records.txt"), records);
    WriteFile(dir.file("oracle.py"), R"(import numpy as np, sys
R = np.loadtxt(sys.argv[1], ndmin=2)
iu = np.triu_indices(3)
def full(p):
    m = np.zeros((3, 3)); m[iu] = p; return m + np.triu(m, 1).T
cls = []
for r in R:
    C = full(r[4:10]); U = np.zeros((3, 3)); U[iu] = r[10:16]
    cls.append((r[0], r[1:4], C, U.T @ U))
out = []
for i in range(1, len(cls)):
    for j in range(i):
        di, mi, Ci, Ai = cls[i]; dj, mj, Cj, Aj = cls[j]
        d = mi - mj
        D = 0.5 * (np.trace(Aj @ Ci) + np.trace(Ai @ Cj) - 6 + d @ (Ai + Aj) @ d)
        M = (Ci + Cj) / 2
        B = d @ np.linalg.inv(M) @ d / 8 + np.log(np.linalg.det(M)) / 2 - np.log(di) / 4 - np.log(dj) / 4
        out.append('%.17g %.17g' % (2 * (1 - np.exp(-B)), 2 * (1 - np.exp(-D / 8))))
print('\n'.join(out))
)");
    const std::string oracle = CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py")) + " " +
                                             ShellWord(dir.file("records.txt")) + " 2>&1");
    Measures m = Separabilities(e);
    ASSERT_NE(m.window, nullptr);
    ASSERT_EQ(m.pairs[0].size(), 6u);
    std::istringstream in(oracle);
    for (size_t p = 0; p < 6; ++p) {
      double b = -1, d = -1;
      in >> b >> d;
      ASSERT_TRUE(in) << oracle;
      EXPECT_NEAR(m.pairs[0][p].separability, b, 1e-9) << p;
      EXPECT_NEAR(m.pairs[1][p].separability, d, 1e-9) << p;
    }
    // Sorted by separability, then the other tab shows the same order.
    m.window->SetMeasure(1);
    m.window->SetMode(TYRNSignatureSeparability::kSortedList);
    m.window->SortPairs(2);
    m.window->SetMeasure(0);
    const std::vector<SeparabilityPair>& sorted = m.window->GetPairs(0);
    for (size_t p = 1; p < sorted.size(); ++p) EXPECT_LE(sorted[p - 1].separability, sorted[p].separability);
    m.window->SetMode(TYRNSignatureSeparability::kMatrix);
    const std::string path = dir.file("report.txt");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    m.window->WriteReport(file);
    std::fclose(file);
    const std::string report = ReadFile(path);
    EXPECT_NE(
        report.find("  |                |  Alpha         |  Beta          |  Gamma         |  Delta         |  \n"),
        std::string::npos)
        << report;
    char row[128];
    std::snprintf(row, sizeof row, "  |  Beta          |  %12.6f  |  \n", m.window->GetPairs(0)[0].separability);
    EXPECT_NE(report.find(row), std::string::npos) << report;
    m.window->DestroyNow();
  });
}

std::string Cell(YXTTable* table, int column, int row) {
  YXTCell_t* cell = table->GetYXTCell(column, row);
  return cell && cell->text ? cell->text : "";
}
bool Red(YXTTable* table, int column, int row) {
  YXTCell_t* cell = table->GetYXTCell(column, row);
  return cell && cell->foreground && *cell->foreground == XOMColor(255, 0, 0);
}

// The sample line of the general tab: red and "too small" while the
// samples do not exceed the channels; a channel without spread has no
// correlation; covariances of 250000 are shown in exponent form.
TEST(SignatureStatistics, SampleTextCorrelationsAndFormats) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    TYRNClassInfo* few = ClassWith(e, 1, "Few", Record({1, 2, 3}, Diagonal(1, 2, 3), 3), false);
    TYRNClassInfo* enough = ClassWith(e, 2, "Enough", Record({1, 2, 3}, Diagonal(1, 2, 3), 4), false);
    SigRecord* flat = Record({1, 2, 3}, Diagonal(250000, 2, 3), 9);
    flat->StdDev[1] = 0;
    flat->Covariance[1] = 0.5;  // channel 1 to 2, though channel 2 has no spread
    TYRNClassInfo* wide = ClassWith(e, 3, "Wide", flat);
    ASSERT_TRUE(few && enough && wide);
    TYRNSignatureStats* stats = OpenSignatureStats(e.session);
    ASSERT_NE(stats, nullptr);
    YXTTable* general = stats->GetGeneralTable();
    struct Case {
      TYRNClassInfo* shown;
      const char* text;
      bool red;
    } cases[] = {{few, "Samples: 3 - Sample Size is too small.", true}, {enough, "Samples: 4", false}};
    for (const Case& c : cases) {
      e.session->GetClassList()->SetCurrentClass(c.shown);
      e.Pump();
      stats->FillGeneral();
      EXPECT_EQ(Cell(general, 0, 3), c.text);
      EXPECT_EQ(Red(general, 0, 3), c.red) << c.text;
      EXPECT_EQ(Cell(general, 1, 1), "2");
    }
    e.session->GetClassList()->SetCurrentClass(wide);
    e.Pump();
    stats->FillMatrices();
    YXTTable* matrices = stats->GetMatrixTable();
    EXPECT_EQ(matrices->GetRows(), 4 * 3 + 8);
    EXPECT_EQ(Cell(matrices, 0, 0), "Class Correlation Matrix");
    // Row 2 of the correlation (channel 2) and column 1 hold 0.
    EXPECT_EQ(Cell(matrices, 0, 2), "  0.0000000  ");
    EXPECT_EQ(Cell(matrices, 1, 2), "  0.0000000  ");
    EXPECT_EQ(Cell(matrices, 1, 3), "  0.0000000  ");
    EXPECT_EQ(Cell(matrices, 0, 5), "Class Covariance Matrix");
    EXPECT_EQ(Cell(matrices, 0, 6), "  2.50000e+05  ");
    EXPECT_EQ(Cell(matrices, 0, 7), "  5.00000e-01  ");
    EXPECT_EQ(Cell(matrices, 0, 9).rfind("Determinant of Covariance Matrix = ", 0), 0u) << Cell(matrices, 0, 9);
    EXPECT_STREQ(TYRNSignatureMatrixFormat({0.5, 1e-6}, 1), "%12.8f  ");
    EXPECT_STREQ(TYRNSignatureMatrixFormat({9e-6, 0}, 0), "%13.5e  ");

    const std::string path = dir.file("stats.txt");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    stats->WriteReport(file);
    std::fclose(file);
    const std::string report = ReadFile(path);
    EXPECT_NE(report.find("Value:       3\nName:        Wide\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Samples: 4\n\nCorrellation Matrix\n"), std::string::npos) << report;
    stats->DestroyNow();
  });
}

// The ellipse lies at the threshold's Mahalanobis distance from the mean
// in the two channels and closes on itself; a singular pair of channels
// gives none. A mean ticked for one scatter window is drawn there only.
TEST(ClassifyScatter, EllipsesAndMarksPerWindow) {
  IN_FRESH_PROCESS([] {
    const std::vector<double> cov = {9, 2, 0, 2, 4, 1, 0, 1, 5};
    SigRecord* r = Record({100, 50, 70}, cov, 30);
    r->Threshold = 2.5;
    std::vector<double> points(2 * 200);
    GenerateSigEllipse(r, 0, 2, 200, points.data());
    const double a = 9, b = 0, c = 5, det = a * c - b * b;
    for (int i = 0; i < 200; ++i) {
      const double dx = points[2 * i] - 100, dy = points[2 * i + 1] - 70;
      EXPECT_NEAR((c * dx * dx - 2 * b * dx * dy + a * dy * dy) / det, 2.5 * 2.5, 1e-9) << i;
    }
    EXPECT_NEAR(points[0], points[398], 1e-9);
    EXPECT_NEAR(points[1], points[399], 1e-9);
    SigFree(r);
    SigRecord* singular = Record({1, 2, 3}, Diagonal(1, 1, 1), 30);
    singular->Covariance[0] = 0;
    GenerateSigEllipse(singular, 0, 1, 200, points.data());
    for (double v : points) EXPECT_EQ(v, 0.0);
    SigFree(singular);

    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    TYRNClassInfo* forest = ClassWith(e, 1, "Forest", Record({50, 60, 70}, Diagonal(4, 4, 4), 40));
    JTClassifyScatter* one = OpenClassifyScatter(e.session);
    JTClassifyScatter* two = OpenClassifyScatter(e.session);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(JTClassifyScatter::GetMain(), one);
    EXPECT_EQ(one->GetXChannel(), 1);
    EXPECT_EQ(one->GetYChannel(), 2);
    EXPECT_NE(std::string(one->GetPlotTitle()).find("scene.zyq: Channel 1 versus Channel 2"), std::string::npos)
        << one->GetPlotTitle();
    forest->GetSigObject()->PlotMean(1, one->GetWindow());
    forest->GetSigObject()->PlotEllipse(1, two->GetWindow());
    one->DrawGraph();
    two->DrawGraph();
    EXPECT_EQ(one->GetCrossesDrawn(), 1);
    EXPECT_EQ(one->GetEllipsesDrawn(), 0);
    EXPECT_EQ(two->GetCrossesDrawn(), 0);
    EXPECT_EQ(two->GetEllipsesDrawn(), 1);
    EXPECT_FALSE(one->WasStale());
    // An invalidated signature frames the plot.
    forest->GetSigObject()->SetCustom(0);
    forest->GetSigObject()->SetValid(0);
    one->DrawGraph();
    EXPECT_TRUE(one->WasStale());
    WUXWindow* key = one->GetWindow();
    one->Close();
    EXPECT_FALSE(forest->GetSigObject()->IsMeanPlottedIn(key));
    EXPECT_EQ(JTClassifyScatter::GetMain(), nullptr);
    two->Close();
  });
}

// Bars: full height from the scale on, half of it at half; every
// non-empty bin full when the scale is 0; counts past 32 bits.
TEST(ClassHistogram, BarsGridAndScale) {
  EXPECT_EQ(TYRNClassHistogram::Scale(2000, 5), 100);
  struct Case {
    int64_t count, scale;
    int height;
  } cases[] = {{100, 100, 128}, {250, 100, 128}, {99, 100, 126}, {50, 100, 64},
               {0, 100, 0},     {1, 0, 128},     {0, 0, 0},      {int64_t(3) << 31, int64_t(3) << 32, 64}};
  for (const Case& c : cases) EXPECT_EQ(TYRNClassHistogram::BarHeight(c.count, c.scale), c.height) << c.count;
  EXPECT_EQ(TYRNClassHistogram::Scale(int64_t(5) << 32, 50), int64_t(5) << 31);
  struct Grid {
    int k, columns, rows;
  } grids[] = {{0, 1, 1}, {1, 1, 1}, {3, 1, 3}, {4, 2, 2}, {5, 2, 3}, {9, 3, 3}};
  for (const Grid& g : grids) {
    int c = 0, r = 0;
    TYRNClassMultiHistPanel::GridOf(g.k, &c, &r);
    EXPECT_EQ(c, g.columns) << g.k;
    EXPECT_EQ(r, g.rows) << g.k;
  }
}

// The window of a session is one: a second opening pops the same one up.
// Its first pane counts the class's training pixels of channel 1; the
// typed percentage is clamped; channel buttons show and hide panes.
TEST(ClassHistogram, OneWindowPerSessionCountsAndPercent) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Editor e;
    ASSERT_TRUE(e.Start(dir));
    TYRNClassInfo* forest = e.AddClass(1, XOMColor(0, 128, 0));
    ASSERT_NE(forest, nullptr);
    e.Paint(XOMRect(0, 0, 4, 3), 1);
    // The training layer's tiles read the painted pixels again.
    dynamic_cast<TYRNRasterLayer*>(e.panel->GetTrainingImageLayer())->GetTileLayerRef()->Invalidate(nullptr);
    e.session->GetClassList()->SetCurrentClass(forest);
    e.Pump();
    OpenClassMultiHist(e.session, forest);
    auto* panel = dynamic_cast<TYRNClassMultiHistPanel*>(e.session->GetNamedChild("TYRNClassMultiHistPanel"));
    ASSERT_NE(panel, nullptr);
    OpenClassMultiHist(e.session, forest);
    EXPECT_EQ(panel, e.session->GetNamedChild("TYRNClassMultiHistPanel"));
    EXPECT_EQ(e.session->GetChildCount("TYRNClassMultiHistPanel", nullptr), 1);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Class Histogram Display");
    ASSERT_EQ(panel->GetPaneCount(), 3);
    EXPECT_TRUE(panel->IsShown(0));
    EXPECT_FALSE(panel->IsShown(1));
    TYRNClassHistogram* pane = panel->GetPane(0);
    ASSERT_NE(pane->GetHistogram(), nullptr);
    EXPECT_EQ(pane->GetHistogram()->GetTotalPixelCount(), 12);
    // The band values of the painted corner, counted by hand.
    std::vector<int64_t> expected(256, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) ++expected[static_cast<size_t>(40 + 3 + (x * 7 + y * 3 + 1) % 5)];
    for (int v = 0; v < 256; ++v)
      EXPECT_EQ(pane->GetHistogram()->GetDataRef()[v], expected[static_cast<size_t>(v)]) << v;
    pane->Draw();
    // 12 pixels at 5 %: the scale is 0, every non-empty bin is full.
    for (int v = 0; v < 256; ++v)
      EXPECT_EQ(pane->GetBars()[static_cast<size_t>(v)], expected[static_cast<size_t>(v)] ? 128 : 0);
    struct Typed {
      const char* text;
      int applied;
    } typed[] = {{"0", 1}, {"250", 100}, {"40", 40}};
    for (const Typed& t : typed) {
      panel->GetPercentField()->SetText(t.text, 0);
      panel->ApplyTypedPercent();
      EXPECT_EQ(pane->GetMaxPercent(), t.applied) << t.text;
      EXPECT_EQ(static_cast<int>(panel->GetSlider()->GetValue()), t.applied) << t.text;
    }
    EXPECT_STREQ(pane->GetTopLabel()->GetText(), "40%");
    panel->ToggleChannel(1);
    EXPECT_EQ(panel->GetColumns(), 1);
    panel->ToggleChannel(2);
    panel->ToggleChannel(3);
    EXPECT_NE(panel->GetPane(2)->GetHistogram(), nullptr);
    EXPECT_EQ(panel->GetColumns(), 1);
    EXPECT_EQ(panel->GetRows(), 2);
    panel->DestroyNow();
  });
}

}  // namespace sigwindows_test
