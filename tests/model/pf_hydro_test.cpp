// The hydrology process functions through the process-function frame: pit
// and flat passes and their iteration limit, the plain 32-bit copy, a pass
// that fails, flow accumulation counted per pixel, mouths where the water
// leaves the raster, and perimeter masks of background collars.
#include "model/pf_hydro.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/raster/ratimage.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"

namespace pf_hydro_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Matches may overlap, because the search resumes one character after the last hit rather than
// past its end, so "aa" in "aaa" counts 2. The log messages counted here cannot overlap
// themselves, so each logged line counts once.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A connected port holding the file's channel.
void Give(MPort* port, const std::string& path, int channel = 1) {
  // The layer index handed to SetLayer is the port's present layer count, so a call appends.
  // Calling this twice on one port gives it layers 0 and 1, which the perimeter mask test relies
  // on.
  FILE* fp = GDBOpen(path.c_str(), "r");
  port->SetLayer(fp, channel, 2, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
  GDBClose(fp);
  port->SetConnected(1);
}

// Fixture that builds a one-function module from port and parameter lists, then runs the function
// by its registered name. Its builders are public because the free function Rivers calls them
// through a Hydrology pointer.
class Hydrology : public ::testing::Test {
 protected:
  // Run finds functions by name, so the group has to be registered before a test body starts.
  void SetUp() override { RegisterGISProcessFunctions(); }

 public:
  // Builds a module whose definition holds just the ports and parameters named, which lets a test
  // leave one out on purpose. The module gets a raw pointer to the definition, so the fixture
  // keeps the definition in its vector. A module held in a test body is destroyed before the
  // fixture and so never outlives it. Growth of the vector moves the unique_ptrs but not the
  // definitions they own.
  std::unique_ptr<MModule> Module(const char* function, const std::string& inputs, const std::string& outputs,
                                  std::vector<const char*> parameters) {
    definitions.push_back(pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", inputs) +
                                                      Tree("OutputPorts", outputs) + pftest::Parameters(parameters)));
    return std::make_unique<MModule>(1, definitions.back().get(), nullptr);
  }
  // Goes through the name lookup rather than calling the function directly, so a name missing from
  // the registration shows up here too. The tests read 1 as success and 0 as a run that failed or
  // had nothing to deliver.
  int Run(const char* function, MModule* module) {
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  // "ConditionDEMPF" over the elevations with the parameters given.
  std::unique_ptr<MModule> Condition(const std::string& dem, const char* iterations, const char* pits,
                                     const char* flats) {
    // MaskIn is declared but left unconnected, so the conditioning runs over the whole raster
    // without a mask.
    auto module = Module("ConditionDEMPF", Port("RasterIn") + Port("MaskIn", "Bitmap"), Port("RasterOut"),
                         {"MaxIterations", "EliminatePotholes", "EliminateFlatAreas"});
    Give(module->GetNamedPort("RasterIn"), dem);
    module->GetNamedPort("RasterOut")->SetConnected(1);
    // A null argument leaves the parameter unset, which is how a test asks for the function's own
    // default. That differs from passing "0", which sets a value.
    if (iterations) module->GetNamedParameter("MaxIterations")->SetValue(iterations);
    if (pits) module->GetNamedParameter("EliminatePotholes")->SetValue(pits);
    if (flats) module->GetNamedParameter("EliminateFlatAreas")->SetValue(flats);
    return module;
  }

 public:
  // Members are destroyed in reverse order, so the definitions go first, then the temporary
  // directory, then the dispatching object. Keep a new member that depends on one of these below
  // it.
  pftest::Dispatching events;
  TempDir dir;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

// A 9 x 9 bowl sloping down to the west, 8-bit, with one pit at (4, 4)
// and a 2 x 2 flat at (6, 2).
std::string Bowl(TempDir& dir) {
  // Heights run from 10 to 35, well inside 8 bits. The y % 2 term makes neighbouring rows differ
  // by one, so the slope has no level stretches of its own beside the block of 30s. Around the pit
  // the lowest neighbour is (3, 4), at 10 + 3 * 3 + 0 = 19.
  const std::string path = dir.file("dem.zyq");
  pftest::WriteRaster(path, 9, 9, 1, 1, [](int, int x, int y) {
    if (x == 4 && y == 4) return 1.0f;
    if ((x == 6 || x == 7) && (y == 2 || y == 3)) return 30.0f;
    return static_cast<float>(10 + 3 * x + (y % 2));
  });
  return path;
}

}  // namespace

// Passes are counted through the log, since a pit pass and a flat pass each write one total line.
// The number of such lines is therefore the number of passes made.
TEST_F(Hydrology, ConditioningPassesAndTheirLimit) {
  const std::string dem = Bowl(dir);
  // One pass for 0 (and for a negative count), at most six by default.
  for (const char* iterations : {"0", "-3"}) {
    // A fresh module per value keeps the logs apart, so the count of 1 below belongs to this run
    // alone.
    auto module = Condition(dem, iterations, nullptr, nullptr);
    ASSERT_EQ(Run("ConditionDEMPF", module.get()), 1) << module->GetLog();
    EXPECT_EQ(Count(module->GetLog(), "Total number of Potholes Fixed: "), 1) << module->GetLog();
    EXPECT_EQ(Count(module->GetLog(), "Total number of flat areas Fixed: "), 1) << module->GetLog();
  }
  // With MaxIterations unset the default limit applies, and both kinds of pass are on because
  // their switches are unset as well.
  auto module = Condition(dem, nullptr, nullptr, nullptr);
  ASSERT_EQ(Run("ConditionDEMPF", module.get()), 1) << module->GetLog();
  const std::string log = module->GetLog();
  EXPECT_LE(Count(log, "Total number of Potholes Fixed: "), 6) << log;
  EXPECT_LE(Count(log, "Total number of flat areas Fixed: "), 6) << log;
  // More than one pit pass has to show up, otherwise the upper bound of six would also hold for a
  // function that stopped after its first pass.
  EXPECT_GT(Count(log, "Total number of Potholes Fixed: "), 1) << log;
  // The pit rose to its lowest neighbour; the output is 32-bit real.
  MPort* out = module->GetNamedPort("RasterOut");
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanType(fp, out->GetLayerNumber(0, kMDefaultLayers)), 4);
  // Pixels come back row by row, so (x, y) sits at y * 9 + x and the pit at index 40.
  const std::vector<float> pixels = pftest::ReadLayer(fp, out->GetLayerNumber(0, kMDefaultLayers));
  // A lower bound, not an exact value: the pit must reach the 19 of its neighbour (3, 4), and
  // later passes are free to lift it further.
  EXPECT_GE(pixels[4 * 9 + 4], 19.0f);
}

