// The legend: built from the map's tables and layers, laid out in columns,
// changed through clones, stored and read back, and kept as a quick style.
#include "cv/layout/srdlegend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/nls.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/rst.h"
#include "ghostscript.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdlegend_test {
namespace {

using layouttest::LayoutApp;

// The default legend of the surround with the given number of columns.
SRDLegend* AddLegend(LayoutApp& app, int columns = 5, int alignOnTop = 1, int titleOnTop = 1) {
  // The rows are there as soon as this helper returns, with no further build step. A test that
  // wants rows from the map must therefore prepare the tables, layers and shapes before calling
  // it. With a bare map only the root section's row exists.
  auto* legend = new SRDLegend(app.surround, "@@Legend", app.surround->GetRST(), "Legend of the town", 1, titleOnTop,
                               0.5, SRDMillimeters(), 0, columns, alignOnTop, 1, 15.0, 0.0, 1, 0, 2, 0, 1, 1, 2, 4);
  app.surround->AddSurroundElement(legend);
  return legend;
}

// A map table "Town styles" of a vector layer in the area: the group
// "Transport" with a line, an area and a point style that the layer's
// shapes use, and the group "Spare" whose style no shape uses.
struct TownData {
  // Both pointers stay null until the step that fills them has succeeded, so a test checks table
  // for null before relying on the data.
  TYRNMapVectorLayer* layer = nullptr;
  RSTAbstract* table = nullptr;
};

// With withShapes 0 the table and its styles are made but nothing on the map uses them. Tests that
// add their own rows use this, so that no Transport section gets in the way. If the new layer
// isn't found as a vector layer, the result comes back early with a null table.
TownData AddTownData(LayoutApp& app, int withShapes = 1) {
  TownData data;
  const int id = app.map->NewVectorLayer(app.area, nullptr, "Town data");
  data.layer = dynamic_cast<TYRNMapVectorLayer*>(app.map->FindLayerById(id));
  if (!data.layer) return data;
  // One table is given both to the map and to the layer. The legend can meet the same styles twice
  // this way, and the tests expect each of them to give a single row.
  auto* own = new RSTIndirect(1, "Town styles", 0);
  app.map->AddRST(own);
  data.layer->SetRST(own);
  data.table = own;
  RSTAbstract* t = data.table;
  // The order of creation matters: groups and styles come out in the legend in table order, so
  // Transport must precede Spare, and Road, Park and Well must follow one another like this for
  // the row numbers used below.
  const int transport = t->CreateGroup("Transport", -1, 1);
  const int spare = t->CreateGroup("Spare", -1, 1);
  const char* made = nullptr;
  CreateSolidLineStyle(t, transport, "Transport", "Road", 10, 200, 0, 0, 0.5, 0, "Road", &made);
  CreatePolygonFillStyle(t, transport, "Transport", "Park", 10, 0, 160, 0, "Park", &made);
  CreatePointSymbolStyle(t, transport, "Transport", nullptr, 1, "Well", 10, 0, 0, 200, 0, "Well", &made);
  CreateSolidLineStyle(t, spare, "Spare", "Footpath", 10, 90, 90, 90, 0.2, 0, "Footpath", &made);
  if (!withShapes) return data;
  // The shapes name their style by key, and these keys are what makes the group Transport count as
  // used. Footpath gets no shape, which leaves Spare unused.
  const GDBVertex road[2] = {{1010, 5010, 0}, {1050, 5040, 0}};
  // The area is a closed ring, so the fifth vertex repeats the first.
  const GDBVertex park[5] = {{1020, 5020, 0}, {1030, 5020, 0}, {1030, 5030, 0}, {1020, 5030, 0}, {1020, 5020, 0}};
  const GDBVertex well{1060, 5060, 0};
  data.layer->AddShape(-1, 2, road, "Road", 0);
  data.layer->AddShape(-1, 5, park, "Park", 0);
  data.layer->AddShape(-1, 1, &well, "Well", 0);
  return data;
}

// A flat picture of a legend row. Kind and text joined give short strings such as "STransport" or
// "IRoad" that can be compared in one step.
struct Row {
  std::string kind;  // "S" section or "I" item
  std::string text;  // a section's title, an item's description
};

// Reads the rows in index order, which runs from a section to its items. A section without a title
// object gives an empty text, and a row that is neither a section nor an item gets the kind "?",
// so that it shows up in a comparison instead of being dropped.
std::vector<Row> Rows(SRDInfoCont* legend) {
  std::vector<Row> rows;
  for (int i = 0; i < legend->GetRowCount(); ++i) {
    SRDRowItem* row = legend->GetRow(i);
    if (auto* section = dynamic_cast<SRDSection*>(row))
      rows.push_back({"S", section->GetSectionTitle() ? section->GetSectionTitle()->GetText() : ""});
    else if (auto* item = dynamic_cast<SRDLegendItem*>(row))
      rows.push_back({"I", item->GetDescription()});
    else
      rows.push_back({"?", ""});
  }
  return rows;
}

// A shape of the legend's layer on the paper.
using Shape = layouttest::PaperShape;

// The element must have been generated first, since its generation layer and area are used here
// without a check. The result is a snapshot: shapes made by a later Generate need a new call.
std::vector<Shape> Shapes(SRDObject* element) {
  return layouttest::PaperShapesOf(element->GetGenerationLayer()->GetGDBLayer(), element->GetGenerationArea());
}

// Answers the first shape with exactly this text, or null. The pointer leads into the given
// vector, so the vector must outlive it and must not be changed meanwhile; for that reason callers
// keep the shapes in a local variable rather than passing a temporary.
const Shape* FindText(const std::vector<Shape>& shapes, const std::string& text) {
  for (const Shape& s : shapes)
    if (s.text == text) return &s;
  return nullptr;
}

// ------------------------------------------------------------------ styles

TEST(SRDLegend, TheLegendsStylesAndSettings) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    RSTAbstract* rst = app.surround->GetRST();
    // Counted before the legend exists, so the later comparison shows that making the legend added
    // styles to the surround's table.
    const int before = rst->GetNumREPStyles();
    SRDLegend* legend = AddLegend(app);
    EXPECT_EQ(CreateLegendStyles(nullptr, legend), -1);
    EXPECT_EQ(CreateLegendStyles(rst, nullptr), -1);
    EXPECT_GT(rst->GetNumREPStyles(), before);
    // The legend keeps the group its maker answered.
    EXPECT_STREQ(rst->GetGroupNameById(legend->GetRSTGroup()), "@@Legend");
    std::string frame;
    // The short code is only the legend's own name for a style. GetREPStyleKey translates it to
    // the key under which the table holds the style, and only that real key may be passed to
    // StyleExists.
    ASSERT_TRUE(legend->GetREPStyleKey("LgdShapeBrd", &frame));
    EXPECT_TRUE(rst->StyleExists(frame.c_str()));
    for (const char* key : {"LgdLftTtle", "LgdCtrTtle", "LgdRgtTtle", "LgdJstTtle", "LgdBorder"}) {
      std::string real;
      EXPECT_TRUE(legend->GetREPStyleKey(key, &real) && rst->StyleExists(real.c_str())) << key;
    }
    const int styles = rst->GetNumREPStyles();
    EXPECT_EQ(CreateLegendStyles(nullptr, legend), -1);
    EXPECT_EQ(rst->GetNumREPStyles(), styles) << "nothing made without a table";
    // A second legend finds the code taken and keeps the group it got.
    SRDLegend* second = AddLegend(app);
    EXPECT_NE(second->GetRSTGroup(), -1);
    // Group names may repeat while ids may not: both legends own a group called "@@Legend", so a
    // group has to be told apart by its id.
    EXPECT_NE(second->GetRSTGroup(), legend->GetRSTGroup());
    EXPECT_STREQ(rst->GetGroupNameById(second->GetRSTGroup()), "@@Legend");

