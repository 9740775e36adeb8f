// The spreadsheet status bar's parts, their texts and widths, the drop-down menu that shows or hides each
// part, and the narrowing that drops the counts before the message.
#include "cv/attrtables/ssstatusbar.h"

#include <strings.h>

#include <cstdio>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/region.h"
#include "wux/win/wincontrols.h"

namespace {

// One row per part drives both ends of the bar's life: the constructor makes a message area and a
// menu check box from it, and the destructor saves the choice back under the same key. A new part
// needs a row here and an entry in the enum at the same place.
struct PartSpec {
  const char* name;
  // What the part is first sized for; the message part has a fixed width.
  const char* sample;
  const char* key;
  const char* box;
  const char* boxText;
};

// In the order of the bar's parts (SSStatusBar::Part).
const PartSpec kParts[SSStatusBar::kPartCount] = {
    {"Message", nullptr, "Spreadsheet_Message", "MessagegCB", "@SS-MsgBar-Messages:Messages"},
    {"PositionMessage", "Record 0 : Field 0 ", "Spreadsheet_FocusPosition", "PositonDataMessageCB",
     "@SS-MsgBar-CursorPosition:Cursor Position"},
    {"RecordMessage", "0 Selected : 0 Records", "Spreadsheet_RecordData", "RecordDataCB",
     "@SS-MsgBar-RecordData:Record Data"},
    {"FieldMessage", "0 Selected: 0 Fields", "Spreadsheet_ColumnData", "FieldDataCB",
     "@SS-MsgBar-FieldData:Field Data"},
};

// A starting width: once ChangeGeometry lays the bar out, the message part gets the room that the
// icon and the counts leave.
const int kMessageWidth = 100;
const int kGap = 2;

// "ON" in any case is shown; a missing key is added as shown.
int ReadShownFlag(const char* key) {
  const char* value = WPrefFetch(key);
  if (!value) {
    WPrefSet(key, "ON");
    return 1;
  }
  return strcasecmp(value, "ON") == 0;
}

// Gives null when the file isn't found, so callers test the result; the image belongs to the
// caller, which deletes it.
WUXImage* LoadIcon(const char* file) {
  HeapText path(IMPFindFile("etc", file));
  return path ? new WUXImage(path.get(), -1, -1, -1, -1, -1) : nullptr;
}

}  // namespace

