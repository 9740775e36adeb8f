// Visualisation frames on the headless screen: blends and swipes of two
// maps as the pixmap shows them, blends written in each display layout,
// loops, the animation tick, and channel cycling with its ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/imptime.h"
#include "base/omxrst/pixmap.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/display/displayframes.h"
#include "cv/display/frameblend.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "solidmapfixture.h"
#include "wux/image.h"

namespace displayframes_test {

namespace {

const int kW = 40, kH = 30;

class FramesTest : public SolidMapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    Open(kW, kH);
    viewMap = new SolidMap("Shown", 9, 9, 9);
    view = new TYRNWUXView(nullptr, "View", viewMap, nullptr, pixmap, kW, kH);
    view->SetCursorDrawing(0);
    first = new SolidMap("First", 200, 100, 0);
    second = new SolidMap("Second", 0, 100, 200);
    Settle();
  }
  void TearDown() override {
    if (view) view->DestroyNow();
    for (TYRNMap* map : {first, second, viewMap})
      if (map) map->DestroyNow();
    SolidMapTest::TearDown();
  }
  void Give(TYRNDisplayFrame* frame, std::vector<TYRNMap*> maps) {
    XOMArray list;
    for (TYRNMap* map : maps) list.Add(map);
    frame->SetFrames(&list);
  }
  // What the pixmap shows after the strategy draws.
  uint32_t Shown(TYRNObject* strategy, int x = kW / 2, int y = kH / 2) {
    Settle();
    EXPECT_EQ(dynamic_cast<TYRNDrawingStrategy*>(strategy)->Refresh(nullptr, 1), 1);
    NWTestPumpUntilIdle(1000);
    return Front(pixmap, x, y);
  }

  TYRNWUXView* view = nullptr;
  TYRNMap* viewMap = nullptr;
  TYRNMap* first = nullptr;
  TYRNMap* second = nullptr;
};

