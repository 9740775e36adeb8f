// The object tree's members: names unique among siblings (indexed for large families), children and parents, class
// tests, links and back links, the destroy protocol, serialization into parse trees, dumps, traces and observers.

#include "base/render/objects/tyrnobject.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/pattern.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

// The key under which two names that IMPSameName matches are one.
std::string FoldedName(const char* text) {
  std::string folded = text ? text : "";
  // The detour through unsigned char matters for bytes above 127: tolower is undefined for
  // negative arguments other than EOF.
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// Grows a link array when full: 0, 3, 7, 12, 19, ...
void ReserveLink(TYRNLinkInfo*& array, int count, int& capacity) {
  if (count < capacity) return;
  int grown = static_cast<int>(capacity * 1.4 + 3);
  // The array may move, hence the reference parameter; pointers obtained from GetLinksRef or
  // GetBackLinksRef go stale. A null array is fine, since realloc then allocates.
  array = static_cast<TYRNLinkInfo*>(std::realloc(array, sizeof(TYRNLinkInfo) * grown));
  capacity = grown;
}

// Later entries shift down so that the order of links, which the n-th lookup counts by, is kept.
// The name is not freed here, because the forward and the back link share one string; BreakLink
// frees it.
void RemoveLinkAt(TYRNLinkInfo*& array, int& count, int& capacity, int index) {
  std::memmove(array + index, array + index + 1, sizeof(TYRNLinkInfo) * (count - index - 1));
  // Capacity has to return to 0 along with the pointer, or ReserveLink would believe there is room
  // in a null array.
  if (--count == 0) {
    std::free(array);
    array = nullptr;
    capacity = 0;
  }
}

// A null name accepts the first link to the object under whatever name; -1 means none.
int FindLink(const TYRNLinkInfo* array, int count, const TYRNObject* object, const char* name) {
  for (int i = 0; i < count; ++i)
    if (array[i].object == object && (!name || IMPSameName(array[i].name, name))) return i;
  return -1;
}

// n counts from 0 among the matching links only: for links named A, B, A, asking for "A" with n =
// 1 gives the third. A null name counts them all. When nothing is found, *flags stays untouched.
const TYRNObject* NthLink(const TYRNLinkInfo* array, int count, const char* name, int n, int* flags) {
  for (int i = 0; i < count; ++i) {
    if (name && !IMPSameName(array[i].name, name)) continue;
    if (n-- > 0) continue;
    if (flags) *flags = array[i].flags;
    return array[i].object;
  }
  return nullptr;
}

// The suffix of a sibling's name when it is the wanted name followed by "_"
// and a number, as "%d" would read it; 0 otherwise. The wanted name is
// compared literally (with case), so no character of it is read as a
// conversion.
long long SuffixOf(const char* sibling, const char* wanted, size_t wantedLength) {
  // The equal prefix guarantees that sibling has at least wantedLength characters, so reading the
  // one after it stays inside the string or hits its terminator.
  if (std::strncmp(sibling, wanted, wantedLength) != 0 || sibling[wantedLength] != '_') return 0;
  const char* p = sibling + wantedLength + 1;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  long long value = 0;
  // Growth stops once the value has passed INT_MAX, so a very long row of digits cannot overflow;
  // the result is then capped at INT_MAX. Text behind the digits is ignored: for "tile",
  // "tile_12b" gives 12.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  // Negative numbers count as no suffix, but only after the digits were read; "tile_-3" gives 0.
  if (negative) return 0;
  return value > INT_MAX ? INT_MAX : value;
}

void DumpLinks(FILE* file, const char* heading, const TYRNLinkInfo* array, int count) {
  if (count == 0) return;
  std::fputs(heading, file);
  for (int i = 0; i < count; ++i)
    std::fprintf(file, "%s:%s/%s,%s", array[i].name, array[i].object->GetClassName(), array[i].object->GetNameRef(),
                 array[i].flags ? "*" : "");
}

}  // namespace

