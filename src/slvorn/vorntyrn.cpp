// The script classes of the rendering library's object model: objects of
// the tree as typed pointer values, their tree, link and liveness methods,
// the registry, the undo classes, script classes that are real tree
// objects (TYRNVornObject) and the event-code globals.
#include "slvorn/vorntyrn.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vornxom.h"

namespace {

// The handler behind TYRNObject.Action, set by SetTYRNActionHook. While it is null, Action does
// nothing and returns no value.
VORNIntrinsicHandler gActionHook = nullptr;

// Gives the symbol number of a name, entering the name first so that the look-up has something to
// find. The registration code calls it repeatedly with the same name and relies on getting the
// same number.
int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// Takes the address out of a pointer value, or null for other kinds. The cast checks nothing:
// whether the address is a live object must be settled by the caller, as ChangeParent and
// CreateObject do with IsLive.
TYRNObject* Object(VORNNode* value) {
  return value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER)
             ? static_cast<TYRNObject*>(value->value.pointer.address)
             : nullptr;
}
// The same address as Object gives, but left untyped, for the methods whose very question is
// whether there is an object behind it.
void* Address(VORNNode* value) {
  return value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER) ? value->value.pointer.address : nullptr;
}
// The text still belongs to the value, so it must not be freed or kept. Values that are no strings
// read as an empty text, never as null.
const char* Text(VORNNode* value) { return value && value->kind == VORN_STRING ? value->value.text : ""; }
// An empty text stands for "any" in the registry's look-ups.
const char* TextOrAny(VORNNode* value) {
  const char* text = Text(value);
  return *text ? text : nullptr;
}
// Missing and non-numeric values read as 0; fractions are cut off.
int Integer(VORNNode* value) { return value && value->kind == VORN_NUMBER ? static_cast<int>(value->value.number) : 0; }
VORNNode* Truth(int on) { return NewNumberValue(on ? 1 : 0); }
// Asks the registry about the address and the class name together, so a live object of an
// unrelated class can fail as well.
bool IsLive(const void* pointer, const char* className) { return GetTYRNRegistry()->Verify(pointer, className) != 0; }

// A rendering-library object that a script class declared itself, laid
// out at the start of the script object's ObjectData block; its class name
// is the script class's, so the registry and the typing of pointer values
// see the script's own class.
class TYRNVornNative : public TYRNObject {
 public:
  // The object starts without parent or name. The class number is kept instead of a name, and
  // GetClassName turns it into text.
  explicit TYRNVornNative(int32_t classId) : TYRNObject(nullptr, nullptr), scriptClass(classId) {}
  const char* GetClassName() const override {
    // Looked up on each call. A number without a symbol falls back to the common base class, so
    // callers get a class the registry knows.
    const char* name = SymbolIdName(scriptClass);
    return name ? name : "TYRNVornObject";
  }
  // The block holding the object came from calloc, with the script's
  // fields behind it.
  static void operator delete(void* block) { std::free(block); }

 private:
  // The code of the script class's descriptor, or 0 when the object was made without one.
  int32_t scriptClass;
};

// ObjectData covers the native object, rounded to the strictest field
// alignment so that the script's own fields behind it stay aligned.
constexpr int64_t kObjectDataSize = (static_cast<int64_t>(sizeof(TYRNVornNative)) + 7) / 8 * 8;

// The allocation hook of TYRNObject. Descriptor and size are not needed, as a plain object has no
// script fields behind it.
void* NewPlainObject(VORNNode*, int64_t) { return new TYRNObject(nullptr, nullptr); }

// The full instance size, handed from the allocator's caller to the
// allocation; -1 between allocations.
int64_t gVornObjectSize = -1;

// The allocation hook of TYRNVornObject. One zeroed block holds the native object at its start and
// the script's fields behind it, so those fields begin as zero. The block comes from calloc and
// has to go back through free, which is what the class's own operator delete does.
void* NewVornObject(VORNNode* descriptor, int64_t size) {
  // The block is never smaller than the native object, even for a size of 0; otherwise the
  // placement new below would write past its end.
  gVornObjectSize = size < kObjectDataSize ? kObjectDataSize : size;
  void* block = std::calloc(static_cast<size_t>(gVornObjectSize), 1);
  gVornObjectSize = -1;
  if (!block) return nullptr;
  return new (block) TYRNVornNative(descriptor ? descriptor->code : 0);
}

