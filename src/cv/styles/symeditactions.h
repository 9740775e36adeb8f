// The handlers of the application's symbol-editor actions. An action works
// on the symbol editor panel or window it is invoked for, or else on the
// symbol editor window the current project shows.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;

// What a symbol-editor action asks of the editor.
enum SYMEditOperation {
  kSYMEditCreate,
  kSYMEditSelect,
  kSYMEditSave,
  kSYMEditClose,
  kSYMEditDuplicate,
  kSYMEditDelete,
  kSYMEditAttributes,
  kSYMEditSetRepCode,
  kSYMEditEditRST,
};

// Where the actions meet the symbol editor, which comes with the style
// editors; a null entry leaves that part out.
struct SYMEditActionHooks {
  // Runs the operation on a symbol editor panel ("SYMEdit").
  void (*run)(TYRNObject* editor, int operation);
  // The symbol editor panel of a symbol editor window, or null; without
  // the entry a window answers its own editor.
  TYRNObject* (*editorOfView)(TYRNObject* view);
  // Redraws the view of a symbol editor window.
  void (*redraw)(TYRNObject* view);
};
// Answers the table installed before; null leaves none.
ZYQ_API const SYMEditActionHooks* SYMSetEditActionHooks(const SYMEditActionHooks* hooks);

// The current project's viewer window when it is a symbol editor window
// ("TYRNSYMView"), else null; null without the application.
ZYQ_API TYRNObject* GetActiveSymbolView();
// Binds the handlers of the "SymbolEditor..." actions the action file
// holds; a name it lacks stays unbound.
ZYQ_API void BindSymbolEditorActions();
