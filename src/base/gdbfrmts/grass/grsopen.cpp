// The GRASS driver's data sets: how a path below a mapset is recognised,
// cell headers read and written, imagery groups, colour tables, the
// georeferencing, segment and channel descriptions, create and close.
#include "base/gdbfrmts/grass/grass.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/grass/grassinternal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"

// Turns a path such as /db/user/cell/soils into a record on the gGRSFiles list and answers the
// driver's calls from that record. GRSOpen has OpenDataSet choose the layers or the vector map
// from the path, fill the record from the header files and define the handle to the raw engine,
// which then answers the size and type calls. Cell files are opened later, when a transfer or the
// close needs them. Entry points find the record by its handle and turn raised errors into a
// failure value. A changed georeferencing stays in the record until GRSClose rewrites the headers.
GRSInfo_t* gGRSFiles = nullptr;

// Promote moves the record to the head, so gGRSFiles is the answer. The row decoders in
// grscell.cpp depend on this side effect: they get no record and read the head of the list.
GRSInfo_t* GRSFind(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gGRSFiles) ? gGRSFiles : nullptr; }

// The mapset already ends in its separator, so "/db/user/", "cell" and "soils" give
// "/db/user/cell/soils".
std::string GRSElementPath(const char* element, const std::string& mapset, const std::string& name) {
  return mapset + element + "/" + name;
}

// Types other than 1 and 2, among them the driver's own type 5, count as four bytes.
int GRSCellSize(int dataType) { return dataType == 1 ? 1 : dataType == 2 ? 2 : 4; }

// (declared in grassinternal.h)
std::string GRSReadText(const std::string& path) {
  // Tested before the open, so that a missing file is reported as error 159 and not with the error
  // of the open.
  if (!DKCheck(path.c_str())) IMPErrChar(159, IMP_ERROR, "filename", path.c_str());
  FILE* fp = DKOpen(path.c_str(), 1, "r");
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  // Closes the file on a raised error too; the trap keeps a failing close from raising out of the
  // destructor.
  struct Closer {
    FILE* fp;
    ~Closer() {
      IMPTrapHere([&] { DKClose(fp); });
    }
  } closer{fp};
  const int64_t size = std::max<int64_t>(0, DKSize(path.c_str()));
  std::string text(static_cast<size_t>(size), '\0');
  const int64_t got = size > 0 ? DKRead(fp, text.data(), 0, size) : 0;
  // A short read cuts the text to the bytes that arrived, so no padding zeros reach the parsers.
  text.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
  return text;
}

// Empty lines are kept, since line positions matter in colour files, but a final line end adds no
// line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> GRSLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

void GRSWriteText(const std::string& path, const std::string& text) {
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  const int64_t put = text.empty() ? 0 : DKWrite(fp, text.data(), 0, static_cast<int64_t>(text.size()));
  // The close comes before the test so that the handle is released after a short write too, and a
  // failing close counts as a failed write.
  const bool closed = DKClose(fp) == 0;
  if (put != static_cast<int64_t>(text.size()) || !closed) IMPErrChar(339, IMP_ERROR, "filename", path.c_str());
}

namespace {

enum { kPctSegment = 171, kVectorSegment = 116 };

// A path cut at its last separator ("/" or "\"): the directory with its
// separator, and the name behind it.
struct SplitPath {
  std::string directory, name;
  // For "/db/user/cell/soils" the directory is "/db/user/cell/" and the name "soils"; Last() is
  // then "cell" and Parent() "/db/user/". A path without a separator has an empty directory.
  explicit SplitPath(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) {
      name = path;
    } else {
      directory = path.substr(0, cut + 1);
      name = path.substr(cut + 1);
    }
  }
  // The directory's last component and the directory without it.
  std::string Last() const {
    // The closing separator is taken off before the second cut; with it still there the name
    // behind it would be empty.
    return SplitPath(directory.empty() ? "" : directory.substr(0, directory.size() - 1)).name;
  }
  std::string Parent() const {
    return directory.empty() ? "" : SplitPath(directory.substr(0, directory.size() - 1)).directory;
  }
};

