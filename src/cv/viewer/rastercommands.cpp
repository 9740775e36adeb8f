// The handlers of the raster commands: RGB enhancement and trim settings, contrast and brightness steps, the
// raster tool panels and the correction meta layer's deletion, with their registration.
#include "cv/viewer/rastercommands.h"

#include <strings.h>

#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerhelpers.h"
#include "cv/viewer/viewwindow.h"

namespace {

// With all members null, this table stands in while no tools are installed, so the handlers test
// single hooks and never the table itself.
TYRNRasterToolHooks gNoRasterTools{};
// The pointer is borrowed, not copied: an installed table must stay alive until another replaces
// it. It is never null, because the setter puts the empty table in place of null.
const TYRNRasterToolHooks* gRasterTools = &gNoRasterTools;

const TYRNRasterToolHooks& Tools() { return *gRasterTools; }

// Answers false for a null object and also while the hook is not installed, so callers need no
// test of their own.
bool IsAtcorMetaLayer(TYRNObject* object) {
  return object && Tools().isAtcorMetaLayer && Tools().isAtcorMetaLayer(object);
}

TYRNObject* ActiveLayer() {
  TYRNMap* map = ViewerCurrentMap();
  return map ? map->GetActiveLayer() : nullptr;
}

TYRNObject* ActiveObject() {
  TYRNProject* project = ViewerProject();
  return project ? project->GetActiveObject(nullptr) : nullptr;
}

int IsToolRasterLayer(TYRNObject* object) {
  // A null object fails all three casts and gives 0, which lets ToolLayer pass on a missing active
  // layer untested.
  return dynamic_cast<TYRNMapRGBLayer*>(object) || dynamic_cast<TYRNMapPCTLayer*>(object) ||
         dynamic_cast<TYRNMapThematicLayer*>(object);
}

// The target, else the active layer, when it is an RGB, PCT or thematic
// layer; null otherwise.
TYRNObject* ToolLayer(TYRNObject* target) {
  // The active layer is taken only when there is no target. A target of another kind gives null;
  // it is not replaced by the active layer.
  TYRNObject* layer = target ? target : ActiveLayer();
  return IsToolRasterLayer(layer) ? layer : nullptr;
}

TYRNObject* PortObject(TYRNMapLayer* layer, const char* port) {
  TYRNMapLayerPort* found = layer ? layer->FindPort(port) : nullptr;
  return found ? found->GetObject() : nullptr;
}

VORNNode* TextResult(char* text) {
  // The return value is built before the holder is destroyed at the end of the function, so the
  // text is still readable when NewStringValue gets it. A null text becomes an empty string value.
  HeapText owned(text);
  return NewStringValue(text ? text : "");
}

// ---------------------------------------------------------- enhancement

struct EnhancementName {
  const char* command;
  int type;
};
// The table serves both the name lookup and the registration, so an entry added here is bound as
// well. The type has to be stored, since the numbers do not follow the position: the sixth entry
// has type 11.
const EnhancementName kEnhancements[] = {{"NoEnhancement", 1},           {"LinearEnhancement", 2},
                                         {"EqualizationEnhancement", 3}, {"RootEnhancement", 4},
                                         {"InfrequencyEnhancement", 5},  {"AdaptiveEnhancement", 11}};
// The order counts, because ChangeTrim derives the trim from the position and not from the digits
// in the name.
const char* const kTrimCommands[] = {"SetTrim_1.0", "SetTrim_2.0", "SetTrim_3.0", "SetTrim_4.0", "SetTrim_5.0"};

// 1 when the name only changes the trim settings.
int ChangeTrim(const char* name) {
  TrimHolder* trim = TrimHolder::Instance();
  if (!strcasecmp(name, "TailTrimEnhancement")) {
    trim->SetTailTrim(!trim->tailTrim);
    return 1;
  }
  if (!strcasecmp(name, "ExcMinMaxEnhancement")) {
    // Each flag is flipped on its own, so flags that differ stay different: minimum on and maximum
    // off become minimum off and maximum on.
    trim->SetExcludeMinimum(!trim->excludeMinimum);
    trim->SetExcludeMaximum(!trim->excludeMaximum);
    return 1;
  }
  // The bound must match the length of kTrimCommands. "SetTrim_3.0" stands at index 2 and sets
  // 0.01 * 3 = 0.03.
  for (int i = 0; i < 5; ++i)
    if (!strcasecmp(name, kTrimCommands[i])) {
      trim->SetTrim(0.01 * (i + 1));
      return 1;
    }
  return 0;
}

VORNNode* EnhancementCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  // A trim command ends here without enhancing a layer. The new settings stay in the shared
  // TrimHolder, where the next enhancement command reads them.
  if (!name || ChangeTrim(name)) return nullptr;
  const int type = EnhancementTypeForCommand(name);
  const TrimHolder* trim = TrimHolder::Instance();
  TYRNViewWindow* window = ViewerWindow();
  // The tile view is asked before any layer is looked for, even when a target was given. A nonzero
  // answer ends the command, so no undo step is started here.
  if (window && Tools().tileViewEnhancement &&
      Tools().tileViewEnhancement(window, type, trim->trim, trim->tailTrim, trim->excludeMinimum, trim->excludeMaximum))
    return nullptr;
  TYRNObject* layer = target;
  // The choice runs from the target to the RGB layer under the cursor and then to the map's
  // current RGB layer. The later choices are tried only when the target is null.
  if (layer) {
    Debug("Determined layer to enhance from tree list popup menu.\n");
  } else if ((layer = RGBLayerUnderCursor())) {
    Debug("Determined layer to enhance based on cursor.\n");
  } else if (TYRNMap* map = ViewerCurrentMap()) {
    layer = map->GetCurrentLayer("TYRNMapRGBLayer");
    Debug("Using default TYRNMapRGBLayer for enhancement.\n");
  }
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  // A target that is not an RGB layer ends the command here, before an undo step is opened for
  // nothing.
  if (!rgb) return nullptr;
  Debug("Doing %s enhancement on layer %s.\n", name, rgb->GetNameRef());
  TYRNEnhancement enhancement(type, nullptr, trim->trim, trim->tailTrim, trim->excludeMinimum, trim->excludeMaximum);
  // The step is opened before the layer changes, so that the change falls into it. Without an undo
  // manager the enhancement is still applied.
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@@Enhancement");
  rgb->ApplyEnhancement(&enhancement, 0, nullptr);
  return nullptr;
}

