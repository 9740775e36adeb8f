// Landsat 7 scene import: the band files of a GeoTIFF, Fast format or
// NLAPS product copied into one native file, and the scene's corners,
// georeferencing and orbit segment taken from the product's metadata.
#include "base/geomodel/l7read.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/affine.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Stands for a coordinate the metadata did not give. It lies outside every longitude and latitude,
// and it is only ever assigned and compared as this same constant, so the exact == tests on it are
// reliable.
const double kL7Unknown = -99999.0;
const double kL7Pi = 3.14159265358979323846;
const int kL7Native = GDB_FORMAT_NATIVE;
// Upper bound on the samples buffered per step in CopyBand, 16 * 1024 * 1024, which is divided by
// the line width to get a number of lines.
const int kL7ChunkBytes = 16777216;

enum { kL7Tiff, kL7Fast, kL7Nlaps, kL7Hdf };

// What the metadata tells of a scene: size, pixel size and the corners
// upper left, upper right, lower right, lower left.
struct L7Scene {
  int width = 0, height = 0;
  double pixel = 0;
  // Indices 0 to 3 follow the order upper left, upper right, lower right, lower left in all four
  // arrays. The scene centre is taken from 0 and 2, and the rotation from 0 and 1.
  double lon[4] = {kL7Unknown, kL7Unknown, kL7Unknown, kL7Unknown};
  double lat[4] = {kL7Unknown, kL7Unknown, kL7Unknown, kL7Unknown};
  double mapx[4] = {kL7Unknown, kL7Unknown, kL7Unknown, kL7Unknown};
  double mapy[4] = {kL7Unknown, kL7Unknown, kL7Unknown, kL7Unknown};
  bool landsat5 = false;
  // An empty value changes who writes the georeferencing: L7WriteProductGeoref then does nothing,
  // and L7WriteEphemeris picks a UTM zone and writes it instead. The Fast and NLAPS readers leave
  // it empty.
  std::string system;  // the georeferencing the product names, else empty
};

bool L7Exists(const std::string& path) { return DKCheck(path.c_str()) == 1; }

std::string L7BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names are changed at positions counted from the end of the file's own
// name, never of the folders above it.
bool L7SetFromEnd(std::string& path, int fromEnd, const char* text) {
  // A count of 1 means the last character. In "x_B10.TIF" position 6 is the "1", so writing "20"
  // there gives "x_B20.TIF". Text that would run past the end, or a position before the file's own
  // name, is refused and the path stays as it was; the length never changes.
  const size_t base = path.size() - L7BaseName(path).size();
  const size_t n = std::strlen(text);
  if (fromEnd < int(n) || size_t(fromEnd) > path.size() - base) return false;
  path.replace(path.size() - size_t(fromEnd), n, text);
  return true;
}
// A position outside the file's own name gives a null character, so callers can compare the result
// with a letter without checking the length first.
char L7AtFromEnd(const std::string& path, int fromEnd) {
  const size_t base = path.size() - L7BaseName(path).size();
  return fromEnd >= 1 && size_t(fromEnd) <= path.size() - base ? path[path.size() - size_t(fromEnd)] : '\0';
}

// The product's "L71" and "L72" forms of a name differ in its 27th
// character from the end.
std::string L7OtherProductForm(std::string path) {
  // The character is read once, before either change. Testing the path again after the first
  // replacement would turn "1" into "2" and straight back. Any other character leaves the name
  // alone.
  const char c = L7AtFromEnd(path, 27);
  if (c == '1') L7SetFromEnd(path, 27, "2");
  if (c == '2') L7SetFromEnd(path, 27, "1");
  return path;
}

// Null marks a code that is not a band. Run rejects such codes before any name is built, because
// L7SetFromEnd takes the length of this text and cannot be given null.
const char* L7BandCode(int band) {
  switch (band) {
    case 1:
      return "10";
    case 2:
      return "20";
    case 3:
      return "30";
    case 4:
      return "40";
    case 5:
      return "50";
    case 61:
      return "61";
    case 62:
      return "62";
    case 7:
      return "70";
    case 8:
      return "80";
  }
  return nullptr;
}

// The format must hold exactly one %s, which receives the name. Control does not come back to the
// caller, so anything that has to be released must be released before the call or be held by
// L7Import.
[[noreturn]] void L7Fail(int number, const char* format, const std::string& name) {
  IMPError(number, IMP_ERROR, format, name.c_str());
  std::abort();  // IMPError does not return for errors
}

std::string L7Field(const std::string& text, size_t at, size_t width) {
  // substr throws when the start lies beyond the end, so a short line yields an empty field
  // instead. The number parsers turn that into 0, not into kL7Unknown.
  if (at >= text.size()) return std::string();
  return text.substr(at, width);
}
double L7RealField(const std::string& text, size_t at, size_t width) {
  return std::atof(L7Field(text, at, width).c_str());
}

// degrees + minutes / 60 + seconds / 3600, negative for the given
// hemisphere letters.
double L7Dms(const std::string& d, const std::string& m, const std::string& s, char hemi, const char* negative) {
  // For example 45, 30 and 36 with "S" give 45 + 0.5 + 0.01 = 45.51, returned as -45.51. The test
  // for a zero hemisphere matters because strchr also finds the terminating null, which would make
  // a missing letter negative.
  const double v = std::atof(d.c_str()) + std::atof(m.c_str()) / 60.0 + std::atof(s.c_str()) / 3600.0;
  return hemi && std::strchr(negative, hemi) ? -v : v;
}

// A file that cannot be opened gives an empty string, which L7ReadFastHeader then reports as a
// header that is too short.
std::string L7ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- band file names ----

