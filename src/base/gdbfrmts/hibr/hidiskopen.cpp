// The HIDISK driver: a 512-byte header whose integers come in the byte
// order it names, then lines of band-interleaved records read channel by
// channel straight from the file.
#include <strings.h>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hibr/hibr.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

struct HIDISKFileInfo_t {
  HIDISKFileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int32_t pixels = 0, sampleSize = 1, channels = 0, lines = 0;
  int64_t dataStart = 0, recordLength = 0;
};

HIDISKFileInfo_t* gHidiskFiles = nullptr;

HIDISKFileInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(fp) && Promote(fp, &gHidiskFiles) ? gHidiskFiles : nullptr;
}

// Bytes 12 to 19: two digits, a blank, three letters, two digits.
bool DatedHeader(const uint8_t* h) {
  auto digit = [&](int i) { return std::isdigit(h[i]) != 0; };
  auto letter = [&](int i) { return std::isalpha(h[i]) != 0; };
  return digit(12) && digit(13) && h[14] == ' ' && letter(15) && letter(16) && letter(17) && digit(18) && digit(19);
}

int32_t IntAt(const uint8_t* h, int at, bool mostFirst) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(h[at + k]) << (mostFirst ? 8 * (3 - k) : 8 * k);
  return static_cast<int32_t>(v);
}

FILE* OpenFile(const char* path, const char* access) {
  if (strcasecmp(access, "r") != 0) IMPErrChar(11, IMP_ERROR, "access", access);
  FILE* fp = DKOpen(path, HIDISK_FORMAT, access);
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  OpenUnwind<HIDISKFileInfo_t> unwind(&gHidiskFiles, fp);
  uint8_t h[512] = {};
  const bool whole = DKRead(fp, h, 0, 512) == 512;
  const bool little = std::memcmp(h + 188, "   0", 4) == 0, big = std::memcmp(h + 188, "   1", 4) == 0;
  if (!whole || !DatedHeader(h) || (!little && !big)) return nullptr;
  const int32_t fileType = IntAt(h, 180, big), version = IntAt(h, 184, big), type = IntAt(h, 252, big);
  if (fileType != 1) IMPErrInt(108, IMP_ERROR, "FileType", fileType, -1);
  if (version <= 110) IMPErrInt(108, IMP_ERROR, "Version", version, -1);
  HIDISKFileInfo_t* r = unwind.NewRecord();
  r->lines = IntAt(h, 224, big);
  r->channels = IntAt(h, 228, big);
  r->pixels = IntAt(h, 232, big);
  r->recordLength = int64_t{IntAt(h, 236, big)} * 512;
  r->dataStart = (int64_t{IntAt(h, 248, big)} - 1) * 512;
  int dataType = 0;
  switch (type) {
    case 8:
      dataType = GDB_CHAN_8U;
      break;
    case 16:
      dataType = GDB_CHAN_16U;
      break;
    case -16:
      dataType = GDB_CHAN_16S;
      break;
    case 32:
      dataType = GDB_CHAN_32R;
      break;
    case -32:
      IMPErrChar(108, IMP_ERROR, "DataType", "signed 4-byte integers");
      break;
    default:
      IMPErrInt(108, IMP_ERROR, "DataType", type, -1);
  }
  r->sampleSize = (type < 0 ? -type : type) / 8;
  if (r->dataStart < 0 || r->recordLength < 0)
    IMPErrLong(108, IMP_ERROR, "DataStart", static_cast<long>(r->dataStart), -1);
  if (RawDefine(fp, r->pixels, r->lines, r->channels, dataType, RAW_INTERLEAVE_BAND, r->dataStart) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  for (int c = 1; c <= r->channels; ++c) FCNSetChanInfo(fp, c, dataType, little ? 1 : 0, HIDISKReadLine, nullptr, c);
  return unwind.Keep();
}

}  // namespace

int HIDISKTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 20 || !probe->header) return 0;
  return DatedHeader(reinterpret_cast<const uint8_t*>(probe->header)) ? 1 : 0;
}

FILE* HIDISKOpen(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, access ? access : "r"); })) return nullptr;
  return fp;
}

int HIDISKClose(FILE* fp) { return CloseInTrap(&gHidiskFiles, fp); }

int HIDISKReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  HIDISKFileInfo_t* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  const int64_t count = int64_t{pixels} * r->sampleSize;
  std::memset(buffer, 0, static_cast<size_t>(count));
  const int64_t at =
      r->dataStart + int64_t{line} * r->recordLength + (channel - 1) * int64_t{r->pixels} * r->sampleSize;
  DKRead(fp, buffer, at, count);
  return 1;
}

void HIRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(HIDISK_FORMAT);
    if (!info) return;
    info->Test = HIDISKTestOpen;
    info->Open = HIDISKOpen;
    info->Close = HIDISKClose;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->GeorefIO = RawGeorefIO;
    info->Hint = RawHint;
    info->SegDescIO = RawSegDescIO;
    std::strcpy(info->ShortName, "HID");
    info->Description = "HIDISK";
  });
}
