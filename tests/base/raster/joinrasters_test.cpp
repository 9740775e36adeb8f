// Joining and stamping two class rasters: equal classes merged with summed
// areas, stamped classes shifted above the master's, no-data places, and a
// master without a no-data value refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/joinrasters.h"
#include "testsupport.h"

namespace joinrasters_test {

namespace {

// Master in channel 1, second input in 2, output in 3 (all 8-bit); pixels
// of 2 x 2 map units, no-data 0 on both inputs unless a test drops it.
class Pair {
 public:
  Pair(const TempDir& dir, std::vector<float> master, std::vector<float> second)
      : width_(static_cast<int>(master.size())) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("j.zyq").c_str(), width_, 1, 3, 0, 0, 0, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 2.0, 2, -2, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width_, 1, master.data(), width_, 1, 1, &channel);
    channel = 2;
    GDBRealChanIO(fp_, 1, 0, 0, width_, 1, second.data(), width_, 1, 1, &channel);
    GDBSetMetaDataEntry(fp_, 2, 1, "NO_DATA_VALUE", "0");
    GDBSetMetaDataEntry(fp_, 2, 2, "NO_DATA_VALUE", "0");
  }
  ~Pair() { GDBClose(fp_); }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;
  // A table joined to the channel: one record per (class, text) with an
  // "Area" field of its own.
  void Table(int channel, const char* field, const std::vector<std::pair<int, const char*>>& rows) {
    GDBLayer_t* table = GDBRasterCreateJoin(fp_, channel, "Class", "Classes", "");
    const int key = GDBGetFieldIndex(table, "Class");
    const int text = GDBAddField(table, field, GDB_FIELD_STRING, nullptr);
    GDBAddField(table, "Area", GDB_FIELD_DOUBLE, nullptr);
    for (auto [value, name] : rows) {
      const int id = GDBCreateShape(table, -1);
      GDBField f{};
      f.i = value;
      GDBSetFieldValue(table, id, key, f);
      f.s = const_cast<char*>(name);
      GDBSetFieldValue(table, id, text, f);
    }
  }
  int Run(int mode, int* type = nullptr, int* offset = nullptr) {
    JoinRasters op;
    op.SetLayer(fp_, LAYERDEF_IMAGE, 1, 0);
    op.SetLayer(fp_, LAYERDEF_IMAGE, 2, 0);
    op.SetParameters(mode);
    op.SetOutput(fp_, LAYERDEF_IMAGE, 3);
    if (type) *type = op.OutputLayerSubType();
    if (offset) *offset = op.GetStampOffset();
    return op.Run();
  }
  std::vector<float> Output() const {
    std::vector<float> v(static_cast<size_t>(width_));
    const int channel = 3;
    GDBRealChanIO(fp_, 0, 0, 0, width_, 1, v.data(), width_, 1, 1, &channel);
    return v;
  }
  FILE* fp() const { return fp_; }

 private:
  int width_;
  FILE* fp_ = nullptr;
};

std::string Text(GDBLayer_t* layer, int id, const char* field) {
  const int index = GDBGetFieldIndex(layer, field);
  GDBField* f = index >= 0 ? GDBGetFieldValue(layer, id, index) : nullptr;
  return f && f->s ? f->s : "";
}

}  // namespace

TEST(JoinRastersTest, JoinMergesEqualClassesAndSumsTheirAreas) {
  TempDir dir;
  // Master class 5 on two pixels, the second input's 5 on two others and
  // its 7 on one; the last pixel has no data in either.
  Pair p(dir, {5, 5, 0, 0, 0, 0}, {0, 0, 5, 5, 7, 0});
  p.Table(1, "Name", {{5, "five"}});
  p.Table(2, "Soil", {{5, "clay"}, {7, "sand"}});
  ASSERT_EQ(p.Run(1), 1) << IMPErrString();
  EXPECT_EQ(p.Output(), (std::vector<float>{5, 5, 5, 5, 7, 0}));
  int key = -2;
  GDBLayer_t* table = GDBRasterGetJoinLayer(p.fp(), 3, &key);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(key, GDBGetFieldIndex(table, "PixelValue"));
  const int pv = GDBGetFieldIndex(table, "PixelValue"), area = GDBGetFieldIndex(table, "Area");
  ASSERT_GE(area, 0);
  std::vector<int> ids;
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) ids.push_back(id);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(GDBGetValue(table, ids[0], pv), 5);
  EXPECT_EQ(GDBGetValue(table, ids[0], area), 16.0);  // four pixels of 4
  EXPECT_EQ(Text(table, ids[0], "Name"), "five");
  EXPECT_EQ(Text(table, ids[0], "Soil"), "clay");
  EXPECT_EQ(GDBGetValue(table, ids[1], pv), 7);
  EXPECT_EQ(GDBGetValue(table, ids[1], area), 4.0);
  EXPECT_EQ(Text(table, ids[1], "Soil"), "sand");
}

TEST(JoinRastersTest, StampShiftsTheSecondClassesAboveTheMaster) {
  TempDir dir;
  std::vector<float> master, second, expected;
  for (int v = 1; v <= 10; ++v) master.push_back(v), second.push_back(0), expected.push_back(v);
  for (int v = 1; v <= 3; ++v) master.push_back(0), second.push_back(v), expected.push_back(10 + v);
  master.push_back(0), second.push_back(0), expected.push_back(0);
  Pair p(dir, master, second);
  int type = 0, offset = 0;
  ASSERT_EQ(p.Run(0, &type, &offset), 1) << IMPErrString();
  EXPECT_EQ(type, 1);
  EXPECT_EQ(offset, 10);
  EXPECT_EQ(p.Output(), expected);
}

TEST(JoinRastersTest, MasterWithoutNoDataIsRefused) {
  TempDir dir;
  Pair p(dir, {1, 2}, {3, 0});
  GDBDeleteMetaDataEntries(p.fp(), 2, 1, "NO_DATA_VALUE", nullptr, 0);
  EXPECT_EQ(p.Run(1), 0);
  EXPECT_NE(std::string(IMPErrString()).find("Master layer must have a \"No Data Value\""), std::string::npos);
}

}  // namespace joinrasters_test
