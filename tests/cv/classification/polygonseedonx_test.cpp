// Raster seeding done by a person at the X server: the tool chosen from
// the viewer's new-shapes pull-down shows the seed panel, a click inside a
// closed ring of the image fills the ring's inside, Undo takes it back, a
// second click fills it again, and the panel's Close button ends seeding;
// the file is then read by a process that never showed it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/classification/pedseed.h"
#include "cv/classification/polygonseed.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "viewer/pulliconfixture.h"
#include "wux/window.h"

namespace polygonseedonx_test {
namespace {

using screenperson::OnProgramOr;
using screenperson::Person;

// Drives the seeding tool with pointer clicks and judges the result twice: by counting painted
// pixels in the running program, and by comparing the saved file pixel by pixel in a second
// process. OnRing and Inside describe the image both for drawing it and for checking it, so a
// change to the shape reaches both. Lookups of panels, modes and tiles run in lambdas handed to
// OnProgramOr with a fallback value, while clicks and waits happen on the person's side. The layer
// has to be committed before the first process ends, since the second gets just the path.
constexpr int kWidth = 40, kHeight = 30;
constexpr uint8_t kRing = 200, kPaint = 7;

// The conditional operator binds last, so the first half answers for the two upright sides and the
// second for top and bottom. The corner (8, 6) is met by the first half; (15, 6) falls through to
// the second and is on the ring too.
bool OnRing(int x, int y) {
  return (x == 8 || x == 28) && y >= 6 && y <= 20 ? true : (y == 6 || y == 20) && x >= 8 && x <= 28;
}
bool Inside(int x, int y) { return x > 8 && x < 28 && y > 6 && y < 20; }

// The first call makes the folder and puts its name in the environment; a process that inherits
// the variable takes the name as given and owns no TempDir. The static pointer keeps the TempDir
// object alive after the call, which the returned string alone would not do.
std::string SharedFolder() {
  static std::unique_ptr<TempDir> own;
  static const std::string folder = [] {
    if (const char* given = std::getenv("POLYGONSEEDONX_TEST_FOLDER")) return std::string(given);
    own = std::make_unique<TempDir>();
    setenv("POLYGONSEEDONX_TEST_FOLDER", own->path().c_str(), 1);
    return own->path();
  }();
  return folder;
}

// After a failed open the caller still gets a full-size buffer of zeros, so its indexing stays in
// range. The check is an EXPECT because an ASSERT cannot return from a function that has a value.
std::vector<uint8_t> Read(const std::string& path) {
  ALLRegister();
  std::vector<uint8_t> v(static_cast<size_t>(kWidth) * kHeight, 0);
  FILE* fp = GDBOpen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  if (!fp) return v;
  const int channel = 1;
  GDBByteChanIO(fp, 0, 0, 0, kWidth, kHeight, v.data(), kWidth, kHeight, 1, &channel);
  GDBClose(fp);
  return v;
}

// Gives null at whichever step is missing: viewer window, edit machine, seeding mode or panel. It
// touches the program's objects directly, so its callers here run it inside OnProgramOr.
PolygonSeedPanel* Panel() {
  FSMPED* machine = ViewerWindow() ? ViewerWindow()->GetEditMachine() : nullptr;
  auto* mode = machine ? dynamic_cast<PEDSeed*>(machine->GetNamedChild("PEDSeed")) : nullptr;
  return mode ? mode->GetSeedPanel() : nullptr;
}

std::string ModeName() {
  return OnProgramOr(
      [] {
        PEDMode* mode = ViewerWindow()->GetEditMachine()->GetCurrentMode();
        return std::string(mode ? mode->GetNameRef() : "");
      },
      std::string("?"));
}

// Inside pixels holding the paint, as the program holds them.
int PaintedInside() {
  return OnProgramOr(
      [] {
        PolygonSeedPanel* panel = Panel();
        TYRNTileLayer* tiles = panel && panel->GetOutputLayer() ? panel->GetOutputLayer()->GetTileLayerRef() : nullptr;
        int n = 0;
        // With no tile layer the loop does not start and the count is 0; the fallback of -1 stays
        // apart from that, and no wait in the test accepts it.
        for (int y = 0; tiles && y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) n += Inside(x, y) && tiles->GetValue(x, y, nullptr) == kPaint;
        return n;
      },
      -1);
}

// Inside takes x from 9 to 27 and y from 7 to 19, which makes 19 columns by 13 rows, 247 pixels.
constexpr int kInside = 19 * 13;

TEST(PolygonSeedOnX, AClickInAClosedRingFillsItsInsideIntoTheFile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  const std::string path = SharedFolder() + "/ring.zyq";
  IN_FRESH_PROCESS([&path] {
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> v(static_cast<size_t>(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (OnRing(x, y)) v[static_cast<size_t>(y) * kWidth + x] = kRing;
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, v.data(), kWidth, kHeight, 1, &channel);
    GDBClose(fp);
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    ViewerProject()->SetActiveObject(layer);
    // The clicks below need screen positions, so the test first waits for a native window and a
    // settled raster size.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();
    // Undo is switched on before the first fill, which has to be on record to be taken back later.
    TYRNUndoManager::Get()->EnableUndo();
    GetRasterEditing()->SetPixelValue(kPaint);
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    screenperson::WithPerson([&](const Person& p) {
      // The tool is the last entry of the new-shapes button's menu, opened
      // by a press on the button's arrow.
      NWPoint arrow{};
      // Stays -1 when no menu entry has the name; the lambda still succeeds then, and the
      // ASSERT_GE below reports it.
      int entry = -1;
      ASSERT_TRUE(OnProgramOr(
          [&] {
            YXTButcon* button = nullptr;
            YXTButconBar* bar = nullptr;
            JTPullIcon* icon = pulliconfixture::PullIconOf("@@Editing", "NewShapes", &button, &bar);
            if (!icon || !button) return false;
            for (int i = 0; i < icon->GetItemCount(); ++i)
              if (std::string(icon->GetItem(i)->GetNameRef()) == "PolygonSeeding") entry = i;
            // Three pixels in from the right edge at half height: a button at (100, 4) of size 30
            // by 24 gives (127, 16). The point is relative to the bar's pixmap, hence the
            // conversion through that element.
            arrow = {button->GetXOff() + button->GetXSize() - 3, button->GetYOff() + button->GetYSize() / 2};
            return NWClientToScreen(static_cast<NWHWND>(bar->GetPixmap()->GetNTVElement()), &arrow) != 0;
          },
          false));
      ASSERT_GE(entry, 0) << "the menu offers no seeding";
      p.Click(arrow.x, arrow.y);
      NWRect r{};
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr([&] { return NWTestMenuDepth() >= 1 && NWTestMenuItemRect(nullptr, 0, entry, &r); },
                               false);
          },
          std::chrono::seconds(10)))
          << "the menu did not open";
      p.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ASSERT_NE(p.WaitForWindow("Raster Seeding").xid, 0u);
      EXPECT_EQ(ModeName(), "PEDSeed");

      // The panel comes up over the middle of the view: moved aside, as a
      // person drags it out of the way.
      OnProgramOr(
          [] {
            Panel()->GetWindow()->Move(800, 780);
            return 0;
          },
          0);
      // The position is read from the windows as the person sees them, and 700 rather than the
      // requested 780 is enough to free the view.
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            for (const auto& w : p.Windows())
              if (w.title == "Raster Seeding" && w.y >= 700) return true;
            return false;
          },
          std::chrono::seconds(10)))
          << "the panel did not move";
      NWPoint inside{};
      // The centre of pixel (15, 12), which lies well inside the ring.
      ASSERT_TRUE(OnProgramOr([&] { return onscreen::OnView(layer, 15.5, 12.5, &inside); }, false));
      p.Click(inside.x, inside.y);
      ASSERT_TRUE(Person::WaitUntil([] { return PaintedInside() == kInside; }, std::chrono::seconds(10)))
          << PaintedInside() << " of the inside painted";
      EXPECT_EQ(OnProgramOr([] { return TYRNUndoManager::Get()->Undo(); }, 0), 1);
      EXPECT_TRUE(Person::WaitUntil([] { return PaintedInside() == 0; }, std::chrono::seconds(10)));
      // The next click hits the very point of the first one; the pause keeps the two apart in
      // time.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      p.Click(inside.x, inside.y);
      EXPECT_TRUE(Person::WaitUntil([] { return PaintedInside() == kInside; }, std::chrono::seconds(10)))
          << "a second click after Undo regrows the whole inside";

