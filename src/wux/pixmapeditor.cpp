// The editor's text and selection operations, its measuring and painting
// with the caret, the mouse position as a character position, enabling
// over the pixmap's events, blinking, the clipboard, and key handling.
#include "wux/pixmapeditor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imptime.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

// Edits a line of text inside a rectangle of a pixmap, turning key and mouse events into changes
// of the text, the caret and the selection. The selection is a signed count, highlight, from a
// fixed anchor, and HighlightSpan turns the pair into an ordered range. Inserting and deleting
// leave the drawing to Repaint, which measures the text, scrolls it to keep the caret in view and
// fills boundaries, the table in which mouse positions are looked up. Enable starts and ends a
// session: it adds and removes callbacks, starts the blinking and reports changed text at the end.
XOMColor Black() {
  XOMColor color(0, 0, 0);
  color.SetByName("Black");
  return color;
}

constexpr double kDoubleClickMicros = 250000;

}  // namespace

WUXPixmapEditor::WUXPixmapEditor(WUXPixmap* pixmap, const WUXResList& resources) : pixmap(pixmap), textColor(Black()) {
  if (pixmap) {
    background = pixmap->GetBackground();
    context = new WUXDrawContext(pixmap, wuxEnd);
  }
  // Zeroed memory makes text a valid empty string, so Length works even when the resources bring
  // no text.
  text = static_cast<char*>(std::calloc(static_cast<size_t>(capacity), 1));
  FillPixmapEditor(resources);
}

// The drawing context belongs to the pixmap, which deletes it with itself.
WUXPixmapEditor::~WUXPixmapEditor() {
  std::free(boundaries);
  std::free(text);
  std::free(savedText);
}

int WUXPixmapEditor::Length() const { return static_cast<int>(std::strlen(text)); }

void WUXPixmapEditor::FillPixmapEditor(const WUXResList& resources) {
  // A missing colour falls back to black or to the pixmap's background, while missing text,
  // justification and font leave the current ones as they are.
  if (const auto* color = static_cast<const XOMColor*>(resources.GetPtr(wuxDrawColor, nullptr)))
    textColor = *color;
  else
    textColor = Black();
  if (context) context->Change(wuxDrawColor, &textColor, wuxEnd);
  if (const auto* color = static_cast<const XOMColor*>(resources.GetPtr(wuxBackground, nullptr)))
    background = *color;
  else if (pixmap)
    background = pixmap->GetBackground();
  if (resources.Exist(wuxJustify)) justify = resources.GetInt(wuxJustify, justify);
  if (resources.Exist(wuxText)) SetText(static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), 0);
  if (resources.Exist(wuxXOff) && resources.Exist(wuxYOff)) {
    // A click can be matched to a character once the text has been measured and placed, so it is
    // kept until Repaint does that.
    pendingClick = 1;
    clickX = resources.GetInt(wuxXOff, 0);
    clickY = resources.GetInt(wuxYOff, 0);
  }
  if (resources.Exist(wuxDrawFont)) {
    font = resources.GetInt(wuxDrawFont, font);
    if (context) context->Change(wuxDrawFont, font, wuxEnd);
  }
  if (const auto* rect = static_cast<const XOMRect*>(resources.GetPtr(wuxClipRect, nullptr))) {
    editRect = *rect;
    if (context) context->Change(wuxClipRect, &editRect, wuxEnd);
  }
  if (const auto* rect = static_cast<const XOMRect*>(resources.GetPtr(wuxTextRect, nullptr)))
    layoutRect = *rect;
  else
    layoutRect = editRect;
}

void WUXPixmapEditor::EnsureStringCapacity(int length) {
  // A length equal to capacity must grow too, since the closing zero needs a byte. At capacity 50,
  // length 49 fits and length 50 leads to a buffer of 70 bytes.
  if (length < capacity) return;
  const int grown = length + 20;
  auto* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(grown), 1));
  std::memcpy(buffer, text, std::strlen(text) + 1);
  std::free(text);
  text = buffer;
  capacity = grown;
}

