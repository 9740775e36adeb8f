// The Type 1 rasterizer over FreeType: opening a face at a pixel matrix, choosing its character map, and building and
// caching the bitmap of each of the 256 byte codes on first use.

#include "base/omxrst/t1raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TYPE1_TABLES_H

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// One open face and its cache of 256 byte codes. "built" means a byte has been tried and "present"
// that the try gave a glyph, so a byte that fails is not tried again until T1ReleaseGlyphs. The
// block comes zeroed from calloc, which already means nothing built and no bitmaps.
struct T1Font {
  FT_Face face;
  bool latin1;
  bool final;
  double scale;  // pixels per em
  T1Glyph glyphs[256];
  bool built[256];
  bool present[256];
};

namespace {

// Made on first use and shared by the faces; a failed start leaves it null, so the next open tries
// again.
FT_Library gLibrary = nullptr;

FT_Library Library() {
  if (!gLibrary && FT_Init_FreeType(&gLibrary)) gLibrary = nullptr;
  return gLibrary;
}

bool Readable(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, R_OK) == 0;
}

FT_Face OpenFace(const char* path) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path, 0, &face)) return nullptr;
  // Only Type 1 programs: FreeType would read other outline formats too.
  PS_FontInfoRec info;
  if (!FT_IS_SCALABLE(face) || FT_Get_PS_Font_Info(face, &info) != 0 || face->num_glyphs <= 0) {
    // The face is released here because the caller gets only null and could not do it.
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

bool StandardEncoding(FT_Face face) {
  T1_EncodingType type = T1_ENCODING_TYPE_NONE;
  if (FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_TYPE, 0, &type, sizeof type) < 0) return false;
  return type == T1_ENCODING_TYPE_STANDARD;
}

// With the Unicode map a byte is its own code point, as Latin-1 is the first 256 of Unicode: byte
// 0xE9 looks up U+00E9. If the face has no such map, latin1 is cleared, so that T1BuiltInLatin1
// tells which encoding is really in force.
void SelectCharmap(T1Font* f) {
  if (f->latin1 && FT_Select_Charmap(f->face, FT_ENCODING_UNICODE) == 0) return;
  f->latin1 = false;
  for (FT_Encoding e : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD, FT_ENCODING_ADOBE_LATIN_1})
    if (FT_Select_Charmap(f->face, e) == 0) return;
}

// Passing this test is what makes the later division by the scale possible: a determinant of at
// least 1e-6 gives a scale of at least 0.001. (12, 0, 0, 12) has 144 and passes, while (12, 0, 24,
// 0) has 0 and is refused.
bool Degenerate(const double m[4]) {
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(m[i]) || std::fabs(m[i]) > 1e6) return true;
  const double det = m[0] * m[3] - m[1] * m[2];
  return !(std::fabs(det) >= 1e-6);
}

bool Fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

int T1OpenScalable(const char* path, const double matrix[4], const char*, int final, T1Font** font, int32_t*) {
  if (!font) return T1_BAD_FONT;
  if (!matrix || Degenerate(matrix)) return T1_BAD_MATRIX;
  // An open font is taken again without a look at the path; its face and character map stay as
  // they were.
  T1Font* f = *font;
  if (!f) {
    if (!Readable(path)) return T1_BAD_FONT_NAME;
    FT_Face face = OpenFace(path);
    if (!face) return T1_BAD_FONT;
    f = static_cast<T1Font*>(std::calloc(1, sizeof(T1Font)));
    f->face = face;
    f->latin1 = StandardEncoding(face);
    SelectCharmap(f);
    *font = f;
  }
  // Cached bitmaps belong to the old matrix, so they go before the size changes.
  T1ReleaseGlyphs(f);
  std::memset(f->built, 0, sizeof f->built);
  f->final = final != 0;
  // The size is the matrix's scale; what is left of it is the rotation
  // (and any shear) FreeType applies to the outlines.
  const double scale = std::sqrt(std::fabs(matrix[0] * matrix[3] - matrix[1] * matrix[2]));
  f->scale = scale;
  // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: scale 12.5 gives 800. A tiny
  // scale may round to 0, hence the minimum of 1 below.
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(scale * 64));
  if (FT_Set_Char_Size(f->face, 0, size > 0 ? size : 1, 72, 72)) return T1_BAD_MATRIX;
  // The entries are 16.16 fixed point. The matrix (0, 12, -12, 0) has scale 12, leaving yx = 65536
  // and xy = -65536, a quarter turn.
  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(std::lround(matrix[0] / scale * 65536));
  m.yx = static_cast<FT_Fixed>(std::lround(matrix[1] / scale * 65536));
  m.xy = static_cast<FT_Fixed>(std::lround(matrix[2] / scale * 65536));
  m.yy = static_cast<FT_Fixed>(std::lround(matrix[3] / scale * 65536));
  FT_Set_Transform(f->face, &m, nullptr);
  return T1_SUCCESS;
}

