// The print view's page and tile set-up and its group-by-group drawing over pages or fitted, the printer print view
// with its plates and resolution, the export print view, and printing a viewer window.
#include "cv/printing/printview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/xom/containers.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapmodel/wysiwyg.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/gdidevice.h"
#include "wux/window.h"

namespace {

// The casts are unchecked: each entry of a rendering queue has to be a LayerItemArray, and callers
// keep the index below GroupCount.
LayerItemArray* Group(XOMArray* queue, int index) {
  return static_cast<LayerItemArray*>(static_cast<XOMObject*>((*queue)[index]));
}

// A missing queue counts as empty, so loops over it simply do not run.
int GroupCount(const XOMArray* queue) { return queue ? queue->GetCount() : 0; }

// Where the area of a group lies on the map paper, in millimetres from the
// paper's top-left corner (y down): left, top, right, bottom. False for a
// group without an area, or one not active when only active ones count.
bool GroupOnPaper(XOMArray* queue, int index, double paperHeight, bool activeOnly, double box[4]) {
  LayerItemArray* group = Group(queue, index);
  // The first layer's area stands for the whole group. With activeOnly, a disabled group ends up
  // without a layer here and so answers false.
  TYRNMapLayer* first = group->GetEnabled() || !activeOnly ? group->GetLayer(0) : nullptr;
  TYRNMapArea* area = first ? first->GetArea() : nullptr;
  if (!area) return false;
  const ANCRect paper = area->GetPaperRect();
  box[0] = paper.x0;
  // Map paper has y pointing up and the box has it pointing down, so the edges swap: on paper 297
  // high, an area whose y1 is 287 gets the top 10.
  box[1] = paperHeight - paper.y1;
  box[2] = paper.x1;
  box[3] = paperHeight - paper.y0;
  return true;
}

}  // namespace

// ---- the print view -------------------------------------------------------------

TYRNPrintView::TYRNPrintView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further)
    : TYRNRasterView(owner, name, map, further), vds(OMXCreateVDS()) {
  mcRegisterTYRNClass("TYRNPrintView", "TYRNRasterView", nullptr);
  SetSerializable(0);
}

// The context outlives the derived destructors, so TYRNWinPrintView can still close its device on
// it before it is destroyed here.
TYRNPrintView::~TYRNPrintView() { OMXDestroyVDS(vds); }

// The order matters: the task stops being current before it is destroyed, and the view layer lets
// go of the queue before the queue is destroyed. Clearing the pointers leaves nothing stale for
// the base class's own teardown.
void TYRNPrintView::DestroyRespond() {
  EndTask();
  if (task) task->DestroyNow();
  task = nullptr;
  TYRNViewLayer* own = ReplaceViewLayer(nullptr, 1.0, 1.0);
  if (auto* layer = dynamic_cast<TYRNTKVViewLayer*>(own)) layer->SetRenderingQueue(nullptr);
  if (own) own->DestroyNow();
  DestroyObjectArray(queue);
  queue = nullptr;
  TYRNRasterView::DestroyRespond();
}

// Null when the view's map is not a TYRNMap. PrintGroups tests this once for PrintPages,
// PrintScreen and the page functions below them, which use the result unchecked.
TYRNMap* TYRNPrintView::GetPrintMap() const { return dynamic_cast<TYRNMap*>(map); }

void TYRNPrintView::SetPage(double width, double height, double xMargin, double yMargin, double pageOverlap) {
  pageWidth = width;
  pageHeight = height;
  marginX = xMargin;
  marginY = yMargin;
  overlap = pageOverlap;
}

// The tighter direction decides. A 210 x 297 page with margins of 5 leaves 200 x 287, so a 400 x
// 410 map gives min(0.5, 0.7) = 0.5. Without a map, or with empty paper, the answer is 1, which
// also avoids dividing by zero.
double TYRNPrintView::GetFitScale() const {
  TYRNMap* m = GetPrintMap();
  if (!m || m->GetPaperWidth() <= 0 || m->GetPaperHeight() <= 0) return 1.0;
  return std::min((pageWidth - 2 * marginX) / m->GetPaperWidth(), (pageHeight - 2 * marginY) / m->GetPaperHeight());
}

