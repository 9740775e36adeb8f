// The export formats' shared parts (their options area, the export print view they feed) and the Illustrator
// export.
#include "cv/printing/exportformats.h"

#include "base/omxrst/devices.h"
#include "cv/app/tkvapp.h"
#include "cv/printing/printview.h"
#include "cv/viewer/viewwindow.h"
#include "wux/parent.h"

// Creates each format's options area and, for formats drawn through an output device, the print
// view that feeds it. The Illustrator export makes a new print view of the window's map, opens the
// device on that view's device handle, lets the view draw and closes the device. The latest print
// view stays with the format, so that Cancel can reach it and the destructor can destroy it.
TKVExportFormat::TKVExportFormat(WUXParent* manager, const char* name) {
  // Resizable: the manager widens a narrow one to its own width.
  if (manager) area = new WUXArea(manager, name, wuxResizable, 3, wuxEnd);
}

TKVExportFormat::~TKVExportFormat() {
  if (area) area->DestroyNow();
}

void TKVExportFormat::Show(int visible) {
  if (area) area->SetVisible(visible);
}

TKVExportMapFormat::TKVExportMapFormat(WUXParent* manager, const char* name, TYRNViewWindow* window)
    : TKVExportFormat(manager, name), window(window) {}

TKVExportOMXDevice::TKVExportOMXDevice(WUXParent* manager, const char* name, TYRNViewWindow* window)
    : TKVExportMapFormat(manager, name, window) {}

TKVExportOMXDevice::~TKVExportOMXDevice() {
  if (printView) printView->DestroyNow();
}

TYRNExportPrintView* TKVExportOMXDevice::NewPrintView() {
  TYRNViewWindow* window = GetViewWindow();
  // Without a window or a map no view is made, and the former one stays in printView.
  if (!window || !window->GetMap()) return nullptr;
  printView = new TYRNExportPrintView(window, "EXPORT", window->GetMap());
  return printView;
}

void TKVExportOMXDevice::Cancel() {
  if (printView) printView->CancelTask();
}

TKVExportEPS::TKVExportEPS(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportOMXDevice(manager, "TKVExportEPS", window) {}

int TKVExportEPS::Export(const char* fileName) {
  TYRNExportPrintView* view = NewPrintView();
  if (!view || !fileName) return 0;
  TKVApp* app = GetTKVApp();
  if (app) app->SetCursor(1, 0);
  int drawn = 0;
  if (OMXOpenDevice(view->GetVDS(), "AI88", fileName, view->GetPaperRect())) {
    // The device is closed whatever Export answers; a device that does not open leaves the result
    // at 0.
    drawn = view->Export();
    OMXCloseDevice(view->GetVDS());
  }
  if (app) app->SetCursor(0, 0);
  return drawn;
}
