// The IIS driver: the FLAB directory walked across its blocks, the label checked against the file, tile rows read
// into a per-channel cache, georeferencing from the user coordinate system, the orbit of the EOC header samples
// or the SPOT header records, and the binary segments read, grown and created.
#include "base/gdbfrmts/iis/iis.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/fixedfields.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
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

namespace {

// One directory entry as decoded by ReadDirectory. Segment numbers seen by callers are the entry's
// index in the list plus 1, whatever the entry's type.
struct Entry {
  int32_t type, subtype;
  int64_t offset;       // of the entry's data
  int64_t size;         // bytes
  int64_t entryOffset;  // of the entry itself
};

// The cached lines run from firstLine to lastLine, both included. The starting pair of -1 makes
// any line from 0 up a miss. The bytes keep the byte order of the file and are swapped only when a
// line is handed out.
struct TileRow {
  int64_t firstLine = -1, lastLine = -1;
  std::vector<uint8_t> bytes;  // one row of tiles
};

struct EphemerisDeleter {
  // The record comes from calloc in NewOrbit, so free gives it back once the library call has let
  // go of what hangs from it.
  void operator()(GDBSatEphemeris* e) const {
    GDBSatEphemerisFree(e);
    std::free(e);
  }
};

// EOC header samples, positions and velocities in metres and metres per
// second.
struct EocLineTime {
  int32_t day;
  double seconds;
};
struct EocEphemeris {
  int32_t day;
  double seconds, position[3], velocity[3];
};
struct EocAttitude {
  int32_t day;
  double seconds, value[3];
};

// One open file. The records form a linked list through next, starting at gFiles and keyed by the
// handle.
struct IISInfo_t {
  IISInfo_t* next = nullptr;
  FILE* handle = nullptr;
  int64_t directory = 0;  // byte offset D of the first directory block
  std::vector<Entry> entries;
  // Big-endian words of the label entry. Those used here are 1 (bytes per value), 2 and 3 (width
  // and height), 4 (channels), and 6 and 7 (tile width and height).
  int32_t label[12] = {};
  int bytesPerValue = 1;
  // Indexed by channel number minus 1 and sized once in OpenFile. IISReadTileLine also takes its
  // upper limit for the channel number from this size.
  std::vector<TileRow> tiles;
  ProjInfo_t projection{};
  // Where the file keeps its own length in blocks. IISBinaryIO rewrites that word when a segment
  // grows, and fileBlocks must change with it.
  int64_t lengthWordOffset = 0;
  int64_t fileBlocks = 0;
  std::unique_ptr<GDBSatEphemeris, EphemerisDeleter> orbit;  // null when the file has none
  // These three tables are filled only by ReadEocSamples; for a SPOT file they stay empty.
  std::vector<EocLineTime> lineTimes;
  std::vector<EocEphemeris> ephemerides;
  std::vector<EocAttitude> attitudes;
};

// Head of the list of open files. Find moves the record it looks up to this place, so the order
// changes with use.
IISInfo_t* gFiles = nullptr;

// A handle that is null, invalid or of another driver gives null without an error, which lets
// IISSegNext answer -1 quietly. Promote brings the match to the front, so the head is the result.
IISInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}
// As Find, but an unknown handle raises an error. Callers use the result without a null check and
// so depend on that error not returning to them.
IISInfo_t* Known(FILE* fp) {
  IISInfo_t* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  return r;
}

