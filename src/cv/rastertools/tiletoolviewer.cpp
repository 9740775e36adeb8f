// Building the thumbnail areas and laying them out on the paper's grid, showing the channels a list names, and
// stretching them with one combined histogram or each with its own.
#include "cv/rastertools/tiletoolviewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbhelpers.h"
#include "base/gdb/raster/chansize.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Keeps one map area per channel and finds it again through its description, which holds the
// channel's number as text. BuildThumbnails makes the areas in a map that the viewer owns;
// ShowChannels turns a channel list into numbers, sizes the grid with LayoutGrid, then shows and
// places the matching areas. The user-visible flag of an area is the state that links the steps:
// both ways of stretching work on visible areas alone, so what ShowChannels chose decides what
// they touch.
constexpr const char* kCombined = "CombineHist";

// The children of the map that are areas, in child order; a null map gives an empty list, so
// callers need no check of their own.
std::vector<TYRNMapArea*> AreasOf(TYRNMap* map) {
  std::vector<TYRNMapArea*> areas;
  for (int i = 0; map && i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) areas.push_back(area);
  return areas;
}

TYRNMapLayer* LayerOf(TYRNMapArea* area) {
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) return layer;
  return nullptr;
}

// Walks the cells of the grid from the paper's top left: one unit of gap
// between cells, a new row when the next cell would pass the paper's
// width, never below the paper's bottom.
struct CellWalk {
  TYRNPaperRect paper;
  double width, height, x, y;
  // Reads the paper once, so build the walk after LayoutGrid has resized the paper. Paper y grows
  // upwards: the first row starts one cell height below the top edge.
  CellWalk(TYRNMap* map, double w, double h) : width(w), height(h) {
    map->GetPaperRect(&paper);
    x = paper.x;
    y = paper.y + paper.height - height;
  }
  void Advance() {
    x += width + 1;
    // With paper 253 wide and cells 83.33 wide, x goes 0, 84.33, 168.67; the third cell ends at
    // 252 and fits, the fourth would end past 253 and starts a new row.
    if (x + width > paper.x + paper.width) {
      x = paper.x;
      // Rows beyond the grid all land at y 0, over one another, instead of at negative positions.
      y = std::max(0.0, y - (height + 1));
    }
  }
  void Place(TYRNMapArea* area) const {
    const double rect[4] = {x, y, x + width, y + height};
    area->SetPaperExtents(rect[0], rect[1], rect[2], rect[3]);
    area->ZoomToPaperRect(rect);
  }
};

}  // namespace

TYRNTileToolViewer::TYRNTileToolViewer(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNTileToolViewer", "TYRNObject", nullptr);
}

TYRNTileToolViewer::~TYRNTileToolViewer() {
  // The map is created without a parent, so its destruction falls to the viewer.
  if (thumbnails) thumbnails->DestroyNow();
}

// Sets the flag of the area, which the other methods test, together with that of its layers, so
// that the two do not drift apart.
void TYRNTileToolViewer::Show(TYRNMapArea* area, int on) {
  area->SetUserVisible(on);
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) layer->SetDisplayable(on);
}

