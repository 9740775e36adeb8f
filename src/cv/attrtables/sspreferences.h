// The "Attribute Manager Preferences" dialog: how the grid's cursor
// behaves on entering and leaving a cell, and which statistics show under
// the grid. OK writes the choices as the spreadsheet's preferences and,
// when anything changed, has the spreadsheet window apply them.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXCheckBox;
class WUXOptionMenu;
class WUXWindow;
class YXTSSWindow;

class ZYQ_API SSPreferences : public XOMEvObject {
 public:
  // Builds and shows the dialog; the object deletes itself when the
  // dialog closes.
  explicit SSPreferences(YXTSSWindow* window);
  ~SSPreferences() override;
  SSPreferences(const SSPreferences&) = delete;
  SSPreferences& operator=(const SSPreferences&) = delete;
  const char* GetClassName() const override { return "SSPreferences"; }

  WUXWindow* GetDialog() const { return dialog; }
  WUXOptionMenu* GetLeaveMenu() const { return leaveMenu; }
  // In the order count, minimum, maximum, mean, sum, standard deviation,
  // mode, median.
  WUXCheckBox* GetStatisticBox(int index) const { return boxes[index]; }
  void Apply();
  void Close();

  enum { kStatisticCount = 8 };

 private:
  void ReadSettings();
  void Build();
  static void EventCB(XOMEvent* event);

  YXTSSWindow* parent;
  WUXWindow* dialog = nullptr;
  int leave = 0;
  int enter = 0;
  int statistics[kStatisticCount];
  int changed = 0;
  int closed = 0;
  WUXOptionMenu* leaveMenu = nullptr;
  WUXOptionMenu* enterMenu = nullptr;
  WUXCheckBox* boxes[kStatisticCount] = {};
};
