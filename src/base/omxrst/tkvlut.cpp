// The style list's look-up table: number and range keys, the index of keys by code, groups and sub-groups and their
// entries, adding and removing entries, choosing the entry of a key or value, and the code field of a layer's shapes.

#include "base/omxrst/tkvlut.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/omxrst/artstyle.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// The number of chains in both the key index and the code index. It is a prime, which spreads
// codes with a regular step over the chains.
constexpr int kChains = 4093;

// The key is borrowed from the entry and never freed through the node, so a node must be gone
// before its entry is freed.
struct RepNode {
  int32_t code;
  const char* key;  // the entry's own key text
  RepNode* next;
};

}  // namespace

// Made by the first LUTGetKeyByREPCode that gets past the ranges, and zeroed so that its chains
// start empty. Entries with range keys are not in it.
struct LUTRepIndex_t {
  RepNode* heads[kChains];
};

namespace {

// ---- key kinds ----

// A number as a scan of "%lg" reads it, without the words "inf" and "nan"
// that would make texts such as "Info" numbers.
bool ReadNumber(const char*& p, double& value) {
  // p moves on only when a number was read, so a failed call leaves the caller's place alone. From
  // " -2.5abc" it takes -2.5 and leaves p at "abc".
  const char* s = p;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  const char* digits = s;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits)) && *digits != '.') return false;
  char* end = nullptr;
  value = std::strtod(s, &end);
  // A lone "." or "-." passes the check above, but strtod reads nothing from it and leaves end at
  // the start.
  if (end == s) return false;
  p = end;
  return true;
}

// The first number of a key that begins with a number or with one
// character and a number.
bool FirstNumber(const char* key, double& value) {
  // "12a" and "L12" both give 12, while "AB12" gives nothing. The check for an empty key keeps the
  // second try from stepping past the terminator.
  const char* p = key;
  if (ReadNumber(p, value)) return true;
  if (!*key) return false;
  p = key + 1;
  return ReadNumber(p, value);
}

// Ranges are half open, so neighbours do not both claim their common bound: with 0-10 and 10-20
// the value 10 falls in the second. upperCounts lets the upper bound in as well.
bool InRange(const TKVLutEntry_t* e, double v, bool upperCounts) {
  return e->low <= v && (v < e->high || (upperCounts && v <= e->high));
}

void SetModified(TKVLut_t* lut) { lut->modified = 1; }

char* CopyText(const char* text) { return text ? _HString(text) : nullptr; }

// ---- code index ----

int RepChain(int code) { return static_cast<int>(static_cast<unsigned>(code) % kChains); }

// A new node goes behind the head and not before it. Adding A, B and C to an empty chain gives A,
// C, B, so A goes on answering for a code they share.
void RepAdd(LUTRepIndex_t* index, int code, const char* key) {
  RepNode* node = static_cast<RepNode*>(std::malloc(sizeof(RepNode)));
  node->code = code;
  node->key = key;
  RepNode*& head = index->heads[RepChain(code)];
  if (head) {
    node->next = head->next;
    head->next = node;
  } else {
    node->next = nullptr;
    head = node;
  }
}

// The node is found by the address of the key, not by its text or code, so other entries with the
// same code keep theirs. This must run while the entry still has its key.
void RepRemove(LUTRepIndex_t* index, const TKVLutEntry_t* entry) {
  for (RepNode** link = &index->heads[RepChain(entry->repCode)]; *link; link = &(*link)->next)
    if ((*link)->key == entry->key) {
      RepNode* gone = *link;
      *link = gone->next;
      std::free(gone);
      return;
    }
}

void RepFree(LUTRepIndex_t* index) {
  if (!index) return;
  for (RepNode* head : index->heads)
    while (head) {
      RepNode* next = head->next;
      std::free(head);
      head = next;
    }
  std::free(index);
}

// Visits the entries of the key index only; those with range keys are in lut->ranges, and a caller
// that wants both must walk both. f must not remove the entry it is given, because the next node
// is read after f returns.
template <typename F>
void EachIndexed(const TKVLut_t* lut, F f) {
  if (!lut->keyIndex) return;
  for (int c = 0; c < lut->keyIndex->chains; ++c)
    for (LUTKeyIndexNode_t* n = lut->keyIndex->heads[c]; n; n = n->next) f(n->entry);
}

void FreeEntry(TKVLutEntry_t* entry) {
  std::free(entry->description);
  std::free(entry->key);
  std::free(entry);
}

// ---- groups ----

