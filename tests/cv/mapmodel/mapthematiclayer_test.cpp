/*
 * Tests the thematic map layer, which shows an image by the classes of an RST table, against real
 * files written to a temporary directory. The fixture creates 8 x 8 images or bitmaps, reopens
 * them through the project file manager and wraps them in map layers. Some tests build the
 * thematic layer directly; others have the map swap it in for a plain layer and then send events
 * that should redraw it or turn it back. Changes caused by events are checked only after Pump()
 * has run. The layer under test and the tests share one table, so what the constructor or
 * SetThematicRST puts into it is the starting point of the later checks.
 */
#include "cv/mapmodel/mapthematiclayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/omxcolor.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "fmtestsupport.h"
#include "rasterlayerfixture.h"

namespace mapthematiclayer_test {

namespace {

class MapThematicLayerTest : public rasterlayertest::RasterLayerTest {
 protected:
  // The base fixture is set up first and torn down last, so the map, its area and the table live
  // entirely inside it. NewArea() gives an index, which is why the area pointer has to be looked
  // up.
  void SetUp() override {
    RasterLayerTest::SetUp();
    ARTInitSystem();
    map = new TYRNMap(styletabletest::gCurrent, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    rst = new RST(0, "Classes", 0);
  }
  // The table outlives the map here: layers still in the area can refer to rst, so the map is
  // destroyed and Pump() has run before rst is destroyed in its turn.
  void TearDown() override {
    map->DestroyNow();
    Pump();
    rst->DestroyNow();
    RasterLayerTest::TearDown();
  }
  // One 8 x 8 channel of the data type (1 bytes, 4 reals) whose pixels the
  // function gives, with the metadata entries, open in the project.
  TYRNRasterLayer* Image(const std::string& name, int type, const std::function<double(int)>& pixel,
                         std::vector<std::pair<const char*, const char*>> meta = {},
                         const std::vector<int>& records = {}, const char* mode = "r") {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, type, "BAND");
    int channel = 1;
    // Only type 4 takes the real path. Every other type is written as bytes, so the pixel function
    // must then return values from 0 to 255; a fraction would be cut off by the cast.
    if (type == 4) {
      std::vector<float> pixels(64);
      for (int i = 0; i < 64; ++i) pixels[i] = static_cast<float>(pixel(i));
      GDBRealChanIOLow(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    } else {
      std::vector<uint8_t> pixels(64);
      for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(pixel(i));
      GDBByteChanIOLow(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    }
    // Metadata and class records go in while the file is still open from its creation. By the time
    // the file manager opens it they are part of the file, so the layer finds them from the start.
    for (const auto& entry : meta) GDBSetMetaDataEntry(fp, 2, 1, entry.first, entry.second);
    if (!records.empty()) {
      // The channel's attribute table, one record for each class value.
      GDBLayer_t* table = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "Class table");
      EXPECT_NE(table, nullptr);
      const int key = table ? GDBGetFieldIndex(table, "Class") : -1;
      // Each value becomes a record of its own, with the value in the integer member of the field.
      // Pixel values left out of the list have no record, which is how a test gets a value without
      // a class.
      for (int value : records) {
        GDBField field{};
        field.i = value;
        GDBSetFieldValue(table, GDBCreateShape(table, -1), key, field);
      }
    }
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    const int id = files->OpenFile(path.c_str(), mode);
    // The pair 2, 1 addresses the same channel that received the metadata above.
    return static_cast<TYRNRasterLayer*>(files->GetTYRNFile(id)->GetLayerRef(2, 1));
  }
  // Gives the bitmap segment of a new file as a layer. The segment number returned on creation is
  // needed again after reopening, together with the type 101, to find it. No mask pixels are
  // written, and the result is null if the object found is not a bitmap layer.
  TYRNBitmapLayer* Bitmap(const std::string& name) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
    const int segment = GDBSegCreate(fp, "Mask", "Forest mask", 101);
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    const int id = files->OpenFile(path.c_str(), "r");
    return dynamic_cast<TYRNBitmapLayer*>(files->GetTYRNFile(id)->GetLayerRef(101, segment));
  }
  // A layer added to the area, as the viewer adds it.
  template <class Layer>
  Layer* InArea(Layer* layer) {
    // The same pointer comes back with its own type, so a new layer can be added and passed on in
    // one expression.
    map->AddLayerToArea(layer, area, 1);
    return layer;
  }
  // Collects the key of every style in the table, sorted so that checks do not depend on the order
  // of the styles. The order is that of strings, not numbers: "10" would come before "7".
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (ARTStyle_t* style = rst->GetFirstStyle(); style; style = rst->GetNextStyle(style))
      keys.push_back(rst->GetKeyByREPCode(style->id));
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  // The area's image layers in drawing order.
  std::vector<TYRNObject*> AreaLayers() const {
    std::vector<TYRNObject*> layers;
    // An area can have children that are not image layers. Those are skipped, so positions in the
    // result are not child indexes of the area.
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (TYRNMapLayer::IsImageLayer(area->GetChild(i))) layers.push_back(area->GetChild(i));
    return layers;
  }
  std::vector<std::string> AreaLayerClasses() const {
    std::vector<std::string> names;
    for (TYRNObject* layer : AreaLayers()) names.push_back(layer->GetClassName());
    return names;
  }

