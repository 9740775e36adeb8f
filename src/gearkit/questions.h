// Modal questions asked in plain windows while the rest of the program
// keeps running, a column of labels for a multi-line text, and the one
// window that shows a classification's text report.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXArea;
class WUXElement;
class WUXFileSelector;
class WUXParent;
class WUXWindow;

// Buttons "1B" .. "<count>B" with the labels given after count; answers
// the button's number, 1 when the window is closed. A null parent means
// the primary display.
ZYQ_API int PopupButtonQuestion(WUXParent* parent, const char* title, const char* message, int count, ...);
// The message key's lines above the "|"-separated answers; answers the
// position of the button pressed, from 0. Closing the frame does not end
// the question. Each call keeps its own answer, so a question asked from
// inside another's loop answers its own caller.
ZYQ_API int MultiQuestion(const char* title, const char* message, const char* labels);
// A new area "MultilineAreaA" with the labels "Line1L", "Line2L", ...
ZYQ_API WUXArea* MultilineLabelArea(WUXParent* parent, const char* text);

class ZYQ_API ClassifyReport : public XOMEvObject {
 public:
  ClassifyReport();
  ~ClassifyReport() override;
  ClassifyReport(const ClassifyReport&) = delete;
  ClassifyReport& operator=(const ClassifyReport&) = delete;
  const char* GetClassName() const override { return "ClassifyReport"; }

  void SetText(const char* text);
  WUXWindow* GetWindow() const { return window; }
  WUXElement* GetTextBlock() const { return textBlock; }
  // Writes the report's text as it stands; an existing file only after
  // the user agreed. 1 when written; a failed write is shown to the user.
  // The Save button asks for the file and saves through this.
  int SaveTo(const char* path);

 private:
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void DestroyCB(XOMEvent* event);
  static void SaveCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  WUXElement* textBlock = nullptr;
  WUXWindow* saveWindow = nullptr;
  WUXFileSelector* fileSelector = nullptr;
};

// The report window with the text, made on first use and again after it
// was closed.
ZYQ_API ClassifyReport* ShowClassificationReport(const char* text);
