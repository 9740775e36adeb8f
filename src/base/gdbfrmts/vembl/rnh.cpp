// The VEMBL raster driver: band file names, the header's keyword lines (storage, size, projection,
// georeferencing, band layout, band files and titles) or the raster's records in the study-area database, one raw
// handle per band file opened when first read, 32-bit integer bands read as reals, bitmap bands, lookup and colour
// tables beside the bands, creation of header rasters, and the header rewritten when titles or the georeferencing
// change.
#include "base/gdbfrmts/vembl/rnh.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// A band's raw handle stays null until BandHandle or BitmapIO first needs it, and the raster's
// destructor closes it. Bands that share one file still get a handle apiece.
struct Band {
  std::string file, title;
  FILE* raw = nullptr;
  // Byte positions in the band file, filled in by Layout for channels. Bit planes keep zeros here,
  // since BitmapIO gives the raw engine its own bit positions.
  int64_t first = 0, pixelStep = 0, lineStep = 0;
};

// The state of one open raster, a node of the gFiles list. OpenRaster builds and links it, Known
// finds it by its handle, and Close unlinks and deletes it.
struct RNHFile {
  RNHFile* next = nullptr;
  FILE* handle = nullptr;
  std::string path, mode;
  // The storage code keeps its sign as read. Type and size are derived from it by Storage, and
  // swapped becomes 0 when the file's byte order is 21 or 4321.
  int storage = 8, type = 1, size = 1, swapped = 1;
  int pixels = 0, lines = 0;
  int64_t header = 0;
  // Layout 1 interleaves by pixel, 2 by line, 3 stores whole bands one after another with
  // bandHeader and bandTrailer bytes around them, and other values mean one file per band.
  int layout = 4, bandHeader = 0, bandTrailer = 0;
  // Image channels, or the bit planes of a raster of storage code 1.
  std::vector<Band> bands, bitmaps;
  ProjInfo_t projection{};
  // Set when a title, the projection or the set of bit planes changes, and cleared by Sync once
  // the header has been written.
  bool changed = false;
  // Known only to the study-area database: there is no header to rewrite.
  bool inStudyArea = false;
  // Every band handle is closed under its own trap, so a failing close neither leaves the
  // destructor nor keeps the remaining handles open.
  ~RNHFile() {
    for (std::vector<Band>* list : {&bands, &bitmaps})
      for (Band& b : *list)
        if (b.raw) IMPTrapHere([&] { RawClose(b.raw); });
  }
};

// Head of the list of open rasters. Its order changes with use, because Known moves the record it
// looks up to the front.
RNHFile* gFiles = nullptr;

// Returns the record of an open handle by promoting it to the head of gFiles. An unknown or null
// handle raises error 177, so callers run this inside IMPTrapHere.
RNHFile* Known(FILE* fp) {
  if (!fp || !IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "fp", "");
  return gFiles;
}

using Tokens = std::vector<std::string>;
// Splits at white space. %n reports how far each scan got, which moves p past the word; a word
// longer than 511 characters comes out in several pieces, and a blank line gives no tokens.
Tokens Split(const std::string& line) {
  Tokens t;
  char word[512];
  int used = 0;
  for (const char* p = line.c_str(); std::sscanf(p, " %511s%n", word, &used) == 1; p += used) t.push_back(word);
  return t;
}
// A missing word counts as 0, so short header lines need no checks by the caller. Index 0 is the
// keyword on a keyword line, but a data word or unit on a georeferencing line.
double Real(const Tokens& t, size_t i) { return i < t.size() ? std::atof(t[i].c_str()) : 0; }
int Int(const Tokens& t, size_t i) { return i < t.size() ? std::atoi(t[i].c_str()) : 0; }

