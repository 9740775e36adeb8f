// The vector layer's construction, ports and the passing on of its data layer's events, its style tables, special
// fields and shapes, georeferencing, colour and saving; its clipping, extents, legends and pasting live beside it.
#include "cv/mapmodel/mapvectorlayer.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/defaultcolour.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerlegend.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"

namespace {

// These names are lookup keys: InitCommon creates the ports under them, FindPort asks for them,
// and PortChanged and ObjectDestroyed choose their branch by comparing with them, ignoring case.
const char kVectorPort[] = "Vector";
const char kIndirectPort[] = "RSTIndirect";
const char kDirectPort[] = "RSTDirect";
const char kDefaultPort[] = "RSTDefault";
// CreateLegends looks for children under these names before it makes new ones, so a changed name
// would no longer match the legends of a restored layer.
const char kIndirectLegend[] = "TYRNIndirectRSTLayerLegend";
const char kDirectLegend[] = "TYRNDirectRSTLayerLegend";

// The vector layers' own position in the colour pool.
TYRNIndex gColourCycle;

// The event is raised on the data layer's file, but its target is the map layer that registered.
// What happens to the layer is left to the fileRemoved hook; with no hook installed the event is
// ignored.
void FileRemovedCB(XOMEvent* event) {
  auto* layer = static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()));
  if (const auto handler = TYRNGetMapLayerHooks().fileRemoved)
    handler(layer, static_cast<FMFileRemovedEvent*>(event)->file);
}

}  // namespace

// Affects only layers built afterwards; the colours already given to layers stay.
void TYRNMapVectorLayer::ResetColourCycle() { gColourCycle.next = 0; }

// ---- construction ----

TYRNMapVectorLayer::TYRNMapVectorLayer(int explicitRST_) : TYRNMapLayer(nullptr), explicitRST(explicitRST_) {
  // Leaves the layer without data, default table or legends. CreateFromTree attaches the default
  // table after reading the tree, and PostDeserializeChildren sees to the legends.
  InitCommon();
}

// Builds a complete layer from a project file. The data goes into its port first, because the GDB
// layer, the style tables, the description and the stored colour are all reached through it. With
// a fileId of -1, or a file or layer that is not found, the layer stays without data.
TYRNMapVectorLayer::TYRNMapVectorLayer(int fileId, int layerNumber, RSTAbstract* rst, int explicitRST_)
    : TYRNMapLayer(nullptr), explicitRST(explicitRST_) {
  InitCommon();
  if (fileId != -1) {
    FMFileManager* files = GetProjectFileManager();
    TYRNFile* file = files ? files->GetTYRNFile(fileId) : nullptr;
    TYRNLayer* data = file ? file->GetLayerRef(116, layerNumber) : nullptr;
    if (data && data->IsA("TYRNVectorLayer")) FindPort(kVectorPort)->SetObject(data);
  }
  // Set straight into the port, so the link makes none of the events or the undo step of SetRST.
  // CreateDirectRST can still replace it when the file's own style table leads to a shared one.
  if (rst && rst->IsA("RST")) FindPort(kIndirectPort)->SetObject(rst);
  GDBLayer_t* gdb = GetGDBLayer();
  // Arcs and nodes are edited together with their siblings from the
  // start; the link finds the missing layers through their references.
  if (gdb) {
    const int type = static_cast<int>(GDBGetLayerType(gdb, 0));
    if (type == GDB_LTYPE_TOPO_ARCS) GDBLinkTopoLayers(gdb, nullptr, nullptr);
    if (type == GDB_LTYPE_TOPO_NODES) GDBLinkTopoLayers(nullptr, gdb, nullptr);
  }
  // Own table first, then the default one, which takes the colour InitCommon chose unless a stored
  // colour replaces it at the end.
  CreateDirectRST(gdb);
  AttachDefaultRST();
  if (layerNumber != -1)
    if (TYRNVectorLayer* data = GetDataLayer()) {
      int isReal = 0;
      if (const char* text = data->GetDescriptionRef(&isReal)) SetDescription(text);
    }
  CreateLegends();
  // Must follow AttachDefaultRST: SetColor passes the stored colour on to the default table, which
  // has to exist by then.
  if (gdb) LoadColorFromFile();
}

// The part shared by both constructors. It creates the ports and the composite that later links
// rely on, and it sets the layer as the object of its own VectorObject port only once the
// composite exists.
void TYRNMapVectorLayer::InitCommon() {
  mcRegisterTYRNClass("TYRNMapVectorLayer", "TYRNMapLayer", CreateFromTree);
  new TYRNMapLayerPort(this, kVectorPort, 1, "TYRNVectorLayer", nullptr);
  new TYRNMapRSTLayerPort(this, kIndirectPort, 0, "RSTIndirect|TYRNVectorLayer", nullptr);
  new TYRNMapRSTLayerPort(this, kDirectPort, 1, "RSTDirect|TYRNVectorLayer", nullptr);
  new TYRNMapRSTLayerPort(this, kDefaultPort, 0, "RSTDefault", nullptr);
  new TYRNMapLayerPort(this, nullptr, 0, "TYRNRasterLayer|TYRNVectorLayer", nullptr);
  auto* self = new TYRNMapLayerPort(this, "VectorObject", 0, "TYRNMapVectorLayer", nullptr);
  SetRendererClassName("TYRNOMXRenderer");
  // Stores the flag alone; SetSelectable would also touch the selection lock of the data and send
  // events.
  StoreSelectable(1);
  // Heap text owned by the layer: freed in the destructor, and in Deserialize before a saved code
  // replaces it.
  drawingRepCode = _HString("InitialDisplay");
  composite = RSTComposite::Create();
  composite->ChangeParent(this);
  SetColorPoolIndex(gColourCycle.NextPoolIndex(), 1, 1);
  self->SetObject(this);
  // The layer listens to itself here: SetSpecialField sends this event when the representation
  // code field moves, and the legends react to it.
  AddCallback(VLYRREPCodeFieldModifiedEvent::Code, LegendEventCB, EvUrgent, this, nullptr);
}

