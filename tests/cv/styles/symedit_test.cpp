// The symbol editor opened for a style table's symbol file: its window's
// title and status, symbols copied into the working layer and written back
// only when edited, the file read again after saving, the id rules of its
// new-symbol and attributes dialogs with undo of a rename, a file that may
// not be modified, the symbol table a data set keeps with its symbols, the
// saving of a file of new symbols under a chosen name, and the watch on the
// active object while the symbol window is current.
#include "cv/styles/symedit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/styles/repcodesymmanage.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/styles/symeditactions.h"
#include "cv/styles/symview.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/toolbarconfig.h"
#include "gearkit/repdialogs.h"
#include "mapmodel/paneltestsupport.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace symedit_test {

namespace {

const std::vector<GDBVertex> kSquare = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
const std::vector<GDBVertex> kTriangle = {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0, 0.5, 0}, {-0.5, -0.5, 0}};

// A symbol file with the squares 12 and 30.
void WriteSymbolFile(const std::string& path) {
  ARTStyleList_t* list = ARTAllocStyleList();
  ASSERT_TRUE(ARTCreateSymbolDataSet(list, path.c_str(), GDB_FORMAT_NATIVE)) << path;
  GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
  for (int symbol : {12, 30}) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(kSquare.size()), kSquare.data());
    int32_t ids[] = {id};
    EXPECT_TRUE(ARTSetSymbol(list, symbol, "Square", ids, 1));
  }
  ARTCloseSymbolDataSet(list);
  ARTDestroyStyleList(list);
}

std::vector<GDBVertex> Vertices(GDBLayer_t* layer, int id) {
  int count = 0;
  GDBVertex* vertices = GDBGetVerticesRef(layer, id, &count);
  return vertices ? std::vector<GDBVertex>(vertices, vertices + count) : std::vector<GDBVertex>();
}

std::vector<int> Shapes(GDBLayer_t* layer) {
  std::vector<int> ids;
  for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

bool Same(const std::vector<GDBVertex>& a, const std::vector<GDBVertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// The shapes of each symbol id as a reader that never saw the editor
// finds them in the file.
std::vector<std::pair<int, std::vector<GDBVertex>>> ReadBack(const std::string& path, int segment) {
  std::vector<std::pair<int, std::vector<GDBVertex>>> found;
  FILE* fp = GDBOpen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << path;
  if (!fp) return found;
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  EXPECT_NE(layer, nullptr);
  if (layer)
    for (int id : Shapes(layer)) found.push_back({GDBGetGroupId(layer, id), Vertices(layer, id)});
  GDBClose(fp);
  return found;
}

class SYMEditTest : public ViewerAppTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    ALLRegister();
    StartViewer({"NewPolygon", "SymbolEditorSave"}, nullptr);
    TBInstallToolbarConfig();
    RegisterGUIConfigClasses();
    current = project;
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
    formerPanels = TYRNSetStylePanelHooks(nullptr);
    TYRNInstallStylePanels();
    path = dir.file("set.sym");
    WriteSymbolFile(path);
    map = new TYRNMap(project, "Roads");
    rst = map->FindRSTById(map->NewRST(1, 0, 1));
    ASSERT_NE(rst, nullptr);
    ASSERT_TRUE(rst->LinkSymbolDataSet(path.c_str()));
    index = rst->GetSymbolFileIndex(path.c_str());
    ASSERT_GE(index, 0);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (editor) editor->DestroyNow();
    Pump();
    TYRNSetStylePanelHooks(formerPanels);
    TYRNSetProjectAppHooks(formerLinks);
    current = nullptr;
    SYMSetViewEditorHooks(nullptr);
    SYMSetEditActionHooks(nullptr);
    ViewerAppTest::TearDown();
  }
  SYMEdit* Open() {
    editor = dynamic_cast<SYMEdit*>(OpenSymbolEditor(nullptr, rst, index));
    Pump();
    return editor;
  }
  std::string Pane(const char* name) {
    MessageBar* bar = editor->GetView()->GetMessageBar();
    MessageBarPane* pane = bar ? bar->FindPane(name) : nullptr;
    return pane && pane->GetShownText() ? pane->GetShownText() : "<none>";
  }
  GDBLayer_t* Work() { return editor->GetWorkingLayer()->GetGDBLayer(); }
  // Types the id and description into the dialog and presses OK.
  void Answer(SYMIdDialog* dialog, const char* id, const char* description) {
    dialog->GetIdField()->SetText(id, 1);
    dialog->GetDescriptionField()->SetText(description, 1);
    WUXElement* ok = dialog->GetWindow()->FindElement("OkB");
    ok->SendEvent(new WUXSelectEvent(ok));
    Pump();
    if (auto* warning = dynamic_cast<WUXWindow*>(WUGetPrimaryDisplay()->FindElement("ErrorWindowW"))) {
      const char* text = warning->FindElement("AreaA|LabelL") ? warning->FindElement("AreaA|LabelL")->GetText() : "";
      lastWarning = text ? text : "";
      warning->Popdown();
      warning->DestroyNow();
    } else {
      lastWarning.clear();
    }
  }

  TempDir dir;
  std::string path;
  TYRNMap* map = nullptr;
  RSTAbstract* rst = nullptr;
  int index = -1;
  SYMEdit* editor = nullptr;
  std::string lastWarning;
  const TYRNStylePanelHooks* formerPanels = nullptr;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  static TYRNProject* current;
};
TYRNProject* SYMEditTest::current = nullptr;

}  // namespace

