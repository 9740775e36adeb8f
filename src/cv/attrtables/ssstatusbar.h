// The one-line bar at the foot of the attribute spreadsheet window: a
// drop-down icon, the hint and field-description message, the active
// cell's position, the selected and total records and the highlighted and
// visible fields. The icon's menu switches each of the four texts; the
// choices live in the user's preferences.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class WUXCheckBox;
class WUXImage;
class WUXMessageArea;
class WUXPixmap;
class WUXPopupItem;
class WUXRegion;
class XOMEvent;

class ZYQ_API SSStatusBar : public WUXArea {
 public:
  enum Part { kMessage = 0, kPosition = 1, kRecords = 2, kFields = 3, kPartCount = 4 };

  SSStatusBar(WUXParent* window, const char* name);
  ~SSStatusBar() override;

  const char* GetClassName() const override { return "SSStatusBar"; }
  void SetVisible(int on) override;
  // The bar's text (a hint, a field description) shows in the message part.
  void NTVSetText() override;
  void ChangeGeometry() override;

  // Each text is rebuilt only when its own pair changed since it was last
  // shown.
  void Update(int column, int row, int selected, int total, int highlighted, int visible);
  void ShowMessages(int shown) { Show(kMessage, shown); }
  void ShowPosition(int shown) { Show(kPosition, shown); }
  void ShowRecordData(int shown) { Show(kRecords, shown); }
  void ShowFieldData(int shown) { Show(kFields, shown); }

  int IsPartShown(int part) const { return part >= 0 && part < kPartCount ? shown[part] : 0; }
  WUXMessageArea* GetPart(int part) const { return part >= 0 && part < kPartCount ? parts[part] : nullptr; }
  WUXPopupItem* GetPopup() const { return popup; }
  int GetLineHeight() const { return lineHeight; }
  // How many part texts were built since construction.
  int GetTextBuilds() const { return textBuilds; }

 private:
  void Show(int part, int flag);
  void SetPartText(int part, const char* text);
  int TextWidth(const char* text) const;
  static void WindowGeometryCB(XOMEvent* event);
  static void IconPressCB(XOMEvent* event);
  static void ChoiceCB(XOMEvent* event);
  static void PopupGoneCB(XOMEvent* event);

  WUXParent* window = nullptr;
  WUXPixmap* pixmap = nullptr;
  WUXRegion* icon = nullptr;
  WUXImage* iconImage = nullptr;
  WUXMessageArea* parts[kPartCount] = {};
  WUXCheckBox* boxes[kPartCount] = {};
  WUXPopupItem* popup = nullptr;
  int shown[kPartCount] = {1, 1, 1, 1};
  int lineHeight = 0;
  int lastColumn = -1, lastRow = -1;
  int lastSelected = 0, lastTotal = 0;
  int lastHighlighted = 0, lastVisible = 0;
  int textBuilds = 0;
  // The count parts start empty: the first update fills them whatever the
  // counts.
  int countsShown = 0;
};
