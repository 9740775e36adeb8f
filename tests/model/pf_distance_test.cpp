// The cost-distance engine through its process functions, built from the
// shipped module library: both methods around one start, missing and
// negative starts, straight-line distances against scipy and cost
// spreading against scikit-image, the limit and the unreached value, the
// notices of ignored inputs, the outputs made, buffer zones around
// features, Thiessen zones of the nearest feature and model files run
// end to end.
#include "model/pf_distance.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "model/sprdistance.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_distance_test {

namespace {

using pftest::ShareDir;
using pftest::Shipped;

using pftest::WriteGrid;

// Type 2 is a raster channel; callers pass 116 for a vector layer and 101 for a bitmap, with the
// segment number as the layer. The file opened here is closed once the port has its layer, and
// tests reach the port's file through GetLayerFile.
void Give(MPort* port, const std::string& path, int type = 2, int layer = 1) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  port->SetLayer(fp, layer, type, 0, kMDefaultLayers);
  GDBClose(fp);
  // Marked by hand, as no pipe leads to the port in these tests.
  port->SetConnected(1);
}

// Gives an empty vector unless the port holds exactly one layer, so tests check the size before
// they index into the result.
std::vector<float> Output(MModule* module, const char* port) {
  MPort* out = module->GetNamedPort(port);
  if (out->GetLayerCount(kMDefaultLayers) != 1) return {};
  return pftest::ReadLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
}

// Python with numpy for the oracles, or "" when it lacks the module.
bool HasPython(const char* module) {
  // The import is the check itself: the command ends with a non-zero status when the interpreter,
  // numpy or the named module cannot be loaded.
  int status = -1;
  CommandOutput(std::string("/usr/bin/python3 -c 'import numpy, ") + module + "' 2>&1", &status);
  return status == 0;
}

std::vector<float> ReadFloats(const std::string& path, size_t count) {
  std::vector<float> values(count);
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return {};
  const size_t read = std::fread(values.data(), sizeof(float), count, fp);
  std::fclose(fp);
  // A short file counts as no data at all, so a script that stopped halfway is caught by the
  // caller's size check instead of being compared with zeros.
  if (read != count) return {};
  return values;
}

// Writes bare 32-bit floats without a header, the layout that numpy's fromfile reads as float32 on
// the same machine.
void WriteFloats(const std::string& path, const std::vector<float>& values) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  std::fwrite(values.data(), sizeof(float), values.size(), fp);
  std::fclose(fp);
}

// Builds modules from the shipped definitions and runs their process functions directly, without a
// model file. A test creates a module, gives it inputs, connects the outputs it wants, sets
// parameters and then calls Run.
class Distance : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGISProcessFunctions(); }

 public:
  std::unique_ptr<MModule> Module(const char* function) {
    // The fixture owns the definition because the module gets a raw pointer to it. The list may
    // grow while modules exist: its unique_ptr entries move, but the definitions they point to
    // stay where they are.
    definitions.push_back(Shipped(function));
    if (!definitions.back()) return nullptr;
    return std::make_unique<MModule>(1, definitions.back().get(), nullptr);
  }
  // "CalcDistance" over the start raster, its distance output connected.
  std::unique_ptr<MModule> Calc(const std::string& starts, const char* method,
                                std::vector<const char*> outputs = {"DistanceRaster"}) {
    auto module = Module("CalcDistance");
    Give(module->GetNamedPort("StartPositions"), starts);
    // Connecting an output is what asks for it; an output port left unconnected gets no layer.
    for (const char* name : outputs) module->GetNamedPort(name)->SetConnected(1);
    module->GetNamedParameter("DTMethod")->SetValue(method);
    return module;
  }
  int Run(const char* function, MModule* module) {
    // Clears the error number first, so that a failure provoked by an earlier run in the same test
    // is not taken for one of this run.
    IMPSetErrno(0);
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }

  pftest::Dispatching events;
  TempDir dir;
  // Declared in the fixture so that the definitions outlive the modules, which are local to the
  // test bodies.
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

// A 5 x 5 raster of 1 x 1 pixels with the one start at the centre.
std::string CentreStart(TempDir& dir, float value) {
  const std::string path = dir.file("centre.zyq");
  // Pixel (2, 2) of the five-wide raster is index 2 * 5 + 2 = 12 in the output vectors.
  WriteGrid(path, 5, 5, 1, [&](int x, int y) { return x == 2 && y == 2 ? value : 0.0f; });
  return path;
}

}  // namespace

TEST_F(Distance, OneStartGivesOneAndRootTwoByBothMethods) {
  const std::string starts = CentreStart(dir, 1);
  struct Case {
    const char* method;
    float knight;  // two across and one down
  };
  // Only "Euclidean" spells cost spreading; any other text, "euclidean"
  // too, is the straight-line method.
  for (const Case& c : {Case{"Euclidean", 1.0f + 1.4142135f}, Case{"euclidean", std::sqrt(5.0f)},
                        Case{"RealEuclidean", std::sqrt(5.0f)}}) {
    auto module = Calc(starts, c.method);
    ASSERT_EQ(Run("CalcDistance", module.get()), 1) << c.method << module->GetLog();
    const std::vector<float> d = Output(module.get(), "DistanceRaster");
    ASSERT_EQ(d.size(), 25u);
    // A start pixel is written as its start value with the sign turned, so the start of 1 reads -1
    // and cannot be mistaken for a distance.
    EXPECT_EQ(d[12], -1.0f) << c.method;
    // Indices 7, 11, 13 and 17 are the pixels above, left, right and below the centre; 6, 8, 16
    // and 18 are its diagonal neighbours.
    for (int i : {7, 11, 13, 17}) EXPECT_EQ(d[i], 1.0f) << c.method << " " << i;
    for (int i : {6, 8, 16, 18}) EXPECT_EQ(d[i], 1.4142135f) << c.method << " " << i;
    // Pixel (4, 3) is two across and one down from the centre. Spreading walks one straight and
    // one diagonal step, about 2.414; the straight line is the root of 5, about 2.236.
    EXPECT_FLOAT_EQ(d[3 * 5 + 4], c.knight) << c.method;
    FILE* fp = module->GetNamedPort("DistanceRaster")->GetLayerFile(0, kMDefaultLayers);
    // Asks just whether the channel carries a no-data entry, leaving its value open.
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE") ? "set" : "none", "set");
  }
}

