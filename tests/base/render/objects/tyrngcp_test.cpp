// GCP sets, GCP layers over a data set's driver, the GCP transform and the
// file-level GCP model reference.
#include "base/render/objects/tyrngcp.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/parsetree.h"
#include "gcp_testutil.h"
#include "render_testutil.h"
#include "testsupport.h"

namespace tyrngcp_test {

namespace {

using namespace gcptest;

class GCPTest : public GcpDataSetTest {
 protected:
  // The type check reports a failure without returning, so the cast pointer comes back whatever
  // the check found, null included.
  TYRNGCPLayer* Layer(FILE* fp, int segment) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(GDB_SEG_GCP, segment);
    EXPECT_TRUE(layer && layer->IsA("TYRNGCPLayer"));
    return static_cast<TYRNGCPLayer*>(layer);
  }
};

// Lets a unique_ptr release a set through DestroyNow() instead of delete, also when an ASSERT
// leaves the test early.
struct SetDeleter {
  void operator()(TYRNGCPSet* s) const { s->DestroyNow(); }
};
using SetPtr = std::unique_ptr<TYRNGCPSet, SetDeleter>;

// ---- sets ----

TEST_F(GCPTest, ClassicFormSelectsByIdAndAsksForRoom) {
  SetPtr set(new TYRNGCPSet(nullptr, "Set"));
  // Ids of both signs, because the selection argument sorts points by the sign of their id.
  const int ids[4] = {4, -2, 9, -7};
  const double px[4] = {1, 2, 3, 4}, py[4] = {5, 6, 7, 8}, z[4] = {}, gx[4] = {10, 20, 30, 40},
               gy[4] = {50, 60, 70, 80};
  // Selection 0 keeps all four points, 1 and -1 keep the positive ids, 2 keeps the negative ones,
  // and 5 matches nothing. Only the size of the kept list is compared.
  struct Case {
    int selection;
    std::vector<int> kept;
  } cases[] = {{0, {4, -2, 9, -7}}, {1, {4, 9}}, {2, {-2, -7}}, {-1, {4, 9}}, {5, {}}};
  // One set is refilled for each case, so the counts also show that SetClassicGCPs replaces the
  // earlier points: appending would give 6 after the second case, not 2.
  for (const Case& c : cases) {
    set->SetClassicGCPs(4, c.selection, "PIXEL", "UTM 11 S E000", "", "METRE", ids, px, py, z, gx, gy, z);
    EXPECT_EQ(set->GetNumGCPs(), static_cast<int>(c.kept.size())) << c.selection;
  }
  // The last case left the set empty, so all four points are loaded again for the read-back below.
  set->SetClassicGCPs(4, 0, "PIXEL", "UTM 11 S E000", "", "METRE", ids, px, py, z, gx, gy, z);

  // The count goes in as the room in the arrays and comes out as the number of points. With room
  // for 3 and 4 points to return, the call reports 4 and leaves the arrays alone.
  int outIds[4] = {}, count = 3;
  double a[6][4] = {};
  char units[4][20];
  set->GetClassicGCPs(&count, 0, units[0], units[1], units[2], units[3], outIds, a[0], a[1], a[2], a[3], a[4], a[5]);
  EXPECT_EQ(count, 4) << "only the room needed";
  EXPECT_EQ(outIds[0], 0) << "nothing filled";

  // Now the room suffices. Selection -1 returns ids 4 and 9, so output slot 1 holds the third
  // input point: id 9 with geo x 30. The two skipped negative ids share a single warning 147.
  count = 4;
  WarningCapture warnings;
  set->GetClassicGCPs(&count, -1, units[0], units[1], units[2], units[3], outIds, a[0], a[1], a[2], a[3], a[4], a[5]);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(outIds[1], 9);
  EXPECT_EQ(a[3][1], 30);
  // Only the prefix is compared, so whatever follows the name in the 20-character buffer does not
  // matter.
  EXPECT_EQ(std::strncmp(units[0], "PIXEL", 5), 0) << units[0];
  EXPECT_EQ(std::strncmp(units[1], "UTM", 3), 0) << units[1];
  EXPECT_STREQ(units[3], "METRE") << "height units as given";
  EXPECT_EQ(warnings.Count(147), 1) << "negative ids skipped";
}

TEST_F(GCPTest, LongIdsWarnOncePerCallAndAreKept) {
  SetPtr set(new TYRNGCPSet(nullptr, "Set"));
  // Two seven-digit ids and a short one: both long ids are stored in full, yet they raise one
  // warning 997 between them, whose text names the first.
  const int ids[3] = {1000000, 1000001, 5};
  const double v[3] = {1, 2, 3};
  WarningCapture warnings;
  set->SetClassicGCPs(3, 0, "PIXEL", "PIXEL", "", "", ids, v, v, v, v, v, v);
  EXPECT_EQ(warnings.Count(997), 1);
  EXPECT_NE(warnings.Text().find("1000000"), std::string::npos) << warnings.Text();
  EXPECT_STREQ(set->GetGCPRef(0)->id, "1000000");
  EXPECT_STREQ(set->GetGCPRef(1)->id, "1000001");
}

TEST_F(GCPTest, EqualityAndSerializationKeepEveryDigit) {
  SetPtr a(new TYRNGCPSet(nullptr, "A"));
  // The coordinates carry more digits than a default six-digit print keeps: 3734649.031 would come
  // back as 3734650, and the exact comparisons after the round trip would fail.
  a->AddGCP(new TYRNGCP("1", 3, -117.769585, 33.749012, 12.5, 0.5, 0.25, 0));
  a->AddGCP(new TYRNGCP("2", 0, 428647.594, 3734649.031, 0, 500, 300.6, 0));
  SetPtr b(new TYRNGCPSet(nullptr, "B"));
  b->SetFrom(a.get());
  EXPECT_EQ(a->IsEqual(b.get()), 1);
  b->AddGCP(new TYRNGCP("3", 0, 1, 2, 3, 4, 5, 6));
  EXPECT_EQ(a->IsEqual(b.get()), 0) << "same first points, one more";
  EXPECT_EQ(a->IsEqual(nullptr), 0);

  PTNSubTree* tree = new PTNSubTree("InstanceInfo");
  ASSERT_EQ(a->Serialize(tree), 1);
  SetPtr back(static_cast<TYRNGCPSet*>(TYRNGCPSet::Create(nullptr, "Back", tree)));
  EXPECT_EQ(back->IsEqual(a.get()), 1) << rendertest::TreeText(tree);
  EXPECT_EQ(back->GetGCPRef(1)->geoY, 3734649.031);
  EXPECT_EQ(back->GetGCPRef(0)->geoX, -117.769585);
  EXPECT_EQ(back->GetGCPRef(0)->flag, 3);
  delete tree;

  // A count far beyond the entries is not walked.
  PTNSubTree* big = new PTNSubTree("InstanceInfo");
  big->AddChild(new PTNInteger("EntryCount", 2000000000));
  // Entry-0 has eight fields and becomes a point. Entry-1 stops after three and is dropped, which
  // leaves one point however large EntryCount is.
  big->AddChild(new PTNString("Entry-0", "8 1 2 3 4 5 6 0"));
  big->AddChild(new PTNString("Entry-1", "9 1 2"));
  SetPtr few(static_cast<TYRNGCPSet*>(TYRNGCPSet::Create(nullptr, "Few", big)));
  EXPECT_EQ(few->GetNumGCPs(), 1) << "short entries are skipped";
  delete big;
}

// ---- layers ----

TEST_F(GCPTest, LayerReadsManyPointsWithOneRetryAndWritesThemBack) {
  // gNext describes the next file to be opened, so it has to be filled before Open. Sets()[fp]
  // then shows what the driver holds and how often it was called.
  gNext.segments[2] = AffinePoints(300);
  FILE* fp = Open("GCPT:many");
  TYRNGCPLayer* layer = Layer(fp, 2);
  TYRNGCPSet* set = layer->GetGCPSetRef();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetNumGCPs(), 300);
  // 300 points do not fit the room offered by the first read, so a second read with enough room
  // fetches them.
  EXPECT_EQ(Sets()[fp].reads, 2);
  EXPECT_EQ(layer->GetModified(), 0) << "reading is no change";
  EXPECT_EQ(set->GetGCPRef(299)->geoX, Sets()[fp].segments[2].v[3][299]);

