// The ASCII table and point import wizard: its frame, the file and output
// page, the delimiter and field width page, and the layer information page
// whose Finish copies the parsed text into the output layer.
#pragma once

#include <string>

#include "base/gdb/core/layerdef.h"
#include "cv/attrtables/importparser.h"
#include "cv/mapmodel/panel.h"
#include "cv/panels/dropdownlist.h"
#include "cv/panels/wizard.h"
#include "platform/export/zyqapi.h"

class LayerChooser;
class WUXCheckBox;
class WUXElement;
class WUXImage;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;
class YXTTable;
class YXTGeoEdit;
class TYRNGeoref;
struct ProjInfo_t;
class ImportAsciiTPWizard;
struct GDBLayer_t;

class ZYQ_API ImportAsciiFileInOut : public WizardPanel {
 public:
  explicit ImportAsciiFileInOut(ImportAsciiTPWizard* wizard);
  ~ImportAsciiFileInOut() override;
  const char* GetClassName() const override { return "ImportAsciiFileInOut"; }
  void Enter();

  // Reads the file the input field names into the parser.
  void InputFileChanged();
  void DataFormatChanged();
  void ImportOptionChanged();
  void RangeEntered();
  void HeaderRowEntered();
  void OutputChanged();
  void UpdateNext();
  // Null when a file output is not named; else prepares the output (a file
  // chosen is created now) and answers its layer.
  GDBLayer_t* GetOutputLayer();
  // Whether the last prepared output layer was made for this import.
  int IsNewOutput() const { return newOutput; }

  WUXTextField* GetInputField() const { return inputField; }
  LayerChooser* GetOutput() const { return output; }
  WUXRadioManager* GetDataFormat() const { return dataFormat; }
  WUXRadioManager* GetImportOption() const { return importOption; }
  WUXTextField* GetRangeField() const { return rangeField; }
  WUXTextField* GetHeaderRowField() const { return headerRowField; }
  YXTTable* GetRawTable() const { return rawTable; }

 private:
  static void InputCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void DataFormatCB(XOMEvent* event);
  static void ImportOptionCB(XOMEvent* event);
  static void RangeCB(XOMEvent* event);
  static void HeaderRowCB(XOMEvent* event);
  static void OutputCB(XOMEvent* event);

  ImportAsciiTPWizard* owner;
  WUXTextField* inputField = nullptr;
  LayerChooser* output = nullptr;
  WUXRadioManager* dataFormat = nullptr;
  WUXRadioManager* importOption = nullptr;
  WUXTextField* rangeField = nullptr;
  WUXTextField* headerRowField = nullptr;
  YXTTable* rawTable = nullptr;
  GDBLayer_t* preparedLayer = nullptr;
  int newOutput = 0;
};

class ZYQ_API ImportAsciiOutFormat : public WizardPanel {
 public:
  explicit ImportAsciiOutFormat(ImportAsciiTPWizard* wizard);
  ~ImportAsciiOutFormat() override;
  const char* GetClassName() const override { return "ImportAsciiOutFormat"; }
  void Enter();

  void DelimiterChanged();
  void ConsecutiveChanged();
  // The parsed rows of a delimited file, through the driver.
  void RefreshParsedPreview();
  // The preview lines cut at the field widths of a fixed-width file.
  void RefreshWidthPreview();
  void AddWidth();
  void RemoveWidth();
  // A width cell edited by the user.
  void WidthEdited(int column);
  // The sum of the widths in the widths table, or -1 after a warning for
  // the first invalid one.
  int GetSumOfTable();
  static int IsNumericValue(const char* text);
  // The part of a field name from its first digit on.
  static std::string ExtractNumber(const char* name);
  void ResizeTable();
  void UpdateValueLabel();
  void PopupWarning(const char* text);

  WUXCheckBox* GetDelimiterBox(int i) const { return boxes[i]; }
  WUXTextField* GetOtherField() const { return otherField; }
  WUXCheckBox* GetConsecutiveBox() const { return consecutive; }
  YXTTable* GetPreviewTable() const { return preview; }
  YXTTable* GetWidthsTable() const { return widthsTable; }
  WUXLabel* GetSumLabel() const { return sumValue; }
  WUXElement* GetRemoveButton() const { return removeButton; }
  GDBLayer_t* GetParsedLayer() const { return parsed; }
  void SetParsedLayer(GDBLayer_t* layer) { parsed = layer; }

 private:
  void ShowWidths();
  static void DelimiterCB(XOMEvent* event);
  static void ConsecutiveCB(XOMEvent* event);
  static void WidthCB(XOMEvent* event);
  static void AddCB(XOMEvent* event);
  static void RemoveCB(XOMEvent* event);

