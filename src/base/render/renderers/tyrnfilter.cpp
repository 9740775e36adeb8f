// The filter framework: kernel size and coefficients, the area of interest, the window gathered around a tile with
// replicated edges and validity, writing clamped rows, and the coefficient filter that convolves with its kernel.

#include "base/render/renderers/tyrnfilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/parsetree.h"

namespace {

// The filtered sample types; bit layers would be read as bit weights.
bool IsFilterableType(int type) { return type >= 1 && type <= 4; }

// The pixel rectangle of a tile in its layer.
XOMRect TileArea(const TYRNTile* tile) {
  return XOMRect(tile->GetXOff(), tile->GetYOff(), tile->GetXSize(), tile->GetYSize());
}

// The overlap of two rectangles; false when it is empty.
bool Overlap(const XOMRect& a, const XOMRect& b, XOMRect* out) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return false;
  *out = XOMRect(x0, y0, x1 - x0, y1 - y0);
  return true;
}

// Stores 1 at to[x] where bit first + x of a mask's bits is set, else 0,
// for x < count: the bits of a whole byte at a time where the run is
// aligned to them; bit by bit through the mask, a window with a mixed mask
// spent longer reading it than the 3 x 3 median spent filtering.
void UnpackBits(const unsigned char* bits, int64_t first, int count, unsigned char* to) {
  const auto bit = [bits](int64_t n) { return static_cast<unsigned char>((bits[n >> 3] >> (7 - (n & 7))) & 1); };
  int x = 0;
  for (; x < count && (first + x) % 8 != 0; ++x) to[x] = bit(first + x);
  for (; x + 8 <= count; x += 8) {
    const unsigned byte = bits[(first + x) >> 3];
    for (int k = 0; k < 8; ++k) to[x + k] = static_cast<unsigned char>((byte >> (7 - k)) & 1);
  }
  for (; x < count; ++x) to[x] = bit(first + x);
}

// Fills the positions of a row-major buffer outside its inside area
// [x0, x1) x [y0, y1) with the nearest inside position.
template <class Buffer>
void ReplicateEdges(Buffer& buffer, int width, int height, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    auto* row = buffer.data() + static_cast<size_t>(y) * width;
    std::fill(row, row + x0, row[x0]);
    std::fill(row + x1, row + width, row[x1 - 1]);
  }
  const size_t rowBytes = sizeof(buffer[0]) * static_cast<size_t>(width);
  for (int y = 0; y < y0; ++y)
    std::memcpy(buffer.data() + static_cast<size_t>(y) * width, buffer.data() + static_cast<size_t>(y0) * width,
                rowBytes);
  for (int y = y1; y < height; ++y)
    std::memcpy(buffer.data() + static_cast<size_t>(y) * width, buffer.data() + static_cast<size_t>(y1 - 1) * width,
                rowBytes);
}

}  // namespace

// ---- construction ----

TYRNFilter::TYRNFilter(TYRNObject* parent, const char* name) : TYRNProcess(parent, name) {
  mcRegisterTYRNClass("TYRNFilter", "TYRNProcess", Create);
}

TYRNFilter::~TYRNFilter() { std::free(kernel); }

int TYRNFilter::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNString("FilterType", GetClassName()));
  info->AddChild(new PTNInteger("KernelKXSize", kernelWidth));
  info->AddChild(new PTNInteger("KernelKYSize", kernelHeight));
  return 1;
}

void TYRNFilter::ResizeKernel(int, int) {}

int TYRNFilter::CheckKernelSize(int width, int height) const {
  const auto ok = [](int side) { return side > 0 && side % 2 == 1 && side <= kTYRNMaxKernelSize; };
  return ok(width) && ok(height) ? 1 : 0;
}

int TYRNFilter::TakeKernelSize(int width, int height) {
  if ((width == kernelWidth && height == kernelHeight) || !CheckKernelSize(width, height)) return 0;
  kernelWidth = width;
  kernelHeight = height;
  halfWidth = width / 2;
  halfHeight = height / 2;
  kernelCount = width * height;
  return 1;
}

