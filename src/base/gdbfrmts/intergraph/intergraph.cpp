// The Intergraph driver: the header blocks and their matrix, raw layouts on the raw engine, run-length lines decoded
// in order, tiles read through the tile directory, creation, and the two registrations.
#include "base/gdbfrmts/intergraph/intergraph.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

// Opens and creates Intergraph raster files on top of the raw engine. OpenFile and CreateFile
// check the header or the arguments, fill an NDBFile record on the list gFiles and define the
// pixel layout with RawDefine, so plain images need no reading code here. Run-length lines and
// tiles have readers of their own, NDBReadRLELine and NDBReadTile, which keep the last decoded
// line or the last tile in the record for the next channel. Georeferencing lives in the record
// while the file is open and goes back to the header only at close. The outer functions trap
// errors raised inside and turn them into null or -1.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the header is read in the machine's byte order");

namespace {

// One entry of the tile directory. The offset is a position in the file, and a tile that is not
// stored has offset 0 and used 0.
struct Tile {
  int64_t offset = 0;
  uint32_t allocated = 0, used = 0;
};

// What the driver remembers about one open file. The line and tile buffers make reads depend on
// state: they hold the content of lastLine and bufferedTile, and must change together with those.
struct NDBFile {
  NDBFile* next = nullptr;
  FILE* handle = nullptr;
  uint8_t header[2 * NDB_BLOCK] = {};
  int dtc = 0;
  int32_t width = 0, height = 0;
  int64_t dataOffset = 0;
  ProjInfo_t projection{};
  // Set by NDBProjectionIO; without it WriteMatrix leaves the header alone.
  bool projectionWritten = false;
  // Run-length lines.
  int64_t lastLine = -1, nextPosition = 0;
  // One decoded line as three runs of width bytes, one for each channel.
  std::vector<uint8_t> line;
  // Tiles.
  int tileSize = 0, channels = 1, sampleSize = 1, tilesAcross = 0, tilesDown = 0;
  std::vector<Tile> tiles;
  std::vector<uint8_t> tileBuffer;
  int64_t bufferedTile = -1;
};

NDBFile* gFiles = nullptr;

// The handle is checked before the search, and Promote moves its record to the head of the list,
// where gFiles then points to it.
NDBFile* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// Copying the bytes lets a value be read at any offset, whatever its alignment.
template <class T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Put(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

bool KnownDtc(int dtc) { return dtc == 2 || dtc == 3 || dtc == 5 || dtc == 27 || dtc == 28 || dtc == 65; }

// IMPError leaves by unwinding when given IMP_ERROR; the abort upholds the noreturn promise.
[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@NDBFile_FLN_Damaged_TXT_:The Intergraph file %s is damaged:\n%s.\n"), path, what);
  std::abort();
}

// Reads the 4 by 4 matrix, stored row by row from byte 56, and takes the upper left corner and the
// pixel size from it. A matrix of zeros means no placement, and the image gets plain pixel
// coordinates.
void Georeferencing(NDBFile& r) {
  double m[16];
  bool zero = true;
  for (int i = 0; i < 16; ++i) {
    m[i] = Get<double>(r.header + 56 + 8 * i);
    zero = zero && m[i] == 0;
  }
  if (zero) {
    Geosys2ProjInfo(&r.projection, "PIXEL", 0, 0, 1, 1);
    return;
  }
  // a = M (0, 0, 0, 1), b = M (1, 1, 0, 1), in thousandths.
  const double ax = m[3], ay = m[7], bx = m[0] + m[1] + m[3], by = m[4] + m[5] + m[7];
  // With m[0] = 30000, m[3] = 500000000, m[5] = -30000, m[7] = 4000000000 and zeros in the other
  // terms used, the corner is 500000, 4000000 and the pixel 30 by 30. The y difference is turned
  // round so that lines running southward give a positive size.
  Geosys2ProjInfo(&r.projection, "METRE", ax * 0.001, ay * 0.001, (bx - ax) * 0.001, (ay - by) * 0.001);
}

void ReadTiles(NDBFile& r, const char* path) {
  uint8_t head[128];
  // The block after the header, where the data offset points.
  const int64_t at = (r.dataOffset / NDB_BLOCK) * NDB_BLOCK;
  if (DKRead(r.handle, head, at, 128) != 128 || Get<uint16_t>(head) != 1 || Get<uint16_t>(head + 2) != 7)
    IMPErrChar(2, IMP_ERROR, "Bad Tile header block", path);
  const int64_t words = Get<uint32_t>(head + 4);
  r.dtc = Get<uint16_t>(head + 16);
  r.tileSize = static_cast<int>(Get<uint32_t>(head + 120));
  if (r.tileSize < 1 || r.tileSize > 65536)
    Damaged(path, MkName(NLSLookup("@NDBTileSize_NUM_:its tiles are %d pixels wide"), r.tileSize));
  // Rounds up, so a partly filled last column counts: 1000 pixels in tiles of 256 make 4.
  r.tilesAcross = static_cast<int>((int64_t{r.width} + r.tileSize - 1) / r.tileSize);
  r.tilesDown = static_cast<int>((int64_t{r.height} + r.tileSize - 1) / r.tileSize);
  // The length is in two-byte words. The first 60 belong to the fixed head and each entry takes 6,
  // that is 12 bytes, so 84 words list 4 tiles.
  const int64_t count = words > 60 ? (words - 60) / 6 : 0;
  const int64_t wanted = int64_t{r.tilesAcross} * r.tilesDown;
  if (count < wanted)
    Damaged(path, MkName(NLSLookup("@NDBTileCount_NUM_NUM_:its directory lists %lld tiles of %lld"),
                         static_cast<long long>(count), static_cast<long long>(wanted)));
  // Comes before the vector is made, so that a false image size cannot ask for a huge directory.
  if (wanted * 12 > DKSize(path)) Damaged(path, NLSLookup("@NDBTileDirectoryShort:its tile directory is cut short"));
  std::vector<uint8_t> entries(static_cast<size_t>(wanted * 12));
  if (DKRead(r.handle, entries.data(), at + 128, wanted * 12) != wanted * 12)
    Damaged(path, NLSLookup("@NDBTileDirectoryShort:its tile directory is cut short"));
  r.tiles.resize(static_cast<size_t>(wanted));
  uint32_t largest = 0;
  const Tile* first = nullptr;
  const int64_t fileSize = DKSize(path);
  for (int64_t i = 0; i < wanted; ++i) {
    Tile& t = r.tiles[static_cast<size_t>(i)];
    const uint32_t start = Get<uint32_t>(&entries[12 * i]);
    t.allocated = Get<uint32_t>(&entries[12 * i + 4]);
    t.used = Get<uint32_t>(&entries[12 * i + 8]);
    // Starts are relative to the image data: a start of 512 with data at 1024 gives 1536. A start
    // of 0 marks a tile that is not stored, and NDBReadTile returns 0 for it.
    t.offset = start ? r.dataOffset + start : 0;
    if (!start) t.used = 0;
    // A tile cannot hold more than the file does.
    if (fileSize >= 0 && t.used > fileSize) t.used = static_cast<uint32_t>(fileSize);
    largest = std::max(largest, t.used);
    // The first tile with space allocated stands for them all when the sample layout is worked out
    // below.
    if (!first && t.allocated) first = &t;
  }
  // The layout follows from the bytes per pixel in that tile. With tiles of 128 the area is 16384,
  // so 16384 used bytes mean one channel of one byte, 32768 one channel of two bytes and 49152
  // three channels.
  const int64_t area = int64_t{r.tileSize} * r.tileSize;
  const int64_t used = first ? first->used : 0;
  if (used == area) {
    r.channels = 1, r.sampleSize = 1;
  } else if (used == 2 * area) {
    r.channels = 1, r.sampleSize = 2;
  } else if (used == 3 * area) {
    r.channels = 3, r.sampleSize = 1;
  } else {
    IMPError(19, IMP_ERROR, "%s", NLSLookup("@CouldNotDetFileType:Could not determine file type"));
  }
  // Large enough for the longest stored tile as well as a full one, so the read in NDBReadTile
  // stays inside it.
  r.tileBuffer.resize(std::max<size_t>(largest, static_cast<size_t>(area * r.channels * r.sampleSize)));
}

FILE* OpenFile(const char* path, const char* mode) {
  // The extension decides the format number, and .cot is looked for first. Without either one the
  // result is null and no error is raised.
  const int format = strstr(path, ".cot") || strstr(path, ".COT")   ? NDB_COT_FORMAT
                     : strstr(path, ".rgb") || strstr(path, ".RGB") ? NDB_RGB_FORMAT
                                                                    : 0;
  if (!format) return nullptr;
  FILE* fp = DKOpen(path, format, mode);
  if (!fp) return nullptr;
  OpenUnwind<NDBFile> unwind(&gFiles, fp);
  // Errors from here on leave by unwinding, and only Keep hands the open file to the caller.
  NDBFile* r = unwind.NewRecord();
  const int64_t got = DKRead(fp, r->header, 0, sizeof r->header);
  // A file shorter than both header blocks will do if the first is there; the rest of the header
  // stays zero.
  if (got < NDB_BLOCK || r->header[0] != 8 || r->header[1] != 9) IMPErrChar(19, IMP_ERROR, "filename", path);
  // The header word counts two-byte words after the first four bytes, so 510 gives 1024, the pair
  // CreateFile writes.
  r->dataOffset = 2 * int64_t{Get<uint16_t>(r->header + 2)} + 4;
  r->dtc = Get<uint16_t>(r->header + 4);
  r->width = Get<int32_t>(r->header + 184);
  r->height = Get<int32_t>(r->header + 188);
  Georeferencing(*r);
  if (r->width < 1 || r->height < 1)
    Damaged(path,
            MkName(NLSLookup("@NDBSizeOf_NUM_NUM_:its header gives %d pixels and %d lines"), r->width, r->height));
  const int64_t pixels = int64_t{r->width} * r->height;
  int channels = 1, type = 1, bytes = 1;
  switch (r->dtc) {
    case 2:
      break;
    case 3:
      type = 2, bytes = 2;
      break;
    case 5:
      type = 4, bytes = 4;
      break;
    case 28:
      channels = 3, bytes = 3;
      break;
    case 27:
      channels = 3, bytes = 0;
      break;
    case 65:
      // The size of tiled data is not known from the header; ReadTiles checks the directory
      // itself.
      bytes = 0;
      break;
    default:
      return unwind.Keep();
  }
  // A run-length pair repeats at most 128 bytes: the lines need at least a
  // sixty-fourth of their bytes.
  const int64_t least = bytes ? pixels * bytes : r->dtc == 27 ? pixels * 3 / 64 : 0;
  // ImagePastFile gives a reason when the data would end beyond the file, and null when it fits.
  if (const char* why = ImagePastFile(r->dataOffset + least, DKSize(path))) Damaged(path, why);
  if (r->dtc == 65) {
    ReadTiles(*r, path);
    channels = r->channels;
    type = r->sampleSize == 2 ? 3 : 1;
  }
  if (RawDefine(fp, r->width, r->height, channels, type, r->dtc == 27 ? RAW_INTERLEAVE_LINE : RAW_INTERLEAVE_PIXEL,
                r->dataOffset) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  if (r->dtc == 27) {
    r->line.resize(static_cast<size_t>(r->width) * 3);
    // Compressed lines have no fixed position in the file, so each channel gets a reader in place
    // of the raw transfer. No writer is set.
    for (int c = 1; c <= 3; ++c) FCNSetChanInfo(fp, c, 1, 1, NDBReadRLELine, nullptr, c);
  } else if (r->dtc == 65) {
    for (int c = 1; c <= channels; ++c)
      FCNSetTileInfo(fp, c, type, 1, r->tileSize, r->tileSize, NDBReadTile, nullptr, c);
  }
  return unwind.Keep();
}

// Checks the arguments before opening, so a refused call leaves no file behind, and an existing
// file is not overwritten.
FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType) {
  struct stat status;
  if (stat(path, &status) == 0) IMPErrChar(2, IMP_ERROR, "FILE", path);
  if (channels != 1 && channels != 3)
    IMPError(19, IMP_ERROR, NLSLookup("@CanNotWrite_CHAN_ToCOTfiles:You can not write %d channels to COT files\n"),
             channels);
  if (pixels < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  int dtc = 0, bytes = 1;
  if (dataType == 1)
    dtc = channels == 1 ? 2 : 28;
  else if (dataType == 4 && channels == 1)
    dtc = 5, bytes = 4;
  else if ((dataType == 2 || dataType == 3) && channels == 1)
    dtc = 3, bytes = 2;
  // Only 8-bit images have a three-channel layout.
  if (!dtc) IMPErrInt(22, IMP_ERROR, "DataType", dataType, -1);
  FILE* fp = DKOpen(path, NDB_COT_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", path);
  OpenUnwind<NDBFile> unwind(&gFiles, fp);
  NDBFile* r = unwind.NewRecord();
  r->header[0] = 8;
  r->header[1] = 9;
  // 510 words and the four leading bytes place the data at 1024, which dataOffset below has to
  // match.
  Put<uint16_t>(r->header + 2, 510);
  Put<uint16_t>(r->header + 4, static_cast<uint16_t>(dtc));
  Put<int32_t>(r->header + 184, pixels);
  Put<int32_t>(r->header + 188, lines);
  r->header[194] = 4;
  r->dtc = dtc;
  r->width = pixels;
  r->height = lines;
  r->dataOffset = 1024;
  const uint8_t zero = 0;
  // Writing the last byte gives the file its full length at once. For 100 by 50 pixels of one byte
  // the end is 1024 + 5000 = 6024, and the byte goes to 6023.
  const int64_t end = r->dataOffset + int64_t{pixels} * lines * bytes * (dtc == 28 ? 3 : 1);
  if (DKWrite(fp, r->header, 0, sizeof r->header) != static_cast<int64_t>(sizeof r->header) ||
      DKWrite(fp, &zero, end - 1, 1) != 1)
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "FILE", path);
  // Data types 2 and 3 share layout code 3, so both are defined as type 2, the type OpenFile gives
  // to that code.
  const int type = dtc == 5 ? 4 : dtc == 3 ? 2 : 1;
  if (RawDefine(fp, pixels, lines, channels, type, RAW_INTERLEAVE_PIXEL, r->dataOffset) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Held in memory only: unless NDBProjectionIO stores a georeferencing, the matrix in the file
  // stays zero and the next open reports pixel coordinates.
  Geosys2ProjInfo(&r->projection, "METRE", 0, 0, 1, 1);
  return unwind.Keep();
}

// Stores a written georeferencing in the header's matrix.
void WriteMatrix(const NDBFile& r) {
  // Files that were only read, or never given a georeferencing, are not written to.
  if (!r.projectionWritten) return;
  const ProjInfo_t& p = r.projection;
  const double m[16] = {
      p.pixel_x * 1000, 0, 0, p.ul_x * 1000, 0, -(p.pixel_y * 1000), 0, p.ul_y * 1000, 0, 0, 1, 0, 0, 0, 0, 1};
  // Only the first header block is rewritten, from the copy read or created at opening, so its
  // other fields keep their values. The matrix is the inverse of what Georeferencing reads; the
  // name of the ground system is not stored, and the next open says METRE.
  uint8_t block[NDB_BLOCK];
  std::memcpy(block, r.header, NDB_BLOCK);
  for (int i = 0; i < 16; ++i) Put<double>(block + 56 + 8 * i, m[i]);
  if (DKWrite(r.handle, block, 0, NDB_BLOCK) != NDB_BLOCK) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(r.handle));
}

// The bytes of the run-length stream, read through a window.
class RunReader {
 public:
  RunReader(FILE* fp, int64_t position) : fp_(fp), position_(position) {}
  // The next byte, or -1 at the end of the file.
  int Next() {
    if (used_ >= filled_) {
      // The window has been used up, so the next one starts where it ended. On the first call
      // nothing has been read and the position stands.
      if (used_ > 0) position_ += filled_;
      filled_ = std::max<int64_t>(0, DKRead(fp_, window_, position_, sizeof window_));
      used_ = 0;
      if (filled_ == 0) return -1;
    }
    return window_[used_++];
  }
  // The place of the next unread byte, not the end of the window, so that a later reader can
  // resume exactly there.
  int64_t Position() const { return position_ + used_; }

 private:
  FILE* fp_;
  int64_t position_;
  uint8_t window_[2048];
  int64_t filled_ = 0, used_ = 0;
};

// Decodes one line of width x 3 bytes, or skips it when `out` is null;
// false at the end of the data.
bool DecodeLine(RunReader& in, int64_t length, uint8_t* out) {
  for (int64_t n = 0; n < length;) {
    const int c = in.Next();
    if (c < 0) return false;
    // A code below 128 announces that many literal bytes; 0 announces none.
    if (c < 128) {
      for (int k = 0; k < c; ++k) {
        const int b = in.Next();
        if (b < 0) return false;
        if (n < length && out) out[n] = static_cast<uint8_t>(b);
        ++n;
      }
    } else {
      const int b = in.Next();
      if (b < 0) return false;
      // A code of 128 or more repeats the next byte 256 - c times: 254 followed by 7 gives 7, 7.
      // Bytes past the end of the line are dropped, and the next line begins with a new code.
      for (int k = 0; k < 256 - c; ++k, ++n)
        if (n < length && out) out[n] = static_cast<uint8_t>(b);
    }
  }
  return true;
}

}  // namespace

int NDBTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 5) return 0;
  const uint8_t* h = reinterpret_cast<const uint8_t*>(probe->header);
  // Bytes 4 and 5 are the low and high half of the layout code. Every known code is below 256, so
  // the high byte must be 0.
  return h[0] == 8 && h[1] == 9 && h[5] == 0 && KnownDtc(h[4]) ? 1 : 0;
}

