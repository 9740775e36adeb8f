// The symbol editor's viewer window with its menus, tool bars, context
// menu and status panes; the dialogs that ask a symbol's id and
// description; and the observers that keep the editor's main and zoom
// windows following each other's cursor and map.
#pragma once

#include <string>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/events.h"
#include "cv/viewer/viewwindow.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
class TBToolbarConfig;
class WUXPopupItem;
class WUXTextField;
class WUXWindow;

class ZYQ_API TYRNSYMView : public TYRNViewWindow {
 public:
  // The editor owns the window; it may be null while the window is tried
  // on its own.
  TYRNSYMView(TYRNObject* parent, const char* name, TYRNObject* editor);
  ~TYRNSYMView() override;
  const char* GetClassName() const override { return "TYRNSYMView"; }
  void DestroyRespond() override;
  // How many symbol windows were made in this process.
  static int GetWindowCount();

  TYRNObject* GetEditor() const { return editor; }
  // The close box asks the editor to close; the menus come from "symmenu",
  // with the Help menu after them.
  void BuildMenuBar(WUXWindow* window);
  // The tool bars of "symtoolbars.cfg", or the default set with a warning
  // when it cannot be read; answers the configuration.
  TBToolbarConfig* BuildToolbars();
  MessageBar* CreateMessageBar() override;
  void OnFirstPopup(WUXWindow* window) override;
  void InitButconBarState() override { BuildToolbars(); }
  int Activate() override;
  void MakeUndoContextCurrent() override;
  // The window becomes the project's viewer window and shows its menus.
  void Realize();
  void PopupContextMenu(int x, int y) override { ViewPopup(x, y); }
  void ViewPopup(int x, int y);
  // The context menu, built afresh (null without a view).
  WUXPopupItem* BuildViewPopup();
  WUXPopupItem* GetContextMenu() const { return contextMenu; }
  // The "Symbol Id" and "RepCode Desc" panes, from the editor.
  void UpdateStatusFields();

 private:
  static void CloseRequestCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void StatusCB(XOMEvent* event);
  static void MenuGoneCB(XOMEvent* event);

  TYRNObject* editor;
  TYRNObject* menuConfig = nullptr;
  WUXPopupItem* contextMenu = nullptr;
  int toolbarWarned = 0;
};

// What the window asks of its editor; each entry may be null. The symbol
// editor installs them.
struct SYMViewEditorHooks {
  // The current symbol's id, negative for none, and its description.
  int (*currentSymbol)(TYRNObject* editor, const char** description);
  // The text of the code new shapes are drawn with.
  const char* (*repCodeText)(TYRNObject* editor);
  void (*closeView)(TYRNObject* editor);
};
// Answers the table installed before; null installs none.
ZYQ_API const SYMViewEditorHooks* SYMSetViewEditorHooks(const SYMViewEditorHooks* hooks);

// The dialog "AttrW" that asks a symbol's id and description. Closing it
// pops it down and tells of it with WUXPopdownEvent from the dialog, on
// which its creator reads the chosen id (-1 for none) and description.
class ZYQ_API SYMIdDialog : public XOMEvObject {
 public:
  ~SYMIdDialog() override;
  int GetChosenId() const { return chosenId; }
  const char* GetChosenDescription() const { return chosenDescription.c_str(); }
  WUXWindow* GetWindow() const { return window; }
  WUXTextField* GetIdField() const { return idField; }
  WUXTextField* GetDescriptionField() const { return descriptionField; }
  // The OK button's check: an id from 1 to 16777215 that no other symbol
  // bears closes the dialog; 0 when it stays open.
  int Ok();
  void Cancel();

 protected:
  // currentId -1 and a null description for none; a null prompt keeps
  // the standard one. Builds and pops up the window.
  SYMIdDialog(WUXParent* parent, const ARTStyleList_t* symbols, int currentId, const char* description,
              const char* prompt, int forNewSymbol);

 private:
  void Close();
  static void ButtonCB(XOMEvent* event);

  const ARTStyleList_t* symbols;
  int chosenId = -1;
  int startId;
  int forNewSymbol;
  std::string chosenDescription;
  WUXWindow* window = nullptr;
  WUXTextField* idField = nullptr;
  WUXTextField* descriptionField = nullptr;
};

// For a new symbol: its id must differ from every symbol's.
class ZYQ_API SYMCreateMenu : public SYMIdDialog {
 public:
  SYMCreateMenu(WUXParent* parent, const ARTStyleList_t* symbols, int currentId, const char* description,
                const char* prompt)
      : SYMIdDialog(parent, symbols, currentId, description, prompt, 1) {}
  const char* GetClassName() const override { return "SYMCreateMenu"; }
};

// For an existing symbol: it may keep its id, but not take another's.
class ZYQ_API SYMAttributesMenu : public SYMIdDialog {
 public:
  SYMAttributesMenu(WUXParent* parent, const ARTStyleList_t* symbols, int currentId, const char* description,
                    const char* prompt)
      : SYMIdDialog(parent, symbols, currentId, description, prompt, 0) {}
  const char* GetClassName() const override { return "SYMAttributesMenu"; }
};

// Watches one viewer window's cursor and map and moves another window to
// follow them.
class ZYQ_API TYRNViewObserver : public TYRNObserver {
 public:
  // Attached to the observed window; the controlled window follows it.
  TYRNViewObserver(TYRNObject* parent, const char* name, TYRNViewWindow* observed, TYRNViewWindow* controlled);
  ~TYRNViewObserver() override;
  const char* GetClassName() const override { return "TYRNViewObserver"; }
  void Update(TYRNObject* subject, XOMEvent* event) override { Notify(subject, event); }
  virtual void Notify(TYRNObject* sender, XOMEvent* event);
  virtual void OnCursorPositionChanged(TYRNObject* sender, XOMEvent* event);
  virtual void OnCurrentMapChanged(TYRNObject* sender, XOMEvent* event);
  TYRNViewWindow* GetControlled() const { return controlled; }

 protected:
  // Re-centres the controlled window's view when its cursor left the
  // viewport.
  void KeepCursorVisible();
  static void WindowGoneCB(XOMEvent* event);

  TYRNViewWindow* observed;
  TYRNViewWindow* controlled;
};

class ZYQ_API TYRNMainViewObserver : public TYRNViewObserver {
 public:
  using TYRNViewObserver::TYRNViewObserver;
  const char* GetClassName() const override { return "TYRNMainViewObserver"; }
  void OnCursorPositionChanged(TYRNObject* sender, XOMEvent* event) override;
};

class ZYQ_API TYRNZoomViewObserver : public TYRNViewObserver {
 public:
  using TYRNViewObserver::TYRNViewObserver;
  const char* GetClassName() const override { return "TYRNZoomViewObserver"; }
  void OnCursorPositionChanged(TYRNObject* sender, XOMEvent* event) override;
  void OnCurrentMapChanged(TYRNObject* sender, XOMEvent* event) override;
};
