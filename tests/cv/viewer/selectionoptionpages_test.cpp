// The selection pages of the options window: the defaults they show, what
// Apply stores and when it tells the project, and their number fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/xom/color.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/graphiclistpanel.h"
#include "cv/styles/hatchstylelist.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"

namespace selectionoptionpages_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

// Counts the project's selection-preference events while it lives.
struct EventCount {
  // The counter's own address goes along as user data. It must therefore stay where it is while
  // registered, and the destructor passes the same address so that only this counter is removed.
  EventCount() {
    GetTKVApp()->GetProject(0)->AddCallback(JSelectionPreferenceChangeEvent::Code, Count, EvImmediate, nullptr, this);
  }
  ~EventCount() {
    GetTKVApp()->GetProject(0)->RemoveCallback(JSelectionPreferenceChangeEvent::Code, Count, EvAny, nullptr, this);
  }
  // A callback has to be a plain function, so the counter is recovered from the event's user data.
  static void Count(XOMEvent* event) { ++static_cast<EventCount*>(event->GetUserData())->seen; }
  int seen = 0;
};

// Gives the colour as "red,green,blue" in decimal. A list that was not found and a list with no
// colour chosen both give "none".
std::string Shown(const GraphicListPanel* list) {
  const XOMColor* c = list ? list->GetItemColor() : nullptr;
  return c ? std::to_string(c->GetRed()) + "," + std::to_string(c->GetGreen()) + "," + std::to_string(c->GetBlue())
           : "none";
}

std::string FieldText(AppOptionPage* page, const char* area) {
  // The text field of a number area carries the area's name with "-TF" added. A missing field and
  // a field without text both give a text that no expected value matches.
  auto* field = On<WUXTextField>(page, (std::string(area) + "-TF").c_str());
  return field && field->GetText() ? field->GetText() : "<no field>";
}

TEST(SelectionOptionPages, WithoutStoredStylesShowTheDefaultsAndAnUnchangedApplyWritesNothing) {
  // Each case starts the whole application, so it runs in a process of its own and what it starts
  // ends with that process.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // Fill components without the switch: the fill still has no colour.
    for (const char* key :
         {"PolygonSelectionFillRedColor", "PolygonSelectionFillGreenColor", "PolygonSelectionFillBlueColor"})
      WPrefSet(key, "40");
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    struct Colour {
      const char* page;
      const char* list;
      const char* shown;
    } const colours[] = {
        {"PointSelectionOptionsA", "ColorBoxGL", "0,255,0"},
        {"LineSelectionOptionsA", "LineSelectionColorGL", "0,255,0"},
        {"PolygontSelectionOptionsA", "OutlineColorGL", "0,255,0"},
        {"PolygontSelectionOptionsA", "FillColorGL", "none"},
        {"TextSelectionOptionsA", "ColorBoxGL", "255,0,0"},
        {"RastertSelectionOptionsA", "ColorGL", "0,255,0"},
    };
    for (const Colour& c : colours)
      EXPECT_EQ(Shown(On<GraphicListPanel>(Page(panel, c.page), c.list)), c.shown) << c.page << " " << c.list;
    // Widths and sizes are shown with three decimals, the opacity as a whole number with a percent
    // sign.
    struct Number {
      const char* page;
      const char* area;
      const char* shown;
    } const numbers[] = {
        {"PointSelectionOptionsA", "SelectionWidthA", "1.000"},
        {"LineSelectionOptionsA", "SelectionWidthA", "1.000"},
        {"PolygontSelectionOptionsA", "SelectionWidthA", "1.000"},
        {"PolygontSelectionOptionsA", "SelectionOpacityA", "100 %"},
        {"RastertSelectionOptionsA", "SelectionSizeA", "5.000"},
    };
    for (const Number& n : numbers) EXPECT_EQ(FieldText(Page(panel, n.page), n.area), n.shown) << n.page;
    struct Switch {
      const char* page;
      const char* box;
      int on;
    } const switches[] = {
        {"SelectionOptionsA", "ConsiderInteriorCB", 1},    {"SelectionOptionsA", "FullyContainedCB", 0},
        {"PointSelectionOptionsA", "HighlightPointCB", 1}, {"PointSelectionOptionsA", "HighlightVerticesCB", 0},
        {"TextSelectionOptionsA", "HighlightPointCB", 1},  {"TextSelectionOptionsA", "HighlightTextCB", 0},
    };
    for (const Switch& s : switches)
      EXPECT_EQ(On<WUXCheckBox>(Page(panel, s.page), s.box)->GetPressed(), s.on) << s.box;

    // The counter is created after the window is open, so events raised while the pages were
    // filled are not counted.
    EventCount events;
    Press(panel, "ApplyB");
    EXPECT_EQ(events.seen, 0);
    // A null result means that nothing was stored. A key that nobody writes would pass as well, so
    // each spelling here must be exactly the one the program uses.
    for (const char* key :
         {"PointSelectionColorSet", "PointSelectionWidth", "PointSelectionHighlightPoint", "LineSelectionColorSet",
          "LineSelectionWidth", "PolygonSelectionOutlineColorSet", "PolygonSelectionFillColorSet",
          "PolygonSelectionOpacity", "TextSelectionColorSet", "TextSelectionHighlightText", "RasterSelectionolorSet",
          "RasterSelectionSize", "RasterSelectionHatches", "RasterSelectionHatchesFile", "SelectionConsiderInterior",
          "SelectionFullyContained"})
      EXPECT_EQ(WPrefFetch(key), nullptr) << key;
    Press(panel, "CancelB");
  });
}

