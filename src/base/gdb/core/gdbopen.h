// Opening data sets by probing the registered drivers, questions about a
// path that need no open, and the file-selector masks built from the
// registered formats.
//
// The first GDBOpen or GDBTestOpen of the process loads the extra drivers
// named in "gdbshare.txt" (the "etc" folders of the group, master and home
// trees; never the working directory or the user's tree): each line names
// a plug-in file of the installation and its registration entry. Plug-in
// names written "name_910.DLL" are looked for as "name_910.so"; any folder
// part of the name is ignored, the file is only ever taken from the
// installation's plug-in folders. Then the GDBSKIP variable switches off
// the probing and opening of the formats whose short codes it lists.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <string>

struct GDBTestInfo;
typedef char** StringList;

// A new probe record of a path. With a lent file (open for reading) the
// record reads it; otherwise the path is examined and a regular file is
// opened here. Freed with GDBTestInfoDestroy, which closes only a file the
// record opened itself; within an open request the request owns it.
ZYQ_API GDBTestInfo* GDBTestInfoMarshal(const char* path, FILE* fp);
ZYQ_API void GDBTestInfoDestroy(GDBTestInfo* probe);

// One request to open a data set (finding whether it is open already,
// testing it, opening it) looks at its path several times. While a
// request lives, the first look at a regular file keeps its probe record
// (the header bytes and the read-only handle that read them) and later
// looks at the same file, by whatever name, are given copies of it
// instead of opening and reading the file again. The file is still
// examined at every look: a file replaced, or changed in size or time,
// gets a fresh probe. Requests nest; the kept handles are closed when
// the outermost one ends.
class ZYQ_API GDBOpenRequest {
 public:
  GDBOpenRequest();
  ~GDBOpenRequest();
  GDBOpenRequest(const GDBOpenRequest&) = delete;
  GDBOpenRequest& operator=(const GDBOpenRequest&) = delete;
};

// Opens a data set with mode "r" or "r+" (case ignored; anything else is
// parameter error 187 naming "access"). Drivers are tried in ascending
// format number; an open handle of the same data set is shared (a
// reference is added) unless it lacks the write access asked for. Null
// after a trapped error: 177 when something exists at the path but no
// driver opens it, 3 when nothing exists.
ZYQ_API FILE* GDBOpen(const char* path, const char* mode);
// The format number that would open the path, 0 when none (or after a
// trapped error). The last answer is remembered for the same path.
ZYQ_API int GDBTestOpen(const char* path);
// The format number of the driver whose probe knows the file at the path
// as one of its own kinds that it does not read, 0 when no probe accepts
// it nor refuses it so; *reason receives a new text (the caller frees it)
// with the driver's reason. A probe refuses by raising error 177, or
// quietly, answering 0, after telling GDBNoteRefusal why.
ZYQ_API int GDBTestRefusal(const char* path, char** reason);
// Called by a probe that answers 0 for a file of its own kind that its
// driver does not read (a variant): the reason GDBTestRefusal gives.
ZYQ_API void GDBNoteRefusal(int format, const char* reason);
// New text (caller frees): the canonical data-set name of the path, as the
// first driver whose probe accepts it gives it, else a copy of the path.
ZYQ_API char* GDBDataSetName(const char* path, const GDBTestInfo* probe);
// The same data set made available for update: the driver's Reopen, else a
// new handle opened "r+" (the old one stays open). Null after an error.
ZYQ_API FILE* GDBReopen(FILE* fp);
// The tables or layers of a database-style data set (new list), and the
// field names of a table; null without a format or slot.
ZYQ_API StringList GDBListNames(const char* path, int kind);
ZYQ_API StringList GDBListFieldNames(const char* path);

// The format whose extension (or short code, where the extension is empty)
// equals the text after the last "." of the name, ignoring case; -1.
ZYQ_API int GDBFilename2Format(const char* name);
// 1 when files of the format can hold (or, with forCreation, be created
// with) segments of the type, else 0.
ZYQ_API int GDBIsSegmentTypeValid(int format, int layerType, int forCreation);
// New text (caller frees): "description (.ext)", the format's entry in the
// file masks below and in the format menus of the save panels; null for a
// number without a record.
ZYQ_API char* GDBFormatMaskEntry(int format);
// New text (caller frees): "description (.ext) *.ext|" entries of the
// formats that take the segment type, sorted with ZYQDSK first, after an
// optional "All Files" entry and the extra text. Structure kinds 1 to 6
// keep only formats that can create that kind of layer.
ZYQ_API char* GDBListFileMask(int layerType, int forCreation, int allFiles, const char* extra, int structureKind);
// New text: the entries common to the masks of every type, sorted.
ZYQ_API char* GDBMultiListFileMask(const int* layerTypes, int count, int forCreation, int allFiles, const char* extra,
                                   int structureKind);

// The name with the value of a "p=" (password) item of a data-source text
// hidden, for traces and messages.
ZYQ_API std::string GDBMaskPassword(const char* name);
