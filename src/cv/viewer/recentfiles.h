// The File Utility's list of recently shown data files: five numbered
// items of its File menu, kept in the user preferences, following the
// file of the browser's context and reopening a chosen file into it.
#pragma once

#include <string>

#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class WUXElement;
class WUXMenuItem;
class WUXParent;

class ZYQ_API RFLManager : public XOMEvObject {
 public:
  enum { kSize = 5 };
  const char* GetClassName() const override { return "RFLManager"; }
  ~RFLManager() override;

  // Builds the manager and its items under the menu; the manager lives on
  // through its callbacks.
  static RFLManager* Create(WUXParent* menu, Context_t* context);
  // Checks that the menu is still there, relabels the items and stores
  // the list.
  void UpdateMenuList();

  const std::string& GetName(int index) const { return names[index]; }
  WUXMenuItem* GetItem(int index) const { return items[index]; }

  static void FileChangeCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void DestroyCB(XOMEvent* event);

 private:
  RFLManager() = default;
  static void ContextGoneCB(XOMEvent* event);
  static void ChainElementGoneCB(XOMEvent* event);
  void Detach();

  Context_t* context = nullptr;
  WUXMenuItem* items[kSize] = {};
  std::string names[kSize];
  // The menu and its parents up to the top element; an entry is cleared
  // when that element is destroyed.
  XOMArray chain;
  int chainBroken = 0;
  int ending = 0;
};