// Tests only the start of the line, ignoring case, so "GEO_REF" also accepts a line that begins
// with GEO_REFERENCE.
bool Keyword(const std::string& line, const char* word) {
  return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

// Keeps the trailing separator, so a file name can be appended directly: "maps/area.rnh" gives
// "maps/". A bare file name gives an empty folder.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string Base(const std::string& path) {
  std::string name = path.substr(Folder(path).size());
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Also reads the lookup and colour tables beside the bands. A file that can't be found or opened
// raises error 3, so callers for which a table is optional test with DKCheck first.
std::vector<std::string> ReadLines(const std::string& path) {
  FILE* fp = DKCheck(path.c_str()) ? DKOpen(path.c_str(), RNH_FORMAT, "rt") : nullptr;
  if (!fp)
    IMPError(3, IMP_ERROR,
             NLSLookup("@VEMBL-RNHfilesDoesntExit_FLN_NorRasterInLIb:VEMBL RNH file does not exist `%s' nor does the "
                       "raster exist in the VEMBL library files\n"),
             path.c_str());
  DKCloser closer(fp);
  return DriverReadAllLines(fp);
}

// Replaces the whole file. The text is joined first so that one write covers it and a short count
// reveals a failure; 5 is the error code when the system supplies none.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  FILE* fp = DKOpen(path.c_str(), RNH_FORMAT, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  DKCloser closer(fp);
  if (DKWrite(fp, text.data(), 0, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
    IMPError(IMPErrno() ? IMPErrno() : 5, IMP_ERROR, "%s", IMPErrString());
}

// Turns the coordinate line into an upper-left corner and pixel sizes. It uses the line count and
// the coordinate system already stored in the record, so DIMENSION and PROJECTION have to be
// handled before it.
void Georeference(RNHFile& r, int kind, const Tokens& t) {
  if (kind == 1) {
    // The reference row counts upwards from the bottom edge. With 100 lines of height 30, row 0 at
    // y 2000 puts the top at 2000 + 100 * 30 = 5000; row 100 at y 5000 gives the same top.
    const double w = Real(t, 1), h = Real(t, 2), c = Real(t, 4), row = Real(t, 5), x = Real(t, 6), y = Real(t, 7);
    Geosys2ProjInfo(&r.projection, r.projection.geosys, x - c * w, y + (r.lines - row) * h, w, -h);
    return;
  }
  // Otherwise the line holds two cell positions and then their two map positions, with rows again
  // counted upwards.
  const double c1 = Real(t, 0), r1 = Real(t, 1), x1 = Real(t, 2), y1 = Real(t, 3);
  const double dc = Real(t, 4) - c1, dr = Real(t, 5) - r1, dx = Real(t, 6) - x1, dy = Real(t, 7) - y1;
  const double d = dc * dc + dr * dr;
  // Coinciding points or a size not yet known would lead to a division by zero, so the projection
  // is left as it was.
  if (d == 0 || r.pixels <= 0 || r.lines <= 0) return;
  // Solves x = A * c + B * r + C and y = -B * c + A * r + F through both points. Cells (0, 0) and
  // (100, 100) at (1000, 2000) and (4000, 5000) give A = 30, B = 0, C = 1000, F = 2000; with 100
  // lines the top is 5000.
  const double A = (dr * dy + dc * dx) / d, B = (dr * dx - dc * dy) / d;
  const double C = x1 - (A * c1 + B * r1), F = y1 - (-B * c1 + A * r1);
  // The pixel sizes spread the distance between the corners (0, 0) and (pixels, lines) over the
  // raster. The result has no rotation term, so a nonzero B affects only the extent.
  Geosys2ProjInfo(&r.projection, r.projection.geosys, C, F + A * r.lines - B * r.pixels,
                  (B * r.lines + A * r.pixels) / r.pixels, -(A * r.lines - B * r.pixels) / r.lines);
}

// The channel type and sample size of a storage code; bit planes (code 1)
// have no channel type of their own.
void Storage(RNHFile& r, int code) {
  // The code is kept as well as the type, because the readers choose between the channel list and
  // the bit-plane list by comparing it with 1.
  r.storage = code;
  switch (code) {
    case 1:
    case 8:
    case -8:
      r.type = 1, r.size = 1;
      break;
    case 16:
      // The sign separates the two 16-bit types: 16 is type 3 and -16 is type 2, the same pairing
      // CreateRaster writes.
      r.type = 3, r.size = 2;
      break;
    case -16:
      r.type = 2, r.size = 2;
      break;
    case 32:
    case -32:
      // 32-bit integers are declared to the raw engine as type 4, its real type of the same size.
      // PerBand turns the bit patterns into values after a read.
      r.type = 4, r.size = 4;
      break;
    default:
      IMPError(22, IMP_ERROR,
               NLSLookup("@VEMBL-RNH-STORAGEFormatFo_NUM_NotSupp:VEMBL RNH STORAGE_FORMAT of `%d' is not "
                         "supported.\n"),
               code);
  }
}

// Header names may differ in case from the files on disk, so the name is tried as given, then in
// upper and lower case. If none exists the given spelling is returned, which callers can then
// report or create.
std::string ExistingCase(const std::string& folder, const std::string& name) {
  std::string upper = name, lower = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& n : {name, upper, lower})
    if (DKCheck((folder + n).c_str())) return folder + n;
  return folder + name;
}

// Needs the sample size, dimensions and band list, so it runs after the header or database record
// has been read. The 64-bit locals keep the products from overflowing int on large rasters.
void Layout(RNHFile& r) {
  const int64_t P = r.size, X = r.pixels, Y = r.lines, n = static_cast<int64_t>(r.bands.size());
  for (int64_t i = 0; i < n; ++i) {
    Band& b = r.bands[static_cast<size_t>(i)];
    switch (r.layout) {
      case 1:
        // Three 2-byte bands of 100 pixels have a pixel step of 6 and a line step of 600; the
        // second band starts 2 bytes after the header.
        b.first = r.header + i * P, b.pixelStep = P * n, b.lineStep = X * P * n;
        break;
      case 2:
        // For the same three bands samples lie 2 bytes apart, the line step is still 600, and the
        // second band starts 200 bytes after the header.
        b.first = r.header + i * X * P, b.pixelStep = P, b.lineStep = X * P * n;
        break;
      case 3:
        // Each start builds on the previous band's, so the loop must run in order. With 100 by 50
        // bytes, a band header of 10 and a trailer of 4, the first band starts at 10 and the
        // second at 10 + 5000 + 4 + 10 = 5024.
        b.first = i == 0 ? r.header + r.bandHeader
                         : r.bands[static_cast<size_t>(i - 1)].first + P + P * (X - 1) + X * P * (Y - 1) +
                               r.bandTrailer + r.bandHeader;
        b.pixelStep = P, b.lineStep = X * P;
        break;
      default:
        // Each band has its own file, so the band's index plays no part in its offset.
        b.first = r.header, b.pixelStep = P, b.lineStep = X * P;
        break;
    }
  }
}

void Corrupt(const char* path) {
  IMPError(19, IMP_ERROR, NLSLookup("@VEMBL-RNHHeaderCorrupt_FLN_:The VEMBL RNH header `%s' is corrupt.\n"), path);
}

// The header's keyword lines, in the order Create writes them.
void ReadHeader(RNHFile& r, const char* path) {
  const std::vector<std::string> lines = ReadLines(path);
  const std::string folder = Folder(path);
  int count = 0;
  std::vector<Band> bands;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const Tokens t = Split(line);
    if (Keyword(line, "STORAGE_FORMAT")) {
      // In "STORAGE_FORMAT 0 1 16 21 0" word 3 is the storage code, word 4 the byte order and word
      // 5 the bytes before the data. A negative offset is taken as 0.
      const int order = Int(t, 4);
      r.swapped = order == 21 || order == 4321 ? 0 : 1;
      r.header = std::max(0, Int(t, 5));
      Storage(r, Int(t, 3));
    } else if (Keyword(line, "DIMENSION")) {
      // The line count comes before the pixel count here, the reverse of the argument order used
      // elsewhere in the driver.
      r.lines = Int(t, 1), r.pixels = Int(t, 2);
    } else if (Keyword(line, "PROJECTION")) {
      // The corner and pixel sizes are put back after the conversion, so a georeference already
      // read survives whatever the conversion does to those fields.
      const ProjInfo_t keep = r.projection;
      VEMBLToZYQProjection(line.size() > 11 ? line.substr(11).c_str() : "", &r.projection);
      r.projection.ul_x = keep.ul_x, r.projection.ul_y = keep.ul_y;
      r.projection.pixel_x = keep.pixel_x, r.projection.pixel_y = keep.pixel_y;
    } else if (Keyword(line, "GEO_REFERENCE") && i + 1 < lines.size()) {
      // The coordinates stand on the following line. Advancing i consumes it, so it isn't tested
      // for keywords; a GEO_REFERENCE on the last line is ignored.
      Georeference(r, Int(t, 1), Split(lines[++i]));
    } else if (Keyword(line, "BANDS")) {
      count = Int(t, 1), r.layout = Int(t, 2), r.bandHeader = Int(t, 3), r.bandTrailer = Int(t, 4);
      // Band files named before this line are dropped, so the BAND_FILE lines have to follow
      // BANDS.
      bands.clear();
    } else if (Keyword(line, "BAND_FILE")) {
      Band b;
      b.file = t.size() > 1 ? ExistingCase(folder, t[1]) : "";
      bands.push_back(b);
    } else if (Keyword(line, "BAND_TITLE") && !bands.empty()) {
      // A title belongs to the latest BAND_FILE; one that precedes them all is ignored. The text
      // starts after the keyword and one space, 11 characters, and is cut to 40.
      bands.back().title = line.size() > 11 ? line.substr(11, 40) : "";
    }
  }
  // The sizes are checked before Layout and the raw engine use them, and the limit of 4096 keeps a
  // damaged count from growing the band list without end.
  if (r.pixels <= 0 || r.lines <= 0 || count < 0 || count > 4096) Corrupt(path);
  // Interleaved bands share the file named once.
  while (static_cast<int>(bands.size()) < count && !bands.empty())
    bands.push_back({bands.back().file, "", nullptr, 0, 0, 0});
  // Reached with too many files, or with none for a positive count. A count of 0 with no files
  // passes; CreateRaster can write such a header, and SegCreate can later add a bit plane to it.
  if (static_cast<int>(bands.size()) != count) Corrupt(path);
  (r.storage == 1 ? r.bitmaps : r.bands) = bands;
}

