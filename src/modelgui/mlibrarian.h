// The module librarian: the window in which a person browses the module
// library by category, finds a module by name, sees its picture and takes
// it to the canvas, to its own control panel or to its example model.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"
#include "model/m_point.h"

class MCategory;
class MModule;
class MModuleView;
class MStaticModule;
class ModelApp;
class WUXDrawContext;
class WUXElement;
class WUXList;
class WUXPixmap;
class WUXWindow;

class ModuleLibrarian : public XOMEvObject {
 public:
  explicit ModuleLibrarian(ModelApp* app);
  ~ModuleLibrarian() override;
  ModuleLibrarian(const ModuleLibrarian&) = delete;
  ModuleLibrarian& operator=(const ModuleLibrarian&) = delete;
  const char* GetClassName() const override { return "ModuleLibrarian"; }
  // Installs one librarian as the application's librarian window.
  static void Install(ModelApp* app);

  void OpenWindow();
  void CloseWindow();
  int IsUp() const;
  void SetCategory(MCategory* category);
  void UpdateView();
  void UpdateModuleView();
  // A new module of the definition of the module list's item, not in any
  // model; null (after the warning) when the library has no such module.
  MModule* GetSelectedModule(int item);
  void Resize();
  // The example model for the module's name in the local, group, system
  // and master model folders: 1 and its path, else 0.
  static int FindExampleModel(const char* name, std::string* path);

  void ModuleSelect(int fromPixmap);
  void ModuleDoubleClick();
  void LoadExample();
  void Search();

  WUXWindow* GetWindow() const { return window_; }
  WUXElement* Find(const char* name) const;
  MModule* GetShownModule() const { return shown_; }
  MCategory* GetTopCategory() const { return top_; }
  MCategory* GetSubCategory() const { return sub_; }
  // The definitions of the module list's items, in the list's order.
  const std::vector<MStaticModule*>& GetItemModules() const { return items_; }

 private:
  static void RepaintCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void TopPaneCB(XOMEvent* event);
  static void BottomPaneCB(XOMEvent* event);
  static void ModuleSelectCB(XOMEvent* event);
  static void ModuleDoubleClickCB(XOMEvent* event);
  static void ModuleViewExposeCB(XOMEvent* event);
  static void LoadExampleCB(XOMEvent* event);
  static void SearchCB(XOMEvent* event);
  static void MainPanelResizeCB(XOMEvent* event);
  void Build();
  void Repaint();
  void DestroyShownModule();

  ModelApp* app_;
  WUXWindow* window_ = nullptr;
  WUXList* topPane_ = nullptr;
  WUXList* bottomPane_ = nullptr;
  WUXList* endPane_ = nullptr;
  WUXPixmap* picture_ = nullptr;
  WUXDrawContext* dc_ = nullptr;
  MViewTransform* transform_ = nullptr;
  MModuleView* view_ = nullptr;
  MModule* shown_ = nullptr;
  MCategory* top_ = nullptr;
  MCategory* sub_ = nullptr;
  std::vector<MStaticModule*> items_;
  // The modules opened on their own for their control panels.
  std::vector<MModule*> opened_;
  int resizing_ = 0;
};
