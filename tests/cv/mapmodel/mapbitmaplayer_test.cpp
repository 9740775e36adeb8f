/*
 * Checks how a bitmap layer of a map gets its colour and name, how it is saved and restored with
 * its source file, and how it goes back to a saved state. Each test works in a fresh application
 * with its own project and writes small bitmap files to a temporary directory, which the project's
 * file manager opens. The layer under test is built from the bitmap that manager returns, so a
 * project must exist before a bitmap can be made. Layers are destroyed before the project and the
 * application they refer to.
 */
#include "cv/mapmodel/mapbitmaplayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/project.h"
#include "eventlog.h"
#include "testsupport.h"

namespace mapbitmaplayer_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// A null colour reads as black, so comparing two values never needs a null check. A missing colour
// therefore cannot be told from a real black one.
Rgb ValueOf(const TYRNColor* colour) {
  unsigned char r = 0, g = 0, b = 0;
  if (colour) colour->GetRGBColor(&r, &g, &b);
  return {r, g, b};
}

// The colour the layer keeps and the one its colour port hands the
// renderer agree.
Rgb LayerColour(TYRNMapBitmapLayer* layer) {
  const Rgb own = ValueOf(layer->GetColor());
  auto* bound = dynamic_cast<TYRNColor*>(layer->FindPort("BitmapColor")->GetObject());
  EXPECT_EQ(ValueOf(bound), own);
  return own;
}

class MapBitmapLayerTest : public ::testing::Test {
 protected:
  // Each step prepares the next: file formats are registered before files are made, the
  // application is installed before the map model is added to it, and the project comes last. A
  // failed ASSERT here keeps the test body from running; two pool colours are needed because the
  // cycle test reads entries 0 and 1.
  void SetUp() override {
    ALLRegister();
    formerAppLinks = TKVAppInstallProjectHooks();
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    TKVAppInstallMapModel();
    ASSERT_GE(GetPoolSize(), 2) << "the colour pool of the share tree";
    NewProject("<unnamed project>");
  }
  void TearDown() override {
    for (TYRNObject* layer : layers) layer->DestroyNow();
    app->SetProject(nullptr);
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
  }
  // A project made under the application becomes its current one; the
  // former one goes.
  TYRNProject* NewProject(const char* name) {
    new TYRNProject(app, name);
    return app->GetProject(0);
  }
  // A native file with one bitmap segment, its metadata holding the class
  // colour when one is given; the bitmap as the project's files show it.
  TYRNBitmapLayer* Bitmap(const std::string& name, const char* classColour = nullptr, bool hidden = false) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
    EXPECT_NE(fp, nullptr);
    if (!fp) return nullptr;
    // The returned segment number is needed twice more: the metadata is attached to it, and the
    // bitmap is later fetched from the reopened file by the same type and number.
    const int segment = GDBSegCreate(fp, "Mask", "Forest mask", 101);
    EXPECT_GT(segment, 0);
    if (classColour) GDBSetMetaDataEntry(fp, 101, segment, "Class_1_Color", classColour);
    // The file is closed before the project opens it read-only, so that the segment and its
    // metadata are complete on disk by then.
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    const int id = hidden ? files->OpenHiddenFile(path.c_str(), "r") : files->OpenFile(path.c_str(), "r");
    EXPECT_GE(id, 0);
    return dynamic_cast<TYRNBitmapLayer*>(files->GetTYRNFile(id)->GetLayerRef(101, segment));
  }
  TYRNMapBitmapLayer* Layer(TYRNBitmapLayer* bitmap) {
    auto* layer = bitmap ? new TYRNMapBitmapLayer(bitmap) : new TYRNMapBitmapLayer();
    layers.push_back(layer);
    return layer;
  }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  std::vector<TYRNObject*> layers;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
};

TEST_F(MapBitmapLayerTest, NewLayersTakeThePoolColoursInTurnPerProject) {
  // The expected colours are read from the pool instead of being written out, so the test holds
  // for whatever palette is installed. A layer without a bitmap takes a turn in the cycle as well.
  const Rgb first = ValueOf(GetPoolColour(0));
  const Rgb second = ValueOf(GetPoolColour(1));
  EXPECT_EQ(LayerColour(Layer(Bitmap("a.pix"))), first);
  EXPECT_EQ(LayerColour(Layer(nullptr)), second);
  NewProject("Second");
  EXPECT_EQ(LayerColour(Layer(Bitmap("b.pix"))), first) << "a new project starts the cycle again";
}

