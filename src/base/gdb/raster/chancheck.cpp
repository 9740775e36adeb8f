// The channel list and window checks, including the expansion of channel ranges into a list.
#include "base/gdb/raster/chancheck.h"

#include <cstdint>
#include <cstdlib>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"

namespace {

// The handle must be open and its format known; answers the file's size.
void FileSize(FILE* fp, int* pixels, int* lines, int* channels) {
  GDBInfo_s* info = GDBHandleInfo(fp, 29);
  // GDBHandleInfo takes 29 as the number for an unknown handle; a null answer means the handle has
  // no driver record, which is reported separately as 11.
  if (!info) IMPErrChar(11, IMP_ERROR, "fp", fp2filename(fp));
  GDBSizeInfo(fp, pixels, lines, channels);
}

// Compares each entry with those after it, so the position reported is the 1-based place of the
// earlier of the two: {3, 5, 3} gives value 3 at position 1.
void Repeats(const char* name, const int* channels, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (channels[i] == channels[j]) IMPErrInt(102, IMP_ERROR, name, channels[i], i + 1);
}

// The appending side of CheckChRange.
class Expansion {
 public:
  Expansion(const char* name, int* output, int capacity) : name_(name), output_(output), capacity_(capacity) {}

  void Append(int value, int entry, int position) {
    // The room is tested before the store, so output is never written past its capacity. The error
    // carries the entry of the caller's list being expanded, not the value that did not fit.
    if (count_ >= capacity_) {
      if (Report) std::fprintf(Report, "Maximum no. of channels allowed: %5d\n", capacity_);
      IMPErrInt(6, IMP_ERROR, name_, entry, position);
    }
    output_[count_++] = value;
  }

  // The last value appended must not be among the earlier ones.
  void RefuseRepeat(int entry, int position) const {
    if (count_ < 2) return;
    for (int i = 0; i < count_ - 1; ++i)
      if (output_[i] == output_[count_ - 1]) IMPErrInt(102, IMP_ERROR, name_, entry, position);
  }

  int count() const { return count_; }

 private:
  const char* name_;
  int* output_;
  int capacity_;
  int count_ = 0;
};

}  // namespace

void CheckChan(FILE* fp, const char* name, const int* channels, int count) {
  int available = 0;
  FileSize(fp, nullptr, nullptr, &available);
  const int n = std::abs(count);
  // The range test comes before the repeat test, so a list with both faults is reported as error
  // 21.
  for (int i = 0; i < n; ++i)
    if (channels[i] < 1 || channels[i] > available) IMPErrInt(21, IMP_ERROR, name, channels[i], i + 1);
  if (count < 0) Repeats(name, channels, n);
}

void CheckChRange(const char* name, const int* channels, int count, int highest, int* output, int* outputCount,
                  int outputCapacity, int noDuplicates) {
  // Bad limits and flags are fatal and have no list position (-1), while a bad entry of the list
  // itself is an ordinary error with its 1-based position.
  if (count <= 0) IMPErrInt(11, IMP_FATAL, "NICHAN", count, -1);
  if (highest <= 0) IMPErrInt(11, IMP_FATAL, "MICHAN", highest, -1);
  if (outputCapacity <= 0) IMPErrInt(11, IMP_FATAL, "MOCHAN", outputCapacity, -1);
  if (noDuplicates != 0 && noDuplicates != 1) IMPErrInt(11, IMP_FATAL, "DUPFLG", noDuplicates, -1);

  Expansion out(name, output, outputCapacity);
  for (int p = 1; p <= count; ++p) {
    const int e = channels[p - 1];
    // Widening to 64 bits before abs keeps the most negative int defined, and with it the negation
    // of e below.
    if (e == 0 || std::abs(static_cast<int64_t>(e)) > highest) IMPErrInt(21, IMP_ERROR, name, e, p);
    if (e > 0) {
      out.Append(e, e, p);
    } else {
      // The start of a range is the raw entry before it. The first entry has none, and a start
      // that is itself negative is refused too, so {1, -3, -5} fails at position 3.
      const int a = p > 1 ? channels[p - 2] : 0;
      if (a <= 0) IMPErrInt(105, IMP_ERROR, name, e, p);
      // The start a was already appended by its own entry, so the range begins one step beyond it:
      // {2, -5} gives 2, 3, 4, 5 and {5, -2} gives 5, 4, 3, 2. With a equal to b, as in {4, -4},
      // nothing is added.
      const int b = -e;
      if (a <= b)
        for (int v = a + 1; v <= b; ++v) out.Append(v, e, p);
      else
        for (int v = a - 1; v >= b; --v) out.Append(v, e, p);
    }
    if (noDuplicates == 1) out.RefuseRepeat(e, p);
  }
  *outputCount = out.count();
}

void CheckDvChan(const char* name, const int* channels, int count, int highest) {
  if (count <= 0) IMPErrInt(21, IMP_FATAL, "CHNCNT", count, -1);
  if (highest <= 0) IMPErrInt(21, IMP_FATAL, "DVCHNS", highest, -1);
  for (int i = 0; i < count; ++i)
    if (channels[i] < 1 || channels[i] > highest) IMPErrInt(21, IMP_ERROR, name, channels[i], i + 1);
  Repeats(name, channels, count);
}

void CheckDvWin(const char* name, int* window, int xSize, int ySize) {
  if (xSize == 0) IMPErrInt(11, IMP_FATAL, "XDVSIZ", xSize, -1);
  if (ySize == 0) IMPErrInt(11, IMP_FATAL, "YDVSIZ", ySize, -1);
  int& x = window[0];
  int& y = window[1];
  int& width = window[2];
  int& height = window[3];
  // The offsets are tested before a zero size is filled in, so the filled size is at least 1: on a
  // device 512 wide, x = 500 and width 0 become width 12.
  if (x < 0 || x > xSize - 1) IMPErrInt(62, IMP_ERROR, name, x, 1);
  if (y < 0 || y > ySize - 1) IMPErrInt(62, IMP_ERROR, name, y, 2);
  if (width == 0) width = xSize - x;
  if (height == 0) height = ySize - y;
  // The sum is formed in 64 bits so that a huge width cannot wrap around and pass.
  if (static_cast<int64_t>(x) + width > xSize || width <= 0) IMPErrInt(133, IMP_ERROR, name, width, 3);
  if (static_cast<int64_t>(y) + height > ySize || height <= 0) IMPErrInt(133, IMP_ERROR, name, height, 4);
}

void CheckWin(FILE* fp, const char* name, int* window) {
  int pixels = 0, lines = 0;
  FileSize(fp, &pixels, &lines, nullptr);
  int& x = window[0];
  int& y = window[1];
  int& width = window[2];
  int& height = window[3];
  // Zero sizes are filled in before the offsets are tested. An offset past the edge gives a
  // negative size here, but the offset test reports it first, as 62. An offset equal to the size
  // gives an empty window, which passes.
  if (width == 0) width = pixels - x;
  if (height == 0) height = lines - y;
  if (x < 0 || x > pixels) IMPErrInt(62, IMP_ERROR, name, x, 1);
  if (y < 0 || y > lines) IMPErrInt(62, IMP_ERROR, name, y, 2);
  if (width < 0 || static_cast<int64_t>(x) + width > pixels) IMPErrInt(133, IMP_ERROR, name, width, 3);
  if (height < 0 || static_cast<int64_t>(y) + height > lines) IMPErrInt(133, IMP_ERROR, name, height, 4);
}
