/*
 * Checks that colour and style commands change the selected shapes of one kind, update the map's
 * current style and notify listeners. Commands write a shape's own style into the layer's direct
 * table, which OwnColour reads back, while Heard collects the events that the layers and the
 * element receive. One test renders the layer and compares pixels; the last replaces the panels by
 * hooks that write to Made::log. Heard and Made are static, so tests run in fresh processes and
 * clear them between stages.
 */
#include "cv/editing/selectionstyles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/shapeevents.h"
#include "editingfixture.h"
#include "polygonfilefixture.h"
#include "testsupport.h"
#include "wux/events.h"

namespace selectionstyles_test {
namespace {

using editingtest::EditingApp;
using editingtest::Square;

// What reached the layers and the element.
struct Heard {
  // Keyed by layer, with one inner list of shape ids per event, so that a test can check both how
  // many events came and what each one named. The members are static because the callbacks capture
  // nothing.
  static inline std::map<XOMEvObject*, std::vector<std::vector<int>>> selectionEvents;
  static inline std::map<XOMEvObject*, std::vector<int>> shapeEvents;
  static inline int valueChanged = 0;
  // The callbacks are immediate, so what they record can be checked right after a command without
  // pumping events.
  static void Listen(XOMEvObject* layer) {
    layer->AddCallback(
        VLYRSelectionRSTModifiedEvent::Code,
        [](XOMEvent* e) {
          auto* event = static_cast<VLYRSelectionRSTModifiedEvent*>(e);
          selectionEvents[event->GetSource()].push_back(event->shapeIds);
        },
        EvImmediate, nullptr, nullptr);
    layer->AddCallback(
        VLYRShapeRSTModifiedEvent::Code,
        [](XOMEvent* e) {
          shapeEvents[e->GetSource()].push_back(static_cast<VLYRShapeRSTModifiedEvent*>(e)->GetShapeId());
        },
        EvImmediate, nullptr, nullptr);
  }
  // Empties the records only; the callbacks stay registered, so a layer needs Listen just once.
  static void Clear() {
    selectionEvents.clear();
    shapeEvents.clear();
    valueChanged = 0;
  }
};

// Adds to a counter shared by all elements, so a test that used two could not tell them apart.
struct Element : XOMEvObject {
  const char* GetClassName() const override { return "Element"; }
  Element() {
    AddCallback(
        WUXValueChangedEvent::Code, [](XOMEvent*) { ++Heard::valueChanged; }, EvImmediate, nullptr, nullptr);
  }
};

// The red, green and blue of the colour of the style's first part.
std::string PartColour(const ARTStyle_t* style) {
  const void* value = nullptr;
  // A missing style, a style without parts and an unreadable or null colour all give "none", so a
  // comparison fails with a readable text instead of a crash. Red comes out as "255 0 0".
  if (!style || style->partCount < 1 || ARTGetPartParam(style->parts[0], 1, &value) != 0 || !value) return "none";
  const auto* colour = static_cast<const OMXColor2_t*>(value);
  return std::to_string(colour->c.byte[0]) + " " + std::to_string(colour->c.byte[1]) + " " +
         std::to_string(colour->c.byte[2]);
}

// "none" means that the shape has no style of its own, whether the layer lacks a direct table or
// the table has no entry for the id.
std::string OwnColour(TYRNMapVectorLayer* layer, int shapeId) {
  RST* direct = layer->GetDirectRST();
  return direct ? PartColour(direct->GetStyleById(shapeId)) : "none";
}

TYRNColor Rgb(int red, int green, int blue) {
  return TYRNColor(nullptr, "Colour", static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                   static_cast<unsigned char>(blue));
}

void Select(TYRNMapVectorLayer* layer, std::vector<int> ids) {
  // An empty list is cleared explicitly, since data() of an empty vector may be null.
  if (ids.empty())
    layer->ClearSelection();
  else
    layer->SetSelection(ids.data(), static_cast<int>(ids.size()));
}

// Two vertices make a line and one makes a point; this decides which commands apply to the shape.
const std::vector<GDBVertex> kLine{{0, 0, 0}, {50, 50, 0}};
const std::vector<GDBVertex> kPoint{{20, 70, 0}};

TEST(SelectionStyles, ColoursGoToTheSelectedShapesOfTheKindOneEventPerLayer) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* first = app.AddLayer({{kLine}, {kPoint}, {kLine}});
    TYRNMapVectorLayer* second = app.AddLayer({{kLine}, {kLine}});
    ASSERT_TRUE(first && second);
    Heard::Listen(first);
    Heard::Listen(second);
    Element element;
    Select(first, {0, 1, 2});
    Select(second, {1});
    const TYRNColor red = Rgb(255, 0, 0);
    // Kind 0 addresses lines. In the first layer 0, 1 and 2 are selected but 1 is a point, so its
    // event names 0 and 2; in the second only 1 is selected.
    SetSelectionColor(&element, app.map, &red, 0);
    // Each layer hears once, of its own lines only: the point keeps the
    // style it had.
    EXPECT_EQ(Heard::selectionEvents[first], (std::vector<std::vector<int>>{{0, 2}}));
    EXPECT_EQ(Heard::selectionEvents[second], (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(OwnColour(first, 0), "255 0 0");
    EXPECT_EQ(OwnColour(first, 2), "255 0 0");
    EXPECT_EQ(OwnColour(second, 1), "255 0 0");
    EXPECT_EQ(OwnColour(first, 1), "none");
    EXPECT_EQ(OwnColour(second, 0), "none");
    // The map keeps its current line style under index 2, which is not the 0 that names lines in
    // the command.
    EXPECT_EQ(PartColour(app.map->GetDrawingSettings().GetStyle(2)), "255 0 0");
    EXPECT_EQ(app.map->GetDrawingSettings().IsNamed(), 0);
    // Two layers changed, yet the element is told once for the whole command.
    EXPECT_EQ(Heard::valueChanged, 1);

    // A second colour replaces the shape's own style, it does not add one.
    Heard::Clear();
    const TYRNColor green = Rgb(0, 200, 0);
    Select(first, {0});
    Select(second, {});
    // Shape 0 already has its red style here, so an unchanged count afterwards shows that green
    // took its place.
    const int before = first->GetDirectRST()->GetNumREPStyles();
    SetSelectionColor(&element, app.map, &green, 0);
    EXPECT_EQ(OwnColour(first, 0), "0 200 0");
    EXPECT_EQ(first->GetDirectRST()->GetNumREPStyles(), before);
    ASSERT_EQ(Heard::selectionEvents[first].size(), 1u);

    // Nothing selected: only the map's current colour, and the element is
    // told once.
    Heard::Clear();
    Select(first, {});
    const TYRNColor blue = Rgb(0, 0, 255);
    SetSelectionColor(&element, app.map, &blue, 0);
    // This map must not be read with square brackets before this check: that would insert an empty
    // entry for the layer and make the check fail.
    EXPECT_TRUE(Heard::selectionEvents.empty());
    EXPECT_EQ(OwnColour(first, 0), "0 200 0");
    EXPECT_EQ(PartColour(app.map->GetDrawingSettings().GetStyle(2)), "0 0 255");
    EXPECT_EQ(Heard::valueChanged, 1);

    // A chosen style: the selected lines get copies, the map takes it.
    Heard::Clear();
    Select(second, {0, 1});
    // The test owns this copy and destroys it straight after the call. The checks that follow
    // therefore also show that the shapes and the map hold copies of their own.
    ARTStyle_t* chosen = ARTCreateStyleCopy(first->GetDirectRST()->GetStyleById(0));
    ApplyStyleToSelection(&element, app.map, chosen, 0);
    ARTDestroyStyle(chosen);
    EXPECT_EQ(OwnColour(second, 0), "0 200 0");
    EXPECT_EQ(OwnColour(second, 1), "0 200 0");
    EXPECT_EQ(PartColour(app.map->GetDrawingSettings().GetStyle(2)), "0 200 0");
    EXPECT_EQ(Heard::selectionEvents[second], (std::vector<std::vector<int>>{{0, 1}}));
    EXPECT_EQ(Heard::valueChanged, 1);
  });
}

TEST(SelectionStyles, ResettingLineStylesTakesOnlyTheLinesOwnStyles) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* layer = app.AddLayer({{kLine}, {kPoint}});
    ASSERT_NE(layer, nullptr);
    Heard::Listen(layer);
    Element element;
    Select(layer, {0, 1});
    const TYRNColor red = Rgb(255, 0, 0);
    SetSelectionColor(&element, app.map, &red, 0);
    // Both shapes stay selected for both calls, as each call picks its own kind: 0 colours the
    // line and 4 the point.
    SetSelectionColor(&element, app.map, &red, 4);
    ASSERT_EQ(OwnColour(layer, 0), "255 0 0");
    ASSERT_EQ(OwnColour(layer, 1), "255 0 0");
    // ResetLineStyles receives only the element and the map, so the layer is made the active
    // object first.
    app.project->SetActiveObject(layer);