// The mapset path ends in a separator, so its own name is the last component of the directory:
// "/db/user/" gives "user", and an empty path gives "".
std::string MapsetName(const std::string& mapset) { return SplitPath(mapset).Last(); }

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// What one cell header says; `has…` tells which keys it holds.
struct CellHeader {
  // Zero is a valid value for several keys, so a value counts only together with its flag.
  double north = 0, south = 0, east = 0, west = 0, ewres = 0, nsres = 0;
  int projection = 0, zone = 0, rows = 0, cols = 0, format = 0, compressed = 0;
  bool hasNorth = false, hasSouth = false, hasEast = false, hasWest = false, hasProjection = false, hasZone = false;
  bool hasRows = false, hasCols = false, hasEwres = false, hasNsres = false, hasFormat = false, hasCompressed = false;
};

// Keys are compared without regard to case, and a later line replaces an earlier one with the same
// key. A value that does not start with a number is taken as 0, with its flag set.
CellHeader ParseCellHeader(const std::string& text) {
  CellHeader h;
  for (const std::string& line : GRSLines(text)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, colon));
    const char* value = line.c_str() + colon + 1;
    const double real = std::strtod(value, nullptr);
    const int whole = static_cast<int>(std::strtol(value, nullptr, 10));
    auto is = [&](const char* k) { return strcasecmp(key.c_str(), k) == 0; };
    if (is("north"))
      h.north = real, h.hasNorth = true;
    else if (is("south"))
      h.south = real, h.hasSouth = true;
    else if (is("east"))
      h.east = real, h.hasEast = true;
    else if (is("west"))
      h.west = real, h.hasWest = true;
    else if (is("proj"))
      h.projection = whole, h.hasProjection = true;
    else if (is("zone"))
      h.zone = whole, h.hasZone = true;
    else if (is("rows"))
      h.rows = whole, h.hasRows = true;
    else if (is("cols"))
      h.cols = whole, h.hasCols = true;
    else if (is("e-w resol"))
      h.ewres = real, h.hasEwres = true;
    else if (is("n-s resol"))
      h.nsres = real, h.hasNsres = true;
    else if (is("format"))
      h.format = whole, h.hasFormat = true;
    else if (is("compressed"))
      h.compressed = whole, h.hasCompressed = true;
    else
      Debug(" <discarding:%s> ", key.c_str());
  }
  return h;
}

// The reverse of the mapping in ReadLayerHeader, and the two must stay in step: types 1, 2 and 5
// become formats 0, 1 and 3, one less than the bytes of a cell.
int HeaderFormat(int dataType) { return dataType == 1 ? 0 : dataType == 2 ? 1 : 3; }

// The keys are those that ParseCellHeader looks for, so a header written here can be read back.
// The resolutions are derived from the edges, not passed in.
void GRSWriteCellHeader(const std::string& path, int columns, int rows, int dataType, int projection, int zone,
                        double west, double north, double east, double south, int compression) {
  std::string t;
  auto integer = [&](const char* key, int v) { t += std::string(MkName("%-12s%d", key, v)) + "\n"; };
  auto real = [&](const char* key, double v) { t += std::string(MkName("%-12s%f", key, v)) + "\n"; };
  integer("proj:", projection);
  integer("zone:", zone);
  real("north:", north);
  real("south:", south);
  real("west:", west);
  real("east:", east);
  // 100 columns from west 0 to east 3000 give 30.000000; a count of zero gives 0 instead of a
  // division by zero.
  real("e-w resol:", columns ? std::fabs((west - east) / columns) : 0.0);
  real("n-s resol:", rows ? std::fabs((north - south) / rows) : 0.0);
  integer("rows:", rows);
  integer("cols:", columns);
  integer("format:", HeaderFormat(dataType));
  integer("compressed:", compression);
  GRSWriteText(path, t);
}

