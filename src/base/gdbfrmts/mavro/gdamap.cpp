// Creating, opening, flushing and closing a map with its four component
// files, the segments of its header file, and its levels.
#include "base/gdbfrmts/mavro/gdamap.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdaraster.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "base/low/debug.h"

namespace {

// Segment types of the header, vector, database and raster files.
enum {
  kSegMap = 3,
  kSegLevelTable = 4,
  kSegLevel = 5,
  kSegFontTable = 7,
  kSegGA = 8,
  // The line, text and point indexes use consecutive types, 10 to 12, since GdaReadChain adds the
  // chain number to this one. The cover index (2002 to 2004) and the table index (3101 to 3103)
  // are counted up in the same way.
  kSegLineIndex = 10,
  kSegViewIndex = 14,
  kSegViewExt = 17,
  kSegTLUTExt = 18,
  kSegCLUTExt = 19,
  kSegDescription = 20,
  kSegLevelElements = 1002,
  kSegCoverIndex = 2002,
  kSegTableIndex = 3101
};

// Data sizes in 16-bit words, without the six words of a segment's own header. Each must equal
// what its encoder puts: an extension is a long count plus 84 longs, 2 + 2 * 84 = 170 words, and a
// view index is 20 words plus 16 longs, 20 + 32 = 52.
enum {
  kMapWords = 203,
  kLevelTableWords = 148,
  kLevelWords = 45,
  kViewIndexWords = 52,
  kExtensionWords = 170,
  kExtensionSlots = 84,
  kFontWords = 213,
  kGAWords = 95,
  kDescriptionWords = 130,
  kLevelElementWords = 256,
  kIndexWords = 128
};

const uint64_t kLevelTag = 0x766C6576u;  // 'vlev'

// Word offsets of the six names in a LEVEL record, by name number.
const int kLevelNameWord[6] = {0, 16, 25, 4, 12, 8};

// Held by value, so the pointer handed out by gdaTableRecOps stays good when another set is
// installed.
GdaTableRecOps gdaTableRecOpsInstalled{};

// Looks at the lowest-addressed byte of a 16-bit 1: a little-endian host finds 1 there and gets 0,
// a big-endian host finds 0 and gets 1.
int GdaHostSwap() {
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 1 ? 0 : 1;
}

// Reads count longs that follow skipWords leading words. Slots the segment is too short to hold
// become 0, which callers take as empty; if the read itself fails, slots is left as it was.
int GdaReadSlots(MavroFile* f, int32_t address, int type, int32_t skipWords, int count, int32_t* slots) {
  SegHandle h;
  int status = gdaSegReadAll(f, address, type, &h);
  if (!status) {
    // With 52 data words and 20 skipped, (52 - 20) / 2 gives room for 16 slots. A segment shorter
    // than the skipped part gives zero or less, so no long is fetched.
    const int32_t room = (h.dataWords - skipWords) / 2;
    GdaCursor c = gdaSegCursor(&h);
    gdaSkipWords(&c, skipWords);
    for (int i = 0; i < count; ++i) slots[i] = i < room ? gdaGetLong(&c) : 0;
  }
  gdaSegRelease(&h);
  return status;
}

// A new segment holding the data, written at the end of the file.
int GdaAppend(MavroFile* f, int type, const uint8_t* data, int32_t words, int32_t* address) {
  SegHandle h;
  if (int status = gdaSegCreate(f, type, words, &h)) return status;
  std::memcpy(h.data, data, 2 * static_cast<size_t>(words));
  const int status = gdaSegWrite(&h);
  // Set after the write has succeeded, so a failed append leaves the caller's address alone.
  if (!status) *address = h.address;
  gdaSegRelease(&h);
  return status;
}

// ---- the Map segment ----

void GdaDecodeMap(MapRecord* m, const uint8_t* data, int swap) {
  // The cast is there because a cursor takes a writable pointer; this function just reads through
  // it.
  GdaCursor c = gdaCursor(const_cast<uint8_t*>(data), swap);
  // From here on the fields must be taken in file order, since the cursor has no other notion of
  // position. Names such as word9 give the word offset: one skipped word plus four longs puts the
  // next field at 1 + 8 = 9.
  gdaSkipWords(&c, 1);
  gdaGetLongs(&c, 4, m->extents.vectorExtent);
  m->extents.word9 = gdaGetLong(&c);
  // Two characters fill one word, so sizeA starts at word 12.
  gdaGetText(&c, 2, m->units.codeA);
  m->units.sizeA = gdaGetLong(&c);
  gdaSkipWords(&c, 2);
  GdaMapProjection& p = m->projection;
  p.projection = gdaGetLong(&c);
  p.datum = gdaGetLong(&c);
  p.refLatitude = gdaGetLong(&c);
  p.refLongitude = gdaGetLong(&c);
  gdaGetLongs(&c, 2, p.parameter);
  gdaSkipWords(&c, 4);
  p.falseNorthing = gdaGetLong(&c);
  p.falseEasting = gdaGetLong(&c);
  p.zone = gdaGetLong(&c);
  m->extents.word38 = gdaGetShort(&c);
  m->extents.word39 = gdaGetShort(&c);
  gdaSkipWords(&c, 16);
  gdaGetLongs(&c, 4, m->extents.rasterExtent);
  m->misc.word64 = gdaGetShort(&c);
  for (auto& text : m->misc.texts) gdaGetText(&c, 24, text);
  gdaSkipWords(&c, 6);
  gdaGetLongs(&c, 4, m->extents.boxC);
  for (auto& w : m->misc.words151) w = gdaGetShort(&c);
  m->misc.word156 = gdaGetLong(&c);
  for (auto& w : m->misc.words158) w = gdaGetShort(&c);
  gdaSkipWords(&c, 1);
  // Each pair takes 2 words for the value and 5 for its ten characters, so the three fill 21
  // words, 162 to 182, just ahead of words183.
  for (int i = 0; i < 3; ++i) {
    m->pairs.value[i] = gdaGetLong(&c);
    gdaGetText(&c, 10, m->pairs.text[i]);
  }
  for (auto& w : m->pairs.words183) w = gdaGetShort(&c);
  m->extents.word187 = gdaGetShort(&c);
  gdaGetText(&c, 2, m->units.codeB);
  // Ends with word 190. The remaining 12 of the 203 words are not decoded and survive a rewrite
  // through mapData alone.
  m->units.sizeB = gdaGetLong(&c);
}

// Over the segment as read, so that the reserved words stay as they were.
void GdaEncodeMap(const MapRecord* m, uint8_t* data, int swap) {
  // Mirrors GdaDecodeMap step by step. A field or skip changed in one and not in the other shifts
  // everything behind it, so the two have to be edited together.
  GdaCursor c = gdaCursor(data, swap);
  gdaSkipWords(&c, 1);
  gdaPutLongs(&c, 4, m->extents.vectorExtent);
  gdaPutLong(&c, m->extents.word9);
  gdaPutText(&c, m->units.codeA, 2);
  gdaPutLong(&c, m->units.sizeA);
  gdaSkipWords(&c, 2);
  const GdaMapProjection& p = m->projection;
  gdaPutLong(&c, p.projection);
  gdaPutLong(&c, p.datum);
  gdaPutLong(&c, p.refLatitude);
  gdaPutLong(&c, p.refLongitude);
  gdaPutLongs(&c, 2, p.parameter);
  gdaSkipWords(&c, 4);
  gdaPutLong(&c, p.falseNorthing);
  gdaPutLong(&c, p.falseEasting);
  gdaPutLong(&c, p.zone);
  gdaPutShort(&c, m->extents.word38);
  gdaPutShort(&c, m->extents.word39);
  gdaSkipWords(&c, 16);
  gdaPutLongs(&c, 4, m->extents.rasterExtent);
  gdaPutShort(&c, m->misc.word64);
  for (const auto& text : m->misc.texts) gdaPutText(&c, text, 24);
  gdaSkipWords(&c, 6);
  gdaPutLongs(&c, 4, m->extents.boxC);
  for (auto w : m->misc.words151) gdaPutShort(&c, w);
  gdaPutLong(&c, m->misc.word156);
  for (auto w : m->misc.words158) gdaPutShort(&c, w);
  gdaSkipWords(&c, 1);
  for (int i = 0; i < 3; ++i) {
    gdaPutLong(&c, m->pairs.value[i]);
    gdaPutText(&c, m->pairs.text[i], 10);
  }
  for (auto w : m->pairs.words183) gdaPutShort(&c, w);
  gdaPutShort(&c, m->extents.word187);
  gdaPutText(&c, m->units.codeB, 2);
  gdaPutLong(&c, m->units.sizeB);
}

// ---- the header file ----

void GdaReadHeaderBlock(MapRecord* m) {
  // The identification comes from fields MavroFileOpen has already filled in the file object; the
  // rest is decoded from the kind-specific part of the header. GdaOpenHeaderFile needs the segment
  // addresses found here before it can read anything else.
  MavroFile* f = m->header;
  m->ident.headerWord = f->headerWord;
  str_Copy(m->ident.created, f->created, sizeof m->ident.created);
  str_Copy(m->ident.lastWritten, f->lastWritten, sizeof m->ident.lastWritten);
  m->ident.writeCount = f->writeCount;
  GdaCursor c = gdaCursor(MavroFileKindHeader(f), f->swap);
  m->levelCount = gdaGetShort(&c);
  // GdaWriteHeaderBlock puts the constant 16 in this word; it is not needed for reading.
  gdaSkipWords(&c, 1);
  m->misc.headerWordA = gdaGetShort(&c);
  gdaSkipWords(&c, 2);
  m->mapSegment = gdaGetLong(&c);
  m->levelTable = gdaGetLong(&c);
  m->viewIndex = gdaGetLong(&c);
  m->fontTable = gdaGetLong(&c);
  m->gaSegment = gdaGetLong(&c);
  gdaSkipWords(&c, 6);
  m->misc.headerWordB = gdaGetShort(&c);
  gdaSkipWords(&c, 1);
  m->headerWordC = gdaGetLong(&c);
  gdaGetLongs(&c, 2, m->headerWordsDE);
  m->tlutExtension = gdaGetLong(&c);
  m->clutExtension = gdaGetLong(&c);
  m->viewExtension = gdaGetLong(&c);
  m->description = gdaGetLong(&c);
}

// Words 26 to 62 of the header block, but for the reserved ones.
void GdaWriteHeaderBlock(MapRecord* m) {
  // Changes the file object's header in memory and makes no write of its own, so it has to run
  // before the file is closed.
  MavroFile* f = m->header;
  f->headerWord = m->ident.headerWord;
  str_Copy(f->created, m->ident.created, sizeof f->created);
  str_Copy(f->lastWritten, m->ident.lastWritten, sizeof f->lastWritten);
  f->writeCount = m->ident.writeCount;
  // The puts and skips add up to 37 words, and word 26 + 37 - 1 = 62 is the last one. Skipped
  // words keep the values they were read with.
  GdaCursor c = gdaCursor(MavroFileKindHeader(f), f->swap);
  gdaPutShort(&c, m->levelCount);
  gdaPutShort(&c, 16);
  gdaPutShort(&c, m->misc.headerWordA);
  gdaSkipWords(&c, 2);
  gdaPutLong(&c, m->mapSegment);
  gdaPutLong(&c, m->levelTable);
  gdaPutLong(&c, m->viewIndex);
  gdaPutLong(&c, m->fontTable);
  gdaPutLong(&c, m->gaSegment);
  gdaSkipWords(&c, 6);
  gdaPutShort(&c, m->misc.headerWordB);
  gdaSkipWords(&c, 1);
  gdaPutLong(&c, m->headerWordC);
  gdaPutLongs(&c, 2, m->headerWordsDE);
  gdaPutLong(&c, m->tlutExtension);
  gdaPutLong(&c, m->clutExtension);
  gdaPutLong(&c, m->viewExtension);
  gdaPutLong(&c, m->description);
}

// An extension's slots 17 to 100, as many as it says it holds.
int GdaReadExtension(MavroFile* f, int32_t address, int type, int32_t* slots, int32_t* held) {
  // The first 16 slots come from the index segment, so this fills the array from position 16 on.
  // Slots beyond the count found are not touched, and held tells the caller how far the data
  // reaches.
  SegHandle h;
  int status = gdaSegReadAll(f, address, type, &h);
  if (!status) {
    GdaCursor c = gdaSegCursor(&h);
    int32_t count = h.dataWords >= 2 ? gdaGetLong(&c) : 0;
    const int32_t room = (h.dataWords - 2) / 2;
    // The stored count is limited three ways: by the 84 slots of the array, by what the segment
    // can hold, and by zero. A count of 90 in a 170-word segment becomes 84; in a 42-word segment,
    // with room for (42 - 2) / 2 = 20, it becomes 20.
    if (count > kExtensionSlots) count = kExtensionSlots;
    if (count > room) count = room;
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) slots[16 + i] = gdaGetLong(&c);
    if (held) *held = count;
  }
  gdaSegRelease(&h);
  return status;
}

