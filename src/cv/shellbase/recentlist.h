// Recently used files, most recent first, shown as numbered items of any
// number of menus; choosing an item opens that file. How names are kept,
// which are accepted and how one is opened belong to a subclass; the
// application's recent project list keeps its names in the preferences and
// follows the current project.
#pragma once

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXParent;
class XOMEvent;

class ZYQ_API TYRNRecentFileList : public TYRNObject {
 public:
  TYRNRecentFileList(TYRNObject* parent, const char* name, int capacity);
  ~TYRNRecentFileList() override;
  const char* GetClassName() const override { return "TYRNRecentFileList"; }
  void DestroyRespond() override;

  virtual int Save() = 0;
  // The count of names read.
  virtual int Load() = 0;
  virtual int IsAcceptable(const char* name);
  virtual void OpenEntry(const char* name) = 0;

  // "RFL<class>-<n>": the element name of the n-th item (from 1).
  static const char* MenuItemName(const char* className, int n);
  // A new text of at most about 32 characters, the file name kept whole;
  // null for null.
  static char* ShortName(const char* path);

  // The numbered items under the menu, the menu then followed; answers the
  // last item made (null when the names are not loaded).
  WUXElement* BuildMenu(WUXParent* menu);
  void UpdateMenus();
  void AddName(const char* name);
  const char* GetName(int index) const;
  const char* GetMostRecent() const { return GetName(0); }
  int GetCapacity() const { return capacity; }

 protected:
  int capacity;
  StringList names = nullptr;

 private:
  static void ItemSelectedCB(XOMEvent* event);
  static void MenuGoneCB(XOMEvent* event);
  void ForgetMenus();

  XOMArray menus;
};

class ZYQ_API TYRNCentrixRecentFileList : public TYRNRecentFileList {
 public:
  TYRNCentrixRecentFileList(TYRNObject* parent, const char* name, int capacity);
  const char* GetClassName() const override { return "TYRNCentrixRecentFileList"; }
  void DestroyRespond() override;
  int Save() override;
  int Load() override;
  // Not a project that has never been saved ("<unnamed project>").
  int IsAcceptable(const char* name) override;
  // Runs "OpenProject" on the application with the name.
  void OpenEntry(const char* name) override;

 private:
  static void ProjectChangedCB(XOMEvent* event);
  static void ProjectRenamedCB(XOMEvent* event);
  void FollowCurrentProject();
};

// Lets the start-up reopen the most recent project: fills the
// application's link to the first entry of its recent project list when no
// other piece has.
ZYQ_API void InstallRecentProjectLink();
