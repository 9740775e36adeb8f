// The dissolve of a thematic raster: the records of the channel's joined
// attribute layer grouped by key, and a new channel whose pixels carry one
// value per group (all features) or per connected region (adjacent), with
// one aggregated record per group or region.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/vector/analysis/dissolve.h"
#include "platform/export/zyqapi.h"

struct GroupPixels;

class ZYQ_API DLRasterLayer : public DLLayer {
 public:
  explicit DLRasterLayer(DLWindowState* state);
  ~DLRasterLayer() override;

  GDBLayer_t* StartDissolve() override;
  // 1 when every pixel value has a record, or the one value without a
  // record is the channel's no-data value (which NoDataValue then holds).
  int IsChannelTreatable();
  void SetModelCalling(int calling) { ModelCalling = calling; }
  static int Test(int) { return 1; }

 protected:
  int GetLinkedKeyField();
  DLOperateType CheckOutFile();
  DLOperateType GetOutFileType();
  int SetTargetObject(DLOperateType type);
  int AddAttributeFields();
  GDBLayer_t* DissAllFeaturesRasters();
  GDBLayer_t* DissAdjacentRasters();
  // Pixel count times pixel area of every group, under its first record.
  void GetGroupArea(std::map<int, double>& areas);
  int DissolveShapesInLayer(GDBLayer_t* output, const int* ids, int count);
  int AddShapesToLayer(GDBLayer_t* output, const int* ids, int count);
  // Recodes the input channel through RecodeMap into the output channel.
  int AddDataToOutFile();
  // Paints every region with its value.
  int AddDataToOutFile(const std::multimap<int, GroupPixels*>& regions);
  int AddDataToOutLayer(const std::multimap<int, GroupPixels*>& regions);
  static int64_t GetAreaNum(const GroupPixels& region);
  int ExistPixelNotInGDBLayer(const std::multimap<int, GroupPixels*>& regions);
  static void ReleaseResources(std::multimap<int, GroupPixels*>& regions);

  GDBLayer_t* OutAttrLayer = nullptr;
  int KeyField = -2;
  int PixelValueField = -1;
  int NoDataValue = 0;
  int ChannelType = 0;
  int PointOutput = 0;
  int ModelCalling = 0;
  std::multimap<float, float> RecodeMap;
  std::map<float, int> KeyIds;
  std::map<int, double> GroupAreas;

 private:
  // The attribute layer joined to the input channel.
  GDBLayer_t* LinkedLayer() const { return InputGDBLayer; }
  float KeyOf(int id) const;
  // A new record of the ids' aggregated attributes (and point); its id,
  // or -1.
  int AddAggregatedRecord(GDBLayer_t* output, const int* ids, int count);
  // The output attribute layer made ready: "TABLE", an "Area" field, the
  // aggregated fields and "PixelValue"; null when it cannot be.
  GDBLayer_t* PrepareOutputLayer(bool allFeatures);
  int AddPixelValueField(GDBLayer_t* layer);
  // Absolute area of one pixel of the file.
  static double PixelArea(FILE* fp);
  void SetNoDataMetadata();
  // Removes the output channel's joins to the layer.
  void RemoveJoinsTo(GDBLayer_t* layer);
  // Replaces the linked layer's records by those of the temporary layer.
  GDBLayer_t* CopyBackIntoLinkedLayer();
  // Reports through the window state's progress; 1 without one.
  int Report(double fraction, const char* text);
  void DiscardTemporary();
  // Deletes the output channel the run added and the attribute layer it
  // made for it.
  void RemoveAddedChannel();
  // Keeps a copy of the replaced channel's attribute records and no-data
  // entry in the temporary file, so that a failed run can put them back.
  int KeepReplacedTable(FILE* out, int channel);
  void RestoreReplacedTable();

  FILE* TempFile = nullptr;
  std::string TempPath;
  // The first of the channels the run added to the output file, their
  // number, and the segment of the attribute layer it made (-1 none).
  int AddedChannel = 0;
  int AddedChannels = 0;
  int AddedLayerSegment = -1;
  // The kept copy's segment in the temporary file (0 none) and the no-data
  // entry the replaced channel had.
  int KeptTableSegment = 0;
  bool KeptNoData = false;
  std::string KeptNoDataText;
};

// Gives the shape the single vertex of the first record among the ids
// whose geometry is exactly one vertex; 1 when there is one.
ZYQ_API int DLAddPointToShape(GDBLayer_t* layer, GDBShape* shape, const int* ids, int count);
