/*
 * Checks georeferences that carry raster points to map coordinates through an optional affine
 * transform followed by an optional math model, and back in reverse order. Most tests build
 * georefs under a common root, change size, projection or transforms, and compare both the
 * converted points and the events that a log collects as "name:number". BentModel supplies a
 * non-affine model that can be made to fail, so partial results of a failing conversion can be
 * observed. The georef works on its own copies of transforms and models, so a test must reach
 * through the georef to change the ones in use. Later tests cover serialization, undo and the
 * factory that builds models from stored control points.
 */
#include "base/render/objects/tyrngeoref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmathmodel.h"
#include "base/xom/parsetree.h"
#include "gcp_testutil.h"
#include "render_testutil.h"

namespace tyrngeoref_test {

using rendertest::EventLog;

namespace {

// x' = x + k*y*y, y' = y: not affine, exactly invertible. Fails for
// points whose x is beyond the limit.
class BentModel : public TYRN2DMathModel {
 public:
  // k sets the strength of the bend: with k = 1e-4 and y = 4940 the x shift is 2440.36.
  BentModel(TYRNObject* parent, const char* name, double k) : TYRN2DMathModel(parent, name), k(k) {}
  const char* GetClassName() const override { return "BentModel"; }
  // Works in place, point by point, and tests the limit on the incoming x. When a point fails, the
  // points before it are already bent and the rest are untouched. zs may be null; otherwise it
  // receives the elevation at the bent position.
  int RasterToGeoref(double* xs, double* ys, double* zs, int count) override {
    for (int i = 0; i < count; ++i) {
      if (std::fabs(xs[i]) > limit) return 0;
      xs[i] += k * ys[i] * ys[i];
      if (zs) zs[i] = elevation.GetZValue(xs[i], ys[i]);
    }
    return 1;
  }
  // y passes through unchanged in both directions, so subtracting the same k*y*y undoes the bend.
  // The limit applies here to the map x, not the raster x. Heights are ignored.
  int GeorefToRaster(double* xs, double* ys, double*, int count) override {
    for (int i = 0; i < count; ++i) {
      if (std::fabs(xs[i]) > limit) return 0;
      xs[i] -= k * ys[i] * ys[i];
    }
    return 1;
  }
  // Carries the limit over as well as k, so a copy fails for the same points as its source.
  TYRNMathModel* Duplicate(TYRNObject* parent, const char* name) const override {
    BentModel* m = new BentModel(parent, name, k);
    m->limit = limit;
    return m;
  }
  // The IsA test must come before the cast, because any model class can be passed in. The limit is
  // left out of the comparison, so two models that fail at different points still count as equal.
  int IsEqual(const TYRNMathModel* other) const override {
    return other && other->IsA("BentModel") && static_cast<const BentModel*>(other)->k == k;
  }
  int GetCapability() const override { return 0; }
  void SetCapability(int) override {}
  const char* GetNiceNameMathModel() const override { return nullptr; }
  const ProjInfo_t* GetGeoProjectionRef() const override { return nullptr; }
  void* ConvertToBinary() const override { return nullptr; }
  void InitializeFromBinary(const void*) override {}

