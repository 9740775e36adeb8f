// The warp itself: the destination window found by sampling the transform, source lines cached in slots (or read
// from memory), and the destination filled in column strips, narrowed and restarted when the line cache thrashes.
#include "base/geomodel/warp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "base/vector/geometry/polydistance.h"

namespace {

// Exact marker compared with == and != in the position grid, so no arithmetic may touch it: a cell
// holding it in either coordinate is unmapped, and interpolation copies the marker instead of
// averaging it.
constexpr double kNoMapping = -10000.0;
constexpr double kFarPoint = -9999999.0;
// Sizes the stack arrays of Interpolate and Convolve. The widest kernel is kSinX16 with 7 taps
// before the reference and 8 after it, 16 in all; a wider kernel needs a larger value here.
constexpr int kMaxTaps = 16;

// The numeric order matters: StripTrace indexes its tables by these values, RunStrip tests the
// range kCubic to kSinX16, and Warp accepts kNearest to kCacheNearest.
enum { kNearest = 1, kBilinear = 2, kCubic = 3, kSinX8 = 4, kSinX16 = 5, kCacheNearest = 6 };

// Source lines fetched on demand into a fixed number of slots, each a
// whole line of every warped channel interleaved by pixel, replaced first
// in, first out; or, for a source held in memory, the image itself.
struct LineCache {
  int kind = GDB_CHAN_8U;
  FILE* source = nullptr;
  int width = 0, height = 0;
  int channels = 0;
  const int32_t* sourceChannels = nullptr;
  bool bitInput = false;
  int slots = 0;
  std::vector<uint8_t*> slotAddress;
  std::vector<int> slotLine;
  // Inverse of slotLine: for a filled slot s, lineSlot[slotLine[s]] is s. In both tables -1 means
  // empty, and Fetch has to keep the two in step.
  std::vector<int> lineSlot;
  std::vector<int64_t> channelOffset;
  int64_t pixelStride = 0;
  // The slot that the next miss overwrites. It moves only on a miss, so using a cached line again
  // does not prolong its stay.
  int replace = 0;
  // Set when slotAddress points straight into the source image. Every line then counts as present,
  // so Fetch returns at once, the counters stay at zero and Thrashing stays false.
  bool attached = false;
  // Backing store for slotAddress when the caller's buffer is not used. Resizing it after
  // SizeCache would leave the slot addresses dangling.
  std::vector<uint8_t> owned;
  // Misses since the start of the current output line and of the current strip. RunStrip clears
  // the first, Run the second, and Thrashing compares both with the slot count.
  int64_t fetchesInLine = 0, fetchesInStrip = 0;

  void Empty() {
    if (attached) return;
    std::fill(slotLine.begin(), slotLine.end(), -1);
    std::fill(lineSlot.begin(), lineSlot.end(), -1);
  }

  // Makes the line present, counting a fetch when it had to be read.
  void Fetch(int line) {
    if (lineSlot[line] >= 0) return;
    ++fetchesInLine;
    ++fetchesInStrip;
    const int s = replace;
    // The evicted line must lose its entry before the slot is refilled, or Line would hand out the
    // new line's pixels under the old line's number.
    if (slotLine[s] >= 0) lineSlot[slotLine[s]] = -1;
    slotLine[s] = line;
    lineSlot[line] = s;
    replace = (replace + 1) % slots;
    uint8_t* into = slotAddress[s];
    if (kind == GDB_CHAN_BITMAP)
      GDBBitmapIO(source, 0, sourceChannels[0], 0, line, width, 1, into, width, 1);
    else if (kind == GDB_CHAN_32R)
      GDBRealChanIO(source, 0, 0, line, width, 1, reinterpret_cast<float*>(into), width, 1, channels, sourceChannels);
    else if (bitInput)
      GDBBitChanIO(source, 0, 0, line, width, 1, into, width, 1, channels, sourceChannels);
    else
      GDBByteChanIO(source, 0, 0, line, width, 1, into, width, 1, channels, sourceChannels);
  }
  // Valid only for a line that is present now, since an absent one has slot index -1. The address
  // stays good until a later Fetch reuses the slot.
  const uint8_t* Line(int line) const { return slotAddress[lineSlot[line]]; }

  // Either one output line missed more often than there are slots, or the strip has already turned
  // the cache over once and this line still misses heavily. With 400 slots and more than 400
  // misses in the strip, the 21st miss in a line triggers it; with 100 slots the floor of 10
  // decides and the 11th does.
  bool Thrashing() const {
    return fetchesInLine > slots || (fetchesInStrip > slots && fetchesInLine > slots / 20 && fetchesInLine > 10);
  }

