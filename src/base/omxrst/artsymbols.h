// Symbol files: vector data sets whose shapes are grouped into point
// symbols, line symbols and fill patterns by their "GroupId". A style list
// links any number of them; all lists that link one file share one open
// record (its layer and its index of symbols), kept in a process-wide
// table and closed with its last link. Also the table of line widths kept
// in a symbol file and the style list used to draw symbols.
//
// Most operations come in three forms: the plain one works on the list's
// link 0, the UsingIndex one on the link at the index, the UsingName one on
// the link of that file. A missing link gives the failure value.
#pragma once

#include <cstdint>

#include "base/omxrst/artstyle.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// One symbol: its id, its shapes, and the next symbol in ascending id. An
// index starts with a head node of id -2 and no shapes.
struct ZYQ_API ARTSymbolIndex_t {
  int32_t id;
  int32_t count;
  int32_t capacity;
  int32_t* shapes;
  ARTSymbolIndex_t* next;
};

// An open symbol file.
struct ZYQ_API ARTSymbolDataSet_t {
  char* fileName;
  GDBLayer_t* layer;
  ARTSymbolIndex_t* index;
  int32_t openCount;  // the number of lists linking it
  int32_t canBeModified;
  int32_t editorAvailable;
  int32_t userCount;
  ARTStyleList_t** users;
  // Set by every change of a symbol or of the line widths, cleared when
  // the file is saved.
  int32_t modified;
};

// ---- files and links ----
// Links the file to the list, opening it when no list has it open ("r+"
// falls back to "r"); a current file opened for update is then upgraded
// when it lacks fields of the present layout. 1 or 0.
ZYQ_API int ARTOpenSymbolDataSet(ARTStyleList_t* list, const char* fileName, const char* mode);
// Makes a new symbol file of the format and links it; 0 when a list has a
// file of that name open or it cannot be made.
ZYQ_API int ARTCreateSymbolDataSet(ARTStyleList_t* list, const char* fileName, int format);
// Remove a link, closing the file with its last one; 1, or 0 for no link.
ZYQ_API int ARTCloseSymbolDataSet(ARTStyleList_t* list);
ZYQ_API int ARTCloseSymbolDataSetUsingIndex(ARTStyleList_t* list, int index);
ZYQ_API int ARTCloseSymbolDataSetUsingName(ARTStyleList_t* list, const char* fileName);
// File names match when they are the same text or name the same file.
ZYQ_API int ARTSymbolFileAlreadyInUse(const char* fileName);
ZYQ_API int ARTGetSymbolFileIndex(const ARTStyleList_t* list, const char* fileName);
ZYQ_API const char* ARTGetSymbolFileName(const ARTStyleList_t* list, int index);
ZYQ_API int ARTGetNumberOfSymbolFiles(const ARTStyleList_t* list);
ZYQ_API ARTSymbolDataSet_t* ARTGetSymbolDataSet(const ARTStyleList_t* list, int index);
ZYQ_API int ARTSymbolFileCanBeModified(const ARTStyleList_t* list);
ZYQ_API int ARTSymbolFileCanBeModifiedUsingIndex(const ARTStyleList_t* list, int index);
ZYQ_API int ARTSymbolFileCanBeModifiedUsingName(const ARTStyleList_t* list, const char* fileName);
ZYQ_API int ARTEditorIsAvailable(const ARTStyleList_t* list);
ZYQ_API int ARTEditorIsAvailableUsingIndex(const ARTStyleList_t* list, int index);
ZYQ_API int ARTEditorIsAvailableUsingName(const ARTStyleList_t* list, const char* fileName);
// Frees every node after node and node's shapes; node stays, as id -1.
ZYQ_API void ARTFreeLinkedListOfSymbolIndex(ARTSymbolIndex_t* node);
ZYQ_API ARTSymbolIndex_t* ARTCopyLinkedListOfSymbolIndex(const ARTSymbolIndex_t* node);
// Moves the link at the index to another data set (its file is closed):
// every record and link of the old layer takes the new one, the index is
// rebuilt, and the list's symbol references to the old file name follow.
ZYQ_API void ARTModifySymbolInfo(ARTStyleList_t* list, int index, const char* newFileName, GDBLayer_t* newLayer);

