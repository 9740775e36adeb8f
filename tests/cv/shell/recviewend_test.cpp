// The record view from the user's side in the started program: opened with
// the "Record Viewer" command on a shapefile's selection, stepped through
// by record number, the hidden field left out, edits written to the right
// fields (read back with ogrinfo), the blink of the shape shown, the shape
// under the cursor, and one view per viewer window.
#include "cv/attrtables/yxtgdbrecview.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/fptable.h"
#include "base/low/stringlist.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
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
{"type":"Feature","properties":{"NAME":"first","CODE":1,"SECRET":"s0","AREA":1.5,"REPCODE":"@a"},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[2,0],[2,2],[0,2],[0,0]]]}},
{"type":"Feature","properties":{"NAME":"second","CODE":2,"SECRET":"s1","AREA":2.5,"REPCODE":"@b"},
 "geometry":{"type":"Polygon","coordinates":[[[3,0],[5,0],[5,2],[3,2],[3,0]]]}},
{"type":"Feature","properties":{"NAME":"third","CODE":3,"SECRET":"s2","AREA":0.123456789012345,"REPCODE":"@c"},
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

// Whether the viewer cursor lies inside the box of the layer's coordinates
// from left to right and from 0 up to top.
bool CursorIn(TYRNMapVectorLayer* layer, double left, double right, double top = 2) {
  double px = 0, py = 0, gx = 0, gy = 0;
  if (!GetTKVApp()->GetCursorPosition(&px, &py) || !layer->GetArea()->PaperToLayerGeoref(px, py, layer, &gx, &gy))
    return false;
  return gx > left && gx < right && gy > 0 && gy < top;
}

std::vector<int> gRepCodeShapes;
std::vector<std::string> gRepCodeTexts;
void RepCodeCB(XOMEvent* event) {
  auto* changed = static_cast<VLYRShapeEvent*>(event);
  gRepCodeShapes.push_back(changed->GetShapeId());
  gRepCodeTexts.push_back(changed->GetREPCode() ? changed->GetREPCode() : "");
}

// A left press on the table's cell as the pointer gives it.
bool ClickCell(YXTTable* table, int column, int row) {
  XOMRect cell(0, 0, 0, 0);
  if (!table->GetCellRect(column, row, &cell)) return false;
  auto* press = new WUXButtonPressEvent(table->GetPixmap());
  press->button = 1;
  press->x = cell.x + cell.width / 2;
  press->y = cell.y + cell.height / 2;
  table->GetPixmap()->SendEvent(press);
  Settle();
  return true;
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

// The program started on an image, with the squares written as a shapefile
// by ogr2ogr and shown for update in the viewer's area; null when that
// could not be done.
TYRNMapVectorLayer* StartOnSquares(TempDir* dir, std::string* shapes) {
  WriteFile(dir->file("squares.geojson"), kSquares);
  *shapes = dir->file("squares.shp");
  if (std::system(("ogr2ogr -q -f 'ESRI Shapefile' '" + *shapes + "' '" + dir->file("squares.geojson") + "'").c_str()))
    return nullptr;
  if (!programstart::StartOnNewImage(*dir, 10, 10, 3)) return nullptr;
  Settle();
  TYRNProject* project = ViewerProject();
  TYRNMap* map = ViewerCurrentMap();
  if (!ViewerWindow() || !project || !map) return nullptr;
  FMFileManager* files = project->GetFileManager();
  const int fileId = files->OpenFile(shapes->c_str(), "r+");
  if (fileId < 0) return nullptr;
  FILE* fp = files->FindById(fileId)->GetGDBFile();
  int segment = -1;
  for (int seg = 0; seg < 16 && segment < 0; ++seg)
    if (GDBGetLayer(fp, seg)) segment = seg;
  if (segment < 0) return nullptr;
  auto* layer = new TYRNMapVectorLayer(fileId, segment, nullptr, 0);
  map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
  layer->SetWritable(1);
  layer->SetDisplayable(1);
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return nullptr;
  GDBSetFieldHidden(gdb, GDBGetFieldIndex(gdb, "SECRET"), 1);
  GDBSetFieldFormat(gdb, GDBGetFieldIndex(gdb, "AREA"), "%.2lf");
  Settle();
  return layer;
}

// An edit typed into the value cell of the row, ended as the table ends it.
void Edit(YXTTable* table, int row, const char* text) {
  table->SetCellValues(0, row, wuxText, text, wuxEnd);
  auto* change = new YXTCellChangeEvent(table);
  change->rect = XOMRect(0, row, 1, 1);
  table->SendEvent(change);
}

void Press(YXTGDBRecView* view, const char* name) {
  WUXWindow* window = view->GetWindow();
  WUXButton* button = dynamic_cast<WUXButton*>(window->FindElement(name));
  for (int i = 0; !button && i < window->GetActionElements().GetCount(); ++i)
    if (!strcasecmp(window->GetActionElements()[i]->GetName(), name))
      button = dynamic_cast<WUXButton*>(window->GetActionElements()[i]);
  ASSERT_NE(button, nullptr) << name;
  button->Activate();
  Settle();
}

TEST(RecordViewEnd, StepsEditsAndBlinksTheSelectedShapesOfAShapefile) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogr2ogr (gdal-bin)";
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    auto* dir = new TempDir();  // the program keeps its files for the process
    std::string shapes;
    TYRNMapVectorLayer* layer = StartOnSquares(dir, &shapes);
    ASSERT_NE(layer, nullptr);
    TYRNViewWindow* viewer = ViewerWindow();
    FILE* fp = GDBLayer2fp(layer->GetGDBLayer());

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
      // The viewer cursor went into the square shown.
      const int left = 3 * (t.shown - 1);
      EXPECT_TRUE(CursorIn(layer, left, left + 2)) << "not in the square from " << left;
    }
    // Shown again, the same shape leaves the cursor where the user put it.
    double px = 0, py = 0;
    ASSERT_TRUE(layer->GetArea()->LayerGeorefToPaper(layer, 9.5, 9.0, &px, &py));
    GetTKVApp()->SetCursorPosition(px, py);
    Settle();
    view->GoLast();
    EXPECT_TRUE(CursorIn(layer, 9, 10, 10));
    view->GoFirst();
    EXPECT_TRUE(CursorIn(layer, 0, 2));
    view->GoLast();

    // The rows: the shape id and the fields not hidden, in field order.
    ASSERT_EQ(table->GetRows(), 5);
    EXPECT_EQ(Cell(table, -1, 0), "ShapeID");
    EXPECT_EQ(Cell(table, -1, 1), "NAME");
    EXPECT_EQ(Cell(table, -1, 2), "CODE");
    EXPECT_EQ(Cell(table, -1, 3), "AREA");
    EXPECT_EQ(Cell(table, -1, 4), "REPCODE");
    EXPECT_EQ(Cell(table, 0, 1), "third");

    // A larger window gives the table the room; a smaller one leaves it
    // its natural size.
    const int naturalWidth = table->GetXSize(), naturalHeight = table->GetYSize();
    view->GetWindow()->Resize(naturalWidth + 300, naturalHeight + 500);
    Settle();
    EXPECT_GT(table->GetXSize(), naturalWidth + 200);
    EXPECT_GT(table->GetYSize(), naturalHeight + 200);
    EXPECT_LE(table->GetXOff() + table->GetXSize(), view->GetWindow()->GetXSize());
    view->GetWindow()->Resize(60, 60);
    Settle();
    EXPECT_EQ(table->GetXSize(), naturalWidth);
    EXPECT_EQ(table->GetYSize(), naturalHeight);

    // Edits go to the field of their row, on disk as another reader sees it.
    Edit(table, 1, "edited");
    Edit(table, 2, "42");
    GDBSync(fp);
    const std::string info = Output("ogrinfo -q -al -fid 2 '" + shapes + "'");
    EXPECT_NE(info.find("NAME (String) = edited"), std::string::npos) << info;
    EXPECT_NE(info.find("CODE (Integer"), std::string::npos) << info;
    EXPECT_NE(info.find(") = 42"), std::string::npos) << info;
    EXPECT_NE(info.find("SECRET (String) = s2"), std::string::npos) << info;
    // A field left alone keeps every digit, whatever its cell shows.
    EXPECT_NE(info.find(") = 0.123456789012345"), std::string::npos) << info;
    EXPECT_FALSE(view->IsModified());
    // A new representation code is told to the map layer for its shape,
    // with the code it had, before it is written.
    layer->AddCallback(VLYRREPCodeModifiedEvent::Code, RepCodeCB, EvImmediate, nullptr, nullptr);
    Edit(table, 4, "@z");
    EXPECT_EQ(gRepCodeShapes, std::vector<int>{2});
    EXPECT_EQ(gRepCodeTexts, std::vector<std::string>{"@c"});
    GDBSync(fp);
    EXPECT_NE(Output("ogrinfo -q -al -fid 2 '" + shapes + "'").find("REPCODE (String) = @z"), std::string::npos);
    layer->RemoveCallback(VLYRREPCodeModifiedEvent::Code, RepCodeCB, EvImmediate, nullptr, nullptr);

    // A value clicked opens its field's valid values, the cell's own
    // chosen; a pick is written like a typed edit, a second click closes.
    GDBInfo_s* driver = GDBGetFormatInfo(GDBTestOpen(shapes.c_str()));
    ASSERT_NE(driver, nullptr);
    const auto formerValues = driver->GetValidFieldValues;
    driver->GetValidFieldValues = [](GDBLayer_t* of, int field) -> StringList {
      if (field != GDBGetFieldIndex(of, "NAME")) return nullptr;
      StringList values = nullptr;
      for (const char* v : {"first", "second", "EDITED"}) values = AddStringToList(values, v);
      return values;
    };
    EXPECT_TRUE(ClickCell(table, 0, 1));
    WUXWindow* values = view->GetValueWindow();
    ASSERT_NE(values, nullptr);
    auto* list = dynamic_cast<WUXList*>(values->FindElement("ValueList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelection(), 2);
    const XOMColor* heading = static_cast<const XOMColor*>(table->GetCellValue(-1, 1, wuxBackground));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(*heading, XOMColor(255, 255, 0)) << "the clicked row's heading is not marked";
    EXPECT_TRUE(ClickCell(table, 0, 1));
    EXPECT_EQ(view->GetValueWindow(), nullptr);
    EXPECT_TRUE(ClickCell(table, 0, 2));
    EXPECT_EQ(view->GetValueWindow(), nullptr) << "CODE has no valid values";
    EXPECT_TRUE(ClickCell(table, 0, 1));
    ASSERT_NE(view->GetValueWindow(), nullptr);
    static_cast<WUXList*>(view->GetValueWindow()->FindElement("ValueList"))->SetSelection(1, 1, 0);
    Settle();
    EXPECT_EQ(view->GetValueWindow(), nullptr);
    EXPECT_EQ(Cell(table, 0, 1), "second");
    GDBSync(fp);
    EXPECT_NE(Output("ogrinfo -q -al -fid 2 '" + shapes + "'").find("NAME (String) = second"), std::string::npos);
    driver->GetValidFieldValues = formerValues;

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
    ASSERT_TRUE(layer->GetArea()->LayerGeorefToPaper(layer, 4.0, 1.0, &px, &py));
    GetTKVApp()->SetCursorPosition(px, py);
    Settle();
    EXPECT_EQ(view->GetCount(), 1);
    EXPECT_EQ(Cell(table, 0, 0), "1");
    EXPECT_EQ(Cell(table, 0, 1), "second");
    EXPECT_EQ(Sensitivity(view), "00000");

    // Close takes the view away from its viewer window.
    Press(view, "CloseB");
    EXPECT_EQ(YXTGDBRecView::Find(viewer), nullptr);
  });
}

