// The Ilwis raster driver: the definition file's keys, the data file on the raw engine behind the map's own handle,
// values scaled by the range's step, georeference corners, coordinate systems, class colours and metadata.
#include "base/gdbfrmts/ilwis/ilwis.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/controlpoints.h"
#include "base/gdbfrmts/ilwis/ilwisobject.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// One record per open map, kept in a linked list. Callers hold only `handle`; the pixel transfers
// find the record by it and pass on to `data`. The keys of the definition file are parsed once, in
// OpenMap, and the other calls answer from the values stored here.
struct MPRInfo_t {
  MPRInfo_t* next = nullptr;
  FILE* handle = nullptr;  // the map's own handle, named by the definition file
  FILE* data = nullptr;    // the data file on the raw engine
  ProjInfo_t projection{};
  bool projectionWarned = false;
  // Set when the georeference is given by control points instead of corners. MPRProjectionIO then
  // reports plain pixel coordinates, and MPRSegNext offers a control point segment.
  bool tiePoints = false;
  bool hasColours = false;
  // Three planes of 256 bytes, so entry i has its components at i, 256 + i and 512 + i. The
  // content counts only while `hasColours` is true.
  uint8_t colours[768] = {};
  std::string georefPath;
  // Factor from stored to real values. Zero means the definition file gave no step, and the
  // transfers then leave values unscaled.
  double step = 0;
  double minimum = 0, maximum = 0;
  std::string description;
  std::string classTable;
  bool integer = false;  // a "Long" map: 32-bit integers behind real channels
  int dataType = 1;
};

MPRInfo_t* gFiles = nullptr;

// Promote brings the matching record to the front of the list, so after a hit `gFiles` itself is
// the answer. A lookup can therefore reorder the list, but pointers to records stay good until
// Release. An unknown handle gives null and raises no error.
MPRInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}
// Like Find, but an unknown handle raises error 177. Callers run it inside IMPTrapHere and use the
// result without a null test, because the error leaves the trapped block.
MPRInfo_t* Known(FILE* fp, const char* name = "fp") {
  MPRInfo_t* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, name, "");
  return r;
}

// Frees a map that did not open, or one being closed.
void Release(MPRInfo_t* r) {
  if (!r) return;
  // Walking the links, not the records, lets the head and a middle record be unlinked by the same
  // assignment. A record that is not in the list is still freed below.
  for (MPRInfo_t** link = &gFiles; *link; link = &(*link)->next)
    if (*link == r) {
      *link = r->next;
      break;
    }
  if (r->handle) {
    // An open that failed early may have a handle the raw engine does not know yet, hence the
    // RawPromote test. The trap keeps an error while closing from skipping the deallocation and
    // the delete below, which matters because Release also runs from a destructor.
    IMPTrapHere([&] {
      if (RawPromote(r->handle)) RawClose(r->handle);
    });
    fpDealloc(r->handle);
  }
  if (r->data) IMPTrapHere([&] { RawClose(r->data); });
  delete r;
}

// Guards a half-built record: when its scope ends, whatever was allocated so far is released.
// Setting `r` to null hands the record over instead, since Release ignores null.
struct Unwind {
  MPRInfo_t* r;
  ~Unwind() { Release(r); }
};

