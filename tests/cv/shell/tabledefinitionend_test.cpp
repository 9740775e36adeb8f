// The table definition from the user's side on the X server: the program
// started on a native file, the layer's attribute window opened, a right
// click on a column heading, "Table Definition..." chosen from the menu,
// a field added with the dialog's plus button and OK; the dialog's title
// on the screen, and the file read by a process of its own holds the field.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "cv/attrtables/tdselect.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"

namespace tabledefinitionend_test {
namespace {

using screenperson::ElementOnScreen;
using screenperson::Person;

// The folder the case shares with the processes it starts: each runs the
// case again from its start and must find the first one's files.
std::string SharedFolder() {
  static std::unique_ptr<TempDir> own;
  static const std::string folder = [] {
    if (const char* given = std::getenv("TABLEDEFINITION_TEST_FOLDER")) return std::string(given);
    own = std::make_unique<TempDir>();
    setenv("TABLEDEFINITION_TEST_FOLDER", own->path().c_str(), 1);
    return own->path();
  }();
  return folder;
}

// The field names of the file's layer, as a process that never showed it
// reads them.
std::string FieldNames(const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return "<not readable>";
  GDBLayer_t* layer = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  std::string names;
  for (int i = 0; layer && i < GDBGetNumFields(layer); ++i)
    names += std::string(i ? "," : "") + GDBGetFieldName(layer, i);
  GDBClose(fp);
  return names;
}

}  // namespace

TEST(TableDefinitionOnX, AFieldAddedThroughTheHeadingsMenuIsInTheFile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  const std::string path = SharedFolder() + "/towns.zyq";
  IN_FRESH_PROCESS([&] {
    TempDir dir;
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* towns = GDBCreateLayer(fp, "Towns", "Towns", "");
    GDBSetLayerType(towns, 5);
    GDBAddField(towns, "NAME", GDB_FIELD_STRING, nullptr);
    const GDBVertex at{4, 4, 0};
    const int id = GDBCreateShape(towns, -1);
    GDBSetVertices(towns, id, 1, &at);
    GDBSetValueString(towns, id, 0, "Oldtown");
    const int segment = GDBLayer2Segment(towns);
    GDBClose(fp);

    ASSERT_TRUE(
        programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path, [] { InstallWidgetFactories(); }));
    TYRNProject* project = nullptr;
    TYRNMap* map = nullptr;
    ASSERT_TRUE(programstart::PumpUntil([&] {
      project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
      map = project && project->GetViewWindow() ? ViewerCurrentMap() : nullptr;
      return map && map->GetCurrentArea();
    }));
    FMFileManager* files = project->GetFileManager();
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer"));
    if (!layer) {
      layer = new TYRNMapVectorLayer(files->OpenFile(path.c_str(), "r+"), segment, nullptr, 0);
      map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
    }
    layer->SetWritable(1);
    OpenSSWindow(WUXDisplay::GetDefaultDisplay(), layer, 1, -1, nullptr);
    YXTSSWindow* window = nullptr;
    ASSERT_TRUE(programstart::PumpUntil([&] { return (window = YXTSSWindow::FindForMapLayer(layer)) != nullptr; }));
    YXTGDBTableSS* table = window->GetSpreadSheet()->GetTable();
    ASSERT_TRUE(programstart::PumpUntil([&] {
      return table->GetPixmap() && NWTestNativeWindow(static_cast<NWHWND>(window->GetNTVElement())) != 0 &&
             table->GetCellValue(1, 0, wuxText) != nullptr;
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    screenperson::WithPerson([&](const Person& p) {
      // The start-up picture goes first; it stands over the middle of the
      // screen.
      Person::WaitUntil([&] { return !p.Showing("Welcome"); }, std::chrono::seconds(30));
      // The window made roomy, as a person drags it larger.
      screenperson::OnProgram([&] {
        window->ResizeClientRegion(700, 420);
        window->Popup(0, static_cast<const WUXArray*>(nullptr));
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      // A right click on the NAME heading opens the field menu.
      NWPoint heading{};
      ASSERT_TRUE(screenperson::OnProgram([&] {
        XOMRect cell;
        table->GetCellRect(1, -1, &cell);
        // Near its left edge: the window shows the table's first columns.
        return ElementOnScreen(table->GetPixmap(), cell.x + 4, cell.y + cell.height / 2, &heading);
      }));
      const std::vector<screenperson::Shown> before = p.Windows();
      p.Click(heading.x, heading.y, 3);
      ASSERT_TRUE(screenmenus::WaitForMenuDepth(1)) << "no menu opened";
      ASSERT_TRUE(
          screenmenus::Choose(p, [&]() -> const WUXParent* { return table->GetFieldMenu(); }, {"Table Definition..."}));
      const std::string title = screenmenus::NewWindowTitle(p, before);
      EXPECT_NE(title.find("Table Definition - "), std::string::npos) << title;
      TDSelect* dialog = screenperson::OnProgram([&] { return TDSelect::FindForLayer(layer->GetGDBLayer()); });
      ASSERT_NE(dialog, nullptr);
      // The plus button adds a field; OK commits it, Ok to the question.
      NWPoint plus{}, ok{};
      ASSERT_TRUE(screenperson::OnProgram([&] {
        WUXElement* add = dialog->FindElement("TDAddB");
        WUXElement* accept = dialog->FindElement("TDOk");
        return ElementOnScreen(add, add->GetXSize() / 2, add->GetYSize() / 2, &plus) &&
               ElementOnScreen(accept, accept->GetXSize() / 2, accept->GetYSize() / 2, &ok);
      }));
      p.Click(plus.x, plus.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return dialog->GetRecords().size() == 2; }, false); },
          std::chrono::seconds(10)));
      screenperson::OnProgram([&] { WUXDisplay::GetDefaultDisplay()->PushResponse(1); });
      p.Click(ok.x, ok.y);
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return GDBGetNumFields(layer->GetGDBLayer()) == 2; }, false); },
          std::chrono::seconds(10)));
      EXPECT_TRUE(Person::WaitUntil([&] { return !p.Showing(title); }, std::chrono::seconds(10)))
          << "OK closes the dialog";
    });
  });
  IN_FRESH_PROCESS([&] {
    ALLRegister();
    EXPECT_EQ(FieldNames(path), "NAME,Field2");
  });
}

}  // namespace tabledefinitionend_test
