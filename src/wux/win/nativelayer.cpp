// The element model reaches the native layer through seams that this file
// fills; the start entry installs them.
#include <thread>

#include "base/low/displaywidth.h"
#include "base/low/utilities.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "wux/element.h"
#include "wux/scrollbar.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/wingdi.h"
#include "wux/win/winmain.h"
#include "wux/win/winopengl.h"
#include "wux/win/winpixmap.h"
#include "wux/win/winpopup.h"
#include "wux/win/winspin.h"
#include "wux/win/winwindow.h"

namespace {

void MeasureText(WUXElement* element, const char* text, WUXFont font, int* width, int* height) {
  WINTextExtent(element, font, text, width, height);
}

int ScrollBarThickness(int orientation) {
  return NWGetSystemMetrics(orientation == WUXOVertical ? NW_SM_CXVSCROLL : NW_SM_CYHSCROLL);
}

std::thread::id gGuiThread;

// On the GUI thread a sleep waits on the window server's connection and
// on the descriptors the loop serves, so that input on any of them ends it
// at once; other threads never touch the window layer, and on the headless
// screen only the watched descriptors can end it.
void SleepUntilInput(int microseconds) {
  if (std::this_thread::get_id() != gGuiThread) return DefaultUSleepHook(microseconds);
  // Sends what is still to be sent and tells of messages already read.
  const int waiting = NWWaitMessage(0);
  if (waiting > 0) return;
  if (waiting < 0 || IMPSleepUntilInput(microseconds, NWInputDescriptor()) < 0) DefaultUSleepHook(microseconds);
}

// The display's horizontal resolution for the library's drivers, asked on
// an information context; only the GUI thread may use the window layer.
int AskDisplayWidth() {
  if (std::this_thread::get_id() != gGuiThread) return 0;
  NWHDC ic = NWCreateIC("DISPLAY");
  if (!ic) return 0;
  const int width = NWGetDeviceCaps(ic, NW_HORZRES);
  NWDeleteDC(ic);
  return width;
}

}  // namespace

void WINInstallNativeLayer() {
  gGuiThread = std::this_thread::get_id();
  InstallUSleepHook(SleepUntilInput);
  IMPSetDisplayWidthHook(AskDisplayWidth);
  WUXSetStringMeasurer(MeasureText);
  WUXSetScrollBarThickness(ScrollBarThickness);
  WINInstallDisplayHooks();
  WINInstallWindowHooks();
  WINInstallDrawContextHooks();
  WINInstallPixmapHooks();
  WINInstallOpenGLTwins();
  WINInstallPopupNative();
  WINInstallButtonHooks();
  WINSetClassProcedure("WUX_SPINBUTTON", WINSpinButtonProc);
}
