// File-name pattern matching.
#pragma once

#include "platform/export/zyqapi.h"

// 1 when the name matches the pattern, else 0. "*" matches any run of
// characters (possibly empty), "?" exactly one, a backslash before "!", "*"
// or "?" makes that character literal, and a leading "!" inverts the
// match. Letters are compared with case when caseSensitive is nonzero.
ZYQ_API int IMPRegex(const char* pattern, const char* name, int caseSensitive);