// Makes the raster record of the path's name current in the open
// study-area database.
bool FindRaster(const char* path) {
  // The database must already be open. The name is cut to 63 characters to fit the key, and an
  // empty name finds nothing. On success the record is current, as ReadStudyArea's read requires.
  char key[64] = {};
  std::snprintf(key, sizeof key, "%s", VEMBLObjectName(path).c_str());
  return *key && VDBKeyFind(VDB_RASTER_KEY, key) == VDB_OK;
}

// The raster's record in the open study-area database and its band
// records; false when the database holds no raster of the name.
bool ReadStudyArea(RNHFile& r, const char* path) {
  if (!FindRaster(path)) return false;
  // Fields are copied out with memcpy because their offsets aren't aligned for their types: the
  // first double, for one, starts at byte 124.
  uint8_t record[160];
  if (VDBRecRead(record, sizeof record, nullptr) != VDB_OK) return false;
  int8_t code;
  std::memcpy(&code, record + 51, 1);
  // One byte longer than the 72 copied, so the text ends in a zero even when the field is full.
  char text[73] = {};
  std::memcpy(text, record + 52, 72);
  double width, height, left, bottom;
  std::memcpy(&width, record + 124, 8);
  std::memcpy(&height, record + 132, 8);
  std::memcpy(&left, record + 140, 8);
  std::memcpy(&bottom, record + 148, 8);
  int16_t lines, pixels;
  std::memcpy(&lines, record + 156, 2);
  std::memcpy(&pixels, record + 158, 2);
  int64_t count = 0;
  // If the band set can't be read, the raster is treated as having no bands instead of failing the
  // open.
  if (VDBSetOwner(VDB_RASTER_BANDS_SET) != VDB_OK || VDBMemberCount(VDB_RASTER_BANDS_SET, &count) != VDB_OK) count = 0;
  // Once the record is found, impossible sizes raise an error; returning false would send
  // OpenRaster on to the header.
  if (lines <= 0 || pixels <= 0 || count > 4096) Corrupt(path);
  r.inStudyArea = true;
  Storage(r, code);
  r.lines = lines, r.pixels = pixels;
  // The database supplies no layout here, so the bands are taken as separate files without a
  // header and in unswapped byte order.
  r.layout = 4, r.header = 0, r.swapped = 0;
  VEMBLToZYQProjection(text, &r.projection);
  // The record gives the lower-left corner and the full extents. A bottom of 2000, a height of
  // 3000 and 100 lines give a top of 5000 and a pixel height of -30.
  Geosys2ProjInfo(&r.projection, r.projection.geosys, left, bottom + height, width / pixels, -height / lines);
  const std::string folder = Folder(path), base = Base(path);
  std::vector<Band>& bands = r.storage == 1 ? r.bitmaps : r.bands;
  int member = count > 0 ? VDBFirstMember(VDB_RASTER_BANDS_SET) : VDB_NOTFOUND;
  // The loop follows the count, not the member records: if a record can't be read, the band still
  // gets its file name and just lacks a title.
  for (int b = 1; b <= count; ++b) {
    char name[512];
    ras_file(base.c_str(), static_cast<int>(count), b, name);
    Band band;
    band.file = ExistingCase(folder, std::string(name) + ".rnl");
    char entry[58] = {};
    if (member == VDB_OK && VDBRecRead(entry, sizeof entry, nullptr) == VDB_OK) {
      // Ends the text inside the buffer even if the record fills it, since the title is read as a
      // string from byte 9.
      entry[sizeof entry - 1] = 0;
      band.title = std::string(entry + 9).substr(0, 40);
    }
    bands.push_back(band);
    // Moves on only after the current member has been read. Once a step fails, the remaining bands
    // are added without titles.
    if (member == VDB_OK) member = VDBNextMember(VDB_RASTER_BANDS_SET);
  }
  return true;
}

