// The cube viewer's image export: the display drawn once more and its
// pixels written as a three-channel 8-bit file of the chosen format.
#include "cv/printing/cubeexport.h"

#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cv/printing/exportformats.h"
#include "cv/printing/exportpanel.h"
#include "cv/rastertools/cubeviewer.h"
#include "wux/events.h"
#include "wux/glpixmap.h"
#include "wux/image.h"
#include "wux/window.h"

namespace {

enum { kJpegFormat = 26 };

// One file kind of the view; TIFF is written by a plug-in the system does
// not carry, and says so.
class TKVExportCubeView : public TKVExportFormat {
 public:
  TKVExportCubeView(WUXParent* manager, const char* name, TYRNCubeViewer* viewer, int format, const char* extension,
                    const char* description)
      : TKVExportFormat(manager, name),
        viewer(viewer),
        format(format),
        extension(extension),
        description(description) {}
  const char* GetClassName() const override { return "TKVExportCubeView"; }
  const char* GetExtension() override { return extension; }
  const char* GetDescription() override { return description; }
  int Export(const char* fileName) override;

 private:
  TYRNCubeViewer* viewer;
  int format;
  const char* extension;
  const char* description;
};

int TKVExportCubeView::Export(const char* fileName) {
  if (format < 0) {
    IMPError(-1, IMP_WARNING,
             NLSLookup("@TKVExport-NoTIFF:Unable to find TIFF support shared libraries (%s).\n  Open of %s failed.\n"),
             "TIFF", fileName ? fileName : "");
    return 0;
  }
  WUXGLPixmap* display = viewer ? viewer->GetDisplayPixmap() : nullptr;
  if (!display || !display->IsRealized() || !fileName) return 0;
  viewer->Draw();
  const int w = display->GetXSize(), h = display->GetYSize();
  std::unique_ptr<WUXImage> image(display->GetImage(WUXImagePacked, 0, 0, w, h));
  if (!image || w <= 0 || h <= 0) return 0;
  const size_t pixels = static_cast<size_t>(w) * h;
  std::vector<uint8_t> interleaved(pixels * 3);
  const uint8_t* planes[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) interleaved[i * 3 + c] = planes[c][i];
  return IMPTrapCallHere([&] {
    FILE* fp = GDBCreate(format, fileName, w, h, 3, GDB_CHAN_8U, format == kJpegFormat ? "75" : "");
    if (!fp) return;
    const int channels[3] = {1, 2, 3};
    GDBByteChanIO(fp, 1, 0, 0, w, h, interleaved.data(), w, h, 3, channels);
    GDBClose(fp);
  });
}

void AddCubeFormats(TKVExportManager* manager, void* data) {
  auto* viewer = static_cast<TYRNCubeViewer*>(data);
  manager->AddFormat(new TKVExportCubeView(manager, "TKVExportBITMAP", viewer, GDB_FORMAT_BMP, "bmp",
                                           "@TKVExport-BITMAP:OS/2 or Windows Bitmap (bmp)"));
  manager->AddFormat(
      new TKVExportCubeView(manager, "TKVExportJPEG", viewer, kJpegFormat, "jpg", "@TKVExport-JPEG:JPEG"));
  manager->AddFormat(new TKVExportCubeView(manager, "TKVExportTIFF", viewer, -1, "tif", "@@TIFF"));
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