TEST_F(Distance, MissingAndNegativeStarts) {
  const std::string none = dir.file("none.zyq");
  WriteGrid(none, 4, 3, 1, [](int, int) { return 0.0f; });
  for (const char* method : {"Euclidean", "RealEuclidean"}) {
    auto module = Calc(none, method);
    // Both methods have to return failure and log the same message when every pixel is background.
    EXPECT_EQ(Run("CalcDistance", module.get()), 0) << method;
    EXPECT_NE(std::string(module->GetLog()).find("Error in input. No start positions were found."), std::string::npos)
        << method << ": " << module->GetLog();
  }
  // A start value of -5 starts cost spreading at 5; the straight-line
  // method takes only positive starts, so it finds none.
  const std::string negative = CentreStart(dir, -5);
  auto spreading = Calc(negative, "Euclidean");
  ASSERT_EQ(Run("CalcDistance", spreading.get()), 1) << spreading->GetLog();
  const std::vector<float> d = Output(spreading.get(), "DistanceRaster");
  // The negative start is written as a plain cost of 5, and its neighbours add their step to it: 6
  // straight up and about 6.414 on the diagonal. A positive start would instead read as its
  // negative and count from 0.
  EXPECT_EQ(d[12], 5.0f);
  EXPECT_EQ(d[7], 6.0f);
  EXPECT_EQ(d[6], static_cast<float>(5 + std::sqrt(2.0)));
  auto straight = Calc(negative, "RealEuclidean");
  EXPECT_EQ(Run("CalcDistance", straight.get()), 0);
}

TEST_F(Distance, LimitCapAndUnreachedValue) {
  // One row of 2-metre pixels with a start of 9 at its west end.
  const std::string starts = dir.file("row.zyq");
  WriteGrid(starts, 8, 1, 2, [](int x, int) { return x == 0 ? 9.0f : 0.0f; });
  struct Case {
    const char* maxDist;
    const char* cap;
    const char* missing;
    std::vector<float> expected;
  };
  // The largest finite float, which marks pixels not reached when MissingDistance is left empty.
  const float big = 3.4028234663852886e38f;
  // Distances along the row grow by 2. With a limit of 5 the pixel at 4 still spreads and its
  // neighbour comes to 6; this is past the limit, so it is written as 5 with the cap on or 6 with
  // it off, and spreads no further. With a limit of 4 the pixel at 4 already stops, leaving the
  // rest at the missing value.
  for (const Case& c : {
           // A pixel at the limit spreads no further; one beyond it is
           // written as the limit.
           Case{"4", "1", "-1", {-9, 2, 4, -1, -1, -1, -1, -1}},
           Case{"5", "1", "-1", {-9, 2, 4, 5, -1, -1, -1, -1}},
           Case{"5", "0", "", {-9, 2, 4, 6, big, big, big, big}},
           // No limit at 0 or below.
           Case{"0", "1", "", {-9, 2, 4, 6, 8, 10, 12, 14}},
           Case{"-3", "1", "", {-9, 2, 4, 6, 8, 10, 12, 14}},
       }) {
    auto module = Calc(starts, "Euclidean");
    module->GetNamedParameter("MaxDist")->SetValue(c.maxDist);
    module->GetNamedParameter("CapPixelValuesAtMaxCost")->SetValue(c.cap);
    module->GetNamedParameter("MissingDistance")->SetValue(c.missing);
    ASSERT_EQ(Run("CalcDistance", module.get()), 1) << module->GetLog();
    // Exact equality works because each expected distance is a small whole number, a start value
    // or the marker for unreached pixels, all of which a float holds exactly.
    EXPECT_EQ(Output(module.get(), "DistanceRaster"), c.expected) << c.maxDist << " " << c.cap << " " << c.missing;
  }
}

TEST_F(Distance, OnlyTheConnectedOutputsAreMadeAndFilled) {
  // Starts of 3 in the west and 7 in the east of a 7 x 3 raster.
  const std::string starts = dir.file("two.zyq");
  WriteGrid(starts, 7, 3, 1, [](int x, int y) { return y == 1 && x == 0 ? 3.0f : y == 1 && x == 6 ? 7.0f : 0.0f; });
  auto alone = Calc(starts, "Euclidean");
  ASSERT_EQ(Run("CalcDistance", alone.get()), 1) << alone->GetLog();
  EXPECT_EQ(alone->GetNamedPort("DistanceRaster")->GetLayerCount(kMDefaultLayers), 1);
  // The other two outputs were never connected, so they must not have a layer even though the run
  // succeeded.
  EXPECT_EQ(alone->GetNamedPort("DirectionRaster")->GetLayerCount(kMDefaultLayers), 0);
  EXPECT_EQ(alone->GetNamedPort("AreaInfluenceRaster")->GetLayerCount(kMDefaultLayers), 0);

  for (const char* method : {"Euclidean", "RealEuclidean"}) {
    auto all = Calc(starts, method, {"DistanceRaster", "DirectionRaster", "AreaInfluenceRaster"});
    ASSERT_EQ(Run("CalcDistance", all.get()), 1) << all->GetLog();
    const std::vector<float> influence = Output(all.get(), "AreaInfluenceRaster");
    const std::vector<float> direction = Output(all.get(), "DirectionRaster");
    ASSERT_EQ(influence.size(), 21u);
    ASSERT_EQ(direction.size(), 21u);
    for (int y = 0; y < 3; ++y) {
      // Column 3 is left out on purpose: it lies three pixels from both starts, so either value
      // would be right there.
      for (int x : {0, 1, 2}) EXPECT_EQ(influence[y * 7 + x], 3.0f) << method << " " << x << "," << y;
      for (int x : {4, 5, 6}) EXPECT_EQ(influence[y * 7 + x], 7.0f) << method << " " << x << "," << y;
    }
    // Degrees clockwise from north towards the cheapest neighbour: the
    // middle row west of the centre points west, east of it east.
    EXPECT_EQ(direction[7 + 2], 270.0f) << method;
    EXPECT_EQ(direction[7 + 4], 90.0f) << method;
    // Pixel (1, 0) lies up and to the right of the start at (0, 1), so its direction points
    // south-west, 225 degrees.
    EXPECT_EQ(direction[1], 225.0f) << method;
    FILE* fp = all->GetNamedPort("DistanceRaster")->GetLayerFile(0, kMDefaultLayers);
    // The leading history entry of the distance channel has to name the output. A null entry
    // becomes an empty string, so that the check fails in the ordinary way.
    const char* history = GDBReadHistory(fp, 2, 1, 0);
    EXPECT_NE(std::string(history ? history : "").find("Distance Raster"), std::string::npos);
  }
}

