/*
 * Opens the properties panel of a map area in a real scene and works its fields and buttons as a
 * user would, then reads back the panel's texts and the area itself. Edits gather in the panel and
 * reach the area only through the Apply button, so the tests compare the area before and after it.
 * Each test runs in a fresh process, which gives it its own scene, hooks and counters. The small
 * helpers find widgets by name below the panel's window, so those names are part of what is
 * tested.
 */
#include "cv/panels/areapanel.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/nls.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maparea.h"
#include "gearkit/yxtgeoedit.h"
#include "layerpanelfixture.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"

namespace areapanel_test {

namespace {

using layerpanelfixture::Find;
using layerpanelfixture::Scene;

// Gives null both when no element has the name and when it is of another type, so a test that
// checks the result also checks the kind of widget.
template <class T>
T* Widget(AreaPropertiesPanel* panel, const char* name) {
  return dynamic_cast<T*>(Find(panel->GetWindow(), name));
}

void Press(AreaPropertiesPanel* panel, const char* name) {
  auto* button = Widget<WUXButton>(panel, name);
  // A fatal assertion leaves only this helper. The calling test goes on after it, with the failure
  // recorded.
  ASSERT_NE(button, nullptr) << name;
  button->Activate();
}

// A person types into the field and leaves it.
void Type(AreaPropertiesPanel* panel, const char* field, const char* text) {
  auto* typed = Widget<WUXTextField>(panel, field);
  ASSERT_NE(typed, nullptr) << field;
  typed->SetText(text, 1);
}

const char* Text(AreaPropertiesPanel* panel, const char* name) {
  WUXElement* element = Find(panel->GetWindow(), name);
  return element && element->GetText() ? element->GetText() : "<none>";
}

// The clip-region editor's stand-in: an object whose end tells the panel
// whether a region was defined.
struct ClipEditor {
  // These counters are static because the hooks are plain functions without an object to count in.
  // They start at 0 for a test only because it runs in a process of its own.
  static inline int made = 0;
  static inline int raised = 0;
  static inline int defined = 0;
  static TYRNObject* Make(WUXWindow*, TYRNMapArea*) {
    ++made;
    // The object has no parent, so it lives until the test destroys it through the panel's
    // pointer.
    return new TYRNObject(nullptr, "ClipEditorStandIn");
  }
  static void Popup(TYRNObject*) { ++raised; }
  static int Defined(TYRNObject*) { return defined; }
};
const AreaPanelHooks kClipEditor{nullptr, ClipEditor::Make, ClipEditor::Popup, ClipEditor::Defined, nullptr};

TEST(AreaPanel, APresetScaleIsSelectedAndAnyOtherShowsAsCustom) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapArea* area = scene.rgb->GetArea();
    const struct {
      double scale;
      const char* menu;
      const char* field;
      int fieldSensitive;
    } cases[] = {{50000, "1:50000", "", 0}, {25000, "Custom", "25000", 1}, {1000000, "1:1000000", "", 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.scale);
      // The scale is set before the panel is made, since the test looks at what a new panel takes
      // from the area.
      area->SetScale(c.scale, 0);
      AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
      ASSERT_NE(panel, nullptr);
      EXPECT_STREQ(Text(panel, "AREAPropGenericScaleOM"), c.menu);
      EXPECT_STREQ(Text(panel, "AREAPropGenericScaleTF"), c.field);
      EXPECT_EQ(Find(panel->GetWindow(), "AREAPropGenericScaleTF")->IsSensitive(), c.fieldSensitive);
      // The panel has to go before the next round, because asking again for an area that still has
      // a panel returns that same one.
      panel->DestroyNow();
    }
    // A custom scale that is no positive number is the area's again.
    area->SetScale(25000, 0);
    AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
    // The last case left a preset scale, which empties and disables this field. The scale was
    // therefore set back to 25000, a custom one, so that there is an editable value to return to.
    Type(panel, "AREAPropGenericScaleTF", "-3");
    EXPECT_STREQ(Text(panel, "AREAPropGenericScaleTF"), "25000");
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(AreaPanel, PositionsShowInTheChosenUnitAndTheArrowsStepOneMillimetre) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapArea* area = scene.rgb->GetArea();
    const ANCRect paper = area->GetPaperRect();
    // 25.4 millimetres are exactly one inch, hence the "1.00" expected once the unit is changed.
    // The vertical origin is kept as it was.
    area->SetPaperOrigin(25.4, paper.y0, 0);
    AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* units = Widget<WUXOptionMenu>(panel, "AREAPropRepPositionPapreUnitsOM");
    ASSERT_NE(units, nullptr);
    units->SetText(NLSLookup("@@Inches"), 1);
    EXPECT_STREQ(Text(panel, "AREAPropRepPositionLeftTF"), "1.00");
    EXPECT_STREQ(Text(panel, "AREAPropRepSizeWidthUnitsL"), NLSLookup("@@Inches"));
    Find(panel->GetWindow(), "AREAPropRepPositionLeftTF")->SendEvent(new WUXClickUpEvent);
    // One millimetre up gives 26.4, and 26.4 / 25.4 = 1.039, shown as 1.04.
    EXPECT_STREQ(Text(panel, "AREAPropRepPositionLeftTF"), "1.04");
    EXPECT_DOUBLE_EQ(panel->GetLeft(), 26.4);
    Find(panel->GetWindow(), "AREAPropRepPositionLeftTF")->SendEvent(new WUXClickDownEvent);
    Find(panel->GetWindow(), "AREAPropRepPositionLeftTF")->SendEvent(new WUXClickDownEvent);
    // Two steps down from 26.4 give 24.4 exactly. Had the step started from the rounded text, 1.04
    // inches would have been 26.416 millimetres and the result would be off.
    EXPECT_DOUBLE_EQ(panel->GetLeft(), 24.4);
    // Nothing reaches the area before Apply.
    EXPECT_DOUBLE_EQ(area->GetPaperRect().x0, 25.4);
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(AreaPanel, ApplyMovesTheAreaWithoutResizingUnlessTheSizeChanged) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapArea* area = scene.rgb->GetArea();
    const ANCRect before = area->GetPaperRect();
    const double width = before.x1 - before.x0, height = before.y1 - before.y0;
    AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* units = Widget<WUXOptionMenu>(panel, "AREAPropRepPositionPapreUnitsOM");
    units->SetText(NLSLookup("@@Millimeters"), 1);
    // With a factor of 1 the typed numbers are paper coordinates as they stand, which the sums
    // below depend on.
    ASSERT_DOUBLE_EQ(panel->GetUnitFactor(), 1.0);
    // std::to_string writes six decimals, so the typed value may differ from the exact one by up
    // to half a millionth, which the tolerance of 1e-6 allows.
    Type(panel, "AREAPropRepPositionLeftTF", std::to_string(before.x0 + 7).c_str());
    Type(panel, "AREAPropGenericDescTF", "Inset");
    Press(panel, "PropApplyB");
    ANCRect after = area->GetPaperRect();
    EXPECT_NEAR(after.x0, before.x0 + 7, 1e-6);
    EXPECT_NEAR(after.x1 - after.x0, width, 1e-6) << "a move resized the area";
    EXPECT_NEAR(after.y1 - after.y0, height, 1e-6);
    EXPECT_STREQ(area->GetDescription(), "Inset");

