// The aggregate and dissolve dialog's window, the keeping in step of its
// two calculation tables and choosers, the definitions its tables give, its
// checks, and the aggregation or dissolve that its OK button runs.
#include "cv/attrtables/aggregatedissolve.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/analysis/dissolvearc.h"
#include "base/vector/analysis/dissolvearea.h"
#include "base/vector/analysis/dissolvenode.h"
#include "base/vector/analysis/dissolveraster.h"
#include "base/vector/analysis/dissolveunstruct.h"
#include "base/vector/geometry/shapegroup.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/caltable.h"
#include "cv/panels/dialogbuttons.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Serves both as the type stored in a LayerDef for vector input and output and as a layer kind
// handed to the choosers, so the two uses must keep the same value.
constexpr int kVectorKind = 116;
// The type a raster input gets from Open and the kind the choosers list for rasters. The raster
// dissolve itself is given LAYERDEF_IMAGE instead, which is why RasterInput accepts either.
constexpr int kThematicKind = 65654;
constexpr int kSpacing = 11;

// Carried as the user data of each callback and switched on in EventCB. Numbering starts at 1, so
// a zero user data matches no action.
enum Action { kOk = 1, kCancel, kHelp, kAdvanced, kUsing, kOption, kInput, kOutput, kGeometry, kClosed };

// The one dialog that may be open. The constructor sets it and the destructor clears it, but only
// when it still points to the object being destroyed.
YXTGDBAaDAtt* gOpen = nullptr;

// The functions of the tables (1 First ... 9 Std Dev) as aggregation codes.
int CodeOfStatistic(int column) { return column - 1; }

// The progress window of a dissolve: the engine reports to it, its Quit
// button cancels the run, and the dialog takes no input meanwhile (the
// monitor lets the toolkit's events through on every report).
class DissolveMonitor {
 public:
  // Must be constructed after the DLWindowState exists and before the engine starts, because it
  // writes the progress callback and its data into that state. Without a dialog or display it
  // falls back to the default display as parent.
  DissolveMonitor(WUXWindow* owner, int* flag, DLWindowState& state) : dialog(owner), running(flag) {
    PMInitialize(1);
    WUXParent* parent = dialog && dialog->GetDisplay() ? static_cast<WUXParent*>(dialog->GetDisplay())
                                                       : WUXDisplay::GetDefaultDisplay();
    monitor = new WUXMonitor(parent, "DissolveMonitor", wuxText, "@DissolveShapes___:Dissolve shapes...",
                             WUXMonitor::OptionsKey, 1, wuxEnd);
    monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
    // The callback and its data belong together: the data is this monitor, so the state must not
    // be used for reporting once this object is gone.
    state.Progress = WUXMonitorProgress;
    state.ProgressData = monitor;
    *running = 1;
    // The dialog is greyed out as well as flagged. The flag makes EventCB drop actions that still
    // arrive, such as a close request, which would delete the dialog under the running dissolve.
    if (dialog) dialog->SetSensitive(0);
  }
  // Undoes the constructor when Dissolve or DissolveRaster returns. That is before Run can call
  // DestroyNow, so both the flag and the window, which belong to the dialog, still exist here.
  ~DissolveMonitor() {
    PMInitialize(0);
    monitor->Popdown();
    // Deletion is requested rather than done on the spot, since events for the monitor may still
    // be on their way.
    monitor->RequestDeferredDelete();
    *running = 0;
    if (dialog) dialog->SetSensitive(1);
  }
  // A copy would close the same monitor twice and clear the running flag early, so copying is
  // ruled out.
  DissolveMonitor(const DissolveMonitor&) = delete;
  DissolveMonitor& operator=(const DissolveMonitor&) = delete;

 private:
  // Borrowed from the dialog, as is the flag below; only the monitor is created and disposed of
  // here.
  WUXWindow* dialog;
  int* running;
  WUXMonitor* monitor = nullptr;
};

}  // namespace

YXTGDBAaDAtt* YXTGDBAaDAtt::Current() { return gOpen; }

// Takes the input from the object passed in, and failing that from the active layer of the current
// map. Aggregation without a layer gives null and leaves a dialog that is already open alone; a
// dissolve opens even with no input, since its chooser can supply one later.
YXTGDBAaDAtt* YXTGDBAaDAtt::Open(WUXParent* parent, TYRNObject* mapLayer, int mode) {
  // Fills def and rst from one object and returns false without touching them when the object has
  // no usable layer. It accepts null, because a dynamic_cast of null yields null and falls through
  // to the end.
  auto inputOf = [](TYRNObject* object, LayerDef* def, RSTAbstract** rst) {
    if (auto* mapVector = dynamic_cast<TYRNMapVectorLayer*>(object)) {
      GDBLayer_t* layer = mapVector->GetGDBLayer();
      if (!layer) return false;
      def->Set(GDBLayer2fp(layer), kVectorKind, GDBLayer2Segment(layer), 0);
      *rst = static_cast<RSTAbstract*>(mapVector->GetActiveRST());
      return true;
    }
    // A plain vector layer has no representation table to offer, so rst stays null and the dialog
    // can group by attributes only.
    if (auto* vector = dynamic_cast<TYRNVectorLayer*>(object)) {
      GDBLayer_t* layer = vector->GetGDBLayer();
      if (!layer) return false;
      def->Set(GDBLayer2fp(layer), kVectorKind, GDBLayer2Segment(layer), 0);
      return true;
    }
    // Both raster map layers reach their channel through the same port, but only the thematic one
    // supplies a representation table.
    auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(object);
    if (thematic || dynamic_cast<TYRNMapPCTLayer*>(object)) {
      TYRNMapLayerPort* port = static_cast<TYRNMapLayer*>(object)->FindPort("PCTImage");
      auto* channel = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
      if (!channel) return false;
      def->Set(channel->GetFilePointer(), kThematicKind, channel->GetIndex(), 0);
      if (thematic) *rst = thematic->GetRST(0);
      return true;
    }
    return false;
  };
  LayerDef def;
  def.Set(nullptr, -1, -1, 0);
  RSTAbstract* rst = nullptr;
  if (!inputOf(mapLayer, &def, &rst)) {
    TYRNMap* map = ViewerCurrentMap();
    if (!inputOf(map ? map->GetActiveLayer() : nullptr, &def, &rst)) {
      def.Set(nullptr, -1, -1, 0);
      rst = nullptr;
    }
  }
  // Tested before the old dialog is closed, so a failed request does not cost the user the dialog
  // they have.
  if (mode == kAggregate && !def.GetGDBLayer()) return nullptr;
  if (gOpen) gOpen->DestroyNow();
  return new YXTGDBAaDAtt(parent, def, rst, mode);
}

