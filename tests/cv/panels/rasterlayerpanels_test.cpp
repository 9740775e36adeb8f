/*
 * Opens the properties panels of RGB, grey, PCT, bitmap and thematic layers, presses their buttons
 * and reads the result back from the layer. The tests that need a panel start a Scene of their own
 * inside IN_FRESH_PROCESS, add layers to it and open the panel through the opener for that kind. A
 * panel hangs on its layer as a named child, which is how the tests tell whether it is open,
 * shared or gone. Choices in the menus wait for Apply, except for a colour picked through "More",
 * which reaches the layer at once and is taken back by Cancel.
 */
#include "cv/panels/rasterlayerpanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/panels/zoomscaletab.h"
#include "layerpanelfixture.h"
#include "wux/label.h"
#include "wux/yxt/yxttabcontrol.h"

namespace rasterlayerpanels_test {

namespace {

using layerpanelfixture::Entries;
using layerpanelfixture::Press;
using layerpanelfixture::Scene;
using layerpanelfixture::Widget;

// The ports of each source page of the panel, page by page.
std::vector<int> SourcePorts(TYRNMapLayerPropertiesPanel* panel) {
  std::vector<int> ports;
  // Children that are not source tabs fail the cast and are passed over, so a panel without source
  // pages gives an empty list. An RGB layer gives {3, 3}: two pages with three records each.
  for (int i = 0; i < panel->GetChildCount(); ++i)
    if (auto* tab = dynamic_cast<TYRNMLPSourceTab*>(panel->GetChild(i))) ports.push_back(tab->GetRecordCount());
  return ports;
}

// The help table is keyed by the panel's class name and the translated label of the tab, so the
// label goes through NLSLookup before the search.
std::string Topic(PropertiesPanel* panel, const char* tabLabel) {
  return panel->GetHelpTopics()->Lookup(panel->GetClassName(), NLSLookup(tabLabel));
}

// The callback is a plain function with no object of its own, so the count has to be static. A
// test sets it to 0 just before the part it wants to count.
struct Resamplings {
  static inline int count = 0;
  static void Seen(XOMEvent*) { ++count; }
};

// "none" for a layer without a colour; otherwise the three parts in decimal, such as "255 0 0" for
// red.
std::string RGBText(const TYRNMapLayer* layer) {
  unsigned char r = 0, g = 0, b = 0;
  if (!layer->GetColor()) return "none";
  layer->GetColor()->GetRGBColor(&r, &g, &b);
  return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

// The colour panel's stand-in: the user picks blue in it, which reaches
// the layer at once.
void PickBlue(TYRNMapLayer* layer, WUXParent*) {
  TYRNColor blue(nullptr, nullptr, static_cast<unsigned char>(0), static_cast<unsigned char>(0),
                 static_cast<unsigned char>(255));
  layer->SetColor(&blue, 1, 1);
}
// The setter is given the address of this object, so it lives at namespace scope and outlasts the
// test that installs it.
const TYRNLayerColourPanelHooks kPickBlue{PickBlue};

// The table runs each kind through the same life: opened, asked for again, checked, closed and
// gone.
TEST(RasterLayerPanels, EachKindOpensOncePerLayerWithItsSourcePagesAndHelpRows) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* grey = scene.Add(scene.Factory()->CreateGreyLayer(scene.second, 1));
    TYRNMapLayer* pct = scene.Add(scene.Factory()->CreatePCTLayer(scene.second, 1, 3));
    TYRNMapLayer* bitmap = scene.Add(scene.Factory()->CreateBitmapLayer(scene.second, scene.bitmapSegment));
    TYRNMapLayer* thematic = scene.Add(new TYRNMapThematicLayer());
    ASSERT_TRUE(grey && pct && bitmap && thematic);
    using Open = std::function<TYRNZoomedImageLayerPropertiesPanel*()>;
    // The opener is kept as a callable so that the loop can ask for the same panel twice. Grey and
    // RGB share one class and one child name but expect different topics, so the help rows must go
    // by the layer's kind and not by the class alone.
    struct Case {
      const char* name;
      TYRNMapLayer* layer;
      Open open;
      const char* child;
      std::vector<int> sourcePorts;
      const char* generalTopic;
      const char* displayTopic;  // "" for none
    } cases[] = {
        {"RGB",
         scene.rgb,
         [&] { return OpenRGBLayerPropertiesPanel(scene.rgb, nullptr, "RGB", nullptr, "T-RGB"); },
         "MapRGBLayerPropertiesPanel",
         {3, 3},
         "Vezide_Rozezi|RGBLayer_Properties_Panel",
         "Vezide_Rozezi|RGBLayer_Properties_Panel|Display"},
        {"grey",
         grey,
         [&] { return OpenRGBLayerPropertiesPanel(grey, nullptr, "Grey", nullptr, "T-Grey"); },
         "MapRGBLayerPropertiesPanel",
         {1, 1},
         "Vezide_Rozezi|GreyscaleLayer_Properties_Panel",
         "Vezide_Rozezi|GreyScaleLayer_Properties_Panel|Display"},
        {"PCT",
         pct,
         [&] { return OpenPCTLayerPropertiesPanel(pct, nullptr, "PCT", nullptr); },
         "MapPCTLayerPropertiesPanel",
         {2},
         "Vezide_Rozezi|PCTLayer_Properties_Panel",
         "Vezide_Rozezi|PCTLayer_Properties_Panel|Display"},
        {"bitmap",
         bitmap,
         [&] { return OpenBitmapLayerPropertiesPanel(bitmap, nullptr, "Bitmap", nullptr); },
         "MapBitmapLayerPropertiesPanel",
         {},
         "Vezide_Rozezi|Bitmap_Layer_Properties_Panel",
         "Vezide_Rozezi|Bitmap_Layer_Properties_Panel|Display"},
        {"thematic",
         thematic,
         [&] { return OpenThematicLayerPropertiesPanel(thematic, nullptr, "Thematic", nullptr); },
         "MapThematicLayerPropertiesPanel",
         {},
         "Vezide_Rozezi|ThematicLayer_Properties_Panel",
         ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TYRNZoomedImageLayerPropertiesPanel* panel = c.open();
      ASSERT_NE(panel, nullptr);
      // The layer holds the panel under this name. The second request has to find it there and
      // return the same pointer instead of building another.
      EXPECT_EQ(c.layer->GetNamedChild(c.child), panel);
      EXPECT_EQ(c.open(), panel) << "a second request made another panel";
      EXPECT_EQ(SourcePorts(panel), c.sourcePorts);
      EXPECT_NE(panel->GetZoomTab(), nullptr);
      EXPECT_EQ(Topic(panel, "@@General"), c.generalTopic);
      if (*c.displayTopic) {
        EXPECT_EQ(Topic(panel, "@@Display"), c.displayTopic);
      } else {
        // Checked by content and not for emptiness: what the lookup gives for a missing row is
        // left open, as long as it is not one of the topics with this prefix.
        EXPECT_EQ(Topic(panel, "@@Display").find("Vezide"), std::string::npos) << "a row the kind has not";
      }
      EXPECT_EQ(Topic(panel, "@maplayer_Dis_Inzs:Display within Zoom Scale"), "Vezide_Rozezi|Display_within_zoom");
      // Closed, the panel goes; the next request makes a new one.
      Press(panel, "PropCancelB");
      // The child is looked for only after Settle, so a panel that goes a little after the button
      // press still counts as closed.
      programstart::Settle();
      EXPECT_EQ(c.layer->GetNamedChild(c.child), nullptr);
    }
    programstart::Settle();
  });
}

TEST(RasterLayerPanels, HelpOnTheThematicPanelsZoomTabFindsItsTopic) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* thematic = scene.Add(new TYRNMapThematicLayer());
    TYRNMapThematicLayerPropertiesPanel* panel = OpenThematicLayerPropertiesPanel(thematic, nullptr, "T", nullptr);
    ASSERT_NE(panel, nullptr);
    // With the first page in front the panel answers with the layer's general topic; after the tab
    // is changed, the same call must give the zoom topic.
    EXPECT_STREQ(panel->GetHelpTopic(), "Vezide_Rozezi|ThematicLayer_Properties_Panel");
    panel->GetTabs()->SelectTab("Display within Zoom Scale");
    programstart::Settle();
    EXPECT_STREQ(panel->GetHelpTopic(), "Vezide_Rozezi|Display_within_zoom");
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(RasterLayerPanels, ResamplingOpensOnTheLayersMethodAndApplyChangesItOnlyWhenAnotherIsChosen) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    // The layer counts its methods from 1 and the menu its rows from 0. Method 2 is therefore row
    // 1, "Bilinear Interpolation", and row 2 chosen below becomes method 3.
    scene.rgb->SetResampleMethod(2);
    scene.rgb->AddCallback(LYRResamplingMethodChangedEvent::Code, Resamplings::Seen, EvImmediate, nullptr, nullptr);
    TYRNMapRGBLayerPropertiesPanel* panel = OpenRGBLayerPropertiesPanel(scene.rgb, nullptr, "RGB", nullptr, "T");
    ASSERT_NE(panel, nullptr);
    WUXOptionMenu* menu = panel->GetResampleMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu),
              (std::vector<std::string>{"Nearest Neighbor", "Bilinear Interpolation", "Cubic Convolution"}));
    EXPECT_STREQ(menu->GetText(), "Bilinear Interpolation");
    // Zeroed after the panel is open, so that nothing from the setup is counted, only what the two
    // Apply presses do.
    Resamplings::count = 0;
    menu->SetSelection(1, 1, 0);
    Press(panel, "PropApplyB");
    // Row 1 is the method the layer already has. Apply must leave it alone, since setting it again
    // would send the event to listeners for no change.
    EXPECT_EQ(Resamplings::count, 0) << "the same method was set again";
    menu->SetSelection(2, 1, 0);
    Press(panel, "PropApplyB");
    EXPECT_EQ(scene.rgb->GetResampleMethod(), 3);
    EXPECT_EQ(Resamplings::count, 1);
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(RasterLayerPanels, TheEnhancementLabelNamesTheKindsItKnowsAndLeavesOthersEmpty) {
  // The known kinds have gaps: 12 lies between two that have a text and still gives an empty one,
  // as does 0. An unknown kind must not borrow the text of a neighbour.
  const struct {
    int kind;
    const char* text;
  } cases[] = {{1, "None"},      {2, "Linear"},      {3, "Equalization"},
               {4, "Root"},      {5, "Infrequency"}, {10, "Custom - Metadata"},
               {11, "Adaptive"}, {13, "Custom"},     {12, ""},
               {0, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(std::string(NLSLookup(TYRNMapRGBLayerPropertiesPanel::EnhancementText(c.kind))), c.text) << c.kind;
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapRGBLayerPropertiesPanel* panel = OpenRGBLayerPropertiesPanel(scene.rgb, nullptr, "RGB", nullptr, "T");
    ASSERT_NE(panel->GetEnhancementLabel(), nullptr);
    // Compared with the text for the layer's own kind, so the test holds whichever enhancement the
    // scene's layer starts with.
    EXPECT_EQ(std::string(panel->GetEnhancementLabel()->GetText()),
              NLSLookup(TYRNMapRGBLayerPropertiesPanel::EnhancementText(scene.rgb->GetEnhancementKind())));
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(RasterLayerPanels, ABitmapsColourWithoutANameFollowsMoreAndCancelAfterMoreGivesTheOldColourBack) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    // Installed before the panel is used, since "More" goes through these hooks; from here on it
    // picks blue without a window. They are taken out again at the end of the test.
    TYRNSetLayerColourPanelHooks(&kPickBlue);
    TYRNMapLayer* bitmap = scene.Add(scene.Factory()->CreateBitmapLayer(scene.second, scene.bitmapSegment));
    ASSERT_NE(bitmap, nullptr);
    // A colour that none of the menu's names stands for. The panel has to add a last entry made
    // from its numbers and select it; without that the menu would have no entry for the layer's
    // present colour.
    TYRNColor odd(nullptr, nullptr, static_cast<unsigned char>(10), static_cast<unsigned char>(20),
                  static_cast<unsigned char>(30));
    bitmap->SetColor(&odd, 1, 1);
    TYRNMapBitmapLayerPropertiesPanel* panel = OpenBitmapLayerPropertiesPanel(bitmap, nullptr, "B", nullptr);
    ASSERT_NE(panel, nullptr);
    WUXOptionMenu* menu = panel->GetColourMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu),
              (std::vector<std::string>{"Red", "Blue", "Cyan", "Yellow", "White", "Black", "More", "(RGB:10 20 30)"}));
    EXPECT_STREQ(menu->GetText(), "(RGB:10 20 30)");

    // A named colour reaches the layer on Apply only.
    menu->SetText("Red", 1);
    EXPECT_EQ(RGBText(bitmap), "10 20 30");
    // From here on red is the layer's applied colour, and it is this red, not the odd colour from
    // the start, that Cancel must bring back later.
    Press(panel, "PropApplyB");
    EXPECT_EQ(RGBText(bitmap), "255 0 0");

    // "More": the colour panel's choice shows at once; Cancel undoes it
    // back to the colour from before the first "More".
    menu->SetText("More", 1);
    EXPECT_EQ(RGBText(bitmap), "0 0 255");
    // A second "More" while the layer is already blue. If the colour to go back to were noted
    // again here, Cancel would return blue instead of red.
    menu->SetText("More", 1);
    Press(panel, "PropCancelB");
    EXPECT_EQ(RGBText(bitmap), "255 0 0");
    programstart::Settle();
    // Cancel closes the panel as well as restoring the colour; the layer no longer has the child
    // once Settle has run.
    EXPECT_EQ(bitmap->GetNamedChild("MapBitmapLayerPropertiesPanel"), nullptr);
    TYRNSetLayerColourPanelHooks(nullptr);
  });
}

}  // namespace

}  // namespace rasterlayerpanels_test