std::string L7TiffBandName(const std::string& input, int band, bool landsat5) {
  std::string name = input;
  // Landsat 5 names carry a single band digit just before a four-character extension, so
  // "x_B1.TIF" becomes "x_B4.TIF" for band 4. Codes 61 and 62 both lead to the one file with digit
  // 6.
  if (landsat5) {
    const char digit[2] = {char('0' + (band > 60 ? 6 : band)), 0};
    L7SetFromEnd(name, 5, digit);
    return name;
  }
  L7SetFromEnd(name, 6, L7BandCode(band));
  // The other product form is tried only when the first name does not exist. The result may still
  // not exist; the open in Run reports that.
  if (!L7Exists(name)) name = L7OtherProductForm(name);
  return name;
}

// The case of the extension's first letter, as in ".fst" against ".FST", decides the case of the
// letters written into header and band names. This matters on file systems that distinguish case.
bool L7FastLower(const std::string& header) { return L7AtFromEnd(header, 3) == 'f'; }

// The header of the group the band belongs to.
std::string L7FastHeaderFor(const std::string& input, int band) {
  std::string header = input;
  // Band 8, the two thermal codes and the remaining bands each have their own header. The three
  // letters sit at position 7 from the end, as in "HRF.FST", so a band file name such as "B10.FST"
  // is turned into its header name as well.
  const char* group = band == 8 ? "hpn" : band > 60 ? "htm" : "hrf";
  std::string g = group;
  if (!L7FastLower(header))
    for (char& c : g) c = char(std::toupper(static_cast<unsigned char>(c)));
  // The min keeps substr inside a name shorter than seven characters. The comparison ignores case,
  // so a header that already belongs to the right group keeps its spelling.
  std::string current = header.substr(header.size() - std::min<size_t>(7, header.size()), 3);
  if (strcasecmp(current.c_str(), group) != 0) L7SetFromEnd(header, 7, g.c_str());
  if (!L7Exists(header)) header = L7OtherProductForm(header);
  return header;
}

std::string L7FastBandName(const std::string& header, int band) {
  std::string name = header;
  // Overwrites the three group letters in two steps: "HRF.FST" becomes "BRF.FST" and then
  // "B10.FST" for band 1.
  L7SetFromEnd(name, 7, L7FastLower(header) ? "b" : "B");
  L7SetFromEnd(name, 6, L7BandCode(band));
  if (!L7Exists(name)) name = L7OtherProductForm(name);
  return name;
}

bool L7NlapsLower(const std::string& header) { return L7AtFromEnd(header, 2) == 'h'; }

std::string L7NlapsHeaderFor(const std::string& input, int band) {
  std::string header = input;
  // The last character of the name numbers the header group. Only that character is adjusted here,
  // so the input has to be a header file and not a band file.
  const char* group = band == 8 ? "3" : band > 60 ? "2" : "1";
  if (L7AtFromEnd(header, 1) != group[0]) L7SetFromEnd(header, 1, group);
  return header;
}

std::string L7NlapsBandName(const std::string& header, int band) {
  std::string name = header;
  // The header letter turns into the band letter in the same case, and the last digit becomes the
  // band: ".H1" gives ".I3" for band 3. The thermal codes map to 6 and 9, so ".h2" gives ".i9" for
  // band 62. The case is read from header, which stays unchanged while name is edited.
  L7SetFromEnd(name, 2, L7NlapsLower(header) ? "i" : "I");
  const char digit[2] = {char(band == 61 ? '6' : band == 62 ? '9' : '0' + band), 0};
  L7SetFromEnd(name, 1, digit);
  return name;
}

// ---- metadata ----

void L7ReadFastHeader(const std::string& header, L7Scene* s) {
  // The length check that follows covers the furthest byte used: start is at most 3641, the fourth
  // corner adds 240, and its hemisphere letter lies 22 further, at index 3903, so 3904 bytes
  // suffice. The direct h[...] reads below depend on it.
  const std::string h = L7ReadAll(header);
  // Every fixed position below lies in the first 4,000 bytes.
  if (h.size() < 3641 + 3 * 80 + 23)
    L7Fail(11, "@ShortFastHeader_FLN_:The Fast format header %s is too short.\n", header);
  // The value starts right after the equals sign when that is at 952, and one byte later
  // otherwise. The corner block is found in the same way, by looking for a "U" at 3633.
  s->pixel = L7RealField(h, h[952] != '=' ? 954 : 953, 5);
  s->width = std::atoi(L7Field(h, 842, 5).c_str());
  s->height = std::atoi(L7Field(h, 864, 5).c_str());
  const size_t start = h[3633] == 'U' ? 3641 : 3640;
  for (int k = 0; k < 4; ++k) {
    // Corners follow each other every 80 bytes in the order of the scene arrays. c points at the
    // longitude minutes; the three degree digits stand before it, and the latitude starts 11 bytes
    // after it.
    const size_t c = start + 80 * size_t(k);
    s->lon[k] = L7Dms(L7Field(h, c - 3, 3), L7Field(h, c, 2), L7Field(h, c + 2, 7), h[c + 9], "W");
    s->lat[k] = L7Dms(L7Field(h, c + 11, 2), L7Field(h, c + 13, 2), L7Field(h, c + 15, 7), h[c + 22], "S");
  }
}

