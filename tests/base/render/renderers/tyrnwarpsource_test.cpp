// The warper's choice of the resolution it reads (stored levels, levels
// built in memory, dynamic overviews, full resolution) and how edits of
// the full resolution reach a level in use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../objects/raster_testutil.h"
#include "../objects/tile_testutil.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnwarper.h"
#include "testsupport.h"
#include "warp_testutil.h"

namespace tyrnwarpsource_test {

using namespace warptest;

namespace {

// The source's pixels are 10 map units; an output `reduction` times
// coarser covers the same ground.
Placement Output(double reduction) {
  // The origin and coordinate system stay those of kOutput, so outputs of different reductions
  // start at the same corner. Output(4) has pixels of 40 map units; e is negative because rows run
  // downwards.
  Placement p = kOutput;
  p.a = 10 * reduction;
  p.e = -10 * reduction;
  return p;
}

// The fake driver's overview list, when a test sets one.
std::vector<GDBOverview>& FakeList() {
  // One list for the whole process, because the driver's hook is a plain function pointer and
  // cannot carry a test's own state. FakeOverviews hands out a pointer into it, which holds until
  // the next assignment.
  static std::vector<GDBOverview> list;
  return list;
}
GDBOverview* FakeOverviews(FILE*, int* count) {
  *count = static_cast<int>(FakeList().size());
  return FakeList().empty() ? nullptr : FakeList().data();
}

// Native and FakeSource make sources, and Warp puts a warper with an output over one. The
// resolution is chosen within Warp, so whatever should influence the choice (stored levels, the
// driver's hook, the source's placement) must be in place before that call.
class WarpSource : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    IDBRegister();
    CMLRegister();
    MRYRegister();
    TYRNInstallWarperHooks();
  }
  void TearDown() override {
    // Warpers hang under root and read from the native files, so root goes before the files are
    // closed. The registry is asked first, in case root is already gone.
    if (GetTYRNRegistry()->Verify(root, nullptr)) root->DestroyNow();
    // The format entry outlives the test; a hook left in it would feed FakeList to later tests.
    GDBGetFormatInfo(rastertest::kFakeFormat)->GetOverviews = nullptr;
    FakeList().clear();
    for (FILE* fp : native) {
      GDBCloseTYRNFile(fp);
      GDBClose(fp);
    }
    DisplayTest::TearDown();
  }

