// The texture run: the request checked, the window quantised to grey levels, pairs counted afresh for each window
// (four offsets when the measures are to be the same in every direction), and each measure's channel written.
#include "base/raster/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/raster/imagescaling.h"

namespace {

// Turns one channel window into texture channels by counting pixel pairs inside a moving filter.
// TextureMeasures checks the request, has TextureQuantise reduce the whole window to one byte per
// pixel, then slides the filter over those bytes. At each position PairCounter fills an array
// indexed by measure number, from which the requested values go into a line buffer and then to
// their output channels. The counter's tables are shared by successive positions, so each call has
// to leave them zeroed. Errors raised on the way end the run through the trap in TextureMeasures,
// which then returns 0.
const char* const kNames[TEX_MEASURES + 1] = {"",
                                              "Homogeneity",
                                              "Contrast",
                                              "Dissimilarity",
                                              "Mean",
                                              "Stand. Dev.",
                                              "Entropy",
                                              "Ang. 2nd Moment",
                                              "Correlation",
                                              "GLDV Ang. 2nd Moment",
                                              "GLDV Entropy",
                                              "GLDV Mean",
                                              "GLDV Contrast",
                                              "Inverse Difference"};

// Step in columns and rows from the first pixel of a pair to the second; either part may be
// negative.
struct Offset {
  int dx, dy;
};

// Counts the pairs of each window from scratch: a window's values are
// those of a full count of its pairs, whatever came before.
class PairCounter {
 public:
  PairCounter(int levels, int fw, int fh, std::vector<Offset> offsets, bool matrix, bool vector)
      : levels_(levels), fw_(fw), fh_(fh), offsets_(std::move(offsets)), matrix_(matrix), vector_(vector) {
    if (matrix_) cells_.assign(static_cast<size_t>(levels) * levels, 0);
    if (vector_) differences_.assign(levels, 0);
    // The number of pairs depends on the filter size and offsets alone, so it is summed once. A 5
    // x 5 filter with the offsets (1,0), (1,1), (0,1) and (-1,1) gives 20 + 16 + 20 + 16 = 72.
    for (const Offset& o : offsets_) pairs_ += static_cast<int64_t>(fh - std::abs(o.dy)) * (fw - std::abs(o.dx));
  }
  int64_t Pairs() const { return pairs_; }

  // The measures of the window whose top-left pixel is column x of the
  // band's rows, into out[1 ... 13].
  void Measure(const std::vector<const uint8_t*>& rows, int x, float* out) {
    float homogeneity = 0, contrast = 0, dissimilarity = 0, inverse = 0, sum = 0, squares = 0, products = 0;
    for (const Offset& o : offsets_) {
      // The bounds keep both pixels of a pair inside the filter. With fw = 5 and dx = -1 the first
      // pixel runs over columns 1 to 4 and its partner over 0 to 3.
      const int r0 = std::max(0, -o.dy), r1 = std::min(fh_, fh_ - o.dy);
      const int c0 = std::max(0, -o.dx), c1 = std::min(fw_, fw_ - o.dx);
      for (int r = r0; r < r1; ++r) {
        const uint8_t* a = rows[r] + x;
        const uint8_t* b = rows[r + o.dy] + x + o.dx;
        for (int c = c0; c < c1; ++c) {
          const int g1 = a[c], g2 = b[c], d = g1 - g2, ad = std::abs(d);
          homogeneity += 1.0f / (1 + d * d);
          contrast += static_cast<float>(d * d);
          dissimilarity += static_cast<float>(ad);
          inverse += 1.0f / (1 + ad);
          sum += static_cast<float>(g1 + g2);
          squares += static_cast<float>(g1 * g1 + g2 * g2);
          products += static_cast<float>(g1 * g2);
          // Each pair is entered in both orders, which makes the matrix symmetric and its total
          // twice the pair count; that is why Moments gets n2 for the matrix but n for the
          // differences.
          if (matrix_) {
            Touch(g1 * levels_ + g2);
            Touch(g2 * levels_ + g1);
          }
          if (vector_) {
            if (differences_[ad]++ == 0) touchedDifferences_.push_back(ad);
          }
        }
      }
    }
    const float n = static_cast<float>(pairs_), n2 = 2 * n;
    out[TEX_HOMOGENEITY] = homogeneity / n;
    // The mean square and mean size of the differences are the same whether summed over pairs or
    // over a difference histogram, so these GLDV measures need no table.
    out[TEX_CONTRAST] = out[TEX_GLDV_CONTRAST] = contrast / n;
    out[TEX_DISSIMILARITY] = out[TEX_GLDV_MEAN] = dissimilarity / n;
    out[TEX_INVERSE_DIFFERENCE] = inverse / n;
    // Mean and variance are taken over both members of the pairs. A single pair (1, 3) gives mean
    // 4 / 2 = 2, variance 10 / 2 - 4 = 1 and correlation (3 - 4) / 1 = -1.
    const float mean = sum / n2, variance = squares / n2 - mean * mean;
    out[TEX_MEAN] = mean;
    // Rounding in the float sums can leave a tiny negative variance, which would make the square
    // root NaN.
    out[TEX_STDDEV] = std::sqrt(std::max(0.0f, variance));
    // A window of one grey level has no variance; it gets correlation 0 instead of a division by
    // zero.
    out[TEX_CORRELATION] = std::fabs(variance) < 1e-8f ? 0.0f : (products / n - mean * mean) / variance;
    Moments(cells_, touched_, n2, &out[TEX_ASM], &out[TEX_ENTROPY]);
    Moments(differences_, touchedDifferences_, n, &out[TEX_GLDV_ASM], &out[TEX_GLDV_ENTROPY]);
  }

