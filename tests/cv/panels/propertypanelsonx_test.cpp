// The map properties panel driven by a person at the X server: Landscape
// chosen on its Page Setup page and OK turn the sheet the viewer draws;
// and the options window that the Preferences entry of the viewer's menus
// opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/mappropertiespanel.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "elementsearch.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

// Last: Xlib's macros would clash with the names above.
#include "onscreen.h"
#include "screenperson.h"

namespace propertypanelsonx_test {

namespace {

using screenperson::Person;

// Compared with the whole pixel value, so a white that is a shade off does not count as sheet.
const uint32_t kSheetWhite = 0xFFFFFF;

// 0 x 0 stands for "no sheet found". The waits below ask for one side to be strictly longer than
// the other, so an empty box cannot satisfy them.
struct Box {
  int width = 0, height = 0;
};

// The sheet as the view shows it: the box around its white pixels.
Box SheetOnScreen(const Person& p) {
  // The pixmap's place in screen coordinates, filled in by the lambda. The program's widgets are
  // touched inside that lambda; the pixels are then taken from the screen, as a person would see
  // them.
  NWRect at{};
  const bool placed = screenperson::OnProgramOr(
      [&] {
        TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
        WUXPixmap* pixmap = view ? view->GetPixmap() : nullptr;
        NWPoint origin{0, 0};
        // With no pixmap yet, or no place on the screen for it, the function ends with an empty
        // box and the caller's wait tries again.
        if (!pixmap || !NWClientToScreen(onscreen::Hwnd(pixmap), &origin)) return false;
        at = {origin.x, origin.y, origin.x + pixmap->GetXSize(), origin.y + pixmap->GetYSize()};
        return true;
      },
      false);
  Box box;
  if (!placed) return box;
  const int w = at.right - at.left, h = at.bottom - at.top;
  const std::vector<uint32_t> shown = p.Pixels(at.left, at.top, w, h);
  // The box starts inside out, with its low ends at the far edges and its high ends at -1, so the
  // first white pixel sets all four. If none is found, x1 stays below x0 and the result remains 0
  // x 0.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  // An empty grab must not be indexed, hence the test on shown in the loop's condition.
  for (int y = 0; y < h && !shown.empty(); ++y)
    for (int x = 0; x < w; ++x)
      if (shown[static_cast<size_t>(y) * w + x] == kSheetWhite) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  // Both ends are inside the box: white from column 10 to column 19 is 10 wide, not 9.
  if (x1 >= x0 && y1 >= y0) box = {x1 - x0 + 1, y1 - y0 + 1};
  return box;
}

// The map view, which draws the whole sheet, zoomed to show all of it.
void ShowWholeMap() {
  // The order matters: the map view comes first, so that the zoom acts on it. An action that is
  // not found is skipped, and shows up later as a sheet that does not appear.
  screenperson::OnProgram([] {
    for (const char* name : {"MapView", "ZoomOverviewMap"})
      if (TYRNAction* action = FindAction(name)) action->Invoke(nullptr, 0, nullptr);
  });
}

TYRNMap* StartOnImage(const TempDir& dir) {
  TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 8, 8, 3);
  if (!layer) return nullptr;
  // Positions and pixels mean something only when the viewer has a native window and its raster
  // size is settled, so both are awaited before a person starts to look and click.
  programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
           !ViewerWindow()->GetView()->IsRasterSizePending();
  });
  programstart::Settle();
  // Hands the toolkit's event function to the dispatcher before the tests send any clicks or
  // choose from menus.
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
  return layer->GetMap();
}

