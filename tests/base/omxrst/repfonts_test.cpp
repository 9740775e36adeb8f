/*
 * Checks how fonts are listed, selected and measured for style tables. The fixture empties the
 * process-wide font list and its sorted copy around each test, and each test then adds the names
 * it needs. Selection tests run in a fresh process because their warnings are counted, while
 * widths come from the recording device's fixed text box.
 */
#include "base/omxrst/repfonts.h"

#include "base/omxrst/fonts.h"
#include "recdevice.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace repfonts_test {

namespace {

// Each test starts with an empty font list and no sorted copy of it.
class REPFontTest : public ::testing::Test {
 protected:
  // Passing 1 to REPSortedFontList drops the sorted copy. Without that, a list built by an earlier
  // test would still be answered after the font list itself was emptied.
  void SetUp() override {
    OMXInitFont();
    OMXReleaseFontList();
    REPSortedFontList(1);
  }
  void TearDown() override {
    REPSortedFontList(1);
    OMXReleaseFontList();
  }
  void Add(const char* name) { OMXAddFontParamsInList(name, nullptr, OMX_FONT_OUTLINE, nullptr, 0, 0); }
};

}  // namespace

TEST_F(REPFontTest, ListIsSortedByBytesAndBuiltOnce) {
  // Capitals sort before small letters by byte value: A is 65, T is 84 and a is 97.
  for (const char* name : {"arial", "Times", "Arial"}) Add(name);
  StringList list = REPGetListOfFonts();
  EXPECT_EQ(ListEntries(list), (std::vector<std::string>{"Arial", "Times", "arial"}));
  // Fonts registered later do not appear until the list is built again.
  Add("Courier");
  EXPECT_EQ(REPGetListOfFonts(), list);
  EXPECT_EQ(CountStringList(REPGetListOfFonts()), 3);
  // Dropping answers null; the call with 0 then builds a new list, which now includes Courier.
  EXPECT_EQ(REPSortedFontList(1), nullptr);
  EXPECT_EQ(ListEntries(REPSortedFontList(0)), (std::vector<std::string>{"Arial", "Courier", "Times", "arial"}));
}

TEST_F(REPFontTest, UnknownFontWarnsOnceAndSelectsTheFirst) {
  IN_FRESH_PROCESS([] {
    OMXAddFontParamsInList("Helvetica", nullptr, OMX_FONT_OUTLINE, nullptr, 0, 0);
    OMXAddFontParamsInList("Times", nullptr, OMX_FONT_OUTLINE, nullptr, 0, 0);
    recdevice::Opened dev;
    Warnings warnings;
    // The answer is 2 for a known and for an unknown name alike, so only the selected font shows
    // which case occurred. Helvetica is the fallback because it sorts before Times.
    EXPECT_EQ(REPSetFont(dev.vds, "Times"), 2);
    EXPECT_STREQ(dev.vds->font->name, "Times");
    EXPECT_TRUE(warnings.seen.empty());
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(REPSetFont(dev.vds, "Garamond"), 2);
      EXPECT_STREQ(dev.vds->font->name, "Helvetica");
    }
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("You need fonts that are not installed"), std::string::npos);
  });
}

TEST_F(REPFontTest, NoFontsAnswersMinusOneWithOneWarning) {
  IN_FRESH_PROCESS([] {
    recdevice::Opened dev;
    Warnings warnings;
    EXPECT_EQ(REPSetFont(dev.vds, "Times"), -1);
    EXPECT_EQ(REPSetFont(dev.vds, "Times"), -1);
    EXPECT_EQ(dev.vds->font, nullptr);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("Unable to find font installed"), std::string::npos);
  });
}

TEST_F(REPFontTest, WidthsScaleTheTextBoxBySize) {
  // The recording device measures every text as 600 thousandths.
  recdevice::Opened dev;
  // 600 thousandths times size 10 gives 6.0.
  EXPECT_DOUBLE_EQ(REPGetStringWidth(dev.vds, 10.0, "Map"), 6.0);
  // Text made of blanks only has no width, yet a single blank measured as a character below gets
  // the full 6.0.
  EXPECT_EQ(REPGetStringWidth(dev.vds, 10.0, " \t "), 0.0);
  EXPECT_EQ(REPGetStringWidth(dev.vds, 10.0, ""), 0.0);
  EXPECT_EQ(REPGetStringWidth(dev.vds, 10.0, nullptr), 0.0);
  EXPECT_DOUBLE_EQ(REPGetCharWidth(dev.vds, 10.0, ' '), 6.0);
  ASSERT_FALSE(recdevice::Calls().empty());
  EXPECT_EQ(recdevice::Calls().back().text, " ");
}

}  // namespace repfonts_test
