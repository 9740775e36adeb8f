// The ELAS driver: the big-endian header checked against itself and the file's length, the channels described to the
// raw engine, the line reader that picks one channel's samples out of each record, georeferencing and registration.
#include "base/gdbfrmts/elas/elas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

constexpr int kCheckWord = 4321;
constexpr int kCommentOffset = 480;
constexpr int kCommentLength = 80;

struct ELASFileInfo {
  ELASFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // Bytes of one line's record, which holds every channel's samples of
  // the line in turn.
  int64_t bytesPerRecord = 0;
  double pixelWidth = 1;
  double pixelHeight = 1;
  int64_t firstElement = 1;
  int64_t pixels = 0;  // samples of one channel in a line
  int32_t channels = 0;
  int32_t dataType = 1;
  std::string description;
  std::vector<uint8_t> line;  // one line's samples as the file has them
};

ELASFileInfo* gFiles = nullptr;

ELASFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

uint32_t GetBig32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
int32_t GetInt(const uint8_t* p) { return static_cast<int32_t>(GetBig32(p)); }
float GetReal(const uint8_t* p) {
  const uint32_t bits = GetBig32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// A header whose layout does not hold together is refused with what is
// wrong, before anything is sized from it.
[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@ELASFile_FLN_Damaged_TXT_:The ELAS file %s is damaged:\n%s.\n"), path, what);
  std::abort();
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, ELAS_FORMAT, mode);
  if (!fp) return nullptr;
  OpenUnwind<ELASFileInfo> unwind(&gFiles, fp);
  uint8_t head[ELAS_HEADER_SIZE] = {};
  const int64_t got = DKRead(fp, head, 0, ELAS_HEADER_SIZE);
  if (got < ELAS_HEADER_SIZE || GetInt(head) != ELAS_HEADER_SIZE || GetInt(head + 28) != kCheckWord)
    IMPErrChar(19, IMP_ERROR, "filename", path);

  ELASFileInfo* r = unwind.NewRecord();
  r->bytesPerRecord = GetInt(head + 4);
  const int64_t firstLine = GetInt(head + 8), lastLine = GetInt(head + 12);
  r->firstElement = GetInt(head + 16);
  const int64_t lastElement = GetInt(head + 20);
  r->channels = GetInt(head + 24);
  const float height = GetReal(head + 48), width = GetReal(head + 52);
  r->pixelHeight = height >= 1 ? height : 1.0;
  r->pixelWidth = width >= 1 ? width : 1.0;
  const int code = head[74] >> 2 & 0x1F;
  const int bytes = head[75];
  if ((code == 0 && bytes <= 1) || (code == 1 && bytes == 1))
    r->dataType = 1;
  else if (code == 16 && bytes == 4)
    r->dataType = 4;
  else
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnrecongnisedELASDataType_EXP_WithBytesPerSamp_NUM_:Unrecognised ELAS image data type %d, "
                       "with BytesPerSample=%d.\n"),
             code, bytes);
  const char* comment = reinterpret_cast<const char*>(head + kCommentOffset);
  r->description.assign(comment, strnlen(comment, kCommentLength));

  const int64_t pixels = lastElement - r->firstElement + 1, lines = lastLine - firstLine + 1;
  if (lines < 1 || lines > INT32_MAX)
    Damaged(path, MkName(NLSLookup("@ELASLines_NUM_NUM_:its lines run from %lld to %lld"),
                         static_cast<long long>(firstLine), static_cast<long long>(lastLine)));
  if (r->firstElement < 1 || pixels < 1 || pixels > INT32_MAX)
    Damaged(path, MkName(NLSLookup("@ELASElements_NUM_NUM_:its elements run from %lld to %lld"),
                         static_cast<long long>(r->firstElement), static_cast<long long>(lastElement)));
  if (r->channels < 1)
    Damaged(path,
            MkName(NLSLookup("@ELASChannelsOf_NUM_:its header gives %d channels"), static_cast<int>(r->channels)));
  const int size = r->dataType == 4 ? 4 : 1;
  // In 128 bits: elements and channels of 31 bits each pass 64 bits together.
  const __int128 used = size * (r->firstElement - 1 + static_cast<__int128>(pixels) * r->channels);
  if (r->bytesPerRecord < used)
    Damaged(path, MkName(NLSLookup("@ELASRecordOf_NUM_Bytes:its line records of %lld bytes do not hold its channels"),
                         static_cast<long long>(r->bytesPerRecord)));
  // The last line needs its samples, not the rest of its record.
  const int64_t end = ELAS_HEADER_SIZE + r->bytesPerRecord * (lines - 1) + static_cast<int64_t>(used);
  if (const char* why = ImagePastFile(end, DKSize(path))) Damaged(path, why);
  r->pixels = pixels;
  r->line.resize(static_cast<size_t>(pixels) * size);

  if (RawDefine(fp, static_cast<int>(pixels), static_cast<int>(lines), r->channels, r->dataType, RAW_INTERLEAVE_LINE,
                ELAS_HEADER_SIZE) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The reader hands over samples in the machine's order, least
  // significant byte first here, which is what the engine is told.
  for (int c = 1; c <= r->channels; ++c) FCNSetChanInfo(fp, c, r->dataType, 1, ELASReadLine, nullptr, c);
  return unwind.Keep();
}

}  // namespace

int ELASTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength <= 35 || !probe->header) return 0;
  const uint8_t* head = reinterpret_cast<const uint8_t*>(probe->header);
  return GetInt(head) == ELAS_HEADER_SIZE && GetInt(head + 28) == kCheckWord ? 1 : 0;
}

FILE* ELASOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int ELASClose(FILE* fp) {
  return IMPTrapHere([&] {
    ELASFileInfo* r = Find(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "");
    CloseRecord(&gFiles, r);
  })
             ? 0
             : -1;
}

int ELASProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    ELASFileInfo* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // The format keeps no georeferencing of its own to write to.
    if (func != 0) IMPErrInt(43, IMP_ERROR, "func", func, -1);
    Geosys2ProjInfo(projection, "METRE", 0, 0, r->pixelWidth, r->pixelHeight);
    kind = DecodeGeosys("METRE", nullptr);
  });
  return kind;
}

int ELASChanDescIO(FILE* fp, int mode, int, char* text) {
  return IMPTrapHere([&] {
    ELASFileInfo* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
    if (mode != 0 || !text) return;
    // The caller's text holds a description of the usual size.
    const size_t n = std::min(r->description.size(), size_t{GDB_DESCRIPTION_SIZE - 1});
    std::memcpy(text, r->description.data(), n);
    text[n] = '\0';
  })
             ? 1
             : 0;
}

int ELASReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  ELASFileInfo* r = Find(fp);
  if (!r || pixels < 0) return 0;
  const int size = r->dataType == 4 ? 4 : 1;
  const int64_t wanted = int64_t{pixels} * size;
  std::vector<uint8_t>& bytes = r->line;
  if (static_cast<int64_t>(bytes.size()) < wanted) bytes.resize(static_cast<size_t>(wanted));
  const int64_t inRecord = (channel - 1) * r->pixels + r->firstElement - 1;
  const int64_t offset = ELAS_HEADER_SIZE + r->bytesPerRecord * line + size * inRecord;
  // Past the end of a short file the samples read as zeros.
  const int64_t got = std::max<int64_t>(0, DKRead(fp, bytes.data(), offset, wanted));
  std::fill(bytes.begin() + got, bytes.begin() + wanted, 0);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (size == 1) {
    std::memcpy(out, bytes.data(), static_cast<size_t>(wanted));
    return 1;
  }
  for (int64_t i = 0; i < pixels; ++i) {
    const uint32_t v = GetBig32(bytes.data() + 4 * i);
    std::memcpy(out + 4 * i, &v, 4);
  }
  return 1;
}

void ELASRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ELAS_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    // Real channels need the engine's real transfers: through bytes alone
    // their values would be cut to 0 ... 255.
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->MetaDataIO = RawMetaDataIO;
    info->Open = ELASOpen;
    info->Close = ELASClose;
    info->Test = ELASTestOpen;
    info->ProjectionIO = ELASProjectionIO;
    info->ChanDescIO = ELASChanDescIO;
    std::strcpy(info->ShortName, "ELAS");
    info->Description = "ELAS Raster";
  });
}