void L7ReadNlapsHeader(const std::string& header, L7Scene* s) {
  std::ifstream in(header);
  if (!in) L7Fail(3, "@CannotOpenInput_FLN_:Cannot open input file:%s.\n", header);
  bool haveSpacing = false;
  std::string line;
  // Reads one corner line by column, counted from where its key starts. Keys with RIGHT are one
  // letter longer than keys with LEFT, so their columns need a shift of 1.
  auto corner = [&](const std::string& l, size_t key, size_t shift, int k) {
    const size_t b = key + shift;
    const std::string lonHemi = L7Field(l, b + 30, 1), latHemi = L7Field(l, b + 44, 1);
    s->lon[k] = L7Dms(L7Field(l, b + 18, 3), L7Field(l, b + 21, 2), L7Field(l, b + 23, 7),
                      lonHemi.empty() ? 0 : lonHemi[0], "Ww");
    s->lat[k] = L7Dms(L7Field(l, b + 32, 3), L7Field(l, b + 35, 2), L7Field(l, b + 37, 7),
                      latHemi.empty() ? 0 : latHemi[0], "Ss");
  };
  while (std::getline(in, line)) {
    // A key counts only when it starts within the first 20 columns; the same word further along a
    // line is ignored.
    auto find = [&](const char* key) {
      const size_t at = line.find(key);
      return at != std::string::npos && at < 20 ? at : std::string::npos;
    };
    size_t at;
    if ((at = find("PIXELS_PER_LINE")) != std::string::npos) s->width = std::atoi(L7Field(line, at + 16, 5).c_str());
    if ((at = find("LINES_PER_DATA_FILE")) != std::string::npos)
      s->height = std::atoi(L7Field(line, at + 20, 5).c_str());
    // Only the first spacing line is used; later ones must not replace it.
    if (!haveSpacing && (at = find("PIXEL_SPACING")) != std::string::npos) {
      s->pixel = L7RealField(line, at + 14, 7);
      haveSpacing = true;
    }
    if ((at = find("UPPER_LEFT_CORNER")) != std::string::npos) corner(line, at, 0, 0);
    if ((at = find("UPPER_RIGHT_CORNER")) != std::string::npos) corner(line, at, 1, 1);
    if ((at = find("LOWER_RIGHT_CORNER")) != std::string::npos) corner(line, at, 1, 2);
    if ((at = find("LOWER_LEFT_CORNER")) != std::string::npos) corner(line, at, 0, 3);
  }
}

void L7ParseMtl(const std::string& path, int firstBand, L7Scene* s);

// The metadata text of a GeoTIFF scene; false when none is found.
bool L7ReadMtl(const std::string& input, int firstBand, L7Scene* s) {
  // Candidates are gathered in order of preference and the first that exists wins. The last seven
  // characters are replaced, so "x_B10.TIF" leads to "x_MTL.txt" and its two other spellings. The
  // second pass repeats this with the digit of the last "L71" or "L72" switched, and is skipped
  // when the name holds neither.
  std::vector<std::string> names;
  for (int pass = 0; pass < 2; ++pass) {
    std::string base = input;
    if (pass == 1) {
      const size_t a1 = base.rfind("L71"), a2 = base.rfind("L72");
      const size_t at = a1 == std::string::npos ? a2 : a2 == std::string::npos ? a1 : std::max(a1, a2);
      if (at == std::string::npos || at + 2 >= base.size()) break;
      base[at + 2] = base[at + 2] == '1' ? '2' : '1';
    }
    if (base.size() < 7) break;
    for (const char* tail : {"MTL.txt", "MTL.TXT", "mtl.txt"}) names.push_back(base.substr(0, base.size() - 7) + tail);
  }
  std::string path;
  for (const std::string& n : names)
    if (L7Exists(n)) {
      path = n;
      break;
    }
  if (path.empty()) return false;
  L7ParseMtl(path, firstBand, s);
  return true;
}

// The corner, pixel size and projection lines of a metadata text.
void L7ParseMtl(const std::string& path, int firstBand, L7Scene* s) {
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    std::string l;
    while (std::getline(in, l)) {
      // Indentation is removed so that the fixed columns used below count from the first letter of
      // the key.
      const size_t first = l.find_first_not_of(" \t");
      lines.push_back(first == std::string::npos ? std::string() : l.substr(first));
    }
  }
  // The group of the first requested band decides which corners and cell size describe the whole
  // output. For the plain group the suffix is empty and the two suffixed tests below are switched
  // off.
  const char* group = firstBand == 8 ? "_PAN" : firstBand > 60 ? "_THM" : "";
  const std::string cell = std::string("GRID_CELL_SIZE_") + (firstBand == 8 ? "PAN" : firstBand > 60 ? "THM" : "REF");
  const char* corners[4] = {"UL", "UR", "LR", "LL"};
  std::string projection;
  auto is = [](const std::string& l, const std::string& key) {
    return strncasecmp(l.c_str(), key.c_str(), key.size()) == 0;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // A latitude line is expected to be followed directly by its longitude, and a MAPX line by its
    // MAPY, so the second value of each pair is read from the next line without checking its key.
    const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
    for (int k = 0; k < 4; ++k) {
      const std::string c = std::string("PRODUCT_") + corners[k] + "_CORNER_";
      // The blank after LAT keeps this test from matching keys with a suffix such as LAT_PAN.
      // "PRODUCT_UL_CORNER_LAT" has 21 letters, so column 23 is the blank after " =", which the
      // number parser skips. Suffixed keys are four letters longer and are read four columns
      // later.
      if (is(l, c + "LAT ")) s->lat[k] = L7RealField(l, 23, 12), s->lon[k] = L7RealField(next, 23, 12);
      if (is(l, c + "MAPX ")) s->mapx[k] = L7RealField(l, 24, 15), s->mapy[k] = L7RealField(next, 24, 15);
      if (*group && is(l, c + "LAT" + group + " "))
        s->lat[k] = L7RealField(l, 27, 12), s->lon[k] = L7RealField(next, 27, 12);
      if (*group && is(l, c + "MAPX" + group))
        s->mapx[k] = L7RealField(l, 28, 15), s->mapy[k] = L7RealField(next, 28, 15);
    }
    if (is(l, cell)) s->pixel = L7RealField(l, 20, 6);
    if (is(l, "MAP_PROJECTION")) {
      // The value is the text between the first two quotes after the key. If either quote is
      // missing, projection keeps its earlier value.
      const size_t q1 = l.find('"', 15), q2 = q1 == std::string::npos ? q1 : l.find('"', q1 + 1);
      if (q2 != std::string::npos) projection = l.substr(q1 + 1, q2 - q1 - 1);
    }
  }
  // The zone is worked out from the upper-left corner, so it can be done only after all lines have
  // been read. A projection other than UTM or SOM leaves system empty, and L7WriteEphemeris then
  // chooses a UTM zone itself.
  if (strcasecmp(projection.c_str(), "UTM") == 0) {
    int zone = 0;
    char row = 0;
    UTMZone(s->lon[0], s->lat[0], &zone, &row);
    char sys[32];
    std::snprintf(sys, sizeof sys, "UTM %d %c E12", zone, row);
    s->system = sys;
  } else if (strcasecmp(projection.c_str(), "SOM") == 0) {
    s->system = "METER";
  }
}

