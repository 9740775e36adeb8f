// The mask's members: bits allocated only once the mask is mixed, whole and single-pixel changes, ranges, copies,
// and undo records that keep the bits only when needed.

#include "base/render/objects/tyrnmask.h"

#include <cstdlib>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"

// The undo record: the marks, and the bits only in the mixed state.
struct TYRNMask::State {
  int allSet;
  int allClear;
  // Stays 0 when no bits are kept. UndoMemUsed and UndoMemFreed are both given this number, so it
  // must not change during the record's life.
  int64_t byteSize;
  unsigned char* bits;
};

namespace {

unsigned char* AllocateBytes(int64_t count) {
  // Asks for at least one byte, so that a null result can only mean that memory ran out.
  void* p = std::malloc(count > 0 ? static_cast<size_t>(count) : 1);
  if (!p) IMPError(-1, IMP_ERROR, "%s", NLSLookup("@TYRNMaskOutOfMemory:Not enough memory for the bits of a mask."));
  return static_cast<unsigned char*>(p);
}

}  // namespace

TYRNMask::TYRNMask(TYRNObject* parent, const char* name, int xSize, int ySize)
    : TYRNUndo(parent, name), xSize(xSize), ySize(ySize) {
  mcRegisterTYRNClass("TYRNMask", "TYRNUndo", nullptr);
}

TYRNMask::~TYRNMask() {
  CleanupUndoStack();
  std::free(bits);
}

void TYRNMask::EnsureBits() {
  if (bits) return;
  const int64_t count = BitCount() > 0 ? BitCount() : 0;
  // Rounds up to whole bytes: a 10 by 3 mask has 30 bits and gets (30 + 7) / 8 = 4 bytes.
  const int64_t size = (count + 7) / 8;
  bits = AllocateBytes(size);
  byteSize = size;
  // In the mixed state the content is not defined; zeros keep it
  // reproducible.
  std::memset(bits, allSet ? 0xFF : 0, static_cast<size_t>(size));
}

void TYRNMask::Resize(int newXSize, int newYSize) {
  if (newXSize == xSize && newYSize == ySize) return;
  std::free(bits);
  bits = nullptr;
  byteSize = 0;
  xSize = newXSize;
  ySize = newYSize;
  // The marks are reset before EnsureBits, which chooses its fill from allSet. Earlier pixels are
  // not carried over to the new size.
  allClear = 1;
  allSet = 0;
  EnsureBits();
}

void TYRNMask::ClearAll() {
  // An existing bitmap is kept in step with the mark, since a later Set changes one bit and relies
  // on the others being right.
  if (bits) std::memset(bits, 0, static_cast<size_t>(byteSize));
  allClear = 1;
  allSet = 0;
}

void TYRNMask::SetAll() {
  if (bits) std::memset(bits, 0xFF, static_cast<size_t>(byteSize));
  allClear = 0;
  allSet = 1;
}

void TYRNMask::CopyMask(const TYRNMask* other) {
  if (!other || other == this) return;
  allSet = other->allSet;
  allClear = other->allClear;
  if (!other->bits) return;
  EnsureBits();
  // Copies no more than the smaller bitmap holds, which keeps the copy inside both buffers.
  const int64_t n = byteSize < other->byteSize ? byteSize : other->byteSize;
  std::memcpy(bits, other->bits, static_cast<size_t>(n));
}

// The product is formed in 64 bits to avoid int overflow. With xSize 10, pixel (3, 2) is bit 23,
// the lowest bit of byte 2.
void TYRNMask::Clear(int x, int y) { Clear(static_cast<unsigned>(x + static_cast<int64_t>(y) * xSize)); }

void TYRNMask::Clear(unsigned n) {
  if (allClear) return;
  // Must come before allSet is dropped: a new bitmap is filled with ones only while that mark
  // stands, and otherwise every other pixel would turn clear too.
  EnsureBits();
  allSet = 0;
  ClearBit(n);
}

void TYRNMask::Set(int x, int y) { Set(static_cast<unsigned>(x + static_cast<int64_t>(y) * xSize)); }

// Does nothing, and allocates nothing, when all pixels are set already. Setting the last clear
// pixel does not raise allSet.
void TYRNMask::Set(unsigned n) {
  if (allSet) return;
  EnsureBits();
  allClear = 0;
  SetBit(n);
}

