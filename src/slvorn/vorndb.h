// The DB intrinsics of scripts and the default database that they and
// raster models share.
#pragma once

#include <cstdint>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"

struct VORNNode;

// A call into the data access layer under a non-fatal trap: false when it
// failed, its error taken off the runtime's error state (the intrinsics
// report their own).
template <typename F>
bool VORNQuietly(F body) {
  IMPFatalScope nonFatal;
  const int ok = IMPTrapCallHere(body);
  const bool clean = ok && IMPErrno() == 0;
  IMPSetErrno(0);
  return clean;
}

// The elements a pointer or buffer value reaches: its count, or as many
// as the interpreter's allocation it points into holds; 0 without an
// address.
int64_t VORNElementCount(const VORNNode* v);

// The number of the script file used when a model or a pixel read names
// none: the last file DBOpen or a create intrinsic gave, -1 after the
// default file was closed, until then the "Primary" database.
int VORNDefaultDatabase();
// The start-up names the "Primary" database here; -1 names none.
void VORNSetDefaultDatabase(int number);
// The layer type of a short name (any layer, the file and its image
// channels too); 0 after the error naming the intrinsic.
int VORNLayerTypeOf(const char* name, const char* intrinsic);
// The DB intrinsics and the MetaData class, at the interpreter's start.
void RegisterDBIntrinsics();
void VORNRegisterMetaDataClass();
