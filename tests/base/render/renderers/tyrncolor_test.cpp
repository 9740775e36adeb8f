/*
 * Tests a colour object that holds its components in one colour space at a time: RGB, grey, CMYK
 * or HLS. Reading it in another space converts, while setting it switches the space. The tests
 * follow a colour through construction, comparison, copying, a device record, and a parse tree
 * written to a file and read back. The static conversion functions are held against the device
 * conversion, which serves as the reference.
 */
#include "base/render/renderers/tyrncolor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace tyrncolor_test {

namespace {

struct Rgb {
  unsigned char r, g, b;
};

// The components start at 7, a value none of the expected colours uses, so a getter that writes
// nothing is noticed.
Rgb RgbOf(const ColorIF& c) {
  Rgb v{7, 7, 7};
  c.GetRGBColor(&v.r, &v.g, &v.b);
  return v;
}

// The space is set after the memset, which clears the whole record.
OMXColor2_t Record(OMXColorSpace space) {
  OMXColor2_t r;
  std::memset(&r, 0, sizeof r);
  r.space = space;
  return r;
}

// The colour's serialized leaves as parse-tree text.
std::string Leaves(const TYRNColor& c) {
  // The root name is part of the text returned, so expected strings begin with it.
  PTNSubTree tree("InstanceInfo");
  EXPECT_EQ(c.Serialize(&tree), 1);
  return TakeText(tree.GetAsString());
}

// Each constructor has its own default name and initial space. A null source colour gives black
// rather than an error, in RGB for an XOMColor and in grey for a TYRNColor.
TEST(TYRNColorTest, ConstructorsNameAndHoldTheirColour) {
  const XOMColor xom(1, 2, 3);
  TYRNColor grey(nullptr, nullptr, static_cast<unsigned char>(9));
  // A palette record is not kept as such: the colour becomes RGB black, and the 200 stored here
  // has no influence.
  OMXColor2_t palette = Record(OMX_PALETTE);
  palette.c.byte[0] = 200;
  struct Case {
    std::unique_ptr<TYRNColor> color;
    const char* name;
    OMXColorSpace space;
    Rgb rgb;
  };
  // The casts pick the constructor: unsigned char for grey, RGB and CMYK, float for HLS, and a
  // typed null pointer to tell the two source classes apart. HLS takes hue, lightness, saturation,
  // so 0, 100, 0 is white; in the CMYK row a full fourth component gives black.
  Case cases[] = {
      {std::make_unique<TYRNColor>(nullptr, nullptr), "TYRNColor - Black", OMX_RGB, {0, 0, 0}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, static_cast<unsigned char>(40)),
       "TYRNColor - Gray",
       OMX_GREY,
       {40, 40, 40}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, static_cast<unsigned char>(10), static_cast<unsigned char>(20),
                                   static_cast<unsigned char>(30)),
       "TYRNColor - RGB",
       OMX_RGB,
       {10, 20, 30}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, static_cast<unsigned char>(0), static_cast<unsigned char>(0),
                                   static_cast<unsigned char>(0), static_cast<unsigned char>(255)),
       "TYRNColor - CMYK",
       OMX_CMYK,
       {0, 0, 0}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, 0.0f, 100.0f, 0.0f), "TYRNColor - HLS", OMX_HLS, {255, 255, 255}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, &xom), "TYRNColor - XOMColor", OMX_RGB, {1, 2, 3}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, static_cast<const XOMColor*>(nullptr)),
       "TYRNColor - XOMColor",
       OMX_RGB,
       {0, 0, 0}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, &grey), "TYRNColor - TYRNColor", OMX_GREY, {9, 9, 9}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, static_cast<const TYRNColor*>(nullptr)),
       "TYRNColor - TYRNColor",
       OMX_GREY,
       {0, 0, 0}},
      {std::make_unique<TYRNColor>(nullptr, nullptr, palette), "TYRNColor - OMXColor", OMX_RGB, {0, 0, 0}},
      {std::make_unique<TYRNColor>(nullptr, "Mine"), "Mine", OMX_RGB, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.color->GetNameRef(), c.name);
    EXPECT_EQ(c.color->GetColorSpace(), c.space) << c.name;
    const Rgb got = RgbOf(*c.color);
    EXPECT_EQ(got.r, c.rgb.r) << c.name;
    EXPECT_EQ(got.g, c.rgb.g) << c.name;
    EXPECT_EQ(got.b, c.rgb.b) << c.name;
  }
  EXPECT_TRUE(GetTYRNRegistry()->IsA("TYRNColor", "TYRNObject"));

  // Stored directly, HLS components out of range become 0.
  TYRNColor hls(nullptr, nullptr, 400.0f, 50.0f, 120.0f);
  // Starting at -1 shows that the zeros are really written. Each component is judged alone: 400
  // and 120 turn into 0 while the valid 50 stays.
  float h = -1, l = -1, s = -1;
  hls.GetHLSColor(&h, &l, &s);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(l, 50.0f);
  EXPECT_EQ(s, 0.0f);
}

