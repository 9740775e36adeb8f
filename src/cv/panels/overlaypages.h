// The pages of the overlay wizard: the compatible inputs, the output
// attributes, the output options and layer, the statistical inputs and
// statistics, and the suitability weights; and the frame they expect of the
// wizard (its step, its list of inputs, its help topics).
#pragma once

#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "cv/mapmodel/panel.h"
#include "cv/panels/wizard.h"
#include "platform/export/zyqapi.h"

class LayerChooser;
class WUXButton;
class TYRNLayer;
class WUXCheckBox;
class WUXList;
class WUXOptionMenu;
class WUXRadioButton;
class WUXRadioManager;
class YXTCalTable;
class YXTCompatibleFileSelector;
class YXTTable;

// What the overlay wizard shares with its pages. Page indices: 1 to 3 the
// spatial branch, 4 and 5 the statistical one, 6 to 8 the suitability one.
class ZYQ_API OverlayWizardBase : public Wizard {
 public:
  OverlayWizardBase(WUXParent* parent, const char* title, const char* picture, const XOMColor* background);
  ~OverlayWizardBase() override;
  const char* GetClassName() const override { return "OverlayWizardBase"; }

  virtual int GetStep() const = 0;
  // Rebuilds the inputs from the branch's input page (its index).
  virtual void RebuildInputs(int inputPage) = 0;
  virtual std::vector<LayerDef>& GetInputs() = 0;
  // 1 when the introduction page chose the statistical overlay.
  virtual int IsStatisticalChoice() const { return 0; }

  // Registers a page's help topic under "OverlayWizard" and its page.
  void AddHelpTopic(WizardPanel* page, const char* topic);
  // The current page's topic, shown by the Help button.
  std::string CurrentHelpTopic() const;
  const HelpTopicTable& GetHelpTopics() const { return helpTopics; }

 private:
  static void HelpCB(XOMEvent* event);
  HelpTopicTable helpTopics;
  std::vector<std::pair<WizardPanel*, std::string>> pageTopics;
};

// The help topic of the page at the index (1 to 8), or null.
ZYQ_API const char* OverlayPageHelpTopic(int index);

// A page of the overlay wizard: its wizard and its index.
class ZYQ_API OverlayWizardPage : public WizardPanel {
 public:
  OverlayWizardPage(OverlayWizardBase* wizard, const char* pageName, int index);
  const char* GetClassName() const override { return "OverlayWizardPage"; }
  OverlayWizardBase* GetOverlayWizard() const { return overlay; }
  int GetPageIndex() const { return pageIndex; }

 protected:
  // The warning dialog with the text.
  void Warn(const char* text) const;
  OverlayWizardBase* overlay;
  int pageIndex;
};

class ZYQ_API OverlayWizardInputLayer : public OverlayWizardPage {
 public:
  OverlayWizardInputLayer(OverlayWizardBase* wizard, const char* pageName, int index);
  const char* GetClassName() const override { return "OverlayWizardInputLayer"; }
  void Activate(int) override;
  void SetSelectedShapesOption(int sensitive, int pressed);
  // The wizard's Next follows whether a layer is checked.
  void ChecksChanged();
  YXTCompatibleFileSelector* GetSelector() const { return selector; }
  WUXCheckBox* GetSelectedShapesBox() const { return selectedShapes; }

 private:
  YXTCompatibleFileSelector* selector = nullptr;
  WUXCheckBox* selectedShapes = nullptr;
};

class ZYQ_API OverlayWizardSpatAttSpec : public OverlayWizardPage {
 public:
  OverlayWizardSpatAttSpec(OverlayWizardBase* wizard, const char* pageName, int index);
  const char* GetClassName() const override { return "OverlayWizardSpatAttSpec"; }
  void Activate(int) override;
  // Chooses the input of the menu (from 0) and lists its attributes.
  void ChooseInput(int index);
  // Adds the source items ("ShapeID" or field names) of the chosen input.
  void Add(const std::vector<std::string>& items);
  // 1 when the entry of the row took the name; else the row keeps its name.
  int Rename(int row, const char* name);
  void Move(int row, int up);
  void Remove(const std::vector<int>& rows);
  void SetAttDefs();
  // The table's highlighted rows moved, removed or all highlighted, as the
  // buttons do.
  void MoveHighlighted(int up);
  void RemoveHighlighted();
  void SelectAll();
  // What letting the mouse button go in the table makes of the buttons.
  void TableReleased();
  WUXButton* GetButton(const char* name) const;
  const std::vector<std::string>& GetEntries() const { return entries; }
  const std::vector<std::string>& GetMenuTexts() const { return menuTexts; }
  const std::vector<std::string>& GetSourceItems() const { return sourceItems; }
  YXTTable* GetTable() const { return table; }

