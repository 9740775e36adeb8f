/*
 * Checks a layer that shows one raster channel through a colour table, using small files written
 * to a temporary directory. The fixture's Image writes and closes a file, opens it in the project
 * and hands back the channel's raster layer, on which a test builds a TYRNMapPCTLayer. The first
 * tests follow where the table comes from: class colours in the metadata, a table segment named by
 * a bitmap, or a default ramp made on request. The later ones take hidden entries through saving
 * and reading back, and burnt pixels through undo and redo.
 */
#include "cv/mapmodel/mappctlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/heap.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/parsetree.h"
#include "base/xom/rect.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/pixelburn.h"
#include "cv/mapmodel/project.h"
#include "eventlog.h"
#include "fmtestsupport.h"
#include "rasterlayerfixture.h"

namespace mappctlayer_test {

namespace {

class MapPCTLayerTest : public rasterlayertest::RasterLayerTest {
 protected:
  // One 8 x 8 channel of the given value (or a ramp when negative), with
  // the metadata entries, open in the project.
  TYRNRasterLayer* Image(const std::string& name, int value, std::vector<std::pair<const char*, const char*>> meta,
                         bool hidden = false) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
    std::vector<uint8_t> pixels(64);
    // The ramp ends at 63 * 3 = 189, which still fits a byte and is the top value the default ramp
    // test expects.
    for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(value < 0 ? i * 3 : value);
    int channel = 1;
    GDBByteChanIOLow(fp, 1, 0, 0, 8, 8, pixels.data(), 8, 8, 1, &channel);
    // The pair 2, 1 addresses the channel here just as it does in GetLayerRef below, so the
    // entries belong to the layer that is returned.
    for (const auto& entry : meta) GDBSetMetaDataEntry(fp, 2, 1, entry.first, entry.second);
    // Closed before the project opens the same path, so that the file manager reads a finished
    // file.
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    // A file opened hidden counts as an algorithm's temporary result, which changes how a layer on
    // it is named.
    const int id = hidden ? files->OpenHiddenFile(path.c_str(), "r") : files->OpenFile(path.c_str(), "r");
    // The cast is unchecked and relies on 2, 1 being a raster channel, which it is in a file
    // created above. The file keeps the layer; the caller gets only a reference.
    return static_cast<TYRNRasterLayer*>(files->GetTYRNFile(id)->GetLayerRef(2, 1));
  }

  // A member, so that the files stay on disk for the whole test while the project has them open.
  TempDir dir;
};

// The "Name" leaves of a saved node's children of a class.
std::vector<std::string> ChildNames(const PTNSubTree* node, const char* className) {
  std::vector<std::string> names;
  const XOMArray& children = node->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    // Children that are not subtrees fail the cast and are skipped. Names are gathered in the
    // order in which they were saved.
    auto* child = dynamic_cast<const PTNSubTree*>(children[i]);
    if (child && std::string(child->GetName()) == className) names.push_back(child->GetChildAsString("Name"));
  }
  return names;
}

// The saved child of a class named so, or null.
const PTNSubTree* SavedChild(const PTNSubTree* node, const char* className, const char* name) {
  const XOMArray& children = node->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* child = dynamic_cast<const PTNSubTree*>(children[i]);
    // Both the class and the name must match, and the first match wins. The result points into the
    // given tree and is good only as long as that tree lives.
    if (child && std::string(child->GetName()) == className && std::string(child->GetChildAsString("Name")) == name)
      return child;
  }
  return nullptr;
}

// A null table gives an empty list, so a comparison with the expected flags fails without a crash.
std::vector<int> Visible(const TYRNPCT* table) {
  std::vector<int> flags;
  for (int i = 0; table && i < table->GetSize(); ++i) flags.push_back(table->GetEntryRef(i)->visibility);
  return flags;
}

