// The TARGA driver: the header probe, the line decoder and encoder of true-colour channels, opening, creating, the
// channel descriptions and the registration.
#include "base/gdbfrmts/tga/tga.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// One open file, linked into gFiles. True-colour files (type 2) are read through the buffers here:
// `line` takes the raw bytes and `components` the three decoded channels of the line named by
// `cachedLine`, with -1 for none. Grey files (type 3) leave these buffers empty, as the raw engine
// reads their pixels itself.
struct TGAFileInfo {
  TGAFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int imageType = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  int descriptor = 0;
  int componentBits = 0;  // true colour: bits of each of red, green, blue
  int64_t dataStart = 0;
  std::vector<uint8_t> line;           // one file line
  std::vector<uint8_t> components[3];  // red, green, blue of the cached line
  int cachedLine = -1;

  bool TopDown() const { return (descriptor & 0x20) != 0; }
  int AttributeBits() const { return descriptor & 0x0F; }
  int PixelBytes() const { return depth / 8; }
  int64_t FileLineOffset(int imageLine) const {
    const int fileLine = TopDown() ? imageLine : height - 1 - imageLine;
    return dataStart + int64_t{fileLine} * width * PixelBytes();
  }
};

TGAFileInfo* gFiles = nullptr;

// Promote moves the record found to the head of the list, so the head is returned; a later lookup
// may put another record there.
TGAFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// 1 for a header of a kind the driver reads, 0 for none it knows; the
// kinds it knows and refuses are reported.
int ProbeHeader(const uint8_t* h) {
  const int mapType = h[1], type = h[2], entryBits = h[7], depth = h[16];
  if (mapType > 1) return 0;
  // The format has no magic number at its start, so a file is recognised by fields that must
  // agree: types 1 and 9 need a colour map, the other types must have none.
  const bool typeFits = ((type == 1 || type == 9) && mapType == 1) ||
                        ((type == 2 || type == 3 || type == 10 || type == 11) && mapType == 0);
  // An entry size of 0 is accepted only where there is no map.
  const bool entryFits =
      entryBits == 15 || entryBits == 16 || entryBits == 24 || entryBits == 32 || (entryBits == 0 && mapType == 0);
  const bool depthFits = depth == 8 || depth == 16 || depth == 24 || depth == 32;
  if (!typeFits || !entryFits || !depthFits) return 0;
  if (type == 1) IMPErrChar(177, IMP_ERROR, "ImageType", "ColorMap");
  if (type >= 9) IMPErrChar(177, IMP_ERROR, "ImageType", "RLE");
  return type == 2 || type == 3 ? 1 : 0;
}

// Decodes all three channels of a line at once and keeps them, so reading red, green and blue of
// the same line in turn goes to the disk once. The channel is the number 1 to 3 that OpenFile
// attached to this function. Answers the number of pixels copied, at most the width.
int ReadLine(FILE* fp, intptr_t channel, int line, int count, void* buffer) {
  TGAFileInfo* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  if (line < 0 || line >= r->height) IMPErrInt(162, IMP_ERROR, "line", line, -1);
  if (line != r->cachedLine) {
    // The cache is marked empty before its buffers are overwritten, so an error raised during the
    // read cannot leave half-changed data under the old line number.
    r->cachedLine = -1;
    // Clearing first makes pixels beyond a short read come out as zero rather than as remains of
    // the previous line.
    std::fill(r->line.begin(), r->line.end(), 0);
    DKRead(fp, r->line.data(), r->FileLineOffset(line), static_cast<int64_t>(r->line.size()));
    const int bytes = r->PixelBytes(), n = r->componentBits;
    const uint32_t mask = (1u << n) - 1;
    for (int i = 0; i < r->width; ++i) {
      const uint8_t* p = &r->line[static_cast<size_t>(i) * bytes];
      // Whole bytes blue, green, red in 32-bit pixels, whatever the
      // attribute bits say; packed components in the smaller ones.
      const uint32_t v = bytes == 4 ? (p[0] | p[1] << 8 | uint32_t{p[2]} << 16) : GetOrdered(p, bytes, false);
      const int step = bytes == 4 ? 8 : n;
      // The lowest component is blue, so component 0 goes to slot 2. The left shift scales to 8
      // bits: in a 16-bit pixel 0x7C00, red is (0x7C00 >> 10) & 31 = 31 and is stored as 31 << 3 =
      // 248.
      for (int c = 0; c < 3; ++c) r->components[2 - c][i] = static_cast<uint8_t>(((v >> (c * step)) & mask) << (8 - n));
    }
    r->cachedLine = line;
  }
  const int n = std::min(count, r->width);
  std::memcpy(buffer, r->components[channel - 1].data(), static_cast<size_t>(n));
  return n;
}