// Reads a layer's header into the record; the first layer sets the size.
void ReadLayerHeader(GRSInfo_t* r, GRSLayer_t& layer, bool first, bool* sawFormat) {
  CellHeader h = ParseCellHeader(GRSReadText(GRSElementPath("cellhd", layer.mapset, layer.name)));
  // Without a column count the width follows from the edges, cut to whole cells: 1000 units at a
  // resolution of 30 give 33 columns. The rows below are found the same way.
  if (!h.hasCols && h.hasEwres && h.ewres != 0 && h.hasEast && h.hasWest)
    h.cols = static_cast<int>(std::fabs((h.east - h.west) / h.ewres)), h.hasCols = true;
  if (!h.hasRows && h.hasNsres && h.nsres != 0 && h.hasNorth && h.hasSouth)
    h.rows = static_cast<int>(std::fabs((h.north - h.south) / h.nsres)), h.hasRows = true;
  // A header without a format leaves the layer at its default type 1; a format other than 0, 1 or
  // 3 is error 22.
  if (h.hasFormat) {
    if (h.format == 0)
      layer.dataType = 1;
    else if (h.format == 1)
      layer.dataType = 2;
    else if (h.format == 3)
      layer.dataType = 5;
    else
      IMPErrInt(22, IMP_ERROR, "format", h.format, -1);
    r->fileType = layer.dataType;
    *sawFormat = true;
  }
  // The value -1 stays until GRSOpenCellLayer looks at the first three bytes of the cell file and
  // settles on 0 or 2.
  layer.compression = h.hasCompressed ? h.compressed : -1;
  // For the first layer the fallback is the record's default of 512; for later ones it is the
  // first layer's size, so a header without a size passes the comparison below.
  const int cols = h.hasCols ? h.cols : r->columns, rows = h.hasRows ? h.rows : r->rows;
  if (first) {
    r->columns = cols;
    r->rows = rows;
  } else if (cols != r->columns || rows != r->rows) {
    IMPErrChar(224, IMP_ERROR, "Layer", layer.name.c_str());
  }
  // The record has a single georeferencing for all layers, so in a group the last header that
  // holds a key decides its value.
  if (h.hasNorth) r->north = h.north;
  if (h.hasSouth) r->south = h.south;
  if (h.hasEast) r->east = h.east;
  if (h.hasWest) r->west = h.west;
  if (h.hasProjection) r->projection = h.projection;
  if (h.hasZone) r->zone = h.zone;
}

// The layers of an imagery group: each line of its "REF" file names a map
// and its mapset in the group's location; maps without a header are left
// out.
std::vector<GRSLayer_t> GroupLayers(const std::string& group) {
  std::vector<GRSLayer_t> layers;
  // The caller has made sure that the group path has a directory. For "/loc/user/group/g1" the
  // location comes out as "/loc/", and a line "soils other" then names the map soils in the mapset
  // "/loc/other/".
  const SplitPath at(group);
  // group path: <location>/<mapset>/group/<name>
  const std::string location = SplitPath(SplitPath(at.directory.substr(0, at.directory.size() - 1)).directory).Parent();
  const std::string ref = group + "/REF";
  // An empty list makes OpenDataSet return null without raising an error.
  if (!DKCheck(ref.c_str())) return layers;
  for (const std::string& line : GRSLines(GRSReadText(ref))) {
    const std::string text = Trimmed(line);
    const size_t gap = text.find_first_of(" \t");
    if (text.empty() || gap == std::string::npos) continue;
    GRSLayer_t layer;
    layer.name = text.substr(0, gap);
    layer.mapset = location + Trimmed(text.substr(gap)) + "/";
    if (DKCheck(GRSElementPath("cellhd", layer.mapset, layer.name).c_str())) layers.push_back(layer);
  }
  return layers;
}

bool SameElement(const std::string& element, const char* name) { return strcasecmp(element.c_str(), name) == 0; }

// The cell files a record holds open.
void ReleaseLayers(GRSInfo_t* r) {
  // Each close is trapped by itself, so that a failing one does not keep the other layers open.
  for (GRSLayer_t& layer : r->layers) IMPTrapHere([&] { GRSCloseCellLayer(r, layer); });
}

// A record being opened, handed out only when the open completes; the
// record is its own handle.
struct PendingRecord : FpRecordUnwind<GRSInfo_t> {
  explicit PendingRecord(const char* path)
      : FpRecordUnwind(&gGRSFiles, path, GRS_FORMAT, true, ReleaseLayers), r(record()) {}
  GRSInfo_t* r;
};