// Replaces the earlier map, so area pointers taken from it must not be kept. A null or empty array
// leaves an empty, hidden map. The entries must be XOMObject pointers, because they are cast from
// untyped storage before their type is checked.
void TYRNTileToolViewer::BuildThumbnails(XOMArray* layers) {
  if (thumbnails) thumbnails->DestroyNow();
  thumbnails = new TYRNMap(nullptr, "Thumbnails");
  thumbnails->SetUserVisible(0);
  thumbnails->SetPaperSize(0, 0, 250, 250);
  const int n = layers ? layers->GetCount() : 0;
  if (n < 1) return;
  // A provisional square cell, 125 for four layers; it serves the first area only until LayoutGrid
  // works out the real size.
  double cell[2] = {250 / std::sqrt(double(n)), 250 / std::sqrt(double(n))};
  std::unique_ptr<CellWalk> walk;
  double x = 0, y = 0;
  TYRNMapArea* first = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(static_cast<XOMObject*>((*layers)[i]));
    TYRNMapArea* area = thumbnails->FindAreaByIndex(thumbnails->NewArea(-1, -1));
    if (!area) continue;
    if (walk) {
      walk->Place(area);
    } else {
      area->SetPaperExtents(x, y, x + cell[0], y + cell[1]);
    }
    if (layer) thumbnails->AddLayer(layer, area, 0, 0, 0);
    // The number follows the position in the array, counted from 1, even when an entry before it
    // got no area or was no map layer.
    area->SetDescription(std::to_string(i + 1).c_str());
    if (!walk) {
      first = area;
      // Done after the layer is added, because LayoutGrid takes its aspect from the area's ground
      // size. LayoutGrid puts the area at 0, 0, so the walk then moves it to the top left cell.
      LayoutGrid(n, first, cell);
      walk.reset(new CellWalk(thumbnails, cell[0], cell[1]));
      walk->Place(first);
    }
    walk->Advance();
  }
}

TYRNMapArea* TYRNTileToolViewer::FindThumbnail(int number) const {
  for (TYRNMapArea* area : AreasOf(thumbnails))
    if (GetThumbnailNumber(area) == number) return area;
  return nullptr;
}

// Gives -1 for an area without a layer or description, so FindThumbnail passes over empty cells
// when asked for a real channel number.
int TYRNTileToolViewer::GetThumbnailNumber(TYRNMapArea* area) {
  if (!area || !LayerOf(area) || !area->GetDescription()) return -1;
  return std::atoi(area->GetDescription());
}

void TYRNTileToolViewer::HideAll() {
  for (TYRNMapArea* area : AreasOf(thumbnails)) Show(area, 0);
}

// Bad arguments return an empty rectangle and leave the cell array untouched.
XOMRect TYRNTileToolViewer::LayoutGrid(int count, TYRNMapArea* area, double* cell) {
  if (!thumbnails || !area || count < 1) return XOMRect();
  TYRNPaperRect paper;
  thumbnails->GetPaperRect(&paper);
  const double w = paper.width, h = paper.height;
  const ANCRect ground = area->GetGroundSize();
  const double gw = std::fabs(ground.x1 - ground.x0), gh = std::fabs(ground.y1 - ground.y0);
  const double a = gh > 0 ? gw / gh : 1.0;
  // Solves columns * rows = count for cells shaped like the ground, then rounds up. Five square
  // thumbnails on 250 x 250 give the root of 5, 2.24, and so 3 columns.
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * w / (a * h)))));
  // Rows by the count per column: the ground aspect already shaped the
  // columns, and counting it twice would give square cells on square paper
  // as many rows as columns (five thumbnails on 3 x 3 instead of 3 x 2).
  int rows = static_cast<int>(double(count) / columns + 0.5);
  // Rounding can fall short by less than one row, so one more is enough: seven in 3 columns round
  // 2.33 to 2 rows, which hold six, and become 3.
  if (columns * rows < count) ++rows;
  rows = std::max(rows, 1);
  const double cw = w / columns, ch = h / rows;
  const double rect[4] = {0, 0, cw, ch};
  area->SetPaperExtents(0, 0, cw, ch);
  area->ZoomToPaperRect(rect);
  // One extra unit for each column and row makes room for the gaps CellWalk leaves; without it the
  // last cell of a row would wrap.
  thumbnails->SetPaperSize(paper.x, paper.y, paper.x + columns * cw + columns, paper.y + rows * ch + rows);
  if (cell) cell[0] = cw, cell[1] = ch;
  const ANCRect r = area->GetPaperRect();
  // Fractions are cut here, 83.33 to 83; callers that place further cells need the exact size from
  // the cell array.
  return XOMRect(static_cast<int>(r.x0), static_cast<int>(r.y0), static_cast<int>(r.x1 - r.x0),
                 static_cast<int>(r.y1 - r.y0));
}

