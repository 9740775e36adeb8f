/*
 * Checks how a map's view layer turns the map's layers into a chain of renderers, when changes of
 * the map make it drop that chain, and how paper positions become pixels. Each test puts layers on
 * a small map, asks the map for a view and has it build its chain, then walks the chain from its
 * head. Change events are answered later, so tests send them, call Pump, and look at the head
 * renderer or the logged events afterwards. Renderer kinds outside these tests' concern are
 * replaced through hooks and the class registry, which the fixture fills before a view is made.
 */
#include "cv/mapmodel/tkvviewlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnwarper.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "utmrgbfile.h"

namespace tkvviewlayer_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

// An overlay renderer of the display machinery, as the registry makes it.
class OverlayRenderer : public TYRNRenderer {
 public:
  // Draws nothing: the tests look at its name and its place in the chain, not at pixels.
  OverlayRenderer(TYRNObject* parent, const char* name) : TYRNRenderer(parent, name) {}
  void RenderImage(TYRNTile*, TYRNTile*, TYRNTile*, const XOMRect*) override {}
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }
};

// A vector layer stands in for the later kind: its class name is all the
// view layer looks at.
class VectorStandIn : public TYRNMapLayer {
 public:
  VectorStandIn() : TYRNMapLayer(nullptr) { SetRendererClassName("TYRNOMXDisplayRenderer"); }
  const char* GetClassName() const override { return "TYRNMapVectorLayer"; }
  const char* GetTypeDescription() const override { return "Vector"; }
  const char* const* GetSourcePortNames() const override {
    static const char* const kNone[] = {nullptr};
    return kNone;
  }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

// What the hooks below were asked to do. The counts and names add up over all views of a test,
// since SetUp alone resets them.
struct SeamLog {
  int vectorRenderers = 0;
  int connectedGroups = 0;
  std::vector<std::string> bound;
};
SeamLog gSeamLog;

// The braces zero the structure first, so a hook that is not set here is null.
const TYRNTKVViewLayerHooks kSeams = [] {
  TYRNTKVViewLayerHooks seams{};
  seams.createVectorRenderer = [](LayerItemArray*, TYRNTKVViewLayer* view) -> TYRNRenderer* {
    ++gSeamLog.vectorRenderers;
    return new OverlayRenderer(view, "Renderer");
  };
  seams.connectGroupLayers = [](LayerItemArray*, TYRNTKVViewLayer*, TYRNRenderer*) { ++gSeamLog.connectedGroups; };
  seams.bindHighlightRenderer = [](TYRNRenderer* renderer, TYRNTKVViewLayer*) {
    gSeamLog.bound.push_back(renderer->GetNameRef());
  };
  return seams;
}();

// The names of the chain's renderers, first to last.
std::vector<std::string> ChainNames(TYRNTKVViewLayer* view) {
  std::vector<std::string> names;
  for (TYRNRenderer* r = view->GetHeadRenderer(); r; r = r->GetRenderLink()) {
    // Siblings of one name are told apart by a numbered suffix.
    std::string name = r->GetNameRef();
    const size_t cut = name.rfind('_');
    if (cut != std::string::npos && name.find_first_not_of("0123456789", cut + 1) == std::string::npos) name.erase(cut);
    names.push_back(name);
  }
  return names;
}

// A map of 100 x 100 mm with one area over the whole sheet, and RGB
// layers on a native file of 8 x 8 pixels and three channels whose ground
// is 800 x 800 m.
class ViewLayerTest : public ::testing::Test {
 protected:
  // The hooks and classes have to be in place before a view builds its chain, as that is when the
  // renderers are created. The log is emptied here because it is a global that outlives each test.
  void SetUp() override {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNHighLightRenderer", "TYRNRenderer", CreateOverlay);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNHighlightRasterRenderer", "TYRNRenderer", CreateOverlay);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    TYRNSetTKVViewLayerHooks(&kSeams);
    TKVAppInstallMapModel();
    gSeamLog = SeamLog();
    map = new TYRNMap(gCurrent, "Map");
    map->SetPaperSize(0, 0, 100, 100);
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    ASSERT_NE(area, nullptr);
  }
  // The views go before the map that created them. Pump then delivers what the destruction left
  // queued while the hooks are still set.
  void TearDown() override {
    for (TYRNTKVViewLayer* view : views) view->DestroyNow();
    map->DestroyNow();
    Pump();
    TYRNSetTKVViewLayerHooks(nullptr);
  }
  static TYRNObject* CreateOverlay(TYRNObject* parent, const char* name, PTNSubTree*) {
    return new OverlayRenderer(parent, name);
  }