  // Channel j of column col (from 0) of a cached line.
  double Sample(const uint8_t* line, int col, int j) const {
    const int64_t at = col * pixelStride + channelOffset[j];
    if (kind == GDB_CHAN_32R) {
      float v;
      // The offset is rounded down to a multiple of 4, and the bytes are copied rather than read
      // through a float pointer, so the address itself need not be aligned.
      std::memcpy(&v, line + (at & ~int64_t{3}), sizeof v);
      return v;
    }
    if (kind == GDB_CHAN_BITMAP) {
      const int64_t bit = channelOffset[j] + col;
      // Bits are packed from the most significant end: column 0 is bit 7 of byte 0, column 9 is
      // bit 6 of byte 1. A set bit reads as 255, not 1.
      return (line[bit >> 3] >> (7 - (bit & 7))) & 1 ? 255.0 : 0.0;
    }
    return line[at];
  }
};

int64_t LineBytes(int kind, int width, int channels) {
  // Rounded up to whole bytes, so 10 columns take 2 bytes. The width is widened first so that
  // large lines do not overflow an int.
  if (kind == GDB_CHAN_BITMAP) return (static_cast<int64_t>(width) + 7) / 8;
  return static_cast<int64_t>(width) * channels * (kind == GDB_CHAN_32R ? 4 : 1);
}

// The source in memory, when every channel lies there with the same
// strides in the type of the warp.
bool AttachMemory(LineCache& cache) {
  // Bitmaps and bit-channel sources are always read through the cache, where the matching reader
  // unpacks or converts them.
  if (cache.bitInput || cache.kind == GDB_CHAN_BITMAP) return false;
  std::vector<uint8_t*> starts(cache.channels);
  int64_t pixelStride = 0, lineStride = 0;
  for (int j = 0; j < cache.channels; ++j) {
    // Memory is used as it lies, with no conversion, so one channel of another type sends the
    // whole warp back to the line cache.
    if (GDBChanType(cache.source, cache.sourceChannels[j]) != cache.kind) return false;
    void* address = nullptr;
    int64_t ps = 0, ls = 0;
    int order = 0, found = 0;
    // The query runs in its own trap: an error leaves found at 0, and the warp goes on with the
    // cache instead of ending.
    IMPTrapHere([&] { found = GDBMemChanInfo(cache.source, cache.sourceChannels[j], &address, &ps, &ls, &order); });
    if (!found || !address) return false;
    // Sample has a single pixel stride and a single address per line for all channels, so the
    // strides must agree. Separate channel planes and pixel interleaving both pass this test.
    if (j > 0 && (ps != pixelStride || ls != lineStride)) return false;
    pixelStride = ps;
    lineStride = ls;
    starts[j] = static_cast<uint8_t*>(address);
  }
  Debug(" <Using Cache Attachment to Memory Image> ");
  cache.attached = true;
  // One slot per source line with the identity mapping, which makes every Fetch a hit.
  cache.slots = cache.height;
  cache.slotAddress.resize(cache.height);
  cache.slotLine.resize(cache.height);
  cache.lineSlot.resize(cache.height);
  for (int i = 0; i < cache.height; ++i) {
    cache.slotAddress[i] = starts[0] + i * lineStride;
    cache.slotLine[i] = i;
    cache.lineSlot[i] = i;
  }
  cache.channelOffset.resize(cache.channels);
  // Offsets are taken from channel 0 and may be negative when a later channel lies lower in
  // memory.
  for (int j = 0; j < cache.channels; ++j) cache.channelOffset[j] = starts[j] - starts[0];
  cache.pixelStride = pixelStride;
  return true;
}

// Slots in the caller's buffer or in memory of our own, never fewer than
// the lines one output pixel needs, so that none is replaced while in use.
void SizeCache(LineCache& cache, const WarpOptions& o, int linesNeeded) {
  const int64_t lineBytes = LineBytes(cache.kind, cache.width, cache.channels);
  // Kernel rows are clamped to the image, so a source of 3 lines needs only 3 slots even for a
  // kernel of 4 taps.
  const int need = std::min(linesNeeded, cache.height);
  int64_t slots = 0;
  uint8_t* base = nullptr;
  if (o.cacheSize != 0) {
    slots = o.cacheSize / lineBytes;
    if (slots < 1) IMPErrInt(11, IMP_ERROR, "cacheSize", o.cacheSize, -1);
    const bool aligned = reinterpret_cast<uintptr_t>(o.cacheBuffer) % alignof(float) == 0;
    // The caller's buffer is taken only if it is aligned for floats and holds enough lines. With
    // 3000-byte lines and a cacheSize of 10000 there are 3 slots; cubic needs 4, so the buffer is
    // passed over and 12000 bytes are allocated below.
    if (o.cacheBuffer && aligned && slots >= need) base = static_cast<uint8_t*>(o.cacheBuffer);
  } else {
    // Without a given size the cache takes 0.6 of the figure from IMPGetMemory, but at least 10
    // lines before the cap at the image height.
    slots = static_cast<int64_t>(0.6 * static_cast<double>(IMPGetMemory(nullptr)) / static_cast<double>(lineBytes));
    if (slots < 10) slots = 10;
  }
  // More slots than source lines would stay unused. The lower bound also guarantees progress:
  // after a restart with an empty cache, the first pixel misses at most as many lines as there are
  // slots, so it gets done.
  slots = std::max<int64_t>(std::min<int64_t>(slots, cache.height), need);
  if (!base) {
    cache.owned.assign(static_cast<size_t>(slots * lineBytes), 0);
    base = cache.owned.data();
    if (o.cacheSize == 0) Debug("cache_size=%lld\n", static_cast<long long>(slots * lineBytes));
  }
  cache.slots = static_cast<int>(slots);
  cache.slotAddress.resize(cache.slots);
  for (int i = 0; i < cache.slots; ++i) cache.slotAddress[i] = base + i * lineBytes;
  cache.slotLine.assign(cache.slots, -1);
  cache.lineSlot.assign(cache.height, -1);
  cache.channelOffset.resize(cache.channels);
  const int size = cache.kind == GDB_CHAN_32R ? 4 : 1;
  // Within a slot the channels are interleaved by pixel, so channel j starts j samples in. This
  // must match the layout Fetch asks the readers for.
  for (int j = 0; j < cache.channels; ++j) cache.channelOffset[j] = cache.kind == GDB_CHAN_BITMAP ? 0 : j * size;
  cache.pixelStride = static_cast<int64_t>(cache.channels) * size;
}

// The windowed cardinal sine for half-width r, quantised to 1/64 pixel.
std::vector<double> SinXTable(int r) {
  std::vector<double> table(64 * r + 1);
  // Set by hand because the formula would divide zero by zero here.
  table[0] = 1.0;
  for (int i = 1; i <= 64 * r; ++i) {
    const double a = i * 0.04908738521234052;
    const double t = i / 64.0;
    // With t the distance in pixels, a is pi times t, and the parabola brings the weight to zero
    // at t = r. For r = 4 and i = 32, t is 0.5 and the entry is 0.6366 * 0.9844, about 0.627.
    table[i] = std::sin(a) / a * (1.0 - t * t / (r * r));
  }
  return table;
}

int NoDataByte(double value) {
  // Clamped before the cast, because converting an out-of-range double to int is undefined. The
  // result then wraps into a byte: -1 gives 255 and 300 gives 44.
  const int v = static_cast<int>(std::trunc(std::fmax(std::fmin(value, 2e9), -2e9))) % 256;
  return v < 0 ? v + 256 : v;
}

// True when u lies in the source: its truncation falls in 1 .. size.
bool Inside(double u, int size) { return u >= 1.0 && u < size + 1.0; }

// Resamples one window with one mode and one data kind. Run cuts the window into column strips,
// RunStrip reads and writes them in blocks of lines, and Pixel maps each position, samples through
// Nearest or Interpolate and merges through Store. Thrashing travels back up the same path as -1,
// false and a narrower width. The options and the cache are held by reference and must outlive the
// object.
class WarpRun {
 public:
  // The window is x offset, y offset, width and height counted from 0, while the loops count lines
  // and columns from 1. That is why done_ starts at window[1]: line window[1] + 1 is the first one
  // still to do.
  WarpRun(const WarpOptions& o, const int* window, int kind, int mode, LineCache& cache, int span, int spacing)
      : o_(o),
        kind_(kind),
        mode_(mode),
        cache_(cache),
        span_(span),
        spacing_(spacing),
        x0_(window[0]),
        y0_(window[1]),
        W_(window[2]),
        H_(window[3]),
        nch_(kind == GDB_CHAN_BITMAP ? 1 : o.channelCount),
        noData_(o.noDataEnabled != nullptr),
        nd_(o.noDataValue),
        ndByte_(NoDataByte(o.noDataValue)),
        bw_(o.featherWidth),
        done_(window[2], window[1]),
        value_(nch_),
        raw_(nch_),
        existing_(nch_) {
    if (mode_ == kSinX8 || mode_ == kSinX16) {
      // Stays 0 for the other modes; Interpolate uses a positive radius as the sign of a sin(x)/x
      // kernel.
      radius_ = mode_ == kSinX8 ? 4 : 8;
      table_ = SinXTable(radius_);
    }
  }

