// The clipboard's classes: participants that externalize to and internalize from a parse tree, data of a flavour,
// fillers, the flavour registry, the storage of the contents, and the clipboard's cut, copy and paste.

#include "base/render/objects/clipboard.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/low/heap.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

// Moves objects through one process-wide clipboard. Copy has an object serialize itself into a
// filler, which the clipboard hands to its storage object; paste gives the held filler to the
// target, which checks the tree's class name and recreates the object from it. The data are
// children of the filler, named by flavour, and a flavour must be in the registry before a datum
// of it can attach, so the registry and its flavours have to be set up first. Owners that hold a
// root object by plain pointer watch its destroy event and clear the pointer when it comes.
CLPBDFlavourRegistry* CLPBDFlavourRegistry::mpoRegistryInstance = nullptr;
CLPBDClipboard* CLPBDClipboard::mpoClipboardInstance = nullptr;

// Defined here, not in the header, so that the instances stay inside the
// library.
CLPBDFlavourRegistry* CLPBDFlavourRegistry::Instance() { return mpoRegistryInstance; }
CLPBDClipboard* CLPBDClipboard::Instance() { return mpoClipboardInstance; }
int CLPBDClipboard::IsInstanceAvailable() { return mpoClipboardInstance != nullptr; }

void DestroyPTNTreeContents(void* data) {
  if (!data) return;
  delete static_cast<XOMObject*>(data);
}

namespace {

// The destroy-contents function of a flavour: the registry's, or, with no
// registry, that of the built-in flavour of the name. Taken when the datum
// is made, so that its data is always released the way it was made.
CLPBDDestroyContentsFunc DestroyFunctionFor(const char* flavour) {
  // A registry, when there is one, decides alone; the built-in name is not tried after it. A null
  // result makes the datum release its data with free().
  if (CLPBDFlavourRegistry* registry = CLPBDFlavourRegistry::Instance())
    return registry->GetDestroyContentsFunction(flavour);
  return IMPSameName(flavour, "PTNTree") ? DestroyPTNTreeContents : nullptr;
}

}  // namespace

void RegisterClipboardClasses() {
  static int registered = 0;
  if (registered) return;
  // The flag goes up before the work, so the constructors that call this again return at once.
  registered = 1;
  TYRNRegistry* registry = GetTYRNRegistry();
  // The base class is registered ahead of the classes that name it as theirs.
  registry->RegisterClass(nullptr, "TYRNObject", "XOMEvObject", nullptr);
  for (const char* name : {"CLPBDClipboard", "CLPBDNative", "CLPBDFiller", "CLPBDDataFlavour", "CLPBDFlavourRegistry",
                           "CLPBDFlavour", "CLPBDNativeFlavour", "CLPBDExternalizable"})
    registry->RegisterClass(nullptr, name, "TYRNObject", nullptr);
}

// ---- participants ----

CLPBDExternalizable::CLPBDExternalizable(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  RegisterClipboardClasses();
}

int CLPBDExternalizable::IsDataFlavourAvailable(const char* flavour) const {
  CLPBDClipboard* clipboard = CLPBDClipboard::Instance();
  return clipboard && clipboard->IsDataFlavourAvailable(flavour);
}

// With the default class list, which is null, this answers 0: a class accepts pastes by overriding
// GetPastableClassList or this method.
int CLPBDExternalizable::IsPastable(const CLPBDFiller* filler) const {
  return DoesPTNTreeNameInFillerMatchAClass(filler, GetPastableClassList());
}

CLPBDFiller* CLPBDExternalizable::Externalize() const { return Externalize2PTNTree(this); }

int CLPBDExternalizable::Internalize(const CLPBDFiller* filler) { return InternalizePTNTree(this, filler); }

CLPBDFiller* CLPBDExternalizable::Externalize2PTNTree(const TYRNObject* object) {
  if (!object) return nullptr;
  CLPBDFiller* filler = new CLPBDFiller;
  PTNSubTree* tree = object->SerializeTree();
  // An object that does not serialize still yields a filler, so copying it replaces the
  // clipboard's contents with an empty one.
  if (!tree) return filler;
  // The text is made while the tree is still ours. Once a datum has taken the tree, destroying
  // that datum deletes it.
  char* text = tree->GetAsString();
  // A datum that finds no registered flavour stays with us: let it go.
  for (CLPBDDataFlavour* datum : {new CLPBDDataFlavour(filler, tree), new CLPBDDataFlavour(filler, text)})
    if (datum->GetParent() != filler) datum->DestroyNow();
  return filler;
}

