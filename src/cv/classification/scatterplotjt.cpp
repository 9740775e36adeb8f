// The scatter-plot graph's shared colour tables, the density matrix with its regression and correlation read
// from the two channels (whole image, masked or training areas only), its legend and its drawing.
#include "cv/classification/scatterplotjt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/raster/nicelabels.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/roiminibitmap.h"
#include "gearkit/wuevents.h"
#include "spekra/hyroi.h"
#include "wux/drawcontext.h"
#include "wux/monitor.h"
#include "wux/yxt/yxtevents.h"

namespace {

// Serves as zero throughout: for an empty value range, for comparing mask values and for the
// divisors of the regression.
constexpr double kTiny = 1e-9;
// The most bytes of one channel read at a time.
constexpr long kStripBytes = 2000000;

// Held as three planes, like the other colour tables here: 256 reds, then 256 greens, then 256
// blues.
uint8_t gGrey[768];
bool gGreyFilled = false;

struct PseudoTable {
  uint8_t rgb[768] = {};
  PseudoTable() {
    auto set = [this](int i, int r, int g, int b) {
      rgb[i] = static_cast<uint8_t>(r);
      rgb[256 + i] = static_cast<uint8_t>(g);
      rgb[512 + i] = static_cast<uint8_t>(b);
    };
    set(0, 0, 0, 0);
    set(1, 0, 0, 127);
    // The ramps below join without a jump and stay within 0 to 255. Green climbs to 24 at entry 4,
    // from 30 at entry 5 to 255 at 50; blue then falls to 0 at 101, red rises to 255 at 152, green
    // falls to 0 at 203, and blue returns to 225 at 248 and 255 at 253.
    for (int i = 2; i <= 4; ++i) set(i, 0, 8 * (i - 1), 255);
    for (int i = 5; i <= 50; ++i) set(i, 0, 30 + 5 * (i - 5), 255);
    for (int i = 51; i <= 101; ++i) set(i, 0, 255, 255 - 5 * (i - 50));
    for (int i = 102; i <= 152; ++i) set(i, 5 * (i - 101), 255, 0);
    for (int i = 153; i <= 203; ++i) set(i, 255, 255 - 5 * (i - 152), 0);
    for (int i = 204; i <= 248; ++i) set(i, 255, 0, 5 * (i - 203));
    for (int i = 249; i <= 253; ++i) set(i, 255, 0, 225 + 6 * (i - 248));
    for (int i = 254; i <= 255; ++i) set(i, 255, 0, 255);
  }
};
const PseudoTable kPseudo;

// Cells per unit of value. A range of 0 to 1000 gives 0.255; a flat range gives 255 instead of a
// division by zero.
double Scale(double low, double high) { return std::fabs(high - low) <= kTiny ? 255.0 : 255.0 / (high - low); }

// Whatever the channel's own type, the values arrive as floats, row after row, so `into` needs
// width * rows elements.
void ReadRows(TYRNRasterLayer* layer, int x, int y, int width, int rows, float* into) {
  int channel = layer->GetIndex();
  GDBRealChanIO(layer->GetFilePointer(), 0, x, y, width, rows, into, width, rows, 1, &channel);
}

}  // namespace

const uint8_t* YXTScatterPlotJT::GreyTable() {
  if (!gGreyFilled) {
    for (int i = 0; i < 256; ++i) gGrey[i] = gGrey[256 + i] = gGrey[512 + i] = static_cast<uint8_t>(i);
    gGreyFilled = true;
  }
  return gGrey;
}

const uint8_t* YXTScatterPlotJT::PseudoColourTable() { return kPseudo.rgb; }

