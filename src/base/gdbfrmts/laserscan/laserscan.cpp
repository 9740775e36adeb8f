// The Laser-Scan driver: the header, the layouts handed to the raw engine,
// compressed lines decoded and encoded through a table of line starts, the
// colour table beside the image, creation from options, and the
// registration.
#include "base/gdbfrmts/laserscan/laserscan.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// One record for each open file. The starts, present and size fields serve the compressed type 3,
// whose lines have no fixed length; the other types are placed by the raw engine from dataOffset.
struct LSCInfo_t {
  LSCInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int pixels = 0, lines = 0, type = 0;
  int64_t dataOffset = 512;
  int64_t size = 0;             // of the file when opened or last written
  std::vector<int64_t> starts;  // of each line and the one after the last; -1 unknown
  int present = 0;              // lines in the file
  bool writable = false;
  std::string palette;  // the colour table file, when it exists
};

LSCInfo_t* gFiles = nullptr;

LSCInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Built byte by byte, so the result does not depend on the machine's order and the odd header
// offsets 5 and 9 need no aligned access.
uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Replaces the extension or adds one: "a/b.img" gives "a/b.pal", and "dir.v2/scan" gives
// "dir.v2/scan.pal" because its dot belongs to the directory.
std::string PalettePath(const char* path) {
  std::string p = path;
  size_t slash = p.find_last_of("/\\");
  size_t dot = p.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".pal";
  return p.substr(0, dot + 1) + "pal";
}

// Traps instead of returning null, so callers use the result unchecked. The file name is asked for
// only when the handle is valid.
LSCInfo_t* Require(FILE* fp) {
  LSCInfo_t* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
  return r;
}

// Made at the first line access and then kept, so starts already found are not lost. Entry 0 is
// known from the beginning, which is what stops the backward searches in LSCReadLine and
// LSCWriteLine.
void MakeTable(LSCInfo_t* r) {
  if (!r->starts.empty()) return;
  r->starts.assign(static_cast<size_t>(r->lines) + 1, -1);
  r->starts[0] = r->dataOffset;
}

// Decodes line k from its known start into the buffer and records the
// start of the next line.
void DecodeLine(LSCInfo_t* r, int k, uint8_t* out, int pixels) {
  // The caller must have made this entry known; a -1 here would become a file offset.
  int64_t at = r->starts[static_cast<size_t>(k)];
  int produced = 0;
  uint8_t block[512];
  bool ended = false;
  while (!ended) {
    const int64_t got = DKRead(r->handle, block, at, sizeof block);
    // Less than one pair left means the end of the file, which ends the line as well. An odd byte
    // at the end of a block is not consumed and is read again with the next block.
    if (got < 2) break;
    int64_t used = 0;
    for (; used + 1 < got; used += 2) {
      const uint8_t value = block[used], run = block[used + 1];
      if (value == 255) {
        // The end pair of a line once its values are all there.
        if (produced >= pixels) {
          used += 2;
          ended = true;
          break;
        }
        // A 255 pair met before the line is full gives no pixels and does not end the line.
        continue;
      }
      // Values past the wanted width are dropped, but pairs are still consumed up to the end pair.
      // A caller asking for fewer pixels therefore still gets the right start for the next line.
      for (int i = 0; i < run && produced < pixels; ++i) out[produced++] = value;
    }
    // Only consumed bytes count, so after an end pair in the middle of a block the position is the
    // next line's first pair. A line at 512 with three pairs and its end pair puts the next one at
    // 520.
    at += used;
  }
  if (produced < pixels) std::fill(out + produced, out + pixels, 0);
  r->starts[static_cast<size_t>(k) + 1] = at;
}

