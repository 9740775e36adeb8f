// A class's loading from its channel metadata and its default colour, the setters that announce each change,
// the aggregate sources with their text, and merging one class into another.
#include "cv/classification/classinfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanpid.h"
#include "base/low/heap.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/classification/classlist.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "gearkit/compat.h"

namespace {

// One red, green, blue triple per class value, indexed directly, so the position of a row matters:
// value 1 gives {0, 230, 0} and value 255 gives the last entry, {255, 10, 10}. Some triples occur
// twice, {139, 139, 131} for one, so a colour does not identify a class.
const uint8_t kDefaultColors[256][3] = {
    {0, 0, 0},       {0, 230, 0},     {0, 0, 230},     {230, 230, 0},   {255, 193, 37},  {255, 218, 185},
    {72, 118, 255},  {224, 255, 255}, {155, 48, 86},   {255, 140, 105}, {255, 181, 197}, {255, 64, 64},
    {255, 185, 15},  {255, 222, 173}, {255, 110, 180}, {187, 255, 255}, {255, 239, 219}, {255, 160, 122},
    {255, 250, 250}, {127, 255, 0},   {255, 193, 193}, {255, 121, 205}, {30, 144, 255},  {152, 245, 255},
    {255, 228, 196}, {255, 165, 0},   {255, 130, 171}, {192, 255, 62},  {255, 106, 106}, {255, 248, 220},
    {99, 184, 255},  {0, 245, 255},   {191, 62, 255},  {255, 127, 0},   {255, 52, 179},  {202, 255, 112},
    {255, 130, 71},  {255, 255, 240}, {0, 191, 255},   {0, 255, 255},   {255, 114, 255}, {255, 245, 238},
    {255, 62, 150},  {255, 246, 143}, {255, 211, 155}, {240, 255, 240}, {135, 206, 255}, {151, 255, 255},
    {255, 236, 139}, {255, 99, 71},   {255, 0, 255},   {171, 130, 255}, {255, 231, 186}, {255, 240, 245},
    {176, 226, 255}, {127, 255, 212}, {255, 225, 255}, {255, 69, 0},    {255, 131, 250}, {255, 255, 224},
    {255, 165, 79},  {255, 228, 225}, {198, 226, 255}, {193, 255, 193}, {238, 59, 59},   {238, 233, 233},
    {238, 106, 167}, {0, 238, 118},   {238, 180, 34},  {238, 203, 173}, {67, 110, 238},  {209, 238, 238},
    {238, 245, 222}, {238, 130, 98},  {238, 169, 184}, {0, 238, 0},     {238, 173, 14},  {238, 207, 161},
    {0, 0, 255},     {174, 238, 238}, {238, 223, 204}, {224, 102, 114}, {238, 162, 173}, {118, 238, 0},
    {238, 180, 180}, {238, 233, 191}, {28, 134, 238},  {142, 229, 238}, {238, 213, 183}, {238, 154, 0},
    {238, 121, 159}, {179, 238, 58},  {238, 99, 99},   {238, 232, 205}, {92, 172, 238},  {0, 229, 238},
    {178, 58, 255},  {188, 238, 104}, {238, 48, 167},  {238, 118, 238}, {238, 121, 66},  {238, 238, 224},
    {0, 178, 238},   {0, 238, 238},   {145, 44, 238},  {238, 106, 80},  {238, 58, 140},  {238, 230, 133},
    {238, 197, 145}, {224, 238, 224}, {126, 192, 238}, {141, 238, 238}, {238, 220, 238}, {238, 92, 66},
    {238, 0, 238},   {159, 121, 130}, {238, 215, 174}, {238, 224, 229}, {164, 211, 238}, {118, 238, 198},
    {238, 210, 238}, {238, 64, 0},    {238, 122, 233}, {238, 238, 209}, {238, 154, 73},  {238, 213, 210},
    {185, 182, 238}, {180, 238, 180}, {205, 201, 201}, {205, 51, 51},   {0, 205, 102},   {205, 96, 144},
    {104, 155, 29},  {104, 175, 149}, {58, 95, 205},   {180, 205, 205}, {205, 112, 84},  {205, 197, 191},
    {205, 145, 158}, {0, 205, 0},     {205, 149, 12},  {205, 179, 139}, {0, 0, 205},     {150, 205, 205},
    {205, 192, 176}, {205, 129, 98},  {205, 140, 149}, {102, 205, 0},   {205, 155, 155}, {205, 201, 165},
    {24, 116, 205},  {122, 197, 205}, {205, 183, 158}, {205, 133, 0},   {205, 104, 137}, {154, 205, 50},
    {205, 85, 85},   {205, 200, 177}, {79, 148, 205},  {0, 197, 205},   {154, 50, 205},  {205, 102, 0},
    {205, 41, 144},  {162, 205, 90},  {205, 104, 57},  {205, 205, 193}, {0, 154, 205},   {0, 205, 205},
    {205, 50, 120},  {125, 38, 205},  {205, 91, 69},   {205, 198, 115}, {205, 170, 125}, {193, 205, 193},
    {108, 166, 205}, {121, 205, 205}, {205, 190, 112}, {255, 255, 0},   {205, 0, 205},   {137, 104, 205},
    {205, 186, 150}, {205, 193, 197}, {141, 182, 205}, {102, 205, 170}, {205, 123, 205}, {205, 38, 0},
    {205, 71, 201},  {205, 139, 180}, {205, 90, 63},   {205, 125, 181}, {159, 123, 205}, {139, 35, 35},
    {139, 137, 137}, {155, 139, 155}, {139, 58, 98},   {0, 139, 69},    {139, 105, 20},  {139, 119, 101},
    {39, 64, 139},   {122, 139, 139}, {139, 134, 130}, {139, 76, 57},   {139, 99, 108},  {0, 139, 0},
    {139, 101, 8},   {139, 121, 94},  {0, 0, 139},     {102, 139, 139}, {139, 131, 120}, {139, 10, 80},
    {139, 95, 101},  {69, 139, 0},    {139, 105, 105}, {139, 137, 112}, {16, 78, 139},   {83, 134, 139},
    {139, 125, 107}, {139, 90, 0},    {139, 71, 93},   {105, 139, 34},  {139, 58, 58},   {139, 136, 120},
    {54, 100, 139},  {0, 197, 139},   {104, 34, 139},  {139, 69, 0},    {139, 28, 98},   {110, 139, 61},
    {139, 71, 38},   {139, 139, 131}, {0, 104, 139},   {0, 139, 139},   {85, 26, 139},   {139, 139, 0},
    {139, 34, 82},   {139, 134, 78},  {139, 115, 85},  {139, 139, 131}, {96, 112, 139},  {69, 139, 139},
    {93, 71, 139},   {139, 54, 38},   {139, 0, 139},   {139, 0, 0},     {139, 126, 102}, {139, 131, 134},
    {96, 123, 139},  {69, 139, 116},  {139, 123, 139}, {139, 37, 0},    {139, 71, 137},  {139, 139, 122},
    {139, 90, 43},   {139, 125, 123}, {108, 123, 139}, {255, 10, 10},
};

// The copy is made before the old text is freed, so the caller may pass the slot's own text, as in
// SetName(GetName(), 1).
void ReplaceText(char*& slot, const char* text) {
  char* copy = _HString(text);
  std::free(slot);
  slot = copy;
}

// The sort hands over the addresses of two array slots, and the slots hold class pointers, hence
// the double indirection. The difference of the two tests gives 1, 0 or -1: values 7 and 3 give 1
// - 0 = 1, so the smaller value comes first.
int CompareByValue(const void* a, const void* b) {
  const auto* x = *static_cast<TYRNClassInfo* const*>(a);
  const auto* y = *static_cast<TYRNClassInfo* const*>(b);
  return (x->GetValue() > y->GetValue()) - (x->GetValue() < y->GetValue());
}

}  // namespace

