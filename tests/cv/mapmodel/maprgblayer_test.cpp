/*
 * Checks how an RGB or grey map layer chooses its kind from its channels, builds lookup tables for
 * its guns, bends them by brightness and contrast, and saves and restores that state. An
 * enhancement is first requested and then applied, either by an ensure call that acts when
 * something is outstanding or by applying a given enhancement directly; brightness and contrast
 * start from a working copy of the result. The fixture opens small three-channel images in a
 * project and installs hooks that make the whole channel visible, which the histograms need. Tests
 * that count map events first put the layer into a map.
 */
#include "cv/mapmodel/maprgblayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/heap.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/xom/parsetree.h"
#include "base/xom/rect.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/layout/srdobject.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "fmtestsupport.h"
#include "rasterlayerfixture.h"
#include "styletablefixture.h"

namespace maprgblayer_test {

namespace {

using styletabletest::gCurrent;

// The view the histograms are taken in: the whole channel is visible.
// Cleared, the view shows nothing and every histogram is missing.
bool gViewShowsTheLayer = true;
// It stands for the active view. The histogram hook ignores the view it is handed, so this object
// needs no content.
TYRNObject gView(nullptr, "View");

// Built by a lambda that runs at once, so one member can be set while the others remain empty and
// the table is still constant. It has static lifetime and may stay installed for a whole test.
const TYRNMapRasterLayerHooks kSeams = [] {
  TYRNMapRasterLayerHooks seams{};
  seams.visibleTileLayer = [](TYRNObject*, TYRNMapLayer* layer, const char* port, XOMRect* rect) -> TYRNTileLayer* {
    // The flag is checked before the port lookup. A hidden view, a missing port and a port without
    // a raster therefore all lead to the same null answer, which the layer sees as a missing
    // histogram.
    TYRNMapLayerPort* bound = gViewShowsTheLayer ? layer->FindPort(port) : nullptr;
    auto* raster = bound ? dynamic_cast<TYRNRasterLayer*>(bound->GetObject()) : nullptr;
    if (!raster) return nullptr;
    rect->Set(0, 0, raster->GetXSize(), raster->GetYSize());
    return raster->GetTileLayerRef();
  };
  return seams;
}();

// Supplies the view when code asks the application for the active one, as the tests do not pass a
// view themselves.
const TKVAppHooks kShellLinks = [] {
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) { return &gView; };
  return links;
}();

// The outputs of a table.
std::vector<double> Values(const TYRNObject* object) {
  // Null or an object that is no lookup table gives an empty vector, so a size check reveals it
  // without a crash.
  auto* lut = dynamic_cast<const TYRNLUT*>(object);
  std::vector<double> values;
  if (lut)
    for (int i = 0; i < lut->GetSize(); ++i) values.push_back(lut->GetEntriesRef()[i].dfValue);
  return values;
}

// Break points and outputs of a table.
std::vector<double> Curve(const TYRNObject* object) {
  // Each entry adds its boundary and then its value, so a table of n entries gives 2n numbers.
  // Comparing two curves thus also notices break points that moved while the outputs stayed equal.
  auto* lut = dynamic_cast<const TYRNLUT*>(object);
  std::vector<double> curve;
  if (lut)
    for (int i = 0; i < lut->GetSize(); ++i) {
      curve.push_back(lut->GetEntriesRef()[i].dfBoundary);
      curve.push_back(lut->GetEntriesRef()[i].dfValue);
    }
  return curve;
}

// An identity table of the given number of entries over 0..255.
TYRNLUT* IdentityLUT(TYRNObject* parent, int count) {
  auto* lut = new TYRNLUT(parent, "Identity");
  std::vector<TYRNLUTEntry> entries;
  for (int i = 0; i < count; ++i) {
    // The divisor requires a count of at least 2. With 256 entries the steps are exactly 1, so
    // entry 64 holds 64; with 10 entries they are 255 / 9, about 28.3.
    const double v = 255.0 * i / (count - 1);
    entries.emplace_back(v, v);
  }
  lut->SetEntries(count, entries.data());
  return lut;
}

// Adds the shell and raster hooks to the shared raster layer fixture, along with helpers that open
// a test image and place a layer in a map.
class MapRGBLayerTest : public rasterlayertest::RasterLayerTest {
 protected:
  void SetUp() override {
    RasterLayerTest::SetUp();
    formerShellLinks = TKVSetAppHooks(&kShellLinks);
    TYRNSetMapRasterLayerHooks(&kSeams);
    // One test switches the view off, so the flag is set again before every test.
    gViewShowsTheLayer = true;
  }
  void TearDown() override {
    // The hooks come out before the base fixture tears down, which undoes SetUp in reverse order.
    TYRNSetMapRasterLayerHooks(nullptr);
    TKVSetAppHooks(formerShellLinks);
    RasterLayerTest::TearDown();
  }