// Opened for the file, the editor's window is titled with the file and
// shows no symbol; a second opening raises the same editor. A symbol
// activated comes into the working layer; switching without an edit leaves
// the file unmodified; an edited symbol is written back on the switch and
// the saved file holds it.
TEST_F(SYMEditTest, TheEditorCopiesASymbolInAndWritesItBackOnlyWhenEdited) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_STREQ(editor->GetClassName(), "SYMEdit");
  EXPECT_TRUE(editor->IsA("TYRNUndo"));
  EXPECT_EQ(OpenSymbolEditor(nullptr, rst, index), editor);
  ASSERT_NE(editor->GetView(), nullptr);
  EXPECT_EQ(project->GetViewWindow(), editor->GetView());
  EXPECT_EQ(std::string(editor->GetView()->GetToolkitWindow()->GetText()), "Symbol Editor [" + path + "]");
  EXPECT_EQ(Pane("Symbol Id"), "Symbol: None");
  ASSERT_NE(editor->GetWorkingLayer(), nullptr);
  EXPECT_STREQ(Work()->pszName, "Actual Symbol Layer");
  EXPECT_FALSE(editor->GetWorkingLayer()->IsWritable()) << "no symbol to draw into";
  EXPECT_EQ(editor->GetFirstSymbol(), 12);

  editor->ActivateSymbol(12);
  EXPECT_EQ(Pane("Symbol Id"), "Symbol: None") << "the status follows on a refresh only";
  editor->GetView()->UpdateStatusFields();
  EXPECT_EQ(Pane("Symbol Id"), "Symbol: 12 - Square");
  EXPECT_TRUE(editor->GetWorkingLayer()->IsWritable());
  ASSERT_EQ(Shapes(Work()).size(), 1u);
  EXPECT_TRUE(Same(Vertices(Work(), Shapes(Work())[0]), kSquare));

  editor->ActivateSymbol(30);
  EXPECT_EQ(editor->IsSymbolFilesModified(), 0) << "switching without an edit";
  ASSERT_EQ(Shapes(Work()).size(), 1u) << "the shapes of 12 went back";
  const int shape = Shapes(Work())[0];
  editor->GetWorkingLayer()->SetShapeVertices(shape, static_cast<int>(kTriangle.size()), kTriangle.data());
  EXPECT_EQ(editor->IsSymbolFilesModified(), 1);
  editor->ActivateSymbol(12);
  int count = 0;
  const int32_t* thirty = ARTGetSymbol(rst->GetREPStyleList(), 30, &count);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(Same(Vertices(editor->GetSymbolLayer(), thirty[0]), kTriangle));

  const int segment = editor->GetSymbolLayer()->nSegment;
  editor->SaveCB();
  const auto saved = ReadBack(path, segment);
  ASSERT_EQ(saved.size(), 2u);
  for (const auto& symbol : saved) {
    SCOPED_TRACE(symbol.first);
    EXPECT_TRUE(Same(symbol.second, symbol.first == 30 ? kTriangle : kSquare));
  }
}