 private:
  void ShowEntries();
  static void ListCB(XOMEvent* event);
  static void AddCB(XOMEvent* event);
  static void UpDownCB(XOMEvent* event);
  static void RemoveCB(XOMEvent* event);
  static void SelectAllCB(XOMEvent* event);
  static void ReleaseCB(XOMEvent* event);
  static void CellChangeCB(XOMEvent* event);
  std::vector<std::string> entries;  // "%d:%d:%s"
  int allSelected = 0;
  WUXButton* addButton = nullptr;
  WUXButton* upButton = nullptr;
  WUXButton* downButton = nullptr;
  WUXButton* removeButton = nullptr;
  WUXButton* selectAllButton = nullptr;
  std::vector<std::string> menuTexts;
  std::vector<std::string> sourceItems;
  int chosen = -1;
  WUXOptionMenu* layerMenu = nullptr;
  WUXList* sourceList = nullptr;
  YXTTable* table = nullptr;
};

class ZYQ_API OverlayWizardOutput : public OverlayWizardPage {
 public:
  OverlayWizardOutput(OverlayWizardBase* wizard, const char* pageName, int index);
  ~OverlayWizardOutput() override;
  const char* GetClassName() const override { return "OverlayWizardOutput"; }
  void Activate(int) override;
  void SetOutputTypes();
  void FillMaskLayers();
  // Chooses the output type of the menu (from 0).
  void ChooseOutputType(int index);
  // "Using Only Selected Shapes" follows whether the mask has a selection.
  void MaskChosen();
  // 5 points, 6 lines, 4 whole polygons, 1 topological lines,
  // 2 topological polygons, 0 thematic raster.
  int GetOutputShapeType() const;
  int IsUnion() const;
  LayerDef* GetMaskDef() const;
  LayerDef GetOutputDef(const std::vector<AttAggrDef>& definitions);
  const std::vector<std::string>& GetOutputTypes() const { return types; }
  const std::vector<LayerDef>& GetMaskLayers() const { return masks; }
  WUXRadioButton* GetUnionButton() const { return unionButton; }
  WUXRadioButton* GetIntersectionButton() const { return intersectionButton; }
  WUXCheckBox* GetMaskBox() const { return maskBox; }
  WUXOptionMenu* GetMaskMenu() const { return maskMenu; }
  WUXCheckBox* GetSelectedOnlyBox() const { return selectedOnly; }
  LayerChooser* GetChooser() const { return chooser; }

 private:
  static void OutputChangedCB(XOMEvent* event);
  static void MaskBoxCB(XOMEvent* event);
  static void MaskMenuCB(XOMEvent* event);
  static void TypeMenuCB(XOMEvent* event);
  WUXRadioManager* option = nullptr;
  WUXRadioButton* unionButton = nullptr;
  WUXRadioButton* intersectionButton = nullptr;
  WUXCheckBox* maskBox = nullptr;
  WUXOptionMenu* maskMenu = nullptr;
  WUXCheckBox* selectedOnly = nullptr;
  WUXCheckBox* regionBox = nullptr;
  WUXOptionMenu* typeMenu = nullptr;
  LayerChooser* chooser = nullptr;
  std::vector<std::string> types;
  std::vector<LayerDef> masks;
  int typeChosen = 0;
};

class ZYQ_API OverlayWizardStatistInput : public OverlayWizardPage {
 public:
  OverlayWizardStatistInput(OverlayWizardBase* wizard, const char* pageName, int index);
  const char* GetClassName() const override { return "OverlayWizardStatistInput"; }
  void Activate(int) override;
  LayerDef GetLayerDef(int secondary);
  int UseSelected(int secondary) const;
  // What the selector's change does (0 primary, 1 secondary).
  void SelectorChanged(int secondary);
  LayerChooser* GetChooser(int secondary) const { return secondary ? secondChooser : primChooser; }
  WUXElement* GetCountLabel(int secondary) const { return secondary ? secondCount : primCount; }
  WUXCheckBox* GetUseSelectedBox(int secondary) const { return secondary ? secondSelected : primSelected; }

