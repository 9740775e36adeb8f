/*
 * Exercises SRDGrid and its cross, label and quick-style helpers through the layout fixture, one
 * scenario per test. A typical test lets AddGrid frame the area and attach a grid, changes
 * settings, calls Generate or Regenerate, and then reads the drawn layer back as plain Shape
 * records through Shapes, Lines and Texts. Expected values come from hand arithmetic or from
 * outside programs: a Python version of the tick rule, PROJ through GDAL's Python binding, and
 * Ghostscript, whose picture is scanned for dark lines. The area's projection and extents have to
 * be set before the grid is constructed, since its spacings and units follow from them.
 */
#include "cv/layout/srdgrid.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/nls.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/lsctext.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "cv/layout/srdgridcross.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/mapmodel/rst.h"
#include "ghostscript.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdgrid_test {
namespace {

using layouttest::EarthModels;
using layouttest::LayoutApp;

// A grid over the area after its ground became (x0, y0) to (x1, y1).
SRDGrid* AddGrid(LayoutApp& app, double x0, double y0, double x1, double y1, double scale = 0) {
  // The arguments go in as west, north, east, south, so the two y values swap places against this
  // helper's own parameters.
  app.area->SetGroundExtents(x0, y1, x1, y0);
  // A scale of 0, the default, leaves the area's own scale alone. Tests that compare millimetres
  // pass one: at 10000, for example, 100 m become 10 mm.
  if (scale > 0) app.area->SetScale(scale);
  // Constructed after the extents are in place, because the grid takes its first spacings and
  // counts from them.
  auto* grid = new SRDGrid(app.surround, "Grid", nullptr, 1, 1, 1, 4);
  app.surround->AddSurroundElement(grid);
  return grid;
}

// One drawn object copied out of the layer, so it stays usable after the grid is regenerated. The
// vertex count is what tells kinds apart: one vertex with text is a label, two are a straight
// line, five are a closed rectangle, and other counts above two are bent lines.
struct Shape {
  std::vector<GDBVertex> vertices;
  std::string text;
};

// The shapes of the grid's layer, and those on the paper.
std::vector<Shape> Shapes(SRDObject* element, int onPaper = 0) {
  std::vector<Shape> shapes;
  GDBLayer_t* gdb = element->GetGenerationLayer()->GetGDBLayer();
  // The walk ends at the first negative id, so an empty layer gives an empty list.
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(gdb, id, &count);
    Shape shape;
    for (int i = 0; i < count; ++i) {
      // Starts as a copy of the stored vertex: the conversion below then writes x and y of the
      // copy and leaves the layer's own array as it was.
      GDBVertex p = v[i];
      if (onPaper) element->GetGenerationArea()->GeorefToPaper(v[i].x, v[i].y, &p.x, &p.y);
      shape.vertices.push_back(p);
    }
    const char* text = GDBGetText(gdb, id);
    // A null text becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    shape.text = text ? text : "";
    shapes.push_back(shape);
  }
  return shapes;
}

// Keeps shapes of exactly two vertices. A meridian or parallel drawn with more vertices is missing
// here, and so is the five-vertex border, which is why counts of lines below leave the border out.
std::vector<Shape> Lines(SRDObject* element, int onPaper = 0) {
  std::vector<Shape> lines;
  for (const Shape& s : Shapes(element, onPaper))
    if (s.vertices.size() == 2) lines.push_back(s);
  return lines;
}

// Keeps one-vertex shapes that carry text; the vertex is the point the text is placed at, not its
// bounding box.
std::vector<Shape> Texts(SRDObject* element, int onPaper = 0) {
  std::vector<Shape> texts;
  for (const Shape& s : Shapes(element, onPaper))
    if (s.vertices.size() == 1 && !s.text.empty()) texts.push_back(s);
  return texts;
}

// The records of one side as heading groups of texts.
std::vector<std::vector<std::string>> Groups(const SRDHeadingList& list, int kind) {
  // The first record of a heading says in parts how many records belong to it, and its kind
  // decides for the whole group. Three records with parts 3 on the first, for example, become one
  // group of three texts.
  std::vector<std::vector<std::string>> groups;
  for (size_t i = 0; i < list.size();) {
    // At least one, so that a record with parts 0 still moves the loop forward instead of holding
    // it on the same index for good.
    const size_t n = static_cast<size_t>(std::max(1, list[i].parts));
    if (list[i].kind == kind) {
      std::vector<std::string> texts;
      // The second bound stops a parts value that reaches past the end of the list.
      for (size_t j = i; j < i + n && j < list.size(); ++j) texts.push_back(list[j].text);
      groups.push_back(texts);
    }
    i += n;
  }
  return groups;
}

// The nice-number rule as a reader of the graph-label method writes it,
// run by the system's interpreter: step, first tick and tick count.
TEST(SRDGrid, ANewGridTakesNiceSpacingsFromItsAreasExtents) {
  IN_FRESH_PROCESS([] {
    struct Case {
      double low, high;
      int n;
    };
    // Among the cases are a negative start, fractions, large offsets with a small range, a wanted
    // count of 1 and an empty range. Worked example for 0 to 12345 with 15 ticks: the range rounds
    // up to 20000, 20000 / 14 is about 1429, which rounds to a step of 1000, and the ticks run
    // from 0 to 13000, 14 in all.
    const Case cases[] = {{0, 12345, 15},  {0, 8000, 15},        {1030, 5000, 15},      {500000, 505000, 15},
                          {-250, 975, 10}, {0.3, 0.71, 5},       {5430000, 5470500, 1}, {100, 100, 15},
                          {-180, 180, 12}, {4999000, 5004321, 7}};
    std::ostringstream script;
    // 17 significant digits carry a double through text unchanged, so Python works on the same 0.3
    // and 0.71 as the C++ side.
    script.precision(17);
    script << "import math\n"
              "def nice(x, r):\n"
              "    e = math.floor(math.log10(x)); f = x / 10 ** e\n"
              "    if r: n = 1 if f < 1.5 else 2 if f < 3 else 5 if f < 7 else 10\n"
              "    else: n = 1 if f <= 1 else 2 if f <= 2 else 5 if f <= 5 else 10\n"
              "    return n * 10 ** e\n"
              "for lo, hi, n in [";
    for (const Case& c : cases) script << "(" << c.low << "," << c.high << "," << c.n << "),";
    // The end mark lies half a step beyond the last tick, so rounding gathered by the repeated
    // additions can't drop that tick or add one more. An empty range prints step 0 and a single
    // tick at its low end. For 5430000 to 5470500 with n = 1 the step is 50000 and the ticks are
    // 5400000, 5450000 and 5500000.
    script << "]:\n"
              "    if hi <= lo: print(0, lo, 1); continue\n"
              "    d = nice(nice(hi - lo, False) / (n - 1 if n >= 2 else 1), True)\n"
              "    t = math.floor(lo / d) * d; end = math.ceil(hi / d) * d + d / 2; k = 0\n"
              "    first = t\n"
              "    while t < end: k += 1; t += d\n"
              "    print('%.17g %.17g %d' % (d, first, k))\n";
    LayoutApp app;
    {
      // The inner block closes the script before the interpreter is started, so all of its text
      // has reached the disk.
      FILE* file = std::fopen(app.dir.file("ticks.py").c_str(), "w");
      std::fputs(script.str().c_str(), file);
      std::fclose(file);
    }
    const std::string out = CommandOutput("python3 " + ShellWord(app.dir.file("ticks.py")));
    std::istringstream lines(out);
    for (const Case& c : cases) {
      double step = 0, first = 0;
      size_t count = 0;
      // Python prints one line per case in the same order as the array. Stopping here shows its
      // whole output if the script broke off or printed something else.
      ASSERT_TRUE(lines >> step >> first >> count) << out;
      const std::vector<double> ticks = SRDLooseTicks(c.low, c.high, c.n);
      ASSERT_EQ(ticks.size(), count) << c.low << ".." << c.high;
      EXPECT_DOUBLE_EQ(ticks[0], first) << c.low << ".." << c.high;
      // A lone tick has no neighbour to measure a step against; the script reports 0 as the step
      // for it.
      if (count > 1) {
        EXPECT_NEAR(ticks[1] - ticks[0], step, 1e-9 * step) << c.low << ".." << c.high;
      }
    }

    // Both ranges lead to a step of 1000 by the rule above, and the counts are whole cells: 12345
    // / 1000 gives 12 columns, 8000 / 1000 gives 8 rows.
    SRDGrid* grid = AddGrid(app, 0, 0, 12345, 8000);
    EXPECT_EQ(grid->GetColumnWidth(), 1000);
    EXPECT_EQ(grid->GetRowHeight(), 1000);
    EXPECT_EQ(grid->GetColumns(), 12);
    EXPECT_EQ(grid->GetRows(), 8);
    EXPECT_EQ(grid->GetStartingPoint().x, 0);
    EXPECT_EQ(grid->GetStartingPoint().y, 0);
    EXPECT_EQ(grid->GetSpacingUnit(), NLSLookup("@@Meter"));
    // Its styles, in the grid's own group.
    RSTAbstract* table = app.surround->GetRST();
    EXPECT_STREQ(table->GetGroupNameById(grid->GetRSTGroup()), "@@Grid");
    // Two lookups are needed: the grid translates its own role name into the key used in the style
    // table, and the table must then hold a style under that key. The role names have to be passed
    // in exactly this spelling.
    for (const char* key :
         {"Grid_Line", "Grid_Graticule_Line", "Grid_Graticule_Surface", "Grid_LeftHeding", "Grid_CentreHeding",
          "Grid_RightHeding", "Grid_SpecialLabel", "Grid_SpecialHeding", "Grid_CrossHeding"}) {
      std::string real;
      ASSERT_TRUE(grid->GetREPStyleKey(key, &real)) << key;
      EXPECT_TRUE(table->StyleExists(real.c_str())) << key;
    }
    std::string centre;
    grid->GetREPStyleKey("Grid_CentreHeding", &centre);
    EXPECT_STREQ(table->GetDescriptionByKey(centre.c_str()), "Grid Center Heading (1:50000)");
    EXPECT_EQ(SRDGrid::CreateGridStyles(nullptr, nullptr, nullptr), -1);
  });
}

