// The window-dump driver: header words taken in either byte order, the byte of a pixel that each colour mask names,
// opening and creating, the colour entries as tables, the "nolut" option, and the registration.
#include "base/gdbfrmts/xwd/xwd.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/typeloss.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Maps X window dumps onto the raw image engine: opening checks the header, works out where colour
// entries and pixels start, and defines one channel or three over the file. Creating writes a
// complete header, grey colour entries and an image of zeros, then goes through the same opening
// path, so that records come from a header that was read. Pixels are afterwards served by the
// engine, while the colour tables are read and written here, straight in the file's entries. The
// open files share one list of records, which keep the byte order and the table offsets found at
// opening.
constexpr int kCreatedHeader = 111;
// An entry is a 4-byte index, three 16-bit colours at offsets 4, 6 and 8, and two more bytes.
constexpr int kEntryBytes = 12;

struct XWDFileInfo {
  XWDFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int entries = 0;         // colour entries the tables are made of, at most 256
  bool bigEndian = false;  // the header's and the entries' byte order
  // -1 means the file has no such table. OpenFile sets at most one of the two offsets: this one
  // for depth 8, lutOffset for the colour depths.
  int64_t pctOffset = -1;
  int64_t lutOffset = -1;
  bool writable = false;
};

XWDFileInfo* gFiles = nullptr;

// Gives null instead of raising, so that each caller can report a bad handle in its own way.
XWDFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// The header's words in the host's order; false when it is no dump.
bool ReadWords(const uint8_t* h, uint32_t* words, bool* bigEndian) {
  *bigEndian = GetOrdered(h, 4, false) > 10000;
  // The first word is the header's size, at most 208 in a valid dump. Read in the wrong order, a
  // size of 111 becomes 0x6F000000, far above 10000, and that tells the two orders apart.
  for (int i = 0; i < 25; ++i) words[i] = GetOrdered(h + 4 * i, 4, *bigEndian);
  const uint32_t depth = words[3];
  return words[0] >= XWD_MIN_HEADER && words[0] <= XWD_MAX_HEADER && (depth == 8 || depth == 24 || depth == 32);
}

