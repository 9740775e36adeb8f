/*
 * Runs the layer viewer inside a project built for the test, with real files on disk but with
 * hooks in place of window handling, zooming, vector layer creation and the user's answer to a
 * warning. The fixture installs the hooks before it makes the app, then builds project, main
 * window and viewer, and takes them down in a matching order. Tests hand files or ready-made
 * layers to the viewer and then look at which map and area received them. What the hooks see or
 * answer passes through the shared gCalls, which SetUp clears, as it does the count of destroyed
 * layers.
 */
#include "cv/mapmodel/layerviewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "fmtestsupport.h"

namespace layerviewer_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// A viewer window: the map and area it shows.
class FakeWindow : public TYRNObject {
 public:
  // The name pointers are kept as given, not copied, so className must outlive the window; the
  // tests pass literals.
  FakeWindow(TYRNObject* parent, const char* name, const char* className)
      : TYRNObject(parent, name), className(className) {
    SetSerializable(0);
  }
  // One C++ class can pass for a TYRNMainView or a plain TYRNViewWindow, because the object
  // reports the name it was made with. SetUp registers those names.
  const char* GetClassName() const override { return className; }
  const char* className;
  TYRNObject* map = nullptr;
  TYRNObject* area = nullptr;
};

// A layer of a class it is told, in a coordinate system when given one.
class TestLayer : public TYRNMapLayer {
 public:
  // With a null geosys the constructor returns early and georef stays null, which is how a test
  // gets a layer that has no coordinate system.
  TestLayer(const char* className, const char* geosys, int validExtents = 1)
      : TYRNMapLayer(nullptr), className(className), validExtents(validExtents) {
    if (!geosys) return;
    georef = new TYRNGeoref(this, "Georef");
    ProjInfo_t p;
    Geosys2ProjInfo(&p, geosys, 0, 0, 1, 1);
    georef->SetProjection(&p);
    georef->SetXYSize(100, 100);
    // The corners span 1000 by 1000 units over 100 by 100 pixels, so 10 units a pixel and a square
    // extent. The centring test relies on that square shape.
    georef->SetULLRCorners(0, 1000, 1000, 0);
  }
  // Counts deletions so that a test can tell whether the viewer disposed of a layer without
  // touching the dead pointer.
  ~TestLayer() override { ++destroyed; }
  const char* GetClassName() const override { return className; }
  const char* GetTypeDescription() const override { return "Test layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  TYRNGeoref* GetGeorefRef() override { return georef; }
  int HasValidExtents() override { return validExtents; }

  static inline int destroyed = 0;
  const char* className;
  int validExtents;
  TYRNGeoref* georef = nullptr;
};

// The link between hooks and tests: zooms lists the layers in the order they were zoomed to, and a
// nonzero refuse makes the warning hook answer 0.
struct Calls {
  std::vector<TYRNMapLayer*> zooms;
  int refuse = 0;
};
Calls gCalls;

// The struct starts value-initialised, so hooks not set here are null. The casts are unchecked, so
// a window that reaches these functions has to be a FakeWindow.
const TYRNProjectHooks kLinks = [] {
  TYRNProjectHooks links{};
  links.windowMap = [](TYRNObject* window) { return static_cast<FakeWindow*>(window)->map; };
  links.windowArea = [](TYRNObject* window) { return static_cast<FakeWindow*>(window)->area; };
  // Writes the two fields that windowMap and windowArea read back, so what the viewer shows in a
  // window is also what it later finds there.
  links.showArea = [](TYRNObject* window, TYRNObject* map, TYRNObject* area) {
    static_cast<FakeWindow*>(window)->map = map;
    static_cast<FakeWindow*>(window)->area = area;
  };
  return links;
}();

const TYRNLayerViewerHooks kViewerSeams = [] {
  TYRNLayerViewerHooks seams{};
  // Records the layer and reports success; no view is moved.
  seams.zoomToLayerCentre = [](TYRNObject*, TYRNMapLayer* layer) {
    gCalls.zooms.push_back(layer);
    return 1;
  };
  return seams;
}();

const TYRNMapLayerFactoryHooks kFactorySeams = [] {
  TYRNMapLayerFactoryHooks seams{};
  // Both arguments are ignored, so the writable flag checked in the vector test cannot have been
  // set by this function.
  seams.createVectorLayer = [](int32_t, int) -> TYRNMapLayer* { return new TestLayer("TYRNMapVectorLayer", nullptr); };
  return seams;
}();

class LayerViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    // Base classes are registered before the classes that name them as parent: TYRNViewWindow
    // before TYRNMainView, TYRNMapRasterLayer before TYRNMapRGBLayer. The names are the ones
    // FakeWindow and TestLayer report, and no creator function is given.
    TYRNRegistry* registry = GetTYRNRegistry();
    registry->RegisterClass(nullptr, "TYRNViewWindow", "TYRNObject", nullptr);
    registry->RegisterClass(nullptr, "TYRNMainView", "TYRNViewWindow", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRasterLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRGBLayer", "TYRNMapRasterLayer", nullptr);
    // The setters hand back what was installed before; the results are kept so that TearDown can
    // put it back.
    formerAppLinks = TKVAppInstallProjectHooks();
    formerLinks = TYRNSetProjectHooks(&kLinks);
    formerViewerSeams = TYRNSetLayerViewerHooks(&kViewerSeams);
    formerFactorySeams = TYRNSetMapLayerFactoryHooks(&kFactorySeams);
    TYRNMapAreaHooks areaSeams{};
    areaSeams.layerGeoref = [](TYRNObject* layer) { return static_cast<TYRNMapLayer*>(layer)->GetGeorefRef(); };
    // Reads refuse at the time of the call, so a test may change the answer halfway through.
    areaSeams.askWarning = [](const char*) { return gCalls.refuse ? 0 : 1; };
    TYRNSetMapAreaHooks(&areaSeams);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    project = new TYRNProject(app, "Project");
    mainView = new FakeWindow(project, "Main", "TYRNMainView");
    viewer = TYRNLayerViewer::GetInstance(project);
    // Cleared last, so nothing recorded while the project was being built counts in a test.
    gCalls = Calls();
    TestLayer::destroyed = 0;
  }
  // The project is dropped and pending events are pumped while the app and the hooks are still in
  // place. The app goes next, and the hooks come off after it, since its destruction may still
  // call them.
  void TearDown() override {
    app->SetProject(nullptr);
    Pump();
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetMapAreaHooks(nullptr);
    TYRNSetMapLayerFactoryHooks(formerFactorySeams);
    TYRNSetLayerViewerHooks(formerViewerSeams);
    TYRNSetProjectHooks(formerLinks);
    TYRNSetProjectAppHooks(formerAppLinks);
  }
  // Writes a native file with the given number of channels into the test's directory, then opens
  // it read-only through the project's file manager, so that the manager knows the handle.
  FILE* Open(const std::string& name, int channels = 1) {
    FMFileManager* manager = project->GetFileManager();
    return manager->GetFileHandle(manager->OpenFile(WriteNativeFile(dir, name, channels).c_str(), "r"));
  }
  // HeapText takes over the returned text and releases it on return, hence the copy into a
  // std::string.
  std::string DisplayName(FILE* file) {
    HeapText name(project->GetFileManager()->FindByHandle(file)->GetDisplayName());
    return name.get();
  }