TEST(SRDGrid, SettersKeepTheirGuardsAndTheFormatFamiliesExcludeOneAnother) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDGrid* grid = AddGrid(app, 0, 0, 12345, 8000);
    // Cleared first, so that the IsChanged check further down reports what the setters did and not
    // what construction left behind.
    grid->ClearAllFlags();
    // Zero or negative counts and sizes, negative placements and offsets and a null unit are
    // refused without an error: the earlier value simply stays. The counts of 12 and 8 and the
    // height of 1000 checked below are those of a new grid over 12345 x 8000.
    grid->SetColumns(0);
    grid->SetRows(-3);
    grid->SetRowHeight(-1);
    grid->SetCrossSize(0);
    grid->SetLabelEastPlacement(-1);
    grid->SetLabelNorthVerOffset(-2);
    grid->SetSpacingUnit(nullptr);
    // Asking for metres again through this differently cased key must also leave the grid
    // unmarked.
    grid->SetSpacingUnit(NLSLookup("@@METER"));
    EXPECT_EQ(grid->GetColumns(), 12);
    EXPECT_EQ(grid->GetRows(), 8);
    EXPECT_EQ(grid->GetRowHeight(), 1000);
    EXPECT_EQ(grid->GetStoredCrossSize(), -1);
    // Argument 0 returns the placement as it was set; argument 1, used further down, returns the
    // number the walker works with.
    EXPECT_EQ(grid->GetLabelEastPlacement(0), 4);
    EXPECT_EQ(grid->GetLabelNorthVerOffset(), 0);
    EXPECT_FALSE(grid->IsChanged()) << "refused values mark nothing";
    grid->SetRows(9);
    EXPECT_TRUE(grid->IsChanged() && grid->NeedsRegeneration());

    // Each heading format family has a value that means it is not in use: 3 for latitude and
    // longitude, 9 for GeoPap, 2 for the two thematic ones. Choosing a real format in one family
    // puts the others on that value, so the later call wins here and the 1 set first is gone.
    grid->SetLatLongFormat(1);
    grid->SetThematicRowFormat(1);
    EXPECT_EQ(grid->GetGeoPapFormat(), 9);
    EXPECT_EQ(grid->GetLatLongFormat(), 3);
    grid->SetGeoPapFormat(4);
    EXPECT_EQ(grid->GetLatLongFormat(), 3);
    EXPECT_EQ(grid->GetThematicRowFormat(), 2);
    EXPECT_EQ(grid->GetThematicColumnFormat(), 2);
    grid->SetLatLongFormat(3);
    EXPECT_EQ(grid->GetGeoPapFormat(), 4) << "the not-in-use value changes no other";
    // The label formats form their own pair with the same resting values, 9 and 3, and switch each
    // other off in the same way.
    grid->SetLatLongFormatLabel(0);
    EXPECT_EQ(grid->GetGeoPapFormatLabel(), 9);
    grid->SetGeoPapFormatLabel(2);
    EXPECT_EQ(grid->GetLatLongFormatLabel(), 3);

    // Placement numbers of the walker.
    EXPECT_EQ(grid->GetLabelEastPlacement(1), 9);
    // The walker's numbers are not the stored ones plus a constant: the stored default 4 reads as
    // 9, 1 as 2 and 3 as 8.
    grid->SetLabelEastPlacement(1);
    grid->SetLabelNorthPlacement(3);
    EXPECT_EQ(grid->GetLabelEastPlacement(1), 2);
    EXPECT_EQ(grid->GetLabelNorthPlacement(1), 8);

    grid->SetColumns(500);
    grid->SetCrossSize(50);
    // Read just before the switch, because the cross size is rescaled by the ratio of the new
    // column width to this one.
    const double width = grid->GetColumnWidth();
    ASSERT_EQ(grid->SetGeographic(nullptr), 1);
    EXPECT_EQ(grid->GetGridUnits(), 2);
    // The switch to geographic cuts 500 columns to 200 and leaves the 9 rows alone. The width then
    // follows from the count, 12345 / 200 = 61.725, and the cross size shrinks in proportion: from
    // a width of 1000, a size of 50 would become 3.08625.
    EXPECT_EQ(grid->GetColumns(), 200);
    EXPECT_EQ(grid->GetRows(), 9);
    EXPECT_DOUBLE_EQ(grid->GetColumnWidth(), 12345.0 / 200);
    EXPECT_DOUBLE_EQ(grid->GetStoredCrossSize(), 50 * (12345.0 / 200) / width);
    EXPECT_EQ(grid->GetLatLongFormat(), 0);
    EXPECT_EQ(grid->GetHeadingUnit(), NLSLookup("@@Degrees"));

    // Starting letters are cut to 100 characters, not refused; the same limit returns when a
    // stored value is read.
    grid->SetStartingLetter(std::string(150, 'Q').c_str());
    EXPECT_EQ(grid->GetStartingLetter(), std::string(100, 'Q'));
  });
}

