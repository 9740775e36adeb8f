// The radar orbital model: reading the ORBIT segment's description and line
// records, the line table at a fractional line, the GCP terrain correction
// and transform fit, the model of a raw file, and the dispatcher's kind.
#include "base/geomodel/rtcsmodel.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/rtcsgeom.h"
#include "base/geomodel/trnmodel.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projprm.h"

namespace {

const int kBlock = 512;
const int kOrbitType = 160;
const int kFirstLineBlock = 11;
const int kLinesPerBlock = 16;
const int kGeosysLength = 16;

// Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more cannot overflow
// a signed int. The final cast restores the sign: FF FF FF FE becomes -2, which southern latitudes
// and western longitudes rely on.
int32_t GetBE32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

void CheckOrbitSegment(FILE* fp, int segment) { IDBSegCheck(fp, &segment, 1, kOrbitType, "ORBIT"); }

// A count of 0 still asks for one element, so a null result means the allocation failed. The zero
// fill matters: entries that are skipped later keep the value 0. Release with std::free.
double* NewArray(size_t count) { return static_cast<double*>(std::calloc(count ? count : 1, sizeof(double))); }

// The eight arrays of a line table in their stored order.
std::array<double**, 8> LineArrays(RTCSLineTable* t) {
  // Longitudes come before latitudes here, the reverse of the 32-byte file record.
  // RTCSGetPositionInfo picks arrays by their index in this list, so a change of order must be
  // matched in its source table.
  return {&t->slantFirst,    &t->slantLast,     &t->longitudeFirst, &t->longitudeMiddle,
          &t->longitudeLast, &t->latitudeFirst, &t->latitudeMiddle, &t->latitudeLast};
}

// Clearing each pointer after the free makes a second call on the same table harmless. The table
// structure itself stays with its owner.
void FreeLineTable(RTCSLineTable* t) {
  for (double** a : LineArrays(t)) {
    std::free(*a);
    *a = nullptr;
  }
}

// The canonical form of a georeferencing text, padded to 16 characters.
std::string Canonical(const char* text) {
  char out[32] = {};
  DecodeGeosys(text, out);
  return std::string(out);
}

// The look direction of a line's two slant ranges.
int LookDirection(double slantFirst, double slantLast) { return slantLast <= slantFirst ? -1 : 1; }

// The slant-range and incidence profiles and the ground spacing of the line
// through the backward transform at line l, with line 1's slant ranges.
int LineProfiles(const GCPPolyModel* backward, const double firstSlant[2], int pixels, double l, double slant[3],
                 double incidence[3], double* spacing) {
  // The three columns sampled are the first, middle and last pixel; 1000 pixels give 1, 500 and
  // 1000. The backward transform returns longitude before latitude, hence the order of the output
  // arguments.
  const double columns[3] = {1.0, 0.5 * pixels, static_cast<double>(pixels)};
  double lat[3], lon[3];
  for (int k = 0; k < 3; ++k) GCPTransform(backward, columns[k], l, &lon[k], &lat[k]);
  double sat[3], radius[3], px[3], py[3], pz[3];
  int status = 0;
  RTCSCalParameters(firstSlant[0], firstSlant[1], sat, lat, lon, radius, slant, incidence, px, py, pz, spacing, pixels,
                    &status);
  // The sense is inverted against the solver's status: 1 means solved, 0 means it stopped early.
  // Outputs after the failing step are not written, so callers give them starting values first.
  return status == 0;
}

// The image position of a ground point on the dispatcher's path.
void ModelPosition(const GCPPolyModel* forward, const GCPPolyModel* backward, const RTCSLineTable* lineTable,
                   int pixels, double x, double y, double elevation, double* column, double* line) {
  const double firstSlant[2] = {lineTable->slantFirst[0], lineTable->slantLast[0]};
  const int look = LookDirection(firstSlant[0], firstSlant[1]);
  double c = 0, l = 0;
  // The forward fit was made with terrain-corrected columns, so c is the column the point would
  // have without elevation. The line l it gives is final and also selects where the profiles are
  // evaluated.
  GCPTransform(forward, x, y, &c, &l);
  double slant[3] = {0, 0, 0}, incidence[3] = {0, 0, 0}, spacing = 1.0;
  LineProfiles(backward, firstSlant, pixels, l, slant, incidence, &spacing);
  double shift = 0;
  RTCSCalShiftParallax(0, look, spacing, incidence, slant, elevation, c, &shift);
  *column = c - shift;
  *line = l;
}

// Ground x, y of the GCP raster into longitude/latitude: its extents first,
// then the projection when it is not already longitude/latitude.
void GroundToLonLat(RTCSOrbitInfo* info, int n, const double* groundX, const double* groundY, std::vector<double>& lon,
                    std::vector<double>& lat) {
  // Raster coordinates become projected ones by pixel size and upper-left corner: with a pixel
  // size of 30 and a corner at 500000, groundX 10 gives 500300.
  ProjInfo_t& p = info->projection;
  lon.resize(static_cast<size_t>(n));
  lat.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    lon[i] = groundX[i] * p.pixel_x + p.ul_x;
    lat[i] = groundY[i] * p.pixel_y + p.ul_y;
  }
  // The text is decoded in place, so the caller's projection is left in canonical form; this is
  // why info cannot be const. Result 3 ends the work here, with the scaled values already being
  // degrees.
  if (DecodeGeosys(p.geosys, p.geosys) == 3) return;
  // The target system is built on the raster's own earth model, so the conversion undoes the
  // projection without also moving the points to another earth model.
  char earth[8] = {};
  GetEarthModel(p.geosys, earth);
  ProjInfo_t lonLat;
  InitProjInfo(&lonLat, 0);
  Geosys2ProjInfo(&lonLat, MkName("LONG %s", earth), 0, 0, 1, 1);
  for (int i = 0; i < n; ++i) GCTPTransform(&p, lon[i], lat[i], &lonLat, &lon[i], &lat[i]);
}

}  // namespace

