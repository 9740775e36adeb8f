// The port side of a module control panel: the entry that names one
// port's file and layers when a module runs by itself, the port tab with
// the resample mode and those entries, and the log tab.
#pragma once

#include <string>
#include <vector>

#include "modelgui/mparamtabs.h"

class MModule;
class MModuleControlPanel;
class MPort;
class WUXDrawContext;
class WUXElement;
class WUXImage;
class WUXLabel;
class WUXOptionMenu;
class WUXTextBlock;
class YXTTree;
class YXTTreeItem;

// One port of a module run by itself: the file and the layers the user
// named for it, and whether they hold. The entry's widgets are made by the
// class the factory gives; this one keeps the values and their checks.
class MMCPPort : public XOMEvObject {
 public:
  explicit MMCPPort(int index) : index_(index) {}
  const char* GetClassName() const override { return "MMCPPort"; }

  void SetPanel(MModuleControlPanel* panel) { panel_ = panel; }
  void SetTabSet(MMegaTab* set) { set_ = set; }
  void SetPort(MPort* port);
  MPort* GetPort() const { return port_; }
  MMegaTab* GetTabSet() const { return set_; }
  int GetIndex() const { return index_; }

  // Widgets: the area "%s-PortA" with the port's labels and file field.
  virtual void Create(WUXParent* /*parent*/) {}
  virtual WUXElement* GetArea() const { return nullptr; }
  virtual int GetLabelTop() const { return 0; }
  virtual void Place() {}
  virtual void AdjustViewerToggle() {}
  // The port's picture; null draws the frame alone.
  virtual WUXImage* GetPortImage() const { return nullptr; }

  const char* GetFileName() const { return fileName_.c_str(); }
  // Each re-validates the entry and sends MValueChangedEvent (2201); with
  // the flag a refused value is warned about.
  void SetFileName(const char* name, int warn = 0);
  const char* GetLayerText() const { return layers_.c_str(); }
  void SetLayerText(const char* text, int warn = 0);
  void AddLayer(int number);
  void RemoveLayer(int number);
  // The numbers of the layer list, in order; a piece that is not a number
  // counts as 0.
  std::vector<int> GetLayerNumbers() const;

  // Not empty and not a single blank.
  int IsNameGiven() const;
  int IsFileValid() const { return fileValid_; }
  int AreLayersValid() const { return layersValid_; }
  // A name and layers are given, the file opens for reading and holds each
  // listed layer of the port's layer type.
  int IsValid() const;
  int IsMapLayerPort() const { return mapLayerPort_; }
  void SetMapLayerPort(int flag) { mapLayerPort_ = flag; }
  int GetViewer() const { return viewer_; }
  void SetViewer(int flag) { viewer_ = flag; }

 private:
  void Revalidate();

  int index_;
  MModuleControlPanel* panel_ = nullptr;
  MMegaTab* set_ = nullptr;
  MPort* port_ = nullptr;
  std::string fileName_;
  std::string layers_;
  int fileValid_ = 0;
  int layersValid_ = 0;
  int mapLayerPort_ = 0;
  int viewer_ = 0;
};

// The class of the entries' widgets, which later work supplies; without
// one the entries have none. Null puts the plain entry back.
typedef MMCPPort* (*MMCPPortFactory)(int index);
MMCPPortFactory MSetMCPPortFactory(MMCPPortFactory factory);
MMCPPort* MCreateMCPPort(int index);

// The port tab: the resample mode, and in run mode the file entries.
class MPortMCPTab : public MBaseTab {
 public:
  MPortMCPTab(MMegaTab* set, YXTTabControl* control, int resampling, int runMode);
  ~MPortMCPTab() override;
  const char* GetClassName() const override { return "MPortMCPTab"; }
  void Create() override;
  void Place() override;
  void AdjustVisibility() override;
  void UpdateIcons();
  // Draws the entry's icon with its frame into the context.
  void DrawPortIcon(MMCPPort* entry, WUXDrawContext* dc);

  int GetResampleMode() const { return mode_; }
  void SetResampleMode(int mode);
  int IsResampling() const { return resampling_; }
  int HasProject() const { return project_; }
  WUXOptionMenu* GetModeMenu() const { return menu_; }
  WUXArea* GetInputArea() const { return inputArea_; }
  WUXArea* GetOutputArea() const { return outputArea_; }
  WUXArea* GetSettingsArea() const { return settingsArea_; }
  WUXPixmap* GetInputPixmap() const { return inputPixmap_; }
  WUXPixmap* GetOutputPixmap() const { return outputPixmap_; }
  // With a project open the entries are chosen in two trees instead.
  static int ProjectIsOpen();
  YXTTree* GetInputTree() const { return inputTree_; }
  YXTTree* GetOutputTree() const { return outputTree_; }
  // The output tree's items (none without a project): whether output port
  // i has a ticked new-file item with a text, that text, and the tick of
  // its Viewer item.
  int IsNewFileTicked(int index) const;
  std::string GetNewFileText(int index) const;
  int IsViewerTicked(int index) const;
  YXTTreeItem* GetNewFileItem(int index) const;
  // The Viewer ticks of a tree drawn only now.
  void TickShownViewers();

 private:
  void CreateSettingsArea();
  void CreatePortArea(int output);
  void CreateInputFromProject();
  void CreateOutputFromProject();
  static void ResampleModeCB(XOMEvent* event);
  static void InputEntryChangedCB(XOMEvent* event);

  MMegaTab* set_;
  int resampling_;
  int runMode_;
  int project_ = 0;
  int mode_ = 1;
  WUXArea* inputArea_ = nullptr;
  WUXArea* outputArea_ = nullptr;
  WUXArea* settingsArea_ = nullptr;
  WUXPixmap* inputPixmap_ = nullptr;
  WUXPixmap* outputPixmap_ = nullptr;
  WUXDrawContext* inputDc_ = nullptr;
  WUXDrawContext* outputDc_ = nullptr;
  WUXLabel* settingsLabel_ = nullptr;
  WUXOptionMenu* menu_ = nullptr;
  YXTTree* inputTree_ = nullptr;
  YXTTree* outputTree_ = nullptr;
  std::vector<YXTTreeItem*> viewerItems_, newFileItems_;
};

// The log tab: the module's log in a text block that follows it.
class MLogMCPTab : public MBaseTab {
 public:
  MLogMCPTab(MMegaTab* set, YXTTabControl* control);
  const char* GetClassName() const override { return "MLogMCPTab"; }
  void Create() override;
  void Place() override;
  WUXTextBlock* GetTextBlock() const { return text_; }
  // Puts the module's log into the text block.
  void Refresh();

 private:
  MMegaTab* set_;
  WUXTextBlock* text_ = nullptr;
};

// The resample mode's menu text: 1 "NEAREST", 2 "BILINEAR", 3 "CUBIC".
const char* MResampleModeName(int mode);