// Every key a grid writes, read into a loose grid, and the reading rules
// of the stored values.
TEST(SRDGrid, EveryKeyIsWrittenAndReadBackAndReadingKeepsItsRanges) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDGrid* grid = AddGrid(app, 0, 0, 12345, 8000);
    grid->SetGridUnits(0);
    grid->SetCountSpacingPrio(2);
    grid->SetHeadingStyle(1);
    grid->SetTopHeading(0);
    grid->SetRightHeading(0);
    grid->SetRows(7);
    grid->SetColumns(11);
    // Nothing is generated in this test, so the unequal counts 7 and 11 are stored as they stand
    // even though equal counts are asked for.
    grid->SetKeepCountsEqual(1);
    grid->SetKeepWidthHeightEqual(0);
    grid->SetUseStartingPoint(0);
    grid->SetDistanceHeading2Grid(4.5);
    grid->SetRowHeight(250);
    grid->SetColumnWidth(125);
    grid->SetStartingPoint(3, 4, 5);
    grid->SetStartingLetter("AQ");
    grid->SetStartingNum(7);
    // This heading format puts the GeoPap heading format on 9, which the table below expects,
    // while the label format set next keeps its 5 because labels belong to a separate pair.
    grid->SetThematicColumnFormat(1);
    grid->SetGeoPapFormatLabel(5);
    grid->SetGridType(2);
    grid->SetGraticuleThickness(1.5);
    grid->SetReverseRows(1);
    grid->SetReverseColumns(1);
    grid->SetSpacingUnit(NLSLookup("@@Feet"));
    grid->SetHeadingUnit(NLSLookup("@@Km"));
    grid->SetShowHeadingUnits(0);
    grid->SetGridBorder(1);
    grid->SetCrossSize(12.5);
    grid->SetLabelEastPlacement(2);
    grid->SetLabelNorthPlacement(3);
    grid->SetLabelEastKeepEqual(1);
    grid->SetLabelNorthKeepEqual(1);
    // Four different offsets, like the three different start coordinates above, so that two keys
    // exchanged between writing and reading would show.
    grid->SetLabelEastVerOffset(1.25);
    grid->SetLabelEastHorOffset(2.5);
    grid->SetLabelNorthVerOffset(3.75);
    grid->SetLabelNorthHorOffset(5);
    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(grid->CommonSerialize(&tree), 1);
    EXPECT_STREQ(tree.GetChildAsString("Grid_SpacingUnit"), "@@Feet") << "units are stored by their keys";
    // The key is stored in this spelling, so a reader or writer using another one would lose the
    // right heading's setting.
    EXPECT_TRUE(tree.GetChild("Rihgt_Heading"));

    // Made without a parent, so no surround looks after it and the test ends it itself with
    // DestroyNow.
    auto* loose = new SRDGrid(nullptr, "Loose");
    ASSERT_EQ(loose->CommonDeserialize(&tree), 1);
    struct Check {
      const char* what;
      double got, want;
    };
    // Integers are widened to double so that one loop can compare them all. Exact equality is
    // fine, since the fractions used are quarters and halves, which a double holds exactly.
    const Check checks[] = {
        {"units", double(loose->GetGridUnits()), 0},
        {"priority", double(loose->GetCountSpacingPrio()), 2},
        {"style", double(loose->GetHeadingStyle()), 1},
        {"top", double(loose->GetTopHeading()), 0},
        {"bottom", double(loose->GetBottomHeading()), 1},
        {"right", double(loose->GetRightHeading()), 0},
        {"rows", double(loose->GetRows()), 7},
        {"columns", double(loose->GetColumns()), 11},
        {"counts equal", double(loose->GetKeepCountsEqual()), 1},
        {"spacings equal", double(loose->GetKeepWidthHeightEqual()), 0},
        {"use start", double(loose->GetUseStartingPoint()), 0},
        {"distance", loose->GetDistanceHeading2Grid(), 4.5},
        {"row height", loose->GetRowHeight(), 250},
        {"column width", loose->GetColumnWidth(), 125},
        {"x", loose->GetStartingPoint().x, 3},
        {"y", loose->GetStartingPoint().y, 4},
        {"z", loose->GetStartingPoint().z, 5},
        {"number", double(loose->GetStartingNum()), 7},
        {"column format", double(loose->GetThematicColumnFormat()), 1},
        {"heading format", double(loose->GetGeoPapFormat()), 9},
        {"label format", double(loose->GetGeoPapFormatLabel()), 5},
        {"kind", double(loose->GetGridType()), 2},
        {"thickness", loose->GetGraticuleThickness(), 1.5},
        {"reverse rows", double(loose->GetReverseRows()), 1},
        {"reverse columns", double(loose->GetReverseColumns()), 1},
        {"show units", double(loose->GetShowHeadingUnits()), 0},
        {"border", double(loose->GetGridBorder()), 1},
        {"cross", loose->GetStoredCrossSize(), 12.5},
        {"east", double(loose->GetLabelEastPlacement(0)), 2},
        {"north", double(loose->GetLabelNorthPlacement(0)), 3},
        {"east equal", double(loose->GetLabelEastKeepEqual()), 1},
        {"north equal", double(loose->GetLabelNorthKeepEqual()), 1},
        {"east ver", loose->GetLabelEastVerOffset(), 1.25},
        {"east hor", loose->GetLabelEastHorOffset(), 2.5},
        {"north ver", loose->GetLabelNorthVerOffset(), 3.75},
        {"north hor", loose->GetLabelNorthHorOffset(), 5},
    };
    for (const Check& c : checks) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(loose->GetStartingLetter(), "AQ");
    EXPECT_EQ(loose->GetSpacingUnit(), NLSLookup("@@Feet"));
    EXPECT_EQ(loose->GetHeadingUnit(), NLSLookup("@@Km"));

    // Values as they come in files.
    PTNSubTree odd("InstanceInfo");
    // Read over the grid just filled, so a refused value shows as the earlier one. Rows is cut to
    // 1000, while the negative Columns and Row_Height leave 11 and 250. A Z on its own doesn't
    // disturb Y, an unknown unit is kept word for word, and 300 letters become 100.
    odd.AddChild(new PTNInteger("Display_Grids", 0));
    odd.AddChild(new PTNInteger("Grid_Type", 2));
    odd.AddChild(new PTNInteger("Rows", 2000000000));
    odd.AddChild(new PTNInteger("Columns", -4));
    odd.AddChild(new PTNDouble("Row_Height", -10));
    odd.AddChild(new PTNDouble("Z_StartingPoint", 9));
    odd.AddChild(new PTNString("Grid_SpacingUnit", "Furlongs"));
    odd.AddChild(new PTNString("Starting_Letter", std::string(300, 'B').c_str()));
    ASSERT_EQ(loose->CommonDeserialize(&odd), 1);
    EXPECT_EQ(loose->GetGridType(), 1) << "no grids shown draws no lines, whichever key comes first";
    EXPECT_EQ(loose->GetRows(), 1000);
    EXPECT_EQ(loose->GetColumns(), 11);
    EXPECT_EQ(loose->GetRowHeight(), 250);
    EXPECT_EQ(loose->GetStartingPoint().z, 9);
    EXPECT_EQ(loose->GetStartingPoint().y, 4);
    EXPECT_EQ(loose->GetSpacingUnit(), "Furlongs");
    EXPECT_EQ(loose->GetStartingLetter().size(), 100u);
    // The same two kind keys in the opposite order, which must end in the same grid type 1.
    PTNSubTree first("InstanceInfo");
    first.AddChild(new PTNInteger("Grid_Type", 0));
    first.AddChild(new PTNInteger("Display_Grids", 0));
    ASSERT_EQ(loose->CommonDeserialize(&first), 1);
    EXPECT_EQ(loose->GetGridType(), 1);
    loose->DestroyNow();
  });
}

// A grid stored with its sheet comes back with its settings; one stored
// without its border style is brought up to it, and says so.
TEST(SRDGrid, TheSheetsGridIsStoredRepairedAndReadBack) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    styletabletest::gCurrent->SetName(app.dir.file("sheet.prj").c_str());
    SRDGrid* grid = AddGrid(app, 0, 0, 12345, 8000);
    grid->SetHeadingStyle(1);
    grid->SetStartingLetter("C");
    ASSERT_EQ(grid->Generate(1), 1);
    std::string border;
    EXPECT_FALSE(grid->GetREPStyleKey("Grid_BorderLine", &border)) << "made only when first needed";
    auto restore = [&]() -> SRDGrid* {
      // As a project save writes its style tables.
      static int saves = 0;
      // A new file name for each call, saved1.rst and then saved2.rst, so the second save can't
      // overwrite the first.
      const std::string file = app.dir.file("saved" + std::to_string(++saves) + ".rst");
      if (auto* table = dynamic_cast<RST*>(app.surround->GetRST())) table->Save(file.c_str());
      // The tree has to be taken while the surround still exists; from here on it is the one copy
      // of the layout the restore works from.
      std::unique_ptr<PTNSubTree> tree(app.surround->SerializeTree());
      SRDGrid* old = dynamic_cast<SRDGrid*>(app.surround->GetNamedChild("Grid"));
      // The layer and the old grid let go of each other, and the grid of its area, before the
      // surround is destroyed, so neither is left holding a pointer to something that has gone.
      old->GetGenerationLayer()->SetGeneratingElement(nullptr);
      old->ForgetGenerationLayer();
      old->ForgetGenerationArea();
      app.area->DestroySurround();
      Pump();
      // Emptied right before the restore, so the texts read afterwards are those the restore
      // itself posted.
      GetMessageCentre()->ClearMessages();
      EXPECT_EQ(app.area->RestoreSurround(tree.get()), 1);
      Pump();
      // The old surround pointer is dead after DestroySurround, so the fixture's copy must be
      // replaced before anyone uses it again.
      app.surround = dynamic_cast<SRDSurround*>(app.area->GetSurround());
      return app.surround ? dynamic_cast<SRDGrid*>(app.surround->GetNamedChild("Grid")) : nullptr;
    };
    SRDGrid* again = restore();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetHeadingStyle(), 1);
    EXPECT_EQ(again->GetStartingLetter(), "C");
    EXPECT_EQ(again->GetColumns(), 12);
    EXPECT_EQ(again->GetGridBorder(), 0);
    EXPECT_EQ(again->GetBorderKind(), 2);
    EXPECT_TRUE(again->GetREPStyleKey("Grid_BorderLine", &border)) << "the border style is made again";
    const std::vector<std::string> posted = PostedTexts();
    EXPECT_NE(std::find(posted.begin(), posted.end(), "Grid has been modified.\n"), posted.end());
    // The second round trip starts from a grid that now has its border style, so there is nothing
    // to repair and the message list has to be empty.
    SRDGrid* third = restore();
    ASSERT_NE(third, nullptr);
    for (const std::string& text : PostedTexts()) ADD_FAILURE() << "a grid with its styles is not touched: " << text;
  });
}

