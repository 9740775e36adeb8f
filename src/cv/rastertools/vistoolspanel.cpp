// The visualisation tools: the map copies of each mode (cloned, trimmed to
// the active area, hidden layers culled, priorities rearranged, the Cycle
// files prepared), the frames that show them in the viewer, Apply and
// Close, the events that end the tools, and the window with one tab per
// mode.
#include "cv/rastertools/vistoolspanel.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbmetadata.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/display/displayframes.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/animwidgets.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// What a mode needs outside its frames: the text that identifies its tab and the help topic that
// ShowHelp opens.
struct ModeInfo {
  const char* tabText;
  const char* help;
};
// The row number is the mode number, so the rows must follow the mode constants. SelectedMode
// compares the looked-up tab text with the selected tab and returns the row it matched.
const ModeInfo kModesInfo[TYRNVisToolsPanel::kModes] = {
    {"@@Flicker", "Vezide_Rozezi|Visualization_Tools|Flicker_Panel"},
    {"@@Swipe", "Vezide_Rozezi|Visualization_Tools|Swipe_Panel"},
    {"@@Blend", "Vezide_Rozezi|Visualization_Tools|Blend_Panel"},
    {"@@Loop", "Vezide_Rozezi|Visualization_Tools|Loop_Panel"},
    {"@@Cycle", "Vezide_Rozezi|Visualization_Tools|Cycle_Panel"}};
// Copies per mode; Loop's count is the active area's visible layers.
const int kCopies[TYRNVisToolsPanel::kModes] = {2, 2, 2, 0, 1};
// The index is the gun number: 0 red, 1 green, 2 blue. These are the names of the RGB layer's
// child ports that GunChannel looks up.
const char* const kGunImages[] = {"RedImage", "GreenImage", "BlueImage"};

// The numbers that tell a callback which control fired. ButtonCB handles the first three and
// CycleCB the others.
enum Control {
  kClose,
  kApply,
  kHelp,
  kSwipeOrientation,
  kLoopDirection,
  kLoopContinuous,
  kGun,
  kAllFiles,
  kRangeKind,
  kCycleDirection,
  kRanges
};

// Tags travel as the callback's user data: the small number is stored in the pointer itself and
// TagOf turns it back. The pointer must not be dereferenced.
void* Tag(int tag) { return reinterpret_cast<void*>(static_cast<intptr_t>(tag)); }
int TagOf(XOMEvent* event) { return static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())); }

// The list is created on first use. A panel is in it from the start of its constructor to the end
// of its destructor.
std::vector<TYRNVisToolsPanel*>& Panels() {
  static std::vector<TYRNVisToolsPanel*> open;
  return open;
}

// The map layers of an area, in child order.
std::vector<TYRNMapLayer*> LayersOf(TYRNMapArea* area) {
  // A null area gives an empty list. The result is a separate vector, so callers can destroy or
  // reparent layers while they walk it.
  std::vector<TYRNMapLayer*> out;
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) out.push_back(layer);
  return out;
}

// Null for a missing list, an index out of range or an entry that is not a map, so callers can ask
// for copy 1 without checking the count.
TYRNMap* CopyAt(XOMArray* list, int i) {
  return list && i >= 0 && i < list->GetCount() ? dynamic_cast<TYRNMap*>((*list)[i]) : nullptr;
}

// The channel shown in one gun of an RGB layer.
TYRNLayer* GunChannel(TYRNObject* rgb, int gun) {
  // The gun number wraps at 3. A missing layer, port or channel gives null.
  auto* port = rgb ? dynamic_cast<TYRNMapLayerPort*>(GetNamedChildOf(rgb, kGunImages[gun % 3])) : nullptr;
  return port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
}

// The search starts with the object itself, so a project passed in is its own answer.
TYRNProject* ProjectAbove(TYRNObject* object) {
  for (TYRNObject* o = object; o; o = o->GetParent())
    if (auto* project = dynamic_cast<TYRNProject*>(o)) return project;
  return nullptr;
}

WUXRadioButton* Radio(WUXParent* area, WUXRadioManager* group, const char* name, const char* text) {
  auto* button = new WUXRadioButton(area, name, wuxText, text, wuxEnd);
  group->AddRadioButton(button);
  return button;
}

}  // namespace

const std::vector<TYRNVisToolsPanel*>& TYRNVisToolsPanel::OpenPanels() { return Panels(); }

// ---- construction and the end ----

