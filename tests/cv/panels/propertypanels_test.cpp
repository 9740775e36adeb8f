// The map, style-table and symbol-file properties panels opened as the
// project tree opens them, in the started program: what their pages show
// of the object, what Apply changes, and the units dialog's conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/mappropertiespanel.h"
#include "cv/panels/rstpropertiespanel.h"
#include "cv/panels/symbolpropertiespanel.h"
#include "cv/styles/stylepanels.h"
#include "elementsearch.h"
#include "programstart.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxttabcontrol.h"

namespace propertypanels_test {

namespace {

// Null comes back in two cases that look alike to the caller: no element of that name below the
// window, or one that is not a T. A null panel is passed on as a null window. Callers that
// dereference the result assert it first.
template <class T>
T* Widget(Panel* panel, const char* name) {
  return dynamic_cast<T*>(FindBelow(panel ? panel->GetWindow() : nullptr, name));
}

// A null element and an element with null text both give "", so EXPECT_EQ compares strings and not
// pointers. A missing widget therefore reads like an empty one; where that matters, assert the
// pointer first.
std::string Text(const WUXElement* element) { return element && element->GetText() ? element->GetText() : ""; }

// Null when the start gave no layer, which is why the tests assert the map before they use it.
TYRNMap* StartAndGetMap(const TempDir& dir) {
  TYRNMapRGBLayer* shown = programstart::StartOnNewImage(dir, 8, 8, 3);
  return shown ? shown->GetMap() : nullptr;
}

// The opener's result is cast to the concrete class, since the tests need its tabs, its list of
// tables and its Apply. A panel of another class would come back as null.
MapPropertiesPanel* OpenMap(TYRNMap* map) { return dynamic_cast<MapPropertiesPanel*>(OpenMapProperties(map, nullptr)); }

// Borrowed pointers into one open panel. They are of no use after that panel's DestroyNow, so Page
// must be called again for the next panel opened.
struct PageWidgets {
  WUXOptionMenu* size;
  WUXRadioManager* orientation;
  WUXTextField* width;
  WUXTextField* height;
  WUXOptionMenu* units;
};

// The initializers follow the order of the struct's fields; swapping two of the text fields would
// compile and exchange width and height without a word. Lookups that fail leave a null member.
PageWidgets Page(MapPropertiesPanel* panel) {
  return {Widget<WUXOptionMenu>(panel, "MAPPropPageSetupPaperSizeOM"),
          Widget<WUXRadioManager>(panel, "MAPPropPageSetupOrientationRM"),
          Widget<WUXTextField>(panel, "MAPPropPageSetupPaperWidthTF"),
          Widget<WUXTextField>(panel, "MAPPropPageSetupPaperHeightTF"),
          Widget<WUXOptionMenu>(panel, "MAPPropPageSetupPaperUnitsOM")};
}

TEST(MapPropertiesPanel, ThePageSetupFindsThePaperAndFollowsOrientationAndUnit) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartAndGetMap(dir);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(StylePanelAvailable("MapPropertiesPanel"));
    EXPECT_TRUE(StylePanelAvailable("AreaPropertiesPanel"));
    EXPECT_FALSE(StylePanelAvailable("NoSuchPropertiesPanel")) << "a panel the program lacks is offered";
    // Sizes are in millimetres. Both A4 rows name the same paper entry, so the search has to match
    // the sides either way round, while 500 x 400 fits no entry and reads as custom. The
    // orientation follows the longer side: 297 x 210 is landscape, 210 x 297 portrait.
    struct Case {
      double w, h;
      const char* paper;
      int orientation;
      const char* width;
      const char* height;
    } const cases[] = {
        {297, 210, "@Form-A4Letter:A4 Letter", MapPropertiesPanel::kLandscape, "297.00", "210.00"},
        {210, 297, "@Form-A4Letter:A4 Letter", MapPropertiesPanel::kPortrait, "210.00", "297.00"},
        {500, 400, "@@Custom", MapPropertiesPanel::kLandscape, "500.00", "400.00"},
        {400, 500, "@@Custom", MapPropertiesPanel::kPortrait, "400.00", "500.00"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
      // The paper is set before the panel is opened, so the widgets are judged on what a new panel
      // reads from the map, not on how an open one follows a change.
      map->SetPaperSize(0, 0, c.w, c.h);
      MapPropertiesPanel* panel = OpenMap(map);
      ASSERT_NE(panel, nullptr);
      const PageWidgets page = Page(panel);
      ASSERT_TRUE(page.size && page.orientation && page.width && page.height && page.units);
      // The menu shows translated text, so the key goes through NLSLookup too and the check does
      // not depend on the language.
      EXPECT_EQ(Text(page.size), NLSLookup(c.paper));
      EXPECT_EQ(page.orientation->GetSelection(), c.orientation);
      EXPECT_EQ(Text(page.width), c.width);
      EXPECT_EQ(Text(page.height), c.height);
      // Gone before the next size is set, so no widget of this case can answer for the next one.
      panel->DestroyNow();
    }

    // A custom page turned: its sides swap; a standard one takes the sizes
    // of its entry.
    map->SetPaperSize(0, 0, 500, 400);
    MapPropertiesPanel* panel = OpenMap(map);
    ASSERT_NE(panel, nullptr);
    PageWidgets page = Page(panel);
    // The fields are read straight after the choice, with no Apply between: they follow the
    // orientation menu itself, and the map still has 500 x 400 at this point.
    page.orientation->SetSelection(MapPropertiesPanel::kPortrait, 1, 0);
    EXPECT_EQ(Text(page.width), "400.00");
    EXPECT_EQ(Text(page.height), "500.00");
    // Portrait is still chosen from the step above, so A3 arrives with its short side as the
    // width: 297 x 420.
    page.size->SetText("@Form-A3Tabloid:A3 Tabloid", 1);
    EXPECT_EQ(Text(page.width), "297.00");
    EXPECT_EQ(Text(page.height), "420.00");
    panel->DestroyNow();

    // In inches, and Apply of the page in the inch sizes typed.
    map->SetPaperSize(0, 0, 210, 297);
    panel = OpenMap(map);
    page = Page(panel);
    // The fields are converted and rounded to two decimals: 210 / 25.4 = 8.2677 shows as 8.27, and
    // 297 / 25.4 = 11.693 as 11.69.
    page.units->SetText("@@Inches", 1);
    EXPECT_EQ(Text(page.width), "8.27");
    EXPECT_EQ(Text(page.height), "11.69");
    // Apply works on the page in front, so Page Setup has to be selected before the paper can
    // change.
    panel->GetTabs()->SelectTab("MAPPropPageSetupA");
    panel->Apply();
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    // The divisor is inches per millimetre, 1 / 25.4. Apply goes by the rounded text in the field
    // and not by the map's former size: 8.27 inches become 210.058 mm, not 210, and 11.69 become
    // 296.926. A tolerance of 1e-6 tells the two apart.
    EXPECT_NEAR(paper.width, 8.27 / 0.03937007874015748, 1e-6);
    EXPECT_NEAR(paper.height, 11.69 / 0.03937007874015748, 1e-6);
    panel->DestroyNow();
    programstart::Settle();
  });
}

