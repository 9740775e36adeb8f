// VEMBL study areas: the project directory's parameter file "curparam.dat",
// its projection text both ways, and the windows and class schemes of its
// study-area database (vemblstore.h). Everything is read in place: paths
// are resolved against the directory part of the path given, the process's
// working directory is never changed and nothing is copied.
//
// Geometry of a study area is kept in quad units, 0 to 32768 on both axes;
// the universe extents are the map coordinates of quads (0, 0) and
// (32768, 32768).
#pragma once

#include <string>

#include "platform/export/zyqapi.h"

typedef char** StringList;
struct ProjInfo_t;

// The basemap name of curparam.dat, a new text, or null.
ZYQ_API char* GetVEMBLBasemapName(const char* path);
// 1 when the parameter file was found and its projection text read whole.
// quadUnit, extents (x0, y0, x1, y1) and internalTables may be null.
ZYQ_API int GetVEMBLStudyAreaProjection(const char* path, ProjInfo_t* proj, double* quadUnit, double* extents,
                                        int* internalTables);
ZYQ_API void VEMBLToZYQProjection(const char* text, ProjInfo_t* proj);
// text holds at least 161 bytes; longer texts are cut there.
ZYQ_API void ZYQToVEMBLProjection(const ProjInfo_t* proj, char* text);
ZYQ_API int VEMBLUtmZone(int zone, char hemisphere, int earthCode, char* text);
ZYQ_API int zoneno(const char* text);
ZYQ_API char* VEMBLGetAccessName(const char* path);

ZYQ_API int RetrieveWindow(const char* path, const char* key, double* first, double* second);
ZYQ_API StringList RetrieveAllWindows(const char* path);
ZYQ_API char* RetrieveWindowName(const char* path, const char* key);
ZYQ_API int RetrieveClassScheme(const char* path, int scheme, double** values, int* count, char** title);

// 0 when the study-area database of the path's directory is open (an open
// one is reused); non-zero otherwise. The close undoes only the open that
// opened it.
ZYQ_API int VEMBLOpenStudyArea(const char* path);
ZYQ_API void VEMBLCloseStudyArea();
ZYQ_API void VEMBLMortonDecode(int code, int* x, int* y);

// The study area of a path, opened for a scope (or not at all) with one
// transaction over what the scope does, and closed if the scope opened it.
struct VEMBLStudyAreaScope {
  bool open;
  int batch = 0;
  explicit VEMBLStudyAreaScope(const char* path);
  ~VEMBLStudyAreaScope();
  VEMBLStudyAreaScope(const VEMBLStudyAreaScope&) = delete;
  VEMBLStudyAreaScope& operator=(const VEMBLStudyAreaScope&) = delete;
};

// The name a study area knows a data file by: its base name without the
// extension, in lower case.
std::string VEMBLObjectName(const char* path);
