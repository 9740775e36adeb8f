// Symbol files: the index of symbols built from "GroupId", the shared records and their links, the setting, deleting
// and renumbering of symbols, the upgrade of an old file with a backup, line-width tables and the symbol style list.

#include "base/omxrst/artsymbols.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/paths.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/lscfiles.h"

namespace {

// The type of the text segments searched for a line-width table. Several may exist in one file, so
// the mark in the segment's description picks the right one.
constexpr int kTextSegment = 140;
// The id of a list head. Symbols get ids of 0 and up only, so no real symbol can share it, and it
// sorts before all of them.
constexpr int kHeadId = -2;
// Shape arrays are sized in steps of this many entries when an index is built: 1 to 8 shapes get
// room for 8, and 9 get room for 16.
constexpr int kNodeStep = 8;
const char kLineWidthMark[] = "SDescSeg";

// Field names of the symbol layer.
const char kRepCode[] = "REPCode";
const char kGroupId[] = "GroupId";
const char kTextString[] = "TextString";
const char kLineWidth[] = "LineWidth";
const char kAngle[] = "Angle";
const char kGroupDesc[] = "GroupDesc";
const char kRingStart[] = "RingStart";

// Holds the records of the open symbol files, shared by the style lists that link them. A record
// is found here by path when a file is opened and by layer pointer when a link is used.
std::vector<ARTSymbolDataSet_t*>& Table() {
  // Kept for the life of the process: a style list still linked at exit
  // (the default styles' table links its symbol file) keeps its record.
  static auto* table = new std::vector<ARTSymbolDataSet_t*>;
  return *table;
}

// Null until the list is first built, and null again after it is destroyed at exit, so a null test
// is enough to tell whether it exists.
ARTStyleList_t* gSymbolList = nullptr;

// ---- index nodes ----

ARTSymbolIndex_t* NewNode(int id, int capacity) {
  // The zeroed memory gives the node no shapes and no successor. A list head is made with capacity
  // 0 and so has no shape array at all.
  ARTSymbolIndex_t* node = static_cast<ARTSymbolIndex_t*>(std::calloc(1, sizeof(ARTSymbolIndex_t)));
  node->id = id;
  node->capacity = capacity;
  node->shapes =
      capacity > 0 ? static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(capacity))) : nullptr;
  return node;
}

// Frees one node and does not follow its next pointer, so a node must be unlinked before it comes
// here.
void FreeNode(ARTSymbolIndex_t* node) {
  if (!node) return;
  std::free(node->shapes);
  std::free(node);
}

// ARTFreeLinkedListOfSymbolIndex frees the followers and the head's shapes but leaves the head
// allocated, so the head is freed separately.
void FreeIndex(ARTSymbolIndex_t* head) {
  if (!head) return;
  ARTFreeLinkedListOfSymbolIndex(head);
  std::free(head);
}

// The search starts behind the head, so the head itself is never returned, even for its own id. A
// null head is an empty list.
ARTSymbolIndex_t* FindNode(const ARTSymbolIndex_t* head, int id) {
  for (ARTSymbolIndex_t* n = head ? head->next : nullptr; n; n = n->next)
    if (n->id == id) return n;
  return nullptr;
}

// Puts the node after the last node of a smaller id.
void InsertNode(ARTSymbolIndex_t* head, ARTSymbolIndex_t* node) {
  // Starting at the head removes the special case of a new first node. With symbols 3 and 7, a 5
  // goes behind 3 and a 1 goes directly behind the head. The callers make sure that the id is not
  // in the list yet.
  ARTSymbolIndex_t* at = head;
  while (at->next && at->next->id < node->id) at = at->next;
  node->next = at->next;
  at->next = node;
}

// Takes the node out by its address and does not free it. Deleting a symbol frees the node
// afterwards, while renumbering puts the same node back at its new place. A node that is not in
// the list changes nothing.
void UnlinkNode(ARTSymbolIndex_t* head, const ARTSymbolIndex_t* node) {
  for (ARTSymbolIndex_t* at = head; at && at->next; at = at->next) {
    if (at->next == node) {
      at->next = node->next;
      return;
    }
  }
}

// Replaces the node's shapes with a copy of the given ids. The array grows when it is too small
// but does not shrink, so capacity may stay above count.
void SetNodeShapes(ARTSymbolIndex_t* node, const int32_t* ids, int count) {
  if (node->capacity < count) {
    node->shapes = static_cast<int32_t*>(std::realloc(node->shapes, sizeof(int32_t) * static_cast<size_t>(count)));
    node->capacity = count;
  }
  // An empty symbol may come with a null id array, which must not reach memcpy.
  if (count > 0) std::memcpy(node->shapes, ids, sizeof(int32_t) * static_cast<size_t>(count));
  node->count = count;
}

// Fills the head's list from the layer's "GroupId" values. Sorting the
// (id, shape) pairs once keeps opening a large file linear in its shapes
// rather than in shapes times symbols. Shapes of a negative group (-1 marks
// "no group"; -2 is the head's) belong to no symbol.
void BuildIndex(ARTSymbolIndex_t* head, GDBLayer_t* layer) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int group = GDBGetGroupId(layer, id);
    if (group >= 0) pairs.emplace_back(group, id);
  }
  // A stable sort keeps the shapes of one symbol in the order in which the layer gives them, and
  // that order decides which shape's text is taken first as the name. Shapes 10, 11 and 12 with
  // groups 5, 2 and 5 become the nodes 2 with {11} and 5 with {10, 12}.
  std::stable_sort(
      pairs.begin(), pairs.end(),
      [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first < b.first; });
  // Nodes are appended in sorted order, which gives the ascending ids that InsertNode depends on.
  // The head must have no followers here, since its next pointer is simply overwritten.
  ARTSymbolIndex_t* tail = head;
  for (size_t i = 0; i < pairs.size();) {
    size_t end = i;
    while (end < pairs.size() && pairs[end].first == pairs[i].first) ++end;
    const int count = static_cast<int>(end - i);
    // The capacity is the count rounded up to the next multiple of kNodeStep: 3 shapes give (3 +
    // 7) / 8 * 8 = 8, and 9 give 16.
    ARTSymbolIndex_t* node = NewNode(pairs[i].first, (count + kNodeStep - 1) / kNodeStep * kNodeStep);
    for (size_t k = i; k < end; ++k) node->shapes[node->count++] = pairs[k].second;
    tail->next = node;
    tail = node;
    i = end;
  }
}

// ---- records and links ----

HeapText FullPath(const char* name) { return HeapText(LSCRelativeFilename(nullptr, name)); }

// A nonzero result of the comparison counts as a match here, the opposite of strcmp. A null name
// matches nothing.
bool SameFile(const char* a, const char* b) { return a && b && IMPFilenameCompare(a, b) != 0; }

ARTSymbolDataSet_t* RecordOfName(const char* path) {
  for (ARTSymbolDataSet_t* r : Table())
    if (SameFile(r->fileName, path)) return r;
  return nullptr;
}

