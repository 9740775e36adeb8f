// The ERDAS driver: header fields in either byte order, the checks that refuse a layout the header or the file's
// length cannot give, opening and creating, the georeferencing fields, the swapping option, and the registration.
#include "base/gdbfrmts/erdas/erdas.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/typeloss.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"

namespace {

// Opening checks the 128-byte header, then describes each channel's place and byte order to the
// raw image engine, which does the pixel transfers from then on. Creating writes a header and the
// file's last byte, closes the file and opens it again through the same checks. Each open file has
// a record in the list at gFiles, holding the header copy that georeferencing reads and changes.
// The inner functions raise errors, and the public entry points trap them and turn them into a
// null handle or -1 where they return a result.
struct ERDFileInfo {
  ERDFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // The header as the file holds it, in the file's byte order; the
  // georeferencing writer changes it and writes it back whole.
  uint8_t header[ERD_HEADER_SIZE] = {};
  // Fixed at opening from the header, and used for each later field access, so a rewritten header
  // keeps its byte order.
  bool littleEndian = true;
};

// Head of the list of open files, shared by opening, lookup and closing.
ERDFileInfo* gFiles = nullptr;

// A successful Promote leaves the wanted record at the head of the list, which is why the head is
// the answer. A lookup can therefore reorder the list.
ERDFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Fields of `bytes` bytes in the header's byte order.
uint32_t GetField(const uint8_t* p, int bytes, bool littleEndian) {
  uint32_t v = 0;
  // Byte i counted from the least significant end is shifted by 8 * i. The bytes 2C 01 give 300 in
  // little-endian order, as do 01 2C in the other. The result is not sign-extended, so callers
  // cast 2-byte fields to int16_t.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[littleEndian ? i : bytes - 1 - i]) << (8 * i);
  return v;
}
void PutField(uint8_t* p, uint32_t v, int bytes, bool littleEndian) {
  for (int i = 0; i < bytes; ++i) p[littleEndian ? i : bytes - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
}
float GetReal(const uint8_t* p, bool littleEndian) {
  const uint32_t bits = GetField(p, 4, littleEndian);
  float f;
  // Copying the bits reinterprets them as a float without an aliasing or alignment problem.
  std::memcpy(&f, &bits, 4);
  return f;
}
void PutReal(uint8_t* p, double value, bool littleEndian) {
  const float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutField(p, bits, 4, littleEndian);
}

bool IsMagic(const uint8_t* head, const char* magic) {
  // Compares six characters without regard to case, so the header needs no terminating zero.
  return strncasecmp(reinterpret_cast<const char*>(head), magic, 6) == 0;
}
bool HasMagic(const uint8_t* head) { return IsMagic(head, "HEAD74") || IsMagic(head, "HEADER"); }

// A header the layout cannot be taken from is refused with what is wrong:
// a reader would otherwise allocate and read for an image that is not
// there.
[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@ERDASFile_FLN_Damaged_TXT_:The ERDAS file %s is damaged:\n%s.\n"), path, what);
  // Keeps the [[noreturn]] promise should IMPError ever come back.
  std::abort();
}

// Image bytes of a layout, or -1 when they would pass 2^63 with the header.
int64_t ImageBytes(int64_t pixels, int64_t lines, int64_t channels, int64_t bytes) {
  // Leaving out the header size lets callers add it to the result without overflow. The four sizes
  // must be at least 1, because the limit is divided by all but the first.
  const int64_t limit = INT64_MAX - ERD_HEADER_SIZE;
  if (pixels > limit / lines) return -1;
  int64_t n = pixels * lines;
  if (n > limit / channels) return -1;
  n *= channels;
  if (n > limit / bytes) return -1;
  return n * bytes;
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, ERD_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  // Covers the handle and the new record until Keep at the end, as every check below can leave
  // through an error.
  OpenUnwind<ERDFileInfo> unwind(&gFiles, fp);
  uint8_t head[ERD_HEADER_SIZE] = {};
  const int64_t got = DKRead(fp, head, 0, ERD_HEADER_SIZE);
  // Fewer than six bytes or a wrong magic means another kind of file; a right magic with a short
  // header is reported as a damaged ERDAS file instead.
  if (got < 6 || !HasMagic(head)) IMPErrChar(19, IMP_ERROR, "filename", path);
  if (got < ERD_HEADER_SIZE) Damaged(path, NLSLookup("@ERDASHeaderCutShort:its header is cut short"));

  ERDFileInfo* r = unwind.NewRecord();
  std::memcpy(r->header, head, sizeof head);
  // Byte 8 starts the channel count: 3 channels are stored as 03 00 in little-endian order and as
  // 00 03 otherwise.
  const bool little = head[8] != 0;
  r->littleEndian = little;

  int64_t pixels, lines;
  if (IsMagic(head, "HEAD74")) {
    pixels = static_cast<int32_t>(GetField(head + 16, 4, little));
    lines = static_cast<int32_t>(GetField(head + 20, 4, little));
  } else {
    // Sizes as reals, truncated; a value out of the integers' range is as
    // wrong as a negative one.
    const float p = GetReal(head + 16, little), l = GetReal(head + 20, little);
    // The range test comes before the cast, because converting a float that does not fit is
    // undefined. The -1 is then refused below with the other sizes under 1, as is 0.5, which
    // truncates to 0.
    pixels = std::isfinite(p) && std::fabs(p) < 2147483647.0f ? static_cast<int64_t>(p) : -1;
    lines = std::isfinite(l) && std::fabs(l) < 2147483647.0f ? static_cast<int64_t>(l) : -1;
  }
  const int pack = static_cast<int16_t>(GetField(head + 6, 2, little));
  const int channels = static_cast<int16_t>(GetField(head + 8, 2, little));
  // 0 means one byte per pixel and 2 means two; anything else stops here, so the choices below
  // need only tell these two apart.
  if (pack != 0 && pack != 2)
    IMPError(22, IMP_ERROR,
             NLSLookup("@ERDAS_FLN_contains4BitPixOnly8-16Supported:Erdas file `%s' contains 4 bit pixels\nwhich are "
                       "not supported.  Only 8, and 16 bit pixels are supported.\n"),
             path);
  if (pixels < 1)
    Damaged(path, MkName(NLSLookup("@ERDASPixelsOf_NUM_:its header gives %lld pixels per line"),
                         static_cast<long long>(pixels)));
  if (lines < 1)
    Damaged(path, MkName(NLSLookup("@ERDASLinesOf_NUM_:its header gives %lld lines"), static_cast<long long>(lines)));
  if (channels < 1) Damaged(path, MkName(NLSLookup("@ERDASChannelsOf_NUM_:its header gives %d channels"), channels));
  const int bytes = pack == 0 ? 1 : 2;
  const int dataType = pack == 0 ? 1 : 3;
  // Must follow the checks for sizes under 1, since ImageBytes divides by them.
  const int64_t imageBytes = ImageBytes(pixels, lines, channels, bytes);
  if (imageBytes < 0) Damaged(path, NLSLookup("@ERDASImageTooLarge:its sizes give an image larger than any file"));
  // Compares the end of the image with the real file length, so a header cannot promise pixels the
  // file does not hold.
  if (const char* why = ImagePastFile(ERD_HEADER_SIZE + imageBytes, DKSize(path))) Damaged(path, why);

  if (RawDefine(fp, static_cast<int>(pixels), static_cast<int>(lines), channels, dataType, RAW_INTERLEAVE_LINE,
                ERD_HEADER_SIZE) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  for (int k = 1; k <= channels; ++k)
    RawSetChanInfo(fp, k, ERD_HEADER_SIZE + (k - 1) * pixels * bytes, bytes, int64_t{channels} * pixels * bytes,
                   dataType, little ? 1 : 0);
  ERDRegister();
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  struct stat status;
  // An existing file is never overwritten; creation stops before anything is opened.
  if (stat(path, &status) == 0) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (pixels < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  if (channels < 1) IMPErrInt(11, IMP_ERROR, "channels", channels, -1);
  // Every type but 1 takes two bytes per pixel, whatever its own width.
  const int pack = dataType == 1 ? 0 : 2;
  const int bytes = pack == 0 ? 1 : 2;
  bool little = true;
  if (!options || !*options || strcasecmp(options, "SWAP") == 0)
    little = true;
  else if (strcasecmp(options, "NOSWAP") == 0)
    little = false;
  else
    IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
  // A channel count past 16 bits cannot be stored in the header.
  if (channels > INT16_MAX) IMPErrInt(11, IMP_ERROR, "channels", channels, -1);
  const int64_t imageBytes = ImageBytes(pixels, lines, channels, bytes);
  if (imageBytes < 0) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);

  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  uint8_t head[ERD_HEADER_SIZE];
  // Bytes that no field below sets stay blanks.
  std::memset(head, ' ', sizeof head);
  std::memcpy(head, "HEAD74", 6);
  PutField(head + 106, 0, 2, little);
  PutField(head + 6, static_cast<uint32_t>(pack), 2, little);
  PutField(head + 8, static_cast<uint32_t>(channels), 2, little);
  // Map type 1 is what GeorefIO reads back as "UTM".
  PutField(head + 88, 1, 2, little);
  PutField(head + 90, 256, 2, little);
  PutField(head + 16, static_cast<uint32_t>(pixels), 4, little);
  PutField(head + 20, static_cast<uint32_t>(lines), 4, little);
  PutField(head + 24, 1, 4, little);
  PutField(head + 28, 1, 4, little);
  PutReal(head + 108, 0.0, little);
  PutReal(head + 112, 0.0, little);
  PutReal(head + 116, 0.0, little);
  // Pixel sizes of 1, with the centre of the first pixel at 0, 0 from the fields at 112 and 116.
  PutReal(head + 120, 1.0, little);
  PutReal(head + 124, 1.0, little);
  const uint8_t zero = 0;
  // One byte at the very end gives the file its full length without writing the pixels. An image
  // of 100 x 50 x 3 bytes is 15000 long, so the byte goes to 15127 and the file has 15128 bytes.
  const bool written =
      DKWrite(fp, head, 0, ERD_HEADER_SIZE) == ERD_HEADER_SIZE && DKWrite(fp, &zero, 127 + imageBytes, 1) == 1;
  // Closed even after a failed write, so that the handle is gone before the file is removed.
  const bool closed = DKClose(fp) == 0;
  // A file that could not be given its whole length is no image: it goes.
  if (!written || !closed) {
    std::remove(path);
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  }
  // Reopening for update runs the normal checks and sets up the record and the raw engine for the
  // new file.
  return OpenFile(path, "r+");
}

// The units text and the four numbers are used without a null check, so callers must pass them
// all; for reading, `units` must have room for the decoded text.
int GeorefIO(FILE* fp, int func, char* units, double* x, double* xSize, double* y, double* ySize) {
  if (!IMPHandleValid(fp) || fp2type(fp) != ERD_FORMAT) IMPErrChar(12, IMP_ERROR, "fp", "");
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  ERDFileInfo* r = Find(fp);
  if (!r) IMPErrChar(12, IMP_ERROR, "fp", "");
  uint8_t* h = r->header;
  const bool little = r->littleEndian;
  if (func == 0) {
    const int mapType = static_cast<int16_t>(GetField(h + 88, 2, little));
    std::strcpy(units, mapType == 0 ? "LONG/LAT" : mapType == 1 ? "UTM" : mapType == 2 ? "FEET" : "METRE");
    const int kind = DecodeGeosys(units, units);
    *x = GetReal(h + 112, little);
    *y = GetReal(h + 116, little);
    *xSize = GetReal(h + 120, little);
    *ySize = GetReal(h + 124, little);
    // Written as a negated test so that NaN is replaced along with zero and negative sizes.
    if (!(*xSize > 0)) *xSize = 1.0;
    if (*ySize == 0) *ySize = 1.0;
    // The file holds a positive height for these kinds, while callers get a negative one, as y
    // falls from line to line. With centre 1000, 5000 and size 30 the corner becomes 985, 5015.
    // The sign must be set before the half pixel is taken off.
    if (kind == 1 || kind == 4 || kind == 6) *ySize = -*ySize;
    *x -= *xSize / 2;
    *y -= *ySize / 2;
    return kind;
  }
  // The kind is settled before the header copy is touched, so unsupported units leave it
  // unchanged.
  const int kind = DecodeGeosys(units, nullptr);
  int mapType;
  if (kind == 1 || kind == 2)
    mapType = 1;
  else if (kind == 3)
    mapType = 0;
  else if (kind == 6 || kind == 43 || kind == 44)
    mapType = 2;
  else
    return IMPErrChar(177, IMP_ERROR, "Error", "Unsupported projection type");
  PutField(h + 88, static_cast<uint32_t>(mapType), 2, little);
  // The reverse of reading: corner 985 with width 30 stores centre 1000, and corner 5015 with
  // height -30 stores 5000. The signed height is needed here; only the stored size loses its sign.
  PutReal(h + 112, *x + *xSize / 2, little);
  PutReal(h + 120, std::fabs(*xSize), little);
  PutReal(h + 116, *y + *ySize / 2, little);
  // Kind 3 is stored with a negative height because reading does not flip the sign for it.
  PutReal(h + 124, kind == 3 ? -std::fabs(*ySize) : std::fabs(*ySize), little);
  // Writes all 128 bytes from the copy, so fields not changed here go back as they were read.
  if (DKWrite(fp, h, 0, ERD_HEADER_SIZE) != ERD_HEADER_SIZE) IMPErrChar(IMPErrno(), IMP_ERROR, "fp", fp2filename(fp));
  return kind;
}

void CloseFile(FILE* fp) {
  // The handle is checked before it is looked up, and one without a record in this driver's list
  // is an error.
  ERDFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  CloseRecord(&gFiles, r);
}

}  // namespace

int ERDTestOpen(const GDBTestInfo* probe) {
  // More than six header bytes are required before the magic is compared, and only a probe of a
  // file can match.
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength <= 6 || !probe->header) return 0;
  return HasMagic(reinterpret_cast<const uint8_t*>(probe->header)) ? 1 : 0;
}

FILE* ERDOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // The result is captured by reference to carry it out of the trap. A null mode opens for
  // reading.
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

void ERDClose(FILE* fp) {
  IMPTrapHere([&] { CloseFile(fp); });
}

FILE* ERDGDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType, options); })) return nullptr;
  // Every type but 8-bit is stored as 16-bit unsigned.
  TellStoredType("ERDAS", path, dataType, dataType == 1 ? 1 : 3);
  return fp;
}

