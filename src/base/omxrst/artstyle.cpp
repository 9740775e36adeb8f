// Style lists, styles, groups and the process-wide style walks.
#include "base/omxrst/artstyle.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/gdbfrmts/common/stylekeyhash.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/tkvlut.h"

namespace {

// ---- the style table ----

int HashStyle(const void* value, int buckets) {
  // The key is the id alone, so styles that share an id share a bucket. ARTGetStyleById works the
  // bucket out for itself and depends on this.
  const uint32_t code = static_cast<uint32_t>(static_cast<const ARTStyle_t*>(value)->id);
  return ARTHashStyleKey(&code, buckets);
}

// Halves the type until it reaches 1 and takes that row: types 0 and 1 give 1009 buckets, 2 and 3
// give 30011, 4 gives 251, and 32 or more stays at the last row, 31.
int TableSize(int type) {
  static const int kRow[] = {1009, 30011, 251, 127, 31, 31};
  int index = 0;
  for (int t = type; t > 1 && index < 5; t >>= 1) ++index;
  return kRow[index];
}

// The table is made at the first insertion, so the list's name and type at that moment fix its
// name and bucket count. Until then list->styles is null, which readers must allow for.
HashTable_t* TableOf(ARTStyleList_t* list) {
  if (!list->styles) {
    char* name = HSPrintf("RST-%s", list->name ? list->name : "");
    list->styles = HashTableCreate(name, TableSize(list->type), HashStyle, ARTEqualStyle, nullptr, nullptr);
    std::free(name);
  }
  return list->styles;
}

// Every style of a table once, bucket by bucket, newest first in a bucket.
template <typename Visit>
ARTStyle_t* EachStyle(const HashTable_t* table, Visit visit) {
  // The visitor answers true to stop at a style and have it returned, false to go on. The link to
  // the next node is read after the visit, so a visitor must not remove the style it is given.
  if (!table) return nullptr;
  for (int b = 0; b < table->bucketCount; ++b)
    for (const HashTableNode_t* n = table->buckets[b].next; n; n = n->next) {
      ARTStyle_t* style = static_cast<ARTStyle_t*>(n->entry->value);
      if (visit(style)) return style;
    }
  return nullptr;
}

// ---- the saved walks ----

struct Walk {
  // The position of a walk that callers advance one style at a time. A null table means that no
  // walk is under way.
  const ARTStyleList_t* list = nullptr;
  HashTable_t* table = nullptr;
  int bucket = 0;
  HashTableNode_t* next = nullptr;  // the node to look at next
  int group = 0;
};
// One walk over all styles and one over a group, shared by the whole process: starting a walk
// replaces the one of the same kind under way, even if that was on another list.
Walk gWalk, gGroupWalk;

// Leaves the group alone; the group walk sets it after the restart.
void Restart(Walk& w, const ARTStyleList_t* list, HashTable_t* table) {
  w.list = list;
  w.table = table;
  w.bucket = 0;
  w.next = table ? table->buckets[0].next : nullptr;
}

template <typename Keep>
ARTStyle_t* Step(Walk& w, Keep keep) {
  while (w.table) {
    while (!w.next) {
      if (++w.bucket >= w.table->bucketCount) {
        // A finished walk forgets its list and table, so further steps answer null until a new
        // start.
        w = Walk{};
        return nullptr;
      }
      w.next = w.table->buckets[w.bucket].next;
    }
    HashTableNode_t* node = w.next;
    // The walk moves past the node before the style is handed out, so the caller may delete that
    // style and still ask for the next.
    w.next = node->next;
    ARTStyle_t* style = static_cast<ARTStyle_t*>(node->entry->value);
    if (keep(style)) return style;
  }
  return nullptr;
}

// A style's node is about to leave its table: walks waiting at it move on.
void StyleLeaving(const ARTStyle_t* style) {
  // Must run while the node is still in the table, since the successor is read from it. A
  // successor of null makes Step go on with the next bucket.
  for (Walk* w : {&gWalk, &gGroupWalk})
    if (w->next && w->next->entry->value == style) w->next = w->next->next;
}

// Ends the walks on a list about to be destroyed; they would otherwise keep pointers into its
// table.
void ListGoing(const ARTStyleList_t* list) {
  for (Walk* w : {&gWalk, &gGroupWalk})
    if (w->list == list) *w = Walk{};
}

// Drops one reference of the list on the style; the last one removes and
// destroys it. Answers whether the style was held.
bool ReleaseStyle(ARTStyleList_t* list, ARTStyle_t* style) {
  if (!list->styles) return false;
  const int count = ARTPoolCount(list->styles, style);
  if (count <= 0) return false;
  // With a single reference left the release below removes the node, so the walks are moved off it
  // first.
  if (count == 1) StyleLeaving(style);
  int left = 0;
  HashTableReleaseExact(style, list->styles, &left);
  if (left <= 0) ARTDestroyStyle(style);
  // styleCount counts references, not distinct records: it falls here even when the style stays in
  // the table.
  list->styleCount--;
  return true;
}

// Interns the style and answers the record the list holds.
ARTStyle_t* Insert(ARTStyleList_t* list, ARTStyle_t* style) {
  // Takes over the style. When the table already holds an equal one, the new record is destroyed
  // and the held one answered, so callers must go on with the result and not with the pointer they
  // passed.
  ARTStyle_t* held = static_cast<ARTStyle_t*>(HashTableIntern(style, TableOf(list), nullptr)->value);
  if (held != style) ARTDestroyStyle(style);
  if (held->id > list->highestId) list->highestId = held->id;
  // Goes up for a duplicate too, matching the decrement for each released reference in
  // ReleaseStyle.
  list->styleCount++;
  return held;
}

// The record starts with no parts, its own copy of the name and the range 0 to 1.
ARTStyle_t* NewStyle(const char* name, int id, int group) {
  ARTStyle_t* style = static_cast<ARTStyle_t*>(std::calloc(1, sizeof(ARTStyle_t)));
  style->id = id;
  style->name = name ? _HString(name) : nullptr;
  style->group = group;
  style->rangeLow = 0;
  style->rangeHigh = 1;
  return style;
}

void SetModified(ARTStyleList_t* list) { ARTStyleListSetModifiedFlag(list, 1); }

// Ignores case. Two missing names are equal, but a missing name differs from an empty one.
bool SameText(const char* a, const char* b) { return a && b ? strcasecmp(a, b) == 0 : a == b; }

// Tells the parameters whose difference ARTCompare2Style reports as a mere colour change.
bool IsColorParam(int id) {
  const char* name = ARTGetParamNameByIndex(id);
  if (!name) return false;
  for (const char* c : {"Color", "IntColor", "BackColor", "RGBColor"})
    if (std::strcmp(name, c) == 0) return true;
  return false;
}

void FreeGroups(ARTStyleList_t* list) {
  while (ARTGroupStyle_t* g = list->groups) {
    list->groups = g->next;
    std::free(g->name);
    std::free(g);
  }
}

// A copy of each link of src opened in dst.
void ReopenSymbolLinks(ARTStyleList_t* dst, const ARTStyleList_t* src) {
  // The result of opening is not looked at: a link that fails does not stop the others.
  for (int i = 0; i < src->symbolCount; ++i) ARTOpenSymbolDataSet(dst, src->symbols[i].fileName, "r+");
}

}  // namespace