// The layer pointer is what ties a link to its record, so both must be changed together whenever a
// file gets a new layer.
ARTSymbolDataSet_t* RecordOfLayer(const GDBLayer_t* layer) {
  for (ARTSymbolDataSet_t* r : Table())
    if (r->layer == layer) return r;
  return nullptr;
}

// An index outside the list gives null, which includes the -1 that IndexOfName returns for an
// unknown file. The "UsingName" functions rely on this and pass that index on untested. The
// pointer goes stale once a link is added or removed.
ARTSymbolLink_t* LinkAt(const ARTStyleList_t* list, int index) {
  if (!list || index < 0 || index >= list->symbolCount) return nullptr;
  return &list->symbols[index];
}

ARTSymbolDataSet_t* RecordAt(const ARTStyleList_t* list, int index) {
  const ARTSymbolLink_t* link = LinkAt(list, index);
  return link ? RecordOfLayer(link->layer) : nullptr;
}

// Returns the position of the file among the list's links, or -1. Each stored name is compared
// with the resolved path and also with the text as given, because ARTModifySymbolInfo stores a new
// name without resolving it.
int IndexOfName(const ARTStyleList_t* list, const char* fileName) {
  if (!list || !fileName) return -1;
  HeapText path = FullPath(fileName);
  for (int i = 0; i < list->symbolCount; ++i)
    if (SameFile(list->symbols[i].fileName, path.get()) || SameFile(list->symbols[i].fileName, fileName)) return i;
  return -1;
}

// The link owns its file name, which RemoveLink frees. The layer and the index are borrowed from
// the shared record and must not be freed through the link.
void AppendLink(ARTStyleList_t* list, const char* path, GDBLayer_t* layer, ARTSymbolIndex_t* index) {
  list->symbols = static_cast<ARTSymbolLink_t*>(
      std::realloc(list->symbols, sizeof(ARTSymbolLink_t) * static_cast<size_t>(list->symbolCount + 1)));
  list->symbols[list->symbolCount++] = ARTSymbolLink_t{_HString(path), layer, index};
}

// Later links move down by one, so an index kept for one of them is no longer right. Removing link
// 1 of 4 moves 4 - 1 - 1 = 2 links. The array keeps its size until the next AppendLink.
void RemoveLink(ARTStyleList_t* list, int index) {
  std::free(list->symbols[index].fileName);
  std::memmove(list->symbols + index, list->symbols + index + 1,
               sizeof(ARTSymbolLink_t) * static_cast<size_t>(list->symbolCount - index - 1));
  --list->symbolCount;
}

// Does not look for duplicates. OpenLink asks IsUser first, so that a list stands once in the
// array and counts once in openCount.
void AddUser(ARTSymbolDataSet_t* r, ARTStyleList_t* list) {
  r->users = static_cast<ARTStyleList_t**>(
      std::realloc(r->users, sizeof(ARTStyleList_t*) * static_cast<size_t>(r->userCount + 1)));
  r->users[r->userCount++] = list;
}

bool IsUser(const ARTSymbolDataSet_t* r, const ARTStyleList_t* list) {
  return std::find(r->users, r->users + r->userCount, list) != r->users + r->userCount;
}

// Closes the gap and keeps the order of the other users. The memory is kept, and the next AddUser
// resizes it.
void RemoveUser(ARTSymbolDataSet_t* r, const ARTStyleList_t* list) {
  ARTStyleList_t** end = std::remove(r->users, r->users + r->userCount, list);
  r->userCount = static_cast<int32_t>(end - r->users);
}

// Closes the data set of a symbol layer, compacting a native file that
// has grown loose first.
void CloseDataSet(GDBLayer_t* layer, bool writable) {
  FILE* fp = layer ? layer->fp : nullptr;
  if (!IMPHandleValid(fp)) {
    Debug("Problem closing Symbol file : might have been already closed\n");
    return;
  }
  // Compacting is trapped apart from closing, so that an error while compacting does not keep the
  // file from being closed.
  IMPTrapHere([&] {
    if (writable && fp2type(fp) == GDB_FORMAT_NATIVE && IDBNeedsCompress(fp)) IDBCompress(fp);
  });
  IMPTrapHere([&] { GDBClose(fp); });
}

// Frees the memory only. The caller closes the data set and takes the record out of the table. The
// links share the index freed here, so no link may use it afterwards.
void FreeRecord(ARTSymbolDataSet_t* r) {
  std::free(r->users);
  FreeIndex(r->index);
  std::free(r->fileName);
  std::free(r);
}

// Drops one list's link, and closes the file itself when no other list uses it. Returns 1 for a
// valid link and 0 for an index outside the list.
int CloseLink(ARTStyleList_t* list, int index) {
  ARTSymbolLink_t* link = LinkAt(list, index);
  if (!link) return 0;
  std::vector<ARTSymbolDataSet_t*>& table = Table();
  auto at = std::find_if(table.begin(), table.end(), [link](ARTSymbolDataSet_t* r) { return r->layer == link->layer; });
  if (at != table.end()) {
    // The pointer is copied because erasing the table entry makes the iterator invalid, while the
    // record is still needed for closing.
    ARTSymbolDataSet_t* r = *at;
    if (r->openCount <= 1) {
      table.erase(at);
      CloseDataSet(r->layer, r->canBeModified != 0);
      FreeRecord(r);
    } else {
      // Other lists still use the file, so it stays open. The count and the user array go down
      // together, just as they went up together in OpenLink.
      --r->openCount;
      RemoveUser(r, list);
    }
  }
  // The link goes even when no record was found for its layer. This comes last because link points
  // into the array that is shifted here.
  RemoveLink(list, index);
  // Swapping with an empty vector gives the table's storage back, which clear() would not do. The
  // vector object itself stays usable for the next file.
  if (table.empty()) std::vector<ARTSymbolDataSet_t*>().swap(table);
  return 1;
}

bool HasField(GDBLayer_t* layer, const char* name) { return GDBGetFieldIndex(layer, name) >= 0; }

// The special-field roles the style layer relies on.
void SetRoles(GDBLayer_t* layer) {
  // These two roles are set without a test because OpenLink refuses a layer that lacks either
  // field. The text and angle fields may be missing in older files, so they are tested first.
  GDBSetRepCodeField(layer, kRepCode);
  GDBSetGroupIdField(layer, kGroupId);
  if (HasField(layer, kTextString)) GDBSetTextField(layer, kTextString);
  if (HasField(layer, kAngle)) GDBSetAngleField(layer, kAngle);
}

// An error raised while opening is trapped and leaves fp null, so the caller sees a failed open as
// a null result and can try another mode.
FILE* OpenQuietly(const char* path, const char* mode) {
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = GDBOpen(path, mode); });
  return fp;
}