// Asks the target's own IsPastable first, so an override of it also governs what is recreated
// here. Answers 1 when the registry returns a recreated object.
int CLPBDExternalizable::InternalizePTNTree(CLPBDExternalizable* target, const CLPBDFiller* filler) {
  if (!target || !filler || !target->IsPastable(filler)) return 0;
  const PTNSubTree* tree = filler->GetPTNSubTreeDataRef();
  if (!tree) return 0;
  return GetTYRNRegistry()->RecreateSerializedObjects(tree, target) != nullptr;
}

// Compares the name of the tree's root with the list up to its null end. The match is on that one
// name: a base class in the list does not admit a derived class.
int CLPBDExternalizable::DoesPTNTreeNameInFillerMatchAClass(const CLPBDFiller* filler, const char* const* classes) {
  if (!classes || !filler) return 0;
  const PTNSubTree* tree = filler->GetPTNSubTreeDataRef();
  if (!tree) return 0;
  for (const char* const* c = classes; *c; ++c)
    if (IMPSameName(tree->GetName(), *c)) return 1;
  return 0;
}

// ---- data ----

CLPBDDataFlavour::CLPBDDataFlavour(CLPBDFiller* filler, char* text)
    : TYRNObject(nullptr, "Text"),
      data(text),
      size(text ? static_cast<int>(std::strlen(text)) + 1 : 0),
      release(nullptr) {
  // The size counts the closing null, so "abc" gives 4. If the datum does not attach it has no
  // parent, and whoever made it must destroy it.
  if (filler && data) AttachTo(filler);
}

// A tree has no byte length, hence size -1. The release function is fixed here and needs no
// registry lookup.
CLPBDDataFlavour::CLPBDDataFlavour(CLPBDFiller* filler, PTNSubTree* tree)
    : TYRNObject(nullptr, "PTNTree"), data(tree), size(-1), release(DestroyPTNTreeContents) {
  if (filler && data) AttachTo(filler);
}

// Unlike the other two constructors, this one looks up the release function by flavour name,
// before it tries to attach.
CLPBDDataFlavour::CLPBDDataFlavour(CLPBDFiller* filler, const char* flavour, void* data, unsigned size)
    : TYRNObject(nullptr, flavour), data(data), size(static_cast<int>(size)), release(DestroyFunctionFor(flavour)) {
  if (filler && data) AttachTo(filler);
}

// Releases the data whether or not the datum ever joined a filler, so destroying a rejected datum
// also frees what it took.
CLPBDDataFlavour::~CLPBDDataFlavour() {
  if (data) {
    if (release)
      release(data);
    else
      std::free(data);
  }
  data = nullptr;
  size = -1;
}

// On 0 nothing has changed and the datum still belongs to the caller, which has to destroy it or
// keep it.
int CLPBDDataFlavour::AttachTo(CLPBDFiller* filler) {
  CLPBDFlavourRegistry* registry = CLPBDFlavourRegistry::Instance();
  if (!registry || !registry->FlavourExists(GetNameRef())) return 0;
  // The old datum goes before the new one is added, because lookups are by child name and two
  // children of one flavour would be ambiguous.
  if (TYRNObject* old = filler->GetNamedChild(GetNameRef())) old->DestroyNow();
  filler->AddChild(this);
  return 1;
}

void* CLPBDDataFlavour::GetDataRef(int* sizeOut) const {
  if (sizeOut) *sizeOut = size;
  return data;
}

// The data pointer is untyped, so the flavour name decides whether the cast is valid; another
// flavour gives null.
const char* CLPBDDataFlavour::GetAsTextRef() const {
  return IMPSameName(GetNameRef(), "Text") ? static_cast<const char*>(data) : nullptr;
}

PTNSubTree* CLPBDDataFlavour::GetAsPTNSubTreeRef() const {
  return IMPSameName(GetNameRef(), "PTNTree") ? static_cast<PTNSubTree*>(data) : nullptr;
}

