// The clean-up modules' property windows: the data, filter and parameter
// tabs, the exclusive selection and code filters, and Apply, OK and Cancel.
#include "modelgui/guimgzmodules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/geometry.h"
#include "base/omxrst/rsttable.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/edgematch.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/rsttreeitems.h"
#include "cv/viewer/rstselector.h"
#include "model/mgzcatalogue.h"
#include "model/mgzmodules.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtdraw.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

namespace {

// Builds and drives the property windows through which a user sets up and runs a clean-up module.
// A simple panel takes the project's active vector layer as input and lays out its tabs from what
// the module supports, while the edge-matching panel sorts the layers of the active map area into
// fixed and variable ones and works out a seam between them. Widgets hold the user's choices until
// Apply copies them into the module, which runs only if it then reports itself valid. Button
// events come back through static callbacks that find the panel in the event's target and the
// command in its user data. Registration gives the registry one factory per concrete panel class,
// and that factory builds the window as a child of the module.
const int kSelectCode = 213;

// These values travel as the pointer-sized user data of a callback, hence the intptr_t base, and
// ButtonCB casts them back. None is 0, so an event with null user data matches no command.
enum Command : intptr_t { kOk = 1, kCancel = 2, kApply = 3, kUseSelection = 4, kByREPCode = 5, kHelp = 6, kBrowse = 7 };

// The kind of a representation-code entry of a style table's tree.
const int kCodeItem = 2;

// The registry makes a module's window for the current project, once: the
// window is a child of the module, goes with it, and a second request
// finds it.
template <class T>
TYRNObject* CreatePanel(TYRNObject* parent, const char*, PTNSubTree*) {
  // A parent that is no module yields no panel. Build may leave the panel without a window when
  // the project is absent, and Show calls Build again, so the panel can still get one later.
  auto* module = dynamic_cast<MGZModule*>(parent);
  if (!module) return nullptr;
  for (int i = 0; i < module->GetChildCount(); ++i)
    if (auto* shown = dynamic_cast<T*>(module->GetChild(i))) return shown;
  auto* panel = new T(module, TYRNGetCurrentProject());
  panel->ChangeParent(module);
  panel->Build();
  return panel;
}

// The action buttons both kinds of window share; false for another
// command.
bool ActionButton(Panel* panel, intptr_t command, const char* helpTopic) {
  // The panel's virtual Ok, Apply and Cancel do the work, so one switch serves both windows. A
  // false result lets the simple panel's ButtonCB go on to its filter commands.
  switch (command) {
    case kOk:
      panel->Ok();
      return true;
    case kApply:
      panel->Apply();
      return true;
    case kCancel:
      panel->Cancel();
      return true;
    case kHelp:
      WUXHelpSetTopic(helpTopic, nullptr);
      return true;
    default:
      return false;
  }
}

// Gives null for a null module and for one of another kind, such as the edge matcher, so callers
// test the result before use.
MGZModSimpleModule* AsSimple(MGZModule* module) { return dynamic_cast<MGZModSimpleModule*>(module); }

// A new empty, writable layer beside the input in its map area, named for
// the module's kind: its data layer, or null when none can be made.
GDBLayer_t* NewOutputLayer(TYRNMapVectorLayer* input, const char* name) {
  // Both the area and the map are needed: the map makes the layer and the area receives it. An
  // input that sits outside a map area therefore gets no output layer.
  auto* area = dynamic_cast<TYRNMapArea*>(input->GetParent());
  TYRNMap* map = input->GetMap();
  if (!area || !map) return nullptr;
  const int id = map->NewVectorLayer(area, nullptr, name);
  // A negative id means no layer was made. Otherwise the id is looked up again, because the caller
  // needs the layer object to reach its data.
  auto* made = id >= 0 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(id)) : nullptr;
  GDBLayer_t* data = made ? made->GetGDBLayer() : nullptr;
  if (!data) return nullptr;
  made->SetDescription(name);
  // Writability is set twice, on the map layer and in the flags of its data layer, as these are
  // separate records.
  made->SetWritable(1);
  data->nFlags |= GDB_LAYER_WRITABLE;
  return data;
}

// A new empty topology in a temporary native file of the project, in the
// input's projection: a topological input keeps its kind in the output.
// Its arc layer joins the input's area; that layer's data layer, or null.
GDBLayer_t* NewTopologicalOutputLayer(TYRNMapVectorLayer* input, TYRNProject* project, const char* name) {
  // Everything that can be checked without side effects is checked first, so that an early return
  // leaves no temporary file to clean up.
  auto* area = dynamic_cast<TYRNMapArea*>(input->GetParent());
  TYRNMap* map = input->GetMap();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  TYRNMapLayerFactory* factory = project ? TYRNMapLayerFactory::Instance(project) : nullptr;
  if (!area || !map || !files || !factory) return nullptr;
  // The steps depend on each other: the file id gives the handle, and the handle gives the
  // topology. A failure at one step passes null to the next, and the single test on arcs catches
  // them all.
  const int fileId = files->CreateTempFile(GDB_FORMAT_NATIVE, 512, 512, 0, 1, "");
  FILE* fp = fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
  GDBLayer_t* arcs = fp ? GDBCreateTopoLayers(fp, "", 1, "", 1, "") : nullptr;
  // A file that holds no usable layer does not stay behind.
  if (!arcs) {
    if (fileId >= 0) files->CloseFile(fileId, 1);
    return nullptr;
  }
  // A topology consists of several linked layers, and only the arc layer is at hand here. The
  // others are fetched so that all of them get the same projection.
  GDBLayer_t *a = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(arcs, &a, &nodes, &areas);
  ProjInfo_t projection{};
  // An input without projection information leaves the new layers as they were created. A linked
  // layer that does not exist comes back null and is skipped.
  if (GDBGetProjectionInfo(input->GetGDBLayer(), &projection))
    for (GDBLayer_t* layer : {arcs, nodes, areas})
      if (layer) GDBSetProjectionInfo(layer, &projection);
  // The file now holds several layers, so the factory is told by segment number which one to wrap:
  // the arcs.
  auto* made = dynamic_cast<TYRNMapVectorLayer*>(factory->CreateVectorLayer(fp, arcs->nSegment));
  GDBLayer_t* data = made ? made->GetGDBLayer() : nullptr;
  if (!data) {
    // The map layer was made on the file's handle, so it is destroyed before the file is closed.
    if (made) made->DestroyNow();
    files->CloseFile(fileId, 1);
    return nullptr;
  }
  // The layer joins the map only after its data is known to be usable, so the failure paths above
  // never have to take it out of the map again.
  map->AddLayer(made, area, 1, 1, 1);
  made->SetDescription(name);
  made->SetWritable(1);
  data->nFlags |= GDB_LAYER_WRITABLE;
  return data;
}

}  // namespace

