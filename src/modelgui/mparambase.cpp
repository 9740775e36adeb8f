// What every parameter control of a module control panel shares: its two
// value texts, its parameter area with the description label and control
// area, the checks of a typed value, the accept that hands the value to
// the parameter, and the sensitivity that follows other parameters' values.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/xom/containers.h"
#include "gearkit/compat.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/modelapp.h"
#include "modelgui/mparamtabs.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Null becomes an empty string, so the results can go straight into strcmp and std::string. The
// pointer itself is handed back, not a copy.
const char* Text(const char* text) { return text ? text : ""; }

// The frame that shows the areas while tracing the layout.
int FrameStyle(int force, bool panel) { return force || (panel && GetDebugMode() > 2) ? WUXFrameEtchedIn : 0; }

// The words of a dependency condition, separated by ":".
bool ConditionHolds(const std::string& condition, const std::string& value) {
  size_t start = 0;
  // The bound is inclusive, so an empty condition still yields one empty word, which matches an
  // empty value. For "On:Auto" and the value "auto", "On" fails, start moves to 3 and "Auto"
  // matches, since case is ignored. "_NotEmpty" and "_Empty" must be spelled exactly.
  while (start <= condition.size()) {
    size_t end = condition.find(':', start);
    if (end == std::string::npos) end = condition.size();
    const std::string word = condition.substr(start, end - start);
    if (strcasecmp(word.c_str(), value.c_str()) == 0) return true;
    if (word == "_NotEmpty" && !value.empty()) return true;
    if (word == "_Empty" && value.empty()) return true;
    // After the last word end equals the size, so this step pushes start past the bound and ends
    // the loop.
    start = end + 1;
  }
  return false;
}

}  // namespace

// Both texts start out equal. A null parameter is tolerated here and in the destructor, IsOutput
// and Reset, but creating, updating and accepting dereference it unchecked.
MBaseMCPParameter::MBaseMCPParameter(MParameter* parameter) : parameter_(parameter) {
  value_ = parameter ? Text(parameter->GetValue()) : "";
  localValue_ = value_;
}

