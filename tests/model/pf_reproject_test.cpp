// Reprojection and vector buffering through the process-function frame:
// the layers named on both ports read and written, a buffer of the
// absolute width burnt into an exact copy of the raster, and a failed
// operation failing the module.
#include "model/pf_reproject.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_reproject_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Puts the upper left corner at (0, 20) with pixels of 1 by -1, so a 20 x 20 raster covers 0 to 20
// both ways. Column x starts at x and row y starts at 20 - y going down.
void Georeference(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 20, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
}

// Puts the listed channels on the port in order, so the first becomes layer 0. The mode is "r" for
// inputs and "r+" for ports the function writes to. The file is closed here, and the port keeps
// what it needs for the run.
void Give(MPort* port, const std::string& path, const char* mode, const std::vector<int>& channels) {
  FILE* fp = GDBOpen(path.c_str(), mode);
  for (size_t i = 0; i < channels.size(); ++i) port->SetLayer(fp, channels[i], 2, static_cast<int>(i), kMDefaultLayers);
  GDBClose(fp);
}

// Yields 1 on success and 0 on failure; the reason for a failure is looked up in the module's log.
int Execute(const char* function, MModule* module) {
  return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
}

class Misc : public ::testing::Test {
 protected:
  // Functions are found by name, so they must be registered before Execute looks one up.
  void SetUp() override { RegisterMiscProcessFunctions(); }
  pftest::Dispatching events;
  TempDir dir;
};

}  // namespace

TEST_F(Misc, ReprojectionReadsAndWritesTheNamedChannels) {
  const std::string in = dir.file("in.zyq"), out = dir.file("out.zyq");
  // Two neighbouring channels differ by 40 at every pixel, so a mixed-up channel cannot pass the
  // comparison below.
  pftest::WriteRaster(in, 20, 20, 4, 1, [](int c, int x, int y) { return static_cast<float>(c * 40 + x + 2 * y); });
  pftest::WriteRaster(out, 20, 20, 3, 1, [](int, int, int) { return 0.0f; });
  // Both files get the same georeferencing, so reprojecting must leave every pixel where it is and
  // the results can be compared exactly.
  Georeference(in);
  Georeference(out);
  auto definition =
      pftest::Batch("ReprojectImagePF", Key("Name", "String", "Reproject") + Tree("InputPorts", Port("Input")) +
                                            Tree("OutputPorts", Port("Output")));
  MModule module(1, definition.get(), nullptr);
  // Layers pair up by position: input channel 3 goes to output channel 1, and 4 goes to 2.
  Give(module.GetNamedPort("Input"), in, "r", {3, 4});
  Give(module.GetNamedPort("Output"), out, "r+", {1, 2});
  ASSERT_EQ(Execute("ReprojectImagePF", &module), 1) << module.GetLog();
  // The results are read through newly opened files, after the function has finished.
  FILE* source = GDBOpen(in.c_str(), "r");
  FILE* result = GDBOpen(out.c_str(), "r");
  EXPECT_EQ(pftest::ReadLayer(result, 1), pftest::ReadLayer(source, 3));
  EXPECT_EQ(pftest::ReadLayer(result, 2), pftest::ReadLayer(source, 4));
  EXPECT_EQ(pftest::ReadLayer(result, 3), std::vector<float>(400, 0.0f)) << "channel 3 is not named";
  GDBClose(result);
  GDBClose(source);

  // An output port without layers for the inputs fails the module.
  MModule empty(2, definition.get(), nullptr);
  Give(empty.GetNamedPort("Input"), in, "r", {3, 4});
  EXPECT_EQ(Execute("ReprojectImagePF", &empty), 0);
}

