// The frame's run: the size check, rows of reals or bytes padded by repeating the window's edge pixels, the rows
// rotated down a line at a time with the kernel told of each row in and out, and each output line written.
#include "base/raster/filterframe.h"

#include <algorithm>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

void CheckFilterSize(const char* name, int size) {
  if (size < 3 || size % 2 == 0) IMPErrInt(177, IMP_ERROR, name, size, -1);
}

namespace {

// Row p of width + fx values: input column clamp(p - hx, 0, width - 1).
template <class T>
void FillRow(T* row, const T* line, int width, int fx, int hx) {
  std::fill(row, row + hx, line[0]);
  std::copy(line, line + width, row + hx);
  std::fill(row + hx + width, row + width + fx, line[width - 1]);
}

// The kernel's calls and the frame's rows for each sample kind.
void In(FilterKernel& k, const float* row, int length) { k.RowIn(row, length); }
void In(FilterKernel& k, const uint8_t* row, int length) { k.ByteRowIn(row, length); }
void Out(FilterKernel& k, const float* row, int length) { k.RowOut(row, length); }
void Out(FilterKernel& k, const uint8_t* row, int length) { k.ByteRowOut(row, length); }
void Line(FilterKernel& k, const FilterFrame& f, float* out) { k.Line(f, out); }
void Line(FilterKernel& k, const FilterFrame& f, uint8_t* out) { k.ByteLine(f, out); }
void Show(FilterFrame& f, const std::vector<float*>& rows) { f.rows = rows; }
void Show(FilterFrame& f, const std::vector<uint8_t*>& rows) { f.bytes.assign(rows.begin(), rows.end()); }

template <class T>
using ChanTransfer = void (*)(FILE*, int, int, int, int, int, T*, int, int, int, const int*);

// The window's lines read and the output lines written a block of lines
// at a time: a transfer per line cost more in system calls and page
// lookups than in copying its bytes. Lines are asked in rising order; the
// output lines are written when their block is full and when flushed.
constexpr int64_t kBlockBytes = 256 * 1024;

template <class T>
class LineBlocks {
 public:
  LineBlocks(const FilterIO_t& io, ChanTransfer<T> read, ChanTransfer<T> write)
      : io_(io),
        read_(read),
        write_(write),
        lines_(static_cast<int>(
            std::clamp<int64_t>(kBlockBytes / (int64_t{io.width} * static_cast<int64_t>(sizeof(T))), 1, io.height))),
        in_(static_cast<size_t>(io.width) * lines_),
        out_(in_.size()) {}
  // Window line `line`, valid until the next call.
  const T* In(int line) {
    if (line < inFirst_ || line >= inFirst_ + inCount_) {
      inFirst_ = line;
      inCount_ = std::min(lines_, io_.height - line);
      read_(io_.inputFile, 0, io_.inputXOffset, io_.inputYOffset + line, io_.width, inCount_, in_.data(), io_.width,
            inCount_, 1, &io_.inputChannel);
    }
    return in_.data() + static_cast<size_t>(line - inFirst_) * io_.width;
  }
  // Room for the next output line.
  T* Out() {
    if (pending_ == lines_) Flush();
    return out_.data() + static_cast<size_t>(pending_++) * io_.width;
  }
  void Flush() {
    if (pending_ == 0) return;
    write_(io_.outputFile, 1, io_.outputXOffset, io_.outputYOffset + outFirst_, io_.width, pending_, out_.data(),
           io_.width, pending_, 1, &io_.outputChannel);
    outFirst_ += pending_;
    pending_ = 0;
  }

