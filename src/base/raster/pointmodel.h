// The raster overlays that turn a point layer into a surface: every pixel
// of the output grid gets a value from the points around its centre (a
// weighted average with its slopes, neighbourhood statistics, areas of
// influence, the share of one point in the total influence, a density).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/raster/pointquery.h"
#include "base/raster/rasteroverlay.h"
#include "platform/export/zyqapi.h"

// 1 weighted average, 2 slope in percent, 3 slope in degrees, 4 aspect,
// 5 and 6 the x and y derivatives times 100, 7 the incidence angle, 8 the
// weighted sum (a plain sum for the statistics), 9 the sum of squared
// deviations, 10 variance, 11 standard deviation, 12 coefficient of
// variation in percent, 13 standard error of the mean.
typedef int32_t PotentialMappingFunction;

class ZYQ_API PotentialMappingSurface : public RasterOverlay {
 public:
  PotentialMappingSurface() = default;
  ~PotentialMappingSurface() override;
  // Zenith and azimuth in degrees; the radii in the grid's map units.
  void SetParameters(LayerDef* def, PotentialMappingFunction function, double backValue, int maxNeighbors,
                     double decayRate, double innerRadius, double outerRadius, double zenith, double azimuth);
  int OutputLayerSubType() override { return 4; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int GetOutLayerNoData(float& value) override;

 private:
  LayerDef Points;
  std::unique_ptr<PointQuery> Query;
  int32_t PrimedLine = -1;
  PotentialMappingFunction Function = 8;
  int32_t MaxNeighbors = 0;
  double InnerRadius = 0, DecayRate = 0.5, OuterRadius = 0, Spare = 1.0, BackValue = 0;
  double Zenith = 0, AzimuthTerm = 0;
};

class ZYQ_API PotentialMappingStatistics : public RasterOverlay {
 public:
  PotentialMappingStatistics() = default;
  ~PotentialMappingStatistics() override;
  void SetParameters(LayerDef& def, PotentialMappingFunction function, double samplingRadius, int maxNeighbors,
                     double backValue);
  int OutputLayerSubType() override { return 4; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int GetOutLayerNoData(float& value) override;

 private:
  LayerDef Points;
  std::unique_ptr<PointQuery> Query;
  int32_t PrimedLine = -1;
  PotentialMappingFunction Function = 8;
  int32_t MaxNeighbors = 0;
  double SamplingRadius = 0, BackValue = 0;
  int32_t AttributeField = -1;
};

class ZYQ_API AreasOfInfluence : public RasterOverlay {
 public:
  AreasOfInfluence() = default;
  ~AreasOfInfluence() override;
  void SetParameters(LayerDef& def, double exponent, int copyAttributes);
  // Follows the number of points, so that every shape id of a fresh layer
  // fits below the type's no-data value.
  int OutputLayerSubType() override;

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int GetOutLayerNoData(float& value) override;
  // The "Attributes" point layer with the area each point won, joined to
  // the output channel.
  int Terminate() override;

 private:
  LayerDef Points;
  std::unique_ptr<PointQuery> Query;
  double Exponent = 0.5;
  int32_t NumPoints = -1;
  int32_t CopyAttributes = 0;
  std::map<float, int32_t> PixelCounts;
};

class ZYQ_API AreaProbablity : public RasterOverlay {
 public:
  AreaProbablity() = default;
  ~AreaProbablity() override;
  void SetParameters(int target, LayerDef& def, double exponent);
  int OutputLayerSubType() override { return 1; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int GetOutLayerNoData(float& value) override {
    value = 255.0f;
    return 1;
  }

 private:
  LayerDef Points;
  std::unique_ptr<PointQuery> Query;
  int32_t Target = -1;
  double Exponent = 0.5;
  int32_t NumPoints = -1;
};

class ZYQ_API PointDensity : public RasterOverlay {
 public:
  PointDensity() = default;
  ~PointDensity() override;
  // The radius in the grid's map units; the density is per the named area
  // unit (an unknown name counts map units squared).
  void SetParameters(LayerDef& def, int maxNeighbors, double samplingRadius, const char* units);
  int OutputLayerSubType() override { return 4; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int GetOutLayerNoData(float& value) override {
    value = -100000000.0f;
    return 1;
  }

 private:
  LayerDef Points;
  std::unique_ptr<PointQuery> Query;
  int32_t PrimedLine = -1;
  double SamplingRadius = 0.5;
  int32_t MaxNeighbors = 0;
  std::string Units;
  double AreaFactor = 0.0;
  int32_t AttributeField = -1;
};
