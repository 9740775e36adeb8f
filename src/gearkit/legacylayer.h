// The legacy device layer's start: its command-line switches, the displays,
// the runtime's error, information and key-prompt handlers, the
// floating-point handler, the preferences, the drivers and the output
// devices.
#pragma once

#include "platform/export/zyqapi.h"

class WUXDisplay;

// Reads the layer's switches, makes the dispatcher with its pumps, opens
// the display "Primary" (and "Secondary" for "-mainwin"), installs the
// handlers and registers the drivers and output devices. Called once, with
// the program's name.
ZYQ_API void LegacyLayerInit(int argc, char** argv, const char* appName);
// The display LegacyLayerInit opened, or null.
ZYQ_API WUXDisplay* WUGetPrimaryDisplay();

// What ends the program: the fatal-error window and signal 1 call it. The
// program installs its own before LegacyLayerInit.
void WUSetShutdownFunction(int (*shutdown)());
// The status the program ends with: 1 once an untrapped error was shown
// (the user must not see success), else 0.
int WUGetExitStatus();

// The handlers LegacyLayerInit installs. The error handler shows warnings,
// the out-of-memory warning, and otherwise the fatal-error window, whose
// message loop runs until it is popped down. The key prompter asks until a
// key deciphers the check data or the user cancels (reported as an error
// into the caller's trap).
void WUErrorHandler(const char* text);
void WUInfoHandler(const char* text);
char* WUEncryptKeyPrompter(const void* checkData, const char* expected, const char* question);
void WUFloatingPointHandler(int signal);

// Closes the data set the legacy drawing context still holds open; there
// is no such context yet.
void LegacyContextCloseDataSet();
