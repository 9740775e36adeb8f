// Pixmap buttons: push buttons drawn by the toolkit itself inside a
// pixmap, with a thick, thin or flat bevel, a toggle state, an insensitive
// look made by stippling the image, and a combo mode whose small triangle
// marks a drop-down part (or, on bevelled buttons, a long press).
#pragma once

#include "wux/region.h"
#include "wux/wuxapi.h"

class WUX_API WUXPixmapButton : public WUXRegion {
 public:
  // The parent must be the pixmap.
  template <class... A>
  WUXPixmapButton(WUXParent* parent, const char* name, A... args)
      : WUXPixmapButton(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXPixmapButton(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXPixmapButton() override;

  const char* GetClassName() const override { return "WUXPixmapButton"; }
  int GetClassIndex() const override { return 25; }
  void NTVSetSensitive() override { Render(); }
  void NTVSetText() override { Render(); }
  void NTVChangeGeometry() override { Render(); }
  void NTVSetVisible() override;

  void SetPressed(int flag);
  int GetPressed() const { return pressed; }
  void SetComboPressed(int flag);
  int GetComboPressed() const { return comboPressed; }
  void SetComboMode(int flag);
  int GetComboMode() const { return comboMode; }
  void SetFlatButtonStyle(int flag);
  void SetImage(WUXImage* image, int resize, int redraw) override;
  virtual void ConvertXYPos(int px, int py, int* outX, int* outY) const;
  int ComboPressDetected(int px, int py) const;
  void ResetComboState();
  int IsThin() const { return thin; }
  int IsFlat() const { return flat; }

 protected:
  void ClearButtonArea();
  void Render();
  void RenderButton();
  void RenderButtonBorders(int sunken);
  void RenderDarkButtonBordersPressed();
  void RenderFlatButtonBorders();
  void RenderFlatBorders(int bx, int by, int bw, int bh);
  void RenderButtonText();
  void RenderButtonImage();
  void RenderCombo();
  void RenderComboBorders(int sunken);
  void RenderFlatComboBorders();
  void RenderComboTriangle(int tx, int ty, int size);
  WUXImage* CreateInsensitiveImage(const WUXImage* source);
  void NTVInitSize();
  void NTVTogglePressed();

 private:
  static void ExposeCB(XOMEvent* event);
  static void PressedCB(XOMEvent* event);
  static void ReleasedCB(XOMEvent* event);
  static void EnterCB(XOMEvent* event);
  static void LeaveCB(XOMEvent* event);
  static void TimeCB(XOMEvent* event);
  // Ties the context to the button in the colour, line width 1; false
  // when nothing can be drawn.
  bool Pen(const XOMColor& color);
  int BorderWidth() const { return thin || flat ? 1 : 2; }
  int BevelWidth() const { return flat && comboMode ? width - comboWidth : width; }
  // The parent's colour as it is now: a tool bar's pixmap takes its
  // window's background only once it is placed in the window, after its
  // buttons are made.
  XOMColor FlatColor() const { return background ? *background : parent ? parent->GetBackground() : parentBackground; }
  void SendComboEvent(XOMEvent* event, int button);
  void SetCallbacks(bool on);

  XOMColor dark;
  XOMColor light;
  XOMColor shadow;
  XOMColor parentBackground;
  XOMColor insensitiveText;
  WUXDrawContext* context = nullptr;
  int pressed = 0;
  int pressInProgress = 0;
  int thin = 0;
  int autoRaise = 0;
  int flat = 0;
  int comboMode = 0;
  int comboPressed = 0;
  int comboWidth = 9;
  int triangleSize = 5;
  double lastComboPress = -1;
  double pressStart = -1;
  int pressButton = -1;
  int releaseButton = -1;
  WUXImage* buttonImage = nullptr;
  WUXImage* insensitiveImage = nullptr;
  // Set while the constructor sizes the button: it is not drawn before it
  // has its place.
  int building = 1;
};
