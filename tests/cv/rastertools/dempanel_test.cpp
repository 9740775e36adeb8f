// The DEM editor's fills and mask operations on in-memory tile layers whose
// tiles are filled from a pattern, across tile borders.
#include "cv/rastertools/dempanel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../base/render/objects/tile_testutil.h"
#include "base/render/objects/tyrnundo.h"
#include "channellayer.h"

namespace dempanel_test {

namespace {

using tiletest::Owner;
using Pixels = std::set<std::pair<int, int>>;

// 20 x 20 pixels in tiles of 8, so that regions cross tile borders.
class DEMPanelTest : public tiletest::TileTest {
 protected:
  // Binds a new panel to fresh layers whose values come from patterns instead of a file. A test
  // that calls it in a loop has to destroy the previous panel first, because the pointer is simply
  // overwritten.
  void Make(int demType, std::function<double(int, int)> pattern, const Pixels& maskPixels) {
    dem = MakeLayer(20, 20, demType, 8);
    mask = MakeLayer(20, 20, 10, 8);
    demOwner = std::make_unique<Owner>(dem);
    demOwner->pattern = std::move(pattern);
    maskOwner = std::make_unique<Owner>(mask);
    maskOwner->pattern = [maskPixels](int x, int y) { return maskPixels.count({x, y}) ? 1.0 : 0.0; };
    panel = new TYRNDEMPanel(nullptr);
    panel->SetTileLayers(dem, mask);
  }
  // Destroys the panel before the owners that supply its layers' tiles. Tests that have already
  // destroyed it set the pointer to null, which keeps this from doing it twice.
  void TearDown() override {
    if (panel) panel->DestroyNow();
    demOwner.reset();
    maskOwner.reset();
    tiletest::TileTest::TearDown();
  }
  Pixels MaskPixels() const {
    Pixels set;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (mask->GetValue(x, y, nullptr) != 0) set.insert({x, y});
    return set;
  }
  static Pixels Rect(int x0, int y0, int w, int h) {
    Pixels set;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) set.insert({x, y});
    return set;
  }