// DestroyRespond may have dropped the quadtree and the selection already; both pointers are null
// then, so doing it again is harmless. The drawing code and the projection are freed only here.
TYRNMapVectorLayer::~TYRNMapVectorLayer() {
  delete quadtree;
  quadtree = nullptr;
  DropSelection();
  std::free(drawingRepCode);
  delete projection;
}

// A restored layer may already have its legends as children, so each is looked up by name before
// one is made. Calling this again is harmless, as a legend that is set is left alone.
void TYRNMapVectorLayer::CreateLegends() {
  if (!indirectLegend) {
    TYRNObject* found = GetNamedChild(kIndirectLegend);
    indirectLegend = found && found->IsA("TYRNLayerLegend")
                         ? static_cast<TYRNLayerLegend*>(found)
                         : static_cast<TYRNLayerLegend*>(TYRNLayerLegend::CreateByName(this, kIndirectLegend, nullptr));
  }
  if (!directLegend) {
    TYRNObject* found = GetNamedChild(kDirectLegend);
    directLegend = found && found->IsA("TYRNLayerLegend")
                       ? static_cast<TYRNLayerLegend*>(found)
                       : static_cast<TYRNLayerLegend*>(TYRNLayerLegend::CreateByName(this, kDirectLegend, nullptr));
  }
}

// Gives back null, with the half-built layer destroyed, when the tree cannot be read or the layer
// has no file. The parent is set before Deserialize because SetRST, which can run during it,
// follows the symbol files of a shared table only when the layer has a parent.
TYRNObject* TYRNMapVectorLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* layer = new TYRNMapVectorLayer(0);
  if (name) layer->SetName(name, parent);
  if (parent) layer->ChangeParent(parent);
  if (!layer->Deserialize(tree) || layer->GetFileId() == -1) {
    layer->DestroyNow();
    return nullptr;
  }
  // Setting the ports during Deserialize may have attached the table already.
  if (!layer->GetDefaultRST()) layer->AttachDefaultRST();
  TYRNMapLayerFactory::RelinkLabelLayer(layer);
  return layer;
}

// ---- ports ----

TYRNVectorLayer* TYRNMapVectorLayer::GetDataLayer() const {
  // Null when the port is missing, empty or holds an object of another type. Callers rely on that
  // null to tell that there is no data.
  TYRNMapLayerPort* port = FindPort(kVectorPort);
  TYRNObject* object = port ? port->GetObject() : nullptr;
  return dynamic_cast<TYRNVectorLayer*>(object);
}

GDBLayer_t* TYRNMapVectorLayer::GetGDBLayer() {
  TYRNVectorLayer* data = GetDataLayer();
  return data ? data->GetGDBLayer() : nullptr;
}

// The counterpart of the registrations in PortChanged; a callback added there has to be removed
// here too, or the data layer would go on calling a layer that is gone. EvAny is used because the
// registrations have different priorities. The file is found through the data layer's parent, so
// this must run while that link still stands.
void TYRNMapVectorLayer::UnwatchDataLayer(TYRNObject* data) {
  if (!data) return;
  for (int code : {int{JVectorChangeEvent::Code}, int{JVectorsDeletedEvent::Code}})
    data->RemoveCallback(code, ForwardDataEventCB, EvAny, this, nullptr);
  data->RemoveCallback(JVLayerExtentsChangeEvent::Code, ExtentsChangedCB, EvAny, this, nullptr);
  data->RemoveCallback(JVLYRSelectableChangedEvent::Code, SelectableChangedCB, EvAny, this, nullptr);
  if (TYRNObject* file = data->GetParent())
    file->RemoveCallback(FMFileRemovedEvent::Code, FileRemovedCB, EvAny, this, nullptr);
}

// Lets listeners of the map layer hear changes to the data without knowing the data layer. A
// duplicate is sent, since the original is still being delivered for the data layer; if no
// duplicate can be made, nothing is sent.
void TYRNMapVectorLayer::ForwardDataEventCB(XOMEvent* event) {
  auto* layer = static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()));
  XOMEvent* copy = event->Duplicate();
  if (copy) layer->SendEvent(copy);
}

void TYRNMapVectorLayer::ExtentsChangedCB(XOMEvent* event) {
  static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()))->UpdateGeoref();
}

void TYRNMapVectorLayer::SelectableChangedCB(XOMEvent* event) {
  static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()))->OnSelectableChanged();
}

void TYRNMapVectorLayer::SymbolFilesCB(XOMEvent* event) {
  static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()))->CopySymbolFiles();
}

// Takes over a lock changed on the data itself: a lock count of 0 means selectable, 1 or more
// means not. The comparison stops an echo, and as the lock already agrees with the new flag,
// SetSelectable does not move the count again.
void TYRNMapVectorLayer::OnSelectableChanged() {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return;
  const int selectable = GDBGetLockLayerSelectionStatus(gdb) ? 0 : 1;
  if (IsSelectable() != selectable) SetSelectable(selectable);
}

// A visibility change in the default table alters what the map draws, so it is reported as a
// change of the map for this layer. Without a map there is nobody to tell.
void TYRNMapVectorLayer::ForwardVisibilityCB(XOMEvent* event) {
  auto* layer = static_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>(event->GetTarget()));
  if (TYRNMap* map = layer->GetMap()) map->SendEvent(new JMapChangedEvent(nullptr, nullptr, nullptr, layer));
}