// Every element still in watched_ is dereferenced here, so it must outlive this object unless
// Reset has emptied the list first.
MBaseMCPParameter::~MBaseMCPParameter() {
  if (parameter_) parameter_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  // Events its elements queued must not reach it any more.
  for (XOMEvObject* element : watched_) element->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

WUXElement* MBaseMCPParameter::GetArea() const { return parameterArea_; }

MModuleControlPanel* MBaseMCPParameter::GetPanel() const { return set_ ? set_->GetPanel() : nullptr; }

// A parameter without a definition counts as an input.
int MBaseMCPParameter::IsOutput() const {
  MStaticParameter* sp = parameter_ ? parameter_->GetDefinition() : nullptr;
  return sp && sp->GetParameterType() == kMOutputParameter;
}

// With showing 0 it is enough that the panel has a window; otherwise that window must be on screen
// as well.
int MBaseMCPParameter::HasPanelWindow(int showing) const {
  MModuleControlPanel* panel = GetPanel();
  WUXWindow* window = panel ? panel->GetWindow() : nullptr;
  return window && (!showing || window->IsShowing());
}

void MBaseMCPParameter::SetPanelModified() const {
  if (MModuleControlPanel* panel = GetPanel()) panel->SetDirty(1);
}

// Gives 0 while the set hides the global parameters, because GetImportOptionMenu then returns null
// even if a menu was made.
int MBaseMCPParameter::ShowsLocalImport() const {
  WUXElement* menu = GetImportOptionMenu();
  return menu && std::strcmp(Text(menu->GetText()), "Local") == 0;
}

// The parameter area comes first because the label is built inside it. The control area is not
// made here: CreateControlArea adds it afterwards, and Place does nothing until it exists.
void MBaseMCPParameter::Create(WUXParent* parent, int) {
  DebugOver(0, "<MBaseMCPParameter::Create>\n");
  parent_ = parent;
  char name[256];
  std::snprintf(name, sizeof name, "%s-ParamA", parameter_->GetName());
  parameterArea_ = new WUXArea(parent, name, wuxFrame, FrameStyle(framed_, GetPanel() != nullptr), wuxResizable,
                               int{WUXOBoth}, wuxMargin, 2, wuxEnd);
  CreateDescriptionLabel();
  // Has an effect only when globalArea_ was set before this call.
  CreateGlobalParameterElements();
}

void MBaseMCPParameter::CreateDescriptionLabel() {
  // The catalogue may put the label in other words; by default it stays.
  const char* label = Text(parameter_->GetDefinition()->GetLabel());
  char key[512];
  // A label "Radius" is looked up as "@_EXP_:Radius". A null or empty answer leaves the label from
  // the definition.
  std::snprintf(key, sizeof key, "@_EXP_:%s", label);
  const char* shown = NLSLookup(key);
  descriptionLabel_ = new WUXLabel(parameterArea_, "DescL", wuxText, shown && *shown ? shown : label, wuxJustify, 1,
                                   wuxWidthInChars, labelColumns_, wuxXOff, 0, wuxYOff, 0, wuxEnd);
}

// Needs the parameter area from Create as its parent. The final size is set in Place.
void MBaseMCPParameter::CreateControlArea(int forceFrame) {
  controlArea_ = new WUXArea(parameterArea_, "ControlA", wuxMargin, 2, wuxFrame,
                             FrameStyle(forceFrame, GetPanel() != nullptr), wuxResizable, int{WUXOBoth}, wuxEnd);
}

void MBaseMCPParameter::Place() {
  if (!parameterArea_ || !controlArea_ || !descriptionLabel_) return;
  // Mode 1 stacks the control area under the label, aligned to its left edge. Otherwise the area
  // stands to the right of the label, and the label is then centred on the area's height.
  if (layoutMode_ == 1) {
    controlArea_->Place(wuxTopAttach, descriptionLabel_, wuxYOff, 2, wuxLeftAlign, descriptionLabel_, wuxEnd);
  } else {
    controlArea_->Place(wuxLeftAttach, descriptionLabel_, wuxTopFlush, 0, wuxEnd);
    descriptionLabel_->Place(wuxVerCenter, controlArea_, wuxEnd);
  }
  // The control area takes what is left of the parameter area to its right and below, so its
  // offsets must be settled by the attachments above. With a client width of 300 and an offset of
  // 120 it gets 180; with 140 and 120 the remaining 20 is raised to the minimum of 50. The height
  // never falls below 10.
  int width = parameterArea_->GetClientXSize() - controlArea_->GetXOff();
  if (width <= 49) width = 50;
  int height = parameterArea_->GetClientYSize() - controlArea_->GetYOff() - 2;
  if (height < 10) height = 10;
  controlArea_->Size(wuxXSize, width, wuxYSize, height, wuxEnd);
}

// Changes only the working text: the parameter gets its value in AcceptParameterValue, and
// localValue_ stays as it was. Dependants are refreshed only while the panel's window is showing.
void MBaseMCPParameter::SetValue(const char* text) {
  value_ = Text(text);
  if (HasPanelWindow(1)) UpdateSensitivityOfDependantParameters();
}

void MBaseMCPParameter::SetLocalValue(const char* text) { localValue_ = Text(text); }

int MBaseMCPParameter::IsValueValid(const char* text) const { return parameter_->IsValueValid(Text(text)); }

void MBaseMCPParameter::ValidateValue(WUXElement* element) {
  DebugOver(0, "<MBaseMCPParameter::ValidateValue>\n");
  if (!validateOnChange_) return;
  const int output = IsOutput();
  // Only a mark that belongs to this parameter is taken away, so a corrected value loses its mark
  // while another parameter's mark stays.
  if (set_ && (output ? set_->GetMarkedOutputParameter() : set_->GetMarkedInputParameter()) == parameter_) {
    if (output)
      set_->SetMarkedOutputParameter(nullptr, 0);
    else
      set_->SetMarkedInputParameter(nullptr, 0);
  }
  // Without an element the working text is checked instead of a typed one.
  const std::string text = element ? Text(element->GetText()) : value_;
  if (!IsValueValid(text.c_str())) {
    ReportInvalidValue(text.c_str());
    if (set_) {
      if (output)
        set_->SetMarkedOutputParameter(parameter_, 1);
      else
        set_->SetMarkedInputParameter(parameter_, 1);
    }
  } else if (GetImportOptionMenu() && parameter_->IsExported() && !CheckImportersAccept(text.c_str())) {
    // CheckImportersAccept has by now opened the panels of the refusing modules; the exporting
    // module's own panel is opened after them.
    if (ModelApp* app = FindModelApp())
      if (MModule* module = parameter_->GetModule()) app->OpenModuleControlPanel(module);
  }
}

void MBaseMCPParameter::ReportInvalidValue(const char* text) {
  MModule* module = parameter_->GetModule();
  const std::string message = std::string("Module ") + (module ? module->GetShortName() : "") + " " +
                              Text(parameter_->GetDefinition()->GetLabel()) + " value of " + Text(text) +
                              " does not map into the parameter value or limits:\n\n";
  PopupWarning(message.c_str(), nullptr);
  ModelApp* app = FindModelApp();
  // A parameter without a module still gets its warning, with an empty module name, but there is
  // no panel to bring forward.
  if (!app || !module) return;
  // For a module inside a parent module it is the parent's panel that is looked up.
  MModule* shown = module->GetParentModule() ? module->GetParentModule() : module;
  // The panel that is open already only comes to the front.
  if (app->GetModuleControlPanel(shown)) app->OpenModuleControlPanel(shown);
}

// Returns 1 when the value was taken and 0 when it was refused, and keeps the same answer in
// accepted_. A refusal leaves the parameter's value and its import and export state untouched.
int MBaseMCPParameter::AcceptParameterValue() {
  DebugOver(0, "<MBaseMCPParameter::AcceptParameterValue>\n");
  MParameter* parameter = parameter_;
  // Output parameters keep the values their module gave them.
  if (IsOutput()) {
    // Outputs can still have their export flag and name changed on the panel, so that part is
    // accepted even though the value is not.
    AcceptGlobalState();
    return accepted_ = 1;
  }
  const std::string text = Text(GetText());
  if (!parameter->IsValueValid(text.c_str())) {
    // Both texts are dropped before Update, which then works out the value anew. With a null
    // element it changes no control, but an import source can fill value_ again.
    value_.clear();
    localValue_.clear();
    Update(nullptr);
    accepted_ = 0;
    // The tab with the refused parameter is brought up before the warning. An empty or missing
    // group name means the tab "InputParams1".
    if (set_) {
      const char* group = parameter->GetDefinition()->GetGroup();
      set_->SelectTab(group && *group ? group : "InputParams1");
    }
    ReportInvalidValue("\"\"");
    if (set_) set_->SetMarkedInputParameter(parameter, 1);
    return 0;
  }
  // A format selector has a second check after the general one. Failing it refuses the value
  // without a message or mark from this method.
  if (parameter->GetDefinition()->GetControlType() == kMFormatSelector &&
      !parameter->CheckFormatSelection(text.c_str()))
    return accepted_ = 0;
  // The model counts as modified only when the text really differs, so accepting an unchanged
  // value leaves its modified state alone.
  if (std::strcmp(parameter->GetValue(), text.c_str()) != 0) {
    parameter->SetValue(text.c_str());
    MModule* module = parameter->GetModule();
    if (MModel* model = module ? module->GetModel() : nullptr) model->SetModified(1);
  }
  accepted_ = 1;
  // Runs after the value is stored, because an exported parameter sends its value change event
  // from there and receivers should find the new value.
  AcceptGlobalState();
  return 1;
}

// Works in two stages: first value_ and localValue_ are brought up to date from the menu and the
// import source, then the element is made to show them. A null element stops after the first
// stage.
void MBaseMCPParameter::Update(WUXElement* element) {
  DebugOver(0, "<MBaseMCPParameter::Update>\n");
  MStaticParameter* sp = parameter_->GetDefinition();
  const int type = sp->GetControlType();
  const char* current = Text(parameter_->GetValue());
  // An output shows what its module left behind, unless that is nothing.
  if (element && IsOutput() && (type == kMTextField || type == kMLabel) && std::strcmp(current, " ") != 0)
    element->SetText(current, 0);
  MModule* module = parameter_->GetModule();
  // A mega module's current index is remembered because the calls below can reach other controls
  // and modules; restore puts it back on both ways out of that part.
  const int selection = module && module->IsMegaModule() ? module->GetCurrentIndex() : -1;
  WUXElement* menu = GetImportOptionMenu();
  // A text the parameter would refuse is emptied, not kept. With the menu at "Local" a valid local
  // text becomes the value; without a menu the local text follows the value instead.
  if (!IsValueValid(value_.c_str())) value_.clear();
  if (!IsValueValid(localValue_.c_str()))
    localValue_.clear();
  else if (menu && std::strcmp(Text(menu->GetText()), "Local") == 0)
    value_ = localValue_;
  else if (!menu)
    localValue_ = value_;
  // The source chosen in the import menu, else the one the parameter has.
  MParameter* source = importSource_ ? importSource_ : (menu ? nullptr : parameter_->GetImportSource());
  if (source) {
    MStaticParameter* ssp = source->GetDefinition();
    // An import source overrides whatever the texts held. If its stored value is 0.5 but its open
    // panel shows 0.7, not yet accepted, an input source ends up giving 0.7; an output source
    // gives the stored 0.5.
    value_ = Text(source->GetValue());
    if (ssp && ssp->GetParameterType() != kMOutputParameter) {
      // An imported input follows what its module's open panel shows.
      ModelApp* app = FindModelApp();
      auto* panel = app ? static_cast<MModuleControlPanel*>(app->GetModuleControlPanel(source->GetModule())) : nullptr;
      MMegaTab* shown = panel ? panel->GetShownTabSet() : nullptr;
      if (MBaseMCPParameter* control = shown ? shown->FindParameterControl(source->GetName()) : nullptr)
        value_ = Text(control->GetText());
    }
  }
  auto restore = [&] {
    if (selection >= 0 && module->GetCurrentIndex() != selection) module->SetCurrentIndex(selection);
  };
  // Callers that want only the texts refreshed pass null. Leaving here also keeps the sensitivity
  // update below from calling itself again through the Update(nullptr) it makes on dependants.
  if (!element) {
    restore();
    return;
  }
  if (HasPanelWindow(1)) {
    UpdateSensitivityOfDependantParameters();
    if (set_) set_->UpdateSensitivityOfParametersDependingPorts();
  }
  restore();
  if (menu) {
    const char* shown = Text(menu->GetText());
    const bool local = strncasecmp(shown, "Local", 5) == 0;
    // "Local" shows the local text and any other entry shows value_, so switching to an import and
    // back does not lose what was typed locally.
    element->SetText(std::strcmp(shown, "Local") == 0 ? localValue_.c_str() : value_.c_str(), 0);
    element->SetSensitive(1);
    // Entries beginning with "Local" or "Exported:" leave the element editable, in either case of
    // letters; every other entry disables it.
    if (strncasecmp(shown, "Exported:", 9) != 0 && !local) element->SetSensitive(0);
    return;
  }
  if (WUXElement* box = GetExportCheckBox()) {
    // An output is shown and enabled while its export box reads "1". Otherwise it is only
    // disabled, and its text is left alone.
    if (box->GetText() && std::strcmp(box->GetText(), "1") == 0) {
      element->SetText(current, 0);
      element->SetSensitive(1);
    } else {
      element->SetSensitive(0);
    }
    return;
  }
  // Without import or export elements the element follows the value, so
  // that a value set elsewhere shows.
  if (!IsOutput() && std::strcmp(Text(element->GetText()), value_.c_str()) != 0 &&
      !(value_.empty() && std::strcmp(Text(element->GetText()), " ") == 0))
    element->SetText(value_.empty() ? " " : value_.c_str(), 0);
}

// Looks at each input of the module that names this parameter as a condition, and enables it only
// when all its conditions hold. The conditions are tested against the texts in the controls, not
// the accepted values.
void MBaseMCPParameter::UpdateSensitivityOfDependantParameters() {
  DebugOver(0, "<MBaseMCPParameter::UpdateSensitivityOfDependantParameters>\n");
  if (!HasPanelWindow(1) || !set_ || !set_->GetTabControl() || !set_->GetTabControl()->IsVisible()) return;
  MModule* module = parameter_->GetModule();
  for (int i = 0; module && i < module->GetParameterCount(0); ++i) {
    MParameter* dependant = module->GetInputParameter(i);
    MStaticParameter* sp = dependant ? dependant->GetDefinition() : nullptr;
    if (!sp) continue;
    const std::vector<std::string>& names = sp->GetDependantParamNames();
    const std::vector<std::string>& conditions = sp->GetDependantParamValues();
    bool follows = false;
    for (const std::string& name : names) follows = follows || strcasecmp(name.c_str(), parameter_->GetName()) == 0;
    if (!follows) continue;
    // Names and conditions are paired by index. With names Mode and File and conditions "On:Auto"
    // and "_NotEmpty", the texts "auto" and "a.txt" satisfy 2 of 2 and enable the dependant; an
    // empty File leaves 1 and disables it. A name without a condition at its index never counts.
    size_t satisfied = 0;
    for (size_t j = 0; j < names.size(); ++j) {
      // A condition on a parameter without a control on the panel fails.
      MBaseMCPParameter* other = set_->FindParameterControl(names[j].c_str());
      if (other && j < conditions.size() && ConditionHolds(conditions[j], Text(other->GetText()))) ++satisfied;
    }
    if (MBaseMCPParameter* control = set_->FindParameterControl(dependant->GetName())) {
      control->SetSensitive(satisfied == names.size());
      control->Update(nullptr);
    }
  }
}

void MBaseMCPParameter::SetSensitive(int flag) {
  DebugOver(0, "<MBaseMCPParameter::SetSensitive>\n");
  // The flag is kept even when there is no area yet.
  sensitive_ = flag;
  if (parameterArea_) parameterArea_->SetSensitive(flag);
  AdjustSensitivity();
}

void MBaseMCPParameter::Hide() {
  if (descriptionLabel_) descriptionLabel_->SetVisible(0);
  if (parameterArea_) parameterArea_->SetVisible(0);
}

void MBaseMCPParameter::Show() {
  if (descriptionLabel_) descriptionLabel_->SetVisible(1);
  if (parameterArea_) parameterArea_->SetVisible(1);
}

// Only forgets the pointers; nothing is destroyed here. The import and export elements are
// forgotten separately in Reset.
void MBaseMCPParameter::ForgetElements() {
  parent_ = nullptr;
  parameterArea_ = nullptr;
  descriptionLabel_ = nullptr;
  controlArea_ = nullptr;
  mainControl_ = nullptr;
}

// Brings the object back to its state before Create, with the texts read again from the parameter,
// so typed text that was not accepted is lost.
void MBaseMCPParameter::Reset() {
  if (parameter_) parameter_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  value_ = Text(parameter_ ? parameter_->GetValue() : nullptr);
  localValue_ = value_;
  layoutMode_ = 0;
  ForgetElements();
  // The elements are not touched, only dropped from the list, so the destructor will not reach for
  // them later. globalArea_ must be set again before Create can make import or export elements.
  watched_.clear();
  globalArea_ = nullptr;
  importMenu_ = exportBox_ = exportNameField_ = nullptr;
  candidates_.clear();
  importSource_ = nullptr;
  exportFlag_ = 0;
  exportName_.clear();
}

// Does no more than trace. AcceptGlobalState calls it last, once the flags and names are in place.
void MBaseMCPParameter::NotifyExportedParameters() { DebugOver(0, "<MBaseMCPParameter::NotifyExportedParameters>\n"); }

// ---------------------------------------------------------------- import and export

WUXElement* MBaseMCPParameter::GetImportOptionMenu() const {
  // A menu that exists but is hidden with the global parameters is reported as null, so Update and
  // ValidateValue behave as if there were none. The export box below has no such condition.
  return importMenu_ && set_ && set_->AreGlobalParamsShown() ? importMenu_ : nullptr;
}

WUXElement* MBaseMCPParameter::GetExportCheckBox() const { return exportBox_; }
WUXElement* MBaseMCPParameter::GetExportNameField() const { return exportNameField_; }

void MBaseMCPParameter::CreateGlobalParameterElements() {
  DebugOver(0, "<MBaseMCPParameter::CreateGlobalParameterElements>\n");
  if (!set_ || !set_->AreGlobalParamsShown() || !globalArea_) return;
  if (parameter_->GetDefinition()->IsLocal()) return;
  // Outputs can be exported but not imported, so they get a check box and a name field. The box
  // must come first, because the field is attached to it and takes its sensitivity from it.
  if (IsOutput()) {
    CreateExportCheckBox();
    CreateExportNameField();
    UpdateExportNameSensitivity();
  } else {
    CreateImportOptionMenu();
  }
}

// Besides returning the menu's items joined by "|", this fills candidates_ and may set
// importSource_, exportFlag_ and exportName_. The order of candidates_ must match the order of the
// items, since ImportOptionMenuCB turns a menu index back into a candidate.
std::string MBaseMCPParameter::BuildImportList() {
  candidates_.clear();
  MModule* module = parameter_->GetModule();
  XOMArray found;
  parameter_->CollectExportedInputs(module, found);
  parameter_->CollectExportedOutputs(module, found);
  for (int i = 0; i < found.GetCount(); ++i) candidates_.push_back(static_cast<MParameter*>(found[i]));
  // The source the parameter imports from now leads the list, and the
  // former first goes to the end.
  if (MParameter* source = parameter_->GetImportSource()) {
    auto at = std::find(candidates_.begin(), candidates_.end(), source);
    // A source that is no longer among the candidates is not taken as importSource_.
    if (at != candidates_.end()) {
      if (at != candidates_.begin()) {
        MParameter* first = candidates_.front();
        // With candidates A, B, C and the source C, erasing gives A, B, then C overwrites A and A
        // is appended, which leaves C, B, A.
        candidates_.erase(at);
        candidates_.front() = source;
        candidates_.push_back(first);
      }
      importSource_ = source;
    }
  }
  std::string items;
  auto add = [&](const std::string& item) { items += (items.empty() ? "" : "|") + item; };
  if (parameter_->IsImported() && importSource_) {
    for (MParameter* candidate : candidates_) add(candidate->GetExportedName());
    add("Local");
  } else {
    // A parameter neither imported nor exported, with one candidate Size exported under its own
    // name, gets "Local|Export As|Exported:Size". An exported one has no "Export As"; its own
    // entry closes the list.
    add("Local");
    if (!parameter_->IsExported()) add("Export As");
    for (MParameter* candidate : candidates_) {
      const bool ownName = std::strcmp(candidate->GetExportedName(), candidate->GetName()) == 0;
      add(ownName ? std::string("Exported:") + candidate->GetExportedName()
                  : std::string(candidate->GetExportedName()));
    }
    if (parameter_->IsExported()) add(std::string("Exported:") + parameter_->GetExportedName());
  }
  if (parameter_->IsExported()) {
    exportFlag_ = 1;
    // A name of its own that the parameter was exported under is kept.
    exportName_ = parameter_->GetExportedName();
  }
  return items;
}

void MBaseMCPParameter::CreateImportOptionMenu() {
  const std::string items = BuildImportList();
  char name[256];
  std::snprintf(name, sizeof name, "%s-OM", parameter_->GetName());
  auto* menu = new WUXOptionMenu(globalArea_, name, wuxTokenString, items.c_str(), wuxResizable, int{WUXOHorizontal},
                                 wuxXSize, 130, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  importMenu_ = menu;
  if (parameter_->IsExported()) menu->SetText((std::string("Exported:") + parameter_->GetExportedName()).c_str(), 0);
  if (importSource_) {
    SelectImportSource(importSource_, 0);
    if (parameter_->GetImportedName()) menu->SetText(parameter_->GetImportedName(), 0);
  }
  // The callback is added last, so the selections made above while building the menu cannot reach
  // it.
  Watch(menu)->AddCallback(WUXValueChangedEvent::Code, ImportOptionMenuCB, EvImmediate, nullptr, this);
}

void MBaseMCPParameter::SelectImportSource(MParameter* source, int update) {
  importSource_ = source;
  // A source value that this parameter would refuse gives an empty text. A null source leaves
  // value_ as it was.
  if (source) value_ = IsValueValid(source->GetValue()) ? Text(source->GetValue()) : "";
  if (update) Update(nullptr);
}

void MBaseMCPParameter::CreateExportCheckBox() {
  char name[256];
  std::snprintf(name, sizeof name, "%s-CB", parameter_->GetName());
  auto* box = new WUXCheckBox(globalArea_, name, wuxText, "", wuxXSize, 31, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  exportFlag_ = parameter_->IsExported();
  box->SetPressed(exportFlag_, 0);
  Watch(box)->AddCallback(WUXSelectEvent::Code, ExportCheckBoxCB, EvImmediate, nullptr, this);
  exportBox_ = box;
}

void MBaseMCPParameter::CreateExportNameField() {
  char name[256];
  std::snprintf(name, sizeof name, "%s-TF", parameter_->GetName());
  const char* shown = parameter_->IsExported() ? parameter_->GetExportedName() : "";
  // For a parameter that is not exported, exportName_ is left alone and the field starts empty.
  if (parameter_->IsExported()) exportName_ = shown;
  exportNameField_ = new WUXTextField(globalArea_, name, wuxXSize, 100, wuxResizable, int{WUXOHorizontal}, wuxText,
                                      shown, wuxLeftAttach, exportBox_, wuxYOff, 0, wuxEnd);
  Watch(exportNameField_)->AddCallback(WUXValueChangedEvent::Code, ExportNameCB, EvImmediate, nullptr, this);
}

void MBaseMCPParameter::UpdateExportNameSensitivity() {
  auto* box = dynamic_cast<WUXCheckBox*>(exportBox_);
  if (exportNameField_ && box) exportNameField_->SetSensitive(box->GetPressed());
}

// Lines the elements up with the parameter area's top edge, so that area must have its final
// position first. The box is moved before the field, whose place is computed from it: a box at 0
// that is 31 wide puts the field at 33.
void MBaseMCPParameter::PlaceGlobalElements() {
  if (!parameterArea_) return;
  const int y = parameterArea_->GetYOff();
  if (importMenu_) importMenu_->Move(0, y);
  if (exportBox_) exportBox_->Move(0, y);
  if (exportNameField_ && exportBox_) exportNameField_->Move(exportBox_->GetXOff() + exportBox_->GetXSize() + 2, y);
}

void MBaseMCPParameter::ImportOptionMenuCB(XOMEvent* event) {
  DebugOver(0, "<MBaseMCPParameter::ImportOptionMenuCB>\n");
  auto* control = static_cast<MBaseMCPParameter*>(event->GetUserData());
  auto* menu = dynamic_cast<WUXOptionMenu*>(control->importMenu_);
  if (!menu) return;
  // The choice is what Accept hands to the parameter: a candidate to
  // import from, "Export As" to export it, "Local" for neither.
  const std::string chosen = Text(menu->GetText());
  MParameter* parameter = control->parameter_;
  // The parameter's own entry looks like that of a candidate, so it is compared first; picking it
  // means staying exported, not importing.
  const std::string own = std::string("Exported:") + parameter->GetExportedName();
  if (chosen == "Local") {
    control->importSource_ = nullptr;
    control->exportFlag_ = 0;
  } else if (chosen == "Export As" || (parameter->IsExported() && chosen == own)) {
    control->importSource_ = nullptr;
    control->exportFlag_ = 1;
    if (control->exportName_.empty()) control->exportName_ = parameter->GetExportedName();
  } else {
    const int index = menu->GetOptionItemIndex(chosen.c_str());
    // The candidates stand after "Local" and "Export As", or first when
    // the parameter imports already.
    const int first = parameter->IsImported() && control->importSource_ ? 0 : (parameter->IsExported() ? 1 : 2);
    // For a parameter that is neither imported nor exported, the items "Local|Export
    // As|Exported:Size|Width" give "Width" the index 3, and 3 - 2 selects candidate 1. A result
    // outside the list changes nothing.
    const int at = index - first;
    if (at >= 0 && at < static_cast<int>(control->candidates_.size())) {
      control->exportFlag_ = 0;
      control->SelectImportSource(control->candidates_[static_cast<size_t>(at)], 0);
    }
  }
  control->SetPanelModified();
  // Shows the value that goes with the new choice. The parameter's own import and export state
  // changes only in AcceptGlobalState.
  control->Update(control->GetMainControl());
}

void MBaseMCPParameter::ExportCheckBoxCB(XOMEvent* event) {
  DebugOver(0, "<MBaseMCPParameter::ExportCheckBoxCB>\n");
  auto* control = static_cast<MBaseMCPParameter*>(event->GetUserData());
  auto* box = dynamic_cast<WUXCheckBox*>(control->exportBox_);
  if (!box) return;
  control->exportFlag_ = box->GetPressed();
  // A name kept from before wins over the field; only when there is none is the field's text
  // taken.
  if (control->exportFlag_ && control->exportName_.empty() && control->exportNameField_)
    control->exportName_ = Text(control->exportNameField_->GetText());
  control->UpdateExportNameSensitivity();
  control->SetPanelModified();
}

void MBaseMCPParameter::ExportNameCB(XOMEvent* event) {
  auto* control = static_cast<MBaseMCPParameter*>(event->GetUserData());
  // Typing counts only while export is switched on. The window must exist but need not be showing.
  if (control->HasPanelWindow(0) && control->exportFlag_ && control->exportNameField_)
    control->exportName_ = Text(control->exportNameField_->GetText());
}

void MBaseMCPParameter::AcceptGlobalState() {
  if (!set_ || !set_->AreGlobalParamsShown() || parameter_->GetDefinition()->IsLocal()) return;
  MParameter* parameter = parameter_;
  // Export wins over import: with the export flag set, any import source is given up.
  parameter->ImportFrom(exportFlag_ ? nullptr : importSource_);
  parameter->SetExported(exportFlag_);
  if (exportFlag_) {
    parameter->SetExportedName(exportName_.c_str());
    // Sent after the exported name is set, so receivers see the export complete.
    parameter->SendEvent(new MValueChangedEvent(parameter));
  } else if (importSource_) {
    parameter->SetImportedName(importSource_->GetExportedName());
    parameter->SetImported(1);
  } else {
    parameter->SetImported(0);
    parameter->SetImportedName("");
    // Without import or export the parameter falls back to its own name unless a name was chosen
    // earlier.
    parameter->SetExportedName(exportName_.empty() ? parameter->GetName() : exportName_.c_str());
  }
  NotifyExportedParameters();
}

// Returns 1 when all importers can take the text, and also when there is nothing to check because
// the parameter is not exported or the global parameters are hidden.
int MBaseMCPParameter::CheckImportersAccept(const char* text) {
  if (!set_ || !set_->AreGlobalParamsShown() || !parameter_->IsExported()) return 1;
  MModule* module = parameter_->GetModule();
  XOMArray refusing;
  parameter_->CollectRejectingImporters(Text(text), refusing);
  if (refusing.GetCount() == 0) return 1;
  std::string message = std::string("Module ") + (module ? module->GetShortName() : "") + " exported " +
                        Text(parameter_->GetDefinition()->GetLabel()) + " value of " + Text(text) +
                        " does not map into the following imported parameter value or limits:\n\n";
  ModelApp* app = FindModelApp();
  for (int i = 0; i < refusing.GetCount(); ++i) {
    auto* importer = static_cast<MParameter*>(refusing[i]);
    MModule* owner = importer->GetModule();
    // The panel of each refusing importer is opened on the way, and a single warning naming them
    // all follows after the loop. Without an application object only the warning remains.
    if (app && owner) app->OpenModuleControlPanel(owner);
    message += std::string(owner ? owner->GetShortName() : "") + " Module's " +
               Text(importer->GetDefinition()->GetLabel()) + " parameter.\n\n";
  }
  PopupWarning(message.c_str(), nullptr);
  return 0;
}
