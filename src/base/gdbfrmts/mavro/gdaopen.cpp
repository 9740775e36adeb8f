// The map driver: probing for a map's header file, opening the map through
// the file library, its georeferencing from the projection group, the
// channel grid over its raster covers, colour tables as pseudo-colour
// tables, lookup tables, segment enumeration and closing.
#include "base/gdbfrmts/mavro/gdaopen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/mavro/gdaclut.h"
#include "base/gdbfrmts/mavro/gdacover.h"
#include "base/gdbfrmts/mavro/gdadriver.h"
#include "base/gdbfrmts/mavro/gdaraster.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "base/gdbfrmts/mavro/gdatable.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/xom/omxcolor.h"

namespace {

// The records of the maps now open: OpenMap adds one, GDAClose unlinks it, and the calls in
// between find theirs by the FILE pointer.
GDAFileInfo* gFiles = nullptr;

// Promote gets the address of the list head, and on success the wanted record is the head itself,
// which is why gFiles is returned. A lookup can therefore reorder the list.
GDAFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// For callers that cannot go on without a record: an unknown pointer raises error 177, which
// unwinds to the nearest trap, so ReadChannelLine uses the result unchecked.
GDAFileInfo* Known(const void* fp) {
  GDAFileInfo* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  return r;
}

// One earth model and the datum number a map stores for it. The pairs are not one to one: 204
// stands under D001 and E005, so E005 is stored as 204 and comes back as D001.
struct Datum {
  const char* model;
  int number;
};

// Searched in this order: a datum number under two earth models reads as
// the first.
const Datum kDatums[] = {
    {"D-01", 2},   {"D-02", 3},   {"D-04", 3},   {"D-03", 1},   {"D122", 4},   {"D000", 205}, {"D001", 204},
    {"D002", 24},  {"D003", 36},  {"D004", 37},  {"D005", 38},  {"D006", 39},  {"D007", 40},  {"D008", 41},
    {"D009", 42},  {"D010", 43},  {"D011", 44},  {"D012", 45},  {"D013", 46},  {"D014", 47},  {"D015", 48},
    {"D016", 49},  {"D017", 50},  {"D018", 51},  {"D019", 52},  {"D020", 53},  {"D021", 54},  {"D022", 55},
    {"D023", 56},  {"D024", 21},  {"D025", 57},  {"D026", 58},  {"D027", 59},  {"D028", 60},  {"D029", 61},
    {"D030", 7},   {"D031", 62},  {"D032", 63},  {"D033", 64},  {"D034", 65},  {"D035", 66},  {"D036", 67},
    {"D037", 68},  {"D038", 69},  {"D039", 19},  {"D040", 11},  {"D041", 70},  {"D042", 71},  {"D043", 72},
    {"D044", 73},  {"D045", 74},  {"D046", 75},  {"D047", 76},  {"D048", 77},  {"D049", 78},  {"D053", 79},
    {"D054", 80},  {"D055", 81},  {"D056", 82},  {"D057", 83},  {"D058", 84},  {"D059", 85},  {"D060", 86},
    {"D061", 87},  {"D062", 90},  {"D063", 91},  {"D064", 92},  {"D065", 93},  {"D066", 35},  {"D067", 94},
    {"D068", 20},  {"D069", 95},  {"D070", 96},  {"D071", 97},  {"D072", 98},  {"D073", 99},  {"D074", 100},
    {"D075", 103}, {"D076", 104}, {"D077", 101}, {"D078", 102}, {"D079", 105}, {"D080", 106}, {"D081", 107},
    {"D082", 14},  {"D083", 108}, {"D084", 109}, {"D085", 110}, {"D086", 111}, {"D087", 112}, {"D088", 113},
    {"D089", 114}, {"D090", 115}, {"D091", 116}, {"D092", 117}, {"D093", 118}, {"D094", 119}, {"D095", 120},
    {"D096", 121}, {"D097", 122}, {"D098", 123}, {"D099", 124}, {"D100", 125}, {"D101", 126}, {"D102", 127},
    {"D103", 128}, {"D108", 142}, {"D109", 143}, {"D110", 129}, {"D111", 130}, {"D112", 131}, {"D113", 132},
    {"D114", 133}, {"D115", 134}, {"D116", 135}, {"D117", 136}, {"D118", 137}, {"D119", 138}, {"D120", 139},
    {"D121", 144}, {"D123", 145}, {"D124", 146}, {"D125", 147}, {"D126", 148}, {"D127", 10},  {"D128", 8},
    {"D129", 9},   {"D130", 149}, {"D132", 150}, {"D133", 151}, {"D134", 152}, {"D135", 153}, {"D136", 154},
    {"D137", 155}, {"D138", 156}, {"D139", 157}, {"D140", 158}, {"D142", 159}, {"D143", 160}, {"D144", 161},
    {"D145", 162}, {"D146", 163}, {"D147", 164}, {"D148", 165}, {"D149", 166}, {"D150", 167}, {"D151", 168},
    {"D152", 169}, {"D153", 170}, {"D154", 171}, {"D155", 172}, {"D156", 173}, {"D157", 174}, {"D158", 175},
    {"D159", 176}, {"D160", 177}, {"D161", 178}, {"D163", 179}, {"D164", 180}, {"D165", 181}, {"D166", 182},
    {"D167", 183}, {"D168", 184}, {"D169", 185}, {"D170", 186}, {"D171", 187}, {"D172", 188}, {"D173", 189},
    {"D174", 190}, {"D176", 191}, {"D177", 34},  {"D178", 6},   {"D179", 192}, {"D180", 193}, {"D181", 194},
    {"D182", 195}, {"D183", 196}, {"D184", 197}, {"D185", 18},  {"D186", 198}, {"D187", 200}, {"D188", 201},
    {"E000", 202}, {"E001", 203}, {"E002", 207}, {"E004", 206}, {"E005", 204}, {"E006", 213}, {"E007", 223},
    {"E008", 222}, {"E009", 209}, {"E010", 218}, {"E011", 219}, {"E012", 205}, {"E013", 211}, {"E014", 208},
    {"E015", 220}, {"E016", 210}, {"E017", 226}, {"E018", 212}, {"E019", 234}, {"E900", 221}, {"E901", 217},
    {"E902", 215}, {"E903", 216}, {"E904", 227}, {"E905", 225}, {"E906", 224},
};
static_assert(sizeof kDatums / sizeof kDatums[0] == 208, "the datum table has 208 entries");

// Projection codes and their keywords; parameters 3 and 4 as the code
// uses them: 'k' a scale factor, 'p' two standard parallels, 'h' a height.
struct Projection {
  int code;
  const char* keyword;
  char parameters;
};
// Codes without a row here, such as 0, 2 and 20, are read as METER, and a keyword without a row is
// stored as code 0.
const Projection kProjections[] = {
    {1, "UTM", 'k'}, {3, "ACEA", 'p'}, {4, "LCC", 'p'}, {5, "MER", 0},     {6, "PS", 0},
    {7, "PC", 0},    {8, "EC", 'p'},   {9, "TM", 'k'},  {10, "SG", 0},     {11, "LAEA", 0},
    {12, "AE", 0},   {13, "GNO", 0},   {14, "OG", 0},   {15, "GVNP", 'h'}, {16, "SIN", 0},
    {17, "ER", 0},   {18, "MC", 0},    {19, "VDG", 0},  {21, "SPCS", 0},   {22, "OM", 0},
};

const double kMas = 3600000.0;  // milli-arc-seconds per degree

// Sets the system string and parameters from the projection group.
void ReadProjection(const GdaMapProjection& g, const char* model, ProjInfo_t* p) {
  const Projection* found = nullptr;
  for (const Projection& e : kProjections)
    if (e.code == g.projection) found = &e;
  char text[64];
  if (!found) {
    std::snprintf(text, sizeof text, "METER");
  } else if (found->code == 1) {
    // A false northing of exactly 10000000 marks the southern half, so zone 33 becomes "UTM -33"
    // in the system string, while gctp_zone keeps the plain 33.
    const int zone = g.falseNorthing == 10000000 ? -g.zone : g.zone;
    std::snprintf(text, sizeof text, "UTM %d %s", zone, model);
    p->gctp_zone = g.zone;
  } else if (found->code == 21) {
    std::snprintf(text, sizeof text, "SPCS %d %s", g.zone, model);
  } else {
    std::snprintf(text, sizeof text, "%s %s", found->keyword, model);
  }
  std::snprintf(p->geosys, sizeof p->geosys, "%.16s", text);
  p->parms[5] = g.refLatitude / kMas;
  p->parms[4] = g.refLongitude / kMas;
  p->parms[6] = g.falseEasting;
  p->parms[7] = g.falseNorthing;
  // The factor is stored in billionths: 999600000 becomes 0.9996.
  if (found && found->parameters == 'k') p->parms[8] = g.parameter[0] * 0.000000001;
  if (found && found->parameters == 'p') {
    p->parms[2] = g.parameter[0] / kMas;
    p->parms[3] = g.parameter[1] / kMas;
  }
  if (found && found->parameters == 'h') p->parms[2] = g.parameter[0];
  DecodeGeosys(p->geosys, p->geosys);
  p->flags |= 1;
}

// The value of a stored cover value as the channel shows it.
template <typename T>
void PutValue(const GDACoverInfo& c, const uint8_t* line, int at, void* out, int i) {
  // Three views of the one output buffer. The one used has to match the type ChannelType gives for
  // the cover: a four-byte cover with maximum 70000 goes out as floats, one with maximum 200 as
  // bytes.
  float* real = static_cast<float*>(out);
  uint8_t* byte = static_cast<uint8_t*>(out);
  uint16_t* word = static_cast<uint16_t*>(out);
  T v;
  std::memcpy(&v, line + sizeof(T) * static_cast<size_t>(at), sizeof v);
  if (c.isReal) {
    real[i] = static_cast<float>(v);
  } else if (c.valueSize == 1) {
    byte[i] = static_cast<uint8_t>(v);
  } else if (c.valueSize == 2) {
    if (c.maximum >= 256)
      word[i] = static_cast<uint16_t>(v);
    else
      byte[i] = static_cast<uint8_t>(v);
  } else if (c.maximum < 256) {
    byte[i] = static_cast<uint8_t>(v);
  } else if (c.maximum > 65535) {
    real[i] = static_cast<float>(v);
  } else {
    word[i] = static_cast<uint16_t>(v);
  }
}

// Type 4 is a float, 3 an unsigned 16-bit word and 1 a byte; integers too large for a word also go
// out as floats. Change these thresholds together with those in PutValue, or samples land at the
// wrong width.
int ChannelType(const GDACoverInfo& c) {
  if (c.isReal) return 4;
  if (c.maximum < 256) return 1;
  if (c.maximum < 65536) return 3;
  return 4;
}

// index is the cover's position in r->covers, one less than the channel number. The cover's
// accessor is opened when its first line is asked for and then kept until ReleaseRecord.
int ReadChannelLine(FILE* fp, intptr_t index, int row, int count, void* buffer) {
  GDAFileInfo* r = Known(fp);
  const size_t i = static_cast<size_t>(index);
  if (i >= r->covers.size()) return 0;
  const GDACoverInfo& c = r->covers[i];
  if (!r->accessors[i] && gdaOpenRasterAccessor(r->map, c.kind, c.number, &r->accessors[i]))
    IMPError(23, IMP_ERROR, "%s", "MAVRO cover cannot be read");
  // Stored lines run from the bottom of the map upwards, from 1.
  const int stored = static_cast<int>(c.lines - static_cast<double>(c.lines) * row / r->lines);
  std::vector<uint8_t> line(static_cast<size_t>(c.decodedLength) + 8);
  if (stored < 1 || stored > c.lines ||
      gdaReadRasterLines(r->accessors[i], stored, 1, line.data(), static_cast<int64_t>(line.size())))
    return 0;
  // An integer stepper finds the cover cell for each grid column without rounding drift. A cover 2
  // cells wide on a grid of 4 columns gives cells 0, 0, 1, 1: counter runs 2, 4, then 6, which
  // exceeds 4, so at moves on and counter falls back to 2.
  int64_t counter = c.pixels;
  int at = 0;
  for (int x = 0; x < count && at < c.pixels; ++x) {
    if (c.isReal)
      PutValue<double>(c, line.data(), at, buffer, x);
    else if (c.valueSize == 1)
      PutValue<uint8_t>(c, line.data(), at, buffer, x);
    else if (c.valueSize == 2)
      PutValue<int16_t>(c, line.data(), at, buffer, x);
    else
      PutValue<int32_t>(c, line.data(), at, buffer, x);
    counter += c.pixels;
    // A loop, since a cover wider than the grid may skip several cells for one column: with 8
    // cells on 4 columns the cells read are 0, 3, 5 and 7.
    while (counter > r->pixels) {
      ++at;
      counter -= r->pixels;
    }
  }
  return 1;
}

// Stores one grid row of a channel added over a new cover: the row's
// values go nearest-neighbour onto the cover's line.
int WriteChannelLine(FILE* fp, intptr_t index, int row, int count, void* buffer) {
  // An unknown file, or a cover without an open accessor, is reported as a failed write instead of
  // being raised. Only GDAChanAdd installs this function, and it stores an open accessor with each
  // new cover.
  GDAFileInfo* r = Find(fp);
  const size_t i = static_cast<size_t>(index);
  if (!r || i >= r->covers.size() || !r->accessors[i] || r->lines <= 0) return 0;
  const GDACoverInfo& c = r->covers[i];
  // The vector starts zeroed, so cells that no grid column reaches are stored as 0. Where several
  // columns fall on one cell, the last one stays.
  std::vector<uint8_t> line(static_cast<size_t>(c.decodedLength));
  int64_t counter = c.pixels;
  int at = 0;
  for (int x = 0; x < count && at < c.pixels; ++x) {
    if (c.isReal) {
      float v = 0;
      std::memcpy(&v, static_cast<const uint8_t*>(buffer) + 4 * x, 4);
      const double d = v;
      std::memcpy(line.data() + 8 * at, &d, 8);
    } else if (c.valueSize == 1) {
      line[static_cast<size_t>(at)] = static_cast<const uint8_t*>(buffer)[x];
    } else if (c.valueSize == 2) {
      std::memcpy(line.data() + 2 * at, static_cast<const uint8_t*>(buffer) + 2 * x, 2);
    } else {
      float v = 0;
      std::memcpy(&v, static_cast<const uint8_t*>(buffer) + 4 * x, 4);
      // 2147483520 is the largest float below 2 to the 31st. Converting a NaN, an infinity or a
      // value past the integer range is undefined in C++, so those are stored as 0. Otherwise the
      // fraction is cut off: 7.9 gives 7.
      const int32_t n = std::isfinite(v) && std::fabs(v) < 2147483520.0f ? static_cast<int32_t>(v) : 0;
      std::memcpy(line.data() + 4 * at, &n, 4);
    }
    counter += c.pixels;
    if (counter > r->pixels) {
      ++at;
      counter -= r->pixels;
    }
  }
  const int stored = static_cast<int>(c.lines - static_cast<double>(c.lines) * row / r->lines);
  // A row that cannot be kept is a failed write, not a silent loss.
  if (stored < 1 || stored > c.lines ||
      gdaWriteRasterLines(r->accessors[i], static_cast<int16_t>(stored), 1, line.data())) {
    gdaClearError();
    return 0;
  }
  return 1;
}

// Runs from GDAClose and for an open that fails halfway. The order matters: covers and tables are
// still being stored into the map, so gdaMapClose comes last. Each table is made under its own
// trap, so that one failure does not keep the rest from being released.
void ReleaseRecord(GDAFileInfo* r) {
  // Closing a new cover's accessor stores the cover.
  for (RasterAccessor*& a : r->accessors) gdaCloseRasterAccessor(&a);
  // Layers made on a writable map get their attribute tables now.
  if (r->map && (r->map->flags & GDA_FILE_WRITE))
    for (GDBLayer_t* layer : r->layers) IMPTrapHere([&] { GDACreateTableIn(r, layer); });
  GDAFreeLayers(r);
  if (r->map) gdaMapClose(r->map);
  r->map = nullptr;
}

FILE* OpenMap(const char* path, const char* mode, bool writable) {
  std::string base = path;
  if (base.size() > 4 && base[base.size() - 4] == '.') base.resize(base.size() - 4);
  if (!writable && (!mode || std::strcmp(mode, "r") != 0))
    IMPError(43, IMP_ERROR, "%s", NLSLookup("@MAVROFileNotBeAccessedWrite:MAVRO file may not be accessed for write."));
  MapRecord* map = nullptr;
  if (gdaMapOpen(base.c_str(), writable ? GDA_FILE_READ | GDA_FILE_WRITE : GDA_FILE_READ, &map))
    IMPError(11, IMP_ERROR, NLSLookup("@FailedToOpenMAVROMap_EXP_:Failed to open MAVRO Map %s.\n"), base.c_str());
  // From here the map belongs to the record: an error raised before Keep runs ReleaseRecord, which
  // closes the map.
  FpRecordUnwind<GDAFileInfo> unwind(&gFiles, path, GDA_FORMAT, false, ReleaseRecord);
  GDAFileInfo* r = unwind.record();
  r->map = map;
  if (writable) fpSETflag(r->handle, FPF_WRITE);
  GdaMapExtents box{};
  GdaMapUnits units{};
  GdaMapProjection group{};
  gdaMapGetGroup(map, 1, &box);
  gdaMapGetGroup(map, 2, &units);
  gdaMapGetGroup(map, 4, &group);
  InitProjInfo(&r->projection, 0);
  // sizeA counts thousandths: 2500 gives a scale of 2.5, and a stored coordinate of 5000 becomes
  // 2000. The negated test below replaces zero and negative sizes by 1, since the scale is used as
  // a divisor.
  r->scale = units.sizeA * 0.001;
  if (!(r->scale > 0)) r->scale = 1;
  const double s = r->scale;
  // A box is stored as left, bottom, right, top. height is bottom minus top, so it is negative
  // when the top is the larger value, and pixel_y with it: from 1000 down to 0 over 500 lines
  // gives -2.
  double ulx = box.rasterExtent[0] / s, uly = box.rasterExtent[3] / s;
  double width = (box.rasterExtent[2] - box.rasterExtent[0]) / s;
  double height = (box.rasterExtent[1] - box.rasterExtent[3]) / s;
  ReadProjection(group, GDADatumModel(group.datum), &r->projection);
  r->extents[0] = box.vectorExtent[0] / s;
  r->extents[1] = box.vectorExtent[1] / s;
  r->extents[3] = box.vectorExtent[2] / s;
  r->extents[4] = box.vectorExtent[3] / s;
  // Datum 3 belongs to both D-02 and D-04, and GDADatumModel returns the first. The upper right
  // corner of the map decides: north of 50 degrees latitude the "2" is changed to "4". If the
  // transformation fails, D-02 stays. Both models are stored as 3 again.
  if (group.datum == 3) {
    ProjInfo_t ll;
    InitProjInfo(&ll, 0);
    std::strcpy(ll.geosys, "LONG D-02");
    ll.flags |= 1;
    double lon = 0, lat = 0;
    if (GCTPTransform(&r->projection, r->extents[3], r->extents[4], &ll, &lon, &lat) == 1 && lat > 50) {
      if (char* d = std::strstr(r->projection.geosys, "D-02")) {
        d[3] = '4';
        DecodeGeosys(r->projection.geosys, r->projection.geosys);
      }
    }
  }
  // Channels are numbered in this order, by kind and then as the iterator gives them, so a channel
  // number is not the cover's own number. A cover whose description cannot be read gets no
  // channel.
  for (int kind = 1; kind <= 3; ++kind) {
    for (ObjectIter it = gdaIterCover(map, kind); !gdaIterDone(&it); gdaIterNext(&it)) {
      GDACoverInfo c;
      if (gdaCoverInfo(map, kind, gdaIterCurrent(&it), &c)) continue;
      r->covers.push_back(c);
      // The grid takes a cover's size only when that is larger both ways: after 100 by 100, a
      // cover of 200 by 50 changes nothing. ReadChannelLine resamples covers of other sizes.
      if (c.pixels > r->pixels && c.lines > r->lines) {
        r->pixels = c.pixels;
        r->lines = c.lines;
      }
    }
  }
  gdaClearError();
  // A map without covers still needs a size and a georeferencing: a grid of 512 by 512 is laid
  // over the vector extent, and the file gets no channels.
  if (r->covers.empty()) {
    r->pixels = r->lines = 512;
    ulx = r->extents[0];
    uly = r->extents[4];
    width = r->extents[3] - r->extents[0];
    height = r->extents[1] - r->extents[4];
  }
  r->projection.ul_x = ulx;
  r->projection.ul_y = uly;
  r->projection.pixel_x = width / r->pixels;
  r->projection.pixel_y = height / r->lines;
  // Type 1 is only a start: the loop below gives each channel its own type and its line reader.
  // Covers the map already has get no line writer, even when it is open for writing.
  if (RawDefine(r->handle, r->pixels, r->lines, static_cast<int>(r->covers.size()), 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  for (size_t i = 0; i < r->covers.size(); ++i)
    FCNSetChanInfo(r->handle, static_cast<int>(i + 1), ChannelType(r->covers[i]), 1, ReadChannelLine, nullptr,
                   static_cast<intptr_t>(i));
  r->accessors.assign(r->covers.size(), nullptr);
  r->headerPath = path;
  GDABuildLayers(r);
  return unwind.Keep();
}

// The n-th object of an iterator, 0 past the last.
int32_t NthObject(ObjectIter it, int n) {
  for (int k = 1; !gdaIterDone(&it); gdaIterNext(&it), ++k)
    if (k == n) return gdaIterCurrent(&it);
  return 0;
}

// table holds three planes of 256 bytes, red, green and blue, so the green of entry 5 is at 261.
// Mode 0 reads, any other mode writes. Entries past h.count are neither stored nor filled in: a
// short table leaves the rest of the caller's buffer as it was.
int GDAPctIO(FILE* fp, int mode, int segment, uint8_t* table) {
  GDAFileInfo* r = Find(fp);
  if (!r) return 0;
  const int32_t number = NthObject(gdaIterCLUT(r->map), segment);
  ClutHandle h;
  if (!number || gdaClutRead(r->map, number, &h)) return 0;
  if (mode != 0) {
    for (int i = 0; i < 256 && i < h.count; ++i)
      for (int k = 0; k < 3; ++k) h.entries[i][k] = table[256 * k + i];
    return gdaClutWrite(&h) == 0;
  }
  for (int i = 0; i < 256 && i < h.count; ++i) {
    const int16_t* e = h.entries[i];
    if (h.model == 3) {
      for (int k = 0; k < 3; ++k) table[256 * k + i] = static_cast<uint8_t>(e[k] & 0xFF);
    } else if (h.model == 2) {
      int rgb[3] = {};
      LSCHLStoRGB256(e[0], e[1], e[2], &rgb[0], &rgb[1], &rgb[2]);
      for (int k = 0; k < 3; ++k) table[256 * k + i] = static_cast<uint8_t>(rgb[k]);
    }
  }
  return 1;
}

// Entries go by position, not by their value field. Writing 200 at index 7 stores code 200, value
// 7 and the label "7" over whatever label was there. The table keeps its own count, and reading
// fills up with 0 to 256 bytes.
int GDALutIO(FILE* fp, int mode, int segment, uint8_t* table) {
  GDAFileInfo* r = Find(fp);
  if (!r) return 0;
  const int32_t number = NthObject(gdaIterTLUT(r->map), segment);
  TLUTRecord t;
  if (!number || gdaReadTLUT(r->map, number, &t)) return 0;
  if (mode != 0) {
    for (int i = 0; i < 256 && i < t.count; ++i) {
      t.entries[i].code = table[i];
      t.entries[i].value = i;
      std::snprintf(t.entries[i].label, sizeof t.entries[i].label, "%d", i);
    }
    return gdaWriteTLUT(&t) == 0;
  }
  for (int i = 0; i < 256; ++i) table[i] = i < t.count ? static_cast<uint8_t>(t.entries[i].code & 0xFF) : 0;
  return 1;
}

// Reading builds a text such as "Surface Cover:3:slope" in a buffer that must hold 56 bytes.
// Writing takes the whole text as the bare name, cut to 33 characters, and splits off no such
// prefix.
int GDAChanDescIO(FILE* fp, int mode, int channel, char* text) {
  GDAFileInfo* r = Find(fp);
  if (!r || channel < 1 || static_cast<size_t>(channel) > r->covers.size()) return 0;
  GDACoverInfo& c = r->covers[static_cast<size_t>(channel - 1)];
  if (mode == 0) {
    const char* kind = c.kind == 1 ? "Polygon Cover" : c.kind == 2 ? "Reference Cover" : "Surface Cover";
    std::snprintf(text, 56, "%s:%d:%s", kind, c.number, c.name);
    return 1;
  }
  std::snprintf(c.name, sizeof c.name, "%.33s", text);
  // Polygon and surface covers keep their names among the level names; a
  // map open for reading refuses the change.
  const int status = gdaSetCoverName(r->map, &c);
  gdaClearError();
  return status == 0 ? 1 : 0;
}

// An enumeration starts with previous 0 and ends with -1. Lookup tables (170) and colour tables
// (171) are numbered from 1 to their count, so two tables give 1, 2, -1; these are the positions
// NthObject expects.
int GDASegNext(FILE* fp, int type, int previous) {
  GDAFileInfo* r = Find(fp);
  if (!r) return -1;
  if (type == GDB_SEG_VECTOR) {
    // The layers in the order they were built.
    bool take = previous == 0;
    for (GDBLayer_t* layer : r->layers) {
      if (take) return layer->nSegment;
      take = layer->nSegment == previous;
    }
    return -1;
  }
  int count = type == 170 ? gdaTLUTCount(r->map) : type == 171 ? gdaMapCLUTCount(r->map) : 0;
  return (type == 170 || type == 171) && previous + 1 <= count ? previous + 1 : -1;
}

// Layer descriptions can only be read here. To rename a table its whole record is read, changed
// and written back, so that its entries survive. Names are cut to 33 characters for colour tables
// and 8 for lookup tables.
int GDASegDescIO(FILE* fp, int mode, int type, int segment, char* text) {
  GDAFileInfo* r = Find(fp);
  if (!r) return 0;
  if (type == GDB_SEG_VECTOR) {
    for (GDBLayer_t* layer : r->layers)
      if (layer->nSegment == segment && mode == 0) {
        std::snprintf(text, 56, "%s", layer->pszDescription ? layer->pszDescription : "");
        return 1;
      }
    return 0;
  }
  if (type != 170 && type != 171) return 0;
  if (type == 171) {
    const int32_t number = NthObject(gdaIterCLUT(r->map), segment);
    ClutHandle h;
    if (!number || gdaClutRead(r->map, number, &h)) return 0;
    if (mode != 0) {
      std::snprintf(h.name, sizeof h.name, "%.33s", text);
      return gdaClutWrite(&h) == 0;
    }
    std::snprintf(text, 56, "%s", h.name);
    return 1;
  }
  const int32_t number = NthObject(gdaIterTLUT(r->map), segment);
  TLUTRecord t;
  if (!number || gdaReadTLUT(r->map, number, &t)) return 0;
  if (mode != 0) {
    std::snprintf(t.name, sizeof t.name, "%.8s", text);
    return gdaWriteTLUT(&t) == 0;
  }
  std::snprintf(text, 56, "%s", t.name);
  return 1;
}

StringList WithRef(StringList list, const char* key, GDAFileInfo* r, int type, int number) {
  const char* name = fp2name(r->handle);
  char* ref = GDBBuildREF(1, name, name, type, number);
  list = SetAuxEntry(list, key, ref ? ref : "");
  std::free(ref);
  return list;
}

StringList GDAMetaDataIO(FILE* fp, int mode, int type, int index, StringList) {
  GDAFileInfo* r = Find(fp);
  if (!r || mode != 0) return nullptr;
  if (type == GDB_SEG_VECTOR) {
    for (GDBLayer_t* layer : r->layers) {
      if (layer->nSegment != index) continue;
      const int kind = static_cast<GDALayerInfo*>(layer->pDriverData)->kind;
      const char* value = kind == GDA_KIND_POLYGON_TABLE || kind == GDA_KIND_POINTS ? "POINTS"
                          : kind == GDA_KIND_VECTORS                                ? "ARCS"
                                                                                    : "TABLE";
      return SetAuxEntry(nullptr, "LAYER_TYPE", value);
    }
    return nullptr;
  }
  if (type != GDB_LAYERTYPE_IMAGE || index < 1 || static_cast<size_t>(index) > r->covers.size()) return nullptr;
  const GDACoverInfo& c = r->covers[static_cast<size_t>(index - 1)];
  if (c.kind != 1) return nullptr;
  StringList list = nullptr;
  // A polygon cover's values are the occurrence numbers of its level's
  // polygon records.
  for (GDBLayer_t* layer : r->layers) {
    const auto* info = static_cast<GDALayerInfo*>(layer->pDriverData);
    if (info->kind != GDA_KIND_POLYGON_TABLE || info->level != c.number) continue;
    list = WithRef(list, "JOIN1_Layer", r, GDB_SEG_VECTOR, layer->nSegment);
    list = SetAuxEntry(list, "Join1_ForeignKey", "OCCURNMBR");
    list = SetAuxEntry(list, "Join1_Status", "activated");
    break;
  }
  // The default is the first colour table with more than 16 entries, or else the first readable
  // one. n counts unreadable tables too, because segment numbers are positions among all tables:
  // with 16 entries, an unreadable table and 64 entries, table 3 is chosen.
  int first = 0, chosen = 0, n = 0;
  for (ObjectIter it = gdaIterCLUT(r->map); !gdaIterDone(&it); gdaIterNext(&it)) {
    ++n;
    ClutHandle h;
    if (gdaClutRead(r->map, gdaIterCurrent(&it), &h)) continue;
    if (!first) first = n;
    if (!chosen && h.count > 16) chosen = n;
  }
  gdaClearError();
  if (chosen || first) list = WithRef(list, "DEFAULT_PCT_REF", r, GDB_SEG_PCT, chosen ? chosen : first);
  return SetAuxEntry(list, "NO_DATA_VALUE", "0");
}

// The projection group that stands for a georeferencing, the inverse of
// ReadProjection: the datum under the first entry of its earth model.
GdaMapProjection ProjectionGroup(const ProjInfo_t& p) {
  GdaMapProjection g{};
  char keyword[20] = {};
  std::sscanf(p.geosys, "%19s", keyword);
  for (const Projection& e : kProjections)
    if (std::strcmp(e.keyword, keyword) == 0) g.projection = e.code;
  char model[20] = {};
  GetEarthModel(p.geosys, model);
  g.datum = GDADatumNumber(model);
  // The casts cut toward zero, so less than one milli-arc-second is lost; 45.5 degrees become
  // 163800000.
  g.refLatitude = static_cast<int32_t>(p.parms[5] * kMas);
  g.refLongitude = static_cast<int32_t>(p.parms[4] * kMas);
  g.falseEasting = static_cast<int32_t>(p.parms[6]);
  g.falseNorthing = static_cast<int32_t>(p.parms[7]);
  const char parameters = [&] {
    for (const Projection& e : kProjections)
      if (e.code == g.projection) return e.parameters;
    return '\0';
  }();
  // A scale factor that is not set counts as 1 and is stored as 1000000000; a stored 0 would be
  // read back as a scale of 0.
  if (parameters == 'k') g.parameter[0] = static_cast<int32_t>((p.parms[8] > 0 ? p.parms[8] : 1) * 1000000000.0);
  if (parameters == 'p') {
    g.parameter[0] = static_cast<int32_t>(p.parms[2] * kMas);
    g.parameter[1] = static_cast<int32_t>(p.parms[3] * kMas);
  }
  if (parameters == 'h') g.parameter[0] = static_cast<int32_t>(p.parms[2]);
  int zone = 0;
  char row = 0;
  std::sscanf(p.geosys + std::strlen(keyword), "%d %c", &zone, &row);
  if (g.projection == 1) {
    // A southern zone (a negative number or a row letter south of the
    // equator) is kept by its false northing, as the reader tells it.
    const bool south = zone < 0 || (row >= 'C' && row <= 'M');
    // gctp_zone wins over the zone in the system string when it lies between 1 and 60. The zone is
    // stored without a sign, as ReadProjection expects it.
    zone = p.gctp_zone >= 1 && p.gctp_zone <= 60 ? p.gctp_zone : std::abs(zone);
    if (zone < 1 || zone > 60) zone = 0;
    if (south && g.falseNorthing == 0) g.falseNorthing = 10000000;
    // The central meridian of a UTM zone follows from its number: zone 18 gives 18 * 6 - 183 = -75
    // degrees. It replaces the longitude taken from parms[4] above.
    g.refLongitude = static_cast<int32_t>((zone * 6 - 183) * kMas);
    g.zone = zone;
  } else if (g.projection == 21) {
    // The plane zone is part of the system string the reader builds.
    g.zone = zone;
  }
  return g;
}

// Stores a georeferencing as the map's projection group, the channel
// grid's extent as both boxes of the header and the named view's three
// rectangles.
int WriteProjection(GDAFileInfo* r, const ProjInfo_t& p) {
  // Asked first, so that a map open for reading is refused before anything changes. The record's
  // own projection is replaced last, after the steps that can fail, so it does not show a
  // georeferencing that was refused.
  if (int status = gdaMapCheckWritable(r->map)) return status;
  const GdaMapProjection group = ProjectionGroup(p);
  if (int status = gdaMapSetGroup(r->map, 4, &group)) return status;
  // Map units, as the reader divides them by the unit size.
  const double s = r->scale;
  // Undoes the reader's arithmetic: top 1000 with pixel_y -2 over 500 lines gives bottom 0, and a
  // scale of 2.5 stores the two as 2500 and 0.
  const double left = p.ul_x, top = p.ul_y;
  const double right = left + r->pixels * p.pixel_x, bottom = top + r->lines * p.pixel_y;
  const int32_t box[4] = {static_cast<int32_t>(std::lround(left * s)), static_cast<int32_t>(std::lround(bottom * s)),
                          static_cast<int32_t>(std::lround(right * s)), static_cast<int32_t>(std::lround(top * s))};
  GdaMapExtents extents{};
  gdaMapGetGroup(r->map, 1, &extents);
  for (int i = 0; i < 4; ++i) extents.vectorExtent[i] = extents.rasterExtent[i] = box[i];
  if (int status = gdaMapSetGroup(r->map, 1, &extents)) return status;
  ViewHandle view;
  // A map without this view is no failure: the error of the lookup is dropped by gdaClearError
  // below.
  if (gdaViewReadByName(r->map, "THE_VIEW", &view) == 0) {
    for (auto& rectangle : view.rectangles) std::copy(box, box + 4, rectangle);
    if (int status = gdaViewWrite(&view)) return status;
  }
  gdaClearError();
  r->projection = p;
  return 0;
}

int GDAProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  GDAFileInfo* r = Find(fp);
  if (!r) return -1;
  if (mode == 0) {
    *projection = r->projection;
  } else if (int status = WriteProjection(r, *projection)) {
    // Callers write georeferencing outside any trap: a warning, which
    // does not unwind, and the failure value.
    IMPError(11, IMP_WARNING,
             NLSLookup("@MAVROGeorefNotStored_EXP__EXP_:The georeferencing of MAVRO map %s could not be stored: %s."),
             r->headerPath.c_str(), gdaErrorName(status));
    return -1;
  }
  return DecodeGeosys(r->projection.geosys, nullptr);
}

}  // namespace

const char* GDADatumModel(int datum) {
  for (const Datum& d : kDatums)
    if (d.number == datum) return d.model;
  return "E000";
}

// The match is exact, including case. A null or unlisted model gives 2, the number of D-01.
int GDADatumNumber(const char* model) {
  for (const Datum& d : kDatums)
    if (model && std::strcmp(d.model, model) == 0) return d.number;
  return 2;
}

int GDATestFile(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  // The map is known by its header file's own extension, never by a word
  // elsewhere in the path.
  std::string path = probe->path;
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "maps.old/town" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  const std::string ext = path.substr(dot + 1);
  if (ext != "hdr" && ext != "HDR") return 0;
  path.resize(dot + 1);
  // The resize kept the dot, so "town.hdr" is looked up as "town.vfl". The header's extension
  // alone is not enough, and a mixed-case "Vfl" is not tried.
  return DKCheck((path + "vfl").c_str()) || DKCheck((path + "VFL").c_str()) ? 1 : 0;
}

FILE* GDAOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenMap(path, mode, false); })) return nullptr;
  return fp;
}

