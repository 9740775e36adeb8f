/*
 * Draws a map onto an output device by walking the groups of its rendering queue. Each pass
 * enables some groups, sets a resolution, makes a view layer of matching size and renders the
 * tiles those groups touch. PrintGroups decides between one sheet and several overlapping pages,
 * and the export variant draws all its groups in one pass at the paper's own size. The passes
 * share the queue, the position in it, the resolution and the task, so the queue, the page size
 * and the task must be set up before PrintGroups runs.
 */
#include "cv/printview.h"

#include <algorithm>
#include <cmath>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/xom/containers.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/maplayer.h"
#include "cv/cvbase/renderqueue.h"
#include "cv/cvbase/tkvviewlayer.h"
#include "cv/cvbase/tyrnmap.h"

namespace {

// The casts are unchecked: the queue must hold nothing but LayerItemArray objects, and the index
// must be below GroupCount.
LayerItemArray* Group(XOMArray* queue, int index) {
  return static_cast<LayerItemArray*>(static_cast<XOMObject*>((*queue)[index]));
}

// A queue not yet built counts as empty, so the loops over groups need no null test of their own.
int GroupCount(const XOMArray* queue) { return queue ? queue->GetCount() : 0; }

}  // namespace

// ---- the print view -------------------------------------------------------------

TYRNPrintView::TYRNPrintView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further)
    : TYRNRasterView(owner, name, map, further), vds(OMXCreateVDS()) {
  mcRegisterTYRNClass("TYRNPrintView", "TYRNRasterView", nullptr);
  SetSerializable(0);
}

// The device is created with the view and used by every print it makes, so it goes here and not in
// DestroyRespond.
TYRNPrintView::~TYRNPrintView() { OMXDestroyVDS(vds); }

// The order matters: the task is uninstalled before it is destroyed, and the layer is detached
// from the queue before either of them goes, so neither is left with a pointer to something
// destroyed.
void TYRNPrintView::DestroyRespond() {
  EndTask();
  if (task) task->DestroyNow();
  task = nullptr;
  TYRNViewLayer* own = ReplaceViewLayer(nullptr, 1.0, 1.0);
  if (auto* layer = dynamic_cast<TYRNTKVViewLayer*>(own)) layer->SetRenderingQueue(nullptr);
  if (own) own->DestroyNow();
  DestroyRenderingQueue(queue);
  queue = nullptr;
  TYRNRasterView::DestroyRespond();
}

TYRNMap* TYRNPrintView::GetPrintMap() const { return dynamic_cast<TYRNMap*>(map); }

// All in millimetres of paper. The margins count on both sides of the page, and the overlap is the
// strip that neighbouring pages share.
void TYRNPrintView::SetPage(double width, double height, double xMargin, double yMargin, double pageOverlap) {
  pageWidth = width;
  pageHeight = height;
  marginX = xMargin;
  marginY = yMargin;
  overlap = pageOverlap;
}

// Replaces the view layer and derives the resolution from the size: 2100 pixels across a 210 mm
// paper give 10 pixels per millimetre. A height of 0 or less takes over the horizontal scale. It
// also resets the viewport to the whole paper, so a caller wanting a page window must set it
// afterwards.
void TYRNPrintView::SetRasterSize(double xSize, double ySize) {
  TYRNMap* m = GetPrintMap();
  if (!m) return;
  TYRNViewLayer* made = m->CreateViewLayer(this, nullptr, xSize, ySize, 1);
  const double across = xSize / m->GetPaperWidth();
  const double down = ySize > 0 ? ySize / m->GetPaperHeight() : across;
  if (TYRNViewLayer* former = ReplaceViewLayer(made, across, down)) {
    Debug("[ %% ]Destroy called on PrintView\n");
    // The queue is used again by the following passes, so the old layer has to let go of it before
    // it is destroyed.
    if (auto* layer = dynamic_cast<TYRNTKVViewLayer*>(former)) layer->SetRenderingQueue(nullptr);
    former->DestroyNow();
  }
  SetResolution(across, down);
  Debug("New resolution (%g, %g)\n", across, down);
  SetViewport(0, 0, static_cast<int>(m->GetPaperWidth() * across), static_cast<int>(m->GetPaperHeight() * down));
}

