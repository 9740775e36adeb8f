/*
 * Checks how TYRNRasterWarper chooses the mapping from output to source pixels and keeps it
 * current. The fixture connects a source layer and an output tile layer; asking for the source
 * tile layer then makes the warper compare the two georefs and settle on a transform type. The
 * tile routines, read through a probe, depend on that type, the resample method and the output
 * type. Later tests change georefs, edit the source or destroy connected objects, then look at
 * which output tiles stay valid and whether queued requests still get answers.
 */
#include "base/render/renderers/tyrnwarper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../objects/raster_testutil.h"
#include "../objects/tile_testutil.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmathmodel.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/xom/dispatcher.h"
#include "warp_testutil.h"

namespace tyrnwarper_test {

using Probe = TYRNRasterWarperProbe;

namespace {

using namespace warptest;

// Each Warp() call overwrites the pointers kept here, so a test that builds several warpers has to
// hold the earlier ones in its own variables.
class WarperTest : public DisplayTest {
 protected:
  // A warper named "Warper" under the display object, reading channel 1 of
  // a 100 x 80 data set placed by `source`, into an output tile layer of
  // the same size placed by `output`.
  TYRNRasterWarper* Warp(const Placement& source, const Placement& output = kOutput, int method = 1, int outputType = 1,
                         int tile = 16, bool bent = false) {
    // The data set is opened anew for every warper, so closing fp affects the file of the latest
    // one.
    fp = Open(100, 80, {1});
    layer = Layer(fp, 1);
    full = layer->GetTileLayerRef();
    TYRNGeoref* sg = NewGeoref(100, 80, source, bent);
    full->SetGeoref(sg);
    sg->DestroyNow();
    TYRNRasterWarper* warper = new TYRNRasterWarper(root, "Warper");
    warper->SetResampleMethod(method);
    warper->SetSourceData(layer);
    TYRNGeoref* og = NewGeoref(100, 80, output);
    // The output is a child of the warper. With the default tile size of 16, 100 x 80 pixels make
    // seven columns and five rows.
    out = new TYRNTileLayer(warper, "WarperOutputTileLayer", og, outputType, 3, 0, tile, tile);
    og->DestroyNow();
    warper->SetOutputData(out);
    return warper;
  }
  // Sets the source up; 0 with the error text when it failed.
  static int Setup(TYRNRasterWarper* warper) {
    // The source tile layer itself is not wanted: asking for it makes the warper classify the
    // mapping, and the trap turns an error raised on the way into a return value of 0.
    return IMPTrap([&] { warper->GetSourceTileLayer(); });
  }
  // Sets the flags without producing any pixels, so a test can watch invalidation without warping
  // first.
  static void MarkAllValid(TYRNTileLayer* layer) {
    for (int r = 0; r < layer->GetNumRows(); ++r)
      for (int c = 0; c < layer->GetNumCols(); ++c) layer->GetTileRef2(c, r)->SetValid(1);
  }
  static int CountValid(TYRNTileLayer* layer) {
    int n = 0;
    for (int r = 0; r < layer->GetNumRows(); ++r)
      for (int c = 0; c < layer->GetNumCols(); ++c) {
        // A null result, for a tile that has not been allocated, counts as not valid, and so does
        // an allocated tile without its flag.
        TYRNTile* t = layer->GetAllocTileRef2(c, r);
        n += t && t->IsValid();
      }
    return n;
  }
  static void Dispatch() {
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  // Answers given to a data request on the layer, after the dispatcher ran.
  static int ReadyAnswers(TYRNTileLayer* layer) {
    // The request is queued, which leaves time to attach the recorder before the dispatcher runs.
    // The result is 1 when a warper still serves the layer and 0 when none does.
    TYRNTileRegion* region = layer->GetTileRegion(nullptr, 0, nullptr, 0, 1);
    tiletest::Codes codes(region);
    Dispatch();
    const int n = codes.Count(JRequestReadyEvent::Code);
    region->DestroyNow();
    return n;
  }

  FILE* fp = nullptr;
  TYRNRasterLayer* layer = nullptr;
  TYRNTileLayer* full = nullptr;
  TYRNTileLayer* out = nullptr;
};

TEST_F(WarperTest, TransformTypeFollowsTheTwoGeorefsAndTheMethod) {
  const double turn = 10 * M_PI / 180;
  // The turn keeps the matrix invertible: (10 cos)(-10 cos) - (-10 sin)(-10 sin) is -100 for
  // whatever angle is used.
  const Placement rotated = {"UTM 11 N D000", 10 * std::cos(turn),  -10 * std::sin(turn),
                             500000,          -10 * std::sin(turn), -10 * std::cos(turn),
                             4000000};
  const Placement geographic = {"LONG/LAT D000", 0.0001, 0, -117.0, 0, -0.0001, 36.1};
  const Placement pixel = {"PIXEL", 1, 0, 0, 0, 1, 0};
  // The four scale and rotation terms are 0, so the determinant is 0 and no pixel position can be
  // found from a coordinate.
  const Placement singular = {"UTM 11 N D000", 0, 0, 500000, 0, 0, 4000000};
  Placement half = kOutput, stretched = kOutput;
  half.a = 5, half.e = -5;
  // The source pixels are slightly narrower than the output's. A factor of 1.0011 adds up to 0.11
  // pixel over 100 columns, and even that is a stretch instead of a one to one copy.
  stretched.a = 10 / 1.0011;
  struct Case {
    const char* what;
    Placement source;
    int method;
    bool bent;
    JWTransformType want;
    // The whole pixel offsets, looked at only for JWTOneToOneOffset. Halves round away from zero:
    // 2.5 gives 3 and -2.5 gives -3.
    int nA1, nB1;
    // When set, set-up must fail with this text in its message; the type is then expected to be
    // JWTNone.
    const char* error;
  };
  // The same shift or scale appears under several methods because offset and stretch are expected
  // only for method 1; bilinear and cubic need the fractional position and so get the affine type.
  const Case cases[] = {
      {"equal georefs", kOutput, 1, false, JWTOneToOne, 0, 0, nullptr},
      {"2.5 pixels right", Shifted(2.5), 1, false, JWTOneToOneOffset, 3, 0, nullptr},
      {"2.5 pixels left", Shifted(-2.5), 1, false, JWTOneToOneOffset, -3, 0, nullptr},
      {"shift under bilinear", Shifted(2.5), 2, false, JWTAffine, 0, 0, nullptr},
      {"shift under cubic", Shifted(2.5), 3, false, JWTAffine, 0, 0, nullptr},
      {"half pixel size", half, 1, false, JWTStretch, 0, 0, nullptr},
      {"half pixel size under bilinear", half, 2, false, JWTAffine, 0, 0, nullptr},
      {"A2 = 1.0011", stretched, 1, false, JWTStretch, 0, 0, nullptr},
      {"rotated source", rotated, 1, false, JWTAffine, 0, 0, nullptr},
      {"math model", kOutput, 1, true, JWTGenericGeoref, 0, 0, nullptr},
      {"geographic source", geographic, 1, false, JWTReprojection, 0, 0, nullptr},
      {"pixel source", pixel, 1, false, JWTNone, 0, 0, "Source georef PIXEL"},
      {"singular source", singular, 1, false, JWTNone, 0, 0, "Source affine transform matrix is not invertible."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TYRNRasterWarper* warper = Warp(c.source, kOutput, c.method, 1, 16, c.bent);
    const int ok = Setup(warper);
    // Compared after a failed set-up as well, so an error must not leave a usable type behind.
    EXPECT_EQ(warper->GetTransformType(), c.want);
    if (c.error) {
      EXPECT_EQ(ok, 0);
      ASSERT_NE(imp_errstring, nullptr);
      EXPECT_NE(std::strstr(imp_errstring, c.error), nullptr) << imp_errstring;
      if (std::strstr(c.error, "PIXEL")) {
        EXPECT_NE(std::strstr(imp_errstring, "is not projectable."), nullptr);
      }
    } else {
      EXPECT_EQ(ok, 1);
    }
    if (c.want == JWTOneToOneOffset) {
      EXPECT_EQ(Probe::OffsetX(warper), c.nA1);
      EXPECT_EQ(Probe::OffsetY(warper), c.nB1);
    }
    warper->DestroyNow();
  }
}

TEST_F(WarperTest, ARotatedSourceLayerNeverGivesOffsetOrStretch) {
  // Source and output turned alike: the coefficients alone would make an
  // integer offset.
  const double turn = 10 * M_PI / 180, cs = std::cos(turn), sn = std::sin(turn);
  fp = Open(100, 80, {1});
  // Warp() places only the tile layer's georef. Here the turn goes into the file's georef before
  // the layer is made, and the check on IsRotated confirms that the layer reports it.
  TYRNGeoref* fileGeoref = fp2TYRNFile(fp)->GetGeorefRef();
  TYRNScopedTransform t(new TYRNAffineTransform(nullptr, "T", 10 * cs, -10 * sn, 500000, -10 * sn, -10 * cs, 4e6));
  fileGeoref->SetAffineTransform(t.t);
  layer = Layer(fp, 1);
  ASSERT_TRUE(layer->IsRotated(nullptr));
  full = layer->GetTileLayerRef();
  TYRNRasterWarper* warper = new TYRNRasterWarper(root, "Warper");
  warper->SetSourceData(layer);
  TYRNGeoref* og = new TYRNGeoref(nullptr, "G");
  // Starting from the source's georef leaves the affine transform as the one difference, so no
  // reprojection comes into play.
  og->SetFrom(full->GetGeorefRef());
  // Three columns along the turned axis move the origin by 3 * 10 cos in x and 3 * -10 sin in y.
  // The offset is thus exactly 3 pixels, and only the rotation of the layer can rule out the
  // offset type.
  TYRNScopedTransform shifted(
      new TYRNAffineTransform(nullptr, "T", 10 * cs, -10 * sn, 500000 + 30 * cs, -10 * sn, -10 * cs, 4e6 - 30 * sn));
  og->SetAffineTransform(shifted.t);
  out = new TYRNTileLayer(warper, "WarperOutputTileLayer", og, 1, 3, 0, 16, 16);
  og->DestroyNow();
  warper->SetOutputData(out);
  ASSERT_EQ(Setup(warper), 1);
  EXPECT_EQ(warper->GetTransformType(), JWTAffine);
}

TEST_F(WarperTest, RoutineFollowsTypeMethodAndOutputType) {
  Placement half = kOutput;
  half.a = 5, half.e = -5;
  TYRNRasterWarper* stretch = Warp(half);
  ASSERT_EQ(Setup(stretch), 1);
  EXPECT_EQ(stretch->GetTransformType(), JWTStretch);
  EXPECT_EQ(Probe::Copy(stretch), nullptr);
  EXPECT_EQ(Probe::Resample(stretch), nullptr) << "a stretch scales whole tiles";
  // Changing the method classifies again without another set-up: bilinear cannot use a stretch, so
  // the type becomes affine and a resample routine appears.
  stretch->SetResampleMethod(2);
  EXPECT_EQ(stretch->GetTransformType(), JWTAffine);
  EXPECT_EQ(Probe::Resample(stretch), &ResampleTile8UBilinear);

  // Output type 10 is the bitmap type. The georefs are those of the stretch above, so the output
  // type alone makes the difference.
  TYRNRasterWarper* bits = Warp(half, kOutput, 1, 10);
  ASSERT_EQ(Setup(bits), 1);
  EXPECT_EQ(bits->GetTransformType(), JWTAffine) << "bitmaps are not stretched";
  EXPECT_EQ(Probe::Resample(bits), &ResampleTileBITNearest);
  bits->SetResampleMethod(3);
  EXPECT_EQ(Probe::Resample(bits), &ResampleTileBITNearest) << "bitmaps are always read by nearest neighbour";

  // With equal georefs the tiles are copied, and the copy routine follows the output type, here 3
  // for 16 bit unsigned; no resample routine is set beside it.
  TYRNRasterWarper* same = Warp(kOutput, kOutput, 1, 3);
  ASSERT_EQ(Setup(same), 1);
  EXPECT_EQ(Probe::Copy(same), &CopyTile16UOneToOne);
  EXPECT_EQ(Probe::Resample(same), nullptr);
}

TEST_F(WarperTest, PointMappingsRoundTripAndDumpTellsTheMapping) {
  Placement half = kOutput, turned = kOutput;
  half.a = 5, half.e = -5;
  // A cross term makes the source column depend on the row as well, which an offset or a stretch
  // cannot express.
  turned.b = 2;
  const Placement geographic = {"LONG/LAT D000", 0.0001, 0, -117.0, 0, -0.0001, 36.1};
  struct Case {
    Placement source;
    bool bent;
    JWTransformType type;
    // The largest round trip error in pixels. Reprojection gets a wider limit because it runs
    // through the projection formulas in both directions.
    double tolerance;
  };
  const Case cases[] = {{kOutput, false, JWTOneToOne, 1e-9},     {Shifted(2.5), false, JWTOneToOneOffset, 1e-9},
                        {half, false, JWTStretch, 1e-9},         {turned, false, JWTAffine, 1e-9},
                        {kOutput, true, JWTGenericGeoref, 1e-9}, {geographic, false, JWTReprojection, 1e-6}};
  for (const Case& c : cases) {
    TYRNRasterWarper* warper = Warp(c.source, kOutput, 1, 1, 16, c.bent);
    ASSERT_EQ(Setup(warper), 1);
    ASSERT_EQ(warper->GetTransformType(), c.type);
    double xs[] = {0.5, 17.25, 99.5}, ys[] = {0.5, 40.75, 79.5};
    double sx[3], sy[3];
    // The array form overwrites its input, so it works on copies and the original points stay
    // available for the single point form and the round trip.
    std::memcpy(sx, xs, sizeof xs);
    std::memcpy(sy, ys, sizeof ys);
    ASSERT_EQ(warper->OutputToSource(sx, sy, 3), 1);
    for (int i = 0; i < 3; ++i) {
      double x1 = 0, y1 = 0, ox = 0, oy = 0;
      ASSERT_EQ(warper->OutputToSource(xs[i], ys[i], &x1, &y1), 1);
      // Compared exactly, not within the tolerance: both forms must do the same arithmetic.
      EXPECT_EQ(x1, sx[i]) << "one point and an array agree";
      EXPECT_EQ(y1, sy[i]);
      ASSERT_EQ(warper->SourceToOutput(x1, y1, &ox, &oy), 1);
      EXPECT_NEAR(ox, xs[i], c.tolerance) << "type " << c.type;
      EXPECT_NEAR(oy, ys[i], c.tolerance) << "type " << c.type;
    }
    if (c.type == JWTOneToOneOffset) {
      // Points map with the true 2.5, so 17.25 becomes 19.75, although the whole pixel offset is
      // 3. The dump below shows both numbers, as A1 and nA1.
      EXPECT_DOUBLE_EQ(sx[1], 17.25 + 2.5) << "the unrounded offset";
      char* text = nullptr;
      size_t size = 0;
      FILE* stream = open_memstream(&text, &size);
      warper->Dump(stream);
      // The stream has to be closed before text is read, since open_memstream sets the buffer
      // pointer only on a flush or close. The buffer then belongs to the caller, who frees it.
      std::fclose(stream);
      const std::string dump(text);
      std::free(text);
      for (const char* line : {"Source Layer: ", "Output Layer: WarperOutputTileLayer\n",
                               "TransformType: OneToOneOffset\n", "Resample Method: 1\n", "nA1=3\n", "nB1=0\n",
                               "A1=2.500000, A2=1.000000, A3=0.000000\n", "B1=0.000000, B2=0.000000, B3=1.000000\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
    }
    warper->DestroyNow();
  }
}

TEST_F(WarperTest, CallersPointFunctionsTakeOverTheMapping) {
  struct Calls {
    int point = 0, scanline = 0;
  } calls;
  // The lambdas capture nothing, so that they convert to plain function pointers; the counters
  // reach them through the user pointer.
  auto point = [](void* u, double x, double y, double* ox, double* oy) {
    ++static_cast<Calls*>(u)->point;
    *ox = x * 2;
    *oy = y + 1;
    return 1;
  };
  auto back = [](void*, double x, double y, double* ox, double* oy) {
    *ox = x / 2;
    *oy = y - 1;
    return 1;
  };
  auto scanline = [](void* u, double*, double*, double*, double*, int) {
    ++static_cast<Calls*>(u)->scanline;
    return 1;
  };
  // Left to itself, set-up would make this an integer offset, so a type that survives it must be
  // the caller's.
  TYRNRasterWarper* warper = Warp(Shifted(2.5));
  warper->SetScanlineTransform(scanline, scanline, &calls);
  EXPECT_EQ(warper->GetTransformType(), JWTUserScanlineByScanline);
  warper->SetPixelTransform(point, back, &calls);
  EXPECT_EQ(warper->GetTransformType(), JWTUserPixelByPixel);
  ASSERT_EQ(Setup(warper), 1);
  EXPECT_EQ(warper->GetTransformType(), JWTUserPixelByPixel) << "set-up keeps the caller's type";
  double xs[] = {1, 2}, ys[] = {3, 4};
  // The points (1, 3) and (2, 4) become (2, 4) and (4, 5); the way back halves x and takes 1 from
  // y, so the second x is 2 again.
  ASSERT_EQ(warper->OutputToSource(xs, ys, 2), 1);
  EXPECT_EQ(xs[1], 4);
  EXPECT_EQ(ys[1], 5);
  ASSERT_EQ(warper->SourceToOutput(xs, ys, 2), 1);
  EXPECT_EQ(xs[1], 2);
  // One call for each of the two points in the array. The function for the way back does not
  // count.
  EXPECT_EQ(calls.point, 2);
  EXPECT_EQ(calls.scanline, 0) << "the scanline functions were cleared";
  // A georef change keeps the caller's functions.
  TYRNGeoref* g = NewGeoref(100, 80, Shifted(1));
  out->SetGeoref(g);
  g->DestroyNow();
  EXPECT_EQ(warper->GetTransformType(), JWTUserPixelByPixel);
}

TEST_F(WarperTest, SettersLinksAndQueuedRequestsOfAReplacedOutput) {
  TYRNRasterWarper* warper = Warp(kOutput);
  EXPECT_STREQ(warper->GetOverviewResampling(), "NEAREST");
  warper->SetOverviewResampling("AVERAGE");
  EXPECT_STREQ(warper->GetOverviewResampling(), "AVERAGE");
  warper->SetOverviewResampling(nullptr);
  EXPECT_STREQ(warper->GetOverviewResampling(), "NEAREST");
  EXPECT_EQ(warper->GetActiveArea().width, 100);
  EXPECT_EQ(warper->GetActiveArea().height, 80);

  EXPECT_EQ(warper->GetLink("OutputTileLayer", 0), out);
  EXPECT_EQ(out->GetLink("Warper", 0), warper);
  EXPECT_EQ(warper->GetLink("SourceLayer", 0), layer);

  // At most two additional pairs, none while a process is set.
  for (int i = 0; i < 3; ++i) warper->AddAdditionalLayer(full, out);
  // Three pairs were offered and the third was dropped without an error.
  EXPECT_EQ(Probe::Additional(warper), 2);
  // The list is emptied first, or the two old pairs would hide whether the next one was refused.
  warper->ResetAdditionalLayerList();
  TYRNProcess* process = new TYRNProcess(root, "Process");
  warper->SetProcess(process);
  warper->AddAdditionalLayer(full, out);
  EXPECT_EQ(Probe::Additional(warper), 0);

  // A request queued by the old output is not answered once it is
  // replaced; the new output's are.
  TYRNTileRegion* queued = out->GetTileRegion(nullptr, 0, nullptr, 0, 1);
  // Attached while the request is still waiting, so an answer sent by mistake after the
  // replacement would be counted.
  tiletest::Codes codes(queued);
  TYRNGeoref* g = NewGeoref(100, 80, kOutput);
  TYRNTileLayer* second = new TYRNTileLayer(warper, "Second", g, 1, 3, 0, 16, 16);
  g->DestroyNow();
  warper->SetOutputData(second);
  Dispatch();
  EXPECT_EQ(codes.Count(JRequestReadyEvent::Code), 0);
  queued->DestroyNow();
  EXPECT_EQ(out->GetLink("Warper", 0), nullptr);
  EXPECT_EQ(ReadyAnswers(second), 1);
}

TEST_F(WarperTest, GeorefChangesClassifyAgainAndInvalidateTheOutput) {
  TYRNRasterWarper* warper = Warp(kOutput);
  ASSERT_EQ(Setup(warper), 1);
  ASSERT_EQ(warper->GetTransformType(), JWTOneToOne);
  // The flags are set by hand before each change, or a count of 0 would say nothing about
  // invalidation.
  MarkAllValid(out);
  TYRNGeoref* g = NewGeoref(100, 80, Shifted(-2.5));
  out->SetGeoref(g);
  g->DestroyNow();
  EXPECT_EQ(warper->GetTransformType(), JWTOneToOneOffset);
  // Moving the output by -2.5 pixels has the same effect as moving the source by 2.5, hence plus
  // 3. No set-up is called again: the georef change itself triggers the classification.
  EXPECT_EQ(Probe::OffsetX(warper), 3);
  EXPECT_EQ(CountValid(out), 0);

  MarkAllValid(out);
  Placement half = kOutput;
  half.a = 5, half.e = -5;
  g = NewGeoref(100, 80, half);
  // The same must work from the source side. The output keeps its shift from the step before, and
  // under nearest neighbour a scale together with a shift is still a stretch.
  full->SetGeoref(g);
  g->DestroyNow();
  EXPECT_EQ(warper->GetTransformType(), JWTStretch);
  EXPECT_EQ(CountValid(out), 0);
}

TEST_F(WarperTest, SourceEditsInvalidateTheOutputPixelsTheyReach) {
  TYRNRasterWarper* warper = Warp(kOutput, kOutput, 1, 1, 4);
  ASSERT_EQ(Setup(warper), 1);
  // Sends the source tile layer the event that reports changed pixels; the pixels themselves stay
  // as they are.
  auto edit = [&](int x, int y, int w, int h) {
    JTileModifiedEvent* e = new JTileModifiedEvent(nullptr);
    e->rect = XOMRect(x, y, w, h);
    full->SendEvent(e);
  };
  // A fresh output, all invalid, is left alone.
  tiletest::Codes codes(out);
  edit(10, 10, 5, 5);
  EXPECT_EQ(codes.Count(JTileInvalidatedEvent::Code), 0);

  // (10, 10, 5, 5) with its resampling border reaches pixels 8 to 16:
  // tiles 2 to 4 of 4 pixels.
  MarkAllValid(out);
  edit(10, 10, 5, 5);
  for (int r = 0; r < out->GetNumRows(); ++r)
    for (int c = 0; c < out->GetNumCols(); ++c) {
      // The edit covers pixels 10 to 14, and two more on either side give 8 to 16. Divided by the
      // tile size of 4 that is tile 2 to tile 4, so nine tiles lose their flag and the rest must
      // keep it.
      const bool hit = c >= 2 && c <= 4 && r >= 2 && r <= 4;
      EXPECT_EQ(out->GetTileRef2(c, r)->IsValid() != 0, !hit) << c << "," << r;
    }

  MarkAllValid(out);
  // The rectangle is a single pixel, so clearing the whole output can only come from the negative
  // x.
  edit(-1, 0, 1, 1);
  EXPECT_EQ(CountValid(out), 0) << "a negative x stands for everything";
}

TEST_F(WarperTest, DestroyedSourceOrBackgroundDisconnectsAndADestroyedProcessReattaches) {
  // The process reads the full resolution and is read in its place.
  TYRNRasterWarper* warper = Warp(kOutput);
  TYRNProcess* process = new TYRNProcess(root, "Process");
  warper->SetProcess(process);
  ASSERT_EQ(Setup(warper), 1);
  // The process sits between the two: it takes the full resolution layer as input 0, and the
  // warper reads its output 0.
  TYRNTileLayer* produced = warper->GetSourceTileLayer();
  EXPECT_EQ(produced->GetParent(), process);
  EXPECT_EQ(process->GetInputLayer(0), full);
  EXPECT_EQ(process->GetOutputLayer(0), produced);
  // The produced layer is a child of the process and is not used after this. The warper must fall
  // back to the full resolution layer while keeping its source.
  process->DestroyNow();
  EXPECT_EQ(warper->GetSourceData(), layer);
  EXPECT_EQ(warper->GetSourceTileLayer(), full);

  // A destroyed background object leaves the warper without layers and
  // without callbacks.
  TYRNTransparencyNoDataValue* bg = new TYRNTransparencyNoDataValue(nullptr, "BG", 0.0);
  warper->SetWarperBG(bg);
  bg->DestroyNow();
  EXPECT_EQ(warper->GetWarperBGRef(), nullptr);
  EXPECT_EQ(warper->GetOutputData(), nullptr);
  EXPECT_EQ(warper->GetSourceData(), nullptr);
  // The output layer itself is still there, so it can be asked for its link and sent a request
  // that nobody answers.
  EXPECT_EQ(out->GetLink("Warper", 0), nullptr);
  EXPECT_EQ(ReadyAnswers(out), 0);

  // So does a destroyed source layer.
  TYRNRasterWarper* second = Warp(kOutput);
  ASSERT_EQ(Setup(second), 1);
  TYRNTileLayer* secondOut = out;
  // Closing the file takes its layers with it. fp is the file opened by the second Warp() call, so
  // the source of the second warper goes.
  GDBCloseTYRNFile(fp);
  EXPECT_EQ(second->GetSourceData(), nullptr);
  EXPECT_EQ(second->GetOutputData(), nullptr);
  EXPECT_EQ(ReadyAnswers(secondOut), 0);
}

// The source's file closed while a view still holds the warper: before the
// warper read anything, or after the process it read went away and before
// it read again. The warper lets go of the source at once, and going
// later itself it reaches nothing freed.
TEST_F(WarperTest, ASourceClosedBeforeTheWarperReadsItAgainIsLetGo) {
  for (const bool process : {false, true}) {
    SCOPED_TRACE(process ? "after its process went" : "before the first read");
    TYRNRasterWarper* warper = Warp(kOutput);
    if (process) {
      TYRNProcess* reader = new TYRNProcess(root, "Process");
      warper->SetProcess(reader);
      ASSERT_EQ(Setup(warper), 1);
      // No read follows, so the warper is left between losing the process's layer and taking up
      // the full resolution one when the file closes.
      reader->DestroyNow();
    }
    // Shows that the source is still held at this point, so the null below is the result of
    // closing the file.
    ASSERT_EQ(warper->GetSourceData(), layer);
    GDBCloseTYRNFile(fp);
    EXPECT_EQ(warper->GetSourceData(), nullptr);
    EXPECT_EQ(warper->GetOutputData(), nullptr);
    // Destroyed last on purpose, when the source and its file are already gone.
    warper->DestroyNow();
  }
}

}  // namespace

}  // namespace tyrnwarper_test
