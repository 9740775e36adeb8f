// The style font layer: the sorted list of font names offered to users,
// font selection on a drawing context with a one-time warning when a wanted
// font is missing, and text widths in the units of a given size.
#pragma once

#include "base/low/stringlist.h"
#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

// Flag 0: the font names in ascending byte order, built on first use and
// kept for the process (the caller does not free it). Flag 1: forgets the
// list, so that the next use builds it again; answers null.
ZYQ_API StringList REPSortedFontList(int flag);
ZYQ_API StringList REPGetListOfFonts();
// 2 when a font was selected (the named one, or the first font when the
// name is unknown), -1 when there are no fonts. Either failure warns once
// per process.
ZYQ_API int REPSetFont(VDS_t* vds, const char* name);
// Width in the context's current font at the size, in the size's units; 0
// for a null, empty or blank text.
ZYQ_API double REPGetStringWidth(VDS_t* vds, double size, const char* text);
ZYQ_API double REPGetCharWidth(VDS_t* vds, double size, int character);
ZYQ_API int REPIsMultiChar(VDS_t* vds, int character);
