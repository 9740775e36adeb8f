// Building the combo box from its field, button pixmap and pop-up menu,
// placing and resizing them, and turning the button's press and the
// menu's choice into the box's own events.
#include "modelgui/mcombobox.h"

#include <strings.h>

#include "base/gdbfrmts/registration.h"
#include "base/low/debug.h"
#include "gearkit/iconmanager.h"
#include "model/m_event.h"
#include "modelgui/mdrawprims.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"

namespace {

void Trace(const char* operation) { DebugOver(2, "<MComboBox::%s>\n", operation); }

// A button picture that is missing from the installation is drawn as a
// plain grey button, so that the box still works.
WUXImage* ButtonImage(const char* name, int shade) {
  if (WUXImage* image = PrepareIcon(name)) return image;
  const uint32_t grey = static_cast<uint32_t>(190 - shade);
  return CreateSolidImage(MComboBox::kButtonWidth, MComboBox::kButtonHeight, grey | (grey << 8) | (grey << 16));
}

}  // namespace

MComboBox::MComboBox(WUXParent* parent, int width, int threshold) : parent_(parent), threshold_(threshold) {
  Trace("MComboBox");
  // The button pictures are read through the raster drivers.
  ImageRegister();
  raised_ = ButtonImage("m_combo_out.bmp", 0);
  pressedImage_ = ButtonImage("m_combo_in.bmp", 40);
  insensitive_ = ButtonImage("m_combo_dark.bmp", -40);
  const int fieldWidth = width - 16 > kMinTextWidth ? width - 16 : kMinTextWidth;
  textField_ = new WUXTextField(parent, "ComboTF", wuxResizable, 1, wuxXSize, fieldWidth, wuxEnd);
  textField_->AddCallback(WUXValueChangedEvent::Code, LayersTFCB, EvImmediate, nullptr, this);
  const XOMColor grey(190, 190, 190);
  button_ = new WUXPixmap(parent, "ComboP", wuxLeftAttach, textField_, wuxVerCenter, textField_, wuxXSize, kButtonWidth,
                          wuxYSize, kButtonHeight, wuxResizable, 0, wuxBackground, &grey, wuxEnd);
  button_->AddCallback(WUXExposeEvent::Code, ComboPixmapExposeCB, EvImmediate, nullptr, this);
  button_->AddCallback(WUXButtonPressEvent::Code, ComboButtonPressCB, EvNormal, nullptr, this);
  button_->AddCallback(WUXButtonReleaseEvent::Code, ComboButtonReleaseCB, EvLow, nullptr, this);
  dc_ = new WUXDrawContext(button_, wuxEnd);
  DrawButton();
}

MComboBox::~MComboBox() {
  if (popup_) popup_->DestroyNow();
  delete raised_;
  delete pressedImage_;
  delete insensitive_;
  DestroyStringList(items_);
  entries_.Empty();
}

int MComboBox::GetWidth() const {
  Trace("GetWidth");
  return kButtonWidth + (textField_ ? textField_->GetXSize() : 0) + 2;
}

const char* MComboBox::GetText() const {
  Trace("GetText");
  return textField_ ? textField_->GetText() : nullptr;
}

void MComboBox::Place(WUXElement* rightOf, WUXElement* below, WUXElement* alignTop) {
  Trace("Place");
  if (!textField_ || !button_) return;
  if (rightOf) textField_->Place(wuxLeftAttach, rightOf, wuxEnd);
  if (below) textField_->Place(wuxTopAttach, below, wuxEnd);
  if (alignTop) textField_->Place(wuxTopAlign, alignTop, wuxEnd);
  button_->Place(wuxLeftAttach, textField_, wuxTopAlign, textField_, wuxEnd);
}

void MComboBox::Resize(int width) {
  Trace("Resize");
  if (!textField_) return;
  const int w = width - (kButtonWidth + 2);
  textField_->Size(wuxXSize, w > kMinTextWidth ? w : kMinTextWidth, wuxEnd);
  Place(nullptr, nullptr, nullptr);
}

void MComboBox::SetText(const char* text) {
  Trace("SetText");
  if (textField_) textField_->SetText(text ? text : "", 0);
}

void MComboBox::SetTextFromSelection() {
  Trace("SetTextFromSelection");
  if (selected_ >= 0 && selected_ < CountStringList(items_)) SetText(items_[selected_]);
}

void MComboBox::SetPopupMenuList(const StringList list) {
  Trace("SetPopupMenuList");
  DestroyStringList(items_);
  items_ = DuplicateStringList(list);
  BuildPopupMenu();
  selected_ = -1;
}