// ---- lists ----

ARTStyleList_t* ARTAllocStyleList() {
  ARTStyleList_t* list = static_cast<ARTStyleList_t*>(std::calloc(1, sizeof(ARTStyleList_t)));
  list->name = _HString(NLSLookup("@DftlARTName:Default Name"));
  // One below the first id, so that highestId + 1 gives 0 for the first style ARTFindOrInsertStyle
  // makes in an empty list.
  list->highestId = -1;
  list->units = REPUnits_t{1, 1};
  list->flags = ART_LIST_VECTOR;
  list->clsValue = -1;
  list->clsValues[0] = -1;
  list->clsValues[1] = 0;
  list->clsValues[2] = -1;
  ARTCreateColorTable(list);
  return list;
}

void ARTDestroyStyleList(ARTStyleList_t* list) {
  if (!list) return;
  // Comes first, while the table the walks point into still exists.
  ListGoing(list);
  if (list->styles) {
    // Every record the table holds goes, whatever its count.
    for (int b = 0; b < list->styles->bucketCount; ++b)
      for (HashTableNode_t* n = list->styles->buckets[b].next; n; n = n->next)
        ARTDestroyStyle(static_cast<ARTStyle_t*>(n->entry->value));
    // The table goes after its styles, because the loop above reaches them through its nodes.
    HashTableDestroy(list->styles);
  }
  std::free(list->clsText);
  // Runs from the last link to the first, since closing removes the link at the index and would
  // shift those behind it.
  for (int i = list->symbolCount - 1; i >= 0; --i) ARTCloseSymbolDataSetUsingIndex(list, i);
  // Frees the names of links that are still counted after the closing, as when closing left them
  // in place.
  for (int i = 0; i < list->symbolCount; ++i) std::free(list->symbols[i].fileName);
  std::free(list->symbols);
  FreeGroups(list);
  ARTDestroyColorTable(list);
  if (list->lut) RSTFreeLut(list);
  std::free(list->name);
  std::free(list);
}

