// Neighbour rasters (pixels read and written through their eight
// neighbours, cells above a threshold traced into lines), DEM rasters with
// pit and flat repair, flow accumulation and random bumping, and direction
// rasters that store a direction per pixel in one of four units and sum
// amounts along the stored directions.
#pragma once

#include <cstdint>
#include <functional>

#include "base/raster/ratimage.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

typedef int RATSumRasterErrorCode;
enum {
  RAT_SUM_OK = 0,
  RAT_SUM_BAD_AMOUNT_SIZE = 1,
  RAT_SUM_BAD_CUMULATIVE_SIZE = 2,
  RAT_SUM_BAD_AMOUNT_PIXEL = 3,
  RAT_SUM_BAD_CUMULATIVE_PIXEL = 4,
  RAT_SUM_CANCELLED = 5,
  RAT_SUM_NO_WORK_RASTER = 6
};

// 0 degrees, 1 radians, 2 neighbour number, 3 one-bit neighbour mask.
typedef int DirectionType;
enum { RAT_DEGREES = 0, RAT_RADIANS = 1, RAT_NEIGHBOR = 2, RAT_BITMASKED = 3 };

class ZYQ_API RATNeighbor : public RATProcessingImage {
 public:
  RATNeighbor(FILE* fp, int channel, int isBitmap, BufferingMethodType method, int slots, TYRNObject* parent,
              const char* name);
  RATNeighbor(int width, int height, double pixelWidth, double pixelHeight, double value, TYRNObject* parent,
              const char* name);
  RATNeighbor(int dataType, int width, int height, double pixelWidth, double pixelHeight, BufferingMethodType method,
              int slots, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATNeighbor"; }

  ProcImageError GetNeighValue(int pixel, int line, int direction, double& value);
  ProcImageError SetNeighValue(int pixel, int line, int direction, double value);
  // Two-point lines between neighbouring cells at or above the threshold,
  // joined and written as shapes of the layer; 1, or 0.
  int CreateVectors(GDBLayer_t* layer, double threshold);

 protected:
  // The value a mask pixel must read to take part.
  static double MaskValueOf(RATProcessingImage& mask);
  // The size checks of a flow summation (codes 1 to 4, or 0).
  RATSumRasterErrorCode CheckSumSizes(const RATProcessingImage& amounts, const RATProcessingImage& cumulative) const;
  // The upward and downward window passes of a flow summation around the
  // step, which moves one pixel's amount and tells whether it did; 0, or 5
  // when a progress report refused.
  RATSumRasterErrorCode SweepPasses(const std::function<bool(int, int)>& step, const double& visits,
                                    const double& transfers);

 private:
  void Register();
  bool SumWindow(int first, int last, const std::function<bool(int, int)>& step);
};

class RATDirection;

class ZYQ_API RATDEM : public RATNeighbor {
 public:
  RATDEM(int width, int height, double pixelWidth, double pixelHeight, double value, TYRNObject* parent,
         const char* name);
  RATDEM(FILE* fp, int channel, BufferingMethodType method, TYRNObject* parent, const char* name);
  RATDEM(FILE* fp, int channel, BufferingMethodType method, int slots, TYRNObject* parent, const char* name);
  RATDEM(int width, int height, double pixelWidth, double pixelHeight, BufferingMethodType method, int slots,
         TYRNObject* parent, const char* name);
  RATDEM(int width, int height, double pixelWidth, double pixelHeight, BufferingMethodType method, TYRNObject* parent,
         const char* name);
  const char* GetClassName() const override { return "RATDEM"; }

  RATSumRasterErrorCode SumRaster(RATProcessingImage& amounts, RATProcessingImage& cumulative,
                                  RATProcessingImage& mask);
  int FillSinglePixelPotholes(int& count, RATProcessingImage& mask);
  int EliminateFlatAreas(int& count, RATProcessingImage& mask);
  int RandomlyBumpDeadlockedPixels(RATProcessingImage& amounts, RATProcessingImage& mask, int steps, int& count);
  int RandomlyBumpDeadlockedPixelsDownHill(RATProcessingImage& amounts, RATProcessingImage& mask, int steps,
                                           int& count);
  // The number of pixels that received no direction.
  int CreateFlowDirectionRaster(RATDirection& directions, RATProcessingImage& mask);

