// The program's options window: a tree of option pages beside the chosen
// page, with OK, Cancel, Apply and Help that act on every page together;
// and the table through which the parts of the program give the window
// their pages.
#pragma once

#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/parent.h"
#include "wux/window.h"

class XOMEvent;
class YXTTree;
class YXTTreeItem;

// One page of an options window: it shows the stored settings when it is
// made, stores them and pushes them to the objects they govern on Apply,
// and leaves them alone otherwise, so that Cancel stores nothing. A page
// holds its sub-pages, which the tree shows below it and which are applied
// right after it.
class ZYQ_API AppOptionPage : public WUXArea {
 public:
  AppOptionPage(WUXParent* parent, const char* name, const char* title);
  ~AppOptionPage() override;
  const char* GetClassName() const override { return "AppOptionPage"; }

  virtual void Apply() {}
  // The window is going down (after OK or Cancel), before it destroys
  // itself.
  virtual void Closing() {}
  // Shows the page's help topic, when it has one.
  virtual void ShowHelp();

  void AddSubPage(AppOptionPage* page) { subPages.push_back(page); }
  const std::vector<AppOptionPage*>& GetSubPages() const { return subPages; }
  const char* GetHelpTopic() const { return helpTopic; }

 protected:
  void SetHelpTopic(const char* topic) { helpTopic = topic; }

 private:
  std::vector<AppOptionPage*> subPages;
  const char* helpTopic = nullptr;
};

class ZYQ_API TreeOptionsPanel : public WUXWindow {
 public:
  TreeOptionsPanel(WUXParent* parent, const char* name, const char* title);
  ~TreeOptionsPanel() override;
  const char* GetClassName() const override { return "TreeOptionsPanel"; }

  // Where pages are made.
  WUXParent* GetPageParent() const { return pageArea; }
  // The pages and their sub-pages, into the tree in order; the first shows.
  void AddPages(const std::vector<AppOptionPage*>& pages);
  void ApplyAll();
  void ClosingAll();
  // Shows the page whose tree text is the key's text; the last of equals.
  void SelectPage(const char* key);
  AppOptionPage* GetCurrentPage() const { return current; }
  const std::vector<AppOptionPage*>& GetPages() const { return pages; }
  YXTTree* GetTree() const { return tree; }

  // The project went while the window was up: the edits go with it.
  static void OnProjectDestroyed(XOMEvent* event);

 private:
  void Show(AppOptionPage* page);
  void ForEachPage(void (*each)(AppOptionPage* page));
  static void ButtonCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);

  YXTTree* tree = nullptr;
  YXTTreeItem* rootItem = nullptr;
  WUXArea* pageArea = nullptr;
  AppOptionPage* current = nullptr;
  std::vector<AppOptionPage*> pages;
  // The page of each tree item, in the tree's order.
  std::vector<std::pair<YXTTreeItem*, AppOptionPage*>> items;
};

// Makes the page of that element name and title under the parent.
using AppOptionPageMaker = AppOptionPage* (*)(WUXParent* parent, const char* name, const char* title);
// The part of the program that has the page of that element name (one of
// those AppOptionsPanel lists) gives its maker here; a page without one is
// shown empty under its title.
ZYQ_API void AppOptionsRegisterPage(const char* name, AppOptionPageMaker make);

// The shell gives the rebuild of its tablet digitizer here.
ZYQ_API void AppOptionsSetTabletReload(void (*reload)());
// Closes the tablet digitizer, builds it again from the "DIG-" preferences
// and opens it again when it was open.
ZYQ_API void ReloadTabletDigitizer();

class ZYQ_API AppOptionsPanel : public TreeOptionsPanel {
 public:
  explicit AppOptionsPanel(WUXParent* parent);
  ~AppOptionsPanel() override;
  const char* GetClassName() const override { return "AppOptionsPanel"; }

  // The one window, made on first use under the project's viewer window;
  // null without one.
  static AppOptionsPanel* Instance();
  // The window, when it exists.
  static AppOptionsPanel* Current();
  // Makes it when needed and shows it.
  static void Open();

 private:
  static void OnPopup(XOMEvent* event);
  static void OnPopdown(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  void StopFollowingProject();

  XOMEvObject* followed = nullptr;
  // Set once the pages were told the window goes.
  int closed = 0;
};
