// The filter process functions through the process-function frame: the
// window transforms over the whole image with their sizes written back
// and their inverses (the Fourier pair included), the potential-field
// filters against the library's over the same layers and in a model file
// run end to end, the frequency filter's border rule, the speckle filter
// chosen by name in any case, the texture window and offsets, and shaded
// relief equal to the library's own over the same elevations.
#include "model/pf_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/fft2d.h"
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

// Extra ports are appended inside the input tree, after "Input". The caller must keep the returned
// definition alive as long as its module, which is why the tests declare the definition first.
std::unique_ptr<MSBatchModule> Definition(const char* function, const std::vector<const char*>& parameters,
                                          const std::string& extraPorts = "") {
  return pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", Port("Input") + extraPorts) +
                                     Tree("OutputPorts", Port("Output")) + pftest::Parameters(parameters));
}

// The channel number just shifts the surface by 10, while the square term pulls it below zero: at
// x = 0, y = 7 the value is 10c - 24.5. The Fourier test needs those negative values, and the x *
// y and x % 3 terms keep the surface from being plain or smooth.
float Hill(int c, int x, int y) { return static_cast<float>(c * 10 + 3 * x + x * y - 0.5 * y * y + (x % 3)); }

// The line step is negative because rows run downward from the upper left corner. The filters are
// expected to work with its size, as the pixel height of 30 in Record shows.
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
  // Channels count from 1 and port layers from 0, hence c - 1 for the layer index.
  for (int c = 1; c <= GDBChanNum(fp); ++c) port->SetLayer(fp, c, 2, c - 1, kMDefaultLayers);
  GDBClose(fp);
}

// The tests read 1 as success and 0 as failure. The reason for a failure may stand in the module's
// log or in IMPErrString, so several checks print both.
int Execute(const char* function, MModule* module) {
  return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
}

std::vector<float> Output(MModule* module, int index = 0) {
  MPort* out = module->GetNamedPort("Output");
  // File and channel are both asked for by layer index, since the layers of one port may lie in
  // different files.
  return pftest::ReadLayer(out->GetLayerFile(index, kMDefaultLayers), out->GetLayerNumber(index, kMDefaultLayers));
}

// The layer's history holds the line after the module's name, as far as
// its field holds it.
void ExpectHistory(FILE* fp, int channel, const std::string& line) {
  const char* history = GDBReadHistory(fp, 2, channel, 0);
  ASSERT_NE(history, nullptr);
  // A line shorter than 55 characters must be followed by a blank, so a longer text that merely
  // starts the same does not pass. The continuation line for second.zyq has 54 characters and
  // still gets its blank; from 55 on, just the first 55 characters are compared. The leading colon
  // ties the match to the start of the text after the module's name.
  const std::string shown = line.size() < 55 ? line + " " : line.substr(0, 55);
  EXPECT_NE(std::string(history).find(":" + shown), std::string::npos) << history << "\n" << line;
}