// ---- symbols ----
ZYQ_API int ARTSymbolExist(const ARTStyleList_t* list, int id);
ZYQ_API int ARTSymbolExistUsingIndex(const ARTStyleList_t* list, int id, int index);
ZYQ_API int ARTSymbolExistUsingName(const ARTStyleList_t* list, int id, const char* fileName);
// The first symbol id, the one after id; -1 at the end.
ZYQ_API int ARTGetFirstSymbol(const ARTStyleList_t* list);
ZYQ_API int ARTGetFirstSymbolUsingIndex(const ARTStyleList_t* list, int index);
ZYQ_API int ARTGetFirstSymbolUsingName(const ARTStyleList_t* list, const char* fileName);
ZYQ_API int ARTGetNextSymbol(const ARTStyleList_t* list, int id);
ZYQ_API int ARTGetNextSymbolUsingIndex(const ARTStyleList_t* list, int id, int index);
ZYQ_API int ARTGetNextSymbolUsingName(const ARTStyleList_t* list, int id, const char* fileName);
// The first non-empty "GroupDesc" ("TextString" in a file without it) of
// the symbol's shapes, owned by the layer and valid until it changes.
ZYQ_API const char* ARTGetSymbolName(const ARTStyleList_t* list, int id);
ZYQ_API const char* ARTGetSymbolNameUsingIndex(const ARTStyleList_t* list, int id, int index);
ZYQ_API const char* ARTGetSymbolNameUsingName(const ARTStyleList_t* list, int id, const char* fileName);
// The symbol's shape ids (the index's own array) and their number.
ZYQ_API const int32_t* ARTGetSymbol(const ARTStyleList_t* list, int id, int* count);
ZYQ_API const int32_t* ARTGetSymbolUsingIndex(const ARTStyleList_t* list, int id, int* count, int index);
ZYQ_API const int32_t* ARTGetSymbolUsingName(const ARTStyleList_t* list, int id, int* count, const char* fileName);
// Makes the symbol consist of the shapes and names it; 1, or 0 on a file
// that cannot be modified or for a shape it does not have.
ZYQ_API int ARTSetSymbol(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count);
ZYQ_API int ARTSetSymbolUsingIndex(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count,
                                   int index);
ZYQ_API int ARTSetSymbolUsingName(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count,
                                  const char* fileName);
// Deletes the symbol and its shapes: 0, or -1 when nothing was deleted.
ZYQ_API int ARTDeleteSymbol(ARTStyleList_t* list, int id);
ZYQ_API int ARTDeleteSymbolUsingIndex(ARTStyleList_t* list, int id, int index);
ZYQ_API int ARTDeleteSymbolUsingName(ARTStyleList_t* list, int id, const char* fileName);
// Gives the symbol another id, in the file and in the index: 0, or -1 when
// there is no such symbol, the new id is taken or the file cannot be
// modified.
ZYQ_API int ARTModifySymbolId(ARTStyleList_t* list, int oldId, int newId);
ZYQ_API int ARTModifySymbolIdUsingIndex(ARTStyleList_t* list, int oldId, int newId, int index);
ZYQ_API int ARTModifySymbolIdUsingName(ARTStyleList_t* list, int oldId, int newId, const char* fileName);
// Brings an older symbol file to the present layout, keeping a backup
// (".syb", ".sy1", ...) and replacing the file in one step: 0 done or
// nothing to do, -1 failed (the file is then as it was).
ZYQ_API int ARTUpgradeSymbolLayer(ARTStyleList_t* list);
ZYQ_API int ARTUpgradeSymbolLayerUsingIndex(ARTStyleList_t* list, int index);
ZYQ_API int ARTUpgradeSymbolLayerUsingName(ARTStyleList_t* list, const char* fileName);
// The line-width table: *widths receives a new array (malloc) ended by -1;
// the segment number, 0 when the file has none.
ZYQ_API int ARTReadLineWidthSegment(const ARTStyleList_t* list, double** widths);
ZYQ_API int ARTReadLineWidthSegmentUsingIndex(const ARTStyleList_t* list, double** widths, int index);
ZYQ_API int ARTReadLineWidthSegmentUsingName(const ARTStyleList_t* list, double** widths, const char* fileName);
// Writes the widths (ended by -1) into the text segment (0: a new one);
// the segment number, 0 on failure.
ZYQ_API int ARTWriteLineWidthSegment(ARTStyleList_t* list, int segment, const double* widths);
ZYQ_API int ARTWriteLineWidthSegmentUsingIndex(ARTStyleList_t* list, int segment, const double* widths, int index);
ZYQ_API int ARTWriteLineWidthSegmentUsingName(ARTStyleList_t* list, int segment, const double* widths,
                                              const char* fileName);

// ---- the symbol style list ----
// "SymbolRST", made at the first use and destroyed at process exit.
ZYQ_API ARTStyleList_t* ARTGetGlobalSymbolART();
// The name whose catalogue text is the text, or the text itself; the
// message key of a name, or the name itself.
ZYQ_API const char* GetInternalSymbolRstName(const char* text);
ZYQ_API const char* GetNLSSymbolRstName(const char* name);

// Builds "SymbolRST" unless it exists; the primitives must be registered
// (registering them calls it).
void ARTBuildSymbolStyleList();