// Contrast and brightness act on the target or on the RGB layer under the
// cursor, never on a layer the user cannot see being pointed at.
VORNNode* ContrastCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  if (!name) return nullptr;
  ViewerBusyCursor busy;
  // A target of another kind gives null here; the cursor is consulted only when there is no
  // target.
  TYRNMapRGBLayer* layer = target ? dynamic_cast<TYRNMapRGBLayer*>(target) : RGBLayerUnderCursor();
  if (!layer) return nullptr;
  const bool contrast = !strncasecmp(name, "Contrast", 8);
  // Skips the prefix, 8 letters for "Contrast" and 10 for "Brightness", so "BrightnessInc" leaves
  // "Inc". The code relies on the name having one of these two prefixes, so bind no other names to
  // this handler.
  const char* step = name + (contrast ? 8 : 10);
  if (!strcasecmp(step, "Reset")) {
    // Reset sets the absolute value 0.0, while the steps below are relative to the current value.
    contrast ? layer->SetContrast(0.0) : layer->SetBrightness(0.0);
    return nullptr;
  }
  // Whatever is neither "Reset" nor "Inc" counts as a step down.
  const double delta = !strcasecmp(step, "Inc") ? 0.05 : -0.05;
  contrast ? layer->ChangeContrast(delta) : layer->ChangeBrightness(delta);
  return nullptr;
}

// ---------------------------------------------------------- tool panels

