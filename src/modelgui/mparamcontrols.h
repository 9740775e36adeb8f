// The plain parameter controls of a module control panel: text field,
// text block, label, option menu, list, check box, radio buttons, slider,
// combo box and file selector, each editing its parameter's value text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "modelgui/mparamtabs.h"

class MComboBox;
class WUXButton;
class WUXCheckBox;
class WUXFileSelector;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXPopupItem;
class YXTFormatComboSelector;
class YXTTable;
class WUXRadioManager;
class WUXSlider;
class WUXTextBlock;
class WUXTextField;

// The controls whose main widget shows the value text as it stands: they
// follow the parameter, and take what the user typed or chose.
class MPlainMCPParameter : public MBaseMCPParameter {
 public:
  using MBaseMCPParameter::MBaseMCPParameter;
  // The element the value follows; none for controls that show it
  // otherwise.
  virtual WUXElement* GetUpdateElement() const { return mainControl_; }
  static void ParameterValueChangedCB(XOMEvent* event);
  // The text field's change: nothing without a panel window.
  static void TextFieldCB(XOMEvent* event);
  // The text block's, option menu's and list's change.
  static void ControlChangedCB(XOMEvent* event);

 protected:
  // Subscribes to the parameter and lets the handler show its value once.
  void FollowParameter();
  // Takes the element's text as the value after checking it.
  void TakeElementText(WUXElement* element);
};

class MTextFieldMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  const char* GetClassName() const override { return "MTextFieldMCPParameter"; }
  void Create(WUXParent* parent, int index) override;
  void Reset() override;
  WUXTextField* GetTextField() const { return field_; }

 private:
  WUXTextField* field_ = nullptr;
};

class MTextBlockMCPParameter : public MPlainMCPParameter {
 public:
  explicit MTextBlockMCPParameter(MParameter* parameter);
  const char* GetClassName() const override { return "MTextBlockMCPParameter"; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Reset() override;
  WUXTextBlock* GetTextBlock() const { return block_; }

 private:
  WUXTextBlock* block_ = nullptr;
};

class MLabelMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  const char* GetClassName() const override { return "MLabelMCPParameter"; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Reset() override;
  WUXLabel* GetLabel() const { return label_; }

 private:
  WUXLabel* label_ = nullptr;
};

class MOptionMenuMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  const char* GetClassName() const override { return "MOptionMenuMCPParameter"; }
  void Create(WUXParent* parent, int index) override;
  void Reset() override;
  WUXOptionMenu* GetOptionMenu() const { return menu_; }

 private:
  WUXOptionMenu* menu_ = nullptr;
};

class MListMCPParameter : public MPlainMCPParameter {
 public:
  explicit MListMCPParameter(MParameter* parameter);
  const char* GetClassName() const override { return "MListMCPParameter"; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Reset() override;
  WUXList* GetList() const { return list_; }
  int GetVisibleRows() const { return rows_; }

 private:
  WUXList* list_ = nullptr;
  int rows_ = 0;
};

// Stores "1" when pressed and "0" when not.
class MCheckBoxMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  const char* GetClassName() const override { return "MCheckBoxMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Update(WUXElement* element) override;
  void Reset() override;
  WUXCheckBox* GetCheckBox() const { return box_; }
  static void CheckBoxCB(XOMEvent* event);

 private:
  WUXCheckBox* box_ = nullptr;
};

// One radio button per value list item; the value is the chosen item.
class MRadioControlMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  const char* GetClassName() const override { return "MRadioControlMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Update(WUXElement* element) override;
  void Reset() override;
  WUXRadioManager* GetRadioManager() const { return group_; }
  static void RadioCB(XOMEvent* event);

 private:
  // Selects the last item equal to the text (any case), else the first.
  void Select(const std::string& text);
  WUXRadioManager* group_ = nullptr;
};

// A number between Minimum and Maximum in steps of Increment.
class MSliderMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  const char* GetClassName() const override { return "MSliderMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Update(WUXElement* element) override;
  void Reset() override;
  // The nearest step at or below Maximum, Minimum at or below it.
  double SnapValue(double x) const;
  // The number as the value type shows it: "%d", "%f" or "%.13f".
  std::string DisplayText(double value) const;
  WUXSlider* GetSlider() const { return slider_; }
  WUXLabel* GetLabel() const { return label_; }
  static void SliderCB(XOMEvent* event);