ARTStyleList_t* ARTCopyStyleList(const ARTStyleList_t* list) {
  if (!list) return nullptr;
  ARTStyleList_t* copy = ARTAllocStyleList();
  copy->type = list->type;
  std::free(copy->name);
  copy->name = list->name ? _HString(list->name) : nullptr;
  // The modified bit is left out here and set at the end, whatever the state of the source.
  copy->flags = list->flags & (ART_LIST_VECTOR | ART_LIST_CLS);
  copy->units = list->units;
  // Appending at the tail keeps the groups in the source's order, which ARTAddNewGroup keeps
  // ascending by id.
  ARTGroupStyle_t** tail = &copy->groups;
  for (const ARTGroupStyle_t* g = list->groups; g; g = g->next) {
    ARTGroupStyle_t* n = static_cast<ARTGroupStyle_t*>(std::calloc(1, sizeof(ARTGroupStyle_t)));
    n->id = g->id;
    n->name = g->name ? _HString(g->name) : nullptr;
    *tail = n;
    tail = &n->next;
  }
  // Adds each record once, whatever its reference count in the source, so the copy's styleCount
  // starts as the number of distinct styles. highestId is rebuilt on the way by Insert.
  EachStyle(list->styles, [copy](ARTStyle_t* s) {
    ARTAddStyle(copy, ARTCreateStyleCopy(s));
    return false;
  });
  ReopenSymbolLinks(copy, list);
  for (int i = 0; i < list->colorCount; ++i) ARTAddColor(copy, (*list->colorTable)[i]);
  if (list->lut) copy->lut = LUTCopyLut(list->lut);
  // A list without the flag keeps the defaults that ARTAllocStyleList put into these fields.
  if (list->flags & ART_LIST_CLS) {
    copy->clsValue = list->clsValue;
    copy->clsText = list->clsText ? _HString(list->clsText) : nullptr;
    std::memcpy(copy->clsValues, list->clsValues, sizeof copy->clsValues);
  }
  // Sets the bit directly, so the flag of the copied look-up table stays as it was.
  copy->flags |= ART_LIST_MODIFIED;
  return copy;
}

// What dst already has wins: its name is replaced only when empty, and a style of src is added
// only when dst has none with that id. Groups and colours are not carried over.
void ARTMergeStyleLists(ARTStyleList_t* dst, const ARTStyleList_t* src) {
  if (!dst || !src) return;
  if ((!dst->name || !*dst->name) && src->name && *src->name) {
    std::free(dst->name);
    dst->name = _HString(src->name);
  }
  ReopenSymbolLinks(dst, src);
  EachStyle(src->styles, [dst](ARTStyle_t* s) {
    if (!ARTGetStyleById(dst, s->id)) ARTAddStyle(dst, ARTCreateStyleCopy(s));
    return false;
  });
}

