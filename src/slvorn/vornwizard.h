// The wizard intrinsics of scripts: the mouse cursor moved visibly to an
// element or a place, the primary display's size, and the information
// panel of a guided procedure with the main panel that owns it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/xom/events.h"

class WUXTextBlock;
class WUXWindow;

// The information panel of a wizard: one at a time, made by the main
// panel. Its window and text block are made when a text is first shown on
// a display.
class WizardInfoPanel : public XOMEvObject {
 public:
  explicit WizardInfoPanel(const char* name);
  ~WizardInfoPanel() override;
  WizardInfoPanel(const WizardInfoPanel&) = delete;
  WizardInfoPanel& operator=(const WizardInfoPanel&) = delete;
  const char* GetClassName() const override;

  // Sets the text into the panel's text block; null changes nothing.
  void UpdateInfoTB(const char* text);
  // Pops the panel's window up, making it on the primary display first.
  void PopupWindow();
  const char* GetName() const { return name; }
  // The text shown last (null before the first).
  const char* GetShownText() const { return shown; }
  WUXWindow* GetWindow() const { return window; }
  WUXTextBlock* GetTextBlock() const { return textBlock; }

 private:
  static void ObjectDestroyCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXTextBlock* textBlock = nullptr;
  char* name = nullptr;
  char* shown = nullptr;
  char* title = nullptr;
  char* help = nullptr;
  char* spare = nullptr;
  char** lines = nullptr;
};

// The main panel of a wizard: making one makes the information panel of
// the same name, which goes when the main panel is destroyed.
class WizardMainPanel : public XOMEvObject {
 public:
  explicit WizardMainPanel(const char* name);
  ~WizardMainPanel() override;
  WizardMainPanel(const WizardMainPanel&) = delete;
  WizardMainPanel& operator=(const WizardMainPanel&) = delete;
  const char* GetClassName() const override;

 private:
  static void ObjectDestroyCB(XOMEvent* event);

  char* name = nullptr;
};

// The information panel the last main panel made (null: none yet).
WizardInfoPanel* GetWizardInfoPanel();

struct WIZCursorPosition {
  int x;
  int y;
};

// The positions a visible move from (cx, cy) to (x, y) passes through, the
// target last, and the pause between two of them in microseconds.
std::vector<WIZCursorPosition> WIZCursorPath(int cx, int cy, int x, int y, int64_t* pause);
// WIZUpdate, WIZMoveCursor, WIZGetDisplayXSize and WIZGetDisplayYSize.
void RegisterWizardIntrinsics();
// The same, once per start of the language.
void VORNRegisterWizardIntrinsics();
