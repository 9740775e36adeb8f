// The legacy device layer's start and its warning popup, as far as the
// program's start and shutdown need them today: the dispatcher with its
// pumps, the primary display and the layer application object. The full
// layer fills these same entries.
#pragma once

#include "platform/export/zyqapi.h"

class WUXDisplay;

// Makes sure the dispatcher exists with its two pumps, opens the display
// "Primary" and creates the layer application object named appName.
ZYQ_API void LegacyLayerInit(int argc, char** argv, const char* appName);
// The display LegacyLayerInit opened, or null.
ZYQ_API WUXDisplay* WUGetPrimaryDisplay();

// Shows a warning; until the warning window exists it is one block of
// lines on the standard error. Answers 1.
ZYQ_API int PopupWarning(const char* text, const char* helpTopic);

// Closes the data set the legacy drawing context still holds open; there
// is no such context yet.
void LegacyContextCloseDataSet();