    // Making the legend may have left flags set. Clearing them first ties the next checks to the
    // one setter call between them: writing the value already held changes nothing, while a new
    // value marks the legend as changed and in need of generation.
    legend->ClearAllFlags();
    legend->SetDrawShapeBorder(legend->GetDrawShapeBorder());
    EXPECT_FALSE(legend->IsChanged());
    legend->SetDrawShapeBorder(0);
    EXPECT_TRUE(legend->IsChanged() && legend->NeedsRegeneration());
  });
}

// ------------------------------------------------------------------ clones

TEST(SRDCloneItem, ChangeStatesFollowTheTable) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app);
    SRDSection* root = legend->GetRootSection();
    ASSERT_NE(root, nullptr);
    struct Case {
      int start;
      int asked;
      int want;
    };
    // Each entry reads start, asked, want. State 1 absorbs 3 and 4, so a new item that is then
    // edited or moved is still just new. States 3 and 4 join into 5 in either order, and 5 keeps
    // absorbing 4. Asking for 1, 2, 5 or 0 replaces what was there in the cases listed.
    const Case cases[] = {{0, 1, 1}, {4, 1, 1}, {1, 3, 1}, {4, 3, 5}, {0, 3, 3}, {1, 4, 1},
                          {3, 4, 5}, {5, 4, 5}, {0, 4, 4}, {2, 5, 5}, {4, 2, 2}, {5, 0, 0}};
    // The probe has neither an original table nor a key, as only its state is looked at and
    // nothing is drawn.
    auto* item = new SRDLegendItem(root, "Probe", legend, nullptr, nullptr);
    for (const Case& c : cases) {
      // Without this reset the start value would be merged with the previous result. The third
      // case leaves 1, and 1 followed by the fourth case's start of 4 stays 1, so asking for 3
      // would answer 1 instead of the wanted 5.
      item->SetChangeState(0, nullptr);
      item->SetChangeState(c.start, nullptr);
      item->SetChangeState(c.asked, root);
      EXPECT_EQ(item->GetChangeState(), c.want) << c.start << " then " << c.asked;
    }
  });
}

// The kinds of the row events a section sent.
std::vector<int> gRowEvents;
// Other event types fail the cast and are ignored. The vector is not cleared anywhere, so the
// exact comparison below holds only while nothing else in the same process has recorded events.
void RowEventCB(XOMEvent* event) {
  if (auto* row = dynamic_cast<SRDLegendElementCreatedEvent*>(event)) gRowEvents.push_back(row->ChangeKind);
}

TEST(SRDCloneItem, ApplyTakesTheClonesValuesAndCancelDropsThem) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TownData data = AddTownData(app);
    ASSERT_NE(data.table, nullptr);
    SRDLegend* legend = AddLegend(app);
    SRDSection* root = legend->GetRootSection();
    // Registered on the root before anything is added, so both additions are seen. With
    // EvImmediate the list is already filled when the adding call returns, and the check needs no
    // Pump.
    root->AddCallback(SRDLegendElementCreatedEvent::Code, RowEventCB, EvImmediate, nullptr, nullptr);
    SRDSection* other = root->AddNewDfltSection("Other", 1);
    ASSERT_NE(other, nullptr);
    // Settles the new section, so that it is an ordinary, committed target for the moves further
    // down.
    other->ApplyAllChanges();
    SRDLegendItem* item = root->AddNewDfltLegendItem(data.table, "Road");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetChangeState(), SRDCloneItem::kCreated);
    EXPECT_EQ(item->GetDescription(), "Road");
    EXPECT_EQ(gRowEvents, (std::vector<int>{2, 3})) << "a section, then an item added";
    // The item draws with its own copy of the original style.
    EXPECT_TRUE(app.surround->GetRST()->StyleExists(item->GetKey().c_str()));
    item->ApplyAllChanges();

    // Editing works on a clone: setters called on it leave the original alone until
    // ApplyAllChanges takes the values over or CancelAllChanges drops them. Both ways end with no
    // clone and the state 0.
    auto* clone = dynamic_cast<SRDLegendItem*>(item->Clone());
    ASSERT_NE(clone, nullptr);
    // A copy's key is made again from its originals.
    EXPECT_EQ(clone->GetKey(), "Cp_Town styles:Road");
    EXPECT_EQ(item->Clone(), clone) << "one clone while it lives";
    EXPECT_TRUE(clone->IsClone());
    // The new text is visible on the clone alone at this point, which the next line proves by
    // reading the original.
    clone->SetDescription("Main road");
    EXPECT_EQ(item->GetDescription(), "Road");
    item->ApplyAllChanges();
    EXPECT_EQ(item->GetDescription(), "Main road");
    EXPECT_EQ(item->GetChangeState(), 0);
    EXPECT_EQ(item->GetClone(), nullptr);

    // The same edit as before, but cancelled. The original must keep "Main road", the value
    // applied last, and not fall back to the first text "Road".
    dynamic_cast<SRDLegendItem*>(item->Clone())->SetDescription("Lane");
    item->CancelAllChanges();
    EXPECT_EQ(item->GetDescription(), "Main road");
    EXPECT_EQ(item->GetClone(), nullptr);
    EXPECT_EQ(item->GetChangeState(), 0);

    // A recorded move without a clone stays where it is; with one it moves.
    item->SetChangeState(SRDCloneItem::kMoved, other);
    item->ApplyAllChanges();
    EXPECT_EQ(item->GetParent(), root);
    // The returned clone isn't needed. Its mere existence is what lets the same recorded move take
    // effect this time.
    item->Clone();
    item->SetChangeState(SRDCloneItem::kMoved, other);
    item->ApplyAllChanges();
    EXPECT_EQ(item->GetParent(), other);

    // A clone whose original goes first goes with it.
    auto* section = root->AddNewDfltSection("Doomed", 1);
    // The clone is placed among the root's children beside its original, which is why the loops
    // below can count clones there.
    SRDCloneItem* sectionClone = section->Clone();
    ASSERT_NE(sectionClone, nullptr);
    int clones = 0;
    // IsClone gives 1 or 0 and is added up directly. The item's clone is gone by now, so the only
    // one left to count is that of "Doomed".
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (auto* c = dynamic_cast<SRDCloneItem*>(root->GetChild(i))) clones += c->IsClone();
    EXPECT_EQ(clones, 1);
    section->DestroyNow();
    clones = 0;
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (auto* c = dynamic_cast<SRDCloneItem*>(root->GetChild(i))) clones += c->IsClone();
    EXPECT_EQ(clones, 0);

    // Applying a deleted item destroys it.
    const int rows = legend->GetRowCount();
    // Removing only marks the item as deleted and leaves it alive, so its state can still be read.
    // The row disappears once the change is applied and the pending events have been pumped; after
    // that the pointer must not be used.
    other->RemoveLegendItem(item);
    EXPECT_EQ(item->GetChangeState(), SRDCloneItem::kDeleted);
    item->ApplyAllChanges();
    Pump();
    EXPECT_EQ(legend->GetRowCount(), rows - 1);

    // The row index of a live row stays within the rows.
    other->SetRowIndex(legend->GetRowCount());
    // Valid indices run from 0 to the row count minus one. An index equal to the count is already
    // outside and is stored as -1, meaning no row.
    EXPECT_EQ(other->GetRowIndex(), -1);
    other->SetRowIndex(0);
    EXPECT_EQ(other->GetRowIndex(), 0);
  });
}

