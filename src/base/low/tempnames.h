// The temporary directory and unique temporary file names.
//
// Names are "%05d%03d.<extension>": a base taken from the process id and a
// counter. The name answered has just been created as an empty file, so
// that no other process can take the same name in the meantime; the caller
// opens it for writing (which truncates it) or deletes it. When the file
// cannot be created (a directory that cannot be written) the name is still
// answered and the caller's own create fails as it would have.
//
// The texts live in the path builder's rotating slots (IMPMunge): they stay
// valid until eight further path-builder results; callers copy them.
#pragma once

#include "platform/export/zyqapi.h"

// The temporary directory: the first writable of $TEMP, $TMP, "/tmp/" and
// the working directory; null when none is writable.
ZYQ_API const char* IMPGetTempDir();
// A new name with extension "tmp" in the working directory (the name has no
// directory part).
ZYQ_API const char* IMPTempName();
// A new name with extension "tmp" inside the directory, or beside the file;
// in the working directory for none or an empty text.
ZYQ_API const char* IMPRelTempName(const char* where);
// As IMPRelTempName with the extension (none gives "tmp").
ZYQ_API const char* IMPRelTempNameExt(const char* where, const char* extension);
