/*
 * Checks how a raster map layer keeps its pixel-operator port, transparency set-ups, no-data
 * handling, histograms and pixel geometry in step with the channels bound to its image ports. The
 * tests build layers in a throwaway project, mostly bind them to channels of small files written
 * to a temporary directory, and read back ports, return values and event counts. A minimal layer
 * kind serves for the base behaviour; RGB and bitmap kinds appear where the sources matter. The
 * fixture swaps process-wide state in and out around each test, so its order counts. Hooks let a
 * test answer or record visible-region and burning requests itself.
 */
#include "cv/mapmodel/maprasterlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/pixeloperators.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/parsetree.h"
#include "base/xom/rect.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "fmtestsupport.h"
#include "styletablefixture.h"
#include "testsupport.h"

namespace maprasterlayer_test {

namespace {

using styletabletest::gArgv;
using styletabletest::gCurrent;
using styletabletest::kAppLinks;

// The smallest raster kind: image ports of the given names (a set-up for
// each beyond the first, as the three-channel kinds add them) and,
// when asked, the "PixelOperator" port.
class RasterKind : public TYRNMapRasterLayer {
 public:
  RasterKind(TYRNObject* parent, std::vector<const char*> images, bool withOperator) : TYRNMapRasterLayer(parent) {
    mcRegisterTYRNClass("TestRasterKind", "TYRNMapRasterLayer", nullptr);
    for (size_t i = 0; i < images.size(); ++i) {
      new TYRNMapLayerPort(this, images[i], 0, "TYRNRasterLayer", nullptr);
      // The base constructor already makes the RedImage set-up, even for a layer without image
      // ports, so only the ports from index 1 on need one added here.
      if (i > 0) new TYRNMapRasterLayerTransparency(this, TransparencySetupName(static_cast<int>(i)));
    }
    if (withOperator) new TYRNMapLayerPort(this, "PixelOperator", 0, "TYRNPixelOperator", nullptr);
  }
  const char* GetClassName() const override { return "TestRasterKind"; }
  const char* GetTypeDescription() const override { return "Test raster layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
};

// What the pixel-operator port shows: "decorator", "blend" or "none".
std::string PortShows(TYRNMapLayer* layer) {
  // The operators are named children of the layer and the port points at one of them, so comparing
  // addresses tells which is in use. The layer must have been built with the operator port,
  // because the lookup result is used directly.
  TYRNObject* bound = layer->FindPort("PixelOperator")->GetObject();
  if (!bound) return "none";
  if (bound == layer->GetNamedChild("VIEW_NO_DATA_PIXEL")) return "decorator";
  if (bound == layer->GetNamedChild("BLEND_PIXEL")) return "blend";
  return "other";
}

// The byte the bound operator writes for an ordinary pixel of 200 over 0
// (left at 7 when nothing is bound).
int DrawnOrdinaryPixel(TYRNMapLayer* layer) {
  auto* op = dynamic_cast<TYRNPixelOperator*>(layer->FindPort("PixelOperator")->GetObject());
  // The start value 7 differs from the results expected of a bound operator (60, 100 and 200), so
  // an untouched byte shows that nothing drew. With a 50 percent blend the source 200 over 0 gives
  // 100.
  unsigned char out = 7;
  if (op) op->DrawPixel(&out, 0, 0, 200, 3.0, PIXELRawRed);
  return out;
}

// Gives each test a fresh project with one plain parent object for layers. That parent is not a
// map area, which matters to the tests that ask for area-dependent sizes.
class MapRasterLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    // The former hooks and the former application are kept so that TearDown can put them back. The
    // project is created after the application because it takes it as its parent.
    formerAppLinks = TYRNSetProjectAppHooks(&kAppLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    gCurrent = new TYRNProject(app, "<unnamed project>");
    area = new TYRNObject(gCurrent, "Area");
  }
  void TearDown() override {
    // Some tests install a hook table that lives on their own stack and is gone by now. It is
    // taken out first, so destroying the project cannot call through it.
    TYRNSetMapRasterLayerHooks(nullptr);
    // The project goes while its application is still the current one, and the application itself
    // is destroyed after that. A test may clear the current project, hence the check.
    if (gCurrent) gCurrent->DestroyNow();
    gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
  }
  FMFileManager* Manager() { return GetProjectFileManager(); }
  TYRNRasterLayer* Channel(int id, int channel) {
    // The id must belong to a file the manager has open. The cast yields null if the reference is
    // not a raster channel.
    return dynamic_cast<TYRNRasterLayer*>(Manager()->GetTYRNFile(id)->GetLayerRef(2, channel));
  }
  // A layer showing the first `channels` channels of a new native file.
  RasterKind* Bound(int channels, bool withOperator, const char* name = "img.zyq") {
    // The range of names is cut from this array by pointer, so the number of channels must lie
    // between 1 and 3. Port c gets channel c + 1, since channels count from 1. Each call also
    // replaces fileId, so later lookups through it refer to the newest file.
    static const char* const kImages[] = {"RedImage", "GreenImage", "BlueImage"};
    fileId = Manager()->OpenFile(WriteNativeFile(dir, name, channels).c_str(), "r");
    EXPECT_NE(fileId, -1);
    auto* layer = new RasterKind(area, std::vector<const char*>(kImages, kImages + channels), withOperator);
    for (int c = 0; c < channels; ++c) layer->FindPort(kImages[c])->SetObject(Channel(fileId, c + 1));
    return layer;
  }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNObject* area = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  int fileId = -1;
};

// An empty port list shows what the base constructor contributes by itself: the red set-up and the
// selection highlight exist, while the projection is null and nothing counts as transparent.
TEST_F(MapRasterLayerTest, ConstructionGivesTheRedSetupAndTheSelectionHighlight) {
  auto* layer = new RasterKind(area, {}, false);
  EXPECT_TRUE(layer->IsA("TYRNMapRasterLayer"));
  EXPECT_TRUE(layer->IsA("TYRNMapLayer"));
  EXPECT_NE(dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetNamedChild("LAYER_TRANSPARENCY_SETUP_RedImage")),
            nullptr);
  EXPECT_NE(layer->GetNamedChild("SelectionHighlightRaster"), nullptr);
  EXPECT_EQ(layer->GetProjection(), nullptr);
  EXPECT_EQ(layer->HasTransparency(), 0);
}

// Asking for selectability is refused quietly: the state remains 0 and no change event goes out,
// because nothing has changed.
TEST_F(MapRasterLayerTest, WithoutAJoinedTableALayerIsNeverSelectable) {
  auto* layer = Bound(1, false);
  ModelEventLog events;
  events.Watch(layer, VLYRSelectableChangedEvent::Code);
  EXPECT_EQ(layer->WatchSelection(1), 0);
  layer->SetSelectable(1);
  EXPECT_EQ(layer->IsSelectable(), 0);
  EXPECT_EQ(events.codes.size(), 0u);
}

// Each case starts from the state the previous one left, so their order matters. The second case
// is a repeat only because 45.7 was stored as 45 in the first.
TEST_F(MapRasterLayerTest, OpacityMakesAndDropsTheBlend) {
  auto* layer = Bound(1, true);
  ModelEventLog events;
  events.Watch(layer, LYROpacityChangedEvent::Code);
  struct Case {
    double percent;
    int answer;
    double opacity;
    const char* port;
  } cases[] = {
      {45.7, 1, 45.0, "blend"},   // the percentage is truncated
      {45.0, 0, 45.0, "blend"},   // what it already is
      {100.0, 1, 100.0, "none"},  // no blend at full opacity
      {100.0, 0, 100.0, "none"},
  };
  // Adds up the successful changes, so the event total must match after every step: 1, 1, 2, 2. A
  // repeated value therefore has to return 0 and send nothing.
  int sent = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(layer->SetOpacity(c.percent), c.answer) << c.percent;
    EXPECT_EQ(layer->GetOpacity(), c.opacity) << c.percent;
    EXPECT_EQ(layer->HasOpacity(), c.opacity != 100.0) << c.percent;
    EXPECT_EQ(PortShows(layer), c.port) << c.percent;
    sent += c.answer;
    EXPECT_EQ(events.Count(LYROpacityChangedEvent::Code), sent) << c.percent;
  }

