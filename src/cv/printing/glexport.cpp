// The OpenGL view formats: their panels and estimates, and the export that
// redraws the view into its pixmap, reads the pixels back and writes them
// through the data access layer.
#include "cv/printing/glexport.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cubekit/glviewer.h"
#include "cv/printing/rasterexport.h"
#include "wux/events.h"
#include "wux/glpixmap.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/opengl.h"
#include "wux/parent.h"

namespace {

// Offers an OpenGL view as an image file, with an options panel and a size estimate for each kind.
// The bitmap and JPEG formats share ExportView, which draws the view into its pixmap, reads the
// colour planes back, interleaves them and writes three channels to a new file. The view's
// viewport is borrowed for this and put back before the file is written. Estimates are worked out
// from the pixmap size and the options, and come anew when an option changes.
enum { kTiffFormat = 7, kJpegFormat = 26 };

void ShowEstimate(WUXLabel* label, double megabytes) {
  char text[64];
  // The text is formatted by the raster formats' helper, so the estimates read alike across the
  // formats.
  TKVExportRaster::FormatEstimate(megabytes, text, sizeof text);
  if (label) label->SetText(text, 0);
}

// Each side becomes a double before the product: 50000 by 50000 is 2500000000, more than a 32-bit
// int holds.
double Pixels(int width, int height) { return double(width) * double(height); }

// The "Workspace Needed" pair below whatever the panel holds above it.
WUXLabel* BuildWorkspaceRow(WUXArea* area, WUXElement* above) {
  auto* workspace = new WUXLabel(area, "ExportWorkspaceL", wuxText, "@TKVExport-Workspace:Workspace\nNeeded  ", wuxEnd);
  auto* estimate = new WUXLabel(area, "ExportWorkspaceLFileSizeL", wuxText, "", wuxWidthInChars, 10, wuxEnd);
  // With nothing above, as in the bitmap panel, the row keeps the area's default position.
  if (above) workspace->Place(wuxTopAttach, above, wuxEnd);
  estimate->Place(wuxLeftAttach, workspace, wuxEnd);
  if (above) estimate->Place(wuxTopAttach, above, wuxEnd);
  return estimate;
}

WUXLabel* CompressionLabel(WUXArea* area) {
  return new WUXLabel(area, "ExportCompressL", wuxText, "@TKVExport-Compression:Compression: ", wuxEnd);
}

void EstimateCB(XOMEvent* event) {
  // The cast checks the target's real type, so an event aimed at anything else is ignored.
  if (auto* format = dynamic_cast<TKVExportFormat*>(event->GetTarget())) format->UpdateEstimate();
}
void QualityCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportGLJPEG*>(event->GetTarget())) format->CheckQuality();
}

// The view drawn into the whole pixmap on a transparent black ground and
// the pixels written as red, green and blue channels; the view keeps its
// own viewport and is drawn again on screen afterwards.
int ExportView(const TKVGLViewSource& source, int format, const char* options, const char* fileName) {
  GLViewer* view = source.view;
  WUXGLPixmap* pixmap = source.pixmap;
  const int width = source.width, height = source.height;
  if (!fileName || !*fileName) return 0;
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  // The pixmap must be realized, since its context is made current and drawn into below.
  if (!gl || !view || !pixmap || !pixmap->IsRealized()) {
    IMPError(-1, IMP_WARNING, NLSLookup("@TKVExport-NoOpenGL:OpenGL is not available.\n  Export to %s failed.\n"),
             fileName);
    return 0;
  }
  WUXImage* read = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  // Saved before the trapped drawing, so that the old viewport can be put back even when the
  // drawing fails part way.
  view->GetViewport(&x, &y, &w, &h);
  IMPTrapCallHere([&] {
    pixmap->MakeCurrent();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The viewport covers the whole pixmap, so that the drawing fills the rectangle read back
    // below.
    view->SetViewport(0, 0, width, height);
    view->Display();
    // Sends the drawing commands on their way before the pixels are asked for.
    gl->glFlush();
    gl->glReadBuffer(GL_BACK);
    read = pixmap->GetImage(WUXImageRGB, 0, 0, width, height);
  });
  view->SetViewport(x, y, w, h);
  // A renderer without a back buffer refuses it and reads the one it has.
  for (int guard = 0; guard < 32 && gl->glGetError() != GL_NO_ERROR; ++guard) {
  }
  // Takes ownership of the image; a trapped error before the read leaves it null, and the writing
  // is then skipped.
  std::unique_ptr<WUXImage> image(read);
  int done = 0;
  if (image && image->GetRedData() && image->GetXSize() > 0 && image->GetYSize() > 0) {
    // The size comes from the image read, which is what the planes hold, not from the size asked
    // for.
    const int w = image->GetXSize(), h = image->GetYSize();
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> interleaved(pixels * 3);
    const uint8_t* planes[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
    // Turns three separate planes into red, green, blue triples: the blue value of pixel 1 lands
    // at index 1 * 3 + 2 = 5.
    for (size_t i = 0; i < pixels; ++i)
      for (int c = 0; c < 3; ++c) interleaved[i * 3 + c] = planes[c][i];
    // Declared outside the trapped block, so that the cleanup after it can still see a handle left
    // open by a failed write.
    FILE* fp = nullptr;
    done = IMPTrapCallValue(0, [&] {
      fp = GDBCreate(format, fileName, w, h, 3, GDB_CHAN_8U, options ? options : "");
      if (!fp) return 0;
      char units[21] = "PIXEL";
      double left = 0, pixelWidth = 1, top = 0, pixelHeight = 1;
      // Trapped on its own, so that a format refusing georeferencing does not stop the pixels from
      // being written. The values are plain pixel units: origin 0, 0 and steps of 1.
      IMPTrapCallHere([&] { GDBGeorefIO(fp, 1, units, &left, &pixelWidth, &top, &pixelHeight); });
      const int channels[3] = {1, 2, 3};
      GDBByteChanIO(fp, 1, 0, 0, w, h, interleaved.data(), w, h, 3, channels);
      FILE* written = fp;
      // Cleared before the close, so that an error inside GDBClose cannot lead to a second close
      // of the same handle below.
      fp = nullptr;
      GDBClose(written);
      return 1;
    });
    // A write that failed half way leaves no handle open.
    if (fp) IMPTrapCallHere([&] { GDBClose(fp); });
  }
  // Sent after failures too, because the drawing may already have replaced what the pixmap held.
  pixmap->SendEvent(new WUXExposeEvent);
  return done;
}

}  // namespace

