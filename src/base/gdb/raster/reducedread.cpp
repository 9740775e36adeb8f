// The reduced reads: buffer cells spanned over the window, a stored overview taken where one suits, and the window
// read in bands at full resolution and reduced to means or modes, with exact integer sums for bytes.
#include "base/gdb/raster/reducedread.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"

namespace {

// The window rows (or columns) one buffer row (or column) covers.
struct Span {
  int first, last;
};

// The spans of `cells` buffer cells over `size` window cells: cell i (from
// 1) starts after the previous cell's last one (on it, when the buffer is
// not smaller than the window) and ends at trunc(i * ratio - 1), the last
// cell at the window's end; every span holds at least one and at most
// ceil(ratio) + 1 cells.
std::vector<Span> MakeSpans(int cells, int size) {
  const double ratio = static_cast<double>(size) / cells;
  const int most = static_cast<int>(std::ceil(ratio)) + 1;
  std::vector<Span> spans(static_cast<size_t>(cells));
  int previous = 0;
  for (int i = 1; i <= cells; ++i) {
    int f = i == 1 ? 0 : (cells >= size ? previous : previous + 1);
    int l = i == cells ? size - 1 : static_cast<int>(i * ratio - 1);
    f = std::min(f, size - 1);
    l = std::min(std::max(l, f), std::min(size - 1, f + most - 1));
    spans[static_cast<size_t>(i - 1)] = {f, l};
    previous = l;
  }
  return spans;
}

// The column spans of a row of cells, and the runs of cells side by side
// of one width, which share a divisor.
struct Columns {
  struct Run {
    size_t begin, end;
    int width;
  };
  std::vector<Span> spans;
  std::vector<Run> runs;
};

// The columns, kept for the next call: an overview is read a row of cells
// at a time, all with the same column spans.
const Columns& ColumnsOf(int cells, int size) {
  thread_local int lastCells = -1, lastSize = -1;
  thread_local Columns last;
  if (cells != lastCells || size != lastSize) {
    last.spans = MakeSpans(cells, size);
    last.runs.clear();
    for (size_t k = 0; k < last.spans.size(); ++k) {
      const int width = last.spans[k].last - last.spans[k].first + 1;
      if (last.runs.empty() || last.runs.back().width != width)
        last.runs.push_back({k, k + 1, width});
      else
        last.runs.back().end = k + 1;
    }
    lastCells = cells;
    lastSize = size;
  }
  return last;
}

// Moves the window onto a stored overview that already holds the channel at
// a reduction not above the one asked for (within 0.05); the last listed of
// equal reductions wins. False when there is none.
bool TakeOverview(bool needBuilt, FILE*& fp, int& x, int& y, int& w, int& h, int bw, int bh, int& channel) {
  int count = 0;
  std::unique_ptr<GDBOverview, HeapFree> list(GDBGetOverviews(fp, &count));
  const double wanted = std::max(static_cast<double>(w) / bw, static_cast<double>(h) / bh);
  const GDBOverview* best = nullptr;
  for (int i = 0; i < count; ++i) {
    const GDBOverview& o = list.get()[i];
    if (o.baseChannel != channel || !o.valid || (needBuilt && !o.built) || o.level > wanted + 0.05) continue;
    if (!best || o.level >= best->level) best = &o;
  }
  if (!best || !best->file) return false;

  if (y == 0)
    DebugOver(1, "<GDBAvgRead(%s,%d): satisified from overview %s,%d>\n", fp2name(fp), channel, fp2name(best->file),
              best->channel);
  // The same part of the image in the overview's pixels, kept inside it.
  auto onto = [](int& offset, int& size, int64_t from, int64_t to) {
    if (from < 1 || to < 1) return;
    const double d = static_cast<double>(to);
    const int64_t o = std::min<int64_t>(static_cast<int64_t>(d * offset / from), to - 1);
    const int64_t s = std::max<int64_t>(1, std::min<int64_t>(static_cast<int64_t>(d * (size + 0.5) / from), to - o));
    offset = static_cast<int>(o);
    size = static_cast<int>(s);
  };
  onto(x, w, GDBChanXSize(fp), GDBChanXSize(best->file));
  onto(y, h, GDBChanYSize(fp), GDBChanYSize(best->file));
  channel = best->channel;
  fp = best->file;
  return true;
}

// True when the channel's samples are bytes that its driver hands out
// as they are stored: a driver that does not tell a channel's type
// answers 8U for it, so the type alone does not say so.
bool StoredAsBytes(FILE* fp, int channel) {
  if (GDBChanType(fp, channel) != GDB_CHAN_8U) return false;
  const GDBInfo_s* info = GDBHandleInfo(fp, 11);
  return info && info->ByteChanIO;
}

// Reads the window band by band at full resolution and hands each band
// with the column spans to `reduce`, which fills the band's buffer row.
// A reducer that takes bytes is handed the bands of channels stored as
// bytes as they are, when its sums of them cannot overflow.
template <class Reduce>
void ReducedRead(bool needBuilt, FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel,
                 Reduce reduce) {
  if (bw >= w && bh >= h) {
    GDBRealChanIO(fp, 0, x, y, w, h, buffer, bw, bh, 1, &channel);
    return;
  }
  if (bw < 1 || bh < 1 || w < 1 || h < 1) return;
  TakeOverview(needBuilt, fp, x, y, w, h, bw, bh, channel);

  const std::vector<Span> rows = MakeSpans(bh, h);
  int tallest = 1;
  for (const Span& r : rows) tallest = std::max(tallest, r.last - r.first + 1);
  const size_t samples = static_cast<size_t>(tallest) * static_cast<size_t>(w);
  // The columns are asked for after each read: a read may ask for others.
  auto reduceBands = [&](auto* sample, auto read) {
    std::vector<std::remove_pointer_t<decltype(sample)>> band(samples);
    for (int i = 0; i < bh; ++i) {
      const Span& r = rows[static_cast<size_t>(i)];
      const int n = r.last - r.first + 1;
      read(fp, 0, x, y + r.first, w, n, band.data(), w, n, 1, &channel);
      reduce(band.data(), w, n, ColumnsOf(bw, w), buffer + static_cast<size_t>(i) * static_cast<size_t>(bw));
    }
  };
  if constexpr (Reduce::kTakesBytes) {
    if (tallest <= Reduce::kTallestOfBytes && StoredAsBytes(fp, channel))
      return reduceBands(static_cast<uint8_t*>(nullptr), GDBByteChanIO);
  }
  reduceBands(static_cast<float*>(nullptr), GDBRealChanIO);
}

// Each cell's mean: the band is walked row by row so that the reads stay
// in line with memory.
//
// Bytes are summed as integers. That gives the same means as the sums of
// their reals: every partial sum of those is an integer far below 2^53,
// so each double addition is exact whatever its order, and the cell's
// double sum is the integer sum itself, divided by the same double.
struct Mean {
  static constexpr bool kTakesBytes = true;
  // Column sums of at most this many rows fit 32 bits.
  static constexpr int kTallestOfBytes = static_cast<int>(UINT32_MAX / 255);
  std::vector<double> sums;
  void operator()(const float* band, int w, int rows, const Columns& cells, float* out) {
    const std::vector<Span>& columns = cells.spans;
    sums.assign(columns.size(), 0.0);
    for (int r = 0; r < rows; ++r) {
      const float* line = band + static_cast<size_t>(r) * static_cast<size_t>(w);
      for (size_t k = 0; k < columns.size(); ++k) {
        double sum = 0;
        for (int c = columns[k].first; c <= columns[k].last; ++c) sum += line[c];
        sums[k] += sum;
      }
    }
    for (size_t k = 0; k < columns.size(); ++k)
      out[k] = static_cast<float>(sums[k] / (static_cast<double>(columns[k].last - columns[k].first + 1) * rows));
  }
  void operator()(const uint8_t* band, int w, int rows, const Columns& cells, float* out) {
    // Nothing here reads a channel, so one buffer serves every call.
    thread_local std::vector<uint32_t> columnSums;
    columnSums.resize(std::max(columnSums.size(), static_cast<size_t>(w)));
    uint32_t* to = columnSums.data();
    for (int c = 0; c < w; ++c) to[c] = band[c];
    for (int r = 1; r < rows; ++r) {
      const uint8_t* line = band + static_cast<size_t>(r) * static_cast<size_t>(w);
      for (int c = 0; c < w; ++c) to[c] += line[c];
    }
    // The loop over a run knows its width where that is narrow.
    for (const Columns::Run& r : cells.runs) {
      const float* means = MeansOf(int64_t{r.width} * rows, cells.spans.size());
      const Span* run = cells.spans.data() + r.begin;
      const size_t n = r.end - r.begin;
      float* cellsOut = out + r.begin;
      if (!means) {
        const double count = static_cast<double>(r.width) * rows;
        Cells<0>(to, run, n, r.width, cellsOut,
                 [count](uint64_t sum) { return static_cast<float>(static_cast<double>(sum) / count); });
        continue;
      }
      const auto lookUp = [means](uint64_t sum) { return means[sum]; };
      switch (r.width) {
        case 2:
          Cells<2>(to, run, n, 2, cellsOut, lookUp);
          break;
        case 3:
          Cells<3>(to, run, n, 3, cellsOut, lookUp);
          break;
        case 4:
          Cells<4>(to, run, n, 4, cellsOut, lookUp);
          break;
        default:
          Cells<0>(to, run, n, r.width, cellsOut, lookUp);
      }
    }
  }