// ================================================================ the base

GUIMGZModule::GUIMGZModule(MGZModule* edited, TYRNProject* project)
    : Panel(WUXDisplay::GetDefaultDisplay(), 0), module(edited) {
  // Held through a link, which goes when the project does.
  if (project) MakeLink(project, "MGZContext", 0);
}

// Looked up afresh at each call instead of being stored, because the link is gone once the project
// is. The result can be null at any time after construction, and callers check it.
TYRNProject* GUIMGZModule::GetContext() const { return dynamic_cast<TYRNProject*>(GetLink("MGZContext", 0)); }

// What the active object must be depends on the panel: simple panels cast it to a vector layer,
// the edge-matching panel to a map area. A failed cast is treated there like having no active
// object.
TYRNObject* GUIMGZModule::GetActiveObject() const {
  TYRNProject* context = GetContext();
  return context ? context->GetActiveObject(nullptr) : nullptr;
}

// ================================================================ simple panels

GUIMGZModSimple::GUIMGZModSimple(MGZModule* edited, TYRNProject* project) : GUIMGZModule(edited, project) {
  // Keeps the layer list in step with the project's active object for as long as the panel exists,
  // even while it is popped down. The destructor takes the callback off again.
  if (TYRNProject* context = GetContext())
    context->AddCallback(JActiveObjectChangedEvent::Code, ActiveChangedCB, EvNormal, this, nullptr);
}

GUIMGZModSimple::~GUIMGZModSimple() {
  // The member is cleared before the selector is destroyed, so a closing event that still reached
  // SelectorCB would find no selector and return. The selector goes before the window because it
  // was opened with that window as its parent.
  if (RSTSelector* shown = selector) {
    selector = nullptr;
    shown->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    shown->DestroyNow();
  }
  // The project outlives the panel in the usual case, so its callbacks must be removed or a later
  // change of the active object would reach a destroyed panel. Code -1 with EvAny is used here to
  // drop the panel's callbacks whatever their event.
  if (TYRNProject* context = GetContext()) context->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WUXWindow* gone = pWindow) {
    // The window is forgotten before it is destroyed, and its callbacks are removed in between, so
    // that its destruction does not call back into this half-destroyed panel.
    ForgetWindow();
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
  }
}

MGZModSimpleModule* GUIMGZModSimple::Simple() const { return AsSimple(module); }

// The layer list is refreshed on each showing, which also empties the chosen representation codes,
// since UpdateLayerList resets them.
void GUIMGZModSimple::Show() {
  Build();
  UpdateLayerList();
  Panel::Popup();
}

// May be called repeatedly: the factory calls it once and Show calls it each time. An existing
// window makes it return at once, so the tabs are never built twice.
void GUIMGZModSimple::Build() {
  if (pWindow) return;
  BuildWindow();
  if (pWindow) BuildContents();
}

// Without a simple module or a project nothing is built and pWindow stays null, which Build reads
// as having no window to fill.
void GUIMGZModSimple::BuildWindow() {
  if (pWindow || !Simple() || !GetContext()) return;
  const char* title = MGZModuleKindName(module->GetKind());
  pWindow = new WUXWindow(GetParentElement(), title, wuxTitle, title, wuxResizable, 3, wuxEnd);
  tabControl = new YXTTabControl(pWindow, "GeneralTC", wuxEnd);
  const struct {
    const char* name;
    const char* text;
    Command command;
  } buttons[] = {{"PropOkB", "@@OK", kOk}, {"PropCancelB", "@@Cancel", kCancel}, {"PropApplyB", "@@Apply", kApply}};
  // Each option list is a run of name and value pairs that must end with wuxEnd. The command goes
  // in as callback data and the panel as target, the two things ButtonCB reads back.
  for (const auto& b : buttons)
    pWindow->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                             wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.command), wuxEnd);
  pWindow->AddActionButton("PropHelpB", wuxText, "@@Help", wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                           wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(kHelp), wuxEnd);
}

// Tabs appear only where the module has something to set. Widgets of a tab or option left out stay
// null, so the code that reads them later tests each pointer and falls back to 0.
void GUIMGZModSimple::BuildContents() {
  MGZModSimpleModule* simple = Simple();
  if (!simple || !tabControl) return;
  BuildDataTab();
  if (simple->GetParameterCount() > 0) BuildParametersTab();
  if (simple->SupportsSelection() || simple->SupportsREPCode()) BuildFilterTab();
}

void GUIMGZModSimple::BuildDataTab() {
  auto* page = new WUXArea(tabControl, "MGZInputDataModulesA", wuxText, NLSLookup("@@Data"), wuxEnd);
  layerList = new WUXList(page, "VectorLayersLST", wuxHeightInChars, 3, wuxEnd);
  // The box exists only for modules that can write elsewhere. For the others newLayerBox stays
  // null, and ApplyDataAndFilter then passes a null output.
  if (Simple()->SupportsNewLayer())
    newLayerBox = new WUXCheckBox(page, "GUIVctModuleOutputNewCB", wuxText,
                                  NLSLookup("@GUIVctModuleOutputNewCB:Output to new layer"), wuxEnd);
}

// Each filter gets its own box only if the module supports it, so one, the other or both may be
// present. SetFilterMode therefore checks both pointers.
void GUIMGZModSimple::BuildFilterTab() {
  MGZModSimpleModule* simple = Simple();
  auto* page = new WUXArea(tabControl, "MGZParametersDataModulesA", wuxText, NLSLookup("@@Filter"), wuxEnd);
  if (simple->SupportsSelection()) {
    useSelectionBox =
        new WUXCheckBox(page, "GUIVctModuleUseSelectonCB", wuxText, NLSLookup("@UseSelection:Use Selection"), wuxEnd);
    useSelectionBox->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this,
                                 reinterpret_cast<void*>(kUseSelection));
  }
  if (simple->SupportsREPCode()) {
    auto* area = new WUXArea(page, "RSTFilteringA", wuxEnd);
    repCodeBox = new WUXCheckBox(area, "GUIVctModuleUseRSTFilterCB", wuxText,
                                 NLSLookup("@GUISelectByRepcode:Select by Repcode"), wuxEnd);
    repCodeBox->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(kByREPCode));
    browseButton = new WUXButton(area, "GUIVctModuleBrowswRSTCB", wuxText, NLSLookup("@@Browse"), wuxEnd);
    browseButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(kBrowse));
    new WUXLabel(area, "MGZGUILabel", wuxText, NLSLookup("@GUIUsedRepcodes:Used Repcodes"), wuxEnd);
    usedCodeList = new WUXList(area, "VectorLayersLST", wuxHeightInChars, 8, wuxEnd);
    // The code filter starts unticked, so its button and list start disabled. SetFilterMode
    // enables them when the box is pressed.
    browseButton->SetSensitive(0);
    usedCodeList->SetSensitive(0);
  }
}

