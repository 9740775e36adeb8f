// What the reading and writing halves of the Survey of India driver share:
// the per-file record, the layer record and the section names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GDBLayer_t;
typedef char** StringList;

enum { DVD_SECTION_COUNT = 8, DVD_KIND_COUNT = 7, DVD_MAJOR_COUNT = 200 };
extern const char* const kDVDSections[DVD_SECTION_COUNT];

// The roles a layer's fields play, as indexes into the role array.
enum {
  DVD_MAJOR,
  DVD_MINOR,
  DVD_ORIENTATION,
  DVD_ANGLE,
  DVD_REAL_HEIGHT,
  DVD_INT_HEIGHT,
  DVD_TEXT,
  DVD_JUSTIFICATION,
  DVD_ROLE_COUNT
};

struct DVDEntry {
  int64_t position;  // of the record's header line in its data file
  int ordinal;       // of the shape within the record, from 1
  int dataFile;      // index into the set's data files
};

struct DVDLayerInfo {
  int kind = 0;  // 0 to 6; -2 for a layer created for writing
  int major = 0;
  int shapeCount = 0;
  std::vector<DVDEntry> entries;
  int roles[DVD_ROLE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// One data file of a set read: its whole text, read once at open.
struct DVDDataFile {
  std::string name;
  std::string text;
};

// One section file of a set being written.
struct DVDOutFile {
  std::string name;
  FILE* fp = nullptr;
  int64_t end = 0;             // where the next line goes
  int64_t countPosition = -1;  // of the line count in the second header line
};

struct DVDFileInfo {
  DVDFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int handleIsFile = 0;  // 1: a file of the set (closed with DKClose); 0: made with fpAlloc
  std::vector<DVDDataFile> dataFiles;
  std::vector<DVDOutFile> outFiles;  // the eight sections of a set being written
  int writable = 0;
  std::vector<GDBLayer_t*> layers;
  std::string description;
  char projection[5] = "POLY";
  double centralLatitude = 28.5, centralLongitude = 77.5, falseEasting = 0, falseNorthing = 0;
  int expectedLines = 0;
  StringList metadata = nullptr;
};

// The record of a handle of ours, moved to the front; null otherwise.
DVDFileInfo* DVDFindFile(const void* handle);
// Puts a new record at the front of the list.
void DVDAddFile(DVDFileInfo* file);
DVDLayerInfo* DVDLayerOf(GDBLayer_t* layer);
