// Sending the process's standard output and error into a temporary file
// for a while (for instance around a program started to inherit them).
#pragma once

#include "platform/export/zyqapi.h"

// Each answers a new heap text with the temporary file's name (freed with
// free()), or null when the file could not be taken; the caller reads the
// file after the matching restore.
ZYQ_API char* IMPRedirectStdout();      // standard output and error
ZYQ_API char* IMPRedirectStdoutOnly();  // standard output
ZYQ_API char* IMPRedirectStderr();      // standard error
ZYQ_API void IMPRestoreStdout();
ZYQ_API void IMPRestoreStdoutOnly();
ZYQ_API void IMPRestoreStderr();