// Stores one encoded line at its recorded start, which must be known. The encoded length then
// decides where line k + 1 begins, so lines are laid down one after another.
void WriteEncoded(LSCInfo_t* r, int k, const uint8_t* values, int pixels) {
  const std::vector<uint8_t> bytes = LSCEncodeLine(values, pixels);
  const int64_t at = r->starts[static_cast<size_t>(k)];
  if (DKWrite(r->handle, bytes.data(), at, static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
    DKError(r->handle);
  r->starts[static_cast<size_t>(k) + 1] = at + static_cast<int64_t>(bytes.size());
  // LSCReadLine compares starts with size and lines with present, so both must grow before the new
  // line can be read back.
  r->size = std::max(r->size, r->starts[static_cast<size_t>(k) + 1]);
  r->present = std::max(r->present, k + 1);
}

FILE* OpenFile(const char* path, const char* access) {
  const bool update = access && strcasecmp(access, "r+") == 0;
  FILE* fp = DKOpen(path, LSC_FORMAT, update ? "r+" : "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<LSCInfo_t> unwind(&gFiles, fp);
  uint8_t header[512] = {};
  // The last header field used is the word at 18, which ends at byte 22; a shorter file cannot
  // hold it.
  if (DKRead(fp, header, 0, 512) < 22 || strncasecmp(reinterpret_cast<char*>(header), "LSLI", 4) != 0)
    IMPErrChar(177, IMP_ERROR, "filename", path);
  LSCInfo_t* r = unwind.NewRecord();
  r->type = header[4];
  // Counts of 2^31 and above turn negative in the cast and are refused by the range check below.
  r->pixels = static_cast<int>(Word(header + 5));
  r->lines = static_cast<int>(Word(header + 9));
  r->dataOffset = Word(header + 18);
  r->writable = update;
  const int64_t size = DKSize(path);
  r->size = size;
  // The limit of 16777216 bounds the table of starts and the line buffers, which are allocated
  // from these two counts.
  if (r->pixels <= 0 || r->lines <= 0 || r->pixels > (1 << 24) || r->lines > (1 << 24))
    IMPErrChar(177, IMP_ERROR, "filename", path);
  // A compressed file of exactly 512 bytes is a bare header, as LSCCreate leaves it, so it holds
  // no lines yet. Other files are taken to hold them all.
  r->present = size == 512 && r->type == 3 ? 0 : r->lines;
  int defined = 0;
  switch (r->type) {
    case 2:
    case 7:
      defined = RawDefine(fp, r->pixels, r->lines, 1, 1, RAW_INTERLEAVE_BAND, r->dataOffset);
      break;
    case 4:
      defined = RawDefine(fp, r->pixels, r->lines, 3, 1, RAW_INTERLEAVE_PIXEL, r->dataOffset);
      break;
    case 3:
      // RawDefine records the size and the single channel first; the line functions then replace
      // the fixed layout for that channel, since compressed lines cannot be reached by arithmetic.
      defined = RawDefine(fp, r->pixels, r->lines, 1, 1, RAW_INTERLEAVE_BAND, r->dataOffset);
      if (defined == 0) FCNSetChanInfo(fp, 1, 1, 0, LSCReadLine, LSCWriteLine, 0);
      break;
    case 5:
      // Bitmaps have no image channel; the bits become bitmap segment 1, the number LSCSegNext
      // reports.
      defined = RawDefine(fp, r->pixels, r->lines, 0, 1, RAW_INTERLEAVE_BAND, r->dataOffset);
      if (defined == 0) RawSetBitmapInfo(fp, 1, r->dataOffset, r->pixels, 0);
      break;
    default:
      IMPError(19, IMP_ERROR,
               NLSLookup("@LaserScanType_NUM_NotSupported:Laser-Scan type %d files are not currently supported\n"),
               r->type);
  }
  if (defined != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Only the path is kept. LSCPctIO reads the file at each call, so later edits to the colours are
  // seen.
  const std::string palette = PalettePath(path);
  if (DKCheck(palette.c_str())) r->palette = palette;
  return unwind.Keep();
}

}  // namespace

// The values 7, 7, 7, 255, 254 become (7, 3), (254, 2), (255, 1): 255 is reserved for the end
// pair, and runs are compared after the replacement, so 255 and 254 merge. A run of 300 equal
// pixels is split into 255 and 45.
std::vector<uint8_t> LSCEncodeLine(const uint8_t* values, int pixels) {
  std::vector<uint8_t> out;
  for (int i = 0; i < pixels;) {
    const uint8_t value = values[i] == 255 ? 254 : values[i];
    int run = 1;
    while (i + run < pixels && run < 255 && (values[i + run] == 255 ? 254 : values[i + run]) == value) ++run;
    out.push_back(value);
    out.push_back(static_cast<uint8_t>(run));
    i += run;
  }
  out.push_back(255);
  out.push_back(1);
  return out;
}

int LSCTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 4) return 0;
  return strncasecmp(probe->header, "LSLI", 4) == 0 ? 1 : 0;
}

FILE* LSCOpen(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenFile(path, access); });
  return fp;
}

