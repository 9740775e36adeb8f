// Raster regions with values of their own: the first region of each value
// keeps it, every further region of that value gets a new value above the
// largest, and every region gets a record (its value, its area and the
// attributes of its source value) in a table joined to the output.
#pragma once

#include <cstdint>
#include <map>

#include "base/raster/rasteroverlay.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

class ZYQ_API RasterUnique : public RasterOverlay {
 public:
  RasterUnique();
  ~RasterUnique() override;

  void SetParameters(int area, int copy) {
    AreaFlag = area;
    CopyFlag = copy;
  }
  // 1 joins pixels that touch at a corner.
  void SetDiagonal(int diagonal) { Diagonal = diagonal; }
  int OutputLayerSubType() override { return 3; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;
  int GetOutLayerNoData(float& value) override;

  static int64_t GetPixelCount(const GroupPixels& group);
  double GetPixelAreas(const GroupPixels& group) const;

  int32_t AreaFlag = 1;
  int32_t CopyFlag = 1;
  int32_t PointFlag = 0;
  int32_t Diagonal = 1;
  GDBLayer_t* AttributeLayer = nullptr;
  int32_t ValueField = -1;
  int32_t AreaField = -1;
  int32_t LastLine = -1;
  int32_t FixedFields = 0;
  std::multimap<int, GroupPixels*> ActiveGroups;
  GDBLayer_t* Source = nullptr;
  std::map<float, int> SourceIds;  // value -> first shape of the source table with it
  // The source table of the input and the first shape of each of its
  // values.
  void AddIdPixelMapping();

 private:
  int AddFieldsToOutLayer();
  int AddDataToOutLayer();
  void AddShapeToLayer(int sourceId, float value, const GroupPixels& group);
};

// One labelled point per region of a thematic raster, with the region's
// value and on request the attributes of its source value, into the
// output vector layer; no raster is written.
class ZYQ_API RasterPoint : public RasterUnique {
 public:
  RasterPoint() { Method_ = EXECUTE_RLE; }
  void SetParameters(int copy) { CopyPoints = copy; }

 protected:
  int InitializeOperations() override;
  int Execute() override { return 1; }
  int Terminate() override { return 1; }
  int GetOutLayerNoData(float& value) override {
    value = 0.0f;
    return 0;
  }

 private:
  int32_t CopyPoints = 0;
  GDBLayer_t* Points = nullptr;
};
