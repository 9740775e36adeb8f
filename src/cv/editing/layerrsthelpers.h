// The style-table helpers that the project handling, the viewer, the layer
// panels and the style editors share for map layers: a layer's geometry
// type and classification field, range keys, the colour ramps of the
// predefined pseudo-colour tables, the styles of a symbol file, the style
// tables of a file or of the project, the question asked before a table
// several layers share is changed, and the fields offered for thematic
// styling.
#pragma once

#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNObject;
class WUXImage;
struct GDBLayer_t;
struct TKVLutEntry_t;
typedef char** StringList;

// The data layer's type (computed when unknown) for a vector map layer (0
// without a data layer), 4 for a thematic layer, 0 for anything else.
ZYQ_API int GetVectorLayerGeometryType(TYRNObject* layer);

// Binds a vector map layer's representation-code field to the field a
// classification table classifies by; nothing for other layers or tables.
ZYQ_API void SetLayerRepCodeField(TYRNObject* layer, RSTAbstract* rst);

// The first look-up entry, in table order, whose range [low, high) holds
// low or whose range holds high as entryLow < high <= entryHigh; with
// exclude set the entry of exactly the excluded range is passed over.
ZYQ_API TKVLutEntry_t* FindOverlappingRangeEntry(RSTAbstract* rst, double low, double high, int exclude,
                                                 double excludedLow, double excludedHigh);

// ">n" and "<n" are open ranges just above and below n (the key comes
// back as given); "low sep high" is the range low .. high and comes back
// as "low - high" formatted for the field (by its format and type when a
// data layer and a field are given, else with "%g"). Null, range
// untouched, for any other key. The caller frees the text.
ZYQ_API char* ParseRangeKey(const char* key, double range[2], GDBLayer_t* layer, int field);

// Digits and points, with an optional leading sign; a point that ends a
// text of more than one character makes it no number.
ZYQ_API int IsNumericText(const char* text);

// One 128 x 20 colour-ramp picture per predefined pseudo-colour table; the
// caller owns the array (delete[]) and the pictures.
ZYQ_API WUXImage** BuildPredefinedPCTRamps(int* count);

// Gives the table, in a "Permanent Symbol Styles" group, one point style
// per symbol of its linked symbol file of that name, numbered from 0.
ZYQ_API void AddSymbolStyles(RSTAbstract* rst, const char* fileName);

// Appends to the array (grown by one for each) the style tables, not for
// map surrounds, that the file of that name holds; the file is opened for
// the while when the project does not have it open.
ZYQ_API void CollectFileRSTs(RSTAbstract*** tables, int* count, const char* fileName);

// A new array (delete[]) of the distinct style tables of the current
// project: those of its files, then those its maps hold that are neither
// for surrounds nor default tables. Null, count 0, without a project.
ZYQ_API RSTAbstract** CollectProjectRSTs(int* count);

// How many style-table references of the current project's map layers
// are the table, a working copy counting as the table it copies: a vector
// layer's shared, own and default tables, another layer's table.
ZYQ_API int CountRSTUses(RSTAbstract* rst);

// 1 to go on with a change of the table: without a table or when at most
// one layer refers to it, else the user's answer to the warning
// "DDAWARNING_MODIFY_REPEDITOR".
ZYQ_API int ConfirmSharedRSTChange(RSTAbstract* rst);

// Answers the warning of that name with 1 to go on, 0 to stop; null puts
// the standard question window back. Returns the hook installed before.
typedef int (*SharedRSTQuestion)(const char* name, const char* message, const char* question);
ZYQ_API SharedRSTQuestion SetSharedRSTQuestion(SharedRSTQuestion hook);

// The fields offered for thematic styling of a map layer, as a new list
// (DestroyStringList): "@@None" (vector layers only), "<Shape Id>", then
// each string or numeric field that is neither reserved nor the group
// field; "<Pixel Value>" alone when there is no data layer.
ZYQ_API StringList GetThemeFieldNames(TYRNObject* layer);
// The same without "<Shape Id>", numeric fields only; null without a data
// layer.
ZYQ_API StringList GetNumericThemeFieldNames(TYRNObject* layer);

// 1 for the system fields "_TKV", "ArcIdList" and "RingStart" (any case).
ZYQ_API int IsReservedFieldName(const char* name);

// How many entries of the list equal the text, ignoring case.
ZYQ_API int CountStringMatches(const StringList list, const char* text);
