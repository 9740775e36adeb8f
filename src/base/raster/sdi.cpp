// Spatial data integration: the unique-condition overlay with its class
// counts and cross-validated layer scores, the nine estimation operators
// and the output layer of ranked conditions.
#include "base/raster/sdi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/progress.h"
#include "base/low/utilities.h"
#include "base/omxrst/rasterlabel.h"
#include "base/proj/lsqsolve.h"

namespace {

// Number of hash chains. More conditions than this only make the chains longer.
const int kBuckets = 1024;

// The unique conditions met so far, numbered in order of first appearance.
struct UniconTable {
  // Must be set before the first Find, since it is also the stride through the classes array.
  int layers;
  std::vector<int> heads = std::vector<int>(kBuckets, -1);
  // For each condition, the next one in the same chain, or -1 at the end. It grows in step with
  // the arrays below, so one number indexes them all.
  std::vector<int> next;
  std::vector<uint8_t> classes;  // condition after condition
  // Pixels of each condition: in the whole window, inside the study area, and inside both study
  // and training masks. Find starts them at 0 and Group does the counting.
  std::vector<int32_t> a, su, tu;

  static int Bucket(const uint8_t* v, int n) {
    int32_t h = -1;
    for (int i = 0; i < n; ++i) {
      // A multiplicative generator modulo 2147483647, split into quotient and remainder so that no
      // step leaves 32 bits. The correction below keeps h positive, so the final remainder is a
      // valid index. A single layer of class 5 gives -16807 + 5 = -16802, corrected to 2147466845,
      // which is bucket 605.
      h = 16807 * (h % 127773) - 2836 * (h / 127773) + v[i];
      if (h <= 0) h += 2147483647;
    }
    return h % kBuckets;
  }

