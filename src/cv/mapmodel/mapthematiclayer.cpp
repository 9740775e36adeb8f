// The thematic layer's life, saving and bindings, its reactions when the image or its table changes, building its
// classes from the image and counting their pixels, and their visibility.
#include "cv/mapmodel/mapthematiclayer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/dispatcher.h"
#include "base/xom/omxcolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// GeneratePCTClasses also passes this name to the PCT layer it converts from, so the image port
// there has to carry the same name.
constexpr const char* kImagePort = "PCTImage";
constexpr const char* kTablePort = "RSTIndirect";
constexpr const char* kProcessPort = "Process";
constexpr const char* kLegendName = "TYRNThematicLayerLegend";
constexpr const char* kRepCodeKey = "RepCode";
// Images of this data type hold real values: a class is a bin's range.
constexpr int kRealData = 4;

// The thematic layers' own turn through the colour pool.
TYRNIndex gColourCycle;

// Null for a null layer, a missing port, an empty port or a bound object that is not a raster, so
// callers test the one result.
TYRNRasterLayer* RasterOf(const TYRNMapLayer* layer, const char* port) {
  TYRNMapLayerPort* bound = layer ? layer->FindPort(port) : nullptr;
  return bound ? dynamic_cast<TYRNRasterLayer*>(bound->GetObject()) : nullptr;
}

// The no-data value of the layer's first set-up, when it is drawn
// transparent.
const TYRNTransparencyNoDataValue* NoDataOf(const TYRNMapRasterLayer* layer) {
  TYRNObject* setup = layer ? layer->GetTransparencySetup(0) : nullptr;
  auto* applied = setup ? dynamic_cast<TYRNTransparencyNoDataValue*>(setup->GetNamedChild("VALUE_TRANS")) : nullptr;
  return applied && applied->IsValidTransparent() ? applied : nullptr;
}

// One class of one raster fill; a transparent class still has its colour.
void AddClass(RSTAbstract* rst, const char* name, int code, int group, const OMXColor2_t& colour, bool transparent,
              const char* key, bool quickly) {
  ARTStyle_t* style = REPCreateRasterFill(name, code, 0, 1, group, nullptr, &colour, transparent ? 0.0 : 100.0);
  // No style means no class: the table is left as it was.
  if (!style) return;
  if (quickly)
    rst->AddStyleQuickly(style, key);
  else
    rst->AddStyle(style, key, 1);
}

// The number of pixels a class of the table covers in the histogram: a
// range entry counts its bins from the low value up to, not including, the
// high one; a single value its own bin. Values outside the bins count none.
int64_t PixelsOfEntry(const TYRNHistogram* histogram, const TKVLutEntry_t* entry) {
  const int64_t* bins = histogram->GetDataRef();
  const double first = histogram->GetFirstBin();
  const double last = histogram->GetLastBin();
  if (!bins || !entry) return 0;
  if (entry->flags & TKV_LUT_RANGE_KEY) {
    // The entry is clipped to the histogram first. With bins one unit wide from 0 to 256, an entry
    // 250 to 300 becomes 250 to 256 and adds up bins 250 to 255; an entry 300 to 400 has its low
    // above its high and counts 0.
    const double low = std::max(entry->low, first);
    const double high = std::min(entry->high, last);
    if (!(high > low)) return 0;
    const int from = histogram->ValueToBin(low);
    // An entry that reaches the histogram's end takes its last bin too. The end value itself lies
    // past the last bin, as the test for single values below also has it, so it is not passed to
    // ValueToBin.
    const int to = high >= last ? histogram->GetBinCount() : histogram->ValueToBin(high);
    int64_t count = 0;
    for (int bin = from; bin < to; ++bin) count += bins[bin];
    return count;
  }
  double value = entry->low;
  if (!(entry->flags & TKV_LUT_NUMBER_KEY)) {
    // A key that is not a number names no pixel value.
    char* end = nullptr;
    value = entry->key ? std::strtod(entry->key, &end) : 0.0;
    // strtod leaves end at the start of the key when it reads no number at all. A key that merely
    // begins with one, such as "12 oak", still counts as 12.
    if (!entry->key || end == entry->key) return 0;
  }
  // The range is half open, so a value equal to the last bin's upper edge counts nothing. Written
  // with a negation, the test also turns away a NaN, which would fail both comparisons.
  if (!(value >= first && value < last)) return 0;
  return bins[histogram->ValueToBin(value)];
}

}  // namespace

