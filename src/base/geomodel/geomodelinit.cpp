// The layer's start-up: the VEMBL readers' point-pair seam is served by the model dispatcher's polynomial, the
// orbital models join the dispatcher as its kinds, and the AVHRR orbit records get the orbital model's sidereal time.
#include "base/geomodel/geomodelinit.h"

#include <vector>

#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/gdbfrmts/vembl/trnseam.h"
#include "base/geomodel/avhorbit.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/sritadjust.h"
#include "base/geomodel/trnmodel.h"

namespace {

// The seam of the VEMBL readers: a polynomial through point pairs.
void* SeamAllocate(int kind) { return TRNAllocate(kind); }
int SeamCalculate(void* transform, int count, const double* sourceX, const double* sourceY, const double* targetX,
                  const double* targetY, int* order) {
  auto* model = static_cast<TRNModel*>(transform);
  std::vector<double> x1(sourceX, sourceX + count), y1(sourceY, sourceY + count);
  std::vector<double> x2(targetX, targetX + count), y2(targetY, targetY + count);
  TRNCalculate(model, count, x1.data(), y1.data(), x2.data(), y2.data(), order);
  return model->bCalculated;
}
int SeamTransform(void* transform, double x, double y, double* outX, double* outY) {
  return TRNTransform(static_cast<TRNModel*>(transform), x, y, outX, outY);
}
void SeamDeallocate(void* transform) { TRNDeallocate(static_cast<TRNModel*>(transform)); }

}  // namespace

void GEOInitLayer() {
  const TRNSeamHooks seam{SeamAllocate, SeamCalculate, SeamTransform, SeamDeallocate};
  TRNSetSeamHooks(&seam);
  RTCSRegisterKind();
  SRITRegisterKind();
  AVHSetSiderealTimeHook(AVHComputeGreenwichSiderealTimeDeg);
}
