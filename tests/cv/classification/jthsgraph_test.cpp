// The spectrum graph: the lines of a spectrum broken at a masked band and
// bridged over an interpolated one, the step over many bands, the range
// cut at the last band, the offsets of stacked spectra, and the right-press
// menu with its zooms and background colour.
#include "cv/classification/jthsgraph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/low/nls.h"
#include "cv/classification/tyrnspectrum.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "projectfixture.h"
#include "spectrumfixture.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"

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

int gOpenEntries = -1;
void CountOpenEntries(void*) {
  NWRect r{};
  if (gOpenEntries >= 0 || NWTestMenuDepth() < 1) return;
  gOpenEntries = 0;
  while (NWTestMenuItemRect(nullptr, 0, gOpenEntries, &r)) ++gOpenEntries;
}

void Press(WUXElement* at, int button, int x, int y) {
  auto* press = new WUXButtonPressEvent(at);
  press->button = button;
  press->x = x;
  press->y = y;
  at->SendEvent(press);
  programstart::Settle();
}

WUXElement* Entry(WUXPopupItem* menu, const char* name) {
  const WUXArray& children = menu->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (!std::strcmp(children[i]->GetName(), name)) return children[i];
  return nullptr;
}

TEST_F(JTHSGraphTest, OnScreenTheMenuZoomsAndColoursAndTheLinesFollowTheBandQualities) {
  // A window on the screen, where the menu can open.
  WINInstallNativeLayer();
  WINGetStartup()->hInstance = NWGetModuleHandle();
  auto* screen = new WUXDisplay("Screen", wuxEnd);
  auto* onScreen = new WUXWindow(screen, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  auto* shown = new JTHSGraph(onScreen, "Shown",
                              WUXResList(wuxKeyFromList, wuxXSize, 400, wuxYSize, 300, wuxXOff, 0, wuxYOff, 0, wuxEnd));
  onScreen->Popup(0, static_cast<const WUXArray*>(nullptr));
  programstart::Settle();
  ASSERT_NE(shown->GetPixmap(), nullptr);
  shown->SetXRange(400, 800);
  shown->SetYRange(0, 100);
  shown->ViewAll();

  // Only the right button shows the menu; its four entries are on screen.
  Press(shown->GetPixmap(), 1, 50, 50);
  EXPECT_EQ(shown->GetPopupMenu(), nullptr);
  gOpenEntries = -1;
  NWTestOnMenuIdle(CountOpenEntries, nullptr);
  Press(shown->GetPixmap(), 3, 200, 150);
  NWTestOnMenuIdle(nullptr, nullptr);
  WUXPopupItem* menu = shown->GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetName(), "JTHSGraphPopupMenu");
  EXPECT_EQ(gOpenEntries, 4) << "the menu did not show";
  const char* const texts[][2] = {
      {"ZoomIn", "Zoom In"}, {"ZoomOut", "Zoom Out"}, {"ShowAll", "Show All"}, {"GraphControls", "Background Color"}};
  for (const auto& t : texts) {
    WUXElement* e = Entry(menu, t[0]);
    ASSERT_NE(e, nullptr) << t[0];
    EXPECT_EQ(std::string(NLSLookup(e->GetText())), t[1]);
  }

  // Zoom In halves the visible range about the pressed point, Show All
  // gives the whole range back.
  double px = 200, py = 150;
  shown->Screen2Graph(&px, &py);
  WUXMenuCommand(Entry(menu, "ZoomIn"));
  double left = 0, right = 0;
  shown->GetCurXRange(&left, &right);
  EXPECT_NEAR(right - left, 200.0, 1e-6);
  EXPECT_NEAR((left + right) / 2, px, 1.0);
  WUXMenuCommand(Entry(menu, "ShowAll"));
  shown->GetCurXRange(&left, &right);
  EXPECT_NEAR(left, 400, 1e-6);
  EXPECT_NEAR(right, 800, 1e-6);

  // The colour panel, made once, starts from the background; an accepted
  // colour becomes the background, drawn into the graph's picture.
  const XOMColor white(255, 255, 255);
  shown->SetGraphBackground(&white);
  WUXMenuCommand(Entry(menu, "GraphControls"));
  YXTColorPanel* panel = shown->GetBackgroundPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetName(), "GraphBackgroundColorSel");
  EXPECT_EQ(std::string(NLSLookup(panel->GetText())), "Select Background Color");
  EXPECT_EQ(XOMColorEx(panel->GetColorRef()).GetXOMColor(), white);
  const XOMColorEx chosen(0, 0, 160);
  panel->SetColorRef(&chosen);
  panel->SendEvent(new WUXValueChangedEvent(panel));
  programstart::Settle();
  EXPECT_EQ(shown->GetGraphBackground(), XOMColor(0, 0, 160));
  WUXImage* picture =
      shown->GetImage(WUXImageRGB, 0, 0, shown->GetPixmap()->GetXSize(), shown->GetPixmap()->GetYSize());
  ASSERT_NE(picture, nullptr);
  const XOMRect plot = shown->GetPlotRect();
  const size_t at = static_cast<size_t>((plot.y + plot.height / 2) * picture->GetXSize() + plot.x + plot.width / 2);
  EXPECT_EQ(XOMColor(picture->GetRedData()[at], picture->GetGreenData()[at], picture->GetBlueData()[at]),
            XOMColor(0, 0, 160));
  delete picture;
  WUXMenuCommand(Entry(menu, "GraphControls"));
  EXPECT_EQ(shown->GetBackgroundPanel(), panel);

  // Drawn into the picture: a masked band breaks the line, an
  // interpolated one is bridged (black pixels where the middle band lies).
  const XOMColor white2(255, 255, 255);
  shown->SetGraphBackground(&white2);
  shown->SetXRange(400, 404);
  shown->SetYRange(0, 6);
  shown->SetRightYRange(0, 6);
  shown->ViewAll();
  for (const auto& c : {std::make_pair(std::vector<int>{1, 1, 3, 1, 1}, false),
                        std::make_pair(std::vector<int>{1, 1, 2, 1, 1}, true)}) {
    TYRNHYSpectrum* s = Keep(Spectrum(5, c.first));
    shown->SetCurrentSpectrum(s);
    shown->Draw();
    shown->Refresh(1);
    std::unique_ptr<WUXImage> drawn(
        shown->GetImage(WUXImageRGB, 0, 0, shown->GetPixmap()->GetXSize(), shown->GetPixmap()->GetYSize()));
    ASSERT_NE(drawn, nullptr);
    auto blackNear = [&](double gx, double gy) {
      double x = gx, y = gy;
      shown->Graph2Pixmap(&x, &y);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
          if (px < 0 || py < 0 || px >= drawn->GetXSize() || py >= drawn->GetYSize()) continue;
          const size_t at = static_cast<size_t>(py * drawn->GetXSize() + px);
          if (drawn->GetRedData()[at] == 0 && drawn->GetGreenData()[at] == 0 && drawn->GetBlueData()[at] == 0)
            return true;
        }
      return false;
    };
    EXPECT_TRUE(blackNear(400.5, 1.5)) << "the first line";
    EXPECT_TRUE(blackNear(403.5, 4.5)) << "the last line";
    EXPECT_EQ(blackNear(402.0, 3.0), c.second) << "over the middle band";
    shown->SetCurrentSpectrum(nullptr);
  }
  onScreen->DestroyNow();
  programstart::Settle();
  delete screen;
}

}  // namespace
}  // namespace jthsgraph_test
