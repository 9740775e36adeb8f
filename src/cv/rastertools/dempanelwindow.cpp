// The "2D DEM Editing" window: its areas and controls, how it binds the
// DEM and the mask and follows them, the layer choice, the fill value
// fields and the filters it runs through the filter job.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/classification/layerselectionpanel.h"
#include "cv/classification/vornfilter.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/dempanel.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Null stands for the program's own selection window; ChooseLayer looks here at each request.
TYRNDEMLayerChooser gChooser = nullptr;

const char kOneLayerText[] = "You should only choose one layer. The first layer is selected.\n";
const char kSizeText[] =
    "The size of this Bitmap layer doesn't match the size of the\nDEM you're working with, therefore it may not be "
    "loaded.";

// The values travel as callback user data, packed by Tag and unpacked in ButtonCB. They start at
// 1, so no command is passed as a null pointer.
enum Command {
  kOpenMask = 1,
  kNewMask,
  kFillFailed,
  kClearMask,
  kOpenImage,
  kFillValue,
  kFillAverage,
  kNoiseFilter,
  kErodeFilter,
  kSmoothFilter,
  kMedianFilter,
  kInterpolate,
  kClose,
  kHelp
};

// The pointer only carries the number and must not be dereferenced. The step through intptr_t
// brings the value to pointer width.
void* Tag(Command command) { return reinterpret_cast<void*>(static_cast<intptr_t>(command)); }

// The tile layer a map layer shows through the named source.
TYRNTileLayer* TilesOf(TYRNMapLayer* layer, const char* port) {
  // A missing layer, port or raster object each lead to null, which BindDEM and BindMask take as
  // "nothing bound".
  TYRNMapLayerPort* found = layer ? layer->FindPort(port) : nullptr;
  auto* raster = found ? dynamic_cast<TYRNRasterLayer*>(found->GetObject()) : nullptr;
  return raster ? raster->GetTileLayerRef() : nullptr;
}

// The area the chosen layers are for: the DEM's, else the viewer's.
TYRNMapArea* ChoiceArea(TYRNDEMPanel* panel) {
  // The viewer's current area serves when there is no panel, no DEM yet, or a DEM whose parent is
  // not a map area. The answer may still be null.
  TYRNMapLayer* dem = panel ? panel->GetDEMLayer() : nullptr;
  if (auto* area = dem ? dynamic_cast<TYRNMapArea*>(dem->GetParent()) : nullptr) return area;
  TYRNMap* map = ViewerCurrentMap();
  return map ? map->GetCurrentArea() : nullptr;
}

// The user's choice in the layer selection window: the first layer goes
// into the area and to the panel, the others are dropped; the window goes.
void LayersChosenCB(XOMEvent* event) {
  // The event's target is the selection window, not the panel; the kind asked for comes back as
  // the user data.
  auto* selection = static_cast<LayerSelectionPanel*>(event->GetTarget());
  const int kind = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  TYRNProject* project = ViewerProject();
  // The panel is found afresh: it may have gone while the window was up.
  auto* panel = project ? dynamic_cast<TYRNDEMPanel*>(project->GetNamedChild("TYRNDEMPanel")) : nullptr;
  // The array goes at the end of the callback. Its layers are settled one by one below: given to
  // the area or destroyed.
  std::unique_ptr<XOMArray> made(selection->CreateLayers());
  std::vector<TYRNMapLayer*> layers;
  for (int i = 0; made && i < made->GetCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(static_cast<TYRNObject*>((*made)[i]))) layers.push_back(layer);
  TYRNMapArea* area = ChoiceArea(panel);
  TYRNMapLayer* first = layers.empty() ? nullptr : layers[0];
  bool kept = false;
  if (panel && first && area) {
    if (kind == TYRNDEMPanel::kDEMKind) {
      // The DEM can join the area straight away, because ImageChosen takes the first layer
      // whatever its size. A mask has to be offered to the panel first, since MaskChosen may turn
      // it down.
      area->AddLayer(first, 0, -1);
      kept = true;
      panel->ImageChosen(layers.data(), static_cast<int>(layers.size()));
    } else {
      panel->MaskChosen(layers.data(), static_cast<int>(layers.size()));
      // A mask of another size is refused: only a taken one joins the map.
      if (panel->GetMaskLayer() == first) {
        area->AddLayer(first, 0, -1);
        kept = true;
      }
    }
  }
  // A layer is spared only when it is the first and was kept. Of three bitmaps whose first one
  // fits, two are destroyed; if its size is wrong, or the panel or the area is gone, all three
  // are.
  for (TYRNMapLayer* layer : layers)
    if (layer != first || !kept) layer->DestroyNow();
  selection->Popdown();
}

