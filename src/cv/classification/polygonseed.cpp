// The seed panel's window and handlers, its binding to the active layer
// and the criteria that give its input layers, the region growing run at
// each click, and the viewer's opener of the panel.
#include "cv/classification/polygonseed.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/classification/pedseed.h"
#include "cv/classification/seedchooser.h"
#include "cv/classification/session.h"
#include "cv/classification/trainp.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/pixelburn.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Runs raster seeding: it binds an output layer, gathers input layers by the chosen criterion, and
// at a click finds the connected pixels similar to the seed and writes the edit value into them.
// Refresh binds the active layer and fills the criteria menu, and CriteriaCB has ApplyCriteria
// fill the inputs. A click then goes through PrepareSeed, which sets the seed, window and bands
// that the matching, marking and writing steps share, so it must succeed before they run.
// OpenPolygonSeeding finds or makes the panel of a map and attaches it to the viewer's seed mode.
constexpr char kClassificationInput[] = "Classification Input";
constexpr char kChooseLayer[] = "Choose Layer";
// Layer types passed to GetLayerRef along with a layer number; ApplyCriteria takes the bitmap one
// for chooser lines that contain "[Bit]".
constexpr int kImageChannel = 2;
constexpr int kBitmapSegment = 101;
// Indexed by the position picked in the factor menu, so the order must follow that menu's text:
// position 3 is 64X and gives 64.
const int kFactors[] = {1, 4, 16, 64, 128, 256, 1024, 2048};

// The handlers are static and registered with the panel as user data; this gets the panel back.
PolygonSeedPanel* PanelOf(XOMEvent* event) { return static_cast<PolygonSeedPanel*>(event->GetUserData()); }

TYRNMap* ActiveMap() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
}

TYRNProject* ActiveProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

// A null layer, a missing port or an object of another class all end in null, which SetOutput
// takes as no output.
TYRNRasterLayer* PortLayer(TYRNObject* mapLayer, const char* port) {
  auto* layer = dynamic_cast<TYRNMapLayer*>(mapLayer);
  TYRNMapLayerPort* found = layer ? layer->FindPort(port) : nullptr;
  return found ? dynamic_cast<TYRNRasterLayer*>(found->GetObject()) : nullptr;
}

// The layers behind a map layer's ports, in port order.
std::vector<TYRNRasterLayer*> SourcesOf(const TYRNMapLayer* layer) {
  std::vector<TYRNRasterLayer*> out;
  std::unique_ptr<XOMArray> all(layer ? layer->GetSourceLayers() : nullptr);
  for (int i = 0; all && i < all->GetCount(); ++i)
    if (auto* raster = dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*all)[i]))) out.push_back(raster);
  // The array is deleted on return, but the layers it lists are still in use, so it is emptied
  // first.
  if (all) all->Empty();
  return out;
}

// Looked up by name at each use and not stored, so a training panel that has gone gives null and
// not a stale pointer.
ClassChoice* TrainingPanelOf(TYRNObject* metaLayer) {
  return metaLayer ? dynamic_cast<ClassChoice*>(metaLayer->GetNamedChild("ClassChoice")) : nullptr;
}

// Falls back from the description to the name and then to an empty string, so the result is never
// null and can go straight into a label or list.
const char* DisplayName(const TYRNMapLayer* layer) {
  const char* text = layer ? layer->GetDescription() : nullptr;
  if (!text || !*text) text = layer ? layer->GetNameRef() : nullptr;
  return text ? text : "";
}

}  // namespace

PolygonSeedPanel::PolygonSeedPanel(WUXParent* parent, const char*) : TYRNObject(nullptr, "PolygonSeed") {
  mcRegisterTYRNClass("PolygonSeedPanel", "TYRNObject", nullptr);
  BuildWindow(parent);
  Refresh(0);
  if (TKVApp* app = GetTKVApp()) app->AddCallback(WObjectDestroyEvent::Code, CloseCB, EvImmediate, nullptr, this);
}

PolygonSeedPanel::~PolygonSeedPanel() {
  // The wildcard arguments take off whatever callbacks carry this panel as user data, so that none
  // reaches it after it is deleted.
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  ForgetActiveObject();
  ReleaseInputs();
  output.reset();
  DestroyStringList(criteriaKeys);
  criteriaKeys = nullptr;
  // The chooser was made with this panel and its window, so it goes before the window does.
  if (chooser) {
    chooser->DestroyNow();
    chooser = nullptr;
  }
  // The member is cleared and the callbacks are removed before Destroy; otherwise a popdown on the
  // way out could run CloseCB on a panel already half torn down.
  if (WUXWindow* former = window) {
    window = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    former->Destroy();
  }
}