// ---------------------------------------------------------------- sections

TEST(SRDSection, SettersClampAndKeepTheirPairsEqual) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app);
    SRDSection* root = legend->GetRootSection();
    SRDSection* section = root->AddNewDfltSection("Roads", 1);
    section->SetIndentLeft(2.0);
    section->SetIndentRight(4.0);
    // Switching the pairing on copies the left value to the right: 2 and 4 become 2 and 2. The
    // right indent's own value is lost.
    section->SetKeepIndentEqual(1);
    EXPECT_DOUBLE_EQ(section->GetIndentLeft(), 2.0);
    EXPECT_DOUBLE_EQ(section->GetIndentRight(), 2.0);
    // Values out of range are pulled to the nearest limit and not refused: a width of 150 becomes
    // 100, and a left indent of -3 becomes 0.
    section->SetSymbolWidth(150);
    EXPECT_DOUBLE_EQ(section->GetSymbolWidth(), 100);
    section->SetIndentLeft(-3);
    EXPECT_DOUBLE_EQ(section->GetIndentLeft(), 0);
    section->SetIndentLeft(3);
    SRDSection* sub = section->AddNewDfltSection("Minor roads", 1);
    sub->SetIndentLeft(1.5);
    // The total adds up the chain of parents: 1.5 of its own, 3 from "Roads" and whatever the root
    // has. The root's part is asked for rather than written down, so a changed default does not
    // break the test.
    EXPECT_DOUBLE_EQ(sub->GetTotalIndentLeft(), 1.5 + 3 + root->GetIndentLeft());
    // A unit name that is not known falls back to millimetres, given in the language of the
    // lookup.
    sub->SetUnits("Furlongs of fancy");
    EXPECT_EQ(sub->GetUnits(), NLSLookup("@@Millimeters"));

    // A new section takes the root's clone when there is one.
    auto* rootClone = dynamic_cast<SRDSection*>(root->Clone());
    ASSERT_NE(rootClone, nullptr);
    // The value is set on the root's clone only. The root still has its old spacing, so a new
    // section showing 7.5 can have it from nowhere but the clone.
    rootClone->SetInterSpacing(7.5);
    EXPECT_NE(root->GetInterSpacing(), 7.5);
    SRDSection* fresh = root->AddNewDfltSection("Rivers", 1);
    EXPECT_DOUBLE_EQ(fresh->GetInterSpacing(), 7.5);
    EXPECT_EQ(fresh->GetSectionTitle()->GetText(), "Rivers");
    EXPECT_EQ(fresh->GetChangeState(), SRDCloneItem::kCreated);

    // Titles, delimiters and columns.
    SRDSectionTitle* title = fresh->GetSectionTitle();
    title->SetSpacingAbove(2.0);
    title->SetSpacingBelow(1.0);
    // As with the indents, one side wins: the spacing above, 2.0, replaces the 1.0 below.
    title->SetKeepSpacingEqual(1);
    EXPECT_DOUBLE_EQ(title->GetSpacingBelow(), 2.0);
    EXPECT_DOUBLE_EQ(title->GetSpacingAbove(), 2.0);
    // An alignment outside the known range becomes 1 and is not stored as given.
    legend->GetGenTitle()->SetAlignment(5);
    EXPECT_EQ(legend->GetGenTitle()->GetAlignment(), 1);
    SRDColumn* column = legend->GetColumn(0);
    ASSERT_NE(column, nullptr);
    // The same limit as for row indices: the row count itself gives -1, and the last existing row
    // is accepted.
    column->SetFirstRow(legend->GetRowCount());
    EXPECT_EQ(column->GetFirstRow(), -1);
    column->SetFirstRow(legend->GetRowCount() - 1);
    EXPECT_EQ(column->GetFirstRow(), legend->GetRowCount() - 1);
  });
}

// ----------------------------------------------------------- the container

TEST(SRDInfoCont, RowsAreDistributedOverTheColumns) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    struct Case {
      int rows;
      int columns;
      std::vector<int> firsts;
    };
    // With whole division, column i after the first starts at i * (rows / columns) + 1. Six rows
    // in three columns give 2 * 1 + 1 = 3 and 2 * 2 + 1 = 5. Three rows in five columns give 0 for
    // the quotient, so all later columns start at row 1: those in between are empty and the last
    // one takes the remaining two rows.
    const Case cases[] = {{11, 2, {0, 6}}, {3, 5, {0, 1, 1, 1, 1}}, {6, 3, {0, 3, 5}}};
    for (const Case& c : cases) {
      SRDLegend* legend = AddLegend(app, c.columns);
      SRDSection* root = legend->GetRootSection();
      while (legend->GetRowCount() < c.rows) root->AddNewDfltSection("Row", 1);
      legend->DistributeRows();
      std::vector<int> firsts;
      for (SRDColumn* column : legend->GetColumns()) firsts.push_back(column->GetFirstRow());
      EXPECT_EQ(firsts, c.firsts) << c.rows << " rows in " << c.columns;
      // The legend leaves the surround before the next case adds its own, so the cases do not pile
      // up.
      app.surround->RemoveSurroundElement(legend);
    }
  });
}

