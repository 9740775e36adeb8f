// The display options window: the project's WYSIWYG mode with its custom details and the scaling of styles
// in zoomed area views, applied together; and the helpers that find a command's target and a panel's parent.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TYRNObject;
class TYRNProject;
class TYRNWysiwyg;
class WUXCheckBox;
class WUXRadioManager;
class XOMEvent;

class ZYQ_API WysiwygPanel : public WUXWindow {
 public:
  // The one panel, made on first use over the project's viewer window;
  // null without one.
  static WysiwygPanel* Instance();
  static int Exists();
  // The viewer's "WysiwygSetup": the panel, loaded and popped up.
  static void Open();
  ~WysiwygPanel() override;

  void Load();
  void Apply();
  int IsModified() const { return modified; }
  WUXRadioManager* GetModes() const { return modes; }

 private:
  explicit WysiwygPanel(WUXParent* parent);
  void SetCustomSensitive(int on);
  static void ButtonCB(XOMEvent* event);
  static void ChangedCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);

  TYRNWysiwyg* settings = nullptr;
  TYRNProject* followed = nullptr;
  WUXRadioManager* modes = nullptr;
  WUXCheckBox* widthFill = nullptr;
  WUXCheckBox* pattern = nullptr;
  WUXCheckBox* text = nullptr;
  WUXCheckBox* scale = nullptr;
  int modified = 0;
};

// The current project's active object under the link name, else the
// project itself; null without a project.
ZYQ_API TYRNObject* GetActiveObjectOrProject(const char* linkName);
// The toolkit window of the project's viewer window, else the active
// window.
ZYQ_API WUXWindow* GetPanelParentWindow();
// The action buttons "OkB", "CancelB", "ApplyB" and "HelpB" of a panel:
// each runs the callback on the window with its tag, in that order, as
// the user data.
ZYQ_API void AddOkCancelApplyHelp(WUXWindow* window, XOMEventCallback callback, const int tags[4]);