  double transfers = 0;
  double windows = 0;
  double visits = 0;

 private:
  void Register();
  // The lowest and the uphill direction of the pixel among the neighbours
  // that take part; -1 for none.
  void FindTargets(int pixel, int line, double e, RATProcessingImage& mask, int& lowest, double& lowValue, int& uphill,
                   double& upValue);
  bool Step(int pixel, int line, RATProcessingImage& amounts, RATProcessingImage& cumulative, RATProcessingImage& mask);
  bool FlatFix(int pixel, int line, RATProcessingImage& mask);
  // Moves every amount inside the mask to the place the target gives.
  int BumpAmounts(RATProcessingImage& amounts, RATProcessingImage& mask, int& count,
                  const std::function<void(int, int, int&, int&)>& target);

  double maskValue_ = 1;
};

class ZYQ_API RATDirection : public RATNeighbor {
 public:
  RATDirection(int width, int height, double pixelWidth, double pixelHeight, DirectionType unit, double value,
               TYRNObject* parent, const char* name);
  RATDirection(FILE* fp, int channel, DirectionType unit, BufferingMethodType method, TYRNObject* parent,
               const char* name);
  RATDirection(FILE* fp, int channel, DirectionType unit, BufferingMethodType method, int slots, TYRNObject* parent,
               const char* name);
  RATDirection(int width, int height, double pixelWidth, double pixelHeight, DirectionType unit,
               BufferingMethodType method, int slots, TYRNObject* parent, const char* name);
  RATDirection(int width, int height, double pixelWidth, double pixelHeight, DirectionType unit,
               BufferingMethodType method, TYRNObject* parent, const char* name);
  ~RATDirection() override;
  const char* GetClassName() const override { return "RATDirection"; }

  DirectionType Unit() const { return unit_; }
  ProcImageError GetRads(int pixel, int line, double& angle);
  ProcImageError GetDeg(int pixel, int line, double& angle);
  ProcImageError GetNeigh(int pixel, int line, int& direction);
  ProcImageError GetBitMaskedNeigh(int pixel, int line, uint8_t& mask);
  ProcImageError SetRads(int pixel, int line, double angle);
  ProcImageError SetDeg(int pixel, int line, double angle);
  ProcImageError SetNeigh(int pixel, int line, int direction);
  ProcImageError SetBitMaskedNeigh(int pixel, int line, uint8_t mask);
  void FigureOutAppropriateNoDataValue();
  RATSumRasterErrorCode SumRaster(RATProcessingImage& amounts, RATProcessingImage& cumulative,
                                  RATProcessingImage& mask);

  static void InitializeTrigValues();
  // The library's own tables: callers outside it use the Get functions.
  ZYQ_LOCAL static double adfTangent[361];
  ZYQ_LOCAL static double adfCosine[361];
  ZYQ_LOCAL static double adfSine[361];
  ZYQ_LOCAL static int bTrigValuesInitialized;

  // 1 re-points one of two pixels that point at each other, 0 cuts one.
  int eSumImageDeadLockMethod = 1;
  double transfers = 0;
  double windows = 0;
  double visits = 0;
  double deadlocksRepaired = 0;
  double blocked = 0;

 private:
  void Setup(DirectionType unit);
  double NeighborCosines(int pixel, int line, double against);
  bool Step(int pixel, int line, int depth);

  DirectionType unit_ = RAT_DEGREES;
  // The state of one flow summation.
  RATProcessingImage* amounts_ = nullptr;
  RATProcessingImage* cumulative_ = nullptr;
  RATProcessingImage* mask_ = nullptr;
  RATProcessingImage* ids_ = nullptr;
  double total_ = 0;
  double noDirection_ = 0;
  int warnedDeadlock_ = 0;
  int warnedTotal_ = 0;
};