CLPBDFiller::CLPBDFiller() : TYRNObject(nullptr, "CLPBDFiller") { RegisterClipboardClasses(); }

void CLPBDFiller::SetTextDataFlavour(const char* text) {
  // An empty text would have size 0, which SetDataFlavour refuses, so it is turned away before a
  // copy is made.
  if (!text || !*text) return;
  SetDataFlavour("Text", _HString(text), static_cast<unsigned>(std::strlen(text)));
}

// Tests up front what AttachTo will test, so that a refusal happens before a datum exists to take
// the data. After that the new datum attaches itself in its constructor, and the pointer need not
// be kept.
int CLPBDFiller::SetDataFlavour(const char* flavour, void* data, unsigned size) {
  CLPBDFlavourRegistry* registry = CLPBDFlavourRegistry::Instance();
  if (!flavour || !data || size == 0 || !registry || !registry->FlavourExists(flavour)) return 0;
  new CLPBDDataFlavour(this, flavour, data, size);
  return 1;
}

void CLPBDFiller::SetDataFlavour(CLPBDDataFlavour* datum) {
  // A datum already in this filler must stop here: AttachTo would find it as the old datum of its
  // flavour and destroy it before adding it.
  if (!datum || datum->GetParent() == this) return;
  if (!datum->AttachTo(this)) datum->DestroyNow();
}

CLPBDDataFlavour* CLPBDFiller::GetDataFlavourRef(const char* flavour) const {
  TYRNObject* child = GetNamedChild(flavour);
  return child && child->IsA("CLPBDDataFlavour") ? static_cast<CLPBDDataFlavour*>(child) : nullptr;
}

// When the flavour is absent the result is null and *size is left as it was, so callers should
// test the pointer before they use the size.
void* CLPBDFiller::GetDataRef(const char* flavour, int* size) const {
  CLPBDDataFlavour* datum = GetDataFlavourRef(flavour);
  return datum ? datum->GetDataRef(size) : nullptr;
}

const char* CLPBDFiller::GetTextDataRef() const { return static_cast<const char*>(GetDataRef("Text", nullptr)); }

PTNSubTree* CLPBDFiller::GetPTNSubTreeDataRef() const {
  return static_cast<PTNSubTree*>(GetDataRef("PTNTree", nullptr));
}

// ---- flavours ----

CLPBDNativeFlavour::CLPBDNativeFlavour(const char* name, int id, CLPBDDestroyContentsFunc destroy)
    : TYRNObject(nullptr, name), id(id), destroy(destroy) {
  RegisterClipboardClasses();
}

// Does nothing without a registry, so CLPBDFlavourRegistry::InitializeClass has to run first.
// Calling it again is harmless, as AddFlavour skips names it already has.
void CLPBDNativeFlavour::InitializeClass() {
  CLPBDFlavourRegistry* registry = CLPBDFlavourRegistry::Instance();
  if (!registry) return;
  registry->AddFlavour("Text", 1, nullptr);
  registry->AddFlavour("BMP", 2, nullptr);
  registry->AddFlavour("PTNTree", 3, DestroyPTNTreeContents);
}

CLPBDFlavour::CLPBDFlavour(CLPBDFlavourRegistry* registry, const char* name, int id, CLPBDDestroyContentsFunc destroy)
    : TYRNObject(nullptr, name) {
  RegisterClipboardClasses();
  // The id is chosen before this flavour joins the registry, so it does not count itself. With no
  // registry at all the id is 1.
  if (id == 0) {
    CLPBDFlavourRegistry* ids = registry ? registry : CLPBDFlavourRegistry::Instance();
    id = ids ? ids->FindUnusedFlavourId() : 1;
  }
  native = new CLPBDNativeFlavour(name, id, destroy);
  // The native flavour is a root of its own and may be destroyed first (at
  // exit the registry destroys roots in no fixed order).
  native->AddCallback(WObjectDestroyEvent::Code, NativeDestroyedCB, EvImmediate, this, nullptr);
  if (registry) registry->AddChild(this);
}

