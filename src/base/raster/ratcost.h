// Cost surfaces: the cost of the step from a pixel to a neighbour, from a
// constant friction, a DEM's rise, a slope, a weight raster, a direction
// raster with weights, coefficients by slope traversal, or the sum of
// other costs.
#pragma once

#include <memory>
#include <vector>

#include "base/raster/ratdistance.h"
#include "platform/export/zyqapi.h"

// Base of the costs. A subclass supplies GetCost; the buffered area, projection and line walk come
// from the buffer image unless the subclass overrides them.
class ZYQ_API RATCost : public RATImage {
 public:
  RATCost(int width, int height, double pixelWidth, double pixelHeight, RATProcessingImage* bufferImage,
          TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATCost"; }

  // direction is the number of the neighbour the step goes to. The value in cost counts only when
  // the result is PIE_NO_ERROR.
  virtual ProcImageError GetCost(int pixel, int line, int direction, double& cost) = 0;
  virtual void ResetBufferedArea(ImageRectStruct& rect);
  virtual int MoveBufferedArea(ImageRectStruct& rect);
  // Refuses a pixel above the current area with PIE_OUTSIDE_BUFFERED_AREA before any raster is
  // read.
  virtual ProcImageError GetCostIfInBufferedArea(int pixel, int line, int direction, double& cost);
  // 0 without a raster to take it from.
  virtual int GetProjection(ProjInfo_t& projection);
  ProcImageError GetCostAsFloat(int pixel, int line, int direction, float& cost);
  ProcImageError Bresenham(int p1, int l1, int p2, int l2, void* data, RATLineCallback callback);
  const ImageRectStruct& BufferedArea() const { return area_; }

 protected:
  // The area rule: 10 for a pixel on a line above the area.
  bool AboveArea(int pixel, int line) const;

  // Copy of the area last reported by a reset or move. The area test relies on it, so overrides of
  // those two methods must keep it current.
  ImageRectStruct area_;
  // Not owned, and null for costs that have no single raster behind them.
  RATProcessingImage* bufferImage_;
};

// The same friction everywhere, multiplied by the length of the step. The distance is held by
// reference and must outlive the cost.
class ZYQ_API RATConstCost : public RATCost {
 public:
  RATConstCost(RATDistance& distance, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATConstCost"; }
  double GetConstantCost() const { return constant_; }
  void SetConstantCost(double value) { constant_ = value; }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;
  void ResetBufferedArea(ImageRectStruct& rect) override { rect = area_; }
  int MoveBufferedArea(ImageRectStruct& rect) override;
  // The area spans the raster, so there is no area test to make.
  ProcImageError GetCostIfInBufferedArea(int pixel, int line, int direction, double& cost) override {
    return GetCost(pixel, line, direction, cost);
  }

 private:
  RATDistance& distance_;
  double constant_ = 1;
};

// Makes climbing far dearer than falling. The constructor reads the whole DEM to find largest_, so
// values changed in the DEM later do not alter it, although GetCost reads them.
class ZYQ_API RATDEMCost : public RATCost {
 public:
  RATDEMCost(RATNeighbor& dem, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATDEMCost"; }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;
  double LargestDifference() const { return largest_; }

 private:
  RATNeighbor& dem_;
  // Largest absolute difference between horizontal or vertical neighbours. It stays at -DBL_MAX
  // when no pair could be read.
  double largest_;
};

// Signed gradient of the step. The value can be negative, which RATNetCost reports as an error
// when the total stays below zero.
class ZYQ_API RATSlopeCost : public RATCost {
 public:
  RATSlopeCost(RATNeighbor& dem, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATSlopeCost"; }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;

 private:
  RATNeighbor& dem_;
  // The cost's own measure: it goes with it.
  std::unique_ptr<RATPlanimetricDistance> distance_;
};

// Distance weighted by the raster values at both ends of the step. Both inputs are references that
// must outlive the cost.
class ZYQ_API RATWeighting : public RATCost {
 public:
  RATWeighting(RATNeighbor& weights, RATDistance& distance, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATWeighting"; }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;

 private:
  RATNeighbor& weights_;
  RATDistance& distance_;
};

// Weighted distance whose sign depends on the angle between the step and the stored directions; at
// right angles it comes to about 0.
class ZYQ_API RATLinearDirectioning : public RATCost {
 public:
  RATLinearDirectioning(RATDirection& direction, RATProcessingImage& weights, RATDistance& distance, TYRNObject* parent,
                        const char* name);
  const char* GetClassName() const override { return "RATLinearDirectioning"; }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;

 private:
  RATDirection& direction_;
  RATProcessingImage& weights_;
  RATDistance& distance_;
};

// Distance multiplied by a coefficient chosen by slope traversal class. The coefficients are
// copied, so the caller's array may go once the constructor returns.
class ZYQ_API RATNonLinearDirectioning : public RATCost {
 public:
  RATNonLinearDirectioning(const double coefficients[9], RATDistance& distance, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATNonLinearDirectioning"; }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;
  void ResetBufferedArea(ImageRectStruct& rect) override;
  int MoveBufferedArea(ImageRectStruct& rect) override;

 private:
  // Indexed by the traversal class, 0 to 8.
  double coefficients_[9];
  RATDistance& distance_;
};

// Sum of several costs over rasters of one size. It starts with sizes of -1 and takes them from
// the first cost added.
class ZYQ_API RATNetCost : public RATCost {
 public:
  RATNetCost(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATNetCost"; }
  // 1 when added; a cost of another size or pixel size is refused with 0.
  int AddCostImage(RATCost* cost);
  int RemoveCostImage(RATCost* cost);
  int GetImageCount() const { return static_cast<int>(members_.size()); }
  ProcImageError GetCost(int pixel, int line, int direction, double& cost) override;
  void ResetBufferedArea(ImageRectStruct& rect) override;
  int MoveBufferedArea(ImageRectStruct& rect) override;
  ProcImageError GetCostIfInBufferedArea(int pixel, int line, int direction, double& cost) override;
  int GetProjection(ProjInfo_t& projection) override;

 private:
  // Not owned: removing a cost or destroying the net does not delete it, and each one must live as
  // long as it is listed.
  std::vector<RATCost*> members_;
};