void PolygonSeedPanel::BuildWindow(WUXParent* parent) {
  // Without a parent the panel has no widgets. The criteria, tolerance and factor handlers use
  // theirs unchecked, because only the built widgets can call them.
  if (!parent) return;
  window = new WUXWindow(parent, "PolySeedW", wuxTitle, "@SeedPolygon:Raster Seeding", wuxEnd);
  // The window's own row of action buttons.
  if (WUXElement* close = window->AddActionButton("CloseB", wuxText, "@@Close", wuxEnd))
    close->AddCallback(WUXSelectEvent::Code, CloseCB, EvImmediate, nullptr, this);
  if (WUXElement* help = window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd))
    help->AddCallback(WUXSelectEvent::Code, WUXHtmlHelpCB, EvImmediate, nullptr,
                      const_cast<char*>("Vezide_Rozezi|Polyseed_Panel"));
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, CloseCB, EvImmediate, nullptr, this);

  auto* inputArea = new WUXArea(window, "InputA", wuxTitle, "@InputLayer:Input Layer", wuxEnd);
  auto* selection = new WUXLabel(inputArea, "SelectionL", wuxText,
                                 "@PolySeedPanel-SelectCriteria:Selection Criteria (layer) : ", wuxEnd);
  criteriaMenu = new WUXOptionMenu(inputArea, "CriteriaOM", wuxEnd);
  criteriaMenu->AddCallback(WUXValueChangedEvent::Code, CriteriaCB, EvImmediate, nullptr, this);
  layersButton = new WUXButton(inputArea, "ChooseLayerB", wuxText, "@PolySeedPanel-Layers:Layers ...", wuxEnd);
  layersButton->AddCallback(WUXSelectEvent::Code, ChooseLayerCB, EvImmediate, nullptr, this);
  layersButton->SetSensitive(0);
  auto* selected =
      new WUXLabel(inputArea, "SelectedLayerL", wuxText, "@SChooseLayer-SelLayerL:Selected Layer(s): ", wuxEnd);
  inputSummary = new WUXLabel(inputArea, "SeedSelLayerListL", wuxText, "", wuxWidthInChars, 40, wuxEnd);
  // An empty label that fills the sixth cell, so that the grid of three columns has two full rows.
  auto* dummy = new WUXLabel(inputArea, "DummyL", wuxText, "", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, selection, wuxElement, criteriaMenu, wuxElement, layersButton,
                 wuxElement, selected, wuxElement, inputSummary, wuxElement, dummy, wuxEnd);

  auto* outputArea = new WUXArea(window, "OutputA", wuxTitle, "@OutputLayer:Output Layer", wuxEnd);
  auto* selIn = new WUXLabel(outputArea, "SelInL", wuxText, "@PolySeedPanel-SelLayer:Selected Layer : ", wuxEnd);
  outputSummary = new WUXLabel(outputArea, "SeedSelOutLayerL", wuxText, "", wuxWidthInChars, 40, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, selIn, wuxElement, outputSummary, wuxEnd);

  auto* properties = new WUXArea(window, "PropertiesA", wuxTitle, "@@Properties", wuxEnd);
  auto* toleranceLabel =
      new WUXLabel(properties, "ToleranceL", wuxText, "@PolySeedPanel-Tolerance:Input Pixel Value Tolerance: ", wuxEnd);
  toleranceField = new WUXTextField(properties, "ToleranceTF", wuxText, "10", wuxWidthInChars, 8, wuxEnd);
  toleranceField->SetMin(0.0);
  toleranceField->SetMax(50.0);
  toleranceField->AddCallback(WUXValueChangedEvent::Code, ToleranceCB, EvImmediate, nullptr, this);
  factorMenu = new WUXOptionMenu(properties, "TimesFactorOM", wuxTokenString,
                                 "@SeedOM:1X|4X|16X|64X|128X|256X|1024X|2048X", wuxEnd);
  factorMenu->AddCallback(WUXValueChangedEvent::Code, FactorCB, EvImmediate, nullptr, this);
  auto* neighbourLabel =
      new WUXLabel(properties, "NeighbourL", wuxText, "@PolySeedPanel-Neighbour:Neighborhood : ", wuxEnd);
  auto* neighbourArea = new WUXArea(properties, "NeighbourA", wuxEnd);
  connectivity = new WUXRadioManager(neighbourArea, "NeighbourRM", wuxEnd);
  connect4 = new WUXRadioButton(neighbourArea, "4ConnectRB", wuxText, "@PolySeedPanel-4Connect:4 Connect", wuxEnd);
  connect8 = new WUXRadioButton(neighbourArea, "8ConnectRB", wuxText, "@PolySeedPanel-8Connect:8 Connect", wuxEnd);
  connectivity->AddRadioButton(connect4);
  connectivity->AddRadioButton(connect8);
  // The first button, 4 Connect, is the default. Seed reads selection 1 as eight neighbours, so
  // the two buttons must be added in this order.
  connectivity->SetSelection(0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, connect4, wuxElement, connect8, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, toleranceLabel, wuxElement, toleranceField, wuxElement,
                 factorMenu, wuxElement, neighbourLabel, wuxElement, neighbourArea, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, inputArea, wuxElement, outputArea, wuxElement, properties,
                 wuxEnd);
}