    Heard::Clear();
    ResetLineStyles(&element, app.map);
    EXPECT_EQ(OwnColour(layer, 0), "none");
    EXPECT_EQ(OwnColour(layer, 1), "255 0 0");
    // The reset announces itself shape by shape, with a different event from the one a colour
    // command sends for a whole selection.
    EXPECT_EQ(Heard::shapeEvents[layer], std::vector<int>{0});
    EXPECT_STREQ(layer->GetDrawingRepCode(), "InitialDisplay");
    EXPECT_EQ(Heard::valueChanged, 1);
    // The map's line style is its default again, not the chosen colour.
    EXPECT_NE(PartColour(app.map->GetDrawingSettings().GetStyle(2)), "255 0 0");
    // The text variant tells no element.
    ResetTextStyles(&element, app.map);
    // Still the 1 left by the line reset, since the records were not cleared in between.
    EXPECT_EQ(Heard::valueChanged, 1);
  });
}

// What the user sees: the selected square is drawn in the chosen colour,
// its neighbour keeps the colour of its key, and the reset gives the
// square its key's colour back.
TEST(SelectionStyles, TheSelectedSquareIsDrawnInTheChosenColourUntilItsStyleIsReset) {
  IN_FRESH_PROCESS([] {
    // Real pixels are compared here, so the screen, the devices and the drawing system are set up
    // before the application is built.
    NWTestReset(640, 480, 24);
    GDIRegisterDevices();
    ARTInitSystem();
    EditingApp app;
    TYRNMapVectorLayer* layer =
        app.AddLayer({{Square(10, 10, 40, 40)}, {Square(60, 60, 90, 90)}}, GDB_LTYPE_WHOLE_POLYGONS);
    ASSERT_NE(layer, nullptr);
    RSTIndirect* table = polygonfiletest::PolygonFillTable({{"blue", 1, 0x0000FF}});
    // Both squares share one key, so any difference in colour between them can come only from a
    // shape's own style.
    for (int id : {0, 1}) LUTSetRepCode(layer->GetGDBLayer(), id, "blue");
    layer->SetRST(table);
    app.project->SetActiveObject(layer);
    constexpr int kSide = 100;
    auto* view = app.map->CreateViewLayer(nullptr, nullptr, kSide, kSide, 0);
    ASSERT_NE(view, nullptr);
    view->CreateRenderingChain();
    // The colour the view shows at the middle of each square.
    auto centres = [&] {
      // The buffers are handed over to the caller, who must release them with free; a plane left
      // null does no harm there.
      XOMRect all(0, 0, kSide, kSide);
      unsigned char* planes[3] = {nullptr, nullptr, nullptr};
      view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
      std::vector<uint32_t> seen;
      for (double at : {25.0, 75.0}) {
        double px = 0, py = 0, col = 0, row = 0;
        // The middles 25 and 75 of the squares go from layer to paper to raster coordinates,
        // because the buffers are addressed by pixel.
        layer->GetArea()->LayerGeorefToPaper(layer, at, at, &px, &py);
        view->MapToRaster(px, py, &col, &row);
        // Rows follow one another in the buffer: row 74 and column 25 give index 7425.
        const size_t i = static_cast<size_t>(row) * kSide + static_cast<size_t>(col);
        // Packs the planes as 0xRRGGBB to match the expected values. Without buffers the result is
        // 0, which is neither the red nor the blue expected.
        seen.push_back(planes[0] ? (uint32_t{planes[0][i]} << 16) | (uint32_t{planes[1][i]} << 8) | planes[2][i] : 0);
      }
      for (unsigned char* plane : planes) std::free(plane);
      return seen;
    };
    ASSERT_EQ(centres(), (std::vector<uint32_t>{0x0000FF, 0x0000FF}));

    Element element;
    Select(layer, {0});
    const TYRNColor red = Rgb(255, 0, 0);
    // Kind 2 addresses areas.
    SetSelectionColor(&element, app.map, &red, 2);
    // Cleared before looking, so that a selection mark cannot be taken for the new colour; the
    // pump then lets pending events run before the buffers are read.
    Select(layer, {});
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(centres(), (std::vector<uint32_t>{0xFF0000, 0x0000FF}));

    Select(layer, {0});
    ResetAreaStyles(&element, app.map);
    Select(layer, {});
    editingtest::MachineDriver::Pump();
    EXPECT_EQ(centres(), (std::vector<uint32_t>{0x0000FF, 0x0000FF}));
    // Destroyed here, while the map it was made from still exists.
    view->DestroyNow();
  });
}

