// Pull icons: a tool-bar button with a drop-down list of items. The button
// shows the current item's picture and runs it when clicked; its combo
// arrow opens a menu of every item, where the user picks another. The
// viewer builds its drawing, measuring, erasing and enhancement buttons
// this way. The edit-mode flavour returns the viewer's edit-mode machine
// to its default mode before an item runs, and gives a momentary tool that
// ended there back to the tool used before.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXImage;
class WUXParent;
class WUXPopupItem;
class XOMArray;
class XOMEvent;
class YXTButconBar;
class YXTButconDefn;

class JTPullIcon;

// What running an item does, and the check state of a check item when the
// menu is built.
using JTIconCallback = void* (*)(void* userData, void* argument);
using JTIconStateGetter = int (*)(void* userData, void* argument);

class ZYQ_API JTIconItem : public TYRNObject {
 public:
  enum Kind { kCommand = 0, kCheck = 1, kSeparator = 2, kSubMenu = 3 };
  // Takes the two pictures over; copies the texts.
  JTIconItem(const char* name, YXTButconDefn* definition, WUXImage* menuImage, WUXImage* buttonImage, const char* label,
             JTIconCallback callback, void* userData, void* argument, int kind);
  ~JTIconItem() override;
  JTIconItem(const JTIconItem&) = delete;
  JTIconItem& operator=(const JTIconItem&) = delete;
  const char* GetClassName() const override { return "JTIconItem"; }

  // Check and sub-menu items keep a state; other kinds ignore it.
  void SetValue(int value);
  void AddChild(JTIconItem* item);
  // This item or the first of its children, depth first, of that name
  // (case ignored).
  JTIconItem* GetItemByName(const char* name);
  // The toolkit element of the item under the menu, named by its index.
  WUXElement* BuildElement(WUXParent* menu, JTPullIcon* icon, int index);
  void* Run() const { return callback ? callback(userData, argument) : nullptr; }

  int GetKind() const { return kind; }
  int GetState() const { return state; }
  const char* GetLabel() const { return label; }
  const char* GetCondition() const { return condition; }
  WUXImage* GetButtonImage() const { return buttonImage; }
  int IsSelectable() const { return selectable; }
  int IsMomentary() const { return momentary; }
  int KeepsButtonUp() const { return keepButtonUp; }
  int HasChildren() const { return hasChildren; }
  int GetChildCount() const;
  JTIconItem* GetChildItem(int index) const;

 private:
  friend class JTPullIcon;
  YXTButconDefn* definition;
  WUXImage* menuImage;
  WUXImage* buttonImage;
  char* label;
  JTIconCallback callback;
  JTIconStateGetter stateGetter = nullptr;
  void* userData;
  void* argument;
  int selectable = 0;
  int hasChildren = 0;
  int kind;
  int state = 0;
  int enabled = 1;
  int momentary = 0;
  int keepButtonUp = 0;
  char* condition = nullptr;
  XOMArray* children;
};

class ZYQ_API JTPullIcon : public TYRNObject {
 public:
  // The button definition goes under the bar parent, named "<name>-<owner's
  // name>", with the label, the tip and the tool group of `data`; `flag`
  // leaves a gap before the button.
  JTPullIcon(TYRNObject* owner, WUXParent* barParent, const char* name, const char* label, const char* tip,
             const char* data, int invokeOnSelect, int flag);
  ~JTPullIcon() override;
  JTPullIcon(const JTPullIcon&) = delete;
  JTPullIcon& operator=(const JTPullIcon&) = delete;
  const char* GetClassName() const override { return "JTPullIcon"; }

  // Runs the default item for a button code of 3, else the current one;
  // its callback's answer, null without an item.
  virtual void* Activate(XOMEvent* event);
  // The user picked the item in the menu (notify 1) or a command set it.
  virtual int SelectItem(JTIconItem* item, int notify);

