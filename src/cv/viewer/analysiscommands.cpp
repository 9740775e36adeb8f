// The handlers of the analysis commands: spatial queries, building and deleting overviews, the channel's attribute
// spreadsheet, the analysis panels and the classification tools, and their registration.
#include "cv/viewer/analysiscommands.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

TYRNAnalysisHooks gNoAnalysis{};
// Points at a real struct at all times, the empty one by default, so code here tests the single
// hook for null and not gAnalysis itself.
const TYRNAnalysisHooks* gAnalysis = &gNoAnalysis;

// ---------------------------------------------------------- the panel table

struct PanelSlot {
  const char* name;
  TYRNPanelOpener opener;
};
// The fixed set of panel names. Openers start null and are filled in through TYRNSetCommandPanel;
// a name that has no row here cannot be given an opener.
PanelSlot gPanelSlots[] = {
    {"AttributeAggregationPanel", nullptr}, {"BufferWizard", nullptr},         {"YXTGDBRecView", nullptr},
    {"LayerOverlayWizard", nullptr},        {"BandCalculationPanel", nullptr}, {"ImportAsciiTPWizard", nullptr},
    {"CheckQuestionDialog", nullptr},       {"TYRNPyramidPanel", nullptr}};

// Answers a pointer into the table itself, so TYRNSetCommandPanel can write the opener through it.
// Case is ignored, and a null or unknown name gives null.
PanelSlot* FindSlot(const char* name) {
  for (PanelSlot& slot : gPanelSlots)
    if (name && !strcasecmp(name, slot.name)) return &slot;
  return nullptr;
}

struct CommandSlot {
  const char* command;
  const char* slot;
};
// Maps commands to slots. Two commands may share one slot, as "Aggregate Attributes" and "Dissolve
// Attributes" do; the opener then tells them apart by the request's command. "CheckQuestionDialog"
// has no row because ChannelTable asks for it directly.
const CommandSlot kCommandSlots[] = {{"Aggregate Attributes", "AttributeAggregationPanel"},
                                     {"Dissolve Attributes", "AttributeAggregationPanel"},
                                     {"Buffer", "BufferWizard"},
                                     {"Record Viewer", "YXTGDBRecView"},
                                     {"LayerOverlay", "LayerOverlayWizard"},
                                     {"BandCalculate", "BandCalculationPanel"},
                                     {"ImportAsciiTablePoint", "ImportAsciiTPWizard"},
                                     {"BuildPyramids", "TYRNPyramidPanel"}};

// Null for a command without a row. TYRNGetCommandPanel turns that null into a null opener, so
// PanelSlotFilled answers 0 for such a command.
const char* SlotOfCommand(const char* command) {
  for (const CommandSlot& entry : kCommandSlots)
    if (command && !strcasecmp(command, entry.command)) return entry.slot;
  return nullptr;
}

// Prefers the user name and falls back to the action's own name when that is null or empty.
// NLSLookup is handed at least an empty string, even without an action.
const char* LabelOf(TYRNAction* action) {
  const char* label = action && action->GetUserNameRef() ? action->GetUserNameRef() : nullptr;
  if (!label || !*label) label = action ? action->GetNameRef() : "";
  return NLSLookup(label ? label : "");
}

// The opener of the slot, or null after telling the user the panel is
// missing from this program.
TYRNPanelOpener OpenerOrNotice(const char* slot, const char* what) {
  // A null slot ends quietly, without the notice: there is no panel name to report.
  if (!slot) return nullptr;
  TYRNPanelOpener opener = TYRNGetCommandPanel(slot);
  if (!opener)
    PostMessageF("@CommandPanelNotAvailable:%s is not available: %s is not part of this program.", what, slot);
  return opener;
}

// A request of the command, for the viewer window's element.
TYRNPanelRequest RequestFor(const char* command, const char* title, TYRNObject* object) {
  // Fields not set here, such as question, checkLabel and checked, start out zeroed. Callers pass
  // the address of their local copy to the opener, so that pointer is valid only until the opener
  // returns.
  TYRNPanelRequest request{};
  request.command = command;
  request.title = title;
  request.object = object;
  request.window = ViewerWindow();
  request.element = request.window ? request.window->GetToolkitWindow() : nullptr;
  return request;
}