TEST_F(Misc, BuffersOfTheAbsoluteWidthIntoACopyOfTheRaster) {
  const std::string in = dir.file("in.zyq");
  // The values run from 1 to 50, so they can be confused neither with the burn value 255 nor with
  // the zeros the output starts with.
  pftest::WriteRaster(in, 20, 20, 1, 1, [](int, int x, int y) { return static_cast<float>(1 + (x * 7 + y * 3) % 50); });
  Georeference(in);
  // A vertical line down the middle of the raster.
  FILE* fp = GDBOpen(in.c_str(), "r+");
  GDBLayer_t* lines = GDBCreateLayer(fp, "Lines", "", nullptr);
  ProjInfo_t p{};
  // The layer takes over the raster's own georeferencing, so x = 10.5 falls in column 10 and the
  // line runs through rows 2 to 17.
  GDBProjectionIO(fp, 0, &p);
  GDBSetProjectionInfo(lines, &p);
  const GDBVertex v[2] = {{10.5, 17.5, 0}, {10.5, 2.5, 0}};
  GDBSetVertices(lines, GDBCreateShape(lines, -1), 2, v);
  const int segment = GDBLayer2Segment(lines);
  GDBClose(fp);

  auto definition = pftest::Batch(
      "MVBufferPF", Key("Name", "String", "Buffer") +
                        Tree("InputPorts", Port("InputRaster") + Port("VecFeatures", "Vector")) +
                        Tree("OutputPorts", Port("Result1")) + pftest::Parameters({"BufferWidth", "BurnValue"}));
  std::vector<std::vector<float>> results;
  for (const char* width : {"3", "-3"}) {
    const std::string out = dir.file(std::string("out") + width + ".zyq");
    // Each width gets a new output filled with zeros, so original values found there later must
    // have been copied from InputRaster.
    pftest::WriteRaster(out, 20, 20, 1, 1, [](int, int, int) { return 0.0f; });
    Georeference(out);
    MModule module(1, definition.get(), nullptr);
    Give(module.GetNamedPort("InputRaster"), in, "r", {1});
    FILE* vectors = GDBOpen(in.c_str(), "r");
    module.GetNamedPort("VecFeatures")->SetLayer(vectors, segment, 116, 0, kMDefaultLayers);
    GDBClose(vectors);
    Give(module.GetNamedPort("Result1"), out, "r+", {1});
    module.GetNamedParameter("BufferWidth")->SetValue(width);
    module.GetNamedParameter("BurnValue")->SetValue("255");
    ASSERT_EQ(Execute("MVBufferPF", &module), 1) << module.GetLog();
    FILE* result = GDBOpen(out.c_str(), "r");
    results.push_back(pftest::ReadLayer(result, 1));
    GDBClose(result);
  }
  EXPECT_EQ(results[0], results[1]) << "a negative width buffers by its absolute value";
  FILE* source = GDBOpen(in.c_str(), "r");
  const std::vector<float> original = pftest::ReadLayer(source, 1);
  GDBClose(source);
  int burnt = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const size_t k = static_cast<size_t>(y * 20 + x);
      if (results[0][k] == 255) {
        ++burnt;
        // Only columns 8 to 12 may be burnt, on either side of the line in column 10.
        EXPECT_LE(std::abs(x - 10), 2) << x << " " << y;
      } else {
        EXPECT_EQ(results[0][k], original[k]) << "outside the buffer an exact copy: " << x << " " << y;
      }
    }
  // The line is 15 units long, and the count asks for at least three columns over that length, 45
  // pixels, so an empty or one pixel wide burn fails.
  EXPECT_GE(burnt, 15 * 3);
}

}  // namespace pf_reproject_test