// Builds the record, then the handle, and links them last, so a failure on the way leaves nothing
// in gFiles. Errors pass to the caller, which must trap them.
FILE* OpenRaster(const char* path, const char* mode) {
  const std::string access = mode && *mode ? mode : "r";
  auto* r = new RNHFile;
  // Owns the record until it is linked, so that leaving early through an error deletes it.
  struct Owned {
    RNHFile* r;
    ~Owned() { delete r; }
  } owned{r};
  r->path = path, r->mode = access;
  InitProjInfo(&r->projection, 0);
  // The default for a raster whose header has no projection or georeferencing: pixel coordinates
  // with unit cells.
  Geosys2ProjInfo(&r->projection, "PIXEL", 0, 0, 1, 1);
  bool known = false;
  {
    // The block limits how long the database stays open. A raster found there is taken from it,
    // and its header isn't read even if one exists.
    VEMBLStudyAreaScope area(path);
    known = area.open && ReadStudyArea(*r, path);
  }
  if (!known) ReadHeader(*r, path);
  // Band handles are opened lazily, so a missing file is reported here at open instead of at the
  // first read of that band.
  for (const std::vector<Band>* list : {&r->bands, &r->bitmaps})
    for (const Band& b : *list)
      if (!DKCheck(b.file.c_str()))
        IMPError(3, IMP_ERROR, NLSLookup("@VEMBL-RNLfileDoesntExist_EXP_:VEMBL RNL file does not exist `%s' \n"),
                 b.file.c_str());
  Layout(*r);
  FILE* fp = static_cast<FILE*>(fpAlloc(path, RNH_FORMAT, nullptr));
  if (access.find('+') != std::string::npos) fpSETflag(fp, FPF_WRITE);
  r->handle = fp;
  // Bit planes are bitmap segments: the raster then has no channels.
  if (RawDefine(fp, r->pixels, r->lines, static_cast<int>(r->bands.size()), r->type, RAW_INTERLEAVE_BAND, 0) != 0) {
    // The handle isn't in the list yet, so Close couldn't release it; it has to be freed here
    // before the error is raised.
    fpDealloc(fp);
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  }
  r->next = gFiles;
  gFiles = r;
  // The list owns the record from here on, and clearing the pointer keeps Owned from deleting it.
  owned.r = nullptr;
  return fp;
}

// Opens the band's file on first use and keeps the handle for later requests. Channels count from
// 1, and one out of range raises error 21.
FILE* BandHandle(RNHFile& r, int channel) {
  if (channel < 1 || channel > static_cast<int>(r.bands.size())) IMPErrInt(21, IMP_ERROR, "Channel", channel, -1);
  Band& b = r.bands[static_cast<size_t>(channel - 1)];
  if (!b.raw) {
    const char* mode = r.mode.find('+') != std::string::npos ? "r+" : "r";
    b.raw = RawOpen(b.file.c_str(), mode, r.pixels, r.lines, 1, r.type, RAW_INTERLEAVE_BAND, 0);
    if (!b.raw) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    // The file was opened as a single channel. This places that channel at the offset, steps and
    // byte order worked out from the header, which is what makes interleaved files readable.
    RawSetChanInfo(b.raw, 1, b.first, b.pixelStep, b.lineStep, r.type, r.swapped);
  }
  return b.raw;
}

// Each channel of a request goes to its band's own handle: only its entry
// of the caller's interleaved buffer is moved.
template <class T, class F>
int PerBand(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, T* buffer, int bufferWidth,
            int bufferHeight, int listLength, const int* channels, F io) {
  return IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    for (int k = 0; k < listLength; ++k) {
      FILE* raw = BandHandle(*r, channels[k]);
      // Each band handle has one channel, numbered 1, and zeros mark the entries to leave alone.
      // For channels {3, 1} the second pass uses band 1's handle with {0, 1}, filling the second
      // sample of each pixel.
      std::vector<int> only(static_cast<size_t>(listLength), 0);
      only[static_cast<size_t>(k)] = 1;
      io(raw, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, only.data());
      if (r->size == 4 && func == 0 && std::is_same<T, float>::value) {
        // The samples are 32-bit integers: read as reals once.
        const size_t area = static_cast<size_t>(std::max(bufferWidth, 0)) * std::max(bufferHeight, 0);
        for (size_t i = 0; i < area; ++i) {
          // Steps through the interleaved buffer, touching only entry k. The other entries belong
          // to other passes, and converting one twice would destroy its value.
          T& v = buffer[i * static_cast<size_t>(listLength) + static_cast<size_t>(k)];
          int32_t n;
          // The float holds the bits of an integer, so they are copied out before the numeric
          // conversion: the bits of integer 5 become 5.0. Beyond 2^24 a float can't hold every
          // integer, so 16777217 becomes 16777216.
          std::memcpy(&n, &v, 4);
          v = static_cast<T>(n);
        }
      }
    }
  })
             ? 0
             : -1;
}

int ByteChanIO(FILE* fp, int func, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int n, const int* c) {
  return PerBand(fp, func, x, y, w, h, buffer, bw, bh, n, c, RawByteChanIO);
}
int IntChanIO(FILE* fp, int func, int x, int y, int w, int h, int32_t* buffer, int bw, int bh, int n, const int* c) {
  return PerBand(fp, func, x, y, w, h, buffer, bw, bh, n, c, RawIntChanIO);
}
int RealChanIO(FILE* fp, int func, int x, int y, int w, int h, float* buffer, int bw, int bh, int n, const int* c) {
  return PerBand(fp, func, x, y, w, h, buffer, bw, bh, n, c, RawRealChanIO);
}

// The bands whose titles the header holds: the channels, or the bit planes
// of a raster without channels.
std::vector<Band>& Titled(RNHFile& r) { return r.bands.empty() ? r.bitmaps : r.bands; }

