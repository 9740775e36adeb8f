// The pseudo-colour layer's binding to class colours or the file's table, the visibility of its classes, and its
// saving, undo and reaction to port changes.
#include "cv/mapmodel/mappctlayer.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanpid.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/xom/color.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/project.h"

namespace {

// Code below finds ports by these names through FindPort, and PortChanged compares them ignoring
// case, so they must match the names InitCommon gives the ports.
constexpr const char* kImagePort = "PCTImage";
constexpr const char* kTablePort = "PCT";
constexpr const char* kProcessPort = "Process";
// Saving names the temporary legend with this text and restoring looks the child up by it, so
// changing it would lose the hidden classes of projects already saved.
constexpr const char* kLegendName = "TYRNPCTLayerLegend";

// The table of an object bound to "PCT": a table, or a PCT layer's.
TYRNPCT* TableOf(TYRNObject* bound) {
  if (!bound) return nullptr;
  if (auto* table = dynamic_cast<TYRNPCT*>(bound)) return table;
  if (auto* layer = dynamic_cast<TYRNPCTLayer*>(bound)) return layer->GetPCTRef();
  return nullptr;
}

// Sets every entry's visibility from the rule, through one SetEntries so
// that the table announces the change once.
template <class Rule>
void SetVisibility(TYRNPCT* table, Rule visible) {
  // The rule works on a copy, and the table itself changes only in the single SetEntries call at
  // the end.
  std::vector<TYRNPCTEntry> entries(table->GetEntriesRef(), table->GetEntriesRef() + table->GetSize());
  // The rule sees the entry as it still stands, so it can return the old visibility to leave a
  // class as it was.
  for (TYRNPCTEntry& entry : entries) entry.visibility = visible(entry);
  table->SetEntries(static_cast<int>(entries.size()), entries.data());
}

// Each new pseudo-colour layer takes the next pool colour.
TYRNIndex gColourCycle;

// The class number of a metadata key "Class_<n>_Color", or -1.
int ClassOfKey(const char* key) {
  const size_t length = key ? std::strlen(key) : 0;
  // Twelve is the prefix and suffix laid end to end. Without the length test "Class_Color", 11
  // characters long, would match both by sharing its underscore.
  if (length < 12 || strncasecmp(key, "Class_", 6) != 0 || strcasecmp(key + length - 6, "_Color") != 0) return -1;
  char* end = nullptr;
  const long value = std::strtol(key + 6, &end, 10);
  // The digits must reach exactly to the suffix. "Class_12_Color" has 14 characters and strtol
  // stops at offset 8, which is 14 - 6, giving 12; "Class_1a_Color" stops at offset 7 and gives
  // -1.
  return end == key + length - 6 && value >= 0 ? static_cast<int>(value) : -1;
}

}  // namespace

TYRNMapPCTLayer::TYRNMapPCTLayer() : TYRNMapRasterLayer(nullptr) { InitCommon(); }

// Binds the image first, then looks for a table: class colours from the metadata win, and the
// file's table is tried only when they left the port empty. A null image leaves a layer with its
// ports but nothing bound.
TYRNMapPCTLayer::TYRNMapPCTLayer(TYRNRasterLayer* image) : TYRNMapRasterLayer(nullptr) {
  InitCommon();
  if (!image) return;
  FindPort(kImagePort)->SetObject(image);
  FMFileManager* manager = GetProjectFileManager();
  FMGDBFile* entry = manager ? manager->FindById(manager->GetFileIdOfHandle(image->GetFilePointer())) : nullptr;
  char text[1024];
  // A hidden file is left out of the name, so channel 3 of one reads "3 Algorithm PCT Layer".
  if (entry && entry->IsHidden()) {
    std::snprintf(text, sizeof text, "%d Algorithm PCT Layer", image->GetIndex());
  } else {
    HeapText display(entry ? entry->GetDisplayName() : nullptr);
    // Without an entry or a display name the text starts with the colon, as in ": 3 PCT Layer".
    // snprintf cuts an overlong name to fit the buffer.
    std::snprintf(text, sizeof text, "%s: %d PCT Layer", display ? display.get() : "", image->GetIndex());
  }
  SetDescription(text);
  BindClassColours(image);
  // When this finds no table either, the port stays empty and HasUsablePCT answers 0 until
  // something else binds one.
  if (!FindPort(kTablePort)->GetObject()) BindFileTable(image);
}