XOMColor TYRNClassInfo::DefaultColor(int v) {
  // The index is clamped, so a value outside the table still yields a colour: -5 reads entry 0 and
  // 300 reads entry 255.
  const uint8_t* c = kDefaultColors[v < 0 ? 0 : v > 255 ? 255 : v];
  return XOMColor(c[0], c[1], c[2]);
}

// Works in layers: defaults derived from the value come first, then the signature and the
// callbacks, and last the metadata entries, which override the defaults. Without metadata the
// class keeps its defaults and has no aggregate sources.
TYRNClassInfo::TYRNClassInfo(TYRNClassInfoList* list, int v, FILE* fp, StringList metadata)
    : TYRNObject(list, "TYRNClassInfo") {
  mcRegisterTYRNClass("TYRNClassInfo", "TYRNObject", nullptr);
  TYRNObject* session = list ? list->GetSession() : nullptr;
  className = _HString(MkName("Class-%02d", v));
  description = _HString("");
  value = v;
  reserved = IsReservedValue(v);
  aggregateSources = _HString("");
  color = DefaultColor(v);

  signature = new TYRNSigObject(this, v, fp, metadata);
  // The class holds a plain pointer to its signature, so it has to hear when the signature is
  // destroyed by someone else. SigGoneCB then clears the pointer.
  signature->AddCallback(WObjectDestroyEvent::Code, SigGoneCB, EvImmediate, this, this);
  AddCallback(WObjectDestroyEvent::Code, SelfDestroyCB, EvImmediate, this, this);
  // The list is hooked up before the validity check and before the metadata is read, so that the
  // events sent from the rest of this constructor already find the relay in place.
  if (list) {
    AddCallback(WObjectDestroyEvent::Code, TYRNClassInfoList::ClassDestroyCB, EvImmediate, list, list);
    AddCallback(-1, TYRNClassInfoList::ClassEventRelayCB, EvImmediate, list, list);
    signature->AddCallback(-1, TYRNClassInfoList::ClassEventRelayCB, EvImmediate, list, list);
  }
  if (!signature->IsValid()) {
    auto* invalid = new JSigInvalidEvent();
    invalid->classInfo = this;
    SendEvent(invalid);
  }
  trainingExtent.Set(0, 0, 0, 0);
  trainingAreas = new MiniBitmap(this);

  if (!metadata) return;
  if (const char* name = FetchAuxEntry(metadata, MkName("Class_%d_Name", v))) SetName(name, 1);
  if (const char* desc = FetchAuxEntry(metadata, MkName("Class_%d_Desc", v))) SetDescription(desc, 1);
  // A stored colour wins. Without one, the colour table of the session's training channel is
  // tried, and if any step of that fails the default colour set above remains. In either case the
  // colour is set directly, without a change event.
  if (const char* stored = FetchAuxEntry(metadata, MkName("Class_%d_Color", v))) {
    color.SetByName(stored);
  } else if (session) {
    TYRNClassSessionHooks* hooks = TYRNGetClassSessionHooks();
    // Both hooks are optional. A missing one gives a null file or channel 0, and the test below
    // then skips the colour table.
    FILE* sessionFile = hooks->GetFile ? hooks->GetFile(session) : nullptr;
    int channel = hooks->GetTrainingChannel ? hooks->GetTrainingChannel(session) : 0;
    if (sessionFile && channel > 0) {
      if (GDBLRef* pct = GDBDefaultPCT(sessionFile, channel)) {
        // The table holds 256 reds, then 256 greens, then 256 blues, so class 7 takes its colour
        // from bytes 7, 263 and 519. Masking with 255 keeps the index inside a block for other
        // values too.
        uint8_t table[768] = {};
        if (GDBPctIO(pct->file ? pct->file : sessionFile, 0, pct->number, table))
          color.SetRGB(table[v & 255], table[256 + (v & 255)], table[512 + (v & 255)]);
        // The reference is released whether or not the table could be read.
        GDBDestroyLRef(pct);
      }
    }
  }
  // Without a class list, or when the list has no source list, a null is passed on and the text is
  // kept unresolved.
  if (const char* sources = FetchAuxEntry(metadata, MkName("Class_%d_AggregSource", v)))
    SetAggregateSources(list ? list->GetSourceList() : nullptr, sources);
}

