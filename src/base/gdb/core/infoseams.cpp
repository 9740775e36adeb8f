// The file-service hook slot and its accessor.
#include "base/gdb/core/infoseams.h"

namespace {

GDBFileServiceHooks gServices = {};

}  // namespace

void GDBSetFileServiceHooks(const GDBFileServiceHooks* hooks) { gServices = hooks ? *hooks : GDBFileServiceHooks{}; }

const GDBFileServiceHooks& GDBGetFileServiceHooks() { return gServices; }