int ARTGetListType(const ARTStyleList_t* list) { return list ? list->type : 0; }

void ARTSetListType(ARTStyleList_t* list, int type) {
  if (!list) return;
  list->type = static_cast<int16_t>(type);
  // Type 2 starts with a fresh colour table, so colours added before the call are lost. The new
  // type is already stored when the table is made.
  if (type == 2) {
    ARTDestroyColorTable(list);
    ARTCreateColorTable(list);
  }
}

const char* ARTGetStyleListName(const ARTStyleList_t* list) { return list ? list->name : nullptr; }

void ARTSetStyleListName(ARTStyleList_t* list, const char* name) {
  if (!list) return;
  // Copied before the old name is freed, so the caller may pass the list's own name.
  char* copy = name ? _HString(name) : nullptr;
  std::free(list->name);
  list->name = copy;
  SetModified(list);
}

// Answers 1 when the joint state changed, and 0 when it was already as asked or the list is null.
int ARTStyleListSetModifiedFlag(ARTStyleList_t* list, int flag) {
  if (!list) return 0;
  const bool on = flag != 0;
  // The state is the list's and its look-up table's together: a list whose
  // table already marks it modified does not turn modified again, and
  // clearing it clears the table too.
  if ((ARTStyleListGetModifiedFlag(list) != 0) == on) return 0;
  if (on)
    list->flags |= ART_LIST_MODIFIED;
  else
    list->flags &= ~ART_LIST_MODIFIED;
  if (list->lut) LUTSetModifiedFlag(list->lut, flag);
  return 1;
}

int ARTStyleListGetModifiedFlag(const ARTStyleList_t* list) {
  if (!list) return 0;
  if (list->flags & ART_LIST_MODIFIED) return 1;
  return list->lut && LUTGetModifiedFlag(list->lut) ? 1 : 0;
}

int ARTIsVectorART(const ARTStyleList_t* list) { return list && (list->flags & ART_LIST_VECTOR) ? 1 : 0; }
int ARTIsCLSART(const ARTStyleList_t* list) { return list && (list->flags & ART_LIST_CLS) ? 1 : 0; }
// Raster is the absence of the vector bit, but a null list counts as neither.
int ARTIsRasterART(const ARTStyleList_t* list) { return list && !(list->flags & ART_LIST_VECTOR) ? 1 : 0; }

ARTStyleList_t* ARTSetVectorART(ARTStyleList_t* list, int on) {
  if (list) list->flags = on ? list->flags | ART_LIST_VECTOR : list->flags & ~ART_LIST_VECTOR;
  return list;
}

ARTStyleList_t* ARTSetCLSART(ARTStyleList_t* list, int on) {
  if (list) list->flags = on ? list->flags | ART_LIST_CLS : list->flags & ~ART_LIST_CLS;
  return list;
}

// ---- styles ----

ARTStyle_t* ARTBuildStyle(const char* name, int id, int group, int count, ARTPart_t* const* parts) {
  // Null entries are skipped, so positions can differ from the array's: A, null, B gives a style
  // with A at 0 and B at 1.
  ARTStyle_t* style = NewStyle(name, id, group);
  for (int i = 0; parts && i < count; ++i)
    if (parts[i]) ARTAddPart(style, parts[i]);
  return style;
}

