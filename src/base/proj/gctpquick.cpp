// The quick formulas: latitude sines and cosines from a table of 1/512-radian steps, forward points in batches of two,
// four or eight vector lanes as the processor allows, each lane rounded as one point alone; the rest go to GCTP.
#include "base/proj/gctpquick.h"

#include <immintrin.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/proj/gctpaux.h"

namespace {

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793238;
// GCTP's degree, which differs from pi / 180 in the last digit.
const double kGCTPDegree = 1.745329251994328e-2;
// GCTP's convergence test for its latitude iterations.
const double kConverged = 1e-10;
// A Newton step this short leaves an error below 1e-18.
const double kNewtonReach = 1e-8;
// The series below are exact to the order of the eighth power of the
// eccentricity; beyond the earth's ellipsoids (and on a sphere, which GCTP
// computes with other formulas) the points go to GCTP.
const double kLeastFlattening = 1e-4, kMostFlattening = 0.01;
// Far from the central meridian the transverse Mercator's series mean
// nothing, and what they give is left to GCTP: points further than this
// (in radians of longitude times the cosine of the latitude, or the
// easting over the radius of curvature) are not computed here.
const double kFarFromMeridian = 0.5;
// Near the poles the transverse Mercator's longitude divides by the cosine
// of the footpoint latitude, which magnifies the last digits of GCTP's own
// iteration; it answers footpoints beyond 80 degrees itself.
const double kPolarFootpoint = 80 * kGCTPDegree;

bool Suits(double es) { return es >= kLeastFlattening && es <= kMostFlattening; }

// Sum of c[k] sin(2(k+1)t) for k = 0..3 from sin 2t and cos 2t (Clenshaw).
double SineSeries(const double* c, double sin2t, double cos2t) {
  const double twice = 2 * cos2t;
  double b1 = 0, b2 = 0;
  for (int k = 3; k >= 0; k--) {
    const double b = c[k] + twice * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return b1 * sin2t;
}

// GCTP's meridian series e0 phi - e1 sin 2phi + e2 sin 4phi - e3 sin 6phi
// and its derivative, from sin 2phi and cos 2phi.
struct Meridian {
  double value, slope;
};
Meridian MeridianSeries(const GCTPQuickProjection& p, double phi, double s2, double c2) {
  const double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  const double s6 = s2 * (3 - 4 * s2 * s2), c6 = c2 * (4 * c2 * c2 - 3);
  return {p.e0 * phi - p.e1 * s2 + p.e2 * s4 - p.e3 * s6, p.e0 - 2 * p.e1 * c2 + 4 * p.e2 * c4 - 6 * p.e3 * c6};
}

// The sine and cosine of a latitude, from those of the nearest multiple of
// 1/512 radian (a table made once with the library's) and short series in
// the remainder, which the subtraction gives exactly: within about a unit
// in the last place of the library's (under a nanometre on the ground), at
// a fraction of its cost, and the same for a point alone or in a batch. Latitudes beyond the poles (and no numbers) ask
// the library.
const int kLatitudeSteps = 806;
const double kStep = 1.0 / 512;
struct LatitudeTable {
  double s[2 * kLatitudeSteps + 1], c[2 * kLatitudeSteps + 1];
};
const LatitudeTable& Latitudes() {
  static const LatitudeTable table = [] {
    LatitudeTable t;
    for (int k = -kLatitudeSteps; k <= kLatitudeSteps; ++k)
      sincos(k * kStep, &t.s[k + kLatitudeSteps], &t.c[k + kLatitudeSteps]);
    return t;
  }();
  return table;
}

inline void LatitudeSinCos(const LatitudeTable& t, double lat, double* s, double* c) {
  const double scaled = lat * 512;
  if (!(std::fabs(scaled) < kLatitudeSteps - 1)) {
    sincos(lat, s, c);
    return;
  }
  const int k = static_cast<int>(scaled + (scaled >= 0 ? 0.5 : -0.5));
  const double d = lat - k * kStep, d2 = d * d;
  // sin d and cos d - 1, to the fifth and fourth powers (|d| <= 1/1024).
  const double sd = d - d * d2 * (1.0 / 6 - d2 * (1.0 / 120));
  const double cm = -d2 * (0.5 - d2 * (1.0 / 24));
  const double sa = t.s[k + kLatitudeSteps], ca = t.c[k + kLatitudeSteps];
  *s = sa + (ca * sd + sa * cm);
  *c = ca + (ca * cm - sa * sd);
}

// A pair of points at once: every operation is the scalar one in each lane,
// rounded alike.
typedef double Pair __attribute__((vector_size(16)));
inline double Root(double v) { return std::sqrt(v); }
inline Pair Root(Pair v) { return _mm_sqrt_pd(v); }

// Four and eight lanes are GCC's: clang takes no vector wider than the
// processor it compiles for through an inline function or an asm operand,
// so its builds keep to pairs (the same numbers, every lane rounding as the
// scalar code does, only slower on processors with AVX2 or AVX-512).
#if defined(__GNUC__) && !defined(__clang__)
#define GCTP_QUICK_WIDE_LANES 1
#else
#define GCTP_QUICK_WIDE_LANES 0
#endif

#if GCTP_QUICK_WIDE_LANES
// Four lanes, only ever inlined into code built for processors that have
// them (the warnings, to the end of the file, are about passing them
// between functions, which no call does).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Quad __attribute__((vector_size(32)));
// One instruction for the four roots (each correctly rounded, as the
// scalar root is): the intrinsic cannot be named outside code built for
// such processors, and this is only ever inlined into such code.
__attribute__((always_inline)) inline Quad Root(const Quad& v) {
  Quad root;
  asm("vsqrtpd %1, %0" : "=x"(root) : "x"(v));
  return root;
}

// Eight lanes, likewise.
typedef double Oct __attribute__((vector_size(64)));
__attribute__((always_inline)) inline Oct Root(const Oct& v) {
  Oct root;
  asm("vsqrtpd %1, %0" : "=v"(root) : "v"(v));
  return root;
}
#endif

// The transverse Mercator's series from the latitude, its sine and cosine
// and al, the cosine times the longitude from the central meridian.
template <typename T>
__attribute__((always_inline)) inline void ForwardSeries(const GCTPQuickProjection& p, const T& lat, const T& s,
                                                         const T& c, const T& al, T* x, T* y) {
  const T als = al * al;
  const T cc = p.esp * c * c;
  const T tq = s / c, t = tq * tq;
  const T n = p.a / Root(1.0 - p.es * s * s);
  // GCTP's meridian series (MeridianSeries' value) from sin 2phi, cos 2phi.
  const T s2 = 2.0 * s * c, c2 = c * c - s * s;
  const T s4 = 2.0 * s2 * c2, s6 = s2 * (3.0 - 4.0 * s2 * s2);
  const T ml = p.a * (p.e0 * lat - p.e1 * s2 + p.e2 * s4 - p.e3 * s6);
  *x = p.k0 * n * al *
           (1.0 +
            als * (1.0 / 6) * (1.0 - t + cc + als * (1.0 / 20) * (5.0 - 18.0 * t + t * t + 72.0 * cc - 58.0 * p.esp))) +
       p.falseEasting;
  *y = p.k0 * (ml - p.ml0 +
               n * tq *
                   (als * (0.5 + als * (1.0 / 24) *
                                     (5.0 - t + 9.0 * cc + 4.0 * cc * cc +
                                      als * (1.0 / 30) * (61.0 - 58.0 * t + t * t + 600.0 * cc - 330.0 * p.esp))))) +
       p.falseNorthing;
}

// Where the series answer: off the poles (where the tangent has no value)
// and near enough to the central meridian; GCTP answers elsewhere.
inline bool ForwardApplies(double c, double al) { return std::fabs(c) > 1e-9 && std::fabs(al) <= kFarFromMeridian; }

inline double LongitudeFromMeridian(const GCTPQuickProjection& p, double lon) {
  const double d = lon - p.centralMeridian;
  return std::fabs(d) <= kPi ? d : adjust_lon(d);
}

long TransverseMercatorForward(const GCTPQuickProjection& p, double lon, double lat, double* x, double* y) {
  double s, c;
  LatitudeSinCos(Latitudes(), lat, &s, &c);
  const double al = c * LongitudeFromMeridian(p, lon);
  if (!ForwardApplies(c, al)) return kGCTPQuickAskLibrary;
  ForwardSeries(p, lat, s, c, al, x, y);
  return std::isfinite(*x) && std::isfinite(*y) ? 0 : kGCTPQuickAskLibrary;
}

long TransverseMercatorInverse(const GCTPQuickProjection& p, double x, double y, double* lon, double* lat) {
  x -= p.falseEasting;
  y -= p.falseNorthing;
  // The footpoint latitude solves GCTP's meridian series for the northing:
  // the rectifying latitude's series comes within about 1e-10 of it (GCTP's
  // series stops at the sixth power of the eccentricity), and one Newton
  // step on GCTP's series itself lands on it. The step is short enough for
  // the sine and cosine of the start to be turned onto the footpoint.
  const double con = (p.ml0 + y * p.invK0) * p.invA;
  const double mu = con * p.invE0;
  double s2, c2;
  sincos(2 * mu, &s2, &c2);
  const double start = mu + SineSeries(p.foot, s2, c2);
  double s0, c0;
  sincos(start, &s0, &c0);
  const Meridian m = MeridianSeries(p, start, 2 * s0 * c0, (c0 - s0) * (c0 + s0));
  const double step = (m.value - con) / m.slope;
  const double phi = start - step;
  if (!(std::fabs(step) <= kNewtonReach) || !(std::fabs(phi) <= kPolarFootpoint)) return kGCTPQuickAskLibrary;
  const double half = 0.5 * step * step;
  const double s = s0 - c0 * step - s0 * half, c = c0 + s0 * step - c0 * half;

  const double invC = 1 / c;
  const double tq = s * invC;
  const double cc = p.esp * c * c, cs = cc * cc;
  const double t = tq * tq, ts = t * t;
  const double w = 1 - p.es * s * s;
  const double root = std::sqrt(w);
  // n is a / root, r is n (1 - es) / w.
  const double d = x * root * p.invA * p.invK0, ds = d * d;
  if (!(std::fabs(d) <= kFarFromMeridian)) return kGCTPQuickAskLibrary;
  *lat = phi - (tq * ds * w * p.invOneMinusEs) *
                   (0.5 - ds / 24 *
                              (5 + 3 * t + 10 * cc - 4 * cs - 9 * p.esp -
                               ds / 30 * (61 + 90 * t + 298 * cc + 45 * ts - 252 * p.esp - 3 * cs)));
  *lon = adjust_lon(
      p.centralMeridian +
      d * (1 - ds / 6 * (1 + 2 * t + cc - ds / 20 * (5 - 2 * cc + 28 * t - 3 * cs + 8 * p.esp + 24 * ts))) * invC);
  return std::isfinite(*lon) && std::isfinite(*lat) ? 0 : kGCTPQuickAskLibrary;
}

long LambertConicInverse(const GCTPQuickProjection& p, double x, double y, double* lon, double* lat) {
  x -= p.falseEasting;
  y = p.rh - y + p.falseNorthing;
  double rh1 = std::sqrt(x * x + y * y), con = 1;
  if (!(p.ns > 0)) {
    rh1 = -rh1;
    con = -1;
  }
  // The apex (or the far pole of a southern cone) is GCTP's to answer.
  if (rh1 == 0) return kGCTPQuickAskLibrary;
  const double theta = std::atan2(con * x, con * y);
  const double ts = std::pow(rh1 / p.af0, p.invNs);
  // The conformal latitude is pi/2 - 2 atan(ts); its sine and cosine come
  // from ts itself, and the series brings it within about 1e-12 of the
  // geodetic latitude, which GCTP's iteration then confirms in one step.
  const double tt = ts * ts, q = 1 / (1 + tt);
  const double sinChi = (1 - tt) * q, cosChi = 2 * ts * q;
  double phi = kHalfPi - 2 * std::atan(ts);
  phi += SineSeries(p.conformal, 2 * sinChi * cosChi, (cosChi - sinChi) * (cosChi + sinChi));
  const double es = p.e * std::sin(phi);
  const double dphi = kHalfPi - 2 * std::atan(ts * std::pow((1 - es) / (1 + es), 0.5 * p.e)) - phi;
  phi += dphi;
  if (!(std::fabs(dphi) <= kConverged)) return kGCTPQuickAskLibrary;
  *lat = phi;
  *lon = adjust_lon(theta / p.ns + p.centralMeridian);
  return std::isfinite(*lon) && std::isfinite(*lat) ? 0 : kGCTPQuickAskLibrary;
}

}  // namespace

void GCTPQuickTransverseMercator(GCTPQuickProjection* p, double semiMajor, double semiMinor, double scale,
                                 double centralMeridian, double originLatitude, double falseEasting,
                                 double falseNorthing) {
  *p = GCTPQuickProjection();
  const double ratio = semiMinor / semiMajor;
  const double es = 1 - ratio * ratio;
  if (!Suits(es) || !(scale != 0)) return;
  p->a = semiMajor;
  p->es = es;
  p->k0 = scale;
  p->centralMeridian = centralMeridian;
  p->falseEasting = falseEasting;
  p->falseNorthing = falseNorthing;
  p->e0 = e0fn(es);
  p->e1 = e1fn(es);
  p->e2 = e2fn(es);
  p->e3 = e3fn(es);
  p->ml0 = semiMajor * mlfn(p->e0, p->e1, p->e2, p->e3, originLatitude);
  p->esp = es / (1 - es);
  p->invA = 1 / semiMajor;
  p->invK0 = 1 / scale;
  p->invE0 = 1 / p->e0;
  p->invOneMinusEs = 1 / (1 - es);
  const double root = std::sqrt(1 - es);
  const double n = (1 - root) / (1 + root), n2 = n * n;
  p->foot[0] = 3 * n / 2 - 27 * n2 * n / 32;
  p->foot[1] = 21 * n2 / 16 - 55 * n2 * n2 / 32;
  p->foot[2] = 151 * n2 * n / 96;
  p->foot[3] = 1097 * n2 * n2 / 512;
  p->kind = GCTPQuickProjection::kTransverseMercator;
}

void GCTPQuickUTM(GCTPQuickProjection* p, double semiMajor, double semiMinor, long zone) {
  GCTPQuickTransverseMercator(p, semiMajor, semiMinor, 0.9996, (6.0 * std::labs(zone) - 183) * kGCTPDegree, 0, 500000,
                              zone < 0 ? 10000000 : 0);
}

void GCTPQuickLambertConic(GCTPQuickProjection* p, double semiMajor, double semiMinor, double parallel1,
                           double parallel2, double centralMeridian, double originLatitude, double falseEasting,
                           double falseNorthing) {
  *p = GCTPQuickProjection();
  const double ratio = semiMinor / semiMajor;
  const double es = 1 - ratio * ratio;
  if (!Suits(es)) return;
  const double e = std::sqrt(es);
  // The cone as GCTP's set-up makes it, so that points land where its own
  // formulas put them.
  double s, c;
  sincos(parallel1, &s, &c);
  const double sin1 = s;
  const double ms1 = msfnz(e, s, c), ts1 = tsfnz(e, parallel1, s);
  sincos(parallel2, &s, &c);
  const double ms2 = msfnz(e, s, c), ts2 = tsfnz(e, parallel2, s);
  const double ts0 = tsfnz(e, originLatitude, std::sin(originLatitude));
  const double ns = std::fabs(parallel1 - parallel2) > kConverged ? std::log(ms1 / ms2) / std::log(ts1 / ts2) : sin1;
  const double f0 = ms1 / (ns * std::pow(ts1, ns));
  const double rh = semiMajor * f0 * std::pow(ts0, ns);
  if (!std::isfinite(ns) || ns == 0 || !std::isfinite(f0) || !std::isfinite(rh)) return;
  p->a = semiMajor;
  p->es = es;
  p->e = e;
  p->ns = ns;
  p->invNs = 1.0 / ns;
  p->af0 = semiMajor * f0;
  p->rh = rh;
  p->centralMeridian = centralMeridian;
  p->falseEasting = falseEasting;
  p->falseNorthing = falseNorthing;
  const double es2 = es * es, es3 = es2 * es, es4 = es3 * es;
  p->conformal[0] = es / 2 + 5 * es2 / 24 + es3 / 12 + 13 * es4 / 360;
  p->conformal[1] = 7 * es2 / 48 + 29 * es3 / 240 + 811 * es4 / 11520;
  p->conformal[2] = 7 * es3 / 120 + 81 * es4 / 1120;
  p->conformal[3] = 4279 * es4 / 161280;
  p->kind = GCTPQuickProjection::kLambertConic;
}

long GCTPQuickForward(const GCTPQuickProjection& p, double lon, double lat, double* x, double* y) {
  if (p.kind == GCTPQuickProjection::kTransverseMercator) return TransverseMercatorForward(p, lon, lat, x, y);
  return kGCTPQuickAskLibrary;
}

namespace {

// The series of points [0, n) in lanes of V, the last ones alone.
template <typename V>
__attribute__((always_inline)) inline void SeriesInLanes(const GCTPQuickProjection& p, const double* lat,
                                                         const double* s, const double* c, const double* al, int n,
                                                         double* x, double* y) {
  const int lanes = sizeof(V) / sizeof(double);
  int k = 0;
  for (; k + lanes <= n; k += lanes) {
    V vl, vs, vc, va, vx, vy;
    std::memcpy(&vl, lat + k, sizeof vl);
    std::memcpy(&vs, s + k, sizeof vs);
    std::memcpy(&vc, c + k, sizeof vc);
    std::memcpy(&va, al + k, sizeof va);
    ForwardSeries(p, vl, vs, vc, va, &vx, &vy);
    std::memcpy(x + k, &vx, sizeof vx);
    std::memcpy(y + k, &vy, sizeof vy);
  }
  for (; k < n; ++k) ForwardSeries(p, lat[k], s[k], c[k], al[k], &x[k], &y[k]);
}

void SeriesInPairs(const GCTPQuickProjection& p, const double* lat, const double* s, const double* c, const double* al,
                   int n, double* x, double* y) {
  SeriesInLanes<Pair>(p, lat, s, c, al, n, x, y);
}

#if GCTP_QUICK_WIDE_LANES

// No fused multiply-adds here (AVX2 alone does not bring them): every lane
// rounds as the scalar code does.
__attribute__((target("avx2"))) void SeriesInQuads(const GCTPQuickProjection& p, const double* lat, const double* s,
                                                   const double* c, const double* al, int n, double* x, double* y) {
  SeriesInLanes<Quad>(p, lat, s, c, al, n, x, y);
}

// Eight lanes where the processor has AVX-512, where multiply-adds would
// be fused unless told not to.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void SeriesInOcts(const GCTPQuickProjection& p,
                                                                                  const double* lat, const double* s,
                                                                                  const double* c, const double* al,
                                                                                  int n, double* x, double* y) {
  SeriesInLanes<Oct>(p, lat, s, c, al, n, x, y);
}
#endif

// The sines, cosines and al of points [from, n): the number of leading
// points of [0, n) that the series answer.
int SinesOneByOne(const GCTPQuickProjection& p, const LatitudeTable& table, const double* lon, const double* lat,
                  int from, int n, double* s, double* c, double* al) {
  for (int k = from; k < n; ++k) {
    LatitudeSinCos(table, lat[k], &s[k], &c[k]);
    al[k] = c[k] * LongitudeFromMeridian(p, lon[k]);
    if (!ForwardApplies(c[k], al[k])) return k;
  }
  return n;
}

#if GCTP_QUICK_WIDE_LANES
// The same four points at a time, each lane with LatitudeSinCos' and
// LongitudeFromMeridian's operations, while all four take their usual road;
// from the first four that do not, one by one.
__attribute__((target("avx2"))) int SinesInQuads(const GCTPQuickProjection& p, const LatitudeTable& table,
                                                 const double* lon, const double* lat, int n, double* s, double* c,
                                                 double* al) {
  const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
  const __m256d plusHalf = _mm256_set1_pd(0.5), minusHalf = _mm256_set1_pd(-0.5);
  const __m256d steps = _mm256_set1_pd(kLatitudeSteps - 1), pi = _mm256_set1_pd(kPi);
  const __m256d pole = _mm256_set1_pd(1e-9), far = _mm256_set1_pd(kFarFromMeridian);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256d phi = _mm256_loadu_pd(lat + k);
    const __m256d scaled = phi * 512.0;
    const __m256d dl = _mm256_loadu_pd(lon + k) - p.centralMeridian;
    const __m256d usual = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, scaled), steps, _CMP_LT_OQ),
                                        _mm256_cmp_pd(_mm256_andnot_pd(sign, dl), pi, _CMP_LE_OQ));
    if (_mm256_movemask_pd(usual) != 0xF) break;
    const __m256d half = _mm256_blendv_pd(minusHalf, plusHalf, _mm256_cmp_pd(scaled, zero, _CMP_GE_OQ));
    const __m128i index = _mm256_cvttpd_epi32(scaled + half);
    const __m256d d = phi - _mm256_cvtepi32_pd(index) * kStep, d2 = d * d;
    const __m256d sd = d - d * d2 * (1.0 / 6 - d2 * (1.0 / 120));
    const __m256d cm = -d2 * (0.5 - d2 * (1.0 / 24));
    // Four plain loads each: cheaper than a gather on some processors.
    alignas(16) int at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    const double* ts = table.s + kLatitudeSteps;
    const double* tc = table.c + kLatitudeSteps;
    const __m256d sa = _mm256_setr_pd(ts[at[0]], ts[at[1]], ts[at[2]], ts[at[3]]);
    const __m256d ca = _mm256_setr_pd(tc[at[0]], tc[at[1]], tc[at[2]], tc[at[3]]);
    const __m256d vs = sa + (ca * sd + sa * cm), vc = ca + (ca * cm - sa * sd);
    const __m256d va = vc * dl;
    const __m256d applies = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, vc), pole, _CMP_GT_OQ),
                                          _mm256_cmp_pd(_mm256_andnot_pd(sign, va), far, _CMP_LE_OQ));
    if (_mm256_movemask_pd(applies) != 0xF) break;
    _mm256_storeu_pd(s + k, vs);
    _mm256_storeu_pd(c + k, vc);
    _mm256_storeu_pd(al + k, va);
  }
  return SinesOneByOne(p, table, lon, lat, k, n, s, c, al);
}

