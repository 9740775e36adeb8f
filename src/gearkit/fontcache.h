// The bitmap font cache: the one-bit bitmaps of one font's characters, each built on first request from a
// compiled-in character table, from another cache through an affine map, or from a GF font file, and kept
// for the cache's life. The model editor draws its port labels with one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

// One block of bytes per row x rows + 16 bytes: the three numbers, then the bitmap (rows from the top,
// the leftmost pixel of a byte in its most significant bit, a set bit an ink pixel); the 4 bytes the
// header leaves let a table's last word run past a bitmap that is not a whole number of words.
struct CharDef {
  int32_t code;
  int32_t advanceX;
  int32_t advanceY;
  unsigned char bitmap[4];
};

// An empty cache has no bitmap and no source, and gives no characters.
class ZYQ_API FontCache_t : public XOMEvObject {
 public:
  FontCache_t();
  ~FontCache_t() override;
  FontCache_t(const FontCache_t&) = delete;
  FontCache_t& operator=(const FontCache_t&) = delete;
  const char* GetClassName() const override { return "FontCache_t"; }

  // Makes the cache a derived font: the characters of source (which must outlive it), a target pixel
  // centre (c + 0.5, r + 0.5) taken from the source pixel that holds its image through the map; the
  // advances turn by angle (radians) and grow by scale.
  void SetSourceFont(FontCache_t* source, double scale, double angle, const double map[6]);
  // Reads characters from an open GF file of the disk-file layer (the caller keeps and closes it): the
  // offset of each code's boc command, -1 for none, and the font's highest row number.
  void SetFontFile(FILE* file, const int64_t positions[256], int topRow);
  // The size of one definition block, 0 when the cache has no usable bitmap.
  int64_t GetCharDefSize() const;

  // (m0·x + m1·y + m2, m3·x + m4·y + m5).
  static void TransformPoint(const double map[6], double x, double y, double* tx, double* ty);

  char* fontName = nullptr;
  CharDef* characters[256] = {};
  int32_t kept[2] = {0, 0};
  int32_t xOrigin = 0;
  int32_t yOrigin = 0;
  int32_t bytesPerRow = 0;
  int32_t rows = 0;
  double scale = 1.0;
  double angle = 0.0;
  FontCache_t* sourceFont = nullptr;
  const int32_t* staticTable = nullptr;
  double affine[6] = {1, 0, 0, 0, 1, 0};
  FILE* fontFile = nullptr;
  int64_t filePositions[256];
  int32_t topRow = 0;
};

// A cache over a compiled-in table (records of code, advance x, advance y, word count N and N words, the
// first bitmap byte in a word's most significant byte; code 0 ends the table), which must outlive it; a
// null table leaves the cache to another source. The size record: two numbers kept, the x and y origin
// (the drawing caller puts the bitmap that far left of and above the pen), bytes per row and rows.
ZYQ_API FontCache_t* CreateStaticFontCache(const char* fontName, const int32_t size[6], const int32_t* table);
// The definition of the code (-128 to -1 stand for 128 to 255), built on first request; null when no source
// of the cache has it, asked again at the next call.
ZYQ_API CharDef* GetCharDef(FontCache_t* cache, int code);
// Fill a definition holding its code and a clear bitmap from each source: 1, or 0 when the source does
// not have the character or its data do not fit the font's bitmap.
ZYQ_API int GenerateStaticCharDef(FontCache_t* cache, CharDef* def);
ZYQ_API int GenerateDerivedCharDef(FontCache_t* cache, CharDef* def);
ZYQ_API int ReadCharFromFontFile(FontCache_t* cache, CharDef* def);
