// AVHRR radiometric calibration: the coefficients of one satellite read from a calibration coefficient file, the
// visible calibration of the image date, the thermal calibration from the on-board targets, the 1024-entry maps
// from counts to calibrated values, and the Planck radiance and temperature functions.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

enum { AVH_CAL_COUNTS = 1024, AVH_CAL_NAME = 80, AVH_CAL_MAX_ROWS = 24, AVH_CAL_MAX_COLUMNS = 4 };

// Visible channels are ordinals 1 to 3 (channels 1, 2 and, on KLM
// satellites with channel 3A, 3); thermal ordinals 1 to 3 are channels 3B,
// 4 and 5. The tables below are indexed by ordinal - 1.
struct ZYQ_API AVHCalibration {
  char szKeyWord[AVH_CAL_NAME];
  char szSatellite[AVH_CAL_NAME];
  int32_t nImageYear;
  double dfImageDay;
  int32_t nFirstVisibleChannel, nFirstVisibleToCalibrate, nLastVisibleToCalibrate;
  int32_t nFirstThermalChannel, nFirstThermalToCalibrate, nLastThermalToCalibrate;
  int32_t nLaunchYear;
  double dfLaunchDay;
  double adfRange1Coeffs[3][4];  // gain slope, gain intercept, offset slope, offset intercept
  double adfRange2Coeffs[3][4];
  int32_t anCutoff[3];
  int32_t nDaysSinceLaunch;
  double adfGain1[3], adfGain2[3], adfOffset1[3], adfOffset2[3];
  double adfPRTCounts[4], adfBlackbodyCounts[3], adfSpaceCounts[3];
  double adfPRTCoeffs[4][5];
  int32_t nTempRanges;
  double adfTempBoundaries[5];
  double adfWaveNumbers[3][4];
  double adfRadianceBoundaries[3][5];
  int32_t nRangeToUse;
  double adfRadianceOfSpace[3];
  int32_t nThermalBlocking;
  int32_t bSpectralResponse;
  double adfStartWaveNumber[3], adfWaveNumberIncrement[3];
  int32_t anIncrements[3];
  double* padfResponse[3];
  int32_t bRadianceCorrection;
  double adfRadianceCorrection[3][3];
  int32_t bTempCorrection, nTempCorrRows, nTempCorrColumns;
  double adfColumnTempsC[AVH_CAL_MAX_COLUMNS];
  double adfRowKeys[3][AVH_CAL_MAX_ROWS];
  double adfCorrections[3][AVH_CAL_MAX_ROWS][AVH_CAL_MAX_COLUMNS];
  double dfTargetTemperature;
  double adfBlackbodyRadiance[3], adfThermalGain[3], adfThermalIntercept[3];
  double adfVisibleMaps[3][AVH_CAL_COUNTS];
  double adfThermalMaps[3][AVH_CAL_COUNTS];
  int32_t bChannel3A, bKLM;
  double adfEffectiveTemp[3][2];  // A, B
};

// Errors are error 11 through the runtime and unwind to the caller's trap.
ZYQ_API void AVHSetupForCalibration(AVHCalibration* c, const char* keyWord, const char* satellite, int year, double day,
                                    const char* coefficientFile);
ZYQ_API void AVHSetupForKLMCalibration(AVHCalibration* c, FILE* fp);
ZYQ_API void AVHSetupForThermalCalibration(AVHCalibration* c, const char* keyWord, const char* satellite,
                                           double targetTemperature, const char* coefficientFile);
ZYQ_API void AVHSetRadCountsForCalibration(AVHCalibration* c, const double* prt, const double* blackbody,
                                           const double* space);
ZYQ_API void AVHComputeThermalCalibrationParameters(AVHCalibration* c);
// The four arrays (any may be null; scaling applies only when all are
// given) are indexed by ordinal - 1.
ZYQ_API void AVHBuildVisibleMaps(AVHCalibration* c, const double* gains, const double* offsets, const int32_t* minimums,
                                 const int32_t* maximums);
ZYQ_API void AVHBuildThermalMaps(AVHCalibration* c, int temperature, const double* gains, const double* offsets,
                                 const int32_t* minimums, const int32_t* maximums);
ZYQ_API double AVHComputeVisibleRadianceUsingMaps(const AVHCalibration* c, int ordinal, int count);
ZYQ_API double AVHComputeThermalValueUsingMaps(const AVHCalibration* c, int ordinal, int count);
ZYQ_API double AVHComputeTempFromRadiance(const AVHCalibration* c, int ordinal, double radiance);
ZYQ_API double AVHComputeRadianceUsingPlanckEqn(double temperature, double waveNumber);
ZYQ_API double AVHComputeTempUsingPlanckEqn(double radiance, double waveNumber);
ZYQ_API void AVHCleanupCalibration(AVHCalibration* c);
