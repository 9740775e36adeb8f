// A one-shot question window: an optional icon, a message and a row of
// buttons whose labels the caller gives as one "|"-separated text, plus an
// optional Help button. PopupDialog waits for the answer and takes the
// dialog down, so a caller makes one, asks and never touches it again.
#pragma once

#include "wux/window.h"
#include "wux/wuxapi.h"

class WUXButton;
class WUXImage;
class WUXLabel;
class WUXPixmap;
class XOMEvent;

class WUX_API YXTCustomDialog : public WUXWindow {
 public:
  YXTCustomDialog(WUXParent* parent, const char* name, const char* title, int modality, int type, const char* message,
                  const char* labels, int defaultIndex, const char* helpTopic);
  ~YXTCustomDialog() override;
  YXTCustomDialog(const YXTCustomDialog&) = delete;
  YXTCustomDialog& operator=(const YXTCustomDialog&) = delete;

  // The number (from 1) of the button pressed; 0 when the window was
  // closed without one. The dialog is gone when this returns.
  int PopupDialog();

  int GetButtonCount() const { return buttonCount; }
  WUXButton* GetButton(int index) const { return index >= 0 && index < buttonCount ? buttons[index] : nullptr; }
  // The button that takes the keyboard when shown; null for none.
  WUXButton* GetDefaultButton() const { return GetButton(defaultIndex); }
  WUXButton* GetHelpButton() const { return helpButton; }
  WUXPixmap* GetIconPixmap() const { return iconPixmap; }
  WUXLabel* GetMessageLabel() const { return messageLabel; }

 private:
  static void RealizeCB(XOMEvent* event);
  static void ShownCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void ButtonSelectedCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  void DrawIcon();

  WUXArea* messageArea = nullptr;
  WUXImage* icon = nullptr;
  WUXPixmap* iconPixmap = nullptr;
  WUXLabel* messageLabel = nullptr;
  WUXArea* buttonsArea = nullptr;
  int buttonCount = 0;
  WUXButton** buttons = nullptr;
  WUXButton* helpButton = nullptr;
  char* helpTopic = nullptr;
  int defaultIndex = -1;
  int result = 0;
  int waiting = 0;  // inside PopupDialog
  int ended = 0;    // popped down while waiting
};