  // Returns the number of this class combination, adding it with zero counts if it is new.
  // Different combinations can share a bucket, so the bytes of all layers are compared before a
  // match is accepted.
  int Find(const uint8_t* v) {
    const int bucket = Bucket(v, layers);
    for (int e = heads[bucket]; e >= 0; e = next[e])
      if (std::memcmp(&classes[static_cast<size_t>(e) * layers], v, layers) == 0) return e;
    const int number = static_cast<int>(a.size());
    // Labels are stored in 16 bits, so 65535 is the last number that fits, 65536 conditions in
    // all.
    if (number > 65535) {
      IMPError(0, IMP_ERROR, "%s",
               NLSLookup("@UNICONLabelOverflow:UNICON label overflow.\nMust be too many classes in some data "
                         "layers.\n"));
    }
    classes.insert(classes.end(), v, v + layers);
    // The new condition goes to the front of its chain: it links to the old head before it
    // replaces it.
    next.push_back(heads[bucket]);
    heads[bucket] = number;
    a.push_back(0);
    su.push_back(0);
    tu.push_back(0);
    return number;
  }
};

// Moves a result into C memory that outlives the vectors and belongs to the info structure. An
// empty vector still asks for one element, so it does not depend on what a request for zero bytes
// returns.
template <class T>
T* HeapCopy(const std::vector<T>& values) {
  T* out = static_cast<T*>(std::calloc(values.size() ? values.size() : 1, sizeof(T)));
  if (!values.empty()) std::memcpy(out, values.data(), values.size() * sizeof(T));
  return out;
}

// The union of several bitmaps over the window, one bit per pixel with no padding between lines:
// 10 x 3 pixels take 30 bits, rounded up to 4 bytes.
std::vector<uint8_t> MaskOf(FILE* fp, const int* segments, int count, const SDIGroupParams* p) {
  const size_t bytes = (static_cast<size_t>(p->width) * p->height + 7) / 8;
  std::vector<uint8_t> mask(bytes, 0), one(bytes);
  for (int i = 0; i < count; ++i) {
    // Cleared before each read so that no bit of the previous bitmap can carry over into this one.
    std::fill(one.begin(), one.end(), 0);
    GDBBitmapIO(fp, 0, segments[i], p->xOffset, p->yOffset, p->width, p->height, one.data(), p->width, p->height);
    for (size_t b = 0; b < bytes; ++b) mask[b] |= one[b];
  }
  return mask;
}

// The highest bit of a byte is the first pixel: index 10 is byte 1, mask 0x20.
bool Bit(const std::vector<uint8_t>& mask, size_t index) { return mask[index >> 3] & (0x80 >> (index & 7)); }

// The cross-validated score of one layer over the four training folds.
float LayerScore(const SDIInfo* info, int layer, const std::vector<int64_t>& foldCounts,
                 const std::vector<int64_t>& foldTotals) {
  struct Entry {
    double ratio, fold, area;
  };
  double score = 0;
  for (int f = 1; f <= 4; ++f) {
    // An empty fold has nothing to predict and would add 0.
    if (foldTotals[f] == 0) continue;
    std::vector<Entry> list;
    for (int c = 0; c < 256; ++c) {
      const int k = layer * 256 + c;
      // Classes that do not occur are left out, which also keeps the ratio from dividing by 0.
      if (info->histogram[k] <= 0) continue;
      const double fold = static_cast<double>(foldCounts[static_cast<size_t>(k) * 5 + f]);
      // Classes are ranked by the density of the training pixels outside this fold, so the fold's
      // own pixels do not influence the order they are tested against.
      list.push_back({(info->bothMasksHistogram[k] - fold) / info->histogram[k], fold,
                      static_cast<double>(info->histogram[k]) / info->pixelCount});
    }
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j)
        if (list[j].ratio < list[i].ratio) std::swap(list[i], list[j]);
    double before = 0;
    for (const Entry& e : list) {
      // Each held-out pixel scores the share of the area ranked below its class plus half of its
      // own class. With two classes of half the area each and 10 held-out pixels all in the denser
      // one, this adds (0.5 + 0.25) * 10 = 7.5, which is 0.75 per pixel. Pixels spread evenly over
      // the area would give 0.5.
      score += (before + e.area / 2) * e.fold;
      before += e.area;
    }
  }
  return static_cast<float>(score / info->bothMasksPixels);
}