std::vector<std::string> gAsked;
int gAnswer = 0;
int Answer(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = std::string(title ? title : "") + "|";
  for (char** line = lines; line && *line; ++line) text += *line;
  gAsked.push_back(text);
  return gAnswer;
}

std::string NameOnDisk(const std::string& shapes, int fid) {
  const std::string info = Output("ogrinfo -q -al -fid " + std::to_string(fid) + " '" + shapes + "'");
  const size_t at = info.find("NAME (String) = ");
  return at == std::string::npos ? "" : info.substr(at + 16, info.find('\n', at) - at - 16);
}

// A source of the database format keeps edits until Save, and asks before
// an edited record is left.
TEST(RecordViewEnd, AnEditedDatabaseRecordIsKeptUntilSavedOrAnswered) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogr2ogr (gdal-bin)";
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    auto* dir = new TempDir();  // the program keeps its files for the process
    std::string shapes;
    TYRNMapVectorLayer* layer = StartOnSquares(dir, &shapes);
    ASSERT_NE(layer, nullptr);
    FILE* fp = GDBLayer2fp(layer->GetGDBLayer());
    WUXSetDialogShower(Answer);
    // The view takes the shapefile for a database source while it opens.
    const std::string name = fp2filename(fp);
    const int format = fp2type(fp);
    fpRealloc(fp, name.c_str(), 160);
    Invoke("Record Viewer");
    fpRealloc(fp, name.c_str(), format);
    YXTGDBRecView* view = YXTGDBRecView::Find(ViewerWindow());
    ASSERT_NE(view, nullptr);
    Select(layer, {0, 1, 2});
    Element(view, "AADReporton|AADReportonRM")->SetSelection(1, 1, 0);
    Settle();
    ASSERT_EQ(view->GetCurrent(), 1);
    YXTTable* table = view->GetTable();

    // No: the edit is dropped with the record.
    Edit(table, 1, "dropped");
    EXPECT_TRUE(view->IsModified());
    GDBSync(fp);
    EXPECT_EQ(NameOnDisk(shapes, 0), "first");
    gAnswer = 0;
    Press(view, "GotoNextRecordBBD");
    ASSERT_EQ(gAsked.size(), 1u);
    EXPECT_EQ(gAsked[0], "Save Confirm|Do you want to save the changes?");
    EXPECT_EQ(view->GetCurrent(), 2);
    EXPECT_FALSE(view->IsModified());
    // Yes: saved before the move.
    Edit(table, 1, "kept");
    gAnswer = 1;
    Press(view, "GotoLastRecordBBD");
    EXPECT_EQ(gAsked.size(), 2u);
    EXPECT_EQ(view->GetCurrent(), 3);
    // Save writes at once; an unedited record moves on without a question.
    Edit(table, 1, "saved");
    Press(view, "SaveB");
    EXPECT_FALSE(view->IsModified());
    Press(view, "GotoFirstRecordBBD");
    EXPECT_EQ(gAsked.size(), 2u);
    GDBSync(fp);
    EXPECT_EQ(NameOnDisk(shapes, 0), "first");
    EXPECT_EQ(NameOnDisk(shapes, 1), "kept");
    EXPECT_EQ(NameOnDisk(shapes, 2), "saved");
    WUXSetDialogShower(nullptr);

    // Its window taken away from under it, the view goes too, and the
    // command opens a new one.
    view->GetWindow()->DestroyNow();
    Settle();
    EXPECT_EQ(YXTGDBRecView::Find(ViewerWindow()), nullptr);
    Invoke("Record Viewer");
    EXPECT_NE(YXTGDBRecView::Find(ViewerWindow()), nullptr);
  });
}

}  // namespace

}  // namespace recviewend_test

