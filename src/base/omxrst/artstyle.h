// Style lists: representation codes mapped to styles made of pooled parts,
// with groups, a colour table, units, symbol links, a look-up table and a
// classification header. Styles are interned in their list's table, so a
// list holds one record for equal styles and counts its references.
#pragma once

#include <cstdint>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artpart.h"
#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct TKVLut_t;
struct ARTSymbolIndex_t;

// Units type (1 paper, 2 ground) and value (1 mm, 2 m, 3 ft, 4 in).
struct ZYQ_API REPUnits_t {
  int32_t type;
  int32_t value;
};

// A list's link to a symbol file.
struct ZYQ_API ARTSymbolLink_t {
  char* fileName;
  GDBLayer_t* layer;
  ARTSymbolIndex_t* index;
};

struct ZYQ_API ARTGroupStyle_t {
  int32_t id;
  char* name;
  ARTGroupStyle_t* next;
};

// List flags.
enum : int32_t { ART_LIST_MODIFIED = 1, ART_LIST_VECTOR = 2, ART_LIST_CLS = 4 };

struct ZYQ_API ARTStyleList_t {
  int16_t type;
  HashTable_t* styles;  // "RST-<name>", made at the first insertion
  int32_t styleCount;
  char* name;
  int32_t symbolCount;
  ARTSymbolLink_t* symbols;
  ARTGroupStyle_t* groups;  // ascending id
  int32_t readProblems;
  int32_t highestId;
  REPUnits_t units;
  int32_t flags;
  OMXPalette_t* colorTable;  // handle: colours keep it while the array grows
  int32_t colorCount;
  int32_t colorCapacity;
  TKVLut_t* lut;
  // Classification header, stored and copied, never interpreted.
  int32_t clsValue;
  char* clsText;
  int32_t clsValues[3];
};

// ---- lists ----
ZYQ_API ARTStyleList_t* ARTAllocStyleList();
ZYQ_API void ARTDestroyStyleList(ARTStyleList_t* list);
ZYQ_API ARTStyleList_t* ARTCopyStyleList(const ARTStyleList_t* list);
// Copies into dst the styles of src whose ids dst lacks.
ZYQ_API void ARTMergeStyleLists(ARTStyleList_t* dst, const ARTStyleList_t* src);
ZYQ_API int ARTGetListType(const ARTStyleList_t* list);
ZYQ_API void ARTSetListType(ARTStyleList_t* list, int type);
ZYQ_API const char* ARTGetStyleListName(const ARTStyleList_t* list);
ZYQ_API void ARTSetStyleListName(ARTStyleList_t* list, const char* name);
ZYQ_API int ARTStyleListSetModifiedFlag(ARTStyleList_t* list, int flag);
ZYQ_API int ARTStyleListGetModifiedFlag(const ARTStyleList_t* list);
ZYQ_API int ARTIsVectorART(const ARTStyleList_t* list);
ZYQ_API int ARTIsCLSART(const ARTStyleList_t* list);
ZYQ_API int ARTIsRasterART(const ARTStyleList_t* list);
ZYQ_API ARTStyleList_t* ARTSetVectorART(ARTStyleList_t* list, int on);
ZYQ_API ARTStyleList_t* ARTSetCLSART(ARTStyleList_t* list, int on);

// ---- styles ----
// A new style of the given parts (null entries skipped); the style takes
// over the caller's reference of each part.
ZYQ_API ARTStyle_t* ARTBuildStyle(const char* name, int id, int group, int count, ARTPart_t* const* parts);
ZYQ_API ARTStyle_t* ARTCreateStyleCopy(const ARTStyle_t* style);
ZYQ_API void ARTDestroyStyle(ARTStyle_t* style);
// Gives the style to the list; when the list already holds an equal style,
// that one gains a reference and the given record is destroyed. -1 for a
// null argument, else 0.
ZYQ_API int ARTAddStyle(ARTStyleList_t* list, ARTStyle_t* style);
ZYQ_API int ARTDeleteStyle(ARTStyleList_t* list, ARTStyle_t* style);
ZYQ_API int ARTDeleteStyleById(ARTStyleList_t* list, int id);
ZYQ_API int ARTModifyStyle(ARTStyleList_t* list, ARTStyle_t* style);
ZYQ_API ARTStyle_t* ARTGetStyleById(const ARTStyleList_t* list, int id);
ZYQ_API ARTStyle_t* ARTGetStyleByName(const ARTStyleList_t* list, const char* name);
ZYQ_API void ARTSetStyleName(ARTStyleList_t* list, ARTStyle_t* style, const char* name);
ZYQ_API int ARTGetNumOfParts(const ARTStyle_t* style);
// One walk for the whole process: a first call on any list restarts it.
// The walk ends when its list is destroyed; deleting styles during it is
// safe.
ZYQ_API ARTStyle_t* ARTGetFirstStyle(const ARTStyleList_t* list);
ZYQ_API ARTStyle_t* ARTGetNextStyle(const ARTStyleList_t* any);
ZYQ_API ARTStyle_t* ARTGetFirstStyleByGroup(const ARTStyleList_t* list, int group);
ZYQ_API ARTStyle_t* ARTGetNextStyleByGroup(const ARTStyleList_t* any, int group);
ZYQ_API int ARTGetStyleType(const ARTStyle_t* style, int mode);
ZYQ_API int ARTGetPartType(const ARTPart_t* part);
// 0 the same, 1 differing only in colours of the first differing part, 2
// otherwise, 3 in different groups.
ZYQ_API int ARTCompare2Style(const ARTStyle_t* a, const ARTStyle_t* b);
ZYQ_API int ARTCompareStyleByParts(const ARTStyle_t* a, const ARTStyle_t* b);
ZYQ_API ARTStyle_t* ARTFind(ARTStyleList_t* list, const char* primitiveName, int count, const ARTParamArg_t* args);
ZYQ_API ARTStyle_t* ARTFindOrInsertStyle(ARTStyleList_t* list, const char* primitiveName, int count,
                                         const ARTParamArg_t* args);
// The one-part style of a built part (which it takes), found or added
// under the list's next code; null for a part of no pooled primitive.
ARTStyle_t* ARTFindOrInsertPartStyle(ARTStyleList_t* list, ARTPart_t* built);

// ---- groups ----
ZYQ_API ARTGroupStyle_t* ARTGetFirstGroup(const ARTStyleList_t* list);
ZYQ_API ARTGroupStyle_t* ARTGetNextGroup(const ARTGroupStyle_t* group);
ZYQ_API ARTGroupStyle_t* ARTGetGroupById(const ARTStyleList_t* list, int id);
ZYQ_API ARTGroupStyle_t* ARTGetGroupByName(const ARTStyleList_t* list, const char* name);
ZYQ_API ARTGroupStyle_t* ARTAddNewGroup(ARTStyleList_t* list, int id, const char* name);
ZYQ_API int ARTDeleteGroup(ARTStyleList_t* list, int id);
