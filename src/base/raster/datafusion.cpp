// Clipping the colour and intensity windows to the output, the plain colour,
// plain intensity and fusion passes in blocks of output lines, and the
// per-pixel intensity substitution.
#include "base/raster/datafusion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/rgbihs.h"

namespace {

// One line of the three-band work buffer: wider windows go in pieces.
constexpr int kMaxPieceWidth = 250000;
// Budget for one band of floats. It equals one line of the widest piece, 250000 pixels of 4 bytes,
// so such a piece is handled one line at a time.
constexpr int kOneBandBytes = 1000000;

// A map rectangle, each axis as its lower and upper coordinate.
struct Box {
  double x0, x1, y0, y1;
};

// Intersects two boxes. The result is filled in even when the answer is false, and then has an
// upper bound below its lower one. A mere touch gives a box of no width, which Pass later skips.
bool Clip(const Box& a, const Box& b, Box* out) {
  *out = {std::max(a.x0, b.x0), std::min(a.x1, b.x1), std::max(a.y0, b.y0), std::min(a.y1, b.y1)};
  // Windows that only touch still overlap.
  return out->x0 <= out->x1 && out->y0 <= out->y1;
}

// Tells whether a sticks out of inner on some side, that is, whether part of one input has to be
// written without the other.
bool Beyond(const Box& a, const Box& inner) {
  return a.x0 < inner.x0 || a.x1 > inner.x1 || a.y0 < inner.y0 || a.y1 > inner.y1;
}

// The map box of a window of pixels of a file.
Box WindowBox(const ProjInfo_t& p, double x, double y, double w, double h) {
  // Ordering the two ends makes boxes comparable whatever the sign of the pixel size: with an
  // upper edge of 1000, a pixel height of -10 and 50 lines, the box runs from 500 to 1000.
  const double ax = p.ul_x + x * p.pixel_x, bx = ax + w * p.pixel_x;
  const double ay = p.ul_y + y * p.pixel_y, by = ay + h * p.pixel_y;
  return {std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by)};
}

// Integer part of a count of output pixels; the tolerance keeps a quotient
// such as 29.9999999 of exact map coordinates at 30.
int Whole(double v) { return static_cast<int>(std::floor(v + 1e-6)); }

// Output pixels of a map box.
struct Window {
  int x, y, w, h;
};

Window OutputWindow(const ProjInfo_t& o, const Box& b) {
  const double sx = o.pixel_x > 0 ? b.x0 : b.x1, sy = o.pixel_y > 0 ? b.y0 : b.y1;
  return {Whole((sx - o.ul_x) / o.pixel_x), Whole((sy - o.ul_y) / o.pixel_y),
          Whole((b.x1 - b.x0) / std::fabs(o.pixel_x)), Whole((b.y1 - b.y0) / std::fabs(o.pixel_y))};
}

// Stretch of one band to a table index.
struct Stretch {
  float min;
  double scale;
  int Index(float v) const {
    // Limits 100 and 300 give a scale of 1.275, so 200 becomes 127.5 and index 127. Results
    // outside the table are held to 0 and 255, and with equal limits whatever lies above the
    // minimum gets 255.
    const double k = (v - min) * scale;
    if (!(k > 0)) return 0;  // also a degenerate stretch's NaN
    return k >= 255 ? 255 : static_cast<int>(k);
  }
};

// The subtraction is done in double so that two extreme float limits do not overflow.
Stretch MakeStretch(float min, float max) { return {min, 255.0 / (static_cast<double>(max) - min)}; }

const char* ModelName(int model) { return model == 1 ? "CYLINDER" : model == 2 ? "HEXCONE" : ""; }

// Runs one fusion. The buffers rgb_ and band_ are reused by successive blocks: rgb_ holds three
// interleaved values per pixel, band_ one value per pixel.
class Fusion {
 public:
  // Keeps a reference, so the options must outlive the object.
  explicit Fusion(const FusionOptions& o) : o_(o) {}

