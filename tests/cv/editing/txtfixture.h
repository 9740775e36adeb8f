// What the text model's cases share: a test font of one fixed advance
// (half the text size for every byte) in the font list, drawn with DejaVu
// Sans, and a text drawing context on it.
#pragma once

#include <cstdlib>
#include <cstring>

#include "base/omxrst/fonts.h"
#include "base/omxrst/vds.h"
#include "cv/editing/txtdraw.h"
#include "platform/nw/nwgdi.h"

inline const char* kFixedFont = "TXT Fixed Test\tWestern";

// The font, added to the process's font list on first use.
inline OMXFont_t* FixedTestFont() {
  OMXInitFont();
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    if (std::strcmp(f->name, kFixedFont) == 0) return f;
  auto* lf = static_cast<NWLogFont*>(std::calloc(1, sizeof(NWLogFont)));
  lf->lfHeight = -20;
  std::strcpy(lf->lfFaceName, "DejaVu Sans");
  OMXFont_t* f = OMXWindowsAddFontParamsInList(kFixedFont, "DejaVu Sans", OMX_FONT_SYSTEM, lf, 0, OMX_SCRIPT_WESTERN);
  for (int32_t& w : f->widths) w = 500;
  f->widest = 500;
  f->loaded = 1;
  return f;
}

// DejaVu Sans with its own glyph widths; answers the font's name.
inline const char* DejaVuTestFont() {
  static const char* name = "TXT DejaVu Test\tWestern";
  OMXInitFont();
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    if (std::strcmp(f->name, name) == 0) return name;
  auto* lf = static_cast<NWLogFont*>(std::calloc(1, sizeof(NWLogFont)));
  lf->lfHeight = -20;
  std::strcpy(lf->lfFaceName, "DejaVu Sans");
  OMXWindowsAddFontParamsInList(name, "DejaVu Sans", OMX_FONT_SYSTEM, lf, 0, OMX_SCRIPT_WESTERN);
  return name;
}

// A context of size 2 on the fixed font: every character is 1 unit wide.
inline void UseFixedFont(TextDrawContext& context, double size = 2) {
  FixedTestFont();
  context.SetFont(kFixedFont);
  context.SetSize(size);
}
