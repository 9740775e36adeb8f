// The two reprojecting warps: the exact one, each destination pixel carried through both georeferencings, and the
// fitted one, whose model is checked by its RMS error and installed as the warp's transform for this call only.
#include "base/geomodel/reproject.h"

#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/geomodel/trnmodel.h"
#include "base/geomodel/warp.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace {

constexpr double kNoMapping = -10000.0;

struct Georefs {
  ProjInfo_t source{};
  ProjInfo_t destination{};
};

// Reads both georeferencings; false when the source's corner cannot be
// carried into the destination's system.
bool ReadGeorefs(const WarpOptions& o, Georefs* g) {
  GDBProjectionIO(o.inputFile, 0, &g->source);
  GDBProjectionIO(o.outputFile, 0, &g->destination);
  double x, y;
  return GCTPTransform(&g->source, g->source.ul_x, g->source.ul_y, &g->destination, &x, &y) != 0;
}

// Destination pixel position to source pixel position; false when the
// projection cannot carry the point.
bool Exact(Georefs* g, double x, double y, double* u, double* v) {
  const ProjInfo_t& d = g->destination;
  const ProjInfo_t& s = g->source;
  double sx, sy;
  if (!GCTPTransform(&g->destination, x * d.pixel_x + d.ul_x, y * d.pixel_y + d.ul_y, &g->source, &sx, &sy))
    return false;
  *u = (sx - s.ul_x) / s.pixel_x;
  *v = (sy - s.ul_y) / s.pixel_y;
  return true;
}

// The installed transforms: without data they map nothing.
void ExactTransform(void* data, double x, double y, double* u, double* v) {
  if (!data || !Exact(static_cast<Georefs*>(data), x, y, u, v)) *u = *v = kNoMapping;
}
void PolyTransform(void* data, double x, double y, double* u, double* v) {
  if (!data) {
    *u = *v = kNoMapping;
    return;
  }
  GCPTransform(static_cast<const GCPPolyModel*>(data), x, y, u, v);
}
void ModelTransform(void* data, double x, double y, double* u, double* v) {
  if (!data || !TRNTransform(static_cast<TRNModel*>(data), x, y, u, v)) *u = *v = kNoMapping;
}

// Runs the warp through the transform and leaves the request holding it
// without the data, which lives only for this call.
int WarpThrough(WarpOptions* o, WarpTransformFunc transform, void* data) {
  o->transform = transform;
  o->transformData = data;
  const int done = WarpImage(o);
  o->transformData = nullptr;
  return done;
}

struct ModelOwner {
  TRNModel* model = nullptr;
  ~ModelOwner() { TRNDeallocate(model); }
};

int FittedReprojection(WarpOptions* o, int order) {
  Georefs g;
  if (!ReadGeorefs(*o, &g)) return 0;
  const int width = GDBChanXSize(o->outputFile), height = GDBChanYSize(o->outputFile);
  std::vector<double> dx, dy, sx, sy;
  for (int j = 0; j < 16; ++j)
    for (int k = 0; k < 16; ++k) {
      const double px = width * 0.06666666666666667 * k, py = height * 0.06666666666666667 * j;
      double u, v;
      bool carried = false;
      IMPTrapHere([&] { carried = Exact(&g, px, py, &u, &v); });
      if (!carried) continue;
      dx.push_back(px), dy.push_back(py), sx.push_back(u), sy.push_back(v);
    }
  const int count = static_cast<int>(dx.size());
  if (count < 256)
    IMPError(334, IMP_WARNING, "%s",
             MkName(NLSLookup("@OnlyAbleToGener_NUM_GCPoutOf256:Only able to generate %d GCPs out of 256 "
                              "attempted\ndue to reprojection failure.\n"),
                    count));
  int kind = TRN_POLY;
  if (order == -1)
    kind = TRN_TPS;
  else if (order < 1 || order > 5)
    IMPErrInt(11, IMP_ERROR, "ORDER", order, -1);
  ModelOwner owner;
  owner.model = TRNAllocate(kind);
  if (!owner.model) return 0;
  int used = order;
  TRNCalculate(owner.model, count, dx.data(), dy.data(), sx.data(), sy.data(), &used);
  // A fit that failed (reported already) would map every pixel to one
  // source position.
  if (!owner.model->bCalculated) return 0;
  double rmsX = 0, rmsY = 0;
  TRNRMSError(owner.model, count, dx.data(), dy.data(), sx.data(), sy.data(), &rmsX, &rmsY);
  if (rmsX > 0.5 || rmsY > 0.5)
    IMPError(149, IMP_WARNING, "%s",
             MkName(NLSLookup("@RMSerrIs_NUM_pixels_NUM_LinesHigherOrderBetterResults:RMS Error is %f pixels, %f "
                              "lines\nFor reprojecting large areas, Order should be Exact.\nOr using a higher Order "
                              "might produce better results.\n"),
                    rmsX, rmsY));
  if (kind == TRN_POLY) return WarpThrough(o, PolyTransform, owner.model->pModelData);
  return WarpThrough(o, ModelTransform, owner.model);
}

}  // namespace

int ReprojectImage(WarpOptions* options) {
  Georefs g;
  if (!ReadGeorefs(*options, &g)) return 0;
  return WarpThrough(options, ExactTransform, &g);
}

int GCPReprojectImage(WarpOptions* options, int order) {
  if (order == 0) return ReprojectImage(options);
  return IMPTrapValue(0, [&] { return FittedReprojection(options, order); });
}
