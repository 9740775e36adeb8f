// The class list's making, lookups and changes, its relay of the classes' events, the reading and writing of
// class metadata and text files, and the scan of a channel for class values and training areas.
#include "cv/classification/classlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imptime.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "gearkit/wuevents.h"
#include "wux/monitor.h"

namespace {

// The channel scans read in strips of kStripBytes / width rows, so this sets how much is read at
// once, not a limit on image size.
enum { kImageChannel = GDB_LAYERTYPE_IMAGE, kStripBytes = 2096 };

// Sort hands over pointers to array slots, hence the double pointer. Subtracting the two tests
// gives -1, 0 or 1 without overflow: 5 against 9 is 0 - 1 = -1. Null slots are not tolerated, so
// the array must be packed first.
int CompareByValue(const void* a, const void* b) {
  const auto* x = *static_cast<TYRNClassInfo* const*>(a);
  const auto* y = *static_cast<TYRNClassInfo* const*>(b);
  return (x->GetValue() > y->GetValue()) - (x->GetValue() < y->GetValue());
}

// Works only for callbacks registered with the list as user data, since the cast is unchecked.
TYRNClassInfoList* ListOf(XOMEvent* event) { return static_cast<TYRNClassInfoList*>(event->GetUserData()); }

// A copy of a class event with its three fields.
template <class E>
XOMEvent* CopyClassEvent(const XOMEvent* event) {
  // The cast is unchecked: E must be the type that belongs to the event's code, which the switch
  // in ClassEventRelayCB ensures.
  const auto* from = static_cast<const E*>(event);
  auto* copy = new E();
  copy->classInfo = from->classInfo;
  copy->otherClass = from->otherClass;
  copy->oldValue = from->oldValue;
  return copy;
}

// The end of the run of equal values that starts at x, eight pixels at a
// time where the run goes on.
int RunEnd(const uint8_t* row, int x, int width) {
  // Returns the first x past the run, so the run's last pixel is the result minus one. With width
  // 20 and a row of equal bytes, end goes 1, 9, 17 by words, then byte by byte to 20.
  const uint8_t b = row[x];
  // The multiplication repeats the byte in all eight positions: 0x2A becomes 0x2A2A2A2A2A2A2A2A.
  const uint64_t pattern = 0x0101010101010101ull * b;
  int end = x + 1;
  for (uint64_t word; end + 8 <= width; end += 8) {
    // memcpy allows a read at an unaligned address, and the loop condition keeps all eight bytes
    // inside the row.
    std::memcpy(&word, row + end, 8);
    if (word != pattern) break;
  }
  while (end < width && row[end] == b) ++end;
  return end;
}

void ReportProgress(WUXMonitor* monitor, double fraction) {
  if (monitor) WUXMonitorProgress(fraction, "@InitializingClasses:Initializing Classes", monitor);
}

}  // namespace

TYRNClassSessionHooks* TYRNGetClassSessionHooks() {
  // One table serves the whole process. It starts zeroed, so a hook is null until a session fills
  // it, and callers must test a hook before calling it.
  static TYRNClassSessionHooks hooks{};
  return &hooks;
}

// ---- construction ----

TYRNClassInfoList::TYRNClassInfoList(TYRNObject* session, TYRNClassInfoList* source)
    : TYRNObject(session, "TYRNClassInfoList") {
  mcRegisterTYRNClass("TYRNClassInfoList", "TYRNObject", nullptr);
  SetSourceList(source);
  // The list's classes are taken down from this event through DestroyClasses, not in the
  // destructor, which merely unhooks those still held.
  AddCallback(WObjectDestroyEvent::Code, ListDestroyCB, EvImmediate, this, this);
  AddCallback(WSigComputeEvent::Code, SigComputeCB, EvUrgent, this, this);
  // The parent counts as a session only if GetSession confirms it. Without a file or a positive
  // key channel the list simply starts empty.
  if (TYRNObject* own = GetSession()) {
    TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
    FILE* fp = hooks->GetFile ? hooks->GetFile(own) : nullptr;
    int channel = hooks->GetKeyChannel ? hooks->GetKeyChannel(own) : 0;
    if (fp && channel > 0) LoadFromMetadata(fp, channel, 1);
  }
}

TYRNClassInfoList::TYRNClassInfoList(FILE* textFile, const char* delimiters) : TYRNObject(nullptr, nullptr) {
  mcRegisterTYRNClass("TYRNClassInfoList", "TYRNObject", nullptr);
  // Must be set before loading: AddClass hands GetFile() to every new class, and without a session
  // that is this member.
  file = textFile;
  AddCallback(WObjectDestroyEvent::Code, ListDestroyCB, EvImmediate, this, this);
  LoadFromText(textFile, delimiters);
}

