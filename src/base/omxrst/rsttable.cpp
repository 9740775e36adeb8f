// The style table's members: construction from or around a style list, its kind, name, units and state, styles,
// parts and priorities, keys and codes, descriptions and key renaming, and groups, with the events of each change.

#include "base/omxrst/rsttable.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/omxrst/artcolortable.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnregistry.h"

// Implements a style table as a wrapper around a style list and the lookup table kept in it. A
// style lives in both: the list holds it under its code, the lookup table has an entry with its
// key, description and group, and the methods keep the two in step. A typical change checks first,
// copies what the next step may free, changes both sides, sends an event and sets the modified
// flag, which may send one more. The list is either owned and destroyed with the table or borrowed
// from the caller.
int RSTAbstract::mnUniqueIdCounter = 0;

int RSTAbstract::NextUniqueId() { return mnUniqueIdCounter++; }

namespace {

const char kNewTableName[] = "@MAPNewRSTDsc:New RST";

// A heap text that goes with the scope.
struct OwnedText {
  char* text;
  explicit OwnedText(char* t = nullptr) : text(t) {}
  OwnedText(const OwnedText&) = delete;
  OwnedText& operator=(const OwnedText&) = delete;
  ~OwnedText() { std::free(text); }
};

// _HString would turn a missing text into an empty one; null has to stay null here.
char* CopyOrNull(const char* text) { return text ? _HString(text) : nullptr; }

void ReplaceText(char*& field, const char* text) {
  // Copied before the free, because the new text may lie inside the old one.
  char* copy = CopyOrNull(text);
  std::free(field);
  field = copy;
}

bool SameNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

// ---- construction ----

void RSTAbstract::RegisterOnce() {
  static int registered = 0;
  if (registered) return;
  registered = 1;
  GetTYRNRegistry()->RegisterClass(this, "RSTAbstract", "TYRNObject", nullptr);
}

RSTAbstract::RSTAbstract() : TYRNObject(nullptr, "RSTAbstract") {
  RegisterOnce();
  mnUniqueId = mnUniqueIdCounter++;
}

RSTAbstract::RSTAbstract(int isVector, const char* name, int listType) : TYRNObject(nullptr, "RSTAbstract") {
  RegisterOnce();
  mpStyleList = ARTAllocStyleList();
  ARTUseDefaultColorTable(mpStyleList);
  mnUniqueId = mnUniqueIdCounter++;
  mbOwnsStyleList = 1;
  ARTSetListType(mpStyleList, listType);
  // Lists of type 1 and 4 are hidden from the user; IsUserVisible still shows them in debug mode.
  mbUserVisible = listType == 1 || listType == 4 ? 0 : 1;
  if (isVector)
    SetVectorRST();
  else
    SetRasterRST();
  SetName(name);
  SetModifiedFlag(1);
}

RSTAbstract::RSTAbstract(RSTAbstract* other) : TYRNObject(nullptr, "RSTAbstract") {
  RegisterOnce();
  mpStyleList = other && other->mpStyleList ? ARTCopyStyleList(other->mpStyleList) : ARTAllocStyleList();
  mbOwnsStyleList = 1;
  mnUniqueId = mnUniqueIdCounter++;
  SetModifiedFlag(1);
}

// With copy 0 the table works on the caller's own list, which then has to outlive it, and the
// modified flag of that list is cleared. A copy belongs to the table and starts out modified.
RSTAbstract::RSTAbstract(ARTStyleList_t* list, int copy) : TYRNObject(nullptr, "RSTAbstract") {
  RegisterOnce();
  if (list) {
    mpStyleList = copy ? ARTCopyStyleList(list) : list;
    mbOwnsStyleList = copy ? 1 : 0;
    const int type = ARTGetListType(list);
    mbUserVisible = type == 1 || type == 4 ? 0 : 1;
  }
  mnUniqueId = mnUniqueIdCounter++;
  if (list) SetModifiedFlag(copy);
}

RSTAbstract::~RSTAbstract() {
  Debug("<RSTAbstract::~RSTAbstract()>\n");
  // Listeners are not told about the unlinking of a table that is already
  // half gone: the list closes its symbol files itself.
  if (mpStyleList && mbOwnsStyleList) ARTDestroyStyleList(mpStyleList);
  mpStyleList = nullptr;
  mbOwnsStyleList = 0;
  mnUniqueId = -1;
}

void RSTAbstract::DestroyRespond() {
  DestroyREPStyleList();
  TYRNObject::DestroyRespond();
}

// Unlinks the symbol files while the table is still whole, then destroys the list. The null left
// behind keeps the destructor from destroying it a second time. A borrowed list is left alone.
void RSTAbstract::DestroyREPStyleList() {
  if (!mpStyleList || !mbOwnsStyleList) return;
  UnlinkAllSymbolDataSet();
  ARTDestroyStyleList(mpStyleList);
  mpStyleList = nullptr;
  mbOwnsStyleList = 0;
}

void RSTAbstract::ClearREPStyleList() {
  if (!mpStyleList) return;
  // Kind and name live in the list, so both are saved before it goes. A borrowed list stays with
  // its owner, and the table has one of its own from here on.
  const int raster = IsRasterRST();
  OwnedText name(CopyOrNull(mpStyleList->name));
  if (mbOwnsStyleList) ARTDestroyStyleList(mpStyleList);
  mpStyleList = ARTAllocStyleList();
  ReplaceText(mpStyleList->name, name.text);
  mbOwnsStyleList = 1;
  SetModifiedFlag(1);
  if (raster)
    SetRasterRST();
  else
    SetVectorRST();
}

// The lookup table is built from the list on first use and kept there, so even a const call may
// change the list. Null without a list.
TKVLut_t* RSTAbstract::Lut() const {
  if (!mpStyleList) return nullptr;
  if (!mpStyleList->lut) RSTExtractLut(mpStyleList);
  return mpStyleList->lut;
}

TKVLut_t* RSTAbstract::GetLut() const { return Lut(); }

// ---- kind, name, units and state ----

int RSTAbstract::GetRSTType() const { return mpStyleList ? ARTGetListType(mpStyleList) : 0; }
int RSTAbstract::IsVectorRST() const { return ARTIsVectorART(mpStyleList); }
int RSTAbstract::IsRasterRST() const { return ARTIsRasterART(mpStyleList); }
int RSTAbstract::IsClassificationRST() const { return ARTIsCLSART(mpStyleList); }

void RSTAbstract::SetVectorRST() {
  if (!mpStyleList) return;
  ARTSetVectorART(mpStyleList, 1);
  SetModifiedFlag(1);
}

// The classification flag is cleared as well, while SetVectorRST leaves it as it is.
void RSTAbstract::SetRasterRST() {
  if (!mpStyleList) return;
  ARTSetVectorART(mpStyleList, 0);
  ARTSetCLSART(mpStyleList, 0);
  SetModifiedFlag(1);
}

void RSTAbstract::SetClassificationRST() {
  if (!mpStyleList) return;
  ARTSetCLSART(mpStyleList, 1);
  SetModifiedFlag(1);
}

int RSTAbstract::IsUserVisible() const { return mbUserVisible || GetDebugMode() != 0 ? 1 : 0; }
void RSTAbstract::SetUserVisible(int flag) { mbUserVisible = flag; }

const char* RSTAbstract::GetName() const { return mpStyleList ? mpStyleList->name : nullptr; }

void RSTAbstract::SetName(const char* name) {
  if (!mpStyleList) return;
  if (!name) {
    name = kNewTableName;
    DebugOver(1, "%s::SetName() setting new name to default=<%s>\n", GetClassName(), name);
  }
  // Compared without case: renaming roads to Roads changes nothing and sends nothing.
  if (SameNoCase(mpStyleList->name, name)) return;
  DebugOver(1, "%s::SetName() called old name=<%s>, new name=<%s>.\n", GetClassName(),
            mpStyleList->name ? mpStyleList->name : "", name);
  // Set here rather than through the list, so that the table's step to
  // modified is announced below.
  ReplaceText(mpStyleList->name, name);
  SendEvent(new RSTNameChangedEvent());
  SetModifiedFlag(1);
}

REPUnits_t RSTAbstract::GetRstUnit() const { return mpStyleList ? mpStyleList->units : REPUnits_t{0, 0}; }

void RSTAbstract::SetRstUnit(REPUnits_t units) {
  if (!mpStyleList) return;
  mpStyleList->units = units;
  SetModifiedFlag(1);
  SendEvent(new RSTUnitsChangedEvent());
}

int RSTAbstract::PaperGroundConv(double scale) { return mpStyleList ? ARTPaperGroundConv(mpStyleList, scale) : 0; }

int RSTAbstract::IsModified() const { return ARTStyleListGetModifiedFlag(mpStyleList); }
int RSTAbstract::GetModifiedFlag() const { return ARTStyleListGetModifiedFlag(mpStyleList); }

// RSTModifiedEvent goes out only when the flag is being set and the list answers non-zero;
// clearing the flag is silent.
void RSTAbstract::SetModifiedFlag(int flag) {
  if (!mpStyleList) return;
  if (ARTStyleListSetModifiedFlag(mpStyleList, flag) && flag) SendEvent(new RSTModifiedEvent());
}

int RSTAbstract::GetNumREPStyles() const { return mpStyleList ? mpStyleList->styleCount : 0; }

void RSTAbstract::SendRegeneratedEvent() { SendEvent(new RSTRegeneratedEvent()); }

// ---- styles ----

ARTStyle_t* RSTAbstract::GetStyleById(int code) const {
  return code < 0 || !mpStyleList ? nullptr : ARTGetStyleById(mpStyleList, code);
}

ARTStyle_t* RSTAbstract::GetStyleByKey(const char* key) const {
  const int code = GetREPCodeByKey(key);
  return code == -1 ? nullptr : GetStyleById(code);
}

int RSTAbstract::StyleExists(const char* key) const { return GetREPCodeByKey(key) != -1 ? 1 : 0; }

ARTStyle_t* RSTAbstract::GetFirstStyle() const { return mpStyleList ? ARTGetFirstStyle(mpStyleList) : nullptr; }

// The position of the walk is kept in the list, not taken from style, which serves only as an end
// check. So GetFirstStyle must come first, and a second walk inside the first one disturbs it.
ARTStyle_t* RSTAbstract::GetNextStyle(ARTStyle_t* style) const {
  return style && mpStyleList ? ARTGetNextStyle(mpStyleList) : nullptr;
}

// Makes a style without parts that is not yet in the table; the caller hands it to AddStyle or
// destroys it. A negative or taken code is replaced by a new one. An unknown group is refused only
// when the table has no group at all.
ARTStyle_t* RSTAbstract::CreateStyle(int code, const char* name, int groupId) {
  if ((groupId < 0 || !GetGroupById(groupId)) && !GetFirstGroup()) return nullptr;
  if (code < 0 || GetStyleById(code)) code = GetNewREPCodeIdInGroup(groupId);
  if (code < 0) return nullptr;
  return ARTBuildStyle(name, code, groupId, 0, nullptr);
}

ARTStyle_t* RSTAbstract::CreateStyleCopy(const ARTStyle_t* style) const { return ARTCreateStyleCopy(style); }

// Answers the code under which the style was filed, which may differ from the one it came with, or
// -1. On success the list takes the style over.
int RSTAbstract::AddStyle(ARTStyle_t* style, const char* key, int send) {
  if (!style || !mpStyleList) return -1;
  TKVLut_t* lut = Lut();
  // The key and its group are checked before the list takes the style, so
  // that a refusal leaves the list as it was and the style the caller's.
  if (!LUTGetGroup(lut, style->group)) return -1;
  // A missing or taken key is replaced by the first free number from the style's code on: code 5
  // with keys 5 and 6 taken gives key 7.
  OwnedText ownKey(!key || LUTIsEntryExist(lut, key) ? GetNewKey(style->id) : _HString(key));
  if (!ownKey.text) return -1;
  if (GetStyleById(style->id)) style->id = GetNewREPCodeIdInGroup(style->group);
  // Read out now, as the style is the list's once ARTAddStyle has it; name and code are still
  // needed for the lookup entry and the events.
  const int code = style->id;
  const int group = style->group;
  OwnedText name(CopyOrNull(style->name));
  if (ARTAddStyle(mpStyleList, style) != 0) return -1;
  TKVLutGroup_t* lutGroup = LUTGetGroup(lut, group);
  LUTAddEntryInGroup(lut, lutGroup, LUTAddEntry(lut, name.text, ownKey.text, code, lutGroup, -1));
  if (send) {
    SendEvent(new RSTAddREPCodeEvent(code, ownKey.text, 0, -1, nullptr));
    const int parts = GetNumOfParts(GetStyleById(code));
    for (int i = 0; i < parts; ++i) SendEvent(new RSTAddREPCodePartEvent(code, ownKey.text, i, -1, nullptr));
  }
  SetModifiedFlag(1);
  return code;
}

// Unlike AddStyle, this neither replaces a taken key or code nor sends events for the style and
// its parts, so the caller has to know that both are free. ModifyStyle calls it after deleting the
// old style.
int RSTAbstract::AddStyleQuickly(ARTStyle_t* style, const char* key) {
  if (!style || !mpStyleList) return -1;
  TKVLut_t* lut = Lut();
  if (!key || !LUTGetGroup(lut, style->group)) return -1;
  const int code = style->id;
  const int group = style->group;
  OwnedText name(CopyOrNull(style->name));
  if (ARTAddStyle(mpStyleList, style) != 0) return -1;
  TKVLutGroup_t* lutGroup = LUTGetGroup(lut, group);
  LUTAddEntryInGroup(lut, lutGroup, LUTAddEntry(lut, name.text, key, code, lutGroup, -1));
  SetModifiedFlag(1);
  return code;
}

// Each candidate is looked up as a key, so a number that falls into a range entry counts as taken
// too. The caller frees the text.
char* RSTAbstract::GetNewKey(int code) const {
  TKVLut_t* lut = Lut();
  if (!lut) return nullptr;
  for (int n = code;; ++n) {
    const char* text = MkName("%d", n);
    if (!LUTGetEntryByKey(lut, text)) return _HString(text);
  }
}

// Answers 0 after a change, 1 when the styles are equal or the list refuses the new one, and -1
// when there is no such style.
int RSTAbstract::ModifyStyle(ARTStyle_t* style, int send) {
  if (!mpStyleList || !style) return -1;
  ARTStyle_t* old = GetStyleById(style->id);
  if (!old) return -1;
  const int code = style->id;
  const int difference = ARTCompare2Style(old, style);
  if (difference == 0) return 1;
  if (difference == 3) {
    // Deleting the old style removes the entry that holds the key, so the key is copied first and
    // the new style is filed under it again.
    OwnedText key(CopyOrNull(GetKeyByREPCode(code)));
    DeleteStyle(old, nullptr, 1);
    AddStyleQuickly(style, key.text);
  } else if (ARTModifyStyle(mpStyleList, style) != 0) {
    return 1;
  }
  const char* key = GetKeyByREPCode(code);
  if (key && send) SendEvent(new RSTModifiedStyleEvent(code, key, -1, -1, nullptr));
  SetModifiedFlag(1);
  return 0;
}

namespace {

// The entry that files the code under the key: the key may select a wider
// range, which is not the style's own entry.
TKVLutEntry_t* EntryOfCode(TKVLut_t* lut, const char* key, int code) {
  if (!lut || !key) return nullptr;
  TKVLutEntry_t* e = LUTGetEntryByKey(lut, key);
  if (e && e->repCode == code && std::strcmp(e->key, key) == 0) return e;
  // The plain lookup may have found a range entry, so the groups are searched for the exact key
  // with this code. The first hit remains as a fallback, provided its code fits.
  for (TKVLutGroup_t* g = lut->groups; g; g = g->next)
    for (int i = 0; i < g->entryCount; ++i)
      if (g->entries[i]->repCode == code && std::strcmp(g->entries[i]->key, key) == 0) return g->entries[i];
  return e && e->repCode == code ? e : nullptr;
}

}  // namespace

int RSTAbstract::DeleteStyle(int code, int partIndex, int send) {
  ARTStyle_t* style = GetStyleById(code);
  if (!style) return -1;
  ARTPart_t* part = nullptr;
  // A wrong part index ends here; passed on as a null part it would delete the whole style.
  if (partIndex != -1 && !(part = ARTGetPart(style, partIndex))) return -1;
  return DeleteStyle(style, part, send);
}

int RSTAbstract::DeleteStyle(ARTStyle_t* style, ARTPart_t* part, int send) {
  if (!style || !mpStyleList) return -1;
  const int code = style->id;
  TKVLut_t* lut = Lut();
  // Key and entry are found while the style still exists: the events need the key, and the entry
  // is removed at the end.
  OwnedText key(CopyOrNull(GetKeyByREPCode(code)));
  TKVLutEntry_t* entry = EntryOfCode(lut, key.text, code);
  if (part) {
    const int parts = style->partCount;
    RemovePart(style, part, send);
    // Other parts remain, so the style stays and -1 is the answer. Taking away the last part falls
    // through and deletes the style too.
    if (parts > 1) return -1;
  }
  // Counted again: after its last part was removed the style has none, so no second part event
  // goes out.
  const int parts = style->partCount;
  if (ARTDeleteStyleById(mpStyleList, code) != 0) return -1;
  if (send) {
    RSTDeleteREPCodeEvent* deleted = new RSTDeleteREPCodeEvent(code, key.text, -1, -1, nullptr);
    // From the last part to the first, so that each index is still right for a listener that drops
    // parts one by one. The style's own event comes last.
    for (int i = parts - 1; i >= 0; --i) SendEvent(new RSTDeleteREPCodePartEvent(code, key.text, i, -1, nullptr));
    SendEvent(deleted);
  }
  if (entry) LUTRemoveEntry(lut, entry);
  SetModifiedFlag(1);
  return 0;
}

void RSTAbstract::ClearAllStyles(int send, int sendRegenerated) {
  // Starts from the first style each time, since deleting spoils a walk. The break keeps a style
  // that cannot be deleted from looping forever.
  while (ARTStyle_t* style = GetFirstStyle())
    if (DeleteStyle(style->id, -1, send) != 0) break;
  if (sendRegenerated) SendRegeneratedEvent();
}

const char* RSTAbstract::CreateDefaultREPStyle(const char* key, int groupId, int code, int send) {
  if (groupId < 0 || !GetGroupById(groupId)) {
    TKVLutGroup_t* first = GetFirstGroup();
    if (!first) return nullptr;
    groupId = first->id;
  }
  ARTStyle_t* style = CreateStyle(code, key, groupId);
  if (!style) return nullptr;
  const int added = AddStyle(style, key, send);
  if (added < 0) {
    // AddStyle leaves a refused style with its caller, so it is destroyed here.
    ARTDestroyStyle(style);
    return nullptr;
  }
  return GetKeyByREPCode(added);
}

// ---- parts ----

int RSTAbstract::GetNumOfParts(const ARTStyle_t* style) const { return style ? style->partCount : 0; }

ARTPart_t* RSTAbstract::GetStylePart(int code, int index) const { return ARTGetPart(GetStyleById(code), index); }

// On success answers the new number of parts. A null part asks for a default one of the table's
// first primitive.
int RSTAbstract::AddPart(int code, ARTPart_t* part, int send) {
  if (!mpStyleList) return 1;
  ARTStyle_t* style = GetStyleById(code);
  if (!style || !LUTGetGroup(Lut(), style->group)) return -1;
  const char* key = GetKeyByREPCode(code);
  if (!key) return -1;
  int highest = 0;
  for (int i = 0; i < style->partCount; ++i)
    if (style->parts[i]) highest = std::max(highest, style->parts[i]->priority);
  // The new part goes on top: parts with priorities 3 and 7 give 8, and a style without parts
  // gives 1.
  const int priority = highest + 1;
  ARTPart_t* added;
  if (part) {
    // The caller's part may be a pooled one, which must not change: a copy
    // takes the priority. A private record is the caller's and goes; a
    // pooled one (an equal part built again answers the held record) is
    // other styles' and stays, or they would keep a freed part.
    added = ARTCopyPart(part);
    added->priority = priority;
    const ARTPrimitiveDeclr_t* prim = ARTGetPrimitiveById(part->primitive);
    if (!prim || ARTPoolFind(prim->pool, part) != part) ARTDestroyPart(part);
  } else {
    const ARTPrimitiveDeclr_t* first = GetFirstPrim();
    const ARTParamArg_t none[] = {{nullptr, 0, ARTValue_t{}}};
    added = first ? ARTBuildPart(priority, first->id, 0, none) : nullptr;
  }
  if (!added) return -1;
  const int former = style->partCount;
  if (!ARTAddPart(style, added)) return -1;
  if (send) SendEvent(new RSTAddREPCodePartEvent(code, key, former, -1, nullptr));
  SetModifiedFlag(1);
  return style->partCount;
}

int RSTAbstract::AddPart(const char* key, ARTPart_t* part, int send) {
  if (!mpStyleList) return -1;
  return AddPart(GetREPCodeByKey(key), part, send);
}

int RSTAbstract::RemovePart(ARTStyle_t* style, ARTPart_t* part, int send) {
  if (!style || style->partCount == 0) return -1;
  const int index = ARTGetPartIndex(style, part);
  if (index < 0) return -1;
  // Index and priority are read before the removal, after which part may no longer be used.
  const int priority = part->priority;
  if (!ARTRemovePart(style, part)) return -1;
  if (send) {
    SendEvent(new RSTDeleteREPCodePartEvent(style->id, GetKeyByREPCode(style->id), index, priority, nullptr));
    SetModifiedFlag(1);
  }
  return 0;
}

int RSTAbstract::ModifyPart(ARTStyle_t* style, ARTPart_t* part, int index, int send) {
  if (!style || !part || index < 0 || index >= style->partCount) return -1;
  if (!ARTModifyPart(style, part, index)) return -1;
  const char* key = GetKeyByREPCode(style->id);
  if (send && key)
    SendEvent(new RSTModifiedStyleEvent(style->id, key, index, ARTGetPart(style, index)->priority, nullptr));
  return 0;
}

// Answers -1 for an unknown key and 0 for a style without parts. The first part sets the starting
// value, so that priorities below 0 come out right.
int RSTAbstract::GetHighestPriorityByKey(const char* key) const {
  ARTStyle_t* style = key ? GetStyleByKey(key) : nullptr;
  if (!style) return -1;
  int highest = 0;
  for (int i = 0; i < style->partCount; ++i)
    if (style->parts[i]) highest = i == 0 ? style->parts[i]->priority : std::max(highest, style->parts[i]->priority);
  return highest;
}

void RSTAbstract::SetHighestPriorityByKey(const char* key, int priority) {
  ARTStyle_t* style = key && priority >= 0 ? GetStyleByKey(key) : nullptr;
  if (!style) return;
  // Removing and adding parts changes the style's own array, so the walk goes over a copy of it.
  const std::vector<ARTPart_t*> parts(style->parts, style->parts + style->partCount);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    // A part may be pooled and shared with other styles, so a copy takes the new priority. Three
    // parts and a priority of 50 give 50, 51 and 52.
    ARTPart_t* copy = ARTCopyPart(parts[i]);
    copy->priority = priority + static_cast<int>(i);
    ARTRemovePart(style, parts[i]);
    ARTAddPart(style, copy);
  }
}