FILE* OpenDataSet(const char* path, const char* mode) {
  const std::string p = path;
  const SplitPath at(p);
  // Paths that do not have the driver's form return null without an error, before any record
  // exists; failures after that are raised.
  if (at.directory.empty() || at.name.empty()) return nullptr;
  const std::string element = at.Last();
  std::vector<GRSLayer_t> layers;
  // Either path opens the same layer, since only the mapset and the name are kept. A missing
  // header shows up later, as error 159 from ReadLayerHeader.
  if (SameElement(element, "cell") || SameElement(element, "cellhd")) {
    GRSLayer_t layer;
    layer.name = at.name;
    layer.mapset = at.Parent();
    layers.push_back(layer);
  } else if (SameElement(element, "group")) {
    layers = GroupLayers(p);
  }
  const bool vector =
      layers.empty() && (SameElement(element, "dig") || SameElement(element, "dig_ascii")) && DKCheck(path);
  if (layers.empty() && !vector) return nullptr;

  PendingRecord pending(path);
  GRSInfo_t* r = pending.r;
  const size_t n = std::strlen(mode);
  // The plus sign may stand second or third, as in "r+" and "rb+".
  r->update = (n > 1 && mode[1] == '+') || (n > 2 && mode[2] == '+');
  if (r->update) fpSETflag(r->handle, FPF_WRITE);
  if (vector) {
    GRSOpenVector(r, at.Parent(), at.name, SameElement(element, "dig"));
    // A vector map has no channels; the nominal 512 by 512 definition lets the raw engine's
    // functions in the driver table answer for this handle as well.
    if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
    GRSRegister();
    // Until Keep() is called, leaving this function unwinds the record and its open layers.
    return pending.Keep();
  }
  r->layers = layers;
  r->layerCount = static_cast<int32_t>(layers.size());
  bool sawFormat = false;
  r->fileType = 1;
  int lastType = 1;
  for (size_t k = 0; k < r->layers.size(); ++k) {
    ReadLayerHeader(r, r->layers[k], k == 0, &sawFormat);
    if (sawFormat) lastType = r->fileType;
  }
  // The data set reports one type, that of the last layer whose header gives a format, or 1 when
  // none does. Each layer is still opened with its own dataType.
  r->fileType = lastType;
  // Four-byte cells reach callers as 32-bit reals (GRSOpenWideLayer).
  if (RawDefine(r->handle, r->columns, r->rows, r->layerCount, r->fileType == 5 ? GDB_CHAN_32R : r->fileType,
                RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  GRSRegister();
  return pending.Keep();
}

// The error number is the caller's, because the entry points report a bad handle under different
// numbers.
GRSInfo_t* Known(FILE* fp, int number) {
  GRSInfo_t* r = GRSFind(fp);
  if (!r) IMPErrChar(number, IMP_ERROR, "fp", "");
  return r;
}

// Categories 0 to 255 of a colour file, in either of its two forms.
void ParseColours(const std::string& text, uint8_t* table) {
  const std::vector<std::string> lines = GRSLines(text);
  if (lines.empty()) return;
  // The table holds three planes of 256 bytes: category 5 has its red at 5, its green at 261 and
  // its blue at 517. Categories the file does not name keep what the caller put there.
  auto set = [&](int c, int red, int green, int blue) {
    table[c] = static_cast<uint8_t>(red);
    table[256 + c] = static_cast<uint8_t>(green);
    table[512 + c] = static_cast<uint8_t>(blue);
  };
  if (!lines[0].empty() && lines[0][0] == '#') {
    // The position gives the category: the line after the heading is category 0, and lines beyond
    // 256 are ignored. A line with fewer than three numbers becomes a grey of its first one.
    for (size_t k = 1; k < lines.size() && k <= 256; ++k) {
      int v[3];
      const int got = std::sscanf(lines[k].c_str(), "%d %d %d", &v[0], &v[1], &v[2]);
      if (got == 3)
        set(static_cast<int>(k - 1), v[0], v[1], v[2]);
      else if (got >= 1)
        set(static_cast<int>(k - 1), v[0], v[0], v[0]);
    }
    return;
  }
  if (lines[0].empty() || lines[0][0] != '%') return;
  // A line holds one point, or two points that span a ramp; where lines overlap, the later one
  // wins.
  for (size_t k = 1; k < lines.size(); ++k) {
    const char* s = lines[k].c_str();
    auto blanks = [&] {
      while (*s == ' ' || *s == '\t') ++s;
    };
    // The position moves on only when digits were read, so a failed attempt leaves it in place.
    auto number = [&](long* v) {
      blanks();
      char* end = nullptr;
      *v = std::strtol(s, &end, 10);
      if (end == s) return false;
      s = end;
      return true;
    };
    auto colon = [&] {
      blanks();
      if (*s != ':') return false;
      ++s;
      return true;
    };
    // A category and its colour: one value for a grey or three.
    auto point = [&](long* cat, long rgb[3]) {
      if (!number(cat) || !colon() || !number(&rgb[0])) return false;
      rgb[1] = rgb[2] = rgb[0];
      // A grey point is known only by trying for two more values. In "5:100 10:200" no colon
      // follows the 100, so the position returns here, the point becomes grey 100, and "10:200" is
      // left for the second point.
      const char* keep = s;
      if (colon() && number(&rgb[1]) && colon() && number(&rgb[2])) return true;
      s = keep;
      rgb[1] = rgb[2] = rgb[0];
      return true;
    };
    long c1 = 0, c2 = 0, a[3], b[3];
    if (!point(&c1, a)) continue;
    // With a single point the ramp shrinks to one category.
    if (!point(&c2, b)) c2 = c1, std::copy(a, a + 3, b);
    // Keeps the writes inside the 256 entries of each plane. The ramp then ends at the bounded
    // category: "0:0 510:200" reaches 200 at 255.
    c1 = std::clamp(c1, 0L, 255L);
    c2 = std::clamp(c2, 0L, 255L);
    const long step = c2 >= c1 ? 1 : -1;
    // The end is tested after the entry is set, so both ends are included and a ramp may also run
    // downwards.
    for (long c = c1;; c += step) {
      // In "0:0 4:200" category 1 has x = 0.25 and gets 50. Equal ends take 1.0, which avoids a
      // division by zero.
      const double x = c1 == c2 ? 1.0 : static_cast<double>(c - c1) / static_cast<double>(c2 - c1);
      int v[3];
      for (int i = 0; i < 3; ++i)
        v[i] = static_cast<int>((1 - x) * static_cast<double>(a[i]) + x * static_cast<double>(b[i]));
      set(static_cast<int>(c), v[0], v[1], v[2]);
      if (c == c2) break;
    }
  }
}

std::string ColourPath(const GRSLayer_t& layer) { return GRSElementPath("colr", layer.mapset, layer.name); }

// Layers count from 1. A vector data set has none, so every layer number is refused there; the
// caller supplies the error number and argument name.
void CheckLayer(const GRSInfo_t* r, int layer, int number, const char* name) {
  if (layer < 1 || layer > r->layerCount) IMPErrInt(number, IMP_ERROR, name, layer, -1);
}

}  // namespace

FILE* GRSOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenDataSet(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int GRSClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    GRSInfo_t* r = Known(fp, 177);
    // Taken off the list first, so that a failure in a later step cannot leave a half-closed
    // record to be found.
    UnlinkRecord(&gGRSFiles, r);
    struct Release {
      GRSInfo_t* r;
      ~Release() {
        // Read before the delete, because the handle is a member of the record. The destructor
        // frees both whether or not a step below fails.
        FILE* handle = r->handle;
        delete r;
        fpDealloc(handle);
      }
    } release{r};
    IMPFirstFailure steps;
    steps.Run([&] { RawClose(fp); });
    if (r->georefChanged)
      for (GRSLayer_t& layer : r->layers)
        steps.Run([&] {
          // The compression is the file's, so that a rewritten header
          // still tells how to read the cells.
          if (layer.compression < 0) GRSOpenCellLayer(r, static_cast<int>(&layer - r->layers.data()) + 1);
          const std::string header = GRSElementPath("cellhd", layer.mapset, layer.name);
          DKDelete(header.c_str());
          GRSWriteCellHeader(header, r->columns, r->rows, layer.dataType, r->projection, r->zone, r->west, r->north,
                             r->east, r->south, std::max(layer.compression, 0));
        });
    steps.Run([&] { GRSCloseVector(r); });
    for (GRSLayer_t& layer : r->layers) steps.Run([&] { GRSCloseCellLayer(r, layer); });
    // Reports a failure only after all the steps have had their turn; the result stays -1 in that
    // case.
    steps.Raise();
    result = 0;
  });
  return result;
}

