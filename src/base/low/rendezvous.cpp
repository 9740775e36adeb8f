// The path of a named rendezvous file in the private runtime directory, and its opening, both from the platform layer.
#include "base/low/rendezvous.h"

#include <cstdio>

#include "platform/rendezvous/rendezvous.h"

int IMPRendezvousPath(const char* name, char* path, size_t size) {
  char dir[4096];
  if (!name || !PLTPrivateRuntimeDir(dir, sizeof dir)) return 0;
  int n = std::snprintf(path, size, "%s/%s", dir, name);
  return n > 0 && static_cast<size_t>(n) < size ? 1 : 0;
}

FILE* IMPOpenRendezvous(const char* path, int forWriting) {
  return path ? PLTOpenPrivateFile(path, forWriting) : nullptr;
}