ARTStyle_t* ARTCreateStyleCopy(const ARTStyle_t* style) {
  if (!style) return nullptr;
  ARTStyle_t* copy = NewStyle(style->name, style->id, style->group);
  copy->rangeLow = style->rangeLow;
  copy->rangeHigh = style->rangeHigh;
  for (int i = 0; i < style->partCount; ++i) {
    ARTPart_t* part = style->parts[i];
    if (!part) continue;
    ARTAddPart(copy, ARTCopyPart(part));
    const OMXColor2_t* color = nullptr;
    // A palette colour has meaning only together with its table, so it is turned into plain RGB;
    // colours in other spaces stay as they are.
    if (ARTGetPartParam(part, ART_PARAM_COLOR, &color) == 0 && color && color->space == OMX_PALETTE) {
      // The copy must not depend on the source list's colour table.
      OMXColor2_t rgb;
      OMXConvertColor(color, &rgb, OMX_RGB);
      rgb.palette = nullptr;
      // Addresses the part just added by the copy's own count; i would be wrong once a null part
      // of the source had been skipped.
      ARTSetPartParam(copy, copy->partCount - 1, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&rgb));
    }
  }
  return copy;
}

// Looks at no list. A style that a list holds has to go through ARTDeleteStyle or
// ARTDeleteStyleById, which keep the table, the count and the saved walks in step.
void ARTDestroyStyle(ARTStyle_t* style) {
  if (!style) return;
  for (int i = 0; i < style->partCount; ++i) ARTDestroyPart(style->parts[i]);
  std::free(style->parts);
  std::free(style->name);
  std::free(style);
}

// The list takes over the style, and 0 is also the answer when an equal one was held and this
// record was destroyed. Do not use the pointer afterwards; look the style up again.
int ARTAddStyle(ARTStyleList_t* list, ARTStyle_t* style) {
  if (!list || !style) return -1;
  Insert(list, style);
  return 0;
}

// A held style loses one reference and lives on while others remain; a style the list does not
// hold is destroyed at once. A null list is therefore a way to destroy a loose style.
int ARTDeleteStyle(ARTStyleList_t* list, ARTStyle_t* style) {
  if (!style) return -1;
  if (!list || !ReleaseStyle(list, style)) ARTDestroyStyle(style);
  return 0;
}

// Drops a single reference, so a style that was added twice is still found after one call.
int ARTDeleteStyleById(ARTStyleList_t* list, int id) {
  ARTStyle_t* style = ARTGetStyleById(list, id);
  if (!style) return -1;
  ReleaseStyle(list, style);
  return 0;
}

// Swaps in the style for the one with the same id. On -1 nothing was replaced and the style still
// belongs to the caller; once it is added, it belongs to the list.
int ARTModifyStyle(ARTStyleList_t* list, ARTStyle_t* style) {
  if (!list || !style) return 0;
  ARTStyle_t* old = ARTGetStyleById(list, style->id);
  if (!old) return -1;
  // A style of the list changed in place is already where it belongs.
  if (old == style) return 0;
  ReleaseStyle(list, old);
  return ARTAddStyle(list, style);
}

ARTStyle_t* ARTGetStyleById(const ARTStyleList_t* list, int id) {
  if (!list || !list->styles) return nullptr;
  const HashTable_t* t = list->styles;
  // Must pick the same bucket as HashStyle. With 1009 buckets id 2020 lies in bucket 2; the
  // unsigned casts keep the index from going negative for an id below 0.
  const int b = static_cast<int>(static_cast<uint32_t>(id) % static_cast<uint32_t>(t->bucketCount));
  for (const HashTableNode_t* n = t->buckets[b].next; n; n = n->next) {
    ARTStyle_t* style = static_cast<ARTStyle_t*>(n->entry->value);
    if (style->id == id) return style;
  }
  return nullptr;
}

ARTStyle_t* ARTGetStyleByName(const ARTStyleList_t* list, const char* name) {
  if (!list || !name) return nullptr;
  // Ignores case, and among several matches answers the first in bucket order, not the one added
  // first.
  return EachStyle(list->styles, [name](ARTStyle_t* s) { return s->name && strcasecmp(s->name, name) == 0; });
}