class Filters : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a fresh input file. Its two channels let tests tell one
  // layer from the other, and the 30 m georeference supplies the pixel size that the
  // potential-field and relief tests count on.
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
  // Zero sizes ask for the whole image. The module replaces them with the real size, which is why
  // both parameters must read 8 after the run.
  for (const char* name : {"XOffset", "YOffset", "XSize", "YSize"}) module.GetNamedParameter(name)->SetValue("0");
  module.GetNamedParameter("TransformType")->SetValue("COS");
  ASSERT_EQ(Execute("FTFPF", &module), 1) << module.GetLog();
  EXPECT_STREQ(module.GetNamedParameter("XSize")->GetValue(), "8");
  EXPECT_STREQ(module.GetNamedParameter("YSize")->GetValue(), "8");
  MPort* coefficients = module.GetNamedPort("Output");
  // The input port holds both channels of the file, yet the transform takes just the first layer,
  // so one channel comes out.
  ASSERT_EQ(coefficients->GetLayerCount(kMDefaultLayers), 1) << "one channel for the cosine transform";
  FILE* cfp = coefficients->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanXSize(cfp), 8);
  EXPECT_EQ(GDBChanType(cfp, coefficients->GetLayerNumber(0, kMDefaultLayers)), 4);

  auto inverse = Definition("FTIPF", {"XOffset", "YOffset", "XSize", "YSize", "TransformType"});
  MModule back(2, inverse.get(), nullptr);
  // The coefficients are read straight from the first module's output file. That module is
  // declared earlier in the same scope and so outlives this one.
  back.GetNamedPort("Input")->SetLayer(cfp, coefficients->GetLayerNumber(0, kMDefaultLayers), 2, 0, kMDefaultLayers);
  for (const char* name : {"XOffset", "YOffset", "XSize", "YSize"}) back.GetNamedParameter(name)->SetValue("0");
  // The forward run was given "COS" and the inverse gets "cos", so the type must be understood in
  // either case.
  back.GetNamedParameter("TransformType")->SetValue("cos");
  ASSERT_EQ(Execute("FTIPF", &back), 1) << back.GetLog();
  const std::vector<float> restored = Output(&back);
  FILE* fp = GDBOpen(input.c_str(), "r");
  const std::vector<float> original = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  // Forward then inverse scales by one constant factor.
  const double factor = restored[9] / original[9];
  EXPECT_GT(std::fabs(factor), 0);
  // The tolerance comes to 0.1 times the factor, that is, a tenth of one unit of the original
  // image whatever the scale.
  for (size_t k = 0; k < original.size(); ++k)
    EXPECT_NEAR(restored[k], factor * original[k], 1e-3 * std::fabs(factor) * 100) << k;
}