// Keeps the layer in step with its ports: style tables are linked into the composite, from which
// the getters read them, and a data layer is watched, gets its caches and decides whether the
// layer can be edited. The previous object is let go before the new one is watched, so no callback
// is left on a replaced layer.
void TYRNMapVectorLayer::PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) {
  TYRNMapLayer::PortChanged(port, previous);
  if (!port) return;
  TYRNObject* now = port->GetObject();
  const char* name = port->GetNameRef() ? port->GetNameRef() : "";
  const bool rstPort =
      strcasecmp(name, kIndirectPort) == 0 || strcasecmp(name, kDirectPort) == 0 || strcasecmp(name, kDefaultPort) == 0;
  if (rstPort) {
    if (previous && previous->IsA("RSTDefault"))
      previous->RemoveCallback(RSTVisibilityChangedEvent::Code, ForwardVisibilityCB, EvAny, this, nullptr);
    if (!now) {
      if (previous && previous->IsA("RST") && composite) composite->UnlinkRST(static_cast<RST*>(previous));
      // An empty default port is filled again, unless the layer was made to work with explicit
      // tables only. AttachDefaultRST sets the port, which leads back here with a table in hand
      // and takes the other branch.
      if (!previous && strcasecmp(name, kDefaultPort) == 0 && !explicitRST) AttachDefaultRST();
    } else if (now->IsA("RST") && composite) {
      ::Debug("++++++++ TYRNMapVectorLayer::PortChanged - New(%p)\n", static_cast<void*>(now));
      // The kind comes from the table and not from the port: 0 for shared, 1 for the layer's own
      // and 8 for the default table are the kinds the getters ask for.
      composite->LinkRST(static_cast<RST*>(now), static_cast<RST*>(now)->GetRSTType());
      if (now->IsA("RSTDefault"))
        now->AddCallback(RSTVisibilityChangedEvent::Code, ForwardVisibilityCB, EvUrgent, this, nullptr);
    }
  }
  if (previous && previous->IsA("TYRNVectorLayer")) UnwatchDataLayer(previous);
  auto* data = dynamic_cast<TYRNVectorLayer*>(now);
  // The selection follows the data layer of the port; it is made again for
  // the new one when next asked for.
  if (strcasecmp(name, kVectorPort) == 0) DropSelection();
  if (strcasecmp(name, kVectorPort) == 0 && data) {
    const int editable = data->IsEditable();
    // Works one way only: read-only data makes the layer read-only, but editable data does not
    // make it writable again. Commit writes the style table only for a writable layer.
    if (!editable) SetWritable(0);
    data->EnableUndo(editable);
    EnableUndo(editable);
    for (int code : {int{JVectorChangeEvent::Code}, int{JVectorsDeletedEvent::Code}})
      data->AddCallback(code, ForwardDataEventCB, EvNormal, this, nullptr);
    data->AddCallback(JVLayerExtentsChangeEvent::Code, ExtentsChangedCB, EvNormal, this, nullptr);
    data->AddCallback(JVLYRSelectableChangedEvent::Code, SelectableChangedCB, EvLow, this, nullptr);
    // The file manager tells the data layer's file when the file leaves
    // the project, before the file and its layers go.
    if (TYRNObject* file = data->GetParent())
      file->AddCallback(FMFileRemovedEvent::Code, FileRemovedCB, EvImmediate, this, nullptr);
    // The quadtree is built for the map layer, not the data layer, so an existing one is kept when
    // the data is exchanged.
    if (!quadtree) quadtree = new RSTQuadtree(this);
    if (GDBLayer_t* gdb = data->GetGDBLayer()) {
      GDBCreateLayerCaches(gdb, -1, -1, -1, -1);
      // The arcs of an area layer are read for every area drawn; their
      // caches are sized here unless they were sized already.
      GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
      if (GDBIsTopoLayer(gdb) == GDB_TOPO_AREAS && GDBGetTopoLayers(gdb, &arcs, &nodes, &areas) && arcs &&
          arcs->nReadCacheSize <= 1)
        GDBCreateLayerCaches(arcs, -1, -1, -1, -1);
    }
    data->SetBatchMode(0);
  }
}

// Runs when the object in a port is going away. The clean-up needs the object that the port still
// names, so it comes before the base class deals with the loss.
void TYRNMapVectorLayer::ObjectDestroyed(TYRNMapLayerPort* port, int* reference) {
  const char* name = port && port->GetNameRef() ? port->GetNameRef() : "";
  if (strcasecmp(name, kDefaultPort) == 0) {
    if (TYRNObject* table = port->GetObject()) table->ChangeParent(nullptr);
  } else if (strcasecmp(name, kVectorPort) == 0) {
    DropSelection();
    UnwatchDataLayer(port->GetObject());
    CleanupUndoStack();
  }
  TYRNMapLayer::ObjectDestroyed(port, reference);
}

// Takes the layer apart in an order that matters: callbacks and the shared table are handled while
// the composite can still name the tables, then the composite and the georeference go, and the
// base class comes last.
void TYRNMapVectorLayer::DestroyRespond() {
  delete quadtree;
  quadtree = nullptr;
  DropSelection();
  CleanupUndoStack();
  UnwatchDataLayer(GetDataLayer());
  if (RSTDefault* table = GetDefaultRST())
    table->RemoveCallback(RSTVisibilityChangedEvent::Code, ForwardVisibilityCB, EvAny, this, nullptr);
  if (RST* shared = GetIndirectRST()) {
    FMFileManager* files = GetProjectFileManager();
    const int id = shared->GetFileId();
    // The shared table goes with the layer only when its GTD flag is 1 and it has no file or a
    // hidden one. A table from a visible project file stays, and so does one with a file when
    // there is no file manager to ask.
    if (shared->GetGTDFlag() == 1 && (id == -1 || (files && files->IsHidden(id)))) shared->DestroyNow();
  }
  if (composite) {
    RSTComposite* own = composite;
    // Cleared before the composite is destroyed, so that the table getters answer null during its
    // destruction instead of reaching into it.
    composite = nullptr;
    own->DestroyNow();
  }
  if (georef) {
    georef->DestroyNow();
    georef = nullptr;
  }
  TYRNMapLayer::DestroyRespond();
}

