// Two small dialogs of the viewer window: the tool-bar panel, where the
// user renames the window's tool bars and shows or hides them, saved to
// the user's tool-bar file; and the erase settings, the fill flag and the
// line width in pixels of raster erasing. Each exists once at a time.
#pragma once

#include <vector>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TBToolbar;
class TBToolbarConfig;
class TYRNObject;
class TYRNViewWindow;
class WUXCheckBox;
class WUXTextField;
class XOMEvent;
class YXTTable;

class ZYQ_API TBCustomizePanel : public Panel {
 public:
  TBCustomizePanel(WUXParent* parent, TYRNViewWindow* window, TBToolbarConfig* config);
  ~TBCustomizePanel() override;
  const char* GetClassName() const override { return "TBCustomizePanel"; }

  // The names typed in column 0 and the ticks of column 1 go to the tool
  // bars; when anything changed the configuration is written to
  // "$USERHOME/toolbars.prf" (a failed write warns and keeps the edits).
  void Apply() override;
  void Ok() override;
  // One row per tool bar of every station: its name, editable unless it is
  // a system tool bar, and a tick while it is visible.
  void Fill();
  // Ticks or unticks the visibility cell of the row.
  void ToggleVisible(int row);
  YXTTable* GetTable() const { return table; }
  TBToolbarConfig* GetConfig() const { return config; }

  // The panel there is, or null.
  static TBCustomizePanel* Current();
  // The panel for the window (made when there is none and the window has
  // a tool-bar configuration), popped up; null without one.
  static TBCustomizePanel* Open(TYRNViewWindow* window);

 private:
  std::vector<TBToolbar*> Toolbars() const;
  static void PopupCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);

  TBToolbarConfig* config;
  TYRNViewWindow* window;
  YXTTable* table = nullptr;
};

class ZYQ_API EraseEditPanel : public WUXWindow {
 public:
  explicit EraseEditPanel(WUXParent* parent);
  ~EraseEditPanel() override;
  const char* GetClassName() const override { return "EraseEditPanel"; }

  // Stores the fill flag and the width in the project's erase settings and
  // pops down; a width of 0 or less warns and keeps the panel up.
  void Ok();
  void Cancel();
  int GetLineWidth() const { return lineWidth; }
  WUXTextField* GetWidthField() const { return widthField; }
  WUXCheckBox* GetFillBox() const { return fillBox; }

  static EraseEditPanel* Current();
  // The panel there is, or a new one under the current project's viewer
  // window, popped up; null without a project, window or element.
  static EraseEditPanel* Open();

 private:
  void Watch(TYRNObject* project);
  static void WidthCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);

  int lineWidth = 1;
  WUXCheckBox* fillBox = nullptr;
  WUXTextField* widthField = nullptr;
  TYRNObject* watched = nullptr;
};

// The whole pixels typed in a line-width field into *width, the field
// showing them when a fraction was dropped; 0 when the field has no text.
ZYQ_API int WholePixelWidth(WUXTextField* field, int* width);

// Binds "CustomizationPanel" (the tool-bar panel at debug level 0),
// "EraseEditing" and "RasterEditing", and lets a pixel value out of range
// be corrected in the raster editing panel.
ZYQ_API void RegisterToolbarPanelCommands();