  void Run() {
    if (mode_ == kBilinear && kind_ != GDB_CHAN_8U && kind_ != GDB_CHAN_32R)
      IMPError(
          11, IMP_ERROR, "%s",
          MkName(NLSLookup("@IllegalDataTypeInWarpBilinear_NUM_:Illegal data_type in WarpBilinear():%d\n"), kind_));
    const int64_t perLine = static_cast<int64_t>(nch_) * W_;
    // Full-width lines that fit into the block memory. With 1 megabyte, 1000 columns and 3
    // channels that is 1048576 / 3000 = 349 lines for bytes and a quarter of it, 87, for the other
    // kinds. The window must not be empty, since its width is a divisor.
    int64_t c = static_cast<int64_t>(o_.stripMegabytes > 0 ? o_.stripMegabytes : 1) * 1048576 / perLine;
    if (kind_ != GDB_CHAN_8U) c /= 4;
    capacity_ = std::min<int64_t>(H_, std::max<int64_t>(1, c));
    int64_t g = W_;
    if (mode_ != kCacheNearest && cache_.slots < span_)
      g = static_cast<int64_t>(0.9 * static_cast<double>(static_cast<int64_t>(W_ - 1) * cache_.slots / span_));
    int strip = static_cast<int>(std::max<int64_t>(1, g));
    int k = x0_ + 1;
    strip = RoundToGrid(strip, k);
    StripTrace();
    // In the cache-nearest mode the strip counter and the slot position run on across strips and
    // restarts; in the other modes they start afresh with each strip.
    if (mode_ == kCacheNearest) cache_.fetchesInStrip = 0, cache_.replace = 0;
    while (k <= x0_ + W_) {
      const int g0 = std::min(strip, x0_ + W_ - k + 1);
      if (mode_ != kCacheNearest) cache_.fetchesInStrip = 0, cache_.replace = 0;
      const int narrower = RunStrip(k, g0);
      // The same first column is tried again with fewer columns, so k stays put. Pixels finished
      // before the restart are skipped through done_.
      if (narrower > 0) {
        strip = RoundToGrid(narrower, k);
        StripTrace();
        continue;
      }
      k += g0;
    }
  }

 private:
  const WarpOptions& o_;
  int kind_, mode_;
  LineCache& cache_;
  int span_, spacing_;
  int x0_, y0_, W_, H_;
  int nch_;
  bool noData_;
  double nd_;
  int ndByte_;
  double bw_;
  int radius_ = 0;
  std::vector<double> table_;
  int64_t capacity_ = 1;
  // The last line done in each window column: a restart after thrashing
  // passes over what the first pass wrote, so nothing is blended twice.
  std::vector<int> done_;
  // Scratch space with one entry per channel. value_ is what gets stored, raw_ is what the no-data
  // test looks at, and existing_ is what the output block held before.
  std::vector<double> value_, raw_, existing_;
  // The output block: strip columns by block lines by channels.
  std::vector<uint8_t> bytes_;
  std::vector<float> reals_;
  std::vector<uint8_t> bits_;
  int blockK_ = 0, blockG_ = 0, blockTop_ = 0, blockLines_ = 0;
  // Cutline state of the current line.
  double lastX_ = -99999.0, skip_ = 0.0, lastD_ = 0.0;
  // Position grid of the sampled members: rows by destination columns.
  std::vector<double> gu_, gv_;
  int gridCols_ = 0, bandTop_ = 0, bandHeight_ = 0;

  bool Sampled() const { return spacing_ > 1; }

  int RoundToGrid(int g, int k) const {
    // Aims for a multiple of the spacing plus one, so that both edge columns fall on regular grid
    // positions. With spacing 8 a width of 100 becomes 12 * 8 + 1 = 97. A strip that reaches the
    // window's right edge keeps its width, or columns would be left over.
    if (Sampled() && g != x0_ + W_ - k + 1 && g % spacing_ != 1) g = (g / spacing_) * spacing_ + 1;
    return std::max(1, g);
  }

  void StripTrace() const {
    static const char* const kExact[] = {
        "",      " <Performing Nearest Warping> ",      " <Performing Bilinear Warping> ", nullptr, nullptr,
        nullptr, " <Performing Cache Nearest Warping> "};
    static const char* const kSampled[] = {"",
                                           " <Performing Nearest Warping Sampling> ",
                                           " <Performing Bilinear Warping Sampling> ",
                                           " <Performing Cubic Warping Sampling> ",
                                           " <Performing SinX Warping Sampling> ",
                                           " <Performing SinX Warping Sampling> ",
                                           nullptr};
    const char* text = Sampled() ? kSampled[mode_] : kExact[mode_];
    if (text) Debug("%s", text);
  }

  // Mode 0 reads the block and 1 writes it. Block positions count from 1 and the I/O calls take
  // offsets from 0, hence the subtraction.
  void BlockIO(int mode) {
    const int x = blockK_ - 1, y = blockTop_ - 1;
    if (kind_ == GDB_CHAN_BITMAP)
      GDBBitmapIO(o_.outputFile, mode, o_.outputChannels[0], x, y, blockG_, blockLines_, bits_.data(), blockG_,
                  blockLines_);
    else if (kind_ == GDB_CHAN_32R)
      GDBRealChanIO(o_.outputFile, mode, x, y, blockG_, blockLines_, reals_.data(), blockG_, blockLines_, nch_,
                    o_.outputChannels);
    else
      GDBByteChanIO(o_.outputFile, mode, x, y, blockG_, blockLines_, bytes_.data(), blockG_, blockLines_, nch_,
                    o_.outputChannels);
  }

