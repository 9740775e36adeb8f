// Panels: the objects behind most dialogs of the application. Each owns
// one toolkit window and reacts to OK, Apply, Cancel and Help the same
// way; owners learn of acceptance through PANApplyEvent and of closing
// through PANTerminateEvent, both sent from the panel.
#pragma once

#include <string>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnobject.h"
#include "cv/app/appevents.h"
#include "platform/export/zyqapi.h"
#include "wux/events.h"

class WUXElement;
class WUXParent;
class WUXResList;
class WUXWindow;
class YXTTabControl;

// The toolkit's file selector and list, installed by the widget layer once
// it has them; until then no selector or list is made. The selector is an
// element whose text is the chosen name; it sends Select (213), Popdown
// (210) and CloseRequest (215).
struct PANWidgetFactories {
  WUXElement* (*fileSelector)(WUXParent* parent, const char* name, const WUXResList& resources);
  // 1 when the user chose the selector's "other" entry.
  int (*usedOther)(WUXElement* selector);
  void (*popupSelector)(WUXElement* selector, int modal);
  WUXElement* (*list)(WUXParent* parent, const char* name, const WUXResList& resources);
  // Replaces the list's items by the given ones (the list copies them).
  void (*setList)(WUXElement* list, const StringList items);
};
// Installs the factories (null: none); answers the ones installed before.
ZYQ_API const PANWidgetFactories* PANSetWidgetFactories(const PANWidgetFactories* factories);
const PANWidgetFactories* PANGetWidgetFactories();

class ZYQ_API Panel : public TYRNObject {
 public:
  Panel(WUXParent* parentElement, int modal);
  ~Panel() override;
  const char* GetClassName() const override { return "Panel"; }

  virtual WUXWindow* GetWindow() const { return pWindow; }
  virtual void Apply() = 0;
  virtual void Cancel();
  // Applies; then closes unless the apply asked to stay open this once.
  virtual void Ok();
  virtual void Popup();
  virtual void Popdown();

  int GetCloseOnOk() const { return bCloseOnOk; }
  void SetCloseOnOk(int flag) { bCloseOnOk = flag; }
  WUXParent* GetParentElement() const { return pParentElement; }

 protected:
  // Stops listening to the window and forgets it, without destroying it.
  void ForgetWindow();
  static void CloseRequestCB(XOMEvent* event);

  WUXWindow* pWindow = nullptr;
  WUXParent* pParentElement;
  int bModal;
  int bCloseOnOk = 1;
};

// Check flags of SelectFilePanel.
enum {
  PANFileMustBeNew = 1,
  PANFileMustExist = 2,
  PANFileAskOverwrite = 8,
};

class ZYQ_API SelectFilePanel : public Panel {
 public:
  SelectFilePanel(WUXParent* parent, const char* title, const char* helpTopic, const char* mask, const char* selection,
                  const char* defaultExtension, int checkFlags, int keepAsTyped, int option);
  ~SelectFilePanel() override;
  const char* GetClassName() const override { return "SelectFilePanel"; }

  // Checks the selector's name and sends PANApplyEvent; the accepted path
  // (or null) is then in GetChosenFile.
  void Apply() override;
  void Cancel() override;
  void Popup() override;
  void Popdown() override;

  const char* GetChosenFile() const { return pszChosenFile; }
  WUXElement* GetSelector() const { return pSelector; }

 private:
  // The path the user meant, or empty when the selector has no text.
  std::string TypedPath() const;
  // 1 when the path may be taken, after telling the user why not.
  int CheckPath(const char* path) const;
  void StopListening();
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);

  WUXElement* pSelector = nullptr;
  char* pszChosenFile = nullptr;
  char* pszDefaultExtension = nullptr;
  int nCheckFlags;
  int bKeepAsTyped;
  char* helpTopic = nullptr;
};