// Follows an index chain from its first segment through the links.
int GdaReadChain(MapRecord* m, int which) {
  // Reads segment headers and no data, noting each address in chain.addresses at its place in the
  // chain. Addresses of zero or less end the walk, so a chain whose first address is 0 is valid
  // and empty.
  GdaIndexChain& chain = m->chains[which];
  int32_t at = chain.first;
  int64_t steps = 0;
  const int64_t limit = gdaChainLimit(m->header);
  while (at > 0) {
    // More steps than the file could hold segments means the links run in a circle; without this
    // test the loop would not end.
    if (++steps > limit) return gdaRaiseTextLong2(gdaInconsistentErr, m->header->file->path, chain.first, at);
    SegHandle h;
    if (int status = gdaSegReadHeader(m->header, at, kSegLineIndex + which, &h)) return status;
    // If the array cannot grow it is dropped as a whole, so that nobody takes a partial list for
    // the full chain. The walk goes on, as it also checks that every link leads to a segment of
    // the right type.
    if (chain.addresses && !varr_Set(chain.addresses, static_cast<int>(steps - 1), &at)) {
      varr_Delete(chain.addresses);
      chain.addresses = nullptr;
    }
    at = h.link;
  }
  return gdaNoErr;
}

// Loads the GA segment: the count and first address of the three index chains, then the first 16
// CLUT slots and the first 16 TLUT slots. The later slots come from the extensions, which
// GdaOpenHeaderFile reads afterwards.
int GdaReadGA(MapRecord* m) {
  SegHandle h;
  int status = gdaSegReadHeader(m->header, m->gaSegment, kSegGA, &h);
  // A segment's length includes its six header words, so they come off before the comparison.
  if (!status && h.length - 6 < kGAWords) status = gdaRaiseShortLong(gdaSegTypeErr, h.type, m->gaSegment);
  if (!status) status = gdaSegReadData(&h, 0, kGAWords);
  if (status) {
    gdaSegRelease(&h);
    return status;
  }
  GdaCursor c = gdaSegCursor(&h);
  for (auto& chain : m->chains) {
    chain.count = gdaGetShort(&c);
    chain.first = gdaGetLong(&c);
  }
  gdaSkipWords(&c, 20);
  // This word and the one between the two slot groups hold the slot count, 16, as GdaEncodeGA
  // writes them. The reader relies on the fixed layout and passes over both.
  gdaSkipWords(&c, 1);
  gdaGetLongs(&c, 16, m->clutSlots);
  gdaSkipWords(&c, 1);
  gdaGetLongs(&c, 16, m->tlutSlots);
  gdaSegRelease(&h);
  // The chains can be walked only now that their first addresses are known. The first one that
  // fails ends the loop and fails the open.
  for (int i = 0; i < 3 && !status; ++i) status = GdaReadChain(m, i);
  return status;
}

