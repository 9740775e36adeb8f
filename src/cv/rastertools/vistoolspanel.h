// The visualisation tools of a viewer: Flicker, Swipe, Blend, Loop and
// Cycle over copies of the viewer's map. The copies are made once per
// mode, detached from the project, and destroyed when the tools close;
// the user's map is never changed, except by Cycle's Apply and Close.
#pragma once

#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TYRNCycleFrames;
class TYRNDisplayFrame;
class TYRNLoopFrames;
class TYRNMap;
class TYRNMapArea;
class TYRNMergeFrames;
class TYRNObject;
class TYRNSwipeFrames;
class TYRNWUXView;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXFrameLabel;
class WUXLabel;
class WUXParent;
class WUXRadioButton;
class WUXTextField;
class WUXWindow;
class XOMArray;
class YXTTabControl;

class ZYQ_API TYRNVisToolsPanel : public XOMEvObject {
 public:
  enum Mode { kFlicker = 0, kSwipe = 1, kBlend = 2, kLoop = 3, kCycle = 4, kModes = 5 };

  TYRNVisToolsPanel(WUXParent* parent, TYRNWUXView* view);
  ~TYRNVisToolsPanel() override;
  const char* GetClassName() const override { return "TYRNVisToolsPanel"; }

  void SwitchMode();
  // How many tabs are sensitive; 0 without a project or its rules.
  int UpdateTabSensitivity();
  void UpdateWavelengthChoice();
  void ToggleSwipeOrientation();
  void ShowHelp();
  // The mode's copies, built and handed to its frame the first time.
  XOMArray* GetModeMaps(int mode);
  void ShowFrame(TYRNDisplayFrame* frame);
  void ApplyCycle();
  void CheckActiveObject();
  void Close(int now);

  TYRNMapArea* GetActiveArea();
  TYRNObject* GetActiveLayer() const;
  // The mode of the selected tab, -1 when none is recognised.
  int SelectedMode() const;
  TYRNDisplayFrame* GetFrame(int mode) const;
  TYRNDisplayFrame* GetCurrentFrame() const { return current; }
  WUXWindow* GetWindow() const { return window; }
  YXTTabControl* GetTabs() const { return tabs; }
  // The tools now open, oldest first.
  static const std::vector<TYRNVisToolsPanel*>& OpenPanels();

 private:
  void Hook();
  void Unhook();
  void BuildModeMaps(int count, XOMArray* list, int mode);
  void KeepActiveArea(XOMArray* list, int mode);
  void ArrangeLayers(XOMArray* list, int mode);
  void PrepareCycle(XOMArray* list);
  void AttachModeMaps(int mode);
  void EmptyCopies();
  void BuildWindow(WUXParent* parent);
  void BuildFlickerTab();
  void BuildSwipeTab();
  void BuildBlendTab();
  struct StepRow {
    WUXElement* speed = nullptr;
    WUXElement* control = nullptr;
    WUXFrameLabel* label = nullptr;
  };
  StepRow StepControls(WUXArea* tab, TYRNDisplayFrame* frame, const char* stopHint, const char* startHint,
                       const char* stepHint);
  WUXArea* TwoChoices(WUXArea* tab, const char* firstName, const char* firstText, const char* secondName,
                      const char* secondText, int selected, int tag);
  void BuildSlideControls(WUXArea* tab, TYRNDisplayFrame* frame, WUXElement* above, const char* stopHint,
                          const char* startHint, int step);
  void BuildLoopTab();
  void BuildCycleTab();
  void SendRangeChanged();
  void ReadRanges();
  void ForgetFrames();

  static void CloseNowCB(XOMEvent* event);
  static void ViewGoneCB(XOMEvent* event);
  static void ActiveObjectCB(XOMEvent* event);
  static void TabCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void CycleCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  YXTTabControl* tabs = nullptr;
  TYRNDisplayFrame* current = nullptr;
  TYRNLoopFrames* loopFrame = nullptr;
  TYRNLoopFrames* flickerFrame = nullptr;
  TYRNCycleFrames* cycleFrame = nullptr;
  TYRNMergeFrames* blendFrame = nullptr;
  TYRNSwipeFrames* swipeFrame = nullptr;
  TYRNWUXView* view = nullptr;
  TYRNObject* viewWindow = nullptr;
  XOMArray* copies[kModes] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  XOMArray* setAside = nullptr;
  TYRNMapArea* activeArea = nullptr;
  TYRNMap* map = nullptr;
  WUXElement* cycleContent = nullptr;
  WUXLabel* descriptions[3] = {nullptr, nullptr, nullptr};
  WUXLabel* fileLabels[3] = {nullptr, nullptr, nullptr};
  WUXRadioButton* waveChoice = nullptr;
  WUXButton* applyButton = nullptr;
  WUXCheckBox* allFiles = nullptr;
  WUXTextField* rangeField = nullptr;
  int closing = 0;
};

// Opens new tools on the view (a TYRNWUXView); what the viewer's
// "VisTools" command calls.
ZYQ_API void TYRNOpenVisualizationTools(TYRNObject* view, WUXParent* parent);
