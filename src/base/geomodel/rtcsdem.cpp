// DEM elevations for the radar orbital model: bilinear values at pixel
// centres through a two-row reader or a ring cache of row windows, profiles
// along image lines, and the window and cache a simulation reads through.
#include "base/geomodel/rtcsdem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chancheck.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/geomodel/rtcsgeom.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gctptran.h"
#include "base/raster/spatialfilters.h"

namespace {

// Turns positions on a radar image line into DEM elevations, and uses them to simulate image
// brightness or to find the ground point behind an image point. A line's geometry gives the
// longitude and latitude of two end positions, a profile is read between them, and its samples are
// then placed or compared by their range to the satellite. Rows come through a two-row reader,
// which also records the columns touched, or through a ring of rows cut to a column window.
// RTCSIniSim uses the first to size the second, so it has to run before RTCSSimChip gets the
// cache.
const double kNoDataNear = 1e-7;
// Looser than kNoDataNear, which tests raw DEM values: an elevation handed back by a reader counts
// as missing when it lies this close to noData.
const double kValidNear = 0.00001;
const int kSampleEvery = 500;

// The DEM pixel of a ground point: u and v from the pixel centres.
struct Cell {
  double u, v;
  // The whole parts of u and v. A full-width row buffer keeps file column 0 at index 1, so i
  // indexes it directly and i = 0 falls on the border copy; j, taken as a row number from 0, is
  // the row below the point.
  int i, j;
  bool off;
};

// With an origin of 10 and a pixel size of 0.5, x = 10.25 is the centre of the first column: u is
// 0.5 + 0.5 = 1 and i is 1. The pixel size keeps its sign, so rows that run south with a negative
// ySize work the same way.
Cell CellOf(const RTCSDem* dem, double x, double y) {
  Cell c{};
  c.u = (x - dem->xOrigin) / dem->xSize + 0.5;
  c.v = (y - dem->yOrigin) / dem->ySize + 0.5;
  // Tested before the casts, which cut towards zero and would turn -0.4 into a valid 0.
  c.off = c.u < 0 || c.v < 0;
  if (c.off) return c;
  c.i = static_cast<int>(c.u);
  c.j = static_cast<int>(c.v);
  c.off = c.i > dem->pixels || c.j > dem->lines;
  // From the centre of the last row on, j equals lines, a row the file does not have, so the last
  // row is taken.
  c.j = std::min(c.j, dem->lines - 1);
  return c;
}

// The four values of rows j - 1 (top) and j (bottom), bilinear unless one
// is no-data; buffers hold a border copy at both ends.
double Interpolate(const RTCSDem* dem, const Cell& c, const float* top, const float* bottom, int position) {
  // position indexes the buffers and differs from c.i when they hold only a column window; the
  // weights still come from c.
  const double lt = top[position], rt = top[position + 1], lb = bottom[position], rb = bottom[position + 1];
  // Blending in a no-data value would give a false height. One such neighbour is enough to answer
  // the upper left value as it is, which may be valid or no-data itself.
  for (double v : {lt, rt, lb, rb})
    if (std::fabs(v - dem->noData) < kNoDataNear) return lt;
  const double fx = c.u - c.i, fy = c.v - c.j;
  // With fx = 0.25 and fy = 0.5, values 10 and 20 above and 30 and 40 below give 12.5 and 32.5
  // along the rows, and 22.5 between them.
  return (lt * (1 - fx) + rt * fx) * (1 - fy) + (lb * (1 - fx) + rb * fx) * fy;
}

// One row's columns [first, first + width) into buffer[1..width] with the
// border copies, stored as the DEM's type holds them.
void ReadRow(const RTCSDem* dem, int row, int first, int width, float* buffer) {
  // Columns and rows count from 0 here. Reading into buffer + 1 leaves index 0 for the border
  // copy, so the buffer needs width + 2 values.
  IDBRealChanIO(dem->fp, 0, first, row, width, 1, buffer + 1, width, 1, 1, &dem->channel);
  if (dem->type >= 1 && dem->type <= 3)
    for (int k = 1; k <= width; ++k) buffer[k] = std::trunc(buffer[k]);
  // The copies let Interpolate read position 0 and position + 1 = width + 1 without a test, and
  // carry the edge value on sideways.
  buffer[0] = buffer[1];
  buffer[width + 1] = buffer[width];
}

// Only the first three characters count, all upper or all lower case: "LONG/LAT" passes, "Lon"
// does not. A null unit is reported as an empty text.
void CheckUnits(const char* demUnit, const char* outUnit) {
  auto ok = [](const char* unit) {
    if (!unit) return false;
    for (const char* start : {"LON", "lon", "UTM", "utm"})
      if (std::strncmp(unit, start, 3) == 0) return true;
    return false;
  };
  if (!ok(demUnit)) IMPErrChar(32, IMP_ERROR, "DEMUNIT", demUnit ? demUnit : "");
  if (!ok(outUnit)) IMPErrChar(32, IMP_ERROR, "OUTUNIT", outUnit ? outUnit : "");
}

template <class Read>
void Profile(const char* demUnit, const char* outUnit, double x0, double y0, double x1, double y1, int samples,
             double noData, int* valid, double* profile, Read read) {
  // Has to come before the strncmp below, which cannot take a null unit.
  CheckUnits(demUnit, outUnit);
  // Dividing by samples - 1 puts the last sample on the end point: five samples from 0 to 8 fall
  // on 0, 2, 4, 6 and 8. A single sample reads the start point, which RTCSSimToGeo uses to look up
  // one elevation.
  const double sx = samples > 1 ? (x1 - x0) / (samples - 1) : 0.0, sy = samples > 1 ? (y1 - y0) / (samples - 1) : 0.0;
  const bool convert = std::strncmp(demUnit, outUnit, 3) != 0;
  *valid = 0;
  for (int i = 0; i < samples; ++i) {
    double x = x0 + i * sx, y = y0 + i * sy;
    // Converted point by point, because steps that are equal in outUnit need not be equal in
    // demUnit.
    if (convert) GCTPSimpleTransform(outUnit, x, y, demUnit, &x, &y);
    const double h = read(x, y);
    profile[i] = h;
    if (std::fabs(h - noData) > kValidNear) ++*valid;
  }
}

size_t ValueSize(int type) { return type == 1 ? 1 : type == 2 || type == 3 ? 2 : 4; }

// The geometry of one image line from the line table.
struct LineGeometry {
  // sat is the satellite's position; the other arrays are coefficients of quadratics in the pixel
  // position, lowest power first.
  double sat[3], radius[3], slant[3], inc[3], px[3], py[3], pz[3], spacing;
  double sF, sL;
  // 1 when the slant range grows with the column, -1 when it shrinks or stays equal. Stepping by
  // it walks from the near edge to the far edge.
  int look() const { return sL <= sF ? -1 : 1; }
};

// t counts lines from 1. RTCSGetPositionInfo delivers the slant ranges and three ground points
// from which RTCSCalParameters solves the satellite and fits the profiles, so the order of the
// calls is fixed.
LineGeometry GeometryAt(const RTCSLineTable* table, int lines, int pixels, double t) {
  LineGeometry g{};
  double lat[3], lon[3];
  int outside = 0, status = 0;
  RTCSGetPositionInfo(table, lines, t, &g.sF, &g.sL, lat, lon, &outside);
  RTCSCalParameters(g.sF, g.sL, g.sat, lat, lon, g.radius, g.slant, g.inc, g.px, g.py, g.pz, &g.spacing, pixels,
                    &status);
  return g;
}

// radius[0] is the constant term of the radius profile, and this one value serves for the whole
// line.
void SearchRange(const LineGeometry& g, double minElevation, double maxElevation, int* out, int* in) {
  RTCSParallaxCal(g.sF, g.sL, g.sat, &g.radius[0], g.spacing, minElevation, maxElevation, out, in);
}

// The ground longitude and latitude (degrees) of a pixel position.
void GroundAt(const LineGeometry& g, double p, double* lon, double* lat) {
  double h, xyz[3];
  // p may lie outside 1 to pixels: the quadratics are simply continued, which the margins of the
  // search range depend on.
  RTCSDetPoint(3, g.px, g.py, g.pz, p, lat, lon, &h, xyz);
}

}  // namespace

