/*
 * Exercises the panels that recolour selected shapes and the panel that picks an entry of a colour
 * table, against a map and a headless screen. Each test builds a scene, creates a panel with new,
 * drives it by direct calls or sent events, reads the result back from the layer, the map or the
 * panel, and ends with DestroyNow. The event callbacks are lambdas that capture nothing, so what
 * they hear goes into static storage, which a test resets before the step it checks. Bodies run
 * inside IN_FRESH_PROCESS.
 */
#include "cv/editing/pvdmodifypanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/editing/selectionstyles.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/shapeevents.h"
#include "editingfixture.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "polygonfilefixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxttable.h"

namespace pvdmodifypanels_test {

using editingtest::EditingApp;
using editingtest::Square;

// As a member, app is constructed before the constructor body runs, so the map exists before the
// test screen is reset. Display and window come last, because the window takes the display as its
// parent.
struct PanelScene {
  EditingApp app;
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  PanelScene() {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  }
};

// Who heard of the change: the target's ValueChanged and the layer's
// shape events with their table.
struct Heard {
  // Static so that a lambda without captures can reach it. It adds up over all Target objects, so
  // a test that reads it sets it to zero first.
  static inline int valueChanged = 0;
  // Shape ids as text in order of arrival, so one comparison checks the count, the ids and the
  // order.
  static inline std::vector<std::string> shapes;
};

struct Target : XOMEvObject {
  const char* GetClassName() const override { return "Target"; }
  Target() {
    AddCallback(
        WUXValueChangedEvent::Code, [](XOMEvent*) { ++Heard::valueChanged; }, EvImmediate, nullptr, nullptr);
  }
};

// Gives the colour of one part as "red green blue" in decimal, so Rgb(0, 200, 0) reads back as "0
// 200 0". A missing style, an index past the last part or an unreadable colour gives "none", which
// makes the comparison fail with a readable text instead of crashing.
std::string PartColour(const ARTStyle_t* style, int index) {
  const void* value = nullptr;
  // The order of the checks matters: the style must be known before partCount is read, and the
  // index must be in range before parts is indexed.
  if (!style || style->partCount <= index || ARTGetPartParam(style->parts[index], 1, &value) != 0 || !value)
    return "none";
  const auto* colour = static_cast<const OMXColor2_t*>(value);
  return std::to_string(colour->c.byte[0]) + " " + std::to_string(colour->c.byte[1]) + " " +
         std::to_string(colour->c.byte[2]);
}

const std::vector<GDBVertex> kLine{{0, 0, 0}, {50, 50, 0}};

// Takes ints so that callers can pass plain literals. The casts keep only the low eight bits, so
// values must stay within 0 to 255.
TYRNColor Rgb(int red, int green, int blue) {
  return TYRNColor(nullptr, "Colour", static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                   static_cast<unsigned char>(blue));
}

TEST(PVDModifyFillColorPanel, ASharedStyleIsCopiedUnderTheShapeIdAndAStylelessShapeGetsAFillWithARedOutline) {
  IN_FRESH_PROCESS([] {
    PanelScene s;
    TYRNMapVectorLayer* layer =
        s.app.AddLayer({{Square(10, 10, 40, 40)}, {Square(60, 60, 90, 90)}}, GDB_LTYPE_WHOLE_POLYGONS);
    ASSERT_NE(layer, nullptr);
    RSTIndirect* shared = polygonfiletest::PolygonFillTable({{"blue", 1, 0x0000FF}});
    // Only shape 0 gets a code, and it matches the key in the shared table. Shape 1 is left
    // without one.
    LUTSetRepCode(layer->GetGDBLayer(), 0, "blue");
    layer->SetRST(shared);
    // With the default table still linked, shape 1 could find a style there and the styleless case
    // would not be tested.
    if (RSTDefault* fallback = layer->GetDefaultRST()) layer->GetComposite()->UnlinkRST(fallback);
    ASSERT_EQ(layer->GetComposite()->GetShapeStyle(layer->GetGDBLayer(), 1, 0, layer->GetVertexForm(1)), nullptr)
        << "the second square has no style at all";
    // Cleared after the layer is set up, so that only what the panel causes is compared below.
    Heard::shapes.clear();
    layer->AddCallback(
        VLYRShapeRSTModifiedEvent::Code,
        [](XOMEvent* e) {
          // The cast holds because this callback is registered for this event code alone.
          auto* event = static_cast<VLYRShapeRSTModifiedEvent*>(e);
          Heard::shapes.push_back(std::to_string(event->GetShapeId()));
        },
        EvImmediate, nullptr, nullptr);
    const int ids[] = {0, 1};
    layer->SetSelection(ids, 2);
    Target target;
    const TYRNColor green = Rgb(0, 200, 0);
    auto* panel = new PVDModifyFillColorPanel(s.window, &target, s.app.map, 2, nullptr, nullptr, 0, &green);
    ASSERT_NE(panel->GetChooser(), nullptr);
    EXPECT_STREQ(panel->GetChooser()->GetName(), "MoreColorsP");
    EXPECT_EQ(panel->ApplyToSelection(), 2);
    // The new styles are expected in the layer's direct table, apart from the shared one, which
    // other layers could be using.
    RST* working = layer->GetDirectRST();
    ASSERT_NE(working, nullptr);
    // The copy of the shared style carries the shape's id as its name.
    ARTStyle_t* copy = working->GetStyleByKey("0");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PartColour(copy, 0), "0 200 0");
    EXPECT_EQ(PartColour(shared->GetStyleByKey("blue"), 0), "0 0 255") << "the shared table keeps its colour";
    // The styleless square: a fill in the chosen colour, outlined red.
    ARTStyle_t* made = working->GetStyleById(1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->partCount, 2);
    // Part 0 is the fill and part 1 the outline. The positions matter, since PartColour picks a
    // part by index.
    EXPECT_EQ(ARTGetPartType(made->parts[0]), 3);
    EXPECT_EQ(ARTGetPartType(made->parts[1]), 2);
    EXPECT_EQ(PartColour(made, 0), "0 200 0");
    EXPECT_EQ(PartColour(made, 1), "255 0 0");
    EXPECT_EQ(Heard::shapes, (std::vector<std::string>{"0", "1"}));
    // The fill colour also reaches the map's own drawing style 3; the line panel in the next test
    // changes style 2.
    EXPECT_EQ(PartColour(s.app.map->GetDrawingSettings().GetStyle(3), 0), "0 200 0");
    panel->DestroyNow();
  });
}