bool L7AllCornersKnown(const L7Scene& s) {
  for (int k = 0; k < 4; ++k)
    if (s.lon[k] == kL7Unknown || s.lat[k] == kL7Unknown) return false;
  return true;
}

void L7WriteGeoref(FILE* out, const char* system, double ulx, double uly, double px, double py, double rot) {
  ProjInfo_t p{};
  // The existing record is read first, so that fields not set below are written back as they were.
  GDBProjectionIO(out, 0, &p);
  std::snprintf(p.geosys, sizeof p.geosys, "%-16s", system);
  p.ul_x = ulx;
  p.ul_y = uly;
  p.pixel_x = px;
  p.pixel_y = py;
  p.rot_x = p.rot_y = rot;
  GDBProjectionIO(out, 1, &p);
}

// The nominal orbit of the sun-synchronous Landsat orbit over latitude phi.
void L7NominalOrbit(double phi, GDBSatEphemeris* e, double* nodeOffset) {
  // phi is the geodetic latitude in radians. psi is the matching geocentric latitude, and earth
  // the ellipsoid's radius there. At the equator the formulas give r of about 7084960 and earth of
  // 6378137, hence a height of about 706.8 km.
  const double a = 6378137.0, b = 6356752.314245, inc = 1.7139133254584316;
  const double e2 = (a * a - b * b) / (a * a);
  const double psi = std::atan((1 - e2) * std::tan(phi));
  const double earth = a * std::sqrt((1 - e2) / (1 - e2 * std::cos(psi) * std::cos(psi)));
  // Subtracting from pi places the point on the descending half of the orbit. The quotient must
  // stay within 1, which holds for geocentric latitudes up to about 81.8 degrees; beyond that asin
  // gives NaN and so does all that follows.
  const double arg = kL7Pi - std::asin(std::sin(psi) / std::sin(inc));
  const double si2 = std::sin(inc) * std::sin(inc);
  const double r = 7083437.0 * (1 + 0.0002195 * si2 * std::cos(2 * arg) - 0.0015 * std::sin(arg));
  const double q = 0.0010588 * (1 + 0.0002195 * si2 * std::cos(2 * arg) + 0.003 * std::sin(arg));
  // This is the rate of change of the radius formula: 0.000439 is twice 0.0002195, from
  // differentiating cos(2 * arg).
  const double v = r * 0.0010588 * (-0.000439 * si2 * std::sin(2 * arg) - 0.0015 * std::cos(arg));
  const double k = 2.5087767044227525e-15;
  e->EarthSatelliteDist = r;
  e->AngularSpd = q;
  e->RadialSpeed = v;
  e->Height = r - earth;
  e->Eccentricity = 0.0015;
  e->SatelliteArg = arg;
  // The atan2 is the angle travelled since perigee, built from the sine and cosine terms of the
  // orbit equation with k as the reciprocal of the gravitational parameter. Taking it from arg
  // leaves the position of the perigee.
  e->ArgPerigee = arg - std::atan2(r * r * v * q * k, r * r * r * q * q * k - 1);
  e->Inclination = inc;
  e->ViewAngle = 0.0;
  *nodeOffset = std::asin(std::tan(phi) * std::tan(inc - kL7Pi / 2));
}

void L7Copy(char* to, size_t size, const std::string& text) { std::snprintf(to, size, "%s", text.c_str()); }