  // As a member, the directory is destroyed only after TearDown() has finished, so the files stay
  // in place while the map and the base fixture are taken down.
  TempDir dir;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  RST* rst = nullptr;
};

// A map layer that shows no image.
class TYRNMapLayerStandIn : public TYRNMapLayer {
 public:
  TYRNMapLayerStandIn() : TYRNMapLayer(nullptr) {}
  const char* GetTypeDescription() const override { return "Stand-in"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
};

int32_t IntColour(const ARTStyle_t* style) {
  // Starting from -1 makes a parameter that was not written visible: a packed colour lies between
  // 0 and 0xffffff, so no comparison with one can pass by accident. Only the first part of the
  // style is read.
  int32_t rgb = -1;
  ARTGetPartParam(ARTGetPart(style, 0), ART_PARAM_INTCOLOR, &rgb);
  return rgb;
}

double Opacity(const ARTStyle_t* style) {
  // Opacity runs from 0 to 100 here, so -1 marks a value that was not written.
  double opacity = -1;
  ARTGetPartParam(ARTGetPart(style, 0), ART_PARAM_OPACITY, &opacity);
  return opacity;
}

TEST_F(MapThematicLayerTest, ABitmapGivesABackgroundAndItsOwnClassOnlyIntoAnEmptyTable) {
  auto* bitmap = new TYRNMapBitmapLayer(Bitmap("mask.zyq"));
  // The description has to be set before the thematic layer is built, because the constructor
  // fills the table and takes the name of class "1" from it.
  bitmap->SetBitmapDescription("Wetlands");
  TYRNOwned<TYRNMapThematicLayer> layer(new TYRNMapThematicLayer(bitmap, rst));
  EXPECT_EQ(layer->GetRST(0), rst);
  EXPECT_EQ(layer->IsBitmapSource(), 1);
  ASSERT_EQ(Keys(), (std::vector<std::string>{"0", "1"}));
  const ARTStyle_t* background = rst->GetStyleByKey("0");
  const ARTStyle_t* wetlands = rst->GetStyleByKey("1");
  EXPECT_STREQ(background->name, "@Background:Background");
  EXPECT_DOUBLE_EQ(Opacity(background), 0.0) << "the background is transparent";
  EXPECT_STREQ(wetlands->name, "Wetlands");
  EXPECT_DOUBLE_EQ(Opacity(wetlands), 100.0);
  unsigned char r = 0, g = 0, b = 0;
  bitmap->GetColor()->GetRGBColor(&r, &g, &b);
  EXPECT_EQ(IntColour(wetlands), r << 16 | g << 8 | b) << "in the bitmap layer's colour";

  // With style 1 gone only the background is left, but its group still exists. A second bitmap
  // layer on this table must therefore not bring the key "1" back.
  rst->DeleteStyle(1, -1, 0);
  TYRNOwned<TYRNMapThematicLayer> again(new TYRNMapThematicLayer(new TYRNMapBitmapLayer(Bitmap("b.zyq")), rst));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"0"})) << "a table with a group is not filled again";
}

