// The calculator dialog "ACDialog": menus, tool buttons, the expression
// field and box, the source lists, the keypad, the function lists, the
// output settings and the message bar, shared by the field and raster
// calculators; and the spreadsheet window's column-compute command.
#pragma once

#include <memory>
#include <string>

#include "cv/attrtables/acselect.h"

class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXList;
class WUXMenuItem;
class WUXOptionMenu;
class WUXParent;
class WUXTextBlock;
class WUXTextField;
class WUXArea;
class LayerChooser;
class TYRNLayer;
class WUXWindow;
class XOMEvent;
class YXTComboBox;
class YXTFileComboBrowseUpSelector;
class YXTMessageBar;

class ZYQ_API ACDialog : public ACSelectView {
 public:
  // Builds the dialog of the calculator (which it then owns) under the
  // parent and pops it up.
  ACDialog(WUXParent* parent, ACSelect* calculator);
  ~ACDialog() override;
  ACDialog(const ACDialog&) = delete;
  ACDialog& operator=(const ACDialog&) = delete;

  WUXWindow* GetWindow() const { return window; }
  ACSelect* GetCalculator() const { return calc; }
  // The named element of the dialog, or null.
  WUXElement* Find(const char* name) const;
  // Run (with the stop check) and Run and Close; nothing while any
  // calculation of the process runs.
  void Run(bool close);
  void SwitchView(int view);
  // Closes the dialog: at once, or when the running calculation returns.
  void Close();
  static int Busy();

  // ACSelectView
  std::string ExpressionText() override;
  void SetExpressionText(const std::string& text) override;
  bool GetCaret(int* line, int* column) override;
  void SetCaret(int line, int column) override;
  void SetStatus(const std::string& text) override;
  void SetRunSensitive(bool on) override;
  void SetSaveSensitive(bool on) override;
  void SetStopSensitive(bool on) override;
  void SetSingleValueSensitive(bool on) override;
  bool SingleValuePressed() override;
  void Warn(const std::string& text) override;
  int Ask(const std::string& title, const std::string& text, const std::string& buttons) override;
  void Inform(const std::string& title, const std::string& text) override;
  void Beep() override;
  void ShowProgressMonitor(bool on) override;
  void SetProgress(double fraction) override;
  YXTMessageBar* GetMessageBar() const { return messageBar; }
  LayerChooser* GetOutputChooser() const { return outputChooser; }

 private:
  void Build(WUXParent* parent);
  void FillLists();
  void FillFieldList();
  // A channel or bitmap chosen in the list becomes the source layer.
  void ChannelChosen();
  void OutputNameChanged();
  // The raster output: the chooser's layer, or a new channel it creates;
  // the Type menu following the chosen layer; a shown result on the map.
  TYRNLayer* OutputLayer();
  void OutputLayerChanged();
  void ShowComputedLayer();
  // The raster calculator's source file box: the project's raster files,
  // and a file chosen in it becoming the source.
  void FillSourceFiles();
  void SourceFileChanged();
  // False when the calculation must not run: another existing output
  // file lies in other georeferencing.
  bool TakeOutputSettings();
  // The library's two prompts, built once and then reused.
  void ShowLoadPrompt();
  void ShowNamePrompt();
  static void EventCB(XOMEvent* event);
  void Handle(WUXElement* element, int code);

  ACSelect* calc;
  WUXWindow* window = nullptr;
  WUXTextField* expressionField = nullptr;
  WUXTextBlock* expressionBox = nullptr;
  WUXList* fieldList = nullptr;
  WUXList* layerList = nullptr;
  WUXList* categoryList = nullptr;
  WUXOptionMenu* categoryMenu = nullptr;
  WUXList* functionList = nullptr;
  WUXArea* functionArea = nullptr;
  WUXButton* newLineKey = nullptr;
  WUXLabel* fieldLabel = nullptr;
  WUXCheckBox* singleValue = nullptr;
  YXTComboBox* nameBox = nullptr;
  WUXTextField* descriptionBox = nullptr;
  WUXOptionMenu* typeMenu = nullptr;
  WUXOptionMenu* maskMenu = nullptr;
  WUXCheckBox* basicItem = nullptr;
  WUXCheckBox* advancedItem = nullptr;
  YXTMessageBar* messageBar = nullptr;
  LayerChooser* outputChooser = nullptr;
  // The raster calculator's named expressions, kept with its source file.
  std::unique_ptr<ACExpressionStore> expressionStore;
  YXTFileComboBrowseUpSelector* sourceFiles = nullptr;
  // The layer the running calculation writes.
  TYRNLayer* runOutput = nullptr;
  WUXWindow* loadPrompt = nullptr;
  WUXList* loadList = nullptr;
  WUXWindow* namePrompt = nullptr;
  WUXTextField* nameField = nullptr;
  std::string statusText;
  int view;
  // The least size of each view (index 1 Basic, 2 Advanced).
  int viewWidth[3] = {0, 0, 0};
  int viewHeight[3] = {0, 0, 0};
  bool running = false;
  bool closeRequested = false;
};

// The spreadsheet window's column-compute command: destroys the field
// calculator it opened before and opens a new one on the layer.
ZYQ_API ACDialog* ColumnComputeCB(WUXParent* window, TYRNObject* layerObject);
// The field calculator the spreadsheet window keeps, or null.
ZYQ_API ACDialog* CurrentFieldCalculator();
// The viewer's "BandCalculate" opens the raster calculator's dialog.
ZYQ_API void ACInstallCalculatorPanels();
