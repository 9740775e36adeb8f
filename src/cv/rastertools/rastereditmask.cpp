// The tile writer that keeps the touched tiles locked, and the edit mask's marking and applying of one value.
#include "cv/rastertools/rastereditmask.h"

#include <cstring>

#include "base/low/nls.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "gearkit/compat.h"

// Marks pixels in a rectangle and writes one value into the marked ones of a tile layer. The mask
// keeps one bit a pixel, row after row, highest bit first. Apply turns each marked pixel into a
// tile position and an offset in that tile, and gets the tile from the writer. The writer
// remembers every answer of the layer, so the locks last until its destructor gives them back.
RasterTileWriter::RasterTileWriter(TYRNTileLayer* layer) : layer(layer) {}

RasterTileWriter::~RasterTileWriter() {
  // One lock goes back for each held tile, matching its single fetch; null entries are passed
  // over.
  for (auto& entry : held)
    if (entry.second && entry.second->GetLockCount() > 0) entry.second->DecLockCount();
}

TYRNTile* RasterTileWriter::Tile(int column, int row) {
  const auto key = std::make_pair(column, row);
  auto it = held.find(key);
  if (it != held.end()) return it->second;
  ++fetches;
  TYRNTile* tile = layer ? layer->GetTileRef(column, row, 1) : nullptr;
  // A null answer is kept too, so a position without a tile is asked for only once.
  held[key] = tile;
  return tile;
}

RasterEditMask::RasterEditMask(const XOMRect& rect) : rect(rect) {
  const int64_t count = rect.width > 0 && rect.height > 0 ? int64_t{rect.width} * rect.height : 0;
  bits.assign(static_cast<size_t>(count / 8 + 1), 0);
}

void RasterEditMask::Clear() { std::fill(bits.begin(), bits.end(), 0); }

void RasterEditMask::Set(int column, int row) {
  if (column < 0 || row < 0 || column >= rect.width || row >= rect.height) return;
  // In a rectangle 10 wide, column 3 of row 2 is n = 23: byte 2, mask 0x80 >> 7 = 0x01. IsSet must
  // count the same way.
  const int64_t n = int64_t{row} * rect.width + column;
  bits[static_cast<size_t>(n / 8)] |= static_cast<uint8_t>(0x80u >> (n % 8));
}

int RasterEditMask::IsSet(int column, int row) const {
  if (column < 0 || row < 0 || column >= rect.width || row >= rect.height) return 0;
  const int64_t n = int64_t{row} * rect.width + column;
  return (bits[static_cast<size_t>(n / 8)] & (0x80u >> (n % 8))) != 0;
}

int RasterEditMask::Apply(RasterTileWriter* writer, double value) {
  TYRNTileLayer* layer = writer ? writer->GetLayer() : nullptr;
  if (!layer) return 0;
  const int type = layer->GetDataType();
  if (type != 1 && type != 2 && type != 3 && type != 4 && type != 10) {
    // Once for the whole edit, not once for each pixel.
    PopupMessage(NLSLookup("@RasterEditMaskType:The type of layer for Set is not known.\n"), nullptr);
    return 0;
  }
  const int tileW = layer->GetTileXSize(), tileH = layer->GetTileYSize();
  if (tileW <= 0 || tileH <= 0) return 0;
  for (int row = 0; row < rect.height; ++row)
    for (int column = 0; column < rect.width; ++column) {
      if (!IsSet(column, row)) continue;
      const int x = rect.x + column, y = rect.y + row;
      // Division truncates towards zero, so without this test x = -5 would land in tile column 0.
      if (x < 0 || y < 0) continue;
      TYRNTile* tile = writer->Tile(x / tileW, y / tileH);
      unsigned char* data = tile ? tile->GetDataRef() : nullptr;
      if (!data) continue;
      // With tiles 256 by 256, x = 300 and y = 10 give tile column 1 and i = 10 * 256 + 44 = 2604.
      const int64_t i = int64_t{y % tileH} * tileW + x % tileW;
      switch (type) {
        case 1:
          data[i] = static_cast<uint8_t>(value);
          break;
        case 2: {
          const int16_t v = static_cast<int16_t>(value);
          std::memcpy(data + 2 * i, &v, 2);
          break;
        }
        case 3: {
          const uint16_t v = static_cast<uint16_t>(value);
          std::memcpy(data + 2 * i, &v, 2);
          break;
        }
        case 4: {
          const float v = static_cast<float>(value);
          std::memcpy(data + 4 * i, &v, 4);
          break;
        }
        // Only type 10 gets here, with one bit a pixel: i = 2604 is byte 325, mask 0x08.
        default:
          if (value != 0)
            data[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
          else
            data[i / 8] &= static_cast<uint8_t>(~(0x80u >> (i % 8)));
      }
      if (TYRNMask* mask = tile->GetMaskRef()) mask->Set(x % tileW, y % tileH);
      XOMRect pixel(x % tileW, y % tileH, 1, 1);
      tile->SetModified(1, &pixel);
    }
  return 1;
}