// ------------------------------------------------------------ binding

std::unique_ptr<TYRNLayerMaskSet> PolygonSeedPanel::BindPixels(TYRNRasterLayer* layer) {
  // A null result stands for no layer, no tile layer or an unusable pixel type; SetOutput and
  // AddInput then leave the layer out.
  TYRNTileLayer* tiles = layer ? layer->GetTileLayerRef(-1, -1) : nullptr;
  if (!tiles) return nullptr;
  auto pixels = std::make_unique<TYRNLayerMaskSet>();
  pixels->Bind(tiles);
  // A type seeding cannot read would ask the user at every pixel: the
  // layer is refused once here instead.
  if (!pixels->IsKnownType()) {
    PopupWarning("@PolySeedPanel-UnknownType:The type of this layer cannot be used for seeding.", nullptr);
    return nullptr;
  }
  return pixels;
}

// The three output fields are set together or left empty together. The old binding is dropped
// before the new one is tried, so after a refused layer there is no output, and PrepareSeed turns
// clicks away.
void PolygonSeedPanel::SetOutput(TYRNRasterLayer* layer) {
  output.reset();
  outputLayer = nullptr;
  outputTiles = nullptr;
  std::unique_ptr<TYRNLayerMaskSet> pixels = BindPixels(layer);
  if (!pixels) return;
  outputLayer = layer;
  outputTiles = pixels->GetTileLayer();
  output = std::move(pixels);
}

// A refused layer is skipped, so a position in inputs need not equal the layer's position in its
// source. inputCount must follow the size of the vector here and in ReleaseInputs.
void PolygonSeedPanel::AddInput(TYRNRasterLayer* layer) {
  Input input;
  input.pixels = BindPixels(layer);
  if (!input.pixels) return;
  inputs.push_back(std::move(input));
  inputCount = static_cast<int>(inputs.size());
}

// Takes back the callbacks that AttachToActiveLayer added. Both pointers end up null, so a second
// call does nothing.
void PolygonSeedPanel::ForgetActiveObject() {
  if (activeObject)
    activeObject->RemoveCallback(WObjectDestroyEvent::Code, ActiveObjectGoneCB, EvImmediate, nullptr, this);
  if (watchedViewer) {
    watchedViewer->RemoveCallback(JActiveObjectChangedEvent::Code, ActiveObjectChangedCB, EvUrgent, nullptr, this);
    watchedViewer->RemoveCallback(WObjectDestroyEvent::Code, ViewerGoneCB, EvImmediate, nullptr, this);
  }
  activeObject = nullptr;
  watchedViewer = nullptr;
}

// A result of 1 means that the active layer is of an accepted kind, not that it was bound:
// SetOutput may still have refused its pixel type, and then FillCriteriaMenu leaves the menu
// empty.
int PolygonSeedPanel::AttachToActiveLayer() {
  TYRNMap* map = ActiveMap();
  if (!map) return 0;
  currentMapLayer = dynamic_cast<TYRNMapLayer*>(map->GetCurrentLayer("TYRNMapLayer"));
  if (!currentMapLayer) return 0;
  TYRNMapArea* area = currentMapLayer->GetArea();
  TYRNProject* project = ActiveProject();
  // The old watches go before new ones are added; otherwise each further call would leave another
  // set of callbacks behind.
  ForgetActiveObject();
  TYRNObject* active = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  if (active) {
    activeObject = active;
    active->AddCallback(WObjectDestroyEvent::Code, ActiveObjectGoneCB, EvImmediate, nullptr, this);
  }
  if (TYRNObject* viewer = project ? project->GetViewWindow() : nullptr) {
    watchedViewer = viewer;
    viewer->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectChangedCB, EvUrgent, nullptr, this);
    // The viewer may go first; the panel must not unhook from it then.
    viewer->AddCallback(WObjectDestroyEvent::Code, ViewerGoneCB, EvImmediate, nullptr, this);
  }
  output.reset();
  outputLayer = nullptr;
  outputTiles = nullptr;
  TYRNRasterLayer* chosen = nullptr;
  if (active && active->IsA("TYRNMapRGBLayer")) {
    auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(active);
    // An RGB layer is accepted only when it is grey, and is then written through its red port; one
    // in colour closes the panel.
    if (!rgb || !rgb->IsGreyLayer()) {
      Close();
      currentMapLayer = nullptr;
      return 0;
    }
    chosen = PortLayer(active, "RedImage");
  } else if (active && active->IsA("TYRNMapBitmapLayer")) {
    chosen = PortLayer(active, "BitmapImage");
  } else if (active && active->IsA("TYRNMapPCTLayer")) {
    chosen = PortLayer(active, "PCTImage");
    ClassChoice* training = TrainingPanelOf(classMetaLayer);
    // A negative class value means that no class is selected. The user is warned, but the layer is
    // bound all the same.
    if (training && training->GetCurrentClassValue() < 0)
      PopupWarning("@PolySeedPanel-NoActiveClass:No Selected Class for Seeding.", nullptr);
  } else {
    if (window) window->Popdown();
    currentMapLayer = nullptr;
    return 0;
  }
  SetOutput(chosen);
  if (outputSummary) outputSummary->SetText(DisplayName(currentMapLayer), 0);
  // The classification meta layer wins; the hyperspectral one is looked for only when the area has
  // no other.
  classMetaLayer = area ? area->GetNamedChild("Classification MetaLayer") : nullptr;
  if (!classMetaLayer && area) classMetaLayer = area->GetNamedChild("Hyperspectral MetaLayer");
  return 1;
}

