// The tile view opened as a person opens it from a file's pop-up entry
// "Tile Window" over a 4-channel file: clicks fill red, green and blue and
// a fourth replaces red, View twice adds one layer to the main map, the
// wavelength tooltip of a channel without a centre wavelength, and a
// two-channel file that cannot choose RGB.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/tiletoolviewer.h"
#include "cv/rastertools/tileview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/window.h"

namespace tileviewonx_test {

namespace {

using screenperson::Person;

const int kW = 40, kH = 30;

// Channel c holds a ramp offset by 50 c; the first two channels carry a
// centre wavelength, the others none.
void MakeFile(const std::string& path, int bands) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, bands, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
  for (int c = 1; c <= bands; ++c) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i % kW) * 4 + c * 50);
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
    if (c <= 2) GDBSetMetaDataEntry(fp, 2, c, "ResponseProfile_Centre", c == 1 ? "0.45" : "0.55");
  }
  GDBClose(fp);
}

TYRNTileView* TileView() {
  auto* project = dynamic_cast<TYRNProject*>(ViewerProject());
  return project ? dynamic_cast<TYRNTileView*>(project->GetNamedChild("TileToolViewWindow")) : nullptr;
}

// What the file's pop-up entry "Tile Window" runs.
void OpenTileWindow(const std::string& path) {
  FMFileManager* files = GetProjectFileManager();
  const int id = files->OpenFile(path.c_str(), "r");
  TYRNAction* action = FindAction("TileToolViewWindow");
  ASSERT_NE(action, nullptr);
  action->Invoke(files->GetTYRNFile(id), 0, nullptr);
}

void ClickOn(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        WUXElement* element = TileView() ? TileView()->GetControl(name) : nullptr;
        if (!element && TileView()) element = layerpanelfixture::Find(TileView()->GetToolkitWindow(), name);
        return onscreen::Middle(element, &at);
      },
      false))
      << name;
  p.Click(at.x, at.y);
}

// The tile view is the project's viewer window while it is up: the main
// map is the one shown before it opened.
TYRNMap* gMainMap = nullptr;

// Clicks the middle of a channel's thumbnail on the tile view.
void ClickTile(const Person& p, int channel) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        TYRNMapArea* area = TileView()->GetTiles()->FindThumbnail(channel);
        TYRNMapRGBLayer* layer = nullptr;
        for (int i = 0; area && !layer && i < area->GetChildCount(); ++i)
          layer = dynamic_cast<TYRNMapRGBLayer*>(area->GetChild(i));
        return layer && onscreen::OnView(layer, kW / 2.0, kH / 2.0, &at);
      },
      false))
      << channel;
  p.Click(at.x, at.y);
}

int MainLayers() {
  return screenperson::OnProgramOr(
      [] { return gMainMap && gMainMap->GetCurrentArea() ? gMainMap->GetCurrentArea()->GetLayerCount() : -1; }, -1);
}

TEST(TileViewOnX, SlotsViewAndTooltipAsAPersonUsesThem) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    MakeFile(dir->file("bands.zyq"), 4);
    MakeFile(dir->file("pair.zyq"), 2);
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n", {dir->file("bands.zyq")}));
    ASSERT_TRUE(programstart::PumpUntil([] {
      TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
      return map && map->GetCurrentArea() && map->GetCurrentArea()->GetLayerCount() == 1;
    }));
    ASSERT_TRUE(programstart::UntilViewerShown());
    gMainMap = ViewerCurrentMap();
    OpenTileWindow(dir->file("bands.zyq"));
    ASSERT_NE(TileView(), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Tile Window").xid, 0u);
      ClickOn(p, "RGBRB");
      ASSERT_TRUE(
          Person::WaitUntil([] { return screenperson::OnProgramOr([] { return TileView()->IsRGBMode(); }, 0) == 1; },
                            std::chrono::seconds(10)))
          << "RGB chosen by its button";
      auto slots = [] {
        std::vector<int> held;
        screenperson::OnProgram([&] {
          for (int slot : {1, 2, 3}) held.push_back(TileView()->GetSlotChannel(slot));
        });
        return held;
      };
      const std::vector<int> expected[] = {{2, -1, -1}, {2, 3, -1}, {2, 3, 4}, {4, 3, 4}};
      int step = 0;
      for (int channel : {2, 3, 4, 4}) {
        ClickTile(p, channel);
        EXPECT_TRUE(Person::WaitUntil([&] { return slots() == expected[step]; }, std::chrono::seconds(10)))
            << "click " << step + 1 << " on channel " << channel << ": red " << slots()[0] << " green " << slots()[1]
            << " blue " << slots()[2];
        ++step;
      }

      const int before = MainLayers();
      ClickOn(p, "ViewB");
      EXPECT_TRUE(Person::WaitUntil([&] { return MainLayers() == before + 1; }, std::chrono::seconds(10)));
      ClickOn(p, "ViewB");
      Person::WaitUntil([&] { return MainLayers() > before + 1; }, std::chrono::seconds(2));
      EXPECT_EQ(MainLayers(), before + 1) << "View again without a change adds nothing";

      struct Case {
        int mode, channel;
        const char* text;
      } const cases[] = {{1, 1, "Channel = 1, Wavelength = 0.45"},
                         {1, 3, "Channel = 3, Wavelength = Not Available"},
                         {0, 3, "Channel = 3"}};
      for (const Case& c : cases)
        EXPECT_EQ(screenperson::OnProgramOr(
                      [&] {
                        TileView()->SetRangeMode(c.mode);
                        return std::string(TileView()->TooltipText(TileView()->GetTiles()->FindThumbnail(c.channel)));
                      },
                      std::string("?")),
                  c.text);
      ClickOn(p, "CancelB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Tile Window"); }, std::chrono::seconds(10)));
    });

    // Two channels: the RGB choice stays off, even when asked for.
    OpenTileWindow(dir->file("pair.zyq"));
    ASSERT_NE(TileView(), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Tile Window").xid, 0u);
      int sensitive = -1;
      screenperson::OnProgram([&] {
        sensitive = TileView()->GetControl("RGBRB")->IsSensitive();
        TileView()->SetRGBMode(1);
      });
      EXPECT_EQ(sensitive, 0);
      EXPECT_EQ(screenperson::OnProgramOr([] { return TileView()->IsRGBMode(); }, -1), 0);
    });
  });
}

}  // namespace

}  // namespace tileviewonx_test