// One panel stays open through the whole test while its pages are applied in turn and the map
// changes under it, so each step starts from the fields and the map the step before left.
TEST(MapPropertiesPanel, ApplyChangesOnlyTheShownPageAsOneUndoStep) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartAndGetMap(dir);
    ASSERT_NE(map, nullptr);
    map->SetPaperSize(0, 0, 210, 297);
    map->SetDescription("Valley");
    // NewRST gives an id, with a negative one for failure. The id is what FindRSTById and
    // SetDefaultRST take; it is not the row in the panel's list.
    const int id = map->NewRST(1, 0, 1);
    ASSERT_GE(id, 0);
    RSTAbstract* rst = map->FindRSTById(id);
    ASSERT_NE(rst, nullptr);
    rst->SetName("Roads");
    map->SetDefaultRST(id, 1);

    MapPropertiesPanel* panel = OpenMap(map);
    ASSERT_NE(panel, nullptr);
    auto* description = Widget<WUXTextField>(panel, "MAPPropGeneralDescTF");
    auto* list = Widget<WUXList>(panel, "MAPPropRSTDefaultRSTListLST");
    ASSERT_TRUE(description && list);
    EXPECT_EQ(Text(description), "Valley");
    // "None", then the table, which is the default.
    ASSERT_EQ(panel->GetListedStyleTables().size(), 2u);
    EXPECT_EQ(panel->GetListedStyleTables()[1], rst);
    EXPECT_EQ(list->GetSelection(), 1);

    // The General page: the description only, the page fields edited too.
    description->SetText("Hills", 0);
    // This edit is bait: it stays in the Page Setup field while General is applied, and the paper
    // must still be exactly 210 wide afterwards.
    Page(panel).width->SetText("100.00", 0);
    panel->GetTabs()->SelectTab("MAPPropGeneralA");
    panel->Apply();
    EXPECT_STREQ(map->GetDescription(), "Hills");
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    EXPECT_DOUBLE_EQ(paper.width, 210);
    TYRNUndoManager* undo = TYRNUndoManager::Get();
    // A single Undo has to bring the old description back. If Apply recorded more than one step
    // for the change, "Hills" would still stand here.
    ASSERT_TRUE(undo->Undo());
    EXPECT_STREQ(map->GetDescription(), "Valley");

    // A renamed table and a new one refill the list; the default stays chosen.
    rst->SetName("Main roads");
    const int second = map->NewRST(1, 0, 1);
    ASSERT_GE(second, 0);
    map->FindRSTById(second)->SetName("Rivers");
    // The list is checked after Settle, once the refill that the rename and the new table call for
    // has had its turn. Three entries are then expected: "None", "Main roads" and "Rivers", with
    // the default still in row 1.
    programstart::Settle();
    ASSERT_EQ(panel->GetListedStyleTables().size(), 3u);
    EXPECT_EQ(panel->GetListedStyleTables()[1], rst);
    EXPECT_EQ(list->GetSelection(), 1);

    // A page of no size is not taken: the map keeps one it can draw.
    Page(panel).width->SetText("0", 0);
    // Page Setup comes to the front first; with another page there, Apply would not look at the
    // zero width and the check below would pass for the wrong reason.
    panel->GetTabs()->SelectTab("MAPPropPageSetupA");
    panel->Apply();
    map->GetPaperRect(&paper);
    EXPECT_DOUBLE_EQ(paper.width, 210);
    EXPECT_DOUBLE_EQ(paper.height, 297);

    // "None" on the Default RST page clears the default.
    list->SetSelection(0, 1, 0);
    panel->GetTabs()->SelectTab("MAPPropDefaultRSTA");
    panel->Apply();
    EXPECT_EQ(map->GetDefaultRSTIndex(), -1);
    panel->DestroyNow();
    programstart::Settle();
  });
}

