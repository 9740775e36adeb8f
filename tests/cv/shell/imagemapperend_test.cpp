// The RGB mapping window reached as a person reaches it in the started
// program on the X server: Tools > Image Mapper... on the shown RGB layer
// lists the file's three channels with the guns' ticks where they feed; a
// click on the third channel's red cell feeds red from it and the view
// shows it; asked again, the same window comes forward. A grey layer's one
// choice feeds all three guns, and a vector layer made active leaves the
// window on its RGB layer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/imagemapper.h"
#include "cv/shell/splash.h"
#include "cv/styles/objectmapper.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

// Last: Xlib's macros would clash with the names above.
#include "panels/onscreen.h"
#include "screenmenus.h"
#include "screenperson.h"

namespace imagemapperend_test {
namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;
using screenperson::Shown;

const int kW = 40, kH = 30;
const uint8_t kLevels[3] = {80, 160, 240};

// Three channels, each one grey level.
bool MakeScene(const std::string& path) {
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 3, 1, "BAND");
  if (!fp) return false;
  for (int c = 1; c <= 3; ++c) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kW * kH), kLevels[c - 1]);
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
  }
  GDBClose(fp);
  return true;
}

int ShownTitled(const Person& p, const std::string& title) {
  int count = 0;
  for (const Shown& s : p.Windows()) count += s.title == title ? 1 : 0;
  return count;
}

// The view's pixels of one colour, as the screen shows them.
int ViewPixelsOf(const Person& p, uint32_t rgb) {
  NWPoint at{};
  int w = 0, h = 0;
  OnProgram([&] {
    WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
    w = pixmap->GetXSize();
    h = pixmap->GetYSize();
    return screenperson::ElementOnScreen(pixmap, 0, 0, &at);
  });
  int n = 0;
  for (uint32_t v : p.Pixels(at.x, at.y, w, h)) n += (v & 0xffffff) == rgb ? 1 : 0;
  return n;
}

uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A click in the middle of the grid's cell on the screen.
bool ClickCell(const Person& p, YXTTable* table, int column, int row) {
  NWPoint at{};
  const bool shown = OnProgram([&] {
    XOMRect cell;
    return table->GetCellRect(column, row, &cell) &&
           screenperson::ElementOnScreen(table->GetPixmap(), cell.x + cell.width / 2, cell.y + cell.height / 2, &at);
  });
  if (shown) p.Click(at.x, at.y);
  return shown;
}

TYRNObject* PortObject(TYRNMapRGBLayer* layer, const char* port) {
  return OnProgram([&] { return layer->FindPort(port)->GetObject(); });
}