TYRNClassInfoList::TYRNClassInfoList(FILE* fp, int channel, TYRNClassInfoList* source) : TYRNObject(nullptr, nullptr) {
  mcRegisterTYRNClass("TYRNClassInfoList", "TYRNObject", nullptr);
  SetSourceList(source);
  file = fp;
  AddCallback(WObjectDestroyEvent::Code, ListDestroyCB, EvImmediate, this, this);
  // There is no parent here and so no session, which means that the scan flag has no effect:
  // classes come from the stored metadata alone.
  if (fp && channel > 0) LoadFromMetadata(fp, channel, 1);
}

TYRNClassInfoList::TYRNClassInfoList(TYRNClassInfoList* other) : TYRNObject(other, "TYRNClassInfoList") {
  mcRegisterTYRNClass("TYRNClassInfoList", "TYRNObject", nullptr);
  TYRNObject* session = other ? other->GetSession() : nullptr;
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  // Taken from the other list's session before the copying starts, because the copied classes are
  // created with GetFile().
  file = session && hooks->GetFile ? hooks->GetFile(session) : nullptr;
  if (other) CopyClassesFrom(other);
}

TYRNClassInfoList::~TYRNClassInfoList() {
  // Classes still held may outlive the list, so callbacks registered for it are removed, or a
  // later event would reach freed memory.
  for (int i = 0; i < classes.GetCount(); ++i)
    if (auto* c = static_cast<TYRNClassInfo*>(classes[i])) c->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Also takes this list's destroy callback off the source list, which would otherwise call back
  // into a list that is gone.
  SetSourceList(nullptr);
}

// ---- queries ----

TYRNObject* TYRNClassInfoList::GetSession() const {
  TYRNObject* parent = GetParent();
  if (!parent) return nullptr;
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  // The hook decides when it is set; before a session has filled it, the parent's class name is
  // checked instead.
  if (hooks->IsSession) return hooks->IsSession(parent) ? parent : nullptr;
  return parent->Verify("TYRNSession") ? parent : nullptr;
}

FILE* TYRNClassInfoList::GetFile() const {
  TYRNObject* session = GetSession();
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  // The session's current file goes before the stored one, which serves free-standing lists.
  if (session && hooks->GetFile) return hooks->GetFile(session);
  return file;
}

TYRNClassInfo* TYRNClassInfoList::GetClass(int index) const {
  // An index out of range gives null, and so does an empty slot in an array that has not been
  // packed, so callers test the result.
  return index >= 0 && index < classes.GetCount() ? static_cast<TYRNClassInfo*>(classes[index]) : nullptr;
}

TYRNClassInfo* TYRNClassInfoList::FindClass(int value) const {
  for (int i = 0; i < classes.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(classes[i]);
    if (c && c->GetValue() == value) return c;
  }
  return nullptr;
}

int TYRNClassInfoList::NextUnusedValue(int start) const {
  // Unlike FirstFreeValue this covers 0 and 255 too. With classes 3 and 4 present, a start of 3
  // gives 5; a negative start counts as 0.
  for (int v = std::max(start, 0); v <= 255; ++v)
    if (!FindClass(v)) return v;
  return -1;
}

int TYRNClassInfoList::FirstFreeValue() const {
  // The range leaves out the NULL class 0 and the tied class 255. Classes 1, 2 and 4 give 3; with
  // 1 to 254 all used the answer is -1.
  for (int v = 1; v <= 254; ++v)
    if (!FindClass(v)) return v;
  return -1;
}

int TYRNClassInfoList::GetMaxValue() const {
  int best = 0;
  for (int i = 0; i < classes.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(classes[i]);
    // Reserved classes are left out, so that a tied class does not push the maximum to 255: values
    // 3, 17 and 255 give 17. A list without ordinary classes gives 0.
    if (c && c->Verify("TYRNClassInfo") && !c->IsReserved()) best = std::max(best, std::min(c->GetValue(), 255));
  }
  return best;
}

// Reads the result of the last FindDuplicates. That result is emptied when a class is destroyed,
// so the answer stays 0 until FindDuplicates runs again. Names are compared without regard to
// case.
int TYRNClassInfoList::IsNameDuplicated(TYRNClassInfo* classInfo) const {
  if (!classInfo) return 0;
  for (int i = 0; i < duplicateNames.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(duplicateNames[i]);
    if (c && c != classInfo && strcasecmp(c->GetName(), classInfo->GetName()) == 0) return 1;
  }
  return 0;
}

std::vector<SigRecord*> TYRNClassInfoList::GetSignatures() {
  std::vector<SigRecord*> out;
  TYRNObject* session = GetSession();
  if (!session || classes.GetCount() == 0) return out;
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  // Null asks for all classes and 1 for a synchronous calculation, so the records collected below
  // are up to date.
  if (hooks->OpenSigCalc) hooks->OpenSigCalc(session, nullptr, 1);
  // Removes null slots, as the loop uses its pointers untested.
  classes.Pack();
  for (int i = 0; i < classes.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(classes[i]);
    // A class without a signature object adds a null, which keeps the vector's indexes equal to
    // the class indexes.
    out.push_back(c->GetSigObject() ? c->GetSigObject()->GetSignature() : nullptr);
  }
  return out;
}

