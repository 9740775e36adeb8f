// The symbol editor's window: its status panes, its tool bars when their
// file cannot be read, the id dialogs' checks, and the observer that keeps
// a zoom window's cursor on the main window's.
#include "cv/styles/symview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/styles/symeditactions.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/toolbarconfig.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace symview_test {

namespace {

std::string gToolbarFile;

// The tool bar file is the case's own, or none.
char* FindCaseToolbars(const char*, const char* name) {
  if (std::string(name) != "symtoolbars.cfg" || gToolbarFile.empty()) return nullptr;
  return strdup(gToolbarFile.c_str());
}

std::string Messages() {
  std::string all;
  TYRNMessageCentre* centre = GetMessageCentre();
  for (int i = 0; i < centre->GetChildCount(); ++i)
    if (auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(i)))
      for (const std::string& line : TakeList(message->GetAllLines())) all += line + "\n";
  return all;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SYMViewTest : public ViewerAppTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    StartViewer({"ZoomIn", "ZoomOut", "Undo", "Redo", "SymbolEditorCreate", "SymbolEditorSave", "SymbolEditorEditRST",
                 "NewLine", "NewPolygon", "ShapeCopy", "OpenVecEditTools", "SetRepCode"},
                nullptr);
    TBInstallToolbarConfig();
    RegisterGUIConfigClasses();
    GetMessageCentre()->ClearMessages();
  }
  void TearDown() override {
    SYMSetViewEditorHooks(nullptr);
    IMPOverrideFindFileFunc(nullptr);
    gToolbarFile.clear();
    ViewerAppTest::TearDown();
  }
  TYRNMap* NewMap(double width, double height) {
    auto* map = new TYRNMap(project, "Map");
    map->SetPaperSize(0, 0, width, height);
    return map;
  }
  // Ground in metres at scale 1000: one paper millimetre per metre.
  static TYRNMapArea* NewArea(TYRNMap* map, double width, double height) {
    auto* area = new TYRNMapArea(map, 0, 0, width, height, 0, 0, width, height, 1000, "A", 1);
    map->AdoptArea(area);
    area->SetPriority(1, 0);
    return area;
  }
  template <class W>
  W* NewWindow(W* window, TYRNMap* map, TYRNMapArea* area) {
    window->Build(project, map, area, "Symbols", 200, 200, -1, -1);
    Pump();
    return window;
  }
  std::string Pane(TYRNViewWindow* window, const char* name) {
    MessageBar* bar = window->GetMessageBar();
    MessageBarPane* pane = bar ? bar->FindPane(name) : nullptr;
    return pane && pane->GetShownText() ? pane->GetShownText() : "<none>";
  }

  TempDir dir;
};

// A symbol set with the symbols 12 and 30, in a native file of the case.
ARTStyleList_t* SymbolSet(const std::string& path) {
  ARTStyleList_t* list = ARTAllocStyleList();
  EXPECT_TRUE(ARTCreateSymbolDataSet(list, path.c_str(), GDB_FORMAT_NATIVE)) << path;
  GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
  for (int symbol : {12, 30}) {
    const int id = GDBCreateShape(layer, -1);
    GDBVertex square[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    GDBSetVertices(layer, id, 5, square);
    int32_t ids[] = {id};
    EXPECT_TRUE(ARTSetSymbol(list, symbol, "Square", ids, 1));
  }
  return list;
}

}  // namespace

