// Reprojection and vector buffering through the process-function frame:
// the layers named on both ports read and written, a buffer of the
// absolute width burnt into an exact copy of the raster, and a failed
// operation failing the module.
#include "model/pf_reproject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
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

void Georeference(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 20, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
}

void Give(MPort* port, const std::string& path, const char* mode, const std::vector<int>& channels) {
  FILE* fp = GDBOpen(path.c_str(), mode);
  for (size_t i = 0; i < channels.size(); ++i) port->SetLayer(fp, channels[i], 2, static_cast<int>(i), kMDefaultLayers);
  GDBClose(fp);
}

int Execute(const char* function, MModule* module) {
  return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
}

class Misc : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMiscProcessFunctions(); }
  pftest::Dispatching events;
  TempDir dir;
};

}  // namespace

TEST_F(Misc, ReprojectionReadsAndWritesTheNamedChannels) {
  const std::string in = dir.file("in.zyq"), out = dir.file("out.zyq");
  pftest::WriteRaster(in, 20, 20, 4, 1, [](int c, int x, int y) { return static_cast<float>(c * 40 + x + 2 * y); });
  pftest::WriteRaster(out, 20, 20, 3, 1, [](int, int, int) { return 0.0f; });
  Georeference(in);
  Georeference(out);
  auto definition =
      pftest::Batch("ReprojectImagePF", Key("Name", "String", "Reproject") + Tree("InputPorts", Port("Input")) +
                                            Tree("OutputPorts", Port("Output")));
  MModule module(1, definition.get(), nullptr);
  Give(module.GetNamedPort("Input"), in, "r", {3, 4});
  Give(module.GetNamedPort("Output"), out, "r+", {1, 2});
  ASSERT_EQ(Execute("ReprojectImagePF", &module), 1) << module.GetLog();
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
  pftest::WriteRaster(in, 20, 20, 1, 1, [](int, int x, int y) { return static_cast<float>(1 + (x * 7 + y * 3) % 50); });
  Georeference(in);
  // A vertical line down the middle of the raster.
  FILE* fp = GDBOpen(in.c_str(), "r+");
  GDBLayer_t* lines = GDBCreateLayer(fp, "Lines", "", nullptr);
  ProjInfo_t p{};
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
        EXPECT_LE(std::abs(x - 10), 2) << x << " " << y;
      } else {
        EXPECT_EQ(results[0][k], original[k]) << "outside the buffer an exact copy: " << x << " " << y;
      }
    }
  EXPECT_GE(burnt, 15 * 3);
}

}  // namespace pf_reproject_test