// The style editors' chooser and the colour panels, standing in.
struct Chooser : TYRNObject {
  Chooser() : TYRNObject(nullptr, "Chooser") {}
  const char* GetClassName() const override { return "CREStyleChooserPanel"; }
};
struct Made {
  static inline std::vector<std::string> log;
};

// Lives as long as the program, so the pointer given to TYRNSetSelectionStyleHooks stays valid.
// The lambdas capture nothing, so they can serve as plain functions, and they report through
// Made::log.
const TYRNSelectionStyleHooks kPanels = [] {
  TYRNSelectionStyleHooks hooks{};
  hooks.createStyleChooser = [](int kind, WUXParent*, TYRNMap*, const char* title, ARTStyle_t* style) -> TYRNObject* {
    Made::log.push_back("chooser " + std::to_string(kind) + " " + title);
    // The hook receives the style as its own and has to destroy it.
    if (style) ARTDestroyStyle(style);
    return new Chooser;
  };
  hooks.createColorPanel = [](int fill, WUXParent*, XOMEvObject*, TYRNMap*, int type, XOMEvObject*,
                              int mode) -> TYRNObject* {
    Made::log.push_back("colour " + std::to_string(type) + (fill ? " fill" : "") + " mode " + std::to_string(mode));
    return new TYRNObject(nullptr, "ColourPanel");
  };
  hooks.raise = [](TYRNObject*) { Made::log.push_back("raised"); };
  return hooks;
}();