bool IsBlank(const char* text) {
  for (; text && *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// The node comes back unlinked, and the caller puts it in its place in the list. A null or blank
// name becomes "Default Group".
TKVLutGroup_t* NewNode(const char* name, int id, int subGroup) {
  TKVLutGroup_t* g = static_cast<TKVLutGroup_t*>(std::calloc(1, sizeof(TKVLutGroup_t)));
  g->id = id;
  g->name = IsBlank(name) ? _HString("Default Group") : _HString(name);
  g->subGroup = subGroup;
  return g;
}

// The array of entries goes but the entries stay, because they belong to the table and not to the
// group.
void FreeNode(TKVLutGroup_t* g) {
  std::free(g->name);
  std::free(g->entries);
  std::free(g);
}

// The id a new node takes, and the table's next id after it.
bool TakeGroupId(TKVLut_t* lut, int& id) {
  // An id of -1 asks for the next free one, and lower ids are refused. With the next id at 3,
  // giving 7 moves it to 8, and giving 2 afterwards leaves it at 8.
  if (id < -1) return false;
  if (id == -1) id = lut->nextGroupId;
  // One more than the highest id handed out or given, whatever the order
  // in which ids were given.
  lut->nextGroupId = std::max(lut->nextGroupId, id + 1);
  return true;
}

// The group walk of the whole process: group id and position of the last
// entry answered.
struct GroupCursor {
  bool set = false;
  int groupId = 0;
  int position = 0;
};
// One cursor serves all tables and walks. It is only a shortcut: LUTGetNextEntryInGroup checks it
// before use and searches if it does not fit.
GroupCursor gCursor;

// Text of a key, whatever buffer it came from; grows as the value needs.
std::string gRepCode2;

}  // namespace

// ---- tables of style lists ----

int RSTCreateLut(ARTStyleList_t* list) {
  if (!list) return 0;
  // A table the list already has is freed first, so pointers to its groups and entries end here.
  RSTFreeLut(list);
  TKVLut_t* lut = static_cast<TKVLut_t*>(std::calloc(1, sizeof(TKVLut_t)));
  lut->keyIndex = LUTKeyIndexNew(kChains);
  list->lut = lut;
  return 1;
}

void RSTFreeLut(ARTStyleList_t* list) {
  if (!list || !list->lut) return;
  TKVLut_t* lut = list->lut;
  list->lut = nullptr;
  // The ids in the cursor mean nothing once their table is gone.
  gCursor = GroupCursor{};
  while (TKVLutGroup_t* g = lut->groups) {
    lut->groups = g->next;
    FreeNode(g);
  }
  // Groups hold only pointers to entries, so freeing the groups frees no entry. The range entries
  // are freed here one by one; the others hang in the key index, which is handed to
  // LUTKeyIndexFree.
  for (int i = 0; i < lut->rangeCount; ++i) FreeEntry(lut->ranges[i]);
  std::free(lut->ranges);
  RepFree(lut->repIndex);
  LUTKeyIndexFree(lut->keyIndex);
  std::free(lut);
}

TKVLut_t* RSTExtractLut(ARTStyleList_t* list) {
  // A list that already has a table answers null and keeps it. Otherwise the groups are added
  // before the styles, so that each style can find its own. Style 12 becomes an entry with key
  // "12" and code 12.
  if (!list || list->lut) return nullptr;
  RSTCreateLut(list);
  TKVLut_t* lut = list->lut;
  for (ARTGroupStyle_t* g = ARTGetFirstGroup(list); g; g = ARTGetNextGroup(g)) LUTAddGroup(lut, g->name, g->id);
  for (ARTStyle_t* s = ARTGetFirstStyle(list); s; s = ARTGetNextStyle(list)) {
    TKVLutGroup_t* group = LUTGetGroup(lut, s->group);
    // A style may name a group the list does not have; the group is then made in the list and in
    // the table alike.
    if (!group) {
      const char* name = MkName("%s %d", NLSLookup("@@Group"), s->group);
      ARTAddNewGroup(list, s->group, name);
      group = LUTAddGroup(lut, name, s->group);
    }
    TKVLutEntry_t* entry = LUTAddEntry(lut, s->name, MkName("%d", s->id), s->id, group, -1);
    // LUTAddEntry only notes the group in the entry; the group's own array needs this second call.
    if (group) LUTAddEntryInGroup(lut, group, entry);
  }
  return lut;
}

TKVLut_t* LUTCopyLut(const TKVLut_t* lut) {
  if (!lut) return nullptr;
  TKVLut_t* copy = static_cast<TKVLut_t*>(std::calloc(1, sizeof(TKVLut_t)));
  copy->keyIndex = LUTKeyIndexNew(kChains);
  auto copyEntries = [copy](const TKVLutGroup_t* from, TKVLutGroup_t* to) {
    for (int i = 0; i < from->entryCount; ++i) {
      const TKVLutEntry_t* e = from->entries[i];
      // Id and code are carried over, so an entry of the copy is found under the same numbers as
      // before.
      LUTAddEntryInGroup(copy, to, LUTAddEntry(copy, e->description, e->key, e->repCode, to, e->id));
    }
  };
  for (const TKVLutGroup_t* g = lut->groups; g; g = g->next) {
    // Sub-groups are taken by the inner loop, right behind the group they follow.
    if (g->subGroup) continue;
    TKVLutGroup_t* group = LUTAddGroup(copy, g->name, g->id);
    if (!group) continue;
    copyEntries(g, group);
    // The copy keeps the sub-groups in their order: each goes after the
    // one copied before it.
    TKVLutGroup_t* previous = group;
    for (const TKVLutGroup_t* s = g->next; s && s->subGroup; s = s->next) {
      // Made directly and not through LUTAddSubGroup, which puts each new sub-group first and
      // would turn the order round. TakeGroupId keeps the copy's next id above the given one.
      TKVLutGroup_t* sub = NewNode(s->name, s->id, 1);
      int id = s->id;
      TakeGroupId(copy, id);
      sub->next = previous->next;
      previous->next = sub;
      previous = sub;
      copyEntries(s, sub);
    }
  }
  copy->modified = 1;
  return copy;
}

TKVLut_t* LUTSetModifiedFlag(TKVLut_t* lut, int flag) {
  if (lut) lut->modified = flag;
  return lut;
}

int LUTGetModifiedFlag(const TKVLut_t* lut) { return lut ? lut->modified : 0; }

// ">5" gives 5 to DBL_MAX, "<=5" gives -DBL_MAX to 5 and "10-20" gives 10 to 20. An equals sign is
// skipped, so ">" and ">=" give the same bounds. On 0 the caller's range is left untouched.
int LUTGetKeyRange(const char* key, double* range) {
  if (!key || !range) return 0;
  if (key[0] == '>' || key[0] == '<') {
    const char* p = key + 1;
    while (*p == '=' || std::isspace(static_cast<unsigned char>(*p))) ++p;
    double bound;
    if (!ReadNumber(p, bound)) return 0;
    range[0] = key[0] == '>' ? bound : -DBL_MAX;
    range[1] = key[0] == '>' ? DBL_MAX : bound;
    return 1;
  }
  const char* p = key;
  double low, high;
  if (!ReadNumber(p, low)) return 0;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // A key that ends after its first number, such as "10", is not a range.
  if (!*p) return 0;
  // One character of whatever kind separates the bounds, so a minus here is not a sign: "10--5"
  // reads as 10 and -5.
  ++p;
  if (!ReadNumber(p, high)) return 0;
  range[0] = low;
  range[1] = high;
  return 1;
}

// ---- groups ----

TKVLutGroup_t* LUTAddGroup(TKVLut_t* lut, const char* name, int id) {
  // A given id must not be in use in the table, by a group or a sub-group; -1 skips that check and
  // takes the next id.
  if (!lut || !name || (id != -1 && LUTGetGroup(lut, id))) return nullptr;
  if (!TakeGroupId(lut, id)) return nullptr;
  TKVLutGroup_t* node = NewNode(name, id, 0);
  // Groups are kept in ascending order of id, and sub-groups are stepped over so that they stay
  // behind their parent. Adding 3 to group 1 with sub-group 7, then group 5, gives 1, 7, 3, 5.
  TKVLutGroup_t** link = &lut->groups;
  while (*link && ((*link)->subGroup || (*link)->id <= id)) link = &(*link)->next;
  node->next = *link;
  *link = node;
  SetModified(lut);
  return node;
}

int LUTAddGroupById(TKVLut_t* lut, const char* name, int id) {
  TKVLutGroup_t* g = LUTAddGroup(lut, name, id);
  return g ? g->id : -1;
}

int LUTRemoveGroup(TKVLut_t* lut, TKVLutGroup_t* group) {
  if (!lut || !group) return 0;
  for (TKVLutGroup_t** link = &lut->groups; *link; link = &(*link)->next) {
    if (*link != group) continue;
    // Removing a group takes the run of sub-groups behind it too, while a sub-group goes alone.
    // The whole stretch is cut out as one chain, whose end is set to null for the loop below.
    TKVLutGroup_t* last = group;
    if (!group->subGroup)
      while (last->next && last->next->subGroup) last = last->next;
    *link = last->next;
    last->next = nullptr;
    for (TKVLutGroup_t* g = group; g;) {
      TKVLutGroup_t* next = g->next;
      // The entries stay in the table. Only those that name this node as their group lose the
      // pointer, which would otherwise outlive the node; one merely listed here keeps its own
      // group.
      for (int i = 0; i < g->entryCount; ++i)
        if (g->entries[i]->group == g) g->entries[i]->group = nullptr;
      if (gCursor.set && gCursor.groupId == g->id) gCursor = GroupCursor{};
      FreeNode(g);
      g = next;
    }
    SetModified(lut);
    return 1;
  }
  return 0;
}

int LUTChangeGroupId(TKVLut_t* lut, int oldId, int newId) {
  // The new id must be free and not negative; on a refusal nothing has been changed.
  if (!lut || newId < 0 || LUTGetGroup(lut, newId)) return -1;
  TKVLutGroup_t** link = &lut->groups;
  while (*link && (*link)->id != oldId) link = &(*link)->next;
  if (!*link) return -1;
  TKVLutGroup_t* node = *link;
  *link = node->next;
  node->id = newId;
  link = &lut->groups;
  while (*link && (*link)->id <= newId) link = &(*link)->next;
  node->next = *link;
  *link = node;
  if (lut->nextGroupId < newId + 1) lut->nextGroupId = newId + 1;
  // Entries hold the group's id beside the pointer to it. The node itself stays the same, so the
  // pointers remain good and only the numbers need changing, in the key index as well as in the
  // ranges.
  auto renumber = [oldId, newId](TKVLutEntry_t* e) {
    if (e->groupId == oldId) e->groupId = newId;
  };
  EachIndexed(lut, renumber);
  for (int i = 0; i < lut->rangeCount; ++i) renumber(lut->ranges[i]);
  if (gCursor.set && gCursor.groupId == oldId) gCursor = GroupCursor{};
  return newId;
}

TKVLutGroup_t* LUTGetGroup(const TKVLut_t* lut, int id) {
  // -1 stands for no group. Sub-groups are in the same list and are found too.
  if (!lut || id == -1) return nullptr;
  for (TKVLutGroup_t* g = lut->groups; g; g = g->next)
    if (g->id == id) return g;
  return nullptr;
}

int LUTGetGroupId(const TKVLut_t* lut, const char* name) {
  if (!lut || !name) return -1;
  // Case does not matter, and sub-groups are searched as well; the first match in list order
  // answers.
  for (TKVLutGroup_t* g = lut->groups; g; g = g->next)
    if (g->name && strcasecmp(g->name, name) == 0) return g->id;
  return -1;
}

const char* LUTGetGroupDesc(const TKVLut_t* lut, int id) {
  TKVLutGroup_t* g = LUTGetGroup(lut, id);
  return g ? g->name : nullptr;
}

// Together with LUTGetNextGroup this walks the main groups only, stepping over the sub-groups that
// lie between them.
TKVLutGroup_t* LUTGetFirstGroup(const TKVLut_t* lut) {
  TKVLutGroup_t* g = lut ? lut->groups : nullptr;
  while (g && g->subGroup) g = g->next;
  return g;
}

TKVLutGroup_t* LUTGetNextGroup(const TKVLut_t*, const TKVLutGroup_t* group) {
  TKVLutGroup_t* g = group ? group->next : nullptr;
  while (g && g->subGroup) g = g->next;
  return g;
}

int LUTGetFirstGroupId(const TKVLut_t* lut) {
  TKVLutGroup_t* g = LUTGetFirstGroup(lut);
  return g ? g->id : -1;
}

int LUTGetNextGroupId(const TKVLut_t* lut, int id) {
  // An unknown id gives a null group and so -1, which ends the walk.
  TKVLutGroup_t* g = LUTGetNextGroup(lut, LUTGetGroup(lut, id));
  return g ? g->id : -1;
}

TKVLutGroup_t* LUTAddSubGroup(TKVLut_t* lut, int parentId, const char* name, int id) {
  if (!lut || !name || parentId == -1) return nullptr;
  TKVLutGroup_t* parent = LUTGetGroup(lut, parentId);
  // Unlike a group, a sub-group needs a name that the table does not have yet, compared without
  // case.
  if (!parent || LUTGetGroupId(lut, name) != -1) return nullptr;
  if (!TakeGroupId(lut, id)) return nullptr;
  TKVLutGroup_t* node = NewNode(name, id, 1);
  // Placed directly behind the parent, so the latest comes first: adding A and then B gives
  // parent, B, A.
  node->next = parent->next;
  parent->next = node;
  SetModified(lut);
  return node;
}

int LUTAddSubGroupById(TKVLut_t* lut, int parentId, const char* name, int id) {
  TKVLutGroup_t* g = LUTAddSubGroup(lut, parentId, name, id);
  return g ? g->id : -1;
}

TKVLutGroup_t* LUTGetFirstSubGroup(const TKVLut_t* lut, int groupId) {
  TKVLutGroup_t* g = LUTGetGroup(lut, groupId);
  // The sub-groups of a group are the unbroken run of marked nodes after it; the next unmarked
  // node ends them.
  return g && g->next && g->next->subGroup ? g->next : nullptr;
}

int LUTGetFirstSubGroupId(const TKVLut_t* lut, int groupId) {
  TKVLutGroup_t* g = LUTGetFirstSubGroup(lut, groupId);
  return g ? g->id : -1;
}

TKVLutGroup_t* LUTGetNextSubGroup(const TKVLut_t*, const TKVLutGroup_t* subGroup) {
  return subGroup && subGroup->next && subGroup->next->subGroup ? subGroup->next : nullptr;
}

int LUTGetNextSubGroupId(const TKVLut_t* lut, int subGroupId) {
  TKVLutGroup_t* g = LUTGetNextSubGroup(lut, LUTGetGroup(lut, subGroupId));
  return g ? g->id : -1;
}

// ---- entries of a group ----

int LUTAddEntryInGroup(TKVLut_t* lut, TKVLutGroup_t* group, TKVLutEntry_t* entry) {
  // Only the array changes: the entry's own group is left alone, and no check is made whether it
  // is listed already.
  if (!lut || !group || !entry) return 0;
  if (group->entryCount == group->entryCapacity) {
    // Starting from nothing, the capacity goes 10, 24, 43, so adding many entries costs few
    // reallocations.
    const int capacity = static_cast<int>(group->entryCapacity * 1.4 + 10);
    group->entries = static_cast<TKVLutEntry_t**>(
        std::realloc(group->entries, static_cast<size_t>(capacity) * sizeof(TKVLutEntry_t*)));
    group->entryCapacity = capacity;
  }
  group->entries[group->entryCount++] = entry;
  SetModified(lut);
  return 1;
}

int LUTAddEntryInGroupById(TKVLut_t* lut, int groupId, int entryId) {
  TKVLutGroup_t* group = LUTGetGroup(lut, groupId);
  TKVLutEntry_t* entry = LUTGetEntryById(lut, entryId);
  if (!group || !entry) return 0;
  // The first group an entry is put in becomes its own; later ones only list it.
  if (!entry->group) {
    entry->group = group;
    entry->groupId = group->id;
  }
  return LUTAddEntryInGroup(lut, group, entry);
}

int LUTRemoveEntryInGroup(TKVLut_t* lut, TKVLutGroup_t* group, TKVLutEntry_t* entry) {
  if (!lut || !group || !entry) return 0;
  int i = 0;
  while (i < group->entryCount && group->entries[i] != entry) ++i;
  if (i == group->entryCount) return 0;
  // The entries behind move up, which keeps the order of the group. The entry itself is neither
  // freed nor changed.
  std::memmove(group->entries + i, group->entries + i + 1,
               static_cast<size_t>(group->entryCount - i - 1) * sizeof(TKVLutEntry_t*));
  --group->entryCount;
  // Positions after the removed one have shifted, so the cursor no longer fits.
  if (gCursor.set && gCursor.groupId == group->id) gCursor = GroupCursor{};
  if (group->entryCount == 0) {
    std::free(group->entries);
    group->entries = nullptr;
    group->entryCapacity = 0;
    return 1;
  }
  // Memory is given back only when the capacity is above what growing from the present count would
  // give. A capacity of 43 is cut once 23 entries are left (42 < 43) but not at 24 (43).
  if (static_cast<int>(group->entryCount * 1.4 + 10) < group->entryCapacity) {
    group->entries = static_cast<TKVLutEntry_t**>(
        std::realloc(group->entries, static_cast<size_t>(group->entryCount) * sizeof(TKVLutEntry_t*)));
    group->entryCapacity = group->entryCount;
  }
  SetModified(lut);
  return 1;
}

TKVLutEntry_t* LUTGetFirstEntryInGroup(const TKVLut_t* lut, int groupId) {
  TKVLutGroup_t* g = LUTGetGroup(lut, groupId);
  if (!g || g->entryCount == 0) {
    gCursor = GroupCursor{};
    return nullptr;
  }
  // Starts the walk; the position saves LUTGetNextEntryInGroup a search.
  gCursor = GroupCursor{true, groupId, 0};
  return g->entries[0];
}

TKVLutEntry_t* LUTGetNextEntryInGroup(const TKVLut_t* lut, int groupId, const TKVLutEntry_t* entry) {
  TKVLutGroup_t* g = entry ? LUTGetGroup(lut, groupId) : nullptr;
  if (!g) {
    gCursor = GroupCursor{};
    return nullptr;
  }
  int at = -1;
  // The cursor counts only if it still stands on the entry passed in. Otherwise, as when two walks
  // are mixed, the entry is searched by its id from the start, so the answer does not depend on
  // the cursor being right.
  if (gCursor.set && gCursor.groupId == groupId && gCursor.position < g->entryCount &&
      g->entries[gCursor.position]->id == entry->id)
    at = gCursor.position;
  for (int i = 0; at < 0 && i < g->entryCount; ++i)
    if (g->entries[i]->id == entry->id) at = i;
  if (at < 0 || at + 1 >= g->entryCount) {
    gCursor = GroupCursor{};
    return nullptr;
  }
  gCursor = GroupCursor{true, groupId, at + 1};
  return g->entries[at + 1];
}

// ---- entries ----

TKVLutEntry_t* LUTAddEntry(TKVLut_t* lut, const char* description, const char* key, int repCode, TKVLutGroup_t* group,
                           int id) {
  // Only the group's pointer and id are noted here; LUTAddEntryInGroup does the listing. The key
  // is copied, so the caller's text need not last.
  if (!lut || !key || id < -1) return nullptr;
  if (id == -1) id = lut->nextEntryId;
  lut->nextEntryId = std::max(lut->nextEntryId, id + 1);
  TKVLutEntry_t* e = static_cast<TKVLutEntry_t*>(std::calloc(1, sizeof(TKVLutEntry_t)));
  e->id = id;
  e->repCode = repCode;
  e->groupId = group ? group->id : -1;
  e->group = group;
  e->description = CopyText(description);
  e->key = _HString(key);
  double range[2];
  // Ranges must be tried first, because "10-20" also begins with a number. "L12" then becomes a
  // number key with low 12, and "Road" a plain text with no flag.
  if (LUTGetKeyRange(key, range)) {
    e->flags = TKV_LUT_RANGE_KEY;
    e->low = range[0];
    e->high = range[1];
    LUTAddEntryInRange(lut, e);
  } else {
    double value;
    if (FirstNumber(key, value)) {
      e->flags = TKV_LUT_NUMBER_KEY;
      e->low = value;
    }
    LUTKeyIndexInsert(lut->keyIndex, e);
    // Kept up only once the index exists; before that, the first look-up by code gathers the
    // entries itself.
    if (lut->repIndex) RepAdd(lut->repIndex, repCode, e->key);
  }
  SetModified(lut);
  return e;
}

int LUTAddEntryById(TKVLut_t* lut, const char* description, const char* key, int repCode, int id) {
  // The entry starts without a group; LUTAddEntryInGroupById can give it one later.
  TKVLutEntry_t* e = LUTAddEntry(lut, description, key, repCode, nullptr, id);
  return e ? e->id : -1;
}

int LUTAddEntryInRange(TKVLut_t* lut, TKVLutEntry_t* entry) {
  if (!lut || !entry) return 0;
  lut->ranges = static_cast<TKVLutEntry_t**>(
      std::realloc(lut->ranges, static_cast<size_t>(lut->rangeCount + 1) * sizeof(TKVLutEntry_t*)));
  lut->ranges[lut->rangeCount++] = entry;
  // topRange is the range with the highest upper bound, the earlier one on a tie. Select lets its
  // upper bound count.
  if (!lut->topRange || entry->high > lut->topRange->high) lut->topRange = entry;
  return 1;
}

int LUTRemoveEntryInRange(TKVLut_t* lut, TKVLutEntry_t* entry) {
  if (!lut || !entry) return 0;
  int i = 0;
  while (i < lut->rangeCount && lut->ranges[i] != entry) ++i;
  if (i == lut->rangeCount) return 0;
  std::memmove(lut->ranges + i, lut->ranges + i + 1,
               static_cast<size_t>(lut->rangeCount - i - 1) * sizeof(TKVLutEntry_t*));
  if (--lut->rangeCount == 0) {
    std::free(lut->ranges);
    lut->ranges = nullptr;
    lut->topRange = nullptr;
    return 1;
  }
  lut->ranges = static_cast<TKVLutEntry_t**>(
      std::realloc(lut->ranges, static_cast<size_t>(lut->rangeCount) * sizeof(TKVLutEntry_t*)));
  // The removed range may have been the top one, so it is chosen again by the same rule. The entry
  // is not freed here.
  lut->topRange = nullptr;
  for (int r = 0; r < lut->rangeCount; ++r)
    if (!lut->topRange || lut->ranges[r]->high > lut->topRange->high) lut->topRange = lut->ranges[r];
  SetModified(lut);
  return 1;
}

int LUTRemoveEntry(TKVLut_t* lut, TKVLutEntry_t* entry) {
  if (!lut || !entry) return 0;
  // The entry is taken out of its group and then out of the ranges or the indexes before it is
  // freed, since these find it by its address and its key.
  if (entry->group) LUTRemoveEntryInGroup(lut, entry->group, entry);
  if (entry->flags & TKV_LUT_RANGE_KEY) {
    LUTRemoveEntryInRange(lut, entry);
  } else {
    if (lut->repIndex) RepRemove(lut->repIndex, entry);
    LUTKeyIndexRemove(lut->keyIndex, entry);
  }
  FreeEntry(entry);
  return 1;
}

namespace {

// A key without a number is looked up as text. Otherwise a range that holds its first number wins,
// then a range with the same bounds, then a number key. With ranges 0-10 and 10-20, "10" gives the
// second; "20" gives it too, but only when topUpperCounts is set.
TKVLutEntry_t* Select(const TKVLut_t* lut, const char* key, bool topUpperCounts) {
  if (!lut || !key || (lut->rangeCount == 0 && (!lut->keyIndex || lut->keyIndex->count == 0))) return nullptr;
  double v;
  if (!FirstNumber(key, v)) return LUTKeyIndexFindText(lut->keyIndex, key);
  TKVLutEntry_t* best = nullptr;
  for (int i = 0; i < lut->rangeCount; ++i) {
    TKVLutEntry_t* r = lut->ranges[i];
    // Where ranges overlap, the one with the highest upper bound is taken: 5 in both 0-10 and
    // 0-100 gives 0-100.
    if (InRange(r, v, topUpperCounts && r == lut->topRange) && (!best || r->high > best->high)) best = r;
  }
  if (best) return best;
  double range[2];
  // Needed for keys whose first number lies outside their own range: "<5" asks with 5, which the
  // half-open range up to 5 does not hold, so it is found here by its bounds.
  if (LUTGetKeyRange(key, range))
    for (int i = 0; i < lut->rangeCount; ++i) {
      TKVLutEntry_t* r = lut->ranges[i];
      if (std::fabs(r->low - range[0]) < 1e-9 && std::fabs(r->high - range[1]) < 1e-9) return r;
    }
  return LUTKeyIndexFindNumber(lut->keyIndex, v);
}

}  // namespace

TKVLutEntry_t* LUTGetEntryByKey(const TKVLut_t* lut, const char* key) { return Select(lut, key, true); }

// Leaves the top range's upper bound out, so with 10-20 as the top range a new key "20" does not
// count as covered by it.
TKVLutEntry_t* LUTIsEntryExist(const TKVLut_t* lut, const char* key) { return Select(lut, key, false); }

int LUTGetEntryIdByKey(const TKVLut_t* lut, const char* key) {
  TKVLutEntry_t* e = LUTGetEntryByKey(lut, key);
  return e ? e->id : -1;
}

TKVLutEntry_t* LUTGetEntryById(const TKVLut_t* lut, int id) {
  if (!lut || id == -1) return nullptr;
  for (int i = 0; i < lut->rangeCount; ++i)
    if (lut->ranges[i]->id == id) return lut->ranges[i];
  TKVLutEntry_t* found = nullptr;
  // The walk cannot be stopped early, so the check of found keeps the first match.
  EachIndexed(lut, [&found, id](TKVLutEntry_t* e) {
    if (!found && e->id == id) found = e;
  });
  return found;
}

const char* LUTGetKeyByREPCode(TKVLut_t* lut, int repCode) {
  if (!lut || repCode < 0 || !lut->keyIndex || (lut->rangeCount == 0 && lut->keyIndex->count == 0)) return nullptr;
  // Ranges are searched one by one and come before the index, which does not hold them.
  for (int i = 0; i < lut->rangeCount; ++i)
    if (lut->ranges[i]->repCode == repCode) return lut->ranges[i]->key;
  // Built once from the entries present; from then on LUTAddEntry and LUTRemoveEntry keep it up to
  // date.
  if (!lut->repIndex) {
    lut->repIndex = static_cast<LUTRepIndex_t*>(std::calloc(1, sizeof(LUTRepIndex_t)));
    EachIndexed(lut, [lut](TKVLutEntry_t* e) { RepAdd(lut->repIndex, e->repCode, e->key); });
  }
  for (RepNode* n = lut->repIndex->heads[RepChain(repCode)]; n; n = n->next)
    if (n->code == repCode) return n->key;
  return nullptr;
}

TKVLutEntry_t* LUTGetEntrybyValue(TKVLut_t* lut, double value) {
  if (!lut) return nullptr;
  // The bounds keep the cast within an int. 7.9 is looked up as code 7, and the key found goes
  // back through LUTGetEntryByKey, so a range that holds the key's number is answered before the
  // entry with that code.
  if (value >= 0 && value <= INT32_MAX)
    if (const char* key = LUTGetKeyByREPCode(lut, static_cast<int>(value))) return LUTGetEntryByKey(lut, key);
  // Here both bounds count and the first match in table order wins, unlike in Select.
  for (int i = 0; i < lut->rangeCount; ++i)
    if (lut->ranges[i]->low <= value && value <= lut->ranges[i]->high) return lut->ranges[i];
  return nullptr;
}

// ---- shapes of a layer ----

int LUTSetRepCodeField(GDBLayer_t* layer, const char* fieldName) {
  if (!layer) return 0;
  int index = GDB_FIELD_NONE;
  if (fieldName && strcasecmp(fieldName, GDBGetFieldName(layer, -1)) == 0) {
    index = GDB_FIELD_SHAPE_ID;
  } else if (fieldName) {
    index = GDBGetFieldIndex(layer, fieldName);
    // Fields of this type are refused because LUTGetRepCode and LUTSetRepCode have no case for
    // them.
    if (index < 0 || GDBGetFieldType(layer, index) == GDB_FIELD_COUNTED_INT) index = GDB_FIELD_NONE;
  }
  layer->nREPCodeField = index;
  return index >= GDB_FIELD_SHAPE_ID ? 1 : 0;
}

int LUTGetStyleId(const ARTStyleList_t* list, const char* key) {
  // The answer is the entry's code, not its id; -1 means no list or no entry.
  TKVLutEntry_t* e = list ? LUTGetEntryByKey(list->lut, key) : nullptr;
  return e ? e->repCode : -1;
}

int LUTGetRepCode(const ARTStyleList_t* list, GDBLayer_t* layer, int shapeId) {
  if (!layer) return -1;
  const int field = layer->nREPCodeField;
  // The shape's id is itself the code, and the table is not asked.
  if (field == GDB_FIELD_SHAPE_ID) return shapeId;
  if (field < 0) return -1;
  const GDBField* value = GDBGetFieldValue(layer, shapeId, field);
  if (!value) return -1;
  switch (GDBGetFieldType(layer, field)) {
    case GDB_FIELD_FLOAT:
      // The fraction is cut towards zero to make a whole-number key: 3.9 asks for "3" and -3.9 for
      // "-3".
      return LUTGetStyleId(list, MkName("%d", static_cast<int>(std::trunc(value->f))));
    case GDB_FIELD_DOUBLE:
      return LUTGetStyleId(list, MkName("%d", static_cast<int>(std::trunc(value->d))));
    case GDB_FIELD_STRING:
      return LUTGetStyleId(list, value->s);
    case GDB_FIELD_INTEGER:
      return LUTGetStyleId(list, MkName("%d", value->i));
    default:
      return -1;
  }
}

// Answers the key text itself, not a code, and an empty text instead of null when there is none.
// The text is in a shared buffer, so a caller that keeps it must copy it before the next call.
const char* LUTGetRepCode2(GDBLayer_t* layer, int shapeId) {
  gRepCode2.clear();
  if (!layer) return gRepCode2.c_str();
  const int field = layer->nREPCodeField;
  if (field == GDB_FIELD_SHAPE_ID) return MkName("%d", shapeId);
  if (field < 0) return gRepCode2.c_str();
  const char* text = GDBGetValueString(layer, shapeId, field);
  if (!text) return gRepCode2.c_str();
  // The value may be longer than any fixed buffer: the buffer takes it
  // whole before it is trimmed.
  gRepCode2.assign(text);
  gRepCode2.push_back('\0');
  char* data = &gRepCode2[0];
  char* trimmed = LSCEatWS(data);
  const size_t length = std::strlen(trimmed);
  // The trimmed text may begin further on in the same buffer, so the move has to allow for
  // overlap; it takes the terminator along.
  std::memmove(data, trimmed, length + 1);
  gRepCode2.resize(length);
  return gRepCode2.c_str();
}

void LUTSetRepCode(GDBLayer_t* layer, int shapeId, const char* key) {
  if (!layer || layer->nREPCodeField < 0 || !key) return;
  const int field = layer->nREPCodeField;
  const int type = GDBGetFieldType(layer, field);
  const GDBField* current = GDBGetFieldValue(layer, shapeId, field);
  // Taken as a copy before the field is written, because the report at the end needs the old key
  // beside the new one.
  std::string old;
  GDBField value{};
  switch (type) {
    case GDB_FIELD_FLOAT:
      if (current) old = MkName("%f", static_cast<double>(current->f));
      // A key that does not begin with a number is stored as 0 in a number field.
      value.f = static_cast<float>(std::atof(key));
      break;
    case GDB_FIELD_DOUBLE:
      if (current) old = MkName("%f", current->d);
      value.d = std::atof(key);
      break;
    case GDB_FIELD_STRING:
      if (current && current->s) old = current->s;
      value.s = const_cast<char*>(key);
      break;
    case GDB_FIELD_INTEGER:
      if (current) old = MkName("%d", current->i);
      value.i = std::atoi(key);
      break;
    default:
      // No other kind of field holds a key.
      return;
  }
  // Batch mode is on only around the write, and the caller's mode is back before the layer is told
  // of the old and the new key.
  const int batch = TYRNVectorLayerGetBatchMode(layer);
  TYRNVectorLayerSetBatchMode(layer, 1);
  GDBSetFieldValue(layer, shapeId, field, value);
  TYRNVectorLayerSetBatchMode(layer, batch);
  TYRNVectorLayerShapeRepCodeModified(layer, shapeId, old.c_str(), key);
}
