// The map-file library's statuses and last-error record, its zeroed and
// tracked memory blocks, and its files addressed in 16-bit words.
#include "base/gdbfrmts/mavro/gdabase.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdamap.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "platform/memory/readable.h"

namespace {

// Gives the map-file library its status reporting, zeroed memory, per-map block lists and
// word-addressed file access. Failures go through the gdaRaise functions, which reset one shared
// record, append arguments to it and hand the code back, so a caller can return the result
// directly; gdaFormatError later turns the record into text. Calls into the disk layer run inside
// GdaDiskStep, which turns a trapped failure into a plain false. Tracked blocks hang on a circular
// list whose head belongs to a map, so gdaTrackFreeAll can release what was never freed singly.
// Files must exist before gdaFileOpen, and their length in words is kept in the handle as writes
// extend it.
const char* const kGdaErrorNames[] = {"gdaNoErr",
                                      "gdaOpenErr",
                                      "gdaCloseErr",
                                      "gdaFileNotExistErr",
                                      "gdaNameErr",
                                      "gdaReadErr",
                                      "gdaReadPastEndErr",
                                      "gdaSegTypeErr",
                                      "gdaSegPtrErr",
                                      "gdaMemAllocErr",
                                      "gdaNoSuchObjectErr",
                                      "gdaExitScan",
                                      "gdaNotImplementedErr",
                                      "gdaParamErr",
                                      "gdaCantGetEOFErr",
                                      "gdaBadFileLengthErr",
                                      "gdaNotOpenForWriteErr",
                                      "gdaCantSeekToAddressErr",
                                      "gdaWriteErr",
                                      "gdaBadAddInfoErr",
                                      "gdaUnknownAddInfoRecTypeErr",
                                      "gdaBadAddInfoLengthErr",
                                      "gdaBufferTooSmallErr",
                                      "gdaBadRasterDataErr",
                                      "gdaGeneralErr",
                                      "gdaFileAlreadyExistsErr",
                                      "gdaCreateErr",
                                      "gdaInconsistentErr",
                                      "gdaMemCorruptErr",
                                      "gdaDuplicateNameErr",
                                      "gdaInvalidStructErr",
                                      "gdaObjectAllocErr",
                                      "gdaObjectExistErr",
                                      "gdaNotEnoughDataErr",
                                      "gdaBadPixelValueErr",
                                      "gdaSequenceErr",
                                      "gdaCantOpenTempFileErr",
                                      "gdaRasterSizeErr",
                                      "gdaRasterOpenErr",
                                      "gdaUnsupportedConversionErr",
                                      "gdaLastError"};

// The position in the table is the object kind, so the order must follow GdaObjectKind. The size
// is tied to gdaKindCount, which is also the bound gdaKindName checks.
const char* const kGdaKindNames[gdaKindCount] = {
    "CLUT",          "TLUT",        "Line Index",   "Text Index",      "Point Index",     "View",
    "DBView",        "DBRecord",    "VecLevel",     "Polygon Cover",   "Reference Cover", "Surface Cover",
    "Polygon Table", "Point Table", "Vector Table", "Table Attribute", "Table Record",    "Unknown"};

// Null until gdaErrorStateInit succeeds. The raisers still answer their codes without it; only the
// details are lost.
GdaErrorRecord* gdaLastErrorRecord = nullptr;

// Appends a text to the record's text area, cut to the room left: the
// argument points at it. False when no byte is left for it.
bool GdaKeepArgText(GdaErrorRecord* r, const char* text) {
  // Texts are packed end to end with their terminators. In an empty record "ab" goes to offset 0
  // and moves textUsed to 3, so the next text starts at offset 3.
  const int room = GDA_ERROR_TEXT - r->textUsed;
  if (room <= 0) return false;
  GdaErrorArg& a = r->args[r->argCount];
  // An offset is kept instead of a pointer, so the argument fits the same 32-bit field that
  // numbers use.
  a.value = r->textUsed;
  str_Copy(r->text + r->textUsed, text ? text : "", static_cast<size_t>(room));
  // The length is measured on the stored copy, not on the source, because the copy may have been
  // cut to the room left.
  r->textUsed = static_cast<int16_t>(r->textUsed + std::strlen(r->text + r->textUsed) + 1);
  return true;
}

// Differs from the tag of ordinary blocks, so gdaTrackFree refuses the list head.
const uint32_t kTrackHeadTag = 0x73656E74u;  // 'sent'

// Steps back from the data to the header in front of it. Nothing is checked here: the pointer must
// be one that gdaTrackAlloc handed out.
TrackdBlkHeader* GdaBlockHeader(void* p) { return static_cast<TrackdBlkHeader*>(p) - 1; }

// Runs a step of the disk file layer in a trap of its own, so that a
// failure comes back as a status here even inside a caller's trap.
template <class F>
bool GdaDiskStep(F&& step) {
  // A step that fails may leave its captured result unset, so callers give that variable a failing
  // value before the call.
  return IMPTrapHere(step) != 0;
}

}  // namespace