 private:
  void ShowAt(double value);
  WUXSlider* slider_ = nullptr;
  WUXLabel* label_ = nullptr;
  int moving_ = 0;
};

// The combo box over the value list items: a typed or chosen text.
class MComboBoxMCPParameter : public MPlainMCPParameter {
 public:
  using MPlainMCPParameter::MPlainMCPParameter;
  ~MComboBoxMCPParameter() override;
  const char* GetClassName() const override { return "MComboBoxMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Update(WUXElement* element) override;
  void Reset() override;
  MComboBox* GetComboBox() const { return combo_; }
  static void ComboTextFieldCB(XOMEvent* event);
  static void ComboButtonPressCB(XOMEvent* event);
  static void ComboButtonReleaseCB(XOMEvent* event);
  static void ComboPopupMenuCB(XOMEvent* event);
  static void ValueListChangedCB(XOMEvent* event);

 private:
  void HandleNewTextFieldValue();
  void DropCombo();
  MComboBox* combo_ = nullptr;
};

// A table of rows named by the value list, "name:values:name:values",
// each row's values separated by "|": the first column shows the row's
// name, the second the chosen value, from a pop-up of the row's values.
class MTableMCPParameter : public MPlainMCPParameter {
 public:
  explicit MTableMCPParameter(MParameter* parameter);
  const char* GetClassName() const override { return "MTableMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Update(WUXElement* element) override;
  void Reset() override;
  YXTTable* GetTable() const { return table_; }
  WUXPopupItem* GetPopup() const { return popup_; }
  // The rows the value list describes: each row's name and its values.
  static std::vector<std::pair<std::string, std::vector<std::string>>> Rows(const char* valueList);
  static void TableCellChangeCB(XOMEvent* event);
  static void TablePressCB(XOMEvent* event);
  static void TablePopupCB(XOMEvent* event);

 private:
  void FillTable();
  // Takes a cell's text as the value, or puts the value back when it is
  // refused.
  void TakeCellText(int column, int row, const char* text);
  void OpenRowPopup(int row, int x, int y);
  YXTTable* table_ = nullptr;
  WUXPopupItem* popup_ = nullptr;
  int popupRow_ = -1;
  int filling_ = 0;
};

// The output format, as "format number|options": a format chooser above a
// table of the layer kinds the format can hold, the module's input ports
// of each kind ticked.
class MFormatSelectorMCPParameter : public MPlainMCPParameter {
 public:
  explicit MFormatSelectorMCPParameter(MParameter* parameter);
  const char* GetClassName() const override { return "MFormatSelectorMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Update(WUXElement* element) override;
  void Reset() override;
  YXTFormatComboSelector* GetChooser() const { return chooser_; }
  YXTTable* GetFormatTable() const { return table_; }
  void FillFormatTable(int format);
  // Sets the chooser from a value text.
  void SetFormatSelection(const std::string& text);
  static void ChooserChangedCB(XOMEvent* event);

 private:
  YXTFormatComboSelector* chooser_ = nullptr;
  YXTTable* table_ = nullptr;
  // The options of the value text, kept while the chooser has none.
  std::string options_;
  int optionsFormat_ = -1;
  int updating_ = 0;
};

// A file name typed or chosen; the control type decides whether the file
// must exist (read), is asked about before it is overwritten (write) or
// gives its format to the module's output format (append).
class MFileSelectorMCPParameter : public MPlainMCPParameter {
 public:
  explicit MFileSelectorMCPParameter(MParameter* parameter);
  ~MFileSelectorMCPParameter() override;
  const char* GetClassName() const override { return "MFileSelectorMCPParameter"; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Reset() override;
  void AdjustSensitivity() override;
  WUXButton* GetButton() const { return button_; }
  WUXTextField* GetTextField() const { return field_; }
  WUXFileSelector* GetFileSelector() const { return selector_; }
  static void SelectButtonCB(XOMEvent* event);
  static void FileNameCB(XOMEvent* event);
  static void FileSelectedCB(XOMEvent* event);

 private:
  // The name after the checks of the control type; typed says whether it
  // came from the text field.
  void TakeFileName(std::string name, bool typed);
  int ControlType() const;
  WUXButton* button_ = nullptr;
  WUXTextField* field_ = nullptr;
  WUXFileSelector* selector_ = nullptr;
  int checking_ = 0;
};

// Registers every plain control class with the panel's factory.
void MRegisterPlainParameterControls();
// The same for the classes that have no factory yet.
void MRegisterMissingPlainParameterControls();