TEST(PVDModifyColorPanel, WithNothingSelectedOnlyTheMapsColourChangesAndTheTargetHears) {
  IN_FRESH_PROCESS([] {
    PanelScene s;
    TYRNMapVectorLayer* layer = s.app.AddLayer({{kLine}});
    ASSERT_NE(layer, nullptr);
    Target target;
    Heard::valueChanged = 0;
    const TYRNColor blue = Rgb(0, 0, 255);
    auto* panel = new PVDModifyColorPanel(s.window, &target, s.app.map, 0, nullptr, nullptr, 0, &blue);
    // Nothing was selected, so no shape counts as changed, yet the map's setting and the target
    // are still updated.
    EXPECT_EQ(panel->ApplyToSelection(), 0);
    EXPECT_EQ(Heard::valueChanged, 1);
    EXPECT_EQ(PartColour(s.app.map->GetDrawingSettings().GetStyle(2), 0), "0 0 255");
    EXPECT_EQ(s.app.map->GetDrawingSettings().IsNamed(), 0);
    // The layer may have no direct table at all, which counts as zero styles here.
    EXPECT_EQ(layer->GetDirectRST() ? layer->GetDirectRST()->GetNumREPStyles() : 0, 0);
    panel->DestroyNow();

    // The viewer's "More Colors..." makes these panels.
    PVDInstallModifyPanels();
    // The setter hands back the hooks set before, so passing null is the way to read what was just
    // installed.
    const TYRNSelectionStyleHooks* hooks = TYRNSetSelectionStyleHooks(nullptr);
    ASSERT_TRUE(hooks && hooks->createColorPanel);
    // A first argument of 1 asks for the fill panel, 0 for the line panel.
    TYRNObject* fill = hooks->createColorPanel(1, s.window, &target, s.app.map, 2, nullptr, 0);
    TYRNObject* line = hooks->createColorPanel(0, s.window, &target, s.app.map, 0, nullptr, 0);
    EXPECT_STREQ(fill->GetClassName(), "PVDModifyFillColorPanel");
    EXPECT_STREQ(line->GetClassName(), "PVDModifyColorPanel");
    fill->DestroyNow();
    line->DestroyNow();
  });
}

}  // namespace pvdmodifypanels_test

