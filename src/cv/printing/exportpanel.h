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

 private:
  static void ButtonCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  WUXWindow* window = nullptr;
  WUXTextField* fileField = nullptr;
  TKVExportManager* manager = nullptr;
};

// The viewer's "Print map to file": the panel with the map formats of the
// window, modal, until it is closed.
ZYQ_API TKVExportPanel* TKVOpenMapExportPanel(TYRNViewWindow* window, WUXParent* parent);
// The panel opened last, up or closed; none before the first.
ZYQ_API TKVExportPanel* TKVLatestExportPanel();
