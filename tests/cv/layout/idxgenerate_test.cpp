// A street index generated from a small town: a few named streets on a
// 3 x 3 grid over a 90 x 60 mm area, their entries and cells, the grid and
// index areas made beside the area, and the viewer's cursor going to a
// picked street.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/containers.h"
#include "cv/layout/idxareainfo.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"
#include "ghostscript.h"
#include "glyphfont.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/pixmap.h"

namespace idxgenerate_test {
namespace {

using layouttest::LayoutApp;

struct Street {
  const char* text;
  double x, y;  // paper millimetres
  int river;    // drawn in the rivers' style, not indexed
};

// "Town": 90 x 60 mm at (20, 30) at 1:1000, its streets in a layer of a
// table with a street style and a river style, both text.
struct Town {
  LayoutApp app{0};
  RSTAbstract* table = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  int32_t streetCode = -1, riverCode = -1;
  std::string streetKey, riverKey;

  // Ground y runs up the sheet, or down it when flipped.
  explicit Town(const std::vector<Street>& streets, int flipped = 0) {
    RegisterOMXDevice();
    // "Font 1": every character a block 0.8 of the size wide and the size
    // high in an advance of the size, a blank 0.21 of it (vector glyphs are
    // drawn at 0.7 of their units).
    glyphfont::Glyphs glyphs;
    for (int c = 33; c < 256; ++c) glyphs[c] = {glyphfont::Box(0.1 / 0.7, 0, 0.9 / 0.7, 1 / 0.7)};
    glyphs[' '] = {};
    OMXFont_t* font = glyphfont::MemoryFont(glyphs);
    std::free(font->name);
    font->name = strdup("Font 1");
    if (flipped)
      app.area->SetGroundExtents(1000, 5060, 1090, 5000);
    else
      app.area->SetGroundExtents(1000, 5000, 1090, 5060);
    table = app.map->FindRSTById(app.map->NewRST(1, 0, 1));
    const int group = table->CreateGroup("Town", -1, 1);
    const char* made = nullptr;
    CreateVectorTextStyle(table, group, "", "Street names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "Street", &made);
    streetKey = made ? made : "Street";
    CreateVectorTextStyle(table, group, "", "River names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "River", &made);
    riverKey = made ? made : "River";
    streetCode = table->GetREPCodeByKey(streetKey.c_str());
    riverCode = table->GetREPCodeByKey(riverKey.c_str());
    layer = dynamic_cast<TYRNMapVectorLayer*>(
        app.map->FindLayerById(app.map->NewVectorLayer(app.area, "SURROUND", "Streets")));
    layer->SetRST(dynamic_cast<RST*>(table));
    for (const Street& s : streets) {
      double gx = 0, gy = 0;
      app.area->PaperToGeoref(s.x, s.y, &gx, &gy);
      const GDBVertex at{gx, gy, 0};
      const int id = layer->AddShape(-1, 1, &at, s.river ? riverKey.c_str() : streetKey.c_str(), 0);
      layer->SetShapeText(id, s.text, 1);
    }
  }

  // An index over the whole area with a 3 x 3 grid of 30 x 20 mm cells.
  std::unique_ptr<IDXIndex> Index(TYRNObject* viewer = nullptr) {
    std::unique_ptr<IDXIndex> index(new IDXIndex(app.map, app.area, viewer, nullptr));
    index->SetColumnSpacing(30);
    index->SetRowSpacing(20);
    index->BuildGrid();
    const int32_t codes[] = {streetCode, -1};
    index->SetRepCodeSelection(table->GetUniqueId(), codes);
    return index;
  }
};

// Cells of the grid: columns A to C from x 20, 50, 80; rows 1 to 3 from the
// top, y 90, 70, 50.
const std::vector<Street> kStreets = {
    {"Elm St", 60, 40, 0},    {"Rue\nde la Paix", 25, 85, 0}, {"Oak Ave", 95, 65, 0},
    {"Mill Race", 60, 60, 1}, {"Far Rd", 150, 40, 0},         {"Élan St", 30, 45, 0},
};

std::vector<std::string> Entries(IDXIndex& index) {
  std::vector<std::string> out;
  IDXItemList* list = index.GetEntries();
  for (int i = 0; list && i < list->GetCount(); ++i) {
    IDXIndexable* e = list->GetAt(i);
    out.push_back(std::string(e->GetName()) + (*e->GetCellRef() ? std::string("  ") + e->GetCellRef() : ""));
  }
  return out;
}

TEST(IDXIndexGenerate, StreetsBecomeEntriesWithTheirCells) {
  IN_FRESH_PROCESS([] {
    {
      // Rows count from the top of the sheet whichever way the ground runs.
      Town flipped(kStreets, 1);
      std::unique_ptr<IDXIndex> index = flipped.Index();
      index->IndexBuildShapeId();
      EXPECT_EQ(Entries(*index)[2], "Elm St  B 3");
    }
    Town town(kStreets);
    std::unique_ptr<IDXIndex> index = town.Index();
    ASSERT_EQ(index->GetAreaInfo()->layerNames, std::vector<std::string>{town.layer->GetNameRef()});
    ASSERT_NE(index->GetGrid(), nullptr);
    EXPECT_EQ(index->GetGrid()->GetColumnCount(), 3);
    EXPECT_EQ(index->GetGrid()->GetRowCount(), 3);
    index->IndexBuildShapeId();
    // The river is no street, the far road lies off the grid; the two lines
    // of a label are one name; accents sort with their letter.
    EXPECT_EQ(Entries(*index), (std::vector<std::string>{"E", "\xC9lan St  A 3", "Elm St  B 3", "O", "Oak Ave  C 2",
                                                         "R", "Rue de la Paix  A 1"}));
    index->AddWord("Rue", 0);
    index->ApplyPrefixes();
    EXPECT_EQ(Entries(*index), (std::vector<std::string>{"D", "de la Paix, Rue  A 1", "E", "\xC9lan St  A 3",
                                                         "Elm St  B 3", "O", "Oak Ave  C 2"}));
    // Rows lettered and columns numbered: the row's letter comes first.
    index->SetRowsNumbered(0);
    index->SetColumnsNumbered(1);
    index->BuildGrid();
    EXPECT_EQ(Entries(*index)[4], "Elm St  C 2");
    // A grid over the left column only indexes the streets there.
    const double left[4] = {20, 30, 50, 90};
    index->SetGridExtents(left);
    EXPECT_EQ(index->GetGrid()->GetColumnCount(), 1);
    index->IndexBuildShapeId();
    // The accented initial stands under its letter.
    EXPECT_EQ(Entries(*index), (std::vector<std::string>{"E", "\xC9lan St  C 1", "R", "Rue de la Paix  A 1"}))
        << "rows lettered, columns numbered";
    const double all[4] = {20, 30, 110, 90};
    index->SetGridExtents(all);
    // An excluded name is no entry.
    index->AddWord("Oak Ave", 1);
    index->IndexBuildShapeId();
    EXPECT_EQ(Entries(*index).size(), 5u);
  });
}

// The chosen field's value follows the name: a real with three decimals
// or as an integer, an integer, a text without its blanks, or nothing.
TEST(IDXIndexGenerate, EntriesCarryTheChosenFieldsValue) {
  IN_FRESH_PROCESS([] {
    Town town({{"Elm St", 60, 40, 0}});
    GDBLayer_t* gdb = town.layer->GetGDBLayer();
    GDBAddField(gdb, "WIDTH", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(gdb, "LANES", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(gdb, "KIND", GDB_FIELD_STRING, nullptr);
    const int id = GDBGetFirst(gdb);
    GDBField value;
    value.d = 7.5;
    GDBSetFieldValue(gdb, id, GDBGetFieldIndex(gdb, "WIDTH"), value);
    value.i = 2;
    GDBSetFieldValue(gdb, id, GDBGetFieldIndex(gdb, "LANES"), value);
    value.s = const_cast<char*>("  main ");
    GDBSetFieldValue(gdb, id, GDBGetFieldIndex(gdb, "KIND"), value);
    std::unique_ptr<IDXIndex> index = town.Index();
    struct Case {
      const char* field;
      int asInteger;
      const char* attribute;
    } cases[] = {{"None", 0, ""}, {"WIDTH", 0, "7.500"}, {"WIDTH", 1, "7"}, {"LANES", 0, "2"}, {"KIND", 0, "main"}};
    const std::vector<std::string>& names = index->GetFieldNames();
    for (const Case& c : cases) {
      const int at = static_cast<int>(std::find(names.begin(), names.end(), c.field) - names.begin());
      ASSERT_LT(at, static_cast<int>(names.size())) << c.field;
      index->SetAttributeIndex(at);
      index->SetAttributeFormat(c.asInteger);
      index->IndexBuildShapeId();
      ASSERT_NE(index->GetEntries(), nullptr);
      EXPECT_STREQ(index->GetEntries()->GetAt(1)->GetAttribute(), c.attribute) << c.field << " " << c.asInteger;
    }
  });
}

TEST(IDXIndexGenerate, NewAreasAreNumberedAfterTheLastOfTheirName) {
  IN_FRESH_PROCESS([] {
    struct Case {
      std::vector<const char*> earlier;
      const char* next;
    } cases[] = {
        {{"Indexation on Town", "Indexation on Town(3)"}, "Indexation on Town(4)"},
        {{"indexation on town"}, "Indexation on Town(2)"},
        {{}, "Indexation on Town"},
    };
    for (const Case& c : cases) {
      LayoutApp app(0);
      const double paper[4] = {150, 30, 170, 50}, ground[4] = {0, 20, 20, 0};
      for (const char* name : c.earlier) app.map->CreateArea(paper, ground, 1000, name);
      IDXIndex index(app.map, app.area, nullptr, nullptr);
      EXPECT_EQ(index.NextAreaName("Indexation"), c.next);
    }
  });
}

// The shapes of a generated layer: texts and lines in paper millimetres.
using Drawn = layouttest::PaperShape;
std::vector<Drawn> ShapesOf(TYRNMapVectorLayer* layer, TYRNMapArea* area) {
  return layouttest::PaperShapesOf(layer->GetGDBLayer(), area);
}

TEST(IDXIndexGenerate, TheIndexAndItsGridStandBesideTheArea) {
  IN_FRESH_PROCESS([] {
    std::vector<Street> streets = kStreets;
    streets.push_back({"Boulevard of the Remarkably Long and Winding Names of Old Town", 85, 35, 0});
    Town town(streets);
    std::unique_ptr<IDXIndex> index = town.Index();
    index->SetColumnCount(12);
    ASSERT_EQ(index->Generate(), 1);
    EXPECT_EQ(index->columnCount, 2) << "5 streets, 12 columns asked";
    ASSERT_NE(index->GetIndexArea(), nullptr);
    EXPECT_STREQ(index->GetIndexArea()->GetDescription(), "Indexation on Town");
    EXPECT_STREQ(index->GetGridArea()->GetDescription(), "Index Grid on Town");
    EXPECT_EQ(index->GetIndexArea()->GetPriority(), town.app.area->GetPriority() + 10);
    // The index stands right of the grid and its labels.
    const ANCRect grid = index->GetGridArea()->GetPaperRect(), block = index->GetIndexArea()->GetPaperRect();
    EXPECT_LT(grid.x0, 20);
    EXPECT_GT(grid.x1, 110);
    EXPECT_NEAR(block.x0, grid.x1, 1e-6);

    const std::vector<Drawn> shapes = ShapesOf(index->GetIndexLayer(), index->GetIndexArea());
    auto find = [&](const std::string& text) {
      for (const Drawn& d : shapes)
        if (d.text == text) return &d;
      return static_cast<const Drawn*>(nullptr);
    };
    ASSERT_NE(find("Town"), nullptr) << "the title";
    const Drawn* elm = find("Elm St ");
    const Drawn* cell = find("B 3");
    ASSERT_NE(elm, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->paper[0].y, elm->paper[0].y, 1e-6) << "the cell on the name's line";
    EXPECT_GT(cell->paper[0].x, elm->paper[0].x + 20);
    // One dotted leader per one-line entry with a cell; the long name
    // takes two lines and gets none.
    int leaders = 0;
    for (const Drawn& d : shapes) leaders += d.key == std::to_string(IDXIndex::kDelimiterCode);
    EXPECT_EQ(leaders, 4);
    // The long name is broken into two lines, its cell on the second.
    const Drawn* boulevard = find("Boulevard of the Remarkably Long\nand Winding Names of Old Town");
    const Drawn* c3 = find("C 3");
    ASSERT_NE(boulevard, nullptr);
    ASSERT_NE(c3, nullptr);
    EXPECT_NEAR(boulevard->paper[0].y - c3->paper[0].y, 1.5 + 1.5, 1e-6);
    // The grid letters over the middle of their columns.
    const std::vector<Drawn> labels = ShapesOf(index->GetGridLayer(), index->GetGridArea());
    int letters = 0;
    for (const Drawn& d : labels)
      if (d.text == "B") {
        ++letters;
        EXPECT_NEAR(d.paper[0].x, 65 - 0.5 * 1.0, 1.0);
      }
    EXPECT_EQ(letters, 2);
    ASSERT_EQ(index->GetIndexArea()->GetChildCount("IDXSrcArea", nullptr), 1);
    // The link is stored by the source area's name and found by it again.
    IDXSrcArea* link = nullptr;
    for (int i = 0; i < index->GetIndexArea()->GetChildCount() && !link; ++i)
      link = dynamic_cast<IDXSrcArea*>(index->GetIndexArea()->GetChild(i));
    ASSERT_NE(link, nullptr);
    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(link->Serialize(&tree), 1);
    EXPECT_STREQ(tree.GetChildAsString("Src_Area_Name"), "Town");
    auto* restored = dynamic_cast<IDXSrcArea*>(IDXSrcArea::Create(index->GetIndexArea(), "IDXSrcArea", &tree));
    ASSERT_NE(restored, nullptr);
    restored->PostDeserializeChildren(&tree);
    EXPECT_EQ(restored->GetSourceArea(town.app.map), town.app.area);
    EXPECT_EQ(restored->GetSourceArea(nullptr), nullptr);
    restored->DestroyNow();
  });
}

// The runs of dark pixels along the row at y (millimetres from the foot of
// the page), as (first, last) pixel centres in millimetres; runs less than
// half a millimetre apart are one.
std::vector<std::pair<double, double>> InkRuns(const ghostscript::Picture& picture, double y) {
  std::vector<std::pair<double, double>> runs;
  const int row = picture.height - 1 - static_cast<int>(y * 10);
  for (int column = 0; row >= 0 && row < picture.height && column < picture.width; ++column) {
    const size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
    if (static_cast<unsigned char>(picture.pixels[at]) > 128) continue;
    const double mm = (column + 0.5) / 10;
    if (runs.empty() || mm - runs.back().second > 0.5)
      runs.push_back({mm, mm});
    else
      runs.back().second = mm;
  }
  return runs;
}

// The same down the column at x, as (lowest, highest) millimetres from the
// foot of the page.
std::vector<std::pair<double, double>> InkRunsUp(const ghostscript::Picture& picture, double x) {
  std::vector<std::pair<double, double>> runs;
  const int column = static_cast<int>(x * 10);
  for (int row = picture.height - 1; column >= 0 && column < picture.width && row >= 0; --row) {
    const size_t at = (static_cast<size_t>(row) * picture.width + column) * 3;
    if (static_cast<unsigned char>(picture.pixels[at]) > 128) continue;
    const double mm = (picture.height - 1 - row + 0.5) / 10;
    if (runs.empty() || mm - runs.back().second > 0.5)
      runs.push_back({mm, mm});
    else
      runs.back().second = mm;
  }
  return runs;
}

// Printed through the output-device layer and read back by Ghostscript at
// 10 px/mm: the column letters stand over the middle of their cells, the
// row numbers beside the middle of their rows, and
// each street's name starts the column's line that its cell reference
// ends.
TEST(IDXIndexGenerate, ThePrintedIndexShowsNamesCellsAndGridHeadings) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    Town town(kStreets);
    std::unique_ptr<IDXIndex> index = town.Index();
    ASSERT_EQ(index->Generate(), 1);
    const std::string extra = "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA";
    const std::string heading = std::to_string(IDXIndex::kHeadingCode), text = std::to_string(IDXIndex::kTextCode);
    TYRNMapVectorLayer* gridLayer = index->GetGridLayer();
    layouttest::PrintStyledShapes(index->GetGridArea(), gridLayer->GetGDBLayer(), gridLayer->GetIndirectRST(),
                                  town.app.dir.file("grid.eps"),
                                  [&](const std::string& key) { return key == heading; });
    const ghostscript::Picture grid =
        ghostscript::Render(town.app.dir.file("grid.eps"), town.app.dir.file("grid.ppm"), 254, extra);
    // The letters 1.5 mm above the grid's top at y 90, 2 mm high.
    const std::vector<std::pair<double, double>> letters = InkRuns(grid, 92.5);
    ASSERT_EQ(letters.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((letters[i].first + letters[i].second) / 2, 35 + 30 * i, 0.2) << i;
    // The numbers 1.5 mm right of the grid's right edge at x 110, down the
    // rows from the top: 90 to 70, 70 to 50, 50 to 30.
    const std::vector<std::pair<double, double>> numbers = InkRunsUp(grid, 112.5);
    ASSERT_EQ(numbers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((numbers[i].first + numbers[i].second) / 2, 40 + 20 * i, 0.2) << i;

    TYRNMapVectorLayer* indexLayer = index->GetIndexLayer();
    layouttest::PrintStyledShapes(index->GetIndexArea(), indexLayer->GetGDBLayer(), indexLayer->GetIndirectRST(),
                                  town.app.dir.file("index.eps"), [&](const std::string& key) { return key == text; });
    const ghostscript::Picture page =
        ghostscript::Render(town.app.dir.file("index.eps"), town.app.dir.file("index.ppm"), 254, extra);
    for (const char* street : {"Elm St ", "Oak Ave "}) {
      const std::vector<Drawn> shapes = ShapesOf(indexLayer, index->GetIndexArea());
      const Drawn* name = nullptr;
      for (const Drawn& d : shapes)
        if (d.text == street) name = &d;
      ASSERT_NE(name, nullptr) << street;
      const std::vector<std::pair<double, double>> line = InkRuns(page, name->paper[0].y + 0.75);
      ASSERT_GE(line.size(), 2u) << street;
      // Glyphs leave a tenth of the 1.5 mm size on either side; the
      // column's inner width is 45 mm.
      EXPECT_NEAR(line.front().first, name->paper[0].x + 0.15, 0.2) << street;
      EXPECT_NEAR(line.back().second, name->paper[0].x + 45 - 0.15, 0.2) << street;
      EXPECT_GT(line.back().first - line.front().second, 20) << street << ": the cell apart from the name";
    }
  });
}

TEST(IDXIndexGenerate, NothingToIndexGeneratesNothing) {
  IN_FRESH_PROCESS([] {
    Town town({{"Far Rd", 150, 40, 0}});
    std::unique_ptr<IDXIndex> index = town.Index();
    const int areas = town.app.map->GetAreaCount(), tables = town.app.map->GetRSTCount();
    EXPECT_EQ(index->Generate(), 0);
    EXPECT_EQ(town.app.map->GetAreaCount(), areas);
    // A heading style that cannot be had: nothing is made.
    Town unstyled({{"Elm St", 60, 40, 0}});
    std::unique_ptr<IDXIndex> bare = unstyled.Index();
    bare->headingStyle = {unstyled.table->GetUniqueId(), 4711};
    const int before = unstyled.app.map->GetAreaCount(), rsts = unstyled.app.map->GetRSTCount();
    EXPECT_EQ(bare->Generate(), 0);
    EXPECT_EQ(unstyled.app.map->GetAreaCount(), before);
    EXPECT_EQ(unstyled.app.map->GetRSTCount(), rsts);
    EXPECT_EQ(town.app.map->GetRSTCount(), tables);
    // One street: one column.
    Town one({{"Elm St", 60, 40, 0}});
    std::unique_ptr<IDXIndex> single = one.Index();
    single->SetColumnCount(12);
    ASSERT_EQ(single->Generate(), 1);
    EXPECT_EQ(single->columnCount, 1);
  });
}

TEST(IDXIndexGenerate, APickedEntryMovesTheCursorToItsStreet) {
  IN_FRESH_PROCESS([] {
    Town town(kStreets);
    TYRNWUXViewHooks seams{};
    seams.createDefaultStrategy = [](TYRNWUXView* view) { return new TYRNObject(view, "Default Strategy"); };
    seams.refreshStrategy = [](TYRNObject*, XOMRect*, int) { return 1; };
    const TYRNWUXViewHooks former = TYRNSetWUXViewHooks(&seams);
    auto* pixmap = new WUXPixmap(nullptr, "ViewP", wuxXSize, 300, wuxYSize, 200, wuxEnd);
    auto* view = new TYRNWUXView(nullptr, "View", town.app.map, nullptr, pixmap, -1, -1);
    Pump();
    {
      std::unique_ptr<IDXIndex> index = town.Index(view);
      index->SetVerificationMode(1);
      ASSERT_EQ(index->Generate(), 1);
      TYRNMapArea* generated = index->GetIndexArea();
      // An index of the generated index: its entries still stand in Town.
      IDXIndex second(town.app.map, generated, view, nullptr);
      second.SetVerificationMode(1);
      auto* list = new IDXItemList();
      for (int i = 0; i < index->GetEntries()->GetCount(); ++i)
        if (auto* item = dynamic_cast<IDXIndexItem*>(index->GetEntries()->GetAt(i)))
          if (std::string(item->GetClassName()) == "IDXIndexItem") list->AddCopy(*item);
      second.SetEntries(list);
      struct Case {
        IDXIndex* index;
        const char* street;
      } cases[] = {{index.get(), "Elm St"}, {&second, "Oak Ave"}};
      for (const Case& c : cases) {
        int at = -1;
        for (int i = 0; i < c.index->GetEntries()->GetCount(); ++i)
          if (std::string(c.index->GetEntries()->GetAt(i)->GetName()) == c.street) at = i;
        ASSERT_GE(at, 0) << c.street;
        c.index->GoToEntry(at);
        double x = 0, y = 0;
        view->GetCursor()->GetPosition(&x, &y);
        const Street* s = nullptr;
        for (const Street& k : kStreets)
          if (std::string(k.text) == c.street) s = &k;
        EXPECT_NEAR(x, s->x, 1e-6) << c.street;
        EXPECT_NEAR(y, s->y, 1e-6) << c.street;
        int px = 0, py = 0;
        EXPECT_EQ(view->GetCursor()->GetPixmapPosition(&px, &py), 1) << "the street in sight";
      }
      // Without go-to the cursor stays.
      second.SetVerificationMode(0);
      second.GoToEntry(0);
      double x = 0, y = 0;
      view->GetCursor()->GetPosition(&x, &y);
      EXPECT_NEAR(x, 95, 1e-6);
    }
    view->DestroyNow();
    pixmap->DestroyNow();
    Pump();
    TYRNSetWUXViewHooks(&former);
  });
}

}  // namespace
}  // namespace idxgenerate_test
