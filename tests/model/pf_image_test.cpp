/*
 * Runs the pixel arithmetic functions over small float rasters and compares the results, bit signs
 * included, with formulas written out in the tests. The fixture writes the input files, and its
 * streaming helper builds a module, runs it and copies result layers, history and log into a plain
 * struct before the module goes away. X and Y give both the pixels written and the values
 * expected, so changing them moves both sides together. Other tests use batch modules or hang
 * chunks on the ports directly, where a file or the streaming would get in the way.
 */
#include "model/pf_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/gdb/raster/chaninfo.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_image_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Used for a divisor handed over in memory, and comparisons with it need isnan because NaN is
// unequal to itself.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const int kWidth = 4, kHeight = 2;
// Pixel k of every layer, with a layer's own offset added to x.
const float kX[8] = {4, 0, -2, -0.0f, 9, 1, 2.5f, 16};
// Read together with kX the pairs reach the special cases: 0 / 0 at pixel 1, a negative x at pixel
// 2, -0.0 at pixel 3 and 16 / 0 at pixel 7.
const float kY[8] = {2, 0, 5, 1, 3, -1, 0.5f, 0};

// A zero keeps its value and sign in each layer, since -0.0 == 0 holds and adding the offset would
// lose it. Other pixels rise by 10 per layer, so pixel 2 is -2, 8 and 18 and is negative in layer
// 1 alone.
float X(int c, int k) { return kX[k] == 0 ? kX[k] : kX[k] + 10 * (c - 1); }
// The step of one per layer makes pixel 5 run -1, 0, 1, which adds a zero divisor in layer 2 that
// the table itself does not show.
float Y(int c, int k) { return kY[k] == 0 ? kY[k] : kY[k] + c - 1; }

// Shared by the streaming and the batch definitions, so a function sees the same ports and
// parameter in either kind of module.
std::string Common() {
  return Key("Name", "String", "Arithmetic") + Tree("InputPorts", Port("Input1") + Port("Input2", "Raster", "Input1")) +
         Tree("OutputPorts", Port("Result1", "Raster", "Input1") + Port("SecondResult1", "Raster", "Input1")) +
         pftest::Parameters({"InputParameter1"});
}

// The same float, NaN equal to NaN and -0.0 apart from 0.0.
bool Same(float a, float b) {
  // Plain == fails both ways here: it calls two NaNs different and 0.0 and -0.0 equal. The sign
  // bit separates the zeros.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// The functions are registered and the three input files written anew for each test, in a
// directory of its own. two.zyq repeats the first two layers of x.zyq.
class ImageArithmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterImageProcessFunctions();
    pftest::WriteRaster(dir.file("x.zyq"), kWidth, kHeight, 3, 4,
                        [](int c, int x, int y) { return X(c, y * kWidth + x); });
    pftest::WriteRaster(dir.file("y.zyq"), kWidth, kHeight, 3, 4,
                        [](int c, int x, int y) { return Y(c, y * kWidth + x); });
    pftest::WriteRaster(dir.file("two.zyq"), kWidth, kHeight, 2, 4,
                        [](int c, int x, int y) { return X(c, y * kWidth + x); });
  }
  struct Run {
    std::vector<std::vector<float>> result, second;
    std::string history;
    int ok = 0;
    std::string log;
  };
  // Both outputs get three layers whatever the first input has, so a test can see what happens to
  // a layer without input. Everything returned is copied out, as the module and its definition end
  // with this function.
  Run RunStreaming(const char* function, const char* p, const char* first = "x.zyq") {
    auto definition =
        pftest::Streaming(Key("ProcessFunc", "String", function) + Key("StreamingPort", "String", "Input1") +
                              "(StreamingDataTypes StringList \"32R\")\n",
                          Common());
    MModule module(1, definition.get(), nullptr);
    module.GetNamedParameter("InputParameter1")->SetValue(p);
    pftest::GiveFile(module.GetNamedPort("Input1"), dir.file(first));
    pftest::GiveFile(module.GetNamedPort("Input2"), dir.file("y.zyq"));
    module.GetNamedPort("Result1")->SetupRasterLayers(3, kWidth, kHeight, 4, nullptr);
    module.GetNamedPort("SecondResult1")->SetupRasterLayers(3, kWidth, kHeight, 4, nullptr);
    Run run;
    run.ok = definition->Execute(&module);
    MPort* result = module.GetNamedPort("Result1");
    MPort* second = module.GetNamedPort("SecondResult1");
    // The three layers are channels 1 to 3 of one file, so the file of layer 0 serves for the
    // whole loop.
    for (int c = 1; c <= 3; ++c) {
      run.result.push_back(pftest::ReadLayer(result->GetLayerFile(0, kMDefaultLayers), c));
      run.second.push_back(pftest::ReadLayer(second->GetLayerFile(0, kMDefaultLayers), c));
    }
    FILE* fp = result->GetLayerFile(0, kMDefaultLayers);
    // Gathers the history of channel 2, which is why the expected texts speak of layer 2. Null and
    // empty records are passed over.
    for (int record = 1; record <= 20; ++record)
      if (const char* text = GDBReadHistory(fp, 2, 2, record); text && *text) run.history += std::string(text) + "\n";
    run.log = module.GetLog();
    return run;
  }
  pftest::Dispatching events;
  TempDir dir;
};

}  // namespace

