// Reader of aeronautical facility data sets in DAFIF fixed-record text
// form: a directory whose "fullall" folder holds "file0" (airports, then
// runways), "file1" (heliports) and "file2" (navigation aids), each a run
// of 142-byte records.
//
// Shapes are read by position, so any shape can be read at any time and
// in any order: airport n is record n of file0, runway n the record pair n
// after the airports, heliport n record n of file1, navaid n the record
// pair n of file2.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GDBInfo_s;
struct ProjInfo_t;

enum { DAFIF_FORMAT = 156, DAFIF_RECORD_SIZE = 142 };

enum DAFIFLayerKind { DAFIF_AIRPORT, DAFIF_RUNWAY, DAFIF_HELIPORT, DAFIF_NAVAID, DAFIF_LAYER_COUNT };

struct DAFIFPoint {
  double x = 0;  // longitude, degrees
  double y = 0;  // latitude, degrees
  double z = 0;
};

// One layer's reusable shape: its texts and points are replaced at each
// read.
struct DAFIFShape {
  int vertexCount = 0;
  DAFIFPoint vertices[2];
  std::vector<std::string> values;  // in the layer's field order
};

struct DAFIFLayer {
  DAFIFLayerKind kind = DAFIF_AIRPORT;
  FILE* fp = nullptr;       // shared by airports and runways
  int64_t firstRecord = 0;  // byte offset of the layer's first record
  int count = 0;            // shapes found at open
  DAFIFShape shape;
};

struct DAFIFDataSet {
  FILE* files[3] = {};
  int airportCount = 0;
  DAFIFLayer layers[DAFIF_LAYER_COUNT];
};

// The description of a layer ("Airport", "Runway", "Heliport", "Navaid")
// and its field names in order.
const char* DAFIFLayerDescription(DAFIFLayerKind kind);
const std::vector<const char*>& DAFIFFieldNames(DAFIFLayerKind kind);
// The text's layer, compared without regard to case; -1 when none.
int DAFIFLayerByDescription(const char* description);

// A position field: hemisphere letter, degrees (`degreeDigits` wide), two
// digits of minutes, four of hundredths of seconds, each at its own offset
// within the record. "/" in the last two places of the seconds reads as 0.
double DAFIFReadAngle(const char* record, int letter, int degrees, int degreeDigits, int minutes, int seconds);

// Opens the three files below the directory ('/' or '\' separated) and
// counts the shapes; null when a file is missing or cannot be opened.
DAFIFDataSet* DAFIFOpenDataSet(const char* directory);
// True when the three files below the directory exist and open.
bool DAFIFHasFiles(const char* directory);
void DAFIFCloseDataSet(DAFIFDataSet* dataSet);

// Shape `id` (from 1) of the layer, or null when the id lies beyond the
// records or a record is short or of another type.
const DAFIFShape* DAFIFReadShape(DAFIFLayer* layer, int id);

// Every layer is in geographic degrees on earth model E00: fills the
// projection record and answers its projection code.
int DAFIFProjectionInfo(ProjInfo_t* info);

// Reserves format 156 (code "DAFI", "DAFIF") for data-set directories and
// fills its read-only driver record: four layers, "Airport", "Runway",
// "Heliport" and "Navaid", with text fields. Null when the number is taken.
ZYQ_API GDBInfo_s* DAFIFRegister();
