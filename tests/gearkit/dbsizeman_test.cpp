/*
 * Types into the fields of the size control and checks that the georef's transform, the editor's
 * size and the shown texts still agree. Each block builds its own Scene, with a window, a georef
 * of 100 by 100 pixels and a manager set to one mode, so no block sees another's values or kept
 * answer. Questions and warnings are read from the fixture's Dialogs(), which is cleared after the
 * Scene is built and before the typing that may raise one.
 */
#include "gearkit/dbsizeman.h"

#include <gtest/gtest.h>

#include <string>

#include "gearkit/geoedit.h"
#include "gearkit/geoeditdialog.h"
#include "gearkit/legacygeoref.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/list.h"
#include "wux/window.h"

namespace dbsizeman_test {

namespace {

// The 1 makes the field report the new text, so the control recalculates as it would after typing.
void Type(WUXElement* field, const char* text) { field->SetText(text, 1); }

// A metre georef of 100 by 100 pixels of 1 from (x0, 100).
Georef_t* Metre(double x0, double width) {
  Georef_t* g = CreateGeoref();
  SetGeorefUnits(g, "METRE D000", nullptr);
  // The pixel width is width / 100, so a width of 100.0005 starts with pixels of 1.000005.
  GeorefSetTransform(g, x0, width / 100, 100, -1, 0, 0, 1);
  return g;
}

struct Scene {
  WUXWindow* window = new WUXWindow(WUGetPrimaryDisplay(), "SizeW", wuxTitle, "Size", wuxEnd);
  Georef_t* georef;
  DBSizeMan* manager;
  // The window and the georef exist before the body runs, as the manager is built on both.
  Scene(double x0, double width, int mode) : georef(Metre(x0, width)) {
    manager = CreateSizeControl(window, georef, 0, 100, 100, nullptr);
    // The menu's order is not that of the mode numbers: modes 1, 0 and 2 are its items 0, 1 and 2.
    manager->modeMenu->SetSelection(mode == 1 ? 0 : mode == 0 ? 1 : 2, 1, 0);
  }
  ~Scene() {
    // The manager is told to go, and pending events are run, while the georef and window it was
    // given still exist.
    manager->SendEvent(new WObjectDestroyEvent(manager));
    WUDispatchEvents(0);
    delete georef;
    window->DestroyNow();
  }
};

}  // namespace

// Each mode recomputes its own value: the pixel size from the bounds, the
// lower-right corner from the pixel size, or the size from both.
TEST_F(LegacyTest, SizeManagerKeepsSizeBoundsAndPixelSizeInStep) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    {
      Scene s(0, 100, 1);
      EXPECT_STREQ(s.manager->xPixelSizeField->GetText(), "1.0000");
      EXPECT_STREQ(s.manager->pixelsField->GetText(), "100");
      // The bounds stay 100 wide, so 50 pixels must be 100 / 50 = 2 each.
      Type(s.manager->pixelsField, "50");
      EXPECT_DOUBLE_EQ(s.georef->transform[Georef_t::A], 2);
      EXPECT_STREQ(s.manager->xPixelSizeField->GetText(), "2.0000");
      EXPECT_EQ(GetSizeControlEditor(s.manager)->width, 50);
    }
    {
      Scene s(10, 100, 0);
      // The left edge stays at 10. Pixels of 0.5 put the right edge at 10 + 100 * 0.5 = 60, and
      // 200 of them take it to 110.
      Type(s.manager->xPixelSizeField, "0.5");
      Type(s.manager->pixelsField, "200");
      EXPECT_DOUBLE_EQ(s.georef->transform[Georef_t::X0] + 200 * s.georef->transform[Georef_t::A], 110);
      double value = 0;
      // The field is decoded, so the check doesn't depend on how the number is written.
      DecodeOneCoordinate(4, s.manager->editor->lrxField->GetText(), 1, &value);
      EXPECT_DOUBLE_EQ(value, 110);
    }
    {
      // 100 / 3 is no whole number: asked once, the answer kept.
      Scene s(0, 100, 2);
      Dialogs().clear();
      Type(s.manager->xPixelSizeField, "3");
      ASSERT_EQ(Dialogs().size(), 1u);
      EXPECT_EQ(Dialogs()[0].buttons, "Change Resolution|Change Lower Right");
      // 100 / 3 = 33.33 becomes 33 pixels, and the pixel size gives way to 100 / 33 so that the
      // bounds hold.
      EXPECT_EQ(s.manager->editor->width, 33);
      EXPECT_DOUBLE_EQ(s.georef->transform[Georef_t::A], 100.0 / 33);
      // 100 / 7 is no whole number either, yet no second dialog appears.
      Type(s.manager->xPixelSizeField, "7");
      EXPECT_EQ(Dialogs().size(), 1u);
    }
    {
      // A fraction of 0.0005 is a whole number.
      Scene s(0, 100.0005, 2);
      Dialogs().clear();
      Type(s.manager->xPixelSizeField, "1");
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(s.manager->editor->width, 100);
      // The size is rounded to 100 pixels, but the right edge keeps its 0.0005.
      EXPECT_DOUBLE_EQ(s.georef->transform[Georef_t::X0] + 100 * s.georef->transform[Georef_t::A], 100.0005);
    }
    {
      // More pixels than a native file holds: warned and refused.
      Scene s(0, 100, 2);
      Dialogs().clear();
      // 100 / 0.0000001 is 1,000,000,000 pixels, above the limit named in the warning; size,
      // transform and field text all go back.
      Type(s.manager->xPixelSizeField, "0.0000001");
      ASSERT_EQ(Dialogs().size(), 1u);
      EXPECT_NE(Dialogs()[0].text.find("99999999"), std::string::npos);
      EXPECT_EQ(s.manager->editor->width, 100);
      EXPECT_DOUBLE_EQ(s.georef->transform[Georef_t::A], 1);
      EXPECT_STREQ(s.manager->xPixelSizeField->GetText(), "1.0000");
    }
  });
}

}  // namespace dbsizeman_test
