// The parameter side of a module's control panel: the status images that
// tell which values are missing or refused, the choice of a control class
// for each parameter, and the tab set that shows a module's parameters on
// tabs named after its parameter groups, each with a column of status
// icons beside the controls.
#pragma once

#include <string>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/events.h"

class MImageContainer;
class MLogMCPTab;
class MMCPPort;
class MModuleControlPanel;
class MPortMCPTab;
class MModule;
class MParameter;
class WUXArea;
class WUXDrawContext;
class WUXElement;
class WUXImage;
class WUXParent;
class WUXPixmap;
class YXTTabControl;

// Registers "m_prm000.bmp" to "m_prm007.bmp" and the four status images,
// whose cyan becomes the given control colour.
void RegisterParameterStatusImages(MImageContainer* container, const XOMColor& control);
// The status image's name: insensitive, refused, mandatory, optional.
const char* MStatusImageName(int enabled, int invalid, int mandatory);

// A parameter's control as the tabs use it. The panel's control classes
// derive from it; each makes its area, label and value widgets in Create
// and sends MValueChangedEvent (2201) when its shown value changes. The
// control keeps the text the user edits apart from the parameter, whose
// value only changes when the panel accepts the controls.
class MMegaTab;
class WUXLabel;

class MBaseMCPParameter : public XOMEvObject {
 public:
  explicit MBaseMCPParameter(MParameter* parameter);
  ~MBaseMCPParameter() override;
  const char* GetClassName() const override { return "MBaseMCPParameter"; }
  MParameter* GetParameter() const { return parameter_; }

  // Builds the parameter area under the parent with its description label.
  virtual void Create(WUXParent* parent, int index);
  // Lays out the label and the control area and sizes the control area.
  virtual void Place();
  virtual void AdjustVisibility() {}
  virtual void AdjustSensitivity() {}
  // Forgets every element and takes the parameter's value again, before
  // the panel is rebuilt.
  virtual void Reset();
  // Brings the value texts in line with the parameter and, when an element
  // is given, shows the value in it.
  virtual void Update(WUXElement* element);
  virtual void Hide();
  virtual void Show();
  // The text the control shows now.
  virtual const char* GetText() const { return value_.c_str(); }
  virtual WUXElement* GetArea() const;
  // The label's top within the area.
  virtual int GetLabelTop() const { return 0; }
  virtual int StretchesHorizontally() const { return stretchHorizontally_; }
  virtual int StretchesVertically() const { return stretchVertically_; }
  // The widest text of its import or export elements, 0 without them.
  virtual int GetGlobalTextWidth() const { return 0; }
  virtual void SetSensitive(int flag);
  // A layer selector lists the layers of the file a file selector of its
  // tab set chose; other controls ignore it.
  virtual void ListLayersOf(const char* /*fileName*/) {}
  int IsSensitive() const { return sensitive_; }
  void SetLabelColumns(int columns) { labelColumns_ = columns; }
  int GetLabelColumns() const { return labelColumns_; }
  void SetTabSet(MMegaTab* set, int index) {
    set_ = set;
    setIndex_ = index;
  }
  MMegaTab* GetTabSet() const { return set_; }
  MModuleControlPanel* GetPanel() const;
  // Stores the shown value in the parameter: 1, or 0 when an input
  // parameter refuses it, which selects the parameter's tab and marks it.
  // Output parameters keep their values.
  virtual int AcceptParameterValue();
  int IsAccepted() const { return accepted_; }

  void SetValue(const char* text);
  void SetLocalValue(const char* text);
  const char* GetValue() const { return value_.c_str(); }
  const char* GetLocalValue() const { return localValue_.c_str(); }
  int IsValueValid(const char* text) const;
  // Checks the element's text as the user left it: a refused text is
  // warned about and marks the parameter on its tab. The caller takes the
  // text as the value either way.
  void ValidateValue(WUXElement* element);
  void ReportInvalidValue(const char* text);
  // Makes the module's parameters that depend on this one's value
  // sensitive exactly while all their conditions hold.
  void UpdateSensitivityOfDependantParameters();
  void CreateControlArea(int forceFrame);
  void CreateDescriptionLabel();
  // The import option menu of an input parameter, the export check box
  // and name field of an output parameter, in the tab's import or export
  // area, while the editor shows global parameters.
  void SetGlobalArea(WUXArea* area) { globalArea_ = area; }
  virtual void CreateGlobalParameterElements();
  // The import option menu while global parameters are shown, else none.
  WUXElement* GetImportOptionMenu() const;
  WUXElement* GetExportCheckBox() const;
  WUXElement* GetExportNameField() const;
  // The menu's items: the exported parameters of the model's other modules
  // that suit this one, with "Local" and "Export As".
  std::string BuildImportList();
  void SelectImportSource(MParameter* source, int update);
  void SetExportFlag(int flag) { exportFlag_ = flag; }
  void SetExportName(const char* text) { exportName_ = text ? text : ""; }
  MParameter* GetImportSource() const { return importSource_; }
  int GetExportFlag() const { return exportFlag_; }
  const char* GetExportName() const { return exportName_.c_str(); }
  const std::vector<MParameter*>& GetCandidates() const { return candidates_; }
  // 1 when every parameter importing this exported one takes the text;
  // otherwise warns, naming them, opens their panels and answers 0.
  int CheckImportersAccept(const char* text);
  void UpdateExportNameSensitivity();
  // Lines the import or export elements up with the parameter's area.
  void PlaceGlobalElements();
  static void ImportOptionMenuCB(XOMEvent* event);
  static void ExportCheckBoxCB(XOMEvent* event);
  static void ExportNameCB(XOMEvent* event);
  void NotifyExportedParameters();
  int IsOutput() const;
  // 1 when the import option menu shows and reads "Local".
  int ShowsLocalImport() const;
  WUXElement* GetMainControl() const { return mainControl_; }
  WUXArea* GetControlArea() const { return controlArea_; }
  WUXLabel* GetDescriptionLabel() const { return descriptionLabel_; }
  int GetLayoutMode() const { return layoutMode_; }
  int GetValidateOnChange() const { return validateOnChange_; }
  void SetValidateOnChange(int flag) { validateOnChange_ = flag; }
  void SetFramed(int flag) { framed_ = flag; }
  // Sets the panel's modified flag, when there is a panel.
  void SetPanelModified() const;
  // Whether the panel's window exists (and, with `showing`, is up).
  int HasPanelWindow(int showing) const;

