// The Gould LIPS driver: the header in either byte order checked against the file, creation of grey and colour
// files, and the registration; the pixels are the raw engine's.
#include "base/gdbfrmts/lips/lips.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

// Serves Gould LIPS images by handling only their 512-byte header and leaving the pixels to the
// raw engine. Opening decodes the header, checks it against the file's size, adds a record to the
// gFiles list and gives the raw engine the layout. Creation writes a fresh header and then goes
// through the same open, so both paths end in one set of checks. Errors are raised deep inside and
// turned into a null handle by the trap in the public calls.
struct LIPInfo_t {
  LIPInfo_t* next = nullptr;
  FILE* handle = nullptr;
};

LIPInfo_t* gFiles = nullptr;

bool Exists(const char* path) {
  struct stat status;
  return stat(path, &status) == 0;
}

// Runs inside the caller's trap: a failed check raises an error and does not return, so each step
// relies on those before it.
FILE* OpenFile(const char* path, const char* mode) {
  if (strcasecmp(mode, "r") != 0 && strcasecmp(mode, "r+") != 0) IMPErrChar(43, IMP_ERROR, "access", mode);
  if (!Exists(path)) IMPErrChar(3, IMP_ERROR, "FILE", path);
  FILE* fp = DKOpen(path, LIP_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", path);
  OpenUnwind<LIPInfo_t> unwind(&gFiles, fp);
  uint8_t h[LIP_HEADER_SIZE] = {};
  if (DKRead(fp, h, 0, LIP_HEADER_SIZE) != LIP_HEADER_SIZE || h[0] != 'D' || h[1] != 'I')
    IMPErrChar(19, IMP_ERROR, "FILE", path);
  // A nonzero byte 8 means low byte first. Bytes 2 and 3 holding 0 and 2 give 512 lines that way,
  // but 2 lines in the other order.
  const bool little = h[8] != 0;
  const int lines = little ? h[2] | h[3] << 8 : h[2] << 8 | h[3];
  const int bytesPerLine = little ? h[4] | h[5] << 8 : h[4] << 8 | h[5];
  // Bytes 6 and 7 are added as bits per pixel: 8 + 0 gives one channel, 24 + 0 three, while 64
  // bits give 8 and are refused.
  const int channels = (h[6] + h[7]) / 8;
  if (channels != 1 && channels != 3)
    IMPError(19, IMP_ERROR,
             NLSLookup("@64BitLIPSfilesNotSupported_FLN_:64 bit complex LIPS files not supported\nFILE = %s.\n"), path);
  const int pixels = bytesPerLine / channels;
  if (pixels < 1 || lines < 1) IMPErrChar(19, IMP_ERROR, "FILE", path);
  // The product needs 64 bits: 65535 bytes by 65535 lines is 4294836225, beyond a 32-bit int.
  if (const char* why = ImagePastFile(LIP_HEADER_SIZE + int64_t{bytesPerLine} * lines, DKSize(path)))
    IMPError(19, IMP_ERROR, NLSLookup("@LIPFile_FLN_Damaged_TXT_:The LIPS file %s is damaged:\n%s.\n"), path, why);
  unwind.NewRecord();
  // RawDefine reports failure by its result, so the pending error is raised again here to reach
  // the trap.
  if (RawDefine(fp, pixels, lines, channels, 1, RAW_INTERLEAVE_PIXEL, LIP_HEADER_SIZE) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels) {
  if (channels != 1 && channels != 3) IMPErrInt(19, IMP_ERROR, "BANDS", channels, -1);
  // The header's 16-bit fields hold no more.
  if (pixels < 1 || int64_t{pixels} * channels > 65535) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 65535) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  uint8_t h[LIP_HEADER_SIZE] = {};
  const int bytesPerLine = pixels * channels;
  h[0] = 'D';
  h[1] = 'I';
  // Low byte first, as byte 8 below declares: 600 lines are stored as 88 and 2.
  h[2] = static_cast<uint8_t>(lines & 0xff);
  h[3] = static_cast<uint8_t>(lines >> 8);
  h[4] = static_cast<uint8_t>(bytesPerLine & 0xff);
  h[5] = static_cast<uint8_t>(bytesPerLine >> 8);
  h[6] = static_cast<uint8_t>(channels == 3 ? 24 : 8);
  h[8] = 1;
  if (channels == 3)
    h[10] = 2;
  else
    h[11] = 1;
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", path);
  const bool written = DKWrite(fp, h, 0, LIP_HEADER_SIZE) == LIP_HEADER_SIZE;
  // The close comes first in the test so that the file is closed even after a failed write.
  if (DKClose(fp) != 0 || !written) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "FILE", path);
  return OpenFile(path, "r+");
}

}  // namespace

// Looks at the two signature bytes only; the size and depth checks wait for OpenFile.
int LIPTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind == 0 || !probe->header || probe->headerLength < 2) return 0;
  return probe->header[0] == 'D' && probe->header[1] == 'I' ? 1 : 0;
}

FILE* LIPOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

// The data type and options are ignored, since the header written here describes 8-bit channels
// only.
FILE* LIPCreate(const char* path, int pixels, int lines, int channels, int, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels); })) return nullptr;
  return fp;
}

int LIPClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

void LIPRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(LIP_FORMAT);
    if (!info) return;
    info->Open = LIPOpen;
    info->Test = LIPTestOpen;
    info->Create = LIPCreate;
    info->Close = LIPClose;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->GetChanInfo = RawGetChanInfo;
    std::strcpy(info->ShortName, "LIP");
    info->Description = "Gould LIPS";
  });
}