// The number in the metadata key becomes the entry's boundary and the colour name its red, green
// and blue. Case in the key does not matter: "Class_3_Color" and "class_7_color" give entries at 3
// and 7.
TEST_F(MapPCTLayerTest, ClassColoursOfTheMetadataGiveTheClassTableAndVisibilityAnswersFollowIt) {
  TYRNOwned<TYRNMapPCTLayer> layer(
      new TYRNMapPCTLayer(Image("classes.zyq", 3, {{"Class_3_Color", "red"}, {"class_7_color", "blue"}})));
  const TYRNPCT* table = layer->GetPCT();
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetNameRef(), "ClassPCT");
  ASSERT_EQ(table->GetSize(), 2);
  EXPECT_EQ(table->GetEntryRef(0)->dfBoundary, 3);
  EXPECT_EQ(table->GetEntryRef(0)->red, 255);
  EXPECT_EQ(table->GetEntryRef(1)->dfBoundary, 7);
  EXPECT_EQ(table->GetEntryRef(1)->blue, 255);
  EXPECT_EQ(Visible(table), (std::vector<int>{1, 1}));
  EXPECT_EQ(layer->AreAllItemsVisible(), 1);
  EXPECT_EQ(layer->AreAllItemsHidden(), 0);
  // The flags are now 1 and 0, which is mixed, so the layer is neither wholly visible nor wholly
  // hidden.
  layer->GetPCT()->SetEntryVisibility(1, 0);
  EXPECT_EQ(layer->HasMixedItemVisibility(), 1);
  EXPECT_EQ(layer->AreAllItemsVisible(), 0);
  layer->SetAllItemsVisible(0);
  EXPECT_EQ(Visible(layer->GetPCT()), (std::vector<int>{0, 0}));
  EXPECT_EQ(layer->AreAllItemsHidden(), 1);
  EXPECT_EQ(layer->HasMixedItemVisibility(), 0);

  // Without a table there is no entry to speak against either answer, so "all visible" and "all
  // hidden" both hold. Callers cannot take one as the opposite of the other.
  TYRNOwned<TYRNMapPCTLayer> bare(new TYRNMapPCTLayer(Image("plain.zyq", 3, {})));
  ASSERT_EQ(bare->GetPCT(), nullptr);
  EXPECT_EQ(bare->AreAllItemsVisible(), 1) << "no table";
  EXPECT_EQ(bare->AreAllItemsHidden(), 1) << "no table";
}

// A layer on a file the user opened is named after the file; one on an
// algorithm's temporary file only by its channel.
TEST_F(MapPCTLayerTest, LayersAreNamedAfterTheirFileOrAsAnAlgorithmsLayer) {
  TYRNOwned<TYRNMapPCTLayer> shown(new TYRNMapPCTLayer(Image("shown.zyq", 3, {})));
  HeapText display(GetProjectFileManager()->GetDisplayName(shown->GetFileId()));
  // Stops the test here, since building a std::string from a null pointer below would be
  // undefined.
  ASSERT_NE(display.get(), nullptr);
  EXPECT_EQ(std::string(shown->GetDescription()), std::string(display.get()) + ": 1 PCT Layer");
  TYRNOwned<TYRNMapPCTLayer> temporary(new TYRNMapPCTLayer(Image("result.zyq", 3, {}, true)));
  EXPECT_STREQ(temporary->GetDescription(), "1 Algorithm PCT Layer");
  // With neither image nor file to name it by, the layer falls back on a fixed description.
  TYRNOwned<TYRNMapPCTLayer> bare(new TYRNMapPCTLayer());
  EXPECT_STREQ(bare->GetDescription(), "PseudoColored Layer");
}

// Without a stand-in, a classified channel the factory meets is shown by a
// real pseudo-colour layer in its classes' colours.
TEST_F(MapPCTLayerTest, TheFactoryShowsAClassifiedChannelInItsClassColours) {
  TYRNRasterLayer* image = Image("factory.zyq", 3, {{"Class_3_Color", "red"}});
  TYRNOwned<TYRNMapLayer> layer(
      TYRNMapLayerFactory::Instance(styletabletest::gCurrent)->CreateLayer(image->GetFilePointer(), 2, 1));
  auto* pct = dynamic_cast<TYRNMapPCTLayer*>(layer.get());
  ASSERT_NE(pct, nullptr);
  // The port must hold the very raster layer of the file, not another object for the same channel.
  EXPECT_EQ(pct->FindPort("PCTImage")->GetObject(), image);
  ASSERT_NE(pct->GetPCT(), nullptr);
  EXPECT_STREQ(pct->GetPCT()->GetNameRef(), "ClassPCT");
}

