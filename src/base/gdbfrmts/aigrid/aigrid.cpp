// The ASCII grid driver: the probe over the header's keys, the first data line and the channel type, rows read
// through one window with their positions learnt from the top down, rows written at the fixed places of the
// driver's own layout, the header's georeferencing and its rewrite, the "prj" side file, and creation.
#include "base/gdbfrmts/aigrid/aigrid.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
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
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The probe and the open both judge a file by its first 1024 bytes, so any leading comments and
// the five key and value pairs must fit in them.
constexpr int kHead = 1024;
// The length of the header CreateFile writes: two lines of 21 bytes, three of 46 and one of 20
// make 200. Row places are computed from it, so the two must change together.
constexpr int64_t kHeaderBytes = 200;
// Marks in `positions` for rows without an offset: kUnknown is a row not yet reached by reading,
// kNoData a row with nothing in the file, which reads as zeros.
constexpr int64_t kUnknown = -1, kNoData = -2;

// One record for each open handle. Opening or creating fills it, and the row functions then share
// its `positions` and `window`, so even a read changes it.
struct GRDFileInfo {
  GRDFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int columns = 0, rows = 0;
  int dataType = 2;
  bool centre = false;
  double xLowerLeft = 0, yLowerLeft = 0, cellSize = 1;
  ProjInfo_t projection{};
  // The byte offset of each row's start, or one of the negative marks. Reading a row fills in the
  // entry of the next one.
  std::vector<int64_t> positions;
  // Has one byte more than is ever read into it, so that a zero always follows the data and the
  // number parsers stop there.
  std::vector<char> window;
  int64_t windowStart = -1, windowBytes = 0;
  int64_t fileSize = 0;
  bool updatable = false;
  std::string path;

  // Characters in one written cell, leading blank included: " %11.4f" gives 12 and " %6d" gives 7.
  // WriteOneRow's formats must agree with it.
  int Width() const { return dataType == 4 ? 12 : 7; }
  int64_t RowBytes() const { return int64_t{columns} * Width() + 1; }
};

GRDFileInfo* gFiles = nullptr;

// Promote brings the handle's record to the front of the list, which is why the list's head is the
// answer. Callers use it without a null check, relying on the error not to return here.
GRDFileInfo* Known(FILE* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  return gFiles;
}

// Past the comment lines ("/*" at a line's start) of the head's text.
const char* SkipComments(const char* text) {
  while (std::strncmp(text, "/*", 2) == 0) {
    const char* end = std::strchr(text, '\n');
    // A comment that runs to the end of the head leaves an empty text, which then fails the header
    // check.
    if (!end) return text + std::strlen(text);
    text = end + 1;
  }
  return text;
}

