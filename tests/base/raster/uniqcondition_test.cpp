// The unique condition raster: ids and counts of the worked example read
// back from the reopened file with their table, ids of three 8-bit
// inputs against numpy, no-data under both methods, the two walks, the
// output type, label points, copied fields and refused real inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/uniqcondition.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "testsupport.h"

namespace uniqcondition_test {

namespace {

// Three 8-bit input channels, a 16-bit unsigned output channel with its
// empty "Attributes" table, a 32-bit real channel; pixels of 2 x 3 map
// units.
class Inputs {
 public:
  // The table is joined with key -1 while it is still empty; after a run, Table() expects the key
  // to be the PixelValue field. With the origin at (100, 50) and pixels of 2 x -3, the centre of
  // the first pixel is (101, 48.5).
  Inputs(const TempDir& dir, int width, int height) : width_(width), height_(height), path_(dir.file("u.zyq")) {
    IDBRegister();
    fp_ = IDBCreate(path_.c_str(), width, height, 3, 0, 1, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 100, 50, 2, -3, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    GDBLayer_t* table = GDBCreateLayer(fp_, "Attributes", "Raster Attributes", "");
    GDBRasterAddJoin(fp_, kOut, table, -1);
  }
  ~Inputs() {
    if (fp_) GDBClose(fp_);
  }
  // A copy would close the same file a second time in its destructor.
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;
  // The vector must hold width times height values, row by row. Taking it by value lets tests pass
  // brace lists and still gives the call a writable buffer.
  void Put(int channel, std::vector<float> v) {
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
  }
  // Static, so that a test can also read through the handle that Reopen() returns.
  static std::vector<float> Get(FILE* fp, int channel, int width, int height) {
    std::vector<float> v(static_cast<size_t>(width) * height);
    GDBRealChanIO(fp, 0, 0, 0, width, height, v.data(), width, height, 1, &channel);
    return v;
  }
  std::vector<float> Get(int channel) const { return Get(fp_, channel, width_, height_); }
  // Runs the operation on the inputs into the output channel.
  int Run(const std::vector<int>& inputs, OverlayMethod method = OVERLAY_UNION,
          ExecuteMethod walk = EXECUTE_PIXEL_BY_PIXEL, UniqConditionRaster* given = nullptr) {
    // An operation passed in keeps the parameters its caller set, and its conditions can be read
    // after the run. The inputs are added to it here, so each run should get a fresh object.
    UniqConditionRaster own;
    UniqConditionRaster& op = given ? *given : own;
    for (int c : inputs) op.SetLayer(fp_, LAYERDEF_IMAGE, c, 0);
    op.SetOutput(fp_, LAYERDEF_IMAGE, kOut);
    op.SetOverlayMethod(method);
    op.SetExecuteMethod(walk);
    op.SetGeography(1);
    if (!given) op.SetParameters(1, 1, 1);
    return op.Run();
  }
  // Closes the file and opens it again through the generic layer.
  FILE* Reopen() {
    // Closing first makes the later reads come from the file on disk. Handles and layer pointers
    // taken before this call are no longer valid.
    GDBClose(fp_);
    fp_ = GDBOpen(path_.c_str(), "r+");
    return fp_;
  }
  FILE* fp() const { return fp_; }
  // These numbers follow from the channel counts given to IDBCreate: three 8-bit channels, then
  // the 16-bit one, then the real one.
  static constexpr int kOut = 4, kReal = 5;

 private:
  int width_, height_;
  std::string path_;
  FILE* fp_ = nullptr;
};

// Doubles are compared exactly; that works because the areas and pixel centres used here are exact
// in binary.
struct Record {
  int pixelValue;
  double area, x, y;
  bool operator==(const Record& o) const {
    return pixelValue == o.pixelValue && area == o.area && x == o.x && y == o.y;
  }
};

std::vector<Record> Table(FILE* fp) {
  // The key starts at a value that is no field index, so the check below fails if the call leaves
  // it unset.
  int key = -2;
  GDBLayer_t* table = GDBRasterGetJoinLayer(fp, Inputs::kOut, &key);
  std::vector<Record> out;
  // A channel without a joined table gives an empty list, which then differs from what the test
  // expects.
  if (!table) return out;
  EXPECT_EQ(key, GDBGetFieldIndex(table, "PixelValue"));
  const int pv = GDBGetFieldIndex(table, "PixelValue"), area = GDBGetFieldIndex(table, "Area");
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(table, id, &n);
    // A record without a label point gets -1 for both coordinates.
    out.push_back(
        {static_cast<int>(GDBGetValue(table, id, pv)), GDBGetValue(table, id, area), n ? v[0].x : -1, n ? v[0].y : -1});
  }
  return out;
}

}  // namespace

TEST(UniqConditionTest, TheWorkedExampleReadBackFromTheFile) {
  TempDir dir;
  Inputs in(dir, 4, 1);
  in.Put(1, {1, 1, 1, 2});
  in.Put(2, {1, 2, 1, 1});
  ASSERT_EQ(in.Run({1, 2}), 1) << IMPErrString();
  FILE* fp = in.Reopen();
  ASSERT_NE(fp, nullptr);
  // The pixel pairs are (1,1), (1,2), (1,1) and (2,1). Ids are given in order of first appearance,
  // and the third pixel repeats the first pair, which gives 1, 2, 1, 3.
  EXPECT_EQ(Inputs::Get(fp, Inputs::kOut, 4, 1), (std::vector<float>{1, 2, 1, 3}));
  // Zero can serve as the no-data value because the ids start at 1.
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 2, Inputs::kOut, "NO_DATA_VALUE"), "   0.000000000000000E+00");
  // Areas of pixels of 2 x 3; label points at pixel centres: class 1's
  // two regions have one run each, the first (pixel 0) gives the point.
  const std::vector<Record> expected = {{1, 12, 101, 48.5}, {2, 6, 103, 48.5}, {3, 6, 107, 48.5}};
  // A pixel covers 2 x 3 = 6 square units, so class 1 with two pixels has 12. The other points are
  // the centres of pixels 1 and 3: 100 + 1.5 * 2 = 103 and 100 + 3.5 * 2 = 107.
  EXPECT_EQ(Table(fp), expected);
}