void L7WriteEphemeris(FILE* out, const std::string& input, const L7Scene& s) {
  GDBSatEphemeris e;
  // Clearing the record makes each field not set below zero, among them CornerAvail, which becomes
  // 1 only when all four corners are known.
  std::memset(&e, 0, sizeof e);
  const bool l5 = s.landsat5;
  L7Copy(e.SatelliteSensor, sizeof e.SatelliteSensor, l5 ? "TM-5           " : "TM-7           ");
  L7Copy(e.SatelliteDesc, sizeof e.SatelliteDesc, l5 ? "Landsat 5 data" : "Landsat 7 data");
  L7Copy(e.SceneID, sizeof e.SceneID, L7BaseName(input));
  L7Copy(e.SensorNumber, sizeof e.SensorNumber, l5 ? " 5" : " 7");
  // The date is cut from the last 16 characters of the input name and its first four characters
  // are moved to the end: a tail starting "abcdefgh" gives "efghabcd". A shorter name gives
  // blanks.
  const std::string tail = input.size() >= 16 ? input.substr(input.size() - 16) : std::string(16, ' ');
  L7Copy(e.DateImageTaken, sizeof e.DateImageTaken, tail.substr(4, 2) + tail.substr(6, 2) + tail.substr(0, 4));
  const double p = s.pixel;
  // The constants scale with the pixel size: the first branch has half and the second has twice
  // the values of the last, which also serves any size not listed.
  if (p == 15.0 || p == 12.5) {
    e.FieldOfView = 2.125e-05;
    e.TimeInterval = 0.002243940438108798;
  } else if (p == 60.0 || p == 50.0) {
    e.FieldOfView = 8.5e-05;
    e.TimeInterval = 0.008975761752435193;
  } else {
    e.FieldOfView = 4.25e-05;
    e.TimeInterval = 0.004487880876217596;
  }
  // The division is done on integers first, so a width of 7001 gives 3500 and not 3500.5.
  e.NumColCentre = double(s.width / 2);
  e.NumLineCentre = double(s.height / 2);
  e.LongCentreDeg = (s.lon[0] + s.lon[2]) / 2;
  e.LatCentreDeg = (s.lat[0] + s.lat[2]) / 2;
  e.LongCentre = e.LongCentreDeg * kL7Pi / 180;
  e.LatCentre = e.LatCentreDeg * kL7Pi / 180;
  double nodeOffset = 0;
  L7NominalOrbit(e.LatCentre, &e, &nodeOffset);
  // The scene is taken to lie on a descending pass, so the ascending node is half a turn from the
  // descending one. On the equator the offset is 0, and a centre at 30 degrees gives a node at 210
  // degrees.
  e.AscNodeLong = e.LongCentre - nodeOffset + kL7Pi;
  std::string system = s.system;
  if (system.empty()) {
    int zone = 0;
    char row = 0;
    UTMZone(e.LongCentreDeg, e.LatCentreDeg, &zone, &row);
    char sys[32];
    std::snprintf(sys, sizeof sys, "UTM %d %c E12", zone, row);
    system = sys;
  }
  L7Copy(e.MapUnit, sizeof e.MapUnit, system);
  GCTPSimpleTransform("LON E12", e.LongCentreDeg, e.LatCentreDeg, system.c_str(), &e.UtmXCentre, &e.UtmYCentre);
  e.PixelRes = e.LineRes = p;
  double mapx[4], mapy[4];
  for (int k = 0; k < 4; ++k) {
    mapx[k] = s.mapx[k];
    mapy[k] = s.mapy[k];
    // Map coordinates from the product are used only together with the system it names. With no
    // system, or with a corner left out, they are computed from longitude and latitude.
    if (s.system.empty() || mapx[k] == kL7Unknown)
      GCTPSimpleTransform("LON E12", s.lon[k], s.lat[k], system.c_str(), &mapx[k], &mapy[k]);
  }
  if (L7AllCornersKnown(s)) {
    e.CornerAvail = 1;
    // Corner positions refer to the centres of the corner pixels: a width of 7000 gives columns
    // 0.5 and 6999.5.
    const double w = s.width - 0.5, h = s.height - 0.5;
    e.XUL = 0.5, e.YUL = 0.5, e.XUR = w, e.YUR = 0.5, e.XLR = w, e.YLR = h, e.XLL = 0.5, e.YLL = h;
    e.LatUL = s.lat[0], e.LongUL = s.lon[0], e.LatUR = s.lat[1], e.LongUR = s.lon[1];
    e.LatLR = s.lat[2], e.LongLR = s.lon[2], e.LatLL = s.lat[3], e.LongLL = s.lon[3];
    e.UtmXUL = mapx[0], e.UtmYUL = mapy[0], e.UtmXUR = mapx[1], e.UtmYUR = mapy[1];
    e.UtmXLR = mapx[2], e.UtmYLR = mapy[2], e.UtmXLL = mapx[3], e.UtmYLL = mapy[3];
  }
  e.NumberSamplePerLine = e.ImageRecordLength = s.width;
  e.NumberImageLine = s.height;
  e.SPOT1Count = 0;
  e.NumberBytePerPixel = 1;
  e.Type = GDB_ORBIT_NO_DATA;
  const int rc = GDBSatEphemerisIO(out, 1, 0, &e);
  if (rc != 0) L7Fail(rc, "@CannotWriteOrbit_FLN_:The orbit segment of %s could not be written.\n", input);
  // The corner is taken as a pixel centre while the record wants the outer edge, so with 30 m
  // pixels the origin moves 15 m left and 15 m up. The negative line size reflects that northing
  // falls as lines go down.
  if (s.system.empty()) L7WriteGeoref(out, system.c_str(), mapx[0] - p / 2, mapy[0] + p / 2, p, -p, 0.0);
}

void L7PrintCorners(const char* kind, const std::string& input, const L7Scene& s, bool knownOnly) {
  // kind is itself a print format with one %s for the input name. The text goes to the open
  // report, or to standard output when there is none.
  FILE* r = Report ? Report : stdout;
  std::fprintf(r, kind, input.c_str());
  const char* names[4][2] = {{" Upper Left Longitude  : %f\n", " Upper Left Latitude   : %f\n"},
                             {" Upper Right Longitude : %f\n", " Upper Right Latitude  : %f\n"},
                             {" Lower Right Longitude : %f\n", " Lower Right Latitude  : %f\n"},
                             {" Lower Left Longitude  : %f\n", " Lower Left Latitude   : %f\n"}};
  for (int k = 0; k < 4; ++k) {
    if (knownOnly && (s.lon[k] == kL7Unknown || s.lat[k] == kL7Unknown)) continue;
    std::fprintf(r, names[k][0], s.lon[k]);
    std::fprintf(r, names[k][1], s.lat[k]);
  }
}

// Corners from the band's own georeferencing, for a GeoTIFF scene
// without its metadata text.
void L7CornersFromGeoref(FILE* band, L7Scene* s) {
  ProjInfo_t p{};
  GDBProjectionIO(band, 0, &p);
  // "PIXEL" means the band has no georeferencing. The corners then stay unknown, and the check in
  // Run ends the import with an error.
  if (strncasecmp(p.geosys, "PIXEL", 5) == 0) return;
  const double a[6] = {p.ul_x, p.pixel_x, p.rot_x, p.ul_y, p.rot_y, p.pixel_y};
  s->pixel = AffineXSize(a[0], a[1], a[2], a[3], a[4], a[5]);
  ProjInfo_t geo{};
  InitProjInfo(&geo, 0);
  std::snprintf(geo.geosys, sizeof geo.geosys, "%-16s", "Lon");
  // Characters 12 to 15 of the band's system name are copied, so both sides of the transformation
  // share that part of the name.
  if (std::strlen(p.geosys) > 12) std::memcpy(geo.geosys + 12, p.geosys + 12, 4);
  // These are the outer edges of the image, from 0 to the full width and height, not pixel
  // centres. The scene size must be set beforehand, which Run does on opening the first band.
  const double xs[4] = {0, double(s->width), double(s->width), 0}, ys[4] = {0, 0, double(s->height), double(s->height)};
  for (int k = 0; k < 4; ++k) {
    double x = xs[k], y = ys[k];
    ApplyAffine(a[0], a[1], a[2], a[3], a[4], a[5], 1, &x, &y, 1);
    s->mapx[k] = x;
    s->mapy[k] = y;
    if (!GCTPTransform(&p, x, y, &geo, &s->lon[k], &s->lat[k])) {
      IMPError(11, IMP_ERROR, "geounits");
      return;
    }
  }
  // Set only after all four corners have been transformed, so a failure leaves no system for
  // L7WriteProductGeoref to act on.
  s->system = p.geosys;
}

