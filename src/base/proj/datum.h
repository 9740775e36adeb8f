// Ellipsoid and datum tables, read on first use from "ellips.txt" and
// "datum.txt" in the etc directories.
#pragma once

typedef char** StringList;

struct EllipsoidRecord {
  char code[5];
  char* name;
  double semiMajor;
  double semiMinor;
};

struct DatumRecord {
  char code[5];
  char* name;
  char* area;
  char ellipsoidCode[5];
  char* ellipsoidName;
  double a, b;
  char* gridFile1;  // filled only in copies made by GetDatumInfo
  char* gridFile2;
  double dx, dy, dz;   // metres, to "D000"
  double rx, ry, rz;   // seconds of arc
  double scale;        // factor
  double extra[3];     // columns 8 to 10, kept as given
  int extraInt;        // column 11
  double flattening;
  StringList gridFiles;  // grid datums: the file names of the line
  void* gridSet;         // grid data, loaded by the datum shift on first use
};

int GetEllipsoidInfo(const char* geosys, int* gctpSpheroid, double* semiMajor,
                     double* semiMinor, char** name);
int GetEllipsoidData(const char* geosys, int* gctpSpheroid, double* semiMajor,
                     double* semiMinor);
char* GetEllipsoidCode(double semiMajor, double semiMinor);
int GetDatumInfo2(const char* geosys, DatumRecord** record);
int GetDatumInfo(const char* geosys, DatumRecord* copy);

// Table internals shared with the datum shift.
int FindEllipsoid(const char* geosys);
int FindDatum(const char* geosys);
// The table record in a slot found by FindEllipsoid/FindDatum.
EllipsoidRecord* EllipsoidInSlot(int slot);
DatumRecord* DatumInSlot(int slot);
void ImpliedDatum(char* normalisedGeosys, const double* longitude, const double* latitude);
StringList SplitDatumLine(const char* line);
StringList FindEtcFiles(const StringList names);
void FreeDatumTables();
// Hook through which the datum shift frees a datum's grid data at exit.
typedef void (*DatumGridSetFree)(void* gridSet);
void SetDatumGridSetFree(DatumGridSetFree fn);