TEST_F(MapThematicLayerTest, RealGreyImagesGiveRangeKeysAndByteImagesTheirValues) {
  // The first four rows hold 0.5 and the last four 1.5, so exactly two ranges contain pixels.
  TYRNRasterLayer* real = Image("real.zyq", 4, [](int i) { return i < 32 ? 0.5 : 1.5; });
  TYRNOwned<TYRNMapThematicLayer> layer(new TYRNMapThematicLayer(new TYRNMapRGBLayer(real, nullptr, nullptr, -1), rst));
  const std::vector<std::string> keys = Keys();
  ASSERT_EQ(keys.size(), 2u);
  double low[2] = {0, 0}, high[2] = {0, 0};
  // A range key is text of the form "low - high". Both numbers must parse before the limits below
  // mean anything.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(std::sscanf(keys[i].c_str(), "%lf - %lf", &low[i], &high[i]), 2) << keys[i];
  EXPECT_DOUBLE_EQ(low[0], 0.5) << keys[0];
  EXPECT_GT(high[0], low[0]);
  // The upper range is checked loosely: it has to start at or below 1.5, but its exact limits
  // depend on how the layer divides the values.
  EXPECT_LE(low[1], 1.5);
  EXPECT_GT(high[1], low[1]);
  EXPECT_EQ(rst->IsClassificationRST(), 1);
  EXPECT_EQ(rst->GetStyleById(0)->name, keys[0]) << "grey classes count from 0 and are named by their key";

  // A separate table is needed because rst already holds the ranges of the real image, and a table
  // with a group is not filled again.
  RST bytes(0, "Bytes", 0);
  TYRNRasterLayer* image = Image("bytes.zyq", 1, [](int i) { return i % 2 ? 7 : 3; });
  TYRNOwned<TYRNMapThematicLayer> grey(
      new TYRNMapThematicLayer(new TYRNMapRGBLayer(image, nullptr, nullptr, -1), &bytes));
  EXPECT_STREQ(bytes.GetKeyByREPCode(0), "3");
  EXPECT_STREQ(bytes.GetKeyByREPCode(1), "7");
  EXPECT_EQ(IntColour(bytes.GetStyleById(1)), 7 << 16 | 7 << 8 | 7) << "the grey level of the value";
  EXPECT_EQ(bytes.IsClassificationRST(), 0);
  // The layer refers to the local table, so it is released while that table still exists.
  grey.reset();
}

TEST_F(MapThematicLayerTest, PseudoColourClassesTakeTheTablesColoursAndLabels) {
  // Pixels at even positions are 3 and those at odd positions are 7. The two metadata entries give
  // these values their colours, red for the first class and blue for the second.
  TYRNRasterLayer* image = Image("classes.zyq", 1, [](int i) { return i % 2 ? 7 : 3; },
                                 {{"Class_3_Color", "red"}, {"Class_7_Color", "blue"}});
  TYRNOwned<TYRNMapThematicLayer> layer(new TYRNMapThematicLayer(new TYRNMapPCTLayer(image), rst));
  ASSERT_EQ(Keys().size(), 2u);
  EXPECT_STREQ(rst->GetKeyByREPCode(1), "3") << "pseudo-colour classes count from 1";
  EXPECT_STREQ(rst->GetKeyByREPCode(2), "7");
  EXPECT_EQ(IntColour(rst->GetStyleById(1)), 0xff0000);
  EXPECT_EQ(IntColour(rst->GetStyleById(2)), 0x0000ff);
}