TYRNClassInfo::~TYRNClassInfo() {
  RemoveCallback(WObjectDestroyEvent::Code, SelfDestroyCB, EvAny, this, this);
  // Must run before the strings are freed, because it rebuilds aggregateSources through
  // ReplaceText, which frees the old text. It also takes this class out of its partners' arrays,
  // which would otherwise keep a dangling pointer.
  DisassociateAll();
  std::free(className);
  std::free(description);
  std::free(aggregateSources);
}

void TYRNClassInfo::SigGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassInfo*>(event->GetUserData());
  // The pointer is cleared only if it still refers to the signature that is going. When
  // SelfDestroyCB started the destruction it is already null, and this does nothing.
  if (self->signature == static_cast<TYRNSigObject*>(event->GetSource())) self->signature = nullptr;
}

void TYRNClassInfo::SelfDestroyCB(XOMEvent* event) {
  auto* self = static_cast<TYRNClassInfo*>(event->GetUserData());
  if (TYRNSigObject* sig = self->signature) {
    // The pointer is cleared first, so that nobody can fetch the dying signature through
    // GetSigObject. The signature is then detached from this class, its parent, before being
    // destroyed.
    self->signature = nullptr;
    sig->ChangeParent(nullptr);
    sig->DestroyNow();
  }
}