void WUXPixmapEditor::SetText(const char* newText, int notify) {
  changed = 0;
  if (!newText) newText = "";
  const int length = static_cast<int>(std::strlen(newText));
  EnsureStringCapacity(length);
  // The copy is made before savedText is freed because the Escape key passes savedText itself as
  // newText.
  std::memmove(text, newText, static_cast<size_t>(length) + 1);
  std::free(savedText);
  savedText = strdup(text);
  if (notify) SendEvent(new WUXValueChangedEvent);
  caret = length;
  // Clearing laidOut makes the next Repaint place the text afresh, which drops the old scroll
  // offset.
  laidOut = 0;
  SendEvent(new WUXExposeEvent);
}

void WUXPixmapEditor::InsertChar(char character) {
  changed = 1;
  const int length = Length();
  EnsureStringCapacity(length + 1);
  caret = std::clamp(caret, 0, length);
  // The count takes in the closing zero: inserting at caret 2 in "abcd" moves three bytes, c, d
  // and the zero.
  std::memmove(text + caret + 1, text + caret, static_cast<size_t>(length - caret) + 1);
  text[caret] = character;
  ++caret;
}

// Removes the character before the caret. The Delete key uses it too, by stepping the caret
// forward first.
void WUXPixmapEditor::DeleteChar() {
  const int length = Length();
  caret = std::min(caret, length);
  if (caret <= 0) return;
  changed = 1;
  std::memmove(text + caret - 1, text + caret, static_cast<size_t>(length - caret) + 1);
  --caret;
}

bool WUXPixmapEditor::HighlightSpan(int* start, int* end) const {
  if (!highlight) return false;
  const int length = Length();
  // Both ends are clamped because anchor and highlight may outlast the text they were set on.
  // Anchor 5 with highlight -3 gives the span 2 to 5.
  const int a = std::clamp(anchor, 0, length);
  const int b = std::clamp(anchor + highlight, 0, length);
  *start = std::min(a, b);
  *end = std::max(a, b);
  return true;
}

void WUXPixmapEditor::ReplaceHighlightedRegion(const char* replacement) {
  int start = 0, end = 0;
  if (!HighlightSpan(&start, &end)) return;
  changed = 1;
  if (!replacement) replacement = "";
  const int length = Length(), added = static_cast<int>(std::strlen(replacement));
  // A long paste needs room as much as typing does.
  EnsureStringCapacity(length - (end - start) + added);
  // The tail moves before the replacement is written, or a longer replacement would overwrite it.
  // Replacing "bc" in "abcdef" by "XYZ" moves "def" and the zero from index 3 to index 4.
  std::memmove(text + start + added, text + end, static_cast<size_t>(length - end) + 1);
  std::memcpy(text + start, replacement, static_cast<size_t>(added));
  caret = start + added;
  highlight = 0;
}

// The caller releases the copy with free. Null means that nothing is highlighted.
char* WUXPixmapEditor::GetHighlightedText() {
  int start = 0, end = 0;
  if (!HighlightSpan(&start, &end)) return nullptr;
  char* copy = strndup(text + start, static_cast<size_t>(end - start));
  DebugOver(2, "highlighted text is %s\n", copy);
  return copy;
}

void WUXPixmapEditor::HighlightText() {
  const int length = Length();
  anchor = 0;
  caret = length;
  highlight = length;
  Repaint();
}

void WUXPixmapEditor::SetCursorPos(int position) {
  if (!enabled) return;
  const int length = Length();
  if (position < 0) position = length;
  caret = std::clamp(position, 0, length);
  DebugOver(2, "Cursor position is %d\n", caret);
  Repaint();
}