// fp is kept in dem, so the file must stay open while dem is used.
void RTCSDemOpen(FILE* fp, int channel, double noData, RTCSDem* dem) {
  std::memset(dem, 0, sizeof *dem);
  dem->fp = fp;
  dem->channel = channel;
  dem->noData = noData;
  int channels = 0;
  IDBSizeInfo(fp, &dem->pixels, &dem->lines, &channels);
  IDBGeorefIO(fp, 0, dem->geosys, &dem->xOrigin, &dem->xSize, &dem->yOrigin, &dem->ySize);
  dem->type = IDBChanType(fp, channel);
}

void RTCSDemRowsInit(const RTCSDem* dem, RTCSDemRows* rows) {
  rows->current = static_cast<float*>(std::calloc(static_cast<size_t>(dem->pixels) + 2, sizeof(float)));
  rows->previous = static_cast<float*>(std::calloc(static_cast<size_t>(dem->pixels) + 2, sizeof(float)));
  // Marks both buffers as holding no row yet, so that their zeros are not taken for elevations.
  rows->row = -1;
}

void RTCSDemRowsFree(RTCSDemRows* rows) {
  std::free(rows->current);
  std::free(rows->previous);
  rows->current = rows->previous = nullptr;
}

// Releases the arrays but not the struct, whose sizes stay as they were. Clearing the pointers
// makes a second call harmless, as free ignores null.
void RTCSDemCacheFree(RTCSDemCache* cache) {
  std::free(cache->slots);
  std::free(cache->rowToSlot);
  std::free(cache->slotToRow);
  cache->slots = nullptr;
  cache->rowToSlot = cache->slotToRow = nullptr;
}