TEST_F(FramesTest, ABlendOfTwoMapsShowsTheirMixInTheDisplaysLayout) {
  TYRNMergeFrames merge(view, "MergeStrategy");
  auto* strategy = dynamic_cast<TYRNBlendStrategy*>(merge.GetStrategy());
  ASSERT_NE(strategy, nullptr);
  EXPECT_STREQ(strategy->GetNameRef(), "MergeStrategy_Frames");
  EXPECT_EQ(strategy->GetParent(), view);
  // The display of the headless screen packs three bytes per pixel.
  EXPECT_STREQ(strategy->GetBlend()->GetNameRef(), "24BitBlend");
  Give(&merge, {first, second});
  struct Case {
    int position;
    uint32_t pixel;
  };
  // Position % of the second map over the rest of the first.
  const Case cases[] = {{50, 0x646464}, {100, 0x0064C8}, {0, 0xC86400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    merge.SetPosition(c.position);
    EXPECT_EQ(Shown(strategy), c.pixel);
    EXPECT_EQ(Front(pixmap, 0, 0), c.pixel);
    EXPECT_EQ(Front(pixmap, kW - 1, kH - 1), c.pixel);
  }
  // The two maps were rendered once: a new percentage only mixes again.
  EXPECT_EQ(strategy->GetRenderCount(), 1);
  strategy->SetPercent(101);
  strategy->SetPercent(-1);
  EXPECT_EQ(strategy->GetPercent(), 0);
  // The same frame object again reuses its strategy.
  TYRNMergeFrames again(view, "MergeStrategy");
  EXPECT_EQ(again.GetStrategy(), strategy);
}

TEST_F(FramesTest, MergeAndSwipeNeedTwoMaps) {
  TYRNMergeFrames merge(view, "MergeStrategy");
  TYRNSwipeFrames swipe(view, "SwipeStrategy");
  for (TYRNDisplayFrame* frame : {static_cast<TYRNDisplayFrame*>(&merge), static_cast<TYRNDisplayFrame*>(&swipe)}) {
    Give(frame, {first});
    frame->SetPosition(40);
    frame->ShowNextFrame();
    EXPECT_EQ(frame->GetPosition(), 40);
    auto* strategy = dynamic_cast<TYRNAlgoStrategy*>(frame->GetStrategy());
    EXPECT_EQ(strategy->GetFirstSource(), nullptr);
    EXPECT_EQ(strategy->Refresh(nullptr, 1), 0);
  }
  // With two, a merge steps even without an animation.
  Give(&merge, {first, second});
  merge.SetPosition(40);
  EXPECT_EQ(merge.GetPosition(), 41);
}

TEST_F(FramesTest, ASwipeShowsTheSecondMapUpToItsPercentage) {
  TYRNSwipeFrames swipe(view, "SwipeStrategy");
  auto* strategy = dynamic_cast<TYRNSwipeStrategy*>(swipe.GetStrategy());
  Give(&swipe, {first, second});
  swipe.SetPosition(0);
  EXPECT_EQ(Shown(strategy, kW - 1, kH - 1), 0xC86400u);
  EXPECT_EQ(Front(pixmap, 0, 0), 0xC86400u);
  swipe.SetPosition(100);
  EXPECT_EQ(Shown(strategy, kW - 1, kH - 1), 0x0064C8u);
  EXPECT_EQ(Front(pixmap, 0, 0), 0x0064C8u);
  // Half way, a vertical divider: the second map on the left.
  swipe.SetPosition(50);
  EXPECT_EQ(Shown(strategy, 0, kH - 1), 0x0064C8u);
  EXPECT_EQ(Front(pixmap, kW - 1, 0), 0xC86400u);
  // Orientation 1: the second map above a horizontal divider.
  swipe.SetOrientation(1);
  EXPECT_EQ(Shown(strategy, kW - 1, 0), 0x0064C8u);
  EXPECT_EQ(Front(pixmap, 0, kH - 1), 0xC86400u);
  EXPECT_EQ(strategy->GetRenderCount(), 1);
}

TEST_F(FramesTest, ALoopThatDoesNotWrapStopsAtItsEndWhileAnimating) {
  TYRNLoopFrames loop(view, "LoopStrategy");
  auto* strategy = dynamic_cast<TYRNLoopStrategy*>(loop.GetStrategy());
  Give(&loop, {first, second});
  loop.SetContinuous(0);
  loop.ShowNextFrame();
  EXPECT_EQ(strategy->GetFrameSource(), first);
  EXPECT_EQ(Shown(strategy), 0xC86400u);
  loop.ShowNextFrame();
  EXPECT_EQ(strategy->GetFrameSource(), second);
  // Not animating: it wraps.
  loop.ShowNextFrame();
  EXPECT_EQ(strategy->GetFrameSource(), first);
  loop.ShowNextFrame();
  loop.Start();
  loop.ShowNextFrame();
  EXPECT_EQ(loop.IsAnimating(), 0);
  EXPECT_EQ(strategy->GetFrameSource(), second);
  EXPECT_EQ(Shown(strategy), 0x0064C8u);
}

TEST_F(FramesTest, TheAnimationTicksAtItsRateAndARateOfZeroStopsIt) {
  TYRNMergeFrames merge(view, "MergeStrategy");
  Give(&merge, {first, second});
  merge.SetRate(20);
  EXPECT_DOUBLE_EQ(merge.GetPeriod(), 0.05);
  merge.Start();
  // Stopping and starting again must not leave two ticks running.
  merge.Stop();
  merge.Start();
  // Between two steps no tick reaches the frame: it waits for its period
  // instead of polling the clock.
  static int ticks;
  merge.AddCallback(
      XOMMessageEvent::Code, [](XOMEvent*) { ++ticks; }, EvImmediate, nullptr, nullptr);
  auto runUntil = [&](int position, double micros) {
    const double start = GetMicroSeconds();
    while (merge.GetPosition() < position && GetMicroSeconds() - start < micros)
      gpoDispatcher->Dispatch(EvAllButLowest);
  };
  runUntil(1, 5e6);
  ASSERT_EQ(merge.GetPosition(), 1);
  ticks = 0;
  runUntil(2, 3e4);
  EXPECT_EQ(ticks, 0);
  runUntil(3, 5e6);
  EXPECT_EQ(merge.GetPosition(), 3);
  merge.SetRate(0);
  EXPECT_EQ(merge.IsAnimating(), 0);
  const int stopped = merge.GetPosition();
  const double later = GetMicroSeconds();
  while (GetMicroSeconds() - later < 5e4) gpoDispatcher->Dispatch(EvAllButLowest);
  EXPECT_EQ(merge.GetPosition(), stopped);
}

TEST(FramePosition, StepsBounceBetweenTheEnds) {
  TYRNMergeFrames merge(nullptr, "MergeStrategy");
  merge.SetStep(30);
  for (int expected : {30, 60, 90, 100, 70, 40, 10, 0, 30}) {
    merge.Step();
    EXPECT_EQ(merge.GetPosition(), expected);
  }
}

// Cycling over files whose channel counts the test gives.
class CountedCycle : public TYRNCycleFrames {
 public:
  explicit CountedCycle(std::vector<int> counts) : TYRNCycleFrames(nullptr, "CycleStrategy"), counts(counts) {
    SetFiles(std::vector<FMGDBFile*>(counts.size(), nullptr));
  }
  std::vector<int> counts;

 protected:
  int ChannelCount(int file) override { return counts[size_t(file)]; }
};

TEST(CycleFrames, BackwardFromChannelOneAcrossFilesShowsThePreviousFilesLast) {
  CountedCycle cycle({4, 7});
  cycle.SetAcrossFiles(1);
  cycle.SetForward(0);
  cycle.SetCurrent(1, 1);
  cycle.AdvanceChannel();
  EXPECT_EQ(cycle.GetFileIndex(), 0);
  EXPECT_EQ(cycle.GetChannel(), 4);
  cycle.AdvanceChannel();
  EXPECT_EQ(cycle.GetChannel(), 3);
  // And forward past the last channel to the next file's first.
  cycle.SetForward(1);
  cycle.SetCurrent(0, 4);
  cycle.AdvanceChannel();
  EXPECT_EQ(cycle.GetFileIndex(), 1);
  EXPECT_EQ(cycle.GetChannel(), 1);
}

TEST(CycleFrames, RangeTextsAreCheckedAgainstTheChannelCounts) {
  struct Case {
    const char* text;
    int channels;
    int valid;
  };
  const Case cases[] = {
      {"5-3", 9, 0},
      {"2-4,4-6", 9, 0},
      {"0-2", 9, 0},
      {"1-3,5,7-9", 9, 1},
      {"1-3,5,7-9", 12, 1},
      // Nothing, or only blanks, is no range at all: every channel.
      {"", 9, 1},
      {"  ", 9, 1},
      {"3-5, 9", 10, 1},
      // The end is cut to the channel count, past the range's start.
      {"1-3,5,7-9", 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CountedCycle cycle({c.channels});
    cycle.ParseRanges(c.text);
    EXPECT_EQ(cycle.ValidateRanges(), c.valid);
    if (!*c.text || *c.text == ' ') EXPECT_EQ(cycle.GetRangeCount(), 0);
  }
}

TEST(CycleFrames, ForwardCyclingFollowsTheRanges) {
  CountedCycle cycle({9});
  cycle.ParseRanges("1-3,5,7-9");
  ASSERT_EQ(cycle.GetRangeCount(), 3);
  cycle.SetCurrent(0, 3);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    cycle.AdvanceInRanges();
    seen.push_back(cycle.GetChannel());
  }
  EXPECT_EQ(seen, (std::vector<int>{5, 7, 8, 9, 1}));
  cycle.SetForward(0);
  cycle.SetCurrent(0, 7);
  cycle.AdvanceInRanges();
  EXPECT_EQ(cycle.GetChannel(), 5);
  cycle.AdvanceInRanges();
  EXPECT_EQ(cycle.GetChannel(), 3);
}

// ---- blends by pixel layout ----

PMHPreferPixmap Layout(int bytes, int topDown, int tables) {
  PMHPreferPixmap layout{};
  layout.bytesPerPixel = bytes;
  layout.depth = bytes * 8;
  layout.rowAlignment = 4;
  layout.redShift = 16;
  layout.greenShift = 8;
  layout.blueShift = 0;
  layout.rowsTopDown = topDown;
  layout.useTables = tables;
  return layout;
}

TEST(FrameBlend, EachLayoutWritesTheMixInItsOwnForm) {
  // Width 5, two rows: the top row (200, 100, 0) over (0, 100, 200), the
  // bottom row black over black.
  const int w = 5, h = 2;
  std::vector<unsigned char> p[6];
  const unsigned char top[6] = {200, 100, 0, 0, 100, 200};
  for (int c = 0; c < 6; ++c) {
    p[c].assign(size_t(w * h), 0);
    std::memset(p[c].data(), top[c], size_t(w));
  }
  struct Case {
    const char* name;
    int bytes, topDown, tables;
    int64_t stride;
    std::vector<unsigned char> topPixel;  // the first pixel of the picture's top row
  };
  const Case cases[] = {
      {"24BitBlend", 3, 0, 0, 16, {150, 100, 50}},
      {"32BitBlend", 4, 1, 0, 20, {150, 100, 50, 0}},
      {"16BitBlend",
       2,
       0,
       0,
       12,
       {uint8_t(((50 & 0xF8) << 8 | (100 & 0xFC) << 3 | 150 >> 3) & 0xFF),
        uint8_t(((50 & 0xF8) << 8 | (100 & 0xFC) << 3 | 150 >> 3) >> 8)}},
      {"OtherBitBlend", 1, 0, 1, 0, {50, 100, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PMHPreferPixmap layout = Layout(c.bytes, c.topDown, c.tables);
    TYRNBlend* blend = TYRNCreateBlend(nullptr, &layout);
    EXPECT_STREQ(blend->GetNameRef(), c.name);
    const XOMRect rect(0, 0, w, h);
    blend->SetUp(p[0].data(), p[1].data(), p[2].data(), p[3].data(), p[4].data(), p[5].data(), &rect, 25);
    WUXImage* image = blend->MakeImage();
    ASSERT_NE(image, nullptr);
    if (c.stride == 0) {
      EXPECT_EQ(image->GetFormat(), WUXImageRGB);
      EXPECT_EQ(image->GetRedData()[0], 50);
      EXPECT_EQ(image->GetGreenData()[0], 100);
      EXPECT_EQ(image->GetBlueData()[0], 150);
      EXPECT_EQ(image->GetRedData()[w], 0);
    } else {
      EXPECT_EQ(image->GetFormat(), WUXImagePacked);
      const unsigned char* data = image->GetRedData();
      // Bottom-up layouts keep the picture's top row last.
      const unsigned char* topRow = data + (c.topDown ? 0 : c.stride * (h - 1));
      const unsigned char* otherRow = data + (c.topDown ? c.stride : 0);
      EXPECT_EQ(std::vector<unsigned char>(topRow, topRow + c.bytes), c.topPixel);
      EXPECT_EQ(std::vector<unsigned char>(topRow + (w - 1) * c.bytes, topRow + w * c.bytes), c.topPixel);
      for (int k = 0; k < c.bytes; ++k) EXPECT_EQ(otherRow[k], 0);
      // The padding past the last pixel is left clear.
      for (int64_t k = int64_t{w} * c.bytes; k < c.stride; ++k) EXPECT_EQ(topRow[k], 0);
    }
    TYRNBlend::FreeImage(image);
    blend->DestroyNow();
  }
  // 0 gives the second frame and 100 the first, exactly.
  const PMHPreferPixmap layout = Layout(4, 1, 0);
  TYRNBlend32Bit blend(nullptr, "32BitBlend", &layout);
  const XOMRect rect(0, 0, w, h);
  for (double percent : {0.0, 100.0}) {
    blend.SetUp(p[0].data(), p[1].data(), p[2].data(), p[3].data(), p[4].data(), p[5].data(), &rect, percent);
    WUXImage* image = blend.MakeImage();
    const uint32_t expected = percent == 0 ? 0x0064C8u : 0xC86400u;
    const unsigned char* d = image->GetRedData();
    const uint32_t word = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    EXPECT_EQ(word, expected);
    TYRNBlend::FreeImage(image);
  }
}

}  // namespace

}  // namespace displayframes_test
