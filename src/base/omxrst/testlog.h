// Logs of built-in self-checks: one master log for a run, with a line per
// test and its result, and one log per test with its messages and errors.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Test results; 0 asks TUFEndTest to choose from the failure flag.
enum { TUF_AUTO = 0, TUF_PASSED = 1, TUF_FAILED = 2, TUF_ABORTED = 3, TUF_ABORTED_BY_ERROR = 4 };

// Opens (replacing) the master log; an error report when it cannot.
ZYQ_API void TUFOpenMasterLog(const char* path);
// Ends a running test as aborted and closes the master log; an error
// report when none is open.
ZYQ_API void TUFCloseMasterLog();
// Opens the log of a test, named by the test resolved against the master
// log's folder with the extension "log". A running test ends as aborted.
// The log stream, or null (after an error report) when it cannot be opened.
ZYQ_API FILE* TUFStartTest(const char* name);
// Ends the running test with its result; the answer of closing its log.
ZYQ_API int TUFEndTest(int result);
// Records the last error report in the running test and ends it.
ZYQ_API void TUFHandleIMPError();
// Writes to the test log and marks the test failed.
ZYQ_API void TUFLogErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes to the test log; 0 when no test log is open, else 1.
ZYQ_API int TUFLogMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// New heap text (freed with free()): the first existing of the name in
// $ZYQQADATA, the name itself and the installation's "qadata" folder;
// null when none exists.
ZYQ_API char* TUFFindDataFile(const char* name);