  // Checks the inputs, works out the map boxes, then writes up to three passes. The fused pass has
  // to come last, because the colour and intensity passes cover their whole boxes and it
  // overwrites the part they share.
  void Run() {
    ProjInfo_t pc{}, pi{};
    GDBProjectionIO(o_.colorFile, 0, &pc);
    GDBProjectionIO(o_.intensityFile, 0, &pi);
    GDBProjectionIO(o_.outputFile, 0, &po_);
    if (!ProjCompatible(&pc, &pi)) IMPErrChar(27, IMP_FATAL, "Intensity Units", pi.geosys);
    if (!ProjCompatible(&pc, &po_)) IMPErrChar(27, IMP_FATAL, "Output Units", po_.geosys);
    // An unknown model is refused before anything is written.
    if (o_.model != 3) {
      // A number other than 1 or 2 is passed on as its own text, so that the transform rejects it
      // by name; with 0 pixels the null buffers are not touched.
      const char* name = o_.model == 1 || o_.model == 2 ? ModelName(o_.model) : MkName("%d", o_.model);
      RGBToIHSTransform(nullptr, nullptr, 0, 1, name);
    }

    const int* cw = o_.colorWindow;
    const int* iw = o_.intensityWindow;
    const Box colour = WindowBox(pc, cw[0], cw[1], cw[2], cw[3]);
    const Box intensity = WindowBox(pi, iw[0], iw[1], iw[2], iw[3]);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(o_.outputFile, &pixels, &lines, &channels);
    const Box output = WindowBox(po_, 0, 0, pixels, lines);
    Box c, i, f;
    if (!Clip(colour, output, &c))
      IMPError(337, IMP_FATAL, "%s",
               NLSLookup("@ColorAndOutputImagesDoNotOverlap:Color and Output images do not overlap."));
    if (!Clip(intensity, output, &i))
      IMPError(337, IMP_FATAL, "%s",
               NLSLookup("@IntensityAndOutputImagesDoNotOverlap:Intensity and Output images do not overlap."));
    // From here c and i are the parts of each input inside the output, and f is what both cover.
    if (!Clip(c, i, &f))
      IMPError(337, IMP_FATAL, "%s",
               NLSLookup("@ColorAndIntensityImagesDoNotOverlap:Color and Intensity images do not overlap."));

    for (int b = 0; b < 3; ++b) colourStretch_[b] = MakeStretch(o_.colorMin[b], o_.colorMax[b]);
    intensityStretch_ = MakeStretch(o_.intensityMin, o_.intensityMax);

    // Skipped when the fused area already covers all of the colour part, which saves writing
    // pixels that would be replaced.
    if (Beyond(c, f)) {
      const Window w = OutputWindow(po_, c);
      Debug("RGB window: %d %d %d %d\n", w.x, w.y, w.w, w.h);
      Pass(w, kColour);
    }
    if (Beyond(i, f)) {
      const Window w = OutputWindow(po_, i);
      Debug("Intensity window: %d %d %d %d\n", w.x, w.y, w.w, w.h);
      Pass(w, kIntensity);
    }
    const Window w = OutputWindow(po_, f);
    Debug("Fusion window: %d %d %d %d\n", w.x, w.y, w.w, w.h);
    Pass(w, kFused);
    if (o_.keepIHS == 1 && (o_.model == 1 || o_.model == 2))
      for (int ch : o_.outputChannels) GDBSetMetaDataEntry(o_.outputFile, 2, ch, "IHS_MODEL", ModelName(o_.model));
  }

 private:
  enum Kind { kColour, kIntensity, kFused };

  // One pass over an output window, in pieces no wider than a line of the
  // work buffer and blocks of lines that keep one band under its budget.
  void Pass(const Window& w, Kind kind) {
    if (w.w <= 0 || w.h <= 0) return;
    // Work is counted in lines of pieces, rounding the pieces up: a window 300000 wide and 10 high
    // counts 20. This spreads the progress evenly over blocks of different sizes.
    const double total = static_cast<double>(w.h) * ((w.w + kMaxPieceWidth - 1) / kMaxPieceWidth);
    double done = 0;
    for (int x = 0; x < w.w; x += kMaxPieceWidth) {
      const int width = std::min(kMaxPieceWidth, w.w - x);
      // A width of 1000 gives blocks of 250 lines; the lower limit of 1 keeps the loop moving.
      const int block = std::max(1, kOneBandBytes / (4 * width));
      for (int line = 0; line < w.h; line += block) {
        const int n = std::min(block, w.h - line);
        if (kind == kFused) Debug("iLine %d, nBufYSize %d\n", line, n);
        const double from = done / total, to = (done + n) / total;
        Block(w.x + x, w.y + line, width, n, kind, from, to);
        done += n;
      }
    }
    if (o_.progress) o_.progress(1.0);
  }

  // Resamples a source straight onto the output grid, starting at the map corner of output pixel
  // (x, y) and stepping by the output's pixel size, so colour and intensity agree pixel for pixel
  // whatever their own resolutions.
  void Sample(FILE* fp, const int* channelList, int bands, int resample, int x, int y, int width, int n,
              std::vector<float>& buffer, double from, double to) {
    buffer.resize(static_cast<size_t>(width) * n * bands);
    GDBResampleRealImage(fp, po_.ul_x + x * po_.pixel_x, po_.ul_y + y * po_.pixel_y, po_.pixel_x, po_.pixel_y,
                         buffer.data(), width, n, bands, channelList, resample, 0, 0, o_.progress, from, to);
  }