std::vector<TYRNPCTEntry> TYRNClassInfoList::BuildPCTEntries() {
  std::vector<TYRNPCTEntry> entries;
  // Packing must come before the resize, so that the entry count equals the class count and no
  // slot is null.
  classes.Pack();
  entries.resize(static_cast<size_t>(classes.GetCount()));
  for (int i = 0; i < classes.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(classes[i]);
    TYRNPCTEntry& e = entries[static_cast<size_t>(i)];
    e.dfBoundary = c->GetValue();
    e.red = static_cast<unsigned char>(c->GetColor().red);
    e.green = static_cast<unsigned char>(c->GetColor().green);
    e.blue = static_cast<unsigned char>(c->GetColor().blue);
    e.visibility = 1;
    // The description is the label; a null or empty one gives way to the name.
    e.SetLabel(c->GetDescription() && *c->GetDescription() ? c->GetDescription() : c->GetName());
  }
  return entries;
}

uint8_t* TYRNClassInfoList::BuildColorTable(const XOMColor* defaultColor, uint8_t* mask, int maskValue) {
  // Three planes of 256 bytes, one byte per class value. Class 5 has red at 5, green at 261 and
  // blue at 517. Values without a class keep the default colour, or black when none is given.
  auto* table = static_cast<uint8_t*>(std::malloc(768));
  int r = defaultColor ? defaultColor->red : 0, g = defaultColor ? defaultColor->green : 0,
      b = defaultColor ? defaultColor->blue : 0;
  std::memset(table, r, 256);
  std::memset(table + 256, g, 256);
  std::memset(table + 512, b, 256);
  // The mask has the same three planes, so the caller must supply 768 bytes.
  if (mask) std::memset(mask, 0, 768);
  for (int i = 0; i < classes.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(classes[i]);
    if (!c) continue;
    int index = std::clamp(c->GetValue(), 0, 255);
    table[index] = static_cast<uint8_t>(c->GetColor().red);
    table[256 + index] = static_cast<uint8_t>(c->GetColor().green);
    table[512 + index] = static_cast<uint8_t>(c->GetColor().blue);
    if (mask) mask[index] = mask[256 + index] = mask[512 + index] = static_cast<uint8_t>(maskValue);
  }
  return table;
}

// ---- changes ----

void TYRNClassInfoList::SetCurrentClass(TYRNClassInfo* classInfo) {
  // Choosing the current class again sends no event.
  if (classInfo == currentClass) return;
  currentClass = classInfo;
  SendEvent(new WCurrentClassChangeEvent(this));
}

void TYRNClassInfoList::SetSourceList(TYRNClassInfoList* list) {
  // The old source must lose its callback before the pointer changes. While a source is set, its
  // destroy event clears the pointer through SourceListDestroyCB, so it never dangles.
  if (sourceList) sourceList->RemoveCallback(WObjectDestroyEvent::Code, SourceListDestroyCB, EvAny, this, this);
  sourceList = list;
  if (list) list->AddCallback(WObjectDestroyEvent::Code, SourceListDestroyCB, EvImmediate, this, this);
}

void TYRNClassInfoList::WatchChanges(TYRNClassInfo* classInfo) {
  classInfo->AddCallback(JClassChangeEvent::Code, ClassChangeCB, EvUrgent, this, this);
}

void TYRNClassInfoList::Adopt(TYRNClassInfo* classInfo, int announce) {
  // The class is in the array before the creation event is sent, so a listener can already find it
  // by value.
  classes.Add(classInfo);
  if (announce) {
    auto* created = new JClassCreationEvent();
    created->classInfo = classInfo;
    SendEvent(created);
  }
  modified = 1;
  SetCurrentClass(classInfo);
  WatchChanges(classInfo);
}

TYRNClassInfo* TYRNClassInfoList::AddClass(int value, int announce) {
  // When nothing is free this stays -1, which the range test on the next line turns into null.
  if (value == -1) value = FirstFreeValue();
  // This test keeps class values unique for classes made here. Reserved values are refused and
  // must go through AddSpecialClass.
  if (value < 0 || value > 255 || TYRNClassInfo::IsReservedValue(value) || FindClass(value)) return nullptr;
  auto* c = new TYRNClassInfo(this, value, GetFile(), nullptr);
  Adopt(c, announce);
  return c;
}

TYRNClassInfo* TYRNClassInfoList::AddSpecialClass(int value) {
  if (!TYRNClassInfo::IsReservedValue(value)) return nullptr;
  if (TYRNClassInfo* existing = FindClass(value)) return existing;
  // Created directly because AddClass refuses reserved values. The lookup above has already ruled
  // out a duplicate.
  auto* c = new TYRNClassInfo(this, value, GetFile(), nullptr);
  c->SetDescription(value == 0 ? "NULL class" : "Tied class", 1);
  Adopt(c, 1);
  return c;
}