// The shipped menus and tool bars are read without a warning. Without a
// current symbol the pane says so; with one it shows its id and
// description, and the code pane the editor's drawing code.
TEST_F(SYMViewTest, TheShippedFilesBuildTheWindowAndItsStatusPanesShowTheEditorsSymbol) {
  TYRNObject editor(nullptr, "SYMEdit");
  auto* window = NewWindow(new TYRNSYMView(project, "SymbolView", &editor), nullptr, nullptr);
  EXPECT_EQ(Messages().find("Failed to read toolbar"), std::string::npos) << Messages();
  window->Realize();
  Pump();
  EXPECT_EQ(project->GetViewWindow(), window);
  WUXWindow* shown = window->GetToolkitWindow();
  ASSERT_NE(shown, nullptr);
  for (const char* menu : {"FileMI", "EditMI", "ViewMI", "RepCodeMI", "HelpMI", "HelpMI|HelpInfoMI"})
    EXPECT_NE(shown->FindElement(menu), nullptr) << menu;
  ASSERT_NE(window->GetMessageBar(), nullptr);
  for (const char* pane : {"Messages", "Zoom Scale", "CursorMessage", "Selection Value", "Symbol Id", "RepCode Desc"})
    EXPECT_NE(window->GetMessageBar()->FindPane(pane), nullptr) << pane;

  static int current = -1;
  static const SYMViewEditorHooks kEditor = {[](TYRNObject*, const char** description) {
                                               *description = "Star";
                                               return current;
                                             },
                                             [](TYRNObject*) { return "10 - Road"; }, nullptr};
  SYMSetViewEditorHooks(&kEditor);
  window->UpdateStatusFields();
  EXPECT_EQ(Pane(window, "Symbol Id"), "Symbol: None");
  EXPECT_EQ(Pane(window, "RepCode Desc"), "RepCode: 10 - Road");
  current = 12;
  window->UpdateStatusFields();
  EXPECT_EQ(Pane(window, "Symbol Id"), "Symbol: 12 - Star");
  current = -1;
  window->DestroyNow();
}

// A tool bar file that is not one warns once, with its path, and gives the
// symbol editor's own set, which replaces the file; without a file the
// set is built and nothing is written.
TEST_F(SYMViewTest, AnUnreadableToolbarFileWarnsOnceAndGivesTheSymbolEditorsSet) {
  gToolbarFile = dir.file("symtoolbars.cfg");
  WriteFile(gToolbarFile, "(MenuGUIConfig SubTree\n  (Name String \"Menus\")\n)\n");
  IMPOverrideFindFileFunc(FindCaseToolbars);
  auto* window = NewWindow(new TYRNSYMView(project, "SymbolView", nullptr), nullptr, nullptr);
  const std::string warning = "Failed to read toolbar configuration file\n\t" + gToolbarFile;
  EXPECT_EQ(Count(Messages(), warning), 1) << Messages();
  ASSERT_NE(window->GetDockingManager(), nullptr);
  std::unique_ptr<TYRNViewWindow> reader(new TYRNViewWindow(project, "Reader"));
  TBToolbarConfig* read = ReadObjectsFromFile(gToolbarFile.c_str(), reader.get());
  ASSERT_NE(read, nullptr) << "the file was not replaced: " << ReadFile(gToolbarFile);
  EXPECT_STREQ(read->GetNameRef(), "TBSymbolToolbarConfig");

  // A second build of the same window reads the replaced file and warns
  // no more.
  WriteFile(gToolbarFile, "not a tool bar file\n");
  window->BuildToolbars();
  EXPECT_EQ(Count(Messages(), warning), 1) << Messages();
  window->DestroyNow();

  GetMessageCentre()->ClearMessages();
  gToolbarFile.clear();
  auto* bare = NewWindow(new TYRNSYMView(project, "SymbolView2", nullptr), nullptr, nullptr);
  EXPECT_EQ(Count(Messages(), "Failed to read toolbar configuration file\n\tsymtoolbars.cfg"), 1) << Messages();
  EXPECT_NE(bare->GetDockingManager(), nullptr);
  EXPECT_NE(access("symtoolbars.cfg", F_OK), 0) << "written without a path";
  bare->DestroyNow();
}