// Made on first use and owned by the layer. Callers should not keep the pointer, because a change
// of the data layer drops the selection.
Selection* TYRNMapVectorLayer::GetSelection() {
  if (!selection) selection = new Selection(this);
  return selection;
}

// PortChanged normally builds the quadtree as soon as data arrives; this makes up for a missing
// one, but only when there is data to index.
RSTQuadtree* TYRNMapVectorLayer::GetQuadtree() {
  if (!quadtree && GetGDBLayer()) quadtree = new RSTQuadtree(this);
  return quadtree;
}

// The member is cleared first, so it never points at a selection that is being destroyed.
void TYRNMapVectorLayer::DropSelection() {
  Selection* own = selection;
  selection = nullptr;
  if (own) own->DestroyNow();
}

const char* TYRNMapVectorLayer::GetTypeDescription() const { return NLSLookup("@VectorLayer:Vector Layer"); }

const char* const* TYRNMapVectorLayer::GetSourcePortNames() const {
  // The list ends with a null entry, so it needs no count.
  static const char* const names[] = {kVectorPort, nullptr};
  return names;
}

// ---- style tables ----

RST* TYRNMapVectorLayer::GetIndirectRST() const { return composite ? composite->GetLink(0) : nullptr; }
RST* TYRNMapVectorLayer::GetDirectRST() const { return composite ? composite->GetLink(1) : nullptr; }

// The type is checked before the cast, so another kind of table under link 8 gives null. Without a
// composite, as after DestroyRespond, there is no default table either.
RSTDefault* TYRNMapVectorLayer::GetDefaultRST() const {
  RST* link = composite ? composite->GetLink(8) : nullptr;
  return link && link->IsA("RSTDefault") ? static_cast<RSTDefault*>(link) : nullptr;
}

// Picks one table for the whole layer: the shared one, then the layer's own even if that is empty,
// then the default. Single shapes are resolved by the composite's FindShapeRST instead, as
// ShapeUsesDefault does.
RST* TYRNMapVectorLayer::GetActiveRST() const {
  if (RST* shared = GetIndirectRST()) return shared;
  if (RST* own = GetDirectRST()) return own;
  return GetDefaultRST();
}

RSTAbstract* TYRNMapVectorLayer::GetRST(int kind) {
  RST* link = composite ? composite->GetLink(kind) : nullptr;
  // Only a missing shared table (kind 0) falls back to the map's default, and only while
  // useDefaultRST is set. A linked table always wins, and a missing table of another kind gives
  // null.
  if (link || kind != 0 || !useDefaultRST) return link;
  TYRNMap* map = GetMap();
  if (!map || map->GetDefaultRSTIndex() == -1) return nullptr;
  return map->FindRSTById(map->GetDefaultRSTIndex());
}

// Links a shared table, or unlinks it with null, and then informs the legend, the layer's
// listeners, the map and the undo stack. Passing the table that is already linked does nothing at
// all, and useDefaultRST keeps its value.
void TYRNMapVectorLayer::SetRST(RST* rst) {
  RST* old = GetIndirectRST();
  if (rst == old) return;
  if (old) old->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  FindPort(kIndirectPort)->SetObject(rst);
  // The entries describe the styles of the former table.
  if (indirectLegend) indirectLegend->Clear();
  if (rst)
    for (int code : {int{RSTModifiedREPCodeKeyEvent::Code}, int{RSTRegeneratedEvent::Code}})
      rst->AddCallback(code, LegendEventCB, EvUrgent, this, nullptr);
  TYRNMapArea* area = GetArea();
  // The layer's own table takes over the symbol files of the shared one, now and whenever they
  // change. A layer without a parent, without an own table or on a generation area is left out.
  if (GetParent() && GetDirectRST() && rst && !(area && area->IsGenerationArea())) {
    rst->AddCallback(RSTSymbolFilesModifiedEvent::Code, SymbolFilesCB, EvUrgent, this, nullptr);
    CopySymbolFiles();
  }
  // Linking a table by hand ends the use of the map's default. SetUseDefaultRST comes through here
  // as well and therefore sets the flag again afterwards.
  useDefaultRST = 0;
  auto* changed = new LYRRSTChangedEvent();
  changed->PreviousRST = old;
  SendEvent(changed);
  if (TYRNMap* map = GetMap()) {
    auto* linking = new MAPRSTLinkingChangedEvent();
    linking->LayerId = GetLayerId();
    if (rst) linking->RSTId = rst->GetUniqueId();
    map->SendEvent(linking);
  }
  // The step names the table that was linked by its file and number, so
  // that undoing finds it among the map's tables again.
  UndoMark();
  // This text stands for no former table. Otherwise it holds the file name, a tab and the layer
  // number: number 3 in roads.rst gives "roads.rst", a tab and "3", while a table without a file
  // name keeps "_NULL_" in front of its number.
  std::string previous = "_NULL_\t-1";
  if (old) {
    FMFileManager* files = GetProjectFileManager();
    const char* name = files && old->GetFileId() >= 0 ? files->GetFileName(old->GetFileId()) : nullptr;
    previous = std::string(name ? name : "_NULL_") + "\t" + std::to_string(old->GetLayerNumber());
  }
  AddDelta(VLYR_DELTA_RST, new DeltaString(previous.c_str()));
  MarkProjectModified();
}

// Only adds names: files the own table took from an earlier shared table stay linked when that
// table is replaced.
void TYRNMapVectorLayer::CopySymbolFiles() {
  RST* shared = GetIndirectRST();
  RST* own = GetDirectRST();
  if (!shared || !own) return;
  for (int i = 0; i < shared->GetNumberOfSymbolFiles(); ++i)
    if (const char* name = shared->GetSymbolFileName(i)) own->LinkSymbolDataSet(name);
}

