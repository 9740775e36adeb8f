// The dialog in which the user manages button groups and fills tool-button
// bars from them: the groups (the application's, a separator line, the
// user's), the chosen group's buttons in a sample bar, and Remove, Create
// From, Apply To and Copy Into the chosen bar. There is at most one.
#pragma once

#include "base/xom/events.h"
#include "wux/wuxapi.h"

class WUXArea;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTButconBar;

class WUX_API YXTButconConfig : public XOMEvObject {
 public:
  ~YXTButconConfig() override;
  YXTButconConfig(const YXTButconConfig&) = delete;
  YXTButconConfig& operator=(const YXTButconConfig&) = delete;
  const char* GetClassName() const override { return "YXTButconConfig"; }

  // Makes the dialog when there is none, fills both lists, chooses the
  // bar (when given) and pops the window up.
  static YXTButconConfig* Launch(YXTButconBar* bar);
  // A callback whose user data is a bar name.
  static void LaunchCB(XOMEvent* event);
  static void UpdateConfig();
  static int IsConfigUp();
  static YXTButconConfig* GetConfig();

  WUXWindow* GetWindow() const { return window; }
  WUXList* GetGroupsList() const { return groupsList; }
  WUXList* GetBarsList() const { return barsList; }
  YXTButconBar* GetSampleBar() const { return sampleBar; }
  WUXButton* GetRemoveButton() const { return removeButton; }
  WUXWindow* GetInputWindow() const { return inputWindow; }
  WUXTextField* GetInputField() const { return inputField; }

 private:
  YXTButconConfig();
  void FillGroupsList();
  void FillButconBarsList();
  const char* ChosenGroup() const;
  YXTButconBar* ChosenBar() const;

  static void GroupSelectCB(XOMEvent* event);
  static void RemoveGroupCB(XOMEvent* event);
  static void CreateGroupCB(XOMEvent* event);
  static void ApplyGroupCB(XOMEvent* event);
  static void CopyGroupCB(XOMEvent* event);
  static void SampleBCBChangeCB(XOMEvent* event);
  static void WindowGeometryCB(XOMEvent* event);
  static void ButconBarGeometryCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXList* groupsList = nullptr;
  WUXList* barsList = nullptr;
  WUXArea* buttonsArea = nullptr;
  YXTButconBar* sampleBar = nullptr;
  WUXButton* removeButton = nullptr;
  WUXArea* bottomArea = nullptr;
  WUXLabel* infoLabel = nullptr;
  WUXWindow* inputWindow = nullptr;
  WUXTextField* inputField = nullptr;
  int lastGroupIndex = -1;
  int widthSlack = 0, heightSlack = 0, areaSlack = 0;
};