TEST_F(ImageArithmetic, EachFunctionComputesItsFormulaOnEveryLayer) {
  struct Case {
    const char* function;
    const char* p;
    std::function<float(float, float, float)> formula;
    const char* history;
  };
  // A null history skips that check for the second ImageDivPF case, which is there for the empty
  // parameter standing for 0. The logarithm is the natural one, although its history text says 2.
  const Case cases[] = {
      {"ImageAddPF", "", [](float x, float y, float) { return x + y; }, "x.zyq layer 2  +  y.zyq layer 2"},
      {"ImageSubPF", "", [](float x, float y, float) { return x - y; }, "x.zyq layer 2  -  y.zyq layer 2"},
      {"ImageMulPF", "", [](float x, float y, float) { return x * y; }, "x.zyq layer 2  *  y.zyq layer 2"},
      {"ImageDivPF", "7", [](float x, float y, float p) { return y == 0 || std::isnan(y) ? p : x / y; },
       "x.zyq layer 2  /  y.zyq layer 2"},
      {"ImageDivPF", "", [](float x, float y, float) { return y == 0 || std::isnan(y) ? 0.0f : x / y; }, nullptr},
      {"ImageNegPF", "", [](float x, float, float) { return -x; }, "Negative Image file x.zyq layer 2"},
      {"ImageInvPF", "-1", [](float x, float, float p) { return x == 0 ? p : 1 / x; },
       "Inverse Image file x.zyq layer 2"},
      {"ImageSqrPF", "7", [](float x, float, float p) { return x >= 0 ? std::sqrt(x) : p; },
       "Square Root Image file x.zyq layer 2"},
      {"ImageLg2PF", "7", [](float x, float, float p) { return x > 0 ? std::log(x) : p; },
       "Logarithm(2) Image file x.zyq layer 2"},
      {"ImageSinPF", "", [](float x, float, float) { return std::sin(x); }, "Sine Image file x.zyq layer 2"},
      {"ImageCosPF", "", [](float x, float, float) { return std::cos(x); }, "Cosine Image file x.zyq layer 2"},
  };
  for (const Case& c : cases) {
    Run run = RunStreaming(c.function, c.p);
    ASSERT_EQ(run.ok, 1) << c.function << run.log;
    float p = *c.p ? static_cast<float>(std::atof(c.p)) : 0.0f;
    // For the sum, layer 2 and pixel 0 give 14 + 3 = 17. The offsets differ between the inputs, so
    // a mixed-up layer or input changes the result.
    for (int layer = 1; layer <= 3; ++layer)
      for (int k = 0; k < kWidth * kHeight; ++k)
        EXPECT_TRUE(Same(run.result[layer - 1][k], c.formula(X(layer, k), Y(layer, k), p)))
            << c.function << " p=" << c.p << " layer " << layer << " pixel " << k << ": " << run.result[layer - 1][k];
    if (!c.history) continue;
    // One line for the layer, not one for each streamed line.
    size_t at = run.history.find(c.history);
    EXPECT_NE(at, std::string::npos) << c.function << "\n" << run.history;
    // Searching on from one past the first hit catches a second entry, which would appear if
    // history were written per streamed line.
    EXPECT_EQ(run.history.find(c.history, at + 1), std::string::npos) << c.function << "\n" << run.history;
  }
}

