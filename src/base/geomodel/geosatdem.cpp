// The elevation geocoder: the pair's models read back from the elevation
// image, its epipolar line table rebuilt, every sample projected onto the
// ground into a line-cached output grid, and the holes filled afterwards.
#include "base/geomodel/geosatdem.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/satmodel.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/rtcsmodel.h"
#include "base/geomodel/satepipolar.h"
#include "base/geomodel/sensorconv.h"
#include "base/geomodel/srit.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/proj/rfinfo.h"

namespace {

// The pair's models as the elevation image holds them.
struct Models {
  // Stays 0 until ReadModels sets it; afterwards it decides which of the arrays below is filled
  // and what the pointers in m really are.
  int kind = 0;
  GDBSRITInfo* srit[2] = {nullptr, nullptr};
  GDBRFInfo* rf[2] = {nullptr, nullptr};
  RTCSModel* rtcs[2] = {nullptr, nullptr};
  GCPInfo* gcps[2] = {nullptr, nullptr};
  // Untyped aliases of the filled records, handed over together with kind; they own nothing, so
  // the destructor leaves them alone.
  void* m[2] = {nullptr, nullptr};
  // Releases what ReadModels got, also when it gave up on the second model. The records belong to
  // this struct, so it is passed by reference: a copy would free them twice.
  ~Models() {
    for (int k = 0; k < 2; ++k) {
      if (srit[k]) GDBFreeSRITInfo(srit[k]);
      if (rf[k]) GDBFreeRFInfo(rf[k]);
      RTCSFreeModel(rtcs[k]);
      if (gcps[k]) IDBGcp2Free(gcps[k]);
    }
  }
};

// The first block of a segment begins with name (exactly, blanks included).
bool SegmentNamed(FILE* fp, int segment, const char* name) {
  uint8_t block[512] = {};
  if (GDBBinaryIO(fp, 0, segment, 0, 512, block) != 0) return false;
  return std::memcmp(block, name, std::strlen(name)) == 0;
}

// The kind named by the last segment of type 180, 0 when none.
int KindOf(FILE* fp) {
  int last = -1;
  for (int s = IDBSegNext(fp, GDB_SEG_BINARY, 0); s > 0; s = IDBSegNext(fp, GDB_SEG_BINARY, s)) last = s;
  if (last <= 0) return 0;
  uint8_t block[512] = {};
  if (GDBBinaryIO(fp, 0, last, 0, 512, block) != 0) return 0;
  const char* text = reinterpret_cast<const char*>(block);
  // The names are compared from the first byte without regard to case, so "RFMODEL" and "APMODEL"
  // cannot be taken for "MODEL". SegmentNamed is stricter and will still refuse a differently
  // cased name later.
  if (strncasecmp(text, "GCP2", 4) == 0) return SENSOR_RTCS;
  if (strncasecmp(text, "RFMODEL", 7) == 0) return SENSOR_RF;
  if (strncasecmp(text, "APMODEL", 7) == 0) return SENSOR_AIRPHOTO;
  if (strncasecmp(text, "MODEL", 5) == 0) return SENSOR_SRIT;
  return 0;
}

// The error text when the models cannot be read, else null.
const char* ReadModels(FILE* fp, Models* models) {
  models->kind = KindOf(fp);
  const int segments[2] = {2, 3};
  switch (models->kind) {
    case SENSOR_SRIT:
      IDBSegCheck(fp, segments, 2, GDB_SEG_BINARY, "MODEL");
      for (int k = 0; k < 2; ++k) {
        if (!SegmentNamed(fp, segments[k], "MODEL   ")) return "Error! Invalid MODEL segment";
        models->srit[k] = GDBSatModelIO(fp, 0, segments[k], nullptr);
        // RawSize and DefaultPixel read through Orbit without testing it, so a model without an
        // orbit has to be refused here.
        if (!models->srit[k] || !models->srit[k]->Orbit) return "Error! Invalid MODEL segment";
        models->m[k] = models->srit[k];
      }
      return nullptr;
    case SENSOR_RF:
      IDBSegCheck(fp, segments, 2, GDB_SEG_BINARY, "RFMODEL");
      for (int k = 0; k < 2; ++k) {
        if (!SegmentNamed(fp, segments[k], "RFMODEL ")) return "Error! Invalid RFMODEL segment";
        models->rf[k] = GDBRFModelIO(fp, 0, segments[k], nullptr);
        if (!models->rf[k]) return "Error! Invalid RFMODEL segment";
        models->m[k] = models->rf[k];
      }
      return nullptr;
    case SENSOR_RTCS:
      for (int k = 0; k < 2; ++k) {
        // Here each model is followed by its own control points: the first pair is segments 2 and
        // 3, the second 4 and 5. The other kinds keep their two models in 2 and 3.
        int gcpSegment = 3 + 2 * k;
        models->gcps[k] = IDBGcpIO2(fp, 0, 0, &gcpSegment, nullptr);
        models->rtcs[k] = RTCSGenModel(fp, 2 + 2 * k, models->gcps[k]);
        if (!models->rtcs[k]) return "Error! Cannot find MODEL or GCP segment";
        models->m[k] = models->rtcs[k];
      }
      return nullptr;
    default:
      // The airphoto record keeps neither the raw image's size nor its
      // elevation range, which the geocoding needs.
      return "Error! Cannot find MODEL or GCP segment";
  }
}

struct Raw {
  int width = 0, height = 0;
};

// The default case can only be the rational-function kind, since ReadModels has refused everything
// else. The same holds for the three functions below.
Raw RawSize(const Models& models, int k) {
  switch (models.kind) {
    case SENSOR_SRIT:
      return {models.srit[k]->Orbit->NumberSamplePerLine, models.srit[k]->Orbit->NumberImageLine};
    case SENSOR_RTCS:
      // Without orbit information the number of lines is unknown and the height becomes 0.
      return {models.rtcs[k]->pixels, models.rtcs[k]->orbitInfo ? models.rtcs[k]->orbitInfo->lines : 0};
    default:
      return {models.rf[k]->imagePixels, models.rf[k]->imageLines};
  }
}

// Gives both ends of the elevation range. Only the first model is asked, because it alone projects
// samples onto the ground.
void MaxElevation(const Models& models, double* low, double* high) {
  *low = SatEpReferenceElevation(models.kind, models.m[0]);
  switch (models.kind) {
    case SENSOR_SRIT:
      *high = models.srit[0]->MaxElevation;
      break;
    case SENSOR_RTCS:
      *high = models.rtcs[0]->elevationRange[1];
      break;
    default:
      *high = models.rf[0]->parameters[4] + models.rf[0]->parameters[5];
  }
}

// Used when the caller gave no pixel size. A result of 0, as for a rational model without a raw
// width, is turned into an error by GeoSatDEM.
double DefaultPixel(const Models& models, int rawWidth) {
  switch (models.kind) {
    case SENSOR_SRIT:
      return std::fabs(models.srit[0]->Orbit->PixelRes);
    case SENSOR_RTCS:
      return models.rtcs[0]->pixelRes;
    default:
      return rawWidth > 0 ? models.rf[0]->parameters[1] / rawWidth : 0;
  }
}

// The model's own georeferencing text and projection record.
std::string ModelSystem(const Models& models, ProjInfo_t** projection) {
  // The projection record is only lent and stays with the model. It is null for the RTCS kind,
  // which switches off the conversion of ground points in GeoSatDEM.
  switch (models.kind) {
    case SENSOR_SRIT:
      *projection = models.srit[0]->Projection;
      return models.srit[0]->CodeText;
    case SENSOR_RTCS:
      *projection = nullptr;
      return "LONG/LAT E012";
    default:
      *projection = models.rf[0]->projection;
      return models.rf[0]->geosys ? models.rf[0]->geosys : "";
  }
}

// Case is ignored, and so is whatever follows the 16th character.
bool SameSystem(const std::string& a, const std::string& b) {
  return strncasecmp(a.c_str(), b.c_str(), 16) == 0 && (a.size() >= 16) == (b.size() >= 16);
}

// Output lines in slots reused round robin, each written back when its
// slot is taken, after a one-pixel gap fill along it.
class OutputCache {
 public:
  OutputCache(FILE* fp, int channel, int width, int lines, int slots, double noData, bool integers)
      : fp_(fp),
        channel_(channel),
        width_(width),
        slots_(std::max(1, std::min(slots, lines))),
        noData_(noData),
        integers_(integers),
        data_(static_cast<size_t>(slots_) * width),
        lineSlot_(lines + 1, -1),
        slotLine_(slots_, 0) {}
  // Lines count from 1. The pointer holds only until a later call takes over its slot, and slots
  // go in turn whether or not they were used lately, so with a single slot the next other line
  // already invalidates it.
  float* Line(int line) {
    if (lineSlot_[line] < 0) {
      const int slot = next_;
      next_ = (next_ + 1) % slots_;
      // The old line must be written before the slot is read over, and its entry in lineSlot_
      // reset; otherwise a later request for it would be answered with the new line's values.
      if (slotLine_[slot] > 0) {
        GapFill(&data_[static_cast<size_t>(slot) * width_]);
        Write(slot);
        lineSlot_[slotLine_[slot]] = -1;
      }
      GDBRealChanIO(fp_, 0, 0, line - 1, width_, 1, &data_[static_cast<size_t>(slot) * width_], width_, 1, 1,
                    &channel_);
      slotLine_[slot] = line;
      lineSlot_[line] = slot;
    }
    return &data_[static_cast<size_t>(lineSlot_[line]) * width_];
  }
  // Nothing is written on destruction, so this has to run before anyone reads the channel from the
  // file.
  void Flush() {
    for (int slot = 0; slot < slots_; ++slot)
      if (slotLine_[slot] > 0) Write(slot);
  }

