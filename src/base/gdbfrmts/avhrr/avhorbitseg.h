// AVHRR orbit records: the self-contained orbit segment record with its ORBIT segment in a native file, and the
// satellite ephemeris record with an AVHRR part that the driver fills from the level-1b, KLM and CEOS headers and
// lines.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/gdb/sensor/ephemeris.h"
#include "platform/export/zyqapi.h"

struct AVHDataSetHeader;
struct AVHDataRecord;
struct AKLMArsHeader;
struct AKLMDataRecord;
struct TKVOSVolumeDirectory;
struct TKVOSLeaderFile;
struct TKVOSImageFileDescriptorSegment;
struct TKVOSImageDataRecord;

// One scan line's record, 80 bytes as stored.
using AVHOrbitSegmentScanlineRecord = GDBAvhrrLine;
// The system's ephemeris record whose AVHRR part carries the orbit fields
// and scan-line records.
using AVHEphemerisSegRecord = GDBSatEphemeris;

struct AVHOrbitSegmentRecord {
  char szImageFormat[50];
  int32_t nImageXSize, nImageYSize;
  int32_t bIsAscending, bIsImageRotated;
  char szSatelliteDesc[33], szSceneID[33], szSatelliteSensor[17], szSatelliteSensorNum[3], szImageDate[23];
  char szSceneCentreLon[17], szSceneCentreLat[17], szUpperLeftLon[17], szUpperLeftLat[17], szUpperRightLon[17],
      szUpperRightLat[17], szLowerRightLon[17], szLowerRightLat[17], szLowerLeftLon[17], szLowerLeftLat[17];
  char szImageRecLen[17], szNumImageLines[17], szNumBytesPerPixel[17], szNumPrefixBytes[17], szNumSuffixBytes[17];
  char szOrbitSegmentType[9];
  // The orbit fields, in the order of GDBAvhrrTextLabels (szOrbitNumber
  // ... szSemiMajorAxis).
  char szOrbit[GDB_AVHRR_TEXT_FIELDS][17];
  int32_t nRecordSize, nBlockSize, nNumRecordsPerBlock, nNumBlocks, nNumScanlineRecords;
  AVHOrbitSegmentScanlineRecord* pasScanlineRecords;
};

// Where the image data lie in a data record.
struct AVHRecordGeometry {
  int32_t recordSize;
  int32_t imageDataOffset;
};

// The Greenwich sidereal time in degrees of a year and day of year, which
// the orbital model above the drivers computes; its start-up installs it.
// Until then the point of Aries is left empty.
typedef double (*AVHSiderealTimeFunc)(int year, double day);
ZYQ_API void AVHSetSiderealTimeHook(AVHSiderealTimeFunc function);

ZYQ_API AVHOrbitSegmentRecord* AVHCreateOrbitSegmentRecord(int lines);
ZYQ_API void AVHDestroyOrbitSegmentRecord(AVHOrbitSegmentRecord* record);
ZYQ_API AVHOrbitSegmentScanlineRecord* AVHGetOrbitSegmentScanlineRecord(AVHOrbitSegmentRecord* record, int i);
// Prints the record through the trace print stream; with lines, also the
// scan-line records, answering their number (else 0).
ZYQ_API int AVHPrintOrbitSegmentRecord(const AVHOrbitSegmentRecord* record, int withLines);
// Reads (func 0) or writes (func 1) the ORBIT segment of a native file;
// segment 0 reads the first one or creates a new one. 0, or -1 after a
// trapped error.
ZYQ_API int AVHOrbitSegmentIO(FILE* fp, int func, int segment, AVHOrbitSegmentRecord* record);

ZYQ_API AVHEphemerisSegRecord* AVHCreateEphemerisSegRecord(int lines);
ZYQ_API void AVHDestroyEphemerisSegRecord(AVHEphemerisSegRecord* record);
ZYQ_API AVHOrbitSegmentScanlineRecord* AVHGetEphemerisSegLine(AVHEphemerisSegRecord* record, int i);
ZYQ_API int AVHGetNumEphemerisSegLines(const AVHEphemerisSegRecord* record);
ZYQ_API void AVHSetGeneralOrbitSegmentRecord(const char* formatName, int pixels, int lines, int ascendCode, int rotated,
                                             AVHEphemerisSegRecord* record);
ZYQ_API void AVHSetLevel1bOrbitSegmentRecord(const AVHDataSetHeader* header, const AVHRecordGeometry* geometry,
                                             AVHEphemerisSegRecord* record);
ZYQ_API void AVHSetKLMOrbitSegmentRecord(const AVHDataSetHeader* header, const AVHRecordGeometry* geometry,
                                         const AKLMArsHeader* ars, AVHEphemerisSegRecord* record);
// Scan-line record i from a level-1b record and its decoded telemetry
// words (103).
ZYQ_API AVHOrbitSegmentScanlineRecord* AVHUpdateLevel1bOrbitSegmentRecord(int i, const AVHDataRecord* data,
                                                                          const int32_t* words,
                                                                          AVHEphemerisSegRecord* record);
// Scan-line record i from a KLM record, parsed and raw (its telemetry is
// read at its byte positions).
ZYQ_API AVHOrbitSegmentScanlineRecord* AVHUpdateKLMOrbitSegmentRecord(int i, const AKLMDataRecord* data,
                                                                      const uint8_t* raw,
                                                                      AVHEphemerisSegRecord* record);
// The general part and the orbit fields of a CEOS product from its volume
// directory, leader and image file descriptor.
ZYQ_API void AVHSetCEOSOrbitSegmentRecord(const AVHDataSetHeader* header, const TKVOSVolumeDirectory* volume,
                                          const TKVOSLeaderFile* leader, const TKVOSImageFileDescriptorSegment* image,
                                          AVHEphemerisSegRecord* record);
// Scan-line record i from a CEOS image data record.
ZYQ_API AVHOrbitSegmentScanlineRecord* AVHUpdateCEOSOrbitSegmentRecord(int i, const TKVOSImageDataRecord* data,
                                                                       AVHEphemerisSegRecord* record);
// A scan-line record filled from a CEOS image data record (the scan pass
// takes its calibration counts from it).
void AVHSetCEOSScanlineRecord(const TKVOSImageDataRecord* data, AVHOrbitSegmentScanlineRecord* line);
