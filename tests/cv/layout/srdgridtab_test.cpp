// The grid's property tab opened as the grid's Properties does: the General page's recomputations and units modes,
// the Advanced window, the Layout, Headings and Label pages, and what Apply and Cancel leave in the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdgrid.h"
#include "cv/layout/srdgridtab.h"
#include "elementtabdriver.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace srdgridtab_test {
namespace {

using layouttest::LayoutApp;

// Type 2 asks the factory for a grid. The cast gives null if nothing or another kind of element
// came back, so each test asserts the result before using it.
SRDGrid* MakeGrid(LayoutApp& app) { return dynamic_cast<SRDGrid*>(SRDCreateDefaultElement(app.area, 2)); }

// Reads a field as a number, so a check does not depend on how many decimals are shown. Text that
// does not start with a number reads as 0.
double Value(const WUXElement* field) { return std::atof(field->GetText()); }
// Reaches a single choice of a radio group, counted from 0, to ask for its own sensitivity. The
// index must lie within the group.
WUXElement* Button(WUXRadioManager* manager, int index) { return manager->GetRadioButtons()[index]; }

// A paper grid in count mode with the four distances.
void PaperCounts(SRDGrid* grid, double left, double right, double top, double bottom) {
  // 0 is paper units; other tests use 1 for georeferenced and 2 for geographic. The tab's shown
  // mode and units choice use the same numbers.
  grid->SetGridUnits(0);
  grid->SetSpacingUnit(NLSLookup("@@Millimeters"));
  // 0 lets the counts rule and the spacings follow from them; 1 is the reverse. The tab's
  // count/spacing choice is numbered the same way.
  grid->SetCountSpacingPrio(0);
  // A distance is measured outward from its edge of the area, so a positive one makes the grid
  // larger than the area and 0 leaves the two edges flush.
  grid->SetLeftSpacing(left);
  grid->SetRightSpacing(right);
  grid->SetTopSpacing(top);
  grid->SetBottomSpacing(bottom);
}

// Kept at namespace scope because the dialog shower is a plain function with no argument through
// which a test could pass its own list.
std::vector<std::string> gDialogs;
// Takes the place of the real dialog and answers 1 at once, so no user has to close it. The title
// and lines are joined as "title|line|line"; the line array ends with a null pointer, and both it
// and the title may be null.
int RecordDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = title ? title : "";
  for (int i = 0; lines && lines[i]; ++i) text += std::string("|") + lines[i];
  gDialogs.push_back(text);
  return 1;
}