// This has to run before RenderRegion, which draws through the layer made here. It also overwrites
// the resolution with raster pixels per millimetre of map paper: 2100 pixels across 210 mm give
// 10. Callers that scale the raster therefore find the scaled resolution afterwards, not the one
// they started from.
void TYRNPrintView::SetRasterSize(double xSize, double ySize) {
  TYRNMap* m = GetPrintMap();
  if (!m) return;
  TYRNViewLayer* made = m->CreateViewLayer(this, nullptr, xSize, ySize, 1);
  const double across = xSize / m->GetPaperWidth();
  // Without a height the vertical scale follows the horizontal one.
  const double down = ySize > 0 ? ySize / m->GetPaperHeight() : across;
  if (TYRNViewLayer* former = ReplaceViewLayer(made, across, down)) {
    Debug("[ %% ]Destroy called on PrintView\n");
    // The queue belongs to this view and goes on to the next layer, so the former layer is
    // detached from it before it is destroyed.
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
  // The clamped viewport is already stored at this point; only the paper window needs a layer and
  // a map.
  if (!GetViewLayerRef() || !map) return;
  const double paperWidth = map->GetXSize(), paperHeight = map->GetYSize();
  const double rasterWidth = GetRasterXSize(), rasterHeight = GetRasterYSize();
  xOff = paperWidth * next.x / rasterWidth;
  // Raster rows count down from the top while paper y counts up, so yOff is the window's top edge:
  // with 297 mm of paper on 2970 rows, row 1000 gives 297 - 100 = 197.
  yOff = paperHeight - paperHeight * next.y / rasterHeight;
  xSize = paperWidth * next.width / rasterWidth;
  ySize = paperHeight * next.height / rasterHeight;
}

void TYRNPrintView::GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green,
                                       unsigned char** blue) {
  TYRNRasterView::GetRenderedBuffers(rect, red, green, blue);
}

// Turns on one run of neighbouring groups and leaves nextGroup just past it. The enabled flags
// carry the choice to PrepareRenderingGroup and RenderRegion. For groups led by raster, raster,
// bitmap and vector layers, with the two rasters of one class, successive calls activate {0, 1},
// {2} and {3}, then answer 0.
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
    // A bitmap group, or one without a first layer, stands alone.
    if (!lead || lead->IsA("TYRNMapBitmapLayer")) break;
    if (index >= count) break;
    TYRNMapLayer* following = Group(queue, index)->GetLayer(0);
    // Each candidate is compared with the run's first layer, not with its direct neighbour, and a
    // bitmap group ends the run before it is taken in.
    if (!following || following->IsA("TYRNMapBitmapLayer") || !following->IsA(lead->GetClassName())) break;
  } while (true);
  nextGroup = index;
  return 1;
}

// Needed after every full walk through the queue: with nextGroup still at the end, the next page
// or plate would find no group to draw.
void TYRNPrintView::ResetGroups() {
  for (int i = 0; i < GroupCount(queue); ++i) Group(queue, i)->SetEnabled(0);
  nextGroup = 0;
}

// Replaces any former queue and starts with all groups disabled. Without a print map the queue
// stays null and the answer is 0.
int TYRNPrintView::BuildQueue() {
  TYRNMap* m = GetPrintMap();
  DestroyObjectArray(queue);
  queue = m ? m->CreateRenderingQueue(nullptr) : nullptr;
  ResetGroups();
  return GroupCount(queue) > 0;
}

TYRNScaleRangeOff::TYRNScaleRangeOff(TYRNMap* map) : map(map), former(map->GetScaleRangeDisplay()) {
  map->SetScaleRangeDisplay(0);
}

TYRNScaleRangeOff::~TYRNScaleRangeOff() { map->SetScaleRangeDisplay(former); }

