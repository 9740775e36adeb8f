// Reading, appending, rewriting and deleting segments of component files,
// and the paged disk arrays over runs of elements.
#include "base/gdbfrmts/mavro/gdaseg.h"

#include <cstring>

namespace {

// Takes the type without its sign. Callers pass it through gdaTypeAbs first, because a deleted
// segment stores its type negated and would miss the range.
bool GdaLongLength(int type) { return type >= 3500 && type <= 3799; }
bool GdaFixedLength(int type) { return type >= 2200 && type <= 2499; }

// Fills the handle from a header read at its address.
void GdaSegParseHeader(SegHandle* h, const uint8_t* words) {
  // The fields are read in stored order and the type decides how wide the length is, so the type
  // has to be decoded before the link and stamp can be found.
  GdaCursor c = gdaCursor(const_cast<uint8_t*>(words), h->file->swap);
  h->type = gdaGetShort(&c);
  h->deleted = h->type < 0;
  const int type = gdaTypeAbs(h->type);
  h->level = gdaGetShort(&c);
  h->length = GdaLongLength(type) ? gdaGetLong(&c) : gdaGetShort(&c);
  // For types 2200 to 2499 the stored length is read just to move the cursor on; the handle gets
  // 32 words, header included.
  if (GdaFixedLength(type)) h->length = 32;
  h->link = gdaGetLong(&c);
  h->stamp = gdaGetShort(&c);
}

// Reads the words of the header at the address into `words` and starts
// the handle there.
int GdaSegFetchHeader(MavroFile* file, int32_t address, uint8_t* words, SegHandle* h) {
  // The handle is cleared before anything can fail, so callers may release it whatever the status.
  // Data it held before is not freed here.
  std::memset(h, 0, sizeof *h);
  if (address <= 0) return gdaRaiseLong(gdaSegPtrErr, address);
  // Seven words cover either header; a segment of six words at the very
  // end of the file has only six to give.
  int32_t count = 7;
  // Word addresses start at 1, so the seventh word lies at address + 6. In a file of 105 words a
  // segment at 100 ends at 105, and six words are asked for; the cleared buffer supplies the
  // seventh as zero.
  if (static_cast<int64_t>(address) + 6 > MavroFileSize(file)) count = 6;
  std::memset(words, 0, 14);
  h->file = file;
  h->address = address;
  return MavroFileRead(file, address, count, words);
}

int GdaSegHeaderOf(const SegHandle* h) { return gdaSegHeaderWords(gdaTypeAbs(h->type)); }

}  // namespace

int gdaSegHeaderWords(int type) { return GdaLongLength(type) ? 7 : 6; }

GdaCursor gdaSegCursor(SegHandle* h) { return gdaCursor(h->data, h->file->swap); }

// Builds the handle and reserves its words in the file, but writes nothing there: the segment
// reaches the disk when the caller fills the data and calls gdaSegWrite.
int gdaSegCreate(MavroFile* file, int type, int32_t dataWords, SegHandle* h) {
  std::memset(h, 0, sizeof *h);
  const int header = gdaSegHeaderWords(type);
  // A 16-bit length counts the header too, so a type with a six-word header takes at most 32761
  // data words (32761 + 6 = 32767).
  if (dataWords < 0 || type <= 0 || type > INT16_MAX || (!GdaLongLength(type) && dataWords + header > INT16_MAX))
    return gdaRaise(gdaParamErr);
  h->file = file;
  h->type = static_cast<int16_t>(type);
  h->length = dataWords + header;
  h->stamp = file->writeCount;
  if (dataWords > 0) {
    if (int status = gdaSegAllocData(h, dataWords)) return status;
  }
  if (int status = MavroFileReserve(file, h->length, &h->address)) {
    gdaSegRelease(h);
    return status;
  }
  return gdaNoErr;
}

// A deleted segment of the expected type is accepted as well. Callers that want live ones must
// look at `deleted` themselves.
int gdaSegReadHeader(MavroFile* file, int32_t address, int expectedType, SegHandle* h) {
  uint8_t words[14];
  if (int status = GdaSegFetchHeader(file, address, words, h)) return status;
  GdaSegParseHeader(h, words);
  if (h->type != expectedType && h->type != -expectedType) return gdaRaiseShortLong(gdaSegTypeErr, h->type, address);
  return gdaNoErr;
}

