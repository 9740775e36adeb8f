// Type descriptors of the basic types, structures and classes, the layout
// of their fields, the allocation, initialisation and destruction of typed
// storage, and element reads and writes through subfield chains.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// kSystemClass bars scripts from deriving from a class, and from creating its objects unless
// kAllocated is set too; kAllocated means that objects come from the class's own make or
// allocator. kNoInit and kNoDestroy are also set during use, once a walk over the class finds
// nothing to run.
enum : uint8_t { kOwnsMemory = 0x02, kSystemClass = 0x10, kNoInit = 0x20, kNoDestroy = 0x40, kAllocated = 0x80 };

// Pointers, STRING texts and the pointer half of an MSTRING are machine
// pointers: 8 bytes here, and 8 is the strictest alignment any field needs.
constexpr int64_t kPointerSize = static_cast<int64_t>(sizeof(void*));

// An MSTRING element: its entry count beside the owned list.
struct MStringSlot {
  // Repeats the list's own count and has to be brought up to date whenever the list is stored.
  int64_t count;
  VORNStringList* list;
};
static_assert(sizeof(MStringSlot) == 16, "an MSTRING element is a count and a pointer");

// One type as the symbol lists know it. The head comes first because list entries are cast to and
// from Descriptor.
struct Descriptor {
  VORNNode head;  // kind 530, code: the type's id
  int32_t base = 0;
  uint8_t flags = 0;
  // Includes the filler at the end, so element k of an array starts at k times this size.
  int64_t size = 0;
  // The part of size that is filler at the end. The next field starts from size minus padding and
  // may use that space.
  int64_t padding = 0;
  // The strictest alignment reached by the fields so far; it grows as fields are added.
  int64_t align = 1;
  // Fields of the base come first, as copies, followed by the class's own.
  std::vector<VORNFieldInfo> fields;
  // Holds inherited methods too, as pointers shared with the base. The classId of a method tells
  // which class has to destroy it.
  std::vector<VORNNode*> methods;
  void* (*allocator)(VORNNode* descriptor, int64_t size) = nullptr;
  // Told of every script class declared below this one, at any depth.
  void (*subclassHook)(int classId, int baseId) = nullptr;
  // A class of native objects: each variable gets one from make and gives
  // it back through release.
  void* (*make)() = nullptr;
  void (*release)(void*) = nullptr;
  // Which declaration of the name this is: objects made under an earlier
  // one keep its layout, which a later declaration may not share.
  uint64_t serial = NextSerial();
  // Starts at 1, which leaves 0 free to mean that an allocation has no layout that could go out of
  // date.
  static uint64_t NextSerial() {
    static uint64_t counter = 0;
    return ++counter;
  }
};

struct Allocation {
  int64_t bytes;
  int32_t type;
  // The serial of the declaration the block was made under, or 0 for basic types, pointers and
  // unknown types.
  uint64_t serial;
  // A block a script allocated itself (EAlloc): the script resizes and
  // frees it, where the blocks of variables belong to their variables.
  bool script = false;
};

// Memory this file handed out, by start address: a pointer read from a
// field is trusted only as far as the allocation it lies in reaches.
std::map<uintptr_t, Allocation>& Allocations() {
  // Ordered by address, because finding the block around an address needs the neighbour below it.
  static std::map<uintptr_t, Allocation> allocations;
  return allocations;
}

// Pointer levels are masked off, so a pointer type is reported under the name of its base type.
const char* NameOf(int id) {
  const char* name = SymbolIdName(id & VORN_TYPE_MASK);
  return name ? name : "";
}

// Pointer types have no descriptor and give null; callers handle them by their level before they
// use the result.
Descriptor* Find(int typeCode) {
  if (typeCode & ~VORN_TYPE_MASK) return nullptr;
  VORNNode* entry = FindInList(3, typeCode);
  return entry && entry->kind == 530 ? reinterpret_cast<Descriptor*>(entry) : nullptr;
}

