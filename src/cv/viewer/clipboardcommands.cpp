// The cut, copy and paste handlers with their sensitivity, the clipboard's pop-up items, and the group, ungroup,
// attach and detach handlers over the selected shapes, with their registration.
#include "cv/viewer/clipboardcommands.h"

#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/display.h"
#include "wux/menu.h"

namespace {

CLPBDClipboard* Clipboard() { return CLPBDClipboard::IsInstanceAvailable() ? CLPBDClipboard::Instance() : nullptr; }

// What the clipboard holds, or null when it holds nothing.
const CLPBDFiller* HeldContents() {
  CLPBDClipboard* clipboard = Clipboard();
  const CLPBDFiller* contents = clipboard ? clipboard->GetContentsRef() : nullptr;
  return contents && !contents->IsEmpty() ? contents : nullptr;
}

TYRNWUXView* ActiveWUXView() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
}

TYRNObject* ProjectActiveObject() {
  TYRNProject* project = ViewerProject();
  return project ? project->GetActiveObject(nullptr) : nullptr;
}

// Whether the shapes selected in the view, rather than the tree, are what
// the clipboard takes.
bool ShapeSelectionIsTarget(TYRNWUXView* view, TYRNMap* map) {
  auto* window = dynamic_cast<TYRNViewWindow*>(view->GetParent());
  TYRNProjectView* tree = window && window->HasProjectView() ? TYRNGetProjectView(window) : nullptr;
  if (tree) return tree->IsViewHoldingInput() != 0;
  if (auto* box = dynamic_cast<SelectionsBoundingBox*>(view->GetSelectionBox())) return box->IsAnythingSelected() != 0;
  return ViewerSelectedLayers(map, nullptr, 0) > 0;
}

// Menus and buttons of the clipboard commands follow what the clipboard
// holds.
void ClipboardConditionChanged() {
  TYRNViewWindow* window = ViewerWindow();
  if (TYRNUpdateItem* table = window ? window->GetUpdateItem() : nullptr)
    table->SendEvent(new UIConditionChangedEvent(table));
}

TYRNObject* TargetOrResolved(TYRNObject* target) { return target ? target : ResolveClipboardTarget(); }

VORNNode* CutCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  Debug("CutCB() - for cut action.\n");
  TYRNObject* object = TargetOrResolved(target);
  // An area's selection stays behind: it belongs to the area's place on
  // this sheet, not to what is cut.
  if (auto* area = dynamic_cast<TYRNMapArea*>(object)) area->ClearSelection();
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  CLPBDClipboard* clipboard = Clipboard();
  if (!external || !clipboard) return nullptr;
  clipboard->Cut(external);
  ClipboardConditionChanged();
  return nullptr;
}

VORNNode* CopyCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  Debug("CopyCB() - for copy action.\n");
  TYRNObject* object = TargetOrResolved(target);
  auto* area = dynamic_cast<TYRNMapArea*>(object);
  TYRNObject* selection = area ? area->GetSelectionObject() : nullptr;
  // The copy is of the area alone; its selection goes back afterwards.
  if (selection) selection->ChangeParent(nullptr);
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  CLPBDClipboard* clipboard = Clipboard();
  if (external && clipboard) {
    clipboard->Copy(external);
    ClipboardConditionChanged();
  }
  if (selection) selection->ChangeParent(area);
  return nullptr;
}

VORNNode* PasteCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  Debug("PasteCB - for paste action.\n");
  auto* external = dynamic_cast<CLPBDExternalizable*>(TargetOrResolved(target));
  if (CLPBDClipboard* clipboard = Clipboard())
    if (external) clipboard->Paste(external);
  return nullptr;
}

int CanCut(TYRNAction*, TYRNObject* target) {
  auto* external = dynamic_cast<CLPBDExternalizable*>(target ? target : ProjectActiveObject());
  return external && external->IsCutable();
}

int CanCopy(TYRNAction*, TYRNObject* target) {
  auto* external = dynamic_cast<CLPBDExternalizable*>(target ? target : ProjectActiveObject());
  return external && external->IsCopyable();
}

// The menu bar's and tool bars' Cut and Copy, chosen without an object,
// take what the keyboard input points at: the shapes chosen in the view or
// the tree's single object. With nothing there to take they are greyed.
// Given an object they always run: the object itself refuses.
int CanTakeHere(TYRNObject* target, const char* condition, int (*canTake)(TYRNAction*, TYRNObject*)) {
  if (target) return 1;
  TYRNViewWindow* window = ViewerWindow();
  TYRNUpdateItem* terms = window ? window->GetUpdateItem() : nullptr;
  if (terms) return terms->EvaluateCondition(condition);
  TYRNObject* resolved = ResolveClipboardTarget();
  return resolved && canTake(nullptr, resolved);
}

