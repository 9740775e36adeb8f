// The epipolar pair generator: curves traced through the two models at
// three elevations, a strip-by-strip resampling of each input through a
// bounded line cache, and the models and GCPs copied into the outputs.
#include "base/geomodel/gensatep.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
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
#include "base/proj/apinfo.h"
#include "base/proj/rfinfo.h"
#include "base/raster/imagestats.h"

namespace {

// Two epipolar images are built from one set of curves. The right pass traces output lines through
// both models into the second image, fits a parabola per line and samples that image along it. The
// left pass takes the stored parabolas, carries their points to the ground at one reference
// elevation and back into the first image, so it has to run second. Both passes share one engine,
// which finds the useful output area, cuts it into vertical strips that suit a bounded line cache,
// and writes resampled bytes. Models and GCPs go into the outputs before any pixels.
constexpr double kNoCurve = 999999.0;

struct Input {
  SatEpFile file;
  const char* name = nullptr;
  int width = 0, height = 0, type = GDB_CHAN_8U;
  std::vector<int> channels;
  // Stretch of wider channels: low and high per channel.
  std::vector<double> low, high;
};

// Whole input lines, every selected channel interleaved by pixel, in a
// fixed number of slots reused round robin.
class LineCache {
 public:
  // Keeps a reference to the input, which must outlive the cache and keep its width and channel
  // list, since the slot size is computed from them at every use.
  LineCache(const Input& in, int slots) : in_(in), slots_(std::max(1, slots)) {
    data_.resize(static_cast<size_t>(slots_) * Width());
    Reset();
  }
  int Slots() const { return slots_; }
  void Reset() {
    lineSlot_.assign(in_.height + 1, -1);
    slotLine_.assign(slots_, 0);
    next_ = 0;
  }
  // Line from 1; counts each load into loads, and keeps the line it
  // evicted.
  const float* Line(int line) {
    // Slots are refilled in load order, not by last use, so a returned pointer holds its line only
    // until that slot's turn comes round again.
    if (lineSlot_[line] < 0) {
      const int slot = next_;
      next_ = (next_ + 1) % slots_;
      evicted_ = slotLine_[slot];
      // Without this the evicted line would still point at the slot and later be answered with
      // another line's pixels.
      if (evicted_ > 0) lineSlot_[evicted_] = -1;
      float* at = &data_[static_cast<size_t>(slot) * Width()];
      GDBRealChanIO(in_.file.fp, 0, 0, line - 1, in_.width, 1, at, in_.width, 1, static_cast<int>(in_.channels.size()),
                    in_.channels.data());
      slotLine_[slot] = line;
      lineSlot_[line] = slot;
      lastLoaded_ = line;
      ++loads;
    }
    return &data_[static_cast<size_t>(lineSlot_[line]) * Width()];
  }
  int LastLoaded() const { return lastLoaded_; }
  int Evicted() const { return evicted_; }
  int loads = 0;

 private:
  size_t Width() const { return static_cast<size_t>(in_.width) * in_.channels.size(); }
  const Input& in_;
  int slots_;
  std::vector<float> data_;
  std::vector<int> lineSlot_, slotLine_;
  int next_ = 0, evicted_ = 0, lastLoaded_ = 0;
};

// Cubic through four equally spaced values, giving p1 at t 0 and p2 at t 1. It can overshoot: 0,
// 100, 100, 0 at t 0.5 gives 125, so results must be clamped before they become bytes.
float Cubic(float p0, float p1, float p2, float p3, float t) {
  return p1 + t * ((p2 - p0) + t * ((2 * p0 - 2 * p1 + p2 - p3) + t * (p3 + p1 - p0 - p2)));
}

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

struct Resampler {
  Input& in;
  LineCache& cache;
  // A factor of 1 interpolates, a larger one reduces a factor by factor window. The floor is the
  // lowest value given to an interpolated byte or a stretched non-zero value; 1 keeps 0 free for
  // pixels without data.
  int factor, filter, floor;
  std::vector<float> window;