  // A native file of one 8-bit channel placed like the source, with the
  // pixels of `value` and stored levels of the given factors.
  FILE* Native(int w, int h, std::vector<int> levels = {}, int (*value)(int, int) = nullptr) {
    const std::string name = dir.file("n" + std::to_string(native.size()) + ".zyq");
    FILE* fp = GDBCreate(3, name.c_str(), w, h, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    ProjInfo_t p;
    Geosys2ProjInfo(&p, kOutput.geosys, kOutput.c, kOutput.f, kOutput.a, kOutput.e);
    GDBProjectionIO(fp, 1, &p);
    if (value) {
      std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(value(x, y));
      int channel = 1;
      GDBByteChanIO(fp, 1, 0, 0, w, h, pixels.data(), w, h, 1, &channel);
    }
    int channel = 1;
    for (int level : levels)
      EXPECT_EQ(GDBBuildOverviews(fp, 1, &channel, level, 0, "NEAREST", nullptr, nullptr), 1) << imp_errstring;
    native.push_back(fp);
    return fp;
  }
  // A fake-driver source whose tile layer is placed like the output's
  // ground at full resolution.
  TYRNRasterLayer* FakeSource(int w, int h, double turn = 0) {
    FILE* fp = Open(w, h, {1});
    TYRNGeoref* file = fp2TYRNFile(fp)->GetGeorefRef();
    // The turn changes the direction of the pixel axes but not their length: (10c, -10s) and
    // (-10s, -10c) are both 10 long and at right angles.
    const double c = std::cos(turn), s = std::sin(turn);
    TYRNScopedTransform t(
        new TYRNAffineTransform(nullptr, "T", 10 * c, -10 * s, kOutput.c, -10 * s, -10 * c, kOutput.f));
    file->SetAffineTransform(t.t);
    ProjInfo_t utm;
    Geosys2ProjInfo(&utm, kOutput.geosys, 0, 0, 1, 1);
    file->SetProjection(&utm);
    return Layer(fp, 1);
  }
  // Asks for the source layer before returning, so a test can look at the choice right away. The
  // resampling method is set before that, because a level built in memory is computed with it.
  // `out` is overwritten and refers to the latest call's output.
  TYRNRasterWarper* Warp(TYRNRasterLayer* layer, double reduction, int outputType = 1, const char* method = nullptr) {
    TYRNRasterWarper* warper = new TYRNRasterWarper(root, "Warper");
    warper->SetSourceData(layer);
    if (method) warper->SetOverviewResampling(method);
    // Sizes round up so that the output covers the whole source: 270 pixels at reduction 12 give
    // 22.5, so 23.
    const double w = std::ceil(layer->GetTileLayerRef()->GetXSize() / reduction);
    const double h = std::ceil(layer->GetTileLayerRef()->GetYSize() / reduction);
    TYRNGeoref* og = NewGeoref(w, h, Output(reduction));
    out = new TYRNTileLayer(warper, "WarperOutputTileLayer", og, outputType, 3, 0, 32, 32);
    og->DestroyNow();
    warper->SetOutputData(out);
    EXPECT_EQ(IMPTrap([&] { warper->GetSourceTileLayer(); }), 1) << imp_errstring;
    return warper;
  }
  static TYRNRasterLayer* ImageLayer(FILE* fp) {
    return static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, 1));
  }
  static int ReadWidth(TYRNRasterWarper* warper) { return static_cast<int>(warper->GetSourceTileLayer()->GetXSize()); }

  TempDir dir;
  std::vector<FILE*> native;
  TYRNTileLayer* out = nullptr;
};

TEST_F(WarpSource, TheFirstAppropriateStoredLevelInListOrderIsRead) {
  // A native file lists its levels coarse to fine: the coarsest that is
  // fine enough wins.
  TYRNRasterLayer* layer = ImageLayer(Native(900, 900, {3, 9}));
  // The levels have pixels of 30 and 90 units, and a level fits while its pixel diagonal is at
  // most 1.1 output pixels. At 12, factor 9 fits (127.3 against 132); at 4, factor 3 does (42.4
  // against 44); at 2 the bound is 22, neither fits and all 900 columns are read.
  struct Case {
    double reduction;
    int width;
  } cases[] = {{12, 100}, {4, 300}, {2, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reduction);
    TYRNRasterWarper* warper = Warp(layer, c.reduction);
    EXPECT_EQ(ReadWidth(warper), c.width);
    if (c.width != 900) {
      EXPECT_STREQ(warper->GetSourceGeorefRef()->GetNameRef(), "OverviewGeoref");
      EXPECT_DOUBLE_EQ(warper->GetSourceGeorefRef()->GetAffineTransformRef()->GetScaleX(), 10.0 * 900 / c.width);
    }
    warper->DestroyNow();
  }

  // Another order, and an entry no longer valid, through a driver that
  // lists what the test says.
  TYRNRasterLayer* fake = FakeSource(270, 270);
  FILE* third = Open(90, 90, {1});
  FILE* ninth = Open(30, 30, {1});
  GDBGetFormatInfo(rastertest::kFakeFormat)->GetOverviews = FakeOverviews;
  // At reduction 12 both files are fine enough, so the first entry wins even when it is the finer
  // one, as in the first list. In the last two lists one changed number in the ninth's entry makes
  // the warper pass it over for the third.
  struct Listed {
    std::vector<GDBOverview> list;
    int width;
  } lists[] = {
      {{{third, 1, 1, 1, 1, 3.0}, {ninth, 1, 1, 1, 1, 9.0}}, 90},
      {{{ninth, 1, 1, 1, 1, 9.0}, {third, 1, 1, 1, 1, 3.0}}, 30},
      {{{ninth, 1, 1, 0, 1, 9.0}, {third, 1, 1, 1, 1, 3.0}}, 90},
      {{{ninth, 1, 2, 1, 1, 9.0}, {third, 1, 1, 1, 1, 3.0}}, 90},
  };
  for (const Listed& l : lists) {
    FakeList() = l.list;
    TYRNRasterWarper* warper = Warp(fake, 12);
    EXPECT_EQ(ReadWidth(warper), l.width);
    warper->DestroyNow();
  }
}

