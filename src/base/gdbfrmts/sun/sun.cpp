// The Sun raster driver: the header probe, opening and creating with even-padded lines, the colour map's three
// planes read and written as the pseudo-colour or lookup tables, and the registration.
#include "base/gdbfrmts/sun/sun.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/typeloss.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Stored high byte first, so an accepted file begins with the bytes 59, A6, 6A, 95 in hexadecimal.
constexpr uint32_t kMagic = 0x59A66A95;

// One open file, linked into gFiles. A table offset of -1 means that the file has no table of that
// kind; OpenFile sets at most one of the two, by the number of channels. The plane length is also
// the distance in bytes from one plane to the next, so it keeps the map's own value even above
// 256.
struct SUNFileInfo {
  SUNFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int colours = 0;  // entries of each plane of the map
  int64_t pctOffset = -1;
  int64_t lutOffset = -1;
  bool writable = false;
};

SUNFileInfo* gFiles = nullptr;

// Promote brings the matching record to the head of the list, which is why the head is the answer.
// A later lookup can put another record there, so callers keep the returned pointer rather than
// read gFiles again.
SUNFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Reads up to byte 23 without a length check; both callers first make sure of the full 32 bytes.
bool HeaderAccepted(const uint8_t* h) {
  const uint32_t depth = GetOrdered(h + 12, 4, true);
  return GetOrdered(h, 4, true) == kMagic && (depth == 8 || depth == 24) && GetOrdered(h + 20, 4, true) == 1;
}

// Rounds up to an even count in 64-bit arithmetic: 5 pixels of 3 channels take 15 bytes and are
// stored in 16, while 4 pixels of 1 channel stay at 4.
int64_t LineBytes(int64_t width, int channels) { return (width * channels + 1) / 2 * 2; }

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, SUN_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<SUNFileInfo> unwind(&gFiles, fp);
  uint8_t h[SUN_HEADER_SIZE] = {};
  if (DKRead(fp, h, 0, SUN_HEADER_SIZE) < SUN_HEADER_SIZE || !HeaderAccepted(h))
    IMPErrChar(177, IMP_ERROR, "filename", path);
  const int32_t width = static_cast<int32_t>(GetOrdered(h + 4, 4, true));
  const int32_t height = static_cast<int32_t>(GetOrdered(h + 8, 4, true));
  const int channels = GetOrdered(h + 12, 4, true) == 24 ? 3 : 1;
  const int32_t mapType = static_cast<int32_t>(GetOrdered(h + 24, 4, true));
  const int32_t mapLength = static_cast<int32_t>(GetOrdered(h + 28, 4, true));
  // The sizes were read as unsigned words and turned into signed ones, so a word of 0x80000000 or
  // more is negative by now and is refused here together with zero.
  if (width < 1 || height < 1)
    ReportDamaged("Sun raster", path, NLSLookup("@ImageSizeNotPositive:its image size is not positive"));
  // The map's bytes are stepped over whatever its type, and a negative length counts as no map. A
  // map of 768 bytes puts the first line at 800, no map puts it at 32.
  const int64_t start = SUN_HEADER_SIZE + std::max<int32_t>(mapLength, 0);
  const int64_t lineBytes = LineBytes(width, channels);
  if (ImageEnd(start, lineBytes, height) < 0)
    ReportDamaged("Sun raster", path,
                  NLSLookup("@ImageLargerThanAnyFile:its sizes give an image larger than any file"));

  SUNFileInfo* r = unwind.NewRecord();
  r->writable = std::strcmp(mode, "r") != 0;
  // Only a map of type 1 is taken as three planes; with another type the file opens without a
  // table. A length of 48 gives planes of 16 entries.
  if (mapLength > 0 && mapType == 1) {
    r->colours = mapLength / 3;
    (channels == 1 ? r->pctOffset : r->lutOffset) = SUN_HEADER_SIZE;
  }
  if (RawDefine(fp, width, height, channels, 1, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The line step includes the pad byte, so odd lines do not drift. A 24-bit pixel holds blue,
  // green, red in that order: channel 1 (red) starts two bytes into the pixel and channel 3 (blue)
  // at its first byte.
  if (channels == 1)
    RawSetChanInfo(fp, 1, start, 1, lineBytes, 1, 0);
  else
    for (int k = 1; k <= 3; ++k) RawSetChanInfo(fp, k, start + 3 - k, 3, lineBytes, 1, 0);
  SUNRegister();
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels) {
  if (pixels < 1 || pixels > 99999999) IMPErrInt(162, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 99999999) IMPErrInt(162, IMP_ERROR, "lines", lines, -1);
  if (channels != 1 && channels != 3) IMPErrInt(49, IMP_ERROR, "channels", channels, -1);
  // This check has to precede the open for writing, which would empty a file already there.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  uint8_t file[SUN_HEADER_SIZE + 768];
  const uint32_t words[8] = {kMagic,
                             static_cast<uint32_t>(pixels),
                             static_cast<uint32_t>(lines),
                             channels == 1 ? 8u : 24u,
                             static_cast<uint32_t>(LineBytes(pixels, channels) * lines),
                             1,
                             1,
                             768};
  // Eight big-endian words in the order in which OpenFile and the probe read them: magic, width,
  // height, depth, image length, type, map type, map length.
  for (int i = 0; i < 8; ++i) PutOrdered(file + 4 * i, words[i], 4, true);
  // The remainder makes each plane run from 0 to 255, so equal red, green and blue give the grey
  // map.
  for (int i = 0; i < 768; ++i) file[SUN_HEADER_SIZE + i] = static_cast<uint8_t>(i % 256);
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  const bool written = DKWrite(fp, file, 0, sizeof file) == static_cast<int64_t>(sizeof file);
  // The close stands first in the condition so that it runs even after a short write; only then is
  // the partial file removed.
  if (DKClose(fp) != 0 || !written) {
    std::remove(path);
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  }
  // Reopening under the driver's own format passes the new header through the same checks as any
  // other file and builds the record.
  return OpenFile(path, "r+");
}

// The three planes of the map, at most 256 entries each: a longer map
// still has its planes where its length puts them.
std::vector<uint8_t> ReadPlanes(SUNFileInfo* r, int64_t offset, int used) {
  // In memory the planes are always 256 apart, in the file `colours` apart. A map of 16 entries is
  // read from offsets 32, 48 and 64, and entries 16 to 255 of each plane stay zero.
  std::vector<uint8_t> planes(3 * 256, 0);
  for (int p = 0; p < 3; ++p) DKRead(r->handle, &planes[p * 256], offset + int64_t{p} * r->colours, used);
  return planes;
}
// Writes just the entries that the file has room for; values beyond the map's length are dropped,
// as writing them would run into the next plane or the pixels.
void WritePlane(SUNFileInfo* r, int64_t offset, int plane, const uint8_t* values, int used) {
  if (DKWrite(r->handle, values, offset + int64_t{plane} * r->colours, used) != used)
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "fp", fp2filename(r->handle));
}