TYRNPrintTask* TYRNRestartPrintTask(TYRNObject* owner, TYRNPrintTask* previous) {
  if (previous) {
    // Uninstalled first, so that a destroyed task does not remain the current one.
    previous->Uninstall();
    previous->DestroyNow();
  }
  auto* task = new TYRNPrintTask(owner, "RefreshTYRNPrintViewTask");
  task->InstallAsCurrent();
  task->MakeLink(owner, "VodidFor", 0);
  return task;
}

void TYRNPrintView::StartTask() { task = TYRNRestartPrintTask(this, task); }

// The task is only uninstalled, not destroyed: the pointer stays valid until StartTask replaces it
// or DestroyRespond destroys it.
void TYRNPrintView::EndTask() {
  if (task) task->Uninstall();
}

// Without a task nothing counts as cancelled, so the drawing loops also work outside a job.
int TYRNPrintView::Cancelled() const { return task && task->Check(); }

void TYRNPrintView::SetVectorOnlyResolution(double dotsPerInch) {
  TYRNMap* m = GetPrintMap();
  if (!m) return;
  // The larger side of the paper fills exactly one tile: for 254 x 508 mm this is min(0.5, 0.25) =
  // 0.25 pixels per millimetre, a raster of 63.5 x 127.
  const double resolution = std::min(kTileSize / m->GetPaperWidth(), kTileSize / m->GetPaperHeight());
  SetResolution(resolution, resolution);
  // Device dots per raster pixel, which makes up for the coarse raster: at 300 dots per inch and
  // 0.25 pixels per millimetre it is 300 / 6.35, about 47.2. Vector output so keeps its size on
  // the device whatever the tile resolution.
  const double scale = dotsPerInch / (resolution * 25.4);
  OMXSetVec2PixScale(vds, scale, scale);
}