double RTCSCalElev(const RTCSDem* dem, RTCSDemRows* rows, double x, double y, int* minColumn, int* maxColumn) {
  const Cell c = CellOf(dem, x, y);
  // A point off the DEM leaves the column range and the loaded rows untouched.
  if (c.off) return dem->noData;
  *minColumn = std::min(*minColumn, c.i);
  *maxColumn = std::max(*maxColumn, c.i);
  if (c.j != rows->row) {
    // Going from row 7 to row 8, the swap turns row 7 into the previous row and only row 8 is
    // read. The test for row >= 0 matters at the start, where -1 + 1 equals row 0 and the swap
    // would pass off an empty buffer as a DEM row.
    if (c.j == rows->row + 1 && rows->row >= 0) {
      std::swap(rows->current, rows->previous);
    } else if (c.j == 0) {
      // Row 0 has no row above it and serves as its own upper neighbour.
      ReadRow(dem, 0, 0, dem->pixels, rows->previous);
    } else {
      ReadRow(dem, c.j - 1, 0, dem->pixels, rows->previous);
    }
    ReadRow(dem, c.j, 0, dem->pixels, rows->current);
    rows->row = c.j;
  }
  return Interpolate(dem, c, rows->previous, rows->current, c.i);
}

double RTCSCCalElev(const RTCSDem* dem, RTCSDemCache* cache, double x, double y) {
  const Cell c = CellOf(dem, x, y);
  if (c.off) return dem->noData;
  const size_t stride = static_cast<size_t>(cache->windowWidth) + 2;
  // The slot holding a row, reading it first if needed. Slots are reused in the order they were
  // filled, however recently a row was asked for.
  auto slotOf = [&](int row) -> const float* {
    if (cache->rowToSlot[row] < 0) {
      const int slot = cache->nextSlot - 1;
      const int former = cache->slotToRow[slot];
      // The row that loses its slot must be marked as not cached, or a later request for it would
      // find another row's values.
      if (former > 0) cache->rowToSlot[former - 1] = -1;
      ReadRow(dem, row, cache->firstColumn - 1, cache->windowWidth, cache->slots + stride * slot);
      cache->rowToSlot[row] = slot;
      cache->slotToRow[slot] = row + 1;
      // nextSlot counts from 1: with four cache lines it runs 1, 2, 3, 4 and then 4 % 4 + 1 = 1
      // again.
      cache->nextSlot = cache->nextSlot % cache->cacheLines + 1;
    }
    return cache->slots + stride * cache->rowToSlot[row];
  };
  // Both rows must be in the ring at once: a ring of two lines or more
  // never gives up the one while reading the other.
  slotOf(c.j);
  const float* top = slotOf(c.j > 0 ? c.j - 1 : 0);
  const float* bottom = cache->slots + stride * cache->rowToSlot[c.j];
  // firstColumn counts from 1: with 101, c.i = 101 gives position 1, the first value of the
  // window. Points beside the window are held to its edge values and do not become noData.
  const int position = std::max(0, std::min(cache->windowWidth, c.i - (cache->firstColumn - 1)));
  return Interpolate(dem, c, top, bottom, position);
}

