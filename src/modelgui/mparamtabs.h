// The parameter side of a module's control panel: the status images that
// tell which values are missing or refused, the choice of a control class
// for each parameter, and the tab set that groups a module's parameters
// under their tab names with a column of status icons.
#pragma once

#include <string>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/events.h"

class MImageContainer;
class MModule;
class MParameter;
class WUXDrawContext;
class WUXImage;

// Registers "m_prm000.bmp" to "m_prm007.bmp" and the four status images,
// whose cyan becomes the given control colour.
void RegisterParameterStatusImages(MImageContainer* container, const XOMColor& control);
// The status image's name: insensitive, refused, mandatory, optional.
const char* MStatusImageName(int enabled, int invalid, int mandatory);

// A parameter's control, as the tabs see it. The control classes of the
// panel derive from it; until they exist, a factory may give none.
class MBaseMCPParameter : public XOMEvObject {
 public:
  explicit MBaseMCPParameter(MParameter* parameter) : parameter_(parameter) {}
  const char* GetClassName() const override { return "MBaseMCPParameter"; }
  MParameter* GetParameter() const { return parameter_; }
  // The text the control shows now.
  virtual const char* GetText() const = 0;
  virtual void SetSensitive(int flag) { sensitive_ = flag; }
  int IsSensitive() const { return sensitive_; }
  // The control's top within the tab's parameter column, and its label's
  // top within the control.
  int top = 0;
  int labelTop = 0;

 private:
  MParameter* parameter_;
  int sensitive_ = 1;
};

// The control class a ControlType number asks for; a number not listed
// counts as "TextField".
const char* MControlClassFor(int controlType);
// Control factories by class name; a class without one makes no control.
typedef MBaseMCPParameter* (*MParameterControlFactory)(MParameter* parameter, const char* className);
void MRegisterParameterControlFactory(const char* className, MParameterControlFactory factory);
void MRemoveParameterControlFactory(const char* className);
MBaseMCPParameter* CreateParameterControl(MParameter* parameter);

// One tab of input parameters (or the output tab) of a tab set.
struct MParameterTab {
  std::string elementName;
  std::string label;
  std::vector<MBaseMCPParameter*> controls;
};

// A module's tab set: its input tabs named after the module's parameter
// groups, its output tab, their controls, and the parameter refused last.
class MMegaTab : public XOMEvObject {
 public:
  explicit MMegaTab(MModule* module);
  ~MMegaTab() override;
  const char* GetClassName() const override { return "MMegaTab"; }

  void CreateTabs();
  int GetInputTabCount() const { return static_cast<int>(inputTabs_.size()); }
  const MParameterTab* GetInputTab(int i) const { return i >= 0 && i < GetInputTabCount() ? &inputTabs_[i] : nullptr; }
  const MParameterTab* GetOutputTab() const { return hasOutputTab_ ? &outputTab_ : nullptr; }
  MBaseMCPParameter* FindParameterControl(const char* name) const;
  void SetMarkedInputParameter(MParameter* parameter, int redraw);
  MParameter* GetMarkedInputParameter() const { return markedInput_; }
  // Draws the status column of an input tab (-1: the output tab) into the
  // context: an image per parameter and a red frame around the marked one.
  void UpdateIcons(int tab, WUXDrawContext* dc);
  void UpdateSensitivityOfParametersDependingPorts();

 private:
  static void PortConnectionCB(XOMEvent* event);
  void DrawIcons(const MParameterTab& tab, WUXDrawContext* dc, MParameter* marked);

  MModule* module_;
  std::vector<MParameterTab> inputTabs_;
  MParameterTab outputTab_;
  int hasOutputTab_ = 0;
  MParameter* markedInput_ = nullptr;
  MParameter* markedOutput_ = nullptr;
};
