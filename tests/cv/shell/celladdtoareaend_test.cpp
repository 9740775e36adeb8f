// A cell that names a picture, added to the map by a person at the X
// server: a right click on the cell of the started program's attribute
// window and "Add to Area" from its menu show the picture's file as a
// layer of the current area.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtspreadsheet.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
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

namespace celladdtoareaend_test {
namespace {

using screenperson::Person;

// Two files are made first: a small picture, and a layer whose single shape holds the picture's
// full path in a string field. The started program then shows that layer's attribute window, where
// the person works the cell's menu. Success is judged twice, by the area's layer count and by the
// project's list of files, both of which are also read before the click.
TEST(CellAddToAreaOnX, APictureNamedInACellBecomesALayerOfTheArea) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    // The blank in the name means that the command has to take the cell's whole text as one path.
    const std::string picture = dir.file("aerial photo.zyq");
    FILE* image = GDBCreate(GDB_FORMAT_NATIVE, picture.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(image, nullptr);
    GDBClose(image);
    const std::string path = dir.file("photos.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* photos = GDBCreateLayer(fp, "Photos", "Photos", "");
    GDBSetLayerType(photos, 5);
    GDBAddField(photos, "PICTURE", GDB_FIELD_STRING, nullptr);
    const GDBVertex at{4, 4, 0};
    const int shape = GDBCreateShape(photos, -1);
    GDBSetVertices(photos, shape, 1, &at);
    GDBSetValueString(photos, shape, 0, picture.c_str());
    // Read while the file is still open, because the layer pointer is of no use after GDBClose.
    // The number stays valid for the file when it is opened again below.
    const int segment = GDBLayer2Segment(photos);
    GDBClose(fp);

    ASSERT_TRUE(
        programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path, [] { InstallWidgetFactories(); }));
    TYRNProject* project = nullptr;
    TYRNMap* map = nullptr;
    // Project, view window, map and area are tested in this order, so nothing is asked of an
    // object that isn't there yet. The last round leaves project and map set for the code below.
    ASSERT_TRUE(programstart::PumpUntil([&] {
      project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
      map = project && project->GetViewWindow() ? ViewerCurrentMap() : nullptr;
      return map && map->GetCurrentArea();
    }));
    FMFileManager* files = project->GetFileManager();
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer"));
    // The map may have no current vector layer after the start. The file is then opened for update
    // and its layer added by hand, before the layers are counted, so this addition doesn't disturb
    // the later comparison.
    if (!layer) {
      layer = new TYRNMapVectorLayer(files->OpenFile(path.c_str(), "r+"), segment, nullptr, 0);
      map->AddLayer(layer, map->GetCurrentArea(), 0, 0, 1);
    }
    OpenSSWindow(WUXDisplay::GetDefaultDisplay(), layer, 1, -1, nullptr);
    YXTSSWindow* window = nullptr;
    ASSERT_TRUE(programstart::PumpUntil([&] { return (window = YXTSSWindow::FindForMapLayer(layer)) != nullptr; }));
    YXTGDBTableSS* table = window->GetSpreadSheet()->GetTable();
    // The click needs a native window to aim at and a cell that already has its text, so all three
    // conditions must hold together.
    ASSERT_TRUE(programstart::PumpUntil([&] {
      return table->GetPixmap() && NWTestNativeWindow(static_cast<NWHWND>(window->GetNTVElement())) != 0 &&
             table->GetCellValue(1, 0, wuxText) != nullptr;
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    TYRNMapArea* area = map->GetCurrentArea();
    const int layers = area->GetLayerCount();
    // A negative id means that the project doesn't have the picture yet. Without this check,
    // finding it at the end would prove nothing about the command.
    ASSERT_LT(files->FindFileIdByName(picture.c_str()), 0);

    screenperson::WithPerson([&](const Person& p) {
      // The result is ignored: after 30 seconds the test goes on even if the window is still
      // showing.
      Person::WaitUntil([&] { return !p.Showing("Welcome"); }, std::chrono::seconds(30));
      screenperson::OnProgram([&] {
        // Size and popup come before the cell is measured, so the position is that of the window
        // as the person sees it.
        window->ResizeClientRegion(700, 420);
        window->Popup(0, static_cast<const WUXArray*>(nullptr));
      });
      // A right click on the picture's cell opens the cell menu.
      NWPoint cellAt{};
      ASSERT_TRUE(screenperson::OnProgram([&] {
        XOMRect cell;
        table->GetCellRect(1, 0, &cell);
        // A point 4 pixels in from the cell's left edge and halfway down. A cell at y 20 with
        // height 18 gives 29, which NWClientToScreen then turns into a screen position.
        NWPoint point{cell.x + 4, cell.y + cell.height / 2};
        auto* hwnd = static_cast<NWHWND>(table->GetPixmap()->GetNTVElement());
        if (!hwnd || !NWClientToScreen(hwnd, &point)) return false;
        cellAt = point;
        return true;
      }));
      // Button 3 is the right mouse button in X.
      p.Click(cellAt.x, cellAt.y, 3);
      ASSERT_TRUE(screenmenus::WaitForMenuDepth(1)) << "no menu opened";
      ASSERT_TRUE(screenmenus::Choose(p, [&]() -> const WUXParent* { return table->GetCellMenu(); }, {"Add to Area"}));
      // The count must be exactly one higher, so a command that adds the picture twice can fail
      // here too.
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return area->GetLayerCount() == layers + 1; }, false); },
          std::chrono::seconds(20)))
          << "the area shows no new layer";
      // Asked once without waiting, since a layer that shows the picture needs its file open
      // already.
      EXPECT_TRUE(screenperson::OnProgramOr([&] { return files->FindFileIdByName(picture.c_str()) >= 0; }, false))
          << "the picture's file is not in the project";
    });
  });
}

}  // namespace
}  // namespace celladdtoareaend_test
