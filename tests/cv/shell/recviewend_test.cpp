// The record view from the user's side in the started program: opened with
// the "Record Viewer" command on a shapefile's selection, stepped through
// by record number, the hidden field left out, edits written to the right
// fields (read back with ogrinfo), the blink of the shape shown, the shape
// under the cursor, and one view per viewer window.
#include "cv/attrtables/yxtgdbrecview.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace recviewend_test {

namespace {

using programstart::PumpUntil;
using programstart::Settle;

// Three squares side by side; SECRET is hidden before the view opens, AREA
// holds more digits than its display format shows.
const char kSquares[] = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"first","CODE":1,"SECRET":"s0","AREA":1.5},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[2,0],[2,2],[0,2],[0,0]]]}},
{"type":"Feature","properties":{"NAME":"second","CODE":2,"SECRET":"s1","AREA":2.5},
 "geometry":{"type":"Polygon","coordinates":[[[3,0],[5,0],[5,2],[3,2],[3,0]]]}},
{"type":"Feature","properties":{"NAME":"third","CODE":3,"SECRET":"s2","AREA":0.123456789012345},
 "geometry":{"type":"Polygon","coordinates":[[[6,0],[8,0],[8,2],[6,2],[6,0]]]}}]})";

void Invoke(const char* name) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  ASSERT_TRUE(action->IsSensitiveFor(nullptr)) << name << " is greyed";
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
  Settle();
}

WUXElement* Element(YXTGDBRecView* view, const char* name) {
  return view && view->GetWindow() ? view->GetWindow()->FindElement(name) : nullptr;
}

std::string Text(YXTGDBRecView* view, const char* name) {
  WUXElement* element = Element(view, name);
  return element && element->GetText() ? element->GetText() : "";
}

// Which of first, previous, next, last and the record number answer.
std::string Sensitivity(YXTGDBRecView* view) {
  std::string s;
  for (const char* name :
       {"GotoFirstRecordBBD", "GotoPreviousRecordBBD", "GotoNextRecordBBD", "GotoLastRecordBBD", "SRVCurrRecTF"}) {
    WUXElement* element = Element(view, name);
    s += element ? (element->IsSensitive() ? "1" : "0") : "?";
  }
  return s;
}

