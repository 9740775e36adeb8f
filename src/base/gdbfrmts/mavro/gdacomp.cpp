// Component files of a map: their names, the common header block that says
// their kind and byte order, and the cursor that reads and writes numbers in
// that order.
#include "base/gdbfrmts/mavro/gdacomp.h"

#include <cctype>
#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"

namespace {

struct MavroKindInfo {
  const char* extension;
  int16_t magic;
};

// Rows are indexed by component kind, so their order must match GdaComponentKind; 0, 5 and 6 have
// no enumerator and hold fillers.
const MavroKindInfo kMavroKinds[gdaCompKinds] = {{".zer", 0},    {".hdr", 1}, {".vfl", 1001}, {".rfl", 2001},
                                                 {".dfl", 3000}, {".zer", 0}, {".zer", 0},    {".tbl", 5001}};

// The common header's fields into the first 26 words of the block.
void MavroPutCommon(MavroFile* f) {
  GdaCursor c = gdaCursor(f->header.buf, f->swap);
  gdaPutShort(&c, f->magic);
  gdaPutShort(&c, 0);
  gdaPutShort(&c, 256);
  gdaPutLong(&c, -1);
  gdaPutShort(&c, f->headerWord);
  gdaPutShort(&c, 2);
  gdaPutShort(&c, 2);
  gdaPutShort(&c, 1);
  gdaPutShort(&c, f->kind);
  gdaPutShort(&c, f->openState);
  gdaPutLong(&c, f->firstFree);
  gdaPutText(&c, f->created, 12);
  gdaPutText(&c, f->lastWritten, 12);
  gdaPutShort(&c, f->writeCount);
}

void MavroFreeObject(MavroFile* f) {
  void* p = f;
  mem_Free(&p);
}

}  // namespace

const char* MavroFileExtension(int kind) {
  return kind >= 0 && kind < gdaCompKinds ? kMavroKinds[kind].extension : ".zer";
}

int16_t MavroFileMagic(int kind) { return kind >= 0 && kind < gdaCompKinds ? kMavroKinds[kind].magic : 0; }

void MavroFileName(const char* base, int kind, char* name, int size) {
  char built[260];
  str_Copy(built, base ? base : "", sizeof built);
  size_t end = std::strlen(built);
  // The search runs backwards and stops at the first slash, so a dot in a directory name is kept:
  // for a raster, "maps.old/town" becomes "maps.old/town.rfl" and "town.hdr" becomes "town.rfl".
  for (size_t i = end; i > 0; --i) {
    const char c = built[i - 1];
    if (c == '.') {
      end = i - 1;
      break;
    }
    if (c == '/' || c == '\\') break;
  }
  built[end] = 0;
  str_Cat(built, MavroFileExtension(kind), sizeof built);
  str_Copy(name, built, static_cast<size_t>(size));
}

// On success the caller owns the object and ends it with MavroFileClose; on failure *file stays
// null. The header exists only in memory until the first flush.
int MavroFileCreate(const char* base, int kind, int swap, MavroFile** file) {
  *file = nullptr;
  if (kind < 0 || kind >= gdaCompKinds) return gdaRaise(gdaParamErr);
  char name[260];
  MavroFileName(base, kind, name, sizeof name);
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(MavroFile))) return status;
  MavroFile* f = static_cast<MavroFile*>(p);
  f->flags = GDA_FILE_READ | GDA_FILE_WRITE;
  f->swap = swap ? 1 : 0;
  f->magic = MavroFileMagic(kind);
  f->headerWord = 1;
  f->kind = static_cast<int16_t>(kind);
  f->openState = 0;
  // Addresses count words from 1, so the first 256 words stay reserved for the header and data
  // begins at 257.
  f->firstFree = GDA_FIRST_DATA;
  gdaDateText(f->created, sizeof f->created);
  str_Copy(f->lastWritten, f->created, sizeof f->lastWritten);
  f->writeCount = 1;
  int status = gdaFileCreate(name);
  if (!status) status = gdaFileOpen(name, f->flags, &f->file);
  if (status) {
    MavroFreeObject(f);
    return status;
  }
  MavroPutCommon(f);
  *file = f;
  return gdaNoErr;
}