// The data must have room for kGAWords: three chains of 3 words, 20 zeros, then twice a count word
// and 16 longs, 9 + 20 + 33 + 33 = 95. Slots from the 17th on do not fit here and go through
// GdaWriteExtension.
int GdaEncodeGA(MapRecord* m, uint8_t* data) {
  GdaCursor c = gdaCursor(data, m->header->swap);
  for (const auto& chain : m->chains) {
    gdaPutShort(&c, chain.count);
    gdaPutLong(&c, chain.first);
  }
  gdaPutZeros(&c, 20);
  gdaPutShort(&c, 16);
  gdaPutLongs(&c, 16, m->clutSlots);
  gdaPutShort(&c, 16);
  gdaPutLongs(&c, 16, m->tlutSlots);
  return gdaNoErr;
}

// Writes slots 17 to 100 to an extension, replacing one that is too short
// (or missing) by a new one.
int GdaWriteExtension(MavroFile* f, int type, const int32_t* slots, int32_t* address) {
  uint8_t data[2 * kExtensionWords];
  GdaCursor c = gdaCursor(data, f->swap);
  gdaPutLong(&c, kExtensionSlots);
  // Position 16 is slot 17, the first one that the index segment does not carry.
  gdaPutLongs(&c, kExtensionSlots, slots + 16);
  if (*address > 0) {
    SegHandle h;
    int status = gdaSegReadHeader(f, *address, type, &h);
    if (status) return status;
    // Overwriting in place keeps the address, so nothing that refers to the extension changes.
    // Words past the 170th in a longer segment stay as they are.
    if (h.length - 6 >= kExtensionWords) return gdaSegWriteData(&h, 0, kExtensionWords, data);
    if ((status = gdaSegDelete(f, *address, type))) return status;
  }
  // This gives the extension a new address, which is lost unless GdaWriteHeaderBlock runs later.
  return GdaAppend(f, type, data, kExtensionWords, address);
}

// Stores the description word and the blank-padded text, in place if the segment is long enough,
// otherwise in a new segment. As with an extension, the address in the record may change.
int GdaWriteDescription(MapRecord* m) {
  uint8_t data[2 * kDescriptionWords];
  GdaCursor c = gdaCursor(data, m->header->swap);
  gdaPutLong(&c, m->descriptionWord);
  gdaPutText(&c, m->descriptionText, GDA_DESCRIPTION);
  if (m->description > 0) {
    SegHandle h;
    int status = gdaSegReadHeader(m->header, m->description, kSegDescription, &h);
    if (status) return status;
    if (h.length - 6 >= kDescriptionWords) return gdaSegWriteData(&h, 0, kDescriptionWords, data);
    if ((status = gdaSegDelete(m->header, m->description, kSegDescription))) return status;
  }
  return GdaAppend(m->header, kSegDescription, data, kDescriptionWords, &m->description);
}

// Writes each changed part of the header file, going on after a failure and returning the first
// error. A part's dirty flag is cleared only when all its writes succeeded, so the next flush
// tries a failed part again. Without a header file or write access it does nothing, even though
// opening a map may have set dirty flags.
int GdaFlushHeaderFile(MapRecord* m) {
  if (!m->header || !(m->flags & GDA_FILE_WRITE)) return gdaNoErr;
  int first = gdaNoErr;
  MavroFile* f = m->header;
  if (m->headerDirty) {
    Debug("Writing Map segment...\n");
    // Encodes into the bytes kept since the map was opened; starting from an empty buffer would
    // wipe the reserved words.
    GdaEncodeMap(m, m->mapData, f->swap);
    const int status = gdaSegRewrite(f, m->mapSegment, kSegMap, m->mapData, kMapWords);
    if (!status) m->headerDirty = 0;
    gdaKeepFirst(status, &first);
  }
  if (m->gaDirty) {
    Debug("Writing GA segment...\n");
    uint8_t data[2 * kGAWords];
    GdaEncodeGA(m, data);
    int status = gdaSegRewrite(f, m->gaSegment, kSegGA, data, kGAWords);
    // The GA segment holds just 16 slots of each table, so one flag covers it and both extensions,
    // and all three must be written before the flag is cleared.
    if (!status) status = GdaWriteExtension(f, kSegTLUTExt, m->tlutSlots, &m->tlutExtension);
    if (!status) status = GdaWriteExtension(f, kSegCLUTExt, m->clutSlots, &m->clutExtension);
    if (!status) m->gaDirty = 0;
    gdaKeepFirst(status, &first);
  }
  if (m->viewDirty) {
    Debug("Writing VI segment...\n");
    uint8_t data[2 * kViewIndexWords];
    GdaCursor c = gdaCursor(data, f->swap);
    gdaPutZeros(&c, 20);
    gdaPutLongs(&c, 16, m->viewSlots);
    int status = gdaSegRewrite(f, m->viewIndex, kSegViewIndex, data, kViewIndexWords);
    if (!status) status = GdaWriteExtension(f, kSegViewExt, m->viewSlots, &m->viewExtension);
    if (!status) {
      m->viewDirty = 0;
      // The extension now carries all 84 slots, so the whole array counts, 16 + 84 = 100, even if
      // the file had a shorter extension or none when it was opened.
      m->viewSlotCount = 16 + kExtensionSlots;
    }
    gdaKeepFirst(status, &first);
  }
  // The description has no dirty flag and is written on every flush, which is why
  // gdaMapSetDescription does not set one.
  gdaKeepFirst(GdaWriteDescription(m), &first);
  // Has to come last: the extensions and the description may have moved, and the block records
  // their new addresses.
  GdaWriteHeaderBlock(m);
  return first;
}