TYRNObject::TYRNObject(TYRNObject* parent, const char* name) {
  // The name is settled before the object joins its parent, so AddChild meets no clash and indexes
  // the final spelling.
  if (name) {
    SetName(name, parent);
  } else {
    char anon[64];
    std::snprintf(anon, sizeof anon, "Anon_%p", static_cast<void*>(this));
    this->name = _HString(anon);
  }
  GetTYRNRegistry()->RegisterObject(this);
  // Set ahead of AddChild, which otherwise would see a foreign parent and go through ChangeParent.
  this->parent = parent;
  if (parent) parent->AddChild(this);
  DebugOver(2, "<TYRNObject[%s]::TYRNObject>\n", this->name);
}

TYRNObject::~TYRNObject() {
  DebugOver(2, "<TYRNObject[%s]::~TYRNObject>\n", name);
  // Reached with the flag unset when the object was deleted directly and not through Destroy or
  // DestroyNow. The teardown is made up for here, but derived parts are already gone, so only the
  // base version of DestroyRespond can run.
  if (!destroyed) {
    Debug(
        "<TYRNObject::~TYRNObject[%s/%s] - \nin object destructor without having previously having "
        "gone\nthrough DestroyRespond() ... was a direct HDelete done?>\n",
        "TYRNObject", name);
    SendEvent(new WObjectDestroyEvent(this));
    destroyed = 1;
    TYRNObject::DestroyRespond();
  }
  if (TYRNRegistry* registry = TYRNRegistryIfAny()) registry->UnregisterObject(this);
  // Freed last, since the traces and the teardown above still print and use the name.
  std::free(name);
}

// ---- names and tree ----

struct TYRNObject::ChildIndex {
  struct Entry {
    std::string key;   // the folded name, for byName
    std::string name;  // the name as indexed, for suffixes
  };
  // Several children may share a folded name for a while, hence a multimap.
  std::unordered_multimap<std::string, TYRNObject*> byName;
  // Remembers what each child was indexed under, so that it can be taken out without relying on
  // its present name. It also serves HasChild as a membership test.
  std::unordered_map<TYRNObject*, Entry> keyOf;
  // For every start of a child's name that a "_" and a number above 0
  // follow: how many children carry each such number. Making a name unique
  // then reads the highest number of one start instead of every sibling's
  // name, so that adding many children of one name stays linear.
  std::unordered_map<std::string, std::map<long long, int>> suffixes;

  void Add(TYRNObject* child) {
    std::string key = FoldedName(child->name);
    byName.emplace(key, child);
    Entry entry{std::move(key), child->name ? child->name : ""};
    // Must run before the entry is moved into keyOf, as it reads the entry's name.
    ForEachSuffix(entry.name, [this](std::string start, long long number) { ++suffixes[std::move(start)][number]; });
    keyOf.emplace(child, std::move(entry));
  }

  // Calls fn(start, number) for every start of the name that the suffix
  // scan would read a number above 0 after.
  template <class F>
  static void ForEachSuffix(const std::string& name, F&& fn) {
    // A name can hold several starts: "a_2_3" yields ("a", 2) and ("a_2", 3), so it is counted
    // both when "a" and when "a_2" has to be made unique.
    for (size_t at = name.find('_'); at != std::string::npos; at = name.find('_', at + 1)) {
      const long long number = SuffixOf(name.c_str(), name.c_str(), at);
      if (number > 0) fn(name.substr(0, at), number);
    }
  }
};

namespace {

// Below this many children a name is found by reading the siblings' names:
// a tile and its mask, made by the thousand for one window, need no index.
constexpr int kIndexedFrom = 8;

}  // namespace