void TYRNPrintView::SetViewport(int x, int y, int width, int height) {
  const XOMRect next = ClampViewport(x, y, width, height);
  const XOMRect now = GetViewport();
  if (next.x == now.x && next.y == now.y && next.width == now.width && next.height == now.height) return;
  StoreViewport(next);
  Debug("[PRINTING] Setting viewport to (%d, %d), (%d, %d).\n", next.x, next.y, next.width, next.height);
  if (!GetViewLayerRef() || !map) return;
  const double paperWidth = map->GetXSize(), paperHeight = map->GetYSize();
  const double rasterWidth = GetRasterXSize(), rasterHeight = GetRasterYSize();
  // Turns the viewport into paper units, with y counted up from the bottom. A 200 by 300 paper on
  // a 1000 by 1500 raster, seen from (100, 150) at 500 by 750, gives offsets 20 and 270 and sizes
  // 100 and 150.
  xOff = paperWidth * next.x / rasterWidth;
  yOff = paperHeight - paperHeight * next.y / rasterHeight;
  xSize = paperWidth * next.width / rasterWidth;
  ySize = paperHeight * next.height / rasterHeight;
}

void TYRNPrintView::GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green,
                                       unsigned char** blue) {
  TYRNRasterView::GetRenderedBuffers(rect, red, green, blue);
}

// Enables the next run of neighbouring groups whose first layers share the leading group's class,
// and returns 0 once the queue is used up. A bitmap group, or one without a layer, makes a pass by
// itself: two line groups, a bitmap and a text group take three passes. The order of the queue is
// kept, so what lies on top stays on top.
int TYRNPrintView::NextRenderingGroup() {
  const int count = GroupCount(queue);
  if (nextGroup >= count) return 0;
  for (int i = 0; i < count; ++i) Group(queue, i)->SetEnabled(0);
  LayerItemArray* first = Group(queue, nextGroup);
  TYRNMapLayer* lead = first->GetLayer(0);
  int index = nextGroup;
  do {
    LayerItemArray* group = Group(queue, index);
    group->SetEnabled(1);
    TYRNMapLayer* layer = group->GetLayer(0);
    Debug("[PRINTING] Group of %s with %d layers.\n", layer ? layer->GetClassName() : "nothing", group->GetCount());
    ++index;
    if (!lead || lead->IsA("TYRNMapBitmapLayer")) break;
    if (index >= count) break;
    TYRNMapLayer* following = Group(queue, index)->GetLayer(0);
    if (!following || following->IsA("TYRNMapBitmapLayer") || !following->IsA(lead->GetClassName())) break;
  } while (true);
  nextGroup = index;
  return 1;
}

// Rewinds the queue so that the next page can walk the same groups again.
void TYRNPrintView::ResetGroups() {
  for (int i = 0; i < GroupCount(queue); ++i) Group(queue, i)->SetEnabled(0);
  nextGroup = 0;
}

// The result is 0 when there is no map or its queue is empty. The position is reset because the
// old one belonged to the destroyed queue.
int TYRNPrintView::BuildQueue() {
  TYRNMap* m = GetPrintMap();
  DestroyRenderingQueue(queue);
  queue = m ? m->CreateRenderingQueue(nullptr) : nullptr;
  ResetGroups();
  return GroupCount(queue) > 0;
}

void TYRNPrintView::StartTask() {
  if (task) {
    task->Uninstall();
    task->DestroyNow();
  }
  task = new TYRNPrintTask(this, "RefreshTYRNPrintViewTask");
  task->InstallAsCurrent();
}

// The task is uninstalled but kept, so Cancelled can still be asked afterwards; StartTask or
// DestroyRespond destroys it.
void TYRNPrintView::EndTask() {
  if (task) task->Uninstall();
}

int TYRNPrintView::Cancelled() const { return task && task->Check(); }

// Picks the resolution at which the whole paper fits into one tile and lets the device scale make
// up the difference. With a tile of 1024 and a paper of 512 by 256 mm the resolution is 2, and
// 25.4 dots per inch give a scale of 0.5.
void TYRNPrintView::SetVectorOnlyResolution(double dotsPerInch) {
  TYRNMap* m = GetPrintMap();
  if (!m) return;
  const double resolution = std::min(kTileSize / m->GetPaperWidth(), kTileSize / m->GetPaperHeight());
  SetResolution(resolution, resolution);
  const double scale = dotsPerInch / (resolution * 25.4);
  OMXSetVec2PixScale(vds, scale, scale);
}

