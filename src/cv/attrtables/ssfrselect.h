// The spreadsheet's find and replace dialog: a Find tab and a Replace tab
// that collect the search text, the replacement and four options and hand
// them to the spreadsheet's grid, which searches, moves to a match and
// writes the replacements as one undoable step.
#pragma once

#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;
class WUXArea;
class WUXCheckBox;
class WUXElement;
class WUXParent;
class WUXTextField;
class WUXWindow;
class YXTGDBTableSS;
class YXTTabControl;

class ZYQ_API SSFRSelect : public XOMEvObject {
 public:
  // The grid is the one of the window's spreadsheet; the Replace tab comes
  // first when mode is "REPLACE" in any case.
  SSFRSelect(WUXParent* window, TYRNMapVectorLayer* layer, const char* mode, YXTGDBTableSS* grid);
  ~SSFRSelect() override;
  const char* GetClassName() const override { return "SSFRSelect"; }

  void SetFindMode(int find);
  int FindNext();
  void Replace();
  void ReplaceAll();
  void ResizeElements();
  void SetMinimumSize(int width, int height);

  WUXWindow* GetWindow() const { return window; }
  YXTTabControl* GetTabs() const { return tabs; }
  // The parts of a tab (0 Find, 1 Replace).
  WUXTextField* GetSearchField(int tab) const { return search[tab]; }
  WUXTextField* GetReplaceField() const { return replacement; }
  WUXCheckBox* GetOption(int tab, int option) const { return options[tab][option]; }
  WUXArea* GetOptionArea(int tab) const { return optionArea[tab]; }
  WUXArea* GetReplaceMainArea() const { return replaceMain; }

  enum { kMatchCase = 0, kEntireCell = 1, kLimitFields = 2, kLimitRecords = 3 };

 private:
  void Build();
  void FollowHighlights();
  int SelectedTab() const;
  static std::string FieldText(WUXTextField* field);
  static void EventCB(XOMEvent* event);

  WUXParent* owner = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  std::string fileName;
  int textChanged = 0;
  int minWidth = 0, minHeight = 0, lastWidth = 0;
  YXTGDBTableSS* grid = nullptr;
  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  WUXArea* pages[2] = {};
  WUXTextField* search[2] = {};
  WUXTextField* replacement = nullptr;
  WUXCheckBox* options[2][4] = {};
  WUXArea* optionArea[2] = {};
  WUXArea* replaceMain = nullptr;
  WUXElement* replaceButton = nullptr;
};
