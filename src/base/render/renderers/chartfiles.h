// The chart configuration files that converters and builders read and
// write: comment lines, then the object's serialization tree. Internal to
// the chart classes, which differ only in their traces and in the class
// that takes the comment lines of a file it was read from.
#pragma once

#include <cstdio>

#include "base/low/imperror.h"

class TYRNObject;
typedef char** StringList;

// The path the configuration finder gives for the name and mode, its
// warnings sent to the discarding handler; freed by the caller.
char* ChartConfigPath(const char* name, int mode, IMPReportHandler discard);
int ChartIsConfigFile(const char* name, IMPReportHandler discard);

StringList ChartCreateHeader();
// Appends every line of the file that starts with "#", then the end mark.
void ChartReadHeader(FILE* file, StringList* header);
// The lines up to the first empty one; the built-in lines for a null list.
void ChartWriteHeader(FILE* file, const StringList header);

int ChartWriteConfigFile(const TYRNObject& object, const char* name, const StringList header, IMPReportHandler discard);
// Recreates the object from the file's subtree of that name; takeHeader
// gives the recreated object the chance to read the file's comment lines.
TYRNObject* ChartReadConfigFile(const char* name, IMPReportHandler discard,
                                void (*takeHeader)(TYRNObject* object, FILE* file));