FILE* ERDCreate(const char* path, int pixels, int lines, int channels, int dataType) {
  // Empty options select little-endian order in CreateFile.
  return ERDGDBCreate(path, pixels, lines, channels, dataType, "");
}

int ERDGeorefIO(FILE* fp, int func, char* units, double* x, double* xSize, double* y, double* ySize) {
  int kind = -1;
  // Trapped errors answer -1 here, whatever `kind` held.
  if (!IMPTrapHere([&] { kind = GeorefIO(fp, func, units, x, xSize, y, ySize); })) return -1;
  return kind;
}

StringList ERDGetOptionKeywords() { return AddStringToList(nullptr, "Swapping"); }

StringList ERDGetOptionKeywordValues(const char* keyword) {
  if (!IMPSameName(keyword, "Swapping")) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "SWAP"), "NOSWAP");
}

const char* ERDGetOptionKeywordDefaultValue(const char* keyword) {
  // Agrees with CreateFile, which treats empty options as "SWAP".
  return IMPSameName(keyword, "Swapping") ? "SWAP" : nullptr;
}

namespace {
// Fits ERDClose, which returns nothing, to a slot that must return an int.
int CloseSlot(FILE* fp) {
  ERDClose(fp);
  return 0;
}
}  // namespace

void ERDRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ERD_FORMAT);
    // Without a record there is nothing to fill, and the call ends quietly.
    if (!info) return;
    // The Raw functions can serve as slots directly because OpenFile has already described the
    // layout to the engine; only opening, testing, creating, closing, georeferencing and the
    // options need code of this driver.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Create = ERDGDBCreate;
    info->GeorefIO = ERDGeorefIO;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->Close = CloseSlot;
    info->Open = ERDOpen;
    info->SegDescIO = RawSegDescIO;
    info->GetChanInfo = RawGetChanInfo;
    info->Test = ERDTestOpen;
    info->MetaDataIO = RawMetaDataIO;
    info->GetOptionKeywords = ERDGetOptionKeywords;
    info->GetOptionKeywordValues = ERDGetOptionKeywordValues;
    info->GetOptionKeywordDefault = ERDGetOptionKeywordDefaultValue;
    std::strcpy(info->ShortName, "ERD");
    info->Description = "ERDAS";
  });
}
