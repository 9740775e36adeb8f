// Range classification through the shipped "Classify" module: inclusive
// upper bounds, boundaries out of order, no boundary, the background from
// the parameter or the channel's no-data value, and ranges from a lookup
// table segment.
#include "model/pf_classify.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/imperror.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_classify_test {

namespace {

class Classification : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGISProcessFunctions(); }

 public:
  // "Classify" over a one-row raster of the values, run with the
  // parameters; the output row, empty when the run failed.
  std::vector<float> Classify(const std::vector<float>& values, int type,
                              const std::vector<std::pair<const char*, const char*>>& parameters,
                              const char* noData = nullptr, int lutSegment = 0) {
    const std::string path = dir.file("in" + std::to_string(++made) + ".zyq");
    pftest::WriteRaster(path, static_cast<int>(values.size()), 1, 1, type,
                        [&](int, int x, int) { return values[static_cast<size_t>(x)]; });
    FILE* fp = GDBOpen(path.c_str(), "r+");
    if (noData) GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", noData);
    if (lutSegment) {
      const int segment = GDBSegCreate(fp, "LUT", "", 170);
      uint8_t table[256];
      for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i / 10);
      GDBLutIO(fp, 1, segment, table);
      module_ = std::make_unique<MModule>(1, definition.get(), nullptr);
      module_->GetNamedPort("InputLookUpTable")->SetLayer(fp, segment, 170, 0, kMDefaultLayers);
      module_->GetNamedPort("InputLookUpTable")->SetConnected(1);
    } else {
      module_ = std::make_unique<MModule>(1, definition.get(), nullptr);
    }
    module_->GetNamedPort("InputRaster")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
    module_->GetNamedPort("InputRaster")->SetConnected(1);
    GDBClose(fp);
    module_->GetNamedPort("OutputRaster")->SetConnected(1);
    for (auto [name, value] : parameters) module_->GetNamedParameter(name)->SetValue(value);
    IMPSetErrno(0);
    if (!PFTExecute(FindProcessFunction("Classify", ""), module_.get(), nullptr)) return {};
    MPort* out = module_->GetNamedPort("OutputRaster");
    FILE* result = out->GetLayerFile(0, kMDefaultLayers);
    const int channel = out->GetLayerNumber(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanType(result, channel), type);
    char description[128] = {};
    GDBChanDescIO(result, 0, channel, description);
    EXPECT_STREQ(description, "Classified Raster");
    return pftest::ReadLayer(result, channel);
  }

  pftest::Dispatching events;
  TempDir dir;
  std::unique_ptr<MSBatchModule> definition = pftest::Shipped("Classify");
  std::unique_ptr<MModule> module_;
  int made = 0;
};

}  // namespace

TEST_F(Classification, UpperBoundsAreInclusiveAndOrderFree) {
  ASSERT_NE(definition, nullptr);
  struct Case {
    std::vector<std::pair<const char*, const char*>> parameters;
    std::vector<float> expected;
  };
  const std::vector<float> values = {5, 10, 10.5f, 20, 30, 31};
  for (const Case& c : {
           Case{{{"Buffer1Boundary", "10"}, {"Buffer2Boundary", "20"}, {"Buffer3Boundary", "30"}, {"BackGround", "99"}},
                {1, 1, 2, 2, 3, 99}},
           // Given out of order they still classify by value.
           Case{{{"Buffer1Boundary", "30"}, {"Buffer2Boundary", "10"}, {"BackGround", "99"}}, {2, 2, 1, 1, 1, 99}},
           // A repeated bound takes the later zone.
           Case{{{"Buffer1Boundary", "10"}, {"Buffer4Boundary", "10"}, {"BackGround", "99"}}, {4, 4, 99, 99, 99, 99}},
           Case{{{"BackGround", "99"}}, {99, 99, 99, 99, 99, 99}},
           Case{{}, {0, 0, 0, 0, 0, 0}},
       }) {
    EXPECT_EQ(Classify(values, 4, c.parameters), c.expected) << module_->GetLog();
  }
}

TEST_F(Classification, BackgroundFromTheNoDataValueAndRangesFromATable) {
  ASSERT_NE(definition, nullptr);
  // Without "BackGround" the input's no-data value fills what lies above
  // the last bound.
  EXPECT_EQ(Classify({5, 40}, 1, {{"Buffer1Boundary", "10"}}, "255"), (std::vector<float>{1, 255}));
  EXPECT_EQ(Classify({5, 40}, 1, {{"Buffer1Boundary", "10"}, {"BackGround", "7"}}, "255"), (std::vector<float>{1, 7}));
  // A table of 256 entries maps every byte to its tenth; the boundaries
  // are not used then.
  EXPECT_EQ(Classify({0, 15, 200, 255}, 1, {{"Buffer1Boundary", "10"}}, nullptr, 1), (std::vector<float>{0, 1, 20, 25}))
      << module_->GetLog();
}

}  // namespace pf_classify_test
