// Pixel movers: runs of samples between a packed buffer in a file's own
// sample format (fixed width, most significant byte first) and a working
// buffer of bytes, 32-bit integers or 32-bit floats.
//
// Arguments, in order:
//   func          > 0 unpacks (packed to working), < 0 packs (working to
//                 packed); |func| is the working element: 1 a byte, 2 or 3 a
//                 32-bit signed integer, 4 a 32-bit float
//   packedOffset  byte offset of the first packed sample
//   packedStep    bytes from one packed sample to the next (at least 1)
//   packedCount   packed samples in the run (at least 1)
//   packed        the packed buffer
//   workOffset    element offset of the first working element
//   workStep      elements from one working element to the next
//   workCount     working elements in the run (at least 1)
//   work          the working buffer
//
// Runs of different lengths are stretched by nearest sample centre:
// unpacking, working element i takes packed sample (i + 0.5) * packedCount
// / workCount (truncated); packing, packed sample i takes working element
// (i + 0.5) * workCount / packedCount. Values are clamped to the target's
// range and then truncated toward zero. The packed buffer is only ever
// read when unpacking (it may be a read-only mapping of a file): float
// samples that are infinities or NaNs unpack as 0.
//
// Bad arguments are parameter errors 43 ("FUNC"), 162 ("PCKPIX",
// "WRKPIX") and 68 ("PCKBYT"); nothing is moved then.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// Byte loops between strides need shuffles that the base x86-64
// instruction set lacks: such loops are also built for processors that
// have them, the one to run picked when the library loads.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZYQ_SHUFFLE_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define ZYQ_SHUFFLE_CLONES
#endif

ZYQ_API void Mov8U(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
                   int workStep, int workCount, void* work);
ZYQ_API void Mov16S(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
                    int workStep, int workCount, void* work);
ZYQ_API void Mov16U(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
                    int workStep, int workCount, void* work);
ZYQ_API void Mov32R(int func, int64_t packedOffset, int packedStep, int packedCount, void* packed, int64_t workOffset,
                    int workStep, int workCount, void* work);
