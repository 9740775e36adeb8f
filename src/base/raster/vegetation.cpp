// Vegetation index, leaf area index by land-cover class, FPAR and APAR,
// and the land-cover tables and key reading the other products share.
#include <cmath>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/raster/productkeys.h"
#include "base/raster/products.h"

// Reads product coefficients from metadata keys and applies them to one pixel at a time. The Set
// functions fill a record and return 0 at the first key they cannot use, so a record is complete
// only after 1. ComputeLAI turns two reflectances into a leaf area, the input both FPAR functions
// expect. The instantaneous and daily APAR share one balance, which asks ComputeAnisotropicFactor
// for a correction when the record's anisotropy flag is set. Solar, view, azimuth and latitude
// angles are in radians.
int ProductKeyNumbers(const StringList list, const char* key, double* out, int capacity) {
  const char* value = FetchAuxEntry(list, key);
  if (!value) return -1;
  HeapList tokens(Tokenize(value));
  const int n = CountStringList(tokens.get());
  // Only capacity numbers are stored, but the full token count is returned: five tokens with
  // capacity 2 write two and return 5, so callers can detect extra values.
  for (int i = 0; i < n && i < capacity; ++i) out[i] = ScanDouble(tokens.get()[i], 0);
  return n;
}

int ProductKeyExactly(const StringList list, const char* key, double* out, int count) {
  const char* value = FetchAuxEntry(list, key);
  if (!value) return 0;
  HeapList tokens(Tokenize(value));
  // The count is checked before anything is written, so a mismatch leaves out untouched.
  if (CountStringList(tokens.get()) != count) return 0;
  for (int i = 0; i < count; ++i) out[i] = ScanDouble(tokens.get()[i], 0);
  return 1;
}

int ProductKeyValue(const StringList list, const char* key, double* out) {
  const char* value = FetchAuxEntry(list, key);
  if (!value) return 0;
  *out = ScanDouble(value, 0);
  return 1;
}

void ReadLandCoverLUT(const char* prefix, const StringList list, uint8_t* table) {
  // Identity mapping first: a class without a key keeps its own number.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 256; ++i) {
    double value = 0;
    const int n = ProductKeyNumbers(list, MkName("%s%d", prefix, i), &value, 1);
    // Keys must run without a gap from 0. If 0 to 5 and 7 exist, reading stops at 6 and entry 7
    // stays 7; a malformed entry only warns and reading goes on.
    if (n < 0) break;
    if (n != 1) {
      IMPError(0, IMP_WARNING,
               NLSLookup("@UnexpecterFormat_NUM_For_EXP_MetaData:Unexpected format of value %d for \"%s\" metadata\n"),
               i, prefix);
      continue;
    }
    // Drops the fraction and keeps the low eight bits: 257.9 becomes 1 and -1 becomes 255.
    table[i] = static_cast<uint8_t>(static_cast<int64_t>(value) & 0xff);
  }
}

double ComputeNDVI(double red, double nir) {
  // A zero in either band gives 0, which also keeps 0/0 out of the division.
  if (red == 0 || nir == 0) return 0;
  return (nir - red) / (red + nir);
}

int SetLAICoefficients(const StringList list, LAICoefficients* c, double x) {
  double bg[6], bm[2], refl[2], lai[2];
  if (ProductKeyNumbers(list, "GCN_PC_LAI_BGC", bg, 6) < 6) return 0;
  // Fifth-degree polynomial in x in nested form; at x = 0 it is just bg[0].
  c->backgroundRatio = bg[0] + x * (bg[1] + x * (bg[2] + x * (bg[3] + x * (bg[4] + x * bg[5]))));
  if (ProductKeyNumbers(list, "GCN_PC_LAI_BGM", bm, 2) < 2) return 0;
  c->classOneBackground = (bm[0] + c->backgroundRatio) / bm[1];
  if (!ProductKeyExactly(list, "GCN_PC_LAI_REFLLIMITS", refl, 2)) return 0;
  // The key holds percent while ComputeLAI compares fractions: 5 becomes 0.05.
  c->lowerReflectanceLimit = refl[0] * 0.01;
  c->upperReflectanceLimit = refl[1] * 0.01;
  if (!ProductKeyExactly(list, "GCN_PC_LAI_LAILIMITS", lai, 2)) return 0;
  c->lowerLAILimit = lai[0];
  c->upperLAILimit = lai[1];
  // The tables cannot make the setup fail, since missing keys leave identity entries.
  ReadLandCoverLUT("GCN_LC_LAI_LUT_", list, c->laiTable);
  ReadLandCoverLUT("GCN_LC_FPAR_INST_LUT_", list, c->fparInstTable);
  ReadLandCoverLUT("GCN_LC_FPAR_DAYMEAN_LUT_", list, c->fparDailyTable);
  return 1;
}