  layer->SetHoldTillCommit(1);
  // The change is made on a copy and handed back through SetGCP, which is how the layer learns
  // that it has something to write.
  TYRNGCP moved(*set->GetGCPRef(10));
  moved.rasterX += 0.5;
  set->SetGCP(10, &moved);
  EXPECT_EQ(Sets()[fp].writes, 0) << "held till commit";
  EXPECT_NE(layer->GetModified(), 0);
  layer->Commit();
  ASSERT_EQ(Sets()[fp].writes, 1);
  EXPECT_EQ(Sets()[fp].segments[2].Count(), 300);
  EXPECT_EQ(Sets()[fp].segments[2].v[0][10], moved.rasterX);

  // Outside hold-till-commit each change goes to the driver at once.
  layer->SetHoldTillCommit(0);
  set->RemoveGCP(0);
  EXPECT_EQ(Sets()[fp].writes, 2);
  EXPECT_EQ(Sets()[fp].segments[2].Count(), 299);
}

TEST_F(GCPTest, DiscardReadsThePointsAgain) {
  gNext.segments[5] = AffinePoints(4);
  FILE* fp = Open("GCPT:discard");
  TYRNGCPLayer* layer = Layer(fp, 5);
  // Without the hold, clearing would go straight to the driver, and DiscardChanges would have no
  // points left to read back.
  layer->SetHoldTillCommit(1);
  TYRNGCPSet* set = layer->GetGCPSetRef();
  set->ClearGCPs();
  layer->DiscardChanges();
  EXPECT_EQ(set->GetNumGCPs(), 4);
  EXPECT_EQ(Sets()[fp].writes, 0);
}

