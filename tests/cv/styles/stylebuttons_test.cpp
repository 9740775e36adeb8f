#include "cv/styles/stylebuttons.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "guitestsupport.h"
#include "headlessapp.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/window.h"

namespace stylebuttons_test {

namespace {

// What each stand-in button was last shown: "icon <file>", "swatch
// settings" or "swatch layer", "preview".
std::map<WUXElement*, std::string> gShown;
WUXImage* Mark(const std::string& what) { return reinterpret_cast<WUXImage*>(new std::string(what)); }

const TYRNStyleButtonHooks kStandIns = {[](WUXElement*, const char* file, const TYRNColor* layer) {
                                          return Mark(std::string("icon ") + file + (layer ? " coloured" : ""));
                                        },
                                        [](WUXElement*, int, const OMXColor2_t* settings, const TYRNColor*) {
                                          // Settings are tested first: a swatch counts as the
                                          // layer's only when no settings colour was passed.
                                          return Mark(settings ? "swatch settings" : "swatch layer");
                                        },
                                        [](TYRNStyleButtons*, WUXElement*, ARTStyle_t*) { return Mark("preview"); },
                                        [](WUXElement* button, WUXImage* image) {
                                          auto* text = reinterpret_cast<std::string*>(image);
                                          gShown[button] = *text;
                                          delete text;
                                        }};

class StyleButtonsTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    ALLRegister();
    for (int kind = 0; kind < 4; ++kind) {
      buttons.colour[kind] = new WUXButton(toplevel, ("C" + std::to_string(kind)).c_str(), wuxEnd);
      buttons.style[kind] = new WUXButton(toplevel, ("S" + std::to_string(kind)).c_str(), wuxEnd);
    }
    map = new TYRNMap(nullptr, "Map");
    map->SetPaperSize(0, 0, 100, 100);
    area = new TYRNMapArea(map, 0, 0, 100, 100, 0, 0, 100, 100, 1000, "A", 1);
    map->AdoptArea(area);
    buttons.map = map;
    buttons.window = viewer.get();
    former = TYRNSetStyleButtonHooks(&kStandIns);
    // gShown is global and keyed by button pointers, so the entries of the case before have to go.
    gShown.clear();
  }
  void TearDown() override {
    TYRNSetStyleButtonHooks(former);
    map->DestroyNow();
    HeadlessAppTest::TearDown();
  }
  // Makes a memory layer of the given type, with a text field if one is named, and hangs it under
  // the area. A case that builds several layers destroys each before the next, so that the buttons
  // follow the one just made.
  TypedVectorLayer* VectorLayer(unsigned type, const char* textField) {
    GDBLayer_t* gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "styled", 10, 10, 0, 1, ""), "L", "D", "");
    GDBSetLayerType(gdb, type);
    if (textField) {
      GDBAddField(gdb, textField, GDB_FIELD_STRING, nullptr);
      GDBSetTextField(gdb, textField);
    }
    auto* layer = new TypedVectorLayer(gdb);
    layer->ChangeParent(area);
    return layer;
  }
  // "csCS"-like: per kind (symbol, line, polygon, text) 1 when both of its
  // buttons are sensitive, 0 when both are not, "?" when they differ.
  std::string Sensitivity() const {
    std::string s;
    for (int kind = 0; kind < 4; ++kind) {
      const int colour = buttons.colour[kind]->IsSensitive(), style = buttons.style[kind]->IsSensitive();
      s += colour != style ? '?' : colour ? '1' : '0';
    }
    return s;
  }

  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNOwned<TYRNObject> viewer{new TYRNObject(nullptr, "Viewer")};
  // Holds a raw pointer to viewer, which is declared earlier and so outlives it.
  TYRNStyleButtons buttons;
  const TYRNStyleButtonHooks* former = nullptr;
};

TEST_F(StyleButtonsTest, TheButtonsFollowTheKindOfTheCurrentLayer) {
  struct Case {
    unsigned type;
    const char* textField;
    // Type 5 alone turns on the symbol pair, 1000, and a text field adds the text pair, 1001; type
    // 0 with a text field turns on all four.
    const char* expected;  // symbol, line, polygon, text
  } cases[] = {
      {1, nullptr, "0100"}, {6, nullptr, "0100"}, {2, nullptr, "0010"}, {5, nullptr, "1000"},
      {5, "Text", "1001"},  {0, "Text", "1111"},  {4, nullptr, "0010"},
  };
  for (const Case& c : cases) {
    TypedVectorLayer* layer = VectorLayer(c.type, c.textField);
    RefreshStyleButtons(&buttons);
    EXPECT_EQ(Sensitivity(), c.expected) << c.type << (c.textField ? " with text" : "");
    layer->DestroyNow();
  }

  // A current layer that is not a vector layer: all eight off.
  TypedVectorLayer* vector = VectorLayer(0, "Text");
  // All pairs are turned on first, so the zeros further down come from the raster layer and not
  // from an earlier state.
  RefreshStyleButtons(&buttons);
  ASSERT_EQ(Sensitivity(), "1111");
  vector->DestroyNow();
  auto* rgb = new TYRNMapRGBLayer();
  rgb->ChangeParent(area);
  ASSERT_EQ(map->GetCurrentLayer("TYRNMapLayer"), rgb);
  RefreshStyleButtons(&buttons);
  EXPECT_EQ(Sensitivity(), "0000");

  // A disabled manager changes nothing.
  rgb->DestroyNow();
  buttons.enabled = 0;
  RefreshStyleButtons(&buttons);
  EXPECT_EQ(Sensitivity(), "0000");
}

TEST_F(StyleButtonsTest, ALayerWithoutColourShowsThePlainIconsAndOneWithAColourShowsIt) {
  TypedVectorLayer* layer = VectorLayer(0, nullptr);
  ASSERT_NE(layer->GetColor(), nullptr);
  RefreshStyleButtons(&buttons);
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(gShown[buttons.colour[kind]], "swatch layer") << kind;
    EXPECT_NE(gShown[buttons.style[kind]].find(" coloured"), std::string::npos) << gShown[buttons.style[kind]];
  }
  layer->DropDefaultColour();
  ASSERT_EQ(layer->GetColor(), nullptr);
  // Once the layer has no colour the drawing settings are looked at next; resetting them and
  // clearing gShown makes the second round independent of the first.
  map->GetDrawingSettings().Reset(nullptr);
  gShown.clear();
  RefreshStyleButtons(&buttons);
  const char* colourIcons[4] = {"cv_symbolcol.bmp", "cv_linecol.bmp", "cv_polycol.bmp", "cv_textcol.bmp"};
  const char* styleIcons[4] = {"cv_symbol.bmp", "cv_lstyle1L.bmp", "cv_poly.bmp", "cv_text.bmp"};
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(gShown[buttons.style[kind]], std::string("icon ") + styleIcons[kind]) << kind;
    // The settings' own part colours, where they have one, else the icon.
    const bool partColour = map->GetDrawingSettings().GetPartColor(kind + 1) != nullptr;
    // GetPartColor counts from 1 and the buttons from 0, so text, kind 3, asks for part 4.
    EXPECT_EQ(gShown[buttons.colour[kind]], partColour ? "swatch settings" : std::string("icon ") + colourIcons[kind]);
  }
}

}  // namespace

}  // namespace stylebuttons_test