TEST(UniqConditionTest, IdsOfThreeInputsEqualNumpyUnique) {
  TempDir dir;
  const int w = 31, h = 17;
  Inputs in(dir, w, h);
  // The fixed seed gives the same channels on each run.
  std::mt19937 random(203);
  std::vector<std::vector<float>> channels(3, std::vector<float>(w * h));
  // The first channel holds vertical bands, eight columns wide except for the last one of seven.
  // The others take random values from 0 to 2 and from 0 to 3, so at most 4 * 3 * 4 = 48
  // combinations share the 527 pixels.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < w * h; ++k)
      channels[c][k] = static_cast<float>(c == 0 ? (k % w) / 8 : random() % (c == 1 ? 3 : 4));
  for (int c = 0; c < 3; ++c) in.Put(c + 1, channels[c]);
  std::vector<std::vector<float>> outputs;
  for (ExecuteMethod walk : {EXECUTE_PIXEL_BY_PIXEL, EXECUTE_RLE}) {
    UniqConditionRaster op;
    op.SetParameters(0, 0, 1);
    ASSERT_EQ(in.Run({1, 2, 3}, OVERLAY_UNION, walk, &op), 1);
    outputs.push_back(in.Get(Inputs::kOut));
    // No input has a no-data value, so the record counts must add up to the number of pixels.
    int64_t total = 0;
    for (const ConditionRecord& r : op.GetConditions().records) total += r.count;
    EXPECT_EQ(total, w * h);
  }
  // The walk may change how the pixels are visited but not the numbering.
  EXPECT_EQ(outputs[0], outputs[1]);
  std::ostringstream script;
  // numpy.unique sorts the combinations, while the operation numbers them as they first appear, so
  // the script ranks them by the index of their first pixel. For pixels B, A the sorted order is
  // A, B with first indices 1 and 0; the ranks are 1 and 0, and adding one gives B id 1 and A id
  // 2.
  script << "import numpy\nt = numpy.array([";
  for (int k = 0; k < w * h; ++k)
    script << "[" << channels[0][k] << "," << channels[1][k] << "," << channels[2][k] << "],";
  script << "])\nu, first, inv = numpy.unique(t, axis=0, return_index=True, return_inverse=True)\n"
         << "rank = numpy.argsort(numpy.argsort(first))\n"
         << "print(' '.join(str(x + 1) for x in rank[inv.ravel()]))\n";
  std::istringstream answer(GdalPython(dir, script.str()));
  std::vector<float> expected;
  for (int id; answer >> id;) expected.push_back(static_cast<float>(id));
  EXPECT_EQ(outputs[0], expected);
}