// Reads the header block first, as it holds the addresses of all the other segments, then the Map
// segment, the level and view slots, the GA segment and the description. On an error it returns
// with the file still open, and gdaMapOpen closes it.
int GdaOpenHeaderFile(MapRecord* m) {
  if (int status = MavroFileOpen(m->name, gdaCompHeader, m->flags, &m->header)) return status;
  GdaReadHeaderBlock(m);
  MavroFile* f = m->header;
  // The count becomes the number of slots read into levelRecords below, so one above GDA_LEVELS
  // would run past the array.
  if (m->levelCount < 0 || m->levelCount > GDA_LEVELS)
    return gdaRaiseTextLong2(gdaInconsistentErr, f->file->path, m->levelCount, GDA_LEVELS);
  SegHandle h;
  int status = gdaSegReadHeader(f, m->mapSegment, kSegMap, &h);
  if (!status && h.length - 6 < kMapWords) status = gdaRaiseShortLong(gdaSegTypeErr, h.type, m->mapSegment);
  if (!status) status = gdaSegReadData(&h, 0, kMapWords);
  if (!status) {
    // The raw bytes are kept beside the decoded fields because GdaEncodeMap writes over them
    // later.
    std::memcpy(m->mapData, h.data, sizeof m->mapData);
    GdaDecodeMap(m, m->mapData, f->swap);
  }
  gdaSegRelease(&h);
  // The table starts with 20 other words; the 64 level addresses behind them make up the rest, 20
  // + 2 * 64 = 148.
  if (!status) status = GdaReadSlots(f, m->levelTable, kSegLevelTable, 20, m->levelCount, m->levelRecords);
  if (!status) status = GdaReadSlots(f, m->viewIndex, kSegViewIndex, 20, 16, m->viewSlots);
  if (status) return status;
  m->viewSlotCount = 16;
  if (m->viewExtension > 0) {
    int32_t held = 0;
    if ((status = GdaReadExtension(f, m->viewExtension, kSegViewExt, m->viewSlots, &held))) return status;
    m->viewSlotCount = 16 + held;
  } else {
    // With no extension in the file, the view index is marked as changed, so that the first flush
    // of a writable map creates one.
    m->viewDirty = 1;
  }
  if ((status = GdaReadGA(m))) return status;
  // A missing TLUT or CLUT extension marks the GA part as changed for the same reason; its flush
  // writes both extensions.
  if (m->tlutExtension > 0)
    status = GdaReadExtension(f, m->tlutExtension, kSegTLUTExt, m->tlutSlots, nullptr);
  else
    m->gaDirty = 1;
  if (!status && m->clutExtension > 0)
    status = GdaReadExtension(f, m->clutExtension, kSegCLUTExt, m->clutSlots, nullptr);
  else if (!status)
    m->gaDirty = 1;
  if (status) return status;
  // Blanks first, so that a missing or short description reads as blank-padded text that ends in a
  // null.
  std::memset(m->descriptionText, ' ', GDA_DESCRIPTION);
  m->descriptionText[GDA_DESCRIPTION] = 0;
  if (m->description > 0) {
    SegHandle d;
    status = gdaSegReadAll(f, m->description, kSegDescription, &d);
    if (!status && d.dataWords >= 2) {
      GdaCursor c = gdaSegCursor(&d);
      m->descriptionWord = gdaGetLong(&c);
      // Two words go to the leading long and every other word gives two characters: 66 data words
      // yield 128 bytes, with blanks kept behind them. A longer segment is cut at GDA_DESCRIPTION.
      const int32_t bytes = 2 * (d.dataWords - 2) < GDA_DESCRIPTION ? 2 * (d.dataWords - 2) : GDA_DESCRIPTION;
      std::memcpy(m->descriptionText, c.at, static_cast<size_t>(bytes));
    }
    gdaSegRelease(&d);
  }
  return status;
}

// ---- the vector file ----

int GdaReadLevelElements(MapRecord* m) {
  // The vector file's header gives a word to keep and the address of the level table, which holds
  // the first and last element address of each level. Whatever was in levelFirst and levelLast is
  // replaced.
  GdaCursor c = gdaCursor(MavroFileKindHeader(m->vector), m->vector->swap);
  m->vectorKeep = gdaGetShort(&c);
  m->levelElements = gdaGetLong(&c);
  SegHandle h;
  int status = gdaSegReadAll(m->vector, m->levelElements, kSegLevelElements, &h);
  if (!status) {
    GdaCursor d = gdaSegCursor(&h);
    // A level takes two longs, or 4 words, so the full 256 words serve 64 levels. Levels past the
    // end get 0 for both addresses and count as empty.
    const int room = h.dataWords / 4;
    for (int i = 0; i < GDA_LEVELS; ++i) {
      m->levelFirst[i] = i < room ? gdaGetLong(&d) : 0;
      m->levelLast[i] = i < room ? gdaGetLong(&d) : 0;
    }
  }
  gdaSegRelease(&h);
  return status;
}

int GdaOpenVectorFile(MapRecord* m) {
  if (int status = MavroFileOpen(m->name, gdaCompVector, m->flags, &m->vector)) return status;
  return GdaReadLevelElements(m);
}

// Does nothing unless the vector file is open, the table has changed and the map is writable, so
// callers need not test first. After a failed write the flag stays set and a later flush tries
// again.
int GdaWriteLevelElements(MapRecord* m) {
  if (!m->vector || !m->levelElementsDirty || !(m->flags & GDA_FILE_WRITE)) return gdaNoErr;
  uint8_t data[2 * kLevelElementWords];
  GdaCursor c = gdaCursor(data, m->vector->swap);
  for (int i = 0; i < GDA_LEVELS; ++i) {
    gdaPutLong(&c, m->levelFirst[i]);
    gdaPutLong(&c, m->levelLast[i]);
  }
  const int status = gdaSegRewrite(m->vector, m->levelElements, kSegLevelElements, data, kLevelElementWords);
  if (!status) m->levelElementsDirty = 0;
  return status;
}

// Closes a component file that failed to open the map: nothing of the
// failed open is written.
void GdaDropFile(MavroFile** f) {
  if (!*f) return;
  (*f)->flags &= ~GDA_FILE_WRITE;
  MavroFileClose(*f);
  *f = nullptr;
}

// The component files must be closed before this, since their pointers go with the record.
// Everything the record owns is freed before the record itself.
void GdaFreeRecord(MapRecord* m) {
  gdaTrackFreeAll(&m->blocks);
  for (auto& chain : m->chains) {
    varr_Delete(chain.addresses);
    chain.addresses = nullptr;
  }
  gdaNameTablesFree(m);
  void* name = m->name;
  mem_Free(&name);
  void* p = m;
  mem_Free(&p);
}