void RTCSGetImageInfo(FILE* fp, int orbitSegment, int* pixels, int* lines, int* prefix, int* suffix, int* bytesPerPixel,
                      int* bytesPerRecord, double* pixelRes, double* lineRes, int* error) {
  *error = 0;
  // Block 3 holds the two resolutions as 22-character numbers, and block 5 the six integers as
  // 16-character fields. The same buffer serves both reads, so the resolutions must be scanned
  // before the second one.
  CheckOrbitSegment(fp, orbitSegment);
  uint8_t block[kBlock];
  IDBSegIO(fp, orbitSegment, 3, 1, block, 0);
  *pixelRes = ScanDouble(reinterpret_cast<const char*>(block) + 88, 22);
  *lineRes = ScanDouble(reinterpret_cast<const char*>(block) + 110, 22);
  IDBSegIO(fp, orbitSegment, 5, 1, block, 0);
  // Field k starts at byte 16 * k; the pixel count, index 3, is at bytes 48 to 63.
  auto field = [&](int k) { return ScanInt(reinterpret_cast<const char*>(block) + 16 * k, 16); };
  struct Check {
    int* out;
    int index, low, high;
    const char* message;
  } checks[] = {{pixels, 3, 1, 65536, "File has Invalid Number of Pixels \n"},
                {lines, 1, 1, 65536, "File has Invalid Number of Lines \n"},
                {prefix, 4, 0, 65536, "Number of Prefix Bytes is Invalid \n"},
                {suffix, 5, 0, 65536, "Number of Suffix Bytes is Invalid \n"},
                {bytesPerPixel, 2, 0, 4, "Number of Bytes Per Pixel is Invalid \n"},
                {bytesPerRecord, 0, 1, 65536, "Number of Bytes Per Record is Invalid \n"}};
  // Each value is stored before it is tested, so after a failure the caller sees the rejected
  // number. Checking stops at the first bad field, and the outputs listed after it are not
  // written.
  for (const Check& c : checks) {
    *c.out = field(c.index);
    if (*c.out < c.low || *c.out > c.high) {
      std::printf("%s", c.message);
      *error = 1;
      return;
    }
  }
}

