// The RGB mapping window: its candidates from the project's files, its
// target from the active layer, and the choices written into the target's
// gun ports.
#include "cv/rastertools/imagemapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/classification/analysiswindow.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/styles/objectmapper.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/rastercommands.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

// Lets the user choose which image layer feeds each gun of an RGB map layer. FindCandidates
// collects the rows from the files shown in the target's area, and MarkTarget turns the images
// held by the target's ports into marks in the grid. A click goes the other way: the mapper raises
// a mapping event, EventCB receives it and ApplyMapping writes the changed choices into the ports.
// EventCB also follows the active layer and the project's files. SetTarget must run before
// FindCandidates, because the candidates depend on the target's area.
constexpr int kSpacing = 4;
constexpr int kMinTableWidth = 250, kMinTableHeight = 180;
constexpr int kMaxTableWidth = 600, kMaxTableHeight = 400;

// One entry per gun. The column string is also the key for the mapper's marks, so it must match
// the names given to SetTargets; port is the name looked up on the target.
struct Gun {
  const char* column;
  const char* colour;
  const char* port;
};
const Gun kGuns[3] = {
    {"@@Red", "RED", "RedImage"}, {"@@Green", "GREEN", "GreenImage"}, {"@@Blue", "BLUE", "BlueImage"}};

// Whether one of the area's raster map layers shows the file.
bool AreaShowsFile(TYRNMapArea* area, TYRNFile* file) {
  // With no area nothing counts as shown, so listing candidates without a target yields an empty
  // panel.
  if (!area || !file) return false;
  const XOMArray& children = area->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapRasterLayer*>(static_cast<TYRNObject*>(children[i]));
    if (!layer) continue;
    XOMArray* ports = layer->GetChildrenMatching(nullptr, "TYRNMapLayerPort");
    bool shown = false;
    for (int p = 0; ports && p < ports->GetCount() && !shown; ++p)
      shown = static_cast<TYRNMapLayerPort*>((*ports)[p])->GetFile() == file;
    delete ports;
    if (shown) return true;
  }
  return false;
}

}  // namespace

TYRNImageMapperPanel::TYRNImageMapperPanel(TYRNProject* owner, TYRNMapRGBLayer* layer)
    : TYRNObject(owner, "MapperPanel"), project(owner) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNImageMapperPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNImageMapperPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (display) {
    window = new WUXWindow(display, "ImgMapperW", wuxTitle, "@Map-RGBMapping:RGB Mapping", wuxResizable, 3, wuxEnd);
    AddCloseAndHelp(window, ControlCB, this);
    labelArea = new WUXArea(window, "TargetA", wuxEnd);
    auto* title = new WUXLabel(labelArea, "TargetL", wuxText, "@Map-TargetMapLayer:Target Map Layer:", wuxEnd);
    targetLabel = new WUXLabel(labelArea, "MapLayerL", wuxText, "@@None", wuxEnd);
    targetLabel->Place(wuxLeftAttach, title, wuxXOff, kSpacing, wuxEnd);
  }
  mapper = new TYRNObjectMapper(this, window, kMinTableWidth, kMinTableHeight, "@ImageLayers:Image Layers");
  mapper->SetTargets("@@Red|@@Green|@@Blue");
  for (const Gun& gun : kGuns) {
    XOMColor colour;
    colour.SetByName(gun.colour);
    mapper->SetTargetColor(gun.column, colour);
  }
  if (YXTTable* table = mapper->GetTable()) table->Place(wuxTopAttach, labelArea, wuxEnd);
  mapper->AddCallback(JDataMappingEvent::Code, EventCB, EvImmediate, nullptr, this);
  files = project ? project->GetFileManager() : nullptr;
  if (files) {
    files->AddCallback(FMFileAddedEvent::Code, EventCB, EvLow, nullptr, this);
    files->AddCallback(FMFileRemovedEvent::Code, EventCB, EvLow, nullptr, this);
    // Destroy callbacks run immediately, unlike the low-priority file events, so the pointer is
    // cleared while the manager is still going and is not used later.
    files->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  // The project's viewer announces a new active layer.
  activeSource = project ? project->GetViewWindow() : nullptr;
  if (activeSource) {
    activeSource->AddCallback(JActiveObjectChangedEvent::Code, EventCB, EvNormal, nullptr, this);
    activeSource->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  // The target comes first because FindCandidates reads its area. The marks set inside SetTarget
  // meet an empty grid here; FindCandidates sets them again once the rows exist.
  SetTarget(layer);
  FindCandidates();
}

TYRNImageMapperPanel::~TYRNImageMapperPanel() {
  // With closing set, SetTarget only drops its callbacks and leaves the grid and label alone, and
  // handlers called during teardown return at once.
  closing = 1;
  SetTarget(nullptr);
  WatchFiles(0);
  // Low and normal priority events may still be waiting with this panel as their user data, so
  // both handlers are cleared of them.
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, EventCB, this);
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, ControlCB, this);
  if (files) files->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (activeSource) activeSource->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (mapper) mapper->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  ReleaseWindow(&window, this);
}

