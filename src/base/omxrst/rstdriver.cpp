// The style table driver's functions and its registration: a file recognised by its "GDBRST" header, read into a
// style list when opened, and rewritten through a temporary file put in its place whenever a new list is set.

#include "base/omxrst/rstdriver.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/arttext.h"
#include "base/omxrst/lscfiles.h"

namespace {

// Connects style tables to the GDB layer through a table of functions filled in at registration.
// Open and Create make a record that ties a file handle to one layer, and the other functions find
// it again from the handle or the layer. Reading happens once, from the stream opened at the
// start; setting a list replaces the copy in memory and then rewrites the file. The records form
// one global list whose order changes with each successful lookup, and Close relies on that.
enum { kLayerFlags = 11, kSegment = 1 };

// The record owns its list, layer, strings and streams, which Close releases. The info pointer is
// borrowed from the format registry and is not freed.
struct RSTFileInfo {
  RSTFileInfo* next;
  FILE* handle;
  ARTStyleList_t* list;
  GDBLayer_t* layer;
  char* path;
  char* mode;
  GDBInfo_s* info;
  FILE* readStream;
  FILE* writeStream;
};

RSTFileInfo* gFiles = nullptr;

// A successful Promote leaves the wanted record at the head, which is why gFiles itself is the
// answer.
RSTFileInfo* Find(FILE* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }
RSTFileInfo* FindLayer(GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

// Takes the pointer by reference and clears it, so a second call on the same stream does nothing.
void CloseStream(FILE*& stream) {
  if (stream) DKClose(stream);
  stream = nullptr;
}

// A disk-file stream, or null; a failure to open is this driver's answer,
// not the end of the task.
FILE* OpenStream(const char* path, const char* mode) {
  // Starts as null because the assignment is skipped when DKOpen fails inside the trap.
  FILE* stream = nullptr;
  IMPTrapHere([&] { stream = DKOpen(path, 4, mode); });
  return stream;
}

// Path and mode are copied because the record outlives the caller's strings. The record is linked
// in last, once the handle and layer are set.
RSTFileInfo* NewFile(const char* path, const char* mode) {
  FILE* fp = static_cast<FILE*>(fpAlloc(path, GDB_FORMAT_RST, nullptr));
  RSTFileInfo* f = static_cast<RSTFileInfo*>(std::calloc(1, sizeof(RSTFileInfo)));
  f->handle = fp;
  f->path = strdup(path);
  f->mode = strdup(mode);
  f->info = GDBGetFormatInfo(GDB_FORMAT_RST);
  f->layer = GDBLayerAlloc(fp);
  f->layer->pDriverData = f;
  f->layer->nSegment = kSegment;
  f->layer->nFlags = kLayerFlags;
  f->next = gFiles;
  gFiles = f;
  return f;
}

// The length is tested first, so a short header is never read past its end. Case is ignored:
// "gdbrst" passes, while a header of five bytes does not.
int Test(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 6 &&
                 strncasecmp(probe->header, "GDBRST", 6) == 0
             ? 1
             : 0;
}

// Gives the reader its own copy of each line, and null when there is no further line.
char* ReadLine(void* stream) {
  const char* line = DKReadLine(static_cast<FILE*>(stream));
  return line ? strdup(line) : nullptr;
}

ARTStyleList_t* GetRst(GDBLayer_t* layer) {
  RSTFileInfo* f = FindLayer(layer);
  if (!f) return nullptr;
  // The stream is closed after the first attempt whatever came of it, so a table that yields no
  // list is not read again. The result stays owned by the record.
  if (!f->list && f->readStream) {
    Debug("Opening ART %s. Beginning Reading\n", f->path);
    f->list = LSCReadART(ReadLine, f->readStream, f->path, fpTestFlag(f->handle, FPF_WRITE) ? "r+" : "r");
    CloseStream(f->readStream);
  }
  return f->list;
}

FILE* Open(const char* path, const char* mode) {
  if (!path || !mode || (mode[0] != 'r' && mode[0] != 'R')) return nullptr;
  // Opened for reading even in "r+" mode, since changes go through a temporary file and never
  // through this stream.
  FILE* stream = OpenStream(path, "r");
  if (!stream) return nullptr;
  RSTFileInfo* f = NewFile(path, mode);
  f->readStream = stream;
  // The write flag must be set before GetRst, which derives the mode it passes to the reader from
  // it.
  if (mode[1] == '+') fpSETflag(f->handle, FPF_WRITE);
  GetRst(f->layer);
  return f->handle;
}

FILE* Create(const char* path, int pixels, int lines, int bands, int, const char*) {
  if (!path) return nullptr;
  // The file exists from the start, so that a created table is found even
  // before a list is set.
  FILE* stream = OpenStream(path, "w");
  if (!stream) return nullptr;
  CloseStream(stream);
  RSTFileInfo* f = NewFile(path, "w");
  fpSETflag(f->handle, FPF_WRITE);
  RawDefine(f->handle, pixels, lines, bands, 1, RAW_INTERLEAVE_BAND, 0);
  // The layer may already carry names from its allocation, so they are freed before being
  // replaced; free accepts null.
  std::free(f->layer->pszName);
  std::free(f->layer->pszDescription);
  f->layer->pszName = strdup("ART Layer");
  f->layer->pszDescription = strdup("ART Description");
  return f->handle;
}

int Close(FILE* fp) {
  RSTFileInfo* f = Find(fp);
  if (!f) return -1;
  // Removing the head is correct only because Find has just moved this record there.
  gFiles = f->next;
  CloseStream(f->readStream);
  CloseStream(f->writeStream);
  ARTDestroyStyleList(f->list);
  GDBLayerFree(f->layer);
  RawClose(fp);
  std::free(f->path);
  std::free(f->mode);
  std::free(f);
  // The handle goes last, as RawClose still needs it.
  fpDealloc(fp);
  return 0;
}

// Starting from 0 gives segment 1; any other previous value gives -1 and ends the walk.
int SegNext(FILE* fp, int layerType, int previous) {
  return Find(fp) && layerType == GDB_SEG_VECTOR && previous == 0 ? kSegment : -1;
}

// Mode 0 reads and other modes write. The file's own description (segment 0) and the segment's are
// the same string. When reading, text must have room for GDB_DESCRIPTION_SIZE bytes.
int SegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  RSTFileInfo* f = Find(fp);
  if (!f || !text || !(layerType == GDB_SEG_VECTOR || (layerType == GDB_LAYERTYPE_FILE && segment == 0))) return -1;
  GDBLayer_t* layer = f->layer;
  if (mode == 0) {
    const char* description = layer->pszDescription && *layer->pszDescription ? layer->pszDescription : "ART Segment";
    std::snprintf(text, GDB_DESCRIPTION_SIZE, "%s", description);
  } else {
    std::free(layer->pszDescription);
    layer->pszDescription = strdup(text);
  }
  return 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  RSTFileInfo* f = Find(fp);
  return f && segment == kSegment ? f->layer : nullptr;
}

// Makes no second layer: it renames the one the file already has and returns it, with null names
// stored as empty strings.
GDBLayer_t* CreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  RSTFileInfo* f = Find(fp);
  if (!f) return nullptr;
  std::free(f->layer->pszName);
  std::free(f->layer->pszDescription);
  f->layer->pszName = strdup(name ? name : "");
  f->layer->pszDescription = strdup(description ? description : "");
  return f->layer;
}