void PolygonSeedPanel::Refresh(int rebind) {
  ClassChoice* training = TrainingPanelOf(classMetaLayer);
  // Without a forced rebind, a training panel keeps the present binding, and position 0 is
  // selected, which is the classification entry. In the other cases the active layer is bound
  // anew.
  const bool classification = !rebind && training;
  if (!classification && !AttachToActiveLayer()) return;
  FillCriteriaMenu();
  int position = 0;
  if (!classification) {
    const int count = CountStringList(criteriaKeys);
    // Starts one past the last entry, a position ApplyCriteria refuses, and stays there if the
    // menu has no ordinary layer. With the keys Classification Input, Choose Layer and one layer
    // name, the loop stops at 2.
    position = count;
    for (int i = 0; i < count; ++i)
      if (strcmp(criteriaKeys[i], kClassificationInput) && strcmp(criteriaKeys[i], kChooseLayer)) {
        position = i;
        break;
      }
  }
  if (criteriaMenu) criteriaMenu->SetSelection(position, 1, 0);
}

// The keys and the shown texts grow in step, so a menu position is also an index into
// criteriaKeys. For ordinary layers the key is the name that FindLayerByName needs, while the user
// sees the description.
void PolygonSeedPanel::FillCriteriaMenu() {
  DestroyStringList(criteriaKeys);
  criteriaKeys = nullptr;
  StringList shown = nullptr;
  TYRNMapArea* area = currentMapLayer ? currentMapLayer->GetArea() : nullptr;
  if (area && outputLayer) {
    if (classMetaLayer) {
      criteriaKeys = AddStringToList(criteriaKeys, kClassificationInput);
      shown = AddStringToList(shown, kClassificationInput);
    }
    criteriaKeys = AddStringToList(criteriaKeys, kChooseLayer);
    shown = AddStringToList(shown, kChooseLayer);
    TYRNGeoref* georef = outputLayer->GetFileGeorefRef();
    std::unique_ptr<XOMArray> children(area->GetChildrenMatching(nullptr, "TYRNMapLayer"));
    for (int i = children ? children->GetCount() - 1 : -1; i >= 0; --i) {
      auto* layer = dynamic_cast<TYRNMapLayer*>(static_cast<XOMObject*>((*children)[i]));
      if (!layer || !layer->IsA("TYRNMapRasterLayer") || !layer->IsUserVisible() || !layer->IsDisplayable()) continue;
      std::vector<TYRNRasterLayer*> sources = SourcesOf(layer);
      // Only layers with the output's georeference are offered, because PrepareSeed works out a
      // single column and row and uses them for the output and all the inputs. The first source
      // stands for the whole layer in this test.
      TYRNGeoref* theirs = sources.empty() ? nullptr : sources[0]->GetFileGeorefRef();
      if (!theirs || !georef || !theirs->IsEqual(georef)) continue;
      criteriaKeys = AddStringToList(criteriaKeys, layer->GetNameRef() ? layer->GetNameRef() : "");
      shown = AddStringToList(shown, DisplayName(layer));
    }
    if (children) children->Empty();
  }
  if (criteriaMenu) criteriaMenu->SetList(0, wuxStringList, shown, wuxEnd);
  DestroyStringList(shown);
}

