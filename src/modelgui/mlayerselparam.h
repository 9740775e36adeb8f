// The layer selector parameter control: a data file's layers by kind on a
// row of tab buttons, the layers of the chosen kind and the layers chosen
// for the module, kept as the file name followed by each chosen layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modelgui/mparamcontrols.h"

class MFileInfo;
class MLayerInfo;
class WUXButton;
class WUXLabel;
class WUXList;
class WUXRadioButton;
class WUXRadioManager;

class MLayerSelectorMCPParameter : public MPlainMCPParameter {
 public:
  enum { kTabCount = 17 };
  explicit MLayerSelectorMCPParameter(MParameter* parameter);
  ~MLayerSelectorMCPParameter() override;
  const char* GetClassName() const override { return "MLayerSelectorMCPParameter"; }
  WUXElement* GetUpdateElement() const override { return nullptr; }
  void Create(WUXParent* parent, int index) override;
  void Place() override;
  void Reset() override;
  void AdjustVisibility() override;
  int AcceptParameterValue() override;
  // The file a read-file selector of the panel chose.
  void ListLayersOf(const char* fileName) override { HandleNewFile(fileName); }

  void HandleNewFile(const char* name);
  void SetTypeFilter(int type);
  void AddSelected();
  void RemoveSelected();
  void LoadSelection(const std::string& text);
  // The lines that name the missing layers by kind.
  std::vector<std::string> ConstructMissingLayersBuffers() const;

  const char* GetFileName() const { return fileName_.c_str(); }
  int GetTypeFilter() const { return filter_; }
  int IsFileLoaded() const { return loaded_; }
  WUXLabel* GetTabLabel() const { return tabLabel_; }
  WUXRadioButton* GetTabButton(int index) const { return index >= 0 && index < kTabCount ? buttons_[index] : nullptr; }
  WUXRadioManager* GetTabGroup() const { return group_; }
  WUXList* GetInputList() const { return inputList_; }
  WUXList* GetOutputList() const { return outputList_; }
  WUXButton* GetAddAllButton() const { return addAll_; }
  WUXButton* GetClearAllButton() const { return clearAll_; }
  const std::vector<MLayerInfo*>& GetChosenLayers() const { return chosen_; }
  const std::vector<MLayerInfo*>& GetMissingLayers() const { return missing_; }
  // Whether two layer types stand for one kind: equal, a vector kind and
  // the vector type, or a table and its break-point form.
  static bool TypesMatch(int first, int second);

  static void TabCB(XOMEvent* event);
  static void AddAllCB(XOMEvent* event);
  static void ClearAllCB(XOMEvent* event);
  static void InputListCB(XOMEvent* event);
  static void OutputListCB(XOMEvent* event);

 private:
  int LoadFile();
  void HandleFileChange();
  void HandleNoCurrentFile();
  void Clear();
  void LoadInputList();
  void LoadOutputList();
  void UpdateButtons();
  void UpdateTabLabel();
  void HideTabs();
  void ShowAvailableTabs();
  void ArrangeRadioButtons();
  void FindMissingLayers();
  void ReportMissingLayers();
  void ReplaceMatchedLayers();
  bool Matches(const MLayerInfo* chosen, const MLayerInfo* shown) const;
  static void SelectAll(WUXList* list, int on);

  std::string fileName_;
  std::unique_ptr<MFileInfo> files_;
  WUXArea* tabArea_ = nullptr;
  WUXLabel* tabLabel_ = nullptr;
  WUXRadioButton* buttons_[kTabCount] = {};
  WUXRadioManager* group_ = nullptr;
  WUXArea* inputArea_ = nullptr;
  WUXButton* addAll_ = nullptr;
  WUXList* inputList_ = nullptr;
  WUXArea* outputArea_ = nullptr;
  WUXButton* clearAll_ = nullptr;
  WUXList* outputList_ = nullptr;
  std::vector<MLayerInfo*> shown_, displayed_, chosen_, missing_;
  std::vector<std::unique_ptr<MLayerInfo>> parsed_;
  int perRow_ = 4;
  int filter_ = 1;
  int loaded_ = 1;
};

void MRegisterLayerSelectorParameterControl();
