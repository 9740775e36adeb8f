// Chip extraction into the chip database, the date search and the
// variance tests that drop chips unfit for correlation.
#include "base/geomodel/chipextract.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/imggeo/imggeo.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/elevation.h"

namespace {

// Cuts a grid of chips from a georeferenced image into the chip database, sifts stored chips by
// date text or pixel variance, and finds the part of an image that a raw scene overlaps.
// Extraction checks its arguments, reads the projection once and passes each grid cell to one
// storing routine, which answers -1 for a chip it leaves out. Chip lists go to the caller as
// malloc memory closed by -1, so even an empty result is a real list. Extraction and the variance
// tests trap errors themselves, while the overlap search lets them unwind to its caller.
int* NewChipList(const std::vector<int>& chips) {
  int* list = static_cast<int*>(std::malloc((chips.size() + 1) * sizeof(int)));
  std::copy(chips.begin(), chips.end(), list);
  list[chips.size()] = -1;
  return list;
}

// The callback is optional; a null one makes every report a no-op.
void TellProgress(HVProgressFunc progress, double fraction) {
  if (progress) progress(fraction);
}

// The variance test on a set of values: -1 for more than 10 exact zeros or
// for more values above limits[0] than floor(n * limits[1]).
double VarianceOf(const std::vector<double>& v, const double* limits) {
  // An empty set has no mean, so it is answered as unfit before anything is divided by n.
  const size_t n = v.size();
  if (n == 0) return -1;
  size_t zeros = 0, high = 0;
  double mean = 0;
  for (double p : v) {
    zeros += p == 0;
    high += p > limits[0];
    mean += p;
  }
  // With 4096 values and limits[1] of 0.1 the cut is floor(409.6) = 409, so the 410th high value
  // rejects the set. A real variance cannot be negative, which keeps -1 free as the mark of
  // rejection.
  if (zeros > 10 || static_cast<double>(high) > std::floor(n * limits[1])) return -1;
  mean /= n;
  double sum = 0;
  for (double p : v) sum += (p - mean) * (p - mean);
  // This is the sample variance: 2, 4 and 6 have mean 4 and squared deviations summing to 8,
  // giving 8 / 2 = 4. A single value would divide by zero, so its sum, 0, is answered directly.
  return n > 1 ? sum / (n - 1) : sum;
}

// Reads the whole chip at its stored size into floats and hands it to VarianceOf. It has no trap
// of its own: a bad channel or a failed read unwinds to the exported function that called it.
double ChipVariance(FILE* database, int chip, int channel, const double* limits) {
  CDBCheckChan(database, chip, "ChipId", &channel, 1);
  CDBChipHeader header{};
  CDBChipHeaderIO(database, 0, chip, &header);
  // Negative header sizes count as 0 here, so they cannot wrap into a huge allocation.
  const size_t n = static_cast<size_t>(std::max(header.width, 0)) * std::max(header.height, 0);
  std::vector<float> pixels(n);
  CDBRealChanIO(database, 0, chip, 0, 0, 0, header.width, header.height, pixels.data(), header.width, header.height, 1,
                &channel);
  return VarianceOf(std::vector<double>(pixels.begin(), pixels.end()), limits);
}

// The image's placement and the geographic system on its earth model.
struct ExtractGeo {
  // Both systems are filled once per extraction and then only read; hasGeographic tells whether
  // the second one could be derived from the first.
  ProjInfo_t image{};
  ProjInfo_t geographic{};
  bool hasGeographic = false;
};

// Keeps the end of a long path, where the file name is: a 100-character path becomes three dots
// and its last 61 characters, 64 in all. Null gives an empty text.
std::string ShortPath(const char* path) {
  std::string p = path ? path : "";
  return p.size() <= 64 ? p : "..." + p.substr(p.size() - 61);
}

// The arguments that stay the same for every cell of the grid. The pointers are borrowed from the
// caller of HVChipExtract, and noData runs parallel to channels, one value for each.
struct ExtractRequest {
  FILE* image;
  const int* channels;
  int count;
  const double* noData;
  int skipNoData;
  FILE* database;
  const char* source1;
  const char* source2;
  int value1, value2;
  FILE* dem;
  int demChannel;
  int type;
};

// The first chip number above the header's count that no chip's id uses.
int NextChipNumber(FILE* database, int after) {
  CDBChipPointer** list = nullptr;
  CDBChipPointerIO(database, 0, nullptr, &list);
  // Starting above the count usually hits a free number at once, but ids need not be consecutive:
  // with a count of 3 and ids 1, 2 and 4, number 4 is taken and 5 is answered. Ids are compared as
  // text, so "007" does not occupy 7.
  for (int number = after + 1;; ++number) {
    const std::string text = std::to_string(number);
    bool used = false;
    for (CDBChipPointer** p = list; p && *p && !used; ++p) used = text == (*p)->id;
    if (!used) return number;
  }
}

// Stores one chip; its number, or -1 when it is not stored.
int StoreChip(const ExtractRequest& r, const ExtractGeo& geo, int x, int y, int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * h;
  if (r.skipNoData) {
    std::vector<float> v(pixels);
    for (int c = 0; c < r.count; ++c) {
      GDBRealChanIO(r.image, 0, x, y, w, h, v.data(), w, h, 1, r.channels + c);
      // The pixels were read as floats, so the no-data value is narrowed the same way; a double
      // such as 0.1 would otherwise never equal its float form.
      const float missing = static_cast<float>(r.noData[c]);
      if (std::find(v.begin(), v.end(), missing) != v.end()) return -1;
    }
  }
  // Chips are filed by longitude and latitude, so none can be stored without a geographic system.
  // The flag is the same for each cell, so the whole run then stores nothing.
  if (!geo.hasGeographic) return -1;
  ImgGeo* placement = ImgGeoFromProjection(&geo.image);
  const int cx = w / 2, cy = h / 2;
  double mx = 0, my = 0, cornerX = 0, cornerY = 0;
  // Adding 0.5 aims at the middle of the centre pixel, while the corner below takes the pixel's
  // outer edge. For a 64-pixel side at x = 100 the centre is sampled at 132.5.
  ImgGeoFromPixel(placement, x + cx + 0.5, y + cy + 0.5, 0, &mx, &my, nullptr);
  ImgGeoFromPixel(placement, x, y, 0, &cornerX, &cornerY, nullptr);
  ImgGeoDeallocate(placement);
  // The transform gets local copies, so the shared systems in geo stay untouched for the next
  // chip.
  ProjInfo_t from = geo.image, to = geo.geographic;
  double lon = 0, lat = 0;
  if (!GCTPTransform(&from, mx, my, &to, &lon, &lat)) return -1;

  double elevation = 0;
  if (r.dem) {
    ProjInfo_t demProj{};
    GDBProjectionIO(r.dem, 0, &demProj);
    // Unlike the -1 returns, which skip one chip, this error unwinds to the trap in HVChipExtract
    // and ends the whole extraction.
    if (!IsProjectable(demProj.geosys, &demProj))
      IMPError(32, IMP_ERROR, "%s", NLSLookup("@InvalidDEMProjection:Invalid DEM projection."));
    ProjInfo_t ll = geo.geographic;
    double dx = lon, dy = lat;
    // When the chip's centre cannot be expressed in the DEM's system, the elevation stays 0 and
    // the chip is still stored.
    if (GCTPTransform(&ll, lon, lat, &demProj, &dx, &dy)) GetElev(r.dem, r.demChannel, dx, dy, &elevation, 0, 0);
  }

  CDBFileHeader fileHeader{};
  CDBFileHeaderIO(r.database, 0, &fileHeader);
  CDBChipPointer pointer{};
  pointer.state = 'A';
  // The id must be chosen anew for each chip, because the preceding insert may have taken the last
  // number found.
  snprintf(pointer.id, sizeof pointer.id, "%d", NextChipNumber(r.database, fileHeader.chipCount));
  snprintf(pointer.name, sizeof pointer.name, "%.16s", r.source1 ? r.source1 : "");
  snprintf(pointer.date, sizeof pointer.date, "%.16s", r.source2 ? r.source2 : "");
  pointer.x = lon;
  pointer.y = lat;
  snprintf(pointer.geosys, sizeof pointer.geosys, "%.16s", geo.geographic.geosys);
  pointer.elevation = elevation;
  pointer.value1 = r.value1;
  pointer.value2 = r.value2;
  snprintf(pointer.text, sizeof pointer.text, "%.16s", geo.image.grid_units);
  pointer.pixelSizeX = geo.image.pixel_x;
  // The pointer record holds the size without its sign; the chip header's lineStepY below keeps
  // the sign, which gives the direction of the lines.
  pointer.pixelSizeY = std::fabs(geo.image.pixel_y);
  pointer.secondImage = 'N';

  CDBChipHeader header{};
  header.secondMark = 'N';
  header.channels = r.count;
  std::string list;
  // At most three source channels are named, as in "4, 3, 2", although header.channels carries the
  // full count.
  for (int c = 0; c < r.count && c < 3; ++c) list += (c ? ", " : "") + std::to_string(r.channels[c]);
  snprintf(header.sourceChannels, sizeof header.sourceChannels, "%s", list.c_str());
  header.type = r.type;
  header.width = w;
  header.height = h;
  // These two fields receive the centre's pixel offset inside the chip, 32 for a 64-pixel side,
  // not degrees; the geographic position is in the pointer record.
  header.centreLongitude = cx;
  header.centreLatitude = cy;
  snprintf(header.sourceFile, sizeof header.sourceFile, "%s", ShortPath(fp2filename(r.image)).c_str());
  snprintf(header.description, sizeof header.description, "Scene auto extract from %d %d %d %d", x, y, w, h);
  header.upperLeftX = cornerX;
  header.upperLeftY = cornerY;
  header.pixelSizeX = geo.image.pixel_x;
  header.lineStepY = geo.image.pixel_y;
  // The parameter text belongs to this function and is released once it has been printed into the
  // header.
  char* parms = ProjInfo2Parms(&geo.image);
  // The system's name first, so that readers of the chip know its system.
  snprintf(header.projection, sizeof header.projection, "%-16.16s %s", geo.image.geosys, parms ? parms : "");
  std::free(parms);

  // The buffer's element type has to agree with header.type, since the insert gets only an untyped
  // pointer. Both 16-bit types travel as 32-bit integers, which hold either range. The three
  // vectors are declared outside the branches so that data still points to live memory at the
  // insert.
  const size_t samples = pixels * r.count;
  std::vector<uint8_t> bytes;
  std::vector<int32_t> ints;
  std::vector<float> reals;
  const void* data = nullptr;
  std::vector<int> all(r.channels, r.channels + r.count);
  if (r.type == GDB_CHAN_8U) {
    bytes.resize(samples);
    GDBByteChanIO(r.image, 0, x, y, w, h, bytes.data(), w, h, r.count, all.data());
    data = bytes.data();
  } else if (r.type == GDB_CHAN_16S || r.type == GDB_CHAN_16U) {
    ints.resize(samples);
    GDBIntChanIO(r.image, 0, x, y, w, h, ints.data(), w, h, r.count, all.data());
    data = ints.data();
  } else {
    reals.resize(samples);
    GDBRealChanIO(r.image, 0, x, y, w, h, reals.data(), w, h, r.count, all.data());
    data = reals.data();
  }
  int number = -1;
  // A failed insert is trapped here rather than in HVChipExtract: number stays -1, the chip is
  // left out and the grid goes on.
  IMPTrapHere([&] { number = CDBInsertChip(r.database, &pointer, &header, data, nullptr); });
  return number;
}

// The first two whole numbers of a date text ("15-MAR-2021 ..." gives 15
// and 2021), 0 where there are fewer.
void DateNumbers(const char* text, int* date) {
  date[0] = date[1] = 0;
  int found = 0;
  for (const char* p = text; *p && found < 2;) {
    if (*p >= '0' && *p <= '9') {
      // strtol moves p past the digits it reads, so the loop advances without a step of its own.
      // Signs are skipped as plain characters: "2021-03-15" gives 2021 and 3.
      date[found++] = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
    } else {
      ++p;
    }
  }
}

// Owns a sensor model.
struct OwnedImgGeo {
  ImgGeo* model;
  // Frees the model on each of HVFindOverlap's many ways out. The struct must not be copied, or
  // the model would be freed twice.
  ~OwnedImgGeo() { ImgGeoDeallocate(model); }
};

}  // namespace

