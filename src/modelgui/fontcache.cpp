// The glyph cache: a glyph made on first request, unpacked from its rows
// in the compiled table or transformed point by point from the base
// cache's glyph.
#include "modelgui/fontcache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"

// Hands out glyph bitmaps by character code, making each on first request and keeping it until the
// cache is destroyed. GetGlyph allocates a zeroed record and FontCacheGlyphSource fills it, from
// the compiled table if there is one, else from the base cache, which may make its own glyph in
// the same way.
FontCache_t::FontCache_t() {
  for (long& position : filePositions_) position = -1;
}

// The name is copied and later freed, but the table is only pointed to and must outlive the cache.
FontCache_t::FontCache_t(const char* name, const FontMetrics_t& metrics, const int32_t* table) : FontCache_t() {
  name_ = name ? strdup(name) : nullptr;
  metrics_ = metrics;
  table_ = table;
}

FontCache_t::~FontCache_t() {
  for (FontGlyph_t*& glyph : glyphs_) {
    std::free(glyph);
    glyph = nullptr;
  }
  std::free(name_);
}

// The base is not owned and must outlive its use here. Glyphs already cached are not remade, so
// this belongs before the first GetGlyph.
void FontCache_t::SetDerivation(FontCache_t* base, double scale, double angle, const double transform[6]) {
  base_ = base;
  scale_ = scale;
  angle_ = angle;
  for (int i = 0; i < 6; ++i) transform_[i] = transform[i];
}

void FontCache_t::TransformPoint(const double t[6], double x, double y, double* tx, double* ty) {
  *tx = t[0] * x + t[1] * y + t[2];
  *ty = t[3] * x + t[4] * y + t[5];
}

const FontGlyph_t* FontCache_t::GetGlyph(int code) {
  // A signed character arrives negative; anything beyond a byte is no code.
  if (code < -128 || code > 255) return nullptr;
  // Maps a signed character to its byte, so -23 becomes 233.
  code &= 0xFF;
  if (glyphs_[code]) return glyphs_[code];
  if (GetBitmapSize() <= 0) return nullptr;
  auto* glyph = static_cast<FontGlyph_t*>(std::calloc(1, GetGlyphRecordSize()));
  if (!glyph) return nullptr;
  glyph->code = code;
  // A failed glyph is not remembered, so the next request for that code tries again.
  if (!FontCacheGlyphSource(this, glyph)) {
    std::free(glyph);
    return nullptr;
  }
  glyphs_[code] = glyph;
  return glyph;
}

int FontCacheGlyphSource(const FontCache_t* cache, FontGlyph_t* glyph) {
  if (!cache || !glyph) return 0;
  if (cache->table_) return cache->FillFromTable(glyph);
  if (cache->base_) return cache->FillFromBase(glyph);
  return 0;
}

int FontCache_t::FillFromTable(FontGlyph_t* glyph) const {
  // Whole words may run into the four spare bytes, never beyond them.
  const int maxWords = (GetBitmapSize() + 3) / 4;
  // A record is code, two advances, a word count and then the words. Code 0 ends the table, so
  // character 0 is never found in it.
  for (const int32_t* record = table_; record[0] != 0; record += 4 + record[3]) {
    if (record[0] != glyph->code) continue;
    glyph->advanceX = record[1];
    glyph->advanceY = record[2];
    const int words = record[3] < maxWords ? record[3] : maxWords;
    for (int w = 0; w < words; ++w) {
      // Shifting puts the high byte first on any host: 0x80402010 gives 80, 40, 20, 10.
      const auto v = static_cast<uint32_t>(record[4 + w]);
      unsigned char* out = glyph->bitmap + 4 * w;
      out[0] = static_cast<unsigned char>(v >> 24);
      out[1] = static_cast<unsigned char>(v >> 16);
      out[2] = static_cast<unsigned char>(v >> 8);
      out[3] = static_cast<unsigned char>(v);
    }
    return 1;
  }
  return 0;
}

int FontCache_t::FillFromBase(FontGlyph_t* glyph) const {
  const FontGlyph_t* from = base_->GetGlyph(glyph->code);
  if (!from) return 0;
  const FontMetrics_t& bm = base_->GetMetrics();
  const int rows = metrics_.rows, columns = metrics_.bytesPerRow * 8;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      double bx, by;
      // The transform runs from this glyph back to the base, so every target pixel is sampled at
      // its centre and enlarging leaves no holes. With a factor of 0.5, column 3 reads 1.75, base
      // column 1.
      TransformPoint(transform_, column + 0.5, row + 0.5, &bx, &by);
      // A plain cast would turn -0.3 into 0 and pull in pixels from outside; floor gives -1, which
      // is skipped.
      const int sx = static_cast<int>(std::floor(bx)), sy = static_cast<int>(std::floor(by));
      if (sx < 0 || sy < 0 || sx >= bm.bytesPerRow * 8 || sy >= bm.rows) continue;
      if (from->bitmap[sy * bm.bytesPerRow + sx / 8] & (0x80 >> (sx % 8)))
        glyph->bitmap[row * metrics_.bytesPerRow + column / 8] |= static_cast<unsigned char>(0x80 >> (column % 8));
    }
  const double c = std::cos(angle_), s = std::sin(angle_);
  // The advance goes the other way, from base to this glyph: turned by the angle, then scaled. An
  // advance of (10, 0) at a quarter turn and scale 2 becomes (0, 20).
  glyph->advanceX = static_cast<int32_t>(std::lround((from->advanceX * c - from->advanceY * s) * scale_));
  glyph->advanceY = static_cast<int32_t>(std::lround((from->advanceX * s + from->advanceY * c) * scale_));
  return 1;
}