// Links the file without upgrading it.
int OpenLink(ARTStyleList_t* list, const char* fileName, const char* mode) {
  if (!list || !fileName || !mode) return 0;
  HeapText path = FullPath(fileName);
  if (!path) return 0;
  // A file that is already open is shared rather than opened again. The mode is not looked at in
  // this case: the record keeps the access rights it got from its first opening.
  if (ARTSymbolDataSet_t* r = RecordOfName(path.get())) {
    // A list that already uses the file gets success without a second count, so repeated opens
    // need just one close.
    if (!IsUser(r, list)) {
      AddUser(r, list);
      if (IndexOfName(list, path.get()) < 0) AppendLink(list, path.get(), r->layer, r->index);
      ++r->openCount;
    }
    return 1;
  }
  // Remembers the mode that really worked. When "r+" fails and "r" succeeds, the file is linked
  // but canBeModified becomes 0, and the functions that change symbols refuse it.
  const char* inForce = mode;
  FILE* fp = OpenQuietly(path.get(), mode);
  if (!fp && strcasecmp(mode, "r+") == 0) fp = OpenQuietly(path.get(), inForce = "r");
  if (!fp) return 0;
  GDBLayer_t* layer = nullptr;
  const int ok = IMPTrapHere([&] {
    // Only the first vector segment is considered. A layer without both key fields is reported out
    // of the trapped block by setting layer back to null.
    int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
    layer = segment > 0 ? GDBGetLayer(fp, segment) : nullptr;
    if (!layer || !HasField(layer, kRepCode) || !HasField(layer, kGroupId)) {
      layer = nullptr;
      return;
    }
    GDBEnsureLayerCaches(layer);
    SetRoles(layer);
    // A negative field number means that the group role did not take hold, and without it no index
    // can be built.
    if (layer->nGroupIdField < 0) layer = nullptr;
  });
  // Handles both a trapped error and an unfit layer. Nothing has been recorded yet, so closing the
  // file is all the undoing needed.
  if (!ok || !layer) {
    IMPTrapHere([&] { GDBClose(fp); });
    return 0;
  }
  ARTSymbolDataSet_t* r = static_cast<ARTSymbolDataSet_t*>(std::calloc(1, sizeof(ARTSymbolDataSet_t)));
  r->fileName = _HString(path.get());
  r->layer = layer;
  r->openCount = 1;
  r->canBeModified = strcasecmp(inForce, "r+") == 0 ? 1 : 0;
  // Whether link 0 already holds symbols is judged before this file's own
  // index exists.
  r->editorAvailable = r->canBeModified || ARTGetFirstSymbolUsingIndex(list, 0) != -1 ? 1 : 0;
  AddUser(r, list);
  r->index = NewNode(kHeadId, 0);
  // If indexing fails, the record is in neither the table nor the list yet, so freeing it and
  // closing the file leaves no trace.
  if (!IMPTrapHere([&] { BuildIndex(r->index, layer); })) {
    FreeRecord(r);
    IMPTrapHere([&] { GDBClose(fp); });
    return 0;
  }
  // The record and the link are published last, after the steps whose failure is handled above.
  Table().push_back(r);
  AppendLink(list, path.get(), layer, r->index);
  return 1;
}

// ---- symbols on a link ----

struct Target {
  // The link supplies the layer to work on. The record supplies the index, the right to modify and
  // the modified mark.
  ARTSymbolLink_t* link = nullptr;
  ARTSymbolDataSet_t* record = nullptr;
  explicit operator bool() const { return link && record; }
};

// Resolves a link number for the symbol functions below. A bad number, or a layer with no record,
// gives a target that tests false.
Target TargetAt(const ARTStyleList_t* list, int index) {
  Target t;
  t.link = LinkAt(list, index);
  t.record = t.link ? RecordOfLayer(t.link->layer) : nullptr;
  return t;
}

// Returns -1 for a missing field and also for one of another type, so that callers read or write
// the string member of a value only where the field really is a string.
int StringField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  return index >= 0 && GDBGetFieldType(layer, index) == GDB_FIELD_STRING ? index : -1;
}

void SetText(GDBLayer_t* layer, int shape, int field, const char* text) {
  GDBField value;
  value.d = 0;
  value.s = const_cast<char*>(text);
  GDBSetFieldValue(layer, shape, field, value);
}

// Takes the shapes out of every other symbol they belong to, dropping
// symbols left empty, as reopening the file would.
void TakeShapesFromOthers(ARTSymbolIndex_t* head, int id, const int32_t* shapeIds, int count) {
  // The loop keeps the predecessor so that a node can be unlinked on the spot. prev stays in place
  // after a removal and moves on otherwise.
  for (ARTSymbolIndex_t* prev = head; prev->next;) {
    ARTSymbolIndex_t* n = prev->next;
    // The symbol being set is passed over, since SetNodeShapes replaces its whole shape array
    // afterwards.
    if (n->id != id) {
      // Keeps the shapes that are not being taken, in their order. A symbol with {10, 11, 12} that
      // loses 11 becomes {10, 12}.
      int32_t* end = std::remove_if(n->shapes, n->shapes + n->count, [&](int32_t s) {
        return std::find(shapeIds, shapeIds + count, s) != shapeIds + count;
      });
      n->count = static_cast<int32_t>(end - n->shapes);
      // This also drops another symbol that was empty before the call, not just one emptied by it.
      if (n->count == 0) {
        prev->next = n->next;
        FreeNode(n);
        continue;
      }
    }
    prev = n;
  }
}

// Creates the symbol or replaces its shapes, and returns 1 on success. A count of 0 is accepted,
// even with a null array. Such a symbol exists in the index only, because no shape carries its id,
// and so it is gone when the file is opened again.
int SetSymbolAt(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count, int index) {
  Target t = TargetAt(list, index);
  if (!t || !t.record->canBeModified || id < 0 || count < 0 || (count > 0 && !shapeIds)) return 0;
  GDBLayer_t* layer = t.link->layer;
  IMPFatalScope cleared;
  // Every shape id is looked up before anything is changed, so one unknown shape makes the call
  // fail with the index and the layer untouched.
  const bool known = IMPTrapValue(false, [&] {
    for (int i = 0; i < count; ++i)
      if (!GDBGetShapeRef(layer, shapeIds[i])) return false;
    return true;
  });
  if (!known) return 0;
  return IMPTrapHere([&] {
    ARTSymbolIndex_t* head = t.record->index;
    // The shapes leave their former symbols before they are given to this one, so that no shape is
    // listed under two ids.
    TakeShapesFromOthers(head, id, shapeIds, count);
    ARTSymbolIndex_t* node = FindNode(head, id);
    if (!node) {
      node = NewNode(id, kNodeStep);
      InsertNode(head, node);
    }
    SetNodeShapes(node, shapeIds, count);
    const int groupDesc = StringField(layer, kGroupDesc);
    for (int i = 0; i < count; ++i) {
      GDBSetGroupId(layer, shapeIds[i], id);
      // Old descriptions are cleared on every shape of the symbol. The name is then written to the
      // first shape alone, so no leftover text can be taken for it.
      if (groupDesc >= 0) SetText(layer, shapeIds[i], groupDesc, "");
    }
    // The name goes into "GroupDesc" where that is a string field, else into "TextString", the
    // older layout's place for it. Without a string field of either name, the symbol is set but
    // its name is not stored.
    const int nameField = groupDesc >= 0 ? groupDesc : StringField(layer, kTextString);
    // With a null name nothing is written here. Where "GroupDesc" exists the symbol is then left
    // nameless, since its descriptions were cleared above.
    if (count > 0 && name && nameField >= 0) SetText(layer, shapeIds[0], nameField, name);
    t.record->modified = 1;
  });
}

