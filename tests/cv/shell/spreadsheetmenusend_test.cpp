// The attribute window's menus chosen by a person at the X server: a
// selected record deleted with Record > Delete and the layer saved with
// Layer > Save is gone from the shapefile as ogrinfo reads it; Save is
// sensitive only while the layer is writable and changed; Cut and Paste
// are never offered on the ShapeID column, nor Field > Delete with only
// the ShapeID column highlighted; a field deleted there is gone from the
// file too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "cv/attrtables/areaneighbors.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/viewercommands.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/window.h"

// Last: it brings Xlib, whose macros clash with names of the program.
#include "../panels/onscreen.h"

namespace spreadsheetmenusend_test {

namespace {

using screenperson::Person;

YXTSSWindow* gWindow = nullptr;

// Three points named a, b and c with a count each; the layer's segment.
int WritePoints(const std::string& path) {
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POINT");
  if (!fp) return -1;
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "Points", "");
  GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "COUNT", GDB_FIELD_INTEGER, nullptr);
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    const GDBVertex at{10.0 + i, 20.0 + i, 0};
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, 1, &at);
    GDBSetValueString(layer, id, 0, names[i]);
    GDBSetValueString(layer, id, 1, "7");
  }
  const int segment = layer->nSegment;
  GDBClose(fp);
  return segment;
}

bool Sensitive(const char* menu, const char* item) {
  return screenperson::OnProgramOr(
      [&] {
        WUXParent* m = gWindow->GetMenu(menu);
        WUXElement* e = m ? m->FindElement(item) : nullptr;
        return e && e->IsSensitive() != 0;
      },
      false);
}

// The program started on an image with the three points of WritePoints
// shown in its map from the file opened in the mode, and the layer's
// attribute window open on the screen (gWindow); null on failure.
TYRNMapVectorLayer* StartOnPoints(TempDir* dir, const char* mode, std::string* pointsPath) {
  const std::string image = dir->file("scene.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 32, 32, 1, 1, "BAND");
  if (!fp) return nullptr;
  GDBClose(fp);
  *pointsPath = dir->file("points.shp");
  const int segment = WritePoints(*pointsPath);
  if (segment <= 0 || !programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", image) ||
      !programstart::ShownRGBLayer())
    return nullptr;
  TYRNMap* map = ViewerCurrentMap();
  if (!map) return nullptr;
  TYRNProject* project = dynamic_cast<TYRNProject*>(GetTKVApp()->GetProject(0));
  auto* layer =
      new TYRNMapVectorLayer(project->GetFileManager()->OpenFile(pointsPath->c_str(), mode), segment, nullptr, 0);
  map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
  if (!programstart::PumpUntil([] { return true; })) return nullptr;
  FindAction("SpreadSheet")->Invoke(layer, 0, nullptr);
  if (!programstart::PumpUntil([&] {
        gWindow = YXTSSWindow::FindForMapLayer(layer);
        return gWindow && NWTestNativeWindow(static_cast<NWHWND>(gWindow->GetNTVElement())) != 0;
      }))
    return nullptr;
  programstart::Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
  return layer;
}

TEST(SpreadsheetMenusOnX, ADeletedRecordIsGoneFromTheSavedShapefile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogrinfo (gdal-bin)";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    std::string points;
    TYRNMapVectorLayer* layer = StartOnPoints(dir, "r+", &points);
    ASSERT_NE(layer, nullptr);
    screenperson::WithPerson([&](const Person& p) {
      EXPECT_FALSE(Sensitive("LayerMI", "LM-SaveMI")) << "nothing changed yet";
      // The focus starts on the ShapeID column.
      EXPECT_FALSE(Sensitive("SS-EditMI", "CutCellsMI"));
      EXPECT_FALSE(Sensitive("SS-EditMI", "PasteCellsMI"));

      // Only the ShapeID column highlighted: nothing goes.
      screenperson::OnProgram([] {
        YXTGDBTableSS* table = gWindow->GetSpreadSheet()->GetTable();
        table->ClearColumnHighlights();
        table->ToggleColumnHighlight(0);
        gWindow->UpdateMenuSensitivity();
      });
      EXPECT_FALSE(Sensitive("FieldMI", "DeleteMI")) << "no field of the highlight could go";
      EXPECT_TRUE(Sensitive("FieldMI", "ClearSelectedMI"));

      // The user picked "b" in the view.
      screenperson::OnProgram([&] {
        GDBLayer_t* gdb = layer->GetGDBLayer();
        int id = GDBGetFirst(gdb);
        id = GDBGetNext(gdb, id);
        GDBSetLayerSelection(gdb, &id, 1);
        gWindow->UpdateMenuSensitivity();
      });
      ASSERT_TRUE(Person::WaitUntil([] { return Sensitive("RecordMI", "RecordDeleteMI"); }, std::chrono::seconds(5)));
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return gWindow; }, "Record", "Delete"));
      ASSERT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return GDBGetNumShapes(layer->GetGDBLayer()); }, -1) == 2; },
          std::chrono::seconds(10)));
      EXPECT_TRUE(Person::WaitUntil([] { return Sensitive("LayerMI", "LM-SaveMI"); }, std::chrono::seconds(5)))
          << "a changed writable layer can be saved";
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return gWindow; }, "Layer", "Save"));
      EXPECT_TRUE(Person::WaitUntil([] { return !Sensitive("LayerMI", "LM-SaveMI"); }, std::chrono::seconds(10)))
          << "saved: nothing left to save";

      // The COUNT column highlighted, Field > Delete and Yes delete it.
      screenperson::OnProgram([] {
        YXTGDBTableSS* table = gWindow->GetSpreadSheet()->GetTable();
        table->ClearColumnHighlights();
        table->ToggleColumnHighlight(2);
        gWindow->UpdateMenuSensitivity();
      });
      ASSERT_TRUE(Person::WaitUntil([] { return Sensitive("FieldMI", "DeleteMI"); }, std::chrono::seconds(5)));
      // The question holds the program until answered, out of the
      // person's reach here: Yes is given beforehand (its text is the
      // window cases').
      screenperson::OnProgram([] { gWindow->GetDisplay()->PushResponse(1); });
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return gWindow; }, "Field", "Delete"));
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return GDBGetNumFields(layer->GetGDBLayer()); }, -1) == 1; },
          std::chrono::seconds(10)));
    });
    const std::string listed = CommandOutput("ogrinfo -q -al '" + points + "'");
    EXPECT_NE(listed.find("NAME (String) = a"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("NAME (String) = b"), std::string::npos) << listed;
    EXPECT_NE(listed.find("NAME (String) = c"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("COUNT"), std::string::npos) << listed;
  });
}