// ---- statuses and the last-error record ----

const char* gdaErrorName(int code) {
  // The name table ends at code 40, so the table layer's codes 41 to 44 answer "#illegal!" as
  // negative codes do.
  if (code < 0 || code > gdaLastError) return "#illegal!";
  return kGdaErrorNames[code];
}

const char* gdaKindName(int kind) { return kind >= 0 && kind < gdaKindCount ? kGdaKindNames[kind] : nullptr; }

// Hands out the live record, not a copy: the next raise overwrites it, and gdaErrorStateFree
// leaves the pointer dangling.
const GdaErrorRecord* gdaErrorState() { return gdaLastErrorRecord; }

void gdaErrorStateInit() {
  // A second call keeps the existing record and its contents.
  if (gdaLastErrorRecord) return;
  void* p = nullptr;
  if (!mem_Alloc(&p, sizeof(GdaErrorRecord))) return;
  std::memset(p, 0, sizeof(GdaErrorRecord));
  gdaLastErrorRecord = static_cast<GdaErrorRecord*>(p);
}

void gdaErrorStateFree() {
  void* p = gdaLastErrorRecord;
  mem_Free(&p);
  gdaLastErrorRecord = nullptr;
}

// Starts a new report: arguments of the previous error are dropped, not added to. The text area is
// wiped as well, so a text passed to a raiser must not point into the record itself.
int gdaSetError(int code) {
  if (GdaErrorRecord* r = gdaLastErrorRecord) {
    r->code = code;
    r->argCount = 0;
    r->textUsed = 0;
    std::memset(r->text, 0, sizeof r->text);
  }
  return code;
}

// Clearing goes the same way as raising, so the old arguments and texts disappear along with the
// code.
int gdaClearError() { return gdaSetError(gdaNoErr); }

void gdaAddErrorArg(int kind, int32_t value) {
  GdaErrorRecord* r = gdaLastErrorRecord;
  // Each overload accepts only the kinds it can store, and a mismatched kind adds nothing. The
  // limit is tested before the slot is touched, so a seventeenth argument is dropped silently.
  if (!r || r->argCount >= GDA_ERROR_ARGS || (kind != gdaArgShort && kind != gdaArgLong && kind != gdaArgKind)) return;
  // Short arguments are narrowed on storing, so 70000 given as gdaArgShort is kept as 4464.
  r->args[r->argCount] = GdaErrorArg{kind, kind == gdaArgShort ? static_cast<int16_t>(value) : value};
  ++r->argCount;
}

void gdaAddErrorArg(int kind, const char* text) {
  GdaErrorRecord* r = gdaLastErrorRecord;
  if (!r || r->argCount >= GDA_ERROR_ARGS || kind != gdaArgText) return;
  r->args[r->argCount].kind = kind;
  // The count moves only when the text was kept. Otherwise the half-filled slot stays outside the
  // list and the next argument reuses it.
  if (GdaKeepArgText(r, text)) ++r->argCount;
}

void gdaAddErrorArg(int kind, double value) {
  GdaErrorRecord* r = gdaLastErrorRecord;
  if (!r || r->argCount >= GDA_ERROR_ARGS || kind != gdaArgReal) return;
  char text[64];
  // Reals are kept as printed text, because the value field holds only 32 bits: 0.5 is stored as
  // "0.500000". Very large values are cut to 63 characters.
  std::snprintf(text, sizeof text, "%f", value);
  r->args[r->argCount].kind = kind;
  if (GdaKeepArgText(r, text)) ++r->argCount;
}