CLPBDFlavour::~CLPBDFlavour() {
  if (!native) return;
  // Unhooked first, so that destroying the native flavour does not call back into this object
  // while it is being destroyed.
  native->RemoveCallback(WObjectDestroyEvent::Code, NativeDestroyedCB, EvAny, this, nullptr);
  native->DestroyNow();
  native = nullptr;
}

// The event's target is the flavour that was passed when the callback was added, not the object
// being destroyed.
void CLPBDFlavour::NativeDestroyedCB(XOMEvent* event) {
  static_cast<CLPBDFlavour*>(event->GetTarget())->native = nullptr;
}

// 0 means the native flavour is already gone. Generated ids start at 1, so they do not collide
// with it.
int CLPBDFlavour::GetFlavourId() const { return native ? native->GetId() : 0; }

CLPBDDestroyContentsFunc CLPBDFlavour::GetDestroyContentsFunction() const {
  return native ? native->GetDestroyContentsFunction() : nullptr;
}

CLPBDFlavourRegistry::CLPBDFlavourRegistry(TYRNObject* parent) : TYRNObject(parent, "Clipboard Flavour Registry") {
  RegisterClipboardClasses();
}

CLPBDFlavourRegistry::~CLPBDFlavourRegistry() {
  // A newer registry may have become the instance, and destroying an older one must not clear it.
  if (mpoRegistryInstance == this) mpoRegistryInstance = nullptr;
}

void CLPBDFlavourRegistry::InitializeClass(TYRNObject* parent) {
  mpoRegistryInstance = new CLPBDFlavourRegistry(parent);
}

CLPBDFlavour* CLPBDFlavourRegistry::GetFlavourByName(const char* name) const {
  TYRNObject* child = GetNamedChild(name);
  return child && child->IsA("CLPBDFlavour") ? static_cast<CLPBDFlavour*>(child) : nullptr;
}

const char* CLPBDFlavourRegistry::GetFlavourName(int id) const {
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (child->IsA("CLPBDFlavour") && static_cast<CLPBDFlavour*>(child)->GetFlavourId() == id)
      return child->GetNameRef();
  }
  return nullptr;
}

// One more than the highest id in use; gaps are not filled. With 1, 2 and 3 taken the answer is 4,
// with 1 and 7 it is 8, and with no flavours it is 1.
int CLPBDFlavourRegistry::FindUnusedFlavourId() const {
  int highest = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (!child->IsA("CLPBDFlavour")) continue;
    int id = static_cast<CLPBDFlavour*>(child)->GetFlavourId();
    if (id > highest) highest = id;
  }
  return highest + 1;
}

void CLPBDFlavourRegistry::AddFlavour(const char* name, int id, CLPBDDestroyContentsFunc destroy) {
  if (!name || FlavourExists(name)) return;
  // The constructor adds the flavour to this registry as a child, which is why the pointer is not
  // kept.
  new CLPBDFlavour(this, name, id, destroy);
}

// For a name already registered the given destroy function is ignored, and the first one stays in
// force.
int CLPBDFlavourRegistry::RegisterNewFlavour(const char* name, CLPBDDestroyContentsFunc destroy) {
  if (!name) return 0;
  if (!FlavourExists(name)) AddFlavour(name, FindUnusedFlavourId(), destroy);
  return GetFlavourByName(name)->GetFlavourId();
}

CLPBDDestroyContentsFunc CLPBDFlavourRegistry::GetDestroyContentsFunction(const char* name) const {
  CLPBDFlavour* flavour = GetFlavourByName(name);
  return flavour ? flavour->GetDestroyContentsFunction() : nullptr;
}

// ---- storage ----

CLPBDNative::CLPBDNative() : TYRNObject(nullptr, "UniversalClipboard") { RegisterClipboardClasses(); }

// Takes the held filler along, since it has no parent that would destroy it.
CLPBDNative::~CLPBDNative() { Empty(); }

void CLPBDNative::Forget() {
  // The callback carries a pointer to this object; left in place, it would write to freed memory
  // if the filler outlived the storage.
  if (contents) contents->RemoveCallback(WObjectDestroyEvent::Code, ContentsDestroyedCB, EvAny, this, nullptr);
  contents = nullptr;
}

void CLPBDNative::ContentsDestroyedCB(XOMEvent* event) {
  static_cast<CLPBDNative*>(event->GetTarget())->contents = nullptr;
}

