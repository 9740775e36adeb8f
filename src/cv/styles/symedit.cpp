// The symbol editor over one symbol file of a style table: its private map, area and working layer, the
// copying of a symbol between the file and the working layer, saving, the id dialogs, the list and the panels.
#include "cv/styles/symedit.h"

#include <strings.h>

#include <cstdio>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/layoutgrid.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layoutguide.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/repcodesymmanage.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/symeditactions.h"
#include "cv/styles/symview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/repdialogs.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// A symbol keeps at most this many elements.
const int kSymbolMostElements = 1000;
// What one undo state of the editor counts against the undo memory.
const int kSymbolStateBytes = 8;

int SymLayerHasField(GDBLayer_t* layer, const char* name) { return layer && GDBGetFieldIndex(layer, name) >= 0; }

// All three fields must be there; a file lacking even one is upgraded by the constructor before it
// is edited.
int SymFieldsAreCurrent(GDBLayer_t* layer) {
  return SymLayerHasField(layer, "GroupDesc") && SymLayerHasField(layer, "RingStart") &&
         SymLayerHasField(layer, "Angle");
}

// The ids are collected first because the callers create and delete shapes as they go, which would
// disturb a walk over the layer itself. A null layer gives an empty list.
std::vector<int> SymShapeIds(GDBLayer_t* layer) {
  std::vector<int> ids;
  if (layer)
    for (int id = GDBGetNext(layer, -1); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

// Copies a shape with its vertices and the fields both layers have.
void SymCopyShape(GDBLayer_t* from, int fromId, GDBLayer_t* to, int toId) {
  // The shape read here is this function's to free. When it cannot be read, the target shape stays
  // as it was created.
  GDBFatShape* shape = GDBGetFatShape(from, fromId);
  if (!shape) return;
  GDBSetFatShape(to, toId, shape, nullptr);
  GDBFatShapeFree(shape);
}

// The event callbacks use this to test their target: null or another class gives null, and the
// callback does nothing.
SYMEdit* AsSymbolEditor(TYRNObject* object) { return dynamic_cast<SYMEdit*>(object); }

// The name a symbol file's own style table has.
const char kSymbolTableName[] = "SymbolRST";

// The data set must be able both to read and to write a style table; one of the two is not enough.
int SymCanStoreTable(GDBLayer_t* layer) {
  return layer && layer->psInfo && layer->psInfo->GetRst && layer->psInfo->SetRst ? 1 : 0;
}

// The style table the symbol file's data set keeps, when it is a symbol
// table; null otherwise.
ARTStyleList_t* SymOwnTable(GDBLayer_t* layer) {
  ARTStyleList_t* own = layer ? GDBGetRepTable(layer) : nullptr;
  return own && own->name && strcasecmp(own->name, kSymbolTableName) == 0 ? own : nullptr;
}

}  // namespace

namespace {

// The one watch of the process on the project's active object while a
// symbol window is the current view: the editor of that window learns when
// the object goes, so that its window never keeps working on an object
// that no longer exists. It is armed the first time a symbol window
// becomes current after another kind of view was.
struct SymActiveWatch {
  // Null when no object was active as the watch was armed, or after the object has gone.
  TYRNObject* watched = nullptr;
  // The editor that is the target of the callback on the watched object; SymStopWatching needs it
  // to take that callback away.
  SYMEdit* editor = nullptr;
  // Stays set while symbol windows follow one another, even when nothing is watched, and is reset
  // when another kind of view becomes current or the watching editor is destroyed.
  bool armed = false;
};
SymActiveWatch gActiveWatch;

// Must run while the editor field still names the editor that registered the callback, since
// removal goes by that target. It leaves the editor and armed fields to the caller.
void SymStopWatching() {
  if (gActiveWatch.watched)
    gActiveWatch.watched->RemoveCallback(WObjectDestroyEvent::Code, nullptr, EvAny, gActiveWatch.editor, nullptr);
  gActiveWatch.watched = nullptr;
}

}  // namespace

// ------------------------------------------------------------ construction

SYMEdit::SYMEdit(RSTAbstract* table, const char* name) : TYRNUndo(table, "SYMEdit"), table(table) {
  // The class is registered once per process, by the first editor made.
  static int registered = 0;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "SYMEdit", "TYRNUndo", nullptr);
    registered = 1;
  }
  EnableUndo(1);
  fileName = name ? name : "";
  // The editor is bound to its file by name; the index is looked up from it and is -1 without a
  // table or when the table lacks the file.
  fileIndex = table ? table->GetSymbolFileIndex(fileName.c_str()) : -1;
  ARTStyleList_t* list = table ? table->GetREPStyleList() : nullptr;
  writable = list && fileIndex >= 0 ? ARTSymbolFileCanBeModifiedUsingIndex(list, fileIndex) : 0;
  if (writable) {
    fieldsCurrent = SymFieldsAreCurrent(table->GetSymbolGDBLayer(fileName.c_str()));
    if (!fieldsCurrent) {
      // The index is looked up again after the upgrade and the fields are checked again, so
      // fieldsCurrent tells what the file really has now. A file that cannot be modified is not
      // upgraded, and its fieldsCurrent is not set here.
      ARTUpgradeSymbolLayerUsingIndex(list, fileIndex);
      fileIndex = table->GetSymbolFileIndex(fileName.c_str());
      fieldsCurrent = fileIndex >= 0 && SymFieldsAreCurrent(table->GetSymbolGDBLayer(fileName.c_str()));
    }
  }
  symbolLayer = table && fileIndex >= 0 ? table->GetSymbolGDBLayer(fileName.c_str()) : nullptr;
  // The order of these steps matters: the view brings the project and map, the symbol table reads
  // symbolLayer, the working layer needs the project, map and symbol table, and the grid needs the
  // map.
  CreateView();
  CreateSymbolTable();
  CreateWorkingLayer();
  CreateDisplayTable();
  SetupGrid();
  if (table) {
    // These callbacks name this editor as their target, which lets DestroyRespond remove them with
    // one call per object.
    table->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
    table->AddCallback(RSTSymbolFilesModifiedEvent::Code, SymbolFilesCB, EvImmediate, this, nullptr);
  }
  if (project) {
    project->AddCallback(JCurrentViewChangedEvent::Code, ViewChangedCB, EvImmediate, this, nullptr);
    project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
  }
  if (view) view->AddCallback(WObjectDestroyEvent::Code, ViewGoneCB, EvImmediate, this, nullptr);
  UpdateWritable();
}