TEST_F(GCPTest, DriverWithoutGcpInputIsError338) {
  // The entry is taken out of the format's table before the file is opened. Opening and fetching
  // the layer still work; the error comes only when the points are asked for.
  GDBGetFormatInfo(kGcpFormat)->GcpIO = nullptr;
  gNext.segments[2] = AffinePoints(3);
  FILE* fp = Open("GCPT:nogcpio");
  TYRNGCPLayer* layer = Layer(fp, 2);
  EXPECT_EQ(IMPTrap([&] { layer->GetGCPSetRef(); }), 0);
  EXPECT_EQ(imp_errno, 338);
  EXPECT_NE(std::strstr(imp_errstring, "GDBGcpIO"), nullptr) << imp_errstring;
}

TEST_F(GCPTest, UndoAfterClearRestoresThePoints) {
  gNext.segments[2] = AffinePoints(5);
  FILE* fp = Open("GCPT:undo");
  TYRNGCPLayer* layer = Layer(fp, 2);
  TYRNUndoManager::SetCurrent("GCPUndo");
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  layer->EnableUndo(1);
  TYRNGCPSet* set = layer->GetGCPSetRef();
  // Copied by value, since the clear below removes the point this reference leads to.
  const double x3 = set->GetGCPRef(3)->rasterX;
  manager->StartNewUndoStep("@Clear:Clear");
  // The mark has to come before the clear, inside the new step, so that the step holds the state
  // with five points.
  layer->UndoMark();
  set->ClearGCPs();
  ASSERT_EQ(set->GetNumGCPs(), 0);
  ASSERT_EQ(manager->Undo(), 1);
  ASSERT_EQ(set->GetNumGCPs(), 5);
  EXPECT_EQ(set->GetGCPRef(3)->rasterX, x3);
  EXPECT_STREQ(set->GetGCPRef(4)->id, "5");
  EXPECT_EQ(Sets()[fp].segments[2].Count(), 5) << "the restored points were written";
  layer->EnableUndo(0);
}

// ---- transforms ----

struct TransformDeleter {
  void operator()(TYRNGCPTransform* t) const { t->DestroyNow(); }
};
using TransformPtr = std::unique_ptr<TYRNGCPTransform, TransformDeleter>;

// Selection 0 keeps every point, negative ids included. Arrays 0 to 2 are the raster x, y and z,
// arrays 3 to 5 the georeferenced ones.
SetPtr SetOf(const Classic& c) {
  SetPtr set(new TYRNGCPSet(nullptr, "Points"));
  set->SetClassicGCPs(c.Count(), 0, c.rasterUnits.c_str(), c.geoUnits.c_str(), "", "", c.ids.data(), c.v[0].data(),
                      c.v[1].data(), c.v[2].data(), c.v[3].data(), c.v[4].data(), c.v[5].data());
  return set;
}

