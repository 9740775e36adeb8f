// The classification kernels: the per-run box and likelihood tables, the shared line loop with its pixel filter and
// counters, the minimum distance, parallelepiped, maximum likelihood and tie kernels, and the dispatcher.
#include "base/raster/sigclassify.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// A kernel's answer for one pixel: the code to write and the counter it
// adds to (none for the null class, background for a pixel left out).
struct Decision {
  int32_t code;
  int index;
};
constexpr int kNoClass = -1;
constexpr int kBackground = -2;

// The per-run tables of the kernels: box bounds of every class and, for
// the likelihood methods, g0 and the limit of every class.
class Tables {
 public:
  // The record pointers are borrowed, so the signatures must outlive the tables. With `terms`
  // false, g0_ and limit_ stay empty, and neither Discriminant nor Likely may be called.
  Tables(const SigClassifyOptions& o, bool likelihoodBoxes, bool terms)
      : n_(o.channelCount), k_(o.signatureCount), sigs_(o.signatures) {
    low_.resize(static_cast<size_t>(k_) * n_);
    high_.resize(low_.size());
    for (int i = 0; i < k_; ++i) {
      const SigRecord& s = *sigs_[i];
      for (int c = 0; c < n_; ++c) {
        const double below = likelihoodBoxes ? s.Threshold : s.LowerPP[c];
        const double above = likelihoodBoxes ? s.Threshold : s.UpperPP[c];
        // The extra 0.5 on each side keeps a class of zero deviation from having an empty box.
        // Mean 100, deviation 4 and multiplier 2 give 91.5 to 108.5.
        low_[i * n_ + c] = s.Mean[c] - (below * s.StdDev[c] + 0.5);
        high_[i * n_ + c] = s.Mean[c] + above * s.StdDev[c] + 0.5;
      }
    }
    if (!terms) return;
    double biasSum = 0;
    // Only the ratios of the biases matter, since each is divided by this sum.
    for (int i = 0; i < k_; ++i) biasSum += sigs_[i]->Bias;
    g0_.resize(k_);
    limit_.resize(k_);
    for (int i = 0; i < k_; ++i) {
      const SigRecord& s = *sigs_[i];
      // Smaller is better: a larger share of the bias lowers g0. With equal determinants and
      // biases 1 and 3, the shares 0.25 and 0.75 add about 2.77 and 0.58.
      g0_[i] = std::log(s.Determinant) - 2.0 * std::log(s.Bias / biasSum);
      // Comparing g with this limit amounts to comparing the squared length of U d with Threshold
      // squared, because g0 is on both sides.
      limit_[i] = s.Threshold * s.Threshold + g0_[i];
      if (limit_[i] > largest_) largest_ = limit_[i];
    }
  }

  bool Inside(int i, const float* x) const {
    const double* lo = &low_[static_cast<size_t>(i) * n_];
    const double* hi = &high_[static_cast<size_t>(i) * n_];
    for (int c = 0; c < n_; ++c)
      if (x[c] < lo[c] || x[c] > hi[c]) return false;
    return true;
  }

  // g0 plus the squared length of U d, given up (answering a value above
  // `stop`) as soon as the running sum passes `stop`.
  double Discriminant(int i, const float* x, double stop) const {
    const SigRecord& s = *sigs_[i];
    // Fixed size, so the channel count must have passed SigCheckLimits; Guarded runs that check
    // before a kernel builds its tables.
    double d[SIG_MAX_CHANNELS];
    for (int c = 0; c < n_; ++c) d[c] = x[c] - s.Mean[c];
    double sum = g0_[i];
    // The factor is an upper triangle packed by rows. The pointer runs straight through it, which
    // works only while the loops visit c from r upwards.
    const double* u = s.ICovariance;
    for (int r = 0; r < n_; ++r) {
      double t = 0;
      for (int c = r; c < n_; ++c) t += *u++ * d[c];
      sum += t * t;
      // The added squares are never negative, so a partial sum past `stop` cannot come back under
      // it.
      if (sum > stop) return sum;
    }
    return sum;
  }