TYRNVisToolsPanel::TYRNVisToolsPanel(WUXParent* parent, TYRNWUXView* shownView) : view(shownView) {
  // The panel lists itself at once and the destructor takes it out again.
  Panels().push_back(this);
  map = view ? view->GetTYRNMap() : nullptr;
  viewWindow = view ? view->GetParent() : nullptr;
  // One list per mode, empty until its tab is first shown; GetModeMaps fills it then.
  for (XOMArray*& list : copies) list = new XOMArray();
  setAside = new XOMArray();
  // The frames must exist before BuildWindow, because the speed, control and label widgets of the
  // tabs are tied to them. Flicker and Loop use the same frame class with separate objects, so
  // each keeps its own maps.
  cycleFrame = new TYRNCycleFrames(view, "CycleStrategy");
  loopFrame = new TYRNLoopFrames(view, "LoopStrategy");
  flickerFrame = new TYRNLoopFrames(view, "FlickStrategy");
  blendFrame = new TYRNMergeFrames(view, "MergeStrategy");
  swipeFrame = new TYRNSwipeFrames(view, "SwipeStrategy");
  // Hooking comes before the window and the first mode. It also stores the active area, which the
  // copies are later built from.
  Hook();
  BuildWindow(parent);
  // Starts the tab that is selected at first, since no tab event arrives for it.
  SwitchMode();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Also right after Close: the hooks and the copies are then already gone, and both calls find
// nothing to do. The frames are not deleted here, as they belong to the view.
TYRNVisToolsPanel::~TYRNVisToolsPanel() {
  Unhook();
  EmptyCopies();
  for (XOMArray*& list : copies) {
    delete list;
    list = nullptr;
  }
  delete setAside;
  auto& open = Panels();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// Destruction is answered immediately, while the object can still be named; changes of the map or
// of the active object are answered at low priority. A changed map ends the tools because the
// copies would no longer match it.
void TYRNVisToolsPanel::Hook() {
  if (view) view->AddCallback(WObjectDestroyEvent::Code, ViewGoneCB, EvImmediate, this, nullptr);
  if (map) {
    map->AddCallback(WObjectDestroyEvent::Code, CloseNowCB, EvImmediate, this, nullptr);
    map->AddCallback(JMapChangedEvent::Code, CloseNowCB, EvLow, this, nullptr);
  }
  // GetActiveArea stores the area it finds, so the area hooked here is the one that
  // CheckActiveObject compares with and Unhook releases.
  if (TYRNMapArea* area = GetActiveArea())
    area->AddCallback(WObjectDestroyEvent::Code, CloseNowCB, EvImmediate, this, nullptr);
  if (viewWindow) viewWindow->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectCB, EvLow, this, nullptr);
}

// The view goes back to its default strategy and is refreshed, so it stops drawing from the
// frames. The pointers are then cleared, which makes a second call harmless.
void TYRNVisToolsPanel::Unhook() {
  if (view) {
    view->UseDefaultStrategy();
    view->Refresh(nullptr, 0);
    view->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (activeArea) activeArea->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (viewWindow) viewWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  view = nullptr;
  map = nullptr;
  activeArea = nullptr;
  viewWindow = nullptr;
}

// Every frame lets go of the copies: they are about to be destroyed, and
// the frames stay with the view after the tools have gone.
void TYRNVisToolsPanel::ForgetFrames() {
  TYRNDisplayFrame* frames[] = {cycleFrame, loopFrame, flickerFrame, blendFrame, swipeFrame};
  for (TYRNDisplayFrame* frame : frames) {
    if (!frame) continue;
    frame->Stop();
    frame->SetFrames(nullptr);
    frame->SetPanels(nullptr);
  }
  // The strategies hold the maps to draw apart from the frames' lists, so their sources must be
  // cleared too. Blend and Swipe draw from two maps, the other modes from one.
  if (loopFrame) dynamic_cast<TYRNSimpleStrategy*>(loopFrame->GetStrategy())->SetFrameSource(nullptr);
  if (flickerFrame) dynamic_cast<TYRNSimpleStrategy*>(flickerFrame->GetStrategy())->SetFrameSource(nullptr);
  if (cycleFrame) dynamic_cast<TYRNSimpleStrategy*>(cycleFrame->GetStrategy())->SetFrameSource(nullptr);
  if (blendFrame) dynamic_cast<TYRNAlgoStrategy*>(blendFrame->GetStrategy())->SetFrameSources(nullptr, nullptr);
  if (swipeFrame) dynamic_cast<TYRNAlgoStrategy*>(swipeFrame->GetStrategy())->SetFrameSources(nullptr, nullptr);
}

// Destroys the maps but keeps the list objects, so a mode could be filled again. A map that is to
// outlive the tools must leave its list before this runs, as ApplyCycle arranges.
void TYRNVisToolsPanel::EmptyCopies() {
  for (XOMArray* list : copies) {
    if (!list) continue;
    for (int i = 0; i < list->GetCount(); ++i)
      if (auto* copy = dynamic_cast<TYRNMap*>((*list)[i])) copy->DestroyNow();
    list->Empty();
  }
}

// The order matters: the running frame stops, the frames let go of the copies, the view returns to
// its own strategy, and only then are the copies destroyed, so nothing draws a map that has gone.
void TYRNVisToolsPanel::Close(int now) {
  // Tearing down can raise further events that end up here; the flag lets the first call finish
  // alone.
  if (closing) return;
  closing = 1;
  if (current) current->Stop();
  ForgetFrames();
  Unhook();
  current = nullptr;
  EmptyCopies();
  if (window) {
    window->Popdown();
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The buttons pass 0, so that the window is not destroyed at once while it is still delivering
    // their event. The destruction events pass 1.
    if (now)
      window->DestroyNow();
    else
      window->Destroy();
    window = nullptr;
  }
  Destroy();
}

// Serves the end of the map, the end of the active area and the map's change event. The panel is
// the callback's target.
void TYRNVisToolsPanel::CloseNowCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNVisToolsPanel*>(event->GetTarget())) self->Close(1);
}

// The view is going with its frames: nothing of either may be touched.
void TYRNVisToolsPanel::ViewGoneCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNVisToolsPanel*>(event->GetTarget());
  if (!self) return;
  // With the view and all frame pointers cleared, Close skips stopping the frame, ForgetFrames has
  // nothing to release and Unhook leaves the view alone. The copies, the window and the other
  // hooks are still dealt with as usual.
  self->view->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->view = nullptr;
  self->cycleFrame = nullptr;
  self->loopFrame = self->flickerFrame = nullptr;
  self->blendFrame = nullptr;
  self->swipeFrame = nullptr;
  self->current = nullptr;
  self->Close(1);
}

void TYRNVisToolsPanel::ActiveObjectCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNVisToolsPanel*>(event->GetTarget())) self->CheckActiveObject();
}

// Closes the tools when the user moves to another map, another area or a layer outside the area
// being shown. Choosing a different layer in the same area keeps them open, as does an active
// object of another kind or none at all.
void TYRNVisToolsPanel::CheckActiveObject() {
  TYRNProject* project = ProjectAbove(viewWindow);
  TYRNObject* active = project ? project->GetActiveObject(nullptr) : nullptr;
  if (!active) return;
  bool other = false;
  if (auto* m = dynamic_cast<TYRNMap*>(active))
    other = m != map;
  else if (auto* a = dynamic_cast<TYRNMapArea*>(active))
    other = a != activeArea;
  else if (auto* l = dynamic_cast<TYRNMapLayer*>(active))
    other = l->GetParent() != activeArea;
  // Closes without haste, since this runs from an event of the viewer window.
  if (other) Close(0);
}

// Looked up once and then kept, so the tools stay with the area they were opened on even if the
// project's active area changes. While none is found, each call looks again.
TYRNMapArea* TYRNVisToolsPanel::GetActiveArea() {
  if (!activeArea) {
    TYRNProject* project = ProjectAbove(viewWindow);
    activeArea = project ? dynamic_cast<TYRNMapArea*>(project->GetActiveObject("MapActiveArea")) : nullptr;
  }
  return activeArea;
}