// The byte of a pixel of `pixelBytes` that holds the colour of `mask`; -1
// when the mask does not fill one whole byte of the pixel.
int MaskByte(uint32_t mask, int pixelBytes, bool mostSignificantFirst) {
  // In a 4-byte pixel the mask 0xFF0000 matches at s = 2: byte 2 when the least significant byte
  // comes first, byte 4 - 1 - 2 = 1 when the most significant does. A mask such as 0x7C00 matches
  // nowhere.
  for (int s = 0; s < pixelBytes; ++s)
    if (mask == 0xFFu << (8 * s)) return mostSignificantFirst ? pixelBytes - 1 - s : s;
  return -1;
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, XWD_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<XWDFileInfo> unwind(&gFiles, fp);
  uint8_t h[100] = {};
  uint32_t w[25];
  bool big = false;
  if (DKRead(fp, h, 0, sizeof h) < XWD_WORDS_SIZE || !ReadWords(h, w, &big))
    IMPErrChar(177, IMP_ERROR, "filename", path);
  const int64_t headerSize = w[0];
  // Taken as signed, so a size of 2^31 or more turns negative and fails the check for a positive
  // size.
  const int32_t width = static_cast<int32_t>(w[4]), height = static_cast<int32_t>(w[5]);
  const int depth = static_cast<int>(w[3]);
  const int64_t lineBytes = static_cast<int32_t>(w[12]);
  const int pixelBytes = static_cast<int>(w[11] / 8);
  if (width < 1 || height < 1)
    ReportDamaged("X window dump", path, NLSLookup("@ImageSizeNotPositive:its image size is not positive"));
  // Depth 8 needs pixels of exactly 8 bits. Depth 24 may come in 24 or 32 bits, depth 32 only in
  // 32.
  const bool pixelFits = depth == 8 ? w[11] == 8 : (w[11] == 24 || w[11] == 32) && pixelBytes * 8 >= depth;
  if (!pixelFits)
    ReportDamaged("X window dump", path,
                  MkName(NLSLookup("@XWDPixelsOf_NUM_BitsForDepth_NUM_:it has pixels of %u bits for a depth of %d"),
                         w[11], depth));
  // Multiplied in 64 bits, so a great width cannot wrap round and pass. A line length that was
  // negative as a signed word fails here too.
  if (lineBytes < int64_t{width} * pixelBytes)
    ReportDamaged("X window dump", path, NLSLookup("@LinesTooShort:its lines are too short for its width"));

  XWDFileInfo* r = unwind.NewRecord();
  r->bigEndian = big;
  // Any mode other than exactly "r" lets TableIO write the entries.
  r->writable = std::strcmp(mode, "r") != 0;
  int64_t start = headerSize;
  const uint32_t mapEntries = w[18], colours = w[19];
  if (mapEntries > 0) {
    // No more than 256 entries are used, since the tables have 256 places for each colour.
    r->entries = static_cast<int>(std::min<uint32_t>({mapEntries, colours, 256}));
    // The pixels come after all the entries present, not just those used: 300 colours move the
    // start by 3600 bytes although the tables take 256 of them.
    start += int64_t{kEntryBytes} * colours;
    (depth == 8 ? r->pctOffset : r->lutOffset) = headerSize;
  }
  if (ImageEnd(start, lineBytes, height) < 0)
    ReportDamaged("X window dump", path,
                  NLSLookup("@ImageLargerThanAnyFile:its sizes give an image larger than any file"));
  const int channels = depth == 8 ? 1 : 3;
  int at[3] = {0, 0, 0};
  if (channels == 3)
    for (int c = 0; c < 3; ++c) {
      // Words 14 to 16 are the masks of channels 1 to 3, so the order of the channels follows the
      // masks and not the order of bytes in the file.
      at[c] = MaskByte(w[14 + c], pixelBytes, w[7] == 1);
      if (at[c] < 0)
        ReportDamaged(
            "X window dump", path,
            MkName(NLSLookup("@XWDMask_NUM_NotOneByte:its colour mask 0x%x is not one byte of a pixel"), w[14 + c]));
    }
  if (RawDefine(fp, width, height, channels, 1, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The channels interleave within the pixels: each starts at its own byte of the first pixel and
  // steps by pixelBytes. With 256 entries after a 111-byte header the pixels start at 3183, and a
  // channel held in byte 2 starts at 3185.
  for (int c = 0; c < channels; ++c) RawSetChanInfo(fp, c + 1, start + at[c], pixelBytes, lineBytes, 1, 0);
  // Also fills the format's record for a caller that opens a dump directly, without having
  // registered the driver.
  XWDRegister();
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels, int colours) {
  // The upper bound keeps the line length in range: 4 bytes for each of 99999999 pixels still fit
  // in 32 bits.
  if (pixels < 1 || pixels > 99999999) IMPErrInt(162, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 99999999) IMPErrInt(162, IMP_ERROR, "lines", lines, -1);
  if (channels != 1 && channels != 3) IMPErrInt(49, IMP_ERROR, "channels", channels, -1);
  if (colours < 0 || colours > 256) IMPErrInt(11, IMP_ERROR, "colours", colours, -1);
  // An existing file is refused before anything is written, so the removal after a failed write
  // can only hit a file made here.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  const bool grey = channels == 1;
  // Grey lines are padded to a multiple of 4 bytes, so 10 pixels take 12; colour lines take 4
  // bytes a pixel and need no padding.
  const uint32_t lineBytes = grey ? (static_cast<uint32_t>(pixels) + 3) / 4 * 4 : 4u * static_cast<uint32_t>(pixels);
  // Readers take the pixels of a dump in units of the bitmap unit in the
  // pixel byte order: one-byte pixels are said to be most significant
  // byte first so that no reader turns them round in their words, and
  // 4-byte pixels come in 32-bit units.
  const uint32_t words[25] = {kCreatedHeader,
                              7,
                              2,
                              grey ? 8u : 24u,
                              static_cast<uint32_t>(pixels),
                              static_cast<uint32_t>(lines),
                              0,
                              grey ? 1u : 0u,
                              grey ? 8u : 32u,
                              1,
                              32,
                              grey ? 8u : 32u,
                              lineBytes,
                              grey ? 3u : 4u,
                              grey ? 0u : 0xFF0000u,
                              grey ? 0u : 0xFF00u,
                              grey ? 0u : 0xFFu,
                              8,
                              static_cast<uint32_t>(colours),
                              static_cast<uint32_t>(colours),
                              static_cast<uint32_t>(pixels),
                              static_cast<uint32_t>(lines),
                              0,
                              0,
                              0};
  std::vector<uint8_t> head(kCreatedHeader + kEntryBytes * static_cast<size_t>(colours), 0);
  // New headers are always most significant byte first, whatever the host; ReadWords finds that
  // out again when the file is reopened.
  for (int i = 0; i < 25; ++i) PutOrdered(&head[4 * i], words[i], 4, true);
  // Seven bytes with the NUL, from 104 to 110, which ends the header at exactly 111 bytes.
  std::memcpy(&head[104], "xwdump", 7);
  for (int i = 0; i < colours; ++i) {
    uint8_t* e = &head[kCreatedHeader + kEntryBytes * i];
    PutOrdered(e, static_cast<uint32_t>(i), 4, true);
    // All three colours get the same level in their high byte: entry 255 holds 0xFF00, which
    // TableIO reads back as 255.
    for (int c = 0; c < 3; ++c) PutOrdered(e + 4 + 2 * c, static_cast<uint32_t>(i) * 256, 2, true);
    e[10] = 7;
  }
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  const uint8_t zero = 0;
  // Writing the last byte first brings the file to its full length, so a lack of room can show
  // before the header is written. For 10 x 5 grey pixels without entries the offset is 111 + 60 -
  // 1 = 170.
  const int64_t last = static_cast<int64_t>(head.size()) + int64_t{lineBytes} * lines - 1;
  const bool written =
      DKWrite(fp, &zero, last, 1) == 1 &&
      DKWrite(fp, head.data(), 0, static_cast<int64_t>(head.size())) == static_cast<int64_t>(head.size());
  // The close stands first in the condition so that it happens even after a failed write, before
  // the file is removed.
  if (DKClose(fp) != 0 || !written) {
    std::remove(path);
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  }
  // The update mode makes the new record writable, so the grey entries can be replaced through
  // TableIO.
  return OpenFile(path, "r+");
}

void TableIO(FILE* fp, int func, int segment, uint8_t* table, bool pct) {
  XWDFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  const int64_t offset = r ? (pct ? r->pctOffset : r->lutOffset) : -1;
  // The code below uses r and offset without further tests, so it depends on this call not
  // returning when there is no record or no such table.
  CheckTableAccess(fp, r != nullptr, func, r && r->writable, pct ? 1 : segment, offset >= 0);
  // The whole table is cleared because the file may have fewer than 256 entries; places past the
  // last entry read as 0.
  if (func == 0) std::memset(table, 0, pct ? 768 : 256);
  for (int i = 0; i < r->entries; ++i) {
    uint8_t e[kEntryBytes] = {};
    const int64_t at = offset + int64_t{kEntryBytes} * i;
    // The entry is read for a write as well, so that its index, its last two bytes and, for a
    // lookup table, the other two colours go back unchanged.
    DKRead(fp, e, at, kEntryBytes);
    for (int c = 0; c < 3; ++c) {
      // A lookup table is one colour: segments 1, 2 and 3 pick the first, second and third of the
      // entry.
      if (!pct && c != segment - 1) continue;
      // The pseudo-colour table holds its colours one after another, 256 bytes each: the second
      // colour of entry 5 is at 256 + 5 = 261.
      uint8_t& value = pct ? table[c * 256 + i] : table[i];
      // A table keeps 8 of an entry's 16 bits. Reading takes the high byte, and writing 200 stores
      // 200 * 256 = 0xC800, which reads back as 200.
      if (func == 0)
        value = static_cast<uint8_t>(GetOrdered(e + 4 + 2 * c, 2, r->bigEndian) >> 8);
      else
        PutOrdered(e + 4 + 2 * c, uint32_t{value} * 256, 2, r->bigEndian);
    }
    if (func == 1 && DKWrite(fp, e, at, kEntryBytes) != kEntryBytes)
      IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "fp", fp2filename(fp));
  }
}

}  // namespace