// Makes one label and one input widget per parameter, chosen by type and filled with the module's
// present value. ApplyParameters later reads the widgets by the same index and relies on the same
// mapping from type to widget class.
void GUIMGZModSimple::BuildParametersTab() {
  MGZModSimpleModule* simple = Simple();
  auto* page = new WUXArea(tabControl, "MGZParametersDataModulesA", wuxText, NLSLookup("@@Parameters"), wuxEnd);
  WUXResList grid;
  for (int i = 0; i < simple->GetParameterCount(); ++i) {
    auto* label = new WUXLabel(page, "MGZGUILabel", wuxText, simple->GetParameterName(i), wuxEnd);
    WUXElement* widget = nullptr;
    char text[64];
    switch (simple->GetParameterType(i)) {
      case MGZ_PARAM_INTEGER:
        std::snprintf(text, sizeof text, "%i", simple->GetIntParameter(i, 0));
        widget = new WUXTextField(page, "MGZGUIParameter", wuxWidthInChars, 20, wuxText, text, wuxEnd);
        break;
      case MGZ_PARAM_REAL:
        std::snprintf(text, sizeof text, "%f", simple->GetRealParameter(i, 0));
        widget = new WUXTextField(page, "MGZGUIParameter", wuxWidthInChars, 20, wuxText, text, wuxEnd);
        break;
      case MGZ_PARAM_FLAG: {
        auto* box = new WUXCheckBox(page, "MGZGUIParameter", wuxText, "", wuxEnd);
        box->SetPressed(simple->GetIntParameter(i, 0), 0);
        widget = box;
        break;
      }
      case MGZ_PARAM_CHOICE: {
        const char* choices = simple->GetParameterChoices(i);
        // The choices come as one string separated by bars, so "A|B|C" gives a menu of three
        // entries. The parameter's value is the index of the entry, not its text. A null string is
        // treated as an empty one.
        HeapList entries(TokenizeDelim(choices ? choices : "", "|"));
        auto* menu = new WUXOptionMenu(page, "MGZGUIParameter", wuxStringList, entries.get(), wuxEnd);
        menu->SetSelection(simple->GetIntParameter(i, 0), 0, 0);
        widget = menu;
        break;
      }
      default:
        break;
    }
    // Pushed even when null, for a type without a widget, so that index i in this vector stays the
    // index of parameter i.
    parameterWidgets.push_back(widget);
    grid.AddPtr(wuxElement, label);
    if (widget) grid.AddPtr(wuxElement, widget);
  }
  const int n = simple->GetParameterCount();
  // Two to four parameters are arranged in a grid. A single one, or five and more, keep the
  // placement the page gives them.
  if (n >= 2 && n <= 4) WUXArrangeGrid(WUXOHorizontal, 2, 0, 1, grid);
}

// Shows one row, the active vector layer's description, or an empty list when the active object is
// something else. A layer with no description still gets a row, with empty text.
void GUIMGZModSimple::UpdateLayerList() {
  if (layerList) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
    HeapList rows;
    if (layer) rows.reset(AddStringToList(nullptr, layer->GetDescription() ? layer->GetDescription() : ""));
    layerList->SetList(0, wuxStringList, rows.get(), wuxEnd);
  }
  // The codes were picked from the style table of the layer that was active before, so they are
  // dropped and must be chosen again.
  SetREPCodeKeys(nullptr);
}

// Keeps its own copy of the keys, so the caller may free its list afterwards. The copy is made
// before the test for the list widget, so the keys are kept even when nothing can show them.
void GUIMGZModSimple::SetREPCodeKeys(const StringList keys) {
  repCodeKeys.reset(keys ? DuplicateStringList(keys) : nullptr);
  if (!usedCodeList) return;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
  RSTAbstract* table = layer ? layer->GetRST(0) : nullptr;
  HeapList rows;
  for (char** key = repCodeKeys.get(); key && *key; ++key) {
    const char* description = table ? table->GetREPCodeDescByKey(*key) : nullptr;
    // A key "12" described as "Road" is shown as "12 -Road". With no table, or no description for
    // the key, the row is just "12 -".
    const std::string row = std::string(*key) + " -" + (description ? description : "");
    // The list is released into AddStringToList, which returns the extended list. Passing it with
    // get instead would make reset free a list that had already been handed on.
    rows.reset(AddStringToList(rows.release(), row.c_str()));
  }
  usedCodeList->SetList(0, wuxStringList, rows.get(), wuxEnd);
}

// The argument tells which box was just clicked. With 0 and the selection box pressed, the code
// box is released; with 1 and the code box pressed, the selection box is. Unticking a box changes
// nothing in the other, so both may be off.
void GUIMGZModSimple::SetFilterMode(int byREPCode) {
  // The two filters exclude each other.
  if (!byREPCode && useSelectionBox && useSelectionBox->GetPressed()) {
    if (repCodeBox) repCodeBox->SetPressed(0, 0);
  } else if (byREPCode && repCodeBox && repCodeBox->GetPressed()) {
    if (useSelectionBox) useSelectionBox->SetPressed(0, 0);
  }
  // Read after the exclusion above, so that clicking the selection box also disables the browse
  // button and the code list in the same pass.
  const int codes = repCodeBox && repCodeBox->GetPressed();
  if (browseButton) browseButton->SetSensitive(codes);
  if (usedCodeList) usedCodeList->SetSensitive(codes);
}

// The input is set before the output because the failure path below has to withdraw it. If the
// active object is no vector layer, the module receives a null input.
void GUIMGZModSimple::ApplyDataAndFilter() {
  MGZModSimpleModule* simple = Simple();
  if (!simple) return;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
  simple->SetInput(layer);
  // Without a new layer the module works on its input.
  GDBLayer_t* output = nullptr;
  // Each Apply with this box pressed makes another layer. A plain input gets a plain empty layer,
  // and one with topology gets a new topology in a temporary file.
  if (layer && newLayerBox && newLayerBox->GetPressed()) {
    GDBLayer_t* data = layer->GetGDBLayer();
    const char* name = MGZModuleKindName(module->GetKind());
    if (data)
      output = GDBIsTopoLayer(data) == GDB_TOPO_NONE ? NewOutputLayer(layer, name)
                                                     : NewTopologicalOutputLayer(layer, GetContext(), name);
    // Rather than write into the input the user wanted kept, the module
    // gets no input when no new layer could be made.
    if (!output) simple->SetInput(nullptr);
  }
  simple->SetOutput(output);
  simple->SetUseSelection(useSelectionBox ? useSelectionBox->GetPressed() : 0);
  simple->SetOutputToNewLayer(newLayerBox ? newLayerBox->GetPressed() : 0);
  simple->SetUseREPCode(repCodeBox ? repCodeBox->GetPressed() : 0);
  simple->SetREPCodeKeys(repCodeKeys.get());
}

