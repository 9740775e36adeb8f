// Bitmap fonts drawn without the system's fonts: a cache of up to 256
// glyphs, one per 8-bit code, each made on first use from a table compiled
// into the program or derived from another cache by an affine transform.
#pragma once

#include <cstdint>

#include "base/xom/events.h"

// One block: the three integers, then bytesPerRow x rows bytes of bitmap
// (rows from the top, the most significant bit leftmost), then 4 spare
// bytes so that a source may write whole 32-bit words.
struct FontGlyph_t {
  int32_t code;
  int32_t advanceX;
  int32_t advanceY;
  unsigned char bitmap[1];
};
enum { kFontGlyphHeader = 12 };

// Six integers: two kept as given, the origin's x and y offsets, the bytes
// per glyph row and the number of rows.
struct FontMetrics_t {
  int32_t kept[2];
  int32_t originX;
  int32_t originY;
  int32_t bytesPerRow;
  int32_t rows;
};

class FontCache_t;
// Fills a new glyph record of the cache from its source: its static table
// when it has one, else its base cache through the derivation; 1 when the
// record was filled. A cache made here never reads a font definition file.
int FontCacheGlyphSource(const FontCache_t* cache, FontGlyph_t* glyph);

class FontCache_t : public XOMEvObject {
 public:
  FontCache_t();
  // The table is records of code, advance x, advance y, word count n and n
  // words stored with their bytes reversed; code 0 ends it. It must live
  // as long as the cache.
  FontCache_t(const char* name, const FontMetrics_t& metrics, const int32_t* table);
  ~FontCache_t() override;
  FontCache_t(const FontCache_t&) = delete;
  FontCache_t& operator=(const FontCache_t&) = delete;
  const char* GetClassName() const override { return "FontCache_t"; }

  // Codes -128 to -1 stand for the bytes 128 to 255; null outside -128 to
  // 255 and for a code no source defines (asked again the next time).
  const FontGlyph_t* GetGlyph(int code);
  const char* GetName() const { return name_; }
  const FontMetrics_t& GetMetrics() const { return metrics_; }
  int GetBitmapSize() const { return metrics_.bytesPerRow * metrics_.rows; }
  // The size of one glyph block.
  int GetGlyphRecordSize() const { return GetBitmapSize() + 16; }
  // Derives this cache from a base: a derived pixel centre (column + 0.5,
  // row + 0.5) maps through the six numbers to a base pixel.
  void SetDerivation(FontCache_t* base, double scale, double angle, const double transform[6]);

  static void TransformPoint(const double transform[6], double x, double y, double* tx, double* ty);

 private:
  friend int FontCacheGlyphSource(const FontCache_t* cache, FontGlyph_t* glyph);
  int FillFromTable(FontGlyph_t* glyph) const;
  int FillFromBase(FontGlyph_t* glyph) const;

  char* name_ = nullptr;
  FontGlyph_t* glyphs_[256] = {};
  long filePositions_[256];
  FontMetrics_t metrics_{};
  FontCache_t* base_ = nullptr;
  double scale_ = 1.0;
  double angle_ = 0.0;
  double transform_[6] = {1, 0, 0, 0, 1, 0};
  const int32_t* table_ = nullptr;
};