ARTPrimType RSTAbstract::GetPrimitiveType(ARTPart_t* part) {
  return static_cast<ARTPrimType>(part ? ARTGetPrimType(part->primitive) : 0);
}

ARTPrimType RSTAbstract::GetPrimitiveType(ARTStyle_t* style, int index) {
  if (!style || !Lut()) return static_cast<ARTPrimType>(0);
  if (index != -1) return GetPrimitiveType(ARTGetPart(style, index));
  ARTPart_t* first = ARTGetPart(style, 0);
  if (!first) return static_cast<ARTPrimType>(0);
  if (ARTGetPrimType(first->primitive) == ART_PRIM_RASTER) return ART_PRIM_RASTER;
  // The strongest family wins, in the order polygon, line, point, text: a style of text, line and
  // point parts is a line. A part of another family resets the result to 0, and later parts start
  // afresh.
  int family = 0;
  for (int i = 0; i < style->partCount; ++i) {
    if (!style->parts[i]) return static_cast<ARTPrimType>(0);
    switch (ARTGetPrimType(style->parts[i]->primitive)) {
      case ART_PRIM_POINT:
        if (family == 0 || family == ART_PRIM_TEXT) family = ART_PRIM_POINT;
        break;
      case ART_PRIM_LINE:
        if (family == 0 || family == ART_PRIM_TEXT || family == ART_PRIM_POINT) family = ART_PRIM_LINE;
        break;
      case ART_PRIM_POLYGON:
        if (family != ART_PRIM_POLYGON) family = ART_PRIM_POLYGON;
        break;
      case ART_PRIM_TEXT:
        if (family == 0) family = ART_PRIM_TEXT;
        break;
      default:
        family = 0;
    }
  }
  return static_cast<ARTPrimType>(family);
}