// ---- creating ----

int GdaCreateHeaderFile(const char* base, int swap) {
  MavroFile* f = nullptr;
  if (int status = MavroFileCreate(base, gdaCompHeader, swap, &f)) return status;
  // A scratch record on the stack gathers the new segment addresses, so that GdaEncodeGA and
  // GdaWriteHeaderBlock serve for creating as well as for flushing. Being zeroed, it encodes as
  // empty chains and empty slots.
  MapRecord m{};
  m.header = f;
  m.levelCount = GDA_LEVELS;
  // GdaWriteHeaderBlock copies the identification back into the file object, so it is taken over
  // here first; otherwise zeros would replace what MavroFileCreate set.
  m.ident.headerWord = f->headerWord;
  str_Copy(m.ident.created, f->created, sizeof m.ident.created);
  str_Copy(m.ident.lastWritten, f->lastWritten, sizeof m.ident.lastWritten);
  m.ident.writeCount = f->writeCount;
  // Shared by the Map, view index and description segments; 256 words cover the longest of them,
  // the 203 of the Map.
  static const uint8_t zeros[2 * 256] = {};
  int status = GdaAppend(f, kSegMap, zeros, kMapWords, &m.mapSegment);
  SegHandle table{};
  // The table's segment is created before the level segments, but its data is written after the
  // loop, when the addresses of all levels are known.
  if (!status) status = gdaSegCreate(f, kSegLevelTable, kLevelTableWords, &table);
  if (!status) {
    m.levelTable = table.address;
    GdaCursor c = gdaSegCursor(&table);
    gdaSkipWords(&c, 20);
    for (int level = 1; level <= GDA_LEVELS && !status; ++level) {
      uint8_t data[2 * kLevelWords];
      GdaCursor l = gdaCursor(data, swap);
      char name[24];
      // Level 7 is called LEVEL07. gdaLevelNameInUse builds the same text to tell an untouched
      // level from a named one, so the two formats must stay alike.
      std::snprintf(name, sizeof name, "LEVEL%02d", level);
      gdaPutText(&l, name, 8);
      gdaPutText(&l, "", 32);
      gdaPutShort(&l, 1);
      // The texts of 8 and 32 characters take 4 + 16 words and the short one more, 21 in all;
      // zeros fill the other 24 of the 45.
      gdaPutZeros(&l, kLevelWords - 21);
      int32_t address = 0;
      status = GdaAppend(f, kSegLevel, data, kLevelWords, &address);
      gdaPutLong(&c, address);
    }
    if (!status) status = gdaSegWrite(&table);
  }
  gdaSegRelease(&table);
  int32_t slots[GDA_SLOTS] = {};
  if (!status) status = GdaAppend(f, kSegViewIndex, zeros, kViewIndexWords, &m.viewIndex);
  if (!status) status = GdaWriteExtension(f, kSegViewExt, slots, &m.viewExtension);
  if (!status) {
    uint8_t data[2 * kFontWords] = {};
    GdaCursor c = gdaCursor(data, swap);
    // The text, the zeros and the short fill 64 + 20 + 1 = 85 words; the other 128 of the 213 are
    // zero from the initializer.
    gdaPutText(&c, "FONTABLE", 128);
    gdaPutZeros(&c, 20);
    gdaPutShort(&c, 2);
    status = GdaAppend(f, kSegFontTable, data, kFontWords, &m.fontTable);
  }
  if (!status) {
    uint8_t data[2 * kGAWords];
    GdaEncodeGA(&m, data);
    status = GdaAppend(f, kSegGA, data, kGAWords, &m.gaSegment);
  }
  if (!status) status = GdaWriteExtension(f, kSegTLUTExt, slots, &m.tlutExtension);
  if (!status) status = GdaWriteExtension(f, kSegCLUTExt, slots, &m.clutExtension);
  if (!status) status = GdaAppend(f, kSegDescription, zeros, kDescriptionWords, &m.description);
  if (!status) GdaWriteHeaderBlock(&m);
  // Closes the file after a failure too, so that gdaMapCreateOrdered can delete it. An earlier
  // error takes precedence over one from the close.
  gdaKeepFirst(MavroFileClose(f), &status);
  return status;
}

int GdaCreateVectorFile(const char* base, int swap) {
  MavroFile* f = nullptr;
  if (int status = MavroFileCreate(base, gdaCompVector, swap, &f)) return status;
  // All-zero first and last addresses mean that every level starts out without elements.
  static const uint8_t zeros[2 * kLevelElementWords] = {};
  int32_t address = 0;
  int status = GdaAppend(f, kSegLevelElements, zeros, kLevelElementWords, &address);
  GdaCursor c = gdaCursor(MavroFileKindHeader(f), swap);
  // The same order as GdaReadLevelElements expects: a short, then the address of the level table.
  gdaPutShort(&c, 0);
  gdaPutLong(&c, address);
  gdaPutLong(&c, 0);
  gdaKeepFirst(MavroFileClose(f), &status);
  return status;
}

// The database file (leading word 3) and the raster file have three index
// segments of 64 addresses each behind their headers.
int GdaCreateIndexFile(const char* base, int kind, int firstType, int lead, int swap) {
  MavroFile* f = nullptr;
  if (int status = MavroFileCreate(base, kind, swap, &f)) return status;
  static const uint8_t zeros[2 * kIndexWords] = {};
  int32_t addresses[3] = {};
  int status = gdaNoErr;
  for (int i = 0; i < 3 && !status; ++i) status = GdaAppend(f, firstType + i, zeros, kIndexWords, &addresses[i]);
  GdaCursor c = gdaCursor(MavroFileKindHeader(f), swap);
  // gdaOpenRasterFile reads the three addresses from the very start of this block, so the raster
  // file must be created with a lead of 0.
  if (lead) gdaPutShort(&c, static_cast<int16_t>(lead));
  gdaPutLongs(&c, 3, addresses);
  if (lead) {
    gdaPutLong(&c, 0);
    gdaPutLong(&c, 0);
  }
  gdaKeepFirst(MavroFileClose(f), &status);
  return status;
}

}  // namespace

// A null argument takes the installed operations away again, leaving an empty set.
void gdaSetTableRecOps(const GdaTableRecOps* ops) { gdaTableRecOpsInstalled = ops ? *ops : GdaTableRecOps{}; }

const GdaTableRecOps* gdaTableRecOps() { return &gdaTableRecOpsInstalled; }

int gdaMapCreate(const char* base) { return gdaMapCreateOrdered(base, GdaHostSwap()); }

