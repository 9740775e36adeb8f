// Sample conversion, storing and fetching for every sample type, and the tile's members: its buffer taken from the
// pool, reuse in a new grid position, the valid and modified flags, pixel access, the mask from the background, undo.

#include "base/render/objects/tyrntile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnmatrix.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilebuffers.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/rect.h"

namespace {

uint64_t gNextTileSerial = 1;

// A tile's undo state: a copy of its pixel buffer.
struct TileDataState {
  unsigned char* bytes;
  int64_t size;
};

// Undo memory charged for one state: the record and the copy.
int64_t StateCost(int64_t size) { return 8 + size; }

// ---- sample conversion ----

template <class T>
T ClampTo(double v);

template <>
uint8_t ClampTo<uint8_t>(double v) {
  if (!(v > 0)) return 0;  // also NaN
  return v > 255 ? 255 : static_cast<uint8_t>(v);
}

template <>
int16_t ClampTo<int16_t>(double v) {
  if (std::isnan(v)) return 0;
  if (v < -32768) return -32768;
  return v > 32767 ? 32767 : static_cast<int16_t>(v);
}

template <>
uint16_t ClampTo<uint16_t>(double v) {
  if (!(v > 0)) return 0;
  return v > 65535 ? 65535 : static_cast<uint16_t>(v);
}

template <>
float ClampTo<float>(double v) {
  return static_cast<float>(v);
}

inline bool BitOf(const void* bits, int64_t i) {
  return (static_cast<const unsigned char*>(bits)[i >> 3] & (0x80 >> (i & 7))) != 0;
}

inline void PutBit(void* bits, int64_t i, bool on) {
  unsigned char& byte = static_cast<unsigned char*>(bits)[i >> 3];
  const unsigned char weight = static_cast<unsigned char>(0x80 >> (i & 7));
  byte = on ? (byte | weight) : (byte & ~weight);
}

inline bool NonZero(double v) { return v != 0 && !std::isnan(v); }

// Converts count samples, each read as a double by at(i), to the target
// type code.
template <class T, class Read>
int FillWith(Read at, void* target, int64_t count) {
  T* t = static_cast<T*>(target);
  for (int64_t i = 0; i < count; ++i) t[i] = ClampTo<T>(at(i));
  return 1;
}

template <class Read>
int ConvertWith(Read at, void* target, int targetType, int64_t count) {
  switch (targetType) {
    case 1:
      return FillWith<uint8_t>(at, target, count);
    case 2:
      return FillWith<int16_t>(at, target, count);
    case 3:
      return FillWith<uint16_t>(at, target, count);
    case 4:
      return FillWith<float>(at, target, count);
    case 10:
      for (int64_t i = 0; i < count; ++i) PutBit(target, i, NonZero(at(i)));
      return 1;
    default:
      return 0;
  }
}

template <class S>
int ConvertFrom(const void* source, void* target, int targetType, int64_t count) {
  const S* s = static_cast<const S*>(source);
  return ConvertWith([s](int64_t i) { return static_cast<double>(s[i]); }, target, targetType, count);
}

int ConvertFromBits(const void* bits, void* target, int targetType, int64_t count) {
  return ConvertWith([bits](int64_t i) { return BitOf(bits, i) ? 1.0 : 0.0; }, target, targetType, count);
}

// Clears the mask bit of every pixel whose sample the background calls
// transparent, from the last index down to the first.
template <class T>
void ClearTransparent(const unsigned char* data, int64_t count, TransparencyNoDataValueIF* background, TYRNMask* mask) {
  const T* s = reinterpret_cast<const T*>(data);
  for (int64_t p = count - 1; p >= 0; --p)
    if (background->IsTransparent(s[p])) mask->Clear(static_cast<unsigned>(p));
}

bool KnownType(int type) { return type == 1 || type == 2 || type == 3 || type == 4 || type == 10; }

}  // namespace

int64_t TYRNSampleBufferSize(int dataType, int64_t width, int64_t height) {
  if (width < 0 || height < 0) return -1;
  int64_t pixels = 0;
  if (__builtin_mul_overflow(width, height, &pixels)) return -1;
  int64_t bytes = 0;
  switch (dataType) {
    case 1:
      return pixels;
    case 2:
    case 3:
      return __builtin_mul_overflow(pixels, int64_t{2}, &bytes) ? -1 : bytes;
    case 4:
      return __builtin_mul_overflow(pixels, int64_t{4}, &bytes) ? -1 : bytes;
    case 10:
      return pixels / 8 + (pixels % 8 != 0);
    default:
      return -1;
  }
}