// The order matters: CountLayer fills the counts that UpdateForLayer displays, and Build creates
// the widgets that UpdateForLayer and TakeInput change. The window is popped up last, when its
// size and contents are settled.
YXTGDBAaDAtt::YXTGDBAaDAtt(WUXParent* parentOf, const LayerDef& layer, RSTAbstract* table, int modeOf)
    : parent(parentOf), mode(modeOf), input(layer), rst(table) {
  gOpen = this;
  CountLayer();
  Build();
  GDBLayer_t* gdb = input.GetGDBLayer();
  if (mode == kAggregate) {
    UpdateForLayer(gdb);
  } else if (!gdb) {
    UpdateForLayer(nullptr);
    // With no input there is nothing to derive the output kind from. TakeInput enables this
    // chooser again as soon as a layer is chosen.
    outputChooser->SetSensitive(0);
  } else {
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* files = project ? project->GetFileManager() : nullptr;
    FMGDBFile* entry = files ? files->FindByHandle(input.GetFILEPtr()) : nullptr;
    // The project lists raster channels under LAYERDEF_IMAGE, not under the kind the input
    // carries, so the type is translated for the lookup.
    FMLayerInfo* info =
        entry ? entry->FindLayerInfo(RasterInput() ? LAYERDEF_IMAGE : kVectorKind, input.GetIndex()) : nullptr;
    // A file the project does not list is shown by the name behind its handle, and its layer by
    // the bare layer name instead of the full description.
    inputChooser->SetFileName(entry ? files->GetFileName(entry->GetFileId()) : fp2filename(input.GetFILEPtr()));
    const char* full = info ? info->GetFullDescription() : nullptr;
    inputChooser->SetLayerText(full ? full : gdb->pszName, 1);
    // The chooser answers once its event is delivered, and may not know
    // the layer (of a file the project does not list): the layer given is
    // the input till then.
    TakeInput(layer);
    // A raster's attribute table is a table by nature.
    if (!RasterInput() && GDBGetLayerType(gdb, 0) == GDB_LTYPE_TABLE)
      Say(YXTDialogWarning, "Warning",
          "@AAD_DissolveNoGeographic:Current input layer can not be used for Dissolve\nbecause it has no geographic "
          "data.",
          "Ok", 0);
  }
  Resize(1);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The window is deleted later than this object, so the callbacks on it that target this object are
// removed first. Otherwise a late event would reach EventCB with a dead pointer.
YXTGDBAaDAtt::~YXTGDBAaDAtt() {
  if (gOpen == this) gOpen = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->RequestDeferredDelete();
  }
}

// Closes any list a table has open, then deletes the object. Callers must touch no member
// afterwards; Run and EventCB return straight after it.
void YXTGDBAaDAtt::DestroyNow() {
  if (simpleTable) simpleTable->CloseList();
  if (advancedTable) advancedTable->CloseList();
  delete this;
}

// Must run whenever input changes and before UpdateForLayer, which shows these numbers. No layer
// gives zero for all of them.
void YXTGDBAaDAtt::CountLayer() {
  GDBLayer_t* layer = input.GetGDBLayer();
  selectedCount = layer ? GDBGetLayerSelectionCount(layer) : 0;
  shapeCount = layer ? GDBGetNumShapes(layer) : 0;
  fieldCount = layer ? GDBGetNumFields(layer) : 0;
  rowCount = 0;
  // Counted integer fields are left out. A layer with 5 fields, 2 of them counted integers, gives
  // a rowCount of 3.
  for (int f = 0; f < fieldCount; ++f)
    if (GDBGetFieldType(layer, f) != GDB_FIELD_COUNTED_INT) ++rowCount;
}

// Shows a message over the dialog's display and returns the reply. With no display at all it
// returns 0, which the overwrite questions take as a refusal because they go ahead only on 1.
int YXTGDBAaDAtt::Say(int type, const char* title, const char* text, const char* buttons, int preselected) {
  WUXDisplay* display = window && window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  return display ? display->PopupDialog(static_cast<WUXDialogType>(type), title, text, buttons, preselected) : 0;
}

