// PostScript fonts: the font list file that registers them and their text
// on the PostScript devices.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdio>

// Registers the fonts of the first font list found ("$(PSFONTLIST)",
// "fontlist.aux" here, in $(HOME) and in the etc folders); the number
// registered.
ZYQ_API int _OMXRegisterPostScriptFonts();

// The draw-text slot of the PostScript device; the position is in vector
// units.
int PSGDrawText(VDS_t* vds, const char* text, const GDBVertex* position);
// Copies a segmented Type 1 font from its open file into the document: text
// segments as they are, binary ones as lines of 72 hexadecimal digits.
void PSGCopyPFBFont(VDS_t* vds, FILE* file);
