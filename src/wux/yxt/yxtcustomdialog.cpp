// The icons of the four kinds painted from small glyphs, the window with
// its message and buttons split from the label text, and the wait for an
// answer or any popdown before the dialog is deleted.
#include "wux/yxt/yxtcustomdialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxthelp.h"

namespace {

YXTCustomDialog* Self(XOMEvent* event) { return static_cast<YXTCustomDialog*>(event->GetUserData()); }

constexpr int kIcon = 32;

// 5 by 7 glyphs of the icons, drawn at twice their size.
const char* const kGlyphI[] = {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."};
const char* const kGlyphQ[] = {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."};
const char* const kGlyphBang[] = {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."};

// The icons of the four kinds, painted over the window's background: a
// speech bubble with "i" or "?", a warning triangle with "!", a red disc
// with a white cross.
WUXImage* MakeIcon(int type, const XOMColor& background) {
  auto* image = new WUXImage(kIcon, kIcon, background);
  unsigned char* planes[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
  auto put = [&](int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= kIcon || y >= kIcon) return;
    const size_t i = size_t(y) * kIcon + x;
    planes[0][i] = (rgb >> 16) & 255;
    planes[1][i] = (rgb >> 8) & 255;
    planes[2][i] = rgb & 255;
  };
  auto glyph = [&](const char* const* rows, int left, int top, uint32_t rgb) {
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (rows[r][c] == '#')
          for (int k = 0; k < 4; ++k) put(left + 2 * c + k % 2, top + 2 * r + k / 2, rgb);
  };
  const uint32_t white = 0xffffff, blue = 0x0000ff, black = 0, yellow = 0xffff00, red = 0xff0000;
  if (type == 1 || type == 2) {
    for (int y = 2; y < 24; ++y)
      for (int x = 2; x < 30; ++x) put(x, y, (x == 2 || x == 29 || y == 2 || y == 23) ? black : white);
    for (int y = 24; y < 30; ++y)
      for (int x = 8; x < 8 + (30 - y); ++x) put(x, y, x == 8 || x == 8 + (29 - y) ? black : white);
    glyph(type == 1 ? kGlyphI : kGlyphQ, 11, 6, blue);
  } else if (type == 3) {
    for (int y = 2; y < 30; ++y) {
      const int half = (y - 2) / 2 + 1;
      for (int x = 16 - half; x < 16 + half; ++x) put(x, y, yellow);
      put(16 - half, y, black);
      put(16 + half - 1, y, black);
    }
    for (int x = 2; x < 30; ++x) put(x, 29, black);
    glyph(kGlyphBang, 11, 12, black);
  } else {
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x)
        if (std::hypot(x - 15.5, y - 15.5) <= 14.5) put(x, y, red);
    for (int d = 9; d <= 22; ++d)
      for (int w = -1; w <= 1; ++w) {
        put(d + w, d, white);
        put(31 - d + w, d, white);
      }
  }
  return image;
}

std::vector<std::string> SplitLabels(const char* labels) {
  std::vector<std::string> parts;
  std::string text = labels ? labels : "";
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

}  // namespace

YXTCustomDialog::YXTCustomDialog(WUXParent* parent, const char* name, const char* title, int modality, int type,
                                 const char* message, const char* labels, int defaultButton, const char* topic)
    : WUXWindow(parent, name, wuxTitle, title ? title : "", wuxResizable, 0, wuxModal, modality, wuxPopdownWindow, 0,
                wuxEnd),
      defaultIndex(defaultButton) {
  const int s = GetDisplay() ? GetDisplay()->GetIndent() : 3;
  messageArea = new WUXArea(this, "MessageA", wuxMargin, 0, wuxResizable, 1, wuxEnd);
  messageLabel = new WUXLabel(messageArea, "MessageL", wuxText, message ? message : "", wuxResizable, 0, wuxEnd);
  if (type >= 1 && type <= 4) {
    icon = MakeIcon(type, GetBackground());
    iconPixmap = new WUXPixmap(messageArea, "MessageP", wuxXSize, kIcon, wuxYSize, kIcon, wuxBackingStore, 1, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, iconPixmap, wuxElement, messageLabel, wuxEnd);
    // Drawn again whenever the screen lost it.
    iconPixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvImmediate, this, this);
  }

  buttonsArea = new WUXArea(this, "ButtonsA", wuxMargin, 0, wuxResizable, 1, wuxEnd);
  const std::vector<std::string> parts = SplitLabels(labels);
  buttonCount = int(parts.size());
  buttons = new WUXButton*[buttonCount];
  WUXResList row;
  for (int i = 0; i < buttonCount; ++i) {
    const std::string buttonName = std::string(NLSLookup(parts[i].c_str())) + "B";
    buttons[i] = new WUXButton(buttonsArea, buttonName.c_str(), wuxText, parts[i].c_str(), wuxEnd);
    buttons[i]->AddCallback(WUXSelectEvent::Code, ButtonSelectedCB, EvImmediate, this,
                            reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    row.AddPtr(wuxElement, buttons[i]);
  }
  if (topic) {
    helpTopic = strdup(topic);
    helpButton = new WUXButton(buttonsArea, "HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code,
                               wuxCallbackFunction, HelpCB, wuxCallbackData, this, wuxEnd);
    row.AddPtr(wuxElement, helpButton);
  }
  WUXArrangeGrid(WUXOHorizontal, row.Count(wuxElement), 0, 0, row);
  if (messageArea->GetXSize() < buttonsArea->GetXSize())
    messageArea->Move(messageArea->GetXOff() + (buttonsArea->GetXSize() - messageArea->GetXSize()) / 2,
                      messageArea->GetYOff());
  buttonsArea->Place(wuxTopAttach, messageArea, wuxHorCenter, messageArea, wuxYOff, 2 * s, wuxEnd);

  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvImmediate, this, this);
  AddCallback(WUXPopupEvent::Code, ShownCB, EvImmediate, this, this);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvUrgent, this, this);
  // The window manager's close answers no button.
  AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, this);
}