TEST(TYRNColorTest, SettersSwitchToTheirSpaceAndCompareWithinOneSpace) {
  // Starts as CMYK so that the RGB setter has to change the space as well as the values.
  TYRNColor c(nullptr, nullptr, static_cast<unsigned char>(1), static_cast<unsigned char>(2),
              static_cast<unsigned char>(3), static_cast<unsigned char>(4));
  c.SetRGBColor(10, 20, 30);
  EXPECT_EQ(c.GetColorSpace(), OMX_RGB);
  const Rgb got = RgbOf(c);
  EXPECT_EQ(got.r, 10);
  EXPECT_EQ(got.g, 20);
  EXPECT_EQ(got.b, 30);
  c.SetGrayColor(77);
  EXPECT_EQ(c.GetColorSpace(), OMX_GREY);
  unsigned char g = 0;
  c.GetGrayColor(&g);
  EXPECT_EQ(g, 77);

  // Both look white, but one is stored as RGB and the other as grey. Comparison does not convert,
  // so they count as different.
  TYRNColor white(nullptr, nullptr, static_cast<unsigned char>(255), static_cast<unsigned char>(255),
                  static_cast<unsigned char>(255));
  TYRNColor whiteGrey(nullptr, nullptr, static_cast<unsigned char>(255));
  EXPECT_EQ(white.IsEqual(&whiteGrey), 0);
  EXPECT_EQ(white == whiteGrey, 0);
  EXPECT_EQ(white.IsEqual(nullptr), 0);

  // Float components are compared with a small tolerance: a hue difference of 1e-10 is still
  // equal, 1e-8 is not.
  TYRNColor a(nullptr, nullptr, 0.0f, 50.0f, 50.0f);
  TYRNColor b(nullptr, nullptr, 1e-10f, 50.0f, 50.0f);
  TYRNColor far(nullptr, nullptr, 1e-8f, 50.0f, 50.0f);
  EXPECT_EQ(a.IsEqual(&b), 1);
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a.IsEqual(&far), 0);

  // A copy has its own colour.
  TYRNColor copy(white);
  // Changing the copy must leave the source white; the assignment further down then makes the copy
  // white again.
  copy.SetRGBColor(1, 1, 1);
  EXPECT_EQ(RgbOf(white).r, 255);
  EXPECT_STREQ(copy.GetNameRef(), white.GetNameRef());
  copy = white;
  EXPECT_EQ(RgbOf(copy).r, 255);
}

TEST(TYRNColorTest, ConvertsToADeviceRecord) {
  TYRNColor cmyk(nullptr, nullptr, static_cast<unsigned char>(1), static_cast<unsigned char>(2),
                 static_cast<unsigned char>(3), static_cast<unsigned char>(4));
  OMXColor2_t r;
  // Filled with a pattern other than zero, so that the null palette and the zero word below prove
  // that the conversion sets them.
  std::memset(&r, 0xAB, sizeof r);
  cmyk.ConvertToOMXColor2(&r);
  EXPECT_EQ(r.space, OMX_CMYK);
  // Cyan is byte 0 and black is byte 3.
  EXPECT_EQ(r.c.byte[0], 1);
  EXPECT_EQ(r.c.byte[3], 4);
  EXPECT_EQ(r.palette, nullptr);
  EXPECT_EQ(r.word, 0);
}

