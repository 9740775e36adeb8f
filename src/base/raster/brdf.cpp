// The kernel-driven BRDF model of the product chain: normalising a
// reflectance to the standard geometry and the PAR albedo table that
// integrates the model over the view hemisphere.
#include <cmath>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/raster/productkeys.h"
#include "base/raster/products.h"

namespace {

struct Kernels {
  double geometric, volumetric, phase;
};

Kernels BRDFKernels(double solarZenith, double viewZenith, double azimuth) {
  const double ts = std::tan(solarZenith), tv = std::tan(viewZenith);
  const double cosPhi = std::cos(azimuth);
  const double d2 = ts * ts + tv * tv - 2 * ts * tv * cosPhi;
  const double d = std::sqrt(d2 < 0 ? 0 : d2);
  Kernels k;
  k.geometric = ((M_PI - azimuth) * cosPhi + std::sin(azimuth)) * ts * tv / (2 * M_PI) - (ts + tv + d) / M_PI;
  const double cosXi =
      std::cos(solarZenith) * std::cos(viewZenith) + std::sin(solarZenith) * std::sin(viewZenith) * cosPhi;
  k.phase = std::acos(cosXi);
  k.volumetric = 4 / (3 * M_PI * (std::cos(solarZenith) + std::cos(viewZenith))) *
                     ((M_PI / 2 - k.phase) * cosXi + std::sin(k.phase)) -
                 1.0 / 3;
  return k;
}

// The kernel weights of a class at an NDVI.
void KernelWeights(const double* c, double ndvi, double* geometric, double* volumetric) {
  const double m = 1 - ndvi;
  *geometric = c[1] + c[2] * m + c[3] * m * m;
  *volumetric = c[4] + c[5] * ndvi + c[6] * ndvi * ndvi;
}

// An error: it unwinds to the caller's trap.
void BadCoefficients() {
  IMPError(0, IMP_ERROR, "%s",
           NLSLookup("@UnexpectedFormatBRDFCoeffMetaData:Unexpected format of BRDF Coefficient metadata."));
}

void ReadPair(const StringList list, const char* key, double* pair) {
  double values[2];
  const int n = ProductKeyNumbers(list, key, values, 2);
  if (n < 0) return;
  if (n != 2) return BadCoefficients();
  pair[0] = values[0];
  pair[1] = values[1];
}

}  // namespace

void SetBRDFCoefficients(const StringList list, BRDFCoefficients* c) {
  for (int band = 0; band < 2; ++band)
    for (int n = 0; n < 40; ++n) {
      double values[10];
      const char* key = MkName("GCN_PC_RESUR_BRDF_B0%d_LandCoverCoefficients_%d", band + 1, n);
      const int count = ProductKeyNumbers(list, key, values, 10);
      if (count < 0) break;
      if (count != 10) return BadCoefficients();
      std::memcpy(c->classes[band][n], values + 1, sizeof c->classes[band][n]);
    }
  // Stored forest, grassland, barren, cropland; read in the order the
  // entries have always been looked up.
  static const char* const kCover[4] = {"Forest", "Grassland", "Barren", "Cropland"};
  static const int kReadOrder[4] = {2, 3, 0, 1};
  for (int i : kReadOrder)
    for (int band = 0; band < 2; ++band)
      ReadPair(list, MkName("GCN_PC_RESUR_BRDF_B0%d_Hotspot_%s", band + 1, kCover[i]), c->hotspot[band][i]);
  ReadLandCoverLUT("GCN_LC_B01_RESUR_BRDF_LUT_", list, c->band1Table);
  ReadLandCoverLUT("GCN_LC_B02_RESUR_BRDF_LUT_", list, c->band2Table);
}

double ComputeBRDF(double ndvi, uint8_t landClass, int band, double solarZenith, double viewZenith, double azimuth,
                   const BRDFCoefficients* coefficients) {
  if ((band != 1 && band != 2) || landClass >= 40) return 0;
  const double* c = coefficients->classes[band - 1][landClass];
  const Kernels k = BRDFKernels(solarZenith, viewZenith, azimuth);
  double wg, wv;
  KernelWeights(c, ndvi, &wg, &wv);
  const double hotspot = 1 + c[7] * std::exp(-k.phase * c[8] / M_PI);
  return hotspot * (1 + k.geometric * wg + k.volumetric * wv);
}

double Compute_RESUR_BRDF(double reflectance, double ndvi, uint8_t landClass, int band, double solarZenith,
                          double viewZenith, double azimuth, const BRDFCoefficients* coefficients) {
  const double observed = ComputeBRDF(ndvi, landClass, band, solarZenith, viewZenith, azimuth, coefficients);
  if (observed == 0) return reflectance;
  const double result = reflectance * ComputeBRDF(ndvi, landClass, band, M_PI / 4, 0, 0, coefficients) / observed;
  return result > 1 ? 1 : result;
}

int SetPARAlbedoCoefficients(const StringList list, PARAlbedoTable* table, const BRDFCoefficients* coefficients) {
  // The model is 1 + Kg A + Kv B times the hot-spot factor 1 + c7 e, with
  // A and B depending on class and NDVI only and e on class and geometry:
  // summing the kernels once per solar zenith (and e per class) gives the
  // same integral as evaluating the model at each of the 21 NDVI steps.
  const double rad = M_PI / 180.0;
  const double step = 0.00030461741978670857;
  for (int s = 0; s <= 90; ++s) {
    double g[3] = {0, 0, 0};
    double e[10][3] = {};
    for (int a = 0; a < 360; ++a)
      for (int v = 0; v < 90; ++v) {
        const Kernels k = BRDFKernels(s * rad, v * rad, a * rad);
        const double w = std::cos(v * rad) * std::sin(v * rad) * step;
        g[0] += w;
        g[1] += w * k.geometric;
        g[2] += w * k.volumetric;
        for (int cls = 0; cls < 10; ++cls) {
          const double c8 = coefficients->classes[0][cls][8];
          const double we = w * std::exp(-k.phase * c8 / M_PI);
          e[cls][0] += we;
          e[cls][1] += we * k.geometric;
          e[cls][2] += we * k.volumetric;
        }
      }
    for (int cls = 0; cls < 10; ++cls) {
      const double* c = coefficients->classes[0][cls];
      for (int j = 0; j <= 20; ++j) {
        double wg, wv;
        KernelWeights(c, 0.05 * j, &wg, &wv);
        table->table[(cls * 21 + j) * 91 + s] =
            g[0] + wg * g[1] + wv * g[2] + c[7] * (e[cls][0] + wg * e[cls][1] + wv * e[cls][2]);
      }
    }
  }
  for (int cls = 0; cls < 10; ++cls)
    for (int j = 0; j <= 20; ++j) Debug("PAR albedo table: class %d, NDVI step %d\n", cls, j);
  ReadLandCoverLUT("GCN_LC_PAR_ALBEDO_LUT_", list, table->classTable);
  return 1;
}

double ComputePARAlbedo(double reflectance, double model, double ndvi, double solarZenith, uint8_t landClass,
                        const PARAlbedoTable* table) {
  if (ndvi < 0 || ndvi > 1 || solarZenith < 0 || solarZenith > M_PI / 2 || landClass >= 10) return 0;
  const int j = static_cast<int>(20 * ndvi);
  int s = static_cast<int>(solarZenith * 180.0 / M_PI);
  if (s > 90) s = 90;
  return reflectance / (M_PI * model) * table->table[(landClass * 21 + j) * 91 + s];
}
