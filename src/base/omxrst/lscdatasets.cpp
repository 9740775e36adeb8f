// The shared data-set table: opening or creating through it, counting the requesters of a file (matched by resolved
// name or by device and inode), closing when the last one leaves, closing all, and a report of what is open.

#include "base/omxrst/lscdatasets.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/omxrst/lscfiles.h"

namespace {

// Keeps one row for each open data set, so that two requests for the same file share one handle
// and a count. Opening and creating resolve the name and look for a live row; they raise its
// count, or else call the GDB layer and enter the new handle. Closing looks the row up by handle
// and hands it to GDBClose when the count reaches zero. A null fp marks a free row, which the
// lookups skip and the next entry reuses. Row pointers hold only until the table grows or is
// cleared.
struct Entry {
  FILE* fp = nullptr;
  std::string name;
  std::string mode;
  int count = 0;
};

std::vector<Entry> gTable;

// Falls back to the path as given when no name can be resolved; free() accepts the null of that
// case.
std::string Resolved(const char* path) {
  char* full = LSCRelativeFilename(nullptr, path);
  std::string name = full ? full : path;
  std::free(full);
  return name;
}

// One file: the same resolved name, or the same device and inode.
Entry* FindByName(const std::string& name) {
  for (Entry& e : gTable)
    if (e.fp && (e.name == name || IMPFilenameCompare(e.name.c_str(), name.c_str()))) return &e;
  return nullptr;
}

Entry* FindByHandle(FILE* fp) {
  if (!fp) return nullptr;
  for (Entry& e : gTable)
    if (e.fp == fp) return &e;
  return nullptr;
}

void Enter(FILE* fp, const std::string& name, const char* mode) {
  Entry* slot = nullptr;
  for (Entry& e : gTable)
    if (!e.fp) {
      slot = &e;
      break;
    }
  if (!slot) {
    // The table grows by ten entries at a time.
    gTable.resize(gTable.size() + 10);
    // The resize may have moved the rows, so the search runs again and finds the first of the new
    // ones.
    for (Entry& e : gTable)
      if (!e.fp) {
        slot = &e;
        break;
      }
  }
  *slot = Entry{fp, name, mode ? mode : "", 1};
}

// The order of the arguments matters: a row open as "r+" serves a request for "r", but a row open
// as "r" refuses "r+".
bool Compatible(const std::string& stored, const char* asked) {
  return (!stored.empty() && (stored[0] == 'w' || stored[0] == 'W')) || strcasecmp(stored.c_str(), asked) == 0 ||
         (strcasecmp(stored.c_str(), "r+") == 0 && strcasecmp(asked, "r") == 0);
}

}  // namespace

FILE* LSCGDBOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string name = Resolved(path);
  if (Entry* e = FindByName(name)) {
    if (!Compatible(e->mode, mode)) {
      Debug("LSCGDBOpen(): Incompatible access mode \"%s\" and \"%s\"\n", e->mode.c_str(), mode);
      return nullptr;
    }
    ++e->count;
    return e->fp;
  }
  FILE* fp = IMPTrapValue<FILE*>(nullptr, [&] {
    IMPFatalScope notFatal;
    return GDBOpen(name.c_str(), mode);
  });
  // Only a handle that was really opened gets a row, so a failed open leaves the table unchanged.
  if (fp) Enter(fp, name, mode);
  return fp;
}

FILE* LSCGDBCreateFile(int format, const char* name, int pixels, int lines, int bands, int dataType,
                       const char* options) {
  if (!name) return nullptr;
  const std::string resolved = Resolved(name);
  if (Entry* e = FindByName(resolved)) {
    ++e->count;
    return e->fp;
  }
  FILE* fp = IMPTrapValue<FILE*>(nullptr, [&] {
    IMPFatalScope notFatal;
    return GDBCreate(format, resolved.c_str(), pixels, lines, bands, dataType, options);
  });
  // Entered as "w", which Compatible accepts for whatever mode a later LSCGDBOpen asks.
  if (fp) Enter(fp, resolved, "w");
  return fp;
}

int LSCGDBClose(FILE* fp) {
  Entry* e = FindByHandle(fp);
  if (!e) return -1;
  if (--e->count > 0) return e->count;
  // The row is freed before the close, so an error raised in GDBClose cannot leave a row with a
  // dead handle.
  FILE* closing = e->fp;
  *e = Entry{};
  IMPTrapHere([&] { GDBClose(closing); });
  return 0;
}

int LSCGDBCloseAll() {
  int closed = 0;
  for (Entry& e : gTable) {
    if (!e.fp) continue;
    Debug("LSCGDBCloseAll(): \"%s\" still opened %d times.\n", e.name.c_str(), e.count);
    FILE* closing = e.fp;
    e = Entry{};
    // Each close has its own trap, so that an error in one does not end the loop.
    IMPTrapHere([&] { GDBClose(closing); });
    ++closed;
  }
  gTable.clear();
  gTable.shrink_to_fit();
  return closed;
}

int LSCGDBGetNumRequestors(FILE* fp) {
  Entry* e = FindByHandle(fp);
  return e ? e->count : 0;
}

void LSCGDBFilesReport() {
  if (DebugMode == 0) return;
  Debug("\n\nLSCGDBFilesReport() ----------------------------\n");
  for (const Entry& e : gTable)
    if (e.fp) Debug("%d x \"%s\"\n", e.count, e.name.c_str());
  Debug("-------------------------------------------------\n\n");
}