// The steps build on each other, so their order matters: the counts and spacings left by one step
// are the starting point of the next.
TEST(GridTab, GeneralPageRecomputesCountsAndSpacingsAndKeepsPairsEqual) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    // The area is 100 by 80 mm; 50 mm on both sides make the grid 200 wide.
    PaperCounts(grid, 50, 50, 0, 0);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->GetClassName(), "SRDGridTab");
    EXPECT_EQ(tab->GetShownMode(), 0);
    // Count mode: the spacing controls with the units-mode buttons are out
    // of reach, the counts in reach.
    EXPECT_EQ(tab->GetSpacingArea()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetCountArea()->IsSensitive(), 1);
    // The 200 mm width split in 4 gives 50.00, and below, split in 10, it gives 20.00.
    layouttest::TypeInto(tab->GetColumnsField(), "4");
    EXPECT_STREQ(tab->GetWidthField()->GetText(), "50.00");
    layouttest::TypeInto(tab->GetColumnsField(), "10");
    EXPECT_STREQ(tab->GetWidthField()->GetText(), "20.00");
    EXPECT_STREQ(tab->GetSpacingMenu()->GetText(), NLSLookup("@@Millimeters"));
    // A count of 0 is raised to 1 before the height is worked out: with no top or bottom distance,
    // 80 / 1 = 80.00.
    layouttest::TypeInto(tab->GetRowsField(), "0");
    EXPECT_STREQ(tab->GetRowsField()->GetText(), "1");
    EXPECT_STREQ(tab->GetHeightField()->GetText(), "80.00");
    // From here a count typed in one field is carried to the other, so 7 rows replace the 10
    // columns as well.
    layouttest::PressBox(tab->GetCountKeepEqual(), 1);
    layouttest::TypeInto(tab->GetRowsField(), "7");
    EXPECT_STREQ(tab->GetColumnsField()->GetText(), "7");

    // Spacing mode: a row height of 0 becomes 1.0 and the rows follow.
    layouttest::ChooseIn(tab->GetCountSpacing(), 1);
    EXPECT_EQ(tab->GetSpacingArea()->IsSensitive(), 1);
    EXPECT_EQ(tab->GetCountArea()->IsSensitive(), 0);
    // The corrected height of 1.0 gives 80 / 1 = 80 rows. The width still stands at what 7 columns
    // made it, so the two spacings differ until the box below is pressed.
    layouttest::TypeInto(tab->GetHeightField(), "0");
    EXPECT_STREQ(tab->GetHeightField()->GetText(), "1.0");
    EXPECT_STREQ(tab->GetRowsField()->GetText(), "80");
    EXPECT_EQ(tab->GetCountKeepEqual()->GetPressed(), 0) << "spacing mode clears the count box";
    // Pressing the box levels the pair at once, before anything more is typed.
    layouttest::PressBox(tab->GetSpacingKeepEqual(), 1);
    EXPECT_STREQ(tab->GetHeightField()->GetText(), tab->GetWidthField()->GetText());
    // The height takes over the typed text as it is, "25" and not "25.00". The counts follow from
    // the spacing: 200 / 25 = 8 columns, and 80 / 25 = 3.2 gives 3 whole rows.
    layouttest::TypeInto(tab->GetWidthField(), "25");
    EXPECT_STREQ(tab->GetHeightField()->GetText(), "25");
    EXPECT_STREQ(tab->GetColumnsField()->GetText(), "8");
    EXPECT_STREQ(tab->GetRowsField()->GetText(), "3");

    // Apply carries over the mode, the spacings, the counts and the keep-equal flag. The left
    // distance was not edited and must come back as the 50 it was loaded with.
    tab->Apply();
    EXPECT_EQ(grid->GetCountSpacingPrio(), 1);
    EXPECT_DOUBLE_EQ(grid->GetColumnWidth(), 25);
    EXPECT_DOUBLE_EQ(grid->GetRowHeight(), 25);
    EXPECT_EQ(grid->GetColumns(), 8);
    EXPECT_EQ(grid->GetKeepWidthHeightEqual(), 1);
    EXPECT_DOUBLE_EQ(grid->GetLeftSpacing(), 50);
    // The tab goes while the grid and the application it works on still exist; app is destroyed
    // only when the lambda ends.
    tab->DestroyNow();
  });
}

TEST(GridTab, AppliedCountsRegenerateTheLinesAtTheColumnWidthAndCancelLeavesTheGrid) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    PaperCounts(grid, 0, 0, 0, 0);
    // Starting from 2 by 2, unlike the 10 by 4 typed below, makes any write by Cancel visible.
    grid->SetRows(2);
    grid->SetColumns(2);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    layouttest::TypeInto(tab->GetColumnsField(), "10");
    layouttest::TypeInto(tab->GetRowsField(), "4");
    // Cancel writes nothing.
    tab->Cancel();
    EXPECT_EQ(grid->GetColumns(), 2);
    // The tab stays usable after Cancel. The count is typed anew, so the result of Apply does not
    // depend on what Cancel left in the field.
    layouttest::TypeInto(tab->GetColumnsField(), "10");
    tab->Apply();
    EXPECT_EQ(grid->GetColumns(), 10);
    // The lines must already be rebuilt when Apply returns, since the generation layer is read
    // directly below.
    EXPECT_FALSE(grid->NeedsRegeneration());
    // The vertical lines stand 10 mm apart on the paper, the area's 100
    // mm split in ten.
    GDBLayer_t* gdb = grid->GetGenerationLayer()->GetGDBLayer();
    TYRNMapArea* area = grid->GetGenerationArea();
    std::set<long> xs;
    // A negative id ends the walk through the layer.
    for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(gdb, id, &count);
      // Keeps two-point lines whose ends share the same x and lie at least 1 ground unit apart in
      // y. Horizontal lines and short pieces drop out.
      if (count != 2 || std::fabs(v[0].x - v[1].x) > 1e-6 || std::fabs(v[0].y - v[1].y) < 1) continue;
      double px = 0, py = 0;
      area->GeorefToPaper(v[0].x, v[0].y, &px, &py);
      // Positions are rounded to hundredths of a millimetre, so lines that differ only by
      // floating-point noise fall together in the set, and a 10 mm step becomes exactly 1000.
      xs.insert(std::lround(px * 100));
    }
    // Ten columns need nine inner lines, at 10, 20 and so on to 90 mm from the area's edge. Border
    // lines may add to them without changing the step.
    ASSERT_GE(xs.size(), 9u);
    std::vector<long> sorted(xs.begin(), xs.end());
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_EQ(sorted[i] - sorted[i - 1], 1000) << i;
    tab->DestroyNow();
  });
}