int MavroFileOpen(const char* base, int kind, int flags, MavroFile** file) {
  *file = nullptr;
  char name[260];
  MavroFileName(base, kind, name, sizeof name);
  // Maps written where names ignore case may carry their extensions in
  // capitals ("MAP.HDR", "MAP.VFL"): those serve when the usual is absent.
  const char* full = gdaFullPath(name);
  if (full && !DKCheck(full)) {
    char upper[260];
    str_Copy(upper, name, sizeof upper);
    // The built name ends with the kind's extension, so this is the position of its dot. Only the
    // extension is capitalised; the base keeps the case it was given.
    const size_t dot = std::strlen(upper) - std::strlen(MavroFileExtension(kind));
    for (char* c = upper + dot; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    const char* fullUpper = gdaFullPath(upper);
    if (fullUpper && DKCheck(fullUpper)) str_Copy(name, upper, sizeof name);
  }
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(MavroFile))) return status;
  MavroFile* f = static_cast<MavroFile*>(p);
  f->flags = flags & (GDA_FILE_READ | GDA_FILE_WRITE);
  int status = gdaFileOpen(name, f->flags, &f->file);
  if (!status) status = gdaFileRead(f->file, 1, GDA_HEADER_WORDS, f->header.buf);
  if (!status) {
    // The magic word reveals the byte order. For a vector file, 1001 is hex 03E9: bytes E9 03 mean
    // least significant first, 03 E9 mean most significant first.
    const uint8_t* b = f->header.buf;
    const int16_t little = static_cast<int16_t>(b[0] | b[1] << 8);
    const int16_t big = static_cast<int16_t>(b[0] << 8 | b[1]);
    const int16_t magic = MavroFileMagic(kind);
    if (little == magic)
      f->swap = 0;
    else if (big == magic)
      f->swap = 1;
    else
      // Reported as it reads in the order other than the host's.
      status = gdaRaiseShortLong(gdaSegTypeErr, big, 1);
  }
  if (!status) {
    GdaCursor c = gdaCursor(f->header.buf, f->swap);
    f->magic = gdaGetShort(&c);
    gdaSkipWords(&c, 4);
    f->headerWord = gdaGetShort(&c);
    gdaSkipWords(&c, 3);
    f->kind = gdaGetShort(&c);
    f->openState = gdaGetShort(&c);
    f->firstFree = gdaGetLong(&c);
    gdaGetText(&c, 12, f->created);
    gdaGetText(&c, 12, f->lastWritten);
    f->writeCount = gdaGetShort(&c);
    // The stored kind must agree with the one asked for, even when the magic word has already
    // matched.
    if (f->kind != kind) status = gdaRaiseText(gdaInconsistentErr, f->file->path);
    // Segments are appended at the first free word: one inside the header
    // region or past the end of the file would overwrite or leave holes.
    else if (f->firstFree < GDA_FIRST_DATA || f->firstFree > gdaFileSize(f->file) + 1)
      status = gdaRaiseTextLong2(gdaInconsistentErr, f->file->path, f->firstFree,
                                 static_cast<int32_t>(gdaFileSize(f->file)));
  }
  if (!status && (f->flags & GDA_FILE_WRITE)) {
    // The common words go back just as they were read, so a file that cannot be written fails here
    // and not at a later flush. The new date and count set below reach the disk with
    // MavroFileFlush.
    status = gdaFileWrite(f->file, 1, GDA_KIND_HEADER, f->header.buf);
    gdaDateText(f->lastWritten, sizeof f->lastWritten);
    ++f->writeCount;
    f->openState = 0;
  }
  if (status) {
    gdaFileClose(f->file);
    MavroFreeObject(f);
    return status;
  }
  *file = f;
  return gdaNoErr;
}

// Does nothing, and reports success, for a null or read-only file. The header is written after the
// marker and before the sync, and a failed step skips those behind it.
int MavroFileFlush(MavroFile* f) {
  if (!f || !(f->flags & GDA_FILE_WRITE)) return gdaNoErr;
  // The marker word makes the file reach as far as firstFree even if reserved words before it were
  // not written, which the range check in MavroFileOpen needs. firstFree does not move past it, so
  // the next reserved block overwrites it. Both bytes are equal, so byte order does not matter.
  uint8_t marker[2] = {0xFF, 0xFF};
  int status = gdaFileWrite(f->file, f->firstFree, 1, marker);
  if (status) return status;
  f->openState = -1;
  MavroPutCommon(f);
  status = gdaFileWrite(f->file, 1, GDA_HEADER_WORDS, f->header.buf);
  if (status) return status;
  return gdaFileSync(f->file);
}

// The object is freed even when the flush fails, so the pointer must not be used again whatever
// status comes back.
int MavroFileClose(MavroFile* f) {
  if (!f) return gdaNoErr;
  const int status = MavroFileFlush(f);
  gdaFileClose(f->file);
  MavroFreeObject(f);
  return status;
}

int MavroFileRead(MavroFile* f, int32_t address, int32_t words, void* buffer) {
  return gdaFileRead(f->file, address, words, buffer);
}

int MavroFileWrite(MavroFile* f, int32_t address, int32_t words, const void* buffer) {
  return gdaFileWrite(f->file, address, words, buffer);
}

// Hands out space by moving firstFree in memory; nothing is written, and the caller must fill the
// words. With firstFree 257, reserving 10 words answers 257 and leaves 267.
int MavroFileReserve(MavroFile* f, int32_t words, int32_t* address) {
  // The sum is formed in 64 bits, so a request that would carry the address past the 32-bit range
  // is refused before it can overflow.
  if (words < 0 || static_cast<int64_t>(f->firstFree) + words > INT32_MAX) return gdaRaise(gdaParamErr);
  *address = f->firstFree;
  f->firstFree += words;
  return gdaNoErr;
}

