// Query by example on one vector layer: the user builds statements
// (attribute, operator, value) joined by AND or OR, OK runs them as one
// query and replaces the layer's selection with its answer, and a list of
// statements can be kept as a named equation in the layer's metadata.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXButton;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;
struct GDBLayer_t;

class ZYQ_API QBESelect : public XOMEvObject {
 public:
  QBESelect(WUXParent* parent, GDBLayer_t* layer, int saveAllowed, int searchInSelection);
  ~QBESelect() override;
  const char* GetClassName() const override { return "QBESelect"; }

  // ---- equations ----
  int FindEquationIndex(const char* name);
  // Loads the equation the equation menu shows.
  void LoadEquation();
  int DeleteEquation(const char* name, int alsoName);
  void _SaveEquation();
  int ValidateNewEquationName(const char* text);
  int ConfirmReplace(const char* name);
  // Saves under the name; none (Save As) or "New" asks for one.
  void Save(const char* name);

  // ---- statements; each edit answers 1 when the list changed ----
  int AddStatement();
  int InsertStatement(int row);
  int ChangeStatement(int row);
  int RemoveStatement(int row);
  int RefreshStatementList(int selectRow, int newConnective);
  // 0 AND, 1 OR, -1 after a reported error.
  int ParseStatement(const char* text);
  // The row the builder text makes; empty when its field is unknown.
  std::string BuildStatementFromText();
  // Empty when there are no statements.
  std::string BuildEquationText(int forQuery);
  int StatementExists(const char* text);
  int FieldIndexOfRow(int row) const;
  int SelectedFieldIndex();
  int FindAttribute(const char* pattern);
  static int NeedsQuotes(const char* name);
  // 1 when the dialog may close.
  int PerformQuery();

  // ---- the dialog ----
  void FillEquationMenu(int resetToNew);
  void FillAttributeList();
  void FillValueList(int attributes);
  // The distinct values of a field as the value list shows them, sorted;
  // none for fields of no type or counted lists.
  static std::vector<std::string> CollectFieldValues(GDBLayer_t* layer, int field);
  void UpdateStatementText();
  void LoadStatementIntoBuilder(int row);
  void PromptEquationName();
  void UpdateButtons();
  void ResizeElements();

  WUXWindow* GetWindow() const { return window; }
  const std::vector<std::string>& GetStatements() const { return statements; }
  int GetPendingConnective() const { return pendingConnective; }
  const std::string& GetEquationNames() const { return equationNames; }
  WUXTextField* GetBuilder() const { return builderText; }
  WUXTextField* GetPromptField() const { return promptField; }
  WUXList* GetAttributeList() const { return attributeList; }
  WUXList* GetValueList() const { return valueList; }
  WUXOptionMenu* GetOperatorMenu() const { return operatorMenu; }
  WUXOptionMenu* GetEquationMenu() const { return equationMenu; }
  WUXRadioManager* GetValueRadio() const { return valueRadio; }

  static void EventCB(XOMEvent* event);

 private:
  void BuildQBEDialog();
  void Warn(const char* message);
  int Ask(int kind, const char* title, const char* text, const char* buttons);
  FILE* File() const;
  int Segment() const;
  const char* Entry(const char* format, int n);
  void SetEntry(const char* format, int n, const char* value);
  // The row text of field, operator and right-hand side by the field's
  // type and whether the right-hand side names an attribute.
  std::string FormatRow(const std::string& field, const std::string& op, const std::string& rhs, int attribute);
  void ResetStatements();
  void ShowStatements(int selectRow);
  void SetOperatorItems(int field);
  int ValuesShown();
  void Accept();
  void Close();
  static void PromptCB(XOMEvent* event);

  WUXParent* parent = nullptr;
  WUXWindow* window = nullptr;
  std::string fileName;
  GDBLayer_t* layer = nullptr;
  std::string currentEquation;
  std::string newEquation;
  int hasNewEquation = 0;
  std::string equationNames;
  std::vector<std::string> attributeRows;
  // Filled on first use, one per field.
  std::vector<std::vector<std::string>> valueCache;
  std::vector<int> valueCached;
  std::vector<int> skippedFields;
  std::vector<std::string> statements;
  int pendingConnective = -1;
  int searchInSelection = 0;
  int saveAllowed = 0;
  int width = 0, height = 0, minWidth = 0, minHeight = 0;

  WUXOptionMenu* equationMenu = nullptr;
  WUXList* attributeList = nullptr;
  WUXOptionMenu* operatorMenu = nullptr;
  WUXRadioManager* valueRadio = nullptr;
  WUXList* valueList = nullptr;
  WUXRadioManager* connectiveRadio = nullptr;
  WUXTextField* builderText = nullptr;
  WUXList* statementList = nullptr;
  WUXButton* okButton = nullptr;
  WUXButton* saveButton = nullptr;
  WUXButton* saveAsButton = nullptr;
  WUXWindow* prompt = nullptr;
  WUXTextField* promptField = nullptr;
};