// The channels share each pixel's three bytes, so one channel is written by reading the line,
// replacing its bytes and writing the whole line back. Pixels past the count and the other two
// channels keep their values.
int WriteLine(FILE* fp, intptr_t channel, int line, int count, void* buffer) {
  TGAFileInfo* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  if (line < 0 || line >= r->height) IMPErrInt(162, IMP_ERROR, "line", line, -1);
  // The byte positions below hold for 24-bit pixels only.
  if (r->depth != 24) IMPErrInt(177, IMP_ERROR, "ImageType", r->imageType, -1);
  // The decoded copy is about to be out of date; a cached copy of another line stays valid.
  if (line == r->cachedLine) r->cachedLine = -1;
  const int64_t offset = r->FileLineOffset(line);
  // Zero-filled, so in a line that the file does not hold yet the channels not written come out as
  // zero.
  std::vector<uint8_t> bytes(static_cast<size_t>(r->width) * 3, 0);
  {
    // A line not written yet is shorter than asked, and no error.
    IMPFatalScope quiet(0);
    DKRead(fp, bytes.data(), offset, static_cast<int64_t>(bytes.size()));
  }
  const uint8_t* source = static_cast<const uint8_t*>(buffer);
  const int n = std::min(count, r->width);
  // Bytes lie blue, green, red: channel 1 goes to byte 2 of the pixel, channel 3 to byte 0.
  for (int i = 0; i < n; ++i) bytes[static_cast<size_t>(i) * 3 + 3 - channel] = source[i];
  if (DKWrite(fp, bytes.data(), offset, static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "fp", fp2filename(fp));
  return n;
}

[[noreturn]] void Unsupported(int depth, int attributeBits) {
  IMPError(177, IMP_ERROR,
           NLSLookup("@Targa_NUM_BitPixelsWith_NUM_AttrBitsNotSupported:Targa pixels of %d bits with %d attribute bits "
                     "are not supported.\n"),
           depth, attributeBits);
  // Keeps the promise of [[noreturn]] should the error call ever come back.
  std::abort();
}

FILE* OpenFile(const char* path, const char* mode) {
  // Opening with "w" would empty the file before its header could be read; new files come from
  // CreateFile.
  if (mode[0] == 'w' || mode[0] == 'W') IMPErrChar(159, IMP_ERROR, "access", "w, use r+");
  FILE* fp = DKOpen(path, TGA_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<TGAFileInfo> unwind(&gFiles, fp);
  uint8_t h[TGA_HEADER_SIZE] = {};
  if (DKRead(fp, h, 0, TGA_HEADER_SIZE) < TGA_HEADER_SIZE || !ProbeHeader(h))
    IMPError(19, IMP_ERROR, NLSLookup("@InvalidTargaHeaderOn_FLN_:Invalid Targa Header on %s\n"), path);
  const int type = h[2];
  const int depth = h[16];
  // Updates are limited to what can be written back: 8-bit grey through the raw engine and 24-bit
  // colour through WriteLine. The mode is compared without regard to case and by its first two
  // characters.
  if (strncasecmp(mode, "r+", 2) == 0 && !(type == 3 && depth == 8) && !(type == 2 && depth == 24))
    IMPError(177, IMP_ERROR,
             NLSLookup("@ImageType_NUM_NotSupportedForUpdateAccess:ImageType %d not supported for update access.\n"),
             type);

  TGAFileInfo* r = unwind.NewRecord();
  r->imageType = type;
  r->width = static_cast<int>(GetOrdered(h + 12, 2, false));
  r->height = static_cast<int>(GetOrdered(h + 14, 2, false));
  r->depth = depth;
  r->descriptor = h[17];
  const int mapLength = static_cast<int>(GetOrdered(h + 5, 2, false));
  // Entries of 15 bits occupy two bytes, which 15 / 8 = 1 would miss.
  const int entryBytes = h[7] == 15 ? 2 : h[7] / 8;
  // Pixels follow the header, the identification text, whose length is byte 0, and the colour map.
  // With 10 bytes of text and no map they start at 18 + 10 = 28.
  r->dataStart = TGA_HEADER_SIZE + h[0] + int64_t{mapLength} * entryBytes;
  // Both sizes are unsigned 16-bit fields, so zero is the one value refused here.
  if (r->width < 1 || r->height < 1)
    ReportDamaged("TARGA", path, NLSLookup("@ImageSizeNotPositive:its image size is not positive"));

  if (type == 2) {
    // Components of 5 to 8 bits are what 16- and 24-bit pixels hold.
    r->componentBits = depth == 32 ? 8 : (depth - r->AttributeBits()) / 3;
    if (depth == 8 || r->componentBits < 5 || r->componentBits > 8) Unsupported(depth, r->AttributeBits());
    if (RawDefine(fp, r->width, r->height, 3, 1, RAW_INTERLEAVE_PIXEL, r->dataStart) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    // The last argument comes back as the channel number in ReadLine and WriteLine, so one pair of
    // functions serves all three channels.
    for (int c = 1; c <= 3; ++c) FCNSetChanInfo(fp, c, 1, 1, ReadLine, WriteLine, c);
    r->line.assign(static_cast<size_t>(r->width) * r->PixelBytes(), 0);
    for (auto& component : r->components) component.assign(static_cast<size_t>(r->width), 0);
  } else {
    if (depth != 8) Unsupported(depth, r->AttributeBits());
    if (RawDefine(fp, r->width, r->height, 1, 1, RAW_INTERLEAVE_PIXEL, r->dataStart) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    // A bottom-up grey file needs no decoder: the channel starts at the last file line and steps
    // backwards. With 100 pixels by 50 lines and data from byte 18, the start is 18 + 100 * 49 =
    // 4918 and the line step -100.
    if (!r->TopDown())
      RawSetChanInfo(fp, 1, r->dataStart + int64_t{r->width} * (r->height - 1), 1, -int64_t{r->width}, 1, 0);
  }
  TGARegister();
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType) {
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (dataType != 1) IMPErrInt(22, IMP_ERROR, "Chantype", dataType, -1);
  if (channels != 1 && channels != 3) IMPErrInt(49, IMP_ERROR, "Channels", channels, -1);
  // The header holds sizes of 16 bits.
  if (pixels < 1 || pixels > 65535) IMPErrInt(162, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 65535) IMPErrInt(162, IMP_ERROR, "lines", lines, -1);
  uint8_t h[TGA_HEADER_SIZE] = {};
  // These types and the depths below are the two combinations that OpenFile admits for update,
  // which the reopening at the end relies on.
  h[2] = channels == 1 ? 3 : 2;
  PutOrdered(h + 12, static_cast<uint32_t>(pixels), 2, false);
  PutOrdered(h + 14, static_cast<uint32_t>(lines), 2, false);
  h[16] = channels == 1 ? 8 : 24;
  // Marks the file as top-down with no attribute bits, so image lines and file lines coincide and
  // a colour pixel has 24 / 3 = 8 bits per component.
  h[17] = 0x20;
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  const bool written = DKWrite(fp, h, 0, TGA_HEADER_SIZE) == TGA_HEADER_SIZE;
  // The close comes first so that it also happens after a short write, before the file is removed.
  if (DKClose(fp) != 0 || !written) {
    std::remove(path);
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  }
  return OpenFile(path, "r+");
}

int GetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* start, int64_t* pixelStep, int64_t* lineStep,
                int* swapped) {
  TGAFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
  if (!r) return IMPErrChar(11, IMP_ERROR, "fp", ""), 0;
  // Colour channels pass through ReadLine and WriteLine, so no direct layout is given out: a
  // caller writing to the file by itself would leave the cached line out of date.
  if (r->imageType == 2) return 0;
  return RawGetChanInfo(fp, channel, name, nameSize, start, pixelStep, lineStep, swapped);
}

}  // namespace

int TGATestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < TGA_HEADER_SIZE || !probe->header) return 0;
  return ProbeHeader(reinterpret_cast<const uint8_t*>(probe->header));
}