// To go through several parts of a family, pass the index after the last hit as start; a negative
// start counts as 0.
ARTPart_t* RSTAbstract::FindPartByPrimitive(ARTStyle_t* style, int family, int start) {
  if (!style) return nullptr;
  for (int i = std::max(start, 0); i < style->partCount; ++i)
    if (style->parts[i] && ARTGetPrimType(style->parts[i]->primitive) == family) return style->parts[i];
  return nullptr;
}

// With index -1 the whole style is judged: a text part beside a point part makes it a point, not a
// text.
int RSTAbstract::IsText(const char* key, int index) {
  ARTStyle_t* style = GetStyleByKey(key);
  return style && GetPrimitiveType(style, index) == ART_PRIM_TEXT ? 1 : 0;
}

int RSTAbstract::IsText(int code, int index) {
  ARTStyle_t* style = GetStyleById(code);
  return style && GetPrimitiveType(style, index) == ART_PRIM_TEXT ? 1 : 0;
}

int RSTAbstract::IsPoint(const char* key, int index) {
  ARTStyle_t* style = GetStyleByKey(key);
  return style && GetPrimitiveType(style, index) == ART_PRIM_POINT ? 1 : 0;
}

int RSTAbstract::IsPoint(int code, int index) {
  ARTStyle_t* style = GetStyleById(code);
  return style && GetPrimitiveType(style, index) == ART_PRIM_POINT ? 1 : 0;
}