std::string Cell(YXTTable* table, int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

void Select(TYRNMapVectorLayer* layer, std::vector<int> ids) {
  layer->SetSelection(ids.data(), static_cast<int>(ids.size()));
  layer->GetMap()->SendEvent(new MAPSelectionChangedEvent(layer->GetMap()));
  Settle();
}

// Milliseconds that showing the first record took.
double TimedFirst(YXTGDBRecView* view) {
  const auto start = std::chrono::steady_clock::now();
  view->GoFirst();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char line[4096];
  while (pipe && std::fgets(line, sizeof line, pipe)) out += line;
  if (pipe) pclose(pipe);
  return out;
}

TEST(RecordViewEnd, StepsEditsAndBlinksTheSelectedShapesOfAShapefile) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogr2ogr (gdal-bin)";
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    auto* dir = new TempDir();  // the program keeps its files for the process
    WriteFile(dir->file("squares.geojson"), kSquares);
    const std::string shapes = dir->file("squares.shp");
    ASSERT_EQ(
        std::system(("ogr2ogr -q -f 'ESRI Shapefile' '" + shapes + "' '" + dir->file("squares.geojson") + "'").c_str()),
        0);
    TYRNMapRGBLayer* image = programstart::StartOnNewImage(*dir, 10, 10, 3);
    ASSERT_NE(image, nullptr);
    Settle();
    TYRNViewWindow* viewer = ViewerWindow();
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    ASSERT_TRUE(viewer && project && map);

    // The shapefile shown for update in the viewer's area.
    FMFileManager* files = project->GetFileManager();
    const int fileId = files->OpenFile(shapes.c_str(), "r+");
    ASSERT_GE(fileId, 0);
    FILE* fp = files->FindById(fileId)->GetGDBFile();
    int segment = -1;
    for (int seg = 0; seg < 16 && segment < 0; ++seg)
      if (GDBGetLayer(fp, seg)) segment = seg;
    ASSERT_GE(segment, 0);
    auto* layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
    map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
    layer->SetWritable(1);
    layer->SetDisplayable(1);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);
    GDBSetFieldHidden(gdb, GDBGetFieldIndex(gdb, "SECRET"), 1);
    GDBSetFieldFormat(gdb, GDBGetFieldIndex(gdb, "AREA"), "%.2lf");
    Settle();

    // From the Tools menu's command; a second time pops the same view up.
    Invoke("Record Viewer");
    YXTGDBRecView* view = YXTGDBRecView::Find(viewer);
    ASSERT_NE(view, nullptr);
    Invoke("Record Viewer");
    EXPECT_EQ(YXTGDBRecView::Find(viewer), view);
    EXPECT_EQ(viewer->GetChildCount("YXTGDBRecView", nullptr), 1);
    EXPECT_EQ(view->GetWindow()->GetText() ? std::string(view->GetWindow()->GetText()) : "", "Information Report");

    // "Selected shapes": one record leaves nothing to step to.
    Select(layer, {1});
    Element(view, "AADReporton|AADReportonRM")->SetSelection(1, 1, 0);
    Settle();
    EXPECT_EQ(view->GetCount(), 1);
    EXPECT_EQ(Text(view, "SRVNumRecLabel"), "1");
    EXPECT_EQ(Sensitivity(view), "00000");
    YXTTable* table = view->GetTable();
    EXPECT_EQ(Cell(table, 0, 0), "1");

    // Three records, stepped to by number.
    Select(layer, {0, 1, 2});
    EXPECT_EQ(view->GetCount(), 3);
    EXPECT_EQ(view->GetCurrent(), 1);
    EXPECT_EQ(Sensitivity(view), "00111");
    struct Typed {
      const char* text;
      int shown;
      const char* sensitive;
    } const typed[] = {{"2", 2, "11111"},  {"0", 1, "00111"}, {"-4", 1, "00111"},
                       {"99", 3, "11001"}, {"", 3, "11001"},  {"3", 3, "11001"}};
    for (const Typed& t : typed) {
      SCOPED_TRACE(t.text);
      Element(view, "SRVCurrRecTF")->SetText(t.text, 1);
      Settle();
      EXPECT_EQ(view->GetCurrent(), t.shown);
      EXPECT_EQ(Cell(table, 0, 0), std::to_string(t.shown - 1));
      EXPECT_EQ(Sensitivity(view), t.sensitive);
    }

    // The rows: the shape id and the fields not hidden, in field order.
    ASSERT_EQ(table->GetRows(), 4);
    EXPECT_EQ(Cell(table, -1, 0), "ShapeID");
    EXPECT_EQ(Cell(table, -1, 1), "NAME");
    EXPECT_EQ(Cell(table, -1, 2), "CODE");
    EXPECT_EQ(Cell(table, -1, 3), "AREA");
    EXPECT_EQ(Cell(table, 0, 1), "third");

    // Edits go to the field of their row, on disk as another reader sees it.
    auto edit = [&](int row, const char* text) {
      table->SetCellValues(0, row, wuxText, text, wuxEnd);
      auto* change = new YXTCellChangeEvent(table);
      change->rect = XOMRect(0, row, 1, 1);
      table->SendEvent(change);
    };
    edit(1, "edited");
    edit(2, "42");
    GDBSync(fp);
    const std::string info = Output("ogrinfo -q -al -fid 2 '" + shapes + "'");
    EXPECT_NE(info.find("NAME (String) = edited"), std::string::npos) << info;
    EXPECT_NE(info.find("CODE (Integer"), std::string::npos) << info;
    EXPECT_NE(info.find(") = 42"), std::string::npos) << info;
    EXPECT_NE(info.find("SECRET (String) = s2"), std::string::npos) << info;
    // A field left alone keeps every digit, whatever its cell shows.
    EXPECT_NE(info.find(") = 0.123456789012345"), std::string::npos) << info;
    EXPECT_FALSE(view->IsModified());

    // The shape shown blinks once; shown again at once it does not, a
    // third time it does again. A blink holds the view for 180 ms.
    const double first = TimedFirst(view);
    const double second = TimedFirst(view);
    const double third = TimedFirst(view);
    EXPECT_GE(first, 180.0);
    EXPECT_LT(second, 180.0);
    EXPECT_GE(third, 180.0);

    // Under the cursor: the square the cursor rests in.
    Element(view, "AADReporton|AADReportonRM")->SetSelection(0, 1, 0);
    Settle();
    double px = 0, py = 0;
    ASSERT_TRUE(layer->GetArea()->LayerGeorefToPaper(layer, 4.0, 1.0, &px, &py));
    GetTKVApp()->SetCursorPosition(px, py);
    Settle();
    EXPECT_EQ(view->GetCount(), 1);
    EXPECT_EQ(Cell(table, 0, 0), "1");
    EXPECT_EQ(Cell(table, 0, 1), "second");
    EXPECT_EQ(Sensitivity(view), "00000");

    // Close takes the view away from its viewer window.
    WUXWindow* window = view->GetWindow();
    WUXButton* close = nullptr;
    for (int i = 0; i < window->GetActionElements().GetCount(); ++i)
      if (!strcasecmp(window->GetActionElements()[i]->GetName(), "CloseB"))
        close = dynamic_cast<WUXButton*>(window->GetActionElements()[i]);
    ASSERT_NE(close, nullptr);
    close->Activate();
    Settle();
    EXPECT_EQ(YXTGDBRecView::Find(viewer), nullptr);
  });
}

}  // namespace

}  // namespace recviewend_test