  // The block is read before any pixel is computed because it is written back whole: pixels
  // outside the cutline or the source must keep their old values, and Store blends with them.
  void ReadBlock(int k, int g, int top, int lines) {
    blockK_ = k, blockG_ = g, blockTop_ = top, blockLines_ = lines;
    const size_t values = static_cast<size_t>(g) * lines * nch_;
    if (kind_ == GDB_CHAN_BITMAP)
      bits_.assign((values + 7) / 8, 0);
    else if (kind_ == GDB_CHAN_32R)
      reals_.assign(values, 0.0f);
    else
      bytes_.assign(values, 0);
    BlockIO(0);
  }

  // Processes strip columns k .. k + g - 1; answers 0, or the narrower
  // width to restart with after thrashing.
  int RunStrip(int k, int g) {
    // A narrower strip gets proportionally more lines for the same memory: a capacity of 349 lines
    // at 1000 columns becomes 1396 lines at 250 columns, capped at the window height.
    int64_t n = capacity_ * W_ * nch_ / g / nch_;
    n = std::max<int64_t>(1, std::min<int64_t>(n, H_));
    if (Sampled()) StartGrid(k, g);
    for (int top = y0_ + 1; top <= y0_ + H_; top += static_cast<int>(n)) {
      const int lines = static_cast<int>(std::min<int64_t>(n, y0_ + H_ - top + 1));
      ReadBlock(k, g, top, lines);
      for (int r = top; r < top + lines; ++r) {
        cache_.fetchesInLine = 0;
        // The skip distance holds only along one line, so the far-left lastX_ forces a fresh
        // polygon test at the first column examined.
        lastX_ = -99999.0, skip_ = 0.0, lastD_ = 0.0;
        // Called for lines that are already done as well, because the grid moves to its next band
        // only when it sees the exact line where the last band ends.
        if (Sampled()) PrepareGridLine(k, g, r);
        for (int c = k; c < k + g; ++c) {
          int& done = done_[c - x0_ - 1];
          if (r <= done) continue;
          if (!Pixel(c, r)) {
            // Finished pixels are marked in done_ and will not be computed again, so they must
            // reach the file before the restart reads its own block.
            BlockIO(1);
            if (mode_ != kCubic || o_.reportThrashing || Sampled())
              IMPError(67, IMP_WARNING, "%s",
                       NLSLookup("@ThrashingDetecRestartWithSmallerStrip:Thrashing detected.  Restarting with a "
                                 "smaller strip size.\n"));
            Debug("%s", mode_ >= kCubic && mode_ <= kSinX16 ? " <thrashing detected> " : "thrashing detected");
            cache_.Empty();
            // 0.7 of the columns reached, so thrashing at the 101st column of the strip restarts
            // with 70. The floor of 1 keeps the result distinct from 0, which means success.
            return std::max(1, static_cast<int>(0.7 * (c - k + 1)));
          }
          // Also set for pixels left untouched, so a restart does not map them again.
          done = r;
        }
        if (o_.stripProgress)
          o_.stripProgress(static_cast<double>(r - y0_) / H_ * (static_cast<double>(g) / W_) +
                           static_cast<double>(k - x0_) / W_);
      }
      BlockIO(1);
    }
    return 0;
  }

  // The blend weight of the pixel at (x, y): false to leave it untouched.
  bool CutlineWeight(double x, double y, double* w) {
    if (!o_.cutline) return true;
    // The distance to the polygon changes by at most 1 per column, so the result can be reused
    // until the feather band could come into reach. At distance 50 with a feather of 4, skip_ is
    // 45 and the next test comes 46 columns on.
    if (x - lastX_ > skip_) {
      int flag = 0;
      PointInPoly(x, y, o_.cutline, 2 * o_.cutlineCount, kFarPoint, kFarPoint, &lastD_, &flag);
      lastX_ = x;
      skip_ = std::fabs(lastD_) - bw_ - 1.0;
      // The weight of the new pixel climbs from 0 at -bw_ through 0.5 on the cutline to 1 at +bw_:
      // with a feather of 4, distance 2 gives 0.75. Further inside it is set to 0, which Store
      // takes as no blending at all. With a feather of 0 this return already covers every distance
      // up to 0, so the division is not reached.
      if (lastD_ <= -bw_) return false;
      *w = lastD_ < bw_ ? lastD_ / (2.0 * bw_) + 0.5 : 0.0;
      return true;
    }
    // Inside a skipped stretch the feather band is out of reach, so the sign alone decides.
    if (lastD_ < 0) return false;
    *w = 0.0;
    return true;
  }

  // --- The sampled position grid ---
  double& U(int row, int c) { return gu_[static_cast<size_t>(row) * gridCols_ + (c - 1)]; }
  double& V(int row, int c) { return gv_[static_cast<size_t>(row) * gridCols_ + (c - 1)]; }
  bool Valid(int row, int c) { return U(row, c) != kNoMapping && V(row, c) != kNoMapping; }

  void EvaluateRow(int row, int k, int g, int line) {
    for (int c = k; c < k + g; ++c) U(row, c) = V(row, c) = kNoMapping;
    // The last column is always evaluated, even off the regular step, so that interpolation has a
    // right end: from column 1 over 20 columns with spacing 8 these are 1, 9, 17 and 20. The
    // columns between stay marked as unmapped until PrepareGridLine fills them.
    for (int c = k;; c = std::min(c + spacing_, k + g - 1)) {
      o_.transform(o_.transformData, c - 0.5, line - 0.5, &U(row, c), &V(row, c));
      if (c == k + g - 1) break;
    }
  }

  void StartGrid(int k, int g) {
    gridCols_ = x0_ + W_;
    gu_.assign(static_cast<size_t>(spacing_ + 1) * gridCols_, kNoMapping);
    gv_.assign(gu_.size(), kNoMapping);
    EvaluateRow(0, k, g, y0_ + 1);
    bandTop_ = y0_ + 1;
    // A height of 0 makes the first call of PrepareGridLine open a band at once, without copying a
    // bottom row that does not exist yet.
    bandHeight_ = 0;
  }

