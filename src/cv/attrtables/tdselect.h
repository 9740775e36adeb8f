// The table definition dialog of a vector layer's attribute table: the
// layer's fields in a table, the properties of the highlighted ones in a
// panel, new fields, fields marked for deletion, shown and hidden fields,
// area, perimeter and length fields, and the commit that writes them all
// into the layer. At most one dialog is open per layer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;
class WUXArea;
class WUXButton;
class WUXDisplay;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
class WUXWindow;
class YXTComboBox;
class YXTTable;
struct GDBLayer_t;

class ZYQ_API TDSelect : public XOMEvObject {
 public:
  using Text = std::optional<std::string>;
  struct Record {
    std::string name;
    std::string description;
    int type = 0;
    int size = 0;
    int decimals = 0;
    Text defaultValue;
    Text noData;
    int readOnly = 0;
    int justification = 1;
    Text scientific;
    Text angular;
    Text factor;
    Text conversion;
    int system = 0;
    Text geometry;
    int isNew = 0;
    int deleted = 0;
    int hidden = 0;
    int modified = 0;
  };

  // owner: the window whose attribute table opened the dialog (it may be
  // a spreadsheet window); name "TableDefinition" or "AddNewCol".
  TDSelect(WUXWindow* owner, TYRNMapVectorLayer* layer, const char* name, int fieldToSelect, int rasterChannel);
  ~TDSelect() override;
  TDSelect(const TDSelect&) = delete;
  TDSelect& operator=(const TDSelect&) = delete;
  const char* GetClassName() const override { return "TDSelect"; }

  int IsEmpty() const { return records.empty() && !window; }
  // The open dialog of a data layer; none when there is none.
  static TDSelect* FindForLayer(const GDBLayer_t* layer);

  // Rows and records.
  int SelectFieldRow(int row);
  void ShowRecordProperties(int row, int withHighlighted);
  void UpdateSensitivity(const char* typeText, int row);
  void AddNewRow();
  void RemoveRows();
  void CreateRecord(const char* name, const char* description, int type, const char* geometry, const char* conversion,
                    int readOnly);
  std::string UniqueFieldName(const char* prefix, int forNewField);
  int NameExists(const char* name, int count, int* found = nullptr);
  int ValidateFieldName(const char* name);
  // A click (or key) on a cell of the table; column -1 is the Shown box,
  // column 2 the System box.
  void TableClick(int column, int row, int control);
  void NameChanged(int column, int row);

  // Storing and committing.
  void PropertyChanged(WUXElement* source);
  void ApplyPropertiesToRecord(int row, WUXElement* source);
  int StoreRow(int row);
  int StoreRowIfValid(int row);
  int ValidateRow(int row, int report);
  int IsEntryValid(WUXElement* element) const;
  int Commit();
  void WriteFieldProperties(int record, int field);

  // Geometry fields.
  static std::vector<std::string> GeometryKindsForLayer(int layerKind);
  Text GetFirstAvailableField();
  void ToggleGeometryField(int row);
  void CreateGeometryFields();
  void GeomTypeChanged();
  void UpdateGeomOMSensitivity();
  void PlaceGeomArea(int width);
  Text FindGeometryRecord(const char* kind) const;

  // Window layout.
  void PlaceAll();
  void Realized();
  void ScrollBarShown();

  // A conversion entry's English name and factor; entry 0 is None.
  static int ConversionCount();
  static const char* ConversionEnglishName(int entry);
  static double ConversionFactor(int entry);

  const std::vector<Record>& GetRecords() const { return records; }
  WUXWindow* GetWindow() const { return window; }
  YXTTable* GetTable() const { return table; }
  WUXElement* FindElement(const char* name) const;
  int GetCurrentRow() const { return currentRow; }
  // How many rows the table's height has room for.
  int GetVisibleRowCapacity() const;
  int GetLayerKind() const { return layerKind; }
  int IsGeometryChangePending() const { return geometryPending; }

 private:
  void Build(const char* title);
  void LoadRecords();
  void ShowRowCells(int row);
  void ApplyNewFieldDefaults(int row, const char* typeText);
  void ShowGeometry(const std::vector<int>& rows);
  void FillUnitsFor(const char* kindLabel);
  void SetTypeMenuForLayer();
  int Ask(int kind, const char* title, const std::string& text, const char* buttons);
  void Warn(const char* title, const std::string& text, const char* buttons);
  std::vector<int> TakingPart(int row);
  int RowHeight() const;
  void FitTableHeight();
  int FocusRow() const;
  void Close();
  void ForgetLayer();
  std::string CellText(int column, int row) const;
  void SetMenuText(WUXOptionMenu* menu, const char* text);
  void SetMixed(WUXOptionMenu* menu, const char* entries, int mixed);
  static void EventCB(XOMEvent* event);

  WUXWindow* owner = nullptr;
  WUXDisplay* display = nullptr;
  GDBLayer_t* gdb = nullptr;
  TYRNMapVectorLayer* mapLayer = nullptr;
  int layerKind = 0;
  int rasterChannel = -1;
  int format = 0;
  std::string fileName;
  int numberOfRows = 0;
  int shownRows = 5;
  int fieldsAtOpening = 0;
  int currentRow = -1;
  std::vector<Record> records;
  int editable = 0;
  int definitionsWritable = 0;
  int geometryPending = 0;
  int nameEdited = 0;
  int closing = 0;
  // The window's size once realised: it is not made smaller.
  int minimumWidth = 0, minimumHeight = 0;
  int enforcingMinimum = 0;
  int selectOnRealize = -1;
  std::vector<std::string> textDefaults, numberDefaults, currentDefaults;

  WUXWindow* window = nullptr;
  YXTTable* table = nullptr;
  WUXArea* tableArea = nullptr;
  WUXArea* addRemoveArea = nullptr;
  WUXArea* fieldArea = nullptr;
  WUXArea* geomArea = nullptr;
  WUXElement* addButton = nullptr;
  WUXElement* removeButton = nullptr;
  WUXOptionMenu* typeMenu = nullptr;
  YXTComboBox* defaultBox = nullptr;
  WUXTextField* noDataField = nullptr;
  WUXOptionMenu* readOnlyMenu = nullptr;
  WUXOptionMenu* justificationMenu = nullptr;
  WUXTextField* sizeField = nullptr;
  WUXTextField* decimalsField = nullptr;
  WUXOptionMenu* scientificMenu = nullptr;
  WUXOptionMenu* angularMenu = nullptr;
  WUXOptionMenu* conversionMenu = nullptr;
  WUXTextField* factorField = nullptr;
  WUXElement* factorLabel = nullptr;
  WUXOptionMenu* geomTypeMenu = nullptr;
  WUXOptionMenu* geomUnitsMenu = nullptr;
  WUXElement* geomTypeLabel = nullptr;
  WUXElement* geomUnitsLabel = nullptr;
  WUXElement* createButton = nullptr;
  std::vector<WUXElement*> labels;
};
