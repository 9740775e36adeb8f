// AVHRR calibration from a scene's calibration/orbital text segment: the basic, slope and count lines read back,
// each satellite's built-in wave numbers, range boundaries and radiances of space, and temperatures from counts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct ZYQ_API AVHCalibrationInfo {
  int32_t bBasicInfo, bDate, bGcp, bAscendDescend, bRotated, bTle;
  int32_t bSlopesIntercepts, bCounts, bAValues;
  char szSatellite[80];
  int32_t nYear;
  double dfDay;
  double dfGcpX, dfGcpY, dfGcpLong, dfGcpLat;
  int32_t nGcpD;
  int32_t nAscendDescend;  // 0 ascending, 1 descending, -1 not available
  int32_t nRotated;
  char szTleLine1[81], szTleLine2[81];
  double adfSlopes[5], adfIntercepts[5];
  double adfPRTCounts[4], adfBlackbodyCounts[3], adfSpaceCounts[3];
  double adfAValues[4][5];
  double adfTempBoundaries[5];
  double adfRadianceBoundaries[3][5];
  double adfWaveNumbers[3][4];
  double adfRadianceOfSpace[3];
};

// The readers open the text segment through the data access layer; their
// errors are error 20 through the runtime and unwind to the caller's trap.
ZYQ_API void AVHSetBasicInfoFromTexSeg(AVHCalibrationInfo* info, FILE* fp, int segment);
ZYQ_API void AVHSetSlopeInterCoeffsFromTexSeg(AVHCalibrationInfo* info, FILE* fp, int segment);
ZYQ_API void AVHSetRadiometricCountsFromTexSeg(AVHCalibrationInfo* info, FILE* fp, int segment);
// Error 20 for a satellite without built-in tables.
ZYQ_API void AVHSetCentralWaveNumbers(AVHCalibrationInfo* info);
ZYQ_API void AVHSetRadianceOfSpace(AVHCalibrationInfo* info);
ZYQ_API void AVHSetRadianceBdys(AVHCalibrationInfo* info);
// Replaces the slopes and intercepts of channels 3 to 5 from a blackbody
// temperature (kelvin); a channel whose blackbody and space counts agree is
// fatal error 11.
ZYQ_API void AVHComputeSlopesAndIntercepts(AVHCalibrationInfo* info, double blackbodyTemperature);
// Brightness temperature (kelvin) of a count of thermal index 0 (channel 3),
// 1 or 2.
ZYQ_API double AVHComputeTempFromDigitalCount(const AVHCalibrationInfo* info, int thermal, int count);