// The band files an HDF header names in its metadata, by requested band
// (empty where it names none). Only plain names are taken, read from the
// header's own folder: the names come from the file, not from the user.
std::vector<std::string> L7HdfBandNames(const std::string& header, const std::vector<int>& bands) {
  std::vector<std::string> names(bands.size());
  FILE* fp = GDBOpen(header.c_str(), "r");
  if (!fp) L7Fail(3, "@CannotOpenInput_FLN_:Cannot open input file:%s.\n", header);
  StringList list = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
  GDBClose(fp);
  const std::string folder = header.substr(0, header.size() - L7BaseName(header).size());
  int thermal = 0;
  // A refused name is only noted inside the loop. L7Fail does not return, so the list has to be
  // destroyed before it is called.
  std::string refused;
  for (int i = 0; list && list[i]; ++i) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(list[i], &key, &value)) continue;
    const std::string k = std::string(key).substr(0, 65);
    const size_t at = k.find("ChildDataSet");
    if (at == std::string::npos) continue;
    const size_t end = at + 12;
    // The key must have REF three or four characters after "ChildDataSet", which allows for a
    // number of varying length. The min keeps the pointer within a key that ends early.
    if (strncasecmp(k.c_str() + std::min(end + 3, k.size()), "REF", 3) != 0 &&
        strncasecmp(k.c_str() + std::min(end + 4, k.size()), "REF", 3) != 0)
      continue;
    const std::string name = std::strlen(value) > 4 ? std::string(value + 4) : std::string();
    int code = 0;
    const char* tags[] = {"B10", "B20", "B30", "B40", "B50", "B60", "B70", "B80"};
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int t = 0; t < 8 && !code; ++t) {
      std::string lower = tags[t];
      lower[0] = 'b';
      if (name.find(tags[t]) != std::string::npos || name.find(lower) != std::string::npos) code = codes[t];
    }
    if (!code) continue;
    // The two thermal files carry the same tag, so their order in the header tells them apart: the
    // first becomes 61, any later one 62.
    if (code == 6) code = thermal++ == 0 ? 61 : 62;
    for (size_t b = 0; b < bands.size(); ++b)
      if (bands[b] == code && names[b].empty()) {
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
          refused = name;
          break;
        }
        names[b] = folder + name;
      }
    if (!refused.empty()) break;
  }
  DestroyStringList(list);
  if (!refused.empty())
    L7Fail(11, "@HDFBandOutsideFolder_FLN_:A band file named in the HDF header, %s, is not a plain file name.\n",
           refused);
  return names;
}

void L7WriteProductGeoref(FILE* out, const L7Scene& s) {
  if (s.system.empty() || !(s.pixel > 0) || s.mapx[0] == kL7Unknown || s.mapx[1] == kL7Unknown) return;
  // The rotation is the slope of the upper edge from left to right corner. With a difference of
  // 4000 east and -3000 north, d is 5000, the sine -0.6 and the cosine 0.8, so 30 m pixels give
  // sizes 24 and -24 and a rotation term of -18. Coinciding corners count as unrotated.
  const double d = std::hypot(s.mapx[1] - s.mapx[0], s.mapy[1] - s.mapy[0]);
  const double a = d > 0 ? std::asin((s.mapy[1] - s.mapy[0]) / d) : 0.0;
  const double p = s.pixel;
  L7WriteGeoref(out, s.system.c_str(), s.mapx[0], s.mapy[0], p * std::cos(a), -p * std::cos(a), p * std::sin(a));
}

struct L7Import {
  int kind;
  std::string input, output;
  std::vector<int> bands;
  std::string description;
  bool georef;
  IMPProgressFunc progress;
  // The open files are members rather than locals of Run, because an error leaves Run midway and
  // L7RunImport must still be able to close them.
  FILE* out = nullptr;
  FILE* band = nullptr;
  FILE* raw = nullptr;

  // Each handle is cleared once closed, so a second call does nothing, whatever point the import
  // had reached.
  void CloseAll() {
    if (band) GDBClose(band);
    band = nullptr;
    if (raw) std::fclose(raw);
    raw = nullptr;
    if (out) GDBClose(out);
    out = nullptr;
  }