// ================================================================ life

TYRNMapThematicLayer::TYRNMapThematicLayer() : TYRNMapRasterLayer(nullptr) { InitCommon(); }

// Takes over the look and binding of an existing layer, then builds the classes from it. The order
// matters: the Generate methods read source, classField and the bound table, so all three are set
// before them. With a null from, only the table is bound and no classes are made.
TYRNMapThematicLayer::TYRNMapThematicLayer(TYRNMapLayer* from, RSTAbstract* rst) : TYRNMapRasterLayer(nullptr) {
  InitCommon();
  classField = -1;
  if (from) {
    SetWritable(from->IsWritable());
    SetInMemory(from->IsInMemory());
    XOMArray* images = from->GetSourceLayers();
    auto* image = images && images->GetCount() > 0 ? dynamic_cast<TYRNRasterLayer*>((*images)[0]) : nullptr;
    // The array from GetSourceLayers belongs to the caller; the image taken out of it does not and
    // lives on.
    delete images;
    if (image) {
      int key = -1;
      // Without a join the field stays -1, which later tells GenerateBinClasses to make a class
      // for each filled bin without looking for a matching shape.
      if (!image->InitializeJoin(&key)) key = -1;
      classField = key;
      FindPort(kImagePort)->SetObject(image);
    }
    SetPriority(from->GetPriority(), 1);
    SetDescription(from->GetDescription());
    source = from;
    // Clears the source pointer if the former layer is destroyed first. DestroyRespond removes
    // this callback again.
    source->AddCallback(WObjectDestroyEvent::Code, SourceDestroyedCB, EvImmediate, this, nullptr);
    auto* raster = dynamic_cast<TYRNMapRasterLayer*>(from);
    if (raster && raster->GetTransparencySetup(0)) {
      int count = 0;
      StringList ranges = raster->GetTransparencyRanges(&count);
      if (ranges && count > 0) SetTransparencyRanges(ranges, 1, ranges[0] && *ranges[0] ? 1 : 0);
      // Takes ownership of the list only after its last use above; it is freed at the end of this
      // block.
      HeapList ownedRanges(ranges);
      TYRNColor** colours = raster->GetNoDataColors(&count);
      if (colours) SetNoDataColor(colours, count);
      // The colours are the caller's as well as the array that holds them, so each is destroyed
      // before the array is freed.
      for (int i = 0; colours && i < count; ++i) colours[i]->DestroyNow();
      std::free(colours);
    }
    if (classField != -1 && image) {
      SetClassLayer(image->GetGDBLayer());
      const char* field = GDBGetFieldName(classLayer, classField);
      if (auto* table = dynamic_cast<RST*>(rst)) table->SetClassificationSource(field);
      // Notification is off: the layer is still being built and the field is not a change to
      // anyone.
      SetClassField(field, 0);
    }
  }
  // Must come before the Generate calls, which fetch the table through GetRST(0) and do nothing
  // without one.
  SetRST(rst);
  if (dynamic_cast<TYRNMapBitmapLayer*>(from))
    GenerateBitmapClasses();
  else if (dynamic_cast<TYRNMapPCTLayer*>(from))
    GeneratePCTClasses(classField);
  else if (dynamic_cast<TYRNMapRGBLayer*>(from))
    GenerateGreyClasses(classField);
  // Until this line the legend is null and IsClassVisible answers 1 for whatever it is asked. The
  // visibility setters do nothing before it.
  legend = new TYRNLayerLegend(this, kLegendName, HashTable::NewTextTable(512));
}

