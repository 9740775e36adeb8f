// The colour chooser: basic colour samples, a hue and saturation plane, a
// lightness strip, the old and new colours side by side and numeric fields
// for the colour model shown. It edits a working colour and copies it into
// the reference colour when the colour is applied. The colour panel is the
// dialog window around it.
#pragma once

#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/wuxapi.h"

// Declares a chooser in three layers. A YXTCSpace edits a colour it only borrows, YXTColorSelector
// owns the two colours and lends the working one to its four field panels, and YXTColorPanel
// passes its calls on to the selector inside it. Changes travel upward as value-changed events,
// from field to panel to selector.
class WUXDrawContext;
class WUXLabel;
class WUXOptionMenu;
class WUXPixmap;
class WUXTextField;
class XOMEvent;
class YXTTable;

// One colour model's fields over the colour it shows (not owned).
class WUX_API YXTCSpace : public WUXArea {
 public:
  YXTCSpace(WUXParent* parent, const char* name);
  const char* GetClassName() const override { return "YXTCSpace"; }
  void ChangeGeometry() override;

  // Copies the colour into the fields. The panels here do nothing while no colour is set.
  virtual void UpdateValueFromColor() = 0;
  // 1 when the colour changed.
  virtual int UpdateColorFromValue() = 0;
  // Gives the OMXColorSpace number of the model, which is also the panel's index in the selector.
  virtual int GetColorSpace() const = 0;

  // The panel writes its edits into this very object, so it must outlive the panel's use of it.
  void SetColor(ColorIF* shown);
  WUXTextField* GetField(int index) const { return index >= 0 && index < fieldCount ? fields[index] : nullptr; }

 protected:
  void AddField(const char* labelName, const char* labelText, const char* fieldName, double maximum);
  int Value(int index) const;
  void Show(int index, int value);

  // Null until SetColor is called.
  ColorIF* color = nullptr;
  WUXElement* labels[4] = {};
  WUXTextField* fields[4] = {};
  // Counts the used entries of both arrays, which AddField fills in step; it must not pass 4.
  int fieldCount = 0;

 private:
  static void ParentGeometryCB(XOMEvent* event);
  static void FieldChangedCB(XOMEvent* event);
};

class WUX_API YXTColorSelector : public WUXArea {
 public:
  // Packs trailing key and value arguments into a WUXResList and delegates. That call picks the
  // non-template constructor, which overload resolution prefers on an equal match, so it does not
  // recurse.
  template <class... A>
  YXTColorSelector(WUXParent* parent, const char* name, const ColorIF* color, A... args)
      : YXTColorSelector(parent, name, color, WUXResList(wuxKeyFromList, args...)) {}
  YXTColorSelector(WUXParent* parent, const char* name, const ColorIF* color, const WUXResList& resources);
  ~YXTColorSelector() override;
  // Copying is ruled out because the destructor deletes the two colours, and a copy would delete
  // them again.
  YXTColorSelector(const YXTColorSelector&) = delete;
  YXTColorSelector& operator=(const YXTColorSelector&) = delete;

  const char* GetClassName() const override { return "YXTColorSelector"; }

  void SetColor(const ColorIF* color);
  // Sends an event only if the working colour differs from the reference.
  void ApplyColor();
  // A nonzero updateMenu also moves the model menu to space.
  void SetColorSpace(int space, int updateMenu);
  void SetVisibility();
  // Both colour pointers stay owned by the selector and must not be kept beyond its life.
  ColorIF* GetColorRef() const { return reference; }
  ColorIF* GetCurrentColorRef() const { return current; }
  int GetColorSpace() const { return colorSpace; }
  XOMColor GetXOMColor() const;

  // The user's actions, also reachable for scripted use.
  void SetCCursor(int x, int y);
  // Expects a row from 5 to 104 in the strip's pixmap, not a lightness.
  void SetICursor(int y);
  // Moves the marks to the given colour without changing the selector's own colours.
  void ChangeCursors(const ColorIF* color);
  void GetCursors(int* x, int* y, int* stripY) const;

