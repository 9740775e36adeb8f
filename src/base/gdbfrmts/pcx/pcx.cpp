// The PCX driver: run-length decoding of a line and its planes spread into channels, the encoder of new files' lines,
// opening and creating, the palette in the header or at the end, and the registration.
#include "base/gdbfrmts/pcx/pcx.h"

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

// Serves opened and created files. The decoding buffers, lineStarts and cachedLine are used only
// for opened files; the write fields only for created ones.
struct PCXFileInfo {
  PCXFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int bits = 8;  // per pixel of a plane
  int planes = 1;
  int channels = 1;
  int width = 0;
  int lines = 0;
  int lineBytes = 0;                // of one plane, before encoding
  int planeSamples = 0;             // decoded samples of one channel of a line
  std::vector<int64_t> lineStarts;  // known so far; the next line's start last
  std::vector<uint8_t> encoded;     // room for the worst encoding of a line
  std::vector<uint8_t> raw;         // the planes of one line, decoded from runs
  std::vector<uint8_t> decoded;     // the channels of the cached line
  // -1 while decoded holds no complete line.
  int cachedLine = -1;
  std::vector<uint8_t> palette;  // red, green, blue per entry; empty when none
  // False for a file made by PCXCreate. ReadLine refuses such a file, and WriteLine refuses all
  // others.
  bool opened = true;
  // A created file: where the next encoded bytes go, and the line and
  // channel they must be.
  int64_t writeOffset = PCX_HEADER_SIZE;
  int nextLine = 0;
  int nextChannel = 1;
};

PCXFileInfo* gFiles = nullptr;

// Raises for an unknown file, so it must run where errors are trapped. The record found is then
// the head of the list.
PCXFileInfo* Known(const void* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "fp", "");
  return gFiles;
}

// Decodes the line that starts at `offset` into r->raw; answers where the
// next line starts. A file that ends early leaves zeros.
int64_t DecodeLine(PCXFileInfo* r, int64_t offset) {
  // The encoded length of a line is not known beforehand, so the room for the worst case is read
  // and i finds where the line really ended.
  const int64_t got = DKRead(r->handle, r->encoded.data(), offset, static_cast<int64_t>(r->encoded.size()));
  const uint8_t* in = r->encoded.data();
  // A failed read counts as no bytes: the line becomes zeros and the answer is the same offset.
  const size_t end = static_cast<size_t>(std::max<int64_t>(got, 0));
  uint8_t* out = r->raw.data();
  const size_t want = r->raw.size();
  size_t i = 0, n = 0;
  while (n < want && i < end) {
    // Bytes below 0xC0 stand for themselves; others carry a count in the low six bits for the byte
    // after. C5 20 07 gives five bytes of 0x20 and one 0x07.
    const uint8_t c = in[i++];
    if (c < 0xC0) {
      out[n++] = c;
      continue;
    }
    // The file ended between a count and its value, so there is nothing to repeat.
    if (i >= end) break;
    const uint8_t v = in[i++];
    // A run is cut at the end of the line, which keeps memset inside raw. It may pass from one
    // plane to the next, as the planes lie together in raw.
    const size_t run = std::min<size_t>(c - 0xC0u, want - n);
    std::memset(out + n, v, run);
    n += run;
  }
  std::memset(out + n, 0, want - n);
  return offset + static_cast<int64_t>(i);
}

// Spreads the planes of r->raw into the channels of r->decoded.
void Unpack(PCXFileInfo* r) {
  const uint8_t* raw = r->raw.data();
  uint8_t* out = r->decoded.data();
  const int n = r->planeSamples;
  // Each plane gives one bit of the pixel, plane p being bit p. Pixel 9 is in byte 1 of each
  // plane, shifted by 6; set in planes 0 and 2 it becomes 1 + 4 = 5. The clearing is needed
  // because the bits are added with OR.
  if (r->planes == 4) {
    std::memset(out, 0, static_cast<size_t>(n));
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < n; ++i)
        out[i] |= static_cast<uint8_t>(((raw[p * r->lineBytes + i / 8] >> (7 - i % 8)) & 1) << p);
    return;
  }
  // One byte per sample, and the planes already follow each other as the channels do, so a plain
  // copy is enough.
  if (r->bits == 8) {
    std::memcpy(out, raw, static_cast<size_t>(r->channels) * r->lineBytes);
    return;
  }
  // The leftmost pixel has the highest bits. With 2 bits, pixel 5 is in byte 1, shifted by 8 - 2 -
  // 2 = 4 and masked with 3.
  const int b = r->bits, perByte = 8 / b, mask = (1 << b) - 1;
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((raw[i / perByte] >> (8 - b - (i % perByte) * b)) & mask);
}

