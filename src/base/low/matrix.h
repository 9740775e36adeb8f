// Small linear algebra on flat arrays of doubles stored row after row:
// in-place inversion with the determinant, products, the 3 x 3 and
// 3-vector helpers, polynomial evaluation and a debugging dump.
#pragma once

#include "platform/export/zyqapi.h"

// Inverts the n x n matrix in place by Gauss-Jordan elimination with
// complete pivoting and stores the determinant of the matrix passed in.
// A singular matrix gives the determinant 0 and leaves the array partly
// transformed: callers check the determinant before using the result.
ZYQ_API void MatrixInv(double* a, int n, double* determinant);
// c = a x b; c has the rows of a and the columns of b and must not share
// storage with either (the rows of b are those of the columns of a).
// Answers 0.
ZYQ_API int MatrixMultiply(const double* a, int columnsA, int rowsA, const double* b, int columnsB, int rowsB,
                           double* c);

// 3 x 3 matrices are 9 doubles, vectors 3; results may share storage with
// an operand.
ZYQ_API void MM3_Mult(const double* a, const double* b, double* r);
ZYQ_API void MV3_Mult(const double* a, const double* v, double* w);
// w = transpose(a) x v
ZYQ_API void MtV3_Mult(const double* a, const double* v, double* w);
ZYQ_API double VecLength(const double* v);
// Divides by the length; a zero vector is not caught.
ZYQ_API void VecNormalize(double* v);
ZYQ_API void VecDiff(const double* a, const double* b, double* out);
ZYQ_API double VecDistance(const double* a, const double* b);
ZYQ_API void VecScale(double s, const double* v, double* out);
ZYQ_API double DotProduct(const double* a, const double* b);
ZYQ_API void CrossProduct(const double* a, const double* b, double* out);

// The polynomial of degree n with its n + 1 coefficients, highest degree
// first, at x.
ZYQ_API double polyval(const double* coefficients, int n, double x);

// Writes the matrix to the standard output, six columns at a time.
ZYQ_API void PrintMatrix(const char* name, int rows, int columns, const double* m);