  FMFileManager* Manager() { return GetProjectFileManager(); }

  // Three channels of distinct, spread pixel values, open in the project.
  int OpenImage(const std::string& name) {
    const std::string path = WriteNativeFile(dir, name, 3);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    std::vector<uint8_t> pixels(64);
    for (int channel = 1; channel <= 3; ++channel) {
      // The factor and the offset both depend on the channel, which gives each one a different
      // histogram. Pixel 10 becomes 37, 74 and 111 in channels 1 to 3. Larger sums wrap at 256:
      // pixel 41 of channel 2 is 260 and is stored as 4.
      for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>((i * 3 * channel + 7 * channel) % 256);
      GDBByteChanIOLow(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    }
    // The direct handle is closed before the manager opens the same path, so the manager works on
    // the finished pixels.
    GDBClose(fp);
    return Manager()->OpenFile(path.c_str(), "r+");
  }
  TYRNRasterLayer* Channel(int id, int channel) {
    return static_cast<TYRNRasterLayer*>(Manager()->GetTYRNFile(id)->GetLayerRef(2, channel));
  }
  // A layer in an area of a map of the project.
  TYRNMapRGBLayer* InMap(TYRNMapRGBLayer* layer) {
    // The map is kept in the fixture because enhancement events are watched there and not on the
    // layer. Layers placed this way belong to the area, so the tests do not wrap them in an owner.
    map = new TYRNMap(gCurrent, "Map");
    auto* area = new TYRNMapArea(map, 0, 0, 0, 0, 0, 0, 100, 100, 1000, "Metric", 1);
    layer->ChangeParent(area);
    return layer;
  }
  // Returns null for a port with nothing bound; the port itself must exist.
  TYRNObject* Bound(TYRNMapLayer* layer, const char* port) { return layer->FindPort(port)->GetObject(); }

  TempDir dir;
  TYRNMap* map = nullptr;
  const TKVAppHooks* formerShellLinks = nullptr;
};

// A layer is grey when its three channels are the same or when one of the colour channels is
// missing. In the second case green is absent though blue is given, and channel 3 then feeds every
// gun.
TEST_F(MapRGBLayerTest, TheChannelsGiveAGreyOrColourLayerNamedAfterThemAndTheirFile) {
  const int id = OpenImage("rgb.zyq");
  const int temp = Manager()->CreateTempFile(3, 8, 8, 3, 1, "BAND");
  ASSERT_NE(temp, -1);
  HeapText name(Manager()->GetDisplayName(id));
  struct Case {
    int file;
    int red, green, blue;  // 0: no layer
    const char* description;
    int grey;
  } cases[] = {
      {id, 2, 2, 2, "2 %s", 1},
      {id, 3, 0, 1, "3 %s", 1},
      {temp, 1, 1, 1, "1 Algorithm Output Layer", 1},
      {id, 3, 2, 1, "3,2,1 %s", 0},
      {temp, 1, 2, 3, "1 2 3 Algorithm Output Layers", 0},
  };
  const auto& hooks = TYRNGetPortOwnerHooks();
  for (const Case& c : cases) {
    auto layer = [&](int channel) { return channel ? Channel(c.file, channel) : nullptr; };
    TYRNOwned<TYRNMapRGBLayer> rgb(new TYRNMapRGBLayer(layer(c.red), layer(c.green), layer(c.blue), -1));
    char expected[256];
    // The formats for the temporary file contain no placeholder, so the display name is simply
    // ignored there.
    snprintf(expected, sizeof expected, c.description, name.get());
    EXPECT_STREQ(rgb->GetDescription(), expected);
    EXPECT_EQ(rgb->IsGreyLayer(), c.grey) << expected;
    ASSERT_NE(hooks.RGBKind, nullptr);
    EXPECT_EQ(hooks.RGBKind(rgb.get()), c.grey ? 1 : 2);
    EXPECT_STREQ(rgb->GetTypeDescription(), c.grey ? "Gray Scale Layer" : "RGB Layer");
    const char* const* ports = rgb->GetSourcePortNames();
    EXPECT_STREQ(ports[0], "RedImage");
    // The list of port names ends with a null pointer. A grey layer lists RedImage and stops, even
    // though its green and blue ports are bound as well.
    EXPECT_EQ(ports[1] == nullptr, c.grey == 1);
    if (c.grey) {
      // One channel through all three guns.
      EXPECT_EQ(Bound(rgb.get(), "GreenImage"), Bound(rgb.get(), "RedImage"));
      EXPECT_EQ(Bound(rgb.get(), "BlueImage"), Bound(rgb.get(), "RedImage"));
    }
    int count = -1;
    StringList ranges = rgb->GetTransparencyRanges(&count);
    EXPECT_EQ(count, c.grey ? 1 : 3);
    DestroyStringList(ranges);
  }
  // Zero is the answer for an object that is not an RGB layer at all; 1 and 2 stand for grey and
  // colour.
  EXPECT_EQ(hooks.RGBKind(gCurrent), 0);
}

// A requested enhancement is compared with the applied one: the first ensure builds the tables and
// returns 1, a repeat returns 0 and leaves table and event count alone, and a new request makes
// the next ensure work again.
TEST_F(MapRGBLayerTest, TheFirstEnsureBuildsTheTablesAndLaterOnesOnlyApplyAChangedRequest) {
  const int id = OpenImage("rgb.zyq");
  TYRNMapRGBLayer* rgb = InMap(new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), 2));
  ModelEventLog log;
  log.Watch(map, JEnhancementMapChangeEvent::Code);
  EXPECT_EQ(rgb->EnsureEnhancement(), 1);
  EXPECT_EQ(rgb->GetAppliedEnhancement(), 2);
  EXPECT_EQ(log.Count(JEnhancementMapChangeEvent::Code), 1);
  // The tables are remembered by address, so the checks below can tell an untouched table from a
  // rebuilt one.
  TYRNObject* tables[3] = {Bound(rgb, "RedLUT"), Bound(rgb, "GreenLUT"), Bound(rgb, "BlueLUT")};
  for (TYRNObject* table : tables) {
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsA("TYRNLUT"));
  }
  // Each gun is stretched from its own channel's histogram.
  EXPECT_NE(Curve(tables[0]), Curve(tables[1]));

  EXPECT_EQ(rgb->EnsureEnhancement(), 0);
  EXPECT_EQ(Bound(rgb, "RedLUT"), tables[0]);
  EXPECT_EQ(log.Count(JEnhancementMapChangeEvent::Code), 1);

  // This only records the request. The tables change in the ensure call that follows, which also
  // sends the second event.
  rgb->SetEnhancementRange(TYRN_ENHANCE_EQUALIZATION, 0);
  EXPECT_EQ(rgb->EnsureEnhancement(), 1);
  EXPECT_EQ(rgb->GetAppliedEnhancement(), TYRN_ENHANCE_EQUALIZATION);
  EXPECT_NE(Bound(rgb, "RedLUT"), tables[0]);
  EXPECT_EQ(log.Count(JEnhancementMapChangeEvent::Code), 2);
}