  // Works in bands of lines: the transform is evaluated on the top and bottom rows, the rows
  // between are interpolated downwards, and then the current row is filled sideways. Lines must
  // come in ascending order without gaps.
  void PrepareGridLine(int k, int g, int r) {
    const int last = y0_ + H_;
    if (r == bandTop_ + bandHeight_) {
      if (bandHeight_ > 0) {
        // The bottom row of the finished band is the top row of the next, which saves evaluating
        // it again.
        for (int c = k; c < k + g; ++c) U(0, c) = U(bandHeight_, c), V(0, c) = V(bandHeight_, c);
      }
      bandTop_ = r;
      int h = spacing_;
      if (r == last)
        h = 1;
      else if (r + spacing_ > last)
        h = last - r;
      bandHeight_ = h;
      // No bottom row is evaluated in this case. If another band follows, it is the last line
      // alone, which comes through here too and overwrites whatever was copied into row 0.
      if (h == 1) {
        EvaluateRow(0, k, g, r);
      } else {
        EvaluateRow(h, k, g, r + h);
        for (int c = k; c < k + g; ++c) {
          // Both ends must be mapped. Columns off the grid step still hold the marker in row h, so
          // they stay unmapped here and are filled by the sideways pass.
          const bool ok = Valid(0, c) && Valid(h, c);
          for (int row = 1; row < h; ++row) {
            U(row, c) = ok ? U(0, c) + row * (U(h, c) - U(0, c)) / h : kNoMapping;
            V(row, c) = ok ? V(0, c) + row * (V(h, c) - V(0, c)) / h : kNoMapping;
          }
        }
      }
    }
    // Between neighbouring grid columns of this line's row.
    const int row = r - bandTop_;
    for (int a = k; a < k + g - 1;) {
      const int b = std::min(a + spacing_, k + g - 1);
      // One unmapped end leaves the whole gap unmapped, and its pixels keep their old output.
      const bool ok = Valid(row, a) && Valid(row, b);
      for (int c = a + 1; c < b; ++c) {
        U(row, c) = ok ? U(row, a) + (c - a) * (U(row, b) - U(row, a)) / (b - a) : kNoMapping;
        V(row, c) = ok ? V(row, a) + (c - a) * (V(row, b) - V(row, a)) / (b - a) : kNoMapping;
      }
      a = b;
    }
  }

  // --- One output pixel ---

  // False when the cache thrashed before the pixel could be done.
  bool Pixel(int c, int r) {
    const double x = c - 0.5, y = r - 0.5;
    double w = 0.0;
    // Tested before the transform, so pixels outside the cutline cost no mapping.
    if (!CutlineWeight(x, y, &w)) return true;
    double u, v;
    if (Sampled()) {
      u = U(r - bandTop_, c);
      v = V(r - bandTop_, c);
      if (u == kNoMapping || v == kNoMapping) return true;
    } else {
      o_.transform(o_.transformData, x, y, &u, &v);
    }
    double* value = value_.data();
    double* raw = raw_.data();
    int result =
        mode_ == kNearest || mode_ == kCacheNearest ? Nearest(u, v, value, raw) : Interpolate(u, v, value, raw);
    if (result < 0) return false;
    // Nothing to store, yet the pixel counts as finished; only a negative result asks for a
    // restart.
    if (result == 0) return true;
    Store(c, r, w, value, raw);
    return true;
  }

  // Lookup tables apply to 8-bit data only. The value indexes the table directly, so it must
  // already be a whole number from 0 to 255.
  double Lut(int j, double v) const {
    if (kind_ == GDB_CHAN_8U) return o_.lookupTables ? o_.lookupTables[j][static_cast<int>(v)] : v;
    return v;
  }
  double Scale(int j, double v) const { return o_.gainOffsets ? v * o_.gainOffsets[j][0] + o_.gainOffsets[j][1] : v; }

  // 1 with values, 0 for a pixel left untouched, -1 on thrashing.
  int Nearest(double u, double v, double* value, double* raw) {
    if (!Inside(u + 1, cache_.width) || !Inside(v + 1, cache_.height)) return 0;
    // Source coordinates start at 0 on the left edge, so u = 3.7 lies in the fourth column, which
    // has index 3.
    const int iu = static_cast<int>(u + 1), iv = static_cast<int>(v + 1);
    cache_.Fetch(iv - 1);
    if (cache_.Thrashing()) return -1;
    const uint8_t* line = cache_.Line(iv - 1);
    for (int j = 0; j < nch_; ++j) {
      raw[j] = cache_.Sample(line, iu - 1, j);
      value[j] = kind_ == GDB_CHAN_32R ? Scale(j, raw[j]) : kind_ == GDB_CHAN_8U ? Lut(j, raw[j]) : raw[j];
      // For real data the no-data test in Store therefore sees the scaled value, while for bytes
      // it sees the value before the lookup.
      if (kind_ == GDB_CHAN_32R) raw[j] = value[j];
    }
    return 1;
  }

  int Interpolate(double u, double v, double* value, double* raw) {
    const double shift = Sampled() ? 0.5000001 : 0.5;
    // Pixel centres lie at half coordinates, so the shift turns the whole part into the column
    // whose centre is at or just left of u. For u = 3.7, uu is 4.2, p is 3 and dx is 0.2. The
    // slightly larger shift in sampled mode keeps an interpolated position that falls just short
    // of a centre in that centre's pixel.
    const double uu = u + shift, vv = v + shift;
    if (!Inside(uu, cache_.width) || !Inside(vv, cache_.height)) return 0;
    const int ix = static_cast<int>(uu), iy = static_cast<int>(vv);
    const int p = ix - 1, q = iy - 1;
    const double dx = uu - ix, dy = vv - iy;
    int before = 0, after = 1;  // taps above and below q (and left, right of p)
    if (mode_ == kCubic) before = 1, after = 2;
    // Half-width 4 gives 3 taps before and 4 after the reference, 8 in all.
    if (radius_ > 0) before = radius_ - 1, after = radius_;
    const int taps = before + after + 1;
    int cols[kMaxTaps], rows[kMaxTaps];
    for (int t = 0; t < taps; ++t) {
      // Taps beyond the border repeat the edge pixel. Repeated rows cost one fetch, as the second
      // is a hit.
      cols[t] = std::clamp(p - before + t, 0, cache_.width - 1);
      rows[t] = std::clamp(q - before + t, 0, cache_.height - 1);
    }
    // All rows are fetched and the thrashing test made before any address is taken, because a
    // Fetch may overwrite a slot.
    for (int t = 0; t < taps; ++t) cache_.Fetch(rows[t]);
    if (cache_.Thrashing()) return -1;
    const uint8_t* lines[kMaxTaps];
    for (int t = 0; t < taps; ++t) lines[t] = cache_.Line(rows[t]);
    for (int j = 0; j < nch_; ++j) {
      // A private copy for each channel, which Bilinear and Convolve read and Convolve may
      // overwrite where data is missing.
      double tap[kMaxTaps][kMaxTaps];
      for (int a = 0; a < taps; ++a)
        for (int b = 0; b < taps; ++b) tap[a][b] = cache_.Sample(lines[a], cols[b], j);
      if (mode_ == kBilinear)
        Bilinear(j, tap, dx, dy, &value[j], &raw[j]);
      else
        Convolve(j, tap, taps, before, dx, dy, &value[j], &raw[j]);
    }
    return 1;
  }