// Removes the symbol together with its shapes in the layer. Unlike the setter, it returns 0 for
// success and -1 for a read-only file, a bad link or an unknown id.
int DeleteSymbolAt(ARTStyleList_t* list, int id, int index) {
  Target t = TargetAt(list, index);
  if (!t || !t.record->canBeModified) return -1;
  ARTSymbolIndex_t* node = FindNode(t.record->index, id);
  if (!node) return -1;
  // The node leaves the list first but stays allocated, because its shape ids are still needed for
  // the deletion below.
  UnlinkNode(t.record->index, node);
  IMPTrapHere([&] {
    for (int i = 0; i < node->count; ++i) GDBDeleteShape(t.link->layer, node->shapes[i]);
  });
  FreeNode(node);
  t.record->modified = 1;
  return 0;
}

int ModifySymbolIdAt(ARTStyleList_t* list, int oldId, int newId, int index) {
  Target t = TargetAt(list, index);
  if (!t || !t.record->canBeModified || newId < 0) return -1;
  ARTSymbolIndex_t* node = FindNode(t.record->index, oldId);
  if (!node) return -1;
  // Tested after the lookup, so renumbering a missing symbol to its own id still gives -1.
  if (oldId == newId) return 0;
  // Two nodes of one id would merge at the next open; refuse instead.
  if (FindNode(t.record->index, newId)) return -1;
  // The shapes carry the id in the file, so they change with the node, and
  // the node moves to keep the index in ascending order.
  const bool written = IMPTrapHere([&] {
                         for (int i = 0; i < node->count; ++i) GDBSetGroupId(t.link->layer, node->shapes[i], newId);
                       }) != 0;
  if (!written) {
    // If the new id could not be written to every shape, the old id is put back on all of them.
    // The index has not been touched yet, so it still fits.
    IMPTrapHere([&] {
      for (int i = 0; i < node->count; ++i) GDBSetGroupId(t.link->layer, node->shapes[i], oldId);
    });
    return -1;
  }
  // Only the position and the id change, and the shape array stays with the node. In a list of 2,
  // 5 and 9, renumbering 2 to 7 gives 5, 7 and 9.
  UnlinkNode(t.record->index, node);
  node->id = newId;
  InsertNode(t.record->index, node);
  t.record->modified = 1;
  return 0;
}

// Returns the first non-empty text among the symbol's shapes, or null. The text is the layer's own
// field value and not a copy, so the caller must not free it or keep it across changes to the
// layer.
const char* SymbolNameAt(const ARTStyleList_t* list, int id, int index) {
  Target t = TargetAt(list, index);
  if (!t) return nullptr;
  const ARTSymbolIndex_t* node = FindNode(t.record->index, id);
  if (!node) return nullptr;
  GDBLayer_t* layer = t.link->layer;
  int field = StringField(layer, kGroupDesc);
  // "TextString" is consulted only when the layer has no "GroupDesc" field at all. Where
  // "GroupDesc" exists, an empty description means no name, and ordinary text in "TextString" is
  // not mistaken for one.
  if (field < 0 && !HasField(layer, kGroupDesc)) field = StringField(layer, kTextString);
  if (field < 0) return nullptr;
  IMPFatalScope cleared;
  return IMPTrapValue<const char*>(nullptr, [&]() -> const char* {
    for (int i = 0; i < node->count; ++i) {
      const GDBField* value = GDBGetFieldValue(layer, node->shapes[i], field);
      if (value && value->s && value->s[0]) return value->s;
    }
    return nullptr;
  });
}

// ---- upgrade ----

bool IsCurrent(GDBLayer_t* layer) {
  // These three fields tell the present layout from older ones. WriteUpgradedCopy adds whichever
  // are missing, so an upgraded file passes this test and is not upgraded again.
  return HasField(layer, kGroupDesc) && HasField(layer, kRingStart) && HasField(layer, kAngle);
}

bool Exists(const std::string& path) { return DKCheck(path.c_str()) != 0; }

std::string WithExtension(const std::string& path, const std::string& extension) {
  // A dot counts as the start of an extension only behind the last slash. "/a/sym.dat" becomes
  // "/a/sym.syb", while "/a.b/sym" becomes "/a.b/sym.syb" and the folder name stays whole.
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + "." + extension;
}

// The folder that takes the backup: beside the file, except for the
// installation's own symbol files, whose backup goes to the user's tree.
std::string BackupStem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  // The folder keeps its final slash so that it compares equal to the expanded "etc/" path, which
  // ends in one too.
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const char* etc = IMPMunge("$(ZYQHOME)/etc/");
  const char* home = IMPGetUserHome();
  // When either path is unavailable, the backup simply goes beside the file.
  if (etc && home && SameFile(folder.c_str(), etc)) {
    std::string user = home;
    if (!user.empty() && user.back() != '/') user += '/';
    return user + base;
  }
  return path;
}

// Gives three characters for every n below 1000: 0 is "syb", 7 is "sy7", 42 is "s42" and 137 is
// "137". MakeBackup stops at 1000, where a fourth character would begin.
std::string BackupExtension(int n) {
  char text[16];
  if (n == 0)
    std::snprintf(text, sizeof text, "syb");
  else if (n < 10)
    std::snprintf(text, sizeof text, "sy%d", n);
  else if (n < 100)
    std::snprintf(text, sizeof text, "s%d", n);
  else
    std::snprintf(text, sizeof text, "%d", n);
  return text;
}

// Copies the file under the first free backup name. The copy is made
// under a temporary name and renamed without replacing, so a name taken
// meanwhile is skipped rather than overwritten.
bool MakeBackup(const std::string& path) {
  std::string copy = IMPRelTempNameExt(path.c_str(), "tmp");
  // A failed copy may leave a partial file, so it is deleted before giving up. The original is
  // only read.
  if (!DKCopy(path.c_str(), copy.c_str())) {
    DKDelete(copy.c_str());
    return false;
  }
  const std::string stem = BackupStem(path);
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = WithExtension(stem, BackupExtension(n));
    if (Exists(candidate)) continue;
    IMPWithoutFatal([&] {
      DKRename(copy.c_str(), candidate.c_str());
      return 0;
    });
    // Success is judged by the temporary name being gone, not by a result of the rename. If the
    // copy is still there, the next number is tried.
    if (!Exists(copy)) return true;
  }
  // Reached when none of the 1000 names could be used. The caller then leaves the symbol file as
  // it is.
  DKDelete(copy.c_str());
  return false;
}