YXTScatterPlotJT::YXTScatterPlotJT(WUXParent* parent, const char* name, const WUXResList& resources)
    : YXTGraph(parent, name, resources), matrix(256 * 256, 0) {
  SetAspectRatio(1);
  GreyTable();
  SetColorTable(kPseudo.rgb);
  SetLegendTitle("@@Scale");
  AddCallback(YXTGraphExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  AddCallback(YXTGraphDrawLegendEvent::Code, LegendCB, EvImmediate, this, nullptr);
}

YXTScatterPlotJT::~YXTScatterPlotJT() {
  RemoveCallback(-1, ExposeCB, EvAny, this, nullptr);
  RemoveCallback(-1, LegendCB, EvAny, this, nullptr);
  DestroyStringList(legendTexts);
}

void YXTScatterPlotJT::DataRange(TYRNRasterLayer* layer, double* low, double* high) {
  *low = 0;
  *high = 255;
  // Layers of type 1 keep the fixed range 0 to 255 without being read, and so does a null layer.
  // For other types every row is read to find the true extremes.
  if (!layer || layer->GetDataType() == 1) return;
  const int width = layer->GetXSize(), height = layer->GetYSize();
  std::vector<float> row(static_cast<size_t>(std::max(width, 1)));
  bool any = false;
  for (int y = 0; y < height; ++y) {
    ReadRows(layer, 0, y, width, 1, row.data());
    for (int x = 0; x < width; ++x) {
      const double v = row[static_cast<size_t>(x)];
      // The first pixel replaces the preset 0 and 255, which could otherwise lie outside the data
      // and pass for extremes.
      if (!any || v < *low) *low = v;
      if (!any || v > *high) *high = v;
      any = true;
    }
  }
  if (!any) *low = *high = 0;
}

namespace {
std::string AxisTitle(TYRNRasterLayer* layer) {
  const char* file = layer->GetFilename();
  GlobPtr glob(IMPFile2Glob(file ? file : "", IMP_PATH_HOST));
  HeapText shortName(glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 14) : _HString(""));
  const HeapText title(HSPrintf(NLSLookup("@_EXP_NUM_:%s:%d"), shortName ? shortName.get() : "", layer->GetIndex()));
  // The text is copied into the returned string before its holder releases it.
  return title.get();
}
}  // namespace

void YXTScatterPlotJT::SetLayers(TYRNRasterLayer* x, TYRNRasterLayer* y) {
  if (x == xLayer && y == yLayer) return;
  // The range is looked up only for the layer that changed, because DataRange may have to read the
  // whole raster. The scales depend only on these ranges, so they are derived after both.
  if (x != xLayer) {
    xLayer = x;
    DataRange(x, &xMin, &xMax);
  }
  if (y != yLayer) {
    yLayer = y;
    DataRange(y, &yMin, &yMax);
  }
  xScale = Scale(xMin, xMax);
  yScale = Scale(yMin, yMax);
  if (xLayer && yLayer) {
    const std::string xt = AxisTitle(xLayer), yt = AxisTitle(yLayer);
    SetXAxisTitle(xt.c_str());
    SetYAxisTitle(yt.c_str());
    const HeapText title(HSPrintf("%s versus %s", xt.c_str(), yt.c_str()));
    SetText(title.get(), 0);
  }
  SetXRange(xMin, xMax);
  SetYRange(yMin, yMax);
}

void YXTScatterPlotJT::SetLUTs(TYRNLUT* x, TYRNLUT* y) {
  xLUT = x;
  yLUT = y;
  // The 256 entries are fetched now and Column uses this array from then on. A later change of the
  // table shows only after another SetLUTs.
  if (xLUT) xLUT->GetClassicLUT(xTable, 0, 255, 256);
  if (yLUT) yLUT->GetClassicLUT(yTable, 0, 255, 256);
}

// Only the pointers are kept, so the layer and the values must live as long as the mask is in use.
// Whether it applies is decided separately by maskOn.
void YXTScatterPlotJT::SetMask(TYRNRasterLayer* mask, const int* values, int count) {
  maskLayer = mask;
  maskValues = values;
  maskCount = count;
}

void YXTScatterPlotJT::SetAreas(const XOMArray* given, const int* values, int count) {
  areas.Empty();
  // The entries are copied, so the caller may empty its own list afterwards; the bitmaps
  // themselves are shared.
  for (int i = 0; given && i < given->GetCount(); ++i) areas.Add((*given)[i]);
  maskValues = values;
  maskCount = count;
}

void YXTScatterPlotJT::SetColorTable(const uint8_t* table) {
  if (table) std::memcpy(colours, table, sizeof colours);
}

// Turns a value into a cell from 0 to 255, rounded to the nearest. With a range of 0 to 1000, the
// value 200 gives 51 + 0.5, cut to 51; with a table, entry 51 then decides the column. Row does
// the same for the other axis.
int YXTScatterPlotJT::Column(double x) const {
  const auto c = static_cast<uint8_t>(static_cast<int>((x - xMin) * xScale + 0.5));
  return xLUT ? xTable[c] : c;
}