// Creates the header, vector, database and raster files in that order and stops at the first
// failure. The files made up to then are deleted, so no partial map remains.
int gdaMapCreateOrdered(const char* base, int swap) {
  const int kinds[4] = {gdaCompHeader, gdaCompVector, gdaCompDatabase, gdaCompRaster};
  int status = gdaNoErr;
  int made = 0;
  // The count goes up after a failed kind as well. If the vector file fails, made is 2 and the
  // cleanup visits the header file and the vector file itself.
  for (; made < 4 && !status; ++made) {
    switch (kinds[made]) {
      case gdaCompHeader:
        status = GdaCreateHeaderFile(base, swap);
        break;
      case gdaCompVector:
        status = GdaCreateVectorFile(base, swap);
        break;
      case gdaCompDatabase:
        status = GdaCreateIndexFile(base, gdaCompDatabase, kSegTableIndex, 3, swap);
        break;
      default:
        status = GdaCreateIndexFile(base, gdaCompRaster, kSegCoverIndex, 0, swap);
        break;
    }
  }
  if (status) {
    // The failing kind may have left a file that was already there.
    for (int i = 0; i < made; ++i) {
      // The failing kind is the last one visited, so leaving the loop here skips that file alone;
      // the ones created before it are already deleted.
      if (status == gdaFileAlreadyExistsErr && i == made - 1) break;
      MavroFileDelete(base, kinds[i]);
    }
  }
  return status;
}

// Opens the header, database, vector and raster files, then loads the name tables. The map pointer
// is set once all of that has succeeded; after an error it is null, the files are closed and the
// record is freed.
int gdaMapOpen(const char* base, int flags, MapRecord** map) {
  *map = nullptr;
  gdaErrorStateInit();
  gdaClearError();
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(MapRecord))) return status;
  MapRecord* m = static_cast<MapRecord*>(p);
  m->flags = flags & (GDA_FILE_READ | GDA_FILE_WRITE);
  int status = gdaStrDup(&m->name, base);
  if (!status) status = gdaNameTablesInit(m);
  // The address arrays must exist before the header file is read, since GdaReadGA follows the
  // chains and fills them.
  for (int i = 0; i < 3 && !status; ++i) {
    m->chains[i].addresses = varr_New(4);
    if (!m->chains[i].addresses) status = gdaRaiseLong(gdaMemAllocErr, 4);
  }
  if (!status) status = gdaTrackInit(&m->blocks);
  if (!status) status = GdaOpenHeaderFile(m);
  if (!status) status = gdaDatabaseOpen(m, m->flags);
  if (!status) status = GdaOpenVectorFile(m);
  if (!status) {
    status = gdaOpenRasterFile(m, m->flags);
    // A map opened for both reading and writing gets an empty raster file in the byte order of its
    // header file, which is then opened as if it had been there.
    if (status == gdaFileNotExistErr && m->flags == (GDA_FILE_READ | GDA_FILE_WRITE)) {
      status = GdaCreateIndexFile(m->name, gdaCompRaster, kSegCoverIndex, 0, m->header->swap);
      if (!status) status = gdaOpenRasterFile(m, m->flags);
    } else if (status == gdaFileNotExistErr) {
      // Read-only, a map without a raster file simply has no covers.
      gdaClearError();
      status = gdaNoErr;
    }
  }
  if (!status) status = gdaNameTablesLoad(m);
  if (status) {
    GdaDropFile(&m->raster);
    GdaDropFile(&m->vector);
    if (m->database) {
      // Write access is taken away from the map as well as from the file, so that the cleanup
      // writes nothing back.
      m->flags &= ~GDA_FILE_WRITE;
      void* views = m->dbViews;
      varr_Delete(static_cast<varr_t*>(views));
      m->dbViews = nullptr;
      GdaDropFile(&m->database);
    }
    GdaDropFile(&m->header);
    GdaFreeRecord(m);
    return status;
  }
  // Counts the slots in use; a comparison adds 1 or 0. View slots are counted only as far as the
  // file supplied them, 16 plus those held by the extension.
  m->clutCount = m->tlutCount = m->viewCount = 0;
  for (int i = 0; i < GDA_SLOTS; ++i) {
    m->clutCount += m->clutSlots[i] != 0;
    m->tlutCount += m->tlutSlots[i] != 0;
    m->viewCount += i < m->viewSlotCount && m->viewSlots[i] != 0;
  }
  *map = m;
  return gdaNoErr;
}

// The files stay open. Header, level and raster parts that could not be written keep their dirty
// flags, so a later flush or gdaMapClose takes them up again. A null map is accepted.
int gdaMapFlush(MapRecord* m) {
  if (!m) return gdaNoErr;
  GdaFlushHeaderFile(m);
  GdaWriteLevelElements(m);
  gdaDatabaseFlush(m);
  gdaFlushRasterFile(m);
  return gdaNoErr;
}

// Flushes and closes all four files, the header file last, going on after errors and returning the
// first one. The record is freed in every case, so the pointer must not be used again even when an
// error comes back.
int gdaMapClose(MapRecord* m) {
  if (!m) return gdaNoErr;
  int first = gdaNoErr;
  gdaKeepFirst(gdaDatabaseClose(m), &first);
  gdaKeepFirst(gdaCloseRasterFile(m), &first);
  if (m->vector) {
    gdaKeepFirst(GdaWriteLevelElements(m), &first);
    gdaKeepFirst(MavroFileClose(m->vector), &first);
    m->vector = nullptr;
  }
  if (m->header) {
    gdaKeepFirst(GdaFlushHeaderFile(m), &first);
    gdaKeepFirst(MavroFileClose(m->header), &first);
    m->header = nullptr;
  }
  GdaFreeRecord(m);
  gdaErrorStateFree();
  return first;
}

int gdaMapDelete(const char* base) {
  // Depends on the kind constants being consecutive, with the header first and the database last.
  // The same holds for gdaMapRename.
  for (int kind = gdaCompHeader; kind <= gdaCompDatabase; ++kind) MavroFileDelete(base, kind);
  return gdaNoErr;
}

int gdaMapRename(const char* oldBase, const char* newBase) {
  for (int kind = gdaCompHeader; kind <= gdaCompDatabase; ++kind) MavroFileRename(oldBase, newBase, kind);
  // Drops errors raised on the way, such as that of a component file the map does not have.
  gdaClearError();
  return gdaNoErr;
}

void gdaMapName(const MapRecord* m, char* buffer, int size) { str_Copy(buffer, m->name, static_cast<size_t>(size)); }

// The padding blanks are trimmed from the caller's copy; the record keeps its full-width text.
void gdaMapGetDescription(const MapRecord* m, char* text, int size) {
  str_Copy(text, m->descriptionText, static_cast<size_t>(size));
  str_Trim(text);
}

void gdaMapSetDescription(MapRecord* m, const char* text) {
  std::memset(m->descriptionText, ' ', GDA_DESCRIPTION);
  // Text beyond GDA_DESCRIPTION characters is cut off, and a null pointer leaves the description
  // all blank. The length is bounded, so the text is not scanned past that point.
  const size_t length = text ? strnlen(text, GDA_DESCRIPTION) : 0;
  if (length) std::memcpy(m->descriptionText, text, length);
  m->descriptionText[GDA_DESCRIPTION] = 0;
}