void TYRNPrintView::RenderRegion(const XOMRect& region, double originX, double originY) {
  auto* layer = dynamic_cast<TYRNTKVViewLayer*>(GetViewLayerRef());
  if (!layer) return;
  // SetRasterSize makes a new layer for each pass, so queue, device, page and origin are handed
  // over again here.
  layer->SetRenderingQueue(queue);
  layer->CreateRenderingChain();
  layer->SetVDS(vds);
  XOMTRect<double> page(0, 0, pageWidth * resolutionX, pageHeight * resolutionY);
  layer->SetPrintPaperExtents(&page);
  layer->SetPrintOrigin(originX, originY);

  // Only where an active group's area lies on the paper.
  const double rasterPerMmX = GetRasterXSize() / map->GetXSize();
  const double rasterPerMmY = GetRasterYSize() / map->GetYSize();
  const double paperHeight = map->GetYSize();
  // A right edge left of the left edge marks the box as empty, so the first area found replaces it
  // instead of being joined to (0, 0).
  double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  for (int g = 0; g < GroupCount(queue); ++g) {
    LayerItemArray* group = Group(queue, g);
    TYRNMapLayer* first = group->GetEnabled() ? group->GetLayer(0) : nullptr;
    TYRNMapArea* area = first ? first->GetArea() : nullptr;
    if (!area) continue;
    const ANCRect paper = area->GetPaperRect();
    const double ax0 = std::max<double>(region.x, paper.x0 * rasterPerMmX);
    const double ax1 = std::min<double>(region.x + region.width, paper.x1 * rasterPerMmX);
    // Paper y runs upwards and raster rows downwards, so the upper edge y1 gives the top row. On a
    // 300 mm paper at 2 pixels per millimetre, an area from 50 to 100 covers rows 400 to 500.
    const double ay0 = std::max<double>(region.y, (paperHeight - paper.y1) * rasterPerMmY);
    const double ay1 = std::min<double>(region.y + region.height, (paperHeight - paper.y0) * rasterPerMmY);
    if (ax1 <= ax0 || ay1 <= ay0) continue;
    if (x1 < x0) {
      x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    } else {
      x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
  }
  if (x1 <= x0 || y1 <= y0) return;
  // Widened to the tile grid.
  const int64_t left = static_cast<int64_t>(std::floor(x0 / kTileSize)) * kTileSize;
  const int64_t top = static_cast<int64_t>(std::floor(y0 / kTileSize)) * kTileSize;
  // Subtracting 1 makes this go by the last pixel touched. With tiles of 512, an edge at 1024 ends
  // the grid at 1024, without an extra empty column, while 1024.5 ends it at 1536.
  const int64_t right = (static_cast<int64_t>(std::ceil(x1) - 1) / kTileSize + 1) * kTileSize;
  const int64_t bottom = (static_cast<int64_t>(std::ceil(y1) - 1) / kTileSize + 1) * kTileSize;
  for (int64_t y = top; y < bottom && !Cancelled(); y += kTileSize)
    for (int64_t x = left; x < right && !Cancelled(); x += kTileSize) {
      XOMRect tile(static_cast<int>(x), static_cast<int>(y), kTileSize, kTileSize);
      // No pixel buffers are asked for, since the layer was given the device above.
      GetRenderedBuffers(&tile, nullptr, nullptr, nullptr);
    }
}

void TYRNPrintView::PrintPageWindow(double left, double top, double right, double bottom) {
  TYRNMap* m = GetPrintMap();
  SetRasterSize(m->GetPaperWidth() * resolutionX, m->GetPaperHeight() * resolutionY);
  // Read after SetRasterSize, which stores the resolution anew.
  const double rx = resolutionX, ry = resolutionY;
  SetViewport(static_cast<int>(left * rx), static_cast<int>(top * ry), static_cast<int>(pageWidth * rx),
              static_cast<int>(pageHeight * ry));
  // The viewport spans the full page, while the region spans just the window to draw, rounded up
  // so that a partly covered pixel at the edge is kept.
  const XOMRect region(static_cast<int>(left * rx), static_cast<int>(top * ry),
                       static_cast<int>(std::ceil((right - left) * rx)),
                       static_cast<int>(std::ceil((bottom - top) * ry)));
  RenderRegion(region, left * rx, top * ry);
}

// One page of the paged print: every group for the window.
void TYRNPrintView::PrintWindowPage(double left, double top, double right, double bottom) {
  Debug("[PRINTING] Page window (%g, %g), (%g, %g).\n", left, top, right, bottom);
  OMXRedraw(vds);
  while (NextRenderingGroup()) {
    PrepareRenderingGroup();
    PrintPageWindow(left, top, right, bottom);
  }
  OMXFlush(vds);
  ResetGroups();
}

// Goes through the paper in rows of pages, left to right and then down. With 200 mm usable width
// and an overlap of 10, a 400 mm wide paper that fits in height takes windows 0 to 200, 190 to 390
// and 380 to 400. The overlap has to stay below the usable size, or the window would not advance.
// With separation set, the first page is the only one.
void TYRNPrintView::PrintPages(int separation) {
  TYRNMap* m = GetPrintMap();
  const double paperWidth = m->GetPaperWidth(), paperHeight = m->GetPaperHeight();
  const double usableWidth = pageWidth - 2 * marginX, usableHeight = pageHeight - 2 * marginY;
  double left = 0, top = 0;
  double right = pageWidth <= 2 * marginX + paperWidth ? left + usableWidth : paperWidth;
  double bottom = pageHeight <= 2 * marginY + paperHeight ? top + usableHeight : paperHeight;
  PrintWindowPage(left, top, right, bottom);
  if (separation) return;
  while ((right < paperWidth || bottom < paperHeight) && !Cancelled()) {
    if (right < paperWidth) {
      left = right - overlap;
      right = std::min(left + usableWidth, paperWidth);
    } else {
      left = 0;
      right = pageWidth <= 2 * marginX + paperWidth + overlap ? left + usableWidth : paperWidth;
      top = bottom - overlap;
      bottom = std::min(top + usableHeight, paperHeight);
    }
    PrintWindowPage(left, top, right, bottom);
  }
}

void TYRNPrintView::PrintGroups(int mode, int separation) {
  TYRNMap* m = GetPrintMap();
  if (!m) return;
  const double paperWidth = m->GetPaperWidth(), paperHeight = m->GetPaperHeight();
  // The margin of 0.01 keeps rounding in the sizes from splitting a map that exactly fills the
  // page.
  const bool onePage = paperWidth <= pageWidth + 0.01 && paperHeight <= pageHeight + 0.01;
  if (mode == kActualSize && !onePage) {
    PrintPages(separation);
    return;
  }
  const double usableWidth = pageWidth - 2 * marginX, usableHeight = pageHeight - 2 * marginY;
  // The smaller ratio keeps both sides on the page: 200 by 287 usable for a 400 by 287 paper gives
  // 0.5. A small paper is enlarged in the same way.
  const double scale = mode == kFitToPage ? std::min(usableWidth / paperWidth, usableHeight / paperHeight) : 1.0;
  OMXRedraw(vds);
  while (NextRenderingGroup()) {
    PrepareRenderingGroup();
    // This stores the scaled resolution, so with a scale other than 1 the next pass depends on
    // PrepareRenderingGroup to set it afresh.
    SetRasterSize(paperWidth * resolutionX * scale, paperHeight * resolutionY * scale);
    const XOMRect whole(0, 0, static_cast<int>(std::ceil(GetRasterXSize())),
                        static_cast<int>(std::ceil(GetRasterYSize())));
    RenderRegion(whole, 0, 0);
  }
  OMXFlush(vds);
  ResetGroups();
}

// ---- the export print view ------------------------------------------------------

TYRNExportPrintView::TYRNExportPrintView(TYRNObject* owner, const char* name, TYRNMap* map)
    : TYRNPrintView(owner, name, map) {
  mcRegisterTYRNClass("TYRNExportPrintView", "TYRNPrintView", nullptr);
  if (!map) return;
  TYRNPaperRect rect{};
  map->GetPaperRect(&rect);
  paper[0] = rect.x;
  paper[1] = rect.y;
  paper[2] = rect.x + rect.width;
  paper[3] = rect.y + rect.height;
}

// Enables all groups whose first layer is not an image in a single pass, so the second call
// returns 0. If none qualifies the pass still runs, but RenderRegion finds no area and draws
// nothing.
int TYRNExportPrintView::NextRenderingGroup() {
  XOMArray* groups = GetRenderingQueue();
  const int count = GroupCount(groups);
  if (nextGroup >= count) return 0;
  for (int i = 0; i < count; ++i) {
    LayerItemArray* group = Group(groups, i);
    TYRNMapLayer* first = group->GetLayer(0);
    group->SetEnabled(first && !TYRNMapLayer::IsImageLayer(first));
  }
  nextGroup = count;
  return 1;
}

// At 25.4 dots per inch one device unit is one millimetre of paper.
void TYRNExportPrintView::PrepareRenderingGroup() { SetVectorOnlyResolution(25.4); }

// Raises the flag that the tile loop tests, so drawing stops before the next tile.
void TYRNExportPrintView::CancelTask() {
  if (TYRNTask* running = GetTask()) running->Cancel();
}

int TYRNExportPrintView::Export() {
  if (!BuildQueue()) {
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@TKVExport-CancellingJob:Nothing to Export, cancelling export job."));
    return 0;
  }
  TYRNMap* m = GetPrintMap();
  // A page the size of the paper with no margins makes PrintGroups see a single sheet and draw it
  // unscaled, without splitting it into pages.
  SetPage(m->GetPaperWidth(), m->GetPaperHeight(), 0, 0, 0);
  StartTask();
  PrintGroups(kActualSize, 0);
  EndTask();
  return 1;
}