// Tells the registry which base a script class has. Without that entry the walk up the base
// classes in CreateTYRNPtrNode would stop at the script class's name and not reach TYRNObject.
void VornSubclassDeclared(int classId, int baseId) {
  const char* name = SymbolIdName(classId);
  const char* base = SymbolIdName(baseId);
  TYRNRegistry* registry = GetTYRNRegistry();
  // A class that already has a base in the registry keeps its entry, so a repeated declaration
  // does not register it twice.
  if (name && base && !registry->GetSuperClassRef(name)) registry->RegisterClass(nullptr, name, base, nullptr);
}

// ---- TYRNObject ----

VORNNode* ObjDestroy(int, VORNNode**) { return nullptr; }
VORNNode* ObjGetName(int, VORNNode** argv) {
  // An object may have no name; the script then sees an empty string.
  const char* name = Object(argv[0])->GetNameRef();
  return NewStringValue(name ? name : "");
}
VORNNode* ObjGetFullName(int, VORNNode** argv) {
  // The full name is allocated for the caller, unlike the borrowed one of GetNameRef. It is freed
  // once the string value has been made from it.
  char* full = Object(argv[0])->GetFullName();
  VORNNode* value = NewStringValue(full);
  std::free(full);
  return value;
}
VORNNode* ObjSetName(int, VORNNode** argv) {
  Object(argv[0])->SetName(Text(argv[1]));
  return nullptr;
}
VORNNode* ObjChangeParent(int, VORNNode** argv) {
  TYRNObject* parent = Object(argv[1]);
  // The new parent is checked here because a stale pointer would otherwise be linked into the
  // tree. Null skips the check and is handed on to ChangeParent.
  if (parent && !IsLive(parent, "TYRNObject")) {
    ScriptError(608, "TYRNObject.ChangeParent() given invalid new parent.");
    return nullptr;
  }
  Object(argv[0])->ChangeParent(parent);
  return nullptr;
}
// Objects go back to scripts through CreateTYRNPtrNode, which gives the value the object's own
// class as its type, or a null TYRNObject pointer when there is no parent.
VORNNode* ObjGetParent(int, VORNNode** argv) { return CreateTYRNPtrNode(Object(argv[0])->GetParent()); }
VORNNode* ObjAddChild(int, VORNNode** argv) {
  Object(argv[0])->AddChild(Object(argv[1]));
  return nullptr;
}
VORNNode* ObjRemoveChild(int, VORNNode** argv) {
  Object(argv[0])->RemoveChild(Object(argv[1]));
  return nullptr;
}
VORNNode* ObjGetChildren(int, VORNNode** argv) {
  // The script gets the address of the object's own array, not a copy, so the value is good only
  // as long as the object lives and shows later changes to the children. The 1 below counts the
  // container, not the children in it.
  const XOMArray& children = Object(argv[0])->GetChildren();
  return NewPointerValue(Id("XOMContainer"), 1, const_cast<XOMArray*>(&children));
}
VORNNode* ObjHasChild(int, VORNNode** argv) { return Truth(Object(argv[0])->HasChild(Object(argv[1]))); }
VORNNode* ObjGetChild(int, VORNNode** argv) { return CreateTYRNPtrNode(Object(argv[0])->GetChild(Integer(argv[1]))); }
VORNNode* ObjGetChildCount(int, VORNNode** argv) { return NewNumberValue(Object(argv[0])->GetChildCount()); }
VORNNode* ObjGetRoot(int, VORNNode** argv) { return CreateTYRNPtrNode(Object(argv[0])->GetRoot()); }
VORNNode* ObjGetNamedChild(int, VORNNode** argv) {
  return CreateTYRNPtrNode(Object(argv[0])->GetNamedChild(Text(argv[1])));
}
VORNNode* ObjGetDynamicField(int, VORNNode** argv) {
  TYRNObject* self = Object(argv[0]);
  // A field name that the class does not declare is taken as the name of a child, so scripts can
  // write the child's name like a field. When no child matches, error 601 names the field, the
  // object and its class.
  if (TYRNObject* child = self->GetNamedChild(Text(argv[1]))) return CreateTYRNPtrNode(child);
  const char* name = self->GetNameRef();
  ScriptError(601,
              "Attempt to access field `%s', in object `%s' of type\n%s failed.  No child object matches that "
              "name.\n",
              Text(argv[1]), name ? name : "", self->GetClassName());
  return nullptr;
}
VORNNode* ObjMakeLink(int argc, VORNNode** argv) {
  // argc counts the object itself, so the optional name is the third argument and the flag the
  // fourth. A name left out is passed as null, which is not the same as an empty text given by the
  // script.
  const char* name = argc >= 3 ? Text(argv[2]) : nullptr;
  const int flag = argc >= 4 && Integer(argv[3]) != 0;
  Object(argv[0])->MakeLink(Object(argv[1]), name, flag);
  return nullptr;
}
VORNNode* ObjBreakLink(int argc, VORNNode** argv) {
  Object(argv[0])->BreakLink(Object(argv[1]), argc >= 3 ? Text(argv[2]) : nullptr);
  return nullptr;
}
VORNNode* ObjGetLink(int argc, VORNNode** argv) {
  // Without an index the look-up uses 0. The same holds for GetBackLink.
  return CreateTYRNPtrNode(Object(argv[0])->GetLink(Text(argv[1]), argc >= 3 ? Integer(argv[2]) : 0));
}
VORNNode* ObjGetBackLink(int argc, VORNNode** argv) {
  return CreateTYRNPtrNode(Object(argv[0])->GetBackLink(Text(argv[1]), argc >= 3 ? Integer(argv[2]) : 0));
}
// The object's own link array, read through the TYRNLinkInfo structure.
VORNNode* LinkArray(const TYRNLinkInfo* links, int count) {
  // The value points straight into the object's links and carries their number, so the script can
  // index them. It owns nothing and must not outlive the object or a change to its links.
  return NewPointerValue(Id("TYRNLinkInfo"), links ? count : 0, links ? const_cast<TYRNLinkInfo*>(links) : nullptr);
}
VORNNode* ObjGetLinks(int, VORNNode** argv) {
  int count = 0;
  const TYRNLinkInfo* links = Object(argv[0])->GetLinksRef(&count);
  // With no links the pointer is dropped, so the script can test for null instead of getting an
  // address with no elements behind it.
  return LinkArray(count ? links : nullptr, count);
}
VORNNode* ObjGetBackLinks(int, VORNNode** argv) {
  int count = 0;
  const TYRNLinkInfo* links = Object(argv[0])->GetBackLinksRef(&count);
  return LinkArray(count ? links : nullptr, count);
}
VORNNode* ObjIsReferenced(int, VORNNode** argv) { return Truth(Object(argv[0])->IsReferenced()); }
VORNNode* ObjVerify(int argc, VORNNode** argv) {
  // Address is used instead of Object since the pointer may be dead; it is only looked up in the
  // registry. Without a class name, any live TYRNObject counts.
  return Truth(IsLive(Address(argv[0]), argc >= 2 ? Text(argv[1]) : "TYRNObject"));
}
VORNNode* ObjAssertVerify(int argc, VORNNode** argv) {
  void* pointer = Address(argv[0]);
  // This check must come first: the message of the second one reads the object's name and class,
  // which is possible only when the object is known to be alive.
  if (!IsLive(pointer, "TYRNObject")) {
    ScriptError(608, "TYRNObject.AssertVerify() invoked on invalid pointer.");
    return nullptr;
  }
  // Reached only for a live object, so a failure here means the wrong class.
  if (argc >= 2 && !IsLive(pointer, Text(argv[1]))) {
    const TYRNObject* object = static_cast<TYRNObject*>(pointer);
    const char* name = object->GetNameRef();
    ScriptError(608, "Object `%s/%s' is a valid TYRNObject,\nbut not of the class `%s' as required by AssertVerify().",
                name ? name : "", object->GetClassName(), Text(argv[1]));
  }
  return nullptr;
}
VORNNode* ObjAction(int argc, VORNNode** argv) { return gActionHook ? gActionHook(argc, argv) : nullptr; }

