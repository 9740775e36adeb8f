// CEOS satellite scenes (format 98, "CEO"), read only: the imagery file with its volume directory, leader,
// trailer and null volume companions, the image layout for the raw engine, the map projection, a satellite
// ephemeris and the calibration arrays.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/ceos/ceosrecord.h"

struct GDBSatEphemeris;
struct GDBTestInfo;
struct ProjInfo_t;

enum { CEOS_FORMAT = 98 };
// The files of a scene, as the records' first search number.
enum { CEOS_VOLUME = 0, CEOS_LEADER = 1, CEOS_IMAGERY = 2, CEOS_TRAILER = 3, CEOS_NULL_VOLUME = 4 };

// One scene: which companions were found, the image layout, and every
// record read (numbers[0] the file, numbers[1] the occurrence among
// consecutive records of one type, from 1).
struct CEOSScene {
  bool volume = false, leader = false, trailer = false, nullVolume = false, descriptorValid = false;
  CEOSImageDescription image;
  int pixels = 0, bytesPerPixel = 0, suffixBytes = 0;
  std::vector<CEOSRecord> records;
  CEOSScene() = default;
  CEOSScene(const CEOSScene&) = delete;
  CEOSScene& operator=(const CEOSScene&) = delete;
  ~CEOSScene();
};

// The companion files of an imagery path, in file order (volume, leader,
// trailer, null volume); "" where none exists.
ZYQ_API std::vector<std::string> CEOSCompanions(const std::string& imagery);
// Appends up to `most` records (any number for -1) of an open file to the
// scene: each record's length is held against the file's size, and a
// record that does not fit ends the reading. Answers the count read.
ZYQ_API int CEOSReadRecords(CEOSScene* scene, int file, FILE* fp, int most);

ZYQ_API void CEOSRegister();
ZYQ_API int CEOSTestOpen(const GDBTestInfo* probe);
// Read only; null after a trapped error.
ZYQ_API FILE* CEOSOpen(const char* path, const char* mode);
ZYQ_API int CEOSClose(FILE* fp);
// Function 0 copies the scene's projection and answers its kind.
ZYQ_API int CEOSProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
ZYQ_API int CEOSSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int CEOSSatEphemerisIO(FILE* fp, int func, int segment, GDBSatEphemeris* record);
// Segment 1: the nine calibration constants; segment 2: one value per
// pixel from the table. *values is a new array (free()).
ZYQ_API int CEOSArrayIO(FILE* fp, int func, int segment, int* dimensionCount, int* dimensions, double** values);

// Map units and pixel positions through a record of x origin, x size, y
// origin and y size: direction nonzero from units to pixels, 0 back.
ZYQ_API void Unit2Pixel(const double* record, double* x, double* y, double* column, double* row, int direction);