TEST_F(Distance, StraightLineMethodIgnoresCostInputsWithANotice) {
  const std::string starts = CentreStart(dir, 1);
  const std::string grid = dir.file("grid.zyq");
  WriteGrid(grid, 5, 5, 1, [](int x, int) { return 1.0f + x; });
  const std::string mask = dir.file("mask.zyq");
  // An 8-bit raster file is made first to carry the mask; the bitmap itself is a separate segment
  // of type 101, added once the file is open for update.
  WriteGrid(
      mask, 5, 5, 1, [](int, int) { return 1.0f; }, 1);
  FILE* fp = GDBOpen(mask.c_str(), "r+");
  const int bitmap = GDBSegCreate(fp, "Bitmap", "", 101);
  GDBClose(fp);
  auto module = Calc(starts, "RealEuclidean");
  Give(module->GetNamedPort("Mask"), mask, 101, bitmap);
  // The same ramp serves all five inputs: its values do not matter, as the method has to leave
  // every one of them aside.
  for (const char* port : {"Weighting", "LinearDir", "LinearMag", "Aspect", "Slope"})
    Give(module->GetNamedPort(port), grid);
  module->GetNamedParameter("ConstantWeighting")->SetValue("2");
  module->GetNamedParameter("_45Impedance")->SetValue("3");
  ASSERT_EQ(Run("CalcDistance", module.get()), 1) << module->GetLog();
  const std::string log = module->GetLog();
  for (const char* notice :
       {"Ignoring Mask Image.\n", "Ignoring Weighting Image.\n", "Ignoring Linear Directioning Direction Image.\n",
        "Ignoring Linear Directioning Magnitude Image.\n", "Ignoring Aspect Image.\n", "Ignoring Slope Image.\n",
        "Ignoring Impedance Value(s).\n"}) {
    const std::string line = std::string("Transform method is Real Euclidean. ") + notice;
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << notice << log;
    // Searching again from just past the first hit makes sure that the notice appears once and not
    // once per line or per pass.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << notice;
  }
  const std::vector<float> d = Output(module.get(), "DistanceRaster");
  // The constant weighting still counts: the straight neighbour is 1 * 2 = 2 and the diagonal one
  // about 2.83. The impedance of 3 has no effect on the diagonal.
  EXPECT_EQ(d[7], 2.0f);
  EXPECT_EQ(d[6], static_cast<float>(2 * std::sqrt(2.0)));
}

TEST_F(Distance, CostSpreadingReaderErrors) {
  const std::string starts = CentreStart(dir, 1);
  const std::string grid = dir.file("grid.zyq");
  WriteGrid(grid, 5, 5, 1, [](int, int) { return 1.0f; });
  // A magnitude raster without a direction is refused.
  auto module = Calc(starts, "Euclidean");
  // The magnitude port is connected while no direction, either as a raster or as a parameter, is
  // set.
  Give(module->GetNamedPort("LinearMag"), grid);
  EXPECT_EQ(Run("CalcDistance", module.get()), 0);
  EXPECT_NE(std::string(module->GetLog())
                .find("The magnitude component of Linear directioning was supplied in the "
                      "form of a magnitude raster, but no direction component."),
            std::string::npos)
      << module->GetLog();
  // Slope distance without the magnitude read as slope is cleared with a
  // notice, and the run goes on.
  auto slope = Calc(starts, "Euclidean");
  slope->GetNamedParameter("AlwaysSlopeDistance")->SetValue("1");
  // Unlike the case above, this one must still succeed, so the log is the place where the dropped
  // option shows.
  ASSERT_EQ(Run("CalcDistance", slope.get()), 1) << slope->GetLog();
  EXPECT_NE(std::string(slope->GetLog())
                .find("Slope distance not being calculated. Ignoring 'Use Slope Distance In All Cost Calculations'\n"),
            std::string::npos);
}

TEST_F(Distance, StartBackgroundFromTheParameterOrTheChannel) {
  // Every pixel is 7 but the start of 2 in the corner.
  const std::string starts = dir.file("sevens.zyq");
  WriteGrid(starts, 4, 3, 1, [](int x, int y) { return x == 0 && y == 0 ? 2.0f : 7.0f; });
  auto given = Calc(starts, "Euclidean");
  // Declares 7 to be background, which leaves the 2 in the corner as the one start.
  given->GetNamedParameter("NoDataValue")->SetValue("7");
  ASSERT_EQ(Run("CalcDistance", given.get()), 1) << given->GetLog();
  // Pixel 1 is one step from the corner. A distance of 1 there shows that its own value of 7 was
  // not taken for a start.
  EXPECT_EQ(Output(given.get(), "DistanceRaster")[1], 1.0f);
  const std::string marked = dir.file("marked.zyq");
  WriteGrid(marked, 4, 3, 1, [](int x, int y) { return x == 0 && y == 0 ? 2.0f : 7.0f; });
  FILE* fp = GDBOpen(marked.c_str(), "r+");
  // The same background, now recorded on the channel as metadata; the NoDataValue parameter is not
  // set for this run.
  GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", "7");
  GDBClose(fp);
  auto fromChannel = Calc(marked, "Euclidean");
  ASSERT_EQ(Run("CalcDistance", fromChannel.get()), 1) << fromChannel->GetLog();
  EXPECT_EQ(Output(fromChannel.get(), "DistanceRaster")[1], 1.0f);
}

TEST(SPRDistanceEngine, VariableCostsSweepAtMostTheExtraSweepsAllowed) {
  // A serpentine corridor between walls of cost 1000: reaching its far
  // end takes a sweep for each turn.
  const int w = 21, h = 6;
  // Even columns are open and odd ones are walls with a single gap. The gap is in the bottom line
  // at x = 1, in the top line at x = 3, and so on in turn, which forces the path down one column
  // and up the next.
  auto cost = [](int x, int y) {
    if (x % 2 == 0) return 1.0;
    const bool openBelow = (x / 2) % 2 == 0;
    return (openBelow ? y == 5 : y == 0) ? 1.0 : 1000.0;
  };
  // The distance at the far end and the sweeps made, with the extra
  // sweeps allowed.
  auto spread = [&](int16_t extra, int* sweeps) {
    // Each raster buffer is given all h lines, so the whole grid is in memory while the values are
    // set and read directly, with no file behind it.
    RATNeighbor start(4, w, h, 1, 1, RAT_BUFFER_LINES, h, nullptr, "start");
    RATNeighbor weights(4, w, h, 1, 1, RAT_BUFFER_LINES, h, nullptr, "weights");
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        start.SetValue(x, y, x == 0 && y == 0 ? 1 : 0);
        weights.SetValue(x, y, cost(x, y));
      }
    RATNeighbor distance(4, w, h, 1, 1, RAT_BUFFER_LINES, h, nullptr, "distance");
    RATPlanimetricDistance planimetric(w, h, 1, 1, nullptr, "planimetric");
    // The cost is built in layers: the weighting multiplies the planimetric step length by the
    // raster's costs, and the net cost collects the weighting as its one cost image.
    RATWeighting weighting(weights, planimetric, nullptr, "weighting");
    RATNetCost net(nullptr, "net");
    net.AddCostImage(&weighting);
    SPRDistance engine(nullptr, "engine");
    // The engine gets plain pointers to these local objects, so it has to run and be read before
    // the lambda returns.
    engine.startPositions = &start;
    engine.costModel = &net;
    engine.distanceOut = &distance;
    engine.maxExtraSweeps = extra;
    *sweeps = 0;
    engine.progressData = sweeps;
    // A lambda without captures can serve as a plain function pointer, so the counter travels
    // through progressData. Each report with the text "Finished" is counted as one sweep; reports
    // without text are ignored.
    engine.progress = [](double, const char* text, void* data) {
      if (text && std::string(text) == "Finished") ++*static_cast<int*>(data);
      return 1;
    };
    EXPECT_EQ(engine.Run(), 1);
    double far = 0;
    distance.GetValue(w - 1, h - 1, far);
    return far;
  };
  int limited = 0, unlimited = 0;
  const double cut = spread(2, &limited), settled = spread(50, &unlimited);
  // Two extra sweeps on top of the first make three, so the limit is what ended this run.
  EXPECT_EQ(limited, 3);
  EXPECT_GT(unlimited, 3);
  // Below the 51 sweeps that 50 extra ones would permit, so this run ended because nothing changed
  // any more.
  EXPECT_LT(unlimited, 51);
  // Cut short, the far end has not yet been reached along the corridor.
  EXPECT_GT(cut, settled + 1);
  // The corridor takes 11 columns of 5 steps and 20 steps across, 75 in all at cost 1, and
  // diagonal steps at the gaps shorten it. The bound of 76 therefore leaves no room for going
  // through a wall pixel of cost 1000.
  EXPECT_LT(settled, 11 * 6 + 10);
}

