// The model dispatcher: storage per kind (the orbital kinds' through hooks their own library installs), and fitting,
// transforming and RMS errors passed on to the polynomial, thin-plate or orbital functions.
#include "base/geomodel/trnmodel.h"

#include <cstdlib>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/tpsmodel.h"

namespace {

// Passes each call on a model handle to the code for its kind: polynomial and thin-plate models go
// straight to their own functions, the two orbital kinds through the hook tables below. Those
// tables are shared by all handles and start empty, so hooks have to be installed before an
// orbital model is allocated. A handle is then fitted, after which it can transform points and
// report errors. The bCalculated flag links these steps: fitting sets it, and transforms and
// errors give zeros while it is 0.
TRNKindHooks gRtcs;
TRNKindHooks gSrit;

// Null means the kind takes no hooks. An orbital kind gets its table even when nothing is
// installed, so callers must still test the single function pointers.
TRNKindHooks* HooksOf(int nType) {
  if (nType == TRN_RTCS) return &gRtcs;
  if (nType == TRN_SRIT) return &gSrit;
  return nullptr;
}

void* AllocateStorage(int nType) {
  switch (nType) {
    case TRN_POLY:
      return std::calloc(1, sizeof(GCPPolyModel));
    case TRN_TPS:
      return std::calloc(1, sizeof(TPSModel));
    case TRN_RTCS:
    case TRN_SRIT: {
      const TRNKindHooks* hooks = HooksOf(nType);
      return hooks->allocate ? hooks->allocate() : nullptr;
    }
    default:
      IMPError(11, IMP_FATAL, "%s",
               MkName(NLSLookup("@IllegalNType_NUM_PassedToTRNAllocate:Illegal nType (%d) passed to TRNAllocate()."),
                      nType));
      return nullptr;
  }
}

void RmsNotImplemented(const TRNModel* model, double* rmsX, double* rmsY) {
  *rmsX = 0.0;
  *rmsY = 0.0;
  Debug("<TRNRMSError() not yet implemented for %s>\n", model->nType == TRN_RTCS ? "TRN_RTCS" : "TRN_SRIT");
}

}  // namespace

TRNModel* TRNAllocate(int nType) {
  return IMPTrapValue<TRNModel*>(nullptr, [&]() -> TRNModel* {
    // Storage comes before the handle, so an illegal kind, whose fatal error unwinds to the trap,
    // leaves no half-built handle behind.
    void* storage = AllocateStorage(nType);
    auto* model = static_cast<TRNModel*>(std::calloc(1, sizeof(TRNModel)));
    model->nType = nType;
    model->bCalculated = 0;
    model->pModelData = storage;
    return model;
  });
}

void TRNDeallocate(TRNModel* model) {
  if (!model) return;
  const TRNKindHooks* hooks = HooksOf(model->nType);
  // Orbital storage goes back through its own hook, which also frees its work tables, so the hooks
  // must stay installed while such models live. Other storage is one plain block.
  if (hooks && hooks->deallocate && model->pModelData)
    hooks->deallocate(model->pModelData);
  else
    std::free(model->pModelData);
  std::free(model);
}

void TRNCalculate(TRNModel* model, int n, double* x1, double* y1, double* x2, double* y2, void* parameter) {
  // Elevations default to 0. A negative n is clamped, since as a vector size it would turn into a
  // huge unsigned number.
  std::vector<double> z1(n > 0 ? n : 0, 0.0), z2(n > 0 ? n : 0, 0.0);
  TRNCalculate3D(model, n, x1, y1, z1.data(), x2, y2, z2.data(), parameter);
}

void TRNCalculate3D(TRNModel* model, int n, double* x1, double* y1, double* z1, double* x2, double* y2, double*,
                    void* parameter) {
  IMPTrap([&] {
    switch (model->nType) {
      case TRN_POLY: {
        double rmsX = 0, rmsY = 0;
        GCPRegression(static_cast<GCPPolyModel*>(model->pModelData), x1, y1, x2, y2, n, static_cast<int*>(parameter),
                      &rmsX, &rmsY);
        // Set only after the fit returns, so an error that unwinds out of it leaves a new handle
        // uncalculated.
        model->bCalculated = 1;
        break;
      }
      case TRN_TPS:
        TPSCalculate(static_cast<TPSModel*>(model->pModelData), n, x1, y1, x2, y2);
        model->bCalculated = 1;
        break;
      case TRN_RTCS:
      case TRN_SRIT: {
        const TRNKindHooks* hooks = HooksOf(model->nType);
        // Storage is null when the handle was allocated before the hooks were installed;
        // installing them later does not supply it.
        if (!hooks->calculate || !model->pModelData) {
          Debug("<TRNCalculate3D(): no model of kind %d is available>\n", model->nType);
          model->bCalculated = 0;
          break;
        }
        hooks->calculate(model->pModelData, n, x1, y1, z1, x2, y2, parameter);
        // The hook returns nothing, so the point count decides: with n = 2 a TRN_SRIT model stays
        // at 0, while TRN_RTCS gets 1.
        model->bCalculated = model->nType == TRN_SRIT && n < 3 ? 0 : 1;
        break;
      }
      default:
        model->bCalculated = 0;
    }
  });
}

