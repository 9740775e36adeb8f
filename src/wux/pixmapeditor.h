// The pixmap text editor: one line of text edited in a rectangle of a
// pixmap and drawn by the toolkit itself, with a blinking caret, selection
// by mouse and keys, and the display's clipboard. Owners that draw their
// own content (tables, combo boxes, forms) give it the rectangle and the
// text, enable it while the user edits and read the text back when it
// reports the end of editing.
#pragma once

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"

class WUXPixmap;
class WUXDrawContext;

class WUX_API WUXPixmapEditor : public XOMEvObject {
 public:
  template <class... A>
  explicit WUXPixmapEditor(WUXPixmap* pixmap, A... args)
      : WUXPixmapEditor(pixmap, WUXResList(wuxKeyFromList, args...)) {}
  WUXPixmapEditor(WUXPixmap* pixmap, const WUXResList& resources);
  ~WUXPixmapEditor() override;

  const char* GetClassName() const override { return "WUXPixmapEditor"; }

  template <class... A>
  void Change(int firstKey, A... args) {
    FillPixmapEditor(WUXResList(firstKey, args...));
  }
  void Enable(int on);
  int IsEnabled() const { return enabled; }
  // Keeps the highlight and its anchor; the caret goes to the end.
  void SetText(const char* text, int notify);
  // The editor's own buffer, valid until the next change.
  const char* GetText() const { return text; }
  void SetCursorPos(int position);
  void HighlightText();
  void Cut();
  void Copy();
  void Paste();
  void InsertChar(char character);
  void DeleteChar();
  // 1 with the character position under the point, 0 when the point is
  // off the edit rectangle or the text is not laid out yet.
  int MouseToCharPosition(int x, int y, int* position);
  void Repaint();
  void ProcessMouseOrKeyEvent(XOMEvent* event);
  void SetDirectEventing(int on);
  int IsDirectEventingOn() const { return directEventing; }
  static void PixmapEventCB(XOMEvent* event);
  static void RepaintEventCB(XOMEvent* event);

  int GetCaret() const { return caret; }
  int GetAnchor() const { return anchor; }
  int GetHighlight() const { return highlight; }
  int GetCapacity() const { return capacity; }
  int HasChanged() const { return changed; }
  const XOMRect& GetEditRect() const { return editRect; }

 private:
  void FillPixmapEditor(const WUXResList& resources);
  void EnsureStringCapacity(int length);
  void CalculateStringSize();
  void ReplaceHighlightedRegion(const char* replacement);
  // A new string (free()) of the highlighted characters, or null.
  char* GetHighlightedText();
  void AddPixmapCallbacks();
  void RemovePixmapCallbacks();
  int Length() const;
  // The highlighted characters, cut to the text: a highlight left from a
  // longer text never reaches past this one.
  bool HighlightSpan(int* start, int* end) const;
  void Blink();

  WUXPixmap* pixmap = nullptr;
  int justify = 0;
  int font = -1;
  char* savedText = nullptr;
  char* text = nullptr;
  int capacity = 2000;
  WUXDrawContext* context = nullptr;
  XOMRect editRect{0, 0, 0, 0};
  int enabled = 0;
  int changed = 0;
  XOMColor background;
  XOMColor textColor;
  int* boundaries = nullptr;
  int boundaryCount = 0;
  int textHeight = 0;
  int caret = 0;
  int textX = 0;
  int textY = 0;
  int laidOut = 0;
  int pendingClick = 0;
  int clickX = 0;
  int clickY = 0;
  int margin = 3;
  XOMRect layoutRect{0, 0, 0, 0};
  int anchor = 0;
  int highlight = 0;
  int dragging = 0;
  // No press yet: far enough back that the next press is never a double
  // one, however young the process.
  static constexpr double kNoPress = -1e12;
  double lastPressTime = kNoPress;
  int caretVisible = 1;
  int directEventing = 1;
};
