// One- and two-dimensional Walsh, cosine and Fourier transforms: the
// radix-2 kernels with their tables, and the drivers that take a channel
// window into Walsh or cosine coefficients and back. Lengths are powers of
// two; any other length is refused (error 11, which unwinds).
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

// Told the fraction done with a text and the caller's data; 0 cancels.
typedef int (*TransformProgressFunc)(double fraction, const char* text, void* data);

enum { TRANSFORM_COSINE = 2, TRANSFORM_WALSH_PERMUTED = 3 };

// In place on m complex values (real, imaginary pairs); direction above 0
// forward with e^(-i theta), else inverse; not normalised. The tables are
// those of TrigTables(m).
ZYQ_API void FFT1D(int m, double* values, int direction, const double* sine, const double* cosine);
// sin and cos of 2 pi i / m for i = 0 .. m - 1.
ZYQ_API void TrigTables(int m, double* sine, double* cosine);
// The fast Walsh-Hadamard transform in place, bit-reversed first when
// permute is 1; not normalised.
ZYQ_API void Walsh1D(int n, double* values, int permute);
// The type-II cosine transform of the first n doubles of a work vector of
// 2n complex values, through the transform of length 2n (tables of 2n,
// scale table of n); the n coefficients are left as its first n doubles.
ZYQ_API void Cosine1DFwd(int n, double* work, const double* sine, const double* cosine, const double* scale);
// The matching type-III transform: forward then inverse multiplies by n/2.
ZYQ_API void Cosine1DInv(int n, double* work, const double* sine, const double* cosine, const double* scale);
// cos(pi i / (2n)) for i = 0 .. n - 1.
ZYQ_API void CosScaleTable(int n, double* table);
// The smallest power of two at least a, and at least 2.
ZYQ_API int NextPowerOfTwo(int a);
// x to the k by repeated squaring (1/x^|k| for negative k).
ZYQ_API double PowerN(double x, int k);

// The input window (x offset, y offset, width w, height h) to coefficients
// of the output window's size W x H (powers of two at least w and h), rows
// then columns, zero-padded; type 2 cosine, 3 Walsh with bit reversal,
// others Walsh. With the centre flag 1 coefficient 0 moves to (W/2, H/2).
// Row results that do not fit the task's memory share wait in the output
// window. 1 done, 0 cancelled or after a trapped error.
ZYQ_API int Transform2DForward(int type, FILE* input, const int* inputChannel, const int* inputWindow, FILE* output,
                               int outputChannel, const int* outputWindow, int centre, TransformProgressFunc progress,
                               void* progressData);
// Coefficients of the input window (W x H) back to values in the output
// window; a channel that is not 32-bit real receives the values rounded.
// Row results that do not fit the task's memory share wait in a scratch
// file of the temporary folder, removed at the end; the name buffer, whose
// size the call is not told, is not written. 1 done, 0 cancelled or after
// a trapped error.
ZYQ_API int Transform2DInverse(int type, FILE* input, int inputChannel, const int* inputWindow, FILE* output,
                               int outputChannel, const int* outputWindow, char* tempName, int centre,
                               TransformProgressFunc progress, void* progressData);
