// Numbered tape units for task programs in other languages.
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/low/tape/tape.h"

namespace {

// Handles of the open units; a free unit holds null.
std::vector<void*> gUnits;

// Longest name a unit is opened with.
constexpr int kNameLength = 64;

// Unit numbers index gUnits directly, so a null address, a number outside the table and a closed
// unit all give null.
void* UnitHandle(const int* unit) {
  if (!unit || *unit < 0 || *unit >= static_cast<int>(gUnits.size())) return nullptr;
  return gUnits[static_cast<size_t>(*unit)];
}

// TAPE_ELSEWHERE sets no position bit. A tape at its beginning with an error set gives 0x100 |
// 0xF000 = 0xF100.
int StatusBits(const TapeStatusBlock& s) {
  int bits = 0;
  if (s.position == TAPE_AT_EOT) bits |= 0x200;
  if (s.position == TAPE_AT_BOT) bits |= 0x100;
  if (s.position == TAPE_AT_FILEMARK) bits |= 0x80;
  if (s.error) bits |= 0xF000;
  if (s.state == 0) bits |= 0x400;
  return bits;
}

// The status block is dropped here, so a task has to ask mtstat_ how the operation went.
void Control(int* unit, int operation, int count) {
  void* handle = UnitHandle(unit);
  if (!handle) return;
  TapeStatusBlock status;
  TapeControl(&status, handle, operation, count);
}

}  // namespace

extern "C" {

void mtopen_(int* unit, const char* name) {
  if (!IMPInitialized) IMPInit("noname", 0, 0, nullptr);
  size_t slot = 0;
  while (slot < gUnits.size() && gUnits[slot]) ++slot;
  HeapText text(GetFORTRANStringEx(name, kNameLength, " ", 1));
  // Reading and writing is tried first; only when that gives no handle is the tape opened again
  // for reading alone.
  void* handle = IMPWithoutFatal([&] { return TapeOpen(text.get(), "r+"); });
  if (!handle) {
    IMPFatalScope fatal(1);
    handle = TapeOpen(text.get(), "r");
  }
  if (!handle) {
    if (unit) *unit = -1;
    return;
  }
  // The table grows only after a successful open, so a failed one leaves it unchanged. Slots
  // emptied by mtclos_ are reused first.
  if (slot == gUnits.size()) gUnits.push_back(nullptr);
  gUnits[slot] = handle;
  if (unit) *unit = static_cast<int>(slot);
}

void mtclos_(int* unit) {
  void* handle = UnitHandle(unit);
  if (!handle) return;
  // A non-null handle proves that unit is a valid address and index. The slot is free from here
  // on, and a later mtopen_ may give out the same number.
  gUnits[static_cast<size_t>(*unit)] = nullptr;
  TapeClose(handle);
}

int mtread_(int* unit, void* buffer, int* size) {
  void* handle = UnitHandle(unit);
  return handle && size ? TapeRead(handle, buffer, *size, nullptr) : -1;
}

int mtwrit_(int* unit, const void* buffer, int* count) {
  void* handle = UnitHandle(unit);
  return handle && count ? TapeWrite(handle, buffer, *count) : -1;
}

// The sign gives the direction: -2 goes back over two filemarks, 2 goes forward over two.
void mtspf_(int* unit, int* n) {
  if (!n) return;
  if (*n < 0)
    Control(unit, TAPE_BSF, -*n);
  else
    Control(unit, TAPE_FSF, *n);
}

void mtskip_(int* unit, int* n) {
  if (!n) return;
  if (*n < 0)
    Control(unit, TAPE_BSR, -*n);
  else
    Control(unit, TAPE_FSR, *n);
}

void mteof_(int* unit) { Control(unit, TAPE_EOF, 1); }

void mtrwd_(int* unit) { Control(unit, TAPE_REW, 1); }

// A unit that is not open has kind -1 and so reports 3, like the remote kinds.
void mttype_(int* unit, int* type) {
  if (!type) return;
  int kind = TapeKind(UnitHandle(unit));
  *type = kind == TAPE_DRIVE ? 1 : (kind == TAPE_FILE || kind == TAPE_RAW) ? 2 : 3;
}

void mtstat_(int* unit, int* status, int* count) {
  void* handle = UnitHandle(unit);
  TapeEntry* entry = TapeFind(handle);
  if (!entry) {
    if (status) *status = 0xF000;
    if (count) *count = -1;
    return;
  }
  TapeStatusBlock own, report;
  // This snapshot is taken before TAPE_NOP runs, and count is answered from it; the status word
  // joins the bits of both blocks.
  TapeStatus(&own, entry);
  TapeControl(&report, handle, TAPE_NOP, 1);
  if (status) *status = StatusBits(own) | StatusBits(report);
  if (count) *count = own.lastCount;
}

}  // extern "C"