void WUXPixmapEditor::CalculateStringSize() {
  const int length = Length();
  // boundaries[i] holds the width of the first i characters, so n characters need n + 1 entries
  // and entry 0 stays 0.
  if (boundaryCount < length + 1) {
    std::free(boundaries);
    boundaryCount = length + 1;
    boundaries = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(boundaryCount)));
  }
  std::fill(boundaries, boundaries + boundaryCount, 0);
  int w = 0, h = 0;
  if (length == 0) {
    // Nothing to measure but the caret's height.
    WUXStringSize(pixmap, "", &w, &textHeight, font);
    return;
  }
  // Short texts are measured prefix by prefix, which takes in any effect neighbouring characters
  // have on the width. From 100 characters on, single widths are added up instead, with far fewer
  // calls.
  if (length < 100) {
    char* prefix = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    for (int i = 1; i <= length; ++i) {
      std::memcpy(prefix, text, static_cast<size_t>(i));
      prefix[i] = '\0';
      WUXStringSize(pixmap, prefix, &w, &h, font);
      boundaries[i] = w;
      textHeight = h;
    }
    std::free(prefix);
    return;
  }
  // Each distinct character once: a repaint costs at most 256 measurements.
  int widths[256];
  bool known[256] = {};
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!known[c]) {
      const char one[2] = {static_cast<char>(c), '\0'};
      WUXStringSize(pixmap, one, &widths[c], &h, font);
      textHeight = std::max(textHeight, h);
      known[c] = true;
    }
    boundaries[i + 1] = boundaries[i] + widths[c];
  }
}

void WUXPixmapEditor::Repaint() {
  if (!enabled || !context) return;
  CalculateStringSize();
  const int length = Length();
  caret = std::clamp(caret, 0, length);
  if (!laidOut) {
    // laidOut is set before the pending click is looked up, because MouseToCharPosition returns 0
    // without it. textX must be known by then as well.
    laidOut = 1;
    context->CalculateTextPosition(&layoutRect, justify, text, &textX, &textY);
    if (pendingClick) {
      int position = 0;
      if (MouseToCharPosition(clickX, clickY, &position)) caret = position;
      pendingClick = 0;
    }
  }
  // A caret outside the visible part is pulled in by margin, and textX shifts with it. With
  // editRect.x 10, width 100, margin 2, textX 10 and a caret boundary of 130 in a pixmap 400 wide,
  // cx goes from 140 to 107 and textX to -23.
  int cx = textX + boundaries[caret];
  bool adjust = false;
  if (cx < editRect.x) {
    cx = editRect.x + margin;
    adjust = true;
  } else if (pixmap && cx >= pixmap->GetXSize()) {
    cx = pixmap->GetXSize() - margin - 1;
    adjust = true;
  } else if (cx >= editRect.x + editRect.width) {
    cx = editRect.x + editRect.width - margin - 1;
    adjust = true;
  }
  if (adjust) textX = cx - boundaries[caret];
  context->Change(wuxDrawColor, &background, wuxEnd);
  context->FillRectangle(editRect.x, editRect.y, editRect.width, editRect.height);
  context->Change(wuxDrawColor, &textColor, wuxEnd);
  context->DrawText(textX, textY, text);
  int start = 0, end = 0;
  if (HighlightSpan(&start, &end)) {
    const int x1 = textX + boundaries[start], x2 = textX + boundaries[end];
    const XOMColor grey(120, 120, 120), white(255, 255, 255);
    context->Change(wuxDrawColor, &grey, wuxEnd);
    context->FillRectangle(x1, textY, x2 - x1, -textHeight);
    const int left = std::max(x1, editRect.x), right = std::min(x2, editRect.x + editRect.width);
    // The whole text is drawn again in white, clipped to the visible part of the selection. A
    // selection scrolled out of view would give a negative width, hence the 0. The old clip must
    // be put back afterwards for later drawing.
    const XOMRect clip(left, textY - textHeight + 1, std::max(right - left, 0), textHeight);
    context->Change(wuxClipRect, &clip, wuxDrawColor, &white, wuxEnd);
    context->DrawText(textX, textY, text);
    context->Change(wuxClipRect, &editRect, wuxDrawColor, &textColor, wuxEnd);
  } else if (caretVisible) {
    // The caret covers textHeight rows ending at textY: textY 20 and textHeight 12 give rows 9 to
    // 20.
    const int top = textY - textHeight + 1;
    context->DrawLine(cx, textY, cx, top);
    context->DrawLine(cx - 2, textY - 1, cx + 2, textY - 1);
    context->DrawLine(cx - 2, top, cx + 2, top);
  }
}