// Asked afresh on every call, unlike the area, so Cycle takes the layer that is active when its
// copy is built.
TYRNObject* TYRNVisToolsPanel::GetActiveLayer() const {
  TYRNProject* project = ProjectAbove(viewWindow);
  return project ? project->GetActiveObject("MapActiveLayer") : nullptr;
}

// ---- the copies ----

XOMArray* TYRNVisToolsPanel::GetModeMaps(int mode) {
  // The copies are built on the first visit to a tab and reused afterwards. A list that stayed
  // empty is tried again on the next visit.
  if (mode < 0 || mode >= kModes) return nullptr;
  XOMArray* list = copies[mode];
  if (list->GetCount() > 0) return list;
  int count = kCopies[mode];
  if (mode == kLoop) {
    TYRNMapArea* area = GetActiveArea();
    // Loop shows each visible layer on top once, so an area with four visible layers gets four
    // copies.
    count = area ? area->CountVisibleLayers() : 0;
  }
  // Trimming needs the active area; without one there is nothing to show.
  if (!GetActiveArea()) count = 0;
  if (count > 0) BuildModeMaps(count, list, mode);
  return list;
}

// Clones the whole map, then cuts every clone down. The steps build on each other: KeepActiveArea
// leaves the one area, ArrangeLayers orders the layers in it, and AttachModeMaps hands the
// finished maps to the frame.
void TYRNVisToolsPanel::BuildModeMaps(int count, XOMArray* list, int mode) {
  if (!map) return;
  TKVApp* app = GetTKVApp();
  if (app) app->SetCursor(1, 0);
  for (int i = 0; i < count; ++i) {
    TYRNMap* copy = map->Clone();
    // A clone that fails is skipped, so the list can end up shorter than asked; the later steps go
    // by the list's own count.
    if (!copy) continue;
    copy->SetDescription("Map");
    // Without a parent the copy is no part of the project. The panel alone holds it and destroys
    // it in EmptyCopies.
    copy->ChangeParent(nullptr);
    list->Add(copy);
  }
  KeepActiveArea(list, mode);
  ArrangeLayers(list, mode);
  AttachModeMaps(mode);
  // The clip layers return only now, because as children of the area they would have been given
  // priorities in ArrangeLayers or been removed as hidden. Clip i goes to copy i, the order in
  // which KeepActiveArea set them aside.
  for (int i = 0; i < setAside->GetCount(); ++i) {
    auto* clip = dynamic_cast<TYRNObject*>((*setAside)[i]);
    TYRNMap* copy = CopyAt(list, i);
    if (clip && copy && copy->GetCurrentArea()) clip->ChangeParent(copy->GetCurrentArea());
  }
  setAside->Empty();
  if (app) app->SetCursor(0, 0);
}

void TYRNVisToolsPanel::KeepActiveArea(XOMArray* list, int mode) {
  TYRNMapArea* active = GetActiveArea();
  // The active area's position in the shown map is used to find its counterpart in each clone,
  // whose areas come in the same order. With three areas and the second active the index is 1, and
  // areas 0 and 2 of each copy go.
  int index = -1;
  {
    std::unique_ptr<XOMArray> areas(active && active->GetMap() ? active->GetMap()->GetAreas() : nullptr);
    for (int i = 0; areas && i < areas->GetCount(); ++i)
      if ((*areas)[i] == active) index = i;
  }
  for (int c = 0; c < list->GetCount(); ++c) {
    TYRNMap* copy = CopyAt(list, c);
    // The list of areas is fetched before the loop destroys any of them, so the positions do not
    // shift while it runs.
    std::unique_ptr<XOMArray> areas(copy ? copy->GetAreas() : nullptr);
    for (int i = 0; areas && i < areas->GetCount(); ++i) {
      auto* area = dynamic_cast<TYRNMapArea*>((*areas)[i]);
      if (!area) continue;
      if (i != index) {
        area->DestroyNow();
        continue;
      }
      // A clip bitmap in use is taken out of its area and kept until BuildModeMaps puts it back.
      if (area->IsClippingEnable() && area->GetClipBitmapLayer()) {
        TYRNMapLayer* clip = area->GetClipBitmapLayer();
        clip->ChangeParent(nullptr);
        setAside->Add(clip);
      }
    }
  }
  // The rest is for Cycle, whose copy is reduced to a single RGB layer.
  if (mode != kCycle) return;
  TYRNMap* first = CopyAt(list, 0);
  if (!first) return;
  // The user's active layer is wanted if it is an RGB layer on display. Otherwise the copy's first
  // displayable RGB layer is taken.
  auto* candidate = dynamic_cast<TYRNMapRGBLayer*>(GetActiveLayer());
  if (candidate && !candidate->IsDisplayable()) candidate = nullptr;
  std::unique_ptr<XOMArray> wanted(candidate ? candidate->GetSourceLayers() : nullptr);
  TYRNMapRGBLayer* chosen = nullptr;
  const std::vector<TYRNMapLayer*> layers = LayersOf(first->GetCurrentArea());
  for (TYRNMapLayer* layer : layers) {
    auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
    if (!rgb) continue;
    if (!candidate) {
      if (rgb->IsDisplayable()) {
        chosen = rgb;
        break;
      }
      continue;
    }
    std::unique_ptr<XOMArray> sources(rgb->GetSourceLayers());
    // The clone has layer objects of its own, so the counterpart of the active layer is recognised
    // by its source layers: the same sources in the same order. Two layers without sources do not
    // count as equal, because n is then 0.
    const int n = std::min(sources ? sources->GetCount() : 0, wanted ? wanted->GetCount() : 0);
    bool same = n > 0;
    for (int i = 0; i < n && same; ++i) same = (*sources)[i] == (*wanted)[i];
    if (same) {
      chosen = rgb;
      break;
    }
  }
  // If no layer was chosen, none is kept. PrepareCycle then finds no RGB layer and makes the tab
  // insensitive.
  for (TYRNMapLayer* layer : layers) {
    if (chosen && layer->GetLayerId() == chosen->GetLayerId()) {
      chosen->SetLayerColourMode(0);
      // The cycle frame takes over the enhancement kind of the layer it starts from.
      cycleFrame->SetEnhancementType(chosen->GetEnhancementKind());
      continue;
    }
    first->RemoveLayersOfSource(layer->GetLayerId());
    if (first->FindLayerById(layer->GetLayerId()) == layer) layer->DestroyNow();
  }
}

