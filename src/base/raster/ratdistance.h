// Distance measures: the length of the step from a pixel to one of its
// eight neighbours as two halves (inside the pixel, inside the
// neighbour), planimetric, over a DEM's surface, stretched by a multiplier
// along a slope direction, or over an inclined plane of slope and aspect.
#pragma once

#include <cstdint>

#include "base/raster/ratdem.h"
#include "platform/export/zyqapi.h"

class ZYQ_API RATDistance : public RATImage {
 public:
  RATDistance(int width, int height, double pixelWidth, double pixelHeight, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATDistance"; }

  virtual ProcImageError GetDistance(int pixel, int line, int direction, double& first, double& second) = 0;
  virtual void ResetBufferedArea(ImageRectStruct& rect);
  virtual int MoveBufferedArea(ImageRectStruct& rect);
  virtual ProcImageError GetDistanceIfInBufferedArea(int pixel, int line, int direction, double& first, double& second);
  void GetSlopeTraversal(int& first, int& second) const {
    first = traversal_[0];
    second = traversal_[1];
  }
  // The half step of class t (0..8) for direction d with multiplier m.
  double CalculateDistance(int t, double m, int d) const;
  double HalfDistance(int direction) const { return half_[direction & 7]; }
  RATProcessingImage* BufferImage() const { return bufferImage_; }

 protected:
  void CalculateSlopeTraversals();
  // Bounds of the pixel and of its neighbour: 3 or 4, or 0.
  ProcImageError CheckStep(int pixel, int line, int direction) const;

  RATProcessingImage* bufferImage_ = nullptr;
  ImageRectStruct area_;
  double half_[8] = {};
  double halfAngle_[8] = {};
  uint8_t table_[8][360] = {};
  int traversal_[2] = {8, 8};
};

class ZYQ_API RATPlanimetricDistance : public RATDistance {
 public:
  RATPlanimetricDistance(int width, int height, double pixelWidth, double pixelHeight, TYRNObject* parent,
                         const char* name);
  RATPlanimetricDistance(const RATImage& image, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATPlanimetricDistance"; }
  ProcImageError GetDistance(int pixel, int line, int direction, double& first, double& second) override;
};

class ZYQ_API RATDEMDistance : public RATPlanimetricDistance {
 public:
  RATDEMDistance(RATNeighbor& dem, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATDEMDistance"; }
  ProcImageError GetDistance(int pixel, int line, int direction, double& first, double& second) override;

 private:
  RATNeighbor& dem_;
};

// The base of the two measures that read a direction raster and a second
// raster per pixel and remember their last answer.
class ZYQ_API RATDirectedDistance : public RATDistance {
 public:
  RATDirectedDistance(RATDirection& aspect, RATProcessingImage& values, TYRNObject* parent, const char* name);
  ProcImageError GetDistance(int pixel, int line, int direction, double& first, double& second) override;

 protected:
  // The half of the pixel with the class, aspect and value read there.
  virtual double Half(int t, double aspect, double value, int direction) const = 0;

  RATDirection& aspect_;
  RATProcessingImage& values_;

 private:
  int lastDirection_ = -1;
  int lastPixel_ = -1;
  int lastLine_ = -1;
  double last_[2] = {};
  int lastClass_[2] = {8, 8};
};

class ZYQ_API RATMultiplierDistance : public RATDirectedDistance {
 public:
  RATMultiplierDistance(RATDirection& aspect, RATProcessingImage& multiplier, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATMultiplierDistance"; }

 protected:
  double Half(int t, double aspect, double value, int direction) const override;
};

class ZYQ_API RATSlopeAspectDistance : public RATDirectedDistance {
 public:
  RATSlopeAspectDistance(RATDirection& aspect, RATProcessingImage& slope, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RATSlopeAspectDistance"; }
  double CalculateSlopeAspect(int t, double aspect, double slope, int direction) const;

 protected:
  double Half(int t, double aspect, double value, int direction) const override {
    return CalculateSlopeAspect(t, aspect, value, direction);
  }
};