// The pixmap comes first because its font measures the texts; the line height, the icon, the parts
// and the menu boxes follow. ChangeGeometry leaves the parts alone until the last box exists, so
// the resizes on the way here go no further than the base class, and the call at the end does the
// first real layout.
SSStatusBar::SSStatusBar(WUXParent* owner, const char* name)
    : WUXArea(owner, name, wuxMargin, 0, wuxResizable, 3, wuxEnd), window(owner) {
  pixmap = new WUXPixmap(this, "SSStatusBarP", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  lineHeight = 0;
  int textWidth = 0;
  WINTextExtent(pixmap, pixmap->GetFont(), "Message", &textWidth, &lineHeight);
  // A text 13 high gives a line of 17; an icon 20 high then raises it to 20.
  lineHeight += 4;
  iconImage = LoadIcon("moredown.bmp");
  if (iconImage) {
    const XOMColor cyan(0, 255, 255);
    const XOMColor background = owner ? owner->GetBackground() : GetBackground();
    iconImage->ReplaceColor(&cyan, &background);
    if (iconImage->GetYSize() > lineHeight) lineHeight = iconImage->GetYSize();
  }
  // The lock icon shares the bar's line elsewhere; only its height counts.
  if (WUXImage* lock = LoadIcon("lock.bmp")) {
    if (lock->GetYSize() > lineHeight) lineHeight = lock->GetYSize();
    delete lock;
  }
  // Without the icon file a region one pixel wide takes its place, so the layout and the press
  // callback have a region to work with either way.
  icon = iconImage ? new WUXRegion(pixmap, "SSIconDropR", wuxImage, iconImage, wuxXSize, iconImage->GetXSize(),
                                   wuxYSize, iconImage->GetYSize(), wuxEnd)
                   : new WUXRegion(pixmap, "SSIconDropR", wuxXSize, 1, wuxYSize, lineHeight, wuxEnd);
  icon->SetSensitive(1);
  icon->SetVisible(1);
  icon->AddCallback(WUXButtonPressEvent::Code, IconPressCB, EvNormal, this, nullptr);

  for (int p = 0; p < kPartCount; ++p) {
    shown[p] = ReadShownFlag(kParts[p].key);
    parts[p] = new WUXMessageArea(pixmap, kParts[p].name);
    const int width = kParts[p].sample ? TextWidth(kParts[p].sample) + 4 : kMessageWidth;
    parts[p]->Resize(width, lineHeight);
    parts[p]->SetVisible(shown[p]);
  }
  const int clientWidth = owner ? owner->GetClientXSize() : 0;
  Resize(clientWidth, lineHeight + 4);
  pixmap->Resize(GetClientXSize(), GetClientYSize());
  if (owner) owner->AddCallback(WUXGeometryEvent::Code, WindowGeometryCB, EvNormal, this, nullptr);

  popup = new WUXPopupItem(owner ? owner : this, "PopupMenu", wuxEnd);
  popup->AddCallback(WObjectDestroyEvent::Code, PopupGoneCB, EvImmediate, this, nullptr);
  for (int p = 0; p < kPartCount; ++p) {
    boxes[p] = new WUXCheckBox(popup, kParts[p].box, wuxText, kParts[p].boxText, wuxEnd);
    boxes[p]->SetPressed(shown[p], 0);
    boxes[p]->AddCallback(WUXSelectEvent::Code, ChoiceCB, EvImmediate, this, boxes[p]);
  }
  ChangeGeometry();
}

// Saves the choices first, while the boxes still exist; if the menu is already gone, the flags in
// shown are saved instead.
SSStatusBar::~SSStatusBar() {
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (int p = 0; p < kPartCount; ++p) {
    const int on = boxes[p] ? boxes[p]->GetPressed() : shown[p];
    WPrefSet(kParts[p].key, on ? "ON" : "OFF");
  }
  // The menu lives under the window, which may outlast the bar.
  if (popup) {
    // The callbacks come off first, or destroying the menu would run PopupGoneCB on a bar that is
    // itself being destroyed.
    popup->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    popup->DestroyNow();
  }
  // The region lets go of the image before the image is deleted.
  if (icon) icon->SetImage(nullptr, 0, 0);
  delete iconImage;
}

int SSStatusBar::TextWidth(const char* text) const {
  int width = 0, height = 0;
  if (text && *text) WINTextExtent(pixmap, pixmap->GetFont(), text, &width, &height);
  return width;
}

// This changes the part's width, so the caller must run ChangeGeometry afterwards to move the
// neighbours; Update does that once for its three texts.
void SSStatusBar::SetPartText(int part, const char* text) {
  ++textBuilds;
  parts[part]->Resize(TextWidth(text) + 4, lineHeight);
  parts[part]->SetText(text, 0);
}

// A first Update(1, 1, 0, 0, 0, 0) builds three texts: the position because it differs from -1,
// -1, and the counts because countsShown is still 0. A following Update(2, 1, 0, 0, 0, 0) builds
// the position alone, so GetTextBuilds goes from 3 to 4.
void SSStatusBar::Update(int column, int row, int selected, int total, int highlighted, int visible) {
  char text[256];
  int changed = 0;
  if (column != lastColumn || row != lastRow) {
    lastColumn = column;
    lastRow = row;
    std::snprintf(text, sizeof text, " %s %d : %s %d ", NLSLookup("@@Record"), row, NLSLookup("@@Field"), column);
    SetPartText(kPosition, text);
    changed = 1;
  }
  if (!countsShown || selected != lastSelected || total != lastTotal) {
    lastSelected = selected;
    lastTotal = total;
    std::snprintf(text, sizeof text, " %d %s %d %s ", selected, NLSLookup("@@of"), total, NLSLookup("@@Records"));
    SetPartText(kRecords, text);
    changed = 1;
  }
  if (!countsShown || highlighted != lastHighlighted || visible != lastVisible) {
    lastHighlighted = highlighted;
    lastVisible = visible;
    std::snprintf(text, sizeof text, " %d %s %d %s ", highlighted, NLSLookup("@@of"), visible, NLSLookup("@@Fields"));
    SetPartText(kFields, text);
    changed = 1;
  }
  countsShown = 1;
  if (changed) ChangeGeometry();
}

void SSStatusBar::Show(int part, int flag) {
  // Reduced to 0 or 1 because it is compared with shown, and NTVSetText adds the flags up to count
  // the parts.
  flag = flag ? 1 : 0;
  if (shown[part] == flag) return;
  shown[part] = flag;
  if (boxes[part] && boxes[part]->GetPressed() != flag) boxes[part]->SetPressed(flag, 0);
  parts[part]->SetVisible(flag && IsVisible());
  ChangeGeometry();
}

void SSStatusBar::SetVisible(int on) {
  WUXArea::SetVisible(on);
  if (icon) icon->SetVisible(on);
  for (int p = 0; p < kPartCount; ++p)
    if (parts[p]) parts[p]->SetVisible(on && shown[p]);
  if (on) ChangeGeometry();
}

void SSStatusBar::NTVSetText() {
  WUXArea::NTVSetText();
  if (!parts[kMessage]) return;
  const char* message = GetText() ? GetText() : "";
  if (parts[kMessage]->IsVisible()) parts[kMessage]->SetText(message, 0);
  int visibleParts = 0, flags = 0;
  for (int p = 0; p < kPartCount; ++p) {
    visibleParts += parts[p]->IsVisible() ? 1 : 0;
    flags += shown[p];
  }
  // A new layout is needed when a part that is switched on is missing, as a shorter message may
  // make room for it again, or when the message part is too narrow for the text.
  if (visibleParts != flags || parts[kMessage]->GetXSize() < TextWidth(message) + 2) ChangeGeometry();
}

void SSStatusBar::ChangeGeometry() {
  if (!pixmap || !parts[kFields] || !boxes[kFields]) {
    WUXArea::ChangeGeometry();
    return;
  }
  if (pixmap->GetXSize() != GetClientXSize() || pixmap->GetYSize() != GetClientYSize())
    pixmap->Resize(GetClientXSize(), GetClientYSize());
  // With a width of 400, an icon 16 wide, three counts 120 wide and a message that needs 100, used
  // is 18 + 3 * 122 = 384, which leaves 14. Dropping the position brings used to 262 and leaves
  // 400 - 262 - 2 = 136, so the loop stops there and the message part becomes 136 wide.
  const int width = GetClientXSize();
  const int barHeight = GetClientYSize();
  const char* message = GetText() ? GetText() : "";
  const int needed = TextWidth(message) + 4;
  int placed[kPartCount] = {shown[0], shown[1], shown[2], shown[3]};
  const int on = IsVisible();
  // The width the icon and the shown count parts take beside the message.
  int used = (icon ? icon->GetXSize() : 0) + kGap;
  for (int p = kPosition; p < kPartCount; ++p)
    if (placed[p]) used += parts[p]->GetXSize() + kGap;
  // A narrow bar gives the message its room by dropping the counts, the
  // position first; the flags stay, so a wider bar shows them again.
  for (int p = kPosition; p < kPartCount && width - used - kGap < needed; ++p)
    if (placed[p]) {
      placed[p] = 0;
      used -= parts[p]->GetXSize() + kGap;
    }
  const int messageWidth = width - used - kGap;
  // When no room is left even without the counts, the message is hidden too.
  if (messageWidth < 1) placed[kMessage] = 0;
  int x = 0;
  if (icon) {
    icon->Move(0, (barHeight - icon->GetYSize()) / 2);
    x = icon->GetXSize() + kGap;
  }
  for (int p = 0; p < kPartCount; ++p) {
    WUXMessageArea* part = parts[p];
    part->SetVisible(on && placed[p]);
    if (!placed[p]) continue;
    if (p == kMessage) part->Resize(messageWidth, lineHeight);
    part->Move(x, (barHeight - lineHeight) / 2);
    x += part->GetXSize() + kGap;
  }
  if (placed[kMessage]) parts[kMessage]->SetText(message, 0);
  WUXArea::ChangeGeometry();
}

void SSStatusBar::WindowGeometryCB(XOMEvent* event) {
  auto* bar = static_cast<SSStatusBar*>(event->GetTarget());
  auto* owner = dynamic_cast<WUXParent*>(event->GetSource());
  if (!bar || !owner) return;
  // The bar follows the window's width and keeps its own height.
  bar->Resize(owner->GetClientXSize(), bar->GetYSize());
  bar->ChangeGeometry();
}

void SSStatusBar::IconPressCB(XOMEvent* event) {
  auto* bar = static_cast<SSStatusBar*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  if (!bar || !press || !bar->popup) return;
  bar->popup->Popup(press->GetXPos() + bar->icon->GetWinXOff() + 2, press->GetYPos() + bar->icon->GetWinYOff() + 1,
                    press->GetButton());
}

// The boxes go with the menu. Clearing the pointers makes the destructor save from shown and stops
// IconPressCB from opening a menu that is gone.
void SSStatusBar::PopupGoneCB(XOMEvent* event) {
  auto* bar = static_cast<SSStatusBar*>(event->GetTarget());
  bar->popup = nullptr;
  for (WUXCheckBox*& box : bar->boxes) box = nullptr;
}

void SSStatusBar::ChoiceCB(XOMEvent* event) {
  auto* bar = static_cast<SSStatusBar*>(event->GetTarget());
  auto* box = static_cast<WUXCheckBox*>(event->GetUserData());
  for (int p = 0; p < kPartCount; ++p)
    if (bar->boxes[p] == box) bar->Show(p, box->GetPressed());
}