  // Output value of a wider channel's r.
  uint8_t Stretch(double r, int c) const {
    // A raw 0 stays 0 whatever the floor. Other values map low..high onto 0..255 and are cut: with
    // low 100 and high 300, 200 gives 127.5 and is stored as 127.
    if (r == 0) return 0;
    const double span = in.high[c] - in.low[c];
    double v = span > 0 ? (r - in.low[c]) * 255.0 / span : 255.0;
    v = std::max<double>(std::min(v, 255.0), floor);
    return static_cast<uint8_t>(v);
  }

  // Reorders v for the median, so the caller has to refill the window for each channel.
  float Reduce(std::vector<float>& v) const {
    const size_t n = v.size(), mid = n / 2;
    // An even count takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
    if (filter == 1) {
      std::nth_element(v.begin(), v.begin() + mid, v.end());
      return v[mid];
    }
    if (filter == 2) {
      // The first value to reach the highest count wins the tie.
      int best = 1;
      // When no value repeats, the middle entry of the window stands, which for an odd factor is
      // the centre pixel.
      float value = v[mid];
      std::vector<int> counts(n, 0);
      // A value is counted at its first occurrence, where the inner loop breaks. For 5, 7, 7, 5
      // the 7 reaches two first and wins, as the second 5 only equals that count.
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= i; ++j)
          if (v[j] == v[i]) {
            if (++counts[j] > best) {
              best = counts[j];
              value = v[j];
            }
            break;
          }
      return value;
    }
    double sum = 0;
    for (float f : v) sum += f;
    return static_cast<float>(sum / n);
  }

  // The pixel at input position (x, y) for every channel into out; false
  // (out untouched) outside the input.
  bool Sample(double x, double y, uint8_t* out) {
    // Pixel n has its centre at n - 0.5, so 0.5 falls in pixel 1 and 2.0 lies halfway between
    // pixels 2 and 3. The small excess over a half keeps rounding error from dropping an exact
    // centre into the pixel before.
    const int px = static_cast<int>(std::floor(x + 0.5000001)), py = static_cast<int>(std::floor(y + 0.5000001));
    if (px < 1 || px > in.width || py < 1 || py > in.height) return false;
    const int nc = static_cast<int>(in.channels.size());
    const bool bytes = in.type == GDB_CHAN_8U;
    if (factor == 1) {
      const float tx = static_cast<float>(x + 0.5000001 - px), ty = static_cast<float>(y + 0.5000001 - py);
      const float* rows[4];
      int cols[4];
      for (int k = 0; k < 4; ++k) {
        // Beyond the border the edge line or column is repeated, so the 4 by 4 neighbourhood is
        // complete for positions in the outermost pixels too.
        rows[k] = cache.Line(Clamp(py - 1 + k, 1, in.height));
        cols[k] = Clamp(px - 1 + k, 1, in.width) - 1;
      }
      for (int c = 0; c < nc; ++c) {
        float along[4];
        for (int k = 0; k < 4; ++k) {
          const float* r = rows[k];
          // Interpolates along the four rows first, then once down the four results.
          along[k] = Cubic(r[cols[0] * nc + c], r[cols[1] * nc + c], r[cols[2] * nc + c], r[cols[3] * nc + c], tx);
        }
        const float v = Cubic(along[0], along[1], along[2], along[3], ty);
        if (bytes)
          out[c] = static_cast<uint8_t>(std::min(std::max(v + 0.5f, static_cast<float>(floor)), 255.0f));
        else
          out[c] = Stretch(v, c);
      }
      return true;
    }
    // Places the window around the sampled pixel: factor 3 starts one pixel before it, factor 2 at
    // the pixel itself. Output pixel 1 at factor 3 samples position 1.5, thus pixel 2, and covers
    // pixels 1 to 3.
    const int first = (factor + 1) / 2 - 1;
    for (int c = 0; c < nc; ++c) {
      window.clear();
      for (int j = 0; j < factor; ++j) {
        const float* r = cache.Line(Clamp(py - first + j, 1, in.height));
        for (int i = 0; i < factor; ++i) window.push_back(r[(Clamp(px - first + i, 1, in.width) - 1) * nc + c]);
      }
      const float v = Reduce(window);
      // Reduced bytes are held to 1..254 whatever the floor, and their fraction is dropped.
      if (bytes)
        out[c] = static_cast<uint8_t>(v < 1 ? 1.0f : v >= 255 ? 254.0f : v);
      else
        out[c] = Stretch(v, c);
    }
    return true;
  }
};