// Shared by both constructors and run first in each, since the rest of the class finds its
// bindings by port name. Some callers use FindPort(kImagePort) without a null test and rely on the
// port made here.
void TYRNMapThematicLayer::InitCommon() {
  mcRegisterTYRNClass("TYRNMapThematicLayer", "TYRNMapRasterLayer", CreateFromTree);
  mcRegisterTYRNClass("TYRNThematicLayerItem", "TYRNLayerItem", TYRNThematicLayerItem::CreateFromTree);
  new TYRNMapLayerPort(this, kImagePort, 1, "TYRNRasterLayer", nullptr);
  new TYRNMapLayerPort(this, kTablePort, 1, "RST|TYRNVectorLayer", nullptr);
  TYRNMapLayerPort* self = new TYRNMapLayerPort(this, "ThematicObject", 1, "TYRNMapThematicLayer", nullptr);
  // The layer is bound to its own port, so whoever looks up "ThematicObject" gets this layer.
  self->SetObject(this);
  new TYRNMapLayerPort(this, nullptr, 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  new TYRNMapLayerPort(this, kProcessPort, 0, "TYRNProcess", nullptr);
  new TYRNMapLayerPort(this, "PixelOperator", 0, "TYRNPixelOperator", nullptr);
  SetRendererClassName("TYRNThematicRenderer");
  SetDescription(NLSLookup("@ThematicLayer:Thematic Layer"));
  SetColorPoolIndex(gColourCycle.NextPoolIndex(), 1, 1);
}

TYRNObject* TYRNMapThematicLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* layer = new TYRNMapThematicLayer();
  layer->ChangeParent(parent);
  layer->SetName(name);
  // A layer that cannot be read, or that has no file behind it, is destroyed here together with
  // its place under parent; the caller gets null.
  if (!layer->Deserialize(tree) || layer->GetFileId() == -1) {
    layer->DestroyNow();
    return nullptr;
  }
  if (RSTAbstract* rst = layer->GetRST(0)) {
    // Puts the table callbacks on the table read from the project. WatchRST removes them before
    // adding, so it does no harm if they are already there.
    layer->WatchRST(rst, 1);
    rst->SetUserVisible(0);
  }
  return layer;
}

// Lets go of outside objects while the ports can still be searched, and calls the base class last.
// The class layer goes first, so that its owner no longer calls back into a layer that is being
// taken apart.
void TYRNMapThematicLayer::DestroyRespond() {
  CleanupUndoStack();
  SetClassLayer(nullptr);
  if (auto* table = dynamic_cast<RST*>(GetRST(0))) {
    FMFileManager* manager = GetProjectFileManager();
    // A hidden table is destroyed along with the layer; one that is not hidden is only unwatched
    // below. SetRST(nullptr) comes first, so that the port and the callbacks no longer refer to
    // the table when it goes.
    if (manager && table->GetFileId() >= 0 && manager->IsHidden(table->GetFileId())) {
      SetRST(nullptr);
      table->DestroyNow();
    }
  }
  WatchRST(GetRST(0), 0);
  if (source) {
    // The callback is removed and the pointer cleared before the former layer may be destroyed, so
    // its destruction does not come back into this object. A former layer that still has a parent
    // is left to that parent.
    source->RemoveCallback(WObjectDestroyEvent::Code, SourceDestroyedCB, EvAny, this, nullptr);
    TYRNMapLayer* former = source;
    source = nullptr;
    if (!former->GetParent()) former->DestroyNow();
  }
  TYRNMapLayerPort* process = FindPort(kProcessPort);
  if (TYRNObject* object = process ? process->GetObject() : nullptr) {
    // Detached from its parent before it is destroyed.
    object->ChangeParent(nullptr);
    object->DestroyNow();
  }
  TYRNMapRasterLayer::DestroyRespond();
}

void TYRNMapThematicLayer::SourceDestroyedCB(XOMEvent* event) {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(event->GetTarget());
  // The comparison keeps a late event from some earlier source from clearing the current one.
  if (layer && event->GetSource() == layer->source) layer->source = nullptr;
}

// ================================================================ saving

int TYRNMapThematicLayer::Serialize(PTNSubTree* tree) const {
  // The field is saved by name, and Deserialize hands that name to SetClassField to find the index
  // again. -2 means the field was cleared, so nothing is written for it.
  if (tree && classLayer && classField != -2)
    if (const char* name = GetClassFieldName()) tree->AddChild(new PTNString(kRepCodeKey, name));
  return TYRNMapRasterLayer::Serialize(tree);
}

