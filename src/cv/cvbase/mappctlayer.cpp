/*
 * Builds a map layer that shows a raster channel through a colour table, each bound to a named
 * port. Given an image, the constructor binds it, writes a description and looks for a table:
 * class colours in the channel's metadata come first, the file's default table only if the port is
 * still empty. A layer read from a project starts unbound and is filled by Deserialize. GetPCT
 * spares callers from knowing whether the port holds a table or a layer that has one.
 */
#include "cv/cvbase/mappctlayer.h"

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
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/cvbase/defaultcolour.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/fmentries.h"
#include "cv/cvbase/layerport.h"
#include "cv/cvbase/project.h"

namespace {

constexpr const char* kImagePort = "PCTImage";
constexpr const char* kTablePort = "PCT";

// Each new pseudo-colour layer takes the next pool colour.
TYRNIndex gColourCycle;

// The class number of a metadata key "Class_<n>_Color", or -1.
int ClassOfKey(const char* key) {
  const size_t length = key ? std::strlen(key) : 0;
  // The two fixed parts take six characters each, so a shorter key would let them overlap.
  if (length < 12 || strncasecmp(key, "Class_", 6) != 0 || strcasecmp(key + length - 6, "_Color") != 0) return -1;
  char* end = nullptr;
  const long value = std::strtol(key + 6, &end, 10);
  // The digits must run right up to the suffix: in "Class_12_Color" parsing stops at position 8,
  // which is 14 - 6, while "Class_1a_Color" gives -1.
  return end == key + length - 6 && value >= 0 ? static_cast<int>(value) : -1;
}

}  // namespace

TYRNMapPCTLayer::TYRNMapPCTLayer() : TYRNMapRasterLayer(nullptr) { InitCommon(); }

TYRNMapPCTLayer::TYRNMapPCTLayer(TYRNRasterLayer* image) : TYRNMapRasterLayer(nullptr) {
  InitCommon();
  if (!image) return;
  // InitCommon has to run before this, since it makes the port that is dereferenced here without a
  // check.
  FindPort(kImagePort)->SetObject(image);
  FMFileManager* manager = GetProjectFileManager();
  FMGDBFile* entry = manager ? manager->FindById(manager->GetFileIdOfHandle(image->GetFilePointer())) : nullptr;
  char text[1024];
  // A hidden file's name is kept out of the description, which then shows only the channel number.
  if (entry && entry->IsHidden()) {
    std::snprintf(text, sizeof text, "%d Algorithm PCT Layer", image->GetIndex());
  } else {
    HeapText display(entry ? entry->GetDisplayName() : nullptr);
    std::snprintf(text, sizeof text, "%s: %d PCT Layer", display ? display.get() : "", image->GetIndex());
  }
  SetDescription(text);
  BindClassColours(image);
  if (!FindPort(kTablePort)->GetObject()) BindFileTable(image);
}