void ARTSetStyleName(ARTStyleList_t* list, ARTStyle_t* style, const char* name) {
  // The name is changed inside the record, so a style with more than one reference is left
  // untouched. The node can stay where it is, because the bucket depends on the id alone.
  if (!list || !style || ARTPoolCount(list->styles, style) != 1) return;
  char* copy = name ? _HString(name) : nullptr;
  std::free(style->name);
  style->name = copy;
}

int ARTGetNumOfParts(const ARTStyle_t* style) { return style ? style->partCount : 0; }

// Starts the shared walk, in bucket order and not by id. A null list just ends the walk under way,
// and a list with no table yet answers null.
ARTStyle_t* ARTGetFirstStyle(const ARTStyleList_t* list) {
  if (!list) {
    gWalk = Walk{};
    return nullptr;
  }
  Restart(gWalk, list, list->styles);
  return Step(gWalk, [](ARTStyle_t*) { return true; });
}

// The list argument is ignored: the walk goes on in the list given to the last ARTGetFirstStyle.
ARTStyle_t* ARTGetNextStyle(const ARTStyleList_t*) {
  return Step(gWalk, [](ARTStyle_t*) { return true; });
}

ARTStyle_t* ARTGetFirstStyleByGroup(const ARTStyleList_t* list, int group) {
  if (!list) {
    gGroupWalk = Walk{};
    return nullptr;
  }
  Restart(gGroupWalk, list, list->styles);
  gGroupWalk.group = group;
  return Step(gGroupWalk, [group](ARTStyle_t* s) { return s->group == group; });
}

ARTStyle_t* ARTGetNextStyleByGroup(const ARTStyleList_t*, int group) {
  // Asking for another group starts over at the first bucket of the same list. Once the walk has
  // run out there is no table left to restart on, and the answer is null.
  if (group != gGroupWalk.group) {
    Restart(gGroupWalk, gGroupWalk.list, gGroupWalk.table);
    gGroupWalk.group = group;
  }
  return Step(gGroupWalk, [group](ARTStyle_t* s) { return s->group == group; });
}

int ARTGetPartType(const ARTPart_t* part) { return part ? ARTGetPrimType(part->primitive) : 0; }

// Any mode but 1 answers the type of the first part. Mode 1 sums up all parts: polygon outranks
// line, line outranks point, and point outranks text, so text, point, line gives 2. One null part
// makes the whole answer 0.
int ARTGetStyleType(const ARTStyle_t* style, int mode) {
  if (!style || style->partCount == 0) return 0;
  if (mode != 1) return ARTGetPartType(style->parts[0]);
  int result = 0;
  for (int i = 0; i < style->partCount; ++i) {
    if (!style->parts[i]) return 0;
    switch (ARTGetPartType(style->parts[i])) {
      case 1:
        if (result == 0 || result == 4) result = 1;
        break;
      case 2:
        if (result == 0 || result == 1 || result == 4) result = 2;
        break;
      case 3:
        // A raster result is not overridden by a polygon, nor by the cases above; equally, raster
        // counts only when nothing came before it. In a mix of raster and vector parts the first
        // one decides.
        if (result != 3 && result < 5) result = 3;
        break;
      case 4:
        if (result == 0) result = 4;
        break;
      case 5:
        if (result == 0) result = 5;
        break;
      default:
        result = 0;
    }
  }
  return result;
}

// Answers 0 for equal, 3 for different groups, 2 for a difference in the other fields or in
// non-colour values, and 1 when the first differing part shows no value difference beyond colour
// parameters. The group is tested first, so 3 hides any other difference.
int ARTCompare2Style(const ARTStyle_t* a, const ARTStyle_t* b) {
  if (a == b) return 0;
  if (!a || !b) return 2;
  if (a->group != b->group) return 3;
  if (!SameText(a->name, b->name)) return 2;
  if (a->partCount != b->partCount || a->id != b->id || a->rangeLow != b->rangeLow || a->rangeHigh != b->rangeHigh)
    return 2;
  for (int i = 0; i < a->partCount; ++i) {
    const ARTPart_t *p = a->parts[i], *q = b->parts[i];
    // Parts are pooled, so the same pointer means equal content and needs no closer look.
    if (p == q) continue;
    if (!p || !q || p->primitive != q->primitive || p->priority != q->priority) return 2;
    const int n = ARTGetPrimParamCount(p->primitive);
    if (!p->values || !q->values) return n > 0 ? 2 : 1;
    int result = 1;
    for (int v = 0; v < n; ++v) {
      if (p->values[v] == q->values[v]) continue;
      // One side may lack the value; the parameter id is then taken from the side that has it.
      const ARTParameter_t* value = p->values[v] ? p->values[v] : q->values[v];
      if (!IsColorParam(value->id)) result = 2;
    }
    return result;
  }
  return 0;
}