  void Bilinear(int j, double (*tap)[kMaxTaps], double dx, double dy, double* value, double* raw) const {
    float a = static_cast<float>(tap[0][0]), b = static_cast<float>(tap[0][1]);
    float c = static_cast<float>(tap[1][0]), d = static_cast<float>(tap[1][1]);
    const float nd = static_cast<float>(nd_);
    const bool dMissing = noData_ && d == nd;
    if (noData_) {
      // With no-data on, missing neighbours take the value of d. If d itself is missing, all four
      // become equal and the result is the missing value whatever the fractions are.
      if (dMissing) a = b = c = d;
      if (a == nd) a = d;
      if (b == nd) b = d;
      if (c == nd) c = d;
    }
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    // For a, b, c, d = 10, 20, 30, 40 with fx = 0.2 and fy = 0.5, the lower pair gives 32, the
    // upper 12, and the result is 22.
    const float f = (c * (1.0f - fx) + d * fx) * fy + (a * (1.0f - fx) + b * fx) * (1.0f - fy);
    if (kind_ == GDB_CHAN_8U) {
      *raw = std::clamp(std::trunc(static_cast<double>(f) + 0.5), 0.0, 255.0);
      *value = Lut(j, *raw);
      return;
    }
    *value = dMissing ? nd_ : Scale(j, f);
    *raw = *value;
  }

  // Cubic convolution (a = -1) or the windowed sin(x)/x over taps x taps;
  // the reference tap is (before, before).
  void Convolve(int j, double (*tap)[kMaxTaps], int taps, int before, double dx, double dy, double* value,
                double* raw) const {
    const double ref = tap[before][before];
    const double missing = kind_ == GDB_CHAN_8U ? ndByte_ : nd_;
    // The reference tap decides whether the output is missing. For bytes raw keeps the unmapped
    // missing value, so Store still recognises it after the lookup.
    if (noData_ && ref == missing) {
      *raw = missing;
      *value = kind_ == GDB_CHAN_8U ? Lut(j, missing) : (mode_ == kCubic ? Scale(j, missing) : missing);
      if (kind_ == GDB_CHAN_32R) *raw = *value;
      return;
    }
    // Missing neighbours take the reference value, so the no-data number does not bleed into valid
    // pixels.
    if (noData_)
      for (int a = 0; a < taps; ++a)
        for (int b = 0; b < taps; ++b)
          if (tap[a][b] == missing) tap[a][b] = ref;
    double across[kMaxTaps];
    // The kernel is separable: each row is reduced at dx first, then the column of row results at
    // dy.
    for (int a = 0; a < taps; ++a) across[a] = mode_ == kCubic ? Cubic(tap[a], dx) : SinX(tap[a], before, dx);
    double f = mode_ == kCubic ? Cubic(across, dy) : SinX(across, before, dy);
    if (kind_ == GDB_CHAN_8U) {
      // Half is added for cubic only, so 99.6 is stored as 100 there and as 99 with sin(x)/x,
      // because both are truncated below.
      if (mode_ == kCubic) f += 0.5;
      *raw = f < 0 ? 0.0 : f > 255 ? 255.0 : std::trunc(f);
      *value = Lut(j, *raw);
      return;
    }
    *value = Scale(j, f);
    *raw = *value;
  }

  static double Cubic(const double* p, double t) {
    // Runs from p[1] at t = 0 to p[2] at t = 1. It can overshoot: 0, 100, 100, 0 at t = 0.5 gives
    // 125, which is why byte results are clamped.
    return p[1] + t * (p[2] - p[0]) + t * t * (2 * p[0] - 2 * p[1] + p[2] - p[3]) +
           t * t * t * (p[3] + p[1] - p[0] - p[2]);
  }

  double SinX(const double* p, int ref, double d) const {
    // Up to 1/128 of a pixel off the reference, its value is returned unchanged.
    if (d <= 0.0078125) return p[ref];
    const int k = static_cast<int>(std::floor(64 * d + 0.5));
    double sum = 0.0;
    // Taps on the reference side lie m + d away and those beyond it m - d, both in steps of 1/64.
    // For d = 0.25, k is 16, so the reference uses entry 16 and its right neighbour entry 48. As k
    // is at most 64, the index stays within 0 to 64 * radius_.
    for (int m = 0; m < radius_; ++m) sum += p[ref - m] * table_[k + 64 * m];
    for (int m = 1; m <= radius_; ++m) sum += p[ref + m] * table_[64 * m - k];
    return sum;
  }

