// SMAC surface reflectance of the visible and near-infrared bands and the
// small radiometric and geometric formulas of the product chain.
#include <cmath>

#include "base/low/utilities.h"
#include "base/raster/productkeys.h"
#include "base/raster/products.h"

namespace {

// The coefficient array holds four shared values and then 24 per band: entries 4 to 27 visible, 28
// to 51 near infrared. It needs room for 52 doubles.
const int kVisibleBlock = 4;
const int kNearInfraredBlock = 28;

// Removes gas absorption and atmospheric reflectance from toa, then solves for the surface. Angles
// are in radians.
double SurfaceReflectance(double toa, double solarZenith, double viewZenith, double azimuth, const double* c,
                          int block) {
  const double* b = c + block;
  const double tau550 = c[0], uw = c[1], uo = c[2], delta = c[3];
  const double mus = std::cos(solarZenith), muv = std::cos(viewZenith);
  const double m = 1 / mus + 1 / muv;
  // Written as a negated test so that NaN is caught as well as a zero or negative path; pow would
  // otherwise get an unusable base.
  if (!(m > 0)) return 0;
  // Product of the ozone, water vapour, carbon dioxide and oxygen transmissions. The first two
  // scale the path by the gas content, the others use the path alone.
  const double tg = std::exp(b[2] * std::pow(uo * m, b[3])) * std::exp(b[0] * std::pow(uw * m, b[1])) *
                    std::exp(b[6] * std::pow(m, b[7])) * std::exp(b[4] * std::pow(m, b[5]));
  const double s = 1 - 1 / (b[8] + b[9] * tau550);
  const double ts = b[10] + b[11] * tau550 / mus + b[12] / (1 + mus);
  const double tv = b[13] + b[14] * tau550 / muv + b[15] / (1 + muv);
  double root = (1 - mus * mus) * (1 - muv * muv);
  // Rounding can push the product of the squared sines just below 0, where sqrt would give NaN.
  if (root < 0) root = 0;
  const double cosXi = -(mus * muv + std::sqrt(root) * std::cos(azimuth));
  // In degrees, because the phase polynomial below takes xi in degrees, while cosXi goes on into
  // the Rayleigh term.
  const double xi = std::acos(cosXi) * 57.29577951308232;
  const double taup = b[20] + b[21] * tau550;
  const double phase = b[17] + b[18] * xi + b[19] * xi * xi;
  const double rayleigh =
      b[16] * (1.5 * (1 - delta) / (2 + delta) * (1 + cosXi * cosXi) + 3 * delta / (2 + delta)) / (4 * mus * muv);
  const double r = toa - tg * (atmref(mus, muv, b[22], b[23], taup, phase) + rayleigh);
  // Inverts r = tg * ts * tv * rho / (1 - s * rho), where s accounts for light bouncing between
  // ground and sky. With tg * ts * tv = 0.8, s = 0.1 and r = 0.2, rho is 0.2 / 0.82 = 0.244.
  return r / (tg * ts * tv + r * s);
}

}  // namespace

// Answers 1 only if all keys could be read. After a 0, c may be partly filled and should not be
// used.
int SetSMACCoefficients(const StringList list, double* c) {
  static const char* const kShared[4] = {"GCN_PC_RESUR_SMAC_AerosolOpticalDepth",
                                         "GCN_PC_RESUR_SMAC_WaterVapourContent", "GCN_PC_RESUR_SMAC_OzoneContent",
                                         "GCN_PC_RESUR_SMAC_Delta"};
  for (int i = 0; i < 4; ++i)
    if (!ProductKeyValue(list, kShared[i], &c[i])) return 0;
  // Offsets count from the start of a band's block and must match the b indices in
  // SurfaceReflectance.
  static const struct {
    const char* name;
    int offset, count;
  } kBand[] = {{"h2oTransmission", 0, 2},
               {"o3Transmission", 2, 2},
               {"o2Transmission", 4, 2},
               {"co2Transmission", 6, 2},
               {"ASA", 8, 2},
               {"TATsza", 10, 3},
               {"TATva", 13, 3},
               {"Tau_r", 16, 1},
               {"AerosolPhaseFunc", 17, 3},
               {"AerosolOptDepth", 20, 2},
               {"AerosolAssymFactor", 22, 1},
               {"AerosolScatAlbedo", 23, 1}};
  const struct {
    const char* name;
    int block;
  } bands[] = {{"VIS", kVisibleBlock}, {"NIR", kNearInfraredBlock}};
  for (const auto& band : bands)
    for (const auto& k : kBand) {
      const char* key = MkName("GCN_PC_RESUR_SMAC_%s_%s", band.name, k.name);
      // Tau_r, at offset 16, lands in c[20] for VIS and in c[44] for NIR.
      double* out = c + band.block + k.offset;
      if (!(k.count == 1 ? ProductKeyValue(list, key, out) : ProductKeyExactly(list, key, out, k.count))) return 0;
    }
  return 1;
}