int CanCutHere(TYRNAction*, TYRNObject* target) { return CanTakeHere(target, "GeneralCutAvailable", CanCut); }

int CanCopyHere(TYRNAction*, TYRNObject* target) { return CanTakeHere(target, "GeneralCopyAvailable", CanCopy); }

int CanPaste(TYRNAction*, TYRNObject* target) {
  const CLPBDFiller* contents = HeldContents();
  if (target) {
    auto* external = dynamic_cast<CLPBDExternalizable*>(target);
    return external && contents && external->IsPastable(contents);
  }
  // The project is asked even about an empty clipboard.
  TYRNProject* project = ViewerProject();
  CLPBDClipboard* clipboard = Clipboard();
  return project && project->CanPaste(clipboard ? clipboard->GetContentsRef() : nullptr);
}

// ---------------------------------------------------------------- grouping

// The map of the active view when its selection lies in one layer at
// most; null otherwise.
TYRNMap* OneLayerSelectionMap() {
  TKVApp* app = GetTKVApp();
  auto* map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
  if (!map || ViewerSelectedLayers(map, nullptr, 0) > 1) return nullptr;
  return map;
}

std::vector<TYRNMapVectorLayer*> SelectedLayers(TYRNMap* map) {
  std::vector<TYRNMapVectorLayer*> layers(static_cast<size_t>(ViewerSelectedLayers(map, nullptr, 0)));
  if (!layers.empty()) ViewerSelectedLayers(map, layers.data(), static_cast<int>(layers.size()));
  return layers;
}

bool IsOfNativeFile(TYRNMapVectorLayer* layer) {
  TYRNProject* project = layer->GetMap() ? dynamic_cast<TYRNProject*>(layer->GetMap()->GetParent()) : nullptr;
  if (!project) project = ViewerProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  FMGDBFile* entry = files && layer->GetFileId() >= 0 ? files->FindById(layer->GetFileId()) : nullptr;
  return entry && entry->GetFileType() == GDB_FORMAT_NATIVE;
}

// Group and Attach add their field to a layer of the native file that
// lacks it, once the user agreed: the field is written to the file at
// once, which saves the layer's pending edits with it.
struct FieldCommand {
  const char* field;
  int type;
  const char* question;
  const char* undoStep;
  // The group field comes with the index the group operations keep.
  int buildsGroupIndex;
  int (TYRNMapVectorLayer::*hasField)();
  void (TYRNMap::*operation)();
};

const FieldCommand kGroup = {"GroupId",
                             GDB_FIELD_INTEGER,
                             "@GroupIdQuestion: Field \"GroupId\" does not exist.\nAdding the Field will save the "
                             "layer.\nAdd Field anyway?",
                             "@@Group",
                             1,
                             &TYRNMapVectorLayer::HasGroupField,
                             &TYRNMap::GroupSelection};
const FieldCommand kAttach = {"RingStart",
                              GDB_FIELD_COUNTED_INT,
                              "@AttachQuestion: Field \"RingStart\" does not exist.\nAdding the Field will save the "
                              "layer.\nAdd Field anyway?",
                              "@@Attach",
                              0,
                              &TYRNMapVectorLayer::HasRingStartField,
                              &TYRNMap::AttachSelection};

// Without a display nobody can agree, and the file is left alone.
bool UserAgrees(const char* question) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  return display && display->PopupDialog(2, nullptr, question, "@@Yes|@@No", 1) == 1;
}

void AddFieldAfterAsking(TYRNMapVectorLayer* layer, const FieldCommand& command) {
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb || !IsOfNativeFile(layer) || !UserAgrees(command.question)) return;
  const int index = GDBAddField(gdb, command.field, command.type, nullptr);
  if (index < 0) return;
  // A layer handed out before had no such field to designate.
  const int designated = command.buildsGroupIndex ? gdb->nGroupIdField : gdb->nRingStartField;
  if (designated < 0) GDBSetSystemField(gdb, command.field, index);
  if (command.buildsGroupIndex) GDBBuildGroupIndex(gdb);
}

void RunFieldCommand(const FieldCommand& command) {
  TYRNMap* map = OneLayerSelectionMap();
  if (!map) return;
  TYRNMapVectorLayer* last = nullptr;
  for (TYRNMapVectorLayer* layer : SelectedLayers(map)) {
    if (!(layer->*command.hasField)()) AddFieldAfterAsking(layer, command);
    last = layer;
  }
  if (!last || !(last->*command.hasField)()) return;
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(command.undoStep);
  (map->*command.operation)();
}

VORNNode* GroupCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  Debug("GroupCB - for group action.\n");
  RunFieldCommand(kGroup);
  return nullptr;
}