// Adds to the inputs already there, so its callers run ReleaseInputs first.
void PolygonSeedPanel::ApplyCriteria() {
  TYRNMap* map = ActiveMap();
  if (!map || !criteriaMenu) return;
  const int position = criteriaMenu->GetSelection();
  if (position < 0 || position >= CountStringList(criteriaKeys)) return;
  const std::string key = criteriaKeys[position];
  if (key == kChooseLayer) {
    if (!chooser || chooser->GetAcceptedCount() == 0 || !outputLayer) return;
    TYRNFile* file = fp2TYRNFile(outputLayer->GetFilePointer());
    if (!file) return;
    std::vector<std::string> lines;
    for (int at : chooser->GetAccepted()) {
      char* line = chooser->GetLine(at);
      if (!line) continue;
      // atoi stops at the first character after the digits: a line that begins with 7 and contains
      // "[Bit]" means bitmap 7, and without that mark image channel 7.
      const int number = std::atoi(line);
      const int type = strstr(line, "[Bit]") ? kBitmapSegment : kImageChannel;
      lines.emplace_back(line);
      // The line belongs to this loop and is freed once its number and type are read and its text
      // is copied into lines.
      std::free(line);
      AddInput(dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(type, number)));
    }
    if (inputSummary) inputSummary->SetText(SeedLayerSummary(lines).c_str(), 0);
  } else if (key == kClassificationInput) {
    TYRNSession* session = TYRNSession::GetCurrent();
    if (!session) return;
    classMetaLayer = session->GetClassMetaLayer();
    ClassChoice* training = TrainingPanelOf(classMetaLayer);
    // With no class selected the inputs stay empty, and PrepareSeed then turns each click away.
    if (training && training->GetCurrentClassValue() < 0) return;
    int count = 0;
    std::unique_ptr<int[]> channels(session->GetInputChannels(&count));
    if (!channels || count <= 0) return;
    TYRNFile* file = fp2TYRNFile(session->GetFile());
    if (!file) return;
    for (int i = 0; i < count; ++i)
      AddInput(dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(kImageChannel, channels[i])));
    auto* meta = dynamic_cast<TYRNMapLayer*>(classMetaLayer);
    TYRNMapArea* area = meta ? meta->GetArea() : nullptr;
    TYRNMapLayer* slot = area ? area->FindLayerByName("RGB Slot") : nullptr;
    if (slot && slot->IsA("TYRNMapRGBLayer") && inputSummary) inputSummary->SetText(DisplayName(slot), 0);
    // Under this criterion the output is the session's training channel, in place of the active
    // layer that AttachToActiveLayer bound.
    SetOutput(dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(kImageChannel, session->GetTrainingChannel())));
    if (outputSummary) outputSummary->SetText(DisplayName(session->GetFirstMapLayer()), 0);
  } else {
    TYRNMapArea* area = currentMapLayer ? currentMapLayer->GetArea() : nullptr;
    TYRNMapLayer* layer = area ? area->FindLayerByName(key.c_str()) : nullptr;
    if (!layer) return;
    // Each source becomes an input of its own, and a pixel has to match in all of them to join the
    // region.
    for (TYRNRasterLayer* source : SourcesOf(layer)) AddInput(source);
    if (inputSummary) inputSummary->SetText(DisplayName(layer), 0);
  }
}

void PolygonSeedPanel::ReleaseInputs() {
  inputs.clear();
  inputCount = 0;
}

// Runs the selected criterion again from nothing; without the release the same layers would be
// added a second time.
void PolygonSeedPanel::ReloadInputs() {
  ReleaseInputs();
  ApplyCriteria();
}

void PolygonSeedPanel::OpenLayerChooser() {
  FILE* fp = outputLayer ? outputLayer->GetFilePointer() : nullptr;
  // The chooser is made once and then reused, so it is given the present file and filled again:
  // the output layer may have changed since it was last shown.
  if (chooser) {
    chooser->SetFile(fp);
    chooser->FillList();
  } else {
    chooser = new SeedChooseLayerPanel(this, window, fp);
  }
  chooser->Popup();
}

void PolygonSeedPanel::Close() {
  // Drops close events still queued for this panel, so that one request is not handled twice.
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, CloseCB, this);
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(WObjectDestroyEvent::Code, CloseCB, EvImmediate, nullptr, this);
  if (window) window->Popdown();
  // With no meta layer remembered, TrainingPanelOf gives null and the next Refresh binds the
  // active layer afresh.
  classMetaLayer = nullptr;
}

// ------------------------------------------------------------ handlers

void PolygonSeedPanel::CloseCB(XOMEvent* event) { PanelOf(event)->Close(); }

// Only brings the window down. The popdown event does the rest: it runs CloseCB and, if a seed
// mode watches the window, that mode's handler too.
void PolygonSeedPanel::CloseRequestCB(XOMEvent* event) {
  PolygonSeedPanel* self = PanelOf(event);
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, CloseRequestCB, self);
  if (self->window) self->window->Popdown();
}

void PolygonSeedPanel::PopupCB(XOMEvent* event) { PanelOf(event)->Refresh(0); }

void PolygonSeedPanel::CriteriaCB(XOMEvent* event) {
  PolygonSeedPanel* self = PanelOf(event);
  // The former criterion's inputs go first, so they are gone even when the new one yields none.
  self->ReleaseInputs();
  const int position = self->criteriaMenu->GetSelection();
  const bool choose = position >= 0 && position < CountStringList(self->criteriaKeys) &&
                      !strcmp(self->criteriaKeys[position], kChooseLayer);
  if (choose) {
    self->OpenLayerChooser();
  } else if (self->chooser) {
    self->chooser->Popdown();
  }
  self->layersButton->SetSensitive(choose ? 1 : 0);
  // Runs with the chooser just opened as well; the lines accepted in it earlier, if any, become
  // inputs again at once.
  self->ApplyCriteria();
}

