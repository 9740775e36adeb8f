// The orbit (ephemeris) record of a satellite scene and the byte image its
// segments keep: fixed-width text fields in 512-byte blocks, followed by
// big-endian binary lines for radar and AVHRR scenes. The same image is the
// data of an orbit segment (type 160) and the tail of a satellite model
// segment.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

// Kinds of orbit data (GDBSatEphemeris::Type).
enum { GDB_ORBIT_NO_DATA = 0, GDB_ORBIT_ATTITUDE = 1, GDB_ORBIT_RADAR = 2, GDB_ORBIT_AVHRR = 3 };

// One attitude line.
struct GDBAttLine {
  double ChangeInAttitude;
  double ChangeEarthSatelliteDist;
};

struct ZYQ_API AttSeg {
  double Roll, Pitch, Yaw;
  int32_t NumberData;       // attitude lines
  int32_t NumberBlockData;  // ceil(NumberData / 10)
  GDBAttLine* Line;         // NumberData lines
};

// One radar line: slant ranges, then latitudes and longitudes in degrees.
struct GDBRadarLine {
  int32_t SlantRangeFstPixel, SlantRangeLastPixel;
  float LatFstPixel, LatMidPixel, LatLastPixel;
  float LongFstPixel, LongMidPixel, LongLastPixel;
};

struct ZYQ_API RadarSeg {
  char Identifier[17], Facility[17], Ellipsoid[17];
  double EquatorialRadius, PolarRadius, IncidenceAngle, PixelSpacing, LineSpacing, ClockAngle;
  int32_t NumberBlockData, NumberData;
  GDBRadarLine* Line;  // NumberData lines
};

// One AVHRR scan-line record, laid out as in the segment; the integers are
// in host order, the bytes from Quality to Field32 as they were received.
struct GDBAvhrrLine {
  int32_t ScanLineNum;
  int32_t StartScanTimeGMTMsec;
  uint8_t Quality[10];
  uint16_t Words[5];
  uint8_t Field28[4];
  uint8_t Field32[4];
  int32_t PRT[3];
  int32_t TargetScans[3];
  int32_t SpaceScans[5];
};

enum { GDB_AVHRR_TEXT_FIELDS = 25, GDB_AVHRR_RECORD_SIZE = 80 };

struct ZYQ_API AvhrrSeg {
  char AvhImageFormat[52];  // the segment keeps 16 characters
  int32_t AvhImageXSize, AvhImageYSize;
  int32_t AvhIsAscending, AvhIsImageRotated;
  // AvhOrbitNumber, AvhAscendDescendNodeFlag, AvhEpochYearAndDay,
  // AvhEpochTimeWithinDay, AvhTimeDiffStationSatelliteMsec,
  // AvhActualSensorScanRate, AvhIdentOfOrbitInfoSource,
  // AvhInternationalDesignator, AvhOrbitNumAtEpoch, AvhJulianDayAscendNode,
  // AvhEpochYear, AvhEpochMonth, AvhEpochDay, AvhEpochHour, AvhEpochMinute,
  // AvhEpochSecond, AvhPointOfAriesDegrees, AvhAnomalisticPeriod,
  // AvhNodalPeriod, AvhEccentricity, AvhArgumentOfPerigee, AvhRAAN,
  // AvhInclination, AvhMeanAnomaly, AvhSemiMajorAxis, in this order (the
  // names are GDBAvhrrTextLabels).
  char AvhText[GDB_AVHRR_TEXT_FIELDS][17];
  int32_t AvhRecordSize, AvhBlockSize, AvhNumRecordsPerBlock, AvhNumBlocks, AvhNumScanlineRecords;
  GDBAvhrrLine* Line;  // AvhNumScanlineRecords records
};

// One AVHRR line to and from its 80 stored bytes: the integers
// big-endian, the 28 bytes from Quality on as held.
ZYQ_API void GDBPutAvhrrLine(uint8_t* p, const GDBAvhrrLine& line);
ZYQ_API void GDBGetAvhrrLine(const uint8_t* p, GDBAvhrrLine* line);