// A command whose panel is missing would do nothing: it is greyed.
int PanelSlotFilled(TYRNAction* action, TYRNObject*) {
  return TYRNGetCommandPanel(SlotOfCommand(action ? action->GetNameRef() : nullptr)) != nullptr;
}

// The position in this table is the query kind. SpatialQueryCB relies on it: 0 needs a selection,
// 2 and 3 need a distance. A reordered or longer table means changing those tests and the bound of
// 6 in SpatialQueryKind.
const char* const kQueries[] = {"SQ_FullyWithin",         "SQ_PartiallyWithin", "SQ_WithinDistance",
                                "SQ_FullyWithinDistance", "SQ_Intersect",       "SQ_Contains"};

// Without a default display the warning is dropped silently.
void Warn(const char* title, const char* text) {
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay()) display->PopupDialog(1, title, text, "@@OK", 1);
}

const char kNoBuild[] =
    "@NoOverviewBuildingSupport:Overview building is not supported at the moment. \nPlease make sure that your file "
    "format supports \nthis feature, and that your file is writable.";
const char kNoDelete[] =
    "@NoOverviewDeleteSupport:Overview deletion is not supported at the moment. \nPlease make sure that your file "
    "format supports \nthis feature and that there are actual overviews \nto be deleted.";

// An explicit target wins; otherwise the project's active object is taken. The result is null when
// there is neither, so callers must cope with null.
TYRNObject* TargetOrActive(TYRNObject* target) {
  TYRNProject* project = ViewerProject();
  return target ? target : project ? project->GetActiveObject(nullptr) : nullptr;
}

// A file-manager entry stands for its file object.
TYRNFile* FileOf(TYRNObject* object) {
  if (auto* file = dynamic_cast<TYRNFile*>(object)) return file;
  if (auto* entry = dynamic_cast<FMGDBFile*>(object)) return entry->GetTYRNFile();
  return nullptr;
}

// ---------------------------------------------------------- spatial queries

VORNNode* SpatialQueryCB(TYRNAction* action, TYRNObject*, int argc, VORNNode**) {
  // Runs a query or brings up its panel. The query object is looked up as the window's child
  // "SpatialQuery", so settings made in the panel can serve later runs.
  const int kind = SpatialQueryKind(action ? action->GetNameRef() : nullptr);
  TYRNViewWindow* window = ViewerWindow();
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (kind < 0 || !map) return nullptr;
  if (kind == 0 && ViewerSelectedLayers(map, nullptr, 0) == 0) {
    Warn("@SelectionNeeded:Selection Needed",
         "@Action_SpatialQuery_NeedSelection:Please select polygon(s) to run this operator.");
    return nullptr;
  }
  auto* query = dynamic_cast<TYRNSpatialQuery*>(window->GetNamedChild("SpatialQuery"));
  const bool distance = kind == 2 || kind == 3;
  // An argc of 1 asks for the panel outright. A distance query also needs it until a query of the
  // same kind has a distance and a setting. Example: SQ_WithinDistance (kind 2) after a query of
  // kind 3 opens the panel; repeated with kind 2 and both values non-zero, it runs at once.
  const bool setUp = argc == 1 || (distance && (!query || query->GetKind() != kind || query->GetDistance() == 0 ||
                                                query->GetDistanceSetting() == 0));
  if (setUp) {
    // The old query goes before its successor is made. The pointer must not be used between this
    // call and the assignment that follows it.
    if (query) query->DestroyNow();
    query = gAnalysis->newSpatialQuery ? gAnalysis->newSpatialQuery(window, kind) : nullptr;
    if (query) query->PopupPanel();
    return nullptr;
  }
  // Reached without a query only by the kinds that need no distance; these are created and run
  // with no panel shown.
  if (!query) query = gAnalysis->newSpatialQuery ? gAnalysis->newSpatialQuery(window, kind) : nullptr;
  if (!query) return nullptr;
  // A query found on the window may still hold the kind of an earlier command, for instance
  // SQ_Contains when SQ_Intersect is now asked for.
  query->SetKind(kind);
  query->Run();
  return nullptr;
}

