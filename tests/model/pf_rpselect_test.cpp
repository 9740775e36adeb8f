// Raster polygon selection and report through the shipped modules: the
// shared-boundary limits in percent and absolute mode, one copy of a
// neighbour two polygons share, String values with a quote selected
// exactly, and the neighbour report's counts, totals and sums.
#include "model/pf_rpselect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_rpselect_test {

namespace {

// The id attribute is longer than twenty characters: it is used whole.
const char* const kId = "PolygonIdentifierNumber";

// Polygons of 10-metre pixels, three rows:
//   5 6 7 7 8
//   5 6 7 7 9
//   5 6 7 7 9
// 7 shares 30 metres with 6, 10 with 8 and 20 with 9, of a perimeter of
// 100; 5 shares 30 with 6.
const int kCover[3][5] = {{5, 6, 7, 7, 8}, {5, 6, 7, 7, 9}, {5, 6, 7, 7, 9}};

struct Tag {
  int value;
  double area;
  const char* name;
};

// A file with a vector layer of one point shape per tag, carrying the id,
// "Area" and "Name".
int WriteTags(const std::string& path, const std::vector<Tag>& tags) {
  IDBRegister();
  FILE* fp = IDBCreate(path.c_str(), 5, 3, 1, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Tags", "", nullptr);
  GDBAddField(layer, kId, 4, nullptr);
  GDBAddField(layer, "Area", 1, nullptr);
  GDBAddField(layer, "Name", 3, nullptr);
  for (const Tag& t : tags) {
    const int shape = GDBCreateShape(layer, -1);
    const GDBVertex v[1] = {{static_cast<double>(t.value), 0, 0}};
    GDBSetVertices(layer, shape, 1, v);
    GDBSetValue(layer, shape, 0, t.value);
    GDBSetValue(layer, shape, 1, t.area);
    GDBSetValueString(layer, shape, 2, t.name);
  }
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);
  return segment;
}

class Polygons : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    pftest::WriteGrid(
        cover, 5, 3, 10, [](int x, int y) { return kCover[y][x]; }, 1);
    // Two tags carry 6: the later one stands for it.
    tagSegment = WriteTags(tags, {{5, 1.5, "five"},
                                  {6, 99, "never written"},
                                  {6, 2.5, "O'Brien lake"},
                                  {7, 3.5, "seven"},
                                  {8, 4.5, "x"},
                                  {9, 5.5, "O'Brien lake"}});
  }

 public:
  std::unique_ptr<MModule> Module(const char* function, const std::vector<int>& interest) {
    definitions.push_back(pftest::Shipped(function));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    const std::string poi = dir.file("poi" + std::to_string(++made) + ".zyq");
    std::vector<Tag> list;
    for (int v : interest) list.push_back({v, 0, ""});
    const int poiSegment = WriteTags(poi, list);
    Give(module.get(), "InputA", cover, 2, 1);
    Give(module.get(), "InputB", tags, 116, tagSegment);
    Give(module.get(), "InputC", poi, 116, poiSegment);
    if (MPort* out = module->GetNamedPort("OutputA")) out->SetConnected(1);
    module->GetNamedParameter("polyId")->SetValue(kId);
    return module;
  }
  static void Give(MModule* module, const char* port, const std::string& path, int type, int layer) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    module->GetNamedPort(port)->SetLayer(fp, layer, type, 0, kMDefaultLayers);
    GDBClose(fp);
    module->GetNamedPort(port)->SetConnected(1);
  }
  void Set(MModule* module, const std::vector<std::pair<const char*, const char*>>& values) {
    for (auto [name, value] : values) module->GetNamedParameter(name)->SetValue(value);
  }
  // The names of the output shapes, in order.
  std::vector<std::string> Written(MModule* module, const char* function) {
    IMPSetErrno(0);
    EXPECT_EQ(PFTExecute(FindProcessFunction(function, ""), module, nullptr), 1) << module->GetLog();
    MPort* out = module->GetNamedPort("OutputA");
    if (out->GetLayerCount(kMDefaultLayers) != 1) return {"no layer"};
    GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    std::vector<std::string> names;
    const int field = GDBGetFieldIndex(layer, "Name");
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id))
      names.push_back(GDBGetValueString(layer, id, field));
    return names;
  }

  pftest::Dispatching events;
  TempDir dir;
  const std::string cover = dir.file("cover.zyq");
  const std::string tags = dir.file("tags.zyq");
  int tagSegment = 0;
  int made = 0;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

}  // namespace