// Create and Attributes go through the id dialogs: an id out of range or
// another symbol's is refused and the dialog stays up; a new id becomes
// current with an empty working layer; a symbol may keep its own id, and a
// rename undone brings back the old id and name.
TEST_F(SYMEditTest, CreateAndAttributesFollowTheIdRulesAndARenameIsUndone) {
  ASSERT_NE(Open(), nullptr);
  struct Case {
    const char* typed;
    int current;  // the editor's symbol afterwards
    const char* warning;
  } creates[] = {
      {"0", -1, "must be between"},
      {"16777216", -1, "must be between"},
      {"30", -1, "already a symbol"},
      {"40", 40, ""},
  };
  for (const Case& c : creates) {
    SCOPED_TRACE(c.typed);
    if (!editor->GetNewSymbolDialog()) editor->Create();
    ASSERT_NE(editor->GetNewSymbolDialog(), nullptr);
    EXPECT_STREQ(editor->GetNewSymbolDialog()->GetClassName(), "SYMCreateMenu");
    Answer(editor->GetNewSymbolDialog(), c.typed, "Star");
    EXPECT_NE(lastWarning.find(c.warning), std::string::npos) << lastWarning;
    EXPECT_EQ(editor->GetCurrentSymbol(), c.current);
    EXPECT_EQ(editor->GetNewSymbolDialog() != nullptr, c.current == -1) << "a refused id keeps the dialog";
  }
  EXPECT_STREQ(editor->GetCurrentName(), "Star");
  EXPECT_TRUE(Shapes(Work()).empty());
  EXPECT_TRUE(editor->GetWorkingLayer()->IsWritable());

  editor->ActivateSymbol(12);
  struct Rename {
    const char* typed;
    int current;
    const char* warning;
  } renames[] = {{"30", 12, "already a symbol"}, {"12", 12, ""}, {"31", 31, ""}};
  for (const Rename& r : renames) {
    SCOPED_TRACE(r.typed);
    if (!editor->GetAttributesDialog()) {
      TYRNUndoManager::Get()->StartNewUndoStep("@@Attributes", editor);
      editor->Attributes();
    }
    ASSERT_NE(editor->GetAttributesDialog(), nullptr);
    EXPECT_STREQ(editor->GetAttributesDialog()->GetClassName(), "SYMAttributesMenu");
    Answer(editor->GetAttributesDialog(), r.typed, "Big square");
    EXPECT_NE(lastWarning.find(r.warning), std::string::npos) << lastWarning;
    EXPECT_EQ(editor->GetCurrentSymbol(), r.current);
  }
  // The fold-back writes the shapes under the new id only.
  editor->ActivateSymbol(30);
  ARTStyleList_t* list = rst->GetREPStyleList();
  EXPECT_TRUE(ARTSymbolExist(list, 31));
  EXPECT_FALSE(ARTSymbolExist(list, 12));
  EXPECT_STREQ(ARTGetSymbolName(list, 31), "Big square");

  editor->ActivateSymbol(31);
  ASSERT_TRUE(TYRNUndoManager::Get()->Undo());
  EXPECT_EQ(editor->GetCurrentSymbol(), 12);
  EXPECT_STREQ(editor->GetCurrentName(), "Big square") << "the keeping of 12 renamed it first";
  editor->ActivateSymbol(30);
  EXPECT_TRUE(ARTSymbolExist(list, 12));
  EXPECT_FALSE(ARTSymbolExist(list, 31));
  int count = 0;
  const int32_t* twelve = ARTGetSymbol(list, 12, &count);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(Same(Vertices(editor->GetSymbolLayer(), twelve[0]), kSquare));
}