// Points into the file's own header buffer, at byte 52. Changes made through it are written by the
// next flush, and the pointer dies with the file object.
uint8_t* MavroFileKindHeader(MavroFile* f) { return f->header.buf + 2 * GDA_KIND_HEADER; }

int64_t MavroFileSize(const MavroFile* f) { return f ? gdaFileSize(f->file) : 0; }

int MavroFileDelete(const char* base, int kind) {
  char name[260];
  MavroFileName(base, kind, name, sizeof name);
  return gdaFileDelete(name);
}

int MavroFileRename(const char* fromBase, const char* toBase, int kind) {
  char from[260];
  char to[260];
  MavroFileName(fromBase, kind, from, sizeof from);
  MavroFileName(toBase, kind, to, sizeof to);
  // An existing target is refused, not replaced.
  if (!DKCheck(from) || DKCheck(to)) return gdaRaise(gdaGeneralErr);
  // A failure raised inside the rename is caught here and turned into a status code like the
  // others.
  if (!IMPTrapHere([&] { DKRename(from, to); })) return gdaRaise(gdaGeneralErr);
  return gdaNoErr;
}

// ---- byte-order cursor ----

GdaCursor gdaCursor(void* buffer, int swap) { return GdaCursor{static_cast<uint8_t*>(buffer), swap ? 1 : 0}; }

// The value is assembled from single bytes, so neither the host's byte order nor the buffer's
// alignment matters. Unsigned shifts keep a set top bit from overflowing.
int32_t gdaGetLong(GdaCursor* c) {
  const uint8_t* b = c->at;
  c->at += 4;
  const uint32_t v = c->swap ? uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]
                             : uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
  return static_cast<int32_t>(v);
}

int16_t gdaGetShort(GdaCursor* c) {
  const uint8_t* b = c->at;
  c->at += 2;
  return static_cast<int16_t>(c->swap ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
}

void gdaPutLong(GdaCursor* c, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  uint8_t* b = c->at;
  // Byte i of the value, counted from the least significant, goes to place i, or to 3 - i when the
  // most significant comes first.
  for (int i = 0; i < 4; ++i) b[c->swap ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
  c->at += 4;
}

void gdaPutShort(GdaCursor* c, int16_t value) {
  const uint16_t v = static_cast<uint16_t>(value);
  c->at[c->swap ? 1 : 0] = static_cast<uint8_t>(v);
  c->at[c->swap ? 0 : 1] = static_cast<uint8_t>(v >> 8);
  c->at += 2;
}

void gdaPutZeros(GdaCursor* c, int words) {
  if (words <= 0) return;
  std::memset(c->at, 0, 2 * static_cast<size_t>(words));
  c->at += 2 * static_cast<size_t>(words);
}

void gdaSkipWords(GdaCursor* c, int words) { c->at += 2 * static_cast<ptrdiff_t>(words); }

void gdaPutByte(GdaCursor* c, uint8_t value) { *c->at++ = value; }

void gdaGetText(GdaCursor* c, int n, char* text) {
  if (n < 0) n = 0;
  std::memcpy(text, c->at, static_cast<size_t>(n));
  text[n] = 0;
  c->at += n;
  str_Trim(text);
  // What the blanks left behind is cleared, so that the field compares as
  // the text it holds.
  const size_t length = std::strlen(text);
  std::memset(text + length, 0, static_cast<size_t>(n) + 1 - length);
}

void gdaPutText(GdaCursor* c, const char* text, int n) {
  if (n <= 0) return;
  // Longer text is cut at n and a null text becomes all blanks. No ending zero is stored, so the
  // field takes exactly n bytes.
  const size_t length = text ? strnlen(text, static_cast<size_t>(n)) : 0;
  if (length) std::memcpy(c->at, text, length);
  std::memset(c->at + length, ' ', static_cast<size_t>(n) - length);
  c->at += n;
}

void gdaPutBytes(GdaCursor* c, const void* bytes, int n) {
  if (n <= 0) return;
  std::memcpy(c->at, bytes, static_cast<size_t>(n));
  c->at += n;
}

void gdaGetLongs(GdaCursor* c, int n, int32_t* values) {
  for (int i = 0; i < n; ++i) values[i] = gdaGetLong(c);
}

void gdaPutLongs(GdaCursor* c, int n, const int32_t* values) {
  for (int i = 0; i < n; ++i) gdaPutLong(c, values[i]);
}

void gdaGetWordTriple(GdaCursor* c, int32_t* combined, int16_t* third) {
  // The low word comes first in either byte order, unlike in gdaGetLong, which takes the high word
  // first when swap is set. Words 1, 2 give 1 + 2 x 65536 = 131073. Unsigned halves keep the low
  // one from spreading its sign over the high one.
  const uint16_t first = static_cast<uint16_t>(gdaGetShort(c));
  const uint16_t second = static_cast<uint16_t>(gdaGetShort(c));
  *combined = static_cast<int32_t>(uint32_t{first} | uint32_t{second} << 16);
  *third = gdaGetShort(c);
}