TEST(SRDGrid, GenerationRefitsSpacingsAndFindsTheFirstLine) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // 100 x 80 m: a row spacing of 30 m is refitted to 40 m once.
    SRDGrid* grid = AddGrid(app, 1000, 5000, 1100, 5080);
    grid->SetKeepWidthHeightEqual(0);
    // 80 m hold two whole rows of 30 m, and the height is then stretched to fill them: 80 / 2 =
    // 40. The width is released from the height beforehand, so it keeps the 10 m of a new grid
    // over 100 m.
    grid->SetRowHeight(30);
    ASSERT_EQ(grid->Generate(1), 1);
    EXPECT_EQ(grid->GetRows(), 2);
    EXPECT_DOUBLE_EQ(grid->GetRowHeight(), 40);
    std::vector<double> ys, xs;
    // A line whose two ends share the same y is horizontal and gives its y; the rest are vertical
    // and give their x.
    for (const Shape& line : Lines(grid))
      (line.vertices[0].y == line.vertices[1].y ? ys : xs)
          .push_back(line.vertices[0].y == line.vertices[1].y ? line.vertices[0].y : line.vertices[0].x);
    // With two rows of 40 m one line lies inside, at 5040. The edges at 5000 and 5080 get none,
    // and in the same way x runs from 1010 to 1090, nine lines and not eleven.
    EXPECT_EQ(ys, std::vector<double>({5040}));
    ASSERT_EQ(xs.size(), 9u);
    EXPECT_DOUBLE_EQ(xs.front(), 1010);
    EXPECT_DOUBLE_EQ(xs.back(), 1090);
    // A second pass must find the spacing already fitting and leave it; refitting again from 40
    // would let a grid drift a little with each regeneration.
    grid->SetNeedsRegeneration();
    ASSERT_EQ(grid->Regenerate(1), 1);
    EXPECT_EQ(grid->GetRows(), 2);
    EXPECT_DOUBLE_EQ(grid->GetRowHeight(), 40);
  });
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Keeping both spacings equal after a count changed: the smaller wins.
    SRDGrid* grid = AddGrid(app, 0, 0, 1000, 1000);
    grid->SetRowHeight(100);
    grid->SetColumnWidth(250);
    ASSERT_EQ(grid->Generate(1), 1);
    EXPECT_DOUBLE_EQ(grid->GetRowHeight(), 100);
    EXPECT_DOUBLE_EQ(grid->GetColumnWidth(), 100);
    EXPECT_EQ(grid->GetColumns(), 10);

    struct Case {
      double start, west;
      int kind;
      double first;
    };
    // The first line lies on the lattice through the starting point, at or after the west edge.
    // From 5400 the lattice is followed backwards, 43 steps of 100, to 1100. A lattice line
    // exactly on the edge is passed over for kind 0, giving 1100, but kept for kind 3, giving
    // 1000.
    const Case cases[] = {
        {0, 1030, 0, 1100}, {0, 1030, 3, 1100}, {1000, 1000, 0, 1100}, {1000, 1000, 3, 1000}, {5400, 1030, 0, 1100}};
    for (const Case& c : cases) {
      grid->SetStartingPoint(c.start, c.start, 0);
      grid->SetGridType(c.kind);
      // Set afresh for each case because the method gets pointers to both spacings and could alter
      // them.
      double r = 100, s = 100;
      const GDBVertex first = grid->ComputeFirstLine(SRDGridRect{c.west, c.west, 5000, 5000}, &r, &s);
      EXPECT_DOUBLE_EQ(first.x, c.first) << c.start << " over " << c.west << " kind " << c.kind;
      EXPECT_DOUBLE_EQ(first.y, c.first) << c.start << " over " << c.west << " kind " << c.kind;
    }
  });
}

TEST(SRDGrid, AGridThatDrawsNothingFailsAndABorderOrHeadingListCounts) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDGrid* grid = AddGrid(app, 0, 0, 1000, 1000, 10000);
    grid->SetGridType(1);
    grid->SetTopHeading(0);
    grid->SetBottomHeading(0);
    grid->SetLeftHeading(0);
    grid->SetRightHeading(0);
    // With grid type 1 drawing no lines and the four headings off, nothing reaches the layer, and
    // that counts as a failed generation.
    EXPECT_EQ(grid->Generate(1), 0);
    EXPECT_TRUE(grid->GenerationFailed());
    grid->SetHeadingStyle(2);
    grid->SetTopHeading(1);
    EXPECT_EQ(grid->Generate(1), 1) << "an empty heading list is a heading list";
    EXPECT_TRUE(Texts(grid).empty());
    // Takes away the successful result first, so the next success has to come from the border and
    // not from what was there before.
    grid->Degenerate(1);
    grid->SetTopHeading(0);
    grid->SetGridBorder(1);
    ASSERT_EQ(grid->Generate(1), 1) << "a drawn border is something drawn";
    const std::vector<Shape> shapes = Shapes(grid);
    ASSERT_EQ(shapes.size(), 1u);
    // A closed rectangle repeats its first corner, hence five vertices, and the one at index 2 is
    // the corner opposite the start.
    ASSERT_EQ(shapes[0].vertices.size(), 5u);
    EXPECT_DOUBLE_EQ(shapes[0].vertices[2].x, 1000);
    EXPECT_DOUBLE_EQ(shapes[0].vertices[2].y, 1000);

    // The graticule band: its outline, the continued edges and middle lines,
    // and filled segments in turn along each side from the corner.
    grid->SetBorderKind(1);
    grid->SetGraticuleThickness(2);
    ASSERT_EQ(grid->Regenerate(1), 1);
    int rings = 0, lines = 0, firstFill = 0;
    for (const Shape& s : Shapes(grid, 1)) {
      rings += s.vertices.size() == 5;
      lines += s.vertices.size() == 2;
      const ANCRect frame = app.area->GetPaperRect();
      // Picks the ring that begins at the frame's left edge 1 mm below its bottom, which is half
      // of the 2 mm thickness, and checks that its next corner lies 10 mm further right.
      if (s.vertices.size() == 5 && std::fabs(s.vertices[0].x - frame.x0) < 1e-6 &&
          std::fabs(s.vertices[0].y - (frame.y0 - 1)) < 1e-6)
        firstFill = std::fabs(s.vertices[1].x - (frame.x0 + 10)) < 1e-6;
    }
    EXPECT_EQ(lines, 8);
    // A side of 1000 m has ten cells of 100 m. Every second one is filled, five a side and 20 in
    // all, and the one extra ring is the outline.
    EXPECT_EQ(rings, 1 + 20) << "five filled segments on each of the four sides";
    EXPECT_EQ(firstFill, 1) << "the first segment is filled, 10 mm long, in the band's outer half";
  });
}

