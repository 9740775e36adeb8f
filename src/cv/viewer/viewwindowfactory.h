// The factories that make viewer windows for projects. The main factory is
// one instance under the application; a project tells it which window it
// made current, and it hands that window back to the same project only,
// never once the window is gone.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNViewWindow;

class ZYQ_API TYRNViewWindowFactory : public TYRNObject {
 public:
  TYRNViewWindowFactory(TYRNObject* parent, const char* name);
  ~TYRNViewWindowFactory() override;

  const char* GetClassName() const override { return "TYRNViewWindowFactory"; }
  void DestroyRespond() override;

  // A window for the project: null unless the object is a TYRNProject.
  virtual TYRNViewWindow* Create(TYRNObject* project);
  // The window the project made current (null forgets it).
  void SetCurrentWindow(TYRNViewWindow* window);
  TYRNViewWindow* GetCurrentWindow() const { return current; }

 private:
  static void WindowDestroyedCB(XOMEvent* event);

  TYRNViewWindow* current = nullptr;
};

class ZYQ_API TYRNMainViewWindowFactory : public TYRNViewWindowFactory {
 public:
  // Made on first use under the application as "TYRNMainViewWindowFactory".
  static TYRNMainViewWindowFactory* Instance();

  ~TYRNMainViewWindowFactory() override;
  const char* GetClassName() const override { return "TYRNMainViewWindowFactory"; }

  // The current window when it belongs to the project, else a new
  // TYRNMainView "CommonViewer" in the project.
  TYRNViewWindow* Create(TYRNObject* project) override;

 private:
  explicit TYRNMainViewWindowFactory(TYRNObject* parent);
};

// Registers the factories' and the main window's classes and fills the
// project's and the application's window links (opening a project's
// viewer window, telling the factory of the current one).
ZYQ_API void TKVAppInstallViewWindows();
