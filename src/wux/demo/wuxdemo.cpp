// wuxdemo: a window of the toolkit to look at. Titled areas laid out as a
// grid, and a full-width action area below them; later widgets join them
// here. "wuxdemo --screenshot FILE" writes the window's picture once the
// loop is first idle and ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/utilities.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace {

bool gClosed = false;

void OnCloseRequest(XOMEvent*) { gClosed = true; }

int Usage() {
  fprintf(stderr, "usage: wuxdemo [--screenshot FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    else return Usage();
  }
  int wargc = 0;
  char** wargv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "", NW_SW_SHOWNORMAL, &wargc, &wargv);
  auto* display = new WUXDisplay("wuxdemo", wuxEnd);

  auto* window = new WUXWindow(display, "Demo", wuxText, "Toolkit demo", wuxXOff, 40, wuxYOff, 40,
                               wuxPopdownWindow, 0, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, OnCloseRequest, EvImmediate, window, nullptr);
  const char* titles[] = {"Files", "View", "Layers", "Tools"};
  WUXArea* areas[4];
  for (int i = 0; i < 4; ++i)
    areas[i] = new WUXArea(window, titles[i], wuxTitle, titles[i], wuxXSize, 220, wuxYSize, 120, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 1, 1, wuxElement, areas[0], wuxElement, areas[1], wuxElement, areas[2],
                 wuxElement, areas[3], wuxEnd);
  const int left = areas[0]->GetXOff();
  const int right = areas[1]->GetXOff() + areas[1]->GetXSize();
  const int below = areas[2]->GetYOff() + areas[2]->GetYSize() + display->GetIndent();
  new WUXArea(window, "Actions", wuxTitle, "Actions", wuxXOff, left, wuxYOff, below, wuxXSize, right - left,
              wuxYSize, 50, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));

  int status = 0;
  while (!gClosed) {
    if (WUXProcessEvent()) continue;
    if (screenshot) {
      auto* hwnd = static_cast<NWHWND>(window->GetNTVElement());
      if (!NWTestWritePNG(hwnd, screenshot)) {
        fprintf(stderr, "wuxdemo: cannot write %s\n", screenshot);
        status = 1;
      }
      break;
    }
    USleep(20000);
  }
  delete display;
  return status;
}