// Creates the widgets from top to bottom, each attached to the one before. The choosers, the
// option area and the diagonal box exist for a dissolve only, so code shared with aggregation has
// to test those pointers or the mode first.
void YXTGDBAaDAtt::Build() {
  std::string title;
  if (mode == kDissolve) {
    title = "@DissolveAttributesTitle:Dissolve";
  } else {
    GDBLayer_t* layer = input.GetGDBLayer();
    const char* path = fp2filename(input.GetFILEPtr());
    const char* base = path ? std::strrchr(path, '/') : nullptr;
    char text[1024];
    // For example "Aggregate Attributes: roads.pix - 3 [VEC] ROADS:Main roads". A path without a
    // slash is shown whole, missing names become empty, and text beyond the buffer is cut off.
    std::snprintf(text, sizeof text, "%s: %s - %d [VEC] %s:%s",
                  NLSLookup("@AggregateAttributesTitle:Aggregate Attributes"),
                  base   ? base + 1
                  : path ? path
                         : "",
                  input.GetIndex(), layer && layer->pszName ? layer->pszName : "",
                  layer && layer->pszDescription ? layer->pszDescription : "");
    title = text;
  }
  window = new WUXWindow(parent, "YXTGDBAaDAtt", wuxTitle, title.c_str(), wuxResizable, 3, wuxEnd);
  // Registers EventCB with this object as target and the action packed into the user data pointer;
  // EventCB unpacks it through the same integer type.
  auto listen = [this](XOMEvObject* source, int code, Action action, EvPriority priority = EvImmediate) {
    source->AddCallback(code, EventCB, priority, this, reinterpret_cast<void*>(intptr_t{action}));
  };
  listen(window, WUXGeometryEvent::Code, kGeometry, EvUrgent);
  listen(window, WUXCloseRequestEvent::Code, kClosed);
  // Tracks the lowest widget placed so far. It is null for aggregation, so there the check box has
  // no chooser to attach to and starts the window.
  WUXElement* above = nullptr;
  if (mode == kDissolve) {
    const int kinds[] = {kVectorKind, kThematicKind};
    inputChooser = new LayerChooser(window, "InputSelector", kinds, 2, 0,
                                    WUXResList(wuxKeyFromList, wuxTitle, "@@Input", wuxFileMask, "*.*", wuxEnd));
    outputChooser = new LayerChooser(window, "OutputSelector", kinds, 2, 1,
                                     WUXResList(wuxKeyFromList, wuxTitle, "@@Output", wuxFileMask, "*.zyq", wuxEnd));
    outputChooser->Place(wuxTopAttach, inputChooser, wuxEnd);
    // The choosers are listened to at normal priority, unlike the other controls, so their changes
    // are handled after the event is delivered. This is why the constructor calls TakeInput
    // itself.
    listen(inputChooser, WUXValueChangedEvent::Code, kInput, EvNormal);
    listen(outputChooser, WUXValueChangedEvent::Code, kOutput, EvNormal);
    above = outputChooser;
  }
  selectedOnly = new WUXCheckBox(window, "AADFeatSeledCK", wuxText,
                                 mode == kDissolve ? "@AAD_DisFeatSeled:Dissolve selected shapes only"
                                                   : "@AAD_AggFeatSeled:Aggregate selected shapes only",
                                 wuxEnd);
  if (above) selectedOnly->Place(wuxTopAttach, above, wuxEnd);
  selectedLabel = new WUXLabel(window, "AADFeatSeledL", wuxText, "(0 of 0 shapes selected)", wuxEnd);
  selectedLabel->Place(wuxTopAttach, selectedOnly, wuxEnd);
  above = selectedLabel;
  if (mode == kDissolve) {
    optionArea = new WUXArea(window, "AADDisOptArea", wuxTitle, "@AAD_Dissolveoption:Dissolve option", wuxEnd);
    optionArea->Place(wuxLeftAttach, selectedOnly, wuxTopAttach, above, wuxEnd);
    optionRadio = new WUXRadioManager(optionArea, "AADDissolveOptRM", wuxEnd);
    auto* adjacent =
        new WUXRadioButton(optionArea, "AADAdjacentRB", wuxText, "@OnlyAdjacentShapes:only adjacent shapes", wuxEnd);
    auto* all = new WUXRadioButton(optionArea, "AADAllShapesRB", wuxText, "@AllShapes:All Shapes", wuxTopAttach,
                                   adjacent, wuxEnd);
    optionRadio->AddRadioButton(adjacent);
    optionRadio->AddRadioButton(all);
    // Selections follow the order in which the buttons were added: 0 is only adjacent shapes, 1 is
    // all shapes. The rest of the class compares with 1, so the order of the two AddRadioButton
    // calls must not change.
    optionRadio->SetSelection(0, 0, 0);
    listen(optionRadio, WUXValueChangedEvent::Code, kOption);
    diagonal = new WUXCheckBox(optionArea, "AAPixelMeetDiagCK", wuxText,
                               "@AAPixelMeetDiagCK:Pixels that meet at a diagonal", wuxTopAttach, all, wuxEnd);
    // Stays disabled until TakeInput finds a raster input; vector dissolves do not use it.
    diagonal->SetSensitive(0);
    above = optionArea;
  }
  mainArea = new WUXArea(window, "AADArea", wuxTopAttach, above, wuxEnd);
  usingArea =
      new WUXArea(mainArea, "AADUseArea", wuxTitle,
                  mode == kDissolve ? "@DissolveUsing:Dissolve Using" : "@AggregateUsing:Aggregate Using", wuxEnd);
  usingArea->Move(kSpacing, kSpacing);
  usingRadio = new WUXRadioManager(usingArea, "AADCurDOrAttRMRM", wuxEnd);
  auto* rep = new WUXRadioButton(usingArea, "AADRepValuesRB", wuxText, "@RepValues:Representation Values", wuxEnd);
  auto* att = new WUXRadioButton(usingArea, "AADAttributesRB", wuxText, "@AAD_Attributes:Attribute(s)", wuxTopAttach,
                                 rep, wuxEnd);
  usingRadio->AddRadioButton(rep);
  usingRadio->AddRadioButton(att);
  // Starts on attributes, the choice that needs no representation table. ByAttributes relies on
  // that button being added second and so having index 1.
  usingRadio->SetSelection(1, 0, 0);
  listen(usingRadio, WUXValueChangedEvent::Code, kUsing);
  advancedButton =
      new WUXButton(mainArea, "AADSimpAdvB", wuxText, "@AdvancedLL:Advanced >>", wuxLeftAttach, usingArea, wuxEnd);
  listen(advancedButton, WUXSelectEvent::Code, kAdvanced);
  addCount = new WUXCheckBox(mainArea, "AADAddCountCK", wuxText, "@AAD_AddCount:Add a count field", wuxLeftAttach,
                             usingArea, wuxTopAttach, advancedButton, wuxEnd);
  GDBLayer_t* layer = input.GetGDBLayer();
  // Both tables are attached to the same place below the using area and hold the same layer; only
  // one is visible at a time. SwitchSimpleAdvanced carries the settings across and swaps them.
  simpleTable = new YXTCalTable(mainArea, "AADSimpleT", layer, 0, mode,
                                WUXResList(wuxXSize, 420, wuxYSize, 200, wuxTopAttach, usingArea, wuxEnd));
  advancedTable = new YXTCalTable(mainArea, "AADAdvancedT", layer, 1, mode,
                                  WUXResList(wuxXSize, 600, wuxYSize, 200, wuxTopAttach, usingArea, wuxEnd));
  advancedTable->SetVisible(0);
  AddOkCancelHelpButtons(window, EventCB, this, kOk, kCancel, kHelp);
}

// Brings the widgets in line with the layer and with the counts from CountLayer, for example "(3
// of 20 shapes selected)". Null is allowed and disables what needs a layer. Both tables get the
// layer, the hidden one too, so their rows keep matching.
void YXTGDBAaDAtt::UpdateForLayer(GDBLayer_t* layer) {
  selectedOnly->SetSensitive(selectedCount > 0);
  char text[128];
  std::snprintf(text, sizeof text, "(%d of %d shapes selected)", selectedCount, shapeCount);
  selectedLabel->SetText(text, 0);
  selectedLabel->SetSensitive(selectedCount > 0);
  // Grouping by representation values needs a representation table, so without one the choice is
  // disabled and stays as it is.
  usingArea->SetSensitive(rst != nullptr);
  usingRadio->SetSensitive(rst != nullptr);
  if (optionArea) optionArea->SetSensitive(layer != nullptr);
  advancedButton->SetSensitive(layer != nullptr);
  addCount->SetSensitive(layer != nullptr);
  simpleTable->SetSensitive(layer != nullptr);
  simpleTable->SetLayer(layer, nullptr);
  advancedTable->SetLayer(layer, nullptr);
}

// Answers both choosers. A change of input first replaces the layer; then either change reworks
// what depends on the pair, namely whether representation values may be used and whether the
// output is the input itself.
void YXTGDBAaDAtt::OnLayerChanged(const char* which) {
  if (which && !strcasecmp(which, "InputLayer") && inputChooser) {
    LayerDef chosen = inputChooser->GetLayerDef(0);
    // A layer the chooser cannot name (of a file the project does not
    // list) stays the input.
    if (chosen.GetGDBLayer() || !input.GetGDBLayer()) TakeInput(chosen);
  }
  if (!inputChooser || !outputChooser) return;
  const char* inFile = inputChooser->GetFileName();
  // The representation table came with the layer the dialog was opened on, so it is offered only
  // while the input file is the active layer entry. This has to follow TakeInput, whose
  // UpdateForLayer looks at rst alone.
  usingRadio->SetSensitive(inFile && !strcasecmp(inFile, NLSLookup("@ActiveLayer:(Active Layer)")) && rst);
  // Cleared first and set again only when file and layer both match, so the early return below
  // leaves it at 0.
  inPlace = 0;
  const std::string outFile = outputChooser->GetFileName() ? outputChooser->GetFileName() : "";
  // A name that maps to no format is accepted if the file exists. For a new file there would be no
  // way to tell which format to create, so the layer text is emptied and the user is told.
  if (!outFile.empty() && GDBFilename2Format(outFile.c_str()) == -1 &&
      !outputChooser->GetFileBox()->FileExists(outFile.c_str())) {
    Say(YXTDialogError, "@@Error",
        "@FileNeedExtension:The output File has to have a extension.\nPlease specify a output file with destination.",
        "@@OK", 0);
    outputChooser->SetLayerText("", 0);
    return;
  }
  // Names are compared without regard to case. CheckDissolve compares the layers themselves later
  // and may still set inPlace where the names did not reveal it.
  const char* inLayer = inputChooser->GetLayerName();
  const char* outLayer = outputChooser->GetLayerName();
  if (inFile && !outFile.empty() && !strcasecmp(inFile, outFile.c_str()) && inLayer && outLayer &&
      !strcasecmp(inLayer, outLayer))
    inPlace = 1;
}