FILE* NDBOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

FILE* NDBCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

int NDBClose(FILE* fp) {
  return IMPTrapHere([&] {
    NDBFile* r = Find(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "");
    // WriteMatrix writes through the handle, so it is passed in to run as part of closing.
    CloseRecord(&gFiles, r, [](const NDBFile& record) { WriteMatrix(record); });
  })
             ? 0
             : -1;
}

int NDBProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    NDBFile* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Mode 1 changes only the record, and NDBClose puts it in the file. Other modes copy the
    // record out.
    if (mode == 1) {
      r->projection = *projection;
      r->projectionWritten = true;
    } else {
      *projection = r->projection;
    }
    // The result is the kind DecodeGeosys finds, or -1 if an error came before it.
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

// Lines have no index, so reaching one means decoding those before it. Reading downward, with the
// channels of a line together, decodes each line once; stepping back starts again from the first
// line.
int NDBReadRLELine(FILE* fp, intptr_t channel, int line, int count, void* buffer) {
  NDBFile* r = Find(fp);
  if (!r || channel < 1 || channel > 3 || line < 0 || count < 0) return 0;
  const int64_t length = int64_t{r->width} * 3;
  if (line != r->lastLine) {
    int64_t from = r->lastLine + 1, position = r->nextPosition;
    if (r->lastLine < 0 || line < r->lastLine) from = 0, position = r->dataOffset;
    RunReader in(fp, position);
    bool fine = true;
    for (int64_t skip = from; skip < line && fine; ++skip) fine = DecodeLine(in, length, nullptr);
    // Data that ends early leaves zeros in the line, not remains of the one before.
    std::fill(r->line.begin(), r->line.end(), 0);
    if (fine) DecodeLine(in, length, r->line.data());
    r->lastLine = line;
    r->nextPosition = in.Position();
  }
  const int64_t n = std::min<int64_t>(count, r->width);
  std::memcpy(buffer, r->line.data() + int64_t{r->width} * (channel - 1), static_cast<size_t>(n));
  return 1;
}

