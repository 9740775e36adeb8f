// The pseudo-colour table editor reached as a person reaches it in the
// started program on the X server: "Edit PCT..." on a pseudo-colour
// layer's row opens one editor however often it is asked; a click on the
// view lights the table's row of the value under the cursor; on the
// "Range-based" tab a black-to-white interpolation draws the exact grey
// ramp, Map turns the viewer's pixels grey and the histogram's bars with
// them, and Cancel brings back the layer's own colours.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrnpct.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/pcteditor.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/element.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

// Last: Xlib's macros would clash with the names above.
#include "maprows.h"
#include "panels/onscreen.h"
#include "screenperson.h"

namespace pcteditorend_test {
namespace {

using onscreen::PixelsOf;
using onscreen::ShownTitled;
using onscreen::TabOnScreen;
using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

const int kW = 64, kH = 48;

// Values 0 to 252 from left to right, shown in two class colours.
bool MakeClasses(const std::string& path) {
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 1, 1, "BAND");
  if (!fp) return false;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels.push_back(static_cast<uint8_t>(x * 4));
  int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &channel);
  GDBSetMetaDataEntry(fp, 2, 1, "Class_0_Color", "red");
  GDBSetMetaDataEntry(fp, 2, 1, "Class_128_Color", "blue");
  GDBClose(fp);
  return true;
}

TYRNMapPCTLayer* ShownPCTLayer() {
  TYRNMapPCTLayer* layer = nullptr;
  programstart::PumpUntil([&] {
    TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
    layer = map ? dynamic_cast<TYRNMapPCTLayer*>(map->GetCurrentLayer("TYRNMapPCTLayer")) : nullptr;
    return layer != nullptr;
  });
  return layer;
}

bool IsMidGrey(uint32_t v) {
  const uint32_t r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
  return r == g && g == b && r > 10 && r < 245;
}

// The view's pixels that are greys other than black and white.
int MidGreysInView(const Person& p) {
  int width = 0;
  WUXPixmap* view = OnProgram([] { return ViewerWindow()->GetView()->GetPixmap(); });
  int count = 0;
  for (uint32_t v : PixelsOf(p, view, &width)) count += IsMidGrey(v) ? 1 : 0;
  return count;
}

void ClickNamed(const Person& p, PCTEditPanel* panel, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(OnProgram([&] { return onscreen::Middle(maprows::Find(panel->GetWindow(), name), &at); })) << name;
  p.Click(at.x, at.y);
}