// Tools > Area Neighbors... on a layer of three squares, two of them side
// by side: the dialog opens, OK runs, and the result shows in an
// attribute window of its own with the two adjacent areas selected.
TEST(SpreadsheetMenusOnX, ToolsAreaNeighborsShowsTheNeighboursInAWindowOfTheirOwn) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    const std::string image = dir->file("scene.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 32, 32, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    const std::string squares = dir->file("squares.shp");
    fp = GDBCreate(SHP_FORMAT, squares.c_str(), 512, 512, 0, 1, "POLYGON");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* areas = GDBCreateLayer(fp, "Areas", "Areas", "");
    GDBAddField(areas, "ZONE", GDB_FIELD_STRING, nullptr);
    const struct {
      double x;
      const char* zone;
    } kSquares[] = {{0, "West"}, {10, "East"}, {30, "Far"}};
    for (const auto& q : kSquares) {
      const GDBVertex ring[5] = {{q.x, 0, 0}, {q.x, 10, 0}, {q.x + 10, 10, 0}, {q.x + 10, 0, 0}, {q.x, 0, 0}};
      const int id = GDBCreateShape(areas, -1);
      GDBSetVertices(areas, id, 5, ring);
      GDBSetValueString(areas, id, 0, q.zone);
    }
    const int segment = areas->nSegment;
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", image));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    TYRNMap* map = ViewerCurrentMap();
    TYRNProject* project = dynamic_cast<TYRNProject*>(GetTKVApp()->GetProject(0));
    auto* layer =
        new TYRNMapVectorLayer(project->GetFileManager()->OpenFile(squares.c_str(), "r"), segment, nullptr, 0);
    map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
    ASSERT_TRUE(programstart::PumpUntil([] { return true; }));
    FindAction("SpreadSheet")->Invoke(layer, 0, nullptr);
    ASSERT_TRUE(programstart::PumpUntil([&] {
      gWindow = YXTSSWindow::FindForMapLayer(layer);
      return gWindow && NWTestNativeWindow(static_cast<NWHWND>(gWindow->GetNTVElement())) != 0;
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    screenperson::WithPerson([&](const Person& p) {
      EXPECT_TRUE(Sensitive("ToolsMI", "AreaNeighborsMI")) << "a layer of areas";
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return gWindow; }, "Tools", "Area Neighbors..."));
      ASSERT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return AreaNeighborsDialog::Current() != nullptr; }, false); },
          std::chrono::seconds(10)))
          << "the dialog did not open";
      NWPoint at{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            AreaNeighborsDialog* dialog = AreaNeighborsDialog::Current();
            dialog->GetSelectResultBox()->SetPressed(1, 0);
            return screenperson::ElementOnScreen(dialog->GetWindow()->FindElement("OkB"), 5, 5, &at);
          },
          false));
      p.Click(at.x, at.y);
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return AreaNeighborsDialog::Current() == nullptr; }, false); },
          std::chrono::seconds(20)))
          << "OK did not run the analysis";
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            for (const auto& shown : p.Windows())
              if (shown.title.find("AreaNeighbors") != std::string::npos) return true;
            return false;
          },
          std::chrono::seconds(20)))
          << "no attribute window of the result";
      EXPECT_EQ(screenperson::OnProgramOr([&] { return GDBGetLayerSelectionCount(layer->GetGDBLayer()); }, -1), 2);
    });
  });
}

// Record > Query By > Example... opens the query-by-example window on the
// layer; Tools > Table Joins... stays greyed while no table-join panel is
// in the program.
TEST(SpreadsheetMenusOnX, RecordQueryByExampleOpensItsWindow) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    std::string points;
    ASSERT_NE(StartOnPoints(dir, "r", &points), nullptr);
    screenperson::WithPerson([&](const Person& p) {
      EXPECT_FALSE(Sensitive("ToolsMI", "TableJoinSMI")) << "no table-join panel to open";
      ASSERT_TRUE(onscreen::ChooseFromWindowMenu(
          p, [] { return gWindow; }, "Record", std::vector<std::string>{"Query By", "Example..."}));
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            for (const auto& shown : p.Windows())
              if (shown.title.find("Query by Example") != std::string::npos) return true;
            return false;
          },
          std::chrono::seconds(20)))
          << "no query-by-example window";
    });
  });
}

}  // namespace

}  // namespace spreadsheetmenusend_test