 protected:
  // Forgets the elements the base made.
  void ForgetElements();
  // An element whose events the control handles: the control leaves it
  // when the control goes first.
  template <class T>
  T* Watch(T* element) {
    watched_.push_back(element);
    return element;
  }

  WUXParent* parent_ = nullptr;
  WUXArea* parameterArea_ = nullptr;
  WUXLabel* descriptionLabel_ = nullptr;
  WUXArea* controlArea_ = nullptr;
  WUXElement* mainControl_ = nullptr;
  std::string value_;
  std::string localValue_;
  int framed_ = 0;
  int layoutMode_ = 0;
  int stretchHorizontally_ = 0;
  int stretchVertically_ = 0;
  int validateOnChange_ = 1;

 private:
  void CreateImportOptionMenu();
  void CreateExportCheckBox();
  void CreateExportNameField();
  // Hands the import source and export state to the parameter on accept.
  void AcceptGlobalState();
  WUXArea* globalArea_ = nullptr;
  WUXElement* importMenu_ = nullptr;
  WUXElement* exportBox_ = nullptr;
  WUXElement* exportNameField_ = nullptr;
  MParameter* importSource_ = nullptr;
  int exportFlag_ = 0;
  std::string exportName_;
  std::vector<MParameter*> candidates_;
  std::vector<XOMEvObject*> watched_;

  MParameter* parameter_;
  MMegaTab* set_ = nullptr;
  int setIndex_ = 0;
  int accepted_ = 0;
  int sensitive_ = 1;
  int labelColumns_ = 40;
};

// The event a file selector control sends when a file was chosen; its
// text is the chosen name.
enum { kMFileChosenEvent = 18 };

// The control class a ControlType number asks for; null for 12 and for
// the codes past the format selector, which show no control.
const char* MControlClassFor(int controlType);
// Makes a control of the named class; the panel's control classes register
// themselves. A class without a factory makes no control.
typedef MBaseMCPParameter* (*MParameterControlFactory)(MParameter* parameter, const char* className);
void MRegisterParameterControlFactory(const char* className, MParameterControlFactory factory);
void MRemoveParameterControlFactory(const char* className);
int MHasParameterControlFactory(const char* className);
MBaseMCPParameter* CreateParameterControl(MParameter* parameter);

// What every tab of the panel shares: its page and the status images.
class MBaseTab : public XOMEvObject {
 public:
  MBaseTab();
  const char* GetClassName() const override { return "MBaseTab"; }
  virtual void Create() {}
  virtual void Place() {}
  virtual void AdjustVisibility() {}
  WUXArea* GetContent() const { return content_; }
  // Draws the status image of a parameter at (x, y) at its own size.
  void DrawStatusImage(WUXDrawContext* dc, int x, int y, int enabled, int invalid, int mandatory);

 protected:
  WUXArea* content_ = nullptr;
  WUXImage* images_[4] = {};
};

// A tab of input parameters (one per parameter group), or the output tab.
class MParameterMCPTab : public MBaseTab {
 public:
  MParameterMCPTab(MMegaTab* set, YXTTabControl* control, const char* elementName, const char* label, int output);
  const char* GetClassName() const override { return output_ ? "MOutputMCPTab" : "MInputMCPTab"; }
  void Create() override;
  void Place() override;
  void AdjustVisibility() override;
  void UpdateIcons();

  const char* GetElementName() const;
  const char* GetLabel() const;
  std::vector<MBaseMCPParameter*>& Controls() { return controls_; }
  WUXPixmap* GetIconPixmap() const { return icons_; }
  WUXArea* GetParameterArea() const { return parameters_; }
  WUXArea* GetGlobalArea() const { return global_; }

