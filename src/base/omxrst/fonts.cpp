// The font list (its loading from the vector, system and PostScript fonts, walking, names and release) and the
// font, size, angle and anchor of a context, with the bytes that join the one before them in Arabic and Thai.

#include "base/omxrst/fonts.h"

#include "base/low/impexit.h"
#include "base/omxrst/psfonts.h"
#include "base/omxrst/pstext.h"
#include "base/omxrst/seams.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps one singly linked list of font records for the whole process, and sets the text state of a
// drawing context from it. Records are appended at the tail, so list order is the order of
// registration; OMXSetFont counts positions along it and falls back to its head. A context points
// straight at a list record, so the records must outlive that use. The release at exit empties the
// list and frees each record with what it owns.
OMXFont_t* gFonts = nullptr;
// Whether the last Arabic byte asked about was a lam, which an alef after
// it joins.
bool gAfterLam = false;

char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

// The texts are copied, but data is taken as it stands: FreeFont later frees it for filled,
// stroked and system fonts. Calloc leaves the remaining fields zero, the link included.
OMXFont_t* NewFont(const char* name, int32_t kind, void* data, int32_t value, int32_t script) {
  auto* font = static_cast<OMXFont_t*>(std::calloc(1, sizeof(OMXFont_t)));
  font->name = Copy(name);
  font->kind = kind;
  font->data = data;
  font->value = value;
  font->script = script;
  return font;
}

// Frees from the inside out, since each level holds the pointers to the next. Glyph slots may be
// null; the slot array is part of the table itself.
void FreeGlyphTable(OMXGlyphTable_t* table) {
  if (!table) return;
  for (OMXGlyph_t* glyph : table->glyphs) {
    if (!glyph) continue;
    for (int32_t i = 0; i < glyph->count; ++i) std::free(glyph->shapes[i].vertices);
    std::free(glyph->shapes);
    std::free(glyph);
  }
  std::free(table);
}

void FreeFont(OMXFont_t* font) {
  // Needs the record whole, so it comes before the frees.
  LLRReleaseFontCache(font);
  // Filled and stroked vector fonts both own their glyphs.
  if (font->kind == OMX_FONT_FILLED || font->kind == OMX_FONT_STROKED)
    FreeGlyphTable(static_cast<OMXGlyphTable_t*>(font->data));
  else if (font->kind == OMX_FONT_SYSTEM)
    std::free(font->data);
  std::free(font->name);
  std::free(font->path);
  std::free(font->faceName);
  std::free(font);
}

bool EndsWithScript(const char* name, const char* script) {
  size_t n = std::strlen(name), s = std::strlen(script);
  // Keeps the index of the tab from going below zero. "Arial Bold" + tab + "Greek" has n = 16 and
  // s = 5, so the tab is looked for at 10.
  if (n < s + 1) return false;
  return name[n - s - 1] == '\t' && strcasecmp(name + n - s, script) == 0;
}

bool IsThaiCombining(unsigned char b) {
  return b == 0xD1 || b == 0xD3 || (b >= 0xD4 && b <= 0xD7) || (b >= 0xE8 && b <= 0xED);
}

}  // namespace

void OMXReleaseFontList() {
  while (gFonts) {
    OMXFont_t* font = gFonts;
    // The link is read before its record is freed, and the head never points at a freed record.
    gFonts = font->next;
    FreeFont(font);
  }
}

int OMXInitFont() {
  static bool done = false;
  if (done) return 1;
  // Set before the registrations, so a call made during them returns at once.
  done = true;
  _OMXRegisterVectorFonts();
  _OMXRegisterWindowsFonts();
  // The sorted list of the representation fonts is made once: the
  // PostScript fonts must be in it before its first use.
  _OMXRegisterPostScriptFonts();
  IMPAtExit(OMXReleaseFontList);
  return 1;
}

OMXFont_t* OMXGetFirstFont() { return gFonts; }
OMXFont_t* OMXGetNextFont(OMXFont_t* font) { return font ? font->next : nullptr; }