// Makes chosen the input and resets everything that depends on it: counts, tables, fixed row,
// dissolve option, output kinds and the diagonal box. It uses the choosers and option widgets, so
// it is for the dissolve dialog only.
void YXTGDBAaDAtt::TakeInput(const LayerDef& chosen) {
  // Assigning the new layer replaces the whole LayerDef, definitions included, so the present ones
  // are set aside and put back.
  const std::vector<AttAggrDef> kept = input.GetAttDefs();
  input = chosen;
  input.GetAttDefs() = kept;
  CountLayer();
  GDBLayer_t* layer = input.GetGDBLayer();
  UpdateForLayer(layer);
  Resize(1);
  simpleTable->Redraw();
  advancedTable->Redraw();
  if (!layer) return;
  // The key row of the previous layer means nothing for this one. It stays at -1, no fixed row,
  // unless the raster branch finds a match.
  keyRow = -1;
  simpleTable->SetFixedRow(-1);
  advancedTable->SetFixedRow(-1);
  if (RasterInput()) {
    optionRadio->SetSensitive(1);
    outputChooser->SetLayerKinds(kThematicKind);
    outputChooser->SetSensitive(1);
    // Anything but selection 1 counts as adjacent only, so the diagonal box is ticked and usable
    // exactly when regions are merged by touching.
    const int adjacent = optionRadio->GetSelection(nullptr) != 1;
    diagonal->SetPressed(adjacent, 0);
    diagonal->SetSensitive(adjacent);
    // The join's key field is what the pixel values stand for: its row is
    // marked and keeps its state.
    const char* key = GDBFetchMetaDataEntry(input.GetFILEPtr(), LAYERDEF_IMAGE, input.GetIndex(), "Join1_ForeignKey");
    // The row is looked up in the visible table but fixed in both, which works because the same
    // row number stands for the same field in each.
    YXTCalTable* shown = ShownTable();
    for (int r = 0; key && r < shown->GetRowCount(); ++r) {
      // Rows and fields are numbered separately, so the field behind a row has to be asked for
      // before its name can be compared with the key.
      const char* field = GDBGetFieldName(layer, shown->GetRowFieldIndex(r));
      if (field && !strcasecmp(field, key)) {
        keyRow = r;
        break;
      }
    }
    simpleTable->SetFixedRow(keyRow);
    advancedTable->SetFixedRow(keyRow);
    return;
  }
  const unsigned type = GDBGetLayerType(layer, 1);
  // Points and nodes have no edge to share with a neighbour, so the option is set to all shapes
  // and locked.
  if (type == GDB_LTYPE_TOPO_NODES || type == GDB_LTYPE_POINTS || GDBIsTopoLayer(layer) == GDB_TOPO_NODES) {
    optionRadio->SetSelection(1, 0, 0);
    optionRadio->SetSensitive(0);
  } else {
    optionRadio->SetSensitive(1);
  }
  outputChooser->SetLayerKinds(kVectorKind);
  outputChooser->SetSensitive(1);
  // Meeting at a diagonal is a matter of pixels, so a vector input clears the box as well as
  // disabling it.
  diagonal->SetPressed(0, 0);
  diagonal->SetSensitive(0);
}

// Copies the settings of the visible table into the other and swaps them. Going to the advanced
// table keeps everything; going back keeps one function per row, since the simple table has room
// for no more.
void YXTGDBAaDAtt::SwitchSimpleAdvanced() {
  YXTCalTable* from = ShownTable();
  YXTCalTable* to = advanced ? simpleTable : advancedTable;
  // A list left open would belong to a table about to be hidden.
  from->CloseList();
  for (int r = 0; r < from->GetRowCount() && r < to->GetRowCount(); ++r) {
    if (!advanced) {
      // The simple table holds one column number per row: 0 for based on, 1 to 9 for a statistic,
      // negative for none. The advanced table holds a state per column, where 0 in the first
      // column means based on and 1 in a statistic's column means chosen.
      const int f = from->RowFunction[r];
      auto& states = to->RowFunctions[r];
      const int wasBased = states[0] == 0;
      if (f == 0) {
        // The based-on state is changed through a toggle, so it is called only when the state
        // differs; an unconditional call would switch a correct row off.
        if (!wasBased) to->ToggleBasedOn(r);
        for (int c = YXTCalTable::kFirst; c <= YXTCalTable::kStdDev; ++c) states[c] = 0;
      } else {
        if (wasBased) to->ToggleBasedOn(r);
        for (int c = YXTCalTable::kFirst; c <= YXTCalTable::kStdDev; ++c) states[c] = c == f ? 1 : 0;
      }
      // The simple table has no weighted function, so the advanced row starts with none.
      states[YXTCalTable::kWeighted] = -1;
    } else {
      const auto& states = from->RowFunctions[r];
      // Based on wins, then the first chosen statistic from the left. A row with columns 3 and 5
      // chosen becomes 3, and both the 5 and a weighting are dropped. A row with nothing chosen
      // becomes -1.
      int chosen = -1;
      if (states[0] == 0) chosen = 0;
      for (int c = YXTCalTable::kFirst; c <= YXTCalTable::kStdDev && chosen < 0; ++c)
        if (states[c] == 1) chosen = c;
      to->RowFunction[r] = chosen;
    }
  }
  to->SetFixedRow(keyRow);
  advanced = !advanced;
  // The caption names the view the button leads to, not the one now shown, so it is set after the
  // flag has flipped.
  advancedButton->SetText(advanced ? "@AAD_SSimp:<< Simple" : "@AdvancedLL:Advanced >>", 0);
  from->SetVisible(0);
  to->SetVisible(1);
  to->Redraw();
  Resize(1);
}

