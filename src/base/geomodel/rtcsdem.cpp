// DEM elevations for the radar orbital model: bilinear values at pixel
// centres through a two-row reader or a ring cache of row windows, profiles
// along image lines, and the window and cache a simulation reads through.
#include "base/geomodel/rtcsdem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/geomodel/rtcsgeom.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gctptran.h"
#include "base/raster/spatialfilters.h"

namespace {

const double kNoDataNear = 1e-7;
const double kValidNear = 0.00001;
const int kSampleEvery = 500;

// The DEM pixel of a ground point: u and v from the pixel centres.
struct Cell {
  double u, v;
  int i, j;
  bool off;
};

Cell CellOf(const RTCSDem* dem, double x, double y) {
  Cell c{};
  c.u = (x - dem->xOrigin) / dem->xSize + 0.5;
  c.v = (y - dem->yOrigin) / dem->ySize + 0.5;
  c.off = c.u < 0 || c.v < 0;
  if (c.off) return c;
  c.i = static_cast<int>(c.u);
  c.j = static_cast<int>(c.v);
  c.off = c.i > dem->pixels || c.j > dem->lines;
  c.j = std::min(c.j, dem->lines - 1);
  return c;
}

// The four values of rows j - 1 (top) and j (bottom), bilinear unless one
// is no-data; buffers hold a border copy at both ends.
double Interpolate(const RTCSDem* dem, const Cell& c, const float* top, const float* bottom, int position) {
  const double lt = top[position], rt = top[position + 1], lb = bottom[position], rb = bottom[position + 1];
  for (double v : {lt, rt, lb, rb})
    if (std::fabs(v - dem->noData) < kNoDataNear) return lt;
  const double fx = c.u - c.i, fy = c.v - c.j;
  return (lt * (1 - fx) + rt * fx) * (1 - fy) + (lb * (1 - fx) + rb * fx) * fy;
}

// One row's columns [first, first + width) into buffer[1..width] with the
// border copies, stored as the DEM's type holds them.
void ReadRow(const RTCSDem* dem, int row, int first, int width, float* buffer) {
  IDBRealChanIO(dem->fp, 0, first, row, width, 1, buffer + 1, width, 1, 1, &dem->channel);
  if (dem->type >= 1 && dem->type <= 3)
    for (int k = 1; k <= width; ++k) buffer[k] = std::trunc(buffer[k]);
  buffer[0] = buffer[1];
  buffer[width + 1] = buffer[width];
}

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
  CheckUnits(demUnit, outUnit);
  const double sx = samples > 1 ? (x1 - x0) / (samples - 1) : 0.0, sy = samples > 1 ? (y1 - y0) / (samples - 1) : 0.0;
  const bool convert = std::strncmp(demUnit, outUnit, 3) != 0;
  *valid = 0;
  for (int i = 0; i < samples; ++i) {
    double x = x0 + i * sx, y = y0 + i * sy;
    if (convert) GCTPSimpleTransform(outUnit, x, y, demUnit, &x, &y);
    const double h = read(x, y);
    profile[i] = h;
    if (std::fabs(h - noData) > kValidNear) ++*valid;
  }
}

size_t ValueSize(int type) { return type == 1 ? 1 : type == 2 || type == 3 ? 2 : 4; }

}  // namespace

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
  rows->row = -1;
}

void RTCSDemRowsFree(RTCSDemRows* rows) {
  std::free(rows->current);
  std::free(rows->previous);
  rows->current = rows->previous = nullptr;
}

void RTCSDemCacheFree(RTCSDemCache* cache) {
  std::free(cache->slots);
  std::free(cache->rowToSlot);
  std::free(cache->slotToRow);
  cache->slots = nullptr;
  cache->rowToSlot = cache->slotToRow = nullptr;
}

