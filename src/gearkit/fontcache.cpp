// The bitmap font cache: definitions made on first request from the compiled-in table, from the source
// font through the affine map, or by carrying out the GF commands of a character in the font file, each
// kept inside the font's fixed bitmap.
#include "gearkit/fontcache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"

namespace {

// The largest bitmap a font may declare; sizes beyond it are taken for a damaged size record.
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 24;

// Gives 0 for a size that is not positive or exceeds the limit, and GetCharDef then makes no
// definition. The product is taken in 64 bits so that two large 32-bit sizes cannot overflow.
int64_t BitmapBytes(const FontCache_t* cache) {
  if (cache->bytesPerRow <= 0 || cache->rows <= 0) return 0;
  const int64_t bytes = int64_t{cache->bytesPerRow} * cache->rows;
  return bytes <= kMaxBitmapBytes ? bytes : 0;
}

// The leftmost pixel of a byte is its highest bit: column 10 falls in byte 1 with mask 0x20. There
// is no range check here, so callers must keep row and column inside the bitmap.
void SetPixel(const FontCache_t* cache, CharDef* def, int64_t row, int64_t column) {
  def->bitmap[row * cache->bytesPerRow + column / 8] |= static_cast<unsigned char>(0x80 >> (column % 8));
}

// A mapped coordinate as a pixel index, or -1 when it lies outside any bitmap (not finite included).
int64_t PixelIndex(double value) {
  // Written as a negated range test because every comparison with NaN is false, so NaN is rejected
  // too; the upper bound also keeps the cast below defined.
  if (!(value >= 0.0 && value < static_cast<double>(kMaxBitmapBytes) * 8)) return -1;
  return static_cast<int64_t>(std::floor(value));
}

int32_t Truncated(double value) {
  // Casting a double outside the int32 range is undefined, so such values and NaN become 0. Others
  // are cut toward zero: -2.7 gives -2.
  if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
  return static_cast<int32_t>(value);
}

// One character's GF commands read from the file.
class GFReader {
 public:
  GFReader(FontCache_t* cache, CharDef* def, int64_t offset) : cache_(cache), def_(def), offset_(offset) {}

  // Every pass consumes at least one byte, so a character lacking its end command stops at the
  // failed read at the end of the file.
  int Run() {
    for (;;) {
      int64_t command = 0;
      if (!Read(1, &command)) return 0;
      const int done = Command(static_cast<int>(command));
      if (done != 0) return done > 0 ? 1 : 0;
    }
  }