// The eight arrays must already hold at least lines entries; RTCSIniMap allocates them from the
// checked line count before calling this.
void RTCSGetLineData(FILE* fp, int orbitSegment, RTCSLineTable* lineTable, int lines) {
  CheckOrbitSegment(fp, orbitSegment);
  // The line records must lie inside the segment.
  char state = 0, name[16] = {};
  int type = 0, start = 0, size = 0;
  IDBSegInfo(fp, orbitSegment, &state, &type, name, &start, &size);
  const int lastBlock = kFirstLineBlock + (lines - 1) / kLinesPerBlock;
  if (lines < 1 || lastBlock > size - 2)
    IMPError(11, IMP_ERROR, "%s",
             MkName(NLSLookup("@RTCSOrbitTooShort_NUM:The ORBIT segment %d does not hold a record for every line."),
                    orbitSegment));
  uint8_t block[kBlock];
  static const char* const kPlace[3] = {"first", "mid", "last"};
  for (int line = 1; line <= lines; ++line) {
    const int i = line - 1;
    // A block is read only when its first record is reached; the next fifteen lines are served
    // from the same buffer. The lines must therefore be visited in ascending order.
    if (i % kLinesPerBlock == 0) IDBSegIO(fp, orbitSegment, kFirstLineBlock + i / kLinesPerBlock, 1, block, 0);
    // Within a record the slant ranges are at bytes 0 and 4, the three latitudes at 8, 12 and 16,
    // and the three longitudes at 20, 24 and 28.
    const uint8_t* r = block + (i % kLinesPerBlock) * 32;
    const double slants[2] = {static_cast<double>(GetBE32(r)), static_cast<double>(GetBE32(r + 4))};
    for (int k = 0; k < 2; ++k) {
      // Out-of-range values here and below only produce a warning; they are still stored and used.
      if (slants[k] < 750000 || slants[k] > 2000000)
        std::printf(k == 0 ? "Warning! Error in slant range first value in line %d\n"
                           : "Warning! Error in slant range last value in line %d\n",
                    line);
    }
    lineTable->slantFirst[i] = slants[0];
    lineTable->slantLast[i] = slants[1];
    double* lat[3] = {lineTable->latitudeFirst, lineTable->latitudeMiddle, lineTable->latitudeLast};
    double* lon[3] = {lineTable->longitudeFirst, lineTable->longitudeMiddle, lineTable->longitudeLast};
    for (int k = 0; k < 3; ++k) {
      // Angles are stored as millionths of a degree, so 45123456 reads as 45.123456. The slant
      // ranges above carry no such scale.
      double v = GetBE32(r + 8 + 4 * k) * 1e-6;
      // A southern latitude may be written on a 0 to 360 scale: 359.5 becomes -0.5. The wrap has
      // to come before the range test, which would otherwise report it.
      if (v > 180) v -= 360;
      if (v < -90 || v > 90) std::printf("Warning! Error in latitude %s value in line %d\n", kPlace[k], line);
      lat[k][i] = v;
    }
    for (int k = 0; k < 3; ++k) {
      double v = GetBE32(r + 20 + 4 * k) * 1e-6;
      if (v < -360 || v > 360) {
        if (k == 0)
          std::printf("Warning! Error in longitude first value in line %d long=%f\n", line, v);
        else
          std::printf("Warning! Error in longitude %s value in line %d\n", kPlace[k], line);
      }
      // The test above accepts a full turn either way, so this wrap follows it: 200 passes and is
      // stored as -160.
      if (v > 180) v -= 360;
      lon[k][i] = v;
    }
  }
}