TEST(PCTEditorOnX, InterpolatedGreyMappedOntoTheLayerAndCancelledFromItsRowMenu) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    const std::string path = dir.file("classes.zyq");
    ASSERT_TRUE(MakeClasses(path));
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapPCTLayer* layer = ShownPCTLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    const int opening = layer->GetPCT() ? layer->GetPCT()->GetSize() : 0;
    ASSERT_EQ(opening, 2);

    screenperson::WithPerson([&](const Person& p) {
      Person::WaitUntil([&] { return MidGreysInView(p) == 0; }, std::chrono::seconds(5));
      EXPECT_EQ(MidGreysInView(p), 0) << "the class colours are no greys";
      ASSERT_TRUE(maprows::ChooseFromRowMenu(p, layer, {"Edit PCT..."})) << "no Edit PCT entry on the layer's row";
      ASSERT_NE(p.WaitForWindow("PCT Editing").xid, 0u) << "the editor did not show";
      auto* panel = OnProgram([&] { return dynamic_cast<PCTEditPanel*>(layer->GetNamedChild("PCTEditor")); });
      ASSERT_NE(panel, nullptr);
      // The table view shows the headings and each entry's breakpoint and
      // colour components.
      const std::vector<std::string> cells = OnProgram([&] {
        std::vector<std::string> texts;
        YXTTable* view = panel->GetEntryTable();
        for (const auto& at : {std::pair<int, int>{1, -1}, {4, -1}, {1, 0}, {1, 1}})
          if (const char* text =
                  view ? static_cast<const char*>(view->GetCellValue(at.first, at.second, wuxText)) : nullptr)
            texts.emplace_back(text);
        return texts;
      });
      EXPECT_EQ(cells, (std::vector<std::string>{"Breakpoint", "B", "0", "128"}));

      // A click on the view puts the cursor there: the row of the value
      // under it lights up, class 128 on the right, class 0 on the left.
      const struct {
        double column;
        int row;
      } places[] = {{56.5, 1}, {8.5, 0}};
      for (const auto& place : places) {
        NWPoint at{};
        ASSERT_TRUE(OnProgram([&] { return onscreen::OnView(layer, place.column, 24.5, &at); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        p.Click(at.x, at.y);
        EXPECT_TRUE(Person::WaitUntil(
            [&] { return OnProgramOr([&] { return panel->GetSelectedRows() == std::vector<int>{place.row}; }, false); },
            std::chrono::seconds(10)))
            << "column " << place.column;
      }

      // Asked again, the same editor comes forward over the viewer.
      ASSERT_TRUE(maprows::ChooseFromRowMenu(p, layer, {"Edit PCT..."}));
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      EXPECT_EQ(ShownTitled(p, "PCT Editing"), 1);
      EXPECT_EQ(OnProgram([&] { return layer->GetNamedChild("PCTEditor"); }), panel);

      NWPoint tab{};
      ASSERT_TRUE(OnProgram([&] { return TabOnScreen(panel->GetTabs(), 1, &tab); }));
      p.Click(tab.x, tab.y);
      ASSERT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return panel->GetTabs()->GetSelectedTabIndex() == 1; }, false); },
          std::chrono::seconds(10)))
          << "the Range-based tab did not come up";
      ClickNamed(p, panel, "CustomRB");
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return OnProgramOr([&] { return maprows::Find(panel->GetWindow(), "InterpolateB")->IsVisible() != 0; },
                               false);
          },
          std::chrono::seconds(10)));
      ClickNamed(p, panel, "InterpolateB");
      // The strip's columns from x 5 are the ramp: black to white exactly.
      std::vector<uint32_t> strip;
      int width = 0;
      auto greyRamp = [&] {
        strip = PixelsOf(p, panel->GetRampStrip(), &width);
        if (width < 261) return false;
        for (int pos = 0; pos < 256; pos += 3) {
          if (pos == 0 || pos == 255) continue;  // under the markers' dashes
          const uint32_t v = strip[static_cast<size_t>(10 * width + 5 + pos)];
          if (v != (static_cast<uint32_t>(pos) * 0x010101u)) return false;
        }
        return true;
      };
      EXPECT_TRUE(Person::WaitUntil(greyRamp, std::chrono::seconds(10))) << "the ramp strip is not the grey ramp";
      EXPECT_EQ(OnProgram([&] { return std::string(panel->GetMapButton()->GetText()); }), "Map");

      ClickNamed(p, panel, "MapB");
      ASSERT_TRUE(Person::WaitUntil([&] { return OnProgramOr([&] { return layer->GetPCT()->GetSize() > 2; }, false); },
                                    std::chrono::seconds(10)))
          << "Map did not reach the layer's table";
      EXPECT_TRUE(Person::WaitUntil([&] { return MidGreysInView(p) > 500; }, std::chrono::seconds(15)))
          << "the viewer does not draw the layer in greys: " << MidGreysInView(p);
      int histWidth = 0;
      int greyBars = 0;
      Person::WaitUntil(
          [&] {
            greyBars = 0;
            for (uint32_t v : PixelsOf(p, panel->GetHistogramStrip(), &histWidth)) greyBars += IsMidGrey(v) ? 1 : 0;
            return greyBars > 100;
          },
          std::chrono::seconds(10));
      EXPECT_GT(greyBars, 100) << "the histogram's bars are not drawn in the new colours";

      ClickNamed(p, panel, "CancelB");
      ASSERT_TRUE(Person::WaitUntil(
          [&] { return OnProgramOr([&] { return layer->GetNamedChild("PCTEditor") == nullptr; }, false); },
          std::chrono::seconds(10)));
      EXPECT_EQ(OnProgram([&] { return layer->GetPCT()->GetSize(); }), opening);
      EXPECT_TRUE(Person::WaitUntil([&] { return MidGreysInView(p) == 0; }, std::chrono::seconds(15)))
          << "Cancel left greys in the view";
    });
  });
}

}  // namespace
}  // namespace pcteditorend_test
