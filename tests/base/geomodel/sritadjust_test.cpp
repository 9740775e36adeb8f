// The satellite model's adjustment: a simulated scene adjusted back to its
// image positions, the refusals (too few points, a GCP unit that is not
// conformal, an unsupported sensor, too many images), the reference column
// and line of a level-1B SPOT scene, the points an image needs, the stereo
// pairs, and the dispatcher's TRN_SRIT kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/sensor/ephemeris.h"
#include "base/geomodel/srit.h"
#include "base/geomodel/sritadjust.h"
#include "base/geomodel/trnmodel.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace sritadjust_test {

namespace {

// A pushbroom pass at 45 degrees north, 7200 km from the centre, looking
// 0.1 rad across the track; 6000 columns of 10 m.
struct Pass {
  // Value-initialised, so a field the constructor leaves alone is zero. SpotLevelOneBReference
  // relies on this for the polynomial coefficients it does not set.
  GDBSatEphemeris e{};
  explicit Pass(const char* sensor, double viewAngle = 0.1) {
    std::snprintf(e.SatelliteSensor, sizeof e.SatelliteSensor, "%s", sensor);
    // The figures agree with one another: 1.2e-5 rad seen from about 829 km above the ground
    // covers about 10 m, the PixelRes below.
    e.FieldOfView = 1.2e-5;
    e.ViewAngle = viewAngle;
    e.NumColCentre = 3000;
    e.NumLineCentre = 3000;
    e.Inclination = 1.7226;
    // 0.0015 times the angular speed 0.00104 is 1.56e-6 rad a line, about 10 m on the earth's
    // surface, which matches LineRes.
    e.TimeInterval = 0.0015;
    e.AngularSpd = 0.00104;
    e.LatCentre = 0.785;
    e.EarthSatelliteDist = 7200000;
    e.PixelRes = 10;
    e.LineRes = 10;
  }
};

struct Projection {
  ProjInfo_t p;
  explicit Projection(const char* geosys) {
    // The record is initialised before the geosys string fills in the projection.
    InitProjInfo(&p, 0);
    Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
  }
};

// Parallel arrays: index i is the same point in all five, so every point must be pushed to each of
// them. n() looks at x alone.
struct Gcps {
  std::vector<double> x, y, z, column, line;
  int n() const { return static_cast<int>(x.size()); }
};

// Ground of a grid of image positions through the model (or a rough
// affine placement without one), elevations all different.
Gcps Grid(const SRITInfo* truth) {
  // Points are stored line by line, five columns to a line: index 0 is the first corner, 12 the
  // centre (3000, 3000) and 24 the opposite corner. Other tests pick points by these indices.
  Gcps g;
  int k = 0;
  for (double line : {300.0, 1700.0, 3000.0, 4400.0, 5700.0})
    for (double column : {200.0, 1600.0, 3000.0, 4500.0, 5800.0}) {
      // 137 and 900 share no factor, so the 25 elevations cannot repeat: k = 0 gives 100, k = 6
      // gives 922 and k = 7 wraps round to 159.
      const double z = 100 + (k++ * 137) % 900;
      double X = 500000 + 10 * (column - 3000), Y = 4000000 - 10 * (line - 3000);
      // toutin_1 takes offsets from the reference position, and the column offset is reversed:
      // reference minus column, but line minus reference. The results replace the rough X and Y.
      if (truth) toutin_1(truth, truth->Parameters[4] - column, line - truth->Parameters[10], z, &X, &Y);
      g.x.push_back(X);
      g.y.push_back(Y);
      g.z.push_back(z);
      g.column.push_back(column);
      g.line.push_back(line);
    }
  return g;
}

// The model keeps the address of pass.e as its Orbit, so the pass has to outlive any use of the
// model.
int Calculate(SRITInfo* m, Pass& pass, Projection& proj, Gcps& g) {
  return SRITCalculate(m, &pass.e, g.n(), &proj.p, g.x.data(), g.y.data(), g.z.data(), g.column.data(), g.line.data());
}

// Frees just the two change arrays. Orbit points into the test's own Pass and must not be freed
// here. A zero-initialised model that was never calculated can be passed too, since free accepts
// null.
void Release(SRITInfo* m) {
  std::free(m->DistanceChanges);
  std::free(m->AttitudeChanges);
  m->DistanceChanges = m->AttitudeChanges = nullptr;
}

}  // namespace