void RTCSDemLine(const RTCSDem* dem, RTCSDemRows* rows, double x0, double y0, double x1, double y1, const char* demUnit,
                 const char* outUnit, int samples, int* valid, double* profile, int* minColumn, int* maxColumn) {
  // The column range is widened and never reset here, so one range can gather many profiles.
  Profile(demUnit, outUnit, x0, y0, x1, y1, samples, dem->noData, valid, profile,
          [&](double x, double y) { return RTCSCalElev(dem, rows, x, y, minColumn, maxColumn); });
}

void RTCSCDemLine(const RTCSDem* dem, RTCSDemCache* cache, double x0, double y0, double x1, double y1,
                  const char* demUnit, const char* outUnit, int samples, int* valid, double* profile) {
  Profile(demUnit, outUnit, x0, y0, x1, y1, samples, dem->noData, valid, profile,
          [&](double x, double y) { return RTCSCCalElev(dem, cache, x, y); });
}

void RTCSIniSim(FILE* rawFile, FILE* demFile, int orbitSegment, int demChannel, double noData, RTCSLineTable* lineTable,
                RTCSDem* dem, RTCSDemCache* cache, int* profileLength, double* minElevation, double* maxElevation,
                int* error) {
  // Null pointers from the start let RTCSDemCacheFree be called after an early return as well.
  std::memset(cache, 0, sizeof *cache);
  int pixels = 0, lines = 0, prefix = 0, suffix = 0, bytesPerPixel = 0, bytesPerRecord = 0;
  double pixelRes = 0, lineRes = 0;
  RTCSGetImageInfo(rawFile, orbitSegment, &pixels, &lines, &prefix, &suffix, &bytesPerPixel, &bytesPerRecord, &pixelRes,
                   &lineRes, error);
  // On this return dem, the profile length and the elevation range have not been filled.
  if (*error) return;
  RTCSIniMap(rawFile, orbitSegment, lineTable, &pixelRes, &lineRes, &pixels, &lines);
  RTCSDemOpen(demFile, demChannel, noData, dem);
  FindDemRange(demFile, demChannel, dem->pixels, dem->lines, minElevation, maxElevation);

  // The margins of the middle line serve for all lines. RTCSSimChip derives its own profile length
  // from the same line, so the two agree when it gets the same elevation range.
  const LineGeometry mid = GeometryAt(lineTable, lines, pixels, (lines + 1) / 2 + 1);
  int pixelsOut = 0, pixelsIn = 0;
  SearchRange(mid, *minElevation, *maxElevation, &pixelsOut, &pixelsIn);
  *profileLength = pixelsOut + pixelsIn + pixels;

  RTCSDemRows rows{};
  RTCSDemRowsInit(dem, &rows);
  // Releases the row buffers on every way out, including an error that unwinds from the checks
  // below.
  struct RowsOwner {
    RTCSDemRows* r;
    ~RowsOwner() { RTCSDemRowsFree(r); }
  } rowsOwner{&rows};
  std::vector<double> profile(static_cast<size_t>(*profileLength));
  // Start values that any column read will replace; if none is read, minColumn stays above
  // maxColumn.
  int minColumn = 1000000, maxColumn = -1, anyValid = 0;
  for (int line = 1; line <= lines; line += kSampleEvery) {
    const LineGeometry g = GeometryAt(lineTable, lines, pixels, line);
    // From the near edge's extension to the far edge's.
    const double ends[2] = {g.look() > 0 ? 1.0 - pixelsOut : static_cast<double>(pixels + pixelsOut),
                            g.look() > 0 ? static_cast<double>(pixels + pixelsIn) : 1.0 - pixelsIn};
    double lat[2], lon[2];
    // With 1000 pixels, 3 out and 40 in, the ends are -2 and 1040, or 1003 and -39 when the range
    // shrinks with the column. Both spans hold 1043 positions, the profile length.
    for (int k = 0; k < 2; ++k) GroundAt(g, ends[k], &lon[k], &lat[k]);
    int valid = 0;
    RTCSDemLine(dem, &rows, lon[0], lat[0], lon[1], lat[1], dem->geosys, "LON", *profileLength, &valid, profile.data(),
                &minColumn, &maxColumn);
    anyValid += valid;
  }
  if (anyValid == 0 || minColumn > maxColumn)
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@NoValidValueFromDEM:No valid value found from DEM! Check you DEM file."));
  const int width = maxColumn - minColumn + 1;
  // Widens the window by a fifth on each side, because only some lines were sampled. Columns 100
  // to 299 have width 200 and margin 40, giving 60 to 339 if the DEM reaches that far.
  const int first = std::max(1, minColumn - static_cast<int>(0.2 * width));
  const int last = std::min(dem->pixels, maxColumn + static_cast<int>(0.2 * width));
  cache->firstColumn = first;
  cache->windowWidth = last - first + 1;
  const size_t stride = static_cast<size_t>(cache->windowWidth) + 2;
  const size_t memory = stride * static_cast<size_t>(dem->lines);
  // The strides cancel, leaving the DEM's lines divided by the bytes per value: of 2000 lines,
  // 8-bit data gets 2000 slots, 16-bit 1000 and real 500.
  const size_t cacheLines = std::min(memory / (stride * ValueSize(dem->type)), static_cast<size_t>(dem->lines));
  // Every elevation needs two rows at once: a ring of one would throw away
  // the row it has just read.
  if (cacheLines < 2) IMPErrLong(67, IMP_ERROR, "CACHSZ", static_cast<long>(cacheLines), -1);
  cache->cacheLines = static_cast<int>(cacheLines);
  cache->slots = static_cast<float*>(std::calloc(stride * cacheLines, sizeof(float)));
  cache->rowToSlot = static_cast<int*>(std::malloc(static_cast<size_t>(dem->lines) * sizeof(int)));
  // 0 is a valid slot, so an uncached row needs -1; slotToRow can start from zeros because it
  // stores row + 1.
  std::fill(cache->rowToSlot, cache->rowToSlot + dem->lines, -1);
  cache->slotToRow = static_cast<int*>(std::calloc(cacheLines, sizeof(int)));
  cache->nextSlot = 1;
}

