// Neighbourhood filters: tile-region processes whose every output pixel is
// computed from a window of kernel width x kernel height input pixels
// around it.
//
// For one output tile the framework gathers the input over the tile plus a
// border of half a kernel on each side into a plain array, the positions
// outside the image holding the nearest image pixel, together with the
// validity of each position (the input's mask, narrowed by an optional
// area of interest). A centre without data keeps its input value; a tile
// whose whole window has no data is left unwritten. Values are written
// clamped to the output's type after the filter's rounding.
//
// Filters serialize their class name and kernel size into parse trees and
// are recreated from them by one create function that the registry holds
// for every filter class. Bit layers are not filtered.
#pragma once

#include "platform/export/zyqapi.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/render/renderers/tyrnprocess.h"
#include "base/xom/rect.h"

class PTNSubTree;
class TYRNRasterLayer;

// Kernel sides above this are refused: the window and its buffers grow with
// the square of the side.
constexpr int kTYRNMaxKernelSize = 255;

// The input of one output tile over its extended rectangle, row-major,
// every sample as a 32-bit real (exact for every filtered type), or as the
// bytes themselves when the filter asked for them and the input is 8-bit.
struct TYRNFilterWindow {
  // Samples grown without a value: the window's building stores every
  // position, and clearing them first was one more pass over its memory.
  template <class T>
  struct Unset : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Unset<U>;
    };
    Unset() = default;
    template <class U>
    Unset(const Unset<U>&) {}
    template <class U>
    void construct(U* at) {
      ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
      ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
  };
  template <class T>
  using Samples = std::vector<T, Unset<T>>;

  XOMRect rect;
  int width = 0;
  int height = 0;
  Samples<float> values;
  // The 8-bit samples, in place of `values` (then left empty); empty when
  // not asked for or the input is of another type.
  Samples<unsigned char> bytes;
  // One byte per position, non-zero for a valid one; empty when every
  // position is valid.
  std::vector<unsigned char> valid;
  int allSet = 1;
  int allClear = 0;
  // The samples of the input tile right of the output tile's own, which
  // the next output tile of the row reads from memory: a loop that asks
  // for a share of them with each row it filters has them in the cache by
  // then, where reading them at once would wait on memory. Only a hint:
  // the tile is no longer held once the window is built, and a prefetch
  // never faults.
  const unsigned char* ahead = nullptr;
  size_t aheadBytes = 0;

  // Asks for the share of `ahead` that row j of rows stands for.
  void PrefetchAhead(int j, int rows) const {
    if (!ahead) return;
    const size_t from = aheadBytes * j / rows & ~size_t{63}, to = aheadBytes * (j + 1) / rows;
    for (size_t at = from; at < to; at += 64) __builtin_prefetch(ahead + at);
  }

  float At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
  const float* Row(int y) const { return values.data() + static_cast<size_t>(y) * width; }
  const unsigned char* ByteRow(int y) const { return bytes.data() + static_cast<size_t>(y) * width; }
  bool IsValid(int x, int y) const { return valid.empty() || valid[static_cast<size_t>(y) * width + x]; }
  const unsigned char* ValidRow(int y) const {
    return valid.empty() ? nullptr : valid.data() + static_cast<size_t>(y) * width;
  }
};

class ZYQ_API TYRNFilter : public TYRNProcess {
 public:
  TYRNFilter(TYRNObject* parent, const char* name);
  ~TYRNFilter() override;

  const char* GetClassName() const override { return "TYRNFilter"; }
  int Serialize(PTNSubTree* info) const override;
  // Bit layers and unknown types are refused: their tiles stay invalid.
  void ProcessRegion(TYRNTileRegion* region) override;
  // The convolution with the kernel over the valid neighbours.
  void ProcessTile(TYRNTile* tile, int xExtent, int yExtent) override;

  virtual void ResizeKernel(int width, int height);
  // 1 when both sides are odd, positive and at most kTYRNMaxKernelSize.
  virtual int CheckKernelSize(int width, int height) const;