// What Sync would write has nowhere to go for a raster known only to the
// study-area database: the change is refused rather than dropped at close.
void Changeable(const RNHFile& r) {
  // Setters call this before they touch the record, so a refused change leaves the titles and
  // projection in memory as they were.
  if (r.inStudyArea)
    IMPError(11, IMP_ERROR,
             NLSLookup("@VEMBL-RNHStudyAreaRasterUnchanged_FLN_:The VEMBL raster `%s' has no RNH header; it is "
                       "described by the study-area database and cannot be changed here.\n"),
             r.path.c_str());
}

// Rereads the header and replaces only the lines this driver manages, so other lines such as
// VERSION or BAND_LIMITS are carried over unchanged.
void Sync(RNHFile& r) {
  if (!r.changed || r.inStudyArea) return;
  const std::vector<std::string> lines = ReadLines(r.path);
  std::vector<std::string> out;
  size_t title = 0;
  const std::vector<Band>& titled = Titled(r);
  bool hadTitles = false;
  const bool longLat = strncasecmp(r.projection.geosys, "LONG", 4) == 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (Keyword(line, "GEO_REF")) {
      out.push_back("GEO_REFERENCE 1");
      const ProjInfo_t& p = r.projection;
      // The reference row is the line count, which makes the correction term in Georeference zero:
      // reading the line back gives ul_x and ul_y themselves, to the printed precision.
      out.push_back(MkName(longLat ? "d %f %f d 0.0 %f %f %f" : "m %f %f m 0.0 %f %f %f 0.0", p.pixel_x, -p.pixel_y,
                           static_cast<double>(r.lines), p.ul_x, p.ul_y));
      // Skips the old coordinate line, which would otherwise remain after the new one.
      ++i;
    } else if (Keyword(line, "PROJECT")) {
      char text[512] = "";
      ZYQToVEMBLProjection(&r.projection, text);
      out.push_back(std::string("PROJECTION ") + text);
    } else if (Keyword(line, "BANDS")) {
      const Tokens t = Split(line);
      // The count comes from the lists in memory, so a header created with 0 bands says 1 after
      // SegCreate has added its plane.
      out.push_back(MkName("BANDS %d %d %d %d", static_cast<int>(std::max(r.bitmaps.size(), r.bands.size())), Int(t, 2),
                           Int(t, 3), Int(t, 4)));
    } else if (Keyword(line, "STORAGE_FORMAT")) {
      const Tokens t = Split(line);
      // Storage code 1 is what sends the bands to the bit-plane list on the next open, so it
      // replaces the old code whenever bit planes exist.
      out.push_back(MkName("STORAGE_FORMAT %d %d %d %d %d", Int(t, 1), Int(t, 2), r.bitmaps.empty() ? Int(t, 3) : 1,
                           Int(t, 4), Int(t, 5)));
    } else if (Keyword(line, "BAND_TITLE")) {
      hadTitles = true;
      // Titles are matched to the lines by order. An empty title keeps the line already in the
      // file, so clearing a title doesn't remove it from the header.
      const std::string t = title < titled.size() ? titled[title++].title : "";
      out.push_back(t.empty() ? line : "BAND_TITLE " + t);
    } else {
      out.push_back(line);
    }
  }
  // A header created without bands has no band lines to replace, so the new plane's lines are
  // appended. They land after BANDS, which ReadHeader needs, and name the file without its folder.
  if (!hadTitles)
    for (const Band& b : r.bitmaps) {
      out.push_back("BAND_FILE " + b.file.substr(Folder(b.file).size()));
      out.push_back("BAND_TITLE " + b.title);
      out.push_back("BAND_LIMITS 0 1");
      out.push_back("CLASSIFICATION 0");
    }
  WriteLines(r.path, out);
  // Reached only if the write succeeded; after a failure the raster stays marked and the next Sync
  // tries again.
  r.changed = false;
}

FILE* CreateRaster(const char* path, int pixels, int lines, int count, int type) {
  // Real samples aren't created; a request for type 4 makes a raster of type 2, 16 bits with
  // storage code -16.
  if (type == 4) type = 2;
  // An existing header is never overwritten: this raises error 2 before anything is written.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "FILE", path);
  const std::string name = path, extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
  if (strcasecmp(extension.c_str(), ".rnh") != 0)
    IMPError(77, IMP_ERROR,
             NLSLookup("@VEMBL-RNHfilesMustExtentionRNH_FLN_Illegal:VEMBL RNH files must have the extension .RNH\n`%s' "
                       "is illegal\n"),
             path);
  if (pixels <= 0 || lines <= 0 || count < 0 || (type != 1 && type != 2 && type != 3))
    IMPErrInt(11, IMP_ERROR, "type", type, -1);
  const std::string base = Base(path), folder = Folder(path);
  const int bytes = type == 1 ? 1 : 2;
  std::vector<std::string> h = {"VERSION 5.3", "TITLE " + base, "ID " + base};
  // 16-bit rasters are declared with byte order 21, which ReadHeader reads back as unswapped.
  h.push_back(type == 1 ? "STORAGE_FORMAT 0 1 8 1 0" : MkName("STORAGE_FORMAT 0 1 %d %d 0", type == 3 ? 16 : -16, 21));
  h.push_back(MkName("RECORD %d 0 0 0", pixels * bytes));
  h.push_back(MkName("DIMENSION %d %d", lines, pixels));
  // GEO_REFERENCE has to be the last of these, because the coordinate line pushed next must
  // directly follow it.
  h.insert(h.end(), {"ORDER 1", "PROJECTION ?", "GEO_REFERENCE 1"});
  h.push_back(
      MkName("m %f %f m %f %f %f %f 0.0", 1.0, 1.0, 0.0, 0.0, static_cast<double>(pixels), static_cast<double>(lines)));
  h.push_back(MkName("BANDS %d 4 0 0", count));
  std::vector<char> zeros(static_cast<size_t>(pixels) * bytes, 0);
  for (int b = 1; b <= count; ++b) {
    char file[512];
    ras_file(base.c_str(), count, b, file);
    h.push_back(MkName("BAND_FILE %s.rnl", file));
    h.push_back(MkName("BAND_TITLE %s %d", base.c_str(), b));
    h.push_back(MkName("BAND_LIMITS 0 %d", type == 1 ? 255 : 65535));
    h.push_back("CLASSIFICATION 0");
    FILE* band = DKOpen((folder + file + ".rnl").c_str(), RNH_FORMAT, "w");
    if (!band) IMPErrChar(3, IMP_ERROR, "filename", (folder + file + ".rnl").c_str());
    DKCloser closer(band);
    // Fills the band with zeros line by line, so memory use stays at one line; the offset is
    // computed in 64 bits for large files.
    for (int l = 0; l < lines; ++l)
      DKWrite(band, zeros.data(), int64_t{l} * static_cast<int64_t>(zeros.size()), static_cast<int64_t>(zeros.size()));
  }
  // The header is written after the band files, so an error while opening one of them leaves no
  // header behind.
  WriteLines(path, h);
  return OpenRaster(path, "r+");
}