// Hidden layers go first, so that the priorities below are given to displayable layers only and
// the top two are ones the user can see.
void TYRNVisToolsPanel::ArrangeLayers(XOMArray* list, int mode) {
  for (int c = 0; c < list->GetCount(); ++c) {
    TYRNMap* copy = CopyAt(list, c);
    for (TYRNMapLayer* layer : LayersOf(copy ? copy->GetCurrentArea() : nullptr))
      if (!layer->IsDisplayable()) copy->DestroyLayer(layer);
  }
  // Gives priorities 0, 1, 2 and so on in child order, so the last child is on top.
  auto number = [](TYRNMap* copy) {
    int p = 0;
    for (TYRNMapLayer* layer : LayersOf(copy ? copy->GetCurrentArea() : nullptr)) layer->SetPriority(p++, 0);
  };
  // Swaps the priorities of the last two children: 0, 1, 2 becomes 0, 2, 1, which brings the
  // middle layer to the top. It relies on number having run on the copy. With fewer than two
  // layers nothing changes.
  auto exchangeTopTwo = [](TYRNMap* copy) {
    const std::vector<TYRNMapLayer*> layers = LayersOf(copy ? copy->GetCurrentArea() : nullptr);
    if (layers.size() < 2) return;
    TYRNMapLayer* below = layers[layers.size() - 2];
    TYRNMapLayer* top = layers.back();
    const int was = below->GetPriority();
    below->SetPriority(top->GetPriority(), 1);
    top->SetPriority(was, 1);
  };
  switch (mode) {
    case kFlicker:
      for (int c = 0; c < list->GetCount(); ++c) number(CopyAt(list, c));
      // Copy 0 keeps the usual order and copy 1 has the top two exchanged, so stepping between
      // them alternates the two upper layers.
      exchangeTopTwo(CopyAt(list, 1));
      break;
    case kSwipe:
    case kBlend:
      for (int c = 0; c < list->GetCount(); ++c) number(CopyAt(list, c));
      // Here copy 0 is the exchanged one, the reverse of Flicker: the first map has the second
      // layer on top and the second map the usual top layer.
      exchangeTopTwo(CopyAt(list, 0));
      break;
    case kLoop: {
      TYRNMapArea* area = GetActiveArea();
      // Copy c starts numbering at c and wraps at n. With three layers the copies get 0 1 2, then
      // 1 2 0, then 2 0 1, so the third, the second and the first layer come to the top in turn.
      const int n = area ? area->CountVisibleLayers() : 0;
      for (int c = 0; c < list->GetCount() && n > 0; ++c) {
        int p = c % n;
        for (TYRNMapLayer* layer : LayersOf(CopyAt(list, c)->GetCurrentArea())) {
          layer->SetPriority(p, 1);
          p = (p + 1) % n;
        }
      }
      break;
    }
    case kCycle:
      PrepareCycle(list);
      break;
    default:
      break;
  }
}