TEST_F(WarpSource, ALevelQualifiesUpToADiagonalOf1Point1OutputPixels) {
  TYRNGeoref* level = NewGeoref(10, 10, kOutput);
  // The level's pixel diagonal is 14.142 units, so the smallest output pixel that accepts it is
  // 14.142 / 1.1 = 12.856, the limit included. At 0.999 of that, 1.1 output pixels are 14.128 and
  // the level is too coarse.
  const double limit = 10 * std::sqrt(2.0) / 1.1;
  Placement at = Output(limit / 10), over = Output(limit / 10 * 0.999);
  const Placement geographic = {"LONG/LAT D000", 10, 0, -117.0, 0, -10, 36.1};
  TYRNGeoref* exact = NewGeoref(10, 10, at);
  TYRNGeoref* finer = NewGeoref(10, 10, over);
  TYRNGeoref* other = NewGeoref(10, 10, geographic);
  EXPECT_EQ(TYRNRasterWarperProbe::Appropriate(level, exact), 1);
  EXPECT_EQ(TYRNRasterWarperProbe::Appropriate(level, finer), 0);
  EXPECT_EQ(TYRNRasterWarperProbe::Appropriate(level, other), 0) << "another coordinate system";
  for (TYRNGeoref* g : {level, exact, finer, other}) g->DestroyNow();
}

TEST_F(WarpSource, WithoutLevelsAReductionAboveThreeIsReadThroughADynamicOverview) {
  TYRNRasterLayer* layer = FakeSource(300, 300);
  TYRNRasterWarper* three = Warp(layer, 3);
  EXPECT_EQ(three->GetSourceTileLayer(), layer->GetTileLayerRef());
  EXPECT_EQ(three->GetSourceGeorefRef(), layer->GetTileLayerRef()->GetGeorefRef());
  EXPECT_EQ(three->GetNamedChild("OverviewGeoref"), nullptr);

  TYRNRasterWarper* more = Warp(layer, 3.1);
  TYRNObject* dynamic = more->GetNamedChild("DynamicOverviewLayer");
  ASSERT_NE(dynamic, nullptr);
  EXPECT_STREQ(dynamic->GetClassName(), "TYRNImageLayer");
  EXPECT_EQ(more->GetSourceTileLayer(), static_cast<TYRNRasterLayer*>(dynamic)->GetTileLayerRef());
  EXPECT_EQ(ReadWidth(more), 97);

  // Choosing again replaces the dynamic overview instead of piling up
  // another.
  for (int i = 0; i < 3; ++i) layer->GetTileLayerRef()->SendEvent(new JOverviewChangedEvent(nullptr));
  // Children are counted by name, because GetNamedChild returns a single object and would not
  // reveal a second one.
  int dynamics = 0;
  const XOMArray& children = more->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    TYRNObject* child = static_cast<TYRNObject*>(children[i]);
    dynamics += child && std::string(child->GetNameRef()) == "DynamicOverviewLayer";
  }
  EXPECT_EQ(dynamics, 1);

  // A rotated source is read at full resolution.
  TYRNRasterLayer* rotated = FakeSource(300, 300, 10 * M_PI / 180);
  // Checked first, because at reduction 10 the rotation has to be the reason why no dynamic
  // overview is used.
  ASSERT_TRUE(rotated->IsRotated(nullptr));
  TYRNRasterWarper* reduced = Warp(rotated, 10);
  EXPECT_EQ(reduced->GetSourceTileLayer(), rotated->GetTileLayerRef());
}