// The undo states are dropped here, while virtual calls still reach this class's DestroyState; in
// the base class's destructor they no longer would.
SYMEdit::~SYMEdit() { CleanupUndoStack(); }

// Without an application or project the view, map and area are not made. The other methods test
// for that, so the editor exists but shows nothing.
void SYMEdit::CreateView() {
  project = GetTKVApp() ? ViewerProject() : nullptr;
  if (!project) return;
  view = new TYRNSYMView(project, "SymbolEditor", this);
  project->SetViewWindow(view);
  map = new TYRNMap(project, "TMPSymbolEditorMap");
  map->SetPaperSize(0, 0, 2, 2);
  map->MarkModified(0);
  // The area is 2 by 2, and its range of -1 to 1 both ways is the same as the extents
  // CreateWorkingLayer gives the layer.
  area = new TYRNMapArea(map, 0, 0, 2, 2, -1, -1, 1, 1, 1000, "TMPSymArea", 1);
  map->AdoptArea(area);
  view->Build(project, map, area, "Sym editor", 512, 512, -1, -1);
  project->SetViewWindow(view);
  view->ShowMessageBar(1);
}

void SYMEdit::CreateSymbolTable() {
  // The symbols are drawn with the symbol file's own style table when its
  // data set keeps one, else with the system's symbol style list; the
  // working layer gets a copy of its own so that code edits stay with this
  // editor until they are saved.
  ARTStyleList_t* symbols = SymOwnTable(symbolLayer);
  // The global list may be missing as well; symbolTable then stays null and the code that uses it
  // tests for that.
  if (!symbols) symbols = ARTGetGlobalSymbolART();
  if (symbols) symbolTable = RSTMgr::GetIndirectRSTForRepTable(symbols, 1, RSTMgr::kIndirectList);
  // Codes can be stored only when the file may be changed, has the current fields and its data set
  // can keep a table. StoreSymbolTable does nothing otherwise.
  repTableWritable = writable && fieldsCurrent && SymCanStoreTable(symbolLayer);
}

void SYMEdit::CreateWorkingLayer() {
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files || !map) return;
  // The temporary file's id lands in hiddenFileId, which DestroyRespond uses to close the file
  // after the map is gone.
  GDBLayer_t* work =
      files->CreateTempVectorLayer("Actual Symbol Layer", "Actual Symbol Layer", "", &hiddenFileId, 512, 512);
  if (!work) return;
  // The working layer takes over the symbol file's fields, so that copying shapes in either
  // direction finds the same fields on both sides.
  if (symbolLayer) GDBCopyLayerStructure(symbolLayer, work);
  const GDBVertex low{-1, -1, 0}, high{1, 1, 0};
  _GDBSetExtents(work, &low, &high);
  ProjInfo_t projection;
  Geosys2ProjInfo(&projection, "METER", 0, 0, 1, 1);
  GDBSetProjectionInfo(work, &projection);
  GDBSetLayerType(work, 0);
  // Setting the layer up is not an edit. With the flag left on, IsSymbolFilesModified could report
  // a change before the user had drawn anything.
  work->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
  workingLayer = new TYRNMapVectorLayer(hiddenFileId, work->nSegment, symbolTable, 1);
  workingLayer->EnableUndo(1);
  map->AddLayer(workingLayer, area, 0, 0, 1);
  workingLayer->SetDisplayable(1);
  workingLayer->SetSelectable(1);
  workingLayer->SetWritable(1);
  workingLayer->SetDrawable(1);
  static const struct {
    int kind;
    const char* field;
  } kFields[] = {{0, "REPCode"}, {4, "Angle"}, {2, "TextString"}};
  // Only fields the layer really has are given a special role; a symbol file without "TextString",
  // for example, just skips that row.
  for (const auto& f : kFields)
    if (SymLayerHasField(work, f.field)) workingLayer->SetSpecialField(f.kind, f.field, 0);
  // New shapes are drawn with the first code that is not a text's.
  if (symbolTable)
    for (ARTStyle_t* style = symbolTable->GetFirstStyle(); style; style = symbolTable->GetNextStyle(style))
      if (style->partCount > 0 && symbolTable->GetPrimitiveType(style, 0) != ART_PRIM_TEXT) {
        if (const char* key = symbolTable->GetKeyByREPCode(style->id)) workingLayer->SetDrawingRepCode(key);
        break;
      }
  // The layer is made active after the map, so it is the object that later commands and the watch
  // in FollowCurrentView find.
  project->SetActiveObject(map);
  project->SetActiveObject(workingLayer);
}

void SYMEdit::CreateDisplayTable() {
  // A list of this file alone: the dialogs and the list read its link 0.
  if (fileName.empty() || fileIndex < 0) return;
  // When the file cannot be opened the list stays null. Then no symbol is read or written through
  // it and the symbol list does not open.
  displayList = ARTAllocStyleList();
  if (!ARTOpenSymbolDataSet(displayList, fileName.c_str(), "r+")) {
    ARTDestroyStyleList(displayList);
    displayList = nullptr;
  }
}

