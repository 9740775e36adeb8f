// The macro layer every help-source line passes through on its way from a
// parse's line reader to the construct parsers: macros set from the
// command line, from "@@define" lines or from parameter names, "@@name@@"
// references, "@@if name" ... "@@end" sections, the rewriting of
// "@parameter" blocks in task mode (macro "tolv" defined), and the
// one-line push-back slot of the parsers.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The capacity of a help-source line, its newline and NUL included.
enum { HLP_LINE_SIZE = 512 };

// Reader codes.
enum { HLP_END = 0, HLP_LINE = 1, HLP_HEADING = 3 };

// A parse's line reader: fills line (HLP_LINE_SIZE bytes) and answers its
// reader code.
typedef int (*HLPLineReader)(FILE* fp, char* line);
// Sets the reader HLPPreproRead reads through; answers the former one.
ZYQ_API HLPLineReader HLPSetLineReader(HLPLineReader reader);

// The next preprocessed line into line (HLP_LINE_SIZE bytes) and its code
// (HLP_END, with an empty line, at the end of the input).
ZYQ_API int HLPPreproRead(FILE* fp, char* line);
// The next HLPPreproRead answers this line and code again.
ZYQ_API void HLPPushBackLine(const char* line, int code);
// Empties the push-back slot and the queued lines (a parse starts clean).
ZYQ_API void HLPResetPrepro();

// Sets a macro (names compare without case); two nulls clear the table.
ZYQ_API void HLPSetPreproMacro(const char* name, const char* value);
// The macro's value (owned by the table), or null.
ZYQ_API const char* HLPGetMacro(const char* name);
// The table's two lists (not copies); answers the values.
ZYQ_API StringList HLPGetMacros(StringList* names, StringList* values);
// Sets a macro for every "-hlpmacro name value" of the program's
// arguments.
ZYQ_API void HLPSetMacrosFromCommandLine();