int gdaElemReadHeader(MavroFile* file, int32_t address, SegHandle* h) {
  uint8_t words[14];
  if (int status = GdaSegFetchHeader(file, address, words, h)) return status;
  // Element types have the six-word header with a 16-bit length.
  GdaSegParseHeader(h, words);
  const int type = gdaTypeAbs(h->type);
  if (type < 1001 || type > 1013) return gdaRaiseShortLong(gdaSegTypeErr, h->type, address);
  return gdaNoErr;
}

// Replaces the handle's buffer, freeing the one it held; pointers and cursors into the old data
// end here.
int gdaSegAllocData(SegHandle* h, int32_t words) {
  gdaSegRelease(h);
  if (words < 0) return gdaRaise(gdaParamErr);
  void* p = nullptr;
  if (int status = gdaAllocWords(&p, static_cast<size_t>(words))) return status;
  h->data = static_cast<uint8_t*>(p);
  h->dataWords = words;
  return gdaNoErr;
}

// The offset counts data words after the header: for a segment at 100 with a six-word header,
// offset 2 reads from word 108. The buffer then holds just the words asked for, starting at that
// offset.
int gdaSegReadData(SegHandle* h, int32_t offset, int32_t words) {
  gdaSegRelease(h);
  if (offset < 0 || words < 0) return gdaRaise(gdaParamErr);
  const int64_t at = static_cast<int64_t>(h->address) + GdaSegHeaderOf(h) + offset;
  // The length comes from the file: it sizes nothing before the file is
  // known to hold that much.
  if (at + words - 1 > MavroFileSize(h->file) || at > INT32_MAX)
    return gdaRaiseLong2(gdaReadPastEndErr, static_cast<int32_t>(at > INT32_MAX ? INT32_MAX : at), words);
  if (int status = gdaSegAllocData(h, words)) return status;
  if (int status = MavroFileRead(h->file, static_cast<int32_t>(at), words, h->data)) {
    gdaSegRelease(h);
    return status;
  }
  return gdaNoErr;
}

int gdaSegReadAll(MavroFile* file, int32_t address, int expectedType, SegHandle* h) {
  if (int status = gdaSegReadHeader(file, address, expectedType, h)) return status;
  // A stored length smaller than the header would give a negative count, which is read as an empty
  // segment instead of an error.
  const int32_t words = h->length - GdaSegHeaderOf(h);
  return gdaSegReadData(h, 0, words > 0 ? words : 0);
}

// Writes the type with its sign, so a negated type marks the segment deleted on the disk. The
// length takes two words or one, matching what GdaSegParseHeader reads back.
int gdaSegWriteHeader(SegHandle* h) {
  uint8_t words[14];
  GdaCursor c = gdaCursor(words, h->file->swap);
  gdaPutShort(&c, h->type);
  gdaPutShort(&c, h->level);
  const bool longLength = GdaLongLength(gdaTypeAbs(h->type));
  if (longLength)
    gdaPutLong(&c, h->length);
  else
    gdaPutShort(&c, static_cast<int16_t>(h->length));
  gdaPutLong(&c, h->link);
  gdaPutShort(&c, h->stamp);
  return MavroFileWrite(h->file, h->address, longLength ? 7 : 6, words);
}

int gdaSegWrite(SegHandle* h) {
  if (int status = gdaSegWriteHeader(h)) return status;
  const int header = GdaSegHeaderOf(h);
  const int32_t words = h->length - header;
  if (words <= 0) return gdaNoErr;
  const int32_t held = h->dataWords < words ? h->dataWords : words;
  if (held > 0) {
    if (int status = MavroFileWrite(h->file, h->address + header, held, h->data)) return status;
  }
  // A data buffer shorter than the segment leaves its tail zero, so that
  // the segment is whole on the disk.
  static const uint8_t zeros[512] = {};
  // Zeros go out in pieces of at most 256 words, the size of the static block. A segment of 600
  // data words with none held is filled by writes of 256, 256 and 88.
  for (int32_t at = held; at < words;) {
    const int32_t piece = words - at < 256 ? words - at : 256;
    if (int status = MavroFileWrite(h->file, h->address + header + at, piece, zeros)) return status;
    at += piece;
  }
  return gdaNoErr;
}

// Writes straight to the file and leaves the handle's own buffer alone. The stored length is not
// consulted, so the caller keeps offset + words within the segment, as gdaSegRewrite does by
// checking first.
int gdaSegWriteData(SegHandle* h, int32_t offset, int32_t words, const void* source) {
  if (offset < 0 || words < 0) return gdaRaise(gdaParamErr);
  return MavroFileWrite(h->file, h->address + GdaSegHeaderOf(h) + offset, words, source);
}

