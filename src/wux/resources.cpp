// The resource list's storage and typed look-ups, the registry of key
// types, the variadic front end, and the steps that turn a list into an
// element's callbacks, colours and placement relative to other elements.
#include "wux/resources.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "wux/element.h"
#include "wux/parent.h"

// Keeps resources as key, type and value in three parallel arrays and converts a value to the type
// its reader asks for. Variadic calls arrive as a run of alternating keys and values, and the
// key's type, built in or registered beforehand, decides how each value is stored. Look-ups take
// the first match in the list itself and then follow the fallback chain, which is how class
// defaults sit behind given values. The setup steps read through the same chain to add callbacks,
// set colours and compute a position. Pointers are stored as they are, so what they point to must
// outlive the list's use.
int WUXResArg::AsInt() const {
  switch (kind) {
    case kInt:
      return static_cast<int>(integer);
    case kDouble:
      return static_cast<int>(real);
    default:
      return static_cast<int>(reinterpret_cast<intptr_t>(pointer));
  }
}

// An integer is widened, so a caller may write 10 for a key of type double. A pointer has no
// numeric reading and gives 0.
double WUXResArg::AsDouble() const {
  switch (kind) {
    case kInt:
      return static_cast<double>(integer);
    case kDouble:
      return real;
    default:
      return 0;
  }
}

// An integer is taken as the address itself, which lets a plain 0 stand for a null pointer.
void* WUXResArg::AsPointer() const {
  switch (kind) {
    case kInt:
      return reinterpret_cast<void*>(static_cast<intptr_t>(integer));
    case kDouble:
      return nullptr;
    default:
      return pointer;
  }
}

namespace {

std::map<int, WUXResType>* gRegistry = nullptr;

// A built-in key that carries a pointer has to be listed here. Otherwise GetResourceType falls
// through to int, and the address is cut to the width of an int when stored.
bool IsBuiltInPointer(int key) {
  static const int pointerKeys[] = {1,  3,  4,  5,  7,  11, 12, 14, 18, 33, 35, 37, 39,
                                    40, 61, 65, 67, 69, 71, 72, 73, 76, 80, 81, 85};
  if (key >= 46 && key <= 59) return true;
  for (int k : pointerKeys)
    if (k == key) return true;
  return false;
}

}  // namespace

WUXResType WUXResList::GetResourceType(int key) {
  // Built-in keys are settled before the registry is consulted, so registering one of them has no
  // effect. The two list markers and 86 are left to the registry.
  if (key >= 0 && key <= 96 && key != wuxKeyFromList && key != wuxEnd && key != 86) {
    if (IsBuiltInPointer(key)) return WUXResPointer;
    switch (key) {
      case wuxClickInc:
      case wuxPageInc:
      case wuxMax:
      case wuxMin:
      case wuxScrollPageInc:
        return WUXResDouble;
      case wuxResources:
        return WUXResResList;
      default:
        return WUXResInt;
    }
  }
  if (!gRegistry) return WUXResUnknown;
  auto it = gRegistry->find(key);
  return it == gRegistry->end() ? WUXResUnknown : it->second;
}

void WUXResList::RegisterResource(int key, WUXResType type) {
  // The map is made with the first registration, which also arranges for its release at exit.
  // Registering a key again replaces its type.
  if (!gRegistry) {
    gRegistry = new std::map<int, WUXResType>;
    IMPAtExit(FreeResources);
  }
  (*gRegistry)[key] = type;
}

void WUXResList::FreeResources() {
  delete gRegistry;
  gRegistry = nullptr;
}

// Takes the entries other holds itself; its fallback link is not carried over here as it is in
// assignment.
WUXResList::WUXResList(const WUXResList& other) : XOMObject(other) { AddResList(other); }

WUXResList& WUXResList::operator=(const WUXResList& other) {
  // Needed because the count is reset next, which would empty a list assigned to itself.
  if (this == &other) return *this;
  count = 0;
  for (int i = 0; i < other.count; ++i) Append(static_cast<WUXResType>(other.types[i]), other.keys[i], other.values[i]);
  // The link is shared, not owned: the destructor frees the three arrays and leaves the fallback
  // list and the pointed-to values alone.
  fallback = other.fallback;
  return *this;
}