ARTPrimitiveDeclr_t* RSTAbstract::GetFirstPrim() const {
  return IsVectorRST() ? ARTGetFirstVectorPrimitive() : ARTGetFirstRasterPrimitive();
}

ARTPrimitiveDeclr_t* RSTAbstract::GetNextPrim(const ARTPrimitiveDeclr_t* declaration) const {
  return declaration && IsVectorRST() ? ARTGetNextVectorPrimitive(declaration) : ARTGetNextRasterPrimitive(declaration);
}

// ---- keys and codes ----

TKVLutEntry_t* RSTAbstract::GetEntryByKey(const char* key) const {
  return key && mpStyleList ? LUTGetEntryByKey(Lut(), key) : nullptr;
}

int RSTAbstract::EntryExists(const char* key) const {
  return key && mpStyleList && LUTIsEntryExist(Lut(), key) ? 1 : 0;
}

int RSTAbstract::GetREPCodeByKey(const char* key) const {
  TKVLutEntry_t* e = GetEntryByKey(key);
  return e ? e->repCode : -1;
}

const char* RSTAbstract::GetKeyByREPCode(int code) const {
  return mpStyleList ? LUTGetKeyByREPCode(Lut(), code) : nullptr;
}

// Codes are numbered across the whole table, so the group is not used. With 42 as the highest code
// the answer is 43, even if lower codes are free.
int RSTAbstract::GetNewREPCodeIdInGroup(int) const { return mpStyleList ? mpStyleList->highestId + 1 : -1; }

