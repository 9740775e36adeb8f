// The rasterizing helpers: the raster-shape readers and their errors, the
// features port burned into a temporary raster, the bucket and region
// tables, segment clipping against a window and the field map.
#include "model/pf_rasterize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_rasterize_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Holds only what the rasterizing helpers look up: a vector port "Features" and the six shape
// parameters, which start without values. The function name is never looked up here, because the
// tests call the helpers directly.
std::unique_ptr<MSBatchModule> ShapeDefinition() {
  return pftest::Batch("NoSuchPF", Key("Name", "String", "Shape") + Tree("InputPorts", Port("Features", "Vector")) +
                                       Tree("OutputPorts", Port("Output")) +
                                       pftest::Parameters({"ChanXSize", "ChanYSize", "OutputRasterType", "Connect",
                                                           "Thickness", "Attribute"}));
}

// The error text a call raises without the kind's prefix, "" when it
// raises none.
template <class F>
std::string Raised(F body) {
  // Clears the state an earlier trapped error may have left, so the text read below belongs to
  // this call.
  IMPSetErrno(0);
  if (IMPTrap(body)) return "";
  std::string text = IMPErrString() ? IMPErrString() : "?";
  // The search starts at index 6, just past "ERROR:", so "ERROR: Cannot" is cut at 7 and
  // "ERROR:Cannot" at 6. A text without the prefix is kept whole.
  const size_t prefix = text.rfind("ERROR:", 0) == 0 ? text.find_first_not_of(' ', 6) : 0;
  return text.substr(prefix);
}

}  // namespace

TEST(RasterShapeParameters, ValuesDefaultsAndErrors) {
  pftest::Dispatching events;
  auto definition = ShapeDefinition();
  MModule module(1, definition.get(), nullptr);
  auto set = [&](const char* name, const char* value) { module.GetNamedParameter(name)->SetValue(value); };

  // These checks must come before the first SetValue, since they rely on parameters that exist but
  // are still empty.
  EXPECT_EQ(Raised([&] { ReadChanXSize(&module); }), "Parameter ChanXSize does not have value.\n");
  EXPECT_EQ(Raised([&] { ReadOutputRasterType(&module); }), "Parameter OutputRasterType does not have value.\n");
  EXPECT_EQ(ReadAttribute(&module), -2) << "no attribute: the burner's default value";
  set("ChanXSize", "640");
  set("ChanYSize", "480.7");
  EXPECT_EQ(ReadChanXSize(&module), 640);
  // "480.7" loses its fraction; rounding would have given 481.
  EXPECT_EQ(ReadChanYSize(&module), 480);
  set("Connect", "8");
  set("Thickness", "0");
  EXPECT_EQ(ReadConnect(&module), 8);
  // A thickness of 0 is read as 1, so the burner never gets a line without width from this
  // setting.
  EXPECT_EQ(ReadThickness(&module), 1);
  set("Attribute", "3");
  EXPECT_EQ(ReadAttribute(&module), 3);

  struct Case {
    const char* text;
    int code;
  };
  // "BIT" is a legal text for the reader and gives 10. Its refusal comes later, when the raster
  // file is created, as the end of the next test shows.
  for (const Case& c : {Case{"8U", 1}, Case{"16S", 2}, Case{"16U", 3}, Case{"32R", 4}, Case{"BIT", 10}}) {
    set("OutputRasterType", c.text);
    EXPECT_EQ(ReadOutputRasterType(&module), c.code) << c.text;
  }
  // The whole text has to match, including case: "32r" fails although "32R" is accepted.
  for (const char* bad : {"32r", "8 Bit Unsigned", "64R"}) {
    set("OutputRasterType", bad);
    EXPECT_EQ(Raised([&] { ReadOutputRasterType(&module); }), "Parameter OutputRasterType has an illegal value.\n")
        << bad;
  }

  // This module has neither the parameters nor the Features port. A missing parameter raises
  // "Cannot get", unlike an empty one, and ReadAttribute falls back to -2 only when the parameter
  // exists.
  auto bare = pftest::Batch("NoSuchPF", Key("Name", "String", "Bare") + Tree("InputPorts", Port("Input")));
  MModule without(2, bare.get(), nullptr);
  EXPECT_EQ(Raised([&] { ReadThickness(&without); }), "Cannot get parameter Thickness.\n");
  EXPECT_EQ(Raised([&] { ReadAttribute(&without); }), "Cannot get parameter Attribute.\n");
  ProjInfo_t georef{};
  int32_t w = 0, h = 0;
  int16_t type = 0;
  FILE* fp = nullptr;
  char* name = nullptr;
  // The size and type parameters are missing too, so an error that names the port shows that the
  // port is looked up before them.
  EXPECT_EQ(Raised([&] { RasterizeFeaturesPort(&without, &georef, &w, &h, &type, &fp, &name); }),
            "Cannot get port Features.\n");
}

