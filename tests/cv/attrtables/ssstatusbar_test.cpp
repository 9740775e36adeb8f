/*
 * Checks which parts of the spreadsheet's status bar show, and what they say, on a pixmap display.
 * Two things decide whether a part is visible: its shown flag, which comes from the preferences,
 * and whether the bar is wide enough for it. The tests set any preferences before they build the
 * bar, then change its width or its numbers and look at the parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "cv/attrtables/ssstatusbar.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/menu.h"
#include "wux/region.h"

namespace ssstatusbar_test {
namespace {

// In the order of the part indexes, as kKeys[p] is paired with GetPart(p).
const char* const kKeys[] = {"Spreadsheet_Message", "Spreadsheet_FocusPosition", "Spreadsheet_RecordData",
                             "Spreadsheet_ColumnData"};

class StatusBarTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    WPrefFree();
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 900, wuxYSize, 200, wuxWindowStyle, 1,
                            wuxMargin, 0, wuxEnd);
  }
  void TearDown() override {
    delete bar;
    bar = nullptr;
    PixmapTest::TearDown();
    // Comes after the bar is deleted, so what the bar left in the preferences does not reach the
    // next test.
    WPrefFree();
  }
  void Make() { bar = new SSStatusBar(window_, "StatusBarSS"); }
  // The parts that show, as a word of their initials.
  std::string Showing() {
    std::string s;
    const char initials[] = "MPRF";
    for (int p = 0; p < SSStatusBar::kPartCount; ++p)
      if (bar->GetPart(p)->IsVisible()) s += initials[p];
    return s;
  }
  void Width(int width) {
    bar->Resize(width, bar->GetYSize());
    bar->ChangeGeometry();
  }
  SSStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, ShownFlagsComeFromPreferencesAndAMissingKeyIsAddedAsOn) {
  WPrefSet(kKeys[0], "on");
  WPrefSet(kKeys[1], "OFF");
  WPrefSet(kKeys[2], "yes");
  Make();
  Width(900);
  // Either case will do for on and off, a value that is neither ("yes") counts as off, and the
  // missing fourth key counts as on.
  const int expected[] = {1, 0, 0, 1};
  for (int p = 0; p < SSStatusBar::kPartCount; ++p) {
    EXPECT_EQ(bar->IsPartShown(p), expected[p]) << kKeys[p];
    EXPECT_EQ(bar->GetPart(p)->IsVisible(), expected[p]) << kKeys[p];
  }
  ASSERT_NE(WPrefFetch(kKeys[3]), nullptr);
  EXPECT_STREQ(WPrefFetch(kKeys[3]), "ON");
  // The menu's boxes follow the flags, and a choice there switches a part
  // and is what goes back to the preferences.
  auto* position = static_cast<WUXCheckBox*>(bar->GetPopup()->FindElement("PositonDataMessageCB"));
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->GetPressed(), 0);
  bar->ShowPosition(1);
  EXPECT_EQ(position->GetPressed(), 1);
  EXPECT_EQ(Showing(), "MPF");
  delete bar;
  bar = nullptr;
  EXPECT_STREQ(WPrefFetch(kKeys[1]), "ON");
  EXPECT_STREQ(WPrefFetch(kKeys[2]), "OFF");
}

TEST_F(StatusBarTest, ANarrowBarDropsPositionThenRecordsThenFieldsAndWideningBringsThemBack) {
  Make();
  bar->Update(3, 12, 2, 40, 1, 5);
  bar->SetText("The area of the parcel in square metres", 0);
  Width(1200);
  ASSERT_EQ(Showing(), "MPRF");
  std::vector<std::string> narrowing{"MPRF"};
  // Steps of 4 are fine enough for each part to be seen dropping alone; a string is kept only when
  // it differs from the last one.
  for (int w = 1200; w >= 0; w -= 4) {
    Width(w);
    if (Showing() != narrowing.back()) narrowing.push_back(Showing());
  }
  EXPECT_EQ(narrowing, (std::vector<std::string>{"MPRF", "MRF", "MF", "M", ""}));
  std::vector<std::string> widening{""};
  for (int w = 0; w <= 1200; w += 4) {
    Width(w);
    if (Showing() != widening.back()) widening.push_back(Showing());
  }
  EXPECT_EQ(widening, (std::vector<std::string>{"", "M", "MF", "MRF", "MPRF"}));
  // Lack of room hides a part without touching its flag, so the part can come back.
  for (int p = 0; p < SSStatusBar::kPartCount; ++p) EXPECT_EQ(bar->IsPartShown(p), 1);
}

TEST_F(StatusBarTest, UpdatesRebuildOnlyTheTextsWhosePairChanged) {
  Make();
  // Three pairs, one for each text: 2 and 7 for the position, 1 and 10 for the records, 0 and 4
  // for the fields. The position is passed field first but reads record first.
  bar->Update(2, 7, 1, 10, 0, 4);
  EXPECT_STREQ(bar->GetPart(SSStatusBar::kPosition)->GetText(), " Record 7 : Field 2 ");
  EXPECT_STREQ(bar->GetPart(SSStatusBar::kRecords)->GetText(), " 1 of 10 Records ");
  EXPECT_STREQ(bar->GetPart(SSStatusBar::kFields)->GetText(), " 0 of 4 Fields ");
  const int built = bar->GetTextBuilds();
  bar->Update(2, 7, 1, 10, 0, 4);
  EXPECT_EQ(bar->GetTextBuilds(), built);
  bar->Update(2, 8, 1, 10, 0, 4);
  EXPECT_EQ(bar->GetTextBuilds(), built + 1);
  EXPECT_STREQ(bar->GetPart(SSStatusBar::kPosition)->GetText(), " Record 8 : Field 2 ");
}

}  // namespace
}  // namespace ssstatusbar_test
