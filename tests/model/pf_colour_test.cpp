/*
 * Checks the colour conversions on single pixels, then runs the modules built on them over small
 * raster files. The pixel tests go through Forward and Back, which call the array conversions with
 * a count of one, or call the opponent-colour conversion directly. The module tests share a
 * fixture that registers the process functions and writes three rasters. Each test builds a
 * definition, makes a fresh module from it per case, sets parameters, hands the rasters to the
 * input ports and executes. Results are then read from the output ports and the module's log.
 */
#include "model/pf_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/raster/chaninfo.h"
#include "base/low/imperror.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_colour_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

struct Pixel {
  float a, b, c;
};

// The pixel comes in by value, so the in-place conversion changes a copy and the caller can still
// compare the result with what it passed.
Pixel Forward(Pixel p, int model, int eightBit = 0) {
  MRGBToIHS(&p.a, &p.b, &p.c, 1, model, eightBit);
  return p;
}
Pixel Back(Pixel p, int model, int eightBit = 0) {
  MIHSToRGB(&p.a, &p.b, &p.c, 1, model, eightBit);
  return p;
}

}  // namespace

TEST(ColourTransforms, TheCylinderModelsEdges) {
  Pixel grey = Forward({100, 100, 100}, kMCylinderModel);
  // Intensity is the length of the RGB vector in this model: sqrt(3 * 100 * 100), about 173.2.
  EXPECT_FLOAT_EQ(grey.a, 100 * std::sqrt(3.0f));
  EXPECT_FLOAT_EQ(grey.b, 90);
  EXPECT_FLOAT_EQ(grey.c, 0);
  EXPECT_FLOAT_EQ(Forward({100, 100, 50}, kMCylinderModel).b, 180) << "R = G, B below";
  EXPECT_FLOAT_EQ(Forward({100, 100, 150}, kMCylinderModel).b, 0) << "R = G, B above";
  // There and back again.
  for (Pixel p : {Pixel{200, 40, 90}, Pixel{10, 250, 30}, Pixel{5, 6, 240}}) {
    Pixel back = Back(Forward(p, kMCylinderModel), kMCylinderModel);
    EXPECT_NEAR(back.a, p.a, 1e-3);
    EXPECT_NEAR(back.b, p.b, 1e-3);
    EXPECT_NEAR(back.c, p.c, 1e-3);
  }
}

TEST(ColourTransforms, TheHexconeModelsEdges) {
  Pixel black = Forward({0, 0, 0}, kMHexconeModel);
  EXPECT_EQ(black.a, 0);
  EXPECT_EQ(black.b, 0);
  EXPECT_EQ(black.c, 0);
  struct Case {
    Pixel rgb;
    float hue;
  };
  // Each pure primary has 255 as its largest component and 0 as its smallest, hence intensity 255
  // and saturation 1; the hues stand a third of a turn apart.
  for (const Case& c : {Case{{255, 0, 0}, 0}, Case{{0, 255, 0}, 120}, Case{{0, 0, 255}, 240}}) {
    Pixel ihs = Forward(c.rgb, kMHexconeModel);
    EXPECT_FLOAT_EQ(ihs.a, 255);
    EXPECT_FLOAT_EQ(ihs.b, c.hue);
    EXPECT_FLOAT_EQ(ihs.c, 1);
  }
  // A hue of 360 is the colour of 0; one out of range wraps instead of
  // repeating whatever came before it.
  Pixel zero = Back({200, 0, 0.5f}, kMHexconeModel);
  for (float hue : {360.0f, 720.0f, -360.0f}) {
    Pixel p = Back({200, hue, 0.5f}, kMHexconeModel);
    EXPECT_FLOAT_EQ(p.a, zero.a) << hue;
    EXPECT_FLOAT_EQ(p.b, zero.b) << hue;
    EXPECT_FLOAT_EQ(p.c, zero.c) << hue;
  }
  // -60 plus one turn is 300, so a negative hue that is no multiple of 360 has to wrap as well.
  EXPECT_FLOAT_EQ(Back({200, -60, 0.5f}, kMHexconeModel).c, Back({200, 300, 0.5f}, kMHexconeModel).c);
}

TEST(ColourTransforms, OpponentColoursCapOrCompress) {
  Pixel p{256, 0, 0};
  int none[3] = {0, 0, 0};
  MIRGBYToRGB(&p.a, &p.b, &p.c, 1, none);
  EXPECT_FLOAT_EQ(p.a, 255);
  EXPECT_FLOAT_EQ(p.b, 0);
  EXPECT_FLOAT_EQ(p.c, 255);
  Pixel q{256, 0, 0};
  // One flag per output channel: with red flagged its value falls from 255 to 255 * 255 / 383,
  // about 169.8, while the unflagged blue stays at 255.
  int red[3] = {1, 0, 0};
  MIRGBYToRGB(&q.a, &q.b, &q.c, 1, red);
  EXPECT_FLOAT_EQ(q.a, 255.0f * 255.0f / 383.0f);
  EXPECT_FLOAT_EQ(q.c, 255);
}