// SinesInQuads eight points at a time.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) int SinesInOcts(const GCTPQuickProjection& p,
                                                                                const LatitudeTable& table,
                                                                                const double* lon, const double* lat,
                                                                                int n, double* s, double* c,
                                                                                double* al) {
  const __m512d zero = _mm512_setzero_pd();
  const __m512d plusHalf = _mm512_set1_pd(0.5), minusHalf = _mm512_set1_pd(-0.5);
  const __m512d steps = _mm512_set1_pd(kLatitudeSteps - 1), pi = _mm512_set1_pd(kPi);
  const __m512d pole = _mm512_set1_pd(1e-9), far = _mm512_set1_pd(kFarFromMeridian);
  const double* ts = table.s + kLatitudeSteps;
  const double* tc = table.c + kLatitudeSteps;
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m512d phi = _mm512_loadu_pd(lat + k);
    const __m512d scaled = phi * 512.0;
    const __m512d dl = _mm512_loadu_pd(lon + k) - p.centralMeridian;
    const __mmask8 usual = _mm512_cmp_pd_mask(_mm512_abs_pd(scaled), steps, _CMP_LT_OQ) &
                           _mm512_cmp_pd_mask(_mm512_abs_pd(dl), pi, _CMP_LE_OQ);
    if (usual != 0xFF) break;
    const __m512d half = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(scaled, zero, _CMP_GE_OQ), minusHalf, plusHalf);
    const __m256i index = _mm512_maskz_cvttpd_epi32(0xFF, scaled + half);
    const __m512d d = phi - _mm512_maskz_cvtepi32_pd(0xFF, index) * kStep, d2 = d * d;
    const __m512d sd = d - d * d2 * (1.0 / 6 - d2 * (1.0 / 120));
    const __m512d cm = -d2 * (0.5 - d2 * (1.0 / 24));
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const __m512d sa =
        _mm512_setr_pd(ts[at[0]], ts[at[1]], ts[at[2]], ts[at[3]], ts[at[4]], ts[at[5]], ts[at[6]], ts[at[7]]);
    const __m512d ca =
        _mm512_setr_pd(tc[at[0]], tc[at[1]], tc[at[2]], tc[at[3]], tc[at[4]], tc[at[5]], tc[at[6]], tc[at[7]]);
    const __m512d vs = sa + (ca * sd + sa * cm), vc = ca + (ca * cm - sa * sd);
    const __m512d va = vc * dl;
    const __mmask8 applies = _mm512_cmp_pd_mask(_mm512_abs_pd(vc), pole, _CMP_GT_OQ) &
                             _mm512_cmp_pd_mask(_mm512_abs_pd(va), far, _CMP_LE_OQ);
    if (applies != 0xFF) break;
    _mm512_storeu_pd(s + k, vs);
    _mm512_storeu_pd(c + k, vc);
    _mm512_storeu_pd(al + k, va);
  }
  return SinesOneByOne(p, table, lon, lat, k, n, s, c, al);
}
#endif