int32_t Big32(const uint8_t* p) {
  // The bytes are widened to unsigned before the shift, since a top byte of 0x80 or more shifted
  // by 24 would overflow an int. The bytes FF FF FF FE give -2, the directory's continuation mark.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 8 | p[3]);
}
// The inverse of Big32, with shifts of 24, 16, 8 and 0. Going through unsigned keeps negative
// marks exact: -1 is written as four FF bytes.
void PutBig32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (24 - 8 * i));
}
// The bits are built by value, not by swapping memory, so the result does not depend on the byte
// order of the machine. It needs a double of 8 bytes.
double BigReal(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// All or nothing: a short read raises an error, so code after the call can use the whole buffer. A
// negative offset, as a bad block number can give, is refused before the file is touched.
void ReadAt(FILE* fp, void* buffer, int64_t offset, int64_t count) {
  if (offset < 0 || DKRead(fp, buffer, offset, count) != count)
    IMPError(19, IMP_ERROR, NLSLookup("@IISFile_FLN_CutShort_NUM_:The IIS file %s ends before byte %lld.\n"),
             fp2filename(fp), static_cast<long long>(offset + count));
}

// Walks the directory from its first block, following continuation
// entries; every block is read once, so a loop of blocks ends.
void ReadDirectory(IISInfo_t& r) {
  uint8_t word[4];
  ReadAt(r.handle, word, 4, 4);
  // The word at byte 4 is taken as unsigned, so a directory beyond 2 GB keeps a positive offset.
  r.directory = static_cast<uint32_t>(Big32(word));
  r.lengthWordOffset = r.directory + 20;
  ReadAt(r.handle, word, r.lengthWordOffset, 4);
  r.fileBlocks = Big32(word);
  r.entries.clear();
  uint8_t block[IIS_BLOCK];
  int64_t blockOffset = r.directory;
  // Only the first directory block starts with a 24-byte head, whose last word is the file length.
  // Continuation blocks hold entries from byte 0, hence the reset of at below.
  int at = 24;
  std::set<int64_t> seen;
  while (seen.insert(blockOffset).second) {
    ReadAt(r.handle, block, blockOffset, IIS_BLOCK);
    bool next = false;
    for (; at + 16 <= IIS_BLOCK; at += 16) {
      const uint8_t* e = block + at;
      const int32_t type = Big32(e);
      if (type == -1) return;
      // A slot marked -3 is passed over and takes no index, so segment numbers count only live
      // entries. IISSegCreate may fill such a slot later.
      if (type == -3) continue;
      if (type == -2) {
        // A continuation block is numbered from the start of the file and from 0, unlike the data
        // blocks of ordinary entries further down.
        blockOffset = int64_t{Big32(e + 8)} * IIS_BLOCK;
        at = 0;
        next = true;
        break;
      }
      // At the limit the walk ends without an error and the entries gathered so far stay usable.
      if (r.entries.size() >= IIS_MAX_ENTRIES) return;
      // Data blocks are counted from 1 at the directory: block 1 is the directory's own offset and
      // block 3 lies two blocks after it. The size is read as unsigned, so a segment over 2 GB
      // does not turn negative.
      r.entries.push_back({type, Big32(e + 4), r.directory + (int64_t{Big32(e + 8)} - 1) * IIS_BLOCK,
                           static_cast<int64_t>(static_cast<uint32_t>(Big32(e + 12))), blockOffset + at});
    }
    // A block that ran out with neither an end mark nor a continuation closes the directory.
    if (!next) return;
  }
}

// The pointer leads into the entries vector, so it dies when ReadDirectory fills that vector
// again, as IISSegCreate does.
const Entry* FirstOfType(const IISInfo_t& r, int type) {
  for (const Entry& e : r.entries)
    if (e.type == type) return &e;
  return nullptr;
}

[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@IISFile_FLN_Damaged_TXT_:The IIS file %s is damaged:\n%s.\n"), path, what);
  // Reached only if the error call came back; it keeps the promise of [[noreturn]].
  std::abort();
}

void ReadUcs(IISInfo_t& r, const Entry& ucs) {
  uint8_t b[136] = {};
  ReadAt(r.handle, b, ucs.offset, sizeof b);
  const int kind = Big32(b + 4);
  char name[33] = {};
  // The name has 32 bytes and need not end in a zero, so it goes into a zeroed buffer one byte
  // longer.
  std::memcpy(name, b + 12, 32);
  double d[6];
  for (int i = 0; i < 6; ++i) d[i] = BigReal(b + 44 + 8 * i);
  char geosys[20] = "METRE";
  // For a UTM name the characters at 6 and 7 are taken as the zone digits. A name that does not
  // begin with UTM leaves the system at METRE.
  if (strncasecmp(name, "UTM", 3) == 0) std::snprintf(geosys, sizeof geosys, "UTM    %c%c   D000", name[6], name[7]);
  char canonical[20] = {};
  DecodeGeosys(geosys, canonical);
  // The linear kind stores a size and an offset per axis. With d[0] = 10 and d[1] = 500000 the
  // corner lies at x = 500010 and pixels are 10 wide.
  if (kind == 1) {
    Geosys2ProjInfo(&r.projection, canonical, d[0] + d[1], d[2] + d[3], d[0], d[2]);
    DebugOver(1, "<UCS %.32s linear found>\n", name);
  } else {
    // The other kind sets corner and pixel size but leaves the system at PIXEL, so an orbit read
    // afterwards may still replace the whole projection through PlaceByOrbit.
    Geosys2ProjInfo(&r.projection, "PIXEL", d[2], d[5], d[0], d[4]);
    DebugOver(1, "<UCS %.32s rigid found>\n", name);
  }
}

// ---- the orbit ----

// Orbital elements of one state vector. Angles in radians; lengths and
// speeds in the units of the position and velocity, with the gravitational
// constant given as its reciprocal in the same units.
struct OrbitElements {
  double radius, radialSpeed, inclination, latitudeArgument, node, angularSpeed, eccentricity, perigee;
  double tangentialSpeed;  // 0 when the velocity points along the radius
};

// Splits the velocity into a radial and a transverse part, gets the orbit plane from the position
// and the transverse direction, and the shape of the orbit from the two speeds. The reciprocal
// constant must match the units: EOC passes it for metres, SPOT for kilometres, a factor of 1e9
// apart.
OrbitElements IISOrbitElements(const double p[3], const double v[3], double inverseGM) {
  OrbitElements o{};
  double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  // A position of all zeros would divide by zero below, so a fixed radius stands in.
  if (r == 0) r = 685000;
  o.radius = r;
  const double vr = (p[0] * v[0] + p[1] * v[1] + p[2] * v[2]) / r;
  o.radialSpeed = vr;
  double t[3];
  // Taking the radial part out of the velocity leaves the direction of flight across the radius,
  // which is scaled to length 1 below. For purely radial motion it stays zero, and the SPOT reader
  // turns that case into an error.
  for (int i = 0; i < 3; ++i) t[i] = v[i] - vr * p[i] / r;
  const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  o.tangentialSpeed = tl;
  if (tl != 0)
    for (double& c : t) c /= tl;
  // Position, flight direction and orbit normal are perpendicular unit vectors, so the squares of
  // their z parts sum to 1, which gives hz without a cross product. The negative root is taken, so
  // inclinations run from 90 to 180 degrees: z = 0 and t[2] = 0.99 give hz = -0.141 and about 98.1
  // degrees.
  const double x = p[0] / r, y = p[1] / r, z = p[2] / r;
  // Rounding may take the square just below zero for a polar orbit.
  const double hz = -std::sqrt(std::max(0.0, 1 - z * z - t[2] * t[2]));
  o.inclination = std::acos(hz);
  const double sinI = std::sin(o.inclination);
  // The sine of the argument is z over the sine of the inclination. Subtracting from pi picks the
  // descending half of the orbit, 90 to 270 degrees, so a point on the equator gives 180. The
  // clamp keeps rounding from pushing asin out of its range.
  if (sinI != 0) o.latitudeArgument = M_PI - std::asin(std::clamp(z / sinI, -1.0, 1.0));
  // These two follow from the same perpendicular triple, and hx holds the normal's y part while hy
  // holds its x part. That is why the node, the line where the orbit plane cuts the equator, is
  // atan2(hy, -hx). The starting values serve a polar orbit, where hz is 0 and the quotients do
  // not exist.
  double hx = 0, hy = t[1];
  if (hz != 0) {
    hx = -(z * y + t[2] * t[1]) / hz;
    hy = -(x * z + t[2] * t[0]) / hz;
  }
  o.node = std::atan2(hy, -hx);
  const double speed2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // The transverse speed over the radius. The floor at 0 catches a difference that rounding has
  // made slightly negative.
  o.angularSpeed = std::sqrt(std::max(0.0, speed2 - vr * vr)) / r;
  // The two parts of the eccentricity, along the sine and cosine of the true anomaly. On a
  // circular orbit the radial speed is 0 and the cube of the radius times the squared angular
  // speed equals the gravitational constant, so both vanish.
  const double eSin = r * r * o.angularSpeed * vr * inverseGM;
  const double eCos = r * r * r * o.angularSpeed * o.angularSpeed * inverseGM - 1;
  o.eccentricity = std::sqrt(eSin * eSin + eCos * eCos);
  // The angle from perigee to the satellite is taken off the angle from node to satellite, which
  // leaves node to perigee.
  o.perigee = o.latitudeArgument - std::atan2(eSin, eCos);
  return o;
}

// A weight outside 0 to 1 extrapolates along the same line, and SpotAttitudeModel uses this for a
// centre line beyond its samples.
double Interpolated(double a, double b, double w) { return a + (b - a) * w; }

// The first sample whose time passes t, in the direction the times run;
// 0 when there is none (or it is the first, which has no predecessor).
template <class Sample>
size_t Bracket(const std::vector<Sample>& samples, double t) {
  // Needs at least two samples, which ReadEocSamples checks before any call. For times 0, 60 and
  // 120, t = 75 gives 2, so samples 1 and 2 enclose it; t = 60 also gives 2, while t = 120 finds
  // no later sample and gives 0.
  const bool rising = samples[1].seconds > samples[0].seconds;
  for (size_t i = 0; i < samples.size(); ++i)
    if (rising ? samples[i].seconds > t : samples[i].seconds < t) return i;
  return 0;
}

// Reads the three EOC sample tables from the joined header block: line
// times, ephemeris samples and attitude samples, one entry each.
bool ReadEocSamples(IISInfo_t& r, const std::vector<uint8_t>& block, const int64_t sizes[3]) {
  // The tables start at the recorded entry sizes, not at the end of the last whole sample, so a
  // partial sample at the end of one table does not shift the next.
  const uint8_t* at = block.data();
  for (int64_t i = 0; i < sizes[0] / 16; ++i, at += 16) r.lineTimes.push_back({Big32(at), BigReal(at + 8)});
  at = block.data() + sizes[0];
  for (int64_t i = 0; i < sizes[1] / 64; ++i, at += 64) {
    EocEphemeris e{Big32(at), BigReal(at + 8), {}, {}};
    for (int k = 0; k < 3; ++k) {
      // The file has kilometres and kilometres per second; the reciprocal constant used for EOC
      // orbits is in metres.
      e.position[k] = BigReal(at + 16 + 8 * k) * 1000;
      e.velocity[k] = BigReal(at + 40 + 8 * k) * 1000;
    }
    r.ephemerides.push_back(e);
  }
  at = block.data() + sizes[0] + sizes[1];
  for (int64_t i = 0; i < sizes[2] / 40; ++i, at += 40)
    r.attitudes.push_back({Big32(at), BigReal(at + 8), {BigReal(at + 16), BigReal(at + 24), BigReal(at + 32)}});
  // IISEOCEphemeris reads the line time at index width / 2 - 1, so the width must be at least 2
  // and the table must reach that far. The other two tables need a pair to interpolate between.
  const size_t centre = static_cast<size_t>(r.label[2] / 2);
  return centre >= 1 && r.lineTimes.size() >= centre && r.ephemerides.size() >= 2 && r.attitudes.size() >= 2;
}

// The UTM system of a centre in degrees ("UTM %d %c E12", 17 bytes) and
// the centre's easting and northing in it.
bool UtmOfCentre(double lon, double lat, char* utm, double* easting, double* northing) {
  // The zone and row come from the centre itself, so a scene is described in one zone even when
  // its edges cross into the next.
  int zone = 0;
  char row = 'N';
  UTMZone(lon, lat, &zone, &row);
  std::snprintf(utm, 17, "UTM %d %c E12", zone, row);
  return GCTPSimpleTransform("LON E12", lon, lat, utm, easting, northing) != 0;
}

// A zeroed orbit record with its description and sensor texts.
std::unique_ptr<GDBSatEphemeris, EphemerisDeleter> NewOrbit(const char* description, const char* sensor) {
  std::unique_ptr<GDBSatEphemeris, EphemerisDeleter> orbit(
      static_cast<GDBSatEphemeris*>(std::calloc(1, sizeof(GDBSatEphemeris))));
  // Without memory the empty pointer is passed on, and the callers then leave the file without an
  // orbit instead of failing the open.
  if (!orbit) return orbit;
  GDBSatEphemeris* e = orbit.get();
  std::snprintf(e->SatelliteDesc, sizeof e->SatelliteDesc, "%s", description);
  std::snprintf(e->SatelliteSensor, sizeof e->SatelliteSensor, "%s", sensor);
  std::snprintf(e->SensorNumber, sizeof e->SensorNumber, "%s", "1");
  // Stays so unless the SPOT reader attaches an attitude table.
  e->Type = GDB_ORBIT_NO_DATA;
  return orbit;
}

// An image the user coordinate system left in pixels is placed by its
// orbit's centre.
void PlaceByOrbit(IISInfo_t& r, const char* utm, double ulX, double ulY, double pixel) {
  // A projection set by the user coordinate system takes precedence, so this must run after
  // ReadUcs.
  if (strncasecmp(r.projection.geosys, "PIXEL", 5) != 0) return;
  char canonical[20] = {};
  DecodeGeosys(utm, canonical);
  // The line size is negative because northings fall as line numbers rise.
  Geosys2ProjInfo(&r.projection, canonical, ulX, ulY, pixel, -pixel);
}

// Interpolates the state of the satellite at the time of the image centre. Each early return
// leaves the file open without an orbit and its projection as it was.
void IISEOCEphemeris(IISInfo_t& r, const std::vector<uint8_t>& block, const int64_t sizes[3]) {
  if (!ReadEocSamples(r, block, sizes)) {
    DebugOver(1, "<IIS: too few EOC header samples for an orbit>\n");
    return;
  }
  const int64_t width = r.label[2], height = r.label[3];
  // Line times are indexed from 0, so a label width of 1000 picks sample 499.
  const double t = r.lineTimes[static_cast<size_t>(width / 2 - 1)].seconds;
  const size_t i = Bracket(r.ephemerides, t);
  if (i == 0) {
    std::printf("Error in ephemeris data time\n");
    return;
  }
  const size_t a = Bracket(r.attitudes, t);
  if (a == 0) {
    std::printf("Error in attitude time\n");
    return;
  }
  const EocEphemeris &e1 = r.ephemerides[i - 1], &e2 = r.ephemerides[i];
  // The bracket puts t between the two samples, so w runs from 0 up to, but not including, 1.
  const double w = (t - e1.seconds) / (e2.seconds - e1.seconds);
  const double inverseGM = 2.5087767044227525e-15;
  const OrbitElements o1 = IISOrbitElements(e1.position, e1.velocity, inverseGM);
  const OrbitElements o2 = IISOrbitElements(e2.position, e2.velocity, inverseGM);
  const auto geocentric = [](const EocEphemeris& e) {
    return std::atan2(e.position[2], std::hypot(e.position[0], e.position[1]));
  };
  // The angles at the Earth's centre are interpolated first and then changed to geodetic latitude
  // by scaling the tangent with the ellipsoid's axis ratio squared: 45 degrees becomes about
  // 45.19.
  const double latitudeC = Interpolated(geocentric(e1), geocentric(e2), w);
  const double latitude = std::atan(std::tan(latitudeC) * 1.0067394967423335);
  // The coordinates are interpolated, not the two longitudes, so a pass across the 180 degree
  // meridian makes no jump.
  const double longitude =
      std::atan2(Interpolated(e1.position[1], e2.position[1], w), Interpolated(e1.position[0], e2.position[0], w));
  const double radius = Interpolated(o1.radius, o2.radius, w);
  const double cosC = std::cos(latitudeC);
  // Height above the ellipsoid at the geocentric latitude. The root is 1 at the equator, giving
  // 6378137 m, and shrinks the radius to about 6356752 m at the poles.
  const double height0 = radius - 6378137 * std::sqrt(0.9933056200098024 / (1 - 0.006694379990197585 * cosC * cosC));
  const EocAttitude &a1 = r.attitudes[a - 1], &a2 = r.attitudes[a];
  const double attitude = Interpolated(a1.value[2], a2.value[2], (t - a1.seconds) / (a2.seconds - a1.seconds));

  const double toDegrees = 57.29577951308232;
  const double lon = longitude * toDegrees, lat = latitude * toDegrees;
  char utm[17];
  double easting = 0, northing = 0;
  if (!UtmOfCentre(lon, lat, utm, &easting, &northing)) {
    DebugOver(1, "<IIS: the orbit centre has no UTM position>\n");
    return;
  }

  std::unique_ptr<GDBSatEphemeris, EphemerisDeleter> orbit = NewOrbit("EOC IIS format", "EOC-1           ");
  GDBSatEphemeris* e = orbit.get();
  if (!e) return;
  e->NumColCentre = static_cast<double>(width / 2);
  e->NumLineCentre = static_cast<double>(height / 2);
  e->EarthSatelliteDist = radius;
  e->RadialSpeed = Interpolated(o1.radialSpeed, o2.radialSpeed, w);
  e->Inclination = Interpolated(o1.inclination, o2.inclination, w);
  e->SatelliteArg = Interpolated(o1.latitudeArgument, o2.latitudeArgument, w);
  e->AscNodeLong = Interpolated(o1.node, o2.node, w);
  e->AngularSpd = Interpolated(o1.angularSpeed, o2.angularSpeed, w);
  e->Eccentricity = Interpolated(o1.eccentricity, o2.eccentricity, w);
  e->ArgPerigee = Interpolated(o1.perigee, o2.perigee, w);
  e->TimeAtCentre = t;
  e->LatCentre = latitude;
  e->LongCentre = longitude;
  e->LatCentreDeg = lat;
  e->LongCentreDeg = lon;
  e->Height = height0;
  e->NominalPitch = attitude;
  e->FieldOfView = 9.561e-06;
  e->TimeInterval = 0.0009765625;
  e->PixelRes = e->LineRes = 6.7;
  std::snprintf(e->MapUnit, sizeof e->MapUnit, "%s", utm);
  // For EOC the plain centre coordinates are UTM metres; the SPOT reader puts pixel and line there
  // instead.
  e->UtmXCentre = e->XCentre = easting;
  e->UtmYCentre = e->YCentre = northing;
  e->NumberSamplePerLine = e->ImageRecordLength = static_cast<int32_t>(width);
  e->NumberImageLine = static_cast<int32_t>(height);
  e->NumberBytePerPixel = 1;
  // The orbit is handed over only when complete, so a non-null orbit in the file record can be
  // given to callers without further checks.
  r.orbit = std::move(orbit);
  // From the centre to the upper left corner: a width of 1000 moves the easting 500 pixels of 6.7
  // m, or 3350 m, to the west.
  PlaceByOrbit(r, utm, easting - static_cast<double>(width / 2) * 6.7, northing + static_cast<double>(height / 2) * 6.7,
               6.7);
}

// ---- SPOT header records ----

const int kSpotRecord = 3960;

// Constants of the spectral modes, panchromatic (1) and multispectral (2):
// seconds per line, metres per pixel, look-angle offset and nominal pitch
// in degrees, angular size of a column, lines between attitude nodes.
struct SpotMode {
  double lineTime, pixelSize, lookOffset, pitch, fieldOfView;
  int nodeLines;
};
// Index 0 is panchromatic and 1 multispectral. Both node spacings cover the same time: 250 lines
// of 0.001504 s and 125 lines of 0.003008 s are each 0.376 s.
const SpotMode kSpotModes[2] = {{0.001504, 10, -0.163, -0.529, 1.2e-05, 250},
                                {0.003008, 20, 0.163, 0.529, 2.4e-05, 125}};

// Attitude sums to radians.
const double kAttitudeUnit = 2.181661564992912e-9;
// The table has this length whatever the height of the image.
const int kAttitudeTableLines = 6000;

double Number(const uint8_t* record, int at, int size) { return GDBGetFieldDouble(record + at, size); }

// A hemisphere letter, then degrees (3), minutes (2) and seconds (2).
double SpotAngle(const uint8_t* record, int at) {
  // For example N0453015 is 45 + 30/60 + 15/3600 = 45.5042 degrees; with S or W in front, in
  // either case, the result is negative.
  const double v = Number(record, at + 1, 3) + Number(record, at + 4, 2) / 60 + Number(record, at + 6, 2) / 3600;
  const int h = std::toupper(record[at]);
  return h == 'S' || h == 'W' ? -v : v;
}

// Tests whether a character can start a number field; a blank passes because the fields may be
// padded on the left.
bool NumericEntry(uint8_t c) { return std::isdigit(c) || c == ' ' || c == '+' || c == '-'; }

// The least-squares cubic through the points, evaluated at x.
double CubicAt(const double* xs, const double* ys, int n, double x) {
  // Holds the normal equations: column j of row i sums the powers i + j of x, and column 4 sums y
  // times power i. Four different x values at least are needed, or a pivot below becomes 0.
  double a[4][5] = {};
  for (int k = 0; k < n; ++k) {
    double p[7] = {1};
    for (int i = 1; i < 7; ++i) p[i] = p[i - 1] * xs[k];
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) a[i][j] += p[i + j];
      a[i][4] += p[i] * ys[k];
    }
  }
  // Elimination with the largest remaining entry as pivot, which limits the growth of rounding
  // errors between the very different powers.
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int i = c + 1; i < 4; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[pivot][c])) pivot = i;
    std::swap(a[c], a[pivot]);
    for (int i = c + 1; i < 4; ++i) {
      const double f = a[i][c] / a[c][c];
      for (int j = c; j < 5; ++j) a[i][j] -= f * a[c][j];
    }
  }
  double coef[4];
  // Solved from the last unknown up, since row i then contains only coefficients already known.
  for (int i = 3; i >= 0; --i) {
    double v = a[i][4];
    for (int j = i + 1; j < 4; ++j) v -= a[i][j] * coef[j];
    coef[i] = v / a[i][i];
  }
  return coef[0] + x * (coef[1] + x * (coef[2] + x * coef[3]));
}

