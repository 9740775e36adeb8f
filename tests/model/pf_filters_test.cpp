// The filter process functions through the process-function frame: the
// window transform over the whole image with its sizes written back and
// its inverse, the frequency filter's border rule, the speckle filter
// chosen by name in any case, the texture window and offsets, and shaded
// relief equal to the library's own over the same elevations.
#include "model/pf_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/sarfilters.h"
#include "base/raster/shadedrelief.h"
#include "base/raster/texture.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_filters_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

std::unique_ptr<MSBatchModule> Definition(const char* function, const std::vector<const char*>& parameters,
                                          const std::string& extraPorts = "") {
  return pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", Port("Input") + extraPorts) +
                                     Tree("OutputPorts", Port("Output")) + pftest::Parameters(parameters));
}

float Hill(int c, int x, int y) { return static_cast<float>(c * 10 + 3 * x + x * y - 0.5 * y * y + (x % 3)); }

void Georeference(const std::string& path, double step) {
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 1000, 2000, step, -step, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
}

// Every channel of the file as layers of the port, open for writing.
void GiveForUpdate(MPort* port, const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r+");
  for (int c = 1; c <= GDBChanNum(fp); ++c) port->SetLayer(fp, c, 2, c - 1, kMDefaultLayers);
  GDBClose(fp);
}

int Execute(const char* function, MModule* module) {
  return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
}

std::vector<float> Output(MModule* module, int index = 0) {
  MPort* out = module->GetNamedPort("Output");
  return pftest::ReadLayer(out->GetLayerFile(index, kMDefaultLayers), out->GetLayerNumber(index, kMDefaultLayers));
}

class Filters : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGeophysicsProcessFunctions();
    input = dir.file("in.zyq");
    pftest::WriteRaster(input, 8, 8, 2, 4, Hill);
    Georeference(input, 30);
  }
  pftest::Dispatching events;
  TempDir dir;
  std::string input;
};

}  // namespace

TEST_F(Filters, ForwardCosineOfTheWholeImageWritesTheSizesBackAndInvertsToTheImage) {
  auto forward = Definition("FTFPF", {"XOffset", "YOffset", "XSize", "YSize", "TransformType"});
  MModule module(1, forward.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Input"), input);
  for (const char* name : {"XOffset", "YOffset", "XSize", "YSize"}) module.GetNamedParameter(name)->SetValue("0");
  module.GetNamedParameter("TransformType")->SetValue("COS");
  ASSERT_EQ(Execute("FTFPF", &module), 1) << module.GetLog();
  EXPECT_STREQ(module.GetNamedParameter("XSize")->GetValue(), "8");
  EXPECT_STREQ(module.GetNamedParameter("YSize")->GetValue(), "8");
  MPort* coefficients = module.GetNamedPort("Output");
  ASSERT_EQ(coefficients->GetLayerCount(kMDefaultLayers), 1) << "one channel for the cosine transform";
  FILE* cfp = coefficients->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanXSize(cfp), 8);
  EXPECT_EQ(GDBChanType(cfp, coefficients->GetLayerNumber(0, kMDefaultLayers)), 4);

  auto inverse = Definition("FTIPF", {"XOffset", "YOffset", "XSize", "YSize", "TransformType"});
  MModule back(2, inverse.get(), nullptr);
  back.GetNamedPort("Input")->SetLayer(cfp, coefficients->GetLayerNumber(0, kMDefaultLayers), 2, 0, kMDefaultLayers);
  for (const char* name : {"XOffset", "YOffset", "XSize", "YSize"}) back.GetNamedParameter(name)->SetValue("0");
  back.GetNamedParameter("TransformType")->SetValue("cos");
  ASSERT_EQ(Execute("FTIPF", &back), 1) << back.GetLog();
  const std::vector<float> restored = Output(&back);
  FILE* fp = GDBOpen(input.c_str(), "r");
  const std::vector<float> original = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  // Forward then inverse scales by one constant factor.
  const double factor = restored[9] / original[9];
  EXPECT_GT(std::fabs(factor), 0);
  for (size_t k = 0; k < original.size(); ++k)
    EXPECT_NEAR(restored[k], factor * original[k], 1e-3 * std::fabs(factor) * 100) << k;
}

TEST_F(Filters, WindowOutsideTheImageOrTheFourierPairFailWithAMessage) {
  auto forward = Definition("FTFPF", {"XOffset", "YOffset", "XSize", "YSize", "TransformType"});
  struct Case {
    const char* offset;
    const char* type;
    const char* logged;
  };
  for (const Case& c : {Case{"20", "COS", "Invalid window size entered."}, Case{"0", "FIR", "not available"}}) {
    MModule module(1, forward.get(), nullptr);
    pftest::GiveFile(module.GetNamedPort("Input"), input);
    module.GetNamedParameter("XOffset")->SetValue(c.offset);
    for (const char* name : {"YOffset", "XSize", "YSize"}) module.GetNamedParameter(name)->SetValue("0");
    module.GetNamedParameter("TransformType")->SetValue(c.type);
    EXPECT_EQ(Execute("FTFPF", &module), 0) << c.type;
    EXPECT_NE(std::string(module.GetLog()).find(c.logged), std::string::npos) << module.GetLog();
    EXPECT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
  }
}