// The program's own chooser: the layer selection window, modal, offering
// the file's bitmaps for a mask and its channels for the DEM.
void ChooseThroughSelectionWindow(TYRNDEMPanel* panel, int kind) {
  WUXWindow* parent = panel ? panel->GetWindow() : nullptr;
  // A panel without a window has nothing to hang the selection window on, so the request ends
  // here.
  if (!parent) return;
  const int offered =
      kind == TYRNDEMPanel::kMaskKind ? LayerSelectionPanel::kBitmapLayers : LayerSelectionPanel::kGreyLayers;
  auto* selection = new LayerSelectionPanel(parent, ChoiceArea(panel), offered, 1);
  // The target is the selection window, so the callback holds no pointer to the panel, which may
  // close in the meantime.
  selection->AddCallback(PANTerminateEvent::Code, LayersChosenCB, EvImmediate, selection,
                         reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
  selection->Popup();
}

}  // namespace

// Passing null brings the selection window back. The returned chooser lets a caller reinstall what
// was there before.
TYRNDEMLayerChooser TYRNSetDEMLayerChooser(TYRNDEMLayerChooser chooser) {
  TYRNDEMLayerChooser former = gChooser;
  gChooser = chooser;
  return former;
}

// There is one panel per project, found again by its name among the project's children. A null
// object means the viewer's project, and without one nothing is opened. The window is built before
// Show, whose bindings write into its labels.
TYRNDEMPanel* TYRNDEMPanel::Open(TYRNObject* object) {
  TYRNObject* project = object ? object : ViewerProject();
  if (!project) return nullptr;
  auto* panel = dynamic_cast<TYRNDEMPanel*>(project->GetNamedChild("TYRNDEMPanel"));
  if (!panel) {
    panel = new TYRNDEMPanel(project);
    panel->Debug("<TYRNDEMEditPanel::TYRNDEMEditPanel>\n");
    panel->BuildWindow();
  }
  panel->Show();
  return panel;
}

