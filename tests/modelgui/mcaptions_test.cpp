/*
 * Checks the helpers for captions, colour texts, file extensions, grid rounding and object arrays
 * by calling them directly, without a window or display. Each test sets literal input against the
 * exact result, and the edge cases fix the rules the helpers keep.
 */
#include "modelgui/mcaptions.h"

#include <gtest/gtest.h>

#include <string>

#include "model/m_point.h"

namespace mcaptions_test {

namespace {

TEST(CaptionsTest, MarkersAreKeptOnceParsedToTheLastAndLeftOutOfNames) {
  // The first marker stays and later ones are dropped. A doubled "&&" stands for a literal
  // ampersand and survives, while the lone "&" at the end goes.
  EXPECT_EQ(ValidateCaptionString("&File &Edit"), "&File Edit");
  EXPECT_EQ(ValidateCaptionString("Salt && Pepper&"), "Salt && Pepper");
  int mnemonic = -1;
  EXPECT_EQ(ParseCaptionString("&File", &mnemonic), "File");
  EXPECT_EQ(mnemonic, 'F');
  EXPECT_EQ(ParseCaptionString("A && &Quit", &mnemonic), "A && Quit");
  EXPECT_EQ(mnemonic, 'Q');
  EXPECT_EQ(ParseCaptionString("a&b&c", &mnemonic), "abc");
  EXPECT_EQ(mnemonic, 'c');
  EXPECT_EQ(ParseCaptionString("plain", &mnemonic), "plain");
  // The mnemonic is written even when there is no marker, so the 'c' of the call before does not
  // linger.
  EXPECT_EQ(mnemonic, 0);
  EXPECT_EQ(BuildNameFromCaption("&Open File", "MI", nullptr), "OpenFileMI");
  EXPECT_EQ(BuildNameFromCaption("Open", nullptr, "X"), "XOpen");
}

TEST(CaptionsTest, ColourTextsAreNumbersOrNames) {
  struct Case {
    const char* text;
    int red;  // -1: none
  } cases[] = {{"255 0 0", 255}, {"Red", 255}, {"-1 -1 -1", -1}, {"12 34", -1}, {"256 0 0", 0}, {"NoSuch", -1}};
  for (const Case& c : cases) {
    auto colour = ParseColorString(c.text);
    // "256 0 0" does give a colour, with red 0, whereas two numbers or three times -1 give none.
    if (c.red < 0) {
      EXPECT_EQ(colour, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(colour, nullptr) << c.text;
    EXPECT_EQ(colour->GetRed(), c.red) << c.text;
    EXPECT_EQ(colour->GetGreen(), 0) << c.text;
    EXPECT_EQ(colour->GetBlue(), 0) << c.text;
  }
  EXPECT_EQ(LoadImageFromList("a.bmp|b.bmp", nullptr, nullptr, 2), nullptr);
}

TEST(CaptionsTest, ExtensionsGridAndArrays) {
  EXPECT_EQ(AddDefaultExtension("dir/form", "FRM"), "dir/form.FRM");
  // The dot in the folder name "dir.x" does not count as an extension.
  EXPECT_EQ(AddDefaultExtension("dir.x\\form", "FRM"), "dir.x\\form.FRM");
  EXPECT_EQ(AddDefaultExtension("dir/form.txt", "FRM"), "dir/form.txt");
  EXPECT_EQ(AddDefaultExtension("form", nullptr), "form");
  EXPECT_EQ(RoundToGrid(10, 14), 10);
  // Halves go up: 15 gives 20 and 25 gives 30.
  EXPECT_EQ(RoundToGrid(10, 15), 20);
  EXPECT_EQ(RoundToGrid(10, 25), 30);
  char text[] = "abC1";
  UpperCaseInPlace(text);
  EXPECT_STREQ(text, "ABC1");

  MPoint a, b, c, d;
  XOMArray array;
  array.Add(&a);
  array.Add(&b);
  // An anchor that is not in the array inserts nothing.
  EXPECT_EQ(InsertAfter(array, &d, &c), 0);
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_EQ(InsertAfter(array, &a, &c), 1);
  ASSERT_EQ(array.GetCount(), 3);
  EXPECT_EQ(IndexOf(array, &c), 1);
  EXPECT_EQ(IndexOf(array, &b), 2);
  EXPECT_EQ(IndexOf(array, &d), -1);
  array.Empty();
}

}  // namespace

}  // namespace mcaptions_test
