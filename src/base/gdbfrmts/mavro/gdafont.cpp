// Reading stroke-font files: the font directory at open, each font's glyph
// table on first use, and each glyph's strokes decoded on first use.
#include "base/gdbfrmts/mavro/gdafont.h"

#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdaseg.h"

namespace {

// Opens a stroke-font file and loads its content in stages. Opening reads the directory into two
// parallel arrays, one of segment addresses and one of font pointers that start out null.
// gdaFontGet fills a font's pointer on first request, and gdaGlyphGet does the same for a glyph's
// pen commands, so later requests return the stored object. The FontFile owns the fonts and
// iterators handed out, and closing it frees them together. Font and glyph numbers count from 1,
// while the arrays count from 0.
enum { kDirectoryType = 5002, kFontType = 5003, kFontHeaderWords = 16, kPenUp = -1 };

// The array element is itself a pointer, so varr_GetPtr gives the address of the slot and the font
// pointer is copied out of it. A null result means the font is not loaded yet. The number is not
// checked here; callers must pass one within the array.
GdaFont* GdaLoadedFont(const FontFile* ff, int32_t number) {
  void* p = nullptr;
  varr_GetPtr(ff->fonts, number - 1, &p);
  GdaFont* font = nullptr;
  std::memcpy(&font, p, sizeof font);
  return font;
}

// Answers 0 both for a number out of range and for a directory entry without a font, so callers
// need a single test.
int32_t GdaFontAddress(const FontFile* ff, int32_t number) {
  if (number < 1 || number > ff->fontCount) return 0;
  return varr_GetValue(ff->addresses, number - 1);
}

// Also cleans up after an open that failed halfway, which is why the arrays are tested for null.
// That test needs the FontFile memory to start out zeroed.
void GdaFontFileRelease(FontFile* ff) {
  if (ff->fonts) {
    // Bounded by the slots present and not by fontCount, because a directory load that stopped
    // early has filled fewer slots than the header announced.
    for (int32_t n = 1; n <= varr_Count(ff->fonts); ++n) gdaFontFree(GdaLoadedFont(ff, n));
    varr_Delete(ff->fonts);
  }
  // Iterators have no release call of their own; they live until the file is closed and must not
  // be used after that.
  if (ff->iterators) {
    for (int i = 0; i < varr_Count(ff->iterators); ++i) {
      void* slot = nullptr;
      varr_GetPtr(ff->iterators, i, &slot);
      void* iter = nullptr;
      std::memcpy(&iter, slot, sizeof iter);
      gdaFree(&iter);
    }
    varr_Delete(ff->iterators);
  }
  varr_Delete(ff->addresses);
  MavroFileClose(ff->file);
  void* p = ff;
  gdaFree(&p);
}

// Skips directory entries whose address is 0 and answers 0 at the end. With addresses 120, 0, 340,
// a search after 1 gives 3 and a search after 3 gives 0.
int32_t GdaNextFont(const FontFile* ff, int32_t after) {
  for (int32_t n = after + 1; n <= ff->fontCount; ++n)
    if (GdaFontAddress(ff, n) != 0) return n;
  return 0;
}

}  // namespace