void TYRNDEMPanel::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Without a display the window, monitor, groups and fields all stay null, which is why the
  // methods outside this one check them before use.
  if (!display) return;
  window = new WUXWindow(display, "DEMEDitingW", wuxTitle, "@DEM_Title:2D DEM Editing", wuxEnd);
  // Gives a button its text as the hint too and routes it to ButtonCB with the panel as target and
  // the command as user data.
  auto button = [this](WUXParent* parent, const char* name, const char* text, Command command) {
    auto* b = new WUXButton(parent, name, wuxText, text, wuxHintText, text, wuxEnd);
    b->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(command));
    return b;
  };
  // The control names matter: BindDEM, BindMask and the sensitivity methods look controls up by
  // them. A name changed only here makes GetControl answer null, and the step for that control is
  // silently skipped.
  auto* special = new WUXArea(window, "SpecialA", wuxTitle, "@DEM_SpecialVal:DEM Special Values", wuxEnd);
  auto* failedLabel = new WUXLabel(special, "FailedL", wuxText, "@@Failed", wuxEnd);
  failedField = new WUXTextField(special, "FailedTF", wuxWidthInChars, 12, wuxText, "", wuxEnd);
  auto* backgroundLabel = new WUXLabel(special, "BackgroundL", wuxText, "@@Background", wuxEnd);
  backgroundField = new WUXTextField(special, "BackgroundTF", wuxWidthInChars, 12, wuxText, "", wuxEnd);
  auto* elevationText =
      new WUXLabel(special, "ElevationTextL", wuxText, "@DEM_Elevation:Elevation at cursor : ", wuxEnd);
  auto* elevation = new WUXLabel(special, "ElevationValueL", wuxText, "--", wuxWidthInChars, 15, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, failedLabel, wuxElement, failedField, wuxElement, backgroundLabel,
                 wuxElement, backgroundField, wuxElement, elevationText, wuxElement, elevation, wuxEnd);

  auto* maskArea =
      new WUXArea(window, "MaskA", wuxTitle, "@MaskOperation:Mask Operations", wuxTopAttach, special, wuxEnd);
  auto* openMask = button(maskArea, "OpenMaskB", "@DEM_OpenMask:Choose a Mask Layer", kOpenMask);
  auto* newMask = button(maskArea, "NewB", "@DEM_NewMask:New Mask Layer", kNewMask);
  auto* fillFailed = button(maskArea, "FillFailedB", "@FillMaskOnFailed:Fill Mask on Failed", kFillFailed);
  auto* clear = button(maskArea, "ClearB", "@DEM_ClearMask:Clear the Mask", kClearMask);
  auto* maskHeader =
      new WUXLabel(maskArea, "MaskHeaderL", wuxText, "@DEM_NoFilename:No Filename", wuxWidthInChars, 40, wuxEnd);
  auto* maskDescription = new WUXLabel(maskArea, "MaskDescriptionL", wuxText, "@DEM_NoMaskLoaded:No mask loaded ...",
                                       wuxWidthInChars, 40, wuxEnd);
  // One grid per area: a second one would be laid over the first.
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, openMask, wuxElement, newMask, wuxElement, fillFailed, wuxElement,
                 clear, wuxElement, maskHeader, wuxElement, maskDescription, wuxEnd);

  auto* imageArea =
      new WUXArea(window, "ImageA", wuxTitle, "@DEM_ImageOper:Image Operations", wuxTopAttach, maskArea, wuxEnd);
  auto* openImage = button(imageArea, "OpenImageB", "@DEM_ChooseImg:Choose an Image Layer", kOpenImage);
  auto* imageHeader =
      new WUXLabel(imageArea, "ImageHeaderL", wuxText, "@DEM_NoFilename:No Filename", wuxWidthInChars, 40, wuxEnd);
  auto* imageDescription = new WUXLabel(imageArea, "ImageDescriptionL", wuxText,
                                        "@DEM_NoImageLoaded:No Image loaded ...", wuxWidthInChars, 40, wuxEnd);
  WUXArrangeGrid(WUXOVertical, 3, 0, 0, wuxElement, openImage, wuxElement, imageHeader, wuxElement, imageDescription,
                 wuxEnd);

  auto* fillArea = new WUXArea(window, "FillA", wuxTitle, "@AreaFillsUnderMask:Area Fills Under Mask", wuxTopAttach,
                               imageArea, wuxEnd);
  auto* fillValue = button(fillArea, "FillValueB", "@DEM_FillPixel:Fill pixels with value", kFillValue);
  auto* fillAverage =
      button(fillArea, "FillAvgB", "@DEM_FillEachPolygon:Fill each polygon with its average", kFillAverage);
  auto* fillLabel = new WUXLabel(fillArea, "FillValueL", wuxText, "@DEM_FillUsing:Fill using", wuxEnd);
  sourceGroup = new WUXRadioManager(fillArea, "SampleSelectionRM", wuxEnd);
  auto* average = new WUXRadioButton(fillArea, "MaskAverageB", wuxText, "@DEM_MaskAverage:Mask Average", wuxEnd);
  auto* user = new WUXRadioButton(fillArea, "UserValueB", wuxText, "@DEM_UserValue:User Value", wuxEnd);
  // The order of adding must follow the fill source enum, because SourceCB compares the selected
  // index with kUserValue: the average is 0, the user value 1.
  sourceGroup->AddRadioButton(average);
  sourceGroup->AddRadioButton(user);
  sourceGroup->SetSelection(0, 0, 0);
  fillField = new WUXTextField(fillArea, "FillValueTF", wuxWidthInChars, 15, wuxText, "0", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, fillValue, wuxElement, fillAverage, wuxElement, fillLabel,
                 wuxElement, average, wuxElement, user, wuxElement, fillField, wuxEnd);

  auto* filterArea = new WUXArea(window, "FilterA", wuxTitle, "@DEM_Filtering:Filtering and Interpolation",
                                 wuxTopAttach, fillArea, wuxEnd);
  auto* noise = button(filterArea, "AverageFilterB", "@DEM_RemoveNoiseFilter:Remove Noise Filter", kNoiseFilter);
  auto* erode = button(filterArea, "ErodeHolesFilterB", "@ErodeHoles:Erode Holes", kErodeFilter);
  auto* smooth = button(filterArea, "SmoothFilterB", "@DEM_SmoothDEM:Smooth DEM", kSmoothFilter);
  auto* median = button(filterArea, "MedianFilterB", "@MedianFilter:Median Filter", kMedianFilter);
  auto* interpolate = button(filterArea, "InterpolateB", "@@Interpolate", kInterpolate);
  extentGroup = new WUXRadioManager(filterArea, "ChooseMaskRM", wuxEnd);
  auto* entire = new WUXRadioButton(filterArea, "EntireDEMRB", wuxText, "@DEM_EntireDEM:Entire DEM", wuxEnd);
  auto* useMask = new WUXRadioButton(filterArea, "UseMaskRB", wuxText, "@DEM_Usemask:Use Mask", wuxEnd);
  // Index 0 is the whole DEM and index 1 the mask. SetMask selects 1, and RunFilter uses the mask
  // only when 1 is selected.
  extentGroup->AddRadioButton(entire);
  extentGroup->AddRadioButton(useMask);
  extentGroup->SetSelection(0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, noise, wuxElement, erode, wuxElement, smooth, wuxElement, median,
                 wuxElement, interpolate, wuxElement, entire, wuxElement, useMask, wuxEnd);

  window->AddActionButton("CloseB", wuxText, "@@Close", wuxHintText, "@DEM_Close:Close DEM Editing Window",
                          wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, ButtonCB, wuxCallbackTarget,
                          this, wuxCallbackData, Tag(kClose), wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                          ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(kHelp), wuxEnd);
  monitor = new WUXMonitor(display, "MS_Monitor", wuxText, "@PleaseWait:Please Wait", wuxEnd);
  // The monitor must exist by now, as it is the data handed to each report of the region fill.
  // RunFilter gives the same monitor to its jobs.
  SetProgress(WUXMonitorProgress, monitor);
  // All three fields share one callback; FieldChanged tells them apart by comparing pointers.
  for (WUXTextField* field : {fillField, backgroundField, failedField})
    field->AddCallback(WUXValueChangedEvent::Code, FieldCB, EvNormal, this, nullptr);
  sourceGroup->AddCallback(WUXSelectEvent::Code, SourceCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, nullptr);
}

