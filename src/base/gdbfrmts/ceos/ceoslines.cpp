// The line reader of CEOS image channels that the raw engine cannot
// address directly: lines split over several records, and samples that
// need converting (integers to reals, components of complex pixels).
#include "base/gdbfrmts/ceos/ceosrecord.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/promote.h"

namespace {

struct AttachedImage {
  AttachedImage* next = nullptr;
  FILE* handle = nullptr;
  CEOSImageDescription image;
};

AttachedImage* gImages = nullptr;

// CEOS binary data is most significant byte first.
inline uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t Big32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
inline float BigFloat(const uint8_t* p) {
  uint32_t bits = Big32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
inline double BigDouble(const uint8_t* p) {
  uint64_t bits = (uint64_t{Big32(p)} << 32) | Big32(p + 4);
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

// The bytes of one stored component of a data type code; 0 for a code
// the reader does not know.
int ComponentSize(int dataType) {
  switch (dataType) {
    case 1:
    case 2:
    case 9:
    case 10:
      return 1;
    case 3:
    case 4:
    case 11:
    case 12:
      return 2;
    case 5:
    case 6:
    case 7:
    case 13:
    case 14:
    case 15:
      return 4;
    case 8:
      return 8;
    default:
      return 0;
  }
}

// Unsigned 32-bit values are centred on zero before they become reals,
// so that they keep their precision around the middle of the range.
const double kUnsignedCentre = 2147483647.0;

// Signed bytes are shifted into the unsigned range; -128 would wrap
// round to the top of it, so it stays at the bottom.
inline uint8_t SignedByte(uint8_t stored) {
  int value = static_cast<int8_t>(stored) + 127;
  return static_cast<uint8_t>(value < 0 ? 0 : value);
}

// Converts `count` samples lying `step` bytes apart in `in` into the
// output samples of the data type code.
void Convert(int dataType, const uint8_t* in, int64_t step, int64_t count, void* buffer) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  auto* shorts = static_cast<uint16_t*>(buffer);
  auto* reals = static_cast<float*>(buffer);
  switch (dataType) {
    case 1:
    case 9:
      for (int64_t i = 0; i < count; ++i) bytes[i] = SignedByte(in[i * step]);
      break;
    case 2:
    case 10:
      for (int64_t i = 0; i < count; ++i) bytes[i] = in[i * step];
      break;
    case 3:
    case 4:
    case 11:
    case 12:
      for (int64_t i = 0; i < count; ++i) shorts[i] = Big16(in + i * step);
      break;
    case 5:
    case 13:
      for (int64_t i = 0; i < count; ++i) reals[i] = static_cast<float>(static_cast<int32_t>(Big32(in + i * step)));
      break;
    case 6:
    case 14:
      for (int64_t i = 0; i < count; ++i) reals[i] = static_cast<float>(Big32(in + i * step) - kUnsignedCentre);
      break;
    case 7:
    case 15:
      for (int64_t i = 0; i < count; ++i) reals[i] = BigFloat(in + i * step);
      break;
    case 8:
      for (int64_t i = 0; i < count; ++i) reals[i] = static_cast<float>(BigDouble(in + i * step));
      break;
  }
}

}  // namespace

void CEOSAttachImage(FILE* fp, const CEOSImageDescription& image) {
  if (!fp) return;
  if (!Promote(fp, &gImages)) gImages = new AttachedImage{gImages, fp, image};
  gImages->image = image;
}

void CEOSForgetImage(FILE* fp) {
  if (!fp || !Promote(fp, &gImages)) return;
  AttachedImage* gone = gImages;
  gImages = gone->next;
  delete gone;
}

int CEOSOutputSampleSize(int dataType) {
  switch (dataType) {
    case 1:
    case 2:
    case 9:
    case 10:
      return 1;
    case 3:
    case 4:
    case 11:
    case 12:
      return 2;
    default:
      return 4;
  }
}

int CEOSLineReader(FILE* fp, intptr_t code, int line, int pixels, void* buffer) {
  if (pixels <= 0 || !buffer) return 0;
  // Without a description the size of the caller's samples is unknown:
  // nothing is written.
  if (!fp || !Promote(fp, &gImages)) return 0;
  const CEOSImageDescription* image = &gImages->image;
  std::memset(buffer, 0, static_cast<size_t>(pixels) * CEOSOutputSampleSize(image->dataType));
  if (code < 0) return 0;
  const int component = static_cast<int>(code % 2), channel = static_cast<int>(code / 2) + 1;
  const int dataType = image->dataType, part = ComponentSize(dataType);
  const bool complex = dataType > 8;
  const int64_t group = image->bytesPerPixel;
  // A pixel must hold the sample we take from it.
  if (part == 0 || group < (complex ? 2 * part : part) || image->pixelsPerRecord < 1 || image->recordsPerLine < 1)
    return 0;
  int64_t record = 0, offset = 0;
  CEOSLocateRecord(*image, channel, line + 1, &record, &offset);
  if (record == 0) return 0;
  offset += image->prefixBytes;

  // One thread reads one data set at a time; the buffer only grows.
  thread_local std::vector<uint8_t> raw;
  const size_t bytes = static_cast<size_t>(pixels) * static_cast<size_t>(group);
  if (raw.size() < bytes) raw.resize(bytes);
  int64_t taken = 0, valid = 0;
  bool whole = true;
  for (int piece = 0; piece < image->recordsPerLine && taken < pixels; ++piece) {
    const int64_t count = std::min<int64_t>(image->pixelsPerRecord, pixels - taken);
    const int64_t want = count * group;
    const int64_t got = DKRead(fp, raw.data() + taken * group, offset + int64_t{piece} * image->recordLength, want);
    taken += count;
    if (got < want) {
      // What lies past the end of the file stays zero.
      valid += got / group;
      whole = false;
      break;
    }
    valid = taken;
  }
  Convert(dataType, raw.data() + (complex ? component * part : 0), group, valid, buffer);
  return whole && taken == pixels ? 1 : 0;
}
