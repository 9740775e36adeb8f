// Joining or stamping two thematic rasters into one: the master's classes
// where it has data, the second input's elsewhere (merged with equal master
// classes when joining, shifted above the master's range when stamping),
// with one attribute record per output class built from both inputs.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/raster/conditiontable.h"
#include "base/raster/rasteroverlay.h"
#include "base/vector/geometry/pixelcache.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

class ZYQ_API JoinRasters : public RasterOverlay {
 public:
  JoinRasters();
  ~JoinRasters() override;

  // 1 joins equal classes, 0 stamps the second input's classes apart.
  void SetParameters(int mode) { Mode = mode; }
  // From now on an input of the replaced file takes its attribute table
  // from that channel of the substitute file (an input that had to be
  // reprojected into a temporary file first).
  void SetReProject(FILE* replaced, FILE* substitute, int channel);
  // The output channel's data type; in stamp mode also fixes the offset.
  int OutputLayerSubType() override;
  int32_t GetStampOffset() const { return StampOffset; }
  bool IsAlreadyAddedToLayer(float value) const;

 protected:
  int GetOutLayerNoData(float& value) override;
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;
  int Terminate() override;

 private:
  struct Areas {
    float master;
    float second;
    double area;
  };
  struct Slot {
    int32_t input;   // 1 master, 2 second, -1 computed
    int32_t source;  // field of the input's table
    int32_t output;  // field of the output table
    int32_t shared;  // 1: writes into a master field of the same name
  };
  GDBLayer_t* AttributeLayerOf(int input, int* key) const;
  void GetLayerBoundaryData();
  int GetTotalOutputFields() const;
  int CreateJoinStampSchema();
  int IsFieldExisted(const char* name) const;
  void AddIdPixelMapping();
  void CalculateJoinStampAreas();
  double SetAreaField(float master, float second) const;
  void SetRecalculatedField(int id, const Slot& slot, float master, float second);
  void UpdateJoinStampRecord(int id, float master, float second, int flag);
  bool IsCurrValueNodata(GDBLayer_t* layer, float value, const Slot& slot);
  int RecordOf(int input, float value);

  double MasterMax = 0, MasterMin = 0, SecondMax = 0, SecondMin = 0;
  int32_t StampOffset = 0;
  pixelCache Cache;
  ConditionTable Combinations;
  int32_t SlotsUsed = 0;
  GDBLayer_t* OutAttributes = nullptr;
  int32_t InputCount = 0;
  std::vector<Slot> FieldMap;
  int32_t TotalSlots = 0;
  int32_t ComputedField = -1;
  int32_t Mode = 1;
  int32_t AreaPresent = 0, PixelValuePresent = 0;
  FILE* Replaced = nullptr;
  FILE* Substitute = nullptr;
  int32_t SubstituteChannel = 0;
  std::map<float, int> SecondRecords;
  std::map<float, int> RecordMaps[2];
  bool RecordMapsBuilt[2] = {false, false};
  std::vector<Areas> AreaList;
};