// Follows one change through its stations, each with its own wait: the click reaches the fields,
// OK reaches the map, the panel closes, and the view redraws. The wait that runs out tells where
// the chain broke.
TEST(PropertyPanelsOnX, LandscapeAndOkInTheMapPropertiesTurnTheSheetTheViewDraws) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMap* map = StartOnImage(dir);
    ASSERT_NE(map, nullptr);
    map->SetPaperSize(0, 0, 210, 297);
    screenperson::WithPerson([&](const Person& p) {
      ShowWholeMap();
      Box before;
      // Drawing comes some time after the paper is set, so the screen is polled. The wait's own
      // result is not used; the assertion below judges the last box seen.
      Person::WaitUntil(
          [&] {
            before = SheetOnScreen(p);
            return before.height > before.width;
          },
          std::chrono::seconds(10));
      ASSERT_GT(before.height, before.width) << "the A4 portrait sheet does not show upright";

      // Opened through OnProgram, and later touched again only inside such calls; on the person's
      // side the pointer is just compared with null. The tab is brought to the front so that the
      // Landscape button is there to be clicked.
      auto* panel = screenperson::OnProgram([&] {
        auto* opened = dynamic_cast<MapPropertiesPanel*>(OpenMapProperties(map, nullptr));
        if (opened) opened->SelectTab("MAPPropPageSetupA");
        return opened;
      });
      ASSERT_NE(panel, nullptr);
      ASSERT_NE(p.WaitForWindow("Map Properties").xid, 0u);
      // That the window is up does not say that the page inside it is laid out, and the next step
      // reads where its widgets are.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      NWPoint landscape{}, ok{};
      // Both points are read before the first click. False means that one of the two widgets has
      // no place on the screen, and clicking would then hit something else.
      ASSERT_TRUE(screenperson::OnProgram([&] {
        WUXWindow* window = panel->GetWindow();
        return onscreen::Middle(FindBelow(window, "MAPPropPageSetupLandscapeRB"), &landscape) &&
               onscreen::Middle(FindBelow(window, "PropOkB"), &ok);
      })) << "the page's widgets are not on the screen";
      p.Click(landscape.x, landscape.y);
      // The portrait width was 210.00, so 297.00 shows that the click was taken. Waiting here
      // keeps OK from being pressed before the page has turned.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  auto* width = FindBelow(panel->GetWindow(), "MAPPropPageSetupPaperWidthTF");
                  return width && std::string(width->GetText()) == "297.00";
                },
                false);
          },
          std::chrono::seconds(5)))
          << "the click did not turn the page in the fields";
      p.Click(ok.x, ok.y);
      // Asks the map and not the screen, so a failure to apply is told apart from a failure to
      // draw.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  TYRNPaperRect paper{};
                  map->GetPaperRect(&paper);
                  return paper.width > paper.height;
                },
                false);
          },
          std::chrono::seconds(10)))
          << "OK did not reach the map";
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Map Properties"); }, std::chrono::seconds(10)))
          << "OK left the panel up";
      // The zoom was made for the upright sheet; it is made again so that the turned one is in
      // view as a whole when it is measured.
      ShowWholeMap();
      // An A4 sheet measures 297 / 210 = 1.414, upright as height over width and turned as width
      // over height. The comparison at the end allows 0.05 for sides counted in whole pixels.
      Box after;
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            after = SheetOnScreen(p);
            return after.width > after.height;
          },
          std::chrono::seconds(10)))
          << "the sheet shows " << after.width << " x " << after.height;
      // The same sheet turned: its sides keep their ratio.
      if (after.height > 0 && before.width > 0)
        EXPECT_NEAR(double(after.width) / after.height, double(before.height) / before.width, 0.05);
    });
  });
}

TEST(PropertyPanelsOnX, ThePreferencesEntryOfTheToolsMenuOpensTheOptionsWindow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(StartOnImage(dir), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Preferences...")) << "no such entry";
      EXPECT_NE(p.WaitForWindow("Options").xid, 0u);
      // -1 stands for no options panel, so a missing window and a wrong number of pages can be
      // told apart in the failure.
      const int pages = screenperson::OnProgramOr(
          [] {
            AppOptionsPanel* panel = AppOptionsPanel::Current();
            return panel ? static_cast<int>(panel->GetPages().size()) : -1;
          },
          -1);
      // The exact number of pages in the options window; adding or removing a page there means
      // changing it here.
      EXPECT_EQ(pages, 13);
      // The current panel is asked for again and tested, as the pointer from the call above was
      // not kept.
      screenperson::OnProgram([] {
        if (AppOptionsPanel* panel = AppOptionsPanel::Current()) panel->Popdown();
      });
    });
  });
}

}  // namespace

}  // namespace propertypanelsonx_test