int LSCReadLine(FILE* fp, intptr_t, int line, int pixels, void* buffer) {
  LSCInfo_t* r = Require(fp);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // The buffer receives at most the image's width; when the caller asks for more, the rest of it
  // is left alone.
  const int n = std::max(0, std::min(pixels, r->pixels));
  MakeTable(r);
  // Lines not yet in the file read as zeros and count as success.
  if (line < 0 || line >= r->present || line >= r->lines) {
    std::fill(out, out + n, 0);
    return 1;
  }
  int known = line;
  while (r->starts[static_cast<size_t>(known)] < 0) --known;
  // Skipped lines are decoded at full width into this scratch buffer, as only the start of the
  // line after them is wanted.
  std::vector<uint8_t> skip(static_cast<size_t>(r->pixels));
  for (int k = known; k < line; ++k) {
    // With not even one pair left every further line is empty: no need to
    // decode them one by one.
    if (r->starts[static_cast<size_t>(k)] + 2 > r->size) {
      std::fill(r->starts.begin() + k + 1, r->starts.begin() + line + 1, r->starts[static_cast<size_t>(k)]);
      break;
    }
    DecodeLine(r, k, skip.data(), r->pixels);
  }
  DecodeLine(r, line, out, n);
  return 1;
}

int LSCWriteLine(FILE* fp, intptr_t, int line, int pixels, void* buffer) {
  LSCInfo_t* r = Require(fp);
  if (line < 0 || line >= r->lines) return 1;
  MakeTable(r);
  int known = line;
  while (r->starts[static_cast<size_t>(known)] < 0) --known;
  const std::vector<uint8_t> zeros(static_cast<size_t>(r->pixels), 0);
  for (int k = known; k < line; ++k) WriteEncoded(r, k, zeros.data(), r->pixels);
  std::vector<uint8_t> values(static_cast<size_t>(r->pixels), 0);
  // A short line is completed with zeros and a long one is cut, so the encoded line has the full
  // width.
  std::memcpy(values.data(), buffer, static_cast<size_t>(std::max(0, std::min(pixels, r->pixels))));
  WriteEncoded(r, line, values.data(), r->pixels);
  return 1;
}

int LSCClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    LSCInfo_t* r = gFiles;
    // A compressed file written in part is completed with zeros.
    if (r->type == 3 && r->writable && r->present < r->lines) {
      std::vector<uint8_t> zeros(static_cast<size_t>(r->pixels), 0);
      // Writing the last line makes LSCWriteLine fill the gap before it. The inner trap keeps a
      // failed write, such as one on a full disk, from stopping the close below.
      IMPTrapHere([&] { LSCWriteLine(fp, 0, r->lines - 1, r->pixels, zeros.data()); });
    }
    CloseRecord(&gFiles, r);
    result = 0;
  });
  return result;
}

FILE* LSCCreate(const char* path, int pixels, int lines, int type) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    if (type != 2 && type != 3 && type != 4 && type != 5 && type != 7) IMPErrInt(11, IMP_ERROR, "filetype", type, 0);
    if (pixels < 1 || lines < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, 0);
    // Bitmap lines fill whole bytes, so a width of 1001 becomes 1008 and the header records the
    // larger number.
    if (type == 5) pixels = NextMult(pixels, 8);
    // An existing file is refused, not overwritten.
    if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
    uint8_t header[512] = {};
    std::memcpy(header, "LSLI", 4);
    header[4] = static_cast<uint8_t>(type);
    PutWord(header + 5, static_cast<uint32_t>(pixels));
    PutWord(header + 9, static_cast<uint32_t>(lines));
    header[13] = 3;
    header[14] = 2;
    PutWord(header + 18, 512);
    FILE* out = DKOpen(path, LSC_FORMAT, "w");
    if (!out) IMPErrChar(3, IMP_ERROR, "filename", path);
    {
      // The block closes the new file before OpenFile opens it again for update.
      DKCloser closer{out};
      if (DKWrite(out, header, 0, 512) != 512) DKError(out);
    }
    // The new header passes through the same checks as other files. For type 3 the size of 512
    // bytes tells the open that no lines exist yet.
    fp = OpenFile(path, "r+");
  });
  return fp;
}