  // Without an operator port there is nowhere to put a blend, so the request is turned down and
  // the layer does not report an opacity afterwards.
  auto* portless = new RasterKind(area, {}, false);
  EXPECT_EQ(portless->SetOpacity(50.0), 0);
  EXPECT_EQ(portless->HasOpacity(), 0);
}

// Walks one layer through the combinations of blend and no-data decorator. When both exist the
// port holds the decorator, which hands ordinary pixels on to the blend, so the link between them
// has to be renewed whenever either one comes or goes.
TEST_F(MapRasterLayerTest, ThePortShowsTheDecoratorElseTheBlendElseNothing) {
  auto* layer = Bound(1, true);
  ASSERT_EQ(layer->SetOpacity(50.0), 1);
  EXPECT_EQ(DrawnOrdinaryPixel(layer), 100);

  TYRNColor colour(nullptr, nullptr, uint8_t{10}, uint8_t{20}, uint8_t{30});
  TYRNColor* colours[] = {&colour};
  EXPECT_EQ(layer->SetNoDataColor(colours, 1), 1);
  EXPECT_EQ(PortShows(layer), "decorator");
  EXPECT_EQ(DrawnOrdinaryPixel(layer), 100) << "the decorator passes ordinary pixels to the blend";
  int count = 0;
  TYRNColor** shown = layer->GetNoDataColors(&count);
  ASSERT_EQ(count, 1);
  unsigned char r = 0, g = 0, b = 0;
  shown[0]->GetRGBColor(&r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
  // The caller owns both the returned colours and the array that holds them. The colour is
  // destroyed first because its pointer is read from the array.
  shown[0]->DestroyNow();
  free(shown);
  EXPECT_EQ(layer->SetNoDataColor(colours, 1), 0) << "the same colour keeps its decorator";

  ASSERT_EQ(layer->SetOpacity(100.0), 1);
  EXPECT_EQ(PortShows(layer), "decorator");
  EXPECT_EQ(DrawnOrdinaryPixel(layer), 200) << "opaque once the blend is gone, not through the destroyed one";

  // This blend is made after the decorator, which must pick it up: 30 percent of 200 over 0 gives
  // 60. Clearing the colour afterwards has to hand the port back to the blend instead of leaving
  // it empty.
  ASSERT_EQ(layer->SetOpacity(30.0), 1);
  EXPECT_EQ(DrawnOrdinaryPixel(layer), 60);
  EXPECT_EQ(layer->SetNoDataColor(nullptr, 0), 1);
  EXPECT_EQ(PortShows(layer), "blend");
  EXPECT_EQ(layer->HasNoDataColor(), 0);
  ASSERT_EQ(layer->SetOpacity(100.0), 1);
  EXPECT_EQ(PortShows(layer), "none");
}

// Covers the four combinations of operators a saved layer can hold. Children are read one by one,
// so the link from decorator to blend and the port binding must be set up again once they are in
// place.
TEST_F(MapRasterLayerTest, ReadBackOperatorsAreChainedAgain) {
  auto* saved = Bound(1, true);
  // Gives the channel a no-data value, so that the set-ups of the layers read below have one to
  // report. The later non-null check depends on this.
  Channel(fileId, 1)->ResetNoDataValue(7.0);
  saved->SetOpacity(50.0);
  TYRNColor colour(nullptr, nullptr, uint8_t{10}, uint8_t{20}, uint8_t{30});
  TYRNColor* colours[] = {&colour};
  saved->SetNoDataColor(colours, 1);

  struct Case {
    const char* what;
    std::vector<const char*> kept;
    const char* port;
    int drawn;
  } cases[] = {
      {"both", {"BLEND_PIXEL", "VIEW_NO_DATA_PIXEL"}, "decorator", 100},
      {"blend only", {"BLEND_PIXEL"}, "blend", 100},
      {"decorator only", {"VIEW_NO_DATA_PIXEL"}, "decorator", 200},
      {"neither", {}, "none", 7},
  };
  // Both operators must exist on the saved layer, since the loop serializes them by name without a
  // check. That is why an opacity below 100 and a colour were set on it beforehand.
  for (const Case& c : cases) {
    auto* read = new RasterKind(area, {"RedImage"}, true);
    read->FindPort("RedImage")->SetObject(Channel(fileId, 1));
    // The channel had its no-data value before this layer was bound to it, so the value is fetched
    // explicitly here.
    read->ResyncNoData("RedImage");
    std::unique_ptr<PTNSubTree> node(new PTNSubTree("TestRasterKind"));
    for (const char* name : c.kept) node->AddChild(saved->GetNamedChild(name)->SerializeTree());
    // The two calls go together: the first reads the children, the second finishes the layer once
    // they are present. For "decorator only" the ordinary pixel comes out as 200, as no blend
    // weakens it; for "neither" it remains 7.
    read->DeserializeChildren(node.get());
    read->PostDeserializeChildren(node.get());
    EXPECT_EQ(PortShows(read), c.port) << c.what;
    EXPECT_EQ(DrawnOrdinaryPixel(read), c.drawn) << c.what;
    // No-data pixels are shown again only for a colour to paint them in.
    auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(read->GetTransparencySetup(0));
    ImageNoDataValue* noData = setup->GetNoDataTransparency()->GetNoDataValueRef();
    ASSERT_NE(noData, nullptr) << c.what;
    EXPECT_EQ(noData->GetVisibilityOnNoDataValue(), read->HasNoDataColor()) << c.what;
    read->DestroyNow();
  }
}

// The return value and the event must agree: clearing a colour when no-data pixels are already
// hidden returns 0 and is silent, while clearing it when they are shown returns 1 and is
// announced.
TEST_F(MapRasterLayerTest, ClearingTheNoDataColourSignalsOnlyAChangedVisibility) {
  auto* layer = Bound(1, false);
  // The layer follows the channel's no-data value into its set-up.
  Channel(fileId, 1)->ResetNoDataValue(7.0);
  auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(0));
  // This reference is read again after the visibility has been switched on and off, so the test
  // also relies on the layer changing the value object in place.
  ImageNoDataValue* noData = setup->GetNoDataTransparency()->GetNoDataValueRef();
  ASSERT_NE(noData, nullptr);
  EXPECT_EQ(noData->GetNoDataValue(), 7.0);
  EXPECT_TRUE(setup->GetNoDataTransparency()->IsTransparent(static_cast<unsigned char>(7)));

  ModelEventLog events;
  events.Watch(layer, LYRNoDataValueChangedEvent::Code);
  EXPECT_EQ(layer->SetNoDataColor(nullptr, 0), 0);
  EXPECT_EQ(events.Count(LYRNoDataValueChangedEvent::Code), 0);
  layer->ShowNoDataPixels();
  EXPECT_EQ(layer->SetNoDataColor(nullptr, 0), 1);
  // The total of one covers both showing the pixels and clearing the colour again.
  EXPECT_EQ(events.Count(LYRNoDataValueChangedEvent::Code), 1);
  EXPECT_EQ(noData->GetVisibilityOnNoDataValue(), 0);

  // A layer gone no longer follows the channel.
  layer->DestroyNow();
  // No expectation follows, because the call itself is the test: a registration left behind on the
  // channel would run into the destroyed layer here.
  Channel(fileId, 1)->ResetNoDataValue(9.0);
}