void PolygonSeedPanel::ToleranceCB(XOMEvent* event) {
  PolygonSeedPanel* self = PanelOf(event);
  const char* text = self->toleranceField->GetText();
  // Only whole numbers count: "12.7" gives 12, and text without leading digits gives 0. A negative
  // value is raised to 0 and the field is rewritten to show it.
  long value = std::strtol(text ? text : "", nullptr, 10);
  if (value < 0) {
    value = 0;
    self->toleranceField->SetText("0", 0);
  }
  self->tolerance = static_cast<double>(value);
}

void PolygonSeedPanel::FactorCB(XOMEvent* event) {
  PolygonSeedPanel* self = PanelOf(event);
  const int item = self->factorMenu->GetSelection();
  // A selection outside the table leaves the former factor in force.
  if (item >= 0 && item < static_cast<int>(sizeof kFactors / sizeof kFactors[0])) self->factor = kFactors[item];
}

void PolygonSeedPanel::ChooseLayerCB(XOMEvent* event) { PanelOf(event)->OpenLayerChooser(); }

void PolygonSeedPanel::ActiveObjectChangedCB(XOMEvent* event) {
  PolygonSeedPanel* self = PanelOf(event);
  self->ForgetActiveObject();
  self->ClearMarks();
  // The argument 1 forces the new active layer to be bound even while a training panel is open.
  self->Refresh(1);
}

void PolygonSeedPanel::ViewerGoneCB(XOMEvent* event) { PanelOf(event)->watchedViewer = nullptr; }

void PolygonSeedPanel::ActiveObjectGoneCB(XOMEvent* event) {
  PolygonSeedPanel* self = PanelOf(event);
  self->ForgetActiveObject();
  // The whole binding goes with the layer, inputs included, before the panel closes. A later click
  // stops in Seed at the null currentMapLayer.
  self->ReleaseInputs();
  self->output.reset();
  self->outputLayer = nullptr;
  self->outputTiles = nullptr;
  self->currentMapLayer = nullptr;
  self->Close();
}

// ------------------------------------------------------------ growing

void PolygonSeedPanel::GrowSeedAt(double viewX, double viewY) {
  Seed(static_cast<int>(viewX), static_cast<int>(viewY));
}

void PolygonSeedPanel::Seed(int viewColumn, int viewRow) {
  // The view position is only recorded. The seed pixel comes from the cursor's geographic
  // position, which PrepareSeed turns into a column and row of the output file.
  clickColumn = viewColumn;
  clickRow = viewRow;
  TYRNMap* map = ActiveMap();
  if (!map || !map->GetCurrentLayer("TYRNMapLayer") || !currentMapLayer) return;
  if (!PrepareSeed()) return;
  const bool eight = connectivity && connectivity->GetSelection() == 1;
  // Asked for before the region is grown, so that a refused edit value ends the click with no
  // pixel or mark changed.
  if (!FetchEditValue()) return;
  // The seed has to pass its own test; it fails when an input holds a value that is not a number
  // there, or when it lies outside the output layer.
  if (!Matches(seedColumn, seedRow)) return;
  TKVApp* app = GetTKVApp();
  // No return lies between this call and the one at the end that sets the cursor back; a new early
  // exit would have to do that itself.
  if (app) app->SetCursor(1, 0);
  // A fresh run reaches every pixel of its region, also those an earlier
  // run (undone since) reached.
  ClearMarks();
  int minX = seedColumn, maxX = seedColumn, minY = seedRow, maxY = seedRow;
  // The region is found before anything is written, so that the undo
  // state covers exactly the pixels the run can change. Reading the
  // inputs before writing changes nothing: a pixel is tested only while
  // it is unmarked, and only marked pixels are written.
  PushPixel(seedColumn, seedRow);
  int x = 0, y = 0;
  int64_t reached = 0;
  while (PopPixel(&x, &y)) {
    // Several neighbours can push the same pixel before it is popped, so the mark is tested again
    // here; otherwise the pixel would be expanded and counted more than once.
    if (IsMarked(x, y) || !Matches(x, y)) continue;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
    Mark(x, y);
    ++reached;
    // The four edge neighbours come first and the diagonals last, so taking the first four or all
    // eight gives the chosen connectivity. The order of the two halves must stay.
    const int steps[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (int k = 0; k < (eight ? 8 : 4); ++k) {
      const int nx = x + steps[k][0], ny = y + steps[k][1];
      if (!IsMarked(nx, ny) && Matches(nx, ny)) PushPixel(nx, ny);
    }
  }
  // The undo step is opened first, then the region is recorded, and only then are pixels written:
  // once WriteOutput has run, the old values are gone.
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) {
    manager->StartNewUndoStep(NLSLookup("@CommitRaster:Commit Raster"), nullptr);
    currentMapLayer->UndoMark();
  }
  // Both ends of the box belong to it, hence the + 1: columns 10 to 14 and rows 7 to 9 give a
  // region 5 wide and 3 high.
  SaveUndoRegion(minX, minY, maxX - minX + 1, maxY - minY + 1);
  int64_t written = 0;
  // The box may also hold pixels outside the region, so each one is checked against its mark
  // before it is written.
  for (int j = minY; j <= maxY; ++j)
    for (int i = minX; i <= maxX; ++i)
      if (IsMarked(i, j)) written += WriteOutput(i, j);
  // The tiles are flagged and the map is told of a change only if a pixel was written.
  if (written > 0 && reached > 0) {
    XOMRect rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
    if (outputTiles) outputTiles->SetModified(1, &rect);
    if (TYRNMap* active = ActiveMap()) active->SendEvent(new JMapChangedEvent(active));
  }
  if (app) app->SetCursor(0, 0);
}

