// The developers' windows: the clipboard viewer, the undo viewer and the
// event sniffer, opened by the application's debug commands.
#pragma once

#include "platform/export/zyqapi.h"

#include <memory>
#include <string>

#include "base/xom/events.h"

class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXParent;
class WUXButton;
class WUXTextBlock;
class WUXTextField;
class WUXWindow;
class TYRNUndoManager;

// Shows the text form of the base library clipboard's contents.
class ZYQ_API CLPBDViewer : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "CLPBDViewer"; }
  ~CLPBDViewer() override;

  // With a null parent, or when the viewer exists, the existing one (null
  // when none); otherwise a new one with its window under the parent.
  static CLPBDViewer* GetClipboardViewer(WUXParent* parent);

  void BuildGUI(WUXParent* parent);
  void Update();
  // Builds the window under the toolkit's display when it is gone,
  // updates it and pops it up.
  void Popup();

  WUXWindow* GetWindow() const { return window; }
  WUXTextBlock* GetTextBlock() const { return textBlock; }

 private:
  CLPBDViewer();
  void PlaceElements();
  static void CloseCB(XOMEvent* event);
  static void CloseRequestCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXTextBlock* textBlock = nullptr;
};

// The steps of the undo manager, its memory use and quota.
class ZYQ_API UndoViewer : public XOMEvObject {
 public:
  explicit UndoViewer(WUXParent* parent);
  ~UndoViewer() override;
  const char* GetClassName() const override { return "UndoViewer"; }

  void Refresh();
  WUXWindow* GetWindow() const { return window; }

 private:
  static void EventCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void QuotaCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXList* undoList = nullptr;
  WUXList* redoList = nullptr;
  WUXList* objectList = nullptr;
  WUXLabel* memAmount = nullptr;
  WUXTextField* memQuota = nullptr;
  WUXButton* undoButton = nullptr;
  WUXButton* redoButton = nullptr;
  TYRNUndoManager* manager = nullptr;
  int stepCounter = 0;
};

// Pops the undo viewer up, making it under the toolkit's display first.
ZYQ_API void OpenUndoViewer();
// The viewer, or null before the first open.
ZYQ_API UndoViewer* GetUndoViewer();

// Keeps a filtered history of the events sent in the process and shows
// the details of a chosen one.
class ZYQ_API Sniffer : public XOMEvObject {
 public:
  Sniffer();
  ~Sniffer() override;
  const char* GetClassName() const override { return "Sniffer"; }

  // The sniffer that records, or null.
  static Sniffer* GetActive();

  void Refresh();
  void ClearHistory();
  int GetRecordCount() const { return count; }
  int GetSelectedIndex() const { return selected; }
  // The record's text, newest first; null out of range.
  const char* GetRecordText(int index) const;
  WUXWindow* GetWindow() const { return window; }

 private:
  struct Record;
  enum Menu { kEventMenu, kObjectMenu, kRequestorMenu, kMenus };

  static void Hook(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void HistoryCB(XOMEvent* event);
  static void ClearCB(XOMEvent* event);
  static void AddEntryCB(XOMEvent* event);
  void Keep(XOMEvent* event);
  void ChooseMenuEntry(int menu);
  void OpenAddWindow(int menu);

  WUXWindow* window = nullptr;
  WUXOptionMenu* menus[kMenus] = {nullptr, nullptr, nullptr};
  WUXOptionMenu* priorityMenu = nullptr;
  WUXTextField* includeField = nullptr;
  WUXTextField* excludeField = nullptr;
  WUXList* historyList = nullptr;
  WUXLabel* detailLabels[3] = {nullptr, nullptr, nullptr};
  Record* history = nullptr;
  int count = 0;
  int selected = -1;
  std::string patterns[kMenus] = {"*", "*", "*"};
  // The entries of each pattern menu, as its token string.
  std::string menuEntries[kMenus];
  WUXWindow* addWindow = nullptr;
  int addMenu = -1;
};

// Makes a sniffer and makes it the active one.
ZYQ_API Sniffer* LaunchSniffer();

// Puts the three windows behind the debug commands.
ZYQ_API void TKVInstallDebugWindows();