void TYRNImageMapperPanel::Popup() {
  if (!window || empty) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The texts are measured in the grid's font only once it is on the
  // screen.
  mapper->Refit();
  int width = kMinTableWidth, height = kMinTableHeight;
  if (YXTTable* table = mapper->GetTable()) table->GetMaximumTableSize(&width, &height);
  // A table asking for 700 by 120 is held to 600 by 180. Without a table the minimum size stands.
  width = std::min(std::max(width, kMinTableWidth), kMaxTableWidth);
  height = std::min(std::max(height, kMinTableHeight), kMaxTableHeight);
  const int labels = labelArea ? labelArea->GetYSize() : 0;
  // The window fits itself round its elements once it is shown: the grid
  // takes its size first.
  if (YXTTable* table = mapper->GetTable()) table->Resize(width, height);
  window->ResizeClientRegion(width + 2 * kSpacing, height + labels + 3 * kSpacing);
  Layout();
}

void TYRNImageMapperPanel::Close() {
  // The flag is set before DestroyNow so that events raised by the destruction find the panel
  // shut. Callers must not touch the panel after this returns.
  if (closing) return;
  closing = 1;
  DestroyNow();
}

// ---------------------------------------------------------------- candidates

void TYRNImageMapperPanel::WatchFiles(int on) {
  for (int i = 0; i < watchedFiles.GetCount(); ++i)
    static_cast<TYRNObject*>(watchedFiles[i])->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  watchedFiles.Empty();
  if (!on) return;
  for (int i = 0; i < candidates.GetCount(); ++i) {
    auto* layer = static_cast<TYRNLayer*>(candidates[i]);
    TYRNFile* file = layer->GetTYRNFile();
    if (!file || watchedFiles.IsMember(file)) continue;
    watchedFiles.Add(file);
    file->AddCallback(JDataMappingEvent::Code, EventCB, EvLow, nullptr, this);
    file->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
}

void TYRNImageMapperPanel::Refresh() { FindCandidates(); }

void TYRNImageMapperPanel::FindCandidates() {
  WatchFiles(0);
  candidates.Empty();
  StringList descriptions = nullptr;
  auto* manager = dynamic_cast<FMFileManager*>(files);
  TYRNMapArea* area = target ? target->GetArea() : nullptr;
  for (int n = 0; manager && n < manager->GetChildCount(); ++n) {
    FMGDBFile* entry = manager->GetEntryAt(n);
    TYRNFile* file = entry ? entry->GetTYRNFile() : nullptr;
    // EventCB sets dying while a file is being destroyed. The manager may still list that file,
    // and skipping it keeps its layers out of the new rows.
    if (file == dying) continue;
    TYRNLayer* first = file ? file->GetLayerRef(2, -1) : nullptr;
    if (!first || !AreaShowsFile(area, file)) continue;
    for (TYRNLayer* layer = first; layer; layer = file->GetNextLayerRef(layer)) {
      if (candidates.IsMember(layer)) continue;
      candidates.Add(layer);
      HeapText text(layer->GetFullDescription());
      // Descriptions pair with candidates by position. A layer without one adds an empty string,
      // as leaving it out would shift the texts of the rows below.
      descriptions = AddStringToList(descriptions, text ? text.get() : "");
    }
  }
  // A target whose area shows no file of the project leaves nothing to map.
  if (candidates.GetCount() == 0) {
    DestroyStringList(descriptions);
    mapper->SetObjects(&candidates, nullptr);
    empty = 1;
    // Destroy is used here, not DestroyNow, because EventCB and TYRNOpenImageMapper still use the
    // panel after this returns; the latter checks the empty flag.
    if (!closing) Destroy();
    return;
  }
  empty = 0;
  mapper->SetObjects(&candidates, descriptions);
  WatchFiles(1);
  MarkTarget();
}

// ---------------------------------------------------------------- target

void TYRNImageMapperPanel::SetTarget(TYRNMapRGBLayer* layer) {
  // The old target must still be valid on entry. That is why its destroy event is handled
  // immediately and leads here with null as the new target.
  if (target) target->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  target = layer;
  if (target) {
    target->AddCallback(LYRModifiedEvent::Code, EventCB, EvNormal, nullptr, this);
    target->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  if (closing) return;
  mapper->EnableClicks(target ? 1 : 0);
  if (targetLabel) {
    targetLabel->SetText(target && target->GetNameRef() ? target->GetNameRef() : "@@None", 0);
    int w = 0, h = 0;
    WUXStringSize(targetLabel, targetLabel->GetText() ? targetLabel->GetText() : "", &w, &h, 0);
    targetLabel->Resize(w + kSpacing, targetLabel->GetYSize());
  }
  MarkTarget();
}

void TYRNImageMapperPanel::MarkTarget() {
  // The calls below may raise mapping events. While marking is set ApplyMapping ignores them, so
  // showing the ports' state is not taken for a user's choice.
  marking = 1;
  mapper->ClearAll();
  // A grey layer shows one image through all three guns: one choice is
  // every gun's.
  mapper->SetLinked(target && target->IsGreyLayer() ? 1 : 0);
  for (const Gun& gun : kGuns) {
    TYRNMapLayerPort* port = target ? target->FindPort(gun.port) : nullptr;
    TYRNObject* image = port ? port->GetObject() : nullptr;
    if (image) mapper->SetMapping(image, gun.column, 1);
    // When linked, the red gun's mark stands for all three, so the other ports are not read.
    if (mapper->IsLinked()) break;
  }
  marking = 0;
}

void TYRNImageMapperPanel::ApplyMapping() {
  if (!target || marking) return;
  for (const Gun& gun : kGuns) {
    TYRNObject* image = mapper->GetMappedObject(gun.column);
    TYRNMapLayerPort* port = target->FindPort(gun.port);
    // Only a port whose image differs is set. With red on A and green on B, moving green to C sets
    // just GreenImage. A gun without a mark keeps its image, since null is not written.
    if (image && port && port->GetObject() != image) port->SetObject(image);
  }
}

void TYRNImageMapperPanel::Layout() {
  if (!window || !labelArea) return;
  YXTTable* table = mapper->GetTable();
  if (!table) return;
  int width = window->GetClientXSize(), height = window->GetClientYSize();
  // In a client region of 608 by 212, with a label area 20 high at offset 0, top is 24 and the
  // table gets 600 by 184.
  const int top = labelArea->GetYOff() + labelArea->GetYSize() + kSpacing;
  // A window that is too small is enlarged instead of squeezing the table. A geometry event caused
  // by that resize finds the size sufficient and does not resize again.
  if (width < kMinTableWidth + 2 * kSpacing || height < top + kMinTableHeight + kSpacing) {
    width = std::max(width, kMinTableWidth + 2 * kSpacing);
    height = std::max(height, top + kMinTableHeight + kSpacing);
    window->ResizeClientRegion(width, height);
  }
  table->Move(kSpacing, top);
  table->Resize(width - 2 * kSpacing, height - top - kSpacing);
}

// ---------------------------------------------------------------- events

void TYRNImageMapperPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNImageMapperPanel*>(event->GetUserData());
  if (!self || self->closing) return;
  const int code = event->GetCode();
  if (code == WUXCloseRequestEvent::Code) return self->Close();
  if (code == WUXGeometryEvent::Code) return self->Layout();
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB"))
    self->Close();
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|Image_Mapper_Panel");
}

void TYRNImageMapperPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNImageMapperPanel*>(event->GetUserData());
  if (!self || self->closing) return;
  XOMEvObject* source = event->GetSource();
  const int code = event->GetCode();
  if (code == WObjectDestroyEvent::Code) {
    // Losing the target leaves the rows in place, without marks and with clicks off. Losing a
    // watched file rebuilds the rows at once.
    if (source == self->target) {
      self->SetTarget(nullptr);
    } else if (source == self->files) {
      self->files = nullptr;
    } else if (source == self->activeSource) {
      self->activeSource = nullptr;
    } else if (self->watchedFiles.IsMember(source)) {
      // Its layers are going: they must leave the rows before they do.
      self->dying = static_cast<TYRNObject*>(source);
      self->FindCandidates();
      self->dying = nullptr;
    }
    return;
  }
  // Files raise the same event code when their layers are remapped. The source tells the two
  // apart, and a file's event falls through to FindCandidates.
  if (code == JDataMappingEvent::Code && source == self->mapper) return self->ApplyMapping();
  if (code == LYRModifiedEvent::Code) return self->MarkTarget();
  if (code == JActiveObjectChangedEvent::Code) {
    TYRNObject* active = self->project ? self->project->GetActiveObject("MapActiveLayer") : nullptr;
    if (TYRNClassMetaLayerKind(active) == 6) active = TYRNClassMetaMapLayer(active, "RGB Slot");
    auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(active);
    if (!rgb || rgb == self->target) return;
    self->SetTarget(rgb);
    // SetTarget marked the old rows. The new target's area may show other files, so the rows are
    // rebuilt and marked again.
    self->FindCandidates();
    return;
  }
  // A file came, went or remapped its layers.
  self->FindCandidates();
}

// ---------------------------------------------------------------- entry

void TYRNOpenImageMapper(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(object);
  auto* project = layer ? dynamic_cast<TYRNProject*>(layer->FindAncestorMatchingClassName("TYRNProject")) : nullptr;
  if (!project) return;
  auto* panel = dynamic_cast<TYRNImageMapperPanel*>(project->GetNamedChild("MapperPanel"));
  if (!panel) {
    panel = new TYRNImageMapperPanel(project, layer);
  } else if (panel->GetTarget() != layer) {
    // Retargeting alone would leave the former area's rows in the grid, so Refresh follows.
    panel->SetTarget(layer);
    panel->Refresh();
  }
  // A panel without candidates has already asked for its own destruction and must not be shown.
  if (panel->IsEmpty()) return;
  panel->Popup();
}

void TYRNInstallImageMapper() {
  // Static, because its address is handed over below and must stay valid after this returns.
  static TYRNRasterToolHooks hooks{};
  // Setting null hands back the table in force. Its entries are copied so that the hooks of other
  // tools survive, and an image mapper already installed is kept.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.imageMapper) hooks.imageMapper = TYRNOpenImageMapper;
  TYRNSetRasterToolHooks(&hooks);
}