// Every check comes before the first assignment, so a result of 0 leaves the seed, window, marks
// and bands of the run before untouched.
int PolygonSeedPanel::PrepareSeed() {
  if (inputs.empty() || !outputLayer || !output) return 0;
  TKVApp* app = GetTKVApp();
  double gx = 0, gy = 0;
  TYRNMapArea* area = currentMapLayer ? currentMapLayer->GetArea() : nullptr;
  if (!app || !app->GetCursorGeoPosition(&gx, &gy, area, nullptr)) return 0;
  TYRNGeoref* fileGeoref = outputLayer->GetFileGeorefRef();
  if (!fileGeoref) return 0;
  double px = gx, py = gy;
  // The cursor position is asked for in terms of the map area; when the output file has another
  // georeference, the position is converted before it is turned into a pixel.
  if (TYRNGeoref* areaGeoref = area ? area->GetGeorefRef() : nullptr; areaGeoref && !areaGeoref->IsEqual(fileGeoref))
    areaGeoref->GeorefToGeoref(gx, gy, fileGeoref, &px, &py);
  double rx = 0, ry = 0;
  if (!fileGeoref->GeorefToRaster(px, py, &rx, &ry)) return 0;
  // The negated form also refuses a value that is not a number. The test must come before the
  // cast, which cuts toward zero: -0.4 would become column 0 and a click just outside the layer
  // would count.
  if (!(rx >= 0) || !(ry >= 0)) return 0;
  const int column = static_cast<int>(rx), row = static_cast<int>(ry);
  // The seed must lie inside each input; one that is 100 pixels wide accepts columns 0 to 99.
  for (const Input& input : inputs)
    if (input.pixels->GetPixelWidth() <= column || input.pixels->GetPixelHeight() <= row) return 0;
  seedColumn = column;
  seedRow = row;
  // The reachable part is the whole output layer, one mark bit a pixel.
  windowX = 0;
  windowY = 0;
  windowWidth = outputLayer->GetXSize();
  windowHeight = outputLayer->GetYSize();
  // Rounds up to whole bytes, and multiplies in 64 bits so that a large layer does not overflow an
  // int. A layer of 10 by 5 needs 50 bits: (50 + 7) / 8 gives 7 bytes.
  const size_t bytes = static_cast<size_t>((int64_t{windowWidth} * windowHeight + 7) / 8);
  // An array of the right size keeps its old bits, which is why Seed calls ClearMarks before it
  // grows.
  if (marks.size() != bytes) marks.assign(bytes, 0);
  ComputeBands();
  return 1;
}

// Gives each input a band around its value at the seed: a value of 100 with tolerance 10 and
// factor 4 accepts 60 to 140. The band stays fixed during a run, so the region cannot drift along
// a slow gradient.
void PolygonSeedPanel::ComputeBands() {
  const double half = factor * tolerance;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const double centre = GetInputValue(seedColumn, seedRow, static_cast<int>(i));
    inputs[i].low = static_cast<float>(centre - half);
    inputs[i].high = static_cast<float>(centre + half);
  }
}

int PolygonSeedPanel::Matches(int x, int y) {
  // This bounds the fill. It must come before the values are read, because GetInputValue clamps
  // its position and would repeat the edge pixels without end.
  if (x < windowX || x >= windowX + windowWidth || y < windowY || y >= windowY + windowHeight) return 0;
  // With no inputs the loop would let every pixel in the window through; PrepareSeed keeps that
  // from happening by refusing an empty list.
  for (size_t i = 0; i < inputs.size(); ++i) {
    const double value = GetInputValue(x, y, static_cast<int>(i));
    // Written so that a value that is not a number never passes.
    if (!(value <= static_cast<double>(inputs[i].high) && value >= static_cast<double>(inputs[i].low))) return 0;
  }
  return 1;
}

double PolygonSeedPanel::GetInputValue(int x, int y, int input) {
  if (input < 0 || input >= static_cast<int>(inputs.size()) || windowWidth <= 0 || windowHeight <= 0) return 0.0;
  // A position outside the window is moved to the nearest edge: with windowX at 0, column -3 reads
  // column 0.
  x = std::min(std::max(x, windowX), windowX + windowWidth - 1);
  y = std::min(std::max(y, windowY), windowY + windowHeight - 1);
  TYRNLayerMaskSet* pixels = inputs[static_cast<size_t>(input)].pixels.get();
  const double value = pixels->Get(x, y);
  // For this type any value other than 0 counts as 1; WriteOutput reduces the edit value in the
  // same way.
  return pixels->GetDataType() == 10 ? (value != 0 ? 1.0 : 0.0) : value;
}