TEST(SRDInfoCont, BuildsSectionsAndItemsFromTheMapsTablesAndLayers) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TownData data = AddTownData(app);
    ASSERT_NE(data.table, nullptr);
    SRDLegend* legend = AddLegend(app, 2);
    const std::vector<Row> rows = Rows(legend);
    // All rows go into the trace, so that a failed check further down shows the whole list and not
    // just the one row that differs.
    std::string seen;
    for (const Row& row : rows) seen += row.kind + row.text + " ";
    SCOPED_TRACE(seen);
    // The root, the used group with its three styles in table order, the
    // unused group with its title hidden; the layer's own tables add
    // nothing the map's table does not hold already.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0].kind, "S");
    EXPECT_EQ(rows[1].kind + rows[1].text, "STransport");
    EXPECT_EQ(rows[2].kind + rows[2].text, "IRoad");
    EXPECT_EQ(rows[3].kind + rows[3].text, "IPark");
    EXPECT_EQ(rows[4].kind + rows[4].text, "IWell");
    EXPECT_EQ(rows[5].kind + rows[5].text, "SSpare");
    auto* spare = dynamic_cast<SRDSection*>(legend->GetRow(5));
    ASSERT_NE(spare, nullptr);
    // An unused group still gets its section, but with the title switched off, so it takes a row
    // number without drawing a heading. Row counts and column starts must allow for it.
    EXPECT_EQ(spare->GetSectionTitle()->GetShow(), 0);
    auto* transport = dynamic_cast<SRDSection*>(legend->GetRow(1));
    EXPECT_EQ(transport->GetSectionTitle()->GetShow(), 1);
    // The items copied their styles into the surround's table.
    auto* road = dynamic_cast<SRDLegendItem*>(legend->GetRow(2));
    EXPECT_TRUE(app.surround->GetRST()->StyleExists(road->GetKey().c_str()));
    EXPECT_EQ(road->GetOriginalRST(), data.table);
    // Removing the original style leaves the item its own copy.
    data.table->DeleteStyle(data.table->GetREPCodeByKey("Road"), -1, 1);
    // The item notices that its original style is gone and answers an empty key for it, while its
    // own copy in the surround's table can still be drawn.
    EXPECT_EQ(road->GetOriginalKeyRef(), "");
    EXPECT_TRUE(app.surround->GetRST()->StyleExists(road->GetKey().c_str()));
  });
}

TEST(SRDInfoCont, ATableNoLayerUsesGetsNoSection) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TownData data = AddTownData(app, 0);
    ASSERT_NE(data.table, nullptr);
    SRDLegend* legend = AddLegend(app, 2);
    // The table exists on the map, but without a shape that uses it the group must not turn up at
    // all, not even as a section with a hidden title.
    for (const Row& row : Rows(legend)) EXPECT_NE(row.text, "Transport");
  });
}

// A shown bitmap layer adds a section of its class after the map's
// tables; its item keeps its copied style once the temporary table is gone.
TEST(SRDInfoCont, ABitmapLayerAddsASectionOfItsClass) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    AddTownData(app);
    auto* bitmap = new TYRNMapBitmapLayer();
    TYRNColor colour(nullptr, "c", static_cast<unsigned char>(200), static_cast<unsigned char>(40),
                     static_cast<unsigned char>(7));
    // Colour and visibility have to be set before AddLegend, as the legend reads the layers when
    // its rows are built.
    bitmap->SetColor(&colour, 0, 0);
    bitmap->SetDisplayable(1);
    ASSERT_GE(app.area->AddLayer(bitmap, 0, -1), 0);
    SRDLegend* legend = AddLegend(app, 2);
    const std::vector<Row> rows = Rows(legend);
    // Six rows come from the town table: root, Transport, its three items and Spare. The bitmap's
    // section and item make eight, at the indices 6 and 7.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[6].kind + rows[6].text, std::string("SRaster group for ") + bitmap->GetNameRef());
    EXPECT_EQ(rows[7].kind + rows[7].text, std::string("I") + bitmap->GetNameRef());
    auto* item = dynamic_cast<SRDLegendItem*>(legend->GetRow(7));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetOriginalRST(), nullptr) << "the temporary table is gone";
    const ARTStyle_t* style = app.surround->GetRST()->GetStyleByKey(item->GetKey().c_str());
    ASSERT_NE(style, nullptr);
    // The copied style's first part is an area primitive, so the layer's colour can be shown as a
    // filled swatch.
    EXPECT_EQ(app.surround->GetRST()->GetPrimitiveType(style->parts[0]), ART_PRIM_POLYGON);
    ASSERT_EQ(legend->Generate(1), 1);
    EXPECT_NE(FindText(Shapes(legend), bitmap->GetNameRef()), nullptr);
  });
}

// The rows' places on the paper: two columns of 70 mm, rows stacked
// downwards from 1 mm below the top, the title above the columns.
TEST(SRDInfoCont, TheLayoutPutsRowsInColumnsUnderTheTitle) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    AddTownData(app);
    SRDLegend* legend = AddLegend(app, 2);
    // Six rows in two columns give 6 / 2 + 1 = 4, so the second column begins with Well. The
    // places checked below depend on this split.
    ASSERT_EQ(legend->GetColumn(1)->GetFirstRow(), legend->GetRowCount() / 2 + 1);
    ASSERT_EQ(legend->Generate(1), 1);
    const std::vector<Shape> shapes = Shapes(legend);
    const Shape* title = FindText(shapes, "Legend of the town");
    const Shape* transport = FindText(shapes, "Transport");
    const Shape* road = FindText(shapes, "Road");
    const Shape* park = FindText(shapes, "Park");
    const Shape* well = FindText(shapes, "Well");
    ASSERT_TRUE(title && transport && road && park && well);
    // On the paper y grows upwards, so the row that stands higher has the larger y.
    EXPECT_GT(title->paper[0].y, transport->paper[0].y);
    EXPECT_GT(transport->paper[0].y, road->paper[0].y);
    EXPECT_GT(road->paper[0].y, park->paper[0].y);
    // Rows 0..3 (root, Transport, Road, Park) in the first column, Well
    // and Spare in the second, 70 mm to the right.
    EXPECT_LT(park->paper[0].x, well->paper[0].x);
    // Both rows are items of the same section with the same indents, so the difference of their
    // text positions is the column width and nothing else.
    EXPECT_NEAR(well->paper[0].x - road->paper[0].x, 70.0, 1e-6);
    EXPECT_GT(well->paper[0].y, park->paper[0].y) << "the second column starts at the top again";
    // The border: a ring round both columns, 140 mm wide.
    std::string borderKey;
    legend->GetREPStyleKey("LgdBorder", &borderKey);
    const Shape* border = nullptr;
    for (const Shape& s : shapes)
      if (s.key == borderKey && s.paper.size() == 5) border = &s;
    ASSERT_NE(border, nullptr);
    // The bounds start inverted, so the first vertex sets all four of them.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const GDBVertex& v : border->paper) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    EXPECT_NEAR(x1 - x0, 140.0, 1e-6);
    for (const Shape* s : {transport, road, park, well}) {
      EXPECT_GT(s->paper[0].x, x0);
      EXPECT_LT(s->paper[0].x, x1);
      EXPECT_GT(s->paper[0].y, y0);
      EXPECT_LT(s->paper[0].y, y1);
    }
    EXPECT_GT(title->paper[0].y, y1) << "the title stands above the border";
  });
}

