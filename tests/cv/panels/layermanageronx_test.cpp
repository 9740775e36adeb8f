// The layer windows driven by a person at the X server: the layer manager
// opened from the viewer's Map menu, where a click that unticks the shown
// image's visible cell and OK take the image's pixels off the view, and the
// new-layer windows and the display options coming up from the menus.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/panels/layermanager.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuutil.h"
#include "layerpanelfixture.h"
#include "onscreen.h"
#include "programstart.h"
#include "screenmenus.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace layermanageronx_test {

namespace {

using layerpanelfixture::Find;
using onscreen::Middle;
using onscreen::OnView;
using onscreen::PixelAt;
using screenperson::Person;

const int kWidth = 40, kHeight = 30;

// The middle of the item's cell of the column on the screen.
bool CellMiddle(LayerManager* panel, TYRNObject* object, int column, NWPoint* at) {
  // Goes from object to item, from item to row and from row to cell rectangle. Returns false when
  // a step has no result, and writes the point only on success, so a caller must not use it
  // otherwise.
  LMGenItem* item = panel->GetRootItem() ? panel->GetRootItem()->FindItemFor(object) : nullptr;
  YXTTable* table = panel->GetTable();
  if (!item || !table || !table->GetPixmap()) return false;
  // The item's row is found by asking each row for its item, so the result follows the table's
  // present order.
  for (int row = 0; row < panel->GetRowCount(); ++row) {
    if (panel->GetRootItem()->ItemOfRow(row) != item) continue;
    XOMRect cell;
    if (!table->GetCellRect(column, row, &cell)) return false;
    NWPoint p{cell.x + cell.width / 2, cell.y + cell.height / 2};
    // The rectangle is relative to the table's pixmap, but the person clicks in screen
    // coordinates.
    if (!NWClientToScreen(onscreen::Hwnd(table->GetPixmap()), &p)) return false;
    *at = p;
    return true;
  }
  return false;
}

// Follows one edit from the click to the pixels: the cell changes first, the view only after OK.
// Widget and layer state is read through OnProgram or OnProgramOr, while clicks and pixels go
// through the person at the screen.
TEST(LayerManagerOnX, UntickingAnImagesVisibleCellAndOkTakeItsPixelsOffTheView) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("bright.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    // A dark band on a bright image, so that a stretch leaves it bright.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight, 200);
    // Only the first line is dark: indexes 0 to 39 of 1200 hold 10, and index 40 starts the second
    // line at 200.
    for (int x = 0; x < kWidth; ++x) pixels[x] = 10;
    int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &channel);
    // Closed before the program starts, which then opens the finished file by its path.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    // Screen positions are of use only once the viewer has a native window and its raster size is
    // settled.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    const std::string title = NLSLookup("@LayerManager:Layer Manager");

    screenperson::WithPerson([&](const Person& p) {
      NWPoint inside{}, background{};
      // The first point is the centre of pixel 20, 15, near the middle of the image and clear of
      // the dark line. The second lies 3.5 pixels left of the image's edge, on the background.
      ASSERT_TRUE(screenperson::OnProgram(
          [&] { return OnView(layer, 20.5, 15.5, &inside) && OnView(layer, -3.5, 15.5, &background); }));
      // The background colour is measured, not assumed. If the image had the same colour, the
      // comparison at the end would prove nothing, so that is ruled out first.
      const uint32_t paper = PixelAt(p, background);
      ASSERT_NE(PixelAt(p, inside), paper) << "the image does not show";

      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Map", NLSLookup("@OpenLayerManager:Layer Manager...")));
      ASSERT_NE(p.WaitForWindow(title).xid, 0u) << title;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));

      // Gives -1 when there is no panel or no item; the callers pass -2 as the fallback for
      // OnProgramOr, so the two failures can be told apart.
      const auto visibleState = [&] {
        LayerManager* panel = LayerManager::Exists() ? LayerManager::Instance() : nullptr;
        LMGenItem* item = panel && panel->GetRootItem() ? panel->GetRootItem()->FindItemFor(layer) : nullptr;
        return item ? item->GetState(LM_VISIBLE) : -1;
      };
      ASSERT_EQ(screenperson::OnProgramOr(visibleState, -2), LM_ON);
      bool unticked = false;
      // A click that has no effect within five seconds is repeated, at most three times in all.
      // The cell is located anew each time, and the loop stops at the first LM_OFF, since a
      // further click would tick the cell again.
      for (int attempt = 0; attempt < 3 && !unticked; ++attempt) {
        NWPoint cell{};
        ASSERT_TRUE(screenperson::OnProgramOr(
            [&] { return CellMiddle(LayerManager::Instance(), layer, LM_VISIBLE, &cell); }, false))
            << "the image's visible cell is not on the screen";
        p.Click(cell.x, cell.y);
        unticked = Person::WaitUntil([&] { return screenperson::OnProgramOr(visibleState, -2) == LM_OFF; },
                                     std::chrono::seconds(5));
      }
      ASSERT_TRUE(unticked) << "the click did not untick the visible cell";
      EXPECT_NE(PixelAt(p, inside), paper) << "the view changed before OK";
      NWPoint ok{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] { return Middle(Find(LayerManager::Instance()->GetWindow(), "LayerManagerOkB"), &ok); }, false));
      p.Click(ok.x, ok.y);
      // The fallback of 1 counts as still open, so a program that gives no answer is not taken for
      // a closed window.
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !screenperson::OnProgramOr([] { return LayerManager::Exists(); }, 1); },
                            std::chrono::seconds(10)))
          << "OK did not close the window";
      // The repaint may come after the window has closed, so the pixel is polled until it shows
      // the background again.
      EXPECT_TRUE(Person::WaitUntil([&] { return PixelAt(p, inside) == paper; }, std::chrono::seconds(10)))
          << std::hex << "inside " << PixelAt(p, inside) << " paper " << paper;
      // The fallback is true, so a missing answer fails the check.
      EXPECT_FALSE(screenperson::OnProgramOr([&] { return layer->IsDisplayable() != 0; }, true));
    });
  });
}

// The new-layer windows and the display options open from the viewer's
// menus, as a person sees them come up.
TEST(LayerWindowsOnX, TheViewersMenusOpenTheNewLayerWindowsAndTheDisplayOptions) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    // Waiting for the native window is enough here, as no pixel of the image is compared.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0;
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    screenperson::WithPerson([&](const Person& p) {
      // Menu entries and window titles are looked up separately because their texts differ, if
      // only by the dots at the end.
      const struct {
        const char* menu;
        const char* entry;
        const char* title;
      } cases[] = {{"Map", "@NewImageLayer:New Raster Layer...", "@NewImageLayer:New Raster Layer"},
                   {"Map", "@NewVectorLayer:New Vector Layer...", "@NewVectorLayer:New Vector Layer"},
                   {"View", "@WysiwygSetup:Display Options...", "@DisplayOptions:Display Options"}};
      // The windows present before the first entry is chosen. TakeDown gets this list after each
      // case, to tell the new windows from those that were there.
      const std::vector<screenperson::Shown> before = p.Windows();
      for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // EXPECT lets the loop go on after a failure, so TakeDown still runs and the remaining
        // entries are tried.
        EXPECT_TRUE(onscreen::ChooseFromMenu(p, c.menu, NLSLookup(c.entry)));
        const screenperson::Shown shown = p.WaitForWindow(NLSLookup(c.title));
        EXPECT_NE(shown.xid, 0u) << NLSLookup(c.title);
        screenmenus::TakeDown(p, before);
      }
    });
  });
}

}  // namespace

}  // namespace layermanageronx_test
