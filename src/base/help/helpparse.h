// The help-source parsers: help source files (HLP), the "doc" lines of
// script sources (VRN) and the help comments between "C+" and "C-" of
// FORTRAN and C sources, each read into one document tree. Parsing is not
// reentrant: one parse at a time. Errors (a level error, an improper
// see-also list) abandon the parse through the caller's error trap; the
// tree built so far is freed on the way out.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct dn;

// The tree of the file: a level-0 topic holding a copy of the path with
// the top-level content and the level-1 topics. The caller owns it. A file
// that cannot be opened gives an empty root (the disk-file layer reports
// it).
ZYQ_API dn* HLPParse(const char* path);
ZYQ_API dn* VRNParse(const char* path);
ZYQ_API dn* FORTRANParse(const char* path);

// The construct class of an ordinary help-source line (the node kind the
// line starts; 100 for indented text, 1 for a paragraph line).
ZYQ_API int ClassifyHelpLine(const char* line);