// Builds the report from the current record. After gdaRaiseLong2(gdaReadPastEndErr, 10, 4) the
// text is " { 6, gdaReadPastEndErr, 10, 4 }"; texts and reals appear in double quotes.
void gdaFormatError(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  const GdaErrorRecord* r = gdaLastErrorRecord;
  if (!r) return;
  sbuf_t b;
  sbuf_Init(&b, buffer, size);
  sbuf_Add(&b, " { ");
  sbuf_AddLong(&b, r->code);
  sbuf_Add(&b, ", ");
  sbuf_Add(&b, gdaErrorName(r->code));
  for (int i = 0; i < r->argCount && i < GDA_ERROR_ARGS; ++i) {
    const GdaErrorArg& a = r->args[i];
    sbuf_Add(&b, ", ");
    switch (a.kind) {
      case gdaArgShort:
        sbuf_AddInt(&b, static_cast<int16_t>(a.value));
        break;
      case gdaArgLong:
        sbuf_AddLong(&b, a.value);
        break;
      case gdaArgKind:
        // An object kind outside the name table leaves its separator with nothing after it.
        if (const char* name = gdaKindName(a.value)) sbuf_Add(&b, name);
        break;
      default:
        // The offset is checked before use, so a damaged argument cannot lead outside the text
        // area.
        if (a.value >= 0 && a.value < GDA_ERROR_TEXT) {
          sbuf_Add(&b, "\"");
          // The area keeps every text ended, the last one at its last byte.
          sbuf_Add(&b, r->text + a.value);
          sbuf_Add(&b, "\"");
        }
        break;
    }
  }
  sbuf_Add(&b, " }");
}

int gdaRaise(int code) { return gdaSetError(code); }

int gdaRaiseText(int code, const char* text) {
  gdaSetError(code);
  gdaAddErrorArg(gdaArgText, text);
  return code;
}

int gdaRaiseLong(int code, int32_t value) {
  gdaSetError(code);
  gdaAddErrorArg(gdaArgLong, value);
  return code;
}

int gdaRaiseLong2(int code, int32_t first, int32_t second) {
  // Builds on the one-argument raiser, which resets the record; calling it after the other
  // argument was added would erase that argument.
  gdaRaiseLong(code, first);
  gdaAddErrorArg(gdaArgLong, second);
  return code;
}

int gdaRaiseShortLong(int code, int16_t first, int32_t second) {
  gdaSetError(code);
  gdaAddErrorArg(gdaArgShort, static_cast<int32_t>(first));
  gdaAddErrorArg(gdaArgLong, second);
  return code;
}

int gdaRaiseTextLong2(int code, const char* text, int32_t first, int32_t second) {
  gdaRaiseText(code, text);
  gdaAddErrorArg(gdaArgLong, first);
  gdaAddErrorArg(gdaArgLong, second);
  return code;
}

int gdaRaiseKind(int code, int kind) {
  gdaSetError(code);
  gdaAddErrorArg(gdaArgKind, static_cast<int32_t>(kind));
  return code;
}

// The kind is printed by name, so a missing view 3 reads " { 10, gdaNoSuchObjectErr, View, 3 }".
int gdaRaiseKindLong(int code, int kind, int32_t number) {
  gdaRaiseKind(code, kind);
  gdaAddErrorArg(gdaArgLong, number);
  return code;
}

int gdaRaiseKindText(int code, int kind, const char* text) {
  gdaRaiseKind(code, kind);
  gdaAddErrorArg(gdaArgText, text);
  return code;
}

// ---- memory ----

int gdaAlloc(void** p, size_t bytes) {
  *p = nullptr;
  // Sizes are held to what a signed 32-bit number can express, since the error argument and the
  // block lengths are of that type. On failure the pointer stays null and the size asked for,
  // capped at INT32_MAX, goes into the record.
  if (bytes > static_cast<size_t>(INT32_MAX) || !mem_Alloc(p, bytes))
    return gdaRaiseLong(gdaMemAllocErr, static_cast<int32_t>(bytes > INT32_MAX ? INT32_MAX : bytes));
  // Callers rely on the zeros: a new GdaFile starts with a null path, which gdaStrDup then takes
  // as the old text to free.
  std::memset(*p, 0, bytes);
  return gdaNoErr;
}

int gdaAllocWords(void** p, size_t words) {
  // Tested before doubling, so the product cannot wrap. The largest count that passes is
  // 1073741823 words.
  if (words > static_cast<size_t>(INT32_MAX) / 2) {
    *p = nullptr;
    return gdaRaiseLong(gdaMemAllocErr, INT32_MAX);
  }
  return gdaAlloc(p, words * 2);
}