// The description must be read and accepted first, because its line count sizes the table. The
// arrays allocated here belong to the caller's table, whose previous pointers are overwritten
// without being freed.
void RTCSIniMap(FILE* fp, int orbitSegment, RTCSLineTable* lineTable, double* pixelRes, double* lineRes, int* pixels,
                int* lines) {
  int prefix = 0, suffix = 0, bytesPerPixel = 0, bytesPerRecord = 0, error = 0;
  *pixels = *lines = 0;
  RTCSGetImageInfo(fp, orbitSegment, pixels, lines, &prefix, &suffix, &bytesPerPixel, &bytesPerRecord, pixelRes,
                   lineRes, &error);
  // The line table is sized from the description: an invalid one stops
  // here rather than reading or allocating by it.
  if (error)
    IMPError(11, IMP_ERROR, "%s",
             MkName(NLSLookup("@RTCSInvalidImageDescription_NUM:The ORBIT segment %d has an invalid image "
                              "description."),
                    orbitSegment));
  for (double** a : LineArrays(lineTable)) *a = NewArray(static_cast<size_t>(*lines));
  RTCSGetLineData(fp, orbitSegment, lineTable, *lines);
}

void RTCSGetPositionInfo(const RTCSLineTable* lineTable, int lines, double t, double* slantFirst, double* slantLast,
                         double latitude[3], double longitude[3], int* outside) {
  *outside = t < 0 || t > lines ? 1 : 0;
  int k = static_cast<int>(t);
  double w0 = k + 1 - t, w1 = 1 - w0;
  if (k < 1) {
    k = 1;
    w0 = 1;
    w1 = 0;
  }
  if (k > lines) {
    k = lines;
    w0 = 1;
    w1 = 0;
  }
  // The cast is needed only because LineArrays takes a mutable table; nothing is written through
  // it.
  auto* table = const_cast<RTCSLineTable*>(lineTable);
  // Slant ranges, latitudes first/middle/last, longitudes first/middle/last.
  double* out[8] = {slantFirst,   slantLast,     &latitude[0],  &latitude[1],
                    &latitude[2], &longitude[0], &longitude[1], &longitude[2]};
  const int source[8] = {0, 1, 5, 6, 7, 2, 3, 4};
  for (int j = 0; j < 8; ++j) {
    const double* a = *LineArrays(table)[source[j]];
    // Outside the image the two slant ranges are still filled from the nearest line, while the six
    // angles are set to zero. Callers can tell that case by the outside flag.
    if (*outside && j >= 2) {
      *out[j] = 0.0;
      continue;
    }
    *out[j] = w0 * a[k - 1];
    // a[k] is the following line, so the k < lines test keeps the last line from reading past the
    // end of the array. Negligible weights are skipped.
    if (w1 > 1e-6 && k < lines) *out[j] += w1 * a[k];
  }
  for (int j = 0; j < 3; ++j)
    if (longitude[j] > 180) longitude[j] -= 360;
}