// The lookup happens while the scope holds the database open, and the database is released on
// return.
bool InStudyArea(const char* path) {
  VEMBLStudyAreaScope area(path);
  return area.open && FindRaster(path);
}

int Probe(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  const std::string path = probe->path;
  const char* extension = path.size() > 4 ? path.c_str() + path.size() - 4 : "";
  const bool header = strcasecmp(extension, ".rnh") == 0;
  // A raster in the database may have no file at the probed path, so a missing file is accepted
  // here and the band file's extension counts as well as the header's.
  if ((header || strcasecmp(extension, ".rnl") == 0) &&
      (probe->kind == GDB_PROBE_FILE || probe->kind == GDB_PROBE_MISSING) && InStudyArea(probe->path))
    return 1;
  return header && probe->kind == GDB_PROBE_FILE && probe->header && strncasecmp(probe->header, "VERSION", 7) == 0 ? 1
                                                                                                                   : 0;
}

FILE* Open(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  // An error becomes a null handle here, since the errors raised in OpenRaster mustn't leave the
  // driver's entry points.
  IMPTrapHere([&] { fp = OpenRaster(path, mode); });
  return fp;
}

FILE* Create(const char* path, int pixels, int lines, int count, int type, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = CreateRaster(path, pixels, lines, count, type); });
  return fp;
}

int Close(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    // Unlinked before anything can fail, so no later lookup finds a record that is about to be
    // deleted.
    UnlinkRecord(&gFiles, r);
    struct Release {
      RNHFile* r;
      FILE* fp;
      // Runs even if Sync raises an error. Close then returns -1, but the handle is gone and can't
      // be closed again. The band handles go first with the record, then the raw definition, then
      // the handle itself.
      ~Release() {
        delete r;
        IMPTrapHere([&] {
          if (RawPromote(fp)) RawClose(fp);
        });
        fpDealloc(fp);
      }
    } release{r, fp};
    Sync(*r);
    result = 0;
  });
  return result;
}

int SyncSlot(FILE* fp) {
  return IMPTrapHere([&] { Sync(*Known(fp)); }) ? 0 : -1;
}

// The buffer must hold 81 bytes for a read, mode 0. Returns 1 on success, and 0 for a null text or
// after an error.
int ChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    if (channel < 1 || channel > static_cast<int>(r->bands.size())) IMPErrInt(21, IMP_ERROR, "Channel", channel, -1);
    Band& b = r->bands[static_cast<size_t>(channel - 1)];
    if (!text) return;
    if (mode == 0) {
      std::snprintf(text, 81, "%s", b.title.c_str());
    } else {
      Changeable(*r);
      // Cut to the 40 characters that ReadHeader keeps, so the title in memory matches the one a
      // later open will show.
      b.title = std::string(text).substr(0, 40);
      r->changed = true;
    }
    result = 1;
  });
  return result;
}

// Function 1 stores the caller's projection for the next Sync; other values copy the current one
// out. Both return its decoded system, and an error returns 0.
int ProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    if (!projection) return;
    if (func == 1) {
      Changeable(*r);
      r->projection = *projection;
      r->changed = true;
    } else {
      *projection = r->projection;
    }
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int GetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* start, int64_t* pixelStep, int64_t* lineStep,
                int* swapped) {
  int result = 0;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    if (channel < 1 || channel > static_cast<int>(r->bands.size())) IMPErrInt(21, IMP_ERROR, "Channel", channel, -1);
    const Band& b = r->bands[static_cast<size_t>(channel - 1)];
    // Each output is optional and skipped when null; the name is cut to the caller's size with its
    // ending zero.
    if (name && nameSize > 0) std::snprintf(name, static_cast<size_t>(nameSize), "%s", b.file.c_str());
    if (start) *start = b.first;
    if (pixelStep) *pixelStep = b.pixelStep;
    if (lineStep) *lineStep = b.lineStep;
    if (swapped) *swapped = 1;
    result = 1;
  });
  return result;
}

// The side file of band n with the extension: the band file's name with it.
std::string SideFile(const std::vector<Band>& bands, int band, const char* extension) {
  // Returns an empty path for a band out of range, which WriteTable turns into an error.
  if (band < 1 || band > static_cast<int>(bands.size())) return "";
  std::string name = bands[static_cast<size_t>(band - 1)].file;
  const size_t dot = name.rfind('.');
  // The dot must lie beyond the first character of the file name, so neither a dot in a folder
  // name nor a leading dot is taken for an extension: "maps.d/area" keeps its full name.
  if (dot != std::string::npos && dot > Folder(name).size()) name.resize(dot);
  return ExistingCase(Folder(name), name.substr(Folder(name).size()) + "." + extension);
}

int SegNext(FILE* fp, int type, int previous) {
  int result = -1;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    // A previous segment below 1 starts the walk. Lookup tables are numbered by band and only the
    // next band is tested, so the walk ends at the first band without a table; -1 means no more.
    const int next = previous < 1 ? 1 : previous + 1;
    if (type == GDB_SEG_LUT && next <= static_cast<int>(r->bands.size()) &&
        DKCheck(SideFile(r->bands, next, "lut").c_str()))
      result = next;
    if (type == GDB_SEG_BITMAP && next <= static_cast<int>(r->bitmaps.size())) result = next;
  });
  return result;
}

