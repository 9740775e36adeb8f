// The toolkit's widgets behind the seams through which the legacy layer
// and the panels make labels, text fields and lists.
#pragma once

#include "platform/export/zyqapi.h"

// Installs the element factories, the panels' list factories, the actions'
// items and the tool-button bars' preference entries; the
// program does it once at start-up.
ZYQ_API void InstallWidgetFactories();