  // Each call writes a file of its own name, so two layers share a source just when a test passes
  // the same id twice. The pixel values stay within a byte: for c = 3 the last pixel has 63 * 3 +
  // 60 = 249.
  int OpenFile() {
    const std::string path = project.dir.file("rgb" + std::to_string(files++) + ".zyq");
    WriteUTMRGBFile(path, 8, 8, 4000800, 100,
                    [](int c, int x, int y) { return static_cast<uint8_t>((y * 8 + x) * 3 + c * 20); });
    return project.Files()->OpenFile(path.c_str(), "r");
  }
  TYRNRasterLayer* Channel(int id, int c) {
    return static_cast<TYRNRasterLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(2, c));
  }
  TYRNMapRGBLayer* AddRGB(int id) {
    auto* layer = new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), -1);
    map->AddLayer(layer, area, 0, 0, 0);
    return layer;
  }
  // Each view is noted for TearDown to destroy. A test that destroys one earlier must also take it
  // out of the list, as the overview case does.
  TYRNTKVViewLayer* View(int printMode = 0, TYRNObject* viewObject = nullptr) {
    auto* view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(viewObject, nullptr, 64, 64, printMode));
    views.push_back(view);
    return view;
  }
  // Wraps a cause in the map's change event; -1 stands for a cause that has no case of its own.
  // The cause lives just until SendEvent returns, so a view that acts later, in Pump, must have
  // taken what it needs from it by then.
  void Change(int causeCode) {
    XOMEvent* cause = nullptr;
    if (causeCode == LYRReadWriteChangedEvent::Code) cause = new LYRReadWriteChangedEvent(nullptr);
    if (causeCode == LYRVisibleChangedEvent::Code) cause = new LYRVisibleChangedEvent(nullptr);
    if (causeCode == JGOListChangedEvent::Code) cause = new JGOListChangedEvent(nullptr);
    if (causeCode == -1) cause = new MAPClosedEvent(nullptr);
    map->SendEvent(new JMapChangedEvent(map, cause, area, nullptr));
    delete cause;
  }

  StyleFileProject project;
  int files = 0;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  std::vector<TYRNTKVViewLayer*> views;
};

