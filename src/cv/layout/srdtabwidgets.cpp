// The element tabs' shared widget makers and the reading and writing of numbers in their fields.
#include "cv/layout/srdtabwidgets.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "base/low/units.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

// Builds widgets under a given parent and moves numbers between field text and program values.
// Readers parse the text a field holds; writers format into a stack buffer and set the result as
// text. The readers, the writers and SRDTabSensitive accept a null widget, reading it as 0 or
// doing nothing. No state is kept between calls.
double SRDTabNumber(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  // Parsing stops at the first character that cannot belong to a number: "12.5 mm" gives 12.5, and
  // "abc" gives 0 just like an empty field.
  return text && *text ? std::atof(text) : 0.0;
}

int SRDTabWhole(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text && *text ? std::atoi(text) : 0;
}

// The format must consume exactly one double; text beyond 63 characters is cut off.
void SRDTabWrite(WUXElement* field, const char* format, double value) {
  if (!field) return;
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  field->SetText(text, 0);
}

void SRDTabWriteWhole(WUXElement* field, int value) {
  if (!field) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  field->SetText(text, 0);
}

void SRDTabSensitive(WUXElement* element, int on) {
  if (element) element->SetSensitive(on);
}

int SRDTabSameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Names differing only in case, such as "MM" and "mm", count as the same unit and skip the
// conversion.
double SRDTabConvert(const char* from, double value, const char* to) {
  double out = value;
  if (from && to && !SRDTabSameText(from, to) && ConvertUnitsFromTo(from, value, to, &out)) return out;
  return value;
}

WUXTextField* SRDTabSpin(WUXParent* parent, const char* name, int width, const char* initial) {
  return new WUXTextField(parent, name, wuxWidthInChars, width, wuxFieldType, 1, wuxClickInc, 1.0, wuxText, initial,
                          wuxEnd);
}

WUXTextField* SRDTabCodeField(WUXParent* parent, const char* name, int width) {
  return new WUXTextField(parent, name, wuxWidthInChars, width, wuxIsEditable, 0, wuxEnd);
}

WUXButton* SRDTabBrowseButton(WUXParent* parent, const char* name) {
  auto* button = new WUXButton(parent, name, wuxText, "@@Browse...", wuxEnd);
  button->SetSensitive(0);
  return button;
}

WUXOptionMenu* SRDTabUnitsMenu(WUXParent* parent, const char* name, StringList list) {
  auto* menu = new WUXOptionMenu(parent, name, wuxStringList, list, wuxEnd);
  // Freed only after the menu is built from it, so callers must not use the list again.
  DestroyStringList(list);
  return menu;
}

WUXRadioManager* SRDTabRadio(WUXParent* parent, const char* name,
                             std::initializer_list<std::pair<const char*, const char*>> buttons,
                             WUXRadioButton** made) {
  auto* manager = new WUXRadioManager(parent, name, wuxEnd);
  int i = 0;
  for (const auto& [buttonName, text] : buttons) {
    auto* button = text ? new WUXRadioButton(parent, buttonName, wuxText, text, wuxEnd)
                        : new WUXRadioButton(parent, buttonName, wuxEnd);
    manager->AddRadioButton(button);
    // The caller's array needs room for every button, filled in list order.
    if (made) made[i] = button;
    ++i;
  }
  return manager;
}
