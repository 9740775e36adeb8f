// The georeferencing segment of a ZYQDSK file: segment 1, type 150, named
// "GEOref". It holds the file's geosys string and the affine transform
//
//   X = X0 + X1 * pixel + X2 * line
//   Y = Y0 + Y1 * pixel + Y2 * line
//
// either alone (the POLYNOMIAL form) or with the full projection record
// (the PROJECTION form, for systems whose projection needs parameters
// beyond the geosys string). The six coefficients pass by address in the
// order X0, X1, Y0, Y2, X2, Y1.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>

struct GDBInfo_s;
struct ProjInfo_t;

// Reads (func 0) or writes (func 1) the POLYNOMIAL form of segment 1;
// reading also takes the PROJECTION form. geosys is the caller's 17-byte
// text (filled on read; normalised on write). A file without the segment
// reads as "PIXEL" with the identity transform; writing creates it.
// Answers the projection code of the geosys string, -1 after a trapped
// error. Null coefficients write as 0 and are not filled on read.
ZYQ_API int IDBGeorefIO2(FILE* fp, int func, char* geosys, double* x0, double* x1, double* y0, double* y2, double* x2,
                         double* y1);
// The same without the rotation terms (written as 0, not read).
ZYQ_API int IDBGeorefIO(FILE* fp, int func, char* geosys, double* x0, double* x1, double* y0, double* y2);
// Reads or writes the PROJECTION form of a georeferencing segment (a
// POLYNOMIAL form reads into the record as well). Answers the projection
// code; 0 when reading a segment that is not a georeferencing segment and
// after a trapped error.
ZYQ_API int IDBProjectionIO(FILE* fp, int func, int segment, ProjInfo_t* info);
// The driver's ProjectionIO slot: writes the POLYNOMIAL form when it
// says all of the record, else the PROJECTION form; reads either.
ZYQ_API int IDBGDBProjectionIO(FILE* fp, int func, ProjInfo_t* info);

// What is wrong with a georeferencing segment (in use, of type 150, inside
// the file): too few blocks, or a field that does not hold what its form
// lays out, as "coefficient X1 (\"abc\") is not a number"; empty when
// none.
std::string idbGeorefDamage(FILE* fp, int segment);

// Fills the georeferencing slots of the native driver's record.
void IDBGeorefRegister(GDBInfo_s* info);