struct SpotAttitude {
  double line;      // relative to the centre line once detrended
  // The caller fills in the rates themselves; SpotAttitudeModel sums them in its own copy of the
  // samples.
  double value[3];  // running sums of the three rates
};

// The level-1A attitude model: the running sums of the rates taken about
// the centre line and cleared of their linear drift, whose slopes become
// the drift rates; the detrended sums, smoothed at 25 nodes about the
// centre line and turned into ground offsets by the look geometry, give
// the per-line table.
AttSeg* SpotAttitudeModel(std::vector<SpotAttitude> s, double centreLine, const SpotMode& mode, double lookAngle,
                          double orbitRadius, double earthRadius) {
  const size_t n = s.size();
  // The centre is interpolated between two samples, so fewer than two give no model, and the
  // caller keeps the orbit without attitude.
  if (n < 2 || !std::isfinite(centreLine)) return nullptr;
  // Turns rates into sums in place: 2, 3, -1 becomes 2, 5, 4. The order must be ascending, as each
  // step uses the sum just made.
  for (size_t k = 1; k < n; ++k)
    for (int j = 0; j < 3; ++j) s[k].value[j] += s[k - 1].value[j];
  size_t b = 0;  // the last sample below the centre line, within the table
  while (b + 1 < n && s[b + 1].line < centreLine) ++b;
  if (b + 1 >= n) b = n - 2;
  // Two samples with the same line number would divide by zero; the first of them is then used as
  // it stands.
  const double span = s[b + 1].line - s[b].line;
  const double w = span != 0 ? (centreLine - s[b].line) / span : 0;
  double centre[3];
  for (int j = 0; j < 3; ++j) centre[j] = Interpolated(s[b].value[j], s[b + 1].value[j], w);
  double ll = 0;
  for (SpotAttitude& a : s) {
    a.line -= centreLine;
    // After this the curves pass through zero at the centre line, which is what allows the drift
    // to be fitted as a slope without a constant term.
    for (int j = 0; j < 3; ++j) a.value[j] -= centre[j];
    ll += a.line * a.line;
  }
  auto* att = static_cast<AttSeg*>(std::calloc(1, sizeof(AttSeg)));
  if (!att) return nullptr;
  // This fixes the meaning of the three columns: roll, pitch, yaw.
  double* drift[3] = {&att->Roll, &att->Pitch, &att->Yaw};
  for (int j = 0; j < 3; ++j) {
    double lv = 0;
    for (const SpotAttitude& a : s) lv += a.line * a.value[j];
    // Least squares for a line through the origin: the sum of line times value over the sum of
    // squared lines. Dividing by the line time below changes the slope from per line to per
    // second.
    const double slope = ll != 0 ? lv / ll : 0;
    for (SpotAttitude& a : s) a.value[j] -= slope * a.line;
    *drift[j] = slope * kAttitudeUnit / mode.lineTime;
  }

  // A small angle of roll moves the ground point across the track by the
  // slant range over the cosine of the incidence; one of pitch moves it
  // along the track by the slant range over the squared cosine of the
  // nominal pitch.
  const double theta = lookAngle / 57.29577951308232, pitch = mode.pitch / 57.29577951308232;
  // The line of sight meets a sphere of the Earth's radius. Looking straight down, the slant range
  // is the orbit radius minus the Earth's radius; a line of sight that misses the sphere uses that
  // same height instead of the root of a negative number.
  const double inside = earthRadius * earthRadius - std::pow(orbitRadius * std::sin(theta), 2);
  const double slant = inside > 0 ? orbitRadius * std::cos(theta) - std::sqrt(inside) : orbitRadius - earthRadius;
  const double incidence = std::asin(std::clamp(orbitRadius * std::sin(theta) / earthRadius, -1.0, 1.0));
  const double across = slant / std::cos(incidence), along = slant / (std::cos(pitch) * std::cos(pitch));

  enum { kNodes = 25 };
  double nodes[kNodes][2];
  for (int i = 0; i < kNodes; ++i) {
    // Nodes run from 12 spacings before the centre to 12 after it: lines -3000 to 3000
    // panchromatic, -1500 to 1500 multispectral.
    const double at = static_cast<double>((i - 12) * mode.nodeLines);
    size_t m = 0;  // the last sample at or before the node
    while (m + 1 < n && s[m + 1].line <= at) ++m;
    const double weights[4] = {1, 2, 2, 1};
    double sum[3] = {};
    for (int q = 0; q < 4; ++q) {
      // Weights 1, 2, 2, 1 over 6 cover the samples from m - 1 to m + 2. Beyond the ends the
      // nearest sample is repeated, so m = 0 uses 0, 0, 1, 2. The signed type matters, as m - 1
      // would wrap for an unsigned 0.
      const auto k = static_cast<size_t>(
          std::clamp<long long>(static_cast<long long>(m) - 1 + q, 0, static_cast<long long>(n) - 1));
      for (int j = 0; j < 3; ++j) sum[j] += weights[q] * s[k].value[j] / 6;
    }
    // Column 0 holds the offset along the track, from pitch, and column 1 the one across it, from
    // roll. Yaw enters only as a drift rate.
    nodes[i][0] = sum[1] * kAttitudeUnit * along;
    nodes[i][1] = sum[0] * kAttitudeUnit * across;
  }
  att->NumberData = kAttitudeTableLines;
  // Rounded up to blocks of ten lines, which makes 600 for the 6000 lines.
  att->NumberBlockData = (kAttitudeTableLines + 9) / 10;
  att->Line = static_cast<GDBAttLine*>(std::calloc(kAttitudeTableLines, sizeof(GDBAttLine)));
  if (!att->Line) {
    std::free(att);
    return nullptr;
  }
  for (int k = 0; k < kAttitudeTableLines; ++k) {
    // The position of 1-based line k + 1 among the nodes: the centre line falls on node 12, and
    // 125 lines later in panchromatic mode is 12.5. Lines outside the nodes keep the value of the
    // nearest end.
    const double f = std::clamp((k + 1 - centreLine) / mode.nodeLines + 12, 0.0, kNodes - 1.0);
    // Stops at node 23 so that i + 1 exists; at f = 24 the weight becomes 1 and gives the last
    // node exactly.
    const int i = std::min(static_cast<int>(f), kNodes - 2);
    att->Line[k].ChangeInAttitude = Interpolated(nodes[i][0], nodes[i + 1][0], f - i);
    att->Line[k].ChangeEarthSatelliteDist = Interpolated(nodes[i][1], nodes[i + 1][1], f - i);
  }
  return att;
}