  // Merges the new values with the block's and stores them.
  void Store(int c, int r, double w, double* value, const double* raw) {
    const size_t pixel = static_cast<size_t>(r - blockTop_) * blockG_ + (c - blockK_);
    // Bitmaps are overwritten bit by bit, so a zero clears what was there; neither the feather
    // weight nor no-data plays a part.
    if (kind_ == GDB_CHAN_BITMAP) {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (pixel & 7));
      if (value[0] != 0)
        bits_[pixel >> 3] |= mask;
      else
        bits_[pixel >> 3] &= static_cast<uint8_t>(~mask);
      return;
    }
    const bool byte = kind_ == GDB_CHAN_8U;
    const double missing = byte ? ndByte_ : nd_;
    double* existing = existing_.data();
    for (int j = 0; j < nch_; ++j)
      existing[j] = byte ? bytes_[pixel * nch_ + j] : static_cast<double>(reals_[pixel * nch_ + j]);
    if (w != 0 || noData_) {
      // Here a pixel is missing only if all its channels are. With 0 as the missing value, a new
      // pixel of 0, 12, 7 is kept whole; in the other modes its first channel would keep the old
      // value.
      if (noData_ && mode_ == kCacheNearest && nch_ > 1) {
        bool oldMissing = true, newMissing = true;
        for (int j = 0; j < nch_; ++j) {
          oldMissing = oldMissing && existing[j] == missing;
          newMissing = newMissing && raw[j] == missing;
        }
        for (int j = 0; j < nch_; ++j) {
          if (oldMissing) existing[j] = value[j];
          if (newMissing) value[j] = existing[j];
        }
      } else if (noData_) {
        for (int j = 0; j < nch_; ++j) {
          // Each side fills in for the other before blending, so the missing value is not mixed
          // into a seam. The order matters when both are missing: the new value then stands.
          if (existing[j] == missing) existing[j] = value[j];
          if (raw[j] == missing) value[j] = existing[j];
        }
      }
      if (w != 0)
        for (int j = 0; j < nch_; ++j) {
          // With w = 0.25, an old 100 and a new 200 give 125. A weight of exactly 0 skips this
          // step, so the new value replaces the old one.
          double blended = (1 - w) * existing[j] + w * value[j];
          if (byte) blended = std::trunc(std::clamp(blended, 0.0, 255.0));
          value[j] = blended;
        }
    }
    for (int j = 0; j < nch_; ++j) {
      if (byte)
        bytes_[pixel * nch_ + j] = static_cast<uint8_t>(std::clamp(value[j], 0.0, 255.0));
      else
        reals_[pixel * nch_ + j] = static_cast<float>(value[j]);
    }
  }
};

// Must agree with the number of taps Interpolate uses for the mode, because SizeCache relies on it
// for the smallest cache.
int LinesNeeded(int mode) {
  switch (mode) {
    case kBilinear:
      return 2;
    case kCubic:
      return 4;
    case kSinX8:
      return 8;
    case kSinX16:
      return 16;
    default:
      return 1;
  }
}

// Queues one layer for channel 0 of the file and then one for each pair of input and output
// channels, and runs them together. The window array is passed by pointer, so it has to live until
// the transfer is done; without an output window a null pointer is passed.
void CopyMetadata(const WarpOptions& o, bool bitmap) {
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = o.outputFile;
  request->nFlags = GDB_TRANSFER_METADATA;
  int window[4];
  const int* w = nullptr;
  if (o.outputWindow) {
    window[0] = o.outputWindow->xOffset, window[1] = o.outputWindow->yOffset;
    window[2] = o.outputWindow->width, window[3] = o.outputWindow->height;
    w = window;
  }
  GDBAddTransferLayer(request, o.inputFile, 1, 0, nullptr, 0);
  for (int j = 0; j < o.channelCount; ++j)
    GDBAddTransferLayer(request, o.inputFile, bitmap ? 101 : 2, o.inputChannels[j], w, o.outputChannels[j]);
  GDBTransferLayers(request);
  GDBDestroyTransfer(request);
}

// One resampler over the window: the line cache for the data kind, then
// the engine (each bitmap on its own).
void RunMember(const WarpOptions& o, const int* window, int kind, int mode, int span, int spacing) {
  LineCache cache;
  cache.kind = kind;
  cache.source = o.inputFile;
  cache.width = GDBChanXSize(o.inputFile);
  cache.height = GDBChanYSize(o.inputFile);
  if (cache.width < 1 || cache.height < 1) IMPErrInt(11, IMP_ERROR, "inputFile", 0, -1);
  cache.bitInput = o.bitChannelInput != 0;
  if (kind == GDB_CHAN_BITMAP) {
    cache.channels = 1;
    SizeCache(cache, o, 1);
    // The engine reads and writes only the first entry of the channel lists for bitmaps, so each
    // pass gets a copy of the options with its lists advanced by one.
    for (int j = 0; j < o.channelCount; ++j) {
      WarpOptions one = o;
      one.channelCount = 1;
      one.inputChannels = o.inputChannels + j;
      one.outputChannels = o.outputChannels + j;
      cache.sourceChannels = one.inputChannels;
      // The slots still hold lines of the previous bitmap under the same line numbers.
      cache.Empty();
      WarpRun(one, window, kind, kNearest, cache, span, 1).Run();
    }
  } else {
    cache.channels = o.channelCount;
    cache.sourceChannels = o.inputChannels;
    // Bitmap sources name segments, which the bit-channel reader checks.
    for (int j = 0; j < o.channelCount && !o.bitChannelInput; ++j)
      if (GDBChanType(o.inputFile, o.inputChannels[j]) == 0)
        IMPErrInt(11, IMP_ERROR, "inputChannels", o.inputChannels[j], j);
    // Memory is tried first; slots are set up only when the source cannot be used where it lies.
    if (!AttachMemory(cache)) SizeCache(cache, o, LinesNeeded(mode));
    WarpRun(o, window, kind, mode, cache, span, spacing).Run();
  }
}

int Warp(WarpOptions* options) {
  const WarpOptions& o = *options;
  int window[4];
  int span = 0;
  WarpBounds(options, window, &span);
  // An empty window returns 0 without raising an error, and before the channel count is checked.
  if (window[2] < 1 || window[3] < 1) return 0;
  if (o.channelCount < 1) IMPErrInt(11, IMP_ERROR, "channelCount", o.channelCount, -1);
  int kind = GDB_CHAN_8U;
  if (o.bitChannelInput && o.bitmapOutput) {
    kind = GDB_CHAN_BITMAP;
  } else {
    for (int j = 0; j < o.channelCount; ++j) {
      const int type = GDBChanType(o.outputFile, o.outputChannels[j]);
      if (type == 0) IMPErrInt(11, IMP_ERROR, "outputChannels", o.outputChannels[j], j);
      // The output channels choose the type of the warp: a single one that is not 8-bit makes all
      // channels run as reals.
      if (type != GDB_CHAN_8U) kind = GDB_CHAN_32R;
    }
  }
  int mode = o.resampling;
  if (kind == GDB_CHAN_BITMAP && mode != kNearest) {
    IMPError(108, IMP_WARNING, "%s",
             NLSLookup("@OnlyNearestResamplingSupported:For bitmaps, only nearest neighbor resampling is "
                       "supported...\nthe registration will be done using nearest neighbor resampling.\n"));
    // The mode is replaced before the range check, so an illegal mode on a bitmap draws the
    // warning and not the error.
    mode = kNearest;
  }
  if (mode < kNearest || mode > kCacheNearest)
    IMPError(11, IMP_ERROR, "%s",
             MkName(NLSLookup("@IllegalResampleModePassedToWarpImage:Illegal Resample Mode passed to "
                              "WarpImage():%d\n"),
                    mode));
  // A step of 1 or less means the transform is called for every pixel. Bitmaps and the
  // cache-nearest mode work that way whatever step is asked for.
  const int spacing = kind == GDB_CHAN_BITMAP || mode == kCacheNearest ? 1 : std::max(1, o.sampleStep);
  RunMember(o, window, kind, mode, span, spacing);
  if (o.transferLayers) CopyMetadata(o, kind == GDB_CHAN_BITMAP);
  return 1;
}

}  // namespace