VORNNode* LayerPanelCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  // A missing action gives an empty name, which matches no branch and falls through to the final
  // null.
  const char* name = action ? action->GetNameRef() : "";
  const TYRNRasterToolHooks& tools = Tools();
  if (!strcasecmp(name, "NumericValues") || !strcasecmp(name, "Histograms")) {
    TYRNObject* layer = ToolLayer(target);
    // The text commands answer a string value on every path, empty when the layer or the panel is
    // missing; the other branches answer null.
    if (!layer) return TextResult(nullptr);
    if (!strcasecmp(name, "NumericValues"))
      return TextResult(tools.numericValues ? tools.numericValues(layer) : nullptr);
    return TextResult(tools.histograms ? tools.histograms(layer, 0) : nullptr);
  }
  if (!strcasecmp(name, "HistogramsLUT")) {
    // Unlike "Histograms", this falls back to the project's active object and accepts RGB layers
    // only. Both share one hook and differ in the mode passed to it.
    TYRNObject* layer = target ? target : ActiveObject();
    if (!dynamic_cast<TYRNMapRGBLayer*>(layer) || !tools.histograms) return TextResult(nullptr);
    return TextResult(tools.histograms(layer, 1));
  }
  // The table is filled anew on each call, so it holds the hooks installed at that moment.
  struct Panel {
    const char* command;
    void (*open)(TYRNObject*);
  } const panels[] = {{"FilterPanel", tools.filterPanel}, {"Profile", tools.profile}};
  for (const Panel& panel : panels)
    if (!strcasecmp(name, panel.command)) {
      if (TYRNObject* layer = ToolLayer(target))
        if (panel.open) panel.open(layer);
      return nullptr;
    }
  if (!strcasecmp(name, "HistogramStats") || !strcasecmp(name, "LUTEditor")) {
    void (*open)(TYRNObject*) = !strcasecmp(name, "LUTEditor") ? tools.lutEditor : tools.histogramStats;
    // These two have no fallback: without an explicit target nothing opens.
    if (target && open) open(target);
    return nullptr;
  }
  if (!strcasecmp(name, "DEMEdit") || !strcasecmp(name, "Atcor")) {
    void (*open)(TYRNObject*) = !strcasecmp(name, "Atcor") ? tools.atcor : tools.demEdit;
    // Without a target the project itself is handed to the panel, so these hooks must accept a
    // project as well as a layer.
    TYRNObject* object = target ? target : ViewerProject();
    if (object && open) open(object);
    return nullptr;
  }
  if (!strcasecmp(name, "DataMerge")) {
    TYRNObject* object = target ? target : ViewerProject();
    if (object && tools.dataMerge) tools.dataMerge(object, ViewerWindow());
    return nullptr;
  }
  if (!strcasecmp(name, "Spectralplot")) {
    TYRNObject* layer = target ? target : ActiveObject();
    const bool plotted =
        dynamic_cast<TYRNMapRGBLayer*>(layer) || IsAtcorMetaLayer(layer) || TYRNClassMetaLayerKind(layer) == 6;
    // An unsuitable object does not stop the command: the hook is still called, with null in place
    // of the layer.
    if (tools.spectralPlot) tools.spectralPlot(plotted ? layer : nullptr);
    return nullptr;
  }
  if (!strcasecmp(name, "ImageMapper")) {
    TYRNObject* layer = target ? target : ActiveLayer();
    // A classification shows its image through its own RGB layer.
    if (TYRNClassMetaLayerKind(layer) >= 0) layer = TYRNClassMetaMapLayer(layer, "RGB Slot");
    // The cast comes after the exchange above, so it tests the classification's RGB layer and not
    // the classification. If none was found, nothing opens.
    if (dynamic_cast<TYRNMapRGBLayer*>(layer) && tools.imageMapper) tools.imageMapper(layer);
    return nullptr;
  }
  if (!strcasecmp(name, "EditPCT")) {
    TYRNObject* layer = target ? target : ActiveObject();
    if (dynamic_cast<TYRNMapPCTLayer*>(layer) && tools.editPCT) tools.editPCT(layer);
    return nullptr;
  }
  if (!strcasecmp(name, "CursorPanel")) {
    if (tools.cursorPanel) tools.cursorPanel();
    return nullptr;
  }
  return nullptr;
}

// The cursor and numeric-values panels may be left out of the program;
// their items are then greyed rather than doing nothing.
int PanelBuilt(TYRNAction* action, TYRNObject*) { return TYRNRasterToolAvailable(action ? action->GetNameRef() : ""); }