// The layout element that made a layer, as far as the layer knows it.
class MakingElement : public SRDObject {
 public:
  // The overrides merely make the class concrete. The layer is given the element's address, and
  // none of the bodies does any work.
  MakingElement() : SRDObject(nullptr, "Logo") {}
  TYRNFactory* CreateFactory() override { return nullptr; }
  int CreateObjectShapes() override { return 1; }
  void Reposition(int) override {}
  int MoveBy(double, double) override { return 1; }
};

// A layer a layout element made shows its picture as it is: no stretch is
// built for it.
TEST_F(MapRGBLayerTest, ALayerMadeByALayoutElementIsNotStretched) {
  const int id = OpenImage("rgb.zyq");
  TYRNMapRGBLayer* rgb = InMap(new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), 2));
  TYRNOwned<MakingElement> element(new MakingElement);
  rgb->SetGeneratingElement(element.get());
  // Enhancement 2 was requested and the view shows the layer, so the generating element is the one
  // thing that keeps the tables from being built.
  EXPECT_EQ(rgb->EnsureEnhancement(), 0);
  EXPECT_EQ(rgb->GetAppliedEnhancement(), TYRN_ENHANCE_NONE);
  EXPECT_EQ(Bound(rgb, "RedLUT"), nullptr);
  // The element is destroyed at the end of this body while the layer lives on in the map, so the
  // link is cut first.
  rgb->SetGeneratingElement(nullptr);
}