TEST_F(Filters, WindowOutsideTheImageFailsWithAMessage) {
  auto forward = Definition("FTFPF", {"XOffset", "YOffset", "XSize", "YSize", "TransformType"});
  struct Case {
    const char* offset;
    const char* type;
    const char* logged;
  };
  for (const Case& c :
       {Case{"20", "COS", "Invalid window size entered."}, Case{"20", "FIR", "Invalid window size entered."}}) {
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

// The forward result is checked at one known frequency and in its history, then inverted three
// ways: from one layer, which must fail, from both layers, and with the second layer taken from
// another file.
TEST_F(Filters, FourierSpectrumOfTheWholeImageInvertsToItsSignedValues) {
  FILE* fp = GDBOpen(input.c_str(), "r");
  const std::vector<float> original = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  double sum = 0;
  for (float v : original) sum += v;
  // Without a negative pixel, an inverse that returned absolute values would pass unnoticed.
  ASSERT_LT(*std::min_element(original.begin(), original.end()), 0) << "the fixture holds negative values";
  for (const char* type : {"FIR", "FMP"}) {
    SCOPED_TRACE(type);
    auto forward = pftest::Shipped("FTFPF");
    ASSERT_NE(forward, nullptr);
    MModule module(1, forward.get(), nullptr);
    pftest::GiveFile(module.GetNamedPort("Input"), input);
    for (const char* name : {"XOffset", "YOffset", "XSize", "YSize"}) module.GetNamedParameter(name)->SetValue("0");
    module.GetNamedParameter("TransformType")->SetValue(type);
    ASSERT_EQ(Execute("FTFPF", &module), 1) << module.GetLog() << IMPErrString();
    EXPECT_STREQ(module.GetNamedParameter("XSize")->GetValue(), "8");
    MPort* spectrum = module.GetNamedPort("Output");
    ASSERT_EQ(spectrum->GetLayerCount(kMDefaultLayers), 2);
    FILE* sfp = spectrum->GetLayerFile(0, kMDefaultLayers);
    const int first = spectrum->GetLayerNumber(0, kMDefaultLayers),
              second = spectrum->GetLayerNumber(1, kMDefaultLayers);
    // The zero frequency, centred: the sum of the pixels over the width.
    EXPECT_NEAR(Output(&module, 0)[4 * 8 + 4], sum / 8, 1e-3);
    const bool fir = std::string(type) == "FIR";
    ExpectHistory(sfp, first, std::string("Forward ") + type + (fir ? " (Real)" : " (Mag)") + ": layer=1, file in.zyq");
    // The second line is expected to carry the output channel's own number, while the first one
    // says layer 1.
    ExpectHistory(sfp, second,
                  std::string("Forward ") + type + (fir ? " (Imag)" : " (Phase)") +
                      ": layer=" + std::to_string(second) + ", file in.zyq");

    auto inverse = pftest::Shipped("FTIPF");
    MModule back(2, inverse.get(), nullptr);
    for (const char* name : {"XOffset", "YOffset", "XSize", "YSize"}) back.GetNamedParameter(name)->SetValue("0");
    back.GetNamedParameter("TransformType")->SetValue(type);
    // One layer is not a spectrum.
    back.GetNamedPort("Input")->SetLayer(sfp, first, 2, 0, kMDefaultLayers);
    // This failure is reported through IMPErrString, unlike the window error above, which goes to
    // the module's log.
    EXPECT_EQ(Execute("FTIPF", &back), 0);
    EXPECT_NE(std::string(IMPErrString()).find("needs two input layers"), std::string::npos) << IMPErrString();
    // The same module is used again after its failure, so a refused run must leave it fit for
    // another one.
    back.GetNamedPort("Input")->SetLayer(sfp, second, 2, 1, kMDefaultLayers);
    ASSERT_EQ(Execute("FTIPF", &back), 1) << back.GetLog() << IMPErrString();
    const std::vector<float> restored = Output(&back);
    ASSERT_EQ(restored.size(), original.size());
    // Unlike the cosine pair, no factor is allowed here: the pixels themselves must come back,
    // signs included.
    for (size_t k = 0; k < original.size(); ++k) EXPECT_NEAR(restored[k], original[k], 1e-3) << k;
    FILE* out = back.GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers);
    ExpectHistory(out, back.GetNamedPort("Output")->GetLayerNumber(0, kMDefaultLayers),
                  MkName("Inverse %s: layers=%d,%d, file %s", type, first, second, fp2filename(sfp)));

    // The pair's second half in a file of its own is still the second half.
    const std::string half = dir.file(std::string("half") + type + ".zyq");
    // Pixels are stored row by row, so column x of row y is at y * 8 + x. The layer is read again
    // for each pixel, which is fine for 64 of them.
    pftest::WriteRaster(half, 8, 8, 1, 4, [&](int, int x, int y) { return Output(&module, 1)[y * 8 + x]; });
    FILE* hfp = GDBOpen(half.c_str(), "r");
    // Index 1 now points at channel 1 of another file, while index 0 still points at the spectrum
    // file. The halves must therefore be told apart by their place on the port and not by channel
    // number or file.
    back.GetNamedPort("Input")->SetLayer(hfp, 1, 2, 1, kMDefaultLayers);
    GDBClose(hfp);
    ASSERT_EQ(Execute("FTIPF", &back), 1) << back.GetLog() << IMPErrString();
    const std::vector<float> again = Output(&back);
    for (size_t k = 0; k < original.size(); ++k) EXPECT_NEAR(again[k], original[k], 1e-3) << k;
  }
}

// Runs the same filter with borders 0 and -5 and compares the results, so the module itself serves
// as the reference.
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
    // The second layer is the one kept, which also shows that the filter goes beyond the first
    // layer.
    results.push_back(Output(&module, 1));
    FILE* out = module.GetNamedPort("Output")->GetLayerFile(1, kMDefaultLayers);
    const char* history = GDBReadHistory(out, 2, module.GetNamedPort("Output")->GetLayerNumber(1, kMDefaultLayers), 0);
    ASSERT_NE(history, nullptr);
    // The cutoff is printed with six decimals, so 0.25 has to appear as 0.250000.
    EXPECT_NE(std::string(history).find("CutOff 0.250000,layer=2, file in.zyq"), std::string::npos) << history;
  }
  // Exact equality is meant: a negative border must lead to the same computation as zero, not just
  // to a close result.
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(Filters, SpeckleFilterNamedInAnyCaseWithItsDefaults) {
  // The mask port is declared but gets no layer, so the filter runs without a mask.
  auto definition = Definition("SARFILTPF",
                               {"FiltPixels", "FiltLines", "NumberLooks", "DampFactor", "ImageType", "FilterType",
                                "ContourThreshold", "GradientThreshold"},
                               Port("Mask", "Bitmap"));
  const std::string out = dir.file("out.zyq");
  // The output file exists before the run and has a channel for each of the two input layers, so
  // the module writes into given layers instead of making its own.
  pftest::WriteRaster(out, 8, 8, 2, 4, [](int, int, int) { return 0.0f; });
  MModule module(1, definition.get(), nullptr);
  pftest::GiveFile(module.GetNamedPort("Input"), input);
  GiveForUpdate(module.GetNamedPort("Output"), out);
  module.GetNamedParameter("FiltPixels")->SetValue("5");
  module.GetNamedParameter("FiltLines")->SetValue("5");
  // Zero looks must be taken as one. The damping factor and both thresholds are not set at all, so
  // their defaults come into play, and the library call below spells out the values expected for
  // them.
  module.GetNamedParameter("NumberLooks")->SetValue("0");
  module.GetNamedParameter("ImageType")->SetValue("amp");
  module.GetNamedParameter("FilterType")->SetValue("tOUZI");
  ASSERT_EQ(Execute("SARFILTPF", &module), 1) << module.GetLog();
  // Index 1 came from the input's second channel, which is why the library call reads channel 2.
  const std::vector<float> got = Output(&module, 1);

  // The library's Touzi filter with one look, damping 0.5 and thresholds
  // 0.5 and 0.2.
  const std::string expected = dir.file("expected.zyq");
  pftest::WriteRaster(expected, 8, 8, 1, 4, [](int, int, int) { return 0.0f; });
  FILE* in = GDBOpen(input.c_str(), "r");
  FILE* ex = GDBOpen(expected.c_str(), "r+");
  // Empty braces zero the record first, so fields not named below hold zero or null and not stray
  // memory.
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
  // The order matters: the loops below take the first 13 names as the measures and skip the five
  // settings after them. In the second run, index 1 asks for contrast and index 3 for the mean.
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
    // Asking for no measure is not an error: the run succeeds and the output port stays empty.
    EXPECT_EQ(Execute("TEXPF", &none), 1) << none.GetLog();
    EXPECT_EQ(none.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
  }
  MModule module(2, definition.get(), nullptr);
  FILE* fp = GDBOpen(input.c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
  GDBClose(fp);
  for (int m = 0; m < 13; ++m) module.GetNamedParameter(names[m])->SetValue(m == 1 || m == 3 ? "1" : "0");
  // An even width of 4 is raised to 5, and a height of 0 takes over the width, so the window
  // becomes 5 x 5.
  module.GetNamedParameter("FiltPixels")->SetValue("4");
  module.GetNamedParameter("FiltLines")->SetValue("0");
  module.GetNamedParameter("GreyLevels")->SetValue("8");
  // Only the line offset is set; the pixel offset is left out and must take the same value, giving
  // 2 both ways.
  module.GetNamedParameter("SpatLine")->SetValue("2");
  ASSERT_EQ(Execute("TEXPF", &module), 1) << module.GetLog() << IMPErrString();
  ASSERT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 2) << "contrast and mean";

  // The library's measures over a 5 x 5 window at the offset (2, 2).
  const std::string expected = dir.file("expected.zyq");
  pftest::WriteRaster(expected, 8, 8, 2, 4, [](int, int, int) { return 0.0f; });
  FILE* in = GDBOpen(input.c_str(), "r");
  FILE* ex = GDBOpen(expected.c_str(), "r+");
  // The output channels pair with the measures by position, contrast in 1 and mean in 2, matching
  // the order in which the module adds its layers.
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
  // The module has no parameter for direction, so the comparison fixes the setting it is expected
  // to use.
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
  // Channel 2 goes on as layer 0, so a module that mistook the layer index for the channel would
  // shade the wrong elevations. The history must name channel 2 too.
  module.GetNamedPort("Input")->SetLayer(fp, 2, 2, 0, kMDefaultLayers);
  GDBClose(fp);
  GiveForUpdate(module.GetNamedPort("Output"), out);
  // A size of zero, even written as "-0", sends the module to the georeference for the pixel width
  // of 30. The negative line size and elevation step count by their magnitude, so -60 becomes 60
  // and -2 becomes 2.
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
  // Both ground distances are passed doubled: 60 for the pixels and 120 for the lines.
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

namespace {

// The record the potential-field modules must hand the library for these
// parameters over 30 m pixels.
FFTFilterParms_t Record(int kind, float level, int order, const float angles[4]) {
  // The angles are filled in for each kind, though just FRD2PPF has parameters for them. The level
  // matters to continuation and the order to differentiation; the other cases pass zero.
  FFTFilterParms_t p{};
  p.kind = kind, p.pixelWidth = 30, p.pixelHeight = 30, p.height = level, p.order = order;
  auto direction = [](float inclination, float azimuth, float* c) {
    // Turns degrees into radians and then into a unit vector. Inclination 60 with azimuth 10 gives
    // about 0.492, 0.087 and 0.866. The results are later compared exactly, so a constant with
    // more digits could change the last bits and upset the match.
    const double i = inclination * 0.017453293, d = azimuth * 0.017453293;
    c[0] = static_cast<float>(std::cos(i) * std::cos(d));
    c[1] = static_cast<float>(std::cos(i) * std::sin(d));
    c[2] = static_cast<float>(std::sin(i));
  };
  // The array holds the source pair first and the regional pair second, so the field direction
  // comes from entries 2 and 3.
  direction(angles[2], angles[3], p.field);
  direction(angles[0], angles[1], p.source);
  return p;
}

}  // namespace

TEST_F(Filters, PotentialFieldFiltersEqualTheLibrarysOnEachLayerInItsOwnFile) {
  const std::string second = dir.file("second.zyq");
  // This surface differs from the first input, so layers taken in the wrong order or read twice
  // from one file would show in the comparison.
  pftest::WriteRaster(second, 8, 8, 1, 4, [](int, int x, int y) { return static_cast<float>(50 - x * x + 4 * y); });
  Georeference(second, 30);
  const float angles[4] = {60, 10, 50, -5};  // source, then regional inclination and azimuth
  struct Case {
    const char* function;
    std::vector<std::pair<const char*, const char*>> values;
    FFTFilterParms_t record;
    const char* history;  // of the second layer
  };
  const Case cases[] = {
      {"FCONTPF",
       {{"Z_Level", "60"}},
       Record(0, 60, 0, angles),
       "Layer=1  Upward/Downward cont.,8 ZL=60 file second.zyq"},
      {"FVDIFPF", {{"VertDifferentiation", "2"}}, Record(2, 0, 2, angles), "Layer=1, NTH=2, file second.zyq"},
      {"FRD2PPF",
       {{"Src_Incl", "60"}, {"Src_Azi", "10"}, {"Reg_Incl", "50"}, {"Reg_Azi", "-5"}},
       Record(1, 0, 0, angles),
       "layer=1,SRCANG=60,10 REGANG=50,-5, file second.zyq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    auto definition = pftest::Shipped(c.function);
    ASSERT_NE(definition, nullptr);
    const std::string out = dir.file("out.zyq"), out2 = dir.file("out2.zyq");
    pftest::WriteRaster(out, 8, 8, 1, 4, [](int, int, int) { return 0.0f; });
    pftest::WriteRaster(out2, 8, 8, 1, 4, [](int, int, int) { return 0.0f; });
    MModule module(1, definition.get(), nullptr);
    // Both inputs stay open past the module's run, because the direct library calls below read
    // from the same handles.
    FILE* in = GDBOpen(input.c_str(), "r");
    FILE* in2 = GDBOpen(second.c_str(), "r");
    module.GetNamedPort("Input")->SetLayer(in, 1, 2, 0, kMDefaultLayers);
    module.GetNamedPort("Input")->SetLayer(in2, 1, 2, 1, kMDefaultLayers);
    GiveForUpdate(module.GetNamedPort("Output"), out);
    // The second file's layer goes second.
    FILE* o2 = GDBOpen(out2.c_str(), "r+");
    module.GetNamedPort("Output")->SetLayer(o2, 1, 2, 1, kMDefaultLayers);
    for (auto [name, value] : c.values) module.GetNamedParameter(name)->SetValue(value);
    ASSERT_EQ(Execute(c.function, &module), 1) << module.GetLog() << IMPErrString();

    const std::string expected = dir.file("expected.zyq");
    pftest::WriteRaster(expected, 8, 8, 2, 4, [](int, int, int) { return 0.0f; });
    FILE* ex = GDBOpen(expected.c_str(), "r+");
    // The window is offset and size, the whole 8 x 8 image, and serves for both reading and
    // writing. Channels are passed by address, hence the named constants.
    const int window[4] = {0, 0, 8, 8}, one = 1, two = 2;
    ASSERT_EQ(FFTAndFilter(in, &one, window, ex, &one, window, nullptr, &c.record, nullptr, nullptr), 1);
    ASSERT_EQ(FFTAndFilter(in2, &one, window, ex, &two, window, nullptr, &c.record, nullptr, nullptr), 1);
    EXPECT_EQ(Output(&module, 0), pftest::ReadLayer(ex, 1));
    EXPECT_EQ(Output(&module, 1), pftest::ReadLayer(ex, 2));
    // If both layers came out alike, the two checks above could not prove that each input went to
    // its own output.
    EXPECT_NE(Output(&module, 1), Output(&module, 0));
    ExpectHistory(o2, 1, c.history);
    GDBClose(ex);
    // The module lives until the end of this pass, so its ports must let go of the layers by hand
    // before the files are closed and removed. The next case writes new files under the same
    // names.
    module.GetNamedPort("Output")->ClearLayers(kMDefaultLayers);
    module.GetNamedPort("Input")->ClearLayers(kMDefaultLayers);
    GDBClose(o2);
    GDBClose(in2);
    GDBClose(in);
    for (const std::string& f : {out, out2, expected}) std::remove(f.c_str());
  }
}

// The shipped continuation module between an Import and an Export of a
// model file run end to end.
TEST(FiltersModel, UpwardContinuationInAModelFile) {
  // No fixture is used here: the model file is run as a whole, and its result is compared with a
  // direct library call.
  TempDir dir;
  const std::string field = dir.file("field.zyq"), out = dir.file("continued.zyq");
  // A smooth hill with its top of 200 at column 7, row 5. The grid is wider than it is high, so
  // swapped dimensions would not go unseen.
  pftest::WriteGrid(field, 16, 12, 25.0,
                    [](int x, int y) { return static_cast<float>(200 - (x - 7) * (x - 7) - 2 * (y - 5) * (y - 5)); });
  // The pipes join ports by name and module number: the first leads from module 0 to the
  // continuation module 1, the second from there to the export module 2. A changed module number
  // or port name must be changed in its pipe as well.
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules",
           pftest::ModelModule(0, "Import",
                               pftest::ModelArea("OutputPortArea", "Output", "OutputRaster1") +
                                   pftest::ModelValues({{"Filename", field}, {"LayerSelection", field + "|1^1"}})) +
               pftest::ModelModule(1, "FCONT", pftest::ModelValues({{"Z_Level", "40"}})) +
               pftest::ModelModule(2, "Export",
                                   pftest::ModelArea("InputPortArea", "Input", "InputRaster1") +
                                       pftest::ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes", pftest::ModelPipe(0, "OutputRaster1", 0, "Input", 1) +
                                       pftest::ModelPipe(1, "Output", 1, "InputRaster1", 2)));
  // Starting at -1 keeps a run that never sets the status from passing as a success.
  int status = -1;
  const std::string output = pftest::RunModelText(dir, model, &status);
  ASSERT_EQ(status, 0) << output;
  FILE* result = GDBOpen(out.c_str(), "r");
  ASSERT_NE(result, nullptr);
  const std::vector<float> got = pftest::ReadLayer(result, 1);
  GDBClose(result);
  const std::string expected = dir.file("expected.zyq");
  pftest::WriteRaster(expected, 16, 12, 1, 4, [](int, int, int) { return 0.0f; });
  FILE* in = GDBOpen(field.c_str(), "r");
  FILE* ex = GDBOpen(expected.c_str(), "r+");
  FFTFilterParms_t p{};
  // These must agree with the model above: 25 is the grid's step and 40 the Z_Level text. The
  // direction vectors stay zero, since continuation is given no angles.
  p.kind = 0, p.pixelWidth = 25, p.pixelHeight = 25, p.height = 40;
  const int window[4] = {0, 0, 16, 12}, one = 1;
  ASSERT_EQ(FFTAndFilter(in, &one, window, ex, &one, window, nullptr, &p, nullptr, nullptr), 1);
  // An exact match also means that import and export pass the values through unchanged.
  EXPECT_EQ(got, pftest::ReadLayer(ex, 1));
  GDBClose(ex);
  GDBClose(in);
}

}  // namespace pf_filters_test