// Must run before any binding, since the rest of the class reaches its ports by name through
// FindPort.
void TYRNMapPCTLayer::InitCommon() {
  mcRegisterTYRNClass("TYRNMapPCTLayer", "TYRNMapRasterLayer", CreateFromTree);
  // No field keeps the new port; it is handed this layer as its owner and found again by name.
  new TYRNMapLayerPort(this, kImagePort, 1, "TYRNRasterLayer", nullptr);
  new TYRNMapLayerPort(this, kTablePort, 0, "TYRNPCT|TYRNPCTLayer|TYRNBreakPointPCTLayer", nullptr);
  new TYRNMapLayerPort(this, "AOI", 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  new TYRNMapLayerPort(this, "Process", 0, "TYRNProcess", nullptr);
  new TYRNMapLayerPort(this, "PixelOperator", 0, "TYRNPixelOperator", nullptr);
  SetRendererClassName("TYRNPCTRenderer");
  // A default that the constructor taking an image replaces once it knows the file and channel.
  SetDescription("PseudoColored Layer");
  SetColorPoolIndex(gColourCycle.NextPoolIndex(), 1, 1);
}

// A classification names its class colours in the channel's metadata.
void TYRNMapPCTLayer::BindClassColours(TYRNRasterLayer* image) {
  // A metadata read that fails is not fatal here. The loop accepts a null list, so such a channel
  // just yields no entries.
  HeapList lines(IMPWithoutFatal(
      [&] { return GDBMetaDataIO(image->GetFilePointer(), 0, image->GetType(), image->GetIndex(), nullptr); }));
  std::vector<TYRNPCTEntry> entries;
  for (char** line = lines.get(); line && *line; ++line) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(*line, &key, &value)) continue;
    // Other metadata of the channel is passed over; only keys that carry a class number make an
    // entry.
    const int number = ClassOfKey(key);
    if (number < 0) continue;
    XOMColor colour;
    colour.SetByName(value);
    TYRNPCTEntry entry;
    entry.visibility = 1;
    entry.red = colour.GetRed();
    entry.green = colour.GetGreen();
    entry.blue = colour.GetBlue();
    // The class number is the entry's boundary, so "Class_3_Color" gives 3. PostSerializeChildren
    // later reads the same field back as the class's value.
    entry.dfBoundary = number;
    entries.push_back(entry);
  }
  // With no class keys nothing is bound, and that empty port is what sends the constructor on to
  // the file's table.
  if (!entries.empty()) BindClassTable(static_cast<int>(entries.size()), entries.data());
}

void TYRNMapPCTLayer::BindClassTable(int count, const TYRNPCTEntry* entries) {
  TYRNMapLayerPort* port = FindPort(kTablePort);
  // The port becomes the table's parent. PostSerializeChildren relies on this to tell a table made
  // by the layer from one that belongs to the file.
  auto* table = new TYRNPCT(port, "ClassPCT");
  // The entries go in before the table is bound, so whoever reacts to the port change meets a
  // filled table.
  table->SetEntries(count, entries);
  port->SetObject(table);
}

void TYRNMapPCTLayer::BindBitColours(const XOMColor& clear, const XOMColor& set) {
  TYRNPCTEntry entries[2];
  // The bit value serves both as the position in the array and as the class value of the entry.
  for (int bit = 0; bit < 2; ++bit) {
    const XOMColor& colour = bit ? set : clear;
    entries[bit].visibility = 1;
    entries[bit].red = colour.GetRed();
    entries[bit].green = colour.GetGreen();
    entries[bit].blue = colour.GetBlue();
    entries[bit].dfBoundary = bit;
  }
  BindClassTable(2, entries);
}

// The file's default colour table for the channel (a bitmap asks with its
// number negated).
void TYRNMapPCTLayer::BindFileTable(TYRNRasterLayer* image) {
  FILE* file = image->GetFilePointer();
  // Bitmap 4 is asked for as -4, channel 4 as 4.
  const int number = image->GetType() == GDB_SEG_BITMAP ? -image->GetIndex() : image->GetIndex();
  GDBLRef* ref = IMPWithoutFatal([&] { return GDBDefaultPCT(file, number); });
  if (!ref) return;
  // The reference may name another file than the image's; without one, the table is looked up in
  // the image's own file.
  TYRNFile* object = IMPWithoutFatal([&] { return fp2TYRNFile(ref->file ? ref->file : file); });
  auto* table = object ? dynamic_cast<TYRNPCTLayer*>(object->GetLayerRef(ref->type, ref->number)) : nullptr;
  // The reference is released only after its file, type and number have been used.
  GDBDestroyLRef(ref);
  // Fetching the table once here keeps a layer whose table can't be read from being bound. The
  // port receives the PCT layer, not the table, and TableOf resolves it at each use.
  if (table && IMPWithoutFatal([&] { return table->GetPCTRef(); })) FindPort(kTablePort)->SetObject(table);
}

const char* TYRNMapPCTLayer::GetTypeDescription() const { return NLSLookup("@PCTLayer:PCT Layer"); }

const char* const* TYRNMapPCTLayer::GetSourcePortNames() const {
  // The array is static and ends in null, so callers may keep the pointer and need no count.
  static const char* const kNames[] = {kImagePort, nullptr};
  return kNames;
}