// Collects the files behind the three guns and sets up the Cycle tab for them. It needs the single
// RGB layer that KeepActiveArea left; without one the tab is made insensitive and the cycle frame
// is left as it was.
void TYRNVisToolsPanel::PrepareCycle(XOMArray* list) {
  TYRNMap* first = CopyAt(list, 0);
  auto* rgb = first ? dynamic_cast<TYRNMapRGBLayer*>(first->GetCurrentLayer("TYRNMapRGBLayer")) : nullptr;
  if (!rgb) {
    if (cycleContent) cycleContent->SetSensitive(0);
    return;
  }
  FMFileManager* files = GetProjectFileManager();
  std::vector<FMGDBFile*> entries;
  FMGDBFile* gunFiles[3] = {nullptr, nullptr, nullptr};
  for (int gun = 0; gun < 3; ++gun) {
    TYRNLayer* channel = GunChannel(rgb, gun);
    FMGDBFile* entry = channel && files ? files->FindByHandle(channel->GetFilePointer()) : nullptr;
    gunFiles[gun] = entry;
    // A file used by several guns is entered once. Red and blue from file A and green from file B
    // give A, B, so the order follows the guns and not the project.
    if (entry && std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
  }
  cycleFrame->SetFiles(entries);
  if (cycleContent) cycleContent->SetSensitive(1);
  // The all files box, the file labels and the descriptions matter only when the guns show more
  // than one file.
  const int several = entries.size() > 1;
  if (allFiles) allFiles->SetSensitive(several);
  for (int gun = 0; gun < 3; ++gun) {
    if (fileLabels[gun]) fileLabels[gun]->SetVisible(several);
    if (several && descriptions[gun] && gunFiles[gun])
      descriptions[gun]->SetText(gunFiles[gun]->GetDescription() ? gunFiles[gun]->GetDescription() : "", 0);
  }
  TYRNLayer* red = GunChannel(rgb, 0);
  // Cycling starts at the channel the red gun shows, or at channel 1 if that gun has none.
  cycleFrame->SetCurrent(0, red ? red->GetIndex() : 1);
  // The range text is read again, because its limits may depend on the files just set.
  SendRangeChanged();
}

// Cycle works on one map whose channels change, so that map becomes the strategy's source
// directly. The other modes step through several maps, and ShowNextFrame puts the first one up.
void TYRNVisToolsPanel::AttachModeMaps(int mode) {
  XOMArray* list = copies[mode];
  if (mode == kCycle) {
    cycleFrame->SetFrames(list);
    dynamic_cast<TYRNSimpleStrategy*>(cycleFrame->GetStrategy())->SetFrameSource(CopyAt(list, 0));
    cycleFrame->UpdateLabel();
    return;
  }
  TYRNDisplayFrame* frame = GetFrame(mode);
  frame->SetFrames(list);
  frame->ShowNextFrame();
}

// Null for an unknown mode, and also for a known one after the view has gone and ViewGoneCB has
// cleared the frames.
TYRNDisplayFrame* TYRNVisToolsPanel::GetFrame(int mode) const {
  switch (mode) {
    case kFlicker:
      return flickerFrame;
    case kSwipe:
      return swipeFrame;
    case kBlend:
      return blendFrame;
    case kLoop:
      return loopFrame;
    case kCycle:
      return cycleFrame;
    default:
      return nullptr;
  }
}

// Installing the strategy does not redraw by itself, so a refresh for the whole viewport is sent
// after it. The rectangle starts at 0,0 because it is relative to the viewport.
void TYRNVisToolsPanel::ShowFrame(TYRNDisplayFrame* frame) {
  if (!frame || !view) return;
  view->SetDrawingStrategy(frame->GetStrategy());
  const XOMRect viewport = view->GetViewport();
  auto* event = new JPartialViewRefreshEvent(this);
  event->rect = XOMRect(0, 0, viewport.width, viewport.height);
  view->SendEvent(event);
}

// Turns the channel combination on show into a lasting layer and closes the tools. It acts only on
// the Cycle tab and while the viewer belongs to a project.
void TYRNVisToolsPanel::ApplyCycle() {
  if (SelectedMode() != kCycle || !ProjectAbove(viewWindow)) return;
  TYRNMap* copy = CopyAt(copies[kCycle], 0);
  if (!copy) return;
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(copy->GetCurrentLayer("TYRNMapRGBLayer"));
  TYRNLayer* channels[3] = {GunChannel(layer, 0), GunChannel(layer, 1), GunChannel(layer, 2)};
  // A combination with an empty gun cannot be made into a layer, so the tools close without adding
  // one.
  if (!layer || !channels[0] || !channels[1] || !channels[2]) {
    Close(0);
    return;
  }
  FILE* redFile = channels[0]->GetFilePointer();
  FMFileManager* files = GetProjectFileManager();
  FMGDBFile* entry = files ? files->FindByHandle(redFile) : nullptr;
  const char* about = entry && entry->GetDescription() ? entry->GetDescription() : "";
  // The description lists the channels in red, green, blue order and then the file's description,
  // for example "4,3,2 Scene".
  const HeapText text(
      HSPrintf("%d,%d,%d %s", channels[0]->GetIndex(), channels[1]->GetIndex(), channels[2]->GetIndex(), about));
  // With an active area, a new layer is made for it in the shown map and the copy is left to be
  // destroyed by Close.
  if (TYRNMapArea* area = GetActiveArea()) {
    TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(ProjectAbove(viewWindow));
    if (TYRNMapLayer* made = factory ? factory->CreateRGBLayer(redFile, channels[0]->GetIndex(),
                                                               channels[1]->GetIndex(), channels[2]->GetIndex())
                                     : nullptr) {
      made->SetDescription(text.get());
      map->AddLayer(made, area, 1, -1, 0);
    }
  } else {
    layer->SetDescription(text.get());
    // Without an area the copy itself joins the project. The list is emptied afterwards so that
    // Close does not destroy the map that was just handed over.
    copy->ChangeParent(ProjectAbove(viewWindow));
    copy->MarkModified(1);
    copies[kCycle]->Empty();
  }
  Close(0);
}

// ---- the window ----

void TYRNVisToolsPanel::BuildWindow(WUXParent*) {
  TKVApp* app = GetTKVApp();
  // The application's display is preferred. With no display at all the window and the tabs stay
  // null, SelectedMode returns -1 and no mode is started.
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "VisToolsW", wuxTitle, "@VisTools-Title:Visualization tools", wuxEnd);
  // The window's close box carries the Close button's tag and so takes the same path.
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvImmediate, this, Tag(kClose));
  tabs = new YXTTabControl(window, "VisToolsTC", wuxEnd);
  BuildFlickerTab();
  BuildSwipeTab();
  BuildBlendTab();
  BuildLoopTab();
  BuildCycleTab();
  // Connected after the tabs are built, so that events raised while they are added do not start a
  // mode; the constructor makes the first SwitchMode call itself.
  tabs->AddCallback(YXTTabSelectEvent::Code, TabCB, EvLow, this, nullptr);
  const struct {
    const char* name;
    const char* text;
    int tag;
  } kButtons[] = {{"CloseB", "@@Close", kClose},
                  {"ApplyCloseB", "@ApplyAndClose:Apply and Close", kApply},
                  {"HelpB", "@@Help", kHelp}};
  for (const auto& b : kButtons) {
    WUXElement* made = window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code),
                                               wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                                               Tag(b.tag), wuxEnd);
    // Kept because SwitchMode turns it on and off; it starts insensitive and is offered on the
    // Cycle tab alone.
    if (b.tag == kApply) applyButton = dynamic_cast<WUXButton*>(made);
  }
  if (applyButton) applyButton->SetSensitive(0);
}

// The speed, the Stop / Play / Next buttons and the top-layer label of a
// tab that steps through its frames.
TYRNVisToolsPanel::StepRow TYRNVisToolsPanel::StepControls(WUXArea* tab, TYRNDisplayFrame* frame, const char* stopHint,
                                                           const char* startHint, const char* stepHint) {
  // Creates the widgets and ties them to the frame; the caller lays them out, since Flicker, Loop
  // and Cycle place the row among different neighbours.
  StepRow row;
  row.speed = new TYRNWUXSpeedFrame(tab, "SpeedA", frame);
  row.control = new TYRNWUXControlFrame(tab, "ControlA", frame, 1, stopHint, startHint, stepHint, tabs);
  row.label = new WUXFrameLabel(tab, "LabelA", frame);
  row.label->BecomeFrameLabel();
  return row;
}

void TYRNVisToolsPanel::BuildFlickerTab() {
  auto* tab = new WUXArea(tabs, "FlickerA", wuxText, NLSLookup("@@Flicker"), wuxEnd);
  const StepRow row =
      StepControls(tab, flickerFrame, "@Action-StopHintFlick:Stop Automatic Flicker",
                   "@Action-StartHintFlick:Start Automatic Flicker", "@Action-StepHintFlick:Manual Flicker");
  WUXArrangeGrid(WUXOVertical, 3, 0, 0, wuxElement, row.speed, wuxElement, row.control, wuxElement, row.label, wuxEnd);
  // Comes after StepControls, which creates the label that this fills. The Loop and Cycle tabs do
  // the same at their end.
  flickerFrame->UpdateLabel();
}