TEST(ImageMapperOnX, AClickFeedsAGunFromAnotherChannelAndTheViewShowsIt) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    TempDir dir;
    const std::string path = dir.file("scene.zyq");
    ASSERT_TRUE(MakeScene(path));
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsGreyLayer());
    ASSERT_TRUE(programstart::UntilViewerShown());
    TYRNProject* project = ViewerProject();
    project->SetActiveObject(layer);

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(Person::WaitUntil([&] { return ViewPixelsOf(p, Rgb(80, 160, 240)) > 100; }, std::chrono::seconds(10)))
          << "the scene is not on the screen";
      const auto window = [] { return ViewerWindow() ? ViewerWindow()->GetToolkitWindow() : nullptr; };
      ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, window, "ToolsMI", {"Image Mapper..."}));
      ASSERT_NE(p.WaitForWindow("RGB Mapping").xid, 0u) << "the mapping window did not show";
      auto* panel =
          OnProgram([&] { return dynamic_cast<TYRNImageMapperPanel*>(project->GetNamedChild("MapperPanel")); });
      ASSERT_NE(panel, nullptr);
      TYRNObjectMapper* mapper = OnProgram([&] { return panel->GetMapper(); });
      EXPECT_EQ(OnProgram([&] { return std::string(panel->GetTargetLabel()->GetText()); }),
                OnProgram([&] { return std::string(layer->GetNameRef()); }));
      // One row per channel of the file, ticked where each gun feeds.
      ASSERT_EQ(OnProgram([&] { return mapper->GetObjectCount(); }), 3);
      const char* const guns[] = {"@@Red", "@@Green", "@@Blue"};
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OnProgram([&] { return mapper->IndexOfObject(mapper->GetMappedObject(guns[i])); }), i) << guns[i];

      // The red cell of the third channel, clicked on the screen.
      YXTTable* table = OnProgram([&] { return mapper->GetTable(); });
      ASSERT_TRUE(ClickCell(p, table, 0, 2));
      TYRNObject* third = OnProgram([&] { return mapper->ObjectAt(2); });
      ASSERT_TRUE(Person::WaitUntil([&] { return PortObject(layer, "RedImage") == third; }, std::chrono::seconds(10)));
      EXPECT_EQ(OnProgram([&] { return static_cast<TYRNRasterLayer*>(third)->GetIndex(); }), 3);
      EXPECT_EQ(OnProgram([&] { return mapper->IndexOfObject(mapper->GetMappedObject("@@Red")); }), 2);
      EXPECT_TRUE(
          Person::WaitUntil([&] { return ViewPixelsOf(p, Rgb(240, 160, 240)) > 100; }, std::chrono::seconds(10)))
          << "the view does not show red from the third channel";
      EXPECT_EQ(ViewPixelsOf(p, Rgb(80, 160, 240)), 0);

      // Asked again: the same window comes forward, no second one.
      ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, window, "ToolsMI", {"Image Mapper..."}));
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      EXPECT_EQ(ShownTitled(p, "RGB Mapping"), 1);
      EXPECT_EQ(OnProgram([&] { return project->GetNamedChild("MapperPanel"); }), panel);

      // A vector layer made active leaves the window on its RGB layer.
      TYRNMap* map = ViewerCurrentMap();
      std::vector<int> segments;
      const std::string shapes =
          shapefilefixture::WriteShapeFile(dir, "shapes.zyq", {{shapefilefixture::Square(1)}}, &segments);
      OnProgram([&] {
        project->SetActiveObject(shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), shapes, segments[0]));
        return true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_EQ(OnProgram([&] { return panel->GetTarget(); }), layer);

      // A grey layer of the third channel made active: the window follows
      // it, and one choice is every gun's.
      TYRNMapRGBLayer* grey = OnProgram([&] {
        auto* raster = static_cast<TYRNRasterLayer*>(third);
        auto* made = new TYRNMapRGBLayer(raster, raster, raster, 1);
        made->SetLayerColourMode(1);
        map->AddLayer(made, map->GetCurrentArea(), 0, 0, 1);
        project->SetActiveObject(made);
        return made;
      });
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr([&] { return panel->GetTarget(); }, static_cast<TYRNMapRGBLayer*>(nullptr)) == grey;
          },
          std::chrono::seconds(10)));
      EXPECT_EQ(OnProgram([&] { return mapper->IsLinked(); }), 1);
      for (const char* gun : guns) EXPECT_EQ(OnProgram([&] { return mapper->GetMappedObject(gun); }), third) << gun;
      ASSERT_TRUE(ClickCell(p, table, 1, 1));
      TYRNObject* second = OnProgram([&] { return mapper->ObjectAt(1); });
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return PortObject(grey, "RedImage") == second && PortObject(grey, "GreenImage") == second &&
                   PortObject(grey, "BlueImage") == second;
          },
          std::chrono::seconds(10)));
      for (const char* gun : guns) EXPECT_EQ(OnProgram([&] { return mapper->GetMappedObject(gun); }), second) << gun;
      EXPECT_EQ(PortObject(layer, "RedImage"), third) << "the first layer keeps its guns";
    });
  });
}

}  // namespace
}  // namespace imagemapperend_test