TYRNClassInfo* TYRNClassInfoList::AddCopyOf(TYRNClassInfo* from) {
  if (!from) return nullptr;
  TYRNClassInfo* c = nullptr;
  if (from->IsReserved()) {
    c = AddSpecialClass(from->GetValue());
  } else {
    // The value is kept when it is free. If class 7 is copied into a list that already has a 7 and
    // whose lowest free value is 3, the copy becomes class 3. With no value left nothing is
    // copied.
    c = AddClass(from->GetValue(), 1);
    if (!c) c = AddClass(-1, 1);
  }
  if (!c) return nullptr;
  c->SetColor(from->GetColor(), 0);
  c->SetDescription(from->GetDescription(), 0);
  c->SetName(from->GetName(), 0);
  // Aggregate sources are looked up again from their text, against the source list of the list the
  // class came from.
  TYRNClassInfoList* fromList = from->GetClassList();
  if (fromList && fromList->GetSourceList())
    c->SetAggregateSources(fromList->GetSourceList(), from->GetAggregateSourceText());
  return c;
}

void TYRNClassInfoList::CopyClassesFrom(TYRNClassInfoList* other) {
  if (!other) return;
  for (int i = 0; i < other->classes.GetCount(); ++i) AddCopyOf(other->GetClass(i));
}

void TYRNClassInfoList::MergeFrom(TYRNClassInfoList* other, int overwrite) {
  if (!other) return;
  for (int i = 0; i < other->classes.GetCount(); ++i) {
    TYRNClassInfo* from = other->GetClass(i);
    if (!from) continue;
    // An unused value becomes a new class. A used one is changed only with overwrite, and
    // otherwise the incoming class is skipped. A reserved class is never created here, but with
    // overwrite an existing one is updated.
    TYRNClassInfo* c = AddClass(from->GetValue(), 1);
    if (!c && overwrite) c = FindClass(from->GetValue());
    if (!c) continue;
    c->SetName(from->GetName(), 0);
    c->SetColor(from->GetColor(), 0);
    c->SetDescription(from->GetDescription(), 1);
    // The links go to the very class objects that the other class is associated with, not to
    // copies in this list.
    XOMArray& sources = from->GetAssociatedClasses();
    for (int k = 0; k < sources.GetCount(); ++k)
      if (auto* s = static_cast<TYRNClassInfo*>(sources[k])) c->AssociateClass(s);
  }
}

void TYRNClassInfoList::DeleteClass(int value) {
  TYRNClassInfo* c = FindClass(value);
  if (!c) return;
  // Unhooked before the class is destroyed, so that its change events no longer rebuild the
  // session's colour table. The class leaves the array through ClassDestroyCB.
  c->RemoveCallback(JClassChangeEvent::Code, ClassChangeCB, EvAny, this, this);
  c->ChangeParent(nullptr);
  c->Destroy();
  classes.Pack();
}

void TYRNClassInfoList::DeleteAllClasses() {
  // The number of passes is fixed beforehand, because the array can shrink while its classes are
  // destroyed.
  int count = classes.GetCount();
  for (int i = 0; i < count; ++i) {
    classes.Pack();
    TYRNClassInfo* c = GetClass(0);
    if (!c) break;
    c->RemoveCallback(JClassChangeEvent::Code, ClassChangeCB, EvAny, this, this);
    c->Destroy();
  }
  classes.Empty();
}

void TYRNClassInfoList::DestroyClasses() {
  // A class goes when its destroy event is sent: each is destroyed at
  // once, which sends the event, and its list lets go of it.
  while (classes.GetCount() > 0) {
    classes.Pack();
    TYRNClassInfo* c = GetClass(0);
    if (!c) break;
    c->DestroyNow();
    // Normally ClassDestroyCB has already removed the class. If it is still in front it is removed
    // here, or the loop would never end. The pointer is only compared, not followed.
    if (GetClass(0) == c) classes.Remove(c);
  }
  classes.Empty();
}

void TYRNClassInfoList::DisassociateAll() {
  for (int i = 0; i < classes.GetCount(); ++i)
    if (TYRNClassInfo* c = GetClass(i)) c->DisassociateAll();
}

void TYRNClassInfoList::RelinkAggregateSources() {
  if (!sourceList) return;
  for (int i = 0; i < classes.GetCount(); ++i)
    if (TYRNClassInfo* c = GetClass(i)) {
      // The text is copied first, since the pointer may belong to the class whose sources are
      // about to be replaced.
      std::string text = c->GetAggregateSourceText() ? c->GetAggregateSourceText() : "";
      c->SetAggregateSources(sourceList, text.c_str());
    }
}