TEST(SelectionStyles, OneChooserPerKindAndTheColourPanelOfEachButton) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    TYRNMapVectorLayer* vector = app.AddLayer({{kLine}});
    ASSERT_NE(vector, nullptr);
    TYRNSetSelectionStyleHooks(&kPanels);
    auto* raster = new TYRNMapBitmapLayer();
    // Both layers share one area, so switching the active object is all it takes to change the
    // layer type that the chooser is opened for.
    raster->ChangeParent(vector->GetArea());
    app.project->SetActiveObject(raster);
    ASSERT_EQ(app.project->GetActiveObject("MapActiveLayer"), raster);

    // The area chooser of a raster layer is kind 5; the second time it is
    // raised, not made again. The line chooser needs a vector layer.
    TYRNObject* chooser = OpenStyleChooser(3, nullptr, app.map);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(OpenStyleChooser(3, nullptr, app.map), chooser);
    // A refusal returns null and logs nothing, which is why the log below has just two entries.
    EXPECT_EQ(OpenStyleChooser(2, nullptr, app.map), nullptr);
    EXPECT_EQ(Made::log, (std::vector<std::string>{"chooser 5 Style Selector", "raised"}));
    // Popped down it goes; the next one is new.
    chooser->SendEvent(new WUXPopdownEvent(chooser));
    editingtest::MachineDriver::Pump();
    Made::log.clear();
    ASSERT_NE(OpenStyleChooser(3, nullptr, app.map), nullptr);
    app.project->SetActiveObject(vector);
    // The chooser of kind 5 is still open, but a vector layer asks for kind 3. Choosers are kept
    // apart by kind, so a new one is made instead of the other being raised.
    ASSERT_NE(OpenStyleChooser(3, nullptr, app.map), nullptr);
    ASSERT_NE(OpenStyleChooser(2, nullptr, app.map), nullptr);
    EXPECT_EQ(Made::log, (std::vector<std::string>{"chooser 5 Style Selector", "chooser 3 Style Selector",
                                                   "chooser 2 Style Selector"}));

    Made::log.clear();
    // Six types are asked for but five panels appear: type 5 gets none. Only types 2 and 3 ask for
    // the fill variant.
    for (int type = 0; type <= 5; ++type) OpenModifyColorPanel(nullptr, app.map, nullptr, type, nullptr);
    EXPECT_EQ(Made::log, (std::vector<std::string>{"colour 0 mode 0", "colour 1 mode 0", "colour 2 fill mode 0",
                                                   "colour 3 fill mode 0", "colour 4 mode 0"}));
    // A map without an area has nothing to colour.
    Made::log.clear();
    auto* empty = new TYRNMap(app.project, "Empty");
    EXPECT_EQ(OpenModifyColorPanel(nullptr, empty, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(Made::log.empty());
    TYRNSetSelectionStyleHooks(nullptr);
  });
}

}  // namespace
}  // namespace selectionstyles_test