TEST(SelectionOptionPages, NoLineColourStoresFalseInItsSwitchAloneAndTellsTheProject) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // The components count only while this switch is "True"; the test above stores fill components
    // without it and still sees no colour.
    WPrefSet("LineSelectionColorSet", "True");
    WPrefSet("LineSelectionRedColor", "10");
    WPrefSet("LineSelectionGreenColor", "20");
    WPrefSet("LineSelectionBlueColor", "30");
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    auto* list = On<GraphicListPanel>(Page(panel, "LineSelectionOptionsA"), "LineSelectionColorGL");
    ASSERT_EQ(Shown(list), "10,20,30");
    // Choosing no colour is the only change made before Apply, so anything else that gets written
    // would be a mistake.
    list->SetSelection(GraphicListPanel::kNone, 1);
    EventCount events;
    Press(panel, "ApplyB");
    EXPECT_EQ(events.seen, 1);
    EXPECT_STREQ(WPrefFetch("LineSelectionColorSet"), "False");
    // The components stay as they were although the colour is switched off, so turning the switch
    // on again would bring the same colour back.
    EXPECT_STREQ(WPrefFetch("LineSelectionRedColor"), "10");
    EXPECT_STREQ(WPrefFetch("LineSelectionGreenColor"), "20");
    EXPECT_STREQ(WPrefFetch("LineSelectionBlueColor"), "30");
    // The width was not touched, so Apply must not store its default.
    EXPECT_EQ(WPrefFetch("LineSelectionWidth"), nullptr);
    Press(panel, "CancelB");
  });
}

TEST(SelectionOptionPages, NumberFieldsTakeTypedValuesInTheirRangeAndStepToTheEnds) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    AppOptionPage* lines = Page(panel, "LineSelectionOptionsA");
    auto* width = On<WUXTextField>(lines, "SelectionWidthA-TF");
    auto* area = On<WUXArea>(lines, "SelectionWidthA");
    ASSERT_NE(width, nullptr);
    // The text alone changes only what is shown; the select event makes the field take the value,
    // and Settle lets its handlers run before the text is read.
    auto type = [&](WUXTextField* field, const char* text) {
      field->SetText(text, 0);
      field->SendEvent(new WUXSelectEvent(nullptr));
      programstart::Settle();
    };
    auto press = [&](const char* button) {
      // The button is looked up below this field's own area, since the other number fields may
      // have buttons of the same names.
      FindBelow(area, button)->SendEvent(new WUXSelectEvent(nullptr));
      programstart::Settle();
    };
    // The cases share one field and build on each other: "2500" is refused and leaves 1.000, and
    // "-1" leaves the 12.500 typed before it. A button moves the value by 1 but stops at the ends,
    // so 1999.5 goes up to 2000 and 0.4 down to 0.
    struct Case {
      const char* typed;
      const char* button;
      const char* shown;
    } const cases[] = {
        {"2500", nullptr, "1.000"},    {"12.5", nullptr, "12.500"},   {"-1", nullptr, "12.500"},
        {"1999.5", "UpB", "2000.000"}, {"1998.5", "UpB", "1999.500"}, {"0.4", "DownB", "0.000"},
        {"3.25", "DownB", "2.250"},
    };
    for (const Case& c : cases) {
      type(width, c.typed);
      if (c.button) press(c.button);
      EXPECT_EQ(FieldText(lines, "SelectionWidthA"), c.shown) << c.typed;
    }
    AppOptionPage* polygons = Page(panel, "PolygontSelectionOptionsA");
    // The fraction is cut off and not rounded: 57.9 becomes 57, and that is also what Apply
    // stores.
    type(On<WUXTextField>(polygons, "SelectionOpacityA-TF"), "57.9");
    EXPECT_EQ(FieldText(polygons, "SelectionOpacityA"), "57 %");
    Press(panel, "ApplyB");
    EXPECT_STREQ(WPrefFetch("PolygonSelectionOpacity"), "57.000000");
    // This is the result of the last case, 3.25 less 1, so a case added at the end of the table
    // changes the expected text here.
    EXPECT_STREQ(WPrefFetch("LineSelectionWidth"), "2.250000");
    Press(panel, "CancelB");
  });
}