// The ports are not stored in members; they take this layer as parent and are found again by name.
// A bar separates the classes a port accepts.
void TYRNMapPCTLayer::InitCommon() {
  mcRegisterTYRNClass("TYRNMapPCTLayer", "TYRNMapRasterLayer", CreateFromTree);
  new TYRNMapLayerPort(this, kImagePort, 1, "TYRNRasterLayer", nullptr);
  new TYRNMapLayerPort(this, kTablePort, 0, "TYRNPCT|TYRNPCTLayer|TYRNBreakPointPCTLayer", nullptr);
  new TYRNMapLayerPort(this, "AOI", 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  new TYRNMapLayerPort(this, "Process", 0, "TYRNProcess", nullptr);
  new TYRNMapLayerPort(this, "PixelOperator", 0, "TYRNPixelOperator", nullptr);
  SetRendererClassName("TYRNPCTRenderer");
  SetDescription("PseudoColored Layer");
  // The colour cycle is shared by the whole class, so layers read from a project advance it too.
  SetColorPoolIndex(gColourCycle.NextPoolIndex(), 1, 1);
}

// A classification names its class colours in the channel's metadata.
void TYRNMapPCTLayer::BindClassColours(TYRNRasterLayer* image) {
  HeapList lines(IMPWithoutFatal(
      [&] { return GDBMetaDataIO(image->GetFilePointer(), 0, image->GetType(), image->GetIndex(), nullptr); }));
  std::vector<TYRNPCTEntry> entries;
  // A null list, as when there is no metadata to read, simply gives no entries.
  for (char** line = lines.get(); line && *line; ++line) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(*line, &key, &value)) continue;
    const int number = ClassOfKey(key);
    if (number < 0) continue;
    XOMColor colour;
    colour.SetByName(value);
    TYRNPCTEntry entry;
    entry.visibility = 1;
    entry.red = colour.GetRed();
    entry.green = colour.GetGreen();
    entry.blue = colour.GetBlue();
    // The boundary is the class number, not the place in the list: if Class_3_Color comes first,
    // its entry still stands for 3.
    entry.dfBoundary = number;
    entries.push_back(entry);
  }
  // Leaving the port empty here is what sends the constructor on to BindFileTable.
  if (entries.empty()) return;
  TYRNMapLayerPort* port = FindPort(kTablePort);
  auto* table = new TYRNPCT(port, "ClassPCT");
  table->SetEntries(static_cast<int>(entries.size()), entries.data());
  port->SetObject(table);
}

// The file's default colour table for the channel (a bitmap asks with its
// number negated).
void TYRNMapPCTLayer::BindFileTable(TYRNRasterLayer* image) {
  FILE* file = image->GetFilePointer();
  // Channel 5 asks with 5, bitmap 5 with -5.
  const int number = image->GetType() == GDB_SEG_BITMAP ? -image->GetIndex() : image->GetIndex();
  GDBLRef* ref = IMPWithoutFatal([&] { return GDBDefaultPCT(file, number); });
  if (!ref) return;
  // A reference that names no file of its own means the channel's file.
  TYRNFile* object = IMPWithoutFatal([&] { return fp2TYRNFile(ref->file ? ref->file : file); });
  auto* table = object ? dynamic_cast<TYRNPCTLayer*>(object->GetLayerRef(ref->type, ref->number)) : nullptr;
  // The reference is released only after its type and number have been used for the lookup.
  GDBDestroyLRef(ref);
  // The table layer is bound only if its table can actually be had; otherwise the port stays empty
  // and GetPCT answers null.
  if (table && IMPWithoutFatal([&] { return table->GetPCTRef(); })) FindPort(kTablePort)->SetObject(table);
}

const char* TYRNMapPCTLayer::GetTypeDescription() const { return NLSLookup("@PCTLayer:PCT Layer"); }

const char* const* TYRNMapPCTLayer::GetSourcePortNames() const {
  static const char* const kNames[] = {kImagePort, nullptr};
  return kNames;
}

TYRNPCT* TYRNMapPCTLayer::GetPCT() const {
  TYRNMapLayerPort* port = FindPort(kTablePort);
  TYRNObject* bound = port ? port->GetObject() : nullptr;
  if (!bound) return nullptr;
  if (auto* table = dynamic_cast<TYRNPCT*>(bound)) return table;
  if (auto* layer = dynamic_cast<TYRNPCTLayer*>(bound)) return layer->GetPCTRef();
  return nullptr;
}

int TYRNMapPCTLayer::HasUsablePCT() const {
  const TYRNPCT* table = GetPCT();
  // A bound table without entries counts as unusable, so this can be 0 while GetPCT is not null.
  return table && table->GetEntriesRef() && table->GetSize() > 0 ? 1 : 0;
}

TYRNObject* TYRNMapPCTLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* layer = new TYRNMapPCTLayer();
  layer->ChangeParent(parent);
  layer->SetName(name);
  layer->Deserialize(tree);
  // A layer that has no file even after Deserialize is destroyed, as it has already joined the
  // parent and would otherwise stay there with nothing to show.
  if (layer->GetFileId() == -1) {
    layer->DestroyNow();
    return nullptr;
  }
  return layer;
}
