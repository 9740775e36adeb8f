// Drives an element's property tab as a person would headless: opened
// through the element's factory as its Properties does, fields typed,
// choices made and boxes pressed with the events the toolkit sends.
#pragma once

#include "cv/layout/srdfactories.h"
#include "cv/layout/srdobject.h"
#include "wux/button.h"
#include "wux/events.h"

namespace layouttest {

template <class Tab>
Tab* OpenElementTab(SRDObject* element) {
  auto* factory = dynamic_cast<FCTRYSurroundElement*>(element->GetFactory());
  if (!factory) return nullptr;
  auto* tab = dynamic_cast<Tab*>(factory->CreatePropertiesPanel(nullptr, 0));
  if (tab) tab->Popup();
  return tab;
}

inline void TypeInto(WUXElement* field, const char* text) { field->SetText(text, 1); }
inline void ChooseIn(WUXElement* manager, int index) { manager->SetSelection(index, 1, 0); }
// Headless check boxes are not realized and tell nobody of a press: the
// press is sent as the toolkit would.
inline void PressBox(WUXCheckBox* box, int on) {
  box->SetPressed(on, 1);
  if (!box->IsRealized()) box->SendEvent(new WUXSelectEvent);
}

}  // namespace layouttest