std::atomic<bool> gFourLanes{true};
std::atomic<bool> gEightLanes{true};

#if GCTP_QUICK_WIDE_LANES
// The most lanes that the processor has and the tests allow: 8, 4 or 2.
int Lanes() {
  static const int most = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
  }();
  if (most >= 4 && !gFourLanes.load(std::memory_order_relaxed)) return 2;
  if (most == 8 && !gEightLanes.load(std::memory_order_relaxed)) return 4;
  return most;
}
#endif

}  // namespace

void GCTPQuickUseFourLanes(bool on) { gFourLanes = on; }
void GCTPQuickUseEightLanes(bool on) { gEightLanes = on; }

int GCTPQuickForwardPoints(const GCTPQuickProjection& p, const double* lon, const double* lat, int count, double* x,
                           double* y) {
  if (p.kind != GCTPQuickProjection::kTransverseMercator) return 0;
  const LatitudeTable& table = Latitudes();
#if GCTP_QUICK_WIDE_LANES
  const int lanes = Lanes();
  const bool quads = lanes == 4, octs = lanes == 8;
#endif
  // The library-free sines first, then the series in lanes, where one
  // point's square roots and divisions overlap the others'.
  const int kBatch = 64;
  double s[kBatch], c[kBatch], al[kBatch];
  for (int done = 0; done < count;) {
    const int n = count - done < kBatch ? count - done : kBatch;
    double* xs = x + done;
    double* ys = y + done;
#if GCTP_QUICK_WIDE_LANES
    const int answered = octs    ? SinesInOcts(p, table, lon + done, lat + done, n, s, c, al)
                         : quads ? SinesInQuads(p, table, lon + done, lat + done, n, s, c, al)
                                 : SinesOneByOne(p, table, lon + done, lat + done, 0, n, s, c, al);
    (octs ? SeriesInOcts : quads ? SeriesInQuads : SeriesInPairs)(p, lat + done, s, c, al, answered, xs, ys);
#else
    const int answered = SinesOneByOne(p, table, lon + done, lat + done, 0, n, s, c, al);
    SeriesInPairs(p, lat + done, s, c, al, answered, xs, ys);
#endif
    // A value is finite exactly when its magnitude is at most the largest.
    const double largest = std::numeric_limits<double>::max();
    if (GCTPAnyBeyond(xs, answered, largest) || GCTPAnyBeyond(ys, answered, largest))
      for (int k = 0; k < answered; ++k)
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) return done + k;
    done += answered;
    if (answered < n) return done;
  }
  return count;
}