// All the work runs inside one trap, so an early return from the lambda is a normal end with an
// empty list, while an error gives -1 and leaves *chips null.
int HVChipExtract(FILE* image, const int* channels, int channelCount, const double* noData, int skipNoData, int* window,
                  int wanted, int chipWidth, int chipHeight, int, FILE* database, const char* source1,
                  const char* source2, int value1, int value2, FILE* dem, int demChannel, int** chips,
                  HVProgressFunc progress) {
  *chips = nullptr;
  std::vector<int> stored;
  const int ok = IMPTrap([&] {
    CheckChan(image, "channels", channels, channelCount);
    // One sample buffer and one header type serve all channels of a chip, so channels of mixed
    // types are refused before any chip is cut.
    const int type = GDBChanType(image, channels[0]);
    for (int c = 1; c < channelCount; ++c)
      if (GDBChanType(image, channels[c]) != type)
        IMPError(11, IMP_ERROR, "%s", NLSLookup("@DBICSelectedAreDifferentType:DBIC selected are of different type"));
    CheckWin(image, "window", window);
    const int width = window[2], height = window[3];
    if (chipWidth < 1 || chipHeight < 1 || width < 1 || height < 1 || wanted < 1) return;
    // Columns follow the window's shape and are capped by how many chips fit side by side. For 50
    // chips of 64 x 64 in a 1000 x 500 window, sqrt(50 * 1000 / 500) = 10 is below 1000 / 64 = 15,
    // so nx is 10.
    const int nx =
        std::min(width / chipWidth, static_cast<int>(std::sqrt(static_cast<double>(wanted) * width / height)));
    // A window narrower than a chip holds none.
    if (nx < 1) return;
    // Continuing that example, 50 / 10 = 5 rows is below 500 / 64 = 7. A window lower than a chip
    // gives 0 rows, and the loops below then do nothing.
    const int ny = std::min(wanted / nx, height / chipHeight);
    // Dividing by one more than the number of chips leaves a gap before the first one: steps of
    // 1000 / 11 = 90 and 500 / 6 = 83 put the first corner at (90, 83) from the window's corner.
    const int sx = width / (nx + 1), sy = height / (ny + 1);

    ExtractGeo geo;
    InitProjInfo(&geo.image, 0);
    GDBProjectionIO(image, 0, &geo.image);
    geo.hasGeographic = LongLatProjInfo(nullptr, &geo.image, &geo.geographic) != 0;
    int pixels = 0, lines = 0;
    GDBSizeInfo(image, &pixels, &lines, nullptr);
    const ExtractRequest request{image,   channels, channelCount, noData, skipNoData, database, source1,
                                 source2, value1,   value2,       dem,    demChannel, type};
    TellProgress(progress, 0.0);
    double reported = 0.0;
    for (int i = 0; i < ny; ++i)
      for (int j = 0; j < nx; ++j) {
        const int x = window[0] + (j + 1) * sx, y = window[1] + (i + 1) * sy;
        if (x < pixels && y < lines) {
          // A chip reaching beyond the image is cut at its edge, so stored chips can be smaller
          // than asked.
          const int number =
              StoreChip(request, geo, x, y, std::min(chipWidth, pixels - x), std::min(chipHeight, lines - y));
          if (number >= 0) stored.push_back(number);
        }
        const double fraction = static_cast<double>(i * nx + j) / (nx * ny);
        // Only a growing fraction is reported. The first cell's 0 is not repeated, and the last
        // cell stays below 1, so 1.1 alone marks the end.
        if (fraction > reported) {
          TellProgress(progress, fraction);
          reported = fraction;
        }
      }
    TellProgress(progress, 1.1);
  });
  if (!ok) return -1;
  *chips = NewChipList(stored);
  return static_cast<int>(stored.size());
}