// Replaces an owned string. The old one is released before the new text is read, so the text must
// not lie inside it, and the pointer must be null or owned on entry. A null text gives an empty
// string, not a null pointer.
int gdaStrDup(char** p, const char* text) {
  void* old = *p;
  mem_Free(&old);
  *p = nullptr;
  const size_t length = std::strlen(text ? text : "");
  void* copy = nullptr;
  if (length + 1 > static_cast<size_t>(INT32_MAX) || !mem_Alloc(&copy, length + 1))
    return gdaRaiseLong(gdaMemAllocErr, static_cast<int32_t>(length + 1 > INT32_MAX ? INT32_MAX : length + 1));
  std::memcpy(copy, text ? text : "", length + 1);
  *p = static_cast<char*>(copy);
  return gdaNoErr;
}

int gdaFree(void** p) {
  mem_Free(p);
  return gdaNoErr;
}

// Only the status is kept. The last-error record still describes whichever step raised last, so
// the two can differ after a run with several failures.
void gdaKeepFirst(int status, int* first) {
  if (*first == gdaNoErr) *first = status;
}

// ---- tracked blocks ----

int gdaTrackInit(TrackdBlkHeader** head) {
  void* p = nullptr;
  *head = nullptr;
  if (int status = gdaAlloc(&p, sizeof(TrackdBlkHeader))) return status;
  TrackdBlkHeader* h = static_cast<TrackdBlkHeader*>(p);
  // An empty list is a head linked to itself. Adding and removing blocks therefore needs no tests
  // for null neighbours.
  h->next = h->previous = h;
  h->length = 0;
  h->tag = static_cast<int32_t>(kTrackHeadTag);
  *head = h;
  return gdaNoErr;
}

int gdaTrackFree(void** p) {
  const uint32_t kTrackTag = static_cast<uint32_t>(gdaTag("tblk"));
  // Freeing a null pointer is a success, so cleanup code may call this for blocks it never
  // allocated.
  if (!*p) return gdaNoErr;
  TrackdBlkHeader* b = GdaBlockHeader(*p);
  // A wrong tag means the header was overwritten or the pointer is not a tracked block. Its links
  // cannot be relied on then, so nothing is unlinked or freed and the caller's pointer stays as it
  // was.
  if (static_cast<uint32_t>(b->tag) != kTrackTag) return gdaRaise(gdaMemCorruptErr);
  // The tag is dropped before the memory goes back, so the old header no longer reads as a live
  // block.
  b->tag = 0;
  b->previous->next = b->next;
  b->next->previous = b->previous;
  void* block = b;
  mem_Free(&block);
  *p = nullptr;
  return gdaNoErr;
}

int gdaTrackAlloc(MapRecord* map, int32_t bytes, void** p) {
  *p = nullptr;
  if (!map || !map->blocks || bytes < 0) return gdaRaise(gdaParamErr);
  // The data area is rounded up to a multiple of four while the header keeps the size asked for: 5
  // bytes reserve 8, and gdaTrackLength answers 5.
  const size_t data = (static_cast<size_t>(bytes) + 3) / 4 * 4;
  void* block = nullptr;
  if (int status = gdaAlloc(&block, sizeof(TrackdBlkHeader) + data)) return status;
  TrackdBlkHeader* b = static_cast<TrackdBlkHeader*>(block);
  TrackdBlkHeader* head = map->blocks;
  // The block joins at the tail, between the last block and the head. The old tail must be linked
  // forward before head->previous is overwritten, because that field is the only way to reach it.
  b->next = head;
  b->previous = head->previous;
  head->previous->next = b;
  head->previous = b;
  b->length = bytes;
  b->tag = gdaTag("tblk");
  *p = b + 1;
  return gdaNoErr;
}

int gdaTrackResize(MapRecord* map, int32_t bytes, void** p) {
  void* fresh = nullptr;
  // The new block is obtained first, so when memory runs out the old block and the caller's
  // pointer are still good. A null pointer on entry makes this a plain allocation.
  if (int status = gdaTrackAlloc(map, bytes, &fresh)) return status;
  if (*p) {
    const int32_t old = gdaTrackLength(*p);
    // Only the shorter length is copied. Growing from 6 to 10 bytes copies 6 and leaves the rest
    // zero; shrinking from 10 to 6 drops the last 4.
    std::memcpy(fresh, *p, static_cast<size_t>(old < bytes ? old : bytes));
    if (int status = gdaTrackFree(p)) {
      // The old block could not be released, so the new one is given back and the caller keeps the
      // pointer it came with.
      gdaTrackFree(&fresh);
      return status;
    }
  }
  *p = fresh;
  return gdaNoErr;
}