  ImportAsciiTPWizard* owner;
  WUXLabel* delimiterLabel = nullptr;
  WUXElement* delimitersArea = nullptr;
  WUXCheckBox* boxes[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  WUXTextField* otherField = nullptr;
  WUXCheckBox* consecutive = nullptr;
  WUXElement* previewArea = nullptr;
  YXTTable* preview = nullptr;
  WUXElement* widthArea = nullptr;
  YXTTable* widthsTable = nullptr;
  WUXElement* addButton = nullptr;
  WUXElement* removeButton = nullptr;
  WUXElement* sumArea = nullptr;
  WUXLabel* sumValue = nullptr;
  GDBLayer_t* parsed = nullptr;
};

class ZYQ_API ImportAsciiLayerInfo : public WizardPanel {
 public:
  explicit ImportAsciiLayerInfo(ImportAsciiTPWizard* wizard);
  ~ImportAsciiLayerInfo() override;
  const char* GetClassName() const override { return "ImportAsciiLayerInfo"; }
  void Enter();

  // Lists the layer's fields, the coordinates among them when listed.
  void FillTable(int listCoordinates);
  // Chooses the field of the menu's item (0: none) for X, Y or Z; 0 when
  // refused.
  int ChooseCoordinate(char axis, int item);
  // Toggles the import of the table row's field.
  void ToggleImport(int row);
  // Sets the type of the row's field from the type list's item (Text,
  // Integer, Float, Double).
  void ChooseType(int row, int item);
  void RenameField(int row, const char* name, const char* description);
  // The projection the editor holds for the output, or null while no
  // coordinates are chosen (a table takes none).
  const ProjInfo_t* GetProjection() const;
  YXTGeoEdit* GetGeoEdit() const { return geoEdit; }

  // A click on the table's cell (mouse button 1).
  void CellPressed(int column, int row);
  // The picture a state of column 0 shows: 0 not imported, 1 imported, 2
  // a coordinate kept as a field.
  WUXImage* GetPicture(int state) const { return pictures[state]; }
  const PANDropDown& GetTypeList() const { return typeList; }
  // The type list's choice for the row being edited.
  void TypeChosen(int item);

  WUXOptionMenu* GetCoordinateMenu(int axis) const { return menus[axis]; }
  YXTTable* GetTable() const { return table; }
  int GetRowField(int row) const;
  WUXElement* GetProjectionArea() const { return projectionArea; }

 private:
  void ShowRow(int row);
  static void MenuCB(XOMEvent* event);
  static void CellCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void TypeCB(XOMEvent* event);
  static void TypeLostCB(XOMEvent* event);
  static void GeoEditGoneCB(XOMEvent* event);

  ImportAsciiTPWizard* owner;
  WUXOptionMenu* menus[3] = {nullptr, nullptr, nullptr};
  int menuItems[3] = {0, 0, 0};
  WUXElement* projectionArea = nullptr;
  YXTTable* table = nullptr;
  std::vector<int> rowMap;
  // The editor's georeference, the page's own; the editor is destroyed
  // before it.
  TYRNGeoref* georef = nullptr;
  YXTGeoEdit* geoEdit = nullptr;
  int projectionInUse = 0;
  WUXImage* pictures[3] = {nullptr, nullptr, nullptr};
  WUXImage* arrow = nullptr;
  PANDropDown typeList;
  int editedRow = -1;
};

class ZYQ_API ImportAsciiTPWizard : public Wizard {
 public:
  ImportAsciiTPWizard(WUXParent* parent, const char* windowName);
  ~ImportAsciiTPWizard() override;
  const char* GetClassName() const override { return "ImportAsciiTPWizard"; }
  void Next() override;
  void Back() override;
  // The import: 1 done (the wizard closes), 0 stopped on page 3.
  int CanFinish() override;

  // Writes the description and opens the data file through the generic
  // ASCII vector driver: the parsed layer, or null.
  GDBLayer_t* OpenParsedLayer();
  void SelectRecordRanges(GDBLayer_t* layer, const char* ranges);
  // Opens the named input file for the parser, closing the former one;
  // null when it cannot be opened.
  FILE* OpenInput(const char* path);

  ImportTxtTPParser* GetParser() const { return parser; }
  HelpTopicTable& GetHelpTopics() { return helpTopics; }
  ImportAsciiFileInOut* GetFilePage() const { return filePage; }
  ImportAsciiOutFormat* GetFormatPage() const { return formatPage; }
  ImportAsciiLayerInfo* GetLayerPage() const { return layerPage; }
  // The wizard open now, or null.
  static ImportAsciiTPWizard* Current();

 private:
  void SetPageTitle();
  void EnterPage();
  static void HelpCB(XOMEvent* event);

  HelpTopicTable helpTopics;
  ImportTxtTPParser* parser = nullptr;
  ImportAsciiFileInOut* filePage = nullptr;
  ImportAsciiOutFormat* formatPage = nullptr;
  ImportAsciiLayerInfo* layerPage = nullptr;
  FILE* input = nullptr;
  FILE* parsedFile = nullptr;
  std::string errorAtStart;
};

// The viewer's "ImportAsciiTablePoint" command opens the wizard through its
// panel slot.
ZYQ_API void InstallImportAsciiTPWizard();