// ---------------------------------------------------------- overviews

VORNNode* BuildPyramidsCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  // Resolves the object to a raster layer or a file and takes the driver from it. This function
  // builds nothing itself: it checks that the driver can, then hands the subject to the pyramid
  // panel.
  TYRNObject* object = TargetOrActive(target);
  GDBInfo_s* driver = nullptr;
  TYRNObject* subject = nullptr;
  if (auto* layer = dynamic_cast<TYRNRasterLayer*>(object)) {
    driver = layer->GetGDBInfo();
    subject = layer;
  } else if (TYRNFile* file = FileOf(object)) {
    driver = file->GetGDBInfo();
    subject = file;
  }
  // Support is read from the driver's BuildOverviews entry. An object that is neither raster layer
  // nor file leaves subject null and ends in the same warning.
  if (!subject || !driver || !driver->BuildOverviews) {
    Warn(nullptr, kNoBuild);
    return nullptr;
  }
  if (TYRNPanelOpener open = OpenerOrNotice("TYRNPyramidPanel", LabelOf(action))) {
    TYRNPanelRequest request = RequestFor("BuildPyramids", LabelOf(action), subject);
    open(&request);
  }
  return nullptr;
}

// Deletes the overviews of the channel (0: every channel): how many went.
int DeleteOverviews(FILE* fp, int channel) {
  int count = 0, deleted = 0;
  // The returned array is released with std::free below. With a null file the count stays 0, the
  // loop is skipped and freeing null does nothing. Example: overviews with base channels 1, 1 and
  // 2 lose the first two for channel 1, and all three for channel 0, if each deletion succeeds.
  GDBOverview* overviews = fp ? GDBGetOverviews(fp, &count) : nullptr;
  for (int i = 0; i < count; ++i)
    if (channel == 0 || overviews[i].baseChannel == channel) deleted += GDBDeleteOverview(fp, &overviews[i]) ? 1 : 0;
  std::free(overviews);
  return deleted;
}

// A raster layer loses the overviews of its own channel, a file those of all channels. The layers'
// overview state is reset only if something was really deleted.
VORNNode* DeletePyramidsCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNObject* object = TargetOrActive(target);
  FILE* fp = nullptr;
  int deleted = 0;
  if (auto* layer = dynamic_cast<TYRNRasterLayer*>(object)) {
    fp = layer->GetFilePointer();
    deleted = DeleteOverviews(fp, layer->GetIndex());
    if (deleted) layer->SetLayerOverviews(0);
  } else if (TYRNFile* file = FileOf(object)) {
    fp = file->GetFilePointer();
    deleted = DeleteOverviews(fp, 0);
    if (deleted)
      for (int i = 0; i < file->GetChildCount(); ++i)
        if (auto* channel = dynamic_cast<TYRNRasterLayer*>(file->GetChild(i))) channel->SetLayerOverviews(0);
  }
  // Also catches a null file pointer, since DeleteOverviews answers 0 for it; GDBCompress below is
  // therefore not reached with null.
  if (!deleted) {
    Warn(nullptr, kNoDelete);
    return nullptr;
  }
  {
    // The inner block ends the life of the busy cursor object before the event is sent.
    ViewerBusyCursor busy;
    GDBCompress(fp);
  }
  if (TYRNViewWindow* window = ViewerWindow()) window->SendEvent(new JActiveObjectChangedEvent(window));
  return nullptr;
}

// ---------------------------------------------------------- spreadsheet

