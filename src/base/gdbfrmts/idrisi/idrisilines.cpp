// Line readers of Idrisi ASCII and packed binary images.
//
// Both forms are read through a table of line starts built by one pass
// over the file on the first read; after that any line is read directly.
// The files are outside input: a short file, a run count that spans
// several lines or a table smaller than the image never leads to a read
// outside the tables or the line, and every loop ends with the data.
#include "base/gdbfrmts/idrisi/idrisi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/low/diskfile.h"

IDRFileInfo* IDRList = nullptr;

namespace {

int SampleSize(int dataType) {
  switch (dataType) {
    case IDR_TYPE_BYTE:
      return 1;
    case IDR_TYPE_INTEGER:
      return 2;
    case IDR_TYPE_REAL:
      return 4;
    default:
      return 0;
  }
}

// Zeros for values [from, width) of a line.
void ZeroFrom(void* buffer, int dataType, int from, int width) {
  const int size = SampleSize(dataType);
  if (size > 0 && from < width)
    std::memset(static_cast<uint8_t*>(buffer) + int64_t{from} * size, 0, static_cast<size_t>(width - from) * size);
}

// The lines both tables have room for.
int TableRows(const IDRFileInfo& info, bool packed) {
  size_t rows = std::min(info.lineStarts.size(), static_cast<size_t>(std::max(info.rows, 0)));
  if (packed) rows = std::min(rows, info.runAdjust.size());
  return static_cast<int>(rows);
}

void StoreLow16(uint8_t* at, double value) {
  // The low 16 bits of the value truncated toward zero, for any finite
  // magnitude (a cast of a large double to an integer is undefined).
  uint16_t bits = 0;
  if (std::isfinite(value)) {
    double low = std::fmod(std::trunc(value), 65536.0);
    if (low < 0) low += 65536.0;
    bits = static_cast<uint16_t>(low);
  }
  at[0] = static_cast<uint8_t>(bits & 0xff);
  at[1] = static_cast<uint8_t>(bits >> 8);
}

void StoreFloat(uint8_t* at, double value) {
  const double top = std::numeric_limits<float>::max();
  float f = value > top    ? std::numeric_limits<float>::infinity()
            : value < -top ? -std::numeric_limits<float>::infinity()
                           : static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int b = 0; b < 4; ++b) at[b] = static_cast<uint8_t>(bits >> (8 * b));
}

// Reads whole pairs of a packed image from an offset on, through a buffer
// that grows while a line goes on, so that a long line costs few reads and
// a short one reads little beyond its own pairs.
class PairReader {
 public:
  PairReader(FILE* fp, int pairSize, int64_t offset) : fp_(fp), pairSize_(pairSize), next_(offset) {}

  // The pair at the reader's offset; false at the end of the data (a
  // trailing partial pair included).
  bool Next(int* count, uint8_t value[2]) {
    if (at_ + pairSize_ > filled_ && !Refill()) return false;
    const uint8_t* pair = buffer_ + at_;
    if (pairSize_ == 2) {
      *count = pair[0];
      value[0] = pair[1];
    } else {
      *count = static_cast<int16_t>(static_cast<uint16_t>(pair[0] | (pair[1] << 8)));
      value[0] = pair[2];
      value[1] = pair[3];
    }
    at_ += pairSize_;
    return true;
  }
  // The offset of the pair that Next read last.
  int64_t LastOffset() const { return next_ - filled_ + at_ - pairSize_; }

 private:
  bool Refill() {
    const int64_t left = filled_ - at_;
    std::memmove(buffer_, buffer_ + at_, static_cast<size_t>(left));
    chunk_ = std::min<int64_t>(chunk_ * 2, kBufferSize);
    const int64_t want = std::min<int64_t>(chunk_, kBufferSize) - left;
    const int64_t got = DKRead(fp_, buffer_ + left, next_, want);
    next_ += std::max<int64_t>(got, 0);
    filled_ = left + std::max<int64_t>(got, 0);
    at_ = 0;
    return filled_ >= pairSize_;
  }

  static constexpr int64_t kBufferSize = 65536;
  FILE* fp_;
  int pairSize_;
  int64_t next_;  // file offset of the byte after the buffer's data
  int64_t filled_ = 0;
  int64_t at_ = 0;
  int64_t chunk_ = 128;
  uint8_t buffer_[kBufferSize];
};

