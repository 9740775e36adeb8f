// The tool button a bar shows for one definition: a pixmap button that
// draws the definition's image (or its label), shows its hint as the bar's
// tool tip and turns the user's clicks into events on the definition. The
// tool buttons of one definition keep one image and one text among them.
#pragma once

#include "wux/pixmapbutton.h"
#include "wux/wuxapi.h"

class YXTButconBar;
class YXTButconDefn;
class WUXBaseButtonEvent;

class WUX_API YXTButcon : public WUXPixmapButton {
 public:
  // The parent is the bar's drawing pixmap. Keys: 12 the definition, 36
  // type (1 plain, 5 flat), 90 combo mode.
  YXTButcon(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTButcon() override;

  const char* GetClassName() const override { return "YXTButcon"; }
  int GetClassIndex() const override { return 34; }
  // With propagate the definition's other tool buttons take it too.
  void SetText(const char* text, int propagate) override;
  void SetImage(WUXImage* image, int propagate, int unused) override;
  // In an expand window's row the point is given in the window of the bar
  // that opened it, so that menus open beside the button.
  void ConvertXYPos(int px, int py, int* outX, int* outY) const override;
  virtual void ChangeGeometry();

  YXTButconDefn* GetDefinition() const { return definition; }
  YXTButconBar* GetBar() const { return bar; }
  int IsArmed() const { return armed; }
  // The tool button whose tip is pending or shown, or null.
  static YXTButcon* GetPreviousButcon();

 protected:
  void PopdownToolTip();

 private:
  friend class YXTButconBar;
  static void ManagerCB(XOMEvent* event);
  void SendSelect(const WUXBaseButtonEvent& from);

  YXTButconDefn* definition = nullptr;
  YXTButconBar* bar = nullptr;
  int armed = 0;
};