int YXTScatterPlotJT::Row(double y) const {
  const auto r = static_cast<uint8_t>(static_cast<int>((y - yMin) * yScale + 0.5));
  return yLUT ? yTable[r] : r;
}

void YXTScatterPlotJT::Count(double x, double y) {
  // The sums take the raw values, not the cells, so the regression and correlation do not depend
  // on the lookup tables or on the rounding.
  if (statisticsOn) {
    sumX += x;
    sumY += y;
    sumXY += x * y;
    sumXX += x * x;
    sumYY += y * y;
  }
  ++points;
  // 256 cells to a row: column 3 of row 2 is element 515.
  int32_t& cell = matrix[static_cast<size_t>(Row(y)) * 256 + static_cast<size_t>(Column(x))];
  if (++cell > maxCount) maxCount = cell;
}

// Index 0 is kept for empty cells, and occupied ones share 1 to 255. With minCount 0 and maxCount
// 100, a count of 50 gives 1 + 127 = 128 and a count of 100 gives 255.
int YXTScatterPlotJT::ColourIndex(int count) const {
  if (count == 0) return 0;
  if (maxCount == minCount) return 255;
  return 1 + static_cast<int>(static_cast<double>(count - minCount) / (maxCount - minCount) * 254);
}

void YXTScatterPlotJT::ComputeMatrix() {
  Debug("YXTScatterPlotJT::ComputeMatrix()\n");
  // Leaves the previous matrix in place and sends no event.
  if (!xLayer || !yLayer) return;
  std::fill(matrix.begin(), matrix.end(), 0);
  sumX = sumY = sumXY = sumXX = sumYY = 0;
  points = maxCount = minCount = 0;
  correlationValid = regressionValid = 0;
  std::unique_ptr<WUXMonitor> monitor(
      GetWindow() ? new WUXMonitor(GetWindow(), "JTScatter_Monitor", wuxText, "@PleaseWait:Please Wait", wuxEnd)
                  : nullptr);
  if (monitor) WUXMonitorProgress(0, NLSLookup("@JTSc-Monitor:Reading Channels"), monitor.get());
  // With one channel on both axes, a single read serves for x and y.
  const bool sameLayer = xLayer == yLayer;
  const bool bitmapMask = maskLayer && maskLayer->GetType() == 101;
  // The mask value of a pixel of a mask row, a clear bit of a bitmap as 0.
  auto maskValueAt = [&](const std::vector<uint8_t>& bits, const std::vector<float>& values, int c) {
    // The highest bit of a byte is the leftmost pixel: column 10 is in byte 1, shifted down by 5.
    if (bitmapMask) return (bits[static_cast<size_t>(c) / 8] >> (7 - c % 8)) & 1 ? 1.0 : 0.0;
    return static_cast<double>(values[static_cast<size_t>(c)]);
  };
  auto readMask = [&](int x, int y, int width, std::vector<uint8_t>* bits, std::vector<float>* values) {
    if (bitmapMask) {
      // One row, rounded up to whole bytes: 10 pixels take 2.
      bits->assign(static_cast<size_t>(width + 7) / 8, 0);
      GDBBitmapIO(maskLayer->GetFilePointer(), 0, maskLayer->GetIndex(), x, y, width, 1, bits->data(), width, 1);
    } else {
      values->assign(static_cast<size_t>(width), 0);
      ReadRows(maskLayer, x, y, width, 1, values->data());
    }
  };
  auto listed = [&](double value) {
    for (int i = 0; i < maskCount; ++i)
      if (std::fabs(value - maskValues[i]) <= kTiny) return true;
    return false;
  };
  std::vector<float> xs, ys, maskRow;
  std::vector<uint8_t> maskBits;
  if (regionMode) {
    for (int m = 0; m < areas.GetCount(); ++m) {
      auto* bitmap = dynamic_cast<MiniBitmap*>(areas[m]);
      for (int a = 0; bitmap && a < bitmap->GetAreas().GetCount(); ++a) {
        auto* area = dynamic_cast<ROIArea*>(bitmap->GetAreas()[a]);
        int x0 = 0, y0 = 0, w = 0, h = 0;
        if (!area) continue;
        area->GetBounds(&x0, &y0, &w, &h);
        if (w <= 0 || h <= 0) continue;
        // Makes sure there is a bitmap before its bits are tested. One allocated here is all
        // clear, so an area that was never filled adds no points.
        area->GetBits();
        xs.assign(static_cast<size_t>(w), 0);
        ys.assign(static_cast<size_t>(w), 0);
        for (int r = 0; r < h; ++r) {
          ReadRows(xLayer, x0, y0 + r, w, 1, xs.data());
          if (!sameLayer) ReadRows(yLayer, x0, y0 + r, w, 1, ys.data());
          if (maskOn && maskLayer) readMask(x0, y0 + r, w, &maskBits, &maskRow);
          for (int c = 0; c < w; ++c) {
            // The bit is addressed from the area's corner, while the reads above add x0 and y0 to
            // reach the raster.
            if (!HYGetROIBit(area->GetRegion(), c, r)) continue;
            if (maskOn && maskLayer && maskValueAt(maskBits, maskRow, c) != 0) continue;
            Count(xs[static_cast<size_t>(c)], sameLayer ? xs[static_cast<size_t>(c)] : ys[static_cast<size_t>(c)]);
          }
        }
      }
    }
  } else {
    const int width = xLayer->GetXSize(), height = yLayer->GetYSize();
    // At least one row at a time, however wide the row.
    const int strip = maskOn && maskLayer ? 1 : static_cast<int>(std::max(1L, kStripBytes / (4L * std::max(width, 1))));
    // A strip holds as many rows of 4-byte values as fit into kStripBytes: 500 rows at a width of
    // 1000. With a mask it is one row, because readMask fetches a single row and its columns must
    // belong to the pixels being counted.
    for (int y = 0; y < height && width > 0; y += strip) {
      const int rows = std::min(strip, height - y);
      xs.assign(static_cast<size_t>(width) * rows, 0);
      ys.assign(static_cast<size_t>(width) * rows, 0);
      ReadRows(xLayer, 0, y, width, rows, xs.data());
      if (!sameLayer) ReadRows(yLayer, 0, y, width, rows, ys.data());
      if (maskOn && maskLayer) readMask(0, y, width, &maskBits, &maskRow);
      for (size_t i = 0; i < xs.size(); ++i) {
        if (maskOn && maskLayer) {
          const int c = static_cast<int>(i % static_cast<size_t>(width));
          const double value = maskValueAt(maskBits, maskRow, c);
          // A set bit of a bitmap counts whatever the list holds. A clear bit has the value 0, and
          // like the values of any other mask layer it counts only if listed.
          if (!(bitmapMask && value != 0) && !listed(value)) continue;
        }
        Count(xs[i], sameLayer ? xs[i] : ys[i]);
      }
      if (monitor) WUXMonitorProgress(static_cast<double>(y + rows) / height, nullptr, monitor.get());
    }
  }
  if (statisticsOn && points > 0) {
    const double n = points;
    meanX = sumX / n;
    meanY = sumY / n;
    // Sums of squared deviations, taken from the running totals. The points (1,2), (2,4) and (3,6)
    // give sxx = 14 - 12 = 2, sxy = 28 - 24 = 4 and syy = 56 - 48 = 8, hence slope 2, intercept 0
    // and correlation 4 / 4 = 1.
    const double sxx = sumXX - n * meanX * meanX;
    const double sxy = sumXY - meanX * n * meanY;
    const double syy = sumYY - n * meanY * meanY;
    // If all x values are equal there is no slope to compute. The flag stays 0 and the old slope
    // remains, so readers have to check the flag first.
    regressionValid = std::fabs(sxx) >= kTiny;
    if (regressionValid) {
      slope = sxy / sxx;
      intercept = meanY - slope * meanX;
    }
    correlationValid = std::fabs(std::sqrt(syy * sxx)) >= kTiny;
    if (correlationValid) correlation = sxy / std::sqrt(syy * sxx);
  }
  DestroyStringList(legendTexts);
  legendTexts = nullptr;
  legendPointers.clear();
  // With no points counted, the legend stays empty.
  if (maxCount != 0 || minCount != 0) {
    int count = 0;
    StringList labels = GetNiceGraphLabels(minCount, maxCount, 8, &count);
    // Every second label is blanked but not removed: labelCount still includes it, and
    // DrawLegendEntry divides the colour bar by that number.
    for (int i = 0; labels && labels[i]; ++i)
      if (i % 2) labels[i][0] = '\0';
    // Taken from last to first, to go with DrawLegendEntry, which starts entry 0 at the highest
    // colour.
    for (int i = CountStringList(labels) - 1; i >= 0; --i) legendTexts = AddStringToList(legendTexts, labels[i]);
    DestroyStringList(labels);
  }
  labelCount = CountStringList(legendTexts);
  for (int i = 0; i < labelCount; ++i) legendPointers.push_back(legendTexts[i]);
  // SetLegendText gets a list ended by a null pointer; the end mark is then taken off, so that
  // legendPointers holds just the labels.
  legendPointers.push_back(nullptr);
  SetLegendText(legendPointers.data());
  legendPointers.pop_back();
  if (monitor) WUXMonitorProgress(1.0, nullptr, monitor.get());
  // Sent last, when the statistics and the legend are complete, since listeners read them in
  // response.
  SendEvent(new WRecomputeEvent);
}