int gdaSegRewrite(MavroFile* f, int32_t address, int type, const void* data, int32_t words) {
  SegHandle h;
  if (int status = gdaSegReadHeader(f, address, type, &h)) return status;
  if (h.length - gdaSegHeaderWords(type) < words) return gdaRaiseShortLong(gdaSegTypeErr, h.type, address);
  return gdaSegWriteData(&h, 0, words, data);
}

// Rewrites the header alone. The data and the link stay on the disk, so a walk along a chain can
// still step over the deleted segment. Deleting twice is harmless, since the sign is set and not
// flipped.
int gdaSegDelete(MavroFile* file, int32_t address, int expectedType) {
  SegHandle h;
  if (int status = gdaSegReadHeader(file, address, expectedType, &h)) return status;
  h.type = static_cast<int16_t>(-gdaTypeAbs(h.type));
  return gdaSegWriteHeader(&h);
}

// Frees the data but keeps the header fields, so the handle can still be written, or read from
// again. Clearing the pointer lets it be called twice.
void gdaSegRelease(SegHandle* h) {
  void* p = h->data;
  gdaFree(&p);
  h->data = nullptr;
  h->dataWords = 0;
}

// ---- disk arrays ----

int32_t gdaDiskArrayPageWords(const DiskArray* a, int32_t page) {
  // The last page may be partly filled. With 4-byte elements and 8192 a page, an array of 10000
  // has 16384 words on page 0 and, for the remaining 1808 elements, 3616 words on page 1.
  if (page == a->count / a->perPage) return static_cast<int32_t>(int64_t{a->size} * (a->count % a->perPage) / 2);
  return static_cast<int32_t>(int64_t{a->perPage} * a->size / 2);
}

int gdaDiskArrayOpen(DiskArray** array, MavroFile* file, int32_t start, int32_t size, int32_t count) {
  *array = nullptr;
  if (size <= 0 || count < 0 || start < 1) return gdaRaise(gdaParamErr);
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(DiskArray))) return status;
  DiskArray* a = static_cast<DiskArray*>(p);
  const int64_t bytes = int64_t{size} * count;
  a->bufferBytes =
      static_cast<int32_t>(bytes < int64_t{GDA_DISK_ARRAY_BUFFER} ? bytes : int64_t{GDA_DISK_ARRAY_BUFFER});
  // The buffer has room for at least one element, which keeps `perPage` at 1 or more even for an
  // empty array or for elements larger than the usual buffer.
  if (a->bufferBytes < size) a->bufferBytes = size;
  void* buffer = nullptr;
  if (int status = gdaAlloc(&buffer, static_cast<size_t>(a->bufferBytes))) {
    gdaFree(&p);
    return status;
  }
  a->file = file;
  a->start = start;
  a->size = size;
  a->count = count;
  // An empty range, first above last, makes the first access load a page.
  a->first = 1;
  a->last = 0;
  a->buffer = static_cast<uint8_t*>(buffer);
  a->perPage = a->bufferBytes / size;
  *array = a;
  return gdaNoErr;
}

namespace {

// Full pages lie one after another from `start`. With 8192 elements of 4 bytes a page, page 1
// begins at start + 16384.
int32_t GdaPageAddress(const DiskArray* a, int32_t page) {
  return static_cast<int32_t>(a->start + int64_t{page} * (int64_t{a->perPage} * a->size / 2));
}

int GdaDiskArrayLoad(DiskArray* a, int32_t page) {
  // Changes to the held page must go out before the buffer is overwritten, and while `page` still
  // names the place they belong.
  if (int status = gdaDiskArrayFlush(a)) return status;
  const int status = MavroFileRead(a->file, GdaPageAddress(a, page), gdaDiskArrayPageWords(a, page), a->buffer);
  if (status) {
    // After a failed read the buffer's content is unknown, so no element may be taken from it; the
    // next access loads again.
    a->first = 1;
    a->last = 0;
    return status;
  }
  a->first = page * a->perPage;
  const int64_t last = int64_t{a->perPage} * (page + 1) - 1;
  a->last = static_cast<int32_t>(last < a->count - 1 ? last : a->count - 1);
  a->page = page;
  return gdaNoErr;
}

}  // namespace