// An empty table is left alone without asking. The styles go only on answer 1, the first button;
// any other answer keeps them.
void TYRNMapVectorLayer::ClearDirectRST() {
  RST* own = GetDirectRST();
  if (!own || own->IsEmpty()) return;
  // Without a display nobody can agree, and the styles stay.
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  const int kWarningDialog = 3;
  if (display->PopupDialog(kWarningDialog, "@@Warning",
                           "@FCTCBSetRSTAndClearEmbeddRSTWithConfirmation:You are about to clear all of the direct\n"
                           "(embedded) representation for this layer.\nDo you wish to continue?",
                           "@@Yes|@@No", 1) == 1)
    own->ClearAllStyles(0, 1);
}

void TYRNMapVectorLayer::SetUseDefaultRST(int flag) {
  // Set before GetRST(0) is asked, because GetRST looks at the map's default only while the flag
  // is on. A table that is already linked is returned first and so stays linked. Switching the
  // flag off leaves the linked table in place as well.
  useDefaultRST = flag;
  if (!flag) return;
  RSTAbstract* table = GetRST(0);
  SetRST(table && table->IsA("RST") ? static_cast<RST*>(table) : nullptr);
  // SetRST cleared the flag if it changed the link.
  useDefaultRST = 1;
}

// Sets up the tables that come with the data. A style list of a type other than 1 leads to a
// shared table, linked through SetRST with its events and undo step; after that the layer's own
// table is fetched and put into its port.
void TYRNMapVectorLayer::CreateDirectRST(GDBLayer_t* gdbLayer) {
  if (gdbLayer) {
    ARTStyleList_t* table = GDBGetRepTable(gdbLayer);
    if (table && ARTGetListType(table) != 1)
      if (RST* shared = RSTMgr::GetIndirectRSTForRepTable(table, 1, ARTGetListType(table))) SetRST(shared);
  }
  RSTDirect* own = RSTMgr::GetDirectRST(gdbLayer);
  if (!own) return;
  for (const char* name : {"terravane.sym", "hatches.sym"}) {
    // A symbol file that is not found is skipped, and the table is used without it.
    HeapText path(IMPFindFile("etc", name));
    if (path) own->LinkSymbolDataSet(path.get());
  }
  FindPort(kDirectPort)->SetObject(own);
  own->AddCallback(WObjectDestroyEvent::Code, LegendEventCB, EvImmediate, this, nullptr);
  own->CreateGroup("Permanent Styles", 0, 1);
  // Adding the group must not make a table without styles count as changed, since IsModified would
  // then report the whole layer as modified.
  if (own->IsEmpty()) own->SetModifiedFlag(0);
}

// Gives the layer a default table of its own, based on the one of the initial display. A layer
// with explicit tables has its default port emptied instead, a filled port is left as it is, and
// without an initial display nothing is attached.
void TYRNMapVectorLayer::AttachDefaultRST() {
  TYRNMapLayerPort* port = FindPort(kDefaultPort);
  if (explicitRST) {
    if (port->GetObject()) port->SetObject(nullptr);
    return;
  }
  if (port->GetObject()) return;
  TYRNInitialDisplay* display = TYRNInitialDisplay::GetIfAny();
  RSTDefault* source = display ? display->GetDefaultRST() : nullptr;
  if (!display) return;
  TYRNColor* colour = GetColor();
  // The layer's colour is passed only for the geometries whose colour cycling is on. For example,
  // with cycling on for lines alone, points and areas get null and lines get the layer's colour.
  RSTDefault* table = RSTMgr::NewDefaultRSTFrom(
      port, "RSTDefault", source, display->GetPointCycleColour() ? colour : nullptr,
      display->GetLineCycleColour() ? colour : nullptr, display->GetAreaCycleColour() ? colour : nullptr);
  port->SetObject(table);
}

// Stores the own styles in the data file, which needs access mode 2. The result is 0 when there is
// no own table, the mode is another one or the file manager could not store them.
int TYRNMapVectorLayer::WriteRepTable() {
  RST* own = GetDirectRST();
  if (!own) return 0;
  int written = 0;
  if (FileAccessMode() == 2) {
    TYRNVectorLayer* data = GetDataLayer();
    // The file manager needs no check here: FileAccessMode gives 2 only after finding the file
    // through it.
    written = GetProjectFileManager()->SetRepTable(GetFileId(), data ? data->GetIndex() : 0, own->GetREPStyleList());
  }
  // Styles that could not be stored stay marked, so that they are not
  // taken for saved and lost with the project.
  if (written) own->SetModifiedFlag(0);
  return written;
}

// ---- special fields and shapes ----

int TYRNMapVectorLayer::SetSpecialField(int kind, const char* name, int notify) {
  // Whether something changed is judged by the field index or unit before and after the call, so a
  // name that leaves the index as it was raises no event. A null name is treated as an empty one.
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return 0;
  if (!name) name = "";
  int changed = 0;
  switch (kind) {
    case 0: {
      const int before = gdb->nREPCodeField;
      GDBSetRepCodeField(gdb, name);
      changed = gdb->nREPCodeField != before;
      // Sent even when notify is 0, because the legends depend on this field; notify governs only
      // the general attribute event below.
      if (changed) SendEvent(new VLYRREPCodeFieldModifiedEvent());
      break;
    }
    case 1:
      // Groups are rebuilt by the editing tools; the field itself is the
      // file's.
      return 0;
    case 2: {
      const int before = gdb->nTextField;
      GDBSetTextField(gdb, name);
      changed = gdb->nTextField != before;
      break;
    }
    case 4: {
      const int before = gdb->nAngleField;
      GDBSetAngleField(gdb, name);
      changed = gdb->nAngleField != before;
      break;
    }
    case 5: {
      const int before = GDBGetAngleUnit(gdb);
      // An empty name puts the unit back to 0 instead of being read as a unit.
      if (*name)
        GDBSetAngleUnitStr(gdb, name);
      else
        GDBSetAngleUnit(gdb, 0);
      changed = GDBGetAngleUnit(gdb) != before;
      break;
    }
    default:
      return 0;
  }
  if (notify && changed) SendEvent(new LYRAttributeChangedEvent());
  // A change made with notify 0 also returns 0, so the result cannot be used to learn whether a
  // silent call had an effect.
  return notify && changed;
}