  // The likelihood choice inside the boxes and limits; kNoClass for none.
  int Likely(const float* x) const {
    double best = largest_;
    int chosen = kNoClass;
    for (int i = 0; i < k_; ++i) {
      if (!Inside(i, x)) continue;
      // The stop value tightens as better classes turn up. With limits 12 and 20, a first class at
      // g = 9 leaves the second a stop of 9, not 20.
      const double stop = limit_[i] < best ? limit_[i] : best;
      const double g = Discriminant(i, x, stop);
      // The first test drops sums that were given up early; the strict second one keeps the
      // earlier class on a tie.
      if (g <= stop && g < best) {
        best = g;
        chosen = i;
      }
    }
    return chosen;
  }

  // A class of determinant near 0 has ln 0 in its terms and would win
  // every comparison, so the unbounded choices pass it by.
  bool Degenerate(int i) const { return std::fabs(sigs_[i]->Determinant) < 1.0e-9; }

  int Count() const { return k_; }
  int Channels() const { return n_; }
  double Largest() const { return largest_; }
  int32_t Code(int i) const { return sigs_[i]->Encoding; }

 private:
  int n_, k_;
  SigRecord** sigs_;
  std::vector<double> low_, high_, g0_, limit_;
  // Low enough for the first ordinary limit to replace it.
  double largest_ = -1.0e38;
};

// The line loop every kernel shares: nearest-neighbour mapping of the
// output window onto the input window, the pixel filter and the counters.
template <class Decide>
int RunKernel(SigClassifyOptions* o, const char* message, Decide&& decide) {
  // Both windows are dereferenced without a test, so a caller that bypasses SigClassify has to
  // supply them.
  const ChannelWindow in = *o->inputWindow, out = *o->outputWindow;
  const int n = o->channelCount;
  IMPProgressFunc progress = o->progress ? o->progress : IMPDummyProgress;
  std::vector<float> line(static_cast<size_t>(in.width) * n);
  std::vector<int32_t> codes(static_cast<size_t>(out.width));
  std::vector<int> column(out.width);
  // The product is taken in 64 bits to avoid overflow, and the quotient stays below in.width. An
  // input 10 wide mapped to an output 4 wide uses columns 0, 2, 5 and 7.
  for (int k = 0; k < out.width; ++k) column[k] = static_cast<int>(static_cast<int64_t>(in.width) * k / out.width);
  int32_t outputChannel = o->outputChannel;
  for (int r = 0; r < out.height; ++r) {
    const int y = out.yOffset + r;
    // Asked before the line is processed, so a stop leaves the earlier output lines written and
    // this one untouched.
    if (!progress(static_cast<double>(r + 1) / out.height, message, o->progressData)) return 0;
    const int inLine = static_cast<int>(static_cast<int64_t>(r) * in.height / out.height) + in.yOffset;
    GDBRealChanIOLow(o->inputFile, 0, in.xOffset, inLine, in.width, 1, line.data(), in.width, 1, n, o->channels);
    // The whole line is written back below, so pixels the filter rejects need their present codes
    // loaded first. Without a filter every entry is assigned and the read is not needed.
    if (o->pixelFilter)
      GDBIntChanIOLow(o->outputFile, 0, out.xOffset, y, out.width, 1, codes.data(), out.width, 1, 1, &outputChannel);
    for (int k = 0; k < out.width; ++k) {
      // The filter receives coordinates in the output channel, not relative to the window.
      if (o->pixelFilter && !o->pixelFilter(out.xOffset + k, y, o->pixelFilterData)) continue;
      const float* x = &line[static_cast<size_t>(column[k]) * n];
      // Background pixels are written as 0 and enter no counter, not even the total.
      if (SigIsBackground(*o, x)) {
        codes[k] = 0;
        continue;
      }
      const Decision d = decide(x);
      codes[k] = d.code;
      // Null-class pixels count here too, so the total can exceed the sum of the class counters.
      ++o->classCounts[SIG_COUNT_TOTAL];
      if (d.index >= 0) ++o->classCounts[d.index];
    }
    GDBIntChanIOLow(o->outputFile, 1, out.xOffset, y, out.width, 1, codes.data(), out.width, 1, 1, &outputChannel);
  }
  return 1;
}

