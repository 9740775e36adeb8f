// The attribute window from the user's side: the program started on a
// native file, "SpreadSheet" chosen for the file's vector layer in the maps
// tree, the grid filling the window with the field's name in its heading
// row and the record's value drawn, also after the window is resized, one
// cell edited, the project closed with Yes to saving the layer;
// the file read again holds the new value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "cv/attrtables/ssstatusbar.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxtevents.h"

namespace spreadsheetend_test {

namespace {

// The layer questions as the user answers them: Yes, and what was asked.
std::vector<std::string> gAsked;
int AnswerYes(YXTCustomDialog* dialog) {
  WUXLabel* label = dialog->GetMessageLabel();
  gAsked.push_back(label && label->GetText() ? label->GetText() : "");
  dialog->RequestDeferredDelete();
  return 1;
}

// The NAME of the file's first shape, read through the data access layer.
std::string StoredName(const std::string& path, int segment) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return "<not readable>";
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  const char* value = layer ? GDBGetValueString(layer, GDBGetFirst(layer), 0) : nullptr;
  const std::string name = value ? value : "<none>";
  GDBClose(fp);
  return name;
}

// The "No" button of the project's save question, once it shows.
WUXElement* ProjectQuestionNo() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  const WUXArray& children = display->GetChildren();
  for (int i = children.GetCount() - 1; i >= 0; --i)
    if (auto* window = dynamic_cast<WUXWindow*>(children[i])) {
      const WUXArray& buttons = window->GetActionElements();
      if (buttons.GetCount() != 3) continue;
      auto* no = static_cast<WUXElement*>(buttons[1]);
      if (no->GetName() && std::strcmp(no->GetName(), "2B") == 0) return no;
    }
  return nullptr;
}

// The width of the dark (text) pixels the grid's pixmap shows inside a
// cell, its border left out (0: none); row -1 is the heading row.
int InkWidthInCell(YXTGDBTableSS* table, int column, int row) {
  int left = table->ShowsRowHeadings() ? table->GetCellWidth(-1) : 0;
  for (int c = table->GetStartX(); c < column; ++c) left += table->GetCellWidth(c);
  int top = 0;
  if (row >= 0) top = table->ShowsColumnHeadings() ? table->GetCellHeight(-1) : 0;
  for (int r = 0; r < row; ++r) top += table->GetCellHeight(r);
  auto* hwnd = static_cast<NWHWND>(table->GetPixmap()->GetNTVElement());
  int first = -1, last = -1;
  for (int y = top + 2; y < top + table->GetCellHeight(row) - 2; ++y)
    for (int x = left + 2; x < left + table->GetCellWidth(column) - 2; ++x) {
      const uint32_t p = NWTestWindowPixel(hwnd, x, y);
      if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) >= 3 * 96) continue;
      if (first == -1 || x < first) first = x;
      last = std::max(last, x);
    }
  return first == -1 ? 0 : last - first + 1;
}

// The width the grid's font gives a text.
int TextWidth(YXTGDBTableSS* table, const char* text) {
  int width = 0, height = 0;
  WUXStringSize(table, text, &width, &height, -1);
  return width;
}

// The grid takes the spreadsheet's room above the status bar, and the
// spreadsheet the window's centre below the tool-button bar.
void ExpectGridFillsWindow(YXTSSWindow* window) {
  YXTSpreadSheet* sheet = window->GetSpreadSheet();
  YXTGDBTableSS* table = sheet->GetTable();
  WUXArea* centre = window->GetCenterArea();
  EXPECT_EQ(centre->GetXSize(), window->GetClientXSize());
  EXPECT_EQ(centre->GetYOff() + centre->GetYSize(), window->GetClientYSize());
  EXPECT_EQ(sheet->GetXSize(), centre->GetXSize());
  EXPECT_EQ(sheet->GetYSize(), centre->GetYSize());
  EXPECT_EQ(table->GetXSize(), sheet->GetXSize());
  const int bar = sheet->GetStatusBar() && sheet->GetStatusBar()->IsVisible() ? sheet->GetStatusBar()->GetYSize() : 0;
  EXPECT_EQ(table->GetYOff() + table->GetYSize(), sheet->GetYSize() - bar);
  // The status bar, a child of the window, runs along its bottom edge.
  if (WUXElement* status = sheet->GetStatusBar(); status && status->IsVisible()) {
    EXPECT_EQ(status->GetXOff(), 0);
    EXPECT_EQ(status->GetXSize(), window->GetClientXSize());
    EXPECT_EQ(status->GetYOff() + status->GetYSize(), window->GetClientYSize());
  }
  EXPECT_GE(table->GetPixmap()->GetXSize(), table->GetXSize() - 20) << "the pixmap fills its grid";
}

// Runs every queue of the program, the lowest too, until done() holds;
// false after 30 s.
template <class Done>
bool RunUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    NWTestPumpUntilIdle(200);
    gpoDispatcher->Dispatch(EvLow);
    if (done()) return true;
  }
  return false;
}

}  // namespace