TEST(SRDInfoCont, EmptyColumnsShiftTheNextAndAnEmptyLegendHasNoBorder) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 3);
    SRDSection* root = legend->GetRootSection();
    root->AddNewDfltSection("First", 1);
    root->AddNewDfltSection("Second", 1);
    ASSERT_EQ(legend->GetRowCount(), 3);
    // A column ends where the next one starts. With the starts 0, 2 and 2 the first column holds
    // the root and "First", the second holds nothing and the third holds "Second".
    legend->GetColumn(0)->SetFirstRow(0);
    legend->GetColumn(1)->SetFirstRow(2);
    legend->GetColumn(2)->SetFirstRow(2);
    ASSERT_EQ(legend->Generate(1), 1);
    std::vector<Shape> shapes = Shapes(legend);
    const Shape* first = FindText(shapes, "First");
    const Shape* second = FindText(shapes, "Second");
    ASSERT_TRUE(first && second);
    // Column 1 is empty: column 2 stands 70 mm to the right, 1 mm lower.
    EXPECT_NEAR(second->paper[0].x - first->paper[0].x, 70.0, 1e-6);
    EXPECT_NEAR(second->paper[0].y - first->paper[0].y, -1.0, 1e-6);

    // Nothing but hidden titles: no border.
    SRDLegend* empty = AddLegend(app, 2);
    // With no map data the root is the only row, so once the general title is hidden too there is
    // nothing left to frame.
    ASSERT_EQ(empty->GetRowCount(), 1);
    empty->GetGenTitle()->SetShow(0);
    empty->Generate(1);
    std::string borderKey;
    empty->GetREPStyleKey("LgdBorder", &borderKey);
    // An empty legend may end up without a generation layer. Shapes must not be called then, and
    // no layer also means no border.
    if (empty->GetGenerationLayer())
      for (const Shape& s : Shapes(empty)) EXPECT_NE(s.key, borderKey);
  });
}

// Shapes of one style key that have two vertices: their lengths in mm.
std::vector<double> LineLengths(const std::vector<Shape>& shapes, const std::string& key) {
  // The length is the difference in x alone, with its sign, so it suits only level lines drawn
  // from left to right, as the leaders are. The order is that of the shapes in the layer, which
  // lets a caller match the lengths to the items.
  std::vector<double> lengths;
  for (const Shape& s : shapes)
    if (s.key == key && s.paper.size() == 2) lengths.push_back(s.paper[1].x - s.paper[0].x);
  return lengths;
}

// How items fit their room: a long description takes the section's
// justified style when the section measured it, else the item's own; a
// hidden-title section draws no title but its items; a symbol wider than
// the section's box shortens the leader; a long section title is set
// justified.
TEST(SRDLegendItem, ItemsFitTheirDescriptionsSymbolsAndLeaders) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TownData data = AddTownData(app, 0);
    const char* made = nullptr;
    // The town table has no text style of its own. One is added to its first group, because a text
    // symbol is what comes out wider than the symbol box.
    ASSERT_TRUE(CreateVectorTextStyle(data.table, data.table->GetFirstGroup()->id, "Transport", "Label", 10, 0, 0, 0,
                                      "Font 1", 10.0, 0, 0, 0, 0, "Label", &made));
    SRDLegend* legend = AddLegend(app, 1);
    // Forty millimetres is narrow enough that the long title and both long descriptions have to be
    // wrapped, while "Road" and "Label" still fit on one line.
    legend->GetColumn(0)->SetWidth(40);
    SRDSection* root = legend->GetRootSection();
    SRDSection* shown = root->AddNewDfltSection("A section title far too long for forty millimetres", 1);
    SRDLegendItem* wide = shown->AddNewDfltLegendItem(data.table, "Road");
    wide->SetDescription("The main road that runs right through the old town");
    SRDSection* hidden = root->AddNewDfltSection("Hidden", 0);
    SRDLegendItem* other = hidden->AddNewDfltLegendItem(data.table, "Park");
    other->SetDescription("The big park beside the river and the old mill pond");
    // Beside each other, the leader takes its full length.
    SRDSection* beside = root->AddNewDfltSection("Beside", 1);
    beside->SetAlignDescLeft(1);
    beside->AddNewDfltLegendItem(data.table, "Road")->SetDescription("Road");
    beside->AddNewDfltLegendItem(data.table, "Label")->SetDescription("Label");
    // The sections were added after the legend was made, so the rows are spread again before it is
    // generated.
    legend->DistributeRows();
    ASSERT_EQ(legend->Generate(1), 1);
    const std::vector<Shape> shapes = Shapes(legend);

    const Shape* wideText = FindText(shapes, wide->GetDescription());
    const Shape* otherText = FindText(shapes, other->GetDescription());
    ASSERT_TRUE(wideText && otherText);
    // This section draws its long title and so already has a justified style, which the item
    // shares. The hidden section never prepares one, so its item has to make its own, under a key
    // built from the item's name.
    EXPECT_EQ(wideText->key, shown->GetJustifiedKey());
    EXPECT_EQ(otherText->key, std::string(other->GetNameRef()) + "_DfltJstKey");
    EXPECT_EQ(other->GetOwnJustifiedKey(), otherText->key);
    EXPECT_TRUE(app.surround->GetRST()->StyleExists(otherText->key.c_str()));
    EXPECT_EQ(FindText(shapes, "Hidden"), nullptr) << "a hidden title draws nothing";
    const Shape* longTitle = FindText(shapes, "A section title far too long for forty millimetres");
    ASSERT_NE(longTitle, nullptr);
    EXPECT_EQ(longTitle->key, shown->GetSectionTitle()->GetKey()) << "set justified";

    // The text symbol is 6 mm wide, 1 mm over the box: its leader is 1 mm
    // shorter than the road's 12 mm.
    std::vector<double> leaders = LineLengths(shapes, beside->GetDelimiter()->GetKey());
    // One leader for each of the two items, in row order: Road first, then Label.
    ASSERT_EQ(leaders.size(), 2u);
    EXPECT_NEAR(leaders[0], 12.0, 1e-6);
    EXPECT_NEAR(leaders[1], 11.0, 1e-6);

    // A leader asked for less than lead and tail keeps its minimum.
    SRDDelimeter* delimiter = beside->GetDelimiter();
    // Lead and tail together take 2 mm of the 1.5 mm asked for, which would leave -0.5 mm. The
    // minimum of 0 takes over, so the line starts 1 mm after the start point and ends in the same
    // place, and both vertices are still written.
    delimiter->SetLead(1.0);
    delimiter->SetTail(1.0);
    delimiter->SetMinLength(0.0);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(legend->GetGenerationLayer());
    double one = 0;
    // Turns 1 mm on paper into map units of the generation area. CreateObjectShapes works in those
    // units, so the start point, the length and the expected result all have to use this factor.
    ASSERT_TRUE(SRDLegendLength(legend->GetGenerationArea(), SRDMillimeters(), 1.0, &one));
    const GDBVertex start{1000, 5000, 0};
    int id = -1;
    ASSERT_EQ(delimiter->CreateObjectShapes(layer, start, 1.5 * one, &id), 1);
    int count = 0;
    // The vertices are only borrowed from the layer: they are read at once and not freed here.
    const GDBVertex* line = GDBGetVerticesRef(layer->GetGDBLayer(), id, &count);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(line[0].x, start.x + one, 1e-9);
    EXPECT_NEAR(line[1].x, line[0].x, 1e-9);
  });
}