// A file that may not be modified opens read-only: a symbol shows but
// cannot be drawn into, and saving leaves the file as it was.
TEST_F(SYMEditTest, AFileThatMayNotBeModifiedOpensReadOnlyAndIsNotSavedOver) {
  ARTGetSymbolDataSet(rst->GetREPStyleList(), index)->canBeModified = 0;
  ASSERT_EQ(ARTSymbolFileCanBeModifiedUsingIndex(rst->GetREPStyleList(), index), 0);
  const std::string before = ReadFile(path);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(editor->IsWritable(), 0);
  editor->ActivateSymbol(12);
  EXPECT_FALSE(editor->GetWorkingLayer()->IsWritable());
  ASSERT_EQ(Shapes(Work()).size(), 1u);
  // Even a change that reaches the working layer is not written back.
  GDBSetVertices(Work(), Shapes(Work())[0], static_cast<int>(kTriangle.size()), kTriangle.data());
  EXPECT_EQ(editor->IsSymbolFilesModified(), 0);
  editor->SaveCB();
  editor->ActivateSymbol(30);
  EXPECT_EQ(ReadFile(path), before);
  int count = 0;
  const int32_t* twelve = ARTGetSymbol(rst->GetREPStyleList(), 12, &count);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(Same(Vertices(editor->GetSymbolLayer(), twelve[0]), kSquare));
}

// Closing folds the symbol back without writing the file, pops the window
// down, and the editor goes; the next opening makes a new one.
TEST_F(SYMEditTest, CloseFoldsBackWithoutWritingAndEndsTheEditor) {
  ASSERT_NE(Open(), nullptr);
  editor->ActivateSymbol(12);
  editor->GetWorkingLayer()->SetShapeVertices(Shapes(Work())[0], static_cast<int>(kTriangle.size()), kTriangle.data());
  const std::string before = ReadFile(path);
  int popdowns = 0;
  editor->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate, nullptr,
      &popdowns);
  editor->CloseView();
  EXPECT_EQ(popdowns, 1);
  EXPECT_EQ(ReadFile(path), before);
  Pump();
  editor = nullptr;
  SYMEdit* again = Open();
  ASSERT_NE(again, nullptr);
  again->ActivateSymbol(12);
  EXPECT_TRUE(Same(Vertices(Work(), Shapes(Work())[0]), kTriangle)) << "kept in the table";
}

// A symbol chosen from the list becomes current; a duplicate takes the
// current shapes under its new id; Delete asks first and on Yes removes the
// current symbol, leaving none.
TEST_F(SYMEditTest, SelectDuplicateAndDeleteWorkOnTheCurrentSymbol) {
  ASSERT_NE(Open(), nullptr);
  editor->Select();
  ASSERT_NE(editor->GetSymbolListDialog(), nullptr);
  auto* rows = dynamic_cast<WUXList*>(editor->GetSymbolListDialog()->GetWindow()->FindElement("SymbolLST"));
  ASSERT_NE(rows, nullptr);
  rows->SetSelection(1, 0, 0);
  WUXElement* done = editor->GetSymbolListDialog()->GetWindow()->FindElement("SYMListDoneB");
  ASSERT_NE(done, nullptr);
  done->SendEvent(new WUXSelectEvent(done));
  Pump();
  EXPECT_EQ(editor->GetSymbolListDialog(), nullptr);
  EXPECT_EQ(editor->GetCurrentSymbol(), 30);
  EXPECT_EQ(Pane("Symbol Id"), "Symbol: 30 - Square");
  ASSERT_EQ(Shapes(Work()).size(), 1u);

  editor->Duplicate();
  ASSERT_NE(editor->GetNewSymbolDialog(), nullptr);
  EXPECT_STREQ(editor->GetNewSymbolDialog()->GetIdField()->GetText(), "30");
  Answer(editor->GetNewSymbolDialog(), "31", "Copy");
  EXPECT_EQ(editor->GetCurrentSymbol(), 31);
  ARTStyleList_t* list = rst->GetREPStyleList();
  int count = 0;
  const int32_t* copy = ARTGetSymbol(list, 31, &count);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(Same(Vertices(editor->GetSymbolLayer(), copy[0]), kSquare));
  EXPECT_STREQ(ARTGetSymbolName(list, 31), "Copy");
  EXPECT_TRUE(ARTSymbolExist(list, 30));

  WUXDisplay::PushResponse(2);  // No
  editor->Delete();
  EXPECT_EQ(editor->GetCurrentSymbol(), 31);
  WUXDisplay::PushResponse(1);  // Yes
  editor->Delete();
  EXPECT_EQ(editor->GetCurrentSymbol(), -1);
  EXPECT_FALSE(ARTSymbolExist(list, 31));
  EXPECT_TRUE(Shapes(Work()).empty());
  EXPECT_FALSE(editor->GetWorkingLayer()->IsWritable());
  EXPECT_EQ(Pane("Symbol Id"), "Symbol: None");
}