void Group(const SDIGroupParams* p, SDIInfo* info) {
  const int layers = p->layerCount;
  // Releases the results of an earlier run. These fields are read before anything is written, so
  // the structure must be zeroed before its first use.
  if (info->holdsData || info->labels) FreeSDIInfo(info);
  for (int k = 0; k < layers; ++k)
    if (GDBChanType(p->layerFile, p->layerChannels[k]) != GDB_CHAN_8U)
      IMPError(0, IMP_WARNING, NLSLookup("@_CHAN_WillBeTruncated:Channel %d will be truncated to 8 bits.\n"),
               p->layerChannels[k]);
  const int w = p->width, h = p->height;
  const size_t pixels = static_cast<size_t>(w) * h;
  const std::vector<uint8_t> training = MaskOf(p->bitmapFile, p->trainingBitmaps, p->trainingCount, p);
  // Without study bitmaps the whole window is the study area, and no mask is built.
  const bool wholeStudy = p->studyCount <= 0;
  const std::vector<uint8_t> study =
      wholeStudy ? std::vector<uint8_t>() : MaskOf(p->bitmapFile, p->studyBitmaps, p->studyCount, p);
  std::vector<uint8_t> folds(pixels);
  // Training pixels are marked 255 and the labelling then replaces the marks by fold numbers.
  // Those index rows of 5 counters below, so they must stay within 0 to 4.
  for (size_t i = 0; i < pixels; ++i) folds[i] = Bit(training, i) ? 255 : 0;
  LabelRegion(w, h, folds.data(), 4, 0);

  std::vector<int32_t> counts(static_cast<size_t>(layers) * 256), studyCounts(counts.size()),
      trainingCounts(counts.size());
  std::vector<int64_t> foldCounts(counts.size() * 5), foldTotals(5);
  std::vector<uint16_t> labels(pixels);
  UniconTable table;
  table.layers = layers;
  int64_t s = 0, t = 0;
  // One image line of all the layers, layer after layer, so the value of layer k at x is at k * w
  // + x.
  std::vector<int32_t> row(static_cast<size_t>(w) * layers);
  std::vector<uint8_t> vector(layers);
  IMPCumulativeCounter(0);
  for (int y = 0; y < h; ++y) {
    for (int k = 0; k < layers; ++k)
      GDBIntChanIO(p->layerFile, 0, p->xOffset, p->yOffset + y, w, 1, row.data() + static_cast<size_t>(k) * w, w, 1, 1,
                   &p->layerChannels[k]);
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const bool inStudy = wholeStudy || Bit(study, i);
      // Training pixels outside the study area are not counted as training, so no training count
      // exceeds its study count, and the prior T / S stays at or below 1.
      const bool inTraining = inStudy && Bit(training, i);
      const int fold = folds[i];
      for (int k = 0; k < layers; ++k) {
        // Keeps the low 8 bits: a value of 300 counts as class 44.
        const uint8_t c = static_cast<uint8_t>(row[static_cast<size_t>(k) * w + x] & 0xff);
        vector[k] = c;
        const size_t index = static_cast<size_t>(k) * 256 + c;
        ++counts[index];
        if (inStudy) ++studyCounts[index];
        if (inTraining) {
          ++trainingCounts[index];
          ++foldCounts[index * 5 + fold];
        }
      }
      if (inStudy) ++s;
      if (inTraining) {
        ++t;
        ++foldTotals[fold];
      }
      // Pixels outside the study area get a condition too, since the output layer covers the whole
      // window.
      const int number = table.Find(vector.data());
      ++table.a[number];
      if (inStudy) ++table.su[number];
      if (inTraining) ++table.tu[number];
      labels[i] = static_cast<uint16_t>(number);
    }
    IMPCumulativeCounter(static_cast<double>(y + 1) / h);
  }
  const int u = static_cast<int>(table.a.size());
  info->columns = w;
  info->rows = h;
  info->labels = HeapCopy(labels);
  info->pixelCount = static_cast<int32_t>(pixels);
  info->secondMaskPixels = static_cast<int32_t>(s);
  info->bothMasksPixels = static_cast<int32_t>(t);
  info->layerCount = layers;
  info->histogram = HeapCopy(counts);
  info->secondMaskHistogram = HeapCopy(studyCounts);
  info->bothMasksHistogram = HeapCopy(trainingCounts);
  info->labelCount = u;
  info->labelPixels = HeapCopy(table.a);
  info->labelSecondMaskPixels = HeapCopy(table.su);
  info->labelBothMasksPixels = HeapCopy(table.tu);
  info->labelClasses = HeapCopy(table.classes);
  // Estimates and outputs start at 0 and are filled by SDIEstAlgo, which can run repeatedly on the
  // same grouping.
  info->labelEstimates = HeapCopy(std::vector<float>(u));
  info->labelOutputs = HeapCopy(std::vector<int16_t>(u));
  info->layerScores = HeapCopy(std::vector<float>(layers));
  // Scored only now because LayerScore reads the histograms from the info structure, and only with
  // training pixels because it divides by their number.
  if (t > 0)
    for (int k = 0; k < layers; ++k) info->layerScores[k] = LayerScore(info, k, foldCounts, foldTotals);
  info->holdsData = 1;
  IMPCumulativeCounter(1);
}

