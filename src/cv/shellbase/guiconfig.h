// Configurable item sets of the viewer (menus, tool bars, pop-up items):
// a configurator read from a parse-tree configuration file, whose children
// are customizable items, each standing for the command of its own name
// with a position and a visibility. The customize panel edits clones of
// the items and applies them back; the live items are never edited
// directly.
#pragma once

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNAction;
class TYRNRecentFileList;
class WUXElement;
class WUXParent;
class XOMEvent;

// Writes the configuration family's trace "%s called on %s with param %s\n"
// at debug level 1.
ZYQ_API void GUITrace(const char* operation, const char* on, const char* parameter);

// A reference to a toolkit element that forgets the element when it is
// destroyed; the owner's object is the callback's target.
class ZYQ_API GUIElementRef {
 public:
  explicit GUIElementRef(XOMEvObject* watcher) : watcher(watcher) {}
  ~GUIElementRef() { Set(nullptr); }
  GUIElementRef(const GUIElementRef&) = delete;
  GUIElementRef& operator=(const GUIElementRef&) = delete;

  // Drops the watch on the element held and watches the new one.
  void Set(WUXElement* newElement);
  WUXElement* Get() const { return element; }

 private:
  static void GoneCB(XOMEvent* event);
  XOMEvObject* watcher;
  WUXElement* element = nullptr;
};

class ZYQ_API GUIConfig : public TYRNObject {
 public:
  GUIConfig(TYRNObject* parent, const char* name);
  ~GUIConfig() override;
  const char* GetClassName() const override { return "GUIConfig"; }
  int Serialize(PTNSubTree*) const override { return 1; }
  int Deserialize(const PTNSubTree*) override { return 1; }

  // Builds every visible item under the parent, in child order.
  virtual void CreateGUIItems(WUXParent* parent);

  // The configurator of the class read from the configuration file found
  // for the name ("<name>.prf" or "<name>.cfg" in the configuration trees),
  // or null when the file is missing, unreadable or holds another class.
  static GUIConfig* ReadConfigFile(const char* fileName, const char* className);

  // A null name changes nothing; an empty one clears it.
  void SetConfigFile(const char* name);
  const char* GetConfigFile() const { return configFile; }
  // The file's "#" lines, in file order.
  StringList GetCommentLines() const { return comments; }

 private:
  char* configFile = nullptr;
  StringList comments = nullptr;
};

class ZYQ_API MenuGUIConfig : public GUIConfig {
 public:
  MenuGUIConfig(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "MenuGUIConfig"; }
  void DestroyRespond() override;

  static GUIConfig* CreateConfig(const char* fileName);
  static TYRNObject* CreateConfig(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void SetMenu(WUXElement* element) { menu.Set(element); }
  WUXElement* GetMenu() const { return menu.Get(); }
  // The list the "RECENT_FILE_LIST" entries show: the one set, else the
  // application's recent project list.
  void SetRecentFileList(TYRNRecentFileList* list) { recentList = list; }
  TYRNRecentFileList* GetRecentFileList() const;

 private:
  GUIElementRef menu{this};
  TYRNRecentFileList* recentList = nullptr;
};

class ZYQ_API ToolbarGUIConfig : public GUIConfig {
 public:
  ToolbarGUIConfig(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "ToolbarGUIConfig"; }
  static GUIConfig* CreateConfig(const char* fileName);
  static TYRNObject* CreateConfig(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

// Created under "PopupItemGUIConfig"; its objects answer the class name
// with a lower-case i, which stored trees and scripts already use.
class ZYQ_API PopupitemGUIConfig : public GUIConfig {
 public:
  PopupitemGUIConfig(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "PopupitemGUIConfig"; }
  static TYRNObject* CreateConfig(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

// Registers the configurator classes and "CustomizableItem"; safe to call
// more than once.
ZYQ_API void RegisterGUIConfigClasses();

class ZYQ_API CustomizableItem : public TYRNObject {
 public:
  CustomizableItem(TYRNObject* parent, const char* name);
  ~CustomizableItem() override;
  const char* GetClassName() const override { return "CustomizableItem"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;

  // On a clone: takes the values and a copy of the other's command. On a
  // source item: applies its clone back, the clone's command taking the
  // place of its own under the same parent and name.
  virtual void SetValuesFrom(CustomizableItem* other);
  // The item's editing copy, made on first use; null on a copy.
  virtual CustomizableItem* GetClone() = 0;
  virtual void CreateGUIItem(WUXParent* parent) = 0;

  // The nearest configurator above, climbing through items only.
  GUIConfig* GetConfig() const;
  void CreateChildrenGUIItems(WUXParent* parent);
  void SetClone(CustomizableItem* copy);
  void DestroyClone();
  CustomizableItem* GetCloneRef() const { return clone; }
  int IsClone() const { return isClone; }

  int GetPosition() const { return position; }
  void SetPosition(int value) { position = value; }
  int GetVisible() const { return visible; }
  void SetVisible(int value) { visible = value; }
  int GetSetting() const { return setting; }
  void SetSetting(int value) { setting = value; }
  TYRNAction* GetCommand() const { return command; }
  void SetElement(WUXElement* built) { element.Set(built); }
  WUXElement* GetElement() const { return element.Get(); }

 protected:
  // Finishes a new copy made by a kind's GetClone: marks it, binds it to
  // this item and copies this item's values into it.
  CustomizableItem* AdoptClone(CustomizableItem* copy);
  void SetCommand(TYRNAction* action) { command = action; }

 private:
  CustomizableItem* clone = nullptr;
  // In a clone, the item it was made from.
  CustomizableItem* source = nullptr;
  int isClone = 0;
  int position = -1;
  TYRNAction* command = nullptr;
  int visible = 1;
  int setting = 0;
  GUIElementRef element{this};
};

// A leaf the item reads: 1 when absent (the value is kept) or an integer
// (stored in *value), 0 for a leaf of another type.
ZYQ_API int ReadIntegerLeaf(const PTNSubTree* tree, const char* name, int* value);

// The create function of the configured object classes: the object made
// under the parent with the name and read from its node, or none (the
// half-made object destroyed) when the node does not read.
template <class T>
TYRNObject* CreateDeserialized(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  if (!name) return nullptr;
  T* made = new T(parent, name);
  if (made->Deserialize(tree)) return made;
  made->DestroyNow();
  return nullptr;
}
