// Sending the process's standard output and error into a temporary file
// for a while (for instance around a program started to inherit them).
#pragma once

// Each answers a new heap text with the temporary file's name (freed with
// free()), or null when the file could not be taken; the caller reads the
// file after the matching restore.
char* IMPRedirectStdout();      // standard output and error
char* IMPRedirectStdoutOnly();  // standard output
char* IMPRedirectStderr();      // standard error
void IMPRestoreStdout();
void IMPRestoreStdoutOnly();
void IMPRestoreStderr();