 private:
  static void TempParameterValueChangedCB(XOMEvent* event);

  MMegaTab* set_;
  int output_;
  WUXPixmap* icons_ = nullptr;
  WUXDrawContext* iconDc_ = nullptr;
  WUXArea* parameters_ = nullptr;
  WUXArea* separator_ = nullptr;
  WUXArea* global_ = nullptr;
  int firstPlacement_ = 1;
  std::vector<MBaseMCPParameter*> controls_;
  // What the first placement found: each control's height, the heights of
  // the stretching and of the other controls, and the two column widths.
  std::vector<int> heights_;
  int stretchingHeight_ = 0;
  int fixedHeight_ = 0;
  int parameterWidth_ = 0;
  int globalWidth_ = 0;
};

class MInputMCPTab : public MParameterMCPTab {
 public:
  MInputMCPTab(MMegaTab* set, YXTTabControl* control, const char* elementName, const char* label)
      : MParameterMCPTab(set, control, elementName, label, 0) {}
};
class MOutputMCPTab : public MParameterMCPTab {
 public:
  MOutputMCPTab(MMegaTab* set, YXTTabControl* control)
      : MParameterMCPTab(set, control, "OutParamsA", "Output Parameters", 1) {}
};

// One inner module's tab set: its tab control, the input tabs named after
// the module's parameter groups, its output tab and their controls, and
// the parameter whose value was refused last.
class MMegaTab : public XOMEvObject {
 public:
  // The module's inner module at the index is the one shown (0 for a
  // module without inner modules).
  explicit MMegaTab(MModule* module, int innerIndex = 0);
  ~MMegaTab() override;
  const char* GetClassName() const override { return "MMegaTab"; }

  // Builds the tab control under the parent and the parameter tabs in it.
  void CreateTabs(WUXParent* parent, int width, int height);
  MModule* GetModule() const { return module_; }
  YXTTabControl* GetTabControl() const { return control_; }
  int GetInputTabCount() const { return static_cast<int>(inputTabs_.size()); }
  MInputMCPTab* GetInputTab(int i) const { return i >= 0 && i < GetInputTabCount() ? inputTabs_[i] : nullptr; }
  MOutputMCPTab* GetOutputTab() const { return outputTab_; }
  MBaseMCPParameter* FindParameterControl(const char* name) const;
  const std::vector<MBaseMCPParameter*>& GetInputControls() const { return inputControls_; }
  const std::vector<MBaseMCPParameter*>& GetOutputControls() const { return outputControls_; }
  void ResetParameters();
  // Hands every file chosen in a file selector control to the first layer
  // selector control, so that it lists the file's layers.
  void AddParameterCallbacks();
  void RemoveParameterCallbacks();
  void SetMarkedInputParameter(MParameter* parameter, int redraw);
  void SetMarkedOutputParameter(MParameter* parameter, int redraw);
  MParameter* GetMarkedInputParameter() const { return markedInput_; }
  MParameter* GetMarkedOutputParameter() const { return markedOutput_; }
  void UpdateSensitivityOfParametersDependingPorts();
  // Whether the import and export column shows: not in run mode, and the
  // editor shows global parameters.
  int AreGlobalParamsShown() const;
  void SetRunMode(int flag) { runMode_ = flag; }
  int IsRunMode() const { return runMode_; }

  // The panel side: the inner module this tab set shows, made current
  // before the module is worked on.
  int GetInnerIndex() const { return innerIndex_; }
  void MakeCurrent() const;
  void SetPanel(MModuleControlPanel* panel) { panel_ = panel; }
  MModuleControlPanel* GetPanel() const { return panel_; }
  MPortMCPTab* GetPortTab() const { return portTab_; }
  MLogMCPTab* GetLogTab() const { return logTab_; }
  // The run-mode entries, one per port of the input and output areas.
  void CreatePortEntries();
  const std::vector<MMCPPort*>& GetInputPorts() const { return inputPorts_; }
  const std::vector<MMCPPort*>& GetOutputPorts() const { return outputPorts_; }
  void SelectTab(const char* name);
  void ClearMarkedParameters();
  // The steps of a run by itself: 1 when the step holds.
  int CheckPorts();
  int AcceptParameters();
  int OpenInputs();
  int PrepareOutputs();

 private:
  static void PortConnectionCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);

  MModule* module_;
  YXTTabControl* control_ = nullptr;
  std::vector<MInputMCPTab*> inputTabs_;
  MOutputMCPTab* outputTab_ = nullptr;
  std::vector<MBaseMCPParameter*> inputControls_, outputControls_;
  MParameter* markedInput_ = nullptr;
  MParameter* markedOutput_ = nullptr;
  int runMode_ = 0;
  int innerIndex_ = 0;
  MModuleControlPanel* panel_ = nullptr;
  MPortMCPTab* portTab_ = nullptr;
  MLogMCPTab* logTab_ = nullptr;
  std::vector<MMCPPort*> inputPorts_, outputPorts_;
};
