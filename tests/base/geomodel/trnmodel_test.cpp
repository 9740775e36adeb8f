// The model dispatcher: which kinds exist, what an uncalculated model
// gives, the polynomial's lowered order, failed fits, and the orbital kinds
// through stand-ins registered here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/geomodel/geomodelinit.h"
#include "base/geomodel/trnmodel.h"
#include "base/low/imperror.h"
#include "base/proj/gcpmodel.h"
#include "testsupport.h"

namespace trnmodel_test {

namespace {

// A stand-in orbital kind: storage counts the fits, the transform shifts by
// (10, 20), the 3-D errors are (1.5, 2.5).
struct StandIn {
  // Goes up by one for each call of the fit hook. The storage belongs to one model, so two models
  // of this kind count separately.
  int fits = 0;
};
// In order, the entries create the storage, free it, fit, transform and give the 3-D errors. The
// lambdas capture nothing and so convert to plain function pointers; whatever a fit must remember
// goes through the void pointer. The transform has no output for a height.
const TRNKindHooks kStandIn = {
    []() -> void* { return new StandIn; }, [](void* s) { delete static_cast<StandIn*>(s); },
    [](void* s, int, double*, double*, double*, double*, double*, void*) { ++static_cast<StandIn*>(s)->fits; },
    [](void*, double x, double y, double, double* ox, double* oy) { *ox = x + 10, *oy = y + 20; },
    [](void*, int, double*, double*, double*, double*, double*, double* rx, double* ry) { *rx = 1.5, *ry = 2.5; }};

struct StandInKinds {
  StandInKinds() {
    // The address of the table is passed, which stays good because kStandIn lives as long as the
    // program.
    TRNSetKindHooks(TRN_RTCS, &kStandIn);
    TRNSetKindHooks(TRN_SRIT, &kStandIn);
  }
  // The library's own kinds come back for the cases that follow.
  ~StandInKinds() { GEOInitLayer(); }
};

// Eight points of an exact second-order mapping.
struct Gcps {
  // A 3 x 3 grid of step 10 without (10, 20). Eight points are enough for the 6 terms of a
  // second-order polynomial but not for the 10 of a third-order one, which is what forces the
  // order down.
  std::vector<double> x1{0, 10, 20, 0, 10, 20, 0, 20}, y1{0, 0, 0, 10, 10, 10, 20, 20}, x2, y2, z1, z2;
  Gcps() {
    for (size_t i = 0; i < x1.size(); ++i) {
      // For the last point, (20, 20), this gives x2 = 1 + 40 + 4 = 45 and the next line y2 = 3 -
      // 20 + 8 = -9.
      x2.push_back(1 + 2 * x1[i] + 0.01 * x1[i] * x1[i]);
      y2.push_back(3 - y1[i] + 0.02 * x1[i] * y1[i]);
      // Heights run from 0 to 700, so a fit that took them in would not match one made without
      // them.
      z1.push_back(100.0 * i);
      z2.push_back(0.0);
    }
  }
  int n() const { return static_cast<int>(x1.size()); }
};

TEST(TRNAllocate, OnlyTheFourKindsExist) {
  for (int kind : {0, 1, -1, -6}) {
    std::string text;
    {
      Warnings shown;
      EXPECT_EQ(TRNAllocate(kind), nullptr) << kind;
      // The message is copied while the Warnings object is still alive. A std::string must not be
      // built from a null pointer, hence the fallback.
      text = IMPErrString() ? IMPErrString() : "";
    }
    EXPECT_EQ(IMPErrno(), 11) << kind;
    EXPECT_NE(text.find("Illegal nType (" + std::to_string(kind) + ") passed to TRNAllocate()."), std::string::npos)
        << text;
  }
  for (int kind : {TRN_POLY, TRN_TPS, TRN_RTCS, TRN_SRIT}) {
    TRNModel* model = TRNAllocate(kind);
    ASSERT_NE(model, nullptr) << kind;
    EXPECT_EQ(model->nType, kind);
    EXPECT_EQ(model->bCalculated, 0);
    // Fresh: every point goes to (0, 0), the transform answers 0, no error.
    double x = 5, y = 5, z = 5, rx = 9, ry = 9;
    // The outputs start at 5, and the residuals below at 9, so the zeros show that the calls write
    // them even for a model without a fit.
    EXPECT_EQ(TRNTransform3D(model, 3, 4, 1, &x, &y, &z), 0);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, 0, 0}));
    // With a count of 0 the point arrays may be null.
    TRNRMSError(model, 0, nullptr, nullptr, nullptr, nullptr, &rx, &ry);
    EXPECT_EQ(rx, 0.0);
    EXPECT_EQ(ry, 0.0);
    TRNDeallocate(model);
  }
}