// The size is read once, here; a null pixmap gives 0 by 0, which makes the estimates small or zero
// and leaves ExportView to refuse the export.
TKVGLViewSource::TKVGLViewSource(GLViewer* view, WUXGLPixmap* pixmap)
    : view(view), pixmap(pixmap), width(pixmap ? pixmap->GetXSize() : 0), height(pixmap ? pixmap->GetYSize() : 0) {}

TKVExportGLTIFF::TKVExportGLTIFF(WUXParent* manager, GLViewer* view, WUXGLPixmap* pixmap)
    : TKVExportFormat(manager, "TKVExportGLTIFFEF"), source(view, pixmap) {
  WUXArea* area = GetOptionsArea();
  if (!area) return;
  WUXLabel* label = CompressionLabel(area);
  compression = new WUXOptionMenu(area, "GLTIFFCompressManagerOM", wuxTokenString,
                                  "@TKVExport-None:No compression|@TKVExport-PACKBITS:PACKBITS compression", wuxEnd);
  compression->Place(wuxLeftAttach, label, wuxEnd);
  // The selection is set before the callback is attached, so the panel's own setup does not ask
  // for an estimate.
  compression->SetSelection(0, 0, 0);
  compression->AddCallback(WUXValueChangedEvent::Code, EstimateCB, EvImmediate, this, nullptr);
  estimate = BuildWorkspaceRow(area, compression);
}

void TKVExportGLTIFF::UpdateEstimate() {
  // Entry 1 is PACKBITS. A view of 1024 by 1024 shows about 3 megabytes uncompressed and about
  // 0.39 with it.
  const double f = compression && compression->GetSelection() == 1 ? 0.13 : 1;
  ShowEstimate(estimate, f * (Pixels(source.width, source.height) * 3 + 0.031) / 1048576);
}

int TKVExportGLTIFF::Export(const char* fileName) {
  IMPError(-1, IMP_WARNING,
           NLSLookup("@TKVExport-NoTIFF:Unable to find TIFF support shared libraries (%s).\n  Open of %s failed.\n"),
           "TIFF", fileName ? fileName : "");
  return 0;
}

TKVExportGLJPEG::TKVExportGLJPEG(WUXParent* manager, GLViewer* view, WUXGLPixmap* pixmap)
    : TKVExportFormat(manager, "TKVExportGLJPEGEF"), source(view, pixmap) {
  WUXArea* area = GetOptionsArea();
  if (!area) return;
  WUXLabel* label = CompressionLabel(area);
  quality = new WUXTextField(area, "ExportCompressTF", wuxWidthInChars, 4, wuxEnd);
  quality->Place(wuxLeftAttach, label, wuxEnd);
  quality->SetText("75", 0);
  quality->AddCallback(WUXValueChangedEvent::Code, QualityCB, EvImmediate, this, nullptr);
  estimate = BuildWorkspaceRow(area, quality);
}

void TKVExportGLJPEG::CheckQuality() {
  // The field is checked first, because the estimate reads its text again.
  TKVExportJPEG::KeepQuality(quality);
  UpdateEstimate();
}

void TKVExportGLJPEG::UpdateEstimate() {
  // A missing field or text counts as 75, the value the panel starts with; 1024 by 1024 pixels
  // then give 0.01 * 3 = 0.03 megabytes.
  const long value = quality && quality->GetText() ? std::strtol(quality->GetText(), nullptr, 10) : 75;
  const double f = value <= 25 ? 0.03 : value <= 75 ? 0.01 : 0.005;
  ShowEstimate(estimate, Pixels(source.width, source.height) * f * 3 / 1048576);
}

int TKVExportGLJPEG::Export(const char* fileName) {
  // Checked once more before use, as the field's text goes to the file's creation as its options
  // string.
  TKVExportJPEG::KeepQuality(quality);
  return ExportView(source, kJpegFormat, quality ? quality->GetText() : "75", fileName);
}

TKVExportGLBMP::TKVExportGLBMP(WUXParent* manager, GLViewer* view, WUXGLPixmap* pixmap)
    : TKVExportFormat(manager, "TKVExportGLBMPEF"), source(view, pixmap) {
  // This format has no setting of its own, so the estimate is the only row.
  if (WUXArea* area = GetOptionsArea()) estimate = BuildWorkspaceRow(area, nullptr);
}

// Three bytes for each pixel, without compression: 1024 by 1024 gives 3 megabytes.
void TKVExportGLBMP::UpdateEstimate() { ShowEstimate(estimate, Pixels(source.width, source.height) * 3 / 1048576); }

int TKVExportGLBMP::Export(const char* fileName) { return ExportView(source, GDB_FORMAT_BMP, "", fileName); }