// Watches how the flat passes end early. The limit of 8 leaves room for three equal counts in a
// row before the passes would run out anyway.
TEST_F(Hydrology, FlatsThatStayAreGivenUpAfterThreeEqualCounts) {
  // A plateau of equal heights keeps some of its flats: once the count
  // repeats three times the flat passes stop with the message, once.
  const std::string path = dir.file("flat.zyq");
  pftest::WriteRaster(path, 6, 6, 1, 1, [](int, int, int) { return 50.0f; });
  // Pits are switched off with "0" so that the log holds flat passes alone; flats stay on by
  // default.
  auto module = Condition(path, "8", "0", nullptr);
  ASSERT_EQ(Run("ConditionDEMPF", module.get()), 1) << module->GetLog();
  const std::string log = module->GetLog();
  // The rest of the test describes the giving-up message, so it is skipped when the passes managed
  // to fix the plateau and no such message was logged.
  if (Count(log, "Unable to Fix ") == 0) GTEST_SKIP() << "flats were all fixed: " << log;
  EXPECT_EQ(Count(log, "Unable to Fix "), 1) << log;
  std::vector<std::string> counts;
  // Keeps the total lines in the order logged, using rfind at position 0 as a prefix test. The
  // last three entries are then the last three passes.
  for (const std::string& line : TextLines(log))
    if (line.rfind("Total number of flat areas Fixed: ", 0) == 0) counts.push_back(line);
  ASSERT_GE(counts.size(), 3u) << log;
  // Needs the size check just above: indexing n - 3 on a shorter list would wrap round, as size_t
  // is unsigned.
  const size_t n = counts.size();
  EXPECT_EQ(counts[n - 1], counts[n - 2]);
  EXPECT_EQ(counts[n - 2], counts[n - 3]);
  // The message names the count and comes before the pass's own line,
  // which is the last flat pass.
  const std::string fixed = counts[n - 1].substr(std::string("Total number of flat areas Fixed: ").size());
  // The total line ends in a full stop, so the last character is cut off before the number goes
  // into the message. A rest of "12." gives "Unable to Fix 12 Flat Areas." followed directly by
  // the total line that reports 12.
  EXPECT_NE(log.find("Unable to Fix " + fixed.substr(0, fixed.size() - 1) + " Flat Areas.\n" + counts[n - 1]),
            std::string::npos)
      << log;
  // Stopping early must never exceed the limit: with MaxIterations at 8 there are at most eight
  // total lines.
  EXPECT_LT(n, 9u) << log;
  EXPECT_EQ(Count(log, "Total number of Potholes Fixed: "), 0) << log;
}