// One pass over the pairs: where each line begins and how much of the run
// there belongs to the line before. A run may hold several line ends; each
// line beginning inside it gets that pair and the run's values before it.
void ScanPacked(FILE* fp, IDRFileInfo& info, int pairSize, int width, int rows) {
  std::fill(info.lineStarts.begin(), info.lineStarts.begin() + rows, -1);
  std::fill(info.runAdjust.begin(), info.runAdjust.begin() + rows, 0);
  info.lineStarts[0] = 0;
  info.runAdjust[0] = 0;
  PairReader pairs(fp, pairSize, 0);
  int line = 1;
  int64_t sum = 0;
  int count;
  uint8_t value[2];
  while (line < rows && pairs.Next(&count, value)) {
    sum += count;
    const int64_t offset = pairs.LastOffset();
    while (sum >= width && line < rows) {
      const int64_t rest = sum - width;
      if (rest > 0) {
        info.lineStarts[line] = offset;
        info.runAdjust[line] = static_cast<int32_t>(count - rest);
        sum = rest;
      } else {
        info.lineStarts[line] = offset + pairSize;
        info.runAdjust[line] = 0;
        sum = 0;
      }
      ++line;
    }
  }
}

}  // namespace

int IDRReadAsciiLine(FILE* fp, intptr_t, int line, int width, void* buffer) {
  IDRFileInfo* info = IDRList;
  if (!info || width <= 0) return 0;
  const int rows = TableRows(*info, false);
  if (rows > 0 && info->lineStarts[0] == -1) {
    DKFSeek(fp, 0, 0);
    DKFSeek64(fp, 0, 0);
    bool ended = false;
    for (int i = 0; i < rows; ++i) {
      info->lineStarts[i] = ended ? -1 : ftello(fp);
      for (int t = 0; t < width && !ended; ++t) ended = DKReadLine(fp) == nullptr;
    }
  }
  if (line < 0 || line >= rows || info->lineStarts[line] < 0 || DKFSeek64(fp, info->lineStarts[line], 0) != 0) {
    ZeroFrom(buffer, info->dataType, 0, width);
    return 0;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (int i = 0; i < width; ++i) {
    const char* text = DKReadLine(fp);
    if (!text) {
      ZeroFrom(buffer, info->dataType, i, width);
      break;
    }
    const double value = std::strtod(text, nullptr);
    switch (info->dataType) {
      case IDR_TYPE_BYTE:
        // Byte images in this form are rare but exist; their values are
        // stored like those of integer images, in one byte.
        uint8_t pair[2];
        StoreLow16(pair, value);
        out[i] = pair[0];
        break;
      case IDR_TYPE_INTEGER:
        StoreLow16(out + 2 * int64_t{i}, value);
        break;
      case IDR_TYPE_REAL:
        StoreFloat(out + 4 * int64_t{i}, value);
        break;
      default:
        break;
    }
  }
  return 0;
}

int IDRReadPackedLine(FILE* fp, intptr_t, int line, int width, void* buffer) {
  IDRFileInfo* info = IDRList;
  if (!info || width <= 0) return 0;
  const int type = info->dataType;
  if (type != IDR_TYPE_BYTE && type != IDR_TYPE_INTEGER) {
    // No packed form exists for real images: the line holds zeros.
    ZeroFrom(buffer, type, 0, width);
    return 0;
  }
  const int pairSize = type == IDR_TYPE_BYTE ? 2 : 4;
  const int rows = TableRows(*info, true);
  if (rows > 0 && info->lineStarts[0] == -1) ScanPacked(fp, *info, pairSize, width, rows);
  if (line < 0 || line >= rows || info->lineStarts[line] < 0) {
    ZeroFrom(buffer, type, 0, width);
    return 0;
  }
  PairReader pairs(fp, pairSize, info->lineStarts[line]);
  int count;
  uint8_t value[2];
  if (!pairs.Next(&count, value)) {
    ZeroFrom(buffer, type, 0, width);
    return 0;
  }
  // The adjustment is taken off in the count's own width.
  count = type == IDR_TYPE_BYTE ? static_cast<uint8_t>(count - info->runAdjust[line])
                                : static_cast<int16_t>(count - info->runAdjust[line]);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int n = 0;
  while (n < width) {
    if (count > 0) {
      const int run = std::min(count, width - n);
      if (type == IDR_TYPE_BYTE) {
        std::memset(out + n, value[0], static_cast<size_t>(run));
      } else {
        for (int r = 0; r < run; ++r) {
          out[2 * int64_t{n + r}] = value[0];
          out[2 * int64_t{n + r} + 1] = value[1];
        }
      }
      n += run;
    }
    if (n < width && !pairs.Next(&count, value)) {
      ZeroFrom(buffer, type, n, width);
      break;
    }
  }
  return 0;
}