TEST(TYRNColorTest, SerializesItsSpaceAndComponents) {
  TYRNColor red(nullptr, nullptr, static_cast<unsigned char>(255), static_cast<unsigned char>(0),
                static_cast<unsigned char>(0));
  EXPECT_EQ(Leaves(red),
            "(InstanceInfo SubTree\n  (ColorSpace Integer 1)\n  (Red Integer 255)\n  (Green Integer 0)\n"
            "  (Blue Integer 0)\n)");
  // Without a tree to write into, the result is 0.
  EXPECT_EQ(red.Serialize(nullptr), 0);

  // HLS floats survive the parse tree's text form.
  TYRNColor hls(nullptr, "Hls", 123.456f, 33.3333f, 66.6667f);
  TempDir dir;
  const std::string path = dir.file("colour.ptn");
  // The tree returned belongs to the caller, hence the unique_ptr.
  std::unique_ptr<PTNSubTree> written(hls.SerializeTree());
  ASSERT_TRUE(written);
  FILE* f = std::fopen(path.c_str(), "w");
  written->WriteToFile(f);
  std::fclose(f);
  // Reading adds what the file contains below this root, so the colour's tree is fetched from it
  // as a child.
  PTNSubTree read("Root");
  f = std::fopen(path.c_str(), "r");
  read.BuildFromFile(f);
  std::fclose(f);
  // The class name passed along with the child's name makes the static_cast valid.
  auto* node = static_cast<PTNSubTree*>(read.GetChild("TYRNColor", "PTNSubTree"));
  ASSERT_TRUE(node);
  auto* info = static_cast<PTNSubTree*>(node->GetChild("InstanceInfo", "PTNSubTree"));
  ASSERT_TRUE(info);
  TYRNColor back;
  EXPECT_EQ(back.Deserialize(info), 1);
  EXPECT_EQ(back.GetColorSpace(), OMX_HLS);
  float h = 0, l = 0, s = 0;
  back.GetHLSColor(&h, &l, &s);
  // Compared exactly: the text must carry enough digits to restore the same float.
  EXPECT_EQ(h, 123.456f);
  EXPECT_EQ(l, 33.3333f);
  EXPECT_EQ(s, 66.6667f);

  // Through the registry, with its create function.
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNColor", "TYRNObject", TYRNColor::CreateTYRNColor);
  // Builds the object from the tree through the create function registered above, and brings back
  // its name along with its colour.
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr);
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->GetNameRef(), "Hls");
  EXPECT_EQ(static_cast<TYRNColor*>(made)->IsEqual(&hls), 1);
  made->DestroyNow();
}

TEST(TYRNColorTest, DeserializesWhatIsThere) {
  // CMYK without "Black": converted, components not set, still a success.
  PTNSubTree partial("InstanceInfo");
  // 2 selects CMYK. As the other components are missing, the 9 for cyan is not used either, and
  // the colour stays the converted red.
  partial.AddChild(new PTNInteger("ColorSpace", 2));
  partial.AddChild(new PTNInteger("Cyan", 9));
  TYRNColor c(nullptr, nullptr, static_cast<unsigned char>(255), static_cast<unsigned char>(0),
              static_cast<unsigned char>(0));
  unsigned char expect[4];
  // The colour starts as pure red, so the expected bytes are those of red converted to CMYK.
  TYRNColor::Rgb2Cmyk(255, 0, 0, &expect[0], &expect[1], &expect[2], &expect[3]);
  EXPECT_EQ(c.Deserialize(&partial), 1);
  EXPECT_EQ(c.GetColorSpace(), OMX_CMYK);
  unsigned char got[4];
  c.GetCMYKColor(&got[0], &got[1], &got[2], &got[3]);
  EXPECT_EQ(0, std::memcmp(got, expect, 4));

  // Integers keep their low byte.
  PTNSubTree grey("InstanceInfo");
  grey.AddChild(new PTNInteger("ColorSpace", 0));
  // 0x1FE is 510, whose low byte is 0xFE, or 254.
  grey.AddChild(new PTNInteger("Grey", 0x1FE));
  EXPECT_EQ(c.Deserialize(&grey), 1);
  unsigned char g = 0;
  c.GetGreyColor(&g);
  EXPECT_EQ(g, 0xFE);

  PTNSubTree none("InstanceInfo");
  // Without a ColorSpace entry nothing can be read, and the Grey value alone does not help.
  none.AddChild(new PTNInteger("Grey", 3));
  EXPECT_EQ(c.Deserialize(&none), 0);
  EXPECT_EQ(c.Deserialize(nullptr), 0);
  // When reading fails, the create function returns null and leaves no object named X behind in
  // the registry.
  EXPECT_EQ(TYRNColor::CreateTYRNColor(nullptr, "X", &none), nullptr);
  EXPECT_EQ(GetTYRNRegistry()->GetMatchingObject("X", "TYRNColor"), nullptr);
}