VORNNode* AttachCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  Debug("AttachCB - for attach action.\n");
  RunFieldCommand(kAttach);
  return nullptr;
}

// Walks the selected shapes in selection order; each shape for which
// `due` holds, asked when the walk reaches it (after the steps made
// before), starts the undo step and runs the operation on the map.
template <class Due>
void WalkSelection(const char* undoStep, void (TYRNMap::*operation)(), Due due) {
  TYRNMap* map = OneLayerSelectionMap();
  if (!map) return;
  for (TYRNMapVectorLayer* layer : SelectedLayers(map)) {
    Selection* selection = layer->GetSelection();
    GDBLayer_t* gdb = layer->GetGDBLayer();
    for (int i = 0; selection && gdb && i < selection->GetCount(); ++i) {
      if (!due(layer, gdb, selection->GetShapeId(i))) continue;
      if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(undoStep);
      (map->*operation)();
    }
  }
}

VORNNode* UngroupCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  Debug("UngroupCB - for ungroup action.\n");
  WalkSelection("@@Ungroup", &TYRNMap::UngroupSelection,
                [](TYRNMapVectorLayer*, GDBLayer_t* gdb, int id) { return GDBGetGroupId(gdb, id) >= 1; });
  return nullptr;
}

VORNNode* DetachCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  Debug("DetachCB - for detach action.\n");
  WalkSelection("@@Detach", &TYRNMap::DetachSelection, [](TYRNMapVectorLayer* layer, GDBLayer_t* gdb, int id) {
    GDBShape* shape = layer->HasRingStartField() ? GDBGetShapeRef(gdb, id) : nullptr;
    return shape && GDBGetRingCount(gdb, shape, nullptr) > 1;
  });
  return nullptr;
}

}  // namespace

TYRNObject* ResolveClipboardTarget() {
  TYRNWUXView* view = ActiveWUXView();
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  if (!map) return ViewerProject();
  if (!ShapeSelectionIsTarget(view, map)) return ProjectActiveObject();
  TYRNObject* selection = map->GetNamedChild("CLPBDSelection");
  if (!selection && TYRNGetMapHooks().bindClipboardSelection) {
    TYRNGetMapHooks().bindClipboardSelection(map);
    selection = map->GetNamedChild("CLPBDSelection");
  }
  return selection;
}

namespace {

// A separator of the parent's kind: a pop-up menu shows pop-up entries only.
void AddSeparatorTo(WUXParent* parent) {
  if (parent->GetClassIndex() == 21)
    new WUXPopupItem(parent, "SEPARATOR", wuxEnd);
  else
    new WUXMenuItem(parent, "SEPARATOR");
}

}  // namespace

void BuildActionPopupMenu(WUXParent* parent, TYRNObject* object, int withCut, int withCopy, int withPaste,
                          int separatorBefore, int separatorAfter) {
  if (!parent || !object || !(withCut || withCopy || withPaste)) return;
  auto* external = dynamic_cast<CLPBDExternalizable*>(object);
  auto item = [&](const char* name) -> WUXElement* {
    TYRNAction* action = FindAction(name);
    return action ? action->CreatePopupItem(parent, object) : nullptr;
  };
  if (separatorBefore) AddSeparatorTo(parent);
  if (withCut)
    if (WUXElement* cut = item("Cut")) cut->SetSensitive(external && external->IsCutable());
  if (withCopy)
    if (WUXElement* copy = item("Copy")) copy->SetSensitive(external && external->IsCopyable());
  if (withPaste) {
    WUXElement* paste = item("Paste");
    const CLPBDFiller* contents = HeldContents();
    if (paste && contents) paste->SetSensitive(external && external->IsPastable(contents));
  }
  if (separatorAfter) AddSeparatorTo(parent);
}

void RegisterClipboardCommands() {
  BindActionHandler("Cut", CutCB, CanCutHere);
  BindActionHandler("Copy", CopyCB, CanCopyHere);
  BindActionHandler("Paste", PasteCB, CanPaste);
  for (const char* name : {"TreeCut", "ShapeCut"}) BindActionHandler(name, CutCB, CanCut);
  for (const char* name : {"TreeCopy", "ShapeCopy"}) BindActionHandler(name, CopyCB, CanCopy);
  for (const char* name : {"TreePaste", "ShapePaste"}) BindActionHandler(name, PasteCB, CanPaste);
}

void RegisterGroupCommands() {
  BindActionHandler("Group", GroupCB, nullptr);
  BindActionHandler("Ungroup", UngroupCB, nullptr);
  BindActionHandler("Attach", AttachCB, nullptr);
  BindActionHandler("Detach", DetachCB, nullptr);
}
