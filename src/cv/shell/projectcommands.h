// The commands of the viewer's File menu and Project tool bar: projects,
// map and data files, the file utilities, printing, closing windows and
// leaving, the message centre, options and properties.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

class TYRNProject;

// The open filter of projects and map files followed by every readable
// format; a new text the caller frees.
ZYQ_API char* ProjectFileMask();
// The file the file utilities act on: the active object's file, else the
// only file of the project with an open data set (neither a style table
// nor a "*.sym" file); with withChannels, a file without image channels
// gives none.
ZYQ_API FILE* GetSelectedFileHandle(int withChannels);
// Opens a path into the current project as the command "Open" does with a
// path: a map file ("mah", "cmd", any case) is loaded and shown, any other
// file is added to the current map.
ZYQ_API void OpenPathIntoProject(const char* path);

// Where ExportXmlProject writes the description of the project: the
// map server's writer, given the stream, the host name and the version.
// Answers 1 when everything was written.
typedef int (*TYRNProjectDescriptionWriter)(FILE* stream, TYRNProject* project, const char* hostName, int version);
ZYQ_API TYRNProjectDescriptionWriter TYRNSetProjectDescriptionWriter(TYRNProjectDescriptionWriter writer);
// Writes the description into a file beside the path and moves it over
// the path only once it is complete; 0 (and the path untouched) when the
// writer is missing or anything fails.
ZYQ_API int ExportProjectDescription(TYRNProject* project, const char* path);