TEST(SRDGrid, HeadingTextsInEachFormat) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDGrid* grid = AddGrid(app, 0, 0, 12345, 8000);
    grid->SetShowHeadingUnits(0);
    // Lines every 1000 from 5 430 000 to 5 470 000.
    const SRDGridRect rect{5429500, 0, 5470500, 10};
    // The rectangle runs from 5429500 to 5470500, so lines lie at 5430000, 5431000 and so on to
    // 5470000: 40 steps and therefore 41 headings.
    const GDBVertex first{5430000, 100, 0};
    for (int format : {0, 6}) {
      grid->SetGeoPapFormat(format);
      const SRDHeadingList list = grid->MakeHeadings(app.area, rect, first, 1000, 1000);
      const auto top = Groups(list, 0);
      ASSERT_EQ(top.size(), 41u) << format;
      // The first and last heading are written in full, split from the right: 5430000 gives 000,
      // then 30, then 54. Format 6 leaves the leading 54 out. The headings between show just the
      // two digits that change, 31 to 69.
      const std::vector<std::string> firstWant =
          format == 0 ? std::vector<std::string>{"000", "30", "54"} : std::vector<std::string>{"000", "30"};
      const std::vector<std::string> lastWant =
          format == 0 ? std::vector<std::string>{"000", "70", "54"} : std::vector<std::string>{"000", "70"};
      EXPECT_EQ(top.front(), firstWant) << format;
      EXPECT_EQ(top.back(), lastWant) << format;
      for (int i = 1; i < 40; ++i) EXPECT_EQ(top[i], std::vector<std::string>{std::to_string(30 + i)}) << format;
      EXPECT_EQ(Groups(list, 1).size(), 41u) << "the bottom side too";
    }

    struct Value {
      int format;
      double value;
      int units;
      const char* want;
    };
    // Formats 3, 4 and 5 group thousands with nothing, a comma and a blank. A fraction shows three
    // decimals and a whole number none. Rounding has to come before both decisions: 999.9996
    // rounds to 1000, which then needs a separator and no decimals.
    const Value values[] = {{4, 1234567.05, 0, "1,234,567.050"}, {5, 1234567.05, 0, "1 234 567.050"},
                            {3, 1234567.05, 0, "1234567.050"},   {3, 5000, 0, "5000"},
                            {4, 999.9996, 0, "1,000"},           {3, 250, 1, "250m"}};
    for (const Value& v : values) {
      grid->SetGeoPapFormat(v.format);
      std::string text;
      ASSERT_EQ(grid->FormatValueText(v.value, "", nullptr, v.value, 1, v.units, 0, 0, &text), 1);
      EXPECT_EQ(text, v.want) << v.format << " " << v.value;
    }

    grid->SetHeadingUnit(NLSLookup("@@Degrees"));
    // Built as a single byte, so the expected strings use the same one-byte sign that
    // GetExtendedChar supplies and not a longer UTF-8 sequence.
    const std::string deg(1, static_cast<char>(GetExtendedChar(42)));
    struct Angle {
      int format;
      double longitude, latitude;
      int axis;
      std::string want;
    };
    // Seconds are rounded first and then carried: 10 degrees 20' 59.6" becomes 10 degrees 21'00",
    // and 59' 59.7" carries on into the degrees. Axis 1 writes the longitude and axis 2 the
    // latitude. The sign turns into a letter, and a longitude past 180 is wrapped: 190 east is 360
    // - 190 = 170 west.
    const Angle angles[] = {
        {0, 0, 45.9999, 2, "46" + deg + "00'00\"N"},
        {0, 0, 10 + 20 / 60.0 + 59.6 / 3600, 2, "10" + deg + "21'00\"N"},
        {0, 0, 10 + 59 / 60.0 + 59.7 / 3600, 2, "11" + deg + "00'00\"N"},
        {0, -122.5, 0, 1, "122" + deg + "30'00\"W"},
        {1, 190, 0, 1, "170" + deg + "00'W"},
        {2, 0, -33.25, 2, "33" + deg + "15S"},
        {3, 12, 0, 1, "12" + deg + "E"},
    };
    for (const Angle& a : angles) {
      grid->SetLatLongFormat(a.format);
      std::string text;
      ASSERT_EQ(grid->FormatLatLongText(a.longitude, a.latitude, a.axis, 0, &text), 1);
      EXPECT_EQ(text, a.want) << a.format << " " << a.longitude << " " << a.latitude;
    }

    struct Letters {
      const char* from;
      const char* to;
    };
    // Letters count like spreadsheet columns: a Z turns into A and carries to the left, and a
    // carry out of the first letter adds one in front.
    for (const Letters& l : {Letters{"A", "B"}, Letters{"AZ", "BA"}, Letters{"ZZ", "AAA"}, Letters{"Z", "AA"}})
      EXPECT_EQ(SRDGrid::NextLetters(l.from), l.to) << l.from;
    // A hundred Zs would carry into a 101st letter; the result stays at 100, the same limit the
    // starting letter has.
    EXPECT_EQ(SRDGrid::NextLetters(std::string(100, 'Z')).size(), 100u);
    EXPECT_EQ(SRDGrid::UnitSuffix(NLSLookup("@@Km")), "km");
    EXPECT_EQ(SRDGrid::UnitSuffix(NLSLookup("@@Feet")), "ft");
    // A unit with no known suffix is shown by its own text, and a null unit gives an empty string.
    EXPECT_EQ(SRDGrid::UnitSuffix("Furlongs"), "Furlongs");
    EXPECT_EQ(SRDGrid::UnitSuffix(nullptr), "");
  });
}

TEST(SRDGrid, CellHeadingsNameTheRowsAndColumnsBetweenTheLines) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDGrid* grid = AddGrid(app, 0, 0, 400, 300, 10000);
    grid->SetHeadingStyle(1);
    grid->SetThematicColumnFormat(1);
    grid->SetStartingLetter("Y");
    ASSERT_EQ(grid->Generate(1), 1);
    std::vector<std::pair<double, std::string>> top, left;
    for (const Shape& t : Texts(grid, 1)) {
      const ANCRect frame = app.area->GetPaperRect();
      // Sorted by where the text stands against the frame. Texts below or to the right are not
      // collected, so the counts concern the top and left sides alone.
      if (t.vertices[0].y > frame.y1) top.emplace_back(t.vertices[0].x, t.text);
      if (t.vertices[0].x < frame.x0) left.emplace_back(t.vertices[0].y, t.text);
    }
    // Pairs sort by their coordinate first, so top runs from left to right and left runs from the
    // bottom upwards, which puts row 1 at the back.
    std::sort(top.begin(), top.end());
    std::sort(left.begin(), left.end());
    // 400 m wide at this spacing gives the 8 column names below, and 300 m high gives the 6 row
    // numbers.
    ASSERT_EQ(grid->GetColumnWidth(), 50);
    ASSERT_EQ(top.size(), 8u);
    EXPECT_EQ(top[0].second, "Y");
    EXPECT_EQ(top[1].second, "Z");
    EXPECT_EQ(top[2].second, "AA");
    // Centred in its column on the paper: 50 m at 1:10 000 is 5 mm.
    const ANCRect frame = app.area->GetPaperRect();
    EXPECT_NEAR(top[0].first, frame.x0 + 2.5, 0.05);
    ASSERT_EQ(left.size(), 6u);
    EXPECT_EQ(left.back().second, "1") << "rows count from the top";
    EXPECT_EQ(left.front().second, "6");
  });
}