WUXResList::~WUXResList() {
  std::free(types);
  std::free(keys);
  std::free(values);
}

// The value comes in as a copy, so a list appended to itself stays correct when realloc moves the
// array it was read from.
void WUXResList::Append(WUXResType type, int key, Value value) {
  // Grows while one slot is still spare: at capacity 4 the fourth entry, with count at 3, raises
  // it to 12.
  if (count + 1 >= capacity) {
    int grown = capacity * 2 + 4;
    types = static_cast<int8_t*>(std::realloc(types, grown * sizeof(int8_t)));
    keys = static_cast<int*>(std::realloc(keys, grown * sizeof(int)));
    values = static_cast<Value*>(std::realloc(values, grown * sizeof(Value)));
    capacity = grown;
  }
  types[count] = static_cast<int8_t>(type);
  keys[count] = key;
  values[count] = value;
  ++count;
}

// Adding never replaces. After adding 5 and then 9 under one key, GetInt still reads 5, while
// Count and GetIntArray see both.
void WUXResList::AddInt(int key, int value) {
  Value v;
  v.integer = value;
  Append(WUXResInt, key, v);
}

void WUXResList::AddPtr(int key, void* value) {
  Value v;
  v.pointer = value;
  Append(WUXResPointer, key, v);
}

void WUXResList::AddDouble(int key, double value) {
  Value v;
  v.real = value;
  Append(WUXResDouble, key, v);
}

void WUXResList::AddResList(const WUXResList& other) {
  // Taken as the other list stood, should it be this list itself.
  const int n = other.count;
  for (int i = 0; i < n; ++i) Append(static_cast<WUXResType>(other.types[i]), other.keys[i], other.values[i]);
}

void WUXResList::AddVarArgs(const WUXResArg* args, size_t n, int firstKey) {
  size_t next = 0;
  int key = firstKey;
  // The first key comes either as firstKey or, with wuxKeyFromList, as the first argument. For
  // firstKey wuxXSize and arguments 50, wuxYSize, 20, wuxEnd, the loop stores 50 and 20 and then
  // stops.
  if (key == wuxKeyFromList) {
    if (next >= n) return;
    key = args[next++].AsInt();
  }
  int position = 1;
  while (key != wuxEnd) {
    const WUXResType type = GetResourceType(key);
    // An unknown key ends the reading: pairs before it stay in the list, and the rest are dropped.
    if (type == WUXResUnknown) {
      Debug("\n\nWUXResList::AddVarArgs()\n       Resource %d not recognised (%d). Is it registered?\n", position, key);
      return;
    }
    // Running out of arguments ends the list just as wuxEnd does; a last key without a value is
    // ignored.
    if (next >= n) return;
    const WUXResArg& value = args[next++];
    switch (type) {
      case WUXResPointer:
        AddPtr(key, value.AsPointer());
        break;
      case WUXResDouble:
        AddDouble(key, value.AsDouble());
        break;
      case WUXResResList:
        // A nested list is flattened at this point and its own key is not stored. Pairs given
        // earlier in the call win over its entries, and later ones lose to them.
        if (const auto* nested = static_cast<const WUXResList*>(value.AsPointer())) AddResList(*nested);
        break;
      default:
        AddInt(key, value.AsInt());
        break;
    }
    if (next >= n) return;
    key = args[next++].AsInt();
    ++position;
  }
}

// On failure type and value stay unset, so callers must test the result first. A stored null or 0
// counts as found and hides any entry further down the chain.
bool WUXResList::Find(int key, WUXResType* type, Value* value) const {
  for (const WUXResList* list = this; list; list = list->fallback)
    for (int i = 0; i < list->count; ++i)
      if (list->keys[i] == key) {
        *type = static_cast<WUXResType>(list->types[i]);
        *value = list->values[i];
        return true;
      }
  return false;
}

