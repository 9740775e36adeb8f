// The program's own pages of the options window: the makers the window's
// page table calls, and what the pages share.
#pragma once

#include <string>

#include "base/low/nls.h"

class AppOptionPage;
class WUXButton;
class WUXOptionMenu;
class WUXParent;

// Each makes the page of its element name and title under the parent.
AppOptionPage* MakeGeneralOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeDDAWarningsOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeSelectionOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakePointSelectionOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeLineSelectionOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakePolygonSelectionOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeTextSelectionOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeRasterSelectionOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeMemoryCacheOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeVectorEditingOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeImageryOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeOpenGLOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeLayerManagerOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeZoomOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeOverviewOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeGPSReceiverOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeDIGTabletOptionArea(WUXParent* parent, const char* name, const char* title);
AppOptionPage* MakeMeasureUnitsOptionArea(WUXParent* parent, const char* name, const char* title);

// Writes a setting only when the value differs from what it reads now, so
// that an unchanged page leaves the preferences as they are.
template <class T, class S>
void StoreIfDifferent(T (*get)(), void (*set)(S), T value) {
  if (get() != value) set(value);
}

// The serial settings both device pages show, in the order of their grid:
// baud rate and data bits in the first row, parity and stop bits in the
// second; the area "CommunicationSettingsA" with "RestoreDefaultsB".
constexpr int kSerialSettings = 4;
struct SerialSettings {
  WUXOptionMenu* menus[kSerialSettings] = {};
  WUXButton* restore = nullptr;
  WUXParent* area = nullptr;
};
SerialSettings BuildSerialSettings(WUXParent* parent);
// The key of setting i after the prefix ("GPS-", "DIG-").
std::string SerialSettingKey(const char* prefix, int i);
// The value of setting i as stored and as shown: parity by its index, the
// others by their text. A value no item has leaves the menu as it is.
std::string SerialSettingShown(WUXOptionMenu* menu, int i);
void ShowSerialSetting(WUXOptionMenu* menu, int i, const std::string& value);

// The "|"-separated list of the texts up to the null entry.
inline std::string JoinOptionItems(const char* const* items) {
  std::string list;
  for (int i = 0; items[i]; ++i) list += (i ? "|" : "") + std::string(items[i]);
  return list;
}

// A label's text: the looked-up message with a colon after it.
inline std::string OptionLabelText(const char* key) { return std::string(NLSLookup(key)) + ":"; }