// GCPs taken exactly from a model of the family are fitted back to their
// image positions.
TEST(SRITAdjustment, SimulatedSceneComesBack) {
  Pass pass("NEW");
  Projection utm("UTM 18 T E000");
  SRITInfo first{}, model{};
  // The rough placement is not exactly a model of the family. Fitting it first yields plausible
  // parameters, which then generate ground points that such a model can meet exactly.
  Gcps rough = Grid(nullptr);
  ASSERT_EQ(Calculate(&first, pass, utm, rough), 1);
  EXPECT_EQ(first.SensorCode, 39);
  EXPECT_EQ(first.Orbit, &pass.e);
  Gcps exact = Grid(&first);
  ASSERT_EQ(Calculate(&model, pass, utm, exact), 1);
  double rx = 1, ry = 1;
  SRITRMSError(&model, exact.n(), exact.x.data(), exact.y.data(), exact.z.data(), exact.column.data(),
               exact.line.data(), &rx, &ry);
  EXPECT_LT(rx, 0.01);
  EXPECT_LT(ry, 0.01);
  // The residuals above sum up the whole set; this loop holds each point to the same 0.01 pixel.
  for (int i = 0; i < exact.n(); ++i) {
    double c, l;
    toutin(&model, exact.x[i], exact.y[i], exact.z[i], &c, &l);
    EXPECT_NEAR(c, exact.column[i], 0.01) << i;
    EXPECT_NEAR(l, exact.line[i], 0.01) << i;
  }
  Release(&first);
  Release(&model);
}

// Three points at one elevation are adjusted as if the first stood one
// unit higher; points of different elevations are taken as they are.
TEST(SRITAdjustment, PointsAtOneElevation) {
  Pass pass("NEW");
  Projection utm("UTM 18 T E000");
  Gcps all = Grid(nullptr);
  auto three = [&](double z0, double z1) {
    Gcps g;
    // First corner, centre and last corner of the grid; only the first takes z0.
    for (int i : {0, 12, 24}) {
      g.x.push_back(all.x[i]);
      g.y.push_back(all.y[i]);
      g.column.push_back(all.column[i]);
      g.line.push_back(all.line[i]);
      g.z.push_back(i == 0 ? z0 : z1);
    }
    return g;
  };
  // The 400/402 case must differ. Without it, a fit that ignored elevations altogether would pass
  // the other two.
  struct Case {
    double flat, raised;
    bool same;
  } cases[] = {{400, 401, true}, {0, 1, true}, {400, 402, false}};
  for (const Case& c : cases) {
    Gcps flat = three(c.flat, c.flat), raised = three(c.raised, c.flat);
    SRITInfo a{}, b{};
    ASSERT_EQ(Calculate(&a, pass, utm, flat), 1);
    ASSERT_EQ(Calculate(&b, pass, utm, raised), 1);
    bool same = true;
    for (int k = 0; k < 23; ++k) {
      EXPECT_TRUE(std::isfinite(a.Parameters[k])) << c.flat << " " << k;
      // Compared exactly: if the first point is raised by one unit internally, both runs do the
      // same arithmetic on the same numbers.
      same = same && a.Parameters[k] == b.Parameters[k];
    }
    EXPECT_EQ(same, c.same) << c.flat << " " << c.raised;
    Release(&a);
    Release(&b);
  }
}