 private:
  // The angular second moment and entropy of the touched counts as
  // fractions of the total; the counts are cleared for the next window.
  static void Moments(std::vector<int32_t>& counts, std::vector<int>& touched, float total, float* moment,
                      float* entropy) {
    *moment = *entropy = 0;
    // Visiting just the touched entries avoids a scan of levels x levels cells per window, 65536
    // of them at 256 levels. Two cells holding half the total each give moment 0.5 and entropy ln
    // 2, about 0.693.
    for (int k : touched) {
      const float p = counts[k] / total;
      *moment += p * p;
      *entropy -= p * std::log(p);
      counts[k] = 0;
    }
    touched.clear();
  }

  // A cell is listed on its first count only. Listed twice, it would be met again in Moments after
  // its count was cleared, and 0 * log(0) would turn the entropy into NaN.
  void Touch(int cell) {
    if (cells_[cell]++ == 0) touched_.push_back(cell);
  }

  int levels_, fw_, fh_;
  std::vector<Offset> offsets_;
  bool matrix_, vector_;
  int64_t pairs_ = 0;
  std::vector<int32_t> cells_, differences_;
  // Indices of the nonzero entries of cells_ and differences_; between calls of Measure both lists
  // are empty and both tables are zero.
  std::vector<int> touched_, touchedDifferences_;
};

void CheckRequest(const TextureParms_t& p) {
  // Has to come first, because the loop below reads through measures.
  if (!p.inputChannel || !p.outputChannels || !p.measures) IMPErrChar(11, IMP_ERROR, "parms", "(null)");
  if (p.measureCount < 1) IMPErrInt(11, IMP_ERROR, "measureCount", p.measureCount, -1);
  for (int m = 0; m < p.measureCount; ++m)
    if (p.measures[m] < 1 || p.measures[m] > TEX_MEASURES) IMPErrInt(11, IMP_ERROR, "measures", p.measures[m], m);
  if (p.greyLevels < 2 || p.greyLevels > 256) IMPErrInt(11, IMP_ERROR, "greyLevels", p.greyLevels, -1);
  // An odd size gives the filter a centre pixel. As the filter may not exceed the window, this
  // also rejects a width below 1.
  if (p.filterWidth < 1 || p.filterWidth % 2 == 0 || p.filterWidth > p.width)
    IMPErrInt(11, IMP_ERROR, "filterWidth", p.filterWidth, -1);
  if (p.filterHeight < 1 || p.filterHeight % 2 == 0 || p.filterHeight > p.height)
    IMPErrInt(11, IMP_ERROR, "filterHeight", p.filterHeight, -1);
  struct {
    FILE* fp;
    int x, y;
  } windows[] = {{p.inputFile, p.inputXOffset, p.inputYOffset}, {p.outputFile, p.outputXOffset, p.outputYOffset}};
  for (const auto& w : windows) {
    int pixels = 0, lines = 0;
    GDBSizeInfo(w.fp, &pixels, &lines, nullptr);
    // The sum is formed in 64 bits so that a large offset cannot overflow and slip under the
    // limit.
    if (w.x < 0 || static_cast<int64_t>(w.x) + p.width > pixels) IMPErrInt(11, IMP_ERROR, "width", p.width, -1);
    if (w.y < 0 || static_cast<int64_t>(w.y) + p.height > lines) IMPErrInt(11, IMP_ERROR, "height", p.height, -1);
  }
}

}  // namespace

void TextureQuantise(FILE* fp, int channel, const ChannelWindow& w, int levels, uint8_t* out) {
  std::vector<double> table(static_cast<size_t>(levels) + 1);
  ScalingTable(fp, channel, &w, levels, 1, table.data());
  std::vector<float> line(w.width);
  for (int y = 0; y < w.height; ++y) {
    GDBRealChanIO(fp, 0, w.xOffset, w.yOffset + y, w.width, 1, line.data(), w.width, 1, 1, &channel);
    // A byte is enough for a level, since CheckRequest allows at most 256 levels, 0 to 255.
    for (int x = 0; x < w.width; ++x)
      out[static_cast<size_t>(y) * w.width + x] = static_cast<uint8_t>(ScalingLookup(levels, table.data(), line[x]));
  }
}

