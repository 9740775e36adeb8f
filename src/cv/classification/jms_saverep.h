// The shared report saving panel: asks for a text file name and hands the
// open file to a writer function of the window whose report it is. The
// report is written to a new file beside the chosen one and put in its
// place once complete, so a failed write leaves an existing report as it
// was.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXElement;
class WUXFileSelector;
class WUXWindow;

typedef void (*JMSReportWriter)(XOMEvObject* owner, FILE* file);

struct JMSReportOwner {
  XOMEvObject* owner = nullptr;
  JMSReportWriter writer = nullptr;
};

class ZYQ_API JMSSaveReport : public XOMEvObject {
 public:
  // A null title gives "@SaveReport:Save Report"; the window pops up at
  // once.
  JMSSaveReport(const char* title, const JMSReportOwner& owner, const char* helpTopic, int allowAppend);
  ~JMSSaveReport() override;
  const char* GetClassName() const override { return "JMSSaveReport"; }

  // Save (append 0) or Append (1) with the name in the field; 1 when the
  // writer ran.
  int SaveReport(int append);
  void SetFileName(const char* name);

  WUXWindow* GetWindow() const { return window; }
  XOMEvObject* GetOwner() const { return owner.owner; }

 private:
  void Close();
  static void CloseCB(XOMEvent* event);
  static void SaveCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void ChosenCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  JMSReportOwner owner;
  WUXElement* nameField = nullptr;
  WUXFileSelector* selector = nullptr;
};