int TYRNMapThematicLayer::Deserialize(const PTNSubTree* tree) {
  if (!TYRNMapRasterLayer::Deserialize(tree)) return 0;
  if (tree && tree->GetChild(kRepCodeKey)) SetClassField(tree->GetChildAsString(kRepCodeKey), 1);
  return 1;
}

void TYRNMapThematicLayer::PostDeserializeChildren(const PTNSubTree* tree) {
  // A legend saved with the project arrives as a named child and keeps its hidden classes. A
  // project without one gets an empty legend, in which no class is hidden.
  if (!legend) legend = dynamic_cast<TYRNLayerLegend*>(GetNamedChild(kLegendName));
  if (!legend) legend = new TYRNLayerLegend(this, kLegendName, HashTable::NewTextTable(512));
  TYRNMapRasterLayer::PostDeserializeChildren(tree);
}

void* TYRNMapThematicLayer::RestoreState(void* state, int isUndo, int keepCurrent) {
  void* fresh = TYRNMapRasterLayer::RestoreState(state, isUndo, keepCurrent);
  // Sent after the base class has put the state back, so listeners see the restored layer.
  SendEvent(new VLYRRestoreStateEvent(this));
  return fresh;
}

const char* TYRNMapThematicLayer::GetTypeDescription() const { return NLSLookup("@ThematicLayer:Thematic Layer"); }

const char* const* TYRNMapThematicLayer::GetSourcePortNames() const {
  static const char* const kNames[] = {kImagePort, nullptr};
  return kNames;
}

// ================================================================ bindings

TYRNRasterLayer* TYRNMapThematicLayer::Image() const { return RasterOf(this, kImagePort); }

int TYRNMapThematicLayer::IsBitmapSource() const { return dynamic_cast<TYRNBitmapLayer*>(Image()) ? 1 : 0; }

RSTAbstract* TYRNMapThematicLayer::GetRST(int) {
  TYRNMapLayerPort* port = FindPort(kTablePort);
  // The table port also accepts vector layers; with one of those bound the answer is null.
  return port ? dynamic_cast<RSTAbstract*>(port->GetObject()) : nullptr;
}

void TYRNMapThematicLayer::WatchRST(RSTAbstract* rst, int on) {
  if (!rst) return;
  for (int code : {static_cast<int>(RSTModifiedEvent::Code), static_cast<int>(RSTRegeneratedEvent::Code)}) {
    // Removing first makes repeated calls harmless: however often watching is switched on, one
    // callback for each event code remains.
    rst->RemoveCallback(code, LegendResetCB, EvAny, this, nullptr);
    if (on) rst->AddCallback(code, LegendResetCB, EvNormal, this, nullptr);
  }
}

// The way to change the table once the layer exists: it moves the callbacks from the old table to
// the new one, binds the port, then tells the layer's listeners and the map. Setting the port
// directly would leave the callbacks on the old table. The same table again does nothing.
void TYRNMapThematicLayer::SetRST(RSTAbstract* rst) {
  TYRNMapLayerPort* port = FindPort(kTablePort);
  RSTAbstract* old = GetRST(0);
  if (!port || rst == old) return;
  WatchRST(old, 0);
  WatchRST(rst, 1);
  port->SetObject(rst);
  auto* changed = new LYRRSTChangedEvent(this);
  changed->PreviousRST = dynamic_cast<RST*>(old);
  SendEvent(changed);
  // During the converting constructor this layer has no map yet, so the map of the layer it was
  // made from is told instead.
  TYRNMap* map = GetMap() ? GetMap() : source ? source->GetMap() : nullptr;
  if (map && rst) {
    auto* linking = new MAPRSTLinkingChangedEvent(map);
    linking->RSTId = rst->GetUniqueId();
    map->SendEvent(linking);
  }
}

GDBLayer_t* TYRNMapThematicLayer::GetClassLayer() {
  // Looked up on first use and kept. While the image has no GDB layer the member stays null and
  // the next call tries again.
  if (!classLayer)
    if (TYRNRasterLayer* image = Image()) SetClassLayer(image->GetGDBLayer());
  return classLayer;
}

void TYRNMapThematicLayer::WatchClassLayer(int on) {
  if (!classOwner) return;
  for (int code : {static_cast<int>(WObjectDestroyEvent::Code), static_cast<int>(JVectorChangeEvent::Code)}) {
    classOwner->RemoveCallback(code, ClassLayerCB, EvAny, this, nullptr);
    if (on) classOwner->AddCallback(code, ClassLayerCB, EvImmediate, this, nullptr);
  }
}