// A failed build must not use up the request. The requested kind remains 2 while the applied one
// does not reach it, so the same ensure call succeeds as soon as the view shows the layer.
TEST_F(MapRGBLayerTest, AMissingHistogramLeavesTheGunUnboundAndTheNextEnsureTriesAgain) {
  const int id = OpenImage("rgb.zyq");
  TYRNOwned<TYRNMapRGBLayer> rgb(new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), 2));
  gViewShowsTheLayer = false;
  EXPECT_EQ(rgb->EnsureEnhancement(), 0);
  EXPECT_EQ(Bound(rgb.get(), "RedLUT"), nullptr);
  EXPECT_EQ(rgb->GetAppliedEnhancement(), 1);
  EXPECT_EQ(rgb->GetRequestedEnhancement(), 2);

  gViewShowsTheLayer = true;
  EXPECT_EQ(rgb->EnsureEnhancement(), 1);
  EXPECT_NE(Bound(rgb.get(), "RedLUT"), nullptr);
  EXPECT_EQ(rgb->GetAppliedEnhancement(), 2);
}

TEST_F(MapRGBLayerTest, KindSixChangesNothingAndAGreenOnlyStretchLeavesRedAndBlue) {
  const int id = OpenImage("rgb.zyq");
  TYRNMapRGBLayer* rgb = InMap(new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), -1));
  TYRNEnhancement linear(TYRN_ENHANCE_LINEAR, nullptr, 0.02, 1, 1, 1);
  rgb->ApplyEnhancement(&linear, 0, nullptr);
  TYRNObject* tables[3] = {Bound(rgb, "RedLUT"), Bound(rgb, "GreenLUT"), Bound(rgb, "BlueLUT")};
  // The curves are copied as well as the addresses, because a table could also be changed in place
  // without being replaced.
  const std::vector<double> red = Curve(tables[0]), green = Curve(tables[1]), blue = Curve(tables[2]);
  ModelEventLog log;
  log.Watch(map, JEnhancementMapChangeEvent::Code);

  TYRNEnhancement hold(TYRN_ENHANCE_HOLD, nullptr, 0.02, 1, 1, 1);
  // Holding means keeping what is there: no event is sent, the applied kind remains linear, and
  // the tables are untouched.
  rgb->ApplyEnhancement(&hold, 0, nullptr);
  EXPECT_TRUE(log.codes.empty());
  EXPECT_EQ(rgb->GetAppliedEnhancement(), TYRN_ENHANCE_LINEAR);
  EXPECT_EQ(Bound(rgb, "RedLUT"), tables[0]);
  EXPECT_EQ(Curve(tables[1]), green);

  TYRNEnhancement root(TYRN_ENHANCE_ROOT, nullptr, 0.02, 1, 1, 1);
  // The second argument names the gun to stretch, with 0 for all and 2 for green. Red and blue
  // keep both their table and its contents.
  rgb->ApplyEnhancement(&root, 2, nullptr);
  EXPECT_EQ(Bound(rgb, "RedLUT"), tables[0]);
  EXPECT_EQ(Bound(rgb, "BlueLUT"), tables[2]);
  EXPECT_EQ(Curve(tables[0]), red);
  EXPECT_EQ(Curve(tables[2]), blue);
  EXPECT_NE(Bound(rgb, "GreenLUT"), tables[1]);
  EXPECT_NE(Curve(Bound(rgb, "GreenLUT")), green);
  // The applied and requested kinds describe the whole layer even though one gun changed; the
  // enhancement channel records that the last stretch was for green.
  EXPECT_EQ(rgb->GetAppliedEnhancement(), 13);
  EXPECT_EQ(rgb->GetRequestedEnhancement(), 13);
  EXPECT_EQ(rgb->GetEnhancementChannel(), 2);
  EXPECT_EQ(log.Count(JEnhancementMapChangeEvent::Code), 1);
}

