// Layer references: one layer of a data set naming another (a channel its
// default lookup table, a vector layer the layer it came from) as text in
// a metadata entry, in a form that stays valid when the referencing file
// and the referenced file move together:
//
//     gdb:<path>/{<type>:<number>}
//
// The path is empty for the file that holds the reference (the base),
// relative to the base's folder for a file in or below it, else absolute.
// The layer part is "{IMG:n}" for image channel n, the segment type's
// short name otherwise, and absent for the whole file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

typedef char** StringList;
struct GDBLayer_t;

// A parsed reference; made by the functions below, freed by
// GDBDestroyLRef.
struct ZYQ_API GDBLRef {
  FILE* file;        // handle of the referenced file when known, else null
  char* path;        // full path of the referenced file
  int32_t kind;      // 1 for "gdb:" references
  int32_t type;      // layer type (1 file, 2 image channel, 116 vector, ...)
  int32_t number;    // segment or channel; 0 for the whole file
  int32_t accessed;  // 1 while this reference holds a reference on its file
};

// Source i is rewritten as target i; the map owns its references.
struct ZYQ_API GDBLRefMap {
  int32_t count;
  GDBLRef** from;
  GDBLRef** to;
};

// A new reference text (free() it); the base is the path of the file that
// will hold it, or null for an absolute path.
ZYQ_API char* GDBBuildREF(int kind, const char* base, const char* target, int type, int number);
// A new reference read against the base file (null: the text must carry
// an absolute path), or null: a relative or empty path without a base is
// warning 11. A damaged layer part is only traced.
ZYQ_API GDBLRef* GDBParseREF(FILE* base, const char* text);
// A new reference to a layer of an open file (its name becomes the path)
// or of the named file; null when neither is given.
ZYQ_API GDBLRef* GDBBuildLRef(int kind, FILE* file, const char* path, int type, int number);
ZYQ_API void GDBDestroyLRef(GDBLRef* ref);
// A copy with its own path that holds no reference on the file.
ZYQ_API GDBLRef* GDBDuplicateLRef(const GDBLRef* ref);
// Makes the reference hold its file open: one more reference on a known
// handle, else the path opened read-only. Failures leave it unaccessed.
// A data-source name (a database, a server) is never opened here: only a
// handle the user opened is followed to one.
ZYQ_API void GDBAccessLRef(GDBLRef* ref);
// Drops what GDBAccessLRef took; the file is closed when that was its last
// reference (and the handle forgotten, so a later access opens it anew).
ZYQ_API void GDBDeaccessLRef(GDBLRef* ref);
// 1 when both name the same layer of the same file, else 0.
ZYQ_API int GDBLRefCompare(const GDBLRef* a, const GDBLRef* b);

ZYQ_API GDBLRefMap* GDBAddToLRefMap(GDBLRefMap* map, const GDBLRef* from, const GDBLRef* to);
ZYQ_API GDBLRefMap* GDBAddLayerToLRefMap(GDBLRefMap* map, int kind, int type, const char* fromPath, int fromNumber,
                                         const char* toPath, int toNumber);
ZYQ_API void GDBDestroyLRefMap(GDBLRefMap* map);
// A new text: the reference rewritten by the first map entry it matches,
// else a copy of the text.
ZYQ_API char* GDBApplyLRefMapToREF(FILE* base, const char* text, const GDBLRefMap* map);
// Rewrites the references in one layer's metadata / in every layer's,
// every channel's and the file's own metadata; each layer is rewritten
// once, so a map that renumbers (3 to 2, 2 to 1) never chains.
ZYQ_API void GDBApplyLRefMapToLayer(FILE* fp, int type, int number, const GDBLRefMap* map);
ZYQ_API void GDBApplyLRefMapToFile(FILE* fp, const GDBLRefMap* map);

// A new text naming the same layer as the text read against oldBase, seen
// from newBase (null: absolute). A text that does not parse is copied.
ZYQ_API char* GDBMoveREF(FILE* oldBase, const char* text, FILE* newBase);
// The same for every reference entry of a metadata list, in place; 1 when
// an entry changed.
ZYQ_API int GDBMetaDataMoveREF(StringList list, FILE* oldBase, FILE* newBase);

// Stores in the layer's metadata entry `key` a reference to the target
// vector layer.
ZYQ_API void GDBSetVectorLayerREF(GDBLayer_t* layer, const char* key, GDBLayer_t* target);
// The vector layer of the base file that the text names, or null (also for
// a reference into another file).
ZYQ_API GDBLayer_t* GDBGetLayerFromREF(FILE* base, const char* text);
// 1 when the text, read against the base, names the layer.
ZYQ_API int GDBLayerAndREFCompare(GDBLayer_t* layer, FILE* base, const char* text);

// 1 when the metadata entry (key, value) holds a layer reference: its key
// ends in "_REF" or its value begins with "gdb:".
bool GDBIsReferenceEntry(const char* key, const char* value);
