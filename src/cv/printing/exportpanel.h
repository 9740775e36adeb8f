// The export panel: the modal window in which the user names the output
// file, picks its kind under "Export as type" and sets that kind's
// options; and the export manager inside it, which holds the formats,
// shows the chosen one's options and hands it the file name.
#pragma once

#include "platform/export/zyqapi.h"

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "wux/parent.h"

class TKVExportFormat;
class TYRNViewWindow;
class WUXOptionMenu;
class WUXTextField;
class WUXWindow;

class ZYQ_API TKVExportManager : public WUXArea {
 public:
  TKVExportManager(WUXParent* parent, const char* name);
  ~TKVExportManager() override;
  const char* GetClassName() const override { return "TKVExportManager"; }

  // Appends the format (the manager owns it) and lists it in the menu.
  void AddFormat(TKVExportFormat* format);
  // Shows the format chosen in the menu; nothing when it is the current.
  void SelectFormat();
  int Export(const char* fileName);
  const char* GetExtension();
  TKVExportFormat* GetCurrentFormat() const;
  WUXOptionMenu* GetMenu() const { return menu; }
  int FormatCount() const { return static_cast<int>(formats.size()); }

 private:
  WUXOptionMenu* menu = nullptr;
  std::vector<TKVExportFormat*> formats;
  int current = -1;
  // Its size as made, with the "Export as type" row only.
  int minWidth = 0, minHeight = 0;
};

// Adds the map formats of a viewer window to a manager, in menu order.
ZYQ_API void TKVAddMapFormats(TKVExportManager* manager, TYRNViewWindow* window);

class ZYQ_API TKVExportPanel : public XOMEvObject {
 public:
  // The formats come from the maker (none: no formats).
  TKVExportPanel(WUXParent* parent, const char* title, void (*addFormats)(TKVExportManager*, void*), void* data);
  ~TKVExportPanel() override;
  const char* GetClassName() const override { return "TKVExportPanel"; }

  WUXWindow* GetWindow() const { return window; }
  TKVExportManager* GetManager() const { return manager; }
  WUXTextField* GetFileField() const { return fileField; }
  // The OK button: the export when the name checks, and the window down.
  void Ok();
  // The file name completed with the working directory and the current
  // extension; empty after a dialog said why not.
  std::string CheckFileName(const char* name);
  // The "Browse..." button: a file selector on the working directory for
  // files of the current extension.
  void Browse();
  // The window fitted around the manager after its size changed.
  void FitWindow();

 private:
  static void ButtonCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void ChosenCB(const char* path, XOMEvObject* panel);
  static void GeometryCB(XOMEvent* event);
  WUXWindow* window = nullptr;
  WUXTextField* fileField = nullptr;
  TKVExportManager* manager = nullptr;
  // The window's size as made, and what it holds beside the manager.
  int minWidth = 0, extraHeight = 0;
};

// The viewer's "Print map to file": the panel with the map formats of the
// window, modal, until it is closed.
ZYQ_API TKVExportPanel* TKVOpenMapExportPanel(TYRNViewWindow* window, WUXParent* parent);
// The panel opened last, up or closed; none before the first.
ZYQ_API TKVExportPanel* TKVLatestExportPanel();