int TYRNConvertSamples(const void* source, int sourceType, void* target, int targetType, int64_t count) {
  if (!KnownType(targetType)) return 0;
  switch (sourceType) {
    case 1:
      return ConvertFrom<uint8_t>(source, target, targetType, count);
    case 2:
      return ConvertFrom<int16_t>(source, target, targetType, count);
    case 3:
      return ConvertFrom<uint16_t>(source, target, targetType, count);
    case 4:
      return ConvertFrom<float>(source, target, targetType, count);
    case 10:
      return ConvertFromBits(source, target, targetType, count);
    default:
      return 0;
  }
}

void TYRNStoreSample(void* buffer, int dataType, int64_t index, double value) {
  switch (dataType) {
    case 1:
      static_cast<uint8_t*>(buffer)[index] = ClampTo<uint8_t>(value);
      break;
    case 2:
      static_cast<int16_t*>(buffer)[index] = ClampTo<int16_t>(value);
      break;
    case 3:
      static_cast<uint16_t*>(buffer)[index] = ClampTo<uint16_t>(value);
      break;
    case 4:
      static_cast<float*>(buffer)[index] = static_cast<float>(value);
      break;
    case 10:
      PutBit(buffer, index, NonZero(value));
      break;
    default:
      break;
  }
}

double TYRNFetchSample(const void* buffer, int dataType, int64_t index) {
  switch (dataType) {
    case 1:
      return static_cast<const uint8_t*>(buffer)[index];
    case 2:
      return static_cast<const int16_t*>(buffer)[index];
    case 3:
      return static_cast<const uint16_t*>(buffer)[index];
    case 4:
      return static_cast<const float*>(buffer)[index];
    case 10:
      return static_cast<const unsigned char*>(buffer)[index >> 3] & (0x80 >> (index & 7));
    default:
      return 0.0;
  }
}

void TYRNFormatTileName(char* text, int column, int row) {
  // Made for every tile taken into use: no format parsing.
  static const char kPrefix[] = "TYRNTile";
  std::memcpy(text, kPrefix, sizeof kPrefix - 1);
  char* end = std::to_chars(text + sizeof kPrefix - 1, text + 20, column).ptr;
  *end++ = '_';
  *std::to_chars(end, text + 31, row).ptr = '\0';
}

// ---- the tile ----

TYRNTile::TYRNTile(TYRNTileLayer* tileLayer, const char* name, int tileColumn, int tileRow)
    : TYRNUndo(nullptr, name), serial(gNextTileSerial++) {
  mcRegisterTYRNClass("TYRNTile", "TYRNUndo", nullptr);
  TakeLayerProperties(tileLayer, tileColumn, tileRow);
  // A buffer that cannot be had leaves data null; the tile manager then
  // gives the tile up.
  TakeNewBuffer();
  mask = new TYRNMask(this, "Mask", xSize, ySize);
}

TYRNTile::~TYRNTile() {
  CleanupUndoStack();
  Retire();
  TYRNGiveTileBuffer(data);
}

void TYRNTile::TakeLayerProperties(TYRNTileLayer* tileLayer, int tileColumn, int tileRow) {
  layer = tileLayer;
  column = tileColumn;
  row = tileRow;
  if (layer) {
    xSize = layer->GetTileXSize();
    ySize = layer->GetTileYSize();
    dataType = layer->GetDataType();
    memSize = layer->GetTileMemSize();
    background = layer->GetTileBGValue2();
    failedValue = layer->GetTileFailedValue();
  }
  valid = modified = referenced = lockCount = 0;
}

void TYRNTile::TakeNewBuffer() {
  // Cleared (to 0, or to the layer's initialize value) only when first
  // used, as a kept buffer is: the filler of a new tile stores every byte,
  // and clearing it first would write it twice.
  data = TYRNTakeTileBuffer(memSize);
  pendingFill = InitialByte();
}

int TYRNTile::InitialByte() const {
  return layer && layer->GetInitializeTileFlag() ? layer->GetInitializeTileValue() : 0;
}

