// The automatic DEM extraction's model pair: the search of both files'
// binary segments for the model kind and the check of its text.
#include "base/geomodel/autodempair.h"

#include <strings.h>

#include <cstdint>
#include <string>

#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/sensorconv.h"
#include "base/low/vocabulary.h"

namespace {

// The kind named at the start of a binary segment's data, 0 for none.
int SegmentKind(FILE* fp, int segment) {
  // Only 8 of the 16 zeroed bytes are read into, so the text stays terminated whatever the segment
  // holds.
  char text[16] = {};
  if (GDBBinaryIO(fp, 0, segment, 0, 8, text) != 0) return 0;
  if (strncasecmp(text, "APMODEL", 7) == 0) return SENSOR_AIRPHOTO;
  if (strncasecmp(text, "MODEL", 5) == 0) return SENSOR_SRIT;
  if (strncasecmp(text, "GCP2", 4) == 0) return SENSOR_RTCS;
  if (strncasecmp(text, "RFMODEL", 7) == 0) return SENSOR_RF;
  return 0;
}

// The first model-like binary segment and its kind; 0 when none.
int FirstModel(FILE* fp, int* kind) {
  // Starting from 0 asks for the first binary segment, and a result of 0 or less ends the walk.
  for (int s = IDBSegNext(fp, GDB_SEG_BINARY, 0); s > 0; s = IDBSegNext(fp, GDB_SEG_BINARY, s))
    if ((*kind = SegmentKind(fp, s)) != 0) return s;
  *kind = 0;
  return 0;
}

int LastBinary(FILE* fp) {
  int last = 0;
  for (int s = IDBSegNext(fp, GDB_SEG_BINARY, 0); s > 0; s = IDBSegNext(fp, GDB_SEG_BINARY, s)) last = s;
  return last;
}

// Returns 0, the failure result of AutoDemModelPair, so a check can report and leave in one
// statement.
int Fail(char* error, int errorSize, const std::string& text) {
  if (error && errorSize > 0) std::snprintf(error, static_cast<size_t>(errorSize), "%s", text.c_str());
  return 0;
}

}  // namespace

int AutoDemModelPair(FILE* left, const char* leftName, FILE* right, const char* rightName, int* kind, int* leftSegment,
                     int* rightSegment, int* gcpSegment, char* error, int errorSize) {
  *gcpSegment = 0;
  // A nonzero kind means the caller has already named both segments, and the search is skipped.
  if (*kind == 0) {
    *leftSegment = FirstModel(left, kind);
    if (!*leftSegment) return Fail(error, errorSize, "Error! Missing valid MODEL segment");
    int rightKind = 0;
    *rightSegment = FirstModel(right, &rightKind);
    if (!*rightSegment) return Fail(error, errorSize, "Error! Cannot find MODEL segment");
    if (rightKind != *kind) return Fail(error, errorSize, "Error! Epipolar pair's model do not match");
  }
  // Indexed by *kind - 1, so the order must follow the constants from SENSOR_SRIT to
  // SENSOR_AIRPHOTO, and the range test has to come before the lookup.
  static const char* const kInvalid[] = {"Error! Invalid satellite model in", "Error! Invalid Radar model in",
                                         "Error! Invalid Rational function model in",
                                         "Error! Invalid airphoto model in"};
  if (*kind < SENSOR_SRIT || *kind > SENSOR_AIRPHOTO) return Fail(error, errorSize, "Error! Unknown Model");
  const char* invalid = kInvalid[*kind - 1];
  // After a search this repeats a check already passed; it matters for segments the caller
  // supplied.
  if (SegmentKind(left, *leftSegment) != *kind) return Fail(error, errorSize, std::string(invalid) + " " + leftName);
  if (SegmentKind(right, *rightSegment) != *kind) return Fail(error, errorSize, std::string(invalid) + " " + rightName);
  // For the other kinds segment 3 has to exist as a binary segment, which holds when the next one
  // after 2 is 3, and its text must name GCP2.
  if (*kind == SENSOR_RTCS)
    *gcpSegment = *leftSegment;
  else if (*leftSegment != LastBinary(left) && IDBSegNext(left, GDB_SEG_BINARY, 2) == 3 &&
           SegmentKind(left, 3) == SENSOR_RTCS)
    *gcpSegment = 3;
  return 1;
}