// ---- descriptions and key renaming ----

const char* RSTAbstract::GetDescriptionByKey(const char* key) const {
  TKVLutEntry_t* e = GetEntryByKey(key);
  return e ? e->description : nullptr;
}

const char* RSTAbstract::GetDescriptionById(int code) const { return GetDescriptionByKey(GetKeyByREPCode(code)); }

const char* RSTAbstract::GetREPCodeDescByKey(const char* key) const {
  return LSCIsEmptyString(key) ? nullptr : GetDescriptionByKey(key);
}

namespace {

// The description is held twice, in the lookup entry and as the style's name; both must change
// together.
void Describe(TKVLutEntry_t* entry, ARTStyle_t* style, const char* description) {
  ReplaceText(entry->description, description);
  ReplaceText(style->name, description);
}

}  // namespace

int RSTAbstract::ChangeREPCodeDesc(int code, const char* description) {
  const char* key = GetKeyByREPCode(code);
  TKVLutEntry_t* entry = EntryOfCode(Lut(), key, code);
  ARTStyle_t* style = GetStyleById(code);
  if (!description || !entry || !style) return 0;
  OwnedText keyCopy(_HString(key));
  Describe(entry, style, description);
  SendEvent(new RSTModifiedREPCodeDescEvent(keyCopy.text, keyCopy.text, description, nullptr));
  SetModifiedFlag(1);
  return 1;
}

