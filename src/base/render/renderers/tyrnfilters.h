// The neighbourhood filters offered on image layers: smoothing (average,
// Gaussian), sharpening and edges (edge sharpening, two Laplacians, Sobel
// and Prewitt gradient magnitudes), rank filters (median, mode), the Gamma
// MAP speckle filter for radar images, and the growing of no-data holes.
//
// Each is made with a 3 x 3 window; ResizeKernel takes another odd size and
// invalidates the outputs. Sums are rounded by adding 0.5 and truncating;
// the median is written as found.
#pragma once

#include "platform/export/zyqapi.h"

#include <vector>

#include "base/render/renderers/tyrnfilter.h"

class ZYQ_API TYRNAverageFilter : public TYRNFilter {
 public:
  TYRNAverageFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNAverageFilter"; }
  void ResizeKernel(int width, int height) override;
  // The mean of the valid values of each window, kept as running column
  // and window sums.
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;

 private:
  std::vector<double> horizontalWeights;
  std::vector<double> verticalWeights;
};

class ZYQ_API TYRNGaussianFilter : public TYRNFilter {
 public:
  TYRNGaussianFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNGaussianFilter"; }
  void ResizeKernel(int width, int height) override;
  // Separable: a vertical pass per row, then a horizontal one; every
  // window value counts, with data or not.
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;
  const std::vector<double>& GetHorizontalWeights() const { return horizontalWeights; }
  const std::vector<double>& GetVerticalWeights() const { return verticalWeights; }

 private:
  std::vector<double> horizontalWeights;
  std::vector<double> verticalWeights;
};

class ZYQ_API TYRNEdgeSharpFilter : public TYRNFilter {
 public:
  TYRNEdgeSharpFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNEdgeSharpFilter"; }
  void ResizeKernel(int width, int height) override;
};

class ZYQ_API TYRNLaplacian1Filter : public TYRNFilter {
 public:
  TYRNLaplacian1Filter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNLaplacian1Filter"; }
  void ResizeKernel(int width, int height) override;
};

class ZYQ_API TYRNLaplacian2Filter : public TYRNFilter {
 public:
  TYRNLaplacian2Filter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNLaplacian2Filter"; }
  void ResizeKernel(int width, int height) override;
};

// The magnitude of two gradient kernels; a plain one has none and passes
// its input through.
class ZYQ_API TYRNSPFilter : public TYRNFilter {
 public:
  TYRNSPFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNSPFilter"; }
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;

 protected:
  // Sets the 3 x 3 window with the two kernels (rows top to bottom); any
  // other size is ignored.
  void SetGradientKernels(int width, int height, const double* horizontal, const double* vertical);

  std::vector<double> horizontalKernel;
  std::vector<double> verticalKernel;
};

// The gradient kernels are defined for a 3 x 3 window only: other sizes
// leave the filter as it is.
class ZYQ_API TYRNSEdgeDetectFilter : public TYRNSPFilter {
 public:
  TYRNSEdgeDetectFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNSEdgeDetectFilter"; }
  void ResizeKernel(int width, int height) override;
};

class ZYQ_API TYRNPEdgeDetectFilter : public TYRNSPFilter {
 public:
  TYRNPEdgeDetectFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNPEdgeDetectFilter"; }
  void ResizeKernel(int width, int height) override;
};

class ZYQ_API TYRNMedianFilter : public TYRNFilter {
 public:
  TYRNMedianFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNMedianFilter"; }
  void ResizeKernel(int width, int height) override;
  // The valid value of rank count / 2 (the upper middle of an even count).
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;
};

class ZYQ_API TYRNModeFilter : public TYRNFilter {
 public:
  TYRNModeFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNModeFilter"; }
  void ResizeKernel(int width, int height) override;
  // 8-bit input: the list rule for the first valid centre of a row, the
  // histogram rule after it; other types: the list rule.
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;
};

class ZYQ_API TYRNGammaFilter : public TYRNFilter {
 public:
  TYRNGammaFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNGammaFilter"; }
  int Serialize(PTNSubTree* info) const override;
  void ResizeKernel(int width, int height) override;
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;

  double GetLook() const { return look; }
  // A look that is not a positive number is refused (0; unchanged).
  int SetLook(double value);
  // 0: amplitude, otherwise intensity.
  int GetImageFormat() const { return imageFormat; }
  void SetImageFormat(int format);

 private:
  double look = 1.0;
  int imageFormat = 0;
};

class ZYQ_API TYRNErodeHolesFilter : public TYRNFilter {
 public:
  TYRNErodeHolesFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNErodeHolesFilter"; }
  void ResizeKernel(int width, int height) override;
  // A centre with no-data anywhere in its window becomes no-data.
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;
};

// The two rules by which the mode filter picks a window's mode; exposed for
// the filter's own checks.
// List rule: the most frequent value occurring at least twice; ties go to
// the first met, or to the middle element (index size / 2) when it is
// among them; the middle element when nothing repeats.
float TYRNModeByList(const float* values, int count);
// Histogram rule: the smallest value of the largest count.
int TYRNModeByHistogram(const int* counts256);
