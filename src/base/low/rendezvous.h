// Rendezvous files: a server process started by one of our programs writes
// its address into a small file that the starter reads. They are kept in
// the user's private runtime directory and opened without following links.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/export/zyqapi.h"

// The path of the rendezvous file of that name; 1, or 0 when the user has
// no private runtime directory.
ZYQ_API int IMPRendezvousPath(const char* name, char* path, size_t size);
// Opens it for reading (only a regular file of this user) or writing
// (made with mode 0600 or emptied); null when refused or missing.
ZYQ_API FILE* IMPOpenRendezvous(const char* path, int forWriting);