  // Declared first and therefore destroyed last of the members, after TearDown has run.
  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNProject* project = nullptr;
  FakeWindow* mainView = nullptr;
  TYRNLayerViewer* viewer = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  const TYRNProjectHooks* formerLinks = nullptr;
  const TYRNLayerViewerHooks* formerViewerSeams = nullptr;
  const TYRNMapLayerFactoryHooks* formerFactorySeams = nullptr;
};

TEST_F(LayerViewerTest, TheFirstFileMakesANamedMapAndAreaShownInTheMainWindow) {
  FILE* file = Open("first.zyq");
  TYRNMapLayer* layer = viewer->AddLayerOfKind(file, 1, 0, nullptr, nullptr);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(project->GetMaps().GetCount(), 1);
  auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(std::string(map->GetNameRef()), "Map: " + DisplayName(file));
  EXPECT_EQ(map->GetAreaCount(), 1);
  EXPECT_EQ(layer->GetMap(), map);
  EXPECT_EQ(mainView->map, map);
  EXPECT_EQ(mainView->area, layer->GetArea());
  // Comparing the whole list also proves that the zoom ran exactly once.
  EXPECT_EQ(gCalls.zooms, std::vector<TYRNMapLayer*>{layer});
}

// The file of the command line comes before the first viewer window: its
// area, fitted to the layer, is centred on the sheet all the same.
TEST_F(LayerViewerTest, AFileOpenedBeforeAnyViewerWindowHasItsAreaCentredOnTheSheet) {
  // Leaves the project without any viewer window; the pointer is cleared because the object is
  // gone.
  mainView->DestroyNow();
  mainView = nullptr;
  auto* layer = new TestLayer("TYRNMapRGBLayer", "UTM 11 D000");
  ASSERT_EQ(viewer->AddLayerToMap(nullptr, layer, nullptr, nullptr), layer);
  ASSERT_NE(layer->GetArea(), nullptr);
  TYRNPaperRect sheet{};
  layer->GetMap()->GetPaperRect(&sheet);
  const ANCRect r = layer->GetArea()->GetPaperRect();
  // The square layer took the sheet's width, leaving room above and below.
  EXPECT_NEAR(r.x1 - r.x0, r.y1 - r.y0, 1e-6);
  // Demands more than 10 units of free height, so that the vertical centring below is a real
  // result and not just an area that fills the sheet.
  EXPECT_LT(r.y1 - r.y0, sheet.height - sheet.y - 10);
  EXPECT_NEAR((r.x0 + r.x1) / 2, (sheet.x + sheet.width) / 2, 1e-6);
  EXPECT_NEAR((r.y0 + r.y1) / 2, (sheet.y + sheet.height) / 2, 1e-6);
  // With no window there is no view to zoom, so the hook is not reached.
  EXPECT_TRUE(gCalls.zooms.empty());
}

