// Vector fonts: glyphs of filled polygons kept in the native file
// "fonts.zyq", registered into the font list and drawn through the
// context's own polygon and line operations on every device.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdio>

// Draws text in the context's current vector font at a position already
// in device units; flip is 1 for devices whose y runs downward, 0 for
// PostScript.
ZYQ_API int _OMXDrawVecText(VDS_t* vds, const char* text, const GDBVertex* position, int flip);
// Registers the fonts of an open native file: every vector segment with
// the fields "REPCode" and "GroupId". The number registered.
int OMXLoadVectorFontFile(FILE* fp, const char* path);