// Expects SetRasterSize to have made the view layer and NextRenderingGroup to have enabled the
// groups. It intersects each active group's area with the region, joins the results into one
// bounding box and draws the tiles that the box touches.
void TYRNPrintView::RenderRegion(const XOMRect& region, double originX, double originY) {
  auto* layer = dynamic_cast<TYRNTKVViewLayer*>(GetViewLayerRef());
  if (!layer) return;
  layer->SetRenderingQueue(queue);
  layer->CreateRenderingChain();
  layer->SetVDS(vds);
  // The page in raster pixels at the current resolution, so this has to follow SetRasterSize.
  XOMTRect<double> page(0, 0, pageWidth * resolutionX, pageHeight * resolutionY);
  layer->SetPrintPaperExtents(&page);
  layer->SetPrintOrigin(originX, originY);

  // Only where an active group's area lies on the paper.
  const double rasterPerMmX = GetRasterXSize() / map->GetXSize();
  const double rasterPerMmY = GetRasterYSize() / map->GetYSize();
  const double paperHeight = map->GetYSize();
  // x1 below x0 marks that no area has been found yet; the first overlap replaces all four values
  // and later ones widen them.
  double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  for (int g = 0; g < GroupCount(queue); ++g) {
    double box[4];
    if (!GroupOnPaper(queue, g, paperHeight, true, box)) continue;
    const double ax0 = std::max<double>(region.x, box[0] * rasterPerMmX);
    const double ax1 = std::min<double>(region.x + region.width, box[2] * rasterPerMmX);
    const double ay0 = std::max<double>(region.y, box[1] * rasterPerMmY);
    const double ay1 = std::min<double>(region.y + region.height, box[3] * rasterPerMmY);
    if (ax1 <= ax0 || ay1 <= ay0) continue;
    if (x1 < x0) {
      x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    } else {
      x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
  }
  // No active area in the region: nothing is drawn for this group.
  if (x1 <= x0 || y1 <= y0) return;
  // Widened to the tile grid.
  const int64_t left = static_cast<int64_t>(std::floor(x0 / kTileSize)) * kTileSize;
  const int64_t top = static_cast<int64_t>(std::floor(y0 / kTileSize)) * kTileSize;
  // Taking one off the rounded-up edge keeps an edge lying on the grid from adding an empty tile:
  // 254 gives 253 / 127 + 1 = 2 tiles, ending at 254, while 254.5 gives 3, ending at 381.
  const int64_t right = (static_cast<int64_t>(std::ceil(x1) - 1) / kTileSize + 1) * kTileSize;
  const int64_t bottom = (static_cast<int64_t>(std::ceil(y1) - 1) / kTileSize + 1) * kTileSize;
  for (int64_t y = top; y < bottom && !Cancelled(); y += kTileSize)
    for (int64_t x = left; x < right && !Cancelled(); x += kTileSize) {
      XOMRect tile(static_cast<int>(x), static_cast<int>(y), kTileSize, kTileSize);
      // No colour buffers are asked for, since the layer draws onto the device context set above.
      GetRenderedBuffers(&tile, nullptr, nullptr, nullptr);
    }
}

void TYRNPrintView::PrintPageWindow(double left, double top, double right, double bottom) {
  TYRNMap* m = GetPrintMap();
  SetRasterSize(m->GetPaperWidth() * resolutionX, m->GetPaperHeight() * resolutionY);
  const double rx = resolutionX, ry = resolutionY;
  // SetRasterSize has just set the viewport to the whole map paper, so the page window has to be
  // set after it. The viewport takes the full page size, while the region below covers only the
  // part between the margins.
  SetViewport(static_cast<int>(left * rx), static_cast<int>(top * ry), static_cast<int>(pageWidth * rx),
              static_cast<int>(pageHeight * ry));
  const XOMRect region(static_cast<int>(left * rx), static_cast<int>(top * ry),
                       static_cast<int>(std::ceil((right - left) * rx)),
                       static_cast<int>(std::ceil((bottom - top) * ry)));
  // With the window's own corner as print origin, each page starts at its top left whatever part
  // of the map it shows.
  RenderRegion(region, left * rx, top * ry);
}

// One page of the paged print: every group for the window.
void TYRNPrintView::PrintWindowPage(double left, double top, double right, double bottom) {
  Debug("[PRINTING] Page window (%g, %g), (%g, %g).\n", left, top, right, bottom);
  // One redraw and one flush enclose all groups, so that they end up on the same page.
  OMXRedraw(vds);
  while (NextRenderingGroup()) {
    // Has to come before each group's drawing, as it sets the resolution that PrintPageWindow
    // turns into a raster size.
    PrepareRenderingGroup();
    PrintPageWindow(left, top, right, bottom);
  }
  OMXFlush(vds);
  ResetGroups();
}

bool TYRNPrintView::WindowHoldsAnArea(double left, double top, double right, double bottom) const {
  TYRNMap* m = GetPrintMap();
  if (!m) return false;
  // Every group prints on every page, whichever is active now.
  for (int g = 0; g < GroupCount(queue); ++g) {
    double box[4];
    // The comparisons are strict: an area that merely touches the window's edge does not count.
    if (GroupOnPaper(queue, g, m->GetPaperHeight(), false, box) && box[0] < right && box[2] > left && box[1] < bottom &&
        box[3] > top)
      return true;
  }
  return false;
}

// Walks the map paper row by row, left to right. With 200 mm usable, an overlap of 6.35 and a map
// 400 wide, the windows of a row are 0 to 200, 193.65 to 393.65 and 387.3 to 400.
void TYRNPrintView::PrintPages(int separation) {
  TYRNMap* m = GetPrintMap();
  const double paperWidth = m->GetPaperWidth(), paperHeight = m->GetPaperHeight();
  const double usableWidth = pageWidth - 2 * marginX, usableHeight = pageHeight - 2 * marginY;
  double left = 0, top = 0;
  double right = pageWidth <= 2 * marginX + paperWidth ? left + usableWidth : paperWidth;
  double bottom = pageHeight <= 2 * marginY + paperHeight ? top + usableHeight : paperHeight;
  // A page window where no area of the map lies would come out of the
  // printer as a blank sheet (a Letter map on A4 paper leaves such a strip
  // at its right edge): it is left out. A map with nothing on any window
  // still prints its first page, so that the document is not empty.
  int printed = 0;
  const auto page = [&] {
    if (!WindowHoldsAnArea(left, top, right, bottom)) {
      Debug("[PRINTING] Nothing on the page window (%g, %g), (%g, %g): left out.\n", left, top, right, bottom);
      return;
    }
    PrintWindowPage(left, top, right, bottom);
    ++printed;
  };
  // With separate plates only the first window is printed; Print calls again for each further
  // plate.
  if (separation) {
    PrintWindowPage(left, top, right, bottom);
    return;
  }
  const double firstLeft = left, firstTop = top, firstRight = right, firstBottom = bottom;
  page();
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
    page();
  }
  if (!printed && !Cancelled()) PrintWindowPage(firstLeft, firstTop, firstRight, firstBottom);
}