// Runs once with a table for each channel and once with the blue one missing. One gap is enough to
// give up the file's tables altogether and use the preferred enhancement, even when the default is
// requested explicitly.
TEST_F(MapRGBLayerTest, TheFilesDefaultTablesServeOnlyWhenEveryChannelHasOne) {
  for (int withTables : {3, 2}) {
    const std::string path = WriteNativeFile(dir, "lut" + std::to_string(withTables) + ".zyq", 3);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    std::vector<int> segments;
    for (int channel = 1; channel <= withTables; ++channel) {
      const int lut = GDBSegCreate(fp, "LUT", "stretch", 170);
      segments.push_back(lut);
      // The reference is stored in the channel's metadata as a path with the segment number, so
      // each channel points to a table of its own.
      ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, channel, "DEFAULT_LUT_REF", MkName("gdb:/{LUT:%d}", lut)), 0);
    }
    GDBClose(fp);
    const int id = Manager()->OpenFile(path.c_str(), "r+");
    TYRNOwned<TYRNMapRGBLayer> rgb(new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), -1));
    const int fallback = TKVAppPreferences::GetDefaultEnhancement();
    EXPECT_EQ(rgb->GetEnhancementKind(), withTables == 3 ? TYRN_ENHANCE_DEFAULT : fallback);

    TYRNEnhancement byFile(TYRN_ENHANCE_DEFAULT, nullptr, 0.02, 1, 1, 1);
    rgb->ApplyEnhancement(&byFile, 0, nullptr);
    TYRNObject* red = Bound(rgb.get(), "RedLUT");
    ASSERT_NE(red, nullptr);
    if (withTables == 3) {
      EXPECT_EQ(rgb->GetAppliedEnhancement(), TYRN_ENHANCE_DEFAULT);
      ASSERT_TRUE(red->IsA("TYRNLUTLayer"));
      // The port shows the file's own table layer, not a copy. Red must match the first segment
      // and blue the third, which also proves the order of the guns.
      EXPECT_EQ(static_cast<TYRNLUTLayer*>(red)->GetIndex(), segments[0]);
      EXPECT_EQ(static_cast<TYRNLUTLayer*>(Bound(rgb.get(), "BlueLUT"))->GetIndex(), segments[2]);
      // Brightness works on a copy: the file's table stays as it is.
      const std::vector<double> stored = Values(static_cast<TYRNLUTLayer*>(red)->GetLUTRef());
      rgb->SetBrightness(0.5);
      TYRNObject* drawn = Bound(rgb.get(), "RedLUT");
      // Setting the brightness has to replace the bound object. Bending the file's table in place
      // would change the table kept with the image.
      ASSERT_NE(drawn, red);
      EXPECT_TRUE(drawn->IsA("TYRNLUT"));
      EXPECT_STREQ(drawn->GetNameRef(), "Working LUT");
      EXPECT_EQ(Values(static_cast<TYRNLUTLayer*>(red)->GetLUTRef()), stored);
    } else {
      EXPECT_EQ(rgb->GetAppliedEnhancement(), fallback);
      EXPECT_TRUE(red->IsA("TYRNLUT"));
    }
  }
}

