// The DIEPS driver: the header's keys and colour table, the data file beside it through the raw engine, the
// header as a text segment, and new data sets of one 8-bit channel.
#include "base/gdbfrmts/dieps/dieps.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/common/controlpoints.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Serves one-channel, 8-bit rasters stored as a text header plus a pixel file that has the
// header's name without its extension. Opening parses the header into a record tied to the
// header's handle, and the record holds a second, raw handle for the pixel file. Later calls look
// the record up by the header's handle; channel calls go on to the raw handle, while palette and
// text calls work from memory. Creating a data set writes both files, then goes through the same
// open routine. The lookup moves the shared list pointer, so that pointer stands for the record
// found last.
struct EPHFileInfo {
  EPHFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the header, opened as text
  FILE* data = nullptr;
  bool hasTable = false;
  uint8_t table[768] = {};  // red, green and blue, 256 each
  std::vector<std::string> lines;
  // Runs under its own trap so that an error raised while closing the pixel file does not leave
  // the destructor. The header handle is not closed here.
  ~EPHFileInfo() {
    if (data) IMPTrapHere([&] { RawClose(data); });
  }
};

EPHFileInfo* gDieps = nullptr;

// A successful Promote leaves the matching record at gDieps, which is why the list pointer itself
// is the result. EPHClose relies on this side effect.
EPHFileInfo* Known(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gDieps) ? gDieps : nullptr; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  StringList parts = TokenizeDelim3(line.c_str(), " \t\r\n", 1);
  for (int i = 0; parts && parts[i]; ++i) words.push_back(parts[i]);
  DestroyStringList(parts);
  return words;
}

bool EndsWithEph(const std::string& path) {
  return path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "eph") == 0;
}

// The path without its extension (the last dot of the file's own name).
std::string WithoutExtension(const std::string& path) {
  // A dot before the last slash belongs to a directory: "a.b/img" stays whole, while "a.b/img.eph"
  // becomes "a.b/img".
  const size_t slash = path.find_last_of("/\\"), dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

bool HasExtension(const std::string& path) { return WithoutExtension(path) != path; }

// Raises errors rather than returning null, so callers must run it inside IMPTrapHere. The record
// stays under the unwind guard until Keep, which is reached only when the header has been accepted
// and the pixel file is open.
FILE* OpenHeader(const char* path, const char* mode) {
  const std::string textMode = std::string(mode ? mode : "r") + "t";
  FILE* fp = DKOpen(path, EPH_FORMAT, textMode.c_str());
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", path);
  OpenUnwind<EPHFileInfo> unwind(&gDieps, fp);
  EPHFileInfo& r = *unwind.NewRecord();
  // Here entry is the palette index filled last, or -1 while no palette is being read.
  int pixels = 0, lines = 0, entry = -1;
  while (const char* text = DKReadLine(fp)) {
    const std::string line = text;
    const std::vector<std::string> w = Words(line);
    // Lines after the palette's first that begin with a blank continue it.
    if (entry >= 0 && entry < 255 && !line.empty() && (line[0] == ' ' || line[0] == '\t') && w.size() >= 3) {
      // The table is planar, so green of entry 2 lands at 256 + 2 = 258. Testing for less than 255
      // before this step keeps the index at 255 or below.
      ++entry;
      for (int c = 0; c < 3; ++c) r.table[c * 256 + entry] = static_cast<uint8_t>(std::atoi(w[c].c_str()));
      continue;
    }
    // Any line that does not continue the palette ends it, so later indented lines are not taken
    // for colours.
    entry = -1;
    if (w.empty()) continue;
    const char* key = w[0].c_str();
    // The colon stands as a word of its own: "XSIZE : 512" splits into three words and the value
    // is the third.
    const std::string value = w.size() >= 3 ? w[2] : "";
    if (!strcasecmp(key, "XSIZE")) pixels = std::atoi(value.c_str());
    if (!strcasecmp(key, "YSIZE")) lines = std::atoi(value.c_str());
    // Both keys are optional; a header that names neither is read as one byte per pixel.
    if ((!strcasecmp(key, "BYTESPERPIXEL") && std::atoi(value.c_str()) != 1) ||
        (!strcasecmp(key, "BITSPERPIXEL") && std::atoi(value.c_str()) != 8))
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableToOpen_FLN_BYTESPERPIXEL_EXP_NotSupp:Unable to open %s,\nBYTESPERPIXEL = %s not "
                         "supported."),
               path, value.c_str());
    // The first colour shares the key's line: "CUSTOMPALETTE : 10 20 30" sets table[0], table[256]
    // and table[512]. Setting entry to 0 lets the following indented lines carry on at 1.
    if (!strcasecmp(key, "CUSTOMPALETTE") && w.size() >= 5) {
      r.hasTable = true;
      entry = 0;
      for (int c = 0; c < 3; ++c) r.table[c * 256] = static_cast<uint8_t>(std::atoi(w[2 + c].c_str()));
    }
  }
  // Both sizes start at 0, so a missing, non-numeric or negative size stops here, before the raw
  // engine is given it.
  if (pixels < 1 || lines < 1) IMPErrChar(19, IMP_ERROR, "FILE", path);
  // Reads the header a second time to keep its lines in memory, where EPHTextRead finds them.
  StringList kept = TextFileToStringList(path);
  for (int i = 0; kept && kept[i]; ++i) r.lines.push_back(kept[i]);
  DestroyStringList(kept);
  // The header's own handle gets the raw layout too, since raw functions such as RawSizeInfo are
  // registered directly and receive this handle, not the pixel file's.
  if (RawDefine(fp, pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  const std::string data = WithoutExtension(path);
  r.data = RawOpen(data.c_str(), mode, pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0);
  if (!r.data) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

}  // namespace

int EPHTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path || !EndsWithEph(probe->path)) return 0;
  const char* h = probe->header;
  const int n = probe->headerLength;
  int i = 0;
  while (i < n && i < 80 && std::isalnum(static_cast<unsigned char>(h[i]))) ++i;
  // The first word must be 1 to 80 letters or digits followed by " :". For "RECEIVEDATE : 000000"
  // the scan stops at 11, with the blank there and the colon at 12.
  if (i == 0 || i + 2 > n || h[i] != ' ' || h[i + 1] != ':') return 0;
  for (int at = 0; at + 8 < n; ++at)
    if (!strncasecmp(h + at, "XSIZE : ", 8)) return 1;
  return 0;
}