// A symbol of more than a thousand elements keeps its first thousand.
TEST_F(SYMEditTest, ASymbolKeepsAtMostAThousandElements) {
  ASSERT_NE(Open(), nullptr);
  editor->ActivateSymbol(12);
  const GDBVertex dot{0, 0, 0};
  for (int i = 0; i < 1000; ++i) GDBSetVertices(Work(), GDBCreateShape(Work(), -1), 1, &dot);
  ASSERT_EQ(Shapes(Work()).size(), 1001u);
  editor->ActivateSymbol(30);
  int count = 0;
  const int32_t* twelve = ARTGetSymbol(rst->GetREPStyleList(), 12, &count);
  EXPECT_EQ(count, 1000);
  ASSERT_NE(twelve, nullptr);
  EXPECT_TRUE(Same(Vertices(editor->GetSymbolLayer(), twelve[0]), kSquare)) << "the first ones are kept";
}

// The code panels come up over the working layer and the symbol table,
// titled as the editor names them, each made once; the code pane names
// the working layer's drawing code.
TEST_F(SYMEditTest, TheCodePanelsOpenOverTheWorkingLayerOnce) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(editor->GetSymbolTable(), nullptr);
  const char* code = editor->GetWorkingLayer()->GetDrawingRepCode();
  ASSERT_NE(code, nullptr) << "new shapes have a code to be drawn with";
  editor->GetView()->UpdateStatusFields();
  EXPECT_EQ(Pane("RepCode Desc"), std::string("RepCode: ") + editor->GetDrawingRepCodeText());
  EXPECT_EQ(std::string(editor->GetDrawingRepCodeText()).rfind(std::string(code) + " - ", 0), 0u);
  struct Case {
    void (SYMEdit::*open)();
    RepCodeSymMange* (SYMEdit::*panel)() const;
    const char* className;
    const char* title;
  } cases[] = {
      {&SYMEdit::SetRepCode, &SYMEdit::GetStyleAttributePanel, "SYMRSTSetRepCode", "Set Style Attribute"},
      {&SYMEdit::EditRST, &SYMEdit::GetRSTEditPanel, "RepCodeSymMange", "Edit Symbol RST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    (editor->*c.open)();
    Pump();
    RepCodeSymMange* panel = (editor->*c.panel)();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetClassName(), c.className);
    EXPECT_EQ(panel->GetRST(), editor->GetSymbolTable());
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), c.title);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    (editor->*c.open)();
    EXPECT_EQ((editor->*c.panel)(), panel);
  }
}

// The ids of a style list's styles, in its order.
std::vector<int> StyleIds(const ARTStyleList_t* list) {
  std::vector<int> ids;
  for (ARTStyle_t* style = ARTGetFirstStyle(list); style; style = ARTGetNextStyle(list)) ids.push_back(style->id);
  return ids;
}

// The symbol table a symbol file's data set keeps, as a reader of its own
// finds it: the ids of its styles, or "none" as the only entry.
std::vector<std::string> StoredTable(const std::string& path, int segment) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << path;
  if (!fp) return {"unreadable"};
  std::vector<std::string> found;
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  ARTStyleList_t* stored = layer ? GDBGetRepTable(layer) : nullptr;
  if (!stored) {
    found.push_back("none");
  } else {
    found.push_back(stored->name ? stored->name : "");
    for (int id : StyleIds(stored)) found.push_back(std::to_string(id));
  }
  GDBClose(fp);
  return found;
}

std::vector<std::string> Named(const char* name, const std::vector<int>& ids) {
  std::vector<std::string> all{name};
  for (int id : ids) all.push_back(std::to_string(id));
  return all;
}