// Both bounds are checked, since the widgets exist only if the parameters tab was built. Numbers
// are read up to the first character that does not fit: "12abc" gives 12, and empty text gives 0.
void GUIMGZModSimple::ApplyParameters() {
  MGZModSimpleModule* simple = Simple();
  if (!simple) return;
  for (int i = 0; i < simple->GetParameterCount() && i < static_cast<int>(parameterWidgets.size()); ++i) {
    WUXElement* widget = parameterWidgets[static_cast<size_t>(i)];
    if (!widget) continue;
    const int type = simple->GetParameterType(i);
    const char* text = widget->GetText() ? widget->GetText() : "";
    switch (type) {
      case MGZ_PARAM_INTEGER:
        simple->SetParameterValue(i, type, static_cast<double>(std::strtol(text, nullptr, 10)));
        break;
      case MGZ_PARAM_REAL:
        simple->SetParameterValue(i, type, std::strtod(text, nullptr));
        break;
      case MGZ_PARAM_FLAG:
        // The static casts here and for the menu rely on BuildParametersTab having made the widget
        // from the same parameter type.
        simple->SetParameterValue(i, type, static_cast<WUXCheckBox*>(widget)->GetPressed());
        break;
      case MGZ_PARAM_CHOICE: {
        const int chosen = static_cast<WUXOptionMenu*>(widget)->GetSelection();
        // A menu with nothing selected reports a negative index. The parameter then keeps its
        // earlier value.
        if (chosen >= 0) simple->SetParameterValue(i, type, chosen);
        break;
      }
      default:
        break;
    }
  }
}

// All settings must reach the module before IsValid is asked, since that answer decides whether it
// runs.
void GUIMGZModSimple::Apply() {
  ApplyDataAndFilter();
  ApplyParameters();
  if (module && module->IsValid()) module->Run();
}

// The window closes whether or not the module ran, as Apply reports nothing back.
void GUIMGZModSimple::Ok() {
  Apply();
  Cancel();
}

// Only hides the window. The widgets keep their contents, and settings already applied to the
// module are not taken back.
void GUIMGZModSimple::Cancel() { Popdown(); }

// The shared buttons are tried first; what remains are the filter boxes and the browse button. The
// argument of SetFilterMode names the box that was clicked.
void GUIMGZModSimple::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<GUIMGZModSimple*>(event->GetTarget());
  if (!self) return;
  const auto command = reinterpret_cast<intptr_t>(event->GetUserData());
  if (ActionButton(self, command, "RUZedo|Vector_Cleaning")) return;
  switch (command) {
    case kUseSelection:
      self->SetFilterMode(0);
      break;
    case kByREPCode:
      self->SetFilterMode(1);
      break;
    case kBrowse:
      self->Browse();
      break;
    default:
      break;
  }
}

void GUIMGZModSimple::Browse() {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
  RSTAbstract* table = layer ? layer->GetRST(0) : nullptr;
  // Needs an active layer with a style table, and allows one selector at a time. SelectorCB clears
  // the member on closing, which lets the next click open a new one.
  if (!table || selector) return;
  selector = new RSTSelector(pWindow, table, 0, 0, 0);
  selector->AddCallback(PANApplyEvent::Code, SelectorCB, EvImmediate, this, nullptr);
  selector->AddCallback(PANTerminateEvent::Code, SelectorCB, EvImmediate, this, nullptr);
  selector->AddCallback(WUXPopdownEvent::Code, SelectorCB, EvImmediate, this, nullptr);
  selector->Popup();
}

void GUIMGZModSimple::SelectorCB(XOMEvent* event) {
  auto* self = static_cast<GUIMGZModSimple*>(event->GetTarget());
  RSTSelector* shown = self ? self->selector : nullptr;
  // Closing may raise both a terminate and a popdown event. The first one clears the member, so
  // the second finds null here and returns.
  if (!shown || event->GetSource() != shown) return;
  if (event->GetCode() == PANApplyEvent::Code) {
    // Only code entries of the table count.
    HeapList keys;
    YXTTree* tree = shown->GetTree();
    // The tree's selection is an array ended by a null pointer. Applying replaces the earlier keys
    // as a whole, and a selection without code entries empties them.
    for (YXTTreeItem** s = tree ? tree->GetSelection() : nullptr; s && *s; ++s) {
      auto* item = dynamic_cast<RSTGenericItem*>(*s);
      if (item && item->GetKind() == kCodeItem && item->GetKey())
        keys.reset(AddStringToList(keys.release(), item->GetKey()));
    }
    self->SetREPCodeKeys(keys.get());
    return;
  }
  // The selector goes as soon as it is closed.
  self->selector = nullptr;
  shown->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  shown->Destroy();
}

void GUIMGZModSimple::ActiveChangedCB(XOMEvent* event) {
  if (auto* self = static_cast<GUIMGZModSimple*>(event->GetTarget())) self->UpdateLayerList();
}

// The constructor only passes its arguments on. What matters is the distinct type: CreatePanel
// looks for it by dynamic_cast among the module's children, and the registry knows it by name.
#define GUIMGZ_DEFINE_PANEL(Class) \
  Class::Class(MGZModule* edited, TYRNProject* project) : GUIMGZModSimple(edited, project) {}

// A class added here also needs its line in RegisterPanels, otherwise the registry has no factory
// for it.
GUIMGZ_DEFINE_PANEL(GUIMGZModSmoothMcMaster)
GUIMGZ_DEFINE_PANEL(GUIMGZModSmoothBoyle)
GUIMGZ_DEFINE_PANEL(GUIMGZModSmoothChaiken)
GUIMGZ_DEFINE_PANEL(GUIMGZModMinimalArea)
GUIMGZ_DEFINE_PANEL(GUIMGZModSaalfeld)
GUIMGZ_DEFINE_PANEL(GUIMGZModFilterDouglas)
GUIMGZ_DEFINE_PANEL(GUIMGZModFilterDistTolerance)
GUIMGZ_DEFINE_PANEL(GUIMGZModFilterAnglTolerance)
GUIMGZ_DEFINE_PANEL(GUIMGZModFilterSegmTolerance)
GUIMGZ_DEFINE_PANEL(GUIMGZModFilterButtenfield)
GUIMGZ_DEFINE_PANEL(GUIMGZModJoinning)
GUIMGZ_DEFINE_PANEL(GUIMGZModAreaClosure)
GUIMGZ_DEFINE_PANEL(GUIMGZModOverUnderShoot)
GUIMGZ_DEFINE_PANEL(GUIMGZModCollapse)

// ================================================================ edge matching