double ComputeAtCorSurfRefVisible(double toa, double solarZenith, double viewZenith, double azimuth, const double* c) {
  return SurfaceReflectance(toa, solarZenith, viewZenith, azimuth, c, kVisibleBlock);
}

double ComputeAtCorSurfRefNearInfrared(double toa, double solarZenith, double viewZenith, double azimuth,
                                       const double* c) {
  return SurfaceReflectance(toa, solarZenith, viewZenith, azimuth, c, kNearInfraredBlock);
}

// Reflectance of the aerosol layer alone; the caller adds the Rayleigh part. It sums three
// exponential source terms integrated over the optical depth taup. mus and muv are cosines, not
// angles.
double atmref(double mus, double muv, double g, double omega, double taup, double phase) {
  const double w3 = 3 - 3 * omega * g;
  double k2 = (1 - omega) * w3;
  if (k2 < 0) k2 = 0;
  const double k = std::sqrt(k2);
  const double b = 2 * k / w3;
  const double den = 1 - k2 * mus * mus;
  const double e = -3 * mus * mus * omega / (4 * den);
  const double f = -3 * omega * g * mus * mus * (1 - omega) / (4 * den);
  const double d = e + f;
  const double dp = e / (3 * mus) + mus * f;
  const double ekt = std::exp(k * taup), emkt = std::exp(-k * taup);
  const double big = (1 + b) * (1 + b) * ekt - (1 - b) * (1 - b) * emkt;
  const double a = mus / den * (omega / 4) / big;
  const double q1 = 2 + 3 * mus + 3 * g * mus * (1 - omega) * (1 + 2 * mus);
  const double q3 = std::exp(-taup / mus) * (2 - 3 * mus - 3 * g * mus * (1 - omega) * (1 - 2 * mus));
  const double c1 = a * (q1 * (1 + b) * ekt + q3 * (1 - b));
  const double c2 = -a * (q1 * (1 - b) * emkt + q3 * (1 + b));
  const double z = d - 3 * omega * g * muv * dp + omega * phase / 4;
  const double x = c1 - 3 * omega * g * muv * k * c1 / w3;
  const double y = c2 + 3 * omega * g * muv * k * c2 / w3;
  // Each a is the decay length of one term along the view path, and a * (1 - exp(-taup / a)) is
  // its integral from 0 to taup. a1 goes with exp(-k * t), a2 with exp(k * t) and a3 with the
  // direct beam, so the pairing with x, y and z must be kept.
  const double a1 = muv / (1 + k * muv), a2 = muv / (1 - k * muv), a3 = mus * muv / (mus + muv);
  return (a3 * (1 - std::exp(-taup / a3)) * z + a2 * (1 - std::exp(-taup / a2)) * y +
          a1 * (1 - std::exp(-taup / a1)) * x) /
         (mus * muv);
}

// The zenith angle is in radians. The distance enters squared, so 1 leaves the value unchanged.
double ComputeTOAReflectance(double radiance, double distance, double solarZenith, double irradiance) {
  return M_PI * radiance * distance * distance / (std::cos(solarZenith) * irradiance);
}

// The factor is 2 pi / 365, turning days into a yearly angle. Day 0 gives about 1.03505. The
// result is already 1 / d², so it cannot serve as the distance of ComputeTOAReflectance, which
// squares its argument.
double ComputeInverseSquaredSunEarthDistance(double day) {
  const double g = day * 0.01721420632103996;
  return 1.00011 + 0.034221 * std::cos(g) + 0.00128 * std::sin(g) + 0.000719 * std::cos(2 * g) +
         0.000077 * std::sin(2 * g);
}

double ComputeThermal2Correction(double a, double t4, double t5) {
  // The logarithm needs a positive a; 0, negative values and NaN all answer 0.
  if (!(a > 0)) return 0;
  const double l = std::log(a), d = t4 - t5;
  // With a = 1 the logarithms vanish: t4 = 290 and t5 = 289 give 290 + 0.4644 - 0.4074 + 1.57 =
  // 291.627.
  return t4 + 45 * (0.010319999999999996 - 0.0288 * l) - 40 * (0.010185 + 0.013443 * l) + d * (1.29 + 0.28 * d);
}

// Degrees in and out, with the sign of the scan angle dropped: 30 and -30 both give about 34.59.
double ConvertViewAngleToZenithAngle(double scanAngle) {
  const double s = 1.135462753465471 * std::sin(scanAngle * M_PI / 180.0);
  // Past the limb the line of sight meets the ground at grazing incidence.
  if (std::fabs(s) >= 1) return 90;
  return std::fabs(std::asin(s)) * 180.0 / M_PI;
}

double ComputeErrorMagnitude(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Degrees clockwise from the positive dy axis: (0, 1) gives 0, (1, 0) gives 90 and (-1, -1) gives
// 225. Values run from -90 to 270, not 0 to 360, and a zero vector gives 90.
double ComputeErrorDirection(double dx, double dy) { return 90 - std::atan2(dy, dx) * 180.0 / M_PI; }