// The layer's extents run from -1 to 1, so a spacing of 0.1 puts 20 grid steps across a symbol.
// The grid and the guide are each optional.
void SYMEdit::SetupGrid() {
  if (!map) return;
  if (JGOLayoutGrid* grid = GetLayoutGrid(map)) {
    grid->SetSpacingX(0.1, 0);
    grid->SetSpacingY(0.1, 0);
    grid->SetSubdivisionsX(5, 0);
    grid->SetSubdivisionsY(5, 0);
    grid->SetVisible(1, 0);
  }
  if (JGOLayoutGuide* guide = GetLayoutGuide(map)) guide->SetDisplayable(1, 0);
}

// ------------------------------------------------------------ lifecycle

void SYMEdit::DestroyRespond() {
  // The watch outlives any one editor, so it must let go of this one first, or it would keep a
  // pointer to a destroyed editor.
  if (gActiveWatch.editor == this) {
    SymStopWatching();
    gActiveWatch.editor = nullptr;
    gActiveWatch.armed = false;
  }
  // Event code -1 with this editor as target removes all of its callbacks on the table at once.
  // The pointer is null when TableGoneCB ran before.
  if (table) table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (project) {
    project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The project must not keep the window as its current view once it is destroyed below.
    if (project->GetViewWindow() == view) project->SetViewWindow(nullptr);
  }
  // The callbacks go before the dialogs do, so that a dialog closing as it is deleted cannot call
  // back into an editor that is being taken apart.
  for (SYMIdDialog** dialog : {&newSymbolDialog, &attributesDialog})
    if (*dialog) {
      (*dialog)->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      (*dialog)->RequestDeferredDelete();
      *dialog = nullptr;
    }
  // The same order as for the dialogs: first the callbacks, then the panel.
  if (saveAsPanel) {
    saveAsPanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    saveAsPanel->Destroy();
    saveAsPanel = nullptr;
  }
  if (symbolListDialog) {
    symbolListDialog->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    symbolListDialog->RequestDeferredDelete();
    symbolListDialog = nullptr;
  }
  // The panels go before the symbol table they listen to.
  for (RepCodeSymMange** panel : {&rstEditPanel, &styleAttributePanel})
    if (*panel) {
      (*panel)->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      (*panel)->DestroyNow();
      *panel = nullptr;
    }
  // The symbol data set is closed before the list that holds it is destroyed.
  if (displayList) {
    ARTCloseSymbolDataSet(displayList);
    ARTDestroyStyleList(displayList);
    displayList = nullptr;
  }
  if (view) {
    // Without this, destroying the view would run ViewGoneCB, which pops the editor down again in
    // the middle of its destruction.
    view->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    view->Popdown();
    view->DestroyNow();
    view = nullptr;
  }
  if (map) {
    map->DestroyNow();
    map = nullptr;
    // The working layer is one of the map's layers, so its pointer is dropped together with the
    // map.
    workingLayer = nullptr;
  }
  // The hidden file is closed only now, since the map's working layer was drawn from it until the
  // map went.
  if (hiddenFileId != -1 && project && project->GetFileManager()) project->GetFileManager()->CloseFile(hiddenFileId, 1);
  hiddenFileId = -1;
  // The symbol table goes last of the editor's objects, because the working layer and the panels
  // used it.
  if (symbolTable) symbolTable->DestroyNow();
  symbolTable = nullptr;
  TYRNUndo::DestroyRespond();
}

void SYMEdit::Show() {
  if (!view) return;
  // The window is realized first, as UpdateTitle needs its toolkit window. FollowCurrentView then
  // arms the watch if this view is already the current one.
  view->Realize();
  UpdateWritable();
  UpdateTitle();
  FollowCurrentView();
  RefreshStatus();
}

void SYMEdit::Popdown() {
  if (view) view->Popdown();
  // The event goes out even without a view. For an editor opened through OpenOnce it leads to
  // DestroyPanelCB, so popping down also ends the editor.
  SendEvent(new WUXPopdownEvent(this));
}

void SYMEdit::CloseView() {
  Debug("SYMEdit::CloseView()\n");
  // With saveFile at 0, SaveCB folds the symbol back and stores the codes but neither writes the
  // file nor asks for a name. The flag is set back before Popdown, whose event can end in the
  // destruction of this editor.
  saveFile = 0;
  SaveCB();
  saveFile = 1;
  Popdown();
}

// ------------------------------------------------------------ the working layer

int SYMEdit::WorkingLayerModified() const {
  // This flag decides whether InsertCurrentSymbolIntoWorkingLayer writes the symbol back, so the
  // methods below set and clear it with care.
  GDBLayer_t* work = workingLayer ? workingLayer->GetGDBLayer() : nullptr;
  return work && (work->nFlags & GDB_LAYER_MODIFIED) ? 1 : 0;
}

// Changes only the modified bit and keeps the layer's other flags.
void SYMEdit::SetWorkingLayerModified(int on) {
  GDBLayer_t* work = workingLayer ? workingLayer->GetGDBLayer() : nullptr;
  if (!work) return;
  if (on)
    work->nFlags |= GDB_LAYER_MODIFIED;
  else
    work->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
}

void SYMEdit::ClearWorkingSelection() {
  if (workingLayer) workingLayer->ClearSelection();
}

