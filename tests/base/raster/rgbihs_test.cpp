#include "base/raster/rgbihs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/low/imperror.h"

namespace rgbihs_test {

std::vector<float> Convert(std::vector<float> rgb, int scale, const char* model) {
  std::vector<float> out(rgb.size(), -1.0f);
  RGBToIHSTransform(out.data(), rgb.data(), static_cast<int>(rgb.size() / 3), scale, model);
  return out;
}

// Hues in degrees of the corners of the colour cube and of grey.
TEST(RGBToIHSTest, HuesOfGreyAndThePrimaries) {
  struct Case {
    float r, g, b;
    float cylinderHue, hexconeHue;
  } cases[] = {{128, 128, 128, 90, 0}, {255, 0, 0, 240, 0}, {0, 255, 0, -1, 120}, {0, 0, 255, 0, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r << " " << c.g << " " << c.b);
    const std::vector<float> cyl = Convert({c.r, c.g, c.b}, 0, "cylinder");
    const std::vector<float> hex = Convert({c.r, c.g, c.b}, 0, "HEXCONE");
    if (c.cylinderHue >= 0) {
      EXPECT_NEAR(cyl[1], c.cylinderHue, 1e-3);
    }
    EXPECT_NEAR(hex[1], c.hexconeHue, 1e-3);
    if (c.r == c.g && c.g == c.b) {
      EXPECT_NEAR(cyl[2], 0, 1e-4);
      EXPECT_EQ(hex[2], 0);
    }
  }
  // No model name is the cylinder.
  EXPECT_EQ(Convert({255, 0, 0}, 1, nullptr), Convert({255, 0, 0}, 1, "Cylinder"));
}

// Scaled hexcone values are value, hue and saturation of Python's
// colorsys.rgb_to_hsv times 255; converting in place gives the same.
TEST(RGBToIHSTest, ScaledHexconeMatchesColorsysInPlace) {
  struct Case {
    float r, g, b;
    double h, s, v;  // colorsys.rgb_to_hsv of the colour / 255
  } cases[] = {{200, 30, 90, 0.9411764705882353, 0.85, 0.7843137254901961},
               {10, 240, 100, 0.39855072463768115, 0.9583333333333334, 0.9411764705882353},
               {60, 60, 250, 0.6666666666666666, 0.76, 0.9803921568627451},
               {255, 128, 0, 0.08366013071895424, 1.0, 1.0},
               {3, 2, 1, 0.08333333333333333, 0.6666666666666666, 0.011764705882352941}};
  std::vector<float> pixels;
  for (const Case& c : cases) pixels.insert(pixels.end(), {c.r, c.g, c.b});
  RGBToIHSTransform(pixels.data(), pixels.data(), static_cast<int>(pixels.size() / 3), 1, "hexcone");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(pixels[3 * i], cases[i].v * 255, 1e-3);
    EXPECT_NEAR(pixels[3 * i + 1], cases[i].h * 255, 1e-3);
    EXPECT_NEAR(pixels[3 * i + 2], cases[i].s * 255, 1e-3);
  }
}

TEST(RGBToIHSTest, AnotherModelIsRefusedAndConvertsNothing) {
  std::vector<float> rgb = {1, 2, 3}, out = {7, 7, 7};
  EXPECT_FALSE(IMPTrap([&] { RGBToIHSTransform(out.data(), rgb.data(), 1, 0, "cone"); }));
  EXPECT_EQ(IMPErrno(), 43);
  // The runtime prints a quantity's name in its first eight characters.
  const std::string text = IMPErrString();
  EXPECT_NE(text.find("szIHSMod"), std::string::npos) << text;
  EXPECT_NE(text.find("cone"), std::string::npos) << text;
  EXPECT_EQ(out, (std::vector<float>{7, 7, 7}));
}

std::vector<float> Back(std::vector<float> ihs, int scale, const char* model) {
  std::vector<float> out(ihs.size(), -1.0f);
  IHSToRGBTransform(ihs.data(), out.data(), static_cast<int>(ihs.size() / 3), scale, model);
  return out;
}

// Forward then back gives the colour again, in both models and with or
// without 8-bit scaling.
TEST(IHSToRGBTest, ReversesTheForwardTransform) {
  const std::vector<float> rgb = {200, 30, 90, 10, 240, 100, 60, 60, 250, 255, 128, 0, 3, 2, 1, 0, 0, 0, 17, 17, 17};
  for (const char* model : {"CYLINDER", "hexcone"})
    for (int scale : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << model << " " << scale);
      const std::vector<float> back = Back(Convert(rgb, scale, model), scale, model);
      for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(back[i], rgb[i], 2e-3) << i;
    }
}

// Grey (saturation 0) is three equal components whatever the hue; hexcone
// hues round the circle are the same colour.
TEST(IHSToRGBTest, GreyAndHexconeHuesRoundTheCircle) {
  for (const char* model : {"CYLINDER", "HEXCONE"}) {
    const std::vector<float> grey = Back({120, 77, 0}, 0, model);
    EXPECT_FLOAT_EQ(grey[0], grey[1]) << model;
    EXPECT_FLOAT_EQ(grey[1], grey[2]) << model;
  }
  struct Case {
    float hue, same;
  } cases[] = {{360, 0}, {-30, 330}, {390, 30}, {720 + 150, 150}, {-360, 0}, {-1e-6f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    const std::vector<float> a = Back({200, c.hue, 0.5f}, 0, "HEXCONE"), b = Back({200, c.same, 0.5f}, 0, "HEXCONE");
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-3);
  }
  // Hue 0 with full saturation is pure red.
  EXPECT_EQ(Back({200, 360, 1}, 0, "HEXCONE"), (std::vector<float>{200, 0, 0}));
}

// With the scaling flag the cylinder intensity 255 stands for 442: grey
// comes back as 442 / sqrt(3).
TEST(IHSToRGBTest, ScaledCylinderIntensityAndAnotherModel) {
  const std::vector<float> grey = Back({255, 0, 0}, 1, "cylinder");
  EXPECT_NEAR(grey[0], 442 / std::sqrt(3.0), 1e-3);
  std::vector<float> ihs = {1, 2, 3}, out = {7, 7, 7};
  EXPECT_FALSE(IMPTrap([&] { IHSToRGBTransform(ihs.data(), out.data(), 1, 0, "cone"); }));
  EXPECT_EQ(IMPErrno(), 43);
  EXPECT_EQ(out, (std::vector<float>{7, 7, 7}));
}

}  // namespace rgbihs_test