int XWDTestOpen(const GDBTestInfo* probe) {
  // ReadWords takes 25 words without knowing the length, so fewer than 100 bytes must be turned
  // away first.
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < XWD_WORDS_SIZE || !probe->header) return 0;
  uint32_t words[25];
  bool big = false;
  return ReadWords(reinterpret_cast<const uint8_t*>(probe->header), words, &big) ? 1 : 0;
}

FILE* XWDOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

// Table changes were written to the file as they were made, so no table has to be saved at close.
int XWDClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

FILE* XWDCreate(const char* path, int pixels, int lines, int channels, int colours) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, colours); })) return nullptr;
  return fp;
}

FILE* XWDGDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  int colours = 256;
  if (options && *options) {
    // The comparison ignores case. Any other option raises its error in the trap and returns null
    // before a file is made.
    if (strcasecmp(options, "nolut") != 0) {
      IMPTrapHere([&] {
        IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
      });
      return nullptr;
    }
    // With no entries the header's map words are 0, so OpenFile leaves both table offsets at -1.
    colours = 0;
  }
  // Channels are of 8 bits whatever type was asked for.
  FILE* fp = XWDCreate(path, pixels, lines, channels, colours);
  // Said only once the file exists; a failed creation has already reported its own error.
  if (fp) TellStoredType("X window dump", path, dataType, 1);
  return fp;
}