  // Copies the bands one by one, then adds the georeferencing if asked. Size and output type are
  // fixed by the first band and later bands are read at that same size, so bands imported together
  // must match in width and height.
  void Run() {
    if (bands.empty()) L7Fail(11, "@NoLandsatBands_FLN_:No bands to import from %s.\n", input);
    for (int b : bands)
      if (!L7BandCode(b))
        L7Fail(11, "@BadLandsatBand_FLN_:A band code to import from %s is not a Landsat band.\n", input);
    L7Scene scene;
    scene.landsat5 = kind == kL7Tiff && L7BaseName(input).compare(0, 3, "LT5") == 0;
    std::string header = input;
    std::vector<std::string> hdfNames;
    if (kind == kL7Hdf) {
      if (strcasestr(L7BaseName(input).c_str(), "HDF") == nullptr)
        L7Fail(159, "@InvalidHDFHeaderFile_EXP_:Invalid HDF header file %s.", input);
      hdfNames = L7HdfBandNames(input, bands);
      bool any = false;
      for (const std::string& n : hdfNames) any = any || !n.empty();
      // With no band found at all the method returns normally before any output is created, which
      // the caller sees as success. If only some bands are missing, that is an error.
      if (!any) {
        std::printf("Error! HDF child data not found\n");
        return;
      }
      for (size_t b = 0; b < hdfNames.size(); ++b)
        if (hdfNames[b].empty())
          L7Fail(3, "@HDFBandMissing_FLN_:The HDF header %s names no file for a requested band.\n", input);
    }
    const bool opened = kind == kL7Tiff || kind == kL7Hdf;
    if (kind == kL7Fast) {
      // Size, pixel and corners come from the header of the first band's group; the loop below
      // derives a header again for each band only to build its file name.
      header = L7FastHeaderFor(input, bands[0]);
      L7ReadFastHeader(header, &scene);
    } else if (kind == kL7Nlaps) {
      header = L7NlapsHeaderFor(input, bands[0]);
      L7ReadNlapsHeader(header, &scene);
    }
    const int count = int(bands.size());
    int lines = 0, width = 0;
    for (int i = 0; i < count; ++i) {
      const int b = bands[i];
      int type = 1, bandChannels = 1;
      if (opened) {
        const std::string name = kind == kL7Hdf ? hdfNames[size_t(i)] : L7TiffBandName(input, b, scene.landsat5);
        band = GDBOpen(name.c_str(), "r");
        if (!band) L7Fail(3, "@CannotOpenInput_FLN_:Cannot open input file:%s.\n", name);
        int w = 0, h = 0, c = 0;
        GDBSizeInfo(band, &w, &h, &c);
        bandChannels = c > 0 ? c : 1;
        type = GDBChanType(band, 1);
        if (i == 0) scene.width = w, scene.height = h;
      } else {
        const std::string name = kind == kL7Fast ? L7FastBandName(L7FastHeaderFor(input, b), b)
                                                 : L7NlapsBandName(L7NlapsHeaderFor(input, b), b);
        raw = std::fopen(name.c_str(), "rb");
        if (!raw) L7Fail(3, "@CannotOpenInput_FLN_:Cannot open input file:%s.\n", name);
      }
      if (i == 0) {
        width = scene.width;
        lines = scene.height;
        if (width <= 0 || lines <= 0) L7Fail(11, "@BadLandsatSize_FLN_:The scene size of %s cannot be read.\n", header);
        // Types 1 to 3 are kept and any other becomes 4, the real type that CopyBand falls back
        // to. Raw Fast and NLAPS bands are always single bytes.
        const int outType = opened ? (type >= 1 && type <= 3 ? type : 4) : 1;
        out = GDBCreate(kL7Native, output.c_str(), width, lines, count, outType, "");
        if (!out) L7Fail(imp_errno ? imp_errno : 3, "@CannotCreateOutput_FLN_:Cannot create output file:%s.\n", output);
        if (!description.empty()) {
          // The description is cut to 128 characters, which leaves room for the terminating null.
          char text[129] = {0};
          std::snprintf(text, sizeof text, "%s", description.c_str());
          GDBSegDescIO(out, 1, 1, 0, text);
        }
      }
      CopyBand(i, count, width, lines, type, bandChannels);
      char history[64];
      if (b > 60 && kind == kL7Hdf)
        std::snprintf(history, sizeof history, " LANDSAT Channel %d (%s Gain)", b, b == 61 ? "Low" : "High");
      else if (b > 60)
        std::snprintf(history, sizeof history, " LANDSAT Channel 6 (%s Gain)", b == 61 ? "Low" : "High");
      else
        std::snprintf(history, sizeof history, " LANDSAT Channel %d", b);
      GDBWriteHistory(out, 2, i + 1, history);
      // Each georeferenced band writes its projection to the output, so the last one stands unless
      // the metadata step replaces it. This happens even when georef is false.
      if (band && kind == kL7Tiff) {
        ProjInfo_t p{};
        GDBProjectionIO(band, 0, &p);
        if (strncasecmp(p.geosys, "PIXEL", 5) != 0) GDBProjectionIO(out, 1, &p);
      }
      // The last GeoTIFF band stays open when georeferencing is wanted, because
      // L7CornersFromGeoref may need it after the loop. CloseAll closes it later.
      if (i + 1 < count || !georef || kind != kL7Tiff) {
        if (band) GDBClose(band);
        band = nullptr;
      }
      if (raw) std::fclose(raw);
      raw = nullptr;
    }
    if (georef) {
      if (kind == kL7Tiff) {
        if (!L7ReadMtl(input, bands[0], &scene) && band) L7CornersFromGeoref(band, &scene);
        L7WriteProductGeoref(out, scene);
      }
      if (kind == kL7Hdf) {
        std::string mtl;
        const size_t at = input.rfind("HDF.");
        // The match must lie in the file's own name, not in a folder. Four letters are swapped for
        // four and the rest is kept, so "x_HDF.L1" leads to "x_MTL.L1".
        if (at != std::string::npos && at >= input.size() - L7BaseName(input).size()) {
          for (const char* form : {"MTL.", "mtl."}) {
            std::string name = input;
            name.replace(at, 4, form);
            if (L7Exists(name)) {
              mtl = name;
              break;
            }
          }
        }
        if (mtl.empty()) L7Fail(3, "MTL %s", input);
        L7ParseMtl(mtl, bands[0], &scene);
        L7WriteProductGeoref(out, scene);
      }
      // The scene centre comes from the upper-left and lower-right corners.
      if (scene.lon[0] == kL7Unknown || scene.lat[0] == kL7Unknown || scene.lon[2] == kL7Unknown ||
          scene.lat[2] == kL7Unknown || !(scene.pixel > 0))
        L7Fail(11, "@NoLandsatCorners_FLN_:The corners of %s cannot be read from its metadata.\n", header);
      // This comes after the product's georeferencing on purpose: it writes a georeference of its
      // own only when the product named no system.
      L7WriteEphemeris(out, input, scene);
      L7PrintCorners(kind == kL7Hdf    ? " HDF File : %s\n"
                     : kind == kL7Tiff ? " Tiff File : %s\n"
                     : kind == kL7Fast ? " Fast format File : %s\n"
                                       : " NLAPS format File : %s\n",
                     input, scene, kind == kL7Hdf);
    }
  }