 private:
  // Unsigned big-endian, of 1 to 4 bytes.
  bool Read(int bytes, int64_t* value) {
    unsigned char b[4];
    // The reader keeps its own offset and passes it on each read; a short read fails and leaves
    // the offset where it was.
    if (DKRead(cache_->fontFile, b, offset_, bytes) != bytes) return false;
    offset_ += bytes;
    int64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[i];
    *value = v;
    return true;
  }
  bool ReadSigned(int32_t* value) {
    int64_t v = 0;
    if (!Read(4, &v)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }

  // The character's box must lie inside the font's bitmap, below the font's top row.
  bool Start(int64_t code, int64_t back, int64_t minColumn, int64_t maxColumn, int64_t minRow, int64_t maxRow) {
    Debug("\n ** Character %c, back pointer %d", static_cast<int>(code & 0xFF), static_cast<int>(back));
    Debug("\n    Min. col (min_m) %d, Max. col (max_m) %d", static_cast<int>(minColumn), static_cast<int>(maxColumn));
    Debug("\n    Min. row (min_n) %d, Max. row (max_n) %d", static_cast<int>(minRow), static_cast<int>(maxRow));
    if (minColumn > maxColumn || minRow > maxRow) return false;
    if (maxColumn - minColumn + 1 > int64_t{8} * cache_->bytesPerRow) return false;
    // With a top row of 20 and 24 rows, box rows 20 down to -3 fit; a minimum row of -4 gives 24
    // and is refused.
    if (maxRow > cache_->topRow || cache_->topRow - minRow >= cache_->rows) return false;
    minColumn_ = minColumn;
    maxColumn_ = maxColumn;
    // Drawing begins in the top left corner of the box with a white run, since rows are then
    // walked downwards.
    m_ = minColumn;
    n_ = maxRow;
    black_ = false;
    started_ = true;
    return true;
  }

  // Runs alternate between white and black, and a run of 0 only swaps the colour. With minimum
  // column 2, a white run of 3 and then a black run of 2 set bitmap columns 3 and 4.
  bool Paint(int64_t d) {
    Debug("\n *Paint with parameter %d", static_cast<int>(d));
    if (!started_) return false;
    if (black_) {
      // The position may come to rest one past the last column, which is where a run that fills
      // the row ends.
      if (m_ + d > maxColumn_ + 1) return false;
      const int64_t row = cache_->topRow - n_;
      // NextRow does not check how far it moves down, so the row is tested here, before any pixel
      // is written.
      if (d > 0 && (row < 0 || row >= cache_->rows)) return false;
      for (int64_t i = 0; i < d; ++i) SetPixel(cache_, def_, row, m_ + i - minColumn_);
    } else if (m_ + d > maxColumn_ + 1) {
      return false;
    }
    m_ += d;
    black_ = !black_;
    return true;
  }

  bool NextRow(int64_t down, int64_t column, bool black) {
    if (!started_) return false;
    n_ -= down;
    m_ = minColumn_ + column;
    black_ = black;
    return m_ <= maxColumn_ + 1;
  }

  // 1 when the character ended, -1 when it failed, 0 to go on.
  int Command(int c) {
    int64_t d = 0;
    if (c <= 63) return Paint(c) ? 0 : -1;
    // Codes 64 to 66 are followed by a run length of 1 to 3 bytes, while the smaller codes are
    // themselves the length.
    if (c <= 66) return Read(c - 63, &d) && Paint(d) ? 0 : -1;
    switch (c) {
      case 67: {
        int32_t code, back, minColumn, maxColumn, minRow, maxRow;
        if (!ReadSigned(&code) || !ReadSigned(&back) || !ReadSigned(&minColumn) || !ReadSigned(&maxColumn) ||
            !ReadSigned(&minRow) || !ReadSigned(&maxRow))
          return -1;
        return Start(code, back, minColumn, maxColumn, minRow, maxRow) ? 0 : -1;
      }
      case 68: {
        int64_t code, dm, maxColumn, dn, maxRow;
        if (!Read(1, &code) || !Read(1, &dm) || !Read(1, &maxColumn) || !Read(1, &dn) || !Read(1, &maxRow)) return -1;
        // The short form stores each minimum as a distance below its maximum: maximum column 12
        // with distance 9 gives 3. It has no back pointer, so -1 is passed for the trace.
        return Start(code, -1, maxColumn - dm, maxColumn, maxRow - dn, maxRow) ? 0 : -1;
      }
      case 69:
        Debug("\n ** End of character");
        if (!started_) return -1;
        // The advance is the width of the box, not a value from the file: columns 3 to 12 give 10.
        def_->advanceX = static_cast<int32_t>(maxColumn_ - minColumn_ + 1);
        def_->advanceY = 0;
        // Whatever was painted for the space is wiped, but its advance stays.
        if (def_->code == 32) std::memset(def_->bitmap, 0, static_cast<size_t>(BitmapBytes(cache_)));
        return 1;
      case 70:
        Debug("\n    Moving down %d rows", 1);
        return NextRow(1, 0, false) ? 0 : -1;
      case 71:
      case 72:
      case 73:
        if (!Read(c - 70, &d)) return -1;
        Debug("\n    Moving down %d rows", static_cast<int>(d + 1));
        return NextRow(d + 1, 0, false) ? 0 : -1;
      case 239:
      case 240:
      case 241:
      case 242:
        if (!Read(c - 238, &d)) return -1;
        Debug("\n    No op for %d bytes of characters", static_cast<int>(d));
        // The bytes are stepped over without being read; a jump past the end shows up as a failure
        // at the next read.
        offset_ += d;
        return 0;
      case 243:
        return Read(4, &d) ? 0 : -1;
      case 244:
        return 0;
      default:
        if (c >= 74 && c <= 238) {
          Debug("\n    New row with column parameter %d", c - 74);
          // Code 80 moves down one row and starts black 6 columns right of the box's left edge,
          // saving a separate white run.
          return NextRow(1, c - 74, true) ? 0 : -1;
        }
        return -1;
    }
  }

  FontCache_t* cache_;
  CharDef* def_;
  int64_t offset_;
  bool started_ = false;
  bool black_ = false;
  int64_t minColumn_ = 0;
  int64_t maxColumn_ = 0;
  int64_t m_ = 0;
  int64_t n_ = 0;
};

}  // namespace

FontCache_t::FontCache_t() {
  // A position of -1 marks a character the font file does not hold; ReadCharFromFontFile refuses
  // it.
  for (int64_t& position : filePositions) position = -1;
}

// Definitions come from calloc and the name from strdup, hence free. The source font, font file
// and static table are not released here.
FontCache_t::~FontCache_t() {
  for (CharDef*& def : characters) {
    std::free(def);
    def = nullptr;
  }
  std::free(fontName);
}

// Definitions already cached are not rebuilt, so set the source before the first request.
void FontCache_t::SetSourceFont(FontCache_t* source, double newScale, double newAngle, const double map[6]) {
  sourceFont = source;
  scale = newScale;
  angle = newAngle;
  for (int i = 0; i < 6; ++i) affine[i] = map[i];
}

void FontCache_t::SetFontFile(FILE* file, const int64_t positions[256], int newTopRow) {
  fontFile = file;
  for (int i = 0; i < 256; ++i) filePositions[i] = positions[i];
  topRow = newTopRow;
}

int64_t FontCache_t::GetCharDefSize() const {
  const int64_t bytes = BitmapBytes(this);
  // The 16 bytes on top of the bitmap leave room for the fields ahead of it and for the spare
  // bytes that GenerateStaticCharDef's last word may reach.
  return bytes == 0 ? 0 : bytes + 16;
}

void FontCache_t::TransformPoint(const double m[6], double x, double y, double* tx, double* ty) {
  *tx = m[0] * x + m[1] * y + m[2];
  *ty = m[3] * x + m[4] * y + m[5];
}

FontCache_t* CreateStaticFontCache(const char* fontName, const int32_t size[6], const int32_t* table) {
  auto* cache = new FontCache_t;
  cache->fontName = fontName ? strdup(fontName) : nullptr;
  cache->kept[0] = size[0];
  cache->kept[1] = size[1];
  cache->xOrigin = size[2];
  cache->yOrigin = size[3];
  cache->bytesPerRow = size[4];
  cache->rows = size[5];
  // The table is kept by pointer, not copied, so it must outlive the cache.
  cache->staticTable = table;
  return cache;
}

CharDef* GetCharDef(FontCache_t* cache, int code) {
  if (!cache || code < -128 || code > 255) return nullptr;
  // Characters held in a signed char arrive negative; -1 becomes 255.
  if (code < 0) code += 256;
  if (cache->characters[code]) return cache->characters[code];
  const int64_t size = cache->GetCharDefSize();
  if (size == 0) return nullptr;
  // The generators only set bits, or write whole words, so the block must start zeroed.
  auto* def = static_cast<CharDef*>(std::calloc(1, static_cast<size_t>(size)));
  if (!def) return nullptr;
  def->code = code;
  int ok = 0;
  // The static table takes precedence over a source font, and that over a font file; a failure
  // does not fall through to the next.
  if (cache->staticTable)
    ok = GenerateStaticCharDef(cache, def);
  else if (cache->sourceFont)
    ok = GenerateDerivedCharDef(cache, def);
  else if (cache->fontFile)
    ok = ReadCharFromFontFile(cache, def);
  // A partly painted definition is dropped and null is stored, so the next request for the code
  // tries again.
  if (!ok) {
    std::free(def);
    def = nullptr;
  }
  cache->characters[code] = def;
  return def;
}

int GenerateStaticCharDef(FontCache_t* cache, CharDef* def) {
  Debug(" <GenerateStaticCharDef> ");
  const int64_t bytes = BitmapBytes(cache);
  // A record is code, two advances, word count and then the words, so a count of 6 steps 10
  // entries on. Code 0 ends the table, so character 0 cannot be found in it.
  for (const int32_t* record = cache->staticTable; record && record[0] != 0; record += 4 + record[3]) {
    // A negative count would walk the table backwards.
    if (record[3] < 0) return 0;
    if (record[0] != def->code) continue;
    // The words cover the bitmap rounded up to whole words, which the block's 4 spare bytes hold.
    if (record[3] > (bytes + 3) / 4) return 0;
    Debug(" <Success> ");
    def->advanceX = record[1];
    def->advanceY = record[2];
    for (int32_t w = 0; w < record[3]; ++w) {
      const auto v = static_cast<uint32_t>(record[4 + w]);
      unsigned char* out = def->bitmap + 4 * w;
      // Each word is unpacked highest byte first, which puts its top bit at the left whatever the
      // byte order of the machine.
      out[0] = static_cast<unsigned char>(v >> 24);
      out[1] = static_cast<unsigned char>(v >> 16);
      out[2] = static_cast<unsigned char>(v >> 8);
      out[3] = static_cast<unsigned char>(v);
    }
    return 1;
  }
  return 0;
}

int GenerateDerivedCharDef(FontCache_t* cache, CharDef* def) {
  Debug(" <GenerateDerivedCharDef> ");
  FontCache_t* source = cache->sourceFont;
  // The source makes and caches its own definition, and may itself be derived. A chain of sources
  // must not lead back to this font, or the calls would never end.
  const CharDef* from = source ? GetCharDef(source, def->code) : nullptr;
  if (!from) return 0;
  const int64_t sourceColumns = int64_t{8} * source->bytesPerRow;
  for (int64_t r = 0; r < cache->rows; ++r) {
    for (int64_t c = 0; c < int64_t{8} * cache->bytesPerRow; ++c) {
      // The source pixel that holds the mapped centre.
      double x, y;
      // The map leads from this font to the source, so each target pixel looks up its own value
      // and enlarging leaves no holes. With a factor of 0.5, column 3 maps 3.5 to 1.75, source
      // column 1.
      FontCache_t::TransformPoint(cache->affine, c + 0.5, r + 0.5, &x, &y);
      const int64_t sc = PixelIndex(x);
      const int64_t sr = PixelIndex(y);
      if (sc < 0 || sr < 0 || sc >= sourceColumns || sr >= source->rows) continue;
      if (from->bitmap[sr * source->bytesPerRow + sc / 8] & (0x80 >> (sc % 8))) SetPixel(cache, def, r, c);
    }
  }
  Debug(" <Success> ");
  const double a = cache->angle;
  const double s = cache->scale;
  // The advance is turned by the angle, in radians, and scaled, without using the affine map; the
  // two must therefore describe the same transformation. At angle 0 and scale 2, (10, 0) becomes
  // (20, 0).
  def->advanceX = Truncated(std::cos(a) * from->advanceX * s - s * std::sin(a) * from->advanceY);
  def->advanceY = Truncated((std::cos(a) * from->advanceY + std::sin(a) * from->advanceX) * s);
  return 1;
}

int ReadCharFromFontFile(FontCache_t* cache, CharDef* def) {
  if (!cache->fontFile || def->code < 0 || def->code > 255) return 0;
  const int64_t position = cache->filePositions[def->code];
  if (position < 0) return 0;
  return GFReader(cache, def, position).Run();
}