 private:
  static void ChangedCB(XOMEvent* event);
  LayerChooser* primChooser = nullptr;
  LayerChooser* secondChooser = nullptr;
  WUXCheckBox* primSelected = nullptr;
  WUXCheckBox* secondSelected = nullptr;
  WUXElement* primCount = nullptr;
  WUXElement* secondCount = nullptr;
};

// The flags of the statistical overlay's run that the statistics page sets.
struct OverlayStatOptions {
  int count = 0, distance = 0, surfaceArea = 0, surfaceLength = 0;
  int countOfPixel = 0;
  float countPixelValue = 0;
  int areaOfPixel = 0;
  float areaPixelValue = 0;
  int lengthOfPixel = 0;
  float lengthPixelValue = 0;
  int partiallyWithin = 0;
};

class ZYQ_API OverlayWizardStatistStatist : public OverlayWizardPage {
 public:
  OverlayWizardStatistStatist(OverlayWizardBase* wizard, const char* pageName, int index);
  const char* GetClassName() const override { return "OverlayWizardStatistStatist"; }
  void Activate(int) override;
  // 1 statistics, 0 transfer; P and S are the layer type codes (0 raster).
  int DecideMode(int primaryType, int secondaryType, int primaryKind, int secondaryKind, int primaryMultiRing);
  void SetAttDefs(LayerDef* secondary);
  void FillOptions(OverlayStatOptions* options) const;
  // Transfer mode: the include table's row in or out; all rows at once.
  void ToggleInclude(int row);
  void IncludeAll(int include);
  // Statistics mode: between the simple and the advanced table, the
  // choices carried over.
  void ToggleAdvanced();
  int GetMode() const { return mode; }
  int IsAdvancedShown() const { return advancedShown; }
  const std::vector<int>& GetIncluded() const { return included; }
  YXTCalTable* GetSimpleTable() const { return simple; }
  YXTCalTable* GetAdvancedTable() const { return advanced; }
  YXTTable* GetIncludeTable() const { return includeTable; }
  WUXButton* GetAdvancedButton() const { return advancedButton; }
  WUXCheckBox* GetCountBox() const { return count; }
  WUXCheckBox* GetDistanceBox() const { return distance; }

 private:
  void ShowInclude(int row);
  static void CheckCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  int mode = 0;
  int grouping = 0;
  int advancedShown = 0;
  WUXButton* advancedButton = nullptr;
  WUXCheckBox* distance = nullptr;
  WUXCheckBox* count = nullptr;
  WUXCheckBox* surface = nullptr;
  WUXCheckBox* countWithPixel = nullptr;
  WUXCheckBox* areaWithPixel = nullptr;
  WUXElement* countPixel = nullptr;
  WUXElement* areaPixel = nullptr;
  WUXArea* groupArea = nullptr;
  WUXRadioManager* groupCriteria = nullptr;
  YXTTable* includeTable = nullptr;
  YXTCalTable* simple = nullptr;
  YXTCalTable* advanced = nullptr;
  // Transfer mode: per row of the include table its field (-1 the pixel
  // value) and whether it is included.
  std::vector<int> includeFields;
  std::vector<int> included;
};

class ZYQ_API OverlayWizardSuitabWeight : public OverlayWizardPage {
 public:
  OverlayWizardSuitabWeight(OverlayWizardBase* wizard, const char* pageName, int index);
  ~OverlayWizardSuitabWeight() override;
  const char* GetClassName() const override { return "OverlayWizardSuitabWeight"; }
  void Activate(int) override;
  // Takes an edited layer weight: refused unless above zero.
  void EditLayerWeight(int row, const char* text);
  void CollectWeights(std::vector<double>* layerWeights, std::vector<double>* noDataWeights);
  // A click on a cell: the attribute and picture cells open the row's
  // field list, any other click closes an open one.
  void CellPressed(int column, int row);
  void ChooseAttribute(const char* name);
  void CloseDropDown();
  // The field names the drop-down offers for the row.
  std::vector<std::string> AttributeChoices(int row);
  int GetDropDownRow() const { return dropRow; }
  YXTTable* GetTable() const { return table; }
  // The text of the cell.
  std::string CellText(int column, int row);

 private:
  static void PressCB(XOMEvent* event);
  static void ChangeCB(XOMEvent* event);
  static void ListCB(XOMEvent* event);
  static void FocusCB(XOMEvent* event);
  YXTTable* table = nullptr;
  WUXWindow* dropDown = nullptr;
  WUXElement* dropList = nullptr;
  std::vector<std::string> dropEntries;
  int dropRow = -1;
};