// Searches level by level, so of two controls with one name the one nearer the window is found.
WUXElement* TYRNDEMPanel::GetControl(const char* name) const {
  if (!window || !name) return nullptr;
  std::vector<const WUXParent*> todo = {window};
  // The list grows while it is walked. An index stays valid when push_back moves the storage,
  // where an iterator would not.
  for (size_t i = 0; i < todo.size(); ++i) {
    if (WUXElement* found = todo[i]->GetChildren().Find(name)) return found;
    const WUXArray& children = todo[i]->GetChildren();
    for (int k = 0; k < children.GetCount(); ++k)
      if (children[k] && children[k]->IsParent()) todo.push_back(static_cast<const WUXParent*>(children[k]));
  }
  return nullptr;
}

// The DEM is bound before the mask, because BindMask computes the average from both cursors.
void TYRNDEMPanel::Show() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
  BindDEM();
  BindMask();
}

// The destroy event is what keeps demLayer and maskLayer from dangling: LayerGoneCB clears the
// pointer when its layer goes.
void TYRNDEMPanel::Follow(TYRNMapLayer* layer) {
  if (!layer) return;
  layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
}

// Has to run while the cursors are still bound and before the layer pointer is replaced, since it
// recognises the layer's tiles by comparing them with those under the cursors. A null layer is
// accepted and does nothing.
void TYRNDEMPanel::Unfollow(TYRNMapLayer* layer) {
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (TYRNTileLayer* tiles : {demCursor.GetTileLayer(), maskCursor.GetTileLayer()})
    if (tiles && layer && (tiles == TilesOf(layer, "RedImage") || tiles == TilesOf(layer, "BitmapImage")))
      tiles->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void TYRNDEMPanel::BindDEM() {
  TYRNTileLayer* tiles = TilesOf(demLayer, "RedImage");
  // The fills are undone through the layer that shows the DEM.
  demMapLayer = tiles ? demLayer : nullptr;
  // Showing the panel again with the same tiles passes over this block and so adds no second pair
  // of callbacks.
  if (tiles != demCursor.GetTileLayer()) {
    if (TYRNTileLayer* old = demCursor.GetTileLayer()) old->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    demCursor.Bind(tiles);
    if (tiles) {
      // The kind goes along as user data, so one callback serves the DEM and the mask.
      tiles->AddCallback(JTileModifiedEvent::Code, TilesChangedCB, EvNormal, this, reinterpret_cast<void*>(kDEMKind));
      tiles->AddCallback(JMiscChangedEvent::Code, TilesChangedCB, EvNormal, this, reinterpret_cast<void*>(kDEMKind));
    }
  }
  UpdateSensitivity();
  if (WUXElement* label = GetControl("ImageDescriptionL")) {
    const char* description = demLayer ? demLayer->GetDescription() : nullptr;
    label->SetText(demLayer ? (description && *description ? description : "New Image Layer")
                            : "@DEM_NoImageLoaded:No Image loaded ...",
                   0);
  }
  // Only the first binding of a chosen DEM loads its special values; a later Show leaves what the
  // user typed in the fields.
  if (tiles && firstBind) TileLayerChanged(kDEMKind);
  // Kept last because a chooser may answer at once: ImageChosen then calls BindDEM again from
  // inside this call. A chosen layer without a "RedImage" tile layer leads to the question once
  // more.
  if (!tiles) ChooseLayer(kDEMKind);
}

// Unlike BindDEM this asks for nothing when there is no mask; the editor can work without one.
void TYRNDEMPanel::BindMask() {
  TYRNTileLayer* tiles = TilesOf(maskLayer, "BitmapImage");
  if (tiles != maskCursor.GetTileLayer()) {
    if (TYRNTileLayer* old = maskCursor.GetTileLayer()) old->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    maskCursor.Bind(tiles);
    if (tiles) {
      tiles->AddCallback(JTileModifiedEvent::Code, TilesChangedCB, EvNormal, this, reinterpret_cast<void*>(kMaskKind));
      tiles->AddCallback(JMiscChangedEvent::Code, TilesChangedCB, EvNormal, this, reinterpret_cast<void*>(kMaskKind));
    }
  }
  if (WUXElement* label = GetControl("MaskDescriptionL")) {
    const char* description = maskLayer ? maskLayer->GetDescription() : nullptr;
    label->SetText(maskLayer ? (description && *description ? description : "New Bitmap Layer")
                             : "@DEM_NoMaskLoaded:No mask loaded ...",
                   0);
  }
  UpdateSensitivity();
  if (tiles) ComputeMaskAverage();
}

// The settings build on one another, so their order counts: first everything follows the DEM, then
// a missing mask switches some of it off again, and the fill source has the last word on the fill
// controls.
void TYRNDEMPanel::UpdateSensitivity() {
  if (!window) return;
  const int dem = GetDEMCursor() != nullptr, mask = GetMaskCursor() != nullptr;
  for (const char* name : {"FailedTF", "FillA", "MaskA", "ImageA", "FilterA"})
    if (WUXElement* e = GetControl(name)) e->SetSensitive(dem);
  // Set after its area "ImageA": with no DEM bound, this button is the way to choose one.
  if (WUXElement* e = GetControl("OpenImageB")) e->SetSensitive(1);
  if (!mask) {
    // "FillA" was switched on above when a DEM is bound; both fills work under a mask, so it goes
    // off again without one.
    for (const char* name : {"ClearB", "FillFailedB", "ViewB", "SaveB", "FillA"})
      if (WUXElement* e = GetControl(name)) e->SetSensitive(0);
    // Moves the choice back to the entire DEM, so that the group does not go on showing a mask
    // that is gone.
    extentGroup->SetSelection(0, 0, 0);
    extentGroup->SetSensitive(0);
    for (const char* name : {"UseMaskRB"})
      if (WUXElement* e = GetControl(name)) e->SetSensitive(0);
  } else {
    for (const char* name : {"ClearB", "FillFailedB"})
      if (WUXElement* e = GetControl(name)) e->SetSensitive(dem);
    extentGroup->SetSensitive(dem);
    if (WUXElement* e = GetControl("UseMaskRB")) e->SetSensitive(dem);
  }
  // Must follow the settings of "FillA", because it returns early while that area is insensitive.
  FillSourceChanged();
  if (WUXElement* e = GetControl("EntireDEMRB")) e->SetSensitive(1);
}

void TYRNDEMPanel::FillSourceChanged() {
  WUXElement* area = GetControl("FillA");
  if (!area || !area->GetSensitive()) return;
  // The field and the region fill exclude each other: a user value opens the field and closes
  // "FillAvgB", the mask average does the reverse.
  const bool user = sourceGroup->GetSelection() == kUserValue;
  fillField->SetSensitive(user);
  if (WUXElement* e = GetControl("FillAvgB")) e->SetSensitive(!user);
}

void TYRNDEMPanel::ChooseLayer(int kind) {
  // Only the two single kinds are accepted, as both choosers below receive the kind unchecked.
  if (kind != kMaskKind && kind != kDEMKind) {
    PopupMessage("Wrong Layer type specified, Please notify the bug.", nullptr);
    return;
  }
  if (gChooser)
    gChooser(this, kind);
  else
    ChooseThroughSelectionWindow(this, kind);
}

void TYRNDEMPanel::ImageChosen(TYRNMapLayer* const* layers, int count) {
  // An empty choice leaves the present DEM bound.
  if (!layers || count <= 0) return;
  if (count > 1) PopupMessage(kOneLayerText, nullptr);
  // The old layer is released before demLayer is overwritten; afterwards there would be no pointer
  // left to take its callbacks off.
  Unfollow(demLayer);
  demLayer = layers[0];
  Follow(demLayer);
  // Raised before BindDEM, so that the failed and background values are read from the new DEM.
  firstBind = 1;
  BindDEM();
}

void TYRNDEMPanel::MaskChosen(TYRNMapLayer* const* layers, int count) {
  if (!layers || count <= 0) return;
  if (count > 1) PopupMessage(kOneLayerText, nullptr);
  TYRNTileLayer* tiles = TilesOf(layers[0], "BitmapImage");
  // A layer without a bitmap, or a choice made while no DEM is bound, is refused like a wrong
  // size. For a DEM of 1024 x 1024 a mask of 1024 x 512 fails on the second comparison.
  if (!tiles || !GetDEMCursor() || tiles->GetXSize() != demCursor.GetTileLayer()->GetXSize() ||
      tiles->GetYSize() != demCursor.GetTileLayer()->GetYSize()) {
    Unfollow(maskLayer);
    // A refusal also drops the mask used before. LayersChosenCB sees from the null that the new
    // layer was not taken and destroys it.
    maskLayer = nullptr;
    BindMask();
    PopupWarning(kSizeText, nullptr);
    return;
  }
  SetMask(layers[0]);
}

// Does no size check: MaskChosen makes it beforehand, and NewMask creates its file in the DEM's
// size. Null is allowed and leaves the panel without a mask.
void TYRNDEMPanel::SetMask(TYRNMapLayer* layer) {
  Unfollow(maskLayer);
  maskLayer = layer;
  Follow(maskLayer);
  BindMask();
  // A newly bound mask is selected for the filters at once; the user can switch back to the entire
  // DEM.
  if (extentGroup && maskLayer) extentGroup->SetSelection(1, 0, 0);
  if (auto* project = dynamic_cast<TYRNProject*>(GetParent()))
    if (maskLayer) project->SetActiveObject(maskLayer);
}

void TYRNDEMPanel::NewMask() {
  TYRNMapLayerPort* port = demLayer ? demLayer->FindPort("RedImage") : nullptr;
  auto* raster = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
  auto* area = demLayer ? dynamic_cast<TYRNMapArea*>(demLayer->GetParent()) : nullptr;
  FMFileManager* files = GetProjectFileManager();
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(dynamic_cast<TYRNProject*>(GetParent()));
  // Everything needed is looked up and checked before the temporary file is made, so a missing
  // piece leaves no file behind.
  if (!GetDEMCursor() || !raster || !area || !files || !factory) return;
  const int id =
      files->CreateTempFile(GDB_FORMAT_NATIVE, demCursor.GetPixelWidth(), demCursor.GetPixelHeight(), 0, 1, "");
  // A negative id means the file was not created; it gives no handle, and the method ends below.
  FILE* fp = id >= 0 ? files->GetFileHandle(id) : nullptr;
  if (!fp) return;
  // The mask is drawn over the DEM: it lies where the DEM lies.
  if (TYRNFile* file = TYRNFileOfHandle(fp))
    if (TYRNGeoref* georef = raster->GetFileGeorefRef()) file->SetGeoref(georef);
  const char* description = NLSLookup("@NewBmpLayer:New Bitmap Layer");
  const int segment = GDBSegCreate(fp, "NEWSEG", description, 101);
  TYRNMapLayer* layer = segment > 0 ? factory->CreateBitmapLayer(fp, segment) : nullptr;
  if (!layer) return;
  layer->SetSelectable(1);
  layer->SetDescription(description);
  // The layer joins the area before SetMask makes it the project's active object.
  area->AddLayer(layer, 0, -1);
  SetMask(layer);
}

// ------------------------------------------------------------ events

void TYRNDEMPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNDEMPanel*>(event->GetTarget());
  switch (static_cast<Command>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOpenMask:
      panel->ChooseLayer(kMaskKind);
      break;
    case kNewMask:
      panel->NewMask();
      break;
    case kFillFailed:
      panel->FillMaskOnFailed();
      break;
    case kClearMask:
      panel->ClearMask();
      break;
    case kOpenImage:
      panel->ChooseLayer(kDEMKind);
      break;
    case kFillValue:
      panel->FillWithValue();
      break;
    case kFillAverage:
      panel->FillRegionsWithAverage();
      // The fill has run to its end by now, or was stopped, so a monitor still showing is taken
      // down here.
      if (panel->monitor && panel->monitor->IsShowing()) panel->monitor->Popdown();
      break;
    case kNoiseFilter:
      // These filter numbers must be among those RunFilter accepts; any other brings up its
      // message and starts no job.
      panel->RunFilter(12);
      break;
    case kErodeFilter:
      panel->RunFilter(11);
      break;
    case kSmoothFilter:
      panel->RunFilter(5);
      break;
    case kMedianFilter:
      panel->RunFilter(2);
      break;
    case kInterpolate:
      panel->RunFilter(13);
      break;
    case kClose:
      // Close ends in Destroy, so the panel must not be touched after this call.
      panel->Close();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|2D_DEM_Editing_Panel");
      break;
  }
}

