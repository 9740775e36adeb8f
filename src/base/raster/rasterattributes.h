// One labelled point per class of a thematic raster with its value, area,
// perimeter, class name and description and on request the fields of the
// raster's own table; or, in its second mode, the area and perimeter
// fields of that table brought up to date.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "base/raster/rasteroverlay.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

class ZYQ_API RasterAttributes : public RasterOverlay {
 public:
  RasterAttributes();
  ~RasterAttributes() override;

  // 1 updates the joined table's system fields instead of writing points.
  void SetOutputOption(int option) { OutputOption = option; }
  // 1 copies the joined table's fields into the points.
  void SetAttrCopy(int copy) { AttrCopy = copy; }
  // 1 leaves out everything but "PixelValue" and what the copy brings.
  void SetGenerateOnlyPixelValueField(int only) { ValueFieldOnly = only; }
  int OutputLayerSubType() override { return -1; }
  int OutputLayerType() override { return LAYERDEF_VECTOR; }

  struct ClassStats {
    int32_t count;
    int32_t longestRun;
    int32_t labelPixel;
    int32_t labelLine;
  };
  const std::map<float, ClassStats>& GetClassStats() const { return Stats; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;
  int GetOutLayerNoData(float& value) override {
    value = 0.0f;
    return 0;
  }
  int UpdateSystemFields();
  // The source fields named "Name" and "Description" (the last of each).
  static void GetNameAndDescFields(GDBLayer_t* source, int* name, int* description);

 private:
  std::map<float, ClassStats> Stats;
  std::map<float, int> SourceIds;
  int32_t ValueFieldOnly = 0;
  int32_t OutputOption = 0;
  int32_t AttrCopy = 0;
};

// Joins the class statistics to the data access layer's refresh of a
// channel's table; run once at start-up.
void RSTInitLayer();
