/*
 * Checks the helpers that fill a module's output ports from its input ports, copy history between
 * files and write formatted text to a module's log. The port tests write a small file into the
 * temporary directory, set it on an input port, call the helper and read the result back through
 * the output port's layers. All tests share a fixture that builds a fresh module with a raster and
 * a vector port on each side. A test that fills an output more than once clears it first, because
 * the shape copy refuses a port that already holds layers.
 */
#include "model/pf_portutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_portutil_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

class PortOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process name needs no function behind it, because these tests call the helpers directly
    // and use only the module's ports and log.
    definition = pftest::Batch("NoSuchPF", Key("Name", "String", "Util") +
                                               Tree("InputPorts", Port("In") + Port("Shapes", "Vector")) +
                                               Tree("OutputPorts", Port("Out") + Port("ShapesOut", "Vector")));
    module = std::make_unique<MModule>(1, definition.get(), nullptr);
  }
  // The module goes first, while the definition it was built from and the temporary files still
  // exist.
  void TearDown() override { module.reset(); }
  pftest::Dispatching events;
  TempDir dir;
  std::unique_ptr<MSBatchModule> definition;
  std::unique_ptr<MModule> module;
};

}  // namespace

TEST_F(PortOutputs, ATwinHasTheInputsShapeAndTypesOrTheForcedOne) {
  // The value encodes its own place: channel in the thousands, column in the tens, row in the
  // units. A swapped channel or axis would show at once.
  pftest::WriteRaster(dir.file("in.zyq"), 5, 3, 3, 3, [](int c, int x, int y) { return 1000.0f * c + 10 * x + y; });
  MPort* in = module->GetNamedPort("In");
  MPort* out = module->GetNamedPort("Out");
  pftest::GiveFile(in, dir.file("in.zyq"));
  // With 0 the twin keeps the input's type 3, and with 4 all three channels take type 4.
  for (int forced : {0, 4}) {
    out->ClearLayers(kMDefaultLayers);
    ASSERT_EQ(MakeTemporaryRasterTwin(in, out, 1, 0, 0, forced), 3) << forced;
    ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 3);
    FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanXSize(fp), 5);
    EXPECT_EQ(GDBChanYSize(fp), 3);
    EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE"), "TRUE");
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(GDBChanType(fp, c), forced ? 4 : 3) << forced;
      auto pixels = pftest::ReadLayer(fp, c);
      EXPECT_EQ(pixels[0], 1000.0f * c);
      // Index 2 * 5 + 4 is column 4 of row 2, the last pixel, so the encoded part is 10 * 4 + 2 =
      // 42.
      EXPECT_EQ(pixels[2 * 5 + 4], 1000.0f * c + 42);
    }
  }
}

TEST_F(PortOutputs, HistoryIsCopiedOldestFirstAndWithoutGaps) {
  pftest::WriteRaster(dir.file("a.zyq"), 2, 2, 1, 1, [](int, int, int) { return 1.0f; });
  pftest::WriteRaster(dir.file("b.zyq"), 2, 2, 1, 1, [](int, int, int) { return 1.0f; });
  FILE* a = GDBOpen(dir.file("a.zyq").c_str(), "r+");
  FILE* b = GDBOpen(dir.file("b.zyq").c_str(), "r+");
  // Record 1 is the latest entry, so the copy has to write the oldest first to end up in the same
  // order.
  for (const char* text : {"oldest", "middle", "newest"}) GDBWriteHistory(a, 2, 1, text);
  CopyLayerHistory(2, a, 1, b, 1);
  // Skips the first eight characters of a record and takes six, the length of each of the three
  // words.
  auto body = [](FILE* fp, int record) { return std::string(GDBReadHistory(fp, 2, 1, record)).substr(8, 6); };
  EXPECT_EQ(body(b, 1), "newest");
  EXPECT_EQ(body(b, 2), "middle");
  EXPECT_EQ(body(b, 3), "oldest");
  EXPECT_EQ(body(b, 4), "      ") << "blank slots are not copied";
  GDBClose(a);
  GDBClose(b);
}

TEST_F(PortOutputs, ShapesAreCopiedWithRecordsOnlyAlongWithFields) {
  IDBRegister();
  FILE* fp = GDBCreate(3, dir.file("v.zyq").c_str(), 10, 10, 0, 1, "");
  GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "Main roads", "");
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(GDBAddField(layer, "Lanes", GDB_FIELD_INTEGER, nullptr), 0);
  // The ids leave gaps on purpose: a copy that renumbered its shapes would not give 3 and 8.
  for (int id : {3, 8}) {
    GDBCreateShape(layer, id);
    GDBVertex line[2] = {{1.0 * id, 2, 0}, {5, 6.0 * id, 0}};
    GDBSetVertices(layer, id, 2, line);
    GDBField* record = GDBGetRecord(layer, id);
    record[0].i = id * 10;
    GDBSetRecord(layer, id, record);
    GDBRecordFree(layer, record);
  }
  // The segment number is read before the close, since the layer belongs to the open file.
  int segment = layer->nSegment;
  GDBClose(fp);
  fp = GDBOpen(dir.file("v.zyq").c_str(), "r");
  MPort* in = module->GetNamedPort("Shapes");
  MPort* out = module->GetNamedPort("ShapesOut");
  ASSERT_TRUE(in->SetLayer(fp, segment, 116, 0, kMDefaultLayers));
  GDBClose(fp);
  struct Case {
    int fields;
    int records;
  };
  // Records are asked for both times. Without fields the copy must still bring the shapes but have
  // no fields, and with fields shape 8 must carry 8 * 10 = 80.
  for (const Case& c : {Case{0, 1}, Case{1, 1}}) {
    out->ClearLayers(kMDefaultLayers);
    ASSERT_EQ(CopyPortShapesEtc(in, out, 1, c.fields, c.records, 0, 0), 1);
    GDBLayer_t* copy = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->pszName, "roads");
    EXPECT_EQ(GDBGetNumFields(copy), c.fields);
    std::vector<int> ids;
    for (int id = GDBGetFirst(copy); id != -1; id = GDBGetNext(copy, id)) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{3, 8}));
    int count = 0;
    GDBVertex* vertices = GDBGetVerticesRef(copy, 8, &count);
    ASSERT_EQ(count, 2);
    // The second vertex of shape 8 was written with y = 6 * 8 = 48.
    EXPECT_EQ(vertices[1].y, 48);
    if (c.fields) {
      EXPECT_EQ(GDBGetRecordRef(copy, 8)[0].i, 80);
    }
  }
  // An output that holds layers already is refused.
  EXPECT_FALSE(IMPTrap([&] { CopyPortShapesEtc(in, out, 1, 1, 1, 0, 0); }));
  EXPECT_NE(std::string(IMPErrString()).find("non-empty pipe"), std::string::npos);
}

TEST_F(PortOutputs, LogFormattedTakesTextsOfAnyLength) {
  std::string longText(5000, 'x');
  LogFormatted(module.get(), "%d: %s", 7, longText.c_str());
  // A null module is accepted, and its text must not turn up in the log compared below.
  LogFormatted(nullptr, "%s", "nowhere");
  EXPECT_EQ(std::string(module->GetLog()), "7: " + longText);
  EXPECT_TRUE(module->IsErrorReported());
}

}  // namespace pf_portutil_test