  TYRNTileLayer* dem = nullptr;
  TYRNTileLayer* mask = nullptr;
  std::unique_ptr<Owner> demOwner, maskOwner;
  TYRNDEMPanel* panel = nullptr;
};

// Left half: rows alternate 15 and 5 (a region over both averages 10);
// right half: 20.
double Terrain(int x, int y) { return x < 10 ? (y % 2 ? 5 : 15) : 20; }

TEST_F(DEMPanelTest, EachConnectedMaskRegionTakesItsOwnAverage) {
  struct Case {
    const char* name;
    Pixels mask;
    int regions;
    // Pixels and the value each must hold afterwards.
    std::vector<std::pair<std::pair<int, int>, double>> expected;
  };
  // Columns 6 to 9 of rows 2 and 3 hold four 15s and four 5s, hence 80 / 8 = 10. The second
  // rectangle lies wholly in the right half and keeps 20; pooling both regions would give 160 / 12
  // instead.
  Pixels two = Rect(6, 2, 4, 2);  // over 15 and 5, across the tile border at 8
  for (auto p : Rect(12, 9, 2, 2)) two.insert(p);
  // The two rectangular cases also list a pixel just outside the mask, which must keep its value.
  // In the diagonal case a join across the corner would turn both values into 10.
  const std::vector<Case> cases = {
      {"two regions", two, 2, {{{6, 2}, 10}, {{9, 3}, 10}, {{12, 9}, 20}, {{13, 10}, 20}, {{5, 2}, 15}}},
      // Touching only at a corner: two regions, each keeping its value.
      {"diagonal", {{2, 2}, {3, 3}}, 2, {{{2, 2}, 15}, {{3, 3}, 5}}},
      {"one row pair", Rect(0, 4, 3, 2), 1, {{{0, 4}, 10}, {{2, 5}, 10}, {{3, 4}, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(2, Terrain, c.mask);
    EXPECT_EQ(panel->FillRegionsWithAverage(), c.regions);
    EXPECT_EQ(panel->GetProgressText(), "Processed polygons : " + std::to_string(c.regions));
    for (const auto& e : c.expected)
      EXPECT_EQ(dem->GetValue(e.first.first, e.first.second, nullptr), e.second)
          << e.first.first << "," << e.first.second;
    panel->DestroyNow();
    panel = nullptr;
  }
}

TEST_F(DEMPanelTest, AverageAndValueFillUnderTheMaskOnly) {
  Make(1, Terrain, Rect(8, 0, 4, 2));  // two 15s, two 5s, four 20s
  panel->ComputeMaskAverage();
  EXPECT_DOUBLE_EQ(panel->GetMaskAverage(), (2 * 15 + 2 * 5 + 4 * 20) / 8.0);
  EXPECT_EQ(panel->GetFillValueText(), "15") << "truncated for an integer DEM";
  // With the user's value as source, a later average must leave the text alone, and the fill
  // writes 42 over columns 8 to 11 of rows 0 and 1. The last two checks look one pixel left of the
  // mask and one row below it.
  panel->SetFillSource(TYRNDEMPanel::kUserValue);
  panel->SetFillValueText("42");
  panel->ComputeMaskAverage();
  EXPECT_EQ(panel->GetFillValueText(), "42") << "a typed value is not overwritten";
  panel->FillWithValue();
  EXPECT_EQ(dem->GetValue(8, 0, nullptr), 42);
  EXPECT_EQ(dem->GetValue(11, 1, nullptr), 42);
  EXPECT_EQ(dem->GetValue(7, 0, nullptr), 15);
  EXPECT_EQ(dem->GetValue(8, 2, nullptr), 15);
}

TEST_F(DEMPanelTest, AnEmptyMaskAveragesToZeroAndFillsNothing) {
  Make(1, Terrain, {});
  // No pixel is set, so there is nothing to divide by; the average is expected to be 0 all the
  // same.
  panel->ComputeMaskAverage();
  EXPECT_EQ(panel->GetMaskAverage(), 0);
  panel->SetFillValueText("99");
  panel->FillWithValue();
  EXPECT_EQ(dem->GetModifiedRect(), nullptr) << "not marked modified";
  EXPECT_EQ(dem->GetValue(3, 3, nullptr), 5);
}

TEST_F(DEMPanelTest, FailedValuesJoinTheMaskExactly) {
  const Pixels failed = {{1, 1}, {9, 8}, {15, 17}};
  // Column 4 holds -32766, one off the failed value, and must stay out of the mask. The three
  // failed pixels lie in three different tiles, and (0, 0), set beforehand, has to survive.
  Make(2, [failed](int x, int y) { return failed.count({x, y}) ? -32767.0 : (x == 4 ? -32766.0 : 7.0); }, {{0, 0}});
  panel->SetFailedValue(-32767);
  panel->FillMaskOnFailed();
  Pixels expected = failed;
  expected.insert({0, 0});
  EXPECT_EQ(MaskPixels(), expected);
}

TEST_F(DEMPanelTest, WideningCoversTheWholeFailedRegionAndRestoreGivesTheMaskBack) {
  // A 5-pixel failed plus around (8, 8), on a tile corner; the mask holds
  // one of its pixels and an unrelated one.
  const Pixels failed = {{8, 8}, {7, 8}, {9, 8}, {8, 7}, {8, 9}};
  const Pixels before = {{9, 8}, {2, 15}};
  Make(
      2,
      [failed](int x, int y) {
        return failed.count({x, y}) ? -32767.0 : 100.0;
      },
      before);
  panel->SetFailedValue(-32767);
  const std::vector<uint8_t> copy = panel->CopyMask();
  panel->WidenMaskOverFailedRegions();
  // One masked pixel, (9, 8), is enough to bring in the whole plus. Growing its 5 pixels by one
  // all round gives a 5 x 5 square without its corners, 21 pixels, and the unrelated (2, 15) makes
  // 22.
  Pixels expected = before;
  for (auto p : failed)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) expected.insert({p.first + dx, p.second + dy});
  EXPECT_EQ(MaskPixels(), expected);
  panel->RestoreMask(copy);
  EXPECT_EQ(MaskPixels(), before);
}

TEST_F(DEMPanelTest, TheFillValueIsNormalisedForThePixelType) {
  struct Case {
    int type;
    const char* typed;
    const char* shown;
  } const cases[] = {{1, "300", "255"},     {1, "-4", "0"},        {1, "12.9", "12"}, {2, "-40000", "-32767"},
                     {2, "40000", "32767"}, {3, "70000", "65535"}, {3, "-1", "0"},    {4, "2.5", "2.5"},
                     {10, "0", "0"},        {10, "7", "1"},        {10, "0.5", "1"}};
  for (const Case& c : cases) {
    Make(c.type, Terrain, {});
    // Text is clamped to the type's range and loses its fraction for types 1 to 3: for type 1, 300
    // becomes 255 and 12.9 becomes 12. Type 2 stops at -32767, not -32768. For type 10 anything
    // but zero becomes 1, so 0.5 is not cut to 0.
    EXPECT_EQ(panel->NormaliseFillValue(c.typed), c.shown) << c.type << " " << c.typed;
    panel->DestroyNow();
    panel = nullptr;
  }
}

TEST_F(DEMPanelTest, AnUnknownPixelTypeIsReportedOnceAndNothingIsWritten) {
  testing::internal::CaptureStderr();
  // Capture starts before the layers are bound, so a report made while binding counts as well as
  // one from the three operations.
  Make(5, Terrain, Rect(0, 0, 10, 10));
  panel->FillRegionsWithAverage();
  panel->FillWithValue();
  panel->FillMaskOnFailed();
  const std::string said = testing::internal::GetCapturedStderr();
  size_t reports = 0;
  for (size_t at = said.find("is not known"); at != std::string::npos; at = said.find("is not known", at + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << said;
  EXPECT_EQ(panel->GetProgressText(), "") << "the region fill did not start";
}

TEST_F(DEMPanelTest, OneUndoStepRestoresTheDEM) {
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  undo->EnableUndo();
  Make(2, Terrain, Rect(3, 3, 9, 4));
  auto* layer = new channellayer::ChannelLayer({dem});
  panel->SetTileLayers(dem, mask, layer);
  panel->FillRegionsWithAverage();
  ASSERT_EQ(dem->GetValue(3, 3, nullptr), 12.0) << "(28 x 10 + 8 x 20) / 36, truncated";
  // The fill changed all 36 masked pixels, since 12 differs from 5, 15 and 20; a single Undo has
  // to bring every one of them back.
  ASSERT_EQ(undo->Undo(), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(dem->GetValue(x, y, nullptr), Terrain(x, y)) << x << "," << y;
  panel->DestroyNow();
  panel = nullptr;
  layer->DestroyNow();
}

}  // namespace

}  // namespace dempanel_test