 private:
  const FilterIO_t& io_;
  ChanTransfer<T> read_, write_;
  int lines_;
  std::vector<T> in_, out_;
  int inFirst_ = 0, inCount_ = 0, outFirst_ = 0, pending_ = 0;
};

// The rows rolled down the window a line at a time, each output line
// handed to the kernel and written: the window's lines read through the
// public transfer, the output lines written through the driver's. The
// lines before the one the progress function stops at are written.
template <class T>
int RunRows(const FilterIO_t& io, FilterFrame& f, const char* message, ProgressFunc progress, void* data,
            FilterKernel& kernel, ChanTransfer<T> read, ChanTransfer<T> write) {
  const int width = io.width, height = io.height, fx = f.fx, fy = f.fy;
  const size_t rowLength = static_cast<size_t>(width) + fx;
  const int length = static_cast<int>(rowLength);
  std::vector<T> store(rowLength * fy);
  LineBlocks<T> blocks(io, read, write);
  const T* line = nullptr;
  std::vector<T*> rows;
  for (int r = 0; r < fy; ++r) rows.push_back(store.data() + rowLength * r);

  // Rows above the first line repeat it; row r holds line max(0, r - hy).
  int lastRead = -1;
  for (int r = 0; r < fy; ++r) {
    const int want = std::min(std::max(0, r - f.hy), height - 1);
    if (want != lastRead) {
      line = blocks.In(want);
      lastRead = want;
    }
    FillRow(rows[r], line, width, fx, f.hx);
    In(kernel, rows[r], length);
  }
  Show(f, rows);

  for (int j = 0; j < height; ++j) {
    if (!progress(static_cast<double>(j + 1) / height, message, data)) {
      blocks.Flush();
      return 0;
    }
    f.lineStart = static_cast<int64_t>(j) * width;
    Line(kernel, f, blocks.Out());
    if (j == height - 1) break;
    // Below the window's last line its last line repeats.
    const int next = j + f.hy + 1;
    if (next < height && next != lastRead) {
      line = blocks.In(next);
      lastRead = next;
    }
    Out(kernel, rows[0], length);
    FillRow(rows[0], line, width, fx, f.hx);
    std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    In(kernel, rows[fy - 1], length);
    Show(f, rows);
  }
  blocks.Flush();
  return 1;
}

}  // namespace

int RunFilterFrame(const FilterIO_t& io, int fx, int fy, int keep, const char* message, ProgressFunc progress,
                   void* data, FilterKernel& kernel) {
  if (!progress) progress = IMPDummyProgress;
  const int width = io.width, height = io.height;
  if (width <= 0) IMPErrInt(177, IMP_ERROR, "width", width, -1);
  if (height <= 0) IMPErrInt(177, IMP_ERROR, "height", height, -1);
  FilterFrame f;
  f.width = width;
  f.fx = fx;
  f.fy = fy;
  f.hx = (fx - 1) / 2;
  f.hy = (fy - 1) / 2;
  f.keep = keep;
  const int outType = GDBChanType(io.outputFile, io.outputChannel);
  if (outType == 0) IMPErrInt(21, IMP_ERROR, "channel", io.outputChannel, -1);
  f.roundResult = outType != GDB_CHAN_32R;

  std::vector<uint8_t> mask;
  if (io.maskSegment > 0) {
    mask.assign(static_cast<size_t>((static_cast<int64_t>(width) * height + 7) / 8), 0);
    GDBBitmapIO(io.maskFile, 0, io.maskSegment, io.inputXOffset, io.inputYOffset, width, height, mask.data(), width,
                height);
    f.mask = mask.data();
  }
  // Bytes read as reals and written back from them are the same bytes; an
  // output not open for writing keeps the real transfer, which refuses it.
  const bool bytes = outType == GDB_CHAN_8U && fpTestFlag(io.outputFile, FPF_WRITE) &&
                     GDBChanType(io.inputFile, io.inputChannel) == GDB_CHAN_8U && kernel.TakesBytes(f);
  progress(-1.0, nullptr, data);
  if (!(bytes ? RunRows<uint8_t>(io, f, message, progress, data, kernel, GDBByteChanIO, GDBByteChanIOLow)
              : RunRows<float>(io, f, message, progress, data, kernel, GDBRealChanIO, GDBRealChanIOLow)))
    return 0;
  kernel.Finish();
  progress(1.0, nullptr, data);
  return 1;
}