TEST(RasterizeFeatures, OneBandOfTheAskedSizeWithTheFeaturesGeoreferencing) {
  pftest::Dispatching events;
  TempDir dir;
  IDBRegister();
  const std::string path = dir.file("features.zyq");
  // The file is 40 x 30 while the parameters below ask for 10 x 6, so a size taken from the
  // features' file would be noticed.
  FILE* in = IDBCreate(path.c_str(), 40, 30, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // The upper left corner is (100, 200) with pixels of 1 by -1, so column x starts at 100 + x and
  // row y starts at 200 - y going down.
  Geosys2ProjInfo2(&p, "METRE", 100, 200, 1, -1, 0, 0);
  GDBProjectionIO(in, 1, &p);
  GDBLayer_t* lines = GDBCreateLayer(in, "Lines", "", nullptr);
  GDBSetProjectionInfo(lines, &p);
  // A horizontal line along the third row of the 10 x 6 target.
  const GDBVertex v[2] = {{100.5, 197.5, 0}, {108.5, 197.5, 0}};
  // This is field 0, the one the Attribute parameter "0" selects below, and its value 7 is what
  // the burnt pixels must hold.
  GDBAddField(lines, "Value", 4, nullptr);
  const int shape = GDBCreateShape(lines, -1);
  GDBSetVertices(lines, shape, 2, v);
  GDBSetValue(lines, shape, 0, 7);
  const int segment = GDBLayer2Segment(lines);
  IDBClose(in);

  auto definition = ShapeDefinition();
  MModule module(1, definition.get(), nullptr);
  FILE* features = GDBOpen(path.c_str(), "r");
  module.GetNamedPort("Features")->SetLayer(features, segment, 116, 0, kMDefaultLayers);
  // The test's own handle can be closed once SetLayer has run; the port still supplies the layer
  // to the call below.
  GDBClose(features);
  module.GetNamedParameter("ChanXSize")->SetValue("10");
  module.GetNamedParameter("ChanYSize")->SetValue("6");
  module.GetNamedParameter("OutputRasterType")->SetValue("8U");
  module.GetNamedParameter("Connect")->SetValue("4");
  module.GetNamedParameter("Thickness")->SetValue("1");
  module.GetNamedParameter("Attribute")->SetValue("0");

  ProjInfo_t georef{};
  int32_t width = 0, height = 0;
  int16_t type = 0;
  FILE* fp = nullptr;
  char* name = nullptr;
  // On success the caller receives an open file and its name, and has to close the file, delete it
  // from disk and free the name.
  ASSERT_TRUE(IMPTrap([&] { RasterizeFeaturesPort(&module, &georef, &width, &height, &type, &fp, &name); }))
      << IMPErrString();
  ASSERT_NE(fp, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 6);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(GDBChanNum(fp), 1);
  EXPECT_EQ(GDBChanXSize(fp), 10);
  EXPECT_EQ(GDBChanYSize(fp), 6);
  // The 0 reads the georeferencing, where the 1 used above writes it.
  ProjInfo_t written{};
  GDBProjectionIO(fp, 0, &written);
  EXPECT_DOUBLE_EQ(written.ul_x, 100);
  EXPECT_DOUBLE_EQ(written.ul_y, 200);
  const std::vector<float> pixels = pftest::ReadLayer(fp, 1);
  int burned = 0;
  // Every pixel that is not zero must lie in row 2, since 200 - 197.5 = 2.5, and must carry the
  // attribute value 7.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      if (pixels[static_cast<size_t>(y * 10 + x)] != 0) {
        ++burned;
        EXPECT_EQ(y, 2) << x;
        EXPECT_EQ(pixels[static_cast<size_t>(y * 10 + x)], 7) << x;
      }
  // The line runs from x 100.5 to 108.5, which touches columns 0 to 8, nine pixels. Asking for
  // eight leaves the treatment of an end point open.
  EXPECT_GE(burned, 8);
  // The order matters: the file is closed before it is deleted, and the name is freed last because
  // the deletion still needs it.
  GDBClose(fp);
  DKDelete(name);
  std::free(name);

  // "BIT" is refused by file creation, not turned into something else.
  module.GetNamedParameter("OutputRasterType")->SetValue("BIT");
  // Both still hold the released values of the first run. They are reset so that the checks below
  // see only what the failing call sets.
  fp = nullptr;
  name = nullptr;
  EXPECT_FALSE(IMPTrap([&] { RasterizeFeaturesPort(&module, &georef, &width, &height, &type, &fp, &name); }));
  EXPECT_EQ(fp, nullptr);
  // A failed call may or may not hand back a name, and the file behind it may not exist, so each
  // is tested before it is cleaned up.
  if (name) {
    if (DKCheck(name)) DKDelete(name);
    std::free(name);
  }
}