// Pjc of the class of layer j in condition u.
double LayerProbability(const SDIInfo* info, int u, int j, double p0) {
  const int k = j * 256 + info->labelClasses[static_cast<size_t>(u) * info->layerCount + j];
  // Pixels of the class outside the study area are assumed to hold the prior share p0. With 100
  // pixels, 40 of them in the study area, 8 training pixels and p0 = 0.1 this is (0.1 * 60 + 8) /
  // 100 = 0.14. The divisor is not 0, because a class found in a condition has at least one pixel.
  return (p0 * (info->histogram[k] - info->secondMaskHistogram[k]) + info->bothMasksHistogram[k]) / info->histogram[k];
}

// Maps a probability to a factor that is 0 at the prior, -1 at probability 0 and 1 at probability
// 1. With p0 = 0.1, 0.2 gives 0.5 / 0.9 = 0.556 and 0.05 gives -0.5 / 0.95 = -0.526.
double CertaintyFactor(double pjc, double p0) {
  if (pjc > p0) return ((pjc - p0) / pjc) / (1 - p0);
  return ((pjc - p0) / p0) / (1 - pjc);
}

double CombineFactors(double d, double x) {
  if (d == 0) return x;
  // Factors of one sign strengthen each other without passing 1 or -1: 0.5 and 0.5 give 0.75, and
  // the negative pair gives -0.75.
  if (d * x >= 0) return d + x - d * std::fabs(x);
  // Factors of opposite sign partly cancel: 0.6 and -0.2 give 0.4 / 0.8 = 0.5. Full certainty on
  // both sides would be 0 / 0 and counts as 0.
  const double m = std::fmin(std::fabs(d), std::fabs(x));
  return m >= 1 ? 0 : (d + x) / (1 - m);
}

// The weighted regression of the direct estimates on the layers' Pjc;
// false for a singular system.
bool Regression(SDIInfo* info, double p0) {
  // One unknown per layer plus a constant term, kept in last place.
  const int l = info->layerCount, n = l + 1, u = info->labelCount;
  std::vector<double> m(static_cast<size_t>(n) * n, 0), rhs(n, 0), x(n);
  for (int c = 0; c < u; ++c) {
    // Weighting by area makes the fit over conditions equal to a fit over the single pixels.
    const double weight = info->labelPixels[c];
    const double response =
        (p0 * (info->labelPixels[c] - info->labelSecondMaskPixels[c]) + info->labelBothMasksPixels[c]) /
        info->labelPixels[c];
    for (int j = 0; j < l; ++j) x[j] = LayerProbability(info, c, j, p0);
    x[l] = 1;
    for (int r = 0; r < n; ++r) {
      rhs[r] += weight * x[r] * response;
      // Only the upper triangle is summed, and the loop below mirrors it. A layer with a single
      // class has the same probability everywhere, a multiple of the constant column, which makes
      // the system singular.
      for (int q = r; q < n; ++q) m[static_cast<size_t>(r) * n + q] += weight * x[r] * x[q];
    }
  }
  for (int r = 0; r < n; ++r)
    for (int q = 0; q < r; ++q) m[static_cast<size_t>(r) * n + q] = m[static_cast<size_t>(q) * n + r];
  std::vector<int> pivots(n);
  int size = n, status = 0;
  ddcompc(&size, m.data(), pivots.data(), &status);
  if (status != 0) return false;
  // The solution replaces the right-hand side, so from here rhs holds the coefficients, with the
  // constant at rhs[l].
  dsolvc(n, m.data(), pivots.data(), rhs.data());
  for (int c = 0; c < u; ++c) {
    double e = rhs[l];
    for (int j = 0; j < l; ++j) e += rhs[j] * LayerProbability(info, c, j, p0);
    info->labelEstimates[c] = static_cast<float>(e);
  }
  return true;
}

