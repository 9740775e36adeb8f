// The pixmap button's drawing (bevels, flat borders, text, image,
// stippled insensitive image, combo triangle) and its handling of exposure,
// presses, long presses, releases, entering and leaving.
#include "wux/pixmapbutton.h"

#include <cstdlib>

#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// Draws a push button into its parent pixmap and turns mouse events into select and combo events.
// Drawing goes through Pen, which checks that drawing is possible and ties the context to the
// button, and the bevel follows the thin, flat, pressed and comboPressed fields. A press previews
// the toggled bevel, a release in the button body sends the select event, and leaving in between
// cancels it. The combo part opens at once on flat buttons, and on bevelled ones after a press
// held for 0.75 seconds, timed through pressStart and a delayed event.
XOMColor Named(const char* name) {
  XOMColor color;
  color.SetByName(name);
  return color;
}

// Seconds since the epoch, to the millisecond.
double Now() { return std::atof(IMPTime(nullptr, 14)); }

}  // namespace

// While the members are set up, building stays 1 and Pen refuses to draw, so a call that ends in
// Render leaves the pixmap alone. Style and combo mode must be read before NTVInitSize, which uses
// them for padding and width.
WUXPixmapButton::WUXPixmapButton(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXRegion(parent, name, 1, 1),
      dark(Named("black")),
      light(Named("white")),
      shadow(Named("grey")),
      parentBackground(parent ? parent->GetBackground() : XOMColor(0, 0, 0)),
      insensitiveText(Named("grey")) {
  resources.SetupColors(this);
  if (!foreground) {
    const XOMColor black(0, 0, 0);
    SetColor(&black, nullptr);
  }
  // With a parent of a different class index context stays null, Pen returns false and nothing is
  // drawn.
  if (parent && parent->GetClassIndex() == 11) context = new WUXDrawContext(static_cast<WUXPixmap*>(parent), wuxEnd);
  if (resources.Exist(wuxText)) _SetText(static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), 0);
  justify = resources.GetInt(wuxJustify, 0);
  resources.SetupCallbacks(this);
  if (const auto* given = static_cast<WUXImage*>(resources.GetPtr(wuxImage, nullptr))) {
    // The button keeps its own copy, which the destructor deletes. The call below names the base
    // class because the override in this class would delete buttonImage before copying it.
    buttonImage = new WUXImage(*given);
    WUXRegion::SetImage(buttonImage, 0, 0);
  }
  switch (resources.GetInt(wuxButtonStyle, 0)) {
    case 1:
      thin = 1;
      break;
    case 4:
      thin = autoRaise = 1;
      break;
    case 5:
      flat = 1;
      break;
    default:
      break;
  }
  comboMode = resources.GetInt(wuxComboMode, 0);
  NTVInitSize();
  int nx, ny;
  resources.SetupGeometry(this, &nx, &ny, &width, &height);
  x = nx;
  y = ny;
  // Exposure is registered apart from SetCallbacks, so hiding the button removes its mouse and
  // timer callbacks but leaves this one.
  AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
  SetCallbacks(true);
  trackInsensitive = 1;
  building = 0;
}

// The context belongs to the pixmap, which deletes it with itself.
WUXPixmapButton::~WUXPixmapButton() {
  delete buttonImage;
  delete insensitiveImage;
}

void WUXPixmapButton::SetCallbacks(bool on) {
  struct Registration {
    int code;
    XOMEventCallback fn;
    EvPriority priority;
  };
  static const Registration kCallbacks[] = {{WUXButtonPressEvent::Code, PressedCB, EvImmediate},
                                            {WUXButtonReleaseEvent::Code, ReleasedCB, EvImmediate},
                                            {WUXEnterEvent::Code, EnterCB, EvNormal},
                                            {WUXLeaveEvent::Code, LeaveCB, EvUrgent},
                                            {WUXTimedEvent::Code, TimeCB, EvImmediate}};
  for (const Registration& r : kCallbacks) {
    if (on)
      AddCallback(r.code, r.fn, r.priority, this, nullptr);
    else
      RemoveCallback(r.code, r.fn, EvAny, this, nullptr);
  }
}

void WUXPixmapButton::NTVSetVisible() {
  if (visible) {
    SetCallbacks(true);
    Render();
    return;
  }
  // The area is cleared while the button still counts as shown.
  visible = 1;
  // Pen refuses to draw once visible is 0, so clearing after the reset would leave the old picture
  // standing.
  ClearButtonArea();
  visible = 0;
  SetCallbacks(false);
}

