// The readers of the DFAD word stream: 36-bit words taken from a five-byte window, every second one shifted up by
// half a byte, and the skip over a feature's words to the next feature header (the last one rewinds the stream).
#include "base/gdbfrmts/dfad/dfadstream.h"

#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/promote.h"

namespace {

DFADFileInfo* Find(FILE* fp) { return fp && Promote(fp, &DFADFiles()) ? DFADFiles() : nullptr; }

// The next `count` bytes of the stream into window[at ...]; false when the
// file ends first.
bool ReadBytes(DFADFileInfo* r, int at, int count) {
  if (DKRead(r->handle, r->window + at, r->position, count) != count) return false;
  r->position += count;
  return true;
}

// After four bytes were read into window[1 .. 4]: the kept byte's low half
// and those bytes, moved up by four bits, make the word.
void Shift(DFADFileInfo* r, uint8_t kept) {
  uint8_t* w = r->window;
  const uint8_t in[5] = {kept, w[1], w[2], w[3], w[4]};
  for (int i = 0; i < 4; ++i) w[i] = static_cast<uint8_t>(in[i] << 4 | in[i + 1] >> 4);
  w[4] = static_cast<uint8_t>(in[4] << 4);
}

// The four bytes after a kept w4, shifted into a word (phase 0 after it).
bool ContinueWord(DFADFileInfo* r) {
  const uint8_t kept = r->window[4];
  if (!ReadBytes(r, 1, 4)) return false;
  Shift(r, kept);
  r->phase = 0;
  return true;
}

bool FreshWord(DFADFileInfo* r) {
  if (!ReadBytes(r, 0, 5)) return false;
  r->phase = 1;
  return true;
}

int ReadWord(DFADFileInfo* r) {
  if (!(r->phase == 0 ? FreshWord(r) : ContinueWord(r))) return 0;
  if (++r->wordsInBlock <= DFAD_BLOCK_WORDS) return 1;
  // The word after a block's last is not one: the next block begins after
  // it, on a byte boundary when padding fills the rest.
  const uint8_t kept = r->window[4];
  if (!ReadBytes(r, 1, 4)) return 0;
  const uint8_t* w = r->window;
  if (w[1] == 0 && w[2] == 0 && w[3] == 0 && w[4] == 0) {
    if (!FreshWord(r)) return 0;
  } else {
    Shift(r, kept);
    r->phase = 0;
  }
  r->wordsInBlock = 1;
  return 1;
}

}  // namespace

DFADFileInfo*& DFADFiles() {
  static DFADFileInfo* head = nullptr;
  return head;
}

int DFADReadWord(FILE* fp) {
  DFADFileInfo* r = Find(fp);
  return r ? ReadWord(r) : -1;
}

int DFADNextFeature(FILE* fp) {
  DFADFileInfo* r = Find(fp);
  if (!r) return -1;
  const int type = r->window[1] & 3;
  if (ReadWord(r) != 1) return -1;
  if (type == 3) {
    r->position = DFAD_STREAM_START;
    r->feature = 0;
    r->wordsInBlock = 0;
    r->phase = 0;
    return 0;
  }
  const uint8_t* w = r->window;
  const int n = type == 0 ? (w[3] * 16) % 2048 + (w[4] >> 4) : ((w[2] % 2) * 256 + w[3]) * 16 + (w[4] >> 4);
  for (int i = 0; i <= n; ++i)
    if (ReadWord(r) != 1) return -1;
  if ((w[1] & 3) == 3) return 0;
  r->feature = (w[1] >> 2) + w[0] * 64;
  return 1;
}