TEST_F(Distance, StraightLinesEqualScipyDistanceTransform) {
  // Without the reference library the test is skipped, not failed, so the suite still runs on
  // machines that lack it.
  if (!HasPython("scipy.ndimage")) GTEST_SKIP() << "scipy is not installed for /usr/bin/python3";
  const int w = 37, h = 23;
  const double pixel = 3;
  std::vector<float> seeds(static_cast<size_t>(w) * h, 0.0f);
  // A fixed seed makes the pattern the same from run to run on one platform.
  srand(7);
  // Two draws may hit the same pixel, in which case the later value stays and there are fewer than
  // nine starts. This does no harm, since the module and the script are given the same array.
  for (int k = 0; k < 9; ++k) seeds[static_cast<size_t>(rand() % h) * w + rand() % w] = 1.0f + k;
  const std::string starts = dir.file("seeds.zyq");
  WriteGrid(starts, w, h, pixel, [&](int x, int y) { return seeds[static_cast<size_t>(y) * w + x]; });
  WriteFloats(dir.file("seeds.f32"), seeds);
  // The transform measures from each non-zero pixel of "a == 0" to the nearest zero one, that is
  // to the nearest start. It counts in pixels, so the result is multiplied by the pixel size of 3.
  const std::string script =
      "import numpy as n, scipy.ndimage as s\n"
      "a = n.fromfile('" +
      dir.file("seeds.f32") + "', n.float32).reshape(" + std::to_string(h) + "," + std::to_string(w) +
      ")\n"
      "(s.distance_transform_edt(a == 0) * " +
      std::to_string(pixel) + ").astype(n.float32).tofile('" + dir.file("edt.f32") + "')\n";
  WriteFile(dir.file("edt.py"), script);
  int status = -1;
  const std::string said = CommandOutput("/usr/bin/python3 '" + dir.file("edt.py") + "' 2>&1", &status);
  // A script that fails stops the test here and shows what it printed, before its missing output
  // could look like a wrong distance.
  ASSERT_EQ(status, 0) << said;
  const std::vector<float> oracle = ReadFloats(dir.file("edt.f32"), seeds.size());
  ASSERT_EQ(oracle.size(), seeds.size());

  auto module = Calc(starts, "RealEuclidean");
  ASSERT_EQ(Run("CalcDistance", module.get()), 1) << module->GetLog();
  const std::vector<float> d = Output(module.get(), "DistanceRaster");
  ASSERT_EQ(d.size(), seeds.size());
  for (size_t i = 0; i < d.size(); ++i) {
    // Starts are compared apart: the script gives 0 there, whereas the module writes the start
    // value with its sign turned.
    if (seeds[i] > 0)
      EXPECT_EQ(d[i], -seeds[i]) << i;
    else
      EXPECT_NEAR(d[i], oracle[i], 1e-4) << "pixel " << i % w << "," << i / w;
  }
}