 private:
  void GapFill(float* v) const {
    // Only single gaps close: 10, no-data, 14 becomes 10, 12, 14, while two no-data pixels side by
    // side both stay, as neither has a value on each side. The first and last pixel are never
    // filled.
    for (int i = 1; i + 1 < width_; ++i)
      if (v[i] == noData_ && v[i - 1] != noData_ && v[i + 1] != noData_) {
        // Integer channels drop the fraction, so 10 and 13 give 11 instead of 11.5.
        const double mean = (static_cast<double>(v[i - 1]) + v[i + 1]) / 2;
        v[i] = static_cast<float>(integers_ ? std::trunc(mean) : mean);
      }
  }
  void Write(int slot) {
    GDBRealChanIO(fp_, 1, 0, slotLine_[slot] - 1, width_, 1, &data_[static_cast<size_t>(slot) * width_], width_, 1, 1,
                  &channel_);
  }
  FILE* fp_;
  // The members are initialised in the order declared here, and data_ and slotLine_ are sized from
  // slots_, so slots_ must stay ahead of them.
  int channel_, width_, slots_;
  double noData_;
  bool integers_;
  std::vector<float> data_;
  // Two views of one mapping that must change together: line to slot, indexed from 1 with -1 for a
  // line not in memory, and slot to line, with 0 for a slot not yet used.
  std::vector<int> lineSlot_, slotLine_;
  int next_ = 0;
};

// Fills no-data pixels that have at least four valid neighbours among the
// eight; answers whether any hole was left. The light pass considers only
// pixels with a value among the next three of their line.
bool FillPass(FILE* fp, int channel, int width, int lines, double noData, bool light, bool integers,
              IMPProgressFunc progress, void* data, int pass, bool* cancelled) {
  std::vector<float> previous(width), current(width), next(width), out(width);
  bool holes = false;
  GDBRealChanIO(fp, 0, 0, 0, width, 1, current.data(), width, 1, 1, &channel);
  for (int y = 0; y < lines; ++y) {
    if (y + 1 < lines) GDBRealChanIO(fp, 0, 0, y + 1, width, 1, next.data(), width, 1, 1, &channel);
    // Results go to a copy, so a pixel filled here does not count as a neighbour for the next
    // pixel of the same line.
    out = current;
    // No-data outside the first and last value of a line is margin, not a hole. Staying strictly
    // between the two also keeps x - 1 and x + 1 inside the line, and on an empty line the loop
    // below does not run at all.
    int first = 0, last = width - 1;
    while (first < width && current[first] == noData) ++first;
    while (last >= 0 && current[last] == noData) --last;
    for (int x = first + 1; x < last; ++x) {
      if (current[x] != noData) continue;
      if (light) {
        // The look-ahead needs three more pixels, so the last three of the line are left out.
        if (x + 3 >= width) continue;
        // In a gap of five pixels the first two are passed over and the last three are considered,
        // because only those see the value beyond the gap. Pixels passed over do not count as
        // holes left.
        if (current[x + 1] == noData && current[x + 2] == noData && current[x + 3] == noData) continue;
      }
      double sum = 0;
      int count = 0;
      const auto take = [&](float v) {
        if (v != noData) {
          sum += v;
          ++count;
        }
      };
      take(current[x - 1]);
      take(current[x + 1]);
      for (int dx = -1; dx <= 1; ++dx) {
        if (y > 0) take(previous[x + dx]);
        if (y + 1 < lines) take(next[x + dx]);
      }
      // Neighbours 10, 11, 12 and 14 give 47 / 4 = 11.75, stored as 11 in an integer channel. With
      // three or fewer the pixel stays empty, and a later pass may find more neighbours filled.
      if (count >= 4)
        out[x] = static_cast<float>(integers ? std::trunc(sum / count) : sum / count);
      else
        holes = true;
    }
    GDBRealChanIO(fp, 1, 0, y, width, 1, out.data(), width, 1, 1, &channel);
    // The filled line, not the one read, becomes the upper neighbour, so within one pass fills do
    // spread downwards.
    previous = out;
    std::swap(current, next);
    // The fill owns the second half of the progress: each of five passes takes a tenth, so pass 3
    // runs from 0.8 to 0.9, while the single light pass covers all of 0.5 to 1.
    const double s = light ? 2 : 10;
    if (!progress(static_cast<double>(y) / lines / s + pass * 0.1 + 0.5, nullptr, data)) {
      *cancelled = true;
      return false;
    }
  }
  return holes;
}

}  // namespace