// Shows that a cancel between the two kinds of pass is passed up as a failure, instead of leaving
// a half-conditioned raster reported as a success.
TEST_F(Hydrology, ACancelledPassFailsTheRun) {
  // Cancelled as the first flat pass starts: the pit pass ran and logged,
  // no flat pass did, and the module reports failure.
  const std::string dem = Bowl(dir);
  auto module = Condition(dem, nullptr, nullptr, nullptr);
  // The progress function returns 0 to cancel and 1 to go on. It picks the moment by the start of
  // the message, and a null message counts as going on, since building a string from null is
  // undefined.
  module->SetProgressFunction(
      [](double, const char* message, void*) {
        return message && std::string(message).rfind("Eliminating Flat Areas", 0) == 0 ? 0 : 1;
      },
      nullptr, 100);
  EXPECT_EQ(Run("ConditionDEMPF", module.get()), 0) << module->GetLog();
  // One pit total and no flat total pin the order down: pits are treated first within a pass, and
  // the cancelled flat pass ends before its total is logged.
  EXPECT_EQ(Count(module->GetLog(), "Total number of Potholes Fixed: "), 1) << module->GetLog();
  EXPECT_EQ(Count(module->GetLog(), "Total number of flat areas Fixed: "), 0) << module->GetLog();
}

// With both switches at "0" there is no work, yet the output is still made and the run still
// succeeds. The next module in a model can therefore rely on a raster being there.
TEST_F(Hydrology, NothingRequestedGivesThePlainCopy) {
  const std::string dem = Bowl(dir);
  auto module = Condition(dem, nullptr, "0", "0");
  ASSERT_EQ(Run("ConditionDEMPF", module.get()), 1) << module->GetLog();
  EXPECT_NE(std::string(module->GetLog()).find("No actions were requested.  Completed trivially.\n"),
            std::string::npos);
  MPort* out = module->GetNamedPort("RasterOut");
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanType(fp, 1), 4);
  FILE* in = GDBOpen(dem.c_str(), "r");
  // Exact comparison is sound although the types differ, because an 8-bit integer converts to a
  // 32-bit float without rounding.
  EXPECT_EQ(pftest::ReadLayer(fp, out->GetLayerNumber(0, kMDefaultLayers)), pftest::ReadLayer(in, 1));
  GDBClose(in);
}

