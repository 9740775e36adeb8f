// The image-layer panel driven by a person at the X server: a transparent
// range typed into a grey layer's Display page shows the view's background
// through the pixels of those values, as the server shows the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/panels/imagelayerpanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuutil.h"
#include "layerpanelfixture.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace imagelayerpanelonx_test {

namespace {

using layerpanelfixture::Find;
using screenperson::Person;

// The halves meet at column 20, so the test's columns 10.5 and 30.5 lie in the middle of each half
// and row 15.5 lies halfway down, well away from any edge.
const int kWidth = 40, kHeight = 30;

// Left half 5, right half 100: only the left half lies in "3:12".
std::vector<uint8_t> Pixels() {
  // Rows follow one another from the top, so pixel (25, 2) is at 2 * 40 + 25 = 105 and holds 100.
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = x < kWidth / 2 ? 5 : 100;
  return pixels;
}

// The middle of an element on the screen.
bool Middle(WUXElement* element, NWPoint* at) {
  // An element that was not found, or that has no native window yet, gives false, so a caller can
  // pass the result of Find straight in.
  auto* hwnd = element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr;
  if (!hwnd) return false;
  // The point is relative to the element, (15, 10) for one of 30 by 20, until NWClientToScreen
  // turns it into a screen position. The caller's point is written only when that succeeds.
  NWPoint p{element->GetXSize() / 2, element->GetYSize() / 2};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

// Where the layer's pixel (px, py) shows on the screen.
bool OnScreen(TYRNMapRGBLayer* layer, double px, double py, NWPoint* at) {
  // The pixel goes through four steps: the raster's georeference, the paper of the layer's area,
  // the raster of the view, and the screen. The first source layer is enough to place it, and the
  // array is held until the function returns.
  std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
  auto* raster = sources && sources->GetCount() ? dynamic_cast<TYRNRasterLayer*>((*sources)[0]) : nullptr;
  TYRNWUXView* view = ViewerWindow() ? ViewerWindow()->GetView() : nullptr;
  if (!raster || !view || !view->GetPixmap()) return false;
  double gx = 0, gy = 0, x = 0, y = 0, vx = 0, vy = 0;
  raster->GetFileGeorefRef()->RasterToGeoref(px, py, &gx, &gy);
  layer->GetArea()->GeorefToPaper(gx, gy, &x, &y);
  view->MapToRaster(x, y, &vx, &vy);
  // The fraction is dropped here, so 123.8 becomes 123. Callers pass the centre of a pixel, such
  // as 10.5, so that this does not carry the point over an edge.
  NWPoint p{static_cast<int>(vx), static_cast<int>(vy)};
  if (!NWClientToScreen(static_cast<NWHWND>(view->GetPixmap()->GetNTVElement()), &p)) return false;
  *at = p;
  return true;
}

// A read that brings nothing gives 0xFFFFFFFF, so the caller has a number to compare and print in
// either case.
uint32_t PixelAt(const Person& p, NWPoint at) {
  const std::vector<uint32_t> one = p.Pixels(at.x, at.y, 1, 1);
  return one.empty() ? 0xFFFFFFFFu : one[0];
}

TEST(ImageLayerPanelOnX, ARangeTypedIntoAGreyLayersTransparencyShowsTheBackgroundThroughItsPixels) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("halves.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> pixels = Pixels();
    int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &channel);
    // Closed before the program starts, because the program opens the same file by its path.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    // A grey layer is also a TYRNMapRGBLayer, so this makes sure that the single-gun form is under
    // test, the one whose only transparency gun is number 0.
    ASSERT_TRUE(layer->IsGreyLayer());
    // Screen positions are worked out from the view below, so its window must exist at the server
    // and its raster size must be final first.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    // The description becomes part of the window's title, so it is set before the panel opens. The
    // rest of the title comes from the same lookup in the program's language, giving "Layer
    // Properties: Halves" where the default text is used.
    layer->SetDescription("Halves");
    const std::string title = std::string(NLSLookup("@LayerPropertiesTitle:Layer Properties:")) + " Halves";

    // In this block the calls on widgets and on the layer go through OnProgram or OnProgramOr,
    // while the person's clicks, keys and pixel reads are made directly. New steps should keep to
    // that split.
    screenperson::WithPerson([&](const Person& p) {
      NWPoint inside{}, outside{}, background{};
      // Column -3.5 lies left of the image, where only the view's background shows. The three
      // points are computed once and used to the end, so nothing in between may move or zoom the
      // view.
      const bool placed = screenperson::OnProgram([&] {
        return OnScreen(layer, 10.5, 15.5, &inside) && OnScreen(layer, 30.5, 15.5, &outside) &&
               OnScreen(layer, -3.5, 15.5, &background);
      });
      EXPECT_TRUE(placed);
      // Read before the panel opens, so that these are the colours of the view without any
      // transparent range.
      const uint32_t before = PixelAt(p, inside), kept = PixelAt(p, outside), paper = PixelAt(p, background);
      EXPECT_NE(before, paper) << "the image does not show";

      auto* panel = screenperson::OnProgram([&] {
        TYRNMapLayerPropertiesPanel* opened = OpenMapLayerProperties(layer, nullptr);
        // The field and the check box are clicked at their place on the screen, so their page must
        // be the one in front.
        if (opened) opened->SelectTab("DisplayTabA");
        return opened;
      });
      ASSERT_NE(panel, nullptr);
      EXPECT_NE(p.WaitForWindow(title).xid, 0u) << title;
      // The server may know the window before it has come to rest, and the widget positions read
      // next must still hold when they are clicked.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      NWPoint field{}, box{}, apply{};
      const bool found = screenperson::OnProgram([&] {
        WUXWindow* window = panel->GetWindow();
        return Middle(Find(window, "TransparencyValueTF_Red"), &field) &&
               Middle(Find(window, "TransparencyCheckBox"), &box) && Middle(Find(window, "PropApplyB"), &apply);
      });
      ASSERT_TRUE(found) << "the Display page's widgets are not on the screen";
      p.Click(box.x, box.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            // When the program gives no answer the fallback false counts as not pressed, and the
            // wait simply asks again until its five seconds are over.
            return screenperson::OnProgramOr(
                [&] {
                  return panel->GetWindow() &&
                         dynamic_cast<WUXCheckBox*>(Find(panel->GetWindow(), "TransparencyCheckBox"))->GetPressed();
                },
                false);
          },
          std::chrono::seconds(5)));
      // The keys go where the server puts the focus, which follows the
      // click a little later: a person looks and types again.
      const auto typed = [&] {
        return screenperson::OnProgramOr(
            [&] {
              auto* text = dynamic_cast<WUXTextField*>(Find(panel->GetWindow(), "TransparencyValueTF_Red"));
              // The text is taken from the native field, since that is where the person's keys
              // arrive. HeapText frees the copy.
              HeapText native(text ? text->GetNTVText() : nullptr);
              return native && std::string(native.get()) == "3:12";
            },
            false);
      };
      // Stops as soon as the field holds the range. Three failed attempts spend up to 2.5 seconds
      // each in the pause and the wait.
      for (int attempt = 0; attempt < 3 && !typed(); ++attempt) {
        p.Click(field.x, field.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        p.Key(XK_End);
        // Eight is more than the four characters of "3:12", so what an earlier attempt left is
        // gone before typing again; a leftover "3:" would otherwise give "3:3:12".
        for (int i = 0; i < 8; ++i) p.Key(XK_BackSpace);
        p.Type("3:12");
        Person::WaitUntil(typed, std::chrono::seconds(2));
      }
      EXPECT_TRUE(typed()) << "the field did not take the keys";
      p.Click(apply.x, apply.y);
      // Both parts of the Apply have to arrive: the range as typed and the setup switched on,
      // which stands for the pressed box.
      const bool applied = Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(0));
                  HeapText text(setup ? setup->GetRangeText() : nullptr);
                  return setup && setup->IsVisible() && text && std::string(text.get()) == "3:12";
                },
                false);
          },
          std::chrono::seconds(10));
      // Collected whether or not the range arrived, for the message below. Field, native and layer
      // text side by side show at which step the value was lost; visible is -1 when there is no
      // setup.
      const std::string state = screenperson::OnProgramOr(
          [&] {
            auto* typed = dynamic_cast<WUXTextField*>(Find(panel->GetWindow(), "TransparencyValueTF_Red"));
            HeapText native(typed ? typed->GetNTVText() : nullptr);
            auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(0));
            HeapText text(setup ? setup->GetRangeText() : nullptr);
            return std::string("field \"") + (typed ? typed->GetText() : "?") + "\" native \"" +
                   (native ? native.get() : "") + "\" layer \"" + (text ? text.get() : "") + "\" visible " +
                   std::to_string(setup ? setup->IsVisible() : -1);
          },
          std::string("no answer"));
      EXPECT_TRUE(applied) << "the typed range did not reach the layer: " << state;
      // The view is redrawn some time after the layer changes, so both points are read again at
      // each try until their colours agree.
      EXPECT_TRUE(
          Person::WaitUntil([&] { return PixelAt(p, inside) == PixelAt(p, background); }, std::chrono::seconds(10)))
          << std::hex << "inside " << PixelAt(p, inside) << " background " << PixelAt(p, background);
      // The right half holds 100, which lies outside 3 to 12, so its colour must be the one read
      // before the panel opened.
      EXPECT_EQ(PixelAt(p, outside), kept) << "a pixel outside the range changed";
      screenperson::OnProgram([&] { panel->DestroyNow(); });
    });
  });
}

}  // namespace

}  // namespace imagelayerpanelonx_test