namespace pvdpctpanel_test {
namespace {

// A layer stand-in whose "PCT" child has the entries (red i, breakpoint
// 10 i).
TYRNObject* Source(int entries) {
  auto* source = new TYRNObject(nullptr, "Source");
  auto* pct = new TYRNPCT(source, "PCT");
  std::vector<TYRNPCTEntry> all(entries);
  for (int i = 0; i < entries; ++i) {
    // Red alone tells the entries apart, and it starts again at 0 from entry 256 on. Entry 2 gets
    // red 2 and breakpoint 20.0, which the value field shows as "20.00".
    all[i].red = static_cast<unsigned char>(i % 256);
    all[i].green = 7;
    all[i].dfBoundary = 10.0 * i;
  }
  pct->SetEntries(entries, all.data());
  return source;
}

TEST(PVDPCTPanel, TheStripTheFieldAndTheGivenColourPickEntries) {
  IN_FRESH_PROCESS([] {
    pvdmodifypanels_test::PanelScene s;
    TYRNObject* source = Source(256);
    const TYRNColor third(nullptr, "Given", static_cast<unsigned char>(2), static_cast<unsigned char>(7),
                          static_cast<unsigned char>(0));
    auto* panel = new PVDPCTPanel(nullptr, s.window, 2, source, &third, nullptr);
    ASSERT_NE(panel->GetPCT(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetName(), "PCTColorW");
    EXPECT_EQ(panel->GetCurrentEntry(), 2) << "the entry of the given colour";
    EXPECT_STREQ(panel->GetValueField()->GetText(), "20.00");
    EXPECT_TRUE(panel->GetNewColourSwatch()->GetBackground() == XOMColor(2, 7, 0));
    EXPECT_EQ(panel->GetTable()->GetRows(), 256);
    // One-pixel boxes from x = 4.
    struct Hit {
      // The entry is x - 4, so 259 gives 255. One pixel left of the strip or past its last box
      // gives -1.
      int x, entry;
    } hits[] = {{4, 0}, {3, -1}, {5, 1}, {259, 255}, {260, -1}};
    for (const Hit& h : hits) EXPECT_EQ(panel->EntryAt(h.x), h.entry) << h.x;
    auto* press = new WUXButtonPressEvent(panel->GetStrip());
    // 14 - 4 = 10, the entry expected after the press.
    press->x = 14;
    panel->GetStrip()->SendEvent(press);
    EXPECT_EQ(panel->GetCurrentEntry(), 10);
    // A typed breakpoint: below all gives the first entry, above all the
    // last; between two, going down stops at the one above, going up at
    // the one below.
    struct Typed {
      const char* text;
      // The order of the rows matters, because each search starts from the entry the row before
      // left current. 155 comes down from 255 and stops at 16 (160), 1.5 comes down to 1 (10), and
      // 25 goes up from 1 and stops at 2 (20).
      int entry;
    } typed[] = {{"-5", 0}, {"99999", 255}, {"155", 16}, {"1.5", 1}, {"25", 2}};
    for (const Typed& t : typed) {
      panel->GetValueField()->SetText(t.text, 1);
      EXPECT_EQ(panel->GetCurrentEntry(), t.entry) << t.text;
    }
    panel->DestroyNow();
    source->DestroyNow();

    // Tables beyond 256 entries keep one-pixel boxes; without a colour
    // the first entry is picked.
    TYRNObject* large = Source(300);
    auto* wide = new PVDPCTPanel(nullptr, s.window, 2, large, nullptr, nullptr);
    EXPECT_EQ(wide->GetCurrentEntry(), 0);
    EXPECT_EQ(wide->EntryAt(4 + 299), 299);
    // The panel closes when its source goes.
    static int closed = 0;
    wide->AddCallback(
        WUXPopdownEvent::Code, [](XOMEvent*) { ++closed; }, EvImmediate, nullptr, nullptr);
    // Here the source goes before the panel, the reverse of the order above. The panel object
    // outlives it without a table and still has to be destroyed.
    large->DestroyNow();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(wide->GetPCT(), nullptr);
    wide->DestroyNow();
  });
}

}  // namespace
}  // namespace pvdpctpanel_test
