// Elevation at a map point, averaged with the neighbouring pixels when the point lies near a pixel edge and none is
// missing, and geoid heights sampled from the installation's geoid grid, opened on first use.

#include "base/render/objects/elevation.h"

#include <cmath>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/dem/detdem.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"

namespace {

// Answers two kinds of height lookup. GetElev turns a map point into a pixel position through the
// file object's georeferencing, then reads one, two or four pixels depending on how close the
// point is to a pixel edge. GetGeoidHt checks and wraps its coordinates and samples a grid that is
// opened once, shared by later calls and closed at exit. The sampler's line cache lives with that
// grid, so each lookup there can change shared state.
const double kEdge = 1.0 / 256;
const double kSame = 1e-7;
const double kGeoidNoData = -9999.0;

// One pixel of the channel as a real, its position clamped into the raster.
double PixelValue(FILE* fp, int channel, int c, int r, int width, int height) {
  // A neighbour beyond the border becomes the border pixel itself: column -1 reads column 0, so
  // the mean at the raster's rim is just that pixel's value.
  c = c < 0 ? 0 : c >= width ? width - 1 : c;
  r = r < 0 ? 0 : r >= height ? height - 1 : r;
  float value = 0;
  GDBRealChanIO(fp, 0, c, r, 1, 1, &value, 1, 1, 1, &channel);
  return value;
}

// The geoid grid, opened on first use and kept with its placement and the
// two-line cache of the sampler.
struct GeoidGrid {
  FILE* fp = nullptr;
  double ulX = 0, ulY = 0, pixelWidth = 1, pixelHeight = 1;
  int pixels = 0, lines = 0;
  int reload = 1;
  int cachedLine = -1;
  std::vector<float> buffer;
};

GeoidGrid* gGeoid = nullptr;

void CloseGeoidGrid() {
  if (!gGeoid) return;
  if (gGeoid->fp) IDBClose(gGeoid->fp);
  delete gGeoid;
  // Back to null, so that a lookup after this opens the grid afresh and does not use a deleted
  // one.
  gGeoid = nullptr;
}

GeoidGrid& OpenGeoidGrid() {
  if (gGeoid) return *gGeoid;
  HeapText path(IMPFindFile("etc", "84geoid.zyq"));
  FILE* fp = IDBOpen(path ? path.get() : "84geoid.zyq", "r");
  if (!fp)
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@GeoidGridCannotBeOpened:The geoid grid 84geoid.zyq cannot be opened."));
  GeoidGrid* grid = new GeoidGrid;
  grid->fp = fp;
  char geosys[32] = {};
  int channels = 0;
  IDBGeorefIO(fp, 0, geosys, &grid->ulX, &grid->pixelWidth, &grid->ulY, &grid->pixelHeight);
  IDBSizeInfo(fp, &grid->pixels, &grid->lines, &channels);
  // Room for two lines of pixels + 2 values, the line length GetGeoidHt passes to the sampler:
  // 1440 pixels need 2 * 1442 = 2884 floats. The two must change together.
  grid->buffer.assign(static_cast<size_t>(2 * grid->pixels + 4), 0.0f);
  // Stored last, so an error that unwinds from the steps above leaves no half-filled grid for the
  // next call.
  gGeoid = grid;
  IMPAtExit(CloseGeoidGrid);
  return *grid;
}

}  // namespace

int GetElev(FILE* fp, int channel, double x, double y, double* elevation, int haveNoData, double noData) {
  if (!haveNoData) noData = GETELEV_DEFAULT_NODATA;
  *elevation = noData;
  TYRNFile* file = IMPHandleValid(fp) ? fp2TYRNFile(fp) : nullptr;
  TYRNGeoref* georef = file ? file->GetGeorefRef() : nullptr;
  if (!georef) return 0;
  const int width = file->GetXSize();
  const int height = file->GetYSize();
  double pixel = 0, line = 0;
  if (!georef->GeorefToRaster(x, y, &pixel, &line)) return 0;
  // No number, or one no int holds, lies outside the raster.
  if (!(pixel >= 0 && pixel < width) || !(line >= 0 && line < height)) return 0;
  // Both positions are known to be non-negative here, so the cast rounds down to the pixel that
  // contains the point.
  const int c = static_cast<int>(pixel);
  const int r = static_cast<int>(line);

  const bool top = line - r < kEdge;
  const bool bottom = r + 1 - line < kEdge;
  const bool left = pixel - c < kEdge;
  const bool right = c + 1 - pixel < kEdge;
  const int dr = top ? -1 : bottom ? 1 : 0;
  const int dc = left ? -1 : right ? 1 : 0;

  auto missing = [noData](double v) { return std::fabs(v - noData) < kSame; };
  const double centre = PixelValue(fp, channel, c, r, width, height);
  if (dr == 0 && dc == 0) {
    *elevation = centre;
  } else if (dr == 0 || dc == 0) {
    // One of dc and dr is 0 here, so this is the pixel directly across the one near edge.
    const double across = PixelValue(fp, channel, c + dc, r + dr, width, height);
    // If either pixel is missing, *elevation keeps the no-data value set at the start, and the
    // last line answers 0.
    if (!missing(centre) && !missing(across)) *elevation = (centre + across) / 2;
  } else {
    const double values[4] = {centre, PixelValue(fp, channel, c + dc, r, width, height),
                              PixelValue(fp, channel, c, r + dr, width, height),
                              PixelValue(fp, channel, c + dc, r + dr, width, height)};
    // Near a corner one missing pixel of the four is enough to give no-data; no mean is taken over
    // the rest.
    bool complete = true;
    for (double v : values) complete = complete && !missing(v);
    if (complete) *elevation = (values[0] + values[1] + values[2] + values[3]) / 4;
  }
  return missing(*elevation) ? 0 : 1;
}

double GetGeoidHt(double longitude, double latitude) {
  // -75 becomes 285. One turn is added at most, so -400 becomes -40 and fails the range check.
  if (longitude < 0) longitude += 360;
  // The test is written as a negated range so that a NaN, for which both comparisons are false, is
  // refused too.
  if (!(longitude >= 0 && longitude <= 360)) IMPErrReal(44, IMP_ERROR, "Longitude", longitude, -1);
  if (!(latitude >= -90 && latitude <= 90)) IMPErrReal(44, IMP_ERROR, "Latitude", latitude, -1);
  GeoidGrid& grid = OpenGeoidGrid();
  double height = kGeoidNoData;
  DetDem(grid.fp, longitude, latitude, &height, grid.ulX, grid.ulY, grid.pixelWidth, grid.pixelHeight, grid.pixels,
         grid.lines, 1, &grid.reload, grid.buffer.data(), grid.pixels + 2, kGeoidNoData, &grid.cachedLine);
  return height;
}