long GCTPQuickInverse(const GCTPQuickProjection& p, double x, double y, double* lon, double* lat) {
  switch (p.kind) {
    case GCTPQuickProjection::kTransverseMercator:
      return TransverseMercatorInverse(p, x, y, lon, lat);
    case GCTPQuickProjection::kLambertConic:
      return LambertConicInverse(p, x, y, lon, lat);
    default:
      return kGCTPQuickAskLibrary;
  }
}

#if GCTP_QUICK_WIDE_LANES
namespace {

// The same test four values at a time.
__attribute__((target("avx2"))) bool AnyBeyondInQuads(const double* v, int n, double limit) {
  const __m256d sign = _mm256_set1_pd(-0.0), bound = _mm256_set1_pd(limit);
  __m256d within[2] = {_mm256_castsi256_pd(_mm256_set1_epi64x(-1)), _mm256_castsi256_pd(_mm256_set1_epi64x(-1))};
  int k = 0;
  for (; k + 8 <= n; k += 8)
    for (int j = 0; j < 2; ++j)
      within[j] = _mm256_and_pd(
          within[j], _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_loadu_pd(v + k + 4 * j)), bound, _CMP_LE_OQ));
  bool beyond = _mm256_movemask_pd(_mm256_and_pd(within[0], within[1])) != 0xF;
  for (; k < n; ++k) beyond |= !(std::fabs(v[k]) <= limit);
  return beyond;
}