// Representation values and based-on fields are two rival ways to form groups. Choosing the former
// switches off the based-on rows in both tables and locks them; choosing attributes again unlocks
// the tables but does not switch those rows back on here.
void YXTGDBAaDAtt::OnUsingChanged() {
  const int byAttributes = ByAttributes();
  for (YXTCalTable* table : {simpleTable, advancedTable}) {
    if (!byAttributes)
      for (int r = 0; r < table->GetRowCount(); ++r)
        if ((table->IsAdvanced() ? table->RowFunctions[r][0] : table->RowFunction[r]) == 0) table->ToggleBasedOn(r);
    table->SetLocked(!byAttributes);
  }
  ShownTable()->Redraw();
}

int YXTGDBAaDAtt::ByAttributes() const { return usingRadio->GetSelection(nullptr) == 1; }

// With initial set, the window is fitted to its contents; without it, the contents are fitted to
// the window after the user has resized it.
void YXTGDBAaDAtt::Resize(int initial) {
  if (!window) return;
  YXTCalTable* table = ShownTable();
  if (initial) {
    // The table height is held between 100 and 260: 200 stays 200, 400 becomes 260 and 50 becomes
    // 100.
    const int tableHeight = std::min(260, std::max(table->GetYSize(), 100));
    table->Resize(table->GetXSize(), tableHeight);
    // A table 420 wide, if wider than the controls above it, gives an area of 420 + 22 = 442. The
    // window would then need 464 and gets the minimum of 520. A table 600 wide gives 622 and 644.
    const int areaWidth =
        std::max(table->GetXSize(), usingArea->GetXSize() + advancedButton->GetXSize() + kSpacing) + 2 * kSpacing;
    const int areaHeight = usingArea->GetYSize() + tableHeight + 3 * kSpacing + addCount->GetYSize();
    mainArea->Resize(areaWidth, areaHeight);
    const int width = std::max(areaWidth + 2 * kSpacing, 520);
    const int height = mainArea->GetYOff() + areaHeight + 80;
    // The window only grows here. Whatever larger size the user has given it survives a change of
    // layer or table.
    window->ResizeClientRegion(std::max(window->GetClientXSize(), width), std::max(window->GetClientYSize(), height));
    return;
  }
  // With a client height of 500 and the area starting at 120, 500 - 120 - 22 - 40 leaves 318. A
  // table starting 100 down in the area then becomes 218 high. Results too small to be useful
  // leave the sizes alone.
  const int height = window->GetClientYSize() - mainArea->GetYOff() - 2 * kSpacing - 40;
  if (height > 0) {
    mainArea->Resize(mainArea->GetXSize(), height);
    for (YXTCalTable* t : {simpleTable, advancedTable})
      if (height - t->GetYOff() > 40) t->Resize(t->GetXSize(), height - t->GetYOff());
  }
}

// Rebuilds the definitions from the visible table only, starting from an empty list so a second
// try after a failure does not add them twice. Run calls this before Aggregate or Dissolve, which
// read the result.
void YXTGDBAaDAtt::BuildDefinitions() {
  input.GetAttDefs().clear();
  GDBLayer_t* layer = input.GetGDBLayer();
  const int byAttributes = ByAttributes();
  // Adds one definition with the field's name and default value. A negative field, or a field
  // without a default, gets a zeroed GDBField.
  auto add = [&](int field, int code, int weight) {
    const GDBField* fallback = layer && field >= 0 ? GDBGetFieldDefault(layer, field) : nullptr;
    input.SetAttDef(field, static_cast<AggrFuncType>(code), weight,
                    layer && field >= 0 ? GDBGetFieldName(layer, field) : nullptr, fallback ? *fallback : GDBField{});
  };
  YXTCalTable* table = ShownTable();
  for (int r = 0; r < table->GetRowCount(); ++r) {
    const int field = table->GetRowFieldIndex(r);
    if (advanced) {
      // One advanced row can give several definitions: with columns 1 and 3 chosen it adds the
      // field twice, with codes 0 and 2. A based-on row adds just its key, or nothing when
      // grouping goes by representation values.
      const auto& states = table->RowFunctions[r];
      if (states[0] == 0) {
        if (byAttributes) add(field, AGGR_BASED_ON, -1);
        continue;
      }
      for (int c = YXTCalTable::kFirst; c <= YXTCalTable::kStdDev; ++c)
        if (states[c] == 1) add(field, CodeOfStatistic(c), -1);
      // The weighted state is not a yes or no: any value from 0 up is itself passed on as the
      // weight argument, and -1 means no weighting. A test for nonzero would lose 0.
      if (states[YXTCalTable::kWeighted] >= 0) add(field, AGGR_WEIGHTED, states[YXTCalTable::kWeighted]);
    } else {
      // A simple row gives at most one definition: 0 a grouping key, 1 to 9 the codes 0 to 8, and
      // a negative value nothing.
      const int f = table->RowFunction[r];
      if (f == 0 && byAttributes) add(field, AGGR_BASED_ON, -1);
      if (f >= YXTCalTable::kFirst && f <= YXTCalTable::kStdDev) add(field, CodeOfStatistic(f), -1);
    }
  }
  // The count belongs to no source field, so it is defined with field -1, no name and a default of
  // zero.
  if (addCount->GetPressed()) {
    GDBField zero{};
    zero.i = 0;
    input.SetAttDef(-1, AGGR_COUNT, -1, nullptr, zero);
  }
}

// Groups the shapes, then writes one aggregated result into a temporary layer and returns that
// layer, or null on failure. Where errorReported is set the user has already been told; for the
// other null returns Run shows the general message.
GDBLayer_t* YXTGDBAaDAtt::Aggregate() {
  GDBLayer_t* layer = input.GetGDBLayer();
  ShapeGroup groups;
  // The selection is used only when the box is ticked and something is selected, so a tick left
  // over on a disabled box does not give an empty run.
  if (!groups.SetShapeIds(layer, selectedOnly->GetPressed() && selectedCount > 0 ? 1 : 0)) return nullptr;
  // The keys are the based-on definitions that BuildDefinitions has just made. With none of them
  // the attribute grouping is skipped and the groups stay as SetShapeIds left them.
  if (ByAttributes()) {
    std::vector<int> keys;
    for (const AttAggrDef& def : input.GetAttDefs())
      if (def.GetAggrFunc() == AGGR_BASED_ON) keys.push_back(def.GetFieldIndex());
    if (!keys.empty() && !groups.AttrGrouping(keys.data(), static_cast<int>(keys.size()), nullptr, nullptr)) {
      ReportFailure();
      errorReported = 1;
      return nullptr;
    }
  } else if (!rst || !groups.RSTGrouping(rst->GetREPStyleList())) {
    ReportFailure();
    errorReported = 1;
    return nullptr;
  }
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files) return nullptr;
  int id = -1;
  GDBLayer_t* output =
      files->CreateTempVectorLayer(NLSLookup("@@Aggregate"), NLSLookup("@@Aggregate"), "", &id, 512, 512);
  if (!output) return nullptr;
  DLAggregateShapes aggregate(layer, &input, &groups);
  return aggregate.AggregateShapes(output) ? output : nullptr;
}