// Writes the present layout of the symbol layer into a new native file.
bool WriteUpgradedCopy(GDBLayer_t* layer, const std::string& target) {
  IMPFatalScope cleared;
  // The name came reserved as an empty file; the data set is created in
  // its place, and creation refuses a file that someone made meanwhile.
  DKDelete(target.c_str());
  return IMPTrapValue(false, [&] {
    FILE* out = IMPWithoutFatal([&] { return GDBCreate(GDB_FORMAT_NATIVE, target.c_str(), 512, 512, 0, 1, ""); });
    if (!out) return false;
    // Closes the new file on each return below, the early failures included. It is therefore
    // closed before the caller renames or deletes it.
    struct Closer {
      FILE* fp;
      ~Closer() {
        IMPTrapHere([&] { GDBClose(fp); });
      }
    } closer{out};
    int segment = GDBVectorCopy(layer->fp, GDBLayer2Segment(layer), out, 0, nullptr, nullptr, nullptr);
    GDBLayer_t* copy = segment > 0 ? GDBGetLayer(out, segment) : nullptr;
    if (!copy) return false;
    const int text = GDBGetFieldIndex(copy, kTextString);
    // In the older layout "TextString" holds the symbol names. Renaming the field carries them
    // over into "GroupDesc" without touching a single shape, and a fresh, empty "TextString" is
    // then added in its place.
    if (text >= 0 && !HasField(copy, kGroupDesc)) GDBSetFieldName(copy, text, kGroupDesc);
    if (!HasField(copy, kTextString)) {
      if (GDBAddField(copy, kTextString, GDB_FIELD_STRING, nullptr) < 0) return false;
      GDBSetTextField(copy, kTextString);
    }
    struct Missing {
      const char* name;
      int type;
    };
    // Adds what is still missing. "GroupDesc" is missing here only when there was no "TextString"
    // to rename. A field that cannot be added fails the whole copy, and the caller deletes it.
    for (const Missing& m : {Missing{kRingStart, GDB_FIELD_COUNTED_INT}, Missing{kAngle, GDB_FIELD_DOUBLE},
                             Missing{kGroupDesc, GDB_FIELD_STRING}}) {
      if (!HasField(copy, m.name) && GDBAddField(copy, m.name, m.type, nullptr) < 0) return false;
    }
    GDBSetAngleField(copy, kAngle);
    GDBSync(out);
    return true;
  });
}

// Brings an old file to the present layout. Returns 0 when it is current already or has been
// replaced, and -1 when it stays as it was.
int UpgradeAt(ARTStyleList_t* list, int index) {
  Target t = TargetAt(list, index);
  if (!t) return -1;
  GDBLayer_t* layer = t.link->layer;
  if (IsCurrent(layer)) return 0;
  // A file opened for reading only is never rewritten behind its user.
  if (!t.record->canBeModified) return -1;
  // The path is copied because closing the last link below frees the record that owns it.
  const std::string path = t.record->fileName;
  // The new file is written beside the old one, so that it can take its
  // place in one step and a failure leaves the symbol file untouched.
  const std::string temporary = IMPRelTempNameExt(path.c_str(), "zyq");
  if (!WriteUpgradedCopy(layer, temporary)) {
    DKDelete(temporary.c_str());
    return -1;
  }
  // The users are copied first, since each CloseLink removes one from the record's array and the
  // last one frees the record. Every list has to let go, so that the file is closed before it is
  // replaced.
  std::vector<ARTStyleList_t*> lists(t.record->users, t.record->users + t.record->userCount);
  for (ARTStyleList_t* user : lists) {
    // The same file can stand at a different position in each list, so it is looked up per list.
    int at = IndexOfName(user, path.c_str());
    if (at >= 0) CloseLink(user, at);
  }
  // The order matters: without a backup the replacement is not attempted, and the old file stays
  // in place.
  const bool replaced = MakeBackup(path) && DKReplace(temporary.c_str(), path.c_str());
  if (!replaced) DKDelete(temporary.c_str());
  // The links are restored in either case, to the new file or to the old one. Each is appended at
  // the end of its list, so with three files the one at index 0 comes back at index 2. Layer and
  // index pointers taken before the upgrade are no longer valid.
  for (ARTStyleList_t* user : lists) OpenLink(user, path.c_str(), "r+");
  return replaced ? 0 : -1;
}

// ---- line widths ----

int ReadWidthsAt(const ARTStyleList_t* list, double** widths, int index) {
  if (widths) *widths = nullptr;
  Target t = TargetAt(list, index);
  if (!t || !widths) return 0;
  FILE* fp = t.link->layer->fp;
  std::vector<double> found;
  int segment = 0;
  IMPTrapHere([&] {
    // Takes the first text segment whose description contains the mark, the same mark that
    // WriteWidthsAt puts there.
    for (int s = GDBSegNext(fp, kTextSegment, 0); s > 0; s = GDBSegNext(fp, kTextSegment, s)) {
      // The extra zeroed byte keeps the description terminated for strstr even if all its
      // characters are used.
      char description[GDB_DESCRIPTION_SIZE + 1] = {};
      if (GDBSegDescIO(fp, 0, kTextSegment, s, description) && std::strstr(description, kLineWidthMark)) {
        segment = s;
        break;
      }
    }
    if (segment <= 0) return;
    GDBTextHandle handle = {};
    if (!GDBTextAccess(fp, &handle, "r", segment, nullptr)) return;
    // A line longer than the buffer arrives in pieces; the pieces are
    // joined so that each line is judged whole.
    char buffer[256];
    std::string line;
    bool more = true;
    while (more) {
      more = GDBTextRead(&handle, buffer, sizeof buffer) != 0;
      if (more) line += buffer;
      // A full buffer of 255 characters may be just the first part of a line, so reading goes on
      // before the line is judged. At the end of the text more is false, and what has been
      // collected is judged then.
      if (more && std::strlen(buffer) == sizeof buffer - 1) continue;
      if (!line.empty()) {
        // Words such as "LineWidth" and "End" need no test of their own: atof gives 0 for them,
        // and the range check drops them. A line "0.0300" gives 0.03 and is kept.
        double value = std::atof(line.c_str());
        if (value > 0 && value < 2) found.push_back(value);
      }
      line.clear();
    }
  });
  if (segment <= 0) return 0;
  // One extra entry for the closing -1. A table without usable widths still gives an array,
  // holding just that -1, and its segment number.
  double* out = static_cast<double*>(std::malloc(sizeof(double) * (found.size() + 1)));
  std::copy(found.begin(), found.end(), out);
  out[found.size()] = -1;
  *widths = out;
  return segment;
}

// The widths must end in -1, the form that ReadWidthsAt returns, as no count is passed. Returns
// the segment written, or 0 on failure or for a read-only file.
int WriteWidthsAt(ARTStyleList_t* list, int segment, const double* widths, int index) {
  Target t = TargetAt(list, index);
  if (!t || !widths || !t.record->canBeModified) return 0;
  FILE* fp = t.link->layer->fp;
  int written = 0;
  IMPTrapHere([&] {
    GDBTextHandle handle = {};
    // The segment number returned here is used from now on in place of the requested one, both for
    // the description and for the result.
    int s = GDBTextAccess(fp, &handle, "w", segment, nullptr);
    if (s <= 0) return;
    GDBTextWrite(&handle, kLineWidth);
    // The end mark is found with a small tolerance instead of an exact comparison of doubles.
    for (const double* w = widths; std::fabs(*w + 1) >= 1e-9; ++w) {
      char text[64];
      // Widths are stored with four decimals: 0.03 is written as "0.0300", and anything finer is
      // rounded away.
      std::snprintf(text, sizeof text, "%.4f", *w);
      GDBTextWrite(&handle, text);
    }
    GDBTextWrite(&handle, "End");
    GDBTextWrite(&handle, nullptr);
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    // Without this mark ReadWidthsAt would not recognise the segment as a width table.
    std::snprintf(description, sizeof description, "%s", kLineWidthMark);
    GDBSegDescIO(fp, 1, kTextSegment, s, description);
    // Set only once text and description are written, so an error on the way makes the function
    // return 0.
    written = s;
    t.record->modified = 1;
  });
  return written;
}

