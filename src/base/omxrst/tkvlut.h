// The look-up table of a style list: keys (texts, numbers or numeric
// ranges) mapped to representation codes, with a description per key and
// the keys filed in groups and sub-groups.
#pragma once

#include <cstdint>

#include "base/gdb/core/lutkeyindex.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBLayer_t;
struct LUTRepIndex_t;

struct ZYQ_API TKVLut_t {
  int32_t modified;
  int32_t nextGroupId;
  int32_t nextEntryId;
  int32_t rangeCount;
  TKVLutEntry_t* topRange;  // the range entry of greatest upper bound
  LUTKeyIndex_t* keyIndex;  // text and number keys
  LUTRepIndex_t* repIndex;  // code to key, made on first use
  TKVLutGroup_t* groups;    // ascending ids, each group followed by its sub-groups
  TKVLutEntry_t** ranges;
};

// ---- tables of style lists ----
ZYQ_API int RSTCreateLut(ARTStyleList_t* list);
ZYQ_API void RSTFreeLut(ARTStyleList_t* list);
ZYQ_API TKVLut_t* RSTExtractLut(ARTStyleList_t* list);
ZYQ_API TKVLut_t* LUTCopyLut(const TKVLut_t* lut);
ZYQ_API TKVLut_t* LUTSetModifiedFlag(TKVLut_t* lut, int flag);
ZYQ_API int LUTGetModifiedFlag(const TKVLut_t* lut);
// range[0] and range[1] get the bounds of a range key.
ZYQ_API int LUTGetKeyRange(const char* key, double* range);

// ---- groups ----
ZYQ_API TKVLutGroup_t* LUTAddGroup(TKVLut_t* lut, const char* name, int id);
ZYQ_API int LUTAddGroupById(TKVLut_t* lut, const char* name, int id);
ZYQ_API int LUTRemoveGroup(TKVLut_t* lut, TKVLutGroup_t* group);
ZYQ_API int LUTChangeGroupId(TKVLut_t* lut, int oldId, int newId);
ZYQ_API TKVLutGroup_t* LUTGetGroup(const TKVLut_t* lut, int id);
ZYQ_API int LUTGetGroupId(const TKVLut_t* lut, const char* name);
ZYQ_API const char* LUTGetGroupDesc(const TKVLut_t* lut, int id);
ZYQ_API TKVLutGroup_t* LUTGetFirstGroup(const TKVLut_t* lut);
ZYQ_API TKVLutGroup_t* LUTGetNextGroup(const TKVLut_t* lut, const TKVLutGroup_t* group);
ZYQ_API int LUTGetFirstGroupId(const TKVLut_t* lut);
ZYQ_API int LUTGetNextGroupId(const TKVLut_t* lut, int id);
ZYQ_API TKVLutGroup_t* LUTAddSubGroup(TKVLut_t* lut, int parentId, const char* name, int id);
ZYQ_API int LUTAddSubGroupById(TKVLut_t* lut, int parentId, const char* name, int id);
ZYQ_API TKVLutGroup_t* LUTGetFirstSubGroup(const TKVLut_t* lut, int groupId);
ZYQ_API int LUTGetFirstSubGroupId(const TKVLut_t* lut, int groupId);
ZYQ_API TKVLutGroup_t* LUTGetNextSubGroup(const TKVLut_t* lut, const TKVLutGroup_t* subGroup);
ZYQ_API int LUTGetNextSubGroupId(const TKVLut_t* lut, int subGroupId);

// ---- entries of a group ----
ZYQ_API int LUTAddEntryInGroup(TKVLut_t* lut, TKVLutGroup_t* group, TKVLutEntry_t* entry);
ZYQ_API int LUTAddEntryInGroupById(TKVLut_t* lut, int groupId, int entryId);
ZYQ_API int LUTRemoveEntryInGroup(TKVLut_t* lut, TKVLutGroup_t* group, TKVLutEntry_t* entry);
// One walk for the whole process.
ZYQ_API TKVLutEntry_t* LUTGetFirstEntryInGroup(const TKVLut_t* lut, int groupId);
ZYQ_API TKVLutEntry_t* LUTGetNextEntryInGroup(const TKVLut_t* lut, int groupId, const TKVLutEntry_t* entry);

// ---- entries ----
ZYQ_API TKVLutEntry_t* LUTAddEntry(TKVLut_t* lut, const char* description, const char* key, int repCode,
                                   TKVLutGroup_t* group, int id);
ZYQ_API int LUTAddEntryById(TKVLut_t* lut, const char* description, const char* key, int repCode, int id);
ZYQ_API int LUTAddEntryInRange(TKVLut_t* lut, TKVLutEntry_t* entry);
ZYQ_API int LUTRemoveEntryInRange(TKVLut_t* lut, TKVLutEntry_t* entry);
ZYQ_API int LUTRemoveEntry(TKVLut_t* lut, TKVLutEntry_t* entry);
ZYQ_API TKVLutEntry_t* LUTGetEntryByKey(const TKVLut_t* lut, const char* key);
ZYQ_API TKVLutEntry_t* LUTIsEntryExist(const TKVLut_t* lut, const char* key);
ZYQ_API int LUTGetEntryIdByKey(const TKVLut_t* lut, const char* key);
ZYQ_API TKVLutEntry_t* LUTGetEntryById(const TKVLut_t* lut, int id);
ZYQ_API const char* LUTGetKeyByREPCode(TKVLut_t* lut, int repCode);
ZYQ_API TKVLutEntry_t* LUTGetEntrybyValue(TKVLut_t* lut, double value);

// ---- shapes of a layer ----
ZYQ_API int LUTSetRepCodeField(GDBLayer_t* layer, const char* fieldName);
ZYQ_API int LUTGetStyleId(const ARTStyleList_t* list, const char* key);
ZYQ_API int LUTGetRepCode(const ARTStyleList_t* list, GDBLayer_t* layer, int shapeId);
// Valid until the next call.
ZYQ_API const char* LUTGetRepCode2(GDBLayer_t* layer, int shapeId);
ZYQ_API void LUTSetRepCode(GDBLayer_t* layer, int shapeId, const char* key);