VORNNode* CreateObject(int argc, VORNNode** argv) {
  TYRNObject* parent = argc >= 1 ? Object(argv[0]) : nullptr;
  // Both arguments are optional and the parent may be any pointer value, so it is checked before
  // the constructor sees it. No parent at all is allowed and gives an object outside any tree.
  if (parent && !IsLive(parent, "TYRNObject")) {
    ScriptError(608, "CreateTYRNObject() passed invalid parent pointer.");
    return nullptr;
  }
  auto* object = new TYRNObject(parent, argc >= 2 ? Text(argv[1]) : nullptr);
  return CreateTYRNPtrNode(object);
}

// ---- TYRNRegistry ----

VORNNode* RegGetMatchingObject(int, VORNNode** argv) {
  // argv[0], the registry value the script called the method on, is not used: these methods all
  // work on the one registry that GetTYRNRegistry gives. Their own arguments therefore start at
  // argv[1].
  return CreateTYRNPtrNode(GetTYRNRegistry()->GetMatchingObject(TextOrAny(argv[1]), TextOrAny(argv[2])));
}
VORNNode* RegGetMatchingObjects(int, VORNNode** argv) {
  XOMBag* found = GetTYRNRegistry()->GetMatchingObjects(TextOrAny(argv[1]), TextOrAny(argv[2]));
  // When the registry returns no bag, the script gets a null pointer with count 0.
  return NewPointerValue(Id("XOMContainer"), found ? 1 : 0, found);
}
VORNNode* RegGetSuperClass(int, VORNNode** argv) {
  // A class without a known base gives an empty string, which lets a script loop upwards until the
  // text is empty.
  const char* super = GetTYRNRegistry()->GetSuperClassRef(Text(argv[1]));
  return NewStringValue(super ? super : "");
}
VORNNode* RegGetDebugMode(int, VORNNode** argv) {
  return NewNumberValue(GetTYRNRegistry()->GetDebugMode(Text(argv[1])));
}
VORNNode* RegSetDebugMode(int, VORNNode** argv) {
  GetTYRNRegistry()->SetDebugMode(Text(argv[1]), Integer(argv[2]));
  return nullptr;
}
VORNNode* RegGetClassList(int argc, VORNNode** argv) {
  const char* base = argc >= 2 ? Text(argv[1]) : nullptr;
  // Left out, the depth flag is 1; given, any number but 0 counts as 1. The base class stays null
  // when the script names none.
  const int deep = argc >= 3 ? Integer(argv[2]) != 0 : 1;
  HeapList list(GetTYRNRegistry()->GetClassList(base, deep));
  return NewStringListValue(list.get());
}

