#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/containers.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace idxdraw_test {
namespace {

using layouttest::LayoutApp;

struct Shape {
  std::string text;
  std::vector<GDBVertex> paper;
};

struct Drawn {
  std::vector<Shape> shapes;
  double size = 0, widest = 0;
};

// A grid over the paper rectangle (20, 30) - (60, 70), drawn with a heading
// style in the font, read back on the paper.
Drawn DrawOn(LayoutApp& app, const char* font, double columnSpacing, double rowSpacing) {
  Drawn drawn;
  auto* rect = app.AddRect("Grid");
  rect->Generate(1);
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(rect->GetGenerationLayer());
  TYRNMapArea* area = rect->GetGenerationArea();
  RSTAbstract* rst = rect->GetRST();
  if (!layer || !area || !rst) return drawn;
  const char* made = nullptr;
  const int group = rst->CreateGroup("Index", -1, 1);
  CreateVectorTextStyle(rst, group, "", "Index Heading", 90280, 0, 0, 0, font, 2.0, 0, 0, 0, 0, "IdxHd", &made);
  const ARTStyle_t* style = rst->GetStyleByKey(made ? made : "IdxHd");
  double e[4];
  area->PaperToGeoref(20, 30, &e[0], &e[1]);
  area->PaperToGeoref(60, 70, &e[2], &e[3]);
  IDXCellGrid grid(e, columnSpacing * (e[2] - e[0]) / 40, rowSpacing * (e[3] - e[1]) / 40);
  GDBLayer_t* gdb = layer->GetGDBLayer();
  int before = -1;  // the rectangle's own shapes come first
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) before = id;
  VDS_t* dc = OMXCreateVDS();
  IDXIndex::DrawGrid(layer, area, dc, &grid, 1.0, 90230, 90280, &drawn.size, 1, 1, style, &drawn.widest, 1);
  OMXDestroyVDS(dc);
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    if (id <= before) continue;
    Shape shape;
    const char* text = layer->GetShapeText(id);
    shape.text = text ? text : "";
    int count = 0;
    const GDBVertex* ground = GDBGetVerticesRef(gdb, id, &count);
    for (int i = 0; i < count; ++i) {
      GDBVertex p{0, 0, 0};
      area->GeorefToPaper(ground[i].x, ground[i].y, &p.x, &p.y);
      shape.paper.push_back(p);
    }
    drawn.shapes.push_back(shape);
  }
  return drawn;
}

void OneCellGetsItsOutlineAndFourLabels() {
  LayoutApp app;
  const Drawn drawn = DrawOn(app, "Font 2", 40, 40);
  ASSERT_EQ(drawn.shapes.size(), 5u);
  EXPECT_EQ(drawn.shapes[0].paper.size(), 5u);  // the outline, no separator
  EXPECT_NEAR(drawn.shapes[0].paper[2].x, 60, 1e-6);
  EXPECT_NEAR(drawn.shapes[0].paper[2].y, 70, 1e-6);
  EXPECT_EQ(drawn.size, 2.0);
  std::vector<std::string> texts;
  for (size_t i = 1; i < drawn.shapes.size(); ++i) texts.push_back(drawn.shapes[i].text);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "A", "1", "1"}));
  // Below the grid by the label size and the offset, above it by the
  // offset; the row label centred on the row.
  EXPECT_NEAR(drawn.shapes[1].paper[0].y, 30 - (2.0 + 1.0), 1e-6);
  EXPECT_NEAR(drawn.shapes[2].paper[0].y, 70 + 1.0, 1e-6);
  EXPECT_NEAR(drawn.shapes[3].paper[0].y, 30 + (40 - 2.0) / 2, 1e-6);
  EXPECT_NEAR(drawn.shapes[4].paper[0].x, 60 + 1.0, 1e-6);
  EXPECT_LE(drawn.shapes[1].paper[0].x, 40);
  EXPECT_GT(drawn.shapes[1].paper[0].x, 20);
}

