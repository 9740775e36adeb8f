// The commands on a map's style tables and their symbol files: adding,
// creating, removing and linking tables, and making, linking and
// unlinking symbol sets. They keep nothing between calls and guard the
// user's unsaved work: what is new is asked about and handed to the save
// panel, and a removal runs only once that panel closed without cancel.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/styleduos.h"
#include "platform/export/zyqapi.h"

class RST;
class RSTAbstract;
class TYRNMap;
class TYRNMapLayer;
class WUXParent;
class XOMArray;

// What the commands ask of pieces built elsewhere. A null entry leaves the
// step out (a question then answers its first button).
struct TYRNStyleCommandHooks {
  // A question window of that name: the number (from 1) of the button
  // pressed, 0 when closed without an answer.
  int (*ask)(const char* name, const char* title, const char* message, const char* buttons);
  // The save panel over the list (the panel's to destroy); done(data, 1)
  // when it closed without cancel, done(data, 0) when cancelled.
  void (*showSavePanel)(XOMArray* list, void (*done)(void* data, int saved), void* data);
};
ZYQ_API const TYRNStyleCommandHooks* TYRNSetStyleCommandHooks(const TYRNStyleCommandHooks* hooks);

// A table counts as new without a file of its own, or when its file entry
// is one the program keeps for itself.
ZYQ_API int IsNewRST(const RSTAbstract* rst);

ZYQ_API void AddRSTFromFile(TYRNMap* map, const char* path);
ZYQ_API void NewVectorRST(TYRNMap* map);
ZYQ_API void RemoveRSTFromMap(TYRNMap* map, RSTAbstract* rst);
// Links the vector layer to the table; a direct table with styles is
// cleared first when the user agrees.
ZYQ_API void SetLayerRST(TYRNMapLayer* layer, RST* rst, int clearFlagA, int clearFlagB);
// Links the layer to a new classification table named after it: a vector
// layer through SetLayerRST (asking first when confirm is set), a raster
// layer by showing it as a thematic layer. The layer that shows the table
// now, or null.
ZYQ_API TYRNMapLayer* LinkNewRST(TYRNMapLayer* layer, int confirm);
// Adds a symbol set under a name no table uses yet.
ZYQ_API void NewSymbol(RSTAbstract* rst);
// 1 when the file was linked; otherwise the "File Not Linked" message.
ZYQ_API int LinkSymbolFile(RSTAbstract* rst, const char* path);
ZYQ_API void UnlinkSymbolSet(RSTAbstract* rst, int index);

// ---- saving ----
// The file selector for a style table file; the chosen one is added to
// the map.
ZYQ_API void OpenRSTFile(WUXParent* parent, TYRNMap* map);
// A new table goes to SaveRSTAs; another is written to its own file. 1
// when written, 0 when it failed (and the user was told), -1 when a file
// selector was opened instead.
ZYQ_API int SaveRST(WUXParent* parent, RSTAbstract* rst);
// The file selector for a new name; the table is written there.
ZYQ_API void SaveRSTAs(WUXParent* parent, RSTAbstract* rst);
// SaveRST from the project tree: a new table goes to SaveRSTItemAs.
ZYQ_API int SaveRSTItem(RSTAbstract* rst);
// The save panel over the table and its new or modified symbol sets;
// without a save panel, the file selector for the table.
ZYQ_API void SaveRSTItemAs(RSTAbstract* rst);
// A symbol set with a file of its own and changes is written in place;
// any other goes to SaveSymbolSetAs.
ZYQ_API int SaveSymbolSet(RSTAbstract* rst, int index);
ZYQ_API void SaveSymbolSetAs(RSTAbstract* rst, int index);
ZYQ_API int SaveSymbolSetInPlace(RSTAbstract* rst, int index);
// The file selector for a symbol file to link to the table.
ZYQ_API void LinkSymbolSet(WUXParent* parent, RSTAbstract* rst);
