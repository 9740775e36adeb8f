// The four movers and their shared run loops: argument checks, clamping, the big-endian sample codecs, the stretch
// by nearest centre, and fast paths for equal byte runs and whole rows of adjacent samples.
#include "base/gdbfrmts/common/pixelmove.h"

#include <cstring>

#include "base/low/imperror.h"

namespace {

// ---- checks ----

void CheckArguments(int func, int packedStep, int packedCount, int workCount) {
  if (func == 0 || func < -4 || func > 4) IMPErrInt(43, IMP_ERROR, "FUNC", func, -1);
  if (packedCount < 1) IMPErrInt(162, IMP_ERROR, "PCKPIX", packedCount, -1);
  if (packedStep < 1) IMPErrInt(68, IMP_ERROR, "PCKBYT", packedStep, -1);
  if (workCount < 1) IMPErrInt(162, IMP_ERROR, "WRKPIX", workCount, -1);
}

// ---- clamping ----

// Clamps to lo..hi and truncates toward zero; NaN gives 0.
inline int32_t ClampReal(double v, int32_t lo, int32_t hi) {
  if (!(v == v)) return 0;
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<int32_t>(v);
}

inline int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---- packed sample codecs (most significant byte first) ----

inline int32_t Get16S(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
inline int32_t Get16U(const uint8_t* p) { return (p[0] << 8) | p[1]; }
inline void Put16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>((v >> 8) & 0xFF);
  p[1] = static_cast<uint8_t>(v & 0xFF);
}
// Infinities and NaNs (all exponent bits set) read as 0.
inline float Get32R(const uint8_t* p) {
  uint32_t bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  if ((bits & 0x7F800000u) == 0x7F800000u) return 0.0f;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
inline void Put32R(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  p[0] = static_cast<uint8_t>(bits >> 24);
  p[1] = static_cast<uint8_t>(bits >> 16);
  p[2] = static_cast<uint8_t>(bits >> 8);
  p[3] = static_cast<uint8_t>(bits);
}

// ---- the run loops ----

// Unpacking: working element i takes packed sample i, or the nearest one
// by centre when the runs differ in length.
template <class W, class Get>
void Unpack(const uint8_t* packed, int64_t packedStep, int packedCount, W* work, int64_t workStep, int workCount,
            Get get) {
  if (packedCount == workCount) {
    // Whole rows of bytes into adjacent elements, a common read, with a
    // stride the compiler knows, so that it can work on several samples at
    // a time (wider samples have rows of their own, below).
    if (workStep == 1 && packedStep == 1) {
      for (int i = 0; i < workCount; ++i) work[i] = get(packed + i);
      return;
    }
    for (int i = 0; i < workCount; ++i, packed += packedStep, work += workStep) *work = get(packed);
    return;
  }
  const int64_t num = packedCount, den = 2 * int64_t{workCount};
  for (int64_t i = 0; i < workCount; ++i, work += workStep)
    *work = get(packed + ((2 * i + 1) * num / den) * packedStep);
}

template <class W, class Put>
void Pack(uint8_t* packed, int64_t packedStep, int packedCount, const W* work, int64_t workStep, int workCount,
          Put put) {
  if (packedCount == workCount) {
    for (int i = 0; i < packedCount; ++i, packed += packedStep, work += workStep) put(packed, *work);
    return;
  }
  const int64_t num = workCount, den = 2 * int64_t{packedCount};
  for (int64_t i = 0; i < packedCount; ++i, packed += packedStep)
    put(packed, work[((2 * i + 1) * num / den) * workStep]);
}

// One packed format: Read gives a sample as an integer or a float, Write*
// store one from each working type.
struct Format8U {
  static uint8_t ToByte(const uint8_t* p) { return p[0]; }
  static int32_t ToInt(const uint8_t* p) { return p[0]; }
  static float ToReal(const uint8_t* p) { return p[0]; }
  static void FromByte(uint8_t* p, uint8_t v) { p[0] = v; }
  static void FromInt(uint8_t* p, int32_t v) { p[0] = static_cast<uint8_t>(ClampInt(v, 0, 255)); }
  static void FromReal(uint8_t* p, float v) { p[0] = static_cast<uint8_t>(ClampReal(v, 0, 255)); }
};

struct Format16S {
  static uint8_t ToByte(const uint8_t* p) { return static_cast<uint8_t>(ClampInt(Get16S(p), 0, 255)); }
  static int32_t ToInt(const uint8_t* p) { return Get16S(p); }
  static float ToReal(const uint8_t* p) { return static_cast<float>(Get16S(p)); }
  static void FromByte(uint8_t* p, uint8_t v) { Put16(p, v); }
  static void FromInt(uint8_t* p, int32_t v) { Put16(p, ClampInt(v, -32768, 32767)); }
  static void FromReal(uint8_t* p, float v) { Put16(p, ClampReal(v, -32768, 32767)); }
};

struct Format16U {
  static uint8_t ToByte(const uint8_t* p) { return static_cast<uint8_t>(ClampInt(Get16U(p), 0, 255)); }
  static int32_t ToInt(const uint8_t* p) { return Get16U(p); }
  static float ToReal(const uint8_t* p) { return static_cast<float>(Get16U(p)); }
  static void FromByte(uint8_t* p, uint8_t v) { Put16(p, v); }
  static void FromInt(uint8_t* p, int32_t v) { Put16(p, ClampInt(v, 0, 65535)); }
  static void FromReal(uint8_t* p, float v) { Put16(p, ClampReal(v, 0, 65535)); }
};

struct Format32R {
  static uint8_t ToByte(const uint8_t* p) { return static_cast<uint8_t>(ClampReal(Get32R(p), 0, 255)); }
  static int32_t ToInt(const uint8_t* p) { return ClampReal(Get32R(p), -2147483647, 2147483647); }
  static float ToReal(const uint8_t* p) { return Get32R(p); }
  static void FromByte(uint8_t* p, uint8_t v) { Put32R(p, v); }
  static void FromInt(uint8_t* p, int32_t v) { Put32R(p, static_cast<float>(v)); }
  static void FromReal(uint8_t* p, float v) { Put32R(p, v); }
};

template <class F>
void Move(int func, int64_t packedOffset, int packedStep, int packedCount, void* packedBuffer, int64_t workOffset,
          int workStep, int workCount, void* work) {
  CheckArguments(func, packedStep, packedCount, workCount);
  uint8_t* packed = static_cast<uint8_t*>(packedBuffer) + packedOffset;
  switch (func) {
    case 1:
      Unpack(packed, packedStep, packedCount, static_cast<uint8_t*>(work) + workOffset, workStep, workCount,
             [](const uint8_t* p) { return F::ToByte(p); });
      break;
    case 2:
    case 3:
      Unpack(packed, packedStep, packedCount, static_cast<int32_t*>(work) + workOffset, workStep, workCount,
             [](const uint8_t* p) { return F::ToInt(p); });
      break;
    case 4:
      Unpack(packed, packedStep, packedCount, static_cast<float*>(work) + workOffset, workStep, workCount,
             [](const uint8_t* p) { return F::ToReal(p); });
      break;
    case -1:
      Pack(packed, packedStep, packedCount, static_cast<const uint8_t*>(work) + workOffset, workStep, workCount,
           [](uint8_t* p, uint8_t v) { F::FromByte(p, v); });
      break;
    case -2:
    case -3:
      Pack(packed, packedStep, packedCount, static_cast<const int32_t*>(work) + workOffset, workStep, workCount,
           [](uint8_t* p, int32_t v) { F::FromInt(p, v); });
      break;
    default:
      Pack(packed, packedStep, packedCount, static_cast<const float*>(work) + workOffset, workStep, workCount,
           [](uint8_t* p, float v) { F::FromReal(p, v); });
      break;
  }
}

}  // namespace

namespace {

// Equal runs of bytes between two strides, first to last. The strides of
// the usual layouts (a channel of a pixel-interleaved file or buffer of up
// to four channels) are constants here so that the loop is vectorised;
// the loop order keeps what overlapping runs give. Only strides of 1 to 4
// pick a constant loop: the pair is keyed as toStep * 8 + fromStep, which
// would give wider strides the key of another pair.
template <int D, int S>
inline __attribute__((always_inline)) void StridedBytes(uint8_t* to, const uint8_t* from, int count) {
  for (int64_t i = 0; i < count; ++i) to[i * D] = from[i * S];
}

ZYQ_SHUFFLE_CLONES
void CopyBytes(uint8_t* to, int toStep, const uint8_t* from, int fromStep, int count) {
  if (toStep == 1 && fromStep == 1) {
    std::memmove(to, from, static_cast<size_t>(count));
    return;
  }
  const int pair = toStep <= 4 && fromStep <= 4 ? toStep * 8 + fromStep : 0;
  switch (pair) {
    case 2 * 8 + 1:
      return StridedBytes<2, 1>(to, from, count);
    case 3 * 8 + 1:
      return StridedBytes<3, 1>(to, from, count);
    case 4 * 8 + 1:
      return StridedBytes<4, 1>(to, from, count);
    case 1 * 8 + 2:
      return StridedBytes<1, 2>(to, from, count);
    case 1 * 8 + 3:
      return StridedBytes<1, 3>(to, from, count);
    case 1 * 8 + 4:
      return StridedBytes<1, 4>(to, from, count);
    case 2 * 8 + 2:
      return StridedBytes<2, 2>(to, from, count);
    case 3 * 8 + 3:
      return StridedBytes<3, 3>(to, from, count);
    case 4 * 8 + 4:
      return StridedBytes<4, 4>(to, from, count);
    default:
      break;
  }
  for (int64_t i = 0; i < count; ++i) to[i * toStep] = from[i * fromStep];
}

// Reals into adjacent bytes, the write of a whole row of reals into a byte
// channel (an averaged overview's lines), with a stride the compiler
// knows, so that it converts several at a time.
void RealsToBytes(uint8_t* to, const float* from, int count) {
  for (int i = 0; i < count; ++i) Format8U::FromReal(to + i, from[i]);
}

}  // namespace

void Mov8U(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
           int workStep, int workCount, void* work) {
  if (func == -4 && packedStep == 1 && workStep == 1 && packedCount == workCount && packedCount > 0)
    return RealsToBytes(static_cast<uint8_t*>(packed) + packedOffset, static_cast<float*>(work) + workOffset,
                        packedCount);
  // Byte runs without stretching are plain copies between two strides.
  if ((func == 1 || func == -1) && packedStep >= 1 && workStep >= 1 && packedCount == workCount && packedCount > 0) {
    uint8_t* p = static_cast<uint8_t*>(packed) + packedOffset;
    uint8_t* w = static_cast<uint8_t*>(work) + workOffset;
    if (func == 1)
      CopyBytes(w, workStep, p, packedStep, packedCount);
    else
      CopyBytes(p, packedStep, w, workStep, packedCount);
    return;
  }
  Move<Format8U>(func, packedOffset, packedStep, packedCount, packed, workOffset, workStep, workCount, work);
}

namespace {

// A whole row of adjacent samples into adjacent elements, the usual read,
// built also for processors that can reorder bytes in vector registers.
ZYQ_SHUFFLE_CLONES
void Row16S(const uint8_t* packed, int32_t* work, int count) {
  for (int i = 0; i < count; ++i) work[i] = Get16S(packed + 2 * int64_t{i});
}

ZYQ_SHUFFLE_CLONES
void Row16U(const uint8_t* packed, int32_t* work, int count) {
  for (int i = 0; i < count; ++i) work[i] = Get16U(packed + 2 * int64_t{i});
}

ZYQ_SHUFFLE_CLONES
void Row32R(const uint8_t* packed, float* work, int count) {
  for (int i = 0; i < count; ++i) work[i] = Get32R(packed + 4 * int64_t{i});
}

// True for the read of a whole row of adjacent samples into adjacent
// elements of the type the sample unpacks to.
bool WholeRow(int func, int packedStep, int sampleSize, int packedCount, int workStep, int workCount, bool ints) {
  return (ints ? func == 2 || func == 3 : func == 4) && packedStep == sampleSize && workStep == 1 &&
         packedCount == workCount && packedCount > 0;
}

}  // namespace

void Mov16S(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
            int workStep, int workCount, void* work) {
  if (WholeRow(func, packedStep, 2, packedCount, workStep, workCount, true))
    return Row16S(static_cast<uint8_t*>(packed) + packedOffset, static_cast<int32_t*>(work) + workOffset, workCount);
  Move<Format16S>(func, packedOffset, packedStep, packedCount, packed, workOffset, workStep, workCount, work);
}

void Mov16U(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
            int workStep, int workCount, void* work) {
  if (WholeRow(func, packedStep, 2, packedCount, workStep, workCount, true))
    return Row16U(static_cast<uint8_t*>(packed) + packedOffset, static_cast<int32_t*>(work) + workOffset, workCount);
  Move<Format16U>(func, packedOffset, packedStep, packedCount, packed, workOffset, workStep, workCount, work);
}

void Mov32R(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
            int workStep, int workCount, void* work) {
  if (WholeRow(func, packedStep, 4, packedCount, workStep, workCount, false))
    return Row32R(static_cast<uint8_t*>(packed) + packedOffset, static_cast<float*>(work) + workOffset, workCount);
  Move<Format32R>(func, packedOffset, packedStep, packedCount, packed, workOffset, workStep, workCount, work);
}