// Validates the chosen output, asks before overwriting and, where a new output is wanted, has the
// chooser create it. Returns 1 to go ahead. It may set inPlace, so Dissolve must call it before
// reading that flag.
int YXTGDBAaDAtt::CheckDissolve() {
  // Setting errorReported keeps Run from adding its general failure message on top of the specific
  // one shown here.
  auto refuse = [this](int type, const char* title, const char* text, const char* button) {
    Say(type, title, text, button, 0);
    errorReported = 1;
    return 0;
  };
  GDBLayer_t* in = input.GetGDBLayer();
  if (outputChooser->GetOutputType() == 1) {
    const std::string file = outputChooser->GetFileName() ? outputChooser->GetFileName() : "";
    const std::string layer = outputChooser->GetLayerName() ? outputChooser->GetLayerName() : "";
    if (file.empty() || layer.empty())
      return refuse(YXTDialogWarning, "@@Warning", "@Warning-InvalidFile:Please specify proper output file and layer.",
                    "@@OK");
    if (DKCheck(file.c_str())) {
      TYRNProject* project = TYRNGetCurrentProject();
      FMFileManager* files = project ? project->GetFileManager() : nullptr;
      FMGDBFile* entry = files ? files->FindByName(file.c_str()) : nullptr;
      FILE* fp = entry ? entry->GetGDBFile() : nullptr;
      // A file the project already has open is checked through its own handle and left open. Only
      // a handle opened here is closed again, and not before the capabilities have been read.
      const bool opened = fp == nullptr;
      if (!fp) fp = GDBOpen(file.c_str(), "r");
      const GDBInfo_s* info = fp ? GDBGetFormatInfo(fp2type(fp)) : nullptr;
      const bool writable = info && info->Caps.CanModifyShapes == 1 && info->Caps.CanModifyAttributes == 1 &&
                            info->Caps.CanModifyOverlayOutput == 1;
      if (opened && fp) GDBClose(fp);
      if (!writable)
        return refuse(YXTDialogWarning, "@@Warning", "@AAD-Warning-CantModifyFile:The output file cannot be modified.",
                      "@@OK");
    }
    if (in && !RasterInput() && GDBGetLayerType(in, 0) == GDB_LTYPE_TABLE)
      return refuse(YXTDialogWarning, "Warning",
                    "@AAD_DissolveNoGeographic1:Current input layer can not be used for Dissolve\nbecause it has no "
                    "geographic data!",
                    "Ok");
    // Left null for a raster, so the checks on topology and overwriting below apply to vector
    // layers only.
    GDBLayer_t* out = RasterInput() ? nullptr : outputChooser->GetGDBLayer();
    // Arcs, nodes and areas of one topology refer to each other. Writing the result over a partner
    // layer would destroy data the input still needs while it is being read.
    if (in && out && GDBLayer2fp(out) == GDBLayer2fp(in) && out != in) {
      GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
      GDBGetTopoLayers(in, &arcs, &nodes, &areas);
      if (out == arcs || out == nodes || out == areas)
        return refuse(YXTDialogError, "@@Error",
                      "@LayerHasRef:The output cannot be written to a segment that is referenced by the input.\nPlease "
                      "splease specify a different output destination.",
                      "@@OK");
    }
    if (in && out == in) {
      if (GDBIsTopoLayer(in) == GDB_TOPO_NODES)
        return refuse(YXTDialogError, "@@Error",
                      "@LayerIsNode:Unable to perform dissolve. Topological nodes cannot be updated via dissolve. "
                      "\nPlease specify a different output.",
                      "@@OK");
      // Any reply other than 1 stops the run. The user has made that choice, so it is flagged as
      // reported and no failure message follows.
      if (Say(YXTDialogQuestion, "@OverwriteConfirm:Overwrite Confirm",
              "@AAD_OverwriteL_Massage:Are you sure you want to update input layer?", "@@Yes|@@No", 1) != 1) {
        errorReported = 1;
        return 0;
      }
      inPlace = 1;
    } else if (!outputChooser->IsNewFile() && out && layer != outputChooser->NewLayerName(file.c_str())) {
      // Asked when the file is not new, the chosen layer exists and its name is not the one the
      // chooser gives to a new layer.
      if (Say(YXTDialogQuestion, "@OverwriteConfirm:Overwrite Confirm",
              "@AAD_OverwriteF_Massage:Are you sure you want to overwrite existing layer?", "@@Yes|@@No", 0) != 1) {
        errorReported = 1;
        return 0;
      }
    }
  } else {
    FILE* fp = input.GetFILEPtr();
    const int raster = RasterInput() ? 1 : 0;
    // The new output takes the size of the input's file, or 512 by 512 without a file. A raster
    // output also takes the data type of the input channel, so its pixel values fit.
    outputChooser->CreateOutputLayer(raster, fp ? GDBChanXSize(fp) : 512, fp ? GDBChanYSize(fp) : 512,
                                     raster ? GDBChanType(fp, input.GetIndex()) : 1, 0);
  }
  // Without a representation table and without grouping by attributes there is nothing to decide
  // which shapes belong together.
  if (!ByAttributes() && !rst)
    return refuse(YXTDialogWarning, "@@Warning", "@Warning-InvalidFile:Please specify proper output file and layer.",
                  "@@OK");
  return 1;
}

