// The combined layer from the user's side on the X server: the program
// started on a native file of two vector layers, a right click on the
// file's row in the files tree, "New" and "Combined Vector Layer...", each
// layer added with Browse... and the layer selector's OK, and OK; a
// process of its own then opens the combined segment through the
// combined-layer driver and finds the shapes of both layers. The combined
// layer's own row then offers "Edit Combined Layers...", which shows both
// members.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"

namespace combinedlayerend_test {
namespace {

using screenperson::ElementOnScreen;
using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

TYRNProjectView* View() { return TYRNGetProjectView(ViewerWindow()); }

// A window of the program by its element name, anywhere below the screen.
WUXWindow* FindWindow(WUXParent* from, const char* name) {
  // Searches depth first and tests a child before going into it, so an outer window wins over one
  // of the same name inside it. The parent passed in is not itself tested, and a null parent gives
  // nullptr.
  for (int i = 0; from && i < from->GetNumChildren(); ++i) {
    WUXElement* child = from->GetChildren()[i];
    if (child->IsWindow() && child->GetName() && std::strcmp(child->GetName(), name) == 0)
      return static_cast<WUXWindow*>(child);
    if (child->IsParent())
      if (WUXWindow* found = FindWindow(static_cast<WUXParent*>(child), name)) return found;
  }
  return nullptr;
}
// Looks the window up anew on each call, so the result turns null once the dialog has left the
// tree. The waits for a dialog to close depend on that.
WUXWindow* Dialog(const char* name) { return FindWindow(WUXDisplay::GetDefaultDisplay(), name); }

// The middle of the named element of the named dialog, once it shows.
bool Middle(const char* dialog, const char* element, NWPoint* at) {
  // Tries again for up to 15 seconds. The dialog and its element are looked up on each try, since
  // neither need exist when the wait begins.
  return Person::WaitUntil(
      [&] {
        return OnProgramOr(
            [&] {
              WUXWindow* w = Dialog(dialog);
              WUXElement* e = w ? w->FindElement(element) : nullptr;
              // A greyed element counts as not there yet, so asking for "OkB" also waits until the
              // dialog enables it.
              return e && e->IsSensitive() && ElementOnScreen(e, e->GetXSize() / 2, e->GetYSize() / 2, at);
            },
            false);
      },
      std::chrono::seconds(15));
}

int Count(const char* dialog, const char* list) {
  // A missing dialog or list counts as 0 entries, while -1 is the fallback given to OnProgramOr.
  // Neither can pass for the 1 or 2 entries that the callers wait for.
  return OnProgramOr(
      [&] {
        WUXWindow* w = Dialog(dialog);
        auto* l = w ? dynamic_cast<WUXList*>(w->FindElement(list)) : nullptr;
        int n = 0;
        // The list is an array of strings ended by a null pointer.
        for (char** e = l ? l->GetList() : nullptr; e && *e; ++e) ++n;
        return n;
      },
      -1);
}

// The files tree shown with a click on its tab.
bool ShowFilesTab(const Person& person) {
  NWPoint at{};
  if (!OnProgramOr(
          [&] {
            YXTTabControl* tabs = View()->GetTabControl();
            NWPoint origin{0, 0};
            NWClientToScreen(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement()), &origin);
            // Aims 15 pixels in from the right end of the tabs and 10 below their top, which hits
            // the last tab. With the client origin at (100, 50), no offsets and tabs 200 wide, the
            // click goes to (285, 60).
            at = {origin.x + tabs->GetWinXOff() + tabs->GetTabsWidth() - 15, origin.y + tabs->GetWinYOff() + 10};
            return true;
          },
          false))
    return false;
  person.Click(at.x, at.y);
  // Tab 1 has the same index as the tree that RightClickRow searches, so the rows are looked for
  // only after this tab is current.
  return Person::WaitUntil([&] { return OnProgramOr([&] { return View()->GetCurrentTab() == 1; }, false); },
                           std::chrono::seconds(5));
}

template <class Test>
GenericItem* FindRow(YXTTreeItem* item, const Test& test) {
  // An item of another class fails the cast but its children are still searched, so rows below it
  // are found. The item itself comes before its children, and a null item ends the search with
  // nullptr.
  if (auto* row = dynamic_cast<GenericItem*>(item); row && test(row)) return row;
  for (int i = 0; item && i < item->GetCount(); ++i)
    if (GenericItem* found = FindRow(item->GetItem(i), test)) return found;
  return nullptr;
}

// A right click on the row's text; the row's menu, once it shows.
template <class Test>
GenericItem* RightClickRow(const Person& person, const Test& test) {
  NWPoint at{};
  GenericItem* row = nullptr;
  const bool placed = Person::WaitUntil(
      [&] {
        return OnProgramOr(
            [&] {
              YXTTree* tree = View()->GetTree(1);
              // Rebuilding the tree before each search lets rows added since the last look turn
              // up, such as the new combined layer. It also means that row is set afresh on each
              // try.
              tree->RemakeTree();
              row = FindRow(tree->GetRoot(), test);
              // Its folders open, as a person opens them first.
              for (YXTTreeItem* up = row ? row->GetParent() : nullptr; up; up = up->GetParent())
                if (up->GetState() != YXTExpanded) up->SetState(YXTExpanded, 1);
              // An undrawn row has no usable place on the screen, so the tree is drawn and
              // scrolled to it. If it is still undrawn after that, this try fails and the wait
              // goes round again.
              if (row && !row->IsDrawn()) {
                tree->Draw();
                tree->VScrollUntilDrawn(row);
              }
              if (!row || !row->IsDrawn()) return false;
              const XOMRect& text = row->GetTextRect();
              // The point lies 8 pixels into the text at half the row's height. Text at x 40 in a
              // row at y 60 that is 16 high gives (48, 68). A negative text x falls back on the
              // row's own x.
              NWPoint p{(text.x >= 0 ? text.x : row->GetXPos()) + 8, row->GetYPos() + row->GetYSize() / 2};
              NWClientToScreen(static_cast<NWHWND>(tree->GetPixmap()->GetNTVElement()), &p);
              at = p;
              return true;
            },
            false);
      },
      std::chrono::seconds(15));
  if (!placed) return nullptr;
  person.Click(at.x, at.y, 3);
  return screenmenus::WaitForMenuDepth(1) ? row : nullptr;
}

// Browse..., the layer of the selector's list at that row, and its OK.
void AddMember(const Person& p, int row, int membersAfter) {
  NWPoint browse{}, ok{}, item{};
  ASSERT_TRUE(Middle("DCLDialog", "LeftA|DCLAddNewLayerButton", &browse));
  p.Click(browse.x, browse.y);
  ASSERT_TRUE(Middle("FLSDialog", "OKB", &ok)) << "no layer selector";
  // Both layers are offered for the second member as well as for the first, so the row numbers 0
  // and 1 mean the same layers in both calls.
  ASSERT_TRUE(Person::WaitUntil([&] { return Count("FLSDialog", "FLSLayGroupList") == 2; }, std::chrono::seconds(10)));
  ASSERT_TRUE(OnProgram([&] {
    WUXElement* list = Dialog("FLSDialog")->FindElement("FLSLayGroupList");
    // The row height is asked of the native list box, so the click does not depend on the font.
    // With rows 16 high, row 1 is clicked at 16 * 1 + 8 = 24, its middle.
    const int height =
        static_cast<int>(NWSendMessage(static_cast<NWHWND>(list->GetNTVElement()), NW_LB_GETITEMHEIGHT, 0, 0));
    return ElementOnScreen(list, 20, height * row + height / 2, &item);
  }));
  p.Click(item.x, item.y);
  p.Click(ok.x, ok.y);
  EXPECT_TRUE(Person::WaitUntil([&] { return Count("DCLDialog", "DCLLayerGroupList") == membersAfter; },
                                std::chrono::seconds(10)))
      << Count("DCLDialog", "DCLLayerGroupList");
}

void OnProgramClose(const std::string& path) {
  // This calls the file manager directly and not through OnProgram, so it belongs after the
  // person's steps have ended.
  FMFileManager* files = GetTKVApp()->GetProject(0)->GetFileManager();
  files->CloseFile(files->FindFileIdByName(path.c_str()), 1);
}

int CombinedShapes(const std::string& path, int segment) {
  // For a.zyq and segment 4 the name is "GDB_CMB:gdb:a.zyq/{VEC:4}".
  const std::string name = "GDB_CMB:gdb:" + path + "/{VEC:" + std::to_string(segment) + "}";
  FILE* fp = IMPWithoutFatal([&] { return GDBOpen(name.c_str(), "r"); });
  // -1 tells a failed open from a layer that opens but holds no shapes, which gives 0.
  if (!fp) return -1;
  GDBLayer_t* layer = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  int shapes = 0;
  // The walk starts from -1 and ends at the first negative id. It counts the shapes one by one, so
  // each has to be reachable through the driver.
  for (int s = layer ? GDBGetNext(layer, -1) : -1; s >= 0; s = GDBGetNext(layer, s)) ++shapes;
  GDBClose(fp);
  return shapes;
}

}  // namespace