int* TYRNTileToolViewer::ParseChannels(int mode, const char* text, int* count) const {
  std::string list = text ? text : "";
  if (list.empty()) list = "1-" + std::to_string(AreasOf(thumbnails).size());
  const int limit = dataSet ? GDBChanNum(dataSet) : channelCount;
  std::vector<int> channels;
  size_t start = 0;
  // The comparison includes the end of the text so that the last token is read; after it, start is
  // set one past the end to stop the loop.
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string token = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    const size_t dash = token.find('-');
    // Just one dash makes a range. For channel numbers "3-5-7" is therefore read as the single
    // channel 3.
    const bool range = dash != std::string::npos && token.find('-', dash + 1) == std::string::npos;
    if (mode == 1) {
      // Wavelengths need a data set to look them up in, and a single value names no range, so such
      // tokens add nothing.
      if (!range || !dataSet) continue;
      const float bounds[2] = {static_cast<float>(std::atof(token.substr(0, dash).c_str())),
                               static_cast<float>(std::atof(token.substr(dash + 1).c_str()))};
      int found = 0;
      int* bands = nullptr;
      if (GDBFindBandsForWaveLengthRange(dataSet, bounds, &found, &bands))
        channels.insert(channels.end(), bands, bands + found);
      std::free(bands);
      continue;
    }
    if (token.empty()) continue;
    const int first = std::atoi(token.c_str());
    // The limit caps how many channels one token gives, not where it ends;
    // a range ending before it starts gives none.
    int n = range ? std::atoi(token.substr(dash + 1).c_str()) - first + 1 : 1;
    // With a limit of 3, "5-8" gives 5, 6 and 7. A limit of 0 drops single numbers as well.
    n = std::min(n, limit);
    for (int k = 0; k < n; ++k) channels.push_back(first + k);
  }
  if (count) *count = static_cast<int>(channels.size());
  // At least one element is allocated, so the caller gets an array to delete[] even when count is
  // 0.
  int* out = new int[std::max<size_t>(channels.size(), 1)];
  std::copy(channels.begin(), channels.end(), out);
  return out;
}

void TYRNTileToolViewer::ShowChannels(int mode, const char* text) {
  if (!thumbnails) return;
  int count = 0;
  std::unique_ptr<int[]> channels(ParseChannels(mode, text, &count));
  // The grid takes its shape from a thumbnail now shown, so this search must come before HideAll;
  // with none shown, the current area stands in. An empty channel list returns before anything is
  // hidden.
  TYRNMapArea* reference = nullptr;
  for (TYRNMapArea* area : AreasOf(thumbnails))
    if (!reference && area->IsUserVisible()) reference = area;
  if (!reference) reference = thumbnails->GetCurrentArea();
  if (!reference || count < 1) return;
  double cell[2] = {0, 0};
  LayoutGrid(count, reference, cell);
  CellWalk walk(thumbnails, cell[0], cell[1]);
  HideAll();
  TKVApp* app = GetTKVApp();
  if (app) app->SetCursor(1, 0);
  for (int i = 0; i < count; ++i) {
    TYRNMapArea* area = FindThumbnail(channels[i]);
    // A number without a thumbnail takes no cell, though it was counted for the grid. A channel
    // named twice is placed twice and stays in the later cell.
    if (!area) continue;
    Show(area, 1);
    walk.Place(area);
    walk.Advance();
  }
  if (app) app->SetCursor(0, 0);
  thumbnails->SendEvent(new JMapChangedEvent(thumbnails));
}