    // Only the width is typed this time, so the left edge must still be where the first Apply put
    // it.
    Type(panel, "AREAPropRepSizeWidthTF", std::to_string(width / 2).c_str());
    Press(panel, "PropApplyB");
    after = area->GetPaperRect();
    EXPECT_NEAR(after.x0, before.x0 + 7, 1e-6);
    EXPECT_NEAR(after.x1 - after.x0, width / 2, 1e-3);
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(AreaPanel, OneAreaHasOnePanelWhichGoesWithTheAreasRemoval) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapArea* area = scene.rgb->GetArea();
    AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr), panel);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Area Properties");
    // The first event names an id that is not this area's, to show that the panel compares ids and
    // does not close on just any removal.
    auto* removed = new MAPAreaRemovedEvent(area->GetMap());
    removed->AreaId = area->GetAreaId() + 1;
    area->GetMap()->SendEvent(removed);
    // Pending work is finished before looking, so that a panel closing with a delay would be
    // noticed too.
    programstart::Settle();
    // The panel hangs below the area under this name, so the lookup tells whether it still exists
    // without touching a pointer that may be dead.
    ASSERT_EQ(area->GetNamedChild("AreaPropertiesPanel"), panel) << "another area's removal closed it";
    removed = new MAPAreaRemovedEvent(area->GetMap());
    removed->AreaId = area->GetAreaId();
    area->GetMap()->SendEvent(removed);
    programstart::Settle();
    EXPECT_EQ(area->GetNamedChild("AreaPropertiesPanel"), nullptr);
  });
}