int PolygonSeedPanel::WriteOutput(int x, int y) {
  if (x < windowX || x >= windowX + windowWidth || y < windowY || y >= windowY + windowHeight || !output) return 0;
  const int type = output->GetDataType();
  double value = editValue;
  if (type == 10) value = editValue == 0.0 ? 0.0 : 1.0;
  // These types receive the edit value without its fraction, cut toward zero: 7.9 is written as 7
  // and -7.9 as -7.
  if (type == 1 || type == 2 || type == 3) value = std::trunc(editValue);
  output->Set(x, y, value);
  return 1;
}

int PolygonSeedPanel::FetchEditValue() {
  TYRNRasterEditing* editing = GetRasterEditing();
  // The value is read only after CheckPixelValue has accepted it; a 0 from here ends the click.
  if (!editing || !editing->CheckPixelValue()) return 0;
  editValue = editing->GetPixelValue();
  return 1;
}

// The fill keeps its own stack in place of recursion, so a large region uses heap memory and
// cannot exhaust the call stack.
void PolygonSeedPanel::PushPixel(int x, int y) { stack.emplace_back(x, y); }

int PolygonSeedPanel::PopPixel(int* x, int* y) {
  if (stack.empty()) {
    // Swapping with an empty vector gives the memory back, which clear would not; the stack of a
    // large region can be big.
    std::vector<std::pair<int, int>>().swap(stack);
    return 0;
  }
  *x = stack.back().first;
  *y = stack.back().second;
  stack.pop_back();
  return 1;
}

int PolygonSeedPanel::IsMarked(int x, int y) const {
  if (x < windowX || x >= windowX + windowWidth || y < windowY || y >= windowY + windowHeight) return 0;
  // Marks are packed row by row with the highest bit first. In a window 10 wide that starts at 0,
  // pixel (3, 1) is bit 13: byte 1, mask 0x80 >> 5, or 0x04.
  const int64_t bit = int64_t{y - windowY} * windowWidth + (x - windowX);
  const size_t byte = static_cast<size_t>(bit / 8);
  return byte < marks.size() && (marks[byte] & (0x80 >> (bit % 8))) ? 1 : 0;
}

// Uses the same bit layout as IsMarked, so the two must change together. A position outside the
// window is ignored.
void PolygonSeedPanel::Mark(int x, int y) {
  if (x < windowX || x >= windowX + windowWidth || y < windowY || y >= windowY + windowHeight) return;
  const int64_t bit = int64_t{y - windowY} * windowWidth + (x - windowX);
  const size_t byte = static_cast<size_t>(bit / 8);
  if (byte < marks.size()) marks[byte] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

// Zeroes the bits but keeps the size, so PrepareSeed need not allocate again for a layer of the
// same size.
void PolygonSeedPanel::ClearMarks() { std::fill(marks.begin(), marks.end(), 0); }

void PolygonSeedPanel::SaveUndoRegion(int x0, int y0, int width, int height) {
  if (!currentMapLayer || !output || width <= 0 || height <= 0) return;
  const XOMRect rect(x0, y0, width, height);
  // RecordBurn takes a list of mask sets; the output is the only layer written, so it is the only
  // entry.
  TYRNLayerMaskSet* sets[] = {output.get()};
  currentMapLayer->RecordBurn(&rect, sets, 1);
}

// ------------------------------------------------------------ opener

void OpenPolygonSeeding(TYRNMap* map, WUXParent* parent) {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  auto* viewer = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr;
  // A machine can be reached only through the application and its project, so neither needs a
  // further null test below.
  if (!map || !machine) return;
  UniquePanel* unique = app->GetUniquePanel();
  // The panel is looked up under its map, so opening it again for the same map reuses the one
  // already there.
  auto* panel = unique ? dynamic_cast<PolygonSeedPanel*>(unique->Find("PolygonSeedPanel", map, nullptr)) : nullptr;
  if (!panel) {
    TYRNObject* active = project->GetActiveObject("MapActiveLayer");
    auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(active);
    // This first test turns away a missing layer and an RGB layer in colour; AttachToActiveLayer
    // narrows the remaining kinds when the new panel refreshes.
    if (active && (!active->IsA("TYRNMapRGBLayer") || (rgb && rgb->IsGreyLayer()))) {
      panel = new PolygonSeedPanel(parent, "PolygonSeed");
      if (unique) unique->Add(panel, map, nullptr);
    } else {
      PopupWarning("@Classification-RGBLayer:The selected layer cannot be used as output layer.", nullptr);
    }
  }
  auto* mode = dynamic_cast<PEDSeed*>(machine->GetNamedChild("PEDSeed"));
  if (!mode) return;
  // The panel is attached before the mode is installed, because entering the mode shows the window
  // of the panel it finds attached.
  mode->SetSeedPanel(panel);
  machine->InstallMode(mode, 1, 1);
}
