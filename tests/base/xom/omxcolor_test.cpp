/*
 * Checks colour conversion, equality, nearness and text parsing on OMXColor2_t values built by
 * small helpers. Grey, RGB, CMYK and HLS convert among each other, a palette colour is first
 * looked up in its palette and tinted, and Pantone is left alone. Converted byte components are
 * compared exactly, converted HLS values with a small tolerance. The two comparison functions do
 * not convert, so colours of different spaces count as different.
 */
#include "base/xom/omxcolor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace omxcolor_test {

namespace {

// Clears the structure before filling it, since some tests compare whole structures or the
// complete component area with memcmp. Components are cut to eight bits.
OMXColor2_t Make(OMXColorSpace space, std::initializer_list<int> bytes) {
  OMXColor2_t c;
  std::memset(&c, 0, sizeof c);
  c.space = space;
  int i = 0;
  for (int b : bytes) c.c.byte[i++] = static_cast<uint8_t>(b);
  return c;
}

// HLS lives in real, not in byte: hue in degrees, then lightness and saturation in percent.
OMXColor2_t Hls(float h, float l, float s) {
  OMXColor2_t c = Make(OMX_HLS, {});
  c.c.real[0] = h;
  c.c.real[1] = l;
  c.c.real[2] = s;
  return c;
}

OMXColor2_t Convert(const OMXColor2_t& from, OMXColorSpace to) {
  // Starting as grey lets a refused conversion to another space show up in the space check.
  OMXColor2_t out = Make(OMX_GREY, {});
  OMXConvertColor(&from, &out, to);
  return out;
}

}  // namespace

TEST(OMXConvertColorTest, ConversionsAmongGreyRgbCmykAndHls) {
  // Inks are 255 minus the light: grey 128 becomes 127 of black. Going back, black is added to
  // each ink and the sum capped: 200 + 100 counts as 255, which leaves red at 0, while 255 - 100
  // gives 155 for the other two. Half lightness without saturation, 127.5, comes out as 128.
  struct Case {
    const char* what;
    OMXColor2_t from;
    OMXColorSpace to;
    OMXColor2_t want;
  } cases[] = {
      {"red to grey", Make(OMX_RGB, {255, 0, 0}), OMX_GREY, Make(OMX_GREY, {76})},
      {"red to CMYK", Make(OMX_RGB, {255, 0, 0}), OMX_CMYK, Make(OMX_CMYK, {0, 255, 255, 0})},
      {"red to HLS", Make(OMX_RGB, {255, 0, 0}), OMX_HLS, Hls(0, 50, 100)},
      {"blue to HLS", Make(OMX_RGB, {0, 0, 255}), OMX_HLS, Hls(240, 50, 100)},
      {"magenta to HLS wraps the hue", Make(OMX_RGB, {255, 0, 255}), OMX_HLS, Hls(300, 50, 100)},
      {"grey to CMYK", Make(OMX_GREY, {128}), OMX_CMYK, Make(OMX_CMYK, {0, 0, 0, 127})},
      {"grey to RGB", Make(OMX_GREY, {9}), OMX_RGB, Make(OMX_RGB, {9, 9, 9})},
      {"black ink to RGB", Make(OMX_CMYK, {0, 0, 0, 255}), OMX_RGB, Make(OMX_RGB, {0, 0, 0})},
      {"ink sum over 255 clamps", Make(OMX_CMYK, {200, 0, 0, 100}), OMX_RGB, Make(OMX_RGB, {0, 155, 155})},
      {"CMYK to grey", Make(OMX_CMYK, {0, 0, 0, 55}), OMX_GREY, Make(OMX_GREY, {200})},
      {"HLS blue to RGB", Hls(240, 50, 100), OMX_RGB, Make(OMX_RGB, {0, 0, 255})},
      {"HLS without saturation", Hls(123, 50, 0), OMX_RGB, Make(OMX_RGB, {128, 128, 128})},
      {"HLS to CMYK through RGB", Hls(120, 50, 100), OMX_CMYK, Make(OMX_CMYK, {255, 0, 255, 0})},
      {"same space copies", Make(OMX_RGB, {1, 2, 3}), OMX_RGB, Make(OMX_RGB, {1, 2, 3})},
  };
  for (const Case& c : cases) {
    OMXColor2_t got = Convert(c.from, c.to);
    EXPECT_EQ(got.space, c.to) << c.what;
    if (c.to == OMX_HLS)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.c.real[i], c.want.c.real[i], 1e-4) << c.what << " " << i;
    else
      EXPECT_TRUE(OMXAreColorsEqual(&got, &c.want)) << c.what;
  }
}