      NWPoint close{};
      ASSERT_TRUE(OnProgramOr(
          [&] {
            PolygonSeedPanel* panel = Panel();
            return panel && onscreen::Middle(layerpanelfixture::Find(panel->GetWindow(), "CloseB"), &close);
          },
          false));
      p.Click(close.x, close.y);
      EXPECT_TRUE(Person::WaitUntil([] { return ModeName() == "PEDDefault"; }, std::chrono::seconds(10)));
      EXPECT_FALSE(p.Showing("Raster Seeding"));
      OnProgramOr(
          [&] {
            // Writing the fill to the file is left to this call, and the process that follows
            // compares what is stored there.
            layer->Commit();
            return 0;
          },
          0);
    });
  });
  IN_FRESH_PROCESS([&path] {
    const std::vector<uint8_t> held = Read(path);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Checks the surroundings as well, so a fill leaking through the ring would show: (15, 12)
        // wants 7, (8, 12) wants 200 and (0, 0) wants 0.
        const uint8_t want = Inside(x, y) ? kPaint : OnRing(x, y) ? kRing : 0;
        ASSERT_EQ(held[static_cast<size_t>(y) * kWidth + x], want) << "at " << x << "," << y;
      }
  });
}

}  // namespace
}  // namespace polygonseedonx_test
