// The add-layer wizard driven by a person at the X server: chosen from the
// viewer's Map menu, a grey-level kind, a channel line and Finish put that
// channel on the view, as the server shows it.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "elementsearch.h"
#include "gearkit/wuutil.h"
#include "layerpanelfixture.h"
#include "onscreen.h"
#include "programstart.h"
#include "screenmenus.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace addlayerwizardonx_test {

namespace {

using layerpanelfixture::Find;
using onscreen::LineMiddle;
using onscreen::Middle;
using onscreen::OnView;
using onscreen::PixelAt;
using screenperson::Person;

// The halves meet at column kWidth / 2 = 20, so the two places probed later, at 10.5 and 30.5, lie
// well inside the left and the right half and not near the edge between them.
const int kWidth = 40, kHeight = 30;

// Channel 1 dark on the left and bright on the right, channel 2 the other
// way round.
std::vector<uint8_t> Halves(bool brightLeft) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  // Comparing the side with brightLeft picks the value for both layouts. With brightLeft false,
  // column 0 gives true == false and gets 5, while column 30 gives false == false and gets 100.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<size_t>(y) * kWidth + x] = (x < kWidth / 2) == brightLeft ? 100 : 5;
  return pixels;
}

// Equal red, green and blue bytes are what make a pixel grey, and only then does the single byte
// that Level reads stand for the whole colour.
bool IsGrey(uint32_t c) { return ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF); }
// Looks at the lowest byte alone, so callers check IsGrey first.
int Level(uint32_t c) { return static_cast<int>(c & 0xFF); }

// Clicks the element and waits until the program has taken the click.
template <class Taken>
bool ClickUntil(const Person& p, const std::function<bool(NWPoint*)>& place, Taken taken) {
  // The place is worked out anew for each attempt, since a window may have moved since the last
  // click. With three attempts of up to five seconds each, a click that never takes effect fails
  // after about fifteen seconds.
  for (int attempt = 0; attempt < 3; ++attempt) {
    NWPoint at{};
    // A place that cannot be found ends the whole call without another attempt, so the element
    // must already be there when ClickUntil is called.
    if (!screenperson::OnProgramOr([&] { return place(&at); }, false)) return false;
    p.Click(at.x, at.y);
    if (Person::WaitUntil([&] { return screenperson::OnProgramOr(taken, false); }, std::chrono::seconds(5)))
      return true;
  }
  return false;
}

TEST(AddLayerWizardOnX, FinishPutsTheChosenChannelOnTheView) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("halves.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 2, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    for (int channel = 1; channel <= 2; ++channel) {
      // Channel 2 is the one bright on the left. Choosing channel 1 in the wizard by mistake would
      // therefore show the halves the wrong way round and fail the final check.
      std::vector<uint8_t> pixels = Halves(channel == 2);
      GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &channel);
    }
    // The file is closed before the program starts, so that the program opens a finished raster.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    // Places on the view mean something only once the native window exists and the raster size is
    // no longer pending. Measuring earlier could give positions that shift before the click.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    TYRNMapArea* area = layer->GetArea();
    // Taken before the wizard runs, so that Finish can be checked as exactly one layer more,
    // whatever the area held at the start.
    const int layersBefore = area->GetLayerCount();
    const std::string title = NLSLookup("@ADDLYRWIZT:Add Layer Wizard");

    screenperson::WithPerson([&](const Person& p) {
      NWPoint left{}, right{};
      ASSERT_TRUE(screenperson::OnProgram(
          [&] { return OnView(layer, 10.5, 15.5, &left) && OnView(layer, 30.5, 15.5, &right); }));
      // The colour at the left place before the wizard, compared at the very end to show that the
      // view really changed.
      const uint32_t leftBefore = PixelAt(p, left);

      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Map", NLSLookup("@AddLayer:Add Layer...")));
      ASSERT_NE(p.WaitForWindow(title).xid, 0u) << title;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));

      // The window is looked up by name on every call instead of being kept, because Finish
      // destroys it. A null result is also how the last step knows that the wizard has gone.
      const auto wizardWindow = [] {
        return dynamic_cast<WUXWindow*>(FindBelow(GetTKVApp()->GetDisplay(), "wizardW"));
      };
      const auto element = [&](const char* name) {
        WUXWindow* window = wizardWindow();
        return window ? Find(window, name) : nullptr;
      };
      // Grayscale, then Next.
      ASSERT_TRUE(ClickUntil(
          p,
          [&](NWPoint* where) {
            auto* types = dynamic_cast<WUXRadioManager*>(element("ADDLYRSelecTypeRM"));
            // The buttons are told apart by position only. Requiring exactly five of them makes
            // the test fail, and not click another kind, if the list of kinds changes.
            return types && types->GetRadioButtons().GetCount() == 5 && Middle(types->GetRadioButtons()[2], where);
          },
          [&] {
            auto* types = dynamic_cast<WUXRadioManager*>(element("ADDLYRSelecTypeRM"));
            return types && types->GetSelection() == 2;
          }))
          << "the Grayscale choice did not take the click";
      ASSERT_TRUE(ClickUntil(
          p, [&](NWPoint* where) { return Middle(element("NextB"), where); },
          [&] {
            // The page counts as shown when its list is visible and holds two lines, one for each
            // channel of the file.
            WUXElement* list = element("AddLyrChannel1LSTM");
            return list && list->IsVisible() && CountStringList(static_cast<WUXList*>(list)->GetList()) == 2;
          }))
          << "Next did not show the channels";
      // The second channel's line, then Finish.
      ASSERT_TRUE(ClickUntil(
          p,
          [&](NWPoint* where) { return LineMiddle(dynamic_cast<WUXList*>(element("AddLyrChannel1LSTM")), 1, where); },
          [&] {
            WUXElement* finish = element("FinishB");
            return finish && finish->IsSensitive();
          }))
          << "the channel's line did not enable Finish";
      ASSERT_TRUE(ClickUntil(
          p, [&](NWPoint* where) { return Middle(element("FinishB"), where); },
          [&] { return !wizardWindow() && area->GetLayerCount() == layersBefore + 1; }))
          << "Finish did not add the layer";
      // The new layer shows channel 2: bright on the left, dark on the right.
      // The view may have moved onto the new layer: the places are found
      // again.
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            // Both places are written again on each round, so the pixels read below and the
            // failure message use the latest positions.
            if (!screenperson::OnProgramOr(
                    [&] { return OnView(layer, 10.5, 15.5, &left) && OnView(layer, 30.5, 15.5, &right); }, false))
              return false;
            const uint32_t l = PixelAt(p, left), r = PixelAt(p, right);
            // With the raw values channel 2 gives 100 > 5 + 64 on these places, whereas channel 1
            // would give 5 on the left and 100 on the right and fail.
            return IsGrey(l) && IsGrey(r) && Level(l) > Level(r) + 64;
          },
          std::chrono::seconds(10)))
          << std::hex << "left " << PixelAt(p, left) << " right " << PixelAt(p, right) << std::dec << " at " << left.x
          << "," << left.y << " windows: " << [&] {
               // Runs only when the expectation fails, listing every window the person sees, so
               // that one covering the view shows up in the message.
               std::string titles;
               for (const screenperson::Shown& s : p.Windows())
                 titles += "[" + s.title + " " + std::to_string(s.x) + "," + std::to_string(s.y) + " " +
                           std::to_string(s.width) + "x" + std::to_string(s.height) + "]";
               return titles;
             }();
      EXPECT_NE(PixelAt(p, left), leftBefore);
    });
  });
}

}  // namespace

}  // namespace addlayerwizardonx_test