TEST(OMXConvertColorTest, InPlaceKeepsWordAndLeavesPantoneAlone) {
  OMXColor2_t c = Make(OMX_RGB, {255, 0, 0});
  c.word = 77;
  // With one structure as source and target, the red components must be read before the inks
  // overwrite them.
  OMXConvertColor(&c, &c, OMX_CMYK);
  OMXColor2_t want = Make(OMX_CMYK, {0, 255, 255, 0});
  EXPECT_TRUE(OMXAreColorsEqual(&c, &want));
  EXPECT_EQ(c.word, 77);

  OMXColor2_t pantone = Make(OMX_PANTONE, {1, 2, 3, 4, 5});
  OMXColor2_t out = Make(OMX_GREY, {42});
  OMXConvertColor(&pantone, &out, OMX_RGB);
  EXPECT_EQ(out.space, OMX_GREY);
  EXPECT_EQ(out.c.byte[0], 42);
  OMXConvertColor(&c, &out, OMX_PANTONE);
  EXPECT_EQ(out.space, OMX_GREY);
  // The target pointer is returned even when nothing could be converted.
  EXPECT_EQ(OMXConvertColor(nullptr, &out, OMX_RGB), &out);
  EXPECT_EQ(OMXConvertColor(&c, nullptr, OMX_RGB), nullptr);
}

TEST(OMXConvertColorTest, PaletteColoursTintTheirEntry) {
  OMXColor2_t white = Make(OMX_RGB, {255, 255, 255}), black = Make(OMX_GREY, {0}), red = Make(OMX_RGB, {255, 0, 0});
  // The null pointer ends the list, so valid indices are 0 to 2, and both 7 and -1 fall back to
  // white.
  OMXColor2_t* entries[] = {&white, &black, &red, nullptr};
  OMXPalette_t handle = entries;
  auto colour = [&](int index, int tint) {
    OMXColor2_t c = Make(OMX_PALETTE, {});
    c.c.index[0] = index;
    c.c.byte[4] = static_cast<uint8_t>(tint);
    c.palette = &handle;
    return c;
  };
  // A tint blends the entry towards white: black at 50 percent ends at 127, half of 255 with the
  // fraction cut, and white cannot change.
  struct Case {
    const char* what;
    OMXColor2_t from;
    OMXColor2_t want;
  } cases[] = {
      {"index past the end takes entry 0", colour(7, 100), Make(OMX_RGB, {255, 255, 255})},
      {"negative index takes entry 0", colour(-1, 100), Make(OMX_RGB, {255, 255, 255})},
      {"half tint of white stays white", colour(0, 50), Make(OMX_RGB, {255, 255, 255})},
      {"half tint of black", colour(1, 50), Make(OMX_RGB, {127, 127, 127})},
      {"full red", colour(2, 100), Make(OMX_RGB, {255, 0, 0})},
  };
  for (const Case& c : cases) {
    OMXColor2_t got = Convert(c.from, OMX_RGB);
    EXPECT_TRUE(OMXAreColorsEqual(&got, &c.want))
        << c.what << ": " << int(got.c.byte[0]) << "," << int(got.c.byte[1]) << "," << int(got.c.byte[2]);
    // The source's palette pointer travels along into the RGB result, whose own had been cleared.
    EXPECT_EQ(got.palette, &handle) << c.what;
  }

  // A palette colour without a palette turns to black, which in CMYK is black ink alone.
  OMXColor2_t none = colour(0, 100);
  none.palette = nullptr;
  OMXColor2_t got = Convert(none, OMX_CMYK);
  OMXColor2_t black_ink = Make(OMX_CMYK, {0, 0, 0, 255});
  EXPECT_TRUE(OMXAreColorsEqual(&got, &black_ink));

  // A palette that holds a colour of itself ends as black, not in a loop.
  OMXColor2_t self = colour(0, 100);
  OMXColor2_t* loop[] = {&self, nullptr};
  OMXPalette_t loopHandle = loop;
  // Entry 0 of this palette is the colour being converted, so each lookup leads back to it.
  self.palette = &loopHandle;
  got = Convert(self, OMX_RGB);
  OMXColor2_t rgbBlack = Make(OMX_RGB, {0, 0, 0});
  EXPECT_TRUE(OMXAreColorsEqual(&got, &rgbBlack));

  OMXColor2_t toPalette = Convert(red, OMX_PALETTE);
  EXPECT_EQ(toPalette.space, OMX_PALETTE);
  EXPECT_EQ(toPalette.c.index[0], 0);
  EXPECT_EQ(toPalette.c.byte[4], 100);
}

TEST(OMXAreColorsEqualTest, SameSpaceOnly) {
  OMXColor2_t grey0 = Make(OMX_GREY, {0}), rgb0 = Make(OMX_RGB, {0, 0, 0});
  EXPECT_EQ(OMXAreColorsEqual(&grey0, &rgb0), 0);
  // Bytes beyond the space's components do not count.
  OMXColor2_t a = Make(OMX_RGB, {1, 2, 3, 9}), b = Make(OMX_RGB, {1, 2, 3, 8});
  EXPECT_EQ(OMXAreColorsEqual(&a, &b), 1);
  // Real components must match exactly; a difference of 0.001 is enough to fail.
  OMXColor2_t h1 = Hls(10, 20, 30), h2 = Hls(10, 20, 30.001f);
  EXPECT_EQ(OMXAreColorsEqual(&h1, &h1), 1);
  EXPECT_EQ(OMXAreColorsEqual(&h1, &h2), 0);
  EXPECT_EQ(OMXAreColorsEqual(&a, nullptr), 0);
}