// The caller's pointer stays null unless every step succeeds; on failure the partly built FontFile
// is released here.
int gdaFontFileOpen(const char* path, int flags, FontFile** fontfile) {
  *fontfile = nullptr;
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(FontFile))) return status;
  FontFile* ff = static_cast<FontFile*>(p);
  ff->writable = (flags & GDA_FILE_WRITE) != 0;
  int status = MavroFileOpen(path, gdaCompFont, flags, &ff->file);
  if (!status) {
    ff->addresses = varr_New(4);
    ff->fonts = varr_New(sizeof(GdaFont*));
    ff->iterators = varr_New(sizeof(FontIter*));
    if (!ff->addresses || !ff->fonts || !ff->iterators) status = gdaRaiseLong(gdaMemAllocErr, 0);
  }
  int32_t directory = 0;
  if (!status) {
    // The count is a short and the directory address a long, so the two reads must stay in this
    // order.
    GdaCursor c = gdaCursor(MavroFileKindHeader(ff->file), ff->file->swap);
    ff->fontCount = gdaGetShort(&c);
    directory = gdaGetLong(&c);
    if (ff->fontCount < 0) status = gdaRaiseLong2(gdaInconsistentErr, ff->fontCount, directory);
  }
  // A file with no fonts opens successfully without its directory being read.
  if (!status && ff->fontCount > 0) {
    SegHandle seg;
    status = gdaSegReadAll(ff->file, directory, kDirectoryType, &seg);
    // Each address is a long of two 16-bit words, so 10 fonts need at least 20 data words.
    if (!status && seg.dataWords < 2 * ff->fontCount) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, directory);
    if (!status) {
      GdaCursor c = gdaSegCursor(&seg);
      const GdaFont* none = nullptr;
      for (int32_t n = 0; n < ff->fontCount && !status; ++n) {
        // Both arrays grow in step, so a number that has an address also has a font slot for
        // GdaLoadedFont to read.
        if (!varr_SetValue(ff->addresses, n, static_cast<uint32_t>(gdaGetLong(&c))) || !varr_Set(ff->fonts, n, &none))
          status = gdaRaiseLong(gdaMemAllocErr, n);
      }
    }
    gdaSegRelease(&seg);
  }
  if (status) {
    GdaFontFileRelease(ff);
    return status;
  }
  *fontfile = ff;
  return gdaNoErr;
}

// Nothing is written to the file; the loaded fonts just lose their changed mark.
int gdaFontFileFlush(FontFile* ff) {
  if (!ff || !ff->writable) return gdaNoErr;
  for (int32_t n = 1; n <= varr_Count(ff->fonts); ++n)
    if (GdaFont* font = GdaLoadedFont(ff, n)) font->changed = 0;
  return gdaNoErr;
}

int gdaFontFileClose(FontFile* ff) {
  if (!ff) return gdaNoErr;
  gdaFontFileFlush(ff);
  GdaFontFileRelease(ff);
  return gdaNoErr;
}

// The new iterator already stands on the first font, or is done when there is none. It is
// registered with the file first, since closing the file is what frees it.
FontIter* gdaFontIterate(FontFile* ff) {
  void* p = nullptr;
  if (!ff || gdaAlloc(&p, sizeof(FontIter))) return nullptr;
  FontIter* iter = static_cast<FontIter*>(p);
  if (!varr_Set(ff->iterators, varr_Count(ff->iterators), &iter)) {
    gdaFree(&p);
    return nullptr;
  }
  iter->file = ff;
  iter->current = GdaNextFont(ff, 0);
  iter->done = iter->current == 0;
  return iter;
}

void gdaFontIterNext(FontIter* iter) {
  if (!iter || iter->done) return;
  iter->current = GdaNextFont(iter->file, iter->current);
  iter->done = iter->current == 0;
}

int gdaFontIterDone(const FontIter* iter) { return !iter || iter->done; }

int32_t gdaFontIterCurrent(const FontIter* iter) { return iter && !iter->done ? iter->current : 0; }