int RSTAbstract::ChangeREPCodeDesc(const char* key, ARTStyle_t* style, const char* description) {
  TKVLutEntry_t* entry = GetEntryByKey(key);
  if (!description || !entry || !style) return 0;
  // Unlike in the variant by code, an equal text, case aside, changes nothing and sends no event.
  if (SameNoCase(entry->description, description)) return 0;
  Describe(entry, style, description);
  SendEvent(new RSTModifiedREPCodeDescEvent(key, key, description, nullptr));
  SetModifiedFlag(1);
  return 1;
}

int RSTAbstract::ModifyKey(const char* oldKey, const char* newKey) {
  TKVLut_t* lut = Lut();
  if (!lut) return 0;
  TKVLutEntry_t* oldEntry = oldKey ? LUTGetEntryByKey(lut, oldKey) : nullptr;
  TKVLutEntry_t* newEntry = newKey ? LUTGetEntryByKey(lut, newKey) : nullptr;
  // The new key may just fall into the range of another entry; only an entry with that very key
  // stands in the way.
  if (newEntry && !SameNoCase(newEntry->key, newKey)) newEntry = nullptr;
  if (oldEntry == newEntry) return 1;
  if (!oldEntry || newEntry || !newKey) return 0;
  ARTStyle_t* style = GetStyleById(oldEntry->repCode);
  if (!style) return 0;
  // oldKey may point into the entry that is removed below, and the event still needs it.
  OwnedText oldCopy(_HString(oldKey));
  OwnedText description(_HString(oldEntry->description ? oldEntry->description : style->name));
  const int code = style->id;
  // A key is not changed in place: the entry is taken out and a new one with the same code and
  // description is filed in the style's group.
  if (!LUTRemoveEntry(lut, oldEntry)) return 0;
  const int id = LUTAddEntryById(lut, description.text, newKey, code, -1);
  if (id < 0 || !LUTAddEntryInGroupById(lut, style->group, id)) return 0;
  SendEvent(new RSTModifiedREPCodeKeyEvent(oldCopy.text, newKey, style->name, nullptr));
  SetModifiedFlag(1);
  return 1;
}

