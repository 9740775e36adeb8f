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
// both with the target. Nothing is made without the program's list. The
// window's top left goes to the screen position x, y when given (-1000
// leaves it to the system), and a width above 0 makes the list as wide.
PANDropDown PANOpenDropDown(WUXParent* parent, const std::vector<std::string>& entries, int preselect,
                            XOMEventCallback chosen, XOMEventCallback lostFocus, XOMEvObject* target, int x = -1000,
                            int y = -1000, int width = 0);
// Forgets and closes it; the window goes in a later round, as the list's
// own choice is often what closes it.
void PANCloseDropDown(PANDropDown* dropDown, XOMEvObject* target);