TEST_F(MapThematicLayerTest, HidingAllSwitchesOnlyTheClassesInTheImage) {
  TYRNRasterLayer* image = Image("bytes.zyq", 1, [](int i) { return i % 2 ? 7 : 3; });
  TYRNOwned<TYRNMapThematicLayer> layer(
      new TYRNMapThematicLayer(new TYRNMapRGBLayer(image, nullptr, nullptr, -1), rst));
  OMXColor2_t grey{};
  grey.space = OMX_RGB;
  // The extra styles join the group of the classes already there, so they are candidates when all
  // items are hidden. The image holds only 3 and 7, which decides which of them count.
  const int group = rst->GetStyleById(0)->group;
  int code = 10;
  for (const char* key : {"5", "6 - 8", "8 - 10", "2 - 3"})
    rst->AddStyle(REPCreateRasterFill(key, code++, 0, 1, group, nullptr, &grey, 100), key, 0);
  EXPECT_EQ(layer->AreAllItemsVisible(), 1);
  EXPECT_EQ(layer->AreAllItemsHidden(), 0);

  layer->SetAllItemsVisible(0);
  std::set<std::string> hidden;
  // The legend's table holds the keys of the hidden classes, so a key found in it is switched off.
  HashTable* table = layer->GetLegend()->GetTable();
  for (const std::string& key : Keys())
    if (table->Find(key.c_str())) hidden.insert(key);
  // The value 7 lies in "6 - 8", so that range is hidden with it. "2 - 3" only touches 3 with its
  // high end and stays out, while "5" and "8 - 10" match no pixel. Leaving those three out must
  // not stop the layer from reporting that all is hidden.
  EXPECT_EQ(hidden, (std::set<std::string>{"3", "7", "6 - 8"})) << "a range counts from its low value, not its high";
  EXPECT_EQ(layer->AreAllItemsHidden(), 1);
  EXPECT_EQ(layer->HasMixedItemVisibility(), 0);

  layer->SetAllItemsVisible(1);
  EXPECT_EQ(layer->AreAllItemsVisible(), 1);
  EXPECT_EQ(layer->IsClassValueUsed(rst, "3"), 1);
  layer->SetClassVisible(rst, "3", 0, 0);
  layer->SetClassVisible(rst, "3", 0, 0);
  // A count of 1 also shows that making everything visible had emptied the table: the three keys
  // hidden earlier are no longer in it.
  EXPECT_EQ(table->GetCount(), 1) << "hidden twice, kept once";
  EXPECT_EQ(layer->IsClassValueUsed(rst, "3"), 0);
  EXPECT_EQ(layer->IsClassValueUsed(rst, "7"), 1);
  // Without a table nothing can be hidden, so the value counts as used although "3" is hidden for
  // rst at this moment.
  EXPECT_EQ(layer->IsClassValueUsed(nullptr, "3"), 1);
  EXPECT_EQ(layer->HasMixedItemVisibility(), 1);
  layer->SetClassVisible(rst, "3", 1, 0);
  EXPECT_EQ(layer->IsClassValueUsed(rst, "3"), 1);
}

TEST_F(MapThematicLayerTest, TheMapShowsALayerAsThematicInItsPlaceAndATableBurstRedrawsOnce) {
  TYRNRasterLayer* image = Image("classes.zyq", 1, [](int i) { return i % 2 ? 7 : 3; },
                                 {{"Class_3_Color", "red"}, {"Class_7_Color", "blue"}});
  // The layer to be converted sits between two others, so a replacement put at either end of the
  // area would show up in the order checked below.
  auto* below = InArea(new TYRNMapRGBLayer(image, nullptr, nullptr, -1));
  auto* pct = InArea(new TYRNMapPCTLayer(image));
  auto* above = InArea(new TYRNMapRGBLayer(image, nullptr, nullptr, -1));
  pct->SetDescription("Land cover");
  // Description and priority are fixed before the swap, because the thematic layer has to take
  // both over from the layer it replaces.
  const int priority = pct->GetPriority();
  // A missing table is refused with null and pct stays where it is; the successful call below
  // still uses it.
  ASSERT_EQ(map->SetThematicRST(nullptr, pct), nullptr);
  TYRNOwned<TYRNMapLayer> notAnImage(new TYRNMapLayerStandIn());
  EXPECT_EQ(map->SetThematicRST(rst, notAnImage.get()), nullptr) << "only images are shown by their classes";
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(map->SetThematicRST(rst, pct));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetArea(), area);
  EXPECT_EQ(AreaLayerClasses(),
            (std::vector<std::string>{"TYRNMapRGBLayer", "TYRNMapThematicLayer", "TYRNMapRGBLayer"}));
  EXPECT_EQ(AreaLayers(), (std::vector<TYRNObject*>{below, layer, above}));
  EXPECT_STREQ(layer->GetDescription(), "Land cover");
  EXPECT_EQ(layer->GetPriority(), priority);
  EXPECT_EQ(map->FindLayerById(pct->GetLayerId()), nullptr) << "the source left the map";

  RST other(0, "Other", 0);
  map->ApplyRST(&other, layer);
  EXPECT_EQ(layer->GetRST(0), &other);
  // The layer lives on until TearDown() but the other table is a local, so the layer is given back
  // to rst before that table goes away.
  map->ApplyRST(rst, layer);
  EXPECT_EQ(layer->GetRST(0), rst);

  // Events left over from the swap and the two table changes are worked off first, so they cannot
  // be counted in the log.
  Pump();
  // Hiding "3" beforehand gives the last check something to prove: the table events have to clear
  // the hidden class.
  layer->SetClassVisible(rst, "3", 0, 0);
  ModelEventLog log;
  log.Watch(map, JMapChangedEvent::Code);
  // Three modified events and one regenerated event are sent before a single Pump(). The four
  // together must lead to one map change, not four.
  for (int i = 0; i < 3; ++i) rst->SendEvent(new RSTModifiedEvent(rst));
  rst->SendEvent(new RSTRegeneratedEvent(rst));
  Pump();
  EXPECT_EQ(log.Count(JMapChangedEvent::Code), 1);
  EXPECT_EQ(layer->IsClassValueUsed(rst, "3"), 1) << "a changed table shows every class again";
}

