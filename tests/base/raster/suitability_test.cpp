// The suitability overlay: weighted sums of class weights with normalised layer weights, the most negative class
// weight ruling a pixel out, classes without a record, the table of values and areas joined to the output, and an
// input without a table refused.
#include "base/raster/suitability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace suitability_test {

namespace {

// A row of three pixels of 2 x 3 map units: three 8-bit class channels
// and three 32-bit real outputs (channels 5 to 7), channel 4 without a
// table. Class tables: channel 1 gives classes 1, 2, 3 the weights 10, 5,
// 5; channel 2 gives 20, -2, -2; channel 3 gives class 1 the weight -7.
class Inputs {
 public:
  explicit Inputs(const TempDir& dir) {
    IDBRegister();
    fp = IDBCreate(dir.file("s.zyq").c_str(), 3, 1, 4, 0, 0, 3, "BAND");
    EXPECT_NE(fp, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 100, 50, 2, -3, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    Channel(1, {1, 2, 3}, {{1, 10}, {2, 5}, {3, 5}});
    Channel(2, {1, 2, 3}, {{1, 20}, {2, -2}, {3, -2}});
    Channel(3, {1, 1, 9}, {{1, -7}});
    std::vector<float> plain = {1, 1, 1};
    const int four = 4;
    GDBRealChanIO(fp, 1, 0, 0, 3, 1, plain.data(), 3, 1, 1, &four);
  }
  ~Inputs() { GDBClose(fp); }
  void Channel(int channel, std::vector<float> values, std::vector<std::pair<int, double>> classes) {
    GDBRealChanIO(fp, 1, 0, 0, 3, 1, values.data(), 3, 1, 1, &channel);
    GDBLayer_t* table = GDBCreateLayer(fp, "Classes", "", "");
    const int key = GDBAddField(table, "CLASS", GDB_FIELD_INTEGER, nullptr);
    const int weight = GDBAddField(table, "WEIGHT", GDB_FIELD_DOUBLE, nullptr);
    for (const auto& [value, w] : classes) {
      const int id = GDBCreateShape(table, -1);
      GDBSetValue(table, id, key, value);
      GDBSetValue(table, id, weight, w);
    }
    GDBRasterAddJoin(fp, channel, table, key);
  }
  // Runs the channels with their layer weights into the output; the
  // output's values.
  int Run(const std::vector<std::pair<int, double>>& inputs, int output, std::vector<float>* result) {
    SuitabilityRasters op;
    std::vector<double> weights, noData;
    for (const auto& [channel, weight] : inputs) {
      LayerDef def(fp, LAYERDEF_IMAGE, channel, 0);
      def.SetAttDef(1, AGGR_NONE, -1, "WEIGHT", GDBField{});
      layers.push_back(def);
      weights.push_back(weight);
      noData.push_back(0);
    }
    op.SetLayers(layers);
    layers.clear();
    op.SetParameters(weights.data(), noData.data());
    EXPECT_EQ(op.OutputLayerSubType(), 4);
    op.SetOutput(fp, LAYERDEF_IMAGE, output);
    op.SetOverlayMethod(OVERLAY_UNION);
    const int ok = op.Run();
    result->assign(3, 0);
    GDBRealChanIO(fp, 0, 0, 0, 3, 1, result->data(), 3, 1, 1, &output);
    return ok;
  }
  // "value:area" of the output's joined table, in record order.
  std::vector<std::string> Table(int output) {
    int key = -2;
    GDBLayer_t* table = GDBRasterGetJoinLayer(fp, output, &key);
    std::vector<std::string> out;
    if (!table) return out;
    const int area = GDBGetFieldIndex(table, "Area");
    EXPECT_EQ(key, GDBGetFieldIndex(table, "PixelValue"));
    for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id))
      out.push_back(std::to_string(GDBGetValue(table, id, key)).substr(0, 5) + ":" +
                    std::to_string(static_cast<int>(GDBGetValue(table, id, area))));
    return out;
  }
  FILE* fp = nullptr;
  std::vector<LayerDef> layers;
};

}  // namespace

TEST(SuitabilityTest, WeightedClassesAndNegativeClassesThatRuleOut) {
  TempDir dir;
  Inputs in(dir);
  std::vector<float> values;
  // 0.25 x 10 + 0.75 x 20; then 5 and -2 twice.
  ASSERT_EQ(in.Run({{1, 1}, {2, 3}}, 5, &values), 1) << IMPErrString();
  EXPECT_EQ(values, (std::vector<float>{17.5f, -2, -2}));
  EXPECT_EQ(in.Table(5), (std::vector<std::string>{"-2.00:12", "17.50:6"}));
  // 10, 20, -7 and 5, -2, -7 give -7; 5, -2 and no record give -2.
  ASSERT_EQ(in.Run({{1, 1}, {2, 1}, {3, 1}}, 6, &values), 1);
  EXPECT_EQ(values, (std::vector<float>{-7, -7, -2}));
  // A class without a record adds nothing.
  ASSERT_EQ(in.Run({{3, 1}}, 7, &values), 1);
  EXPECT_EQ(values, (std::vector<float>{-7, -7, 0}));
}

TEST(SuitabilityTest, AnInputWithoutATableOrAnAttributeIsRefused) {
  TempDir dir;
  Inputs in(dir);
  std::vector<float> values;
  EXPECT_EQ(in.Run({{1, 1}, {4, 1}}, 5, &values), 0);
  SuitabilityRasters op;
  op.SetLayers({LayerDef(in.fp, LAYERDEF_IMAGE, 1, 0)});
  EXPECT_EQ(op.OutputLayerSubType(), -1);
  const double one = 1;
  op.SetParameters(&one, &one);
  op.SetOutput(in.fp, LAYERDEF_IMAGE, 5);
  EXPECT_EQ(op.Run(), 0);
}

}  // namespace suitability_test