class ColourModules : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterImageProcessFunctions();
    // The r raster holds 256 throughout, one more than 8 bits can carry, so it needs the wider
    // type 3. The other two hold 10 * x + y, which is 0 at the first pixel, the one whose output
    // is checked.
    for (const char* name : {"r", "g", "b"})
      pftest::WriteRaster(dir.file(std::string(name) + ".zyq"), 3, 2, 1, name[0] == 'r' ? 3 : 1,
                          [name](int, int x, int y) { return name[0] == 'r' ? 256.0f : float(10 * x + y); });
  }
  std::unique_ptr<MSBatchModule> Definition(const char* function, const char* in[3], const char* out[3],
                                            std::vector<const char*> parameters) {
    // Each MModule is built on the raw pointer of this definition, so a test keeps the returned
    // owner for as long as it uses its modules.
    return pftest::Batch(
        function, Key("Name", "String", function) + Tree("InputPorts", Port(in[0]) + Port(in[1]) + Port(in[2])) +
                      Tree("OutputPorts", Port(out[0]) + Port(out[1]) + Port(out[2])) + pftest::Parameters(parameters));
  }
  pftest::Dispatching events;
  TempDir dir;
};

TEST_F(ColourModules, MTEWritesThreeChannelsOfTheChosenTypeWithHistory) {
  const char* in[3] = {"InputI", "InputRG", "InputBY"};
  const char* out[3] = {"OutputR", "OutputG", "OutputB"};
  auto definition = Definition("MTEPF", in, out, {"OutputType", "CompressR", "CompressG", "CompressB"});
  struct Case {
    const char* type;
    const char* compressR;
    int channelType;
    float red;
    bool warned;
  };
  // The first two types differ in letter case yet both must give channel type 4. With "scale" red
  // is compressed to about 169.8; the 8-bit output keeps 255 and is the case that expects a
  // notice.
  for (const Case& c :
       {Case{"32 bit real", "", 4, 255, false}, Case{"32 Bit Real", "scale", 4, 255 * 255 / 383.0f, false},
        Case{"8 Bit Unsigned", "", 1, 255, true}}) {
    MModule module(1, definition.get(), nullptr);
    module.GetNamedParameter("OutputType")->SetValue(c.type);
    module.GetNamedParameter("CompressR")->SetValue(c.compressR);
    pftest::GiveFile(module.GetNamedPort("InputI"), dir.file("r.zyq"));
    pftest::GiveFile(module.GetNamedPort("InputRG"), dir.file("g.zyq"));
    pftest::GiveFile(module.GetNamedPort("InputBY"), dir.file("b.zyq"));
    ASSERT_EQ(definition->Execute(&module), 1) << module.GetLog();
    MPort* red = module.GetNamedPort("OutputR");
    ASSERT_EQ(red->GetLayerCount(kMDefaultLayers), 1);
    FILE* fp = red->GetLayerFile(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanType(fp, 1), c.channelType) << c.type;
    // The first pixel: I = 256 from the 16-bit input, RG = BY = 0.
    float r = pftest::ReadLayer(fp, 1)[0];
    if (c.channelType == 1)
      EXPECT_EQ(r, 255) << c.type;
    else
      EXPECT_FLOAT_EQ(r, c.red) << c.type;
    float b = pftest::ReadLayer(module.GetNamedPort("OutputB")->GetLayerFile(0, kMDefaultLayers), 1)[0];
    EXPECT_FLOAT_EQ(b, 255) << c.type;
    const char* history = GDBReadHistory(fp, 2, 1, 0);
    std::string all;
    // Joins up to 21 history entries, skipping null ones, so the check does not depend on the
    // position the line holds.
    for (int k = 0; k <= 20; ++k)
      if (const char* h = GDBReadHistory(fp, 2, 1, k)) all += h;
    EXPECT_NE(all.find("Red   from IRGBY layers 1, 1, 1"), std::string::npos) << all << (history ? history : "");
    std::string log = module.GetLog();
    // Compares whether the notice is there with whether it should be, so both a missing and an
    // unwanted notice fail the case. The second and third inputs are 8-bit and must never be
    // named.
    EXPECT_EQ(log.find(" Input layer was not 8-bit: Layer(1) = 1") != std::string::npos, c.warned) << log;
    EXPECT_EQ(log.find("Layer(2)"), std::string::npos) << log;
  }
}

TEST_F(ColourModules, AnUnknownModelOrTypeFailsTheModule) {
  const char* in[3] = {"InputR", "InputG", "InputB"};
  const char* out[3] = {"OutputI", "OutputH", "OutputS"};
  auto definition = Definition("IHSPF", in, out, {"IHSModel", "OutputType"});
  struct Case {
    const char* model;
    const char* type;
    const char* logged;
  };
  // One case pairs a bad model with a usable type, the other a usable model with a bad type, so
  // each failure can be traced to one parameter.
  for (const Case& c : {Case{"FOO", "32 Bit Real", "43"}, Case{"hexcone", "64 Bit Real", "64 Bit Real"}}) {
    MModule module(1, definition.get(), nullptr);
    module.GetNamedParameter("IHSModel")->SetValue(c.model);
    module.GetNamedParameter("OutputType")->SetValue(c.type);
    pftest::GiveFile(module.GetNamedPort("InputR"), dir.file("r.zyq"));
    pftest::GiveFile(module.GetNamedPort("InputG"), dir.file("g.zyq"));
    pftest::GiveFile(module.GetNamedPort("InputB"), dir.file("b.zyq"));
    EXPECT_EQ(definition->Execute(&module), 0) << c.model;
    EXPECT_TRUE(module.IsFailed()) << c.model;
    EXPECT_NE(std::string(module.GetLog()).find(c.logged), std::string::npos) << module.GetLog();
    // A failed run must also leave the output port without a layer.
    EXPECT_EQ(module.GetNamedPort("OutputI")->GetLayerCount(kMDefaultLayers), 0) << c.model;
  }
}

}  // namespace pf_colour_test