void TYRNFilter::ReplaceKernel(double* coefficients, int width, int height) {
  std::free(kernel);
  kernel = coefficients;
  kernelWidth = width;
  kernelHeight = height;
  halfWidth = width / 2;
  halfHeight = height / 2;
  kernelCount = width * height;
}

void TYRNFilter::SetAOI(TYRNRasterLayer* layer, int* values, int count) {
  aoiLayer = layer;
  aoiValues = values;
  aoiCount = count;
}

void TYRNFilter::ResetAOI() { SetAOI(nullptr, nullptr, 0); }

int TYRNFilter::GetSourceElementSize() const {
  const TYRNTileLayer* input = GetInputLayer(0);
  const int type = input ? input->GetDataType() : 1;
  return type == 2 || type == 3 ? 2 : type == 4 ? 4 : 1;
}

// ---- tiles ----

void TYRNFilter::ProcessRegion(TYRNTileRegion* region) {
  if (!region || region->IsValid()) return;
  TYRNTileLayer* output = region->GetTileLayerRef();
  TYRNTileLayer* input = GetInputLayer(GetOutputLayersRef().GetIndex(output));
  if (input && (!IsFilterableType(input->GetDataType()) || !IsFilterableType(output->GetDataType()))) {
    Debug("TYRNFilter::ProcessRegion(): layers of type %d and %d are not filtered.\n", input->GetDataType(),
          output->GetDataType());
    return;
  }
  TYRNProcess::ProcessRegion(region);
}