void TYRNTile::FillWithInitializeValue() {
  if (layer && layer->GetInitializeTileFlag() && data) {
    std::memset(data, layer->GetInitializeTileValue(), static_cast<size_t>(memSize));
    pendingFill = -1;
  }
}

void TYRNTile::ClearReusedBuffer() {
  if (data) std::memset(data, pendingFill, static_cast<size_t>(memSize));
  pendingFill = -1;
}

void TYRNTile::Reinitialize(TYRNTileLayer* tileLayer, const char* name, int tileColumn, int tileRow) {
  SetName(name);
  LeaveGrid();
  // The tile is another tile now: what undo kept of the old one, and
  // states that name it by its serial, must not apply to it.
  CleanupUndoStack();
  serial = gNextTileSerial++;
  const int oldX = xSize, oldY = ySize;
  const int64_t oldSize = memSize;
  TakeLayerProperties(tileLayer, tileColumn, tileRow);
  retired = 0;
  // The buffer follows the byte size, which also changes with the data
  // type at an unchanged tile size. A kept buffer starts as a new one does
  // (a tile filled only in part, at the layer's edge, must not show the
  // samples of the tile it was), but is cleared only when first used: a
  // filler that stores every byte writes it once, not twice.
  if (memSize != oldSize || !data) {
    TYRNGiveTileBuffer(data);
    TakeNewBuffer();
  } else {
    pendingFill = InitialByte();
  }
  if (xSize != oldX || ySize != oldY) {
    mask->DestroyNow();
    mask = new TYRNMask(this, "Mask", xSize, ySize);
  }
  mask->ClearAll();
}

void TYRNTile::LeaveGrid() {
  if (!layer) return;
  TYRNMatrix* grid = layer->GetTileMatrixRef();
  if (grid && grid->Get(column, row) == this) grid->Put(column, row, nullptr);
}

void TYRNTile::Retire() {
  if (retired) return;
  retired = 1;
  if (layer && modified && valid) layer->SendCommit(this);
  LeaveGrid();
  layer = nullptr;
}

void TYRNTile::DestroyRespond() {
  Retire();
  TYRNUndo::DestroyRespond();
}

void TYRNTile::SetValid(int flag) {
  if (valid == flag) return;
  valid = flag;
  if (flag) {
    if (layer) layer->allTilesInvalid = 0;
    return;
  }
  LeaveGrid();
  layer = nullptr;
}

void TYRNTile::SetModified(int flag, const XOMRect* rect) {
  modified = flag;
  if (rect)
    Debug("Marking tile %p as modified. (%d, %d), (%d, %d).\n", static_cast<void*>(this), rect->x, rect->y, rect->width,
          rect->height);
  else
    Debug("Marking tile %p as modified. \n", static_cast<void*>(this));
  if (!flag || !layer) return;
  XOMRect moved = rect ? XOMRect(rect->x + GetXOff(), rect->y + GetYOff(), rect->width, rect->height)
                       : XOMRect(GetXOff(), GetYOff(), 1, 1);
  layer->SetModified(1, &moved);
}

int TYRNTile::IsLockedIfModified() const { return layer ? layer->IsLockedIfModified() : 0; }

XOMRect* TYRNTile::GetTileRect() const { return new XOMRect(GetXOff(), GetYOff(), xSize, ySize); }

void TYRNTile::Dump(FILE* file) const {
  TYRNUndo::Dump(file);
  std::fprintf(file, "(bValid=%d, bModified=%d, bReferenced=%d, nLockCount=%d)\n", valid, modified, referenced,
               lockCount);
  if (layer)
    std::fprintf(file, "(nCol=%d, nRow=%d, TileLayer=%p/%s)\n", column, row, static_cast<void*>(layer),
                 layer->GetNameRef());
  else
    std::fprintf(file, "(nCol=%d, nRow=%d, TileLayer=(NULL))\n", column, row);
}

// ---- pixels ----