void MComboBox::BuildPopupMenu() {
  Trace("BuildPopupMenu");
  if (popup_) popup_->Destroy();
  popup_ = nullptr;
  WUXWindow* window = parent_ ? parent_->GetWindow() : nullptr;
  if (!window) return;
  popup_ = new WUXPopupItem(window, "ComboPM", wuxEnd);
  popup_->AddCallback(WUXPopdownEvent::Code, ComboButtonReleaseCB, EvLow, nullptr, this);
  if (!items_) return;
  entries_.Empty();
  WUXElement* last = nullptr;
  int widest = 0;
  for (int i = 0; items_[i]; ++i) {
    if (strcasecmp(items_[i], "SEPARATOR") == 0) {
      new WUXPopupItem(popup_, "SEPARATOR", wuxEnd);
      entries_.Add(last);
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "ComboPI%d", i + 1);
    auto* entry = new WUXPopupItem(popup_, name, wuxText, items_[i], wuxEnd);
    entry->AddCallback(WUXSelectEvent::Code, ComboPMCB, EvImmediate, nullptr, this);
    entries_.Add(entry);
    last = entry;
    int w = 0, h = 0;
    WINTextExtent(textField_, 0, items_[i], &w, &h);
    if (w > widest) widest = w;
  }
  popupWidth_ = widest + 7;
}

WUXElement* MComboBox::GetPopupEntry(int position) const {
  return position >= 0 && position < entries_.GetCount() ? static_cast<WUXElement*>(entries_[position]) : nullptr;
}

WUXImage* MComboBox::GetButtonImage() const {
  if (!textField_ || !textField_->IsSensitive()) return insensitive_;
  return pressed_ ? pressedImage_ : raised_;
}

void MComboBox::DrawButton() {
  if (!dc_) return;
  if (WUXImage* image = GetButtonImage()) dc_->DrawImage(image, 0, 0, 0, 0, kButtonWidth, kButtonHeight);
}

void MComboBox::LayersTFCB(XOMEvent* event) {
  auto* combo = static_cast<MComboBox*>(event->GetUserData());
  Trace("LayersTFCB");
  combo->SendEvent(new MValueChangedEvent(combo));
}

void MComboBox::ComboButtonPressCB(XOMEvent* event) {
  auto* combo = static_cast<MComboBox*>(event->GetUserData());
  Trace("ComboButtonPressCB");
  combo->pressed_ = 1;
  combo->DrawButton();
  combo->SendEvent(new WUXButtonPressEvent(combo));
  if (!combo->popup_ || combo->entries_.GetCount() < combo->threshold_ || !combo->entries_.GetCount()) return;
  WUXTextField* field = combo->textField_;
  const int x = combo->button_->GetXOff() + combo->button_->GetXSize() - combo->popupWidth_;
  const int y = field->GetYOff() + field->GetYSize() + 5;
  combo->popup_->Popup(x, y, 1);
}

void MComboBox::ComboButtonReleaseCB(XOMEvent* event) {
  auto* combo = static_cast<MComboBox*>(event->GetUserData());
  Trace("ComboButtonReleaseCB");
  combo->pressed_ = 0;
  combo->DrawButton();
  combo->SendEvent(new WUXButtonReleaseEvent(combo));
}

void MComboBox::ComboPixmapExposeCB(XOMEvent* event) { static_cast<MComboBox*>(event->GetUserData())->DrawButton(); }

void MComboBox::ComboPMCB(XOMEvent* event) {
  auto* combo = static_cast<MComboBox*>(event->GetUserData());
  Trace("ComboPMCB");
  combo->pressed_ = 0;
  combo->DrawButton();
  const int count = combo->entries_.GetCount(), items = CountStringList(combo->items_);
  combo->selected_ = -1;
  for (int i = 0; i < (count < items ? count : items); ++i)
    if (combo->entries_[i] == event->GetSource()) {
      combo->selected_ = i;
      break;
    }
  if (combo->selected_ >= 0 && combo->setTextOnChoice_) combo->SetText(combo->items_[combo->selected_]);
  combo->SendEvent(new WUXSelectEvent(combo));
}

void MComboBox::SetSensitive(int flag) {
  Trace("SetSensitive");
  if (!textField_ || !button_) return;
  if (!!textField_->IsSensitive() == !!flag && !!button_->IsSensitive() == !!flag) return;
  textField_->SetSensitive(flag);
  button_->SetSensitive(flag);
  DrawButton();
}

void MComboBox::SetVisible(int flag) {
  Trace("SetVisible");
  if (!textField_ || !button_) return;
  if (!!textField_->IsVisible() == !!flag && !!button_->IsVisible() == !!flag) return;
  textField_->SetVisible(flag);
  button_->SetVisible(flag);
  if (flag) DrawButton();
}