bool TYRNFilter::CreateWindow(TYRNTile* tile, int xExtent, int yExtent, TYRNFilterWindow* window, bool asBytes) {
  TYRNTileLayer* input = GetInputLayer(GetOutputLayersRef().GetIndex(tile->GetTileLayerRef()));
  if (!input || xExtent < 1 || yExtent < 1) return false;
  Debug("Creating input buffer for filtering.\n");
  window->rect = XOMRect(tile->GetXOff() - halfWidth, tile->GetYOff() - halfHeight, xExtent + 2 * halfWidth,
                         yExtent + 2 * halfHeight);
  const int width = window->width = window->rect.width;
  const int height = window->height = window->rect.height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const int type = input->GetDataType();
  const bool bytes = asBytes && type == 1;
  if (bytes) {
    window->bytes.resize(count);
    window->values.clear();
  } else {
    window->values.resize(count);
    window->bytes.clear();
  }
  window->valid.clear();
  window->ahead = nullptr;
  window->aheadBytes = 0;

  const XOMRect image(0, 0, static_cast<int>(input->GetXSize()), static_cast<int>(input->GetYSize()));
  XOMRect inside;
  if (!Overlap(window->rect, image, &inside)) return false;
  const int64_t elementSize = TYRNSampleBufferSize(type, 1, 1);

  // The region holds its tiles locked until both buffers are built.
  std::unique_ptr<TYRNTileRegion, void (*)(TYRNTileRegion*)> region(input->GetTileRegionPix(&inside, 1),
                                                                    [](TYRNTileRegion* r) { r->DestroyNow(); });
  std::vector<std::pair<TYRNTile*, XOMRect>> parts;
  int allSet = 1, allClear = 1;
  int64_t covered = 0;
  if (region) {
    const XOMArray* tiles = region->GetTilesRef();
    for (int t = 0; t < tiles->GetCount(); ++t) {
      TYRNTile* source = static_cast<TYRNTile*>((*tiles)[t]);
      XOMRect part;
      if (!source || !Overlap(TileArea(source), inside, &part)) continue;
      parts.emplace_back(source, part);
      if (source->GetXOff() == tile->GetXOff() + tile->GetXSize() && source->GetYOff() == tile->GetYOff()) {
        window->ahead = source->GetDataRef();
        window->aheadBytes = static_cast<size_t>(source->GetXSize()) * source->GetYSize() * elementSize;
      }
      covered += int64_t{part.width} * part.height;
      allSet &= source->GetMaskRef()->IsAllSet() != 0;
      allClear &= source->GetMaskRef()->IsAllClear() != 0;
    }
  }
  const int x0 = inside.x - window->rect.x, y0 = inside.y - window->rect.y;
  const int x1 = x0 + inside.width, y1 = y0 + inside.height;
  // Image positions that no tile brought read 0; the positions outside the
  // image are all replicated below. The layer's tiles do not overlap.
  if (covered < int64_t{inside.width} * inside.height)
    for (int y = y0; y < y1; ++y) {
      const size_t at = static_cast<size_t>(y) * width + x0;
      if (bytes)
        std::memset(window->bytes.data() + at, 0, static_cast<size_t>(inside.width));
      else
        std::fill_n(window->values.data() + at, inside.width, 0.0f);
    }
  // The tiles right of the output tile's own have not been read yet: each
  // row of them brings a line from memory, asked for all at once here so
  // that they arrive together while the rest is copied.
  for (const auto& [source, part] : parts) {
    if (source->GetXOff() < tile->GetXOff() + tile->GetXSize()) continue;
    const unsigned char* data = source->GetDataRef();
    for (int y = part.y; y < part.y + part.height; ++y)
      __builtin_prefetch(data + (int64_t{y - source->GetYOff()} * source->GetXSize() + (part.x - source->GetXOff())) *
                                    elementSize);
  }
  for (const auto& [source, part] : parts) {
    const unsigned char* data = source->GetDataRef();
    for (int y = part.y; y < part.y + part.height; ++y) {
      const int64_t from = int64_t{y - source->GetYOff()} * source->GetXSize() + (part.x - source->GetXOff());
      const size_t at = static_cast<size_t>(y - window->rect.y) * width + (part.x - window->rect.x);
      // A part one column wide, the edge of a 3 x 3 window, is a byte a
      // row: through the library's copy each cost a call.
      if (bytes && part.width == 1)
        window->bytes[at] = data[from];
      else if (bytes)
        std::memcpy(window->bytes.data() + at, data + from, static_cast<size_t>(part.width));
      else
        TYRNConvertSamples(data + from * elementSize, type, window->values.data() + at, 4, part.width);
    }
  }
  if (bytes)
    ReplicateEdges(window->bytes, width, height, x0, y0, x1, y1);
  else
    ReplicateEdges(window->values, width, height, x0, y0, x1, y1);
  Debug("Finished creating input buffer.\n");

  window->allSet = allSet;
  window->allClear = allClear;
  if (allClear || parts.empty()) {
    window->allClear = 1;
    return false;
  }
  if (allSet && !aoiLayer) return true;

  window->valid.assign(count, 0);
  for (const auto& [source, part] : parts) {
    TYRNMask* mask = source->GetMaskRef();
    for (int y = part.y; y < part.y + part.height; ++y) {
      unsigned char* to =
          window->valid.data() + static_cast<size_t>(y - window->rect.y) * width + (part.x - window->rect.x);
      // A mixed mask without bits has none set.
      if (mask->IsAllSet() || mask->IsAllClear() || mask->GetByteSize() == 0) {
        std::memset(to, mask->IsAllSet() ? 1 : 0, static_cast<size_t>(part.width));
        continue;
      }
      UnpackBits(mask->GetBitmapRef(), int64_t{y - source->GetYOff()} * mask->GetXSize() + (part.x - source->GetXOff()),
                 part.width, to);
    }
  }
  // The masks' marks miss single cleared pixels: the bits decide.
  if (std::find(window->valid.begin(), window->valid.end(), 1) == window->valid.end()) {
    window->allClear = 1;
    return false;
  }
  // The area of interest narrows the whole window, not only the tile's own
  // pixels: a neighbour outside the area is never used, in whichever tile
  // it lies.
  ApplyAOI(window, inside);
  ReplicateEdges(window->valid, width, height, x0, y0, x1, y1);
  // A window that turned out whole is read without its validity.
  if (std::find(window->valid.begin(), window->valid.end(), 0) == window->valid.end()) {
    window->valid.clear();
    window->allSet = 1;
  } else {
    window->allSet = 0;
  }
  return true;
}