// The old owner is unwatched before classOwner changes, because WatchClassLayer works on that
// member; after the change the old owner could no longer be reached. A null layer leaves nothing
// watched.
void TYRNMapThematicLayer::SetClassLayer(GDBLayer_t* gdbLayer) {
  if (gdbLayer == classLayer) return;
  WatchClassLayer(0);
  classLayer = gdbLayer;
  classOwner = gdbLayer ? static_cast<TYRNObject*>(gdbLayer->poOwner) : nullptr;
  WatchClassLayer(1);
}

// The choice is stored in the GDB layer, and classField only mirrors it: -2 after a null name,
// otherwise the index the layer reports. Returns 1 only when notify is set and the index really
// changed; 0 therefore does not mean failure.
int TYRNMapThematicLayer::SetClassField(const char* name, int notify) {
  if (!classLayer) return 0;
  const int before = classField;
  if (name) {
    GDBSetRepCodeField(classLayer, name);
    classField = classLayer->nREPCodeField;
  } else {
    classLayer->nREPCodeField = GDB_FIELD_NONE;
    classField = -2;
  }
  if (!notify || before == classField) return 0;
  SendEvent(new LYRAttributeChangedEvent(this));
  return 1;
}

const char* TYRNMapThematicLayer::GetClassFieldName() const {
  return classLayer ? GDBGetFieldName(classLayer, classLayer->nREPCodeField) : nullptr;
}

void TYRNMapThematicLayer::PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) {
  TYRNMapRasterLayer::PortChanged(port, previous);
  const char* name = port ? port->GetNameRef() : nullptr;
  if (name && !strcasecmp(name, kImagePort)) {
    // The image callback moves with the binding: taken off the previous image here, put on the new
    // one below. Clearing the port in ConvertBackToSource thus also ends the reaction to the old
    // image.
    if (previous) previous->RemoveCallback(JMetaDataChangedEvent::Code, ImageMetaDataCB, EvAny, this, nullptr);
    if (TYRNObject* now = port->GetObject()) {
      auto* layer = dynamic_cast<TYRNLayer*>(now);
      // Only ever switches writing off. An editable image leaves the layer's setting as it was.
      if (layer && !layer->IsEditable()) SetWritable(0);
      now->AddCallback(JMetaDataChangedEvent::Code, ImageMetaDataCB, EvUrgent, this, nullptr);
    }
    ResyncNoData(kImagePort);
  }
  if (classLayer) SetSelectable(1);
}

// ================================================================ reactions

void TYRNMapThematicLayer::LegendResetCB(XOMEvent* event) {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(event->GetTarget());
  if (!layer) return;
  // A burst of table changes reaches the maps once.
  DestroyMatchingEvents(EvAny, -1, nullptr, layer, LegendResetCB, nullptr);
  // A changed table may no longer have the classes that were hidden, so the legend is cleared
  // before the map is told to redraw.
  if (layer->legend) layer->legend->Clear();
  TYRNMap* map = layer->GetMap();
  if (map) map->SendEvent(new JMapChangedEvent(map, event, layer->GetArea(), layer));
}

void TYRNMapThematicLayer::ClassLayerCB(XOMEvent* event) {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(event->GetTarget());
  if (!layer) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // Has to run while classOwner is still set. With both pointers null, nothing later in the
    // conversion touches the layer that is going away.
    layer->WatchClassLayer(0);
    layer->classLayer = nullptr;
    layer->classOwner = nullptr;
    layer->ConvertBackToSource(1);
    return;
  }
  auto* change = dynamic_cast<JVectorChangeEvent*>(event);
  auto* inner = change ? dynamic_cast<const JVLYRShapeFieldModifiedEvent*>(change->GetEvent()) : nullptr;
  // Edits to other fields leave the classes as they are; only a change to the field they are built
  // on turns the layer back.
  if (inner && layer->classLayer && inner->GetField() == layer->classField) layer->ConvertBackToSource(1);
}