// Control runs in one line: read the models, rebuild the epipolar table, open or create the
// output, project each sample through the line cache, flush it, then fill holes directly in the
// file. The steps up to the table depend only on the input; the output's grid is settled before
// the first sample is projected.
int GeoSatDEM(const char* input, int channel, const int window[4], const char* output, int outChannel, double pixelSize,
              double failedValue, double noData, const char* fill, int cacheMegabytes, IMPProgressFunc progress,
              void* progressData, char* error, int errorSize) {
  // From here on the callback can be called without a test.
  if (!progress) progress = IMPDummyProgress;
  if (error && errorSize > 0) error[0] = '\0';
  bool created = false;
  SatEpFile in, out;
  // Every failure: its text (cut to the caller's buffer), the final
  // progress call, and an output this call created removed.
  const auto fail = [&](const char* text) {
    if (error && errorSize > 0) std::snprintf(error, static_cast<size_t>(errorSize), "%s", text);
    progress(1.0, nullptr, progressData);
    if (created) {
      GDBClose(out.fp);
      out.fp = nullptr;
      std::remove(output);
    }
    return 0;
  };
  ImageRegister();
  in.fp = GDBOpen(input, "r");
  if (!in.fp) return fail("Error! Cannot find MODEL or GCP segment");
  int inWidth = 0, inLines = 0, inChannels = 0;
  GDBSizeInfo(in.fp, &inWidth, &inLines, &inChannels);
  Models models;
  if (const char* text = ReadModels(in.fp, &models)) return fail(text);
  const int kind = models.kind;
  void* m1 = models.m[0];
  void* m2 = models.m[1];
  const Raw raw1 = RawSize(models, 0), raw2 = RawSize(models, 1);

  const double trial[3] = {0, 5000, 10000};
  double anchorRow = 0;
  // Also sets anchorRow, which the table is built from, so it has to come first. The same trial
  // elevations serve both calls.
  const int horizontal = SatEpDirection(kind, m1, m2, raw1.width, raw1.height, trial, &anchorRow);
  std::printf("bHorizontal=%d\n", horizontal);
  const double p = pixelSize != 0 ? pixelSize : DefaultPixel(models, raw1.width);
  // Written as a negation so that a NaN is refused along with 0 and negative sizes.
  if (!(p > 0)) return fail("Error! Missing output pixel resolution");

  // Raw pixels per input pixel along the epipolar lines, which follow the raw height in a vertical
  // pair. Raw widths of 12000 and 11800 with an input 3000 wide give 4. It is never below 1.
  const int c =
      std::max(1, static_cast<int>(std::lround(static_cast<double>(horizontal ? std::max(raw1.width, raw2.width)
                                                                              : std::max(raw1.height, raw2.height)) /
                                               inWidth)));
  const int rows = horizontal ? c * inLines : std::max(raw1.width, raw2.width);
  std::vector<SatEpLine> table(std::max(rows, 1));
  SatEpBuildTable(kind, m1, m2, raw1.width, raw2.height, horizontal, anchorRow, trial, rows, table.data());
  // The second image's extents along and across the epipolar lines, hence swapped for a vertical
  // pair.
  const int limit1 = horizontal ? raw2.width : raw2.height, limit2 = horizontal ? raw2.height : raw2.width;
  const double reference = SatEpReferenceElevation(kind, m1);
  double low = 0, high = 0;
  MaxElevation(models, &low, &high);
  // Widens the range by a tenth of each bound's magnitude. The absolute value keeps the direction
  // right below sea level: -200 becomes -220, and 1500 becomes 1650.
  low -= std::fabs(low * 0.1);
  high += std::fabs(high * 0.1);

  // The output's system: its own when it exists, else the model's.
  ProjInfo_t* modelProjection = nullptr;
  const std::string modelSystem = ModelSystem(models, &modelProjection);
  char outSystem[64] = {};
  double ulx = 0, uly = 0, px = p, py = -p;
  int outWidth = 0, outLines = 0, outChannels = 0;
  {
    // A missing output is an ordinary case, so the error is silenced and trapped; a null handle
    // then means that a new file is to be made.
    SatEpQuietErrors quiet;
    IMPTrapHere([&] { out.fp = GDBOpen(output, "r+"); });
  }
  const bool existing = out.fp != nullptr;
  if (existing) {
    // An existing output keeps its own grid: its origin and pixel size replace the values set from
    // p.
    GDBGeorefIO(out.fp, 0, outSystem, &ulx, &px, &uly, &py);
    GDBSizeInfo(out.fp, &outWidth, &outLines, &outChannels);
  } else {
    std::snprintf(outSystem, sizeof outSystem, "%s", modelSystem.c_str());
    outChannel = 1;
  }
  // Ground points are carried into the output's system when it is not the
  // model's.
  const bool transform = existing && !SameSystem(outSystem, modelSystem) && modelProjection;
  ProjInfo_t outProjection{};
  if (transform) {
    InitProjInfo(&outProjection, 0);
    Geosys2ProjInfo(&outProjection, outSystem, ulx, uly, px, py);
  }
  const auto toOutput = [&](double* x, double* y) {
    if (transform) GCTPTransform(modelProjection, *x, *y, &outProjection, x, y);
  };

  // The window, without leading and trailing lines of no-data only.
  const int x0 = window[0], w = window[2];
  int y0 = window[1], h = window[3];
  std::vector<float> line(static_cast<size_t>(std::max(w, 1)));
  // Compares as float because the samples are floats; a no-data value such as -0.1 would not equal
  // its stored form as a double. Lines holding only failedValue are not blank.
  const auto blank = [&](int y) {
    GDBRealChanIO(in.fp, 0, x0, y, w, 1, line.data(), w, 1, 1, &channel);
    return std::all_of(line.begin(), line.end(), [&](float v) { return v == static_cast<float>(noData); });
  };
  // From here on y0 and h describe the trimmed window, so a new output covers only the lines that
  // are left. Columns are not trimmed.
  while (h > 0 && blank(y0)) {
    ++y0;
    --h;
  }
  while (h > 0 && blank(y0 + h - 1)) --h;
  if (h <= 0 || w <= 0) return fail("Error! Output size less than 5 pixels.  Please check the resolution");

  // The epipolar position (X, Y, 1-based in the input) on the ground at z.
  const auto ground = [&](double X, double Y, double z, double* gx, double* gy) {
    double rx = 0, ry = 0;
    // Starts as failed, so a position counts only once the call has cleared the flag.
    int failed = 1;
    // X - 0.5 is the pixel's centre, scaled to raw pixels: with c = 4, X = 1 gives 2, the middle
    // of raw pixels 0 to 4. The sample's own elevation enters only in the step to the ground
    // below.
    SatEp1ToImg(kind, m1, m2, c * (X - 0.5), c * (Y - 0.5), &rx, &ry, reference, rows, table.data(), limit1, limit2,
                &failed, horizontal);
    if (failed) return false;
    if (GenImg2Geo(kind, m1, rx, ry, z, gx, gy) != 1) return false;
    toOutput(gx, gy);
    return true;
  };

  if (!existing) {
    // The window's corners on the raw image at the bottom and top of the
    // elevation range.
    const double cx[4] = {c * x0 + 0.5, c * (x0 + w) - 0.5, c * (x0 + w) - 0.5, c * x0 + 0.5};
    // The corners lie half a raw pixel inside the window: with c = 4, y0 = 0 and h = 100 the rows
    // are 0.5 and 399.5.
    const double cy[4] = {c * y0 + 0.5, c * y0 + 0.5, c * (y0 + h) - 0.5, c * (y0 + h) - 0.5};
    const double rawX[4] = {0.5, raw1.width - 0.5, raw1.width - 0.5, 0.5};
    const double rawY[4] = {0.5, 0.5, raw1.height - 0.5, raw1.height - 0.5};
    // A vertical pair's epipolar corners are the raw image's a quarter turn on.
    const int turn[4] = {1, 2, 3, 0};
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (int k = 0; k < 4; ++k) {
      double rx = 0, ry = 0;
      int failed = 1;
      SatEp1ToImg(kind, m1, m2, cx[k], cy[k], &rx, &ry, reference, rows, table.data(), limit1, limit2, &failed,
                  horizontal);
      // A corner that cannot be traced, or lands off the raw image, is replaced by the raw image's
      // own corner, so the extent always has four corners to work with.
      if (failed || rx < 0 || ry < 0 || rx > raw1.width || ry > raw1.height) {
        const int r = horizontal ? k : turn[k];
        rx = rawX[r];
        ry = rawY[r];
      }
      // Ground position shifts with elevation, so the extent must hold the corners at both ends of
      // the range.
      for (double z : {low, high}) {
        double gx = 0, gy = 0;
        GenImg2Geo(kind, m1, rx, ry, z, &gx, &gy);
        toOutput(&gx, &gy);
        minX = std::min(minX, gx);
        maxX = std::max(maxX, gx);
        minY = std::min(minY, gy);
        maxY = std::max(maxY, gy);
      }
    }
    // The corners are close to pixel centres, so w columns span w - 1 steps. This estimate only
    // sets the half-pixel margin; the output's pixels remain p wide.
    const double size = std::min((maxX - minX) / std::max(w - 1, 1), (maxY - minY) / std::max(h - 1, 1));
    ulx = minX - size / 2;
    uly = maxY + size / 2;
    // On the output grid: whole multiples of the pixel size.
    const auto align = [&](double v, bool up) {
      const double i = std::trunc(v), f = v - i, n = std::trunc(f / p);
      if (std::fabs(f / p - std::round(f / p)) < 1e-12) return v;
      return i + p * (up ? n + 1 : n);
    };
    ulx = align(ulx, false);
    uly = align(uly, true);
    // The cast drops the fraction: an extent of 1000 at p = 30 gives 34.3 and so 34 columns.
    outWidth = static_cast<int>((maxX - minX) / p + 1);
    outLines = static_cast<int>((maxY - minY) / p + 1);
    if (outWidth < 5 || outLines < 5)
      return fail("Error! Output size less than 5 pixels.  Please check the resolution");
    const int type = GDBChanType(in.fp, channel);
    struct stat st;
    // Asked before the creation: a file may exist although it could not be opened as an image, and
    // it must then survive a failed creation.
    const bool wasThere = ::stat(output, &st) == 0;
    {
      SatEpQuietErrors quiet;
      IMPTrapHere([&] { out.fp = GDBCreate(GDB_FORMAT_NATIVE, output, outWidth, outLines, 1, type, ""); });
    }
    if (!out.fp) {
      // Only a file this call made may go.
      if (!wasThere) std::remove(output);
      return fail("Error! Failed to create output file due to not enough disk space or write failure");
    }
    created = true;
    px = p;
    // Lines run downwards from the top edge uly, so the step in y is negative and the line numbers
    // computed below come out positive.
    py = -p;
    GDBGeorefIO(out.fp, 1, outSystem, &ulx, &px, &uly, &py);
    // The main pass takes a cell holding no-data as not hit yet, so every line must be filled
    // before the first sample arrives.
    std::vector<float> empty(outWidth, static_cast<float>(noData));
    for (int y = 0; y < outLines; ++y)
      GDBRealChanIO(out.fp, 1, 0, y, outWidth, 1, empty.data(), outWidth, 1, 1, &outChannel);
  }

  const bool integers = GDBChanType(out.fp, outChannel) == GDB_CHAN_16S;
  const double limit = cacheMegabytes > 0 ? cacheMegabytes * 1048576.0 : 32000000.0;
  const double lineBytes = static_cast<double>(outWidth) * sizeof(float);
  // The cache takes the smaller of the limit and the whole image, but at least 5,242,880 bytes and
  // one line. With 10000 columns a line is 40,000 bytes, so 2000 lines under the default limit get
  // 800 slots.
  const int slots =
      std::max(1, static_cast<int>(std::max(std::min(limit, outLines * lineBytes), 5242880.0) / lineBytes));
  OutputCache cache(out.fp, outChannel, outWidth, outLines, slots, noData, integers);
  IDBChanAbortHis(out.fp, outChannel);

  // Main pass: each sample whose four neighbours all hold elevations.
  const float failedF = static_cast<float>(failedValue), noDataF = static_cast<float>(noData);
  std::vector<float> above(w), below(w);
  GDBRealChanIO(in.fp, 0, x0, y0, w, 1, above.data(), w, 1, 1, &channel);
  // An integer channel cannot hold a fraction, so cells are compared with the truncated no-data
  // value as well.
  const double truncatedNoData = std::trunc(noData);
  for (int j = 0; j < h; ++j) {
    if (j + 1 < h)
      GDBRealChanIO(in.fp, 0, x0, y0 + j + 1, w, 1, below.data(), w, 1, 1, &channel);
    else
      below = above;
    for (int i = 0; i < w; ++i) {
      // The last column stands in for its own right neighbour, as the last line does for the one
      // below it.
      const int i2 = std::min(i + 1, w - 1);
      const float v[4] = {above[i], above[i2], below[i], below[i2]};
      // Only the first of the four is projected; the other three can merely veto it. A sample
      // directly left of or above a hole is therefore dropped too.
      if (std::any_of(v, v + 4, [&](float s) { return s == failedF || s == noDataF; })) continue;
      const double z = v[0];
      if (std::fabs(z - failedValue) < 0.0001 || std::fabs(z - noData) < 0.0001) continue;
      const double X = x0 + i + 1, Y = y0 + j + 1;
      // The table row of the sample's epipolar line: with c = 4, Y = 3 gives 10. Rows whose first
      // entry is -9999.0 are skipped.
      const long row = static_cast<long>(std::floor(c * (Y - 0.5)));
      if (row < 0 || row >= rows || table[row][0] == -9999.0) continue;
      double gx = 0, gy = 0;
      if (!ground(X, Y, z, &gx, &gy)) continue;
      // Cell k covers [corner + (k - 1) size, corner + k size).
      const long col = static_cast<long>(std::floor((gx - ulx) / px)) + 1;
      const long lin = static_cast<long>(std::floor((gy - uly) / py)) + 1;
      if (col < 1 || col > outWidth || lin < 1 || lin > outLines) continue;
      float* cell = &cache.Line(static_cast<int>(lin))[col - 1];
      // Each further hit is averaged with what the cell holds, so later ones weigh more: 100, 110
      // and 120 give 105 and then 112.5. In an existing output the old contents take part in the
      // same way.
      double value = *cell == truncatedNoData || *cell == noDataF ? z : (*cell + z) / 2;
      if (integers) value = std::trunc(value);
      *cell = static_cast<float>(value);
    }
    if (!progress((j + 1.0) / h * 0.5, nullptr, progressData)) return 0;
    std::swap(above, below);
  }
  // FillPass reads the channel from the file, so the lines still in memory must be there first.
  cache.Flush();

  std::printf("here interpolation\n");
  // Any text beginning with "NO", in either case, selects the light pass; a null fill means the
  // full one.
  const bool light = fill && strncasecmp(fill, "NO", 2) == 0;
  bool cancelled = false;
  // Each pass closes holes further from their rims, and the loop ends early once none is left. A
  // cancelled pass also answers false, hence the separate test after the loop.
  for (int pass = 0; pass < (light ? 1 : 5); ++pass)
    if (!FillPass(out.fp, outChannel, outWidth, outLines, noData, light, integers, progress, progressData, pass,
                  &cancelled))
      break;
  if (cancelled) return 0;
  progress(1.0, nullptr, progressData);
  // The outer format cuts the history text to 56 characters, so a long input path loses its end.
  IDBChanWriteHis(out.fp, outChannel, MkName("%.56s", MkName(" Geocoded DEM from chan. %d of %s", channel, input)));
  return 1;
}