// A data set that keeps a symbol table of its own draws its symbols with
// it; saving stores the editor's table, codes edited there included, back
// in the data set beside the symbols.
TEST_F(SYMEditTest, TheSymbolTableOfTheDataSetIsUsedAndSavedWithTheSymbols) {
  GDBLayer_t* layer = rst->GetSymbolGDBLayer(path.c_str());
  ASSERT_NE(layer, nullptr);
  const int segment = layer->nSegment;
  EXPECT_EQ(StoredTable(path, segment), std::vector<std::string>{"none"});
  ARTStyleList_t* own = ARTCopyStyleList(ARTGetGlobalSymbolART());
  const std::vector<int> all = StyleIds(own);
  ASSERT_GE(all.size(), 3u);
  ASSERT_EQ(ARTDeleteStyleById(own, all[0]), 0);
  GDBSetRepTable(layer, own);
  ARTDestroyStyleList(own);
  GDBSyncLayer(layer);
  const std::vector<int> kept(all.begin() + 1, all.end());
  EXPECT_EQ(StoredTable(path, segment), Named("SymbolRST", kept));

  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(editor->GetSymbolTable(), nullptr);
  ARTStyleList_t* shown = editor->GetSymbolTable()->GetREPStyleList();
  EXPECT_EQ(StyleIds(shown), kept) << "the data set's table, not the system's";
  // A code removed in the editor's table goes into the file on saving.
  ASSERT_EQ(ARTDeleteStyleById(shown, all[1]), 0);
  editor->ActivateSymbol(12);
  editor->SaveCB();
  EXPECT_EQ(StoredTable(path, segment), Named("SymbolRST", std::vector<int>(all.begin() + 2, all.end())));
  EXPECT_EQ(ReadBack(path, segment).size(), 2u) << "the symbols stay";
}

// A data set without a table of its own is drawn with the system's symbol
// table, which saving then stores with the symbols.
TEST_F(SYMEditTest, ADataSetWithoutATableGetsTheSystemsOnSaving) {
  ASSERT_NE(Open(), nullptr);
  const int segment = editor->GetSymbolLayer()->nSegment;
  EXPECT_EQ(StyleIds(editor->GetSymbolTable()->GetREPStyleList()), StyleIds(ARTGetGlobalSymbolART()));
  editor->SaveCB();
  EXPECT_EQ(StoredTable(path, segment), Named("SymbolRST", StyleIds(ARTGetGlobalSymbolART())));
}

// A file of new symbols is saved through the chooser of a name: the chosen
// file, read by a reader of its own, holds the drawn symbol and the symbol
// table; the editor goes on with the file under its new name.
TEST_F(SYMEditTest, ANewSymbolFileIsSavedUnderTheChosenNameAndReadsBack) {
  static const PANWidgetFactories factories = {PanelWidgets::Selector, PanelWidgets::UsedOther,
                                               PanelWidgets::PopupSelector, PanelWidgets::List, PanelWidgets::SetList};
  const PANWidgetFactories* former = PANSetWidgetFactories(&factories);
  PanelWidgets::lastSelector = nullptr;
  NewSymbol(rst);
  index = rst->GetNumberOfSymbolFiles() - 1;
  ASSERT_EQ(rst->IsNewSymbols(index), 1);
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(editor->IsWritable(), 1);
  editor->Create();
  ASSERT_NE(editor->GetNewSymbolDialog(), nullptr);
  Answer(editor->GetNewSymbolDialog(), "5", "Triangle");
  ASSERT_EQ(editor->GetCurrentSymbol(), 5);
  editor->GetWorkingLayer()->SetShapeVertices(GDBCreateShape(Work(), -1), static_cast<int>(kTriangle.size()),
                                              kTriangle.data());

  editor->SaveCB();
  StandInSelector* selector = PanelWidgets::lastSelector;
  ASSERT_NE(selector, nullptr) << "no file selector came up";
  EXPECT_EQ(selector->mask, "ZYQ Symbols (.sym) *.sym");
  EXPECT_EQ(editor->GetSaveAsPanel() != nullptr, true);
  PanelWidgets::lastSelector = nullptr;
  selector->SetText(dir.file("Marks").c_str(), 0);  // the extension is added
  selector->SendEvent(new WUXSelectEvent);
  selector->SendEvent(new WUXPopdownEvent);
  Pump();

  const std::string chosen = dir.file("Marks.sym");
  ASSERT_EQ(DKCheck(chosen.c_str()), 1);
  EXPECT_EQ(rst->IsNewSymbols(index), 0);
  EXPECT_EQ(std::string(editor->GetFileName()), chosen);
  EXPECT_EQ(std::string(editor->GetView()->GetToolkitWindow()->GetText()), "Symbol Editor [" + chosen + "]");
  const int segment = editor->GetSymbolLayer()->nSegment;
  const auto saved = ReadBack(chosen, segment);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, 5);
  EXPECT_TRUE(Same(saved[0].second, kTriangle));
  EXPECT_EQ(StoredTable(chosen, segment), Named("SymbolRST", StyleIds(ARTGetGlobalSymbolART())));
  // The editor goes on with the symbol from the saved file.
  EXPECT_EQ(editor->GetCurrentSymbol(), 5);
  ASSERT_EQ(Shapes(Work()).size(), 1u);
  EXPECT_TRUE(Same(Vertices(Work(), Shapes(Work())[0]), kTriangle));
  EXPECT_EQ(editor->GetSaveAsPanel(), nullptr) << "the chooser went";
  PANSetWidgetFactories(former);
}