TEST(SRITAdjustment, Refusals) {
  Pass pass("NEW");
  Projection utm("UTM 18 T E000");
  Gcps g = Grid(nullptr);
  SRITInfo m{};
  // A marker value, to show that the refusal below writes nothing here. Too few points return 0,
  // while the cases further down raise an error that has to be trapped.
  m.Parameters[4] = 77;
  EXPECT_EQ(SRITCalculate(&m, &pass.e, 2, &utm.p, g.x.data(), g.y.data(), g.z.data(), g.column.data(), g.line.data()),
            0);
  EXPECT_EQ(m.Parameters[4], 77.0);  // left as it was

  struct Case {
    const char* sensor;
    const char* geosys;
    int error;
    const char* printed;
    const char* text;
  } cases[] = {{"NEW", "LONG/LAT E012", 32,
                "Invalid GCP unit! Unit must be one of the following :\nUTM, KROV, LCC, MER, MSC, OM, PS, RSO, FOOT,\n"
                "SG, SOM, SPCS, SPIF, SPAF, TM, UPS, METRE \n",
                "GCP Unit"},
               {"MEIS", "UTM 18 T E000", 19, "Unsupported satellite sensor\n", "Satellit = MEIS"},
               {"LANDSAT", "UTM 18 T E000", 19, "Unsupported satellite sensor\n", "Satellit = LANDSAT"}};
  for (const Case& c : cases) {
    Pass p(c.sensor);
    Projection proj(c.geosys);
    int ok = 1;
    std::string text;
    const std::string out = PrintedText([&] {
      Warnings shown;
      ok = IMPTrap([&] { Calculate(&m, p, proj, g); });
      // IMPErrString may return null, which a std::string cannot be built from.
      text = IMPErrString() ? IMPErrString() : "";
    });
    EXPECT_EQ(ok, 0) << c.sensor;
    EXPECT_EQ(IMPErrno(), c.error) << c.sensor;
    EXPECT_EQ(out, c.printed) << c.sensor;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST(SRITAdjustment, SpotLevelOneBReference) {
  struct Case {
    const char* sensor;
    int level;
    double reference;
  } cases[] = {{"PLA", 20, 3000.0}, {"MLA", 20, 1500.0}, {"PLA", 0, 1234.0}};
  for (const Case& c : cases) {
    Pass pass(c.sensor);
    // 1234 differs from both level-1B references, so the expected value tells whether the
    // reference came from the ephemeris (level 0) or was replaced by 3000 for PLA or 1500 for MLA.
    pass.e.NumColCentre = pass.e.NumLineCentre = 1234;
    pass.e.SPOT1Count = c.level;
    // Level 1B is level 1A here.
    pass.e.SPOT1_A[1] = pass.e.SPOT1_A[5] = pass.e.SPOT1_A[9] = pass.e.SPOT1_A[13] = 1.0;
    Projection utm("UTM 18 T E000");
    Gcps g = Grid(nullptr);
    SRITInfo m{};
    ASSERT_EQ(Calculate(&m, pass, utm, g), 1);
    EXPECT_EQ(m.Parameters[4], c.reference) << c.sensor << c.level;
    EXPECT_EQ(m.Parameters[10], c.reference) << c.sensor << c.level;
    Release(&m);
  }
}

// Pairs come as (i, j) with i < j, in ascending order. Tangents 0 and 0.05 are too close to pair,
// whereas a difference of 0.1 is enough; equal tangents or a single image give no pair.
TEST(SRITAdjustment, StereoPairs) {
  struct Case {
    std::vector<double> tangents;
    std::vector<std::pair<int, int>> pairs;
  } cases[] = {
      {{0, 0.05, 0.2}, {{0, 2}, {1, 2}}}, {{0, 0.1, 0.2}, {{0, 1}, {0, 2}, {1, 2}}}, {{0.1}, {}}, {{0.1, 0.1}, {}}};
  for (const Case& c : cases) EXPECT_EQ(SRITStereoPairs(c.tangents), c.pairs);
}

// Several images: the limit of 250, and the points each image needs.
TEST(SRITAdjustment, SeveralImages) {
  Projection utm("UTM 18 T E000");
  Gcps g = Grid(nullptr);
  const int points = 4;
  auto run = [&](int images, const char* sensor, int perImage, std::string* trace) {
    std::vector<Pass> passes;
    // ephs keeps pointers into this vector, so it must not reallocate while the loop appends.
    passes.reserve(static_cast<size_t>(images));
    std::vector<SRITInfo> models(static_cast<size_t>(images));
    std::vector<SRITInfo*> modelPtrs;
    std::vector<GDBSatEphemeris*> ephs;
    // Names lie in fixed slots of 64 bytes, zero-filled; image k starts at byte 64 k. The GCP name
    // buffers below have the same layout.
    std::string names(static_cast<size_t>(images) * 64, '\0');
    for (int k = 0; k < images; ++k) {
      passes.emplace_back(sensor, 0.1 * k);
      modelPtrs.push_back(&models[k]);
      ephs.push_back(&passes.back().e);
      std::snprintf(&names[static_cast<size_t>(k) * 64], 64, "image%d", k);
    }
    const int n = perImage;
    std::string gcpImages(static_cast<size_t>(n) * 64, '\0'), gcpNames(static_cast<size_t>(n) * 64, '\0');
    std::string flags(static_cast<size_t>(n), 'A');
    for (int i = 0; i < n; ++i) {
      // Every point belongs to image 0, so any further image has none.
      std::snprintf(&gcpImages[static_cast<size_t>(i) * 64], 64, "image0");
      std::snprintf(&gcpNames[static_cast<size_t>(i) * 64], 64, "gcp%d", i);
    }
    int result = -1;
    TraceCapture capture(1);
    const int ok = IMPTrap([&] {
      result = SRITCalculateN(images, names.data(), modelPtrs.data(), ephs.data(), &utm.p, n, gcpImages.data(),
                              gcpNames.data(), flags.data(), g.x.data(), g.y.data(), g.z.data(), nullptr, nullptr,
                              nullptr, g.column.data(), g.line.data(), nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    *trace = capture.text();
    for (SRITInfo& m : models) Release(&m);
    // -1 means an error was raised, which keeps it apart from a plain result of 0, where no model
    // was calculated.
    return ok ? result : -1;
  };
  std::string trace, text;
  {
    Warnings shown;
    EXPECT_EQ(run(251, "NEW", points, &trace), -1);
    // Copied at once, before the later runs can change the error text.
    text = IMPErrString() ? IMPErrString() : "";
  }
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(text.find("Number of images has exceeded limit."), std::string::npos) << text;
  // 250 pass the limit; the second image has no points of its own.
  EXPECT_EQ(run(250, "NEW", points, &trace), 0);
  EXPECT_NE(trace.find("Not enough points in image 1! no model calculated\n"), std::string::npos) << trace;
  // Four points: too few for a radar image, enough for an optical one.
  EXPECT_EQ(run(1, "SAR", points, &trace), 0);
  EXPECT_NE(trace.find("Not enough points in image 0! no model calculated\n"), std::string::npos) << trace;
  EXPECT_EQ(run(1, "NEW", points, &trace), 1);
  EXPECT_NE(trace.find("SRITModel[0]->Sensor=NEW\n"), std::string::npos) << trace;
}

// The dispatcher must give the same numbers as direct calls on the model it holds in pModelData.
TEST(SRITAdjustment, DispatcherKind) {
  Pass pass("NEW");
  SRITParameters record{};
  InitProjInfo(&record.projection, 0);
  Geosys2ProjInfo(&record.projection, "UTM 18 T E000", 0, 0, 1, 1);
  record.ephemeris = &pass.e;
  record.direction = 0;
  Gcps g = Grid(nullptr);
  TRNModel* two = TRNAllocate(TRN_SRIT);
  // The test sees the refusal of two points through bCalculated, not through a return value.
  TRNCalculate3D(two, 2, g.x.data(), g.y.data(), g.z.data(), g.column.data(), g.line.data(), nullptr, &record);
  EXPECT_EQ(two->bCalculated, 0);
  TRNModel* model = TRNAllocate(TRN_SRIT);
  TRNCalculate3D(model, g.n(), g.x.data(), g.y.data(), g.z.data(), g.column.data(), g.line.data(), nullptr, &record);
  ASSERT_EQ(model->bCalculated, 1);
  double c = 0, l = 0, ec = 0, el = 0;
  EXPECT_EQ(TRNTransform3D(model, g.x[7], g.y[7], g.z[7], &c, &l, nullptr), 1);
  SRITTransform(static_cast<SRITInfo*>(model->pModelData), g.x[7], g.y[7], g.z[7], &ec, &el);
  EXPECT_EQ(c, ec);
  EXPECT_EQ(l, el);
  // The two pairs start from different values, so the comparison fails if neither call writes its
  // outputs.
  double rx = -1, ry = -1, ox = -2, oy = -2;
  TRNRMSError3D(model, g.n(), g.x.data(), g.y.data(), g.z.data(), g.column.data(), g.line.data(), &rx, &ry);
  SRITRMSError(static_cast<SRITInfo*>(model->pModelData), g.n(), g.x.data(), g.y.data(), g.z.data(), g.column.data(),
               g.line.data(), &ox, &oy);
  EXPECT_EQ(rx, ox);
  EXPECT_EQ(ry, oy);
  TRNDeallocate(two);
  TRNDeallocate(model);
}

}  // namespace sritadjust_test
