/*
 * Checks the raster and erase editing settings of the current project: which pixel values the
 * layer on the active view's map can hold, what the user is asked when a value does not fit, and
 * how the settings survive being written to a tree and rebuilt. The fixture installs an
 * application hook that answers its own view and an editing hook that records the question instead
 * of showing it. Both are global, so TearDown has to undo them.
 */
#include "cv/mapmodel/rasterediting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/rasterview.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "styletablefixture.h"

namespace rasterediting_test {

namespace {

using styletabletest::gCurrent;

// The last question put to the user. Answers count buttons from 1, so the default 2 means Cancel
// in the two-button question below; count tells whether a question came at all.
struct Asked {
  std::string name, message, buttons;
  int answer = 2;
  int count = 0;
};
Asked gAsked;
// A global because the hook lambda in SetUp captures nothing.
TYRNObject* gActiveView = nullptr;

// The active view: all the settings ask of it is its map.
struct MapView : TYRNView {
  MapView(TYRNMap* map) : TYRNView(nullptr, "View", map, nullptr) {}
  void ChangeResolution(double, double, double) override {}
  double GetResolution() override { return 1.0; }
};

// Records the question and returns the answer the test chose beforehand. No panel function is
// supplied, so a test that answers 1 installs its own table.
const TYRNRasterEditingHooks kStandIns = {[](const char* name, const char*, const char* message, const char* buttons) {
                                            ++gAsked.count;
                                            gAsked.name = name, gAsked.message = message, gAsked.buttons = buttons;
                                            return gAsked.answer;
                                          },
                                          nullptr};

// A map shown by the active view, with one raster layer on channels of
// the data types a case gives, or on a bitmap.
class RasterEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TKVAppInstallMapModel();
    // Starts from the hooks already installed, so that only activeView changes. The table is a
    // member because its address is handed over and has to stay valid until TearDown restores the
    // former one.
    links = TKVGetAppHooks() ? *TKVGetAppHooks() : TKVAppHooks{};
    links.activeView = [](TKVApp*) { return gActiveView; };
    former = TKVSetAppHooks(&links);
    TYRNSetRasterEditingHooks(&kStandIns);
    // The record is global and would otherwise carry counts and answers over from the previous
    // test.
    gAsked = Asked();
    map = new TYRNMap(gCurrent, "Sheet");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    gActiveView = view = new MapView(map);
  }
  void TearDown() override {
    // Cleared first, so the activeView hook cannot hand out a view that is being destroyed.
    gActiveView = nullptr;
    view->DestroyNow();
    map->DestroyNow();
    TYRNSetRasterEditingHooks(nullptr);
    TKVSetAppHooks(former);
  }
  TYRNRasterLayer* Channel(int type) {
    // The counter gives c0.zyq, c1.zyq and so on, so a further channel does not overwrite a file
    // the project has already opened.
    const std::string path = project.dir.file("c" + std::to_string(files++) + ".zyq");
    FILE* fp = GDBCreate(3, path.c_str(), 4, 4, 1, type, "BAND");
    EXPECT_NE(fp, nullptr);
    GDBClose(fp);
    const int id = project.Files()->OpenFile(path.c_str(), "r");
    return static_cast<TYRNRasterLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(2, 1));
  }
  // Takes at most three types; slots without one stay null. Types {1, 2} give two channels and a
  // null third.
  void AddLayer(std::vector<int> types) {
    TYRNRasterLayer* c[3] = {nullptr, nullptr, nullptr};
    for (size_t i = 0; i < types.size(); ++i) c[i] = Channel(types[i]);
    auto* layer = new TYRNMapRGBLayer(c[0], c[1], c[2], -1);
    layer->SetName("Elevation");
    map->AddLayer(layer, area, 0, 0, 0);
  }

  styletabletest::StyleFileProject project;
  TKVAppHooks links{};
  const TKVAppHooks* former = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNView* view = nullptr;
  int files = 0;
};

TEST_F(RasterEditingTest, AValueOutOfTheLayersRangeSendsTheUserToThePanel) {
  AddLayer({1});
  TYRNRasterEditing* settings = GetRasterEditing();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(GetRasterEditing(), settings);
  settings->SetPixelValue(300);
  // 300 lies above the 255 an 8-bit channel can hold, and the preset answer 2 cancels, so the
  // check fails after one question.
  EXPECT_EQ(settings->CheckPixelValue(), 0);
  EXPECT_EQ(gAsked.count, 1);
  EXPECT_EQ(gAsked.name, "PixelValueOutOfRangeD");
  EXPECT_NE(gAsked.message.find("'300'"), std::string::npos) << gAsked.message;
  EXPECT_NE(gAsked.message.find("'Elevation'"), std::string::npos) << gAsked.message;
  EXPECT_EQ(gAsked.buttons, "@RasterEditingLLL:Raster Editing...|@@Cancel");

  // The panel's first button: the value the user leaves there decides.
  gAsked.answer = 1;
  // Static so that the lambda below can use it without a capture.
  static TYRNRasterEditing* corrected;
  corrected = settings;
  TYRNRasterEditingHooks withPanel = kStandIns;
  withPanel.runRasterEditPanel = [] { corrected->SetPixelValue(200); };
  TYRNSetRasterEditingHooks(&withPanel);
  // The value is tested again after the panel: 200 fits 0 to 255, so a check that began with 300
  // succeeds after one more question.
  EXPECT_EQ(settings->CheckPixelValue(), 1);
  EXPECT_EQ(gAsked.count, 2);
  EXPECT_EQ(settings->CheckPixelValue(), 1);
  EXPECT_EQ(gAsked.count, 2) << "a value in range asks nothing";
}