void RTCSGeoToImg(const RTCSLineTable* lineTable, int n, const double* latitude, const double* longitude,
                  const double* elevation, const double* imageX, const double* imageY, int pixels, int lines,
                  double minElevation, double maxElevation, GCPPolyModel* forward, GCPPolyModel* backward) {
  // Elevation displaces a point along the range direction only, so just the column is corrected;
  // the measured line enters both fits unchanged.
  std::vector<double> freeX(static_cast<size_t>(n)), ys(imageY, imageY + n);
  for (int g = 0; g < n; ++g) {
    double sF = 0, sL = 0, lat[3], lon[3];
    int outside = 0;
    RTCSGetPositionInfo(lineTable, lines, imageY[g], &sF, &sL, lat, lon, &outside);
    double sat[3] = {0, 0, 0}, radius[3] = {0, 0, 0}, slant[3] = {0, 0, 0}, inc[3] = {0, 0, 0}, px[3], py[3], pz[3],
           spacing = 1.0;
    int status = 0;
    RTCSCalParameters(sF, sL, sat, lat, lon, radius, slant, inc, px, py, pz, &spacing, pixels, &status);
    int pixelsOut = 0, pixelsIn = 0;
    // The correction is searched within these two pixel counts, which come from the lowest and
    // highest elevations the caller passes.
    RTCSParallaxCal(sF, sL, sat, &radius[0], spacing, minElevation, maxElevation, &pixelsOut, &pixelsIn);
    const double x = imageX[g], h = elevation[g];
    const double sx = RTCSProfile(slant, x);
    // The step follows increasing slant range, whichever side of the image is nearer. With step 1
    // the search starts pixelsOut columns before x, with step -1 pixelsOut columns after it.
    const int step = sL <= sF ? -1 : 1;
    const double start = x - step * pixelsOut;
    // Starting prev at sx covers a first candidate that already exceeds sx: the fraction is then 0
    // and the result is one step before it. If no candidate exceeds sx, the measured column is
    // kept.
    double prev = sx, terrainFree = x;
    for (int j = 0; j < pixelsOut + pixelsIn; ++j) {
      const double p = start + j * step;
      const double s = RTCSProfile(slant, p);
      // The law of cosines gives the range to a point raised by h above the ground at p. With s =
      // 1000, h = 100 and an incidence of 60 degrees it is sqrt(910000), about 953.9, so height
      // shortens the range.
      const double rng = std::sqrt(s * s + h * h - 2 * h * s * std::cos(RTCSProfile(inc, p)));
      if (rng > sx) {
        // The crossing is interpolated between the previous candidate and p. With step 1, p = 105,
        // prev = 999, rng = 1003 and sx = 1000, the fraction is 0.25 and the column 104.25. Since
        // prev never exceeds sx here, the divisor is positive.
        terrainFree = p - (1 - (sx - prev) / (rng - prev)) * step;
        break;
      }
      prev = rng;
    }
    freeX[g] = terrainFree;
  }
  const std::string lonText = Canonical("LON"), pixelText = Canonical("PIXEL");
  std::vector<double> lonA(longitude, longitude + n), latA(latitude, latitude + n);
  double rmsX = 0, rmsY = 0;
  int order = 2;
  // Both fits use the same terrain-corrected points with the roles exchanged: ground to image
  // here, image to ground below. The order is passed by address, so it is set to 2 again before
  // the second fit.
  GCPRegression2(forward, lonText.c_str(), lonA.data(), latA.data(), pixelText.c_str(), freeX.data(), ys.data(), n,
                 &order, 0, &rmsX, &rmsY);
  std::vector<double> lonB(longitude, longitude + n), latB(latitude, latitude + n);
  order = 2;
  GCPRegression2(backward, pixelText.c_str(), freeX.data(), ys.data(), lonText.c_str(), lonB.data(), latB.data(), n,
                 &order, 0, &rmsX, &rmsY);
}