TEST_F(ViewLayerTest, TheChainDrawsTheQueueThenTheOverlays) {
  TraceCapture trace(1);
  {
    SCOPED_TRACE("an empty map still gets the highlight");
    TYRNTKVViewLayer* view = View();
    // Debug mode makes the view trace its unknown renderer types. It stays on until the end of the
    // test, and the capture above collects the text.
    GetTYRNRegistry()->SetDebugMode("TYRNTKVViewLayer", 1);
    view->CreateRenderingChain();
    EXPECT_EQ(ChainNames(view), std::vector<std::string>({"HighLightRenderer"}));
    // The graph-object renderer's class is known: without graph objects
    // there is simply none, and nothing to tell.
    EXPECT_EQ(trace.text().find("Do not know how to create renderer of type TYRNGraphObjectRenderer\n"),
              std::string::npos);
  }
  auto* vector = new VectorStandIn;
  map->AddLayer(vector, area, 0, 0, 0);
  {
    SCOPED_TRACE("vectors alone: their group renderer, then the highlight");
    TYRNTKVViewLayer* view = View();
    view->CreateRenderingChain();
    EXPECT_EQ(ChainNames(view), std::vector<std::string>({"Renderer", "HighLightRenderer"}));
    EXPECT_EQ(gSeamLog.vectorRenderers, 1);
    EXPECT_EQ(gSeamLog.connectedGroups, 1);
  }
  // The priorities fix the order in the queue: the vector at 1 is drawn first, the raster at 2
  // over it.
  vector->SetPriority(1, 1);
  TYRNMapRGBLayer* rgb = AddRGB(OpenFile());
  rgb->SetPriority(2, 1);
  {
    SCOPED_TRACE("a raster above a vector adds the raster highlight");
    TYRNTKVViewLayer* view = View();
    view->CreateRenderingChain();
    EXPECT_EQ(ChainNames(view),
              std::vector<std::string>({"Renderer", "Renderer", "HighlightRasterRenderer", "HighLightRenderer"}));
    EXPECT_NE(view->GetAssociatedRenderer(rgb), nullptr);
    // The log runs over all three views so far: one highlight for the empty map, one for the
    // vectors alone, then the raster highlight and the highlight of this view.
    EXPECT_EQ(gSeamLog.bound, std::vector<std::string>({"HighLightRenderer", "HighLightRenderer",
                                                        "HighlightRasterRenderer", "HighLightRenderer"}));
  }
  {
    SCOPED_TRACE("the map's view-layer switch off: no overlays");
    map->SetViewLayerSwitch(0);
    TYRNTKVViewLayer* view = View();
    view->CreateRenderingChain();
    EXPECT_EQ(ChainNames(view), std::vector<std::string>({"Renderer", "Renderer"}));
    map->SetViewLayerSwitch(1);
  }
  {
    SCOPED_TRACE("an overview without imagery: no raster and no overlays");
    // The view object is told by its class, which the registry has to know. The object itself is a
    // local type that does no more than give that class name.
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNOverview", "TYRNObject", nullptr);
    struct OverviewObject : TYRNObject {
      OverviewObject() : TYRNObject(nullptr, "Overview") {}
      const char* GetClassName() const override { return "TYRNOverview"; }
    };
    TYRNOwned<OverviewObject> object(new OverviewObject);
    const int former = TKVAppPreferences::GetShowOverviewImagery();
    TKVAppPreferences::SetShowOverviewImagery(0);
    TYRNTKVViewLayer* view = View(0, object.get());
    view->CreateRenderingChain();
    // The vector's renderer is left: with the imagery preference at 0 the raster is not put into
    // the chain, so it has no associated renderer either.
    EXPECT_EQ(ChainNames(view), std::vector<std::string>({"Renderer"}));
    EXPECT_EQ(view->GetAssociatedRenderer(rgb), nullptr);
    TKVAppPreferences::SetShowOverviewImagery(former);
    // This view was made for the object above, which goes at the end of the block, so the view is
    // destroyed first. Taking it off the list keeps TearDown from destroying it a second time.
    views.back()->DestroyNow();
    views.pop_back();
  }
  GetTYRNRegistry()->SetDebugMode("TYRNTKVViewLayer", 0);
}

TEST_F(ViewLayerTest, WithoutVectorRenderersTheGroupIsOnlyTraced) {
  // Takes away what SetUp installed, so no hook can make the vector group's renderer. The view
  // then traces the missing type and goes on with the rest of the chain.
  TYRNSetTKVViewLayerHooks(nullptr);
  map->AddLayer(new VectorStandIn, area, 0, 0, 0);
  TraceCapture trace(1);
  TYRNTKVViewLayer* view = View();
  GetTYRNRegistry()->SetDebugMode("TYRNTKVViewLayer", 1);
  view->CreateRenderingChain();
  GetTYRNRegistry()->SetDebugMode("TYRNTKVViewLayer", 0);
  EXPECT_NE(trace.text().find("Do not know how to create renderer of type TYRNOMXRenderer\n"), std::string::npos);
  EXPECT_EQ(ChainNames(view), std::vector<std::string>({"HighLightRenderer"}));
}

TEST_F(ViewLayerTest, AnOpaqueRasterHidesAnEqualOneBelowOnScreenOnly) {
  const int id = OpenFile();
  TYRNMapRGBLayer* lower = AddRGB(id);
  TYRNMapRGBLayer* upper = AddRGB(id);
  // Both layers show the same three channels on the same area, so the one of higher priority
  // covers the other completely. On screen the lower one gets no renderer; in print mode (1) both
  // are drawn.
  upper->SetPriority(lower->GetPriority() + 1, 1);
  TYRNTKVViewLayer* screen = View();
  screen->CreateRenderingChain();
  EXPECT_NE(screen->GetAssociatedRenderer(upper), nullptr);
  EXPECT_EQ(screen->GetAssociatedRenderer(lower), nullptr);

  TYRNTKVViewLayer* print = View(1);
  print->CreateRenderingChain();
  EXPECT_NE(print->GetAssociatedRenderer(upper), nullptr);
  EXPECT_NE(print->GetAssociatedRenderer(lower), nullptr);
}

