// A tile: one fixed-size block of pixels of a tile layer, with its
// one-bit-per-pixel validity mask, its position in the layer's grid and the
// flags by which the tile manager decides whether it may be freed.
//
// A tile never reads or writes a data set: its layer's owner fills it when
// the layer asks for data, and writes it back (JCommitTileEvent) when a
// modified, valid tile that is still attached to its layer goes away.
//
// Sample types: 1 8-bit unsigned, 2 16-bit signed, 3 16-bit unsigned,
// 4 32-bit real, 10 bit (most significant bit first, lines run on without
// padding). Pixel (x, y) has the index x + y * tile width.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnundo.h"

class TYRNMask;
class TYRNTileLayer;
class TransparencyNoDataValueIF;
class XOMRect;

// Bytes of a width x height block of the sample type; -1 for an unknown
// type, a negative size or a size that does not fit 64 bits.
ZYQ_API int64_t TYRNSampleBufferSize(int dataType, int64_t width, int64_t height);

// Converts count samples from one type to another by the library's one
// conversion table: values out of the target's range are clamped (NaN gives
// 0), reals are truncated toward zero, anything non-zero (and not NaN)
// becomes a set bit, and a set bit becomes 1. Bit buffers are read and
// written from bit 0 on. 0 (nothing written) for an unknown type.
int TYRNConvertSamples(const void* source, int sourceType, void* target, int targetType, int64_t count);

// Stores one value at a sample index with the clamping of the table (bit
// data: non-zero and not NaN sets the bit).
ZYQ_API void TYRNStoreSample(void* buffer, int dataType, int64_t index, double value);

// The sample at an index; for bit data the bit's weight within its byte
// (128 for the first pixel of a byte down to 1) or 0; 0.0 for an unknown
// type.
ZYQ_API double TYRNFetchSample(const void* buffer, int dataType, int64_t index);

// Writes a tile's object name, "TYRNTile" with its column and row
// ("TYRNTile3_12"), into text, which holds at least 32 bytes.
void TYRNFormatTileName(char* text, int column, int row);

class ZYQ_API TYRNTile : public TYRNUndo {
 public:
  // Tiles are made by the tile manager for a layer position.
  TYRNTile(TYRNTileLayer* layer, const char* name, int column, int row);
  ~TYRNTile() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTile"; }
  // Writes a modified tile back while it is still whole, before its mask
  // and the rest of its tree go.
  void DestroyRespond() override;
  void UndoMark() override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  // Makes this a fresh tile of another position or layer.
  void Reinitialize(TYRNTileLayer* layer, const char* name, int column, int row);

  // Clearing detaches the tile from its layer's grid; it stays queued in
  // the tile manager until freed.
  void SetValid(int flag);
  // The rectangle is in tile pixels; null means the tile's origin pixel.
  void SetModified(int flag, const XOMRect* rect);
  int IncLockCount() { return ++lockCount; }
  int DecLockCount() { return --lockCount; }
  int GetLockCount() const { return lockCount; }
  int IsModified() const { return modified; }
  int IsValid() const { return valid; }
  int IsReferenced() const { return referenced; }
  void SetReferenced(int flag) { referenced = flag; }
  int IsLockedIfModified() const;

  TYRNTileLayer* GetTileLayerRef() const { return layer; }
  int GetDataType() const { return dataType; }
  TransparencyNoDataValueIF* GetBGValue2() const { return background; }
  double GetFailedValue() const { return failedValue; }
  int64_t GetMemSize() const { return memSize; }
  TYRNMask* GetMaskRef() const { return mask; }
  int GetCol() const { return column; }
  int GetRow() const { return row; }
  int GetXSize() const { return xSize; }
  int GetYSize() const { return ySize; }
  int GetXOff() const { return column * xSize; }
  int GetYOff() const { return row * ySize; }
  // A new rectangle (the caller deletes it) of the tile in layer pixels.
  XOMRect* GetTileRect() const;
  // Identifies this tile object for as long as the process runs, so that
  // holders of a tile pointer can tell it from a later tile at the same
  // address.
  uint64_t GetSerial() const { return serial; }

  // ---- pixels ----
  // The live buffer; marks the tile referenced.
  unsigned char* GetDataRef() {
    referenced = 1;
    return Buffer();
  }
  // The live buffer for a filler that is about to store every byte of it:
  // what a new or reused buffer held is not cleared first. Marks the tile
  // referenced.
  unsigned char* GetDataRefToOverwrite() {
    referenced = 1;
    pendingFill = -1;
    return data;
  }
  // A new heap buffer (the caller frees it) of every pixel in the sample
  // type; 0 gives a byte copy. Null for an unknown type.
  void* GetData(int sampleType);
  // Stores the source (0: the tile's own form), then marks the tile valid
  // and modified; an unknown type stores nothing.
  void SetData(const void* source, int setMask, int sampleType);
  double GetValue(int index, int* validity);
  double GetValue(int x, int y, int* validity);
  void SetValue(int x, int y, double value);
  void SetValue(int index, double value);
  // keep 0: every pixel first counts as holding data. Then pixels that the
  // background interface calls transparent are cleared.
  void SetMaskByBGValue(int keep);

 private:
  friend class TYRNTileLayer;
  friend class TYRNDiscardedTilesQueue;
  friend class TYRNRasterLayer;

  void TakeLayerProperties(TYRNTileLayer* layer, int column, int row);
  void FillWithInitializeValue();
  // A buffer of memSize bytes (null when there is none), to be cleared to
  // InitialByte() when first used.
  void TakeNewBuffer();
  // The byte every sample of a new tile starts as.
  int InitialByte() const;
  // The buffer, with what a new or reused buffer held replaced first (by
  // the byte a new tile starts with).
  unsigned char* Buffer() {
    if (pendingFill >= 0) ClearReusedBuffer();
    return data;
  }
  void ClearReusedBuffer();
  // Sends the write-back when it is due and leaves the layer's grid; once.
  void Retire();
  // Clears the layer's grid slot when it still holds this tile.
  void LeaveGrid();

  TYRNTileLayer* layer = nullptr;
  TYRNMask* mask = nullptr;
  unsigned char* data = nullptr;
  int column = 0;
  int row = 0;
  int xSize = 0;
  int ySize = 0;
  int dataType = 0;
  int64_t memSize = 0;
  TransparencyNoDataValueIF* background = nullptr;
  double failedValue = 0;
  int valid = 0;
  int modified = 0;
  int referenced = 0;
  int lockCount = 0;
  int retired = 0;
  // A new or reused buffer still holds whatever was in that memory: the
  // byte every sample must start as (0, or the layer's initialize value
  // when the buffer was taken), or -1 when the buffer is this tile's own.
  int pendingFill = -1;
  uint64_t serial;
};
