// The Data Merge Wizard: step 1 picks layers of the project's open files,
// step 2 sets up the output file and its grid, step 3 orders and names
// the output layers; Finish runs the merge.
#pragma once

#include <string>
#include <vector>

#include "cv/panels/wizard.h"
#include "cv/rastertools/datamerge.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class FMFileManager;
class FMGDBFile;
class FMLayerInfo;
class HelpTopicTable;
class TYRNProject;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;
class MergeParameterPanel;
class TYRNDataMergeWiz;
class WUXPopupItem;

// A layer of an input file, with the grid of its file for the extents
// and overlap tests.
struct MergeInputLayer {
  FMLayerInfo* info;
  FILE* fp;
  int layerType;
  int layerNumber;
  int dataType;
  ProjInfo_t projection;
  int pixels, lines;
  int hasProjection;
};

class TYRNMergeInputPanel;

// Step 1's tree; its own menu adds files and clears every check.
class MergeInputTree : public YXTTree {
 public:
  MergeInputTree(WUXParent* parent, TYRNMergeInputPanel* panel, const WUXResList& resources);
  const char* GetClassName() const override { return "MergeInputTree"; }
  void BuildPopupMenu() override;
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }

 private:
  TYRNMergeInputPanel* panel;
};

class ZYQ_API TYRNMergeInputPanel : public MergewizPanel {
 public:
  TYRNMergeInputPanel(TYRNDataMergeWiz* wizard, TYRNProject* owner, WUXElement* next, HelpTopicTable* help);
  ~TYRNMergeInputPanel() override;
  const char* GetClassName() const override { return "TYRNMergeInputPanel"; }

  // Adds the file with its layers; 0 when it is not listed (no handle,
  // a style table, internal, no layers, or already listed).
  int AddFile(FMGDBFile* entry);
  // The file items' marks (grey for some of their layers checked) and the
  // Next button.
  void UpdateCheckStates();
  void ClearAll();
  // Removes the first selected file item; a selected layer alone removes
  // nothing.
  void RemoveSelectedFile();
  // Removes that file item and its layers from the list (the file stays
  // open).
  void RemoveFileItem(YXTTreeItem* file);
  // The file selector for more files; a chosen file is opened in the
  // project when it is not open yet, and listed.
  void Browse();
  void AddPath(const char* path);
  // The checked layers in tree order.
  std::vector<const MergeInputLayer*> CheckedLayers() const;
  YXTTree* GetTree() const { return tree; }
  YXTTreeItem* GetRoot() const { return root; }
  void Rebuild();

 private:
  TYRNProject* owner;
  // Files opened in the project while the wizard is up are listed too.
  FMFileManager* fileManager = nullptr;
  static void FileAddedCB(XOMEvent* event);
  static void ManagerGoneCB(XOMEvent* event);
  WUXElement* next;
  YXTTree* tree = nullptr;
  YXTTreeItem* root = nullptr;
  WUXElement* removeButton = nullptr;
};

class ZYQ_API TYRNMergeSetupPanel : public MergewizPanel {
 public:
  TYRNMergeSetupPanel(TYRNDataMergeWiz* wizard, TYRNProject* owner, WUXElement* next, HelpTopicTable* help);
  const char* GetClassName() const override { return "TYRNMergeSetupPanel"; }

  void OnOutputFileChanged();
  void OnFormatChanged();
  void OnExtentsModeChanged();
  // The "From File" modes: the projection, the extents or the pixel size
  // of the output taken from another file.
  void OnProjectionModeChanged();
  void OnProjectionFileChanged();
  void OnExtentsFileChanged();
  void OnResolutionModeChanged();
  void OnResolutionFileChanged();
  void UpdateGeoEditSensitivity();
  void UpdateDatabaseSize();
  // The format number of the format menu's choice.
  int GetFormat() const;
  void SetFormat(int format);
  std::string GetOutputName() const;
  // The output grid as the run takes it; 0 when the fields do not make
  // one.
  int GetSettings(MergeSettings* settings) const;
  void SetInput(TYRNMergeInputPanel* panel) { input = panel; }
  void ClearSizeQuestion() { sizeAsked = 0; }
  // Answers the size question in place of the user (0 change resolution,
  // 1 change lower right); -1 asks the user.
  static void SetSizeAnswer(int answer);

  WUXElement* GetField(const char* name) const;
  WUXElement* GetGeorefArea() const { return georefArea; }
  WUXRadioManager* GetExtentsMode() const { return extentsMode; }
  WUXRadioManager* GetProjectionMode() const { return projectionMode; }
  WUXRadioManager* GetResolutionMode() const { return resolutionMode; }
  WUXOptionMenu* GetFormatMenu() const { return formatMenu; }