TEST_F(MapThematicLayerTest, LosingTheTableLinkTurnsTheLayerBackIntoOneOfItsSourcesKind) {
  // Each case names a way to build the plain layer and the class name expected once the thematic
  // layer has turned back. The functions receive both an image and a bitmap and use the one they
  // need.
  struct Case {
    const char* name;
    std::function<TYRNMapLayer*(TYRNRasterLayer*, TYRNBitmapLayer*)> make;
    const char* kind;
  } cases[] = {
      {"grey",
       [](TYRNRasterLayer* image, TYRNBitmapLayer*) { return new TYRNMapRGBLayer(image, nullptr, nullptr, -1); },
       "TYRNMapRGBLayer"},
      {"pct", [](TYRNRasterLayer* image, TYRNBitmapLayer*) { return new TYRNMapPCTLayer(image); }, "TYRNMapPCTLayer"},
      {"bitmap", [](TYRNRasterLayer*, TYRNBitmapLayer* bitmap) { return new TYRNMapBitmapLayer(bitmap); },
       "TYRNMapBitmapLayer"},
  };
  int n = 0;
  for (const Case& c : cases) {
    TYRNRasterLayer* image = Image(std::string(c.name) + ".zyq", 1, [](int i) { return i % 2 ? 7 : 3; },
                                   {{"Class_3_Color", "red"}, {"Class_7_Color", "blue"}});
    TYRNMapLayer* plain = InArea(c.make(image, Bitmap(std::string(c.name) + "_mask.zyq")));
    plain->SetDescription(c.name);
    // Entry 1 is the second class, the one for 7. It is hidden before the conversion so that its
    // state has to survive the way to a thematic layer and back.
    if (auto* pct = dynamic_cast<TYRNMapPCTLayer*>(plain)) pct->GetPCT()->SetEntryVisibility(1, 0);
    // Layers of earlier cases stay in the area, which holds two, four and then six of them. The
    // converted layer's place is therefore searched for in each case instead of being assumed.
    auto* front = InArea(new TYRNMapRGBLayer(image, nullptr, nullptr, -1));
    // The table lasts for one pass of the loop only. The layer using it is turned back within the
    // same pass, before the table is destroyed.
    RST table(0, c.name, 0);
    auto* layer = dynamic_cast<TYRNMapThematicLayer*>(map->SetThematicRST(&table, plain));
    ASSERT_NE(layer, nullptr) << c.name;
    const int priority = layer->GetPriority();
    const std::vector<TYRNObject*> before = AreaLayers();
    const size_t place = static_cast<size_t>(std::find(before.begin(), before.end(), layer) - before.begin());
    // A failed search gives an index equal to the size, which would be out of range for the
    // accesses below.
    ASSERT_LT(place, before.size()) << c.name;
    TYRNRasterLayer* shown = dynamic_cast<TYRNRasterLayer*>(layer->FindPort("PCTImage")->GetObject());
    ASSERT_NE(shown, nullptr) << c.name;
    // The image's metadata changed and it has no join left.
    shown->SendEvent(new JMetaDataChangedEvent(shown));
    Pump();
    const std::vector<TYRNObject*> after = AreaLayers();
    ASSERT_EQ(after.size(), before.size()) << c.name;
    TYRNObject* now = after[place];
    EXPECT_STREQ(now->GetClassName(), c.kind) << c.name;
    auto* made = dynamic_cast<TYRNMapLayer*>(now);
    EXPECT_STREQ(made->GetDescription(), c.name);
    EXPECT_EQ(made->GetPriority(), priority) << c.name;
    // Only the one slot may differ from the earlier list. Comparing pointers shows that the
    // neighbours are the same objects in the same order, not new ones like them.
    std::vector<TYRNObject*> expected = before;
    expected[place] = made;
    EXPECT_EQ(after, expected) << c.name << ": in the thematic layer's place";
    EXPECT_NE(std::find(after.begin(), after.end(), front), after.end());
    for (TYRNObject* other : after) EXPECT_STRNE(other->GetClassName(), "TYRNMapThematicLayer") << c.name;
    if (std::string(c.kind) == "TYRNMapPCTLayer") {
      const TYRNPCT* table = static_cast<TYRNMapPCTLayer*>(made)->GetPCT();
      ASSERT_NE(table, nullptr);
      ASSERT_EQ(table->GetSize(), 2);
      EXPECT_EQ(table->GetEntryRef(1)->visibility, 0) << "the class hidden on the source stays hidden";
    }
    ++n;
  }
  EXPECT_EQ(n, 3);
}