int WUXPixmapEditor::MouseToCharPosition(int x, int y, int* position) {
  if (!laidOut || !editRect.Contains(x, y) || !boundaries) return 0;
  const int length = Length();
  int at = 0;
  // Near an edge the answer is one step from the caret instead of the nearest boundary, so
  // dragging there moves the caret on and lets Repaint scroll.
  if (x <= editRect.x + margin) {
    at = std::max(caret - 1, 0);
  } else if (x >= editRect.x + editRect.width - margin) {
    at = std::min(caret + 1, length);
  } else {
    int best = -1;
    for (int i = 0; i <= length && i < boundaryCount; ++i) {
      const int distance = std::abs(textX + boundaries[i] - x);
      // The strict comparison keeps the lower position on a tie. With textX 10, boundaries 0, 7
      // and 14 and x 20, the distances are 10, 3 and 4, so position 1 wins.
      if (best < 0 || distance < best) {
        best = distance;
        at = i;
      }
    }
  }
  if (position) *position = at;
  return 1;
}

void WUXPixmapEditor::AddPixmapCallbacks() {
  if (!pixmap) return;
  for (int code : {int{WUXKeyPressEvent::Code}, int{WUXButtonPressEvent::Code}, int{WUXDoubleButtonPressEvent::Code},
                   int{WUXLoseFocusEvent::Code}})
    pixmap->AddCallback(code, PixmapEventCB, EvImmediate, this, nullptr);
  pixmap->AddCallback(WUXButtonMotionEvent::Code, PixmapEventCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXButtonReleaseEvent::Code, PixmapEventCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXLeaveEvent::Code, PixmapEventCB, EvLow, this, nullptr);
  pixmap->AddCallback(WUXExposeEvent::Code, RepaintEventCB, EvLow, this, nullptr);
}

void WUXPixmapEditor::RemovePixmapCallbacks() {
  // This names PixmapEventCB alone; the exposure callback is RepaintEventCB, which Enable removes
  // separately.
  if (pixmap) pixmap->RemoveCallback(-1, PixmapEventCB, EvAny, this, nullptr);
}

void WUXPixmapEditor::Enable(int on) {
  on = on ? 1 : 0;
  if (on == enabled) return;
  if (on) {
    // This must precede Repaint, which returns at once while enabled is 0.
    enabled = 1;
    if (directEventing) AddPixmapCallbacks();
    highlight = dragging = 0;
    lastPressTime = kNoPress;
    caretVisible = 1;
    Repaint();
    SendEvent(new WUXGainFocusEvent);
    AddCallback(WUXTimedEvent::Code, PixmapEventCB, EvLow, this, nullptr);
    SendDelayedEvent(new WUXTimedEvent, 0.02);
    return;
  }
  // Cleared first, so a handler that calls Enable(0) again returns at the top, and a late Blink
  // does not order another timer.
  enabled = 0;
  if (pixmap) pixmap->RemoveCallback(WUXExposeEvent::Code, RepaintEventCB, EvAny, this, nullptr);
  RemovePixmapCallbacks();
  RemoveCallback(WUXTimedEvent::Code, PixmapEventCB, EvAny, this, nullptr);
  if (changed) {
    SendEvent(new WUXValueChangedEvent);
    Debug("Text Has Changed.\n");
    changed = 0;
  }
  if (pixmap) {
    auto* expose = new WUXExposeEvent;
    // The pixmap is told to redraw the edited area, so its own contents can replace the editor's
    // picture.
    expose->rect = editRect;
    pixmap->SendEvent(expose);
  }
  SendEvent(new WUXLoseFocusEvent);
}

void WUXPixmapEditor::SetDirectEventing(int on) {
  on = on ? 1 : 0;
  if (on == directEventing) return;
  directEventing = on;
  if (!on) return;
  if (enabled)
    AddPixmapCallbacks();
  else
    RemovePixmapCallbacks();
}