double RTCSCalElev(const RTCSDem* dem, RTCSDemRows* rows, double x, double y, int* minColumn, int* maxColumn) {
  const Cell c = CellOf(dem, x, y);
  if (c.off) return dem->noData;
  *minColumn = std::min(*minColumn, c.i);
  *maxColumn = std::max(*maxColumn, c.i);
  if (c.j != rows->row) {
    if (c.j == rows->row + 1 && rows->row >= 0) {
      std::swap(rows->current, rows->previous);
    } else if (c.j == 0) {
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
  auto slotOf = [&](int row) -> const float* {
    if (cache->rowToSlot[row] < 0) {
      const int slot = cache->nextSlot - 1;
      const int former = cache->slotToRow[slot];
      if (former > 0) cache->rowToSlot[former - 1] = -1;
      ReadRow(dem, row, cache->firstColumn - 1, cache->windowWidth, cache->slots + stride * slot);
      cache->rowToSlot[row] = slot;
      cache->slotToRow[slot] = row + 1;
      cache->nextSlot = cache->nextSlot % cache->cacheLines + 1;
    }
    return cache->slots + stride * cache->rowToSlot[row];
  };
  // Both rows must be in the ring at once: a ring of two lines or more
  // never gives up the one while reading the other.
  slotOf(c.j);
  const float* top = slotOf(c.j > 0 ? c.j - 1 : 0);
  const float* bottom = cache->slots + stride * cache->rowToSlot[c.j];
  const int position = std::max(0, std::min(cache->windowWidth, c.i - (cache->firstColumn - 1)));
  return Interpolate(dem, c, top, bottom, position);
}

void RTCSDemLine(const RTCSDem* dem, RTCSDemRows* rows, double x0, double y0, double x1, double y1, const char* demUnit,
                 const char* outUnit, int samples, int* valid, double* profile, int* minColumn, int* maxColumn) {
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
  std::memset(cache, 0, sizeof *cache);
  int pixels = 0, lines = 0, prefix = 0, suffix = 0, bytesPerPixel = 0, bytesPerRecord = 0;
  double pixelRes = 0, lineRes = 0;
  RTCSGetImageInfo(rawFile, orbitSegment, &pixels, &lines, &prefix, &suffix, &bytesPerPixel, &bytesPerRecord, &pixelRes,
                   &lineRes, error);
  if (*error) return;
  RTCSIniMap(rawFile, orbitSegment, lineTable, &pixelRes, &lineRes, &pixels, &lines);
  RTCSDemOpen(demFile, demChannel, noData, dem);
  FindDemRange(demFile, demChannel, dem->pixels, dem->lines, minElevation, maxElevation);

  struct Line {
    double sat[3], radius[3], slant[3], inc[3], px[3], py[3], pz[3], spacing;
    double sF, sL;
  };
  auto geometry = [&](double t, Line* g) {
    double lat[3], lon[3];
    int outside = 0, status = 0;
    RTCSGetPositionInfo(lineTable, lines, t, &g->sF, &g->sL, lat, lon, &outside);
    RTCSCalParameters(g->sF, g->sL, g->sat, lat, lon, g->radius, g->slant, g->inc, g->px, g->py, g->pz, &g->spacing,
                      pixels, &status);
  };
  Line mid{};
  geometry((lines + 1) / 2 + 1, &mid);
  int pixelsOut = 0, pixelsIn = 0;
  RTCSParallaxCal(mid.sF, mid.sL, mid.sat, &mid.radius[0], mid.spacing, *minElevation, *maxElevation, &pixelsOut,
                  &pixelsIn);
  *profileLength = pixelsOut + pixelsIn + pixels;

  RTCSDemRows rows{};
  RTCSDemRowsInit(dem, &rows);
  struct RowsOwner {
    RTCSDemRows* r;
    ~RowsOwner() { RTCSDemRowsFree(r); }
  } rowsOwner{&rows};
  std::vector<double> profile(static_cast<size_t>(*profileLength));
  int minColumn = 1000000, maxColumn = -1, anyValid = 0;
  for (int line = 1; line <= lines; line += kSampleEvery) {
    Line g{};
    geometry(line, &g);
    double ends[2] = {1.0 - pixelsOut, static_cast<double>(pixels + pixelsIn)};
    if (g.sF > g.sL) std::swap(ends[0], ends[1]);
    double lat[2], lon[2], h, xyz[3];
    for (int k = 0; k < 2; ++k) RTCSDetPoint(3, g.px, g.py, g.pz, ends[k], &lat[k], &lon[k], &h, xyz);
    int valid = 0;
    RTCSDemLine(dem, &rows, lon[0], lat[0], lon[1], lat[1], dem->geosys, "LON", *profileLength, &valid, profile.data(),
                &minColumn, &maxColumn);
    anyValid += valid;
  }
  if (anyValid == 0 || minColumn > maxColumn)
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@NoValidValueFromDEM:No valid value found from DEM! Check you DEM file."));
  const int width = maxColumn - minColumn + 1;
  const int first = std::max(1, minColumn - static_cast<int>(0.2 * width));
  const int last = std::min(dem->pixels, maxColumn + static_cast<int>(0.2 * width));
  cache->firstColumn = first;
  cache->windowWidth = last - first + 1;
  const size_t stride = static_cast<size_t>(cache->windowWidth) + 2;
  const size_t memory = stride * static_cast<size_t>(dem->lines);
  const size_t cacheLines = std::min(memory / (stride * ValueSize(dem->type)), static_cast<size_t>(dem->lines));
  // Every elevation needs two rows at once: a ring of one would throw away
  // the row it has just read.
  if (cacheLines < 2) IMPErrLong(67, IMP_ERROR, "CACHSZ", static_cast<long>(cacheLines), -1);
  cache->cacheLines = static_cast<int>(cacheLines);
  cache->slots = static_cast<float*>(std::calloc(stride * cacheLines, sizeof(float)));
  cache->rowToSlot = static_cast<int*>(std::malloc(static_cast<size_t>(dem->lines) * sizeof(int)));
  std::fill(cache->rowToSlot, cache->rowToSlot + dem->lines, -1);
  cache->slotToRow = static_cast<int*>(std::calloc(cacheLines, sizeof(int)));
  cache->nextSlot = 1;
}
