// Matching image chips against search images: the coarse-to-fine
// correlation with its sub-pixel peak, the plain matchers over arrays of
// doubles, and the raw-image area to read around a chip.
#pragma once

#include "platform/export/zyqapi.h"

struct CDBChipPointer;
struct ImgGeo;
struct ProjInfo_t;

// Where the chip's centre (chipX, chipY) lies in the search image, into
// *x, *y (-1, -1 when not found). Both images are row-major 32-bit reals.
// Windows are the correlation sizes of the coarse passes and of the full
// resolution pass; levels the pyramid depth for chips 200 wide or more.
// Answers the number of passes whose best score was recorded; *scores,
// when given, receives those scores in a new array (free()) or null.
ZYQ_API int HVCorrelate(const float* search, int searchWidth, int searchHeight, const float* chip, int chipWidth,
                        int chipHeight, int chipX, int chipY, int coarseWindow, int fineWindow, int levels,
                        float background, float* x, float* y, double** scores);
// Normalised cross-correlation of the n x n template at every offset
// (column j, row i), 0 <= i, j < m, of the search array (rows of rowLength)
// into surface[j + i * m], and the best score with its offset.
ZYQ_API void MeanMatch(const double* templ, int n, const double* search, int rowLength, double* surface, int m,
                       double* bestScore, int* bestColumn, int* bestRow);
// The same with the sum of absolute differences of the mean-free values
// in the surface; the best (least) sum, truncated, and the correlation and
// offset where it was found.
ZYQ_API void DiffMatch(const double* templ, int n, const double* search, int rowLength, double* surface, int m,
                       int* bestDifference, double* bestScore, int* bestColumn, int* bestRow);
// The offset of a peak from the centre of its 3 x 3 neighbourhood, z1 to
// z9 in row order, by a quadratic fit.
ZYQ_API void SubPixel(double z1, double z2, double z3, double z4, double z5, double z6, double z7, double z8, double z9,
                      double* dx, double* dy);
// The window of a raw image (x, y, width, height) to search for a chip:
// the chip size plus 100 pixels around the chip's ground position taken
// through the sensor model. 0 when it leaves the image (the corner is then
// written, the size not) or the position cannot be transformed.
ZYQ_API int HVFindSampleArea(const CDBChipPointer* chip, int chipWidth, int chipHeight, const ImgGeo* model,
                             const ProjInfo_t* chipProjection, int imageWidth, int imageHeight, int* x, int* y,
                             int* width, int* height);