void TYRNMask::ClearRange(long start, long count) {
  if (count <= 0 || allClear) return;
  EnsureBits();
  allSet = 0;
  const int64_t end = static_cast<int64_t>(start) + count;
  if (count < 8) {
    for (int64_t n = start; n < end; ++n) ClearBit(n);
    return;
  }
  // Whole bytes are cleared at once and the ends bit by bit. For start 5 and count 20, end is 25:
  // bytes 1 and 2 are cleared whole, bits 5 to 7 by the first loop and bit 24 by the last.
  const int64_t firstWhole = (static_cast<int64_t>(start) + 7) / 8;
  const int64_t endWhole = end / 8;
  if (endWhole > firstWhole) std::memset(bits + firstWhole, 0, static_cast<size_t>(endWhole - firstWhole));
  // The partial bytes at either end, bit by bit.
  if (start % 8 != 0 || endWhole <= firstWhole) {
    const int64_t stop = (static_cast<int64_t>(start) / 8 + 1) * 8;
    for (int64_t n = start; n < stop && n < end; ++n) ClearBit(n);
  }
  if (end % 8 != 0)
    for (int64_t n = (end - 1) / 8 * 8; n < end; ++n)
      if (n >= start) ClearBit(n);
}

int TYRNMask::IsSet(int x, int y) const { return IsSet(static_cast<unsigned>(x + static_cast<int64_t>(y) * xSize)); }

int TYRNMask::IsSet(unsigned n) const {
  // The marks decide before the bits are looked at, so edits made through GetBitmapRef count only
  // after SetNotAllClearAndNotAllSet.
  if (allSet) return 1;
  if (allClear) return 0;
  return bits ? TestBit(n) : 0;
}

// The mask keeps ownership, and the pointer is valid only until Resize reallocates or the mask is
// destroyed.
unsigned char* TYRNMask::GetBitmapRef() {
  EnsureBits();
  return bits;
}

void TYRNMask::SetNotAllClearAndNotAllSet() {
  // The bits become the truth, so they must exist with the content the
  // marks stood for.
  EnsureBits();
  allClear = 0;
  allSet = 0;
}

// ---- undo ----

void* TYRNMask::SaveState() {
  State* state = static_cast<State*>(std::malloc(sizeof(State)));
  if (!state) return nullptr;
  state->allSet = allSet;
  state->allClear = allClear;
  state->byteSize = 0;
  state->bits = nullptr;
  // With either mark set, the mark alone describes the mask, so the record needs no copy of the
  // bits.
  if (!allSet && !allClear && bits) {
    state->bits = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(byteSize > 0 ? byteSize : 1)));
    if (!state->bits) {
      std::free(state);
      return nullptr;
    }
    std::memcpy(state->bits, bits, static_cast<size_t>(byteSize));
    state->byteSize = byteSize;
  }
  UndoMemUsed(state->byteSize);
  return state;
}

void* TYRNMask::RestoreState(void* saved, int, int keepCurrent) {
  void* current = nullptr;
  if (keepCurrent) {
    // Taken before the marks and bits change, so that the caller receives the state being
    // replaced.
    current = SaveState();
    TYRNUndo::Set(current);
  }
  if (State* state = static_cast<State*>(saved)) {
    allSet = state->allSet;
    allClear = state->allClear;
    if (!allSet && !allClear) {
      EnsureBits();
      const int64_t n = byteSize < state->byteSize ? byteSize : state->byteSize;
      if (state->bits) std::memcpy(bits, state->bits, static_cast<size_t>(n));
    }
    // Frees the record, so the caller must not use it again.
    DestroyState(state, 0);
  }
  return current;
}

void TYRNMask::DestroyState(void* saved, int) {
  State* state = static_cast<State*>(saved);
  if (!state) return;
  UndoMemFreed(state->byteSize);
  std::free(state->bits);
  std::free(state);
}

void TYRNMask::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "(nXSize=%d, nYSize=%d, nSize=%lld, bAllSet=%d,bAllClear=%d)\n", xSize, ySize,
               static_cast<long long>(byteSize), allSet, allClear);
  if (bits)
    for (int64_t i = 0; i < byteSize; ++i) std::fprintf(file, "%x ", bits[i]);
}