FILE* GRSCreateCell(const char* path, int columns, int rows, int dataType, int projection, int zone, double west,
                    double north, double east, double south) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    const SplitPath at(path ? path : "");
    const std::string element = at.Last();
    if (at.name.empty() || !(SameElement(element, "cell") || SameElement(element, "cellhd")))
      IMPError(11, IMP_ERROR, NLSLookup("@IncompleteLayerSpec_FLN_:Incomplete layer specification:%s\n"),
               path ? path : "");
    // Only cells of one or two bytes are written as the header describes them.
    if (dataType != 1 && dataType != 2) IMPErrInt(22, IMP_ERROR, "dataType", dataType, -1);
    if (columns < 1 || rows < 1) IMPErrInt(11, IMP_ERROR, "pixels", std::min(columns, rows), -1);
    const std::string mapset = at.Parent();
    const std::string header = GRSElementPath("cellhd", mapset, at.name),
                      cell = GRSElementPath("cell", mapset, at.name);
    // Both files are tested before either is written, so an existing map is left as it was.
    if (DKCheck(header.c_str())) IMPErrChar(2, IMP_ERROR, "filename", header.c_str());
    if (DKCheck(cell.c_str())) IMPErrChar(2, IMP_ERROR, "filename", cell.c_str());
    GRSWriteCellHeader(header, columns, rows, dataType, projection, zone, west, north, east, south, 0);
    // The cell file starts empty. Closing a cell handle opened for update extends it to its full
    // size: 100 columns by 50 rows of two bytes make 10000 bytes.
    GRSWriteText(cell, "");
    fp = GRSOpen(cell.c_str(), "r+");
  });
  return fp;
}