// The messages in the order their dialogs came, shared between Remember and the test. Nothing
// clears the list, so the expected size grows from 0 to 1 to 2 as the test goes on.
std::vector<std::string>& Told() {
  static std::vector<std::string> told;
  return told;
}

// Stands in for the user: it notes the message and closes the dialog at once, so the test does not
// wait for an answer. The text is copied first, because the label belongs to the dialog that the
// next line destroys.
int Remember(YXTCustomDialog* dialog) {
  Told().push_back(Text(dialog->GetMessageLabel()));
  dialog->DestroyNow();
  return 1;
}

// Three files go through AddStyleTableFile in turn: one with style tables, one that opens but has
// none, and one that does not exist. The first must stay silent, and the other two must each raise
// one message.
TEST(MapPropertiesPanel, AStyleFileBrowsedToIsOpenedInTheProjectEvenWithoutTables) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartAndGetMap(dir);
    ASSERT_NE(map, nullptr);
    const std::string styles = dir.file("rivers.rst");
    styletabletest::WriteRiversStyleFile(styles);
    const std::string plain = dir.file("plain.zyq");
    // A valid file with no style table written to it. It is closed again before the panel is asked
    // to open it.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, plain.c_str(), 4, 4, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    MapPropertiesPanel* panel = OpenMap(map);
    ASSERT_NE(panel, nullptr);
    // Installed before the first AddStyleTableFile, since a file that fails asks through this
    // hook. The former asker is kept and put back once the last message has been checked.
    const SVLQuestionAsker former = SVLSetQuestionAsker(Remember);
    FMFileManager* files = GetProjectFileManager();
    ASSERT_NE(files, nullptr);

    // The count is compared with the one from before the call, so the test does not depend on how
    // many tables the started map already has.
    const int before = map->GetRSTCount();
    panel->AddStyleTableFile(styles.c_str());
    EXPECT_GT(map->GetRSTCount(), before);
    EXPECT_TRUE(Told().empty());
    programstart::Settle();
    EXPECT_GT(panel->GetListedStyleTables().size(), 1u) << "the list did not take the new table";

    panel->AddStyleTableFile(plain.c_str());
    // The message tells the user that the file was added even though it held no table. The lookup
    // below confirms that: an id of 0 or more means the project knows the file.
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0], "No RST in file `" + plain + "',\nbut file has been added to project.");
    EXPECT_GE(files->FindFileIdByName(plain.c_str()), 0) << "the file left the project";

    const std::string missing = dir.file("missing.rst");
    panel->AddStyleTableFile(missing.c_str());
    ASSERT_EQ(Told().size(), 2u);
    EXPECT_EQ(Told()[1], "Failed to open file `" + missing + "'.");
    SVLSetQuestionAsker(former);
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(RSTPropertiesPanel, ShowsUnitsAndFileFactsAndRenamesOnlyWithAName) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartAndGetMap(dir);
    ASSERT_NE(map, nullptr);
    RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
    ASSERT_NE(rst, nullptr);
    rst->SetName("Roads");
    // Type 2 is ground and value 2 metres, the same pair that ParseUnitText gives for a ground
    // text in metres. The label checked below must read as ground with "(m)".
    rst->SetRstUnit(REPUnits_t{2, 2});
    auto* panel = dynamic_cast<RSTPropertiesPanel*>(OpenRSTPropertiesPanel(rst, nullptr));
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "RST Properties");
    auto* name = Widget<WUXTextField>(panel, "DescriptionTF");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(name), "Roads");
    // The second "UnitsL" is the value.
    std::string units;
    auto* generic = dynamic_cast<WUXParent*>(FindBelow(panel->GetWindow(), "GenericA"));
    ASSERT_NE(generic, nullptr);
    // FindBelow gives one element for a name, and two children here are called "UnitsL". The loop
    // runs on without a break, so the later child's text replaces the caption's.
    for (int k = 0; k < generic->GetNumChildren(); ++k) {
      const WUXElement* child = generic->GetChildren()[k];
      if (child->GetName() && std::string(child->GetName()) == "UnitsL") units = Text(child);
    }
    EXPECT_EQ(units, std::string(NLSLookup("@@Ground")) + " (m)");
    // A table of no file.
    EXPECT_EQ(Text(Widget<WUXLabel>(panel, "MAPPropGeneralFileNameL")), "N/A");
    EXPECT_EQ(Text(Widget<WUXLabel>(panel, "MAPPropGeneralCreateDateL")), "N/A");

    // The refused empty name must not spoil the panel either: the same field and the same Apply
    // carry the next name through.
    name->SetText("", 0);
    panel->Apply();
    EXPECT_STREQ(rst->GetName(), "Roads") << "an empty name renamed the table";
    name->SetText("Main roads", 0);
    panel->Apply();
    EXPECT_STREQ(rst->GetName(), "Main roads");

    // The units dialog from "Modify ...", at most one.
    panel->OpenUnitsPanel();
    RSTUnitsPanel* units1 = panel->GetUnitsPanel();
    ASSERT_NE(units1, nullptr);
    panel->OpenUnitsPanel();
    EXPECT_EQ(panel->GetUnitsPanel(), units1);
    // The "from" side is taken from the table, here ground metres, while the target menu opens on
    // paper millimetres.
    EXPECT_EQ(Text(units1->GetFromLabel()), std::string(NLSLookup("@@Ground")) + " (" + NLSLookup("@@m") + ")");
    EXPECT_EQ(Text(units1->GetToMenu()), NLSLookup("@RSTPropOptPapermm:Paper (mm)"));
    EXPECT_FALSE(units1->GetScaleField()->IsSensitive());
    // The scale field takes input for the custom scale; until that entry is chosen it is
    // insensitive, as the check above shows.
    units1->GetScaleMenu()->SetText("@@Custom", 1);
    EXPECT_TRUE(units1->GetScaleField()->IsSensitive());
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(RSTUnitsPanel, ConvertsAtTheChosenScaleAndTakesTheChosenUnit) {
  // Kind 1 is paper and 2 ground; units 1 to 4 are mm, m, ft and in. Case does not matter, and
  // "metres" counts as m. A unit that is not known, as in "Ground (km)", and a text with no unit
  // both fall back to 1 while the kind is still read.
  struct Parsed {
    const char* text;
    int kind, unit;
  } const parsed[] = {{"Paper (mm)", 1, 1},      {"Paper (m)", 1, 2},   {"Ground (ft)", 2, 3}, {"ground (In)", 2, 4},
                      {"Ground (metres)", 2, 2}, {"Ground (km)", 2, 1}, {"Ground", 2, 1}};
  // ParseUnitText is static and works on text alone, so these cases need no started program.
  for (const Parsed& p : parsed) {
    int kind = 0, unit = 0;
    RSTUnitsPanel::ParseUnitText(p.text, &kind, &unit);
    EXPECT_EQ(kind, p.kind) << p.text;
    EXPECT_EQ(unit, p.unit) << p.text;
  }
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartAndGetMap(dir);
    ASSERT_NE(map, nullptr);
    RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
    ASSERT_NE(rst, nullptr);
    // A preset gives the number after its colon, so "1:50000" is 50000. Custom takes the typed
    // number, 2500 for example, but falls back to 20000 when the text is empty or negative.
    struct Case {
      const char* scale;
      const char* typed;
      double expected;
    } const cases[] = {{"1:100000", "", 100000},
                       {"1:50000", "", 50000},
                       {"@@Custom", "", 20000},
                       {"@@Custom", "-5", 20000},
                       {"@@Custom", "2500", 2500}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.scale) + " " + c.typed);
      // Back to paper millimetres for each case, because the Apply of the case before left the
      // table on ground feet.
      rst->SetRstUnit(REPUnits_t{1, 1});
      RSTUnitsPanel units(nullptr, "Modify", rst);
      units.GetToMenu()->SetText("@RSTPropOptGroundft:Ground (ft)", 1);
      units.GetScaleMenu()->SetText(c.scale, 1);
      units.GetScaleField()->SetText(c.typed, 0);
      EXPECT_DOUBLE_EQ(units.ChosenScale(), c.expected);
      units.Apply();
      // Type 2 with value 3 is ground feet, whichever scale was chosen: the scale bears on sizes
      // and is no part of the unit.
      EXPECT_EQ(rst->GetRstUnit().type, 2);
      EXPECT_EQ(rst->GetRstUnit().value, 3);
    }
    // A line 5 mm wide is 500 m wide at 1:100000; a table that stays of
    // the ground keeps its sizes: only paper and ground convert.
    ARTStyleList_t* list = rst->GetREPStyleList();
    // One line part of width 5 gives the conversion something to act on. The style gets id 77, by
    // which it is found again below.
    const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(5)}};
    ARTPart_t* part = ARTBuildPart(1, 1010, 1, args);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(ARTAddStyle(list, ARTBuildStyle("line", 77, 0, 1, &part)), 0);
    // The style is looked up anew at each call, so no pointer is held across an Apply. Starting
    // from -1 keeps a failed read from passing as a width.
    auto width = [&] {
      double w = -1;
      EXPECT_EQ(ARTGetStyleParam(ARTGetStyleById(list, 77), 0, ART_PARAM_WIDTH, &w), 0);
      return w;
    };
    // The cases above left the table on ground feet. Setting the unit directly leaves the style's
    // 5 alone, so it now means 5 mm on paper.
    rst->SetRstUnit(REPUnits_t{1, 1});
    {
      RSTUnitsPanel units(nullptr, "Modify", rst);
      units.GetToMenu()->SetText("@RSTPropOptGroundm:Ground (m)", 1);
      units.GetScaleMenu()->SetText("1:100000", 1);
      units.Apply();
    }
    // 5 mm x 100000 = 500000 mm, which is 500 m on the ground.
    EXPECT_NEAR(width(), 500, 1e-9);
    {
      // Metres to feet, both on the ground: the number stays 500 and is not turned into 1640.4.
      // What changes is the table's unit value, to 3.
      RSTUnitsPanel units(nullptr, "Modify", rst);
      units.GetToMenu()->SetText("@RSTPropOptGroundft:Ground (ft)", 1);
      units.Apply();
    }
    EXPECT_NEAR(width(), 500, 1e-9);
    EXPECT_EQ(rst->GetRstUnit().value, 3);
    programstart::Settle();
  });
}