// The orbit of SPOT header records 2 and 3 (R2, R3): the orbital
// elements of the ephemeris samples fitted by cubics at the centre time,
// the scene's centre and corners, and for level 1A the attitude model.
void IISSPOTEphemeris(IISInfo_t& r, const std::vector<uint8_t>& block) {
  if (block.size() < 3 * kSpotRecord) {
    DebugOver(1, "<IIS: SPOT header records without the third record give no orbit>\n");
    return;
  }
  const uint8_t* r2 = block.data() + kSpotRecord;
  const uint8_t* r3 = block.data() + 2 * kSpotRecord;
  const double centreLine = Number(r2, 128, 4), centrePixel = Number(r2, 144, 4);
  // The spectral mode letter decides line time, pixel size and angles alike; anything but X counts
  // as panchromatic.
  const SpotMode& mode = kSpotModes[std::toupper(r2[644]) == 'X' ? 1 : 0];
  const double mirrorStep = Number(r2, 690, 2);
  const bool levelOneA = r2[1316] == '1' && std::toupper(r2[1317]) == 'A';
  // Text in these two bytes marks the layout with wider fields: numbers of 10 characters instead
  // of 9, times of 12 instead of 5, and the date in record 2 instead of record 3.
  const bool timeField = r2[500] != ' ' || r2[501] != ' ';
  const double centreTime = Number(r3, 981, 9);

  // Ephemeris samples, kilometres and kilometres per second.
  const int width = timeField ? 10 : 9;
  double position[9][3], velocity[9][3], times[9];
  for (int k = 0; k < 9; ++k) {
    const uint8_t* at = r3 + 20 + 100 * k;
    for (int i = 0; i < 3; ++i) {
      position[k][i] = Number(at, 12 * i, width);
      velocity[k][i] = Number(at, 36 + 12 * i, width);
    }
    times[k] = Number(at, 77, timeField ? 12 : 5);
    const double d =
        std::sqrt(position[k][0] * position[k][0] + position[k][1] * position[k][1] + position[k][2] * position[k][2]);
    // Written as a negated range so that a value that is not a number fails as well. All nine
    // samples are checked, although the fit uses the first eight.
    if (!(d >= 6000 && d <= 8000))
      IMPError(11, IMP_ERROR,
               NLSLookup("@IncorrectDisBetwEarthAndSat_NUM_:Incorrect distance between center of earth & satellite "
                         "`%f'."),
               d);
  }
  // The 73rd attitude entry may be absent, which lowers the count to 72; a bad entry before it is
  // an error. The check runs for any processing level.
  int attitudeCount = 73;
  for (int k = 0; k < 73; ++k)
    if (!NumericEntry(r3[1000 + 20 * k])) {
      if (k < 72)
        IMPError(100, IMP_ERROR, "%s", NLSLookup("@ErrReadingAltitudeData:Error in reading altitude data.\n"));
      attitudeCount = 72;
    }

  // The elements of the first eight samples, angles in degrees.
  const double toDegrees = 57.29577951308232;
  double elements[8][8];
  for (int k = 0; k < 8; ++k) {
    const OrbitElements o = IISOrbitElements(position[k], velocity[k], 2.5087767044227527e-6);
    if (o.tangentialSpeed == 0) {
      std::printf("Incorrect ephemeris data at:\n");
      std::printf("Position X=%f  Position Y=%f  Position Z=%f\n", position[k][0], position[k][1], position[k][2]);
      std::printf("Velocity X=%f  Velocity Y=%f  Velocity Z=%f\n", velocity[k][0], velocity[k][1], velocity[k][2]);
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@IncorrectEphemerisData:Incorrect ephemeris data.\n"));
    }
    // Brings the node into 0 to 360 degrees, so -30 becomes 330.
    double node = std::fmod(o.node * toDegrees, 360.0);
    if (node < 0) node += 360;
    const double e[8] = {o.radius,
                         o.radialSpeed,
                         o.inclination * toDegrees,
                         o.latitudeArgument * toDegrees,
                         node,
                         o.angularSpeed * toDegrees,
                         o.eccentricity,
                         o.perigee * toDegrees};
    std::copy(e, e + 8, elements[k]);
  }
  // Samples a minute apart, about the middle of the fourth and fifth.
  const double middle = (times[3] + times[4]) / 2;
  double xs[8], fitted[8];
  for (int k = 0; k < 8; ++k) xs[k] = k - 3.5;
  for (int j = 0; j < 8; ++j) {
    double ys[8];
    for (int k = 0; k < 8; ++k) ys[k] = elements[k][j];
    fitted[j] = CubicAt(xs, ys, 8, (centreTime - middle) / 60);
  }
  // The fit was made in kilometres; the orbit record and the attitude model take metres.
  const double radius = fitted[0] * 1000, radialSpeed = fitted[1] * 1000;
  // Mirror step 48 is the straight view before the mode's offset: step 50 in panchromatic mode
  // gives 2 * 0.6 - 0.163 = 1.037 degrees.
  const double lookAngle = (mirrorStep - 48) * 0.6 + mode.lookOffset;

  const double lat = SpotAngle(r2, 84), lon = SpotAngle(r2, 100);
  char utm[17];
  double easting = 0, northing = 0;
  if (!std::isfinite(lat) || !std::isfinite(lon) || !UtmOfCentre(lon, lat, utm, &easting, &northing)) {
    DebugOver(1, "<IIS: the SPOT scene centre has no UTM position>\n");
    return;
  }

  std::unique_ptr<GDBSatEphemeris, EphemerisDeleter> orbit = NewOrbit("SPOT IIS format", "PLA-1           ");
  GDBSatEphemeris* e = orbit.get();
  if (!e) return;
  GDBGetFieldText(e->DateImageTaken, timeField ? r2 + 500 : r3 + 956, 8);
  e->EarthSatelliteDist = radius;
  e->RadialSpeed = radialSpeed;
  e->Inclination = fitted[2] / toDegrees;
  e->SatelliteArg = fitted[3] / toDegrees;
  e->AscNodeLong = fitted[4] / toDegrees;
  e->AngularSpd = fitted[5] / toDegrees;
  e->Eccentricity = fitted[6];
  e->ArgPerigee = fitted[7] / toDegrees;
  e->TimeAtCentre = centreTime;
  e->NumColCentre = e->XCentre = centrePixel;
  e->NumLineCentre = e->YCentre = centreLine;
  e->ViewAngle = lookAngle / toDegrees;
  e->LatCentreDeg = lat;
  e->LongCentreDeg = lon;
  e->LatCentre = lat / toDegrees;
  e->LongCentre = lon / toDegrees;
  e->UtmXCentre = easting;
  e->UtmYCentre = northing;
  // Ties the place of a corner in record 2 to the fields it fills. The groups are 64 bytes apart
  // and laid out like the centre's: latitude, longitude at 16, line at 44, pixel at 60.
  struct Corner {
    int at;
    double *lat, *lon, *utmX, *utmY, *x, *y;
  } corners[4] = {{148, &e->LatUL, &e->LongUL, &e->UtmXUL, &e->UtmYUL, &e->XUL, &e->YUL},
                  {212, &e->LatUR, &e->LongUR, &e->UtmXUR, &e->UtmYUR, &e->XUR, &e->YUR},
                  {276, &e->LatLR, &e->LongLR, &e->UtmXLR, &e->UtmYLR, &e->XLR, &e->YLR},
                  {340, &e->LatLL, &e->LongLL, &e->UtmXLL, &e->UtmYLL, &e->XLL, &e->YLL}};
  for (const Corner& c : corners) {
    *c.lat = SpotAngle(r2, c.at);
    *c.lon = SpotAngle(r2, c.at + 16);
    // A corner that cannot be converted gets UTM zeros and does not cost the scene its orbit,
    // unlike a failure at the centre. All corners use the centre's zone.
    if (!std::isfinite(*c.lat) || !std::isfinite(*c.lon) ||
        !GCTPSimpleTransform("LON E12", *c.lon, *c.lat, utm, c.utmX, c.utmY))
      *c.utmX = *c.utmY = 0;
    // Line before pixel, as for the centre.
    *c.y = Number(r2, c.at + 44, 4);
    *c.x = Number(r2, c.at + 60, 4);
  }
  e->CornerAvail = 1;
  e->FieldOfView = mode.fieldOfView;
  e->NominalPitch = mode.pitch / toDegrees;
  e->TimeInterval = mode.lineTime;
  e->PixelRes = e->LineRes = mode.pixelSize;
  std::snprintf(e->MapUnit, sizeof e->MapUnit, "%s", utm);
  const int64_t imageWidth = r.label[2], imageHeight = r.label[3];
  e->NumberSamplePerLine = e->ImageRecordLength = static_cast<int32_t>(imageWidth);
  e->NumberImageLine = static_cast<int32_t>(imageHeight);
  e->NumberBytePerPixel = 1;
  // The level-1B kind stays 0: these records carry no level-1B
  // coefficients, and a positive kind would have the satellite model
  // convert positions with zeros.

  if (levelOneA) {
    std::vector<SpotAttitude> samples;
    for (int k = 0; k < attitudeCount; ++k) {
      const uint8_t* at = r3 + 1000 + 20 * k;
      const double line = Number(at, 0, 4);
      // A line number of 0 ends the list early, so the model may get fewer samples than were
      // counted.
      if (line == 0) break;
      samples.push_back({line, {Number(at, 4, 5), Number(at, 9, 5), Number(at, 14, 5)}});
    }
    // The scene latitude is geodetic here, so the tangent is divided, the reverse of the step for
    // EOC, to get the geocentric latitude the radius formula needs.
    const double cosLat = std::cos(std::atan(std::tan(e->LatCentre) / 1.0067394967423335));
    const double earthRadius = 6378137 * std::sqrt(0.9933056200098024 / (1 - 0.006694379990197585 * cosLat * cosLat));
    if (AttSeg* att = SpotAttitudeModel(samples, centreLine, mode, lookAngle, radius, earthRadius)) {
      e->OrbitLine = static_cast<GDBOrbitLine*>(std::calloc(1, sizeof(GDBOrbitLine)));
      // The table does not yet belong to the orbit record, so its deleter would not reach it and
      // both parts are freed by hand.
      if (!e->OrbitLine) {
        std::free(att->Line);
        std::free(att);
        return;
      }
      e->OrbitLine->AttitudeSeg = att;
      // Set only once the table is attached, so readers of the type never find an attitude orbit
      // without its data.
      e->Type = GDB_ORBIT_ATTITUDE;
    }
  }
  r.orbit = std::move(orbit);
  // The corner is reached from the centre pixel and line of the header, not from half the image
  // size: pixel 3000 at 10 m lies 30000 m east of it.
  PlaceByOrbit(r, utm, easting - centrePixel * mode.pixelSize, northing + centreLine * mode.pixelSize, mode.pixelSize);
}

