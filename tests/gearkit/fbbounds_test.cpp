/*
 * Walks one bounds panel through its buttons, a typed corner, the preview and a change of
 * coordinate system, on a georeferenced image made in a temporary folder. The steps build on each
 * other: each starts from the window the one before left, so moving or dropping one changes the
 * numbers expected later. Results are read back from the four fields and from the sub-window.
 */
#include "gearkit/fbbounds.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "gearkit/subwindow.h"
#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/image.h"
#include "wux/window.h"

namespace fbbounds_test {

namespace {

// Joins the four fields with single spaces, a null text counting as empty, so one comparison
// covers the whole window.
std::string Fields(FBDataBaseBounds* b) {
  std::string text;
  for (int i = 0; i < 4; ++i)
    text += std::string(i ? " " : "") + (b->Field(i)->GetText() ? b->Field(i)->GetText() : "");
  return text;
}

void PressIn(WUXWindow* window, const char* name) {
  // RightB sits in another row than the other buttons pressed through this helper. If the button
  // isn't found, the ASSERT leaves only this helper and the test goes on.
  const std::string row = std::string(name) == "RightB" ? "CrossAreaA|" : "SubAreaA|";
  WUXElement* button = window->FindElement(("DataBaseMainA|ControlA|" + row + name).c_str());
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent);
}

}  // namespace

// The buttons on a 1000 by 800 image in Database Corners, a lower-right
// corner typed beyond the image, and the sizes of Geocoded Offset/Size.
TEST_F(LegacyTest, BoundsButtonsAndFieldsKeepTheWindowInTheImage) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    ALLRegister();
    TempDir dir;
    FILE* file = GDBCreate(GDB_FORMAT_NATIVE, dir.file("big.zyq").c_str(), 1000, 800, 1, 1, "BAND");
    ASSERT_NE(file, nullptr);
    char geosys[20] = "METRE D000";
    // The upper-left corner is (1000, 9000) and a pixel is 2 by -2; the geocoded values at the end
    // follow from these.
    double ulx = 1000, pw = 2, uly = 9000, ph = -2;
    GDBGeorefIO(file, 1, geosys, &ulx, &pw, &uly, &ph);
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "SubsetW", wuxTitle, "Subset", wuxEnd);
    auto* bounds = new FBDataBaseBounds(window, nullptr, nullptr, nullptr, nullptr, nullptr);
    bounds->SetSourceFile(file);
    WUDispatchEvents(0);

    PressIn(window, "OverViewB");
    EXPECT_EQ(Fields(bounds), "0 0 1000 800");
    PressIn(window, "BisectB");
    EXPECT_EQ(Fields(bounds), "0 0 500 400");
    // The square takes the shorter side, 400, and keeps the upper-left corner.
    PressIn(window, "SquareB");
    EXPECT_EQ(Fields(bounds), "0 0 400 400");
    // Each press moves the window right by its own width of 400. The second would reach 800 to
    // 1200, so it stops at 1000 - 400 = 600, and the third changes nothing.
    for (const char* expected : {"400 0 800 400", "600 0 1000 400", "600 0 1000 400"}) {
      PressIn(window, "RightB");
      EXPECT_EQ(Fields(bounds), expected);
    }

    // The text is set silently and the select event then enters it. The corner at 5000 is brought
    // back to the image's edge at 1000, which leaves the width at 400.
    bounds->Field(2)->SetText("5000", 0);
    bounds->Field(2)->SendEvent(new WUXSelectEvent);
    EXPECT_EQ(bounds->GetSubWindow()->window.width, 400);
    EXPECT_EQ(bounds->GetSubWindow()->window.x + bounds->GetSubWindow()->window.width, 1000);

    // The preview shows an overview of the file at the pixmap's size and
    // keeps the window.
    window->FindElement("ViewB")->SendEvent(new WUXSelectEvent);
    EXPECT_TRUE(bounds->IsPreviewing());
    ASSERT_NE(bounds->GetSubWindow()->image, nullptr);
    EXPECT_EQ(bounds->GetSubWindow()->image->GetXSize(), bounds->GetSubWindow()->pixmapWidth);
    // 160 by 128 keeps the image's shape: 160 * 800 / 1000 = 128.
    EXPECT_EQ(bounds->GetSubWindow()->pixmapWidth, 160);
    EXPECT_EQ(bounds->GetSubWindow()->pixmapHeight, 128);
    EXPECT_EQ(Fields(bounds), "600 0 1000 400");

    bounds->SetSystem(4);
    EXPECT_EQ(Fields(bounds), "2200.000 9000.000 800.000 800.000");
    EXPECT_STREQ(bounds->UnitLabel(2)->GetText(), "m");
    EXPECT_TRUE(bounds->IsValid());

    // The panel goes first, while the file and the window it was given are still open.
    delete bounds;
    GDBClose(file);
    window->DestroyNow();
  });
}

}  // namespace fbbounds_test
