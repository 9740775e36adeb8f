// Showing the start-up image from its icon path, keeping it in front on a timer, and closing it on time or on a
// click.
#include "cv/shell/splash.h"

#include <cstdint>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "gearkit/legacylayer.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// Shows one start-up window at a time and holds its state in file-level pointers shared by the
// functions below. ShowSplashScreen loads the image, builds the window with a pixmap in it, and
// sends the first delayed event. From then on the dispatcher drives everything: expose events draw
// the image, and each tick raises the window and either arms the next tick or closes it. A tick
// past the end time and a click both lead to CloseSplash, which resets the state.
static_assert(sizeof(intptr_t) >= sizeof(int64_t), "the end time travels as callback data");

char* gOverride = nullptr;
WUXImage* gImage = nullptr;
WUXWindow* gWindow = nullptr;
SplashImageLoader gLoader = nullptr;

enum { kInformationDialog = 1 };

WUXImage* FromIconPath(const char* name) { return WUXPrepareIcon(name, nullptr); }

int64_t NowSeconds() {
  char text[64];
  return std::atoll(IMPTime(text, 14));
}

void TimerCB(XOMEvent* event);

// Either way of closing ends here, so the image goes exactly once and no
// tick is left for the window that is going.
void CloseSplash(WUXWindow* window) {
  if (window != gWindow) return;
  // Cleared before the teardown, so a nested or repeated call fails the test above and cannot
  // delete the image twice.
  gWindow = nullptr;
  window->RemoveCallback(WUXFakeInvokeEvent::Code, TimerCB, EvAny, nullptr, nullptr);
  DestroyMatchingEvents(EvAny, WUXFakeInvokeEvent::Code, window, nullptr, nullptr, nullptr);
  window->Popdown();
  delete gImage;
  gImage = nullptr;
  window->Destroy();
}

void TimerCB(XOMEvent* event) {
  auto* window = static_cast<WUXWindow*>(event->GetTarget());
  if (window != gWindow) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  const auto end = static_cast<int64_t>(reinterpret_cast<intptr_t>(event->GetUserData()));
  // One event is pending per round, since each tick sends its own successor. With an end of 1005,
  // a tick at 1004 sends another and one at 1005 closes the window.
  if (NowSeconds() < end)
    window->SendDelayedEvent(new WUXFakeInvokeEvent, 0.5);
  else
    CloseSplash(window);
}

void ExposeCB(XOMEvent* event) {
  auto* pixmap = static_cast<WUXPixmap*>(event->GetSource());
  // The image is null once CloseSplash has deleted it, so a late expose draws nothing.
  if (!gImage || !pixmap) return;
  WUXDrawContext context(pixmap, wuxEnd);
  context.DrawImage(gImage, 0, 0, 0, 0, gImage->GetXSize(), gImage->GetYSize());
}

void ClickCB(XOMEvent* event) { CloseSplash(static_cast<WUXWindow*>(event->GetTarget())); }

}  // namespace

// The answer is this module's own copy: the next call frees it, so callers must not free it or
// hold on to it.
const char* SetSplashImage(const char* name) {
  std::free(gOverride);
  gOverride = name ? _HString(name) : nullptr;
  return gOverride;
}

SplashImageLoader SetSplashImageLoader(SplashImageLoader loader) {
  SplashImageLoader former = gLoader;
  gLoader = loader;
  return former;
}

void ShowSplashScreen(const char* defaultName, int seconds) {
  const char* name = gOverride ? gOverride : defaultName;
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!name || !display) return;
  // One splash at a time: a second request leaves the first as it is.
  if (gWindow) return;
  // The splash takes ownership of whatever the loader returns, because CloseSplash deletes it.
  WUXImage* image = (gLoader ? gLoader : FromIconPath)(name);
  if (!image) {
    if (GetDebugMode() != 0) {
      char* text = HSPrintf(NLSLookup("@SplashErrorMessage:Image %s not found for start up screen."), name);
      display->PopupDialog(kInformationDialog, "@SplashErrorTitle:Start Up Screen", text, "@@OK", 1);
      std::free(text);
    }
    return;
  }
  gImage = image;
  const int width = image->GetXSize(), height = image->GetYSize();
  // Centres the window: a 400 x 300 image on a 1920 x 1080 display lands at 760, 390.
  const int x = (display->GetXSize() - width) / 2, y = (display->GetYSize() - height) / 2;
  gWindow = new WUXWindow(display, "SplashWin", wuxTitle, "@@Welcome", wuxWindowStyle, 1, wuxXOff, x, wuxYOff, y,
                          wuxXSize, width, wuxYSize, height, wuxMargin, 0, wuxEnd);
  const int64_t end = NowSeconds() + seconds;
  gWindow->AddCallback(WUXFakeInvokeEvent::Code, TimerCB, EvLow, gWindow,
                       reinterpret_cast<void*>(static_cast<intptr_t>(end)));
  auto* pixmap = new WUXPixmap(gWindow, "SplashP", wuxXOff, 0, wuxYOff, 0, wuxXSize, width, wuxYSize, height, wuxEnd);
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, nullptr, nullptr);
  pixmap->AddCallback(WUXButtonPressEvent::Code, ClickCB, EvImmediate, gWindow, nullptr);
  gWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
  gWindow->SendDelayedEvent(new WUXFakeInvokeEvent, 0.5);
}