// ---- the symbol style list ----

const ARTNameKey_t kSymbolNames[] = {
    {"SymbolRST", "@@SymbolRST"},
    {"Lines", "@@Lines"},
    {"Simple-Line", "@SimpleLine:Simple-Line"},
    {"Thin-Line", "@ThinLine:Thin-Line"},
    {"Thick-Line", "@ThickLine:Thick-Line"},
    {"Symbol-Line", "@SymbolLine:Symbol-Line"},
    {"Polygons", "@@Polygons"},
    {"Polygon", "@@Polygon"},
    {"Texts", "@@Texts"},
    {"Vector-Text", "@PrimPVectorText:Vector - Text"},
};
constexpr int kSymbolNameCount = sizeof kSymbolNames / sizeof kSymbolNames[0];

// Adds a style of one part with at most one numeric parameter. With a null parameter name the part
// is built without arguments and the value is ignored.
void AddSymbolStyle(ARTStyleList_t* list, int id, const char* name, int group, int priority, const char* primitive,
                    const char* parameter, double value) {
  const ARTParamArg_t args[] = {{parameter, ART_TYPE_DOUBLE, ARTValue_t::Double(value)}};
  ARTPart_t* part =
      ARTBuildPart(priority, ARTGetPrimIdByName(primitive), parameter ? 1 : 0, parameter ? args : nullptr);
  // A primitive that yields no part is skipped, so the list is then built without that style.
  if (!part) return;
  // Ownership passes along the chain: the style takes the part, and the list takes the style.
  // Nothing is left to free here.
  ARTAddStyle(list, ARTBuildStyle(name, id, group, 1, &part));
}

void DestroySymbolStyleList() {
  ARTDestroyStyleList(gSymbolList);
  // Cleared so that a later request builds a new list instead of returning the destroyed one.
  gSymbolList = nullptr;
}

}  // namespace

// ---- files and links ----

int ARTOpenSymbolDataSet(ARTStyleList_t* list, const char* fileName, const char* mode) {
  if (!OpenLink(list, fileName, mode)) return 0;
  // The result of the upgrade does not change that the file is linked: an
  // old file that cannot be upgraded is still read.
  UpgradeAt(list, list->symbolCount - 1);
  return 1;
}

int ARTCreateSymbolDataSet(ARTStyleList_t* list, const char* fileName, int format) {
  // A file that any list in the process has open is refused, since creating it anew would pull the
  // data from under those links.
  if (!list || !fileName || ARTSymbolFileAlreadyInUse(fileName)) return 0;
  HeapText path = FullPath(fileName);
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
  IMPFatalScope cleared;
  const bool ok = IMPTrapValue(false, [&] {
    fp = IMPWithoutFatal([&] { return GDBCreate(format, path.get(), 512, 512, 0, 1, ""); });
    layer = fp ? GDBCreateLayer(fp, "Symbol", "Symbol-Layer", nullptr) : nullptr;
    if (!layer) return false;
    if (format == GDB_FORMAT_NATIVE) IDBSetUpdateMode(layer, 1);
    GDBEnsureLayerCaches(layer);
    struct Field {
      const char* name;
      int type;
    };
    // These are all the fields of the present layout, so a file made here passes IsCurrent and
    // needs no upgrade when it is opened later.
    for (const Field& f :
         {Field{kRepCode, GDB_FIELD_INTEGER}, Field{kGroupId, GDB_FIELD_INTEGER}, Field{kTextString, GDB_FIELD_STRING},
          Field{kLineWidth, GDB_FIELD_DOUBLE}, Field{kAngle, GDB_FIELD_DOUBLE}, Field{kGroupDesc, GDB_FIELD_STRING},
          Field{kRingStart, GDB_FIELD_COUNTED_INT}}) {
      if (GDBAddField(layer, f.name, f.type, nullptr) < 0) return false;
    }
    SetRoles(layer);
    return true;
  });
  if (!ok) {
    if (fp) IMPTrapHere([&] { GDBClose(fp); });
    return 0;
  }
  ARTSymbolDataSet_t* r = static_cast<ARTSymbolDataSet_t*>(std::calloc(1, sizeof(ARTSymbolDataSet_t)));
  r->fileName = _HString(path.get());
  r->layer = layer;
  // A head alone is enough. The new layer has no shapes yet, so there is nothing to index.
  r->index = NewNode(kHeadId, 0);
  r->openCount = 1;
  r->canBeModified = 1;
  r->editorAvailable = 1;
  AddUser(r, list);
  Table().push_back(r);
  AppendLink(list, path.get(), layer, r->index);
  return 1;
}

// As with the other short forms below, the call without an index or name works on link 0, the
// first file of the list.
int ARTCloseSymbolDataSet(ARTStyleList_t* list) { return CloseLink(list, 0); }
int ARTCloseSymbolDataSetUsingIndex(ARTStyleList_t* list, int index) { return CloseLink(list, index); }
// A file that is not linked gives index -1, for which CloseLink returns 0 and changes nothing.
int ARTCloseSymbolDataSetUsingName(ARTStyleList_t* list, const char* fileName) {
  return CloseLink(list, IndexOfName(list, fileName));
}

// Looks through the table of the whole process, so it also finds a file that is linked only by
// other lists.
int ARTSymbolFileAlreadyInUse(const char* fileName) {
  if (!fileName) return 0;
  HeapText path = FullPath(fileName);
  return RecordOfName(path.get()) ? 1 : 0;
}

int ARTGetSymbolFileIndex(const ARTStyleList_t* list, const char* fileName) { return IndexOfName(list, fileName); }

// The name belongs to the link and is gone when the link is removed or given a new file.
const char* ARTGetSymbolFileName(const ARTStyleList_t* list, int index) {
  const ARTSymbolLink_t* link = LinkAt(list, index);
  return link ? link->fileName : nullptr;
}

int ARTGetNumberOfSymbolFiles(const ARTStyleList_t* list) { return list ? list->symbolCount : 0; }

ARTSymbolDataSet_t* ARTGetSymbolDataSet(const ARTStyleList_t* list, int index) { return RecordAt(list, index); }

// The right to modify belongs to the shared record, so every list that links the file gets the
// same answer. A bad index counts as not modifiable.
int ARTSymbolFileCanBeModifiedUsingIndex(const ARTStyleList_t* list, int index) {
  const ARTSymbolDataSet_t* r = RecordAt(list, index);
  return r ? r->canBeModified : 0;
}
int ARTSymbolFileCanBeModified(const ARTStyleList_t* list) { return ARTSymbolFileCanBeModifiedUsingIndex(list, 0); }
int ARTSymbolFileCanBeModifiedUsingName(const ARTStyleList_t* list, const char* fileName) {
  return ARTSymbolFileCanBeModifiedUsingIndex(list, IndexOfName(list, fileName));
}

