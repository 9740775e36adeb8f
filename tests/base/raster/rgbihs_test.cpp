#include "base/raster/rgbihs.h"

#include <gtest/gtest.h>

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

}  // namespace rgbihs_test
