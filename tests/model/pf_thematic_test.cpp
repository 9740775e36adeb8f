// The area report process function: a cross tabulation for one layer on
// each input under either registered name, an area report for one layer,
// and three layers refused.
#include "model/pf_thematic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_thematic_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

class AreaReports : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    // Two 8-bit class channels: 1 1 2 2 over 1 2 2 2.
    pftest::WriteRaster(dir.file("c.zyq"), 4, 1, 2, 1, [](int c, int x, int) {
      return static_cast<float>(c == 1 ? 1 + x / 2 : x == 0 ? 1 : 2);
    });
  }
  // Runs the function with the channels given to "Input1" and "Input2";
  // the module's result and the report's text.
  int Run(const char* function, std::vector<int> first, std::vector<int> second, std::string* text) {
    auto definition =
        pftest::Batch(function, Key("Name", "String", "AREA") +
                                    Tree("InputPorts", Port("Input1") + Port("Input2") + Port("Bitmap", "Bitmap")) +
                                    pftest::Parameters({"Filename", "Units"}));
    MModule module(1, definition.get(), nullptr);
    FILE* fp = GDBOpen(dir.file("c.zyq").c_str(), "r");
    int k = 0;
    for (int c : first) module.GetNamedPort("Input1")->SetLayer(fp, c, 2, k++, kMDefaultLayers);
    k = 0;
    for (int c : second) module.GetNamedPort("Input2")->SetLayer(fp, c, 2, k++, kMDefaultLayers);
    GDBClose(fp);
    const std::string path = dir.file(std::string(function) + ".txt");
    module.GetNamedParameter("Filename")->SetValue(path.c_str());
    module.GetNamedParameter("Units")->SetValue("Square Metres");
    const int ok = PFTExecute(FindProcessFunction(function, ""), &module, nullptr);
    *text = ReadFile(path);
    return ok;
  }
  TempDir dir;
};

}  // namespace

TEST_F(AreaReports, BothNamesCrossTabulateTwoInputs) {
  std::string cross, report;
  ASSERT_EQ(Run("AreaCrosPF", {1}, {2}, &cross), 1);
  ASSERT_EQ(Run("AreaRepPF", {1}, {2}, &report), 1);
  EXPECT_EQ(report, cross);
  ASSERT_EQ(cross.rfind("AREA CROSS TABULATION \n\nRow           : ", 0), 0u) << cross;
  // Row 1 has one pixel in column 1 and one in 2, row 2 both in 2.
  const std::vector<std::string> lines = TextLines(cross);
  char row1[64], row2[64];
  std::snprintf(row1, sizeof row1, "%-10d%13d%13d%13.0f", 1, 1, 1, 2.0);
  std::snprintf(row2, sizeof row2, "%-10d%13d%13d%13.0f", 2, 0, 2, 2.0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), row1), lines.end()) << cross;
  EXPECT_NE(std::find(lines.begin(), lines.end(), row2), lines.end()) << cross;
  EXPECT_NE(cross.find("Contingency Coefficient           0.5000\n"), std::string::npos) << cross;
}

TEST_F(AreaReports, OneInputGivesTheAreaReport) {
  std::string text;
  ASSERT_EQ(Run("AreaRepPF", {1}, {}, &text), 1);
  EXPECT_EQ(text.rfind("Area Report\n\nLayer         : ", 0), 0u) << text;
  EXPECT_NE(text.find("Total of   2 values"), std::string::npos) << text;
}

TEST_F(AreaReports, ThreeLayersAreRefused) {
  std::string text;
  EXPECT_EQ(Run("AreaCrosPF", {1, 2}, {1}, &text), 0);
}

}  // namespace pf_thematic_test

namespace pf_thematic_test {

namespace {

// Runs the overlay function over the channels of "c.zyq" (1 1 2 2 over
// 1 2 2 2) given to its input ports with the method; the result and the
// output channel's pixels.
int Overlay(const TempDir& dir, const char* function, const std::vector<std::pair<const char*, int>>& inputs,
            const char* method, std::vector<float>* pixels) {
  pftest::WriteRaster(dir.file("c.zyq"), 4, 1, 2, 1, [](int c, int x, int) {
    return static_cast<float>(c == 1 ? 1 + x / 2 : x == 0 ? 1 : 2);
  });
  auto definition = pftest::Batch(
      function, Key("Name", "String", "OVL") +
                    Tree("InputPorts", Port("Input") + Port("Input1") + Port("Input2") + Port("Bitmap", "Bitmap")) +
                    Tree("OutputPorts", Port("Output")) + pftest::Parameters({"method", "UseSelection"}));
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("c.zyq").c_str(), "r+");
  // Joining needs to know where the master has no data.
  for (int channel : {1, 2}) GDBSetMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE", "0");
  for (auto [port, channel] : inputs) {
    MPort* p = module.GetNamedPort(port);
    p->SetLayer(fp, channel, 2, p->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
  }
  GDBClose(fp);
  module.GetNamedPort("Output")->SetConnected(1);
  module.GetNamedParameter("method")->SetValue(method);
  const int ok = PFTExecute(FindProcessFunction(function, ""), &module, nullptr);
  MPort* out = module.GetNamedPort("Output");
  pixels->clear();
  if (out->GetLayerCount(kMDefaultLayers) > 0)
    *pixels = pftest::ReadLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  return ok;
}

}  // namespace

TEST(ThematicOverlays, CombinationsGetClassesOfTheirOwn) {
  RegisterGISProcessFunctions();
  TempDir dir;
  std::vector<float> pixels;
  // (1,1) (1,2) (2,2) (2,2): three combinations, numbered as met.
  ASSERT_EQ(Overlay(dir, "ThmrCMBPF", {{"Input", 1}, {"Input", 2}}, "union", &pixels), 1);
  EXPECT_EQ(pixels, (std::vector<float>{1, 2, 3, 3}));
  // One layer has nothing to combine with.
  EXPECT_EQ(Overlay(dir, "ThmrCMBPF", {{"Input", 1}}, "Union", &pixels), 0);
  EXPECT_EQ(Overlay(dir, "ThmrCMBPF", {{"Input", 1}, {"Input", 2}}, "Blend", &pixels), 0);
}

TEST(ThematicOverlays, JoinAndStampTwoRasters) {
  RegisterGISProcessFunctions();
  TempDir dir;
  std::vector<float> joined, stamped;
  // The master has data everywhere, so a join keeps its classes.
  ASSERT_EQ(Overlay(dir, "RflovrPF", {{"Input1", 1}, {"Input2", 2}}, "join", &joined), 1);
  EXPECT_EQ(joined, (std::vector<float>{1, 1, 2, 2}));
  ASSERT_EQ(Overlay(dir, "RflovrPF", {{"Input1", 1}, {"Input2", 2}}, "Stamp", &stamped), 1);
  EXPECT_EQ(stamped.size(), 4u);
  EXPECT_EQ(Overlay(dir, "RflovrPF", {{"Input1", 1}, {"Input2", 2}}, "Joined", &joined), 0);
  // A second layer on one input makes three in all.
  EXPECT_EQ(Overlay(dir, "RflovrPF", {{"Input1", 1}, {"Input1", 2}, {"Input2", 2}}, "Join", &joined), 0);
}

}  // namespace pf_thematic_test