// The ranges come back in sorted form, so "7,0:3" reads as "0:3,7". Setting the same ranges again
// returns 0, and so does clearing twice. Four calls therefore send two events.
TEST_F(MapRasterLayerTest, TransparencyRangesGoToTheSetupOfEachSource) {
  auto* layer = Bound(1, false);
  ModelEventLog events;
  events.Watch(layer, LYRTransparencyChangedEvent::Code);
  // The ranges are passed as plain char pointers, so the text sits in a writable array and not in
  // a string literal.
  char text[] = "7,0:3";
  char* ranges[] = {text, nullptr};
  EXPECT_EQ(layer->SetTransparencyRanges(ranges, 1, 1), 1);
  EXPECT_EQ(layer->SetTransparencyRanges(ranges, 1, 1), 0);
  int count = 0;
  HeapList shown(layer->GetTransparencyRanges(&count));
  ASSERT_EQ(count, 1);
  ASSERT_EQ(CountStringList(shown.get()), 1);
  EXPECT_STREQ(shown.get()[0], "0:3,7");
  auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(0));
  EXPECT_EQ(setup->IsVisible(), 1);
  EXPECT_EQ(layer->SetTransparencyRanges(nullptr, 0, 0), 1);
  EXPECT_EQ(setup->IsVisible(), 0);
  EXPECT_EQ(layer->SetTransparencyRanges(nullptr, 0, 0), 0);
  EXPECT_EQ(events.Count(LYRTransparencyChangedEvent::Code), 2);
}

