// The OK, Cancel and Help action buttons of a dialog window.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXWindow;

// "OkB", "CancelB" and "HelpB" in the window's action row; each one's
// select event goes to the callback for the target with the button's
// word (ok, cancel or help) as its user data. Answers the OK button.
ZYQ_API WUXElement* AddOkCancelHelpButtons(WUXWindow* window, XOMEventCallback callback, XOMEvObject* target,
                                           intptr_t ok, intptr_t cancel, intptr_t help);
