// The visualisation tools driven by a person at the X server over two RGB
// layers, a 4-channel file under a 10-channel one: opened from the Tools
// menu, the tabs each rule allows, the swipe line dragged and read back
// from the viewer's pixels, the orientation flipped twice, display ranges
// accepted and refused, Apply and Close only on Cycle, and the viewer's
// own picture back once the tools are closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/heap.h"
#include "cv/display/displayframes.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/vistoolspanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/vtextfield.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace vistoolspanelonx_test {

namespace {

using screenperson::Person;

const int kW = 60, kH = 40;

// Channels that differ from pixel to pixel, so that any enhancement leaves
// the two files' pictures apart.
void MakeFile(const std::string& path, int bands, int seed) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, bands, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH);
  for (int c = 1; c <= bands; ++c) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        pixels[static_cast<size_t>(y) * kW + x] =
            static_cast<uint8_t>(seed ? ((x * 4 + c * 40) % 256) : (((kH - y) * 6 + c * 70 + (x % 3) * 30) % 256));
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, pixels.data(), kW, kH, 1, &c);
  }
  GDBClose(fp);
}

TYRNVisToolsPanel* Tools() {
  const auto& open = TYRNVisToolsPanel::OpenPanels();
  return open.empty() ? nullptr : open.back();
}

WUXElement* InTab(const char* tab, const char* name) {
  TYRNVisToolsPanel* tools = Tools();
  WUXParent* page = nullptr;
  if (tools)
    page = *tab ? dynamic_cast<WUXParent*>(layerpanelfixture::Find(tools->GetWindow(), tab)) : tools->GetWindow();
  return page ? layerpanelfixture::Find(page, name) : nullptr;
}

// The screen point of a place in an element, by fractions of its size.
bool Where(WUXElement* element, double fx, double fy, NWPoint* at) {
  if (!element || !onscreen::Hwnd(element)) return false;
  NWPoint p{static_cast<int>(element->GetXSize() * fx), static_cast<int>(element->GetYSize() * fy)};
  if (!NWClientToScreen(onscreen::Hwnd(element), &p)) return false;
  *at = p;
  return true;
}

void ClickIn(const Person& p, const char* tab, const char* name, double fx = 0.5) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return Where(InTab(tab, name), fx, 0.5, &at); }, false)) << name;
  p.Click(at.x, at.y);
}

// Where a tab's label shows in the strip along the top of the control.
bool TabOnScreen(int index, NWPoint* at) {
  YXTTabControl* tabs = Tools() ? Tools()->GetTabs() : nullptr;
  return tabs && onscreen::TabOnScreen(tabs, index, at);
}

bool ChooseTab(const Person& p, int mode) {
  NWPoint at{};
  if (!screenperson::OnProgramOr([&] { return TabOnScreen(mode, &at); }, false)) return false;
  p.Click(at.x, at.y);
  return Person::WaitUntil(
      [&] { return screenperson::OnProgramOr([&] { return Tools() && Tools()->SelectedMode() == mode; }, false); },
      std::chrono::seconds(10));
}

// The viewer's drawing area on the screen.
struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// The rows of the view that show the image; the frames leave the rest
// as they find it.
int gTop = 0, gBottom = 1 << 20;

ViewRect ViewOnScreen() {
  ViewRect r;
  screenperson::OnProgram([&] {
    WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
    NWPoint p{0, 0};
    NWClientToScreen(onscreen::Hwnd(pixmap), &p);
    r = {p.x, p.y, pixmap->GetXSize(), pixmap->GetYSize()};
  });
  return r;
}

// The tools' window where it covers the view; the view's own pixels are
// read around it.
screenperson::Shown gCover;

bool Covered(const ViewRect& r, int x, int y) {
  const int sx = r.x + x, sy = r.y + y;
  return gCover.xid && sx >= gCover.x && sx < gCover.x + gCover.width && sy >= gCover.y &&
         sy < gCover.y + gCover.height;
}

// How many of the view's pixels in the columns [from, to), not covered,
// differ between two pictures of it; *seen counts those compared.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const ViewRect& r, int from, int to,
              int* seen = nullptr) {
  int count = 0, compared = 0;
  for (int y = std::max(0, gTop); y < std::min(r.h, gBottom); ++y)
    for (int x = std::max(0, from); x < std::min(r.w, to); ++x) {
      const size_t i = static_cast<size_t>(y) * r.w + x;
      if (Covered(r, x, y) || i >= a.size() || i >= b.size()) continue;
      ++compared;
      if (a[i] != b[i]) ++count;
    }
  if (seen) *seen = compared;
  return count;
}