// Expects the child to be in children already. The call that finds kIndexedFrom children indexes
// all of them, the new one included, and so returns without adding it a second time.
void TYRNObject::IndexChild(TYRNObject* child) {
  if (!childIndex) {
    if (children.GetCount() < kIndexedFrom) return;
    childIndex = std::make_unique<ChildIndex>();
    for (int i = 0; i < children.GetCount(); ++i)
      if (TYRNObject* c = GetChild(i)) childIndex->Add(c);
    return;
  }
  childIndex->Add(child);
}

void TYRNObject::UnindexChild(TYRNObject* child) {
  if (!childIndex) return;
  auto at = childIndex->keyOf.find(child);
  if (at == childIndex->keyOf.end()) return;
  auto range = childIndex->byName.equal_range(at->second.key);
  // Siblings of the same folded name share the range, so the entry is picked by pointer; erasing
  // by key would lose the others too.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == child) {
      childIndex->byName.erase(it);
      break;
    }
  // Replays the pairs that Add counted. Numbers that drop to zero are erased, since
  // UniqueNameAmong takes the last key as the highest number still in use.
  ChildIndex::ForEachSuffix(at->second.name, [this](const std::string& start, long long number) {
    auto numbers = childIndex->suffixes.find(start);
    if (numbers == childIndex->suffixes.end()) return;
    auto count = numbers->second.find(number);
    if (count != numbers->second.end() && --count->second == 0) numbers->second.erase(count);
    if (numbers->second.empty()) childIndex->suffixes.erase(numbers);
  });
  // Comes last: the steps above read the key and name kept in this entry.
  childIndex->keyOf.erase(at);
}

// One above the highest suffix, without filling gaps: beside tile, tile_2 and tile_7 a further
// "tile" becomes "tile_8". A wanted "tile_7" becomes "tile_7_1". The caller frees the result.
char* TYRNObject::UniqueNameAmong(const TYRNObject* siblings, const char* wanted) const {
  long long highest = 0;
  if (siblings->childIndex) {
    auto numbers = siblings->childIndex->suffixes.find(wanted);
    if (numbers != siblings->childIndex->suffixes.end() && !numbers->second.empty())
      highest = numbers->second.rbegin()->first;
  } else {
    const size_t length = std::strlen(wanted);
    for (int i = 0; i < siblings->children.GetCount(); ++i)
      if (const TYRNObject* sibling = siblings->GetChild(i))
        if (sibling->name) highest = std::max(highest, SuffixOf(sibling->name, wanted, length));
  }
  return HSPrintf("%s_%lld", wanted, highest + 1);
}

int TYRNObject::SetName(const char* newName, TYRNObject* newParent) {
  // Renaming within the same parent to a spelling of the current name
  // changes nothing; an object that is not yet among its parent's children
  // (being adopted) still has its name checked against them.
  if (newParent == parent && name && newName && IMPSameName(name, newName) && (!parent || parent->HasChild(this)))
    return 0;
  // The same pointer means no change, whatever the parent. A caller that needs a clash resolved
  // for the present name has to pass a copy, as AddChild does.
  if (newName == name) return 0;
  if (!newName) return 0;
  // Uniqueness is judged among the children of the future parent if one is given, so a name can be
  // settled before the move.
  TYRNObject* scope = newParent ? newParent : parent;
  char* unique = nullptr;
  if (scope) {
    TYRNObject* holder = scope->GetNamedChild(newName);
    if (holder && holder != this) unique = UniqueNameAmong(scope, newName);
  }
  // Copied before the old name is freed, because newName might point into it.
  char* copy = unique ? unique : _HString(newName);
  // The parent that holds this object finds it under its new name.
  TYRNObject* holder = parent && parent->HasChild(this) ? parent : nullptr;
  // Taken out and put back around the change, so that lookups by name and by suffix follow the new
  // spelling.
  if (holder) holder->UnindexChild(this);
  std::free(name);
  name = copy;
  if (holder) holder->IndexChild(this);
  SendEvent(new JNameChangedEvent(nullptr));
  return 1;
}