TEST(SRDInfoCont, ATitleBelowHangsUnderTheTallestColumn) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    AddTownData(app);
    SRDLegend* legend = AddLegend(app, 2, 1, 0);
    ASSERT_EQ(legend->Generate(1), 1);
    const std::vector<Shape> shapes = Shapes(legend);
    const Shape* title = FindText(shapes, "Legend of the town");
    ASSERT_NE(title, nullptr);
    // Vertices of shapes other than the title are all compared, so the border's lower edge counts
    // as well as the texts. The title is recognised by its address in the vector, as comparing
    // texts would not single it out reliably.
    for (const Shape& s : shapes)
      for (const GDBVertex& v : s.paper)
        if (&s != title) EXPECT_GT(v.y, title->paper[0].y) << s.text << s.key;
  });
}

TEST(SRDInfoCont, ColumnsAddedByTheEditorGoAgainOnCancel) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 2);
    // The argument is the total wanted, not the number to add: 2 columns become 4. The committed
    // count stays at 2, and SyncColumnCount goes back to it.
    legend->AddColumns(4);
    EXPECT_EQ(legend->GetColumnCount(), 4);
    EXPECT_EQ(legend->GetCommittedColumnCount(), 2);
    legend->SyncColumnCount();
    EXPECT_EQ(legend->GetColumnCount(), 2);
    // This call commits its number, so the same SyncColumnCount now leads to 3 columns rather than
    // back to 2.
    legend->SetNumberOfColumns(3);
    legend->SyncColumnCount();
    EXPECT_EQ(legend->GetColumnCount(), 3);
  });
}

TEST(SRDInfoCont, AMapWithOneClassificationTableTitlesTheLegendThematic) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Detaches tables until none is left. Slots can be empty, so the inner loop looks for the
    // first one in use. The break ends the loop if no table is found or one cannot be detached,
    // which would otherwise repeat for ever; the check after it then reports the failure.
    while (app.map->GetRSTCount() > 0) {
      RSTAbstract* first = nullptr;
      for (int i = 0; i < app.map->GetRSTSlotCount() && !first; ++i) first = app.map->GetRST(i);
      if (!first || !app.map->DetachRST(first)) break;
    }
    ASSERT_EQ(app.map->GetRSTCount(), 0);
    auto* classes = new RSTIndirect(1, "Classes", 0);
    // Marked as a classification before the map gets it. It has to be the map's only table,
    // because the special title depends on there being exactly one.
    classes->SetClassificationRST();
    app.map->AddRST(classes);
    app.map->NewVectorLayer(app.area, nullptr, "Classified");
    SRDLegend* legend = AddLegend(app, 2);
    EXPECT_EQ(legend->GetGenTitle()->GetText(), NLSLookup("@ThematicLegend:Thematic Legend"));
  });
}

// ------------------------------------------------------------------ print

// The shapes of the key drawn as lines on an EPS page of 300 x 200 mm,
// rendered by Ghostscript at 10 pixels per millimetre; the millimetre box
// of the ink, y from the foot of the page.
ANCRect PrintedInk(LayoutApp& app, const std::vector<Shape>& shapes, const std::string& key, const char* name) {
  // Only outlines are drawn, so a filled swatch is measured by its edge. If the device can't be
  // opened the box is all zeros, which fails the callers' comparisons instead of stopping the test
  // here.
  RegisterOMXDevice();
  const double page[4] = {0, 0, 300, 200};
  const std::string eps = app.dir.file(std::string(name) + ".eps");
  VDS_t* vds = OMXCreateVDS();
  if (OMXOpenDevice(vds, "AI88", eps.c_str(), page) != 1) return ANCRect{};
  OMXSetRgbColor(vds, 0, 0, 0);
  // A line of 0.1 mm is one pixel wide at this resolution. It widens the ink by about half of that
  // on each side, well within the 0.2 mm the checks allow.
  OMXSetWidth(vds, 0.1);
  for (const Shape& s : shapes)
    if (s.key == key && s.paper.size() >= 2) OMXLine(vds, s.paper.data(), static_cast<int>(s.paper.size()));
  // The device must be closed before Ghostscript reads the file, as the page is complete only
  // then.
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
  // 254 dots per inch divided by 25.4 are 10 pixels per millimetre. The page of 300 x 200 mm is
  // 850 x 567 points, rounded, and the fixed media option keeps that size, so pixels can be turned
  // back into paper positions.
  const ghostscript::Picture picture =
      ghostscript::Render(eps, app.dir.file(std::string(name) + ".ppm"), 254,
                          "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA");
  return layouttest::InkBox(picture);
}

// The box the layout intended, to be held against the printed one. If no shape has the key it
// stays inverted, with x0 at 1e9 and x1 at -1e9, and cannot agree with any real ink.
ANCRect PaperBox(const std::vector<Shape>& shapes, const std::string& key) {
  ANCRect box{1e9, 1e9, -1e9, -1e9};
  for (const Shape& s : shapes)
    if (s.key == key)
      for (const GDBVertex& v : s.paper) {
        box.x0 = std::min(box.x0, v.x), box.y0 = std::min(box.y0, v.y);
        box.x1 = std::max(box.x1, v.x), box.y1 = std::max(box.y1, v.y);
      }
  return box;
}