TEST(SRDGridCross, CrossesStandOnEveryIntersectionAndLabelsFitTheArea) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDGrid* grid = AddGrid(app, 0, 0, 1000, 1000, 10000);
    grid->SetGridType(2);
    grid->SetCrossSize(20);
    ASSERT_EQ(grid->Generate(1), 1);
    const std::vector<SRDCross*>& crosses = grid->GetCrosses();
    ASSERT_EQ(crosses.size(), 100u);
    int corner = 0;
    for (SRDCross* cross : crosses) {
      const GDBVertex p = cross->GetPosition();
      // Exact comparison works because multiples of 100 of this size have no rounding in a double.
      EXPECT_EQ(std::fmod(p.x, 100), 0);
      EXPECT_EQ(std::fmod(p.y, 100), 0);
      corner += p.x == 1000 && p.y == 1000;
    }
    EXPECT_EQ(corner, 1) << "the point on the edges is a cross";
    EXPECT_EQ(Lines(grid).size(), 200u) << "two lines a cross";

    SRDGridCross* walker = grid->GetCrossWalker();
    ASSERT_NE(walker, nullptr);
    std::vector<SRDCross*> one;
    // This overload's caller supplies the list, the rectangle and the first position, here 10 m
    // below the top edge, so that the upper arm has to be clipped.
    walker->ResetForCrosses(&one, SRDGridRect{0, 0, 1000, 1000}, GDBVertex{500, 990, 0});
    ASSERT_FALSE(one.empty());
    GDBVertex v[2];
    // The stored size is the length of one arm: from 990 the line would run from 1010 to 970, and
    // the upper end is cut at the area's edge, 1000.
    one[0]->GetVerticalLine(v);
    EXPECT_EQ(v[0].x, 500);
    EXPECT_EQ(v[0].y, 1000);
    EXPECT_EQ(v[1].y, 970);
    // These crosses went into the test's own vector and not into the grid's, so the test has to
    // destroy them.
    for (SRDCross* cross : one) cross->DestroyNow();

    // Unequal spacings: each cross on a lattice line of both directions.
    grid->SetKeepWidthHeightEqual(0);
    grid->SetColumnWidth(250);
    grid->SetRowHeight(100);
    ASSERT_EQ(grid->Regenerate(1), 1);
    // Four columns of 250 m times ten rows of 100 m. Regenerating has replaced the earlier 100
    // crosses, not added to them.
    ASSERT_EQ(grid->GetCrosses().size(), 40u);
    for (SRDCross* cross : grid->GetCrosses()) {
      EXPECT_EQ(std::fmod(cross->GetPosition().x, 250), 0);
      EXPECT_EQ(std::fmod(cross->GetPosition().y, 100), 0);
    }

    // Eastings above left of each cross: those whose text would reach over
    // the west edge are dropped (the text is 5 mm high, 12 mm wide).
    grid->SetGridType(0);
    grid->SetKeepWidthHeightEqual(1);
    grid->SetColumnWidth(100);
    grid->SetLabelEastPlacement(1);
    grid->SetLabelEastHorOffset(1);
    grid->SetGeoPapFormatLabel(3);
    ASSERT_EQ(grid->Regenerate(1), 1);
    int west = 0, second = 0;
    // At 1:10 000 the line at x = 100 is 10 mm from the west edge, less than the 12 mm text needs
    // to its left, while x = 200 leaves 20 mm. An easting is held as the horizontal label, so no
    // vertical label is expected.
    for (SRDGridLabel* label : grid->GetGridLabels()) {
      if (label->GetPosition().x == 100) west += label->HasHorLabel();
      if (label->GetPosition().x == 200) second += label->HasHorLabel();
      EXPECT_FALSE(label->HasVerLabel());
    }
    EXPECT_EQ(west, 0);
    EXPECT_GT(second, 0);
    int labels = 0;
    // Collected for the failure message, so that a miss shows which texts were drawn.
    std::string seen;
    for (const Shape& t : Texts(grid)) {
      labels += t.text == "200m";
      seen += t.text + " ";
    }
    EXPECT_GT(labels, 0) << seen;

    auto* label = new SRDGridLabel(nullptr, "SRDGridLabel");
    label->SetPosition(3, 4, 0);
    label->SetVerLabel("5000m");
    label->SetHorLabel("300m");
    label->SetVerLabelPosition(10, 20, 0);
    label->SetHorLabelPosition(30, 40, 0);
    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(label->Serialize(&tree), 1);
    auto* back = new SRDGridLabel(nullptr, "SRDGridLabel");
    ASSERT_EQ(back->Deserialize(&tree), 1);
    EXPECT_EQ(back->GetVerLabel(), "5000m");
    EXPECT_EQ(back->GetHorLabel(), "300m");
    EXPECT_EQ(back->GetVerLabelPosition().x, 10);
    EXPECT_EQ(back->GetVerLabelPosition().y, 20);
    EXPECT_EQ(back->GetHorLabelPosition().x, 30);
    EXPECT_EQ(back->GetHorLabelPosition().y, 40);
    // The cross position is not part of what is stored: 3, 4 went in and the label read back still
    // has -1, -1. The two texts and their own positions do survive.
    EXPECT_EQ(back->GetPosition().x, -1);
    EXPECT_EQ(back->GetPosition().y, -1);
    label->DestroyNow();
    back->DestroyNow();
  });
}

// A grid's look kept as a quick style in the grid list's file, read back
// and applied to another grid.
TEST(QSTGrid, AGridLookIsStoredAndAppliedToAnotherGrid) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    const std::string dir = app.dir.file("qkstyles");
    mkdir(dir.c_str(), 0755);
    // Has to come before the list is made and filled, because the grid list's file is looked for
    // in this directory further down.
    SetQuickStyleDirectory(dir.c_str());
    SRDGrid* source = AddGrid(app, 0, 0, 12345, 8000);
    source->SetGridType(2);
    source->SetHeadingStyle(1);
    source->SetStartingLetter("K");
    source->SetCrossSize(7);
    // Set to something other than the default on purpose of the last check: applying the style
    // must not carry the inches over to the other grid.
    source->SetLabelUnit(NLSLookup("@@Inches"));
    auto* fresh = new SRDGrid(app.surround, "Other", nullptr, 1, 1, 1, 4);
    app.surround->AddSurroundElement(fresh);
    {
      // The list ends with this block, before the file is read, so what is applied later can have
      // come from the file alone.
      std::unique_ptr<SRDGridQSTList, TYRNDestroyNow> list(new SRDGridQSTList(nullptr, "@@Grid"));
      ASSERT_EQ(list->CreateQuickStyle(source), 1);
      auto* style = dynamic_cast<QSTGrid*>(list->GetDefaultQuickStyle(1));
      ASSERT_NE(style, nullptr);
      auto* copy = dynamic_cast<SRDGrid*>(style->GetElement());
      ASSERT_NE(copy, nullptr);
      EXPECT_STREQ(copy->GetNameRef(), "@@Grid");
      EXPECT_EQ(copy->GetGridType(), 2);
      // The copy inside the quick style uses the style's own table and not the surround's, so it
      // doesn't depend on the layout it was taken from.
      EXPECT_EQ(copy->GetRST(), style->GetRST());
    }
    std::unique_ptr<SRDQuickStyleList, TYRNDestroyNow> read(
        SRDQuickStyleList::ReadQuickStyleFile((dir + "/grid.qst").c_str(), "SRDGridQSTList", nullptr));
    ASSERT_NE(read, nullptr);
    SRDQuickStyle* style = read->GetDefaultQuickStyle(1);
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetClassName(), "QSTGrid");
    ASSERT_EQ(fresh->SetFromQuickStyle(style, 0), 1);
    EXPECT_EQ(fresh->GetGridType(), 2);
    EXPECT_EQ(fresh->GetHeadingStyle(), 1);
    EXPECT_EQ(fresh->GetStartingLetter(), "K");
    EXPECT_EQ(fresh->GetStoredCrossSize(), 7);
    EXPECT_EQ(fresh->GetLabelUnit(), NLSLookup("@@Millimeters")) << "the label unit is the editor's own";
    std::string line;
    // The style must have been carried into the receiving grid as well as its settings, since
    // Generate draws with it.
    EXPECT_TRUE(fresh->GetREPStyleKey("Grid_Line", &line));
    ASSERT_EQ(fresh->Generate(1), 1);
    EXPECT_FALSE(fresh->GetCrosses().empty());
  });
}

// ----------------------------------------------------------- geographic

