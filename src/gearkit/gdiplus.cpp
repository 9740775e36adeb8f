// The alpha renderer of the memory and printer devices: translucent fills
// blended with the picture below instead of dithered.
#include <cmath>
#include <vector>

#include "base/omxrst/llrprims.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"

// Fills polygons and ringed areas through GDI+, with real alpha for transparent fills. The table
// slots look up the record's renderer and call it, falling back to the plain GDI primitives when
// there is none; pattern fills take the tile routines instead. Each fill converts its vertices,
// then Paint makes a graphics object on the drawing DC, hands the draw callback either a brush or
// a pen, and deletes both again. The renderer owns the GDI+ token and is counted, so the last
// detach shuts GDI+ down.
class GDIPlusRenderer {
 public:
  explicit GDIPlusRenderer(uintptr_t token, bool printer) : token_(token), printer_(printer) {}
  virtual ~GDIPlusRenderer() { NWGpShutdown(token_); }

  // The number of attaches, starting with the one that created the renderer; GDIDetachRenderer
  // deletes it only at the last.
  int count = 1;

  NWGpGraphics* MakeGraphics(VDS_t* vds) {
    NWHDC dc = GDIDrawingDC(vds);
    GDIDevice_t* d = GDIRecord(vds);
    if (!dc || !d) return nullptr;
    NWGpGraphics* g = nullptr;
    if (!printer_) {
      NWGpCreateFromHDC(dc, &g);
      return g;
    }
    if (!d->printJob || !d->printJob->printer) return nullptr;
    NWGpCreateFromHDC2(dc, d->printJob->printer, &g);
    if (g) {
      // A document unit is 1/300 inch, so the scale makes one unit one printer pixel: at 600 dots
      // per inch it is 0.5. A resolution of zero or less counts as 300.
      NWGpSetPageUnit(g, NW_GP_UNIT_DOCUMENT);
      NWGpSetPageScale(g, static_cast<float>(300.0 / (d->printJob->resolution > 0 ? d->printJob->resolution : 300)));
    }
    return g;
  }

  virtual int FillPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
    if (vds->fillKind == OMX_FILL_PATTERN) return GDIFilledPolygon(vds, vertices, count);
    NWPoint* p = GDIVertsToPoints(vds, vertices, &count);
    return Paint(vds, [&](NWGpGraphics* g, NWGpBrush* brush, NWGpPen* pen) {
      if (brush && count > 2)
        NWGpFillPolygonI(g, brush, p, count, NW_GP_FILL_ALTERNATE);
      else if (pen && count > 1)
        NWGpDrawPolygonI(g, pen, p, count);
    });
  }

  virtual int FillRings(VDS_t* vds, const GDBVertex* vertices, int count, const int32_t* flags) {
    if (!(vds->speed & OMX_SPEED_WIDE)) return GDILine(vds, vertices, count);
    if (vds->fillKind == OMX_FILL_PATTERN) return GDIManyFilledPolygons(vds, vertices, flags, count);
    // The conversion may change the count and edits the flags with it, so it works on a copy and
    // the caller's array stays as it was.
    std::vector<int32_t> kept(static_cast<size_t>(count), 0);
    for (int i = 0; flags && i < count; ++i) kept[i] = flags[i];
    NWPoint* p = GDIVertsToPoints(vds, vertices, &count, kept.data());
    NWGpPath* path = nullptr;
    NWGpCreatePath(NW_GP_FILL_ALTERNATE, &path);
    if (!path) return 0;
    int start = 0;
    auto close = [&](int end) {
      // Flagged points separate rings and belong to none. Runs of two points or fewer enclose
      // nothing and are left out; the alternate rule turns a ring inside another into a hole.
      if (end - start > 2) NWGpAddPathPolygonI(path, p + start, end - start);
    };
    for (int i = 0; i < count; ++i) {
      if (!kept[i]) continue;
      close(i);
      while (i + 1 < count && kept[i + 1]) ++i;
      start = i + 1;
    }
    close(count);
    int result = Paint(vds, [&](NWGpGraphics* g, NWGpBrush* brush, NWGpPen* pen) {
      if (brush)
        NWGpFillPath(g, brush, path);
      else if (pen)
        NWGpDrawPath(g, pen, path);
    });
    NWGpDeletePath(path);
    return result;
  }

 private:
  template <class Draw>
  int Paint(VDS_t* vds, Draw draw) {
    NWGpGraphics* g = MakeGraphics(vds);
    if (!g) return 0;
    const uint32_t rgb = GDIGetRGB(vds);
    // GDI keeps red in the low byte and GDI+ keeps blue there, so the outer bytes change places:
    // 0x0080FF becomes 0xFF8000.
    const uint32_t colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    const bool transparent = vds->fillKind == OMX_FILL_TRANSPARENT;
    if (vds->speed & OMX_SPEED_WIDE) {
      // Transparency 0 is opaque and 1 invisible; 0.25 gives 0.75 * 255 = 191.25, cut to alpha
      // 191.
      const uint32_t alpha = transparent ? static_cast<uint32_t>(std::trunc((1 - vds->transparency) * 255)) : 255;
      NWGpBrush* brush = nullptr;
      NWGpCreateSolidFill((alpha << 24) | colour, &brush);
      int oldMode = NW_GP_COMPOSITING_SOURCE_OVER;
      if (transparent) {
        NWGpGetCompositingMode(g, &oldMode);
        NWGpSetCompositingMode(g, NW_GP_COMPOSITING_SOURCE_OVER);
      }
      if (brush) draw(g, brush, nullptr);
      if (transparent) NWGpSetCompositingMode(g, oldMode);
      if (brush) NWGpDeleteBrush(brush);
    } else {
      // Without the wide flag only the outline is drawn, one unit wide and opaque whatever the
      // transparency.
      NWGpPen* pen = nullptr;
      NWGpCreatePen1(0xFF000000u | colour, 1.0f, NW_GP_UNIT_WORLD, &pen);
      if (pen) draw(g, nullptr, pen);
      if (pen) NWGpDeletePen(pen);
    }
    NWGpDeleteGraphics(g);
    return 1;
  }

  uintptr_t token_;
  bool printer_;
};