// The id dialogs: the field's range, an id another symbol bears, and an
// existing symbol keeping its own id. A refused id keeps the dialog open
// with -1 chosen; an accepted one closes it with the id and description.
TEST_F(SYMViewTest, TheIdDialogsRefuseIdsOutOfRangeOrTakenAndLetASymbolKeepItsOwn) {
  std::unique_ptr<ARTStyleList_t, void (*)(ARTStyleList_t*)> symbols(SymbolSet(dir.file("set.sym")),
                                                                     ARTDestroyStyleList);
  struct Case {
    bool forNew;
    int current;
    const char* typed;
    int chosen;
    const char* warning;  // part of the warning shown, "" for none
  } cases[] = {
      {true, -1, "0", -1, "must be between"},
      {true, -1, "16777216", -1, "must be between"},
      {true, -1, "30", -1, "There is already a symbol\nbearing the Id you gave."},
      {true, 12, "12", -1, "There is already a symbol"},
      {true, -1, "16777215", 16777215, ""},
      {false, 12, "12", 12, ""},
      {false, 12, "30", -1, "There is already a symbol"},
      {false, 12, "31", 31, ""},
  };
  WUXDisplay* screen = WUGetPrimaryDisplay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::unique_ptr<SYMIdDialog> dialog;
    if (c.forNew)
      dialog.reset(new SYMCreateMenu(screen, symbols.get(), c.current, "Square", nullptr));
    else
      dialog.reset(new SYMAttributesMenu(screen, symbols.get(), c.current, "Square", nullptr));
    EXPECT_STREQ(dialog->GetClassName(), c.forNew ? "SYMCreateMenu" : "SYMAttributesMenu");
    int popdowns = 0;
    dialog->AddCallback(
        WUXPopdownEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate,
        nullptr, &popdowns);
    EXPECT_STREQ(dialog->GetIdField()->GetText(), c.current >= 0 ? std::to_string(c.current).c_str() : "");
    dialog->GetIdField()->SetText(c.typed, 1);
    dialog->GetDescriptionField()->SetText("Big square", 1);
    WUXElement* ok = dialog->GetWindow()->FindElement("OkB");
    ASSERT_NE(ok, nullptr);
    ok->SendEvent(new WUXSelectEvent(ok));
    Pump();
    WUXElement* label = screen->FindElement("ErrorWindowW|AreaA|LabelL");
    const std::string shown = label && label->GetText() ? label->GetText() : "";
    if (*c.warning)
      EXPECT_NE(shown.find(c.warning), std::string::npos) << shown;
    else
      EXPECT_EQ(shown, "");
    if (auto* warning = dynamic_cast<WUXWindow*>(screen->FindElement("ErrorWindowW"))) {
      warning->Popdown();
      warning->DestroyNow();
    }
    EXPECT_EQ(dialog->GetChosenId(), c.chosen);
    EXPECT_EQ(dialog->GetWindow()->IsShowing(), c.chosen == -1);
    EXPECT_EQ(popdowns, c.chosen == -1 ? 0 : 1);
    if (c.chosen != -1) EXPECT_STREQ(dialog->GetChosenDescription(), "Big square");
    Pump();
  }
  // Cancel always closes, choosing none.
  std::unique_ptr<SYMIdDialog> dialog(new SYMAttributesMenu(screen, symbols.get(), 12, "Square", "Rename it"));
  EXPECT_STREQ(dialog->GetWindow()->FindElement("AttrA|AttrL")->GetText(), "Rename it");
  dialog->GetIdField()->SetText("31", 1);
  WUXElement* cancel = dialog->GetWindow()->FindElement("CancelB");
  ASSERT_NE(cancel, nullptr);
  cancel->SendEvent(new WUXSelectEvent(cancel));
  Pump();
  EXPECT_EQ(dialog->GetChosenId(), -1);
  EXPECT_FALSE(dialog->GetWindow()->IsShowing());
}