// ---- TYRNUndo ----

VORNNode* UndoEnable(int, VORNNode** argv) {
  // The cast to TYRNUndo is unchecked here and in the two methods below. It holds because they are
  // registered on the class TYRNUndo only, so they must not be added to a class that does not
  // derive from it.
  static_cast<TYRNUndo*>(Object(argv[0]))->EnableUndo(Integer(argv[1]) != 0);
  return nullptr;
}
VORNNode* UndoIsEnabled(int, VORNNode** argv) {
  return Truth(static_cast<TYRNUndo*>(Object(argv[0]))->IsUndoEnabled());
}
VORNNode* UndoMark(int, VORNNode** argv) {
  static_cast<TYRNUndo*>(Object(argv[0]))->UndoMark();
  return NewNumberValue(0);
}
// No process-wide undo manager exists in the library: the answer is the
// empty pointer the script can test.
VORNNode* GetUndoManager(int, VORNNode**) { return NewPointerValue(Id("TYRNUndoManager"), 0, nullptr); }

// One event name as scripts see it, with the number its global variable starts with.
struct EventGlobal {
  const char* name;
  int code;
};

// The codes run without a gap from 700 to 741, so entry i has the code 700 + i.
// RegisterTYRNIntrinsics picks entries 0, 1 and 3 by position; an entry inserted near the top
// would change which ones it registers early.
const EventGlobal kEventGlobals[] = {
    {"JRChildrenChanged", 700},
    {"JRParentChanged", 701},
    {"JRCreateComplete", 702},
    {"JRLinkChanged", 703},
    {"JRNameChanged", 704},
    {"JRChildrenReordered", 705},
    {"JRMisc", 706},
    {"JRDataInvalidated", 707},
    {"JRDataMapping", 708},
    {"JRDataChanged", 709},
    {"JRProjectionChanged", 710},
    {"JRTransformChanged", 711},
    {"JRResize", 712},
    {"JRDataRequest", 713},
    {"JRDataFetch", 714},
    {"JRRequestReady", 715},
    {"JRTileModified", 716},
    {"JRGeorefChanged", 717},
    {"JRMiscChanged", 718},
    {"JRCommitTile", 719},
    {"JRTileInvalidated", 720},
    {"JRUndoChanged", 721},
    {"JRGCPSetChanged", 722},
    {"JRLUTChanged", 723},
    {"JRPCTChanged", 724},
    {"JRDescriptionChanged", 725},
    {"JRHistoryChanged", 726},
    {"JRMetaDataChanged", 727},
    {"JROverviewChanged", 728},
    {"JRViewLayerModified", 729},
    {"JRViewRefresh", 730},
    {"JRPartialViewRefresh", 731},
    {"JRViewExpose", 732},
    {"JRRasterSizeChanged", 733},
    {"JRViewportChanged", 734},
    {"JRMapChanged", 735},
    {"JRRendererModified", 736},
    {"JRVectorChange", 737},
    {"JRSelectionChange", 738},
    {"JRProcessInputChanged", 739},
    {"JRProcessOutputChanged", 740},
    {"CLPBDRDataChanged", 741},
};