TYRNObject* TYRNObject::GetChild(int index) const { return static_cast<TYRNObject*>(children[index]); }

int TYRNObject::HasChild(TYRNObject* child) const {
  if (!child) return 0;
  if (!childIndex) return children.GetIndex(child) >= 0;
  return childIndex->keyOf.count(child) ? 1 : 0;
}

TYRNObject* TYRNObject::GetNamedChild(const char* childName) const {
  if (!childName) return nullptr;
  if (childIndex) {
    auto range = childIndex->byName.equal_range(FoldedName(childName));
    if (range.first == range.second) return nullptr;
    // A single candidate is the answer. With several, the hash order says nothing about child
    // order, so the scan below decides.
    if (std::next(range.first) == range.second) return range.first->second;
  }
  // Without an index, or for siblings of one name (renamed while still held
  // elsewhere): the first in child order answers.
  const int n = children.GetCount();
  for (int i = 0; i < n; ++i) {
    TYRNObject* child = GetChild(i);
    if (child && IMPSameName(child->name, childName)) return child;
  }
  return nullptr;
}

namespace {

// A null pattern or class name puts no condition on the child.
bool MatchesFilters(const TYRNObject* child, const char* pattern, const char* className) {
  if (pattern && !IMPRegex(pattern, child->GetNameRef(), 0)) return false;
  return !className || child->IsA(className);
}

}  // namespace

int TYRNObject::GetChildCount(const char* pattern, const char* className) const {
  // With no filter at all the answer is 0, not the total number of children.
  if (!pattern && !className) return 0;
  int matches = 0;
  for (int i = 0; i < children.GetCount(); ++i) matches += MatchesFilters(GetChild(i), pattern, className);
  return matches;
}

XOMArray* TYRNObject::GetChildrenMatching(const char* pattern, const char* className) const {
  // Null means no filter was given; a filter without matches gives an empty array. The array is
  // new and left to the caller.
  if (!pattern && !className) return nullptr;
  XOMArray* result = new XOMArray;
  for (int i = 0; i < children.GetCount(); ++i)
    if (MatchesFilters(GetChild(i), pattern, className)) result->Add(GetChild(i));
  return result;
}

char* TYRNObject::GetFullName(TYRNObject** out) const {
  if (out) *out = nullptr;
  // Built from the leaf upward, giving "root|parent|name". The result is a heap string for the
  // caller to free.
  std::string full = name;
  for (const TYRNObject* p = parent; p; p = p->parent) full = std::string(p->name) + "|" + full;
  return _HString(full.c_str());
}

TYRNObject* TYRNObject::GetRoot() const {
  const TYRNObject* o = this;
  while (o->parent) o = o->parent;
  return const_cast<TYRNObject*>(o);
}

int TYRNObject::IsDescendant(const TYRNObject* other) const {
  // The walk starts at the parent, so an object is not its own descendant; AddChild and
  // ChangeParent test that case separately.
  if (!other) return 0;
  for (const TYRNObject* p = parent; p; p = p->parent)
    if (p == other) return 1;
  return 0;
}

TYRNObject* TYRNObject::FindAncestorMatchingClassName(const char* className) const {
  if (!className) return nullptr;
  // Starts above this object, so the object itself is never the answer.
  for (TYRNObject* p = parent; p; p = p->parent)
    if (p->Verify(className)) return p;
  return nullptr;
}

void TYRNObject::AddChild(TYRNObject* child) {
  // The HasChild test also ends the mutual calls with ChangeParent: whichever is called first, the
  // second AddChild stops here.
  if (!child || HasChild(child)) return;
  // Adopting this object itself or one of its ancestors would close a loop
  // that every walk up or down the tree would follow forever.
  if (child == this || IsDescendant(child)) return;
  if (GetNamedChild(child->name)) {
    // A copy is needed because SetName returns at once when handed the child's own name pointer,
    // which would leave the clash in place.
    HeapText copy(_HString(child->name));
    child->SetName(copy.get(), this);
  }
  children.Add(child);
  IndexChild(child);
  // The child is listed here before it leaves its old parent. ChangeParent then removes it there
  // and calls AddChild again, which finds it present and returns.
  if (child->parent != this) child->ChangeParent(this);
  SendEvent(new JChildrenChangedEvent(nullptr));
}