// The image channel a raster map layer shows in its table, or null.
TYRNRasterLayer* TableChannel(TYRNObject* object) {
  // A channel given directly is accepted only if it is a TYRNImageLayer; the same test is applied
  // at the end to a channel found through a port.
  if (auto* channel = dynamic_cast<TYRNRasterLayer*>(object)) return channel->IsA("TYRNImageLayer") ? channel : nullptr;
  auto* layer = dynamic_cast<TYRNMapLayer*>(object);
  // A PCT or thematic layer is represented by its "PCTImage" port and an RGB layer by "RedImage"
  // alone, so the table of an RGB layer is that of its red channel. Other map layers have no port
  // here and give null.
  const char* port = dynamic_cast<TYRNMapPCTLayer*>(object) || dynamic_cast<TYRNMapThematicLayer*>(object) ? "PCTImage"
                     : dynamic_cast<TYRNMapRGBLayer*>(object)                                              ? "RedImage"
                                                                                                           : nullptr;
  TYRNMapLayerPort* bound = layer && port ? layer->FindPort(port) : nullptr;
  auto* channel = bound ? dynamic_cast<TYRNRasterLayer*>(bound->GetObject()) : nullptr;
  // A bitmap shown in colours has no channel, and so no attribute table.
  return channel && channel->IsA("TYRNImageLayer") ? channel : nullptr;
}

// The join layer of the channel, made with default attributes when the
// user agrees; null when there is none.
WUXWindow* ChannelTable(TYRNRasterLayer* channel) {
  // Goes straight to openSpreadsheet when the channel already has a join. Otherwise it asks first,
  // creates an attribute layer, lets the rasterAttributes hook fill it and joins it to the
  // channel.
  FILE* fp = channel->GetFilePointer();
  const int number = channel->GetIndex();
  if (GDBGetNumberJoins(fp, 2, number) == 0) {
    // Without the question there is no consent: the file stays as it is.
    TYRNPanelOpener ask = OpenerOrNotice("CheckQuestionDialog", NLSLookup("@@SpreadSheet"));
    if (!ask) return nullptr;
    TYRNPanelRequest request = RequestFor("SpreadSheet", NLSLookup("@@SpreadSheet"), channel);
    request.question = "@CREATE_PREFERENCE_MESSAGE:No raster attributes exist.\nCreate default attributes?\n\n\n";
    request.checkLabel = "@ATTRIBUTE_MANAGER_PREFERENCE_CKLABEL:Compute Perimeter";
    if (!ask(&request)) return nullptr;
    // The opener hands the state of the check box back in the request, so it must be read after
    // the call to ask.
    const int perimeter = request.checked;
    GDBLayer_t* attributes = GDBCreateLayer(fp, "Attribute", "Raster Attributes", nullptr);
    if (!attributes) return nullptr;
    {
      ViewerBusyCursor busy;
      if (gAnalysis->rasterAttributes && gAnalysis->rasterAttributes(channel, attributes, perimeter))
        GDBRasterAddJoin(fp, number, attributes, 0);
    }
    // The layer is the file's, handed out again by GDBGetLayer: freeing it
    // here left the file a freed layer.
  }
  return gAnalysis->openSpreadsheet ? gAnalysis->openSpreadsheet(channel) : nullptr;
}

// The layer whose table is shown: the target or the active object when it
// is a layer, else the map's active layer.
TYRNObject* SpreadsheetObject(TYRNObject* target) {
  TYRNObject* object = TargetOrActive(target);
  // Null, or an object that is no layer, such as a file entry, gives way to the active layer of
  // the current map.
  if (!dynamic_cast<TYRNBaseLayer*>(object) && !dynamic_cast<TYRNLayer*>(object)) {
    TYRNMap* map = ViewerCurrentMap();
    object = map ? map->GetActiveLayer() : nullptr;
  }
  return object;
}

// Without a layer that has a table, or for vectors without the table
// window, the command would do nothing; a channel without attributes is
// asked about first.
int SpreadSheetSensitivity(TYRNAction*, TYRNObject* target) {
  // Resolves the object with the same helper as SpreadSheetCB, so that greying and execution judge
  // the same layer. Keep the two in step when either changes.
  TYRNObject* object = SpreadsheetObject(target);
  if (dynamic_cast<TYRNVectorLayer*>(object) || dynamic_cast<TYRNMapVectorLayer*>(object))
    return gAnalysis->openSpreadsheet != nullptr;
  TYRNRasterLayer* channel = TableChannel(object);
  // A channel without attributes needs the question before it has a table.
  return channel && (TYRNGetCommandPanel("CheckQuestionDialog") ||
                     GDBGetNumberJoins(channel->GetFilePointer(), 2, channel->GetIndex()) > 0);
}