void YXTScatterPlotJT::RefreshPlot() {
  Debug("YXTScatterPlotJT::RefreshPlot()\n");
  ComputeMatrix();
  // Drawing is left to ExposeCB, which needs the matrix computed above.
  SendEvent(new YXTGraphExposeEvent);
}

void YXTScatterPlotJT::Draw() {
  Debug("<YXTScatterPlotJT::Draw()>\n");
  // A flat range is drawn as 1 wide, so that the cells keep a visible size.
  const double rangeX = std::fabs(xMax - xMin) <= kTiny ? 1 : xMax - xMin;
  const double rangeY = std::fabs(yMax - yMin) <= kTiny ? 1 : yMax - yMin;
  const double cellWidth = rangeX / 255, cellHeight = rangeY / 255;
  for (int r = 0; r < 256; ++r) {
    // The reverse of the scaling in Row: with a range of 0 to 1000, row 51 starts at 200.
    const double y = yMin + rangeY * r / 255;
    for (int c = 0; c < 256;) {
      const int k = ColourIndex(GetCount(c, r));
      // Neighbouring cells of one colour are drawn as a single rectangle, which saves many calls
      // on large even stretches. Cells of index 0 are skipped, so the background shows through.
      int run = 1;
      while (c + run < 256 && ColourIndex(GetCount(c + run, r)) == k) ++run;
      if (k > 0) {
        const XOMColor colour(colours[k], colours[256 + k], colours[512 + k]);
        const double x = xMin + rangeX * c / 255;
        DrawFillRect(x, y, x + run * cellWidth, y + cellHeight, &colour);
      }
      c += run;
    }
  }
}