namespace {

// The largest finite double. A box starts with its minimum at this value and its maximum at the
// negative of it, so the first Grow replaces both corners.
const double kHuge = 1.7976931348623157e308;

// The empty state: both corners at the same absolute values on each axis.
bool IsEmptyBox(const GDBVertex& a, const GDBVertex& b) {
  // Comparing absolute values lets one test cover both empty states in use: the zero seam, and a
  // box never grown, whose corners are plus and minus kHuge.
  return std::fabs(a.x) == std::fabs(b.x) && std::fabs(a.y) == std::fabs(b.y);
}

// Widens the box to take in another one. Growing 0 to 10 by 5 to 20 on an axis gives 0 to 20.
void Grow(GDBVertex* min, GDBVertex* max, const GDBVertex& lo, const GDBVertex& hi) {
  min->x = std::min(min->x, lo.x);
  min->y = std::min(min->y, lo.y);
  max->x = std::max(max->x, hi.x);
  max->y = std::max(max->y, hi.y);
}

void SetNumber(WUXTextField* field, double value, bool shown) {
  // A value that is not to be shown clears the field, so an empty box never appears as a row of
  // huge numbers.
  if (!field) return;
  char text[64] = "";
  if (shown) std::snprintf(text, sizeof text, "%f", value);
  field->SetText(text, 0);
}

bool IsTicked(YXTTable* table, int column, int row) {
  // The cell's draw function is itself the tick state: set means ticked, null means not. There is
  // no separate flag, so Tick must be the one way to change it.
  return table->GetCellValue(column, row, YXTResCellDrawFunction) != nullptr;
}

void Tick(YXTTable* table, int column, int row, bool on) {
  table->SetCellValues(column, row, YXTResCellDrawFunction, on ? reinterpret_cast<void*>(CheckMark) : nullptr, wuxEnd);
}

}  // namespace

GUIMGZModEdgeMatch::GUIMGZModEdgeMatch(MGZModule* edited, TYRNProject* project) : GUIMGZModule(edited, project) {}

GUIMGZModEdgeMatch::~GUIMGZModEdgeMatch() {
  // The drawing context was made on the preview pixmap, which goes with the window, so it is
  // deleted first.
  delete previewContext;
  previewContext = nullptr;
  if (WUXWindow* gone = pWindow) {
    ForgetWindow();
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // The press callback sits on the table's own pixmap and not on the window, so it is removed
    // separately, while the table still exists.
    if (WUXPixmap* drawing = table ? table->GetPixmap() : nullptr)
      drawing->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
  }
}

MGZModEdgeMatch* GUIMGZModEdgeMatch::EdgeMatch() const { return dynamic_cast<MGZModEdgeMatch*>(module); }

// This panel needs a map area to be active, as it works on the area's layers. With anything else
// active the table is empty and the preview blank.
TYRNMapArea* GUIMGZModEdgeMatch::Area() const { return dynamic_cast<TYRNMapArea*>(GetActiveObject()); }

// Like the simple panel's Build it does nothing once a window exists or while the module or
// project is absent. The tabs are the same for each edge matcher, so nothing is asked of the
// module about them.
void GUIMGZModEdgeMatch::Build() {
  if (pWindow || !EdgeMatch() || !GetContext()) return;
  const char* title = MGZModuleKindName(module->GetKind());
  pWindow = new WUXWindow(GetParentElement(), title, wuxTitle, title, wuxResizable, 3, wuxEnd);
  tabControl = new YXTTabControl(pWindow, "GeneralTC", wuxEnd);
  BuildDataTab();
  BuildEdgeTab();
  BuildAttributesTab();
  BuildParametersTab();
  const struct {
    const char* name;
    const char* text;
    Command command;
  } buttons[] = {{"PropOkB", "@@OK", kOk},
                 {"PropCancelB", "@@Cancel", kCancel},
                 {"PropApplyB", "@@Apply", kApply},
                 {"PropHelpB", "@@Help", kHelp}};
  for (const auto& b : buttons)
    pWindow->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                             wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.command), wuxEnd);
}

void GUIMGZModEdgeMatch::BuildDataTab() {
  auto* page = new WUXArea(tabControl, "MGZEdgeMatchDataA", wuxText, NLSLookup("@@Data"), wuxEnd);
  table =
      new YXTTable(page, "DataTable", wuxResizable, 3, YXTResRows, 0, YXTResColumns, 3, YXTResOptions, 2051, wuxEnd);
  table->ShowHeadings(1, 0);
  table->SetContainerMode(1);
  // Row -1 is the heading row. Columns 0 and 2 hold the ticks for used and fixed, column 1 the
  // description, and the rest of the panel relies on these numbers.
  table->SetCellValues(0, -1, wuxText, NLSLookup("@GUIUsedLayers:Used Layers"), wuxEnd);
  table->SetCellValues(1, -1, wuxText, NLSLookup("@LayerDescription:Layer Description"), wuxEnd);
  table->SetCellValues(2, -1, wuxText, NLSLookup("@GUIFixedLayers:Fixed Layers"), wuxEnd);
  if (WUXPixmap* drawing = table->GetPixmap())
    drawing->AddCallback(WUXButtonPressEvent::Code, PressCB, EvNormal, this, nullptr);
}

