// Per-pixel formulas of the radiometer product chain: vegetation index,
// leaf area, FPAR and APAR, the fire mask and CECANT test, BRDF
// normalisation and PAR albedo, SMAC surface reflectance with the small
// radiometric formulas, and the composite periods. Coefficients come from
// metadata entry lists ("key: value") into records the caller owns.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;

// A 256-entry land-cover table: entry i is the class the formulas use for
// the code i of the input classification.
typedef uint8_t LandCoverLUT[256];

// Sets every entry to its index, then reads prefix + "0", "1", … up to the
// first missing key (or the table's end); an entry without exactly one
// number warns and keeps its index.
ZYQ_API void ReadLandCoverLUT(const char* prefix, const StringList list, uint8_t* table);

// --- vegetation --------------------------------------------------------------

struct LAICoefficients {
  double backgroundRatio;        // SR0, a polynomial in the caller's x
  double classOneBackground;     // SR1 = (m0 + SR0) / m1
  double lowerReflectanceLimit;  // fractions
  double upperReflectanceLimit;
  double upperLAILimit;
  double lowerLAILimit;
  LandCoverLUT laiTable;
  LandCoverLUT fparInstTable;
  LandCoverLUT fparDailyTable;
};

// The anisotropy table: class 1 to 12, solar node 0 to 9, view node 0 to 6,
// azimuth slot 0 to 23 (slots 0 to 7 hold the azimuth nodes).
struct APARCoefficients {
  double parToa;
  double ozoneThickness;
  double aerosolThickness;
  double aerosolAlbedo;
  int anisotropy;  // 1 when the table is filled and to be used
  double anisotropyTable[12][10][7][24];
};

ZYQ_API double ComputeNDVI(double red, double nir);
ZYQ_API int SetLAICoefficients(const StringList list, LAICoefficients* coefficients, double x);
ZYQ_API double ComputeLAI(double red, double nir, uint8_t laiClass, const LAICoefficients* coefficients);
ZYQ_API double ComputeFPARInst(double lai, uint8_t fparClass, double solarZenith);
ZYQ_API double ComputeFPARDaily(double lai, uint8_t fparClass, int dayOfYear, double latitude);
ZYQ_API int SetAPARCoefficients(const StringList list, APARCoefficients* coefficients);
ZYQ_API double ComputeIAPAR(double reflectance, double scale, int landClass, double solarZenith, double viewZenith,
                            double azimuth, const APARCoefficients* coefficients);
ZYQ_API double ComputeDAPAR(double reflectance, int dayOfYear, double latitude, double scale, int landClass,
                            double solarZenith, double viewZenith, double azimuth,
                            const APARCoefficients* coefficients);
ZYQ_API int ComputeAnisotropicFactor(int landClass, double solarZenith, double viewZenith, double azimuth,
                                     double* factor, const APARCoefficients* coefficients);

// --- fire mask and CECANT ----------------------------------------------------

struct FiremaskCoefficients {
  double t3Threshold;
  double t3t4Threshold;
  double t4Threshold;
  double r2Threshold;
  double t4t5Threshold;
  double t3t4Threshold2;
  int landCoverTestApplied;
  int neighbourTestApplied;
  LandCoverLUT fireTable;
};

// Index 0 the channel-1 maximum; 1 to 40 the lower ratio bounds, 41 to 80
// the upper ones and 81 to 120 the Z bounds of the classes 1 to 40.
typedef double CECANTCoefficients[121];

ZYQ_API int SetFiremaskCoefficients(const StringList list, FiremaskCoefficients* coefficients);
ZYQ_API double ComputeFIREMASK(double r2, double t3, double t4, double t5, uint8_t fireClass,
                               const FiremaskCoefficients* coefficients);
// 0 also for a list of more than 40 numbers, which the record cannot hold.
ZYQ_API int SetCECANTCoefficients(const StringList list, double* coefficients);
// A class outside 1 to 40 has no bounds: only the channel-1 test applies.
ZYQ_API uint8_t ComputeCECANT(double a, double b, double c, double d, double e, int landClass,
                              const double* coefficients);
ZYQ_API void ClearSinglePixels(uint8_t* buffer, int width, int height, int value);
ZYQ_API void ClearSinglePixelsInChannel(FILE* fp, int channel, int width, int height, int value);

// --- BRDF and PAR albedo -----------------------------------------------------

struct BRDFCoefficients {
  double classes[2][40][9];  // band, class, c0 to c8
  double hotspot[2][4][2];   // band, forest/grassland/barren/cropland, pair
  LandCoverLUT band1Table;
  LandCoverLUT band2Table;
};

struct PARAlbedoTable {
  double table[10 * 21 * 91];  // (class × 21 + NDVI step) × 91 + solar zenith degree
  LandCoverLUT classTable;
};

// Classes past the 40th entry of a band are not read.
ZYQ_API void SetBRDFCoefficients(const StringList list, BRDFCoefficients* coefficients);
// 0 for a band other than 1 or 2 and for a class without coefficients (40
// and above).
ZYQ_API double ComputeBRDF(double ndvi, uint8_t landClass, int band, double solarZenith, double viewZenith,
                           double azimuth, const BRDFCoefficients* coefficients);
ZYQ_API double Compute_RESUR_BRDF(double reflectance, double ndvi, uint8_t landClass, int band, double solarZenith,
                                  double viewZenith, double azimuth, const BRDFCoefficients* coefficients);
ZYQ_API int SetPARAlbedoCoefficients(const StringList list, PARAlbedoTable* table,
                                     const BRDFCoefficients* coefficients);
ZYQ_API double ComputePARAlbedo(double reflectance, double model, double ndvi, double solarZenith, uint8_t landClass,
                                const PARAlbedoTable* table);

// --- SMAC and the radiometric formulas ---------------------------------------

// 0 to 3 shared; the visible block from 4, the near-infrared block from 28.
typedef double SMACCoefficients[52];

ZYQ_API int SetSMACCoefficients(const StringList list, double* coefficients);
ZYQ_API double ComputeAtCorSurfRefVisible(double toa, double solarZenith, double viewZenith, double azimuth,
                                          const double* coefficients);
ZYQ_API double ComputeAtCorSurfRefNearInfrared(double toa, double solarZenith, double viewZenith, double azimuth,
                                               const double* coefficients);
ZYQ_API double atmref(double mus, double muv, double g, double omega, double taup, double phase);
ZYQ_API double ComputeTOAReflectance(double radiance, double distance, double solarZenith, double irradiance);
ZYQ_API double ComputeInverseSquaredSunEarthDistance(double day);
ZYQ_API double ComputeThermal2Correction(double a, double t4, double t5);
// 90 where the scan angle looks past the Earth's limb.
ZYQ_API double ConvertViewAngleToZenithAngle(double scanAngle);
ZYQ_API double ComputeErrorMagnitude(double dx, double dy);
ZYQ_API double ComputeErrorDirection(double dx, double dy);

// --- composite periods -------------------------------------------------------

// 0 the number of periods N (at most 40), 1 to N + 1 the boundaries, 42 to
// 41 + N the days that stand for the periods.
typedef int CompositePeriodInfo[82];

ZYQ_API int SetCompositePeriodInfo(int* info, const StringList list);
ZYQ_API int GetCompositePeriod(double date, const int* info);
ZYQ_API double TranslateDOY(double date, const int* info);