void TYRNMapThematicLayer::ImageMetaDataCB(XOMEvent* event) {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(event->GetTarget());
  TYRNRasterLayer* image = layer ? layer->Image() : nullptr;
  if (!image) return;
  FILE* file = image->GetFilePointer();
  // The layer stays thematic as long as the image is still joined to the very layer its classes
  // come from. A lost join, a different join layer or an image without a file converts it back.
  if (file && GDBGetNumberJoins(file, 2, image->GetIndex()) > 0 &&
      GDBRasterGetJoinLayer(file, image->GetIndex(), nullptr) == layer->classLayer)
    return;
  layer->ConvertBackToSource(1);
}

// Makes a plain layer for the same image, puts it at this one's place in the area and hands it the
// image. Returns null and changes nothing when the map, area or image is missing or the factory
// makes no layer. With destroySelf 0 this layer remains, but without an image.
TYRNMapLayer* TYRNMapThematicLayer::ConvertBackToSource(int destroySelf) {
  TYRNMap* map = GetMap();
  TYRNMapArea* area = GetArea();
  TYRNRasterLayer* image = Image();
  if (!map || !area || !image) return nullptr;
  FILE* file = image->GetFilePointer();
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(GetProject());
  TYRNMapLayer* made = nullptr;
  auto* pct = dynamic_cast<TYRNMapPCTLayer*>(source);
  // A layer restored from a project knows no source; its image tells a
  // bitmap from a channel.
  if (dynamic_cast<TYRNMapBitmapLayer*>(source) || (!source && IsBitmapSource())) {
    made = factory->CreateBitmapLayer(file, image->GetIndex());
  } else if (pct) {
    // A bitmap segment is passed to the factory as a negative number: bitmap 5 becomes -5, channel
    // 5 stays 5.
    const int number = image->GetType() == GDB_SEG_BITMAP ? -image->GetIndex() : image->GetIndex();
    made = factory->CreatePCTLayer(file, number, 3);
    TYRNMapLayerPort* from = pct->FindPort("PCT");
    TYRNMapLayerPort* into = made ? made->FindPort("PCT") : nullptr;
    TYRNObject* bound = from ? from->GetObject() : nullptr;
    if (bound && into) {
      // A table the source made itself goes with the source: the new layer
      // takes a copy, with the classes the user hid. A file's table is
      // shared.
      auto* own = dynamic_cast<TYRNPCT*>(bound);
      if (own && own->GetParent() == from) {
        auto* copy = new TYRNPCT(into, own->GetNameRef());
        copy->SetFrom(own);
        bound = copy;
      }
      into->SetObject(bound);
    }
  } else {
    made = factory->CreateGreyLayer(file, image->GetIndex());
  }
  if (!made) return nullptr;
  made->SetWritable(IsWritable());
  made->SetInMemory(IsInMemory());
  made->SetPriority(GetPriority(), 1);
  made->SetDescription(GetDescription());
  map->AddLayerToArea(made, area, 0);
  // The new layer must be in the area before it can be moved next to this one, and this one must
  // still be there to give the position.
  area->MoveLayer(made, this, 1);
  FindPort(kImagePort)->SetObject(nullptr);
  if (destroySelf) {
    SetUserVisible(0);
    map->RemoveLayersOfSource(GetLayerId());
    // Callers that pass 1 must not use the layer afterwards; the callbacks above return straight
    // after the call.
    Destroy();
  }
  return made;
}

// ================================================================ classes

void TYRNMapThematicLayer::GenerateBitmapClasses() {
  RSTAbstract* rst = GetRST(0);
  auto* bitmap = dynamic_cast<TYRNMapBitmapLayer*>(source);
  // A table that already has a group keeps its own classes; only an empty one gets the two built
  // here.
  if (!rst || !bitmap || rst->GetFirstGroup()) return;
  const int group = rst->CreateGroup("Styles", -1, 1);
  unsigned char red = 0, green = 0, blue = 0;
  if (TYRNColor* colour = bitmap->GetColor()) colour->GetRGBColor(&red, &green, &blue);
  // The keys are the two pixel values of a bitmap. The background is fully transparent, so only
  // pixels of value 1 show, in the bitmap's colour, or black if it has none.
  AddClass(rst, "@Background:Background", 0, group, OMXMakeRGB(0, 0, 0), true, "0", false);
  const char* name = bitmap->GetBitmapDescription() ? bitmap->GetBitmapDescription() : bitmap->GetDescription();
  AddClass(rst, name ? name : "", 1, group, OMXMakeRGB(red, green, blue), false, "1", false);
}