// The pointer goes into the shared page buffer and holds until an access to an element of another
// page, a copy into this array or its closing.
int gdaDiskArrayElement(DiskArray* a, int32_t index, void** pointer) {
  *pointer = nullptr;
  if (index < 0 || index >= a->count) return gdaRaise(gdaParamErr);
  if (index < a->first || index > a->last) {
    if (int status = GdaDiskArrayLoad(a, index / a->perPage)) return status;
  }
  *pointer = a->buffer + static_cast<size_t>(index % a->perPage) * a->size;
  return gdaNoErr;
}

int gdaDiskArrayElementForWrite(DiskArray* a, int32_t index, void** pointer) {
  if (int status = gdaDiskArrayElement(a, index, pointer)) return status;
  // Marked after the page is in place. Set earlier, the mark would be cleared by the flush that
  // precedes a load, and the caller's change would not be written.
  a->dirty = 1;
  return gdaNoErr;
}

// Reads the first four bytes of the element in the file's byte order, so elements must be at least
// that long.
int gdaDiskArrayGetInt(DiskArray* a, int32_t index, int32_t* value) {
  void* p = nullptr;
  if (int status = gdaDiskArrayElement(a, index, &p)) return status;
  GdaCursor c = gdaCursor(p, a->file->swap);
  *value = gdaGetLong(&c);
  return gdaNoErr;
}

int gdaDiskArrayPutInt(DiskArray* a, int32_t index, int32_t value) {
  void* p = nullptr;
  if (int status = gdaDiskArrayElementForWrite(a, index, &p)) return status;
  GdaCursor c = gdaCursor(p, a->file->swap);
  gdaPutLong(&c, value);
  return gdaNoErr;
}

int gdaDiskArrayFlush(DiskArray* a) {
  if (!a->dirty) return gdaNoErr;
  // No page is held, so there is nowhere to write to; the mark is dropped.
  if (a->first > a->last) {
    a->dirty = 0;
    return gdaNoErr;
  }
  // On failure the mark stays set, so a later flush tries the same page again.
  if (int status = MavroFileWrite(a->file, GdaPageAddress(a, a->page), gdaDiskArrayPageWords(a, a->page), a->buffer))
    return status;
  a->dirty = 0;
  return gdaNoErr;
}

// Copies the stored bytes without decoding them, in runs of the target's page size. Both arrays
// must therefore have elements of the same size and files of the same byte order, and the target
// needs room for the source's elements.
int gdaDiskArrayCopy(DiskArray* s, DiskArray* t) {
  if (s->count <= 0) return gdaNoErr;
  // The copy reads from the disk, so the source's pending changes have to be there first; the
  // target's are written before its buffer is taken over.
  if (int status = gdaDiskArrayFlush(s)) return status;
  if (int status = gdaDiskArrayFlush(t)) return status;
  const int32_t pages = (s->count - 1) / t->perPage + 1;
  const int64_t pageWords = int64_t{t->perPage} * t->size / 2;
  // The page buffer is reused for the copy, so it holds no page after it.
  t->first = 1;
  t->last = 0;
  for (int32_t i = 0; i < pages; ++i) {
    // Taking one off the count before the remainder and adding it back after gives a full last
    // page its real size: 8192 elements at 8192 a page give 8191 + 1, not 0.
    const int32_t words = i == pages - 1
                              ? static_cast<int32_t>(int64_t{t->size} * ((s->count - 1) % t->perPage + 1) / 2)
                              : static_cast<int32_t>(pageWords);
    const int64_t offset = i * pageWords;
    if (int status = MavroFileRead(s->file, static_cast<int32_t>(s->start + offset), words, t->buffer)) return status;
    if (int status = MavroFileWrite(t->file, static_cast<int32_t>(t->start + offset), words, t->buffer)) return status;
  }
  t->dirty = 0;
  return GdaDiskArrayLoad(t, t->page);
}

// Both blocks are freed even when the last flush fails, and that failure is returned; changes on
// the page are then lost. The file stays open, as it belongs to the caller.
int gdaDiskArrayClose(DiskArray** array) {
  DiskArray* a = *array;
  if (!a) return gdaNoErr;
  const int status = gdaDiskArrayFlush(a);
  void* buffer = a->buffer;
  gdaFree(&buffer);
  void* p = a;
  gdaFree(&p);
  *array = nullptr;
  return status;
}