const T1Glyph* T1GetGlyph(T1Font* f, unsigned char byte) {
  if (!f) return nullptr;
  if (f->built[byte]) return f->present[byte] ? &f->glyphs[byte] : nullptr;
  // Marked before the work starts, so that each early return below leaves the byte remembered as
  // having no glyph.
  f->built[byte] = true;
  f->present[byte] = false;
  T1Glyph& g = f->glyphs[byte];
  std::free(g.bits);
  g = T1Glyph{};
  const FT_UInt index = FT_Get_Char_Index(f->face, byte);
  // Index 0 is .notdef, which stands for a code the encoding leaves out.
  if (index == 0) return nullptr;
  FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  // With final set the outline is not rendered: the glyph then has its advance, while bearings,
  // ascent and descent stay 0 and bits null.
  if (!f->final) flags |= FT_LOAD_TARGET_MONO | FT_LOAD_RENDER;
  if (FT_Load_Glyph(f->face, index, flags)) return nullptr;
  FT_GlyphSlot slot = f->face->glyph;
  // The unhinted advance before the rotation, in pixels.
  g.advance = slot->linearHoriAdvance / 65536.0;
  if (!f->final && slot->format == FT_GLYPH_FORMAT_BITMAP) {
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && slot->bitmap.rows > 0) return nullptr;
    const long width = slot->bitmap.width, rows = slot->bitmap.rows;
    const long left = slot->bitmap_left, top = slot->bitmap_top;
    // Checked before the casts, which would otherwise cut large values down to 16 bits. With 12
    // rows and top 9, the descent is 3.
    if (!Fits16(left) || !Fits16(left + width) || !Fits16(top) || !Fits16(rows - top)) return nullptr;
    g.leftBearing = static_cast<int16_t>(left);
    g.rightBearing = static_cast<int16_t>(left + width);
    g.ascent = static_cast<int16_t>(top);
    g.descent = static_cast<int16_t>(rows - top);
    const long rowBytes = (width + 7) / 8;
    if (rowBytes > 0 && rows > 0) {
      g.bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rowBytes * rows)));
      if (!g.bits) return nullptr;
      // Copied row by row because FreeType's rows may be padded wider than rowBytes; a width of 9
      // needs 2 bytes here.
      for (long r = 0; r < rows; ++r)
        std::memcpy(g.bits + r * rowBytes, slot->bitmap.buffer + r * slot->bitmap.pitch, static_cast<size_t>(rowBytes));
    }
  }
  f->present[byte] = true;
  return &g;
}

bool T1BuiltInLatin1(const T1Font* f) { return f && f->latin1; }

void T1ReleaseGlyphs(T1Font* f) {
  if (!f) return;
  for (int i = 0; i < 256; ++i) {
    std::free(f->glyphs[i].bits);
    f->glyphs[i].bits = nullptr;
    f->built[i] = false;
  }
}

void T1CloseFont(T1Font* f) {
  if (!f) return;
  T1ReleaseGlyphs(f);
  FT_Done_Face(f->face);
  std::free(f);
}