TEST(GridTab, AreaInDegreesMakesThePaperGridGeographicBeforeItShows) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    layouttest::EarthModels();
    ProjInfo_t longLat;
    Geosys2ProjInfo(&longLat, "LONG/LAT D000", 0, 0, 1, 1);
    app.area->SetProjection(&longLat);
    // The corners are given as left, top, right, bottom. 0.5 by 0.4 degrees has the same 5:4 shape
    // as the 100 by 80 mm area.
    app.area->SetGroundExtents(-118.5, 45.4, -118, 45);
    ASSERT_STREQ(app.area->GetUnitsLabel(), NLSLookup("@@Degrees"));
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    // Puts the grid in paper units on a degree area. Opening the tab must then turn the grid
    // itself to 2, without any Apply.
    grid->SetGridUnits(0);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(grid->GetGridUnits(), 2);
    EXPECT_EQ(tab->GetShownMode(), 2);
    EXPECT_EQ(tab->GetUnitsMode()->GetSelection(), 2);
    // Georeferenced is out of reach on such an area.
    EXPECT_EQ(Button(tab->GetUnitsMode(), 1)->IsSensitive(), 0);
    // Cell names cannot stay chosen in geographic units.
    layouttest::ChooseIn(tab->GetHeadingStyle(), 1);
    EXPECT_EQ(tab->GetHeadingStyle()->GetSelection(), 0);
    tab->DestroyNow();
  });
}

TEST(GridTab, AdvancedWindowRecomputesTheDistancesExceptInGeographicUnits) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    PaperCounts(grid, 0, 0, 0, 0);
    grid->SetCountSpacingPrio(1);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    tab->GetAdvancedButton()->SetSelection(0, 0, 0);
    tab->OpenAdvancedWindow();
    ASSERT_NE(tab->GetAdvancedWindow(), nullptr);
    // The area lies at x 20 to 120, y 30 to 110 on the paper.
    EXPECT_DOUBLE_EQ(Value(tab->GetExtentField(0)), 20);
    EXPECT_DOUBLE_EQ(Value(tab->GetExtentField(3)), 110);
    // Compares the two states instead of a fixed value, so the check holds whether the box starts
    // on or off.
    EXPECT_EQ(tab->GetStartField(0)->IsSensitive(), tab->GetUseStartingPoint()->GetPressed());
    // Edges typed here turn into distances from the area: 20 - 15 = 5 on the left and, with the
    // next field, 130 - 120 = 10 on the right. The top edge is not edited, so its distance stays
    // 0.
    layouttest::TypeInto(tab->GetExtentField(0), "15");
    layouttest::TypeInto(tab->GetExtentField(2), "130");
    layouttest::PressBox(tab->GetUseStartingPoint(), 1);
    layouttest::TypeInto(tab->GetStartField(0), "7");
    // This call takes the typed edges into the tab's distances and marks them as pending; the
    // grid's own values are checked only after Apply.
    tab->ReadElementPages();
    EXPECT_TRUE(tab->HasPendingValues());
    EXPECT_DOUBLE_EQ(tab->GetDistance(SRDGridTab::kLeft), 5);
    EXPECT_DOUBLE_EQ(tab->GetDistance(SRDGridTab::kRight), 10);
    EXPECT_DOUBLE_EQ(tab->GetDistance(SRDGridTab::kTop), 0);
    tab->Apply();
    EXPECT_DOUBLE_EQ(grid->GetLeftSpacing(), 5);
    EXPECT_DOUBLE_EQ(grid->GetStartingPoint().x, 7);
    EXPECT_EQ(grid->GetUseStartingPoint(), 1);
    tab->DestroyNow();
  });
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    layouttest::EarthModels();
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
    app.area->SetProjection(&utm);
    // 5000 m by 4000 m on 100 by 80 mm is a scale of 1:50000.
    app.area->SetGroundExtents(500000, 5004000, 505000, 5000000);
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    grid->SetCountSpacingPrio(1);
    grid->SetGeographic(app.area);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetShownMode(), 2);
    // Noted before the window opens, as the value that must survive the edit below.
    const double left = tab->GetDistance(SRDGridTab::kLeft);
    tab->OpenAdvancedWindow();
    ASSERT_NE(tab->GetExtentField(0), nullptr);
    EXPECT_EQ(tab->GetExtentField(0)->IsSensitive(), 0);
    // The field is out of reach, so the text is put in directly. Reading the pages must ignore it
    // and keep the left distance.
    tab->GetExtentField(0)->SetText("1", 0);
    tab->ReadElementPages();
    EXPECT_DOUBLE_EQ(tab->GetDistance(SRDGridTab::kLeft), left);
    tab->DestroyNow();
  });
}