// Called by the raw engine for one channel of a line. Answers the number of samples copied, which
// is less than count when the line has fewer; the rest of buffer is left alone.
int ReadLine(FILE* fp, intptr_t channel, int line, int count, void* buffer) {
  PCXFileInfo* r = Known(fp);
  if (!r->opened) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  if (line < 0 || line >= r->lines) IMPErrInt(162, IMP_ERROR, "line", line, -1);
  // All channels of a line are decoded together, so reading the three channels in turn decodes the
  // line once.
  if (line != r->cachedLine) {
    // Forgotten first, so that an error during decoding cannot leave a half-changed buffer passing
    // for a cached line.
    r->cachedLine = -1;
    // Lines are found by decoding the ones before them, once each.
    while (static_cast<int>(r->lineStarts.size()) <= line) r->lineStarts.push_back(DecodeLine(r, r->lineStarts.back()));
    const int64_t next = DecodeLine(r, r->lineStarts[static_cast<size_t>(line)]);
    // Only the first decoding of a line adds the next start; adding it again when an earlier line
    // is reread would shift the list.
    if (static_cast<int>(r->lineStarts.size()) == line + 1) r->lineStarts.push_back(next);
    Unpack(r);
    r->cachedLine = line;
  }
  const int n = std::min(count, r->planeSamples);
  // Channels count from 1, and each takes planeSamples bytes, padding included.
  std::memcpy(buffer, r->decoded.data() + static_cast<size_t>(channel - 1) * r->planeSamples, static_cast<size_t>(n));
  return n;
}

// Runs of equal bytes, at most 63 long; a run of one stands for itself
// unless it could be taken for a run count.
void Encode(const uint8_t* in, int count, std::vector<uint8_t>* out) {
  out->clear();
  for (int i = 0; i < count;) {
    int run = 1;
    while (i + run < count && run < 63 && in[i + run] == in[i]) ++run;
    // The count byte is 0xC0 + run, so 63 gives 0xFF, the largest that fits. 41 41 41 C5 becomes
    // C3 41 C1 C5: the single C5 needs a count, or DecodeLine would take it for one.
    if (run > 1 || in[i] >= 0xC0) out->push_back(static_cast<uint8_t>(0xC0 + run));
    out->push_back(in[i]);
    i += run;
  }
}

int WriteLine(FILE* fp, intptr_t channel, int line, int count, void* buffer) {
  PCXFileInfo* r = Known(fp);
  // Lines are appended: an opened file would get them after its data, and
  // a line out of order in the wrong place.
  if (r->opened) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  if (line != r->nextLine || channel != r->nextChannel)
    IMPError(19, IMP_ERROR,
             NLSLookup("@PCXLinesInOrder_NUM_NUM_:PCX files are written line by line and channel by channel: "
                       "line %d channel %d is next.\n"),
             r->nextLine, r->nextChannel);
  const int n = std::min(count, r->width);
  std::vector<uint8_t>& out = r->encoded;
  Encode(static_cast<const uint8_t*>(buffer), n, &out);
  if (DKWrite(fp, out.data(), r->writeOffset, static_cast<int64_t>(out.size())) != static_cast<int64_t>(out.size()))
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "fp", fp2filename(fp));
  // Moved on only after a complete write, so a failed line can be written again at the same place.
  r->writeOffset += static_cast<int64_t>(out.size());
  if (++r->nextChannel > r->channels) {
    r->nextChannel = 1;
    ++r->nextLine;
  }
  return n;
}