  // Pixels whose value in the layer is 0 are neither filtered nor used as
  // neighbours. The layer is read by pixel position; pixels it does not
  // cover count as outside the area. The values are kept for the caller.
  void SetAOI(TYRNRasterLayer* layer, int* values, int count);
  void ResetAOI();
  TYRNRasterLayer* GetAOILayer() const { return aoiLayer; }

  const double* GetKernel() const { return kernel; }
  int GetXSize() const { return kernelWidth; }
  int GetYSize() const { return kernelHeight; }

  // The one create function of every filter class: builds the filter that
  // a serialized node names, or null for a node it cannot trust.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* info);

 protected:
  // Gathers the window of an output tile; false when every input position
  // lacks data, so that nothing may be written. With asBytes, an 8-bit
  // input is gathered into the window's bytes: a quarter of the memory to
  // fill and read, for the filters that have a byte path.
  bool CreateWindow(TYRNTile* tile, int xExtent, int yExtent, TYRNFilterWindow* window, bool asBytes = false);
  // The loop every filter shares: for each output row, start (j) once,
  // then value (i, j, centre valid) for every pixel of the row, valid
  // centre or not, so that running state can follow every window; a
  // centre without data is written with its input value. Rows are written
  // as they are done.
  template <class Start, class Value>
  void FilterRows(TYRNTile* tile, const TYRNFilterWindow& window, int xExtent, int yExtent, Start&& start,
                  Value&& value) {
    std::vector<float> out(static_cast<size_t>(xExtent));
    for (int j = 0; j < yExtent; ++j) {
      start(j);
      const unsigned char* valid = window.ValidRow(j + halfHeight);
      const float* centres = window.Row(j + halfHeight) + halfWidth;
      for (int i = 0; i < xExtent; ++i) {
        const bool isValid = !valid || valid[i + halfWidth];
        const float v = value(i, j, isValid);
        out[i] = isValid ? v : centres[i];
      }
      WriteRow(tile, j, out.data(), xExtent);
    }
  }
  // The data type of the input paired with the tile's layer.
  int InputTypeFor(const TYRNTile* tile) const;
  // Stores a row of values at tile row y, columns 0 .. count - 1, marking
  // the pixels as holding data.
  static void WriteRow(TYRNTile* tile, int y, const float* values, int count) { WriteRow(tile, y, values, 4, count); }
  // The same from samples of another type (TYRNConvertSamples' numbers);
  // bytes may already be the 8-bit tile's own row, which is then only
  // marked.
  static void WriteRow(TYRNTile* tile, int y, const void* values, int valueType, int count);
  int GetSourceElementSize() const;
  // Takes the sizes unless they are the current ones or not acceptable; 1
  // when taken. The kernel array is left to the caller.
  int TakeKernelSize(int width, int height);
  // For filters without coefficients: takes the window size and
  // invalidates the outputs when it changed.
  void ResizeWindow(int width, int height) {
    if (TakeKernelSize(width, height)) InvalidateOutputRegion(nullptr);
  }
  // Owns the array (from malloc), replacing the current one.
  void ReplaceKernel(double* coefficients, int width, int height);
  // The window of a filter without a kernel: the input, unchanged.
  void CopyCentres(TYRNTile* tile, const TYRNFilterWindow& window, int xExtent, int yExtent);

  double* kernel = nullptr;
  int kernelWidth = 0;
  int kernelHeight = 0;
  int halfWidth = 0;
  int halfHeight = 0;
  int kernelCount = 0;

 private:
  void ApplyAOI(TYRNFilterWindow* window, const XOMRect& inner) const;

  TYRNRasterLayer* aoiLayer = nullptr;
  int* aoiValues = nullptr;
  int aoiCount = 0;
};

class ZYQ_API TYRNCoefFilter : public TYRNFilter {
 public:
  TYRNCoefFilter(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNCoefFilter"; }
  int Serialize(PTNSubTree* info) const override;
  // Keeps the coefficients centred: growing pads with zeros, shrinking
  // keeps the central part.
  void ResizeKernel(int width, int height) override;
  // Takes the array (from malloc) in every case; 0 when the sizes are not
  // acceptable, and then the array is freed and the kernel unchanged.
  int SetKernel(double* coefficients, int width, int height);
};
