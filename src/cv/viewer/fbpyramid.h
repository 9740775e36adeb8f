// The File Utility's build overviews panel ("Build Image Overviews"):
// reduced copies of the browsed file's channels, one builder call per
// level typed in its levels field.
#pragma once

#include <vector>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class FBMainPanel;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
class WUXWindow;

class ZYQ_API FBPyramid : public XOMEvObject {
 public:
  explicit FBPyramid(FBMainPanel* mainPanel);
  ~FBPyramid() override;
  const char* GetClassName() const override { return "FBPyramid"; }

  WUXWindow* GetWindow() const { return window; }
  WUXLabel* GetTargetFileLabel() const { return targetFile; }
  WUXLabel* GetTargetChannelsLabel() const { return targetChannels; }
  WUXTextField* GetLevelsField() const { return levels; }
  WUXOptionMenu* GetResamplingMenu() const { return resampling; }
  WUXOptionMenu* GetForceMenu() const { return force; }
  WUXElement* GetBuildButton() const { return build; }

  void UpdatePyramidTargets();
  // The build button: the levels built, in the order they were built.
  std::vector<int> BuildPyramidLevels();
  void ClosePyramidPanel();

 private:
  static void MainPanelCB(XOMEvent* event);
  static void MainPanelGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  void Forget();

  FBMainPanel* mainPanel = nullptr;
  WUXWindow* window = nullptr;
  WUXOptionMenu* resampling = nullptr;
  WUXOptionMenu* force = nullptr;
  WUXTextField* levels = nullptr;
  WUXLabel* targetFile = nullptr;
  WUXLabel* targetChannels = nullptr;
  WUXElement* build = nullptr;
};

// The browser's Edit > Build Overviews...: raises the panel, or makes it.
ZYQ_API FBPyramid* OpenPyramidPanel(FBMainPanel* mainPanel);
// The panel while it exists, else null.
ZYQ_API FBPyramid* GetPyramidPanel();
