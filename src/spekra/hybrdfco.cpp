// Across-track brightness correction: the sampling pass that takes every
// band's column means, the least-squares polynomial fit through QR, and
// the output pass that subtracts each band's trend about its mean.
#include "spekra/hybrdfco.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "spekra/hydatset.h"
#include "spekra/hylt.h"
#include "spekra/hymat.h"
#include "spekra/hywinex.h"

namespace {

using MatOwner = std::unique_ptr<MAT, MATFree>;
using VecOwner = std::unique_ptr<VEC, VECFree>;

// The data set, closed without writing when an error unwinds.
struct OpenDataSet {
  // Null means there is nothing to close. BRDFCorrection clears it before its own HYClose, so this
  // destructor acts only on early returns and unwinding errors.
  HYDataSet* ds = nullptr;
  ~OpenDataSet() {
    if (!ds) return;
    // The handle is read out of the data set, so it has to be closed before HYFree releases the
    // structure that holds it.
    if (ds->GDBFile) GDBClose(ds->GDBFile);
    HYFree(ds);
  }
};

// Owns the sample buffers of its HYWinEx base. Copying is deleted because two copies would release
// the same buffers.
struct Window : HYWinEx {
  Window() { HYInitWinEx(this); }
  ~Window() { HYFreeWinEx(this); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A full-width strip of `lines` lines over the bands; false when it
  // cannot be allocated.
  bool Alloc(const HYDataSet* ds, int lines, const std::vector<int>& bands) {
    // Alloc may be called again on a window in use, as both passes do to shorten the last strip.
    // The old buffers go first, and the offsets and band map start afresh.
    HYFreeWinEx(this);
    HYInitWinEx(this);
    // The loops in BRDFCorrection index samples as x * bands + k, which holds only for pixel
    // interleaving.
    eBandIntlv = HY_PIXEL_INTLV;
    nRadTransLev = ds->nNumRadTrans;
    nXSize = ds->nXSize;
    nYSize = lines;
    SampDesc.nXSampleInt = SampDesc.nYSampleInt = 1;
    SampDesc.nNumBands = static_cast<int>(bands.size());
    if (HYAllocWinEx(this) != 0 || !pafSamples) return false;
    for (size_t b = 0; b < bands.size(); ++b) SampDesc.panBandMap[b] = bands[b];
    return true;
  }
};

// The bands the channels carry, in wavelength order; every channel must
// carry one.
std::vector<int> BandsOf(const HYDataSet* ds, const int* chans, int n) {
  // HYSelectBands hands back a list the caller must free. It is copied and freed before the count
  // is checked, so an error that unwinds there leaks nothing.
  int count = 0;
  int* list = nullptr;
  if (HYSelectBands(ds, nullptr, 0, n, chans, &count, &list) != 0)
    IMPError(-1, IMP_FATAL, "HYSelectBands () failed.\n");
  std::vector<int> bands(list, list + count);
  std::free(list);
  if (count != n)
    IMPError(21, IMP_ERROR, "BRDFCOR: %d of the %d channels carry no band of the data set.\n", n - count, n);
  return bands;
}

// The fraction is the share one window may take. The sampling pass holds one window and asks for
// 0.75, the output pass holds two of equal size and asks for 0.375 each.
int LinesPerStrip(const HYDataSet* ds, int bands, float fraction) {
  int lps = 0;
  if (HYLPS(ds, ds->nXSize, bands, 0, 1, fraction, ds->nYSize, &lps) != 0) IMPError(-1, IMP_FATAL, "HYLPS () failed\n");
  return lps;
}

void ReadStrip(const HYDataSet* ds, Window* w, int line) {
  // Callers find line y of the image at papafStart[y - nYOff], so the offset must be the strip's
  // first line.
  w->nYOff = line;
  if (HYReadWinEx(ds, w) != 0)
    IMPError(62, IMP_ERROR, "Unable to read scanline %d\n so BRDFCOR will exit.\n", line + 1);
}

}  // namespace

void BRDFCorrection(const char* szFileName, const int* panChans, int nChans, int nOrder) {
  OpenDataSet open;
  // A missing file is named as the task's parameter; an open that fails
  // otherwise reports itself.
  if (szFileName && DKCheck(szFileName)) open.ds = HYOpen(szFileName, "r+");
  if (!open.ds) {
    IMPErrChar(159, IMP_ERROR, "FILI", szFileName ? szFileName : "");
    return;
  }
  HYDataSet* ds = open.ds;
  FILE* fp = ds->GDBFile;
  int inWindow[4] = {0, 0, 0, 0}, outWindow[4] = {0, 0, 0, 0};
  CheckWin(fp, "DBIW", inWindow);
  CheckWin(fp, "DBOW", outWindow);
  if (!panChans || nChans < 1 || nChans > kBRDFMaxChans)
    IMPError(11, IMP_ERROR, "BRDFCOR: DBIC must hold 1 to %d channels, not %d.\n", kBRDFMaxChans, nChans);
  if (nOrder < 0) IMPError(11, IMP_ERROR, "BRDFCOR: ORDER must be 0 or more, not %d.\n", nOrder);
  // A negative count also refuses a channel named twice.
  CheckChan(fp, "DBIC", panChans, -nChans);
  // From here on k is a position in this wavelength-ordered list, not in panChans. The sums,
  // means, trends and window samples all share that index.
  const std::vector<int> in = BandsOf(ds, panChans, nChans);
  const int bands = static_cast<int>(in.size());
  const int width = ds->nXSize, height = ds->nYSize;

  // Sampling pass: the column sums of every band.
  std::vector<std::vector<double>> sums(static_cast<size_t>(bands), std::vector<double>(static_cast<size_t>(width)));
  std::vector<double> counts(static_cast<size_t>(width), 0.0);
  {
    const int lps = LinesPerStrip(ds, bands, 0.75f);
    Window w;
    if (!w.Alloc(ds, lps, in)) return;
    std::printf("\nSampling the input channel(s)...\n");
    IMPCounter(-1.0);
    int stripEnd = -1;
    for (int y = 0; y < height; ++y) {
      if (y > stripEnd) {
        if (height - y < w.nYSize && !w.Alloc(ds, height - y, in)) IMPError(18, IMP_FATAL, "HYAllocWinEx failed.\n");
        ReadStrip(ds, &w, y);
        stripEnd = y + w.nYSize - 1;
      }
      const float* row = w.papafStart[y - w.nYOff];
      for (int x = 0; x < width; ++x) {
        // With 3 bands, band 1 of column 2 is sample 2 * 3 + 1 = 7 of the row.
        for (int k = 0; k < bands; ++k) sums[k][x] += row[x * bands + k];
        counts[x] += 1.0;
      }
      IMPCounter(static_cast<double>(y + 1) / height);
    }
    IMPCounter(2.0);
  }

  // Column means and band means.
  int columns = 0;
  std::vector<float> bandMean(static_cast<size_t>(bands), 0.0f);
  for (int x = 0; x < width; ++x) {
    if (counts[x] <= 0.0) continue;
    ++columns;
    for (int k = 0; k < bands; ++k) {
      sums[k][x] /= counts[x];
      bandMean[k] += static_cast<float>(sums[k][x]);
    }
  }
  for (float& m : bandMean) m /= static_cast<float>(columns);
  // The fit has nOrder + 1 coefficients and needs at least one column more than that: ORDER = 2
  // has 3 coefficients and needs 4 columns.
  if (columns < nOrder + 2)
    IMPError(81, IMP_FATAL,
             "Only %d columns were sampled.\nThere must be more than %d columns sampled for ORDER = %d\n", columns,
             nOrder + 1, nOrder);

  // The fit: A[j][k] = j^k over the sampled columns, one solve per band.
  const int terms = nOrder + 1;
  MatOwner a(m_get(columns, terms));
  if (!a) IMPError(18, IMP_FATAL, "BRDFCOR: m_get () failed.\n");
  for (int x = 0, j = 0; x < width; ++x) {
    if (counts[x] <= 0.0) continue;
    // The powers use the true column x while j only packs the rows, so a skipped column does not
    // shift the fit. For ORDER = 2, column 3 gives the row 1, 3, 9.
    double power = 1.0;
    for (int k = 0; k < terms; ++k, power *= x) a->me[j][k] = power;
    ++j;
  }
  const int pixels = GDBChanXSize(fp);
  std::vector<std::vector<float>> trend(static_cast<size_t>(bands), std::vector<float>(static_cast<size_t>(pixels)));
  for (int k = 0; k < bands; ++k) {
    VecOwner y(v_get(columns)), diag(v_get(terms)), c(v_get(terms));
    // QRfactor overwrites its matrix, so each band factors a fresh copy of the shared one.
    MatOwner qr(m_copy(a.get(), nullptr));
    if (!y || !diag || !c || !qr) IMPError(18, IMP_FATAL, "BRDFCOR: v_get () failed.\n");
    // The means must be packed with the same skip test as the matrix rows, or the two would no
    // longer line up.
    for (int x = 0, j = 0; x < width; ++x)
      if (counts[x] > 0.0) y->ve[j++] = sums[k][x];
    // The factorisation leaves part of its result in diag, which QRsolve needs together with the
    // matrix to produce the least-squares coefficients in c.
    QRfactor(qr.get(), diag.get());
    QRsolve(qr.get(), diag.get(), y.get(), c.get());
    for (int x = 0; x < pixels; ++x) {
      // The polynomial is summed with a running power of x. Coefficients 10 and 0.5 give a trend
      // of 12 at column 4.
      long double value = 0.0L, power = 1.0L;
      for (int t = 0; t < terms; ++t, power *= x) value += c->ve[t] * power;
      trend[k][x] = static_cast<float>(value);
    }
  }

  // Output pass: out = in - (trend - mean) into channels 1 ... n.
  std::vector<int> first(static_cast<size_t>(nChans));
  for (int i = 0; i < nChans; ++i) first[i] = i + 1;
  const std::vector<int> out = BandsOf(ds, first.data(), nChans);
  {
    const int lps = LinesPerStrip(ds, bands, 0.375f);
    Window win, wout;
    if (!win.Alloc(ds, lps, in) || !wout.Alloc(ds, lps, out)) return;
    std::printf("\nProcessing the output channel(s)...\n");
    IMPCounter(-1.0);
    int stripEnd = -1;
    for (int y = 0; y < height; ++y) {
      if (y > stripEnd) {
        if (height - y < win.nYSize && (!win.Alloc(ds, height - y, in) || !wout.Alloc(ds, height - y, out)))
          IMPError(18, IMP_FATAL, "HYAllocWinEx failed.\n");
        // An input channel may also be an output channel. Its lines are still unchanged here,
        // because earlier strips wrote only the lines above and the trends were finished before
        // the first write.
        ReadStrip(ds, &win, y);
        // The output channels' own values stay where nothing replaces them.
        ReadStrip(ds, &wout, y);
        stripEnd = y + win.nYSize - 1;
      }
      const float* src = win.papafStart[y - win.nYOff];
      float* dst = wout.papafStart[y - wout.nYOff];
      // A sample of 50 where the trend is 12 and the band mean 10 becomes 50 - (12 - 10) = 48.
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < bands; ++k) dst[x * bands + k] = src[x * bands + k] - (trend[k][x] - bandMean[k]);
      // A strip is written once its last line is corrected. The shortened last strip ends at
      // height - 1, so no lines are left over after the loop.
      if (y == stripEnd && HYWriteWinEx(ds, &wout) != 0)
        IMPError(62, IMP_ERROR, "Unable to write scanline %d\n so BRDFCOR will exit.\n", y + 1);
      IMPCounter(static_cast<double>(y + 1) / height);
    }
    IMPCounter(2.0);
  }

  for (int k = 0; k < bands; ++k) {
    char text[64];
    std::snprintf(text, sizeof text, "BRDFCOR: DBIC=%d, ORDER=%d", in[k] + 1, nOrder);
    const int chan = HYBandToChan(ds, out[k]);
    GDBWriteHistory(fp, 2, chan, text);
    GDBChanDescIO(fp, 1, chan, text);
  }
  // HYClose takes over the data set. Without this reset the destructor would close and free it a
  // second time.
  open.ds = nullptr;
  HYClose(ds);
}
