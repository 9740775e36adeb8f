// The pipe and port colour panel: one colour menu per group of layer
// types, showing and setting the current canvas's colour table, and a
// button that restores the default colours.
#pragma once

#include "base/xom/events.h"

class MCanvas;
class ModelApp;
class WUXElement;
class WUXParent;
class YXTTabControl;

class MPipePortColour : public XOMEvObject {
 public:
  MPipePortColour(ModelApp* app, WUXParent* tabArea);
  ~MPipePortColour() override;
  MPipePortColour(const MPipePortColour&) = delete;
  MPipePortColour& operator=(const MPipePortColour&) = delete;
  const char* GetClassName() const override { return "MPipePortColour"; }

  void ArrangeComponents();
  // Every menu shows the canvas's index for its row's first layer type.
  void Refresh();
  // The panel's tab is the selected one (the fourth) and its window shows.
  int IsShowing() const;
  void SetTabControl(YXTTabControl* tabs) { tabs_ = tabs; }
  void Default();
  static void DefaultCB(XOMEvent* event);
  // The colour menu of a row by its element name ("RasterOM" ...).
  WUXElement* GetMenu(const char* name) const;
  WUXElement* GetDefaultButton() const { return defaultButton_; }

 private:
  static void ChangedCB(XOMEvent* event);
  static void SourceGoneCB(XOMEvent* event);
  void Listen(XOMEvObject* source, int code, XOMEvObject** slot);
  void StopListening();

  ModelApp* app_;
  WUXParent* area_;
  YXTTabControl* tabs_ = nullptr;
  enum { kRows = 13 };
  WUXElement* labels_[kRows] = {};
  WUXElement* menus_[kRows] = {};
  WUXElement* defaultLabel_ = nullptr;
  WUXElement* defaultButton_ = nullptr;
  // The three sources listened to, each as it was when the panel was
  // built: the current model and canvas may change afterwards.
  XOMEvObject* model_ = nullptr;
  XOMEvObject* canvas_ = nullptr;
  XOMEvObject* appSource_ = nullptr;
};