void TYRNClassInfo::SendChange() {
  auto* change = new JClassChangeEvent();
  change->classInfo = this;
  SendEvent(change);
}

// The announce flag governs only this class's own event. Every associated class rebuilds its
// aggregate text here, and that sends a change event of its own even when announce is 0.
void TYRNClassInfo::SetName(const char* text, int announce) {
  ReplaceText(className, text);
  // The associated classes list this one in their texts, by value order.
  for (int i = 0; i < associated.GetCount(); ++i) {
    auto* other = static_cast<TYRNClassInfo*>(associated[i]);
    other->SortAssociations();
    other->RebuildAggregateText();
  }
  if (announce) SendChange();
}

void TYRNClassInfo::SetDescription(const char* text, int announce) {
  ReplaceText(description, text);
  if (announce) SendChange();
}

void TYRNClassInfo::SetColor(const XOMColor& c, int announce) {
  // Setting the colour the class already has is a no-op and sends no event, unlike SetName and
  // SetDescription, which announce without comparing.
  if (c.red == color.red && c.green == color.green && c.blue == color.blue) return;
  color = c;
  if (announce) SendChange();
}

void TYRNClassInfo::SetValue(int v) {
  // Tested before the range, so 0 and 255 bring up the warning while -1 or 300 are dropped
  // silently below.
  if (IsReservedValue(v)) {
    PopupWarning("@ClassInfo-ReservedValue:This value is reserved for internal use.\n", nullptr);
    return;
  }
  if (v == value || v < 0 || v > 255) return;
  int old = value;
  // The new value must be in place before the loop, since the associated classes sort by it and
  // print it. When class 3 becomes 12, a partner's text "3, 7" turns into "7, 12".
  value = v;
  for (int i = 0; i < associated.GetCount(); ++i) {
    auto* other = static_cast<TYRNClassInfo*>(associated[i]);
    other->SortAssociations();
    other->RebuildAggregateText();
  }
  SendChange();
  // Sent in addition to the general change event, because a receiver that keys its data by class
  // value needs the old value to find it.
  auto* moved = new JClassValueChangeEvent();
  moved->classInfo = this;
  moved->oldValue = old;
  SendEvent(moved);
  if (signature) signature->SetClassValue(v);
}

void TYRNClassInfo::SetAggregateSources(TYRNClassInfoList* sources, const char* text) {
  if (!text || !*text) return;
  // The raw text is stored without parsing or announcing. It lasts until the next
  // RebuildAggregateText, which replaces it with the values of the classes actually associated.
  if (!sources) {
    ReplaceText(aggregateSources, text);
    return;
  }
  // Splitting "3, 7, 12" at the commas leaves leading blanks, which atoi skips. Values with no
  // class in the source list are passed over, and existing associations stay, so the call adds to
  // them.
  HeapList pieces(TokenizeDelim(text, ","));
  for (char** p = pieces.get(); p && *p; ++p)
    if (TYRNClassInfo* source = sources->FindClass(std::atoi(*p))) AssociateClass(source);
  // AssociateClass rebuilds the text only for a new association. This call covers the case where
  // none was made, so the text still matches the array: "3, 99" with no class 99 ends as "3" if
  // there are no other associations.
  RebuildAggregateText();
}

