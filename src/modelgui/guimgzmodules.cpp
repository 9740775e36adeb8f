// The clean-up modules' property windows: the data, filter and parameter
// tabs, the exclusive selection and code filters, and Apply, OK and Cancel.
#include "modelgui/guimgzmodules.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/rsttreeitems.h"
#include "cv/viewer/rstselector.h"
#include "model/mgzcatalogue.h"
#include "model/mgzmodules.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

namespace {

const int kSelectCode = 213;

enum Command : intptr_t { kOk = 1, kCancel = 2, kApply = 3, kUseSelection = 4, kByREPCode = 5, kHelp = 6, kBrowse = 7 };

// The kind of a representation-code entry of a style table's tree.
const int kCodeItem = 2;

// The registry makes a module's window for the current project, once: the
// window is a child of the module, goes with it, and a second request
// finds it.
template <class T>
TYRNObject* CreatePanel(TYRNObject* parent, const char*, PTNSubTree*) {
  auto* module = dynamic_cast<MGZModule*>(parent);
  if (!module) return nullptr;
  for (int i = 0; i < module->GetChildCount(); ++i)
    if (auto* shown = dynamic_cast<T*>(module->GetChild(i))) return shown;
  auto* panel = new T(module, TYRNGetCurrentProject());
  panel->ChangeParent(module);
  panel->Build();
  return panel;
}

MGZModSimpleModule* AsSimple(MGZModule* module) { return dynamic_cast<MGZModSimpleModule*>(module); }

// A new empty, writable layer beside the input in its map area, named for
// the module's kind: its data layer, or null when none can be made.
GDBLayer_t* NewOutputLayer(TYRNMapVectorLayer* input, const char* name) {
  auto* area = dynamic_cast<TYRNMapArea*>(input->GetParent());
  TYRNMap* map = input->GetMap();
  if (!area || !map) return nullptr;
  const int id = map->NewVectorLayer(area, nullptr, name);
  auto* made = id >= 0 ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(id)) : nullptr;
  GDBLayer_t* data = made ? made->GetGDBLayer() : nullptr;
  if (!data) return nullptr;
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

TYRNProject* GUIMGZModule::GetContext() const { return dynamic_cast<TYRNProject*>(GetLink("MGZContext", 0)); }

TYRNObject* GUIMGZModule::GetActiveObject() const {
  TYRNProject* context = GetContext();
  return context ? context->GetActiveObject(nullptr) : nullptr;
}

// ================================================================ simple panels

GUIMGZModSimple::GUIMGZModSimple(MGZModule* edited, TYRNProject* project) : GUIMGZModule(edited, project) {
  if (TYRNProject* context = GetContext())
    context->AddCallback(JActiveObjectChangedEvent::Code, ActiveChangedCB, EvNormal, this, nullptr);
}

GUIMGZModSimple::~GUIMGZModSimple() {
  if (RSTSelector* shown = selector) {
    selector = nullptr;
    shown->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    shown->DestroyNow();
  }
  if (TYRNProject* context = GetContext()) context->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WUXWindow* gone = pWindow) {
    ForgetWindow();
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
  }
}

MGZModSimpleModule* GUIMGZModSimple::Simple() const { return AsSimple(module); }

void GUIMGZModSimple::Show() {
  Build();
  UpdateLayerList();
  Panel::Popup();
}

void GUIMGZModSimple::Build() {
  if (pWindow) return;
  BuildWindow();
  if (pWindow) BuildContents();
}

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
  for (const auto& b : buttons)
    pWindow->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                             wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.command), wuxEnd);
  pWindow->AddActionButton("PropHelpB", wuxText, "@@Help", wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                           wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(kHelp), wuxEnd);
}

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
  if (Simple()->SupportsNewLayer())
    newLayerBox = new WUXCheckBox(page, "GUIVctModuleOutputNewCB", wuxText,
                                  NLSLookup("@GUIVctModuleOutputNewCB:Output to new layer"), wuxEnd);
}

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
    browseButton->SetSensitive(0);
    usedCodeList->SetSensitive(0);
  }
}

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
        HeapList entries(TokenizeDelim(choices ? choices : "", "|"));
        auto* menu = new WUXOptionMenu(page, "MGZGUIParameter", wuxStringList, entries.get(), wuxEnd);
        menu->SetSelection(simple->GetIntParameter(i, 0), 0, 0);
        widget = menu;
        break;
      }
      default:
        break;
    }
    parameterWidgets.push_back(widget);
    grid.AddPtr(wuxElement, label);
    if (widget) grid.AddPtr(wuxElement, widget);
  }
  const int n = simple->GetParameterCount();
  if (n >= 2 && n <= 4) WUXArrangeGrid(WUXOHorizontal, 2, 0, 1, grid);
}