void YXTScatterPlotJT::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<YXTScatterPlotJT*>(event->GetTarget());
  self->Draw();
  // One drawing covers the whole matrix, so further expose events waiting for this graph are
  // dropped.
  DestroyMatchingEvents(EvAny, YXTGraphExposeEvent::Code, self, self, ExposeCB, nullptr);
}

void YXTScatterPlotJT::LegendCB(XOMEvent* event) {
  static_cast<YXTScatterPlotJT*>(event->GetTarget())->DrawLegendEntry(event);
}

void YXTScatterPlotJT::DrawLegendEntry(XOMEvent* event) {
  auto* entry = static_cast<YXTGraphDrawLegendEvent*>(event);
  WUXDrawContext* context = entry->drawContext;
  const XOMRect& rect = entry->rect;
  if (!context || rect.height <= 0 || labelCount <= 0) return;
  const int n = rect.height;
  for (int i = 0; i < n; ++i) {
    // Each entry paints its share of the colour bar, line by line from the highest index down.
    // With 4 labels and a height of 10, a line advances 6.4 colours: entry 0 starts at index 255,
    // and entry 1 at |64 - 255| = 191.
    const int t = static_cast<int>(256.0 / (n * labelCount) * (entry->index * n + i));
    const int k = std::abs(t - 255) & 255;
    const XOMColor colour(colours[k], colours[256 + k], colours[512 + k]);
    context->Change(wuxDrawColor, &colour, wuxEnd);
    context->FillRectangle(rect.x, rect.y + i, rect.width, 1);
  }
  // Puts the context back to black, so that what is drawn next does not take the last colour of
  // the bar.
  const XOMColor black(0, 0, 0);
  context->Change(wuxDrawColor, &black, wuxEnd);
}