const char* TYRNMapVectorLayer::GetSpecialFieldName(int kind) {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return nullptr;
  // The unit means something only with an angle field, so without one there is none to report.
  if (kind == 5) return gdb->nAngleField >= 0 ? GDBGetAngleUnitStr(gdb) : nullptr;
  // The position in this table is the kind number that SetSpecialField and Deserialize use, so the
  // order must not change.
  static int32_t GDBLayer_t::*const fields[] = {&GDBLayer_t::nREPCodeField, &GDBLayer_t::nGroupIdField,
                                                &GDBLayer_t::nTextField, &GDBLayer_t::nChildListField,
                                                &GDBLayer_t::nAngleField};
  if (kind < 0 || kind > 4) return nullptr;
  const int index = gdb->*fields[kind];
  // A negative index, or one past the last field, gives null instead of a name.
  return index >= 0 && index < gdb->nFields ? GDBGetFieldName(gdb, index) : nullptr;
}

int TYRNMapVectorLayer::GetLayerKind(int) {
  GDBLayer_t* gdb = GetGDBLayer();
  const int kind = gdb ? RSTGeometryKindOfType(static_cast<int>(GDBGetLayerType(gdb, 0))) : 0;
  // A layer without data, or of a type with no geometry kind, answers 6 and never 0. GetShapeKind
  // differs here and gives 0 for a missing layer.
  return kind ? kind : 6;
}

int TYRNMapVectorLayer::GetShapeKind(int shapeId, int) {
  GDBLayer_t* gdb = GetGDBLayer();
  return gdb ? RSTGeometryKindOfType(GDBGetShapeType(gdb, shapeId)) : 0;
}

int TYRNMapVectorLayer::HasNoShapes() {
  GDBLayer_t* gdb = GetGDBLayer();
  return !gdb || GDBGetNumShapes(gdb) < 1;
}

// ---- georeferencing ----

TYRNGeoref* TYRNMapVectorLayer::GetGeorefRef() {
  // Built on first use and kept. The member is assigned before UpdateGeoref is called, which
  // returns at once without it, and the size is set first because the rotated case reads it. The
  // projection is kept by the layer.
  if (georef) return georef;
  georef = new TYRNGeoref(nullptr, "DefaultRegion");
  if (GDBLayer_t* gdb = GetGDBLayer()) {
    if (!projection) projection = new ProjInfo_t();
    if (GDBGetProjectionInfo(gdb, projection)) georef->SetProjection(projection);
  }
  georef->SetXYSize(1, 1);
  UpdateGeoref();
  return georef;
}

// The result belongs to the layer's georeference and must not be freed by the caller.
ProjInfo_t* TYRNMapVectorLayer::GetProjection() {
  TYRNGeoref* own = GetGeorefRef();
  return own ? const_cast<ProjInfo_t*>(own->GetProjectionRef()) : nullptr;
}

// Fits the georeference to the extents of the data. Until GetGeorefRef has made one there is
// nothing to fit, so earlier extent events are dropped; it reads the current extents itself when
// it is first asked for.
void TYRNMapVectorLayer::UpdateGeoref() {
  if (!georef) return;
  GDBLayer_t* gdb = GetGDBLayer();
  GDBVertex low{}, high{};
  if (gdb) GDBGetExtents(gdb, &low, &high);
  const double dx = high.x - low.x;
  const double dy = high.y - low.y;
  // Data without width or height, such as a single point or a level line, cannot fill a region, so
  // the transform set before stays in force.
  if (std::fabs(dx) < 1e-9 || std::fabs(dy) < 1e-9) {
    ::Debug("<TYRNMapLayer[%s/%s]:GetGeorefRef() possible invalid extents.>\n", GetClassName(),
            GetDescription() ? GetDescription() : "");
    return;
  }
  // Data from a file gets a margin of 2 percent on each side, data in memory none. For x from 100
  // to 200 and y from 0 to 50 the margins are 2 and 1, so the transform starts at x 98 and y 51
  // with a width of 104 and a height of -52. The height is negative because rows run downwards
  // from the top.
  const double factor = IsInMemory() ? 0.0 : 0.02;
  const double mx = factor * dx, my = factor * dy;
  double rotation = 0;
  if (TYRNVectorLayer* data = GetDataLayer()) data->IsRotated(&rotation);
  TYRNAffineTransform transform;
  if (std::fabs(rotation) < 1e-9) {
    transform.SetTransform(dx + 2 * mx, 0, low.x - mx, 0, -(dy + 2 * my), high.y + my);
  } else {
    // The factor is pi divided by 180, as the data layer gives its angle in degrees.
    transform.Rotate(rotation * 0.017453292519943295, georef->GetXSize() / 2, georef->GetYSize() / 2);
    transform.Scale(dx + 2 * mx, -(dy + 2 * my));
    transform.Translate(low.x - mx, my + high.y);
  }
  georef->SetAffineTransform(&transform);
}

// ---- colour ----

int TYRNMapVectorLayer::ParseDefaultColour(const char* text, int rgb[3]) {
  // Succeeds only when all three numbers are read. "R:10;G:20" fills two entries and still returns
  // 0, so rgb must not be used after a failure.
  return text && std::sscanf(text, "R:%d;G:%d;B:%d", &rgb[0], &rgb[1], &rgb[2]) == 3;
}

