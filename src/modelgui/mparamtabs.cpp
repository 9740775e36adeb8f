#include "modelgui/mparamtabs.h"

#include <strings.h>
#include <initializer_list>

#include <cstdio>
#include <cstring>
#include <map>

#include "base/low/debug.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/m_staticparam.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "wux/drawcontext.h"
#include "wux/image.h"

namespace {

std::map<std::string, MParameterControlFactory>& Factories() {
  static std::map<std::string, MParameterControlFactory> factories;
  return factories;
}

const char* const kStatusImages[] = {"m_prmred.gif", "m_prmgre.gif", "m_prmyel.gif", "m_prmins.gif"};

}  // namespace

void RegisterParameterStatusImages(MImageContainer* container, const XOMColor& control) {
  if (!container) return;
  for (int i = 0; i <= 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m_prm%03d.bmp", i);
    container->AddBaseImage(name, name, 12, 12);
  }
  const XOMColor cyan(0, 255, 255);
  for (const char* name : kStatusImages) container->AddBaseImage(name, name, 12, 12, &cyan, &control);
}

const char* MStatusImageName(int enabled, int invalid, int mandatory) {
  if (!enabled) return "m_prmins.gif";
  if (invalid) return "m_prmred.gif";
  return mandatory ? "m_prmgre.gif" : "m_prmyel.gif";
}

const char* MControlClassFor(int type) {
  switch (type) {
    case kMTextBlock:
      return "MTextBlockMCPParameter";
    case kMRadioButton:
    case kMRadioManager:
      return "MRadioControlMCPParameter";
    case kMButton:
    case kMFileSelector:
    case kMFileSelectorRead:
    case kMFileSelectorWrite:
    case kMFileSelectorAppend:
      return "MFileSelectorMCPParameter";
    case kMSlider:
      return "MSliderMCPParameter";
    case kMOptionMenu:
      return "MOptionMenuMCPParameter";
    case kMLayerSelector:
      return "MLayerSelectorMCPParameter";
    case kMLabel:
      return "MLabelMCPParameter";
    case kMList:
      return "MListMCPParameter";
    case kMComboBox:
      return "MComboBoxMCPParameter";
    case kMTable:
      return "MTableMCPParameter";
    case kMCheckBox:
      return "MCheckBoxMCPParameter";
    case kMBound:
      return "MBoundMCPParameter";
    case kMGeoEdit:
      return "MGeoEditMCPParameter";
    case kMFormatSelector:
      return "MFormatSelectorMCPParameter";
    default:
      return "MTextFieldMCPParameter";
  }
}

void MRegisterParameterControlFactory(const char* className, MParameterControlFactory factory) {
  if (className && factory) Factories()[className] = factory;
}

void MRemoveParameterControlFactory(const char* className) {
  if (className) Factories().erase(className);
}

MBaseMCPParameter* CreateParameterControl(MParameter* parameter) {
  if (!parameter || !parameter->GetDefinition()) return nullptr;
  const char* className = MControlClassFor(parameter->GetDefinition()->GetControlType());
  auto found = Factories().find(className);
  return found == Factories().end() ? nullptr : found->second(parameter, className);
}

MMegaTab::MMegaTab(MModule* module) : module_(module) {}

MMegaTab::~MMegaTab() {
  if (module_) module_->RemoveCallback(2217, PortConnectionCB, EvAny, nullptr, this);
  for (MParameterTab* tab : {&outputTab_})
    for (MBaseMCPParameter* control : tab->controls) control->DestroyNow();
  for (MParameterTab& tab : inputTabs_)
    for (MBaseMCPParameter* control : tab.controls) control->DestroyNow();
}