TEST_F(LayerViewerTest, ASecondFileJoinsTheCurrentMapAndAreaAndOtherMapsWindowsStayAlone) {
  TYRNMapLayer* first = viewer->AddLayerOfKind(Open("first.zyq"), 1, 0, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  // Makes the main window current; the map and area it shows are then the ones the next file
  // joins.
  project->SetViewWindow(mainView);
  auto* other = new TYRNMap(project, "Other");
  // NewArea answers an index, which FindAreaByIndex turns into the area.
  TYRNMapArea* otherArea = other->FindAreaByIndex(other->NewArea(-1, -1));
  auto* side = new FakeWindow(project, "Side", "TYRNViewWindow");
  side->map = other;
  side->area = otherArea;

  // Three channels this time, against one in the first file; the layer still goes to the same map
  // and area.
  TYRNMapLayer* second = viewer->AddLayerOfKind(Open("second.zyq", 3), 1, 0, nullptr, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetMap(), first->GetMap());
  EXPECT_EQ(second->GetArea(), first->GetArea());
  EXPECT_EQ(first->GetMap()->GetAreaCount(), 1);
  EXPECT_EQ(side->map, other);
  EXPECT_EQ(side->area, otherArea);
  // The two maps are the first file's and "Other"; the second file made none.
  EXPECT_EQ(project->GetMaps().GetCount(), 2);
}

TEST_F(LayerViewerTest, TheAreasAnswerDecidesWhereALayerGoes) {
  // Without a file there is no display name to use, so the map gets the fixed one.
  TYRNMap* map = viewer->GetOrCreateMapForFile(nullptr, nullptr);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(std::string(map->GetNameRef()), "Map: Unnamed Map");
  auto* utm = new TestLayer("TYRNMapRGBLayer", "UTM 11 D000");
  ASSERT_EQ(viewer->AddLayerToMap(nullptr, utm, map, nullptr), utm);

  // Another system lands in a new area of its own.
  auto* pixels = new TestLayer("TYRNMapRGBLayer", "PIXEL");
  ASSERT_EQ(viewer->AddLayerToMap(nullptr, pixels, map, nullptr), pixels);
  EXPECT_EQ(map->GetAreaCount(), 2);
  EXPECT_NE(pixels->GetArea(), utm->GetArea());
  // Without a system of its own the new area keeps the size its margins
  // of 25.4 mm leave on the sheet.
  auto* plain = new TestLayer("TYRNMapRGBLayer", nullptr);
  // The UTM area is asked for by name, yet a layer without a georeference ends up in a third area.
  ASSERT_EQ(viewer->AddLayerToMap(nullptr, plain, map, utm->GetArea()), plain);
  ASSERT_EQ(map->GetAreaCount(), 3);
  double width = 0, height = 0;
  plain->GetArea()->GetPaperSize(&width, &height);
  // One margin on either side takes off 50.8 mm, so a sheet 200 mm wide would leave 149.2.
  EXPECT_NEAR(width, map->GetPaperWidth() - 2 * 25.4, 1e-6);
  EXPECT_NEAR(height, map->GetPaperHeight() - 2 * 25.4, 1e-6);

  // Refused by the user: the layer is gone and nothing was added.
  gCalls.refuse = 1;
  auto* refused = new TestLayer("TYRNMapRGBLayer", "PIXEL");
  // A PIXEL layer offered to the UTM area explicitly brings up the warning, which now answers 0.
  // The viewer owns the layer from the moment it is passed in, also when it returns null, so
  // refused must not be used after this call.
  EXPECT_EQ(viewer->AddLayerToMap(nullptr, refused, map, utm->GetArea()), nullptr);
  EXPECT_EQ(TestLayer::destroyed, 1);
  EXPECT_EQ(map->GetAreaCount(), 3);
  EXPECT_EQ(utm->GetArea()->GetLayerCount(), 1);
}

TEST_F(LayerViewerTest, ALayerWithoutValidExtentsJoinsNeitherDisplayableNorDrawable) {
  // The final 0 makes HasValidExtents fail. The layer is still returned and placed in an area, but
  // both flags are off.
  auto* layer = new TestLayer("TYRNMapRGBLayer", "UTM 11 D000", 0);
  ASSERT_EQ(viewer->AddLayerToMap(nullptr, layer, nullptr, nullptr), layer);
  EXPECT_NE(layer->GetArea(), nullptr);
  EXPECT_EQ(layer->IsDisplayable(), 0);
  EXPECT_EQ(layer->IsDrawable(), 0);
}

TEST_F(LayerViewerTest, VectorSegmentsWithCombinedLayersAreNeverWritable) {
  const std::string path = dir.file("vectors.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 0, 1, "BAND");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  const int plain = GDBSegCreate(fp, "PLAIN", "plain", GDB_SEG_VECTOR);
  const int host = GDBSegCreate(fp, "HOST", "host", GDB_SEG_VECTOR);
  // The host segment combines the plain segment of the same file, so the two differ in this one
  // respect.
  ASSERT_EQ(GDBAddCombinedLayer(fp, host, path.c_str(), plain, ""), 1);
  // Closed before the manager opens it again. The "r+" mode allows writing, so a refusal below
  // comes from the segment and not from the file.
  GDBClose(fp);
  FMFileManager* manager = project->GetFileManager();
  FILE* file = manager->GetFileHandle(manager->OpenFile(path.c_str(), "r+"));

  struct Case {
    int segment, writable, expected;
  };
  // The plain segment follows the request, 1 giving 1 and 0 giving 0, while the host segment gives
  // 0 even when 1 is asked for.
  for (const Case& c : {Case{plain, 1, 1}, Case{plain, 0, 0}, Case{host, 1, 0}}) {
    SCOPED_TRACE(c.segment);
    TYRNMapLayer* layer = viewer->AddVectorLayer(file, c.segment, c.writable, nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->IsWritable(), c.expected);
  }
}

TEST_F(LayerViewerTest, AnAreaFindsItsLayerOfAFileOrMakesAHiddenOne) {
  FILE* file = Open("image.zyq", 2);
  TYRNMapLayer* shown = viewer->AddGreyLayer(file, 1, nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  TYRNMapArea* area = shown->GetArea();
  const std::string path = fp2filename(file);
  // Starts at -1, a value the function does not answer here, so the 0 checked next must have been
  // written by the call.
  int32_t created = -1;
  EXPECT_EQ(TYRNAreaLayerOfFile(area, path.c_str(), "IMG", 1, &created), shown);
  EXPECT_EQ(created, 0);

  // Channel 2 has no layer in the area yet, so one is made there, hidden from the user and not
  // displayable.
  TYRNMapLayer* made = TYRNAreaLayerOfFile(area, path.c_str(), "IMG", 2, &created);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(made->GetArea(), area);
  EXPECT_EQ(made->IsUserVisible(), 0);
  EXPECT_EQ(made->IsDisplayable(), 0);
  // The hidden layer counts as found the second time, so repeated calls do not pile up layers.
  EXPECT_EQ(TYRNAreaLayerOfFile(area, path.c_str(), "IMG", 2, &created), made);
  EXPECT_EQ(created, 0);

  // A file that cannot be opened gives null and still sets created to 0.
  EXPECT_EQ(TYRNAreaLayerOfFile(area, dir.file("missing.zyq").c_str(), "IMG", 1, &created), nullptr);
  EXPECT_EQ(created, 0);
}

}  // namespace

}  // namespace layerviewer_test
