// The DEM editor opened as a person opens it, through the viewer's
// "DEMEdit" command: without a DEM only "Choose an Image Layer" is usable;
// a mask of another size is refused with a warning; once the DEM and a
// mask of two regions are chosen, "Fill each polygon
// with its average" fills each region with its own average, one undo
// step gives the DEM back, and "New Mask Layer" binds an empty mask of the
// DEM's size. "Erode Holes" opens the save-filter panel: closed, the mask
// is given back; accepted with a new channel's name and "Load Filtered
// Layer", the filter writes it and the view shows the grown holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/classification/vornfilter.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fmcombos.h"
#include "cv/panels/layerchooser.h"
#include "cv/rastertools/dempanel.h"
#include "cv/styles/savefilterpanel.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/list.h"
#include "wux/window.h"

namespace dempanelonx_test {

namespace {

using screenperson::Person;

// Width and height differ, so that code which swaps them fails the size and pixel checks.
const int kW = 30, kH = 20;
// Kept as globals because Choose is handed just the panel and the kind, and has to find the files
// by itself.
std::string gPath, gSmallPath;
// The warning's first line, one label of the dialog.
const char kSizeWarning[] = "The size of this Bitmap layer doesn't match the size of the";

// Left half rows alternate 5 and 15, right half 18 and 22; the bitmap
// segment holds two rectangles, one in each half.
double Terrain(int x, int y) { return x < 15 ? (y % 2 ? 5 : 15) : (y % 2 ? 18 : 22); }
// Two separate rectangles of 6 x 4 pixels, 48 in all. In the first, rows of 15 and 5 average 10;
// in the second, rows of 22 and 18 average 20. Both results differ from every value they replace.
bool Masked(int x, int y) { return (x >= 2 && x < 8 && y >= 2 && y < 6) || (x >= 20 && x < 26 && y >= 10 && y < 14); }
// The DEM with holes: failed pixels amid a flat 15 inside the first mask
// rectangle, which eroding grows by a pixel all round.
const int kFailed = -32767;
// Four pixels, columns 4 and 5 of rows 3 and 4.
bool Hole(int x, int y) { return x >= 4 && x < 6 && y >= 3 && y < 5; }
// The hole together with its surrounding ring: 4 x 4 = 16 pixels, columns 3 to 6 of rows 2 to 5.
// It stays inside the first mask rectangle, so the mask does not cut the growth short.
bool NextToHole(int x, int y) { return x >= 3 && x < 7 && y >= 2 && y < 6; }
double TerrainWithHoles(int x, int y) {
  // The hole lies inside the flat rectangle, so it has to be tested first or it would come out as
  // 15.
  if (Hole(x, y)) return kFailed;
  return x >= 2 && x < 8 && y >= 2 && y < 6 ? 15 : Terrain(x, y);
}

// Writes a file with one channel of terrain and one bitmap segment holding the Masked pixels. A
// failed assertion in here returns from this helper alone; the calling test goes on.
void MakeDEM(const std::string& path, int width = kW, int height = kH, bool holes = false) {
  FILE* fp = IDBCreate(path.c_str(), width, height, 0, 1, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<int32_t> values(static_cast<size_t>(width) * height);
  // One bit per pixel, rounded up to whole bytes: 600 pixels take 75 bytes, and the 29 x 20 file's
  // 580 pixels take 73.
  std::vector<uint8_t> bits((values.size() + 7) / 8, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t k = static_cast<size_t>(y) * width + x;
      values[k] = static_cast<int32_t>(holes ? TerrainWithHoles(x, y) : Terrain(x, y));
      // Bits run on from row to row without padding, the highest bit first. At width 30, pixel (2,
      // 2) has k = 62, which is byte 7 and bit 0x80 >> 6 = 0x02.
      if (Masked(x, y)) bits[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
    }
  int channel = 1;
  GDBIntChanIO(fp, 1, 0, 0, width, height, values.data(), width, height, 1, &channel);
  // Choose looks the bitmap up again with the same 101, so the two have to agree.
  const int segment = IDBSegCreate(fp, "MASK", "Two regions", 101, 0);
  GDBBitmapIO(fp, 1, segment, 0, 0, width, height, bits.data(), width, height);
  GDBClose(fp);
}

// Looks the panel up afresh on each call, since it exists just while the editor is open; null
// means no project or no panel. The person's code reaches it through OnProgram or OnProgramOr.
TYRNDEMPanel* Panel() {
  auto* project = dynamic_cast<TYRNProject*>(ViewerProject());
  return project ? dynamic_cast<TYRNDEMPanel*>(project->GetNamedChild("TYRNDEMPanel")) : nullptr;
}

// Gives the first map layer found in the current area, or null when there is no map, no area or no
// such child. Tests use that null to wait until the image has been loaded.
TYRNMapLayer* ShownLayer() {
  TYRNMap* map = ViewerCurrentMap();
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) return layer;
  return nullptr;
}

// Stands for the layer selection panel: the shown image for the DEM; for
// the mask first the bitmap of a smaller file, then the DEM file's.
// Nothing is chosen until the test allows.
bool gMayChoose = false;
// Counts requests even while nothing may be chosen, which lets the test see that opening the
// editor asks at once.
int gAsked = 0;
// Zero makes the next mask request offer the smaller file; any other value goes straight to the
// DEM file's own bitmap.
int gMasksOffered = 0;
// Installed with TYRNSetDEMLayerChooser, it answers by calling ImageChosen or MaskChosen on the
// panel. Returning without either call leaves the request unanswered, as if the person had picked
// nothing.
void Choose(TYRNDEMPanel* panel, int kind) {
  ++gAsked;
  if (!gMayChoose) return;
  if (kind == TYRNDEMPanel::kDEMKind) {
    TYRNMapLayer* layer = ShownLayer();
    panel->ImageChosen(&layer, 1);
    return;
  }
  FMFileManager* files = GetProjectFileManager();
  // The old value is compared and the counter then moves on, so the first mask request gets the
  // small file and later ones do not.
  const bool small = gMasksOffered++ == 0;
  // The small file has yet to be opened, while the DEM file is already open in the viewer and is
  // looked up by name.
  const int id = small ? files->OpenFile(gSmallPath.c_str(), "r") : files->FindFileIdByName(gPath.c_str());
  TYRNFile* file = files->GetTYRNFile(id);
  TYRNLayer* bitmap = file ? file->GetLayerRef(101, -1) : nullptr;
  if (!bitmap) return;
  TYRNMapLayer* layer = new TYRNMapBitmapLayer(bitmap);
  // The layer joins the area before it is offered as mask. The small file's layer stays out of it,
  // as it is there to be refused.
  if (!small) ViewerCurrentMap()->GetCurrentArea()->AddLayer(layer, 0, -1);
  panel->MaskChosen(&layer, 1);
  // A layer the panel did not take as its mask is destroyed here, as nothing else in this function
  // disposes of it.
  if (panel->GetMaskLayer() != layer) layer->DestroyNow();
}

// Finds the middle of the control on the program's side and then clicks there with the mouse, so
// the control has to be on the screen. A closed panel or an unknown name fails the assertion and
// no click is made.
void ClickOn(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(
      screenperson::OnProgramOr([&] { return Panel() && onscreen::Middle(Panel()->GetControl(name), &at); }, false))
      << name;
  p.Click(at.x, at.y);
}

bool Showing(const char* text) {
  return screenperson::OnProgramOr([&] { return NWTestFindWindow(nullptr, text, -1, nullptr) != nullptr; }, false);
}

// Gives 1 or 0 for a control that exists and -1 for one that does not, so a missing control cannot
// pass for a greyed one.
int Sensitive(const char* name) {
  return screenperson::OnProgramOr(
      [&] {
        WUXElement* e = Panel() ? Panel()->GetControl(name) : nullptr;
        return e ? e->IsSensitive() : -1;
      },
      -1);
}

// Follows the shown layer's port to its tiles on each call, and so reads the new channel once the
// layer has been switched to it. The -1 for a broken chain is a value the terrain does not
// contain.
double DEMValue(int x, int y) {
  return screenperson::OnProgramOr(
      [&] {
        TYRNMapLayerPort* port = ShownLayer() ? ShownLayer()->FindPort("RedImage") : nullptr;
        auto* raster = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
        TYRNTileLayer* tiles = raster ? raster->GetTileLayerRef() : nullptr;
        return tiles ? tiles->GetValue(x, y, nullptr) : -1.0;
      },
      -1.0);
}

TEST(DEMPanelOnX, FillsTwoMaskRegionsWithTheirAveragesAndOneUndoGivesTheDEMBack) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    gPath = dir->file("dem.zyq");
    gSmallPath = dir->file("small.zyq");
    MakeDEM(gPath);
    // One column narrower but equally high, so the mask has to be refused on its width alone.
    MakeDEM(gSmallPath, kW - 1, kH);
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {gPath}));
    ASSERT_TRUE(programstart::PumpUntil([] { return ShownLayer() != nullptr; }));
    ASSERT_TRUE(programstart::UntilViewerShown());
    // Set before the command is invoked, because opening the editor asks for the DEM right away.
    TYRNSetDEMLayerChooser(Choose);
    TYRNAction* action = FindAction("DEMEdit");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("2D DEM Editing").xid, 0u);
      // That first request was turned down by gMayChoose, so the editor is now open without a DEM
      // and the mask and fill buttons must be greyed.
      EXPECT_EQ(screenperson::OnProgramOr([] { return gAsked; }, 0), 1) << "asked for the DEM at once";
      EXPECT_EQ(Sensitive("OpenImageB"), 1);
      EXPECT_EQ(Sensitive("FillAvgB"), 0);
      EXPECT_EQ(Sensitive("ErodeHolesFilterB"), 0);

      // Changed on the program's side, where Choose reads it.
      screenperson::OnProgram([] { gMayChoose = true; });
      ClickOn(p, "OpenImageB");
      // The mask button becoming usable is the sign that the DEM has been bound; clicking it
      // earlier would do nothing.
      ASSERT_TRUE(Person::WaitUntil([] { return Sensitive("OpenMaskB") == 1; }, std::chrono::seconds(10)));
      // A mask one pixel narrower is refused with a warning.
      ClickOn(p, "OpenMaskB");
      EXPECT_TRUE(Person::WaitUntil([] { return Showing(kSizeWarning); }, std::chrono::seconds(10)))
          << "no size warning";
      // Return dismisses the warning, which has to be gone before the editor's buttons are clicked
      // again.
      p.Key(XK_Return);
      Person::WaitUntil([] { return !Showing(kSizeWarning); }, std::chrono::seconds(10));
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetMaskLayer() == nullptr; }, false), true);
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetControl("ChooseMaskRM")->GetSelection(); }, -1), 0)
          << "Entire DEM kept";
      EXPECT_EQ(Sensitive("FillFailedB"), 0);
      // The second mask request: gMasksOffered is past zero by now, so Choose offers the bitmap of
      // the DEM's own size.
      ClickOn(p, "OpenMaskB");
      ASSERT_TRUE(Person::WaitUntil([] { return Sensitive("FillAvgB") == 1; }, std::chrono::seconds(10)));
      ClickOn(p, "FillAvgB");
      // Pixel (2, 2) is masked and starts at 15, so 10 there shows that the fill has arrived. The
      // loop below then checks every pixel, including those outside the mask.
      ASSERT_TRUE(Person::WaitUntil([] { return DEMValue(2, 2) == 10; }, std::chrono::seconds(10)))
          << "still " << DEMValue(2, 2);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(DEMValue(x, y), Masked(x, y) ? (x < 15 ? 10 : 20) : Terrain(x, y)) << x << "," << y;
      EXPECT_EQ(screenperson::OnProgramOr([] { return Panel()->GetProgressText(); }, std::string()),
                "Processed polygons : 2");

      // A return of 1 and a fully restored DEM together show that both regions were filled within
      // a single undo step.
      EXPECT_EQ(screenperson::OnProgramOr([] { return TYRNUndoManager::Get()->Undo(); }, 0), 1);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(DEMValue(x, y), Terrain(x, y)) << "undone " << x << "," << y;

      // A new mask: empty, of the DEM's size, bound and active.
      TYRNMapLayer* chosen =
          screenperson::OnProgramOr([] { return Panel()->GetMaskLayer(); }, static_cast<TYRNMapLayer*>(nullptr));
      // The pointer to the earlier mask layer was read before this click; the wait ends when the
      // panel holds a different one.
      ClickOn(p, "NewB");
      ASSERT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return Panel()->GetMaskLayer() != chosen; }, false); },
          std::chrono::seconds(10)));
      // The defaults are values that fail the checks below, so a mask that could not be read does
      // not look like an empty one.
      struct Made {
        int width = -1, height = -1, set = -1, active = 0, useMask = -1;
      };
      // All the values are gathered in one visit to the program, so they describe the same moment,
      // and are compared afterwards.
      const Made made = screenperson::OnProgramOr(
          [] {
            Made m;
            TYRNLayerMaskSet* mask = Panel()->GetMaskCursor();
            if (!mask) return m;
            m.width = mask->GetPixelWidth();
            m.height = mask->GetPixelHeight();
            m.set = 0;
            for (int y = 0; y < m.height; ++y)
              for (int x = 0; x < m.width; ++x) m.set += mask->Get(x, y) != 0;
            m.active = ViewerProject()->GetActiveObject(nullptr) == Panel()->GetMaskLayer();
            m.useMask = Panel()->GetControl("ChooseMaskRM")->GetSelection();
            return m;
          },
          Made());
      EXPECT_EQ(made.width, kW);
      EXPECT_EQ(made.height, kH);
      EXPECT_EQ(made.set, 0);
      EXPECT_EQ(made.active, 1);
      EXPECT_EQ(made.useMask, 1) << "Use Mask";

      ClickOn(p, "CloseB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("2D DEM Editing"); }, std::chrono::seconds(10)));
    });
  });
}