int32_t gdaTrackLength(const void* p) { return p ? GdaBlockHeader(const_cast<void*>(p))->length : 0; }

void gdaTrackFreeAll(TrackdBlkHeader** head) {
  TrackdBlkHeader* h = *head;
  if (!h) return;
  // Takes blocks off the tail until the head is linked to itself again, then frees the head.
  // Pointers callers still hold into these blocks are dangling afterwards.
  while (h->previous != h) {
    TrackdBlkHeader* last = h->previous;
    last->previous->next = h;
    h->previous = last->previous;
    last->tag = 0;
    void* block = last;
    mem_Free(&block);
  }
  void* block = h;
  mem_Free(&block);
  *head = nullptr;
}

// ---- word files ----

const char* gdaFullPath(const char* path) {
  // One buffer serves every call, so a result needed past the next call must be copied, as
  // gdaFileOpen does.
  static char full[261];
  if (!path || !*path) return nullptr;
  char given[261];
  if (std::strlen(path) > 260) return nullptr;
  // The path is copied before the shared buffer is written, so an earlier result may be passed
  // back in.
  str_Copy(given, path, sizeof given);
  for (char* c = given; *c; ++c)
    if (*c == '\\') *c = '/';
  if (given[0] == '/') {
    str_Copy(full, given, sizeof full);
    return full;
  }
  char cwd[261];
  if (!getcwd(cwd, sizeof cwd)) return nullptr;
  // A relative path is joined to the working directory as it stands: "data\a" under "/work"
  // becomes "/work/data/a". Dots are not resolved, and a result longer than 260 characters is
  // refused.
  const int n = std::snprintf(full, sizeof full, "%s/%s", cwd, given);
  if (n < 0 || n > 260) return nullptr;
  return full;
}

int gdaFileOpen(const char* path, int flags, GdaFile** file) {
  *file = nullptr;
  const char* full = gdaFullPath(path);
  if (!full) return gdaRaiseLong(gdaMemAllocErr, 0);
  if (!DKCheck(full)) return gdaRaiseText(gdaFileNotExistErr, full);
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(GdaFile))) return status;
  GdaFile* f = static_cast<GdaFile*>(p);
  // The handle needs its own copy, because the full path sits in the shared buffer of gdaFullPath
  // and closing may have to delete the file by name.
  if (int status = gdaStrDup(&f->path, full)) {
    gdaFree(&p);
    return status;
  }
  f->flags = flags;
  // Read-only mode is used just when reading is asked for without writing; other combinations open
  // for update.
  const char* mode = (flags & (GDA_FILE_READ | GDA_FILE_WRITE)) == GDA_FILE_READ ? "rbu" : "r+bu";
  if (!GdaDiskStep([&] { f->stream = DKOpen(f->path, GDB_FORMAT_PLAIN_FILE, mode); }) || !f->stream) {
    // Raised while the path still exists, because the record copies the text and the next lines
    // free it.
    const int status = gdaRaiseText(gdaOpenErr, f->path);
    void* name = f->path;
    mem_Free(&name);
    gdaFree(&p);
    return status;
  }
  int64_t bytes = -1;
  int status = gdaNoErr;
  // The length must be a whole number of words: 1024 bytes give a size of 512, and 1023 bytes are
  // refused.
  if (!GdaDiskStep([&] { bytes = DKSize(f->path); })) status = gdaRaise(gdaCantGetEOFErr);
  // An unknown length (-1) is odd too.
  else if (bytes < 0 || bytes % 2 != 0)
    status = gdaRaiseLong(gdaBadFileLengthErr, static_cast<int32_t>(bytes));
  if (status) {
    // A file that is refused here must stay on disk, so the removal flag is taken off before the
    // shared close routine runs.
    f->flags &= ~GDA_FILE_REMOVE;
    gdaFileClose(f);
    return status;
  }
  f->size = bytes / 2;
  *file = f;
  return gdaNoErr;
}

