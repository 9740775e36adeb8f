/*
 * Checks the guide lines a map can show over its sheet: where they are drawn, how they are
 * clipped, how the guide is made and saved with the map, and how its changes are gathered into one
 * redraw. The fixture supplies a map and a view of 200 by 100 pixels, and the drawing tests count
 * coloured pixels by column and row.
 */
#include "cv/mapmodel/layoutguide.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "base/omxrst/devices.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/display/graphobjectrenderer.h"
#include "graphviewfixture.h"

namespace layoutguide_test {

namespace {

using graphviewtest::RefreshLog;

class LayoutGuideTest : public graphviewtest::GraphView {};

// The columns (or rows) at least half of whose pixels have the colour.
std::set<int> Lines(const std::vector<uint32_t>& pixels, uint32_t rgb, bool columns) {
  std::set<int> found;
  const int count = columns ? 200 : 100, across = columns ? 100 : 200;
  for (int i = 0; i < count; ++i) {
    int n = 0;
    for (int k = 0; k < across; ++k) n += pixels[columns ? k * 200 + i : i * 200 + k] == rgb;
    if (2 * n >= across) found.insert(i);
  }
  return found;
}

TEST_F(LayoutGuideTest, CentreLinesRedQuarterLinesBlue) {
  JGOLayoutGuide* guide = GetLayoutGuide(map);
  ASSERT_NE(guide, nullptr);
  guide->SetDisplayable(1, 0);
  View();
  const std::vector<uint32_t> pixels = Pixels();
  ASSERT_EQ(pixels.size(), 200u * 100u);
  // Paper y = 25 lies on view row 75: rows count from the sheet's top.
  EXPECT_EQ(Lines(pixels, 0xFF0000, true), std::set<int>({100}));
  EXPECT_EQ(Lines(pixels, 0xFF0000, false), std::set<int>({50}));
  EXPECT_EQ(Lines(pixels, 0x0000FF, true), std::set<int>({50, 150}));
  EXPECT_EQ(Lines(pixels, 0x0000FF, false), std::set<int>({25, 75}));
  // Pixel (10, 10) lies on no line and must have kept the white background.
  EXPECT_EQ(pixels[10 * 200 + 10], 0xFFFFFFu);
}

TEST_F(LayoutGuideTest, ALineOnTheVisibleEdgeIsNotDrawn) {
  JGOLayoutGuide* guide = GetLayoutGuide(map);
  View();
  OMXOwnedDevice device;
  // An in-memory device lets the test call Draw itself with a visible rectangle of its choice.
  ASSERT_EQ(OMXOpenDevice(device.vds, "GDIMEMDevice", 200, 100, 1, nullptr, nullptr, nullptr), 1);
  OMXColor_t white{255, 255, 255};
  OMXSetBackColor(device.vds, &white);
  OMXRedraw(device.vds);
  ViewConverter transform(0, 0, 100, view);
  // The visible rectangle starts at the centre line.
  const double visible[4] = {100, 0, 100, 100};
  guide->Draw(device.vds, visible, &transform);
  // Drawing has to be flushed before the planes are read.
  OMXFlush(device.vds);
  std::vector<uint32_t> pixels;
  // Packs the three planes into 0xRRGGBB, the form Lines compares with, so 255, 0, 0 becomes
  // 0xFF0000.
  for (int i = 0; i < 200 * 100; ++i)
    pixels.push_back(uint32_t{device.vds->planes[0][i]} << 16 | uint32_t{device.vds->planes[1][i]} << 8 |
                     device.vds->planes[2][i]);
  EXPECT_TRUE(Lines(pixels, 0xFF0000, true).empty());
  // Even drawn across the visible 100 columns alone, the red row reaches the half that Lines asks
  // for.
  EXPECT_EQ(Lines(pixels, 0xFF0000, false), std::set<int>({50}));
  EXPECT_EQ(Lines(pixels, 0x0000FF, true), std::set<int>({150}));
}

TEST_F(LayoutGuideTest, MadeHiddenOnFirstUseAndKeptWithTheMap) {
  // Asking whether a guide exists or is shown does not create one; GetLayoutGuide does, and later
  // calls return the same object.
  EXPECT_EQ(HasLayoutGuide(map), 0);
  EXPECT_EQ(IsLayoutGuideShown(map), 0);
  EXPECT_EQ(GetLayoutGuide(nullptr), nullptr);
  JGOLayoutGuide* guide = GetLayoutGuide(map);
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(HasLayoutGuide(map), 1);
  EXPECT_EQ(IsLayoutGuideShown(map), 0);
  EXPECT_EQ(GetLayoutGuide(map), guide);
  guide->SetDisplayable(1, 1);
  EXPECT_EQ(IsLayoutGuideShown(map), 1);

  // The guide travels as a child of the map, found again under its name, and its shown state
  // survives the round trip.
  std::unique_ptr<PTNSubTree> tree(map->SerializeTree());
  ASSERT_NE(tree, nullptr);
  TYRNObject* copy = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), styletabletest::gCurrent);
  ASSERT_NE(copy, nullptr);
  auto* restored = dynamic_cast<TYRNMap*>(copy);
  ASSERT_NE(restored, nullptr);
  EXPECT_NE(dynamic_cast<JGOLayoutGuide*>(restored->GetNamedChild("LayoutGuide")), nullptr);
  EXPECT_EQ(IsLayoutGuideShown(restored), 1);
  restored->DestroyNow();
}

TEST_F(LayoutGuideTest, ABurstOfGuideChangesGivesOneRedraw) {
  JGOLayoutGuide* guide = GetLayoutGuide(map);
  guide->SetDisplayable(1, 0);
  View();
  RefreshLog log;
  log.Watch(view, JPartialViewRefreshEvent::Code);
  // Three rounds of hiding, showing and reporting a change. Pumping the events alone sends no
  // refresh; the renderer's idle pass then sends a single one for the whole view.
  for (int i = 0; i < 3; ++i) {
    guide->SetDisplayable(0, 1);
    guide->SetDisplayable(1, 1);
    guide->SendEvent(new JGOModifiedEvent(guide));
  }
  Pump();
  EXPECT_TRUE(log.rects.empty());
  TYRNRenderer* renderer = Renderer();
  ASSERT_NE(renderer, nullptr);
  TYRNGraphObjectRenderer::IdlePass(renderer);
  Pump();
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_EQ(log.rects[0].width, 200);
  EXPECT_EQ(log.rects[0].height, 100);
  // The log is a local object, so the view must let go of it before the test returns.
  view->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
}

}  // namespace

}  // namespace layoutguide_test