TEST(RowBuckets, StacksTagsAndRegions) {
  // The table owns its nodes through base class pointers, so a user derives a node with its own
  // data and casts it back after Pop.
  struct Node : RowBucketNode {
    explicit Node(int v) : value(v) {}
    int value;
  };
  RowBucketTable table(4);
  table.Push(2, std::make_unique<Node>(1));
  table.Push(2, std::make_unique<Node>(2));
  table.Push(5, std::make_unique<Node>(3));  // beyond the table: dropped
  table.Push(3, std::make_unique<Node>(4));  // left in the table at its end
  // A bucket is a stack: the node pushed last, 2, comes out first and 1 follows.
  auto y = table.Pop(2);
  auto x = table.Pop(2);
  ASSERT_TRUE(y && x);
  EXPECT_EQ(static_cast<Node*>(y.get())->value, 2);
  EXPECT_EQ(static_cast<Node*>(x.get())->value, 1);
  // An emptied bucket and numbers outside the table, such as 0 and 5, all give null, so a caller
  // can pop until nothing is left.
  EXPECT_EQ(table.Pop(2), nullptr);
  EXPECT_EQ(table.Pop(0), nullptr);
  EXPECT_EQ(table.Pop(5), nullptr);

  struct Case {
    int32_t ymin, ymax, bucket;
  };
  // A scan from 100 to 1000 in steps of 100, four buckets.
  for (const Case& c : {Case{150, 400, 1}, Case{350, 500, 2}, Case{99, 500, 1}, Case{1001, 1200, 1}, Case{900, 1000, 4},
                        Case{-50, -10, 1}, Case{-50, 500, 1}}) {
    VPRR range(0, c.ymin, 10, c.ymax);
    // Bucket numbers start at 1. A range that starts below the scan, such as 99 to 500, goes into
    // the first bucket, and so does one wholly outside it, such as 1001 to 1200.
    EXPECT_EQ(table.BucketOf(range, 100, 1000, 100), c.bucket) << c.ymin << " " << c.ymax;
  }

  // Tags are stored apart from the buckets: a table with a single bucket still takes tag 10000.
  RowBucketTable tags(1);
  tags.SetTag("zero", 0);
  EXPECT_EQ(tags.TagCapacity(), 2048);
  static const char* names[] = {"a", "b"};
  tags.SetTag(names[0], 10000);  // far beyond one step of growth
  EXPECT_STREQ(tags.GetTag(10000), "a");
  EXPECT_STREQ(tags.GetTag(0), "zero");
  // Tag 9999 lies within the grown room but was never set. It must read as null, so new slots have
  // to be cleared when the table grows.
  EXPECT_EQ(tags.GetTag(9999), nullptr);
  EXPECT_EQ(tags.GetTag(-1), nullptr);
  EXPECT_EQ(tags.HighestTag(), 10000);
  const int32_t capacity = tags.TagCapacity();
  EXPECT_LT(capacity, 10000 + 2048) << "grown as far as the tag needs, not step by step";
  // 5000 fits in the present room and is below the highest tag, so neither the capacity nor
  // HighestTag may change.
  tags.SetTag(names[1], 5000);
  EXPECT_EQ(tags.TagCapacity(), capacity) << "grows only when a tag needs room";
  EXPECT_EQ(tags.HighestTag(), 10000);

  RegionList regions;
  for (int k = 1; k <= 3; ++k) {
    RegionRecord r;
    r.a = -1;
    r.b = -k;
    // Numbers run from 1 in order of adding, and Add also writes the number into the caller's
    // record.
    EXPECT_EQ(regions.Add(&r), k);
    EXPECT_EQ(r.number, k);
  }
  ASSERT_NE(regions.Get(2), nullptr);
  // The record added was a local of the loop and is gone by now, so the list must keep its own
  // copy.
  EXPECT_EQ(regions.Get(2)->b, -2);
  EXPECT_EQ(regions.Get(4), nullptr);
}