TEST_F(ImageArithmetic, TheEdgesOfTheUndefinedResults) {
  Run sqr = RunStreaming("ImageSqrPF", "7");
  // Pixel 3 is -0.0, which passes the x >= 0 test and so takes the root instead of the parameter.
  EXPECT_TRUE(std::signbit(sqr.result[0][3])) << "the square root of -0.0 is -0.0";
  EXPECT_EQ(sqr.result[0][2], 7) << "of a negative value p";
  Run lg = RunStreaming("ImageLg2PF", "7");
  // The logarithm is stricter than the root: zero at pixel 1 gets the parameter just as the
  // negative pixel 2 does.
  EXPECT_EQ(lg.result[0][1], 7);
  EXPECT_EQ(lg.result[0][2], 7);
  EXPECT_FLOAT_EQ(lg.result[0][0], std::log(4.0f)) << "natural, not base-2";
  Run div = RunStreaming("ImageDivPF", "7");
  EXPECT_EQ(div.result[0][1], 7) << "a zero divisor";
  // The native file keeps no NaN, so the chunks are hung by hand.
  auto definition = pftest::Batch("ImageDivPF", Common());
  MModule module(1, definition.get(), nullptr);
  module.GetNamedParameter("InputParameter1")->SetValue("7");
  pftest::GiveFile(module.GetNamedPort("Input1"), dir.file("x.zyq"));
  pftest::GiveFile(module.GetNamedPort("Input2"), dir.file("y.zyq"));
  module.GetNamedPort("Result1")->SetupRasterLayers(3, kWidth, kHeight, 4, nullptr);
  // The buffer has room for three layers of one line, but the values fill the first; calloc leaves
  // the other two at zero.
  auto chunk = [](std::vector<float> values) {
    auto* buffer = static_cast<float*>(std::calloc(values.size() * 3, sizeof(float)));
    std::copy(values.begin(), values.end(), buffer);
    return new MSRChunk(3, static_cast<int>(values.size()), 1, nullptr, buffer, 4);
  };
  module.GetNamedPort("Input1")->SetChunk(chunk({6, 6, 6}));
  module.GetNamedPort("Input2")->SetChunk(chunk({kNaN, 0, 3}));
  // Prefilled with -1, which none of the expected results equals, so a pixel the function leaves
  // alone is noticed.
  module.GetNamedPort("Result1")->SetChunk(chunk({-1, -1, -1}));
  // Called directly and not through Execute, so that it works on the chunks just hung on the
  // ports.
  ASSERT_EQ(ImageDivPF(&module, nullptr), 1);
  const float* result = module.GetPortChunk("Result1")->GetFloatBuffer(0);
  EXPECT_EQ(result[0], 7) << "a NaN divisor";
  EXPECT_EQ(result[1], 7);
  EXPECT_EQ(result[2], 2);
}

TEST_F(ImageArithmetic, SumAndRoutingUseTheFirstLayers) {
  // The three layers of Input1 are added into the first result layer; pixel 0 gives 4 + 14 + 24 =
  // 42.
  Run sum = RunStreaming("ImageSumPF", "");
  for (int k = 0; k < kWidth * kHeight; ++k) EXPECT_TRUE(Same(sum.result[0][k], X(1, k) + X(2, k) + X(3, k))) << k;
  struct Case {
    const char* p;
    bool first;
  };
  // A parameter above zero sends the input to Result1; zero, a negative value and an empty text
  // send it to SecondResult1.
  for (const Case& c : {Case{"0", false}, Case{"", false}, Case{"-3", false}, Case{"0.5", true}}) {
    Run run = RunStreaming("Image2IfPF", c.p);
    const auto& chosen = c.first ? run.result : run.second;
    const auto& other = c.first ? run.second : run.result;
    for (int k = 0; k < kWidth * kHeight; ++k) {
      EXPECT_TRUE(Same(chosen[0][k], X(1, k))) << c.p << " " << k;
      // The chunks of the output not chosen start zeroed and are written so.
      EXPECT_EQ(other[0][k], 0) << c.p << " " << k;
    }
  }
}

TEST_F(ImageArithmetic, TheFirstInputsLayerCountRules) {
  // Input2 has three layers and Input1 two, so the third result layer stays zero even though y.zyq
  // could supply values for it.
  Run run = RunStreaming("ImageAddPF", "", "two.zyq");
  ASSERT_EQ(run.ok, 1) << run.log;
  for (int k = 0; k < kWidth * kHeight; ++k) {
    EXPECT_TRUE(Same(run.result[1][k], X(2, k) + Y(2, k))) << k;
    EXPECT_EQ(run.result[2][k], 0) << "no third layer in Input1";
  }
}

