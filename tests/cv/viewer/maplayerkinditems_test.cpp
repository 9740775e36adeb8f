/*
 * Runs the whole program in a fresh process on a small grey image, adds a bitmap, a PCT, a vector
 * and a thematic layer beside it, and checks the rows the maps tree makes for them. Each test
 * first builds a Scene and asserts that its Start succeeded, then finds rows through Row by the
 * object they stand for. From there the tests do what the tree would do: build a row's pop-up and
 * send an entry a select event, or ask one row whether another may be linked to it. Settle is
 * called after such changes and before their results are read.
 */
#include "cv/viewer/maplayerkinditems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "cv/classification/metalayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxttree.h"

namespace maplayerkinditems_test {

namespace {

// Looks the row up afresh on each call, in tree 0 of the viewer's project view. A missing view,
// tree or root gives null just as a missing row does, so callers assert the result before using
// it.
GenericItem* Row(const TYRNObject* object) {
  TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
  YXTTree* tree = view ? view->GetTree(0) : nullptr;
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  return root ? root->FindItemFor(object) : nullptr;
}

// The program on a grey image, with a second file's layers of each family
// in its area.
struct Scene {
  TempDir dir;
  TYRNMapRGBLayer* grey = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMap* map = nullptr;
  // The tests pick layers by position, 2 for the vector and 3 for the thematic one, so the order
  // here and in Start must stay the same.
  std::vector<TYRNMapLayer*> layers;  // bitmap, PCT, vector, thematic

  // Stops with false at the first step that fails, leaving the later members null or the list
  // short. A test must therefore assert the result before it touches grey, map or layers.
  bool Start() {
    unsetenv("DISPLAY");
    grey = programstart::StartOnNewImage(dir, 8, 8, 1);
    if (!grey) return false;
    area = grey->GetArea();
    map = grey->GetMap();
    TYRNProject* project = grey->GetProject();
    const std::string path = dir.file("second.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    if (!fp) return false;
    const int vector = GDBSegCreate(fp, "ROADS", "Roads", GDB_SEG_VECTOR);
    const int bitmap = GDBSegCreate(fp, "MASK", "Mask", GDB_SEG_BITMAP);
    // The segments are made through this handle, which is closed before the file manager opens the
    // same path for itself. Only the segment numbers are carried over to the layers made below.
    GDBClose(fp);
    FMFileManager* files = project->GetFileManager();
    const int id = files->OpenFile(path.c_str(), "r+");
    FILE* second = id >= 0 ? files->GetFileHandle(id) : nullptr;
    if (!second) return false;
    TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(project);
    // The braced list is evaluated whole before the first pass, so all four layers are made before
    // any is checked for null. The thematic layer is made directly, without a handle of the second
    // file.
    for (TYRNMapLayer* layer :
         {factory->CreateBitmapLayer(second, bitmap), factory->CreatePCTLayer(second, 1, 3),
          factory->CreateVectorLayer(second, vector), static_cast<TYRNMapLayer*>(new TYRNMapThematicLayer())}) {
      if (!layer) return false;
      map->AddLayer(layer, area, 0, 1, 0);
      layers.push_back(layer);
    }
    programstart::Settle();
    return true;
  }
};

TEST(MapLayerKindItems, EachFamilysRowHasItsKindAndMenuAndInAMetaLayerOnlyTheThematicOneKeepsAMenu) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    // The grey layer goes first and the others follow in Scene's order, so all[i] belongs to
    // expected[i]: 0 is RGB, 1 bitmap, 2 PCT, 3 vector and 4 thematic. A family added to one list
    // needs its place in the other.
    std::vector<TYRNMapLayer*> all = {scene.grey};
    all.insert(all.end(), scene.layers.begin(), scene.layers.end());
    const struct {
      const char* itemClass;
      int kind;
      // The bitmap row has a class and kind of its own but shares the RGB row's menu.
      const char* menu;
    } expected[] = {{"TYRNMapRGBLayerTI", 7, "RGBPopupMenu"},
                    {"TYRNMapBitmapLayerTI", 10, "RGBPopupMenu"},
                    {"TYRNMapPCTLayerTI", 8, "PCTPopupMenu"},
                    {"TYRNMapVectorLayerTI", 11, "VectorPopupMenu"},
                    {"TYRNMapThematicLayerTI", 9, "ThematicPopupMenu"}};
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(expected[i].itemClass);
      GenericItem* row = Row(all[i]);
      ASSERT_NE(row, nullptr);
      EXPECT_STREQ(row->GetClassName(), expected[i].itemClass);
      EXPECT_EQ(row->GetKind(), expected[i].kind);
      // The pop-up is read only after it has been built, and a new build is asked for whenever the
      // layer's state has changed.
      row->BuildPopupMenu();
      ASSERT_NE(row->GetPopupMenu(), nullptr);
      EXPECT_STREQ(row->GetPopupMenu()->GetName(), expected[i].menu);
      EXPECT_NE(row->GetPopupMenu()->GetChildren().Find("PropertiesPI"), nullptr);
    }