namespace {

// A stored value read as the type the reader asks for.
int AsInt(WUXResType type, const void* slot) {
  // The stored type tells which member of the value was written, and only that one may be read. A
  // double is cut towards zero, so 2.9 reads as 2.
  if (type == WUXResDouble) return static_cast<int>(*static_cast<const double*>(slot));
  if (type == WUXResPointer) return static_cast<int>(reinterpret_cast<intptr_t>(*static_cast<void* const*>(slot)));
  return *static_cast<const int*>(slot);
}

void* AsPointer(WUXResType type, const void* slot) {
  if (type == WUXResInt) return reinterpret_cast<void*>(static_cast<intptr_t>(*static_cast<const int*>(slot)));
  if (type == WUXResDouble) return nullptr;
  return *static_cast<void* const*>(slot);
}

double AsDouble(WUXResType type, const void* slot) {
  if (type == WUXResInt) return *static_cast<const int*>(slot);
  if (type == WUXResPointer) return 0;
  return *static_cast<const double*>(slot);
}

}  // namespace

// The default is returned only when the key is absent from the whole chain, not when its value is
// 0.
int WUXResList::GetInt(int key, int def) const {
  WUXResType type;
  Value value;
  return Find(key, &type, &value) ? AsInt(type, &value) : def;
}

void* WUXResList::GetPtr(int key, void* def) const {
  WUXResType type;
  Value value;
  return Find(key, &type, &value) ? AsPointer(type, &value) : def;
}

double WUXResList::GetDouble(int key, double def) const {
  WUXResType type;
  Value value;
  return Find(key, &type, &value) ? AsDouble(type, &value) : def;
}

int WUXResList::Exist(int key) const {
  WUXResType type;
  Value value;
  return Find(key, &type, &value) ? 1 : 0;
}

// Counts duplicates and entries hidden behind earlier ones too. The array readers size their
// blocks by it, so they must walk the same chain.
int WUXResList::Count(int key) const {
  int n = 0;
  for (const WUXResList* list = this; list; list = list->fallback)
    for (int i = 0; i < list->count; ++i)
      if (list->keys[i] == key) ++n;
  return n;
}

// Reads through the source's fallback as well. The entry is appended, so a value this list already
// holds for the key keeps winning.
void WUXResList::CopyInt(const WUXResList& source, int key) {
  if (source.Exist(key)) AddInt(key, source.GetInt(key, 0));
}

void WUXResList::CopyPtr(const WUXResList& source, int key) {
  if (source.Exist(key)) AddPtr(key, source.GetPtr(key, nullptr));
}

void WUXResList::CopyDouble(const WUXResList& source, int key) {
  if (source.Exist(key)) AddDouble(key, source.GetDouble(key, 0));
}

// The array passed in is null or a heap block ended by -1, and it may move, so the caller must go
// on with the returned pointer. With 4, -1 passed in and values 7 and 9 found, the result is 4, 7,
// 9, -1. A stored value of -1 would read as the end.
int* WUXResList::GetIntArray(int key, int* array) const {
  int n = 0;
  if (array)
    while (array[n] != -1) ++n;
  const int found = Count(key);
  if (found == 0 && !array) return nullptr;
  array = static_cast<int*>(std::realloc(array, (n + found + 1) * sizeof(int)));
  for (const WUXResList* list = this; list; list = list->fallback)
    for (int i = 0; i < list->count; ++i)
      if (list->keys[i] == key) array[n++] = AsInt(static_cast<WUXResType>(list->types[i]), &list->values[i]);
  array[n] = -1;
  return array;
}

// Works as GetIntArray does, with null as the end mark, so a stored null would cut the array short
// for its readers.
void** WUXResList::GetPtrArray(int key, void** array) const {
  int n = 0;
  if (array)
    while (array[n]) ++n;
  const int found = Count(key);
  if (found == 0 && !array) return nullptr;
  array = static_cast<void**>(std::realloc(array, (n + found + 1) * sizeof(void*)));
  for (const WUXResList* list = this; list; list = list->fallback)
    for (int i = 0; i < list->count; ++i)
      if (list->keys[i] == key) array[n++] = AsPointer(static_cast<WUXResType>(list->types[i]), &list->values[i]);
  array[n] = nullptr;
  return array;
}

