// The scatter-plot graph: the joint distribution of two raster channels as
// a 256 x 256 density image coloured by a table, with a legend of counts,
// and the linear regression and correlation of the two channels computed on
// the way. Its owners feed it the channels, optional look-up tables, an
// optional mask and optionally the training areas of classes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxtgraph.h"

class TYRNLUT;
class TYRNRasterLayer;
class XOMEvent;

class ZYQ_API YXTScatterPlotJT : public YXTGraph {
 public:
  YXTScatterPlotJT(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTScatterPlotJT() override;
  const char* GetClassName() const override { return "YXTScatterPlotJT"; }

  // The two colour tables the graphs share (768 bytes: 256 red, then 256
  // green, then 256 blue values).
  static const uint8_t* GreyTable();
  static const uint8_t* PseudoColourTable();

  void SetLayers(TYRNRasterLayer* x, TYRNRasterLayer* y);
  void SetLUTs(TYRNLUT* x, TYRNLUT* y);
  void SetMask(TYRNRasterLayer* mask, const int* values, int count);
  // The areas are an array of MiniBitmap (not owned); region mode takes
  // the pixels whose own bit is set in one of their areas.
  void SetAreas(const XOMArray* areas, const int* values, int count);
  void SetRegionMode(int on) { regionMode = on; }
  void SetColorTable(const uint8_t* table);
  void SetStatisticsOn(int on) { statisticsOn = on; }
  void SetMaskOn(int on) { maskOn = on; }

  TYRNRasterLayer* GetXLayer() const { return xLayer; }
  TYRNRasterLayer* GetYLayer() const { return yLayer; }
  TYRNLUT* GetXLUT() const { return xLUT; }
  TYRNLUT* GetYLUT() const { return yLUT; }
  int GetMaskOn() const { return maskOn; }
  int IsCorrelationValid() const { return correlationValid; }
  double GetCorrelation() const { return correlation; }
  int IsRegressionValid() const { return regressionValid; }
  double GetSlope() const { return slope; }
  double GetIntercept() const { return intercept; }
  int GetPointCount() const { return points; }
  // Count of the cell of scaled row y and column x.
  int GetCount(int x, int y) const { return matrix[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)]; }
  int GetMaximumCount() const { return maxCount; }
  // The colour index of a count: 0 for none, else 1 to 255.
  int ColourIndex(int count) const;
  const std::vector<const char*>& GetLegendLabels() const { return legendPointers; }

  void ComputeMatrix();
  void RefreshPlot();
  void Draw();

 private:
  static void ExposeCB(XOMEvent* event);
  static void LegendCB(XOMEvent* event);
  void DrawLegendEntry(XOMEvent* event);
  // The smallest and largest value of the layer (0 to 255 for 8 bits).
  static void DataRange(TYRNRasterLayer* layer, double* low, double* high);
  int Column(double x) const;
  int Row(double y) const;
  void Count(double x, double y);

  uint8_t xTable[256] = {}, yTable[256] = {};
  TYRNRasterLayer* xLayer = nullptr;
  TYRNRasterLayer* yLayer = nullptr;
  TYRNLUT* xLUT = nullptr;
  TYRNLUT* yLUT = nullptr;
  TYRNRasterLayer* maskLayer = nullptr;
  XOMArray areas;
  int regionMode = 0;
  const int* maskValues = nullptr;
  int maskCount = 0;
  int statisticsOn = 1;
  int maskOn = 0;
  uint8_t colours[768] = {};
  int labelCount = 0;
  std::vector<int32_t> matrix;
  int maxCount = 0, minCount = 0;
  double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
  double xScale = 255, yScale = 255;
  int correlationValid = 0;
  double correlation = 0;
  int regressionValid = 0;
  double slope = 0, intercept = 0;
  double meanX = 0, meanY = 0;
  int points = 0;
  double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0, sumYY = 0;
  StringList legendTexts = nullptr;
  std::vector<const char*> legendPointers;
};