// The static conversions give exactly what the device conversion gives.
TEST(TYRNColorTest, StaticConversionsAreTheDeviceConversion) {
  // Reference conversion into a zeroed record of the target space, leaving the source record
  // unchanged.
  auto convert = [](const OMXColor2_t& from, OMXColorSpace to) {
    OMXColor2_t out = Record(to);
    OMXConvertColor(&from, &out, to);
    return out;
  };
  // Six rounds, from 0 to 255 in steps of 51, which include both ends of the byte range.
  for (int v = 0; v < 256; v += 51) {
    const unsigned char u = static_cast<unsigned char>(v);
    OMXColor2_t rgb = Record(OMX_RGB), cmyk = Record(OMX_CMYK), grey = Record(OMX_GREY), hls = Record(OMX_HLS);
    rgb.c.byte[0] = u, rgb.c.byte[1] = static_cast<unsigned char>(255 - v), rgb.c.byte[2] = 17;
    cmyk.c.byte[0] = 3, cmyk.c.byte[1] = u, cmyk.c.byte[2] = 90, cmyk.c.byte[3] = static_cast<unsigned char>(v / 2);
    grey.c.byte[0] = u;
    // Scales the step to the HLS ranges: at 51 the hue is about 71.4 and the lightness about 20,
    // at 255 about 357 and 100.
    hls.c.real[0] = v * 1.4f, hls.c.real[1] = v / 2.55f, hls.c.real[2] = 60.0f;

    unsigned char b[4];
    float f[3];
    TYRNColor::Rgb2Gray(u, rgb.c.byte[1], 17, &b[0]);
    EXPECT_EQ(b[0], convert(rgb, OMX_GREY).c.byte[0]);
    TYRNColor::Rgb2Cmyk(u, rgb.c.byte[1], 17, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(0, std::memcmp(b, convert(rgb, OMX_CMYK).c.byte, 4));
    TYRNColor::Rgb2Hls(u, rgb.c.byte[1], 17, &f[0], &f[1], &f[2]);
    // Floats are compared byte for byte, so even a difference in rounding between the two routes
    // would fail.
    EXPECT_EQ(0, std::memcmp(f, convert(rgb, OMX_HLS).c.real, sizeof f));
    TYRNColor::Gray2Rgb(u, &b[0], &b[1], &b[2]);
    // Three bytes only, since b[3] still holds the black component of the earlier CMYK call.
    EXPECT_EQ(0, std::memcmp(b, convert(grey, OMX_RGB).c.byte, 3));
    TYRNColor::Gray2Cmyk(u, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(0, std::memcmp(b, convert(grey, OMX_CMYK).c.byte, 4));
    TYRNColor::Gray2Hls(u, &f[0], &f[1], &f[2]);
    EXPECT_EQ(0, std::memcmp(f, convert(grey, OMX_HLS).c.real, sizeof f));
    TYRNColor::Cmyk2Gray(3, u, 90, cmyk.c.byte[3], &b[0]);
    EXPECT_EQ(b[0], convert(cmyk, OMX_GREY).c.byte[0]);
    TYRNColor::Cmyk2Rgb(3, u, 90, cmyk.c.byte[3], &b[0], &b[1], &b[2]);
    EXPECT_EQ(0, std::memcmp(b, convert(cmyk, OMX_RGB).c.byte, 3));
    TYRNColor::Cmyk2Hls(3, u, 90, cmyk.c.byte[3], &f[0], &f[1], &f[2]);
    EXPECT_EQ(0, std::memcmp(f, convert(cmyk, OMX_HLS).c.real, sizeof f));
    TYRNColor::Hls2Rgb(hls.c.real[0], hls.c.real[1], 60.0f, &b[0], &b[1], &b[2]);
    EXPECT_EQ(0, std::memcmp(b, convert(hls, OMX_RGB).c.byte, 3));
    TYRNColor::Hls2Cmyk(hls.c.real[0], hls.c.real[1], 60.0f, &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(0, std::memcmp(b, convert(hls, OMX_CMYK).c.byte, 4));
    TYRNColor::Hls2Gray(hls.c.real[0], hls.c.real[1], 60.0f, &b[0]);
    EXPECT_EQ(b[0], convert(hls, OMX_GREY).c.byte[0]);
  }
}

}  // namespace

}  // namespace tyrncolor_test