// The labels of AvhrrSeg::AvhText, in order.
extern const char* const GDBAvhrrTextLabels[GDB_AVHRR_TEXT_FIELDS];

// The type record of an orbit: the one member that matches the record's
// Type is set, the others are null.
struct GDBOrbitLine {
  AttSeg* AttitudeSeg;
  RadarSeg* RadarSegment;
  AvhrrSeg* AvhrrSegment;
};

struct ZYQ_API GDBSatEphemeris {
  char SatelliteDesc[33];
  char SceneID[33];
  char SatelliteSensor[17];
  char SensorNumber[3];
  char DateImageTaken[23];
  int32_t SupSegExist;
  double FieldOfView, ViewAngle, NumColCentre, RadialSpeed, Eccentricity, Height, Inclination, TimeInterval,
      NumLineCentre, LongCentre, AngularSpd, AscNodeLong, ArgPerigee, LatCentre, EarthSatelliteDist, NominalPitch,
      TimeAtCentre, SatelliteArg;
  double XCentre, YCentre, UtmYCentre, UtmXCentre, PixelRes, LineRes;
  int32_t CornerAvail;
  char MapUnit[17];
  double XUL, YUL, XUR, YUR, XLR, YLR, XLL, YLL;
  double UtmYUL, UtmXUL, UtmYUR, UtmXUR, UtmYLR, UtmXLR, UtmYLL, UtmXLL;
  double LatCentreDeg, LongCentreDeg, LatUL, LongUL, LatUR, LongUR, LatLR, LongLR, LatLL, LongLL;
  double SPOT1_A[20];
  double SPOT1_B[19];
  int32_t SPOT1_C[4];
  int32_t ImageRecordLength, NumberImageLine, NumberBytePerPixel, NumberSamplePerLine, NumberPrefixData,
      NumberSuffixData;
  int32_t SPOT1Count;       // 0 none, 20 the short form, other positive values the long form
  int32_t Descending;       // 0 ascending pass, 1 descending pass
  int32_t Type;             // GDB_ORBIT_...
  GDBOrbitLine* OrbitLine;  // null for GDB_ORBIT_NO_DATA
};

// Reads (mode 0) or writes (mode 1) an orbit segment through the driver's
// slot. Reading segment 0 reads the first orbit segment of the file;
// writing segment 0 makes a new one. 0, or the number of the error trapped
// (46 a bad handle or a write to a file not open for writing, 11 a bad
// argument, 338 a format without orbit segments, 23 no orbit segment).
ZYQ_API int GDBSatEphemerisIO(FILE* fp, int mode, int segment, GDBSatEphemeris* record);

// A new record (calloc; release with GDBSatEphemerisFree, then free) from a
// byte image of `length` bytes. Fields the image is too short for read as
// blanks; lines it is too short for are zero, with warning 44. An unknown
// type keyword is error 11 naming "Type" (not trapped here).
ZYQ_API GDBSatEphemeris* GDBBinaryToEphemeris(int length, const uint8_t* data);
// A new byte image (malloc) of the record, a whole number of 512-byte
// blocks, its length in *length. Recomputes the attitude record's
// NumberBlockData. Errors 11 (not trapped here): a Type outside 0..3 or a
// missing type record, a negative line count, AVHRR records to write with
// a records-per-block count outside 1..6.
ZYQ_API uint8_t* GDBEphemerisToBinary(GDBSatEphemeris* record, int* length);
// A deep copy (calloc), released as a decoded record.
ZYQ_API GDBSatEphemeris* GDBSatEphemerisDuplicate(const GDBSatEphemeris* record);
// Releases what the record owns (type record and lines) and clears
// OrbitLine; the record itself stays. Null is allowed.
ZYQ_API void GDBSatEphemerisFree(GDBSatEphemeris* record);