// What the viewer window shows, fitted into the usable page from the
// view's top-left corner.
void TYRNPrintView::PrintScreen() {
  TYRNMap* m = GetPrintMap();
  auto* window = dynamic_cast<TYRNViewWindow*>(GetParent());
  TYRNView* shown = window ? window->GetView() : nullptr;
  // Leaves before OMXRedraw, so that no page is begun when there is no view to show.
  if (!shown || shown->GetXSize() <= 0 || shown->GetYSize() <= 0) return;
  const double paperWidth = m->GetPaperWidth(), paperHeight = m->GetPaperHeight();
  const double usableWidth = pageWidth - 2 * marginX, usableHeight = pageHeight - 2 * marginY;
  // Page millimetres per millimetre of map paper shown: a view of 100 x 50 on a usable 200 x 287
  // is doubled.
  const double scale = std::min(usableWidth / shown->GetXSize(), usableHeight / shown->GetYSize());
  OMXRedraw(vds);
  while (NextRenderingGroup()) {
    PrepareRenderingGroup();
    // PrepareRenderingGroup sets the resolution afresh for each group. Without that, the scaled
    // value SetRasterSize leaves behind would be multiplied by the scale again for the next group.
    const double rx = resolutionX * scale, ry = resolutionY * scale;
    SetRasterSize(paperWidth * rx, paperHeight * ry);
    // GetYOff is the view's top edge measured upwards, so it is turned into a distance from the
    // top of the paper: 250 on paper 297 high gives 47.
    const double left = shown->GetXOff() * rx, top = (paperHeight - shown->GetYOff()) * ry;
    const XOMRect region(static_cast<int>(left), static_cast<int>(top),
                         static_cast<int>(std::ceil(shown->GetXSize() * rx)),
                         static_cast<int>(std::ceil(shown->GetYSize() * ry)));
    SetViewport(region.x, region.y, region.width, region.height);
    RenderRegion(region, left, top);
  }
  OMXFlush(vds);
  ResetGroups();
}

void TYRNPrintView::PrintGroups(int mode, int separation) {
  TYRNMap* m = GetPrintMap();
  if (!m) return;
  if (mode == kPrintScreen) {
    PrintScreen();
    return;
  }
  const double paperWidth = m->GetPaperWidth(), paperHeight = m->GetPaperHeight();
  // Compared with the full page, not the usable part, so a map as large as the sheet still counts
  // as one page; 0.01 mm absorbs rounding. Separation only matters on the paged path below.
  const bool onePage = paperWidth <= pageWidth + 0.01 && paperHeight <= pageHeight + 0.01;
  if (mode == kActualSize && !onePage) {
    PrintPages(separation);
    return;
  }
  const double usableWidth = pageWidth - 2 * marginX, usableHeight = pageHeight - 2 * marginY;
  const double scale = mode == kFitToPage ? std::min(usableWidth / paperWidth, usableHeight / paperHeight) : 1.0;
  OMXRedraw(vds);
  while (NextRenderingGroup()) {
    PrepareRenderingGroup();
    // As in PrintScreen, this relies on PrepareRenderingGroup having just reset the resolution.
    SetRasterSize(paperWidth * resolutionX * scale, paperHeight * resolutionY * scale);
    const XOMRect whole(0, 0, static_cast<int>(std::ceil(GetRasterXSize())),
                        static_cast<int>(std::ceil(GetRasterYSize())));
    RenderRegion(whole, 0, 0);
  }
  OMXFlush(vds);
  ResetGroups();
}

