// The window in which a format's creation options are edited: the
// format's options editor with OK, Cancel and Help. The owner gives it the
// options text, pops it up and reads the result when the window goes.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TYRNProject;
class XOMEvent;
class YXTGDBOptionsEditor;

class ZYQ_API GDBOptionsEditorPanel : public WUXWindow {
 public:
  GDBOptionsEditorPanel(WUXParent* parent, int format);
  ~GDBOptionsEditorPanel() override;
  GDBOptionsEditorPanel(const GDBOptionsEditorPanel&) = delete;
  GDBOptionsEditorPanel& operator=(const GDBOptionsEditorPanel&) = delete;
  const char* GetClassName() const override { return "GDBOptionsEditorPanel"; }

  void SetOptions(const char* text);
  // After OK the editor's text, else the text that was set; the panel
  // keeps it.
  const char* GetOptions();
  int GetFormat() const { return formatNumber; }
  YXTGDBOptionsEditor* GetEditor() const { return editor; }

 private:
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  void Fit();

  int formatNumber = 0;
  char* options = nullptr;
  YXTGDBOptionsEditor* editor = nullptr;
  int accepted = 0;
  int minWidth = 0;
  int minHeight = 0;
  TYRNProject* watched = nullptr;
};

// Lets the format selectors of the save panels open this window.
ZYQ_API void GDBInstallOptionsEditorPanel();