// The text has to keep the form that ParseDefaultColour reads: red 255, green 128 and blue 0
// become "R:255;G:128;B:0". The entry is filed under the layer's segment, so the layers of one
// file keep separate colours. The metadata call returns 0 on success, hence the comparison.
int TYRNMapVectorLayer::StoreColorInFile() {
  GDBLayer_t* gdb = GetGDBLayer();
  TYRNColor* colour = GetColor();
  if (!gdb || !colour) return 0;
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  char text[64];
  std::snprintf(text, sizeof text, "R:%d;G:%d;B:%d", r, g, b);
  return GDBSetMetaDataEntry(GDBLayer2fp(gdb), 116, gdb->nSegment, "DEFAULT_COLOR", text) == 0;
}

int TYRNMapVectorLayer::LoadColorFromFile() {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb) return 0;
  int rgb[3];
  // With no entry, or one that cannot be read, the layer keeps the colour it has.
  if (!ParseDefaultColour(GDBFetchMetaDataEntry(GDBLayer2fp(gdb), 116, gdb->nSegment, "DEFAULT_COLOR"), rgb)) return 0;
  TYRNColor colour(nullptr, "EmbededColour", static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
                   static_cast<unsigned char>(rgb[2]));
  SetColor(&colour, 1, 1);
  return 1;
}

// Gives 0 for a layer without a file or with one the project does not manage, so callers that
// require mode 2 treat those as not writable.
int TYRNMapVectorLayer::FileAccessMode() const {
  const int fileId = GetFileId();
  FMFileManager* files = GetProjectFileManager();
  FMGDBFile* entry = files && fileId != -1 ? files->FindById(fileId) : nullptr;
  return entry ? entry->GetAccessMode() : 0;
}

// A result of 1 says that the removal was carried out on a writable file, not that a colour had
// been stored.
int TYRNMapVectorLayer::RemoveColorFromFile() {
  GDBLayer_t* gdb = GetGDBLayer();
  if (!gdb || FileAccessMode() != 2) return 0;
  GDBDeleteMetaDataEntries(GDBLayer2fp(gdb), 116, gdb->nSegment, "DEFAULT_COLOR", nullptr, 1);
  return 1;
}

void TYRNMapVectorLayer::SetColor(const TYRNColor* colour, int notifyProject, int notifyLayer) {
  TYRNMapLayer::SetColor(colour, notifyProject, notifyLayer);
  // Points, lines and areas all take the new colour. Before the default table exists only the
  // layer's own colour changes, and AttachDefaultRST reads that one later.
  if (RSTDefault* table = GetDefaultRST()) table->SetColours(colour, colour, colour);
}

void TYRNMapVectorLayer::SetSelectable(int flag) {
  if (IsSelectable() == flag) return;
  // Stored before the lock is moved, so that an event the data layer sends in answer is compared
  // with the new value.
  StoreSelectable(flag);
  // The lock is a count: only a disagreement moves it, by one.
  GDBLayer_t* gdb = GetGDBLayer();
  // With flag 0, a count of 0 is raised because the data is still free, while a count of 2 already
  // agrees and is left alone.
  if (gdb && (GDBGetLockLayerSelectionStatus(gdb) != 0) != (flag == 0)) GDBSetLockLayerSelectionStatus(gdb, !flag);
  SendEvent(new LYRPropertiesChangedEvent());
  SendEvent(new VLYRSelectableChangedEvent());
}

// ---- saving ----

int TYRNMapVectorLayer::IsModified() {
  // Unsaved styles in the own table count as a change to the layer, so it is not taken for saved
  // while WriteRepTable has still to store them.
  RST* own = GetDirectRST();
  if (own && own->IsModified()) return 1;
  return TYRNMapLayer::IsModified();
}

// The result is that of the base class alone. A style table that could not be written shows only
// in IsModified, as its mark stays set.
int TYRNMapVectorLayer::Commit() {
  if (IsWritable()) WriteRepTable();
  return TYRNMapLayer::Commit();
}

int TYRNMapVectorLayer::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  DebugOver(1, "<%s::Serialize\n", GetClassName());
  tree->AddChild(new PTNInteger("UseDefaultRST", useDefaultRST));
  tree->AddChild(new PTNInteger("Selectable", IsSelectable()));
  GDBLayer_t* gdb = const_cast<TYRNMapVectorLayer*>(this)->GetGDBLayer();
  if (gdb) {
    // least is the lowest index that is still written. With -2 an unset field at -1 is saved as an
    // empty name, which clears the field on reading; with 0 it is left out, and reading does not
    // touch it.
    auto field = [&](const char* key, int index, int least) {
      if (index < least) return;
      const char* name = index >= 0 ? GDBGetFieldName(gdb, index) : "";
      tree->AddChild(new PTNString(key, name ? name : ""));
    };
    field("RepCode", gdb->nREPCodeField, -2);
    field("GroupId", gdb->nGroupIdField, 0);
    field("ChildList", gdb->nChildListField, 0);
    field("TextString", gdb->nTextField, -2);
    if (gdb->nAngleField >= -2) {
      field("Angle", gdb->nAngleField, -2);
      const char* unit = GDBGetAngleUnitStr(gdb);
      tree->AddChild(new PTNString("AngleUnit", unit ? unit : ""));
    }
  }
  if (drawingRepCode) tree->AddChild(new PTNString("DrawingREPCode", drawingRepCode));
  return TYRNMapLayer::Serialize(tree);
}

