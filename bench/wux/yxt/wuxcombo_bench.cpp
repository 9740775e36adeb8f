// A combo box given 10^4 entries and dropped once (its list rebuilt, laid
// out and its first 10 rows painted) against the native list box filled
// with the same strings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/list.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtpopuplist.h"

namespace wuxcombo_bench {

namespace {

// Measures how long a list of kEntries strings takes to reach the screen, through the combo box
// and through the native list. Both cases build a Scene, add their own widget to its window and
// only then call Show, so the widget is there when the window pops up. The message pumping sits
// inside the timed loops, so the work it triggers counts too.
const int kEntries = 10000;

class Scene {
 public:
  Scene() {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxXSize, 400,
                           wuxYSize, 300, wuxEnd);
    for (int i = 0; i < kEntries; ++i) texts.push_back("Entry " + std::to_string(i));
    // Taken only once texts is full: a later push_back could move the strings and leave these
    // pointers dangling.
    for (std::string& t : texts) list.push_back(&t[0]);
    list.push_back(nullptr);
  }
  ~Scene() {
    window->DestroyNow();
    delete display;
  }
  void Show() {
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
  }
  WUXDisplay* display;
  WUXWindow* window;
  std::vector<std::string> texts;
  // Borrowed pointers into texts, closed by a null entry, so 10,001 in all; texts must stay
  // unchanged while they are in use.
  std::vector<char*> list;
};

void BM_ComboSetListAndDrop(benchmark::State& state) {
  Scene scene;
  auto* combo = new YXTComboBox(scene.window, "Combo", wuxXOff, 10, wuxYOff, 10, wuxXSize, 200, wuxYSize, 22, wuxEnd);
  scene.Show();
  for (auto _ : state) {
    combo->SetList(0, wuxStringList, scene.list.data(), wuxEnd);
    combo->ButtonPressed();
    NWTestPumpUntilIdle(1000);
    // Closes the list again so that each pass starts with it down and pays for a full drop.
    combo->GetDropList()->Popdown();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ComboSetListAndDrop)->Unit(benchmark::kMillisecond);

// The reference: the native list box filled with the same strings.
void BM_NativeListFill(benchmark::State& state) {
  Scene scene;
  auto* box =
      new WUXList(scene.window, "List", wuxHeightInChars, 10, wuxWidthInChars, 20, wuxXOff, 10, wuxYOff, 10, wuxEnd);
  scene.Show();
  for (auto _ : state) {
    box->SetList(0, wuxStringList, scene.list.data(), wuxEnd);
    NWTestPumpUntilIdle(1000);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_NativeListFill)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxcombo_bench