TEST_F(GCPTest, TransformFitsOrderOneByDefaultAndFollowsItsSet) {
  Classic c = AffinePoints(8);
  SetPtr points = SetOf(c);
  TransformPtr t(new TYRNGCPTransform(nullptr, "GCPTransform"));
  t->SetGCPs(points.get());
  rendertest::EventLog log;
  // Watching starts after SetGCPs, so the single 711 event is not one raised by setting the
  // points.
  log.Watch(t.get());
  double x[1] = {10}, y[1] = {20};
  ASSERT_EQ(t->RasterToGeoref(x, y, nullptr, 1), 1);
  EXPECT_EQ(t->GetAlgorithm(), 1);
  EXPECT_EQ(log.Count("GCPTransform:711"), 1);
  // The sums are 430340 and 3729410. Coordinates are converted in place, so the inverse call below
  // starts from these results and must return to 10, 20.
  EXPECT_NEAR(x[0], 430000 + 300 + 40, 1e-6);
  EXPECT_NEAR(y[0], 3730000 - 600 + 10, 1e-6);
  ASSERT_EQ(t->GeorefToRaster(x, y, nullptr, 1), 1);
  EXPECT_NEAR(x[0], 10, 1e-6);
  EXPECT_NEAR(y[0], 20, 1e-6);

  // Moving every point moves the model: the fit is not kept past a change.
  TYRNGCPSet* own = t->GetGCPSetRef();
  // The edits go to the set the transform itself returns. With 1000 added to each geo x, the
  // result must move from 430340 to 431340; a fit kept from before would still give the old value.
  for (int i = 0; i < own->GetNumGCPs(); ++i) {
    TYRNGCP p(*own->GetGCPRef(i));
    p.geoX += 1000;
    own->SetGCP(i, &p);
  }
  x[0] = 10, y[0] = 20;
  t->RasterToGeoref(x, y, nullptr, 1);
  EXPECT_NEAR(x[0], 431340, 1e-6);

  // A thin plate spline reproduces purely affine points, so the expected value stays the same;
  // only the tolerance is wider.
  t->SetAlgorithm(TYRNGCPTransform::kThinPlate);
  x[0] = 10, y[0] = 20;
  ASSERT_EQ(t->RasterToGeoref(x, y, nullptr, 1), 1);
  EXPECT_NEAR(x[0], 431340, 1e-4);

  // Equal results from the copy show that it carries the shifted points as well as the chosen
  // algorithm.
  TransformPtr copy(static_cast<TYRNGCPTransform*>(t->Duplicate(nullptr, "Copy")));
  EXPECT_EQ(copy->IsEqual(t.get()), 1);
  x[0] = 10, y[0] = 20;
  copy->RasterToGeoref(x, y, nullptr, 1);
  EXPECT_NEAR(x[0], 431340, 1e-4);
}

TEST_F(GCPTest, TransformWithoutUsablePointsMarksEveryCoordinate) {
  Classic c;
  // Both ids are negative, so the set holds two points but none that the fit may use. The call
  // returns 0 and overwrites each input with -12345.
  c.Add(-1, 1, 2, 3, 4);
  c.Add(-5, 2, 3, 4, 5);
  SetPtr points = SetOf(c);
  TransformPtr t(new TYRNGCPTransform(nullptr, "GCPTransform"));
  t->SetGCPs(points.get());
  double x[2] = {1, 2}, y[2] = {3, 4};
  EXPECT_EQ(t->RasterToGeoref(x, y, nullptr, 2), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(x[i], -12345.0);
    EXPECT_EQ(y[i], -12345.0);
  }
  // This transform was never given a set, and it fails with 0 in the same way.
  TransformPtr empty(new TYRNGCPTransform(nullptr, "Empty"));
  EXPECT_EQ(empty->GeorefToRaster(x, y, nullptr, 2), 0);
}

// ---- the file-level reference ----

TEST_F(GCPTest, FileReferenceInstallsTheGCPModelInTheGeoref) {
  gNext.segments[2] = AffinePoints(6);
  // The reference names no file before the slash, so segment 2 is looked up in the file that holds
  // the metadata.
  gNext.metadata[{1, 0}] = {"GEOREF_GCP_REF: gdb:/{GCP:2}"};
  FILE* fp = Open("GCPT:ref");
  TYRNGeoref* georef = fp2TYRNFile(fp)->GetGeorefRef();
  ASSERT_NE(georef, nullptr);
  ASSERT_NE(georef->GetMathModelRef(), nullptr);
  EXPECT_TRUE(georef->GetMathModelRef()->IsA("TYRNGCPTransform"));
  double x, y;
  ASSERT_EQ(georef->RasterToGeoref(10.0, 20.0, &x, &y), 1);
  EXPECT_NEAR(x, 430340, 1e-6) << "through the GCPs, not the placement";
  EXPECT_NEAR(y, 3729410, 1e-6);
}