// The steps depend on one another: the line table feeds the orbit samples and the GCP correction,
// and the line profiles need the fitted backward transform. The caller owns the result and
// releases it with RTCSFreeModel.
RTCSModel* RTCSGenModel(FILE* fp, int orbitSegment, const GCPInfo* gcps) {
  // If an exception leaves the function, this guard frees the partly built model. That works at
  // any stage because calloc leaves pointers not yet assigned null.
  struct Owner {
    RTCSModel* m;
    ~Owner() { RTCSFreeModel(m); }
  } owner{static_cast<RTCSModel*>(std::calloc(1, sizeof(RTCSModel)))};
  RTCSModel* m = owner.m;
  m->orbitInfo = static_cast<RTCSOrbitInfo*>(std::calloc(1, sizeof(RTCSOrbitInfo)));
  RTCSOrbitInfo* info = m->orbitInfo;
  InitProjInfo(&info->projection, 0);
  int pixels = 0, lines = 0;
  RTCSIniMap(fp, orbitSegment, &info->lineTable, &m->pixelRes, &m->lineRes, &pixels, &lines);
  info->pixels = pixels;
  info->lines = lines;
  const RTCSLineTable& table = info->lineTable;
  m->lookDirection = LookDirection(table.slantFirst[0], table.slantLast[0]);

  // Four orbit samples are kept per line, a quarter line apart: 100 lines give 400 samples at
  // positions 0 to 99.75.
  const size_t nl = static_cast<size_t>(lines), ns = 4 * nl;
  m->slantProfile = NewArray(3 * nl);
  m->incidenceProfile = NewArray(3 * nl);
  m->groundSpacing = NewArray(nl);
  double** singles[] = {&m->sampleSlantFirst, &m->sampleSlantLast,    &m->sampleThetaNF,
                        &m->sampleAF,         &m->sampleAN,           &m->sampleSatDistance,
                        &m->sampleRadiusNear, &m->sampleRadiusMiddle, &m->sampleRadiusFar};
  for (double** a : singles) *a = NewArray(ns);
  double** triples[] = {&m->sampleAngularSize, &m->sampleNear, &m->sampleFar, &m->sampleSatUnit, &m->sampleSatellite};
  for (double** a : triples) *a = NewArray(3 * ns);

  for (size_t k = 0; k < ns; ++k) {
    double sF = 0, sL = 0, lat[3], lon[3];
    int outside = 0;
    RTCSGetPositionInfo(&table, lines, k / 4.0, &sF, &sL, lat, lon, &outside);
    RTCSSample s{};
    if (!RTCSOrbitSample(sF, sL, lat, lon, pixels, m->pixelRes, &s)) {
      // An unsolved sample is marked in its first angular size only, and its other entries stay
      // zero. Code using the samples has to test this mark before the rest.
      m->sampleAngularSize[3 * k] = RTCS_NO_SAMPLE;
      continue;
    }
    m->sampleSlantFirst[k] = s.slantFirst;
    m->sampleSlantLast[k] = s.slantLast;
    m->sampleThetaNF[k] = s.thetaNF;
    m->sampleAF[k] = s.aF;
    m->sampleAN[k] = s.aN;
    m->sampleSatDistance[k] = s.satDistance;
    m->sampleRadiusNear[k] = s.radiusNear;
    m->sampleRadiusMiddle[k] = s.radiusMiddle;
    m->sampleRadiusFar[k] = s.radiusFar;
    // Vectors are stored interleaved: component j of sample k is at 3 * k + j.
    for (int j = 0; j < 3; ++j) {
      m->sampleAngularSize[3 * k + j] = s.angularSize[j];
      m->sampleNear[3 * k + j] = s.near[j];
      m->sampleFar[3 * k + j] = s.far[j];
      m->sampleSatUnit[3 * k + j] = s.satUnit[j];
      m->sampleSatellite[3 * k + j] = s.satellite[j];
    }
  }

  const int n = gcps ? gcps->count : 0;
  double minE = 1e38, maxE = -1e38;
  for (int i = 0; i < n; ++i) {
    minE = std::min(minE, gcps->elevation[i]);
    maxE = std::max(maxE, gcps->elevation[i]);
  }
  std::vector<double> lon(gcps ? gcps->groundX : nullptr, gcps ? gcps->groundX + n : nullptr);
  std::vector<double> lat(gcps ? gcps->groundY : nullptr, gcps ? gcps->groundY + n : nullptr);
  const std::string given = gcps && gcps->geosys ? Canonical(gcps->geosys) : std::string();
  // Both texts are compared in canonical form, ignoring case, over the 16 padded characters, so
  // differences in spacing do not force a needless conversion.
  auto same = [&](const char* text) { return strncasecmp(given.c_str(), Canonical(text).c_str(), kGeosysLength) == 0; };
  if (n > 0 && !same("LON E012") && !same("LON D000")) {
    ProjInfo_t lonLat;
    InitProjInfo(&lonLat, 0);
    if (!ProjPRMFile2Info("LON E012", &lonLat)) IMPErrChar(11, IMP_ERROR, "LonE12", gcps->geosys);
    // A list without its own projection record is described by its text.
    ProjInfo_t fromText;
    ProjInfo_t* from = gcps->projection;
    if (!from) {
      InitProjInfo(&fromText, 0);
      Geosys2ProjInfo(&fromText, gcps->geosys ? gcps->geosys : "", 0, 0, 1, 1);
      from = &fromText;
    }
    // The converted values replace the local copies; the caller's GCP list keeps its own
    // coordinates.
    for (int i = 0; i < n; ++i) GCTPTransform(from, lon[i], lat[i], &lonLat, &lon[i], &lat[i]);
  }
  RTCSGeoToImg(&table, n, lat.data(), lon.data(), gcps ? gcps->elevation : nullptr, gcps ? gcps->pixel : nullptr,
               gcps ? gcps->line : nullptr, pixels, lines, minE, maxE, &m->forward, &m->backward);

  m->firstSlant[0] = table.slantFirst[0];
  m->firstSlant[1] = table.slantLast[0];
  // Entry i holds the profiles at line position i, counted from 0. This loop must follow
  // RTCSGeoToImg, which fills the backward transform it evaluates. Where the geometry cannot be
  // solved, values not reached stay zero.
  for (int i = 0; i < lines; ++i) {
    double spacing = 0;
    LineProfiles(&m->backward, m->firstSlant, pixels, i, m->slantProfile + 3 * i, m->incidenceProfile + 3 * i,
                 &spacing);
    m->groundSpacing[i] = spacing;
  }
  m->elevationRange[0] = minE;
  m->elevationRange[1] = maxE;
  m->pixels = pixels;
  // Ownership passes to the caller here: the guard's destructor then receives null and frees
  // nothing.
  owner.m = nullptr;
  return m;
}