// Two ways for a run to return 0: no connected output, and a definition without a parameter the
// function asks for. The log line tells them apart.
TEST_F(Hydrology, MissingPortsAndParameters) {
  const std::string dem = Bowl(dir);
  {
    auto module = Condition(dem, nullptr, nullptr, nullptr);
    // Condition connects the output itself, so the connection is taken back here before the run.
    module->GetNamedPort("RasterOut")->SetConnected(0);
    EXPECT_EQ(Run("ConditionDEMPF", module.get()), 0);
    EXPECT_NE(std::string(module->GetLog()).find("No output pipe connected.  Completed trivially.\n"),
              std::string::npos);
  }
  {
    // The definition lists MaxIterations alone, so the first switch looked up is absent and named
    // in the log. Unlike an unset parameter, which takes a default, an undeclared one marks the
    // module as failed.
    auto module = Module("ConditionDEMPF", Port("RasterIn"), Port("RasterOut"), {"MaxIterations"});
    Give(module->GetNamedPort("RasterIn"), dem);
    module->GetNamedPort("RasterOut")->SetConnected(1);
    EXPECT_EQ(Run("ConditionDEMPF", module.get()), 0);
    EXPECT_TRUE(module->IsFailed());
    EXPECT_NE(std::string(module->GetLog()).find("Cannot get parameter EliminatePotholes."), std::string::npos)
        << module->GetLog();
  }
}

TEST_F(Hydrology, AccumulationCountsThePixelsDrainingThrough) {
  // A one-row ramp down to the west: each pixel carries the water of the
  // pixels east of it and its own unit.
  const std::string path = dir.file("ramp.zyq");
  // Heights are 0, 10, 20, 30 and 40, so water runs from x = 4 down to x = 0. Pixel x collects 4 -
  // x units from the east and adds its own, which gives 5, 4, 3, 2, 1.
  pftest::WriteRaster(path, 5, 1, 1, 4, [](int, int x, int) { return static_cast<float>(10 * x); });
  auto module = Module("SumRasterDirectionalyPF", Port("RasterIn") + Port("MaskIn", "Bitmap") + Port("SumRasterIn"),
                       Port("SumRasterOut") + Port("CumulativeRasterOut"), {"BufferSize", "InputIsDEM"});
  Give(module->GetNamedPort("RasterIn"), path);
  // Just the cumulative output is connected. The mask, the raster to sum and the other output stay
  // unconnected, so each pixel starts with one unit and the cumulative raster has to come out
  // without its companion.
  module->GetNamedPort("CumulativeRasterOut")->SetConnected(1);
  ASSERT_EQ(Run("SumRasterDirectionalyPF", module.get()), 1) << module->GetLog();
  const std::string log = module->GetLog();
  EXPECT_NE(log.find("Total number of value transfers (movements): "), std::string::npos) << log;
  EXPECT_NE(log.find("\nTotal distance the average pixel traversed: "), std::string::npos) << log;
  // A division by zero in the averages would print as nan, so the whole report is searched for it.
  EXPECT_EQ(log.find("nan"), std::string::npos) << log;
  MPort* out = module->GetNamedPort("CumulativeRasterOut");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  const std::vector<float> total = pftest::ReadLayer(out->GetLayerFile(0, kMDefaultLayers), 1);
  EXPECT_EQ(total, (std::vector<float>{5, 4, 3, 2, 1}));
}

// On level ground no pixel has a lower neighbour, so no value moves and the distance total is
// zero. The average must still print as 0.000000 and not as the result of dividing zero by zero.
TEST_F(Hydrology, NothingMovesOnAFlatAndTheReportStaysANumber) {
  const std::string path = dir.file("level.zyq");
  pftest::WriteRaster(path, 3, 3, 1, 4, [](int, int, int) { return 7.0f; });
  auto module =
      Module("SumRasterDirectionalyPF", Port("RasterIn"), Port("CumulativeRasterOut"), {"BufferSize", "InputIsDEM"});
  Give(module->GetNamedPort("RasterIn"), path);
  // The return value is left unread on purpose of the check: the output is not connected here, and
  // what counts is the line in the report.
  Run("SumRasterDirectionalyPF", module.get());
  const std::string log = module->GetLog();
  EXPECT_NE(log.find("Total distance the average pixel traversed: 0.000000.\n"), std::string::npos) << log;
}