// Copies the symbol's shapes from the file's layer into the working layer. Shapes already there
// are not removed, so callers empty the layer first through
// InsertCurrentSymbolIntoWorkingLayer(1). A negative id changes nothing.
void SYMEdit::ExtractSymbolFromWorkingLayer(int id) {
  Debug("SYMEdit::ExtractSymbolFromWorkingLayer()\n");
  if (id < 0) return;
  currentSymbol = id;
  // An id the list does not know gets an empty name and brings no shapes, yet it still becomes the
  // current symbol.
  const char* name = displayList ? ARTGetSymbolName(displayList, id) : nullptr;
  currentName = name ? name : "";
  GDBLayer_t* work = workingLayer ? workingLayer->GetGDBLayer() : nullptr;
  int count = 0;
  const int32_t* shapes = displayList ? ARTGetSymbol(displayList, id, &count) : nullptr;
  if (work && symbolLayer && shapes) {
    // The index's array may change as shapes are read: work on a copy.
    const std::vector<int32_t> ids(shapes, shapes + count);
    for (int32_t shape : ids) {
      int vertices = 0;
      // Elements without vertices are left out, such as the one that stands for an empty symbol.
      // Of three elements with one empty, two reach the working layer.
      if (!GDBGetVerticesRef(symbolLayer, shape, &vertices) || vertices <= 0) continue;
      SymCopyShape(symbolLayer, shape, work, GDBCreateShape(work, -1));
    }
  }
  // The copying was loading, not editing; a flag left on would write the untouched symbol back at
  // the next fold-back.
  SetWorkingLayerModified(0);
  if (workingLayer) workingLayer->SendEvent(new JVectorChangeEvent(workingLayer));
  if (view && view->GetView()) view->GetView()->Refresh(nullptr, 0);
}

// Goes from the working layer to the symbol file, whatever its name suggests: the edited shapes
// replace the current symbol's there. With removeShapes they are then deleted from the working
// layer. It answers -1 without a current symbol or working layer and 0 otherwise, even when there
// was nothing to write.
int SYMEdit::InsertCurrentSymbolIntoWorkingLayer(int removeShapes) {
  Debug("SYMEdit::InsertCurrentSymbolIntoWorkingLayer()\n");
  if (currentSymbol < 0) return -1;
  GDBLayer_t* work = workingLayer ? workingLayer->GetGDBLayer() : nullptr;
  if (!work) return -1;
  std::vector<int> ids = SymShapeIds(work);
  // Of 1200 shapes, for example, the first 1000 in the layer's order go into the symbol.
  if (ids.size() > static_cast<size_t>(kSymbolMostElements)) ids.resize(kSymbolMostElements);
  // A symbol always has at least one element.
  if (ids.empty()) ids.push_back(GDBCreateShape(work, -1));
  // An unedited symbol is not rewritten, nor is one of a file that cannot be changed or opened.
  if (WorkingLayerModified() && writable && symbolLayer && displayList) {
    // The former symbol is deleted before its successor is made. For symbol 7 with three shapes,
    // the old elements go, three shapes are created in the file's layer, and the list then
    // registers those three under 7.
    ARTDeleteSymbol(displayList, currentSymbol);
    std::vector<int32_t> made;
    for (int id : ids) {
      const int shape = GDBCreateShape(symbolLayer, -1);
      if (shape < 0) continue;
      // The group is set on the working shape before the copy is taken, so the copy is made from a
      // shape that already belongs to the symbol.
      GDBSetGroupId(work, id, currentSymbol);
      SymCopyShape(work, id, symbolLayer, shape);
      made.push_back(shape);
    }
    // Only shapes that could be created are listed, so the symbol never refers to a failed id.
    ARTSetSymbol(displayList, currentSymbol, currentName.c_str(), made.data(), static_cast<int>(made.size()));
    if (TYRNVectorLayer* data = symbolLayer->poOwner) data->SendEvent(new JVectorChangeEvent(data));
    // The editor listens to this event itself: SymbolFilesCB calls FindFileAgain, which only
    // refreshes the state and status while the file's layer is still the same one.
    TellSymbolsChanged();
    SetWorkingLayerModified(0);
    if (removeShapes) {
      for (int id : ids) GDBDeleteShape(work, id);
      // Emptying the working layer is not an edit of the symbol, so the flag is cleared once more
      // after the deletions.
      SetWorkingLayerModified(0);
    }
    return 0;
  }
  // Here nothing needed or was able to be written; the shapes are simply dropped to make room for
  // the next symbol.
  if (removeShapes) {
    for (int id : ids) GDBDeleteShape(work, id);
    SetWorkingLayerModified(0);
  }
  return 0;
}

void SYMEdit::TellSymbolsChanged() {
  // The symbol file's layer belongs to no map layer that could tell of the
  // change: the table does, so that what is drawn with its symbols is
  // drawn again.
  if (table) table->SendEvent(new RSTSymbolFilesModifiedEvent());
}

// Going from symbol 4 to symbol 9, the selection is cleared before its shapes are deleted, the
// edits are folded back under 4 while that is still the current id, and only then are the shapes
// of 9 loaded.
void SYMEdit::ActivateSymbol(int id) {
  Debug("SYMEdit::ActivateSymbol()\n");
  ClearWorkingSelection();
  InsertCurrentSymbolIntoWorkingLayer(1);
  ExtractSymbolFromWorkingLayer(id);
  UpdateWritable();
}

void SYMEdit::UpdateWritable() {
  // Drawing needs a symbol to draw into: without a current one the layer is locked even when the
  // file may be changed.
  if (workingLayer) workingLayer->SetWritable(currentSymbol >= 0 && writable);
}

// Edits not yet folded back count as well as changes already in the file's layer. A file that
// cannot be written never counts as modified.
int SYMEdit::IsSymbolFilesModified() const {
  if (!writable) return 0;
  return (symbolLayer && (symbolLayer->nFlags & GDB_LAYER_MODIFIED)) || WorkingLayerModified() ? 1 : 0;
}

int SYMEdit::GetFirstSymbol() const { return displayList ? ARTGetFirstSymbol(displayList) : -1; }

// The text lives in repCodeText, so the pointer holds until the next call or the end of the
// editor. Key "12" with the description "Road" gives "12 - Road"; without a description the part
// after the dash is empty.
const char* SYMEdit::GetDrawingRepCodeText() {
  if (!symbolTable || !workingLayer) return nullptr;
  const char* key = workingLayer->GetDrawingRepCode();
  if (!key) return nullptr;
  const char* description = symbolTable->GetDescriptionByKey(key);
  repCodeText = std::string(key) + " - " + (description ? description : "");
  return repCodeText.c_str();
}

void SYMEdit::RefreshStatus() {
  if (view) view->UpdateStatusFields();
}