VORNNode* SpreadSheetCB(TYRNAction*, TYRNObject* target, int, VORNNode**) {
  TYRNObject* object = SpreadsheetObject(target);
  if (!object) return nullptr;
  WUXWindow* window = nullptr;
  // A map vector layer first looks for a spreadsheet it already has and opens one only if none is
  // found. A plain vector layer goes directly to openSpreadsheet.
  if (dynamic_cast<TYRNMapVectorLayer*>(object)) {
    window = gAnalysis->findSpreadsheet ? gAnalysis->findSpreadsheet(object) : nullptr;
    if (!window && gAnalysis->openSpreadsheet) window = gAnalysis->openSpreadsheet(object);
  } else if (dynamic_cast<TYRNVectorLayer*>(object)) {
    window = gAnalysis->openSpreadsheet ? gAnalysis->openSpreadsheet(object) : nullptr;
  } else if (TYRNRasterLayer* channel = TableChannel(object)) {
    window = ChannelTable(channel);
  } else {
    return nullptr;
  }
  if (window && gAnalysis->popupSpreadsheet) gAnalysis->popupSpreadsheet(window);
  // Sent even if no window came up, because ChannelTable may have changed the channel's attributes
  // all the same.
  if (TYRNViewWindow* viewer = ViewerWindow()) viewer->SendEvent(new UIConditionChangedEvent(viewer));
  return nullptr;
}

// ---------------------------------------------------------- panels

// The file entry a band calculation works on: the target, the active layer
// or the active object, a data layer standing for its file's entry.
TYRNObject* BandCalculationEntry(TYRNObject* target) {
  // Tries the target, then the map's active layer, then the project's active object. A data layer
  // is traced to its file manager entry through its file pointer.
  TYRNMap* map = ViewerCurrentMap();
  TYRNObject* object = target ? target : map ? map->GetActiveLayer() : nullptr;
  if (!object) object = TargetOrActive(nullptr);
  if (auto* layer = dynamic_cast<TYRNLayer*>(object)) {
    TYRNProject* project = ViewerProject();
    FMFileManager* files = project ? project->GetFileManager() : nullptr;
    object = files ? files->FindByHandle(layer->GetFilePointer()) : nullptr;
  }
  // Anything that is not a file entry becomes null here, and CommandPanelCB then opens the panel
  // without an object.
  return dynamic_cast<FMGDBFile*>(object);
}

// Shared by the commands of kCommandSlots apart from "BuildPyramids". Only the aggregate, dissolve
// and band calculation commands put an object into the request; "Buffer", for example, reaches its
// opener with a null object but with window and element filled in.
VORNNode* CommandPanelCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  TYRNPanelOpener open = name ? OpenerOrNotice(SlotOfCommand(name), LabelOf(action)) : nullptr;
  if (!open) return nullptr;
  TYRNPanelRequest request = RequestFor(name, LabelOf(action), nullptr);
  if (!strcasecmp(name, "Aggregate Attributes") || !strcasecmp(name, "Dissolve Attributes")) {
    TYRNMap* map = ViewerCurrentMap();
    request.object = target ? target : map ? map->GetActiveLayer() : nullptr;
  } else if (!strcasecmp(name, "BandCalculate")) {
    request.object = BandCalculationEntry(target);
  }
  open(&request);
  return nullptr;
}

VORNNode* AnalysisPanelCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  TYRNViewWindow* window = ViewerWindow();
  // The name and the hook are the only conditions. Both the object and the window may still be
  // null when they reach the analysisPanel hook, which has to handle that.
  if (!name || !gAnalysis->analysisPanel) return nullptr;
  TYRNObject* object = target;
  if (!object) {
    TYRNMap* map = ViewerCurrentMap();
    object = map ? map->GetActiveLayer() : nullptr;
  }
  gAnalysis->analysisPanel(name, object, window);
  return nullptr;
}