namespace pf_reproject_test {

TEST_F(Misc, VectorLayersMovedIntoTheSystemOfTheProjectionText) {
  // The fixture registers only the miscellaneous functions, and this test needs VECPROPF from
  // another group.
  RegisterGeophysicsProcessFunctions();
  IDBRegister();
  const std::string path = dir.file("utm.zyq");
  FILE* fp = IDBCreate(path.c_str(), 4, 4, 1, 0, 0, 0, "BAND");
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000040, 10, -10);
  GDBProjectionIO(fp, 1, &utm);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Sites", "", nullptr);
  GDBSetProjectionInfo(layer, &utm);
  // Each site becomes a shape of one vertex. The heights 1, 2 and 3 differ, so a swapped or lost z
  // shows up at the end.
  const std::vector<GDBVertex> sites = {{400000, 5000000, 1}, {450000, 5010000, 2}, {380500.5, 4950000.25, 3}};
  for (const GDBVertex& v : sites) GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &v);
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);

  auto definition =
      pftest::Batch("VECPROPF", Key("Name", "String", "VECPRO") + Tree("InputPorts", Port("Input", "Vector")) +
                                    Tree("OutputPorts", Port("Output", "Vector")) + pftest::Parameters({"Projection"}));
  ProjInfo_t geographic{};
  Geosys2ProjInfo(&geographic, "LONG/LAT E000", 0, 0, 1, 1);
  struct Case {
    std::string projection;
    bool works;
  };
  // The text has to be the full value that FormatGeoEditValue builds. The bare system name and a
  // shortened "1|0|" form are both refused, even though they contain a valid name.
  for (const Case& c : {Case{FormatGeoEditValue(&geographic, 100, 80), true}, Case{"LONG/LAT E000", false},
                        Case{"1|0|LONG/LAT E000", false}}) {
    SCOPED_TRACE(c.projection);
    MModule module(1, definition.get(), nullptr);
    FILE* in = GDBOpen(path.c_str(), "r");
    module.GetNamedPort("Input")->SetLayer(in, segment, 116, 0, kMDefaultLayers);
    GDBClose(in);
    module.GetNamedParameter("Projection")->SetValue(c.projection.c_str());
    const int result = PFTExecute(FindProcessFunction("VECPROPF", ""), &module, nullptr);
    // A refused text does not raise out of PFTExecute: the call returns 0 and the message goes
    // into the module's log.
    if (!c.works) {
      EXPECT_EQ(result, 0);
      EXPECT_NE(std::string(module.GetLog()).find("does not name a georeferencing system"), std::string::npos)
          << module.GetLog();
      continue;
    }
    ASSERT_EQ(result, 1) << module.GetLog() << IMPErrString();
    // The test put nothing on the Output port, so the layer found there was made and attached by
    // the function itself.
    MPort* out = module.GetNamedPort("Output");
    GDBLayer_t* moved = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    ASSERT_NE(moved, nullptr);
    std::string points;
    for (const GDBVertex& v : sites) points += std::to_string(v.x) + " " + std::to_string(v.y) + "\n";
    // The expected positions come from gdaltransform, one "lon lat" line per site. Both systems
    // use the ellipsoid clrk66, so only the projection is undone and no datum shift enters.
    const std::string expected = CommandOutput("printf '" + points +
                                               "' | gdaltransform -output_xy -s_srs '+proj=utm +zone=11 +ellps=clrk66 "
                                               "+no_defs' -t_srs '+proj=longlat +ellps=clrk66 +no_defs'");
    std::istringstream lines(expected);
    int id = GDBGetFirst(moved);
    // Shapes, sites and output lines advance together, so the moved layer must keep the order of
    // the source shapes.
    for (size_t k = 0; k < sites.size(); ++k, id = GDBGetNext(moved, id)) {
      double lon = 0, lat = 0;
      ASSERT_TRUE(static_cast<bool>(lines >> lon >> lat)) << expected;
      // A negative id means the layer ran out of shapes before the sites did.
      ASSERT_GE(id, 0);
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(moved, id, &count);
      ASSERT_EQ(count, 1);
      // The tolerance is in degrees; 1e-6 is about a tenth of a metre on the ground.
      EXPECT_NEAR(v[0].x, lon, 1e-6) << k;
      EXPECT_NEAR(v[0].y, lat, 1e-6) << k;
      // Heights pass through unchanged, so they are compared exactly.
      EXPECT_EQ(v[0].z, sites[k].z);
    }
  }
}

}  // namespace pf_reproject_test
