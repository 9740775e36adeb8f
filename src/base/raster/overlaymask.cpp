// Whether a shape or a raster cell lies under an overlay's region and mask: a vector mask by the areas of its
// shapes, a bitmap by its set bits, an image channel by the cells that are not no-data.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/vector/geometry/ringtests.h"
#include "base/vector/geometry/segments.h"

namespace {

enum { BOX_MIN_X, BOX_MIN_Y, BOX_MAX_X, BOX_MAX_Y };

// Touching counts as meeting.
bool BoxesMeet(const double box[4], const GDBVertex& lower, const GDBVertex& upper) {
  return !(box[BOX_MIN_X] > upper.x || box[BOX_MIN_Y] > upper.y || box[BOX_MAX_X] < lower.x ||
           box[BOX_MAX_Y] < lower.y);
}

bool IsClosedPolygon(int count, const GDBVertex* v) {
  return count >= 4 && v[0].x == v[count - 1].x && v[0].y == v[count - 1].y;
}

// 1 when a segment of the shape touches the rectangle (an end strictly
// inside or a side crossed), a vertex lies in it borders included, or a
// closed shape holds the rectangle's corner: a polygon that encloses a
// region or cell covers it though no segment comes near.
bool ShapeTouchesRect(int count, const GDBVertex* v, const int32_t* rings, double xmin, double ymin, double xmax,
                      double ymax) {
  for (int i = 0; i < count; ++i)
    if (v[i].x >= xmin && v[i].x <= xmax && v[i].y >= ymin && v[i].y <= ymax) return true;
  if (DoesPolylineCrossRect(v, count, xmin, ymin, xmax, ymax)) return true;
  return IsClosedPolygon(count, v) && IsPointInVertexRings(xmin, ymin, v, count, rings, 0.0);
}

// The cells of a mask raster and which of them are outside the mask.
struct MaskCells {
  int kind = 0;  // LAYERDEF_BITMAP or LAYERDEF_IMAGE
  int dataType = 0;
  bool hasNoData = false;
  int32_t intNoData = 0;
  float realNoData = 0;

  // Reads the no-data entry of a channel; a missing entry means none
  // unless a default is wanted.
  void Setup(FILE* fp, int type, int channel, bool zeroDefault) {
    kind = type;
    if (kind != LAYERDEF_IMAGE) return;
    dataType = GDBChanType(fp, channel);
    const char* text = GDBFetchMetaDataEntry(fp, LAYERDEF_IMAGE, channel, "NO_DATA_VALUE");
    hasNoData = text || zeroDefault;
    const double value = text ? std::atof(text) : 0.0;
    realNoData = static_cast<float>(value);
    intNoData = static_cast<int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
  }
  bool Readable() const { return kind == LAYERDEF_BITMAP || (dataType >= 1 && dataType <= 4); }