int gdaFileCreate(const char* path) {
  const char* full = gdaFullPath(path);
  if (!full) return gdaRaiseLong(gdaMemAllocErr, 0);
  // Tested first because opening with a "w" mode empties an existing file. The new file is closed
  // again at once; the caller opens it with gdaFileOpen.
  if (DKCheck(full)) return gdaRaiseText(gdaFileAlreadyExistsErr, full);
  FILE* stream = nullptr;
  if (!GdaDiskStep([&] { stream = DKOpen(full, GDB_FORMAT_PLAIN_FILE, "wbu"); }) || !stream)
    return gdaRaiseText(gdaCreateErr, full);
  GdaDiskStep([&] { DKClose(stream); });
  return gdaNoErr;
}

// Ends the handle whatever happens: failures of closing or deleting are not reported, and the
// handle is freed in either case. The stream is closed before the file is deleted, and the path is
// freed only after that.
int gdaFileClose(GdaFile* file) {
  if (!file) return gdaNoErr;
  if (file->stream) GdaDiskStep([&] { DKClose(file->stream); });
  if ((file->flags & GDA_FILE_REMOVE) && file->path) GdaDiskStep([&] { DKDelete(file->path); });
  void* name = file->path;
  mem_Free(&name);
  void* p = file;
  mem_Free(&p);
  return gdaNoErr;
}

int gdaFileRead(GdaFile* file, int32_t address, int32_t words, void* buffer) {
  if (words < 0) return gdaRaise(gdaParamErr);
  if (address < 1) return gdaRaiseLong(gdaCantSeekToAddressErr, address);
  if (words == 0) return gdaNoErr;
  // Address 1 is byte 0 and address 513 is byte 1024. The sum is done in 64 bits because twice a
  // large address does not fit 32. Words arrive in the file's byte order; nothing is swapped here.
  const int64_t offset = 2 * (static_cast<int64_t>(address) - 1);
  int64_t got = 0;
  if (!GdaDiskStep([&] { got = DKRead(file->stream, buffer, offset, 2 * static_cast<int64_t>(words)); }))
    return gdaRaiseLong(gdaCantSeekToAddressErr, address);
  if (got == 2 * static_cast<int64_t>(words)) return gdaNoErr;
  // Short of the end a short read is the disk's fault, past it the caller's.
  if (offset + got < 2 * file->size) return gdaRaise(gdaReadErr);
  // With a size of 512 words, reading 5 words at 510 starts at byte 1018 and gets 6 of 10 bytes.
  // That reaches byte 1024, the end, so the address and count are reported as a read past the end.
  return gdaRaiseLong2(gdaReadPastEndErr, address, words);
}

int gdaFileWrite(GdaFile* file, int32_t address, int32_t words, const void* buffer) {
  if (!(file->flags & GDA_FILE_WRITE)) return gdaRaise(gdaNotOpenForWriteErr);
  if (words < 0) return gdaRaise(gdaParamErr);
  if (address < 1) return gdaRaiseLong(gdaCantSeekToAddressErr, address);
  if (words == 0) return gdaNoErr;
  const int64_t offset = 2 * (static_cast<int64_t>(address) - 1);
  int64_t put = 0;
  if (!GdaDiskStep([&] { put = DKWrite(file->stream, buffer, offset, 2 * static_cast<int64_t>(words)); }) ||
      put != 2 * static_cast<int64_t>(words))
    return gdaRaiseLong(gdaWriteErr, address);
  const int64_t end = static_cast<int64_t>(address) - 1 + words;
  // Only a complete write that reaches past the end moves the size: 4 words at 513 make it 516.
  // Rewriting inside the file leaves it alone.
  if (end > file->size) file->size = end;
  return gdaNoErr;
}

int gdaFilePad(GdaFile* file, int64_t words) {
  static const uint16_t zeros[256] = {};
  // Appends zeros until the file has the wanted length, and never shortens it. Each write moves
  // file->size, which drives the loop: from 0 to 600 words it writes 256, 256 and 88.
  while (file->size < words) {
    const int64_t piece = words - file->size < 256 ? words - file->size : 256;
    // Addresses are signed 32-bit words, so a file whose next address would not fit can grow no
    // further.
    if (file->size + 1 > INT32_MAX) return gdaRaiseLong(gdaWriteErr, INT32_MAX);
    if (int status = gdaFileWrite(file, static_cast<int32_t>(file->size + 1), static_cast<int32_t>(piece), zeros))
      return status;
  }
  return gdaNoErr;
}