// Makes one class for each histogram bin that holds pixels. The colour callable fills rgb for a
// value and may set a label from malloc, which is freed here. Codes count the classes, not the
// bins: with firstCode 1 and pixels only at 0, 3 and 7, the keys 0, 3 and 7 get codes 1, 2 and 3.
template <class Colour>
void TYRNMapThematicLayer::GenerateBinClasses(TYRNMapRasterLayer* from, const char* port, int field, int firstCode,
                                              int keysAreNames, Colour colour) {
  RSTAbstract* rst = GetRST(0);
  TYRNRasterLayer* image = RasterOf(from, port);
  TYRNHistogram* histogram = rst && image ? from->GetHistogram(port, 0, 1, nullptr) : nullptr;
  const int64_t* bins = histogram ? histogram->GetDataRef() : nullptr;
  if (!bins) return;
  const int real = image->GetDataType() == kRealData;
  const TYRNTransparencyNoDataValue* noData = NoDataOf(from);
  const int group = rst->CreateGroup("Styles", -1, 1);
  int code = firstCode;
  for (int bin = 0; bin < histogram->GetBinCount(); ++bin) {
    if (bins[bin] <= 0) continue;
    const double value = histogram->BinToValue(bin);
    // With a join, a pixel value that matches no shape gets no class and uses up no code.
    if (field != -1 && image->ValueToShapeId(value) == -1) continue;
    char key[96];
    // Real data gets the bin's range as its key: a bin from 2 to 2.5 gives "2 - 2.5". Other data
    // gets the value alone, such as "7".
    if (real)
      std::snprintf(key, sizeof key, "%g - %g", value, histogram->BinToValue(bin + 1));
    else
      std::snprintf(key, sizeof key, "%g", value);
    unsigned char rgb[3] = {0, 0, 0};
    char* label = nullptr;
    colour(value, rgb, &label);
    const bool transparent = noData && noData->IsNoDataValue(value);
    // The key serves as name when the caller asks for it or the value has no label. The label is
    // freed only after this call has used it.
    AddClass(rst, keysAreNames || !label ? key : label, code++, group, OMXMakeRGB(rgb[0], rgb[1], rgb[2]), transparent,
             key, true);
    std::free(label);
  }
}

void TYRNMapThematicLayer::GeneratePCTClasses(int field) {
  auto* pct = dynamic_cast<TYRNMapPCTLayer*>(source);
  if (!pct) return;
  const TYRNPCT* table = pct->GetPCT();
  GenerateBinClasses(pct, kImagePort, field, 1, 0, [table](double value, unsigned char* rgb, char** label) {
    // Without a table the colour stays black and the label null, so the classes are named by their
    // values.
    if (table) table->LookUp(value, &rgb[0], &rgb[1], &rgb[2], nullptr, label);
  });
}

void TYRNMapThematicLayer::GenerateGreyClasses(int field) {
  auto* grey = dynamic_cast<TYRNMapRGBLayer*>(source);
  RSTAbstract* rst = GetRST(0);
  TYRNRasterLayer* image = RasterOf(grey, "RedImage");
  if (!grey || !rst || !image) return;
  // Set before the classes are made, since real data gives range keys instead of single values.
  if (image->GetDataType() == kRealData) rst->SetClassificationRST();
  TYRNMapLayerPort* lutPort = grey->FindPort("RedLUT");
  TYRNObject* bound = lutPort ? lutPort->GetObject() : nullptr;
  TYRNLUT* lut = dynamic_cast<TYRNLUT*>(bound);
  // The port can hold the LUT itself or a LUT layer that wraps one. If neither is bound, pixel
  // values serve as grey levels directly.
  if (!lut)
    if (auto* layer = dynamic_cast<TYRNLUTLayer*>(bound)) lut = layer->GetLUTRef();
  GenerateBinClasses(grey, "RedImage", field, 0, 1, [lut](double value, unsigned char* rgb, char**) {
    const double level = lut ? lut->LookUp(value) : value;
    // Clamped before the cast, which drops the fraction: 300 gives 255, -4 gives 0 and 127.9 gives
    // 127.
    const auto byte = static_cast<unsigned char>(std::clamp(level, 0.0, 255.0));
    rgb[0] = rgb[1] = rgb[2] = byte;
  });
}