FILE* LSCCreateFromOptions(const char* path, int pixels, int lines, int channels, int, const char* options) {
  int type = -1;
  if (!IMPTrapHere([&] {
        bool compress = false, pct = false;
        StringList words = Tokenize(options ? options : "");
        // Frees the words when the block is left, so no branch has to do it.
        struct Free {
          StringList l;
          ~Free() { DestroyStringList(l); }
        } free{words};
        for (int i = 0; words && words[i]; ++i) {
          if (strcasecmp(words[i], "COMPRESS") == 0 || strncasecmp(words[i], "COMP", 4) == 0)
            compress = true;
          else if (strcasecmp(words[i], "PCT") == 0)
            pct = true;
          else
            IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), words[i]);
        }
        if (channels == 0 && !compress && !pct) type = 5;
        if (channels == 3 && !compress && !pct) type = 4;
        // One channel gives type 2 without options, 7 with PCT and 3 with both words; compression
        // alone is refused, as are options with 0 or 3 channels. Other channel counts leave -1 and
        // end in the error below.
        if (channels == 1) type = !pct ? (compress ? -1 : 2) : compress ? 3 : 7;
        if (type < 0)
          IMPError(11, IMP_ERROR,
                   NLSLookup("@IllegalCombination_OPT_AndBand_NUM_ForFileTypes:Illegal combination of options (%s) "
                             "and number of\nbands (%d) for LaserScan file types.\n"),
                   options ? options : "", channels);
      }))
    return nullptr;
  // Called outside the trap above, since LSCCreate has its own and returns null after an error.
  return LSCCreate(path, pixels, lines, type);
}

// A file has at most one segment of a kind, numbered 1, so a search that continues from a positive
// number ends at once.
int LSCSegNext(FILE* fp, int layerType, int previous) {
  LSCInfo_t* r = Find(fp);
  if (!r || previous > 0) return -1;
  if (layerType == GDB_SEG_BITMAP && r->type == 5) return 1;
  if (layerType == GDB_SEG_PCT && !r->palette.empty()) return 1;
  return -1;
}

int LSCPctIO(FILE* fp, int mode, int segment, uint8_t* table) {
  return IMPTrapHere([&] {
    LSCInfo_t* r = Require(fp);
    if (segment != 1) IMPErrInt(23, IMP_ERROR, "segnum", segment, 0);
    // Colours are read only: a write changes nothing and still returns 0.
    if (mode != 0 || !table) return;
    // The table holds 256 reds, then the greens, then the blues. It starts as a grey ramp, so
    // indexes the palette file does not give stay grey.
    for (int i = 0; i < 256; ++i) table[i] = table[256 + i] = table[512 + i] = static_cast<uint8_t>(i);
    StringList lines = r->palette.empty() ? nullptr : TextFileToStringList(r->palette.c_str());
    for (int i = 0; lines && lines[i]; ++i) {
      int index, red, green, blue;
      // Lines that do not begin with four integers, such as headings, are passed over.
      if (std::sscanf(lines[i], "%d %d %d %d", &index, &red, &green, &blue) != 4) continue;
      // The index is checked before it is used in the table, and one bad component drops the whole
      // entry.
      if (index < 0 || index > 255 || red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)
        continue;
      table[index] = static_cast<uint8_t>(red);
      table[256 + index] = static_cast<uint8_t>(green);
      table[512 + index] = static_cast<uint8_t>(blue);
    }
    DestroyStringList(lines);
  })
             ? 0
             : -1;
}

StringList LSCCreateOptions() { return AddStringToList(AddStringToList(nullptr, "Compress"), "PCT"); }

StringList LSCCreateOptionValues(const char* keyword) {
  if (!keyword || (strcasecmp(keyword, "Compress") != 0 && strcasecmp(keyword, "PCT") != 0)) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "Y"), "N");
}

const char* LSCCreateOptionDefault(const char* keyword) {
  return keyword && (strcasecmp(keyword, "Compress") == 0 || strcasecmp(keyword, "PCT") == 0) ? "N" : nullptr;
}

// Creation is registered through the options form, which picks the file type. The raw engine's
// entries serve the pixels, and for type 3 it calls back the two line functions set at the open.
void LSCRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(LSC_FORMAT);
    if (!info) return;
    info->Open = LSCOpen;
    info->Test = LSCTestOpen;
    info->Close = LSCClose;
    info->Create = LSCCreateFromOptions;
    info->SegNext = LSCSegNext;
    info->PctIO = LSCPctIO;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->BitmapIO = RawBitmapIO;
    info->GeorefIO = RawGeorefIO;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->GetOptionKeywords = LSCCreateOptions;
    info->GetOptionKeywordValues = LSCCreateOptionValues;
    info->GetOptionKeywordDefault = LSCCreateOptionDefault;
    std::strcpy(info->ShortName, "LSC");
    info->Description = "Laser-Scan";
  });
}