// A window's action goes to its own editor; its change of attributes opens
// an undo step of that name first.
TEST_F(SYMViewTest, AWindowsActionsGoToItsEditorAndAttributesOpenAnUndoStep) {
  static std::vector<std::string> runs;
  runs.clear();
  static const SYMEditActionHooks kRecording = {
      [](TYRNObject* editor, int operation) {
        runs.push_back(std::string(editor->GetNameRef()) + " " + std::to_string(operation));
        const void* step = TYRNUndoManager::Get() ? TYRNUndoManager::Get()->GetCurrentStep() : nullptr;
        runs.push_back(step ? "step" : "no step");
      },
      nullptr, nullptr};
  const SYMEditActionHooks* former = SYMSetEditActionHooks(&kRecording);
  // The two actions as the action file gives them, for the window.
  for (const char* name : {"SymbolEditorDelete", "SymbolEditorAttributes"}) {
    PTNSubTree info("InstanceInfo");
    const char* classes[] = {"", "SYMEdit", "TYRNSYMView", nullptr};
    info.AddChild(new PTNStringList("Classes", const_cast<char**>(classes)));
    new TYRNAction(GetActionRegistry(), name, &info);
  }
  BindSymbolEditorActions();
  TYRNObject editor(nullptr, "SYMEdit");
  auto* window = NewWindow(new TYRNSYMView(project, "SymbolView", &editor), nullptr, nullptr);
  for (const char* name : {"SymbolEditorDelete", "SymbolEditorAttributes"}) {
    TYRNAction* action = FindAction(name);
    ASSERT_NE(action, nullptr) << name;
    FreeValueNode(action->Invoke(window, 0, nullptr));
  }
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], "SYMEdit " + std::to_string(kSYMEditDelete));
  EXPECT_EQ(runs[2], "SYMEdit " + std::to_string(kSYMEditAttributes));
  EXPECT_EQ(runs[3], "step");
  StringList undo = TYRNUndoManager::Get()->GetUndoList();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(std::string(undo[0]), std::string("Undo ") + NLSLookup("@@Attributes"));
  DestroyStringList(undo);
  SYMSetEditActionHooks(former);
  for (const char* name : {"SymbolEditorDelete", "SymbolEditorAttributes"}) FindAction(name)->DestroyNow();
  window->DestroyNow();
}

// The context menu is built afresh on every request, with the new-shape
// entries in their submenu and an entry for each named command there is.
TEST_F(SYMViewTest, TheContextMenuHoldsTheShapeClipboardAndCodeEntries) {
  TYRNMap* map = NewMap(100, 100);
  TYRNMapArea* area = NewArea(map, 100, 100);
  auto* window = NewWindow(new TYRNSYMView(project, "SymbolView", nullptr), map, area);
  ASSERT_NE(window->GetView(), nullptr);
  WUXPopupItem* first = window->BuildViewPopup();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "ViewPopupPI");
  for (const char* entry :
       {"NewShapesPI|NewLinePI", "NewShapesPI|NewPolygonPI", "ShapeCopyPI", "OpenVecEditToolsPI", "SetRepCodePI"})
    EXPECT_NE(first->FindElement(entry), nullptr) << entry;
  EXPECT_EQ(first->FindElement("NewShapesPI|NewTracePI"), nullptr) << "a command there is not has an entry";
  WUXPopupItem* second = window->BuildViewPopup();
  EXPECT_EQ(window->GetContextMenu(), second);
  window->DestroyNow();
}

// The zoom window's cursor follows the main window's to another whole
// paper unit, and stays where it is for a move within one.
TEST_F(SYMViewTest, AMainCursorMoveBelowOnePaperUnitLeavesTheZoomCursor) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* area = NewArea(map, 400, 400);
  auto* main = NewWindow(new TYRNViewWindow(project, "Main"), map, area);
  auto* zoom = NewWindow(new TYRNViewWindow(project, "Zoom"), map, area);
  ASSERT_NE(main->GetCursor(), nullptr);
  ASSERT_NE(zoom->GetCursor(), nullptr);
  auto* observer = new TYRNZoomViewObserver(zoom, "TYRNZoomViewObserver", main, zoom);
  EXPECT_STREQ(observer->GetClassName(), "TYRNZoomViewObserver");
  auto at = [&] {
    double x = 0, y = 0;
    zoom->GetCursor()->GetPosition(&x, &y);
    return std::vector<double>{x, y};
  };
  main->GetCursor()->SetPosition(123.6, 77.2);
  Pump();
  const std::vector<double> first = at();
  EXPECT_NEAR(first[0], 123.6, 1e-6);
  EXPECT_NEAR(first[1], 77.2, 1e-6);
  main->GetCursor()->SetPosition(123.9, 77.4);
  Pump();
  EXPECT_EQ(at(), first);
  main->GetCursor()->SetPosition(124.1, 77.4);
  Pump();
  EXPECT_NEAR(at()[0], 124.1, 1e-6);
  // The main window may go first; the observer goes with the zoom window.
  main->DestroyNow();
  Pump();
  zoom->DestroyNow();
}

}  // namespace symview_test