void WUXPixmapButton::SetPressed(int flag) {
  if (flag == pressed) return;
  pressed = flag;
  NTVTogglePressed();
}

void WUXPixmapButton::SetComboPressed(int flag) {
  // The time is stamped even when the flag does not change, because PressedCB opens nothing within
  // 0.1 seconds of it. A click that closes a drop-down and also reaches the button then does not
  // open it again.
  lastComboPress = Now();
  if (flag == comboPressed) return;
  comboPressed = flag;
  NTVTogglePressed();
}

void WUXPixmapButton::SetComboMode(int flag) {
  comboMode = flag;
  NTVInitSize();
  Render();
}

void WUXPixmapButton::SetFlatButtonStyle(int flag) {
  flat = flag;
  NTVInitSize();
  Render();
}

void WUXPixmapButton::SetImage(WUXImage* newImage, int, int) {
  delete buttonImage;
  buttonImage = nullptr;
  // The stippled picture was made from the old image; RenderButtonImage builds a new one when it
  // is next needed.
  delete insensitiveImage;
  insensitiveImage = nullptr;
  if (!newImage) return;
  buttonImage = new WUXImage(*newImage);
  WUXRegion::SetImage(buttonImage, 0, 0);
  if (IsRealized()) Render();
}

void WUXPixmapButton::ConvertXYPos(int px, int py, int* outX, int* outY) const {
  const WUXParent* to = window;
  if (outX) *outX = WUXConvertXOff(parent, to, px);
  if (outY) *outY = WUXConvertYOff(parent, to, py);
}

// A bevelled button gives 0 here, so its presses take the long-press path. On a flat one the combo
// part is a strip at the right edge: at width 60 and comboWidth 9 it starts at x 51.
int WUXPixmapButton::ComboPressDetected(int px, int py) const {
  return flat && comboMode && XOMRect(width - comboWidth, 0, comboWidth, height).Contains(px, py);
}

// A flat combo keeps comboPressed, so its open look survives the pointer leaving; on a bevelled
// button the state ends here. Setting pressStart to -1 makes a timer still on its way fail the
// test in TimeCB.
void WUXPixmapButton::ResetComboState() {
  if (!flat) comboPressed = 0;
  pressStart = -1;
}

bool WUXPixmapButton::Pen(const XOMColor& color) {
  if (building || !visible || !context) return false;
  context->Change(wuxDrawRegion, static_cast<const void*>(this), wuxLineWidth, 1, wuxDrawColor, &color, wuxEnd);
  return true;
}

void WUXPixmapButton::ClearButtonArea() {
  if (!Pen(dark)) return;
  context->ClearArea(0, 0, width, height);
}

void WUXPixmapButton::Render() {
  RenderButton();
  RenderCombo();
}

void WUXPixmapButton::RenderButton() {
  if (buttonImage)
    RenderButtonImage();
  else
    RenderButtonText();
  // A flat button at rest gets a border in the background colour, which wipes a bevel left from
  // hovering or pressing.
  if (!flat)
    RenderButtonBorders(pressed);
  else if (pressed)
    RenderButtonBorders(1);
  else if (comboPressed)
    RenderButtonBorders(0);
  else
    RenderFlatButtonBorders();
}

void WUXPixmapButton::RenderButtonBorders(int sunken) {
  const int W = BevelWidth(), H = height;
  const bool thick = !thin && !flat;
  // Raised means light at the top and left, and sunken swaps the two sides. Flat buttons use
  // shadow where the others use dark.
  if (!Pen(!sunken ? light : flat ? shadow : dark)) return;
  context->DrawLine(0, 0, W, 0);
  context->DrawLine(0, 1, 0, H - 1);
  if (thick) {
    context->DrawLine(1, 1, W - 1, 1);
    context->DrawLine(1, 1, 1, H - 2);
  }
  Pen(sunken ? light : flat ? shadow : dark);
  context->DrawLine(W - 1, H - 1, W - 1, 0);
  context->DrawLine(0, H - 1, W - 1, H - 1);
  if (thick) {
    context->DrawLine(W - 2, H - 1, W - 2, 1);
    context->DrawLine(1, H - 2, W - 2, H - 2);
  }
}