void SYMEdit::UpdateTitle() {
  // The title is set only while this view is the project's current one. ViewChangedCB calls again
  // when that changes.
  if (!view || !workingLayer || !project || project->GetViewWindow() != view) return;
  WUXWindow* window = view->GetToolkitWindow();
  if (!window) return;
  const char* title = NLSLookup("@SymbolEditor:Symbol Editor");
  if (fileName.empty()) {
    window->SetText(title, 0);
    return;
  }
  char text[1024];
  // A file "hatches.sym" gives "Symbol Editor [hatches.sym]" when the title is not translated;
  // longer texts are cut at the buffer's size.
  std::snprintf(text, sizeof text, "%s [%s]", title, fileName.c_str());
  window->SetText(text, 0);
}

// ------------------------------------------------------------ saving

void SYMEdit::SaveCB() {
  Debug("SYMEditor::SaveCB()\n");
  ClearWorkingSelection();
  // The shapes stay in the working layer, so the user goes on editing the same symbol after
  // saving.
  InsertCurrentSymbolIntoWorkingLayer(0);
  if (!symbolLayer) return;
  // The codes go into the data set before the file is written, so that they are part of what is
  // saved.
  StoreSymbolTable();
  if (saveFile && writable && table && fileIndex >= 0) {
    // A file of new symbols has no file yet: the user names one.
    if (table->IsNewSymbols(fileIndex)) {
      // The saving goes on in SaveAt once a name is chosen, which also does the updates skipped by
      // this return.
      OpenSaveAs();
      return;
    }
    table->SaveSymbolFileByIndex(fileIndex, 0);
  }
  UpdateWritable();
  RefreshStatus();
}

std::string SYMEdit::ProposedFileName() const {
  // Beside the style table's file, else the project's, else a name of
  // its own; never a file that exists.
  std::string proposed;
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  // Only an RST has a file id to go by; with another kind of table the project's name is tried
  // next.
  if (auto* own = dynamic_cast<RST*>(table))
    if (files && own->GetFileId() != -1)
      if (const char* name = files->GetFileName(own->GetFileId())) proposed = name;
  const char* projectName = project ? project->GetNameRef() : nullptr;
  if (proposed.empty() && projectName && *projectName && IsNamedProject(projectName)) proposed = projectName;
  if (proposed.empty()) proposed = "NewSymbols.sym";
  // A table stored as "roads.rst" proposes "roads.sym" beside it. If the extension cannot be set,
  // the name stays as it was.
  if (HeapText named{IMPSetExtension(proposed.c_str(), "sym")}) proposed = named.get();
  if (DKCheck(proposed.c_str()))
    if (HeapText fresh{LSCCreateNewFilename(proposed.c_str())}) proposed = fresh.get();
  return proposed;
}

void SYMEdit::OpenSaveAs() {
  // A panel that is already open comes up again, so there is never a second one.
  if (saveAsPanel) {
    saveAsPanel->Popup();
    return;
  }
  WUXParent* parent = view && view->GetToolkitWindow() ? static_cast<WUXParent*>(view->GetToolkitWindow())
                                                       : WUXDisplay::GetDefaultDisplay();
  const std::string proposed = ProposedFileName();
  auto* panel = new SelectFilePanel(parent, "@RstSaveFSTitle:Save as ", nullptr, "ZYQ Symbols (.sym) *.sym",
                                    proposed.c_str(), "sym", PANFileAskOverwrite, 0, 0);
  // A panel without a file selector could not give a name, so it is dropped before it is stored or
  // listened to.
  if (!panel->GetSelector()) {
    panel->DestroyNow();
    return;
  }
  // Stored before the callbacks can run, because both of them compare the event's source with this
  // pointer.
  saveAsPanel = panel;
  panel->AddCallback(PANTerminateEvent::Code, SaveAsChosenCB, EvNormal, this, nullptr);
  panel->AddCallback(WUXPopdownEvent::Code, SaveAsClosedCB, EvLow, this, nullptr);
  panel->Popup();
}

void SYMEdit::SaveAsChosenCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  if (self && self->saveAsPanel == event->GetSource()) self->SaveAt(self->saveAsPanel->GetChosenFile());
}

void SYMEdit::SaveAsClosedCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  if (!self || self->saveAsPanel != event->GetSource()) return;
  // The callbacks go first so that the destruction does not lead back here. Destroy is used
  // because the panel is still sending its own event.
  self->saveAsPanel->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->saveAsPanel->Destroy();
  self->saveAsPanel = nullptr;
}

void SYMEdit::SaveAt(const char* chosen) {
  if (!table || !chosen || !*chosen || fileIndex < 0) return;
  // The extension is forced, so a chosen "signs" is saved as "signs.sym".
  HeapText path{IMPSetExtension(chosen, "sym")};
  if (!path) return;
  const std::string former = fileName;
  // The table tells of the file's new name while it saves; the editor
  // then finds the file under that name.
  fileName = path.get();
  if (!table->SaveAsSymbolFile(fileIndex, fileName.c_str())) {
    // The editor goes back to the old name, so it still finds its file in the table and the user
    // can try again.
    fileName = former;
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    char text[1200];
    std::snprintf(text, sizeof text, "'%s' %s", path.get(),
                  NLSLookup("@RSTNotSaved:could not be written; it keeps its changes."));
    if (display) display->PopupDialog(2, "@RSTNotSavedW:Not Saved", text, "@@OK", 0);
    return;
  }
  // The layer is fetched anew under the new name; the symbol is then folded back and loaded again,
  // so that the working layer matches the file's layer now in use.
  symbolLayer = table->GetSymbolGDBLayer(fileName.c_str());
  InsertCurrentSymbolIntoWorkingLayer(1);
  ExtractSymbolFromWorkingLayer(currentSymbol);
  UpdateWritable();
  UpdateTitle();
  RefreshStatus();
}