// Only for models from RTCSGenModel, which own their orbit info. A model used through the
// dispatcher borrows it and is released by KindDeallocate instead. The line table must go before
// the orbit info that contains it.
void RTCSFreeModel(RTCSModel* model) {
  if (!model) return;
  if (model->orbitInfo) FreeLineTable(&model->orbitInfo->lineTable);
  std::free(model->orbitInfo);
  double* arrays[] = {model->slantProfile,       model->incidenceProfile,  model->groundSpacing,
                      model->sampleSlantFirst,   model->sampleSlantLast,   model->sampleAngularSize,
                      model->sampleThetaNF,      model->sampleAF,          model->sampleAN,
                      model->sampleNear,         model->sampleFar,         model->sampleSatUnit,
                      model->sampleSatellite,    model->sampleSatDistance, model->sampleRadiusNear,
                      model->sampleRadiusMiddle, model->sampleRadiusFar};
  for (double* a : arrays) std::free(a);
  std::free(model);
}

void RTCSCalculate(GCPPolyModel* forward, GCPPolyModel* backward, RTCSLineTable* lineTable, int n, RTCSOrbitInfo* info,
                   const double* imageX, const double* imageY, const double* groundX, const double* groundY,
                   const double* elevation, int pixels, int lines) {
  // The working arrays follow the number of GCPs, however many there are.
  std::vector<double> lon, lat;
  // The conversion also rewrites the projection text in info to its canonical form.
  GroundToLonLat(info, n, groundX, groundY, lon, lat);
  for (int i = 0; i < n; ++i) {
    // Both image borders are accepted, from 0 up to the full size, and the reported GCP number
    // counts from 1.
    if (imageX[i] < 0 || imageX[i] > pixels) IMPErrReal(189, IMP_ERROR, "X_img", imageX[i], i + 1);
    if (imageY[i] < 0 || imageY[i] > lines) IMPErrReal(189, IMP_ERROR, "Y_img", imageY[i], i + 1);
  }
  double minE = 1000000, maxE = -1000000;
  for (int i = 0; i < n; ++i) {
    minE = std::min(minE, elevation[i]);
    maxE = std::max(maxE, elevation[i]);
  }
  RTCSGeoToImg(lineTable, n, lat.data(), lon.data(), elevation, imageX, imageY, pixels, lines, minE, maxE, forward,
               backward);
}