void OMXAddFontStructInList(OMXFont_t* font) {
  if (!font) return;
  // Walking the links rather than the records lets an empty list take the same path. A record
  // already in the list must not be added again: the chain would become a loop.
  OMXFont_t** tail = &gFonts;
  while (*tail) tail = &(*tail)->next;
  *tail = font;
}

OMXFont_t* OMXAddFontParamsInList(const char* name, const char* path, int32_t kind, void* data, int32_t value,
                                  int32_t script) {
  OMXFont_t* font = NewFont(name, kind, data, value, script);
  font->path = Copy(path);
  OMXAddFontStructInList(font);
  return font;
}

OMXFont_t* OMXWindowsAddFontParamsInList(const char* name, const char* faceName, int32_t kind, void* data,
                                         int32_t value, int32_t script) {
  OMXFont_t* font = NewFont(name, kind, data, value, script);
  font->faceName = Copy(faceName);
  OMXAddFontStructInList(font);
  return font;
}

char** OMXGetFontList() {
  size_t n = 0;
  for (OMXFont_t* f = gFonts; f; f = f->next) ++n;
  // The extra zeroed slot is the terminating null.
  auto** names = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
  size_t i = 0;
  for (OMXFont_t* f = gFonts; f; f = f->next) names[i++] = f->name;
  return names;
}

const char* OMXGetFullFontName(const char* base, const char* script, int bold, int italic) {
  if (!base) return nullptr;
  if (!script) script = "Western";
  for (OMXFont_t* f = gFonts; f; f = f->next) {
    if (!f->name || !std::strstr(f->name, base) || !EndsWithScript(f->name, script)) continue;
    if ((std::strstr(f->name, "Bold") != nullptr) != (bold != 0)) continue;
    if ((std::strstr(f->name, "Italic") != nullptr) != (italic != 0)) continue;
    return f->name;
  }
  return nullptr;
}

int OMXSetFont(VDS_t* vds, const char* name) {
  if (!gFonts) return -1;
  int position = 1;
  for (OMXFont_t* f = gFonts; f; f = f->next, ++position) {
    if (name && f->name && std::strcmp(f->name, name) == 0) {
      if (vds) vds->font = f;
      return position;
    }
  }
  // Reached for an unknown or null name.
  if (vds) vds->font = gFonts;
  return 0;
}

void OMXSetFontSize(VDS_t* vds, double size) {
  if (vds) vds->fontSize = size;
}

void OMXSetAngle(VDS_t* vds, double angle) {
  if (vds) vds->angle = angle;
}

void OMXSetFontAnchor(VDS_t* vds, const OMXAnchor2_t* anchor) {
  if (!vds) return;
  // Allocated on first use, then overwritten by later calls.
  if (!vds->anchor) vds->anchor = static_cast<OMXAnchor2_t*>(std::calloc(1, sizeof(OMXAnchor2_t)));
  vds->anchor->code = anchor ? anchor->code : 0;
  vds->anchor->value = anchor ? anchor->value : 0.0;
}

double OMXGetMaxCharWidth(VDS_t* vds) {
  if (!vds || !vds->font) return 0.0;
  // Widths are in thousandths of the font size: 600 at size 12 gives 7.2.
  return vds->font->widest * vds->fontSize * 0.001;
}

int OMXIsMultiChar(VDS_t* vds, unsigned char byte) {
  if (!vds || !vds->font) return 0;
  const OMXFont_t* font = vds->font;
  // The lam is remembered between calls, so bytes must be asked about in text order. Another
  // script's font drops it, even one that combines nothing.
  if (font->script != OMX_SCRIPT_ARABIC) gAfterLam = false;
  if (!font->combining) return 0;
  switch (font->script) {
    case OMX_SCRIPT_ARABIC:
      if (byte == 0xC7 && gAfterLam) return 1;
      gAfterLam = byte == 0xE1;
      return 0;
    case OMX_SCRIPT_THAI:
      return IsThaiCombining(byte) ? 1 : 0;
    default:
      return 0;
  }
}