int RTCSSimChip(FILE* rawFile, const RTCSDem* dem, RTCSDemCache* cache, const RTCSLineTable* lineTable, int pixels,
                int lines, int* window, float* chip, double minElevation, double maxElevation, RTCSProgress progress,
                void* data) {
  CheckWin(rawFile, "DBIW", window);
  const int xOff = window[0], yOff = window[1], width = window[2], height = window[3];
  const LineGeometry mid = GeometryAt(lineTable, lines, pixels, (lines + 1) / 2 + 1);
  int pixelsOut = 0, pixelsIn = 0;
  SearchRange(mid, minElevation, maxElevation, &pixelsOut, &pixelsIn);
  const int samples = pixelsOut + pixelsIn + pixels;
  const int step = mid.look();
  // Samples run from the near side to the far side, which the comparison of L with the previous
  // sample below depends on.
  const double start = step > 0 ? 1.0 - pixelsOut : static_cast<double>(pixels + pixelsOut);
  std::vector<double> profile(static_cast<size_t>(samples));
  for (int row = 0; row < height; ++row) {
    if (progress) progress(static_cast<double>(row) / height, data);
    float* out = chip + static_cast<size_t>(row) * width;
    std::fill(out, out + width, 0.0f);
    const LineGeometry g = GeometryAt(lineTable, lines, pixels, yOff + row + 1);
    double lon[2], lat[2];
    GroundAt(g, start, &lon[0], &lat[0]);
    GroundAt(g, start + step * (samples - 1), &lon[1], &lat[1]);
    int valid = 0;
    RTCSCDemLine(dem, cache, lon[0], lat[0], lon[1], lat[1], dem->geosys, "LON", samples, &valid, profile.data());
    // The output pixel of an image position, -1 outside the window.
    auto pixelOf = [&](double position) {
      // Positions count from 1 and xOff from 0: position 12.7 with xOff 10 gives 12 - 1 - 10 = 1.
      const double k = std::floor(position) - 1 - xOff;
      return k >= 0 && k < width ? static_cast<int>(k) : -1;
    };
    bool chain = false;
    double hPrev = 0, pPrev = 0, lPrev = 0;
    const double a = g.spacing;
    for (int k = 0; k < samples; ++k) {
      const double p = start + step * k, h = profile[k];
      if (std::fabs(h - dem->noData) <= kValidNear) {
        // Clears what earlier samples put at this position and breaks the chain, so that no slope
        // is drawn across the gap.
        const int o = pixelOf(p);
        if (o >= 0) out[o] = 0.0f;
        chain = false;
        continue;
      }
      const double S = RTCSProfile(g.slant, p), theta = RTCSProfile(g.inc, p);
      // r1 is the range of the raised point. The shift is the ground distance between p and the
      // zero-height point with that same range. For S = 1000, cos(theta) = 0.8, h = 100 and a
      // spacing of 10, r1 is about 922, the ground distance falls from 600 to 458.3, and the point
      // moves 14.2 pixels towards the near side.
      const double r1 = std::sqrt(S * S + h * h - 2 * h * S * std::cos(theta));
      const double shift =
          g.look() * (S * std::sin(theta) - std::sqrt(S * S * std::sin(theta) * std::sin(theta) + r1 * r1 - S * S)) / a;
      const double pImage = p - shift;
      // Adds the angle at the satellite between the zero-height and the raised point. Rounding can
      // push the cosine just past 1, where acos would give NaN, hence the limits.
      const double L = theta + std::acos(std::max(-1.0, std::min(1.0, (S * S + r1 * r1 - h * h) / (2 * S * r1))));
      double w, lo = pImage, hi = pImage;
      if (!chain) {
        w = std::cos(L) * a;
      } else {
        // Weight 0 when L falls below the previous sample's. Otherwise the slope's length times
        // the cosine between its tilt and L: with a = 10, a rise of 10 and L = 45 degrees this is
        // 14.14, against 7.07 on level ground.
        w = L < lPrev ? 0.0
                      : std::cos(std::atan2((h - hPrev) / a, 1.0) - L) * std::sqrt((h - hPrev) * (h - hPrev) + a * a);
        // High ground can move a sample back past the one before, so the ends are sorted and
        // brightness adds up where stretches overlap.
        lo = std::min(pPrev, pImage);
        hi = std::max(pPrev, pImage);
      }
      // Also keeps a stretch of zero length away from the division by hi - lo.
      if (std::floor(lo) == std::floor(hi)) {
        const int o = pixelOf(lo);
        if (o >= 0) out[o] += static_cast<float>(w);
      } else {
        // Shares w by overlap: a stretch from 4.6 to 6.1 gives pixels 4, 5 and 6 the parts 0.4,
        // 1.0 and 0.1 of 1.5.
        for (double c = std::floor(lo); c <= std::floor(hi); c += 1.0) {
          const int o = pixelOf(c);
          if (o >= 0) out[o] += static_cast<float>(w * (std::min(c + 1, hi) - std::max(c, lo)) / (hi - lo));
        }
      }
      chain = true;
      hPrev = h;
      pPrev = pImage;
      lPrev = L;
    }
    // Relative to the spacing, level ground comes out near cos(L), whatever the pixel size.
    for (int c = 0; c < width; ++c) out[c] = static_cast<float>(out[c] / a);
  }
  return progress ? progress(1.00001, data) : 0;
}

