// The spectrum graph: the lines of a spectrum broken at a masked band and
// bridged over an interpolated one, the step over many bands, the range
// cut at the last band, and the offsets of stacked spectra.
#include "cv/classification/jthsgraph.h"

#include <gtest/gtest.h>

#include <vector>

#include "cv/classification/tyrnspectrum.h"
#include "projectfixture.h"
#include "spectrumfixture.h"

namespace jthsgraph_test {
namespace {

using spectrumfixture::SchemaOf;

// A spectrum of bands at 400, 401, ... nm with values 1, 2, ...
TYRNHYSpectrum* Spectrum(int bands, const std::vector<int>& quality) {
  std::vector<float> w;
  for (int i = 0; i < bands; ++i) w.push_back(400.0f + i);
  HYSTSchema* schema = SchemaOf(w);
  auto* s = new TYRNHYSpectrum(schema);
  HYFreeSTSchema(schema);
  for (int i = 0; i < bands; ++i) {
    s->GetSpec()->pMeas->ve[i] = 1.0 + i;
    s->GetSpec()->peBandQual[i] = quality.empty() ? HY_BQ_PLOT : quality[static_cast<size_t>(i)];
  }
  s->ComputeRanges();
  return s;
}

class JTHSGraphTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    graph = new JTHSGraph(window, "Spectra", WUXResList(wuxKeyFromList, wuxEnd));
  }
  void TearDown() override {
    for (TYRNBaseSpectrum* s : made) s->DestroyNow();
    graph->DestroyNow();
    ProjectFixture::TearDown();
  }
  TYRNHYSpectrum* Keep(TYRNHYSpectrum* s) {
    made.push_back(s);
    return s;
  }
  JTHSGraph* graph = nullptr;
  std::vector<TYRNBaseSpectrum*> made;
};

TEST_F(JTHSGraphTest, MaskedBandsBreakTheLineAndInterpolatedOnesBridgeIt) {
  graph->SetXRange(400, 404);
  graph->ViewAll();
  TYRNHYSpectrum* masked = Keep(Spectrum(5, {1, 1, 3, 1, 1}));
  int first = 0, last = 0;
  EXPECT_EQ(graph->GetDrawRange(masked, &first, &last), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 4);
  const auto lines = graph->HYSpectrumSegments(masked, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x1, 400.0);
  EXPECT_EQ(lines[0].x2, 401.0);
  EXPECT_EQ(lines[1].x1, 403.0);
  EXPECT_EQ(lines[1].x2, 404.0);
  const auto bridged = graph->HYSpectrumSegments(Keep(Spectrum(5, {1, 1, 2, 1, 1})), 0);
  ASSERT_EQ(bridged.size(), 3u);
  EXPECT_EQ(bridged[1].x1, 401.0);
  EXPECT_EQ(bridged[1].x2, 403.0);
  EXPECT_EQ(bridged[1].y2, 4.0);
  EXPECT_EQ(JTHSGraph::GetBandQuality(nullptr, 3), 2);
  const int32_t q[] = {4, 3};
  EXPECT_EQ(JTHSGraph::GetBandQuality(q, 0), 1);
  EXPECT_EQ(JTHSGraph::GetBandQuality(q, 1), 3);
}

TEST_F(JTHSGraphTest, StepsRangesAndOffsets) {
  TYRNHYSpectrum* wide = Keep(Spectrum(1000, {}));
  graph->SetXRange(400, 1399);
  graph->ViewAll();
  int first = 0, last = 0;
  EXPECT_EQ(graph->GetDrawRange(wide, &first, &last), 3);
  EXPECT_EQ(last, 999);
  // A right edge beyond the last wavelength draws up to the last band.
  graph->SetXRange(400, 2000);
  graph->ViewAll();
  EXPECT_EQ(graph->GetDrawRange(wide, &first, &last), 3);
  EXPECT_EQ(last, 999);
  TYRNHYSpectrum* one = Keep(Spectrum(1, {}));
  EXPECT_EQ(graph->GetDrawRange(one, &first, &last), 0);
  EXPECT_EQ(first, -1);

  XOMArray list;
  TYRNHYSpectrum* hidden = Keep(Spectrum(3, {}));
  hidden->SetVisible(0);
  for (TYRNHYSpectrum* s : {Keep(Spectrum(3, {})), hidden, Keep(Spectrum(3, {})), Keep(Spectrum(3, {}))}) list.Add(s);
  graph->SetSpectra(&list);
  graph->SetOffsetStep(10);
  EXPECT_EQ(graph->GetSpectrumCount(), 4);
  EXPECT_EQ(graph->Offsets(), (std::vector<double>{10, 20, 30}));
  // The current spectrum is forgotten when it goes.
  TYRNHYSpectrum* current = Spectrum(3, {});
  graph->SetCurrentSpectrum(current);
  EXPECT_EQ(graph->GetCurrentSpectrum(), current);
  current->DestroyNow();
  EXPECT_EQ(graph->GetCurrentSpectrum(), nullptr);
  graph->Draw();
}

}  // namespace
}  // namespace jthsgraph_test