void TYRNClassInfoList::SortByValue() {
  if (classes.GetCount() == 0) return;
  // CompareByValue follows its pointers untested, so null slots have to go before the sort.
  classes.Pack();
  classes.Sort(CompareByValue);
}

void TYRNClassInfoList::FindDuplicates() {
  duplicateNames.Empty();
  duplicateColors.Empty();
  classes.Pack();
  int n = classes.GetCount();
  // Every pair is met in both orders, so a class may be added repeatedly. The array counts tell
  // whether there are duplicates, not how many.
  for (int r = 0; r < n; ++r)
    for (int s = 0; s < n; ++s) {
      if (r == s) continue;
      TYRNClassInfo* a = GetClass(r);
      TYRNClassInfo* b = GetClass(s);
      if (strcasecmp(a->GetName(), b->GetName()) == 0) {
        duplicateNames.Add(a);
        duplicateNames.Add(b);
      }
      if (a->GetColor() == b->GetColor()) {
        duplicateColors.Add(a);
        duplicateColors.Add(b);
      }
    }
}

// Merely sends the list an event; SigComputeCB does the work. That callback is registered by the
// session constructor alone, so in other lists the request calculates nothing.
void TYRNClassInfoList::RequestSignatures() { SendEvent(new WSigComputeEvent(this)); }

// ---- callbacks ----

void TYRNClassInfoList::ClassDestroyCB(XOMEvent* event) {
  TYRNClassInfoList* list = ListOf(event);
  auto* dying = static_cast<TYRNClassInfo*>(static_cast<TYRNObject*>(event->GetSource()));
  // The current class is handed on before the dying one leaves the array, and a first class that
  // is itself dying is replaced by null, so the current pointer never refers to it.
  if (dying == list->currentClass) {
    list->classes.Pack();
    TYRNClassInfo* first = list->GetClass(0);
    list->SetCurrentClass(first == dying ? nullptr : first);
  }
  list->classes.Remove(dying);
  list->classes.Pack();
  // Both arrays may hold the dying class, so they are emptied; FindDuplicates has to run again to
  // refill them.
  list->duplicateNames.Empty();
  list->duplicateColors.Empty();
}

void TYRNClassInfoList::ClassEventRelayCB(XOMEvent* event) {
  TYRNClassInfoList* list = ListOf(event);
  XOMEvent* relayed = nullptr;
  // Relayed events mark the list as modified, and so as needing a save, except for the two cases
  // that clear this.
  int marks = 1;
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code: {
      // Only a class's own end is a deletion; its signature's is not.
      auto* source = dynamic_cast<TYRNClassInfo*>(event->GetSource());
      // The list is registered on signatures too, so a destroy event from one of them ends here.
      if (!source) return;
      auto* deleted = new JClassDeletionEvent();
      deleted->classInfo = source;
      relayed = deleted;
      break;
    }
    case WColorChangeEvent::Code:
      relayed = new WColorChangeEvent();
      marks = 0;
      break;
    case JClassValueChangeEvent::Code:
      relayed = CopyClassEvent<JClassValueChangeEvent>(event);
      break;
    case JClassChangeEvent::Code:
      relayed = CopyClassEvent<JClassChangeEvent>(event);
      break;
    case JClassMergeEvent::Code:
      relayed = CopyClassEvent<JClassMergeEvent>(event);
      break;
    case JSigInvalidEvent::Code:
      relayed = CopyClassEvent<JSigInvalidEvent>(event);
      break;
    case JSigValidChangeEvent::Code:
      relayed = new JSigValidChangeEvent();
      marks = 0;
      break;
    case WSigObjectChangeEvent::Code:
      relayed = new WSigObjectChangeEvent();
      break;
    default:
      return;
  }
  list->SendEvent(relayed);
  if (marks) list->modified = 1;
}

void TYRNClassInfoList::ClassChangeCB(XOMEvent* event) {
  TYRNClassInfoList* list = ListOf(event);
  TYRNObject* session = list->GetSession();
  // Lists of role 2 and lists without a session leave the session's colour table alone.
  if (list->role == 2 || !session) return;
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  TYRNPCT* pct = hooks->GetClassPCT ? hooks->GetClassPCT(session) : nullptr;
  if (!pct) return;
  // The whole table is rebuilt from the classes instead of patching one entry, so it matches the
  // list whatever changed.
  std::vector<TYRNPCTEntry> entries = list->BuildPCTEntries();
  pct->SetEntries(static_cast<int>(entries.size()), entries.data());
}

void TYRNClassInfoList::ListDestroyCB(XOMEvent* event) {
  TYRNClassInfoList* list = ListOf(event);
  // Each class takes itself down; the list lets go of it on its event.
  list->DestroyClasses();
}