// Runs the dissolve and returns the resulting layer, or null. For unstructured vector input it may
// also hand back pairs of old and new ids; the array then belongs to the caller, and Run releases
// it with free.
GDBLayer_t* YXTGDBAaDAtt::Dissolve(int* unprocessedCount, int** pairs) {
  *unprocessedCount = 0;
  *pairs = nullptr;
  if (!CheckDissolve()) return nullptr;
  GDBLayer_t* in = input.GetGDBLayer();
  if (!in) return nullptr;
  const int all = optionRadio->GetSelection(nullptr) == 1;
  if (RasterInput()) return DissolveRaster(all);
  DLWindowState state;
  // All shapes gives 2 whatever the output. For adjacent shapes the mode is 0 when the input
  // itself is updated and 1 when the result goes to another layer.
  state.DissolveMode = all ? 2 : inPlace ? 0 : 1;
  state.InputLayer = input;
  GDBLayer_t* out = outputChooser->GetOutputType() == 0 ? outputChooser->GetGDBLayer() : outputChooser->GetGDBLayer();
  if (inPlace) out = in;
  const std::string file = outputChooser->GetFileName() ? outputChooser->GetFileName() : "";
  if (out) {
    state.OutputLayer.Set(GDBLayer2fp(out), kVectorKind, GDBLayer2Segment(out), 0);
    // An output that is the input is not listed as an existing output, which leaves this pointer
    // for a separate layer that will be replaced.
    state.ExistingOutputLayer = out == in ? nullptr : out;
    state.OutputSegment = GDBLayer2Segment(out);
    state.LayerName = out->pszName ? out->pszName : "";
  } else {
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* files = project ? project->GetFileManager() : nullptr;
    FMGDBFile* entry = files && !file.empty() ? files->FindByName(file.c_str()) : nullptr;
    // For a layer still to be made the index is -1. The handle is null when the project does not
    // have the file open, and the file is then known by OutputFileName alone.
    state.OutputLayer.Set(entry ? entry->GetGDBFile() : nullptr, kVectorKind, -1, 0);
    state.OutputSegment = -1;
    state.LayerName = outputChooser->GetLayerName() ? outputChooser->GetLayerName() : "";
  }
  state.OutputFileName = file;
  state.LayerDescription = state.LayerName;
  state.StyleList = rst ? rst->GetREPStyleList() : nullptr;
  // The style list is passed along whenever there is one, but it takes part in the grouping only
  // if the user chose representation values.
  state.UseStyleList = rst && !ByAttributes() ? 1 : 0;
  state.SelectedOnly = selectedOnly->GetPressed() && selectedCount > 0 ? 1 : 0;
  state.NewOutputFile = outputChooser->GetOutputType() == 0 ? 1 : 0;
  // Declared after the state is filled and before the engine is made, so the engine finds the
  // progress callback in place. It lives until this method returns, past the deletion of the
  // engine.
  DissolveMonitor monitor(window, &running, state);
  DLLayer* engine = nullptr;
  // The engine follows the topology of the input. The input is linked to its partner layers first,
  // passed in the position of its own role: arcs first, nodes second, areas third.
  switch (GDBIsTopoLayer(in)) {
    case GDB_TOPO_ARCS:
      GDBLinkTopoLayers(in, nullptr, nullptr);
      engine = new DLArcLayer(&state);
      break;
    case GDB_TOPO_AREAS:
      GDBLinkTopoLayers(nullptr, nullptr, in);
      engine = new DLAreaLayer(&state);
      break;
    case GDB_TOPO_NODES:
      GDBLinkTopoLayers(nullptr, in, nullptr);
      engine = new DLNodeLayer(&state);
      break;
    default:
      engine = new DLUnstructLayer(&state);
      break;
  }
  GDBLayer_t* result = engine ? engine->StartDissolve() : nullptr;
  // Only the unstructured dissolve carries shapes over unprocessed.
  if (auto* unstructured = dynamic_cast<DLUnstructLayer*>(engine); result && unstructured)
    if (unstructured->GetMappedUnUsedIdNum() > 0) *unprocessedCount = unstructured->GetMappedUnUsedShapeIds(pairs);
  delete engine;
  return result;
}

// Open and the choosers deal in kThematicKind, the raster calls in LAYERDEF_IMAGE, and both count.
// An empty input has type -1 and so is treated as vector.
bool YXTGDBAaDAtt::RasterInput() const { return input.GetType() == kThematicKind || input.GetType() == LAYERDEF_IMAGE; }

// The raster counterpart of the second half of Dissolve, called after CheckDissolve has passed.
// The result returned is the attribute table of the output channel, not the channel.
GDBLayer_t* YXTGDBAaDAtt::DissolveRaster(int all) {
  DLWindowState state;
  state.InputLayer = input;
  // The input may still carry kThematicKind, so the same file and channel are set again under the
  // type used for raster output as well.
  state.InputLayer.Set(input.GetFILEPtr(), LAYERDEF_IMAGE, input.GetIndex(), 0);
  const LayerDef chosen = outputChooser->GetLayerDef(1);
  const std::string file = outputChooser->GetFileName() ? outputChooser->GetFileName() : "";
  if (chosen.GetFILEPtr()) {
    state.OutputLayer.Set(chosen.GetFILEPtr(), LAYERDEF_IMAGE, chosen.GetIndex(), 0);
  } else {
    // A channel still to be made: in the file when the project has it
    // open, else in a new file of that name.
    TYRNProject* project = TYRNGetCurrentProject();
    FMFileManager* files = project ? project->GetFileManager() : nullptr;
    FMGDBFile* entry = files && !file.empty() ? files->FindByName(file.c_str()) : nullptr;
    state.OutputLayer.Set(entry ? entry->GetGDBFile() : nullptr, LAYERDEF_IMAGE, -1, 0);
  }
  FILE* outFile = state.OutputLayer.GetFILEPtr();
  const int outChannel = state.OutputLayer.GetIndex();
  // Decided anew from the file handle and channel, which overrides what OnLayerChanged concluded
  // from the names. It has to come before ExistingOutputLayer and DissolveMode, which depend on
  // it.
  inPlace = outFile == input.GetFILEPtr() && outChannel == input.GetIndex() ? 1 : 0;
  // Channels count from 1 and -1 stands for one still to be made, so only a real channel other
  // than the input is asked for its attribute table.
  if (outFile && outChannel > 0 && !inPlace)
    state.ExistingOutputLayer = GDBRasterGetJoinLayer(outFile, outChannel, nullptr);
  state.DissolveMode = all ? 2 : inPlace ? 0 : 1;
  state.OutputFileName = file;
  state.LayerName = outputChooser->GetLayerName() ? outputChooser->GetLayerName() : "";
  state.LayerDescription = state.LayerName;
  state.StyleList = rst ? rst->GetREPStyleList() : nullptr;
  state.UseStyleList = rst && !ByAttributes() ? 1 : 0;
  state.SelectedOnly = selectedOnly->GetPressed() && selectedCount > 0 ? 1 : 0;
  state.NewOutputFile = outputChooser->GetOutputType() == 0 ? 1 : 0;
  // Ignored when all shapes are merged, since touching plays no part there.
  state.DiagonalConnect = !all && diagonal->GetPressed() ? 1 : 0;
  DissolveMonitor monitor(window, &running, state);
  // Declared after the state and the monitor, so it is destroyed before either of them; it holds a
  // pointer to the state.
  DLRasterLayer engine(&state);
  GDBLayer_t* result = nullptr;
  if (!engine.IsChannelTreatable()) {
    Say(YXTDialogError, "@@Error",
        "@AAD_DissolveNoData:There is no Metadata for NO_DATA_VALUE or\n Pixel value exists without a corresponding "
        "attribute record",
        "Ok", 0);
    // The specific message has been shown, so Run must not follow it with the general one.
    errorReported = 1;
  } else {
    result = engine.StartDissolve();
  }
  return result;
}

void YXTGDBAaDAtt::ReportFailure() {
  char text[512];
  // The looked-up text is used as a format string, so every translation has to keep exactly one %s
  // for the verb.
  std::snprintf(text, sizeof text,
                NLSLookup("@AAD_ErrorMassage:Could not %s attributes.\n Please check your parameters and try again."),
                mode == kDissolve ? "dissolve" : "aggregate");
  Say(YXTDialogError,
      mode == kDissolve ? "@AAD_DErrorMassageT:Fail to dissolve attributes"
                        : "@AAD_AErrorMassageT:Fail to aggregate attributes",
      text, "@@OK", 0);
}