// Needs both mask counts above 0, which SDIEstAlgo checks, since the prior is their quotient and
// is itself a divisor below.
void Estimate(SDIInfo* info, int op, float gamma) {
  const int u = info->labelCount, l = info->layerCount;
  const double n = info->pixelCount;
  const double p0 = static_cast<double>(info->bothMasksPixels) / info->secondMaskPixels;
  std::vector<double> mu(l);
  for (int c = 0; c < u; ++c) {
    for (int j = 0; j < l; ++j) mu[j] = LayerProbability(info, c, j, p0);
    const double a = info->labelPixels[c];
    double e = 0;
    switch (op) {
      case 0:
        e = CertaintyFactor(mu[0], p0);
        for (int j = 1; j < l; ++j) e = CombineFactors(e, CertaintyFactor(mu[j], p0));
        break;
      case 1:
        e = (p0 * (a - info->labelSecondMaskPixels[c]) + info->labelBothMasksPixels[c]) / a;
        break;
      case 2:
        // The prior over the condition's area share, then one factor per layer, treating the
        // layers as independent. With p0 = 0.1, one layer, and class and condition both 200 of
        // 1000 pixels at probability 0.3, this is 0.5 * 0.6 = 0.3, the layer's own value.
        e = p0 / (a / n);
        for (int j = 0; j < l; ++j) e *= mu[j] * info->histogram[j * 256 + info->labelClasses[c * l + j]] / (p0 * n);
        break;
      case 4:
      case 5: {
        double sum = 0, pairs = 0, product = 1;
        for (int j = 0; j < l; ++j) {
          sum += mu[j];
          product *= mu[j];
          for (int k = j + 1; k < l; ++k) pairs += mu[j] * mu[k];
        }
        e = sum - pairs;
        // Gamma moves between the product at 0 and the sum term at 1. Layers of 0.3 and 0.5 have
        // sum term 0.65 and product 0.15, so gamma 0.5 gives 0.312. A product of 0 is answered
        // directly because it would be a divisor.
        if (op == 4) e = product == 0 ? 0 : product * std::pow(e / product, gamma);
        break;
      }
      case 6:
        for (double v : mu) e += v / l;
        break;
      case 7:
        e = 0;
        for (double v : mu) e = std::fmax(e, v);
        break;
      case 8:
        // Starts above any probability, so the first layer replaces it.
        e = 100;
        for (double v : mu) e = std::fmin(e, v);
        break;
    }
    info->labelEstimates[c] = static_cast<float>(e);
  }
  // Regression needs all conditions at once, so it has no case in the switch: the loop stored
  // zeros for it, and they are overwritten here.
  if (op == 3 && !Regression(info, p0)) {
    IMPError(0, IMP_WARNING, "%s", NLSLookup("@RegressionEstiFailed:Regression estimation failed. Singular system.\n"));
    for (int c = 0; c < u; ++c) info->labelEstimates[c] = 0;
  }
}

}  // namespace

// The text for operator 4 is a format with a place for gamma, not a finished name; SDIEstimation
// prints that one itself. The strings are static and must not be freed.
const char* SDIOperatorName(int op) {
  static const char* const kNames[9] = {"Certainty Factors",
                                        "Prob. Direct Estimation",
                                        "Prob. Bayesian Estimation",
                                        "Prob. Regression Estimation",
                                        "Fuzzy Logic Gamma (%.3f)",
                                        "Fuzzy Logic Sum Operator",
                                        "Fuzzy Logic Average Operator",
                                        "Fuzzy Logic Maximum Operator",
                                        "Fuzzy Logic Minimum Operator"};
  return op >= 0 && op <= 8 ? kNames[op] : "Unknown Operator";
}

// Returns the number of training pixels inside the study area. 0 means either that there are none
// or that an error was trapped.
int SDIGroupLayers(const SDIGroupParams* params, SDIInfo* info) {
  int t = 0;
  if (!IMPTrap([&] {
        Group(params, info);
        t = info->bothMasksPixels;
      }))
    return 0;
  return t;
}