int ARTEditorIsAvailableUsingIndex(const ARTStyleList_t* list, int index) {
  const ARTSymbolDataSet_t* r = RecordAt(list, index);
  return r ? r->editorAvailable : 0;
}
int ARTEditorIsAvailable(const ARTStyleList_t* list) { return ARTEditorIsAvailableUsingIndex(list, 0); }
int ARTEditorIsAvailableUsingName(const ARTStyleList_t* list, const char* fileName) {
  return ARTEditorIsAvailableUsingIndex(list, IndexOfName(list, fileName));
}

// Frees the nodes behind the given one, but only empties the node itself. ARTModifySymbolInfo
// depends on this: the links keep pointing to the same head while its contents are rebuilt.
void ARTFreeLinkedListOfSymbolIndex(ARTSymbolIndex_t* node) {
  if (!node) return;
  for (ARTSymbolIndex_t* n = node->next; n;) {
    // The successor is read before the node is freed.
    ARTSymbolIndex_t* next = n->next;
    FreeNode(n);
    n = next;
  }
  std::free(node->shapes);
  node->shapes = nullptr;
  node->next = nullptr;
  node->id = -1;
  node->count = 0;
  node->capacity = 0;
}

// Copies the given node and all that follow it, so passing a head copies the head too. The copy
// has its own shape arrays and belongs to the caller. A null node gives null.
ARTSymbolIndex_t* ARTCopyLinkedListOfSymbolIndex(const ARTSymbolIndex_t* node) {
  ARTSymbolIndex_t* first = nullptr;
  ARTSymbolIndex_t** tail = &first;
  for (const ARTSymbolIndex_t* n = node; n; n = n->next) {
    // The capacity is cut down to the shapes in use, with at least one entry, so the copy that
    // follows has no need to grow the array.
    ARTSymbolIndex_t* copy = NewNode(n->id, n->count > 0 ? n->count : 1);
    SetNodeShapes(copy, n->shapes, n->count);
    *tail = copy;
    tail = &copy->next;
  }
  return first;
}

void ARTModifySymbolInfo(ARTStyleList_t* list, int index, const char* newFileName, GDBLayer_t* newLayer) {
  ARTSymbolLink_t* link = LinkAt(list, index);
  if (!link || !newFileName || !newLayer) return;
  GDBLayer_t* oldLayer = link->layer;
  // Copied because the loop below frees the link's name, while the old name is still needed to
  // find the parts that refer to it.
  const std::string oldName = link->fileName;
  ARTSymbolDataSet_t* r = RecordOfLayer(oldLayer);
  // From here on the old layer pointer serves only as a value to compare with, to find the record
  // and the links that still carry it.
  if (r) CloseDataSet(oldLayer, r->canBeModified != 0);
  for (ARTSymbolDataSet_t* each : Table()) {
    if (each->layer != oldLayer) continue;
    each->layer = newLayer;
    std::free(each->fileName);
    each->fileName = _HString(newFileName);
    // The head is emptied and refilled, not replaced, since the links of all users share its
    // address.
    ARTFreeLinkedListOfSymbolIndex(each->index);
    // Emptying set the id to -1, so the head's own mark has to be put back.
    each->index->id = kHeadId;
    IMPTrapHere([&] {
      GDBEnsureLayerCaches(newLayer);
      SetRoles(newLayer);
      BuildIndex(each->index, newLayer);
    });
    // Each list that uses the file has its own link with its own copy of the name, so all of them
    // are moved to the new layer.
    for (int u = 0; u < each->userCount; ++u) {
      ARTStyleList_t* user = each->users[u];
      for (int i = 0; i < user->symbolCount; ++i) {
        if (user->symbols[i].layer != oldLayer) continue;
        user->symbols[i].layer = newLayer;
        std::free(user->symbols[i].fileName);
        user->symbols[i].fileName = _HString(newFileName);
      }
    }
  }
  // The parts' symbol references follow the file; parts are shared, so
  // each changed one is replaced through the style.
  const ARTSymbolStruct_t renamed = {0, const_cast<char*>(newFileName)};
  // This uses the one walk of the whole process, so a caller in the middle of such a walk loses
  // its place.
  for (ARTStyle_t* style = ARTGetFirstStyle(list); style; style = ARTGetNextStyle(list)) {
    for (int p = 0; p < style->partCount; ++p) {
      ARTSymbolStruct_t* symbol = nullptr;
      // Parts without a symbol parameter, or whose symbol names no file, are left alone.
      if (ARTGetPartParam(style->parts[p], ART_PARAM_SYMBOLID, &symbol) != 0 || !symbol || !symbol->fileName) continue;
      if (strcasecmp(symbol->fileName, oldName.c_str()) != 0) continue;
      ARTSymbolStruct_t moved = renamed;
      // Only the file name changes, and the symbol id within the file is kept.
      moved.id = symbol->id;
      ARTSetPartParam(style, p, ART_PARAM_SYMBOLID, ART_TYPE_SYMBOL, ARTValue_t::Ptr(&moved));
    }
  }
}

// ---- symbols ----

int ARTSymbolExistUsingIndex(const ARTStyleList_t* list, int id, int index) {
  Target t = TargetAt(list, index);
  return t && FindNode(t.record->index, id) ? 1 : 0;
}
int ARTSymbolExist(const ARTStyleList_t* list, int id) { return ARTSymbolExistUsingIndex(list, id, 0); }
int ARTSymbolExistUsingName(const ARTStyleList_t* list, int id, const char* fileName) {
  return ARTSymbolExistUsingIndex(list, id, IndexOfName(list, fileName));
}

// The index is in ascending order, so the node behind the head is the symbol with the smallest id.
// A list without symbols gives -1.
int ARTGetFirstSymbolUsingIndex(const ARTStyleList_t* list, int index) {
  Target t = TargetAt(list, index);
  return t && t.record->index && t.record->index->next ? t.record->index->next->id : -1;
}
int ARTGetFirstSymbol(const ARTStyleList_t* list) { return ARTGetFirstSymbolUsingIndex(list, 0); }
int ARTGetFirstSymbolUsingName(const ARTStyleList_t* list, const char* fileName) {
  return ARTGetFirstSymbolUsingIndex(list, IndexOfName(list, fileName));
}

// The walk finds its place again by id at each step. The last symbol and an unknown id both give
// -1, so to delete during a walk, fetch the next id before deleting the current one.
int ARTGetNextSymbolUsingIndex(const ARTStyleList_t* list, int id, int index) {
  Target t = TargetAt(list, index);
  const ARTSymbolIndex_t* node = t ? FindNode(t.record->index, id) : nullptr;
  return node && node->next ? node->next->id : -1;
}
int ARTGetNextSymbol(const ARTStyleList_t* list, int id) { return ARTGetNextSymbolUsingIndex(list, id, 0); }
int ARTGetNextSymbolUsingName(const ARTStyleList_t* list, int id, const char* fileName) {
  return ARTGetNextSymbolUsingIndex(list, id, IndexOfName(list, fileName));
}

