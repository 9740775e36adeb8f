// A plug-in for the tests of "gdbshare.txt": its registration entry
// reserves format 188 for files beginning "PLUG".
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"

namespace {

int PlugTest(const GDBTestInfo* p) {
  return p->kind == GDB_PROBE_FILE && p->headerLength >= 4 && std::memcmp(p->header, "PLUG", 4) == 0;
}

FILE* PlugOpen(const char* path, const char*) { return static_cast<FILE*>(fpAlloc(path, 188, nullptr)); }

int PlugClose(FILE* fp) { return fpDealloc(fp); }

}  // namespace

extern "C" void PLUGFullRegister() {
  GDBInfo_s* r = GDBRegister(188);
  if (!r) return;
  std::strcpy(r->ShortName, "PLG");
  r->Description = "Plug-in Test Format";
  r->Test = PlugTest;
  r->Open = PlugOpen;
  r->Close = PlugClose;
}