void RTCSSimToGeo(const RTCSDem* dem, RTCSDemRows* rows, const RTCSLineTable* lineTable, int pixels, int lines, int n,
                  const double* columns, const double* imageLines, double* latitudes, double* longitudes,
                  double* elevations, double minElevation, double maxElevation) {
  // Needed only as arguments of RTCSDemLine; the range gathered is not used.
  int minColumn = 1000000, maxColumn = -1;
  for (int i = 0; i < n; ++i) {
    latitudes[i] = longitudes[i] = elevations[i] = -9999.0;
    const LineGeometry g = GeometryAt(lineTable, lines, pixels, imageLines[i]);
    int pixelsOut = 0, pixelsIn = 0;
    SearchRange(g, minElevation, maxElevation, &pixelsOut, &pixelsIn);
    const int samples = pixelsOut + pixelsIn;
    if (samples < 1) continue;
    const int step = g.look();
    // The search begins pixelsOut positions to the near side of the point and runs towards the far
    // side.
    const double x = columns[i], start = x - step * pixelsOut;
    double lon[2], lat[2];
    GroundAt(g, start, &lon[0], &lat[0]);
    GroundAt(g, start + step * (samples - 1), &lon[1], &lat[1]);
    std::vector<double> profile(static_cast<size_t>(samples));
    int valid = 0;
    RTCSDemLine(dem, rows, lon[0], lat[0], lon[1], lat[1], dem->geosys, "LON", samples, &valid, profile.data(),
                &minColumn, &maxColumn);
    // Distance from the satellite to the ground at p raised by h: the surface point is stretched
    // from the earth's centre by (r + h) / r.
    auto range = [&](double p, double h) {
      double la, lo, hh, xyz[3];
      RTCSDetPoint(3, g.px, g.py, g.pz, p, &la, &lo, &hh, xyz);
      const double latRad = la / 57.29577951308232;
      double r = 0;
      RTCSEarthRadius(&latRad, &r);
      double d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const double v = g.sat[k] - xyz[k] * (r + h) / r;
        d2 += v * v;
      }
      return std::sqrt(d2);
    };
    // The range the image point itself stands for, at zero height; the terrain point sought has
    // the same range.
    const double s0 = range(x, 0.0);
    double prev = s0;
    for (int k = 0; k < samples; ++k) {
      const double h = profile[k];
      if (std::fabs(h - dem->noData) <= kValidNear) break;
      const double p = start + step * k, d = range(p, h);
      if (d > s0) {
        // prev is at most s0 and d is above it, so the divisor is positive. With prev 2 below s0
        // and d 6 above, the crossing lies a quarter of the way, at p - 0.75 * step.
        const double found = p - (1 - (s0 - prev) / (d - prev)) * step;
        GroundAt(g, found, &longitudes[i], &latitudes[i]);
        int one = 0;
        RTCSDemLine(dem, rows, longitudes[i], latitudes[i], longitudes[i], latitudes[i], dem->geosys, "LON", 1, &one,
                    &elevations[i], &minColumn, &maxColumn);
        break;
      }
      prev = d;
    }
  }
}