// Answers 1 for a match, the reverse of ARTCompare2Style. Parts are compared by pointer and in
// order; id, name, group and range play no role.
int ARTCompareStyleByParts(const ARTStyle_t* a, const ARTStyle_t* b) {
  if (!a || !b || a->partCount != b->partCount) return 0;
  if (!a->parts || !b->parts) return !a->parts && !b->parts;
  for (int i = 0; i < a->partCount; ++i)
    if (a->parts[i] != b->parts[i]) return 0;
  return 1;
}

namespace {

// The pooled part of the primitive with these values, whatever its
// priority; null when none. The values built for the search are released.
// A built part that was never put into a style: its value references go,
// and its record unless it is the pooled one.
void ReleaseBuiltPart(const ARTPrimitiveDeclr_t* prim, ARTPart_t* built) {
  const int n = built->values ? prim->paramCount : 0;
  // Gives back the references while the record, which holds the array, still exists.
  for (int i = 0; i < n; ++i) ARTReleaseParam(built->values[i]);
  if (ARTPoolCount(prim->pool, built) == 0) ARTFreePartRecord(built);
}

const ARTPart_t* FindPart(const ARTPrimitiveDeclr_t* prim, int count, const ARTParamArg_t* args) {
  // Building a part turns the arguments into pooled values, which is what lets the loop below
  // compare them by pointer.
  ARTPart_t* built = ARTBuildPart(0, prim->id, count, args);
  if (!built) return nullptr;
  const int n = built->values ? prim->paramCount : 0;
  const ARTPart_t* found = nullptr;
  // Searches every bucket, because a part with another priority has to be found as well.
  for (int b = 0; !found && b < prim->pool->bucketCount; ++b)
    for (const HashTableNode_t* node = prim->pool->buckets[b].next; node && !found; node = node->next) {
      const ARTPart_t* held = static_cast<const ARTPart_t*>(node->entry->value);
      // Both parts must have a value array or both must lack one, or the comparison below would
      // read a null array.
      if (held->primitive != built->primitive || !held->values != !built->values) continue;
      bool same = true;
      for (int i = 0; i < n && same; ++i) same = held->values[i] == built->values[i];
      if (same) found = held;
    }
  ReleaseBuiltPart(prim, built);
  return found;
}

}  // namespace

ARTStyle_t* ARTFind(ARTStyleList_t* list, const char* primitiveName, int count, const ARTParamArg_t* args) {
  const ARTPrimitiveDeclr_t* prim = ARTGetPrimitiveByName(primitiveName);
  if (!list || !prim || !prim->pool) return nullptr;
  const ARTPart_t* part = FindPart(prim, count, args);
  if (!part) return nullptr;
  // Only a style made of exactly this one part matches; its id, name and group do not count.
  return EachStyle(list->styles, [part](ARTStyle_t* s) { return s->partCount == 1 && s->parts[0] == part; });
}

