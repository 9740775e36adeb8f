// Small makers and readers of the widgets the element tabs share: numeric
// spin fields, code fields, greyed Browse buttons, unit menus and radio
// groups, and the numbers typed into fields.
#pragma once

#include <initializer_list>
#include <utility>

#include "base/low/stringlist.h"

class WUXButton;
class WUXElement;
class WUXOptionMenu;
class WUXParent;
class WUXRadioButton;
class WUXRadioManager;
class WUXTextField;

// The number typed, 0 for an empty field; the whole number likewise.
double SRDTabNumber(const WUXElement* field);
int SRDTabWhole(const WUXElement* field);
// Writes the value with the format, telling nobody.
void SRDTabWrite(WUXElement* field, const char* format, double value);
void SRDTabWriteWhole(WUXElement* field, int value);
void SRDTabSensitive(WUXElement* element, int on);
int SRDTabSameText(const char* a, const char* b);
// The value in another unit; unchanged when either unit is unknown or
// the two cannot convert.
double SRDTabConvert(const char* from, double value, const char* to);

WUXTextField* SRDTabSpin(WUXParent* parent, const char* name, int width, const char* initial);
// A field that shows a style's description and is never typed into.
WUXTextField* SRDTabCodeField(WUXParent* parent, const char* name, int width);
// A greyed Browse button; SurroundElementTab::AttachBrowse makes it open
// the code browser for its field.
WUXButton* SRDTabBrowseButton(WUXParent* parent, const char* name);
// A menu of the list, which it frees.
WUXOptionMenu* SRDTabUnitsMenu(WUXParent* parent, const char* name, StringList list);
// A radio group of the buttons (name, text or null), the buttons made
// going into made when given.
WUXRadioManager* SRDTabRadio(WUXParent* parent, const char* name,
                             std::initializer_list<std::pair<const char*, const char*>> buttons,
                             WUXRadioButton** made = nullptr);