void WUXPixmapButton::RenderDarkButtonBordersPressed() {
  if (!flat) return;
  const int W = BevelWidth(), H = height;
  if (!Pen(dark)) return;
  context->DrawLine(0, 0, W, 0);
  context->DrawLine(0, 1, 0, H - 1);
  Pen(light);
  context->DrawLine(W - 1, H - 1, W - 1, 0);
  context->DrawLine(0, H - 1, W - 1, H - 1);
}

void WUXPixmapButton::RenderFlatBorders(int bx, int by, int bw, int bh) {
  if (!Pen(FlatColor())) return;
  context->DrawLine(bx, by, bx + bw, by);
  context->DrawLine(bx, by + 1, bx, by + bh - 1);
  context->DrawLine(bx + bw - 1, by + bh - 1, bx + bw - 1, by);
  context->DrawLine(bx, by + bh - 1, bx + bw - 1, by + bh - 1);
}

void WUXPixmapButton::RenderFlatButtonBorders() {
  if (flat) RenderFlatBorders(0, 0, BevelWidth(), height);
}

void WUXPixmapButton::RenderButtonText() {
  // The area stays inside the bevel, one pixel wide on thin and flat buttons and two on thick
  // ones, so refilling it leaves the border intact.
  XOMRect inner = thin || flat ? XOMRect(1, 1, width - 2, height - 2) : XOMRect(2, 2, width - 4, height - 4);
  if ((thin || flat) && comboMode) inner.width -= comboWidth;
  if (background) {
    if (!Pen(*background)) return;
    context->FillRectangle(inner.x, inner.y, inner.width, inner.height);
  } else {
    if (!Pen(dark)) return;
    context->ClearArea(inner.x, inner.y, inner.width, inner.height);
  }
  const XOMColor textColor = sensitive ? GetForeground() : insensitiveText;
  Pen(textColor);
  context->DrawText(&inner, justify, text);
}

void WUXPixmapButton::RenderButtonImage() {
  if (!buttonImage || !Pen(dark)) return;
  const int m = BorderWidth();
  const int cw = GetClientXSize(), ch = GetClientYSize();
  const int iw = buttonImage->GetXSize(), ih = buttonImage->GetYSize();
  int ix = m, iy = m;
  // Cases 1 and 2 centre the image vertically, 2, 6 and 8 move it to the right, and 3, 7 and 8 to
  // the bottom; other values keep it at the top left inside the border. A client height of 24 and
  // an image height of 16 give iy 4 in case 1.
  switch (justify) {
    case 1:
      iy = static_cast<int>((ch - ih) * 0.5);
      break;
    case 2:
      ix = cw - iw;
      iy = static_cast<int>((ch - ih) * 0.5);
      break;
    case 3:
    case 7:
      iy = ch - ih;
      break;
    case 6:
      ix = cw - iw;
      break;
    case 8:
      ix = cw - iw;
      iy = ch - ih;
      break;
    default:
      break;
  }
  WUXImage* shown = buttonImage;
  if (!sensitive) {
    if (!insensitiveImage) insensitiveImage = CreateInsensitiveImage(buttonImage);
    shown = insensitiveImage;
  }
  context->DrawImage(shown, 0, 0, ix, iy, iw, ih);
}

WUXImage* WUXPixmapButton::CreateInsensitiveImage(const WUXImage* source) {
  if (!source || source->GetFormat() != WUXImageRGB) return nullptr;
  auto* copy = new WUXImage(*source);
  const XOMColor back = parent ? parent->GetBackground() : parentBackground;
  const int w = copy->GetXSize(), h = copy->GetYSize();
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      // Pixels whose column and row add up to an even number take the background colour, which
      // makes a checkerboard: columns 0, 2 and 4 in row 0, columns 1, 3 and 5 in row 1.
      if ((col + row) % 2 != 0) continue;
      const int64_t i = int64_t{row} * w + col;
      copy->GetRedData()[i] = static_cast<unsigned char>(back.GetRed());
      copy->GetGreenData()[i] = static_cast<unsigned char>(back.GetGreen());
      copy->GetBlueData()[i] = static_cast<unsigned char>(back.GetBlue());
    }
  return copy;
}