 private:
  // Each cell's mean of its column sums' total; W is the width when the
  // loop is built for one, else 0.
  template <int W, class MeanOf>
  static void Cells(const uint32_t* to, const Span* run, size_t n, int width, float* out, MeanOf meanOf) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t* from = to + run[i].first;
      uint64_t sum = 0;
      for (int c = 0; c < (W ? W : width); ++c) sum += from[c];
      out[i] = meanOf(sum);
    }
  }
  // The means of every sum of `count` bytes, kept for the next calls: an
  // overview is read a row of cells at a time, nearly all of one size, and
  // a look-up is much cheaper than a division. Each entry is the division
  // a cell of that sum makes (its count of width times rows is exact as a
  // double), so the means are the same. Null for cells too large to be
  // worth a table, or where a row has fewer cells than the table has
  // entries, so that making one never costs more than the row's divisions.
  static const float* MeansOf(int64_t count, size_t cells) {
    constexpr int64_t kLargest = 256;
    struct Table {
      int64_t count = 0;
      std::vector<float> means;
    };
    thread_local Table tables[4];
    thread_local unsigned next = 0;
    for (const Table& t : tables)
      if (t.count == count) return t.means.data();
    const int64_t entries = 255 * count + 1;
    if (count > kLargest || static_cast<int64_t>(cells) < entries) return nullptr;
    Table& t = tables[next++ % 4];
    t.count = count;
    t.means.resize(static_cast<size_t>(entries));
    for (int64_t sum = 0; sum < entries; ++sum)
      t.means[static_cast<size_t>(sum)] = static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
    return t.means.data();
  }
};

