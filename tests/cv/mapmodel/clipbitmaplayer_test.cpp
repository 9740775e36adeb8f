/*
 * Tests clipping a map area by a bitmap mask burnt from another layer: how the mask is made, bound
 * to the "AOI" ports of the area's layers, saved with its source and burnt again on restore. The
 * source layers write no pixels; they record what they were asked to burn, so the tests check
 * bindings and bookkeeping rather than mask contents. The fixture supplies one map with one area
 * and an 8 x 8 image file. Its hooks capture nothing and reach the running test through a static
 * pointer, which must be set before a restore calls them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/clipbitmaplayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "fmtestsupport.h"
#include "styletablefixture.h"

namespace clipbitmaplayer_test {

namespace {

using styletabletest::gArgv;
using styletabletest::gCurrent;
using styletabletest::kAppLinks;

// These kinds exist only in the registry, where SetUp gives each a parent class. A SourceLayer
// reports one of them as its class name, so one C++ class can pass for an image, a vector layer or
// neither.
constexpr const char* kImageKind = "ClipTestImageLayer";
constexpr const char* kVectorKind = "ClipTestVectorLayer";
constexpr const char* kOtherKind = "ClipTestOtherLayer";

// A layer of the kind it is told, with an "AOI" port, that records what it
// is asked to burn into a mask.
class SourceLayer : public TYRNMapLayer {
 public:
  // The port is made with the layer as its parent and no pointer to it is kept; AOI() finds it
  // again by name.
  SourceLayer(const char* kind, int priority) : TYRNMapLayer(nullptr), kind(kind) {
    StorePriority(priority);
    new TYRNMapLayerPort(this, "AOI", 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  }
  const char* GetClassName() const override { return kind; }
  const char* GetTypeDescription() const override { return "Source"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  GDBLayer_t* GetGDBLayer() override { return gdb; }
  // Notes the target and the flag only. It leaves the sink alone, so a burn of the whole layer can
  // be told from a burn of listed shapes.
  void RasterizeInto(TYRNMapLayer* clip, int selectedOnly) override {
    burntInto = clip;
    burntSelected = selectedOnly;
  }
  // The ids are copied, as the caller's array need only last for the call. The second copy goes to
  // the sink, which can still be read when this layer has been destroyed.
  void RasterizeShapesInto(TYRNMapLayer* clip, const int* ids, int count) override {
    burntInto = clip;
    burntShapes.assign(ids, ids + count);
    if (sink) *sink = burntShapes;
  }
  TYRNObject* AOI() const { return FindPort("AOI")->GetObject(); }

  const char* kind;
  GDBLayer_t* gdb = nullptr;
  TYRNMapLayer* burntInto = nullptr;
  // Starts at -1 so that a layer never asked to burn differs from one asked for all its shapes,
  // which gives 0.
  int burntSelected = -1;
  std::vector<int> burntShapes;
  // Not owned; it must outlive the layer. The fixture points it at its own restoredBurnt.
  std::vector<int>* sink = nullptr;
};

// Replaces the current app, project and hooks for the length of one test, and puts the former app
// and project links back afterwards.
class ClipBitmapLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    TYRNRegistry* registry = GetTYRNRegistry();
    // Parents are registered before the kinds derived from them. The image kind reaches the raster
    // class by way of the PCT class, the vector kind sits under the vector class, and the third
    // kind hangs directly under the base layer class, so it counts as neither.
    registry->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapRasterLayer", "TYRNMapLayer", nullptr);
    registry->RegisterClass(nullptr, "TYRNMapPCTLayer", "TYRNMapRasterLayer", nullptr);
    registry->RegisterClass(nullptr, kImageKind, "TYRNMapPCTLayer", nullptr);
    registry->RegisterClass(nullptr, kVectorKind, "TYRNMapVectorLayer", nullptr);
    registry->RegisterClass(nullptr, kOtherKind, "TYRNMapLayer", nullptr);
    // The creator function is what lets the registry rebuild a mask from a saved project tree,
    // which one of the tests below relies on.
    registry->RegisterClass(nullptr, "TYRNMapClipBitmapLayer", "TYRNMapBitmapLayer",
                            TYRNMapClipBitmapLayer::CreateFromTree);
    // The links and the app that were in force are kept for TearDown. The app has to exist before
    // the project, which is constructed with it.
    formerAppLinks = TYRNSetProjectAppHooks(&kAppLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    gCurrent = new TYRNProject(app, dir.file("clip.prj").c_str());
    current = this;
    TYRNMapAreaHooks seams{};
    // Stands in for the search for a saved mask's source layer. It logs each request as
    // "file|kind|number", then either finds nothing or adds a new image layer to the area and
    // reports through *created that the layer was made for this call.
    seams.getLayerOfFile = [](TYRNMapArea* area, const char* file, const char* kind, int32_t number,
                              int32_t* created) -> TYRNMapLayer* {
      current->asked.push_back(std::string(file) + "|" + kind + "|" + std::to_string(number));
      if (!current->sourceFound) return nullptr;
      *created = 1;
      SourceLayer* source = current->ImageSource(0);
      // The restored source is expected to be gone by the time the test looks, so its burnt ids
      // are sent to the fixture and only its id is kept, not a pointer.
      source->sink = &current->restoredBurnt;
      current->restoredSourceId = area->GetMap()->AddLayer(source, area, 0, 0, 1);
      return source;
    };
    TYRNSetMapAreaHooks(&seams);
    map = new TYRNMap(nullptr, "Map");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    imagePath = WriteNativeFile(dir, "image.pix");
  }
  // The hooks come off first, so that nothing below can call back into the fixture. The map then
  // goes, and the event loop runs while the project and app still exist. The project is destroyed
  // before the app it was made with.
  void TearDown() override {
    TYRNSetMapAreaHooks(nullptr);
    TYRNSetClipBitmapHooks(nullptr);
    map->DestroyNow();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    gCurrent->DestroyNow();
    gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
    current = nullptr;
  }
  FMFileManager* Manager() { return GetProjectFileManager(); }
  // An image layer showing channel 1 of the 8 x 8 native file.
  SourceLayer* ImageSource(int priority) {
    auto* layer = new SourceLayer(kImageKind, priority);
    auto* port = new TYRNMapLayerPort(layer, "PCTImage", 1, "TYRNRasterLayer", nullptr);
    const int id = Manager()->OpenFile(imagePath.c_str(), "r");
    // Binding the port matters: an image layer whose "PCTImage" port holds nothing gets no mask.
    port->SetObject(Manager()->GetTYRNFile(id)->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1));
    return layer;
  }
  // Returns its argument, so a layer can be made, added to the area and kept in one expression.
  SourceLayer* Added(SourceLayer* layer) {
    map->AddLayer(layer, area, 0, 0, 1);
    return layer;
  }
  // The area clipped by a mask burnt from an image layer.
  TYRNMapClipBitmapLayer* ClipByImage(SourceLayer** source = nullptr) {
    SourceLayer* image = Added(ImageSource(1));
    if (source) *source = image;
    // With clipping off the area neither binds layers to the mask nor keeps the mask on top, so it
    // is switched on before the mask is made.
    area->SetClippingEnabled(1);
    return area->AddClipBitmapForLayer(image, 0);
  }
  // The mask channel is whatever the clip layer's own "BitmapImage" port holds. The same object is
  // expected in the "AOI" ports of clipped layers, so tests compare pointers.
  static TYRNObject* MaskOf(TYRNMapLayer* clip) { return clip->FindPort("BitmapImage")->GetObject(); }
  std::unique_ptr<PTNSubTree> Saved(const TYRNMapClipBitmapLayer* clip) {
    std::unique_ptr<PTNSubTree> tree(new PTNSubTree("InstanceInfo"));
    // Serialize answers 1 when it has written a source and 0 when there is none, so this helper
    // suits only masks that have one.
    EXPECT_EQ(clip->Serialize(tree.get()), 1);
    return tree;
  }

  // Set in SetUp and cleared at the end of TearDown; the hooks may run only in between.
  static inline ClipBitmapLayerTest* current = nullptr;
  TempDir dir;
  std::string imagePath;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  // Set to false, it makes the lookup hook log the request but find no layer.
  bool sourceFound = true;
  std::vector<std::string> asked;
  int32_t restoredSourceId = -1;
  std::vector<int> restoredBurnt;
};

TEST_F(ClipBitmapLayerTest, AMaskBurntFromAnImageIsAHiddenTopLayerOfTheImagesSizeThatRemembersItsSource) {
  SourceLayer* image = nullptr;
  TYRNMapClipBitmapLayer* clip = ClipByImage(&image);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(image->burntInto, clip);
  // The 0 is the second argument ClipByImage passes on: burn the whole layer, not just its
  // selection.
  EXPECT_EQ(image->burntSelected, 0);
  EXPECT_EQ(area->GetClipBitmapLayer(), clip);
  // In mode 2 vector layers are clipped by the mask too; in mode 1 they are left to the outline.
  EXPECT_EQ(area->GetClipMode(), 2);
  EXPECT_EQ(clip->GetParent(), area);
  EXPECT_EQ(clip->IsUserVisible(), 0);
  EXPECT_EQ(clip->IsDisplayable(), 0);
  EXPECT_EQ(clip->IsInMemory(), 1);
  // This puts the mask above the other layers of these tests, whose priorities run from 0 to 6.
  EXPECT_EQ(clip->GetPriority(), 31999);
  EXPECT_STREQ(clip->GetTypeDescription(), "Clipping Layer");
  EXPECT_STREQ(clip->GetDescription(), "new clipping bitmap layer");
  auto* mask = static_cast<TYRNLayer*>(MaskOf(clip));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetType(), GDB_SEG_BITMAP);
  EXPECT_EQ(mask->GetTYRNFile()->GetXSize(), 8);
  EXPECT_EQ(mask->GetTYRNFile()->GetYSize(), 8);
  EXPECT_EQ(Manager()->IsHidden(clip->GetFileId()), 1) << "the mask's file is a temporary one";
  EXPECT_EQ(clip->GetSourceFileId(), image->GetFileId());
  EXPECT_EQ(clip->GetSourceLayerType(), GDB_LAYERTYPE_IMAGE);
  EXPECT_EQ(clip->GetSourceLayerIndex(), 1);
  EXPECT_EQ(image->AOI(), nullptr) << "layers already in the area wait for the area's update";
  area->UpdateClipping();
  EXPECT_EQ(image->AOI(), mask);
}

// The port exists but is never given an object. Both ways of making a mask, from the whole layer
// and from listed shapes, must then answer null and leave the area's mask and clip mode untouched.
TEST_F(ClipBitmapLayerTest, AnImageWhosePortHasNothingGetsNoMask) {
  auto* empty = Added(new SourceLayer(kImageKind, 1));
  new TYRNMapLayerPort(empty, "PCTImage", 1, "TYRNRasterLayer", nullptr);
  EXPECT_EQ(area->AddClipBitmapForLayer(empty, 0), nullptr);
  const int32_t ids[] = {1};
  EXPECT_EQ(area->AddClipBitmapForShapes(empty, ids, 1), nullptr);
  EXPECT_EQ(area->GetClipBitmapLayer(), nullptr);
  EXPECT_EQ(area->GetClipMode(), 0);
}

TEST_F(ClipBitmapLayerTest, AVectorLayersMaskIsAFixedRasterAndItsAreaKeepsClippingByOutline) {
  SourceLayer* vector = Added(new SourceLayer(kVectorKind, 1));
  TYRNMapClipBitmapLayer* clip = area->AddClipBitmapForLayer(vector, 1);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(vector->burntInto, clip);
  EXPECT_EQ(vector->burntSelected, 1);
  EXPECT_EQ(area->GetClipBitmapLayer(), clip);
  // An image source sets mode 2, a vector source mode 1, even though the mask becomes the area's
  // in both cases.
  EXPECT_EQ(area->GetClipMode(), 1);
  TYRNFile* file = static_cast<TYRNLayer*>(MaskOf(clip))->GetTYRNFile();
  // The only image file in the test is 8 x 8, so this size cannot have come from it.
  EXPECT_EQ(file->GetXSize(), 512);
  EXPECT_EQ(file->GetYSize(), 512);
}

TEST_F(ClipBitmapLayerTest, WithoutALayerTheMaskCoversTheAreasGround) {
  // The extents span 640 by 320, which over 64 x 32 pixels would give pixels of 10 by 10. The
  // expected values below are taken from the area's anchor points instead, so the test also holds
  // if the area adjusts the extents it is given.
  area->SetGroundExtents(100, 200, 740, 520);
  TYRNMapClipBitmapLayer* clip = area->CreateClipBitmapLayer(nullptr, 64, 32);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetParent(), area);
  EXPECT_EQ(area->GetClipBitmapLayer(), nullptr) << "made, not yet the area's";
  ProjInfo_t placed;
  ASSERT_NE(static_cast<TYRNLayer*>(MaskOf(clip))->GetTYRNFile()->GetGeorefRef(&placed), 0);
  const ANCPoint upperLeft = area->GetAnchorGroundPoint(0);
  const ANCPoint lowerRight = area->GetAnchorGroundPoint(8);
  // An area of no width would let the comparisons below pass with a pixel size of 0.
  ASSERT_NE(upperLeft.x, lowerRight.x);
  EXPECT_NEAR(placed.ul_x, upperLeft.x, 1e-6);
  EXPECT_NEAR(placed.ul_y, upperLeft.y, 1e-6);
  // Taking lower right minus upper left on both axes keeps the sign, so pixel_y comes out negative
  // when ground y grows upwards.
  EXPECT_NEAR(placed.pixel_x, (lowerRight.x - upperLeft.x) / 64, 1e-9);
  EXPECT_NEAR(placed.pixel_y, (lowerRight.y - upperLeft.y) / 32, 1e-9);
}

TEST_F(ClipBitmapLayerTest, LayersAreBoundToTheMaskByKindAndClipModeAndNeverRiseAboveIt) {
  TYRNMapClipBitmapLayer* clip = ClipByImage();
  ASSERT_NE(clip, nullptr);
  TYRNObject* mask = MaskOf(clip);
  // These layers arrive after the mask and are bound as they are added, with no call of
  // UpdateClipping. Layers that were there before the mask have to wait for that call.
  SourceLayer* raster = Added(ImageSource(2));
  SourceLayer* vector = Added(new SourceLayer(kVectorKind, 3));
  SourceLayer* other = Added(new SourceLayer(kOtherKind, 4));
  EXPECT_EQ(raster->AOI(), mask);
  EXPECT_EQ(vector->AOI(), mask) << "clip mode 2";
  EXPECT_EQ(other->AOI(), nullptr) << "other kinds are left alone";

  area->SetClipMode(1);
  area->UpdateClipping();
  EXPECT_EQ(raster->AOI(), mask);
  EXPECT_EQ(vector->AOI(), nullptr) << "a vector layer is clipped by the outline in clip mode 1";

  // The mask is pushed down to 5 by hand, so that the next layer, also at 5, meets it at the same
  // priority.
  clip->SetPriority(5, 0);
  Added(new SourceLayer(kOtherKind, 5));
  EXPECT_EQ(clip->GetPriority(), 31999) << "a layer at the mask's priority sets it back";
  EXPECT_EQ(area->GetChild(area->GetChildCount() - 1), clip) << "the mask is drawn last";
  // The mask's own 31999 is left out of the maximum; 5 is the highest priority among the other
  // layers.
  EXPECT_EQ(area->GetMaxLayerPriority(), 5);

  area->SetClippingEnabled(0);
  area->UpdateClipping();
  EXPECT_EQ(raster->AOI(), nullptr);
  EXPECT_EQ(vector->AOI(), nullptr);
  // The same push as before, but now a layer at 6 ends up above the mask and the area does not
  // step in.
  clip->SetPriority(5, 0);
  Added(new SourceLayer(kOtherKind, 6));
  EXPECT_EQ(clip->GetPriority(), 5) << "nothing is done while clipping is off";
}

TEST_F(ClipBitmapLayerTest, TheSourceAndOnlyASelectionsIdsAreSaved) {
  TYRNMapClipBitmapLayer* clip = ClipByImage();
  ASSERT_NE(clip, nullptr);
  std::unique_ptr<PTNSubTree> whole = Saved(clip);
  EXPECT_STREQ(whole->GetChildAsString("SourceClipFilename"), "image.pix") << "relative to the project";
  EXPECT_STREQ(whole->GetChildAsString("SourceClipLayerType"), GDBLayerTypeToShortName(GDB_LAYERTYPE_IMAGE));
  EXPECT_EQ(whole->GetChildAsInteger("SourceClipLayerIndex"), 1);
  EXPECT_EQ(whole->GetChild("ClipShapeCount"), nullptr) << "a mask of the whole layer";

  const int32_t ids[] = {12, 3};
  // The ids are out of order on purpose: they must be written as given, 12 first, not sorted.
  clip->SetClipShapeIds(ids, 2);
  std::unique_ptr<PTNSubTree> some = Saved(clip);
  EXPECT_EQ(some->GetChildAsInteger("ClipShapeCount"), 2);
  EXPECT_STREQ(some->GetChildAsString("ClipShapeID-0"), "12");
  EXPECT_STREQ(some->GetChildAsString("ClipShapeID-1"), "3");

  clip->SetSource(nullptr, 0);
  PTNSubTree nothing("InstanceInfo");
  EXPECT_EQ(clip->Serialize(&nothing), 0) << "a source without a file name writes nothing";
  EXPECT_EQ(nothing.GetChildren().GetCount(), 0);
}

TEST_F(ClipBitmapLayerTest, AVectorSourceGivesItsSelectionOnlyWhenAsked) {
  TYRNClipBitmapHooks seams{};
  // The array comes from malloc and the test keeps no pointer to it, so freeing it is left to the
  // caller.
  seams.vectorSelectionIds = [](TYRNMapLayer*, int32_t* count) {
    auto* ids = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
    ids[0] = 3;
    ids[1] = 5;
    *count = 2;
    return ids;
  };
  TYRNSetClipBitmapHooks(&seams);
  TYRNMapClipBitmapLayer* clip = ClipByImage();
  ASSERT_NE(clip, nullptr);
  SourceLayer* vector = Added(new SourceLayer(kVectorKind, 2));
  // Starting from -1 shows that the call really writes a count, also when that count is 0.
  int32_t count = -1;
  clip->SetSource(vector, 1);
  const int32_t* ids = clip->GetClipShapeIds(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 5);
  // The hook is still installed and would give two ids again, so the empty answer shows that the
  // flag decides and that the former ids are dropped.
  clip->SetSource(vector, 0);
  EXPECT_EQ(clip->GetClipShapeIds(&count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(clip->GetSourceLayerType(), -1) << "an unbound \"Vector\" port";
}

TEST_F(ClipBitmapLayerTest, AnImageSourceGivesTheSelectedShapesOfItsTableInTheTablesOrder) {
  MRYRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "classes", 10, 10, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* table = GDBCreateLayer(fp, "L", "D", "");
  ASSERT_NE(table, nullptr);
  for (int id : {7, 8, 9}) ASSERT_EQ(GDBCreateShape(table, id), id);
  TYRNMapClipBitmapLayer* clip = ClipByImage();
  ASSERT_NE(clip, nullptr);
  SourceLayer* image = Added(ImageSource(2));
  // The layer now offers the table through GetGDBLayer, which is where an image's selected shapes
  // are looked for.
  image->gdb = table;
  int32_t count = -1;
  clip->SetSource(image, 1);
  EXPECT_EQ(clip->GetClipShapeIds(&count), nullptr) << "nothing selected";
  EXPECT_EQ(count, 0);
  // Selected as 9, 7 but expected back as 7, 9, the order in which the shapes lie in the table.
  // Shape 8 is not selected and must not appear.
  const int selected[] = {9, 7};
  GDBSetLayerSelection(table, selected, 2);
  clip->SetSource(image, 1);
  const int32_t* ids = clip->GetClipShapeIds(&count);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{7, 9}));
  // The layer lives until TearDown, so it must let go of the table before the file that owns it is
  // closed.
  image->gdb = nullptr;
  GDBClose(fp);
}

TEST_F(ClipBitmapLayerTest, ReadingBackBurnsTheMaskAgainFromTheSavedShapes) {
  // Each case gives the saved count, the id leaves present and the ids that should be burnt. A gap
  // before a later leaf reads as -1, so count 3 with leaves 0 and 2 gives 100, -1, 102. A count
  // running far past the last leaf is cut short rather than filled with -1, so 1000000 with leaves
  // 0 and 1 gives only 100, 101.
  struct Case {
    const char* name;
    int32_t count;
    std::vector<int> leaves;  // positions of "ClipShapeID-%d" leaves, holding 100 + position
    std::vector<int> burnt;
  } cases[] = {
      {"whole layer", 0, {}, {}},
      {"a missing leaf reads -1", 3, {0, 2}, {100, -1, 102}},
      {"a count beyond the leaves present", 1000000, {0, 1}, {100, 101}},
      {"leaves beyond the count", 1, {0, 1}, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the mask of the round before and switches clipping on again, as all rounds share one
    // area.
    area->ClearClipping();
    area->SetClippingEnabled(1);
    // This layer is in the area before the mask returns. Its binding below shows that the restore
    // itself updates the clipping, since the test does not.
    SourceLayer* clipped = Added(ImageSource(2));
    PTNSubTree tree("InstanceInfo");
    tree.AddChild(new PTNString("SourceClipFilename", imagePath.c_str()));
    tree.AddChild(new PTNString("SourceClipLayerType", GDBLayerTypeToShortName(GDB_LAYERTYPE_IMAGE)));
    tree.AddChild(new PTNInteger("SourceClipLayerIndex", 1));
    // A count of 0 writes no leaf at all, which is how a mask of the whole layer is saved.
    if (c.count) tree.AddChild(new PTNInteger("ClipShapeCount", c.count));
    for (int position : c.leaves)
      tree.AddChild(
          new PTNString(("ClipShapeID-" + std::to_string(position)).c_str(), std::to_string(100 + position).c_str()));
    asked.clear();
    restoredBurnt.clear();
    TYRNObject* made = TYRNMapClipBitmapLayer::CreateFromTree(area, "Restored", &tree);
    auto* clip = dynamic_cast<TYRNMapClipBitmapLayer*>(made);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], imagePath + "|" + GDBLayerTypeToShortName(GDB_LAYERTYPE_IMAGE) + "|1");
    EXPECT_STREQ(clip->GetNameRef(), "Restored");
    EXPECT_EQ(area->GetClipBitmapLayer(), clip);
    EXPECT_EQ(clipped->AOI(), MaskOf(clip)) << "the area's layers are clipped again";
    EXPECT_EQ(map->FindLayerById(restoredSourceId), nullptr) << "the temporary source is gone";
    // For the whole layer the list stays empty, because RasterizeInto does not write to the sink.
    EXPECT_EQ(restoredBurnt, c.burnt);
    int32_t count = 0;
    const int32_t* ids = clip->GetClipShapeIds(&count);
    // With no ids the pointer may be null; together with a count of 0 it still makes an empty
    // vector.
    EXPECT_EQ(std::vector<int>(ids, ids + count), c.burnt) << "the ids are kept for the next saving";
    EXPECT_EQ(clip->GetSourceFileId(), Manager()->FindFileIdByName(imagePath.c_str()));
  }
}

TEST_F(ClipBitmapLayerTest, AProjectTreeBringsTheMaskBackUnderItsAreaWithItsOwnChildrenOnly) {
  TYRNMapClipBitmapLayer* former = ClipByImage();
  ASSERT_NE(former, nullptr);
  // Counted before saving. The restored layer must end with the same number, so children it makes
  // for itself may not be doubled by those in the tree.
  const int children = former->GetChildCount();
  std::unique_ptr<PTNSubTree> node(former->SerializeTree());
  ASSERT_NE(node, nullptr);
  area->ClearClipping();
  area->SetClippingEnabled(1);
  auto* clip = dynamic_cast<TYRNMapClipBitmapLayer*>(GetTYRNRegistry()->DeserializeObjects(node.get(), area));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(area->GetClipBitmapLayer(), clip);
  EXPECT_EQ(area->GetClipMode(), 2);
  EXPECT_EQ(clip->GetChildCount(), children);
  EXPECT_EQ(clip->GetPriority(), 31999);
  EXPECT_EQ(clip->IsDisplayable(), 0);
}

TEST_F(ClipBitmapLayerTest, ASourceThatCannotBeFoundLeavesTheAreaUnclipped) {
  TYRNMapClipBitmapLayer* former = ClipByImage();
  ASSERT_NE(former, nullptr);
  // The layer is destroyed by the failed restore, so it is looked up by id afterwards.
  const int32_t formerId = former->GetLayerId();
  // Nine numbers for a count of 3: three coordinates per vertex, the corners of a triangle.
  const double outline[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  area->AddClipContour(outline, 3, 0);
  std::unique_ptr<PTNSubTree> tree = Saved(former);
  sourceFound = false;
  // A failed restore clears everything, not just the mask: the outline added above, the clip mode
  // and the switch for clipping go as well.
  EXPECT_EQ(TYRNMapClipBitmapLayer::CreateFromTree(area, "Restored", tree.get()), nullptr);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(area->GetClipBitmapLayer(), nullptr);
  EXPECT_EQ(map->FindLayerById(formerId), nullptr);
  EXPECT_EQ(area->GetClipPolygon(), nullptr);
  EXPECT_EQ(area->GetClipMode(), 0);
  EXPECT_EQ(area->IsClippingEnable(), 0);

  // File name and index without "SourceClipLayerType". The number of requests staying at 1 shows
  // that the tree is turned down before the lookup.
  PTNSubTree partial("InstanceInfo");
  partial.AddChild(new PTNString("SourceClipFilename", imagePath.c_str()));
  partial.AddChild(new PTNInteger("SourceClipLayerIndex", 1));
  EXPECT_EQ(TYRNMapClipBitmapLayer::CreateFromTree(area, "Restored", &partial), nullptr);
  EXPECT_EQ(asked.size(), 1u) << "a tree lacking the layer type asks for nothing";
}

TEST_F(ClipBitmapLayerTest, ARestoredMaskInAnAreaWithAnOutlineKeepsClipMode1) {
  TYRNMapClipBitmapLayer* clip = ClipByImage();
  ASSERT_NE(clip, nullptr);
  PTNSubTree tree("InstanceInfo");
  // An empty tree is enough here, as only the choice of clip mode is tested. Without an outline
  // that is mode 2.
  EXPECT_EQ(clip->Deserialize(&tree), 1);
  EXPECT_EQ(area->GetClipMode(), 2);
  const double outline[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  area->AddClipContour(outline, 3, 0);
  // Set to 2 by hand, so that the 1 found below can only come from Deserialize noticing the
  // outline.
  area->SetClipMode(2);
  EXPECT_EQ(clip->Deserialize(&tree), 1);
  EXPECT_EQ(area->GetClipMode(), 1);
  EXPECT_EQ(area->GetClipBitmapLayer(), clip);
}

}  // namespace

}  // namespace clipbitmaplayer_test