// This panel is a child of the shown layer, whereas the editor hangs under the project. Null means
// that it is not open.
TYRNSaveFilterPanel* FilterPanel() {
  TYRNMapLayer* layer = ShownLayer();
  return layer ? dynamic_cast<TYRNSaveFilterPanel*>(layer->GetNamedChild("TYRNSaveFilterPanel")) : nullptr;
}

void ClickOnFilterPanel(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] { return FilterPanel() && onscreen::Middle(FilterPanel()->GetWindow()->FindElement(name), &at); }, false))
      << name;
  p.Click(at.x, at.y);
}

// The fallback is true, so an answer that did not come counts as still running and the waits for
// the job's end go on.
bool JobRunning() {
  return screenperson::OnProgramOr([] { return TYRNVornFilter::IsRunning() != 0; }, true);
}

int gWholeMapChanges = 0;
// Counts just the events that name no cause, area or layer, that is, those for the map as a whole.
// The cast holds because the callback is registered for JMapChangedEvent::Code alone.
void WholeMapChanged(XOMEvent* event) {
  auto* change = static_cast<JMapChangedEvent*>(event);
  if (!change->GetCause() && !change->GetArea() && !change->GetLayer()) ++gWholeMapChanges;
}

TEST(DEMPanelOnX, ErodeHolesAsksWhereToSaveThenWritesANewChannel) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    gPath = dir->file("dem.zyq");
    MakeDEM(gPath, kW, kH, true);
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {gPath}));
    ASSERT_TRUE(programstart::PumpUntil([] { return ShownLayer() != nullptr; }));
    ASSERT_TRUE(programstart::UntilViewerShown());
    // Allowed before the command is invoked, so the request made on opening already binds the DEM
    // and no click on the image button is needed.
    gMayChoose = true;
    gMasksOffered = 1;  // the DEM file's own bitmap
    TYRNSetDEMLayerChooser(Choose);
    TYRNAction* action = FindAction("DEMEdit");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("2D DEM Editing").xid, 0u);
      ASSERT_TRUE(Person::WaitUntil([] { return Sensitive("OpenMaskB") == 1; }, std::chrono::seconds(10)));
      ClickOn(p, "OpenMaskB");
      ASSERT_TRUE(Person::WaitUntil([] { return Sensitive("ErodeHolesFilterB") == 1; }, std::chrono::seconds(10)));
      // Choosing a mask still leaves open whether it is used; this switches from the entire DEM to
      // the mask, and the wait confirms it as selection 1.
      ClickOn(p, "UseMaskRB");
      ASSERT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr([] { return Panel()->GetControl("ChooseMaskRM")->GetSelection(); }, -1) ==
                   1;
          },
          std::chrono::seconds(10)));
      // Gives the number of set pixels, 0 without a mask cursor. It compares amounts, not
      // positions: the mask written by MakeDEM counts 48.
      auto maskBits = [] {
        return screenperson::OnProgramOr(
            [] {
              int set = 0;
              TYRNLayerMaskSet* mask = Panel()->GetMaskCursor();
              for (int y = 0; mask && y < kH; ++y)
                for (int x = 0; x < kW; ++x) set += mask->Get(x, y) != 0;
              return set;
            },
            -1);
      };
      const int before = maskBits();

      // Closed without accepting: no job is left and the mask is as it was.
      ClickOn(p, "ErodeHolesFilterB");
      ASSERT_NE(p.WaitForWindow("Save New Filtered Image Layer").xid, 0u);
      struct Shown {
        int sources = -1;
        std::string file, channel;
      };
      const Shown shown = screenperson::OnProgramOr(
          [] {
            Shown s;
            TYRNSaveFilterPanel* panel = FilterPanel();
            if (!panel) return s;
            s.sources = panel->GetSourceCount();
            s.file = panel->GetFileSelector(0)->GetText();
            s.channel = panel->GetChannelCombo(0)->GetText();
            return s;
          },
          Shown());
      EXPECT_EQ(shown.sources, 1) << "a grey layer has one destination";
      EXPECT_EQ(shown.file, gPath);
      // Finding the text at position 0 means that it starts with channel 1; what follows the
      // bracket is not compared.
      EXPECT_EQ(shown.channel.rfind("  1 [", 0), 0u) << shown.channel;
      ClickOnFilterPanel(p, "CancelB");
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !p.Showing("Save New Filtered Image Layer"); }, std::chrono::seconds(10)));
      // The window can vanish before the job behind it has ended, so both are awaited before the
      // mask is counted again.
      EXPECT_TRUE(Person::WaitUntil([] { return !JobRunning(); }, std::chrono::seconds(10)));
      EXPECT_EQ(maskBits(), before);

      // The holes' value as the failed value (the tile layer knows none).
      screenperson::OnProgram([] {
        // The text field and the panel's own value are both set, so that they agree when the
        // filter is started.
        Panel()->GetControl("FailedTF")->SetText("-32767", 0);
        Panel()->SetFailedValue(kFailed);
      });
      // Where a hole, a pixel beside it and one of the flat 15 further off
      // show on the view: the editor's window moved off them and the mask,
      // drawn over them, unticked.
      screenperson::OnProgram([] {
        WUXWindow* w = Panel()->GetWindow();
        // Pushes the editor to the right edge of a 1280 pixel wide screen, or to the left edge if
        // it is wider than that.
        w->Move(std::max(0, 1280 - w->GetXSize()), 0);
        Panel()->GetMaskLayer()->SetDisplayable(0);
        // Sent by hand after the mask has been hidden, so that the view is drawn again without it.
        ViewerCurrentMap()->SendEvent(new JMapChangedEvent(ViewerCurrentMap()));
      });
      // The halves aim at pixel centres: (4, 3) is in the hole, (3, 3) in the ring around it, and
      // (7, 3) still in the flat 15 but one column beyond the ring.
      NWPoint hole{}, beside{}, flat{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            return onscreen::OnView(ShownLayer(), 4.5, 3.5, &hole) &&
                   onscreen::OnView(ShownLayer(), 3.5, 3.5, &beside) && onscreen::OnView(ShownLayer(), 7.5, 3.5, &flat);
          },
          false));
      // Before the run the ring and the flat pixel both hold 15 and must look alike, with the hole
      // standing out. Without this check the comparison after the run would prove nothing.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return onscreen::PixelAt(p, beside) == onscreen::PixelAt(p, flat) &&
                   onscreen::PixelAt(p, hole) != onscreen::PixelAt(p, beside);
          },
          std::chrono::seconds(10)))
          << "before the run the hole shows alone: " << std::hex << onscreen::PixelAt(p, hole) << " "
          << onscreen::PixelAt(p, beside) << " " << onscreen::PixelAt(p, flat);
      ClickOn(p, "ErodeHolesFilterB");
      ASSERT_NE(p.WaitForWindow("Save New Filtered Image Layer").xid, 0u);
      // The name is typed rather than picked from the list, which asks for a new channel. The
      // counter is cleared and the callback added just before OK, so the redraw sent by hand above
      // is not counted.
      screenperson::OnProgram([] {
        FilterPanel()->GetChannelCombo(0)->SetText("Eroded holes", 1);
        gWholeMapChanges = 0;
        ViewerCurrentMap()->AddCallback(JMapChangedEvent::Code, WholeMapChanged, EvImmediate, nullptr, nullptr);
      });
      // This has to be ticked before OK; the checks below expect the layer to have switched to the
      // filter's result.
      ClickOnFilterPanel(p, "ApplyTiViewCB");
      ClickOnFilterPanel(p, "OKB");
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !p.Showing("Save New Filtered Image Layer"); }, std::chrono::seconds(10)));
      // The panel closes while the filter may still be at work, so the job is awaited before the
      // callback is removed and the results are read.
      ASSERT_TRUE(Person::WaitUntil([] { return !JobRunning(); }, std::chrono::seconds(20)));
      screenperson::OnProgram(
          [] { ViewerCurrentMap()->RemoveCallback(JMapChangedEvent::Code, WholeMapChanged, EvAny, nullptr, nullptr); });
      EXPECT_EQ(screenperson::OnProgramOr([] { return gWholeMapChanges; }, -1), 1) << "the map is redrawn once";
      // The file began with channel 1 alone, so the layer now has to point at channel 2. DEMValue
      // reads through the same port, which makes the pixel loop below a check of the new channel.
      EXPECT_EQ(screenperson::OnProgramOr(
                    [] {
                      TYRNMapLayerPort* port = ShownLayer()->FindPort("RedImage");
                      auto* raster = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
                      return raster ? raster->GetIndex() : -1;
                    },
                    -1),
                2)
          << "the layer shows the new channel";
      // The holes grew by one pixel all round, and the view shows them so.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          ASSERT_EQ(DEMValue(x, y), NextToHole(x, y) ? kFailed : TerrainWithHoles(x, y)) << x << "," << y;
      // The reverse of the check before the run: the ring pixel now looks like the hole, and the
      // flat one differs from both.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return onscreen::PixelAt(p, beside) == onscreen::PixelAt(p, hole) &&
                   onscreen::PixelAt(p, flat) != onscreen::PixelAt(p, hole);
          },
          std::chrono::seconds(10)))
          << "after the run the pixel beside shows as a hole: " << std::hex << onscreen::PixelAt(p, hole) << " "
          << onscreen::PixelAt(p, beside) << " " << onscreen::PixelAt(p, flat);
      struct Written {
        int channels = -1;
        std::string description;
      };
      const Written written = screenperson::OnProgramOr(
          [] {
            Written w;
            // Opens the file anew for reading, so the channel count and description come from what
            // was written and not from the layer on the view.
            FILE* fp = GDBOpen(gPath.c_str(), "r");
            if (!fp) return w;
            w.channels = GDBChanNum(fp);
            // Room for 80 characters and the terminating zero.
            char text[81] = "";
            GDBChanDescIO(fp, 0, 2, text);
            w.description = text;
            GDBClose(fp);
            return w;
          },
          Written());
      EXPECT_EQ(written.channels, 2);
      EXPECT_EQ(written.description.rfind("Eroded holes", 0), 0u) << written.description;
      ClickOn(p, "CloseB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("2D DEM Editing"); }, std::chrono::seconds(10)));
    });
  });
}

