// Telling the user that a newer release is listed: the settings file
// update.cfg, the list update.dat that the fetcher program downloaded at an
// earlier start, the check itself and the "Update Available" window.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class WUXCheckBox;
class WUXDisplay;
class WUXParent;
class WUXWindow;

// Reads update.cfg and, when checking is on or the period is negative (a
// check the user asked for), update.dat; starts the fetcher when the period
// has passed since the last check; shows the window for a listed update.
// 1 when both files were found and opened, else 0. The application's
// UpdateCheck reaches it through its link.
ZYQ_API int TKVUpdateCheck(WUXDisplay* parent, const char* installName, const char* release, int reserved,
                           int periodSeconds);
// Rewrites update.cfg (when it exists) with the two switches and the time
// of now.
ZYQ_API void WriteUpdateConfig(int check, int notify);

// The "Update Available" window and the page address it may open; it
// destroys itself when its window goes down.
class ZYQ_API UpdatePanel : public TYRNObject {
 public:
  UpdatePanel(WUXParent* parent, int checkOn, const char* product, const char* description, const char* page);
  ~UpdatePanel() override;
  UpdatePanel(const UpdatePanel&) = delete;
  UpdatePanel& operator=(const UpdatePanel&) = delete;
  const char* GetClassName() const override { return "UpdatePanel"; }

  WUXWindow* GetWindow() const { return window; }
  const char* GetPage() const { return page; }
  // The panel shown now, or null.
  static UpdatePanel* Shown();

  void OnGetUpdate();
  void OnLater();
  void OnPopdown();

 private:
  static void ButtonCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXCheckBox* askAgain = nullptr;
  char* page = nullptr;
};

// Fills the application's link to the check (a link already filled stays).
ZYQ_API void TKVInstallUpdateCheck();
// 1 when a check the user asks for can read both files.
ZYQ_API int UpdateCheckHasFiles();