TEST_F(Distance, CostSpreadingEqualsScikitImageMinimumCostPaths) {
  if (!HasPython("skimage.graph")) GTEST_SKIP() << "scikit-image is not installed for /usr/bin/python3";
  const int w = 31, h = 27;
  std::vector<float> costs(static_cast<size_t>(w) * h);
  srand(11);
  // Costs run from 0.5 to 10.49 in steps of 0.01. None is 0, so each step has a price and every
  // pixel that is not a start has a positive distance.
  for (float& c : costs) c = 0.5f + static_cast<float>(rand() % 1000) / 100.0f;
  const std::string weights = dir.file("costs.zyq");
  WriteGrid(weights, w, h, 1, [&](int x, int y) { return costs[static_cast<size_t>(y) * w + x]; });
  const std::vector<std::pair<int, int>> seeds = {{3, 4}, {25, 20}, {14, 2}};
  const std::string starts = dir.file("starts.zyq");
  // Each listed position becomes a start of 1; the pairs hold the column first and the line
  // second.
  WriteGrid(starts, w, h, 1, [&](int x, int y) {
    for (auto [sx, sy] : seeds)
      if (sx == x && sy == y) return 1.0f;
    return 0.0f;
  });
  WriteFloats(dir.file("costs.f32"), costs);
  std::string list;
  // The script indexes its array by line and then column, so the pair is written out with y first.
  for (auto [sx, sy] : seeds) list += "(" + std::to_string(sy) + "," + std::to_string(sx) + "),";
  // MCP_Geometric weighs a step by its length and by the mean cost of the two pixels it joins, and
  // fully_connected adds the diagonal steps. This is the same eight-way spreading that the module
  // is expected to do.
  const std::string script =
      "import numpy as n, skimage.graph as g\n"
      "c = n.fromfile('" +
      dir.file("costs.f32") + "', n.float32).astype(n.float64).reshape(" + std::to_string(h) + "," + std::to_string(w) +
      ")\n"
      "m = g.MCP_Geometric(c, fully_connected=True)\n"
      "d, _ = m.find_costs([" +
      list +
      "])\n"
      "d.astype(n.float32).tofile('" +
      dir.file("mcp.f32") + "')\n";
  WriteFile(dir.file("mcp.py"), script);
  int status = -1;
  const std::string said = CommandOutput("/usr/bin/python3 '" + dir.file("mcp.py") + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << said;
  const std::vector<float> oracle = ReadFloats(dir.file("mcp.f32"), costs.size());
  ASSERT_EQ(oracle.size(), costs.size());

  auto module = Calc(starts, "Euclidean");
  // The costs go in through the Weighting port, which turns plain distance into cost distance.
  Give(module->GetNamedPort("Weighting"), weights);
  ASSERT_EQ(Run("CalcDistance", module.get()), 1) << module->GetLog();
  const std::vector<float> d = Output(module.get(), "DistanceRaster");
  ASSERT_EQ(d.size(), costs.size());
  // Pixels where the script has 0 are the starts and are passed over, because the module writes -1
  // there. The tolerance grows with the distance, four millionths of it, to allow for rounding to
  // 32-bit floats.
  for (size_t i = 0; i < d.size(); ++i)
    if (oracle[i] > 0) EXPECT_NEAR(d[i], oracle[i], 1e-6 * oracle[i] * 4) << "pixel " << i % w << "," << i / w;
}

namespace {

// A vector file of a line down the first column of a raster of 10-metre
// pixels, `width` pixels across and 3 down.
int WriteFeatures(const std::string& path, int width) {
  // The file formats are registered before the first create call.
  IDBRegister();
  FILE* in = IDBCreate(path.c_str(), width, 3, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // The origin is (0, 30) and a pixel is 10 metres, so three lines cover y from 30 down to 0.
  Geosys2ProjInfo2(&p, "METRE", 0, 30, 10, -10, 0, 0);
  GDBProjectionIO(in, 1, &p);
  GDBLayer_t* lines = GDBCreateLayer(in, "Lines", "", nullptr);
  GDBSetProjectionInfo(lines, &p);
  // x = 5 is the middle of the first column, and running from y 29 to 1 the line touches all three
  // raster lines.
  const GDBVertex v[2] = {{5, 29, 0}, {5, 1, 0}};
  // As the first field added, "Value" has index 0. It is the index used to set the value below,
  // and the one the tests name in the Attribute parameter.
  GDBAddField(lines, "Value", 4, nullptr);
  const int shape = GDBCreateShape(lines, -1);
  GDBSetVertices(lines, shape, 2, v);
  GDBSetValue(lines, shape, 0, 1);
  // The segment number is taken while the file is still open; callers need it to hand the layer to
  // a port.
  const int segment = GDBLayer2Segment(lines);
  IDBClose(in);
  return segment;
}

// The names include "." and "..", which is harmless because a listing is only ever compared with
// another one of the same folder. A folder that cannot be opened gives an empty set.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

}  // namespace

class Buffers : public Distance {
 public:
  std::unique_ptr<MModule> Buffer(int width, std::vector<std::pair<const char*, const char*>> values) {
    // The counter gives each call a file of its own, so a test can build several modules without
    // overwriting features that are in use.
    const std::string features = dir.file("features" + std::to_string(++made) + ".zyq");
    const int segment = WriteFeatures(features, width);
    auto module = Module("BuffersAroundVectors");
    Give(module->GetNamedPort("Features"), features, 116, segment);
    module->GetNamedPort("OutputRaster")->SetConnected(1);
    // Kept in a named string because the list below stores a bare pointer to its characters and is
    // read throughout the loop.
    const std::string across = std::to_string(width);
    for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{{"ChanXSize", across.c_str()},
                                                                               {"ChanYSize", "3"},
                                                                               {"OutputRasterType", "8U"},
                                                                               {"BackGround", "9"},
                                                                               {"Attribute", "0"}})
      module->GetNamedParameter(name)->SetValue(value);
    // Applied after the defaults, so a case can replace any of them as well as add boundaries.
    for (auto [name, value] : values) module->GetNamedParameter(name)->SetValue(value);
    return module;
  }
  int made = 0;
};

TEST_F(Buffers, ZonesByTheFirstBoundaryAtOrBeyondTheDistance) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> values;
    std::vector<float> row;
  };
  // With boundaries at 100, 200 and 300, pixels 0 to 10 lie at most 100 metres away and get zone
  // 1, 11 to 20 get 2, 21 to 30 get 3, and the last three are beyond and get the background 9. The
  // second case sets just the third boundary: pixels 0 to 5 get 3, so a zone is numbered by its
  // parameter and not by its rank.
  for (const Case& c : {
           // Pixel x lies 10 x metres from the line.
           Case{{{"Buffer1Boundary", "100"}, {"Buffer2Boundary", "200"}, {"Buffer3Boundary", "300"}},
                {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 9, 9, 9}},
           Case{{{"Buffer3Boundary", "50"}},
                {3, 3, 3, 3, 3, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
       }) {
    auto module = Buffer(34, c.values);
    ASSERT_EQ(Run("BuffersAroundVectors", module.get()), 1) << module->GetLog();
    const std::vector<float> zones = Output(module.get(), "OutputRaster");
    ASSERT_EQ(zones.size(), 3 * 34u);
    // The feature line crosses all three raster lines, so each of them must show the same zones.
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(std::vector<float>(zones.begin() + y * 34, zones.begin() + (y + 1) * 34), c.row) << y;
  }
}

TEST_F(Buffers, NoBoundaryIsRefusedAndAFailedRunLeavesNoFiles) {
  // A user folder of its own: cases running beside this one make and
  // remove temporary files in the shared one.
  TempDir own;
  // Redirects the user folder for the rest of the test.
  ScopedEnv user("ZYQUSER", own.path().c_str());
  const std::string home = IMPGetUserHome();
  // Guards the checks below: if the redirection did not take hold, the listings would describe a
  // different folder and prove nothing.
  ASSERT_EQ(home, own.path());
  const std::set<std::string> before = FilesIn(home);
  {
    // The inner block destroys the module before the folder is listed again, so files that go away
    // with the module are not counted as left over.
    auto module = Buffer(12, {});
    EXPECT_EQ(Run("BuffersAroundVectors", module.get()), 0);
    EXPECT_NE(std::string(module->GetLog()).find("No buffer boundaries or lookup table were given.\n"),
              std::string::npos)
        << module->GetLog();
  }
  {
    // The features lie outside a raster placed elsewhere: no start, so the
    // spreading fails.
    auto module = Buffer(12, {{"Buffer1Boundary", "100"}});
    // Moves the raster georeferencing of the features file to (5000, 5000), while the line keeps
    // its coordinates between 0 and 30. The two no longer overlap.
    FILE* fp = module->GetNamedPort("Features")->GetLayerFile(0, kMDefaultLayers);
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 5000, 5000, 10, -10, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    EXPECT_EQ(Run("BuffersAroundVectors", module.get()), 0) << module->GetLog();
  }
  // Compares after both failures: neither the refused run nor the one that broke off later may
  // leave a file behind.
  EXPECT_EQ(FilesIn(home), before);
}

TEST_F(Buffers, DistanceFromFeaturesStartsAtTheBurnedLine) {
  const std::string features = dir.file("line.zyq");
  const int segment = WriteFeatures(features, 6);
  auto module = Module("DistanceFromFeatures");
  Give(module->GetNamedPort("Features"), features, 116, segment);
  // Connects two of the three outputs; the direction output stays unconnected and is checked at
  // the end.
  for (const char* port : {"DistanceRaster", "AreaInfluenceRaster"}) module->GetNamedPort(port)->SetConnected(1);
  for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"ChanXSize", "6"}, {"ChanYSize", "3"}, {"OutputRasterType", "8U"}, {"Attribute", "0"}})
    module->GetNamedParameter(name)->SetValue(value);
  ASSERT_EQ(Run("DistanceFromFeatures", module.get()), 1) << module->GetLog();
  const std::vector<float> d = Output(module.get(), "DistanceRaster");
  ASSERT_EQ(d.size(), 18u);
  // This slice is the middle line. The burned pixel holds the start value 1 and reads -1, and the
  // distance then grows by 10 metres per pixel.
  EXPECT_EQ(std::vector<float>(d.begin() + 6, d.begin() + 12), (std::vector<float>{-1, 10, 20, 30, 40, 50}));
  // There is a single feature with the value 1, so all 18 pixels belong to it.
  EXPECT_EQ(Output(module.get(), "AreaInfluenceRaster"), std::vector<float>(18, 1.0f));
  // The influence raster takes the features raster's type, the distance
  // stays real.
  MPort* influence = module->GetNamedPort("AreaInfluenceRaster");
  EXPECT_EQ(GDBChanType(influence->GetLayerFile(0, kMDefaultLayers), influence->GetLayerNumber(0, kMDefaultLayers)), 1);
  EXPECT_EQ(module->GetNamedPort("DirectionRaster")->GetLayerCount(kMDefaultLayers), 0);
}