// Where output pixel i of output line L samples its input, if anywhere.
struct PassGeometry {
  // Prepares line L; false when it has no curve.
  std::function<bool(int L)> line;
  // Valid only after line has answered true for the same L. A false answer leaves the output pixel
  // 0.
  std::function<bool(int L, int i, double* x, double* y)> position;
};

struct Pass {
  Input& in;
  FILE* out;
  int outWidth, outLines, factor, filter, floor, kind;
  double cacheLimit;
  IMPProgressFunc progress;
  void* data;
  double base;  // 0 for the first pass, 1 for the second
  bool cancelled = false;

  // Probes the geometry on a coarse grid to learn which output area meets the input and how many
  // input lines one output line crosses, then resamples that area strip by strip. False means that
  // the callback cancelled.
  bool Run(const PassGeometry& g) {
    const int step = kind == SENSOR_RTCS ? 2 : 5;
    // S and R bound the columns, U and V the lines, and W is the largest spread of input lines
    // along one output line. The minima start past the end and the maxima at 0, so R stays 0 when
    // no probe hits.
    int S = outWidth + 1, R = 0, U = outLines + 1, V = 0, W = 0;
    for (int L = 1; L <= outLines; L += step) {
      if (!g.line(L)) continue;
      int lo = INT32_MAX, hi = INT32_MIN;
      for (int i = 1; i <= outWidth; i += step) {
        double x = 0, y = 0;
        if (!g.position(L, i, &x, &y)) continue;
        const long rx = std::lround(x), ry = std::lround(y);
        if (rx < 1 || rx > in.width || ry < 1 || ry > in.height) continue;
        S = std::min(S, i);
        R = std::max(R, i);
        U = std::min(U, L);
        V = std::max(V, L);
        lo = std::min<int>(lo, ry);
        hi = std::max<int>(hi, ry);
      }
      if (hi >= lo) W = std::max(W, hi - lo);
    }
    if (R == 0) {
      S = U = 1;
      R = std::min(in.width, outWidth);
      V = std::min(in.height, outLines);
    } else {
      // The probes step over pixels between grid points, so the true edge may lie outside the area
      // found; the margin takes it in.
      S = std::max(1, S - 20);
      R = std::min(outWidth, R + 20);
      U = std::max(1, U - 20);
      V = std::min(outLines, V + 20);
    }
    // Ten percent is added for curves between the probed lines. At least 1 is needed, because W
    // divides the strip width below.
    W = std::min(static_cast<int>(W * 1.1), in.height);
    W = std::max(W, 1);
    const double lineBytes = static_cast<double>(in.width) * in.channels.size() * sizeof(float);
    // The cache gets what one output line needs, up to the limit, but no less than 5 MB. With one
    // channel 10000 pixels wide a line takes 40000 bytes: W 200 asks for 8,000,000 bytes and gets
    // 200 slots, W 100 is raised to 5,242,880 and gets 131.
    double bytes = std::min(cacheLimit, W * lineBytes);
    bytes = std::max(bytes, 5242880.0);
    const int slots = std::max(1, std::min(static_cast<int>(bytes / lineBytes), in.height));
    int strip = R - S + 1;
    // With too few slots for a full output line, the strip is narrowed in proportion, taking the
    // lines crossed to grow evenly with the columns. 100 slots, W 400 and R - S 2000 give 500
    // columns, less a tenth, so 450.
    if (slots < W)
      strip = std::max(1, static_cast<int>(static_cast<int>(static_cast<long>(slots) * (R - S) / W) * 0.9));
    LineCache cache(in, slots);
    Resampler sampler{in, cache, factor, filter, floor, {}};
    const int nc = static_cast<int>(in.channels.size());
    std::vector<int> outChannels(nc);
    for (int c = 0; c < nc; ++c) outChannels[c] = c + 1;
    std::vector<uint8_t> buffer;
    const double total = static_cast<double>(R - S + 1) * (V - U + 1);
    std::printf(base == 0 ? "cachsz=%d strpsz=%d frstpx=%d lastpx=%d\n" : "cachsz=%d strpsz=%d frstpx=%d lastpx=%d\n\n",
                static_cast<int>(bytes), strip, S, R);
    int s = S;
    // s moves on only when a strip is finished. A restart repeats the same strip from line U with
    // fewer columns, writing over the lines already done.
    while (s <= R) {
      const int e = std::min(s + strip - 1, R);
      cache.Reset();
      bool restart = false;
      for (int L = U; L <= V && !restart; ++L) {
        // Called again for every strip, so the right pass traces its curves anew. A line without a
        // curve is not written.
        if (!g.line(L)) continue;
        // Zeros first, because Sample leaves its output untouched outside the input.
        buffer.assign(static_cast<size_t>(e - s + 1) * nc, 0);
        cache.loads = 0;
        for (int i = s; i <= e; ++i) {
          double x = 0, y = 0;
          if (g.position(L, i, &x, &y)) sampler.Sample(x, y, &buffer[static_cast<size_t>(i - s) * nc]);
          // One output line needs more lines than the cache holds: a
          // narrower strip, unless one column already thrashes.
          if (cache.loads > cache.Slots() && strip > 1) {
            // The new width is 70 percent of the columns reached, or of the full strip when the
            // evicted line is next to the one just loaded: stopping at column 300 gives 210. The
            // strip shrinks at every restart and a width of 1 skips the test, so the restarts come
            // to an end.
            const int reached = std::abs(cache.LastLoaded() - cache.Evicted()) == 1 ? strip : i - s + 1;
            strip = std::max(1, static_cast<int>(0.7 * reached));
            restart = true;
            std::printf("cachsz=%d strpsz=%d frstpx=%d lastpx=%d\n", static_cast<int>(bytes), strip, S, R);
            break;
          }
        }
        if (restart) break;
        GDBByteChanIO(out, 1, s - 1, L - 1, e - s + 1, 1, buffer.data(), e - s + 1, 1, nc, outChannels.data());
        // Pixels of finished strips plus those of this one. The two passes share one scale:
        // halfway through the first reports 0.25, through the second 0.75.
        const double done = (static_cast<double>(e - s + 1) * (L - U + 1) + static_cast<double>(s - S) * (V - U + 1));
        if (!progress((done / total + base) * 0.5, nullptr, data)) {
          cancelled = true;
          return false;
        }
      }
      if (!restart) s = e + 1;
    }
    return true;
  }
};