// A column is 300 m / 10 = 30 m of ground, or 30 mm on paper at 1:1000. A stored 6 mm therefore
// shows as 6 / 30 = 20 percent, and a typed 50 is stored as 15 mm.
TEST(GridTab, CrossSizeShowsAsPercentOfAColumnAndAppliesBack) {
  struct Case {
    double stored;
    const char* typed;  // null: apply what was loaded
    const char* shown;
    double applied;  // 0: the dialog, the size unchanged
  } cases[] = {
      {6, nullptr, "20.00", 6}, {-1.0, nullptr, "20.00", 6}, {6, "50", "20.00", 15},
      {6, "0", "20.00", 0},     {6, "-3", "20.00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The stored size 6 occurs in several cases, so the typed text is needed as well to tell which
    // one failed.
    SCOPED_TRACE(c.typed ? c.typed : "loaded");
    IN_FRESH_PROCESS([&c] {
      LayoutApp app(1);
      // The error dialog needs a screen to come up on.
      std::unique_ptr<WUXDisplay> display(new WUXDisplay("Screen", wuxEnd));
      SRDGrid* grid = MakeGrid(app);
      ASSERT_NE(grid, nullptr);
      // Georeferenced, 10 columns over 300 m: 100 m of ground and 100 mm
      // on either side at 1:1000.
      grid->SetGridUnits(1);
      grid->SetCountSpacingPrio(0);
      grid->SetColumns(10);
      grid->SetLeftSpacing(100);
      grid->SetRightSpacing(100);
      grid->SetGridType(2);
      // In the -1.0 case no size is set: the field must still offer 20.00, and Apply then stores
      // 20 percent of the 30 mm column, which is 6.
      if (c.stored > 0) grid->SetCrossSize(c.stored);
      gDialogs.clear();
      // Set before the tab opens, so a dialog raised while loading is recorded too and would upset
      // the counts checked below.
      WUXSetDialogShower(RecordDialog);
      SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
      ASSERT_NE(tab, nullptr);
      EXPECT_STREQ(tab->GetCrossSizeMenu()->GetText(), "Percent of Grid");
      EXPECT_STREQ(tab->GetCrossSizeField()->GetText(), c.shown);
      EXPECT_EQ(tab->GetCrossSizeArea()->IsSensitive(), 1);
      if (c.typed) layouttest::TypeInto(tab->GetCrossSizeField(), c.typed);
      // Taken after the tab has loaded, so the comparison covers only what Apply does to the size.
      const double before = grid->GetStoredCrossSize();
      tab->Apply();
      if (c.applied > 0) {
        // The size goes through a percentage and back, hence a tolerance instead of an exact
        // match.
        EXPECT_NEAR(grid->GetStoredCrossSize(), c.applied, 1e-9);
        EXPECT_TRUE(gDialogs.empty());
      } else {
        EXPECT_DOUBLE_EQ(grid->GetStoredCrossSize(), before);
        ASSERT_EQ(gDialogs.size(), 1u);
        EXPECT_NE(gDialogs[0].find("Cross size must be a positive number > 0."), std::string::npos) << gDialogs[0];
        // The rest of the pages was written all the same.
        EXPECT_EQ(grid->GetColumns(), 10);
      }
      tab->DestroyNow();
    });
  }
}

TEST(GridTab, LineChoiceDrivesHeadingSidesAndLabelsAndPaperGridsKeepLines) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    grid->SetGridUnits(1);
    grid->SetCountSpacingPrio(1);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    layouttest::ChooseIn(tab->GetLineChoice(), 1);  // crosses
    for (int side = 0; side < 4; ++side)
      EXPECT_EQ(tab->GetHeadingSide(static_cast<SRDGridTab::Side>(side))->GetPressed(), 0) << side;
    EXPECT_EQ(tab->GetHeadingStyleArea()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetCrossSizeArea()->IsSensitive(), 1);
    EXPECT_EQ(tab->GetPlacement(0)->GetSelection(), 0);
    EXPECT_EQ(tab->GetPlacement(1)->GetSelection(), 0);
    // Cell names are chosen while crosses are on, so that the return to lines has something to
    // reset from 1 to 0.
    layouttest::ChooseIn(tab->GetHeadingStyle(), 1);
    layouttest::ChooseIn(tab->GetLineChoice(), 0);  // lines
    for (int side = 0; side < 4; ++side)
      EXPECT_EQ(tab->GetHeadingSide(static_cast<SRDGridTab::Side>(side))->GetPressed(), 1) << side;
    EXPECT_EQ(tab->GetHeadingStyle()->GetSelection(), 0) << "coordinate values at the lines";
    EXPECT_EQ(tab->GetHeadingStyleArea()->IsSensitive(), 1);
    EXPECT_EQ(tab->GetCrossSizeArea()->IsSensitive(), 0);
    // Placement 4 is the choice without labels; crosses had set it to 0.
    EXPECT_EQ(tab->GetPlacement(0)->GetSelection(), 4);

    // Changing to paper units: lines only, no labels, and the heading
    // distance and label offsets start afresh.
    layouttest::ChooseIn(tab->GetLineChoice(), 1);
    layouttest::TypeInto(tab->GetHeadingDistanceField(), "7");
    layouttest::TypeInto(tab->GetOffsetField(0), "3");
    layouttest::ChooseIn(tab->GetUnitsMode(), 0);
    EXPECT_EQ(tab->GetShownMode(), 0);
    EXPECT_EQ(tab->GetLineChoice()->GetSelection(), 0);
    EXPECT_EQ(Button(tab->GetLineChoice(), 1)->IsSensitive(), 0);
    EXPECT_EQ(Button(tab->GetLineChoice(), 2)->IsSensitive(), 0);
    EXPECT_EQ(tab->GetLabelPage()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetPlacement(0)->GetSelection(), 4);
    EXPECT_EQ(tab->GetPlacement(1)->GetSelection(), 4);
    EXPECT_DOUBLE_EQ(Value(tab->GetHeadingDistanceField()), 2.5);
    EXPECT_DOUBLE_EQ(Value(tab->GetOffsetField(0)), 0);
    // The grid must get the values reset by the units change, such as 2.5 for the heading
    // distance, and not the 7 typed before it.
    tab->Apply();
    EXPECT_EQ(grid->GetGridUnits(), 0);
    EXPECT_EQ(grid->GetGridType(), 0);
    EXPECT_DOUBLE_EQ(grid->GetDistanceHeading2Grid(), 2.5);
    EXPECT_EQ(grid->GetLabelEastPlacement(0), 4);
    tab->DestroyNow();
  });
}