TEST(CombinedLayerOnX, TwoLayersCombinedThroughTheFilesTreeOpenAsOneLayer) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([&] {
    TempDir dir;
    const std::string path = dir.file("wells.zyq");
    int pumps = 0;
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    int made[2] = {};
    for (int l = 0; l < 2; ++l) {
      GDBLayer_t* layer = GDBCreateLayer(fp, l ? "Pumps" : "Wells", l ? "Pumps" : "Wells", "");
      GDBSetLayerType(layer, 5);
      // Both layers get this same field, which is why the dialog later lists exactly one common
      // column.
      GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
      // The first layer gets 2 points, (2, 3) and (3, 3), and the second gets 3, from (2, 4) to
      // (4, 4). The 5 shapes expected at the end are their sum.
      for (int i = 0; i < 2 + l; ++i) {
        const GDBVertex at{2.0 + i, 3.0 + l, 0};
        const int id = GDBCreateShape(layer, -1);
        GDBSetVertices(layer, id, 1, &at);
      }
      made[l] = GDBLayer2Segment(layer);
    }
    GDBClose(fp);
    // The higher of the two segment numbers is kept, as the combined layer must come out above
    // both.
    pumps = std::max(made[0], made[1]);

    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "", path, [] { InstallWidgetFactories(); }));
    // The helpers use View() and its tree 1 without a null check, so the person may start only
    // when both exist.
    ASSERT_TRUE(programstart::PumpUntil([&] {
      TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
      return project && project->GetViewWindow() && View() && View()->GetTree(1);
    }));
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    int combined = -1;
    screenperson::WithPerson([&](const Person& p) {
      Person::WaitUntil([&] { return !p.Showing("Welcome"); }, std::chrono::seconds(30));
      ASSERT_TRUE(ShowFilesTab(p));
      auto isFile = [&](GenericItem* r) {
        auto* node = dynamic_cast<TYRNFileNodeTI*>(r);
        return node && node->GetEntry() && node->GetEntry()->GetPath() == path;
      };
      GenericItem* fileRow = RightClickRow(p, isFile);
      ASSERT_NE(fileRow, nullptr) << "no menu on the file's row";
      // The windows are noted before the menu choice, so that the dialog's title can be told from
      // those already showing.
      const std::vector<screenperson::Shown> before = p.Windows();
      ASSERT_TRUE(screenmenus::Choose(p, [&]() -> const WUXParent* { return fileRow->GetPopupMenu(); },
                                      {"New", "Combined Vector Layer..."}));
      EXPECT_EQ(screenmenus::NewWindowTitle(p, before), "Combined Layer - wells.zyq");
      // OK waits for a second member.
      EXPECT_FALSE(OnProgramOr([] { return Dialog("DCLDialog")->FindElement("OkB")->IsSensitive(); }, true));
      AddMember(p, 0, 1);
      // One member is still too few. The fallback is true, so a query that gets no answer fails
      // the check and does not pass for a greyed button.
      EXPECT_FALSE(OnProgramOr([] { return Dialog("DCLDialog")->FindElement("OkB")->IsSensitive(); }, true));
      AddMember(p, 1, 2);
      EXPECT_EQ(Count("DCLDialog", "DCLColumnsGroupList"), 1) << "NAME is common";
      NWPoint ok{};
      ASSERT_TRUE(Middle("DCLDialog", "OkB", &ok));
      p.Click(ok.x, ok.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([] { return Dialog("DCLDialog") == nullptr; }, false); },
                                    std::chrono::seconds(10)))
          << "OK closes the dialog";
      combined = OnProgram([&] {
        FILE* handle = GetTKVApp()->GetProject(0)->GetFileManager()->GetFileHandle(
            GetTKVApp()->GetProject(0)->GetFileManager()->FindFileIdByName(path.c_str()));
        int found = -1;
        // Goes through the vector segments and keeps the last one that has members. The two source
        // layers have none, and without a combined layer the result stays -1, which the check
        // below rejects.
        for (int s = GDBSegNext(handle, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(handle, GDB_SEG_VECTOR, s))
          if (GDBGetNumCmb(handle, s) > 0) found = s;
        return found;
      });
      ASSERT_GT(combined, pumps);
      // Saved as a person saves the file.
      OnProgram([&] {
        FMFileManager* files = GetTKVApp()->GetProject(0)->GetFileManager();
        files->GetTYRNFile(files->FindFileIdByName(path.c_str()))->Commit();
      });

      // The combined layer's row offers its members for editing.
      auto isCombined = [&](GenericItem* r) {
        auto* item = dynamic_cast<TYRNVectorLayerTI*>(r);
        return item && item->GetLayerNumber() == combined;
      };
      GenericItem* layerRow = RightClickRow(p, isCombined);
      ASSERT_NE(layerRow, nullptr) << "no menu on the combined layer's row";
      const std::vector<screenperson::Shown> shown = p.Windows();
      ASSERT_TRUE(screenmenus::Choose(p, [&]() -> const WUXParent* { return layerRow->GetPopupMenu(); },
                                      {"Edit Combined Layers..."}));
      EXPECT_EQ(screenmenus::NewWindowTitle(p, shown), "Combined Layer - wells.zyq");
      // Nothing is added this time: the two entries have to come from the stored layer itself.
      EXPECT_TRUE(
          Person::WaitUntil([&] { return Count("DCLDialog", "DCLLayerGroupList") == 2; }, std::chrono::seconds(10)));
      EXPECT_EQ(Count("DCLDialog", "DCLColumnsGroupList"), 1);
      NWPoint cancel{};
      ASSERT_TRUE(Middle("DCLDialog", "CancelB", &cancel));
      p.Click(cancel.x, cancel.y);
      EXPECT_TRUE(Person::WaitUntil([&] { return OnProgramOr([] { return Dialog("DCLDialog") == nullptr; }, false); },
                                    std::chrono::seconds(10)));
    });
    // The program's end closes its files; the disk then holds the
    // combined layer.
    OnProgramClose(path);
    // An ASSERT that fails in the person's steps leaves only their lambda, so this line runs even
    // then, with combined possibly still -1.
    EXPECT_EQ(CombinedShapes(path, combined), 5);
  });
}

}  // namespace combinedlayerend_test