// The position slider and the auto mode box that Swipe and Blend share,
// below what the tab shows above them (or nothing); they start at 50.
void TYRNVisToolsPanel::BuildSlideControls(WUXArea* tab, TYRNDisplayFrame* frame, WUXElement* above,
                                           const char* stopHint, const char* startHint, int step) {
  auto* position = new TYRNWUXPositionFrame(tab, "PositionA", frame);
  auto* automatic = new WUXArea(tab, "AutoModeA", wuxFrame, 1, wuxTitle, "@AutoMode:Auto Mode", wuxEnd);
  auto* speed = new TYRNWUXSpeedFrame(automatic, "SpeedA", frame);
  auto* control = new TYRNWUXControlFrame(automatic, "ControlA", frame, 0, stopHint, startHint, nullptr, tabs);
  auto* stepSize = new TYRNWUXStepSize(automatic, "StepA", frame);
  WUXArrangeGrid(WUXOVertical, 3, 0, 0, wuxElement, speed, wuxElement, control, wuxElement, stepSize, wuxEnd);
  if (above)
    WUXArrangeGrid(WUXOVertical, 3, 0, 0, wuxElement, above, wuxElement, position, wuxElement, automatic, wuxEnd);
  else
    WUXArrangeGrid(WUXOVertical, 2, 0, 0, wuxElement, position, wuxElement, automatic, wuxEnd);
  // The slider is made the frame's position widget before the starting position is set, so that
  // the frame follows it from the outset.
  position->BecomePositionWidget();
  position->SetPosition(50);
  // The distance moved per step in auto mode: Swipe passes 1 and Blend 5, so Blend moves in
  // coarser steps.
  stepSize->SetStep(step);
}

// The two buttons of an "OrientationRM" side by side in a "RadioButtonA".
// Only a change of choice flips the frame: choosing the chosen button
// again leaves it.
WUXArea* TYRNVisToolsPanel::TwoChoices(WUXArea* tab, const char* firstName, const char* firstText,
                                       const char* secondName, const char* secondText, int selected, int tag) {
  auto* radios = new WUXArea(tab, "RadioButtonA", wuxEnd);
  auto* group = new WUXRadioManager(radios, "OrientationRM", wuxEnd);
  WUXRadioButton* first = Radio(radios, group, firstName, firstText);
  WUXRadioButton* second = Radio(radios, group, secondName, secondText);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, first, wuxElement, second, wuxEnd);
  // The starting choice is set before the callback is connected. The handler toggles, so an event
  // from this call would turn the frame away from the button shown.
  group->SetSelection(selected, 0, 0);
  group->AddCallback(WUXValueChangedEvent::Code, CycleCB, EvImmediate, this, Tag(tag));
  return radios;
}

void TYRNVisToolsPanel::BuildSwipeTab() {
  auto* tab = new WUXArea(tabs, "SwipeA", wuxText, NLSLookup("@@Swipe"), wuxEnd);
  // Starts with Vertical. Because a change flips the orientation instead of setting it, the button
  // chosen here has to agree with the orientation the swipe frame starts with.
  WUXArea* radios = TwoChoices(tab, "HorizontalRB", "@@Horizontal", "VerticalRB", "@@Vertical", 1, kSwipeOrientation);
  BuildSlideControls(tab, swipeFrame, radios, "@Action-StopHintSwipe:Stop Automatic Swipe",
                     "@Action-StartHintSwipe:Start Automatic Swipe", 1);
}

void TYRNVisToolsPanel::BuildBlendTab() {
  auto* tab = new WUXArea(tabs, "BlendA", wuxText, NLSLookup("@@Blend"), wuxEnd);
  // Blend has no choice to show above the slider, so null is passed and the layout has two rows.
  BuildSlideControls(tab, blendFrame, nullptr, "@Action-StopHintBlend:Stop Automatic Blend",
                     "@Action-StartHintBlend:Start Automatic Blend", 5);
}

void TYRNVisToolsPanel::BuildLoopTab() {
  auto* tab = new WUXArea(tabs, "LoopA", wuxText, NLSLookup("@@Loop"), wuxEnd);
  // Starts with Forward, which has to agree with the loop frame's starting direction for the same
  // reason as in Swipe: the handler flips it.
  WUXArea* radios = TwoChoices(tab, "ForwardRB", "@@Forward", "BackwardRB", "@@Backward", 0, kLoopDirection);
  auto* continuous = new WUXCheckBox(tab, "ContinuousLoopRB", wuxText, "@ContinuousLoop:Continuous Loop", wuxEnd);
  // Pressed before the callback is connected, so this does not toggle the frame. The handler flips
  // the continuous flag, so the frame has to start out continuous as well.
  continuous->SetPressed(1, 0);
  continuous->AddCallback(WUXSelectEvent::Code, CycleCB, EvImmediate, this, Tag(kLoopContinuous));
  const StepRow row =
      StepControls(tab, loopFrame, "@Action-StopHintLoop:Stop Automatic Loop",
                   "@Action-StartHintLoop:Start Automatic Loop", "@Action-StepHintLoop:Step to next in Loop");
  WUXArrangeGrid(WUXOVertical, 5, 0, 0, wuxElement, radios, wuxElement, continuous, wuxElement, row.speed, wuxElement,
                 row.control, wuxElement, row.label, wuxEnd);
  loopFrame->UpdateLabel();
}