// The level is the top byte. The unsigned cast keeps a set sign bit from being carried into the
// result.
int Level(int typeCode) { return static_cast<int>(static_cast<uint32_t>(typeCode) >> 24); }
bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
double NumberOf(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
bool IsPointerValue(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }
// Depends on the basic type codes being one unbroken range from VT_NUMERIC to VT_INT16U.
bool IsBasic(int code) { return code >= VT_NUMERIC && code <= VT_INT16U; }

// An unknown type has size 0, which KnownCount answers with a count of 1 instead of dividing by
// it.
int64_t SizeOf(int typeCode) {
  if (Level(typeCode)) return kPointerSize;
  if (Descriptor* d = Find(typeCode)) return d->size;
  return 0;
}

int64_t BasicAlignment(int code) {
  switch (code) {
    case VT_STRING:
    case VT_MSTRING:
    case VT_DOUBLE:
      return 8;
    case VT_INTEGER:
    case VT_FLOAT:
      return 4;
    case VT_INT16S:
    case VT_INT16U:
      return 2;
    default:
      return 1;
  }
}

// Returns 1 for a field, 2 for a method and 0 for neither, with *index counting within the
// matching vector. Fields are searched first, so a field hides a method of the same name.
int FindMemberIn(const Descriptor* d, int nameId, int* index) {
  for (size_t i = 0; i < d->fields.size(); ++i)
    if (d->fields[i].name == nameId) {
      *index = static_cast<int>(i);
      return 1;
    }
  for (size_t i = 0; i < d->methods.size(); ++i)
    if (d->methods[i]->code == nameId) {
      *index = static_cast<int>(i);
      return 2;
    }
  return 0;
}

// A name that isn't in the symbol table at all can't be a member, so id 0 ends the search at once.
VORNNode* MethodNamed(const Descriptor* d, const char* name) {
  int index = 0;
  const int id = FindSymbolId(name);
  return id && FindMemberIn(d, id, &index) == 2 ? d->methods[index] : nullptr;
}

int ParameterCount(const VORNNode* method) { return reinterpret_cast<const VORNProcedure*>(method)->parameterCount; }
int DefiningClass(const VORNNode* method) { return reinterpret_cast<const VORNProcedure*>(method)->classId; }

// A method with its argument expressions (a chain, or null).
VORNNode* CallMethod(VORNNode* method, VORNNode* arguments, void* object, int classId) {
  // Kind 516 is a procedure written in the script; other methods are intrinsics of the program.
  if (method->kind == 516) return InvokeUFunction(method, arguments, object, classId);
  // Covers the intrinsic call, so that an error in it fails the call and doesn't end the task.
  IMPFatalScope nonFatal;
  VORNNode* result = InvokeIntrinsic(method, arguments, object, classId);
  // An intrinsic without a result gives a blank node, so callers can inspect and free what they
  // get without a null test.
  return result ? result : NewBlankNode();
}

// Initialize (or Destroy) methods from the class up its bases, one per
// level where the method differs from the one collected before.
std::vector<VORNNode*> SpecialMethods(const Descriptor* d, const char* name) {
  std::vector<VORNNode*> found;
  // The limit of 64 levels ends the walk even if the base links formed a ring.
  for (int steps = 0; d && steps < 64; d = d->base ? Find(d->base) : nullptr, ++steps) {
    VORNNode* m = MethodNamed(d, name);
    // An inherited method is the same node in both classes and would otherwise run twice. If A
    // defines the method, B inherits it and C, derived from B, has its own, the walk from C
    // collects C's and A's and skips the repeat met at A.
    if (m && (found.empty() || found.back() != m)) found.push_back(m);
  }
  return found;
}

void Initialize(Descriptor* d, char* element);
void Destroy(Descriptor* d, char* element);

// Sets up the embedded structures first and then runs the Initialize methods, so that a method
// finds its fields ready. It works on one element; callers loop over arrays.
void Initialize(Descriptor* d, char* element) {
  if (d->flags & kNoInit) return;
  bool needed = false;
  for (const VORNFieldInfo& f : d->fields) {
    // Pointer fields get no set-up of their own, and what they point to is not followed.
    Descriptor* fd = Level(f.type) ? nullptr : Find(f.type);
    if (!fd || (fd->flags & kNoInit)) continue;
    // Elements of an array field lie one element size apart, starting at the field's offset.
    for (int64_t k = 0; k < f.count; ++k) Initialize(fd, element + f.offset + k * fd->size);
    // Tested after the calls, because they may just have marked the field's type as needing
    // nothing; a structure made of such fields can then be marked on the same pass.
    needed = needed || !(fd->flags & kNoInit);
  }
  std::vector<VORNNode*> methods = SpecialMethods(d, "Initialize");
  // The methods were collected from the class upwards, so going backwards runs the furthest base
  // first and the class itself last.
  for (auto m = methods.rbegin(); m != methods.rend(); ++m)
    FreeValueNode(CallMethod(*m, nullptr, element, d->head.code));
  // Remembers that there was nothing to do, which spares later elements of the type the walk.
  if (methods.empty() && !needed) d->flags |= kNoInit;
}

// The pointer is cleared after the free, so a second Destroy of the same element finds null and
// does no harm.
void FreeText(char* element) {
  char* text = nullptr;
  std::memcpy(&text, element, sizeof text);
  std::free(text);
  const char* none = nullptr;
  std::memcpy(element, &none, sizeof none);
}

// Wraps the list in a node that owns it, so that freeing the node releases the lines and the list
// in one go. Count and pointer are both zero afterwards.
void FreeMString(char* element) {
  MStringSlot slot{};
  std::memcpy(&slot, element, sizeof slot);
  if (slot.list) {
    VORNNode* owner = NewNode(VORN_STRINGLIST, 0);
    owner->value.list = slot.list;
    FreeValueNode(owner);
  }
  std::memset(element, 0, sizeof slot);
}

// Runs in the opposite order to Initialize: the class's own method, then those of its bases, and
// the embedded fields last, so that the methods can still use them.
void Destroy(Descriptor* d, char* element) {
  if (d->flags & kNoDestroy) return;
  if (d->head.code == VT_STRING) return FreeText(element);
  if (d->head.code == VT_MSTRING) return FreeMString(element);
  std::vector<VORNNode*> methods = SpecialMethods(d, "Destroy");
  for (VORNNode* m : methods) FreeValueNode(CallMethod(m, nullptr, element, d->head.code));
  bool needed = false;
  for (const VORNFieldInfo& f : d->fields) {
    Descriptor* fd = Level(f.type) ? nullptr : Find(f.type);
    if (!fd || (fd->flags & kNoDestroy)) continue;
    for (int64_t k = 0; k < f.count; ++k) Destroy(fd, element + f.offset + k * fd->size);
    // Set even if the call has just marked the field's type, so the enclosing type is marked no
    // earlier than its next Destroy.
    needed = true;
  }
  if (methods.empty() && !needed) d->flags |= kNoDestroy;
}

// The method running now may see Private (and change ReadOnly) fields of
// the object's class when it is a method of that class, of one derived
// from it, or of a base that has the member itself.
bool InsideClassOf(const Descriptor* d, int fieldName) {
  // The running method's object is found through the variable "this"; outside a method there is
  // none, and access is refused.
  auto* self = reinterpret_cast<VORNVariable*>(FindInList(16, FindSymbolId("this")));
  if (!self || self->head.kind != 532) return false;
  const int running = self->typeCode;
  if (running == d->head.code || VORNIsDerivedFrom(running, d->head.code)) return true;
  if (!VORNIsDerivedFrom(d->head.code, running)) return false;
  const Descriptor* base = Find(running);
  int index = 0;
  // A method of a base may touch a member that the base itself has, but not one that the derived
  // class added.
  return base && FindMemberIn(base, fieldName, &index) == 1;
}

// A member's own subscript: 0 without one.
// A model subscript of an element that has members of its own.
VORNNode* ModelSubscriptOfStructure(VORNNode* model) {
  FreeValueNode(model);
  ScriptError(607, "Use of non-terminal modelling subscript.");
  return NewNumberValue(0);
}

// A field's subscript; a model value, where one is taken, is handed to
// the caller in *model instead (the read then goes pixel by pixel).
int64_t MemberSubscript(VORNNode* arguments, VORNNode** model = nullptr) {
  // 0 means no subscript; elements count from 1.
  if (!arguments || arguments->kind == VORN_EMPTY) return 0;
  VORNNode* rest = arguments->next;
  // What follows in the chain is the deeper subfield, not a further argument, so it is cut off for
  // the evaluation and put back afterwards.
  arguments->next = nullptr;
  VORNNode* value = EvalExpressionProtected(arguments);
  arguments->next = rest;
  // Ownership of the model value passes to the caller, and the 0 returned then has no meaning as a
  // subscript.
  if (model && VORNIsModelValue(value)) {
    *model = value;
    return 0;
  }
  int64_t n = 0;
  // Fractions are dropped, so 2.9 selects element 2. A wrong type leaves n at 0 and adds a message
  // only if the evaluation reported none; callers check the error state before they use n.
  if (IsNumber(value))
    n = static_cast<int64_t>(NumberOf(value));
  else if (!VORNGetErrorState())
    ScriptError(600, "Expecting integer value.");
  FreeValueNode(value);
  return n;
}

// What a pointer read from storage may be trusted to reach: the rest of
// the allocation of ours that it lies in, none for foreign memory.
const std::pair<const uintptr_t, Allocation>* Containing(const void* address) {
  if (!address) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(address);
  auto& all = Allocations();
  // Finds the first block that starts beyond the address, so the one before it is the only
  // candidate. With blocks of 100 bytes at 1000 and 50 at 2000, address 1040 steps back to 1000
  // and lies inside, while 1100 is just past its end and gives null.
  auto it = all.upper_bound(at);
  if (it == all.begin()) return nullptr;
  --it;
  return at < it->first + static_cast<uintptr_t>(it->second.bytes) ? &*it : nullptr;
}

// Counts the whole elements from the address to the end of its block: 40 bytes into a block of
// 100, elements of 8 bytes give 60 / 8 = 7. Memory not recorded here gives 0.
int64_t KnownCount(const void* address, int64_t elementSize) {
  const auto* hit = Containing(address);
  if (!hit) return 0;
  const uintptr_t end = hit->first + static_cast<uintptr_t>(hit->second.bytes);
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  return elementSize > 0 ? static_cast<int64_t>(end - at) / elementSize : 1;
}

// Memory of ours made for a structure or class that has been declared
// anew since: its fields no longer lie where the type says.
bool Outdated(const void* address) {
  const auto* hit = Containing(address);
  // Without a serial the layout can't have changed, as for basic types and pointers.
  if (!hit || !hit->second.serial) return false;
  const Descriptor* now = Find(hit->second.type);
  // True as well when the class is no longer declared at all.
  return !now || now->serial != hit->second.serial;
}

// Calls a method or GetDynamicField for a read and follows a deeper
// subfield through its pointer result.
VORNNode* ThroughResult(VORNNode* result, VORNNode* deeper, const char* method) {
  // Without a deeper subfield the result is the answer and goes on to the caller unchanged.
  if (!deeper) return result;
  if (!IsPointerValue(result)) {
    ScriptError(600,
                "An intrinsic function (%s) has been invoked within a subfield expression\nbut, the result is not a "
                "pointer, and so the following subfield (%s) cannot\nbe evaluated.\n",
                method, NameOf(deeper->code));
    FreeValueNode(result);
    return NewNumberValue(0);
  }
  VORNNode* value = VORNLoadElement(result->code, result->value.pointer.address, deeper, 0,
                                    static_cast<int64_t>(result->value.pointer.count));
  // Freed after the load, since a buffer result owns the memory just read from.
  FreeValueNode(result);
  return value;
}

VORNNode* CallWithArguments(VORNNode* method, VORNNode* arguments, void* object, int classId) {
  // An empty node only holds the place in front of a subfield, so the method is called without
  // arguments.
  if (arguments && arguments->kind == VORN_EMPTY) arguments = nullptr;
  VORNNode* rest = arguments ? arguments->next : nullptr;
  if (arguments) arguments->next = nullptr;
  VORNNode* result = CallMethod(method, arguments, object, classId);
  // The expression may be evaluated again and needs its chain whole.
  if (arguments) arguments->next = rest;
  return result;
}

// Looks for the name among the fields, then the methods, and tries GetDynamicField last. Failures
// are reported and give the number 0, so the caller gets a node on those paths too.
VORNNode* LoadMember(Descriptor* d, char* object, VORNNode* member) {
  VORNNode* arguments = member->child;
  VORNNode* deeper = arguments ? arguments->next : nullptr;
  if (!object) {
    ScriptError(608, "Attempt to reference field %s from structure of type %s\nthrough a NULL PTR.\n",
                NameOf(member->code), NameOf(d->head.code));
    return NewNumberValue(0);
  }
  int index = 0;
  switch (FindMemberIn(d, member->code, &index)) {
    case 1: {
      const VORNFieldInfo f = d->fields[index];
      // Access 2 is Private. ReadOnly fields, access 1, can be read from anywhere.
      if (f.access == 2 && !InsideClassOf(d, f.name)) {
        ScriptError(612, "Attempt to read field %s in an object of type %s,\nbut this field is Private.\n",
                    NameOf(f.name), NameOf(d->head.code));
        return NewNumberValue(0);
      }
      VORNNode* model = nullptr;
      const int64_t n = MemberSubscript(arguments, &model);
      if (model)
        return deeper ? ModelSubscriptOfStructure(model)
                      : VORNLoadModelElement(f.type, object + f.offset, f.count, model);
      // The subscript may have failed and left n at 0, which would otherwise read as no subscript.
      if (VORNGetErrorState()) return NewNumberValue(0);
      return VORNLoadElement(f.type, object + f.offset, deeper, n, f.count);
    }
    case 2: {
      VORNNode* method = d->methods[index];
      // A call of Destroy from a script runs the whole walk, with the base methods and the
      // embedded fields, and not just the one method.
      if (method->code == FindSymbolId("Destroy")) {
        Destroy(d, object);
        return NewNumberValue(0);
      }
      VORNNode* result = CallWithArguments(method, arguments, object, d->head.code);
      return ThroughResult(result, deeper, NameOf(method->code));
    }
    default:
      break;
  }
  // Reached when the name is neither a field nor a method; the method gets the name as its
  // argument and supplies the value.
  if (VORNNode* dynamic = MethodNamed(d, "GetDynamicField")) {
    VORNNode* name = NewStringValue(NameOf(member->code));
    VORNNode* result = CallMethod(dynamic, name, object, d->head.code);
    FreeValueNode(name);
    return ThroughResult(result, deeper, "GetDynamicField");
  }
  ScriptError(601, "%s is not a known member of structure/class %s.\n", NameOf(member->code), NameOf(d->head.code));
  return NewNumberValue(0);
}

// Elements are bare addresses inside raw storage; copying bytes avoids the alignment and type
// rules that a cast pointer would have to meet.
template <class T>
T Read(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T>
void Write(char* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

void StoreMember(Descriptor* d, char* object, VORNNode* member, VORNNode* value) {
  VORNNode* arguments = member->child;
  VORNNode* deeper = arguments ? arguments->next : nullptr;
  int index = 0;
  switch (FindMemberIn(d, member->code, &index)) {
    case 1: {
      const VORNFieldInfo f = d->fields[index];
      // Both ReadOnly and Private fields can be written only from inside the class.
      if (f.access != 0 && !InsideClassOf(d, f.name)) {
        ScriptError(612,
                    "Attempt to update field %s in an object of type %s,\nbut this field is ReadOnly, or Private.\n",
                    NameOf(f.name), NameOf(d->head.code));
        return;
      }
      const int64_t n = MemberSubscript(arguments);
      if (VORNGetErrorState()) return;
      VORNStoreElement(f.type, object + f.offset, deeper, n, value, f.count);
      return;
    }
    case 2:
      // A method can't be assigned to, but one that returns a pointer can stand in the middle of a
      // subfield chain; the store then goes through that pointer.
      if (deeper) {
        VORNNode* result = CallWithArguments(d->methods[index], arguments, object, d->head.code);
        if (IsPointerValue(result))
          VORNStoreElement(result->code, result->value.pointer.address, deeper, 0, value,
                           static_cast<int64_t>(result->value.pointer.count));
        else
          ScriptError(600,
                      "An intrinsic function (%s) has been invoked within a subfield expression\nbut, the result is "
                      "not a pointer, and so the following subfield (%s) cannot\nbe evaluated.\n",
                      NameOf(member->code), NameOf(deeper->code));
        FreeValueNode(result);
        return;
      }
      ScriptError(
          600, "Attempt to assign to a field called `%s', in class `%s'\nbut, %s is a member function on that class.\n",
          NameOf(member->code), NameOf(d->head.code), NameOf(member->code));
      return;
    default:
      break;
  }
  if (VORNNode* dynamic = MethodNamed(d, "SetDynamicField")) {
    // The name and the value go as a list: a bare chain would hand the
    // method its first argument only.
    VORNNode* arguments2 = NewNode(VORN_KEYWORD, ',');
    arguments2->child = NewStringValue(NameOf(member->code));
    // A copy, because freeing the argument list below frees its nodes, while the value still
    // belongs to the caller.
    arguments2->child->next = CopyValueNode(value);
    FreeValueNode(CallMethod(dynamic, arguments2, object, d->head.code));
    FreeValueNode(arguments2);
    return;
  }
  ScriptError(601, "Structure/Class %s doesn't have a subfield called %s.", NameOf(d->head.code), NameOf(member->code));
}

// Without a subscript the text is replaced. With one, a single character is set, and a shorter
// text is first filled up with blanks: "ab" with n = 5 and "x" grows to 6 bytes and becomes "ab
// x".
void StoreText(char* element, int64_t n, VORNNode* value) {
  char* text = Read<char*>(element);
  const char* given = value->value.text;
  if (!n) {
    std::free(text);
    Write(element, strdup(given));
    return;
  }
  const size_t length = text ? std::strlen(text) : 0;
  if (static_cast<size_t>(n) > length) {
    text = static_cast<char*>(std::realloc(text, static_cast<size_t>(n) + 1));
    std::memset(text + length, ' ', static_cast<size_t>(n) - length);
    text[n] = 0;
  }
  // An empty text stores a blank, because a zero byte here would cut the text short.
  text[n - 1] = given[0] ? given[0] : ' ';
  Write(element, text);
}

// Takes a whole list, a text that becomes the only line, or with a subscript a text for one line.
// The lines are copied each time, so the value stays the caller's.
void StoreMString(char* element, int64_t n, VORNNode* value) {
  MStringSlot slot = Read<MStringSlot>(element);
  if (value->kind == VORN_STRINGLIST || value->kind == VORN_STRINGLIST_REF) {
    if (n) {
      ScriptError(605, "Attempt to assign an MString value to a single\nentry in another MString!\n");
      return;
    }
    // The copy is made before the old list is freed, so a value that refers to this same element
    // can be assigned to it.
    VORNNode* copy = NewStringListValue(value->value.list ? value->value.list->texts : nullptr);
    FreeMString(element);
    slot.list = copy->value.list;
    slot.count = slot.list->count;
    // Takes the list away from the node, so that freeing the node leaves it to the element.
    copy->kind = VORN_EMPTY;
    FreeValueNode(copy);
    Write(element, slot);
    return;
  }
  if (!CoerceBufferToString(value)) {
    ScriptError(600, "Attempt to assign illegal value to field of type %s.", "MSTRING");
    return;
  }
  if (!n) {
    // A borrowed array of one line and the closing null, just for the copy.
    char* one[2] = {value->value.text, nullptr};
    VORNNode* copy = NewStringListValue(one);
    FreeMString(element);
    slot.list = copy->value.list;
    slot.count = 1;
    copy->kind = VORN_EMPTY;
    FreeValueNode(copy);
    Write(element, slot);
    return;
  }
  // A subscripted store into an element that has no list yet starts from an empty one, so n = 1
  // appends its first line.
  if (!slot.list) {
    VORNNode* empty = NewStringListValue(nullptr);
    slot.list = empty->value.list;
    empty->kind = VORN_EMPTY;
    FreeValueNode(empty);
  }
  VORNStringList* list = slot.list;
  if (n > list->count + 1) {
    ScriptError(605, "Attempt to write to entry %d of an MString\nwith only %d entries now.\n", static_cast<int>(n),
                list->count);
    // The list may have been created a few lines above; without this store nothing would refer to
    // it any more.
    Write(element, slot);
    return;
  }
  // Room for the old lines, the new one and the closing null: with three lines present, five
  // pointers.
  if (n == list->count + 1) {
    list->texts =
        static_cast<char**>(std::realloc(list->texts, (static_cast<size_t>(list->count) + 2) * sizeof(char*)));
    list->texts[list->count++] = strdup(value->value.text);
    list->texts[list->count] = nullptr;
  } else {
    std::free(list->texts[n - 1]);
    list->texts[n - 1] = strdup(value->value.text);
  }
  slot.count = list->count;
  Write(element, slot);
}

void AddFieldTo(Descriptor* d, int nameId, int typeCode, int64_t count, int access);

// Inherited methods are shared with the base that defined them and must outlive this descriptor,
// so just the class's own are destroyed.
void FreeDescriptor(Descriptor* d) {
  for (VORNNode* m : d->methods)
    if (DefiningClass(m) == d->head.code) DestroySymbolEntry(m);
  delete d;
}

// Fields of a script's declaration, sections in place.
void DeclareFields(Descriptor* d, VORNNode* fields, int access, int section) {
  // Stops at the first error, which leaves the fields declared up to then in place.
  for (VORNNode* f = fields; f && !VORNGetErrorState(); f = f->next) {
    // A keyword node is an access section, with its fields as children. It is handled by a second
    // call with the section's code, and a section met inside that call is refused.
    if (f->kind == VORN_KEYWORD) {
      const int inner = f->code == VK_Private ? 2 : 1;
      if (section) {
        ScriptError(607, "%s nested within %s in definition of the class %s.\nData access clauses may not be nested.\n",
                    inner == 2 ? "Private" : "ReadOnly", section == VK_Private ? "Private" : "ReadOnly",
                    NameOf(d->head.code));
        return;
      }
      DeclareFields(d, f->child, inner, f->code);
      continue;
    }
    if (!f->child || f->child->kind != VORN_IDENTIFIER) continue;
    // A field without a dimension is a single element.
    int64_t count = 1;
    if (f->child->child) count = EvalInteger(f->child->child);
    if (VORNGetErrorState()) return;
    // VT_INT is stored as VT_INTEGER with its pointer levels kept, so the layout deals with one
    // code for both.
    const int type = (f->code & VORN_TYPE_MASK) == VT_INT ? (f->code & ~VORN_TYPE_MASK) | VT_INTEGER : f->code;
    AddFieldTo(d, f->child->code, type, count, access);
  }
}

// Checks the field and places it behind the last one. With element sizes 1, 8 and 1, the offsets
// are 0, 8 and 16; the size goes from 1 to 16 and then, from 17 rounded up, to 24 with 7 bytes of
// padding. A further one-byte field goes to 17, into that padding.
void AddFieldTo(Descriptor* d, int nameId, int typeCode, int64_t count, int access) {
  const char* field = NameOf(nameId);
  const char* owner = NameOf(d->head.code);
  // Fields of the base are in this vector already, so a derived class can't use one of their names
  // again.
  for (const VORNFieldInfo& f : d->fields)
    if (f.name == nameId) {
      ScriptError(607, "Field %s appears more than once in the definitions of\nthe structure or class %s\n", field,
                  owner);
      return;
    }
  const int base = typeCode & VORN_TYPE_MASK;
  const int level = Level(typeCode);
  if (base == VT_STRING || base == VT_MSTRING) {
    const bool one = base == VT_STRING;
    if (count != 1) {
      ScriptError(605,
                  one ? "Field %s attempts to declare array of STRINGs in\nthe structure or class %s\n"
                      : "Field %s attempts to declare array of MSTRINGs in\nthe structure or class %s\n",
                  field, owner);
      return;
    }
    if (level) {
      ScriptError(605,
                  one ? "Field %s attempts to declare pointer to STRING in\nthe structure or class %s\n"
                      : "Field %s attempts to declare pointer to MSTRING in\nthe structure or class %s\n",
                  field, owner);
      return;
    }
  }
  // The target of a pointer field must be known as well. The class's own descriptor is in the list
  // before its fields are declared, so it may hold pointers to its own type.
  Descriptor* type = Find(base);
  if (!type) {
    ScriptError(601,
                level ? "Attempt to declare ptr field %s in class or structure %s\nto be of type %s, but that type is "
                        "not known.\n"
                      : "Attempt to declare field %s in class or structure %s\nto be of type %s, but that type is not "
                        "known.\n",
                field, owner, NameOf(base));
    return;
  }
  int64_t alignment = 1;
  int64_t element = type->size;
  if (level) {
    alignment = kPointerSize;
    element = kPointerSize;
  } else if (IsBasic(base)) {
    alignment = BasicAlignment(base);
  } else {
    // A nested structure takes the alignment the enclosing type has
    // reached, and never less than its own strictest field.
    alignment = d->align > type->align ? d->align : type->align;
  }
  if (alignment > d->align) d->align = alignment;
  // Where the last field really ends, without the filler behind it.
  const int64_t end = d->size - d->padding;
  // Rounds up to the next multiple of the alignment: 1 with alignment 8 gives (1 + 7) / 8 * 8 = 8.
  const int64_t offset = (end + alignment - 1) / alignment * alignment;
  int64_t size = offset + count * element;
  const int64_t padded = (size + d->align - 1) / d->align * d->align;
  d->padding = padded - size;
  d->size = padded;
  d->fields.push_back({nameId, typeCode, count, offset, access});
}

}  // namespace

// Makes an empty or inherited descriptor and puts it in the list; the class's own fields are added
// afterwards. The base is checked first, so an unknown one leaves an existing declaration of the
// name as it was.
void DefineScriptClass(int nameId, int baseId, int flags, int list) {
  Descriptor* base = nullptr;
  if (baseId) {
    base = Find(baseId);
    if (!base) {
      ScriptError(601, "Class %s declared as Inheriting from class %s, but\nclass %s is not defined.\n", NameOf(nameId),
                  NameOf(baseId), NameOf(baseId));
      return;
    }
  }
  DestroyInList(list, nameId);
  auto* d = new Descriptor();
  d->head.kind = 530;
  d->head.code = nameId;
  d->base = baseId;
  d->flags = static_cast<uint8_t>(flags);
  if (base) {
    // Being a system class, or having objects of its own making, passes to derived classes. The
    // marks for having nothing to run don't, since a derived class may add fields or methods that
    // need them.
    d->flags |= base->flags & (kSystemClass | kAllocated);
    d->allocator = base->allocator;
    // Copies the pointers, not the methods, as they stand now; a method added to the base later is
    // not seen here.
    d->methods = base->methods;
    // The fields are placed again in the base's order, ahead of any new ones, so that methods of
    // the base find them in a derived object.
    for (const VORNFieldInfo& f : base->fields) AddFieldTo(d, f.name, f.type, f.count, f.access);
  }
  AddToList(list, &d->head);
}

// With kAllocated set, VORNAllocateObjects gets the object from make, one at a time, and
// VORNFreeObjects hands it to release instead of freeing it.
void VORNDefineNativeClass(int nameId, void* (*make)(), void (*release)(void*)) {
  DefineScriptClass(nameId, 0, kAllocated, 9);
  Descriptor* d = Find(nameId);
  if (!d) return;
  d->make = make;
  d->release = release;
}

void VORNDeclareObjectClasses() {
  // Every library's system interface classes derive from these, and a
  // class takes over its base's methods only when it is declared, so they
  // come first and are declared once: declaring one again would drop every
  // class derived from it.
  static const struct {
    const char* name;
    const char* base;
    int flags;
  } kClasses[] = {{"XOMObject", nullptr, kSystemClass}, {"XOMEvent", "XOMObject", 0},
                  {"XOMEvObject", "XOMObject", 0},      {"XOMContainer", "XOMObject", 0},
                  {"XOMIter", "XOMObject", 0},          {"XOM2CBInfo", "XOMObject", kSystemClass},
                  {"XOMColorEx", "XOMObject", 0},       {"TYRNObject", "XOMEvObject", 0}};
  // The table has each base ahead of the classes that name it, so the base is declared by the time
  // it is looked up.
  for (const auto& c : kClasses) {
    AddSymbolName(c.name, 0);
    const int id = FindSymbolId(c.name);
    if (Find(id)) continue;
    int base = 0;
    if (c.base) {
      AddSymbolName(c.base, 0);
      base = FindSymbolId(c.base);
    }
    DefineScriptClass(id, base, c.flags, 9);
  }
}

// The list still belongs to the element; null means that nothing has been stored yet.
VORNStringList* VORNMStringLines(const void* element) {
  MStringSlot slot{};
  std::memcpy(&slot, element, sizeof slot);
  return slot.list;
}

// Copies the texts before the old list goes, so they may be lines of this very element. The last
// two statements leave the copied list with the element and free just the node.
void VORNSetMStringLines(void* element, char* const* texts) {
  VORNNode* copy = NewStringListValue(texts);
  FreeMString(static_cast<char*>(element));
  MStringSlot slot{copy->value.list->count, copy->value.list};
  std::memcpy(element, &slot, sizeof slot);
  copy->kind = VORN_EMPTY;
  FreeValueNode(copy);
}

// Builds the tree DeclareFields expects: a node with the type, below it the name, and below that
// the count. A count of 0 is left out and then reads as one element.
VORNNode* VORNFieldDeclaration(int type, const char* name, int count) {
  AddSymbolName(name, 0);
  VORNNode* declaration = NewNode(VORN_IDENTIFIER, type);
  declaration->child = NewNode(VORN_IDENTIFIER, FindSymbolId(name));
  if (count) declaration->child->child = NewNode(VORN_INTEGER, count);
  return declaration;
}

// Takes over the field tree and frees it, whether or not the declaration succeeded.
void VORNDeclareBuiltinClass(int nameId, VORNNode* fields) {
  DefineScriptClass(nameId, 0, 0, 9);
  Descriptor* d = VORNGetErrorState() ? nullptr : Find(nameId);
  if (d) DeclareFields(d, fields, 0, 0);
  FreeValueNode(fields);
}

void VORNDeclareClass(int nameId, VORNNode* fields, int baseId) {
  // The direct base is enough to test, because DefineScriptClass passes kSystemClass on to derived
  // classes.
  if (const Descriptor* base = baseId ? Find(baseId) : nullptr; base && (base->flags & kSystemClass)) {
    ScriptError(608,
                "Class %s declared as inheriting from class %s, but\nclass %s is a special system interface class, "
                "and\ncan't be used as a base class for user defined classes.\n",
                NameOf(nameId), NameOf(baseId), NameOf(baseId));
    FreeValueNode(fields);
    return;
  }
  // The start-up's built-in structures are the program's; a script's go
  // with its session.
  const int list = nameId == VT_Vertex || nameId == VT_GeoInfo ? 9 : 6;
  DefineScriptClass(nameId, baseId, 0, list);
  // The error state comes first: after a failed definition Find could still return an earlier
  // class of that name, which must not be given these fields.
  Descriptor* d = VORNGetErrorState() ? nullptr : Find(nameId);
  if (d) DeclareFields(d, fields, 0, 0);
  FreeValueNode(fields);
  if (!d) return;
  // Tells every ancestor that has a hook, the nearest first. The hook gets the new class and its
  // direct base, not the ancestor it was found on.
  for (int ancestor = baseId; ancestor;) {
    const Descriptor* a = Find(ancestor);
    if (!a) break;
    if (a->subclassHook) a->subclassHook(nameId, baseId);
    ancestor = a->base;
  }
}

void VORNSetClassAllocation(int classId, int flags, void* (*allocator)(VORNNode* descriptor, int64_t size),
                            void (*subclassHook)(int classId, int baseId)) {
  Descriptor* d = Find(classId);
  if (!d) return;
  // Replaces the flags as a whole, so the ones to be kept have to be passed in again.
  d->flags = static_cast<uint8_t>(flags);
  d->allocator = allocator;
  d->subclassHook = subclassHook;
}

void VORNDefineBasicType(int code, int size) {
  DestroyInList(9, code);
  auto* d = new Descriptor();
  d->head.kind = 530;
  d->head.code = code;
  d->size = size;
  d->align = BasicAlignment(code);
  // STRING and MSTRING own heap memory and so have to be destroyed. None of the basic types needs
  // an Initialize, since storage starts out zeroed.
  d->flags = code == VT_STRING || code == VT_MSTRING ? kOwnsMemory | kNoInit : kOwnsMemory | kNoInit | kNoDestroy;
  AddToList(9, &d->head);
}

void VORNAddField(int classId, int nameId, int typeCode, int64_t count, int access) {
  if (Descriptor* d = Find(classId)) AddFieldTo(d, nameId, typeCode, count, access);
}

// Frees a descriptor the caller has already taken out of its list. Given the list, it first
// removes the classes derived from this one, which hold pointers to its methods; a null list frees
// just the one.
void VORNRemoveClass(VORNNode** list, VORNNode* descriptor) {
  auto* d = reinterpret_cast<Descriptor*>(descriptor);
  if (list && !IsBasic(d->head.code)) {
    // Classes derived from this one in the same list go with it.
    for (VORNNode** link = list; *link;) {
      VORNNode* entry = *link;
      // Finds direct descendants; deeper ones go in the nested call.
      if (entry->kind == 530 && reinterpret_cast<Descriptor*>(entry)->base == d->head.code) {
        *link = entry->next;
        entry->next = nullptr;
        VORNUncacheEntry(entry);
        VORNRemoveClass(list, entry);
        // The nested call may have removed further entries, among them the one that link points
        // into, so the search starts again at the head.
        link = list;
      } else {
        link = &entry->next;
      }
    }
  }
  FreeDescriptor(d);
}

void VORNForEachClassMethod(void (*visit)(VORNNode* method, void* data), void* data) {
  VORNListIterator classes;
  ListIteratorInit(&classes, 3);
  while (VORNNode* entry = ListIteratorNext(&classes)) {
    if (entry->kind != 530) continue;
    const auto* d = reinterpret_cast<const Descriptor*>(entry);
    // A method appears in the descriptor of each class that inherited it; testing the defining
    // class visits it once.
    for (VORNNode* m : d->methods)
      if (m && m->kind == 516 && DefiningClass(m) == d->head.code) visit(m, data);
  }
}

// Returns 0 both for a class without a base and for an unknown type.
int VORNClassBase(int typeCode) {
  const Descriptor* d = Find(typeCode);
  return d ? d->base : 0;
}

// A class doesn't count as derived from itself; callers that want that compare the ids first.
int VORNIsDerivedFrom(int classId, int ancestorId) {
  int steps = 0;
  for (int type = VORNClassBase(classId); type && steps < 64; type = VORNClassBase(type), ++steps)
    if (type == ancestorId) return 1;
  return 0;
}

// The result is that of FindMemberIn. The index may be null, and is set to 0 when nothing is
// found.
int VORNFindMember(int classId, int nameId, int* index) {
  const Descriptor* d = Find(classId);
  int at = 0;
  const int found = d ? FindMemberIn(d, nameId, &at) : 0;
  if (index) *index = at;
  return found;
}

// Takes over the method: it ends up in the class or is destroyed here when 0 is returned, so the
// caller must not use it afterwards in that case.
int VORNAddMethod(int classId, VORNNode* method) {
  Descriptor* d = Find(classId);
  if (!d) {
    DestroySymbolEntry(method);
    return 0;
  }
  const char* name = NameOf(method->code);
  const char* owner = NameOf(classId);
  const int arguments = ParameterCount(method);
  const bool procedure = method->kind == 516;
  const char* problem = nullptr;
  // These methods are called by this code with fixed arguments, none for Initialize and Destroy,
  // one for GetDynamicField and two for SetDynamicField, so a script procedure has to match that.
  // Intrinsics are not checked.
  if (procedure && arguments != 0 && (!std::strcmp(name, "Initialize") || !std::strcmp(name, "Destroy"))) {
    ScriptError(607,
                "Attempt to define `%s' method on class `%s' failed.\nInitialize() and Destroy() methods cannot have "
                "any arguments.\n",
                name, owner);
    problem = name;
  } else if (procedure && arguments != 1 && !std::strcmp(name, "GetDynamicField")) {
    ScriptError(607,
                "Attempt to define GetDynamicField() method on class `%s'\nbut, it has the wrong argument list.  "
                "GetDynamicField()\nmethods are special, and must take one field name as argument\n",
                owner);
    problem = name;
  } else if (procedure && arguments != 2 && !std::strcmp(name, "SetDynamicField")) {
    ScriptError(607,
                "Attempt to define SetDynamicField() method on class `%s'\nbut, it has the wrong argument list.  "
                "SetDynamicField()\nmethods are special, and must take two fields as\narguments, a field name, and a "
                "value.\n",
                owner);
    problem = name;
  }
  if (problem) {
    DestroySymbolEntry(method);
    return 0;
  }
  for (auto it = d->methods.begin(); it != d->methods.end(); ++it) {
    if ((*it)->code != method->code) continue;
    // An inherited method is replaced in this class alone, as the base still owns and uses the old
    // node. One the class defined itself is destroyed.
    if (DefiningClass(*it) != classId) {
      *it = method;
    } else {
      DestroySymbolEntry(*it);
      d->methods.erase(it);
      d->methods.push_back(method);
    }
    // A class of the same list derived from this one keeps the method it
    // inherited until it is declared again.
    return 1;
  }
  d->methods.push_back(method);
  return 1;
}

// Returns zeroed and initialised storage, recorded so that pointers into it can be measured later.
// Objects from make or an allocator are passed on as they come and are not recorded.
void* VORNAllocateObjects(int typeCode, int64_t count) {
  if (typeCode & ~VORN_TYPE_MASK) {
    if ((typeCode & VORN_TYPE_MASK) == VT_INT) typeCode = (typeCode & ~VORN_TYPE_MASK) | VT_INTEGER;
  } else if (typeCode == VT_INT) {
    typeCode = VT_INTEGER;
  }
  if (count < 1) count = 1;
  Descriptor* d = Level(typeCode) ? nullptr : Find(typeCode);
  if (d && (d->flags & (kSystemClass | kAllocated))) {
    // A system class without its own way to make objects can't be created from a script at all.
    if (!(d->flags & kAllocated)) {
      ScriptError(608,
                  "An attempt to allocate object(s) of the class %s has\nfailed, because this is a special system "
                  "interface\nclass.  Objects of this, and similar classes can only be\ncreated via application "
                  "provided intrinsics, if at all.\n",
                  NameOf(typeCode));
      return nullptr;
    }
    if (count != 1) {
      ScriptError(608,
                  "An attempt to allocate objects of the class %s has\nfailed because this is a special system "
                  "interface\nclass.  Objects of this class can be created using\nnormal dynamic methods, but only one "
                  "object at a\ncan be created.\n",
                  NameOf(typeCode));
      return nullptr;
    }
    // A make function takes precedence over an allocator; with neither there is no object and the
    // result is null.
    if (d->make) return d->make();
    return d->allocator ? d->allocator(&d->head, d->size) : nullptr;
  }
  // An unknown type is counted in single bytes.
  const int64_t element = Level(typeCode) ? kPointerSize : (d ? d->size : 1);
  const int64_t bytes = count * (element > 0 ? element : 1);
  // Zeroed memory is what makes STRING and MSTRING elements start out empty, with null pointers
  // that can be freed.
  char* memory = static_cast<char*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!memory) {
    ScriptError(605, "Out of memory allocating %ld elements of type %s.", static_cast<long>(count), NameOf(typeCode));
    return nullptr;
  }
  // Recorded before the Initialize methods run, so that the object is already known when they
  // follow pointers into it.
  Allocations()[reinterpret_cast<uintptr_t>(memory)] = {bytes, typeCode, d && !IsBasic(typeCode) ? d->serial : 0};
  if (d && !(d->flags & kNoInit) && (!d->fields.empty() || !d->methods.empty()))
    for (int64_t k = 0; k < count; ++k) Initialize(d, memory + k * d->size);
  return memory;
}

void VORNFreeObjects(void* memory, int typeCode, int64_t count) {
  if (!memory) return;
  // A block from an earlier declaration gets no descriptor here: today's offsets don't fit it, so
  // its memory is freed without running Destroy.
  Descriptor* d = Level(typeCode) || Outdated(memory) ? nullptr : Find(typeCode);
  if (d && d->release) return d->release(memory);
  if (d && !(d->flags & kNoDestroy)) {
    const bool system = d->flags & (kSystemClass | kAllocated);
    // Objects of system classes are made one at a time, so a larger count is not followed.
    const int64_t n = system ? 1 : count;
    for (int64_t k = 0; k < n; ++k) Destroy(d, static_cast<char*>(memory) + k * d->size);
  }
  // Such objects were not allocated here; they have been destroyed above, and their memory stays
  // with the code that supplied it.
  if (d && (d->flags & (kSystemClass | kAllocated))) return;
  // The record goes with the block, since the allocator may hand out the same address again for
  // another type.
  Allocations().erase(reinterpret_cast<uintptr_t>(memory));
  std::free(memory);
}

void* VORNAllocateScriptBlock(int typeCode, int64_t count) {
  void* memory = VORNAllocateObjects(typeCode, count);
  auto found = Allocations().find(reinterpret_cast<uintptr_t>(memory));
  // Nothing is marked when the allocation failed or the object came from the class's own make, as
  // neither is on record.
  if (found != Allocations().end()) found->second.script = true;
  return memory;
}

// Only the start address of a block counts; a pointer into its middle gives 0.
int VORNIsScriptBlock(const void* memory) {
  const auto found = memory ? Allocations().find(reinterpret_cast<uintptr_t>(memory)) : Allocations().end();
  return found != Allocations().end() && found->second.script ? 1 : 0;
}

// Resizes a script's own block in place where possible. Elements cut off are destroyed first, and
// added ones are zeroed and initialised.
void* VORNReallocateObjects(void* memory, int typeCode, int64_t count) {
  if (typeCode == VT_INT) typeCode = VT_INTEGER;
  if (count < 1) count = 1;
  auto& all = Allocations();
  const auto found = memory ? all.find(reinterpret_cast<uintptr_t>(memory)) : all.end();
  Descriptor* d = Level(typeCode) ? nullptr : Find(typeCode);
  const int64_t element = Level(typeCode) ? kPointerSize : (d && d->size > 0 ? d->size : 1);
  const int64_t bytes = count * element;
  if (found == all.end() || !found->second.script) {
    // A block that belongs to a variable, or to nobody known here, is
    // copied into a new one and left to its owner.
    char* fresh = static_cast<char*>(VORNAllocateScriptBlock(typeCode, count));
    // Counted in bytes from the pointer to the end of its block. Null or foreign memory gives 0,
    // and nothing is copied then.
    const int64_t known = KnownCount(memory, 1);
    if (fresh && memory && known > 0) std::memcpy(fresh, memory, static_cast<size_t>(std::min(known, bytes)));
    return fresh;
  }
  // A copy, because the map entry is erased before these numbers are used for the last time.
  const Allocation before = found->second;
  const bool sameType = before.type == typeCode && d && !(d->flags & kNoDestroy) && d->size > 0;
  // The surplus elements are destroyed before realloc drops their bytes, or the texts they own
  // would be lost. Going from ten elements of 16 bytes to four destroys indexes 4 to 9.
  if (sameType && bytes < before.bytes)
    for (int64_t k = count; k < before.bytes / d->size; ++k) Destroy(d, static_cast<char*>(memory) + k * d->size);
  char* moved = static_cast<char*>(std::realloc(memory, static_cast<size_t>(bytes)));
  if (!moved) {
    ScriptError(605, "Out of memory allocating %ld elements of type %s.", static_cast<long>(count), NameOf(typeCode));
    return nullptr;
  }
  all.erase(found);
  Allocation& now = all[reinterpret_cast<uintptr_t>(moved)];
  now = {bytes, typeCode, d && !IsBasic(typeCode) ? d->serial : 0};
  now.script = true;
  if (bytes > before.bytes) {
    std::memset(moved + before.bytes, 0, static_cast<size_t>(bytes - before.bytes));
    // Starts at the first element wholly inside the added part: after 160 old bytes with size 16,
    // (160 + 15) / 16 = 10.
    if (d && d->size > 0 && !(d->flags & kNoInit) && (!d->fields.empty() || !d->methods.empty()))
      for (int64_t k = (before.bytes + d->size - 1) / d->size; k < count; ++k) Initialize(d, moved + k * d->size);
  }
  return moved;
}

int64_t VORNTypeSize(int typeCode) { return SizeOf(typeCode); }

int64_t VORNKnownCount(const void* address, int64_t elementSize) { return KnownCount(address, elementSize); }

// Returns the full number of fields even when room is smaller, so a caller can tell that its array
// didn't hold them all; -1 means an unknown type.
int VORNClassFields(int typeCode, VORNFieldInfo* out, int room) {
  const Descriptor* d = Find(typeCode);
  if (!d) return -1;
  const int count = static_cast<int>(d->fields.size());
  for (int i = 0; i < count && i < room; ++i) out[i] = d->fields[i];
  return count;
}

void ProjInfoToGeoInfo(const ProjInfo_t* georef, void* geoInfo, int pixels, int lines) {
  // Units, the four corner numbers, the fifteen parameters and the two
  // integers, where the structure's declaration put them.
  VORNFieldInfo fields[22];
  // One units text, four corners, fifteen parameters and two integers make 22; a declaration with
  // another number of fields is left alone.
  if (!georef || !geoInfo || VORNClassFields(VT_GeoInfo, fields, 22) != 22) return;
  char* record = static_cast<char*>(geoInfo);
  char units[24] = {};
  const int code = DecodeGeosys(georef->geosys, units);
  std::memcpy(record + fields[0].offset, units, sizeof units);
  // The record holds the far corner instead of the pixel size: 100 pixels of 30 from 500000 end at
  // 503000.
  const double corners[4] = {georef->ul_x, georef->ul_y, georef->ul_x + pixels * georef->pixel_x,
                             georef->ul_y + lines * georef->pixel_y};
  for (int i = 0; i < 4; ++i) std::memcpy(record + fields[1 + i].offset, &corners[i], sizeof(double));
  const bool parameters = RequiresProjInfo(code);
  for (int i = 0; i < 15; ++i) {
    // Zeros are written when the projection takes no parameters, so that nothing from an earlier
    // use stays in the record.
    const double value = parameters ? georef->parms[i] : 0;
    std::memcpy(record + fields[5 + i].offset, &value, sizeof value);
  }
  const int32_t landsat[2] = {parameters ? georef->lsat_number : 0, parameters ? georef->path_number : 0};
  for (int i = 0; i < 2; ++i) std::memcpy(record + fields[20 + i].offset, &landsat[i], sizeof(int32_t));
}

void GeoInfoToProjInfo(const void* geoInfo, ProjInfo_t* georef, int pixels, int lines) {
  VORNFieldInfo fields[22];
  if (!georef || !geoInfo || VORNClassFields(VT_GeoInfo, fields, 22) != 22) return;
  InitProjInfo(georef, 0);
  const char* record = static_cast<const char*>(geoInfo);
  // One byte more than the field, so a units text that fills all 24 is still terminated.
  char units[25] = {};
  std::memcpy(units, record + fields[0].offset, 24);
  std::snprintf(georef->geosys, sizeof georef->geosys, "%.16s", units);
  double corners[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&corners[i], record + fields[1 + i].offset, sizeof(double));
  georef->ul_x = corners[0];
  georef->ul_y = corners[1];
  // Undoes the corner calculation, (503000 - 500000) / 100 = 30; without pixels or lines the size
  // is 0, which avoids the division.
  georef->pixel_x = pixels > 0 ? (corners[2] - corners[0]) / pixels : 0;
  georef->pixel_y = lines > 0 ? (corners[3] - corners[1]) / lines : 0;
  // The record holds georeferencing from here on: the projection engine
  // takes none without the mark, parameters or not.
  georef->flags |= 1;
  char decoded[24] = {};
  // Projections without parameters keep what InitProjInfo put there.
  if (!RequiresProjInfo(DecodeGeosys(units, decoded))) return;
  for (int i = 0; i < 15; ++i) std::memcpy(&georef->parms[i], record + fields[5 + i].offset, sizeof(double));
  int32_t landsat[2];
  for (int i = 0; i < 2; ++i) std::memcpy(&landsat[i], record + fields[20 + i].offset, sizeof(int32_t));
  georef->lsat_number = landsat[0];
  georef->path_number = landsat[1];
}

// Minus one marks an unknown type, because 0 is a valid set of flags.
int VORNClassFlags(int typeCode) {
  const Descriptor* d = Find(typeCode);
  return d ? d->flags : -1;
}

// Reads element n of count elements, with n = 0 for no subscript. Pointer levels are followed one
// per call until the base type is reached; there a subfield goes on to LoadMember, which calls
// back here for the field's own type.
VORNNode* VORNLoadElement(int typeCode, void* memory, VORNNode* subfield, int64_t n, int64_t count) {
  const int level = Level(typeCode);
  const int base = typeCode & VORN_TYPE_MASK;
  if (n < 0) {
    ScriptError(605, "Subscript value less than 1.");
    return NewNumberValue(0);
  }
  // STRING and MSTRING are left out because n selects a character or a line inside the one
  // element, and those cases check it themselves.
  if (n > count && base != VT_STRING && base != VT_MSTRING) {
    ScriptError(605, "Array subscript (%d) larger than array max (%d).", static_cast<int>(n), static_cast<int>(count));
    return NewNumberValue(0);
  }
  const int64_t i = n ? n - 1 : 0;
  if (level) {
    if (!memory) {
      ScriptError(608, "Attempt to reference through a NULL pointer of type %s.", NameOf(base));
      return NewNumberValue(0);
    }
    // The bare name of a pointer array stands for the array, not for its first pointer.
    if (!subfield && !n && count != 1) return NewPointerValue(typeCode, static_cast<int>(count), memory);
    void* slot = Read<void*>(static_cast<char*>(memory) + i * kPointerSize);
    const int pointed = typeCode - VORN_PTR_LEVEL;
    // The slot holds just an address, so how far it reaches comes from the recorded allocations,
    // and is 0 for foreign memory.
    const int64_t known = KnownCount(slot, SizeOf(pointed));
    if (!subfield) return NewPointerValue(pointed, static_cast<int>(known), slot);
    if (!slot) {
      ScriptError(608, "Attempt to reference through a NULL pointer of type %s.", NameOf(base));
      return NewNumberValue(0);
    }
    return VORNLoadElement(pointed, slot, subfield, 0, known);
  }
  Descriptor* d = Find(base);
  // The age of the memory matters only for a subfield, where the offsets of today's declaration
  // would be applied to it.
  if (!d || (subfield && Outdated(memory))) {
    ScriptError(601, "Nonexistent structure type.");
    return NewNumberValue(0);
  }
  if (!memory) {
    if (subfield)
      ScriptError(608, "Attempt to reference field %s from structure of type %s\nthrough a NULL PTR.\n",
                  NameOf(subfield->code), NameOf(base));
    else
      ScriptError(608, "Attempt to reference through a NULL pointer of type %s.", NameOf(base));
    return NewNumberValue(0);
  }
  char* at = static_cast<char*>(memory);
  if (IsBasic(base) && subfield) {
    ScriptError(601, "%s is not a known member of structure/class %s.\n", NameOf(subfield->code), NameOf(base));
    return NewNumberValue(0);
  }
  switch (base) {
    case VT_STRING: {
      const char* text = Read<char*>(at);
      if (!n) return NewStringValue(text);
      const size_t length = text ? std::strlen(text) : 0;
      // Positions past the end read as a blank.
      const char one[2] = {static_cast<size_t>(n) <= length ? text[n - 1] : ' ', 0};
      return NewStringValue(one);
    }
    case VT_MSTRING: {
      const MStringSlot slot = Read<MStringSlot>(at);
      if (!n) {
        // Refers to the stored list without copying it, so the node is good only as long as the
        // element keeps that list.
        VORNNode* ref = NewNode(VORN_STRINGLIST_REF, slot.list ? slot.list->count : 0);
        ref->value.list = slot.list;
        return ref;
      }
      return NewStringValue(slot.list && n <= slot.list->count ? slot.list->texts[n - 1] : "");
    }
    case VT_CHAR:
      if (n) {
        const char one[2] = {at[i], 0};
        return NewStringValue(one);
      }
      return NewPointerValue(typeCode, static_cast<int>(count), memory);
    default:
      break;
  }
  if (!subfield) {
    // A structure, or a basic array without a subscript, is returned as a pointer from element i
    // on with the elements left: for count 10 and n = 4, i is 3 and the pointer covers 7.
    if (!IsBasic(base) || (!n && count != 1))
      return NewPointerValue(typeCode, static_cast<int>(count - i), at + i * d->size);
    at += i * d->size;
    switch (base) {
      case VT_BYTE:
        return NewNumberValue(Read<uint8_t>(at));
      case VT_INTEGER:
        return NewNumberValue(Read<int32_t>(at));
      case VT_FLOAT:
        return NewNumberValue(Read<float>(at));
      case VT_DOUBLE:
        return NewNumberValue(Read<double>(at));
      case VT_INT16S:
        return NewNumberValue(Read<int16_t>(at));
      case VT_INT16U:
        return NewNumberValue(Read<uint16_t>(at));
      default:
        ScriptError(601, "Nonexistent structure type.");
        return NewNumberValue(0);
    }
  }
  return LoadMember(d, at + i * d->size, subfield);
}

// Counterpart of VORNLoadElement with the same meaning of n and count. It follows pointer levels
// the same way and hands subfields to StoreMember.
void VORNStoreElement(int typeCode, void* memory, VORNNode* subfield, int64_t n, VORNNode* value, int64_t count) {
  const int level = Level(typeCode);
  const int base = typeCode & VORN_TYPE_MASK;
  if (n < 0) {
    ScriptError(605, "Illegal subscript `%d' in assignment .", static_cast<int>(n));
    return;
  }
  if (n > count && base != VT_STRING && base != VT_MSTRING) {
    ScriptError(605, "Array subscript (%d) larger than array max (%d).", static_cast<int>(n), static_cast<int>(count));
    return;
  }
  if (!memory) {
    ScriptError(608, "Attempt to assign through NULL data pointer.");
    return;
  }
  char* at = static_cast<char*>(memory);
  const int64_t i = n ? n - 1 : 0;
  if (level) {
    char* slotAt = at + i * kPointerSize;
    // A subfield, or a subscript on a single pointer, means the memory pointed to and not the
    // pointer itself.
    if (subfield || (n && count == 1)) {
      void* slot = Read<void*>(slotAt);
      const int pointed = typeCode - VORN_PTR_LEVEL;
      VORNStoreElement(pointed, slot, subfield, 0, value, KnownCount(slot, SizeOf(pointed)));
      return;
    }
    if (IsPointerValue(value)) {
      Write(slotAt, value->value.pointer.address);
      // The storage takes over memory the value owned.
      if (value->kind == VORN_BUFFER) value->kind = VORN_POINTER;
      return;
    }
    // Zero is the one number a pointer accepts, as null.
    if (IsNumber(value) && NumberOf(value) == 0) {
      Write<void*>(slotAt, nullptr);
      return;
    }
    // A text given to a single character pointer is written into the memory it points to, bounded
    // by what is known of that block.
    if (typeCode == VORN_TYPE_CHAR + VORN_PTR_LEVEL && count == 1 && value && value->kind == VORN_STRING) {
      void* slot = Read<void*>(slotAt);
      VORNStoreElement(VORN_TYPE_CHAR, slot, nullptr, 0, value, KnownCount(slot, 1));
      return;
    }
    ScriptError(601, "Nonexistent structure type `%s'.", NameOf(base));
    return;
  }
  Descriptor* d = Find(base);
  if (!d || (subfield && Outdated(memory))) {
    ScriptError(601, "Nonexistent structure type (%s).", NameOf(base));
    return;
  }
  if (!IsBasic(base)) {
    // Structures can't be assigned as a whole, only field by field.
    if (!subfield) {
      ScriptError(602, "Attempt to assign to complex type `%s'.", NameOf(base));
      return;
    }
    StoreMember(d, at + i * d->size, subfield, value);
    return;
  }
  if (subfield) {
    ScriptError(601, "Structure/Class %s doesn't have a subfield called %s.", NameOf(base), NameOf(subfield->code));
    return;
  }
  if (IsNumber(value)) {
    const double x = NumberOf(value);
    char* e = at + i * d->size;
    switch (base) {
      case VT_BYTE:
        // Values that don't fit wrap around, so 300 is stored as 44.
        return Write(e, static_cast<uint8_t>(static_cast<int64_t>(x)));
      case VT_INTEGER:
        return Write(e, static_cast<int32_t>(static_cast<int64_t>(x)));
      case VT_INT16S:
        return Write(e, static_cast<int16_t>(static_cast<int64_t>(x)));
      case VT_INT16U:
        // Keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
        return Write(e, static_cast<uint16_t>(static_cast<int64_t>(x) & 0xFFFF));
      case VT_FLOAT:
        return Write(e, static_cast<float>(x));
      case VT_DOUBLE:
        return Write(e, x);
      default:
        ScriptError(600, "Attempt to assign numeric value to a field of type %s.", NameOf(base));
        return;
    }
  }
  if (base == VT_MSTRING) return StoreMString(at, n, value);
  if ((base == VT_STRING || base == VT_CHAR) && CoerceBufferToString(value)) {
    if (base == VT_STRING) return StoreText(at, n, value);
    const char* text = value->value.text;
    // With a subscript, or in a single character, just the first character is stored, and an empty
    // text stores 0.
    if (n || count == 1) {
      at[i] = text[0];
      return;
    }
    const size_t length = std::strlen(text);
    // A text as long as the array or longer fills it to the end without a terminator: "abcd" into
    // four characters copies four bytes. "abc" also copies four, the last being its terminator.
    if (static_cast<int64_t>(length) >= count)
      std::memcpy(at, text, static_cast<size_t>(count));
    else
      std::memcpy(at, text, length + 1);
    return;
  }
  ScriptError(600, "Attempt to assign illegal value to field of type %s.", NameOf(base));
}
