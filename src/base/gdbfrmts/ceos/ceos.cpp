// The CEOS image driver: the companion files found by name, every record read into memory with its length held
// against its file, the image layout from the descriptor, the channels as direct layouts or line-read function
// channels, the map projection and corners, the calibration arrays and the ephemeris from the data set summary.
#include "base/gdbfrmts/ceos/ceos.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/sensor/ephemeris.h"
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
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

// Turns a scene spread over several files into one list of records and answers image, projection,
// orbit and calibration requests from it. Opening reads the first imagery records, then the
// companion files, then derives the layout, the projection and the channels in that order, as each
// step uses the one before. Pixel data stays on disk and goes through the raw engine, while the
// orbit data is put together at the first request. The records' data belongs to the scene and is
// released here.
CEOSScene::~CEOSScene() {
  for (CEOSRecord& r : records) CEOSReleaseRecord(&r);
}

namespace {
namespace scene {

// The type code of four record type bytes, as the record reader keeps it.
constexpr uint32_t Code(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }
// The first byte is the lowest: 50, 11, 18, 20 give 0x14120B32. This is the reverse of Big32, so a
// code must not be compared with bytes read through that function.
constexpr uint32_t kImageData = Code(50, 11, 18, 20), kMapProjection = Code(18, 20, 18, 20);

// The state of one open handle, linked into gScenes. Its projection, channels and calibration are
// settled in OpenScene; the ephemeris alone is filled in later.
struct CEOSFileInfo {
  CEOSFileInfo* next = nullptr;
  FILE* handle = nullptr;
  bool georeferenced = false;
  ProjInfo_t projection{};
  bool ephemerisAvailable = false, ephemerisBuilt = false;
  GDBSatEphemeris ephemeris{};
  // Null when the records hold no calibration, and then CEOSSegNext offers no array segments.
  std::unique_ptr<CEOSCalibration> calibration;
  CEOSScene scene;
  int dataTypeCode = 0;
  std::string path;
  ~CEOSFileInfo() {
    GDBSatEphemerisFree(&ephemeris);
    // Undoes the CEOSAttachImage of DefineChannels. It is also called when the channels were laid
    // out directly and nothing was attached.
    if (handle) CEOSForgetImage(handle);
  }
};

CEOSFileInfo* gScenes = nullptr;

// Gives null for a bad handle instead of raising an error, so each caller decides how to report
// it. Promote puts the record at the head of the list, hence the head is returned.
CEOSFileInfo* Known(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gScenes) ? gScenes : nullptr; }

uint32_t Big32(const uint8_t* p) {
  // Each byte is widened before the shift; as a plain int, a first byte of 128 or more would run
  // into the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

const CEOSRecord* Find(const CEOSScene& s, uint32_t code) { return CEOSFindRecord(s.records, code, -1, -1, -1); }

std::string Text(const CEOSRecord* r, int position, int width) {
  // One byte more than the field, all zero, so the text is terminated even when the field is full.
  std::vector<char> text(static_cast<size_t>(width) + 1, '\0');
  if (!r || !CEOSReadField(r, position, ("A" + std::to_string(width)).c_str(), text.data())) return "";
  // Only trailing blanks are dropped. A leading blank stays, and Georeference takes it as the mark
  // of an unused field.
  std::string t = text.data();
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

int Integer(const CEOSRecord* r, int position, const char* format) {
  // A field that cannot be read counts as 0, which ParseLayout treats as not set.
  int32_t v = 0;
  CEOSReadField(r, position, format, &v);
  return v;
}

double Real(const CEOSRecord* r, int position, bool* present = nullptr) {
  double v = 0;
  const int got = CEOSReadField(r, position, "F16.7", &v);
  // A blank field and a written zero both read as 0; only the text tells them apart.
  if (present) *present = got && !Text(r, position, 16).empty();
  return v;
}

// Looks at the record number, which must be 1, and the four type bytes after it, so at least 8
// bytes are needed.
bool IsDescriptor(const uint8_t* h) {
  return Big32(h) == 1 && (h[4] == 63 || h[4] == 50) && h[5] == 192 && h[6] == 18 && h[7] == 18;
}

// ---- the file names of a scene ----

bool AllDigits(const std::string& t) {
  // An empty extension is not a number; without this test the loop would accept it.
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsFile(const std::string& path) { return DKCheck(path.c_str()) != 0; }

// ---- the image layout ----

int DataTypeCode(const std::string& t) {
  // The codes matter further on: DefineChannels treats those above 8 as complex and makes two
  // channels of each. The 0 for an unknown type makes ParseLayout fail.
  static const struct {
    const char* text;
    int code;
  } kTypes[] = {{"IU1", 2}, {"IU2", 4}, {"CI*2", 9}, {"CI*4", 11}, {"CI*8", 13}, {"C*8", 15}};
  for (const auto& k : kTypes)
    if (!strncasecmp(t.c_str(), k.text, std::strlen(k.text))) return k.code;
  return 0;
}

// The layout read from the descriptor; the second reading takes the lines
// from the data set summary, doubled. False unless every field is set.
bool ParseLayout(CEOSScene& s, bool second, int* dataType) {
  const CEOSRecord* d = nullptr;
  const CEOSRecord* firstImage = nullptr;
  // The first imagery record is the descriptor, and the first one with the image data code gives
  // the record length. This relies on the records standing in file order.
  for (const CEOSRecord& r : s.records)
    if (r.numbers[0] == CEOS_IMAGERY) {
      if (!d) d = &r;
      if (!firstImage && r.typeCode == kImageData) firstImage = &r;
    }
  if (!d) return false;
  CEOSImageDescription& im = s.image;
  // Clears what a failed first reading left behind, before the second one fills it again.
  im = CEOSImageDescription();
  im.hasImageFile = true;
  im.channels = Integer(d, 233, "I4");
  const std::string interleave = Text(d, 269, 4);
  // Any interleaving other than these two gives 0 and fails the test at the end.
  im.interleave = !strncasecmp(interleave.c_str(), "BSQ", 3) ? 3 : !strncasecmp(interleave.c_str(), "BIL", 3) ? 2 : 0;
  im.dataType = *dataType = DataTypeCode(Text(d, 429, 4));
  if (second) {
    const CEOSRecord* summary = Find(s, CEOS_DATA_SET_SUMMARY);
    // The summary lies in a companion file, so those must have been read by now. Without it there
    // are 0 lines and the layout is refused.
    im.lines = summary ? 2 * Integer(summary, 325, "I8") : 0;
  } else {
    im.lines = Integer(d, 237, "I8");
  }
  s.pixels = Integer(d, 249, "I8");
  s.bytesPerPixel = im.bytesPerPixel = Integer(d, 225, "I4");
  im.recordsPerLine = Integer(d, 273, "I2");
  const int prefix = Integer(d, 277, "I4");
  // A value of 192 is taken as already counting the 12-byte record header; any other has the
  // header added. So 180 and 192 both lead to 192.
  im.prefixBytes = prefix == 192 ? prefix : prefix + CEOS_HEADER_SIZE;
  // The image records begin directly behind the descriptor.
  im.firstRecordOffset = d->length;
  im.recordLength = firstImage ? firstImage->length : 0;
  s.suffixBytes = Integer(d, 289, "I4");
  // Without an image record among those read, the length is built from its parts: 1000 pixels of 2
  // bytes with a prefix of 192 and no suffix make 2192.
  if (!im.recordLength && im.recordsPerLine == 1 && s.pixels > 0 && im.bytesPerPixel > 0)
    im.recordLength = s.pixels * im.bytesPerPixel + s.suffixBytes + im.prefixBytes;
  if (im.bytesPerPixel > 0) {
    // The reverse sum: (2192 - 192) / 2 = 1000 pixels. Padding in a longer record could give more
    // than the line has, hence the limit below.
    im.pixelsPerRecord = (im.recordLength - s.suffixBytes - im.prefixBytes) / im.bytesPerPixel;
    if (im.pixelsPerRecord > s.pixels) im.pixelsPerRecord = s.pixels;
  }
  return s.pixels > 0 && im.lines > 0 && im.recordsPerLine > 0 && im.firstRecordOffset > 0 && im.dataType > 0 &&
         im.channels > 0 && im.bytesPerPixel > 0 && im.interleave > 0 && im.recordLength > 0;
}

// ---- the map projection ----

struct Named {
  const char* name;
  int code;
};

// An entry matches when the name begins with it, whatever the case, and the first match wins. Text
// after it does no harm: "UTM ZONE 11" finds "UTM".
int Match(const std::string& name, const Named* table, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!strncasecmp(name.c_str(), table[i].name, std::strlen(table[i].name))) return table[i].code;
  return -1;
}

// The codes select the branch in Keyword, so a new entry needs a case there as well. Since names
// are compared from their start, "OBLIQUE MERCATOR" is not caught by "MERCATOR".
const Named kProjections[] = {{"UNIVERSAL TRANSVERSE MERCATOR", 2},
                              {"UTM", 2},
                              {"UNIVERSAL POLAR STEREOGRAPHIC", 8},
                              {"UPS", 8},
                              {"ALBERS CONICAL EQUAL-AREA", 20},
                              {"AZIMUTHAL EQUIDISTANT", 21},
                              {"EQUADISTANT CONIC", 22},
                              {"EQUIRECTANGULAR", 23},
                              {"GENERAL VERTICAL NEAR SIDE PERSP", 25},
                              {"GNOMONIC", 24},
                              {"LAMBERT AZIMUTHAL EQUAL-AREA", 26},
                              {"LAMBERT CONFORMAL", 27},
                              {"HOTINE OBLIQUE MERCATOR", 31},
                              {"OBLIQUE MERCATOR", 31},
                              {"MERCATOR", 29},
                              {"MILLAR CYLINDRICAL", 28},
                              {"ORTHOGRAPHIC", 30},
                              {"POLAR STEREOGRAPHIC", 33},
                              {"POLYCONIC", 32},
                              {"SINUSOIDAL", 36},
                              {"STATE PLANE", 37},
                              {"STEREOGRAPHIC", 35},
                              {"TRANSVERSE MERCATOR", 38},
                              {"VAN DER GRINTEN", 39}};

// Longer names must stand before the shorter ones they begin with: with "WGS" ahead of "WGS 72",
// the latter would get 12 instead of 5. The code becomes the earth model suffix, 12 giving "E012".
const Named kEllipsoids[] = {{"AIRY", 9},
                             {"MODIFIED AIRY", 11},
                             {"AUSTRIAN NATIONAL", 14},
                             {"BESSEL", 2},
                             {"CLARKE 1886", 0},
                             {"CLARKE 1880", 1},
                             {"CLARKE", 0},
                             {"EVEREST 1830", 6},
                             {"EVEREST 1948", 10},
                             {"EVEREST", 6},
                             {"FISCHER 1960", 17},
                             {"FISCHER 1968", 18},
                             {"FISCHER", 17},
                             {"MODIFIED FISCHER", 13},
                             {"GRS", 8},
                             {"HOUGH", 16},
                             {"INTERNATIONAL", 4},
                             {"KRASSOVSKY", 15},
                             {"NEW INTERNATIONAL", 3},
                             {"SPHERE", 19},
                             {"NORMAL SPHERE", 19},
                             {"SOUTH AMERICAN", 14},
                             {"WGS 66", 7},
                             {"WGS 72", 5},
                             {"WGS 84", 12},
                             {"WGS", 12}};

// A field position in the map projection record and the index in parms that receives it.
struct Placement {
  int position, parameter;
};

// The keyword and the parameters a projection code takes from the record.
std::string Keyword(int code, const CEOSRecord* m, ProjInfo_t* p) {
  auto copy = [&](std::initializer_list<Placement> placements) {
    for (const Placement& pl : placements) p->parms[pl.parameter] = Real(m, pl.position);
  };
  auto clear = [&](int parameter, double limit) {
    // Angles outside their range are taken as not given and set to 0.
    if (std::fabs(p->parms[parameter]) > limit) p->parms[parameter] = 0;
  };
  switch (code) {
    case 2:
      // The zone stays as the record's text, with any leading blanks.
      return "UTM " + Text(m, 477, 4);
    case 8: {
      bool present = false;
      const double v = Real(m, 641, &present);
      return present ? (v >= 0 ? "UPS A" : "UPS Z") : "UPS";
    }
    case 20:
    case 22:
    case 27:
      copy({{705, 6}, {721, 7}, {737, 2}, {753, 3}, {769, 4}, {785, 5}});
      // Only for this projection is the second of the two values checked against the range of a
      // latitude.
      if (code == 22) clear(5, 90);
      return code == 20 ? "ACEA" : code == 22 ? "EC" : "LCC";
    case 21:
    case 24:
    case 26:
    case 30:
    case 32:
    case 35:
      copy({{705, 6}, {721, 7}, {737, 2}, {753, 3}});
      return code == 21   ? "AE"
             : code == 24 ? "GNO"
             : code == 26 ? "LAEA"
             : code == 30 ? "OG"
             : code == 32 ? "PC"
                          : "SG";
    case 23:
    case 29:
    case 33:
      copy({{705, 6}, {721, 7}, {737, 2}, {769, 3}});
      return code == 23 ? "ER" : code == 29 ? "MER" : "PS";
    case 25:
      copy({{705, 6}, {721, 7}, {737, 2}, {753, 3}, {881, 9}});
      return "GVNP";
    case 38:
      copy({{705, 6}, {721, 7}, {737, 2}, {753, 3}, {881, 8}});
      return "TM";
    case 28:
    case 36:
    case 39:
      copy({{705, 6}, {721, 7}, {737, 2}});
      return code == 28 ? "MC" : code == 36 ? "SIN" : "VDG";
    case 31:
      // The field at 833 is stored twice, in parameters 2 and 10. The two loops then drop
      // longitudes beyond 180 degrees and latitudes beyond 90.
      copy({{705, 6}, {721, 7}, {753, 3}, {769, 11}, {785, 13}, {833, 2}, {833, 10}, {849, 12}, {881, 8}, {897, 14}});
      for (int k : {2, 10, 12}) clear(k, 180);
      for (int k : {11, 13}) clear(k, 90);
      return "OM";
    case 37:
      // The zone number is stored as a real; the fraction is cut off.
      return "SPCS " + std::to_string(static_cast<int>(Real(m, 881)));
    default:
      return "LONG";
  }
}

// The scene's georeferencing from its map projection record: false when
// there is none or it names no projection we know.
bool Georeference(const CEOSScene& s, ProjInfo_t* p) {
  // Needs the pixel and line counts of ParseLayout. When the result is false the projection may be
  // half filled, and OpenScene initialises it again.
  const CEOSRecord* m = Find(s, kMapProjection);
  if (!m) return false;
  std::string name = Text(m, 413, 32);
  // The name is looked for in two places, and when both are blank the scene is taken as UTM.
  if (name.empty() || name[0] == ' ') name = Text(m, 29, 32);
  if (name.empty() || name[0] == ' ') name = "UTM";
  const int code = Match(name, kProjections, std::size(kProjections));
  // An unknown name leaves the scene in pixel coordinates; it is still opened.
  if (code < 0) return false;
  InitProjInfo(p, 1);
  p->flags |= 1;
  const int earth = Match(Text(m, 237, 32), kEllipsoids, std::size(kEllipsoids));
  std::string keyword = Keyword(code, m, p);
  // An unknown ellipsoid adds no suffix. State Plane keeps it for codes 0 and 8 only, the CLARKE
  // and GRS entries.
  if (earth >= 0 && (code != 37 || earth == 0 || earth == 8)) keyword += MkName(" E%03d", earth);
  char geosys[20] = {};
  DecodeGeosys(keyword.c_str(), geosys);
  std::snprintf(p->geosys, sizeof p->geosys, "%s", geosys);
  double ulx = 0, uly = 0, right = 0, bottom = 0;
  if (code == 2 || code == 8) {
    // For these two projections the record gives the corners in projected units, so nothing has to
    // be transformed.
    uly = Real(m, 945), ulx = Real(m, 961), right = Real(m, 993), bottom = Real(m, 1041);
  } else {
    ProjInfo_t longLat{};
    InitProjInfo(&longLat, 3);
    // The corners are on the scene's own earth model: no datum shift.
    const std::string geographic = earth >= 0 ? std::string(MkName("LONG E%03d", earth)) : std::string("LONG");
    DecodeGeosys(geographic.c_str(), longLat.geosys);
    // For the others the corners are longitudes and latitudes. Three of them are transformed:
    // upper left for the origin, upper right for the right edge, lower left for the bottom edge.
    const double top = Real(m, 1073), left = Real(m, 1089), rightLon = Real(m, 1121), bottomLat = Real(m, 1169);
    longLat.flags |= 1;
    // Takes the coordinate of a corner that is not wanted. Only one edge comes from each of the
    // last two corners, so a rotation of the scene is not carried over.
    double unused = 0;
    bool moved = false;
    // Parameters the projection library refuses leave the scene without
    // georeferencing, not unopened.
    IMPTrapHere([&] {
      moved = GCTPTransform(&longLat, left, top, p, &ulx, &uly) &&
              GCTPTransform(&longLat, rightLon, top, p, &right, &unused) &&
              GCTPTransform(&longLat, left, bottomLat, p, &unused, &bottom);
    });
    if (!moved) return false;
  }
  p->ul_x = ulx, p->ul_y = uly;
  // Edges at 500000 and 600000 over 4000 pixels give 25. The line step below comes out negative
  // when the bottom edge has the smaller coordinate.
  p->pixel_x = (right - ulx) / s.pixels;
  p->pixel_y = (bottom - uly) / s.image.lines;
  std::strcpy(p->grid_units, "METRE");
  // Corners that coincide, as when the fields are blank, give a step of 0 and count as no
  // georeferencing.
  return p->pixel_x != 0 && p->pixel_y != 0;
}

// ---- the channels ----

// The channel type follows the line reader's output sample: bytes, 16-bit
// values (signed for codes 3 and 11) or reals.
int ChannelType(int code) {
  const int size = CEOSOutputSampleSize(code);
  return size == 1 ? 1 : size == 2 ? (code == 3 || code == 11 ? 2 : 3) : 4;
}

void DefineChannels(CEOSFileInfo& r) {
  const CEOSImageDescription& im = r.scene.image;
  const int code = r.dataTypeCode, type = ChannelType(code);
  // A complex image channel becomes two channels, one for each component.
  const int count = im.channels * (code > 8 ? 2 : 1);
  const int interleave = im.interleave == 1   ? RAW_INTERLEAVE_PIXEL
                         : im.interleave == 2 ? RAW_INTERLEAVE_LINE
                                              : RAW_INTERLEAVE_BAND;
  // Must come before the per-channel calls below, which describe channels that this call sets up.
  if (RawDefine(r.handle, r.scene.pixels, im.lines, count, type, interleave, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The file position of the record holding a line of a channel. The prefix is not included and is
  // added where the position is used.
  auto position = [&](int channel, int line) {
    int64_t record = 0, offset = 0;
    CEOSLocateRecord(im, channel, line, &record, &offset);
    return offset;
  };
  // Plain samples with a whole line in one record can be read by position alone, without a line
  // function. Everything else goes to CEOSLineReader.
  if (im.recordsPerLine <= 1 && (code == 2 || code == 3 || code == 4 || code == 7)) {
    const int64_t lineStep = position(1, 2) - position(1, 1), bpp = im.bytesPerPixel;
    for (int i = 1; i <= count; ++i) {
      if (im.interleave == 1)
        RawSetChanInfo(r.handle, i, position(1, 1) + im.prefixBytes + bpp * (i - 1), bpp * im.channels, lineStep, type,
                       0);
      else
        // Lines of all channels interleaved: the step from a channel's line
        // to its next already passes the other channels' records.
        RawSetChanInfo(r.handle, i, position(i, 1) + im.prefixBytes, bpp, lineStep, type, 0);
    }
    return;
  }
  // Only function channels need the attached description; the handle's record removes it again
  // when it is destroyed. For plain samples the channel values below run 0, 2, 4, for complex ones
  // 0, 1, 2, 3.
  CEOSAttachImage(r.handle, im);
  // The reader takes image channel value / 2 + 1 and complex component
  // value % 2: a channel of plain samples is its image channel's component 0.
  for (int k = 0; k < count; ++k)
    FCNSetChanInfo(r.handle, k + 1, type, 1, CEOSLineReader, nullptr, code > 8 ? k : 2 * k);
}

// ---- the ephemeris ----

void BuildEphemeris(CEOSFileInfo& r) {
  // Runs once for a handle, at the first request. Without a data set summary the texts stay empty
  // and the sizes of the image are still filled in.
  GDBSatEphemeris& e = r.ephemeris;
  const CEOSScene& s = r.scene;
  if (const CEOSRecord* summary = Find(s, CEOS_DATA_SET_SUMMARY)) {
    std::snprintf(e.SatelliteDesc, sizeof e.SatelliteDesc, "%s", Text(summary, 413, 32).c_str());
    std::snprintf(e.SceneID, sizeof e.SceneID, "%s", Text(summary, 21, 16).c_str());
    std::snprintf(e.SatelliteSensor, sizeof e.SatelliteSensor, "%s", "SAR-1");
    std::snprintf(e.DateImageTaken, sizeof e.DateImageTaken, "%s", Text(summary, 69, 32).c_str());
    if (r.georeferenced && strncasecmp(r.projection.geosys, "PIXEL", 5) != 0) {
      // Absolute values, since the line step is negative in the usual north-up scene.
      e.PixelRes = std::fabs(r.projection.pixel_x), e.LineRes = std::fabs(r.projection.pixel_y);
    } else {
      e.PixelRes = Real(summary, 1351), e.LineRes = Real(summary, 1367);
    }
  }
  // Covers both a missing summary and a blank field, so that no reader meets a resolution of 0.
  if (e.PixelRes == 0) e.PixelRes = 1;
  if (e.LineRes == 0) e.LineRes = 1;
  e.Type = GDB_ORBIT_NO_DATA;
  e.ImageRecordLength = s.image.recordLength;
  e.NumberImageLine = s.image.lines;
  e.NumberBytePerPixel = s.image.bytesPerPixel;
  e.NumberSamplePerLine = s.pixels;
  e.NumberPrefixData = s.image.prefixBytes;
  e.NumberSuffixData = s.suffixBytes;
  r.ephemerisBuilt = true;
}

// ---- opening ----

FILE* OpenScene(const char* path, const char* mode) {
  // Only a lower-case "r" is accepted; a null mode is an error as well.
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, CEOS_FORMAT, "r");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<CEOSFileInfo> unwind(&gScenes, fp);
  uint8_t header[CEOS_HEADER_SIZE] = {};
  // Checked before a record is made for the handle, so a file of another kind ends here.
  if (DKRead(fp, header, 0, CEOS_HEADER_SIZE) != CEOS_HEADER_SIZE || !IsDescriptor(header))
    IMPErrChar(177, IMP_ERROR, "filename", path);
  CEOSFileInfo& r = *unwind.NewRecord();
  r.path = path;
  // Four records are enough for the descriptor and the first image record; the rest would bring
  // the pixel data into memory. The imagery comes first in the list.
  if (CEOSReadRecords(&r.scene, CEOS_IMAGERY, fp, 4) < 1)
    IMPError(177, IMP_ERROR,
             NLSLookup("@CorruptedOrUnknownCEOSfileFormatIn_FLN_:Corrupted or unknown CEOS file format.\nFILE = %s\n"),
             path);
  const std::vector<std::string> companions = CEOSCompanions(path);
  // Same order as the names from CEOSCompanions and as the flags below; the three must be changed
  // together.
  static const int kFiles[4] = {CEOS_VOLUME, CEOS_LEADER, CEOS_TRAILER, CEOS_NULL_VOLUME};
  bool* present[4] = {&r.scene.volume, &r.scene.leader, &r.scene.trailer, &r.scene.nullVolume};
  for (int i = 0; i < 4; ++i) {
    // A companion that is missing or cannot be opened is passed over, since the image can be read
    // without it.
    if (companions[static_cast<size_t>(i)].empty()) continue;
    FILE* companion = DKOpen(companions[static_cast<size_t>(i)].c_str(), CEOS_FORMAT, "r");
    if (!companion) continue;
    // Closes the companion at the end of each turn; its records stay in the scene.
    DKCloser closer(companion);
    CEOSReadRecords(&r.scene, kFiles[i], companion, -1);
    *present[i] = true;
  }
  int code = 0;
  // The second reading is tried only when the first one fails. It comes after the companions
  // because it needs the summary record.
  r.scene.descriptorValid = ParseLayout(r.scene, false, &code) || ParseLayout(r.scene, true, &code);
  // A line is never larger than the file it lies in: a descriptor that
  // says so is damaged, and no buffer is sized from it.
  const int64_t size = DKSize(path);
  const CEOSImageDescription& im = r.scene.image;
  // The product is formed in 64 bits, as damaged counts could overflow an int and slip past the
  // comparison.
  if (!r.scene.descriptorValid || int64_t{r.scene.pixels} * im.bytesPerPixel > size || im.recordLength > size)
    IMPError(177, IMP_ERROR,
             NLSLookup("@UnableOpenCEOSfileUnsupportedType_FLN_:Unable to open CEOS file.  Unsupported "
                       "type.\nFILE = %s\n"),
             path);
  r.dataTypeCode = code;
  r.georeferenced = Georeference(r.scene, &r.projection);
  if (!r.georeferenced) {
    InitProjInfo(&r.projection, 3);
    // Gives CEOSProjectionIO a valid answer for scenes without usable georeferencing: plain pixel
    // coordinates.
    Geosys2ProjInfo2(&r.projection, "PIXEL", 0, 0, 1, 1, 0, 0);
  }
  r.ephemerisAvailable = true;
  r.calibration.reset(CEOSGetCalibration(r.scene.records));
  // Left until the layout has passed its checks, because the sizes go to the raw engine as they
  // are.
  DefineChannels(r);
  return unwind.Keep();
}

}  // namespace scene
}  // namespace

// The result has four entries in a fixed order: volume, leader, trailer, null volume. An entry is
// empty when no such file exists.
std::vector<std::string> CEOSCompanions(const std::string& imagery) {
  const size_t slash = imagery.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : imagery.substr(0, slash + 1);
  // The folder is cut off before the dot is looked for, so a dot in a directory name is not taken
  // for an extension.
  const std::string name = imagery.substr(folder.size());
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::vector<std::string> found(4);
  if (scene::AllDigits(extension) && std::atoi(extension.c_str()) > 0) {
    const int n = std::atoi(extension.c_str());
    // With a numeric extension the names do not depend on the image's own: next to an image ending
    // in ".003" are sought "vdf_dat.003", "lea_03.003", "tra_03.003" and "nul_vdf.003".
    const std::string names[4] = {"vdf_dat", MkName("lea_%02d", n), MkName("tra_%02d", n), "nul_vdf"};
    for (int i = 0; i < 4; ++i) {
      const std::string candidate = folder + names[i] + "." + extension;
      if (scene::IsFile(candidate)) found[static_cast<size_t>(i)] = candidate;
    }
    // The other naming scheme is not tried here, even when nothing was found.
    return found;
  }
  static const std::vector<std::vector<const char*>> kExtensions = {{"vol"}, {"led", "lea"}, {"trl", "tra"}, {"nul"}};
  // The first letter of the image's extension sets the case: "SCENE.IMG" leads to "SCENE.LED" and
  // then "SCENE.LEA", and the first that exists is kept.
  const bool upper = !extension.empty() && std::isupper(static_cast<unsigned char>(extension[0]));
  for (size_t i = 0; i < 4; ++i)
    for (const char* e : kExtensions[i]) {
      std::string ext = e;
      if (upper)
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::string candidate = folder + base + "." + ext;
      // An image that itself carries one of these extensions must not become its own companion.
      if (candidate != imagery && scene::IsFile(candidate)) {
        found[i] = candidate;
        break;
      }
    }
  return found;
}

// Appends to what the scene already holds and returns the number added. A negative limit reads to
// the end. A damaged record ends the reading quietly, and the records before it are kept.
int CEOSReadRecords(CEOSScene* s, int file, FILE* fp, int most) {
  if (!s || !fp) return 0;
  const int64_t size = DKSize(fp2filename(fp));
  int64_t at = 0;
  int count = 0;
  std::vector<uint8_t> rest;
  while ((most < 0 || count < most) && at + CEOS_HEADER_SIZE <= size) {
    uint8_t header[CEOS_HEADER_SIZE];
    if (DKRead(fp, header, at, CEOS_HEADER_SIZE) != CEOS_HEADER_SIZE) break;
    const int64_t length = CEOSRecordLength(header);
    // The lower bound makes each turn move forward; the upper one keeps the buffer below from
    // growing past the file.
    if (length < CEOS_HEADER_SIZE || length > size - at) break;
    rest.resize(static_cast<size_t>(length - CEOS_HEADER_SIZE));
    if (!rest.empty() && DKRead(fp, rest.data(), at + CEOS_HEADER_SIZE, length - CEOS_HEADER_SIZE) != length - 12)
      break;
    CEOSRecord record;
    CEOSRecordFromHeader(&record, header, rest.data(), static_cast<int64_t>(rest.size()));
    if (!record.data) break;
    record.numbers[0] = file;
    const CEOSRecord* last = s->records.empty() ? nullptr : &s->records.back();
    // Numbers the records within a run of the same type in the same file: types A, B, B, A get 1,
    // 1, 2, 1. The pointer to the last record is used before push_back, which may move the list.
    record.numbers[1] =
        last && last->numbers[0] == file && last->typeCode == record.typeCode ? last->numbers[1] + 1 : 1;
    s->records.push_back(record);
    at += length;
    ++count;
  }
  return count;
}

int CEOSTestOpen(const GDBTestInfo* probe) {
  // More than 11 bytes means a complete record header. OpenScene repeats the test on the bytes it
  // reads itself.
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength > 11 &&
                 scene::IsDescriptor(reinterpret_cast<const uint8_t*>(probe->header))
             ? 1
             : 0;
}

FILE* CEOSOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = scene::OpenScene(path, mode); })) return nullptr;
  return fp;
}