void TYRNVisToolsPanel::BuildCycleTab() {
  auto* tab = new WUXArea(tabs, "CycleA", wuxText, NLSLookup("@@Cycle"), wuxEnd);
  // The whole tab is kept so that PrepareCycle and UpdateWavelengthChoice can grey it when there
  // is nothing to cycle. SwitchMode also reads its state for the Apply button.
  cycleContent = tab;
  auto* gunTitle = new WUXLabel(tab, "ColorGunL", wuxText, "@ColorChannel:Color Channel:", wuxEnd);
  auto* colours = new WUXArea(tab, "ColorRadioButtonA", wuxEnd);
  auto* guns = new WUXRadioManager(colours, "ColorGunRM", wuxEnd);
  const char* const kGunNames[][4] = {{"RedRB", "@@Red", "RedL", "RedDescriptionL"},
                                      {"GreenRB", "@@Green", "GreenL", "GreenDescriptionL"},
                                      {"BlueRB", "@@Blue", "BlueL", "BlueDescriptionL"}};
  // Three cells per gun, in the order button, file label, description: green fills cells 3, 4 and
  // 5. The grid below lays them out as one row per gun.
  WUXElement* cells[9] = {};
  for (int gun = 0; gun < 3; ++gun) {
    cells[gun * 3] = Radio(colours, guns, kGunNames[gun][0], kGunNames[gun][1]);
    fileLabels[gun] = new WUXLabel(colours, kGunNames[gun][2], wuxText, "@FileL_:File: ", wuxEnd);
    descriptions[gun] =
        new WUXLabel(colours, kGunNames[gun][3], wuxText, "                                        ", wuxEnd);
    cells[gun * 3 + 1] = fileLabels[gun];
    cells[gun * 3 + 2] = descriptions[gun];
  }
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxElement, cells[8], wuxEnd);
  guns->SetSelection(0, 0, 0);
  guns->AddCallback(WUXValueChangedEvent::Code, CycleCB, EvImmediate, this, Tag(kGun));
  allFiles = new WUXCheckBox(tab, "CycleAllFilesRB", wuxText, "@CycleAllFiles:Cycle Through All Files", wuxEnd);
  allFiles->AddCallback(WUXSelectEvent::Code, CycleCB, EvImmediate, this, Tag(kAllFiles));
  auto* radios = new WUXArea(tab, "RadioButtonA", wuxEnd);
  auto* kinds = new WUXRadioManager(radios, "RangeSectionRM", wuxEnd);
  WUXRadioButton* byChannel = Radio(radios, kinds, "RangeRB", NLSLookup("@@Channel"));
  waveChoice = Radio(radios, kinds, "waveRB", NLSLookup("@@Wavelength"));
  auto* rangeTitle = new WUXLabel(radios, "DisplayRangeL", wuxText, "@DisplayRange:Display Range(s):", wuxEnd);
  rangeField = new WUXTextField(radios, "DisplayRangeTF", wuxWidthInChars, 20, wuxEnd);
  auto* directions = new WUXRadioManager(radios, "OrientationRM", wuxEnd);
  WUXRadioButton* forward = Radio(radios, directions, "ForwardRB", "@@Forward");
  WUXRadioButton* backward = Radio(radios, directions, "BackwardRB", "@@Backward");
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, byChannel, wuxElement, waveChoice, wuxElement, rangeTitle,
                 wuxElement, rangeField, wuxElement, forward, wuxElement, backward, wuxEnd);
  kinds->SetSelection(0, 0, 0);
  directions->SetSelection(0, 0, 0);
  kinds->AddCallback(WUXValueChangedEvent::Code, CycleCB, EvImmediate, this, Tag(kRangeKind));
  // The direction handler sets the direction from the selection instead of flipping it, so
  // choosing the chosen button again does no harm.
  directions->AddCallback(WUXSelectEvent::Code, CycleCB, EvImmediate, this, Tag(kCycleDirection));
  // Besides the user's typing, this receives the events that SendRangeChanged sends, so both reach
  // ReadRanges by one path.
  rangeField->AddCallback(WUXValueChangedEvent::Code, CycleCB, EvImmediate, this, Tag(kRanges));
  const StepRow row =
      StepControls(tab, cycleFrame, "@Action-StopHintCycle:Stop Automatic Cycle",
                   "@Action-StartHintCycle:Start Automatic Cycle", "@Action-StepHintCycle:Step to next in Cycle");
  WUXArrangeGrid(WUXOVertical, 7, 0, 0, wuxElement, gunTitle, wuxElement, colours, wuxElement, allFiles, wuxElement,
                 radios, wuxElement, row.speed, wuxElement, row.control, wuxElement, row.label, wuxEnd);
  cycleFrame->UpdateLabel();
}

// ---- what the tabs do ----

int TYRNVisToolsPanel::SelectedMode() const {
  // The mode is found by the tab's shown text, compared without regard to case against the
  // looked-up names, and not by the tab's position. No tab, no text or no match gives -1.
  WUXElement* tab = tabs ? tabs->GetSelectedTabElement() : nullptr;
  const char* text = tab ? tab->GetText() : nullptr;
  for (int mode = 0; text && mode < kModes; ++mode)
    if (!strcasecmp(text, NLSLookup(kModesInfo[mode].tabText))) return mode;
  return -1;
}

// Runs once at the start and then at each tab change. The earlier frame stops first, and its
// copies stay for the next visit.
void TYRNVisToolsPanel::SwitchMode() {
  if (current) current->Stop();
  UpdateTabSensitivity();
  // Off for every mode; the Cycle branch below may turn it on again.
  if (applyButton) applyButton->SetSensitive(0);
  const int mode = SelectedMode();
  if (mode < 0) return;
  current = GetFrame(mode);
  // The copies must be ready before ShowFrame, which makes the view draw from them. PrepareCycle
  // may also change the tab's sensitivity here, which is why Apply is settled afterwards.
  GetModeMaps(mode);
  if (mode == kCycle) {
    const int at = tabs->GetTabElementIndex("CycleA");
    WUXElement* tab = tabs->GetTabElement(at);
    if (applyButton && tab) applyButton->SetSensitive(tab->IsSensitive());
    UpdateWavelengthChoice();
  }
  ShowFrame(current);
}

// Returns the number of tabs that can be used. Without update rules, a project or tabs it returns
// 0 and changes nothing.
int TYRNVisToolsPanel::UpdateTabSensitivity() {
  auto* owner = dynamic_cast<TYRNViewWindow*>(viewWindow);
  TYRNUpdateItem* rules = owner ? owner->GetUpdateItem() : nullptr;
  if (!rules || !ProjectAbove(viewWindow) || !tabs) return 0;
  const int twoLayers = rules->EvaluateCondition("TreeAreaSelectedAndTwoOrMoreLayers");
  const int rgb = rules->EvaluateCondition("TreeAreaSelectedAndHasRGBLayer");
  TYRNMapArea* area = GetActiveArea();
  int sensitive = 0;
  for (int i = 0; i < tabs->GetNumTabs(); ++i) {
    WUXElement* tab = tabs->GetTabElement(i);
    const char* text = tab ? tab->GetText() : nullptr;
    int mode = -1;
    for (int m = 0; text && m < kModes; ++m)
      if (!strcasecmp(text, NLSLookup(kModesInfo[m].tabText))) mode = m;
    // Stays -1 for a tab that matches no mode, and such a tab keeps its state.
    int on = -1;
    if (mode == kFlicker || mode == kSwipe || mode == kBlend) on = twoLayers;
    // Loop needs at least three layers: with two it would show the same pair of pictures as
    // Flicker.
    if (mode == kLoop) on = twoLayers && area && area->GetLayerCount() > 2;
    if (mode == kCycle) on = rgb;
    if (on >= 0) tabs->SetTabSensitive(on ? 1 : 0, i);
    sensitive += tab && tab->IsSensitive() ? 1 : 0;
  }
  return sensitive;
}