// ---------------------------------------------------------- classification

TYRNClassificationHooks gNoClassification{};
// Works like gAnalysis: the empty struct stands in when no hooks are installed, so only single
// hooks need a null test.
const TYRNClassificationHooks* gClass = &gNoClassification;

// A classification meta layer, or null.
TYRNObject* MetaLayer(TYRNObject* object) { return TYRNClassMetaLayerKind(object) >= 0 ? object : nullptr; }

struct ClassCommand {
  const char* command;
  // The selector that asks for the files when no layer is given.
  const char* selector;
};
// ChooseFiles passes the address of an entry to the selector as user data. The entries must
// therefore live as long as the selectors do, which static storage ensures.
const ClassCommand kClassCommands[] = {
    {"SuperClass", "SupervisedFS"},         {"UnsuperClass", "UnsupervisedFS"},
    {"ClassLabelling", "ClassLabellingFS"}, {"ClassAggregation", "ClassAggregationFS"},
    {"ClassEditing", "ClassEditingFS"},     {"ClassAccuracy", "ClassAccuracyFS"}};
const int kSelectEvent = 213;
const int kCloseRequestEvent = 215;

// These two commands go to the selectSession hook, the others to classPanel. The argument must not
// be null, as strcasecmp reads it unchecked.
bool IsSessionCommand(const char* command) {
  return !strcasecmp(command, "SuperClass") || !strcasecmp(command, "UnsuperClass");
}

// The panel of the command for a file entry or a layer.
void OpenClassTool(const char* command, TYRNObject* metaLayer, TYRNObject* layerOrFile) {
  if (IsSessionCommand(command)) {
    if (gClass->selectSession) gClass->selectSession(layerOrFile, !strcasecmp(command, "SuperClass"));
  } else if (gClass->classPanel) {
    // At most one of the two objects is passed on: with a meta layer the second is null, without
    // one it is the layer or file.
    gClass->classPanel(command, metaLayer, metaLayer ? nullptr : layerOrFile);
  }
}

void SelectorGoneCB(XOMEvent* event) {
  auto* selector = dynamic_cast<WUXElement*>(event->GetSource());
  if (!selector) return;
  // Callbacks are taken off before the deletion is requested. Deletion is deferred because the
  // selector is the source of the event still being handled.
  selector->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  selector->RequestDeferredDelete();
}

// Each chosen path is opened for display and gets the command's panel; a
// path that cannot be opened gets none.
void FilesChosenCB(XOMEvent* event) {
  auto* selector = dynamic_cast<WUXFileSelector*>(event->GetSource());
  const auto* command = static_cast<const ClassCommand*>(event->GetUserData());
  TYRNProject* project = ViewerProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!selector || !command || !files) return;
  // The string list is owned here. Its entries are copied into paths before DestroyStringList
  // releases them, so the loop that opens files works on its own strings.
  StringList chosen = selector->GetFiles();
  const char* typed = selector->GetText();
  std::vector<std::string> paths;
  for (int i = 0; chosen && chosen[i]; ++i) paths.push_back(chosen[i]);
  DestroyStringList(chosen);
  // The typed text counts only when no file was chosen, so a chosen path that also stands in the
  // text field is not opened twice.
  if (paths.empty() && typed && *typed) paths.push_back(typed);
  for (const std::string& path : paths) {
    FMGDBFile* entry = files->FindById(files->OpenFile(path.c_str(), "r"));
    if (entry) OpenClassTool(command->command, nullptr, entry);
  }
}

