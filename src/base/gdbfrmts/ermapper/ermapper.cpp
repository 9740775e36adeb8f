// The ER Mapper driver: the header parsed line by line into its values, the data set opened or created, the header
// text made at close with angles in degrees, minutes and seconds, deletion, georeferencing and the slots.
#include "base/gdbfrmts/ermapper/ermapper.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/ersheader.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/angles.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Both are character counts without the terminator: ERSChanDescIO cuts a description to 40
// characters when it stores one, but hands out up to 80, because descriptions read from a header
// are kept at full length. A reader's buffer therefore needs 81 bytes.
enum { kDescriptionWritten = 40, kDescriptionRead = 80 };

// A record for one open data set, linked from gFiles. Opening fills it from the header; creating
// fills it with defaults that the IO calls change in memory until WriteHeader turns them into a
// header at close.
struct ERSFileInfo {
  ERSFileInfo* next = nullptr;
  FILE* handle = nullptr;
  std::string path;  // the data file's
  // The raw engine's type code: 1 is unsigned 8-bit, 2 signed 16-bit, 3 unsigned 16-bit and 4 a
  // 4-byte real.
  int cellType = 0;
  ProjInfo_t projection;
  std::vector<std::string> descriptions;
  // Runs parallel to descriptions and tells a band that was given a description, even an empty
  // one, from a band that has none.
  std::vector<bool> described;
  // Decides at close whether a header is written. It stays false for an opened data set, so
  // changes to that one's projection or descriptions last only as long as the handle.
  bool created = false;
};

ERSFileInfo* gFiles = nullptr;

// Promote moves the handle's record to the front of the list, which is why the answer is simply
// gFiles. A null or unknown handle raises error 177 instead, so callers use the result without a
// check.
ERSFileInfo* Known(const void* fp) {
  if (!fp || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "fp", "");
  return gFiles;
}

// ---- paths ----------------------------------------------------------------------------

size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}
// Where the extension's "." is, npos when the file name has none.
size_t ExtensionDot(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}
// Without an extension ExtensionDot answers npos, and substr(0, npos) gives the whole path back.
// "dir.v1/scene" stays whole too, because its dot lies before the file name.
std::string WithoutExtension(const std::string& path) { return path.substr(0, ExtensionDot(path)); }
std::string Extension(const std::string& path) {
  const size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? "" : path.substr(dot + 1);
}
bool Exists(const std::string& path) { return DKCheck(path.c_str()) != 0; }

// ---- the header ---------------------------------------------------------------------

enum CoordinateType { kNoCoordinates, kRaw, kEastNorth, kLatLong };

// What ParseHeader collects. The defaults stand for keywords the header lacks: cell type 0 is
// refused as unsupported, counts of -1 fail CheckedCount, and the byte order counts as most
// significant byte first.
struct HeaderValues {
  std::string dataFile;
  bool msbFirst = true;
  long long offset = 0;
  bool hasDatum = false, hasProjection = false;
  std::string datum, projection;
  CoordinateType coordinates = kNoCoordinates;
  bool feet = false;
  int cellType = 0;
  long long lines = -1, pixels = -1, bands = -1;
  // The registration point (x, y) belongs to the cell numbered (cellX, cellY), which need not be
  // the first one. ySize has the opposite sign of the header's Ydimension, so it is negative where
  // rows run southwards.
  double cellX = 0, cellY = 0, x = 0, y = 0, xSize = 0, ySize = 0;
  std::vector<std::string> descriptions;
  std::vector<bool> described;
};

// The pointer reaches into line, so it is good only while line lives unchanged. A line without c
// gives an empty text, which Integer and Real turn into 0.
const char* After(const std::string& line, char c) {
  const size_t at = line.find(c);
  return at == std::string::npos ? "" : line.c_str() + at + 1;
}
// A text whose closing quote is missing runs to the end of the line.
std::string Quoted(const std::string& line) {
  const size_t open = line.find('"');
  if (open == std::string::npos) return "";
  const size_t close = line.find('"', open + 1);
  return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}