TEST(SRDGridGeographic, LinesOfAUtmAreaFollowTheMeridiansAndParallelsAndThePoleWidensTheBox) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    EarthModels();
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
    // The projection is set before AddGrid, so the numbers passed there are taken as metres of
    // this zone.
    app.area->SetProjection(&utm);
    SRDGrid* grid = AddGrid(app, 500000, 5000000, 505000, 5004000, 50000);
    SRDGridRect box{500000, 5000000, 505000, 5004000};
    double width = 0, height = 0;
    // The box is converted in place: it goes in as metres and comes back as degrees, to be
    // compared with PROJ's answer below.
    ASSERT_EQ(SRDGrid::GetLatLongExtents(app.area, &box, &width, &height), 1);
    ASSERT_EQ(grid->SetGeographic(nullptr), 1);
    grid->SetColumnWidth(0.01);
    grid->SetRowHeight(0.01);
    grid->SetHeadingUnit(NLSLookup("@@Degrees"));
    ASSERT_EQ(grid->Generate(1), 1);
    // Every vertex of the drawn lines, read back into degrees by PROJ.
    std::ostringstream points;
    points.precision(12);
    // Straight two-vertex lines first, then those with more vertices. Headings have a single
    // vertex and fall out of both steps.
    std::vector<Shape> lines = Lines(grid);
    for (const Shape& s : Shapes(grid))
      if (s.vertices.size() > 2) lines.push_back(s);
    ASSERT_GT(lines.size(), 4u);
    // Each point is prefixed with the number of its line, so the converted points can be gathered
    // into the same lines afterwards.
    for (size_t i = 0; i < lines.size(); ++i)
      for (const GDBVertex& v : lines[i].vertices) points << i << " " << v.x << " " << v.y << "\n";
    {
      FILE* file = std::fopen(app.dir.file("points.txt").c_str(), "w");
      std::fputs(points.str().c_str(), file);
      std::fclose(file);
    }
    // The script first prints the extent in degrees, taken from 11 points along each side: the
    // sides are curved in longitude and latitude, so corners alone could miss the extremes. It
    // then converts the drawn points. The traditional axis order makes longitude come first in
    // both systems.
    const std::string out = GdalPython(app.dir,
                                       "s = osr.SpatialReference(); s.ImportFromEPSG(32611)\n"
                                       "t = osr.SpatialReference(); t.ImportFromEPSG(4326)\n"
                                       "s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
                                       "t.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
                                       "ct = osr.CoordinateTransformation(s, t)\n"
                                       "xs = []; ys = []\n"
                                       "for k in range(11):\n"
                                       "  f = k / 10.0\n"
                                       "  for x, y in [(500000 + f * 5000, 5000000), (500000 + f * 5000, 5004000),\n"
                                       "               (500000, 5000000 + f * 4000), (505000, 5000000 + f * 4000)]:\n"
                                       "    p = ct.TransformPoint(x, y); xs.append(p[0]); ys.append(p[1])\n"
                                       "print('%.12f %.12f %.12f %.12f' % (min(xs), min(ys), max(xs), max(ys)))\n"
                                       "for line in open('" +
                                           app.dir.file("points.txt") +
                                           "'):\n"
                                           "  i, x, y = line.split()\n"
                                           "  p = ct.TransformPoint(float(x), float(y))\n"
                                           "  print(i, '%.12f %.12f' % (p[0], p[1]))\n");
    std::istringstream in(out);
    double west, south, east, north;
    ASSERT_TRUE(in >> west >> south >> east >> north) << out;
    // A millionth of a degree is about 0.1 m on the ground.
    EXPECT_NEAR(box.west, west, 1e-6);
    EXPECT_NEAR(box.south, south, 1e-6);
    EXPECT_NEAR(box.east, east, 1e-6);
    EXPECT_NEAR(box.north, north, 1e-6);
    std::vector<std::vector<GDBVertex>> back(lines.size());
    size_t index;
    double lon, lat;
    while (in >> index >> lon >> lat) back.at(index).push_back(GDBVertex{lon, lat, 0});
    int meridians = 0, parallels = 0;
    for (const std::vector<GDBVertex>& line : back) {
      ASSERT_GE(line.size(), 2u);
      // A line whose two ends share a longitude is taken as a meridian, and one that fails this as
      // a parallel; the loop below then holds its vertices to that one coordinate.
      const int meridian = std::fabs(line.front().x - line.back().x) < 1e-6;
      meridians += meridian;
      parallels += !meridian;
      const double value = meridian ? line.front().x : line.front().y;
      // The small shift keeps rounding from spoiling the remainder. A multiple stored slightly too
      // low, such as 45.1299999999, would otherwise leave almost 0.01 instead of almost 0; with
      // 1e-7 added both sides of the multiple end near 1e-7.
      EXPECT_NEAR(std::fmod(std::fabs(value) + 1e-7, 0.01), 1e-7, 1e-6) << "on the lattice: " << value;
      for (const GDBVertex& v : line) EXPECT_NEAR(meridian ? v.x : v.y, value, 1e-6);
    }
    EXPECT_GT(meridians, 2);
    EXPECT_GT(parallels, 2);
    int headed = 0;
    // The minute mark tells degree headings from plain metre values, which have none.
    for (const Shape& t : Texts(grid)) headed += t.text.find('\'') != std::string::npos;
    EXPECT_GT(headed, 4) << "degree and minute headings";
    // With the graticule band the headings come from where the lines leave
    // its outer edge.
    grid->SetGridBorder(1);
    grid->SetBorderKind(1);
    ASSERT_EQ(grid->Regenerate(1), 1);
    headed = 0;
    const ANCRect frame = app.area->GetPaperRect();
    for (const Shape& t : Texts(grid, 1)) {
      headed += t.text.find('\'') != std::string::npos;
      // One side being clear is enough: a heading above the band may well have an x within the
      // frame.
      EXPECT_TRUE(t.vertices[0].x < frame.x0 - 1 || t.vertices[0].x > frame.x1 + 1 || t.vertices[0].y < frame.y0 - 1 ||
                  t.vertices[0].y > frame.y1 + 1)
          << t.text << " stands outside the band: " << t.vertices[0].x << ", " << t.vertices[0].y;
    }
    EXPECT_GT(headed, 4);

    // A polar area holds the north pole: every longitude, up to 90 degrees.
    ProjInfo_t polar;
    // Polar stereographic, true to scale at the north pole (packed degrees).
    Geosys2ProjInfo(&polar, "PS D000", 0, 0, 1, 1);
    // In packed form the degrees stand in the millions, the minutes in the thousands and the
    // seconds below, so this is 90 degrees, 0 minutes, 0 seconds.
    polar.parms[5] = 90000000.0;
    app.area->SetProjection(&polar);
    // Longitude, latitude and height, overwritten in place with projected coordinates; the box is
    // then laid 100 km to each side of that point.
    double pole[3] = {0, 90, 0};
    ASSERT_EQ(app.area->VerticesFromLatLong(pole, 1), 1);
    SRDGridRect around{pole[0] - 100000, pole[1] - 100000, pole[0] + 100000, pole[1] + 100000};
    ASSERT_EQ(SRDGrid::GetLatLongExtents(app.area, &around, &width, &height), 1);
    // The edges of this box stay roughly a degree or more short of the pole, so looking at edge
    // points alone would miss both the 90 degrees and the full circle. The pole inside has to be
    // noticed separately.
    EXPECT_EQ(around.west, -180);
    EXPECT_EQ(around.east, 180);
    EXPECT_EQ(around.north, 90);
    EXPECT_LT(around.south, 90);
  });
}

// ---------------------------------------------------------------- print

// The grid's lines drawn at their paper places on a 300 x 200 mm EPS page
// and rendered by Ghostscript at 10 pixels per millimetre.
ghostscript::Picture PrintLines(LayoutApp& app, SRDObject* element, const char* name) {
  // The page in millimetres, matching the 850 x 567 points passed to Ghostscript. The fixed page
  // size keeps the picture from being cropped, so that a pixel index divided by 10 is a paper
  // position.
  const double page[4] = {0, 0, 300, 200};
  RegisterOMXDevice();
  VDS_t* vds = OMXCreateVDS();
  const std::string eps = app.dir.file(std::string(name) + ".eps");
  EXPECT_EQ(OMXOpenDevice(vds, "AI88", eps.c_str(), page), 1);
  OMXSetRgbColor(vds, 0, 0, 0);
  // A width of 0.1 mm is one pixel at 254 dots per inch, which keeps the runs narrow and their
  // middles exact.
  OMXSetWidth(vds, 0.1);
  // Texts have one vertex and are left out, so dark pixels come from lines and outlines alone.
  for (Shape& line : Shapes(element, 1))
    if (line.vertices.size() >= 2) OMXLine(vds, line.vertices.data(), static_cast<int>(line.vertices.size()));
  OMXCloseDevice(vds);
  OMXDestroyVDS(vds);
  return ghostscript::Render(eps, app.dir.file(std::string(name) + ".ppm"), 254,
                             "-dDEVICEWIDTHPOINTS=850 -dDEVICEHEIGHTPOINTS=567 -dFIXEDMEDIA");
}