    // Members of a meta layer are shown in its row anew.
    new TYRNClassMetaLayer(scene.area, "Classes", 1, 1);
    // Each layer joins by the meta layer's name, so the name given here has to match the one the
    // meta layer was created with. GetMetaLayer is checked below to see that the match was made.
    for (TYRNMapLayer* layer : all) layer->SetMetaLayerName("Classes", layer->GetDescription());
    programstart::Settle();
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(expected[i].itemClass);
      ASSERT_NE(all[i]->GetMetaLayer(), nullptr);
      // The rows are searched for again, because the pointers from the first loop may not outlast
      // the regrouping.
      GenericItem* row = Row(all[i]);
      ASSERT_NE(row, nullptr);
      EXPECT_STREQ(row->GetClassName(), expected[i].itemClass);
      row->BuildPopupMenu();
      // Kind 9 is the thematic row, so the right side is true for i = 4 alone. The other four must
      // have no pop-up even though the same layers' rows had one in the first loop.
      EXPECT_EQ(row->GetPopupMenu() != nullptr, expected[i].kind == 9) << "a member's row shows a menu";
    }
  });
}

TEST(MapLayerKindItems, TheColourEntriesOfAVectorRowColourTheLayer) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* vector = scene.layers[2];
    GenericItem* row = Row(vector);
    ASSERT_NE(row, nullptr);
    for (const char* entry : {"PopupColor3", "PopupColor7"}) {
      SCOPED_TRACE(entry);
      row->BuildPopupMenu();
      // PopupColor1 is the submenu that holds the colour entries, not a colour to choose, hence
      // the cast to a parent before looking for the entry inside it.
      auto* colours = dynamic_cast<WUXParent*>(row->GetPopupMenu()->GetChildren().Find("PopupColor1"));
      ASSERT_NE(colours, nullptr);
      WUXElement* chosen = colours->GetChildren().Find(entry);
      ASSERT_NE(chosen, nullptr);
      ASSERT_TRUE(chosen->IsSensitive());
      chosen->SendEvent(new WUXSelectEvent);
      programstart::Settle();
      unsigned char r = 0, g = 0, b = 0;
      ASSERT_NE(vector->GetColor(), nullptr);
      vector->GetColor()->GetRGBColor(&r, &g, &b);
      XOMColor wanted;
      wanted.SetByName(std::string(entry) == "PopupColor3" ? "Blue" : "Yellow");
      // The three channels are widened to int and compared as one list, so a failure shows the
      // whole colour as numbers.
      EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({wanted.GetRed(), wanted.GetGreen(), wanted.GetBlue()}));
    }
  });
}

TEST(MapLayerKindItems, SelectAllAndUnselectAllOfAVectorRowSelectEveryShapeOrNone) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* vector = scene.layers[2];
    GDBLayer_t* shapes = vector->GetGDBLayer();
    ASSERT_NE(shapes, nullptr);
    // Three shapes give the selection a count that can be told from none and from one.
    for (int i = 0; i < 3; ++i) ASSERT_GE(GDBCreateShape(shapes, -1), 0);
    GenericItem* row = Row(vector);
    ASSERT_NE(row, nullptr);
    // Gives one string for every outcome: "missing", "greyed", or the number of selected shapes
    // after the entry was chosen, such as "3". The menu is rebuilt on each call so that the
    // entry's sensitivity reflects the layer as it is now.
    auto press = [&](const char* entry) {
      row->BuildPopupMenu();
      WUXElement* chosen = row->GetPopupMenu()->GetChildren().Find(entry);
      if (!chosen) return std::string("missing");
      if (!chosen->IsSensitive()) return std::string("greyed");
      chosen->SendEvent(new WUXSelectEvent);
      programstart::Settle();
      return std::to_string(GDBGetLayerSelectionCount(shapes));
    };
    EXPECT_EQ(press("PopupSelectAll"), "3");
    EXPECT_EQ(press("PopupUnselectAll"), "0");
    // A layer that cannot be selected greys the entry. The press then returns before sending an
    // event, so the count stays at the 0 left by the step before.
    vector->SetSelectable(0);
    EXPECT_EQ(press("PopupSelectAll"), "greyed");
    EXPECT_EQ(GDBGetLayerSelectionCount(shapes), 0);
  });
}

TEST(MapLayerKindItems, AStyleTableDraggedOverAVectorRowLinksItOnlyWhenDropped) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    auto* vector = scene.layers[2];
    // The first argument tells the two tables apart: the one made with 1 suits the vector layer,
    // the one made with 0 suits the RGB and thematic layers.
    auto* table = new RST(1, "Styles", 0);
    scene.map->AddRST(table);
    auto* raster = new RST(0, "Classes", 0);
    scene.map->AddRST(raster);
    programstart::Settle();
    GenericItem* vectorRow = Row(vector);
    GenericItem* tableRow = Row(table);
    GenericItem* rasterRow = Row(raster);
    ASSERT_TRUE(vectorRow && tableRow && rasterRow);
    ASSERT_EQ(tableRow->GetKind(), 5);
    // Remembered because the questions below are those asked while dragging, and asking must not
    // change the layer's table.
    RSTAbstract* before = vector->GetRST(0);

    EXPECT_TRUE(vectorRow->IsValidLink(tableRow));
    EXPECT_FALSE(vectorRow->IsValidLink(rasterRow)) << "a raster table offered to a vector layer";
    EXPECT_FALSE(Row(scene.layers[0])->IsValidLink(rasterRow)) << "a bitmap takes no table";
    EXPECT_TRUE(Row(scene.layers[3])->IsValidLink(rasterRow));
    EXPECT_TRUE(Row(scene.grey)->IsValidLink(rasterRow));
    EXPECT_EQ(vector->GetRST(0), before) << "the drag changed the layer's table";

    // The roles are reversed here: IsValidLink is asked of the row under the pointer, while
    // ActionWhenLinked is called on the dragged row with the target as its argument.
    tableRow->ActionWhenLinked(vectorRow);
    programstart::Settle();
    EXPECT_EQ(vector->GetRST(0), table);
  });
}

}  // namespace

}  // namespace maplayerkinditems_test