 private:
  // The corner fields, then the size they make.
  void SetCorners(double x0, double y0, double x1, double y1);
  WUXElement* next;
  TYRNMergeInputPanel* input = nullptr;
  WUXTextField* name = nullptr;
  WUXOptionMenu* formatMenu = nullptr;
  std::vector<int> formats;
  WUXElement* georefArea = nullptr;
  WUXRadioManager* extentsMode = nullptr;
  WUXRadioManager* projectionMode = nullptr;
  WUXRadioManager* resolutionMode = nullptr;
  WUXTextField* projectionFile = nullptr;
  WUXTextField* extentsFile = nullptr;
  WUXTextField* resolutionFile = nullptr;
  WUXOptionMenu* resampling = nullptr;
  WUXOptionMenu* order = nullptr;
  int sizeAsked = 0;
  int sizeAnswer = 0;
  int updating = 0;
};

// An output layer of step 3: its merge entry, a pop-up to rename, remove,
// retarget or tune it, and its parameter window on a double click.
class OutputFileLayerTI : public YXTTreeItem {
 public:
  OutputFileLayerTI(YXTTreeItem* parent, const MergeLayerEntry& entry, const char* text, const char* description,
                    const std::string& output);
  ~OutputFileLayerTI() override;
  const char* GetClassName() const override { return "OutputFileLayerTI"; }
  // Any position among the output layers.
  int ActionWhenDroppedInBetween(YXTTreeItem* before, YXTTreeItem* after) override { return before || after; }
  int IsValidName(char*&) override { return 1; }
  void ActionWhenDoubleClicked() override { OpenParameters(); }
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override;
  // The parameter window of the entry's layer kind, made on first use.
  MergeParameterPanel* OpenParameters();
  MergeParameterPanel* GetParameterPanel() const { return panel; }
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
  void Remove();

  MergeLayerEntry entry;
  std::string description;
  std::string output;

 private:
  MergeParameterPanel* panel = nullptr;
};

// The output file above its layers; every selected layer goes from its
// multi-selection pop-up.
class OutputFileListTI : public YXTTreeItem {
 public:
  OutputFileListTI(YXTTreeItem* root, const char* text);
  const char* GetClassName() const override { return "OutputFileListTI"; }
  int ActionWhenDropped(YXTTreeItem*) override { return 1; }
  int IsValidParent(YXTTreeItem* item) override { return dynamic_cast<OutputFileLayerTI*>(item) != nullptr; }
  void BuildMultiSelectionPopupMenu() override;
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
  void RemoveSelected();
};

class ZYQ_API TYRNMergeOutputPanel : public MergewizPanel {
 public:
  TYRNMergeOutputPanel(TYRNDataMergeWiz* wizard, TYRNProject* owner, HelpTopicTable* help);
  const char* GetClassName() const override { return "TYRNMergeOutputPanel"; }

  // Raster layers first, then the others, each in input order; layers
  // that cannot be carried into the output or miss it are reported and
  // left out.
  void BuildOutputTree(const std::vector<const MergeInputLayer*>& layers);
  // The output items in tree order.
  std::vector<YXTTreeItem*> Items() const;
  std::vector<MergeLayerEntry> Entries() const;
  // Moves an item to another position under the output file item.
  void MoveItem(YXTTreeItem* item, int index);

  MergeSettings settings;
  YXTTree* GetTree() const { return tree; }
  OutputFileListTI* GetFileItem() const { return fileItem; }

 private:
  YXTTree* tree = nullptr;
  YXTTreeItem* root = nullptr;
  OutputFileListTI* fileItem = nullptr;
};

class ZYQ_API TYRNDataMergeWiz : public Mergewiz {
 public:
  TYRNDataMergeWiz(TYRNProject* owner, WUXParent* parent, const char* title);
  ~TYRNDataMergeWiz() override;
  const char* GetClassName() const override { return "TYRNDataMergeWiz"; }

  void Next() override;
  void Back() override;
  void ShowCurrentPanel() override { ShowPage(); }
  void ShowPage();
  static void RunMerge(XOMEvent* event);
  static void ShowHelp(XOMEvent* event);

  TYRNMergeInputPanel* GetInputPanel() const { return inputPanel; }
  TYRNMergeSetupPanel* GetSetupPanel() const { return setupPanel; }
  TYRNMergeOutputPanel* GetOutputPanel() const { return outputPanel; }
  TYRNProject* GetOwner() const { return owner; }
  HelpTopicTable* GetHelpTopics() const { return help; }

 private:
  TYRNProject* owner;
  HelpTopicTable* help = nullptr;
  TYRNMergeInputPanel* inputPanel = nullptr;
  TYRNMergeSetupPanel* setupPanel = nullptr;
  TYRNMergeOutputPanel* outputPanel = nullptr;
};

// Finds the project's wizard or makes it, and shows it.
ZYQ_API TYRNDataMergeWiz* OpenDataMergeWizard(TYRNObject* owner, WUXParent* parent);
// Fills the raster tools' empty data merge entry.
ZYQ_API void TYRNInstallDataMergeWizard();