// The expected traces fit exp(5 * contrast) and 1 / (1 + exp(-5 * brightness)): contrast 0.2 gives
// 2.71828, and brightness 0.5 gives 0.924142. Neutral settings give 1 and 0.5, which still move an
// output of 64 to 64.5.
TEST_F(MapRGBLayerTest, BrightnessAndContrastBendEveryOutputAlongOneCurve) {
  const int id = OpenImage("grey.zyq");
  TYRNOwned<TYRNMapRGBLayer> grey(new TYRNMapRGBLayer(Channel(id, 1), nullptr, nullptr, -1));
  TYRNMapLayerPort* port = grey->FindPort("RedLUT");
  TYRNLUT* table = IdentityLUT(port, 256);
  port->SetObject(table);
  struct Case {
    double brightness, contrast;
    double at64, at128, at192;
    const char* trace;
  } cases[] = {
      {0.0, 0.0, 64.5, 128.5, 192.5, "Contrast 1 Brightness 0.5"},
      {0.0, 1.0, 0, 255, 255, "Contrast 148.413 Brightness 0.5"},
      {0.5, 0.0, 205, 236, 248, "Contrast 1 Brightness 0.924142"},
      {0.0, 0.2, 12, 129, 243, "Contrast 2.71828 Brightness 0.5"},
  };
  for (const Case& c : cases) {
    TraceCapture trace(1);
    grey->SetBrightness(c.brightness);
    grey->SetContrast(c.contrast);
    // The two setters run one after the other, so the first may trace a mixture of new brightness
    // and old contrast. The text is therefore searched for the final pair and not compared as a
    // whole.
    EXPECT_NE(trace.text().find(c.trace), std::string::npos) << trace.text();
    // The table bound above is itself rewritten, so its outputs can be read through the original
    // pointer.
    const std::vector<double> out = Values(table);
    ASSERT_EQ(out.size(), 256u);
    EXPECT_DOUBLE_EQ(out[64], c.at64) << c.brightness << " " << c.contrast;
    EXPECT_DOUBLE_EQ(out[128], c.at128) << c.brightness << " " << c.contrast;
    EXPECT_DOUBLE_EQ(out[192], c.at192) << c.brightness << " " << c.contrast;
    // The grey guns show the red result.
    EXPECT_EQ(Bound(grey.get(), "GreenLUT"), table);
    EXPECT_EQ(Bound(grey.get(), "BlueLUT"), table);
  }
  // The working copy is what the curve starts from, so nothing adds up.
  grey->SetContrast(0.0);
  grey->SetBrightness(0.0);
  EXPECT_DOUBLE_EQ(Values(table)[64], 64.5);
}

// Both adjustments are held between -1 and 1: 0.8 + 0.5 stops at 1, then 1 - 2.5 stops at -1.
// Relative changes start from the limited value, so contrast 3 becomes 1 and a step of -0.25 gives
// 0.75.
TEST_F(MapRGBLayerTest, AdjustmentsStayInRangeACoarseTableIsRefinedAndRebindingResets) {
  const int id = OpenImage("grey.zyq");
  TYRNOwned<TYRNMapRGBLayer> grey(new TYRNMapRGBLayer(Channel(id, 1), nullptr, nullptr, -1));
  TYRNMapLayerPort* port = grey->FindPort("RedLUT");
  TYRNLUT* coarse = IdentityLUT(port, 10);
  port->SetObject(coarse);

  grey->SetBrightness(0.8);
  grey->ChangeBrightness(0.5);
  EXPECT_DOUBLE_EQ(grey->GetBrightness(), 1.0);
  grey->ChangeBrightness(-2.5);
  EXPECT_DOUBLE_EQ(grey->GetBrightness(), -1.0);
  grey->SetContrast(3.0);
  EXPECT_DOUBLE_EQ(grey->GetContrast(), 1.0);
  grey->ChangeContrast(-0.25);
  EXPECT_DOUBLE_EQ(grey->GetContrast(), 0.75);
  // Ten break points are too few to follow a curve, so the bound table and the working copy are
  // both refined to 25 entries. The table of 256 bound below keeps its size.
  EXPECT_EQ(coarse->GetSize(), 25);
  EXPECT_EQ(grey->GetWorkingLUT(0)->GetSize(), 25);

  // Binding another table starts afresh: brightness and contrast go back to 0, and the working
  // copy is taken from the new table.
  port->SetObject(IdentityLUT(port, 256));
  EXPECT_DOUBLE_EQ(grey->GetBrightness(), 0.0);
  EXPECT_DOUBLE_EQ(grey->GetContrast(), 0.0);
  EXPECT_EQ(grey->GetWorkingLUT(0)->GetSize(), 256);
}