FILE* GRSCreate(const char* path, int columns, int rows, int channels, int dataType, const char*) {
  if (channels == 0) return GRSCreateVecFile(path);
  // The default edges give cells of one unit with north up: west 0, north at the row count, east
  // at the column count, south 0. Projection 99 is read back as "METRE".
  return GRSCreateCell(path, columns, rows, dataType, 99, 0, 0.0, rows, columns, 0.0);
}

int GRSGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  int kind = -1;
  IMPTrapHere([&] {
    if (!fpValidate(fp)) IMPErrChar(12, IMP_ERROR, "fp", "");
    GRSInfo_t* r = Known(fp, 12);
    char canonical[64] = {};
    if (func == 0) {
      const char* text = r->projection == 1   ? MkName("UTM %d", r->zone)
                         : r->projection == 2 ? MkName("SPCS %d", r->zone)
                         : r->projection == 3 ? "LONG/LAT"
                                              : "METRE";
      kind = DecodeGeosys(text, canonical);
      // The canonical text can fill 64 bytes, so the caller's buffer needs that much room.
      std::strcpy(units, canonical);
      *upperLeftX = r->west;
      *upperLeftY = r->north;
      *pixelWidth = (r->east - r->west) / r->columns;
      *pixelHeight = (r->south - r->north) / r->rows;
    } else if (func == 1) {
      kind = DecodeGeosys(units, canonical);
      r->west = *upperLeftX;
      r->north = *upperLeftY;
      // The far edges follow from the cell size: 100 columns of 30 from west 500000 end at 503000.
      // With north up the height is negative, which puts south below north.
      r->east = r->columns * *pixelWidth + r->west;
      r->south = r->rows * *pixelHeight + r->north;
      // These two kinds carry a zone, which is scanned from behind the first four characters of
      // the canonical text. They must match the projection codes that the reading branch turns
      // back into text.
      if (kind == 2 || kind == 37) {
        r->projection = kind == 2 ? 1 : 2;
        r->zone = ScanInt(canonical + 4, 12);
      } else {
        r->projection = kind == 3 ? 3 : 99;
        r->zone = 0;
      }
      // Nothing reaches the disk here; GRSClose writes the values to the header of every layer.
      r->georefChanged = true;
    } else {
      IMPErrInt(43, IMP_ERROR, "func", func, -1);
    }
  });
  return kind;
}

int GRSChanDescIO(FILE* fp, int func, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    GRSInfo_t* r = Known(fp, 11);
    CheckLayer(r, channel, 21, "channel");
    if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
    // Only reading gives a text and the result 1; a write is accepted, stores nothing and returns
    // 0.
    if (func == 0) {
      const GRSLayer_t& layer = r->layers[static_cast<size_t>(channel - 1)];
      std::strcpy(text, MkName("Mapset:%s   Cell:%s", MapsetName(layer.mapset).c_str(), layer.name.c_str()));
      result = 1;
    }
  });
  return result;
}