  void CopyBand(int index, int count, int width, int lines, int type, int bandChannels) {
    const bool opened = kind == kL7Tiff || kind == kL7Hdf;
    // A width of 7000 with one channel gives 2396 lines per step; for types other than single
    // bytes a quarter of that, 599, since their samples take four bytes. Very wide lines still
    // move one at a time.
    int chunk = opened ? kL7ChunkBytes / (width * bandChannels) : kL7ChunkBytes / width;
    if (opened && type != 1) chunk /= 4;
    if (chunk < 1) chunk = 1;
    const int channel = index + 1;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> ints;
    std::vector<float> reals;
    for (int y = 0; y < lines; y += chunk) {
      const int n = std::min(chunk, lines - y);
      const size_t samples = size_t(width) * size_t(n);
      if (!opened) {
        bytes.assign(samples, 0);
        // The raw file is read straight through with no seeking, so steps must run from the top
        // line down and each must be read in full.
        const size_t got = std::fread(bytes.data(), 1, samples, raw);
        if (got != samples) L7Fail(3, "@ShortLandsatBand_FLN_:The band file of %s ends before its last line.\n", input);
        GDBByteChanIO(out, 1, 0, y, width, n, bytes.data(), width, n, 1, &channel);
      } else if (type == 1) {
        bytes.assign(samples, 0);
        const int one = 1;
        GDBByteChanIO(band, 0, 0, y, width, n, bytes.data(), width, n, 1, &one);
        GDBByteChanIO(out, 1, 0, y, width, n, bytes.data(), width, n, 1, &channel);
      } else if (type == 2 || type == 3) {
        // Types 2 and 3 share the 32-bit integer buffer, which holds both without loss; the real
        // buffer serves all the rest.
        ints.assign(samples, 0);
        const int one = 1;
        GDBIntChanIO(band, 0, 0, y, width, n, ints.data(), width, n, 1, &one);
        GDBIntChanIO(out, 1, 0, y, width, n, ints.data(), width, n, 1, &channel);
      } else {
        reals.assign(samples, 0);
        const int one = 1;
        GDBRealChanIO(band, 0, 0, y, width, n, reals.data(), width, n, 1, &one);
        GDBRealChanIO(out, 1, 0, y, width, n, reals.data(), width, n, 1, &channel);
      }
      // y is the first line of the step just copied, so the value usually stays a little below 1
      // even at the end. With 100 lines, the second of two bands starts at (0 + 1 + 100) / 200 =
      // 0.505.
      const double done = (double(y) + 1 + double(lines) * index) / (double(lines) * count);
      if (!progress(done, nullptr, nullptr))
        L7Fail(1, "@LandsatImportStopped_FLN_:The import of %s was stopped before it finished.\n", input);
    }
  }
};

void L7RunImport(int kind, const char* input, const char* output, const int* bands, int count, const char* description,
                 int withGeoref, IMPProgressFunc progress) {
  // A count of 0 passes here even with a null band list; Run then reports that there are no bands.
  // This error is raised outside the trap and goes straight to the caller.
  if (!input || !output || (count > 0 && !bands) || count < 0) {
    IMPError(11, IMP_ERROR, "@BadLandsatArguments_:A file name or the band list is missing.\n");
    return;
  }
  L7Import job;
  job.kind = kind;
  job.input = input;
  job.output = output;
  job.bands.assign(bands, bands + count);
  job.description = description ? description : "";
  job.georef = withGeoref != 0;
  job.progress = progress ? progress : IMPDummyProgress;
  const int ok = IMPTrapHere([&] { job.Run(); });
  // Read before CloseAll, which sets out to null. The error number and text are also copied first,
  // so that nothing done while closing or deleting can change what is reported.
  const bool created = job.out != nullptr;
  const int number = IMPErrno();
  const std::string text = IMPErrString() ? IMPErrString() : "";
  job.CloseAll();
  if (ok) return;
  // A half-made file would pass for a good import: it goes.
  if (created) {
    GDBDelete(kL7Native, output);
    std::remove(output);
  }
  // The saved text goes through "%s" so that a percent sign in a file name is not read as a
  // format.
  IMPError(number ? number : 3, IMP_ERROR, "%s", text.c_str());
}

}  // namespace

// The four exported readers differ only in the kind they pass on; the unnamed argument is ignored.
// For HDF the input must be the header, since the band file names are read from it.
void L7HDFRead(const char* input, const char* output, const int* bands, int count, const char* description, int,
               int withGeoref, IMPProgressFunc progress) {
  L7RunImport(kL7Hdf, input, output, bands, count, description, withGeoref, progress);
}

// The input is one band file. The names of the other bands are made by replacing the band code at
// its fixed place from the end.
void L7TiffRead(const char* input, const char* output, const int* bands, int count, const char* description, int,
                int withGeoref, IMPProgressFunc progress) {
  L7RunImport(kL7Tiff, input, output, bands, count, description, withGeoref, progress);
}

void L7FastRead(const char* input, const char* output, const int* bands, int count, const char* description, int,
                int withGeoref, IMPProgressFunc progress) {
  L7RunImport(kL7Fast, input, output, bands, count, description, withGeoref, progress);
}

// The input must be a header file, whose last digit is changed to suit the group of the band.
void L7NlapsRead(const char* input, const char* output, const int* bands, int count, const char* description, int,
                 int withGeoref, IMPProgressFunc progress) {
  L7RunImport(kL7Nlaps, input, output, bands, count, description, withGeoref, progress);
}