const char* ARTGetSymbolNameUsingIndex(const ARTStyleList_t* list, int id, int index) {
  return SymbolNameAt(list, id, index);
}
const char* ARTGetSymbolName(const ARTStyleList_t* list, int id) { return SymbolNameAt(list, id, 0); }
const char* ARTGetSymbolNameUsingName(const ARTStyleList_t* list, int id, const char* fileName) {
  return SymbolNameAt(list, id, IndexOfName(list, fileName));
}

// Returns the index's own array, which the caller must not free and which setting or deleting
// symbols can change or release. An empty symbol may give a non-null pointer with a count of 0, so
// go by the count.
const int32_t* ARTGetSymbolUsingIndex(const ARTStyleList_t* list, int id, int* count, int index) {
  Target t = TargetAt(list, index);
  const ARTSymbolIndex_t* node = t ? FindNode(t.record->index, id) : nullptr;
  if (count) *count = node ? node->count : 0;
  return node ? node->shapes : nullptr;
}
const int32_t* ARTGetSymbol(const ARTStyleList_t* list, int id, int* count) {
  return ARTGetSymbolUsingIndex(list, id, count, 0);
}
const int32_t* ARTGetSymbolUsingName(const ARTStyleList_t* list, int id, int* count, const char* fileName) {
  return ARTGetSymbolUsingIndex(list, id, count, IndexOfName(list, fileName));
}

int ARTSetSymbolUsingIndex(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count,
                           int index) {
  return SetSymbolAt(list, id, name, shapeIds, count, index);
}
int ARTSetSymbol(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count) {
  return SetSymbolAt(list, id, name, shapeIds, count, 0);
}
int ARTSetSymbolUsingName(ARTStyleList_t* list, int id, const char* name, const int32_t* shapeIds, int count,
                          const char* fileName) {
  return SetSymbolAt(list, id, name, shapeIds, count, IndexOfName(list, fileName));
}

// This family returns 0 for success and -1 for failure, whereas the ARTSetSymbol family returns 1
// and 0.
int ARTDeleteSymbolUsingIndex(ARTStyleList_t* list, int id, int index) { return DeleteSymbolAt(list, id, index); }
int ARTDeleteSymbol(ARTStyleList_t* list, int id) { return DeleteSymbolAt(list, id, 0); }
int ARTDeleteSymbolUsingName(ARTStyleList_t* list, int id, const char* fileName) {
  return DeleteSymbolAt(list, id, IndexOfName(list, fileName));
}

int ARTModifySymbolIdUsingIndex(ARTStyleList_t* list, int oldId, int newId, int index) {
  return ModifySymbolIdAt(list, oldId, newId, index);
}
int ARTModifySymbolId(ARTStyleList_t* list, int oldId, int newId) { return ModifySymbolIdAt(list, oldId, newId, 0); }
int ARTModifySymbolIdUsingName(ARTStyleList_t* list, int oldId, int newId, const char* fileName) {
  return ModifySymbolIdAt(list, oldId, newId, IndexOfName(list, fileName));
}

int ARTUpgradeSymbolLayerUsingIndex(ARTStyleList_t* list, int index) { return UpgradeAt(list, index); }
int ARTUpgradeSymbolLayer(ARTStyleList_t* list) { return UpgradeAt(list, 0); }
int ARTUpgradeSymbolLayerUsingName(ARTStyleList_t* list, const char* fileName) {
  return UpgradeAt(list, IndexOfName(list, fileName));
}

int ARTReadLineWidthSegmentUsingIndex(const ARTStyleList_t* list, double** widths, int index) {
  return ReadWidthsAt(list, widths, index);
}
int ARTReadLineWidthSegment(const ARTStyleList_t* list, double** widths) { return ReadWidthsAt(list, widths, 0); }
int ARTReadLineWidthSegmentUsingName(const ARTStyleList_t* list, double** widths, const char* fileName) {
  return ReadWidthsAt(list, widths, IndexOfName(list, fileName));
}

int ARTWriteLineWidthSegmentUsingIndex(ARTStyleList_t* list, int segment, const double* widths, int index) {
  return WriteWidthsAt(list, segment, widths, index);
}
int ARTWriteLineWidthSegment(ARTStyleList_t* list, int segment, const double* widths) {
  return WriteWidthsAt(list, segment, widths, 0);
}
int ARTWriteLineWidthSegmentUsingName(ARTStyleList_t* list, int segment, const double* widths, const char* fileName) {
  return WriteWidthsAt(list, segment, widths, IndexOfName(list, fileName));
}

// ---- the symbol style list ----

void ARTBuildSymbolStyleList() {
  // Makes repeated calls harmless, so that the style system's start and ARTGetGlobalSymbolART may
  // both ask for the list.
  if (gSymbolList) return;
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTSetStyleListName(list, "SymbolRST");
  ARTAddNewGroup(list, 0, "Lines");
  ARTAddNewGroup(list, 1, "Polygons");
  ARTAddNewGroup(list, 2, "Texts");
  AddSymbolStyle(list, 1, "Line - Solid", 0, 180, "Line - Solid", "Width", 0.03);
  AddSymbolStyle(list, 3, "Thin-Line", 0, 180, "Line - Solid", "Width", 0.01);
  AddSymbolStyle(list, 4, "Thick-Line", 0, 1, "Line - Solid", "Width", 0.06);
  AddSymbolStyle(list, 5, "Symbol-Line", 0, 1, "Private-Symbol-Line", "Width", 0.06);
  AddSymbolStyle(list, 15, "Polygon", 1, 1, "Polygon - Fill", nullptr, 0);
  AddSymbolStyle(list, 25, "Vector - Text", 2, 1, "Vector - Text", "Size", 0.3);
  // The list starts as unmodified, whatever the insertions above did to the flag.
  ARTStyleListSetModifiedFlag(list, 0);
  gSymbolList = list;
  // Registered after the style system's own shutdown, so it runs first,
  // while the primitives' pools still exist.
  IMPAtExit(DestroySymbolStyleList);
}

ARTStyleList_t* ARTGetGlobalSymbolART() {
  if (!gSymbolList) {
    // Registering the primitives builds the list; a system already
    // started builds it here.
    ARTInitSystem();
    // Does nothing when ARTInitSystem has just built the list.
    ARTBuildSymbolStyleList();
  }
  return gSymbolList;
}

// A text that is not in the table is returned as it came, so the result may be the caller's own
// pointer and must not be freed.
const char* GetInternalSymbolRstName(const char* text) {
  const char* name = ARTNameOfText(kSymbolNames, kSymbolNameCount, text);
  return name ? name : text;
}

// The reverse lookup, from an internal name to its table key. An unknown name is handed back
// unchanged.
const char* GetNLSSymbolRstName(const char* name) {
  const char* key = ARTKeyOfName(kSymbolNames, kSymbolNameCount, name);
  return key ? key : name;
}