namespace {

// Two points in a 10 x 3 raster of 10-metre pixels: value 3 at the centre
// of the upper-left pixel, 7 at the centre of the lower-right one.
int WriteTwoPoints(const std::string& path) {
  IDBRegister();
  FILE* in = IDBCreate(path.c_str(), 10, 3, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 30, 10, -10, 0, 0);
  GDBProjectionIO(in, 1, &p);
  GDBLayer_t* points = GDBCreateLayer(in, "Points", "", nullptr);
  GDBSetProjectionInfo(points, &p);
  // The first field, index 0, which the Attribute parameter "0" selects for burning.
  GDBAddField(points, "Value", 4, nullptr);
  // With the top edge at y = 30, (5, 25) is the middle of pixel (0, 0) and (95, 5) the middle of
  // pixel (9, 2).
  for (auto [x, y, value] : {std::tuple<double, double, int>{5, 25, 3}, {95, 5, 7}}) {
    const GDBVertex v[1] = {{x, y, 0}};
    const int shape = GDBCreateShape(points, -1);
    GDBSetVertices(points, shape, 1, v);
    GDBSetValue(points, shape, 0, value);
  }
  const int segment = GDBLayer2Segment(points);
  IDBClose(in);
  return segment;
}

}  // namespace

// Adds a builder for zone modules over the two points; running them and reading the outputs comes
// from the base fixture.
class Thiessen : public Distance {
 public:
  std::unique_ptr<MModule> Zones(const char* method, std::vector<const char*> outputs) {
    // A new file per call, as a test may build more than one module in the same folder.
    const std::string features = dir.file("points" + std::to_string(++made) + ".zyq");
    const int segment = WriteTwoPoints(features);
    auto module = Module("ThiessenPolygons");
    Give(module->GetNamedPort("Features"), features, 116, segment);
    // The list decides which results the module is asked for. It may be empty, a case that one of
    // the tests relies on.
    for (const char* name : outputs) module->GetNamedPort(name)->SetConnected(1);
    for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{{"DTMethod", method},
                                                                               {"ChanXSize", "10"},
                                                                               {"ChanYSize", "3"},
                                                                               {"OutputRasterType", "8U"},
                                                                               {"Attribute", "0"}})
      module->GetNamedParameter(name)->SetValue(value);
    return module;
  }
  int made = 0;
};

TEST_F(Thiessen, EachPixelTakesTheValueOfTheNearestFeature) {
  // Straight lines: pixel (x, y) is nearer the first point when
  // x² + y² < (9 - x)² + (2 - y)², which never ties on this grid.
  std::vector<float> nearest;
  // The comparison reduces to 18x + 4y < 85. The left side is even and 85 is odd, so equality is
  // impossible; on each of the three lines columns 0 to 4 get 3 and columns 5 to 9 get 7.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) nearest.push_back(x * x + y * y < (9 - x) * (9 - x) + (2 - y) * (2 - y) ? 3 : 7);
  for (const char* method : {"RealEuclidean", "Euclidean"}) {
    auto module = Zones(method, {"ThiessenRaster", "DistanceRaster"});
    ASSERT_EQ(Run("ThiessenPolygons", module.get()), 1) << method << module->GetLog();
    const std::vector<float> zones = Output(module.get(), "ThiessenRaster");
    ASSERT_EQ(zones.size(), 30u) << method;
    // Cost spreading walks in eight directions, so only the pixels well
    // inside each zone are sure to match the straight-line answer.
    if (std::string(method) == "RealEuclidean") {
      EXPECT_EQ(zones, nearest);
    } else {
      // Six pixels around the first point, such as 0, 1 and 10, and four around the second, such
      // as 19 and 29.
      for (int i : {0, 1, 2, 10, 11, 20, 9, 19, 28, 29}) EXPECT_EQ(zones[i], nearest[i]) << method << " " << i;
    }
    MPort* port = module->GetNamedPort("ThiessenRaster");
    // The zone raster has the 8-bit type that "8U" asked for.
    EXPECT_EQ(GDBChanType(port->GetLayerFile(0, kMDefaultLayers), port->GetLayerNumber(0, kMDefaultLayers)), 1);
    const std::vector<float> d = Output(module.get(), "DistanceRaster");
    ASSERT_EQ(d.size(), 30u);
    // Pixel 1 lies beside the first point and pixel 28 beside the second, so both are one pixel,
    // 10 metres, from their nearest feature.
    EXPECT_EQ(d[1], 10.0f) << method;
    EXPECT_EQ(d[28], 10.0f) << method;
  }
}

// The zones become one tag each, at the zone's first pixel, its area the
// zone's pixels and its perimeter measured through the pixel centres;
// the tags are the zone raster's table. Without the zone raster nothing
// is tagged.
TEST_F(Thiessen, ZoneTagsCarryTheAreaOfEachZone) {
  // Counts the first point's zone with the same comparison as the test above, adding 1 for each
  // true result. It comes to 15 of the 30 pixels.
  int threes = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) threes += x * x + y * y < (9 - x) * (9 - x) + (2 - y) * (2 - y);
  auto module = Zones("RealEuclidean", {"ThiessenRaster", "ThiessenPolygonTags"});
  ASSERT_EQ(Run("ThiessenPolygons", module.get()), 1) << module->GetLog();
  MPort* port = module->GetNamedPort("ThiessenPolygonTags");
  ASSERT_EQ(port->GetLayerCount(kMDefaultLayers), 1);
  GDBLayer_t* tags = GDBGetLayer(port->GetLayerFile(0, kMDefaultLayers), port->GetLayerNumber(0, kMDefaultLayers));
  ASSERT_NE(tags, nullptr);
  // The native file keeps eight characters of a layer's name.
  EXPECT_STREQ(tags->pszName, "RasterJo");
  EXPECT_STREQ(tags->pszDescription, "ThiessenPolyDBTags");
  const int value = GDBGetFieldIndex(tags, "PixelValue"), area = GDBGetFieldIndex(tags, "Area");
  const int perimeter = GDBGetFieldIndex(tags, "Perimeter");
  ASSERT_GE(value, 0);
  ASSERT_GE(area, 0);
  ASSERT_GE(perimeter, 0);
  std::vector<double> values, areas;
  for (int id = GDBGetFirst(tags); id != -1; id = GDBGetNext(tags, id)) {
    values.push_back(GDBGetValue(tags, id, value));
    areas.push_back(GDBGetValue(tags, id, area));
    EXPECT_GT(GDBGetValue(tags, id, perimeter), 0);
  }
  // One tag for each zone, in the order in which a scan from the upper left meets them: the 3
  // first, then the 7.
  EXPECT_EQ(values, (std::vector<double>{3, 7}));
  // A pixel covers 10 x 10 = 100 square metres, so the 15 pixels of each zone make 1500.
  EXPECT_EQ(areas, (std::vector<double>{threes * 100.0, (30 - threes) * 100.0}));
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(tags, GDBGetFirst(tags), &n);
  // A tag is a single vertex at the centre of the zone's first pixel: pixel (0, 0) has its centre
  // at (5, 25).
  ASSERT_EQ(n, 1);
  EXPECT_EQ(v[0].x, 5);
  EXPECT_EQ(v[0].y, 25);
  MPort* zones = module->GetNamedPort("ThiessenRaster");
  // Starts at -1, which is no field index, so the final comparison shows that the call filled it
  // in with the index of "PixelValue".
  int key = -1;
  EXPECT_NE(
      GDBRasterGetJoinLayer(zones->GetLayerFile(0, kMDefaultLayers), zones->GetLayerNumber(0, kMDefaultLayers), &key),
      nullptr);
  EXPECT_EQ(key, value);

  auto alone = Zones("RealEuclidean", {"ThiessenPolygonTags"});
  // Asking for tags without the zone raster is not an error: the run succeeds and the tag port
  // stays empty.
  ASSERT_EQ(Run("ThiessenPolygons", alone.get()), 1) << alone->GetLog();
  EXPECT_EQ(alone->GetNamedPort("ThiessenPolygonTags")->GetLayerCount(kMDefaultLayers), 0);
}

