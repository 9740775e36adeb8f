// The toolkit's colour widgets as objects of the program's tree, so that
// panels pick colours and hear the result as events of a TYRNObject: an
// embedded chooser (TYRNColorSelect) and a dialog of its own (ColorPanel).
// Both keep the chosen colour as their child "TYRNColorSelect_Color" and
// die with their widget.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class ColorIF;
class TYRNColor;
class WUXParent;
class XOMColor;
class XOMEvent;
class YXTColorPanel;
class YXTColorSelector;

class ZYQ_API TYRNColorSelect : public TYRNObject {
 public:
  // The chooser goes into the toolkit parent, black unless initial says
  // otherwise.
  TYRNColorSelect(TYRNObject* parent, const char* name, WUXParent* toolkitParent, const XOMColor* initial);
  ~TYRNColorSelect() override;
  const char* GetClassName() const override { return "TYRNColorSelect"; }

  // Nothing happens for the colour already held.
  void SetColor(const ColorIF* colour);
  void SetVisibility();
  void ApplyColor();
  void GetColor(XOMColor* out) const;
  YXTColorSelector* GetWidget() const { return widget; }
  TYRNColor* GetColorObject() const { return colour; }

  static void SampleChangeCB(XOMEvent* event);
  static void SelectorDestroyedCB(XOMEvent* event);

 private:
  YXTColorSelector* widget = nullptr;
  TYRNColor* colour = nullptr;
};

class ZYQ_API ColorPanel : public TYRNObject {
 public:
  // title: a message key for the dialog's title.
  ColorPanel(WUXParent* toolkitParent, TYRNObject* parent, const char* name, const char* title,
             const XOMColor* initial);
  ~ColorPanel() override;
  const char* GetClassName() const override { return "ColorPanel"; }

  void Popup(int modal);
  void SetColorSpace(int space);
  void GetColor(XOMColor* out) const;
  YXTColorPanel* GetWidget() const { return widget; }
  // The dialog's chooser, for callers' own callbacks; null without dialog.
  YXTColorSelector* GetChooser() const;
  // New parentless colours the caller owns: the chooser's colour, and its
  // colour being edited; null without a dialog.
  TYRNColor* CreateColor() const;
  TYRNColor* CreateCurrentColor() const;
  TYRNColor* GetColorObject() const { return colour; }

  static void ValueChangedCB(XOMEvent* event);
  static void DialogGoneCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);

 private:
  void Detach();
  YXTColorPanel* widget = nullptr;
  TYRNColor* colour = nullptr;
};
