// Gap filling of a channel window: the tables of good neighbours around
// each gap by row and by column, the interpolation between them, and the
// smoothing of the filled pixels over a stream of padded row buffers.
#include "cv/styles/gapfill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "gearkit/compat.h"

namespace {

// A good pixel next to a gap: its position along the row or column, and
// its value; -1 and width (or lines) with -1.0 stand for none.
struct GapPoint {
  int position;
  double value;
};

// Pairs of points: the last good one before a gap and the first after it.
class GapTable {
 public:
  void Append(GapPoint point) {
    if (!points.empty()) {
      const bool second = points.size() % 2 == 1;
      const int last = points.back().position;
      if (second ? point.position <= last : point.position < last) {
        PopupMessage("Error adding in the table", nullptr);
        return;
      }
    }
    // Grown a few points at a time: most rows have no gap at all.
    if (points.size() == points.capacity()) points.reserve(points.size() + 16);
    points.push_back(point);
  }
  // The first pair that encloses the position strictly, or null.
  const GapPoint* Enclosing(int position) const {
    for (size_t k = 0; k + 1 < points.size(); k += 2)
      if (points[k].position < position && position < points[k + 1].position) return &points[k];
    return nullptr;
  }

 private:
  std::vector<GapPoint> points;
};

// The last point seen along a row or a column, and whether a gap is open.
struct Walk {
  GapPoint last{-1, -1.0};
  bool inGap = false;
};

class GapFill {
 public:
  explicit GapFill(const TYRNGapFillRequest& r)
      : r(r),
        width(r.width),
        lines(r.lines),
        rows(static_cast<size_t>(r.lines)),
        columns(static_cast<size_t>(r.width)) {}

  int Run(IMPProgressFunc progress, void* data) {
    const int n = r.kernelWidth, h = (n - 1) / 2;
    const bool round = GDBChanType(r.output, r.outputChannel) != 4;
    ReadWorkMask();
    BuildTables();
    progress(-1.0, nullptr, data);

    const size_t padded = static_cast<size_t>(width) + n;
    std::vector<std::vector<float>> buffers(static_cast<size_t>(n), std::vector<float>(padded));
    std::vector<float> line(static_cast<size_t>(width)), out(static_cast<size_t>(width));
    ReadFilled(0, &line);
    for (int i = 0; i <= h; ++i) Pad(line, &buffers[i]);
    for (int i = 1; i <= h; ++i) {
      if (i < lines) ReadFilled(i, &line);
      Pad(line, &buffers[h + i]);
    }
    std::vector<double> sums(static_cast<size_t>(n));
    std::vector<float> usable;
    usable.reserve(static_cast<size_t>(n) * n);
    for (int y = 0; y < lines; ++y) {
      if (!progress(static_cast<double>(y + 1) / lines, "Smoothing the interpolated values", data)) return 0;
      Debug("Y = %4d and nIndex = %7d\n", y, y * width);
      for (int x = 0; x < width; ++x) {
        const float c = buffers[h][x + h];
        if (!Bit(x, y) || !Usable(c)) {
          out[x] = r.keep == 1 ? c : 0.0f;
          continue;
        }
        usable.clear();
        bool all = true;
        for (int k = 0; k < n; ++k)
          for (int j = 0; j < n; ++j) {
            const float v = buffers[k][x + j];
            if (Usable(v))
              usable.push_back(v);
            else
              all = false;
          }
        double result;
        if (all) {
          result = Convolve(buffers, x, r.weights, &sums);
          if (r.secondKernel == 1) result = std::fabs(result - Convolve(buffers, x, r.secondWeights, &sums));
        } else {
          // Next to a pixel left empty, the kernel's sum would mix in the
          // empty value: the neighbours' median stands in.
          if (usable.size() % 2 == 0) usable.push_back(usable.front());
          std::nth_element(usable.begin(), usable.begin() + usable.size() / 2, usable.end());
          result = usable[usable.size() / 2];
        }
        out[x] = static_cast<float>(round ? std::floor(result + 0.5) : result);
      }
      int channel = r.outputChannel;
      GDBRealChanIOLow(r.output, 1, r.outputX, r.outputY + y, width, 1, out.data(), width, 1, 1, &channel);
      if (y == lines - 1) break;
      // The oldest buffer takes the next row; past the bottom the last
      // row read is repeated.
      std::rotate(buffers.begin(), buffers.begin() + 1, buffers.end());
      if (y + h + 1 < lines) ReadFilled(y + h + 1, &line);
      Pad(line, &buffers[n - 1]);
    }
    progress(1.0, nullptr, data);
    return 1;
  }

 private:
  bool Excluded(float v) const {
    return (r.exclusionMode == 1 && v == r.low) || (r.exclusionMode == 2 && r.low <= v && v <= r.high);
  }
  bool Usable(float v) const { return !Excluded(v) && v != r.noData; }
  bool Bit(int x, int y) const {
    const int64_t k = static_cast<int64_t>(y) * width + x;
    return (work[static_cast<size_t>(k >> 3)] & (0x80 >> (k & 7))) != 0;
  }
  void ClearBit(int x, int y) {
    const int64_t k = static_cast<int64_t>(y) * width + x;
    work[static_cast<size_t>(k >> 3)] &= static_cast<uint8_t>(~(0x80 >> (k & 7)));
  }

