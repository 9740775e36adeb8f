// The customize panel: the menus and tool bars of the viewer window as one
// tree beside the properties of the action behind the chosen entry, its
// caption with the mnemonic, screen tip, shortcut and arguments, which the
// user edits in place. The tree's add and remove buttons change only the
// tree shown; the panel writes no file.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class GUIConfigTree;
class TYRNAction;
class TYRNObject;
class TYRNViewWindow;
class WUXElement;
class WUXParent;
class WUXTextField;
class WUXWindow;
class YXTTreeItem;

class ZYQ_API CustomizePanel : public XOMEvObject {
 public:
  // The field numbers of the property fields.
  enum Field { kCaption = 0, kScreenTip = 1, kShortcut = 2, kArguments = 3, kFields };

  // The roots are the configurations shown, each a branch of the tree.
  CustomizePanel(WUXParent* parent, TYRNObject* const* roots, int count);
  ~CustomizePanel() override;
  CustomizePanel(const CustomizePanel&) = delete;
  CustomizePanel& operator=(const CustomizePanel&) = delete;
  const char* GetClassName() const override { return "CustomizePanel "; }

  // The fields show the action: the caption with "&" before every
  // character equal to its mnemonic. Null empties them.
  void ShowAction(TYRNAction* action);
  // A field was edited: the caption without its "&" becomes the shown
  // action's label and the character after the last "&" its mnemonic; the
  // others go to its screen tip, shortcut and arguments.
  void FieldEdited(int field);
  // An entry under the one selected tree item; warns for none or several.
  void AddItem();
  // The selected tree items go; warns for none.
  void RemoveItems();
  // Holds the window at 600 x 500 at least.
  void Layout();
  // The entry of the tree chosen: its action is shown.
  void ShowItem(YXTTreeItem* item);

  WUXWindow* GetWindow() const { return window; }
  GUIConfigTree* GetTree() const { return tree; }
  YXTTreeItem* GetRootItem() const { return rootItem; }
  WUXTextField* GetField(int field) const { return field >= 0 && field < kFields ? fields[field] : nullptr; }
  TYRNAction* GetShownAction() const { return shown; }
  WUXElement* GetApplyButton() const { return applyButton; }

  // The panel for the window's menu and tool-bar configurations.
  static CustomizePanel* Open(TYRNViewWindow* window);
  static CustomizePanel* Current();

 private:
  void Warn(const char* text);
  void FillBranch(YXTTreeItem* branch, TYRNObject* config);
  static void FieldCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  GUIConfigTree* tree = nullptr;
  YXTTreeItem* rootItem = nullptr;
  WUXTextField* fields[kFields] = {};
  WUXElement* applyButton = nullptr;
  TYRNAction* shown = nullptr;
  int filling = 0;
};
