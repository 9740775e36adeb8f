// Ellipsoid and datum tables, read on first use from "ellips.txt" and
// "datum.txt" in the etc directories.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

struct ZYQ_API EllipsoidRecord {
  char code[5];
  char* name;
  double semiMajor;
  double semiMinor;
};

struct ZYQ_API DatumRecord {
  char code[5];
  char* name;
  char* area;
  char ellipsoidCode[5];
  char* ellipsoidName;
  double a, b;
  char* gridFile1;  // filled only in copies made by GetDatumInfo
  char* gridFile2;
  double dx, dy, dz;  // metres, to "D000"
  double rx, ry, rz;  // seconds of arc
  double scale;       // factor
  double extra[3];    // columns 8 to 10, kept as given
  int extraInt;       // column 11
  double flattening;
  StringList gridFiles;  // grid datums: the file names of the line
  void* gridSet;         // grid data, loaded by the datum shift on first use
};

ZYQ_API int GetEllipsoidInfo(const char* geosys, int* gctpSpheroid, double* semiMajor, double* semiMinor, char** name);
ZYQ_API int GetEllipsoidData(const char* geosys, int* gctpSpheroid, double* semiMajor, double* semiMinor);
ZYQ_API char* GetEllipsoidCode(double semiMajor, double semiMinor);
ZYQ_API int GetDatumInfo2(const char* geosys, DatumRecord** record);
ZYQ_API int GetDatumInfo(const char* geosys, DatumRecord* copy);

// Table internals shared with the datum shift.
ZYQ_API int FindEllipsoid(const char* geosys);
ZYQ_API int FindDatum(const char* geosys);
// The table record in a slot found by FindEllipsoid/FindDatum.
EllipsoidRecord* EllipsoidInSlot(int slot);
DatumRecord* DatumInSlot(int slot);
ZYQ_API void ImpliedDatum(char* normalisedGeosys, const double* longitude, const double* latitude);
ZYQ_API StringList SplitDatumLine(const char* line);
ZYQ_API StringList FindEtcFiles(const StringList names);
ZYQ_API void FreeDatumTables();
// Counts the times the tables were freed, so that records found earlier
// can be known to be gone.
unsigned DatumTablesGeneration();
// Hook through which the datum shift frees a datum's grid data at exit.
typedef void (*DatumGridSetFree)(void* gridSet);
void SetDatumGridSetFree(DatumGridSetFree fn);