// The colour layer uses its channels in the order 3, 2, 1 and the grey one uses channel 2, so
// bindings restored from defaults would not match. Adjustments differ from zero for the same
// reason.
TEST_F(MapRGBLayerTest, SavedKeysComeBackAndALayerWithoutAFileIsDropped) {
  const int id = OpenImage("rgb.zyq");
  for (int grey : {0, 1}) {
    TYRNMapRGBLayer* rgb = InMap(grey ? new TYRNMapRGBLayer(Channel(id, 2), nullptr, nullptr, 2)
                                      : new TYRNMapRGBLayer(Channel(id, 3), Channel(id, 2), Channel(id, 1), 2));
    ASSERT_EQ(rgb->EnsureEnhancement(), 1);
    rgb->SetBrightness(0.25);
    rgb->SetContrast(-0.5);
    PTNSubTree tree("Layer");
    ASSERT_EQ(rgb->Serialize(&tree), 1);
    EXPECT_EQ(tree.GetChildAsBool("IsGreyLayer"), grey);
    EXPECT_EQ(tree.GetChildAsInteger("Enhancement"), 2);

    TYRNObject* made = TYRNMapRGBLayer::Create(rgb->GetParent(), "Restored", &tree);
    auto* back = dynamic_cast<TYRNMapRGBLayer*>(made);
    ASSERT_NE(back, nullptr) << grey;
    EXPECT_EQ(back->IsGreyLayer(), grey);
    // The applied kind is there directly after creation, without an ensure call in between.
    EXPECT_EQ(back->GetAppliedEnhancement(), 2);
    EXPECT_EQ(back->GetRequestedEnhancement(), 2);
    EXPECT_DOUBLE_EQ(back->GetBrightness(), 0.25);
    EXPECT_DOUBLE_EQ(back->GetContrast(), -0.5);
    EXPECT_EQ(Bound(back, "RedImage"), Bound(rgb, "RedImage"));
    EXPECT_EQ(Bound(back, "BlueImage"), Bound(rgb, "BlueImage"));
    EXPECT_STREQ(back->GetDescription(), rgb->GetDescription());
  }

  // A layer without channels can still be serialized, but creating one from that tree gives null,
  // as does a missing tree.
  TYRNOwned<TYRNMapRGBLayer> unbound(new TYRNMapRGBLayer());
  PTNSubTree tree("Layer");
  unbound->Serialize(&tree);
  EXPECT_EQ(TYRNMapRGBLayer::Create(gCurrent, "Dropped", &tree), nullptr);
  EXPECT_EQ(TYRNMapRGBLayer::Create(gCurrent, "Dropped", nullptr), nullptr);
}

// Active ranges on green make a colour layer transparent but not a grey one, even though its green
// port is bound. Opacity below 100 counts for either kind.
TEST_F(MapRGBLayerTest, TransparencyCountsTheGreenAndBlueGunsOnlyInColour) {
  const int id = OpenImage("rgb.zyq");
  struct Case {
    int grey;
    int greenRanges;
    double opacity;
    int expected;
  } cases[] = {
      // A bound channel's set-up holds "0" switched off: not transparent.
      {0, 0, 100.0, 0},
      {0, 1, 100.0, 1},
      {1, 1, 100.0, 0},
      {1, 0, 50.0, 1},
  };
  for (const Case& c : cases) {
    TYRNOwned<TYRNMapRGBLayer> rgb(c.grey ? new TYRNMapRGBLayer(Channel(id, 1), nullptr, nullptr, -1)
                                          : new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), -1));
    if (c.greenRanges) {
      auto* green = dynamic_cast<TYRNMapRasterLayerTransparency*>(rgb->GetTransparencySetup(1));
      ASSERT_NE(green, nullptr);
      green->SetRanges(Channel(id, 2)->GetDataType(), "3:9");
      // Ranges take effect through the visible flag, which is off in a fresh set-up, so it is
      // switched on along with them.
      green->SetVisible(1);
    }
    if (c.opacity != 100.0) {
      ASSERT_EQ(rgb->SetOpacity(c.opacity), 1);
    }
    EXPECT_EQ(rgb->HasTransparency(), c.expected) << c.grey << " " << c.greenRanges << " " << c.opacity;
  }
}