namespace {

// -factor × ln(argument); a logarithm of zero or less has no leaf area.
double NegativeLog(double factor, double argument) { return argument > 0 ? -factor * std::log(argument) : 0.0; }

// A factor of 0, given for classes 0, 9, 10 and above, makes both FPAR functions return 0.
double FPARClassFactor(uint8_t fparClass) {
  static const double kOmega[11] = {0, 0.6, 0.7, 0.5, 0.5, 0.9, 0.9, 0.9, 0.9, 0, 0};
  return fparClass <= 10 ? kOmega[fparClass] : 0.0;
}

// Solar declination in radians for a day of the year.
double Declination(int dayOfYear) {
  // 0.9863 is 360/365 degrees per day. Day 355 gives cos(360°) and so -23.4 degrees; day 172 gives
  // nearly +23.4.
  const double degrees = -23.4 * std::cos((dayOfYear + 10) * 0.9863013698630138 * M_PI / 180.0);
  return degrees * M_PI / 180.0;
}

double APARBalance(double reflectance, double mu, int landClass, double solarZenith, double viewZenith, double azimuth,
                   const APARCoefficients* c) {
  // An aerosol albedo of 1 makes k zero, and both aerosol terms below vanish.
  const double k = c->aerosolThickness * std::pow((1 - c->aerosolAlbedo) * 9.174311926605505, 0.845);
  const double q = 1 + std::exp(-3 * mu * mu);
  double rho = reflectance;
  double factor = 0;
  // The reflectance is corrected only on a return of 1; a refused class or a sun below the horizon
  // keeps the raw value.
  if (c->anisotropy && ComputeAnisotropicFactor(landClass, solarZenith, viewZenith, azimuth, &factor, c) == 1)
    rho = reflectance / factor * 1.028 + 0.0093 / mu;
  const double o = c->ozoneThickness;
  return std::exp(-0.05 * o / mu) - 0.015 - 0.168 * k * q -
         rho * (std::exp(0.083 * o) - 0.168 * k * q * (1.21 - 0.348 * mu));
}

}  // namespace

double ComputeLAI(double red, double nir, uint8_t laiClass, const LAICoefficients* c) {
  // Returned ahead of the limits at the end, so this value is never clamped.
  if (laiClass == 0) return 25.4;
  double lai = 0;
  if (red >= c->lowerReflectanceLimit && red <= c->upperReflectanceLimit && nir >= c->lowerReflectanceLimit &&
      nir <= c->upperReflectanceLimit) {
    // With nir 0.4 and red 0.05, sr is 10.16; class 2 then gives -4.15 × ln(5.84 × 0.07565), about
    // 3.39. Classes above 9 and reflectances out of range keep 0.
    const double sr = 1.27 * nir / red;
    if (laiClass == 1)
      lai = NegativeLog(4.44, (14.5 - sr) / (14.5 - c->classOneBackground));
    else if (laiClass == 2)
      lai = NegativeLog(4.15, (16 - sr) * 0.07564868749527195);
    else if (laiClass <= 4)
      lai = (sr - c->backgroundRatio) * 0.8673026886383347;
    else if (laiClass <= 9)
      lai = NegativeLog(1.6, (14.5 - sr) * 0.07407407407407407);
  }
  // Too low a value drops to 0, not to the lower limit, while too high a value is held at the
  // upper one: with limits 0.5 and 8, 0.3 gives 0 and 9 gives 8.
  if (lai < c->lowerLAILimit) return 0;
  if (lai > c->upperLAILimit) return c->upperLAILimit;
  return lai;
}

double ComputeFPARInst(double lai, uint8_t fparClass, double solarZenith) {
  const double omega = FPARClassFactor(fparClass);
  if (omega == 0) return 0;
  // In percent: omega 0.5, lai 3 and an overhead sun give (0.95 - 0.94 × 0.549) × 100, about 43.4.
  return (0.95 - 0.94 * std::exp(-0.4 * omega * lai / std::cos(solarZenith))) * 100;
}

double ComputeFPARDaily(double lai, uint8_t fparClass, int dayOfYear, double latitude) {
  const double omega = FPARClassFactor(fparClass);
  if (omega == 0) return 0;
  // Zenith angle of the sun at noon.
  const double theta = latitude - Declination(dayOfYear);
  const double cosTheta = std::cos(theta);
  // The noon sun is at or below the horizon, or so close to it that the division by cosTheta would
  // blow up.
  if (cosTheta < 0.001) return 0.01;
  const double u = M_PI / 2 - theta;
  const double sinTheta = std::sin(theta);
  return (0.95 - 0.94 * std::exp(-0.4 * omega * lai / cosTheta)) * (cosTheta - u * sinTheta) / (u * (1 - sinTheta)) *
         100;
}