  double k;
  double limit = 1e12;
};

struct Destroyer {
  // Toolkit objects are ended through DestroyNow, so a unique_ptr needs this deleter in place of
  // plain delete.
  void operator()(TYRNObject* o) const { o->DestroyNow(); }
};
template <class T>
using Owned = std::unique_ptr<T, Destroyer>;

// Completes a projection record from its system string; the four numeric arguments are the same
// for all records, so two records differ just by that string.
ProjInfo_t Record(const char* geosys) {
  ProjInfo_t p;
  Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
  return p;
}

class GeorefTest : public ::testing::Test {
 protected:
  // Georefs from NewGeoref are children of root, and destroying root is the fixture's whole
  // cleanup. Objects created without a parent need an Owned holder instead.
  void SetUp() override { root = new TYRNObject(nullptr, "GeorefRoot"); }
  void TearDown() override { root->DestroyNow(); }
  TYRNGeoref* NewGeoref(const char* name) { return new TYRNGeoref(root, name); }
  TYRNObject* root = nullptr;
};

}  // namespace

TEST_F(GeorefTest, NewGeorefPassesPointsThroughAndStaysQuietWithoutChange) {
  TYRNGeoref* g = NewGeoref("G");
  EXPECT_EQ(g->GetXSize(), 1.0);
  EXPECT_EQ(g->GetYSize(), 1.0);
  double x = 0, y = 0;
  // With neither transform set, conversion is the identity in both directions and still reports
  // success.
  EXPECT_EQ(g->RasterToGeoref(5.0, 7.0, &x, &y), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(g->GeorefToRaster(5.0, 7.0, &x, &y), 1);
  EXPECT_EQ(x, 5);

  // Watching starts after construction, so the log holds just what the following calls send.
  // Setting the size and projection already in place must send nothing, and SetProjection reports
  // 0 for no change.
  EventLog log;
  log.Watch(g);
  g->SetXYSize(1.0, 1.0);
  ProjInfo_t same;
  g->GetProjectionRef(&same);
  EXPECT_EQ(g->SetProjection(&same), 0);
  EXPECT_TRUE(log.entries.empty());

  g->SetXYSize(100, 50);
  ProjInfo_t utm = Record("UTM 11 N D000");
  EXPECT_EQ(g->SetProjection(&utm), 1);
  EXPECT_EQ(g->SetProjection(&utm), 0);
  // The size change sends 712 and the first SetProjection sends 710. The repeated SetProjection
  // returns 0 and adds no third entry.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"G:712", "G:710"}));
  EXPECT_EQ(std::strncmp(g->GetProjectionRef()->geosys, "UTM", 3), 0);
  EXPECT_EQ(g->GetProjectionRef()->flags & 2, 2) << "the GCTP block is completed";
}

TEST_F(GeorefTest, CornersPlaceAndReplaceTheAffineTransform) {
  TYRNGeoref* g = NewGeoref("G");
  // The size has to be set before the corners, because the scales are the corner distances divided
  // by it: (1100 - 1000) / 100 = 1 and (1900 - 2000) / 50 = -2.
  g->SetXYSize(100, 50);
  EventLog log;
  log.Watch(g);
  g->SetULLRCorners(1000, 2000, 1100, 1900);
  TYRNAffineTransform* t = g->GetAffineTransformRef();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetParent(), g);
  EXPECT_STREQ(t->GetNameRef(), "AffineTransform");
  EXPECT_EQ(t->GetScaleX(), 1.0);
  EXPECT_EQ(t->GetScaleY(), -2.0);
  EXPECT_EQ(t->GetTranslateX(), 1000);
  EXPECT_EQ(t->GetTranslateY(), 2000);
  EXPECT_EQ(log.Count("G:711"), 1);
  EXPECT_EQ(g->GetChildCount(), 1) << "the temporary transform is gone";

  // With a transform: moved and scaled onto the new corners.
  g->SetULLRCorners(500, 800, 700, 700);
  // The existing transform object is adjusted rather than replaced, so pointers to it stay good.
  // Its scales become 200 / 100 = 2 and -100 / 50 = -2, which puts raster corner (100, 50) at
  // (700, 700).
  EXPECT_EQ(g->GetAffineTransformRef(), t);
  double x, y;
  ASSERT_EQ(g->RasterToGeoref(0.0, 0.0, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 500);
  EXPECT_DOUBLE_EQ(y, 800);
  ASSERT_EQ(g->RasterToGeoref(100.0, 50.0, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 700);
  EXPECT_DOUBLE_EQ(y, 700);
  EXPECT_GE(log.Count("G:711"), 2) << "changes inside the child are passed on";

  double minX, minY, maxX, maxY;
  ASSERT_EQ(g->GetExtents(&minX, &minY, &maxX, &maxY), 1);
  EXPECT_DOUBLE_EQ(minX, 500);
  EXPECT_DOUBLE_EQ(maxX, 700);
  EXPECT_DOUBLE_EQ(minY, 700);
  EXPECT_DOUBLE_EQ(maxY, 800);
  double px = -1, py = -1;
  // Pixel sizes are magnitudes: the y scale is -2 but the size reported is 2.
  ASSERT_EQ(g->GetXYRawPixelSize(&px, &py), 1);
  EXPECT_DOUBLE_EQ(px, 2);
  EXPECT_DOUBLE_EQ(py, 2);
  double only = -1;
  // Both outputs are required. With one missing the call returns 0 and still sets the other to
  // zero, hence the -1 put in beforehand.
  EXPECT_EQ(g->GetXYRawPixelSize(&only, nullptr), 0);
  EXPECT_EQ(only, 0.0);
  only = -1;
  EXPECT_EQ(g->GetXYRawPixelSize(nullptr, &only), 0);
  EXPECT_EQ(only, 0.0);

  // Growing to take in (800, 650): the raster spans the grown box, top at
  // the largest y.
  const double gx[2] = {600, 800}, gy[2] = {750, 650};
  // (600, 750) already lies inside 500..700 by 700..800; only (800, 650) pushes the box out, to
  // 500..800 by 650..800. The return value tells whether anything grew, so the same points give 0
  // the second time.
  EXPECT_EQ(g->GrowBounds(2, gx, gy), 1);
  ASSERT_EQ(g->GetExtents(&minX, &minY, &maxX, &maxY), 1);
  EXPECT_DOUBLE_EQ(minX, 500);
  EXPECT_DOUBLE_EQ(maxX, 800);
  EXPECT_DOUBLE_EQ(minY, 650);
  EXPECT_DOUBLE_EQ(maxY, 800);
  EXPECT_EQ(g->GrowBounds(2, gx, gy), 0) << "nothing outside any more";
  EXPECT_EQ(g->GrowBounds(0, gx, gy), 0);

  // Removing the transform; growing then changes nothing.
  g->SetAffineTransform(nullptr);
  EXPECT_EQ(g->GetAffineTransformRef(), nullptr);
  EXPECT_EQ(g->GetChildCount(), 0);
  EXPECT_EQ(g->GrowBounds(2, gx, gy), 0);
}

TEST_F(GeorefTest, AffineAndModelChainRoundTripsInBothOrders) {
  TYRNGeoref* g = NewGeoref("G");
  g->SetXYSize(200, 100);
  // The arguments are the x row and then the y row: x' = 2x + 1000 and y' = -3y + 5000. Raster
  // (10, 20) therefore becomes (1020, 4940).
  Owned<TYRNAffineTransform> a(new TYRNAffineTransform(nullptr, "Scaled", 2, 0, 1000, 0, -3, 5000));
  g->SetAffineTransform(a.get());
  Owned<BentModel> m(new BentModel(nullptr, "Bent", 1e-4));
  g->SetMathModelTransform(m.get());
  ASSERT_NE(g->GetMathModelRef(), nullptr);
  EXPECT_NE(g->GetMathModelRef(), m.get()) << "a copy";
  EXPECT_STREQ(g->GetMathModelRef()->GetNameRef(), "MathModelTransform");
  EXPECT_NE(g->GetAffineTransformRef(), a.get());

  // z starts at 9 so that the 0.0 expected below proves the model wrote it.
  double x, y, z = 9;
  ASSERT_EQ(g->RasterToGeoref(10.0, 20.0, 1.0, &x, &y, &z), 1);
  // Affine first: (1020, 4940); then the model bends x.
  EXPECT_DOUBLE_EQ(x, 1020 + 1e-4 * 4940 * 4940);
  EXPECT_DOUBLE_EQ(y, 4940);
  EXPECT_EQ(z, 0.0) << "the model's constant elevation";
  double px, py;
  // The way back undoes the model first and the affine second: 3460.36 - 2440.36 = 1020, then
  // (1020 - 1000) / 2 = 10 and (4940 - 5000) / -3 = 20. Swapping the two steps would give other
  // numbers.
  ASSERT_EQ(g->GeorefToRaster(x, y, &px, &py), 1);
  EXPECT_NEAR(px, 10, 1e-9);
  EXPECT_NEAR(py, 20, 1e-9);

  // The vertex form converts in place, so the second call takes the map coordinates left by the
  // first and must restore the raster values.
  GDBVertex v[2] = {{10, 20, 0}, {150, 90, 0}};
  ASSERT_EQ(g->RasterToGeoref(v, 2), 1);
  ASSERT_EQ(g->GeorefToRaster(v, 2), 1);
  EXPECT_NEAR(v[1].x, 150, 1e-8);
  EXPECT_NEAR(v[1].y, 90, 1e-8);

  // A model that fails: nothing stored by the one-point forms; the vertex
  // form stops at the failing vertex.
  static_cast<BentModel*>(g->GetMathModelRef())->limit = 1e6;
  // The lowered limit was set on the georef's own copy, as changing m would have no effect. The
  // value 42 shows whether a failed call touches its outputs.
  x = y = 42;
  EXPECT_EQ(g->GeorefToRaster(2e6, 0.0, &x, &y), 0);
  EXPECT_EQ(x, 42);
  // w[0] ends at (1000 - 2440.36 - 1000) / 2 = -1220.18, so it went through both model and affine
  // before w[1] was tried. w[1] exceeds the limit of 1e6 and keeps its x.
  GDBVertex w[3] = {{1000, 4940, 0}, {5e6, 0, 0}, {1000, 4940, 0}};
  EXPECT_EQ(g->GeorefToRaster(w, 3), 0);
  EXPECT_NEAR(w[0].x, 0 - 1e-4 * 4940 * 4940 / 2, 1e-6);
  EXPECT_EQ(w[1].x, 5e6);
  EXPECT_EQ(w[2].x, 1000) << "not reached";

  // Setting an equal model or transform changes nothing.
  EventLog log;
  log.Watch(g);
  TYRNMathModel* current = g->GetMathModelRef();
  // m still has its limit of 1e12 while the georef's copy now has 1e6. They count as equal because
  // BentModel compares k alone, so the copy in use stays.
  g->SetMathModelTransform(m.get());
  g->SetAffineTransform(a.get());
  EXPECT_EQ(g->GetMathModelRef(), current);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(GeorefTest, MapToMapMarksFailedPointsAndConvertsTheRest) {
  TYRNGeoref* geo = NewGeoref("Geo");
  TYRNGeoref* mer = NewGeoref("Mer");
  ProjInfo_t ll = Record("LONG/LAT D000"), m = Record("MER D000");
  geo->SetProjection(&ll);
  mer->SetProjection(&m);
  // Compatible asks for the same system, while projectable just asks that a conversion exists:
  // longitude/latitude and Mercator fail the first and pass the second.
  EXPECT_EQ(geo->IsGeosysCompatible(mer), 0);
  EXPECT_EQ(geo->IsGeosysCompatible(geo), 1);
  EXPECT_EQ(geo->Projectable(mer), 1);

  // The pole has no Mercator y.
  double xs[3] = {-116, -117, 10};
  double ys[3] = {34, 90, -20};
  double zs[3] = {10, 20, 30};
  // A return of 0 means at least one point failed, not that the batch was given up. Failed points
  // get -12345 in x, y and z, so callers have to look at the points to tell them apart.
  EXPECT_EQ(geo->GeorefToGeoref(mer, xs, ys, zs, 3), 0);
  EXPECT_EQ(xs[1], -12345.0);
  EXPECT_EQ(ys[1], -12345.0);
  EXPECT_EQ(zs[1], -12345.0);
  // Mercator x is the radius times the longitude in radians: -116 degrees gives about -12913061.
  EXPECT_NEAR(xs[0], 6378137.0 * -116 * M_PI / 180, 1e-3);
  EXPECT_NEAR(xs[2], 6378137.0 * 10 * M_PI / 180, 1e-3);
  // A loose bound that checks sign and magnitude for 20 degrees south, without pinning down the
  // exact y formula.
  EXPECT_LT(ys[2], -2e6);
  EXPECT_EQ(zs[0], 10) << "heights are not changed";
  EXPECT_EQ(zs[2], 30);

  double backX = 0, backY = 0;
  ASSERT_EQ(mer->GeorefToGeoref(xs[0], ys[0], geo, &backX, &backY), 1);
  EXPECT_NEAR(backX, -116, 1e-7);
  EXPECT_NEAR(backY, 34, 1e-7);
  double keptX = 1, keptY = 2;
  EXPECT_EQ(geo->GeorefToGeoref(-117.0, 90.0, mer, &keptX, &keptY), 0);
  EXPECT_EQ(keptX, 1) << "one-point forms store only on success";
  EXPECT_EQ(keptY, 2);

  // The failing vertex comes first on purpose: the one after it must still be converted. The
  // raster-to-map vertex forms differ here, as they stop at the first failure.
  GDBVertex v[2] = {{-117, 90, 5}, {-116, 34, 6}};
  EXPECT_EQ(geo->GeorefToGeoref(mer, v, 2), 0);
  EXPECT_EQ(v[0].x, -12345.0);
  EXPECT_EQ(v[0].z, -12345.0);
  EXPECT_NEAR(v[1].x, 6378137.0 * -116 * M_PI / 180, 1e-3);
  EXPECT_EQ(v[1].z, 6);

  // Raster coordinates are not projectable.
  TYRNGeoref* pixel = NewGeoref("Pixel");
  EXPECT_EQ(geo->Projectable(pixel), 0);
}

TEST_F(GeorefTest, EqualityOnPixelAndMapSystems) {
  TYRNGeoref* a = NewGeoref("A");
  TYRNGeoref* b = NewGeoref("B");
  a->SetXYSize(100, 100);
  b->SetXYSize(100, 100);
  ProjInfo_t pa = Record("PIXEL"), pb = Record("PIXEL");
  pb.parms[0] = 7;  // details the PIXEL comparison ignores
  pb.ul_x = 99;
  a->SetProjection(&pa);
  b->SetProjection(&pb);
  // For PIXEL systems the differing parms and ul_x do not count, while size and transforms still
  // do, as the next steps show.
  EXPECT_EQ(a->IsEqual(b), 1);
  EXPECT_EQ(a->IsEqual(nullptr), 0);
  // One transform object can be given to both georefs since each takes a copy. Equality then
  // compares transform contents, and a transform on one side alone makes the georefs differ.
  Owned<TYRNAffineTransform> t(new TYRNAffineTransform(nullptr, "T", 2, 0, 0, 0, 2, 0));
  a->SetAffineTransform(t.get());
  EXPECT_EQ(a->IsEqual(b), 0);
  b->SetAffineTransform(t.get());
  EXPECT_EQ(a->IsEqual(b), 1);
  b->SetXYSize(100, 101);
  EXPECT_EQ(a->IsEqual(b), 0);
  b->SetXYSize(100, 100);

  // Same projection type, different zone: that is enough to make the georefs unequal even with
  // equal sizes and transforms.
  ProjInfo_t u = Record("UTM 11 N D000"), v = Record("UTM 12 N D000");
  a->SetProjection(&u);
  b->SetProjection(&u);
  EXPECT_EQ(a->IsEqual(b), 1);
  b->SetProjection(&v);
  EXPECT_EQ(a->IsEqual(b), 0);
  b->SetProjection(&u);
  b->SetAffineTransform(nullptr);
  EXPECT_EQ(a->IsEqual(b), 0);

  // SetFrom copies sizes, system and both transforms.
  TYRNGeoref* c = NewGeoref("C");
  // The two georefs are equal in value but hold separate transform objects, so later changes to
  // one do not reach the other.
  c->SetFrom(a);
  EXPECT_EQ(c->IsEqual(a), 1);
  EXPECT_NE(c->GetAffineTransformRef(), a->GetAffineTransformRef());
}

TEST_F(GeorefTest, SerializedGeorefComesBackWithItsTransform) {
  TYRNGeoref* g = NewGeoref("Stored");
  g->SetXYSize(640, 480);
  ProjInfo_t u = Record("UTM 11 N D000");
  g->SetProjection(&u);
  // 6400 by 4800 map units over 640 by 480 pixels gives scales of 10 and -10, which the recreated
  // georef must reproduce at its far corner.
  g->SetULLRCorners(400000, 3800000, 406400, 3795200);
  // The tree belongs to the caller, and the unique_ptr must outlive the recreation below, which
  // reads from it.
  std::unique_ptr<PTNSubTree> tree(g->SerializeTree());
  ASSERT_NE(tree, nullptr);
  const auto* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::string(info->GetChildAsString("ProjName")).substr(0, 3), "UTM");
  EXPECT_NE(info->GetChild("ProjParms", "PTNString"), nullptr);
  // Sizes are written as doubles, yet the reader also accepts integer nodes, as the hand-built
  // tree further down checks.
  EXPECT_NE(info->GetChild("XSize", "PTNDouble"), nullptr);
  EXPECT_NE(tree->GetChild("TYRNAffineTransform", "PTNSubTree"), nullptr);

  TYRNObject* target = new TYRNObject(root, "Target");
  TYRNObject* back = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), target);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->IsA("TYRNGeoref"));
  TYRNGeoref* r = static_cast<TYRNGeoref*>(back);
  EXPECT_EQ(r->GetParent(), target);
  ASSERT_NE(r->GetAffineTransformRef(), nullptr) << "the child is taken up";
  EXPECT_EQ(r->IsEqual(g), 1);
  double x, y;
  ASSERT_EQ(r->RasterToGeoref(640.0, 480.0, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 406400);
  EXPECT_DOUBLE_EQ(y, 3795200);
  // Changes inside the taken-up transform are the georef's changes.
  EventLog log;
  log.Watch(r);
  // The event carries the name "Stored" because the name is restored as well. It arrives only if
  // the recreated georef follows its restored child just like one it made itself.
  r->GetAffineTransformRef()->Translate(1, 0);
  EXPECT_EQ(log.Count("Stored:711"), 1);

  // Sizes stored as integers are read as integers.
  PTNSubTree plain("TYRNGeoref");
  plain.AddChild(new PTNString("Name", "Plain"));
  PTNSubTree* plainInfo = new PTNSubTree("InstanceInfo");
  plainInfo->AddChild(new PTNInteger("XSize", 30));
  plainInfo->AddChild(new PTNInteger("YSize", 20));
  plain.AddChild(plainInfo);
  TYRNObject* p = GetTYRNRegistry()->RecreateSerializedObjects(&plain, target);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<TYRNGeoref*>(p)->GetXSize(), 30);
  EXPECT_EQ(static_cast<TYRNGeoref*>(p)->GetYSize(), 20);
  EXPECT_EQ(strncasecmp(static_cast<TYRNGeoref*>(p)->GetProjectionRef()->geosys, "PIXEL", 5), 0);
}