// The range is the overlap of all sources: 0 to 255 and -32768 to 32767 leave 0 to 255, so -5 is
// refused although the signed channel could hold it.
TEST_F(RasterEditingTest, TheRangeIsWhatEverySourceCanHold) {
  struct Case {
    const char* what;
    std::vector<int> types;
    double value;
    int inRange;
    double low, high;
  } cases[] = {
      {"8-bit and 16-bit signed", {1, 2}, -5, 0, 0, 255},
      {"16-bit signed", {2}, -5, 1, -32768, 32767},
      {"16-bit unsigned", {3}, 65536, 0, 0, 65535},
      {"32-bit real", {4}, -1e30, 1, -3.4028234663852886e38, 3.4028234663852886e38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddLayer(c.types);
    TYRNRasterEditing* settings = GetRasterEditing();
    settings->SetPixelValue(c.value);
    double low = 0, high = 0;
    EXPECT_EQ(settings->GetPixelValueRange(&low, &high), 1);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(settings->IsPixelValueInRange(), c.inRange);
    EXPECT_EQ(IsActiveLayerReal(), c.types == std::vector<int>{4} ? 1 : 0);
    // Removed so that the next case meets only its own layer; after the last case the map has
    // none, which the checks below the loop need.
    map->GetCurrentLayer("TYRNMapRasterLayer")->DestroyNow();
  }
  // Without a raster layer nothing is known.
  double low = 0, high = 0;
  EXPECT_EQ(GetRasterEditing()->GetPixelValueRange(&low, &high), 0);
  EXPECT_EQ(GetRasterEditing()->IsPixelValueInRange(), 0);
}

TEST_F(RasterEditingTest, ABitmapTakesOnlyZeroAndOne) {
  const std::string path = project.dir.file("mask.zyq");
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND");
  const int segment = GDBSegCreate(fp, "Mask", "Forest mask", 101);
  GDBClose(fp);
  const int id = project.Files()->OpenFile(path.c_str(), "r");
  auto* bitmap = dynamic_cast<TYRNBitmapLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(101, segment));
  ASSERT_NE(bitmap, nullptr);
  map->AddLayer(new TYRNMapBitmapLayer(bitmap), area, 0, 0, 0);
  TYRNRasterEditing* settings = GetRasterEditing();
  for (double value : {-1.0, 0.0, 1.0, 2.0}) {
    settings->SetPixelValue(value);
    EXPECT_EQ(settings->IsPixelValueInRange(), value == 0.0 || value == 1.0 ? 1 : 0) << value;
  }
}

TEST_F(RasterEditingTest, SettingsAreKeptInTheProject) {
  TYRNEraseEditing* erase = GetEraseEditing();
  ASSERT_NE(erase, nullptr);
  erase->SetLineWidth(4);
  erase->SetFillPolygon(0);
  GetRasterEditing()->SetPixelValue(42.5);
  // The widths 4 and 3 differ so that mixing up the two objects would show. The raster fill flag
  // is not set here and is expected to be 1 after the round trip.
  GetRasterEditing()->SetLineWidth(3);

  struct Case {
    const char* className;
    const char* name;
  } cases[] = {{"TYRNEraseEditing", "EraseEditing"}, {"TYRNRasterEditing", "RasterEditing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    std::unique_ptr<PTNSubTree> tree(gCurrent->GetNamedChild(c.name)->SerializeTree());
    ASSERT_NE(tree, nullptr);
    auto* other = new TYRNProject(nullptr, "Other");
    TYRNObject* copy = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), other);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName(), c.className);
    // This cast has to succeed for both classes, so one set of width and fill checks serves both;
    // the pixel value is compared only for the raster settings.
    auto* restored = dynamic_cast<TYRNEraseEditing*>(copy);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetLineWidth(), c.name[0] == 'E' ? 4 : 3);
    EXPECT_EQ(restored->GetFillPolygon(), c.name[0] == 'E' ? 0 : 1);
    if (auto* raster = dynamic_cast<TYRNRasterEditing*>(copy)) EXPECT_EQ(raster->GetPixelValue(), 42.5);
    // Under a parent that is not a project nothing is made.
    auto* plain = new TYRNObject(nullptr, "Plain");
    EXPECT_EQ(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), plain), nullptr);
    plain->DestroyNow();
    other->DestroyNow();
  }

  // A node without "PixelValue" keeps the default and reads the others.
  PTNSubTree node("InstanceInfo");
  node.AddChild(new PTNInteger("LineWidth", 7));
  node.AddChild(new PTNBool("FillPolygon", 0));
  TYRNObject* made = CreateRasterEditing(gCurrent, "Restored", &node);
  auto* raster = dynamic_cast<TYRNRasterEditing*>(made);
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->GetPixelValue(), 1.0);
  EXPECT_EQ(raster->GetLineWidth(), 7);
  EXPECT_EQ(raster->GetFillPolygon(), 0);
  // Without a node or without a parent no object is made.
  EXPECT_EQ(CreateRasterEditing(gCurrent, "None", nullptr), nullptr);
  EXPECT_EQ(CreateEraseEditing(nullptr, "None", &node), nullptr);
  raster->DestroyNow();
}

}  // namespace

}  // namespace rasterediting_test