void GUIMGZModSimple::UpdateLayerList() {
  if (layerList) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
    HeapList rows;
    if (layer) rows.reset(AddStringToList(nullptr, layer->GetDescription() ? layer->GetDescription() : ""));
    layerList->SetList(0, wuxStringList, rows.get(), wuxEnd);
  }
  SetREPCodeKeys(nullptr);
}

void GUIMGZModSimple::SetREPCodeKeys(const StringList keys) {
  repCodeKeys.reset(keys ? DuplicateStringList(keys) : nullptr);
  if (!usedCodeList) return;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
  RSTAbstract* table = layer ? layer->GetRST(0) : nullptr;
  HeapList rows;
  for (char** key = repCodeKeys.get(); key && *key; ++key) {
    const char* description = table ? table->GetREPCodeDescByKey(*key) : nullptr;
    const std::string row = std::string(*key) + " -" + (description ? description : "");
    rows.reset(AddStringToList(rows.release(), row.c_str()));
  }
  usedCodeList->SetList(0, wuxStringList, rows.get(), wuxEnd);
}

void GUIMGZModSimple::SetFilterMode(int byREPCode) {
  // The two filters exclude each other.
  if (!byREPCode && useSelectionBox && useSelectionBox->GetPressed()) {
    if (repCodeBox) repCodeBox->SetPressed(0, 0);
  } else if (byREPCode && repCodeBox && repCodeBox->GetPressed()) {
    if (useSelectionBox) useSelectionBox->SetPressed(0, 0);
  }
  const int codes = repCodeBox && repCodeBox->GetPressed();
  if (browseButton) browseButton->SetSensitive(codes);
  if (usedCodeList) usedCodeList->SetSensitive(codes);
}

void GUIMGZModSimple::ApplyDataAndFilter() {
  MGZModSimpleModule* simple = Simple();
  if (!simple) return;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetActiveObject());
  simple->SetInput(layer);
  // Without a new layer the module works on its input.
  GDBLayer_t* output = nullptr;
  if (layer && newLayerBox && newLayerBox->GetPressed()) {
    GDBLayer_t* data = layer->GetGDBLayer();
    // A topology cannot be given a new layer here: rather than write into
    // the input the user wanted kept, the module gets no input.
    output = data && GDBIsTopoLayer(data) == GDB_TOPO_NONE ? NewOutputLayer(layer, MGZModuleKindName(module->GetKind()))
                                                           : nullptr;
    if (!output) simple->SetInput(nullptr);
  }
  simple->SetOutput(output);
  simple->SetUseSelection(useSelectionBox ? useSelectionBox->GetPressed() : 0);
  simple->SetOutputToNewLayer(newLayerBox ? newLayerBox->GetPressed() : 0);
  simple->SetUseREPCode(repCodeBox ? repCodeBox->GetPressed() : 0);
  simple->SetREPCodeKeys(repCodeKeys.get());
}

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
        simple->SetParameterValue(i, type, static_cast<WUXCheckBox*>(widget)->GetPressed());
        break;
      case MGZ_PARAM_CHOICE: {
        const int chosen = static_cast<WUXOptionMenu*>(widget)->GetSelection();
        if (chosen >= 0) simple->SetParameterValue(i, type, chosen);
        break;
      }
      default:
        break;
    }
  }
}

void GUIMGZModSimple::Apply() {
  ApplyDataAndFilter();
  ApplyParameters();
  if (module && module->IsValid()) module->Run();
}

void GUIMGZModSimple::Ok() {
  Apply();
  Cancel();
}

void GUIMGZModSimple::Cancel() { Popdown(); }

void GUIMGZModSimple::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<GUIMGZModSimple*>(event->GetTarget());
  if (!self) return;
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kOk:
      self->Ok();
      break;
    case kApply:
      self->Apply();
      break;
    case kCancel:
      self->Cancel();
      break;
    case kUseSelection:
      self->SetFilterMode(0);
      break;
    case kByREPCode:
      self->SetFilterMode(1);
      break;
    case kHelp:
      WUXHelpSetTopic("RUZedo|Vector_Cleaning", nullptr);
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
  if (!shown || event->GetSource() != shown) return;
  if (event->GetCode() == PANApplyEvent::Code) {
    // Only code entries of the table count.
    HeapList keys;
    YXTTree* tree = shown->GetTree();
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

#define GUIMGZ_DEFINE_PANEL(Class) \
  Class::Class(MGZModule* edited, TYRNProject* project) : GUIMGZModSimple(edited, project) {}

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

namespace {

// The panel classes are known before any panel is made, so the module
// manager finds each kind's window by name.
void RegisterPanels() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "GUIMGZModule", "Panel", nullptr);
  registry->RegisterClass(nullptr, "GUIMGZModSimple", "GUIMGZModule", nullptr);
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
}

}  // namespace

void GUIMGZRegisterPanels() {
  static const int once = (RegisterPanels(), 1);
  (void)once;
}