// The boxes that hold the pixel: 0, 1 (its index in *only) or more.
int BoxesHolding(const Tables& t, const float* x, int* only) {
  int count = 0;
  for (int i = 0; i < t.Count(); ++i) {
    if (!t.Inside(i, x)) continue;
    if (count++ == 0) *only = i;
    // Callers distinguish only none, one and several, so the search ends at the second box.
    if (count > 1) break;
  }
  return count;
}

template <class Kernel>
int Guarded(SigClassifyOptions* options, Kernel&& kernel) {
  return IMPTrapValue(0, [&] {
    // Inside the trap, so that a bad request makes the kernel answer 0 like any other error.
    SigCheckLimits(options);
    return kernel();
  });
}

}  // namespace

bool SigIsBackground(const SigClassifyOptions& o, const float* x) {
  if (!o.backgroundValue) return false;
  for (int c = 0; c < o.channelCount; ++c)
    if (x[c] == *o.backgroundValue) return true;
  return false;
}

// The order matters: the counts and the list pointer are checked before the loop that walks the
// list. The windows are not checked here.
void SigCheckLimits(const SigClassifyOptions* o) {
  if (!o) IMPErrChar(11, IMP_ERROR, "options", "(null)");
  if (o->signatureCount < 1 || o->signatureCount > SIG_MAX_CLASSES)
    IMPErrInt(11, IMP_ERROR, "signatureCount", o->signatureCount, -1);
  if (o->channelCount < 1 || o->channelCount > SIG_MAX_CHANNELS)
    IMPErrInt(11, IMP_ERROR, "channelCount", o->channelCount, -1);
  if (!o->channels) IMPErrChar(11, IMP_ERROR, "channels", "(null)");
  if (!o->signatures) IMPErrChar(11, IMP_ERROR, "signatures", "(null)");
  for (int i = 0; i < o->signatureCount; ++i)
    if (!o->signatures[i]) IMPErrInt(11, IMP_ERROR, "signatures", 0, i);
}

int InitSigClassifyOptions(SigClassifyOptions* options) {
  std::memset(options, 0, sizeof *options);
  options->method = 3;
  options->outputChannel = 1;
  options->progress = IMPDummyProgress;
  return 0;
}

// Compares squared distances, which rank like the distances themselves. There is no limit, so
// every pixel that is not filtered out or background gets a class, and a tie goes to the lower
// index.
int CAMinDisClassification(SigClassifyOptions* o) {
  return Guarded(o, [&] {
    const int k = o->signatureCount, n = o->channelCount;
    return RunKernel(o, NLSLookup("@@Classifying"), [&](const float* x) {
      int best = 0;
      double bestDistance = 0;
      for (int i = 0; i < k; ++i) {
        const double* m = o->signatures[i]->Mean;
        double s = 0;
        for (int c = 0; c < n; ++c) s += (x[c] - m[c]) * (x[c] - m[c]);
        if (i == 0 || s < bestDistance) {
          best = i;
          bestDistance = s;
        }
      }
      return Decision{o->signatures[best]->Encoding, best};
    });
  });
}

int CAPPClassification(SigClassifyOptions* o) {
  return Guarded(o, [&] {
    // The boxes use each channel's own LowerPP and UpperPP; no likelihood terms are needed.
    const Tables t(*o, false, false);
    return RunKernel(o, "Classifying", [&](const float* x) {
      int only = 0;
      switch (BoxesHolding(t, x, &only)) {
        case 0:
          return Decision{0, kNoClass};
        case 1:
          return Decision{t.Code(only), only};
        default:
          return Decision{255, 255};
      }
    });
  });
}