TEST_F(MapRasterLayerTest, GreyAndColourLayersShowOneOrThreeSources) {
  fileId = Manager()->OpenFile(WriteNativeFile(dir, "rgb.zyq", 3).c_str(), "r");
  TYRNRasterLayer* red = Channel(fileId, 1);
  // Passing the same channel for red, green and blue makes the layer grey. It then answers for one
  // source, where the colour layer below answers for three.
  TYRNOwned<TYRNMapRGBLayer> grey(new TYRNMapRGBLayer(red, red, red, 6));
  TYRNOwned<TYRNMapRGBLayer> colour(new TYRNMapRGBLayer(red, Channel(fileId, 2), Channel(fileId, 3), 6));
  ASSERT_EQ(grey->IsGreyLayer(), 1);
  int count = 0;
  HeapList ranges(grey->GetTransparencyRanges(&count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(CountStringList(ranges.get()), 1);
  HeapList colourRanges(colour->GetTransparencyRanges(&count));
  EXPECT_EQ(count, 3);
  // With three sources there is no single layer to name, so the answer is null.
  EXPECT_EQ(colour->GetGDBLayer(), nullptr);
  double* noData = colour->GetNoDataValues(&count);
  EXPECT_EQ(count, 3);
  // The array of values is heap memory that belongs to the caller.
  free(noData);

  // A grey layer paints its no-data pixels in a grey of the colour's red.
  TYRNColor paint(nullptr, nullptr, uint8_t{10}, uint8_t{20}, uint8_t{30});
  TYRNColor* colours[] = {&paint};
  ASSERT_EQ(grey->SetNoDataColor(colours, 1), 1);
  TYRNColor** shown = grey->GetNoDataColors(&count);
  ASSERT_EQ(count, 1);
  unsigned char r = 0, g = 0, b = 0;
  shown[0]->GetRGBColor(&r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 10, 10}));
  shown[0]->DestroyNow();
  free(shown);
}