void DefineChannels(FILE* fp, int width, int lines, int channels, int64_t start) {
  if (RawDefine(fp, width, lines, channels, 1, RAW_INTERLEAVE_PIXEL, start) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Encoded lines have no fixed offsets, so each channel gets ReadLine and WriteLine as its
  // access. The last argument comes back to them as channel.
  for (int c = 1; c <= channels; ++c) FCNSetChanInfo(fp, c, 1, 0, ReadLine, WriteLine, c);
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, PCX_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<PCXFileInfo> unwind(&gFiles, fp);
  if (strcasecmp(mode, "r+") == 0) fpSETflag(fp, 2);
  uint8_t h[PCX_HEADER_SIZE] = {};
  // Checked before the fields are used, since h would otherwise hold zeros where the file had
  // ended.
  if (DKRead(fp, h, 0, PCX_HEADER_SIZE) < PCX_HEADER_SIZE)
    ReportDamaged("PCX", path, NLSLookup("@HeaderCutShort:its header is cut short"));
  const int version = h[1], bits = h[3], planes = h[65];
  const int xMin = static_cast<int16_t>(GetOrdered(h + 4, 2, false));
  const int yMin = static_cast<int16_t>(GetOrdered(h + 6, 2, false));
  const int xMax = static_cast<int16_t>(GetOrdered(h + 8, 2, false));
  const int yMax = static_cast<int16_t>(GetOrdered(h + 10, 2, false));
  const int lineBytes = static_cast<int>(GetOrdered(h + 66, 2, false));
  // The bounds are inclusive: 0 and 639 make a width of 640. Bounds in the wrong order give a size
  // below 1, which is refused below.
  const int width = xMax - xMin + 1, lines = yMax - yMin + 1;
  // The layouts the samples can be taken from: one plane of 1, 2, 4 or 8
  // bits, three of 8 bits, four of 1 bit.
  const bool layout = (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
                      (planes == 3 && bits == 8) || (planes == 4 && bits == 1);
  if (!layout)
    ReportDamaged("PCX", path,
                  MkName(NLSLookup("@PCXPlanesOf_NUM_Bits_NUM_:it has %d planes of %d bits"), planes, bits));
  if (width < 1 || lines < 1)
    ReportDamaged("PCX", path, NLSLookup("@ImageSizeNotPositive:its image size is not positive"));
  // Makes sure that planeSamples is at least the width. A width of 640 at 1 bit needs 80 bytes in
  // each plane.
  if (int64_t{lineBytes} * 8 < int64_t{width} * bits)
    ReportDamaged("PCX", path, NLSLookup("@PCXLinesTooShort:its lines are too short for its width"));

  PCXFileInfo* r = unwind.NewRecord();
  // Four planes of one bit make a 4-bit pixel.
  r->bits = planes == 4 ? 4 : bits;
  r->planes = planes;
  r->channels = planes == 3 ? 3 : 1;
  r->width = width;
  r->lines = lines;
  r->lineBytes = lineBytes;
  // Counts the padding too: 4 bytes of 4-bit pixels are 8 samples, even for a width of 5.
  r->planeSamples = planes == 4 ? lineBytes * 8 : (8 / bits) * lineBytes;
  r->lineStarts.push_back(PCX_HEADER_SIZE);
  r->raw.assign(static_cast<size_t>(planes) * lineBytes, 0);
  // An encoded byte takes at most two bytes, a count and its value, so twice the raw line is the
  // worst case.
  r->encoded.assign(2 * r->raw.size(), 0);
  r->decoded.assign(static_cast<size_t>(r->planeSamples) * r->channels, 0);
  const int colours = planes == 1 ? 1 << bits : planes == 3 ? 256 : 16;
  // Three-channel files have no palette, and version 3 files are left without one. PctIO then does
  // not touch the caller's table.
  if (r->channels == 1 && version != 3) {
    r->palette.assign(static_cast<size_t>(colours) * 3, 0);
    const int64_t size = DKSize(path);
    uint8_t mark = 0;
    // The 256-colour palette is the last 768 bytes, with a mark byte of 12 before it. The size
    // test leaves room for the header as well: 128 + 769 = 897 bytes. Palettes of up to 16 colours
    // fit in the header's 48 bytes at offset 16.
    if (colours == 256 && size >= PCX_HEADER_SIZE + 769 && DKRead(fp, &mark, size - 769, 1) == 1 && mark == 12)
      DKRead(fp, r->palette.data(), size - 768, 768);
    else
      DKRead(fp, r->palette.data(), 16, static_cast<int64_t>(r->palette.size()));
    // Two entries of zero would make both values black, so the second becomes white.
    if (colours == 2 && std::all_of(r->palette.begin(), r->palette.end(), [](uint8_t v) { return v == 0; }))
      std::fill(r->palette.begin() + 3, r->palette.end(), 255);
  }
  DefineChannels(fp, width, lines, r->channels, 0);
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType) {
  if (channels != 1 && channels != 3)
    IMPError(2, IMP_ERROR, "%s", NLSLookup("@PCXonlySupp1Or3Bands:PCX only supports 1 or 3 bands"));
  // This and the other argument checks come before the file is opened with "w+", so a refused
  // request neither creates nor empties a file.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "FILE", path);
  if (dataType != 1) IMPError(2, IMP_ERROR, "%s", NLSLookup("@PCXonlySupp8BitData:PCX only supports 8 bit data"));
  // The header's bounds are 16-bit numbers.
  if (pixels < 1 || pixels > 32767) IMPErrInt(162, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 32767) IMPErrInt(162, IMP_ERROR, "lines", lines, -1);
  uint8_t h[PCX_HEADER_SIZE] = {10, 5, 1, 8};
  // The lower bounds stay 0, so the upper ones are the size less one: 640 pixels give 639.
  PutOrdered(h + 8, static_cast<uint32_t>(pixels - 1), 2, false);
  PutOrdered(h + 10, static_cast<uint32_t>(lines - 1), 2, false);
  PutOrdered(h + 12, static_cast<uint32_t>(pixels), 2, false);
  PutOrdered(h + 14, static_cast<uint32_t>(lines), 2, false);
  std::memset(h + 16, 0x20, 48);
  h[65] = static_cast<uint8_t>(channels);
  // The bytes of one plane's line equal the width, since samples are always 8 bits here.
  PutOrdered(h + 66, static_cast<uint32_t>(pixels), 2, false);
  PutOrdered(h + 68, 1, 2, false);
  std::memset(h + 70, 0x20, 58);
  FILE* fp = DKOpen(path, PCX_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<PCXFileInfo> unwind(&gFiles, fp);
  if (DKWrite(fp, h, 0, PCX_HEADER_SIZE) != PCX_HEADER_SIZE)
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", path);
  PCXFileInfo* r = unwind.NewRecord();
  // Sends the file to WriteLine and lets Close add the palette.
  r->opened = false;
  r->channels = channels;
  r->width = pixels;
  r->lines = lines;
  // Room for the worst case, so Encode does not have to grow the buffer from line to line.
  r->encoded.reserve(2 * static_cast<size_t>(pixels));
  DefineChannels(fp, pixels, lines, channels, 0);
  return unwind.Keep();
}

void Close(FILE* fp) {
  PCXFileInfo* r = Known(fp);
  // A created one-channel file ends with the palette, which can go out only now, because
  // writeOffset is the end of the lines written. Without a palette from PctIO it is a grey ramp,
  // entry i being i in all three colours.
  if (!r->opened && r->channels == 1) {
    uint8_t tail[769] = {12};
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c)
        tail[1 + 3 * i + c] = r->palette.empty() ? static_cast<uint8_t>(i) : r->palette[static_cast<size_t>(3 * i + c)];
    if (DKWrite(fp, tail, r->writeOffset, sizeof tail) != static_cast<int64_t>(sizeof tail)) {
      // The record is closed before the error is raised, as the raise would skip the close below.
      CloseRecord(&gFiles, r);
      IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "fp", "");
    }
  }
  CloseRecord(&gFiles, r);
}

// The palette keeps red, green and blue together for each entry, while table has 256 reds, then
// greens, then blues. The green of entry 5 is palette[16] and table[261].
void PctIO(FILE* fp, int func, uint8_t* table) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles))
    IMPErrChar(177, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
  PCXFileInfo* r = gFiles;
  if (func == 0) {
    if (r->palette.empty()) return;
    // A palette of fewer colours fills only the first entries, and the rest read as 0.
    std::memset(table, 0, 768);
    const size_t colours = r->palette.size() / 3;
    for (size_t i = 0; i < colours; ++i)
      for (int c = 0; c < 3; ++c) table[c * 256 + i] = r->palette[3 * i + c];
    return;
  }
  // Always a full 256 entries, which Close relies on when it writes them.
  r->palette.assign(768, 0);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) r->palette[static_cast<size_t>(3 * i + c)] = table[c * 256 + i];
}

}  // namespace