void TYRNObject::ChangeParent(TYRNObject* newParent) {
  if (newParent == parent) return;
  if (newParent && (newParent == this || newParent->IsDescendant(this))) return;
  TYRNObject* old = parent;
  // Cleared first so that the old parent's RemoveChild no longer sees itself as the parent and
  // does not call back into ChangeParent.
  parent = nullptr;
  if (old) old->RemoveChild(this);
  // Set before AddChild for the same reason: AddChild then finds the parent right and does not
  // call ChangeParent again.
  parent = newParent;
  if (newParent) newParent->AddChild(this);
  SendEvent(new JParentChangedEvent(nullptr));
}

void TYRNObject::RemoveChild(TYRNObject* child) {
  if (!HasChild(child)) return;
  children.Remove(child);
  children.Pack();
  UnindexChild(child);
  // Applies when the removal began here and not in ChangeParent. The nested call comes back to
  // RemoveChild, which stops because the child is no longer listed.
  if (child->parent == this) child->ChangeParent(nullptr);
  SendEvent(new JChildrenChangedEvent(nullptr));
}

int TYRNObject::ReorderChildren(XOMContainer* order) {
  if (!order || order->GetCount() != children.GetCount()) {
    Debug("<ReorderChildren() failed ... count different>\n");
    return 0;
  }
  // The whole order is checked before anything is touched, so a refused order leaves the children
  // as they were.
  std::unordered_set<XOMObject*> seen;
  bool same = true;
  int position = 0;
  XOMIter it;
  for (XOMObject* o = it.Start(order); o; o = it.Next(), ++position) {
    // A child named twice would push another one out of the tree.
    if (!HasChild(static_cast<TYRNObject*>(o)) || !seen.insert(o).second) {
      Debug("<ReorderChildren() failed ... extra child provided.>\n");
      return 0;
    }
    if (children[position] != o) same = false;
  }
  if (static_cast<int>(seen.size()) != children.GetCount()) {
    Debug("<ReorderChildren() failed ... count different>\n");
    return 0;
  }
  // An order equal to the present one counts as success but sends no event.
  if (same) return 1;
  // The child index can stay as it is, because it holds no positions; order is always read from
  // children.
  children.Empty();
  for (XOMObject* o = it.Start(order); o; o = it.Next()) children.Add(o);
  SendEvent(new JChildrenReorderedEvent(nullptr));
  return 1;
}

// ---- classes ----

int TYRNObject::IsA(const char* className) const { return GetTYRNRegistry()->IsA(GetClassName(), className); }

// "|" separates alternatives and "&" binds tighter: "A&B|C" is true for an object that is both A
// and B, or that is C. Names are taken literally, so blanks around them are not stripped.
int TYRNObject::IsAmong(const char* expression) const {
  if (!expression || !*expression) return 0;
  std::string text(expression);
  size_t start = 0;
  // The "<=" lets a last, possibly empty piece be examined; the loop ends because start then
  // becomes size + 1.
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    std::string alternative = text.substr(start, bar - start);
    bool any = false, all = true;
    size_t from = 0;
    while (from <= alternative.size()) {
      size_t amp = alternative.find('&', from);
      if (amp == std::string::npos) amp = alternative.size();
      std::string cls = alternative.substr(from, amp - from);
      if (!cls.empty()) {
        any = true;
        if (!IsA(cls.c_str())) all = false;
      }
      from = amp + 1;
    }
    // Empty class names are skipped, and any keeps an alternative made only of them from matching
    // everything.
    if (any && all) return 1;
    start = bar + 1;
  }
  return 0;
}

