/*
 * Checks colours looked up by name and colours stored in one of several colour spaces. The named
 * colours live in one table shared by the whole process and built from catalogue texts when first
 * needed, so the fixture drops it around each test that uses it. The colour space tests need no
 * fixture, as each object holds its own record. They set a colour in one space and read it in
 * another, which shows when a value is converted and when the space itself changes.
 */
#include "base/xom/color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "testsupport.h"

namespace color_test {

namespace {

// Every test starts from a table built in the language it runs in.
class NamedColorTest : public ::testing::Test {
 protected:
  void SetUp() override { XOMFreeNamedColors(); }
  // The test mode goes off and the table is dropped, so names built from altered catalogue texts
  // cannot reach a later test.
  void TearDown() override {
    NLSSetTestMode(0);
    XOMFreeNamedColors();
  }
};

std::string Rgb(const XOMColor& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Reads through the interface, so a colour held in another space is converted on the way out and
// its own record stays as it was.
std::string Rgb(const ColorIF& c) {
  unsigned char r = 0, g = 0, b = 0;
  c.GetRGBColor(&r, &g, &b);
  return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

}  // namespace

TEST_F(NamedColorTest, SetByName) {
  struct Case {
    const char* name;
    int ok;
    const char* rgb;
  } cases[] = {
      {"RGB: 10 20 30", 1, "10,20,30"},
      {"(RGB:1 2 3)", 1, "1,2,3"},
      {"rgb: 10 20 30", 0, "7,7,7"},  // the marker keeps its case
      {"RGB: 10 20", 0, "7,7,7"},
      {"magenta", 1, "255,0,255"},
      {"DARKGRAY", 1, "64,64,64"},
      {"grey", 1, "128,128,128"},  // only the English table spells it so
      {"Mauve", 0, "7,7,7"},
      {nullptr, 0, "7,7,7"},
  };
  for (const Case& c : cases) {
    // Starting from 7,7,7, which no case asks for, shows that a failed lookup leaves the colour as
    // it was.
    XOMColor colour(7, 7, 7);
    EXPECT_EQ(colour.SetByName(c.name), c.ok) << (c.name ? c.name : "null");
    EXPECT_EQ(Rgb(colour), c.rgb) << (c.name ? c.name : "null");
  }
}

TEST_F(NamedColorTest, NamesOfColours) {
  EXPECT_EQ(std::string(XOMColor(255, 0, 255).GetName()), "Magenta");  // the first match, not Pink
  EXPECT_EQ(std::string(XOMColor(1, 2, 3).GetName()), "(RGB:1 2 3)");
  EXPECT_EQ(std::string(XOMColor(255, 0, 0).GetRGBName()), "(RGB:255 0 0)");
  EXPECT_EQ(WrittenText([](FILE* f) { XOMColor(1, 2, 3).Dump(f); }), "<XOMColor:1,2,3>\n");
}

TEST_F(NamedColorTest, AddNamedColorChangesAnExistingEntry) {
  char** before = GetNamedColors();
  int count = 0;
  while (before[count]) ++count;
  // One free is enough: the array belongs to the caller, but the strings in it stay with the
  // table.
  std::free(before);
  EXPECT_EQ(count, 13);

  // "ORANGE" matches the existing entry without regard to case. That entry keeps its place and
  // spelling and takes the new value, while "Teal" is new and goes to the end, at index 13.
  AddNamedColor("ORANGE", XOMColor(1, 2, 3));
  AddNamedColor("Teal", XOMColor(0, 128, 128));
  char** names = GetNamedColors();
  std::vector<std::string> got;
  for (char** n = names; *n; ++n) got.push_back(*n);
  std::free(names);
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got[6], "Orange");
  EXPECT_EQ(got[13], "Teal");

  XOMColor c;
  EXPECT_EQ(c.SetByName("orange"), 1);
  EXPECT_EQ(Rgb(c), "1,2,3");
  EXPECT_EQ(std::string(XOMColor(0, 128, 128).GetName()), "Teal");
}

TEST_F(NamedColorTest, EnglishNamesAnswerWhenTheCatalogueTranslatesThemAway) {
  // Must come before the first lookup, because the table is built then and keeps the texts it was
  // built with.
  NLSSetTestMode(1);  // every catalogue text comes back changed
  XOMColor c;
  EXPECT_EQ(c.SetByName("Cyan"), 1);
  EXPECT_EQ(Rgb(c), "0,255,255");
  EXPECT_NE(std::string(c.GetName()), "Cyan");
  EXPECT_EQ(c.SetByName("@@Cyan"), 1);  // through the catalogue, as the table holds it
}

TEST(XOMColorExTest, SettersKeepTheSpace) {
  // The cast picks the constructor that takes bytes. Setting RGB red afterwards converts it into
  // this colour's CMYK space: no cyan, full magenta and yellow.
  XOMColorEx cmyk(static_cast<unsigned char>(1), 2, 3, 4);
  cmyk.SetRGBColor(255, 0, 0);
  EXPECT_EQ(cmyk.GetColorSpace(), OMX_CMYK);
  EXPECT_EQ(Rgb(cmyk), "255,0,0");
  unsigned char k[4];
  cmyk.GetCMYKColor(&k[0], &k[1], &k[2], &k[3]);
  // Packs three components into one number, so a single comparison covers cyan 0, magenta 255 and
  // yellow 255.
  EXPECT_EQ(k[0] + k[1] * 1000 + k[2] * 1000000, 255 * 1000 + 255 * 1000000);

  XOMColorEx grey(static_cast<unsigned char>(0));
  // The arguments are hue, lightness and saturation. Lightness 100 is white whatever the hue,
  // hence grey 255.
  grey.SetHLSColor(0, 100, 0);
  EXPECT_EQ(grey.GetColorSpace(), OMX_GREY);
  unsigned char g = 0;
  grey.GetGreyColor(&g);
  EXPECT_EQ(g, 255);

  // A null out-parameter: nothing is written.
  unsigned char r = 9, gg = 9;
  cmyk.GetRGBColor(&r, &gg, nullptr);
  EXPECT_EQ(r, 9);

  cmyk.SetColorSpace(OMX_RGB);
  EXPECT_EQ(cmyk.GetColorSpace(), OMX_RGB);
  EXPECT_EQ(Rgb(cmyk), "255,0,0");
}

TEST(XOMColorExTest, HlsOutOfRangeStoredDirectlyBecomesZero) {
  struct Case {
    float h, l, s;
    float want[3];
  } cases[] = {
      {400, 50, 50, {0, 50, 50}},
      {-1, 50, 50, {0, 50, 50}},
      {360, 101, -0.5f, {360, 0, 0}},
      {10, 20, 30, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    // Runs each case through the setter and then through the constructor, as both must apply the
    // same rule.
    for (int viaSetter = 0; viaSetter < 2; ++viaSetter) {
      XOMColorEx colour(0.0f, 0.0f, 0.0f);
      if (viaSetter)
        colour.SetHLSColor(c.h, c.l, c.s);
      else
        colour = XOMColorEx(c.h, c.l, c.s);
      float got[3];
      colour.GetHLSColor(&got[0], &got[1], &got[2]);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.want[i]) << c.h << " " << c.l << " " << c.s << " " << i;
    }
  }
}

TEST(XOMColorExTest, EqualityInThisSpaceAndAcrossSpaces) {
  // IsEqual converts the other colour into this one's space first, so red equals red. The ==
  // operator compares the spaces too, so the same pair differs.
  XOMColorEx rgbRed(255, 0, 0), cmykRed(static_cast<unsigned char>(0), 255, 255, 0);
  EXPECT_EQ(rgbRed.IsEqual(&cmykRed), 1);  // compared in this colour's space
  EXPECT_EQ(rgbRed == cmykRed, 0);         // output colours of different spaces differ
  EXPECT_EQ(rgbRed == XOMColorEx(255, 0, 0), 1);
  EXPECT_EQ(rgbRed.IsEqual(nullptr), 0);

  XOMColorEx h(120.0f, 50.0f, 100.0f), same(120.0f, 50.0f, 100.0f), off(120.0f, 50.0f, 99.999f);
  EXPECT_EQ(h.IsEqual(&same), 1);
  EXPECT_EQ(h.IsEqual(&off), 0);
}

TEST(XOMColorExTest, CopiesAndConstructionFromOtherColours) {
  XOMColorEx hls(240.0f, 50.0f, 100.0f);
  XOMColorEx fromIF(static_cast<const ColorIF*>(&hls));
  EXPECT_EQ(fromIF.GetColorSpace(), OMX_HLS);
  EXPECT_EQ(fromIF.IsEqual(&hls), 1);
  EXPECT_EQ(XOMColorEx(static_cast<const ColorIF*>(nullptr)).GetColorSpace(), OMX_GREY);

  XOMColor named(10, 20, 30);
  EXPECT_EQ(Rgb(XOMColorEx(&named)), "10,20,30");
  EXPECT_EQ(Rgb(XOMColorEx(static_cast<const XOMColor*>(nullptr))), "0,0,0");

  XOMColorEx grey(static_cast<unsigned char>(100));
  // SetColor converts and keeps the space, while SetColorAndSpace below takes over both. Pure blue
  // gives 255 * 0.114 = 29.07, stored as 29.
  grey.SetColor(&hls);  // into grey's own space
  EXPECT_EQ(grey.GetColorSpace(), OMX_GREY);
  unsigned char g = 0;
  grey.GetGreyColor(&g);
  EXPECT_EQ(g, 29);  // blue's weight in the grey
  grey.SetColorAndSpace(&hls);
  EXPECT_EQ(grey.GetColorSpace(), OMX_HLS);

  XOMColorEx copy(hls);
  copy.SetRGBColor(0, 0, 0);
  EXPECT_EQ(Rgb(hls), "0,0,255");  // each colour owns its record

  // GetOMXColor makes a new record in the space asked for, and the caller frees it. Here hls is
  // converted to RGB, where byte 2 is blue.
  OMXColor2_t* record = hls.GetOMXColor(OMX_RGB);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->space, OMX_RGB);
  EXPECT_EQ(record->c.byte[2], 255);
  // The constructor copies the record, so fromRecord still reads correctly after the record is
  // freed.
  XOMColorEx fromRecord(record);
  std::free(record);
  EXPECT_EQ(Rgb(fromRecord.GetXOMColor()), "0,0,255");
}

TEST(XOMColorExTest, OperationsAreTraced) {
  // The capture has to exist before the setter runs, since it is the call itself that writes the
  // trace line.
  TraceCapture trace(3);  // traces of level 2 show above it
  XOMColorEx c;
  c.SetRGBColor(1, 2, 3);
  EXPECT_NE(trace.text().find("<XOMColorEx::SetRGBColor> called\n>"), std::string::npos);
}

}  // namespace color_test