TEST(GridTab, HeadingsAndLabelPagesLoadAndWriteTheirSettings) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(1);
    SRDGrid* grid = MakeGrid(app);
    ASSERT_NE(grid, nullptr);
    grid->SetGridUnits(1);
    grid->SetCountSpacingPrio(1);
    // Set before the tab opens, so the field checks that follow test loading. Only the left
    // heading is turned off, which tells a mixed-up side apart.
    grid->SetDistanceHeading2Grid(4);
    grid->SetLeftHeading(0);
    grid->SetLabelEastPlacement(2);
    grid->SetLabelNorthVerOffset(1.5);
    grid->SetHeadingStyle(1);
    grid->SetThematicRowFormat(0);
    SRDGridTab* tab = layouttest::OpenElementTab<SRDGridTab>(grid);
    ASSERT_NE(tab, nullptr);
    // The stored cell names come back as they were.
    tab->GetTabs()->SelectTab("QSHeadingTab");
    EXPECT_EQ(tab->GetHeadingStyle()->GetSelection(), 1);
    EXPECT_EQ(tab->GetCellFormatArea()->IsVisible(), 1);
    // A stored format of 0 reads "1,2,3" in the menu; 1 stands for "A,B,C", as the values after
    // Apply show.
    EXPECT_STREQ(tab->GetHeadingRowsMenu()->GetText(), "1,2,3");
    EXPECT_DOUBLE_EQ(Value(tab->GetHeadingDistanceField()), 4);
    EXPECT_EQ(tab->GetHeadingSide(SRDGridTab::kLeft)->GetPressed(), 0);
    EXPECT_EQ(tab->GetHeadingSide(SRDGridTab::kTop)->GetPressed(), 1);
    EXPECT_EQ(tab->GetPlacement(0)->GetSelection(), 2);
    EXPECT_DOUBLE_EQ(Value(tab->GetOffsetField(2)), 1.5);
    EXPECT_EQ(tab->GetLabelPage()->IsSensitive(), 1);
    // Offsets never go negative, and a kept pair follows its first field.
    layouttest::TypeInto(tab->GetOffsetField(1), "-2");
    EXPECT_STREQ(tab->GetOffsetField(1)->GetText(), "0.00");
    // Pair 1 is the north label's, fields 2 and 3. Field 3 takes the 1.5 loaded into field 2, and
    // Apply later writes it as the north horizontal offset.
    layouttest::PressBox(tab->GetOffsetKeepEqual(1), 1);
    EXPECT_STREQ(tab->GetOffsetField(3)->GetText(), tab->GetOffsetField(2)->GetText());
    // With no side on, the style and formats are out of reach.
    for (int side = 0; side < 4; ++side)
      layouttest::PressBox(tab->GetHeadingSide(static_cast<SRDGridTab::Side>(side)), 0);
    EXPECT_EQ(tab->GetHeadingStyleArea()->IsSensitive(), 0);
    // A single side is enough to bring the style back within reach.
    layouttest::PressBox(tab->GetHeadingSide(SRDGridTab::kBottom), 1);
    EXPECT_EQ(tab->GetHeadingStyleArea()->IsSensitive(), 1);
    layouttest::ChooseIn(tab->GetHeadingStyle(), 1);
    EXPECT_EQ(tab->GetCellFormatArea()->IsVisible(), 1);
    EXPECT_EQ(tab->GetNumberFormatArea()->IsVisible(), 0);
    // Rows and columns get opposite formats, so a swap of the two would show after Apply: rows
    // become 1 and columns 0.
    tab->GetHeadingRowsMenu()->SetText("A,B,C", 1);
    tab->GetHeadingColumnsMenu()->SetText("1,2,3", 1);
    layouttest::TypeInto(tab->GetHeadingDistanceField(), "3");
    tab->Apply();
    EXPECT_EQ(grid->GetHeadingStyle(), 1);
    EXPECT_EQ(grid->GetThematicRowFormat(), 1);
    EXPECT_EQ(grid->GetThematicColumnFormat(), 0);
    EXPECT_EQ(grid->GetBottomHeading(), 1);
    EXPECT_EQ(grid->GetTopHeading(), 0);
    EXPECT_DOUBLE_EQ(grid->GetDistanceHeading2Grid(), 3);
    EXPECT_EQ(grid->GetLabelEastPlacement(0), 2);
    EXPECT_EQ(grid->GetLabelNorthKeepEqual(), 1);
    EXPECT_DOUBLE_EQ(grid->GetLabelNorthHorOffset(), 1.5);
    // The -2 typed into field 1 reaches the grid as the corrected 0.
    EXPECT_DOUBLE_EQ(grid->GetLabelEastHorOffset(), 0);
    tab->DestroyNow();
  });
}

}  // namespace
}  // namespace srdgridtab_test
