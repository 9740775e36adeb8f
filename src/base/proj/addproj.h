// Projections computed by our own code rather than the GCTP engine:
// Goode's homolosine, Cassini, rectified skew orthomorphic, Krovak (and its
// negated form), the two double stereographics and integerized sinusoidal.
//
// Each transform moves one point between the projected system and the
// geographic system of the same earth model. When `from` names the
// projection the call is an inverse (metres in, degrees out), otherwise a
// forward (degrees of `from` in, metres of `to` out). The constants are
// set up again only when setupKey changes. 1 on success, 0 on failure.
#pragma once

#include "platform/export/zyqapi.h"

struct ProjInfo_t;

typedef int (*AddProjTransform)(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to,
                                double* outX, double* outY);

ZYQ_API int GoodeTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                           double* outY);
ZYQ_API int CassiniTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to,
                             double* outX, double* outY);
ZYQ_API int RSOTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                         double* outY);
ZYQ_API int KrovakTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to,
                            double* outX, double* outY);
ZYQ_API int KrovakNegTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to,
                               double* outX, double* outY);
ZYQ_API int SGDOTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                          double* outY);
ZYQ_API int LBSGTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                          double* outY);
ZYQ_API int ISINTransform(const ProjInfo_t* from, int setupKey, double x, double y, const ProjInfo_t* to, double* outX,
                          double* outY);

// The transform of projection code 42 or 45-51, null for any other code.
AddProjTransform AddProjTransformFor(int code);

// Integerized sinusoidal state: set up, point functions and release.
struct IsinState;
// 0 on success with *state set (any previous state is freed first), else
// an error number.
ZYQ_API int Isin_for_init(double radius, double centreLongitude, double falseEasting, double falseNorthing, long rows,
                          int justify, IsinState** state);
ZYQ_API int Isin_fwd(const IsinState* state, double longitude, double latitude, double* x, double* y);
ZYQ_API int Isin_inv(const IsinState* state, double x, double y, double* longitude, double* latitude);
ZYQ_API void Isin_for_free(IsinState* state);
ZYQ_API void Isin_inv_free(IsinState* state);
