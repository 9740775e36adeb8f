// The area neighbourhood analysis of a thematic raster: the classes that
// border, contain or surround each class of an image channel joined to an
// attribute table, with their shared boundary lengths.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/areaneighbors.h"
#include "base/raster/rasterperimeter.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GroupPixels;

class ZYQ_API NeighborTHMRaster : public AreaNeighbors {
 public:
  explicit NeighborTHMRaster(const LayerDef& input);
  ~NeighborTHMRaster() override;

  void Run() override;
  void Run(int id) override;

  // A node of the containment forest: a class and the classes found
  // directly inside it.
  struct ContainNode {
    float value;
    std::vector<std::unique_ptr<ContainNode>> children;
  };

 private:
  bool InitRasterGroups();
  float GetInLayerNoData() const;
  int GetLinkedKeyField() const;
  float GetPixelFromId(int id) const;
  bool SetNeighborArray();
  void FindAdjacentAllNeighbors();
  void FindAdjacentOneNeighbors(float value, int id);
  void FillContainOrders(std::vector<std::unique_ptr<ContainNode>>& forest);
  void FillPixelContainOrders(float value, std::vector<std::unique_ptr<ContainNode>>& forest);
  void FindInsidePixels(ContainNode& node, float value);
  // The first owner group whose box, grown by a pixel, meets the box.
  const GroupPixels* FirstMeetingOwner(const std::vector<const GroupPixels*>& owners, const GroupPixels* candidate);
  bool IsContained(const GroupPixels* owner, const GroupPixels* candidate);
  void FindContainAllNeighbors();
  void FindInsideAllNeighbors();
  void AddToBoundaryMap(const std::vector<std::unique_ptr<ContainNode>>& forest);
  void ReportContainer(const ContainNode& node);
  void SetCurrentPixelToMap(const ContainNode& node);
  void AddDecentPixelsToMap(float container, int level, const ContainNode& node);
  bool IsShapeIdSelected(int id) const;
  bool HasRecord(float value) const { return ClassMap.count(value) != 0; }
  void AddRow(int input, int neighbor, int level, double shared, double total);
  void PublishRows();
  // Progress on the rule of the passes: a report whenever the fraction
  // passes the next hundredth; false when the callback asks to stop.
  bool Report(double fraction, double* threshold, const char* format, double value, bool integer);

  LayerDef Input;
  bool Ready = false;
  float NoData = 0;
  int KeyField = -2;
  GDBLayer_t* Linked = nullptr;
  std::multimap<int, GroupPixels*> Groups;
  ComputeRasterPerimeter Perimeter;
  std::map<float, int> ClassMap;
  std::vector<int> IdList;
  std::set<float> Placed;
  // Per owner group: the pixels within its outer boundary, by line.
  std::map<const GroupPixels*, std::vector<std::vector<char>>> Filled;
  std::vector<int> RowInputs, RowNeighbors, RowLevels;
  std::vector<double> RowShared, RowPercent;
};
