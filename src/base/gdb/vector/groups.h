// Groups and attachment trees of a vector layer's shapes.
//
// A shape belongs to group g when its group id field holds g > 0. The
// layer keeps an in-memory index of its groups (GDBLayer_t::psGroupIndex)
// so that editors can select, form, dissolve and renumber groups; shape
// deletion keeps it current.
//
// A shape's child list (a counted list) holds its parent (the root lists
// itself) and then its children; an empty list means not attached.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

struct ZYQ_API GDBGroup_t {
  int32_t nGroupId;
  int32_t nMembers;
  int32_t* panMembers;  // in the order they were added
};

struct ZYQ_API GDBGroupIndex_t {
  int32_t nGroups;
  int32_t nCapacity;      // grown by 64 groups at a time
  int32_t nNextFreeId;    // one more than the largest id ever added
  GDBGroup_t* pasGroups;  // ascending group ids
};

// (Re)builds the index when the layer has a group id field.
ZYQ_API void GDBBuildGroupIndex(GDBLayer_t* layer);
// Answers the layer.
ZYQ_API GDBLayer_t* GDBDestroyGroupIndex(GDBLayer_t* layer);
// 1 when the shape was added to the group its field names.
ZYQ_API int GDBAddToGroup(GDBLayer_t* layer, int id);
// The group (the index's own), or null.
ZYQ_API GDBGroup_t* GDBGetGroup(GDBLayer_t* layer, int group);
// 1 when the shape left its group; a group it was the only member of is
// dissolved.
ZYQ_API int GDBDeleteFromGroup(GDBLayer_t* layer, int id);
// Dissolves the group (members get group id 0); 1 when it existed.
ZYQ_API int GDBUnGroup(GDBLayer_t* layer, int group);
// The wanted id when positive and free, else the next free id; 0 without
// an index.
ZYQ_API int GDBFindFreeGroupId(GDBLayer_t* layer, int wanted);
// Dissolves groups of fewer than two members and renumbers the others
// 1, 2, ...; 1 when something changed.
ZYQ_API int GDBPackGroups(GDBLayer_t* layer);
// The shapes leave their groups and form a new one; its id, or 0.
ZYQ_API int GDBGroupEntities(GDBLayer_t* layer, const int* ids, int count);

// The root of the shape's attachment tree, or -1 (also for a broken or
// cyclic chain of parents).
ZYQ_API int GDBFindChildListParent(GDBLayer_t* layer, int id);
// A new array of the tree's shapes, depth first from the root (the caller
// frees it), or null.
ZYQ_API int* GDBGetAttachedEntities(GDBLayer_t* layer, int id, int* count);
// The shape's child list, copied into a buffer shared by all callers and
// valid until the next call.
ZYQ_API const int32_t* GDBGetChildListCopy(GDBLayer_t* layer, int id);
// Every shape of the tree gets an empty child list.
ZYQ_API void GDBDetachChildListEntities(GDBLayer_t* layer, int id);
// Moves every ring of the listed shapes into the target, deletes them and
// writes the target. Nothing is written when a shape or ring is missing.
ZYQ_API void GDBAttachEntities(GDBLayer_t* layer, const int* ids, int count, int target);
// Splits a multi-ring shape into one shape per ring: a new array of the
// shape's id followed by the new ids (the caller frees it), or null.
ZYQ_API int* GDBDetachEntities(GDBLayer_t* layer, int id, int* count);