void RTCSTransform(const GCPPolyModel* forward, const GCPPolyModel* backward, const RTCSLineTable* lineTable,
                   int pixels, double x, double y, double elevation, double* column, double* line) {
  ModelPosition(forward, backward, lineTable, pixels, x, y, elevation, column, line);
}

void RTCSRMSError(const GCPPolyModel* forward, const GCPPolyModel* backward, const RTCSLineTable* lineTable, int pixels,
                  int n, const double* groundX, const double* groundY, const double* elevation, const double* imageX,
                  const double* imageY, double* rmsX, double* rmsY) {
  *rmsX = *rmsY = 0.0;
  // One point leaves no degree of freedom to measure.
  if (n < 2) return;
  // The squared residuals are divided by n - 1, not n: two points with column errors 3 and 4 give
  // sqrt(25 / 1) = 5. The ground coordinates must already be longitude and latitude.
  double sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    double c = 0, l = 0;
    ModelPosition(forward, backward, lineTable, pixels, groundX[i], groundY[i], elevation[i], &c, &l);
    sx += (imageX[i] - c) * (imageX[i] - c);
    sy += (imageY[i] - l) * (imageY[i] - l);
  }
  *rmsX = std::sqrt(sx / (n - 1));
  *rmsY = std::sqrt(sy / (n - 1));
}

namespace {

// The zero fill leaves the orbit info and line table pointers null until KindCalculate sets them.
void* KindAllocate() { return std::calloc(1, sizeof(RTCSModel)); }

// The orbit info and its line table are the caller's.
void KindDeallocate(void* storage) { std::free(storage); }

void KindCalculate(void* storage, int n, double* x1, double* y1, double* z1, double* x2, double* y2, void* parameter) {
  auto* m = static_cast<RTCSModel*>(storage);
  auto* info = static_cast<RTCSOrbitInfo*>(parameter);
  if (!info) IMPErrChar(11, IMP_ERROR, "parameter", "RTCSOrbitInfo");
  m->lineTable = &info->lineTable;
  // The dispatcher passes ground coordinates first and image coordinates second, while
  // RTCSCalculate expects the image first, hence the exchanged pairs.
  RTCSCalculate(&m->forward, &m->backward, m->lineTable, n, info, x2, y2, x1, y1, z1, info->pixels, info->lines);
  m->pixels = info->pixels;
  // The model keeps pointers into the caller's parameter, not a copy, so that object must outlive
  // any later transform or error calculation.
  m->orbitInfo = info;
}

// KindCalculate must have run before, since it sets the orbit info, line table and pixel count
// used here. The point goes through the same ground conversion as the GCPs did, so it matches the
// fitted transforms.
void KindTransform(void* storage, double x, double y, double z, double* xOut, double* yOut) {
  auto* m = static_cast<RTCSModel*>(storage);
  std::vector<double> lon, lat;
  GroundToLonLat(m->orbitInfo, 1, &x, &y, lon, lat);
  RTCSTransform(&m->forward, &m->backward, m->lineTable, m->pixels, lon[0], lat[0], z, xOut, yOut);
}

void KindRMSError(void* storage, int n, double* x1, double* y1, double* z1, double* x2, double* y2, double* rmsX,
                  double* rmsY) {
  auto* m = static_cast<RTCSModel*>(storage);
  std::vector<double> lon, lat;
  // The conversion is done for the whole list at once, because RTCSRMSError compares positions
  // computed from longitude and latitude with the measured x2 and y2.
  GroundToLonLat(m->orbitInfo, n, x1, y1, lon, lat);
  RTCSRMSError(&m->forward, &m->backward, m->lineTable, m->pixels, n, lon.data(), lat.data(), z1, x2, y2, rmsX, rmsY);
}

}  // namespace

void RTCSRegisterKind() {
  // The hooks are given by position, so their order must follow the fields of TRNKindHooks.
  const TRNKindHooks hooks{KindAllocate, KindDeallocate, KindCalculate, KindTransform, KindRMSError};
  TRNSetKindHooks(TRN_RTCS, &hooks);
}