// strtoll answers 0 for text that is no number and clamps on overflow, so a nonsensical count
// arrives as a value that CheckedCount refuses.
long long Integer(const std::string& line) { return std::strtoll(After(line, '='), nullptr, 10); }
double Real(const std::string& line) { return std::strtod(After(line, '='), nullptr); }
double Angle(const std::string& line) {
  double value = 0;
  DMSToDec(After(line, '='), &value);
  return value;
}
bool Has(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// Looks for keywords anywhere in the line, with case counting, and acts on the first one that
// matches in the order below. Unknown lines are passed over, and a keyword met again replaces the
// earlier value.
void ReadLine(const std::string& line, HeaderValues* h) {
  if (Has(line, "DataFile")) {
    h->dataFile = Quoted(line);
  } else if (Has(line, "ByteOrder")) {
    // A line that names neither order leaves the value as it was.
    if (Has(line, "LSBFirst")) h->msbFirst = false;
    if (Has(line, "MSBFirst")) h->msbFirst = true;
  } else if (Has(line, "HeaderOffset")) {
    h->offset = Integer(line);
  } else if (Has(line, "Datum")) {
    h->hasDatum = true;
    h->datum = Quoted(line);
  } else if (Has(line, "Projection")) {
    h->hasProjection = true;
    h->projection = Quoted(line);
  } else if (Has(line, "CoordinateType")) {
    if (Has(line, "RAW"))
      h->coordinates = kRaw;
    else if (Has(line, "EN"))
      h->coordinates = kEastNorth;
    else if (Has(line, "LATLONG"))
      h->coordinates = kLatLong;
  } else if (Has(line, "Units")) {
    h->feet = Has(line, "FOOT");
  } else if (Has(line, "Rotation")) {
  } else if (Has(line, "CellType")) {
    // Case keeps the 16-bit types apart: "Unsigned16BitInteger" has a small "s", so it does not
    // contain "Signed16BitInteger". Any other type becomes 0, which OpenDataSet refuses.
    h->cellType = Has(line, "Unsigned8BitInteger")    ? 1
                  : Has(line, "Unsigned16BitInteger") ? 3
                  : Has(line, "Signed16BitInteger")   ? 2
                  : Has(line, "IEEE4ByteReal")        ? 4
                                                      : 0;
  } else if (Has(line, "NrOfLines")) {
    h->lines = Integer(line);
  } else if (Has(line, "NrOfCellsPerLine")) {
    h->pixels = Integer(line);
  } else if (Has(line, "NrOfBands")) {
    h->bands = Integer(line);
  } else if (Has(line, "NullCellValue")) {
  } else if (Has(line, "RegistrationCellX")) {
    h->cellX = Real(line);
  } else if (Has(line, "RegistrationCellY")) {
    h->cellY = Real(line);
  } else if (Has(line, "Longitude")) {
    h->x = Angle(line);
  } else if (Has(line, "Eastings") || Has(line, "MetersX")) {
    h->x = Real(line);
  } else if (Has(line, "Latitude")) {
    h->y = Angle(line);
  } else if (Has(line, "Northings") || Has(line, "MetersY")) {
    h->y = Real(line);
  } else if (Has(line, "Xdimension")) {
    h->xSize = Real(line);
  } else if (Has(line, "Ydimension")) {
    // The header gives the cell height as a positive number; "Ydimension = 30" becomes -30, the
    // step from one row to the next in map coordinates.
    h->ySize = -Real(line);
  }
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  FILE* fp = DKOpen(path.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  DKCloser closer{fp};
  char buffer[65536];
  for (int64_t at = 0;;) {
    const int64_t got = DKRead(fp, buffer, at, sizeof buffer);
    // Zero and a negative count both end the loop, and the text gathered so far is the answer.
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return text;
}

// Walks the text line by line and is in one of three states: inside a skipped block, inside a
// band's block, or at the level of the data set, where ReadLine takes the line. The first two keep
// a keyword inside a block from replacing the data set's own value.
void ParseHeader(const std::string& text, HeaderValues* h) {
  static const char* const kSkipped[][2] = {{"RegionInfo Begin", "RegionInfo End"},
                                            {"WarpControl Begin", "WarpControl End"},
                                            {"FFTInfo Begin", "FFTInfo End"}};
  const char* skippedUntil = nullptr;
  bool inBand = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // For a last line without a newline, end is the text's size, so this steps past it and stops
    // the loop. HeaderText ends its text that way.
    at = end + 1;
    // Headers with CR LF line ends leave a carriage return behind once the text is split at the
    // newline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (skippedUntil) {
      // The closing line is used up here as well; reading resumes with the line after it.
      if (Has(line, skippedUntil)) skippedUntil = nullptr;
      continue;
    }
    bool skipped = false;
    for (const auto& block : kSkipped)
      if (Has(line, block[0])) {
        skippedUntil = block[1];
        skipped = true;
      }
    if (skipped) continue;
    if (Has(line, "BandId Begin")) {
      inBand = true;
      // The slot is made when the block begins, so back() below has an element, and band numbers
      // follow the order of the blocks. A block without a Value line still takes its place.
      h->descriptions.emplace_back();
      h->described.push_back(false);
      continue;
    }
    if (inBand) {
      // A band's own lines (its units, say) are not the data set's.
      if (Has(line, "BandId End"))
        inBand = false;
      else if (Has(line, "Value")) {
        h->descriptions.back() = Quoted(line);
        h->described.back() = true;
      }
      continue;
    }
    ReadLine(line, h);
  }
}

// A header the layout cannot be taken from is refused with what is wrong:
// a reader would otherwise allocate and read for an image that is not
// there.
[[noreturn]] void Damaged(const std::string& path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@ERMapperHeader_FLN_Damaged_TXT_:The ER Mapper header %s is damaged:\n%s.\n"),
           path.c_str(), what);
  // Reached only if IMPError comes back. CheckedCount counts on Damaged not returning, since it
  // goes straight on to its cast.
  std::abort();
}