int TextureMeasures(TextureParms_t* p, IMPProgressFunc progress, void* data) {
  if (!p || p->measureCount > TEX_MEASURES) return 0;
  if (!progress) progress = IMPDummyProgress;
  return IMPTrapValue(0, [&] {
    CheckRequest(*p);
    const int width = p->width, height = p->height, fw = p->filterWidth, fh = p->filterHeight;
    const int hw = (fw - 1) / 2, hh = (fh - 1) / 2, count = p->measureCount;
    const bool invariant = p->directionInvariant != 0;
    // In the direction-invariant case spatialY is ignored and the sign of spatialX is dropped: -3
    // gives distance 3, and 0 gives 1.
    const int d = invariant ? std::max(1, std::abs(p->spatialX)) : 0;
    // Four directions cover eight, because swapping the two pixels of a pair changes none of the
    // measures.
    const std::vector<Offset> offsets = invariant ? std::vector<Offset>{{d, 0}, {d, d}, {0, d}, {-d, d}}
                                                  : std::vector<Offset>{{p->spatialX, p->spatialY}};
    // The tables are kept only when a second moment or entropy is requested; the other measures
    // come from running sums.
    bool matrix = false, vector = false;
    for (int m = 0; m < count; ++m) {
      matrix = matrix || p->measures[m] == TEX_ASM || p->measures[m] == TEX_ENTROPY;
      vector = vector || p->measures[m] == TEX_GLDV_ASM || p->measures[m] == TEX_GLDV_ENTROPY;
    }
    PairCounter counter(p->greyLevels, fw, fh, offsets, matrix, vector);
    if (counter.Pairs() <= 0) IMPErrInt(11, IMP_ERROR, "spatialX", p->spatialX, -1);

    // The whole window is quantised at once: a byte per pixel.
    std::vector<uint8_t> levels(static_cast<size_t>(width) * height);
    // Quantising is finished before the first output line is written, so output going to the input
    // channel cannot alter later windows.
    TextureQuantise(p->inputFile, *p->inputChannel, ChannelWindow{p->inputXOffset, p->inputYOffset, width, height},
                    p->greyLevels, levels.data());
    progress(-1.0, nullptr, data);
    std::vector<float> out(static_cast<size_t>(width) * count), line(width);
    std::vector<const uint8_t*> rows(fh);
    float values[TEX_MEASURES + 1];
    int written = 0;
    // Writes the buffered line to one output line in each channel, separating the values that lie
    // interleaved by pixel. It returns false when the progress function asks to stop; lines
    // written before that stay in the file.
    auto write = [&](int outputLine) {
      if (!progress(static_cast<double>(written) / height, "Texture Measures", data)) return false;
      for (int m = 0; m < count; ++m) {
        for (int x = 0; x < width; ++x) line[x] = out[static_cast<size_t>(x) * count + m];
        GDBRealChanIO(p->outputFile, 1, p->outputXOffset, p->outputYOffset + outputLine, width, 1, line.data(), width,
                      1, 1, &p->outputChannels[m]);
      }
      ++written;
      return true;
    };
    // y is the filter's centre row and stays where the filter fits: 2 to 7 for height 10 and
    // filter height 5.
    for (int y = hh; y <= height - hh - 1; ++y) {
      for (int r = 0; r < fh; ++r) rows[r] = levels.data() + static_cast<size_t>(y - hh + r) * width;
      for (int x = 0; x + fw <= width; ++x) {
        counter.Measure(rows, x, values);
        for (int m = 0; m < count; ++m) out[static_cast<size_t>(x + hw) * count + m] = values[p->measures[m]];
      }
      // Columns too close to the edge for a full filter repeat the nearest computed one. With
      // width 10 and hw = 2, columns 0 and 1 copy column 2, and columns 8 and 9 copy column 7.
      for (int x = 0; x < hw; ++x)
        for (int m = 0; m < count; ++m) {
          out[static_cast<size_t>(x) * count + m] = out[static_cast<size_t>(hw) * count + m];
          out[static_cast<size_t>(width - 1 - x) * count + m] = out[static_cast<size_t>(width - hw - 1) * count + m];
        }
      const int first = y == hh ? 0 : y, last = y == height - hh - 1 ? height - 1 : y;
      for (int o = first; o <= last; ++o)
        if (!write(o)) return 0;
    }
    // Descriptions follow the last line, so a stopped run leaves them as they were.
    for (int m = 0; m < count; ++m) {
      const char* name = kNames[p->measures[m]];
      char text[GDB_DESCRIPTION_SIZE];
      if (invariant)
        std::snprintf(text, sizeof text, "%s, FLSZ=%dx%d, SPATIAL=%d (Dir.Inv.)", name, fw, fh, d);
      else
        std::snprintf(text, sizeof text, "%s, FLSZ=%dx%d, SPATIAL=%d,%d", name, fw, fh, p->spatialX, p->spatialY);
      GDBChanDescIO(p->outputFile, 1, p->outputChannels[m], text);
    }
    progress(1.0, nullptr, data);
    return 1;
  });
}
