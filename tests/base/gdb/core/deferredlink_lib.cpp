// The plug-in that the registration tests install under the names of the
// deferred plug-ins (tifflink_910.so, oralink_910.so, ...).
//
// Every entry puts an Open of its own into the record it is given (a
// handle of that record's format for any path), a Close and a Create that
// writes an empty file and opens it. Entry calls and table tests are
// counted; a table "exists" when its name contains "parcels".
#include <cstdio>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"

namespace {

int gEntryCalls = 0;
int gTableTests = 0;

}  // namespace

extern "C" FILE* ZYQTestDeferredOpen(const char* path, const char*) {
  for (int n = 0; n < GDB_MAX_FORMATS; ++n) {
    GDBInfo_s* record = GDBGetFormatInfo(n);
    if (record && record->Open == ZYQTestDeferredOpen) return static_cast<FILE*>(fpAlloc(path, n, nullptr));
  }
  return nullptr;
}

extern "C" int ZYQTestDeferredEntryCalls() { return gEntryCalls; }
extern "C" int ZYQTestDeferredTableTests() { return gTableTests; }

extern "C" int ORATableExists(const char* path) {
  ++gTableTests;
  return std::strstr(path, "parcels") != nullptr;
}

namespace {

FILE* Create(const char* name, int, int, int, int, const char*) {
  FILE* file = std::fopen(name, "w");
  if (!file) return nullptr;
  std::fclose(file);
  return ZYQTestDeferredOpen(name, "r+");
}

void Fill(GDBInfo_s* record) {
  ++gEntryCalls;
  record->Open = ZYQTestDeferredOpen;
  record->Create = Create;
  record->Close = [](FILE* fp) { return fpDealloc(fp); };
}

}  // namespace

extern "C" void OGDIFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void ORAFULLRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void RPFFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void SDEFULLRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void SDSFULLRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void SDTSFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void SIDFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void TDBFULLRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void TitanImgFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void TitanFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void TopVtxFullRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void URLFULLRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void WCSFULLRegister(GDBInfo_s* record) { Fill(record); }
extern "C" void WMSFULLRegister(GDBInfo_s* record) { Fill(record); }