int GRSPctIO(FILE* fp, int func, int layer, uint8_t* table) {
  return IMPTrapHere([&] {
    GRSInfo_t* r = Known(fp, 46);
    CheckLayer(r, layer, 20, "segnum");
    const GRSLayer_t& l = r->layers[static_cast<size_t>(layer - 1)];
    const std::string path = ColourPath(l);
    if (func == 0) {
      // Cleared first, since a colour file need not name every category.
      std::memset(table, 0, 768);
      if (!DKCheck(path.c_str())) IMPErrInt(20, IMP_ERROR, "segnum", layer, -1);
      ParseColours(GRSReadText(path), table);
    } else if (func == 1) {
      // The leading "%" makes ParseColours read the file as points. Each category gets a line of
      // its own, such as "12:255:0:0", so nothing is interpolated on reading back.
      std::string t = "% 0 255\n";
      for (int c = 0; c < 256; ++c) t += MkName("%d:%d:%d:%d\n", c, table[c], table[256 + c], table[512 + c]);
      GRSWriteText(path, t);
      // Makes the next GRSSegNext look at the disk again and find a colour file that was just
      // created.
      r->coloursKnown = false;
    } else {
      IMPErrInt(43, IMP_ERROR, "func", func, -1);
    }
  })
             ? 1
             : 0;
}

int GRSSegNext(FILE* fp, int layerType, int after) {
  int next = -1;
  IMPTrapHere([&] {
    GRSInfo_t* r = Known(fp, 11);
    if (layerType == kPctSegment) {
      // The colour files are looked for once and the answers kept in the layers, so that stepping
      // through the segments does not go to the disk each time.
      if (!r->coloursKnown) {
        for (GRSLayer_t& layer : r->layers) layer.hasColours = DKCheck(ColourPath(layer).c_str());
        r->coloursKnown = true;
      }
      // A colour table's segment number is its layer's number. With `after` at 2 the search starts
      // at 3; zero or less starts at 1, and -1 means that no further layer has colours.
      for (int k = std::max(after, 0) + 1; k <= r->layerCount; ++k)
        if (r->layers[static_cast<size_t>(k - 1)].hasColours) {
          next = k;
          return;
        }
    } else if (layerType == kVectorSegment) {
      // Vector segments are numbered without gaps: of three, 1 is followed by 2, and 3 by -1.
      next = after >= r->vector.segmentCount ? -1 : std::max(after, 0) + 1;
    }
  });
  return next;
}

int GRSSegDescIO(FILE* fp, int func, int layerType, int segment, char* text) {
  return IMPTrapHere([&] {
    GRSInfo_t* r = Known(fp, 11);
    // Descriptions cannot be changed: a call other than a read leaves the text alone and still
    // returns 1.
    if (func != 0) return;
    if (layerType == kPctSegment) {
      CheckLayer(r, segment, 23, "segnum(PCT)");
      const GRSLayer_t& l = r->layers[static_cast<size_t>(segment - 1)];
      std::strcpy(text, MkName("PCT for Mapset:%s Cell:%s", MapsetName(l.mapset).c_str(), l.name.c_str()));
    } else if (layerType == kVectorSegment) {
      if (segment < 1 || segment > r->vector.segmentCount) IMPErrInt(23, IMP_ERROR, "segnum(VEC)", segment, -1);
      const std::string mapset = MapsetName(r->vector.mapset);
      std::strcpy(text, mapset.empty() ? "Mapset: <unknown> Layer: <unknown>"
                                       : MkName("Mapset:%s   Layer:%s", mapset.c_str(), r->vector.name.c_str()));
    } else {
      std::strcpy(text, MkName("Segment %d of type %d", segment, layerType));
    }
  })
             ? 1
             : 0;
}

// OpenDataSet calls this after each successful open, so it must stay harmless when repeated; it
// only sets the same entries again. The entries with Raw functions work on this driver's handles
// because the open defined them to the raw engine.
void GRSRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(GRS_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->MetaDataIO = RawMetaDataIO;
    info->Open = GRSOpen;
    info->Close = GRSClose;
    info->Create = GRSCreate;
    info->GeorefIO = GRSGeorefIO;
    info->ChanDescIO = GRSChanDescIO;
    info->ByteChanIO = GRSByteChanIO;
    info->IntChanIO = GRSIntChanIO;
    info->GetChanInfo = GRSGetChanInfo;
    info->PctIO = GRSPctIO;
    info->VectorInfo = GRSVectorInfo;
    info->VectorIO = GRSVectorIO;
    info->SegNext = GRSSegNext;
    info->SegDescIO = GRSSegDescIO;
    std::strcpy(info->ShortName, "GRS");
    info->Description = "GRASS";
  });
}