// The millimetres of dark runs along the row (or column) at the paper
// position, each run's middle.
std::vector<double> DarkRuns(const ghostscript::Picture& p, double at, int alongRow) {
  std::vector<double> runs;
  const int n = alongRow ? p.width : p.height;
  int start = -1;
  // Runs one step past the last pixel, where dark stays 0, so that a run reaching the picture's
  // edge is closed and counted too. The inner test keeps that extra step from reading outside the
  // pixels.
  for (int i = 0; i <= n; ++i) {
    int dark = 0;
    if (i < n) {
      const int column = alongRow ? i : static_cast<int>(at * 10);
      // Paper y grows upwards while picture rows are counted from the top, hence the subtraction.
      // The position has to lie on the page, as nothing here checks it.
      const int row = alongRow ? p.height - 1 - static_cast<int>(at * 10) : p.height - 1 - i;
      // Three bytes per pixel; the first is enough, since the drawing is black on white.
      dark = static_cast<unsigned char>(p.pixels[(static_cast<size_t>(row) * p.width + column) * 3]) < 128;
    }
    if (dark && start < 0) start = i;
    if (!dark && start >= 0) {
      // The middle of the run in pixels is (start + i) / 2, and ten pixels make a millimetre: a
      // run from 200 up to 201 gives 20.05.
      runs.push_back((start + i) / 20.0);
      start = -1;
    }
  }
  return runs;
}

// The size check guards the indexing below. It returns from this helper and not from the calling
// test, which goes on with its other checks. The tolerance of 0.2 mm is two pixels.
void ExpectRuns(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.2) << what << " " << i;
}

// A 1:50 000 UTM sheet, 5 x 4 km as 100 x 80 mm at (20, 30): lines every
// kilometre lie every 20 mm, the border on the frame, and the value
// headings outside the neatline on all four sides.
TEST(SRDGridPrint, TheLinesAndHeadingsOfAUtmSheetLieWhereTheSheetPutsThem) {
  // Skipping returns from the test function, so it is decided here, before the body is started in
  // its own process.
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    EarthModels();
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, "UTM 11 D000", 0, 0, 1, 1);
    app.area->SetProjection(&utm);
    auto* neatline = new SRDNeatline(app.surround, "Neatline", nullptr, nullptr, 0, 0, 0, 0, 1, 1, 1, 4);
    app.surround->AddSurroundElement(neatline);
    SRDGrid* grid = AddGrid(app, 500000, 5000000, 505000, 5004000, 50000);
    ASSERT_EQ(neatline->Generate(1), 1);
    grid->SetRowHeight(1000);
    grid->SetColumnWidth(1000);
    grid->SetGridBorder(1);
    ASSERT_EQ(grid->Generate(1), 1);
    const ANCRect frame = app.area->GetPaperRect();
    ASSERT_NEAR(frame.x0, 20, 1e-6);
    ASSERT_NEAR(frame.y1, 110, 1e-6);
    const ghostscript::Picture picture = PrintLines(app, grid, "utm");
    // The scan lines at y = 45 and x = 65 run between grid lines, which lie at multiples of 20 mm
    // from the frame; one laid on a grid line would see a single long dark run. The outermost runs
    // are the border.
    ExpectRuns(DarkRuns(picture, 45, 1), {20, 40, 60, 80, 100, 120}, "across");
    ExpectRuns(DarkRuns(picture, 65, 0), {30, 50, 70, 90, 110}, "up");
    int sides[4] = {0, 0, 0, 0};
    for (const Shape& t : Texts(grid, 1)) {
      const GDBVertex p = t.vertices[0];
      const int outside = p.y > frame.y1 || p.y < frame.y0 || p.x < frame.x0 || p.x > frame.x1;
      EXPECT_TRUE(outside) << t.text << " at " << p.x << ", " << p.y;
      // Counted side by side without else, so a text beyond a corner counts for both of its sides.
      sides[0] += p.y > frame.y1;
      sides[1] += p.y < frame.y0;
      sides[2] += p.x < frame.x0;
      sides[3] += p.x > frame.x1;
    }
    for (int side = 0; side < 4; ++side) EXPECT_GE(sides[side], 3) << side;
    // The principal digits of 501 000 stand over its line.
    int found = 0;
    // 501000 lies 1000 m east of the frame, 20 mm at this scale, so its line is at x = 40. The 3
    // mm allow for the text being placed beside the exact line.
    for (const Shape& t : Texts(grid, 1))
      if (t.text == "01" && t.vertices[0].y > frame.y1) found += std::fabs(t.vertices[0].x - 40) < 3;
    EXPECT_EQ(found, 1);

    // The area dragged 5 mm to the right: the grid follows and draws its
    // lines over the area again.
    app.area->MoveBy(5, 0, 0, 1);
    Pump();
    grid->SetNeedsRegeneration();
    ASSERT_EQ(grid->Regenerate(1, 1), 1);
    std::vector<double> xs;
    for (const Shape& line : Lines(grid, 1))
      if (std::fabs(line.vertices[0].x - line.vertices[1].x) < 1e-9) xs.push_back(line.vertices[0].x);
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_NEAR(xs[0], 45, 1e-6);
    EXPECT_NEAR(xs[3], 105, 1e-6);
  });
}

// A picture's pixel rows and a LONG/LAT sheet: the lattice lands on the
// paper where the area's frame puts those coordinates.
TEST(SRDGridPrint, PixelAndLongLatSheetsGetTheirLines) {
  if (!ghostscript::Available()) GTEST_SKIP() << "no Ghostscript";
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    // Cleared to zero first, so that apart from the system name no field holds a leftover value.
    ProjInfo_t pixel{};
    std::snprintf(pixel.geosys, sizeof pixel.geosys, "%s", "PIXEL");
    app.area->SetProjection(&pixel);
    SRDGrid* grid = AddGrid(app, 0, 0, 400, 300, 4000);
    grid->SetRowHeight(100);
    grid->SetColumnWidth(100);
    ASSERT_EQ(grid->Generate(1), 1);
    const ANCRect frame = app.area->GetPaperRect();
    // Millimetres on the paper for one unit of the area. Taken from the actual frame, so the
    // expected positions move with it.
    const double mm = (frame.x1 - frame.x0) / 400;
    const ghostscript::Picture picture = PrintLines(app, grid, "pixel");
    // No border is asked for, so the frame's own edges give no runs and three inner columns
    // remain.
    ExpectRuns(DarkRuns(picture, frame.y0 + 1, 1), {frame.x0 + 100 * mm, frame.x0 + 200 * mm, frame.x0 + 300 * mm},
               "pixel columns");
  });
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    EarthModels();
    ProjInfo_t longLat;
    Geosys2ProjInfo(&longLat, "LONG/LAT D000", 0, 0, 1, 1);
    app.area->SetProjection(&longLat);
    // SetGeographic isn't called here; the grid has to find out from the area's projection that
    // its units are degrees.
    SRDGrid* grid = AddGrid(app, -118.5, 45, -118, 45.4, 500000);
    ASSERT_EQ(grid->Generate(1), 1);
    EXPECT_EQ(grid->GetGridUnits(), 2) << "an area in degrees gets a geographic grid";
    const ANCRect frame = app.area->GetPaperRect();
    const double perDegree = (frame.x1 - frame.x0) / 0.5;
    std::vector<double> want;
    // Half a degree by the tick rule: 0.5 / 14 is about 0.036, which rounds to 0.05. That makes
    // ten columns and nine lines between the edges.
    for (int i = 1; i < 10; ++i) want.push_back(frame.x0 + i * 0.05 * perDegree);
    const ghostscript::Picture picture = PrintLines(app, grid, "longlat");
    ExpectRuns(DarkRuns(picture, frame.y0 + 5, 1), want, "meridians");
  });
}

}  // namespace
}  // namespace srdgrid_test