YXTCustomDialog::~YXTCustomDialog() {
  delete icon;
  delete[] buttons;
  std::free(helpTopic);
}

int YXTCustomDialog::PopupDialog() {
  waiting = 1;
  Popup(0, static_cast<const WUXArray*>(nullptr));
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  // The wait ends on the answer or on any popdown, so that a window closed
  // without an answer does not hold the caller for ever.
  while (!result && !ended && dispatcher) dispatcher->Dispatch(EvAllButLowest);
  const int answer = result;
  waiting = 0;
  if (IsShowing()) Popdown();
  // Deleted from the dispatcher, after the caller has its answer.
  RequestDeferredDelete();
  return answer;
}

void YXTCustomDialog::DrawIcon() {
  if (!icon || !iconPixmap || !iconPixmap->IsRealized()) return;
  WUXDrawContext context(iconPixmap, wuxEnd);
  context.DrawImage(icon, 0, 0, 0, 0, kIcon, kIcon);
}

void YXTCustomDialog::RealizeCB(XOMEvent* event) { Self(event)->DrawIcon(); }

void YXTCustomDialog::ShownCB(XOMEvent* event) {
  // Only now does the button have a window of its own to take the keys:
  // at the realisation it had none yet, and the keys went to the dialog.
  if (WUXButton* b = Self(event)->GetDefaultButton()) b->SetFocus();
}

void YXTCustomDialog::ExposeCB(XOMEvent* event) { Self(event)->DrawIcon(); }

void YXTCustomDialog::PopdownCB(XOMEvent* event) {
  YXTCustomDialog* d = Self(event);
  if (d->waiting) {
    d->ended = 1;
    return;
  }
  // Shown without PopupDialog: nobody is left to take the dialog down.
  d->Destroy();
}

void YXTCustomDialog::CloseCB(XOMEvent* event) { Self(event)->Popdown(); }

void YXTCustomDialog::ButtonSelectedCB(XOMEvent* event) {
  auto* d = static_cast<YXTCustomDialog*>(event->GetTarget());
  d->result = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  d->Popdown();
}

void YXTCustomDialog::HelpCB(XOMEvent* event) { YXTShowHelp(Self(event)->helpTopic); }
