// Parsed paths (IMPGlob), path rebuilding and shortening, relative paths,
// same-file tests and the "%CD%" placeholder.
//
// Paths are accepted with "/" or "\" separators; the host forms written
// here (styles 3 and 6, and 2) use "/". A drive letter or other device
// name before a ":" and a network prefix ("\\server\share") are kept as
// devices, so names written on other systems survive a round trip.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <memory>

enum {
  IMP_GLOB_MAX_COMPONENTS = 24,
  // Path styles (the parse and write forms of a path).
  IMP_PATH_PLAIN = 2,  // no device
  IMP_PATH_HOST = 3,   // device, network prefix
  IMP_PATH_PARSE = 4,  // parsed as 3
  IMP_PATH_DEVICE = 6  // written with "device:" always
};

struct ZYQ_API IMPGlob {
  char* name;                                 // base name without extension
  char* extension;                            // after the last "." of the last part; empty when none
  char* device;                               // drive letter (without ":") or network prefix; empty when none
  int32_t relative;                           // 1 when the path does not begin at a root
  int32_t count;                              // directory components, 0 to 24
  char* components[IMP_GLOB_MAX_COMPONENTS];  // outermost first
};

// New parsed path; a path beginning with "$" is expanded first.
ZYQ_API IMPGlob* IMPFile2Glob(const char* path, int style);
// New text of the rebuilt path (at most 511 characters; see the traces).
ZYQ_API char* IMPGlob2File(const IMPGlob* glob, int style);
// New text: the path parsed in one style and written in the other.
ZYQ_API char* IMPGlobber(const char* path, int parseStyle, int writeStyle);
ZYQ_API void IMPDestroyGlob(IMPGlob* glob);
struct GlobFree {
  void operator()(IMPGlob* glob) const { IMPDestroyGlob(glob); }
};
using GlobPtr = std::unique_ptr<IMPGlob, GlobFree>;
// New text of the device and directories, ending with a separator.
ZYQ_API char* IMPGetPath(const IMPGlob* glob, int style);
// "name.ext" (or the name alone) in a buffer shared by these functions.
ZYQ_API const char* IMPGetFilenameRef(const IMPGlob* glob);
// New copy of IMPGetFilenameRef's text; the style is not used.
ZYQ_API char* IMPGetFilename(const IMPGlob* glob, int style);
// The file-name part of a path, in the shared buffer.
ZYQ_API const char* IMPExtractFilenameRef(const char* path, int style);
// Replaces name and extension with those of the file name.
ZYQ_API void IMPSetFilename(IMPGlob* glob, const char* filename);
// New text of the path with its extension replaced; null when either
// argument is null.
ZYQ_API char* IMPSetExtension(const char* path, const char* extension);
// New text of at most about maxLength characters, the file name kept whole.
ZYQ_API char* IMPAbbreviatePath(const IMPGlob* glob, int style, int maxLength);
// The name as given.
ZYQ_API const char* IMPSearchFile(const char* name);

// New text: the path relative to the base file's directory when it lies
// in or below it, else the full path. No ".." is ever made.
ZYQ_API char* IMPMakeRelativePath(const char* base, const char* path);
// New text: a relative path joined to the base file's directory, or to the
// working directory when the base is null.
ZYQ_API char* IMPMergeRelativePath(const char* base, const char* path);

// 1 when both names denote the same file (same text, or the same device
// and inode), else 0.
ZYQ_API int IMPFilenameCompare(const char* a, const char* b);

// The data access layer tells data-source names (which contain ":" but are
// no files) from file names; until it installs its test, no name is one.
// The test answers nonzero for a name some driver would open.
typedef int (*IMPDataSourceTest)(const char* name);
IMPDataSourceTest IMPSetDataSourceTest(IMPDataSourceTest test);

// Replaces a "%CD%" component with the naming the CD's files have on this
// system. 1 expanded or nothing to do, 0 failed.
ZYQ_API int CDPathExpand(char* path, int length);
// 1 when a file below the directory taught the CD naming, else 0.
ZYQ_API int InitCDPathExpand(const char* directory);

// The legacy normaliser of blank-padded 65-character names.
ZYQ_API void FileName(char* name, const char* extension);

// Self-check over the relative-path cases; 1 when all pass.
ZYQ_API int CCLRelativeTest();