// The result has no end mark of its own: its length is Count(wuxElement), and the caller frees it.
WUXElement** WUXResList::GetElements() const {
  const int found = Count(wuxElement);
  // Zeroed, so that slots an early wuxEnd leaves unfilled read as none.
  auto** array = static_cast<WUXElement**>(std::calloc(found > 0 ? found : 1, sizeof(WUXElement*)));
  int n = 0;
  for (const WUXResList* list = this; list; list = list->fallback)
    for (int i = 0; i < list->count && list->keys[i] != wuxEnd; ++i)
      if (list->keys[i] == wuxElement)
        array[n++] = static_cast<WUXElement*>(AsPointer(static_cast<WUXResType>(list->types[i]), &list->values[i]));
  return array;
}

char** WUXResList::GetList() const {
  char** pieces = nullptr;
  // A ready string list wins over a token string, which is split at the bars: "Open|Close" gives
  // two entries.
  auto* strings = static_cast<char**>(GetPtr(wuxStringList, nullptr));
  if (!strings && Exist(wuxTokenString))
    strings = pieces = TokenizeDelim(static_cast<const char*>(GetPtr(wuxTokenString, nullptr)), "|");
  // Sized once: appending entry by entry counts the list at every step.
  const size_t n = static_cast<size_t>(CountStringList(strings));
  auto* result = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
  // Each entry is looked up for translation and duplicated, so the caller owns the strings as well
  // as the array.
  for (size_t i = 0; i < n; ++i) result[i] = strdup(NLSLookup(strings[i]));
  // Only the pieces split here are destroyed; a list that came from the resource belongs to its
  // owner.
  DestroyStringList(pieces);
  return result;
}

// A wuxCallbackCode entry opens a callback, and the function, data and target entries after it
// fill it in; ones placed before the first code are lost. Each list in the chain is read
// separately, so defaults add their callbacks to the given ones and a group never spans two lists.
void WUXResList::SetupCallbacks(XOMEvObject* object) const {
  for (const WUXResList* list = this; list; list = list->fallback) {
    bool open = false;
    int code = 0;
    XOMEventCallback function = nullptr;
    void* data = nullptr;
    XOMEvObject* target = nullptr;
    auto flush = [&] {
      if (open) object->AddCallback(code, function, EvImmediate, target, data);
    };
    for (int i = 0; i < list->count; ++i) {
      const auto type = static_cast<WUXResType>(list->types[i]);
      const Value* slot = &list->values[i];
      switch (list->keys[i]) {
        case wuxCallbackCode:
          // The next code is what marks the previous group as complete, so that group is added
          // before its fields are reset.
          flush();
          open = true;
          code = AsInt(type, slot);
          function = nullptr;
          data = nullptr;
          target = nullptr;
          break;
        case wuxCallbackFunction:
          function = reinterpret_cast<XOMEventCallback>(AsPointer(type, slot));
          break;
        case wuxCallbackData:
          data = AsPointer(type, slot);
          break;
        case wuxCallbackTarget:
          target = static_cast<XOMEvObject*>(AsPointer(type, slot));
          break;
        default:
          break;
      }
    }
    // The last group has no code after it to trigger the add.
    flush();
  }
}

void WUXResList::SetupColors(WUXElement* element) const {
  element->SetColor(static_cast<const XOMColor*>(GetPtr(wuxForeground, nullptr)),
                    static_cast<const XOMColor*>(GetPtr(wuxBackground, nullptr)));
}

namespace {

// A reference element's offsets converted into the client coordinates of
// the element's parent.
struct Reference {
  int x, y, width, height;
};

// Fills ref and returns true only when the key names an element, so SetupGeometry can try its
// placements one after another.
bool ReferenceOf(const WUXResList& list, int key, const WUXElement* element, Reference* ref) {
  const auto* other = static_cast<const WUXElement*>(list.GetPtr(key, nullptr));
  // A null reference is no placement.
  if (!other) return false;
  ref->x = WUXConvertXOff(other->GetParent(), element->GetParent(), other->GetXOff());
  ref->y = WUXConvertYOff(other->GetParent(), element->GetParent(), other->GetYOff());
  ref->width = other->GetXSize();
  ref->height = other->GetYSize();
  return true;
}

}  // namespace

