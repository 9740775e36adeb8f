// The unique condition raster: every distinct combination of the values
// of several thematic rasters gets a class number of its own in a new
// raster, with one point record per class (its number, area, the inputs'
// attributes on request and a label point) in the table joined to it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/raster/conditiontable.h"
#include "base/raster/rasteroverlay.h"
#include "base/vector/geometry/pixelcache.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// A field like the source's in the target under the name: its type, its
// no-data value (or the lowest of its type), format and properties; the
// new index.
int AddNewFieldToOutLayer(GDBLayer_t* source, int field, GDBLayer_t* target, const char* name);

class ZYQ_API UniqConditionRaster : public RasterOverlay {
 public:
  UniqConditionRaster() = default;
  ~UniqConditionRaster() override;

  // Copy the inputs' attributes into the records; a spare slot in the
  // field map; 1 copies every field of each input's table, otherwise the
  // attribute definitions of each input choose them.
  void SetParameters(int combine, int spare, int copyMode) {
    Combine = combine;
    Spare = spare;
    CopyMode = copyMode;
  }
  // The smallest of 8-bit, 16-bit unsigned and 32-bit real channel types
  // that holds the largest class number the inputs can make.
  int OutputLayerSubType() override;

  const ConditionTable& GetConditions() const { return Conditions; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;
  int GetOutLayerNoData(float& value) override {
    value = 0.0f;
    return 1;
  }

 private:
  struct Slot {
    int input;   // 1-based, -1 for none
    int source;  // field of the input's table, -1 its pixel value
    int output;  // field of the output table
  };
  int InitializeBody();
  void CreateCombinedSchema(GDBLayer_t* out);
  void UpdateCombinedRecord(GDBLayer_t* out, int id, const int32_t* values);

  pixelCache Cache;
  ConditionTable Conditions;
  std::vector<int32_t> Key;
  std::vector<Slot> Slots;
  int PixelValueField = -1;
  int AreaField = -1;
  int32_t Combine = 0;
  int32_t Spare = 0;
  int32_t CopyMode = 0;
  bool CacheReady = false;
};
