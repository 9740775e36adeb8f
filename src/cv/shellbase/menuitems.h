// The items of a configured menu bar: the bar itself and its entries, each
// a command, a check item, a cascade of further entries, a separator, or a
// placeholder for the recent project list or the tool-bar toggles. Entries
// whose command does not exist never reach a menu, and separators are
// tidied so that none leads, trails or doubles.
#pragma once

#include "cv/shellbase/guiconfig.h"
#include "platform/export/zyqapi.h"

class ZYQ_API CMenuBar : public CustomizableItem {
 public:
  CMenuBar(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "CMenuBar"; }
  void DestroyRespond() override;
  CustomizableItem* GetClone() override;
  void CreateGUIItem(WUXParent* parent) override;
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

class ZYQ_API CMenuItem : public CustomizableItem {
 public:
  // Menu item types: an ordinary item, a check item; others build nothing.
  enum { kMenuItem = 0, kCheckItem = 2 };

  CMenuItem(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "CMenuItem"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  CustomizableItem* GetClone() override;
  void CreateGUIItem(WUXParent* parent) override;
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void SetType(int type);
  int GetType() const { return menuItemType; }
  int IsSeparator() const;

 private:
  int menuItemType = kMenuItem;
};

// Builds the "Toolbars" cascade of the current viewer window's tool-bar
// configuration under the parent; installed by the tool-bar configuration,
// and until then a "TOGGLE_TOOLBARS" entry shows nothing. Answers the one
// installed before.
typedef void (*CMenuToolbarsBuilder)(WUXParent* parent);
ZYQ_API CMenuToolbarsBuilder CMenuSetToolbarsBuilder(CMenuToolbarsBuilder builder);

// Registers "CMenuBar" and "CMenuItem"; safe to call more than once.
ZYQ_API void RegisterMenuItemClasses();
