// Services of the style model that other parts of this layer provide: the
// look-up table of a style list, the links of a list to its symbol files,
// and the symbol style list. Their owners install them; until they do, a
// list has no look-up table and no symbol links, and start-up builds no
// symbol style list.
#pragma once

struct ARTStyleList_t;
struct TKVLut_t;
struct TKVLutEntry_t;
struct TKVLutGroup_t;

struct ARTServiceHooks {
  // The look-up table of a list: made empty, made from the list's groups
  // and styles, freed (the list's table, which is then absent), copied;
  // its modified flag set and read (0 for none).
  TKVLut_t* (*CreateLut)(ARTStyleList_t* list);
  TKVLut_t* (*ExtractLut)(ARTStyleList_t* list);
  void (*FreeLut)(ARTStyleList_t* list);
  TKVLut_t* (*CopyLut)(TKVLut_t* lut);
  void (*SetLutModified)(TKVLut_t* lut, int flag);
  int (*GetLutModified)(TKVLut_t* lut);
  // Filling a look-up table from text and walking it: an entry without a
  // group (its id), a group and a sub-group of a parent (their ids, -1 when
  // refused), an entry filed in a group (1 or 0), the entry of an id, and
  // the first node of the list of groups and sub-groups.
  int (*AddLutEntryById)(TKVLut_t* lut, const char* description, const char* key, int repCode, int id);
  int (*AddLutGroupById)(TKVLut_t* lut, const char* name, int id);
  int (*AddLutSubGroupById)(TKVLut_t* lut, int parentId, const char* name, int id);
  int (*AddLutEntryInGroupById)(TKVLut_t* lut, int groupId, int entryId);
  TKVLutEntry_t* (*GetLutEntryById)(TKVLut_t* lut, int id);
  TKVLutGroup_t* (*FirstLutGroup)(TKVLut_t* lut);
  // Links the symbol file to the list in the mode; 1 or 0.
  int (*OpenSymbolDataSet)(ARTStyleList_t* list, const char* fileName, const char* mode);
  // Removes the list's link at the index (closing the file with its last
  // link).
  int (*CloseSymbolDataSet)(ARTStyleList_t* list, int index);
  // Builds the symbol style list, once the primitives are registered.
  void (*BuildSymbolStyleList)();
};

// Installs (a copy of) the hooks; null removes them all.
void ARTSetServiceHooks(const ARTServiceHooks* hooks);
const ARTServiceHooks& ARTGetServiceHooks();