int GetNextShapeId(GDBLayer_t*, int) { return -1; }

void WriteText(const char* text, void* stream) { std::fputs(text, static_cast<FILE*>(stream)); }

int SetRst(GDBLayer_t* layer, ARTStyleList_t* list) {
  RSTFileInfo* f = FindLayer(layer);
  if (!f) return -1;
  // Handing back the pointer GetRst returned ends here without a write. Going on would destroy the
  // list before it could be copied.
  if (list == f->list) return 0;
  ARTDestroyStyleList(f->list);
  f->list = list ? ARTCopyStyleList(list) : nullptr;
  if (f->list && f->list->name && *f->list->name) {
    // The list's name also becomes the segment description, cut to fit GDB_DESCRIPTION_SIZE with
    // its terminator.
    char text[GDB_DESCRIPTION_SIZE] = {};
    std::snprintf(text, sizeof text, "%s", f->list->name);
    GDBSegDescIO(f->handle, 1, GDB_SEG_VECTOR, kSegment, text);
  }
  // With the stream gone, GetRst cannot bring back the old table after a null list was set. A null
  // list leaves the file on disk untouched.
  CloseStream(f->readStream);
  if (!f->list) return 0;
  // The table is written beside the file and put in its place once it is
  // complete: a failed write leaves the file as it was.
  char* temporary = LSCTempFileNameRel(f->path);
  if (!temporary) return -1;
  f->writeStream = OpenStream(temporary, "w");
  if (!f->writeStream) {
    std::free(temporary);
    return -1;
  }
  LSCWriteART(f->list, WriteText, f->writeStream, f->path);
  // Flushing comes first because a full disk may show up only when buffered text is really
  // written.
  const bool written = std::fflush(f->writeStream) == 0 && !std::ferror(f->writeStream);
  // The stream is closed before the file is moved into place, as some platforms refuse to replace
  // a file that is open.
  CloseStream(f->writeStream);
  const bool replaced = written && DKReplace(temporary, f->path);
  if (!replaced) {
    // The deletion is trapped so that its failure cannot keep the warning below from being given.
    IMPTrapHere([&] { DKDelete(temporary); });
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@RSTWriteFailed:The style table could not be written."));
  }
  std::free(temporary);
  if (!replaced) return -1;
  // Marked as modified only after the new file is in place.
  layer->nFlags |= GDB_LAYER_MODIFIED;
  return 0;
}

}  // namespace

// Fills the format's entry with the functions above and returns 1, or 0 when no entry could be
// had.
int GDBRSTRegister() {
  GDBInfo_s* info = GDBRegister(GDB_FORMAT_RST);
  if (!info) return 0;
  info->Description = strdup(NLSLookup("@ARTASCIIFormat:RST ASCII format"));
  // The precision limits a translated short name to four bytes.
  std::snprintf(info->ShortName, sizeof info->ShortName, "%.4s", NLSLookup("@@RST"));
  info->Test = Test;
  info->Open = Open;
  info->Create = Create;
  info->Close = Close;
  info->SegNext = SegNext;
  info->SegDescIO = SegDescIO;
  info->GetLayer = GetLayer;
  info->CreateLayer = CreateLayer;
  info->GetNextShapeId = GetNextShapeId;
  info->GetRst = GetRst;
  info->SetRst = SetRst;
  // One writable vector segment that holds neither shapes nor fields, in
  // a file with no image and no metadata store of its own.
  info->Caps.HasGeometry = 0;
  info->Caps.HasAttributes = 0;
  info->Caps.MetadataWhenReadOnly = 0;
  info->Caps.CanModifyShapes = 1;
  info->Caps.CanModifyAttributes = 1;
  // Matches the single segment number that SegNext and GetLayer accept.
  info->Caps.MaxLayers = 1;
  info->Caps.NoImageCreate = 1;
  return 1;
}