int XWDSegNext(FILE* fp, int layerType, int previous) {
  XWDFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  if (!r) {
    IMPTrapHere([&] { IMPErrChar(177, IMP_ERROR, "fp", ""); });
    return -1;
  }
  // The segments offered follow from the offsets, so a dump without entries has no table to find.
  return ColourTableSegNext(r->pctOffset >= 0, r->lutOffset >= 0, layerType, previous);
}

int XWDPctIO(FILE* fp, int func, int segment, uint8_t* table) {
  return IMPTrapHere([&] { TableIO(fp, func, segment, table, true); }) ? 0 : -1;
}

int XWDLutIO(FILE* fp, int func, int segment, uint8_t* table) {
  return IMPTrapHere([&] { TableIO(fp, func, segment, table, false); }) ? 0 : -1;
}

StringList XWDGetOptionKeywords() { return AddStringToList(nullptr, "nolut"); }

StringList XWDGetOptionKeywordValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "nolut") != 0) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "Y"), "N");
}

const char* XWDGetOptionKeywordDefaultValue(const char* keyword) {
  // The default "N" matches XWDGDBCreate, which makes 256 grey entries when no option is given.
  return keyword && strcasecmp(keyword, "nolut") == 0 ? "N" : nullptr;
}

void XWDRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(XWD_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->Hint = RawHint;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->GetChanInfo = RawGetChanInfo;
    info->MetaDataIO = RawMetaDataIOWithPCT;
    info->Open = XWDOpen;
    info->Close = XWDClose;
    info->Test = XWDTestOpen;
    info->SegNext = XWDSegNext;
    info->PctIO = XWDPctIO;
    info->LutIO = XWDLutIO;
    // The option-taking form goes in the record; XWDCreate takes a count of colours in place of a
    // data type and options.
    info->Create = XWDGDBCreate;
    info->GetOptionKeywords = XWDGetOptionKeywords;
    info->GetOptionKeywordValues = XWDGetOptionKeywordValues;
    info->GetOptionKeywordDefault = XWDGetOptionKeywordDefaultValue;
    std::strcpy(info->ShortName, "XWD");
    info->Description = "X Window Dump";
  });
}
