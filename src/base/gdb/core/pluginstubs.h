// Formats served by plug-in files that are loaded only when a data set of
// the format is first met.
//
// Each such format is registered as a stub: a driver record with the
// format's codes, capability words, a probe that recognises its data sets
// and placeholder slots. When the probe recognises a data set (or a data
// set of the format is created), the stub loads the plug-in file
// "<base>_910.so" from the installation's program folders and calls its
// registration entry once for the record of every format the plug-in
// serves; the entry replaces the placeholders with the plug-in's own
// functions. A plug-in that cannot be loaded is warned about once per file
// name; the load is tried again at every later attempt, and meanwhile the
// stub's probe declines, so other drivers are tried.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct GDBInfo_s;

enum { GDB_PLUGIN_RELEASE = 910 };

// A plug-in's registration entry: fills the slots of one driver record.
typedef void (*GDBPlugInEntry)(GDBInfo_s* record);

// The entry of the plug-in file "<base>_<release>.so", or null. The first
// failure for a file name is reported as a warning naming the display
// name, the file name and the data set path; later ones are silent.
ZYQ_API GDBPlugInEntry LoadGDBDynFormat(const char* displayName, const char* baseName, const char* entryName,
                                        int release, const char* path);

// The stub registrations. Each answers its record, or null when its format
// number was already taken (the Access and Excel stubs of the DAO plug-in
// then take the existing record over).
ZYQ_API GDBInfo_s* ADORegister();      // 160 ODBC sources (adolink)
ZYQ_API GDBInfo_s* DBADORegister();    // 163 Paradox tables, a copy of 160
ZYQ_API GDBInfo_s* XLSADORegister();   // 153 Excel workbooks, a copy of 160
ZYQ_API GDBInfo_s* DAOBaseRegister();  // 107 (daolink)
ZYQ_API GDBInfo_s* MDBDAORegister();   // 152 Access databases, a copy of 107
ZYQ_API GDBInfo_s* XLSDAORegister();   // 153 Excel workbooks, a copy of 107
ZYQ_API GDBInfo_s* BIGIDEARegister();  // 158 (bigidealink)
ZYQ_API GDBInfo_s* ECWRegister();      // 134 (ecwlink)
ZYQ_API GDBInfo_s* EIIRegister();      // 58 (eiilink)
ZYQ_API GDBInfo_s* FAKRegister();      // 180 (faklink)
ZYQ_API GDBInfo_s* JP2Register();      // 172 JPEG 2000 (jp2link)
ZYQ_API GDBInfo_s* GMLRegister();      // 173 OGC GML (gmllink)
ZYQ_API GDBInfo_s* MITABRegister();    // 137 MapInfo tables (mitablink)

// Load a plug-in for the data set path: 1 when it is loaded (now or
// before), 0 when it cannot be.
ZYQ_API int ADOLoadPlugIn(const char* path);
ZYQ_API int DAOLoadPlugIn(const char* path);
ZYQ_API int BIGLoadPlugIn(const char* path);
ZYQ_API int ECWLoadPlugIn(const char* path);
ZYQ_API int EIILoadPlugIn(const char* path);
ZYQ_API int FAKLoadPlugIn(const char* path);
ZYQ_API int JP2LoadPlugin(const char* path);
ZYQ_API int GMLLoadPlugin(const char* path);
ZYQ_API int MITABLoadPlugin(const char* path);

// The Open of a format whose plug-in has not filled its record: reports
// that the format has not been correctly registered (error -1 naming the
// path) and answers no handle.
ZYQ_API FILE* GDBOpenNotRegistered(const char* path, const char* mode);