// A func of 0 reads and any other value writes. The pseudo-colour table is 768 bytes, red plane
// first, then green and blue; a lookup table is the single 256-byte plane chosen by segment 1 to
// 3.
void TableIO(FILE* fp, int func, int segment, uint8_t* table, bool pct) {
  SUNFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  const int64_t offset = r ? (pct ? r->pctOffset : r->lutOffset) : -1;
  // Must come before the next line, which uses the record without testing it. The pseudo-colour
  // case passes segment 1 because the caller's number plays no part there.
  CheckTableAccess(fp, r != nullptr, func, r && r->writable, pct ? 1 : segment, offset >= 0);
  const int used = std::min(r->colours, 256);
  if (func == 0) {
    const std::vector<uint8_t> planes = ReadPlanes(r, offset, used);
    if (pct)
      std::memcpy(table, planes.data(), 768);
    else
      std::memcpy(table, &planes[(segment - 1) * 256], 256);
    return;
  }
  if (pct)
    for (int p = 0; p < 3; ++p) WritePlane(r, offset, p, table + p * 256, used);
  else
    WritePlane(r, offset, segment - 1, table, used);
}

}  // namespace

// Answers 1 only for headers that OpenFile would also accept. An 8-bit file of type 2 leaves a
// note for the user and still answers 0.
int SUNTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < SUN_HEADER_SIZE || !probe->header) return 0;
  const auto* h = reinterpret_cast<const uint8_t*>(probe->header);
  if (HeaderAccepted(h)) return 1;
  // A Sun raster image of another type is not ours to read, but its user
  // learns why it does not open rather than that nothing knows it.
  const uint32_t depth = GetOrdered(h + 12, 4, true), type = GetOrdered(h + 20, 4, true);
  if (GetOrdered(h, 4, true) == kMagic && (depth == 8 || depth == 24))
    GDBNoteRefusal(SUN_FORMAT, MkName(NLSLookup("@SunRasterType_NUM_NotRead:Sun raster images of type %u (%s) are "
                                                "not read, only standard ones (type 1)."),
                                      type,
                                      type == 2   ? "run-length encoded"
                                      : type == 3 ? "RGB"
                                                  : "not standard"));
  return 0;
}

FILE* SUNOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int SUNClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

FILE* SUNCreate(const char* path, int pixels, int lines, int channels) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels); })) return nullptr;
  return fp;
}

// A handle that is not one of this driver's open files answers -1 before any segment is looked
// for.
int SUNSegNext(FILE* fp, int layerType, int previous) {
  SUNFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  if (!r) return -1;
  return ColourTableSegNext(r->pctOffset >= 0, r->lutOffset >= 0, layerType, previous);
}

int SUNPctIO(FILE* fp, int func, int segment, uint8_t* table) {
  return IMPTrapHere([&] { TableIO(fp, func, segment, table, true); }) ? 0 : -1;
}

int SUNLutIO(FILE* fp, int func, int segment, uint8_t* table) {
  return IMPTrapHere([&] { TableIO(fp, func, segment, table, false); }) ? 0 : -1;
}

namespace {
// The file is of 8-bit channels whatever type was asked for; the caller
// is told what that costs.
FILE* CreateSlot(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  // The message about the stored type is given only once the file exists; a failed creation has
  // already reported its own error.
  FILE* fp = SUNCreate(path, pixels, lines, channels);
  if (fp) TellStoredType("Sun raster", path, dataType, 1);
  return fp;
}
}  // namespace

void SUNRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(SUN_FORMAT);
    // Without a record to fill there is nothing to do, so the calls that each successful open
    // makes are harmless repeats.
    if (!info) return;
    // The raw engine's functions can serve sizes and pixels directly because OpenFile has
    // described the layout of every channel to it.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->Hint = RawHint;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIOWithPCT;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = SUNOpen;
    info->Close = SUNClose;
    info->Create = CreateSlot;
    info->Test = SUNTestOpen;
    info->SegNext = SUNSegNext;
    info->PctIO = SUNPctIO;
    info->LutIO = SUNLutIO;
    std::strcpy(info->ShortName, "SUN");
    info->Description = "Sun Raster";
  });
}
