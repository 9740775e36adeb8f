// Joins: a vector layer (or an image channel) tied to a table layer by a
// key field on each side, so that the table's fields appear as fields of
// the layer. Joins live in the metadata of the primary segment (type 116)
// or channel (type 2), numbered from 1 without gaps:
//
//   "Join%d_Layer"       reference to the joined layer ("gdb:<path>/{VEC:n}")
//   "Join%d_PrimaryKey"  key field of the primary layer, or "ShapeId"
//   "Join%d_ForeignKey"  key field of the joined layer, or "ShapeId"
//   "Join%d_Status"      "activated", "deactivated" or "deactivated - offline"
//
// The joined view itself is a layer of the table-join format; what this
// layer needs of it comes through GDBTableJoinHooks.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

typedef char** StringList;
struct GDBLayer_t;

// One join as read; an array ends with an element whose join number is -1.
struct ZYQ_API GDBJoinInfo_t {
  int32_t nJoin;        // from 1
  int32_t nPrimaryKey;  // field of the primary layer; -1 for none or the shape id
  char* pszPath;        // the joined file (owned)
  int32_t bSameFile;    // the joined layer lies in the primary file
  int32_t nSegment;
  GDBLayer_t* psLayer;  // null when the table is missing
  int32_t nForeignKey;  // field of the joined layer; -1 for the shape id, 0 when not given
  int32_t nStatus;      // 1 activated, 0 deactivated, -1 missing or unknown
  FILE* fp;             // the joined file's handle
};

// What the table-join driver ("GGJ", in the drivers layer) answers about
// its joined views; it installs them when it registers.
struct GDBTableJoinHooks {
  GDBLayer_t* (*GetPrimaryLayer)(GDBLayer_t* view);
  GDBJoinInfo_t* (*GetJoinInfoRef)(GDBLayer_t* view);
  // Closes the views built on the file, adding their file names to the
  // list; nonzero when one was closed.
  int (*CloseJoinedLayers)(FILE* fp, StringList* names);
  // 0 when the shape has more than one joined record for the field.
  int (*IsFieldUnique)(GDBLayer_t* view, int id, int field);
  // Writes a text set in a joined field of a view into the joined record.
  void (*SetTextInJoinedField)(GDBLayer_t* view, int id, int field, const char* text);
  // The index of a field of a view in the layer it comes from; -1 for
  // other layers.
  int (*SourceFieldIndex)(GDBLayer_t* view, int field);
};
void GDBSetTableJoinHooks(const GDBTableJoinHooks* hooks);
// Through the hooks above: nothing, and -1, without the table-join driver.
void GDBSetTextInJoinedField(GDBLayer_t* view, int id, int field, const char* text);
int GDBJoinSourceFieldIndex(GDBLayer_t* view, int field);

// The joined view's primary layer and join information; null without the
// table-join driver or for other layers.
ZYQ_API GDBLayer_t* GGJGetPrimaryLayer(GDBLayer_t* view);
ZYQ_API GDBJoinInfo_t* GGJGetJoinInfoRef(GDBLayer_t* view);
ZYQ_API int GDBCloseJoinedLayers(FILE* fp, StringList* names);

// The number of joins of a vector segment (116) or a channel (2).
ZYQ_API int GDBGetNumberJoins(FILE* fp, int layerType, int number);
ZYQ_API void GDBAddJoin(GDBLayer_t* primary, int primaryKey, GDBLayer_t* joined, int foreignKey);
// Nonzero when the status was changed.
ZYQ_API int GDBActivateJoin(GDBLayer_t* primary, int join);
ZYQ_API int GDBDeactivateJoin(GDBLayer_t* primary, int join);
// The number of joins before the removal; later joins move down by one.
ZYQ_API int GDBRemoveJoin(GDBLayer_t* primary, int join);
// A new array (GDBDestroyJoinInfo), or null without joins. A missing
// table is a warning and, in a writable file, marks the join
// "deactivated - offline".
ZYQ_API GDBJoinInfo_t* GDBReadJoins(GDBLayer_t* primary);
// Closes the files the array opened (never the primary file) and frees it.
ZYQ_API void GDBDestroyJoinInfo(GDBJoinInfo_t* info);
// Closes the joined views and the files joins opened: those named in the
// list, or all without one; never files of the parameter or symbol kinds
// (".prm", ".sym") or of format 1.
ZYQ_API void GDBCloseJoinFiles(StringList names);
// Nonzero when the join's primary key was set to the field.
ZYQ_API int GDBJoinRekey(GDBLayer_t* primary, int join, int field);
ZYQ_API int GDBIsJoinedField(GDBLayer_t* layer, int field);
ZYQ_API int GDBIsJoinedFieldNonUnique(GDBLayer_t* layer, int field, int id);

// Joins of an image channel.
ZYQ_API int GDBRasterAddJoin(FILE* fp, int channel, GDBLayer_t* joined, int foreignKey);
ZYQ_API void GDBRasterRemoveJoin(FILE* fp, int channel, int join);
ZYQ_API GDBJoinInfo_t* GDBRasterReadJoins(FILE* fp, int channel);
ZYQ_API int GDBRasterActivateJoin(FILE* fp, int channel, int join);
ZYQ_API int GDBRasterDeactivateJoin(FILE* fp, int channel, int join);