namespace recviewend_test {
namespace {

// A right press on the table's cell as the pointer gives it.
void RightPress(YXTTable* table, int row) {
  XOMRect cell(0, 0, 0, 0);
  ASSERT_TRUE(table->GetCellRect(0, row, &cell));
  auto* press = new WUXButtonPressEvent(table->GetPixmap());
  press->button = 3;
  press->x = cell.x + cell.width / 2;
  press->y = cell.y + cell.height / 2;
  table->GetPixmap()->SendEvent(press);
  Settle();
}

int RowOf(YXTTable* table, const char* heading) {
  for (int r = 0; r < table->GetRows(); ++r)
    if (const auto* text = static_cast<const char*>(table->GetCellValue(-1, r, wuxText));
        text && !strcmp(text, heading))
      return r;
  return -1;
}

// A database source's right button offers "File View" and "View Image";
// the image entry answers only on an image row. File View gives a
// document to the desktop's opener (a stand-in records what it was given)
// and leaves a data set alone; View Image opens the row's image in the
// project.
TEST(RecordViewEnd, ADatabaseRecordOpensTheFilesAndImagesItNames) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ogr2ogr (gdal-bin)";
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    auto* dir = new TempDir();  // the program keeps its files for the process
    const std::string bin = dir->file("bin");
    ASSERT_EQ(std::system(("mkdir -p '" + bin + "'").c_str()), 0);
    const std::string opened = dir->file("opened.txt");
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
    ASSERT_EQ(std::system(("chmod +x '" + bin + "/xdg-open'").c_str()), 0);
    setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
    const std::string notes = dir->file("notes.txt");
    WriteFile(notes, "some notes\n");

