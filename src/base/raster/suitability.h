// The suitability overlay: several thematic rasters, each with a layer weight and a class weight per class in its
// attribute table, combined into one raster of weighted sums (or of the most negative class weight, which rules a
// place out), with a table of every value and the area it covers.
#pragma once

#include <map>
#include <vector>

#include "base/raster/rasteroverlay.h"
#include "base/vector/geometry/pixelcache.h"
#include "platform/export/zyqapi.h"

class ZYQ_API SuitabilityRasters : public RasterOverlay {
 public:
  SuitabilityRasters() = default;
  // One layer weight and one no-data weight per input, in the order of the
  // inputs; after the inputs are set.
  void SetParameters(const double* layerWeights, const double* noDataWeights);
  // 32-bit real when every input names the attribute of its class weights,
  // else -1.
  int OutputLayerSubType() override;

  const std::map<float, int>& GetResultCounts() const { return Counts; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;
  int GetOutLayerNoData(float& value) override;

 private:
  int GetWeightsAndAttributes();
  int GetLayerAttrMaps();
  float GetWeightedValue(const float* values) const;

  pixelCache Cache;
  bool CacheReady = false;
  std::vector<float> LayerWeights;
  std::vector<float> NoDataWeights;
  std::vector<int> AttributeFields;
  std::vector<std::map<float, float>> ClassWeights;
  std::map<float, int> Counts;
};
