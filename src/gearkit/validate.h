// The checks of numbers typed into text fields: an integer or a real
// number within a closed range, with the warning window that tells the
// user what is wrong, and two small string helpers. GUI thread only.
#pragma once

#include "platform/export/zyqapi.h"

class WUXElement;
class WUXParent;

// The check's report flag: only exactly 1 shows the warning window.
// Each trims blanks at both ends of `text` in place (the caller's text
// loses its trailing blanks) and answers 1 when it is a number within
// [minimum, maximum], else 0. The field gives the warning's display; none
// means the primary display.
ZYQ_API int ValidateIntText(WUXElement* field, char* text, int minimum, int maximum, int report);
ZYQ_API int ValidateLongText(WUXElement* field, char* text, long minimum, long maximum, int report);
ZYQ_API int ValidateRealText(WUXElement* field, char* text, double minimum, double maximum, int report);
// The same checks on the field's current text (the field's own text is
// left as it is).
ZYQ_API int ValidateIntField(WUXElement* field, int minimum, int maximum, int report);
ZYQ_API int ValidateRealField(WUXElement* field, double minimum, double maximum, int report);

// The formatted text (the format is looked up in the message catalogue)
// in the warning window titled "@@Warning".
ZYQ_API void ShowFieldWarning(WUXParent* parent, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The modal window "ErrorWindowW" under the parent (null: the primary
// display) showing the text above an OK button; it deletes itself when
// it is closed.
ZYQ_API void ShowWarningWindow(WUXParent* parent, const char* title, const char* text);

ZYQ_API int CountChar(const char* text, char c);
// Mode 0 or less skips the leading run of c (below 0 returns there at
// once); mode 0 or more overwrites the trailing run with NULs in place.
// Answers the first character kept.
ZYQ_API char* TrimChar(char* text, char c, int mode);