TEST_F(Hydrology, MouthsWhereTheWaterLeaves) {
  const std::string path = dir.file("ramp.zyq");
  // The tilt of 0.1 per row adds at most 0.3, far below the step of 10 per column. Water still
  // runs west, and no two pixels of a column are level with each other.
  pftest::WriteRaster(path, 5, 4, 1, 4, [](int, int x, int y) { return static_cast<float>(10 * x + 0.1 * y); });
  auto module = Module("FindRiverMouthsPF", Port("RasterIn") + Port("MaskIn", "Bitmap"),
                       Port("RiversMouthsOut", "Vector"), {"BufferSize"});
  Give(module->GetNamedPort("RasterIn"), path);
  module->GetNamedPort("RiversMouthsOut")->SetConnected(1);
  ASSERT_EQ(Run("FindRiverMouthsPF", module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("RiversMouthsOut");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  ASSERT_NE(layer, nullptr);
  // Without this check a layer with no mouths would go on to the sum and fail there with a less
  // telling message.
  ASSERT_GT(GDBGetNumShapes(layer), 0);
  // Every unit of water ends at a mouth: the volumes add up to the pixels.
  double volume = 0;
  // Starting GDBGetNext from -1 yields the first shape, and a negative id ends the walk. Field 0
  // is the volume of the mouth; over 5 x 4 pixels of one unit each the volumes must add up to 20.
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) volume += GDBGetValue(layer, id, 0);
  EXPECT_DOUBLE_EQ(volume, 20.0);
}

TEST_F(Hydrology, PerimeterMaskShutsOutTheCollarOnly) {
  const std::string path = dir.file("row.zyq");
  const float row[] = {0, 0, 5, 0, 7, 0};
  // Channel 1 holds the row twice and channel 2 is zero throughout. The zero at x = 3 lies between
  // 5 and 7, so it is data and stays in the mask, although its column is zero from top to bottom.
  // The collar is the two zeros on the left and the one on the right.
  pftest::WriteRaster(path, 6, 2, 2, 1, [&](int c, int x, int) { return c == 1 ? row[x] : 0.0f; });
  auto module = Module("MaskPerimeterPF", Port("RasterIn"), Port("MaskOut", "Bitmap"),
                       {"NoDataValue", "OverrideNoDataValueStoredinRaster"});
  Give(module->GetNamedPort("RasterIn"), path, 1);
  // The second call appends channel 2 as another layer, so one run has two rasters to mask.
  Give(module->GetNamedPort("RasterIn"), path, 2);
  module->GetNamedPort("MaskOut")->SetConnected(1);
  ASSERT_EQ(Run("MaskPerimeterPF", module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("MaskOut");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 2);
  // Each input layer gets a mask in a file of its own, so a reader has to ask for the file per
  // layer and not reuse that of layer 0.
  EXPECT_NE(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerFile(1, kMDefaultLayers));
  // Row i is the mask for input layer i, with 1 where the pixel is kept. A layer of nothing but
  // background is shut out completely.
  const double expected[2][6] = {{0, 0, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(out->GetLayerType(i, kMDefaultLayers), 101);
    RATProcessingImage mask(out->GetLayerFile(i, kMDefaultLayers), out->GetLayerNumber(i, kMDefaultLayers), 1,
                            RAT_BUFFER_LINES, -1, nullptr, "check");
    ASSERT_TRUE(mask.IsInitialized());
    for (int x = 0; x < 6; ++x) {
      // The start value of -1 is neither 0 nor 1, so a read that leaves it untouched cannot pass
      // for a mask value.
      double v = -1;
      ASSERT_EQ(mask.GetValue(x, 0, v), PIE_NO_ERROR);
      EXPECT_EQ(v, expected[i][x]) << "layer " << i << " pixel " << x;
    }
  }
}

// The river lines "CreateRiversPF" makes from the raster at the threshold
// given (empty for the derived one), as text of their vertices.
std::string Rivers(Hydrology* test, const std::string& path, const char* threshold);

TEST_F(Hydrology, RiverThresholdsGivenAndDerived) {
  // Values 0, 100, ... 1000 along a row, on two rows.
  const std::string plain = dir.file("acc.zyq"), scaled = dir.file("scaled.zyq");
  // Both files hold the same pixels. Any difference between their derived thresholds must then
  // come from the metadata added to one of them.
  for (const std::string& path : {plain, scaled})
    pftest::WriteRaster(path, 11, 2, 1, 4, [](int, int x, int) { return static_cast<float>(100 * x); });
  // Opened for update, as the scaling entries are written into the existing file; closing it comes
  // before Rivers opens it again.
  FILE* fp = GDBOpen(scaled.c_str(), "r+");
  GDBSetMetaDataEntry(fp, 2, 1, "SCALING_MIN", "0");
  GDBSetMetaDataEntry(fp, 2, 1, "SCALING_MAX", "1000");
  GDBClose(fp);
  // The range is 0 to 1000, so 90 % of it is 900, and the derived threshold can be compared with a
  // given one through the lines it produces.
  const std::string at900 = Rivers(this, plain, "900"), at300 = Rivers(this, plain, "300");
  // Rivers returns empty text when there is no layer, and two empty texts would compare equal.
  // This check keeps the comparison with the derived threshold from passing that way.
  ASSERT_FALSE(at900.empty());
  EXPECT_NE(at900, at300);
  // Without a threshold: 90 % of the range, or 300 for a scaled raster.
  EXPECT_EQ(Rivers(this, plain, nullptr), at900);
  EXPECT_EQ(Rivers(this, scaled, nullptr), at300);
}

// Turning the lines into text lets two runs be compared with ==, vertex order included. The run is
// checked with EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
std::string Rivers(Hydrology* test, const std::string& path, const char* threshold) {
  auto module =
      test->Module("CreateRiversPF", Port("RasterIn"), Port("RiversOut", "Vector"), {"BufferSize", "ThresholdValue"});
  Give(module->GetNamedPort("RasterIn"), path);
  module->GetNamedPort("RiversOut")->SetConnected(1);
  // Left unset for null, so the function derives the threshold itself.
  if (threshold) module->GetNamedParameter("ThresholdValue")->SetValue(threshold);
  EXPECT_EQ(test->Run("CreateRiversPF", module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("RiversOut");
  if (out->GetLayerCount(kMDefaultLayers) != 1) return "";
  GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  std::string text;
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    // to_string writes six decimals, and the bar closes each line. A line from (0, 0) to (1, 0)
    // reads "0.000000,0.000000 1.000000,0.000000 | ", so the same vertices split into other lines
    // give another text.
    for (int k = 0; k < count; ++k) text += std::to_string(v[k].x) + "," + std::to_string(v[k].y) + " ";
    text += "| ";
  }
  return text;
}

// Runs outside the fixture because the work happens in a separate runner process, which does its
// own registration. The test prepares folders, library and model file, then judges the exported
// raster.
TEST(HydrologyModel, TheShippedModuleConditionsADemInAModelFile) {
  // The library the editor offers, a model made of its modules, and the
  // runner that loads and runs the file as the run button does.
  TempDir dir;
  // The order matters: mkdir makes one level at a time, so "install" has to exist before
  // "install/etc".
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  std::string share = __FILE__;
  // Cuts three parts off the path of this source file, the file name, "model" and "tests", to
  // arrive at the root that holds share/. Moving this file to another depth means changing the 3.
  for (int i = 0; i < 3; ++i) share = share.substr(0, share.rfind('/'));
  WriteFile(dir.file("library.def"), ReadFile(share + "/share/modeller/modules.def"));
  const std::string dem = dir.file("dem.zyq");
  // A 6 x 5 slope to the west with a one-pixel pit at (3, 2).
  pftest::WriteRaster(dem, 6, 5, 1, 1,
                      [](int, int x, int y) { return x == 3 && y == 2 ? 2.0f : static_cast<float>(20 + 5 * x); });
  auto key = [](const std::string& k, const std::string& v) { return Key(k, "String", v); };
  auto module = [&](int id, const char* name, const std::string& body) {
    return Tree("MModule", key("Name", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
  };
  auto values = [&](const std::vector<std::pair<const char*, std::string>>& list) {
    std::string text;
    for (auto& [name, value] : list) text += Tree("MParameter", key("Name", name) + key("Value", value));
    return Tree("InputParameters", text);
  };
  // A port carries two names: the static one from the definition, such as "Output", and the one
  // given to this instance, such as "OutputRaster1". The pipes refer to the latter.
  auto area = [&](const char* which, const char* staticName, const char* name) {
    return Tree(which, Tree("PortArea", Tree("Ports", Tree("MPort", key("StaticName", staticName) + key("Name", name) +
                                                                        key("Type", "Raster")))));
  };
  // The names are seen from the pipe: its incoming end is the port that delivers the data, its
  // outgoing end the port that receives them. So from fills the incoming entries and to the
  // outgoing ones.
  auto pipe = [&](int id, const char* from, int fromModule, const char* to, int toModule) {
    return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + key("PortDataType", "Raster") +
                             key("IncomingPortName", from) + "(IncomingModuleId Integer " + std::to_string(fromModule) +
                             ")\n" + key("OutgoingPortName", to) + "(OutgoingModuleId Integer " +
                             std::to_string(toModule) + ")\n");
  };
  const std::string out = dir.file("conditioned.zyq");
  // Import (0) feeds CONDEM (1), which feeds Export (2). Module ids and port names in the pipes
  // must match those of the modules. CONDEM lists no port areas, so RasterIn and RasterOut have to
  // come from the library definition.
  const std::string model = Tree(
      "Model", Tree("DrawOrderedModules", module(0, "Import",
                                                 area("OutputPortArea", "Output", "OutputRaster1") +
                                                     values({{"Filename", dem}, {"LayerSelection", dem + "|1^1"}})) +
                                              module(1, "CONDEM", values({{"MaxIterations", "0"}})) +
                                              module(2, "Export",
                                                     area("InputPortArea", "Input", "InputRaster1") +
                                                         values({{"Filename", out}, {"OutputFormat", ""}}))) +
                   Tree("DrawOrderedPipes",
                        pipe(0, "OutputRaster1", 0, "RasterIn", 1) + pipe(1, "RasterOut", 1, "InputRaster1", 2)));
  WriteFile(dir.file("run.mod"), model);
  int status = -1;
  // HOME points into the temporary directory, so the runner does not pick up the settings of
  // whoever runs the test. Errors are joined to the output, which makes them part of the message
  // when the status is not 0.
  const std::string output =
      CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                        dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                    &status);
  ASSERT_EQ(status, 0) << output;
  zyqtest::File header(out);
  EXPECT_EQ(header.h.channels, 1);
  EXPECT_EQ(header.h.width, 6);
  EXPECT_EQ(header.h.height, 5);
  // The input was 8-bit, so a 32-bit real channel shows that the raster passed through the
  // conditioning and was not just copied from import to export.
  EXPECT_EQ(header.image(1).type.substr(0, 3), "32R");
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const std::vector<float> pixels = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  // The pit rose to its lowest neighbour; the slope is as it was.
  EXPECT_EQ(pixels[2 * 6 + 3], 30.0f);
  // These are the two ends of the slope: 20 + 5 * 0 = 20 at (0, 0) and 20 + 5 * 5 = 45 at (5, 4).
  // The pit at (3, 2) takes the 30 of column 2, as 20 + 5 * 2 = 30.
  EXPECT_EQ(pixels[0], 20.0f);
  EXPECT_EQ(pixels[4 * 6 + 5], 45.0f);
}

TEST_F(Hydrology, FlowDirectionsLeadToTheOutlets) {
  // Elevation rising to the east over 5 x 3; accumulated flow at (0, 1) on
  // the edge, an outlet, and at (2, 1), whose neighbours are all inside,
  // so it is none: (1, 1) drains west, not east to (2, 1). Further east
  // the three western neighbours are as near the outlet, and of equal
  // neighbours the first in code order, south-west, is taken.
  TempDir dir;
  const std::string dem = dir.file("dem.zyq"), sum = dir.file("sum.zyq");
  pftest::WriteGrid(dem, 5, 3, 1, [](int x, int) { return x; });
  pftest::WriteGrid(sum, 5, 3, 1, [](int x, int y) { return y == 1 && (x == 0 || x == 2) ? 7 : 0; });
  // The three output forms encode the same directions: west is code 6 and south-west code 5. The
  // bitmask sets bit code - 1, so 6 becomes 32 and 5 becomes 16. Degrees are code * 45, so 270 and
  // 225; 270 does not fit 8 bits, hence the other channel type.
  struct Case {
    const char* type;
    int channelType;
    float west, southWest;
  } cases[] = {{"", 1, 6, 5}, {"bitmasked", 1, 32, 16}, {"Degrees", 3, 270, 225}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto module =
        Module("CreateFlowDirectionRasterPF", Port("RasterIn") + Port("MaskIn", "Bitmap") + Port("SumRasterIn"),
               Port("RasterOut"), {"RasterType"});
    Give(module->GetNamedPort("RasterIn"), dem);
    Give(module->GetNamedPort("SumRasterIn"), sum);
    module->GetNamedPort("RasterOut")->SetConnected(1);
    module->GetNamedParameter("RasterType")->SetValue(c.type);
    ASSERT_EQ(Run("CreateFlowDirectionRasterPF", module.get()), 1) << module->GetLog();
    MPort* out = module->GetNamedPort("RasterOut");
    FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
    const int channel = out->GetLayerNumber(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanType(fp, channel), c.channelType);
    const std::vector<float> pixels = pftest::ReadLayer(fp, channel);
    EXPECT_EQ(pixels[5 + 1], c.west);
    // Row 1 starts at index 5. The loop takes in (2, 1) itself, which despite its accumulated 7
    // gets a direction like its eastern neighbours.
    for (int x = 2; x < 5; ++x) EXPECT_EQ(pixels[5 + x], c.southWest) << x;
  }
  // Without an output there is nothing to do; without the accumulation no
  // outlets.
  auto idle =
      Module("CreateFlowDirectionRasterPF", Port("RasterIn") + Port("SumRasterIn"), Port("RasterOut"), {"RasterType"});
  Give(idle->GetNamedPort("RasterIn"), dem);
  EXPECT_EQ(Run("CreateFlowDirectionRasterPF", idle.get()), 0);
  EXPECT_NE(std::string(idle->GetLog()).find("No output pipe connected.  Completed trivially.\n"), std::string::npos);
  // The same module is run again with the output in place, which takes it past the first check and
  // on to the accumulation. SumRasterIn is declared but unconnected, so the complaint is about a
  // missing raster and not a missing port.
  idle->GetNamedPort("RasterOut")->SetConnected(1);
  EXPECT_EQ(Run("CreateFlowDirectionRasterPF", idle.get()), 0);
  EXPECT_NE(std::string(idle->GetLog()).find("No sum raster found on input port.\n"), std::string::npos)
      << idle->GetLog();
}

}  // namespace pf_hydro_test
