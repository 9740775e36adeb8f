// Memory files for the data access layer's tests, which run without the
// rendering library's file objects: GDBCreateLayer is let through to the
// driver's own CreateLayer slot for as long as the scope lives.
#pragma once

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/fptable.h"

class MemoryFilesScope {
 public:
  MemoryFilesScope() : objects_(GDBGetFileObjectHooks()), services_(GDBGetFileServiceHooks()) {
    MRYRegister();
    GDBFileObjectHooks objects = objects_;
    objects.CreateLayer = [](FILE* fp, const char* name, const char* description, const char* options) {
      GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
      return info && info->CreateLayer ? info->CreateLayer(fp, name, description, options) : nullptr;
    };
    GDBSetFileObjectHooks(&objects);
    GDBFileServiceHooks services = services_;
    services.HasFileObject = [](FILE*) { return 1; };
    GDBSetFileServiceHooks(&services);
  }
  ~MemoryFilesScope() {
    GDBSetFileObjectHooks(&objects_);
    GDBSetFileServiceHooks(&services_);
  }
  MemoryFilesScope(const MemoryFilesScope&) = delete;
  MemoryFilesScope& operator=(const MemoryFilesScope&) = delete;

 private:
  GDBFileObjectHooks objects_;
  GDBFileServiceHooks services_;
};