// The steps share one view and build on each other, so their order matters. The lower layer is
// covered and not in the queue, so hiding it changes nothing; hiding the upper one then leaves no
// raster at all. Hidden layers stay hidden for the steps that follow.
TEST_F(ViewLayerTest, MapChangesRebuildOnlyWhenTheQueueChanges) {
  const int id = OpenFile();
  TYRNMapRGBLayer* lower = AddRGB(id);
  TYRNMapRGBLayer* upper = AddRGB(id);
  upper->SetPriority(lower->GetPriority() + 1, 1);
  TYRNTKVViewLayer* view = View();
  view->CreateRenderingChain();
  Pump();
  ModelEventLog log;
  log.Watch(view, JViewLayerModifiedEvent::Code);
  struct Step {
    const char* what;
    TYRNMapRGBLayer* hidden;
    int cause;
    bool keeps;
  } steps[] = {
      {"a read-write change", nullptr, LYRReadWriteChangedEvent::Code, true},
      {"hiding the covered layer leaves the queue equal", lower, LYRVisibleChangedEvent::Code, true},
      {"hiding the drawn layer", upper, LYRVisibleChangedEvent::Code, false},
      {"any other cause", nullptr, -1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A step that dropped the chain leaves no head, so the next one has to build it again to have
    // something to compare.
    if (!view->GetHeadRenderer()) view->CreateRenderingChain();
    if (step.hidden) step.hidden->SetDisplayable(0);
    // Delivers what the rebuild and the hiding raised by themselves, so that the log counts what
    // Change causes and no more.
    Pump();
    log.codes.clear();
    TYRNRenderer* head = view->GetHeadRenderer();
    Change(step.cause);
    Pump();
    if (step.keeps) {
      EXPECT_EQ(view->GetHeadRenderer(), head);
      EXPECT_EQ(log.Count(JViewLayerModifiedEvent::Code), 0);
    } else {
      // A dropped chain is not rebuilt on the spot: the view says once that it was modified, and
      // the head stays null until CreateRenderingChain is called again.
      EXPECT_EQ(view->GetHeadRenderer(), nullptr);
      EXPECT_EQ(log.Count(JViewLayerModifiedEvent::Code), 1);
    }
  }
}

TEST_F(ViewLayerTest, ABurstOfChangesRebuildsWhenAnyOfThemNeedsIt) {
  AddRGB(OpenFile());
  TYRNTKVViewLayer* view = View();
  view->CreateRenderingChain();
  Pump();
  // Both changes are waiting when Pump runs. The first alone would keep the chain, and must not
  // hide that the second asks for a new one.
  Change(LYRReadWriteChangedEvent::Code);
  Change(-1);
  Pump();
  EXPECT_EQ(view->GetHeadRenderer(), nullptr);
}

TEST_F(ViewLayerTest, AnUnchangedPaperKeepsTheChain) {
  AddRGB(OpenFile());
  TYRNTKVViewLayer* view = View();
  view->CreateRenderingChain();
  Pump();
  TYRNRenderer* head = view->GetHeadRenderer();
  // The event tells of a new paper size, but the size is the one the view was built with, so the
  // chain stays.
  map->SendEvent(new MAPPaperSizeChangedEvent(nullptr));
  Pump();
  EXPECT_EQ(view->GetHeadRenderer(), head);
}

// Refreshes of the view the map's objects ask for, as the view sends them.
struct RefreshLog : ModelEventLog {
  std::vector<XOMRect> rects;
  void Seen(XOMEvent* event) override { rects.push_back(static_cast<XOMRectEvent*>(event)->rect); }
};

// Rectangles sent before one Pump are merged into a single refresh. In the second case they span x
// from 2 to 12 and y from 1 to 21, which gives (2, 1, 10, 20). An x of -1 or a width of -1 stands
// for the whole view, here 64 x 64, and wins over the other rectangles of its burst.
TEST_F(ViewLayerTest, ObjectChangesRefreshTheUnionOrEverything) {
  TYRNTKVViewLayer* view = View();
  view->CreateRenderingChain();
  Pump();
  struct Case {
    const char* what;
    std::vector<XOMRect> sent;
    int code;
    XOMRect refreshed;
  } cases[] = {
      {"x = -1 redraws everything", {XOMRect(-1, 0, 5, 5)}, JViewLayerModifiedEvent::Code, XOMRect(0, 0, 64, 64)},
      {"a burst of rectangles: one union",
       {XOMRect(2, 3, 4, 4), XOMRect(10, 1, 2, 2), XOMRect(5, 20, 1, 1)},
       JPartialViewRefreshEvent::Code,
       XOMRect(2, 1, 10, 20)},
      {"a whole-view change inside a burst is kept",
       {XOMRect(2, 3, 4, 4), XOMRect(0, 0, -1, -1)},
       JViewLayerModifiedEvent::Code,
       XOMRect(0, 0, 64, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefreshLog log;
    log.Watch(view, JViewLayerModifiedEvent::Code);
    log.Watch(view, JPartialViewRefreshEvent::Code);
    for (const XOMRect& r : c.sent) {
      auto* event = new JMapObjectChangedEvent(map);
      event->rect = r;
      map->SendEvent(event);
    }
    Pump();
    // Comparing the whole list also proves that the burst gave one event, not one for each
    // rectangle.
    ASSERT_EQ(log.codes, std::vector<int>({c.code}));
    EXPECT_EQ(log.rects[0].x, c.refreshed.x);
    EXPECT_EQ(log.rects[0].y, c.refreshed.y);
    EXPECT_EQ(log.rects[0].width, c.refreshed.width);
    EXPECT_EQ(log.rects[0].height, c.refreshed.height);
    // The log goes out of scope with this pass while the view lives on, so its callbacks must be
    // taken off first.
    view->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
  }
}

// Paper y runs up and pixel y down, so the first area, from y 30 to 90, starts at (100 - 90) * 2 =
// 20 and is 60 * 2 = 120 high. The second reaches past three edges and is cut to the view: x from
// -20 to 240 becomes 0 to 200. The third lies wholly to the right, so its x is held at 200 and its
// width is 0, while its y is kept.
TEST_F(ViewLayerTest, AViewLargerThanThePaperIsClipped) {
  // Paper 100 x 100 mm drawn on 200 x 200 pixels: 2 pixels a millimetre.
  auto* view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 200, 200, 0));
  views.push_back(view);
  struct Case {
    double paper[4];
    double active[4];
    XOMRect raster;
  } cases[] = {
      {{20, 30, 60, 90}, {40, 20, 80, 120}, XOMRect(40, 20, 80, 120)},
      {{-10, 60, 120, 110}, {0, 0, 200, 80}, XOMRect(0, 0, 200, 80)},
      {{150, 10, 160, 20}, {200, 160, 0, 20}, XOMRect(200, 160, 0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper[0]);
    area->SetPaperExtents(c.paper[0], c.paper[1], c.paper[2], c.paper[3]);
    double active[4];
    view->ComputeActiveArea(area, active, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(active[i], c.active[i]) << i;
    XOMRect raster;
    view->ComputeRasterRect(area, &raster, nullptr);
    EXPECT_EQ(raster.x, c.raster.x);
    EXPECT_EQ(raster.y, c.raster.y);
    EXPECT_EQ(raster.width, c.raster.width);
    EXPECT_EQ(raster.height, c.raster.height);
  }
}

// The warp's georeference has to describe the full 200 x 200 view and not just the area's part of
// it, while the rectangle handed back covers the area alone.
TEST_F(ViewLayerTest, TheWarpGeorefCoversTheWholeSheet) {
  // The area covers the middle half of the sheet and 500 x 500 m of ground.
  area->SetGroundExtents(1000, 2000, 1500, 2500);
  area->SetPaperExtents(25, 25, 75, 75);
  auto* view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 200, 200, 0));
  views.push_back(view);
  XOMRect rect;
  TYRNOwned<TYRNGeoref> georef(view->CreateWarpGeoref(area, &rect, nullptr));
  ASSERT_NE(georef, nullptr);
  EXPECT_STREQ(georef->GetNameRef(), "Extended-Georef");
  EXPECT_EQ(georef->GetXSize(), 200);
  EXPECT_EQ(georef->GetYSize(), 200);
  // The view's corners land where the area puts the sheet's corners.
  double xs[2] = {0, 200}, ys[2] = {0, 200};
  ASSERT_TRUE(georef->RasterToGeoref(xs, ys, 2));
  double ulx = 0, uly = 0, lrx = 0, lry = 0;
  // Pixel (0, 0) is the sheet's upper left corner, which is (0, 100) on paper because paper y runs
  // up.
  area->PaperToGeoref(0, 100, &ulx, &uly);
  area->PaperToGeoref(100, 0, &lrx, &lry);
  EXPECT_NEAR(xs[0], ulx, 1e-6);
  EXPECT_NEAR(ys[0], uly, 1e-6);
  EXPECT_NEAR(xs[1], lrx, 1e-6);
  EXPECT_NEAR(ys[1], lry, 1e-6);
  // The paper extents are read back from the area, so the expected rectangle follows what it
  // really holds. For 25 to 75 on both axes that is x = 50, y = 50 and 100 x 100 pixels.
  const ANCRect paper = area->GetPaperRect();
  EXPECT_EQ(rect.x, static_cast<int>(std::floor(paper.x0 * 2)));
  EXPECT_EQ(rect.y, static_cast<int>(2 * (100 - paper.y1)));
  EXPECT_EQ(rect.width, static_cast<int>(std::ceil(paper.x1 * 2) - std::floor(paper.x0 * 2)));
  EXPECT_EQ(rect.height, static_cast<int>(std::ceil(2 * (100 - paper.y0)) - std::floor(2 * (100 - paper.y1))));
}

// The stretch takes its histograms in the active view, which here shows
// every channel whole.
TYRNObject gActiveView(nullptr, "View");
const TKVAppHooks kActiveViewLinks = [] {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) { return &gActiveView; };
  return links;
}();
// Sets the rectangle to the full size of the raster behind the port and gives that raster's tile
// layer, so the histogram does not depend on what a view happens to show.
const TYRNMapRasterLayerHooks kWholeChannels = [] {
  TYRNMapRasterLayerHooks seams{};
  seams.visibleTileLayer = [](TYRNObject*, TYRNMapLayer* layer, const char* port, XOMRect* rect) -> TYRNTileLayer* {
    auto* raster = dynamic_cast<TYRNRasterLayer*>(layer->FindPort(port)->GetObject());
    rect->Set(0, 0, raster->GetXSize(), raster->GetYSize());
    return raster->GetTileLayerRef();
  };
  return seams;
}();