void AddEventGlobal(const EventGlobal& g) {
  // A name already in the symbol table is left alone. The table can thus be registered repeatedly
  // without resetting a variable that a script has since changed.
  if (FindSymbolId(g.name)) return;
  AddGlobalVariable(g.name, NewNumberValue(g.code));
}

}  // namespace

// Wraps an object as a pointer value with the closest type scripts know. Null, a pointer the
// registry does not accept, and an object with no known class on its way up all end as a null
// pointer of type TYRNObject, so callers need no check of their own.
VORNNode* CreateTYRNPtrNode(TYRNObject* object) {
  if (object && IsLive(object, "TYRNObject")) {
    const TYRNRegistry* registry = GetTYRNRegistry();
    // Starts at the object's own class and climbs through the registry. If a class has no script
    // symbol but its base TYRNObject has one, the value is typed TYRNObject.
    for (const char* name = object->GetClassName(); name; name = registry->GetSuperClassRef(name)) {
      const int id = FindSymbolId(name);
      if (id > 0) return NewPointerValue(id, 1, object);
    }
  } else if (object) {
    Debug("<CreateTYRNPtrNode() - called with non-TYRNObject pointer!>\n");
  }
  return NewPointerValue(Id("TYRNObject"), 0, nullptr);
}

// Declares a class if needed, adds its methods in either case, and gives back its number for
// further fields and hooks. The flags count only when the class is declared here; one that already
// stands with the same base keeps its own.
int DefineTYRNClass(const char* name, const char* base, int flags, std::initializer_list<TYRNMethod> methods) {
  const int id = Id(name);
  // The foundation declarations already hold TYRNObject; declaring it
  // again would drop the classes other libraries derived from it.
  if (VORNClassFlags(id) < 0 || VORNClassBase(id) != (base ? Id(base) : 0))
    DefineScriptClass(id, base ? Id(base) : 0, flags, 9);
  for (const TYRNMethod& m : methods) AddIntrinsicMethod(id, m.name, m.handler, m.signature);
  return id;
}

// The last hook set wins, and null turns Action off again.
void SetTYRNActionHook(VORNIntrinsicHandler hook) { gActionHook = hook; }

// May be called at any time and more than once, as AddEventGlobal passes over names that exist.
void RegisterTYRNEventGlobals() {
  for (const EventGlobal& g : kEventGlobals) AddEventGlobal(g);
}

