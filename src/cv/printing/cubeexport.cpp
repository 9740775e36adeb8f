// The cube viewer's image export: the export panel with the formats of
// its OpenGL view.
#include "cv/printing/cubeexport.h"

#include "base/low/nls.h"
#include "cubekit/glviewer.h"
#include "cv/printing/exportpanel.h"
#include "cv/printing/glexport.h"
#include "cv/rastertools/cubeviewer.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// The cube's 3-D view and its pixmap, in the order the menu lists them.
void AddCubeFormats(TKVExportManager* manager, void* data) {
  auto* viewer = static_cast<TYRNCubeViewer*>(data);
  GLViewer* view = viewer->GetViewer();
  WUXGLPixmap* pixmap = viewer->GetDisplayPixmap();
  manager->AddFormat(new TKVExportGLBMP(manager, view, pixmap));
  manager->AddFormat(new TKVExportGLJPEG(manager, view, pixmap));
  manager->AddFormat(new TKVExportGLTIFF(manager, view, pixmap));
}

TKVExportPanel* gOpen = nullptr;

void PanelDownCB(XOMEvent* event) {
  auto* panel = static_cast<TKVExportPanel*>(event->GetUserData());
  if (gOpen == panel) gOpen = nullptr;
  if (panel) panel->Destroy();
}

}  // namespace

void TKVOpenCubeExportPanel(TYRNCubeViewer* viewer, WUXParent* parent) {
  if (!viewer) return;
  auto* panel = new TKVExportPanel(parent, NLSLookup("@TKVExport-ExportImage:Export Image"), AddCubeFormats, viewer);
  panel->AddCallback(WUXPopdownEvent::Code, PanelDownCB, EvLow, nullptr, panel);
  gOpen = panel;
  panel->GetWindow()->Popup(1, static_cast<const WUXArray*>(nullptr));
  panel->GetManager()->SelectFormat();
}

TKVExportPanel* TKVCubeExportPanel() { return gOpen; }