void TYRNClassInfo::SortAssociations() { associated.Sort(CompareByValue); }

// Prints the values in array order, so callers sort first when the order may have changed. With no
// associations the text becomes empty. A change event follows in every case.
void TYRNClassInfo::RebuildAggregateText() {
  std::string text;
  for (int i = 0; i < associated.GetCount(); ++i) {
    auto* other = static_cast<TYRNClassInfo*>(associated[i]);
    text += MkName(i == 0 ? "%d" : ", %d", other->GetValue());
  }
  ReplaceText(aggregateSources, text.c_str());
  SendChange();
}

int TYRNClassInfo::AssociateClass(TYRNClassInfo* other) {
  if (!other || associated.IsMember(other)) return 0;
  associated.Add(other);
  SortAssociations();
  RebuildAggregateText();
  // The link is kept on both sides, so the partner gets this class too unless it has it already.
  // Its own sort, text and event follow after this side's event has gone out.
  if (!other->associated.IsMember(this)) {
    other->associated.Add(this);
    other->SortAssociations();
    other->RebuildAggregateText();
  }
  return 1;
}

int TYRNClassInfo::DisassociateClass(TYRNClassInfo* other) {
  if (!other || !associated.IsMember(other)) return 0;
  associated.Remove(other);
  // The loops over the array use entries without a null check, so no gap may stay behind after a
  // removal. The order of the rest is unchanged, so no sort is needed.
  associated.Pack();
  RebuildAggregateText();
  if (other->associated.IsMember(this)) {
    other->associated.Remove(this);
    other->associated.Pack();
    other->RebuildAggregateText();
  }
  return 1;
}

void TYRNClassInfo::DisassociateAll() {
  // DisassociateClass shrinks the array, so the loop takes the first entry each time instead of
  // counting up. Packing first matters: a null entry would be refused by DisassociateClass and the
  // loop would not end.
  while (associated.GetCount() > 0) {
    associated.Pack();
    if (associated.GetCount() == 0) break;
    DisassociateClass(static_cast<TYRNClassInfo*>(associated[0]));
  }
}

int TYRNClassInfo::IsAssociated(TYRNClassInfo* other) { return other && associated.IsMember(other); }

// Writes the keys the constructor reads, built from the current value: a class renumbered from 7
// to 12 writes Class_12_Name. SetAuxEntry returns the list to go on with, so its result has to be
// assigned back.
StringList TYRNClassInfo::GetMetadataEntries() const {
  StringList list = nullptr;
  list = SetAuxEntry(list, MkName("Class_%d_Name", value), className);
  list = SetAuxEntry(list, MkName("Class_%d_Desc", value), description);
  // The key and the colour text are both MkName results in use at once, so MkName must not reuse
  // one single buffer. Entry 1 of the default colours is written as "(RGB:0 230 0)".
  list =
      SetAuxEntry(list, MkName("Class_%d_Color", value), MkName("(RGB:%d %d %d)", color.red, color.green, color.blue));
  if (aggregateSources && *aggregateSources)
    list = SetAuxEntry(list, MkName("Class_%d_AggregSource", value), aggregateSources);
  if (signature) {
    HeapList sig(signature->GetMetadata());
    list = AddStringList(list, sig.get());
  }
  return list;
}

// After a.MergeInto(b), a remains and b is destroyed, so the caller must not use b again. Null and
// the class itself are ignored; merging a class with itself would destroy it.
void TYRNClassInfo::MergeInto(TYRNClassInfo* other) {
  if (!other || other == this) return;
  // In the event classInfo is the class that goes and otherClass the one that stays. It is sent
  // before Destroy, while the departing class can still be read.
  auto* merge = new JClassMergeEvent();
  merge->classInfo = other;
  merge->otherClass = this;
  other->SendEvent(merge);
  // The merged class goes; its list drops it on the destroy event.
  other->Destroy();
}

TYRNClassInfoList* TYRNClassInfo::GetClassList() const {
  // The parent's type is checked by name before the cast, so a class without a parent, or under
  // some other object, yields null.
  TYRNObject* parent = GetParent();
  return parent && parent->IsA("TYRNClassInfoList") ? static_cast<TYRNClassInfoList*>(parent) : nullptr;
}
