// Services of the style model that other parts of this layer provide: the
// look-up table of a style list, the links of a list to its symbol files,
// the symbol style list and the style-file driver. Their owners install
// them; until they do, a list has no look-up table and no symbol links,
// and start-up builds no symbol style list and registers no driver.
#pragma once

struct ARTStyleList_t;
struct TKVLut_t;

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
  // Links the symbol file to the list in the mode; 1 or 0.
  int (*OpenSymbolDataSet)(ARTStyleList_t* list, const char* fileName, const char* mode);
  // Removes the list's link at the index (closing the file with its last
  // link).
  int (*CloseSymbolDataSet)(ARTStyleList_t* list, int index);
  // Builds the symbol style list, once the primitives are registered.
  void (*BuildSymbolStyleList)();
  // Registers the representation style file driver.
  void (*RegisterStyleFileDriver)();
};

// Installs (a copy of) the hooks; null removes them all.
void ARTSetServiceHooks(const ARTServiceHooks* hooks);
const ARTServiceHooks& ARTGetServiceHooks();