void WUXPixmapButton::RenderCombo() {
  if (!comboMode) return;
  const int W = width, H = height;
  if (flat) {
    if (!Pen(FlatColor())) return;
    context->FillRectangle(W - comboWidth + 1, 1, comboWidth - 2, H - 2);
    if (comboPressed)
      RenderComboBorders(1);
    else
      RenderFlatComboBorders();
    RenderComboTriangle(W - comboWidth + 2, H / 2 - triangleSize / 2 + 1, triangleSize);
  } else {
    RenderComboTriangle(W - triangleSize - 4, H - triangleSize / 2 - 5, triangleSize);
  }
}

void WUXPixmapButton::RenderComboBorders(int sunken) {
  if (!flat || !comboMode) return;
  const int W = width, H = height, x0 = W - comboWidth;
  if (!Pen(sunken ? shadow : light)) return;
  context->DrawLine(x0, 0, W, 0);
  context->DrawLine(x0, 1, x0, H - 1);
  Pen(sunken ? light : shadow);
  context->DrawLine(W - 1, H - 1, W - 1, 0);
  context->DrawLine(x0, H - 1, W - 1, H - 1);
}

void WUXPixmapButton::RenderFlatComboBorders() {
  if (flat && comboMode) RenderFlatBorders(width - comboWidth, 0, comboWidth, height);
}

void WUXPixmapButton::RenderComboTriangle(int tx, int ty, int size) {
  const XOMColor black(0, 0, 0);
  if (!Pen(black)) return;
  // Each row loses a point at both ends, so the triangle points down: size 5 gives rows of 5, 3
  // and 1. An insensitive button skips alternate points, leaving offsets 0, 2 and 4 in the first
  // row.
  for (int i = 0; i <= size / 2; ++i)
    for (int px = tx + i; px <= tx + size - i - 1; ++px)
      if (sensitive || (px - tx + i) % 2 == 0) context->DrawPoint(px, ty + i);
}

void WUXPixmapButton::NTVInitSize() {
  int w = 0, h = 0;
  if (buttonImage) {
    w = buttonImage->GetXSize() + 2 * BorderWidth();
    h = buttonImage->GetYSize() + 2 * BorderWidth();
  } else {
    WUXStringSize(this, text, &w, &h, 0);
    const int pad = thin || flat ? 10 : 12;
    w += pad;
    h += pad + 1;
  }
  if (flat && comboMode) w += comboWidth;
  Resize(w, h);
}

// Redraws borders alone, so a toggle does not repaint text or image. The combo calls at the end
// return at once unless the button is a flat combo.
void WUXPixmapButton::NTVTogglePressed() {
  if (pressed)
    RenderButtonBorders(1);
  else if (!flat || comboPressed)
    RenderButtonBorders(0);
  else
    RenderFlatButtonBorders();
  if (comboPressed)
    RenderComboBorders(1);
  else
    RenderFlatComboBorders();
}

void WUXPixmapButton::ExposeCB(XOMEvent* event) {
  auto* button = static_cast<WUXPixmapButton*>(event->GetTarget());
  if (!button) return;
  // A burst of exposures gives one redraw.
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, nullptr, button, ExposeCB, nullptr);
  if (WUXPixmap* pixmap = button->GetPixmap()) {
    auto* expose = new WUXExposeEvent;
    expose->rect = XOMRect(0, 0, button->width, button->height);
    pixmap->SendEvent(expose);
  }
  button->ClearButtonArea();
  button->Render();
}

// The event must be a WUXButtonEvent, since the cast is unchecked. Its position is the button's
// lower left corner in window coordinates, where a handler can place a drop-down.
void WUXPixmapButton::SendComboEvent(XOMEvent* event, int button) {
  auto* combo = static_cast<WUXButtonEvent*>(event);
  combo->button = button;
  combo->modifier = 0;
  ConvertXYPos(x, y + height, &combo->x, &combo->y);
  SendEvent(combo);
}