VORNNode* ScatterplotCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(target);
  // A target that is not an RGB layer is replaced by the active layer here, unlike in ToolLayer.
  if (!layer) layer = dynamic_cast<TYRNMapRGBLayer*>(ActiveLayer());
  if (!layer) return nullptr;
  std::vector<TYRNObject*> channels, luts, bitmaps;
  // Ports without an object are skipped, so fewer than three channels may result. One channel
  // shown in several guns is listed once for each.
  for (const char* port : {"RedImage", "GreenImage", "BlueImage"})
    if (TYRNObject* channel = PortObject(layer, port)) channels.push_back(channel);
  for (const char* port : {"RedLUT", "GreenLUT", "BlueLUT"})
    // An enhanced gun holds its computed table, a stored one its layer.
    if (TYRNObject* lut = PortObject(layer, port))
      if (dynamic_cast<TYRNLUTLayer*>(lut) || dynamic_cast<TYRNLUT*>(lut)) luts.push_back(lut);
  // The red channel alone decides which file supplies the further channels and the bitmaps.
  // Without it or its file, the lists keep only what the ports gave.
  auto* red = dynamic_cast<TYRNLayer*>(PortObject(layer, "RedImage"));
  TYRNFile* file = red ? red->GetTYRNFile() : nullptr;
  if (file) {
    const int count = GDBChanNum(red->GetFilePointer());
    for (int number = 1; number <= count; ++number) {
      TYRNObject* channel = file->GetLayerRef(2, number);
      // A null channel counts as already listed, which keeps null out of the array given to the
      // hook.
      bool listed = !channel;
      // Only the first three entries are compared, which is where the display channels stand. With
      // channels 3, 2 and 1 of a four-channel file on display, the loop adds only channel 4 and
      // the list becomes 3, 2, 1, 4.
      for (int i = 0; i < 3 && i < static_cast<int>(channels.size()); ++i) listed = listed || channels[i] == channel;
      if (!listed) channels.push_back(channel);
    }
    for (TYRNLayer* bitmap = file->GetLayerRef(101, -1); bitmap; bitmap = file->GetNextLayerRef(bitmap))
      bitmaps.push_back(bitmap);
  }
  // The arrays belong to local vectors and end with this call, so the hook must copy what it wants
  // to keep. It must go by the counts, since an empty list may come with a null pointer.
  if (Tools().scatterPlot)
    Tools().scatterPlot(channels.data(), static_cast<int>(channels.size()), luts.data(), static_cast<int>(luts.size()),
                        bitmaps.data(), static_cast<int>(bitmaps.size()), layer);
  return nullptr;
}

VORNNode* WindowToolCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : "";
  TYRNViewWindow* window = ViewerWindow();
  if (!window) return nullptr;
  // This command needs only the window; any other name bound to this handler goes on to the cube
  // viewer.
  if (!strcasecmp(name, "VisTools")) {
    OpenVisualizationTools(window, nullptr);
    return nullptr;
  }
  // The cube viewer draws a single-source RGB layer or a PCT layer.
  TYRNObject* layer = target ? target : ActiveLayer();
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  if (rgb || dynamic_cast<TYRNMapPCTLayer*>(layer)) OpenCubeViewer(layer, window);
  return nullptr;
}

VORNNode* AtcorDeletionCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  // While the isAtcorMetaLayer hook is missing this test fails for every object, so no callbacks
  // are removed from a layer that could not be recognised.
  if (!IsAtcorMetaLayer(target)) return nullptr;
  // What the layer watched on itself must not fire while it is taken apart.
  target->RemoveCallback(-1, nullptr, EvAny, target, nullptr);
  // The hook destroys the layer, so the target must not be used after this call.
  if (Tools().removeAtcorMetaLayer) Tools().removeAtcorMetaLayer(target);
  return nullptr;
}

}  // namespace