// ---- the print view on a printer ----------------------------------------------

TYRNWinPrintView::TYRNWinPrintView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further)
    : TYRNPrintView(owner, name, map, further),
      job(static_cast<GDIPrintJob_t*>(std::calloc(1, sizeof(GDIPrintJob_t)))) {
  mcRegisterTYRNClass("TYRNWinPrintView", "TYRNPrintView", nullptr);
  // The print runs from here, so virtual calls reach the overrides of this class at most; those of
  // a class derived from it would not take part.
  OpenDevice();
}

TYRNWinPrintView::~TYRNWinPrintView() {
  // Closed only if OpenDevice got as far as opening it. The plates may also be missing, when it
  // gave up before building them.
  if (!noDevice) OMXCloseDevice(GetVDS());
  if (job->plates)
    for (GDIPlate_t* plate = job->plates; plate->name; ++plate) std::free(plate->name);
  std::free(job->plates);
  std::free(job->outputFile);
  std::free(job);
}

void TYRNWinPrintView::BuildPlates() {
  // The four process plates; the user selects which print.
  struct Process {
    const char* name;
    float angle;
    int overprint;
  } const process[] = {{"Cyan", 15, 0}, {"Magenta", 75, 0}, {"Yellow", 0, 0}, {"Black", 45, 1}};
  const int count = sizeof process / sizeof process[0];
  // Then a plate for each spot ink the map's styles use.
  int spots = 0;
  OMXColor2_t* inks = GetPrintMap() ? GetPrintMap()->GetColorList(OMX_PALETTE, &spots) : nullptr;
  // One entry more than there are plates: its zeroed name ends the list for every loop over it.
  // Two spot inks give 7 entries, 6 of them named. Zeroing also leaves each plate disabled at
  // first.
  job->plates = static_cast<GDIPlate_t*>(std::calloc(count + spots + 1, sizeof(GDIPlate_t)));
  for (int i = 0; i < count; ++i) {
    job->plates[i].name = strdup(process[i].name);
    job->plates[i].frequency = 60;
    job->plates[i].angle = process[i].angle;
    job->plates[i].overprint = process[i].overprint;
  }
  for (int i = 0; i < spots; ++i) {
    GDIPlate_t& plate = job->plates[count + i];
    char name[32];
    // The index is padded to three characters and the word to ten, so index 7 gives a 7, two
    // blanks, and Palette with three blanks.
    std::snprintf(name, sizeof name, "%-3d%-10s", inks[i].c.index[0], "Palette");
    plate.name = strdup(name);
    plate.color = inks[i];
    plate.frequency = 60;
    plate.angle = 45;
  }
  std::free(inks);
}

void TYRNWinPrintView::OpenDevice() {
  auto* window = dynamic_cast<TYRNViewWindow*>(GetParent());
  WUXElement* toolkit = window ? window->GetToolkitWindow() : nullptr;
  if (!toolkit || !GetPrintMap()) {
    noDevice = 1;
    return;
  }
  job->fullWysiwyg = 1;
  job->printQuality = -1;
  BuildPlates();
  // Assumed until the device is really open, so each early return below leaves the destructor
  // nothing to close.
  noDevice = 1;
  if (!GDIPrinterSetup(GetVDS(), job, toolkit)) {
    ::Debug("[GDI PrintDevice]: Problem opening Device\n");
    return;
  }
  TYRNMap* m = GetPrintMap();
  const double paper[4] = {0, 0, m->GetPaperWidth(), m->GetPaperHeight()};
  // Decided only after the set-up dialog, which may change the job's options.
  const int opened = job->separateColors ? OMXOpenDevice(GetVDS(), "GDI PostScript Level 2", job, toolkit, paper)
                                         : OMXOpenDevice(GetVDS(), "GDIPRNScreen", job, toolkit);
  if (opened != 1) return;
  noDevice = 0;
  Print();
}