FILE* TGAOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int TGAClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

FILE* TGACreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

// Describes a channel when func is 0; other values change nothing and answer 1. The text buffer
// must hold 64 bytes, and a longer description is cut to fit.
int TGAChanDescIO(FILE* fp, int func, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    TGAFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    // Set before the channel is checked, so 0 stands for a handle that the driver does not hold,
    // while a bad channel number reports its error and still answers 1.
    result = 1;
    if (func != 0) return;
    if (channel < 1 || channel > (r->imageType == 2 ? 3 : 1)) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    static const char* const kNames[3] = {"Red  ", "Green", "Blue "};
    if (r->imageType == 2)
      std::snprintf(text, 64, "Targa %d bit %5s Channel from %s.", r->componentBits, kNames[channel - 1],
                    fp2filename(fp));
    else
      std::snprintf(text, 64, "Targa %d bit B&W Channel from %s.", r->depth - r->AttributeBits(), fp2filename(fp));
  });
  return result;
}

namespace {
// Traps the errors of GetChanInfo; after one the answer is 0, the same as for a channel without a
// direct layout.
int GetChanInfoSlot(FILE* fp, int channel, char* name, int nameSize, int64_t* start, int64_t* pixelStep,
                    int64_t* lineStep, int* swapped) {
  int result = 0;
  IMPTrapHere([&] { result = GetChanInfo(fp, channel, name, nameSize, start, pixelStep, lineStep, swapped); });
  return result;
}
}  // namespace

void TGARegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(TGA_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->ProjectionIO = RawProjectionIO;
    info->MetaDataIO = RawMetaDataIO;
    info->Hint = RawHint;
    info->Open = TGAOpen;
    info->Close = TGAClose;
    info->Test = TGATestOpen;
    info->Create = TGACreate;
    // The driver's own function stands here instead of the raw engine's, so that colour files are
    // turned away before their layout is asked for.
    info->GetChanInfo = GetChanInfoSlot;
    info->ChanDescIO = TGAChanDescIO;
    std::strcpy(info->ShortName, "TGA");
    info->Description = "TARGA";
  });
}
