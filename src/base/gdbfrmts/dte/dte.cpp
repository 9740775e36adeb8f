// The GDE terrain model and the Laser-Scan DTI drivers: the GDE names, header keywords, corner posts, byte order
// guessed from the first value and the grid read north row first; the header as a text segment; the DTI header,
// its column-ordered grid turned into rows through a bounded cache; and both registrations.
#include "base/gdbfrmts/dte/dte.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

constexpr int kTextSegment = 140;
// Upper limit in bytes for the rows a DTI file keeps in memory, unless a single row is longer.
constexpr int64_t kRowCacheBytes = 2000000;

struct DTEFileInfo {
  DTEFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // The whole header file, line by line, kept so that DTETextRead can serve it without opening the
  // file again.
  std::vector<std::string> header;
  // Positions of the outermost posts as the header gives them; DTEProjectionIO turns them into
  // edges.
  double lowerLeftX = 0, upperRightY = 0, upperRightX = 0, lowerLeftY = 0;
  int pixels = 0, lines = 0;
};

struct DTIFileInfo {
  DTIFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int pixels = 0, lines = 0;
  int headerByte = 0;
  int64_t dataOffset = 0;
  // The cache holds rows firstBuffered to firstBuffered + buffered - 1. The number of rows is
  // fixed at open; ReloadRows moves the start.
  int firstBuffered = 0, buffered = 0;
  std::vector<uint8_t> rows;
};

DTEFileInfo* gGrids = nullptr;
DTIFileInfo* gScans = nullptr;

// Returns null for an unknown handle and raises nothing, which leaves the choice of error to the
// caller. A record that is found becomes the head of the list.
DTEFileInfo* FindGrid(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gGrids) ? gGrids : nullptr;
}

// The names with the two extensions, when the path has one of them.
bool Names(const char* path, std::string* grid, std::string* header) {
  const size_t n = path ? std::strlen(path) : 0;
  if (n < 4 || path[n - 4] != '.' || (strcasecmp(path + n - 3, "dte") != 0 && strcasecmp(path + n - 3, "dth") != 0))
    return false;
  // The stem keeps its dot: "hill.dth" gives "hill.", then "hill.dte" and "hill.dth". The first
  // letter of the extension decides the case of all three, so ".Dth" leads to ".DTE" and ".DTH".
  const std::string stem(path, n - 3);
  // The extension keeps the letter case the path gives it.
  const bool upper = path[n - 3] == 'D';
  *grid = stem + (upper ? "DTE" : "dte");
  *header = stem + (upper ? "DTH" : "dth");
  return true;
}

// The lines of a text file, line ends removed; false when it cannot be
// read.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[16384];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  size_t at = 0;
  // Empty lines are kept and a last line without a line end still counts, but a final line end
  // adds no empty line: "a\r\n\nb" gives "a", "" and "b".
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
    at = end + 1;
  }
  return true;
}

// DTETestOpen asks for this first line; OpenGrid does not check it.
bool IsHeader(const std::vector<std::string>& lines) {
  return !lines.empty() && strncasecmp(lines[0].c_str(), "DTM Header", 10) == 0;
}