namespace {

// Where each group lives in the record: the identification, then groups 1
// to 5.
struct GdaGroupPlace {
  size_t offset;
  size_t size;
};
// The position in this table is the group number callers pass: 0 identification, 1 extents, 2
// units, 3 pairs, 4 projection, 5 misc. Reordering the rows would change what gdaMapGetGroup and
// gdaMapSetGroup hand over.
const GdaGroupPlace kGdaGroups[6] = {
    {offsetof(MapRecord, ident), sizeof(GdaMapIdent)},           {offsetof(MapRecord, extents), sizeof(GdaMapExtents)},
    {offsetof(MapRecord, units), sizeof(GdaMapUnits)},           {offsetof(MapRecord, pairs), sizeof(GdaMapPairs)},
    {offsetof(MapRecord, projection), sizeof(GdaMapProjection)}, {offsetof(MapRecord, misc), sizeof(GdaMapMisc)}};

// Returns null for a group outside 0 to 5 and leaves size alone; otherwise the result points into
// the record itself, not to a copy.
void* GdaGroupOf(const MapRecord* m, int group, size_t* size) {
  if (group < 0 || group > 5) return nullptr;
  *size = kGdaGroups[group].size;
  return reinterpret_cast<uint8_t*>(const_cast<MapRecord*>(m)) + kGdaGroups[group].offset;
}

}  // namespace

// Copies the group's whole structure, so record must point to the type that belongs to the group
// number.
int gdaMapGetGroup(const MapRecord* m, int group, void* record) {
  size_t size = 0;
  void* at = GdaGroupOf(m, group, &size);
  if (!at) return gdaRaise(gdaParamErr);
  std::memcpy(record, at, size);
  return gdaNoErr;
}

int gdaMapSetGroup(MapRecord* m, int group, const void* record) {
  size_t size = 0;
  void* at = GdaGroupOf(m, group, &size);
  if (!at) return gdaRaise(gdaParamErr);
  std::memcpy(at, record, size);
  // Makes the next flush encode the Map segment again. The identification and the header words in
  // misc are not part of that segment; they go out with the header block, which each flush fills
  // anyway.
  m->headerDirty = 1;
  return gdaNoErr;
}

int gdaMapCLUTCount(const MapRecord* m) { return m->clutCount; }
int gdaMapViewCount(const MapRecord* m) { return m->viewCount; }
int gdaMapDBViewCount(const MapRecord* m) { return m->dbViewLive; }
int gdaMapLineIndexCount(const MapRecord* m) { return m->chains[0].count; }
int gdaMapTextIndexCount(const MapRecord* m) { return m->chains[1].count; }
int gdaMapPointIndexCount(const MapRecord* m) { return m->chains[2].count; }

// An upper bound for the steps along a chain. A segment takes at least its six header words, so a
// file of size 600 holds no more than 100 of them, and a walk beyond 101 steps must have met one
// twice.
int64_t gdaChainLimit(const MavroFile* file) { return MavroFileSize(file) / 6 + 1; }

// Opens the vector file if need be and reads the level table again, which discards changes to it
// that have not been written.
int gdaLevelTableRead(MapRecord* m, int flags) {
  if (!m->vector) {
    if (int status = MavroFileOpen(m->name, gdaCompVector, flags, &m->vector)) return status;
  }
  return GdaReadLevelElements(m);
}

int gdaLevelTableWrite(MapRecord* m) { return GdaWriteLevelElements(m); }

// ---- levels ----

namespace {

// Ties a handle to its map, level number and first element, so that changing one of them without a
// new check makes it invalid. The name and the statistics are left out, which lets a caller edit
// the name before gdaLevelStore. Going through uint32_t keeps a negative address from spreading
// its sign into the upper half.
uint64_t GdaLevelCheck(const LevelHandle* h) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h->map)) ^ static_cast<uint64_t>(h->level) ^
         static_cast<uint64_t>(static_cast<uint32_t>(h->firstElement)) ^ kLevelTag;
}

// Levels count from 1, their records from 0. On success the caller has to release the segment.
int GdaLevelRead(MapRecord* m, int level, SegHandle* h) {
  if (level < 1 || level > GDA_LEVELS || level > m->levelCount)
    return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindVecLevel, level);
  int status = gdaSegReadAll(m->header, m->levelRecords[level - 1], kSegLevel, h);
  // gdaLevelSetName writes all 45 words back from this buffer, and the name at word offset 25
  // reaches to word 28, so a shorter record is refused and released here.
  if (!status && h->dataWords < kLevelWords) {
    gdaSegRelease(h);
    status = gdaRaiseShortLong(gdaSegTypeErr, h->type, h->address);
  }
  return status;
}

// The text needs 9 bytes, for 8 characters and the closing null.
void GdaLevelNameAt(SegHandle* h, int which, char* text) {
  GdaCursor c = gdaSegCursor(h);
  gdaSkipWords(&c, kLevelNameWord[which]);
  gdaGetText(&c, 8, text);
}

}  // namespace

// An empty name or the standard one counts as not in use: for level 7, LEVEL07 gives 0 and ROADS
// gives 1.
int gdaLevelNameInUse(int level, const char* text) {
  if (!text || !*text) return 0;
  char standard[24];
  std::snprintf(standard, sizeof standard, "LEVEL%02d", level);
  return std::strcmp(text, standard) != 0;
}

int gdaLevelGetName(MapRecord* m, int which, int level, char* text, int size) {
  if (which < 0 || which > 5) return gdaRaise(gdaParamErr);
  SegHandle h;
  if (int status = GdaLevelRead(m, level, &h)) return status;
  char name[9];
  GdaLevelNameAt(&h, which, name);
  gdaSegRelease(&h);
  str_Copy(text, name, static_cast<size_t>(size));
  return gdaNoErr;
}

int gdaLevelInit(MapRecord* m, int level, LevelHandle* handle) {
  std::memset(handle, 0, sizeof *handle);
  handle->map = m;
  handle->level = level;
  SegHandle h;
  if (int status = GdaLevelRead(m, level, &h)) return status;
  GdaLevelNameAt(&h, gdaLevelOwnName, handle->name);
  gdaSegRelease(&h);
  handle->firstElement = m->levelFirst[level - 1];
  // Comes last because it covers the fields set above. If the record cannot be read, the check
  // keeps the 0 from the memset.
  handle->check = GdaLevelCheck(handle);
  return gdaNoErr;
}

int gdaLevelGet(MapRecord* m, int level, LevelHandle* handle) {
  if (int status = gdaLevelInit(m, level, handle)) return status;
  // A level without elements still exists if it was given a name of its own. The handle is filled
  // even when the level is reported as missing.
  if (handle->firstElement == 0 && !gdaLevelNameInUse(level, handle->name))
    return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindVecLevel, level);
  return gdaNoErr;
}

int gdaLevelHandleValid(const LevelHandle* h) { return h && h->map && h->check == GdaLevelCheck(h); }

// Looks at elements only, so a level that has been named but is still empty is returned as free,
// although gdaLevelGet and gdaLevelCountUsed treat it as existing.
int gdaLevelFindFree(MapRecord* m, LevelHandle* handle) {
  for (int level = 1; level <= GDA_LEVELS; ++level)
    if (m->levelFirst[level - 1] == 0) return gdaLevelInit(m, level, handle);
  return gdaRaiseKind(gdaObjectAllocErr, gdaKindVecLevel);
}

