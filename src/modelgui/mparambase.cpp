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
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

const char* Text(const char* text) { return text ? text : ""; }

// The frame that shows the areas while tracing the layout.
int FrameStyle(int force, bool panel) { return force || (panel && GetDebugMode() > 2) ? WUXFrameEtchedIn : 0; }

// The words of a dependency condition, separated by ":".
bool ConditionHolds(const std::string& condition, const std::string& value) {
  size_t start = 0;
  while (start <= condition.size()) {
    size_t end = condition.find(':', start);
    if (end == std::string::npos) end = condition.size();
    const std::string word = condition.substr(start, end - start);
    if (strcasecmp(word.c_str(), value.c_str()) == 0) return true;
    if (word == "_NotEmpty" && !value.empty()) return true;
    if (word == "_Empty" && value.empty()) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

MBaseMCPParameter::MBaseMCPParameter(MParameter* parameter) : parameter_(parameter) {
  value_ = parameter ? Text(parameter->GetValue()) : "";
  localValue_ = value_;
}

MBaseMCPParameter::~MBaseMCPParameter() {
  if (parameter_) parameter_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

WUXElement* MBaseMCPParameter::GetArea() const { return parameterArea_; }

MModuleControlPanel* MBaseMCPParameter::GetPanel() const { return set_ ? set_->GetPanel() : nullptr; }

int MBaseMCPParameter::IsOutput() const {
  MStaticParameter* sp = parameter_ ? parameter_->GetDefinition() : nullptr;
  return sp && sp->GetParameterType() == kMOutputParameter;
}

int MBaseMCPParameter::HasPanelWindow(int showing) const {
  MModuleControlPanel* panel = GetPanel();
  WUXWindow* window = panel ? panel->GetWindow() : nullptr;
  return window && (!showing || window->IsShowing());
}

void MBaseMCPParameter::SetPanelModified() const {
  if (MModuleControlPanel* panel = GetPanel()) panel->SetDirty(1);
}

int MBaseMCPParameter::ShowsLocalImport() const {
  WUXElement* menu = GetImportOptionMenu();
  return menu && std::strcmp(Text(menu->GetText()), "Local") == 0;
}

void MBaseMCPParameter::Create(WUXParent* parent, int) {
  DebugOver(0, "<MBaseMCPParameter::Create>\n");
  parent_ = parent;
  char name[256];
  std::snprintf(name, sizeof name, "%s-ParamA", parameter_->GetName());
  parameterArea_ = new WUXArea(parent, name, wuxFrame, FrameStyle(framed_, GetPanel() != nullptr), wuxResizable,
                               int{WUXOBoth}, wuxMargin, 2, wuxEnd);
  CreateDescriptionLabel();
  CreateGlobalParameterElements();
}

void MBaseMCPParameter::CreateDescriptionLabel() {
  // The catalogue may put the label in other words; by default it stays.
  const char* label = Text(parameter_->GetDefinition()->GetLabel());
  char key[512];
  std::snprintf(key, sizeof key, "@_EXP_:%s", label);
  const char* shown = NLSLookup(key);
  descriptionLabel_ = new WUXLabel(parameterArea_, "DescL", wuxText, shown && *shown ? shown : label, wuxJustify, 1,
                                   wuxWidthInChars, labelColumns_, wuxXOff, 0, wuxYOff, 0, wuxEnd);
}

void MBaseMCPParameter::CreateControlArea(int forceFrame) {
  controlArea_ = new WUXArea(parameterArea_, "ControlA", wuxMargin, 2, wuxFrame,
                             FrameStyle(forceFrame, GetPanel() != nullptr), wuxResizable, int{WUXOBoth}, wuxEnd);
}

void MBaseMCPParameter::Place() {
  if (!parameterArea_ || !controlArea_ || !descriptionLabel_) return;
  if (layoutMode_ == 1) {
    controlArea_->Place(wuxTopAttach, descriptionLabel_, wuxYOff, 2, wuxLeftAlign, descriptionLabel_, wuxEnd);
  } else {
    controlArea_->Place(wuxLeftAttach, descriptionLabel_, wuxTopFlush, 0, wuxEnd);
    descriptionLabel_->Place(wuxVerCenter, controlArea_, wuxEnd);
  }
  int width = parameterArea_->GetClientXSize() - controlArea_->GetXOff();
  if (width <= 49) width = 50;
  int height = parameterArea_->GetClientYSize() - controlArea_->GetYOff() - 2;
  if (height < 10) height = 10;
  controlArea_->Size(wuxXSize, width, wuxYSize, height, wuxEnd);
}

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
  if (set_ && (output ? set_->GetMarkedOutputParameter() : set_->GetMarkedInputParameter()) == parameter_) {
    if (output)
      set_->SetMarkedOutputParameter(nullptr, 0);
    else
      set_->SetMarkedInputParameter(nullptr, 0);
  }
  const std::string text = element ? Text(element->GetText()) : value_;
  if (!IsValueValid(text.c_str())) {
    ReportInvalidValue(text.c_str());
    if (set_) {
      if (output)
        set_->SetMarkedOutputParameter(parameter_, 1);
      else
        set_->SetMarkedInputParameter(parameter_, 1);
    }
  }
}

void MBaseMCPParameter::ReportInvalidValue(const char* text) {
  MModule* module = parameter_->GetModule();
  const std::string message = std::string("Module ") + (module ? module->GetShortName() : "") + " " +
                              Text(parameter_->GetDefinition()->GetLabel()) + " value of " + Text(text) +
                              " does not map into the parameter value or limits:\n\n";
  PopupWarning(message.c_str(), nullptr);
  ModelApp* app = FindModelApp();
  if (!app || !module) return;
  MModule* shown = module->GetParentModule() ? module->GetParentModule() : module;
  // The panel that is open already only comes to the front.
  if (app->GetModuleControlPanel(shown)) app->OpenModuleControlPanel(shown);
}

int MBaseMCPParameter::AcceptParameterValue() {
  DebugOver(0, "<MBaseMCPParameter::AcceptParameterValue>\n");
  MParameter* parameter = parameter_;
  // Output parameters keep the values their module gave them.
  if (IsOutput()) return accepted_ = 1;
  const std::string text = Text(GetText());
  if (!parameter->IsValueValid(text.c_str())) {
    value_.clear();
    localValue_.clear();
    Update(nullptr);
    accepted_ = 0;
    if (set_) {
      const char* group = parameter->GetDefinition()->GetGroup();
      set_->SelectTab(group && *group ? group : "InputParams1");
    }
    ReportInvalidValue("\"\"");
    if (set_) set_->SetMarkedInputParameter(parameter, 1);
    return 0;
  }
  if (parameter->GetDefinition()->GetControlType() == kMFormatSelector &&
      !parameter->CheckFormatSelection(text.c_str()))
    return accepted_ = 0;
  if (std::strcmp(parameter->GetValue(), text.c_str()) != 0) {
    parameter->SetValue(text.c_str());
    MModule* module = parameter->GetModule();
    if (MModel* model = module ? module->GetModel() : nullptr) model->SetModified(1);
  }
  return accepted_ = 1;
}

void MBaseMCPParameter::Update(WUXElement* element) {
  DebugOver(0, "<MBaseMCPParameter::Update>\n");
  MStaticParameter* sp = parameter_->GetDefinition();
  const int type = sp->GetControlType();
  const char* current = Text(parameter_->GetValue());
  // An output shows what its module left behind, unless that is nothing.
  if (element && IsOutput() && (type == kMTextField || type == kMLabel) && std::strcmp(current, " ") != 0)
    element->SetText(current, 0);
  MModule* module = parameter_->GetModule();
  const int selection = module && module->IsMegaModule() ? module->GetCurrentIndex() : -1;
  WUXElement* menu = GetImportOptionMenu();
  if (!IsValueValid(value_.c_str())) value_.clear();
  if (!IsValueValid(localValue_.c_str()))
    localValue_.clear();
  else if (menu && std::strcmp(Text(menu->GetText()), "Local") == 0)
    value_ = localValue_;
  else if (!menu)
    localValue_ = value_;
  if (MParameter* source = parameter_->GetImportSource()) {
    MStaticParameter* ssp = source->GetDefinition();
    if (ssp && ssp->GetParameterType() == kMOutputParameter) {
      value_ = Text(source->GetValue());
    } else if (ModelApp* app = FindModelApp()) {
      // An imported input follows what its module's open panel shows.
      auto* panel = static_cast<MModuleControlPanel*>(app->GetModuleControlPanel(source->GetModule()));
      MMegaTab* shown = panel ? panel->GetShownTabSet() : nullptr;
      if (MBaseMCPParameter* control = shown ? shown->FindParameterControl(source->GetName()) : nullptr)
        value_ = Text(control->GetText());
    }
  }
  auto restore = [&] {
    if (selection >= 0 && module->GetCurrentIndex() != selection) module->SetCurrentIndex(selection);
  };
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
    element->SetText(std::strcmp(shown, "Local") == 0 ? localValue_.c_str() : value_.c_str(), 0);
    element->SetSensitive(1);
    if (strncasecmp(shown, "Exported:", 9) != 0 && !local) element->SetSensitive(0);
    return;
  }
  if (WUXElement* box = GetExportCheckBox()) {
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

void MBaseMCPParameter::ForgetElements() {
  parent_ = nullptr;
  parameterArea_ = nullptr;
  descriptionLabel_ = nullptr;
  controlArea_ = nullptr;
  mainControl_ = nullptr;
}

void MBaseMCPParameter::Reset() {
  if (parameter_) parameter_->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  value_ = Text(parameter_ ? parameter_->GetValue() : nullptr);
  localValue_ = value_;
  layoutMode_ = 0;
  ForgetElements();
}

void MBaseMCPParameter::NotifyExportedParameters() { DebugOver(0, "<MBaseMCPParameter::NotifyExportedParameters>\n"); }