// The candidates are indexes into pointers, and their order is kept. A null list counts as empty
// and still gives a new list holding just -1; the caller must not touch the old list afterwards.
int* HVDateSearch(CDBChipPointer** pointers, int* candidates, const char* pattern) {
  std::vector<int> kept;
  for (const int* c = candidates; c && *c >= 0; ++c)
    if (IMPRegex(pattern, pointers[*c]->date, 0)) kept.push_back(*c);
  std::free(candidates);
  return NewChipList(kept);
}

// The last two arguments are the maximum first, then the minimum. Callers start with an inverted
// box, 1e300 for minima and -1e300 for maxima, so the first point sets all four sides.
void HVDetermineCorners(double x, double y, double* minX, double* maxX, double* maxY, double* minY) {
  *minX = std::min(*minX, x);
  *maxX = std::max(*maxX, x);
  *minY = std::min(*minY, y);
  *maxY = std::max(*maxY, y);
}

// The trap answers the same -1 as a rejected chip, so a caller cannot tell a read error from an
// unfit chip.
double HVCalcVariance(FILE* database, int chip, int channel, const double* limits) {
  return IMPTrapValue(-1.0, [&] { return ChipVariance(database, chip, channel, limits); });
}

// Measures all chips first and then applies the rule, since ranking and averaging need the full
// set. An error on any single chip abandons the whole result.
int* HVCheckGoodness(FILE* database, int channel, const int* chips, int count, double threshold, int rule,
                     const double* limits, HVProgressFunc progress) {
  return IMPTrapValue<int*>(nullptr, [&]() -> int* {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    std::vector<double> variance(n);
    TellProgress(progress, 0.0);
    for (size_t k = 0; k < n; ++k) {
      variance[k] = ChipVariance(database, chips[k], channel, limits);
      TellProgress(progress, static_cast<double>(k) / n);
    }
    // Every chip starts as good, which is what an unknown rule leaves in place.
    std::vector<int> good(n, 1);
    if (rule == 0) {
      // The mark -1 is tested on its own because a threshold of -1 or less would otherwise let
      // rejected chips pass.
      for (size_t k = 0; k < n; ++k) good[k] = variance[k] != -1 && variance[k] >= threshold;
    } else if (rule == 1) {
      std::vector<size_t> order(n);
      std::iota(order.begin(), order.end(), 0);
      // Chips marked -1 sort ahead of real variances and so use up the quota first. The stable
      // sort drops equal variances in the order of the chip list.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return variance[a] < variance[b]; });
      // The percentage is rounded to the nearest whole chip: 20 percent of 12 is 2.4, so 2 are
      // dropped. The minimum keeps a threshold above 100 within the list.
      const size_t dropped = std::min(n, static_cast<size_t>(std::floor(threshold * n * 0.01 + 0.5)));
      for (size_t k = 0; k < dropped; ++k) good[order[k]] = 0;
    } else if (rule == 2) {
      const double mean = n ? std::accumulate(variance.begin(), variance.end(), 0.0) / n : 0.0;
      const double floor = mean - threshold * std::sqrt(VarianceOf(variance, limits));
      for (size_t k = 0; k < n; ++k) good[k] = variance[k] >= floor;
    }
    TellProgress(progress, 1.1);
    // malloc may answer null for zero bytes, which the caller would take for a trapped error, so
    // an empty list still gets room for one flag.
    int* flags = static_cast<int*>(std::malloc(std::max<size_t>(n, 1) * sizeof(int)));
    std::copy(good.begin(), good.end(), flags);
    return flags;
  });
}