  // Stretched, table-mapped colour of each pixel into rgb.
  void Colour(int x, int y, int width, int n, double from, double to) {
    const size_t count = static_cast<size_t>(width) * n;
    rgb_.resize(count * 3);
    if (o_.singleChannel) {
      // The single channel uses the first stretch for all three tables and passes through band_,
      // overwriting what was there.
      Sample(o_.colorFile, o_.colorChannels, 1, o_.colorResample, x, y, width, n, band_, from, to);
      for (size_t k = 0; k < count; ++k) {
        const int index = colourStretch_[0].Index(band_[k]);
        rgb_[3 * k] = o_.redLUT[index];
        rgb_[3 * k + 1] = o_.greenLUT[index];
        rgb_[3 * k + 2] = o_.blueLUT[index];
      }
      return;
    }
    Sample(o_.colorFile, o_.colorChannels, 3, o_.colorResample, x, y, width, n, rgb_, from, to);
    const uint8_t* tables[3] = {o_.redLUT, o_.greenLUT, o_.blueLUT};
    // Each value is replaced in place by its table entry, k % 3 being the band, so rgb_ afterwards
    // holds whole numbers from 0 to 255.
    for (size_t k = 0; k < count * 3; ++k) rgb_[k] = tables[k % 3][colourStretch_[k % 3].Index(rgb_[k])];
  }

  void Intensity(int x, int y, int width, int n, double from, double to) {
    Sample(o_.intensityFile, &o_.intensityChannel, 1, o_.intensityResample, x, y, width, n, band_, from, to);
    for (float& v : band_) v = o_.intensityLUT[intensityStretch_.Index(v)];
  }

  void Block(int x, int y, int width, int n, Kind kind, double from, double to) {
    const size_t count = static_cast<size_t>(width) * n;
    if (kind == kColour) {
      Colour(x, y, width, n, from, to);
    } else if (kind == kIntensity) {
      Intensity(x, y, width, n, from, to);
      rgb_.resize(count * 3);
      for (size_t k = 0; k < count; ++k) rgb_[3 * k] = rgb_[3 * k + 1] = rgb_[3 * k + 2] = band_[k];
    } else {
      const double half = (from + to) / 2;
      // Colour has to run before Intensity: with a single colour channel it uses band_ as scratch
      // space, and the intensity would be lost. Each gets half of the block's progress range.
      Colour(x, y, width, n, from, half);
      Intensity(x, y, width, n, half, to);
      Fuse(count);
    }
    GDBRealChanIO(o_.outputFile, 1, x, y, width, n, rgb_.data(), width, n, 3, o_.outputChannels);
  }

  // Puts the intensity of band_ into the colours of rgb_, in place.
  void Fuse(size_t count) {
    if (o_.model == 3) {
      for (size_t k = 0; k < count; ++k) {
        float* p = &rgb_[3 * k];
        const double s = static_cast<double>(p[0]) + p[1] + p[2];
        // The table values are never negative, so a zero sum means a black pixel; it stays black
        // and the division is avoided.
        if (s == 0) {
          Debug("Zero sum in datafuse\n");
          continue;
        }
        // Scales the three colours so that they add up to the intensity: 100, 50, 50 with
        // intensity 100 gives a factor of 0.5 and 50, 25, 25.
        const double f = band_[k] / s;
        for (int b = 0; b < 3; ++b) p[b] = static_cast<float>(p[b] * f);
      }
      return;
    }
    // 8-bit units both ways, so that the intensity image's 0 .. 255 stands
    // in for the colour image's intensity in either model.
    const char* name = ModelName(o_.model);
    const int n = static_cast<int>(count);
    RGBToIHSTransform(rgb_.data(), rgb_.data(), n, 1, name);
    // The first component after the transform is the intensity; hue and saturation stay as they
    // were.
    for (size_t k = 0; k < count; ++k) rgb_[3 * k] = band_[k];
    if (!o_.keepIHS) IHSToRGBTransform(rgb_.data(), rgb_.data(), n, 1, name);
  }

  const FusionOptions& o_;
  ProjInfo_t po_{};
  Stretch colourStretch_[3]{};
  Stretch intensityStretch_{};
  std::vector<float> rgb_, band_;
};

}  // namespace

FusionOptions* InitFusionOptions(FusionOptions* options) {
  *options = FusionOptions{};
  // With identity tables the stretched index itself is the output value.
  for (int k = 0; k < 256; ++k)
    options->redLUT[k] = options->greenLUT[k] = options->blueLUT[k] = options->intensityLUT[k] =
        static_cast<uint8_t>(k);
  for (int b = 0; b < 3; ++b) options->colorMin[b] = 0, options->colorMax[b] = 255;
  options->colorResample = 1;
  options->intensityMin = 0;
  options->intensityMax = 255;
  options->intensityResample = 1;
  options->model = 1;
  return options;
}

void DataFusion(const FusionOptions* options) {
  IMPTrap([&] { Fusion(*options).Run(); });
}