TEST_F(Filters, FrequencyFilterTakesANegativeBorderAsNone) {
  auto definition = Definition("FFREQPF", {"FilterType", "TransformType", "BorderWidth", "Cutoff_Freq"});
  std::vector<std::vector<float>> results;
  for (const char* border : {"0", "-5"}) {
    MModule module(1, definition.get(), nullptr);
    pftest::GiveFile(module.GetNamedPort("Input"), input);
    module.GetNamedParameter("FilterType")->SetValue("Gaussian Lowpass");
    module.GetNamedParameter("TransformType")->SetValue("FIR");
    module.GetNamedParameter("BorderWidth")->SetValue(border);
    module.GetNamedParameter("Cutoff_Freq")->SetValue("0.25");
    ASSERT_EQ(Execute("FFREQPF", &module), 1) << module.GetLog() << IMPErrString();
    ASSERT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 2) << "one channel per input layer";
    results.push_back(Output(&module, 1));
    FILE* out = module.GetNamedPort("Output")->GetLayerFile(1, kMDefaultLayers);
    const char* history = GDBReadHistory(out, 2, module.GetNamedPort("Output")->GetLayerNumber(1, kMDefaultLayers), 0);
    ASSERT_NE(history, nullptr);
    EXPECT_NE(std::string(history).find("CutOff 0.250000,layer=2, file in.zyq"), std::string::npos) << history;
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(Filters, SpeckleFilterNamedInAnyCaseWithItsDefaults) {
  auto definition = Definition("SARFILTPF",
                               {"FiltPixels", "FiltLines", "NumberLooks", "DampFactor", "ImageType", "FilterType",
                                "ContourThreshold", "GradientThreshold"},
                               Port("Mask", "Bitmap"));
  const std::string out = dir.file("out.zyq");
  pftest::WriteRaster(out, 8, 8, 2, 4, [](int, int, int) { return 0.0f; });
  MModule module(1, definition.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Input"), input);
  GiveForUpdate(module.GetNamedPort("Output"), out);
  module.GetNamedParameter("FiltPixels")->SetValue("5");
  module.GetNamedParameter("FiltLines")->SetValue("5");
  module.GetNamedParameter("NumberLooks")->SetValue("0");
  module.GetNamedParameter("ImageType")->SetValue("amp");
  module.GetNamedParameter("FilterType")->SetValue("tOUZI");
  ASSERT_EQ(Execute("SARFILTPF", &module), 1) << module.GetLog();
  const std::vector<float> got = Output(&module, 1);

  // The library's Touzi filter with one look, damping 0.5 and thresholds
  // 0.5 and 0.2.
  const std::string expected = dir.file("expected.zyq");
  pftest::WriteRaster(expected, 8, 8, 1, 4, [](int, int, int) { return 0.0f; });
  FILE* in = GDBOpen(input.c_str(), "r");
  FILE* ex = GDBOpen(expected.c_str(), "r+");
  SARSpeckleParms_t p{};
  p.filterType = SAR_TOUZI;
  p.inputFile = in;
  p.outputFile = ex;
  p.inputChannel = 2;
  p.outputChannel = 1;
  p.width = p.height = 8;
  p.FiltPixels = p.FiltLines = 5;
  p.ImageType = SAR_AMPLITUDE;
  p.NumberLooks = 1;
  p.DampFactor = 0.5f;
  p.ContourThreshold = 0.5f;
  p.GradientThreshold = 0.2f;
  ASSERT_EQ(SARSpeckleFilter(&p, nullptr, nullptr), 1);
  EXPECT_EQ(got, pftest::ReadLayer(ex, 1));
  GDBClose(ex);
  GDBClose(in);
  EXPECT_EQ(module.GetLog(), std::string()) << "a known filter is not reported";
}

TEST_F(Filters, TextureWindowOddAndOffsetsCopied) {
  std::vector<const char*> names = {
      "Homogeneity",       "Contrast",    "Dissimilarity",    "Mean",        "Variance",  "Entropy",
      "AngularSecMoment",  "Correlation", "GLDVAngSecMoment", "GLDVEntropy", "GLDVMean",  "GLDVContrast",
      "InverseDifference", "FiltPixels",  "FiltLines",        "GreyLevels",  "SpatPixel", "SpatLine"};
  auto definition = Definition("TEXPF", names);
  {
    MModule none(1, definition.get(), nullptr);
    pftest::GiveFile(none.GetNamedPort("Input"), input);
    for (int m = 0; m < 13; ++m) none.GetNamedParameter(names[m])->SetValue("0");
    none.GetNamedParameter("FiltPixels")->SetValue("3");
    none.GetNamedParameter("GreyLevels")->SetValue("8");
    EXPECT_EQ(Execute("TEXPF", &none), 1) << none.GetLog();
    EXPECT_EQ(none.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
  }
  MModule module(2, definition.get(), nullptr);
  FILE* fp = GDBOpen(input.c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
  GDBClose(fp);
  for (int m = 0; m < 13; ++m) module.GetNamedParameter(names[m])->SetValue(m == 1 || m == 3 ? "1" : "0");
  module.GetNamedParameter("FiltPixels")->SetValue("4");
  module.GetNamedParameter("FiltLines")->SetValue("0");
  module.GetNamedParameter("GreyLevels")->SetValue("8");
  module.GetNamedParameter("SpatLine")->SetValue("2");
  ASSERT_EQ(Execute("TEXPF", &module), 1) << module.GetLog() << IMPErrString();
  ASSERT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 2) << "contrast and mean";

  // The library's measures over a 5 x 5 window at the offset (2, 2).
  const std::string expected = dir.file("expected.zyq");
  pftest::WriteRaster(expected, 8, 8, 2, 4, [](int, int, int) { return 0.0f; });
  FILE* in = GDBOpen(input.c_str(), "r");
  FILE* ex = GDBOpen(expected.c_str(), "r+");
  int32_t inChannel = 1, outChannels[2] = {1, 2}, measures[2] = {TEX_CONTRAST, TEX_MEAN};
  TextureParms_t p{};
  p.inputFile = in;
  p.outputFile = ex;
  p.inputChannel = &inChannel;
  p.outputChannels = outChannels;
  p.measures = measures;
  p.measureCount = 2;
  p.width = p.height = 8;
  p.filterWidth = p.filterHeight = 5;
  p.spatialX = p.spatialY = 2;
  p.greyLevels = 8;
  p.directionInvariant = 1;
  ASSERT_EQ(TextureMeasures(&p, nullptr, nullptr), 1);
  EXPECT_EQ(Output(&module, 0), pftest::ReadLayer(ex, 1));
  EXPECT_EQ(Output(&module, 1), pftest::ReadLayer(ex, 2));
  GDBClose(ex);
  GDBClose(in);
}

TEST_F(Filters, ShadedReliefEqualsTheLibrarysOverTheSameElevations) {
  auto definition =
      Definition("RELCPF", {"PixelGroundSize", "LineGroundSize", "ElevationStep", "LightAzimuth", "LightElevation"});
  const std::string out = dir.file("out.zyq");
  pftest::WriteRaster(out, 8, 8, 1, 4, [](int, int, int) { return 0.0f; });
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(input.c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(fp, 2, 2, 0, kMDefaultLayers);
  GDBClose(fp);
  GiveForUpdate(module.GetNamedPort("Output"), out);
  module.GetNamedParameter("PixelGroundSize")->SetValue("-0");
  module.GetNamedParameter("LineGroundSize")->SetValue("-60");
  module.GetNamedParameter("ElevationStep")->SetValue("-2");
  module.GetNamedParameter("LightAzimuth")->SetValue("315");
  module.GetNamedParameter("LightElevation")->SetValue("45");
  ASSERT_EQ(Execute("RELCPF", &module), 1) << module.GetLog();
  const std::vector<float> got = Output(&module);

  const std::string expected = dir.file("expected.zyq");
  pftest::WriteRaster(expected, 8, 8, 1, 4, [](int, int, int) { return 0.0f; });
  FILE* in = GDBOpen(input.c_str(), "r");
  FILE* ex = GDBOpen(expected.c_str(), "r+");
  ShadowCastParams p{};
  p.inputFile = in;
  p.outputFile = ex;
  p.inputChannel = 2;
  p.outputChannel = 1;
  p.columns = 8;
  p.height = 8;
  p.p = 2 * 30.0;  // the georeferenced pixel width, none being given
  p.q = 2 * 60.0;
  p.z = 2;
  p.azimuth = 315;
  p.elevation = 45;
  ASSERT_EQ(ShadowCast(&p, nullptr, nullptr), 1);
  EXPECT_EQ(got, pftest::ReadLayer(ex, 1));
  GDBClose(ex);
  GDBClose(in);
  FILE* result = module.GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers);
  const char* history = GDBReadHistory(result, 2, 1, 0);
  ASSERT_NE(history, nullptr);
  EXPECT_NE(std::string(history).find("Shaded relief from elevation channel 2 file in.zyq"), std::string::npos)
      << history;
}

}  // namespace pf_filters_test