// The low and high of a wider channel from every tenth line's non-zero
// values: the mean less 1.5 and plus 3 standard deviations, within the
// values found.
void TrimmedRange(const Input& in, int c, double* low, double* high) {
  std::vector<int32_t> line(in.width);
  double sum = 0, squares = 0;
  long count = 0;
  int smallest = 65536, largest = INT32_MIN;
  for (int y = 0; y < in.height; y += 10) {
    GDBIntChanIO(in.file.fp, 0, 0, y, in.width, 1, line.data(), in.width, 1, 1, &in.channels[c]);
    for (int32_t v : line)
      if (v != 0) {
        smallest = std::min<int>(smallest, v);
        largest = std::max<int>(largest, v);
        sum += v;
        squares += static_cast<double>(v) * v;
        ++count;
      }
  }
  const double mean = count ? sum / count : 0;
  const double variance = count > 1 ? (squares - count * mean * mean) / (count - 1) : 0;
  // A channel with fewer than two non-zero samples, or without spread, offers no range to stretch
  // and is reported as an error.
  if (count < 2 || smallest >= largest || variance <= 0)
    IMPError(7, IMP_ERROR, "%s", MkName("Input file: %s.", in.name));
  // With mean 500 and deviation 100 the limits are 350 and 800; if the smallest value found is
  // 400, the low becomes 400.
  const double sd = std::sqrt(variance);
  *low = std::max(smallest, static_cast<int>(mean - 1.5 * sd));
  *high = std::min(largest, static_cast<int>(mean + 3 * sd));
  std::printf("\nImage: %s\n", in.name);
  std::printf("Actual min, max:  %6d %6d\n", smallest, largest);
  std::printf("Trimmed min, max: %6d %6d\n", static_cast<int>(*low), static_cast<int>(*high));
}

