// Single points carried between the raw images of a stereo pair and the
// epipolar images made from them, through the two sensor models, a table
// of epipolar lines and a fitted raw-to-epipolar transform.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GCPPolyModel;

// One epipolar line at raw resolution: row r (from 0) is centred at r + 0.5
// and gives the second image's line as y = A x2 + B x + C (horizontal pair)
// or x = A y2 + B y + C (vertical pair). A coefficient of -9999.0 marks a
// row without a line.
typedef double SatEpLine[3];

// Epipolar position of the second image to its raw position. 1, or 0 with
// both outputs -9999.0 when y falls outside the table's rows or on a row
// without a line.
ZYQ_API int SatEp2ToImg(double x, double y, double* outX, double* outY, int rows, const SatEpLine* table,
                        int horizontal);
// Epipolar position of the first image to its raw position at the
// elevation the first epipolar image was made at: 0 < x < limit1 and
// 0 < y < limit2, a line in the table, and a position inside the second
// image, else *failed is 1 and both outputs -9999.0.
ZYQ_API void SatEp1ToImg(int kind, void* model1, void* model2, double x, double y, double* outX, double* outY,
                         double elevation, int rows, const SatEpLine* table, int limit1, int limit2, int* failed,
                         int horizontal);
// Raw position of the second image to its epipolar position, between the
// lines two rows either side of the transformed one; *failed is 1 (the
// outputs untouched) when those rows are outside the table or have no line.
ZYQ_API void SatImgToEp2(double x, double y, double* outX, double* outY, int rows, const SatEpLine* table,
                         const GCPPolyModel* transform, int* failed, int horizontal);
// Raw position of the first image to its epipolar position, carried to the
// second image through the ground at the first model's reference elevation.
ZYQ_API void SatImgToEp1(int kind, void* model1, void* model2, double x, double y, double* outX, double* outY, int rows,
                         const SatEpLine* table, const GCPPolyModel* transform, int* failed, int horizontal);

// The elevation the epipolar images of a pair are made at: the bottom of
// the first model's elevation range (an airphoto record's reference
// elevation).
double SatEpReferenceElevation(int kind, const void* model);
// The first image's point (x, y) carried into the second image through the
// ground at each of three elevations; false when a model fails.
bool SatEpTrace(int kind, void* model1, void* model2, double x, double y, const double elevations[3], double* xs,
                double* ys);
// 1 when the pair's epipolar lines run closer to the image lines than to
// the columns (a slope of exactly 1 counts as horizontal), else 0, with
// *anchorRow the first image's row the vertical curves are traced from.
int SatEpDirection(int kind, void* model1, void* model2, int width1, int height1, const double elevations[3],
                   double* anchorRow);
// The parabola v = A u2 + B u + C through three points (u, v), in order.
void SatEpFitCurve(const double u[3], const double v[3], double* A, double* B, double* C);
// Fills rows lines of the table, every coefficient first -9999.0: row r
// traces the first image's point (floor(width1 / 2) - 0.5, r + 0.5)
// (vertical pair: (width1 - r - 0.5, anchorRow)) into the second image at
// the three elevations. A row whose three positions all lie above the
// second image or all below its height2 keeps no line. Answers the rows
// with a line.
int SatEpBuildTable(int kind, void* model1, void* model2, int width1, int height2, int horizontal, double anchorRow,
                    const double elevations[3], int rows, SatEpLine* table);

// The stereo tools' file handle, closed with the owner.
struct SatEpFile {
  FILE* fp = nullptr;
  SatEpFile() = default;
  SatEpFile(const SatEpFile&) = delete;
  SatEpFile& operator=(const SatEpFile&) = delete;
  ~SatEpFile();
};
// Error reports off while a probe runs whose failure is an answer.
struct SatEpQuietErrors {
  int stdOut, gui;
  SatEpQuietErrors();
  SatEpQuietErrors(const SatEpQuietErrors&) = delete;
  SatEpQuietErrors& operator=(const SatEpQuietErrors&) = delete;
  ~SatEpQuietErrors();
};