// The filler is unhooked and the member cleared before the destruction, so code that runs during
// it finds the storage already empty.
void CLPBDNative::Empty() {
  CLPBDFiller* held = contents;
  Forget();
  if (held) held->DestroyNow();
}

// A held filler without data also counts as empty, although GetContentsRef still returns it.
int CLPBDNative::IsEmpty() const { return !contents || contents->IsEmpty(); }

int CLPBDNative::IsDataFlavourAvailable(const char* flavour) const {
  return contents && contents->IsDataFlavourAvailable(flavour);
}

int CLPBDNative::SetContents(CLPBDFiller* filler) {
  // Refusing the filler already held matters: Empty below would destroy it and then store a
  // dangling pointer.
  if (!filler || filler == contents) return 0;
  // The contents held before go whatever the new filler holds: an empty
  // filler replaces them too, and nothing else would ever free them.
  Empty();
  contents = filler;
  // A filler destroyed elsewhere (at exit, roots go in no fixed order) must
  // not be destroyed again here.
  filler->AddCallback(WObjectDestroyEvent::Code, ContentsDestroyedCB, EvImmediate, this, nullptr);
  return 1;
}

// ---- the clipboard ----

CLPBDClipboard::CLPBDClipboard(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  RegisterClipboardClasses();
  // The storage is a root object, not a child, so either side can be destroyed first; the callback
  // and the destructor cover the two orders.
  native = new CLPBDNative;
  native->AddCallback(WObjectDestroyEvent::Code, NativeDestroyedCB, EvImmediate, this, nullptr);
}

CLPBDClipboard::~CLPBDClipboard() {
  if (native) {
    native->RemoveCallback(WObjectDestroyEvent::Code, NativeDestroyedCB, EvAny, this, nullptr);
    native->DestroyNow();
    native = nullptr;
  }
  if (mpoClipboardInstance == this) mpoClipboardInstance = nullptr;
}

void CLPBDClipboard::NativeDestroyedCB(XOMEvent* event) {
  static_cast<CLPBDClipboard*>(event->GetTarget())->native = nullptr;
}

void CLPBDClipboard::InitializeClass(TYRNObject* parent, const char* name) {
  // The first call wins; a later one leaves the clipboard and its name and parent alone.
  if (!mpoClipboardInstance) mpoClipboardInstance = new CLPBDClipboard(parent, name);
}

void CLPBDClipboard::SetContents(CLPBDFiller* filler) {
  // The event goes out after the new contents are in place, so a listener can read them at once.
  // Empty sends no such event.
  if (native && native->SetContents(filler)) SendEvent(new CLPBDDataChangedEvent(nullptr));
}

void CLPBDClipboard::Empty() {
  if (native) native->Empty();
}

const CLPBDFiller* CLPBDClipboard::GetContentsRef() const { return native ? native->GetContentsRef() : nullptr; }

int CLPBDClipboard::IsDataFlavourAvailable(const char* flavour) const {
  return native && native->IsDataFlavourAvailable(flavour);
}

int CLPBDClipboard::Copy(const CLPBDExternalizable* object) {
  if (!object || !object->IsCopyable()) return 0;
  // PreCopy is not const, hence the cast. It runs before Externalize, so what it changes in the
  // object reaches the copy.
  const_cast<CLPBDExternalizable*>(object)->PreCopy();
  SetContents(object->Externalize());
  return 1;
}

int CLPBDClipboard::Cut(CLPBDExternalizable* object) {
  // The copy comes first: if it is refused, the object stays where it is, untouched.
  if (!object || !object->IsCutable() || !Copy(object)) return 0;
  object->PreCut();
  // Destroy is deferred, so the object is taken out of its parent now and disappears from the tree
  // at once.
  object->ChangeParent(nullptr);
  object->Destroy();
  return 1;
}

// The filler stays on the clipboard afterwards, so the same contents can be pasted again.
// IsPastable is asked here as well, because a class may override Internalize without the check
// made in InternalizePTNTree.
int CLPBDClipboard::Paste(CLPBDExternalizable* target) const {
  const CLPBDFiller* filler = GetContentsRef();
  if (!target || !filler || !target->IsPastable(filler)) return 0;
  return target->Internalize(filler);
}
