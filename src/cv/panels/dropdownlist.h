// The small list window that tables drop below a cell for a choice among
// names ("YXTGDBAaDVLW" with its list "CTFunctionL"), and its closing.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"

class WUXElement;
class WUXParent;
class WUXWindow;

struct PANDropDown {
  WUXWindow* window = nullptr;
  WUXElement* list = nullptr;
};

// Shows the entries (at most 30 lines tall), the preselected one chosen;
// a choice calls chosen and losing the keyboard input calls lostFocus,
// both with the target. Nothing is made without the program's list.
PANDropDown PANOpenDropDown(WUXParent* parent, const std::vector<std::string>& entries, int preselect,
                            XOMEventCallback chosen, XOMEventCallback lostFocus, XOMEvObject* target);
// Forgets and closes it; the window goes in a later round, as the list's
// own choice is often what closes it.
void PANCloseDropDown(PANDropDown* dropDown, XOMEvObject* target);