void Stretches(Input& in, int kind, const void* model2) {
  in.low.assign(in.channels.size(), 0);
  in.high.assign(in.channels.size(), 255);
  if (in.type == GDB_CHAN_8U) return;
  // The kind is tested first, since model2 may be read as an SRITInfo for that kind alone.
  const bool sar = kind == SENSOR_SRIT && strncasecmp(static_cast<const SRITInfo*>(model2)->SensorName, "SAR", 3) == 0;
  for (size_t c = 0; c < in.channels.size(); ++c) {
    if (kind == SENSOR_RTCS || sar) {
      TrimmedRange(in, static_cast<int>(c), &in.low[c], &in.high[c]);
    } else {
      int lo = 0, hi = 255;
      ImageHis(in.file.fp, in.channels[c], &lo, &hi, 2.0);
      in.low[c] = lo;
      in.high[c] = hi;
    }
  }
}

std::string SatEpShortName(const char* name);

// The model (kind 2: the input's orbit segment) copied into an output;
// false when it could not be written.
bool PutModel(FILE* out, int kind, void* model, const char* inputName, FILE* input, bool first, bool vertical,
              double reference) {
  switch (kind) {
    case SENSOR_SRIT: {
      const int segment = GDBSegCreate(out, "MODEL   ", "Satellite Model Segment", GDB_SEG_BINARY);
      if (segment < 1 || !GDBSatModelIO(out, 1, segment, static_cast<GDBSRITInfo*>(model))) return false;
      uint8_t block[512] = {};
      if (vertical) {
        // The model has just been written to this segment, so its block is read back and a single
        // byte changed; writing the empty block would wipe the rest. The V marks a pair whose
        // epipolar lines run down the raw image.
        if (GDBBinaryIO(out, 0, segment, 0, 512, block) != 0) return false;
        block[511] = 'V';
        GDBBinaryIO(out, 1, segment, 0, 512, block);
      }
      if (first) {
        if (GDBBinaryIO(out, 0, segment, 1024, 512, block) != 0) return false;
        char text[32];
        // The format fills exactly 22 characters, even with a minus sign and a three-digit
        // exponent, so the copy takes the number without the terminator.
        std::snprintf(text, sizeof text, "%22.14e", reference);
        std::memcpy(block + 72, text, 22);
        GDBBinaryIO(out, 1, segment, 1024, 512, block);
      }
      return true;
    }
    case SENSOR_RTCS: {
      const std::string shortName = SatEpShortName(inputName);
      SatEpCopyOrbit(input, out, MkName("Copy of orbit in segm %d of %s", 2, shortName.c_str()),
                     MkName("Copy of segm %d of %s", 2, shortName.c_str()));
    }
      return true;
    case SENSOR_RF:
      return GDBRFModelIO(out, 1, 0, static_cast<GDBRFInfo*>(model)) != nullptr;
    case SENSOR_AIRPHOTO:
      return GDBAPModelIO(out, 1, 0, static_cast<APInfo*>(model)) != nullptr;
    default:
      return false;
  }
}