int CEOSClose(FILE* fp) { return CloseInTrap(&scene::gScenes, fp); }

int CEOSProjectionIO(FILE* fp, int func, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    scene::CEOSFileInfo* r = scene::Known(fp);
    // Reading is the only function; anything else is reported and gives kind 0.
    if (!r || func != 0) IMPErrChar(177, IMP_ERROR, "fp", "");
    // A caller that wants only the kind may pass null.
    if (projection) *projection = r->projection;
    kind = DecodeGeosys(r->projection.geosys, nullptr);
  });
  return kind;
}

int CEOSSegNext(FILE* fp, int layerType, int previous) {
  const scene::CEOSFileInfo* r = scene::Known(fp);
  if (!r) return -1;
  // One orbit segment at most, so the search ends after it.
  if (layerType == GDB_SEG_ORBIT && previous <= 0 && r->ephemerisAvailable) return 1;
  // Two array segments, the coefficients and the table: starting at -1 the answers are 1, 2 and
  // then -1.
  if (layerType == GDB_SEG_ARRAY && previous < 2 && r->calibration) return previous < 0 ? 1 : previous + 1;
  return -1;
}

int CEOSSatEphemerisIO(FILE* fp, int func, int, GDBSatEphemeris* record) {
  return IMPTrapHere([&] {
    scene::CEOSFileInfo* r = scene::Known(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Refused before anything is built or copied.
    if (func == 1)
      IMPError(338, IMP_ERROR,
               NLSLookup("@UnableWiteSaOrbInfoToCEOSFileOnlyReadingSupp_FLN_:Unable to write satellite "
                         "orbital information to\nCEOS format files.  Only reading is supported.FILE = %s"),
               r->path.c_str());
    if (!r->ephemerisAvailable)
      IMPError(23, IMP_ERROR, NLSLookup("@NoOrbitInfoFor_FLN_:No orbit information for `%s'."), r->path.c_str());
    if (!r->ephemerisBuilt) scene::BuildEphemeris(*r);
    if (!record) IMPErrChar(11, IMP_ERROR, "segment", r->path.c_str());
    // The contents of the duplicate pass to the caller's record and only its outer block is freed,
    // so the caller does not share data with the one kept for the handle.
    GDBSatEphemeris* copy = GDBSatEphemerisDuplicate(&r->ephemeris);
    *record = *copy;
    std::free(copy);
  })
             ? 0
             : -1;
}

int CEOSArrayIO(FILE* fp, int func, int segment, int* dimensionCount, int* dimensions, double** values) {
  return IMPTrapHere([&] {
    scene::CEOSFileInfo* r = scene::Known(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    if (func == 1)
      IMPError(338, IMP_ERROR,
               NLSLookup("@UnableWriteSatCalibInfoToCEOSFileOnlyReadingSupp_FLN_:Unable to write satellite "
                         "calibration information to\nCEOS format files.  Only reading is supported.FILE = "
                         "%s"),
               r->path.c_str());
    if (!r->ephemerisAvailable)
      IMPError(23, IMP_ERROR, NLSLookup("@NoOrbitInfoFor_FLN_:No orbit information for `%s'."), r->path.c_str());
    const CEOSCalibration* c = r->calibration.get();
    if (!c || (segment != 1 && segment != 2))
      IMPError(23, IMP_ERROR, NLSLookup("@NoCalibInfoFor_FLN_:No calibration information for `%s'."), r->path.c_str());
    std::vector<double> out;
    if (segment == 1) {
      // Nine values: the offset, the two from the summary and processing records, and the six
      // coefficients.
      out = {c->offset, c->summaryValue, c->processingValue};
      out.insert(out.end(), c->coefficients, c->coefficients + 6);
    } else {
      // Each table entry stands for this many pixels; a count of 0 is treated as 1 to keep the
      // division possible.
      const int n = c->tableCount, step = c->secondCount > 0 ? c->secondCount : 1;
      // One value for each pixel of a line, all 0 when the table is empty.
      out.resize(static_cast<size_t>(r->scene.pixels));
      for (int p = 0; p < r->scene.pixels && n > 0; ++p) {
        int i = p / step;
        if (n == 1) {
          // A single entry has no neighbour to interpolate with and holds for the whole line.
          out[static_cast<size_t>(p)] = c->table[0];
          continue;
        }
        // Keeps i + 1 inside the table. Pixels beyond the last entry continue the slope of the
        // last interval.
        if (i > n - 2) i = n - 2;
        // With a step of 16, pixel 40 gives i = 2 and t = (40 - 32) / 16 = 0.5, halfway between
        // entries 2 and 3.
        const double t = static_cast<double>(p - i * step) / step;
        out[static_cast<size_t>(p)] = c->table[i] + t * (c->table[i + 1] - c->table[i]);
      }
      // The table runs in slant range order; the image may run the
      // other way.
      const CEOSRecord* line = scene::Find(r->scene, scene::kImageData);
      uint32_t nearRange = 0, farRange = 0;
      // Turned round when one of the two rises and the other falls: a rising table with ranges
      // from 900 down to 800 is reversed. If either range cannot be read, the order stays as it
      // is.
      if (line && n > 1 && CEOSReadField(line, 65, "B4", &nearRange) && CEOSReadField(line, 73, "B4", &farRange) &&
          (c->table[n - 1] > c->table[0]) != (farRange > nearRange))
        std::reverse(out.begin(), out.end());
    }
    if (dimensionCount) *dimensionCount = 1;
    if (dimensions) dimensions[0] = static_cast<int>(out.size());
    // The dimensions are set by now, so a caller can ask for the size alone. Otherwise the array
    // is allocated with malloc and is the caller's to free.
    if (func == -1 || !values) return;
    *values = static_cast<double*>(std::malloc(sizeof(double) * (out.empty() ? 1 : out.size())));
    if (!out.empty()) std::memcpy(*values, out.data(), sizeof(double) * out.size());
  })
             ? 0
             : -1;
}

// The record holds the x origin, x step, y origin and y step. With 500000, 25, 5000000, -25, the
// point 500100, 4999900 is column 4, row 4. A nonzero direction turns units into pixels and needs
// steps other than 0; zero goes the other way.
void Unit2Pixel(const double* record, double* x, double* y, double* column, double* row, int direction) {
  if (!record || !x || !y || !column || !row) return;
  if (direction) {
    *column = (*x - record[0]) / record[1];
    *row = (*y - record[2]) / record[3];
  } else {
    *x = record[1] * *column + record[0];
    *y = record[3] * *row + record[2];
  }
}

void CEOSRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(CEOS_FORMAT);
    // Null when the format is already registered; the slots filled earlier then stay.
    if (!info) return;
    // The raw engine can serve size and pixel requests directly, because DefineChannels has
    // described every channel to it.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = CEOSOpen;
    info->Close = CEOSClose;
    info->Test = CEOSTestOpen;
    info->ProjectionIO = CEOSProjectionIO;
    info->SegNext = CEOSSegNext;
    info->SatEphemerisIO = CEOSSatEphemerisIO;
    info->ArrayIO = CEOSArrayIO;
    std::strcpy(info->ShortName, "CEO");
    info->Description = "CEOS Image";
  });
}