TEST_F(ImageArithmetic, ImageIfRoutesTheSumWithTheParameter) {
  // One definition serves both cases, while each gets a new module with fresh outputs.
  auto definition = pftest::Batch("ImageIfPF", Common());
  struct Case {
    const char* p;
    const char* written;
    const char* untouched;
    float added;
  };
  for (const Case& c : {Case{"2.5", "Result1", "SecondResult1", 2.5f}, Case{"0", "SecondResult1", "Result1", 0}}) {
    MModule module(1, definition.get(), nullptr);
    module.GetNamedParameter("InputParameter1")->SetValue(c.p);
    pftest::GiveFile(module.GetNamedPort("Input1"), dir.file("x.zyq"));
    module.GetNamedPort("Result1")->SetupRasterLayers(1, kWidth, kHeight, 4, nullptr);
    module.GetNamedPort("SecondResult1")->SetupRasterLayers(1, kWidth, kHeight, 4, nullptr);
    ASSERT_EQ(definition->Execute(&module), 1) << module.GetLog();
    auto written = pftest::ReadLayer(module.GetNamedPort(c.written)->GetLayerFile(0, kMDefaultLayers), 1);
    auto untouched = pftest::ReadLayer(module.GetNamedPort(c.untouched)->GetLayerFile(0, kMDefaultLayers), 1);
    for (int k = 0; k < kWidth * kHeight; ++k) {
      // With the parameter at 0 the sum still matters: -0.0 + 0 is 0.0, so the expected value at
      // pixel 3 has lost its sign.
      EXPECT_TRUE(Same(written[k], X(1, k) + c.added)) << c.p << " " << k;
      EXPECT_EQ(untouched[k], 0) << c.p << " " << k;
    }
  }
}

TEST_F(ImageArithmetic, AMissingPortOrParameterFailsTheModuleWithALine) {
  auto definition =
      pftest::Streaming(Key("ProcessFunc", "String", "ImageAddPF") + Key("StreamingPort", "String", "Input1") +
                            "(StreamingDataTypes StringList \"32R\")\n",
                        Key("Name", "String", "Lacking") + Tree("InputPorts", Port("Input1")) +
                            Tree("OutputPorts", Port("Result1", "Raster", "Input1")));
  // The definition has neither Input2 nor the parameter, so the lookup of the second input fails
  // the module before any result is made.
  MModule module(1, definition.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Input1"), dir.file("x.zyq"));
  module.GetNamedPort("Result1")->SetupRasterLayers(3, kWidth, kHeight, 4, nullptr);
  EXPECT_EQ(definition->Execute(&module), 0);
  EXPECT_TRUE(module.IsFailed());
  EXPECT_NE(std::string(module.GetLog()).find("Cannot get port Input2."), std::string::npos) << module.GetLog();

  auto noParameter = pftest::Batch("ImageIfPF", Key("Name", "String", "NoP") + Tree("InputPorts", Port("Input1")) +
                                                    Tree("OutputPorts", Port("Result1") + Port("SecondResult1")));
  MModule other(2, noParameter.get(), nullptr);
  // Here the ports exist and the parameter is the missing piece, so the log line names that
  // instead.
  EXPECT_EQ(noParameter->Execute(&other), 0);
  EXPECT_NE(std::string(other.GetLog()).find("Cannot get parameter InputParameter1."), std::string::npos)
      << other.GetLog();
}

TEST_F(ImageArithmetic, TheGroupsRegisterTheirNamesOnce) {
  // This group is registered before the count is taken, so the names looked up below exist and the
  // comparison covers the image group alone.
  RegisterHyperspectralProcessFunctions();
  int count = GetProcessFunctionCount();
  RegisterImageProcessFunctions();
  // SetUp registered the image group already, so a second registration must leave the count as it
  // was.
  EXPECT_EQ(GetProcessFunctionCount(), count);
  EXPECT_EQ(FindProcessFunction("imageaddpf", ""), ImageAddPF);
  EXPECT_EQ(FindProcessFunction("IMAGEIFPF", ""), ImageIfPF);
  ProcessFunction applrt = FindProcessFunction("applrt", "");
  ASSERT_NE(applrt, nullptr);
  // Offers another function under the same name in different case. Names are matched without
  // regard to case, so this is a duplicate and is ignored, and the spelling first registered is
  // kept too.
  RegisterProcessFunction("Applrt", "", CommentPf);
  EXPECT_EQ(FindProcessFunction("APPLRT", ""), applrt) << "the first registration stays";
  EXPECT_STREQ(GetProcessFunctionName(applrt), "APPLRT");
  for (const char* name : {"CommentPf", "LINTRN"}) {
    ProcessFunction function = FindProcessFunction(name, "");
    ASSERT_NE(function, nullptr) << name;
    // These two accept null arguments and report success, so they can be called here without a
    // module.
    EXPECT_EQ(function(nullptr, nullptr), 1) << name;
  }
}

}  // namespace pf_image_test
