/*
 * Writes a small class image to a temporary file and checks that SelectClassAtCursor moves the
 * table's highlight to the class under the cursor. The test puts a georeferenced position into the
 * fake cursor, and the application hooks hand out the fake view and cursor through two file-level
 * pointers. The table then has to get from that position to a pixel, its value and a class of the
 * list. Hooks and application must be installed before the first call and put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/rasterview.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "guitestsupport.h"
#include "testsupport.h"
#include "wux/window.h"

namespace classlisttableactions_test {
namespace {

struct FakeMap : TYRNAbstractMap {
  TYRNViewLayer* CreateViewLayer(TYRNObject*, XOMEvObject*, double, double, int) override { return nullptr; }
  double GetXSize() override { return 100; }
  double GetYSize() override { return 100; }
};

// Gives TYRNWUXView as its class name, so code that compares class names takes it for one. Its
// resolution stays 1, whatever change is asked for.
struct FakeView : TYRNView {
  explicit FakeView(TYRNAbstractMap* map) : TYRNView(nullptr, "View", map, nullptr) {}
  const char* GetClassName() const override { return "TYRNWUXView"; }
  void ChangeResolution(double, double, double) override {}
  double GetResolution() override { return 1; }
};

// A cursor that stands at a georeferenced position of one area.
struct FakeCursor : TKVViewCursor {
  double gx = 0, gy = 0;
  TYRNObject* area = nullptr;
  void GetPosition(double* x, double* y) override { *x = gx, *y = gy; }
  int SetPosition(double, double) override { return 1; }
  TYRNObject* GetGeoPosition(double* x, double* y, TYRNObject*) override {
    // A null area means the cursor has no georeferenced position; x and y are then left as the
    // caller had them.
    if (!area) return nullptr;
    *x = gx, *y = gy;
    return area;
  }
};

// The hook lambdas capture nothing, so they reach the test's local view and cursor through these
// pointers, which are valid only while the test body runs.
FakeView* gView = nullptr;
FakeCursor* gCursor = nullptr;

class CursorClassTest : public PixmapTest {};

// "Select Class at Cursor": the class whose value the class image holds
// under the cursor gets the highlight; outside the image, on a value
// without a class or without a cursor the highlight stays.
TEST_F(CursorClassTest, TheClassUnderTheCursorIsHighlighted) {
  if (IsSkipped()) return;
  OpenDisplay();
  ALLRegister();
  TYRNInstallDataAccessHooks();
  TempDir dir;
  // Class 3 in the left half of an 8 x 4 channel, class 5 in the right
  // half but its last column, which holds 9 (no class).
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("classes.zyq").c_str(), 8, 4, 1, 1, "BAND");
  std::vector<uint8_t> pixels(8 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = x < 4 ? 3 : x < 7 ? 5 : 9;
  const int channel[1] = {1};
  GDBByteChanIOLow(fp, 1, 0, 0, 8, 4, pixels.data(), 8, 4, 1, channel);
  TYRNFile* file = fp2TYRNFile(fp);
  auto* image = dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 1));
  ASSERT_NE(image, nullptr);
  auto* mapLayer = new TYRNMapPCTLayer(image);

  TKVApp app("Test", 1, nullptr);
  TKVApp* formerApp = SetTKVApp(&app);
  FakeMap map;
  FakeView view(&map);
  FakeCursor cursor;
  TYRNMap areaMap(nullptr, "AreaMap");
  auto* area = new TYRNMapArea(&areaMap, 0, 0, 100, 100, 0, 0, 8, 4, 1000, "A", 1);
  ASSERT_NE(area->GetGeorefRef(), nullptr);
  // The area takes over the image's georeferencing, so a position computed from an image pixel
  // means the same place in the area.
  area->GetGeorefRef()->SetFrom(image->GetFileGeorefRef());
  gView = &view;
  gCursor = &cursor;
  TKVAppHooks links{};
  links.activeView = [](TKVApp*) -> TYRNObject* { return gView; };
  links.viewCursor = [](TYRNObject*) -> TKVViewCursor* { return gCursor; };
  const TKVAppHooks* formerLinks = TKVSetAppHooks(&links);

  auto* list = new TYRNClassInfoList(nullptr, 0, nullptr);
  TYRNClassInfo* forest = list->AddClass(3, 0);
  TYRNClassInfo* water = list->AddClass(5, 0);
  auto* window = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  auto* table = new TYRNYXTClassListTable(window, "ClassTable", wuxXSize, 400, wuxYSize, 200);
  table->SetClassList(list);
  // Starting on forest makes the first case, which expects water, prove a real change.
  table->HighlightClass(forest, 1, 0);

  // Raster to georeferenced through the file's own georeferencing.
  auto at = [&](double column, double row) {
    image->GetFileGeorefRef()->RasterToGeoref(column, row, &cursor.gx, &cursor.gy);
    cursor.area = area;
  };
  // The order matters, as each case starts from the highlight the one before it left. Column 5.5
  // lies in pixel 5, which holds 5, so water is chosen and must survive the 9 in column 7. Then
  // (1.2, 3.9) lies in column 1 of the last row, 3; rounding up to row 4 would leave the image and
  // keep water. Column 8.5 is past the last column, 7, so forest stays.
  struct Case {
    double column, row;
    TYRNClassInfo* expected;
  } cases[] = {
      {5.5, 1.5, water},   // class 5
      {7.5, 2.5, water},   // value 9 has no class: unchanged
      {1.2, 3.9, forest},  // class 3
      {8.5, 1.5, forest},  // past the image: unchanged
  };
  for (const Case& c : cases) {
    at(c.column, c.row);
    table->SelectClassAtCursor(mapLayer);
    EXPECT_EQ(table->GetFirstSelectedClass(), c.expected) << c.column << ", " << c.row;
  }
  cursor.area = nullptr;
  // The loop ended on forest, so water is set first to give the check a highlight of its own.
  table->HighlightClass(water, 1, 0);
  table->SelectClassAtCursor(mapLayer);
  EXPECT_EQ(table->GetFirstSelectedClass(), water) << "no cursor position";

  table->DestroyNow();
  window->DestroyNow();
  list->DestroyNow();
  // The hooks and the application are locals of this test, so the former ones go back before the
  // locals disappear.
  TKVSetAppHooks(formerLinks);
  SetTKVApp(formerApp);
  area->DestroyNow();
  mapLayer->DestroyNow();
  XOMGetDispatcher()->InstallAppDispatcher([](int) { return 0; });
  XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
  GDBClose(fp);
  gView = nullptr;
  gCursor = nullptr;
}

}  // namespace
}  // namespace classlisttableactions_test
