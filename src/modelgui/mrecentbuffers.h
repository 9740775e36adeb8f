// The models open in the editor: the name list kept in step with the
// application, and the "All Open Models" window that switches between
// them, runs a batch of them and loads or saves them as a model list.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/xom/events.h"

class MCanvas;
class MModel;
class ModelApp;
class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXFileSelector;
class WUXList;
class WUXParent;
class WUXWindow;

class RBLManager : public XOMEvObject {
 public:
  enum { kSize = 1024 };
  explicit RBLManager(ModelApp* app);
  ~RBLManager() override;
  RBLManager(const RBLManager&) = delete;
  RBLManager& operator=(const RBLManager&) = delete;
  const char* GetClassName() const override { return "RBLManager"; }

  // The list gives no menu entries.
  void UpdateMenuList() {}
  // The file names of the open models in the application's order, the
  // single-model buffer left out; then the current canvas's window.
  void BufferChanged();
  // Entries up to the first empty one.
  std::vector<std::string> GetNames() const;
  const std::string& GetEntry(int n) const { return names_[n]; }

 private:
  static void BufferOpenedCB(XOMEvent* event);
  static void DestroyRequestCB(XOMEvent* event);
  ModelApp* app_;
  std::vector<std::string> names_;
};

// Makes the name list of the canvas whose menu is being built; the menu
// gets no entries.
RBLManager* AddRecentBufferList(WUXParent* menu, ModelApp* app);

class RBLShowList : public XOMEvObject {
 public:
  RBLShowList(MCanvas* canvas, ModelApp* app);
  ~RBLShowList() override;
  RBLShowList(const RBLShowList&) = delete;
  RBLShowList& operator=(const RBLShowList&) = delete;
  const char* GetClassName() const override { return "RBLShowList"; }

  // Pops the window up, building it on first use, and refreshes it.
  void OpenWindow();
  // The shown entries follow the canvas's name list (only while up).
  void UpdateList();
  void CloseWindow();
  WUXWindow* GetWindow() const { return window_; }
  WUXList* GetList() const { return list_; }
  WUXElement* GetElement(const char* name) const;
  int GetShownCount() const { return shown_; }

  // The models of the list positions chosen now, first chosen first.
  std::vector<int> Chosen() const;
  // Position p becomes the current model, shown in the canvas.
  void SwitchTo(int position);
  void NextPrevious(bool down);
  void SelectAll();
  void Run();
  void RunSelected(const std::vector<int>& positions);
  void Load(const char* path);
  void Save(const char* path);

 private:
  static void CloseWindowCB(XOMEvent* event);
  static void ListDoubleClickCB(XOMEvent* event);
  static void ListSelectCB(XOMEvent* event);
  static void NextPreviousBufferCB(XOMEvent* event);
  static void RunCB(XOMEvent* event);
  static void LoadCB(XOMEvent* event);
  static void SaveCB(XOMEvent* event);
  static void PopupLoadCB(XOMEvent* event);
  static void PopupSaveCB(XOMEvent* event);
  static void SelectAllCB(XOMEvent* event);
  static void ClearCacheCB(XOMEvent* event);
  static void DeleteViewersCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);
  // The open models the list stands for, in list order.
  std::vector<MModel*> Models() const;
  void ShowModel(MModel* model);
  void SetBatchSensitive(int flag);

  MCanvas* canvas_;
  ModelApp* app_;
  WUXWindow* window_ = nullptr;
  WUXList* list_ = nullptr;
  WUXFileSelector* loadSelector_ = nullptr;
  WUXFileSelector* saveSelector_ = nullptr;
  std::map<std::string, WUXElement*> elements_;
  int shown_ = 0;
  int clearCaches_ = 0;
  int deleteViewers_ = 0;
  int abort_ = 0;
  int running_ = 0;
};