// Without a chooser of the test's own, the program's layer selection
// window asks: the DEM's channel chosen there and OK bind the DEM, then
// the file's bitmap chosen the same way binds the mask.
TEST(DEMPanelOnX, TheLayerSelectionWindowChoosesTheDEMAndTheMask) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    gPath = dir->file("dem.zyq");
    MakeDEM(gPath);
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {gPath}));
    ASSERT_TRUE(programstart::PumpUntil([] { return ShownLayer() != nullptr; }));
    ASSERT_TRUE(programstart::UntilViewerShown());
    // Null takes the test's own chooser away, so that the program's window does the asking.
    TYRNSetDEMLayerChooser(nullptr);
    TYRNAction* action = FindAction("DEMEdit");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("2D DEM Editing").xid, 0u);
      const int before =
          screenperson::OnProgramOr([] { return ViewerCurrentMap()->GetCurrentArea()->GetLayerCount(); }, 0);
      // The first line of the chosen list, then OK, as a person does it.
      auto choose = [&p](const char* what) {
        // Assertions inside this lambda leave the lambda and not the test, so each use is followed
        // by a wait that must itself succeed.
        ASSERT_NE(p.WaitForWindow("Layer Selection").xid, 0u) << what;
        NWPoint ok{};
        ASSERT_TRUE(screenperson::OnProgramOr(
            [&] {
              auto* window = dynamic_cast<WUXWindow*>(Panel()->GetWindow()->FindElement("LayerSelectionPanelW"));
              auto* list = window ? dynamic_cast<WUXList*>(window->FindElement("AddLyrChannel1LSTM")) : nullptr;
              // An empty list fails here, with the name of what was being chosen, before a line
              // that does not exist is selected.
              if (!list || CountStringList(list->GetList()) < 1) return false;
              // The line is selected through the list itself and the OK button located in the same
              // visit; OK is then pressed with the mouse.
              list->SetSelection(0, 1, 1);
              return onscreen::Middle(window->FindElement("OkB"), &ok);
            },
            false))
            << what;
        p.Click(ok.x, ok.y);
        ASSERT_TRUE(Person::WaitUntil([&] { return !p.Showing("Layer Selection"); }, std::chrono::seconds(10))) << what;
      };
      // No click comes first, because the editor opens this window by itself to ask for the DEM.
      // The mask further down needs its button.
      choose("the DEM");
      ASSERT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return Panel()->GetDEMLayer() != nullptr; }, false); },
          std::chrono::seconds(10)));
      // Unlike Choose, which hands over the layer already shown, this way makes a further layer of
      // the same channel.
      EXPECT_EQ(screenperson::OnProgramOr([] { return ViewerCurrentMap()->GetCurrentArea()->GetLayerCount(); }, 0),
                before + 1)
          << "the chosen DEM joins the area";
      ClickOn(p, "OpenMaskB");
      choose("the mask");
      ASSERT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return Panel()->GetMaskLayer() != nullptr; }, false); },
          std::chrono::seconds(10)));
      // With both the DEM and the mask bound, the average fill becomes usable, just as it does
      // with the test's own chooser.
      EXPECT_EQ(Sensitive("FillAvgB"), 1);
      ClickOn(p, "CloseB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("2D DEM Editing"); }, std::chrono::seconds(10)));
    });
  });
}

}  // namespace

}  // namespace dempanelonx_test
