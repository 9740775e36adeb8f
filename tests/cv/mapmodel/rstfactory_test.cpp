#include "cv/mapmodel/rstfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/stylepools.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "defaulttablefixture.h"
#include "fmtestsupport.h"
#include "rasterlayerfixture.h"
#include "testsupport.h"

namespace rstfactory_test {
namespace {

// What a table holds, group by group: the group's name and its styles'
// keys in order.
struct Group {
  std::string name;
  std::vector<std::string> keys;
};

std::vector<Group> Groups(RSTAbstract* rst) {
  std::vector<Group> groups;
  for (TKVLutGroup_t* g = rst ? rst->GetFirstGroup() : nullptr; g; g = rst->GetNextGroup(g)) {
    Group group{g->name ? g->name : "", {}};
    for (TKVLutEntry_t* e = rst->GetFirstEntryByGroup(g->id); e; e = rst->GetNextEntryByGroup(e, g->id))
      group.keys.push_back(e->key ? e->key : "");
    groups.push_back(group);
  }
  return groups;
}

// The RGB of the style's first part.
std::vector<int> FirstPartColour(const ARTStyle_t* style) {
  const OMXColor2_t* colour = nullptr;
  if (!style || style->partCount < 1 || ARTGetPartParam(style->parts[0], ART_PARAM_COLOR, &colour) != 0 || !colour)
    return {};
  return {colour->c.byte[0], colour->c.byte[1], colour->c.byte[2]};
}

class RSTFactoryRaster : public rasterlayertest::RasterLayerTest {
 protected:
  // The styles' primitives.
  void SetUp() override {
    RasterLayerTest::SetUp();
    ARTInitSystem();
  }