void SYMEdit::StoreSymbolTable() {
  // The codes edited in this editor go with the symbols into a data set
  // that keeps a style table of its own; the file is then due for saving.
  ARTStyleList_t* list = symbolTable ? symbolTable->GetREPStyleList() : nullptr;
  if (!repTableWritable || !list || !symbolLayer || !SymCanStoreTable(symbolLayer)) return;
  GDBSetRepTable(symbolLayer, list);
  // Storing the table alone does not mark the file as changed, so the data set is marked here and
  // gets written.
  if (ARTSymbolDataSet_t* set = table ? ARTGetSymbolDataSet(table->GetREPStyleList(), fileIndex) : nullptr)
    set->modified = 1;
}

// Answers 0 when the table is gone or no longer has the file, upon which SymbolFilesCB closes the
// editor. The index is taken anew each time, since it can shift as files come and go.
int SYMEdit::FindFileAgain() {
  if (!table) return 0;
  const int index = table->GetSymbolFileIndex(fileName.c_str());
  if (index < 0) return 0;
  fileIndex = index;
  GDBLayer_t* layer = table->GetSymbolGDBLayer(fileName.c_str());
  if (layer != symbolLayer) {
    // The symbol is read again from where it now lives.
    InsertCurrentSymbolIntoWorkingLayer(1);
    symbolLayer = layer;
    // The editor's own list must read the same file as the table, so it is closed and opened
    // again. On failure it becomes null, as in CreateDisplayTable.
    if (displayList) {
      ARTCloseSymbolDataSet(displayList);
      if (!ARTOpenSymbolDataSet(displayList, fileName.c_str(), "r+")) {
        ARTDestroyStyleList(displayList);
        displayList = nullptr;
      }
    }
    ExtractSymbolFromWorkingLayer(currentSymbol);
    UpdateTitle();
  }
  UpdateWritable();
  RefreshStatus();
  return 1;
}

// ------------------------------------------------------------ the dialogs

void SYMEdit::Select() {
  Debug("SYMEdit::Select()\n");
  // The edits are folded back first, so that the list shows the symbol as it is now; the shapes
  // remain for further editing.
  InsertCurrentSymbolIntoWorkingLayer(0);
  if (!view || !displayList || symbolListDialog) return;
  symbolListDialog = new SYMList(view->GetToolkitWindow());
  symbolListDialog->AddCallback(SYMListPopupDownEvent::Code, ListClosedCB, EvUrgent, this, nullptr);
  symbolListDialog->Show(displayList, currentSymbol, fileName.c_str());
}

void SYMEdit::ApplySelectionCB() {
  Debug("SYMEdit::ApplySelectionCB()\n");
  if (!symbolListDialog) return;
  const int chosen = symbolListDialog->GetSelectedId();
  // -1 means that nothing was chosen, and the current symbol stays in the editor.
  if (chosen != -1) ActivateSymbol(chosen);
  UpdateWritable();
  RefreshStatus();
  symbolListDialog->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The deletion is deferred because this runs inside the dialog's own closing event. Clearing the
  // pointer lets Select open a new list.
  symbolListDialog->RequestDeferredDelete();
  symbolListDialog = nullptr;
}

void SYMEdit::ListClosedCB(XOMEvent* event) {
  if (SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()))) self->ApplySelectionCB();
}

void SYMEdit::OpenIdDialog(int duplicate) {
  InsertCurrentSymbolIntoWorkingLayer(0);
  if (!view || newSymbolDialog) return;
  // Create and Duplicate share one dialog, so the choice is kept here until the dialog closes and
  // IdDialogClosed needs it.
  newSymbolDuplicates = duplicate;
  newSymbolDialog = new SYMCreateMenu(view->GetToolkitWindow(), displayList, duplicate ? currentSymbol : -1,
                                      duplicate ? currentName.c_str() : nullptr, nullptr);
  newSymbolDialog->AddCallback(WUXPopdownEvent::Code, IdDialogCB, EvUrgent, this, nullptr);
}

void SYMEdit::Create() {
  Debug("SYMEdit::Create()\n");
  OpenIdDialog(0);
}

void SYMEdit::Duplicate() {
  Debug("SYMEdit::Duplicate()\n");
  OpenIdDialog(1);
}

void SYMEdit::IdDialogCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  // An event from any dialog but the one now open is ignored.
  if (self && self->newSymbolDialog == event->GetSource()) self->IdDialogClosed(self->newSymbolDialog);
}

void SYMEdit::IdDialogClosed(SYMIdDialog* dialog) {
  const int id = dialog->GetChosenId();
  const std::string name = dialog->GetChosenDescription();
  if (id != -1 && !newSymbolDuplicates) {
    // For a new symbol the former one is folded back and the layer emptied before the id changes;
    // otherwise the old shapes would be written under the new id. The new id reaches the file at
    // the first fold-back after an edit.
    ClearWorkingSelection();
    InsertCurrentSymbolIntoWorkingLayer(1);
    currentSymbol = id;
    currentName = name;
  } else if (id != -1) {
    currentSymbol = id;
    // The shapes stay and count as modified, as the fold-back would otherwise write nothing.
    // Duplicating 5 as 12 writes them under 12, while 5 keeps what OpenIdDialog folded back before
    // the dialog appeared.
    SetWorkingLayerModified(1);
    currentName = name;
    InsertCurrentSymbolIntoWorkingLayer(0);
    if (map) {
      auto* redraw = new MAPScaleUpdateEvent(map);
      redraw->MapId = workingLayer ? workingLayer->GetLayerId() : -1;
      map->SendEvent(redraw);
    }
  }
  dialog->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  dialog->RequestDeferredDelete();
  newSymbolDialog = nullptr;
  if (!newSymbolDuplicates) UpdateWritable();
  RefreshStatus();
}

