// The zoom window opened by a person from the viewer's View menu: its size
// from the zoom window preferences (missing ones 256 x 256, a 0 a quarter
// of the main window), its tool bars shown unless "ShowZoomWindowToolbar"
// is "False", and its cursor and the main window's following each other.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../panels/onscreen.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomview.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"

namespace zoomviewonx_test {

namespace {

using screenperson::Person;

// Set at the end of StartWith, once the main window is up and has its final raster size, and read
// by the case from then on.
TYRNViewWindow* gMain = nullptr;

// Finds the zoom window by its name under the first project and looks it up afresh on each call.
// Null when there is no application, no project or no such child, so a caller can ask before the
// window exists.
TYRNZoomView* Zoom() {
  TYRNProject* project = GetTKVApp() ? dynamic_cast<TYRNProject*>(GetTKVApp()->GetProject(0)) : nullptr;
  return project ? dynamic_cast<TYRNZoomView*>(project->GetNamedChild("ZoomWindow")) : nullptr;
}

// The image is made and closed before the start, because the program opens it by its path as its
// own data set.
void StartWith(const char* preferences) {
  auto* dir = new TempDir();  // the program keeps its files for the process
  const std::string path = dir->file("scene.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 48, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, preferences, path));
  ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
  // The case divides the main pixmap's size by 4, so a raster size still pending here would give
  // the wrong expected numbers.
  ASSERT_TRUE(programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
           !ViewerWindow()->GetView()->IsRasterSizePending();
  }));
  programstart::Settle();
  gMain = ViewerWindow();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
}

// toolbars is compared with IsStationVisible for each of the four sides: 1 for shown, 0 for
// hidden.
struct Case {
  const char* preferences;
  // -1: a quarter of the main window's drawing area.
  int width, height;
  int toolbars;
};

// A person picks the menu entry, then the window is measured from outside by its frame and from
// inside by its pixmap and docking stations. Last, each of the two cursors is moved in turn and
// the other has to arrive at the same position.
void OpensAsThePreferencesSay(const Case& c) {
  StartWith(c.preferences);
  int mainWidth = 0, mainHeight = 0;
  screenperson::WithPerson([&](const Person& p) {
    screenperson::OnProgram([&] {
      mainWidth = gMain->GetPixmap()->GetXSize();
      mainHeight = gMain->GetPixmap()->GetYSize();
    });
    ASSERT_TRUE(onscreen::ChooseFromMenu(p, "View", "Zoom Window"));
    const screenperson::Shown shown = p.WaitForWindow("Zoom Window");
    std::string seen;
    for (const screenperson::Shown& w : p.Windows()) seen += "\"" + w.title + "\" ";
    ASSERT_NE(shown.xid, 0u) << "no zoom window shows among " << seen << " zoom object "
                             << screenperson::OnProgramOr([] { return Zoom() != nullptr; }, false);
    // With a main drawing area of 803 x 600, a -1 in both sizes gives 200 x 150, as the division
    // drops the remainder.
    const int width = c.width < 0 ? mainWidth / 4 : c.width, height = c.height < 0 ? mainHeight / 4 : c.height;
    // The shown window also holds what surrounds the drawing area, so it may be larger; the exact
    // size is checked on the pixmap below.
    EXPECT_GE(shown.width, width);
    EXPECT_GE(shown.height, height);
    int pixmap[2] = {0, 0};
    // The starting values match no expectation, so a zoom window that is not found fails the
    // checks below.
    int stations[4] = {-1, -1, -1, -1};
    int built = 0;
    screenperson::OnProgram([&] {
      TYRNZoomView* zoom = Zoom();
      if (!zoom) return;
      // The view's room: its pixmap and the scroll bars it shows.
      WUXScrollBar* across = zoom->GetXScrollBar();
      WUXScrollBar* down = zoom->GetYScrollBar();
      // A visible scroll bar takes its room from the pixmap. The vertical bar's width is added to
      // the width and the horizontal bar's height to the height, so a 240-pixel pixmap beside a
      // 16-pixel bar still counts as 256.
      pixmap[0] = zoom->GetPixmap()->GetXSize() + (down && down->IsVisible() ? down->GetXSize() : 0);
      pixmap[1] = zoom->GetPixmap()->GetYSize() + (across && across->IsVisible() ? across->GetYSize() : 0);
      built = zoom->AreToolbarsBuilt();
      for (int side = 0; side < 4; ++side)
        stations[side] = zoom->GetDockingManager() ? zoom->GetDockingManager()->IsStationVisible(side) : -1;
    });
    EXPECT_EQ(pixmap[0], width) << c.preferences;
    EXPECT_EQ(pixmap[1], height) << c.preferences;
    // Holds for hidden tool bars too: they are built and then not shown.
    EXPECT_EQ(built, 1) << "zoomtoolbars.cfg was read";
    for (int side = 0; side < 4; ++side) EXPECT_EQ(stations[side], c.toolbars) << "station " << side;

    // Each cursor follows the other.
    double zx = 0, zy = 0, mx = 0, my = 0;
    // If the cursors agreed before, the move sets them apart, so they can agree again only when
    // the zoom cursor has followed.
    screenperson::OnProgram([&] {
      double x = 0, y = 0;
      gMain->GetCursor()->GetPosition(&x, &y);
      gMain->GetCursor()->SetPosition(x + 1.5, y + 2.5);
    });
    EXPECT_TRUE(Person::WaitUntil(
        [&] {
          return screenperson::OnProgramOr(
              [&] {
                gMain->GetCursor()->GetPosition(&mx, &my);
                Zoom()->GetCursor()->GetPosition(&zx, &zy);
                return zx == mx && zy == my;
              },
              false);
        },
        std::chrono::seconds(10)))
        << "zoom " << zx << "," << zy << " main " << mx << "," << my;
    // mx and my still hold the main cursor's position from the last poll. With the main cursor at
    // 33.5, 26.5 the zoom cursor goes to 32.5, 25.5, and the main one has to come there.
    screenperson::OnProgram([&] { Zoom()->GetCursor()->SetPosition(mx - 1.0, my - 1.0); });
    EXPECT_TRUE(Person::WaitUntil(
        [&] {
          return screenperson::OnProgramOr(
              [&] {
                gMain->GetCursor()->GetPosition(&mx, &my);
                Zoom()->GetCursor()->GetPosition(&zx, &zy);
                return zx == mx && zy == my;
              },
              false);
        },
        std::chrono::seconds(10)))
        << "main " << mx << "," << my << " zoom " << zx << "," << zy;
  });
}

TEST(ZoomWindowOnX, MissingSizesGive256By256WithTheToolBars) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] { OpensAsThePreferencesSay({"DefaultEnhancement: 1\n", 256, 256, 1}); });
}

// Only the x size is 0, yet the height of 300 is not used either: a 0 in one of the two turns both
// into quarters.
TEST(ZoomWindowOnX, ASizeOf0GivesAQuarterOfTheMainWindow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    OpensAsThePreferencesSay(
        {"DefaultEnhancement: 1\nDefaultZoomWindowXSize: 0\nDefaultZoomWindowYSize: 300\n", -1, -1, 1});
  });
}

TEST(ZoomWindowOnX, ToolbarFalseHidesAllFourStations) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    OpensAsThePreferencesSay({"DefaultEnhancement: 1\nShowZoomWindowToolbar: False\n", 256, 256, 0});
  });
}

}  // namespace

}  // namespace zoomviewonx_test