int TYRNObject::Verify(const char* className) const { return GetTYRNRegistry()->Verify(this, className); }

// Hands the pointer back so that the check can sit inside an expression; null passes unchecked.
const TYRNObject* _AssertVerify(const TYRNObject* object, const char* className, const char* file, int line) {
  if (object) GetTYRNRegistry()->_AssertVerify(object, className, file, line);
  return object;
}

// ---- links ----

void TYRNObject::MakeLink(TYRNObject* target, const char* linkName, int flags) {
  // A link to an object on its way out would outlive it.
  if (destroyed || !target || target->destroyed) return;
  if (!linkName) linkName = "Link";
  // There is one link per target and name. Linking again adds no entry and can only give flags to
  // a link that had none; flags once set are not cleared or replaced.
  int i = FindLink(links, linkCount, target, linkName);
  if (i < 0) {
    ReserveLink(links, linkCount, linkCapacity);
    i = linkCount++;
    links[i] = TYRNLinkInfo{target, _HString(linkName), flags};
  } else if (flags != 0 && links[i].flags == 0) {
    links[i].flags = flags;
  }
  // The back link mirrors the forward one, flags included: a later link
  // without flags must not make the target look unreferenced.
  int j = FindLink(target->backLinks, target->backLinkCount, this, links[i].name);
  if (j < 0) {
    ReserveLink(target->backLinks, target->backLinkCount, target->backLinkCapacity);
    // The name pointer is shared with the forward link, not copied.
    target->backLinks[target->backLinkCount++] = TYRNLinkInfo{this, links[i].name, links[i].flags};
  } else {
    target->backLinks[j].flags = links[i].flags;
  }
  SendEvent(new JLinkChangedEvent(nullptr));
  target->SendEvent(new JLinkChangedEvent(nullptr));
}

// With a null name the first link to the target is broken. An unknown link, or a null target, ends
// in the trace before target is dereferenced.
void TYRNObject::BreakLink(TYRNObject* target, const char* linkName) {
  int i = FindLink(links, linkCount, target, linkName);
  if (i < 0) {
    Debug("<TYRNObject[%s/%s]::BreakLink(%s/%s, %s) failed ...no link>\n", GetClassName(), name,
          target ? target->GetClassName() : "", target ? target->name : "", linkName ? linkName : "(NULL)");
    return;
  }
  // Kept aside because both entries vanish before the string may be freed. linkName can be this
  // very string, as in BreakAllLinks, so it must not be read after the free.
  char* shared = links[i].name;
  int j = FindLink(target->backLinks, target->backLinkCount, this, shared);
  RemoveLinkAt(links, linkCount, linkCapacity, i);
  if (j >= 0) RemoveLinkAt(target->backLinks, target->backLinkCount, target->backLinkCapacity, j);
  std::free(shared);
  SendEvent(new JLinkChangedEvent(nullptr));
  target->SendEvent(new JLinkChangedEvent(nullptr));
}

// Incoming links are broken from their source, which owns the forward entry, so both sides stay
// matched. Each loop ends because every BreakLink removes the entry it was given.
void TYRNObject::BreakAllLinks() {
  while (linkCount > 0) BreakLink(links[0].object, links[0].name);
  while (backLinkCount > 0) backLinks[0].object->BreakLink(this, backLinks[0].name);
}

TYRNObject* TYRNObject::GetLink(const char* linkName, int n, int* flags) const {
  return const_cast<TYRNObject*>(NthLink(links, linkCount, linkName, n, flags));
}

TYRNObject* TYRNObject::GetBackLink(const char* linkName, int n, int* flags) const {
  return const_cast<TYRNObject*>(NthLink(backLinks, backLinkCount, linkName, n, flags));
}

// This is the live array, not a copy: the next MakeLink or BreakLink may move or free it. It is
// null while there are no links.
const TYRNLinkInfo* TYRNObject::GetLinksRef(int* count) const {
  if (count) *count = linkCount;
  return links;
}

