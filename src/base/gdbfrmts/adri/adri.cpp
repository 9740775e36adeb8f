// The ADRI driver: the header's keywords, the image file it names through the raw engine, the corners as
// geographic georeferencing, and the header as a text segment.
#include "base/gdbfrmts/adri/adri.h"

#include <strings.h>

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
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Serves a raster described by a text header of keyword lines, with the pixels in a separate image
// file. Opening parses the header into a per-handle record, defines the raster's shape on the
// header's handle, opens the image through the raw engine and works out the georeferencing once.
// Later calls find the record by the header's handle and answer from it, pixel requests being
// passed on to the nested image handle. The records share one list, whose head is the record last
// looked up.
struct DRIFileInfo {
  DRIFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the header
  FILE* image = nullptr;
  std::vector<std::string> lines;
  ProjInfo_t projection{};
  ~DRIFileInfo() {
    // The record owns the image handle; the trap keeps an error raised by the close from leaving
    // the destructor.
    if (image) IMPTrapHere([&] { RawClose(image); });
  }
};

DRIFileInfo* gAdri = nullptr;

// A successful Promote leaves the matching record at the head of the list, which is why gAdri
// itself is the answer.
DRIFileInfo* Known(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gAdri) ? gAdri : nullptr; }

// Callers dereference the result without a test, so they depend on the error raised here not
// returning to them.
DRIFileInfo* Checked(const void* fp) {
  DRIFileInfo* r = Known(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  return r;
}

// The value of the first line that begins with the keyword and a tab: what
// follows the run of tabs.
bool Value(const std::vector<std::string>& lines, const char* key, std::string* value) {
  const size_t n = std::strlen(key);
  // The tab test stops a keyword from matching a longer one with the same beginning. For
  // "_FR_WIDTH" and a line of that word, two tabs and "512", n is 9, the first non-tab is at 11
  // and the value is "512". A line with nothing after its tabs still counts as found, with an
  // empty value.
  for (const std::string& line : lines)
    if (line.size() > n && !strncasecmp(line.c_str(), key, n) && line[n] == '\t') {
      *value = line.substr(line.find_first_not_of('\t', n) == std::string::npos ? line.size()
                                                                                : line.find_first_not_of('\t', n));
      return true;
    }
  return false;
}

// A missing keyword and text that is no number both give 0, so a caller cannot tell either from a
// written 0.
double Number(const std::vector<std::string>& lines, const char* key) {
  std::string v;
  return Value(lines, key, &v) ? std::atof(v.c_str()) : 0;
}

FILE* OpenHeader(const char* path, const char* mode) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  if (!DKCheck(path)) IMPErrChar(3, IMP_ERROR, "FILE", path);
  FILE* fp = DKOpen(path, DRI_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", path);
  OpenUnwind<DRIFileInfo> unwind(&gAdri, fp);
  DRIFileInfo& r = *unwind.NewRecord();
  // Line ends must go before the semicolon, which is the last character only then: "512;" with a
  // CR and LF becomes "512". These trimmed lines are also what DRITextRead hands out.
  while (const char* text = DKReadLine(fp)) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty() && line.back() == ';') line.pop_back();
    r.lines.push_back(line);
  }
  std::string base, image, width, height;
  if (r.lines.empty() || !Value(r.lines, "_BASENAME", &base) || !Value(r.lines, "_FR_IMAGE", &image) ||
      !Value(r.lines, "_FR_WIDTH", &width) || !Value(r.lines, "_FR_HEIGHT", &height))
    IMPErrChar(19, IMP_ERROR, "FILE", path);
  const int pixels = std::atoi(width.c_str()), lines = std::atoi(height.c_str());
  // The raw functions registered below are given the header's handle, not the image's, so the
  // shape has to be defined on it as well.
  if (RawDefine(fp, pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  const std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  // The image name is taken relative to the header's directory: "/cd/a/x.hdr" naming "x.img" gives
  // "/cd/a/x.img", and a header path without a slash leaves the name as it is.
  const std::string imagePath = (slash == std::string::npos ? "" : name.substr(0, slash + 1)) + image;
  if (!DKCheck(imagePath.c_str()))
    IMPError(19, IMP_ERROR, NLSLookup("@UnableToFindBand_FLN_:Unable to find expected band file `%s'.\n"),
             imagePath.c_str());
  r.image = RawOpen(imagePath.c_str(), "r", pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0);
  if (!r.image) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  // Both ends are inclusive, hence the 1: from 1 to 1024 is 1024 samples. If both keywords are
  // missing the result is 1, which still serves as a divisor below.
  const double samples = Number(r.lines, "GIN_SPR_NUS") - Number(r.lines, "GIN_SPR_NLS") + 1;
  const double rows = Number(r.lines, "GIN_SPR_NLL") - Number(r.lines, "GIN_SPR_NUL") + 1;
  InitProjInfo(&r.projection, 3);
  // The pixel steps are the corner differences spread over the counts above. GEN_NWO 10 and
  // GEN_SEO 12 over 1000 samples give 0.002; GEN_NWA 42 and GEN_SEA 40 over 1000 rows give -0.002,
  // as rows run downwards.
  Geosys2ProjInfo(&r.projection, "LONG E012", Number(r.lines, "GEN_LSO"), Number(r.lines, "GEN_PSO"),
                  (Number(r.lines, "GEN_SEO") - Number(r.lines, "GEN_NWO")) / samples,
                  (Number(r.lines, "GEN_SEA") - Number(r.lines, "GEN_NWA")) / rows);
  return unwind.Keep();
}

}  // namespace

