// The viewer's layout grid and named regions windows driven by a person at
// the X server: OK in the grid window draws the grid over the view, and a
// region added with the window's button stays, under its new name, on OK.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/low/nls.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/layoutgridpanel.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/vnrpanel.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace viewerpanelsonx_test {

namespace {

using screenperson::Person;

// Brings the program up on a small new image and returns only once its window can be looked at and
// clicked. It has to run before WithPerson in each test.
void StartShown() {
  TempDir* dir = new TempDir();  // the program keeps its files for the process
  ASSERT_NE(programstart::StartOnNewImage(*dir, 40, 30, 3), nullptr);
  // Two things must be true before pixels mean anything: the viewer window has a native window on
  // the server, and the view's raster size is no longer pending.
  ASSERT_TRUE(programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
           !ViewerWindow()->GetView()->IsRasterSizePending();
  }));
  programstart::Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
}

// The view's pixmap on the screen.
bool ViewRect(NWPoint* corner, int* width, int* height) {
  // The pixmap may not exist yet or may have no native handle; both cases give false, and the
  // outputs are then left untouched.
  WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
  if (!pixmap || !onscreen::Hwnd(pixmap)) return false;
  NWPoint p{0, 0};
  // Translating the client origin 0,0 gives the pixmap's corner in screen coordinates, which is
  // what the pixel reader and the mouse use.
  if (!NWClientToScreen(onscreen::Hwnd(pixmap), &p)) return false;
  *corner = p;
  *width = pixmap->GetXSize();
  *height = pixmap->GetYSize();
  return true;
}

// Counts the pixels that are exactly pure blue, leaving the top byte out of the comparison. It
// returns -1 when the view's place can't be found, so a failed lookup is neither "no blue" nor
// "some blue" to the callers.
int BluePixels(const Person& p) {
  NWPoint corner{};
  int width = 0, height = 0;
  if (!screenperson::OnProgramOr([&] { return ViewRect(&corner, &width, &height); }, false)) return -1;
  int blue = 0;
  for (uint32_t pixel : p.Pixels(corner.x, corner.y, width, height)) blue += (pixel & 0xFFFFFFu) == 0x0000FFu;
  return blue;
}

// Takes a function instead of a window pointer, so the window is looked up at the moment of the
// click, inside the call on the program's side. A closed window or an unknown element name fails
// the assertion, which prints the name.
void ClickElement(const Person& p, WUXWindow* (*window)(), const char* name) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        WUXWindow* w = window();
        return w && onscreen::Middle(layerpanelfixture::Find(w, name), &at);
      },
      false))
      << name;
  // The click itself is made from the person's side, at the screen position found above.
  p.Click(at.x, at.y);
}

// Exists() is asked first so that a closed window gives null and Instance() is not called for it.
WUXWindow* GridWindow() { return LayoutGridPanel::Exists() ? LayoutGridPanel::Instance() : nullptr; }
WUXWindow* RegionsWindow() { return VNRPanel::Current(); }

TEST(ViewerPanelsOnX, OkInTheLayoutGridWindowDrawsTheGridOverTheView) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    screenperson::WithPerson([&](const Person& p) {
      // The later check only asks for more than 0 blue pixels, so it proves something only if the
      // count starts at 0.
      ASSERT_EQ(BluePixels(p), 0) << "the view shows blue before the grid";
      screenperson::OnProgram([] { FindAction("LayoutGridSetup")->Invoke(nullptr, 0, nullptr); });
      // The window is recognised by its title, looked up through NLS; an xid of 0 means it did not
      // appear in time.
      ASSERT_NE(p.WaitForWindow(NLSLookup("@LayoutGrid:Layout Grid Setup")).xid, 0u);
      // The line style and the show box are set before OK, since OK closes the window and nothing
      // could be clicked after it.
      ClickElement(p, GridWindow, "LinesRB");
      ClickElement(p, GridWindow, "ShowGridCB");
      ClickElement(p, GridWindow, "OkB");
      // The fallback value 1 reads as "still exists", so a query that could not be run isn't
      // mistaken for a closed window.
      EXPECT_TRUE(
          Person::WaitUntil([] { return !screenperson::OnProgramOr([] { return LayoutGridPanel::Exists(); }, 1); },
                            std::chrono::seconds(10)))
          << "OK did not close the window";
      // The grid may reach the screen some time after the window closes, so the count is polled
      // for up to ten seconds.
      EXPECT_TRUE(Person::WaitUntil([&] { return BluePixels(p) > 0; }, std::chrono::seconds(10)))
          << "no grid line shows in the view";
    });
  });
}

TEST(ViewerPanelsOnX, ARegionAddedFromTheWindowStaysOnOk) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    // The area is taken before the person starts and is used again at the end, to look for the new
    // region among its children.
    TYRNMapArea* area = ViewerWindow()->GetArea();
    ASSERT_NE(area, nullptr);
    screenperson::WithPerson([&](const Person& p) {
      screenperson::OnProgram([] { FindAction("ViewNamedRegions")->Invoke(nullptr, 0, nullptr); });
      ASSERT_NE(p.WaitForWindow(NLSLookup("@VNRTitle:Named Regions")).xid, 0u);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The editor has to be open before OK is clicked: the point is that OK keeps a region whose
      // name is still being edited, without anything being typed.
      ClickElement(p, RegionsWindow, "AddB");
      // The new region's name is open for editing in the tree.
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] { return VNRPanel::Current() && VNRPanel::Current()->GetTree()->GetItemToEdit() != nullptr; },
                false);
          },
          std::chrono::seconds(10)))
          << "no name opened for editing";
      ClickElement(p, RegionsWindow, "OkB");
      // The regions are read only after the window is gone, so that what is seen is the state OK
      // left behind.
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return VNRPanel::Current() == nullptr; }, false); },
          std::chrono::seconds(10)));
      // Returns the first named region among the area's children. An empty string means there is
      // none and "?" means the query could not be run, which tells the two failures apart.
      const std::string name = screenperson::OnProgramOr(
          [&]() -> std::string {
            for (int i = 0; i < area->GetChildCount(); ++i)
              if (auto* r = dynamic_cast<TYRNNamedRegion*>(area->GetChild(i))) return r->GetDescription();
            return "";
          },
          std::string("?"));
      // Nothing was typed, so this is the name the window itself gives to the first region.
      EXPECT_EQ(name, "Named Region 1");
    });
  });
}

}  // namespace

}  // namespace viewerpanelsonx_test
