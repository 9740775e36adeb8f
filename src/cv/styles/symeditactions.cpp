// The symbol-editor actions' handlers: the dispatch to the editor panel or window the action is for, the
// representation-code aliases, the redraw and the layout guide's toggle, and their binding.
#include "cv/styles/symeditactions.h"

#include <cstring>

#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layoutguide.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/symview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"

namespace {

// Routes each named symbol-editor action to an editor through a table of hooks that other code may
// install. An operation starts in a handler made for it, passes through Dispatch, which settles
// which editor is meant, and ends in the run hook; with no hook installed it ends without effect.
// Redraw and the guide's toggle have a direct way that needs no hooks. The hook table in force is
// shared by the handlers and is never null, so they test only its members.
const SYMEditActionHooks gNoHooks = {};
const SYMEditActionHooks* gHooks = &gNoHooks;

bool IsSymbolView(const TYRNObject* object) { return object && object->IsA("TYRNSYMView"); }
bool IsSymbolEditor(const TYRNObject* object) { return object && object->IsA("SYMEdit"); }

// An installed hook has the last word: its null answer means no editor, and the window itself is
// not asked.
TYRNObject* EditorOfView(TYRNObject* view) {
  if (gHooks->editorOfView) return gHooks->editorOfView(view);
  auto* window = dynamic_cast<TYRNSYMView*>(view);
  return window ? window->GetEditor() : nullptr;
}

// A window's operation goes to the window's own editor panel; a window
// without one does nothing. A window's change of attributes is a step of
// its own to undo.
void RunOnView(TYRNObject* view, int operation) {
  TYRNObject* editor = EditorOfView(view);
  // Tested before the undo step is opened, so that an operation that cannot run leaves no empty
  // step behind.
  if (!editor || !gHooks->run) return;
  if (operation == kSYMEditAttributes)
    if (TYRNUndoManager* undo = TYRNUndoManager::Get())
      undo->StartNewUndoStep("@@Attributes", dynamic_cast<TYRNUndo*>(editor));
  gHooks->run(editor, operation);
}

// A null target means the active symbol window, but a target of another kind is ignored, not
// replaced by that window.
void Dispatch(TYRNObject* target, int operation) {
  if (!target) {
    if (TYRNObject* view = GetActiveSymbolView()) RunOnView(view, operation);
  } else if (IsSymbolEditor(target)) {
    if (gHooks->run) gHooks->run(target, operation);
  } else if (IsSymbolView(target)) {
    RunOnView(target, operation);
  }
}

// The handler's parameters have no place for the operation, so it is fixed at compile time, one
// function for each.
template <int Operation>
VORNNode* DispatchCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  Dispatch(target, Operation);
  return nullptr;
}

VORNNode* DrawingRepCodeCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  // The target is not passed on. The node Invoke returns belongs to this caller, which must free
  // it.
  if (TYRNAction* setRepCode = FindAction("SymbolEditorSetRepCode"))
    FreeValueNode(setRepCode->Invoke(nullptr, 0, nullptr));
  return nullptr;
}

// Unlike Dispatch, a target that is not a symbol window, even an editor, falls back to the active
// one.
VORNNode* RedrawCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNObject* view = IsSymbolView(target) ? target : GetActiveSymbolView();
  if (view && gHooks->redraw) {
    gHooks->redraw(view);
  } else if (auto* window = dynamic_cast<TYRNSYMView*>(view)) {
    if (TYRNWUXView* shown = window->GetView()) shown->Refresh(nullptr, 0);
  }
  return nullptr;
}

VORNNode* ShowGuideCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  TKVApp* app = GetTKVApp();
  auto* map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
  if (!map) return nullptr;
  if (JGOLayoutGuide* guide = GetLayoutGuide(map)) guide->SetDisplayable(!guide->GetDisplayable(), 1);
  return nullptr;
}

}  // namespace

// Keeps the pointer, not a copy, so the table must outlive its use. Null restores the empty table,
// and the empty table is reported as null, so the result can be handed back later to restore the
// former state.
const SYMEditActionHooks* SYMSetEditActionHooks(const SYMEditActionHooks* hooks) {
  const SYMEditActionHooks* former = gHooks == &gNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &gNoHooks;
  return former;
}

// Null without an application, a project or a view window, and also when that window is not a
// symbol window.
TYRNObject* GetActiveSymbolView() {
  if (!GetTKVApp()) return nullptr;
  TYRNProject* project = ViewerProject();
  TYRNObject* window = project ? project->GetViewWindow() : nullptr;
  return IsSymbolView(window) ? window : nullptr;
}

void BindSymbolEditorActions() {
  const struct {
    const char* name;
    TYRNActionHandler handler;
  } kBindings[] = {
      {"SymbolEditorCreate", DispatchCB<kSYMEditCreate>},
      {"SymbolEditorSelect", DispatchCB<kSYMEditSelect>},
      {"SymbolEditorSave", DispatchCB<kSYMEditSave>},
      {"SymbolEditorClose", DispatchCB<kSYMEditClose>},
      {"SymbolEditorDuplicate", DispatchCB<kSYMEditDuplicate>},
      {"SymbolEditorDelete", DispatchCB<kSYMEditDelete>},
      {"SymbolEditorAttributes", DispatchCB<kSYMEditAttributes>},
      {"SymbolEditorSetRepCode", DispatchCB<kSYMEditSetRepCode>},
      {"SymbolEditorDrawingRepCode", DrawingRepCodeCB},
      {"SymbolEditorChangeRepCode", DrawingRepCodeCB},
      {"SymbolEditorEditRST", DispatchCB<kSYMEditEditRST>},
      {"SymbolEditorRedraw", RedrawCB},
      {"SymbolEditorShowGuide", ShowGuideCB},
  };
  for (const auto& b : kBindings) BindActionHandler(b.name, b.handler, nullptr);
}