// Looks at two bytes only; the version, planes and bits are left to OpenFile, which may still
// refuse the file.
int PCXTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 4 || !probe->header) return 0;
  return probe->header[0] == 10 && probe->header[2] == 1 ? 1 : 0;
}

FILE* PCXOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

// Answers 0 for success and -1 for a trapped error, which includes a palette that could not be
// written.
int PCXClose(FILE* fp) {
  return IMPTrapHere([&] { Close(fp); }) ? 0 : -1;
}

FILE* PCXCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

// 1 for the palette of a one-channel file, -1 when there is no further segment and 0 after an
// error, so callers must tell 0 from -1.
int PCXSegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  if (!IMPTrapHere([&] {
        if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "file", "");
        if (layerType == GDB_SEG_PCT && previous <= 0 && gFiles->channels == 1) next = 1;
      }))
    return 0;
  return next;
}

int PCXPctIO(FILE* fp, int func, int, uint8_t* table) {
  return IMPTrapHere([&] { PctIO(fp, func, table); }) ? 0 : -1;
}

// Pixel access goes through RawByteChanIO and reaches ReadLine and WriteLine by way of the
// channels set in DefineChannels. Only opening, creating, closing, probing and the palette are the
// driver's own entries.
void PCXRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(PCX_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->ByteChanIO = RawByteChanIO;
    info->ProjectionIO = RawProjectionIO;
    info->MetaDataIO = RawMetaDataIOWithPCT;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = PCXOpen;
    info->Close = PCXClose;
    info->Test = PCXTestOpen;
    info->SegNext = PCXSegNext;
    info->PctIO = PCXPctIO;
    info->Create = PCXCreate;
    std::strcpy(info->ShortName, "PCX");
    info->Description = "PCX Raster";
  });
}
