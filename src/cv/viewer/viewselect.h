// A two-list chooser: the available items above with a title and Add All,
// the chosen ones below with Clear All; rows move down by selecting them
// and leave the lower list the same way.
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXArea;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXParent;

class ZYQ_API WViewSelect : public XOMEvObject {
 public:
  // Without a parent only the event object is made: the other operations
  // then keep the item lists and show nothing.
  WViewSelect(WUXParent* parent, const char* title);
  ~WViewSelect() override;
  WViewSelect(const WViewSelect&) = delete;
  WViewSelect& operator=(const WViewSelect&) = delete;
  const char* GetClassName() const override { return "WViewSelect"; }

  void SetTitle(const char* text);
  void SetAvailable(const StringList list);
  void SetSelected(const StringList list);
  void ReplaceSelected(const StringList list);
  void AddSelected(const StringList list);
  void Layout(int width, int height);
  // The chosen items, owned by the selector.
  StringList GetSelected() const { return selected; }
  StringList GetAvailable() const { return available; }
  WUXArea* GetArea() const { return outer; }
  WUXList* GetViewList() const { return viewList; }
  WUXList* GetSelectionList() const { return selectionList; }

 private:
  static void EventCB(XOMEvent* event);
  void ShowSelected();
  WUXArea* outer = nullptr;
  WUXArea* upper = nullptr;
  WUXArea* lower = nullptr;
  WUXLabel* title = nullptr;
  WUXButton* addAll = nullptr;
  WUXButton* clearAll = nullptr;
  WUXList* viewList = nullptr;
  WUXList* selectionList = nullptr;
  StringList available = nullptr;
  StringList selected = nullptr;
};