TEST_F(WarpSource, LevelsAreBuiltInMemoryAtFactors27And9) {
  // By the diagonal rule factor 27 (381.8 units) fits an output pixel of 400 units, whose bound is
  // 440, but not one of 150, whose bound is 165; there factor 9 fits with 127.3.
  struct Case {
    double reduction;
    const char* method;
    int factor;
    int value;  // of level pixel (1, 1)
  } cases[] = {{40, "AVERAGE", 27, 30}, {15, "AVERAGE", 9, 30}, {15, "MODE", 9, 0}};
  // Each case makes its own file, since a built level joins the file's overview list: in a shared
  // file the MODE case could find the AVERAGE level of factor 9.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.factor));
    // Every third column holds 90: a block averages 30, its mode is 0.
    FILE* fp = Native(540, 540, {}, [](int x, int) { return x % 3 == 0 ? 90 : 0; });
    TYRNRasterWarper* warper = Warp(ImageLayer(fp), c.reduction, 1, c.method);
    int count = 0;
    GDBOverview* list = GDBGetOverviews(fp, &count);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(list[0].level, c.factor, 0.5);
    EXPECT_EQ(fp2type(list[0].file), 67);
    std::free(list);
    // Integer division: (540 + 13 - 1) / 27 = 20 and (540 + 4 - 1) / 9 = 60.
    EXPECT_EQ(ReadWidth(warper), (540 + c.factor / 2 - 1) / c.factor);
    int valid = 0;
    // At factor 9 this pixel covers columns 9 to 17, of which 9, 12 and 15 hold 90. The average is
    // 3 * 90 / 9 = 30, while 0 is the more frequent value.
    EXPECT_EQ(warper->GetSourceTileLayer()->GetValue(1, 1, &valid), c.value);
    warper->DestroyNow();
  }
}

TEST_F(WarpSource, ABitmapSourceGetsOnlyABitmapDynamicOverview) {
  FILE* fp = Native(900, 900, {9});
  const int segment = GDBSegCreate(fp, "mask", "Mask", 101);
  ASSERT_GT(segment, 0) << imp_errstring;
  TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(101, segment);
  ASSERT_TRUE(layer && layer->IsA("TYRNBitmapLayer"));
  TYRNRasterWarper* warper = Warp(static_cast<TYRNRasterLayer*>(layer), 10, 10);
  TYRNObject* dynamic = warper->GetNamedChild("DynamicOverviewLayer");
  ASSERT_NE(dynamic, nullptr) << "neither the stored level nor one in memory";
  EXPECT_STREQ(dynamic->GetClassName(), "TYRNBitmapLayer");
  EXPECT_EQ(ReadWidth(warper), 90);
  // The list already holds the one level that Native stored, so a count of 1 shows that none was
  // added.
  int count = 0;
  std::free(GDBGetOverviews(fp, &count));
  EXPECT_EQ(count, 1) << "nothing built in memory";
}

TEST_F(WarpSource, EditsReachTheLevelInUseBeforeTheOutputIsRefilled) {
  // 716 copies the edited pixels into the dynamic overview; 720 only
  // invalidates.
  for (int code : {int{JTileModifiedEvent::Code}, int{JTileInvalidatedEvent::Code}}) {
    SCOPED_TRACE(code);
    TYRNRasterLayer* layer = FakeSource(400, 400);
    TYRNTileLayer* full = layer->GetTileLayerRef();
    TYRNRasterWarper* warper = Warp(layer, 4);
    ASSERT_NE(warper->GetNamedChild("DynamicOverviewLayer"), nullptr);
    TYRNTileRegion* all = out->GetTileRegion(nullptr, 1, nullptr, 0, 1);
    all->DestroyNow();
    int valid = 0;
    const double before = out->GetValue(10, 10, &valid);
    ASSERT_NE(before, 255);
    // Pixels changed in memory without a write: only the event tells.
    TYRNTileRegion* edited = full->GetTileRegionPix(nullptr, 1);
    for (int y = 40; y < 48; ++y)
      for (int x = 40; x < 48; ++x) {
        TYRNTile* tile = full->GetTileRefPix(x, y, 0);
        tile->GetDataRef()[(y % tile->GetYSize()) * tile->GetXSize() + x % tile->GetXSize()] = 255;
      }
    tiletest::Codes outEvents(out);
    XOMRectEvent* e = code == JTileModifiedEvent::Code ? static_cast<XOMRectEvent*>(new JTileModifiedEvent(nullptr))
                                                       : new JTileInvalidatedEvent(nullptr);
    // The rectangle is in full resolution pixels. At reduction 4 it becomes 10,10,2,2, so output
    // pixel (10, 10), which covers 40 to 43, lies wholly inside the edit.
    e->rect = XOMRect(40, 40, 8, 8);
    full->SendEvent(e);
    EXPECT_GE(outEvents.Count(JTileInvalidatedEvent::Code), 1);
    // Validity is checked before GetValue, which needs the tile filled again. After 716 the refill
    // meets the copied 255; after 720 the overview itself is filled anew from the file, which
    // never got the edit, so the old value returns.
    EXPECT_EQ(out->GetTileRefPix2(10, 10)->IsValid(), 0);
    EXPECT_EQ(out->GetValue(10, 10, &valid), code == JTileModifiedEvent::Code ? 255 : before);
    edited->DestroyNow();
    warper->DestroyNow();
  }
}

