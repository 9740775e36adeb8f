// Computed sensor models kept in binary segments (type 180): the satellite
// orbit model ("MODEL   ", followed by the orbit's own image) and the
// rational function model ("RFMODEL "), as fixed-width text fields.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/proj/rfinfo.h"
#include "platform/export/zyqapi.h"

struct GDBSatEphemeris;
struct ProjInfo_t;

enum { GDB_SRIT_MAX_GCPS = 256, GDB_SRIT_HEADER_SIZE = 10752, GDB_RFMODEL_SIZE = 3584, GDB_RF_MAX_TERMS = 23 };

struct ZYQ_API GDBSRITInfo {
  double Parameters[23];
  int32_t DSValue;       // 1 when the segment has no "DS" tag
  int32_t GCPCount;      // 0..GDB_SRIT_MAX_GCPS
  int32_t ModelKind;     // written as 2
  int32_t AttitudeKind;  // written as 3 for an orbit with attitude lines, else 0
  char CodeText[17];
  char GCPUnit[17];  // georeferencing of the GCPs
  double MeanElevation, MinElevation, MaxElevation;
  int32_t GCPIds[GDB_SRIT_MAX_GCPS];
  int32_t GCPPixels[GDB_SRIT_MAX_GCPS];
  int32_t GCPLines[GDB_SRIT_MAX_GCPS];
  double GCPElevations[GDB_SRIT_MAX_GCPS];
  // One value per attitude line of an orbit that has them, else null.
  double* DistanceChanges;
  double* AttitudeChanges;
  char SensorName[17];
  int32_t SensorCode;
  GDBSatEphemeris* Orbit;  // owned
  ProjInfo_t* Projection;  // owned
};

// Read (mode 0) or write (mode 1) a model segment. Writing takes the
// segment given (above 0) or makes a new one, and answers the record.
// Reading answers a new record, or with a record given moves the model
// into it and answers it (a satellite model's former pointers are
// overwritten; a rational function record's former contents are freed).
// Null after a trapped error: 46 a bad handle or a file not open for
// writing, 11 a bad argument or an unknown sensor ("nSensor"), 20 not a
// model segment of the kind.
ZYQ_API GDBSRITInfo* GDBSatModelIO(FILE* fp, int mode, int segment, GDBSRITInfo* record);
ZYQ_API GDBRFInfo* GDBRFModelIO(FILE* fp, int mode, int segment, GDBRFInfo* record);

// The codecs; their errors go to the caller's trap. Decoding refuses a
// wrong tag and counts beyond the record's arrays (error 20); encoding
// refuses them (error 11) and a satellite model without its orbit.
ZYQ_API GDBSRITInfo* GDBBinaryToSRITInfo(int length, const uint8_t* data);
ZYQ_API uint8_t* GDBSRITInfoToBinary(const GDBSRITInfo* record, int* length);
ZYQ_API GDBRFInfo* GDBBinaryToRFInfo(int length, const uint8_t* data);
ZYQ_API uint8_t* GDBRFInfoToBinary(const GDBRFInfo* record, int* length);

// Null is allowed.
ZYQ_API void GDBFreeSRITInfo(GDBSRITInfo* record);
ZYQ_API void GDBFreeRFInfo(GDBRFInfo* record);