// The reference points into the vector, so it holds only until a plane is added. Segments count
// from 1.
Band& Bitmap(RNHFile& r, int segment) {
  if (segment < 1 || segment > static_cast<int>(r.bitmaps.size())) IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
  return r.bitmaps[static_cast<size_t>(segment - 1)];
}

// A side file's path for a description: shortened for display, or "".
std::string Shown(const std::string& path) {
  if (path.empty() || !DKCheck(path.c_str())) return "";
  GlobPtr glob(IMPFile2Glob(path.c_str(), IMP_PATH_HOST));
  // With the 15 characters of "VEMBL RGB File:" in front, 65 characters bring the text to 80,
  // which fits the 81-byte description with its ending zero.
  char* shortened = glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 65) : nullptr;
  std::string shown = shortened ? shortened : path;
  std::free(shortened);
  return shown;
}

int SegDescIO(FILE* fp, int mode, int type, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    if (!text) return;
    if (mode != 0) {
      // Only bit planes have a stored description to change. Those of the tables are made from
      // file names, so a write to them returns 0.
      if (type != GDB_SEG_BITMAP) return;
      Band& b = Bitmap(*r, segment);
      Changeable(*r);
      b.title = std::string(text).substr(0, 40);
      r->changed = true;
      result = 1;
      return;
    }
    std::string shown;
    if (type == GDB_SEG_PCT) {
      // The colour table goes with the channels or, if there are none, with the bit planes, so a
      // raster of bit planes can have one too.
      shown = Shown(SideFile(Titled(*r), segment, "rgb"));
      shown = shown.empty() ? "Uninitialized PCT ... no .RGB file." : "VEMBL RGB File:" + shown;
    } else if (type == GDB_SEG_LUT) {
      shown = Shown(SideFile(r->bands, segment, "lut"));
      shown = shown.empty() ? "Uninitialized LUT ... no .lut file." : "VEMBL LUT File:" + shown;
    } else if (type == GDB_SEG_BITMAP) {
      shown = Bitmap(*r, segment).title;
    } else {
      return;
    }
    std::snprintf(text, 81, "%s", shown.c_str());
    result = 1;
  });
  return result;
}

int BitmapIO(FILE* fp, int mode, int segment, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
             int bufferHeight) {
  int result = -1;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    Band& b = Bitmap(*r, segment);
    if (!b.raw) {
      // Lines of the band file are whole bytes.
      const char* access = r->mode.find('+') != std::string::npos ? "r+" : "r";
      b.raw = RawOpen(b.file.c_str(), access, r->pixels, r->lines, 0, 1, RAW_INTERLEAVE_BAND, 0);
      if (!b.raw) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
      // The line step is in bits and rounded up to whole bytes: 10 pixels take (10 + 7) / 8 * 8 =
      // 16 bits. SegCreate sizes new planes by the same rule.
      if (RawSetBitmapInfo(b.raw, 1, 0, (r->pixels + 7) / 8 * 8, 0) != 0)
        IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    }
    // The band's own handle holds a single bitmap, so its segment number there is 1 whatever the
    // segment asked for.
    result = RawBitmapIO(b.raw, mode, 1, x, y, width, height, buffer, bufferWidth, bufferHeight);
  });
  return result;
}

void WriteTable(const std::string& path, const std::vector<std::string>& lines) {
  if (path.empty()) IMPErrChar(11, IMP_ERROR, "segment", path.c_str());
  WriteLines(path, lines);
}

// The identity lookup table, or the grey ramp of a colour file.
std::vector<std::string> Identity(bool colours) {
  std::vector<std::string> lines;
  // A colour file starts with its entry count, which MetaDataIO reads first. A lookup table has no
  // count: its line i, from 0, is the output for value i.
  if (colours) lines.push_back("256");
  for (int i = 0; i < 256; ++i)
    lines.push_back(colours ? MkName("%3d %3d %3d %3d \"\"", i, i, i, i) : MkName("%3d", i));
  return lines;
}

int SegCreate(FILE* fp, const char* name, const char* description, int type) {
  int created = -1;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    // A plane can be added only to a raster without channels or planes. Otherwise a bitmap request
    // falls through to the unsupported-type error.
    if (type == GDB_SEG_BITMAP && r->bitmaps.empty() && r->bands.empty()) {
      Changeable(*r);
      // One bit plane of the raster's size, named like the raster.
      char file[512];
      ras_file(Base(r->path).c_str(), 1, 1, file);
      Band b;
      b.file = Folder(r->path) + file + ".rnl";
      // The description is preferred and the name is the fallback; either is cut to the title
      // length of 40.
      b.title = std::string(description && *description ? description : name ? name : "").substr(0, 40);
      const std::vector<char> zeros(static_cast<size_t>((r->pixels + 7) / 8) * static_cast<size_t>(r->lines), 0);
      FILE* out = DKOpen(b.file.c_str(), RNH_FORMAT, "w");
      if (!out) IMPErrChar(3, IMP_ERROR, "filename", b.file.c_str());
      DKCloser closer(out);
      if (DKWrite(out, zeros.data(), 0, static_cast<int64_t>(zeros.size())) != static_cast<int64_t>(zeros.size()))
        IMPError(IMPErrno() ? IMPErrno() : 5, IMP_ERROR, "%s", IMPErrString());
      // Added only after the file has been written, so a failed write leaves the raster without a
      // plane. The header follows at the next Sync.
      r->bitmaps.push_back(b);
      r->changed = true;
      created = 1;
    } else if (type == GDB_SEG_LUT) {
      int n = 1;
      while (n <= static_cast<int>(r->bands.size()) && DKCheck(SideFile(r->bands, n, "lut").c_str())) ++n;
      // Every channel already has a table, or there are no channels, so there is no band left to
      // take one.
      if (n > static_cast<int>(r->bands.size())) IMPErrInt(23, IMP_ERROR, "segment", n, -1);
      WriteTable(SideFile(r->bands, n, "lut"), Identity(false));
      created = n;
    } else if (type == GDB_SEG_PCT) {
      // The grey ramp goes to band 1 and replaces a colour file that is already there. Table files
      // are written at once and leave the header alone, so Changeable isn't asked.
      WriteTable(SideFile(Titled(*r), 1, "rgb"), Identity(true));
      created = 1;
    } else {
      IMPError(11, IMP_ERROR,
               NLSLookup("@FormatDoNotSupportCreationOf_SEG_:Format doesn't support creation of %s segments.\n"),
               GDBLayerTypeToShortName(type));
    }
  });
  return created;
}