int CAFullClassification(SigClassifyOptions* o) {
  return Guarded(o, [&] {
    // Here the boxes are Threshold deviations wide on both sides and serve as a quick rejection
    // before the discriminant is computed.
    const Tables t(*o, true, true);
    return RunKernel(o, "Classifying", [&](const float* x) {
      const int i = t.Likely(x);
      return i < 0 ? Decision{0, kNoClass} : Decision{t.Code(i), i};
    });
  });
}

int CAFullNoNuClassification(SigClassifyOptions* o) {
  return Guarded(o, [&] {
    const Tables t(*o, true, true);
    return RunKernel(o, "Classifying", [&](const float* x) {
      int chosen = t.Likely(x);
      // Only pixels that no class accepted within its box and limit come here. They take the class
      // of smallest discriminant, however far away it is.
      if (chosen < 0) {
        double best = 0;
        for (int i = 0; i < t.Count(); ++i) {
          if (t.Degenerate(i)) continue;
          const double g = t.Discriminant(i, x, HUGE_VAL);
          // The first usable class is taken unconditionally, since `best` has no meaning until
          // then.
          if (chosen < 0 || g < best) {
            chosen = i;
            best = g;
          }
        }
      }
      // The null class remains only when every class is degenerate.
      return chosen < 0 ? Decision{0, kNoClass} : Decision{t.Code(chosen), chosen};
    });
  });
}

int CATiesClassification(SigClassifyOptions* o) {
  return Guarded(o, [&] {
    const Tables t(*o, false, true);
    return RunKernel(o, "Classifying", [&](const float* x) {
      int only = 0;
      // The likelihood is consulted only where boxes overlap; a pixel in a single box takes that
      // class whatever its discriminant.
      const int boxes = BoxesHolding(t, x, &only);
      if (boxes == 0) return Decision{0, kNoClass};
      if (boxes == 1) return Decision{t.Code(only), only};
      double best = t.Largest();
      int chosen = kNoClass;
      for (int i = 0; i < t.Count(); ++i) {
        if (t.Degenerate(i)) continue;
        const double g = t.Discriminant(i, x, HUGE_VAL);
        if (i == 0 || g < best) {
          best = g;
          chosen = i;
        }
      }
      // An overlap nothing resolves stays an overlap.
      return chosen < 0 ? Decision{255, 255} : Decision{t.Code(chosen), chosen};
    });
  });
}

int SigClassify(SigClassifyOptions* o) {
  return IMPTrapValue(0, [&] {
    SigCheckLimits(o);
    // The whole channel stands in for a missing window for this call only.
    ChannelWindow wholeIn{0, 0, 0, 0}, wholeOut{0, 0, 0, 0};
    struct Restore {
      SigClassifyOptions* o;
      bool in, out;
      ~Restore() {
        if (in) o->inputWindow = nullptr;
        if (out) o->outputWindow = nullptr;
      }
    } restore{o, !o->inputWindow, !o->outputWindow};
    // The flags were taken before any window was filled in, so a window supplied by the caller is
    // neither replaced nor cleared.
    if (restore.in) {
      GDBSizeInfo(o->inputFile, &wholeIn.width, &wholeIn.height, nullptr);
      o->inputWindow = &wholeIn;
    }
    if (restore.out) {
      GDBSizeInfo(o->outputFile, &wholeOut.width, &wholeOut.height, nullptr);
      o->outputWindow = &wholeOut;
    }
    for (int i = 0; i < o->signatureCount; ++i) o->classCounts[i] = 0;
    o->classCounts[SIG_COUNT_TOTAL] = 0;
    switch (o->method) {
      case 1:
        return CAMinDisClassification(o);
      case 2:
        return CAPPClassification(o);
      case 3:
        return CAFullClassification(o);
      case 4:
        return CAFullNoNuClassification(o);
      case 5:
        return CATiesClassification(o);
      // An unknown method writes no output line, though the counters have already been cleared.
      default:
        return 0;
    }
  });
}