  YXTTable* GetSampleTable() const { return sampleTable; }
  WUXPixmap* GetPlanePixmap() const { return planePixmap; }
  WUXPixmap* GetStripPixmap() const { return stripPixmap; }
  WUXPixmap* GetNewPixmap() const { return newPixmap; }
  WUXPixmap* GetOldPixmap() const { return oldPixmap; }
  WUXOptionMenu* GetModelMenu() const { return modelMenu; }
  YXTCSpace* GetSpace(int space) const;

 private:
  void DrawCCursor();
  void EraseCCursor();
  void DrawICursor();
  void EraseICursor();
  void DrawIPixmap(const ColorIF* color);
  void RedrawSample(WUXPixmap* pixmap, WUXDrawContext* context, const ColorIF* color);
  void RedrawNewSample();
  void RedrawOldSample();
  void UpdatePanel();
  void Changed();

  static void SampleChangedCB(XOMEvent* event);
  static void CSelExposedCB(XOMEvent* event);
  static void ISelExposedCB(XOMEvent* event);
  static void ShowCursorCB(XOMEvent* event);
  static void HideCursorCB(XOMEvent* event);
  static void SetCCursorCB(XOMEvent* event);
  static void MoveICursorCB(XOMEvent* event);
  static void ColorChangedCB(XOMEvent* event);
  static void ColorSpaceChangedCB(XOMEvent* event);
  static void RedrawOldNewSamplesCB(XOMEvent* event);

  WUXArea* topArea = nullptr;
  WUXArea* middleArea = nullptr;
  WUXLabel* basicLabel = nullptr;
  YXTTable* sampleTable = nullptr;
  WUXPixmap* planePixmap = nullptr;
  WUXPixmap* stripPixmap = nullptr;
  WUXDrawContext* planeContext = nullptr;
  WUXDrawContext* stripContext = nullptr;
  WUXLabel* modelLabel = nullptr;
  WUXOptionMenu* modelMenu = nullptr;
  WUXLabel* oldLabel = nullptr;
  WUXLabel* newLabel = nullptr;
  WUXPixmap* oldPixmap = nullptr;
  WUXPixmap* newPixmap = nullptr;
  WUXDrawContext* oldContext = nullptr;
  WUXDrawContext* newContext = nullptr;
  // Indexed by colour space: grey, RGB, CMYK, HLS.
  YXTCSpace* spaces[4] = {};
  int colorSpace = 1;
  // The applied colour, drawn as the old sample.
  XOMColorEx* reference = nullptr;
  // The working colour, drawn as the new sample and shared by pointer with the panels.
  XOMColorEx* current = nullptr;
  // Pixel positions of what is drawn now; the erase methods depend on them, so erase before
  // changing them.
  int cursorX = 0, cursorY = 0, stripCursorY = 0;
  // Nonzero from a press of button 1 on the strip until the release that ends the drag.
  int stripDrag = 0;
};

class WUX_API YXTColorPanel : public WUXWindow {
 public:
  template <class... A>
  YXTColorPanel(WUXParent* parent, const char* name, const ColorIF* color, A... args)
      : YXTColorPanel(parent, name, color, WUXResList(wuxKeyFromList, args...)) {}
  YXTColorPanel(WUXParent* parent, const char* name, const ColorIF* color, const WUXResList& resources);
  const char* GetClassName() const override { return "YXTColorPanel"; }

  // Sets both the working and the reference colour; null is ignored.
  void SetColorRef(const ColorIF* color);
  void SetColorSpace(int space);
  int GetColorSpace() const;
  // Gives the applied colour, while GetCurrentColorRef gives the one being edited. Either is null
  // if there is no selector.
  ColorIF* GetColorRef() const;
  ColorIF* GetCurrentColorRef() const;
  YXTColorSelector* GetSelector() const { return selector; }

 private:
  static void OkCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void DestroyCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);

  // Null until the constructor creates it, after the resources are set, so the forwarding methods
  // test it.
  YXTColorSelector* selector = nullptr;
};

// The colour panel as the widgets that offer a "More" colour reach it.
struct YXTColorPanelHooks;
WUX_API const YXTColorPanelHooks* YXTColorPanelStandardHooks();