void* TYRNTile::GetData(int sampleType) {
  referenced = 1;
  if (!Buffer()) return nullptr;
  if (sampleType == 0 || sampleType == dataType) {
    void* copy = std::malloc(static_cast<size_t>(memSize));
    if (copy) std::memcpy(copy, data, static_cast<size_t>(memSize));
    return copy;
  }
  const int64_t bytes = TYRNSampleBufferSize(sampleType, xSize, ySize);
  if (bytes < 0) return nullptr;
  void* converted = std::calloc(static_cast<size_t>(bytes) + 1, 1);
  if (!converted) return nullptr;
  if (!TYRNConvertSamples(data, dataType, converted, sampleType, int64_t{xSize} * ySize)) {
    std::free(converted);
    return nullptr;
  }
  return converted;
}

void TYRNTile::SetData(const void* source, int setMask, int sampleType) {
  if (!Buffer() || !source) return;
  if (sampleType != 0 && sampleType != dataType && !KnownType(sampleType)) return;
  if (setMask) mask->SetAll();
  if (sampleType == 0 || sampleType == dataType)
    std::memcpy(data, source, static_cast<size_t>(memSize));
  else
    TYRNConvertSamples(source, sampleType, data, dataType, int64_t{xSize} * ySize);
  SetModified(1, nullptr);
  SetValid(1);
  referenced = 1;
}

double TYRNTile::GetValue(int index, int* validity) {
  if (mask->IsSet(static_cast<unsigned>(index))) {
    if (validity) *validity = 1;
    return Buffer() ? TYRNFetchSample(data, dataType, index) : 0.0;
  }
  if (validity) *validity = 0;
  return background ? background->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
}

double TYRNTile::GetValue(int x, int y, int* validity) { return GetValue(x + y * xSize, validity); }

void TYRNTile::SetValue(int x, int y, double value) {
  if (Buffer()) TYRNStoreSample(data, dataType, int64_t{x} + int64_t{y} * xSize, value);
  mask->Set(x, y);
  XOMRect pixel(x, y, 1, 1);
  SetModified(1, &pixel);
}

void TYRNTile::SetValue(int index, double value) {
  if (xSize <= 0) return;
  SetValue(index % xSize, index / xSize, value);
}

void TYRNTile::SetMaskByBGValue(int keep) {
  if (!keep) mask->SetAll();
  if (!background || !background->IsValidTransparent() || !Buffer()) return;
  const int64_t count = int64_t{xSize} * ySize;
  switch (dataType) {
    case 1:
      ClearTransparent<uint8_t>(data, count, background, mask);
      break;
    case 2:
      ClearTransparent<int16_t>(data, count, background, mask);
      break;
    case 3:
      ClearTransparent<uint16_t>(data, count, background, mask);
      break;
    case 4:
      ClearTransparent<float>(data, count, background, mask);
      break;
    default:
      break;
  }
}

// ---- undo ----

void TYRNTile::UndoMark() {
  TYRNUndo::UndoMark();
  if (IsUndoEnabled()) {
    mask->EnableUndo(1);
    mask->UndoMark();
  }
}

void* TYRNTile::SaveState() {
  UndoMemUsed(StateCost(memSize));
  TileDataState* state = new TileDataState{nullptr, memSize};
  if (Buffer() && memSize > 0) {
    // Without a copy the state restores nothing; it still carries the
    // size it was charged with.
    state->bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(memSize)));
    if (state->bytes) std::memcpy(state->bytes, data, static_cast<size_t>(memSize));
  }
  Debug("Tile saving %p\n", static_cast<void*>(this));
  return state;
}

void* TYRNTile::RestoreState(void* state, int isUndo, int keepCurrent) {
  Debug("Tile restoring %p\n", static_cast<void*>(this));
  void* saved = nullptr;
  if (keepCurrent) {
    saved = SaveState();
    Set(saved);
  }
  TileDataState* restored = static_cast<TileDataState*>(state);
  if (restored && restored->bytes && Buffer()) {
    const int64_t n = restored->size < memSize ? restored->size : memSize;
    std::memcpy(data, restored->bytes, static_cast<size_t>(n));
  }
  SetModified(1, nullptr);
  DestroyState(state, isUndo);
  return saved;
}

void TYRNTile::DestroyState(void* state, int) {
  if (!state) return;
  TileDataState* record = static_cast<TileDataState*>(state);
  UndoMemFreed(StateCost(record->size));
  Debug("Tile deletion %p\n", static_cast<void*>(this));
  std::free(record->bytes);
  delete record;
}
