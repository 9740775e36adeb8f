// The two-dimensional Fourier transform of a channel window into a
// two-channel spectrum, its inverse, and the potential-field filters
// (continuation, reduction to the pole, vertical derivative) applied
// between a forward and an inverse transform in one run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/raster/transforms.h"
#include "platform/export/zyqapi.h"

enum { FFT_CONTINUATION = 0, FFT_REDUCE_TO_POLE = 1, FFT_VERTICAL_DERIVATIVE = 2 };

struct ZYQ_API FFTFilterParms_t {
  int32_t kind;       // FFT_CONTINUATION ..; other values leave the spectrum as it is
  float pixelWidth;   // ground size of a pixel along x
  float pixelHeight;  // and along y
  int32_t reserved;
  int32_t order;    // of the vertical derivative
  float height;     // of the continuation, positive upward
  float field[3];   // cos I cos D, cos I sin D, sin I of the regional field
  float source[3];  // the same of the source magnetisation
};

// The input window (x, y, W, H) into the output window's two channels,
// Nx x Ny (powers of two at least W and H), zero-padded: real and
// imaginary parts, or amplitude and phase (radians) for mode 1, divided by
// Nx; shift 1 puts the zero frequency at (Nx / 2, Ny / 2). A transform
// larger than the task's memory share is streamed through the output
// window itself. 1 done, 0 cancelled or after a trapped error.
ZYQ_API int FFT2DForward(int mode, FILE* input, const int* inputChannels, const int* inputWindow, FILE* output,
                         const int* outputChannels, const int* outputWindow, int shift, TransformProgressFunc progress,
                         void* data);
// A spectrum of the input window's two channels (its size Nx x Ny) back
// into the first columns and rows of the output window's one channel,
// divided by Ny; the real part of the result, rounded for a channel that
// is not 32-bit real. A transform larger than the task's memory share goes
// through a scratch image: the file named in tempName when one is given
// (kept for a later run; the buffer is never written), else a new one
// removed however the run ends. 1 done, 0 cancelled or after a trapped
// error.
ZYQ_API int FFT2DInverse(int mode, FILE* input, const int* inputChannels, const int* inputWindow, FILE* output,
                         const int* outputChannels, const int* outputWindow, char* tempName, int shift,
                         TransformProgressFunc progress, void* data);
// The input window transformed at Nx = max(4, next power of two of W) by
// Ny likewise, multiplied by the operator of the record and transformed
// back: the real part written into the output window, rounded for a
// channel that is not 32-bit real. The scratch image as FFT2DInverse's.
// 1 done, 0 cancelled or after a trapped error.
ZYQ_API int FFTAndFilter(FILE* input, const int* inputChannels, const int* inputWindow, FILE* output,
                         const int* outputChannels, const int* outputWindow, char* tempName,
                         const FFTFilterParms_t* parms, TransformProgressFunc progress, void* data);
