// Small files through which two of our own processes find each other (a
// server writes its port, a client reads it). They live in a directory
// that only this user can reach, never under a name another user could
// plant in a shared temporary directory.
#pragma once

#include <cstddef>
#include <cstdio>

// The user's private runtime directory: $XDG_RUNTIME_DIR when it is a
// directory of this user closed to others, else "/tmp/zyq-<uid>", made
// with mode 0700 when missing and refused when it is a link, belongs to
// someone else or is open to others. 1 with the path, 0 when there is no
// such directory.
int PLTPrivateRuntimeDir(char* path, size_t size);
// Opens a file of that directory without following a link: for reading
// only a regular file of this user; for writing it is made (mode 0600) or
// emptied. Null when refused or not there.
FILE* PLTOpenPrivateFile(const char* path, int forWriting);
