// Random shape layers inside a raster's extent and rasters of numbered
// square cells tagged as polygons.
#include "base/raster/rastercreation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/random.h"
#include "base/proj/projinfo.h"
#include "base/raster/polygoncover.h"
#include "base/raster/ratimage.h"
#include "base/raster/vtran.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// A normal draw of deviation n cut to an integer, drawn again until it
// lies in 1..n.
int CountDraw(int n) {
  for (;;) {
    const double drawn = IMPRandNorm(n);
    if (drawn >= 1.0 && drawn < n + 1.0) return static_cast<int>(drawn);
  }
}

struct Extent {
  double x0, y0, x1, y1;
  bool Holds(double x, double y) const {
    return x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) && y <= std::max(y0, y1);
  }
  GDBVertex RandomPoint() const {
    const double r = IMPRandom();
    return GDBVertex{x0 + r * (x1 - x0), y0 + IMPRandom() * (y1 - y0), 0.0};
  }
};

// Appends count vertices, each moved from the one before (the first from
// the given one) by up to five times the extent's size over the vertex
// count each way, and numbered from the first index up in z.
void Walk(const Extent& e, GDBVertex from, int count, int first, int v, bool keepInside, std::vector<GDBVertex>* walk) {
  for (int j = 0; j < count; ++j) {
    GDBVertex next;
    do {
      const double r = IMPRandom();
      next = GDBVertex{from.x + (r - 0.5) * ((e.x1 - e.x0) / v) * 10,
                       from.y + (IMPRandom() - 0.5) * ((e.y1 - e.y0) / v) * 10, static_cast<double>(first + j)};
    } while (keepInside && !e.Holds(next.x, next.y));
    walk->push_back(next);
    from = next;
  }
}

struct ReleaseRaster {
  void operator()(FILE* fp) const { GDBClose(fp); }
};

struct OwnedCover {
  PolygonCover* cover = RP_FormPolygon::AllocatePolygonCoverFormationObject();
  ~OwnedCover() { RP_FormPolygon::DestroyPolygonCoverFormationObject(cover); }
};

}  // namespace

GDBLayer_t* CreateLayerAndShapes(FILE* fp, const char* name, const char* description, int n, int v, int k,
                                 int keepInside) {
  return IMPTrapValue<GDBLayer_t*>(nullptr, [&]() -> GDBLayer_t* {
    IMPInitRandom(55);
    GDBLayer_t* layer = GDBCreateLayer(fp, name, description, "");
    if (!layer || n <= 0) return layer;
    ProjInfo_t georef{};
    GDBProjectionIO(fp, 0, &georef);
    GDBSetProjectionInfo(layer, &georef);
    VTranInfo transform{};
    VTranSetup(&georef, &georef, &transform);
    Extent e{};
    VTranFromPixel(&transform, 0, 0, &e.x0, &e.y0);
    VTranFromPixel(&transform, GDBChanXSize(fp), GDBChanYSize(fp), &e.x1, &e.y1);
    if (v < 2) {
      const int points = CountDraw(n);
      for (int i = 0; i < points; ++i) {
        const GDBVertex point = e.RandomPoint();
        const int id = GDBCreateShape(layer, 1);
        GDBSetVertices(layer, id, 1, &point);
      }
      return layer;
    }
    const int shapes = CountDraw(n);
    for (int i = 0; i < shapes; ++i) {
      std::vector<GDBVertex> vertices = {e.RandomPoint()};
      Walk(e, vertices[0], CountDraw(v) - 1, 1, v, keepInside != 0, &vertices);
      const int id = GDBCreateShape(layer, i);
      GDBSetVertices(layer, id, static_cast<int>(vertices.size()), vertices.data());
      if (k <= 1) continue;
      // The ring list lives in one field for all shapes.
      if (layer->nRingStartField < 0) GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      for (int ring = 1; ring < k; ++ring) {
        const GDBVertex last = vertices.back();
        vertices.clear();
        Walk(e, last, CountDraw(v), 0, v, keepInside != 0, &vertices);
        GDBShape* shape = GDBGetShape(layer, id);
        if (!shape) continue;
        GDBAddRingToShape(layer, shape, vertices.data(), static_cast<int>(vertices.size()));
        GDBSetShape(layer, id, shape);
        GDBShapeFree(layer, shape);
      }
    }
    return layer;
  });
}

FILE* CreateRasterPolygonFile(int c, int w, int h, double pixelWidth, double pixelHeight, const char* name) {
  // Without a pixel there is no cell to number, and the cell size would
  // be cut to nothing.
  if (w < 1 || h < 1) return nullptr;
  if (c < 1) c = w / 10 + 1;
  c = std::min(c, std::min(w, h));
  const int q = w / c;
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    std::unique_ptr<FILE, ReleaseRaster> raster(CreateRaster(w, h, pixelWidth, pixelHeight, 3, name));
    if (!raster) return nullptr;
    {
      RATProcessingImage image(raster.get(), 1, 0, RAT_BUFFER_LINES, -1, nullptr, "poRATImage");
      image.newImage = 1;
      image.SetNoDataValue(0);
      for (int l = 0; l < h; ++l)
        for (int p = 0; p < w; ++p)
          if (image.SetValue(p, l, ((l + 1) / c) * (q + 1) + (p + 1) / c) != PIE_NO_ERROR) return nullptr;
    }
    OwnedCover owned;
    RP_FormPolygon former;
    former.ReadPolygonCover(raster.get(), 1, -1, 2, owned.cover);
    GDBLayer_t* created = GDBCreateLayer(raster.get(), "Polygon Tags", "Tags for polygon cover", "");
    if (!created) return nullptr;
    ProjInfo_t georef{};
    GDBProjectionIO(raster.get(), 0, &georef);
    GDBSetProjectionInfo(created, &georef);
    GDBLayer_t* tags = GDBGetLayer(raster.get(), GDBLayer2Segment(created));
    if (!former.CreatePolygonTags(raster.get(), 1, tags, 1, owned.cover)) return nullptr;
    return raster.release();
  });
}
