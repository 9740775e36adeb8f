// The display as an element: the root of everything the program shows, its
// children the top-level windows, its rectangle the screen. The first
// display made is the default display. It keeps the display-wide state
// (margin, cursor, dialog images, switches, the virtual display
// configuration) and offers the display-wide services; its native half is
// reached through a table that the native layer installs.
#pragma once

#include "base/omxrst/pixmap.h"
#include "base/xom/color.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXDisplay;
class WUXImage;
class WUXImageCursor;

typedef int WUXCursor;
typedef int WUXDialogType;
typedef int WUXCtrlColors;

// Opens the native display: sets the display's rectangle (_Move, _Resize)
// to the screen. The native layer installs it; without one the display
// keeps an empty rectangle.
typedef void (*WUXDisplayOpener)(WUXDisplay* display, const char* name, int depth);
WUX_API WUXDisplayOpener WUXSetDisplayOpener(WUXDisplayOpener opener);

// The native operations of a display after it is open; any entry may be
// null, and then the operation does nothing (or answers nothing).
struct WUXDisplayHooks {
  void (*destroy)(WUXDisplay* display);
  void (*setCursor)(WUXDisplay* display, WUXCursor cursor);
  void (*setImageCursor)(WUXDisplay* display, WUXCursor kind, WUXImageCursor* cursor);
  void (*showCursor)(WUXDisplay* display);
  void (*moveCursor)(WUXDisplay* display, int x, int y);
  void (*getCursorPos)(WUXDisplay* display, int* x, int* y);
  void (*beep)(WUXDisplay* display, int volume);
  char* (*getClipboardText)(WUXDisplay* display);
  void (*setClipboardText)(WUXDisplay* display, const char* text);
  XOMColor (*getCtrlColor)(WUXDisplay* display, WUXCtrlColors which);
  XOMColor (*getMenuColor)(WUXDisplay* display);
  XOMColor (*getBackground)(WUXDisplay* display);
  XOMColor (*getForeground)(WUXDisplay* display);
  void (*getPreferPixmap)(WUXDisplay* display, PMHPreferPixmap* layout);
  void* (*getFocus)(WUXDisplay* display);
};
WUX_API const WUXDisplayHooks* WUXSetDisplayHooks(const WUXDisplayHooks* native);

// Shows a message dialog and answers 1 for its first button and 0 for its
// second (the message box's own code installs it); without one the dialog
// answers 1.
typedef int (*WUXDialogShower)(WUXDisplay* display, WUXDialogType type, const char* title, char** lines, char** buttons,
                               int defaultButton);
WUX_API WUXDialogShower WUXSetDialogShower(WUXDialogShower shower);

class WUX_API WUXDisplay : public WUXParent {
 public:
  template <class... A>
  explicit WUXDisplay(const char* name, A... args) : WUXDisplay(name, WUXResList(wuxKeyFromList, args...)) {}
  WUXDisplay(const char* name, const WUXResList& resources);
  ~WUXDisplay() override;

  const char* GetClassName() const override { return "WUXDisplay"; }
  int GetClassIndex() const override { return 0; }
  int IsRealized() const override { return 1; }
  int IsMovable() const override { return 0; }
  void NTVRealize() override {}
  void* GetNTVElement() const override { return native; }
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  // The default margin: 3 on screens narrower than 1024 pixels, else 6.
  int GetIndent() const { return defaultMargin; }
  void* GetNTVDisplay() const { return native; }
  // The native layer keeps its record here.
  void SetNTVDisplay(void* record) { native = record; }
  void* GetInstance() const { return instance; }
  static WUXDisplay* GetDefaultDisplay() { return defaultDisplay; }

  int PopupDialog(WUXDialogType type, const char* title, const char* message, const char* buttons, int defaultButton);
  // The native box of a dialog, lines and labels split already.
  int NTVPopupDialog(WUXDialogType type, const char* title, char** lines, char** buttons, int defaultButton);
  static void PushResponse(int response);
  // 1 and the pushed response, which is used up, when one is waiting;
  // else 0. Callers that answer without a display take it here.
  static int TakePushedResponse(int* response);
  void SetDialogImage(WUXDialogType type, WUXImage* image);
  WUXImage* GetDialogImage(WUXDialogType type) const;
  void SetCursor(WUXCursor cursor, const XOMColor* color);
  WUXCursor GetCursor() const { return cursor; }
  void SetImageCursor(WUXCursor cursor, WUXImageCursor* image);
  WUXImageCursor* GetImageCursor(WUXCursor cursor) const;
  void ShowCursor(int flag);
  int IsCursorShown() const { return cursorShown; }
  void MoveCursor(int x, int y);
  void GetCursorPos(int* x, int* y);
  char* GetClipboardText();
  void SetClipboardText(const char* text);
  void Beep(int volume);
  XOMColor GetCtrlColor(WUXCtrlColors which);
  XOMColor GetMenuColor();
  WUXElement* GetFocus(WUXElement* element);
  PMHPreferPixmap* GetPreferPixmap();
  void SetShowToolTip(int flag) { showToolTip = flag; }
  int CanShowToolTip() const { return showToolTip; }
  void SetCustomMouseTracking(int flag) { customMouseTracking = flag; }
  int GetCustomMouseTracking() const { return customMouseTracking; }
  void SetWarningModality(int flag) { warningModality = flag; }
  int GetWarningModality() const { return warningModality; }
  // The virtual display configuration, -1 in each place when none.
  const int* GetVirtualDisplay() const { return virtualDisplay; }

 protected:
  void* native = nullptr;
  int defaultMargin = 3;
  int virtualDisplay[4] = {-1, -1, -1, -1};
  int cursorShown = 1;
  int warningModality = 0;
  int showToolTip = 0;
  int customMouseTracking = 0;
  WUXCursor cursor = 0;
  WUXImageCursor* imageCursors[3] = {nullptr, nullptr, nullptr};
  WUXImage* dialogImages[4] = {nullptr, nullptr, nullptr, nullptr};
  void* instance = nullptr;

 private:
  void ReadVirtualDisplay(const WUXResList& resources);

  static WUXDisplay* defaultDisplay;
};

WUX_API WUXDisplay* WUXGetFirstDisplay();
// Drops the trailing blanks of a dialog title and, of a run of trailing
// punctuation, all but the first mark. Works in place.
WUX_API void WUXTrimDialogTitle(char* title);