TEST(AreaPanel, TheClipEditorOpensOnceAndADefinedRegionLeavesClippingOff) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    AreaPanelSetHooks(&kClipEditor);
    TYRNMapArea* area = scene.rgb->GetArea();
    AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* clip = Widget<WUXButton>(panel, "ClipB");
    auto* enable = Widget<WUXCheckBox>(panel, "ClipEnableCB");
    ASSERT_TRUE(clip && enable);
    EXPECT_TRUE(clip->IsSensitive()) << "an area with layers offers no clipping";
    EXPECT_FALSE(enable->IsSensitive()) << "Enable offered without a region";
    clip->Activate();
    // The second press finds an editor already open and raises it, which leaves one made and one
    // raised.
    clip->Activate();
    EXPECT_EQ(ClipEditor::made, 1);
    EXPECT_EQ(ClipEditor::raised, 1);
    ASSERT_NE(panel->GetClipEditor(), nullptr);
    // The answer must be set before the editor is destroyed, because its end is the moment at
    // which the panel asks for it.
    ClipEditor::defined = 1;
    // Enable is pressed first so that finding it released afterwards shows that the panel cleared
    // it, and not that it was never on.
    enable->SetPressed(1, 0);
    panel->GetClipEditor()->DestroyNow();
    EXPECT_EQ(panel->GetClipEditor(), nullptr);
    EXPECT_FALSE(enable->GetPressed());
    EXPECT_FALSE(area->IsClippingEnable());
    panel->DestroyNow();
    // The hooks are taken away only after the panel that uses them has gone.
    AreaPanelSetHooks(nullptr);
    programstart::Settle();
  });
}

// The Projection/Extents page holds the georeferencing editor on the
// panel's copy: a corner typed there moves the area's ground extents on
// Apply, not before.
TEST(AreaPanel, ACornerTypedInTheEditorMovesTheAreaOnApply) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapArea* area = scene.rgb->GetArea();
    AreaPropertiesPanel* panel = ShowAreaPropertiesPanel(area, nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* editor = Widget<YXTGeoEdit>(panel, "GeoEditGE");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Find(panel->GetWindow(), "GESystemMenu")->IsSensitive(), 0) << "the area's system is fixed here";
    const ANCRect before = area->GetGroundRect();
    // The cast drops any fraction, so the later comparison with before.x0 - 4 needs a corner on a
    // whole number: 1000 gives "996" and matches.
    const std::string typed = std::to_string(static_cast<int>(before.x0) - 4);
    Type(panel, "GEULXTF", typed.c_str());
    programstart::Settle();
    EXPECT_DOUBLE_EQ(area->GetGroundRect().x0, before.x0) << "the area changes on Apply only";
    Press(panel, "PropApplyB");
    programstart::Settle();
    const ANCRect after = area->GetGroundRect();
    // Only the upper left x was typed, so the left edge moves by 4 while the right edge stays,
    // which makes the area wider instead of shifting it.
    EXPECT_NEAR(after.x0, before.x0 - 4, 1e-6);
    EXPECT_NEAR(after.x1, before.x1, 1e-6) << "the other corner stays";
    panel->DestroyNow();
    programstart::Settle();
  });
}

}  // namespace

}  // namespace areapanel_test
