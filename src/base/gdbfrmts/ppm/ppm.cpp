// The any-map driver: the header's tokens scanned, the layout of a bitmap, grey map or pixel map given to the raw
// engine, opening, creating by channel count or chosen kind, and the registration.
#include "base/gdbfrmts/ppm/ppm.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// One record per handle, made by OpenFile or CreateFile and chained on gFiles. Of the header it
// keeps just the kind, since sizes and sample positions go to the raw engine through Layout;
// PPMDBSegNext needs the kind later to tell a bitmap from the channel maps.
struct PPMFileInfo {
  PPMFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int kind = 6;  // the digit of the magic
};

PPMFileInfo* gFiles = nullptr;

// Tabs and carriage returns do not count as separators: "640\t480" is scanned as one token, for
// which Number gives -1.
bool IsSeparator(char c) { return c == ' ' || c == '\n'; }

// The header's tokens, from the first bytes of the file.
class HeaderScan {
 public:
  HeaderScan(const char* text, int64_t length) : text_(text), length_(length) {}
  // The next token; the position is left on the separator that ends it.
  std::string Next() {
    // A comment is skipped up to its newline, which the next round then passes over as a
    // separator, so comments and runs of separators may stand in any mix before a token.
    for (;;) {
      Check();
      if (text_[at_] == '#') {
        while (Check(), text_[at_] != '\n') ++at_;
      } else if (IsSeparator(text_[at_])) {
        ++at_;
      } else {
        break;
      }
    }
    std::string token;
    while (Check(), !IsSeparator(text_[at_]) && text_[at_] != '#') token += text_[at_++];
    return token;
  }
  // The samples start after the one separator that ends the last token.
  int64_t DataStart() const { return at_ + 1; }

 private:
  // Called before each look at text_[at_]. IMPError leaves by the trap here, so a header that runs
  // past the bytes read ends the scan instead of reading on.
  void Check() const {
    if (at_ >= length_ || at_ >= PPM_HEADER_SCAN)
      IMPError(34, IMP_ERROR, "%s", NLSLookup("@BufferOverrunParseHeader:Buffer overrun while trying to parse header"));
  }
  const char* text_;
  int64_t length_;
  int64_t at_ = 0;
};

// The whole token must be a decimal number: an empty one, or one with trailing characters such as
// "12a", gives -1, which the size check in OpenFile refuses.
long Number(const std::string& token) {
  char* end = nullptr;
  const long v = std::strtol(token.c_str(), &end, 10);
  return end && *end == '\0' && !token.empty() ? v : -1;
}