  // An 8 x 8 channel holding the values 10, 20 and 30 only, with the
  // metadata entries, open in the project.
  TYRNRasterLayer* ThreeClassImage(std::vector<std::pair<const char*, const char*>> meta) {
    const std::string path = dir.file("classes.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    std::vector<uint8_t> pixels(64);
    for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(10 * (1 + i % 3));
    int channel = 1;
    GDBByteChanIOLow(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    for (const auto& entry : meta) GDBSetMetaDataEntry(fp, 2, 1, entry.first, entry.second);
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    const int id = files->OpenFile(path.c_str(), "r");
    return static_cast<TYRNRasterLayer*>(files->GetTYRNFile(id)->GetLayerRef(2, 1));
  }

  // The layer shows its image through a table of 256 entries, entry i of
  // value i in grey i.
  static void Bind256Entries(TYRNMapPCTLayer* layer) {
    TYRNMapLayerPort* port = layer->FindPort("PCT");
    auto* table = new TYRNPCT(port, "Grey256");
    std::vector<TYRNPCTEntry> entries(256);
    for (int i = 0; i < 256; ++i) {
      entries[i].dfBoundary = i;
      entries[i].red = entries[i].green = entries[i].blue = static_cast<unsigned char>(i);
    }
    entries[30].SetLabel("Forest");
    table->SetEntries(256, entries.data());
    port->SetObject(table);
  }

  TempDir dir;
};

// Only the classes the image holds get styles unless all are asked; a
// class takes its key and name from the channel's metadata, else its
// value and label.
TEST_F(RSTFactoryRaster, APseudoColourLayerGetsAStylePerClassItsImageUses) {
  TYRNOwned<TYRNMapPCTLayer> layer(
      new TYRNMapPCTLayer(ThreeClassImage({{"Class_20_Name", "Water"}, {"Class_20_Desc", "Open water"}})));
  Bind256Entries(layer.get());
  const std::string group = std::string("Raster group for ") + layer->GetNameRef();

  RSTAbstract* used = RSTFactory::CreateRST(layer.get(), -1, 0);
  ASSERT_NE(used, nullptr);
  const std::vector<Group> groups = Groups(used);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, group);
  EXPECT_EQ(groups[0].keys, (std::vector<std::string>{"10", "Water", "30"}));
  EXPECT_STREQ(used->GetStyleByKey("Water")->name, "Open water");
  EXPECT_STREQ(used->GetStyleByKey("30")->name, "Forest");
  EXPECT_STREQ(used->GetStyleByKey("10")->name, "10");
  EXPECT_EQ(FirstPartColour(used->GetStyleByKey("30")), (std::vector<int>{30, 30, 30}));
  used->DestroyNow();

  RSTAbstract* every = RSTFactory::CreateDefaultRST(layer.get());
  ASSERT_NE(every, nullptr);
  EXPECT_EQ(every->GetNumREPStyles(), 256);
  every->DestroyNow();

  // Types other than the class types have no defaults.
  for (int type : {2, 4}) {
    RSTAbstract* typed = RSTFactory::CreateRST(layer.get(), type, 0);
    EXPECT_NE(typed, nullptr) << type;
    if (typed) typed->DestroyNow();
  }
  RSTAbstract* empty = RSTMgr::NewEmptyWorkingRST(1, 0);
  EXPECT_EQ(RSTFactory::CreateStyles(layer.get(), empty, 1, 1), 0);
  EXPECT_EQ(empty->GetNumREPStyles(), 0);
  EXPECT_EQ(empty->GetFirstGroup(), nullptr);
  EXPECT_EQ(RSTFactory::CreateRST(layer.get(), 1, 1), nullptr);

  // A kind without defaults says so; an object that is no map layer
  // gets no table.
  TYRNOwned<TYRNMapRGBLayer> rgb(new TYRNMapRGBLayer());
  testing::internal::CaptureStdout();
  EXPECT_EQ(RSTFactory::CreateStyles(rgb.get(), empty, -1, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Type TYRNMapRGBLayer is not supported for <RSTFactory::CreateStyles>\n");
  empty->DestroyNow();
  TYRNObject plain(nullptr, "plain");
  EXPECT_EQ(RSTFactory::CreateRST(&plain, -1, 1), nullptr);
}

TEST_F(RSTFactoryRaster, ABitmapLayerGetsOneFilledStyleInItsColour) {
  TYRNOwned<TYRNMapBitmapLayer> layer(new TYRNMapBitmapLayer());
  TYRNColor colour(nullptr, "c", static_cast<unsigned char>(200), static_cast<unsigned char>(40),
                   static_cast<unsigned char>(7));
  layer->SetColor(&colour, 0, 0);
  RSTAbstract* rst = RSTFactory::CreateDefaultRST(layer.get());
  ASSERT_NE(rst, nullptr);
  const std::vector<Group> groups = Groups(rst);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, std::string("Raster group for ") + layer->GetNameRef());
  EXPECT_EQ(groups[0].keys, (std::vector<std::string>{"1"}));
  const ARTStyle_t* style = rst->GetStyleByKey("1");
  ASSERT_NE(style, nullptr);
  EXPECT_STREQ(style->name, layer->GetNameRef());
  ASSERT_EQ(style->partCount, 1);
  EXPECT_EQ(rst->GetPrimitiveType(style->parts[0]), ART_PRIM_POLYGON);
  EXPECT_EQ(FirstPartColour(style), (std::vector<int>{200, 40, 7}));
  rst->DestroyNow();
}

// A thematic layer's classes become vector copies of its raster styles in
// "Thematic Rasters %s": only the classes it shows unless all are asked;
// types other than its own have no defaults.
TEST_F(RSTFactoryRaster, AThematicLayerGetsVectorCopiesOfTheClassesItShows) {
  TYRNOwned<RST> classes(new RST(0, "Classes", 0));
  if (!classes->GetGroupById(0)) classes->CreateGroup("Classes", 0, 0);
  const struct {
    const char* key;
    uint32_t rgb;
  } fills[] = {{"10", 0xC80000}, {"20", 0x00C800}, {"30", 0x0000C8}};
  int code = 10;
  for (const auto& f : fills) {
    OMXColor2_t colour = OMXMakeRGB(f.rgb >> 16, (f.rgb >> 8) & 0xFF, f.rgb & 0xFF);
    classes->AddStyle(REPCreateRasterFill(f.key, code++, 0, 1, 0, nullptr, &colour, 100), f.key, 0);
  }
  TYRNOwned<TYRNMapThematicLayer> layer(
      new TYRNMapThematicLayer(new TYRNMapPCTLayer(ThreeClassImage({})), classes.get()));
  ASSERT_EQ(layer->GetRST(0), classes.get());
  layer->SetClassVisible(classes.get(), "20", 0, 0);
  ASSERT_EQ(layer->IsClassValueUsed(classes.get(), "20"), 0);
  const std::string name = std::string("Thematic Rasters ") + layer->GetNameRef();
  for (int all : {0, 1}) {
    SCOPED_TRACE(all);
    RSTAbstract* made = RSTFactory::CreateRST(layer.get(), 16, all);
    ASSERT_NE(made, nullptr);
    std::vector<std::string> keys;
    for (const Group& g : Groups(made)) {
      EXPECT_EQ(g.name, name);
      keys.insert(keys.end(), g.keys.begin(), g.keys.end());
    }
    auto has = [&](const char* key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    EXPECT_TRUE(has("10"));
    EXPECT_TRUE(has("30"));
    EXPECT_EQ(has("20"), all == 1) << "the hidden class only when all are asked";
    const ARTStyle_t* copy = made->GetStyleByKey("30");
    ASSERT_NE(copy, nullptr);
    ASSERT_GE(copy->partCount, 1);
    EXPECT_EQ(made->GetPrimitiveType(copy->parts[0]), ART_PRIM_POLYGON) << "a vector copy";
    EXPECT_EQ(FirstPartColour(copy), (std::vector<int>{0, 0, 200}));
    made->DestroyNow();
  }
  EXPECT_EQ(RSTFactory::CreateRST(layer.get(), 2, 1), nullptr);
}

// A layer whose data is a vector layer of a memory file.
struct MemoryLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit MemoryLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

// The default table's styles of the kinds a layer's shapes have, in one
// group; an outline-only area style gains a fill in the copy.
TEST(RSTFactoryVector, ALayerGetsTheDefaultStylesOfItsShapeKinds) {
  IN_FRESH_PROCESS([] {
    defaulttabletest::DefaultTableApp app;
    IMPSetZYQHome(app.dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    MRYRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "vectors", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    struct Case {
      unsigned type;
      int all;
      std::vector<std::string> keys;
    };
    // The default table keys its styles by their codes: 1 lines, 2 areas.
    const Case cases[] = {{1, 0, {"1"}}, {2, 1, {"2"}}};
    for (const Case& c : cases) {
      GDBLayer_t* gdb = GDBCreateLayer(fp, "L", "D", "");
      GDBSetLayerType(gdb, c.type);
      const GDBVertex vertices[] = {{0, 0, 0}, {80, 40, 0}, {80, 0, 0}, {0, 0, 0}};
      GDBSetVertices(gdb, GDBCreateShape(gdb, -1), c.type == 1 ? 2 : 4, vertices);
      auto* layer = new MemoryLayer(gdb);
      RSTAbstract* rst = RSTFactory::CreateRST(layer, 8, c.all);
      ASSERT_NE(rst, nullptr);
      const std::vector<Group> groups = Groups(rst);
      ASSERT_EQ(groups.size(), 1u) << c.type;
      EXPECT_EQ(groups[0].name, std::string("Default Representation for ") + layer->GetNameRef());
      EXPECT_EQ(groups[0].keys, c.keys);
      if (c.type == 2) {
        // The copied area style fills the areas.
        const ARTStyle_t* area = rst->GetStyleByKey("2");
        int fills = 0;
        for (int i = 0; area && i < area->partCount; ++i)
          fills += rst->GetPrimitiveType(area->parts[i]) == ART_PRIM_POLYGON;
        EXPECT_GE(fills, 1);
      }
      rst->DestroyNow();
      layer->DestroyNow();
    }
    GDBClose(fp);
  });
}

}  // namespace
}  // namespace rstfactory_test