// Resolved afresh on each call rather than cached, so the answer follows whatever the port holds
// now.
TYRNPCT* TYRNMapPCTLayer::GetPCT() const {
  TYRNMapLayerPort* port = FindPort(kTablePort);
  return TableOf(port ? port->GetObject() : nullptr);
}

int TYRNMapPCTLayer::HasUsablePCT() const {
  const TYRNPCT* table = GetPCT();
  return table && table->GetEntriesRef() && table->GetSize() > 0 ? 1 : 0;
}

void TYRNMapPCTLayer::CreateDefaultPCT() {
  TYRNMapLayerPort* port = FindPort(kTablePort);
  auto* image = dynamic_cast<TYRNRasterLayer*>(FindPort(kImagePort)->GetObject());
  if (!port || !image) return;
  // Recompute is set, so a histogram kept from earlier is thrown away. A displayable layer asks
  // for the approximate one, another for the actual one.
  TYRNHistogram* histogram = GetHistogram(kImagePort, 1, IsDisplayable() ? 0 : 1, nullptr);
  double minimum = histogram ? histogram->GetMinDataValue() : 0.0;
  double maximum = histogram ? histogram->GetMaxDataValue() : 0.0;
  // A channel whose measured pixels all hold 7 has a range of 0 and falls through to the wider
  // sources below.
  if (!histogram || maximum - minimum < 1e-9 || histogram->GetTotalPixelCount() < 1) {
    // A ramp over no range would give every value the same colour.
    if (TYRNHistogram* actual = image->GetActualHistogram()) {
      minimum = actual->GetMinDataValue();
      maximum = actual->GetMaxDataValue();
    } else {
      // The last resort needs no histogram at all.
      minimum = image->GetScalingMin();
      maximum = image->GetScalingMax();
    }
  }
  // Parented to the port and filled before binding, in the same order as in BindClassTable.
  auto* table = new TYRNPCT(port, "DefaultPCT");
  table->SetKnownPCT(kSmoothPCT, minimum, maximum);
  port->SetObject(table);
}

// ---- class visibility ----

int TYRNMapPCTLayer::HasMixedItemVisibility() {
  // Comparing neighbours is enough: any mixture has at least one adjacent pair that differs, as
  // the last two do in 1, 1, 0. Tables of no or one entry are never mixed.
  const TYRNPCT* table = GetPCT();
  for (int i = 1; table && i < table->GetSize(); ++i)
    if ((table->GetEntryRef(i)->visibility != 0) != (table->GetEntryRef(i - 1)->visibility != 0)) return 1;
  return 0;
}

// An empty table answers 1 here and in AreAllItemsHidden alike; HasUsablePCT tells that case
// apart.
int TYRNMapPCTLayer::AreAllItemsVisible() {
  const TYRNPCT* table = GetPCT();
  for (int i = 0; table && i < table->GetSize(); ++i)
    if (table->GetEntryRef(i)->visibility == 0) return 0;
  return 1;
}

int TYRNMapPCTLayer::AreAllItemsHidden() {
  const TYRNPCT* table = GetPCT();
  for (int i = 0; table && i < table->GetSize(); ++i)
    if (table->GetEntryRef(i)->visibility != 0) return 0;
  return 1;
}

void TYRNMapPCTLayer::SetAllItemsVisible(int on) {
  // The value is stored as given; the questions above count any nonzero value as visible.
  if (TYRNPCT* table = GetPCT()) SetVisibility(table, [on](const TYRNPCTEntry&) { return on; });
}

// ---- saving ----

void TYRNMapPCTLayer::PostSerializeChildren(PTNSubTree* tree) const {
  TYRNPCT* table = GetPCT();
  // A table the layer made is saved with its port; only the hidden classes
  // of the file's own table need the legend.
  if (!tree || !table || !table->GetParent() || dynamic_cast<TYRNMapLayerPort*>(table->GetParent())) return;
  // The legend lives only for this call. It is parented to the layer, which needs the const_cast
  // although the layer itself ends up unchanged.
  auto* legend = new TYRNLayerLegend(const_cast<TYRNMapPCTLayer*>(this), kLegendName, HashTable::NewIntegerTable(256));
  int hidden = 0;
  for (int i = 0; i < table->GetSize(); ++i) {
    const TYRNPCTEntry* entry = table->GetEntryRef(i);
    if (entry->visibility) continue;
    // PostDeserializeChildren makes its keys with the same cast to int, so both sides agree; a
    // boundary of 3.0 becomes key 3 and item "TYRNPCTLayerItem_3".
    const int value = static_cast<int>(entry->dfBoundary);
    char name[48];
    std::snprintf(name, sizeof name, "TYRNPCTLayerItem_%d", value);
    auto* item = new TYRNPCTLayerItem(legend, name, value);
    // The first hidden entry with a given value keeps the key.
    if (!legend->GetTable()->Find(int64_t{value})) legend->GetTable()->Insert(int64_t{value}, item);
    ++hidden;
  }
  // With no class hidden no legend is written, and restoring without one leaves the table's
  // visibility alone.
  if (hidden)
    if (PTNSubTree* saved = legend->SerializeTree()) tree->AddChild(saved);
  // Left alive, the legend would stay a named child of the layer.
  legend->DestroyNow();
}