int gdaFileSync(GdaFile* file) {
  GdaDiskStep([&] { DKSync(file->stream); });
  return gdaNoErr;
}

int64_t gdaFileSize(const GdaFile* file) { return file ? file->size : 0; }

// A missing file counts as deleted, and so does a path that cannot be formed. A failed deletion is
// not reported either.
int gdaFileDelete(const char* path) {
  const char* full = gdaFullPath(path);
  if (full && DKCheck(full)) GdaDiskStep([&] { DKDelete(full); });
  return gdaNoErr;
}

int gdaOpenTemp(GdaFile** file) {
  return gdaFileOpen("tempfile.tmp", GDA_FILE_READ | GDA_FILE_WRITE | GDA_FILE_REMOVE, file);
}

int gdaScratchOpen(FILE** scratch) {
  *scratch = nullptr;
  if (!GdaDiskStep([&] { *scratch = DKTmpfile(); }) || !*scratch) {
    *scratch = nullptr;
    return gdaRaise(gdaCantOpenTempFileErr);
  }
  return gdaNoErr;
}

int gdaScratchWrite(FILE* scratch, int64_t offset, const void* bytes, int64_t count) {
  int64_t put = 0;
  // The error argument is the offset in words counted from 0, unlike the 1-based addresses of the
  // word files.
  if (!GdaDiskStep([&] { put = DKWrite(scratch, bytes, offset, count); }) || put != count)
    return gdaRaiseLong(gdaWriteErr, static_cast<int32_t>(offset / 2));
  return gdaNoErr;
}

int64_t gdaScratchRead(FILE* scratch, int64_t offset, void* bytes, int64_t count) {
  int64_t got = 0;
  // No error is raised here: a failed read answers 0 bytes, so the caller must compare the answer
  // with the count it wanted.
  if (!GdaDiskStep([&] { got = DKRead(scratch, bytes, offset, count); })) return 0;
  return got < 0 ? 0 : got;
}

void gdaScratchClose(FILE** scratch) {
  if (!*scratch) return;
  FILE* fp = *scratch;
  GdaDiskStep([&] { DKClose(fp); });
  *scratch = nullptr;
}

// ---- small helpers ----

int gdaFlagTest(uint32_t flags, int bit) { return bit >= 0 && bit < 32 && (flags >> bit) & 1u; }

void gdaFlagSet(uint32_t* flags, int bit) {
  // A bit outside 0 to 31 changes nothing, and gdaFlagTest answers 0 for it; shifting a 32-bit
  // value that far would be undefined.
  if (bit >= 0 && bit < 32) *flags |= 1u << bit;
}

void gdaFlagClear(uint32_t* flags, int bit) {
  if (bit >= 0 && bit < 32) *flags &= ~(1u << bit);
}

int16_t gdaTypeAbs(int16_t word) {
  if (word >= 0) return word;
  // The most negative value has no positive counterpart in 16 bits, so it becomes 32767; -13
  // simply becomes 13.
  return word == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-word);
}

int32_t gdaTag(const char* text) {
  uint32_t tag = 0;
  // The first character ends up in the highest byte, so "tblk" gives 0x74626C6B. A null text gives
  // four blanks.
  for (int i = 0; i < 4; ++i) tag = tag << 8 | static_cast<uint8_t>(text && text[i] ? text[i] : ' ');
  return static_cast<int32_t>(tag);
}

// Odd counts round up, so 5 bytes take 3 words. The addition is done in 64 bits so that INT32_MAX
// does not overflow.
int32_t gdaWordsForBytes(int32_t bytes) { return static_cast<int32_t>((static_cast<int64_t>(bytes) + 1) / 2); }

void gdaDateText(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // When the text does not fit, strftime answers 0 and leaves the buffer undefined, so it is made
  // an empty string.
  if (std::strftime(buffer, static_cast<size_t>(size), "%d-%b-%Y", &local) == 0) buffer[0] = 0;
}

int gdaIsReadable(const void* pointer, size_t bytes) { return PLTIsReadableMemory(pointer, bytes); }

int32_t gdaPeekInt32(const void* p) {
  int32_t v;
  // Copied byte by byte because the pointer may be unaligned. The value is taken in the machine's
  // own byte order.
  std::memcpy(&v, p, sizeof v);
  return v;
}

int16_t gdaPeekInt16(const void* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
