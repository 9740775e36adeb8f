// What the Popdown callback of the database file selection dialog's
// toolkit selector does with the dialog's shown mark: a pop-down of the
// selector while the dialog is marked shown takes the dialog down once.
// The dialog object keeps the mark; it tells here how the mark is found.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

// The dialog's shown mark (1 while it is popped up), or null for an object
// that is no such dialog.
typedef int32_t* (*FileSelectShownMark)(XOMEvObject* dialog);
// Answers the way installed before (null: none).
ZYQ_API FileSelectShownMark FileSelectSetShownMark(FileSelectShownMark mark);

// The selector's Popdown callback (code 210), the dialog being its target:
// nothing while the dialog is not marked shown; else one WPopdownEvent is
// sent on the dialog and the mark is cleared.
ZYQ_API void FileSelectSelectorPopdownCB(XOMEvent* event);