const TYRNLinkInfo* TYRNObject::GetBackLinksRef(int* count) const {
  if (count) *count = backLinkCount;
  return backLinks;
}

// Only links made with flags count; links with flags 0 do not make an object referenced.
int TYRNObject::IsReferenced() const {
  for (int i = 0; i < backLinkCount; ++i)
    if (backLinks[i].flags) return 1;
  return 0;
}

// ---- destroy protocol ----

void TYRNObject::RunDestroyProtocol() {
  // Set before the event goes out, so that MakeLink refuses new links to or from this object from
  // here on.
  destroyed = 1;
  // Sent while links, parent and children are still in place; DestroyRespond then takes them
  // apart.
  SendEvent(new WObjectDestroyEvent(this));
  DestroyRespond();
}

void TYRNObject::Destroy() {
  // An object still held is left entirely alone: no event, no teardown.
  if (GetReferenceCount() > 0) return;
  RunDestroyProtocol();
  // The teardown is done at once, but the memory is released later.
  RequestDeferredDelete();
}

void TYRNObject::DestroyNow() {
  if (GetReferenceCount() > 0) return;
  // The raised count makes any Destroy or DestroyNow on this object during the teardown return at
  // its first test, so it cannot be deleted twice.
  IncReferenceCount();
  // Skipped when an earlier Destroy already ran the teardown and only the deletion is pending.
  if (!destroyed) RunDestroyProtocol();
  delete this;
}

void TYRNObject::DestroyRespond() {
  DebugOver(2, "<TYRNObject[%s/%s/0x%p]::DestroyRespond()>\n", name, GetClassName(), static_cast<void*>(this));
  BreakAllLinks();
  if (TYRNObject* old = parent) {
    // Cleared before RemoveChild, which therefore does not call ChangeParent, and no
    // parent-changed event is sent for a dying object.
    parent = nullptr;
    old->RemoveChild(this);
  }
  DestroyChildren();
}

void TYRNObject::DestroyChildren() {
  while (children.GetCount() > 0) {
    // The first child is fetched anew each round, because a destroyed child normally takes itself
    // out of the list in its own DestroyRespond.
    TYRNObject* first = GetChild(0);
    first->DestroyNow();
    // A child that someone still holds (reference count above 0) ignores
    // DestroyNow; it leaves the tree as a root so that the loop ends and the
    // child never points at a deleted parent.
    if (HasChild(first) && GetChild(0) == first) RemoveChild(first);
  }
}

void* TYRNObject::Action(const char* actionName, int argc, void** argv) {
  Debug("Default TYRNObject::Action(%s, %d, %p) does nothing...\n", actionName ? actionName : "(null)", argc,
        static_cast<void*>(argv));
  return nullptr;
}

// ---- serialization ----

int TYRNObject::Serialize(PTNSubTree*) const {
  DebugOver(1, "<Stub TYRNObject::Serialize() called>\n");
  // 0 means "nothing to save": a class that does not override this is left out of the serialized
  // tree together with its children.
  return 0;
}

int TYRNObject::Deserialize(const PTNSubTree*) {
  DebugOver(1, "<Stub TYRNObject::Deserialize() called>\n");
  return 0;
}

void TYRNObject::DeserializeChildren(const PTNSubTree* node) { GetTYRNRegistry()->DeserializeChildren(node, this); }

PTNSubTree* TYRNObject::CreateRootSerializationNode() const {
  std::unique_ptr<PTNSubTree> info(new PTNSubTree("InstanceInfo"));
  // The unique_ptr frees the unused info here and also when it turns out empty below.
  if (!Serialize(info.get())) return nullptr;
  PTNSubTree* node = new PTNSubTree(GetClassName());
  node->AddChild(new PTNString("Name", GetSerializationNameRef()));
  // An empty InstanceInfo is not written. Otherwise release hands it over to the node.
  if (info->GetChildren().GetCount() > 0) node->AddChild(info.release());
  return node;
}