FILE* GDAOpenWritable(const char* path) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenMap(path, "r", true); })) return nullptr;
  return fp;
}

GDAFileInfo* GDAFileOf(FILE* fp) { return Find(fp); }

// Nothing is returned, so a failure shows only as the error raised inside the trap. lines must be
// at least 1 because the map's height is divided by it.
void GDAChanAdd(FILE* fp, int pixels, int lines, int count, int channelType, const char* text) {
  IMPTrapHere([&] {
    GDAFileInfo* r = Find(fp);
    if (!r || count < 1 || lines < 1) return;
    const int old = static_cast<int>(r->covers.size());
    // Cover numbers and channel types: from the text's pairs, a missing
    // number the one after the previous, a missing type the current one.
    std::vector<int> numbers, types;
    // With the text "10 1", a new line and "12", three channels and channelType 4, the covers
    // become 10, 12 and 13, all of type 1: the second has no type of its own, and the third finds
    // the text used up.
    int number = old, type = channelType;
    const char* at = text;
    for (int c = 0; c < count; ++c) {
      int n = number + 1;
      if (at) {
        while (*at == ' ' || *at == '\t' || *at == '\n') ++at;
        if (*at) {
          char* end = nullptr;
          const long v = std::strtol(at, &end, 10);
          if (end != at) n = static_cast<int>(v);
          at = end != at ? end : at + 1;
          while (*at == ' ' || *at == '\t') ++at;
          if (*at && *at != '\n') {
            const long t = std::strtol(at, &end, 10);
            if (end != at) type = static_cast<int>(t);
            at = end != at ? end : at + 1;
          }
        }
      }
      number = n;
      numbers.push_back(n);
      types.push_back(type);
    }
    GdaMapExtents box{};
    gdaMapGetGroup(r->map, 1, &box);
    // Every cover is made and defined before any channel is added, so that
    // a cover that cannot be made leaves the file as it was.
    std::vector<RasterAccessor*> made;
    std::vector<GDACoverInfo> infos;
    int status = gdaNoErr;
    int failed = 0;
    for (int c = 0; c < count && !status; ++c) {
      RasterAccessor* a = nullptr;
      failed = numbers[static_cast<size_t>(c)];
      status = gdaNewCover(r->map, 3, failed, &a);
      if (status) break;
      made.push_back(a);
      GdaCoverDef d{};
      // A cover has one cell size, worked out from the map's height; pixels plays no part. The
      // 64-bit subtraction keeps extreme extents from overflowing, and the division cuts: 1000
      // over 300 lines gives 3.
      d.cellSize = static_cast<int32_t>((static_cast<int64_t>(box.rasterExtent[3]) - box.rasterExtent[1]) / lines);
      const int t = types[static_cast<size_t>(c)];
      d.isReal = t == 4;
      d.valueSize = static_cast<int16_t>(t == 4 ? 4 : t == 1 ? 1 : 2);
      GDACoverInfo info;
      status = gdaDefineCover(a, &d, &info);
      infos.push_back(info);
    }
    if (status) {
      // The library's message is copied before gdaClearError drops it, and IMPError comes last
      // because it leaves the block.
      char said[256];
      gdaFormatError(said, sizeof said);
      for (RasterAccessor*& a : made) gdaCloseRasterAccessor(&a);
      gdaClearError();
      IMPError(11, IMP_ERROR, "Unable to add surface cover %d to MAVRO map %s:%s\n", failed, fp2filename(fp), said);
    }
    if (pixels > r->pixels && lines > r->lines) {
      r->pixels = pixels;
      r->lines = lines;
    }
    if (RawDefine(fp, r->pixels, r->lines, old + count, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
    // Describing the file anew drops the channels it had: they are set up
    // again as they were.
    for (int i = 0; i < old; ++i)
      FCNSetChanInfo(fp, i + 1, ChannelType(r->covers[static_cast<size_t>(i)]), 1, ReadChannelLine, nullptr, i);
    for (int c = 0; c < count; ++c) {
      // Cover and accessor go in together, so that index old + c names both in the line functions.
      // With two covers there before, the first new one has index 2 and channel 3.
      r->covers.push_back(infos[static_cast<size_t>(c)]);
      r->accessors.push_back(made[static_cast<size_t>(c)]);
      const int channel = old + c + 1;
      const int t = types[static_cast<size_t>(c)];
      RawSetChanInfo(fp, channel, 0, rawengine::SampleSize(t), -1, t, 1);
      FCNSetChanInfo(fp, channel, t, 1, ReadChannelLine, WriteChannelLine, old + c);
    }
  });
}

// The record leaves the list before it is released, so Find no longer knows the file while its
// tables are being stored; ReleaseRecord hands the record itself to GDACreateTableIn. An unknown
// pointer raises in Known and gives -1 with nothing freed.
int GDAClose(FILE* fp) {
  return IMPTrapHere([&] {
    GDAFileInfo* r = Known(fp);
    UnlinkRecord(&gFiles, r);
    ReleaseRecord(r);
    delete r;
    RawClose(fp);
    fpDealloc(fp);
  })
             ? 0
             : -1;
}

void GDARegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(GDA_FORMAT);
    if (!info) return;
    info->Test = GDATestFile;
    info->Open = GDAOpen;
    info->Close = GDAClose;
    info->SizeInfo = RawSizeInfo;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->ChanDescIO = GDAChanDescIO;
    info->PctIO = GDAPctIO;
    info->LutIO = GDALutIO;
    info->SegDescIO = GDASegDescIO;
    info->SegNext = GDASegNext;
    info->ProjectionIO = GDAProjectionIO;
    info->MetaDataIO = GDAMetaDataIO;
    info->GetLayer = GDAGetLayer;
    info->GetNextShapeId = GDAGetNextShapeId;
    info->GetShape = GDAGetShape;
    info->GetProjectionInfo = GDAGetProjectionInfo;
    std::strcpy(info->ShortName, "GDA");
    std::strcpy(info->Extension, "HDR");
    info->Description = "MAVRO GIS Map";
    // The capability fields are addressed as consecutive 32-bit words, with HasGeometry as word 1,
    // so both lists depend on the order of the fields in Caps. Words in neither list keep what
    // GDBRegister gave them.
    int32_t* words = &info->Caps.HasGeometry;
    for (int w : {1, 3, 5, 7, 8, 9, 10, 15, 16, 17, 18, 19, 23, 27}) words[w - 1] = 1;
    for (int w : {6, 12, 14, 20, 22, 28}) words[w - 1] = 0;
  });
}

GDAFileInfo* GDAFileOfLayer(GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

// The attribute table is opened the first time its layer is asked for, and the accessor is kept
// for later calls. A table that cannot be opened does not hide the layer, which is returned all
// the same.
GDBLayer_t* GDAGetLayer(FILE* fp, int id) {
  GDAFileInfo* r = Find(fp);
  if (!r) return nullptr;
  for (GDBLayer_t* layer : r->layers) {
    if (layer->nSegment != id) continue;
    auto* info = static_cast<GDALayerInfo*>(layer->pDriverData);
    // The map is open read-only: the table opens for reading.
    if (info->tablePresent && !info->accessor && gdaOpenTable(r->map, info->tableKind, info->level, 0, &info->accessor))
      gdaClearError();
    return layer;
  }
  return nullptr;
}