TEST(TRNCalculate, PolynomialLowersTheOrderAndIgnoresZ2) {
  Gcps g;
  TRNModel* model = TRNAllocate(TRN_POLY);
  int order = 3;
  // The order is passed by address because it is both read and written: 3 goes in and the order
  // really used, 2, comes back.
  TRNCalculate(model, g.n(), g.x1.data(), g.y1.data(), g.x2.data(), g.y2.data(), &order);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(model->bCalculated, 1);
  double x, y, z = 7;
  EXPECT_EQ(TRNTransform3D(model, 5, 5, 99, &x, &y, &z), 1);
  // At (5, 5) the mapping gives 1 + 10 + 0.01 * 25 = 11.25 and 3 - 5 + 0.02 * 25 = -1.5. The input
  // height of 99 plays no part, and the output height is overwritten with 0.
  EXPECT_NEAR(x, 1 + 10 + 0.25, 1e-9);
  EXPECT_NEAR(y, 3 - 5 + 0.5, 1e-9);
  EXPECT_EQ(z, 0.0);

  TRNModel* other = TRNAllocate(TRN_POLY);
  std::vector<double> z2(g.n(), 12345.0);
  order = 3;
  TRNCalculate3D(other, g.n(), g.x1.data(), g.y1.data(), g.z1.data(), g.x2.data(), g.y2.data(), z2.data(), &order);
  const auto* a = static_cast<const GCPPolyModel*>(model->pModelData);
  const auto* b = static_cast<const GCPPolyModel*>(other->pModelData);
  EXPECT_EQ(a->nterms_x, b->nterms_x);
  // Compared exactly, without a tolerance: the same x and y must lead through the same arithmetic
  // whatever heights come with them.
  for (int i = 0; i < a->nterms_x; ++i) EXPECT_EQ(a->coef_x[i], b->coef_x[i]);
  for (int i = 0; i < a->nterms_y; ++i) EXPECT_EQ(a->coef_y[i], b->coef_y[i]);
  TRNDeallocate(model);
  TRNDeallocate(other);
}

TEST(TRNCalculate, AFailedThinPlateFitLeavesAFreshModelUncalculated) {
  // All four source points are (2, 2) while their targets differ, so no surface can pass through
  // them.
  std::vector<double> same(4, 2.0), to{1, 2, 3, 4};
  TRNModel* model = TRNAllocate(TRN_TPS);
  std::string text;
  {
    Warnings shown;
    TRNCalculate(model, 4, same.data(), same.data(), to.data(), to.data(), nullptr);
    text = IMPErrString() ? IMPErrString() : "";
  }
  EXPECT_NE(text.find("All GCP coordinates are equal. Please check your GCPs."), std::string::npos) << text;
  EXPECT_EQ(model->bCalculated, 0);
  double x = 1, y = 1;
  EXPECT_EQ(TRNTransform(model, 1, 1, &x, &y), 0);
  TRNDeallocate(model);
}

TEST(TRNCalculate, OrbitalKindsThroughTheirHooks) {
  StandInKinds kinds;
  Gcps g;
  TRNModel* rtcs = TRNAllocate(TRN_RTCS);
  TRNModel* srit = TRNAllocate(TRN_SRIT);
  TRNCalculate(rtcs, g.n(), g.x1.data(), g.y1.data(), g.x2.data(), g.y2.data(), nullptr);
  // Two points still reach the fit hook, so the count becomes 1, but the model is not marked as
  // calculated and its transform keeps answering 0.
  TRNCalculate(srit, 2, g.x1.data(), g.y1.data(), g.x2.data(), g.y2.data(), nullptr);
  EXPECT_EQ(static_cast<StandIn*>(srit->pModelData)->fits, 1);
  EXPECT_EQ(srit->bCalculated, 0);  // fewer than three points
  double x, y, z = 5;
  EXPECT_EQ(TRNTransform(srit, 1, 1, &x, &y), 0);
  ASSERT_EQ(rtcs->bCalculated, 1);
  EXPECT_EQ(TRNTransform3D(rtcs, 1, 2, 3, &x, &y, &z), 1);
  // (1, 2) moves by (10, 20) to (11, 22). The hook gives no height, so the 5 in z is replaced with
  // 0.
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({11, 22, 0}));

  // The radar kind's residuals come from its own errors, in both entries.
  double rx = 9, ry = 9;
  TRNRMSError(rtcs, g.n(), g.x1.data(), g.y1.data(), g.x2.data(), g.y2.data(), &rx, &ry);
  EXPECT_EQ(rx, 1.5);
  EXPECT_EQ(ry, 2.5);
  // The same model can be fitted again; three points are the smallest count that marks it as
  // calculated.
  TRNCalculate(srit, 3, g.x1.data(), g.y1.data(), g.x2.data(), g.y2.data(), nullptr);
  ASSERT_EQ(srit->bCalculated, 1);
  TRNRMSError3D(srit, 3, g.x1.data(), g.y1.data(), g.z1.data(), g.x2.data(), g.y2.data(), &rx, &ry);
  EXPECT_EQ(rx, 1.5);
  EXPECT_EQ(ry, 2.5);
  {
    TraceCapture trace(1);
    // For this kind only the 3-D entry asks the hook. The 2-D entry leaves a trace message and
    // sets the residual to 0, replacing the 1.5 left by the call above.
    TRNRMSError(srit, 3, g.x1.data(), g.y1.data(), g.x2.data(), g.y2.data(), &rx, &ry);
    EXPECT_NE(trace.text().find("<TRNRMSError() not yet implemented for TRN_SRIT>\n"), std::string::npos);
  }
  EXPECT_EQ(rx, 0.0);
  TRNDeallocate(rtcs);
  TRNDeallocate(srit);
}

}  // namespace

}  // namespace trnmodel_test