TEST_F(GCPTest, BadFileReferencesWarnAndInstallNothing) {
  struct Case {
    const char* reference;
    const char* warning;
  } cases[] = {
      {"GEOREF_GCP_REF: gdb:GCPT:missing/{GCP:2}", "Could not find referenced file: "},
      {"GEOREF_GCP_REF: gdb:/{GCP:7}", "Segment number 7 is not a GCP segment"},
  };
  for (const Case& c : cases) {
    // Start from fresh data, so nothing from the previous case remains.
    gNext = GcpData();
    gNext.segments[2] = AffinePoints(6);
    gNext.metadata[{1, 0}] = {c.reference};
    FILE* fp = Open("GCPT:bad");
    WarningCapture warnings;
    // A reference that cannot be followed costs only the model: the georef is still returned, with
    // a warning and a null math model.
    TYRNGeoref* georef = fp2TYRNFile(fp)->GetGeorefRef();
    ASSERT_NE(georef, nullptr) << c.reference << " " << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(georef->GetMathModelRef(), nullptr) << c.reference;
    EXPECT_NE(warnings.Text().find(c.warning), std::string::npos) << warnings.Text();
    GDBClose(fp);
  }
}

// ---- a native file ----

// The native driver's GCP segment behind the layer: points read, a change
// written at once, and the file-level reference followed to the segment.
// The native driver starts the runtime on first use, so this runs in a
// process of its own.
TEST_F(GCPTest, NativeSegmentIsReadWrittenAndReferenced) {
  IN_FRESH_PROCESS([] {
    IDBRegister();
    TYRNInstallDataAccessHooks();
    TYRNInstallGCPHooks();
    IMPFatal(0);
    TempDir dir;
    const std::string path = dir.file("g.zyq");
    FILE* fp = IDBCreate(path.c_str(), 100, 80, 1, 0, 0, 0, "");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    const int segment = IDBSegCreate(fp, "GCP", "", GDB_SEG_GCP, 0);
    Classic c = AffinePoints(6);
    char raster[20] = "PIXEL", geo[20] = "UTM 11 S E000", rasterElev[20] = "", geoElev[20] = "";
    int count = c.Count();
    ASSERT_EQ(IDBGcpIO(fp, 1, 0, segment, &count, raster, geo, rasterElev, geoElev, c.ids.data(), c.v[0].data(),
                       c.v[1].data(), c.v[2].data(), c.v[3].data(), c.v[4].data(), c.v[5].data()),
              0);
    // Closed and reopened so that the layer reads what was stored in the file; "r+" because the
    // test goes on to change it.
    IDBClose(fp);

    fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(GDB_SEG_GCP, segment);
    ASSERT_TRUE(layer && layer->IsA("TYRNGCPLayer"));
    TYRNGCPSet* set = static_cast<TYRNGCPLayer*>(layer)->GetGCPSetRef();
    ASSERT_EQ(set->GetNumGCPs(), 6);
    EXPECT_STREQ(set->GetGCPRef(5)->id, "6");
    EXPECT_EQ(set->GetGCPRef(2)->geoX, c.v[3][2]);
    // No hold is set on this layer, so the removal is written without a Commit.
    set->RemoveGCP(0);
    char ref[64];
    std::snprintf(ref, sizeof ref, "gdb:/{GCP:%d}", segment);
    GDBSetMetaDataEntry(fp, 1, 0, "GEOREF_GCP_REF", ref);
    GDBClose(fp);

    // Reopened read-only: the metadata reference and the shortened segment must both come from the
    // file.
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    TYRNGeoref* georef = fp2TYRNFile(fp)->GetGeorefRef();
    ASSERT_TRUE(georef && georef->GetMathModelRef()) << "the reference was stored and followed";
    double x, y;
    ASSERT_EQ(georef->RasterToGeoref(10.0, 20.0, &x, &y), 1);
    // The five remaining points lie on the same affine model, so removing one does not change the
    // result.
    EXPECT_NEAR(x, 430340, 1e-6);
    TYRNGCPSet* reread = static_cast<TYRNGCPLayer*>(fp2TYRNFile(fp)->GetLayerRef(GDB_SEG_GCP, segment))->GetGCPSetRef();
    EXPECT_EQ(reread->GetNumGCPs(), 5) << "the removal was written";
    GDBClose(fp);
  });
}

}  // namespace

}  // namespace tyrngcp_test