TEST_F(GeorefTest, TransformChildDestroyedElsewhereIsForgotten) {
  TYRNGeoref* g = NewGeoref("G");
  g->SetXYSize(10, 10);
  g->SetULLRCorners(0, 10, 20, 0);
  // Destroying the child directly must clear the georef's pointer to it. The x scale was 20 / 10 =
  // 2, so a transform still in use would turn 3 into 6 instead of leaving it at 3.
  g->GetAffineTransformRef()->DestroyNow();
  EXPECT_EQ(g->GetAffineTransformRef(), nullptr);
  double x, y;
  EXPECT_EQ(g->RasterToGeoref(3.0, 4.0, &x, &y), 1);
  EXPECT_EQ(x, 3);
  Owned<BentModel> m(new BentModel(nullptr, "Bent", 1));
  g->SetMathModelTransform(m.get());
  // Moving the model away has the same effect as destroying it, though the model lives on under
  // root.
  g->GetMathModelRef()->ChangeParent(root);
  EXPECT_EQ(g->GetMathModelRef(), nullptr);
}

TEST_F(GeorefTest, UndoRestoresWholeGeorefs) {
  // The call returns the previous limit, which is put back at the end. The braces make the shifted
  // value 64 bits wide, since 1 << 62 would overflow an int.
  const int64_t savedLimit = TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 62, 1);
  TYRNUndoManager::SetCurrent("GeorefUndo");
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  TYRNGeoref* g = NewGeoref("G");
  g->EnableUndo(1);
  g->SetXYSize(100, 100);
  manager->StartNewUndoStep("@Place:Place");
  // The mark has to precede the changes, as it fixes the state that Undo returns to: 100 by 100,
  // no transform, PIXEL.
  g->UndoMark();
  g->SetXYSize(200, 50);
  g->SetULLRCorners(0, 100, 200, 0);
  ProjInfo_t u = Record("UTM 11 N D000");
  g->SetProjection(&u);
  // One Undo takes back size, transform and projection together, and one Redo brings all three
  // back.
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(g->GetXSize(), 100);
  EXPECT_EQ(g->GetAffineTransformRef(), nullptr);
  EXPECT_EQ(strncasecmp(g->GetProjectionRef()->geosys, "PIXEL", 5), 0);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(g->GetXSize(), 200);
  ASSERT_NE(g->GetAffineTransformRef(), nullptr);
  EXPECT_EQ(g->GetAffineTransformRef()->GetScaleY(), -2);
  // The georef is destroyed before the manager that holds its undo step, and before the fixture
  // destroys root.
  g->DestroyNow();
  manager->DestroyNow();
  TYRNMemoryManager::SetTotalMemLimit(savedLimit, 1);
}