// Help topics of a properties panel's tabs: (page name, tab label, topic).
class ZYQ_API HelpTopicTable {
 public:
  HelpTopicTable() = default;
  ~HelpTopicTable();
  HelpTopicTable(const HelpTopicTable&) = delete;
  HelpTopicTable& operator=(const HelpTopicTable&) = delete;

  // Appends a row (a null page name is "Generic"); answers the row count.
  int Add(const char* pageName, const char* tabLabel, const char* topic);
  // The topic of the first row matching both names in any case, or the
  // diagnostic that names what was looked for.
  std::string Lookup(const char* pageName, const char* tabLabel) const;
  // The topic of the first matching row, or null.
  const char* Find(const char* pageName, const char* tabLabel) const;
  int GetCount() const { return count; }
  int GetCapacity() const { return capacity; }

 private:
  struct Row {
    char* pageName;
    const char* tabLabel;  // catalogue text, not owned
    char* topic;
  };
  Row* rows = nullptr;
  int count = 0;
  int capacity = 0;
};

class ZYQ_API PropertiesPanel : public Panel {
 public:
  enum { kHelpTopicSize = 256 };
  PropertiesPanel(WUXParent* parent, const char* title, int modal, const char* helpTopic, int withApply,
                  TYRNObject* watched = nullptr);
  ~PropertiesPanel() override;
  const char* GetClassName() const override { return "PropertiesPanel"; }
  void DestroyRespond() override;

  // Sends PANApplyEvent; subclasses do their work first.
  void Apply() override;
  // Builds the pages once, refreshes them, then pops up.
  void Popup() override;

  virtual void Update(XOMEvent* event) = 0;
  virtual void BuildPages() = 0;
  virtual void OnPopup() {}

  void SetWindow(WUXWindow* window);
  void SetWatched(TYRNObject* object);
  TYRNObject* GetWatched() const { return pWatched; }
  YXTTabControl* GetTabs() const { return pTabs; }
  WUXElement* GetHelpButton() const { return pHelpButton; }
  int IsBuilt() const { return bBuilt; }

  void SetHelpTopic(const char* text);
  const char* GetHelpTopic() const { return szHelpTopic; }
  void SetHelpCallback(XOMEventCallback function, XOMEvObject* data, void* userData);
  int AddHelpTopic(const char* pageName, const char* tabLabelKey, const char* topic);
  void ShowHelpForTab(const char* pageName, const char* tabLabel);
  const HelpTopicTable* GetHelpTopics() const { return pHelpTopics; }
  void SelectTab(const char* tabName);

 private:
  void Unwatch();
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void ApplyCB(XOMEvent* event);
  static void WindowPopupCB(XOMEvent* event);
  static void WindowDestroyCB(XOMEvent* event);
  static void WindowPopdownCB(XOMEvent* event);
  static void WatchedEventCB(XOMEvent* event);
  static void WatchedDestroyCB(XOMEvent* event);

  TYRNObject* pWatched = nullptr;
  YXTTabControl* pTabs = nullptr;
  WUXElement* pHelpButton = nullptr;
  char szHelpTopic[kHelpTopicSize] = "Property Panel Help";
  HelpTopicTable* pHelpTopics = nullptr;
  int bBuilt = 0;
};

// The older property window with its own buttons, shown under the current
// project's main viewer window.
class ZYQ_API TYRNPropertiesPanel : public TYRNObject {
 public:
  TYRNPropertiesPanel(const char* title, const char* helpTopic);
  ~TYRNPropertiesPanel() override;
  const char* GetClassName() const override { return "TYRNPropertiesPanel"; }

  virtual void Apply() {}
  virtual void Revert() {}

  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetHelpButton() const { return helpButton; }

 private:
  void ForgetWindow();
  // Detaches the panel from its parent and destroys it.
  void Close();
  static void WindowGoneCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void ApplyCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXElement* helpButton = nullptr;
  char* helpTopic = nullptr;
};
