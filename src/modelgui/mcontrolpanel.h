// A module's control panel: the window in which the user sets one
// module's parameters, chooses the inner module of a mega module, sets the
// resampling of its inputs, reads its log and, for a module run by itself,
// names its files and runs it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/xom/events.h"

class MBaseMCPParameter;
class MBaseTab;
class MMCPPort;
class MMegaTab;
class MModule;
class MParameter;
class MPort;
class ModelApp;
class TYRNProject;
class WUXArea;
class WUXDrawContext;
class WUXElement;
class WUXLabel;
class WUXPixmap;
class WUXRadioManager;
class WUXWindow;

class MModuleControlPanel : public XOMEvObject {
 public:
  // Builds the tab sets, no window yet.
  MModuleControlPanel(ModelApp* app, MModule* module);
  ~MModuleControlPanel() override;
  const char* GetClassName() const override { return "MModuleControlPanel"; }

  // Builds and shows the window, or raises it when it exists.
  void OpenWindow();
  void CloseWindow();
  void SetAcceptEnabled(int flag);
  void SetRunButtonsSensitive(int flag);
  // The tab object behind the selected tab of the shown tab set.
  MBaseTab* GetSelectedTabObject() const;
  MBaseMCPParameter* CreateParameterControl(MParameter* parameter);
  MMCPPort* CreateMCPPort(MPort* port, int index);

  // Accept stores the values and closes; Cancel closes and leaves the
  // module as it was when the window opened.
  void HandleAccept();
  void HandleCancel();
  // Runs the module by itself; 1 when it ran and its outputs were written.
  int HandleRun();
  void Resize(int width, int height);
  // Shows the tab set of the inner module at the index, as the radio
  // buttons do.
  void ShowTabSet(int index);

  MModule* GetModule() const { return module_; }
  ModelApp* GetApp() const { return app_; }
  WUXWindow* GetWindow() const { return window_; }
  int IsRunMode() const { return runMode_; }
  int IsDirty() const { return dirty_; }
  void SetDirty(int flag) { dirty_ = flag; }
  int GetTabSetCount() const { return static_cast<int>(sets_.size()); }
  MMegaTab* GetTabSet(int index) const;
  MMegaTab* GetShownTabSet() const { return shown_; }
  int GetOpeningIndex() const { return openingIndex_; }
  int GetMinWidth() const { return minWidth_; }
  int GetMinHeight() const { return minHeight_; }
  WUXElement* GetAcceptButton() const { return acceptButton_; }
  WUXElement* GetCancelButton() const { return cancelButton_; }
  WUXRadioManager* GetRadioManager() const { return radio_; }
  // How often the window was built, for telling a raise from a rebuild.
  int GetBuildCount() const { return builds_; }

 private:
  int HandleResults(int success);
  // Opens the outputs written in the host's project: the engine's tagged
  // temporary files hidden, any other as a file of the user's.
  void UpdateCommonViewer(const std::vector<std::string>& remembered);
  void ShowResult(TYRNProject* project, FILE* fp, MPort* port, const char* mapName);
  void RestoreOpeningIndex();
  void SelectLogTabOnError();
  static void AcceptCB(XOMEvent* event);
  static void RunCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void TabRadioControlCB(XOMEvent* event);
  static void TabSelectChangeCB(XOMEvent* event);
  static void LogCB(XOMEvent* event);
  static void RemoveCB(XOMEvent* event);
  static void ExposeIconCB(XOMEvent* event);

  ModelApp* app_;
  MModule* module_;
  WUXWindow* window_ = nullptr;
  WUXArea* iconArea_ = nullptr;
  WUXLabel* nameLabel_ = nullptr;
  WUXLabel* descriptionLabel_ = nullptr;
  WUXPixmap* iconPixmap_ = nullptr;
  WUXDrawContext* iconDc_ = nullptr;
  WUXArea* radioArea_ = nullptr;
  WUXRadioManager* radio_ = nullptr;
  WUXElement* acceptButton_ = nullptr;
  WUXElement* cancelButton_ = nullptr;
  std::string helpTopic_;
  std::vector<MMegaTab*> sets_;
  MMegaTab* shown_ = nullptr;
  int shownIndex_ = 0;
  int openingIndex_ = 0;
  int iconWidth_ = 58;
  int iconHeight_ = 50;
  int dirty_ = 0;
  int acceptEnabled_ = 1;
  int minWidth_ = 0;
  int minHeight_ = 0;
  int runMode_ = 0;
  int builds_ = 0;
};

// Makes ModelApp open these panels for its modules.
void MInstallModuleControlPanels();