void SYMEdit::Delete() {
  Debug("SYMEditor::Delete()\n");
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Any answer but 1, the first button, leaves the symbol alone, and so does a missing display.
  if (!display || display->PopupDialog(2, "@@Delete", NLSLookup("@SymEdit-Msg45:Delete symbol?"), "@@Yes|@@No", 1) != 1)
    return;
  if (GDBLayer_t* work = workingLayer ? workingLayer->GetGDBLayer() : nullptr) {
    ClearWorkingSelection();
    for (int id : SymShapeIds(work)) GDBDeleteShape(work, id);
    // Without this the next fold-back could take the emptied layer for an edit.
    SetWorkingLayerModified(0);
  }
  // The others are told only when a symbol was really deleted, which the call reports with 0.
  if (displayList && currentSymbol >= 0 && writable && ARTDeleteSymbolUsingIndex(displayList, currentSymbol, 0) == 0)
    TellSymbolsChanged();
  // With no current symbol, InsertCurrentSymbolIntoWorkingLayer returns at once, so the deleted
  // symbol is not written back.
  currentSymbol = -1;
  currentName.clear();
  UpdateWritable();
  RefreshStatus();
  if (view && view->GetView()) view->GetView()->Refresh(nullptr, 0);
}

void SYMEdit::Attributes() {
  Debug("SYMEdit::Attributes()\n");
  InsertCurrentSymbolIntoWorkingLayer(0);
  if (!view || attributesDialog || currentSymbol < 0) return;
  attributesDialog =
      new SYMAttributesMenu(view->GetToolkitWindow(), displayList, currentSymbol, currentName.c_str(),
                            NLSLookup("@SYMEditor_NewAttributes:Enter the attributes for the new symbol:"));
  attributesDialog->AddCallback(WUXPopdownEvent::Code, AttributesClosedCB, EvUrgent, this, nullptr);
}

void SYMEdit::AttributesClosedCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  if (!self || self->attributesDialog != event->GetSource()) return;
  SYMIdDialog* dialog = self->attributesDialog;
  // Cleared before the change is made, so that a new attributes dialog can open; id and name are
  // read out before the dialog is given up for deletion.
  self->attributesDialog = nullptr;
  const int id = dialog->GetChosenId();
  const std::string name = dialog->GetChosenDescription();
  dialog->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  dialog->RequestDeferredDelete();
  if (id != -1) self->ChangeSymbolAttributes(id, name.c_str());
}

// Serves both the attributes dialog and undo, which passes the former id and name back in through
// RestoreState.
void SYMEdit::ChangeSymbolAttributes(int id, const char* name) {
  Debug("SYMEdit::ChangeSymbolAttributes()\n");
  // The state saved by the mark holds the id and name before the change.
  UndoMark();
  // The entry under the old id goes first, so renumbering 5 to 8 does not leave the symbol in the
  // file twice.
  if (displayList && currentSymbol >= 0 && writable) ARTDeleteSymbol(displayList, currentSymbol);
  currentSymbol = id;
  currentName = name ? name : "";
  // Shapes edited since the last fold-back are written under the new id here; for unedited ones
  // this writes nothing, and the mark below makes the next fold-back do it.
  InsertCurrentSymbolIntoWorkingLayer(0);
  // The shapes go under the new id at the next fold-back.
  SetWorkingLayerModified(1);
  RefreshStatus();
}

// ------------------------------------------------------------ the panels

void SYMEdit::SetRepCode() {
  Debug("SYMEdit::SetRepCode()\n");
  if (!map) return;
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) {
    // The step and the layer's mark come before the panel is shown, so that the state before a
    // change of code is the one undo returns to.
    undo->StartNewUndoStep("@SYMEdit-SetRepCode:Set RepCode...");
    if (workingLayer) workingLayer->UndoMark();
  }
  // The panel is made once and reused; closing it only refreshes the status, and DestroyRespond
  // destroys it.
  if (!styleAttributePanel) {
    styleAttributePanel = new SYMRSTSetRepCode(workingLayer, symbolTable, view ? view->GetToolkitWindow() : nullptr);
    styleAttributePanel->AddCallback(WUXPopdownEvent::Code, StylePanelClosedCB, EvUrgent, this, nullptr);
  }
  styleAttributePanel->Show(NLSLookup("@SetStyleAttribute:Set Style Attribute"));
}

void SYMEdit::StylePanelClosedCB(XOMEvent* event) {
  if (SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()))) self->RefreshStatus();
}

void SYMEdit::EditRST() {
  Debug("SYMEdit::EditRST()\n");
  if (!map) return;
  // Kept like the style attribute panel: made on first use, shown again later and destroyed with
  // the editor.
  if (!rstEditPanel)
    rstEditPanel = new RepCodeSymMange(workingLayer, symbolTable, view ? view->GetToolkitWindow() : nullptr);
  rstEditPanel->Show(NLSLookup("@SymEdit_RSTEdit:Edit Symbol RST"));
}

// ------------------------------------------------------------ undo

void* SYMEdit::SaveState() {
  // The amount charged here must equal what DestroyState gives back, or the undo memory count
  // would drift.
  UndoMemUsed(kSymbolStateBytes);
  // The id and name before a rename, to undo it.
  return new DeltaSymbol(currentSymbol, currentName.c_str());
}

void* SYMEdit::RestoreState(void* state, int, int keepCurrent) {
  auto* previous = static_cast<DeltaSymbol*>(state);
  // The present state is saved before the former one is applied, as it is the way back. It is
  // returned to the caller, or null when keepCurrent is 0.
  void* now = keepCurrent ? SaveState() : nullptr;
  if (previous) {
    ChangeSymbolAttributes(previous->GetIndex(), previous->GetName());
    // The restored state is used up here, so the caller must not destroy it again.
    DestroyState(previous, 0);
  }
  return now;
}

void SYMEdit::DestroyState(void* state, int) {
  if (!state) return;
  delete static_cast<DeltaSymbol*>(state);
  UndoMemFreed(kSymbolStateBytes);
}