// A native symbol file of the given number of square symbols, ids from 0.
void WriteHatches(const std::string& path, int count) {
  ARTStyleList_t* list = ARTAllocStyleList();
  ASSERT_TRUE(ARTCreateSymbolDataSet(list, path.c_str(), GDB_FORMAT_NATIVE)) << path;
  // The list was empty, so the data set just created is number 0, and the shapes have to go into
  // its layer.
  GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
  for (int id = 0; id < count; ++id) {
    // Each symbol has its own size: id 0 is a square of side 2 and id 2 one of side 6. The ring
    // repeats its first vertex as the fifth to close itself.
    const double h = 1.0 + id;
    const GDBVertex ring[5] = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    const int32_t shape = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, shape, 5, ring);
    EXPECT_TRUE(ARTSetSymbol(list, id, ("Hatch " + std::to_string(id)).c_str(), &shape, 1));
  }
  ARTDestroyStyleList(list);
}

// The finder below must be a plain function pointer, so its lambda cannot capture the path and
// reads it from here.
std::string gHatches;

TEST(SelectionOptionPages, TheRasterPageListsTheStoredHatchFileAndStoresTheChosenHatch) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    gHatches = dir.file("myhatches.sym");
    WriteHatches(gHatches, 3);
    // Only the stored name is resolved, to the file in the test's directory; any other name gives
    // null, as if no such file were found.
    IMPFindFileFunc saved = IMPOverrideFindFileFunc([](const char*, const char* name) -> char* {
      return std::strcmp(name, "MyHatches.sym") == 0 ? strdup(gHatches.c_str()) : nullptr;
    });
    // The preference holds a short name and not the path, and both the list and the stored value
    // must keep it in that form after the file has been found.
    WPrefSet("RasterSelectionHatchesFile", "MyHatches.sym");
    WPrefSet("RasterSelectionHatches", "2");
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    auto* hatches = On<HatchStyleList>(Page(panel, "RastertSelectionOptionsA"), "HatchesGL");
    ASSERT_NE(hatches, nullptr);
    EXPECT_EQ(hatches->GetCount(), 3) << "one entry per symbol of the file";
    // The symbol ids run from 0 without gaps, so the stored id 2 is also the index 2.
    EXPECT_EQ(hatches->GetSelectedIndex(), 2);
    EXPECT_STREQ(hatches->GetFileName(), "MyHatches.sym");
    EXPECT_NE(On<WUXLabel>(Page(panel, "RastertSelectionOptionsA"), "HatchesL"), nullptr);
    {
      // The inner block removes this counter before the next one is registered, so each of them
      // sees a single Apply.
      EventCount events;
      Press(panel, "ApplyB");
      EXPECT_EQ(events.seen, 0) << "nothing changed";
    }
    hatches->SetSelection(0, 1);
    EventCount events;
    Press(panel, "ApplyB");
    EXPECT_EQ(events.seen, 1);
    // Hatch 0 is a real choice and must be stored as "0", not taken for no hatch.
    EXPECT_STREQ(WPrefFetch("RasterSelectionHatches"), "0");
    EXPECT_STREQ(WPrefFetch("RasterSelectionHatchesFile"), "MyHatches.sym");
    Press(panel, "CancelB");
    // The finder is put back only after the window has been cancelled, so it serves any lookup
    // made until then.
    IMPOverrideFindFileFunc(saved);
  });
}

}  // namespace

}  // namespace selectionoptionpages_test