// Splits at any white space, line feeds included, and stops after `most` tokens, so how the header
// is broken into lines does not matter.
std::vector<std::string> Tokens(const char* text, size_t most) {
  std::vector<std::string> tokens;
  while (*text && tokens.size() < most) {
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    const char* start = text;
    while (*text && !std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (text > start) tokens.emplace_back(start, static_cast<size_t>(text - start));
  }
  return tokens;
}

bool Is(const std::string& token, const char* key) { return strcasecmp(token.c_str(), key) == 0; }

// The header's tokens when the head is a grid's: "ncols", "nrows",
// "xllcorner"/"xllcenter", "yllcorner"/"yllcenter", "cellsize", each
// followed by its value.
bool HeaderTokens(const char* head, std::vector<std::string>* tokens) {
  const char* text = SkipComments(head);
  if (strncasecmp(text, "ncol", 4) != 0) return false;
  *tokens = Tokens(text, 10);
  const std::vector<std::string>& t = *tokens;
  // The order of the keys is fixed, and values sit at the odd places: OpenFile takes its numbers
  // from tokens 1, 3, 5, 7 and 9.
  return t.size() == 10 && Is(t[0], "ncols") && Is(t[2], "nrows") && (Is(t[4], "xllcorner") || Is(t[4], "xllcenter")) &&
         (Is(t[6], "yllcorner") || Is(t[6], "yllcenter")) && Is(t[8], "cellsize");
}

// Where the first data line begins in the head: at least two bytes past
// the comments, not a letter, directly after a line feed or one byte
// after it; -1 when there is none.
int64_t FirstDataLine(const char* head, int64_t length) {
  // Starting two bytes in keeps `head[i - 2]` inside the buffer. Header lines are passed over
  // because they begin with letters; in the driver's own layout the blank at byte 200 is the first
  // match.
  const int64_t from = std::max<int64_t>((SkipComments(head) - head) + 2, 2);
  for (int64_t i = from; i < length; ++i)
    if (!std::isalpha(static_cast<unsigned char>(head[i])) && (head[i - 1] == '\n' || head[i - 2] == '\n')) return i;
  return -1;
}

bool Separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Trunc(const GRDFileInfo& r, int row) {
  IMPError(54, IMP_ERROR,
           NLSLookup("@ASCIIGrid_FLN_AppearsTruncatedScanline_NUM_:ASCII Grid file `%s'\nappears to be truncated "
                     "around scanline %d.\n"),
           r.path.c_str(), row + 1);
}

// Makes the window hold 20 bytes from `at` on (or the file's end).
void Hold(GRDFileInfo& r, int64_t at) {
  // The current window still serves when it holds 20 bytes from `at`, or when it already reaches
  // the file's end and no more could be read.
  if (r.windowStart >= 0 && at >= r.windowStart &&
      (at + 20 <= r.windowStart + r.windowBytes || r.windowStart + r.windowBytes >= r.fileSize))
    return;
  const int64_t size = static_cast<int64_t>(r.window.size()) - 1;
  r.windowBytes = std::max<int64_t>(DKRead(r.handle, r.window.data(), at, size), 0);
  r.window[static_cast<size_t>(r.windowBytes)] = '\0';
  r.windowStart = at;
}

// Reads `columns` values from the row's known offset. Line feeds count as ordinary separators, so
// a row may spread over several lines, or share one with its neighbour.
void ReadOneRow(GRDFileInfo& r, int row, void* destination) {
  int64_t at = r.positions[static_cast<size_t>(row)];
  auto* shorts = static_cast<int16_t*>(destination);
  auto* floats = static_cast<float*>(destination);
  for (int i = 0; i < r.columns; ++i) {
    // Called for every cell because it may reload the window. The pointers into the window are
    // therefore taken afresh after it, and only the file offset `at` is carried over.
    Hold(r, at);
    const char* p = r.window.data() + (at - r.windowStart);
    const char* end = r.window.data() + r.windowBytes;
    while (p < end && Separator(*p)) ++p;
    // Only separators were left, so the file ended before the row had all its values.
    if (p >= end) Trunc(r, row);
    char* after = nullptr;
    if (r.dataType == 4)
      floats[i] = std::strtof(p, &after);
    else
      shorts[i] = static_cast<int16_t>(std::strtol(p, &after, 10));
    // Moves on by whole tokens, whatever the parser accepted: in a type 2 grid "12.7" gives 12 and
    // ".7" is skipped, and a word without a number gives 0.
    const char* q = after && after > p ? after : p;
    while (q < end && !Separator(*q)) ++q;
    while (q < end && Separator(*q)) ++q;
    at = r.windowStart + (q - r.window.data());
  }
  // The separators after the last value are already skipped, so this offset can lie past the next
  // row's leading blanks. With 3 columns of type 2, row 1 is laid out at 222, but a leading value
  // 5 is learnt at 228.
  if (row + 1 < r.rows) r.positions[static_cast<size_t>(row) + 1] = at;
}

void WriteOneRow(GRDFileInfo& r, int row, const void* source) {
  // Computed from the layout and not taken from `positions`. For 3 columns of type 4 a row takes 3
  // * 12 + 1 = 37 bytes, so row 2 starts at 200 + 74 = 274.
  const int64_t at = kHeaderBytes + row * r.RowBytes();
  std::string text;
  text.reserve(static_cast<size_t>(r.RowBytes()));
  char cell[64];
  for (int i = 0; i < r.columns; ++i) {
    if (r.dataType == 4)
      std::snprintf(cell, sizeof cell, " %11.4f", static_cast<const float*>(source)[i]);
    else if (r.dataType == 3)
      std::snprintf(cell, sizeof cell, " %6d", static_cast<const uint16_t*>(source)[i]);
    else
      std::snprintf(cell, sizeof cell, " %6d", static_cast<const int16_t*>(source)[i]);
    // A value wider than its field keeps the field's width: the rows must
    // stay where the layout puts them.
    std::string field(cell);
    // Only floats can be cut here: 123456789.5 prints as 15 characters and keeps 12, "
    // 123456789.5". 16-bit integers always fit, as -32768 takes just six.
    field.resize(static_cast<size_t>(r.Width()), ' ');
    text += field;
  }
  text += '\n';
  if (DKWrite(r.handle, text.data(), at, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
    IMPErrChar(3, IMP_ERROR, "filename", r.path.c_str());
  r.positions[static_cast<size_t>(row)] = at;
  r.fileSize = std::max(r.fileSize, at + static_cast<int64_t>(text.size()));
  // The window may hold the bytes from before this write, so the next read must load it again.
  r.windowStart = -1;
}

void SetProjection(GRDFileInfo& r, const std::string& path) {
  // The header gives the lower-left corner while the projection wants the upper-left: 50 rows of
  // size 2 above y 100 give 200. With the centre keys that becomes 199.
  double x = r.xLowerLeft, y = r.rows * r.cellSize + r.yLowerLeft;
  // The centre keys name the lower-left cell's centre: both edges lie
  // half a cell below and to the left of it.
  if (r.centre) {
    x -= r.cellSize / 2;
    y -= r.cellSize / 2;
  }
  std::string side = path;
  const size_t dot = side.find_last_of('.');
  const size_t slash = side.find_last_of("/\\");
  // A dot counts only in the file's own name: "/a.b/grid" becomes "/a.b/grid.prj".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) side.erase(dot);
  side += ".prj";
  struct stat st {};
  InitProjInfo(&r.projection, 0);
  if (stat(side.c_str(), &st) == 0) {
    HeapList lines(TextFileToStringList(side.c_str()));
    Geosys2ProjInfo(&r.projection, "METRE", x, y, r.cellSize, -r.cellSize);
    ReadArcInfoProjectionFile(lines.get(), &r.projection);
  }
  const std::string geosys = r.projection.geosys[0] ? r.projection.geosys : "METER";
  // Copied before the second Geosys2ProjInfo call rebuilds the projection, so that the side file's
  // parameters can be put back afterwards.
  ProjInfo_t info = r.projection;
  Geosys2ProjInfo(&r.projection, geosys.c_str(), x, y, r.cellSize, -r.cellSize);
  // The side file's parameters stay with its system.
  if (info.geosys[0]) std::memcpy(r.projection.parms, info.parms, sizeof info.parms);
}

// Needs `columns`, `rows`, `dataType` and `fileSize` already set, as both the channel and the
// window's size come from them.
void DefineChannel(GRDFileInfo& r) {
  // A function channel: the engine reads no pixel bytes of its own.
  if (RawDefine(r.handle, r.columns, r.rows, 1, r.dataType, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  FCNSetChanInfo(r.handle, 1, r.dataType, 1, GRDReadRow, GRDWriteRow, 0);
  // The window never needs to be larger than the file.
  r.window.assign(
      static_cast<size_t>(std::min<int64_t>(int64_t{r.columns} * 12 + 100, std::max<int64_t>(r.fileSize, 20))) + 1,
      '\0');
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, AIGRID_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<GRDFileInfo> unwind(&gFiles, fp);
  char head[kHead + 1] = {};
  const int64_t length = std::max<int64_t>(DKRead(fp, head, 0, kHead), 0);
  head[length] = '\0';
  std::vector<std::string> t;
  if (!HeaderTokens(head, &t)) IMPErrChar(177, IMP_ERROR, "filename", path);
  GRDFileInfo* r = unwind.NewRecord();
  r->path = path;
  r->columns = std::atoi(t[1].c_str());
  r->rows = std::atoi(t[3].c_str());
  r->xLowerLeft = ScanDouble(t[5].c_str(), 24);
  r->yLowerLeft = ScanDouble(t[7].c_str(), 24);
  r->cellSize = ScanDouble(t[9].c_str(), 24);
  r->centre = Is(t[4], "xllcenter");
  // A size that is not a number becomes 0 in atoi and is refused here too. Later code relies on
  // there being at least one row, as it sets `positions[0]`.
  if (r->columns < 1 || r->rows < 1) IMPErrChar(177, IMP_ERROR, "filename", path);
  struct stat st {};
  r->fileSize = stat(path, &st) == 0 ? st.st_size : 0;
  if (mode && strcasecmp(mode, "r+") == 0) {
    // Update needs the fixed layout, recognised by the NODATA line at byte 180, because rows are
    // written at computed places. 186 is 180 plus the six letters compared.
    if (length < 186 || strncasecmp(head + 180, "NODATA", 6) != 0)
      IMPError(19, IMP_ERROR,
               NLSLookup("@UnableToOpen_FLN_ForUpdateAccessNotCreatedByZYQ:Unable to open `%s' for update access,\nas "
                         "it doesn't appear to have been created by ZYQ.\n"),
               path);
    r->updatable = true;
  }
  const int64_t data = FirstDataLine(head, length);
  // The type is 4 when a decimal point occurs among the data within the file's first 485 bytes. A
  // grid whose first point comes later is opened as type 2.
  r->dataType = 2;
  if (data >= 0)
    for (int64_t i = data; i < std::min<int64_t>(length, 485); ++i)
      if (head[i] == '.') r->dataType = 4;
  // Every value takes two bytes at least: a grid claiming more values than
  // its file can hold is not one.
  if (data >= 0 && int64_t{r->columns} * r->rows > (r->fileSize - data) / 2 + 1)
    IMPErrChar(177, IMP_ERROR, "filename", path);
  // Without a data line the file's size sets no limit on the claimed grid, so a fixed one of 2^31
  // values applies.
  if (data < 0 && int64_t{r->columns} * r->rows > int64_t{1} << 31) IMPErrChar(177, IMP_ERROR, "filename", path);
  // With a data line only row 0 gets an offset and the others are learnt by reading. Without one,
  // as in a grid created but never written, all rows read as zeros.
  r->positions.assign(static_cast<size_t>(r->rows), data >= 0 ? kUnknown : kNoData);
  if (data >= 0) r->positions[0] = data;
  DefineChannel(*r);
  SetProjection(*r, path);
  GRDRegister();
  return unwind.Keep();
}

FILE* CreateFile(const char* path, int columns, int rows, int channels, int dataType) {
  struct stat st {};
  // Must come before the open, since mode "w+" would empty an existing file.
  if (stat(path, &st) == 0) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (channels != 1)
    IMPError(6, IMP_ERROR,
             NLSLookup("@ARCINFOgridFilesMustHave1BandRequested_NUM_Bands:Arc/Info GRID files must have exactly one "
                       "band\nwhile you have requested %d bands.\n"),
             channels);
  if (columns < 1 || rows < 1) IMPErrInt(11, IMP_ERROR, "size", columns < 1 ? columns : rows, -1);
  FILE* fp = DKOpen(path, AIGRID_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<GRDFileInfo> unwind(&gFiles, fp);
  char header[512];
  // Values are padded to fixed widths so that WriteProjection can replace them in place. The
  // NODATA line has to begin at byte 180, where OpenFile looks for it before an update.
  const int n = std::snprintf(header, sizeof header,
                              "ncols         %-6d\nnrows         %-6d\n"
                              "xllcorner     0                              \n"
                              "yllcorner     0                              \n"
                              "cellsize      1                              \n"
                              "NODATA_value  -9999\n",
                              columns, rows);
  if (DKWrite(fp, header, 0, n) != n) IMPErrChar(3, IMP_ERROR, "filename", path);
  GRDFileInfo* r = unwind.NewRecord();
  r->path = path;
  r->columns = columns;
  r->rows = rows;
  // Types other than 3 and 4 become 2, so a request for type 1 gives a 16-bit grid.
  r->dataType = dataType == 3 || dataType == 4 ? dataType : 2;
  r->updatable = true;
  r->fileSize = n;
  r->positions.assign(static_cast<size_t>(rows), kNoData);
  DefineChannel(*r);
  // Agrees with the header just written: lower-left corner 0, 0 and cell size 1 put the upper-left
  // corner at 0, `rows`.
  Geosys2ProjInfo(&r->projection, "METRE", 0, rows, 1, -1);
  GRDRegister();
  return unwind.Keep();
}

// The reverse of SetProjection: the lower-left corner is found from the upper-left one. The header
// has a single cell size, so only `pixel_x` is used; a file not open for update is left as it is.
void WriteProjection(GRDFileInfo& r, const ProjInfo_t* projection) {
  if (!r.updatable) return;
  const double cell = std::fabs(projection->pixel_x);
  const double x = projection->ul_x, y = projection->ul_y - r.rows * cell;
  char head[181] = {};
  // Just the 180 bytes before the NODATA line are read and written back, so that line and the
  // cells stay untouched.
  if (DKRead(r.handle, head, 0, 180) != 180) return;
  const struct {
    const char* key;
    double value;
  } fields[] = {{"xllcorner", x}, {"yllcorner", y}, {"cellsize", cell}};
  for (const auto& f : fields) {
    const char* at = strcasestr(head, f.key);
    // Values start 14 bytes after their key: "xllcorner" at byte 42 has its value in bytes 56 to
    // 79. A key that is absent, or whose field would pass byte 180, is skipped.
    const int64_t field = at ? (at - head) + 14 : -1;
    if (field < 0 || field + 24 > 180) continue;
    char text[64];
    // Padding to 24 characters wipes out a longer old value: 1234.5 becomes "1234.500000000000"
    // and seven blanks. The copy leaves out the closing zero, so the header stays plain text.
    std::snprintf(text, sizeof text, "%-24.12f", f.value);
    std::memcpy(head + field, text, 24);
  }
  DKWrite(r.handle, head, 0, 180);
  std::string side = r.path;
  const size_t dot = side.find_last_of('.');
  if (dot != std::string::npos) side.erase(dot);
  side += ".prj";
  // The old side file goes first, so none is left behind when no new lines can be made for this
  // projection.
  std::remove(side.c_str());
  HeapList lines(WriteArcInfoProjectionFile(projection));
  if (lines) StringListToFile(lines.get(), side.c_str());
}

}  // namespace

int GRDTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  // The copy gives the header a closing zero, which the string functions in HeaderTokens need.
  std::string head(probe->header, static_cast<size_t>(std::min<int64_t>(probe->headerLength, kHead)));
  std::vector<std::string> tokens;
  return HeaderTokens(head.c_str(), &tokens) ? 1 : 0;
}

FILE* GRDOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int GRDClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

FILE* GRDCreate(const char* path, int columns, int rows, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateFile(path, columns, rows, channels, dataType); })) return nullptr;
  return fp;
}

int GRDProjectionIO(FILE* fp, int function, ProjInfo_t* projection) {
  // Stays -1 when an error is trapped inside the block. An unknown function number gives 0, while
  // reading and writing both give the kind of the projection's system.
  int kind = -1;
  IMPTrapHere([&] {
    GRDFileInfo* r = Known(fp);
    if (function == 0) {
      *projection = r->projection;
    } else if (function == 1) {
      WriteProjection(*r, projection);
    } else {
      kind = 0;
      return;
    }
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int GRDReadRow(FILE* fp, intptr_t, int row, int count, void* destination) {
  GRDFileInfo* r = Known(fp);
  if (row < 0 || row >= r->rows) IMPErrInt(162, IMP_ERROR, "line", row, -1);
  const size_t size = r->dataType == 4 ? 4 : 2;
  if (r->positions[static_cast<size_t>(row)] == kNoData) {
    std::memset(destination, 0, static_cast<size_t>(count) * size);
    return count;
  }
  // Rows before an unknown one are read first: positions are learnt from
  // the top of the file down.
  if (r->positions[static_cast<size_t>(row)] < 0 || (row > 0 && r->positions[static_cast<size_t>(row)] == 0)) {
    std::vector<char> scratch(static_cast<size_t>(r->columns) * size);
    // Goes back to the nearest row with a known offset, then reads forward, each row supplying the
    // next one's start. For row 5 with rows 0 to 2 known, rows 2, 3 and 4 are read into scratch.
    int first = row;
    while (first > 0 && r->positions[static_cast<size_t>(first)] < 0) --first;
    for (int earlier = first; earlier < row; ++earlier) ReadOneRow(*r, earlier, scratch.data());
  }
  if (count >= r->columns) {
    ReadOneRow(*r, row, destination);
  } else {
    // ReadOneRow always stores `columns` values, so a shorter request needs a full row of its own
    // to protect the caller's buffer.
    std::vector<char> full(static_cast<size_t>(r->columns) * size);
    ReadOneRow(*r, row, full.data());
    std::memcpy(destination, full.data(), static_cast<size_t>(count) * size);
  }
  return count;
}

int GRDWriteRow(FILE* fp, intptr_t, int row, int count, void* source) {
  GRDFileInfo* r = Known(fp);
  if (row < 0 || row >= r->rows) IMPErrInt(162, IMP_ERROR, "line", row, -1);
  if (!r->updatable) IMPErrChar(19, IMP_ERROR, "filename", r->path.c_str());
  const size_t size = r->dataType == 4 ? 4 : 2;
  // Rows never written come first, as zeros, so that the rows before this
  // one stand where the layout puts them.
  std::vector<char> zeros(static_cast<size_t>(r->columns) * size, 0);
  for (int earlier = 0; earlier < row; ++earlier)
    if (r->positions[static_cast<size_t>(earlier)] == kNoData) WriteOneRow(*r, earlier, zeros.data());
  if (count >= r->columns) {
    WriteOneRow(*r, row, source);
  } else {
    // A short write still lays down a whole row, with the cells past `count` set to zero.
    std::vector<char> full(static_cast<size_t>(r->columns) * size, 0);
    std::memcpy(full.data(), source, static_cast<size_t>(count) * size);
    WriteOneRow(*r, row, full.data());
  }
  return count;
}

void GRDRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(AIGRID_FORMAT);
    if (!info) return;
    info->Test = GRDTestOpen;
    info->Open = GRDOpen;
    info->Close = GRDClose;
    info->Create = GRDCreate;
    info->ProjectionIO = GRDProjectionIO;
    // Size, channel and pixel requests go to the raw engine, which works on the channel
    // DefineChannel set up and reaches the text through GRDReadRow and GRDWriteRow.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->GetChanInfo = RawGetChanInfo;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    std::strcpy(info->ShortName, "GRD");
    std::strcpy(info->Extension, " ");
    info->Description = "Arc/Info Grid (ASCII)";
  });
}