TEST(RangeClipping, SegmentsAgainstAWindow) {
  // xmin 10, xmax 20, ymax 20, ymin 10.
  VPRR window(10, 10, 20, 20);
  RangeClipper clipper(window);
  struct Case {
    IntPoint a, b;
    std::vector<IntPoint> expected;
  };
  // Each list starts with a and ends with b, with the crossings of the window's edges between them
  // in the direction of travel. On x + y = 25 these are (10, 15) and (15, 10). An end point on an
  // edge, or a crossing at a corner, appears only once.
  const Case cases[] = {
      {{5, 15}, {25, 15}, {{5, 15}, {10, 15}, {20, 15}, {25, 15}}},
      {{25, 15}, {5, 15}, {{25, 15}, {20, 15}, {10, 15}, {5, 15}}},
      {{12, 12}, {18, 18}, {{12, 12}, {18, 18}}},
      {{10, 15}, {20, 15}, {{10, 15}, {20, 15}}},
      {{1, 1}, {5, 30}, {{1, 1}, {5, 30}}},
      {{15, 15}, {15, 30}, {{15, 15}, {15, 20}, {15, 30}}},
      {{0, 0}, {30, 30}, {{0, 0}, {10, 10}, {20, 20}, {30, 30}}},
      // Wholly left, the end points below zero: not taken as far right.
      {{-5, 12}, {-1, 18}, {{-5, 12}, {-1, 18}}},
      {{-5, 15}, {15, 15}, {{-5, 15}, {10, 15}, {15, 15}}},
      {{0, 25}, {25, 0}, {{0, 25}, {10, 15}, {15, 10}, {25, 0}}},
      // Passing beside a corner: nothing of it lies in the window.
      {{0, 42}, {42, 0}, {{0, 42}, {42, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<ClipPoint> list;
    clipper.ClipSegment(c.a, c.b, &list);
    std::vector<IntPoint> got;
    for (const ClipPoint& p : list) got.push_back(p.Point());
    // Stops the test on a wrong length, because the loop below indexes both lists together.
    ASSERT_EQ(got.size(), c.expected.size()) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, c.expected[k].x) << k;
      EXPECT_EQ(got[k].y, c.expected[k].y) << k;
    }
  }

  // The edge flags hold only for points of the window: (10, 21) has the x of the left edge but
  // lies above, so it is just outside. A corner such as (20, 20) sets two flags. Classify gives 1
  // for inside, 2 for on an edge and 3 for outside.
  struct PointCase {
    IntPoint p;
    int left, right, bottom, top, outside, classified;
  };
  for (const PointCase& c : {PointCase{{10, 15}, 1, 0, 0, 0, 0, 2}, PointCase{{20, 20}, 0, 1, 0, 1, 0, 2},
                             PointCase{{15, 10}, 0, 0, 1, 0, 0, 2}, PointCase{{15, 15}, 0, 0, 0, 0, 0, 1},
                             PointCase{{-5, 15}, 0, 0, 0, 0, 1, 3}, PointCase{{10, 21}, 0, 0, 0, 0, 1, 3}}) {
    ClipPoint p(c.p, window);
    EXPECT_EQ(p.OnLeft(), c.left) << c.p.x << "," << c.p.y;
    EXPECT_EQ(p.OnRight(), c.right) << c.p.x << "," << c.p.y;
    EXPECT_EQ(p.OnBottom(), c.bottom) << c.p.x << "," << c.p.y;
    EXPECT_EQ(p.OnTop(), c.top) << c.p.x << "," << c.p.y;
    EXPECT_EQ(p.Outside(), c.outside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(p.Classify(), c.classified) << c.p.x << "," << c.p.y;
  }
  // A point built from user units converts each coordinate just as VPRR does, negative values
  // included.
  const IntPoint user(1.234, -5.678);
  EXPECT_EQ(user.x, VPRR::UU2Uors(1.234));
  EXPECT_EQ(user.y, VPRR::UU2Uors(-5.678));
}

namespace {

struct Field {
  const char* name;
  int type;
};

// Fields are added in list order, so a field's position in the list is the index that the map and
// the value calls use.
GDBLayer_t* MakeLayer(FILE* fp, const char* name, const std::vector<Field>& fields) {
  GDBLayer_t* layer = GDBCreateLayer(fp, name, "", nullptr);
  for (const Field& f : fields) GDBAddField(layer, f.name, f.type, nullptr);
  return layer;
}

}  // namespace

TEST(FieldMap, WholeRecordsOrFieldsByNameAndType) {
  TempDir dir;
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("layers.zyq").c_str(), 4, 4, 0, 0, 0, 0, "BAND");

  // Same names in another case, same types: whole records.
  GDBLayer_t* a = MakeLayer(fp, "a", {{"ID", 4}, {"Name", 3}});
  GDBLayer_t* b = MakeLayer(fp, "b", {{"id", 4}, {"NAME", 3}});
  const int sa = GDBCreateShape(a, -1);
  GDBSetValue(a, sa, 0, 42);
  GDBSetValueString(a, sa, 1, "river");
  const int sb = GDBCreateShape(b, -1);
  LayerFieldMap same(a, b);
  // Names are compared without regard to case. With equal structures the records are copied whole,
  // so the field map stays empty.
  EXPECT_EQ(same.SameStructure(), 1);
  EXPECT_TRUE(same.Map().empty());
  EXPECT_EQ(same.CopyRecord(sa, sb), 1);
  EXPECT_EQ(GDBGetValue(b, sb, 0), 42);
  EXPECT_STREQ(GDBGetValueString(b, sb, 1), "river");

  // "Area", "ID", "Name" onto "Name", "Area": {0 -> 1, 2 -> 0}.
  GDBLayer_t* source = MakeLayer(fp, "source", {{"Area", 2}, {"ID", 4}, {"Name", 3}, {"Code", 4}});
  GDBLayer_t* target = MakeLayer(fp, "target", {{"Name", 3}, {"Area", 2}, {"Code", 3}});
  const int s = GDBCreateShape(source, -1);
  GDBSetValue(source, s, 0, 12.5);
  GDBSetValue(source, s, 1, 7);
  GDBSetValueString(source, s, 2, "lake");
  GDBSetValue(source, s, 3, 99);
  const int t = GDBCreateShape(target, -1);
  LayerFieldMap map(source, target);
  EXPECT_EQ(map.SameStructure(), 0);
  // "ID" has no partner in the target. "Code" has one by name, but the types 4 and 3 differ, so it
  // is left out as well.
  const std::map<int32_t, int32_t> expected{{0, 1}, {2, 0}};
  EXPECT_EQ(map.Map(), expected) << "an integer \"Code\" does not go into a text \"Code\"";
  map.CopyRecord(s, t);
  EXPECT_STREQ(GDBGetValueString(target, t, 0), "lake");
  EXPECT_DOUBLE_EQ(GDBGetValue(target, t, 1), 12.5);

  GDBLayer_t* none1 = MakeLayer(fp, "none1", {});
  GDBLayer_t* none2 = MakeLayer(fp, "none2", {});
  // Two layers without fields do not count as having the same structure, yet copying between them
  // still reports success although there is nothing to copy.
  LayerFieldMap empty(none1, none2);
  EXPECT_EQ(empty.SameStructure(), 0);
  EXPECT_TRUE(empty.Map().empty());
  EXPECT_EQ(empty.CopyRecord(GDBCreateShape(none1, -1), GDBCreateShape(none2, -1)), 1);
  IDBClose(fp);
}

}  // namespace pf_rasterize_test