TEST_F(Thiessen, WithoutDistanceOrZoneOutputsNoFileRemains) {
  TempDir own;
  ScopedEnv user("ZYQUSER", own.path().c_str());
  const std::string home = IMPGetUserHome();
  ASSERT_EQ(home, own.path());
  const std::set<std::string> before = FilesIn(home);
  {
    // The module goes out of scope before the last listing, which therefore sees what is left
    // after both the run and the clean-up.
    auto module = Zones("RealEuclidean", {"ThiessenRaster"});
    ASSERT_EQ(Run("ThiessenPolygons", module.get()), 1) << module->GetLog();
    EXPECT_EQ(Output(module.get(), "ThiessenRaster")[0], 3.0f);
    // The run needs distances to work out the zones, but the unconnected port must not receive
    // them.
    EXPECT_EQ(module->GetNamedPort("DistanceRaster")->GetLayerCount(kMDefaultLayers), 0);
  }
  {
    // Nothing asked for: success with no output at all.
    auto module = Zones("RealEuclidean", {});
    ASSERT_EQ(Run("ThiessenPolygons", module.get()), 1) << module->GetLog();
    for (const char* name : {"ThiessenRaster", "DistanceRaster"})
      EXPECT_EQ(module->GetNamedPort(name)->GetLayerCount(kMDefaultLayers), 0) << name;
  }
  // Whatever working files the two runs used in the user folder have to be gone by now.
  EXPECT_EQ(FilesIn(home), before);
}

// The polygons of the two points: the rectangle around them, a tenth
// wider each way, halved along their bisector through its centre.
TEST_F(Thiessen, PolygonsOfPointsCopyOrJoinTheirFields) {
  // The points span 90 x 20 metres. A tenth more on each side gives 108 x 24, and half of that is
  // 1296. When the raster bounds the area its 100 x 30 metres grow to 120 x 36, half of which is
  // 2160.
  struct Case {
    const char* method;  // null: no parameter value
    bool area;           // bounded by the raster's extent
    double half;
    bool copied;
  } cases[] = {{"copy", false, 108 * 24 / 2.0, true},
               {nullptr, false, 108 * 24 / 2.0, false},
               {"Join", true, 120 * 36 / 2.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method ? c.method : "none");
    const std::string points = dir.file("points" + std::to_string(++made) + ".zyq");
    const int segment = WriteTwoPoints(points);
    auto module = Module("ThiessenPF");
    ASSERT_NE(module, nullptr);
    Give(module->GetNamedPort("InputPoints"), points, 116, segment);
    // Hands over raster channel 1 of the same file, the default of Give, so that the extent comes
    // from the raster and not from the points.
    if (c.area) Give(module->GetNamedPort("InputArea"), points);
    module->GetNamedPort("Output")->SetConnected(1);
    module->GetNamedParameter("AttributeMethod")->SetValue(c.method ? c.method : "");
    ASSERT_EQ(Run("ThiessenPF", module.get()), 1) << module->GetLog();
    MPort* out = module->GetNamedPort("Output");
    ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
    GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->pszName, "Thiessen");
    ASSERT_EQ(GDBGetNumShapes(layer), 2);
    // The "Value" index is negative when the field was not copied. The loop then collects nothing,
    // and the empty list is just what the cases without copying expect.
    const int area = GDBGetAreaFieldIndex(layer), value = GDBGetFieldIndex(layer, "Value");
    std::vector<double> values;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      // The bisector passes through the centre of the rectangle, so both polygons have the same
      // area whichever comes first.
      EXPECT_NEAR(GDBGetValue(layer, id, area), c.half, 1e-9);
      if (value >= 0) values.push_back(GDBGetValue(layer, id, value));
    }
    EXPECT_EQ(values, (c.copied ? std::vector<double>{3, 7} : std::vector<double>{}));
  }
}

TEST_F(Thiessen, PolygonsOfPointsNeedAConnectedOutput) {
  const std::string points = dir.file("points.zyq");
  const int segment = WriteTwoPoints(points);
  auto module = Module("ThiessenPF");
  Give(module->GetNamedPort("InputPoints"), points, 116, segment);
  // Input is complete and the output port is deliberately left unconnected; the run has to fail
  // and say why.
  EXPECT_EQ(Run("ThiessenPF", module.get()), 0);
  EXPECT_NE(std::string(module->GetLog()).find("The output port is not connected."), std::string::npos);
}

namespace {

using pftest::ModelArea;
using pftest::ModelModule;
using pftest::ModelPipe;
using pftest::ModelValues;
using pftest::RunModelText;
using pftest::Tree;

}  // namespace