// A legend of a layer with a line, an area and a point style on paper: the
// border and the area swatch printed where the layout put them, the legend
// 15 mm right of the area's frame, each swatch inside its row and every row
// inside the border.
TEST(SRDLegendPrint, TheBorderAndSwatchesLieWhereTheLegendPutThem) {
  // Tested before the new process is started, so the whole test is reported as skipped where the
  // renderer is missing.
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    TownData data = AddTownData(app);
    SRDLegend* legend = AddLegend(app, 2);
    ASSERT_EQ(legend->Generate(1), 1);
    const std::vector<Shape> shapes = Shapes(legend);
    std::string borderKey;
    legend->GetREPStyleKey("LgdBorder", &borderKey);
    // Row 3 follows from the table order: root, Transport, Road, Park. The description is checked
    // as well, so a changed order fails here and not later with a puzzling swatch.
    auto* park = dynamic_cast<SRDLegendItem*>(legend->GetRow(3));
    ASSERT_NE(park, nullptr);
    ASSERT_EQ(park->GetDescription(), "Park");

    const ANCRect border = PaperBox(shapes, borderKey);
    const ANCRect borderInk = PrintedInk(app, shapes, borderKey, "border");
    // The tolerance of 0.2 mm is two pixels, enough for the pen's width and for rounding to whole
    // pixels.
    EXPECT_NEAR(borderInk.x0, border.x0, 0.2);
    EXPECT_NEAR(borderInk.x1, border.x1, 0.2);
    EXPECT_NEAR(borderInk.y0, border.y0, 0.2);
    EXPECT_NEAR(borderInk.y1, border.y1, 0.2);
    // Two columns of 70 mm, 15 mm right of the area's right edge (120 mm).
    EXPECT_NEAR(borderInk.x1 - borderInk.x0, 140, 0.2);
    EXPECT_NEAR(borderInk.x0, 135, 0.2);

    const ANCRect swatch = PrintedInk(app, shapes, park->GetKey(), "park");
    EXPECT_NEAR(swatch.x1 - swatch.x0, 5, 0.2) << "the section's 5 mm box";
    EXPECT_NEAR(swatch.y1 - swatch.y0, 5, 0.2);
    const Shape* parkText = FindText(shapes, "Park");
    const Shape* roadText = FindText(shapes, "Road");
    ASSERT_TRUE(parkText && roadText);
    // The row runs from the road's row foot down to the park's text foot.
    EXPECT_LE(swatch.y1, roadText->paper[0].y + 0.2);
    EXPECT_GE(swatch.y0, parkText->paper[0].y - 0.2);
    for (const char* text : {"Transport", "Road", "Park", "Well"}) {
      const Shape* s = FindText(shapes, text);
      ASSERT_NE(s, nullptr) << text;
      EXPECT_GT(s->paper[0].x, borderInk.x0) << text;
      EXPECT_LT(s->paper[0].x, borderInk.x1) << text;
      EXPECT_GT(s->paper[0].y, borderInk.y0) << text;
      EXPECT_LT(s->paper[0].y, borderInk.y1) << text;
    }
    (void)data;
  });
}

// ----------------------------------------------------------------- storage

// The tree of a generated legend (its generation area stays, so that the
// copy read back finds it).
// The tree of a generated legend, which then goes and leaves its
// generation area and layer to the copy read back, as a project does.
std::unique_ptr<PTNSubTree> StoredAndGone(LayoutApp& app, SRDLegend* legend) {
  // A legend that has not been generated yet is generated first, so that the tree refers to an
  // area and a layer that exist. Null means that this failed, and the legend is then still in the
  // surround.
  if (!legend->IsGenerated() && legend->Generate(1) != 1) return nullptr;
  // The tree is taken while the legend still knows its layer and area. The caller owns it, and it
  // stays valid after the legend has gone.
  std::unique_ptr<PTNSubTree> tree(legend->SerializeTree());
  // The links are cut before the removal. Otherwise the legend could take the area and the layer
  // along, and the copy read back would not find what its tree refers to.
  legend->ForgetGenerationLayer();
  legend->ForgetGenerationArea();
  legend->SetGeneratedFlag(0);
  app.surround->RemoveSurroundElement(legend);
  return tree;
}

// Counts the given node itself and everything below it. Elements of the child array are first cast
// to the common node type and then tested, so plain values, which are not subtrees, are passed
// over.
int CountNodes(const PTNSubTree* node, const char* name) {
  int count = std::string(node->GetName()) == name;
  const XOMArray& children = node->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (auto* child = dynamic_cast<const PTNSubTree*>(static_cast<const XOMParseTreeNode*>(children[i])))
      count += CountNodes(child, name);
  return count;
}

TEST(SRDLegend, ALegendIsStoredAndReadBackWithItsRowsAndColumns) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    AddTownData(app);
    SRDLegend* legend = AddLegend(app, 2);
    // The width and the border setting differ from what AddLegend gives, so finding them again
    // later proves that they came from the tree and not from the constructor.
    legend->GetColumn(1)->SetWidth(55);
    legend->SetDrawShapeBorder(0);
    // Rows and column start are noted now, because the legend itself no longer exists once
    // StoredAndGone returns.
    const std::vector<Row> rows = Rows(legend);
    const int firstOfSecond = legend->GetColumn(1)->GetFirstRow();
    std::unique_ptr<PTNSubTree> tree = StoredAndGone(app, legend);
    ASSERT_NE(tree, nullptr);
    auto* back = dynamic_cast<SRDLegend*>(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), app.surround));
    ASSERT_NE(back, nullptr);
    const std::vector<Row> again = Rows(back);
    ASSERT_EQ(again.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(again[i].kind + again[i].text, rows[i].kind + rows[i].text);
    ASSERT_EQ(back->GetColumnCount(), 2) << "the stored columns replace the constructor's";
    EXPECT_EQ(back->GetCommittedColumnCount(), 2);
    EXPECT_DOUBLE_EQ(back->GetColumn(1)->GetWidth(), 55);
    EXPECT_EQ(back->GetColumn(1)->GetFirstRow(), firstOfSecond);
    // The root is not a separate object beside the rows: it has to be the very same one as row 0.
    EXPECT_EQ(back->GetRootSection(), back->GetRow(0));
    EXPECT_EQ(back->GetDrawShapeBorder(), 0);
    EXPECT_EQ(back->GetGenTitle()->GetText(), "Legend of the town");
    for (int i = 0; i < back->GetRowCount(); ++i) EXPECT_EQ(back->GetRow(i)->GetRowIndex(), i);

    // A column without a first row is not stored and does not come back.
    back->GetColumn(1)->SetFirstRow(-1);
    std::unique_ptr<PTNSubTree> second = StoredAndGone(app, back);
    ASSERT_NE(second, nullptr);
    // Two columns existed but one has no first row, so a single node is written, and the next copy
    // comes back with one column.
    EXPECT_EQ(CountNodes(second.get(), "SRDColumn"), 1);
    auto* third = dynamic_cast<SRDLegend*>(GetTYRNRegistry()->RecreateSerializedObjects(second.get(), app.surround));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetColumnCount(), 1);
  });
}

// An older tree without the shape border key and without columns keeps
// the constructed value and comes back with one column.
TEST(SRDLegend, ATreeWithoutSettingsKeepsTheDefaultsAndOneColumn) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 2);
    // Columns without a first row are left out when storing, which is how this test gets a tree
    // without any column.
    legend->GetColumn(0)->SetFirstRow(-1);
    legend->GetColumn(1)->SetFirstRow(-1);
    std::unique_ptr<PTNSubTree> tree = StoredAndGone(app, legend);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(CountNodes(tree.get(), "SRDColumn"), 0);
    auto* info = dynamic_cast<PTNSubTree*>(tree->GetChild("InstanceInfo"));
    ASSERT_NE(info, nullptr);
    auto* key = info->GetChild("Srd_Lgd_Draw_Shape_Border");
    ASSERT_NE(key, nullptr);
    // Renaming the key is enough to make the setting look absent to the reader, and it leaves a
    // key behind that the reader does not know. Neither may stop the legend from being read.
    key->SetName("Srd_Lgd_Unknown");
    auto* back = dynamic_cast<SRDLegend*>(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), app.surround));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDrawShapeBorder(), 1);
    // With no stored column the reader must not end up with none. One column remains and starts at
    // row 0, so that the rows have a place.
    EXPECT_EQ(back->GetColumnCount(), 1);
    EXPECT_EQ(back->GetColumn(0)->GetFirstRow(), 0);
  });
}