// Runs without the fixture: it deals with the factory singleton, elevation sources and models
// built from control points.
TEST(TYRNMathModel, FactoryAndElevationSources) {
  TYRNMathModelFactory* f = TYRNMathModelFactory::Instance();
  EXPECT_EQ(TYRNMathModelFactory::Instance(), f);
  EXPECT_STREQ(f->GetNameRef(), "MathModelFactory");
  EXPECT_EQ(f->GetParent(), nullptr);

  ConstantElevation c(12.5);
  // A constant elevation ignores the position asked for. A DEM source with nothing attached
  // answers 0.
  EXPECT_EQ(c.GetZValue(1e6, -3), 12.5);
  c.SetConstantElevation(-2);
  EXPECT_EQ(c.GetConstantElevation(), -2);
  DEMElevation d;
  EXPECT_EQ(d.GetZValue(5, 5), 0.0);

  // A closed handle is error 46.
  int dummy = 0;
  // The address of a local int serves as a handle that was not opened. IMPTrap catches the error
  // raised for it and yields 0, leaving the number in imp_errno.
  EXPECT_EQ(IMPTrap([&] { f->GetMathModel(reinterpret_cast<FILE*>(&dummy), 1); }), 0);
  EXPECT_EQ(imp_errno, 46);

  // A data set of the GCP test driver, with GCP segment 2.
  gcptest::RegisterGcpDriver();
  // gNext describes the data set that the following GDBOpen delivers, so it has to be filled
  // before the open.
  gcptest::gNext = gcptest::GcpData();
  gcptest::gNext.segments[2] = gcptest::AffinePoints(4);
  FILE* fp = GDBOpen("GCPT:scene", "r+");
  ASSERT_NE(fp, nullptr);
  // Control points in segment 2 are not enough by themselves; without the reference entry the
  // factory gives no model.
  EXPECT_EQ(f->GetMathModel(fp, 2), nullptr) << "no reference";
  // The reference counts only in the data set's own metadata.
  GDBSetMetaDataEntry(fp, 2, 1, "GEOREF_GCP_REF", "gdb:scene.zyq:2");
  EXPECT_EQ(f->GetMathModel(fp, 2), nullptr) << "the data set's own metadata";
  GDBSetMetaDataEntry(fp, 1, 0, "GEOREF_GCP_REF", "gdb:scene.zyq:2");
  TYRNMathModel* model = f->GetMathModel(fp, 2);
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->GetNameRef(), "GCPTransform");
  // Asking by name finds nothing, even with the name the model just built carries.
  EXPECT_EQ(f->GetMathModel(fp, "GCPTransform"), nullptr);
  // The caller owns the model and destroys it before the data set is closed.
  model->DestroyNow();
  GDBClose(fp);
}

}  // namespace tyrngeoref_test