  // Under the parent item when one is given; the first item added of any
  // kind but a separator becomes current.
  JTIconItem* AddItem(const char* name, WUXImage* menuImage, WUXImage* buttonImage, const char* label,
                      JTIconCallback callback, void* userData, void* argument, int selectable, int momentary,
                      int makeDefault, int keepButtonUp, const char* condition, JTIconItem* parent);
  JTIconItem* AddCheckItem(const char* name, const char* label, JTIconCallback callback, void* userData, void* argument,
                           int initialState, int makeDefault, const char* condition, JTIconItem* parent,
                           JTIconStateGetter stateGetter);
  JTIconItem* AddSubMenu(const char* name, const char* label, JTIconCallback callback, void* userData, void* argument,
                         int makeDefault, const char* condition, JTIconItem* parent);
  JTIconItem* AddSeparator(const char* name, const char* label, JTIconCallback callback, void* userData, void* argument,
                           JTIconItem* parent);

  void AttachToBar(YXTButconBar* bar);
  JTIconItem* FindItem(const char* name) const;
  void SelectByName(const char* name, int notify);
  int SetCurrentByName(const char* name);
  int IsPressed() const;
  void SetPressed(int pressed, const char* data);
  // "(rule)|(rule)…" over the top-level items' conditions; the caller
  // frees it.
  char* ConditionList() const;

  // The menu of every item at the position, as the combo arrow shows it.
  void ShowMenu(int x, int y);
  WUXPopupItem* GetMenu() const { return menu; }
  JTIconItem* GetCurrentItem() const { return current; }
  JTIconItem* GetDefaultItem() const { return defaultItem; }
  YXTButconDefn* GetDefinition() const { return definition; }
  int IsInvokingOnSelect() const { return invokeOnSelect; }
  int GetItemCount() const;
  JTIconItem* GetItem(int index) const;

 protected:
  // Steps 1 to 4 of a selection (the toggle, the item made current and
  // shown); `previous` is the current item to come back to.
  void MakeCurrent(JTIconItem* item, int notify);
  // The end of a selection: the remembered item back, the menu gone.
  int EndSelection(JTIconItem* item, JTIconItem* previous);
  void DestroyMenu();

 private:
  static void ButconSelectCB(XOMEvent* event);
  static void ComboPressCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void DefinitionGoneCB(XOMEvent* event);
  JTIconItem* Add(JTIconItem* item, JTIconItem* parent, int makeDefault);

  XOMArray* items;
  JTIconItem* defaultItem = nullptr;
  JTIconItem* current = nullptr;
  int invokeOnSelect;
  YXTButconDefn* definition = nullptr;
  YXTButconBar* bar = nullptr;
  int first = 1;
  WUXPopupItem* menu = nullptr;
};

class ZYQ_API JTActionPullIcon : public JTPullIcon {
 public:
  using JTPullIcon::JTPullIcon;
  const char* GetClassName() const override { return "JTActionPullIcon"; }
  // An item running the user action of that name, with its label, icon
  // and sensitivity; nothing for an unknown action.
  JTIconItem* AddActionItem(const char* name, int selectable, int momentary, int makeDefault, int keepButtonUp);
};

class ZYQ_API JTPEDPullIcon : public JTPullIcon {
 public:
  using JTPullIcon::JTPullIcon;
  const char* GetClassName() const override { return "JTPEDPullIcon"; }
  void* Activate(XOMEvent* event) override;
  int SelectItem(JTIconItem* item, int notify) override;
};

class ZYQ_API JTPEDActionPullIcon : public JTPEDPullIcon {
 public:
  using JTPEDPullIcon::JTPEDPullIcon;
  const char* GetClassName() const override { return "JTPEDActionPullIcon"; }
  JTIconItem* AddActionItem(const char* name, int selectable, int momentary, int makeDefault, int keepButtonUp);
};

// Registers the five classes with the object registry.
ZYQ_API void RegisterPullIcons();