// The normalizer is a static function and needs no project, so this test runs without the fixture.
// LUT names map to the image port of the same gun, case is ignored, and an unknown or null name
// gives null. The returned text is owned by the caller.
TEST(MapRasterLayerNames, ChannelNamesNormalizeToImagePorts) {
  struct Case {
    const char* name;
    const char* port;
  } cases[] = {{"GreenLUT", "GreenImage"}, {"redimage", "RedImage"}, {"BlueLUT", "BlueImage"},
               {"PCTImage", "PCTImage"},   {"Vector", nullptr},      {nullptr, nullptr}};
  for (const Case& c : cases) {
    HeapText port(TYRNMapRasterLayer::NormalizeChannelName(c.name));
    if (c.port)
      EXPECT_STREQ(port.get(), c.port) << c.name;
    else
      EXPECT_EQ(port.get(), nullptr) << (c.name ? c.name : "(null)");
  }
}

TEST_F(MapRasterLayerTest, BoundsWithoutAProjectionRecordWarnAndStay) {
  auto* layer = new RasterKind(area, {"RedImage"}, false);
  // The distinct start values make an overwritten entry visible: without projection information
  // the call must warn once and leave the four numbers alone.
  double bounds[4] = {1, 2, 3, 4};
  {
    Warnings shown;
    layer->GetBounds(bounds);
    ASSERT_EQ(shown.seen.size(), 1u);
    EXPECT_NE(shown.seen[0].find("Invalid projection information in image."), std::string::npos) << shown.seen[0];
  }
  EXPECT_EQ((std::vector<double>(bounds, bounds + 4)), (std::vector<double>{1, 2, 3, 4}));

  auto* bound = Bound(1, false);
  bound->GetBounds(bounds);
  EXPECT_LE(bounds[1], bounds[3]);
  EXPECT_LT(bounds[0], bounds[2]);
}