// Applies the saved legend to the table, removes the legend, and only then lets the base class
// finish.
void TYRNMapPCTLayer::PostDeserializeChildren(const PTNSubTree* tree) {
  TYRNPCT* table = GetPCT();
  auto* legend = dynamic_cast<TYRNLayerLegend*>(GetNamedChild(kLegendName));
  if (table && legend && legend->GetTable()) {
    const HashTable* hidden = legend->GetTable();
    // A class listed in the legend is hidden; one that isn't keeps the visibility it has, so
    // restoring never turns a class on.
    SetVisibility(table, [hidden](const TYRNPCTEntry& entry) {
      return hidden->Find(int64_t{static_cast<int>(entry.dfBoundary)}) ? 0 : entry.visibility;
    });
  }
  // Destroyed only now, because the rule above looks into the hash table that the legend holds. It
  // goes even when there is no table to apply it to.
  if (legend) legend->DestroyNow();
  TYRNMapRasterLayer::PostDeserializeChildren(tree);
}

// ---- life, undo and bindings ----

void TYRNMapPCTLayer::DestroyRespond() {
  CleanupUndoStack();
  TYRNMapLayerPort* process = FindPort(kProcessPort);
  if (TYRNObject* object = process ? process->GetObject() : nullptr) {
    // The process is detached from its parent before it is destroyed, and both happen while the
    // layer's ports still exist.
    object->ChangeParent(nullptr);
    object->DestroyNow();
  }
  TYRNMapRasterLayer::DestroyRespond();
}

void* TYRNMapPCTLayer::RestoreState(void* state, int isUndo, int keepCurrent) {
  void* fresh = TYRNMapRasterLayer::RestoreState(state, isUndo, keepCurrent);
  // Sent after the base class has restored the state, so listeners read the restored values.
  SendEvent(new VLYRRestoreStateEvent(this));
  return fresh;
}

void TYRNMapPCTLayer::PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) {
  // The base class goes first and moves its no-data and selection callbacks from the old raster to
  // the new one.
  TYRNMapRasterLayer::PortChanged(port, previous);
  const char* name = port ? port->GetNameRef() : nullptr;
  if (name && !strcasecmp(name, kImagePort)) {
    // Only a channel with a GDB layer behind it has anything to select.
    if (GetGDBLayer()) SetSelectable(1);
    // With the port emptied this finds no raster and returns without effect.
    ResyncNoData(kImagePort);
    TYRNMapLayerPort* process = FindPort(kProcessPort);
    TYRNObject* object = process ? process->GetObject() : nullptr;
    if (object && object->IsA("TYRNProcess")) static_cast<TYRNProcess*>(object)->CleanUpAfterInputLayerModified();
  } else if (name && !strcasecmp(name, kTablePort)) {
    // Hiding a class redraws the maps that show the layer.
    if (TYRNPCT* old = TableOf(previous))
      old->RemoveCallback(JPCTVisibilityChangedEvent::Code, ForwardChangeCB, EvAny, this, nullptr);
    // The callback sits on the table even when the port holds a PCT layer. Adding and removing
    // must therefore both go through TableOf, or the old table would keep calling this layer.
    if (TYRNPCT* now = TableOf(port->GetObject()))
      now->AddCallback(JPCTVisibilityChangedEvent::Code, ForwardChangeCB, EvImmediate, this, nullptr);
  }
}

int TYRNMapPCTLayer::HasTransparency() {
  if (GetOpacity() != 100.0) return 1;
  TYRNObject* setup = GetTransparencySetup(0);
  // The child is looked up by name because GetNoDataTransparency would create it, and a question
  // should not alter the layer.
  auto* applied = setup ? dynamic_cast<TYRNTransparencyNoDataValue*>(setup->GetNamedChild("VALUE_TRANS")) : nullptr;
  return applied && applied->IsValidTransparent() ? 1 : 0;
}

// Parent and name are set before the tree is read. A layer that ends up with file id -1 is
// destroyed again, so the caller gets either a layer with a file or null.
TYRNObject* TYRNMapPCTLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* layer = new TYRNMapPCTLayer();
  layer->ChangeParent(parent);
  layer->SetName(name);
  layer->Deserialize(tree);
  if (layer->GetFileId() == -1) {
    layer->DestroyNow();
    return nullptr;
  }
  return layer;
}