  void ReadWorkMask() {
    const size_t bytes = static_cast<size_t>((static_cast<int64_t>(width) * lines + 7) / 8);
    if (r.mask && r.maskSegment > 0) {
      work.assign(bytes, 0);
      GDBBitmapIO(r.mask, 0, r.maskSegment, r.inputX, r.inputY, width, lines, work.data(), width, lines);
    } else {
      work.assign(bytes, 0xFF);
    }
  }

  void ReadRow(int y, std::vector<float>* values) {
    if (y == cachedRow) {
      *values = cache;
      return;
    }
    int channel = r.inputChannel;
    GDBRealChanIO(r.input, 0, r.inputX, r.inputY + y, width, 1, values->data(), width, 1, 1, &channel);
    cache = *values;
    cachedRow = y;
  }

  void BuildTables() {
    std::vector<float> values(static_cast<size_t>(width));
    std::vector<Walk> down(static_cast<size_t>(width));
    for (int y = 0; y < lines; ++y) {
      ReadRow(y, &values);
      Walk across;
      for (int x = 0; x < width; ++x) {
        const float v = values[x];
        Walk& column = down[x];
        const bool gap = v == r.noData || ((r.exclusionMode == 1 || r.exclusionMode == 2) && v == r.low);
        if (gap) {
          if (!across.inGap) rows[y].Append(across.last);
          if (!column.inGap) columns[x].Append(column.last);
          across.inGap = column.inGap = true;
        } else {
          if (across.inGap) rows[y].Append({x, v});
          if (column.inGap) columns[x].Append({y, v});
          across.inGap = column.inGap = false;
          ClearBit(x, y);
        }
        across.last = {x, v};
        column.last = {y, v};
      }
      if (across.inGap) rows[y].Append({width, -1.0});
    }
    for (int x = 0; x < width; ++x)
      if (down[x].inGap) columns[x].Append({lines, -1.0});
  }

  // The estimate along one line and the distance to its nearer good
  // neighbour; false without either neighbour.
  static bool Estimate(const GapPoint* pair, int at, int end, double* estimate, double* distance) {
    const GapPoint& before = pair[0];
    const GapPoint& after = pair[1];
    const bool hasBefore = before.position >= 0, hasAfter = after.position < end;
    if (hasBefore && hasAfter) {
      *estimate =
          before.value + (after.value - before.value) / (after.position - before.position) * (at - before.position);
      *distance = std::min(at - before.position, after.position - at);
    } else if (hasAfter) {
      *estimate = after.value;
      *distance = after.position - at;
    } else if (hasBefore) {
      *estimate = before.value;
      *distance = at - before.position;
    } else {
      return false;
    }
    return true;
  }

  float Interpolate(int x, int y, float value) const {
    if (value != r.noData || !Bit(x, y)) return value;
    const GapPoint* across = rows[y].Enclosing(x);
    const GapPoint* down = columns[x].Enclosing(y);
    if (!across || !down) return value;
    double rowValue = 0, rowDistance = -1, columnValue = 0, columnDistance = -1;
    const bool row = Estimate(across, x, width, &rowValue, &rowDistance);
    const bool column = Estimate(down, y, lines, &columnValue, &columnDistance);
    if (!row && !column) return r.noData;
    if (!row) return static_cast<float>(columnValue);
    if (!column) return static_cast<float>(rowValue);
    // The direction with the nearer neighbour weighs more.
    return static_cast<float>((rowValue * columnDistance + columnValue * rowDistance) / (rowDistance + columnDistance));
  }

  void ReadFilled(int y, std::vector<float>* values) {
    ReadRow(y, values);
    for (int x = 0; x < width; ++x) (*values)[x] = Interpolate(x, y, (*values)[x]);
  }

  void Pad(const std::vector<float>& values, std::vector<float>* buffer) const {
    const int h = (r.kernelWidth - 1) / 2;
    for (size_t i = 0; i < buffer->size(); ++i)
      (*buffer)[i] = values[static_cast<size_t>(std::clamp(static_cast<int>(i) - h, 0, width - 1))];
  }

  // The kernel applied by columns, then across them.
  double Convolve(const std::vector<std::vector<float>>& buffers, int x, const float* w,
                  std::vector<double>* sums) const {
    const int n = r.kernelWidth, h = (n - 1) / 2;
    std::vector<double>& s = *sums;
    for (int j = 0; j < n; ++j) {
      double sum = 0;
      for (int k = 0; k < h; ++k) sum += static_cast<double>(w[k]) * (buffers[k][x + j] + buffers[n - 1 - k][x + j]);
      s[j] = sum + static_cast<double>(w[h]) * buffers[h][x + j];
    }
    double result = 0;
    for (int k = 0; k < h; ++k) result += static_cast<double>(w[k]) * (s[k] + s[n - 1 - k]);
    return result + static_cast<double>(w[h]) * s[h];
  }

  const TYRNGapFillRequest& r;
  const int width, lines;
  std::vector<GapTable> rows, columns;
  std::vector<uint8_t> work;
  std::vector<float> cache;
  int cachedRow = -1;
};

}  // namespace

int TYRNFillAndSmooth(const TYRNGapFillRequest* request, IMPProgressFunc progress, void* data) {
  if (!request || request->width <= 0 || request->lines <= 0 || request->kernelWidth < 1 ||
      request->kernelWidth % 2 == 0 || !request->weights || (request->secondKernel == 1 && !request->secondWeights))
    return 0;
  if (!progress) progress = IMPDummyProgress;
  int answer = 0;
  if (!IMPTrapCallHere([&] {
        GapFill fill(*request);
        answer = fill.Run(progress, data);
      }))
    return 0;
  return answer;
}
