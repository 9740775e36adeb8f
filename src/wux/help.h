// The toolkit's own help viewer: one topic of the help trees at a time,
// its subtopics and see-also links to jump through, a ring of the topics
// shown, the keyword search, saving a topic and snapshot windows.
#pragma once

#include "base/low/stringlist.h"
#include "wux/window.h"
#include "wux/wuxapi.h"

struct dn;
class WUXButton;
class WUXDisplay;
class WUXFileSelector;
class WUXHelp;
class WUXList;
class WUXOptionMenu;
class WUXTextBlock;
class WUXTextField;
class WUXTitleBar;

// The last topic paths shown, oldest first; indices run modulo Size.
class WUX_API WUXHelpHistory {
 public:
  enum { Size = 128 };
  explicit WUXHelpHistory(WUXHelp* viewer) : viewer(viewer) {}
  ~WUXHelpHistory();
  WUXHelpHistory(const WUXHelpHistory&) = delete;
  WUXHelpHistory& operator=(const WUXHelpHistory&) = delete;

  void Record(const char* path);
  // The topic shown: the newest entry, null while empty.
  const char* Last() const { return last < 0 ? nullptr : entries[last]; }
  int GetCount() const;
  // The n-th entry from the oldest.
  const char* GetEntry(int n) const;
  // The entry Back put the viewer on, counted from the oldest.
  int GetCurrent() const;
  WUXWindow* GetWindow() const { return window; }
  WUXList* GetList() const { return list; }

 private:
  friend class WUXHelp;
  void Fill();
  static void SelectCB(XOMEvent* event);

  int first = -1;
  int last = -1;
  int current = -1;
  int back = 0;
  char* entries[Size] = {};
  WUXHelp* viewer;
  WUXWindow* window = nullptr;
  WUXList* list = nullptr;
};

// The search window's state and the topic paths of the results it lists.
class WUX_API WUXHelpSearch {
 public:
  explicit WUXHelpSearch(WUXHelp* viewer) : viewer(viewer) {}
  ~WUXHelpSearch();
  WUXHelpSearch(const WUXHelpSearch&) = delete;
  WUXHelpSearch& operator=(const WUXHelpSearch&) = delete;

  WUXWindow* GetWindow() const { return window; }
  WUXList* GetList() const { return list; }
  WUXTextField* GetField() const { return field; }
  StringList GetPaths() const { return paths; }

 private:
  friend class WUXHelp;
  void Run();
  static void SearchCB(XOMEvent* event);
  static void ChooseCB(XOMEvent* event);

  WUXHelp* viewer;
  WUXWindow* window = nullptr;
  WUXList* list = nullptr;
  WUXTextField* field = nullptr;
  StringList paths = nullptr;
};

// The search's result lines ("%-20s - %s" of name and description) sorted
// without case, the paths moving with their lines.
WUX_API void WUXHelpSortLines(StringList lines, StringList paths);
// Appends the line and the path of each hit (triples of path, name and
// description) to the lists, then sorts all lines.
WUX_API void WUXHelpListHits(const StringList hits, StringList* lines, StringList* paths);

// A window holding copies of a topic's title and text; it deletes itself
// when popped down.
class WUX_API WUXHelpSnapshot {
 public:
  explicit WUXHelpSnapshot(WUXHelp* viewer);
  ~WUXHelpSnapshot();
  WUXHelpSnapshot(const WUXHelpSnapshot&) = delete;
  WUXHelpSnapshot& operator=(const WUXHelpSnapshot&) = delete;
  WUXWindow* GetWindow() const { return window; }

 private:
  static void PopdownCB(XOMEvent* event);
  WUXWindow* window = nullptr;
};

class WUX_API WUXHelp : public WUXWindow {
 public:
  template <class... A>
  WUXHelp(WUXDisplay* display, const char* name, A...) : WUXHelp(display, name, WUXResList()) {}
  WUXHelp(WUXDisplay* display, const char* name, const WUXResList& unused);
  ~WUXHelp() override;

  const char* GetClassName() const override { return "WUXHelp"; }
  int GetClassIndex() const override { return 20; }
  void NTVPopdown() override;

  void SetTopic(const char* path);

  WUXTitleBar* GetTitleBar() const { return titleBar; }
  WUXTextBlock* GetTextBlock() const { return textBlock; }
  WUXList* GetHyperList() const { return hyperList; }
  WUXOptionMenu* GetSortMenu() const { return sortMenu; }
  WUXHelpHistory* GetHistory() const { return history; }
  WUXHelpSearch* GetSearch() const { return search; }
  WUXFileSelector* GetSaveSelector() const { return saveSelector; }
  // The help trees of the process, loaded on first need.
  static dn* GetHelpTrees();

 private:
  friend class WUXHelpHistory;
  friend class WUXHelpSearch;
  friend class WUXHelpSnapshot;
  int DisplayTopic(const char* path);
  void SetHyperList(const dn* node);
  const dn* ShownTopic() const;

  static void HelpPopdownCB(XOMEvent* event);
  static void HelpResizeCB(XOMEvent* event);
  static void HyperListCB(XOMEvent* event);
  static void HyperListEnableCB(XOMEvent* event);
  static void SortOptionMenuCB(XOMEvent* event);
  static void BackButtonCB(XOMEvent* event);
  static void NextButtonCB(XOMEvent* event);
  static void TopButtonCB(XOMEvent* event);
  static void ParentButtonCB(XOMEvent* event);
  static void SearchButtonCB(XOMEvent* event);
  static void HistoryButtonCB(XOMEvent* event);
  static void SaveButtonCB(XOMEvent* event);
  static void SnapshotButtonCB(XOMEvent* event);
  static void FileSelectCB(XOMEvent* event);

  WUXParent* content = nullptr;
  WUXTitleBar* titleBar = nullptr;
  WUXTextBlock* textBlock = nullptr;
  WUXList* hyperList = nullptr;
  WUXButton* topButton = nullptr;
  WUXButton* parentButton = nullptr;
  WUXButton* nextButton = nullptr;
  WUXButton* backButton = nullptr;
  WUXOptionMenu* sortMenu = nullptr;
  WUXFileSelector* saveSelector = nullptr;
  WUXHelpHistory* history = nullptr;
  WUXHelpSearch* search = nullptr;
  WUXElement* sortArea = nullptr;
  WUXElement* hyperLabel = nullptr;
  WUXElement* buttons[8] = {};
};