TEST(DistanceModel, TheShippedModuleSpreadsInAModelFile) {
  TempDir dir;
  const std::string starts = dir.file("starts.zyq");
  WriteGrid(
      starts, 6, 5, 1, [](int x, int y) { return x == 1 && y == 1 ? 1.0f : 0.0f; }, 1);
  const std::string out = dir.file("distance.zyq");
  // The chain is import, cost distance and export. The two pipes carry the starts from module 0 to
  // module 1 and the distance from module 1 to module 2.
  const std::string model =
      Tree("Model",
           Tree("DrawOrderedModules",
                ModelModule(0, "Import",
                            ModelArea("OutputPortArea", "Output", "OutputRaster1") +
                                ModelValues({{"Filename", starts}, {"LayerSelection", starts + "|1^1"}})) +
                    ModelModule(1, "COSTDIST", ModelValues({{"DTMethod", "Euclidean"}, {"MissingDistance", "-1"}})) +
                    ModelModule(2, "Export",
                                ModelArea("InputPortArea", "Input", "InputRaster1") +
                                    ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
               Tree("DrawOrderedPipes", ModelPipe(0, "OutputRaster1", 0, "StartPositions", 1) +
                                            ModelPipe(1, "DistanceRaster", 1, "InputRaster1", 2)));
  int status = -1;
  const std::string output = RunModelText(dir, model, &status);
  ASSERT_EQ(status, 0) << output;
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // The starts were written as 8-bit, yet the distance comes out as 32-bit real, so fractions
  // survive the export.
  EXPECT_EQ(GDBChanType(fp, 1), 4);
  const std::vector<float> d = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  ASSERT_EQ(d.size(), 30u);
  // The raster is six wide and the start sits at (1, 1), index 7. Index 8 is one step to its
  // right, and index 0 is its diagonal neighbour.
  EXPECT_EQ(d[6 + 1], -1.0f);
  EXPECT_EQ(d[6 + 2], 1.0f);
  EXPECT_EQ(d[0], 1.4142135f);
  // The far corner (5, 4) is four across and three down from the start: three diagonal steps and
  // one straight one, about 5.24.
  EXPECT_FLOAT_EQ(d[4 * 6 + 5], 3 * 1.4142135f + 1);
}

TEST(DistanceModel, ThiessenZonesOfAPointLayerInAModelFile) {
  TempDir dir;
  const std::string points = dir.file("points.zyq");
  const int segment = WriteTwoPoints(points);
  const std::string out = dir.file("zones.zyq");
  const std::string tagsOut = dir.file("tags.zyq");
  // One zone module feeds two exports: the zone raster goes to module 2 and its tags to module 3.
  // Each export writes a file of its own, so both results can be checked separately.
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules",
           ModelModule(
               0, "Import",
               ModelArea("OutputPortArea", "Output", "OutputVector1", "Vector") +
                   ModelValues({{"Filename", points}, {"LayerSelection", points + "|2^" + std::to_string(segment)}})) +
               ModelModule(
                   1, "THIESSEN",
                   ModelValues(
                       {{"DTMethod", "RealEuclidean"}, {"ChanXSize", "10"}, {"ChanYSize", "3"}, {"Attribute", "0"}})) +
               ModelModule(2, "Export",
                           ModelArea("InputPortArea", "Input", "InputRaster1") +
                               ModelValues({{"Filename", out}, {"OutputFormat", ""}})) +
               ModelModule(3, "Export",
                           ModelArea("InputPortArea", "Input", "InputVector1", "Vector") +
                               ModelValues({{"Filename", tagsOut}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes", ModelPipe(0, "OutputVector1", 0, "Features", 1, "Vector") +
                                       ModelPipe(1, "ThiessenRaster", 1, "InputRaster1", 2) +
                                       ModelPipe(2, "ThiessenPolygonTags", 1, "InputVector1", 3, "Vector")));
  int status = -1;
  const std::string output = RunModelText(dir, model, &status);
  ASSERT_EQ(status, 0) << output;
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const std::vector<float> zones = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  ASSERT_EQ(zones.size(), 30u);
  // The split falls between columns 4 and 5, as 18x + 4y < 85 holds for x = 4 and fails for x = 5
  // on every line of the raster.
  EXPECT_EQ(std::vector<float>(zones.begin(), zones.begin() + 10), (std::vector<float>{3, 3, 3, 3, 3, 7, 7, 7, 7, 7}));
  EXPECT_EQ(zones[20 + 4], 3.0f);
  EXPECT_EQ(zones[20 + 5], 7.0f);
  EXPECT_EQ(zones[10 + 4], 3.0f);
  // The zone tags written through the shipped port: one per zone.
  FILE* written = GDBOpen(tagsOut.c_str(), "r");
  ASSERT_NE(written, nullptr) << output;
  // The layer is looked up by its shortened, eight-character name, because the segment number in
  // the new file is not known beforehand.
  const int tagSegment = GDBLayerNameToSeg(written, "RasterJo");
  ASSERT_GT(tagSegment, 0) << output;
  GDBLayer_t* tags = GDBGetLayer(written, tagSegment);
  const int value = GDBGetFieldIndex(tags, "PixelValue"), area = GDBGetFieldIndex(tags, "Area");
  std::vector<double> values;
  double total = 0;
  for (int id = GDBGetFirst(tags); id != -1; id = GDBGetNext(tags, id)) {
    values.push_back(GDBGetValue(tags, id, value));
    total += GDBGetValue(tags, id, area);
  }
  EXPECT_EQ(values, (std::vector<double>{3, 7}));
  // The two zones share out the whole raster: 30 pixels of 100 square metres each.
  EXPECT_EQ(total, 3000.0);
  GDBClose(written);
}

TEST(DistanceModel, ThiessenPolygonsOfPointsInAModelFile) {
  TempDir dir;
  const std::string points = dir.file("points.zyq");
  const int segment = WriteTwoPoints(points);
  const std::string out = dir.file("polygons.zyq");
  const std::string model =
      Tree("Model", Tree("DrawOrderedModules",
                         ModelModule(0, "Import",
                                     ModelArea("OutputPortArea", "Output", "OutputVector1", "Vector") +
                                         ModelValues({{"Filename", points},
                                                      {"LayerSelection", points + "|2^" + std::to_string(segment)}})) +
                             ModelModule(1, "THIESSENV", ModelValues({{"AttributeMethod", "Copy"}})) +
                             ModelModule(2, "Export",
                                         ModelArea("InputPortArea", "Input", "InputVector1", "Vector") +
                                             ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
                        Tree("DrawOrderedPipes", ModelPipe(0, "OutputVector1", 0, "InputPoints", 1, "Vector") +
                                                     ModelPipe(1, "Output", 1, "InputVector1", 2, "Vector")));
  int status = -1;
  const std::string output = RunModelText(dir, model, &status);
  ASSERT_EQ(status, 0) << output;
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Finds the exported layer by name; a result that is not positive means that it was not written,
  // and the test stops before using it.
  const int written = GDBLayerNameToSeg(fp, "Thiessen");
  ASSERT_GT(written, 0);
  GDBLayer_t* layer = GDBGetLayer(fp, written);
  ASSERT_EQ(GDBGetNumShapes(layer), 2);
  const int value = GDBGetFieldIndex(layer, "Value");
  // "Copy" has to carry the points' field through to the exported file, so here a missing field is
  // a failure.
  ASSERT_GE(value, 0);
  std::vector<double> values;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    // Without an area input the bounds are the points' own rectangle of 108 x 24, as in the direct
    // test, halved to 1296.
    EXPECT_NEAR(GDBGetValue(layer, id, GDBGetAreaFieldIndex(layer)), 108 * 24 / 2.0, 1e-9);
    values.push_back(GDBGetValue(layer, id, value));
  }
  EXPECT_EQ(values, (std::vector<double>{3, 7}));
  GDBClose(fp);
}

}  // namespace pf_distance_test