TEST(UniqConditionTest, NoDataUnderBothMethods) {
  TempDir dir;
  Inputs in(dir, 3, 1);
  in.Put(1, {1, 9, 2});
  in.Put(2, {5, 5, 9});
  // With 9 as no-data in both inputs, the first pixel is complete, the second lacks input 1 and
  // the third lacks input 2.
  GDBSetMetaDataEntry(in.fp(), 2, 1, "NO_DATA_VALUE", "9");
  GDBSetMetaDataEntry(in.fp(), 2, 2, "NO_DATA_VALUE", "9");
  ASSERT_EQ(in.Run({1, 2}, OVERLAY_INTERSECTION), 1);
  // Under intersection one missing input is enough to make the output pixel 0.
  EXPECT_EQ(in.Get(Inputs::kOut), (std::vector<float>{1, 0, 0}));
  ASSERT_EQ(in.Run({1, 2}, OVERLAY_UNION), 1);
  // Under union a pixel with data in one input still gets an id, and the missing value counts as
  // part of its combination.
  EXPECT_EQ(in.Get(Inputs::kOut), (std::vector<float>{1, 2, 3}));
}

TEST(UniqConditionTest, TheOutputTypeHoldsTheLargestId) {
  TempDir dir;
  Inputs in(dir, 17, 1);
  struct Case {
    float span1, span2;
    int type;
  } cases[] = {{15, 17, 1}, {16, 16, 3}, {1, 1, 1}};
  for (const Case& c : cases) {
    std::vector<float> a(17, 0), b(17, 0);
    // Each input runs from 0 to span - 1, and the type must hold the product of the spans: 15 * 17
    // = 255 still gives type 1, while 16 * 16 = 256 needs type 3. Only two combinations occur in
    // the pixels, so the answer depends on the possible ids and not on those present. It is asked
    // for without a run.
    a[1] = c.span1 - 1;
    b[1] = c.span2 - 1;
    in.Put(1, a);
    in.Put(2, b);
    UniqConditionRaster op;
    op.SetLayer(in.fp(), LAYERDEF_IMAGE, 1, 0);
    op.SetLayer(in.fp(), LAYERDEF_IMAGE, 2, 0);
    EXPECT_EQ(op.OutputLayerSubType(), c.type) << c.span1 << " x " << c.span2;
  }
}

TEST(UniqConditionTest, RealInputsAreRefused) {
  TempDir dir;
  Inputs in(dir, 3, 1);
  // A single real channel among the inputs is enough for the whole run to fail.
  EXPECT_EQ(in.Run({1, Inputs::kReal}), 0);
  EXPECT_NE(std::string(IMPErrString()).find("Channel type mismatch."), std::string::npos) << IMPErrString();
}