// Shows the file selector for a command that was given no target and returns at once; the work
// continues in FilesChosenCB when the user confirms.
void ChooseFiles(const ClassCommand& command) {
  const PANWidgetFactories* factories = PANGetWidgetFactories();
  TKVApp* app = GetTKVApp();
  // The application's display is preferred. The default display serves while there is no
  // application object or it has no display yet.
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!factories || !factories->fileSelector || !display) return;
  WUXResList resources(wuxFileSelectorStyle, WUXFileSelectorMultiple, wuxEnd);
  WUXElement* selector = factories->fileSelector(display, command.selector, resources);
  if (!selector) return;
  // The const_cast only satisfies the user data parameter; FilesChosenCB casts the pointer back to
  // a const entry and does not write to it.
  selector->AddCallback(kSelectEvent, FilesChosenCB, EvImmediate, nullptr, const_cast<ClassCommand*>(&command));
  // Bound to the same event as FilesChosenCB but as EvLow against EvImmediate: the files must be
  // read before the selector is given up. A close request leads to the clean-up alone.
  selector->AddCallback(kSelectEvent, SelectorGoneCB, EvLow, nullptr, nullptr);
  selector->AddCallback(kCloseRequestEvent, SelectorGoneCB, EvLow, nullptr, nullptr);
  if (factories->popupSelector) factories->popupSelector(selector, 1);
}

// The data layer the session selection takes of an RGB or PCT map layer.
TYRNObject* ClassifiedImage(TYRNObject* layer) {
  const char* port = dynamic_cast<TYRNMapRGBLayer*>(layer)   ? "RedImage"
                     : dynamic_cast<TYRNMapPCTLayer*>(layer) ? "PCTImage"
                                                             : nullptr;
  // The static_cast holds because port is set only after a dynamic_cast to one of the two map
  // layer classes has succeeded. Other layers, and a null one, give null.
  TYRNMapLayerPort* found = port ? static_cast<TYRNMapLayer*>(layer)->FindPort(port) : nullptr;
  return found ? found->GetObject() : nullptr;
}

// Takes one of three ways: without a target the user picks files, a session command takes the
// image behind the target, and the remaining commands need the target to be a classification meta
// layer and otherwise do nothing.
VORNNode* ClassToolCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : nullptr;
  for (const ClassCommand& command : kClassCommands) {
    if (!name || strcasecmp(name, command.command)) continue;
    if (!target) {
      // A project is required because FilesChosenCB opens the chosen paths through its file
      // manager.
      if (ViewerProject()) ChooseFiles(command);
    } else if (IsSessionCommand(name)) {
      OpenClassTool(name, nullptr, ClassifiedImage(target));
    } else if (TYRNObject* meta = MetaLayer(target)) {
      OpenClassTool(name, meta, nullptr);
    }
  }
  return nullptr;
}

VORNNode* ClassLayerCB(TYRNAction* action, TYRNObject* target, int, VORNNode**) {
  const char* name = action ? action->GetNameRef() : "";
  TYRNObject* meta = MetaLayer(target);
  // Handled ahead of the null test because this command also works without a meta layer. The hook
  // receives the layer only if its kind is 6, otherwise null.
  if (!strcasecmp(name, "ROIEditConfig")) {
    const bool roi = TYRNClassMetaLayerKind(meta) == 6;
    if (gClass->roiEditConfig) gClass->roiEditConfig(roi ? meta : nullptr);
    return nullptr;
  }
  if (!meta) return nullptr;
  if (!strcasecmp(name, "ClassDeletion")) {
    if (gClass->deleteMetaLayer) gClass->deleteMetaLayer(meta);
  } else if (!strcasecmp(name, "ClassToggleDisplay")) {
    // Toggling reads the present flag and writes its opposite, so both hooks have to be installed.
    if (gClass->displayFlag && gClass->setDisplayFlag) gClass->setDisplayFlag(meta, !gClass->displayFlag(meta));
  } else if (!strcasecmp(name, "ClassifyPanel")) {
    TYRNObject* session = gClass->session ? gClass->session(meta) : nullptr;
    if (!session) return nullptr;
    // A panel already attached to the meta layer under this name is popped up again; a new one is
    // created only when there is none. Either way a session must exist first.
    if (TYRNObject* panel = meta->GetNamedChild("ClassifyPanel"))
      panel->SendEvent(new WUXPopupEvent(panel));
    else if (gClass->createClassifyPanel)
      gClass->createClassifyPanel(session, meta);
  }
  return nullptr;
}

}  // namespace