void TYRNFilter::ApplyAOI(TYRNFilterWindow* window, const XOMRect& inner) const {
  if (!aoiLayer || window->allClear || window->valid.empty()) return;
  TYRNTileLayer* aoi = aoiLayer->GetTileLayerRef(-1, -1);
  // Pixels the area's layer does not cover are outside the area.
  std::vector<unsigned char> inArea(static_cast<size_t>(inner.width) * inner.height, 0);
  XOMRect covered;
  const XOMRect aoiImage(0, 0, aoi ? static_cast<int>(aoi->GetXSize()) : 0,
                         aoi ? static_cast<int>(aoi->GetYSize()) : 0);
  if (aoi && Overlap(inner, aoiImage, &covered)) {
    TYRNTileRegion* region = aoi->GetTileRegionPix(&covered, 1);
    const XOMArray* tiles = region->GetTilesRef();
    for (int t = 0; t < tiles->GetCount(); ++t) {
      TYRNTile* source = static_cast<TYRNTile*>((*tiles)[t]);
      XOMRect part;
      if (!source || !Overlap(TileArea(source), covered, &part)) continue;
      const unsigned char* data = source->GetDataRef();
      for (int y = part.y; y < part.y + part.height; ++y)
        for (int x = part.x; x < part.x + part.width; ++x) {
          const int64_t index = int64_t{y - source->GetYOff()} * source->GetXSize() + (x - source->GetXOff());
          inArea[static_cast<size_t>(y - inner.y) * inner.width + (x - inner.x)] =
              TYRNFetchSample(data, source->GetDataType(), index) != 0;
        }
    }
    region->DestroyNow();
  }
  const int left = inner.x - window->rect.x, top = inner.y - window->rect.y;
  for (int j = 0; j < inner.height; ++j)
    for (int k = 0; k < inner.width; ++k)
      if (!inArea[static_cast<size_t>(j) * inner.width + k])
        window->valid[static_cast<size_t>(top + j) * window->width + left + k] = 0;
}

void TYRNFilter::WriteRow(TYRNTile* tile, int y, const void* values, int valueType, int count) {
  const int type = tile->GetDataType();
  unsigned char* data = tile->GetDataRef();
  const int64_t first = int64_t{y} * tile->GetXSize();
  // Bytes into bytes convert to themselves; a row made in place stays.
  if (valueType == 1 && type == 1) {
    if (values != data + first) std::memcpy(data + first, values, static_cast<size_t>(count));
  } else {
    TYRNConvertSamples(values, valueType, data + first * TYRNSampleBufferSize(type, 1, 1), type, count);
  }
  TYRNMask* mask = tile->GetMaskRef();
  if (mask->IsAllSet() || count < 1) return;
  // The row's bits set a byte at a time: bit by bit it cost as much as the
  // filtering itself.
  unsigned char* bits = mask->GetBitmapRef();
  mask->SetNotAllClearAndNotAllSet();
  int64_t n = first;
  const int64_t end = first + count;
  for (; n < end && n % 8 != 0; ++n) bits[n >> 3] |= static_cast<unsigned char>(0x80u >> (n & 7));
  if (end - n >= 8) {
    std::memset(bits + (n >> 3), 0xFF, static_cast<size_t>((end - n) >> 3));
    n += (end - n) / 8 * 8;
  }
  for (; n < end; ++n) bits[n >> 3] |= static_cast<unsigned char>(0x80u >> (n & 7));
}

int TYRNFilter::InputTypeFor(const TYRNTile* tile) const {
  const TYRNTileLayer* input = GetInputLayer(GetOutputLayersRef().GetIndex(tile->GetTileLayerRef()));
  return input ? input->GetDataType() : 0;
}

