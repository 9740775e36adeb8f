/*
 * Drives a map area through its public calls and compares the answers with worked numbers, from
 * defaults, refused values and events to saved trees, paper and ground geometry, layer fitting and
 * undo. The fixture puts a fresh application in place for each test and afterwards destroys what
 * the test listed as owned; an area adopted by a map is left to that map. Much of the geometry
 * starts from one metric area in which 1 mm of paper stands for 10 m of ground. Layer and surround
 * work goes through hooks that a test installs and the fixture removes, and queued events reach a
 * log after Pump has run.
 */
#include "cv/mapmodel/maparea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/clippolygon.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "testsupport.h"

namespace maparea_test {

namespace {

// A writable array, because argv elements are plain char pointers and a string literal may not be
// bound to one. The null after it ends the list as main's argv does, so the count passed along is
// 1.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// Also keeps the shifts of the anchor moves.
struct AreaEventLog : ModelEventLog {
  // A flat list with two entries per move, DeltaX before DeltaY: one move by (3, -4) leaves {3,
  // -4}, and a second move would add entries three and four.
  std::vector<double> moves;
  void Seen(XOMEvent* event) override {
    // The code has to be checked before the casts below: static_cast does no check at run time,
    // and other watched events have no DeltaX to read.
    if (event->GetCode() != ANCMovedEvent::Code) return;
    moves.push_back(static_cast<ANCMovedEvent*>(event)->DeltaX);
    moves.push_back(static_cast<ANCMovedEvent*>(event)->DeltaY);
  }
};

// Builds a projection record from its text name, with offset 0 and pixel size 1 in both
// directions, so that only the name makes a difference between callers.
ProjInfo_t Projection(const char* geosys) {
  ProjInfo_t p;
  Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
  return p;
}

// A failure is reported at a line in this helper, not at the caller's, so the text in what is the
// way to tell which rectangle was wrong. EXPECT rather than ASSERT lets all four edges report in
// one run.
void ExpectRect(const ANCRect& r, double x0, double y0, double x1, double y1, const char* what) {
  EXPECT_NEAR(r.x0, x0, 1e-6) << what;
  EXPECT_NEAR(r.y0, y0, 1e-6) << what;
  EXPECT_NEAR(r.x1, x1, 1e-6) << what;
  EXPECT_NEAR(r.y1, y1, 1e-6) << what;
}

class MapAreaTest : public ::testing::Test {
 protected:
  // The former application is kept because SetTKVApp replaces a process-wide pointer, which
  // TearDown has to put back for the next test.
  void SetUp() override {
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
  }
  void TearDown() override {
    // The order matters. Hooks go first, so the destruction below runs without a test's
    // replacements; Pump then delivers what the destruction queued while the application is still
    // installed; the application itself goes last.
    TYRNSetMapAreaHooks(nullptr);
    for (TYRNObject* object : owned) object->DestroyNow();
    Pump();
    SetTKVApp(formerApp);
    app->DestroyNow();
  }
  TYRNMap* NewMap() {
    auto* map = new TYRNMap(nullptr, "Map");
    // A map has no parent here, so nothing else would destroy it. Listing it in owned also covers
    // the areas it adopts.
    owned.push_back(map);
    return map;
  }
  // Metres, scale 10000, ground (0, 0, 2000, 1000) at (10, 20) on the
  // paper, under a map.
  TYRNMapArea* MetricArea(TYRNMap* map) {
    // Not listed in owned, since the map adopts it on the next line. On paper the ground measures
    // 2000 m x 1000 / 10000 = 200 mm by 100 mm, which gives the paper rectangle (10, 20, 210, 120)
    // used throughout the tests.
    auto* area = new TYRNMapArea(map, 10, 20, 0, 0, 0, 0, 2000, 1000, 10000, "Metric", 1);
    map->AdoptArea(area);
    return area;
  }
  TYRNMapArea* BareArea() {
    // An area without a map, so the test must destroy it itself through owned. It starts with no
    // ground, paper or scale set, which the tests of defaults and refused values depend on.
    auto* area = new TYRNMapArea();
    owned.push_back(area);
    return area;
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  std::vector<TYRNObject*> owned;
};

// ------------------------------------------------------------------ areas

TEST_F(MapAreaTest, ABareAreaHasTheDefaults) {
  TYRNMapArea* first = BareArea();
  TYRNMapArea* second = BareArea();
  // Only the difference is checked, since the number itself depends on how many areas earlier
  // tests in the same process have made. The name check below likewise builds its text from the
  // number read back.
  EXPECT_EQ(second->GetAreaId(), first->GetAreaId() + 1) << "numbers come from one counter";
  const std::string name = "Area_" + std::to_string(second->GetAreaId());
  EXPECT_STREQ(second->GetNameRef(), name.c_str());
  EXPECT_STREQ(second->GetClassName(), "TYRNMapArea");
  EXPECT_TRUE(second->IsA("TYRNUndo"));
  EXPECT_EQ(second->GetPriority(), 0);
  EXPECT_EQ(second->GetScale(), 0.0);
  EXPECT_EQ(second->GetScaleFactor(), 1.0);
  EXPECT_EQ(second->GetUnitsIndex(), 2);
  EXPECT_EQ(second->GetUnitsFactor(), 1000.0);
  EXPECT_EQ(second->IsUserVisible(), 1);
  EXPECT_EQ(second->IsGroundInitialised(), 0);
  EXPECT_EQ(second->IsPaperInitialised(), 0);
  EXPECT_EQ(second->IsScaleInitialised(), 0);
  EXPECT_EQ(second->GetKeepScale(), 1) << "no AutomaticResize preference";
  EXPECT_STREQ(second->GetDescription(), "@TYRNMapArea-DefaultAreaName:Default Area Name");
  ASSERT_NE(second->GetGeorefRef(), nullptr);
  EXPECT_STREQ(second->GetGeorefRef()->GetNameRef(), "GeorefRegion");
  ExpectRect(second->GetGroundRect(), 0, 0, 1, 1, "unit ground");
  // The caller owns the returned list and has to release it. Eleven labels leave room for indices
  // 0 to 10, and 10 is the highest index the projection tests expect.
  StringList labels = TYRNMapArea::GetUnitsLabels();
  EXPECT_EQ(CountStringList(labels), 11);
  DestroyStringList(labels);
}

TEST_F(MapAreaTest, SettersRefuseInvalidAndUnchangedValues) {
  TYRNMapArea* area = BareArea();
  AreaEventLog log;
  // Every event that the setters below could send is watched, so that a refused or unchanged value
  // that still announced itself would show up in the log.
  for (int code :
       std::vector<int>{ANCMovedEvent::Code, ANCRescaledEvent::Code, AREScaleFactorModifiedEvent::Code,
                        JPriorityChangedEvent::Code, JDescriptionChangedEvent::Code, MAPAreaBorderChangedEvent::Code})
    log.Watch(area, code);
  // Priorities run from 0 to 32000. A value outside is refused with 0, while setting the current
  // value counts as success with 1 but sends no event, so the return value alone does not tell
  // whether anything changed.
  EXPECT_EQ(area->SetPriority(32001), 0);
  EXPECT_EQ(area->SetPriority(-1), 0);
  EXPECT_EQ(area->SetPriority(0), 1) << "the current value";
  EXPECT_EQ(area->GetPriority(), 0);
  // Negative and infinite scales and a zero factor are ignored. A factor that differs by 1e-12
  // counts as the same value, so rounding noise does not trigger an event.
  area->SetScale(-1);
  area->SetScale(std::numeric_limits<double>::infinity());
  area->SetScaleFactor(0);
  area->SetScaleFactor(1.0 + 1e-12);
  EXPECT_EQ(area->GetScale(), 0.0);
  EXPECT_EQ(area->GetScaleFactor(), 1.0);
  area->SetPaperOrigin(0, 0);
  EXPECT_EQ(area->IsPaperInitialised(), 1) << "set even when nothing moved";
  area->ShowBorder(0);
  EXPECT_EQ(area->SetDescription("@TYRNMapArea-DefaultAreaName:Default Area Name"), 0);
  EXPECT_TRUE(log.codes.empty());

  // 32000 is the top of the range and still accepted. From here on each call makes a real change,
  // so the log must hold exactly three codes in the order of the calls. The move is reported as
  // the difference from the former origin (0, 0).
  EXPECT_EQ(area->SetPriority(32000), 1);
  area->SetPaperOrigin(3, -4);
  area->ShowBorder(1);
  EXPECT_EQ((std::vector<int>{JPriorityChangedEvent::Code, ANCMovedEvent::Code, MAPAreaBorderChangedEvent::Code}),
            log.codes);
  EXPECT_EQ((std::vector<double>{3, -4}), log.moves);
}

TEST_F(MapAreaTest, UnitsFollowTheProjection) {
  // units is the code in the projection record, index the area's own unit number, and factor the
  // millimetres in one ground unit, so metres give 1000. The code -1 has no unit of its own and
  // falls back to the answer for metres, index 2.
  struct Case {
    int32_t units;
    int32_t index;
    double factor;
  } cases[] = {{1, 8, 304.800609601}, {5, 9, 304.8}, {4, 10, 111200000.0}, {2, 2, 1000.0}, {-1, 2, 1000.0}};
  TYRNMapArea* area = BareArea();
  for (const Case& c : cases) {
    ProjInfo_t p = Projection("METER");
    p.flags = 0;  // neither half to convert: the units code stands as given
    p.gctp_units = c.units;
    EXPECT_EQ(area->SetProjection(&p), c.index) << c.units;
    EXPECT_EQ(area->GetUnitsFactor(), c.factor) << c.units;
  }
  // Without a projection the answer is 0, which differs from the fallback index 2 that an unknown
  // units code gets.
  EXPECT_EQ(area->SetProjection(nullptr), 0);
}

TEST_F(MapAreaTest, ChangesReachTheMapOncePerBurst) {
  TYRNMap* map = NewMap();
  TYRNMapArea* area = MetricArea(map);
  // Making and adopting the area may queue changes of its own. They are delivered before the log
  // starts, so the count below covers only the four calls that follow.
  Pump();
  AreaEventLog log;
  log.Watch(area, JMapChangedEvent::Code, EvNormal);
  area->SetScale(5000);
  area->SetPaperOrigin(1, 1);
  area->SetScaleFactor(2);
  // The fourth change of the burst. Scale, origin, factor and move each ask for the map to be
  // told, yet a single event is waiting when Pump runs.
  area->MoveBy(1, 0, 0, 1);
  EXPECT_TRUE(log.codes.empty()) << "queued, not immediate";
  Pump();
  EXPECT_EQ(log.Count(JMapChangedEvent::Code), 1);

  TYRNMapArea* alone = BareArea();
  AreaEventLog quiet;
  quiet.Watch(alone, JMapChangedEvent::Code, EvNormal);
  alone->SetScale(5000);
  Pump();
  EXPECT_TRUE(quiet.codes.empty()) << "an area without a map relays nothing";
}

TEST_F(MapAreaTest, ASurroundIsCreatedOnceAndForgottenWhenDestroyed) {
  // Static because the hook is a plain function pointer, so the lambda may not capture a local.
  // The explicit reset matters when the test is repeated in one process, as the initialiser runs
  // only once.
  static int made = 0;
  made = 0;
  TYRNMapAreaHooks seams{};
  seams.createSurround = [](TYRNMapArea* area, const char* name, int32_t) -> TYRNObject* {
    ++made;
    return new TYRNObject(area, name);
  };
  TYRNSetMapAreaHooks(&seams);
  TYRNMapArea* area = BareArea();
  // The warning is written to the trace only with debugging on for this class, so the level is
  // raised here and put back to 0 further down to keep later tests quiet.
  GetTYRNRegistry()->SetDebugMode("TYRNMapArea", 1);
  TraceCapture trace(1);
  // A null name selects the default name checked below. The second call returns the same object
  // whatever name it is given, and the hook's count of 1 proves that no other object was made and
  // dropped.
  TYRNObject* first = area->CreateNewSurround(nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetNameRef(), "@Surround:Surround");
  EXPECT_EQ(trace.text().find("Warning: Attempting"), std::string::npos);
  EXPECT_EQ(area->CreateNewSurround("Other", 0), first);
  EXPECT_EQ(made, 1);
  EXPECT_NE(trace.text().find("Warning: Attempting to create a surround on an area that already has one.\n"),
            std::string::npos);
  GetTYRNRegistry()->SetDebugMode("TYRNMapArea", 0);
  // The area keeps a plain reference to its surround. It must be cleared when the surround is
  // destroyed from outside, or GetSurround would hand out a dead object.
  first->DestroyNow();
  EXPECT_EQ(area->GetSurround(), nullptr);
}

// ---------------------------------------------------------- serialization

class MapAreaTreeTest : public MapAreaTest {
 protected:
  // The area that the registry builds from the tree under a new map.
  TYRNMapArea* Restore(PTNSubTree* tree) {
    // Each call makes its own map, so restored areas do not influence each other, and the map
    // takes the area away in TearDown. The tree is deleted here, so a caller must not touch it
    // afterwards. A failed restore comes back as null, which callers have to check.
    TYRNMap* map = NewMap();
    TYRNObject* made = TYRNMapArea::CreateFromTree(map, "Restored", tree);
    delete tree;
    return static_cast<TYRNMapArea*>(made);
  }
};

TEST_F(MapAreaTreeTest, SerializeAndRestoreRoundTrip) {
  auto* tree = new PTNSubTree("InstanceInfo");
  tree->AddChild(new PTNDouble("PapPosition_x", 12.5));
  tree->AddChild(new PTNDouble("PapPosition_y", 7));
  tree->AddChild(new PTNString("Description", "Harbour"));
  tree->AddChild(new PTNDouble("GeoScale", 25000));
  tree->AddChild(new PTNDouble("ScaleFactor", 2));
  tree->AddChild(new PTNInteger("Priority", 3));
  tree->AddChild(new PTNInteger("UserVisible", 0));
  tree->AddChild(new PTNInteger("ShowBorder", 1));
  tree->AddChild(new PTNInteger("KeepScale", 0));
  tree->AddChild(new PTNInteger("IsClippingEnable", 1));
  tree->AddChild(new PTNDouble("GeoRange_XMin", 100));
  tree->AddChild(new PTNDouble("GeoRange_YMin", 200));
  tree->AddChild(new PTNDouble("GeoRange_XMax", 300));
  tree->AddChild(new PTNDouble("GeoRange_YMax", 500));
  // The key is spelled CountourCount and must stay so, as it is looked up by that text. Vertices
  // are stored under contour-vertex: 0-1 is the second vertex of the first contour, written as x
  // and y in one string. HoleCount-1 set to 1 goes with the second contour.
  tree->AddChild(new PTNInteger("CountourCount", 2));
  tree->AddChild(new PTNInteger("VerticesCount-0", 2));
  tree->AddChild(new PTNInteger("HoleCount-0", 0));
  tree->AddChild(new PTNString("0-0", "1.5 2.5"));
  tree->AddChild(new PTNString("0-1", "3.5 4.5"));
  tree->AddChild(new PTNInteger("VerticesCount-1", 1));
  tree->AddChild(new PTNInteger("HoleCount-1", 1));
  tree->AddChild(new PTNString("1-0", "-1 -2"));
  TYRNMapArea* area = Restore(tree);
  ASSERT_NE(area, nullptr);
  EXPECT_STREQ(area->GetNameRef(), "Restored");
  EXPECT_STREQ(area->GetDescription(), "Harbour");
  EXPECT_EQ(area->GetScale(), 25000);
  EXPECT_EQ(area->GetScaleFactor(), 2);
  EXPECT_EQ(area->GetPriority(), 3);
  EXPECT_EQ(area->IsUserVisible(), 0);
  EXPECT_EQ(area->IsBorderShown(), 1);
  EXPECT_EQ(area->GetKeepScale(), 0);
  EXPECT_EQ(area->IsClippingEnable(), 1);
  EXPECT_EQ(area->GetClipMode(), 1);
  ExpectRect(area->GetGroundRect(), 100, 200, 300, 500, "ground");

  PTNSubTree out("InstanceInfo");
  // The saved form is not a copy of the input: Rotation is written although the tree above had
  // none, and the four GeoRange keys are not among those written.
  ASSERT_EQ(area->Serialize(&out), 1);
  const char* keys[] = {"PapPosition_x",
                        "PapPosition_y",
                        "Description",
                        "GeoScale",
                        "ScaleFactor",
                        "Priority",
                        "Rotation",
                        "UserVisible",
                        "ShowBorder",
                        "KeepScale",
                        "IsClippingEnable",
                        "CountourCount",
                        "VerticesCount-0",
                        "HoleCount-0",
                        "0-0",
                        "0-1",
                        "VerticesCount-1",
                        "HoleCount-1",
                        "1-0"};
  // The count is asserted first, because the loop below indexes the children up to the number of
  // expected keys. The names are compared position by position, so the order of writing is checked
  // too.
  ASSERT_EQ(out.GetChildren().GetCount(), static_cast<int>(sizeof keys / sizeof keys[0]));
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
    EXPECT_STREQ(static_cast<XOMParseTreeNode*>(out.GetChildren()[i])->GetName(), keys[i]);
  EXPECT_EQ(out.GetChildAsDouble("PapPosition_x"), 12.5);
  // A vertex that was read from "-1 -2" is written with fifteen decimals and padded numbers, so
  // the text changes although the values do not. Comparing the string pins this format.
  EXPECT_STREQ(out.GetChildAsString("1-0"), "  -1.000000000000000e+00   -2.000000000000000e+00");
  EXPECT_EQ(out.GetChildAsInteger("HoleCount-1"), 1);
  EXPECT_EQ(area->Serialize(nullptr), 1);
}

TEST_F(MapAreaTreeTest, RestoringTheCurrentPriorityStillAnnouncesIt) {
  TYRNMap* map = NewMap();
  // Static so that the callback, a lambda without captures, can reach it; the assignment below
  // empties it if the test is run again in the same process.
  static AreaEventLog log;
  log = AreaEventLog{};
  // The area exists only inside the restore: watch it as the map adopts it.
  map->AddCallback(
      MAPAreaAddedEvent::Code,
      [](XOMEvent* event) {
        // The callback is registered as immediate, so it runs during the restore, before the
        // priority is read. A queued one would start watching when the announcement had already
        // gone out.
        auto* m = static_cast<TYRNMap*>(event->GetSource());
        log.Watch(m->FindAreaByIndex(static_cast<MAPAreaAddedEvent*>(event)->AreaId), JPriorityChangedEvent::Code);
      },
      EvImmediate, nullptr, nullptr);
  auto* tree = new PTNSubTree("InstanceInfo");
  // Zero is also the default, so the value does not change. SetPriority with the current value
  // sends nothing, as an earlier test shows, but a restore must send the event once all the same.
  tree->AddChild(new PTNInteger("Priority", 0));
  auto* area = static_cast<TYRNMapArea*>(TYRNMapArea::CreateFromTree(map, "Same", tree));
  delete tree;
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetPriority(), 0);
  EXPECT_EQ(log.Count(JPriorityChangedEvent::Code), 1);
}

TEST_F(MapAreaTreeTest, BadTreesRestoreWithTheDefaults) {
  EXPECT_EQ(TYRNMapArea::CreateFromTree(nullptr, "x", nullptr), nullptr);
  struct Case {
    const char* what;
    void (*fill)(PTNSubTree*);
    // The highest number of contours the restored clip polygon may have, or -1 where there must be
    // no clip polygon at all.
    int clipContours;
  } cases[] = {
      {"three of the four ground keys",
       [](PTNSubTree* t) {
         // GeoRange_YMax is left out. The ground is taken only when all four edges can be read, so
         // three valid numbers still leave the unit square from 0 to 1.
         t->AddChild(new PTNDouble("GeoRange_XMin", 5));
         t->AddChild(new PTNDouble("GeoRange_YMin", 5));
         t->AddChild(new PTNDouble("GeoRange_XMax", 50));
       },
       -1},
      {"wrong-typed keys",
       [](PTNSubTree* t) {
         // Numbers given as text, and text given as a number, count as absent rather than being
         // converted: Priority "7" leaves 0. One mistyped edge, GeoRange_XMin, again voids the
         // whole ground rectangle.
         t->AddChild(new PTNString("GeoScale", "big"));
         t->AddChild(new PTNString("Priority", "7"));
         t->AddChild(new PTNInteger("Description", 4));
         t->AddChild(new PTNString("GeoRange_XMin", "1"));
         t->AddChild(new PTNDouble("GeoRange_YMin", 1));
         t->AddChild(new PTNDouble("GeoRange_XMax", 9));
         t->AddChild(new PTNDouble("GeoRange_YMax", 9));
       },
       -1},
      {"a huge contour count",
       [](PTNSubTree* t) {
         // The counts come from the tree and may not be believed: reserving two billion contours
         // would exhaust memory. The result may hold at most three contours with at most three
         // vertices each.
         t->AddChild(new PTNInteger("CountourCount", 2000000000));
         t->AddChild(new PTNInteger("VerticesCount-0", 2000000000));
       },
       3},
      {"negative counts",
       [](PTNSubTree* t) {
         t->AddChild(new PTNInteger("CountourCount", 1));
         t->AddChild(new PTNInteger("VerticesCount-0", -5));
       },
       1},
      {"missing vertices and wrong-typed vertex",
       [](PTNSubTree* t) {
         // Two vertices are announced, but 0-0 is an integer instead of text and 0-1 does not
         // exist. The restore has to get past both and still deliver an area.
         t->AddChild(new PTNInteger("CountourCount", 1));
         t->AddChild(new PTNInteger("VerticesCount-0", 2));
         t->AddChild(new PTNInteger("0-0", 3));
       },
       1},
  };
  for (const Case& c : cases) {
    auto* tree = new PTNSubTree("InstanceInfo");
    c.fill(tree);
    TYRNMapArea* area = Restore(tree);
    ASSERT_NE(area, nullptr) << c.what;
    ExpectRect(area->GetGroundRect(), 0, 0, 1, 1, c.what);
    EXPECT_EQ(area->GetScale(), 0.0) << c.what;
    EXPECT_EQ(area->GetPriority(), 0) << c.what;
    EXPECT_STREQ(area->GetDescription(), "@TYRNMapArea-DefaultAreaName:Default Area Name") << c.what;
    if (c.clipContours < 0) {
      EXPECT_EQ(area->GetClipPolygon(), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(area->GetClipPolygon(), nullptr) << c.what;
    EXPECT_LE(area->GetClipPolygon()->count, c.clipContours) << c.what;
    for (int i = 0; i < area->GetClipPolygon()->count; ++i)
      EXPECT_LE(area->GetClipPolygon()->contours[i].count, 3) << c.what;
  }
}

TEST_F(MapAreaTreeTest, TheDeserializedGeorefReplacesTheHiddenOne) {
  TYRNMap* map = NewMap();
  TYRNMapArea* source = MetricArea(map);
  ProjInfo_t utm = Projection("UTM 11 D000");
  // The projection is changed from its initial state so that the copy can show that it came
  // through the tree and is not simply a default.
  source->SetProjection(&utm);
  PTNSubTree* tree = source->SerializeTree();
  ASSERT_NE(tree, nullptr);
  TYRNObject* copy = GetTYRNRegistry()->RecreateSerializedObjects(tree, map);
  delete tree;
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->IsA("TYRNMapArea"));
  auto* area = static_cast<TYRNMapArea*>(copy);
  // A restored area must end with one georeferencing. The placeholder child has to be gone, and
  // the area's reference has to point at the child named GeorefRegion, not at the one that was
  // removed.
  EXPECT_EQ(area->GetNamedChild("HiddenGeoref"), nullptr);
  ASSERT_NE(area->GetGeorefRef(), nullptr);
  EXPECT_EQ(static_cast<TYRNObject*>(area->GetGeorefRef()), area->GetNamedChild("GeorefRegion"));
  EXPECT_EQ(area->IsGroundInitialised(), 1);
  ExpectRect(area->GetGroundRect(), 0, 0, 2000, 1000, "ground");
  ExpectRect(area->GetPaperRect(), 10, 20, 210, 120, "paper");
  EXPECT_EQ(std::string(area->GetProjectionString()).substr(0, 3), "UTM");
}

// --------------------------------------------------------------- geometry

TEST_F(MapAreaTest, PaperFollowsGroundAndScale) {
  TYRNMap* map = NewMap();
  TYRNMapArea* area = MetricArea(map);
  ExpectRect(area->GetPaperRect(), 10, 20, 210, 120, "metres at 1:10000");
  double w = 0, h = 0;
  area->GetPaperSize(&w, nullptr);
  area->GetPaperSize(nullptr, &h);
  EXPECT_NEAR(w, 200, 1e-9);
  EXPECT_NEAR(h, 100, 1e-9);

  // The paper rectangle keeps its size and moves 10 mm to the right. At 1:10000 that is 10 x 10000
  // / 1000 = 100 m, so the ground's x edges go from 0 and 2000 to 100 and 2100 while the scale
  // stays.
  area->SetPaperExtents(20, 20, 220, 120);
  ExpectRect(area->GetGroundRect(), 100, 0, 2100, 1000, "ground moves with the paper");
  EXPECT_EQ(area->GetScale(), 10000);

  EXPECT_EQ(area->PaperToGround(10), 100);
  EXPECT_EQ(area->GroundToPaper(100), 10);
  // The right edge now lies at 220. A point 5e-10 beyond it still counts as inside, which absorbs
  // rounding; 0.1 beyond it does not.
  const double inside[3] = {220 + 5e-10, 120, 0};
  const double outside[3] = {220.1, 120, 0};
  EXPECT_EQ(area->ContainsPaperPoint(inside), 1);
  EXPECT_EQ(area->ContainsPaperPoint(outside), 0);
  EXPECT_EQ(area->ContainsPaperPoint(nullptr), 0);
}

TEST_F(MapAreaTest, NewGroundExtentsRescaleOrResize) {
  // Doubling the ground width to 4000 m has two outcomes. With the paper held, 4000 x 1000 / 200
  // gives scale 20000, and the height shrinks to 1000 x 1000 / 20000 = 50 mm, so y ends at 70.
  // With the scale held, the paper grows to 400 mm and x ends at 410, which also widens the map.
  struct Case {
    bool keepScale;
    double scale;
    double paper[4];
    double mapWidth;
  } cases[] = {{false, 20000, {10, 20, 210, 70}, 215.9}, {true, 10000, {10, 20, 410, 120}, 410}};
  for (const Case& c : cases) {
    TYRNMap* map = NewMap();
    TYRNMapArea* area = MetricArea(map);
    if (!c.keepScale) area->SetPaperConstant();
    AreaEventLog log;
    log.Watch(area, ANCResizedEvent::Code);
    log.Watch(area, ANCRescaledEvent::Code);
    area->SetGroundExtents(0, 0, 4000, 1000);
    EXPECT_EQ(area->GetScale(), c.scale) << c.keepScale;
    ExpectRect(area->GetPaperRect(), c.paper[0], c.paper[1], c.paper[2], c.paper[3], c.keepScale ? "keep" : "follow");
    TYRNPaperRect paper;
    map->GetPaperRect(&paper);
    EXPECT_NEAR(paper.width, c.mapWidth, 1e-9) << c.keepScale;
    const int expected =
        c.keepScale ? static_cast<int>(ANCResizedEvent::Code) : static_cast<int>(ANCRescaledEvent::Code);
    EXPECT_EQ(log.codes, std::vector<int>{expected});
  }
}

TEST_F(MapAreaTest, DegreesTakeTheYScale) {
  TYRNMap* map = NewMap();
  auto* area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 1, 1, 1000000, "Deg", 1);
  map->AdoptArea(area);
  ProjInfo_t longLat = Projection("LONG/LAT D000");
  ASSERT_EQ(area->SetProjection(&longLat), 10);
  area->SetPaperConstant();
  // Read before the ground changes, because the expected scale is worked out from this paper
  // height: one degree of y in millimetres divided by the height. The ground is then made four
  // degrees wide and one high, so the two directions disagree.
  const ANCRect p = area->GetPaperRect();
  area->SetGroundExtents(0, 0, 4, 1);
  // x alone would ask for four times the scale; degrees follow y.
  EXPECT_NEAR(area->GetScale(), 111200000.0 * 1 / (p.y1 - p.y0), 1e-6);
}

TEST_F(MapAreaTest, ZeroPaperOrRectangleGivesNoScale) {
  TYRNMap* map = NewMap();
  TYRNMapArea* area = MetricArea(map);
  area->SetPaperConstant();
  // A rectangle without width or height would lead to a division by zero or an empty ground, so
  // both this call and the flat ground below must leave everything as it was.
  area->SetPaperExtents(10, 20, 10, 20);  // would leave no ground at all
  area->SetGroundExtents(0, 0, 4000, 0);
  ExpectRect(area->GetGroundRect(), 0, 0, 2000, 1000, "refused");
  ExpectRect(area->GetPaperRect(), 10, 20, 210, 120, "refused");
  auto* flat = new TYRNMapArea(map, 10, 20, 0, 0, 0, 0, 2000, 1000, 0, "Flat", 1);
  map->AdoptArea(flat);
  flat->SetPaperConstant();
  flat->SetGroundExtents(0, 0, 4000, 1000);
  // With scale 0 the area has no paper size to derive a scale from. The new ground is accepted all
  // the same, and the scale stays 0 instead of becoming infinite.
  EXPECT_EQ(flat->GetScale(), 0.0);
  ExpectRect(flat->GetGroundRect(), 0, 0, 4000, 1000, "the ground still changes");

  TYRNMapArea* other = MetricArea(NewMap());
  const double thin[4] = {30, 40, 30, 90};
  other->ZoomToPaperRect(thin);
  EXPECT_EQ(other->GetScale(), 10000);
  EXPECT_EQ(other->GetScaleFactor(), 1);
  const double rect[4] = {30, 40, 130, 90};
  // The rectangle is 100 mm by 50 mm, half the former size. The same 2000 m now need scale 2000 x
  // 1000 / 100 = 20000, and the factor drops to 0.5 so that the product remains 10000.
  other->ZoomToPaperRect(rect);
  EXPECT_NEAR(other->GetScale(), 20000, 1e-6);
  EXPECT_NEAR(other->GetScale() * other->GetScaleFactor(), 10000, 1e-6) << "scale x factor stays";
  ExpectRect(other->GetPaperRect(), 30, 40, 130, 90, "fills the rectangle");
}

TEST_F(MapAreaTest, PaperAndGroundConvertBothWays) {
  TYRNMapArea* area = MetricArea(NewMap());
  double gx = 0, gy = 0, x = 0, y = 0;
  // Relative to the origin (10, 20) the point lies at (100, 50) mm, and at 10 m per millimetre
  // that is (1000, 500) on the ground.
  EXPECT_EQ(area->PaperToGeoref(110, 70, &gx, &gy), 1);
  EXPECT_NEAR(gx, 1000, 1e-6);
  EXPECT_NEAR(gy, 500, 1e-6);
  EXPECT_EQ(area->PaperToGeoref(9, 70, &gx, &gy), 0) << "left of the area";
  // The tolerance grows with the size of the ground. For a width of 2000 m a point 0.01 m outside
  // is still converted, while 2000 x 1.0001 lies 0.2 m outside and is refused.
  struct Case {
    double gx, gy;
    int answer;
  } cases[] = {
      {2000 + 2000 * 0.000005, 500, 1}, {-2000 * 0.000005, 1000 + 1000 * 0.000005, 1}, {2000 * 1.0001, 500, 0}};
  for (const Case& c : cases) EXPECT_EQ(area->GeorefToPaper(c.gx, c.gy, &x, &y), c.answer) << c.gx << "," << c.gy;
  EXPECT_EQ(area->GeorefToPaper(0, 0, &x, &y), 1);
  EXPECT_NEAR(x, 10, 1e-6);
  EXPECT_NEAR(y, 20, 1e-6);
  // Anchor 4 is the centre and anchor 8 the corner with the largest x and the smallest y, as y
  // grows upwards. Index 9 lies past the last anchor and yields x = 0.
  const ANCPoint centre = area->GetAnchorGroundPoint(4);
  EXPECT_NEAR(centre.x, 1000, 1e-6);
  EXPECT_NEAR(centre.y, 500, 1e-6);
  const ANCPoint lowerRight = area->GetAnchorPaperPoint(8);
  EXPECT_NEAR(lowerRight.x, 210, 1e-6);
  EXPECT_NEAR(lowerRight.y, 20, 1e-6);
  EXPECT_EQ(area->GetAnchorGroundPoint(9).x, 0);
}

TEST_F(MapAreaTest, DisplayScaleKeepsThreeSignificantDigits) {
  struct Case {
    // Values above three digits are rounded, not cut: 123456 becomes 123000, but 1049 becomes
    // 1050. Up to 999 there is nothing to drop and the number comes back as it is.
    double n, answer;
  } cases[] = {{123456, 123000}, {5000, 5000}, {50, 50}, {7, 7}, {999, 999}, {1049, 1050}, {-300, -3}};
  for (const Case& c : cases) EXPECT_EQ(TYRNMapArea::DisplayScaleFromZoom(c.n, 1.0), c.answer) << c.n;

  TYRNMapArea* area = MetricArea(NewMap());
  EXPECT_EQ(area->GetDisplayScale(nullptr, 1), 0) << "no display settings";
}

TEST_F(MapAreaTest, ALayerOfAnotherKindOfProjectionAsksFirst) {
  static std::vector<std::string> asked;
  static int answer = 1;
  asked.clear();
  TYRNMapAreaHooks seams{};
  seams.askWarning = [](const char* name) {
    asked.push_back(name);
    return answer;
  };
  TYRNSetMapAreaHooks(&seams);
  TYRNMapArea* area = MetricArea(NewMap());
  ProjInfo_t utm = Projection("UTM 11 D000");
  area->SetProjection(&utm);
  TYRNGeoref layer(nullptr, "Layer");
  ProjInfo_t pixel = Projection("PIXEL");
  layer.SetProjection(&pixel);
  // The hook's answer decides both results: 1 lets the layer in and sets warned to 1, and 0
  // refuses it and sets warned to 0. warned starts at -1, so an output that was never written
  // would be noticed.
  for (int a : {1, 0}) {
    answer = a;
    asked.clear();
    int warned = -1;
    EXPECT_EQ(area->CheckLayerProjection(&layer, &warned), a);
    EXPECT_EQ(warned, a);
    EXPECT_EQ(asked, std::vector<std::string>{"DDAWARNING_LAYER_HAS_DIFF_PROJECTION_THAN_AREA"});
  }
  TYRNSetMapAreaHooks(nullptr);
  int warned = -1;
  EXPECT_EQ(area->CheckLayerProjection(&layer, &warned), 1) << "without the warnings: go on";
}

// A map layer as the area sees it: a child with a georeferencing.
class FakeLayer : public TYRNObject {
 public:
  FakeLayer(TYRNObject* area, double x0, double y0, double x1, double y1) : TYRNObject(area, "Layer") {
    georef = new TYRNGeoref(this, "Georef");
    ProjInfo_t p = Projection("METER");
    georef->SetProjection(&p);
    georef->SetXYSize(100, 50);
    // The corners are passed as upper left and lower right, so y1 comes before y0. The size of 100
    // by 50 cells differs from that of an area's own georeferencing, which a later check relies
    // on.
    georef->SetULLRCorners(x0, y1, x1, y0);
  }
  const char* GetClassName() const override { return "FakeMapLayer"; }
  TYRNGeoref* georef;
  // Stays at -1 until the hook is called, so a test can tell "never set" from being set to 0. The
  // same goes for displayable.
  int drawable = -1;
  int displayable = -1;
};

TEST_F(MapAreaTest, TheGroundShrinksToTheLayersItHolds) {
  // Classes are related by name in the registry. The name FakeMapLayer matches what FakeLayer
  // answers from GetClassName, and its entry under TYRNMapLayer is what lets the fake pass for a
  // map layer.
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapLayer", "TYRNObject", nullptr);
  GetTYRNRegistry()->RegisterClass(nullptr, "FakeMapLayer", "TYRNMapLayer", nullptr);
  TYRNMapAreaHooks seams{};
  seams.layerGeoref = [](TYRNObject* layer) { return static_cast<FakeLayer*>(layer)->georef; };
  seams.setLayerDrawable = [](TYRNObject* layer, int32_t flag) { static_cast<FakeLayer*>(layer)->drawable = flag; };
  seams.setLayerDisplayable = [](TYRNObject* layer, int32_t flag) {
    static_cast<FakeLayer*>(layer)->displayable = flag;
  };
  TYRNSetMapAreaHooks(&seams);
  TYRNMapArea* area = MetricArea(NewMap());
  // This layer reaches up to y = 3000, beyond the area's 1000, so the fitted ground is the overlap
  // (500, 200, 1500, 1000). The other layer covers the area completely; if it were not passed as
  // the one to ignore, nothing would shrink.
  auto* inside = new FakeLayer(area, 500, 200, 1500, 3000);
  auto* ignored = new FakeLayer(area, -9000, -9000, 9000, 9000);
  AreaEventLog log;
  log.Watch(area, ANCResizedEvent::Code);
  area->FitGroundToLayers(ignored);
  ExpectRect(area->GetGroundRect(), 500, 200, 1500, 1000, "the layers within the area");
  EXPECT_EQ(log.Count(ANCResizedEvent::Code), 1);
  area->FitGroundToLayers(ignored);
  EXPECT_EQ(log.Count(ANCResizedEvent::Code), 1) << "nothing left to shrink";

  double x = 0, y = 0, gx = 0;
  // Converts the layer's corner to paper and back, which must return the starting x. The null in
  // the second call shows that a caller may ask for one coordinate only.
  EXPECT_EQ(area->LayerGeorefToPaper(inside, 1500, 1000, &x, &y), 1);
  EXPECT_EQ(area->PaperToLayerGeoref(x, y, inside, &gx, nullptr), 1);
  EXPECT_NEAR(gx, 1500, 1e-6);
  EXPECT_EQ(area->LayerGeorefToPaper(nullptr, 0, 0, &x, &y), 0);

  area->CheckLayerReprojectable(inside);
  // The check turns drawing on for this layer but must not touch displayable, which is why that
  // field still has its starting value.
  EXPECT_EQ(inside->drawable, 1);
  EXPECT_EQ(inside->displayable, -1);

  // A new area takes the first layer's ground and fits it to its frame in
  // the tighter direction.
  TYRNMap* map = NewMap();
  auto* fresh = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->GetFitToFirstLayer(), 1);
  // Taken before the layer arrives, since adopting it changes the scale. The layer is twice as
  // wide as it is high and the width is the tighter direction, so the frame's width must come out
  // unchanged.
  double frameWidth = 0;
  fresh->GetPaperSize(&frameWidth, nullptr);
  auto* first = new FakeLayer(fresh, 0, 0, 2000, 1000);
  fresh->AdoptLayerGeoref(first);
  ExpectRect(fresh->GetGroundRect(), 0, 0, 2000, 1000, "the whole layer");
  EXPECT_EQ(fresh->GetFitToFirstLayer(), 0);
  double width = 0;
  fresh->GetPaperSize(&width, nullptr);
  EXPECT_NEAR(width, frameWidth, 1e-6);
  EXPECT_STREQ(fresh->GetGeorefRef()->GetNameRef(), "GeorefRegion");
  // The layer's georeferencing has 100 columns. A size of 1 here shows that the area took over the
  // ground but kept its own object.
  EXPECT_EQ(fresh->GetGeorefRef()->GetXSize(), 1);
}

// ------------------------------------------------------------------- undo

class MapAreaUndoTest : public MapAreaTest {
 protected:
  void SetUp() override {
    // The base class must run first, as it installs the application. The manager is shared by the
    // whole process, so its memory use may not start at zero, and the value noted here is the
    // baseline for later comparisons.
    MapAreaTest::SetUp();
    manager = TYRNUndoManager::Get();
    manager->EnableUndo();
    startUsed = manager->GetMemUsed();
  }
  TYRNUndoManager* manager = nullptr;
  int64_t startUsed = 0;
};

TEST_F(MapAreaUndoTest, UndoRestoresTheValueBeforeTheStepAndRedoReplaysIt) {
  TYRNMapArea* area = MetricArea(NewMap());
  manager->StartNewUndoStep("@Test:Scale");
  // Both changes belong to one step. Undo therefore goes straight back to 10000 without stopping
  // at 20000, and redo goes to the last value, 30000.
  area->SetScale(20000);
  area->SetScale(30000);
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_EQ(area->GetScale(), 10000);
  ASSERT_EQ(manager->Redo(), 1);
  EXPECT_EQ(area->GetScale(), 30000);
  ASSERT_EQ(manager->Undo(), 1) << "redo leaves a step to undo";
  EXPECT_EQ(area->GetScale(), 10000);

  manager->StartNewUndoStep("@Test:Same");
  area->SetScale(10000);
  area->SetPriority(area->GetPriority());
  area->SetDescription(area->GetDescription());
  ASSERT_EQ(manager->Undo(), 1);  // the step of the same values: nothing in it
  EXPECT_EQ(area->GetScale(), 10000);
}

TEST_F(MapAreaUndoTest, EveryKindReplaysWithItsTrace) {
  TYRNMapArea* area = MetricArea(NewMap());
  // Set before the step begins, so that undoing the step has a known text to return to that is not
  // the default.
  area->SetDescription("Before");
  manager->StartNewUndoStep("@Test:All");
  area->SetPaperOrigin(15, 25);
  area->SetPaperExtents(15, 25, 115, 75);
  area->SetGroundExtents(0, 0, 3000, 1500);
  area->SetDescription("After");
  area->SetScale(50000);
  area->SetScaleFactor(3);
  area->SetPriority(9);
  area->SetPaperConstant();
  area->ShowBorder(1);
  GetTYRNRegistry()->SetDebugMode("TYRNMapArea", 3);
  {
    TraceCapture trace(3);
    // One undo call takes back all nine setters, each with a line of its own in the trace. The
    // search ignores the order of the lines; the value checks below show that the combined result
    // is the starting state.
    ASSERT_EQ(manager->Undo(), 1);
    for (const char* line :
         {"<Undoing Area::SetPaperPosition()> \n", "<Undoing Area::SetPaperRange()> \n",
          "<Undoing Area::SetGeoRange()> \n", "<Undoing Area::SetDesc()> \n", "<Undoing Area::SetScale()> \n",
          "<Undoing Area::SetScalingFactor()> \n", "<Undoing Area::SetPriority()> \n",
          "<Undoing Area::SetPaperConstant()> \n", "<Undoing Area::ShowBorder()> \n"})
      EXPECT_NE(trace.text().find(line), std::string::npos) << line;
  }
  double x = 0, y = 0;
  area->GetPaperPosition(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  ExpectRect(area->GetGroundRect(), 0, 0, 2000, 1000, "ground");
  EXPECT_STREQ(area->GetDescription(), "Before");
  EXPECT_EQ(area->GetScale(), 10000);
  EXPECT_EQ(area->GetScaleFactor(), 1);
  EXPECT_EQ(area->GetPriority(), 0);
  EXPECT_EQ(area->GetKeepScale(), 1);
  EXPECT_EQ(area->IsBorderShown(), 0);
  {
    TraceCapture trace(3);
    ASSERT_EQ(manager->Redo(), 1);
    // The flag for keeping the scale is replayed under two names: taking it back was traced as
    // SetPaperConstant, and setting it again is traced as SetScaleConstant.
    EXPECT_NE(trace.text().find("<Undoing Area::SetScaleConstant()> \n"), std::string::npos);
  }
  EXPECT_EQ(area->GetKeepScale(), 0);
  EXPECT_STREQ(area->GetDescription(), "After");
  EXPECT_EQ(area->GetPriority(), 9);
  EXPECT_EQ(area->IsBorderShown(), 1);
  GetTYRNRegistry()->SetDebugMode("TYRNMapArea", 0);
}

TEST_F(MapAreaUndoTest, WithoutUndoNothingIsRecordedAndTheAccountComesBack) {
  TYRNMapArea* area = MetricArea(NewMap());
  area->EnableUndo(0);
  manager->StartNewUndoStep("@Test:Off");
  area->SetScale(40000);
  area->SetDescription("Off");
  // Undo still answers 1, because the empty step exists and can be taken back. The unchanged scale
  // of 40000 is what shows that the area recorded nothing.
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(area->GetScale(), 40000) << "nothing was recorded";

  area->EnableUndo(1);
  for (int i = 0; i < 5; ++i) {
    manager->StartNewUndoStep("@Test:On");
    area->SetScale(1000 + i);
  }
  EXPECT_GT(manager->GetMemUsed(), startUsed);
  // Two steps are undone so that both the undo and the redo side hold records. Each side is then
  // emptied separately, and only when both have given back their memory can the account return to
  // the baseline.
  manager->Undo();
  manager->Undo();
  while (manager->CanUndo()) manager->RemoveUndoStep();
  manager->RemoveRedoSteps();
  area->EnableUndo(0);
  EXPECT_EQ(manager->GetMemUsed(), startUsed);
}

}  // namespace

}  // namespace maparea_test