void WUXPixmapEditor::PixmapEventCB(XOMEvent* event) {
  if (auto* editor = static_cast<WUXPixmapEditor*>(event->GetTarget())) editor->ProcessMouseOrKeyEvent(event);
}

void WUXPixmapEditor::RepaintEventCB(XOMEvent* event) {
  auto* editor = static_cast<WUXPixmapEditor*>(event->GetTarget());
  // A burst of exposures gives one repaint.
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, nullptr, nullptr, RepaintEventCB, nullptr);
  if (editor) editor->Repaint();
}

void WUXPixmapEditor::Blink() {
  if (!enabled) return;
  caretVisible = !caretVisible;
  Repaint();
  // Each blink orders the next, so the caret is shown and hidden for a second in turn until the
  // editor is disabled.
  SendDelayedEvent(new WUXTimedEvent, 1.0);
}

void WUXPixmapEditor::Copy() {
  // With no selection Copy takes the whole text and leaves it highlighted, whereas Cut does
  // nothing. An empty text still gives no highlight, so the clipboard keeps its contents.
  if (!highlight) HighlightText();
  char* copy = GetHighlightedText();
  if (!copy) return;
  WUXDisplay* display = pixmap && pixmap->GetDisplay() ? pixmap->GetDisplay() : WUXGetFirstDisplay();
  if (display) display->SetClipboardText(copy);
  std::free(copy);
}

void WUXPixmapEditor::Cut() {
  char* copy = GetHighlightedText();
  if (!copy) return;
  ReplaceHighlightedRegion("");
  WUXDisplay* display = pixmap && pixmap->GetDisplay() ? pixmap->GetDisplay() : WUXGetFirstDisplay();
  if (display) display->SetClipboardText(copy);
  std::free(copy);
}

void WUXPixmapEditor::Paste() {
  WUXDisplay* display = pixmap && pixmap->GetDisplay() ? pixmap->GetDisplay() : WUXGetFirstDisplay();
  char* pasted = display ? display->GetClipboardText() : nullptr;
  if (!pasted) return;
  if (highlight) {
    ReplaceHighlightedRegion(pasted);
  } else {
    for (const char* p = pasted; *p; ++p) {
      Debug("Inserting %c\n", *p);
      InsertChar(*p);
    }
  }
  std::free(pasted);
}