TEST_F(WarpSource, ReducingAnEditRoundsHalvesAwayFromZeroAndKeepsAPixel) {
  TYRNGeoref* g = NewGeoref(100, 100, kOutput);
  TYRNTileLayer* full = new TYRNTileLayer(root, "Full", g, 1, 3, 0, 32, 32);
  g->DestroyNow();
  g = NewGeoref(25, 25, Output(4));
  TYRNTileLayer* reduced = new TYRNTileLayer(root, "Reduced", g, 1, 3, 0, 32, 32);
  g->DestroyNow();
  // Both edges are scaled by 25 / 100 and rounded, and the size is their difference. In the last
  // case 10 and 18 become 2.5 and 4.5, so 3 and 5 with width 2; 14 and 18 become 4 and 5 with
  // height 1. A start below 0 is kept, but the end is cut at 25.
  struct Case {
    XOMRect edit;
    XOMRect want;
  } cases[] = {
      {{2, 2, 1, 1}, {1, 1, 1, 1}},        // 0.5 and 0.75 both round to 1: one pixel kept
      {{-6, -6, 12, 12}, {-2, -2, 4, 4}},  // -1.5 rounds to -2
      {{90, 90, 20, 20}, {23, 23, 2, 2}},  // cut at the reduced raster's end
      {{10, 14, 8, 4}, {3, 4, 2, 1}},
  };
  for (const Case& c : cases) {
    XOMRect edit = c.edit;
    const XOMRect got = TYRNRasterWarper::ResampleFullResToOverview(full, reduced, &edit, 0);
    EXPECT_EQ(tiletest::RectText(got), tiletest::RectText(c.want)) << tiletest::RectText(c.edit);
  }
}

TEST_F(WarpSource, ADestroyedWarperLeavesNothingBehind) {
  TYRNRasterLayer* layer = FakeSource(400, 400);
  TYRNRasterWarper* warper = Warp(layer, 4);
  // Both pointers are fetched while the objects live; after the destruction they serve only as
  // keys for the registry and are not dereferenced.
  TYRNObject* georef = warper->GetNamedChild("OverviewGeoref");
  TYRNObject* dynamic = warper->GetNamedChild("DynamicOverviewLayer");
  ASSERT_NE(georef, nullptr);
  ASSERT_NE(dynamic, nullptr);
  TYRNTileRegion* all = out->GetTileRegion(nullptr, 1, nullptr, 0, 1);
  all->DestroyNow();
  EXPECT_EQ(warper->GetNamedChild("TYRNRasterWarperInfo"), nullptr) << "records live for one pass";
  warper->DestroyNow();
  EXPECT_FALSE(GetTYRNRegistry()->Verify(georef, nullptr));
  EXPECT_FALSE(GetTYRNRegistry()->Verify(dynamic, nullptr));
}

}  // namespace

}  // namespace tyrnwarpsource_test