// Works on a grouped info structure. Even when the estimates are all set to 0 the ranking still
// runs, so the outputs are defined in each case.
void SDIEstAlgo(SDIInfo* info, int op, float gamma) {
  const int u = info->labelCount;
  if (op < 0 || op > 8) {
    IMPError(0, IMP_WARNING, NLSLookup("@SDIUnknownOperator_NUM_:Unknown Operator %d: every estimate is 0.\n"), op);
    for (int c = 0; c < u; ++c) info->labelEstimates[c] = 0;
  } else if (info->bothMasksPixels == 0 || info->secondMaskPixels == 0) {
    // The prior T / S and every estimate built on it need both counts.
    IMPError(0, IMP_WARNING, "%s",
             NLSLookup("@SDINoTrainingOrStudyPixels:No training pixels or no study area: every estimate is 0.\n"));
    for (int c = 0; c < u; ++c) info->labelEstimates[c] = 0;
  } else {
    Estimate(info, op, gamma);
  }
  std::vector<int> order(u);
  for (int i = 0; i < u; ++i) order[i] = i;
  // Shell sort of the condition numbers by rising estimate; the estimates themselves stay in
  // place. When they are all equal nothing is swapped and the conditions keep their numbering
  // order.
  for (int gap = u / 2; gap > 0; gap /= 2)
    for (int i = gap; i < u; ++i)
      for (int j = i; j >= gap && info->labelEstimates[order[j - gap]] > info->labelEstimates[order[j]]; j -= gap)
        std::swap(order[j], order[j - gap]);
  double cum = 0;
  for (int i = 0; i < u; ++i) {
    const int c = order[i];
    const double a = info->labelPixels[c];
    // The mean zero-based rank of the condition's pixels, scaled to 0 to 255. With 1000 pixels,
    // 900 ranked below and 100 here, the mean is 50.5 + 900 - 1 = 949.5, which gives 243. The
    // highest possible rank is one less than the pixel count, so 256 is not reached.
    info->labelOutputs[c] = static_cast<int16_t>(((a + 1) * 0.5 + cum - 1) / info->pixelCount * 256);
    cum += a;
  }
}

void SDIEstimation(const SDIEstimationParams* p, SDIInfo* info) {
  IMPTrap([&] {
    IMPCumulativeCounter(0);
    SDIEstAlgo(info, p->op, p->gamma);
    IMPCumulativeCounter(0.1);
    // Checked before the first write, because the label lookup below uses the output width as its
    // stride through the labels.
    if (p->width != info->columns || p->height != info->rows)
      IMPError(0, IMP_ERROR, "%s",
               NLSLookup("@OutputImageSizeNotMatchUNICONsize:Output image size does not match Unicon image size\n"));
    std::vector<int32_t> row(p->width);
    for (int y = 0; y < p->height; ++y) {
      for (int x = 0; x < p->width; ++x) {
        const int label = info->labels[static_cast<size_t>(y) * p->width + x];
        // Keeps a label without a condition from reading past the end of the outputs. Lines
        // written before the error remain in the file.
        if (label >= info->labelCount)
          IMPError(0, IMP_ERROR, "%s", NLSLookup("@IncorrectValueInUNICONImage:Incorrect value in UNICON image.\n"));
        row[x] = info->labelOutputs[label];
      }
      GDBIntChanIO(p->outputFile, 1, p->xOffset, p->yOffset + y, p->width, 1, row.data(), p->width, 1, 1,
                   &p->outputChannel);
      IMPCumulativeCounter(0.1 + 0.9 * (y + 1) / p->height);
    }
    char text[128];
    if (p->op == 4)
      std::snprintf(text, sizeof text, "Fuzzy Logic Gamma (%.3f)", static_cast<double>(p->gamma));
    else
      std::snprintf(text, sizeof text, "%s", SDIOperatorName(p->op));
    GDBChanDescIO(p->outputFile, 1, p->outputChannel, text);
    IMPCumulativeCounter(1);
  });
}