// The printer form: nothing on a window device or without a job; its
// pattern fills go to the printer's own pattern paths, the PostScript
// dictionary or the replayed tiles.
class GDIPlusPrinterRenderer : public GDIPlusRenderer {
 public:
  using GDIPlusRenderer::GDIPlusRenderer;
  int FillPolygon(VDS_t* vds, const GDBVertex* vertices, int count) override {
    GDIDevice_t* d = GDIRecord(vds);
    // Needs a print job on a record that is not a window's; otherwise nothing is drawn and the
    // caller gets 0.
    if (!d || d->windowFlag || !d->printJob) return 0;
    if (vds->fillKind == OMX_FILL_PATTERN) return GDIPrinterFilledPolygon(vds, vertices, count);
    return GDIPlusRenderer::FillPolygon(vds, vertices, count);
  }
  int FillRings(VDS_t* vds, const GDBVertex* vertices, int count, const int32_t* flags) override {
    GDIDevice_t* d = GDIRecord(vds);
    if (!d || d->windowFlag || !d->printJob) return 0;
    if (vds->fillKind == OMX_FILL_PATTERN) return GDIPrinterManyFilledPolygons(vds, vertices, flags, count);
    if (!d->printJob->postScript) return GDIPlusRenderer::FillPolygon(vds, vertices, count);
    return GDIPlusRenderer::FillRings(vds, vertices, count, flags);
  }
};

namespace {

// The table's polygon slots after an attach: a context whose device went
// on without a renderer still fills through the plain primitives.
int RendererFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  // The renderer is looked up at each call, so a slot left in the table after a detach still
  // works, through the printer or plain path.
  GDIDevice_t* d = GDIRecord(vds);
  if (d && d->renderer) return d->renderer->FillPolygon(vds, vertices, count);
  if (d && d->printJob) return GDIPrinterFilledPolygon(vds, vertices, count);
  return GDIFilledPolygon(vds, vertices, count);
}

int RendererManyFilledPolygons(VDS_t* vds, const GDBVertex* vertices, const int32_t* flags, int count) {
  GDIDevice_t* d = GDIRecord(vds);
  if (d && d->renderer) return d->renderer->FillRings(vds, vertices, count, flags);
  if (d && d->printJob) return GDIPrinterManyFilledPolygons(vds, vertices, flags, count);
  return GDIManyFilledPolygons(vds, vertices, flags, count);
}

}  // namespace

void GDIAttachRenderer(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return;
  // A further attach on the same record only raises the count, and must be matched by its own
  // detach.
  if (d->renderer) {
    ++d->renderer->count;
    return;
  }
  uintptr_t token = 0;
  NWGpStartupInput input{1, nullptr, 0, 0};
  // When GDI+ does not start, the record stays without a renderer and the table keeps the slots it
  // had.
  if (NWGpStartup(&token, &input, nullptr) != NW_GP_OK) return;
  if (d->windowFlag || !d->printJob)
    d->renderer = new GDIPlusRenderer(token, false);
  else
    d->renderer = new GDIPlusPrinterRenderer(token, true);
  if (vds->funcs) {
    vds->funcs->FilledPolygon = RendererFilledPolygon;
    vds->funcs->FilledArea = RendererManyFilledPolygons;
  }
}

void GDIDetachRenderer(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d || !d->renderer) return;
  if (d->renderer->count > 1) {
    --d->renderer->count;
    return;
  }
  // The destructor gives the GDI+ token back, so graphics objects, brushes and pens must be gone
  // by now; Paint deletes its own before returning.
  delete d->renderer;
  d->renderer = nullptr;
}