void TYRNWinPrintView::Print() {
  TYRNMap* m = GetPrintMap();
  // Lives until Print returns, so it covers building the queue and every pass, and the early
  // return too.
  const TYRNScaleRangeOff scaleRange(m);
  if (!BuildQueue()) {
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@Warning_NothingToPrint:Nothing to Print, cancelling print job."));
    return;
  }
  const double dpi = job->resolution > 0 ? job->resolution : 300;
  // The offsets are in printer dots and become margins in millimetres: 100 dots at 300 per inch
  // are about 8.47. The page overlap of 6.35 is a quarter of an inch.
  SetPage(job->paperWidth, job->paperHeight, job->offsetX / dpi * 25.4, job->offsetY / dpi * 25.4,
          job->overlap ? 6.35 : 0);
  if (job->fullWysiwyg) {
    OMXSetSpeed(GetVDS(), 15);
  } else if (auto* project = dynamic_cast<TYRNProject*>(m->GetParent())) {
    if (auto* layout = dynamic_cast<TYRNWysiwyg*>(project->GetLayoutView()))
      OMXSetSpeed(GetVDS(), static_cast<uint32_t>(layout->GetSpeed()));
  }
  int passes = 1;
  if (job->separateColors) {
    // One pass for each enabled plate; with none enabled nothing is printed.
    passes = 0;
    for (GDIPlate_t* plate = job->plates; plate && plate->name; ++plate) passes += plate->enabled == 1;
  }
  StartTask();
  // Set after StartTask, so that the task is already there when a cancel arrives.
  OMXSetAbortProc(GetVDS(), &TYRNWinPrintView::Abort, this);
  for (int pass = 0; pass < passes && !GetTask()->Check(); ++pass) PrintGroups(job->scaling, job->separateColors);
  EndTask();
}

// The device calls this when the user cancels the job; the print task
// watches for the event and the tile loops stop at their next check.
int TYRNWinPrintView::Abort(void* self) {
  auto* view = static_cast<TYRNWinPrintView*>(self);
  view->SendRecordableEvent(new JRPrintJobCancelledEvent(view));
  return 1;
}

double TYRNWinPrintView::GroupDotsPerInch(double best, double printer, int quality, int scaling, double fitScale) {
  const bool limited = quality > 0;
  // A layer that gives no resolution prints at what the printer and the
  // quality allow.
  double d = best > 0 ? best : printer;
  if (limited) d = std::min(d, static_cast<double>(quality));
  d = std::min(d, printer);
  // A coarse raster gets finer as the page shrinks it, so its own pixels are kept: best 100 at fit
  // scale 0.25 becomes 400 on a printer of 600, and a quality limit of 300 then cuts it to 300. A
  // group already at the printer's resolution is left alone.
  if (scaling == kFitToPage && d < printer && fitScale > 0) {
    d = std::min(d / fitScale, printer);
    if (limited) d = std::min(d, static_cast<double>(quality));
  }
  return d;
}