// A stored row index far beyond the stored rows is refused, not grown to.
TEST(SRDLegend, AStoredRowIndexBeyondTheStoredRowsIsRefused) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    AddTownData(app);
    SRDLegend* legend = AddLegend(app, 2);
    const int rows = legend->GetRowCount();
    std::unique_ptr<PTNSubTree> tree = StoredAndGone(app, legend);
    ASSERT_NE(tree, nullptr);
    // Rewrite the first item's index.
    std::vector<PTNSubTree*> stack{tree.get()};
    // The walk takes the newest entry from the stack, so siblings are visited from last to first
    // and the item found need not be the one with the lowest row. That does not matter, as only
    // the number of rows is compared.
    int rewritten = 0;
    while (!stack.empty() && !rewritten) {
      PTNSubTree* node = stack.back();
      stack.pop_back();
      if (std::string(node->GetName()) == "SRDLegendItem") {
        auto* info = dynamic_cast<PTNSubTree*>(node->GetChild("InstanceInfo"));
        ASSERT_NE(info, nullptr);
        auto* index = dynamic_cast<PTNInteger*>(info->GetChild("Srd_Row_Item_Index"));
        ASSERT_NE(index, nullptr);
        // The number still fits an int but is far beyond the six rows stored. Growing the row list
        // up to it would fill memory with empty rows.
        index->SetValue(2000000000);
        rewritten = 1;
        break;
      }
      const XOMArray& children = node->GetChildren();
      for (int i = 0; i < children.GetCount(); ++i)
        if (auto* child = dynamic_cast<PTNSubTree*>(static_cast<XOMParseTreeNode*>(children[i])))
          stack.push_back(child);
    }
    ASSERT_TRUE(rewritten);
    auto* back = dynamic_cast<SRDLegend*>(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), app.surround));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRowCount(), rows - 1) << "the broken item alone is left out";
    // No gap may remain where the refused item was: the rows after it move up, so each index again
    // agrees with its place.
    for (int i = 0; i < back->GetRowCount(); ++i) {
      ASSERT_NE(back->GetRow(i), nullptr);
      EXPECT_EQ(back->GetRow(i)->GetRowIndex(), i);
    }
  });
}

// ------------------------------------------------------------- quick style

TEST(QSTLegend, AQuickStyleHoldsAnIndependentCopyInItsOwnTable) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 3);
    legend->SetDrawShapeBorder(0);
    legend->GetColumn(0)->SetWidth(44);
    // The quick style makes a legend of its own from the given one, with its styles in the quick
    // style's table, so nothing in it may depend on the surround.
    auto* style = new QSTLegend(nullptr, "Town legend", legend, 1);
    auto* copy = dynamic_cast<SRDLegend*>(style->GetElement());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, legend);
    EXPECT_STREQ(copy->GetNameRef(), "@@Legend");
    EXPECT_EQ(copy->GetRST(), style->GetRST());
    EXPECT_EQ(copy->GetDrawShapeBorder(), 0);
    EXPECT_EQ(copy->GetColumnCount(), 3);
    EXPECT_DOUBLE_EQ(copy->GetColumn(0)->GetWidth(), 44);
    std::string key;
    ASSERT_TRUE(copy->GetREPStyleKey("LgdBorder", &key));
    // Keys alone would not do: the styles behind them must be in the new table, both the legend's
    // border and the left style of the root section.
    EXPECT_TRUE(style->GetRST()->StyleExists(key.c_str()));
    ASSERT_NE(copy->GetRootSection(), nullptr);
    EXPECT_TRUE(style->GetRST()->StyleExists(copy->GetRootSection()->GetLeftKey().c_str()));
    // Removing the source shows that the copy shares nothing with it: columns and widths can still
    // be read afterwards.
    app.surround->RemoveSurroundElement(legend);
    EXPECT_EQ(copy->GetColumnCount(), 3);
    EXPECT_DOUBLE_EQ(copy->GetColumn(0)->GetWidth(), 44);
    style->DestroyNow();
  });
}

TEST(QSTLegend, TheLegendListWritesItsFileAndReadsTheLookBack) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = app.dir.file("qkstyles");
    // The directory has to exist before a list writes its files there.
    mkdir(dir.c_str(), 0755);
    SetQuickStyleDirectory(dir.c_str());
    SRDLegend* source = AddLegend(app, 3);
    source->SetDrawShapeBorder(0);
    // Border, alignment, column count and the third column's width all differ from those of the
    // second legend, so that applying the style later has a visible effect on each of them.
    source->SetAlignOnTop(0);
    source->GetColumn(2)->SetWidth(33);
    // Made with one column and otherwise default settings, as the target that the style read from
    // the file is applied to.
    SRDLegend* fresh = AddLegend(app, 1);
    {
      // The first list is destroyed before the file is opened, so whatever is found below comes
      // from the disk and not from an object still alive.
      auto* list = new SRDLegendQSTList(nullptr, "@@Legend");
      ASSERT_EQ(list->CreateQuickStyle(source), 1);
      auto* style = dynamic_cast<QSTLegend*>(list->GetDefaultQuickStyle(1));
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(style->GetRSTFileName(), dir + "/qst_lg.rst");
      list->DestroyNow();
    }
    std::ifstream in(dir + "/legend.qst");
    std::stringstream text;
    text << in.rdbuf();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the header.
    EXPECT_EQ(text.str().rfind("[QuickStyles1.00]\n", 0), 0u);
    EXPECT_NE(text.str().find("QSTLegend"), std::string::npos);

    SRDQuickStyleList* read =
        SRDQuickStyleList::ReadQuickStyleFile((dir + "/legend.qst").c_str(), "SRDLegendQSTList", nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetQuickStyleCount(), 1);
    SRDQuickStyle* style = read->GetDefaultQuickStyle(1);
    ASSERT_NE(style, nullptr);
    auto* stored = dynamic_cast<SRDLegend*>(style->GetElement());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetRST(), style->GetRST());
    EXPECT_EQ(stored->GetDrawShapeBorder(), 0);
    EXPECT_EQ(stored->GetColumnCount(), 3);
    EXPECT_EQ(stored->GetRowCount(), 1) << "a quick style keeps the look, not the rows";

    // The look now goes from the stored legend to an existing one. The target has to grow from one
    // column to three before the third width of 33 can be taken over.
    ASSERT_EQ(fresh->SetFromQuickStyle(style), 1);
    EXPECT_EQ(fresh->GetDrawShapeBorder(), 0);
    EXPECT_EQ(fresh->GetAlignOnTop(), 0);
    ASSERT_EQ(fresh->GetColumnCount(), 3);
    EXPECT_DOUBLE_EQ(fresh->GetColumn(2)->GetWidth(), 33);
    // The style and its legend were obtained from this list, so it goes only after their last use.
    read->DestroyNow();
  });
}

}  // namespace
}  // namespace srdlegend_test