// The orbit from the header records (every type-208 entry after the first
// directory entry, joined). Files whose second 3960-byte record says
// "SPOT" carry SPOT header records; the others carry EOC samples.
void IISBuildEphemeris(IISInfo_t& r) {
  std::vector<uint8_t> block;
  int64_t sizes[3] = {};
  int kept = 0;
  for (size_t k = 1; k < r.entries.size(); ++k) {
    const Entry& e = r.entries[k];
    if (e.type != IIS_FLAB_HEADER) continue;
    // An entry reaching past the end of the file gives no orbit.
    if (e.offset < 0 || e.size > DKSize(fp2filename(r.handle)) - e.offset) return;
    // Reached only when the entry fits in the file, so a false size cannot ask for a huge buffer.
    // The place is kept as an index because the resize may move the block.
    const size_t at = block.size();
    block.resize(at + static_cast<size_t>(e.size));
    ReadAt(r.handle, block.data() + at, e.offset, e.size);
    // Only the first three entries mark out EOC tables; later ones are joined for the SPOT layout
    // but have no size of their own.
    if (kept < 3) sizes[kept++] = e.size;
  }
  if (block.empty()) return;
  // The length test comes first, so the comparison stays inside the block. A SPOT match here still
  // needs the third record, which IISSPOTEphemeris checks itself.
  if (block.size() >= 2 * 3960 &&
      strncasecmp(reinterpret_cast<const char*>(block.data()) + 3960 + 612, "SPOT", 4) == 0) {
    IISSPOTEphemeris(r, block);
    return;
  }
  IISEOCEphemeris(r, block, sizes);
}

