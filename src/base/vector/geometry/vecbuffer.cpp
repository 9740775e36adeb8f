// The vector band burnt into a raster: the bit mask of the window, the
// walk along each segment with its square brush, and the merge of the mask
// into a bitmap segment or a channel.
#include "base/vector/geometry/vecbuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"

void InitVecBufferOptions(VecBufferOptions_t* o) {
  std::memset(o, 0, sizeof(*o));
  o->xOffset = o->yOffset = o->width = o->height = -1;
  o->channel = -1;
  o->qualify = DefaultVecBufferQualifyFunc;
  o->bandWidth = 1.0;
  o->burnValue = 1.0;
}

double DefaultVecBufferQualifyFunc(VecBufferOptions_t* o, FILE*, int, const GDBShape*) { return o->bandWidth; }

namespace {

void Mark(uint8_t* mask, int width, int height, int x, int y, bool inside) {
  if (!inside && (x < 0 || y < 0 || x >= width || y >= height)) return;
  const int64_t bit = static_cast<int64_t>(y) * width + x;
  mask[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

void MarkSquare(uint8_t* mask, int width, int height, int x, int y, int n, bool inside) {
  const int h = n / 2;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) Mark(mask, width, height, x - h + i, y - h + j, inside);
}

}  // namespace

void BurnThickSegment(uint8_t* mask, int width, int height, double x1, double y1, double x2, double y2, int n) {
  int ix1 = static_cast<int>(x1), iy1 = static_cast<int>(y1);
  int ix2 = static_cast<int>(x2), iy2 = static_cast<int>(y2);
  const int h = n / 2;
  auto within = [&](int x, int y) { return x - h >= 0 && y - h >= 0 && x - h + n <= width && y - h + n <= height; };
  const bool inside = within(ix1, iy1) && within(ix2, iy2);
  if (ix1 == ix2 && iy1 == iy2) {
    MarkSquare(mask, width, height, ix1, iy1, n, inside);
    Mark(mask, width, height, ix1, iy1, inside);
    return;
  }
  // The brush is stamped whole at every pixel of the walk: the union is the
  // same as adding only the new edge at each step.
  int startX, startY;
  if (std::abs(ix2 - ix1) > std::abs(iy2 - iy1)) {
    if (ix2 < ix1) std::swap(ix1, ix2), std::swap(iy1, iy2), std::swap(x1, x2), std::swap(y1, y2);
    const float step = static_cast<float>((y2 - y1) / std::fabs(x2 - x1));
    float y = static_cast<float>(iy1);
    startX = ix1, startY = iy1;
    for (int x = ix1; x <= ix2; ++x, y += step) MarkSquare(mask, width, height, x, static_cast<int>(y), n, inside);
  } else {
    if (iy2 < iy1) std::swap(ix1, ix2), std::swap(iy1, iy2), std::swap(x1, x2), std::swap(y1, y2);
    const float step = static_cast<float>((x2 - x1) / std::fabs(y2 - y1));
    float x = static_cast<float>(ix1);
    startX = ix1, startY = iy1;
    for (int y = iy1; y <= iy2; ++y, x += step) MarkSquare(mask, width, height, static_cast<int>(x), y, n, inside);
  }
  Mark(mask, width, height, startX, startY, inside);
}

int VectorBufferToRaster(VecBufferOptions_t* o) {
  if (o->layerCount == 0) return 1;
  return IMPTrap([&] {
    int xOff = o->xOffset, yOff = o->yOffset, width = o->width, height = o->height;
    if (xOff == -1) xOff = 0, yOff = 0, width = GDBChanXSize(o->rasterFile), height = GDBChanYSize(o->rasterFile);
    std::vector<uint8_t> mask(static_cast<size_t>(static_cast<int64_t>(width) * height / 8 + 1), 0);
    ProjInfo_t raster;
    InitProjInfo(&raster, 0);
    GDBProjectionIO(o->rasterFile, 0, &raster);
    for (int l = 0; l < o->layerCount; ++l) {
      GDBLayer_t* layer = GDBGetLayer(o->vectorFile, o->layers[l]);
      ProjInfo_t vector;
      InitProjInfo(&vector, 0);
      GDBGetProjectionInfo(layer, &vector);
      if (!ProjCompatible(&vector, &raster))
        IMPError(-1, 0, "%s",
                 MkName(NLSLookup("@UseVectorLayersWithVectorBufferIntoRaster_UNIT_UNIT_:Attempt to use vector layers "
                                  "with VectorBufferIntoRaster\nwith units of `%s', as opposed to the rasters `%s'\n"),
                        vector.geosys, raster.geosys));
    }
    if (o->progress) o->progress(0);
    const VecBufferQualifyFunc qualify = o->qualify ? o->qualify : DefaultVecBufferQualifyFunc;
    for (int l = 0; l < o->layerCount; ++l) {
      GDBLayer_t* layer = GDBGetLayer(o->vectorFile, o->layers[l]);
      int expected = std::max(1, GDBGetNumShapes(layer));
      int done = 0;
      for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
        ++done;
        GDBShape* shape = GDBGetShape(layer, id);
        if (!shape) continue;
        const double w = qualify(o, o->vectorFile, o->layers[l], shape);
        if (w > 0.00001 && shape->nVertices > 0) {
          GDBVertex* v = shape->pasVertices;
          for (int k = 0; k < shape->nVertices; ++k) {
            v[k].x = (v[k].x - raster.ul_x) / raster.pixel_x - xOff;
            v[k].y = (v[k].y - raster.ul_y) / raster.pixel_y - yOff;
          }
          const int n = static_cast<int>(std::ceil(w));
          if (shape->nVertices == 1) BurnThickSegment(mask.data(), width, height, v[0].x, v[0].y, v[0].x, v[0].y, n);
          for (int k = 0; k + 1 < shape->nVertices; ++k)
            BurnThickSegment(mask.data(), width, height, v[k].x, v[k].y, v[k + 1].x, v[k + 1].y, n);
        }
        GDBShapeFree(layer, shape);
        if (expected < done) expected = done;
        if (o->progress)
          o->progress(0.95 *
                      (static_cast<double>(done) / expected / o->layerCount + static_cast<double>(l) / o->layerCount));
      }
    }
    if (o->bitmapSegment > 0) {
      for (int row = 0; row < height; row += 8) {
        const int rows = std::min(8, height - row);
        const size_t bytes = static_cast<size_t>((static_cast<int64_t>(width) * rows + 7) / 8);
        std::vector<uint8_t> block(bytes + 1, 0);
        GDBBitmapIO(o->rasterFile, 0, o->bitmapSegment, xOff, yOff + row, width, rows, block.data(), width, rows);
        const size_t from = static_cast<size_t>(static_cast<int64_t>(row) * width / 8);
        for (size_t b = 0; b < bytes; ++b) block[b] |= mask[from + b];
        GDBBitmapIO(o->rasterFile, 1, o->bitmapSegment, xOff, yOff + row, width, rows, block.data(), width, rows);
        if (o->progress) o->progress(0.95 + 0.05 * row / height);
      }
    }
    if (o->channel > 0) {
      std::vector<float> line(static_cast<size_t>(width));
      const int channels[1] = {o->channel};
      for (int row = 0; row < height; ++row) {
        GDBRealChanIO(o->rasterFile, 0, xOff, yOff + row, width, 1, line.data(), width, 1, 1, channels);
        for (int x = 0; x < width; ++x) {
          const int64_t bit = static_cast<int64_t>(row) * width + x;
          if (mask[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8)))
            line[static_cast<size_t>(x)] = static_cast<float>(o->burnValue);
        }
        GDBRealChanIO(o->rasterFile, 1, xOff, yOff + row, width, 1, line.data(), width, 1, 1, channels);
        if (o->progress) o->progress(0.95 + 0.05 * row / height);
      }
    }
    if (o->progress) o->progress(1.0001);
  });
}