// Answers -1 for a null object and also when the metaLayerKind hook is absent. Without hooks
// MetaLayer thus gives null for everything, and the commands that need a meta layer do nothing.
int TYRNClassMetaLayerKind(TYRNObject* object) {
  return object && gClass->metaLayerKind ? gClass->metaLayerKind(object) : -1;
}

TYRNObject* TYRNClassMetaMapLayer(TYRNObject* metaLayer, const char* name) {
  return TYRNClassMetaLayerKind(metaLayer) >= 0 && gClass->mapLayer ? gClass->mapLayer(metaLayer, name) : nullptr;
}

// Keeps the pointer and makes no copy, so the struct must outlive its installation. The built-in
// empty struct is reported as null; passing the answer back in later restores the former state in
// either case.
const TYRNClassificationHooks* TYRNSetClassificationHooks(const TYRNClassificationHooks* hooks) {
  const TYRNClassificationHooks* former = gClass == &gNoClassification ? nullptr : gClass;
  gClass = hooks ? hooks : &gNoClassification;
  return former;
}

// Answers the empty struct, not null, when nothing is installed, unlike the value
// TYRNSetClassificationHooks returns.
const TYRNClassificationHooks* TYRNGetClassificationHooks() { return gClass; }

// Follows the same contract as TYRNSetClassificationHooks: the pointer is kept, null uninstalls,
// and null is answered if nothing was installed before.
const TYRNAnalysisHooks* TYRNSetAnalysisHooks(const TYRNAnalysisHooks* hooks) {
  const TYRNAnalysisHooks* former = gAnalysis == &gNoAnalysis ? nullptr : gAnalysis;
  gAnalysis = hooks ? hooks : &gNoAnalysis;
  return former;
}

// A null opener empties the slot again, which greys its commands. A null answer is ambiguous: the
// slot was empty or its name is unknown.
TYRNPanelOpener TYRNSetCommandPanel(const char* slot, TYRNPanelOpener opener) {
  PanelSlot* found = FindSlot(slot);
  if (!found) return nullptr;
  TYRNPanelOpener former = found->opener;
  found->opener = opener;
  return former;
}

TYRNPanelOpener TYRNGetCommandPanel(const char* slot) {
  const PanelSlot* found = FindSlot(slot);
  return found ? found->opener : nullptr;
}

// Gives the index in kQueries, ignoring case: "sq_intersect" yields 4. Null or an unknown name
// yields -1, which SpatialQueryCB rejects.
int SpatialQueryKind(const char* name) {
  for (int kind = 0; kind < 6; ++kind)
    if (name && !strcasecmp(name, kQueries[kind])) return kind;
  return -1;
}

// Binds the handlers by command name. Where the last argument is null no sensitivity function is
// supplied, and the handler itself must cope with an unsuitable target.
void RegisterAnalysisCommands() {
  TYRNRegisterFacilityTerm("PyramidPanelAvailable", [] { return TYRNGetCommandPanel("TYRNPyramidPanel") ? 1 : 0; });
  for (const char* name : kQueries) BindActionHandler(name, SpatialQueryCB, nullptr);
  BindActionHandler("BuildPyramids", BuildPyramidsCB, PanelSlotFilled);
  BindActionHandler("DeletePyramids", DeletePyramidsCB, nullptr);
  BindActionHandler("SpreadSheet", SpreadSheetCB, SpreadSheetSensitivity);
  // "BuildPyramids" is left out because it was bound above to BuildPyramidsCB, which checks the
  // driver before it opens the panel. Its row in kCommandSlots is still needed by PanelSlotFilled.
  for (const CommandSlot& entry : kCommandSlots)
    if (strcasecmp(entry.command, "BuildPyramids")) BindActionHandler(entry.command, CommandPanelCB, PanelSlotFilled);
  BindActionHandler("AreaNeighbors", AnalysisPanelCB, nullptr);
  for (const ClassCommand& command : kClassCommands) BindActionHandler(command.command, ClassToolCB, nullptr);
  for (const char* name : {"ClassDeletion", "ClassToggleDisplay", "ClassifyPanel", "ROIEditConfig"})
    BindActionHandler(name, ClassLayerCB, nullptr);
}