TYRNHistogram* TYRNTileToolViewer::GetCombinedHistogram(int* created) {
  if (auto* existing = dynamic_cast<TYRNHistogram*>(GetNamedChild(kCombined))) {
    if (created) *created = 0;
    return existing;
  }
  // Being a child under this name is what lets the next call find it; the thumbnails visible at
  // this first call are the ones summed.
  auto* combined = new TYRNHistogram(this, kCombined, TYRN_DATA_8U, 0);
  for (TYRNMapArea* area : AreasOf(thumbnails)) {
    if (!area->IsUserVisible()) continue;
    auto* layer = dynamic_cast<TYRNMapRasterLayer*>(LayerOf(area));
    if (TYRNHistogram* histogram = layer ? layer->GetHistogram("RedImage", 0, 0, nullptr) : nullptr)
      combined->Combine(histogram);
  }
  if (created) *created = 1;
  return combined;
}

void TYRNTileToolViewer::EnhanceCombined(const TYRNEnhancement& enhancement) {
  if (!thumbnails) return;
  TYRNHistogram* histogram = GetCombinedHistogram(nullptr);
  // The table is the enhancement's own: the thumbnails take copies.
  TYRNLUT* table = histogram ? histogram->ComputeEnhancement(enhancement) : nullptr;
  for (TYRNMapArea* area : AreasOf(thumbnails)) {
    if (!area->IsUserVisible()) continue;
    auto* layer = dynamic_cast<TYRNMapRGBLayer*>(LayerOf(area));
    if (!layer) continue;
    for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT"}) {
      // Without a computed table no port is looked up, and the thumbnails keep the tables they
      // have.
      TYRNMapLayerPort* port = table ? layer->FindPort(name) : nullptr;
      if (!port) continue;
      auto* lut = dynamic_cast<TYRNLUT*>(port->GetObject());
      // A thumbnail never stretched has no table of its own yet.
      if (!lut) {
        lut = new TYRNLUT(layer, name);
        port->SetObject(lut);
      }
      lut->SetFrom(table);
    }
    layer->SetEnhancementRange(enhancement.GetType(), 0);
  }
  thumbnails->SendEvent(new JMapChangedEvent(thumbnails));
}

void TYRNTileToolViewer::EnhanceEach(const TYRNEnhancement& enhancement) {
  if (!thumbnails) return;
  const int type = enhancement.GetType();
  for (TYRNMapArea* area : AreasOf(thumbnails)) {
    if (!area->IsUserVisible()) continue;
    auto* layer = dynamic_cast<TYRNMapRGBLayer*>(LayerOf(area));
    TYRNMapLayerPort* red = layer ? layer->FindPort("RedLUT") : nullptr;
    if (!red) continue;
    // Stays null for TYRN_ENHANCE_NONE, and the loop over the ports below then sets null on all
    // three, which removes the stretch.
    TYRNLUT* table = nullptr;
    if (type != TYRN_ENHANCE_NONE) {
      TYRNMapLayerPort* image = layer->FindPort("RedImage");
      auto* raster = image ? dynamic_cast<TYRNRasterLayer*>(image->GetObject()) : nullptr;
      // The stored histogram of the whole channel, else one counted over
      // its full-resolution tiles.
      TYRNHistogram* histogram = raster ? raster->BuildActualHistogram() : nullptr;
      // A thumbnail without a histogram or computed table is skipped whole, keeping its old tables
      // and enhancement range.
      if (!histogram) continue;
      if (histogram->GetParent() != raster) histogram->ChangeParent(raster);
      TYRNLUT* computed = histogram->ComputeEnhancement(enhancement);
      if (!computed) continue;
      // An enhancement that brings a table of its own fills that one: each
      // thumbnail keeps a copy.
      if (computed == enhancement.GetLUT()) {
        table = new TYRNLUT(red, "EnhancementLUT");
        table->SetFrom(computed);
      } else {
        table = computed;
        // The three ports share this one table, which is parented to the red port.
        table->ChangeParent(red);
      }
    }
    for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT"})
      if (TYRNMapLayerPort* port = layer->FindPort(name)) port->SetObject(table);
    layer->SetEnhancementRange(type, 0);
  }
  thumbnails->SendEvent(new JMapChangedEvent(thumbnails));
}
