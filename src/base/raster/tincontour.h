// The raster overlay that fills a 32-bit real channel with a surface of the
// triangulated network of a point layer (height, slope, aspect, partial
// derivatives, sun incidence) and on request writes the network's edges to
// a vector segment.
#pragma once

#include <cstdio>
#include <memory>

#include "base/gdb/core/layerdef.h"
#include "base/raster/rasteroverlay.h"
#include "base/vector/geometry/tin.h"
#include "platform/export/zyqapi.h"

class ZYQ_API TinContour : public RasterOverlay {
 public:
  TinContour() = default;
  ~TinContour() override = default;

  // The input layer and its height field (def's first attribute
  // definition); each call appends one more definition, the first counts.
  void SetParameters(LayerDef& def, TINFilterFunction filter, TINFunction function, int linear, int insideHull,
                     float backValue);
  void SetAngle(double zenith, double azimuth) {
    this->zenith = zenith;
    this->azimuth = azimuth;
  }
  // The vector segment that receives one two-vertex shape per edge.
  void SetOutArcFile(FILE* file, int segmentType, int segment) { arcDef.Set(file, segmentType, segment, 0); }
  int OutputLayerSubType() override { return 4; }

 protected:
  int InitializeOperations() override;
  int Terminate() override;
  float Evaluate(int count, float* values) override;
  int GetOutLayerNoData(float& value) override {
    value = backValue;
    return 1;
  }

 private:
  LayerDef inputDef;
  LayerDef arcDef;
  std::unique_ptr<TINAnalysis> analysis;
  TINFilterFunction filter = 0;
  TINFunction function = 1;
  double zenith = 0;
  double azimuth = 0;
  int linear = 1;
  int insideHull = 0;
  double originX = 0, originY = 0;
  float backValue = -1.0f;
};
