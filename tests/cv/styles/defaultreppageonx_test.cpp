// The default representation page driven by a person at the X server: opened
// from the viewer's Tools menu, its preview shown, the points' colour cycling
// clicked off and applied, and the settings file read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Before the X11 headers, whose macros clash with its names.
#include "cv/mapmodel/rstmgr.h"

#include "../panels/elementsearch.h"
#include "../panels/onscreen.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/viewer/appoptionspanel.h"
#include "defaultsettings.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/pixmap.h"

namespace defaultreppageonx_test {

namespace {

using screenperson::Person;

NWPoint MiddleOf(const char* name) {
  NWPoint at{-1, -1};
  screenperson::OnProgramOr(
      [&] {
        AppOptionsPanel* panel = AppOptionsPanel::Current();
        WUXElement* element = panel ? FindBelow(panel, name) : nullptr;
        return element && onscreen::Middle(element, &at);
      },
      false);
  return at;
}

std::string SettingsText() {
  return screenperson::OnProgramOr(
      [] {
        char* path = TYRNInitialDisplay::FindSettingsFile("initialdisplay", 1);
        if (!path) return std::string();
        std::ifstream in(path);
        std::free(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
      },
      std::string());
}

// How many pixels of the preview have the colour.
int PixelsOf(const Person& p, uint32_t colour) {
  const NWPoint middle = MiddleOf("ImagePixmapViewer");
  if (middle.x < 0) return -1;
  int count = 0;
  for (uint32_t pixel : p.Pixels(middle.x - 70, middle.y - 70, 140, 140))
    if (pixel == colour) ++count;
  return count;
}

// In the suite of the program's other property windows on the X server.
TEST(PropertyPanelsOnX, DefaultRepresentationPageShowsItsPreviewAndStoresTheColourCyclingOnApply) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    defaultsettings::KeepIn(dir->file("initialdisplay"));
    ASSERT_NE(programstart::StartOnNewImage(*dir, 8, 8, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Preferences...")) << "no such entry";
      ASSERT_NE(p.WaitForWindow("Options").xid, 0u);
      ASSERT_TRUE(screenperson::OnProgramOr(
          [] {
            AppOptionsPanel* panel = AppOptionsPanel::Current();
            if (!panel) return false;
            panel->SelectPage("@DefaultRepresentation:Default representation");
            return panel->GetCurrentPage() && panel->GetCurrentPage()->GetName() &&
                   std::string(panel->GetCurrentPage()->GetName()) == "AppInitialDisplayA";
          },
          false));
      // The preview is a 150 pixel square: once shown, the point style's
      // symbol stands out from the empty background.
      const auto previewColours = [&] {
        const NWPoint middle = MiddleOf("ImagePixmapViewer");
        std::vector<uint32_t> pixels =
            middle.x < 0 ? std::vector<uint32_t>{} : p.Pixels(middle.x - 70, middle.y - 70, 140, 140);
        int distinct = 0;
        for (uint32_t pixel : pixels)
          if (!pixels.empty() && pixel != pixels.front()) ++distinct;
        return distinct;
      };
      EXPECT_TRUE(Person::WaitUntil([&] { return previewColours() > 0; }, std::chrono::seconds(5)))
          << "the preview stays blank";
      // Cycling is on: the symbol shows in the cycle's next colour.
      const uint32_t next = screenperson::OnProgramOr(
          [] {
            OMXColor2_t colour{};
            if (!TYRNInitialDisplay::GetInitialDisplay()->GetNextCycleColour(&colour)) return 0xFFFFFFFFu;
            OMXColor2_t rgb = colour;
            OMXConvertColor(&colour, &rgb, OMX_RGB);
            return (uint32_t{rgb.c.byte[0]} << 16) | (uint32_t{rgb.c.byte[1]} << 8) | rgb.c.byte[2];
          },
          0xFFFFFFFFu);
      ASSERT_NE(next, 0xFFFFFFFFu);
      EXPECT_GT(PixelsOf(p, next), 0) << std::hex << next;

      ASSERT_TRUE(screenperson::OnProgramOr(
          [] { return TYRNInitialDisplay::GetInitialDisplay()->Save("initialdisplay") != 0; }, false));
      const std::string before = SettingsText();
      ASSERT_NE(before.find("(Point-Cycle-Color Bool TRUE)"), std::string::npos) << before;
      const NWPoint box = MiddleOf("PointCK");
      ASSERT_GE(box.x, 0);
      p.Click(box.x, box.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                [] {
                  AppOptionsPanel* panel = AppOptionsPanel::Current();
                  auto* check = panel ? dynamic_cast<WUXCheckBox*>(FindBelow(panel, "PointCK")) : nullptr;
                  return check && !check->GetPressed();
                },
                false);
          },
          std::chrono::seconds(5)));
      EXPECT_EQ(SettingsText(), before) << "nothing is stored before Apply";
      const NWPoint apply = MiddleOf("ApplyB");
      p.Click(apply.x, apply.y);
      EXPECT_TRUE(
          Person::WaitUntil([] { return SettingsText().find("(Point-Cycle-Color Bool FALSE)") != std::string::npos; },
                            std::chrono::seconds(5)))
          << SettingsText();
      EXPECT_NE(SettingsText().find("(Line-Cycle-Color Bool TRUE)"), std::string::npos);
      const NWPoint cancel = MiddleOf("CancelB");
      p.Click(cancel.x, cancel.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return AppOptionsPanel::Current() == nullptr; }, false); },
          std::chrono::seconds(5)));
    });
  });
}

}  // namespace

}  // namespace defaultreppageonx_test