TEST_F(MapThematicLayerTest, WithAClassFieldOnlyValuesWithARecordAreClassesAndEditingTheFieldEndsThem) {
  // Only 7 gets a record although the image also holds 3. The file is opened with "r+" because the
  // join is removed from it later in the test.
  TYRNRasterLayer* image = Image(
      "joined.zyq", 1, [](int i) { return i % 2 ? 7 : 3; }, {{"Class_3_Color", "red"}, {"Class_7_Color", "blue"}}, {7},
      "r+");
  rst->SetClassificationRST();
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(map->SetThematicRST(rst, InArea(new TYRNMapPCTLayer(image))));
  ASSERT_NE(layer, nullptr);
  GDBLayer_t* table = layer->GetClassLayer();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(layer->GetClassFieldIndex(), GDBGetFieldIndex(table, "Class"));
  EXPECT_STREQ(layer->GetClassFieldName(), "Class");
  // Building the layer also records the name of the class field in the table as the source of its
  // classification.
  EXPECT_STREQ(rst->GetClassificationSource(), "Class");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"7"})) << "3 has no record";

  // The join is still there: a metadata change leaves the layer.
  image->SendEvent(new JMetaDataChangedEvent(image));
  Pump();
  ASSERT_EQ(AreaLayerClasses(), (std::vector<std::string>{"TYRNMapThematicLayer"}));
  // Changes to the records are announced by the object that owns the class table, not by the
  // image, so the events below are sent from there.
  TYRNObject* owner = table->poOwner;
  ASSERT_NE(owner, nullptr);
  // The index after the class field stands for some other field. This event and the next one
  // differ only in that index, so the index alone decides whether the layer stays.
  JVLYRShapeFieldModifiedEvent other(table, 0, layer->GetClassFieldIndex() + 1);
  owner->SendEvent(new JVectorChangeEvent(table, 0, nullptr, &other));
  Pump();
  ASSERT_EQ(AreaLayerClasses(), (std::vector<std::string>{"TYRNMapThematicLayer"})) << "another field changed";
  // Both field events are locals passed by address, and they stay in scope until after the Pump()
  // that follows them.
  JVLYRShapeFieldModifiedEvent edited(table, 0, layer->GetClassFieldIndex());
  owner->SendEvent(new JVectorChangeEvent(table, 0, nullptr, &edited));
  Pump();
  EXPECT_EQ(AreaLayerClasses(), (std::vector<std::string>{"TYRNMapPCTLayer"}));

  // The join removed from the file: the next metadata change ends the layer.
  RST second(0, "Second", 0);
  // The area's only layer is now the pseudo-colour one the thematic layer turned back into, so it
  // can be converted again. The old layer pointer is replaced here and must not be used in
  // between.
  layer =
      dynamic_cast<TYRNMapThematicLayer*>(map->SetThematicRST(&second, static_cast<TYRNMapLayer*>(AreaLayers()[0])));
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->GetClassLayer(), nullptr);
  // Counting the joins before and after proves that the link was there and that the removal
  // worked; otherwise the layer could turn back for another reason.
  ASSERT_EQ(GDBGetNumberJoins(image->GetFilePointer(), 2, 1), 1);
  GDBRasterRemoveJoin(image->GetFilePointer(), 1, 1);
  ASSERT_EQ(GDBGetNumberJoins(image->GetFilePointer(), 2, 1), 0);
  image->SendEvent(new JMetaDataChangedEvent(image));
  Pump();
  EXPECT_EQ(AreaLayerClasses(), (std::vector<std::string>{"TYRNMapPCTLayer"}));
}