// Lists the id pairs, stored flat: entry k has its original id at 2k and its new id at 2k + 1, so
// k = 1 reads positions 2 and 3. A null array gives the heading alone.
void YXTGDBAaDAtt::ReportUnprocessed(const int* pairs, int count) {
  std::string text = NLSLookup("Dissolve completed but the following shapes were not processed:");
  text += "\n";
  text += NLSLookup("Original ID  -  New ID:");
  for (int k = 0; pairs && k < count; ++k) {
    char line[64];
    // Two ids of at most 11 characters, five spaces and the line break come to 28, well within the
    // buffer.
    std::snprintf(line, sizeof line, "\n%6d     %6d", pairs[2 * k], pairs[2 * k + 1]);
    text += line;
  }
  Say(YXTDialogInformation, "@@Dissolve", text.c_str(), "@@OK", 0);
}

// Carries out the OK button. On failure it returns with the dialog still open, so the settings can
// be corrected and tried again; on success, or without any input layer, the dialog is destroyed
// and no member may be used after that.
void YXTGDBAaDAtt::Run() {
  GDBLayer_t* layer = input.GetGDBLayer();
  if (!layer) {
    DestroyNow();
    return;
  }
  // Cleared for each try, or a message reported last time would suppress the one due now.
  errorReported = 0;
  BuildDefinitions();
  TYRNProject* project = TYRNGetCurrentProject();
  if (mode == kAggregate) {
    GDBLayer_t* result = Aggregate();
    if (!result) {
      if (!errorReported) ReportFailure();
      return;
    }
    TYRNMapLayerFactory* factory = project ? TYRNMapLayerFactory::Instance(project) : nullptr;
    auto* shown = factory ? dynamic_cast<TYRNMapVectorLayer*>(
                                factory->CreateVectorLayer(GDBLayer2fp(result), GDBLayer2Segment(result)))
                          : nullptr;
    // The result is put in a map layer that is hidden and cannot be selected, just to give the
    // table window something to show. If no such layer can be made, the dialog closes without a
    // table window.
    if (shown) {
      shown->SetSelectable(0);
      shown->SetUserVisible(0);
      OpenSSWindow(parent, shown, 1, -1, nullptr);
    }
    DestroyNow();
    return;
  }
  int count = 0;
  int* pairs = nullptr;
  GDBLayer_t* result = Dissolve(&count, &pairs);
  if (!result) {
    if (!errorReported) ReportFailure();
    return;
  }
  // A newly created output has type 0. The flag is passed on to AddFileToMap.
  const int display = outputChooser->GetOutputType() == 0;
  TYRNMap* map = ViewerCurrentMap();
  if (RasterInput()) {
    // Every channel the result is the attribute table of is shown.
    FILE* out = GDBLayer2fp(result);
    if (project && outputChooser->GetDisplayResults())
      for (int channel = 1; channel <= GDBChanNum(out); ++channel)
        if (GDBRasterGetJoinLayer(out, channel, nullptr) == result)
          project->AddFileToMap(out, LAYERDEF_IMAGE, channel, display, nullptr, nullptr);
    // Nothing to free on this path: DissolveRaster reports no unprocessed shapes, so pairs is
    // still null.
    DestroyNow();
    return;
  }
  // The layer was rewritten in place, so the map layers drawn from it are removed before the
  // result is added. Otherwise the same source would be on the map twice.
  if (inPlace && map) {
    const int id = map->FindVectorLayerIdByGDBLayer(layer);
    if (id >= 0) map->RemoveLayersOfSource(id);
  }
  if (project && outputChooser->GetDisplayResults())
    project->AddFileToMap(GDBLayer2fp(result), kVectorKind, GDBLayer2Segment(result), display, nullptr, nullptr);
  if (count > 0) ReportUnprocessed(pairs, count);
  // The pairs are no longer needed once the report has been built from them. Without any, this is
  // free of null, which does nothing.
  free(pairs);
  DestroyNow();
}

// Receives the events of every control registered through listen and of the OK, Cancel and Help
// buttons. Run and DestroyNow may delete the dialog, so nothing after the switch may use self.
void YXTGDBAaDAtt::EventCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBAaDAtt*>(event->GetTarget());
  const auto action = static_cast<Action>(reinterpret_cast<intptr_t>(event->GetUserData()));
  // While a dissolve runs the dialog stays: the run still uses it.
  if (self->running && action != kGeometry) return;
  switch (action) {
    case kOk:
      self->Run();
      break;
    case kCancel:
    case kClosed:
      self->DestroyNow();
      break;
    case kHelp:
      YXTShowHelp(self->mode == kDissolve ? "Vezide_Rozezi|Tools_Dissolve_Attributes"
                                          : "Vezide_Rozezi|Tools_Aggregate_Attributes");
      break;
    case kAdvanced:
      self->SwitchSimpleAdvanced();
      break;
    case kUsing:
      self->OnUsingChanged();
      break;
    case kOption:
      // Diagonal neighbours matter only where touching regions merge.
      if (self->RasterInput()) {
        // Keeps the diagonal box in step with the option in the same way as TakeInput does for a
        // new raster input.
        const int adjacent = self->optionRadio->GetSelection(nullptr) != 1;
        self->diagonal->SetPressed(adjacent, 0);
        self->diagonal->SetSensitive(adjacent);
      }
      break;
    case kInput:
      self->OnLayerChanged("InputLayer");
      break;
    case kOutput:
      self->OnLayerChanged("OutputLayer");
      break;
    case kGeometry:
      self->Resize(0);
      break;
  }
}

namespace {

// Opens the dialog for a panel request and returns 1 if it opened. Only the dissolve command, in
// any case of letters, gives a dissolve; any other command, a null command or no request at all
// means aggregation.
int OpenAggregateDissolve(TYRNPanelRequest* request) {
  const int mode = request && request->command && !strcasecmp(request->command, "Dissolve Attributes")
                       ? YXTGDBAaDAtt::kDissolve
                       : YXTGDBAaDAtt::kAggregate;
  TKVApp* app = GetTKVApp();
  WUXParent* parent =
      app && app->GetDisplay() ? static_cast<WUXParent*>(app->GetDisplay()) : WUXDisplay::GetDefaultDisplay();
  // Without a display there is nothing to put the window on, so the request is declined.
  if (!parent) return 0;
  return YXTGDBAaDAtt::Open(parent, request ? request->object : nullptr, mode) ? 1 : 0;
}

}  // namespace

// Registers the opener only if the name has no panel yet, so a second call changes nothing and an
// earlier registration stays in force.
void InstallAggregateDissolveDialog() {
  if (!TYRNGetCommandPanel("AttributeAggregationPanel"))
    TYRNSetCommandPanel("AttributeAggregationPanel", OpenAggregateDissolve);
}
