// The bitmap layer's colour (from the pool in turn, or the class colour its metadata names), its description,
// saving and reading, and the replay of burns into the bitmap on undo.
#include "cv/mapmodel/mapbitmaplayer.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/project.h"

namespace {

constexpr const char* kBitmapPort = "BitmapImage";
constexpr const char* kColourPort = "BitmapColor";
constexpr const char* kDescriptionKey = "BitmapDescription";
constexpr const char* kClassColourKey = "Class_1_Color";
// The metadata value starts with five characters of its own before the
// three colour numbers.
constexpr size_t kClassColourPrefix = 5;

// Starts with no entries set, so ReplayStepBurns tests the entry before calling it.
TYRNMapBitmapLayerHooks gSeams{};

// Each new bitmap layer takes the next pool colour; a new project starts
// again at the first.
TYRNIndex gColourCycle;

// The colour a bitmap's metadata asks for. White is what a classification
// writes when it chose none, so the layer keeps its cycle colour then.
bool ClassColourOf(const TYRNLayer* bitmap, unsigned char rgb[3]) {
  // Example: five leading characters followed by "0 128 255" give red 0, green 128, blue 255. On
  // every false return rgb is left untouched, so callers must read it only after true.
  const char* value = bitmap->GetMetaDataEntryRef(kClassColourKey);
  if (!value || std::strlen(value) <= kClassColourPrefix) return false;
  int red = 0, green = 0, blue = 0;
  if (std::sscanf(value + kClassColourPrefix, "%d %d %d", &red, &green, &blue) != 3) return false;
  // The range check has to come before the narrowing casts below, where 256 would wrap to 0.
  for (int c : {red, green, blue})
    if (c < 0 || c > 255) return false;
  if (red == 255 && green == 255 && blue == 255) return false;
  rgb[0] = static_cast<unsigned char>(red);
  rgb[1] = static_cast<unsigned char>(green);
  rgb[2] = static_cast<unsigned char>(blue);
  return true;
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call; null puts back the empty
// table.
void TYRNSetMapBitmapLayerHooks(const TYRNMapBitmapLayerHooks* seams) {
  gSeams = seams ? *seams : TYRNMapBitmapLayerHooks{};
}

void TYRNMapBitmapLayer::ResetColourCycle() { gColourCycle.next = 0; }

// CreateFromTree builds through here too, so a layer read from a tree also takes a colour from the
// cycle.
TYRNMapBitmapLayer::TYRNMapBitmapLayer() : TYRNMapRasterLayer(nullptr) { InitCommon(); }

TYRNMapBitmapLayer::TYRNMapBitmapLayer(TYRNObject* bitmap) : TYRNMapRasterLayer(nullptr) {
  // Must come first: it creates the bitmap port, which the next line uses without a null test.
  InitCommon();
  FindPort(kBitmapPort)->SetObject(bitmap);
  auto* layer = dynamic_cast<TYRNLayer*>(bitmap);
  // An object that is not a TYRNLayer stays bound to the port, with the general description and
  // the cycle colour from InitCommon.
  if (!layer) return;
  FMFileManager* manager = GetProjectFileManager();
  FMGDBFile* entry = manager ? manager->GetEntry(manager->GetFileIdOfHandle(layer->GetFilePointer())) : nullptr;
  int isReal = 0;
  const char* own = layer->GetDescriptionRef(&isReal);
  char name[1024];
  if (entry && entry->IsHidden()) {
    std::snprintf(name, sizeof name, "Algorithm Bitmap:%s", own ? own : "");
    SetDescription(name);
  } else if (entry) {
    // A display name "scene" and layer index 3 give "scene: 3 Bitmap Layer"; text beyond the
    // buffer is cut off by snprintf.
    HeapText display(entry->GetDisplayName());
    std::snprintf(name, sizeof name, "%s: %d Bitmap Layer", display ? display.get() : "", layer->GetIndex());
    SetDescription(name);
  }
  // A class colour replaces the cycle colour InitCommon already took, so the cycle has still moved
  // on by one for the next layer.
  unsigned char rgb[3];
  if (ClassColourOf(layer, rgb)) {
    TYRNColor colour(nullptr, nullptr, rgb[0], rgb[1], rgb[2]);
    SetColor(&colour, 1, 1);
  }
}

void TYRNMapBitmapLayer::InitCommon() {
  mcRegisterTYRNClass("TYRNMapBitmapLayer", "TYRNMapRasterLayer", CreateFromTree);
  new TYRNMapLayerPort(this, kBitmapPort, 1, "TYRNBitmapLayer", nullptr);
  new TYRNMapLayerPort(this, kColourPort, 1, "TYRNColor", nullptr);
  new TYRNMapLayerPort(this, "AOI", 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  new TYRNMapLayerPort(this, "PixelOperator", 0, "TYRNPixelOperator", nullptr);
  SetRendererClassName("TYRNBitmapRenderer");
  SetDescription("Bitmap Layer");
  // Comes after the ports are made, because SetColor can only fill the colour port once FindPort
  // finds it.
  SetColorPoolIndex(gColourCycle.NextPoolIndex(), 1, 1);
}

TYRNMapBitmapLayer::~TYRNMapBitmapLayer() { std::free(bitmapDescription); }

const char* TYRNMapBitmapLayer::GetTypeDescription() const { return NLSLookup("@BitmapLayer:Bitmap Layer"); }

const char* const* TYRNMapBitmapLayer::GetSourcePortNames() const {
  static const char* const kNames[] = {kBitmapPort, nullptr};
  return kNames;
}

void TYRNMapBitmapLayer::SetColorPoolIndex(int index, int notifyProject, int notifyLayer) {
  SetColor(GetPoolColour(index), notifyProject, notifyLayer);
}

// Keeps the colour in two places, the base layer and the TYRNColor bound to the colour port, and
// copies only the RGB values into the latter. The caller's object is not kept by the port, so a
// temporary will do there. A null colour changes nothing.
void TYRNMapBitmapLayer::SetColor(const TYRNColor* colour, int notifyProject, int notifyLayer) {
  if (!colour) return;
  TYRNMapRasterLayer::SetColor(colour, notifyProject, notifyLayer);
  TYRNMapLayerPort* port = FindPort(kColourPort);
  if (!port) return;
  // Made on first use with the port as parent; later calls write into the same object instead of
  // replacing it.
  if (!port->GetObject()) port->SetObject(new TYRNColor(port, "Color"));
  auto* bound = dynamic_cast<TYRNColor*>(port->GetObject());
  if (!bound) return;
  unsigned char red = 0, green = 0, blue = 0;
  colour->GetRGBColor(&red, &green, &blue);
  bound->SetRGBColor(red, green, blue);
  SendEvent(new LYRModifiedEvent(this));
}

void TYRNMapBitmapLayer::SetBitmapDescription(const char* text) {
  // Covers both being null, and also the stored pointer handed back in, which must not reach the
  // free below.
  if (text == bitmapDescription) return;
  if (text && bitmapDescription && !strcasecmp(text, bitmapDescription)) return;
  std::free(bitmapDescription);
  bitmapDescription = text ? _HString(text) : nullptr;
  MarkProjectModified();
}

int TYRNMapBitmapLayer::Serialize(PTNSubTree* tree) const {
  DebugOver(1, "<%s::Serialize> called\n", GetClassName());
  if (!TYRNMapRasterLayer::Serialize(tree)) return 0;
  if (tree) tree->AddChild(new PTNString(kDescriptionKey, bitmapDescription));
  return 1;
}

int TYRNMapBitmapLayer::Deserialize(const PTNSubTree* tree) {
  const int result = TYRNMapRasterLayer::Deserialize(tree);
  if (!tree) return result;
  // A tree without the key leaves the present description alone.
  if (tree->GetChild(kDescriptionKey)) SetBitmapDescription(tree->GetChildAsString(kDescriptionKey));
  TYRNMapLayerPort* port = FindPort(kColourPort);
  if (auto* bound = port ? dynamic_cast<TYRNColor*>(port->GetObject()) : nullptr) {
    // SetColor writes into the port's own colour, so it is given a separate copy as its source.
    // The call brings the base layer's colour into line with the one bound to the port.
    TYRNColor copy(nullptr, nullptr, bound);
    SetColor(&copy, 1, 1);
  }
  return result;
}

// Without a TYRNBitmapLayer on the port or a replay entry in the hooks, the step's burns are
// passed over silently.
void TYRNMapBitmapLayer::ReplayStepBurns(const LayerUndoState& step) {
  TYRNMapLayerPort* port = FindPort(kBitmapPort);
  auto* bitmap = port ? dynamic_cast<TYRNBitmapLayer*>(port->GetObject()) : nullptr;
  if (bitmap && gSeams.replayBitmapBurns) gSeams.replayBitmapBurns(this, bitmap, const_cast<LayerUndoState*>(&step));
}

void* TYRNMapBitmapLayer::RestoreState(void* state, int isUndo, int keepCurrent) {
  void* fresh = TYRNMapRasterLayer::RestoreState(state, isUndo, keepCurrent);
  // Sent after the base class has restored the state, so that listeners find the restored layer.
  SendEvent(new VLYRRestoreStateEvent(this));
  return fresh;
}

TYRNObject* TYRNMapBitmapLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* layer = new TYRNMapBitmapLayer();
  layer->ChangeParent(parent);
  layer->SetName(name);
  layer->Deserialize(tree);
  // The bitmap port decides whether the restore succeeded, not Deserialize's result: a layer left
  // without a bitmap is destroyed and null returned.
  TYRNMapLayerPort* port = layer->FindPort(kBitmapPort);
  if (!port || !port->GetObject()) {
    layer->DestroyNow();
    return nullptr;
  }
  return layer;
}