void RegisterTYRNIntrinsics() {
  // Once per start of the language: a shutdown takes the names away.
  static int done = -1;
  // The start number, not a plain flag, is remembered: a second call in the same start returns at
  // once, while a new start after a shutdown registers everything again.
  if (done == VORNStartNumber()) return;
  DebugOver(2, "<Entering RegisterTYRNIntrinsics()>\n");
  // Noted before the work begins, so that a call coming back here during the registration returns
  // instead of starting over.
  done = VORNStartNumber();
  VORNDeclareObjectClasses();
  RegisterXOMIntrinsics();

  // The handlers test argc exactly for the arguments after the "!" in a signature. Verify and
  // AssertVerify alone begin with R instead of J, and their handlers examine the pointer
  // themselves. The class number is kept for the allocation hook and the link structure below.
  const int object = DefineTYRNClass("TYRNObject", "XOMEvObject", 16,
                                     {{"Destroy", ObjDestroy, "J"},
                                      {"GetName", ObjGetName, "J"},
                                      {"GetFullName", ObjGetFullName, "J"},
                                      {"SetName", ObjSetName, "JS"},
                                      {"ChangeParent", ObjChangeParent, "J(TYRNObject)R"},
                                      {"GetParent", ObjGetParent, "J"},
                                      {"AddChild", ObjAddChild, "JJ"},
                                      {"RemoveChild", ObjRemoveChild, "JJ"},
                                      {"GetChildren", ObjGetChildren, "J"},
                                      {"HasChild", ObjHasChild, "JJ"},
                                      {"GetChild", ObjGetChild, "JN"},
                                      {"GetChildCount", ObjGetChildCount, "J"},
                                      {"GetRoot", ObjGetRoot, "J"},
                                      {"GetNamedChild", ObjGetNamedChild, "JS"},
                                      {"GetDynamicField", ObjGetDynamicField, "JS"},
                                      {"MakeLink", ObjMakeLink, "JJ!SN"},
                                      {"BreakLink", ObjBreakLink, "JJ!S"},
                                      {"GetLink", ObjGetLink, "JS!N"},
                                      {"GetBackLink", ObjGetBackLink, "JS!N"},
                                      {"GetLinks", ObjGetLinks, "J"},
                                      {"GetBackLinks", ObjGetBackLinks, "J"},
                                      {"IsReferenced", ObjIsReferenced, "J"},
                                      {"Verify", ObjVerify, "R!S"},
                                      {"AssertVerify", ObjAssertVerify, "R!S"},
                                      {"Action", ObjAction, "JS!V"}});
  AddIntrinsic("CreateTYRNObject", CreateObject, "!RS");
  // JRChildrenChanged, JRParentChanged and JRLinkChanged come first; the full registration at the
  // end then skips them.
  for (int i : {0, 1, 3}) AddEventGlobal(kEventGlobals[i]);
  // Reads back the flags the class has and adds to them, so it has to follow the declaration.
  VORNSetClassAllocation(object, VORNClassFlags(object) | 16 | 128, NewPlainObject, nullptr);

  // Describes the native link record to scripts. GetLinks and GetBackLinks hand out the library's
  // own array, so the order and types of these fields must match the C++ structure; a difference
  // would make scripts read the wrong bytes.
  DefineScriptClass(Id("TYRNLinkInfo"), 0, 0, 9);
  VORNAddField(Id("TYRNLinkInfo"), Id("poObject"), object | VORN_PTR_LEVEL, 1, 0);
  VORNAddField(Id("TYRNLinkInfo"), Id("pszType"), VT_CHAR | VORN_PTR_LEVEL, 1, 0);
  VORNAddField(Id("TYRNLinkInfo"), Id("bReference"), VT_INTEGER, 1, 0);

  const int vorn = DefineTYRNClass("TYRNVornObject", "TYRNObject", 128, {});
  // Reserves the front of each instance for the native object that NewVornObject builds there. The
  // size is rounded up to a multiple of 8: an object of 60 bytes would take (60 + 7) / 8 * 8 = 64,
  // and fields of derived script classes begin behind it.
  VORNAddField(vorn, Id("ObjectData"), VT_BYTE, kObjectDataSize, 2);
  // Joins the two hooks: NewVornObject builds the instances, and VornSubclassDeclared enters
  // derived classes in the registry.
  VORNSetClassAllocation(vorn, 128, NewVornObject, VornSubclassDeclared);
  // The registry needs this link too, since script classes are registered with TYRNVornObject as a
  // base and the climb from them must go on to TYRNObject.
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNVornObject", "TYRNObject", nullptr);

  DefineTYRNClass("TYRNRegistry", "XOMEvObject", 16,
                  {{"GetMatchingObject", RegGetMatchingObject, "RSS"},
                   {"GetMatchingObjects", RegGetMatchingObjects, "RSS"},
                   {"GetSuperClass", RegGetSuperClass, "RS"},
                   {"GetDebugMode", RegGetDebugMode, "RS"},
                   {"SetDebugMode", RegSetDebugMode, "RSN"},
                   {"GetClassList", RegGetClassList, "R!SN"}});
  // Scripts reach the registry through this global, which has the same name as the class and
  // points at the library's own object.
  AddGlobalVariable("TYRNRegistry", NewPointerValue(Id("TYRNRegistry"), 1, GetTYRNRegistry()));

  DefineTYRNClass(
      "TYRNUndo", "TYRNObject", 16,
      {{"EnableUndo", UndoEnable, "JN"}, {"IsUndoEnabled", UndoIsEnabled, "J"}, {"UndoMark", UndoMark, "J"}});
  RegisterTYRNDataClasses();
  // The base is declared before TYRNUndoManager, which derives from it. Neither class has methods
  // here; they serve as types for pointer values such as the one GetTYRNUndoManager returns.
  DefineTYRNClass("TYRNMemoryManager", "TYRNObject", 16, {});
  DefineTYRNClass("TYRNUndoManager", "TYRNMemoryManager", 16, {});
  AddIntrinsic("GetTYRNUndoManager", GetUndoManager, "!N");

  // Adds the remaining event names, after the three registered above.
  RegisterTYRNEventGlobals();
}