void TYRNWinPrintView::PrepareRenderingGroup() {
  VDS_t* vds = GetVDS();
  // Clears what the previous group left on the shared device context.
  OMXInitClip(vds);
  OMXSetRep2PixScale(vds, 1);
  OMXSetVec2PixScale(vds, 1, 1);
  const double printer = job->resolution > 0 ? job->resolution : 300;
  XOMArray* groups = GetRenderingQueue();
  bool vectorsOnly = true, bitmap = false;
  double bestX = 0, bestY = 0;
  for (int g = 0; g < GroupCount(groups); ++g) {
    LayerItemArray* group = Group(groups, g);
    if (!group->GetEnabled()) continue;
    for (int i = 0; i < group->GetCount(); ++i) {
      TYRNMapLayer* layer = group->GetLayer(i);
      if (!layer || layer->IsA("TYRNMapVectorLayer")) continue;
      vectorsOnly = false;
      bitmap = bitmap || layer->IsA("TYRNMapBitmapLayer");
      double x = 0, y = 0;
      auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer);
      // A layer finer on either axis replaces both values, so the pair always comes from one
      // layer; the coarser axis of that pair is used below.
      if (raster && raster->GetPaperResolution(&x, &y) && (x > bestX || y > bestY)) bestX = x, bestY = y;
    }
  }
  if (vectorsOnly) {
    SetVectorOnlyResolution(printer);
    return;
  }
  const double d = GroupDotsPerInch(std::min(bestX, bestY), printer, job->printQuality, job->scaling, GetFitScale());
  if (bitmap) {
    // The width follows the size of a raster pixel in printer dots: 600 / 150 gives 4.
    OMXSetWidth(vds, printer / d);
    OMXSetEndStyle(vds, 2);
  }
  OMXSetVec2PixScale(vds, printer / d, printer / d);
  // The factor is 1 / 25.4, turning dots per inch into raster pixels per millimetre: 300 becomes
  // about 11.81.
  SetResolution(d * 0.03937007874015748, d * 0.03937007874015748);
}

// ---- the export print view ------------------------------------------------------

TYRNExportPrintView::TYRNExportPrintView(TYRNObject* owner, const char* name, TYRNMap* map)
    : TYRNPrintView(owner, name, map) {
  mcRegisterTYRNClass("TYRNExportPrintView", "TYRNPrintView", nullptr);
  // Without a map the paper rectangle stays all zero.
  if (!map) return;
  TYRNPaperRect rect{};
  map->GetPaperRect(&rect);
  paper[0] = rect.x;
  paper[1] = rect.y;
  paper[2] = rect.x + rect.width;
  paper[3] = rect.y + rect.height;
}

int TYRNExportPrintView::NextRenderingGroup() {
  XOMArray* groups = GetRenderingQueue();
  const int count = GroupCount(groups);
  if (nextGroup >= count) return 0;
  for (int i = 0; i < count; ++i) {
    LayerItemArray* group = Group(groups, i);
    TYRNMapLayer* first = group->GetLayer(0);
    // Only the first layer is tested, and a group without one stays off.
    group->SetEnabled(first && !TYRNMapLayer::IsImageLayer(first));
  }
  // Moving straight to the end makes the second call answer 0, so the export is drawn in a single
  // round.
  nextGroup = count;
  return 1;
}

// At 25.4 dots per inch one dot is one millimetre, so the vector scale exactly undoes the tile
// resolution: 0.25 pixels per millimetre is met by a scale of 4.
void TYRNExportPrintView::PrepareRenderingGroup() { SetVectorOnlyResolution(25.4); }

void TYRNExportPrintView::CancelTask() {
  if (TYRNTask* running = GetTask()) running->Cancel();
}

int TYRNExportPrintView::Export() {
  if (!BuildQueue()) {
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@TKVExport-CancellingJob:Nothing to Export, cancelling export job."));
    return 0;
  }
  TYRNMap* m = GetPrintMap();
  // A page the size of the map paper, without margins, makes PrintGroups take its one-page path at
  // scale 1.
  SetPage(m->GetPaperWidth(), m->GetPaperHeight(), 0, 0, 0);
  StartTask();
  PrintGroups(kActualSize, 0);
  EndTask();
  return 1;
}

void TYRNPrintViewerWindow(TYRNViewWindow* window) {
  TYRNMap* map = window && window->GetView() ? window->GetMap() : nullptr;
  if (!map) return;
  auto* view = new TYRNWinPrintView(window, "PrintView", map);
  // The constructor returns only once the job is over, so the view can go at once.
  view->DestroyNow();
}
