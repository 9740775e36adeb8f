// The options window as a person reaches it: the Preferences action of the
// started program, its pages found by element name and its buttons pressed.
#pragma once

#include <cstring>

#include "../panels/elementsearch.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/appoptionspanel.h"
#include "programstart.h"
#include "wux/events.h"

namespace optionsdialog {

// Opens the window through the Preferences action; null when it did not
// come.
inline AppOptionsPanel* Open() {
  TYRNAction* action = FindAction("Preferences");
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  return AppOptionsPanel::Current();
}

// The page or sub-page of that element name.
inline AppOptionPage* Page(AppOptionsPanel* panel, const char* name) {
  for (AppOptionPage* page : panel ? panel->GetPages() : std::vector<AppOptionPage*>{}) {
    if (page->GetName() && !std::strcmp(page->GetName(), name)) return page;
    for (AppOptionPage* sub : page->GetSubPages())
      if (sub->GetName() && !std::strcmp(sub->GetName(), name)) return sub;
  }
  return nullptr;
}

template <class T>
T* On(AppOptionPage* page, const char* name) {
  return dynamic_cast<T*>(FindBelow(page, name));
}

// Presses one of OK, Cancel, Apply, Help and lets the program answer.
inline void Press(AppOptionsPanel* panel, const char* button) {
  if (WUXElement* b = FindBelow(panel, button)) b->SendEvent(new WUXSelectEvent(nullptr));
  programstart::Settle();
}

}  // namespace optionsdialog
