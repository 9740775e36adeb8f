// The BMP driver: the header read and checked, the layout handed to the raw engine, the palette as a pseudo-colour
// table, the nibble line reader of 4-bit images, creation padded with zeros, and the registration.
#include "base/gdbfrmts/bmp/bmp.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/typeloss.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Where the colour table stands and how its entries are stored.
enum PctKind {
  kPctBitmap = 0,  // 1-bit file: the two colours belong to its bitmap segment
  kPctQuad = 1,    // blue, green, red and a reserved byte
  kPctTriple = 2,  // blue, green, red
  kPctNone = 3
};

constexpr int64_t kHeaderSize = 54;
constexpr int kHeaderRead = 255;

struct BMPFileInfo {
  BMPFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int64_t pctOffset = 0;
  int32_t pctEntries = 0;
  int32_t pctKind = kPctNone;
  int32_t unchanged = 1;  // 0: created here, the size field is written at close
  int32_t bitColor = 1;   // 1 "oneblack", 0 "onewhite"
  int32_t bitsPerPixel = 0;
  // Bytes of one colour entry of an opened 1-bit file, whose two colours
  // its bitmap offers; 0 for other files.
  int32_t bitEntrySize = 0;
  // The image's geometry; the row buffer serves 4-bit files.
  int32_t width = 0;
  int32_t height = 0;
  int64_t rowSize = 0;
  int64_t imageEnd = 0;
  std::vector<uint8_t> row;
};

BMPFileInfo* gFiles = nullptr;

BMPFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

BMPFileInfo* Known(FILE* fp, int error) {
  BMPFileInfo* r = Find(fp);
  if (!r) {
    const char* name = fp && fpValidate(fp) ? fp2filename(fp) : nullptr;
    IMPErrChar(error, IMP_ERROR, "fp", name ? name : "");
  }
  return r;
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return static_cast<uint32_t>(Get16(p)) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

int EntrySize(int kind) { return kind == kPctQuad ? 4 : 3; }

// Bytes of one stored row, padded to a multiple of 4.
int64_t RowSize(int bits, int64_t width) { return (width * bits + 31) / 32 * 4; }

int64_t SizeOfOpenFile(FILE* fp) {
  struct stat status;
  if (fstat(fileno(fp), &status) != 0) return -1;
  return static_cast<int64_t>(status.st_size);
}

// What is wrong is told too: a user can tell a file cut short in a copy
// from one whose writer got the header wrong.
[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@BMPFile_FLN_Damaged_TXT_:The BMP file %s is damaged or truncated:\n%s.\n"), path,
           what);
  std::abort();
}