void TYRNDEMPanel::FieldCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNDEMPanel*>(event->GetTarget());
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  if (field) panel->FieldChanged(field);
}

void TYRNDEMPanel::FieldChanged(WUXTextField* field) {
  const char* typed = field->GetText() ? field->GetText() : "";
  // An empty background field is a valid state and stays empty; RunFilter then passes no
  // background value. Normalising it would turn it into 0.
  if (field == backgroundField && !*typed) return;
  std::string text = NormaliseFillValue(typed);
  if (field == fillField) {
    fillValueText = text;
  } else {
    // The special values are kept as numbers, read from the normalised text. On a DEM of type 1 a
    // typed "300" becomes "255", and the value stored is 255.
    const double value = std::atof(text.c_str());
    char shown[64];
    std::snprintf(shown, sizeof shown, "%g", value);
    text = shown;
    if (field == backgroundField) backgroundValue = value;
    if (field == failedField) failedValue = value;
  }
  // The field is rewritten only when normalising changed something; a text already in its final
  // form is left alone.
  if (text != typed) field->SetText(text.c_str(), 0);
}

void TYRNDEMPanel::SourceCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNDEMPanel*>(event->GetTarget());
  // The field's text is taken over first, because SetFillSource remembers the user value from
  // fillValueText.
  if (panel->fillField) panel->fillValueText = panel->fillField->GetText() ? panel->fillField->GetText() : "";
  panel->SetFillSource(panel->sourceGroup->GetSelection() == kUserValue ? kUserValue : kMaskAverage);
  panel->FillSourceChanged();
}