// Builds a record from the definition file in three stages: parse the keys, define the map's size
// on its own handle, then open the data file. Errors are raised, not returned, so it must run
// inside a trap, as MPROpen does. The handle returned is the map's, not that of the data file.
FILE* OpenMap(const char* path, const char* mode) {
  if (strcasecmp(mode, "r") != 0 && strcasecmp(mode, "r+") != 0) IMPErrChar(11, IMP_ERROR, "access", mode);
  const std::vector<std::string> lines = IlwisReadLines(path);
  std::string value;
  // The guard owns the record before it is linked or given a handle, so an error raised at a later
  // step also takes it out of the list.
  Unwind unwind{new MPRInfo_t};
  MPRInfo_t* r = unwind.r;
  r->next = gFiles;
  gFiles = r;
  r->handle = static_cast<FILE*>(fpAlloc(path, MPR_FORMAT, nullptr));
  // Starting values for a map without usable corners: origin 0, 0 and pixels of 1 by -1, so that y
  // falls as the line number grows.
  Geosys2ProjInfo(&r->projection, "METER", 0, 0, 1, -1);

  if (IlwisSectionValue(lines, "[Ilwis]", "Description", &value)) r->description = value;
  std::string coordSystem, domain, data, type = "Byte", georef;
  IlwisSectionValue(lines, "[BaseMap]", "CoordSystem", &coordSystem);
  IlwisSectionValue(lines, "[BaseMap]", "Domain", &domain);
  // Takes the third number and skips one separator character after each of the first two:
  // "0:100:0.5" gives a step of 0.5. If no third number can be read, the step stays 0 and nothing
  // is scaled.
  if (IlwisSectionValue(lines, "[BaseMap]", "Range", &value)) std::sscanf(value.c_str(), "%*f%*c%*f%*c%lf", &r->step);
  if (IlwisSectionValue(lines, "[BaseMap]", "MinMax", &value))
    std::sscanf(value.c_str(), "%lf%*c%lf", &r->minimum, &r->maximum);
  // For a class domain the table's name is the text before the first dot: "soil.dom;Byte;class;12"
  // leads to "soil.tbt". MPRMetaDataIO later offers that table as a join.
  if (IlwisSectionValue(lines, "[BaseMap]", "DomainInfo", &value) && value.find(";class;") != std::string::npos)
    r->classTable = IlwisDataFile(path, value.substr(0, value.find('.')) + ".tbt");
  const bool hasData = IlwisSectionValue(lines, "[MapStore]", "Data", &data);
  int64_t start = 0, rowLength = 0;
  if (IlwisSectionValue(lines, "[MapStore]", "StartOffset", &value)) start = std::atoll(value.c_str());
  if (IlwisSectionValue(lines, "[MapStore]", "RowLength", &value)) rowLength = std::atoll(value.c_str());
  IlwisSectionValue(lines, "[MapStore]", "Type", &type);
  const bool hasGeoRef = IlwisSectionValue(lines, "[Map]", "GeoRef", &georef);
  long long linesCount = 0, pixels = 0;
  // Lines come first, then pixels: "600 800" is 600 lines of 800 pixels. Reading into 64-bit
  // values lets the range check below catch sizes that would not fit the int parameters of the raw
  // engine.
  if (IlwisSectionValue(lines, "[Map]", "Size", &value)) std::sscanf(value.c_str(), "%lld %lld", &linesCount, &pixels);

  int bytes = 1;
  if (strcasecmp(type.c_str(), "Byte") == 0) {
    r->dataType = 1;
  } else if (strcasecmp(type.c_str(), "Int") == 0) {
    r->dataType = 2;
    bytes = 2;
  } else if (strcasecmp(type.c_str(), "Long") == 0) {
    // The raw engine gets the data type of a 4-byte real channel, which has the same width as the
    // stored integers. The `integer` flag is what makes MapTransfer reinterpret the bits, so the
    // two must be set together.
    r->dataType = 4;
    bytes = 4;
    r->integer = true;
  } else {
    IMPError(-1, IMP_ERROR, NLSLookup("@RasterDatatype_EXP_NotRecognised:Raster Datatype `%s' not recognised.\n"),
             type.c_str());
  }
  if (!hasData)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableFindDataFLDindMPD_FLN_:Unable to find Data= field indicating .MPD filename\nin "
                       "`%s'.\n"),
             path);
  if (linesCount < 1 || pixels < 1 || linesCount > INT32_MAX || pixels > INT32_MAX)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableFindSizeFLDindDataDimIn_FLN_:Unable to find Size= field indicating data "
                       "dimensions\nin `%s'.\n"),
             path);
  if (start < 0) IMPErrLong(11, IMP_ERROR, "StartOffset", static_cast<long>(start), -1);
  // A row length equal to the pixel count is taken as pixels, not bytes: an "Int" map of 800
  // pixels with RowLength 800 gets 1600 bytes per row. Larger values are kept as they are, which
  // allows padded rows.
  if (rowLength == 0 || rowLength == pixels) rowLength = bytes * pixels;
  if (rowLength < bytes * pixels) IMPErrLong(11, IMP_ERROR, "RowLength", static_cast<long>(rowLength), -1);

  if (hasGeoRef) {
    r->georefPath = IlwisDataFile(path, georef);
    IlwisGeoRef g;
    if (ReadIlwisGeoRef(r->georefPath, &g)) {
      r->tiePoints = g.tiePoints;
      // Corners that are both 0 in x count as absent, and the positive counts guard the divisions.
      // With x from 100 to 400 over 300 columns a pixel is 1 wide; the height is taken as minimum
      // minus maximum, so it comes out negative for a map whose first line is at the top.
      if (!g.tiePoints && (g.minX != 0 || g.maxX != 0) && g.columns > 0 && g.lines > 0) {
        r->projection.ul_x = g.minX;
        r->projection.ul_y = g.maxY;
        r->projection.pixel_x = (g.maxX - g.minX) / g.columns;
        r->projection.pixel_y = (g.minY - g.maxY) / g.lines;
      }
    }
  } else {
    // Only a warning: the map still opens, with the default projection set above.
    IMPError(3, IMP_WARNING,
             NLSLookup("@UnableFindGRFfileForMPR_FLN_ExpectedGRF_FLN_:Unable to find the .GRF data file "
                       "corresponding to\nrequested .MPR file (%s).\nExpected .GRF filename is `%s'."),
             path, georef.c_str());
  }
  // Gives the map's own handle its size and type in the raw engine, though no pixels are read
  // through it. MPRRegister installs RawSizeInfo, RawChanType and RawHint directly, and those are
  // asked about this handle, not about `data`.
  if (RawDefine(r->handle, static_cast<int>(pixels), static_cast<int>(linesCount), 1, r->dataType, RAW_INTERLEAVE_LINE,
                0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());

  const std::string dataPath = IlwisDataFile(path, data);
  if (dataPath.empty())
    IMPError(3, IMP_ERROR,
             NLSLookup("@UnableFindPNfileForMPD_FLN_ExpectedMPR_FLN_:Unable to find the .MPD data file "
                       "corresponding to\nrequested .MPR file (%s).\nExpected .MPD filename is `%s'."),
             path, data.c_str());
  // The data file must hold the map's lines before they are read from it.
  const int64_t size = DKSize(dataPath.c_str());
  // The last row needs only its pixels, not its padding: 600 lines of 800 "Int" pixels with rows
  // of 1700 bytes need 1700 * 599 + 1600 = 1019900 bytes after the start offset. The check is
  // skipped for "r+" and when the size is negative.
  if (size >= 0 && start + rowLength * (linesCount - 1) + bytes * pixels > size && strcasecmp(mode, "r") == 0)
    IMPError(19, IMP_ERROR,
             NLSLookup("@IlwisDataShort_FLN_NUM_:The Ilwis data file %s holds %lld bytes, fewer than its map "
                       "needs.\n"),
             dataPath.c_str(), static_cast<long long>(size));
  r->data = RawOpen(dataPath.c_str(), mode, static_cast<int>(pixels), static_cast<int>(linesCount), 1, r->dataType,
                    RAW_INTERLEAVE_LINE, start);
  if (!r->data) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  if (fpTestFlag(r->data, FPF_WRITE)) fpSETflag(r->handle, FPF_WRITE);
  // RawOpen was told the start offset but not the row length, so the line stride is set here.
  // Without it, padded rows would be read from the wrong places.
  RawSetChanInfo(r->data, 1, start, bytes, rowLength, r->dataType, 1);

  ReadIlwisCoordSystem(path, coordSystem, &r->projection);
  if (!domain.empty()) r->hasColours = ReadIlwisRepresentation(path, domain, r->colours);
  // The open has succeeded, so the guard must let go; otherwise it would free the record whose
  // handle is being returned.
  unwind.r = nullptr;
  return r->handle;
}

