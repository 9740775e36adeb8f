// The CoastWatch driver: the header's checks, sizes and product words, the plain channel for the raw engine, and
// the line decoder of compressed files with the line starts it learns on the way.
#include "base/gdbfrmts/coastwatch/coastwatch.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"

namespace {

// One record per open file, linked from gCoastWatch. lineStart and lastValue are filled only for
// compressed files; for plain ones they stay empty, which makes CIMReadLine refuse every line.
struct CIMFileInfo {
  CIMFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int compression = 0;
  std::vector<int64_t> lineStart;  // -1 while unknown
  std::vector<int16_t> lastValue;  // of each decoded line
  int16_t words[CIM_HEADER_SIZE / 2] = {};
};

CIMFileInfo* gCoastWatch = nullptr;

// After a successful Promote the wanted record is the list head, so gCoastWatch itself is the
// result. A null or invalid handle is turned away before the list is searched.
CIMFileInfo* Known(const void* fp) {
  return fp && IMPHandleValid(fp) && Promote(fp, &gCoastWatch) ? gCoastWatch : nullptr;
}

// The cast to a signed type matters: bytes FF FF give -1, a value Accepted looks for in word 50.
int16_t Word(const uint8_t* h, int index) { return static_cast<int16_t>(h[2 * index] << 8 | h[2 * index + 1]); }

// Reads no further than word 50, so h needs at least 102 bytes. The product's last two digits may
// not exceed 10: 209 passes, 211 does not.
bool Accepted(const uint8_t* h) {
  const int product = Word(h, 24), last = Word(h, 50);
  return Word(h, 1) >= 0 && Word(h, 1) <= 1 && Word(h, 2) >= 1 && Word(h, 2) <= 3 && Word(h, 3) >= 0 &&
         Word(h, 3) <= 3 && product >= 0 && product <= 999 && product % 100 <= 10 &&
         (last == 1 || last == 2 || last == -1);
}

// Accepted lets through codes that have no entry here, such as 0 or 410; they give an empty name,
// not an error.
const char* ProductName(int code) {
  static const struct {
    int code;
    const char* name;
  } kNames[] = {{6, "MCSST"},
                {7, "NDVI"},
                {101, "Scan Angle"},
                {102, "Satellite Zenith Angle"},
                {103, "Solar Zenith Angle"},
                {104, "Relative Azimuth Angle"},
                {105, "Scan Time"},
                {201, "MCSST Split Window Eqn"},
                {202, "MCSST Dual Window Eqn"},
                {203, "MCSST Triple Window Eqn"},
                {204, "CPSST Split Window Eqn"},
                {205, "CPSST Dual Window Eqn"},
                {206, "CPSST Triple Window Eqn"},
                {207, "NLSST Split Window Eqn"},
                {208, "NLSST Dual Window Eqn"},
                {209, "NLSST Triple Window Eqn"},
                {301, "Ocean Reflectance"},
                {302, "Turbidity"},
                {401, "Cloud Mask"}};
  if (code >= 1 && code <= 5) return MkName("AVHRR Channel %d", code);
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return "";
}

// Decodes one line from its start: its values, its last value and where
// the next line starts. False when the file ended inside the line.
bool DecodeLine(CIMFileInfo& r, int line, int pixels, int16_t* out) {
  // A pixel takes at most two bytes, so 2 * pixels bytes hold the longest possible line; a read
  // that comes back short is normal near the end of the file.
  std::vector<uint8_t> bytes(static_cast<size_t>(2 * pixels));
  const int64_t start = r.lineStart[static_cast<size_t>(line)];
  const int64_t got = DKRead(r.handle, bytes.data(), start, static_cast<int64_t>(bytes.size()));
  // Differences run on across line ends, so the line before must already have been decoded; the
  // first line starts from 0.
  int value = line > 0 ? r.lastValue[static_cast<size_t>(line - 1)] : 0;
  int64_t at = 0;
  int n = 0;
  for (; n < pixels && at < got; ++n) {
    const uint8_t b = bytes[static_cast<size_t>(at)];
    // The top bit marks a two-byte absolute value: three high bits, a sign bit (8) and a low byte.
    // 8A 10 gives 2 * 256 + 16 = 528, negated to -528.
    if (b & 0x80) {
      if (at + 1 >= got) break;
      const int magnitude = (b & 7) * 256 + bytes[static_cast<size_t>(at + 1)];
      value = b & 8 ? -magnitude : magnitude;
      at += 2;
    } else {
      // One byte holds a difference of up to 63, with 64 as its sign: after 100, the byte 45 (hex)
      // gives 95.
      value += b & 64 ? -(b & 63) : (b & 63);
      at += 1;
    }
    out[n] = static_cast<int16_t>(value);
  }
  for (int k = n; k < pixels; ++k) out[k] = 0;
  r.lastValue[static_cast<size_t>(line)] = static_cast<int16_t>(value);
  // Stored even when the line was cut short; later lines then begin where the data ran out and
  // come back as zeros. The extra entry in lineStart makes this index valid for the last line.
  r.lineStart[static_cast<size_t>(line) + 1] = start + at;
  return n == pixels;
}

FILE* OpenImageMap(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, CIM_FORMAT, mode ? mode : "r");
  // Errors raised here do not return; the trap in CIMOpen catches them and turns them into a null
  // handle.
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<CIMFileInfo> unwind(&gCoastWatch, fp);
  uint8_t h[CIM_HEADER_SIZE] = {};
  if (DKRead(fp, h, 0, CIM_HEADER_SIZE) != CIM_HEADER_SIZE || !Accepted(h)) IMPErrChar(19, IMP_ERROR, "filename", path);
  CIMFileInfo& r = *unwind.NewRecord();
  for (int i = 0; i < CIM_HEADER_SIZE / 2; ++i) r.words[i] = Word(h, i);
  r.compression = r.words[39];
  const int pixels = r.words[17], lines = r.words[18];
  // Sizes are signed words, so one stored as 32768 or more reads as negative and is refused too.
  if (pixels < 1 || lines < 1) IMPErrChar(19, IMP_ERROR, "filename", path);
  if (RawDefine(fp, pixels, lines, 1, 2, RAW_INTERLEAVE_BAND, CIM_HEADER_SIZE) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The raw definition above comes first; for these two codes channel 1 is then redirected to
  // CIMReadLine. Only the first line's start is known now, right after the header.
  if (r.compression == 1 || r.compression == 2) {
    r.lineStart.assign(static_cast<size_t>(lines) + 1, -1);
    r.lastValue.assign(static_cast<size_t>(lines), 0);
    r.lineStart[0] = CIM_HEADER_SIZE;
    FCNSetChanInfo(fp, 1, 2, 1, CIMReadLine, nullptr, 0);
  } else {
    // Plain 16-bit samples after the header, most significant byte first
    // (compression 0 among them: its pixels are stored as they are).
    RawSetChanByteSwap(fp, 1, 0);
  }
  return unwind.Keep();
}

}  // namespace

