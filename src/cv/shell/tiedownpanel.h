// The window that registers a digitizing tablet to the map: tie points
// taken from the tablet and typed or picked from the viewer cursor, the
// fit's residuals and errors, and the result stored in the active area's
// tablet digitizer on OK.
#pragma once

#include <vector>

#include "cv/shell/tabletdigitizer.h"
#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TYRNGeoref;
class TYRNMapArea;
class TYRNTieDown;
class WUXLabel;
class WUXOptionMenu;
class XOMEvent;
class YXTGeoEdit;
class YXTTable;

class ZYQ_API DIGTieDownPanel : public WUXWindow, public TYRNPacketListener {
 public:
  // The table's columns.
  enum { kTabletX, kTabletY, kTieX, kTieY, kErrorX, kErrorY, kColumns };

  // The one panel, made on first use over the current project's viewer
  // window; null without one.
  static DIGTieDownPanel* Instance();
  static int IsShown();
  // The viewer's "RegisterTablet": the panel, popped up.
  static void Open();
  ~DIGTieDownPanel() override;
  const char* GetClassName() const override { return "DIGTieDownPanel"; }

  // The tablet's packets while the panel exists: releases and points
  // fill the tablet cells of the target row.
  void ProcessPacket(const DIGPacket& packet) override;

  // Takes the georeferencing and the set of the area's tablet digitizer.
  void LoadFromArea();
  // The panel owns what it is given; null does nothing.
  void SetTieDownGeoref(TYRNGeoref* georef);
  void SetTieDownSet(TYRNTieDown* set);
  void UpdateRow(int row);
  void RefreshErrors();
  void ProjectionChanged();
  // The viewer cursor's position into the target row's tie cells.
  void CaptureCursor();
  void SaveToArea();
  void UpdateTablet();

  // The buttons' work.
  void AddRow();
  void RemoveRow();
  void ClearAll();
  // 1 when the file was read and installed, else 0 (and a warning).
  int Import(const char* path);
  // 1 when the file was written, else 0 (and a warning); a file already
  // there is replaced only once the new one is complete.
  int Export(const char* path) const;
  // 0 geocoded, 1 geographic.
  void SetCoordinateType(int geographic);

  TYRNGeoref* GetTieDownGeoref() const { return tieDownGeoref; }
  TYRNTieDown* GetTieDownSet() const { return tieDown; }
  YXTTable* GetTable() const { return table; }
  int GetRowCount() const;
  // The cell's text, "" when it has none.
  const char* GetCellText(int column, int row) const;
  void SetCellText(int column, int row, const char* text);

 private:
  explicit DIGTieDownPanel(WUXParent* parent);
  int TargetRow() const;
  void FocusRow(int row);
  int IsGeographic() const;
  int ReadTieCoordinates(int row, double* x, double* y) const;
  void WriteTieCoordinates(int row, double x, double y);
  void RemoveRowPoint(int row);
  void SetRowCount(int rows);
  void EmptyRow(int row);
  int PointNumber(int row) const;
  void Fit();
  void Follow(TYRNMapArea* area);
  static void ButtonCB(XOMEvent* event);
  static void CellChangedCB(XOMEvent* event);
  static void FocusCB(XOMEvent* event);
  static void RowSelectedCB(XOMEvent* event);
  static void OptionsClosedCB(XOMEvent* event);
  static void ProjectionChangedCB(XOMEvent* event);
  static void CoordinateTypeCB(XOMEvent* event);
  static void KeyCB(XOMEvent* event);
  static void ActiveObjectCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void RealizeCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void ImportChosenCB(const char* path, XOMEvObject* panel);
  static void ExportChosenCB(const char* path, XOMEvObject* panel);

  TYRNMapArea* area = nullptr;
  TYRNGeoref* oldGeoref = nullptr;
  TYRNGeoref* tieDownGeoref = nullptr;
  TYRNTieDown* tieDown = nullptr;
  std::vector<int> rowFlags;
  int tabletWasOpen = 0;
  int coordinateType = 0;
  TYRNPacketListener* formerReceiver = nullptr;
  TYRNObject* project = nullptr;
  TYRNObject* viewer = nullptr;
  XOMEvObject* keySource = nullptr;
  WUXLabel* tabletLabel = nullptr;
  WUXElement* registration = nullptr;
  YXTGeoEdit* geoEdit = nullptr;
  WUXOptionMenu* bounds = nullptr;
  YXTTable* table = nullptr;
  WUXLabel* errorLabel = nullptr;
};
