// The process-wide font list and the text state of a drawing context.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

// Registers the vector fonts, the system fonts and then the PostScript
// fonts, once per process
// (later calls return 1 at once), and the list's release at exit.
ZYQ_API int OMXInitFont();
ZYQ_API OMXFont_t* OMXGetFirstFont();
ZYQ_API OMXFont_t* OMXGetNextFont(OMXFont_t* font);
// Append a new record (copies of the texts, flags 0) and return it; the
// caller fills the widths and the widest character.
ZYQ_API OMXFont_t* OMXAddFontParamsInList(const char* name, const char* path, int32_t kind, void* data, int32_t value,
                                          int32_t script);
ZYQ_API OMXFont_t* OMXWindowsAddFontParamsInList(const char* name, const char* faceName, int32_t kind, void* data,
                                                 int32_t value, int32_t script);
// Appends a ready record and whatever chain hangs from it; the list owns it.
ZYQ_API void OMXAddFontStructInList(OMXFont_t* font);
// A null-terminated array (malloc, the caller frees it) of the font names,
// which belong to the list.
ZYQ_API char** OMXGetFontList();
// The first font whose name contains base, ends in a tab and the script
// (any case; null means "Western") and holds "Bold" and "Italic" exactly
// as asked; null when none does.
ZYQ_API const char* OMXGetFullFontName(const char* base, const char* script, int bold, int italic);
// Makes the font of exactly this name current and answers its position
// from 1; an unknown name selects the first font and answers 0; with no
// fonts at all, -1 and the context is left alone.
ZYQ_API int OMXSetFont(VDS_t* vds, const char* name);
ZYQ_API void OMXSetFontSize(VDS_t* vds, double size);
ZYQ_API void OMXSetAngle(VDS_t* vds, double angle);
ZYQ_API void OMXSetFontAnchor(VDS_t* vds, const OMXAnchor2_t* anchor);
ZYQ_API double OMXGetMaxCharWidth(VDS_t* vds);
// Whether the byte combines with the character before it in the current
// font's script.
ZYQ_API int OMXIsMultiChar(VDS_t* vds, unsigned char byte);

// Frees every font; the exit function of the list.
void OMXReleaseFontList();
