// The detailed editor of one style of a style table: its parts, each
// part's priority and drawing primitive, and every parameter of the
// primitive in a table of names and values.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class RSTAbstract;
class WUXOptionMenu;
class WUXTextField;
class YXTButconBar;
class YXTButconDefn;
class YXTTable;
struct ARTPart_t;
struct ARTStyle_t;

class ZYQ_API RSTEditor : public WUXArea {
 public:
  // A code of -1 is the table's first style; mode 1 serves the
  // representation editor with the table type given; the family filter is
  // 0 none, 1 point, 2 line, 3 polygon, 4 text, 5 raster.
  RSTEditor(WUXParent* parent, const char* name, RSTAbstract* table, int repCode, int part, int mode, int tableType,
            int filter);
  ~RSTEditor() override;
  const char* GetClassName() const override { return "RSTEditor"; }

  // ---- the style view ----
  void SetTable(RSTAbstract* table);
  void SetStyle(int repCode, int part, RSTAbstract* table);
  void SetPart(int part);
  int GetStyleId() const { return repCode; }
  int GetPart() const { return part; }
  ARTStyle_t* GetStyle() const;

  void FillListPart();
  void FillListPrimitive();
  void FillListParameters();
  void Refresh();

  // ---- what the controls do ----
  void PriorityEntered(const char* text);
  // The value typed into the parameter table's row.
  void ParameterEntered(int row, const char* text);
  void PrimitiveChosen(int primitiveId);
  void PartChosen(int index);
  void AddPart();
  void RemovePart();
  void CutPart();
  void CopyPart();
  void PastePart();

  // ---- what a person sees ----
  WUXOptionMenu* GetPartMenu() const { return partMenu; }
  WUXOptionMenu* GetPrimitiveMenu() const { return primitiveMenu; }
  WUXTextField* GetPriorityField() const { return priorityField; }
  YXTTable* GetParameterTable() const { return parameters; }
  YXTButconDefn* GetButton(int index) const { return index >= 0 && index < 5 ? buttons[index] : nullptr; }
  // The parameter table's row of the parameter named so, or -1.
  int RowOf(const char* parameterName) const;
  // The value column's text of the parameter named so, or "".
  std::string GetValueText(const char* parameterName) const;
  // The primitive ids the primitive menu lists, in order.
  const std::vector<int>& GetListedPrimitives() const { return primitives; }

 private:
  ARTPart_t* CurrentPart() const;
  // The current style with the change applied to a copy put in its place.
  template <class Change>
  bool Modify(Change change);
  void Announce();
  void PartsChanged(int added);
  static void ButtonCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void TableDestroyedCB(XOMEvent* event);

  RSTAbstract* table = nullptr;
  int repCode = -1;
  int part = 0;
  int mode = 0;
  int tableType = 0;
  int filter = 0;
  std::vector<int> primitives;
  std::vector<int> rowParameters;
  WUXOptionMenu* partMenu = nullptr;
  WUXOptionMenu* primitiveMenu = nullptr;
  WUXTextField* priorityField = nullptr;
  YXTTable* parameters = nullptr;
  YXTButconBar* toolBar = nullptr;
  YXTButconDefn* buttons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int filling = 0;
};