// Answers a heap array of heap lines ended by a null, all of which the caller frees.
char** RSTAbstract::GetListOfREPCodes() const {
  TKVLut_t* lut = Lut();
  if (!lut) return nullptr;
  int count = 0, capacity = 100;
  char** lines = static_cast<char**>(std::calloc(static_cast<size_t>(capacity), sizeof(char*)));
  for (TKVLutGroup_t* g = LUTGetFirstGroup(lut); g; g = LUTGetNextGroup(lut, g))
    for (TKVLutEntry_t* e = LUTGetFirstEntryInGroup(lut, g->id); e; e = LUTGetNextEntryInGroup(lut, g->id, e)) {
      // One slot is kept for the closing null: with 100 slots the array grows before the 100th
      // line is stored.
      if (count + 1 >= capacity) {
        capacity += 100;
        lines = static_cast<char**>(std::realloc(lines, static_cast<size_t>(capacity) * sizeof(char*)));
      }
      lines[count++] = _HString(
          MkName("%-5d  %-5.10s  %-59.80s", g->id, e->key ? e->key : "", e->description ? e->description : ""));
    }
  lines[count] = nullptr;
  return lines;
}

// ---- groups ----

TKVLutGroup_t* RSTAbstract::GetFirstGroup() const { return LUTGetFirstGroup(Lut()); }
TKVLutGroup_t* RSTAbstract::GetNextGroup(const TKVLutGroup_t* group) const { return LUTGetNextGroup(Lut(), group); }

// Subgroups are not answered here, though LUTGetGroup finds them.
TKVLutGroup_t* RSTAbstract::GetGroupById(int groupId) const {
  TKVLutGroup_t* g = LUTGetGroup(Lut(), groupId);
  return g && !g->subGroup ? g : nullptr;
}

const char* RSTAbstract::GetGroupNameById(int groupId) const { return LUTGetGroupDesc(Lut(), groupId); }

ARTGroupStyle_t* RSTAbstract::GetGroupByName(const char* name) const {
  return name ? ARTGetGroupByName(mpStyleList, name) : nullptr;
}