  // 1 per cell of the window under the mask, row by row.
  std::vector<uint8_t> Read(FILE* fp, int segment, int x0, int y0, int w, int h) const {
    std::vector<uint8_t> under(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (kind == LAYERDEF_BITMAP) {
      const int rowBytes = (w + 7) / 8;
      std::vector<uint8_t> bits(static_cast<size_t>(rowBytes));
      for (int y = 0; y < h; ++y) {
        GDBBitmapIO(fp, 0, segment, x0, y0 + y, w, 1, bits.data(), w, 1);
        for (int x = 0; x < w; ++x) under[static_cast<size_t>(y) * w + x] = (bits[x / 8] >> (7 - x % 8)) & 1;
      }
      return under;
    }
    const size_t n = under.size();
    if (dataType == 4) {
      std::vector<float> cells(n);
      GDBRealChanIO(fp, 0, x0, y0, w, h, cells.data(), w, h, 1, &segment);
      for (size_t k = 0; k < n; ++k)
        under[k] = !(hasNoData && std::fabs(cells[k] - realNoData) < 1.1920928955078125e-07);
    } else {
      std::vector<int32_t> cells(n);
      GDBIntChanIO(fp, 0, x0, y0, w, h, cells.data(), w, h, 1, &segment);
      for (size_t k = 0; k < n; ++k) under[k] = !(hasNoData && cells[k] == intNoData);
    }
    return under;
  }
};

}  // namespace

int LayerOverlay::IsUnderMask(int count, const GDBVertex* vertices, const int32_t* rings) {
  if (count <= 0 || !vertices) return 0;
  double box[4] = {vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
  for (int i = 1; i < count; ++i) {
    box[BOX_MIN_X] = std::min(box[BOX_MIN_X], vertices[i].x);
    box[BOX_MIN_Y] = std::min(box[BOX_MIN_Y], vertices[i].y);
    box[BOX_MAX_X] = std::max(box[BOX_MAX_X], vertices[i].x);
    box[BOX_MAX_Y] = std::max(box[BOX_MAX_Y], vertices[i].y);
  }
  if (!BoxesMeet(box, RegionMin, RegionMax)) return 0;
  // A box that merely meets the region lets a diagonal line pass by its
  // corner: the shape itself must reach the region.
  if (RegionGeometry && !ShapeTouchesRect(count, vertices, rings, RegionMin.x, RegionMin.y, RegionMax.x, RegionMax.y))
    return 0;
  if (!MaskDef.GetFILEPtr()) return 1;
  GDBVertex lower, upper;
  GetMaskExtents(&lower, &upper);
  if (!BoxesMeet(box, lower, upper)) return 0;
  if (MaskDef.GetType() == LAYERDEF_VECTOR) return IsUnderVectorMask(count, vertices, rings, box);
  return IsUnderRasterMask(count, vertices, box);
}

int LayerOverlay::IsUnderVectorMask(int count, const GDBVertex* vertices, const int32_t* rings, const double box[4]) {
  GDBLayer_t* mask = GDBGetLayer(MaskDef.GetFILEPtr(), MaskDef.GetIndex());
  if (!mask) return 0;
  for (int id = GDBGetNext(mask, -1); id >= 0; id = GDBGetNext(mask, id)) {
    if (MaskDef.GetSelection() == 1 && !GDBIsShapeSelected(mask, id)) continue;
    const GDBShape* shape = GDBGetShapeRef(mask, id);
    if (shape && IsUnderShapeMask(count, vertices, rings, box, mask, shape)) return 1;
  }
  return 0;
}

int LayerOverlay::IsUnderShapeMask(int count, const GDBVertex* vertices, const int32_t* rings, const double box[4],
                                   GDBLayer_t* mask, const GDBShape* shape) {
  if (shape->nVertices <= 0) return 0;
  GDBVertex lower{}, upper{};
  GetShapeExtents(shape, &lower.x, &lower.y, &upper.x, &upper.y);
  if (!BoxesMeet(box, lower, upper)) return 0;
  const double t = GDBGetLayerTolerance(mask);
  const GDBVertex* m = shape->pasVertices;
  double x, y;
  for (int i = 0; i + 1 < count; ++i)
    for (int j = 0; j + 1 < shape->nVertices; ++j)
      if (GetSegmentCrossing(vertices[i].x, vertices[i].y, vertices[i + 1].x, vertices[i + 1].y, m[j].x, m[j].y,
                             m[j + 1].x, m[j + 1].y, &x, &y, t))
        return 1;
  if (IsPointInShape(mask, vertices[0].x, vertices[0].y, shape, t)) return 1;
  if (!IsClosedPolygon(count, vertices)) return 0;
  return IsPointInVertexRings(m[0].x, m[0].y, vertices, count, rings, t);
}

int LayerOverlay::IsUnderRasterMask(int count, const GDBVertex* vertices, const double box[4]) {
  FILE* fp = MaskDef.GetFILEPtr();
  ProjInfo_t p;
  InitProjInfo(&p, 0);
  GDBProjectionIO(fp, 0, &p);
  const double pw = std::fabs(p.pixel_x), ph = std::fabs(p.pixel_y);
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  if (!(pw > 0) || !(ph > 0) || width <= 0 || height <= 0) return 0;
  const double right = p.ul_x + width * pw, bottom = p.ul_y - height * ph;
  if (!(box[BOX_MIN_X] < right && box[BOX_MAX_X] > p.ul_x && box[BOX_MIN_Y] < p.ul_y && box[BOX_MAX_Y] > bottom))
    return 0;
  MaskCells cells;
  cells.Setup(fp, MaskDef.GetType(), MaskDef.GetIndex(), false);
  if (!cells.Readable()) return 0;
  // The cells under the box, clipped to the raster.
  auto column = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - p.ul_x) / pw)), 0, width - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>(std::floor((p.ul_y - y) / ph)), 0, height - 1); };
  const int x0 = column(box[BOX_MIN_X]), x1 = column(box[BOX_MAX_X]);
  const int y0 = row(box[BOX_MAX_Y]), y1 = row(box[BOX_MIN_Y]);
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const std::vector<uint8_t> under = cells.Read(fp, MaskDef.GetIndex(), x0, y0, w, h);
  if (count == 1) return under[0];
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (!under[static_cast<size_t>(r) * w + c]) continue;
      const double xmin = p.ul_x + (x0 + c) * pw, ymax = p.ul_y - (y0 + r) * ph;
      if (ShapeTouchesRect(count, vertices, nullptr, xmin, ymax - ph, xmin + pw, ymax)) return 1;
    }
  return 0;
}

int LayerOverlay::IsUnderMask(int line, int pixel, TYRNGeoref* georef) {
  FILE* fp = MaskDef.GetFILEPtr();
  if (!fp) return 0;
  if (MaskDef.GetType() == LAYERDEF_VECTOR) {
    // The cell's point lies in a mask area; a nearest-shape search would
    // find some shape for every cell of a layer of plain polygons.
    if (!georef) return 0;
    double x = pixel, y = line;
    georef->RasterToGeoref(&x, &y, 1);
    const GDBVertex point{x, y, 0};
    const double box[4] = {x, y, x, y};
    return IsUnderVectorMask(1, &point, nullptr, box);
  }
  if (pixel < 0 || line < 0 || pixel >= GDBChanXSize(fp) || line >= GDBChanYSize(fp)) return 0;
  MaskCells cells;
  cells.Setup(fp, MaskDef.GetType(), MaskDef.GetIndex(), true);
  if (!cells.Readable()) return 0;
  return cells.Read(fp, MaskDef.GetIndex(), pixel, line, 1, 1)[0];
}
