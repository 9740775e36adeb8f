// Small dense solvers for the model fits: a QR least-squares solver that
// truncates at the numerical rank, and the substitution that goes with the
// Gaussian factorisation of ddcompc.
#pragma once

#include "platform/export/zyqapi.h"

// Least squares by Householder QR with column pivoting. Task 1 takes x row
// by row (n rows of p), task -1 column by column; both factor it in place
// (column by column afterwards). Task 2 reuses x, qraux, jpvt and *k of an
// earlier call for a new right-hand side y. b gets p coefficients, those of
// the columns dropped by the rank truncation 0. rsd (n) and work (p) are
// scratch. Bad arguments are error 11. Answers p.
ZYQ_API int dqrlsc(double* x, int n, int p, double tol, int* k, const double* y, double* b, double* rsd, int* jpvt,
                   double* qraux, double* work, int task, int* status);

// Solves a * x = b for the n x n matrix factored by ddcompc (row by row);
// b is overwritten by the solution. Answers n.
ZYQ_API int dsolvc(int n, const double* a, const int* ipvt, double* b);