// ================================================================ visibility

int TYRNMapThematicLayer::IsClassVisible(RSTAbstract* rst, const char* key) const {
  if (!rst || !legend) return 1;
  if (legend->IsAllHidden()) return 0;
  // The legend's table lists the hidden classes, so finding the key means not visible. A null key
  // or an absent table counts as visible.
  return key && legend->GetTable() && legend->GetTable()->Find(key) ? 0 : 1;
}

int TYRNMapThematicLayer::IsClassVisibleFor(int rstKind, const char* key) {
  return IsClassVisible(GetRST(rstKind), key);
}

void TYRNMapThematicLayer::SetClassVisible(RSTAbstract* rst, const char* key, int visible, int notify) {
  if (!rst || !legend || !key) return;
  HashTable* table = legend->GetTable();
  if (!visible) {
    // Hiding a class twice keeps the first item; a second insert would add another for the same
    // key.
    if (table && !table->Find(key)) {
      char name[160];
      std::snprintf(name, sizeof name, "TYRNThematicLayerItem_%s", key);
      table->Insert(key, new TYRNThematicLayerItem(legend, name, key));
    }
  } else {
    if (void* item = table ? table->Find(key) : nullptr) {
      // Taken out of the table before it is destroyed, so the table never holds a pointer to a
      // dead item.
      table->Remove(key, item);
      static_cast<TYRNObject*>(item)->DestroyNow();
    }
    // Showing a single class also ends the all-hidden state, which would otherwise override it in
    // IsClassVisible.
    legend->SetAllHidden(0);
  }
  TYRNMap* map = GetMap();
  if (!notify || !map) return;
  SendEvent(new RSTVisibilityChangedEvent());
  map->SendEvent(new JMapChangedEvent(map, nullptr, GetArea(), this));
}

void TYRNMapThematicLayer::SetAllItemsVisible(int visible) {
  if (!legend) return;
  // Starts from a cleared legend and sets the flag, then lists the classes in use one by one: by
  // the table's used keys when there is a GDB layer, else by the entries that have pixels in the
  // histogram. Each call passes notify 0, so the map hears of the change once, at the end.
  legend->Clear();
  legend->SetAllHidden(visible ? 0 : 1);
  if (RSTAbstract* rst = GetRST(0)) {
    auto* table = dynamic_cast<RST*>(rst);
    if (GDBLayer_t* gdbLayer = GetGDBLayer()) {
      HeapList keys(table ? table->GetUsedKeys(gdbLayer) : nullptr);
      for (char** key = keys.get(); key && *key; ++key) SetClassVisible(rst, *key, visible, 0);
    } else {
      TYRNHistogram* histogram = GetHistogram(kImagePort, 0, 1, nullptr);
      if (!histogram || !histogram->GetDataRef()) return;
      for (TKVLutGroup_t* group = rst->GetFirstGroup(); group; group = rst->GetNextGroup(group))
        for (int i = 0; i < group->entryCount; ++i)
          if (PixelsOfEntry(histogram, group->entries[i]) > 0) SetClassVisible(rst, group->entries[i]->key, visible, 0);
    }
  }
  if (TYRNMap* map = GetMap()) map->SendEvent(new JMapChangedEvent(map, nullptr, GetArea(), this));
  SendEvent(new RSTVisibilityChangedEvent());
}

int TYRNMapThematicLayer::AreAllItemsVisible() {
  return legend && (!legend->GetTable() || legend->GetTable()->GetCount() == 0) ? 1 : 0;
}

// Reads the legend's flag alone. Hiding the classes one at a time through SetClassVisible does not
// raise it.
int TYRNMapThematicLayer::AreAllItemsHidden() { return legend && legend->IsAllHidden() ? 1 : 0; }

int TYRNMapThematicLayer::HasMixedItemVisibility() { return !AreAllItemsVisible() && !AreAllItemsHidden() ? 1 : 0; }
