/*
 * Checks the image-layer properties panel and the two text helpers for transparency values,
 * ValidateTransparencyText and NormaliseNumberText. The helpers are run over tables of cases. The
 * panel tests start a Scene in a fresh process, open the panel on a layer, and look at which
 * widgets it built or at what an Apply does to the layer. MapChanges and Counted tally events in
 * static members, so a test zeroes them just before the step it measures and lets pending work
 * settle before it reads a result.
 */
#include "cv/panels/imagelayerpanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/panels/graphiclistpanel.h"
#include "gearkit/vtextfield.h"
#include "layerpanelfixture.h"
#include "wux/label.h"

namespace imagelayerpanel_test {

namespace {

using layerpanelfixture::Press;
using layerpanelfixture::Scene;

// Null when no panel opens or when it is of another class, so callers assert the result before
// they use it.
TYRNMapImageLayerPropertiesPanel* Open(TYRNMapLayer* layer) {
  return dynamic_cast<TYRNMapImageLayerPropertiesPanel*>(OpenMapLayerProperties(layer, nullptr));
}

// True when the red, green and blue of each sample colour are equal. The list ends at the first
// index that gives no colour, and a list without a first colour counts as not grey.
bool GreyLevels(const GraphicListPanel* list) {
  bool grey = list->GetSampleColor(0) != nullptr;
  for (int i = 0; const XOMColor* c = list->GetSampleColor(i); ++i)
    grey = grey && c->GetRed() == c->GetGreen() && c->GetGreen() == c->GetBlue();
  return grey;
}

// The map changes about a layer that no other event caused.
struct MapChanges {
  // Static because the callback is a plain function that gets nothing but the event. Two objects
  // alive at once would share the tally, and a new one starts it from zero for its own layer.
  static inline int count = 0;
  static inline TYRNObject* about = nullptr;
  MapChanges(TYRNMap* map, TYRNObject* layer) {
    count = 0;
    about = layer;
    map->AddCallback(JMapChangedEvent::Code, Seen, EvImmediate, nullptr, nullptr);
  }
  static void Seen(XOMEvent* event) {
    auto* change = static_cast<JMapChangedEvent*>(event);
    // The layer is compared by address, and a change that names a cause is left out, since that
    // cause is an event of its own.
    if (!change->GetCause() && change->GetLayer() == about) ++count;
  }
};

// Tallies the opacity events of whichever layer Seen is registered on. The count is not reset
// here, so the test does that itself.
struct Counted {
  static inline int opacity = 0;
  static void Seen(XOMEvent*) { ++opacity; }
};

std::string RangeText(TYRNMapRasterLayer* layer, int gun) {
  auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(gun));
  char* text = setup ? setup->GetRangeText() : nullptr;
  std::string kept = text ? text : "<none>";
  // The caller owns the returned text, and it is copied into the string before it goes.
  std::free(text);
  return kept;
}

TEST(TransparencyText, ValuesAndRangesAreCheckedAgainstTheDataType) {
  // The same text can pass for one type and fail for another: "3:12.5" fails under type 1 while
  // "3.5:12" passes under type 4. A range must also rise, so "12:3" fails, and an empty text or an
  // empty list entry is invalid.
  struct Case {
    const char* text;
    int type;
    int valid;
  } const cases[] = {
      {"1,3:12", 1, 1},  {"1.5", 1, 0},   {"300", 1, 0},   {"255", 1, 1},     {"12:3", 1, 0},   {"1,,3", 1, 0},
      {"", 1, 0},        {"1:2:3", 1, 0}, {"3:300", 1, 0}, {"a", 1, 0},       {"3.5:12", 4, 1}, {"1.5:1.7", 4, 1},
      {"1.7:1.5", 4, 0}, {"-1e39", 4, 0}, {"-5:-1", 2, 1}, {"-40000", 2, 0},  {"32767", 2, 1},  {"-1", 3, 0},
      {"65535", 3, 1},   {"0,1", 10, 1},  {"2", 10, 0},    {" 7 : 9 ", 1, 1}, {"3:12.5", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateTransparencyText(c.text, c.type), c.valid) << '"' << c.text << "\" type " << c.type;
}

TEST(TransparencyText, NumbersLoseTheirLeadingBlanksAndAPlainDecimalItsFraction) {
  // The fraction is cut off and not rounded, so 12.7 gives 12. A text that is no plain number,
  // such as "1.5a" or the list "1,3:12", comes back unchanged.
  struct Case {
    const char* text;
    const char* normalised;
  } const cases[] = {{"  12.7", "12"}, {"1,3:12", "1,3:12"}, {"12", "12"},     {" \t40", "40"},
                     {"3.", "3"},      {"12.7\n", "12"},     {"1.5a", "1.5a"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(NormaliseNumberText(c.text), c.normalised) << '"' << c.text << '"';
}

// What the Display page shows follows the kind of layer.
TEST(ImageLayerPanel, TheDisplayPageHasTheWidgetsOfTheLayersKind) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapImageLayerPropertiesPanel* colour = Open(scene.rgb);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(colour->GetTransparencyWidget(), nullptr);
    // One field for each of the three guns; the grey layer below has a single gun and so a single
    // field.
    EXPECT_EQ(colour->GetTransparencyWidget()->GetFieldCount(), 3);
    ASSERT_NE(colour->GetNoDataWidget(), nullptr);
    EXPECT_FALSE(GreyLevels(colour->GetNoDataWidget()->GetColourList()));
    EXPECT_NE(colour->GetNoDataWidget()->GetValueLabel(2), nullptr);
    colour->DestroyNow();

    TYRNMapLayer* grey = scene.Add(scene.Factory()->CreateGreyLayer(scene.second, 1));
    TYRNMapImageLayerPropertiesPanel* panel = Open(grey);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetTransparencyWidget(), nullptr);
    EXPECT_EQ(panel->GetTransparencyWidget()->GetFieldCount(), 1);
    EXPECT_STREQ(panel->GetTransparencyWidget()->GetClassName(), "WUXImageTransparency");
    EXPECT_STREQ(panel->GetOpacityWidget()->GetClassName(), "WUXImageOpacity");
    ASSERT_NE(panel->GetNoDataWidget(), nullptr);
    EXPECT_STREQ(panel->GetNoDataWidget()->GetClassName(), "WUXImageNoDataValue");
    EXPECT_TRUE(GreyLevels(panel->GetNoDataWidget()->GetColourList()));
    panel->DestroyNow();

    TYRNMapLayer* bitmap = scene.Add(scene.Factory()->CreateBitmapLayer(scene.second, scene.bitmapSegment));
    ASSERT_NE(bitmap, nullptr);
    panel = Open(bitmap);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetNoDataWidget(), nullptr);
    EXPECT_EQ(panel->GetTransparencyWidget(), nullptr);
    EXPECT_NE(panel->GetOpacityWidget(), nullptr);
    panel->DestroyNow();

    TYRNMapLayer* pct = scene.Add(scene.Factory()->CreatePCTLayer(scene.second, 1, 3));
    panel = Open(pct);
    ASSERT_NE(panel, nullptr);
    // This kind is the reverse of the bitmap in one respect: it keeps the no-data widget, and only
    // the transparency widget is absent.
    EXPECT_EQ(panel->GetTransparencyWidget(), nullptr);
    EXPECT_NE(panel->GetNoDataWidget(), nullptr);
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(ImageLayerPanel, ApplyWritesTheDisplaySettingsAndTellsTheMapOnceWhenAnyChanged) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapRGBLayer* layer = scene.rgb;
    MapChanges changes(layer->GetMap(), layer);

    // An opacity set before: the box is pressed on its value. Released,
    // the blend goes and the port shows nothing.
    ASSERT_EQ(layer->SetOpacity(40), 1);
    // The BLEND_PIXEL child is the sign that an opacity is in force on the layer. Later checks use
    // its presence to tell whether the released box has reached the layer yet.
    ASSERT_NE(layer->GetNamedChild("BLEND_PIXEL"), nullptr);
    TYRNMapImageLayerPropertiesPanel* panel = Open(layer);
    ASSERT_NE(panel, nullptr);
    WUXImageOpacity* opacity = panel->GetOpacityWidget();
    EXPECT_EQ(opacity->GetCheckBox()->GetPressed(), 1);
    EXPECT_EQ(opacity->GetSlider()->GetValue(), 40);
    // Releasing the box moves the slider to 100 at once, but that is only the panel's state; the
    // layer keeps its blend until Apply.
    opacity->GetCheckBox()->SetPressed(0, 1);
    EXPECT_EQ(opacity->GetSlider()->GetValue(), 100);
    programstart::Settle();
    ASSERT_NE(layer->GetNamedChild("BLEND_PIXEL"), nullptr) << "released before Apply";
    // Reset and registered only now, so that the SetOpacity(40) above is not counted and the one
    // event expected below comes from Apply.
    Counted::opacity = 0;
    layer->AddCallback(LYROpacityChangedEvent::Code, Counted::Seen, EvImmediate, nullptr, nullptr);
    changes.count = 0;
    EXPECT_EQ(panel->ApplyDisplay(), 1);
    EXPECT_EQ(layer->GetNamedChild("BLEND_PIXEL"), nullptr);
    EXPECT_EQ(layer->FindPort("PixelOperator")->GetObject(), nullptr);
    EXPECT_EQ(Counted::opacity, 1);
    EXPECT_EQ(changes.count, 1);
    layer->RemoveCallback(-1, Counted::Seen, EvAny, nullptr, nullptr);

    // Nothing changed: no map change.
    changes.count = 0;
    Press(panel, "PropApplyB");
    EXPECT_EQ(changes.count, 0);

    // A value the data cannot hold becomes "0", and "0" is applied for
    // that gun; the valid ones are taken as typed.
    WUXImageTransparency* transparency = panel->GetTransparencyWidget();
    transparency->GetCheckBox()->SetPressed(1, 1);
    // Two ways to be invalid, a fraction and a number too large, stand on either side of a valid
    // range, which shows that a refused gun does not hold back its neighbour.
    transparency->GetField(0)->SetText("1.5", 0);
    transparency->GetField(1)->SetText("3:12", 0);
    transparency->GetField(2)->SetText("300", 0);
    programstart::Settle();
    const std::string untouched = RangeText(layer, 1);
    EXPECT_NE(untouched, "3:12") << "the ranges reached the layer before Apply";
    changes.count = 0;
    Press(panel, "PropApplyB");
    EXPECT_STREQ(transparency->GetField(0)->GetText(), "0");
    EXPECT_STREQ(transparency->GetField(2)->GetText(), "0");
    EXPECT_EQ(RangeText(layer, 0), "0");
    EXPECT_EQ(RangeText(layer, 1), "3:12");
    EXPECT_EQ(RangeText(layer, 2), "0");
    // Three guns were written, yet the map hears of it once for the whole Apply.
    EXPECT_EQ(changes.count, 1);
    // The fields now read "0", "3:12" and "0", which is what the layer already holds, so this
    // Apply has nothing to write.
    changes.count = 0;
    Press(panel, "PropApplyB");
    EXPECT_EQ(changes.count, 0) << "an Apply that changed nothing told the map";

    // A source's change starts its gun again from "0", off, and shows its
    // no-data value afresh.
    auto* green = dynamic_cast<TYRNRasterLayer*>(layer->FindPort("GreenImage")->GetObject());
    ASSERT_NE(green, nullptr);
    WUXLabel* value = panel->GetNoDataWidget()->GetValueLabel(1);
    // Neither "stale" nor the "5" typed below is ever applied. They are marks that must vanish,
    // which tells a real refresh from a widget that was left alone.
    value->SetText("stale", 0);
    transparency->GetField(1)->SetText("5", 0);
    green->SendEvent(new LYRModifiedEvent(green));
    programstart::Settle();
    EXPECT_STREQ(transparency->GetField(1)->GetText(), "0");
    // The guns share one check box, so the change of a single source releases it for all three.
    EXPECT_EQ(transparency->GetCheckBox()->GetPressed(), 0);
    int count = 0;
    double* values = layer->GetNoDataValues(&count);
    ASSERT_EQ(count, 3);
    // The expected text is built from the layer's own value: empty when gun 1 has the undefined
    // value, otherwise in %g form, where 5.0 reads "5". An empty label must also be insensitive.
    char shown[64] = "";
    if (std::fabs(values[1] - TYRNTileLayer::GetBGValueUndefined()) >= 1e-9)
      std::snprintf(shown, sizeof shown, "%g", values[1]);
    std::free(values);
    EXPECT_STREQ(value->GetText(), shown);
    EXPECT_EQ(value->IsSensitive(), shown[0] != '\0');
    panel->DestroyNow();
    programstart::Settle();
  });
}

}  // namespace

}  // namespace imagelayerpanel_test
