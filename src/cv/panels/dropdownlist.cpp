// The drop-down list window of the tables: made from the program's list
// factory, shown, and closed after its choice.
#include "cv/panels/dropdownlist.h"

#include <algorithm>

#include "cv/mapmodel/panel.h"
#include "wux/events.h"
#include "wux/resources.h"
#include "wux/window.h"

// Makes a window with a list from the registered widget factories, fills it and pops it up, and
// later takes it down through the pair the caller holds. Opening and closing must be given the
// same target, because closing removes the callbacks by it.
PANDropDown PANOpenDropDown(WUXParent* parent, const std::vector<std::string>& entries, int preselect,
                            XOMEventCallback chosen, XOMEventCallback lostFocus, XOMEvObject* target, int x, int y,
                            int width) {
  PANDropDown made;
  const PANWidgetFactories* factories = PANGetWidgetFactories();
  if (!parent || !factories || !factories->list || !factories->setList) return made;
  made.window = new WUXWindow(parent, "YXTGDBAaDVLW", wuxMargin, 0, wuxXOff, x, wuxYOff, y, wuxEnd);
  // Zero entries still give one line, and 45 give 30.
  const int lines = std::max(1, std::min(static_cast<int>(entries.size()), 30));
  WUXResList resources(wuxHeightInChars, lines, wuxEnd);
  if (width > 0) resources.AddInt(wuxXSize, width);
  made.list = factories->list(made.window, "CTFunctionL", resources);
  std::vector<char*> texts;
  for (const std::string& e : entries) texts.push_back(const_cast<char*>(e.c_str()));
  texts.push_back(nullptr);
  if (made.list) {
    factories->setList(made.list, texts.data());
    // Done before the callbacks are added, so the preselection itself does not call chosen.
    if (preselect >= 0) made.list->SetSelection(preselect, 0, 0);
    made.list->AddCallback(WUXSelectEvent::Code, chosen, EvImmediate, target, nullptr);
    made.list->AddCallback(WUXValueChangedEvent::Code, chosen, EvImmediate, target, nullptr);
  }
  made.window->AddCallback(WUXLoseFocusEvent::Code, lostFocus, EvImmediate, target, nullptr);
  made.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  return made;
}

void PANCloseDropDown(PANDropDown* dropDown, XOMEvObject* target) {
  if (!dropDown || !dropDown->window) return;
  // Both pointers are copied and the pair is cleared before anything is torn down, so a second
  // call made during the closing returns at once.
  WUXWindow* window = dropDown->window;
  WUXElement* list = dropDown->list;
  *dropDown = PANDropDown{};
  if (list) list->RemoveCallback(-1, nullptr, EvAny, target, nullptr);
  window->RemoveCallback(-1, nullptr, EvAny, target, nullptr);
  window->Destroy();
}