// ------------------------------------------------------------ the active object

void SYMEdit::FollowCurrentView() {
  // Three cases follow: another kind of view ends the watch, this editor's view arms it if it is
  // not armed, and another editor's symbol window is left to that editor.
  const bool ours = view && project && project->GetViewWindow() == view;
  const bool symbolView = project && dynamic_cast<TYRNSYMView*>(project->GetViewWindow());
  if (!symbolView) {
    // Another kind of view: the next symbol window to become current
    // watches afresh.
    if (gActiveWatch.editor == this || !gActiveWatch.editor) {
      // Called before the editor field is cleared, because the callback is removed by that target.
      SymStopWatching();
      gActiveWatch.editor = nullptr;
    }
    gActiveWatch.armed = false;
    return;
  }
  // Going straight from one symbol window to another keeps the first watch, since it is still
  // armed.
  if (!ours || gActiveWatch.armed) return;
  gActiveWatch.armed = true;
  Watch(project->GetActiveObject(nullptr));
}

void SYMEdit::Watch(TYRNObject* object) {
  // The old callback is removed before the editor field changes, for the same reason as above. A
  // null object leaves this editor as the holder with nothing to watch.
  SymStopWatching();
  gActiveWatch.editor = this;
  gActiveWatch.watched = object;
  if (object) object->AddCallback(WObjectDestroyEvent::Code, ActiveObjectGoneCB, EvImmediate, this, nullptr);
}

void SYMEdit::ActiveObjectGoneCB(XOMEvent* event) {
  SYMEdit* editor = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  if (!editor || editor != gActiveWatch.editor) return;
  TYRNObject* gone = gActiveWatch.watched;
  // Forgotten at once, so that the Watch call below does not try to remove a callback from an
  // object that is going away.
  gActiveWatch.watched = nullptr;
  if (!editor->project || editor->project->GetViewWindow() != editor->view) return;
  if (gone == editor->workingLayer) {
    // The working layer itself went: the editor keeps no pointer to it.
    editor->workingLayer = nullptr;
  } else if (editor->workingLayer) {
    // The symbol window goes on with its own working layer.
    editor->project->SetActiveObject(editor->workingLayer);
    // The object now active is watched in its turn, so the loss of the working layer is noticed
    // too.
    editor->Watch(editor->workingLayer);
  }
  editor->RefreshStatus();
}

// ------------------------------------------------------------ listening

void SYMEdit::TableGoneCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  if (!self) return;
  // Dropped before popping down, so that the destruction that may follow does not touch the table.
  self->table = nullptr;
  self->Popdown();
}

void SYMEdit::SymbolFilesCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  // A file that was only changed or moved is found again and the editor goes on; it closes only
  // when the table no longer has it.
  if (self && !self->FindFileAgain()) self->Popdown();
}

void SYMEdit::ViewChangedCB(XOMEvent* event) {
  if (SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()))) {
    // Every editor hears of each change of view; both calls check for themselves whether this
    // editor's window is concerned.
    self->UpdateTitle();
    self->FollowCurrentView();
  }
}

void SYMEdit::ProjectGoneCB(XOMEvent* event) {
  // The view and map were made in this project, so the editor ends at once and does not wait for a
  // popdown to be handled.
  if (SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()))) self->DestroyNow();
}

void SYMEdit::ViewGoneCB(XOMEvent* event) {
  SYMEdit* self = AsSymbolEditor(static_cast<TYRNObject*>(event->GetTarget()));
  if (!self) return;
  // With the pointer cleared, Popdown only sends its event and DestroyRespond does not destroy the
  // view a second time.
  self->view = nullptr;
  self->Popdown();
}

// ------------------------------------------------------------ hooks

namespace {

// Commands arrive with a plain object; one that is no symbol editor, or an operation not listed,
// is ignored.
void RunSymbolOperation(TYRNObject* object, int operation) {
  SYMEdit* editor = AsSymbolEditor(object);
  if (!editor) return;
  switch (operation) {
    case kSYMEditCreate:
      editor->Create();
      break;
    case kSYMEditSelect:
      editor->Select();
      break;
    case kSYMEditSave:
      editor->SaveCB();
      break;
    case kSYMEditClose:
      editor->CloseView();
      break;
    case kSYMEditDuplicate:
      editor->Duplicate();
      break;
    case kSYMEditDelete:
      editor->Delete();
      break;
    case kSYMEditAttributes:
      editor->Attributes();
      break;
    case kSYMEditSetRepCode:
      editor->SetRepCode();
      break;
    case kSYMEditEditRST:
      editor->EditRST();
      break;
    default:
      break;
  }
}

// Without an editor the answer is -1 and the description is left untouched, so callers should look
// at it only when an editor was given.
int EditorCurrentSymbol(TYRNObject* object, const char** description) {
  SYMEdit* editor = AsSymbolEditor(object);
  if (!editor) return -1;
  *description = editor->GetCurrentName();
  return editor->GetCurrentSymbol();
}

// The text belongs to the editor and is replaced by the next call.
const char* EditorRepCodeText(TYRNObject* object) {
  SYMEdit* editor = AsSymbolEditor(object);
  return editor ? editor->GetDrawingRepCodeText() : nullptr;
}

void CloseEditorView(TYRNObject* object) {
  if (SYMEdit* editor = AsSymbolEditor(object)) editor->CloseView();
}

const SYMViewEditorHooks kViewHooks = {EditorCurrentSymbol, EditorRepCodeText, CloseEditorView};
const SYMEditActionHooks kActionHooks = {RunSymbolOperation, nullptr, nullptr};

}  // namespace

// Connects the symbol view and the edit commands to this editor; TYRNInstallStylePanels calls it.
// Both tables are static, so the pointers stay valid.
void SYMInstallEditor() {
  SYMSetViewEditorHooks(&kViewHooks);
  SYMSetEditActionHooks(&kActionHooks);
}