void TYRNDEMPanel::CloseCB(XOMEvent* event) { static_cast<TYRNDEMPanel*>(event->GetTarget())->Close(); }

void TYRNDEMPanel::LayerGoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNDEMPanel*>(event->GetTarget());
  if (event->GetSource() == panel->demLayer) {
    // Cleared before Close, whose Unfollow would otherwise call into a layer that is being
    // destroyed.
    panel->demLayer = nullptr;
    panel->Close();
    return;
  }
  if (event->GetSource() == panel->maskLayer) {
    // With the pointer cleared, BindMask finds no tiles and unbinds the cursor. Losing the mask
    // does not close the panel, while losing the DEM does.
    panel->maskLayer = nullptr;
    panel->BindMask();
  }
}

void TYRNDEMPanel::TilesChangedCB(XOMEvent* event) {
  static_cast<TYRNDEMPanel*>(event->GetTarget())
      ->TileLayerChanged(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

// Reached from BindDEM for a first binding and from TilesChangedCB for each later change of the
// tiles. The average is computed anew in both cases, since it depends on the DEM as much as on the
// mask.
void TYRNDEMPanel::TileLayerChanged(int kind) {
  if (kind == kDEMKind) {
    TYRNTileLayer* tiles = demCursor.GetTileLayer();
    if (firstBind && tiles) {
      char text[64] = "";
      // Without a valid no-data value the text stays empty, so the background field is cleared and
      // RunFilter passes no background value.
      if (tiles->GetTileBGValue2() && tiles->GetTileBGValue2()->IsValidNoDataValue()) {
        std::snprintf(text, sizeof text, "%g", tiles->GetNoDataValue());
        backgroundValue = tiles->GetNoDataValue();
      }
      if (backgroundField) backgroundField->SetText(text, 0);
      std::snprintf(text, sizeof text, "%g", tiles->GetTileFailedValue());
      failedValue = tiles->GetTileFailedValue();
      if (failedField) failedField->SetText(text, 0);
      // From here on a change of the tiles no longer overwrites the special values the user may
      // have typed.
      firstBind = 0;
    }
    ComputeMaskAverage();
  } else if (kind == kMaskKind) {
    ComputeMaskAverage();
  } else {
    PopupQuestion("Nothing has changes there is something wrong.\n", "OK", nullptr, nullptr);
  }
}

// ------------------------------------------------------------ filters

void TYRNDEMPanel::RunFilter(int filter) {
  // One filter job runs at a time; a request made during a run is dropped without a message.
  if (TYRNVornFilter::IsRunning() || !demLayer) return;
  if (filter != 2 && filter != 5 && filter != 11 && filter != 12 && filter != 13) {
    PopupMessage("Invalid Filter Specified", nullptr);
    return;
  }
  // Filter 2 works with a 5 x 5 window, the others with 3 x 3.
  const int size = filter == 2 ? 5 : 3;
  auto* job = new TYRNVornFilter(window, demLayer, filter, size, size);
  job->SetProgressData(monitor);
  // The selection alone is not enough: a mask layer must be there as well, or the job runs on the
  // whole DEM.
  const bool useMask = extentGroup && extentGroup->GetSelection() == 1 && maskLayer;
  if (useMask) job->SetMask(maskLayer);
  job->SetFailValue(failedValue);
  // The field decides and not the number, because backgroundValue can still hold an earlier value
  // after the field was emptied.
  if (backgroundField && backgroundField->GetText() && *backgroundField->GetText())
    job->SetBackgroundValue(backgroundValue);
  if (filter == 11 && useMask) {
    // The copy has to be taken before the widening, which writes into the mask's own tiles.
    // FilterDoneCB needs it to take the widening back.
    maskBeforeErode = CopyMask();
    WidenMaskOverFailedRegions();
    // Added before Start, so that the job cannot report its end before anyone listens.
    job->AddCallback(JGenPtrEvent::Code, FilterDoneCB, EvImmediate, this, nullptr);
  }
  job->Start();
}

void TYRNDEMPanel::FilterDoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNDEMPanel*>(event->GetTarget());
  // Each erode job gets its own registration, so it is taken off as soon as the job has reported.
  event->GetSource()->RemoveCallback(JGenPtrEvent::Code, FilterDoneCB, EvAny, panel, nullptr);
  // Closed without running: the widening must not stay.
  if (static_cast<JGenPtrEvent*>(event)->values[0] == 2) panel->RestoreMask(panel->maskBeforeErode);
  // The copy belongs to this one job. Empty again, it is too short for RestoreMask to act on by
  // accident.
  panel->maskBeforeErode.clear();
}

void TYRNDEMPanel::Close() {
  // Popping down the window or destroying the panel may lead back here through a callback; the
  // flag turns a second call into nothing.
  if (closing) return;
  closing = 1;
  // Both calls come before the cursors are cleared, because Unfollow finds the tile layers through
  // them.
  Unfollow(demLayer);
  Unfollow(maskLayer);
  // Catches tile layers that no longer match their map layer, for instance when LayerGoneCB has
  // already cleared demLayer.
  for (TYRNTileLayer* tiles : {demCursor.GetTileLayer(), maskCursor.GetTileLayer()})
    if (tiles) tiles->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  demCursor.Clear();
  maskCursor.Clear();
  demLayer = maskLayer = nullptr;
  if (monitor) {
    monitor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (monitor->IsShowing()) monitor->Popdown();
    monitor->RequestDeferredDelete();
    monitor = nullptr;
  }
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    // Deletion is deferred because Close can be running inside a callback of this very window,
    // such as that of its close button.
    window->RequestDeferredDelete();
    window = nullptr;
  }
  // Comes last, since no member may be used once the panel is destroyed.
  Destroy();
}

void TYRNInstallDEMPanel() {
  // Static, because the hook table is handed over by address and must outlive this call.
  static TYRNRasterToolHooks hooks{};
  // Installing null is the way to get hold of the present table. Its entries are copied, so the
  // other raster tools keep their hooks.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  // A "DEMEdit" hook already present wins. This also makes a second call harmless: the table then
  // already holds the entry.
  if (!hooks.demEdit) hooks.demEdit = [](TYRNObject* object) { TYRNDEMPanel::Open(object); };
  TYRNSetRasterToolHooks(&hooks);
}
