// The "Save Text Report" panel: the text of a list or a text block
// appended to or written over a text file. The last file name is kept for
// the rest of the run.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXWindow;

class ZYQ_API SReportAppend : public XOMEvObject {
 public:
  // The event's target is the element holding the report; its data, when
  // given, the help topic.
  static void OpenCB(XOMEvent* event);
  static void WriteCB(XOMEvent* event);
  // Asks for the report file and puts the chosen name into the field.
  static void SelectCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);

  const char* GetClassName() const override { return "SReportAppend"; }
  WUXWindow* GetWindow() const { return window; }
  // The last report file name, or null.
  static const char* GetLastReportFile();

 private:
  SReportAppend(WUXElement* source, const char* helpTopic);
  void Write(const char* mode);
  static void FileChosen(const char* path, XOMEvObject* panel);

  WUXElement* source;
  WUXWindow* window = nullptr;
  WUXElement* fileField = nullptr;
};