// The chooser proposes a name beside the project when it has one, else
// "NewSymbols.sym", and a fresh name when the proposed file exists.
TEST_F(SYMEditTest, SavingNewSymbolsProposesANameThatIsNotTaken) {
  static const PANWidgetFactories factories = {PanelWidgets::Selector, PanelWidgets::UsedOther,
                                               PanelWidgets::PopupSelector, PanelWidgets::List, PanelWidgets::SetList};
  const PANWidgetFactories* former = PANSetWidgetFactories(&factories);
  struct Back {
    std::string folder;
    std::string name;
    TYRNProject* project;
    ~Back() {
      EXPECT_EQ(chdir(folder.c_str()), 0);
      project->SetName(name.c_str());
    }
  };
  char* here = getcwd(nullptr, 0);
  Back back{here ? here : ".", project->GetNameRef() ? project->GetNameRef() : "", project};
  std::free(here);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  NewSymbol(rst);
  index = rst->GetNumberOfSymbolFiles() - 1;
  ASSERT_NE(Open(), nullptr);
  const std::string survey = dir.file("Survey.gpr");
  struct Case {
    std::string projectName;
    const char* taken;  // a file that exists already, or null
    std::string proposed;
  } cases[] = {
      {"@unnamedproject:<unnamed project>", nullptr, "NewSymbols.sym"},
      {"@unnamedproject:<unnamed project>", "NewSymbols.sym", "NewSymbols(2).sym"},
      {survey, nullptr, dir.file("Survey.sym")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposed);
    project->SetName(c.projectName.c_str());
    if (c.taken) WriteFile(dir.file(c.taken), "taken");
    PanelWidgets::lastSelector = nullptr;
    editor->SaveCB();
    StandInSelector* selector = PanelWidgets::lastSelector;
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(selector->GetText(), nullptr);
    EXPECT_EQ(std::string(selector->GetText()), c.proposed);
    selector->SendEvent(new WUXPopdownEvent);  // closed without a choice
    Pump();
    EXPECT_EQ(editor->GetSaveAsPanel(), nullptr);
    EXPECT_EQ(rst->IsNewSymbols(index), 1) << "nothing saved";
  }
  EXPECT_EQ(ReadFile(dir.file("NewSymbols.sym")), "taken");
  PANSetWidgetFactories(former);
}

// While the symbol window is the current view the editor watches the
// active object, its working layer: when that layer goes, the editor drops
// it and goes on without one instead of working on what is gone.
TEST_F(SYMEditTest, TheWorkingLayerGoingWhileTheSymbolWindowIsCurrentIsDroppedByTheEditor) {
  ASSERT_NE(Open(), nullptr);
  editor->Show();
  ASSERT_EQ(project->GetViewWindow(), editor->GetView());
  ASSERT_EQ(project->GetActiveObject(nullptr), editor->GetWorkingLayer());
  editor->ActivateSymbol(12);
  editor->GetWorkingLayer()->DestroyNow();
  Pump();
  EXPECT_EQ(editor->GetWorkingLayer(), nullptr);
  // Nothing left to fold back: the symbols in the table stay as they were.
  editor->ActivateSymbol(30);
  editor->SaveCB();
  EXPECT_EQ(editor->GetDrawingRepCodeText(), nullptr);
  EXPECT_EQ(ReadBack(path, editor->GetSymbolLayer()->nSegment).size(), 2u);
}

}  // namespace symedit_test