// The image's layout for the raw engine, the same for opened and created
// files. `top` is the top line, which is stored last.
void DescribeLayout(FILE* fp, int bits, int width, int height, int64_t rowSize, int64_t dataOffset) {
  const int64_t top = dataOffset + int64_t{height - 1} * rowSize;
  const int channels = bits == 24 ? 3 : bits == 1 ? 0 : 1;
  if (RawDefine(fp, width, height, channels, 1, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  switch (bits) {
    case 1:
      RawSetBitmapInfo(fp, 1, top, static_cast<int>(-8 * rowSize), 0);
      break;
    case 4:
      FCNSetChanInfo(fp, 1, 1, 1, BMPReadNibbleLine, nullptr, 0);
      break;
    case 8:
      RawSetChanInfo(fp, 1, top, 1, -rowSize, 1, 1);
      break;
    default:
      for (int c = 0; c < 3; ++c) RawSetChanInfo(fp, 3 - c, top + c, 3, -rowSize, 1, 1);
      break;
  }
}

void ReadPct(BMPFileInfo* r, uint8_t* table) {
  const int entry = EntrySize(r->pctKind);
  std::vector<uint8_t> bytes(static_cast<size_t>(r->pctEntries) * entry);
  const int64_t got = DKRead(r->handle, bytes.data(), r->pctOffset, static_cast<int64_t>(bytes.size()));
  for (int64_t i = 0; i < got / entry; ++i) {
    const uint8_t* e = bytes.data() + i * entry;
    table[i] = e[2];
    table[256 + i] = e[1];
    table[512 + i] = e[0];
  }
}

void WritePct(BMPFileInfo* r, const uint8_t* table) {
  const int entry = EntrySize(r->pctKind);
  std::vector<uint8_t> bytes(static_cast<size_t>(r->pctEntries) * entry, 0);
  for (int i = 0; i < r->pctEntries; ++i) {
    uint8_t* e = bytes.data() + int64_t{i} * entry;
    e[0] = table[512 + i];
    e[1] = table[256 + i];
    e[2] = table[i];
  }
  DKWrite(r->handle, bytes.data(), r->pctOffset, static_cast<int64_t>(bytes.size()));
}

// The record of a file being opened or created, at the head of the list
// and in the unwinder's care until the file is handed out.
BMPFileInfo* NewRecord(OpenUnwind<BMPFileInfo>& unwind, int bits, int width, int height, int64_t rowSize,
                       int64_t dataOffset) {
  BMPFileInfo* r = unwind.NewRecord();
  r->bitsPerPixel = bits;
  r->width = width;
  r->height = height;
  r->rowSize = rowSize;
  r->imageEnd = dataOffset + int64_t{height} * rowSize;
  return r;
}

bool ForUpdate(const char* mode) { return mode && (std::strchr(mode, '+') || std::strchr(mode, 'w')); }

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, GDB_FORMAT_BMP, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<BMPFileInfo> unwind(&gFiles, fp);

  uint8_t head[kHeaderRead] = {};
  const int64_t got = DKRead(fp, head, 0, kHeaderRead);
  if (got < 2 || head[0] != 'B' || head[1] != 'M')
    IMPError(19, IMP_ERROR, NLSLookup("@NotBMPFile_FLN_:%s is not a BMP file.\n"), path);
  DebugOver(2, "<BMPDBOpen %s %s ", path, mode);

  const int64_t fileSize = SizeOfOpenFile(fp);
  const int64_t dataOffset = Get32(head + 10);
  const int64_t infoSize = Get32(head + 14);
  const int64_t pctOffset = 14 + infoSize;
  int64_t width = 0, height = 0, count = 0;
  int bits = 0;
  uint32_t compression = 0, colorsUsed = 0;
  if (infoSize == 12) {
    if (got < 26) Damaged(path, NLSLookup("@BMPHeaderCutShort:its header is cut short"));
    width = Get16(head + 18);
    height = Get16(head + 20);
    bits = Get16(head + 24);
    count = 256;
    DebugOver(2, "OS2 1.3 x=%d y=%d d=%d ", static_cast<int>(width), static_cast<int>(height), bits);
  } else {
    if (got < 50) Damaged(path, NLSLookup("@BMPHeaderCutShort:its header is cut short"));
    DebugOver(2, infoSize == 64 ? "OS2 2.2 " : infoSize == 40 ? "Win 3 " : "default ");
    width = static_cast<int32_t>(Get32(head + 18));
    height = static_cast<int32_t>(Get32(head + 22));
    bits = Get16(head + 28);
    compression = Get32(head + 30);
    colorsUsed = Get32(head + 46);
    count = colorsUsed;
  }
  if (compression != 0) {
    DebugOver(2, "compressed %d>", static_cast<int>(compression));
    IMPError(19, IMP_ERROR, NLSLookup("@CompressionNotSuppForBMP:Compression not supported for BMP files.\n"));
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    IMPError(19, IMP_ERROR, NLSLookup("@ImageDepthOf_NUM_NotSupported:An image depth of %d is not supported.\n"), bits);
  if (bits == 4 && ForUpdate(mode))
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableOpen4BitFile_FLN_ForUpdateAccess:Unable to open 4bit files like\n`%s' for update "
                       "access.\n"),
             path);

  // The header's sizes must describe an image that the file holds: a
  // damaged header would otherwise let a reader allocate and read for an
  // image that is not there.
  const int64_t rowSize = RowSize(bits, width);
  if (width < 1)
    Damaged(path, MkName(NLSLookup("@BMPWidthOf_NUM_:its header gives a width of %d pixels"), static_cast<int>(width)));
  if (height < 1)
    Damaged(path,
            MkName(NLSLookup("@BMPHeightOf_NUM_:its header gives a height of %d lines"), static_cast<int>(height)));
  if (dataOffset > fileSize)
    Damaged(path, NLSLookup("@BMPImageOffsetPastEnd:its image is placed past the end of the file"));
  if (rowSize > (fileSize - dataOffset) / height || rowSize * 8 > INT32_MAX)
    Damaged(path, NLSLookup("@BMPImageCutShort:its image is larger than what the file holds"));
  // Only now are the sizes known to fit the file, so that the image's
  // bytes can be counted without overflow.
  if (infoSize != 12 && count == 0) {
    const int64_t imageBytes = (int64_t{bits} * width + 7) / 8 * height;
    const int entry = infoSize == 40 && bits != 1 ? 4 : 3;
    count = (fileSize - imageBytes - kHeaderSize) / entry;
  }
  count = std::clamp<int64_t>(count, 0, 256);
  DebugOver(2, "x=%d y=%d d=%d pct=%d ", static_cast<int>(width), static_cast<int>(height), bits,
            static_cast<int>(count));

  BMPFileInfo* r = NewRecord(unwind, bits, static_cast<int>(width), static_cast<int>(height), rowSize, dataOffset);
  r->pctOffset = pctOffset;
  r->pctKind = bits == 1                          ? kPctBitmap
               : bits == 24                       ? kPctNone
               : infoSize == 12 || infoSize == 64 ? kPctTriple
                                                  : kPctQuad;
  if (r->pctKind == kPctQuad || r->pctKind == kPctTriple) {
    const int entry = EntrySize(r->pctKind);
    const int64_t room = std::max<int64_t>(0, (fileSize - pctOffset) / entry);
    // A table the header counts must be there; the table that the header
    // leaves to be worked out is cut to what the file holds.
    if (colorsUsed != 0 && count > room)
      Damaged(path, NLSLookup("@BMPColourTableCutShort:its colour table is cut short"));
    count = std::min(count, room);
  }
  r->pctEntries = static_cast<int32_t>(count);
  if (bits == 1 && dataOffset >= pctOffset + 2 * (infoSize == 12 || infoSize == 64 ? 3 : 4))
    r->bitEntrySize = infoSize == 12 || infoSize == 64 ? 3 : 4;
  DebugOver(2, "imgstart=%d pctstart=%d pctsize=%d >\n", static_cast<int>(dataOffset), static_cast<int>(pctOffset),
            static_cast<int>(count));

  if (bits == 4) r->row.assign(static_cast<size_t>(rowSize), 0);
  DescribeLayout(fp, bits, r->width, r->height, rowSize, dataOffset);
  return unwind.Keep();
}

// Zeros over a stretch of the file, written a block at a time.
void WriteZeros(FILE* fp, int64_t offset, int64_t count) {
  const std::vector<uint8_t> zeros(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)), 0);
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min<int64_t>(count - done, static_cast<int64_t>(zeros.size()));
    DKWrite(fp, zeros.data(), offset + done, n);
    done += n;
  }
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels, const char* options) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "FILE", path);
  if (channels != 0 && channels != 1 && channels != 3)
    IMPError(19, IMP_ERROR, NLSLookup("@CanNotWrite_CHAN_ToBMP:You can not write %d channels to BMP files\n"),
             channels);
  int bitColor = 1;
  if (!options || !*options || strcasecmp(options, "oneblack") == 0)
    bitColor = 1;
  else if (strcasecmp(options, "onewhite") == 0)
    bitColor = 0;
  else
    IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
  if (pixels < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);

  const int bits = channels == 0 ? 1 : channels == 1 ? 8 : 24;
  const int64_t dataOffset = channels == 0 ? 62 : channels == 1 ? 1078 : kHeaderSize;
  const int32_t entries = channels == 0 ? 2 : channels == 1 ? 256 : 0;
  const int64_t rowSize = RowSize(bits, pixels);
  // Every size and offset of the format is a 32-bit field.
  if (rowSize > (int64_t{UINT32_MAX} - dataOffset) / lines)
    IMPError(19, IMP_ERROR,
             NLSLookup("@BMPImage_NUM_NUM_TooLarge:An image of %d by %d pixels is too large for a BMP file.\n"), pixels,
             lines);

  FILE* fp = DKOpen(path, GDB_FORMAT_BMP, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<BMPFileInfo> unwind(&gFiles, fp);
  BMPFileInfo* r = NewRecord(unwind, bits, pixels, lines, rowSize, dataOffset);
  r->bitColor = bitColor;
  r->unchanged = 0;
  r->pctOffset = kHeaderSize;
  r->pctEntries = entries;
  r->pctKind = channels == 1 ? kPctQuad : kPctNone;

  uint8_t head[kHeaderSize] = {'B', 'M'};
  Put32(head + 10, static_cast<uint32_t>(dataOffset));
  Put32(head + 14, 40);
  Put32(head + 18, static_cast<uint32_t>(pixels));
  Put32(head + 22, static_cast<uint32_t>(lines));
  Put16(head + 26, 1);
  Put16(head + 28, static_cast<uint32_t>(bits));
  Put32(head + 34, static_cast<uint32_t>(int64_t{pixels} * bits * lines / 8));
  Put32(head + 38, 1);
  Put32(head + 42, 1);
  Put32(head + 46, static_cast<uint32_t>(entries));
  Put32(head + 50, static_cast<uint32_t>(entries));
  DKWrite(fp, head, 0, kHeaderSize);

  DescribeLayout(fp, bits, pixels, lines, rowSize, dataOffset);
  if (bits == 1) {
    const uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
    DKWrite(fp, bitColor ? white : black, kHeaderSize, 4);
    DKWrite(fp, bitColor ? black : white, kHeaderSize + 4, 4);
    WriteZeros(fp, dataOffset, r->imageEnd - dataOffset);
  } else {
    if (bits == 8) {
      uint8_t grey[768];
      for (int i = 0; i < 768; ++i) grey[i] = static_cast<uint8_t>(i % 256);
      WritePct(r, grey);
    }
    // The file holds its whole image from the start, so that it reopens
    // however little of it is written.
    WriteZeros(fp, r->imageEnd - 1, 1);
  }
  return unwind.Keep();
}

void CloseFile(FILE* fp) {
  BMPFileInfo* r = Known(fp, 12);
  UnlinkRecord(&gFiles, r);
  // The record and the handle go whatever the engine or the disk say.
  struct Release {
    BMPFileInfo* r;
    ~Release() {
      FILE* f = r->handle;
      delete r;
      IMPTrapHere([&] { DKClose(f); });
    }
  } release{r};
  r->row.clear();
  r->row.shrink_to_fit();
  RawClose(fp);
  if (!r->unchanged) {
    DKSync(fp);
    // The engine writes whole blocks, which may reach past the image: the
    // file ends where its image ends.
    if (SizeOfOpenFile(fp) > r->imageEnd) DKTruncate(fp2filename(fp), r->imageEnd);
    uint8_t size[4];
    Put32(size, static_cast<uint32_t>(SizeOfOpenFile(fp)));
    DKWrite(fp, size, 2, 4);
  }
}

}  // namespace

int BMPTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength <= 9 || !probe->header) return 0;
  const uint8_t* head = reinterpret_cast<const uint8_t*>(probe->header);
  if (head[0] != 'B' || head[1] != 'M') return 0;
  struct stat status;
  if (!probe->path || !DKStat(probe->path, &status)) return 0;
  return static_cast<int64_t>(status.st_size) >= int64_t{Get32(head + 2)} ? 1 : 0;
}

FILE* BMPOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

FILE* BMPCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, options); })) return nullptr;
  // Channels are of 8 bits whatever type was asked for (a bitmap has none).
  if (channels > 0) TellStoredType("BMP", path, dataType, 1);
  return fp;
}

int BMPClose(FILE* fp) {
  return IMPTrapHere([&] { CloseFile(fp); }) ? 0 : -1;
}

int BMPPctIO(FILE* fp, int mode, int, uint8_t* table768) {
  return IMPTrap([&] {
    BMPFileInfo* r = Known(fp, 11);
    if (r->pctKind != kPctQuad && r->pctKind != kPctTriple) {
      Debug("<No pct>\n");
      return;
    }
    if (mode == 0)
      ReadPct(r, table768);
    else
      WritePct(r, table768);
  })
             ? 0
             : -1;
}

int BMPSegNext(FILE* fp, int layerType, int previous) {
  BMPFileInfo* r = Find(fp);
  if (!r || previous != 0) return -1;
  if (layerType == GDB_SEG_BITMAP) return r->pctKind == kPctBitmap ? 1 : -1;
  if (layerType == GDB_SEG_PCT) return r->pctKind == kPctQuad || r->pctKind == kPctTriple ? 1 : -1;
  return -1;
}

int BMPSegCreate(FILE* fp, const char*, const char*, int layerType) {
  BMPFileInfo* r = Find(fp);
  // Only a 1-bit image has a bitmap for the segment to stand for.
  if (!r || layerType != GDB_SEG_BITMAP || r->pctKind != kPctNone || r->bitsPerPixel != 1) return -1;
  r->pctKind = kPctBitmap;
  return 1;
}

StringList BMPGetOptionKeywords() { return AddStringToList(nullptr, "DefaultBitColor"); }

StringList BMPGetOptionKeywordValues(const char* keyword) {
  if (!IMPSameName(keyword, "DefaultBitColor")) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "oneblack"), "onewhite");
}

const char* BMPGetOptionKeywordDefaultValue(const char* keyword) {
  return IMPSameName(keyword, "DefaultBitColor") ? "oneblack" : nullptr;
}

int BMPReadNibbleLine(FILE* fp, intptr_t, int line, int pixels, void* buffer) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  BMPFileInfo* r = Known(fp, 11);
  const int n = std::min(pixels, r->width);
  const int64_t got = line >= 0 && line < r->height
                          ? DKRead(fp, r->row.data(), r->imageEnd - int64_t{line + 1} * r->rowSize, r->rowSize)
                          : 0;
  if (got <= 0) {
    std::memset(out, 0, static_cast<size_t>(std::max(pixels, 0)));
    return 0;
  }
  std::fill(r->row.begin() + got, r->row.end(), 0);
  for (int i = 0; i < n; ++i) {
    const uint8_t byte = r->row[static_cast<size_t>(i / 2)];
    out[i] = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
  }
  if (pixels > n) std::memset(out + n, 0, static_cast<size_t>(pixels - n));
  return 1;
}

namespace {

// A 1-bit image is a picture in the two colours of its table, not a mask:
// its bitmap offers them as the colours of its clear (class 0) and set
// (class 1) bits.
StringList BMPMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list) {
  StringList result = RawMetaDataIOWithPCT(fp, func, layerType, object, list);
  if (func != 0 || layerType != GDB_SEG_BITMAP || object != 1) return result;
  BMPFileInfo* r = Find(fp);
  if (!r || r->pctKind != kPctBitmap || r->bitEntrySize == 0) return result;
  uint8_t entries[8] = {};
  const int64_t size = 2 * r->bitEntrySize;
  if (DKRead(r->handle, entries, r->pctOffset, size) != size) return result;
  for (int i = 0; i < 2; ++i) {
    const uint8_t* e = entries + i * r->bitEntrySize;
    result = SetAuxEntry(result, i == 0 ? "Class_0_Color" : "Class_1_Color", MkName("RGB: %d %d %d", e[2], e[1], e[0]));
  }
  return result;
}

}  // namespace

GDBInfo_s* BMPDBRegister() {
  GDBInfo_s* info = GDBRegister(GDB_FORMAT_BMP);
  if (!info) return nullptr;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->Hint = RawHint;
  info->BitmapIO = RawBitmapIO;
  info->ProjectionIO = RawProjectionIO;
  info->ChanDescIO = RawChanDescIO;
  info->SegDescIO = RawSegDescIO;
  info->MetaDataIO = BMPMetaDataIO;
  info->Open = BMPOpen;
  info->Close = BMPClose;
  info->Test = BMPTestOpen;
  info->Create = BMPCreate;
  info->PctIO = BMPPctIO;
  info->SegNext = BMPSegNext;
  info->SegCreate = BMPSegCreate;
  info->GetOptionKeywords = BMPGetOptionKeywords;
  info->GetOptionKeywordValues = BMPGetOptionKeywordValues;
  info->GetOptionKeywordDefault = BMPGetOptionKeywordDefaultValue;
  std::strcpy(info->ShortName, "BMP");
  info->Description = strdup(NLSLookup("@OS2WindowsBMP:OS/2 or Windows Bitmap"));
  info->Caps.MaxChannels = 3;
  info->ReopenWord = 224;
  return info;
}