const char* RSTAbstract::GetGroupNameByKey(const char* key) const {
  ARTStyle_t* style = key ? GetStyleByKey(key) : nullptr;
  return style ? LUTGetGroupDesc(Lut(), style->group) : nullptr;
}

TKVLutEntry_t* RSTAbstract::GetFirstEntryByGroup(int groupId) const { return LUTGetFirstEntryInGroup(Lut(), groupId); }

TKVLutEntry_t* RSTAbstract::GetNextEntryByGroup(const TKVLutEntry_t* entry, int groupId) const {
  return LUTGetNextEntryInGroup(Lut(), groupId, entry);
}

int RSTAbstract::CreateGroup(const char* name, int groupId, int send) {
  TKVLut_t* lut = Lut();
  if (!lut || !name) return -1;
  // A negative or taken id becomes -1, which leaves the choice to the lookup table, so callers
  // must use the id that comes back.
  const int id = LUTAddGroupById(lut, name, groupId >= 0 && !LUTGetGroup(lut, groupId) ? groupId : -1);
  if (id < 0) return -1;
  ARTAddNewGroup(mpStyleList, id, LUTGetGroupDesc(lut, id));
  if (send) SendEvent(new RSTAddGroupEvent(id, nullptr, -1, -1, nullptr));
  SetModifiedFlag(1);
  return id;
}

int RSTAbstract::DeleteGroup(int groupId, int send) {
  TKVLut_t* lut = Lut();
  if (!lut || !LUTGetGroup(lut, groupId)) return 0;
  // Each round must take the first entry away, or the loop would not end; that is why an entry
  // still in front after DeleteStyle is removed directly.
  while (TKVLutEntry_t* entry = LUTGetFirstEntryInGroup(lut, groupId)) {
    // An entry whose code has no style would never leave the group by
    // deleting styles: it goes by itself.
    if (!GetStyleById(entry->repCode) || DeleteStyle(entry->repCode, -1, send) != 0 ||
        LUTGetFirstEntryInGroup(lut, groupId) == entry)
      LUTRemoveEntry(lut, entry);
  }
  ARTDeleteGroup(mpStyleList, groupId);
  if (!LUTRemoveGroup(lut, LUTGetGroup(lut, groupId))) return 0;
  if (send) SendEvent(new RSTDeleteGroupEvent(groupId, nullptr, -1, -1, nullptr));
  SetModifiedFlag(1);
  return 1;
}

// -1 clears all groups, and with them their styles. An unknown group deletes nothing, yet the
// regenerated event still goes out if asked for.
void RSTAbstract::ClearRST(int groupId, int send, int sendRegenerated) {
  if (groupId == -1) {
    while (TKVLutGroup_t* first = GetFirstGroup())
      if (!DeleteGroup(first->id, send)) break;
  } else if (GetGroupById(groupId)) {
    DeleteGroup(groupId, send);
  }
  if (sendRegenerated) SendRegeneratedEvent();
}

int RSTAbstract::ChangeGroupId(int oldId, int newId) {
  TKVLut_t* lut = Lut();
  // Groups are not merged: the new id has to be free.
  if (!lut || !LUTGetGroup(lut, oldId) || LUTGetGroup(lut, newId)) return 0;
  for (TKVLutEntry_t* e = LUTGetFirstEntryInGroup(lut, oldId); e; e = LUTGetNextEntryInGroup(lut, oldId, e)) {
    ARTStyle_t* style = GetStyleById(e->repCode);
    if (!style) return 0;
    // The group is changed on a copy, which then takes the old style's place in the list under the
    // same code.
    ARTStyle_t* copy = CreateStyleCopy(style);
    copy->group = newId;
    ARTDeleteStyle(mpStyleList, style);
    ARTAddStyle(mpStyleList, copy);
  }
  // Done only after the walk, which finds its entries by the old id.
  LUTChangeGroupId(lut, oldId, newId);
  if (ARTGroupStyle_t* g = ARTGetGroupById(mpStyleList, oldId)) {
    // The name goes with the deleted group record, so it is copied first.
    OwnedText name(CopyOrNull(g->name));
    ARTDeleteGroup(mpStyleList, oldId);
    ARTAddNewGroup(mpStyleList, newId, name.text);
  }
  SendEvent(new RSTModifiedGroupIdEvent(oldId, newId, nullptr, nullptr));
  SetModifiedFlag(1);
  return 1;
}

int RSTAbstract::ChangeGroupDesc(int groupId, const char* description) {
  TKVLutGroup_t* g = LUTGetGroup(Lut(), groupId);
  if (!description || !g) return 0;
  ReplaceText(g->name, description);
  if (ARTGroupStyle_t* listGroup = ARTGetGroupById(mpStyleList, groupId)) ReplaceText(listGroup->name, description);
  // The id stays the same, so -1 is sent as the new one.
  SendEvent(new RSTModifiedGroupDescEvent(groupId, -1, description, nullptr));
  SetModifiedFlag(1);
  return 1;
}