void TYRNClassInfoList::SigComputeCB(XOMEvent* event) {
  TYRNClassInfoList* list = ListOf(event);
  // Drops the equal requests still waiting for this list, so that a burst of RequestSignatures
  // costs one calculation.
  DestroyMatchingEvents(EvAny, WSigComputeEvent::Code, list, list, SigComputeCB, list);
  TYRNObject* session = list->GetSession();
  if (!session) return;
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  if (hooks->OpenSigCalc) hooks->OpenSigCalc(session, nullptr, 1);
  // Sent after the synchronous calculation, so listeners that now fetch signatures get the new
  // ones.
  list->SendEvent(new WSigInvalidEvent(list));
}

void TYRNClassInfoList::SourceListDestroyCB(XOMEvent* event) { ListOf(event)->sourceList = nullptr; }

// ---- persistence ----

void TYRNClassInfoList::LoadFromMetadata(FILE* fp, int channel, int scan) {
  HeapList metadata(GDBMetaDataIO(fp, 0, kImageChannel, channel, nullptr));
  // A class exists exactly when its name entry does: value 12 is looked up as Class_12_Name.
  for (int v = 0; v <= 255; ++v) {
    if (!FetchAuxEntry(metadata.get(), MkName("Class_%d_Name", v))) continue;
    Debug("Creating Class %d\n", v);
    // Made without AddClass, so reserved values load as well and no creation event is sent for
    // single classes. No lookup for an existing value is made either, so the list should be empty
    // beforehand.
    auto* c = new TYRNClassInfo(this, v, fp, metadata.get());
    if (const char* stored = FetchAuxEntry(metadata.get(), MkName("Class_%d_Color", v))) {
      XOMColor color = c->GetColor();
      color.SetByName(stored);
      c->SetColor(color, 1);
    }
    classes.Add(c);
    WatchChanges(c);
    fromMetadata = 1;
  }
  // Frees the metadata before the scan, which can take long and does not need it.
  metadata.reset();
  if (scan)
    if (TYRNObject* session = GetSession()) {
      TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
      // A region-of-interest session takes the tile scan even if it is also supervised. Without a
      // session nothing is scanned.
      if (hooks->IsROISession && hooks->IsROISession(session))
        ScanPCTImage(fp, channel);
      else if (hooks->IsSupervised && hooks->IsSupervised(session))
        ScanChannel(fp, channel, scan);
    }
  // Sent after the scan, so listeners find the training areas and extents in place.
  SendEvent(new WClassInfoListInitEvent(this));
  if (classes.GetCount() > 0) SetCurrentClass(GetClass(0));
}

void TYRNClassInfoList::WriteMetadata(FILE* fp, int channel) {
  // The stored metadata is read, stripped of class entries, extended with the new ones and written
  // back whole. Other entries of the channel survive, and deleted classes leave nothing behind.
  HeapList metadata(GDBMetaDataIO(fp, 0, kImageChannel, channel, nullptr));
  Debug("Deleting Class Entries %s\n", IMPTime(nullptr, 14));
  // DeleteAuxEntries returns the list to go on with, so ownership is released for these calls and
  // taken back afterwards.
  StringList list = metadata.release();
  if (list && *list)
    for (const char* pattern : {"Class_*_Name", "Class_*_Desc", "Class_*_Color", "Class_*_Bias", "Class_*_Threshold",
                                "Class_*_SigSegment", "Class_*_AggregSource", "DEFAULT_PCT_REF"})
      list = DeleteAuxEntries(list, pattern, "*", 1);
  metadata.reset(list);
  Debug("Class Entries Deleted / Generateing new ones %s\n", IMPTime(nullptr, 14));
  StringList entries = nullptr;
  for (int i = 0; i < classes.GetCount(); ++i)
    if (TYRNClassInfo* c = GetClass(i)) {
      // Frees one class's entries at the end of each pass, while the growing list is held by a
      // plain pointer until the loop is over.
      HeapList own(c->GetMetadataEntries());
      entries = AddStringList(entries, own.get());
    }
  HeapList generated(entries);
  Debug("Class Entries Generated %s\n", IMPTime(nullptr, 14));
  metadata.reset(AddStringList(metadata.release(), generated.get()));
  TYRNFile* object = fp2TYRNFile(fp);
  TYRNLayer* layer = object ? object->GetLayerRef(kImageChannel, channel) : nullptr;
  if (!layer) return;
  // The hold is lifted for this one call and then put back as it was, so the layer's own setting
  // is not lost.
  int hold = layer->GetHoldTillCommit();
  layer->SetHoldTillCommit(0);
  layer->SetMetaData(metadata.get());
  layer->SetHoldTillCommit(hold);
}

void TYRNClassInfoList::Save(FILE* fp, int channel, int force) {
  if (!modified && !force) return;
  // Signatures are saved before the metadata, so the class entries are generated from the state
  // after that save.
  for (int i = 0; i < classes.GetCount(); ++i)
    if (TYRNClassInfo* c = GetClass(i))
      if (c->GetSigObject()) c->GetSigObject()->Save(fp);
  WriteMetadata(fp, channel);
  modified = 0;
}

