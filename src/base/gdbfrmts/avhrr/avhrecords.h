// AVHRR level-1b records of the older satellites: big-endian and IBM
// hexadecimal number readers, date helpers, the TBM, data set header and
// scan-line records, satellite names and two-line element parsing.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

typedef char** StringList;

// A level-1b record may locate at most this many points of its scan line.
enum { AVH_MAX_EARTH_LOCATIONS = 51, AVH_SATELLITE_NAME_LENGTH = 11 };

ZYQ_API int32_t AVHReadIBMInt16(const uint8_t* p);
ZYQ_API uint32_t AVHReadIBMUint16(const uint8_t* p);
ZYQ_API int32_t AVHReadIBMInt32(const uint8_t* p);
ZYQ_API uint32_t AVHReadIBMUint32(const uint8_t* p);
ZYQ_API int32_t AVHReadInt32(const uint8_t* p);
ZYQ_API void AVHWriteInt32(int32_t value, uint8_t* p);
// System/360 hexadecimal floating point, long (8 bytes) and short (4).
ZYQ_API double AVHReadIBMDouble(const uint8_t* p);
ZYQ_API double AVHReadIBMDoubleSmall(const uint8_t* p);
// Copies at most n characters and always terminates at destination[n].
ZYQ_API void AVHstrncpy(char* destination, const char* source, int n);

// Text fields of the TBM header, each terminated; the channel selection
// bytes fill the end of the record without a terminator.
struct AVHTBMHeader {
  char InfoSection[31];
  char DataSetName[45];
  char Copy[2];
  char BeginLatitude[4];
  char EndLatitude[4];
  char BeginLongitude[5];
  char EndLongitude[5];
  char StartHour[3];
  char EndHour[3];
  char NumMinutes[4];
  char AppendedData[2];
  char ChannelSelect[20];
};
static_assert(sizeof(AVHTBMHeader) == 128, "the TBM header keeps 128 bytes");

struct AVHDataSetHeader {
  int32_t SpacecraftID;
  char SatelliteName[12];
  int32_t DataType;
  int32_t StartYear, StartDay, StartMilli;
  double StartDate;
  int32_t NumScans;
  int32_t EndYear, EndDay;
  double EndDate;
  int32_t EndMilli;
  char OrbitProcBlock[6];
  int32_t RampCalibration;
  int32_t NumDataGaps;
  double EpochDate;
  int32_t EpochYear, EpochDay, EpochMilli;
  double SemiMajorAxis, Eccentricity, Inclination, ArgOfPerigee, RAAN, MeanAnomaly, MeanMotion;
  double XPos, YPos, ZPos, XVel, YVel, ZVel;
  int32_t FormatVersion;
};

struct AVHDataRecord {
  int32_t ScanLine;
  int32_t Year, Day, Milli;
  double ScanDate;
  int32_t AscendDescend;
  double Slope[5];
  double Intercept[5];
  int32_t NumEarthLocations;
  double SolarZenith[AVH_MAX_EARTH_LOCATIONS];
  double Latitude[AVH_MAX_EARTH_LOCATIONS];
  double Longitude[AVH_MAX_EARTH_LOCATIONS];
  int32_t Quality;  // bytes 8 to 11 as stored
};

// Record kinds of AVHSetDataRecord.
enum { AVH_RECORD_LAC = 1, AVH_RECORD_GAC = 2 };

ZYQ_API void AVHSetTBMHeader(const uint8_t* raw, AVHTBMHeader* header);
ZYQ_API void AVHPrintTBMHeader(const AVHTBMHeader* header);
// Needs 188 bytes.
ZYQ_API void AVHSetDataSetHeader(const uint8_t* raw, AVHDataSetHeader* header);
ZYQ_API void AVHPrintDataSetHeader(const AVHDataSetHeader* header);
// A LAC record needs 14,124 bytes, a GAC record 3,196, any other kind 308.
// A count of more than 51 earth locations is held to 51.
ZYQ_API void AVHSetDataRecord(const uint8_t* raw, int kind, AVHDataRecord* record);
ZYQ_API void AVHPrintDataRecord(const AVHDataRecord* record);

ZYQ_API void AVHSetSatelliteName(int spacecraftID, int year, char* name);
ZYQ_API void AVHSetSatelliteNameFromHRPTFrame(const int32_t* words, char* name);
ZYQ_API void AVHGetDateFromHRPTFrame(const int32_t* words, int32_t* day, int32_t* milli);
// Name and elements from a two-line element set in a 310-byte buffer; the
// lines go to line1 and line2 (81 characters each). A name is cut to 11
// characters.
ZYQ_API void AVHSetNameAndOrbElemFromBuffer(const uint8_t* buffer, AVHDataSetHeader* header, char* line1, char* line2);
ZYQ_API int AVHIsImageRotated(const int32_t* values, int count);

ZYQ_API int AVHIsLeapYear(int year);
ZYQ_API void AVHConvertDayOfYearToDate(int year, int dayOfYear, int* month, int* day);
ZYQ_API int AVHConvertDateToDayOfYear(int year, int month, int day);
ZYQ_API double AVHComputeDay(int day, int milli);
ZYQ_API double AVHComputeDate(int year, int day, int milli);
ZYQ_API double AVHComputeSemiMajorAxis(double meanMotion);
// Columns start .. start + count - 1 (from 0) of a line longer than 68
// characters into text (count + 1 characters), else the empty text.
ZYQ_API void AVHGetElementFromTLELine(const char* line, int start, int count, char* text);

// Entry prefix + name set to the value; continue with the returned list.
ZYQ_API StringList AVHSetAuxEntry(StringList list, const char* name, const char* value, const char* prefix);
ZYQ_API StringList AVHSetAuxNumberEntry(StringList list, const char* name, int32_t value, const char* prefix);
ZYQ_API StringList AVHSetAuxUnsignedEntry(StringList list, const char* name, uint32_t value, const char* prefix);
ZYQ_API void AVHWarningHandler(const char* text);
