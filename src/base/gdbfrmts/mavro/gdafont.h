// Stroke-font files of the map library: the directory of fonts, each font's
// glyph table, and glyph strokes decoded into pen moves and draws.
#pragma once

#include "base/gdbfrmts/mavro/gdacomp.h"

#include <cstdint>

struct varr_t;
struct FontFile;
struct GdaFont;

enum { GDA_FONT_NAME = 16, GDA_GLYPH_GRID = 256 };

// One pen command: operation 0 moves, 1 draws, to (x, y) on the glyph grid.
struct GlyphCmd {
  int16_t op;
  int16_t x;
  int16_t y;
};

struct GdaGlyph {
  GdaFont* font;
  int32_t number;
  int32_t address;  // of the stroke words, 0: the glyph has none
  int16_t length;   // stroke words
  int16_t value;
  int32_t decoded;
  int32_t commandCount;
  GlyphCmd* cmds;
};

struct GdaFont {
  FontFile* file;
  int32_t number;
  char name[GDA_FONT_NAME + 1];
  int32_t glyphCount;
  int16_t value1;
  int16_t value2;
  int32_t changed;
  GdaGlyph* glyph;
  int16_t* fontbuffer;  // stroke words of the glyph being decoded
  int32_t bufferWords;
};

struct FontIter {
  FontFile* file;
  int32_t current;
  int32_t done;
};

struct FontFile {
  int32_t writable;
  MavroFile* file;
  int32_t fontCount;
  varr_t* addresses;  // int32 per font number - 1
  varr_t* fonts;      // GdaFont* per font number - 1, null until loaded
  varr_t* iterators;  // FontIter*
};

int gdaFontFileOpen(const char* path, int flags, FontFile** fontfile);
int gdaFontFileFlush(FontFile* fontfile);
int gdaFontFileClose(FontFile* fontfile);

FontIter* gdaFontIterate(FontFile* fontfile);
void gdaFontIterNext(FontIter* iter);
int gdaFontIterDone(const FontIter* iter);
int32_t gdaFontIterCurrent(const FontIter* iter);

int gdaFontGet(FontFile* fontfile, int32_t number, GdaFont** font);
const char* gdaFontName(const GdaFont* font);
int32_t gdaFontGlyphCount(const GdaFont* font);
int16_t gdaFontValue2(const GdaFont* font);
void gdaFontFree(GdaFont* font);

int gdaGlyphGet(GdaFont* font, int32_t number, GdaGlyph** glyph);
int16_t gdaGlyphValue(const GdaGlyph* glyph);
int32_t gdaGlyphCommandCount(const GdaGlyph* glyph);
const GlyphCmd* gdaGlyphCommands(const GdaGlyph* glyph);

// Decodes stroke words (host order) into commands; the count is the number
// of words other than the pen lift.
int gdaDecodeStrokes(const int16_t* words, int32_t count, GlyphCmd** cmds, int32_t* commandCount);

// Font files are read only: the changing operations answer 12.
int gdaFontFileCreate(const char* path);
int gdaFontFileAddFont(FontFile* fontfile, int32_t* number);
int gdaFontFileDeleteFont(FontFile* fontfile, int32_t number);
int gdaFontFileCompact(FontFile* fontfile);
int gdaFontSetName(GdaFont* font, const char* name);
int gdaFontSetValue2(GdaFont* font, int16_t value);
int gdaFontSetGlyphCount(GdaFont* font, int32_t count);
int gdaFontAddGlyph(GdaFont* font, int32_t* number);
int gdaFontStore(GdaFont* font);
int gdaGlyphSetValue(GdaGlyph* glyph, int16_t value);
int gdaGlyphSetCommands(GdaGlyph* glyph, const GlyphCmd* cmds, int32_t count);
int gdaGlyphStore(GdaGlyph* glyph);
