// The element model reaches the native layer through seams that this file
// fills; the start entry installs them.
#include "wux/element.h"
#include "wux/win/wincontrols.h"
#include "wux/win/windisplay.h"
#include "wux/win/wingdi.h"
#include "wux/win/winpixmap.h"
#include "wux/win/winwindow.h"
#include "wux/win/winmain.h"

namespace {

void MeasureText(WUXElement* element, const char* text, WUXFont font, int* width, int* height) {
  WINTextExtent(element, font, text, width, height);
}

}  // namespace

void WINInstallNativeLayer() {
  WUXSetStringMeasurer(MeasureText);
  WINInstallDisplayNative();
  WINInstallWindowNative();
  WINInstallDrawContextNative();
  WINInstallPixmapNative();
}