// A bitmap names its colour table in its own metadata, which the file is
// asked for with the bitmap's number negated.
TEST_F(MapPCTLayerTest, ABitmapTakesTheColourTableItsSegmentNames) {
  const std::string path = dir.file("bitmaps.zyq");
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
  std::vector<int> bitmaps;
  // Four bitmaps are made and only the last gets a reference, so a lookup by a wrong number would
  // miss it or give its neighbour a table. The segment numbers are taken from GDBSegCreate and not
  // assumed.
  for (int i = 0; i < 4; ++i) bitmaps.push_back(GDBSegCreate(fp, "Mask", "mask", GDB_SEG_BITMAP));
  const int table = GDBSegCreate(fp, "PCT", "colours", GDB_SEG_PCT);
  // The reference carries the table's segment number as text; were that 6, it would read
  // "gdb:{PCT:6}".
  const std::string ref = "gdb:{PCT:" + std::to_string(table) + "}";
  GDBSetMetaDataEntry(fp, GDB_SEG_BITMAP, bitmaps[3], "DEFAULT_PCT_REF", ref.c_str());
  GDBClose(fp);
  FMFileManager* files = GetProjectFileManager();
  TYRNFile* file = files->GetTYRNFile(files->OpenFile(path.c_str(), "r"));
  auto* named = dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_SEG_BITMAP, bitmaps[3]));
  auto* other = dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_SEG_BITMAP, bitmaps[2]));
  ASSERT_NE(named, nullptr);
  ASSERT_NE(other, nullptr);
  TYRNOwned<TYRNMapPCTLayer> layer(new TYRNMapPCTLayer(named));
  // The port points at the file's own table object, not at a copy of it.
  EXPECT_EQ(layer->FindPort("PCT")->GetObject(), file->GetLayerRef(GDB_SEG_PCT, table));
  EXPECT_NE(layer->GetPCT(), nullptr);
  TYRNOwned<TYRNMapPCTLayer> without(new TYRNMapPCTLayer(other));
  EXPECT_EQ(without->GetPCT(), nullptr);
}

// The default table has 256 entries, the first at the low end of the range and the last at the
// high end. The ramp image gives 0 and 189. For the flat image the row's low and high are not
// read; the expected ends are worked out from the image below.
TEST_F(MapPCTLayerTest, TheDefaultRampSpansTheValuesOrTheScalingRangeOfAConstantImage) {
  struct Case {
    const char* file;
    int value;        // -1: 0, 3, ... 189
    int displayable;  // 0: the exact histogram is taken
    double low, high;
  } cases[] = {{"ramp.zyq", -1, 0, 0, 189}, {"flat.zyq", 42, 1, 0, 0}};
  for (const Case& c : cases) {
    TYRNRasterLayer* image = Image(c.file, c.value, {});
    TYRNOwned<TYRNMapPCTLayer> layer(new TYRNMapPCTLayer(image));
    // Set before the table is made, because it decides which histogram CreateDefaultPCT works
    // from.
    layer->SetDisplayable(c.displayable);
    // Makes sure that the table checked below can only have come from CreateDefaultPCT.
    ASSERT_EQ(layer->HasUsablePCT(), 0) << c.file;
    layer->CreateDefaultPCT();
    const TYRNPCT* table = layer->GetPCT();
    ASSERT_NE(table, nullptr) << c.file;
    EXPECT_STREQ(table->GetNameRef(), "DefaultPCT");
    ASSERT_EQ(table->GetSize(), 256) << c.file;
    TYRNHistogram* actual = image->GetActualHistogram();
    // A negative value marks the ramp, whose ends are known. For the flat image the actual
    // histogram's limits are expected if there is one, and the scaling range otherwise.
    const double low = c.value < 0 ? c.low : actual ? actual->GetMinDataValue() : image->GetScalingMin();
    const double high = c.value < 0 ? c.high : actual ? actual->GetMaxDataValue() : image->GetScalingMax();
    EXPECT_DOUBLE_EQ(table->GetEntryRef(0)->dfBoundary, low) << c.file;
    EXPECT_DOUBLE_EQ(table->GetEntryRef(255)->dfBoundary, high) << c.file;
  }
}