void WUXPixmapButton::PressedCB(XOMEvent* event) {
  auto* button = static_cast<WUXPixmapButton*>(event->GetTarget());
  const auto* press = static_cast<const WUXButtonEvent*>(event);
  if (!button) return;
  button->pressButton = press->button;
  if (!button->sensitive) return;
  if (button->ComboPressDetected(press->x, press->y)) {
    button->RenderButtonBorders(button->pressed);
    if (button->comboPressed) return;
    const double elapsed = Now() - button->lastComboPress;
    // A press too close to the last stamp draws the strip as raised and opens nothing. A negative
    // difference means the clock was set back, and counts as a new press.
    if (elapsed < 0 || elapsed > 0.1) {
      button->RenderComboBorders(1);
      button->comboPressed = 1;
      button->lastComboPress = Now();
      button->SendComboEvent(new WUXComboPressEvent, press->button);
    } else {
      button->RenderComboBorders(0);
    }
    return;
  }
  // This previews the toggled look without changing pressed; ReleasedCB and LeaveCB draw the true
  // state again.
  button->RenderButtonBorders(!button->pressed);
  button->pressInProgress = 1;
  if (button->comboMode) {
    button->comboPressed = 0;
    button->pressStart = Now();
    button->SendDelayedEvent(new WUXTimedEvent, 0.75);
  }
}

void WUXPixmapButton::ReleasedCB(XOMEvent* event) {
  auto* button = static_cast<WUXPixmapButton*>(event->GetTarget());
  const auto* release = static_cast<const WUXButtonEvent*>(event);
  if (!button) return;
  button->releaseButton = release->button;
  if (!button->sensitive) return;
  if (!button->ComboPressDetected(release->x, release->y)) {
    button->RenderButtonBorders(button->pressed);
    // A press in the button body sets pressInProgress and leaving clears it, so dragging out and
    // back before letting go sends no select.
    if (button->pressInProgress) {
      button->pressInProgress = 0;
      auto* select = new WUXSelectEvent;
      select->button = release->button;
      select->modifier = release->modifier;
      button->SendEvent(select);
    }
  } else if (button->comboPressed) {
    button->RenderComboBorders(0);
    button->comboPressed = 0;
    button->SendComboEvent(new WUXComboReleaseEvent, button->pressButton);
  }
  button->ResetComboState();
}

void WUXPixmapButton::TimeCB(XOMEvent* event) {
  auto* button = static_cast<WUXPixmapButton*>(event->GetTarget());
  if (!button || !button->comboMode || button->flat) return;
  // The time is checked again because a timer from an earlier press may still arrive. With presses
  // at 0 and 0.5 seconds and a release between them, the first timer comes at 0.75 and finds 0.25
  // elapsed; the second, at 1.25, sends the event.
  if (button->pressStart > 0 && Now() - button->pressStart >= 0.75) {
    button->comboPressed = 1;
    button->SendComboEvent(new WUXComboPressEvent, button->pressButton);
  }
}

void WUXPixmapButton::EnterCB(XOMEvent* event) {
  auto* button = static_cast<WUXPixmapButton*>(event->GetTarget());
  if (!button || !button->sensitive) return;
  if (button->flat) {
    if (button->pressInProgress)
      button->RenderButtonBorders(!button->pressed);
    else if (button->pressed)
      button->RenderDarkButtonBordersPressed();
    else
      button->RenderButtonBorders(0);
    button->RenderComboBorders(button->comboPressed);
  } else if (button->thin && button->autoRaise && !button->pressInProgress && !button->pressed) {
    // An auto-raise button is thick while the pointer is inside. Clearing thin makes BorderWidth
    // 2, so the image is drawn again at its new place; LeaveCB sets thin back.
    button->thin = 0;
    button->RenderButtonBorders(0);
    button->RenderButtonImage();
  }
  button->ResetComboState();
}

void WUXPixmapButton::LeaveCB(XOMEvent* event) {
  auto* button = static_cast<WUXPixmapButton*>(event->GetTarget());
  if (!button || !button->sensitive) return;
  if (button->flat) {
    if (button->pressed)
      button->RenderButtonBorders(1);
    else if (button->comboPressed)
      button->RenderButtonBorders(0);
    else
      button->RenderFlatButtonBorders();
    if (button->comboPressed)
      button->RenderComboBorders(1);
    else
      button->RenderFlatComboBorders();
    button->pressInProgress = 0;
  } else {
    if (button->pressInProgress) {
      button->RenderButtonBorders(button->pressed);
      button->pressInProgress = 0;
    }
    if (button->autoRaise && !button->pressed) {
      // The thick bevel reaches one pixel further in than the thin one, so the area is cleared
      // before redrawing.
      button->ClearButtonArea();
      button->thin = 1;
      button->RenderButton();
    }
  }
  button->ResetComboState();
}