// Stored values of a write: the caller's values divided by the step, in
// a copy, so that reading them back gives what was written.
template <class T>
std::vector<T> Unscaled(const T* buffer, size_t count, double step) {
  std::vector<T> out(buffer, buffer + count);
  for (T& v : out) {
    // The step must not be 0, which MapTransfer checks first. With a step of 0.5 a byte value of 7
    // is stored as 14, while 200 would need 400 and is held at 255. Integer types are rounded
    // before the clamp; real types keep the plain quotient.
    const double stored = v / step;
    if constexpr (std::is_floating_point_v<T>)
      v = static_cast<T>(stored);
    else
      v = static_cast<T>(
          std::clamp<double>(std::round(stored), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  }
  return out;
}

template <class T>
void Scale(T* buffer, size_t count, double step) {
  // Works in place on the caller's buffer. Integer types drop the fraction: a stored 5 with a step
  // of 0.5 is 2.5 for a real buffer but 2 for an integer one.
  for (size_t i = 0; i < count; ++i) {
    const double v = buffer[i] * step;
    if constexpr (std::is_floating_point_v<T>)
      buffer[i] = static_cast<T>(v);
    else
      buffer[i] = static_cast<T>(
          std::clamp<double>(std::trunc(v), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  }
}

// A transfer of the map's data: the step applied to what is read, and
// undone on a copy of what is written; a "Long" map's 32-bit integers
// pass through real transfers.
template <class T, class Transfer>
int MapTransfer(FILE* fp, int func, int xSize, int ySize, T* buffer, int bufferWidth, int bufferHeight, int listLength,
                Transfer transfer) {
  MPRInfo_t* r = nullptr;
  if (!IMPTrapHere([&] { r = Known(fp); })) return -1;
  // Negative sizes count as 0, so they cannot turn into a huge unsigned count. The product also
  // assumes a buffer packed without gaps, with the listed channels together: 4 by 3 for 2 channels
  // is 24 elements.
  const size_t count =
      static_cast<size_t>(std::max(bufferWidth, 0)) * std::max(bufferHeight, 0) * std::max(listLength, 0);
  (void)xSize;
  (void)ySize;
  if (r->integer) {
    // The engine moves the integers' bit patterns as reals.
    std::vector<float> patterns(count);
    if (func != 0) {
      for (size_t i = 0; i < count; ++i) {
        double v = buffer[i];
        if (r->step != 0) v /= r->step;
        // The clamp comes before the cast because converting a double outside the range of int32_t
        // is undefined.
        const int32_t whole = static_cast<int32_t>(std::clamp<double>(std::round(v), INT32_MIN, INT32_MAX));
        // The bits are copied, not converted: an assignment to float would store the number in
        // real format and could lose digits above 24 bits. With a step of 0.01, a caller's 10 is
        // stored as the integer 1000, and the read branch turns it back.
        std::memcpy(&patterns[i], &whole, 4);
      }
      return transfer(r->data, reinterpret_cast<float*>(patterns.data()));
    }
    // The vector starts out zeroed, so elements the transfer does not fill reach the caller as 0.
    // The caller's buffer is filled only after the transfer.
    const int result = transfer(r->data, patterns.data());
    for (size_t i = 0; i < count; ++i) {
      int32_t whole;
      std::memcpy(&whole, &patterns[i], 4);
      double v = whole;
      if (r->step != 0) v *= r->step;
      if constexpr (std::is_floating_point_v<T>)
        buffer[i] = static_cast<T>(v);
      else
        buffer[i] = static_cast<T>(
            std::clamp<double>(std::trunc(v), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
    return result;
  }
  // Only a scaled write needs the copy. Reads and unscaled writes hand the caller's buffer
  // straight to the engine, and a read is then scaled in place.
  if (func != 0 && r->step != 0) {
    std::vector<T> stored = Unscaled(buffer, count, r->step);
    return transfer(r->data, stored.data());
  }
  const int result = transfer(r->data, buffer);
  if (func == 0 && r->step != 0) Scale(buffer, count, r->step);
  return result;
}

}  // namespace

// Returns false only when no lines could be read. Keys that are missing leave the fields of `g` as
// the caller had them, so OpenMap has to check the corners and counts itself.
bool ReadIlwisGeoRef(const std::string& path, IlwisGeoRef* g) {
  const std::vector<std::string> lines = IlwisReadLines(path);
  if (lines.empty()) return false;
  g->tiePoints = IlwisSectionHasLine(lines, "[GeoRef]", "Type=GeoRefCTP");
  std::string v;
  if (IlwisSectionValue(lines, "[GeoRef]", "lines", &v)) g->lines = std::atoi(v.c_str());
  if (IlwisSectionValue(lines, "[GeoRef]", "columns", &v)) g->columns = std::atoi(v.c_str());
  const struct {
    const char* key;
    double* into;
  } corners[] = {{"MinX", &g->minX}, {"MinY", &g->minY}, {"MaxX", &g->maxX}, {"MaxY", &g->maxY}};
  for (const auto& c : corners)
    if (IlwisSectionValue(lines, "[GeoRefCorners]", c.key, &v)) *c.into = std::atof(v.c_str());
  return true;
}

// Follows a chain of files: the domain names a representation, whose own definition names the
// colour data. Each name is resolved against the file that mentions it. False means there are no
// colours to use, and `table` may already have been cleared by then.
bool ReadIlwisRepresentation(const std::string& base, const std::string& domain, uint8_t* table) {
  const std::string domainPath = IlwisDataFile(base, domain);
  const std::vector<std::string> domainLines = IlwisReadLines(domainPath);
  std::string representation;
  // The key is matched in any section, and if it occurs more than once the last one wins.
  for (const std::string& line : domainLines)
    if (strncasecmp(line.c_str(), "Representation=", 15) == 0) representation = line.substr(15);
  if (representation.empty()) return false;
  const std::string rprPath = IlwisDataFile(domainPath, representation);
  const std::vector<std::string> rpr = IlwisReadLines(rprPath);
  if (!IlwisSectionHasLine(rpr, "[Representation]", "Type=RepresentationClass")) return false;
  std::string data, records;
  if (!IlwisSectionValue(rpr, "[TableStore]", "Data", &data)) return false;
  IlwisSectionValue(rpr, "[Table]", "Records", &records);
  std::string ignored;
  // A domain with a table of its own shifts the colours up by one and leaves entry 0 for the white
  // set below. At most 255 records then fit, which is why the limit is 256 - first.
  const int first = IlwisSectionValue(domainLines, "[TableStore]", "Data", &ignored) ? 1 : 0;
  // The table holds 256 colours: further records have no entry.
  const int count = std::clamp(std::atoi(records.c_str()), 0, 256 - first);
  std::memset(table, 0, 768);
  if (first) table[0] = table[256] = table[512] = 255;
  FILE* in = std::fopen(IlwisDataFile(rprPath, data).c_str(), "rb");
  if (!in) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  std::fseek(in, 128, SEEK_SET);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  std::fclose(in);
  // Records are 4 bytes, of which the first three are used, and an incomplete record at the end of
  // a short file is dropped. With `first` at 1, record 4 takes bytes 16 to 18 and fills entries 5,
  // 261 and 517.
  for (size_t i = 0; i < got / 4; ++i) {
    table[i + first] = bytes[4 * i];
    table[256 + i + first] = bytes[4 * i + 1];
    table[512 + i + first] = bytes[4 * i + 2];
  }
  return true;
}

int MPRTestOpen(const GDBTestInfo* probe) {
  // Nine bytes is the length of the longer tag compared below, so neither comparison reads past
  // the header.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 9 || !probe->path) return 0;
  const bool header = strncasecmp(probe->header, "[ILWIS]", 7) == 0 || strncasecmp(probe->header, "[BASEMAP]", 9) == 0;
  const char* dot = std::strrchr(probe->path, '.');
  return header && dot && strcasecmp(dot, ".mpr") == 0 ? 1 : 0;
}

FILE* MPROpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenMap(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int MPRClose(FILE* fp) {
  return IMPTrapHere([&] { Release(Known(fp)); }) ? 0 : -1;
}

int MPRByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  // MapTransfer calls this with a byte buffer for most maps but with a float buffer for a "Long"
  // map. The element type picks the raw call at compile time, so the bit patterns go through the
  // real transfer untouched.
  return MapTransfer(fp, func, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, [&](FILE* data, auto* b) {
    using Element = std::remove_pointer_t<decltype(b)>;
    if constexpr (std::is_same_v<Element, float>)
      return RawRealChanIO(data, func, xOffset, yOffset, xSize, ySize, b, bufferWidth, bufferHeight, listLength,
                           channels);
    else
      return RawByteChanIO(data, func, xOffset, yOffset, xSize, ySize, b, bufferWidth, bufferHeight, listLength,
                           channels);
  });
}

int MPRIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer, int bufferWidth,
                 int bufferHeight, int listLength, const int* channels) {
  return MapTransfer(fp, func, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, [&](FILE* data, auto* b) {
    using Element = std::remove_pointer_t<decltype(b)>;
    if constexpr (std::is_same_v<Element, float>)
      return RawRealChanIO(data, func, xOffset, yOffset, xSize, ySize, b, bufferWidth, bufferHeight, listLength,
                           channels);
    else
      return RawIntChanIO(data, func, xOffset, yOffset, xSize, ySize, b, bufferWidth, bufferHeight, listLength,
                          channels);
  });
}

int MPRRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  // The caller's elements are already floats, so a "Long" map and the other types share this one
  // call and no choice by type is needed.
  return MapTransfer(fp, func, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength, [&](FILE* data, float* b) {
    return RawRealChanIO(data, func, xOffset, yOffset, xSize, ySize, b, bufferWidth, bufferHeight, listLength,
                         channels);
  });
}

int MPRGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  MPRInfo_t* r = Find(fp);
  // A "Long" map reports no layout, since its channel is declared real while the file holds
  // integers, and only MapTransfer converts between them.
  if (!r || r->integer) return 0;
  return RawGetChanInfo(r->data, channel, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
}

int MPRChanDescIO(FILE* fp, int mode, int, char* text) {
  return IMPTrapHere([&] {
    MPRInfo_t* r = Known(fp);
    if (mode != 0 || !text) return;
    // Copies at most 80 characters and a terminator, so `text` must have room for 81 bytes. Unlike
    // most calls here, success is 1 and a trapped error 0.
    const size_t n = std::min(r->description.size(), size_t{80});
    std::memcpy(text, r->description.data(), n);
    text[n] = '\0';
  })
             ? 1
             : 0;
}

int MPRProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    MPRInfo_t* r = Known(fp);
    if (mode == 0) {
      if (r->tiePoints)
        Geosys2ProjInfo(projection, "PIXEL", 0, 0, 1, -1);
      else
        *projection = r->projection;
    } else if (!r->projectionWarned) {
      r->projectionWarned = true;
      IMPError(-1, IMP_WARNING,
               NLSLookup("@UnableUpdateProjDefOfILWIS_FLN_:Unable to update projection definition of ILWIS\nfiles "
                         "such as `%s'\n"),
               fp2name(fp));
    }
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int MPRSegNext(FILE* fp, int layerType, int previous) {
  MPRInfo_t* r = Find(fp);
  // A map has at most one segment of each kind, numbered 1, so a previous number above 0 ends the
  // walk.
  if (!r || previous > 0) return -1;
  if (layerType == GDB_SEG_PCT && r->hasColours) return 1;
  if (layerType == GDB_SEG_GCP && r->tiePoints) return 1;
  return -1;
}

int MPRPctIO(FILE* fp, int mode, int, uint8_t* table) {
  return IMPTrapHere([&] {
    MPRInfo_t* r = Known(fp, "file");
    if (mode == 0 && r->hasColours && table) std::memcpy(table, r->colours, 768);
  })
             ? 0
             : -1;
}

namespace {

struct TiePoints {
  std::vector<double> pixel, line, x, y;
};

double FieldNumber(GDBLayer_t* layer, int id, int field) {
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  if (!value) return 0;
  // The field type decides which member of the value is read. Other types, and a missing value,
  // count as 0, so in field 4 they mark a point as not in use.
  switch (GDBGetFieldType(layer, field)) {
    case GDB_FIELD_DOUBLE:
      return value->d;
    case GDB_FIELD_FLOAT:
      return value->f;
    case GDB_FIELD_INTEGER:
      return value->i;
    default:
      return 0;
  }
}

// The active points of a tie-point georeference, read as the point file
// it also is: map x and y in fields 0 and 1, line and pixel in 2 and 3, and
// field 4 true (2) for a point in use. A file that does not open gives
// none.
TiePoints ReadTiePoints(const std::string& path) {
  TiePoints points;
  if (path.empty()) return points;
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return points;
  if (GDBLayer_t* layer = GDBGetLayer(fp, 1); layer && GDBGetNumFields(layer) >= 5)
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
      if (FieldNumber(layer, id, 4) != 2) continue;
      points.x.push_back(FieldNumber(layer, id, 0));
      points.y.push_back(FieldNumber(layer, id, 1));
      points.line.push_back(std::trunc(FieldNumber(layer, id, 2)));
      points.pixel.push_back(std::trunc(FieldNumber(layer, id, 3)));
    }
  GDBClose(fp);
  return points;
}

}  // namespace

int MPRGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  return IMPTrapHere([&] {
    MPRInfo_t* r = Find(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (mode != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWiteToGCP_SEG_:Cannot write to GCP segment %d\n"), segment);
    // The points are read afresh from the georeference file on each call. `points` has to outlive
    // the CopyHeaderPoints call, which gets pointers into its vectors.
    TiePoints points = ReadTiePoints(r->georefPath);
    CopyHeaderPoints({static_cast<int>(points.pixel.size()), points.pixel.data(), points.line.data(), points.x.data(),
                      points.y.data(), r->projection.geosys},
                     count, rasterGeosys, groundGeosys, rasterElevationUnit, groundElevationUnit, ids, pixel, line,
                     rasterElevation, groundX, groundY, groundElevation);
  })
             ? 0
             : -1;
}

StringList MPRMetaDataIO(FILE* fp, int mode, int layerType, int, StringList list) {
  MPRInfo_t* r = Find(fp);
  if (!r) return nullptr;
  // The returned list must replace the caller's, because SetAuxEntry may hand back a different
  // one. Requests that do not apply get their list back unchanged.
  if (mode != 0 || layerType != 2) return list;
  char text[64];
  // Equal limits, including the two zeros of a file without MinMax, mean there is no range to
  // report.
  if (r->minimum != r->maximum) {
    std::snprintf(text, sizeof text, "%lf", r->minimum);
    list = SetAuxEntry(list, "SCALING_MIN", text);
    std::snprintf(text, sizeof text, "%lf", r->maximum);
    list = SetAuxEntry(list, "SCALING_MAX", text);
  }
  if (!r->classTable.empty()) {
    // The reference is allocated with malloc and so is released with free. If it is null, only the
    // layer entry is left out.
    char* ref = GDBBuildREF(1, fp2filename(r->data), r->classTable.c_str(), 116, 1);
    if (ref) {
      list = SetAuxEntry(list, "JOIN1_Layer", ref);
      std::free(ref);
    }
    list = SetAuxEntry(list, "Join1_ForeignKey", "ShapeId");
    list = SetAuxEntry(list, "Join1_Status", "activated");
  }
  return list;
}

void MPRRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(MPR_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->Test = MPRTestOpen;
    info->Open = MPROpen;
    info->Close = MPRClose;
    info->ByteChanIO = MPRByteChanIO;
    info->IntChanIO = MPRIntChanIO;
    info->RealChanIO = MPRRealChanIO;
    info->GetChanInfo = MPRGetChanInfo;
    info->ChanDescIO = MPRChanDescIO;
    info->ProjectionIO = MPRProjectionIO;
    info->SegNext = MPRSegNext;
    info->PctIO = MPRPctIO;
    info->GcpIO = MPRGcpIO;
    info->MetaDataIO = MPRMetaDataIO;
    std::strcpy(info->ShortName, "MPR");
    info->Description = "Ilwis Raster";
  });
}