// And eight at a time.
__attribute__((target("avx512f"))) bool AnyBeyondInOcts(const double* v, int n, double limit) {
  const __m512d bound = _mm512_set1_pd(limit);
  __mmask8 within = 0xFF;
  int k = 0;
  for (; k + 8 <= n; k += 8) within &= _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_loadu_pd(v + k)), bound, _CMP_LE_OQ);
  bool beyond = within != 0xFF;
  for (; k < n; ++k) beyond |= !(std::fabs(v[k]) <= limit);
  return beyond;
}

}  // namespace
#endif

bool GCTPAnyBeyond(const double* v, int n, double limit) {
#if GCTP_QUICK_WIDE_LANES
  const int lanes = Lanes();
  if (lanes == 8) return AnyBeyondInOcts(v, n, limit);
  if (lanes == 4) return AnyBeyondInQuads(v, n, limit);
#endif
  const __m128d sign = _mm_set1_pd(-0.0), bound = _mm_set1_pd(limit);
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
  // Four running results, so that no step waits on the one before.
  __m128d within[4] = {all, all, all, all};
  int k = 0;
  for (; k + 8 <= n; k += 8)
    for (int j = 0; j < 4; ++j)
      within[j] = _mm_and_pd(within[j], _mm_cmple_pd(_mm_andnot_pd(sign, _mm_loadu_pd(v + k + 2 * j)), bound));
  for (; k + 2 <= n; k += 2)
    within[0] = _mm_and_pd(within[0], _mm_cmple_pd(_mm_andnot_pd(sign, _mm_loadu_pd(v + k)), bound));
  bool beyond = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(within[0], within[1]), _mm_and_pd(within[2], within[3]))) != 3;
  for (; k < n; ++k) beyond |= !(std::fabs(v[k]) <= limit);
  return beyond;
}