PTNSubTree* TYRNObject::SerializeTree() const {
  if (!IsSerializable()) return nullptr;
  PTNSubTree* node = CreateRootSerializationNode();
  // A null node ends the branch, so children of an object that is not serialized are not visited
  // either.
  if (node) {
    PreSerializeChildren(node);
    SerializeChildren(node);
    PostSerializeChildren(node);
  }
  return node;
}

void TYRNObject::SerializeChildren(PTNSubTree* node) const {
  const int n = children.GetCount();
  for (int i = 0; i < n; ++i)
    if (PTNSubTree* child = GetChild(i)->SerializeTree()) node->AddChild(child);
}

// ---- dump and traces ----

void TYRNObject::Dump(FILE* file) const {
  std::fprintf(file, "<%s/%s", GetClassName(), name);
  const int n = children.GetCount();
  if (n > 0) {
    std::fputs(" - Children:", file);
    for (int i = 0; i < n; ++i) std::fprintf(file, "%s/%s,", GetChild(i)->GetClassName(), GetChild(i)->name);
  }
  DumpLinks(file, " - Linked To:", links, linkCount);
  DumpLinks(file, " - Links From:", backLinks, backLinkCount);
  std::fputs(">\n", file);
}

namespace {

void WriteTrace(const char* format, va_list args) {
  char buffer[16000];
  // Longer traces are cut at 15999 characters. The finished text is then passed on as an argument
  // to "%s", so a percent sign in a name is not read as a conversion.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  ::Debug("%s", buffer);
}

}  // namespace

int TYRNObject::ClassDebugLevel() const {
  TYRNRegistry* registry = TYRNRegistryIfAny();
  return registry ? registry->GetDebugMode(GetClassName()) : DebugMode;
}

void TYRNObject::Debug(const char* format, ...) const {
  // The global switch is tested first, so with tracing off no class level is looked up.
  if (DebugMode <= 0 || ClassDebugLevel() <= 0) return;
  va_list args;
  va_start(args, format);
  WriteTrace(format, args);
  va_end(args);
}

void TYRNObject::DebugOver(int level, const char* format, ...) const {
  // The class level must be strictly higher: a DebugOver(2, ...) trace appears from class level 3
  // on.
  if (DebugMode <= 0 || level >= ClassDebugLevel()) return;
  va_list args;
  va_start(args, format);
  WriteTrace(format, args);
  va_end(args);
}

// ---- observers ----

void TYRNObject::Attach(TYRNObserver* observer, int eventCode, EvPriority priority) {
  // The observer travels as the target and this object as the user data; ObserverCB takes them
  // apart in that same arrangement, so the two must change together.
  AddCallback(eventCode, ObserverCB, priority, observer, this);
}

void TYRNObject::Detach(TYRNObserver* observer, int eventCode) {
  // Repeats the observer and subject given in Attach. EvAny stands in for the priority, which
  // Detach is not told.
  RemoveCallback(eventCode, ObserverCB, EvAny, observer, this);
}

void TYRNObject::Notify(XOMEvent* event) { SendEvent(event); }

void TYRNObject::ObserverCB(XOMEvent* event) {
  if (!event || !event->GetTarget()) return;
  static_cast<TYRNObserver*>(event->GetTarget())->Update(static_cast<TYRNObject*>(event->GetUserData()), event);
}

TYRNObserver::TYRNObserver(TYRNObject* parent, const char* name, TYRNObject* subject)
    : TYRNObject(parent, name), subject(subject) {
  // The subject is only remembered; events arrive once Attach has been called on it.
  mcRegisterTYRNClass("TYRNObserver", "TYRNObject", nullptr);
}

// The subject is not owned, so it is dropped and not deleted.
TYRNObserver::~TYRNObserver() { subject = nullptr; }