ARTStyle_t* ARTFindOrInsertStyle(ARTStyleList_t* list, const char* primitiveName, int count,
                                 const ARTParamArg_t* args) {
  if (ARTStyle_t* found = ARTFind(list, primitiveName, count, args)) return found;
  const ARTPrimitiveDeclr_t* prim = ARTGetPrimitiveByName(primitiveName);
  // ARTFind answers null both for no match and for bad arguments, so these are tested again before
  // anything is built.
  if (!list || !prim) return nullptr;
  ARTPart_t* part = ARTBuildPart(0, prim->id, count, args);
  // The id is one above the highest the list has seen: with highestId 41 the new style gets 42. It
  // goes into group 0.
  ARTStyle_t* style = ARTBuildStyle("ARTFind-Style", list->highestId + 1, 0, 1, &part);
  // An equal style already held is the answer; the new record goes.
  return Insert(list, style);
}

// Takes over the built part: it is released when a style is found and goes into the new style
// otherwise. When null is answered at the first check, the part is left as it was.
ARTStyle_t* ARTFindOrInsertPartStyle(ARTStyleList_t* list, ARTPart_t* built) {
  const ARTPrimitiveDeclr_t* prim = built ? ARTGetPrimitiveById(built->primitive) : nullptr;
  if (!list || !prim || !prim->pool) return nullptr;
  // Parts are pooled, so an equal one-part style holds the very same part.
  const ARTPart_t* pooled = static_cast<const ARTPart_t*>(ARTPoolFind(prim->pool, built));
  if (ARTStyle_t* found =
          pooled
              ? EachStyle(list->styles, [pooled](ARTStyle_t* s) { return s->partCount == 1 && s->parts[0] == pooled; })
              : nullptr) {
    ReleaseBuiltPart(prim, built);
    return found;
  }
  ARTStyle_t* style = ARTBuildStyle("ARTFind-Style", list->highestId + 1, 0, 1, &built);
  return Insert(list, style);
}

// ---- groups ----

ARTGroupStyle_t* ARTGetFirstGroup(const ARTStyleList_t* list) { return list ? list->groups : nullptr; }
ARTGroupStyle_t* ARTGetNextGroup(const ARTGroupStyle_t* group) { return group ? group->next : nullptr; }

ARTGroupStyle_t* ARTGetGroupById(const ARTStyleList_t* list, int id) {
  for (ARTGroupStyle_t* g = ARTGetFirstGroup(list); g; g = g->next)
    if (g->id == id) return g;
  return nullptr;
}

// Case counts here, unlike in ARTGetStyleByName.
ARTGroupStyle_t* ARTGetGroupByName(const ARTStyleList_t* list, const char* name) {
  if (!name) return nullptr;
  for (ARTGroupStyle_t* g = ARTGetFirstGroup(list); g; g = g->next)
    if (g->name && std::strcmp(g->name, name) == 0) return g;
  return nullptr;
}

// Refuses a negative id and one already in use with null. The list stays ascending by id: adding 3
// to 1 and 5 gives 1, 3, 5.
ARTGroupStyle_t* ARTAddNewGroup(ARTStyleList_t* list, int id, const char* name) {
  if (!list || id < 0 || ARTGetGroupById(list, id)) return nullptr;
  // Holds the address of the pointer to change, so insertion at the head, in the middle and at the
  // end is the same step.
  ARTGroupStyle_t** link = &list->groups;
  while (*link && (*link)->id < id) link = &(*link)->next;
  ARTGroupStyle_t* g = static_cast<ARTGroupStyle_t*>(std::calloc(1, sizeof(ARTGroupStyle_t)));
  g->id = id;
  g->name = name ? _HString(name) : nullptr;
  g->next = *link;
  *link = g;
  SetModified(list);
  return g;
}

int ARTDeleteGroup(ARTStyleList_t* list, int id) {
  if (!list || !list->groups) return -1;
  // A group that a style still names is not deleted. The caller gets -1, the same answer as for an
  // unknown id.
  if (EachStyle(list->styles, [id](ARTStyle_t* s) { return s->group == id; })) return -1;
  for (ARTGroupStyle_t** link = &list->groups; *link; link = &(*link)->next) {
    if ((*link)->id != id) continue;
    ARTGroupStyle_t* g = *link;
    *link = g->next;
    std::free(g->name);
    std::free(g);
    SetModified(list);
    return 0;
  }
  return -1;
}
