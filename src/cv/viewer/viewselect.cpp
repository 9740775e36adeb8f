// The two-list chooser: moving rows from the available list to the chosen
// one, and removing them again.
#include "cv/viewer/viewselect.h"

#include <cstdlib>
#include <vector>

#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

// Keeps two string lists, the available and the chosen items, and mirrors each in a list widget.
// The buttons and both lists report to EventCB, which tells them apart by widget pointer and goes
// on through AddSelected or SetSelected; both end in ShowSelected, which refreshes the lower
// widget. Without a parent no widget exists, so the other methods test their widget before using
// it. Positions are set by hand in Layout, which the owner calls with the size to fill.
WViewSelect::WViewSelect(WUXParent* parent, const char* text) {
  if (!parent) return;
  outer = new WUXArea(parent, "ViewSelectA", wuxEnd);
  upper = new WUXArea(outer, "ViewA", wuxEnd);
  title = new WUXLabel(upper, "ViewTitleL", wuxText, text ? text : "", wuxEnd);
  addAll = new WUXButton(upper, "AddAllB", wuxText, "@ViewSelect_AddAll:Add All", wuxLeftAttach, title, wuxEnd);
  viewList = new WUXList(upper, "ViewLST", wuxHeightInChars, 5, wuxWidthInChars, 30, wuxListStyle, WUXLSMulti,
                         wuxTopAttach, addAll, wuxEnd);
  lower = new WUXArea(outer, "SelectionA", wuxTopAttach, upper, wuxYOff, 8, wuxEnd);
  clearAll = new WUXButton(lower, "ClearAllB", wuxText, "@ClearAll:Clear All", wuxEnd);
  selectionList = new WUXList(lower, "LST", wuxHeightInChars, 5, wuxWidthInChars, 30, wuxListStyle, WUXLSMulti,
                              wuxTopAttach, clearAll, wuxEnd);
  addAll->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  clearAll->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  viewList->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  selectionList->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
}

WViewSelect::~WViewSelect() {
  // Only the two string lists are freed here; the widgets are not touched.
  DestroyStringList(available);
  DestroyStringList(selected);
}

void WViewSelect::SetTitle(const char* text) {
  if (title) title->SetText(text ? text : "", 0);
}

void WViewSelect::SetAvailable(const StringList list) {
  // The copy is made before the old list is freed, so a caller may pass GetAvailable() itself.
  StringList copy = DuplicateStringList(list);
  DestroyStringList(available);
  available = copy;
  if (viewList) viewList->SetList(0, wuxStringList, available, wuxEnd);
}

void WViewSelect::ShowSelected() {
  if (selectionList) selectionList->SetList(0, wuxStringList, selected, wuxEnd);
}

void WViewSelect::SetSelected(const StringList list) {
  // An empty list is stored as null. The copy comes before the free here too, so passing
  // GetSelected() works.
  StringList copy = CountStringList(list) > 0 ? DuplicateStringList(list) : nullptr;
  DestroyStringList(selected);
  selected = copy;
  ShowSelected();
}

void WViewSelect::ReplaceSelected(const StringList list) { SetSelected(list); }

void WViewSelect::AddSelected(const StringList list) {
  // The answer replaces the member, because appending can move the list.
  selected = AddStringList(selected, list);
  ShowSelected();
}

void WViewSelect::Layout(int width, int height) {
  if (!outer) return;
  outer->Resize(width, height);
  const int client = outer->GetClientXSize();
  // Half the height less the button and a margin: with a client height of 400 and a button of 24
  // the upper part gets 172, the lower part starts at 180 and gets the remaining 220.
  const int upperHeight = outer->GetClientYSize() / 2 - clearAll->GetYSize() - 4;
  upper->Resize(client, upperHeight);
  addAll->Move(upper->GetClientXSize() - addAll->GetXSize() - 2, 2);
  const int listTop = addAll->GetYSize() + 4;
  viewList->Move(2, listTop);
  viewList->Resize(upper->GetClientXSize() - 4, upper->GetClientYSize() - listTop - 2);
  lower->Move(0, upperHeight + 8);
  lower->Resize(client, outer->GetClientYSize() - upperHeight - 8);
  clearAll->Move(lower->GetClientXSize() - clearAll->GetXSize() - 2, 2);
  // The upper list's top is used again, which counts on both buttons having the same height.
  selectionList->Move(2, listTop);
  selectionList->Resize(lower->GetClientXSize() - 4, lower->GetClientYSize() - listTop - 2);
}

void WViewSelect::EventCB(XOMEvent* event) {
  auto* self = static_cast<WViewSelect*>(event->GetTarget());
  if (!self) return;
  auto* source = static_cast<XOMEvObject*>(event->GetSource());
  if (source == self->addAll) {
    self->AddSelected(self->available);
  } else if (source == self->clearAll) {
    self->SetSelected(nullptr);
  } else if (source == self->viewList || source == self->selectionList) {
    WUXList* list = static_cast<WUXList*>(source);
    StringList rowsText = list->GetList();
    const int count = CountStringList(rowsText);
    // One flag per row: a row reported twice counts once, and row numbers outside the list are
    // dropped. The selection ends at -1.
    std::vector<bool> chosen(static_cast<size_t>(count), false);
    int* rows = nullptr;
    list->GetSelection(&rows);
    int picks = 0;
    for (int i = 0; rows && rows[i] != -1; ++i)
      if (rows[i] >= 0 && rows[i] < count && !chosen[static_cast<size_t>(rows[i])]) {
        chosen[static_cast<size_t>(rows[i])] = true;
        ++picks;
      }
    std::free(rows);
    // With nothing picked both lists stay as they are.
    if (picks == 0) return;
    // Rows are taken in list order, whatever order they were picked in.
    StringList taken = nullptr;
    // The comparison serves both directions. With rows A, B, C and B picked, the upper list
    // collects B to add, while the lower list collects A and C, the rows that stay.
    for (int r = 0; r < count; ++r)
      if (chosen[static_cast<size_t>(r)] == (source == self->viewList)) taken = AddStringToList(taken, rowsText[r]);
    if (source == self->viewList) {
      // An array with only the end mark leaves no row of the upper list picked once its rows have
      // been taken.
      const int none[] = {-1};
      list->SetMultiSelection(none, 1, 0);
      self->AddSelected(taken);
    } else {
      self->SetSelected(taken);
    }
    // SetSelected stores its own copy, so the collected list is freed here.
    DestroyStringList(taken);
  }
}