// What the range field holds as typed, not yet entered.
std::string Typed() {
  return screenperson::OnProgramOr(
      [] {
        auto* field = dynamic_cast<WUXTextField*>(InTab("CycleA", "DisplayRangeTF"));
        HeapText native(field ? field->GetNTVText() : nullptr);
        return std::string(native ? native.get() : "?");
      },
      std::string("?"));
}

std::string Text(WUXElement* element) { return element && element->GetText() ? element->GetText() : "?"; }

bool Showing(const char* text) {
  return screenperson::OnProgramOr([&] { return NWTestFindWindow(nullptr, text, -1, nullptr) != nullptr; }, false);
}

TEST(VisToolsOnX, SwipeRangesApplyAndCloseAsAPersonUsesThem) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    ALLRegister();
    MakeFile(dir->file("scene.zyq"), 4, 0);
    MakeFile(dir->file("bands.zyq"), 10, 1);
    ASSERT_TRUE(programstart::StartLikeTheProgramOn(*dir, "DefaultEnhancement: 1\n",
                                                    {dir->file("scene.zyq"), dir->file("bands.zyq")}));
    ASSERT_TRUE(programstart::PumpUntil([] {
      TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
      return map && map->GetCurrentArea() && map->GetCurrentArea()->GetLayerCount() == 2;
    }));
    ASSERT_TRUE(programstart::UntilViewerShown());
    screenperson::WithPerson([&](const Person& p) {
      const ViewRect view = ViewOnScreen();
      ASSERT_GT(view.w, 20);
      NWPoint first{}, last{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            auto* top = dynamic_cast<TYRNMapRGBLayer*>(ViewerCurrentMap()->GetCurrentLayer("TYRNMapRGBLayer"));
            return top && onscreen::OnView(top, 0.5, 0.5, &first) && onscreen::OnView(top, kW - 0.5, kH - 0.5, &last);
          },
          false));
      gTop = std::min(first.y, last.y) - view.y + 2;
      gBottom = std::max(first.y, last.y) - view.y - 1;
      ASSERT_GT(gBottom - gTop, 10);
      // The welcome screen goes after a few seconds; the view shows alone.
      Person::WaitUntil([&] { return !p.Showing("Welcome"); }, std::chrono::seconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const std::vector<uint32_t> before = p.Pixels(view.x, view.y, view.w, view.h);

      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Visualization Tools..."));
      gCover = p.WaitForWindow("Visualization tools");
      ASSERT_NE(gCover.xid, 0u);
      std::vector<int> sensitive;
      int applyOn = -1;
      screenperson::OnProgram([&] {
        for (int i = 0; i < Tools()->GetTabs()->GetNumTabs(); ++i)
          sensitive.push_back(Tools()->GetTabs()->GetTabElement(i)->IsSensitive());
        applyOn = layerpanelfixture::Find(Tools()->GetWindow(), "ApplyCloseB")->IsSensitive();
      });
      EXPECT_EQ(sensitive, (std::vector<int>{1, 1, 1, 0, 1}))
          << "Flicker, Swipe, Blend with two layers, Loop needs three, Cycle an RGB layer";
      EXPECT_EQ(applyOn, 0) << "Apply and Close on Flicker";

      // Swipe: the user's order left of the line, the top two exchanged
      // right of it.
      ASSERT_TRUE(ChooseTab(p, TYRNVisToolsPanel::kSwipe));
      auto swipePosition = [] {
        return screenperson::OnProgramOr([] { return Tools()->GetFrame(1)->GetPosition(); }, -1);
      };
      auto splitAt = [&](int percent, std::vector<uint32_t>* shown) {
        const int line = view.w * percent / 100;
        return Person::WaitUntil(
            [&] {
              *shown = p.Pixels(view.x, view.y, view.w, view.h);
              int right = 0;
              const int changed = Differing(*shown, before, view, line + 2, view.w, &right);
              return Differing(*shown, before, view, 0, line - 2) == 0 && right > 0 && changed > right / 2;
            },
            std::chrono::seconds(10));
      };
      std::vector<uint32_t> shown;
      EXPECT_EQ(swipePosition(), 50);
      EXPECT_TRUE(splitAt(50, &shown)) << "left differing " << Differing(shown, before, view, 0, view.w / 2 - 2)
                                       << " right differing " << Differing(shown, before, view, view.w / 2 + 2, view.w);
      NWPoint from{}, to{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            auto* slider = dynamic_cast<REPSliderTextField*>(InTab("SwipeA", "SliderTextFieldA"));
            WUXSlider* bar = slider ? slider->GetSlider() : nullptr;
            return Where(bar, 0.5, 0.5, &from) && Where(bar, 0.2, 0.5, &to);
          },
          false));
      p.Drag(from.x, from.y, to.x, to.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return swipePosition() < 45; }, std::chrono::seconds(10)))
          << "the line stayed at " << swipePosition();
      const int moved = swipePosition();
      EXPECT_TRUE(splitAt(moved, &shown)) << "at " << moved;

      ClickIn(p, "SwipeA", "HorizontalRB", 0.2);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                       [] { return dynamic_cast<TYRNSwipeFrames*>(Tools()->GetFrame(1))->GetOrientation(); }, -1) == 1;
          },
          std::chrono::seconds(10)));
      ClickIn(p, "SwipeA", "VerticalRB", 0.2);
      EXPECT_TRUE(Person::WaitUntil(
          [] {
            return screenperson::OnProgramOr(
                       [] { return dynamic_cast<TYRNSwipeFrames*>(Tools()->GetFrame(1))->GetOrientation(); }, -1) == 0;
          },
          std::chrono::seconds(10)))
          << "Horizontal then Vertical ends at a vertical line";
      EXPECT_TRUE(splitAt(moved, &shown)) << "the vertical line again";

      // Cycle: ranges of the 10-channel layer on top; its empty field asks
      // for every channel and brings no complaint.
      ASSERT_TRUE(ChooseTab(p, TYRNVisToolsPanel::kCycle));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_FALSE(Showing("Invalid display range specified!")) << "on opening Cycle";
      EXPECT_EQ(screenperson::OnProgramOr(
                    [] { return layerpanelfixture::Find(Tools()->GetWindow(), "ApplyCloseB")->IsSensitive(); }, -1),
                1)
          << "Apply and Close on Cycle";
      auto ranges = [] {
        return screenperson::OnProgramOr(
            [] { return dynamic_cast<TYRNCycleFrames*>(Tools()->GetFrame(4))->GetRangeCount(); }, -1);
      };
      // Typed over the field's text, again while the field does not hold it
      // (the first click may only bring the window forward), then entered.
      auto typeRanges = [&](const std::string& text) {
        for (int attempt = 0; attempt < 3 && Typed() != text; ++attempt) {
          ClickIn(p, "CycleA", "DisplayRangeTF", 0.3);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          p.Key(XK_End);
          for (int i = 0; i < 12; ++i) p.Key(XK_BackSpace);
          p.Type(text);
          Person::WaitUntil([&] { return Typed() == text; }, std::chrono::seconds(2));
        }
        EXPECT_EQ(Typed(), text);
        p.Key(XK_Return);
      };
      typeRanges("3-5, 9");
      EXPECT_TRUE(Person::WaitUntil([&] { return ranges() == 2; }, std::chrono::seconds(10))) << ranges();
      EXPECT_FALSE(Showing("Invalid display range specified!"));
      typeRanges("5-3");
      EXPECT_TRUE(
          Person::WaitUntil([] { return Showing("Invalid display range specified!"); }, std::chrono::seconds(10)))
          << "no invalid-range dialog";
      p.Key(XK_Return);
      Person::WaitUntil([] { return !Showing("Invalid display range specified!"); }, std::chrono::seconds(10));
      EXPECT_EQ(screenperson::OnProgramOr([] { return Text(InTab("CycleA", "DisplayRangeTF")); }, std::string("?")),
                "");
      EXPECT_EQ(ranges(), 0);

      ASSERT_TRUE(ChooseTab(p, TYRNVisToolsPanel::kBlend));
      EXPECT_EQ(screenperson::OnProgramOr(
                    [] { return layerpanelfixture::Find(Tools()->GetWindow(), "ApplyCloseB")->IsSensitive(); }, -1),
                0)
          << "Apply and Close on Blend";

      // Closing gives the viewer its own picture back.
      ClickIn(p, "", "CloseB");
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing("Visualization tools"); }, std::chrono::seconds(10)));
      gCover = {};
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            shown = p.Pixels(view.x, view.y, view.w, view.h);
            return Differing(shown, before, view, 0, view.w) == 0;
          },
          std::chrono::seconds(10)))
          << Differing(shown, before, view, 0, view.w) << " pixels differ";
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return TYRNVisToolsPanel::OpenPanels().empty(); }, false); },
          std::chrono::seconds(10)))
          << "the tools were not destroyed";
    });
  });
}

}  // namespace

}  // namespace vistoolspanelonx_test