TEST_F(Polygons, NeighboursByTheirShareOfTheBoundary) {
  struct Case {
    std::vector<int> interest;
    const char* minimum;
    const char* maximum;
    const char* mode;
    std::vector<std::string> expected;
  };
  for (const Case& c : {
           // 6 holds 30 % of 7's boundary and more of 5's; 8 and 9 hold
           // 10 % and 20 %. Both polygons pick 6: it is written once.
           Case{{5, 7}, "25", "100", "Percent", {"O'Brien lake"}},
           Case{{7}, "20", "30", "Percent", {"O'Brien lake", "O'Brien lake"}},
           // Lengths equal to a limit are inside it.
           Case{{7}, "10", "20", "Absolute", {"x", "O'Brien lake"}},
           Case{{7}, "10", "20", "absolute", {"x", "O'Brien lake"}},
           Case{{7}, "30", "30", "Absolute", {"O'Brien lake"}},
       }) {
    auto module = Module("RPSelectNPPF", c.interest);
    Set(module.get(), {{"minPerim", c.minimum}, {"maxPerim", c.maximum}, {"isPercent", c.mode}});
    EXPECT_EQ(Written(module.get(), "RPSelectNPPF"), c.expected) << c.minimum << "-" << c.maximum << " " << c.mode;
  }
}

TEST_F(Polygons, NeighboursAndShapesByAQueryWithQuotedText) {
  // A String value holding a quote selects exactly the shapes with it.
  auto module = Module("RPSelectNPF", {5, 7});
  Set(module.get(), {{"attrib1", "Name"}, {"minVal1", "O'Brien lake"}, {"include1", "Incl"}});
  EXPECT_EQ(Written(module.get(), "RPSelectNPF"), (std::vector<std::string>{"O'Brien lake", "O'Brien lake"}));

  struct Case {
    std::vector<std::pair<const char*, const char*>> values;
    std::vector<std::string> expected;
  };
  for (const Case& c : {
           Case{{{"attrib1", "Name"}, {"minVal1", "O'Brien lake"}, {"include1", "Incl"}},
                {"O'Brien lake", "O'Brien lake"}},
           Case{{{"attrib1", "Name"}, {"minVal1", "x' or 'a' <> 'b"}, {"include1", "Incl"}}, {}},
           Case{{{"attrib2", "Area"}, {"minVal2", "2"}, {"maxVal2", "4"}, {"include2", "Incl"}},
                {"O'Brien lake", "seven"}},
           // The two conditions join by the second's "and".
           Case{{{"attrib2", "Area"},
                 {"minVal2", "2"},
                 {"maxVal2", "6"},
                 {"include2", "Incl"},
                 {"andOr2", "And"},
                 {"attrib3", "Name"},
                 {"minVal3", "O'Brien lake"},
                 {"include3", "Excl"}},
                {"seven", "x"}},
           Case{{{"attrib1", "Missing"}, {"minVal1", "1"}}, {}},
           Case{{}, {}},
       }) {
    definitions.push_back(pftest::Shipped("RPSelectPF"));
    MModule select(2, definitions.back().get(), nullptr);
    Give(&select, "InputA", tags, 116, tagSegment);
    select.GetNamedPort("OutputA")->SetConnected(1);
    Set(&select, c.values);
    EXPECT_EQ(Written(&select, "RPSelectPF"), c.expected) << (c.values.empty() ? "" : c.values[0].second);
  }
}

TEST_F(Polygons, ReportCountsTotalsAndSums) {
  auto module = Module("RPReportPF", {7});
  const std::string candidates = dir.file("candidates.zyq");
  Give(module.get(), "InputD", candidates, 116, WriteTags(candidates, {{6, 0, ""}, {8, 0, ""}}));
  const std::string file = dir.file("report.txt");
  Set(module.get(), {{"attrib1", "Area"}, {"attrib2", "Missing"}, {"attrib3", "Name"}, {"fileName", file.c_str()}});
  IMPSetErrno(0);
  ASSERT_EQ(PFTExecute(FindProcessFunction("RPReportPF", ""), module.get(), nullptr), 1) << module->GetLog();
  const std::string report = ReadFile(file);
  EXPECT_NE(std::string(module->GetLog()).find(report), std::string::npos) << module->GetLog();
  const std::vector<std::string> lines = TextLines(report);
  ASSERT_EQ(lines.size(), 3u) << report;
  EXPECT_EQ(lines[0],
            "Polygon      Perim Neighb    N-Perim   Sh-Perim %ofPOI-sh Count  Ttl-Perim       Area       Name"
            "       Area-SUM       Name-SUM");
  // Both rows carry the count and total of 7's two reported neighbours,
  // and the sums over both.
  EXPECT_EQ(lines[1].substr(0, 74), "      7     100.00      6      80.00      30.00    30.00%     2      40.00");
  EXPECT_EQ(lines[2].substr(0, 74), "      7     100.00      8      37.07      10.00    10.00%     2      40.00");
  EXPECT_NE(lines[1].find("       2.50 O'Brien lake           7.00            N/A"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("       4.50          x           7.00            N/A"), std::string::npos) << lines[2];
}

}  // namespace pf_rpselect_test