namespace {

// A "|" inside a name or description would split its field when the
// file is read back: it is written with a backslash before it, and so is
// a backslash.
std::string EscapeBars(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // The name a|b\c is written as a\|b\\c. A null text gives an empty string.
    if (*p == '|' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

// The escaped bars and backslashes of a line stand aside while it is split.
const char kHiddenBar = '\x01', kHiddenBackslash = '\x02';

std::string HideEscapedBars(const char* line) {
  std::string out;
  for (const char* p = line; *p; ++p) {
    // Pairs are taken from left to right, so two backslashes before a bar become one hidden
    // backslash and the bar still separates fields. A backslash before any other character stays
    // as it is.
    if (p[0] == '\\' && (p[1] == '|' || p[1] == '\\')) {
      out += p[1] == '|' ? kHiddenBar : kHiddenBackslash;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void RestoreEscapedBars(char* field) {
  // One character replaces one character, so the field can be changed in place.
  for (char* p = field; *p; ++p) {
    if (*p == kHiddenBar) *p = '|';
    if (*p == kHiddenBackslash) *p = '\\';
  }
}

}  // namespace

void TYRNClassInfoList::LoadFromText(FILE* textFile, const char* delimiters) {
  if (!textFile) return;
  while (const char* shared = DKReadLine(textFile)) {
    // The reader's buffer is reused by the next line and by other readers.
    std::string line = HideEscapedBars(shared);
    HeapList fields(TokenizeDelim(line.c_str(), delimiters ? delimiters : "|"));
    for (char** f = fields.get(); f && *f; ++f) RestoreEscapedBars(*f);
    int count = CountStringList(fields.get());
    // A field beyond the end of a short line takes the given default, so lines without colours or
    // a description still load.
    auto field = [&](int i, const char* missing) { return i < count ? fields.get()[i] : missing; };
    // A first field that is no number gives 0. AddClass refuses 0 and 255, so such a line adds no
    // class.
    int value = std::atoi(field(0, " "));
    // AddClass refuses a used value, so the old class must be gone at once; the later of two lines
    // with the same value wins.
    if (TYRNClassInfo* existing = FindClass(value)) existing->DestroyNow();
    TYRNClassInfo* c = AddClass(value, 1);
    if (!c) continue;
    c->SetName(field(1, " "), 1);
    // Keeps the low eight bits, so a component stays within 0 to 255: 300 becomes 44.
    XOMColor color(std::atoi(field(2, "0")) & 255, std::atoi(field(3, "0")) & 255, std::atoi(field(4, "0")) & 255);
    c->SetColor(color, 1);
    c->SetDescription(field(5, " "), 1);
    c->SetAggregateSources(sourceList, count > 6 ? fields.get()[6] : nullptr);
  }
}

void TYRNClassInfoList::WriteText(FILE* textFile) {
  if (!textFile) return;
  for (int i = 0; i < classes.GetCount(); ++i)
    if (TYRNClassInfo* c = GetClass(i)) {
      const XOMColor& color = c->GetColor();
      // The order of the seven fields must stay that of LoadFromText, which reads them by
      // position.
      std::string line =
          MkName("%d | %s | %d | %d | %d | %s | %s\n", c->GetValue(), EscapeBars(c->GetName()).c_str(), color.red,
                 color.green, color.blue, EscapeBars(c->GetDescription()).c_str(), c->GetAggregateSourceText());
      DKFWrite(line.data(), 1, static_cast<int64_t>(line.size()), textFile);
    }
}

void TYRNClassInfoList::ScanChannel(FILE* fp, int channel, int keepExisting) {
  bool seen[256] = {};
  XOMRect extent[256];
  int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  if (width <= 0 || height <= 0) return;
  // At width 500 this gives 2096 / 500 = 4 rows; at width 4000 the quotient 0 is raised to 1. A
  // small image is read in one strip and then shows no progress.
  int strip = std::clamp(kStripBytes / width, 1, height);
  WUXMonitor* monitor = nullptr;
  if (strip != height) {
    TYRNObject* session = GetSession();
    TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
    if (session && hooks->GetMonitor) monitor = hooks->GetMonitor(session, 0);
    ReportProgress(monitor, 0);
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * static_cast<size_t>(strip));
  for (int y0 = 0; y0 < height; y0 += strip) {
    // The last strip may be shorter: height 10 with strips of 4 reads 4, 4 and 2 rows.
    int rows = std::min(strip, height - y0);
    GDBByteChanIOLow(fp, 0, 0, y0, width, rows, buffer.data(), width, rows, 1, &channel);
    // A value's rows are runs: growing by a run's two ends covers it.
    for (int r = 0; r < rows; ++r) {
      const uint8_t* row = buffer.data() + static_cast<size_t>(r) * width;
      int x = 0;
      while (x < width) {
        uint8_t b = row[x];
        int end = RunEnd(row, x, width);
        seen[b] = true;
        extent[b].Grow(x, y0 + r);
        extent[b].Grow(end - 1, y0 + r);
        x = end;
      }
    }
    if (monitor) ReportProgress(monitor, static_cast<double>(y0) / height);
  }
  // Starts at 1, so pixels of value 0 never make a class.
  for (int v = 1; v <= 255; ++v) {
    if (!seen[v]) continue;
    TYRNClassInfo* c = nullptr;
    // When the classes came from metadata and are to be kept, values without a class are ignored.
    // Otherwise the channel's values create the missing classes, and a value already in use falls
    // through to the lookup.
    if (!keepExisting || !fromMetadata) c = AddClass(v, 1);
    if (!c) c = FindClass(v);
    if (!c) continue;
    XOMRect& e = extent[v];
    c->GetTrainingExtent().Grow(e.x, e.y);
    // The extent's two opposite corners are enough to cover it. Its last column is x + width - 1:
    // x 10 and width 5 end at 14.
    c->GetTrainingExtent().Grow(e.x + e.width - 1, e.y + e.height - 1);
  }
  if (monitor) ReportProgress(monitor, 100);
}

void TYRNClassInfoList::ScanPCTImage(FILE* fp, int /*channel*/) {
  TYRNObject* session = GetSession();
  if (!session) return;
  TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
  TYRNTileLayer* tiles = hooks->GetROITileLayer ? hooks->GetROITileLayer(session) : nullptr;
  if (!tiles) return;
  int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  if (width <= 0 || height <= 0) return;
  int strip = std::clamp(kStripBytes / width, 1, height);
  // The strip height serves only to decide whether the image is large enough for a monitor; pixels
  // are read one by one from the tile layer.
  WUXMonitor* monitor = strip != height && hooks->GetMonitor ? hooks->GetMonitor(session, 0) : nullptr;
  ReportProgress(monitor, 0);
  double total = static_cast<double>(width) * height;
  int64_t counted = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = static_cast<int>(tiles->GetValue(x, y, nullptr));
      if (v != 0)
        if (TYRNClassInfo* c = FindClass(v)) {
          // For a pixel inside a known area this returns that area, so an area is grown from its
          // first pixel in row order and later pixels merely look it up.
          ROIArea* area = AddAreaFromSeed(c, tiles, x, y);
          if (area) c->GetTrainingExtent().Grow(area->GetRect());
        }
      if (++counted % 10 == 0) ReportProgress(monitor, counted / total);
    }
  ReportProgress(monitor, 100);
}

ROIArea* TYRNClassInfoList::AddAreaFromSeed(TYRNClassInfo* classInfo, TYRNTileLayer* tiles, int x, int y) {
  if (!classInfo || !tiles) return nullptr;
  int width = static_cast<int>(tiles->GetXSize()), height = static_cast<int>(tiles->GetYSize());
  if (ROIArea* known = classInfo->GetTrainingAreas()->FindAreaAt(x, y)) return known;
  int v = classInfo->GetValue();
  auto matches = [&](int px, int py) {
    // The pixel is narrowed to a signed 16-bit number before the comparison; class values 0 to 255
    // pass unchanged.
    return static_cast<int16_t>(static_cast<int>(tiles->GetValue(px, py, nullptr))) == v;
  };
  int left = x, right = x, top = y, bottom = y;
  // Grows a bounding box by at most one column or row per side and pass, until a pass adds
  // nothing. The top never moves, so the seed must lie in the area's topmost row, as the
  // row-by-row scan provides. The box may enclose pixels of other values.
  for (bool grew = true; grew;) {
    grew = false;
    // Looking one row below the box also catches a diagonal neighbour. With pixels (5,2), (5,3)
    // and (6,3) and the seed (5,2), (6,3) moves right to 6, then bottom to 3, and the result is x
    // 5, y 2, width 2, height 2.
    if (right + 1 < width)
      for (int line = top; line <= std::min(bottom + 1, height - 1); ++line)
        if (matches(right + 1, line)) {
          ++right;
          grew = true;
          break;
        }
    if (bottom + 1 < height)
      for (int column = right; column >= std::max(left - 1, 0); --column)
        if (matches(column, bottom + 1)) {
          ++bottom;
          grew = true;
          break;
        }
    if (left - 1 >= 0)
      for (int line = bottom; line >= top; --line)
        if (matches(left - 1, line)) {
          --left;
          grew = true;
          break;
        }
  }
  // The growth steps already stop at the layer's edge, so this matters only for a seed beyond it.
  right = std::min(right, width - 1);
  bottom = std::min(bottom, height - 1);
  // Both ends belong to the box, hence the + 1: left 5 and right 6 make width 2.
  XOMRect rect(left, top, right - left + 1, bottom - top + 1);
  Debug("ROIArea: Adding area to class %d - %d, %d, %d, %d\n", v, left, rect.width, top, rect.height);
  return classInfo->GetTrainingAreas()->AddArea(rect);
}