// The returned font belongs to the file: repeated calls give the same pointer, and the caller must
// not keep it past the close.
int gdaFontGet(FontFile* ff, int32_t number, GdaFont** font) {
  *font = nullptr;
  const int32_t address = GdaFontAddress(ff, number);
  if (address == 0) return gdaRaiseLong(gdaGeneralErr, number);
  if (GdaFont* loaded = GdaLoadedFont(ff, number)) {
    *font = loaded;
    return gdaNoErr;
  }
  SegHandle seg;
  int status = gdaSegReadAll(ff->file, address, kFontType, &seg);
  // The fixed part of the data is 10 words: 16 name bytes make 8, and the two values add 2. The
  // other 6 of the 16 header words are not counted in dataWords.
  if (!status && seg.dataWords < kFontHeaderWords - 6) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, address);
  if (status) {
    gdaSegRelease(&seg);
    return status;
  }
  // A link above 256 is itself the glyph count. Otherwise the count comes from the length at 4
  // words a glyph, so a length of 1040 gives (1040 - 16) / 4 = 256.
  int32_t glyphs = seg.link > GDA_GLYPH_GRID ? seg.link : (seg.length - kFontHeaderWords) / 4;
  // A glyph count past the stored table keeps only the glyphs stored.
  const int32_t stored = (seg.dataWords - (kFontHeaderWords - 6)) / 4;
  // With 410 data words, (410 - 10) / 4 = 100 entries are present, so a count of 256 drops to 100
  // and the loop below stays inside the segment.
  if (glyphs > stored) glyphs = stored;
  // A length shorter than the header gives a negative count; such a font loads with no glyph
  // table.
  if (glyphs < 0) glyphs = 0;
  void* p = nullptr;
  status = gdaAlloc(&p, sizeof(GdaFont));
  GdaFont* f = static_cast<GdaFont*>(p);
  void* table = nullptr;
  if (!status && glyphs > 0) status = gdaAlloc(&table, sizeof(GdaGlyph) * static_cast<size_t>(glyphs));
  if (status) {
    gdaFree(&p);
    gdaSegRelease(&seg);
    return status;
  }
  f->file = ff;
  f->number = number;
  f->glyph = static_cast<GdaGlyph*>(table);
  f->glyphCount = glyphs;
  GdaCursor c = gdaSegCursor(&seg);
  gdaGetText(&c, GDA_FONT_NAME, f->name);
  f->value1 = gdaGetShort(&c);
  f->value2 = gdaGetShort(&c);
  // The decoded mark and command fields are not set here, so gdaGlyphGet depends on the table
  // memory being zeroed.
  for (int32_t g = 0; g < glyphs; ++g) {
    GdaGlyph* glyph = &f->glyph[g];
    glyph->font = f;
    glyph->number = g + 1;
    glyph->address = gdaGetLong(&c);
    glyph->length = gdaGetShort(&c);
    glyph->value = gdaGetShort(&c);
  }
  gdaSegRelease(&seg);
  varr_Set(ff->fonts, number - 1, &f);
  *font = f;
  return gdaNoErr;
}

const char* gdaFontName(const GdaFont* font) { return font->name; }
int32_t gdaFontGlyphCount(const GdaFont* font) { return font->glyphCount; }
int16_t gdaFontValue2(const GdaFont* font) { return font->value2; }

// Frees the commands before the table that holds their pointers. The file's slot is not cleared,
// so the font must not be reached through the file afterwards.
void gdaFontFree(GdaFont* font) {
  if (!font) return;
  for (int32_t g = 0; g < font->glyphCount; ++g) {
    void* cmds = font->glyph[g].cmds;
    gdaFree(&cmds);
  }
  void* buffer = font->fontbuffer;
  gdaFree(&buffer);
  void* table = font->glyph;
  gdaFree(&table);
  void* p = font;
  gdaFree(&p);
}

// Counts first so that one exact allocation is enough. The words 0x0A14, 0x0A1E, -1, 0x1405 become
// a move to (10,20), a draw to (10,30) and a move to (20,5). Input with no points succeeds with
// null commands; otherwise the caller owns the array.
int gdaDecodeStrokes(const int16_t* words, int32_t count, GlyphCmd** cmds, int32_t* commandCount) {
  *cmds = nullptr;
  *commandCount = 0;
  int32_t points = 0;
  for (int32_t i = 0; i < count; ++i)
    if (words[i] != kPenUp) ++points;
  if (points == 0) return gdaNoErr;
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(GlyphCmd) * static_cast<size_t>(points))) return status;
  GlyphCmd* out = static_cast<GlyphCmd*>(p);
  // Starting with the pen up makes the first point a move even when no lift precedes it.
  bool penUp = true;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (words[i] == kPenUp) {
      penUp = true;
      continue;
    }
    // Unsigned, so that an x of 128 or more stays positive: 0xC810 gives x 200 and y 16.
    const uint16_t w = static_cast<uint16_t>(words[i]);
    out[n++] =
        GlyphCmd{static_cast<int16_t>(penUp ? 0 : 1), static_cast<int16_t>(w >> 8), static_cast<int16_t>(w & 0xFF)};
    penUp = false;
  }
  *cmds = out;
  *commandCount = points;
  return gdaNoErr;
}