// Restores what Serialize wrote, once the base class has read its part. Keys that are absent leave
// the present value, so a tree without them still loads.
int TYRNMapVectorLayer::Deserialize(const PTNSubTree* tree) {
  DebugOver(1, "<%s::Deserialize> called\n", GetClassName());
  if (!tree || !TYRNMapLayer::Deserialize(tree)) return 0;
  const PTNSubTree* info = tree;
  if (const XOMParseTreeNode* inner = tree->GetChild("InstanceInfo", "PTNSubTree"))
    info = static_cast<const PTNSubTree*>(inner);
  if (info->GetChild("UseDefaultRST")) SetUseDefaultRST(info->GetChildAsInteger("UseDefaultRST"));
  if (info->GetChild("Selectable")) SetSelectable(info->GetChildAsInteger("Selectable"));
  if (const char* code = info->GetChildAsString("DrawingREPCode")) {
    std::free(drawingRepCode);
    drawingRepCode = _HString(code);
  }
  // Needed only when restoring has not already put an own table into its port.
  if (!GetDirectRST()) CreateDirectRST(GetGDBLayer());
  // The numbers are the kinds of SetSpecialField. A key saved with an empty name is passed on too,
  // so that a field the user had cleared does not come back from the file.
  const struct {
    const char* key;
    int kind;
  } fields[] = {{"RepCode", 0}, {"GroupId", 1}, {"ChildList", 3}, {"Angle", 4}, {"AngleUnit", 5}, {"TextString", 2}};
  for (const auto& f : fields)
    if (info->GetChild(f.key)) SetSpecialField(f.kind, info->GetChildAsString(f.key), 1);
  return 1;
}

void TYRNMapVectorLayer::PostDeserializeChildren(const PTNSubTree* node) {
  CreateLegends();
  TYRNMapLayer::PostDeserializeChildren(node);
}

// ---- hooks ----

namespace {

// By type, not by class name: other objects answer that name too (a
// test's stand-ins).
TYRNMapVectorLayer* AsVectorLayer(TYRNObject* object) { return dynamic_cast<TYRNMapVectorLayer*>(object); }

int ShapeGeometryKind(TYRNObject* layer, int shapeId) {
  TYRNMapVectorLayer* vector = AsVectorLayer(layer);
  return vector ? vector->GetShapeKind(shapeId, -1) : 0;
}

// Asks the composite which table really serves the shape, so a layer with a shared table can still
// answer 1 for a shape that falls through to the default.
int ShapeUsesDefault(TYRNObject* layer, int shapeId) {
  TYRNMapVectorLayer* vector = AsVectorLayer(layer);
  RSTComposite* composite = vector ? vector->GetComposite() : nullptr;
  RST* table = composite ? composite->FindShapeRST(vector->GetGDBLayer(), shapeId) : nullptr;
  return table && table->IsA("RSTDefault");
}

GDBLayer_t* LayerOf(TYRNObject* layer) {
  TYRNMapVectorLayer* vector = AsVectorLayer(layer);
  return vector ? vector->GetGDBLayer() : nullptr;
}

// Null, or a table that is not an RST, unlinks the present shared table. Layers of other types are
// left alone.
void SetLayerRST(TYRNMapLayer* layer, RSTAbstract* rst) {
  if (TYRNMapVectorLayer* vector = AsVectorLayer(layer))
    vector->SetRST(rst && rst->IsA("RST") ? static_cast<RST*>(rst) : nullptr);
}

int UsesDefaultRST(TYRNMapLayer* layer) {
  TYRNMapVectorLayer* vector = AsVectorLayer(layer);
  return vector ? vector->UsesDefaultRST() : 0;
}

void SetUseDefault(TYRNMapLayer* layer, int on) {
  if (TYRNMapVectorLayer* vector = AsVectorLayer(layer)) vector->SetUseDefaultRST(on);
}

void SetField(TYRNMapLayer* layer, int kind, const char* field, int notify) {
  if (TYRNMapVectorLayer* vector = AsVectorLayer(layer)) vector->SetSpecialField(kind, field, notify);
}

// The area is not used: the layer is only built here and not placed on it.
TYRNMapLayer* NewOnArea(TYRNMapArea*, int32_t fileId, int number, RSTAbstract* rst) {
  return new TYRNMapVectorLayer(fileId, number, rst, 0);
}

// No shared table is handed over, but the layer can still find one through the style table of its
// file.
TYRNMapLayer* NewForFactory(int32_t fileId, int segment) { return new TYRNMapVectorLayer(fileId, segment, nullptr, 0); }

}  // namespace

// Connects the style tables, the map's style code and the layer factory to the vector layer
// without their having to know the class. The table hooks are replaced outright, whereas in the
// other two sets only empty entries are filled, so a second call changes nothing there.
void TYRNInstallVectorLayerHooks() {
  static const RSTDefaultLayerHooks tableHooks = {ShapeGeometryKind, ShapeUsesDefault, LayerOf};
  RSTSetDefaultLayerHooks(&tableHooks);
  // Entries already installed (a test's own stand-ins) stay.
  TYRNMapStyleHooks style = TYRNGetMapStyleHooks();
  if (!style.setLayerRST) style.setLayerRST = SetLayerRST;
  if (!style.usesDefaultRST) style.usesDefaultRST = UsesDefaultRST;
  if (!style.setUseDefaultRST) style.setUseDefaultRST = SetUseDefault;
  if (!style.setSpecialField) style.setSpecialField = SetField;
  if (!style.createVectorLayer) style.createVectorLayer = NewOnArea;
  TYRNSetMapStyleHooks(&style);
  // Static, because the factory is given a pointer to it that must outlive this call.
  static TYRNMapLayerFactoryHooks factory{};
  // Setting null hands back the former hooks, whose entries are copied so that they survive. The
  // factory is without hooks until the merged set is installed at the end.
  if (const TYRNMapLayerFactoryHooks* former = TYRNSetMapLayerFactoryHooks(nullptr)) factory = *former;
  if (!factory.createVectorLayer) factory.createVectorLayer = NewForFactory;
  TYRNSetMapLayerFactoryHooks(&factory);
}
