// The "Select Algorithm" window, through which a single algorithm of the
// module library is run outside drawn models: the library tree, the
// description line, the recent algorithms, the "Find Algorithm" search,
// the values last run per algorithm and the filter for a layer type.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"

class MLibrarianStaticModuleItem;
class MLibrarianTree;
class MModule;
class MRModelerOptions;
class MStaticModule;
class ModelApp;
class WUXElement;
class WUXWindow;
class YXTTreeItem;

class MLibrarianPanel : public XOMEvObject {
 public:
  MLibrarianPanel(ModelApp* app, MRModelerOptions* options);
  ~MLibrarianPanel() override;
  MLibrarianPanel(const MLibrarianPanel&) = delete;
  MLibrarianPanel& operator=(const MLibrarianPanel&) = delete;
  const char* GetClassName() const override { return "MLibrarianPanel"; }

  void SetOptions(MRModelerOptions* options);
  void OpenWindow(const char* helpReference);
  void CloseWindow();
  // The algorithm of that name, opened without the recent list.
  void OpenModule(const char* name);
  // A fresh module of the algorithm with the values last run from it, and
  // its control panel; null without the single-algorithm model.
  MModule* OpenMCP(MStaticModule* definition);
  void AddRecentModule(MStaticModule* definition);
  void BuildTree();
  void UpdateButtons();
  void UpdateDescription();
  static int AppliesToLayerType(MStaticModule* definition, int layerType);
  void MarkApplicable();
  void FilterApplicable();
  // The algorithm items under the item, depth first in tree order.
  static void CollectAlgorithmItems(YXTTreeItem* under, std::vector<MLibrarianStaticModuleItem*>* into);

  void OpenFindWindow();
  void CloseFindWindow();
  void FindNext();
  void FindMatches();
  int FindNextMatch();
  void SyncMatchIndex();
  void EnsureMatchOption();
  // Sets one match option (0 name, 1 any keyword, 2 all keywords, 3 wrap)
  // as its check box does.
  void SetMatchOption(int option, int on);
  int GetMatchOption(int option) const { return match_[option]; }

  // Opens the selected algorithm and keeps it among the recent ones; Accept
  // also closes the window.
  void Accept(int close);

  WUXWindow* GetWindow() const { return window_; }
  WUXWindow* GetFindWindow() const { return findWindow_; }
  MLibrarianTree* GetTree() const { return tree_; }
  MStaticModule* GetSelectedDefinition() const;
  const std::vector<MStaticModule*>& GetRecent() const { return recent_; }
  const std::vector<MLibrarianStaticModuleItem*>& GetMatches() const { return matches_; }
  int GetMatchIndex() const { return matchIndex_; }
  const std::string& GetSearchText() const { return search_; }
  // The module that holds the values last run from the algorithm.
  MModule* GetSavedModule(MStaticModule* definition) const;

 private:
  static void CloseWindowCB(XOMEvent* event);
  static void AcceptBCB(XOMEvent* event);
  static void OpenBCB(XOMEvent* event);
  static void TreeSelectCB(XOMEvent* event);
  static void TreeDoubleButtonPressCB(XOMEvent* event);
  static void TreeKeyPressCB(XOMEvent* event);
  static void FindNextBCB(XOMEvent* event);
  static void CloseFindWindowCB(XOMEvent* event);
  static void MatchOptionCB(XOMEvent* event);
  static void HandleRunCB(XOMEvent* event);
  static void RunModuleGoneCB(XOMEvent* event);
  static void OptionsDestroyedCB(XOMEvent* event);
  static void AppDestroyedCB(XOMEvent* event);
  void Dialog(const std::string& message) const;
  int LayerType() const;

  ModelApp* app_;
  MRModelerOptions* options_ = nullptr;
  WUXWindow* window_ = nullptr;
  MLibrarianTree* tree_ = nullptr;
  WUXElement* description_ = nullptr;
  WUXWindow* findWindow_ = nullptr;
  std::string helpReference_;
  std::string search_;
  std::vector<MLibrarianStaticModuleItem*> matches_;
  int matchIndex_ = 0;
  int searchAgain_ = 1;
  int match_[4] = {1, 0, 0, 0};
  std::vector<MStaticModule*> recent_;
  std::vector<MModule*> saved_;
  // The modules whose control panels run, to copy their values from.
  std::vector<MModule*> running_;
  std::vector<MModule*> opened_;
};

// The single panel of the run: made on first use, attached to the options,
// then either the named algorithm is opened or the window shown.
MLibrarianPanel* ShowLibrarianPanel(ModelApp* app, MRModelerOptions* options, const char* helpReference);
void DestroyLibrarianPanel();
// Makes the viewer's "Select Algorithm" reach the panel.
void MInstallLibrarianPanel();