// Building the chain applies the default enhancement, which fills the three colour tables.
// Brightness and contrast are set before that, so the test shows that the stretch does not put
// them back to their defaults.
TEST_F(ViewLayerTest, BrightnessAndContrastSurviveTheStretch) {
  const int former = TKVAppPreferences::GetDefaultEnhancement();
  TKVAppPreferences::SetDefaultEnhancement(TYRN_ENHANCE_LINEAR);
  // Setting the hooks gives back the former ones, which are put back at the end together with the
  // preference, since both are global.
  const TKVAppHooks* formerLinks = TKVSetAppHooks(&kActiveViewLinks);
  TYRNSetMapRasterLayerHooks(&kWholeChannels);
  TYRNMapRGBLayer* rgb = AddRGB(OpenFile());
  rgb->SetBrightness(0.25);
  rgb->SetContrast(-0.5);
  TYRNTKVViewLayer* view = View();
  view->CreateRenderingChain();
  EXPECT_EQ(rgb->GetAppliedEnhancement(), TYRN_ENHANCE_LINEAR);
  EXPECT_DOUBLE_EQ(rgb->GetBrightness(), 0.25);
  EXPECT_DOUBLE_EQ(rgb->GetContrast(), -0.5);
  TYRNRenderer* renderer = view->GetAssociatedRenderer(rgb);
  ASSERT_NE(renderer, nullptr);
  for (const char* port : {"RedLUT", "GreenLUT", "BlueLUT"}) {
    SCOPED_TRACE(port);
    ASSERT_NE(renderer->GetPortInfoRef(port), nullptr);
    EXPECT_NE(renderer->GetPortInfoRef(port)->GetLayerRef(0), nullptr);
  }
  TYRNSetMapRasterLayerHooks(nullptr);
  TKVSetAppHooks(formerLinks);
  TKVAppPreferences::SetDefaultEnhancement(former);
}

}  // namespace

}  // namespace tkvviewlayer_test