int NDBReadTile(FILE* fp, intptr_t channel, int column, int row, void* buffer) {
  NDBFile* r = Find(fp);
  if (!r || column < 0 || row < 0 || column >= r->tilesAcross || row >= r->tilesDown) return 0;
  const int64_t index = int64_t{row} * r->tilesAcross + column;
  const Tile& t = r->tiles[static_cast<size_t>(index)];
  const int T = r->tileSize, size = r->sampleSize, channels = r->channels;
  // Tiles on the right and lower edges may be narrower or shorter: 1000 pixels in tiles of 256
  // leave 232 for the last column.
  const int validWidth = column == r->tilesAcross - 1 && r->width % T ? r->width % T : T;
  const int validHeight = row == r->tilesDown - 1 && r->height % T ? r->height % T : T;
  if (t.used == 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // The caller receives a full tile, with zeros beyond the image edge and where stored data is
  // missing.
  std::memset(out, 0, static_cast<size_t>(T) * T * size);
  // The buffer keeps all channels of the tile, so the next channel needs no second read.
  if (r->bufferedTile != index) {
    const int64_t got = std::max<int64_t>(0, DKRead(fp, r->tileBuffer.data(), t.offset, t.used));
    std::fill(r->tileBuffer.begin() + got, r->tileBuffer.end(), 0);
    r->bufferedTile = index;
  }
  const uint8_t* in = r->tileBuffer.data();
  const size_t available = std::min<size_t>(t.used, r->tileBuffer.size());
  for (int y = 0; y < validHeight; ++y)
    for (int x = 0; x < validWidth; ++x) {
      // Stored rows are as wide as the valid part and mix the channels pixel by pixel, while the
      // output rows are T wide and hold one channel. With 232 valid pixels, three channels and
      // one-byte samples, the first pixel of row 1 in channel 2 comes from byte 232 * 3 + 1 = 697
      // and goes to byte 256.
      const size_t from = (static_cast<size_t>(y) * validWidth + x) * channels * size + (channel - 1) * size;
      if (from + size > available) continue;
      std::memcpy(out + (static_cast<size_t>(y) * T + x) * size, in + from, static_cast<size_t>(size));
    }
  return 1;
}

namespace {
// Shared by both registrations, so the two formats run through the same functions.
void Fill(GDBInfo_s* info, const char* shortName) {
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  // Integer and real images need the engine's own transfers to keep their
  // values.
  info->IntChanIO = RawIntChanIO;
  info->RealChanIO = RawRealChanIO;
  info->GetChanInfo = RawGetChanInfo;
  info->Hint = RawHint;
  info->Test = NDBTestOpen;
  info->Open = NDBOpen;
  info->Create = NDBCreate;
  info->Close = NDBClose;
  info->ProjectionIO = NDBProjectionIO;
  std::strcpy(info->ShortName, shortName);
  info->Description = "Intergraph Raster";
}
}  // namespace

void NDBRegister() {
  IMPTrapHere([] {
    if (GDBInfo_s* info = GDBRegister(NDB_COT_FORMAT)) Fill(info, "COT");
  });
}

void NDBRGBRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(NDB_RGB_FORMAT);
    if (!info) return;
    Fill(info, "RGB");
    // Colour files are created with any channel count the create accepts.
    info->Caps.MaxChannels = 0;
  });
}