void GUIMGZModEdgeMatch::BuildEdgeTab() {
  auto* page = new WUXArea(tabControl, "MGZEdgeMatchEdgeA", wuxText, NLSLookup("@GUIEdgeControl:Edge Control"), wuxEnd);
  const char* const corners[] = {"@@XMin", "@@YMin", "@@XMax", "@@YMax"};
  const struct {
    const char* title;
    WUXTextField** fields;
  } boxes[] = {{"@MGZEMhEdgeControlFixLA:Fix Layers", fixedFields},
               {"@MGZEMhEdgeControlVarLA:Variable Layers", variableFields}};
  for (const auto& b : boxes) {
    auto* box = new WUXArea(page, "MGZEdgeMatchBoxA", wuxText, NLSLookup(b.title), wuxFrameStyle, 1, wuxEnd);
    WUXResList grid;
    for (int i = 0; i < 4; ++i) {
      grid.AddPtr(wuxElement, new WUXLabel(box, "MGZGUILabel", wuxText, NLSLookup(corners[i]), wuxEnd));
      b.fields[i] = new WUXTextField(box, "MGZGUIExtent", wuxWidthInChars, 14, wuxEnd);
      // The two extents are results computed from the ticked layers, so their fields are disabled.
      // The seam fields below stay open for editing.
      b.fields[i]->SetSensitive(0);
      grid.AddPtr(wuxElement, b.fields[i]);
    }
    WUXArrangeGrid(WUXOHorizontal, 4, 0, 1, grid);
  }
  auto* edge = new WUXArea(page, "MGZEdgeMatchBoxA", wuxText, NLSLookup("@MGZEMhEdgeControlEdgeLA:Edge end points"),
                           wuxFrameStyle, 1, wuxEnd);
  const char* const ends[] = {"X1", "Y1", "X2", "Y2"};
  WUXResList grid;
  for (int i = 0; i < 4; ++i) {
    grid.AddPtr(wuxElement, new WUXLabel(edge, "MGZGUILabel", wuxText, ends[i], wuxEnd));
    seamFields[i] = new WUXTextField(edge, "MGZGUISeam", wuxWidthInChars, 14, wuxEnd);
    // The field's index is passed as user data, in the order X1, Y1, X2, Y2. SeamFieldChanged
    // derives the end and the axis from it.
    seamFields[i]->AddCallback(WUXValueChangedEvent::Code, SeamCB, EvNormal, this,
                               reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    grid.AddPtr(wuxElement, seamFields[i]);
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 1, grid);
  auto* area = new WUXArea(page, "MGZEdgeMatchPreviewA", wuxText, NLSLookup("@@Preview"), wuxFrameStyle, 1, wuxEnd);
  preview = new WUXPixmap(area, "MGZEdgeMatchPreviewP", wuxXSize, int{kPreviewSize}, wuxYSize, int{kPreviewSize},
                          wuxBackingStore, 1, wuxEnd);
}

void GUIMGZModEdgeMatch::BuildAttributesTab() {
  auto* page = new WUXArea(tabControl, "MGZEdgeMatchAttrA", wuxText, NLSLookup("@@Attributes"), wuxEnd);
  useREPCodeBox =
      new WUXCheckBox(page, "MGZEdgeMatchUseRepcodeCB", wuxText, NLSLookup("@GUIUseRepcode:Use Repcode"), wuxEnd);
  new WUXLabel(page, "MGZGUILabel", wuxText, NLSLookup("@GUIAvailableAttr:Available Attributes"), wuxEnd);
  attributeList = new WUXList(page, "AttributesLST", wuxHeightInChars, 6, wuxListStyle, WUXLSMulti, wuxEnd);
}

void GUIMGZModEdgeMatch::BuildParametersTab() {
  auto* page = new WUXArea(tabControl, "MGZEdgeMatchParamA", wuxText, NLSLookup("@@Parameters"), wuxEnd);
  auto* edgeLabel = new WUXLabel(page, "MGZGUILabel", wuxText, NLSLookup("@GUIEdgeTolerance:Edge Tolerance"), wuxEnd);
  edgeToleranceField = new WUXTextField(page, "MGZGUIParameter", wuxWidthInChars, 20, wuxEnd);
  auto* matchLabel =
      new WUXLabel(page, "MGZGUILabel", wuxText, NLSLookup("@GUIMatchTolerance:Match Tolerance"), wuxEnd);
  matchToleranceField = new WUXTextField(page, "MGZGUIParameter", wuxWidthInChars, 20, wuxEnd);
  auto* typeLabel = new WUXLabel(page, "MGZGUILabel", wuxText, NLSLookup("@GUIEdgeType:Edge Type"), wuxEnd);
  // These two texts are not looked up for translation, because Apply recognizes the edge type by
  // comparing the menu's text with "Move End".
  HeapList choices(AddStringToList(AddStringToList(nullptr, "Direct Line"), "Move End"));
  edgeTypeMenu = new WUXOptionMenu(page, "MGZGUIParameter", wuxStringList, choices.get(), wuxEnd);
  edgeTypeMenu->SetSelection(0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 1, wuxElement, edgeLabel, wuxElement, edgeToleranceField, wuxElement, matchLabel,
                 wuxElement, matchToleranceField, wuxElement, typeLabel, wuxElement, edgeTypeMenu, wuxEnd);
}

void GUIMGZModEdgeMatch::Show() {
  Build();
  if (!pWindow) return;
  FillTable();
  // Shown first, so that the preview is drawn on a realized pixmap.
  Panel::Popup();
  Refresh();
}

// Rebuilds the records from the area's children, keeping vector layers only. Record i and table
// row i belong together, which ToggleCell and ReadTable depend on. Only Show calls this, so layers
// added while the window is open appear at the next showing.
void GUIMGZModEdgeMatch::FillTable() {
  layers.clear();
  if (TYRNMapArea* area = Area())
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i))) {
        LayerRecord record;
        record.layer = layer;
        // The starting ticks are a guess from the layer's state: visible layers are used and
        // read-only ones are fixed. A visible, writable layer thus starts as a variable one.
        record.used = layer->IsUserVisible() ? 1 : 0;
        record.fixed = layer->IsWritable() ? 0 : 1;
        layers.push_back(record);
      }
  if (!table) return;
  const int rows = static_cast<int>(layers.size());
  table->SetSize(3, rows);
  for (int row = 0; row < rows; ++row) {
    const char* text = layers[static_cast<size_t>(row)].layer->GetDescription();
    Tick(table, 0, row, layers[static_cast<size_t>(row)].used);
    table->SetCellValues(1, row, wuxText, text ? text : "", wuxJustify, 1, wuxEnd);
    Tick(table, 2, row, layers[static_cast<size_t>(row)].fixed);
  }
  table->Draw(1);
}

void GUIMGZModEdgeMatch::ToggleCell(int column, int row) {
  // Clicks on the description column, on the headings (row -1) or below the last record are
  // ignored.
  if (!table || (column != 0 && column != 2) || row < 0 || row >= static_cast<int>(layers.size())) return;
  Tick(table, column, row, !IsTicked(table, column, row));
  table->Draw(1);
  // Refresh works the seam out again from the ticks, so end points typed in before are replaced.
  Refresh();
}

// The table's ticks are the master copy and are carried into the records here, so this runs before
// the records are used.
void GUIMGZModEdgeMatch::ReadTable() {
  for (size_t i = 0; i < layers.size(); ++i) {
    LayerRecord& record = layers[i];
    const int row = static_cast<int>(i);
    record.used = table && IsTicked(table, 0, row) ? 1 : 0;
    record.fixed = table && IsTicked(table, 2, row) ? 1 : 0;
    // A minimum above the maximum marks extents not yet measured. Once filled they are kept, so
    // ticking cells does not scan the layer's data again until FillTable makes new records.
    if (record.min.x > record.max.x) {
      GDBLayer_t* data = record.layer->GetGDBLayer();
      if (data) LSCCalcExtents(data, &record.min, &record.max);
    }
  }
}