void TYRNFilter::CopyCentres(TYRNTile* tile, const TYRNFilterWindow& window, int xExtent, int yExtent) {
  for (int j = 0; j < yExtent; ++j) WriteRow(tile, j, window.Row(j + halfHeight) + halfWidth, xExtent);
}

void TYRNFilter::ProcessTile(TYRNTile* tile, int xExtent, int yExtent) {
  TYRNFilterWindow window;
  if (!CreateWindow(tile, xExtent, yExtent, &window)) return;
  if (!kernel) {
    CopyCentres(tile, window, xExtent, yExtent);
    return;
  }
  // Zero coefficients add nothing: only the others are visited, in the
  // kernel's row-major order.
  struct Tap {
    int dx, dy;
    double weight;
  };
  std::vector<Tap> taps;
  for (int ky = 0; ky < kernelHeight; ++ky)
    for (int kx = 0; kx < kernelWidth; ++kx)
      if (const double w = kernel[ky * kernelWidth + kx]; w != 0) taps.push_back({kx, ky, w});
  const int stride = window.width;
  const float* top = nullptr;
  const unsigned char* validTop = nullptr;
  FilterRows(
      tile, window, xExtent, yExtent,
      [&](int j) {
        top = window.Row(j);
        validTop = window.ValidRow(j);
      },
      [&](int i, int, bool valid) -> float {
        if (!valid) return 0;
        double sum = 0;
        if (validTop) {
          for (const Tap& t : taps) {
            const size_t at = static_cast<size_t>(t.dy) * stride + i + t.dx;
            if (validTop[at]) sum += t.weight * top[at];
          }
        } else {
          for (const Tap& t : taps) sum += t.weight * top[static_cast<size_t>(t.dy) * stride + i + t.dx];
        }
        return static_cast<float>(std::trunc(sum + 0.5));
      });
}

// ---- coefficient filter ----

TYRNCoefFilter::TYRNCoefFilter(TYRNObject* parent, const char* name) : TYRNFilter(parent, name) {
  mcRegisterTYRNClass("TYRNCoefFilter", "TYRNFilter", Create);
}

int TYRNCoefFilter::Serialize(PTNSubTree* info) const {
  TYRNFilter::Serialize(info);
  info->AddChild(new PTNDoubleList("Kernel", kernel ? kernelCount : 0, kernel));
  return 1;
}

int TYRNCoefFilter::SetKernel(double* coefficients, int width, int height) {
  if (!coefficients || !CheckKernelSize(width, height)) {
    Debug("TYRNCoefFilter::SetKernel(): a kernel of %d x %d is refused.\n", width, height);
    std::free(coefficients);
    return 0;
  }
  ReplaceKernel(coefficients, width, height);
  InvalidateOutputRegion(nullptr);
  return 1;
}

void TYRNCoefFilter::ResizeKernel(int width, int height) {
  if ((width == kernelWidth && height == kernelHeight) || !CheckKernelSize(width, height)) return;
  const int oldWidth = kernelWidth, oldHeight = kernelHeight;
  const int dx = std::abs((width - oldWidth) / 2), dy = std::abs((height - oldHeight) / 2);
  double* grown = static_cast<double*>(std::calloc(static_cast<size_t>(width) * height, sizeof(double)));
  if (!grown) return;
  if (kernel) {
    // Along each axis: a larger side takes the whole old extent at the
    // offset, a smaller one the old kernel's central part from the offset.
    const bool wider = width > oldWidth, taller = height > oldHeight;
    const int columns = wider ? oldWidth : width, rows = taller ? oldHeight : height;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int newRow = taller ? r + dy : r, newCol = wider ? c + dx : c;
        const int oldRow = taller ? r : r + dy, oldCol = wider ? c : c + dx;
        grown[newRow * width + newCol] = kernel[oldRow * oldWidth + oldCol];
      }
  }
  ReplaceKernel(grown, width, height);
  InvalidateOutputRegion(nullptr);
}
