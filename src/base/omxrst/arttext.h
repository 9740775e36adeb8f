// The text form of a style list (".rst" files): a header line, the table
// section (name, units, kind, symbol files, groups, styles with their parts
// and the parameter values that differ from the defaults), the colour table
// and the look-up table of keys. Both directions work on lines through
// callbacks, so a file of the style driver and any other line source are
// served alike.
#pragma once

#include "platform/export/zyqapi.h"

struct ARTStyleList_t;

// The next line as a new heap text (freed by the reader), null at the end.
typedef char* (*LSCReadLineFunc)(void* userData);
// Takes one output line, which ends with a line feed.
typedef void (*LSCWriteTextFunc)(const char* text, void* userData);

// A new style list read from the lines; null for no input or a header of
// an unknown version (after a warning). Other problems are warnings, and
// those reported once per file raise the list's read-problem count.
// Symbol files are found beside styleFileName, then in the installation's
// "etc" folder, and opened in symbolMode ("r" or "r+"); without a
// styleFileName none is opened.
ZYQ_API ARTStyleList_t* LSCReadART(LSCReadLineFunc readLine, void* userData, const char* styleFileName,
                                   const char* symbolMode);
// Writes the list, naming symbol files relative to styleFileName when it
// is given. 1, or 0 for a null list.
ZYQ_API int LSCWriteART(const ARTStyleList_t* list, LSCWriteTextFunc writeText, void* userData,
                        const char* styleFileName);