bool OpenInput(Input& in, const char* name, int count, const int* channels) {
  in.name = name;
  in.file.fp = GDBOpen(name, "r");
  if (!in.file.fp) return false;
  int bands = 0;
  GDBSizeInfo(in.file.fp, &in.width, &in.height, &bands);
  in.channels.assign(channels, channels + count);
  in.type = GDB_CHAN_8U;
  // The highest type code among the selected channels counts for them all, so one wider channel
  // sends the byte channels through the stretch as well.
  for (int c : in.channels) in.type = std::max(in.type, GDBChanType(in.file.fp, c));
  return true;
}

// Deletes the name only if it opens for update as an image file; other files of that name stay.
// The open is trapped, as a missing file is the usual case.
void RemoveExisting(const char* name) {
  FILE* fp = nullptr;
  {
    SatEpQuietErrors quiet;
    IMPTrapHere([&] { fp = GDBOpen(name, "r+"); });
  }
  if (!fp) return;
  GDBClose(fp);
  std::remove(name);
}

FILE* CreateOutput(const char* name, int width, int lines, int channels) {
  RemoveExisting(name);
  SatEpQuietErrors quiet;
  FILE* fp = nullptr;
  // An error raised here is trapped and leaves fp null, which callers take as failure.
  IMPTrapHere([&] { fp = GDBCreate(GDB_FORMAT_NATIVE, name, width, lines, channels, GDB_CHAN_8U, ""); });
  return fp;
}

// A file name as histories and descriptions show it.
std::string SatEpShortName(const char* name) {
  std::string s(name ? name : "");
  // CutString gets a writable, terminated copy, and its result is turned into a string before that
  // copy goes away.
  std::vector<char> text(s.begin(), s.end());
  text.push_back('\0');
  return CutString(text.data(), 36);
}

// Replaces each output channel's aborted mark once its pass is complete.
void WriteHistories(FILE* out, int channels, const int* from, const char* name) {
  for (int c = 1; c <= channels; ++c)
    IDBChanWriteHis(out, c, MkName("%.56s", MkName(" Epipolar Channel %d from %s", from[c - 1], name)));
}

// The parabola v = (A t + B) t + C along one output line. kNoCurve in A marks a line that could
// not be traced, and A alone is tested for it.
struct Curve {
  double A = kNoCurve, B = kNoCurve, C = kNoCurve;
};

}  // namespace

void SatEpCopyOrbit(FILE* from, FILE* out, const char* description, const char* history) {
  char state[4] = {}, name[16] = {};
  int type = 0, start = 0, size = 0;
  IDBSegInfo(from, 2, state, &type, name, &start, &size);
  const int segment = IDBSegCreate(out, "ORBIT   ", description, type, size);
  // The segment size counts two blocks more than the data to copy. A size of 150 leaves 148
  // blocks, moved as 64, 64 and 20.
  const int blocks = size - 2;
  std::vector<uint8_t> chunk(64 * 512);
  for (int first = 1; first <= blocks; first += 64) {
    const int count = std::min(64, blocks - first + 1);
    IDBSegIO(from, 2, first, count, chunk.data(), 0);
    IDBSegIO(out, segment, first, count, chunk.data(), 1);
  }
  IDBSegWriteHis(out, segment, history);
}