// With entries 2 and 5 hidden, the saved legend has just the items "TYRNPCTLayerItem_2" and
// "TYRNPCTLayerItem_5", numbered by entry index. Visible entries are not written, so reading back
// has only to hide those listed.
TEST_F(MapPCTLayerTest, HiddenClassesOfTheFilesTableAreSavedAsALegendAndHiddenAgainWhenRead) {
  TYRNRasterLayer* image = Image("file.zyq", 3, {});
  // The file's own table: not a child of the layer's port.
  TYRNObject owner(nullptr, "FilePCTLayer");
  // The parent is declared before the layer and so is destroyed after it, which keeps the table
  // alive as long as the layer's port refers to it.
  auto* table = new TYRNPCT(&owner, "FilePCT");
  std::vector<TYRNPCTEntry> entries(6);
  for (int i = 0; i < 6; ++i) entries[i].dfBoundary = i;
  entries[2].visibility = entries[5].visibility = 0;
  table->SetEntries(6, entries.data());
  TYRNOwned<TYRNMapPCTLayer> layer(new TYRNMapPCTLayer(image));
  layer->FindPort("PCT")->SetObject(table);
  std::unique_ptr<PTNSubTree> saved(layer->SerializeTree());
  ASSERT_NE(saved, nullptr);
  // Points into the saved tree, which therefore has to live until the legend has been read back
  // below.
  const PTNSubTree* legend = SavedChild(saved.get(), "TYRNLayerLegend", "TYRNPCTLayerLegend");
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(ChildNames(legend, "TYRNPCTLayerItem"),
            (std::vector<std::string>{"TYRNPCTLayerItem_2", "TYRNPCTLayerItem_5"}));
  EXPECT_EQ(layer->GetNamedChild("TYRNPCTLayerLegend"), nullptr) << "the legend was only for saving";

  // Read back over the same table, shown in full meanwhile.
  layer->SetAllItemsVisible(1);
  // Recreating the legend under the layer does not finish the job: PostDeserializeChildren must
  // follow, which carries the hidden flags over to the table and leaves no legend among the
  // layer's children.
  ASSERT_NE(GetTYRNRegistry()->RecreateSerializedObjects(const_cast<PTNSubTree*>(legend), layer.get()), nullptr);
  layer->PostDeserializeChildren(nullptr);
  EXPECT_EQ(Visible(table), (std::vector<int>{1, 1, 0, 1, 1, 0}));
  EXPECT_EQ(layer->GetNamedChild("TYRNPCTLayerLegend"), nullptr);

  // A table the layer made itself is saved with its port, without a legend.
  layer->FindPort("PCT")->SetObject(nullptr);
  // The port is emptied first, so that the layer makes a table of its own. All its entries are
  // then hidden, and there is still no legend in the saved tree.
  layer->CreateDefaultPCT();
  layer->SetAllItemsVisible(0);
  std::unique_ptr<PTNSubTree> own(layer->SerializeTree());
  EXPECT_EQ(SavedChild(own.get(), "TYRNLayerLegend", "TYRNPCTLayerLegend"), nullptr);
}

// The rectangle starts at 2, 3 and is 4 wide and 2 high, so it covers x 2 to 5 and y 3 to 4, the
// same pixels as the loops. Pixel 3, 4 lies inside and goes 9, 200, 9, 200 through burn, undo and
// redo; pixel 1, 4 lies just outside and stays 9.
TEST_F(MapPCTLayerTest, UndoAndRedoWriteTheChannelsBurnBack) {
  TYRNUndoManager* undo = TYRNUndoManager::Get();
  undo->EnableUndo();
  TYRNRasterLayer* image = Image("burn.zyq", 9, {});
  TYRNOwned<TYRNMapPCTLayer> layer(new TYRNMapPCTLayer(image));
  TYRNTileLayer* tiles = image->GetTileLayerRef();
  ASSERT_NE(tiles, nullptr);
  const XOMRect rect(2, 3, 4, 2);
  {
    TYRNLayerMaskSet set;
    TYRNLayerMaskSet* sets[] = {set.Bind(tiles)};
    undo->StartNewUndoStep("@CommitRaster:Commit Raster");
    layer->UndoMark();
    // Has to come before the pixels are set, while the channel still holds the 9s that undo writes
    // back. The 200s do not exist yet at this point, so redo must get them from a later reading.
    layer->RecordBurn(&rect, sets, 1);
    for (int y = 3; y < 5; ++y)
      for (int x = 2; x < 6; ++x) set.Set(x, y, 200);
  }
  ModelEventLog log;
  // Watching starts after the burn, so the one event counted is the one sent by the undo. The log
  // is declared after the layer and is gone before it.
  log.Watch(layer.get(), VLYRRestoreStateEvent::Code);
  ASSERT_EQ(undo->Undo(), 1);
  EXPECT_EQ(tiles->GetValue(3, 4, nullptr), 9);
  EXPECT_EQ(log.Count(VLYRRestoreStateEvent::Code), 1);
  ASSERT_EQ(undo->Redo(), 1);
  EXPECT_EQ(tiles->GetValue(3, 4, nullptr), 200);
  EXPECT_EQ(tiles->GetValue(1, 4, nullptr), 9) << "outside the burn";
}

}  // namespace

}  // namespace mappctlayer_test