FILE* OpenFile(const char* path, const char* mode) {
  // Only modes starting with r are accepted. Of these, exactly r+ opens for update; others such as
  // rb open for reading alone.
  if (!mode || (mode[0] != 'r' && mode[0] != 'R')) IMPErrChar(43, IMP_ERROR, "pszAccess", mode ? mode : "");
  // Binary segments are written through an "r+" handle.
  FILE* fp = DKOpen(path, IIS_FORMAT, strcasecmp(mode, "r+") == 0 ? "r+" : "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  // The steps below can raise errors at many points, so the guard is set up as soon as the file is
  // open; Keep, on the last line, is reached only by a complete open.
  OpenUnwind<IISInfo_t> unwind(&gFiles, fp);
  IISInfo_t* r = unwind.NewRecord();
  ReadDirectory(*r);
  const Entry* label = FirstOfType(*r, IIS_FLAB_LABEL);
  if (!label)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@CantFindIMbtLabelFlagRec:Can't find IMbtLabel flab record ... giving up.\n"));
  uint8_t words[48];
  ReadAt(fp, words, label->offset, sizeof words);
  for (int i = 0; i < 12; ++i) r->label[i] = Big32(words + 4 * i);
  const int dataType = r->label[1];
  // Values of 1, 2 and 4 bytes map to channel types 1, 3 and 4; 0 marks a size the driver does not
  // read.
  const int channelType = dataType == 1 ? 1 : dataType == 2 ? 3 : dataType == 4 ? 4 : 0;
  if (!channelType)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnsupportedRasterDataType_NUM_In_FLN_:Unsupported raster data type `%d'\nin file %s.\n"),
             dataType, path);
  r->bytesPerValue = dataType;
  const int64_t width = r->label[2], height = r->label[3], channels = r->label[4];
  const int64_t tileWidth = r->label[6], tileHeight = r->label[7];
  // Later divisions and tile arithmetic rest on these limits: sizes of at least 1 and tiles no
  // larger than the image.
  if (width < 1 || height < 1 || channels < 1 || tileWidth < 1 || tileHeight < 1 || tileWidth > width ||
      tileHeight > height)
    Damaged(path,
            MkName(NLSLookup("@IISLabelSizes:its label gives %lld x %lld pixels, %lld channels and tiles of %lld "
                             "x %lld"),
                   static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(channels),
                   static_cast<long long>(tileWidth), static_cast<long long>(tileHeight)));
  // Rounded up, so a partly filled tile at the edge counts: 1000 pixels in tiles of 256 make 4.
  const int64_t across = (width + tileWidth - 1) / tileWidth, down = (height + tileHeight - 1) / tileHeight;
  // The sizes come straight from the file, and their product can exceed 64 bits, so it is formed
  // in 128 bits and tested before it is narrowed.
  const __int128 imageBytes =
      static_cast<__int128>(tileWidth) * tileHeight * r->bytesPerValue * across * down * channels;
  if (imageBytes > INT64_MAX / 2)
    Damaged(path, NLSLookup("@IISImageTooLarge:its sizes give an image larger than any file"));
  if (const char* why = ImagePastFile(static_cast<int64_t>(imageBytes), DKSize(path))) Damaged(path, why);

  if (RawDefine(fp, static_cast<int>(width), static_cast<int>(height), static_cast<int>(channels), channelType,
                RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  r->tiles.resize(static_cast<size_t>(channels));
  // The reader hands over values in the machine's byte order.
  for (int c = 1; c <= channels; ++c) FCNSetChanInfo(fp, c, channelType, 1, IISReadTileLine, nullptr, c);

  // The order matters: pixels as the default, then the user coordinate system, then the orbit,
  // which places the image only if it is still in pixels. The orbit also needs the label's width
  // and height, read above.
  Geosys2ProjInfo(&r->projection, "PIXEL", 0, 0, 1, 1);
  if (const Entry* ucs = FirstOfType(*r, IIS_FLAB_UCS))
    ReadUcs(*r, *ucs);
  else
    DebugOver(1, "<No UCS found ... default to pixel>\n");
  if (FirstOfType(*r, IIS_FLAB_HEADER)) IISBuildEphemeris(*r);
  return unwind.Keep();
}

// Segment numbers cover entries of all types, so binary ones need not be consecutive: label,
// image, binary makes the binary segment number 3. The reference holds until the directory is read
// again.
const Entry& BinarySegment(IISInfo_t& r, int segment) {
  if (segment < 1 || segment > static_cast<int>(r.entries.size())) IMPErrInt(23, IMP_ERROR, "Segment", segment, -1);
  const Entry& e = r.entries[static_cast<size_t>(segment - 1)];
  if (e.type != IIS_FLAB_BINARY) IMPErrInt(22, IMP_ERROR, "Segment", segment, -1);
  return e;
}

}  // namespace

int IISTestOpen(const GDBTestInfo* probe) {
  // More than a whole block must be at hand, which also covers the bytes looked at below.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= IIS_BLOCK) return 0;
  const char* h = probe->header;
  return h[0] == 0 && h[1] == 0 && h[2] == 0 && h[3] == 0 && strncasecmp(h + 8, "IIS ", 4) == 0 ? 1 : 0;
}

FILE* IISOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // The trap gives false when the body raised an error, and the caller then gets null; other entry
  // points turn the same answer into 0 or -1.
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode); })) return nullptr;
  return fp;
}

int IISClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

// Called for one line of one channel, with lines counted from 0 and channels from 1. Neighbouring
// lines mostly come from the cached tile row, so reading downwards touches the file once per tile
// height.
int IISReadTileLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  IISInfo_t* r = Known(fp);
  // Outside the image the answer is 0 without an error, whereas a file with no image entry raises
  // one.
  if (channel < 1 || channel > static_cast<intptr_t>(r->tiles.size()) || line < 0 || line >= r->label[3]) return 0;
  const int64_t width = r->label[2], height = r->label[3];
  const int64_t tileWidth = r->label[6], tileHeight = r->label[7], size = r->bytesPerValue;
  const int64_t across = (width + tileWidth - 1) / tileWidth, down = (height + tileHeight - 1) / tileHeight;
  const int64_t tileBytes = tileWidth * tileHeight * size;
  TileRow& cache = r->tiles[static_cast<size_t>(channel - 1)];
  if (line < cache.firstLine || line > cache.lastLine) {
    const Entry* image = FirstOfType(*r, IIS_FLAB_IMAGE);
    if (!image)
      IMPError(-1, IMP_ERROR, NLSLookup("@UnableFindImageDataIn_FLN_:Unable to find image data within %s."),
               fp2filename(fp));
    const int64_t row = line / tileHeight;
    cache.bytes.resize(static_cast<size_t>(tileBytes * across));
    for (int64_t c = 0; c < across; ++c) {
      // Tiles run down the columns first, then across, then by channel. With 4 across and 3 down,
      // row 1, column 2, channel 2 is tile 1 + 2 * 3 + 12 = 19.
      const int64_t at = image->offset + tileBytes * (row + c * down + across * down * (channel - 1));
      uint8_t* into = cache.bytes.data() + c * tileBytes;
      // A tile cut short by the end of the file reads as zeros.
      const int64_t got = std::max<int64_t>(0, DKRead(fp, into, at, tileBytes));
      std::fill(into + got, into + tileBytes, 0);
    }
    // Set after the tiles are in place, so the range describes bytes really held. The last row may
    // span lines below the image; the check at the top keeps them from being asked for.
    cache.firstLine = row * tileHeight;
    cache.lastLine = cache.firstLine + tileHeight - 1;
  }
  const int64_t inTile = line - cache.firstLine;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const int64_t wanted = std::min<int64_t>(pixels, width);
  for (int64_t c = 0; c < across; ++c) {
    const int64_t first = c * tileWidth;
    // Cuts the padding of the last tile: at width 1000 and tile width 256, column 3 gives 1000 -
    // 768 = 232 pixels.
    const int64_t n = std::min(tileWidth, wanted - first);
    if (n <= 0) break;
    const uint8_t* from = cache.bytes.data() + c * tileBytes + inTile * tileWidth * size;
    uint8_t* to = out + first * size;
    // Reverses the bytes within a value, from the file's big-endian order to that of a
    // little-endian machine. One-byte values pass unchanged.
    for (int64_t i = 0; i < n; ++i)
      for (int64_t b = 0; b < size; ++b) to[i * size + b] = from[i * size + size - 1 - b];
  }
  return 1;
}

int IISProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    IISInfo_t* r = Known(fp);
    // A write changes nothing in the file or its record and leaves only a debug note; the result
    // is then the kind of the caller's own projection. An unknown handle gives -1.
    if (mode == 0)
      *projection = r->projection;
    else
      DebugOver(1, "<IISProjectionIO() ... write not supproted>\n");
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

int IISSatEphemerisIO(FILE* fp, int mode, int, GDBSatEphemeris* record) {
  return IMPTrapHere([&] {
    IISInfo_t* r = Known(fp);
    if (mode != 0)
      IMPError(338, IMP_ERROR,
               NLSLookup("@UnableToWriteSatOrbIngoToI2SFilesOnlyReadingSupp_FLN_:Unable to write satellite orbital "
                         "information to\nI2S format files.  Only spot reading is supported.FILE = %s"),
               fp2filename(fp));
    if (!r->orbit)
      IMPError(23, IMP_ERROR, NLSLookup("@NoOrbitInfoFor_FLN_:No orbit information for `%s'."), fp2filename(fp));
    if (!record) IMPErrChar(11, IMP_ERROR, "record", "");
    // The caller gets its own duplicate, so its record does not depend on the file staying open.
    GDBSatEphemeris* copy = GDBSatEphemerisDuplicate(r->orbit.get());
    *record = *copy;
    // The struct copy took over the pointers inside the duplicate, so only the outer shell is
    // freed here; freeing its contents would leave the caller with dead pointers.
    std::free(copy);
  })
             ? 0
             : -1;
}

