// The cost-distance spreading engine: the least accumulated cost from a
// set of start pixels to every pixel of a grid, by cost spreading between
// neighbours or as the real Euclidean distance to the nearest start, with
// the direction of travel and the start each pixel is reached from.
#pragma once

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/low/progress.h"
#include "base/raster/ratcost.h"
#include "base/render/objects/tyrnobject.h"

class SPRDistance : public TYRNObject {
 public:
  SPRDistance(TYRNObject* parent, const char* name);
  ~SPRDistance() override;
  const char* GetClassName() const override { return "SPRDistance"; }

  // 1 when the method ran to its end, 0 when an error ended it.
  int Run();
  // One spreading step: the neighbours of the pixel in the directions a
  // to b lowered through it; 1 when any was lowered.
  int CalcNeighDist(int row, int col, int a, int b);

  // Set by the caller before Run; the engine owns none of them.
  RATNeighbor* startPositions = nullptr;
  RATCost* costModel = nullptr;
  RATNeighbor* mask = nullptr;
  RATNeighbor* distanceOut = nullptr;
  RATDirection* directionOut = nullptr;
  RATNeighbor* theissenOut = nullptr;
  // 1 cost spreading, anything else real Euclidean.
  int32_t method = 1;
  int32_t capAtMaxDistance = 1;
  double maxDistance = FLT_MAX;
  double tolerance = 1e-06;
  double startBackground = 0;
  int16_t maxExtraSweeps = 50;
  IMPProgressFunc progress = IMPDummyProgress;
  void* progressData = nullptr;
  double unreachedValue = FLT_MAX;

 private:
  void Prepare(bool euclidean);
  void Report(int done, int total, int step, const char* text);
  void ReadStartRow(int row, bool euclidean);
  int CostSweep();
  void EuclideanStep(int row, int col, int a, int b);
  void EuclideanSweeps();
  void ComputeDirections();
  void Finish();

  int width_ = 0;
  int height_ = 0;
  double pixelWidth_ = 1;
  double pixelHeight_ = 1;
  double directionNoData_ = 0;
  double theissenNoData_ = -1.0;
  double maskNoData_ = 0;
  double constantCost_ = 1;
  int startFound_ = 0;
  int allStartRowsRead_ = 0;
  int firstStartRow_ = 0;
  // The rasters a run made for itself, children of the engine.
  RATNeighbor* ownDistance_ = nullptr;
  RATNeighbor* ownMask_ = nullptr;
  // Start identities of the real Euclidean run, one per pixel, and each
  // identity's start column and row: whole numbers, exact for any count of
  // starts a raster can hold.
  std::vector<int32_t> identities_;
  std::vector<std::pair<int32_t, int32_t>> starts_;
};