// Each cell's most frequent value.
struct Mode {
  static constexpr bool kTakesBytes = false;
  std::vector<float> distinct;
  std::vector<int64_t> counts;
  void operator()(const float* band, int w, int rows, const Columns& cells, float* out) {
    const std::vector<Span>& columns = cells.spans;
    for (size_t k = 0; k < columns.size(); ++k) {
      distinct.clear();
      counts.clear();
      for (int c = columns[k].first; c <= columns[k].last; ++c)
        for (int r = 0; r < rows; ++r) {
          const float v = band[static_cast<size_t>(r) * static_cast<size_t>(w) + c];
          size_t d = 0;
          if (!std::isnan(v))
            while (d < distinct.size() && !(distinct[d] == v)) ++d;
          if (d == distinct.size()) {
            distinct.push_back(v);
            counts.push_back(0);
          }
          ++counts[d];
        }
      size_t best = 0;
      for (size_t d = 1; d < distinct.size(); ++d)
        if (counts[d] > counts[best]) best = d;
      out[k] = distinct[best];
    }
  }
};

}  // namespace

void GDBAvgRead(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                int bufferYSize, int channel) {
  ReducedRead(true, fp, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channel, Mean{});
}

void GDBModeRead(FILE* fp, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferXSize,
                 int bufferYSize, int channel) {
  ReducedRead(false, fp, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channel, Mode{});
}