float FloatOf(const uint8_t* b, bool leastFirst) {
  // Building the bits with shifts makes the result independent of the machine's byte order: 00 00
  // 80 3F read least significant byte first is 0x3F800000, which is 1.0.
  const uint32_t bits = leastFirst ? uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24
                                   : uint32_t{b[3]} | uint32_t{b[2]} << 8 | uint32_t{b[1]} << 16 | uint32_t{b[0]} << 24;
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// 1 when the grid's values read least significant byte first: the first
// value must look like an elevation.
int LeastFirst(const uint8_t* first) {
  const double v = FloatOf(first, true), s = FloatOf(first, false);
  // The lower limit is what exposes swapped bytes. An elevation of 100 stored as 42 C8 00 00 reads
  // least first as about 7e-41, which is rejected, and most first as 100, so the answer is 0. Zero
  // is accepted here, and when neither reading fits, the answer is 1.
  if (v >= -40000 && v <= 40000 && (v == 0 || std::fabs(v) >= 1e-7)) return 1;
  if (s > -40000 && s < 40000 && std::fabs(s) > 1e-7) return 0;
  return 1;
}

FILE* OpenGrid(const char* path, const char* mode) {
  std::string gridName, headerName;
  if (!Names(path, &gridName, &headerName))
    IMPError(-1, IMP_ERROR, NLSLookup("@_FLN_MustHaveDTEorDTHextention:`%s' must have a .dte, or .dth extension."),
             path);
  std::vector<std::string> header;
  // The header is read and checked before the grid is opened, so errors up to that point have no
  // file to release.
  if (!ReadLines(headerName, &header)) IMPErrChar(3, IMP_ERROR, "filename", headerName.c_str());
  int pixels = 0, lines = 0;
  double corners[4] = {};
  for (const std::string& line : header) {
    HeapList words(Tokenize(line.c_str()));
    const int count = CountStringList(words.get());
    if (count < 1) continue;
    const char* key = words.get()[0];
    // A missing word counts as 0, so a short header line never reads past the list.
    const auto number = [&](int i) { return i < count ? std::atof(words.get()[i]) : 0.0; };
    // Keywords may come in any order and letter case. Unknown ones are ignored, a repeated one
    // overrides the earlier values, and the third coordinate of a corner is not used.
    if (strcasecmp(key, "NUM_POSTS_XY") == 0) {
      pixels = static_cast<int>(number(1));
      lines = static_cast<int>(number(2));
    } else if (strcasecmp(key, "LOWER_LEFT_XYZ") == 0) {
      corners[0] = number(1);
      corners[1] = number(2);
    } else if (strcasecmp(key, "UPPER_RIGHT_XYZ") == 0) {
      corners[2] = number(1);
      corners[3] = number(2);
    } else if (strcasecmp(key, "DTM_FORMAT") == 0 && (count < 2 || strcasecmp(words.get()[1], "DTM_GRID") != 0)) {
      // A header that lacks DTM_FORMAT altogether is accepted; one that has it must name DTM_GRID.
      IMPError(-1, IMP_ERROR,
               NLSLookup("@In_FLN_DTMFORMATis_EXP_OnlyGRIDsupported:In file %s\nDTM_FORMAT = %s, only DTM_GRID files "
                         "supported.\n"),
               headerName.c_str(), count < 2 ? "" : words.get()[1]);
    }
  }
  FILE* fp = DKOpen(gridName.c_str(), GDE_DTM_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", gridName.c_str());
  OpenUnwind<DTEFileInfo> unwind(&gGrids, fp);
  DTEFileInfo* r = unwind.NewRecord();
  r->header = std::move(header);
  r->pixels = pixels;
  r->lines = lines;
  r->lowerLeftX = corners[0];
  r->lowerLeftY = corners[1];
  r->upperRightX = corners[2];
  r->upperRightY = corners[3];
  if (RawDefine(fp, pixels, lines, 1, 4, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  uint8_t first[4] = {};
  DKRead(fp, first, 0, 4);
  // The rows are stored from the south: line 0 is the last one.
  RawSetChanInfo(fp, 1, (int64_t{lines} - 1) * pixels * 4, 4, -4 * int64_t{pixels}, 4, LeastFirst(first));
  DTERegister();
  return unwind.Keep();
}

// ---- DTI ---------------------------------------------------------------------

int Word(const uint8_t* b) { return b[0] | b[1] << 8; }

DTIFileInfo* FindScan(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gScans) ? gScans : nullptr;
}

FILE* OpenScan(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, LASERSCAN_DTI_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<DTIFileInfo> unwind(&gScans, fp);
  uint8_t h[512] = {};
  const int64_t got = DKRead(fp, h, 0, sizeof h);
  // The fields used below reach up to byte 31, hence the minimum of 32 bytes.
  if (got < 32 || strncasecmp(reinterpret_cast<const char*>(h), "LSLA", 4) != 0)
    IMPErrChar(177, IMP_ERROR, "filename", path);
  DTIFileInfo* r = unwind.NewRecord();
  r->pixels = Word(h + 4);
  r->lines = Word(h + 6);
  r->headerByte = h[28];
  r->dataOffset = Word(h + 30);
  // Checked before the cache is sized, since that divides by the number of pixels.
  if (r->pixels < 1 || r->lines < 1) IMPErrChar(177, IMP_ERROR, "filename", path);
  r->firstBuffered = -r->lines;
  // The channel is a function channel: the layout's offset is never used.
  if (RawDefine(fp, r->pixels, r->lines, 1, 1, RAW_INTERLEAVE_BAND, r->dataOffset) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Reads of channel 1 go through DTIReadScanline, as the file stores columns and the raw engine's
  // offsets describe rows.
  FCNSetChanInfo(fp, 1, 1, 0, DTIReadScanline, nullptr, 0);
  // At least one row and at most the whole image: 1000 pixels by 3000 lines keeps 2000 rows, while
  // 500 by 500 keeps all 500.
  r->buffered = static_cast<int>(std::min<int64_t>(r->lines, std::max<int64_t>(kRowCacheBytes / r->pixels, 1)));
  r->rows.assign(static_cast<size_t>(r->buffered) * static_cast<size_t>(r->pixels), 0);
  DTIRegister();
  return unwind.Keep();
}

// Refills the cache so that it contains the given line. The cost is one read per column of the
// image, which is why as many rows as the limit allows are kept at a time.
void ReloadRows(DTIFileInfo& r, int line) {
  r.firstBuffered = std::min(line, r.lines - r.buffered);
  DebugOver(1, "DTIReadScanline: forced buffer reload (%d - %d)\n", r.firstBuffered, r.firstBuffered + r.buffered - 1);
  std::vector<uint8_t> column(static_cast<size_t>(r.lines));
  for (int c = 0; c < r.pixels; ++c) {
    // Clearing first makes a short read give zeros instead of values left over from the previous
    // column.
    std::fill(column.begin(), column.end(), 0);
    DKRead(r.handle, column.data(), r.dataOffset + int64_t{c} * r.lines, r.lines);
    // A column runs from the south: row j of the cache is byte
    // lines - first - j - 1.
    for (int j = 0; j < r.buffered; ++j)
      r.rows[static_cast<size_t>(j) * static_cast<size_t>(r.pixels) + static_cast<size_t>(c)] =
          column[static_cast<size_t>(r.lines - r.firstBuffered - j - 1)];
  }
}

// The slots both drivers leave to the raw engine.
void RawImageSlots(GDBInfo_s* info) {
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->Hint = RawHint;
  info->GetChanInfo = RawGetChanInfo;
}

}  // namespace

// Either output may be null when it is not wanted. The names come from strdup, so the caller frees
// them; when the path has neither extension the result is 0 and the outputs are left alone.
int DTEFileNames(const char* path, char** gridName, char** headerName) {
  std::string grid, header;
  if (!Names(path, &grid, &header)) return 0;
  if (gridName) *gridName = strdup(grid.c_str());
  if (headerName) *headerName = strdup(header.c_str());
  return 1;
}

// Goes by names and file contents on disk, not by the probed bytes, so the grid and its header are
// each recognised. Both must be there: the header readable with its title line, the grid present.
int DTETestOpen(const GDBTestInfo* probe) {
  std::string grid, header;
  if (!probe || probe->kind != GDB_PROBE_FILE || !Names(probe->path, &grid, &header)) return 0;
  std::vector<std::string> lines;
  struct stat status {};
  return ReadLines(header, &lines) && IsHeader(lines) && stat(grid.c_str(), &status) == 0 ? 1 : 0;
}

// Accepts either of the two names. Errors raised on the way are caught and give null.
FILE* DTEOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenGrid(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int DTEClose(FILE* fp) { return CloseInTrap(&gGrids, fp); }

int DTEProjectionIO(FILE* fp, int function, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    DTEFileInfo* r = FindGrid(fp);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    if (function == 0) {
      // The corners are posts: the grid's edges lie half a post outside.
      const double w = r->pixels > 1 ? (r->upperRightX - r->lowerLeftX) / (r->pixels - 1) : 1.0;
      // Heights are negative, from north to south. Posts from y 0 to 200 in 3 lines are 100 apart,
      // so h is -100 and the top edge is 250. A single line or column has no spacing to measure
      // and takes a size of 1.
      const double h = r->lines > 1 ? (r->lowerLeftY - r->upperRightY) / (r->lines - 1) : -1.0;
      Geosys2ProjInfo(projection, "METER", r->lowerLeftX - w / 2, r->upperRightY - h / 2, w, h);
    }
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int DTESegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    if (!FindGrid(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    // There is one segment, number 1: it is reported to a caller that starts at 0 or below, and
    // the next call gets -1, as does an error.
    if (layerType == kTextSegment && previous <= 0) next = 1;
  });
  return next;
}

// Readies the handle for DTETextRead at the first header line. Reading is the sole access allowed,
// and the handle is not touched until the checks have passed. Returns 0, or -1 after an error.
int DTETextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment) {
  return IMPTrapHere([&] {
    if (!FindGrid(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (!access || strcasecmp(access, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
    if (!handle) IMPErrChar(11, IMP_ERROR, "tinfo", "");
    handle->access = 0;
    handle->fp = fp;
    handle->segment = segment;
    handle->stream = nullptr;
    handle->position = 0;
  })
             ? 0
             : -1;
}

// Delivers one header line per call, without its line end, and returns 1; at the end of the header
// or after an error it returns 0.
int DTETextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  IMPTrapHere([&] {
    DTEFileInfo* r = handle ? FindGrid(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (!buffer || size < 1 || handle->position < 0 || handle->position >= static_cast<int>(r->header.size())) return;
    // The position moves on before the copy, so the rest of a line longer than size - 1 characters
    // is dropped and not delivered by the next call.
    const std::string& text = r->header[static_cast<size_t>(handle->position++)];
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    got = 1;
  });
  return got;
}

int DTITestOpen(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 4 &&
                 strncasecmp(probe->header, "LSLA", 4) == 0
             ? 1
             : 0;
}

FILE* DTIOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenScan(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int DTIClose(FILE* fp) { return CloseInTrap(&gScans, fp); }

// Copies one row from the cache, loading it first when needed, and returns the number of bytes
// copied. It has no trap of its own, so errors go on to whoever asked for the line.
int DTIReadScanline(FILE* fp, intptr_t, int line, int pixels, void* destination) {
  DTIFileInfo* r = FindScan(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  if (line < 0 || line >= r->lines) IMPErrInt(162, IMP_ERROR, "line", line, -1);
  if (line < r->firstBuffered || line >= r->firstBuffered + r->buffered) ReloadRows(*r, line);
  // The smaller width wins, so a wider destination keeps its old bytes beyond the image's last
  // pixel.
  const int n = std::min(pixels, r->pixels);
  std::memcpy(destination, r->rows.data() + static_cast<size_t>(line - r->firstBuffered) * r->pixels,
              static_cast<size_t>(n));
  return n;
}

GDBInfo_s* DTERegister() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    info = GDBRegister(GDE_DTM_FORMAT);
    if (!info) return;
    RawImageSlots(info);
    // Grid values are four-byte reals, so this driver fills the real slot where the DTI driver
    // fills the byte slot.
    info->RealChanIO = RawRealChanIO;
    info->Open = DTEOpen;
    info->Close = DTEClose;
    info->Test = DTETestOpen;
    info->ProjectionIO = DTEProjectionIO;
    info->SegNext = DTESegNext;
    info->TextAccess = DTETextAccess;
    info->TextRead = DTETextRead;
    std::strcpy(info->ShortName, "DTE");
    info->Description = "GDE Digital Terrain Model";
  });
  return info;
}

GDBInfo_s* DTIRegister() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    info = GDBRegister(LASERSCAN_DTI_FORMAT);
    if (!info) return;
    RawImageSlots(info);
    info->ByteChanIO = RawByteChanIO;
    // The DTI code reads no position from its header, so georeferencing and channel descriptions
    // are left to the raw engine.
    info->GeorefIO = RawGeorefIO;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    info->Open = DTIOpen;
    info->Close = DTIClose;
    info->Test = DTITestOpen;
    std::strcpy(info->ShortName, "DTI");
    info->Description = "Laser-Scan .DTI";
  });
  return info;
}