TEST_F(MapRGBLayerTest, ANewResamplingMethodIsAnnouncedOnce) {
  const int id = OpenImage("rgb.zyq");
  TYRNOwned<TYRNMapRGBLayer> rgb(new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), -1));
  EXPECT_EQ(rgb->GetResampleMethod(), TKVAppPreferences::GetResampleMethod());
  // Picks a method that differs from the current preference, whatever that is, so the first call
  // is a real change and the second a repeat that sends nothing.
  const int other = rgb->GetResampleMethod() == 3 ? 2 : 3;
  ModelEventLog log;
  log.Watch(rgb.get(), LYRPropertiesChangedEvent::Code);
  log.Watch(rgb.get(), LYRResamplingMethodChangedEvent::Code);
  rgb->SetResampleMethod(other);
  rgb->SetResampleMethod(other);
  EXPECT_EQ(log.codes, (std::vector<int>{LYRPropertiesChangedEvent::Code, LYRResamplingMethodChangedEvent::Code}));
  EXPECT_EQ(rgb->GetResampleMethod(), other);

  // The warpers that draw the layer resample as it says.
  TYRNOwned<TYRNRGBRenderer> renderer(new TYRNRGBRenderer(nullptr, "Renderer"));
  auto* warper = new TYRNRasterWarper(renderer.get(), "Warper");
  // A child that is no warper sits beside the real one, so the preparation has to tell the
  // children apart.
  new TYRNObject(renderer.get(), "NotAWarper");
  rgb->PrepareRenderer(nullptr, renderer.get());
  EXPECT_EQ(warper->GetResampleMethod(), other);
}

TEST_F(MapRGBLayerTest, UndoneStatesAreAnnouncedAndTablesOwnedElsewhereForgetTheLayer) {
  const int id = OpenImage("rgb.zyq");
  // Held by a plain pointer because the layer is destroyed by hand in the middle of the test.
  auto* rgb = new TYRNMapRGBLayer(Channel(id, 1), Channel(id, 2), Channel(id, 3), -1);
  ModelEventLog log;
  log.Watch(rgb, VLYRRestoreStateEvent::Code);
  void* state = rgb->SaveState();
  // The replayed state goes with its step: the caller keeps the one made
  // in its place, or the replayed one when none was made.
  void* fresh = rgb->RestoreState(state, 1, 0);
  rgb->DestroyState(fresh ? fresh : state, 0);
  EXPECT_EQ(log.Count(VLYRRestoreStateEvent::Code), 1);

  // A table the layer does not own: its changes reach the working copy
  // while the layer lives, and nothing once it is gone.
  TYRNOwned<TYRNLUT> shared(IdentityLUT(nullptr, 256));
  rgb->FindPort("RedLUT")->SetObject(shared.get());
  rgb->SetBrightness(0.5);
  TYRNOwned<TYRNLUT> other(IdentityLUT(nullptr, 30));
  shared->SetFrom(other.get());
  // Changing the shared table counts like binding a new one: the working copy takes over its 30
  // entries and the brightness returns to 0.
  EXPECT_EQ(rgb->GetWorkingLUT(0)->GetSize(), 30);
  EXPECT_DOUBLE_EQ(rgb->GetBrightness(), 0.0);
  // Removes the registrations made for the local event log before the layer goes.
  rgb->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
  rgb->DestroyNow();
  // The temporary table is created under the other one, which takes care of its lifetime. With the
  // layer destroyed, this change must no longer reach it; the shared table simply takes the 40
  // entries.
  shared->SetFrom(IdentityLUT(other.get(), 40));
  EXPECT_EQ(shared->GetSize(), 40);
}

}  // namespace

}  // namespace maprgblayer_test