FILE* EPHOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenHeader(path, mode); })) return nullptr;
  return fp;
}

FILE* EPHCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] {
        if (channels != 1)
          IMPError(-1, IMP_ERROR,
                   NLSLookup("@DIEPSFilesOnlyBeCreatedWith1BandeNot_NUM_:DIEPS Files can only be created with one "
                             "band,\nnot %d as requested.\n"),
                   channels);
        if (dataType != 1)
          IMPError(-1, IMP_ERROR, "%s",
                   NLSLookup("@DIEPSFilesOnlyBeCreatedWith8bitsData:DIEPS Files can only be created with eight bit "
                             "data.\n"));
        // "img", "img.eph" and "img.tif" all lead to the pair "img" and "img.eph"; only the last
        // draws the warning.
        const std::string requested = path, data = WithoutExtension(requested), header = data + ".eph";
        if (HasExtension(requested) && !EndsWithEph(requested))
          IMPError(-1, IMP_WARNING,
                   NLSLookup("@DIEPSdatasetsMustHaveEPHheaderDatasetSavedAs_FLN_And_FLN_Rather_FLN_:DIEPS Datasets "
                             "must have the extension .eph for the\nheader, and no extension for the data file.  "
                             "This\ndataset will be saved as %s and\n%s, rather than the requested\nname of %s.\n"),
                   header.c_str(), data.c_str(), path);
        {
          // The pixel file is made first because the "r+" open below expects it to exist. One zero
          // byte is written, not the full raster.
          DKCloser out(DKOpen(data.c_str(), EPH_FORMAT, "w"));
          if (!out.fp) IMPErrChar(3, IMP_ERROR, "FILE", data.c_str());
          const uint8_t zero = 0;
          if (DKWrite(out.fp, &zero, 0, 1) != 1) IMPErrChar(3, IMP_ERROR, "FILE", data.c_str());
        }
        // The text has the form EPHTestOpen looks for: a leading key with " :" and an "XSIZE : "
        // further on. It names no palette, so a new data set reports no colour table segment.
        const std::string text = std::string("RECEIVEDATE : 000000\nRECEIVETIME : 000000\n") +
                                 "BIASEDERRORS : 0.000000 0.000000\nDESCRIPTION : ZYQ GDB Generated\n" +
                                 "XORIGIN : 0\nYORIGIN : 0\n" + MkName("XSIZE : %d\nYSIZE : %d\n", pixels, lines) +
                                 "BITSPERPIXEL : 8\nBYTESPERPIXEL : 1\n";
        {
          DKCloser out(DKOpen(header.c_str(), EPH_FORMAT, "w"));
          if (!out.fp ||
              DKWrite(out.fp, text.data(), 0, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
            IMPErrChar(3, IMP_ERROR, "FILE", header.c_str());
        }
        fp = OpenHeader(header.c_str(), "r+");
      }))
    return nullptr;
  return fp;
}

int EPHClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!Known(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Known has just brought this handle's record to gDieps, so the lookup must come directly
    // before this call.
    CloseRecord(&gDieps, gDieps);
    result = 0;
  });
  return result;
}

// Has no trap of its own; errors leave it and are caught by the TrappedByteChanIO wrapper it is
// registered through. Channel numbers are all checked before any pixel moves.
int EPHByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  EPHFileInfo* r = Known(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  for (int k = 0; k < listLength; ++k)
    if (channels[k] < 0 || channels[k] > 1) IMPErrInt(21, IMP_ERROR, "Channel", channels[k], -1);
  return RawByteChanIO(r->data, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength,
                       channels);
}

int EPHGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  EPHFileInfo* r = Known(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "file", fp2filename(fp));
  if (channel < 0 || channel > 1) IMPErrInt(21, IMP_ERROR, "Channel", channel, -1);
  return RawGetChanInfo(r->data, channel, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
}

int EPHSegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    EPHFileInfo* r = Known(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "");
    // There is at most one segment of a type, numbered 1, so any positive previous ends the
    // search.
    if (previous > 0) return;
    if (layerType == GDB_SEG_PCT && r->hasTable) next = 1;
    if (layerType == 140) next = 1;
  });
  return next;
}

// Zero for func copies the palette out, any other value copies it in, and func is returned on
// success. The whole 768 bytes are copied, so the caller's buffer must be that large.
int EPHPctIO(FILE* fp, int func, int, uint8_t* table) {
  int result = -1;
  IMPTrapHere([&] {
    EPHFileInfo* r = Known(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "");
    if (!table) IMPErrChar(11, IMP_ERROR, "pct", "");
    if (func != 0)
      std::memcpy(r->table, table, sizeof r->table);
    else
      std::memcpy(table, r->table, sizeof r->table);
    result = func;
  });
  return result;
}

int EPHTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment) {
  return IMPTrapHere([&] {
    if (!Known(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    ReadHeaderTextHandle(fp, handle, mode, segment);
  })
             ? 0
             : -1;
}

int EPHTextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  IMPTrapHere([&] {
    // A text handle carries the header's file handle, which leads back to the record and its kept
    // lines.
    EPHFileInfo* r = handle ? Known(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    got = ReadKeptLine(r->lines, handle, buffer, size);
  });
  return got;
}

void EPHRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(EPH_FORMAT);
    // With no record to fill, registration ends quietly.
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = TrappedByteChanIO<EPHByteChanIO>;
    info->Hint = RawHint;
    info->Close = EPHClose;
    info->Open = EPHOpen;
    info->Test = EPHTestOpen;
    info->GetChanInfo = TrappedGetChanInfo<EPHGetChanInfo>;
    info->SegNext = EPHSegNext;
    info->PctIO = EPHPctIO;
    info->MetaDataIO = RawMetaDataIOWithPCT;
    info->TextAccess = EPHTextAccess;
    info->TextRead = EPHTextRead;
    info->Create = EPHCreate;
    info->ProjectionIO = RawProjectionIO;
    std::strcpy(info->ShortName, "EPH");
    info->Description = "DIEPS Raster";
  });
}