void OtherFontsPlaceLabelsAtSevenTenths() {
  LayoutApp app;
  const Drawn drawn = DrawOn(app, "Helvetica", 20, 20);
  // 2 x 2 cells: outline, one separator each way, and 8 labels.
  ASSERT_EQ(drawn.shapes.size(), 11u);
  EXPECT_EQ(drawn.size, 2.0);
  int lines = 0;
  for (const Shape& s : drawn.shapes) lines += s.paper.size() > 1;
  EXPECT_EQ(lines, 3);
  for (const Shape& s : drawn.shapes)
    if (s.text == "A" && s.paper[0].y < 30) EXPECT_NEAR(s.paper[0].y, 30 - (1.4 + 1.0), 1e-6);
}

TEST(IDXIndexDrawGrid, OutlineSeparatorsAndLabelsStandRoundTheGrid) {
  IN_FRESH_PROCESS([] {
    OneCellGetsItsOutlineAndFourLabels();
    OtherFontsPlaceLabelsAtSevenTenths();
  });
}

// The working table of a generation on the sheet's map: a code that two
// references share gives the second style the next free code.
TEST(IDXIndex, WorkingStylesTakeFreeCodes) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    struct Case {
      int32_t titleCode, thumbCode, thumbMadeAs;
    } cases[] = {{90200, 90200, 90270}, {90270, 90270, 90280}};
    for (const Case& c : cases) {
      IDXIndex index(app.map, app.area, nullptr, nullptr);
      EXPECT_EQ(index.title, "Town");  // the source area names the index
      index.titleStyle = {-1, c.titleCode};
      index.thumbStyle = {-1, c.thumbCode};
      ASSERT_EQ(index.LinkStylesToRST(), 1);
      ARTStyleList_t* list = index.GetWorkingRST()->GetREPStyleList();
      const ARTStyle_t* thumb = ARTGetStyleById(list, c.thumbMadeAs);
      ASSERT_NE(thumb, nullptr);
      EXPECT_STREQ(thumb->name, "Index Thumb");
      EXPECT_STREQ(ARTGetStyleById(list, c.titleCode)->name, "Index Title");
      EXPECT_EQ(index.thumbStyle.code, c.thumbCode);  // the reference keeps its code
      std::string font;
      double size = 0;
      IDXIndex::TextWidth(nullptr, ARTGetStyleById(list, 90210), &font, &size, "x");
      EXPECT_EQ(font, "Font 1");
      EXPECT_EQ(size, 1.5);
    }
  });
}

TEST(IDXIndex, SharedFieldNamesShowOnceAfterNone) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    const struct {
      const char* name;
      int type;
    } fields[2][3] = {{{"NAME", GDB_FIELD_STRING}, {"WIDTH", GDB_FIELD_DOUBLE}, {"IDS", GDB_FIELD_COUNTED_INT}},
                      {{"LANES", GDB_FIELD_INTEGER}, {"NAME", GDB_FIELD_STRING}, {"name", GDB_FIELD_STRING}}};
    for (const auto& layerFields : fields) {
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(
          app.map->FindLayerById(app.map->NewVectorLayer(app.area, "SURROUND", "Streets")));
      ASSERT_NE(layer, nullptr);
      ASSERT_NE(layer->GetGDBLayer(), nullptr);
      for (const auto& field : layerFields) GDBAddField(layer->GetGDBLayer(), field.name, field.type, nullptr);
      EXPECT_EQ(layer->GetArea(), app.area);
    }
    std::unique_ptr<XOMArray> all(app.map->GetVectorLayers());
    EXPECT_EQ(all ? all->GetCount() : -1, 2);
    IDXIndex index(app.map, app.area, nullptr, nullptr);
    // Both layers carry the shape fields and NAME; the counted list is no
    // attribute; the layer made the second "name" a name of its own.
    EXPECT_EQ(index.GetFieldNames(), (std::vector<std::string>{"None", "Angle", "REPCode", "TextString", "GroupId",
                                                               "NAME", "WIDTH", "LANES", "name_1"}));
  });
}

}  // namespace
}  // namespace idxdraw_test
