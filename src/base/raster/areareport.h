// Text reports over thematic rasters: the count, area and share of every
// class of one raster, and the cross tabulation of the classes of two
// with their association coefficients.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/raster/conditiontable.h"
#include "base/raster/rasteroverlay.h"
#include "base/vector/geometry/pixelcache.h"
#include "platform/export/zyqapi.h"

// What both reports share: the area unit, the pixel area in it and the
// header lines naming the layers.
class ZYQ_API AreaReportBase : public RasterOverlay {
 public:
  AreaReportBase() {
    Method_ = EXECUTE_PIXEL_BY_PIXEL;
    Method = OVERLAY_UNION;
  }
  // An area unit name as the unit conversions know it ("Hectares"...).
  void SetUnits(const char* units) { Units = units ? units : ""; }
  int OutputLayerSubType() override { return -1; }

 protected:
  int GetOutLayerNoData(float& value) override {
    value = 0.0f;
    return 0;
  }
  // The area of one pixel in the unit, and the unit's label: "Pixel" for
  // a georeferencing of pixels.
  double PixelArea(std::string* label) const;
  void WriteLayerLine(const char* title, const LayerDef& def) const;
  void WriteMaskLine(bool none) const;
  // The channel's metadata entry "Class_%d_<suffix>" for the class; null
  // when there is none.
  static const char* ClassEntry(const LayerDef& def, const char* suffix, int value);
  FILE* Report() const { return OutputDef.GetFILEPtr(); }

  std::string Units;
};

class ZYQ_API AreaReport : public AreaReportBase {
 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;

 private:
  std::map<float, int32_t> Tally;
};

class ZYQ_API AreaCrossTAB : public AreaReportBase {
 public:
  // Chi-square, the contingency coefficient, Tschuprow's T and Cramer's V
  // of the tallies so far.
  void GetCoefficents(double* chiSquare, double* contingency, double* tschuprow, double* cramer) const;

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;

 private:
  // Every column class with the row class's count of pixels in it.
  std::map<int32_t, int64_t> GetColumnMap(int32_t row) const;

  std::unique_ptr<pixelCache> Pairs;
  ConditionTable PairTable;
  std::map<int32_t, int64_t> RowTally;
  std::map<int32_t, int64_t> ColumnTally;
};
