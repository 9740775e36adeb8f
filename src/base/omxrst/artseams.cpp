/*
 * Keeps one process-wide copy of the service hooks, empty until installed.
 */
#include "base/omxrst/artseams.h"

namespace {
ARTServiceHooks gHooks{};
}

void ARTSetServiceHooks(const ARTServiceHooks* hooks) { gHooks = hooks ? *hooks : ARTServiceHooks{}; }

const ARTServiceHooks& ARTGetServiceHooks() { return gHooks; }