TEST_F(MapBitmapLayerTest, TheBitmapsClassColourReplacesTheCycleColourUnlessWhite) {
  struct Case {
    // The metadata text is "Class" followed by red, green and blue. Only three numbers in range
    // that are not pure white replace the pool colour: 12 34 56 is taken, while two numbers, or a
    // 300, leave the layer with its turn in the cycle.
    const char* value;
    bool taken;
  } cases[] = {
      {"Class 12 34 56", true}, {"Class 255 255 255", false},
      {"Class", false},  // nothing after the five characters: no reading past the end
      {"Class 7 8", false},     {"Class 300 0 0", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Starts the cycle again for each case, so the fallback is pool colour 0 every time and does
    // not depend on how many cases came before.
    TYRNMapBitmapLayer::ResetColourCycle();
    TYRNMapBitmapLayer* layer = Layer(Bitmap("class" + std::to_string(n++) + ".pix", c.value));
    EXPECT_EQ(LayerColour(layer), (c.taken ? Rgb{12, 34, 56} : ValueOf(GetPoolColour(0)))) << c.value;
  }
}

TEST_F(MapBitmapLayerTest, LayersAreNamedAfterTheirFileOrTheAlgorithmsBitmap) {
  TYRNBitmapLayer* shown = Bitmap("forest.pix");
  TYRNMapBitmapLayer* layer = Layer(shown);
  EXPECT_EQ(layer->FindPort("BitmapImage")->GetObject(), shown);
  HeapText display(GetProjectFileManager()->GetDisplayName(layer->GetFileId()));
  EXPECT_EQ(std::string(layer->GetDescription()),
            std::string(display.get()) + ": " + std::to_string(shown->GetIndex()) + " Bitmap Layer");

  // The file is opened hidden, as the result of an algorithm would be. Its name does not appear in
  // the description, which uses the segment's own text "Forest mask" instead.
  TYRNMapBitmapLayer* temporary = Layer(Bitmap("result.pix", nullptr, true));
  EXPECT_STREQ(temporary->GetDescription(), "Algorithm Bitmap:Forest mask");

  EXPECT_STREQ(Layer(nullptr)->GetDescription(), "Bitmap Layer");
  EXPECT_STREQ(layer->GetRendererClassName(), "TYRNBitmapRenderer");
  EXPECT_EQ(layer->GetLayerKind(0), 6);
  EXPECT_STREQ(layer->GetSourcePortNames()[0], "BitmapImage");
  EXPECT_EQ(layer->GetSourcePortNames()[1], nullptr);
}

TEST_F(MapBitmapLayerTest, ASavedLayerComesBackWithItsColourAndIsDroppedWithoutItsSource) {
  const std::string name = "saved.pix";
  TYRNMapBitmapLayer* layer = Layer(Bitmap(name));
  TYRNColor teal(nullptr, nullptr, static_cast<unsigned char>(0), 128, 128);
  // A colour outside the default is needed here, so that finding it after the restore shows it
  // came from the tree and not from the colour cycle.
  layer->SetColor(&teal, 0, 0);
  layer->SetBitmapDescription("Wetlands");
  layer->SetBitmapDescription("WETLANDS");
  EXPECT_STREQ(layer->GetBitmapDescription(), "Wetlands") << "the same text but for case is no change";
  std::unique_ptr<PTNSubTree> node(layer->SerializeTree());
  ASSERT_NE(node, nullptr);
  auto* info = dynamic_cast<PTNSubTree*>(node->GetChild("InstanceInfo"));
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->GetChildAsString("BitmapDescription"), "Wetlands");

  auto* area = new TYRNObject(app->GetProject(0), "Area");
  auto* restored = dynamic_cast<TYRNMapBitmapLayer*>(GetTYRNRegistry()->RecreateSerializedObjects(node.get(), area));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetParent(), area);
  EXPECT_STREQ(restored->GetBitmapDescription(), "Wetlands");
  EXPECT_NE(restored->FindPort("BitmapImage")->GetObject(), nullptr);
  EXPECT_EQ(LayerColour(restored), (Rgb{0, 128, 128}));

  // The second restore uses the same tree, but the source file is gone and the new project has not
  // opened it. The answer must be null, and the child count of 0 shows that no half-built layer
  // stays under the area.
  ASSERT_EQ(unlink(dir.file(name).c_str()), 0);
  auto* other = new TYRNObject(NewProject("Moved"), "Area");
  EXPECT_EQ(GetTYRNRegistry()->RecreateSerializedObjects(node.get(), other), nullptr);
  EXPECT_EQ(other->GetChildCount(), 0);
}

// What the replay of bitmap burns was handed.
struct BurnReplay {
  // Static members, because the hook is a plain function pointer and has no object in which to
  // keep what it was handed.
  static inline int calls = 0;
  static inline TYRNBitmapLayer* bitmap = nullptr;
  static void Replay(TYRNMapBitmapLayer*, TYRNBitmapLayer* shown, void*) {
    ++calls;
    bitmap = shown;
  }
};

TEST_F(MapBitmapLayerTest, UndoReplaysTheBitmapBurnsAndRestoresTheLayersFields) {
  TYRNMapBitmapLayerHooks seams{};
  seams.replayBitmapBurns = BurnReplay::Replay;
  TYRNSetMapBitmapLayerHooks(&seams);
  TYRNBitmapLayer* shown = Bitmap("edited.pix");
  TYRNMapBitmapLayer* layer = Layer(shown);
  layer->SetBitmapDescription("Before");
  void* state = layer->SaveState();
  layer->SetBitmapDescription("After");
  ModelEventLog log;
  log.Watch(layer, VLYRRestoreStateEvent::Code);
  // Restoring hands back a state for the way forward, which the caller owns and has to release
  // with DestroyState, as done at the end.
  void* redo = layer->RestoreState(state, 1, 1);
  // Removed right after use, as this fixture's TearDown does not reset these hooks and a later
  // test would otherwise still reach them.
  TYRNSetMapBitmapLayerHooks(nullptr);
  EXPECT_EQ(BurnReplay::calls, 1);
  EXPECT_EQ(BurnReplay::bitmap, shown);
  EXPECT_STREQ(layer->GetBitmapDescription(), "Before");
  EXPECT_EQ(log.Count(VLYRRestoreStateEvent::Code), 1);
  ASSERT_NE(redo, nullptr);
  layer->DestroyState(redo, 1);
}

}  // namespace

}  // namespace mapbitmaplayer_test