int HVFindOverlap(FILE* raw, int modelSegment, FILE* image, float chipLongitudes, float chipLatitudes, int* window,
                  int* date) {
  date[0] = date[1] = 0;
  if (modelSegment > 0) {
    GDBSatEphemeris ephemeris{};
    // The orbit is read for its date before the model is built, and an unreadable one ends the
    // search as no overlap rather than as an error.
    if (GDBSatEphemerisIO(raw, 0, modelSegment, &ephemeris) != 0) return 0;
    DateNumbers(ephemeris.DateImageTaken, date);
    GDBSatEphemerisFree(&ephemeris);
  }
  ProjInfo_t rawProj{};
  InitProjInfo(&rawProj, 0);
  if (modelSegment == 0) GDBProjectionIO(raw, 0, &rawProj);
  // The sign of modelSegment picks the source of the model: the orbit above 0, ground control
  // points below 0, and the projection read just above for 0.
  OwnedImgGeo model{modelSegment > 0   ? ImgGeoFromOrbit(raw, modelSegment)
                    : modelSegment < 0 ? ImgGeoFromGCPs(raw, -modelSegment, -2)
                                       : ImgGeoFromProjection(&rawProj)};
  ProjInfo_t ground{}, geographic{};
  ImgGeoGetProjection(model.model, &ground);
  if (!LongLatProjInfo(nullptr, &ground, &geographic))
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableReprojectFromRawFile_UNITS_To_UNITS_:Unable to reproject from raw files projection "
                       "%s\nto Long/Lat.\n"),
             ground.geosys);
  int pixels = 0, lines = 0;
  GDBSizeInfo(raw, &pixels, &lines, nullptr);
  double minX = 1e300, maxX = -1e300, maxY = -1e300, minY = 1e300;
  // Runs over the scene's four outer corners, from 0 to the full size, so the box takes in the
  // whole of the last pixel and line.
  for (const double px : {0.0, static_cast<double>(pixels)})
    for (const double py : {0.0, static_cast<double>(lines)}) {
      double gx = 0, gy = 0, lon = 0, lat = 0;
      ImgGeoFromPixel(model.model, px, py, 0, &gx, &gy, nullptr);
      ProjInfo_t from = ground, to = geographic;
      if (!GCTPTransform(&from, gx, gy, &to, &lon, &lat))
        IMPError(-1, IMP_ERROR,
                 NLSLookup("@UnableReprojectFromRawFile_UNITS_To_UNITS_:Unable to reproject from raw files "
                           "projection %s\nto %s.\n"),
                 ground.geosys, geographic.geosys);
      HVDetermineCorners(lon, lat, &minX, &maxX, &maxY, &minY);
    }
  // Half a chip on each side lets chips count whose centre lies just outside the scene but which
  // still reach into it.
  minX -= chipLongitudes / 2.0, maxX += chipLongitudes / 2.0;
  minY -= chipLatitudes / 2.0, maxY += chipLatitudes / 2.0;

  ProjInfo_t placed{}, placedGeographic{};
  InitProjInfo(&placed, 0);
  GDBProjectionIO(image, 0, &placed);
  if (!LongLatProjInfo(nullptr, &placed, &placedGeographic)) return 0;
  int width = 0, height = 0;
  GDBSizeInfo(image, &width, &height, nullptr);
  double iMinX = 1e300, iMaxX = -1e300, iMaxY = -1e300, iMinY = 1e300;
  const double cornerX[2] = {placed.ul_x, placed.ul_x + width * placed.pixel_x};
  // pixel_y is used with its sign, so the far corner comes out right whether lines run north or
  // south; the box update sorts the values.
  const double cornerY[2] = {placed.ul_y, placed.ul_y + height * placed.pixel_y};
  for (int k = 0; k < 2; ++k) {
    double lon = 0, lat = 0;
    ProjInfo_t from = placed, to = placedGeographic;
    if (!GCTPTransform(&from, cornerX[k], cornerY[k], &to, &lon, &lat)) return 0;
    HVDetermineCorners(lon, lat, &iMinX, &iMaxX, &iMaxY, &iMinY);
  }
  const double west = std::max(minX, iMinX), east = std::min(maxX, iMaxX);
  const double south = std::max(minY, iMinY), north = std::min(maxY, iMaxY);
  // Boxes that merely touch do not overlap. The negated form also answers 0 when a coordinate is
  // not a number, since every comparison with it is false.
  if (!(west < east) || !(south < north)) return 0;

  // Back into the image's pixels: the box's north-west and south-east.
  double px[2], py[2];
  const double lons[2] = {west, east}, lats[2] = {north, south};
  for (int k = 0; k < 2; ++k) {
    double mx = 0, my = 0;
    ProjInfo_t from = placedGeographic, to = placed;
    if (!GCTPTransform(&from, lons[k], lats[k], &to, &mx, &my)) return 0;
    // Inverts the corner formula: with ul_x 500000 and 30-metre pixels, an easting of 503045 lies
    // at pixel 101.5.
    px[k] = (mx - placed.ul_x) / placed.pixel_x;
    py[k] = (my - placed.ul_y) / placed.pixel_y;
  }
  // Rounding outward keeps partly covered pixels: 101.5 to 220.2 becomes 101 to 221, a width of
  // 120. Taking the minimum and maximum first makes the result independent of the axis directions.
  int x0 = static_cast<int>(std::floor(std::min(px[0], px[1]))),
      x1 = static_cast<int>(std::ceil(std::max(px[0], px[1])));
  int y0 = static_cast<int>(std::floor(std::min(py[0], py[1]))),
      y1 = static_cast<int>(std::ceil(std::max(py[0], py[1])));
  x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
  y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
  // Clamping can leave nothing of the box, so the size is tested again before window is written;
  // an answer of 0 leaves window unchanged.
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return 0;
  window[0] = x0, window[1] = y0, window[2] = x1 - x0, window[3] = y1 - y0;
  return 1;
}
