// The layer manager: one window whose table shows every layer of the project's maps as a row and edits its
// display settings column by column, with the column pop-up and the window that chooses the columns.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "cv/panels/lmitems.h"
#include "platform/export/zyqapi.h"

class WUXDrawContext;
class WUXPopupItem;
class WUXWindow;
class XOMEvent;
class XOMRect;
class YXTTable;
struct YXTCell_t;

// The don't-display-again warning of the layer manager's Apply: key, description, message and question;
// answers 1 for yes. Without an entry the question dialog asks.
struct LayerManagerHooks {
  int (*askWarning)(const char* key, const char* description, const char* message, const char* question);
};
// Answers the table installed before; null empties it.
ZYQ_API const LayerManagerHooks* LayerManagerSetHooks(const LayerManagerHooks* hooks);

class ZYQ_API LayerManager : public TYRNObject {
 public:
  enum { kColumns = LM_COLUMNS, kMinimumRows = 5 };

  // The window, made on first use; null without a display.
  static LayerManager* Instance();
  static int Exists();
  // The viewer's command: the window, popped up.
  static void Open();

  ~LayerManager() override;
  const char* GetClassName() const override { return "LayerManager"; }
  void DestroyRespond() override;

  void UpdateColumnVisibility();
  void SetupRows();
  int RefreshItems();
  // 1 when the edits reached the model; 0 when the user kept the window
  // to finish a mandatory cell, or without items.
  int Apply();
  void Ok();
  void Cancel();
  void Popup();

  WUXWindow* GetWindow() const { return window; }
  YXTTable* GetTable() const { return table; }
  LMRootItem* GetRootItem();
  LayerManagerOptions* GetOptions() { return &options; }
  int GetRowCount() const { return rowCount; }
  WUXPopupItem* GetColumnPopup() const { return columnPopup; }
  WUXWindow* GetColumnWindow() const { return columnWindow; }
  // The pop-up of column choices at a place of the window.
  void OpenColumnPopup(int x, int y);
  void OpenColumnWindow();
  // The width a heading takes in the table's font.
  int TextWidth(const char* text, int* height) const;

 private:
  LayerManager();
  void Build();
  void WriteHeadings();
  void RootGone();
  static void ButtonCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void CellChangedCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void ReleaseCB(XOMEvent* event);
  static void RootGoneCB(XOMEvent* event);
  static void ColumnPopupCB(XOMEvent* event);
  static void ColumnWindowCB(XOMEvent* event);
  static void HighlightPainter(YXTTable* table, WUXDrawContext* context, int column, int row, const XOMRect* background,
                               YXTCell_t* cell, int highlighted);

  WUXWindow* window = nullptr;
  YXTTable* table = nullptr;
  LMRootItem* root = nullptr;
  int rowCount = 1;
  LayerManagerOptions options;
  WUXPopupItem* columnPopup = nullptr;
  WUXWindow* columnWindow = nullptr;
  int minimumWidth = 0, minimumHeight = 0;
};