TEST(OMXAreColorsNearTest, ToleranceWithinOneSpace) {
  OMXColor2_t a = Make(OMX_RGB, {10, 10, 10}), b = Make(OMX_RGB, {11, 9, 10});
  // The tolerance applies to each component and is inclusive: differences of 1, 1 and 0 pass at 1.
  EXPECT_EQ(OMXAreColorsNear(&a, &b, 1), 1);
  EXPECT_EQ(OMXAreColorsNear(&a, &b, 0), 0);
  OMXColor2_t grey = Make(OMX_GREY, {10});
  EXPECT_EQ(OMXAreColorsNear(&a, &grey, 255), 0);
  OMXColor2_t k1 = Make(OMX_CMYK, {0, 0, 0, 10}), k2 = Make(OMX_CMYK, {0, 0, 0, 12});
  EXPECT_EQ(OMXAreColorsNear(&k1, &k2, 1), 0);
  EXPECT_EQ(OMXAreColorsNear(&k1, &k2, 2), 1);
  OMXColor2_t h1 = Hls(100, 50, 50), h2 = Hls(100.9f, 49.5f, 50);
  EXPECT_EQ(OMXAreColorsNear(&h1, &h2, 1), 1);
  EXPECT_EQ(OMXAreColorsNear(&h1, &h2, 0), 0);
  OMXColor2_t p = Make(OMX_PALETTE, {}), pantone = Make(OMX_PANTONE, {});
  // Palette and Pantone colours are not near even to themselves.
  EXPECT_EQ(OMXAreColorsNear(&p, &p, 10), 0);
  EXPECT_EQ(OMXAreColorsNear(&pantone, &pantone, 10), 0);
}

TEST(OMXStrToColorTest, TextForms) {
  // The space word may be shortened to a prefix in either case, and without one RGB is assumed;
  // RED below fails because it is no prefix of RGB. Missing components become 0. Numbers wrap to
  // eight bits, so 257 gives 1, -1 gives 255 and 300 gives 44.
  struct Case {
    const char* text;
    OMXColor2_t want;
  } cases[] = {
      {"RGB 255,0,0", Make(OMX_RGB, {255, 0, 0})},
      {"r255,0,0", Make(OMX_RGB, {255, 0, 0})},
      {"255,0,0", Make(OMX_RGB, {255, 0, 0})},
      {" 255,0,0", Make(OMX_RGB, {255, 0, 0})},
      {"rg 1,2,3", Make(OMX_RGB, {1, 2, 3})},
      {"RGB 10", Make(OMX_RGB, {10, 0, 0})},
      {"RGB 256,257,-1", Make(OMX_RGB, {0, 1, 255})},
      {"G 128", Make(OMX_GREY, {128})},
      {"grey 300", Make(OMX_GREY, {44})},
      {"CMYK 1,2,3,4", Make(OMX_CMYK, {1, 2, 3, 4})},
      {"c 9", Make(OMX_CMYK, {9, 0, 0, 0})},
      {"HLS 120,50,100", Hls(120, 50, 100)},
      {"h 1.5,2.25", Hls(1.5f, 2.25f, 0)},
  };
  for (const Case& c : cases) {
    OMXColor2_t got = Make(OMX_GREY, {99});
    ASSERT_EQ(OMXStrToColor(c.text, &got), 1) << c.text;
    EXPECT_EQ(got.space, c.want.space) << c.text;
    // Comparing the full component area also demands zeros in the unused bytes, which
    // OMXAreColorsEqual would overlook.
    EXPECT_EQ(std::memcmp(&got.c, &c.want.c, sizeof got.c), 0) << c.text;
  }
  OMXColor2_t pantone = Make(OMX_GREY, {});
  ASSERT_EQ(OMXStrToColor("Pantone 12,80,0.5,0.25", &pantone), 1);
  EXPECT_EQ(pantone.space, OMX_PANTONE);
  EXPECT_EQ(pantone.c.index[0], 12);
  EXPECT_EQ(pantone.c.byte[4], 80);
  EXPECT_EQ(pantone.c.real[2], 0.5f);
  EXPECT_EQ(pantone.c.real[3], 0.25f);

  for (const char* bad : {"RED 1,2,3", "X 1", "GREYS 1"}) {
    OMXColor2_t untouched = Make(OMX_CMYK, {1, 2, 3, 4});
    EXPECT_EQ(OMXStrToColor(bad, &untouched), 0) << bad;
    OMXColor2_t want = Make(OMX_CMYK, {1, 2, 3, 4});
    // A failed parse must leave the target as it was, the space included.
    EXPECT_EQ(std::memcmp(&untouched, &want, sizeof want), 0) << bad;
  }
  OMXColor2_t any = Make(OMX_GREY, {});
  EXPECT_EQ(OMXStrToColor(nullptr, &any), 0);
  EXPECT_EQ(OMXStrToColor("RGB 1,2,3", nullptr), 0);
}

}  // namespace omxcolor_test