int GenSatEpipolar(const char* input1, const char* input2, const char* output1, const char* output2, int channels,
                   const int* channels1, const int* channels2, int factor, int filter, int kind, void* model1,
                   void* model2, GCPInfo* gcps1, GCPInfo* gcps2, int cacheMegabytes, IMPProgressFunc progress,
                   void* progressData) {
  if (!progress) progress = IMPDummyProgress;
  ImageRegister();
  Input in1, in2;
  if (!OpenInput(in1, input1, channels, channels1) || !OpenInput(in2, input2, channels, channels2)) return 0;
  const double f = factor < 1 ? 1.0 : factor;
  factor = static_cast<int>(f);

  // Orbit models come from the inputs themselves.
  struct Orbits {
    // The destructor frees both models on every return below; for other kinds the pointers stay
    // null and the caller keeps its own models.
    RTCSModel* m[2] = {nullptr, nullptr};
    ~Orbits() {
      RTCSFreeModel(m[0]);
      RTCSFreeModel(m[1]);
    }
  } orbits;
  if (kind == SENSOR_RTCS) {
    orbits.m[0] = RTCSGenModel(in1.file.fp, 2, gcps1);
    orbits.m[1] = RTCSGenModel(in2.file.fp, 2, gcps2);
    model1 = orbits.m[0];
    model2 = orbits.m[1];
  }
  // Tested after the orbit models are built, so that a failed build ends here too.
  if (!model1 || !model2 || channels < 1) return 0;
  const double reference = SatEpReferenceElevation(kind, model1);
  // Each traced point is followed at three elevations, giving the three positions a parabola
  // needs. Rational functions take them around the first model's offset: 1200 gives 700, 1200 and
  // 1700.
  double elevations[3] = {0, 5000, 10000};
  if (kind == SENSOR_RF) {
    const double offset = static_cast<RFInfo*>(model1)->parameters[4];
    elevations[0] = offset - 500;
    elevations[1] = offset;
    elevations[2] = offset + 500;
  }
  const auto trace = [&](double x, double y, double* xs, double* ys) {
    return SatEpTrace(kind, model1, model2, x, y, elevations, xs, ys);
  };
  const int w1 = in1.width, h1 = in1.height;
  double anchorRow = 0;
  const bool horizontal = SatEpDirection(kind, model1, model2, w1, h1, elevations, &anchorRow) != 0;
  // When the curves run down the image, their sideways drift from top to bottom calls for extra
  // output lines. At the right edge of the first image, x 100.2 at the top and 160.2 at the bottom
  // add 60.
  int ndiff = 0;
  if (!horizontal) {
    double xs[3] = {}, ys[3] = {};
    trace(w1 - 0.5, anchorRow, xs, ys);
    double A = 0, B = 0, C = 0;
    SatEpFitCurve(ys, xs, &A, &B, &C);
    const double top = (A * 0.5 + B) * 0.5 + C, bottom = (A * h1 + B) * h1 + C;
    ndiff = static_cast<int>(std::lround(std::fabs(bottom - top)));
    std::printf("dfox1=%f dfox2=%f ndiff=%d\n", top, bottom, ndiff);
  }
  // For vertical curves an output line follows an input column, so width and height change places.
  // Division by the factor drops a partial last cell.
  int outWidth = horizontal ? std::max(in1.width, in2.width) : std::max(in1.height, in2.height);
  int outLines = horizontal ? std::max(in1.height, in2.height) : std::max(in1.width, in2.width) + ndiff;
  outWidth /= factor;
  outLines /= factor;

  SatEpFile out1, out2;
  out1.fp = CreateOutput(output1, outWidth, outLines, channels);
  if (!out1.fp) return 0;
  // Without its model an output cannot be mapped back to its raw image.
  if (!PutModel(out1.fp, kind, model1, input1, in1.file.fp, true, !horizontal, reference)) return 0;
  int segment = 0;
  if (gcps1) IDBGcpIO2(out1.fp, 1, 0, &segment, gcps1);
  out2.fp = CreateOutput(output2, outWidth, outLines, channels);
  if (!out2.fp) {
    // Half a pair is of no use, and the file is this call's own.
    GDBClose(out1.fp);
    out1.fp = nullptr;
    std::remove(output1);
    return 0;
  }
  if (!PutModel(out2.fp, kind, model2, input2, in2.file.fp, false, !horizontal, reference)) return 0;
  if (gcps2) IDBGcpIO2(out2.fp, 1, 0, &segment, gcps2);

  const int floor = (in2.type != GDB_CHAN_8U || kind == SENSOR_AIRPHOTO) ? 1 : 0;
  const double cacheLimit = cacheMegabytes > 0 ? cacheMegabytes * 1048576.0 : 32000000.0;
  // Indexed by output line from 1. The right pass fills it and the left pass reads it, which ties
  // the two images to the same lines.
  std::vector<Curve> curves(outLines + 1);
  // The second image's position of output pixel i on output line L.
  const auto onCurve = [&](const Curve& c, int i, double* x, double* y) {
    // The centre of output pixel i in unreduced input units: with factor 2, pixel 1 lies at 1.0
    // and pixel 3 at 5.0.
    const double t = (i - 0.5) * f, v = (c.A * t + c.B) * t + c.C;
    *x = horizontal ? t : v;
    *y = horizontal ? v : t;
  };

  std::printf("\n Generating right epipolar image \n");
  Stretches(in2, kind, model2);
  // Set before the pass, so a cancelled run leaves its channels marked as aborted.
  for (int c = 1; c <= channels; ++c) IDBChanAbortHis(out2.fp, c);
  PassGeometry right;
  right.line = [&](int L) {
    Curve& c = curves[L];
    // Cleared first, so each early return below leaves the line marked as having no curve.
    c = Curve();
    const double ax = horizontal ? std::floor(w1 / 2) - 0.5 : w1 - (L - 0.5) * f;
    const double ay = horizontal ? (L - 0.5) * f : anchorRow;
    double px[3], py[3];
    if (!trace(ax, ay, px, py)) return false;
    if (kind != SENSOR_AIRPHOTO) {
      const double* along = horizontal ? py : px;
      const double limit = horizontal ? in2.height : in2.width;
      // Dropped only when all three positions lie off the same side; -50, 20 and 90 cross the
      // image and stay.
      if ((along[0] < 0 && along[1] < 0 && along[2] < 0) || (along[0] > limit && along[1] > limit && along[2] > limit))
        return false;
    }
    double A = 0, B = 0, C = 0;
    if (horizontal)
      SatEpFitCurve(px, py, &A, &B, &C);
    else
      SatEpFitCurve(py, px, &A, &B, &C);
    if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(C)) return false;
    c = Curve{A, B, C};
    return true;
  };
  right.position = [&](int L, int i, double* x, double* y) {
    onCurve(curves[L], i, x, y);
    // Positions off the second image are not refused here; the probe and the sampler check them.
    return true;
  };
  Pass first{in2, out2.fp, outWidth, outLines, factor, filter, floor, kind, cacheLimit, progress, progressData, 0};
  if (!first.Run(right)) return 0;
  WriteHistories(out2.fp, channels, channels2, kind == SENSOR_RTCS ? SatEpShortName(input2).c_str() : input2);
  if (!progress(0.5, nullptr, progressData)) return 0;

  std::printf("\n Generating left epipolar image \n");
  Stretches(in1, kind, model2);
  for (int c = 1; c <= channels; ++c) IDBChanAbortHis(out1.fp, c);
  PassGeometry left;
  // Lines the right pass never traced still hold kNoCurve and are skipped.
  left.line = [&](int L) { return curves[L].A != kNoCurve; };
  left.position = [&](int L, int i, double* x, double* y) {
    double x2 = 0, y2 = 0, gx = 0, gy = 0;
    onCurve(curves[L], i, &x2, &y2);
    // Left pixels are limited to where the second image has ground to match.
    if (!(x2 >= 0 && x2 <= in2.width && y2 >= 0 && y2 <= in2.height)) return false;
    // Ground at the reference elevation lands on the same output pixel in both images; other
    // heights shift along the line, which is the parallax.
    return GenImg2Geo(kind, model2, x2, y2, reference, &gx, &gy) == 1 &&
           GenGeo2Img(kind, model1, gx, gy, reference, x, y) == 1;
  };
  Pass second{in1, out1.fp, outWidth, outLines, factor, filter, floor, kind, cacheLimit, progress, progressData, 1};
  if (!second.Run(left)) return 0;
  WriteHistories(out1.fp, channels, channels1, kind == SENSOR_RTCS ? SatEpShortName(input1).c_str() : input1);
  progress(1.0, nullptr, progressData);
  return 1;
}