    std::string shapes;
    TYRNMapVectorLayer* layer = StartOnSquares(dir, &shapes);
    ASSERT_NE(layer, nullptr);
    const std::string image = dir->file("photo.zyq");
    {
      FILE* made = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 4, 4, 1, 1, "BAND");
      ASSERT_NE(made, nullptr);
      GDBClose(made);
    }
    GDBLayer_t* gdb = layer->GetGDBLayer();
    ASSERT_GE(GDBAddField(gdb, "DOC", GDB_FIELD_STRING, nullptr), 0);
    ASSERT_GE(GDBAddField(gdb, "IMAGE", GDB_FIELD_STRING, nullptr), 0);
    GDBSetValueString(gdb, 0, GDBGetFieldIndex(gdb, "DOC"), notes.c_str());
    GDBSetValueString(gdb, 1, GDBGetFieldIndex(gdb, "DOC"), shapes.c_str());
    GDBSetValueString(gdb, 0, GDBGetFieldIndex(gdb, "IMAGE"), image.c_str());
    FILE* fp = GDBLayer2fp(gdb);
    const std::string name = fp2filename(fp);
    const int format = fp2type(fp);
    fpRealloc(fp, name.c_str(), 160);
    Invoke("Record Viewer");
    fpRealloc(fp, name.c_str(), format);
    YXTGDBRecView* view = YXTGDBRecView::Find(ViewerWindow());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetPopupMenu(), nullptr);
    EXPECT_STREQ(view->GetPopupMenu()->GetName(), "RecordPopupMenu");
    EXPECT_STREQ(view->GetPopupMenu()->FindElement("SRVFileViewMI")->GetText(), "File View");
    EXPECT_STREQ(view->GetImageViewItem()->GetText(), "View Image");
    EXPECT_FALSE(view->GetImageViewItem()->IsSensitive());
    Select(layer, {0, 1});
    Element(view, "AADReporton|AADReportonRM")->SetSelection(1, 1, 0);
    Settle();
    ASSERT_EQ(view->GetCurrent(), 1);
    YXTTable* table = view->GetTable();
    // Tall enough that every row is on the screen.
    table->Resize(table->GetXSize(), 400);
    Settle();
    const int doc = RowOf(table, "DOC"), picture = RowOf(table, "IMAGE");
    ASSERT_GE(doc, 0);
    ASSERT_GE(picture, 0);

    RightPress(table, doc);
    EXPECT_FALSE(view->GetImageViewItem()->IsSensitive()) << "not an image row";
    view->FileView();
    EXPECT_TRUE(PumpUntil([&] { return ReadFile(opened) == notes + "\n"; })) << ReadFile(opened);

    RightPress(table, picture);
    EXPECT_TRUE(view->GetImageViewItem()->IsSensitive());
    FMFileManager* files = ViewerProject()->GetFileManager();
    EXPECT_EQ(files->FindByName(image.c_str()), nullptr);
    view->ImageView();
    Settle();
    EXPECT_NE(files->FindByName(image.c_str()), nullptr) << "the image is opened in the project";

    // The next record names the shapefile itself: a data set is left alone.
    view->GoNext();
    ASSERT_EQ(view->GetCurrent(), 2);
    RightPress(table, RowOf(table, "DOC"));
    view->FileView();
    Settle();
    usleep(300000);
    EXPECT_EQ(ReadFile(opened), notes + "\n");
  });
}

}  // namespace
}  // namespace recviewend_test