void MMegaTab::CreateTabs() {
  MStaticModule* definition = module_ ? module_->GetDefinition() : nullptr;
  if (!definition) return;
  const XOMArray& inputs = definition->GetInputParameters();
  if (inputs.GetCount()) {
    for (int i = 0; i < definition->GetParameterGroupCount(); ++i) {
      const char* name = definition->GetParameterGroupName(i);
      MParameterTab tab;
      tab.elementName = name && *name ? name : "InputParams1";
      char label[40];
      std::snprintf(label, sizeof label, i == 0 ? "Input Params %d" : "%d", i + 1);
      tab.label = label;
      inputTabs_.push_back(tab);
    }
    markedInput_ = nullptr;
  }
  if (definition->GetOutputParameters().GetCount()) {
    hasOutputTab_ = 1;
    outputTab_.elementName = "OutParamsA";
    outputTab_.label = "Output Parameters";
    markedOutput_ = nullptr;
  }
  for (int kind = 0; kind < 2; ++kind)
    for (int i = 0; i < module_->GetParameterCount(kind); ++i) {
      MParameter* parameter = kind ? module_->GetOutputParameter(i) : module_->GetInputParameter(i);
      MStaticParameter* sp = parameter ? parameter->GetDefinition() : nullptr;
      if (!sp || sp->IsHidden()) continue;
      MParameterTab* into = nullptr;
      if (kind) {
        into = hasOutputTab_ ? &outputTab_ : nullptr;
      } else {
        for (MParameterTab& tab : inputTabs_)
          if (strcasecmp(tab.elementName.c_str(), sp->GetGroup()) == 0) into = &tab;
      }
      if (!into) continue;
      if (MBaseMCPParameter* control = CreateParameterControl(parameter)) into->controls.push_back(control);
    }
  if (!inputTabs_.empty() || hasOutputTab_) module_->AddCallback(2217, PortConnectionCB, EvNormal, nullptr, this);
}

MBaseMCPParameter* MMegaTab::FindParameterControl(const char* name) const {
  if (!name) return nullptr;
  for (const MParameterTab& tab : inputTabs_)
    for (MBaseMCPParameter* control : tab.controls)
      if (strcmp(control->GetParameter()->GetName(), name) == 0) return control;
  for (MBaseMCPParameter* control : outputTab_.controls)
    if (strcmp(control->GetParameter()->GetName(), name) == 0) return control;
  return nullptr;
}

void MMegaTab::SetMarkedInputParameter(MParameter* parameter, int) { markedInput_ = parameter; }

void MMegaTab::UpdateIcons(int tab, WUXDrawContext* dc) {
  if (tab < 0) {
    if (hasOutputTab_) DrawIcons(outputTab_, dc, markedOutput_);
  } else if (tab < GetInputTabCount()) {
    DrawIcons(inputTabs_[tab], dc, markedInput_);
  }
}

void MMegaTab::DrawIcons(const MParameterTab& tab, WUXDrawContext* dc, MParameter* marked) {
  MImageContainer* images = MGetImageContainer();
  if (!dc || !images) return;
  if (!tab.controls.empty()) dc->ClearArea(0, 0, 20, 32767);
  bool framed = false;
  for (MBaseMCPParameter* control : tab.controls) {
    MParameter* parameter = control->GetParameter();
    MStaticParameter* sp = parameter->GetDefinition();
    if (sp->IsLocal()) continue;
    const int valid = parameter->IsValueValid(control->GetText());
    const int y = control->top + control->labelTop + 7;
    if (WUXImage* image = images->GetImage(MStatusImageName(1, !valid, sp->IsMandatory()), 1.0, 0))
      dc->DrawImage(image, 0, 0, 4, y, image->GetXSize(), image->GetYSize());
    if (valid) continue;
    // The parameter refused last carries the frame, else the first refused.
    if (parameter == marked || (!marked && !framed)) {
      SetShadedColour(dc, 3, 0);
      SetLineWidth(dc, 0);
      dc->DrawRectangle(0, y - 4, 20, 20);
      dc->DrawRectangle(1, y - 3, 18, 18);
      framed = true;
    }
  }
}

void MMegaTab::PortConnectionCB(XOMEvent* event) {
  static_cast<MMegaTab*>(event->GetUserData())->UpdateSensitivityOfParametersDependingPorts();
}

void MMegaTab::UpdateSensitivityOfParametersDependingPorts() {
  for (MParameterTab& tab : inputTabs_)
    for (MBaseMCPParameter* control : tab.controls) {
      MStaticParameter* sp = control->GetParameter()->GetDefinition();
      const std::vector<std::string>& names = sp->GetDependantPortNames();
      if (names.empty()) continue;
      const std::vector<std::string>& conditions = sp->GetDependantPortValues();
      size_t holding = 0;
      for (size_t i = 0; i < names.size(); ++i) {
        MPort* port = module_->GetNamedPort(names[i].c_str());
        const int connected = port && port->IsConnected();
        const bool wantsUnconnected = i < conditions.size() && strcasecmp(conditions[i].c_str(), "_UnConnected") == 0;
        if (wantsUnconnected ? !connected : connected) ++holding;
      }
      control->SetSensitive(holding == names.size());
    }
}