int SetAPARCoefficients(const StringList list, APARCoefficients* c) {
  // Cleared here, so a caller wanting the correction must set the flag after this call.
  c->anisotropy = 0;
  const struct {
    const char* key;
    double* field;
  } keys[] = {{"GCN_PC_APAR_PARToa", &c->parToa},
              {"GCN_PC_APAR_OzoneThickness", &c->ozoneThickness},
              {"GCN_PC_APAR_AerosolThickness", &c->aerosolThickness},
              {"GCN_PC_APAR_AerosolAlbedo", &c->aerosolAlbedo}};
  for (const auto& k : keys)
    if (!ProductKeyValue(list, k.key, k.field)) return 0;
  return 1;
}

double ComputeIAPAR(double reflectance, double scale, int landClass, double solarZenith, double viewZenith,
                    double azimuth, const APARCoefficients* c) {
  const double mu = std::cos(solarZenith);
  return mu * APARBalance(reflectance, mu, landClass, solarZenith, viewZenith, azimuth, c) * c->parToa * scale;
}

double ComputeDAPAR(double reflectance, int dayOfYear, double latitude, double scale, int landClass, double solarZenith,
                    double viewZenith, double azimuth, const APARCoefficients* c) {
  const double delta = Declination(dayOfYear);
  const double phi = latitude;
  // Holds seconds despite its name: at the equator acos(0) × 86400/π gives 43200. Polar day and
  // night are tested first because there the acos argument leaves -1 to 1.
  double hours;
  if (delta >= 0 && phi <= M_PI / 2 && M_PI / 2 - delta < phi)
    hours = 86400;
  else if (delta <= 0 && phi <= M_PI / 2 && delta + M_PI / 2 < phi)
    hours = 0;
  else
    hours = std::acos(-std::tan(phi) * std::tan(delta)) * 27501.974166279517;
  // Without daylight nothing is absorbed; the balance itself has no value
  // at a mean cosine of 0.
  if (hours == 0) return 0;
  // Day length as an angle, 2π for 86400 seconds; 43200 gives π.
  const double w = hours * 7.27220521664304e-05;
  // Cosine of the solar zenith averaged over daylight; at the equator with zero declination it is
  // 2/π, about 0.637.
  const double mu = std::sin(w / 2) * std::cos(delta) * std::cos(phi) * 2 / w + std::sin(delta) * std::sin(phi);
  return APARBalance(reflectance, mu, landClass, solarZenith, viewZenith, azimuth, c) * hours * 0.001 * mu * c->parToa *
         scale;
}

int ComputeAnisotropicFactor(int landClass, double solarZenith, double viewZenith, double azimuth, double* factor,
                             const APARCoefficients* c) {
  // The last edges lie just past 90 and 180 degrees so that the half-open bins still take in the
  // end values.
  static const double kView[7] = {0, 21, 33, 45, 57, 69, 90.01};
  static const double kAzimuth[8] = {0, 19.5, 45, 75, 105, 135, 160.5, 180.01};
  static const double kSolar[10] = {1.0, 0.85, 0.75, 0.65, 0.55, 0.45, 0.35, 0.25, 0.15, -0.00001};
  const double rad = M_PI / 180.0;
  if (azimuth < 0) azimuth = -azimuth;
  if (azimuth > 6.284930636431581) azimuth = 0;
  // Folds the azimuth onto 0 to π: 200 degrees is looked up as 160.
  if (azimuth > M_PI) azimuth = 2 * M_PI - azimuth;
  if (viewZenith < 0) viewZenith = -viewZenith;
  if (landClass < 1 || landClass > 12) return 0;
  const double cosSolar = std::cos(solarZenith);
  // Lower corner of the table cell; an index stays 0 when no bin matches.
  int z = 0, w = 0, s = 0;
  for (int n = 0; n < 7; ++n)
    if (kAzimuth[n] * rad <= azimuth && azimuth < kAzimuth[n + 1] * rad) {
      z = n;
      break;
    }
  for (int n = 0; n < 6; ++n)
    if (kView[n] * rad <= viewZenith && viewZenith < kView[n + 1] * rad) {
      w = n;
      break;
    }
  for (int n = 0; n < 9; ++n)
    if (kSolar[n] >= cosSolar && cosSolar > kSolar[n + 1]) {
      s = n;
      break;
    }
  const double a = (azimuth - kAzimuth[z] * rad) / ((kAzimuth[z + 1] - kAzimuth[z]) * rad);
  const double r = (viewZenith - kView[w] * rad) / ((kView[w + 1] - kView[w]) * rad);
  // The solar axis runs in falling cosine: 0.70 lies between 0.75 and 0.65, so v is 0.5.
  const double v = (kSolar[s] - cosSolar) / (kSolar[s] - kSolar[s + 1]);
  const auto& t = c->anisotropyTable[landClass - 1];
  const auto blend = [&](int view) {
    return (1 - a) * ((1 - v) * t[s][view][z] + v * t[s + 1][view][z]) +
           a * ((1 - v) * t[s][view][z + 1] + v * t[s + 1][view][z + 1]);
  };
  *factor = (1 - r) * blend(w) + r * blend(w + 1);
  // The factor is written even when 0 is returned here for a sun below the horizon.
  return solarZenith <= M_PI / 2 ? 1 : 0;
}