void WUXPixmapEditor::ProcessMouseOrKeyEvent(XOMEvent* event) {
  if (!event) return;
  switch (event->GetCode()) {
    case WUXButtonPressEvent::Code: {
      const auto* press = static_cast<const WUXButtonEvent*>(event);
      if (press->button != 1) return;
      const double now = GetMicroSeconds();
      int position = 0;
      // A second press within a quarter of a second selects the whole text instead of placing the
      // caret.
      if (now - lastPressTime < kDoubleClickMicros) {
        HighlightText();
      } else if (MouseToCharPosition(press->x, press->y, &position)) {
        highlight = 0;
        caret = position;
        Repaint();
        anchor = position;
        dragging = 1;
        Debug("Starting highlight\n");
      }
      lastPressTime = now;
      return;
    }
    case WUXButtonMotionEvent::Code: {
      if (!dragging) return;
      const auto* motion = static_cast<const WUXButtonEvent*>(event);
      int position = 0;
      if (MouseToCharPosition(motion->x, motion->y, &position)) {
        // Motion that stays at the same character changes nothing, so the repaint is skipped.
        if (position == caret && highlight == position - anchor) return;
        caret = position;
        highlight = position - anchor;
        DebugOver(2, "Highlight to %d\n", position - anchor);
      } else if (motion->x < editRect.x) {
        // Outside the rectangle the selection changes by one character per motion event and stops
        // at the ends of the text: with anchor 3 in a text of 10, highlight stays between -3 and
        // 7.
        highlight = std::max(highlight - 1, -anchor);
      } else {
        highlight = std::min(highlight + 1, Length() - anchor);
      }
      Repaint();
      return;
    }
    case WUXButtonReleaseEvent::Code:
      dragging = 0;
      return;
    case WUXDoubleButtonPressEvent::Code:
      if (static_cast<const WUXButtonEvent*>(event)->button == 1) HighlightText();
      return;
    case WUXLoseFocusEvent::Code:
      Enable(0);
      return;
    case WUXTimedEvent::Code:
      Blink();
      return;
    case WUXKeyPressEvent::Code:
      break;
    default:
      return;
  }
  const auto* key = static_cast<const WUXKeyPressEvent*>(event);
  const bool shift = key->modifier == 1;
  const int length = Length();
  switch (key->key) {
    case WUXKeyReturn:
      // Events go out in a fixed order: value changed if the text was edited, then focus lost,
      // then select.
      Enable(0);
      SendEvent(new WUXSelectEvent);
      return;
    case WUXKeyEscape:
      // This puts back the text last given to SetText and clears changed, so Enable(0) reports no
      // new value.
      SetText(savedText, 0);
      Enable(0);
      return;
    case WUXKeyLeft:
      if (caret == 0) {
        if (!shift) highlight = 0;
        return;
      }
      if (shift) {
        // The first shifted move fixes the anchor where the caret stands. From caret 4, two
        // shifted steps left give anchor 4, caret 2 and highlight -2.
        if (!highlight) anchor = caret;
        --caret;
        highlight = caret - anchor;
      } else {
        --caret;
        highlight = 0;
      }
      Repaint();
      return;
    case WUXKeyRight:
      if (caret >= length) {
        if (!shift) {
          highlight = 0;
          Repaint();
        }
        return;
      }
      if (shift) {
        if (!highlight) anchor = caret;
        ++caret;
        highlight = caret - anchor;
      } else {
        ++caret;
        highlight = 0;
      }
      Repaint();
      return;
    case WUXKeyDelete:
      if (highlight) {
        ReplaceHighlightedRegion("");
      } else if (caret < length) {
        ++caret;
        DeleteChar();
      }
      Repaint();
      return;
    case WUXKeyF2:
      // The key switches between all selected and none. A full selection made backwards has
      // highlight -length, so it is first turned into a forward one.
      if (highlight == length) {
        highlight = 0;
        caret = length;
      } else {
        HighlightText();
      }
      Repaint();
      return;
    case WUXKeyHome:
      if (caret == 0) return;
      if (shift) {
        if (!highlight) anchor = caret;
        caret = 0;
        highlight = -anchor;
      } else {
        highlight = 0;
        caret = 0;
      }
      Repaint();
      return;
    case WUXKeyEnd:
      if (caret >= length) return;
      if (shift) {
        if (!highlight) anchor = caret;
        highlight = length - anchor;
      } else {
        highlight = 0;
      }
      caret = length;
      Repaint();
      return;
    case WUXKeyBackSpace:
      if (highlight)
        ReplaceHighlightedRegion("");
      else if (caret > 0)
        DeleteChar();
      Repaint();
      return;
    default:
      break;
  }
  if (key->modifier == 4) {
    // The three codes for each action are spaced like control code, capital and small letter in
    // ASCII: 67 less 64 is 3, and 67 plus 32 is 99.
    switch (key->key) {
      case 3:
      case 67:
      case 99:
        Copy();
        break;
      case 22:
      case 86:
      case 118:
        Paste();
        break;
      case 24:
      case 88:
      case 120:
        Cut();
        break;
      default:
        break;
    }
    Repaint();
    return;
  }
  // The range test must come before isprint, whose behaviour is undefined for values other than
  // EOF that do not fit in an unsigned char.
  if ((key->modifier == 0 || key->modifier == 1) && key->key >= 0 && key->key <= 255 && std::isprint(key->key)) {
    if (highlight) {
      const char one[2] = {static_cast<char>(key->key), '\0'};
      ReplaceHighlightedRegion(one);
    } else {
      InsertChar(static_cast<char>(key->key));
    }
    Repaint();
  }
}