// Recomputes everything that follows from the ticks, in order: both extents, the default seam, the
// fields, the preview and the common attributes. Layers not ticked as used count for none of them.
void GUIMGZModEdgeMatch::Refresh() {
  ReadTable();
  fixedMin = variableMin = {kHuge, kHuge, 0.0};
  fixedMax = variableMax = {-kHuge, -kHuge, 0.0};
  const LayerRecord* oneFixed = nullptr;
  const LayerRecord* oneVariable = nullptr;
  int fixedCount = 0, variableCount = 0;
  for (const LayerRecord& record : layers) {
    if (!record.used) continue;
    if (record.fixed) {
      Grow(&fixedMin, &fixedMax, record.min, record.max);
      oneFixed = &record;
      ++fixedCount;
    } else {
      Grow(&variableMin, &variableMax, record.min, record.max);
      oneVariable = &record;
      ++variableCount;
    }
  }
  seamStart = seamEnd = {0.0, 0.0, 0.0};
  // With exactly one layer on each side the default seam comes from the layers themselves. With
  // more, the combined boxes are used instead. With no fixed layer in use the seam stays at zero,
  // which the fields and the preview treat as none.
  if (fixedCount == 1 && variableCount == 1) {
    MGZGetDefaultEdge(oneVariable->layer->GetGDBLayer(), oneFixed->layer->GetGDBLayer(), &seamStart, &seamEnd);
  } else if (fixedMin.x <= fixedMax.x) {
    const EMExtents variable{variableMin.x, variableMin.y, variableMax.x, variableMax.y};
    const EMExtents fixed{fixedMin.x, fixedMin.y, fixedMax.x, fixedMax.y};
    MGZGetDefaultEdgeFromExtents(&variable, &fixed, &seamStart, &seamEnd);
  }
  ShowFields();
  DrawPreview();
  UpdateAttributes();
}

void GUIMGZModEdgeMatch::ShowFields() {
  const bool fixedShown = !IsEmptyBox(fixedMin, fixedMax);
  const bool variableShown = !IsEmptyBox(variableMin, variableMax);
  const bool seamShown = !IsEmptyBox(seamStart, seamEnd);
  const double fixed[] = {fixedMin.x, fixedMin.y, fixedMax.x, fixedMax.y};
  const double variable[] = {variableMin.x, variableMin.y, variableMax.x, variableMax.y};
  const double seam[] = {seamStart.x, seamStart.y, seamEnd.x, seamEnd.y};
  for (int i = 0; i < 4; ++i) {
    SetNumber(fixedFields[i], fixed[i], fixedShown);
    SetNumber(variableFields[i], variable[i], variableShown);
    SetNumber(seamFields[i], seam[i], seamShown);
  }
}

// Fields 0 and 1 belong to the start, 2 and 3 to the end, and even numbers are x: field 3 sets
// seamEnd.y. Only the stored seam and the preview change, and Apply later reads the stored seam,
// not the text.
void GUIMGZModEdgeMatch::SeamFieldChanged(int field) {
  if (field < 0 || field > 3 || !seamFields[field]) return;
  const char* text = seamFields[field]->GetText();
  const double value = std::strtod(text ? text : "", nullptr);
  // Each field moves only its own end's coordinate: copying into the other
  // end would leave a point after editing both axes. A slanted seam is
  // refused by the module on Apply.
  GDBVertex& end = field < 2 ? seamStart : seamEnd;
  (field % 2 == 0 ? end.x : end.y) = value;
  DrawPreview();
}

void GUIMGZModEdgeMatch::DrawPreview() {
  if (!preview) return;
  // The context is made at the first drawing and kept for later ones; the destructor deletes it.
  if (!previewContext) previewContext = new WUXDrawContext(preview, wuxEnd);
  const int size = kPreviewSize;
  const XOMColor white(255, 255, 255), red(255, 0, 0), green(0, 255, 0), black(0, 0, 0);
  // Cleared before the area is looked up, so that losing the active area leaves an empty preview
  // and not the old picture.
  previewContext->ClearArea(0, 0, size, size);
  TYRNMapArea* area = Area();
  if (!area) return;
  const ANCRect ground = area->GetGroundRect();
  // The ground rectangle's corners may come in either order, so the lower values are taken as
  // origin and the differences made positive.
  const double x0 = std::min(ground.x0, ground.x1), y0 = std::min(ground.y0, ground.y1);
  const double w = std::fabs(ground.x1 - ground.x0), h = std::fabs(ground.y1 - ground.y0);
  // Written as a negated comparison so that a NaN size is turned away too, along with zero, before
  // it is divided by.
  if (!(w > 0) || !(h > 0)) return;
  // One scale for both axes, fitting 90 % of the pixmap, centred.
  const double scale = 0.9 * size / std::max(w, h);
  // For a 200-pixel preview and a ground of 1000 by 500 the scale is 0.18, the drawing 180 by 90
  // pixels, and the margins are 10 at the left and 55 at the top.
  const int left = static_cast<int>(std::lround((size - w * scale) / 2));
  const int top = static_cast<int>(std::lround((size - h * scale) / 2));
  auto px = [&](double x) { return left + static_cast<int>(std::lround((x - x0) * scale)); };
  // Ground y grows upwards and pixel y downwards, so y is flipped. In the same example the lowest
  // y falls on pixel 145 and the highest on 55.
  auto py = [&](double y) { return top + static_cast<int>(std::lround((h - (y - y0)) * scale)); };
  previewContext->Change(wuxDrawColor, &white, wuxLineWidth, 1, wuxEnd);
  previewContext->FillRectangle(left, top, static_cast<int>(std::lround(w * scale)),
                                static_cast<int>(std::lround(h * scale)));
  const struct {
    const GDBVertex& min;
    const GDBVertex& max;
    const XOMColor& colour;
  } boxes[] = {{fixedMin, fixedMax, red}, {variableMin, variableMax, green}};
  for (const auto& b : boxes) {
    // Skips a side without layers, whose corners still hold the huge starting values and would
    // overflow the conversion to pixels.
    if (IsEmptyBox(b.min, b.max) || b.min.x > b.max.x) continue;
    previewContext->Change(wuxDrawColor, &b.colour, wuxEnd);
    previewContext->DrawRectangle(px(b.min.x), py(b.max.y), px(b.max.x) - px(b.min.x), py(b.min.y) - py(b.max.y));
  }
  if (IsEmptyBox(seamStart, seamEnd)) return;
  previewContext->Change(wuxDrawColor, &black, wuxLineWidth, 2, wuxEnd);
  // The seam is drawn as a line across the whole pixmap, not just between its ends. Ends in the
  // same pixel column give a vertical line, others a horizontal one at the height of the start.
  if (px(seamStart.x) == px(seamEnd.x))
    previewContext->DrawLine(px(seamStart.x), 0, px(seamStart.x), size - 1);
  else
    previewContext->DrawLine(0, py(seamStart.y), size - 1, py(seamStart.y));
  previewContext->Change(wuxLineWidth, 1, wuxEnd);
}