// Accepts 1 to INT_MAX, so the cast loses nothing. With three such counts and at most 4 bytes a
// cell, the size worked out in OpenDataSet stays below 2^95 and fits its 128-bit integer.
int CheckedCount(const std::string& header, long long value, const char* keyword) {
  if (value < 1 || value > INT_MAX)
    Damaged(header, MkName(NLSLookup("@ERMapperCountOf_TXT_NUM_:it gives %s as %lld"), keyword, value));
  return static_cast<int>(value);
}

// Bytes in one cell. Every code but 1 and 4 answers 2, so a type must have been checked before it
// comes here.
int SampleSize(int cellType) { return cellType == 1 ? 1 : cellType == 4 ? 4 : 2; }

[[noreturn]] void UnsupportedType() {
  IMPErrChar(100, IMP_ERROR, "Warning", "Raster's data type is not supported.");
  std::abort();
}

// Finds and parses the header, checks its numbers against the data file's size, and only then
// opens the data file and describes its layout to the raw engine. Errors raised on the way end in
// ERSOpen's trap, which answers null.
FILE* OpenDataSet(const char* path, const char* mode) {
  if (std::strchr(mode, '+'))
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableToOpen_FLN_WithWritePermission:Unable to open file `%s' with write permissions.\n"),
             path);
  const std::string base = WithoutExtension(path);
  std::string header = base + ".ers";
  if (!Exists(header)) header = base + ".ERS";
  HeaderValues h;
  if (Exists(header)) ParseHeader(ReadWhole(header), &h);
  // Also the way out when neither header file exists: h then still holds its default cell type of
  // 0.
  if (h.cellType == 0) UnsupportedType();
  const int lines = CheckedCount(header, h.lines, "NrOfLines");
  const int pixels = CheckedCount(header, h.pixels, "NrOfCellsPerLine");
  const int bands = CheckedCount(header, h.bands, "NrOfBands");
  if (h.offset < 0)
    Damaged(header, MkName(NLSLookup("@ERMapperOffsetOf_NUM_:it gives a header offset of %lld"), h.offset));

  // The name in the header is taken relative to the header's own directory: "img/scene.ers" with
  // the DataFile "scene.dat" means "img/scene.dat". Without a DataFile it is "img/scene".
  const std::string data =
      h.dataFile.empty() ? WithoutExtension(header) : header.substr(0, NameStart(header)) + h.dataFile;
  // Sizes past what any file holds are the engine's to refuse.
  const __int128 end = h.offset + static_cast<__int128>(pixels) * lines * bands * SampleSize(h.cellType);
  if (end <= INT64_MAX)
    if (const char* why = ImagePastFile(static_cast<int64_t>(end), DKSize(data.c_str()))) Damaged(header, why);
  FILE* fp = DKOpen(data.c_str(), ERS_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  OpenUnwind<ERSFileInfo> unwind(&gFiles, fp);
  if (RawDefine(fp, pixels, lines, bands, h.cellType, RAW_INTERLEAVE_LINE, h.offset) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The order of bytes matters only for cells of more than one byte, so 8-bit data is left alone.
  if (h.msbFirst && h.cellType != 1)
    for (int k = 1; k <= bands; ++k) RawSetChanByteSwap(fp, k, 0);

  ERSFileInfo* r = unwind.NewRecord();
  r->path = data;
  r->cellType = h.cellType;
  // The header may hold fewer or more band blocks than NrOfBands says. Both vectors are brought to
  // the band count, because ERSChanDescIO checks its band number against their size.
  h.descriptions.resize(static_cast<size_t>(bands));
  h.described.resize(static_cast<size_t>(bands), false);
  r->descriptions = std::move(h.descriptions);
  r->described = std::move(h.described);

  // Moves from the registration cell back to the upper left corner. With x 500000, y 4000000,
  // registration cell (10, 20) and cells of 30 by -30, the corner is 500000 - 10 * 30 = 499700 and
  // 4000000 + 20 * 30 = 4000600.
  double x = h.x - h.cellX * h.xSize;
  double y = h.y - h.cellY * h.ySize;
  if (h.coordinates == kLatLong) {
    Geosys2ProjInfo(&r->projection, "LONG", x, y, h.xSize, h.ySize);
  } else {
    double xSize = h.xSize, ySize = h.ySize;
    // A header without a cell width gets a plain pixel grid: for 200 lines the top edge is at y =
    // 200 and the bottom edge at 0.
    if (xSize == 0) {
      x = 0;
      y = lines;
      xSize = 1;
      ySize = -1;
    }
    Geosys2ProjInfo(&r->projection, h.feet ? "FEET" : "METERS", x, y, xSize, ySize);
    if (h.hasProjection && h.hasDatum)
      ConvertERMapperProjectionToZYQ(&r->projection, h.projection.c_str(), h.datum.c_str());
  }
  // Fills the format's record if that has not happened yet; after the first time the call changes
  // nothing.
  ERSRegister();
  return unwind.Keep();
}

// Makes the data file only and keeps the rest in the record; the header follows from CloseDataSet.
// The arguments are checked before the file is opened, so a refused call leaves nothing on disk.
FILE* CreateDataSet(const char* path, int pixels, int lines, int bands, int dataType) {
  if (Exists(path)) IMPErrChar(2, IMP_ERROR, "FILE", path);
  if (pixels < 1) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  if (bands < 1) IMPErrInt(11, IMP_ERROR, "bands", bands, -1);
  if (dataType < 1 || dataType > 4) UnsupportedType();
  const std::string data = WithoutExtension(path);
  FILE* fp = DKOpen(data.c_str(), ERS_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", data.c_str());
  OpenUnwind<ERSFileInfo> unwind(&gFiles, fp);
  if (RawDefine(fp, pixels, lines, bands, dataType, RAW_INTERLEAVE_LINE, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  const int64_t size = SampleSize(dataType);
  // The data file gets its whole length at once (sparse where never
  // written): a data set closed before all its pixels were written opens
  // again as the size its header gives.
  const uint8_t zero = 0;
  // Writing the last byte alone sets the length: 100 pixels, 50 lines and 3 bands of 2 bytes make
  // 30000 bytes, so the byte goes to offset 29999. The product starts in 64 bits because int would
  // overflow for large images.
  if (DKWrite(fp, &zero, int64_t{pixels} * lines * bands * size - 1, 1) != 1) {
    std::remove(data.c_str());
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", data.c_str());
  }
  for (int k = 1; k <= bands; ++k)
    RawSetChanInfo(fp, k, (k - 1) * int64_t{pixels} * size, size, int64_t{pixels} * size * bands, dataType, 0);
  ERSFileInfo* r = unwind.NewRecord();
  r->path = data;
  r->cellType = dataType;
  r->created = true;
  r->descriptions.resize(static_cast<size_t>(bands));
  r->described.resize(static_cast<size_t>(bands), false);
  Geosys2ProjInfo(&r->projection, "PIXEL", 0, 0, 1, 1);
  return unwind.Keep();
}

// Degrees, minutes and seconds with four decimals, as "%4d:%2d:%2d.%04d"
// would give them: the sign stays on the degrees even below one degree,
// and the fraction keeps its leading zeros.
std::string DegreesText(double angle) {
  const bool negative = angle < 0;
  // Rounding happens once, on the whole angle in ten-thousandths of a second, and the parts are
  // split off afterwards. A carry thus reaches the minutes and degrees: 9.9999999999 gives "  10:
  // 0: 0.0000", never 60 seconds.
  long long tenThousandths = std::llround(std::fabs(angle) * 3600.0 * 10000.0);
  const long long fraction = tenThousandths % 10000;
  long long seconds = tenThousandths / 10000;
  const long long degrees = seconds / 3600;
  const long long minutes = seconds / 60 % 60;
  seconds %= 60;
  char text[64];
  // The sign is put in as text because a number 0 cannot carry it: -0.5 becomes "  -0:30: 0.0000".
  std::snprintf(text, sizeof text, "%s%lld", negative ? "-" : "", degrees);
  char out[96];
  std::snprintf(out, sizeof out, "%4s:%2lld:%2lld.%04lld", text, minutes, seconds, fraction);
  return out;
}

// Builds the header that ParseHeader reads back, from the raw engine's sizes and type and the
// record's georeferencing. It asks the engine about fp, so the handle must still be open.
std::string HeaderText(FILE* fp, const ERSFileInfo& r) {
  int pixels = 0, lines = 0, bands = 0;
  RawSizeInfo(fp, &pixels, &lines, &bands);
  // The header has a single CellType for the whole data set, so band 1 sets the type and the
  // others must agree.
  const int type = RawChanType(fp, 1);
  for (int k = 2; k <= bands; ++k)
    if (RawChanType(fp, k) != type) IMPErrChar(100, IMP_ERROR, "Error", "All bands must be the same data type.");
  static const char* const kCellTypes[] = {"Unsigned8BitInteger", "Signed16BitInteger", "Unsigned16BitInteger",
                                           "IEEE4ByteReal"};
  if (type < 1 || type > 4) UnsupportedType();
  char* nameText = nullptr;
  char* datumText = nullptr;
  ConvertZYQProjectionToERMapper(&r.projection, &nameText, &datumText);
  // Take over the two new texts, so that they are released on every way out of the function.
  HeapText nameOwner(nameText), datumOwner(datumText);
  const std::string name = nameText, datum = datumText;
  const ProjInfo_t& p = r.projection;

  std::string t;
  auto line = [&t](const std::string& text) { t += text + "\n"; };
  auto number = [](double v) { return std::string(MkName("%lf", v)); };
  line("DatasetHeader Begin");
  line(" Version = \"5.0\"");
  line(" DataSetType = ERStorage");
  line(" DataType = Raster");
  line(" ByteOrder = MSBFirst");
  line(" Comments = \"Created by ZYQ's GDB\"");
  line(" CoordinateSpace Begin");
  line("  Datum = \"" + datum + "\"");
  line("  Projection = \"" + name + "\"");
  line(std::string("  CoordinateType = ") + (name == "RAW" ? "RAW" : name == "GEODETIC" ? "LATLONG" : "EN"));
  line(" CoordinateSpace End");
  line(" RasterInfo Begin");
  line(std::string("  CellType = ") + kCellTypes[type - 1]);
  line("  NrOfLines = " + std::to_string(lines));
  line("  NrOfCellsPerLine = " + std::to_string(pixels));
  // No RegistrationCellX or RegistrationCellY is written. On reading they default to 0, and the
  // coordinates given here are then the upper left corner itself.
  line("  RegistrationCoord Begin");
  if (name == "RAW") {
    line("   MetersX = " + number(p.ul_x));
    line("   MetersY = " + number(p.ul_y));
  } else if (name == "GEODETIC") {
    line("   Latitude = " + DegreesText(p.ul_y));
    line("   Longitude = " + DegreesText(p.ul_x));
  } else {
    line("   Eastings = " + number(p.ul_x));
    line("   Northings = " + number(p.ul_y));
  }
  line("  RegistrationCoord End");
  line("  CellInfo Begin");
  line("   Xdimension = " + number(p.pixel_x));
  // Undoes the change of sign that ReadLine makes.
  line("   Ydimension = " + number(-p.pixel_y));
  line("  CellInfo End");
  line("  NrOfBands = " + std::to_string(bands));
  for (int k = 1; k <= bands; ++k) {
    line("  BandId Begin");
    line("   Value = \"" + r.descriptions[static_cast<size_t>(k - 1)] + "\"");
    line("  BandId End");
  }
  line(" RasterInfo End");
  t += "DatasetHeader End";
  return t;
}

// The text is complete before the file is opened, so an error in HeaderText, such as bands of
// different types, leaves no header behind.
void WriteHeader(FILE* fp, const ERSFileInfo& r) {
  const std::string text = HeaderText(fp, r);
  const std::string header = WithoutExtension(r.path) + ".ers";
  FILE* out = DKOpen(header.c_str(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", header.c_str());
  const bool written =
      DKWrite(out, text.data(), 0, static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
  // The file is closed whether or not the write succeeded, and a failed close counts as a failed
  // write, since buffered data may reach the disk only then.
  const bool closed = DKClose(out) == 0;
  if (!written || !closed) {
    std::remove(header.c_str());
    IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", header.c_str());
  }
}

// The header is written from inside CloseRecord, where the record and the handle are both still at
// hand.
void CloseDataSet(FILE* fp) {
  CloseRecord(&gFiles, Known(fp), [fp](const ERSFileInfo& r) {
    if (r.created) WriteHeader(fp, r);
  });
}

}  // namespace

int ERSTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  const std::string path = probe->path;
  // A path without an extension is taken for the data file, and the question is passed on for the
  // header beside it. That path has an extension, so this branch is not entered a second time for
  // it.
  if (ExtensionDot(path) == std::string::npos) {
    const std::string header = path + ".ers";
    return Exists(header) && GDBTestOpen(header.c_str()) == ERS_FORMAT ? 1 : 0;
  }
  if (strcasecmp(Extension(path).c_str(), "ers") != 0) return 0;
  std::string data;
  bool named = false;
  if (!ERSHeaderIsRaster(probe->header, &data, &named)) return 0;
  if (named) {
    // Compressed data sets belong to the plug-in's driver.
    if (data.find(".ecw") != std::string::npos || data.find(".ECW") != std::string::npos) return 0;
    // A DataFile is looked for in the header's directory, as OpenDataSet does.
    if (!Exists(path.substr(0, NameStart(path)) + data)) return 0;
  }
  return 1;
}

FILE* ERSOpen(const char* path, const char* mode) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return OpenDataSet(path, mode ? mode : "r"); });
}

FILE* ERSCreate(const char* path, int pixels, int lines, int bands, int dataType) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return CreateDataSet(path, pixels, lines, bands, dataType); });
}

int ERSClose(FILE* fp) {
  return IMPTrapHere([&] { CloseDataSet(fp); }) ? 0 : 1;
}

// Takes the path of either file. "scene.ers" is deleted first and then "scene"; given "scene",
// that goes first and then "scene.ers" or, failing that, "scene.ERS". Files that do not exist are
// passed over, and the answer is 1 regardless.
int ERSDelete(const char* path) {
  const std::string p = path ? path : "";
  if (Exists(p)) DKDelete(p.c_str());
  if (ExtensionDot(p) != std::string::npos) {
    const std::string data = WithoutExtension(p);
    if (Exists(data)) DKDelete(data.c_str());
  } else if (Exists(p + ".ers")) {
    DKDelete((p + ".ers").c_str());
  } else if (Exists(p + ".ERS")) {
    DKDelete((p + ".ERS").c_str());
  }
  return 1;
}

char* ERSDataSetName(const char* path) { return _HString(WithoutExtension(path ? path : "").c_str()); }

int ERSProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  return IMPTrapValue(0, [&] {
    ERSFileInfo* r = Known(fp);
    if (func == 1)
      r->projection = *projection;
    else
      *projection = r->projection;
    // Works on the caller's record, not on the stored one; its answer is the projection kind that
    // the function returns.
    return DecodeGeosys(projection->geosys, projection->geosys);
  });
}

// Bands count from 1. A func other than 1 reads, and for a band without a description it leaves
// text untouched yet still answers 1, so a caller should set text beforehand.
int ERSChanDescIO(FILE* fp, int func, int band, char* text) {
  return IMPTrapValue(0, [&] {
    ERSFileInfo* r = Known(fp);
    // A band past the data set's would be written to or read from nowhere.
    if (band < 1 || static_cast<size_t>(band) > r->descriptions.size()) IMPErrInt(11, IMP_ERROR, "band", band, -1);
    const size_t k = static_cast<size_t>(band - 1);
    if (func == 1) {
      r->descriptions[k] = std::string(text ? text : "").substr(0, kDescriptionWritten);
      r->described[k] = true;
    } else if (r->described[k]) {
      std::snprintf(text, kDescriptionRead + 1, "%s", r->descriptions[k].c_str());
    }
    return 1;
  });
}

namespace {
int CloseSlot(FILE* fp) { return ERSClose(fp); }
// Fits ERSCreate to the slot's signature; the last argument is not used.
FILE* CreateSlot(const char* path, int pixels, int lines, int bands, int dataType, const char*) {
  return ERSCreate(path, pixels, lines, bands, dataType);
}
}  // namespace

void ERSRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ERS_FORMAT);
    // Without a record to fill there is nothing to do.
    if (!info) return;
    // Pixel access goes straight to the raw engine, which knows the layout from the RawDefine call
    // made at open or create.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = ERSOpen;
    info->Test = ERSTestOpen;
    info->Create = CreateSlot;
    info->Close = CloseSlot;
    info->Delete = ERSDelete;
    info->DataSetName = ERSDataSetName;
    info->ProjectionIO = ERSProjectionIO;
    info->ChanDescIO = ERSChanDescIO;
    std::strcpy(info->ShortName, "ERS");
    info->Description = "ER Mapper Raster";
    // Files of the format hold image channels and no other segments.
    info->Caps.MaxChannels = 3;
  });
}