TEST(SpreadsheetEndToEnd, AnEditedCellIsInTheFileOnceTheProjectClosesWithYes) {
  TempDir dir;
  ALLRegister();
  const std::string path = dir.file("towns.zyq");
  int segment = 0;
  {
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* towns = GDBCreateLayer(fp, "Towns", "Towns", "");
    GDBSetLayerType(towns, 5);
    GDBAddField(towns, "NAME", GDB_FIELD_STRING, nullptr);
    const GDBVertex at{4, 4, 0};
    const int id = GDBCreateShape(towns, -1);
    GDBSetVertices(towns, id, 1, &at);
    GDBSetValueString(towns, id, 0, "Oldtown");
    segment = GDBLayer2Segment(towns);
    GDBClose(fp);
  }
  ASSERT_EQ(StoredName(path, segment), "Oldtown");
  if (std::getenv("ZYQ_NW_BACKEND") && std::strcmp(std::getenv("ZYQ_NW_BACKEND"), "x11") != 0) unsetenv("DISPLAY");
  // As the program's main does before its start, the dialogs get their
  // buttons.
  ASSERT_TRUE(
      programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path, [] { InstallWidgetFactories(); }));
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  ASSERT_TRUE(programstart::PumpUntil([&] {
    project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
    map = project && project->GetViewWindow() ? ViewerCurrentMap() : nullptr;
    return map && map->GetCurrentArea();
  }));

  // The file's vector layer in the map, as "Add Layer" puts it there.
  FMFileManager* files = project->GetFileManager();
  const int fileId = files->FindFileIdByName(path.c_str());
  ASSERT_GE(fileId, 0);
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer"));
  if (!layer) {
    layer = new TYRNMapVectorLayer(files->OpenFile(path.c_str(), "r+"), segment, nullptr, 0);
    map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
  }
  ASSERT_TRUE(programstart::PumpUntil([] { return true; }));

  // "SpreadSheet" on the layer's item of the maps tree (the workbench's
  // project view; a window without one gets it in its own frame).
  auto* viewer = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
  ASSERT_NE(viewer, nullptr);
  TYRNProjectView* view = TYRNGetProjectView(viewer);
  if (!view) view = new TYRNProjectView(viewer, viewer->GetToolkitWindow(), 200, 300, project);
  ASSERT_EQ(TYRNGetProjectView(viewer), view);
  auto* root = dynamic_cast<GenericItem*>(view->GetTree(TYRNProjectView::kMapsTab)->GetRoot());
  ASSERT_NE(root, nullptr);
  // The area's item makes the item of a layer added to it on the next
  // round of the loop.
  GenericItem* item = nullptr;
  programstart::PumpUntil([&] { return (item = root->FindItemFor(layer)) != nullptr; });
  ASSERT_NE(item, nullptr) << "the layer has an item in the maps tree";
  TYRNAction* spreadsheet = FindAction("SpreadSheet");
  ASSERT_NE(spreadsheet, nullptr);
  spreadsheet->Invoke(item->GetObject(), 0, nullptr);
  YXTSSWindow* window = nullptr;
  ASSERT_TRUE(programstart::PumpUntil([&] { return (window = YXTSSWindow::FindForMapLayer(layer)) != nullptr; }));
  EXPECT_NE(std::string(window->GetText() ? window->GetText() : "").find("Attribute Manager:"), std::string::npos);
  spreadsheet->Invoke(item->GetObject(), 0, nullptr);
  EXPECT_EQ(YXTSSWindow::FindForMapLayer(layer), window) << "a second request raises the same window";

  // One cell edited as the table's editor commits it.
  YXTGDBTableSS* table = window->GetSpreadSheet()->GetTable();
  ASSERT_NE(table, nullptr);
  // The table shows the record once it has drawn.
  ASSERT_TRUE(programstart::PumpUntil([&] {
    const char* shown = static_cast<const char*>(table->GetCellValue(1, 0, wuxText));
    return shown && std::string(shown).find("Oldtown") != std::string::npos;
  })) << "the table shows the record";
  // The program's idle turns lay the window out and draw it: the field's
  // name in the heading row and the record's value, each as wide as its
  // text.
  auto drawn = [&] {
    return std::abs(InkWidthInCell(table, 1, -1) - TextWidth(table, "NAME")) <= 3 &&
           std::abs(InkWidthInCell(table, 1, 0) - TextWidth(table, "Oldtown")) <= 3;
  };
  EXPECT_TRUE(RunUntil([&] { return table->GetXSize() == window->GetClientXSize() && drawn(); }))
      << "heading " << InkWidthInCell(table, 1, -1) << " of " << TextWidth(table, "NAME") << ", value "
      << InkWidthInCell(table, 1, 0) << " of " << TextWidth(table, "Oldtown");
  ExpectGridFillsWindow(window);
  // The user makes the window larger: the grid follows it and draws again.
  window->Resize(700, 420);
  ASSERT_TRUE(RunUntil([&] { return table->GetXSize() == window->GetClientXSize() && drawn(); }))
      << table->GetXSize() << " in " << window->GetClientXSize();
  ExpectGridFillsWindow(window);
  EXPECT_GT(table->GetYSize(), 300);

  table->SetCellValues(1, 0, wuxText, "Newtown", wuxEnd);
  auto* change = new YXTCellChangeEvent(table);
  change->rect = XOMRect(1, 0, 1, 1);
  table->SendEvent(change);
  EXPECT_TRUE(layer->IsModified());

  // The project closes: Yes for the layer, No for the project file.
  static int closed = 0;
  closed = 0;
  project->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent*) { closed = 1; }, EvImmediate, nullptr, nullptr);
  const SVLQuestionAsker former = SVLSetQuestionAsker(AnswerYes);
  gAsked.clear();
  TYRNAction* closing = FindAction("NewProject");
  ASSERT_NE(closing, nullptr);
  // As the tool bar's button runs it.
  closing->Invoke(nullptr, 0, nullptr);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_NE(gAsked[0].find("Do you want to save changes to"), std::string::npos) << gAsked[0];
  // The project itself is asked about only when it changed; No leaves its
  // file as it was.
  ASSERT_TRUE(RunUntil([] {
    WUXElement* no = ProjectQuestionNo();
    if (no) no->SendEvent(new WUXSelectEvent);
    return closed != 0;
  })) << "the project closed";
  SVLSetQuestionAsker(former);
  EXPECT_EQ(StoredName(path, segment), "Newtown");
}

}  // namespace spreadsheetend_test