TEST_F(MapThematicLayerTest, TheClassFieldAndTheHiddenClassesAreSavedAndReadBack) {
  // Both values have a record this time, so "3" and "7" are both classes and the hidden one can be
  // told from the visible one after reading back.
  TYRNRasterLayer* image = Image("saved.zyq", 1, [](int i) { return i % 2 ? 7 : 3; },
                                 {{"Class_3_Color", "red"}, {"Class_7_Color", "blue"}}, {3, 7});
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(map->SetThematicRST(rst, InArea(new TYRNMapPCTLayer(image))));
  ASSERT_NE(layer, nullptr);
  layer->SetClassVisible(rst, "7", 0, 1);
  // A table kept in no file is not found again; this one is given back by
  // hand.
  layer->SetRST(nullptr);
  std::unique_ptr<PTNSubTree> saved(layer->SerializeTree());
  ASSERT_NE(saved, nullptr);
  auto* info = dynamic_cast<PTNSubTree*>(saved->GetChild("InstanceInfo"));
  ASSERT_NE(info, nullptr);
  // The saved entry holds the name of the class field, not its index.
  EXPECT_STREQ(info->GetChildAsString("RepCode"), "Class");

  // Read back as a project is read: the saved layer is not there.
  TYRNOwned<TYRNObject> elsewhere(new TYRNObject(nullptr, "Area"));
  auto* restored =
      dynamic_cast<TYRNMapThematicLayer*>(GetTYRNRegistry()->RecreateSerializedObjects(saved.get(), elsewhere.get()));
  ASSERT_NE(restored, nullptr);
  // The file is still open in the project, so the restored layer has to connect to the very same
  // image object instead of a second copy.
  EXPECT_EQ(restored->FindPort("PCTImage")->GetObject(), image);
  EXPECT_STREQ(restored->GetClassFieldName(), "Class");
  // Setting the table must keep the hidden keys that were read back: "7" is still off afterwards.
  // This differs from a change to the table itself, which shows every class again.
  restored->SetRST(rst);
  EXPECT_EQ(restored->IsClassValueUsed(rst, "7"), 0);
  EXPECT_EQ(restored->IsClassValueUsed(rst, "3"), 1);
  // The legend has to be the child found under this name, so that the restored layer does not work
  // with one legend while another hangs in the tree.
  EXPECT_EQ(restored->GetLegend(), restored->GetNamedChild("TYRNThematicLayerLegend"));
}

TEST_F(MapThematicLayerTest, ARestoredLayerWithoutASourceFileIsDropped) {
  // The tree is empty, so it names no source. Creation has to give null and must also leave no
  // half-made child called "Thematic" in the area.
  PTNSubTree tree("TYRNMapThematicLayer");
  EXPECT_EQ(TYRNMapThematicLayer::CreateFromTree(area, "Thematic", &tree), nullptr);
  EXPECT_EQ(area->GetNamedChild("Thematic"), nullptr);
}

}  // namespace

}  // namespace mapthematiclayer_test