int IISSegNext(FILE* fp, int layerType, int previous) {
  IISInfo_t* r = Find(fp);
  // There is at most one orbit, numbered 1, so a search that continues from 1 ends.
  if (r && layerType == GDB_SEG_ORBIT) return r->orbit && previous < 1 ? 1 : -1;
  if (!r || layerType != GDB_SEG_BINARY) return -1;
  // A 1-based segment number is also the 0-based index of the entry after it, so the search goes
  // on from previous unchanged: after segment 3 it looks at index 3, segment 4.
  for (size_t i = static_cast<size_t>(std::max(previous, 0)); i < r->entries.size(); ++i)
    if (r->entries[i].type == IIS_FLAB_BINARY) return i == 0 ? -1 : static_cast<int>(i) + 1;
  return -1;
}

int64_t IISGetBinaryLength(FILE* fp, int segment) {
  int64_t length = -1;
  IMPTrapHere([&] { length = BinarySegment(*Known(fp), segment).size; });
  return length;
}

int IISBinaryIO(FILE* fp, int mode, int segment, int64_t offset, int64_t length, void* buffer) {
  return IMPTrapHere([&] {
    IISInfo_t* r = Known(fp);
    const Entry& e = BinarySegment(*r, segment);
    if (offset < 0 || length < 0) IMPErrLong(11, IMP_ERROR, "offset", static_cast<long>(offset), -1);
    if (mode == 0) {
      if (offset + length > e.size)
        IMPError(-1, IMP_ERROR,
                 NLSLookup("@AttemptRead_NUM_BytesPastEndOf_SEG_In_FLN_:Attempt to read %d bytes past end of segment "
                           "%d\nin file %s.\n"),
                 static_cast<int>(offset + length - e.size), segment, fp2filename(fp));
      ReadAt(fp, buffer, e.offset + offset, length);
      return;
    }
    if (offset + length > e.size) {
      // The first block after the segment. If the file has more blocks than that, other data
      // follows and growing would overwrite it, so only the last segment may grow.
      const int64_t endBlock = (e.offset + e.size + IIS_BLOCK - 1) / IIS_BLOCK;
      if (endBlock < r->fileBlocks)
        IMPError(-1, IMP_ERROR,
                 NLSLookup("@CantIncreaseSizeOf_SEG_IsntAtEndOf_FLN_:Can't increase size of binary segment/flab "
                           "%d\nthat isn't at the end of the file.\nFile = %s\n"),
                 segment, fp2filename(fp));
      uint8_t word[4];
      // The new length is written to the file's length word, then to the fourth word of the
      // directory entry, and the list in memory follows, before the data itself goes out. Later
      // calls check against these values, so the copies must agree.
      r->fileBlocks = (e.offset + offset + length + IIS_BLOCK - 1) / IIS_BLOCK;
      PutBig32(word, static_cast<int32_t>(r->fileBlocks));
      if (DKWrite(fp, word, r->lengthWordOffset, 4) != 4) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
      PutBig32(word, static_cast<int32_t>(offset + length));
      if (DKWrite(fp, word, e.entryOffset + 12, 4) != 4) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
      r->entries[static_cast<size_t>(segment - 1)].size = offset + length;
    }
    if (DKWrite(fp, buffer, e.offset + offset, length) != length) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  })
             ? 0
             : -1;
}