TEST(UniqConditionTest, CopiedFieldsAreNamedAfterTheirInput) {
  TempDir dir;
  Inputs in(dir, 3, 1);
  in.Put(1, {1, 2, 1});
  in.Put(2, {7, 7, 8});
  // Only channel 2 gets a table. It is also the second input in the list, so the suffix _2
  // expected below fits either way of counting.
  GDBLayer_t* table = GDBRasterCreateJoin(in.fp(), 2, "Code", "Codes", "");
  ASSERT_NE(table, nullptr);
  const int code = GDBGetFieldIndex(table, "Code");
  const int name = GDBAddField(table, "NAME", GDB_FIELD_STRING, nullptr);
  // A field's properties go with it into the output table.
  const int size = GDBAddField(table, "Size", GDB_FIELD_DOUBLE, nullptr);
  GDBSetFieldJustification(table, size, "Center");
  GDBSetFieldConversionName(table, size, "Feet");
  GDBSetFieldAngularUnits(table, size, "Grads");
  GDBSetFieldValidationRule(table, size, "Size > 0");
  GDBSetFieldAlias(table, size, "Extent");
  GDBSetFieldUniqueValues(table, size, 1);
  GDBSetFieldHidden(table, size, 1);
  GDBSetFieldScientificFormat(table, size, "On");
  // One record for each value of channel 2, with the code in the key field that leads from a pixel
  // value to its name.
  for (auto [value, text] : {std::pair<int, const char*>{7, "seven"}, {8, "eight"}}) {
    const int id = GDBCreateShape(table, -1);
    GDBField f{};
    f.i = value;
    GDBSetFieldValue(table, id, code, f);
    f.s = const_cast<char*>(text);
    GDBSetFieldValue(table, id, name, f);
  }
  ASSERT_EQ(in.Run({1, 2}), 1) << IMPErrString();
  GDBLayer_t* out = GDBRasterGetJoinLayer(in.fp(), Inputs::kOut, nullptr);
  ASSERT_NE(out, nullptr);
  const int copied = GDBGetFieldIndex(out, "NAME_2");
  ASSERT_GE(copied, 0);
  EXPECT_GE(GDBGetFieldIndex(out, "Code_2"), 0);
  const int copiedSize = GDBGetFieldIndex(out, "Size_2");
  ASSERT_GE(copiedSize, 0);
  auto text = [](const char* t) { return std::string(t ? t : "(none)"); };
  EXPECT_EQ(text(GDBGetFieldJustification(out, copiedSize)), "Center");
  EXPECT_EQ(text(GDBGetFieldConversionName(out, copiedSize)), "Feet");
  EXPECT_EQ(text(GDBGetFieldAngularUnits(out, copiedSize)), "Grads");
  EXPECT_EQ(text(GDBGetFieldValidationRule(out, copiedSize)), "Size > 0");
  EXPECT_EQ(text(GDBGetFieldAlias(out, copiedSize)), "Extent");
  EXPECT_EQ(GDBHasFieldUniqueValues(out, copiedSize), 1);
  EXPECT_EQ(GDBIsFieldHidden(out, copiedSize), 1);
  EXPECT_EQ(text(GDBGetFieldScientificFormat(out, copiedSize)), "On");
  // Only what the source has: the name field keeps the defaults.
  EXPECT_EQ(GDBIsFieldHidden(out, copied), 0);
  EXPECT_EQ(text(GDBGetFieldMetadata(out, copied, "Justification")), "(none)");
  EXPECT_EQ(text(GDBGetFieldAlias(out, copied)), "(none)");
  std::vector<std::string> names;
  for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id)) {
    GDBField* f = GDBGetFieldValue(out, id, copied);
    names.push_back(f && f->s ? f->s : "");
  }
  // The combinations are (1,7), (2,7) and (1,8), so ids 1 and 2 both take the name of code 7 and
  // id 3 that of code 8.
  EXPECT_EQ(names, (std::vector<std::string>{"seven", "seven", "eight"}));
}

// A layer object of the output channel, as a view holds one, made and
// joined before the run: afterwards it finds the new records through the
// join rather than through the key index of the empty table.
TEST(UniqConditionTest, TheOutputLayerObjectSeesTheNewTable) {
  TempDir dir;
  Inputs in(dir, 3, 1);
  in.Put(1, {1, 2, 1});
  // The cast gives null if the file object returns some other kind of layer, and the test stops
  // there.
  auto* layer = dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(in.fp())->GetLayerRef(LAYERDEF_IMAGE, Inputs::kOut));
  ASSERT_NE(layer, nullptr);
  // The join and the lookup of 2 have to come before the run: they make the layer object look at
  // the table while it is empty, and anything it kept from that must not hide the new records.
  ASSERT_NE(layer->InitializeJoin(nullptr), nullptr);
  EXPECT_EQ(layer->ValueToShapeId(2), -1);
  ASSERT_EQ(in.Run({1}), 1) << IMPErrString();
  int key = -2;
  // The join is fetched again after the run, since the key field is the one the run has created.
  GDBLayer_t* table = layer->InitializeJoin(&key);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(key, GDBGetFieldIndex(table, "PixelValue"));
  // The input 1, 2, 1 gives ids 1, 2, 1, so a record for value 2 must now exist where the same
  // lookup gave -1 before.
  const int id = layer->ValueToShapeId(2);
  ASSERT_GE(id, 0);
  EXPECT_EQ(GDBGetValue(table, id, key), 2);
}

}  // namespace uniqcondition_test