// The 200 bytes asked for cover every word Accepted reads.
int CIMTestOpen(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 200 &&
                 Accepted(reinterpret_cast<const uint8_t*>(probe->header))
             ? 1
             : 0;
}

FILE* CIMOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenImageMap(path, mode); })) return nullptr;
  CIMRegister();
  return fp;
}

int CIMClose(FILE* fp) { return CloseInTrap(&gCoastWatch, fp); }

// An unknown handle raises error 177 rather than returning 0. Product 101 with resolution 1 gives
// "Scan Angle, LAC".
int CIMChanDescIO(FILE* fp, int func, int, char* text) {
  CIMFileInfo* r = Known(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  if (func != 0 || !text) return 0;
  static const char* const kResolution[] = {"", ", LAC", ", GAC", ", HRPT"};
  const int resolution = r->words[2];
  // The caller's text holds a description of the layer's fixed size.
  std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s%s", ProductName(r->words[24]),
                resolution >= 1 && resolution <= 3 ? kResolution[resolution] : "");
  return 1;
}

// Lines may be asked for in any order, but pixels must be the image's full width, since the learnt
// line starts depend on it.
int CIMReadLine(FILE* fp, intptr_t, int line, int pixels, void* buffer) {
  CIMFileInfo* r = Known(fp);
  if (!r || !buffer || pixels < 1 || line < 0 || line >= static_cast<int>(r->lastValue.size())) return 0;
  auto* out = static_cast<int16_t*>(buffer);
  // The starts are learnt in order: the lines before are decoded once.
  std::vector<int16_t> skipped(static_cast<size_t>(pixels));
  for (int earlier = 0; earlier < line; ++earlier)
    if (r->lineStart[static_cast<size_t>(earlier) + 1] < 0 && !DecodeLine(*r, earlier, pixels, skipped.data())) {
      std::memset(out, 0, sizeof(int16_t) * static_cast<size_t>(pixels));
      return 0;
    }
  return DecodeLine(*r, line, pixels, out) ? 1 : 0;
}

// Runs after each successful open as well, so it has to stand being repeated; without a record to
// fill it does nothing.
void CIMRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(CIM_FORMAT);
    if (!info) return;
    // The raw engine serves pixel access for both kinds of file; compressed ones reach CIMReadLine
    // through the channel set up at opening.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = CIMOpen;
    info->Close = CIMClose;
    info->Test = CIMTestOpen;
    info->ChanDescIO = CIMChanDescIO;
    std::strcpy(info->ShortName, "CIM");
    info->Description = "CoastWatch IMGMAP";
  });
}