// Lists the fields the used layers have in common, as only those can be compared across the seam.
// With fewer than two used layers the list is empty.
void GUIMGZModEdgeMatch::UpdateAttributes() {
  attributes.clear();
  std::vector<GDBLayer_t*> used;
  for (const LayerRecord& record : layers)
    if (record.used && record.layer->GetGDBLayer()) used.push_back(record.layer->GetGDBLayer());
  if (used.size() >= 2) {
    const GDBLayer_t* first = used.front();
    for (int f = 0; f < first->nFields; ++f) {
      const GDBDefn& field = first->pasFieldDefn[f];
      // The first layer's fields are the candidates, so their order sets the order of the list.
      // Counted integer fields and fields without a name are left out.
      if (field.nType == GDB_FIELD_COUNTED_INT || !field.pszName) continue;
      bool shared = true;
      for (size_t i = 1; i < used.size() && shared; ++i) {
        // A field is shared only if each other used layer has one of the same name and type; its
        // position may differ. A name found with another type drops the field.
        const int at = GDBGetFieldIndex(used[i], field.pszName);
        shared = at >= 0 && at < used[i]->nFields && used[i]->pasFieldDefn[at].nType == field.nType;
      }
      if (shared) attributes.emplace_back(field.pszName);
    }
  }
  if (!attributeList) return;
  HeapList rows;
  // The rows are added in the order of the attributes vector, because Apply turns a selected row
  // number back into a name through that vector.
  for (const std::string& name : attributes) rows.reset(AddStringToList(rows.release(), name.c_str()));
  attributeList->SetList(0, wuxStringList, rows.get(), wuxEnd);
}

void GUIMGZModEdgeMatch::Apply() {
  MGZModEdgeMatch* edge = EdgeMatch();
  if (!edge) return;
  // Brings the records up to date with the ticks before the used layers are split into fixed and
  // variable ones.
  ReadTable();
  std::vector<TYRNMapVectorLayer*> fixed, variable;
  for (const LayerRecord& record : layers)
    if (record.used) (record.fixed ? fixed : variable).push_back(record.layer);
  edge->SetFixedLayers(fixed.data(), static_cast<int>(fixed.size()));
  edge->SetVariableLayers(variable.data(), static_cast<int>(variable.size()));
  edge->SetSeam(seamStart.x, seamStart.y, seamEnd.x, seamEnd.y);
  // Empty or unreadable text gives 0, and a missing field does too. Whether such a tolerance is
  // acceptable is left to the module's IsValid.
  auto number = [](WUXTextField* field) {
    const char* text = field ? field->GetText() : nullptr;
    return std::strtod(text ? text : "", nullptr);
  };
  edge->SetEdgeTolerance(number(edgeToleranceField));
  edge->SetMatchTolerance(number(matchToleranceField));
  const char* type = edgeTypeMenu ? edgeTypeMenu->GetText() : nullptr;
  edge->SetEdgeType(type && std::string(type) == "Move End" ? 1 : 0);
  edge->SetUseREPCode(useREPCodeBox ? useREPCodeBox->GetPressed() : 0);
  HeapList names;
  int* chosen = nullptr;
  // The selection arrives as an array of row numbers ended by a negative one. It belongs to the
  // caller, which frees it below; freeing null is harmless when nothing was returned.
  if (attributeList) attributeList->GetSelection(&chosen);
  for (int* c = chosen; c && *c >= 0; ++c)
    if (*c < static_cast<int>(attributes.size()))
      names.reset(AddStringToList(names.release(), attributes[static_cast<size_t>(*c)].c_str()));
  std::free(chosen);
  edge->SetAttributeNames(names.get());
  if (edge->IsValid()) edge->Run();
}

// Closes the window even if the module refused its settings, since Apply gives no result.
void GUIMGZModEdgeMatch::Ok() {
  Apply();
  Cancel();
}

// Popping down tells the panel's watchers it closed.
void GUIMGZModEdgeMatch::Cancel() { Popdown(); }

void GUIMGZModEdgeMatch::ButtonCB(XOMEvent* event) {
  if (auto* self = static_cast<GUIMGZModEdgeMatch*>(event->GetTarget()))
    ActionButton(self, reinterpret_cast<intptr_t>(event->GetUserData()), "RUZedo|Edge_Matching");
}

void GUIMGZModEdgeMatch::PressCB(XOMEvent* event) {
  auto* self = static_cast<GUIMGZModEdgeMatch*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  // Only button 1 toggles ticks, and only when the press falls on a cell. ToggleCell then decides
  // whether that cell has a tick at all.
  if (!self || !press || press->button != 1 || !self->table->ScreenToCell(event, &column, &row)) return;
  self->ToggleCell(column, row);
}

void GUIMGZModEdgeMatch::SeamCB(XOMEvent* event) {
  if (auto* self = static_cast<GUIMGZModEdgeMatch*>(event->GetTarget()))
    self->SeamFieldChanged(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

namespace {

// The panel classes are known before any panel is made, so the module
// manager finds each kind's window by name.
void RegisterPanels() {
  // Base classes are registered before those that name them as parent. The two bases have no
  // factory, as only concrete panels are made.
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "GUIMGZModule", "Panel", nullptr);
  registry->RegisterClass(nullptr, "GUIMGZModSimple", "GUIMGZModule", nullptr);
// The macro builds the registered name from the class name itself, so the name and the factory's
// type cannot drift apart.
#define GUIMGZ_REGISTER(Class) registry->RegisterClass(nullptr, #Class, "GUIMGZModSimple", CreatePanel<Class>)
  GUIMGZ_REGISTER(GUIMGZModSmoothMcMaster);
  GUIMGZ_REGISTER(GUIMGZModSmoothBoyle);
  GUIMGZ_REGISTER(GUIMGZModSmoothChaiken);
  GUIMGZ_REGISTER(GUIMGZModMinimalArea);
  GUIMGZ_REGISTER(GUIMGZModSaalfeld);
  GUIMGZ_REGISTER(GUIMGZModFilterDouglas);
  GUIMGZ_REGISTER(GUIMGZModFilterDistTolerance);
  GUIMGZ_REGISTER(GUIMGZModFilterAnglTolerance);
  GUIMGZ_REGISTER(GUIMGZModFilterSegmTolerance);
  GUIMGZ_REGISTER(GUIMGZModFilterButtenfield);
  GUIMGZ_REGISTER(GUIMGZModJoinning);
  GUIMGZ_REGISTER(GUIMGZModAreaClosure);
  GUIMGZ_REGISTER(GUIMGZModOverUnderShoot);
  GUIMGZ_REGISTER(GUIMGZModCollapse);
#undef GUIMGZ_REGISTER
  registry->RegisterClass(nullptr, "GUIMGZModEdgeMatch", "GUIMGZModule", CreatePanel<GUIMGZModEdgeMatch>);
}

}  // namespace

void GUIMGZRegisterPanels() {
  // The initializer of a function's static variable runs once, so later calls register nothing
  // again. The comma expression calls RegisterPanels and then supplies the value 1.
  static const int once = (RegisterPanels(), 1);
  (void)once;
}