// Wavelength ranges can be chosen only when the file behind the current gun has centre
// wavelengths; channel 1 stands for the whole file in this test.
void TYRNVisToolsPanel::UpdateWavelengthChoice() {
  if (SelectedMode() != kCycle) return;
  TYRNMap* first = CopyAt(copies[kCycle], 0);
  TYRNObject* layer = first ? first->GetCurrentLayer("TYRNMapLayer") : nullptr;
  if (!layer) {
    if (cycleContent) cycleContent->SetSensitive(0);
    return;
  }
  // The guns may show different files, so the answer can change with the gun. CycleCB therefore
  // asks again on each change of gun.
  TYRNLayer* channel = GunChannel(layer, cycleFrame->GetColourGun());
  FILE* file = channel ? channel->GetFilePointer() : nullptr;
  const int known =
      file && IMPWithoutFatal([&] { return GDBFetchMetaDataEntry(file, 2, 1, "ResponseProfile_Centre") != nullptr; });
  if (waveChoice) waveChoice->SetSensitive(known);
}

void TYRNVisToolsPanel::ToggleSwipeOrientation() {
  if (swipeFrame) swipeFrame->SetOrientation(swipeFrame->GetOrientation() == 0 ? 1 : 0);
}

// With no recognised tab the topic is null.
void TYRNVisToolsPanel::ShowHelp() {
  const int mode = SelectedMode();
  WUXHelpSetTopic(mode >= 0 ? kModesInfo[mode].help : nullptr, nullptr);
}

// Sends the field's own change event instead of calling ReadRanges, so the text is parsed again as
// if it had been typed. It is used after a change of gun, files or range kind, each of which can
// alter what the text means.
void TYRNVisToolsPanel::SendRangeChanged() {
  if (rangeField) rangeField->SendEvent(new WUXValueChangedEvent);
}

// The ranges are parsed into the cycle frame and then judged there. Invalid ones are reported and
// cleared from both the frame and the field, so the two do not disagree.
void TYRNVisToolsPanel::ReadRanges() {
  if (!cycleFrame || !rangeField) return;
  cycleFrame->ParseRanges(rangeField->GetText());
  if (cycleFrame->ValidateRanges()) return;
  if (WUXDisplay* display = window ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay())
    display->PopupDialog(3, NLSLookup("@InvalidRange:Invalid Range"),
                         NLSLookup("@VisToolsP-InvalidRangeW:Invalid display range specified!"), "Ok", 0);
  cycleFrame->ClearRanges();
  rangeField->SetText("", 0);
}

void TYRNVisToolsPanel::TabCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNVisToolsPanel*>(event->GetTarget())) self->SwitchMode();
}

// The close box, Close, Apply and Help all arrive here; Help has no case of its own and takes the
// default.
void TYRNVisToolsPanel::ButtonCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNVisToolsPanel*>(event->GetTarget());
  if (!self) return;
  switch (TagOf(event)) {
    case kClose:
      self->Close(0);
      break;
    case kApply:
      self->ApplyCycle();
      break;
    default:
      self->ShowHelp();
      break;
  }
}

void TYRNVisToolsPanel::CycleCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNVisToolsPanel*>(event->GetTarget());
  if (!self) return;
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  // The selection of the control that fired, or 0 when the source is not an element. The gun, the
  // range kind and the direction use it; the toggling cases ignore it.
  const int selection = source ? source->GetSelection() : 0;
  TYRNCycleFrames* cycle = self->cycleFrame;
  switch (TagOf(event)) {
    case kSwipeOrientation:
      self->ToggleSwipeOrientation();
      break;
    case kLoopDirection:
      if (self->loopFrame) self->loopFrame->SetForward(!self->loopFrame->IsForward());
      break;
    case kLoopContinuous:
      if (self->loopFrame) self->loopFrame->SetContinuous(!self->loopFrame->IsContinuous());
      break;
    case kGun:
      // Any selection other than 1 or 2 means red.
      if (cycle) cycle->SetColourGun(selection == 1 ? 1 : selection == 2 ? 2 : 0);
      // The wavelength choice is updated for the new gun's file before the ranges are read again.
      self->UpdateWavelengthChoice();
      self->SendRangeChanged();
      break;
    case kAllFiles:
      if (cycle && self->allFiles) cycle->SetAcrossFiles(self->allFiles->GetPressed());
      self->SendRangeChanged();
      break;
    case kRangeKind:
      // Wavelength mode unticks the all files box and greys it. Back in channel mode the box is
      // offered again only if there is more than one file.
      if (selection == 1) {
        self->allFiles->SetSensitive(0);
        self->allFiles->SetPressed(0, 0);
        if (cycle) cycle->SetRangeMode(1);
      } else {
        self->allFiles->SetSensitive(cycle && cycle->GetFileCount() > 1);
        if (cycle) cycle->SetRangeMode(0);
      }
      // Sent after the range mode is set, since the same text means channel numbers in one mode
      // and wavelengths in the other.
      self->SendRangeChanged();
      break;
    case kCycleDirection:
      if (cycle) cycle->SetForward(selection == 0);
      break;
    case kRanges:
      self->ReadRanges();
      break;
    default:
      break;
  }
}

// The pointer is not kept: the panel enters itself in the list of open panels and ends itself
// through Close. An object that is not a view opens nothing.
void TYRNOpenVisualizationTools(TYRNObject* view, WUXParent* parent) {
  if (auto* shown = dynamic_cast<TYRNWUXView*>(view)) new TYRNVisToolsPanel(parent, shown);
}