int gdaGlyphGet(GdaFont* font, int32_t number, GdaGlyph** glyph) {
  *glyph = nullptr;
  if (!font || number < 1 || number > font->glyphCount) return gdaRaiseLong(gdaGeneralErr, number);
  GdaGlyph* g = &font->glyph[number - 1];
  // A glyph without strokes skips the read and still succeeds, with no commands. After a failure
  // the decoded mark stays 0, so the next call tries again.
  if (!g->decoded && g->address != 0 && g->length > 0) {
    // One buffer serves the glyphs of a font and is replaced only by a larger one. Its size is
    // zeroed along with the pointer, so a failed allocation leaves the two in agreement.
    if (font->bufferWords < g->length) {
      void* old = font->fontbuffer;
      gdaFree(&old);
      font->fontbuffer = nullptr;
      font->bufferWords = 0;
      void* p = nullptr;
      if (int status = gdaAllocWords(&p, static_cast<size_t>(g->length))) return status;
      font->fontbuffer = static_cast<int16_t*>(p);
      font->bufferWords = g->length;
    }
    MavroFile* file = font->file->file;
    if (int status = MavroFileRead(file, g->address, g->length, font->fontbuffer)) return status;
    GdaCursor c = gdaCursor(font->fontbuffer, file->swap);
    // Converts in place: each word is read through the cursor before its own position is
    // overwritten.
    for (int16_t i = 0; i < g->length; ++i) font->fontbuffer[i] = gdaGetShort(&c);
    if (int status = gdaDecodeStrokes(font->fontbuffer, g->length, &g->cmds, &g->commandCount)) return status;
  }
  g->decoded = 1;
  *glyph = g;
  return gdaNoErr;
}

int16_t gdaGlyphValue(const GdaGlyph* glyph) { return glyph->value; }
int32_t gdaGlyphCommandCount(const GdaGlyph* glyph) { return glyph->commandCount; }
const GlyphCmd* gdaGlyphCommands(const GdaGlyph* glyph) { return glyph->cmds; }

// These operations touch none of their arguments, so an output such as the new font number stays
// unset.
int gdaFontFileCreate(const char*) { return gdaNotImplementedErr; }
int gdaFontFileAddFont(FontFile*, int32_t*) { return gdaNotImplementedErr; }
int gdaFontFileDeleteFont(FontFile*, int32_t) { return gdaNotImplementedErr; }
int gdaFontFileCompact(FontFile*) { return gdaNotImplementedErr; }
int gdaFontSetName(GdaFont*, const char*) { return gdaNotImplementedErr; }
int gdaFontSetValue2(GdaFont*, int16_t) { return gdaNotImplementedErr; }
int gdaFontSetGlyphCount(GdaFont*, int32_t) { return gdaNotImplementedErr; }
int gdaFontAddGlyph(GdaFont*, int32_t*) { return gdaNotImplementedErr; }
int gdaFontStore(GdaFont*) { return gdaNotImplementedErr; }
int gdaGlyphSetValue(GdaGlyph*, int16_t) { return gdaNotImplementedErr; }
int gdaGlyphSetCommands(GdaGlyph*, const GlyphCmd*, int32_t) { return gdaNotImplementedErr; }
int gdaGlyphStore(GdaGlyph*) { return gdaNotImplementedErr; }