// Picks one horizontal and one vertical placement, the first that applies in the order of the
// tests, and then adds wuxXOff and wuxYOff. With both wuxLeftAttach and wuxRightAttach given, the
// left one decides and the size is not stretched. Width and height are only read.
void WUXResList::SetupGeometry(WUXElement* element, int* px, int* py, const int* pwidth, const int* pheight) const {
  const WUXParent* parent = element->GetParent();
  const int width = *pwidth;
  const int height = *pheight;
  const int parentMargin = parent ? parent->GetMargin() : 0;
  const WUXResList& own = *element->_GetResList();
  // The presence of the key asks for flushing and its value picks the edge. With a parent margin
  // of 5, a non-zero value gives 0, inside the margin, and a value of 0 gives -5, at the outer
  // edge.
  auto flushOffset = [&](const WUXResList& list, int key) { return list.GetInt(key, 0) ? 0 : -parentMargin; };
  Reference r;
  int nx = 0;
  if (ReferenceOf(*this, wuxLeftAttach, element, &r)) {
    nx = r.x + r.width;
  } else if (ReferenceOf(*this, wuxLeftAlign, element, &r)) {
    nx = r.x;
  } else if (own.Exist(wuxLeftFlush)) {
    nx = flushOffset(own, wuxLeftFlush);
  } else if (Exist(wuxLeftFlush)) {
    nx = flushOffset(*this, wuxLeftFlush);
  } else if (ReferenceOf(*this, wuxRightAttach, element, &r)) {
    // Ends where the reference begins: for a reference at 100 and a width of 30, x is 70.
    nx = r.x - width;
  } else if (ReferenceOf(*this, wuxRightAlign, element, &r)) {
    nx = r.x + r.width - width;
  } else if (ReferenceOf(*this, wuxHorCenter, element, &r)) {
    // A reference at 100 that is 40 wide puts a 30 wide element at 105. An element wider than its
    // reference sticks out on both sides.
    nx = r.x + (r.width - width) / 2;
  } else if (Exist(wuxRightFlush)) {
    // An unrealised element is flushed later, against its parent's final
    // size.
    if (element->IsRealized() && parent)
      nx = parent->GetXSize() - parent->GetXOrigin() - width - (GetInt(wuxRightFlush, 0) ? parentMargin : 0);
  }
  int ny = 0;
  if (ReferenceOf(*this, wuxTopAttach, element, &r)) {
    ny = r.y + r.height;
  } else if (ReferenceOf(*this, wuxTopAlign, element, &r)) {
    ny = r.y;
  } else if (Exist(wuxTopFlush)) {
    ny = flushOffset(*this, wuxTopFlush);
  } else if (own.Exist(wuxTopFlush)) {
    ny = flushOffset(own, wuxTopFlush);
  } else if (ReferenceOf(*this, wuxBottomAttach, element, &r)) {
    ny = r.y - height;
  } else if (ReferenceOf(*this, wuxBottomAlign, element, &r)) {
    ny = r.y + r.height - height;
  } else if (ReferenceOf(*this, wuxVerCenter, element, &r)) {
    ny = r.y + (r.height - height) / 2;
  } else if (Exist(wuxBottomFlush)) {
    // With a parent height of 100, origin 0, margin 5 and element height 20, a non-zero flush
    // gives 75 and a flush of 0 gives 80. Before realising, ny stays 0 here.
    if (element->IsRealized() && parent)
      ny = parent->GetYSize() - parent->GetYOrigin() - height - (GetInt(wuxBottomFlush, 0) ? parentMargin : 0);
  }
  *px = nx + GetInt(wuxXOff, 0);
  *py = ny + GetInt(wuxYOff, 0);
}

// Keeps the right and bottom settings, which depend on the parent's final size, for use after this
// call. Entries already present win, and a value of 0 is kept too because presence is what is
// tested. Integers travel as pointers through CopyPtr, and GetInt turns them back.
void WUXResList::SaveGeometry(const WUXResList& source) {
  static const int keys[] = {wuxRightFlush, wuxRightStretch, wuxBottomFlush, wuxBottomStretch};
  for (int key : keys)
    if (!Exist(key) && source.Exist(key)) CopyPtr(source, key);
}
