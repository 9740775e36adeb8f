/*
 * Keeps one process-wide copy of the file service hooks; setting null empties it.
 */
#include "base/gdb/infoseams.h"

namespace {

GDBFileServiceHooks gServices = {};

}  // namespace

void GDBSetFileServiceHooks(const GDBFileServiceHooks* hooks) {
  gServices = hooks ? *hooks : GDBFileServiceHooks{};
}

const GDBFileServiceHooks& GDBGetFileServiceHooks() { return gServices; }