// A pixel size in an area needs a map area as parent, a georeference and a scale. The test first
// asks without an area, then moves the layer into one and compares the answers with values derived
// from the layer's own georeference.
TEST_F(MapRasterLayerTest, PixelSizesAndPaperResolutionFollowTheAreaScale) {
  auto* layer = Bound(1, false);
  // Starting at -1 shows that a refused call still sets the width to 0.
  double width = -1, height = -1;
  EXPECT_EQ(layer->GetPixelSizeInArea(&width, &height), 0) << "not in an area";
  EXPECT_EQ(width, 0.0);

  TYRNOwned<TYRNMap> map(new TYRNMap(nullptr, "Map"));
  TYRNMapArea* mapArea = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(mapArea, nullptr);
  layer->ChangeParent(mapArea);
  // The map area asks for a layer's georeference through this hook. The table is a local, so it is
  // installed just for the adoption and removed directly afterwards.
  TYRNMapAreaHooks areaSeams{};
  areaSeams.layerGeoref = [](TYRNObject* of) { return static_cast<TYRNMapLayer*>(of)->GetGeorefRef(); };
  TYRNSetMapAreaHooks(&areaSeams);
  mapArea->AdoptLayerGeoref(layer);
  TYRNSetMapAreaHooks(nullptr);
  mapArea->SetScale(5000.0);
  ASSERT_EQ(layer->GetPixelSizeInArea(&width, &height), 1);
  // The expected width is the distance on the ground between the corners of two neighbouring
  // pixels in a row, measured along x.
  double ul[2], ur[2];
  layer->GetGeorefRef()->RasterToGeoref(0, 0, &ul[0], &ul[1]);
  layer->GetGeorefRef()->RasterToGeoref(1, 0, &ur[0], &ur[1]);
  EXPECT_GT(width, 0.0);
  EXPECT_NEAR(width, std::abs(ur[0] - ul[0]), 1e-9);
  EXPECT_GT(height, 0.0);

  // A pixel covers width / scale ground units on paper; 25.4 mm an inch.
  double perInchX = 0, perInchY = 0;
  ASSERT_EQ(layer->GetPaperResolution(&perInchX, &perInchY), 1);
  // For example, a pixel 10 units wide at scale 5000 with a units factor of 1000 would be 10 /
  // 5000 * 1000 = 2 mm on paper, which makes 25.4 / 2 = 12.7 pixels an inch.
  const double pixelOnPaper = width / mapArea->GetScale() * mapArea->GetUnitsFactor();
  EXPECT_NEAR(perInchX, 25.4 / pixelOnPaper, 1e-6);
  EXPECT_NEAR(perInchY, 25.4 / (height / mapArea->GetScale() * mapArea->GetUnitsFactor()), 1e-6);
  layer->DestroyNow();
}

// A view that shows the bound channel's whole tile layer.
TYRNTileLayer* WholeChannel(TYRNObject*, TYRNMapLayer* layer, const char* port, XOMRect* rect) {
  // An unbound port gives a null raster through the cast, and the function then returns null to
  // say that nothing is visible.
  auto* raster = dynamic_cast<TYRNRasterLayer*>(layer->FindPort(port)->GetObject());
  *rect = XOMRect(0, 0, 8, 8);
  return raster ? raster->GetTileLayerRef() : nullptr;
}

// With the third argument 0 the histogram is taken from what the view shows, which needs the hook;
// with 1 it belongs to the whole channel, needs no view and is reused on the next request. Both
// count 8 * 8 = 64 pixels and hang under the channel.
TEST_F(MapRasterLayerTest, HistogramsComeFromTheStoreOrTheVisibleRegion) {
  auto* layer = Bound(1, false);
  TYRNObject view(nullptr, "View");
  EXPECT_EQ(layer->GetHistogram("GreenImage", 0, 0, &view), nullptr) << "an unbound port";
  EXPECT_EQ(layer->GetHistogram("Vector", 0, 0, &view), nullptr);
  EXPECT_EQ(layer->GetHistogram("RedLUT", 0, 0, &view), nullptr) << "no view layer to ask";

  TYRNMapRasterLayerHooks seams{};
  seams.visibleTileLayer = WholeChannel;
  // The request for RedLUT returned null before the hook was installed and succeeds after it, so
  // the hook is what supplies the visible tiles.
  TYRNSetMapRasterLayerHooks(&seams);
  TYRNHistogram* visible = layer->GetHistogram("RedLUT", 0, 0, &view);
  ASSERT_NE(visible, nullptr);
  EXPECT_EQ(visible->GetParent(), Channel(fileId, 1));
  EXPECT_EQ(visible->GetTotalPixelCount(), 64);

  TYRNHistogram* actual = layer->GetHistogram("RedImage", 0, 1, nullptr);
  ASSERT_NE(actual, nullptr);
  EXPECT_EQ(actual->GetParent(), Channel(fileId, 1));
  EXPECT_EQ(actual->GetTotalPixelCount(), 64);
  EXPECT_EQ(layer->GetHistogram("RedImage", 0, 1, nullptr), actual) << "the stored one is reused";
}