TEST(SymbolPropertiesPanel, ALongFileNameShowsItsEndAndAMissingFileNoDescription) {
  // 24 characters are shown whole and 25 are already cut. A cut name is "..." and the last 22
  // characters, so it is 25 long however long the name was; the third case, 3 + 22 characters,
  // sits right on that limit.
  struct Case {
    std::string name, shown;
  } const cases[] = {{std::string(24, 'a'), std::string(24, 'a')},
                     {std::string(8, 'b') + std::string(22, 'c'), "..." + std::string(22, 'c')},
                     {std::string(3, 'd') + std::string(22, 'e'), "..." + std::string(22, 'e')},
                     {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(SymbolPropertiesPanel::ShownFileName(c.name.c_str()), c.shown) << c.name;
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartAndGetMap(dir);
    ASSERT_NE(map, nullptr);
    RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
    ASSERT_NE(rst, nullptr);
    // The panel is a local here, not one got from an opener, so the test pops it up and down
    // itself and leaves its end to the scope.
    SymbolPropertiesPanel panel(rst, 3, nullptr, "Symbol Properties");
    panel.Popup();
    EXPECT_EQ(Text(Widget<WUXTextField>(&panel, "DescriptionTF")), "N/A");
    panel.Popdown();
    programstart::Settle();
  });
}

}  // namespace

}  // namespace propertypanels_test