// Describes the samples to the raw engine, for opened and created files alike. RawDefine comes
// first, as the bitmap and channel calls add to the definition it makes.
void Layout(FILE* fp, int kind, int width, int lines, int64_t start, int sampleBytes) {
  const int channels = kind == 6 ? 3 : kind == 5 ? 1 : 0;
  const int dataType = sampleBytes == 2 ? 3 : 1;
  if (RawDefine(fp, width, lines, channels, dataType, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  if (kind == 4) {
    // Bitmap lines are padded to whole bytes, and the engine counts them in bits: a width of 10
    // gives 17 / 8 * 8 = 16 bits per line. Segment number 1 is the one PPMDBSegNext answers.
    RawSetBitmapInfo(fp, 1, start, (width + 7) / 8 * 8, 0);
    return;
  }
  // Samples are interleaved by pixel. For a 16-bit pixel map 100 wide, the channels begin at
  // start, start + 2 and start + 4, with 6 bytes from pixel to pixel and 600 from line to line.
  for (int k = 0; k < channels; ++k)
    RawSetChanInfo(fp, k + 1, start + int64_t{k} * sampleBytes, int64_t{channels} * sampleBytes,
                   int64_t{channels} * sampleBytes * width, dataType, 0);
}

FILE* OpenFile(const char* path, const char* mode) {
  DebugOver(2, "PPMDBOpen %s %s\n", path, mode);
  FILE* fp = DKOpen(path, PPM_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<PPMFileInfo> unwind(&gFiles, fp);
  char head[PPM_HEADER_SCAN] = {};
  // One byte less than the array is read, so head[start] in the debug line below stays inside it
  // even when the last token's separator is the last byte read.
  const int64_t got = DKRead(fp, head, 0, PPM_HEADER_SCAN - 1);
  if (got < 2 || head[0] != 'P' || head[1] < '4' || head[1] > '6') IMPErrMsg(19, IMP_ERROR);
  const int kind = head[1] - '0';
  HeaderScan scan(head, got);
  // The magic is dropped here; its digit was taken from head already.
  scan.Next();
  const long width = Number(scan.Next());
  const long lines = Number(scan.Next());
  // A bitmap's header has no maximum. Scanning for one would run into the samples and move
  // DataStart.
  const long maximum = kind == 4 ? 1 : Number(scan.Next());
  // The upper bounds keep the casts to int below exact; the lower ones also catch the -1 of an
  // unreadable number.
  if (width < 1 || lines < 1 || width > INT32_MAX || lines > INT32_MAX)
    IMPError(34, IMP_ERROR,
             NLSLookup("@SizeImageNotParsedCorrecX_NUM_Y_NUM_:Size of image not parsed correctly x=%d, y=%d"),
             static_cast<int>(width), static_cast<int>(lines));
  const int64_t start = scan.DataStart();
  // A maximum of 255 still fits one byte; 256 takes two.
  const int sampleBytes = maximum > 255 ? 2 : 1;
  // Bytes in one stored line: a bitmap 10 wide takes 2, a 16-bit pixel map 10 wide takes 3 * 2 *
  // 10 = 60.
  const int64_t lineBytes = kind == 4 ? (width + 7) / 8 : (kind == 6 ? 3 : 1) * sampleBytes * int64_t{width};
  // Must come before Layout, whose offsets are built from the same sizes.
  if (ImageEnd(start, lineBytes, lines) < 0)
    ReportDamaged("any-map", path, NLSLookup("@ImageLargerThanAnyFile:its sizes give an image larger than any file"));
  DebugOver(2, "<PPM size %ld %ld start %lld %x %x>\n", width, lines, static_cast<long long>(start),
            static_cast<unsigned char>(head[start - 1]), static_cast<unsigned char>(head[start]));
  unwind.NewRecord()->kind = kind;
  Layout(fp, kind, static_cast<int>(width), static_cast<int>(lines), start, sampleBytes);
  PPMDBRegister();
  return unwind.Keep();
}

// Checks every argument before the file is opened, then writes the header and lays out the samples
// behind it. No samples are written here; they come later through the raw engine.
FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  int kind = 0;
  const std::string chosen = options ? options : "";
  // Without options the channel count picks the kind, and 0 marks a count that has none. A given
  // option must match exactly, capitals included, and agree with the channel count.
  if (chosen.empty()) {
    kind = channels == 0 ? 4 : channels == 1 ? 5 : channels == 3 ? 6 : 0;
    if (!kind)
      IMPError(49, IMP_ERROR, NLSLookup("@PNMfilesCannotHave_CHAN_:PNM files cannot have %d channels\n"), channels);
  } else if (chosen == "PPM") {
    kind = 6;
    if (channels != 3)
      IMPError(49, IMP_ERROR, NLSLookup("@PPMfilesCannotHave_CHAN_:PPM files cannot have %d channels\n"), channels);
  } else if (chosen == "PGM") {
    kind = 5;
    if (channels != 1)
      IMPError(49, IMP_ERROR, NLSLookup("@PGMfilesCannotHave_CHAN_:PGM files cannot have %d channels\n"), channels);
  } else if (chosen == "PBM") {
    kind = 4;
    if (channels != 0)
      IMPError(49, IMP_ERROR, NLSLookup("@PBMfilesCannotHave_CHAN_:PBM files cannot have %d channels\n"), channels);
  } else {
    IMPError(999, IMP_ERROR, "%s",
             NLSLookup("@HitHuristicFencePostParsPPMDBCreateArguments:Hit huristic fence post parsing PPMDBCreate "
                       "arguements"));
  }
  // The header written below states a maximum of 255 and Layout is given one byte per sample, so
  // other types cannot be stored. A bitmap has no channels, and its type is ignored.
  if (kind != 4 && dataType != 1) IMPError(22, IMP_ERROR, "PPM and PGM files do not support chan type %d", dataType);
  if (pixels < 1) IMPErrInt(162, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(162, IMP_ERROR, "lines", lines, -1);
  // Tested before the "w+" open, so that a file already at the path is refused and not written
  // over.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, NLSLookup("@File_FLN_:File: %s"), path);
  // Room to spare: with two ten-digit sizes the longest header is 59 characters.
  char header[128];
  const char* comment = "# Created by a ZYQ GDB method";
  // The header ends in a single newline, so its length is also the offset of the first sample, the
  // same place DataStart finds when the file is opened again.
  const int length =
      kind == 4 ? std::snprintf(header, sizeof header, "P%1.1d\n%s\n%d %d\n", kind, comment, pixels, lines)
                : std::snprintf(header, sizeof header, "P%1.1d\n%s\n%d %d\n255\n", kind, comment, pixels, lines);
  FILE* fp = DKOpen(path, PPM_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<PPMFileInfo> unwind(&gFiles, fp);
  // A short write may leave no error number; 3 is then raised in its place.
  if (DKWrite(fp, header, 0, length) != length) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  unwind.NewRecord()->kind = kind;
  Layout(fp, kind, pixels, lines, length, 1);
  return unwind.Keep();
}

}  // namespace

int PPMDBTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 10 || !probe->header) return 0;
  const char* h = probe->header;
  if (h[0] == 'P' && h[1] >= '4' && h[1] <= '6' && h[2] == '\n') return 1;
  // The plain any-maps, whose samples are text, are not ours to read, but
  // their user learns why they do not open.
  if (h[0] == 'P' && h[1] >= '1' && h[1] <= '3' && (h[2] == '\n' || h[2] == ' '))
    GDBNoteRefusal(PPM_FORMAT, MkName(NLSLookup("@PlainAnyMapP_NUM_NotRead:Plain any-maps (P%c), whose samples are "
                                                "written as text, are not read, only binary ones (P4 to P6)."),
                                      h[1]));
  return 0;
}

FILE* PPMDBOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int PPMDBClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

FILE* PPMDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType, options); })) return nullptr;
  return fp;
}

// Walks the segments by number: a previous of 0 or less gives 1 for a bitmap file, and passing
// that 1 back gives -1, the end. Promote must run before gFiles->kind is read, as it brings this
// handle's record to the front of the list.
int PPMDBSegNext(FILE* fp, int layerType, int previous) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) return -1;
  return layerType == GDB_SEG_BITMAP && previous <= 0 && gFiles->kind == 4 ? 1 : -1;
}

void PPMDBRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(PPM_FORMAT);
    // Null when the format is registered already, which lets OpenFile call this after every
    // successful open.
    if (!info) return;
    // The raw engine's functions serve directly, because Layout has told it where the samples lie;
    // the driver adds its own for opening, closing, testing, creating and walking segments.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->BitmapIO = RawBitmapIO;
    info->GeorefIO = RawGeorefIO;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->Open = PPMDBOpen;
    info->Close = PPMDBClose;
    info->Test = PPMDBTestOpen;
    info->SegNext = PPMDBSegNext;
    info->Create = PPMDBCreate;
    std::strcpy(info->ShortName, "PPM");
    info->Description = "PPM";
  });
}