int IISSegCreate(FILE* fp, const char*, const char*, int layerType) {
  int created = -1;
  IMPTrapHere([&] {
    IISInfo_t* r = Known(fp);
    if (layerType != GDB_SEG_BINARY)
      IMPError(
          11, IMP_ERROR,
          NLSLookup("@IISformatDoesntSuppCreationOf_EXP_Seg:IIS format doesn't support creation of %s segments.\n"),
          GDBLayerTypeToShortName(layerType));
    // Walks the blocks as ReadDirectory does, but stops at the first slot that can take an entry:
    // one marked -3 or the end mark. Block, offset and position stay set for the write below.
    uint8_t block[IIS_BLOCK];
    int64_t blockOffset = r->directory;
    int at = 24;
    std::set<int64_t> seen;
    bool found = false;
    while (!found && seen.insert(blockOffset).second) {
      ReadAt(fp, block, blockOffset, IIS_BLOCK);
      bool next = false;
      for (; at + 16 <= IIS_BLOCK; at += 16) {
        const uint8_t* e = block + at;
        const int32_t type = Big32(e);
        if (type == -1 || type == -3) {
          found = true;
          break;
        }
        if (type == -2) {
          blockOffset = int64_t{Big32(e + 8)} * IIS_BLOCK;
          at = 0;
          next = true;
          break;
        }
        DebugOver(2, "<IISSegCreate() - Skip %d/%d/%d/%d>\n", type, Big32(e + 4), Big32(e + 8), Big32(e + 12));
      }
      if (!next) break;
    }
    // Replacing the end mark takes two slots, the entry and a new end mark, so 32 bytes must be
    // left in the block. A -3 slot needs only its own 16, and the entries behind it stay in place.
    const bool endMarker = found && Big32(block + at) == -1;
    if (!found || (endMarker && at + 32 > IIS_BLOCK))
      IMPError(124, IMP_ERROR,
               NLSLookup("@UnableCreateSegOn_FLN_:Unable to create binary segment on %s.\nGDB IIS translator doesn't "
                         "support creating new FLAB directories."),
               fp2filename(fp));
    uint8_t entry[32] = {};
    PutBig32(entry, IIS_FLAB_BINARY);
    // The inverse of the offset formula in ReadDirectory, giving the block just past the end of
    // the file. With the directory one block in and 10 blocks in the file this is 10, nine blocks
    // after the directory. The size stays 0, and the first IISBinaryIO write makes the segment
    // grow.
    PutBig32(entry + 8, static_cast<int32_t>((r->fileBlocks * IIS_BLOCK - r->directory) / IIS_BLOCK + 1));
    PutBig32(entry + 16, -1);
    const int64_t bytes = endMarker ? 32 : 16;
    if (DKWrite(fp, entry, blockOffset + at, bytes) != bytes) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
    // Brings the list in line with the file. Pointers and references to entries taken before this
    // no longer hold.
    ReadDirectory(*r);
    for (size_t i = 0; i < r->entries.size(); ++i)
      if (r->entries[i].type == IIS_FLAB_BINARY) created = static_cast<int>(i) + 1;
  });
  return created;
}

void IISRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(IIS_FORMAT);
    if (!info) return;
    info->Test = IISTestOpen;
    info->Open = IISOpen;
    info->Close = IISClose;
    // Pixel access goes through the raw engine, which calls back to IISReadTileLine as set per
    // channel in OpenFile.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->ProjectionIO = IISProjectionIO;
    info->SatEphemerisIO = IISSatEphemerisIO;
    info->SegNext = IISSegNext;
    info->SegCreate = IISSegCreate;
    info->BinaryIO = IISBinaryIO;
    info->GetBinaryLength = IISGetBinaryLength;
    std::strcpy(info->ShortName, "IIS");
    info->Description = "IIS (VISTA/PRISM) Raster";
  });
}