TYRNMapRGBLayer* RGBLayerUnderCursor() {
  TYRNViewWindow* window = ViewerWindow();
  TKVCursor* cursor = window ? window->GetCursor() : nullptr;
  TYRNMap* map = ViewerCurrentMap();
  // Without a window, a cursor or a map there is no position to search, and the answer is null.
  if (!cursor || !map) return nullptr;
  double x = 0, y = 0;
  cursor->GetPosition(&x, &y);
  // The null entry marks the end of the list of class names.
  static const char* const kRGB[] = {"TYRNMapRGBLayer", nullptr};
  TYRNFinder finder(map);
  return dynamic_cast<TYRNMapRGBLayer*>(finder.FindLayerAt(x, y, kRGB));
}

int TYRNRasterToolAvailable(const char* command) {
  const TYRNRasterToolHooks& tools = Tools();
  const char* name = command ? command : "";
  if (!strcasecmp(name, "CursorPanel")) return tools.cursorPanel != nullptr;
  if (!strcasecmp(name, "NumericValues")) return tools.numericValues != nullptr;
  if (!strcasecmp(name, "FilterPanel")) return tools.filterPanel != nullptr;
  if (!strcasecmp(name, "Profile")) return tools.profile != nullptr;
  if (!strcasecmp(name, "Histograms") || !strcasecmp(name, "HistogramsLUT")) return tools.histograms != nullptr;
  if (!strcasecmp(name, "Spectralplot")) return tools.spectralPlot != nullptr;
  if (!strcasecmp(name, "Scatterplot")) return tools.scatterPlot != nullptr;
  // A panel that is to be greyed through PanelBuilt needs a line of its own above, since a name
  // not listed counts as available even when its hook is null.
  return 1;
}

const TYRNRasterToolHooks* TYRNSetRasterToolHooks(const TYRNRasterToolHooks* hooks) {
  // The built-in empty table is reported as null. A caller can thus hand the answer back later to
  // restore the former state, whether or not a table was installed.
  const TYRNRasterToolHooks* former = gRasterTools == &gNoRasterTools ? nullptr : gRasterTools;
  gRasterTools = hooks ? hooks : &gNoRasterTools;
  return former;
}

int EnhancementTypeForCommand(const char* name) {
  // A null name matches nothing and gives 1, the type of "NoEnhancement", so the result does not
  // tell an unknown name from that command.
  for (const EnhancementName& entry : kEnhancements)
    if (name && !strcasecmp(name, entry.command)) return entry.type;
  return 1;
}

void RegisterRasterToolCommands() {
  // The term reads the hooks whenever it is evaluated, so a table installed after registration
  // counts too.
  TYRNRegisterFacilityTerm("DataMergeAvailable", [] { return Tools().dataMerge ? 1 : 0; });
  for (const EnhancementName& entry : kEnhancements) BindActionHandler(entry.command, EnhancementCB, nullptr);
  // The trim commands share the enhancement handler, where ChangeTrim picks them out before a type
  // is looked up.
  for (const char* name : kTrimCommands) BindActionHandler(name, EnhancementCB, nullptr);
  BindActionHandler("TailTrimEnhancement", EnhancementCB, nullptr);
  BindActionHandler("ExcMinMaxEnhancement", EnhancementCB, nullptr);
  for (const char* name :
       {"ContrastInc", "ContrastDec", "ContrastReset", "BrightnessInc", "BrightnessDec", "BrightnessReset"})
    BindActionHandler(name, ContrastCB, nullptr);
  for (const char* name : {"FilterPanel", "Profile", "DEMEdit", "Spectralplot", "DataMerge", "Atcor", "Histograms",
                           "HistogramsLUT", "HistogramStats", "LUTEditor", "ImageMapper", "EditPCT"})
    BindActionHandler(name, LayerPanelCB, nullptr);
  // PanelBuilt is bound for these two only; the other commands here get no availability check and
  // simply do nothing when their hook is missing.
  for (const char* name : {"NumericValues", "CursorPanel"}) BindActionHandler(name, LayerPanelCB, PanelBuilt);
  BindActionHandler("Scatterplot", ScatterplotCB, nullptr);
  BindActionHandler("VisTools", WindowToolCB, nullptr);
  BindActionHandler("CubeViewer", WindowToolCB, nullptr);
  BindActionHandler("AtcorDeletion", AtcorDeletionCB, nullptr);
}