int TRNTransform(TRNModel* model, double x, double y, double* xOut, double* yOut) {
  return TRNTransform3D(model, x, y, 0.0, xOut, yOut, nullptr);
}

int TRNTransform3D(TRNModel* model, double x, double y, double z, double* xOut, double* yOut, double* zOut) {
  if (zOut) *zOut = 0.0;
  const TRNKindHooks* hooks = HooksOf(model->nType);
  // Hooks may have been removed since the fit, so the pointer is tested as well as the flag.
  if (!model->bCalculated || (hooks && !hooks->transform)) {
    *xOut = 0.0;
    *yOut = 0.0;
    return 0;
  }
  switch (model->nType) {
    case TRN_POLY:
      GCPTransform(static_cast<const GCPPolyModel*>(model->pModelData), x, y, xOut, yOut);
      break;
    case TRN_TPS:
      TPSTransform(static_cast<const TPSModel*>(model->pModelData), x, y, xOut, yOut);
      break;
    // Only orbital kinds get here, because fitting leaves the flag at 0 for unknown ones; hooks is
    // therefore not null.
    default:
      hooks->transform(model->pModelData, x, y, z, xOut, yOut);
  }
  return 1;
}

void TRNRMSError(TRNModel* model, int n, double* x1, double* y1, double* x2, double* y2, double* rmsX, double* rmsY) {
  if (!model->bCalculated) {
    *rmsX = 0.0;
    *rmsY = 0.0;
    return;
  }
  switch (model->nType) {
    case TRN_POLY:
      GCPRootMeanSq(static_cast<const GCPPolyModel*>(model->pModelData), x1, y1, x2, y2, n, rmsX, rmsY);
      break;
    case TRN_TPS: {
      double meanX = 0, meanY = 0;
      // The mean errors are required outputs of the call but are dropped here.
      TPSRMSError(static_cast<const TPSModel*>(model->pModelData), n, x1, y1, x2, y2, &meanX, &meanY, rmsX, rmsY);
      break;
    }
    case TRN_RTCS: {
      // The radar model measures its own residuals; a fit reported as
      // perfect would hide them.
      if (!gRtcs.rmsError) {
        RmsNotImplemented(model, rmsX, rmsY);
        break;
      }
      std::vector<double> z1(n > 0 ? n : 0, 0.0);
      gRtcs.rmsError(model->pModelData, n, x1, y1, z1.data(), x2, y2, rmsX, rmsY);
      break;
    }
    // TRN_SRIT lands here even with an rmsError hook installed; only TRNRMSError3D calls that
    // hook.
    default:
      RmsNotImplemented(model, rmsX, rmsY);
  }
}

void TRNRMSError3D(TRNModel* model, int n, double* x1, double* y1, double* z1, double* x2, double* y2, double* rmsX,
                   double* rmsY) {
  const TRNKindHooks* hooks = HooksOf(model->nType);
  // Everything else, including an uncalculated model, falls back to the version without
  // elevations, and z1 is ignored.
  if (model->bCalculated && hooks && hooks->rmsError) {
    hooks->rmsError(model->pModelData, n, x1, y1, z1, x2, y2, rmsX, rmsY);
    return;
  }
  TRNRMSError(model, n, x1, y1, x2, y2, rmsX, rmsY);
}

void TRNSetKindHooks(int nType, const TRNKindHooks* hooks) {
  TRNKindHooks* slot = HooksOf(nType);
  // The table is copied, so the caller's record need not outlive the call. Kinds without a slot
  // are ignored.
  if (slot) *slot = hooks ? *hooks : TRNKindHooks{};
}