int WarpImage(WarpOptions* options) {
  // The trap gives 0 as its fallback value, the same answer as for an empty window, so a caller
  // cannot tell the two apart by the result alone.
  return IMPTrapValue(0, [&] { return Warp(options); });
}

namespace {

// A member called on its own, inside its own error trap.
void Member(const WarpOptions* options, const int* window, int kind, int mode, int spacing, int span) {
  IMPTrap([&] { RunMember(*options, window, kind, mode, span, std::max(1, spacing)); });
}

// Anything other than kSinX16 in the options selects the 8-tap kernel.
int SinXMode(const WarpOptions* options) { return options->resampling == kSinX16 ? kSinX16 : kSinX8; }

}  // namespace

void WarpNearest(const WarpOptions* options, const int* window, int kind, int span) {
  Member(options, window, kind, kNearest, 1, span);
}
void WarpCacheNearest(const WarpOptions* options, const int* window, int kind) {
  Member(options, window, kind, kCacheNearest, 1, 0);
}
void WarpNearestSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span) {
  Member(options, window, kind, kNearest, spacing, span);
}
void WarpBilinear(const WarpOptions* options, const int* window, int kind, int span) {
  Member(options, window, kind, kBilinear, 1, span);
}
void WarpBilinearSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span) {
  Member(options, window, kind, kBilinear, spacing, span);
}
void WarpCubic(const WarpOptions* options, const int* window, int kind, int span) {
  Member(options, window, kind, kCubic, 1, span);
}
void WarpCubicSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span) {
  Member(options, window, kind, kCubic, spacing, span);
}
void WarpSinX(const WarpOptions* options, const int* window, int kind, int span) {
  Member(options, window, kind, SinXMode(options), 1, span);
}
void WarpSinXSampling(const WarpOptions* options, const int* window, int kind, int spacing, int span) {
  Member(options, window, kind, SinXMode(options), spacing, span);
}

// Answers the window as offsets from 0 plus width and height. With a cutline it is the polygon's
// bounding box and the span stays 0; otherwise the transform is sampled over the output. Either
// way it is then clipped to the output file and to the caller's window.
void WarpBounds(const WarpOptions* options, int* window, int* inputSpan) {
  const WarpOptions& o = *options;
  const int dstW = GDBChanXSize(o.outputFile), dstH = GDBChanYSize(o.outputFile);
  int64_t minX, maxX, minY, maxY;
  *inputSpan = 0;
  if (o.cutline && o.cutlineCount > 0) {
    double lx = o.cutline[0], hx = o.cutline[0], ly = o.cutline[1], hy = o.cutline[1];
    for (int i = 1; i < o.cutlineCount; ++i) {
      lx = std::fmin(lx, o.cutline[2 * i]), hx = std::fmax(hx, o.cutline[2 * i]);
      ly = std::fmin(ly, o.cutline[2 * i + 1]), hy = std::fmax(hy, o.cutline[2 * i + 1]);
    }
    const int64_t widen = static_cast<int64_t>(o.featherWidth + 3);
    // Clamped before the cast so that extreme vertices stay in the range an integer can hold.
    auto clampInt = [](double v) { return static_cast<int64_t>(std::fmax(std::fmin(v, 2e9), -2e9)); };
    minX = clampInt(lx) - widen, maxX = clampInt(hx) + widen;
    minY = clampInt(ly) - widen, maxY = clampInt(hy) + widen;
  } else {
    const int srcW = GDBChanXSize(o.inputFile), srcH = GDBChanYSize(o.inputFile);
    // The ends start out crossed, so the first sample that lands in the source sets both of them.
    minX = dstW + 1, maxX = 0, minY = dstH + 1, maxY = 0;
    int64_t lowU = 0, highU = 0;
    bool any = false;
    // Running to dstH + 6 in steps of 7 brings the last sample to the final line or past it: for
    // 100 lines it is at 105.
    for (int y = 0; y <= dstH + 6; y += 7)
      for (int x = 0; x <= dstW + 6; x += 7) {
        double u, v;
        o.transform(o.transformData, x - 0.5, y - 0.5, &u, &v);
        if (!Inside(u + 1, srcW) || !Inside(v + 1, srcH)) continue;
        const int64_t iu = static_cast<int64_t>(u + 1);
        lowU = any ? std::min(lowU, iu) : iu;
        highU = any ? std::max(highU, iu) : iu;
        any = true;
        minX = std::min<int64_t>(minX, x), maxX = std::max<int64_t>(maxX, x);
        minY = std::min<int64_t>(minY, y), maxY = std::max<int64_t>(maxY, y);
      }
    // Samples are 7 apart, so the true border can lie between a hit and the next miss; the margin
    // covers such gaps.
    minX -= 20, maxX += 20, minY -= 20, maxY += 20;
    if (minX > maxX || minY > maxY) minX = 0, maxX = dstW + 1, minY = 0, maxY = dstH + 1;
    *inputSpan = static_cast<int>(highU - lowU);
  }
  // The upper end is never allowed below the lower one, so a window wholly off the output ends
  // with width 0 instead of a negative one, which Warp takes as nothing to do.
  minX = std::max<int64_t>(minX, 0), maxX = std::max(std::min<int64_t>(maxX, dstW), minX);
  minY = std::max<int64_t>(minY, 0), maxY = std::max(std::min<int64_t>(maxY, dstH), minY);
  if (const ChannelWindow* w = o.outputWindow) {
    minX = std::max<int64_t>(minX, w->xOffset), maxX = std::max(std::min<int64_t>(maxX, w->xOffset + w->width), minX);
    minY = std::max<int64_t>(minY, w->yOffset), maxY = std::max(std::min<int64_t>(maxY, w->yOffset + w->height), minY);
  }
  window[0] = static_cast<int>(minX), window[1] = static_cast<int>(minY);
  window[2] = static_cast<int>(maxX - minX), window[3] = static_cast<int>(maxY - minY);
}