int LutIO(FILE* fp, int mode, int segment, uint8_t* table) {
  int result = -1;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    if (!table || segment < 1 || segment > static_cast<int>(r->bands.size()))
      IMPErrInt(23, IMP_ERROR, "segment", segment, -1);
    const std::string path = SideFile(r->bands, segment, "lut");
    if (mode == 0) {
      // Starts from the identity, so a missing file or one with fewer than 256 lines leaves the
      // remaining values unchanged.
      for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
      if (DKCheck(path.c_str())) {
        const std::vector<std::string> lines = ReadLines(path);
        for (size_t i = 0; i < lines.size() && i < 256; ++i)
          table[i] = static_cast<uint8_t>(std::max(0, std::min(255, std::atoi(lines[i].c_str()))));
      }
    } else {
      std::vector<std::string> lines;
      for (int i = 0; i < 256; ++i) lines.push_back(MkName("%3d", table[i]));
      // Written immediately rather than at Sync, and in the layout that the reading branch
      // expects, one value per line.
      WriteLines(path, lines);
    }
    result = 0;
  });
  return result;
}

// The class colours and descriptions of a band's colour table, and its
// lookup table as the default one.
StringList MetaDataIO(FILE* fp, int mode, int type, int index, StringList) {
  // Declared outside the trap, so entries gathered before an error are still returned. Type 2
  // takes the index as a channel and the bitmap type takes it as a bit plane; writes do nothing.
  StringList list = nullptr;
  IMPTrapHere([&] {
    RNHFile* r = Known(fp);
    if (mode != 0 || (type != 2 && type != GDB_SEG_BITMAP)) return;
    if (type == 2 && DKCheck(SideFile(r->bands, index, "lut").c_str())) {
      char* ref = GDBBuildREF(0, fp2filename(fp), fp2filename(fp), GDB_SEG_LUT, index);
      if (ref) list = SetAuxEntry(list, "DEFAULT_LUT_REF", ref);
      std::free(ref);
    }
    const std::string rgb = SideFile(type == 2 ? r->bands : r->bitmaps, index, "rgb");
    if (!DKCheck(rgb.c_str())) return;
    const std::vector<std::string> lines = ReadLines(rgb);
    const int count = lines.empty() ? 0 : std::atoi(lines[0].c_str());
    // Bounded by both the stated count and the lines present, so a count that is too large can't
    // run past the end.
    for (int e = 1; e <= count && e < static_cast<int>(lines.size()); ++e) {
      const std::string& line = lines[static_cast<size_t>(e)];
      int value = 0, red = 0, green = 0, blue = 0;
      if (std::sscanf(line.c_str(), "%d %d %d %d", &value, &red, &green, &blue) != 4) continue;
      // A line "5 0 128 0" followed by the quoted word Wet gives Class_5_Color = (RGB:0 128 0) and
      // Class_5_Desc = Wet. Lines without four leading numbers are skipped.
      list = SetAuxEntry(list, MkName("Class_%d_Color", value), MkName("(RGB:%d %d %d)", red, green, blue));
      const size_t open = line.find('"');
      if (open == std::string::npos) continue;
      std::string text;
      for (size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
        // Stepping over the backslash lets an escaped quote enter the text instead of ending it.
        // Without a closing quote the text runs to the end of the line.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') ++i;
        text += line[i];
      }
      list = SetAuxEntry(list, MkName("Class_%d_Desc", value), text.c_str());
    }
  });
  return list;
}

}  // namespace

// Builds a band's file name without its extension. The caller supplies a buffer large enough for
// the base name; a null argument returns 0 and writes nothing.
int ras_file(const char* base, int count, int band, char* out) {
  if (!base || !out) return 0;
  // A single band uses the full base name, so a raster and its one band file differ only in their
  // extension.
  if (count <= 1) {
    std::strcpy(out, base);
    return static_cast<int>(std::strlen(out)) + 1;
  }
  const int digits = static_cast<int>(std::to_string(count).size());
  // Leaves room for the underscore and the number within eight characters: band 3 of 12 for
  // "forested" has 2 digits and a base cut to 5, giving "fores_03". The leading zeros keep the
  // names in band order.
  const std::string cut = std::string(base).substr(0, static_cast<size_t>(std::max(0, 7 - digits)));
  return std::sprintf(out, "%s_%0*d", cut.c_str(), digits, band);
}

void RNHRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(RNH_FORMAT);
    if (!info) return;
    // Size, type and hint queries go straight to the raw engine, which works because OpenRaster
    // defined the raster on the same handle. Pixel requests go through this driver, since each
    // band has a handle of its own.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->ByteChanIO = ByteChanIO;
    info->IntChanIO = IntChanIO;
    info->RealChanIO = RealChanIO;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->Create = Create;
    info->Sync = SyncSlot;
    info->GetChanInfo = GetChanInfo;
    info->ChanDescIO = ChanDescIO;
    info->ProjectionIO = ProjectionIO;
    info->SegNext = SegNext;
    info->LutIO = LutIO;
    info->MetaDataIO = MetaDataIO;
    info->SegDescIO = SegDescIO;
    info->BitmapIO = BitmapIO;
    info->SegCreate = SegCreate;
    std::strcpy(info->ShortName, "RNH");
    info->Description = "VEMBL Raster";
    info->Caps.MaxChannels = 0;
  });
}