int gdaLevelSetName(MapRecord* m, int which, int level, const char* text) {
  if (int status = gdaMapCheckWritable(m)) return status;
  if (which < 0 || which > 5) return gdaRaise(gdaParamErr);
  SegHandle h;
  if (int status = GdaLevelRead(m, level, &h)) return status;
  char name[9];
  // Cut to 8 characters before the trim: "roads north" is stored as ROADS NO. A null text stores
  // an empty name.
  str_Copy(name, text ? text : "", sizeof name);
  // The cast to unsigned char is required, as toupper is undefined for negative values other than
  // EOF.
  for (char* c = name; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  str_Trim(name);
  GdaCursor c = gdaSegCursor(&h);
  gdaSkipWords(&c, kLevelNameWord[which]);
  gdaPutText(&c, name, 8);
  // Writes the whole record as read, so the other five names and the remaining words go back
  // unchanged.
  const int status = gdaSegWriteData(&h, 0, kLevelWords, h.data);
  gdaSegRelease(&h);
  return status;
}

int gdaLevelStore(LevelHandle* handle) {
  if (!gdaLevelHandleValid(handle)) return gdaRaise(gdaInvalidStructErr);
  // The name is the only field of the handle that is stored.
  return gdaLevelSetName(handle->map, gdaLevelOwnName, handle->level, handle->name);
}

int gdaLevelCountUsed(MapRecord* m) {
  int used = 0;
  for (int level = 1; level <= GDA_LEVELS; ++level) {
    // A level with elements counts without a look at its name, which saves reading its record.
    if (m->levelFirst[level - 1] != 0) {
      ++used;
      continue;
    }
    char name[9];
    if (gdaLevelGetName(m, gdaLevelOwnName, level, name, sizeof name) == gdaNoErr && gdaLevelNameInUse(level, name))
      ++used;
  }
  // Levels beyond the map's levelCount cannot be read and count as unused; the errors they raised
  // are dropped here.
  gdaClearError();
  return used;
}

// Walks the level's element chain and tallies it by type. Live elements go to stats[k], deleted
// ones to stats[20 + k]; 40 holds all elements, 41 the deleted and 42 the live ones. An error on
// the way leaves the tallies made so far.
int gdaLevelStatistics(MapRecord* m, LevelHandle* handle) {
  if (!gdaLevelHandleValid(handle) || handle->map != m) return gdaRaise(gdaInvalidStructErr);
  std::memset(handle->stats, 0, sizeof handle->stats);
  int32_t at = handle->firstElement;
  const int64_t limit = gdaChainLimit(m->vector);
  for (int64_t steps = 0; at > 0; ++steps) {
    if (steps >= limit) return gdaRaiseTextLong2(gdaInconsistentErr, m->vector->file->path, handle->firstElement, at);
    SegHandle h;
    if (int status = gdaElemReadHeader(m->vector, at, &h)) return status;
    // Deleted elements carry a negated type, so the sign is removed first: types 1005 and -1005
    // both give k = 5, counted in stats[5] and stats[25].
    const int k = gdaTypeAbs(h.type) - 1000;
    if (h.deleted) {
      ++handle->stats[20 + k];
      ++handle->stats[41];
    } else {
      ++handle->stats[k];
      ++handle->stats[42];
    }
    ++handle->stats[40];
    at = h.link;
  }
  return gdaNoErr;
}

// Marks each element of the level as deleted and then empties the level's entry. The segments stay
// in the file; what changes is their type and the table that led to them.
int gdaLevelClear(MapRecord* m, int level) {
  if (int status = gdaMapCheckWritable(m)) return status;
  if (level < 1 || level > GDA_LEVELS) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindVecLevel, level);
  int32_t at = m->levelFirst[level - 1];
  const int64_t limit = gdaChainLimit(m->vector);
  for (int64_t steps = 0; at > 0; ++steps) {
    if (steps >= limit) return gdaRaiseTextLong2(gdaInconsistentErr, m->vector->file->path, level, at);
    SegHandle h;
    if (int status = gdaElemReadHeader(m->vector, at, &h)) return status;
    // Negating the type of an element already deleted would bring it back to life.
    if (!h.deleted) {
      h.type = static_cast<int16_t>(-h.type);
      if (int status = gdaSegWriteHeader(&h)) return status;
    }
    at = h.link;
  }
  // Done after the whole chain has been marked. If a step fails, the level still leads to its
  // elements, and a second call passes over those already marked.
  m->levelFirst[level - 1] = m->levelLast[level - 1] = 0;
  m->levelElementsDirty = 1;
  return GdaWriteLevelElements(m);
}

// ---- the raster file's cover index ----

int gdaOpenRasterFile(MapRecord* m, int flags) {
  if (int status = MavroFileOpen(m->name, gdaCompRaster, flags, &m->raster)) return status;
  GdaCursor c = gdaCursor(MavroFileKindHeader(m->raster), m->raster->swap);
  gdaGetLongs(&c, 3, m->coverIndex);
  for (int i = 0; i < 3; ++i) {
    // A map without reference covers may have no directory for them.
    if (i == 1 && m->coverIndex[i] == 0) continue;
    // Each of the three directories has its own type, 2002 to 2004, and its own run of GDA_LEVELS
    // entries in coverSlots: directory 2 starts at position 2 * GDA_LEVELS.
    if (int status = GdaReadSlots(m->raster, m->coverIndex[i], kSegCoverIndex + i, 0, GDA_LEVELS,
                                  m->coverSlots + GDA_LEVELS * i))
      return status;
  }
  return gdaNoErr;
}

// Writes the directories that have changed, each with a flag of its own, so a failure in one
// neither stops the others nor clears its own flag.
int gdaFlushRasterFile(MapRecord* m) {
  if (!m->raster || !(m->flags & GDA_FILE_WRITE)) return gdaNoErr;
  int first = gdaNoErr;
  for (int i = 0; i < 3; ++i) {
    if (!m->coverIndexDirty[i] || m->coverIndex[i] == 0) continue;
    uint8_t data[2 * kIndexWords];
    GdaCursor c = gdaCursor(data, m->raster->swap);
    gdaPutLongs(&c, GDA_LEVELS, m->coverSlots + GDA_LEVELS * i);
    const int status = gdaSegRewrite(m->raster, m->coverIndex[i], kSegCoverIndex + i, data, kIndexWords);
    if (!status) m->coverIndexDirty[i] = 0;
    gdaKeepFirst(status, &first);
  }
  return first;
}

int gdaCloseRasterFile(MapRecord* m) {
  // Comes before the test for an open file, so the raster records are also freed for a read-only
  // map that has no raster file.
  gdaFreeRasterRecs(m);
  if (!m->raster) return gdaNoErr;
  int first = gdaFlushRasterFile(m);
  gdaKeepFirst(MavroFileClose(m->raster), &first);
  m->raster = nullptr;
  return first;
}