// The 50-byte margin keeps the 10-byte comparison inside the header, so a probe of 50 bytes or
// fewer never matches. The keyword may stand anywhere here, whereas the open wants it at the start
// of a line.
int DRITestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  for (int at = 0; at + 50 < probe->headerLength; ++at)
    if (!strncasecmp(probe->header + at, "_BASENAME\t", 10)) return 1;
  return 0;
}

FILE* DRIOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenHeader(path, mode); })) return nullptr;
  return fp;
}

int DRIClose(FILE* fp) { return CloseInTrap(&gAdri, fp); }

// Checked raises on an unknown handle and nothing here traps it, which is why the registration
// wraps this function.
int DRIByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  return RawByteChanIO(Checked(fp)->image, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight,
                       listLength, channels);
}

// The channel asked for is ignored, because the image is opened with a single channel.
int DRIGetChanInfo(FILE* fp, int, char* name, int nameSize, int64_t* offset, int64_t* pixelStride, int64_t* lineStride,
                   int* byteSwapped) {
  return RawGetChanInfo(Checked(fp)->image, 1, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
}

// A function other than 0 copies nothing but still answers the kind; after a trapped error the
// answer is 0.
int DRIProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    DRIFileInfo* r = Checked(fp);
    if (func == 0 && projection) *projection = r->projection;
    kind = DecodeGeosys(r->projection.geosys, nullptr);
  });
  return kind;
}

// The header is the one text segment, number 1: a previous of 0 or less gives 1, and a previous of
// 1 gives -1.
int DRISegNext(FILE* fp, int layerType, int previous) {
  return Known(fp) && layerType == 140 && previous <= 0 ? 1 : -1;
}

int DRITextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment) {
  return IMPTrapHere([&] {
    if (!Known(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    ReadHeaderTextHandle(fp, handle, mode, segment);
  })
             ? 0
             : -1;
}

// Lines come from the copy kept at open, not from the file; a trapped error leaves the answer at
// 0.
int DRITextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  IMPTrapHere([&] {
    DRIFileInfo* r = handle ? Known(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    got = ReadKeptLine(r->lines, handle, buffer, size);
  });
  return got;
}

void DRIRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(DRI_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->ByteChanIO = TrappedByteChanIO<DRIByteChanIO>;
    info->GetChanInfo = TrappedGetChanInfo<DRIGetChanInfo>;
    info->Open = DRIOpen;
    info->Close = DRIClose;
    info->Test = DRITestOpen;
    info->ProjectionIO = DRIProjectionIO;
    info->SegNext = DRISegNext;
    info->TextAccess = DRITextAccess;
    info->TextRead = DRITextRead;
    std::strcpy(info->ShortName, "DRI");
    info->Description = "ADRI - Arc Digitized Raster Image";
  });
}