// Bitmap fixtures: a native file with one bitmap segment, and the
// burning of the layer kinds into it.
class MapRasterBurnTest : public MapRasterLayerTest {
 protected:
  // A native file with one bitmap segment; pixel (2, 3) set when asked.
  std::string MaskFile(const char* name, bool withPixel, int* segment) {
    const std::string path = WriteNativeFile(dir, name, 2);
    // The file is opened directly, outside the file manager, and closed again before the path is
    // returned, so the manager later opens a file that already has its segment.
    FILE* fp = GDBOpen(path.c_str(), "r+");
    EXPECT_NE(fp, nullptr);
    *segment = GDBSegCreate(fp, "mask", "Mask", 101);
    uint8_t bits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Each byte is one row of eight pixels with the leftmost in the highest bit, so 0x20 in byte 3
    // is column 2 of row 3.
    if (withPixel) bits[3] = 0x20;
    GDBBitmapIO(fp, 1, *segment, 0, 0, 8, 8, bits, 8, 8);
    GDBClose(fp);
    return path;
  }
  // A clipping target bound to the bitmap of a new file opened for writing.
  RasterKind* ClipTarget() {
    // The target is opened for update because the burn writes into it. Its id and segment are kept
    // in the fixture, where the tests use them to check the destination.
    maskId = Manager()->OpenFile(MaskFile("mask.zyq", false, &maskSegment).c_str(), "r+");
    auto* clip = new RasterKind(area, {"BitmapImage"}, false);
    clip->FindPort("BitmapImage")->SetObject(Manager()->GetTYRNFile(maskId)->GetLayerRef(101, maskSegment));
    return clip;
  }
  int maskId = -1;
  int maskSegment = -1;
};

// Holds the arguments of the last burn request. The defaults of null and -1 match no real request,
// so a hook that was not called is noticed.
struct Burn {
  FILE* source = nullptr;
  int channel = -1;
  int selectedOnly = -1;
  FILE* clip = nullptr;
  int segment = -1;
};
// The recording hook captures nothing, so it needs a global to write to. The test resets it first,
// so no earlier values can satisfy the checks.
Burn gBurn;

TEST_F(MapRasterBurnTest, ARasterBurnsThroughTheOverlayIntoTheClipSegment) {
  gBurn = Burn{};
  TYRNMapRasterLayerHooks seams{};
  seams.convertRasterToBitmap = [](FILE* source, int channel, int selectedOnly, FILE* clip, int segment) {
    gBurn = Burn{source, channel, selectedOnly, clip, segment};
    return 1;
  };
  TYRNSetMapRasterLayerHooks(&seams);
  const int sourceId = Manager()->OpenFile(WriteNativeFile(dir, "classes.zyq", 2).c_str(), "r");
  auto* layer = new RasterKind(area, {"PCTImage"}, false);
  // Channel 2 is bound so that the recorded number must come from the bound source and not from a
  // default of 1.
  layer->FindPort("PCTImage")->SetObject(Channel(sourceId, 2));
  RasterKind* clip = ClipTarget();

  // Without a joined table there is no selection to burn: the whole layer.
  const int ids[] = {1, 2};
  // Two shape ids are passed, yet the hook must receive 0 for selectedOnly, because without a
  // joined table they select nothing.
  layer->RasterizeShapesInto(clip, ids, 2);
  EXPECT_EQ(gBurn.source, Manager()->GetFileHandle(sourceId));
  EXPECT_EQ(gBurn.channel, 2);
  EXPECT_EQ(gBurn.selectedOnly, 0);
  EXPECT_EQ(gBurn.clip, Manager()->GetFileHandle(maskId));
  EXPECT_EQ(gBurn.segment, maskSegment);
}

TEST_F(MapRasterBurnTest, ABitmapIsCopiedIntoTheClipSegment) {
  int sourceSegment = -1;
  const int sourceId = Manager()->OpenFile(MaskFile("source.zyq", true, &sourceSegment).c_str(), "r");
  TYRNOwned<TYRNMapBitmapLayer> layer(
      new TYRNMapBitmapLayer(Manager()->GetTYRNFile(sourceId)->GetLayerRef(101, sourceSegment)));
  RasterKind* clip = ClipTarget();
  layer->RasterizeInto(clip, 0);
  // Filled with ones before reading, so the expected zeros must really come from the target
  // segment. The single 0x20 is the pixel set in the source file.
  uint8_t bits[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  GDBBitmapIO(Manager()->GetFileHandle(maskId), 0, maskSegment, 0, 0, 8, 8, bits, 8, 8);
  EXPECT_EQ((std::vector<int>(bits, bits + 8)), (std::vector<int>{0, 0, 0, 0x20, 0, 0, 0, 0}));
}

}  // namespace

}  // namespace maprasterlayer_test
