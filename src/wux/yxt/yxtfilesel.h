// The file name panel: a button that opens a file selector and beside it an
// editable field or a read-only label with the name. Choosing a file or
// editing the field sets the name and sends ValueChanged.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

// Keeps one file name and two ways to change it: the button opens a selector whose choice comes
// back through FSSelectCB, and an edited field reports through FileNameCB. Both end in
// SetFileName, which stores the name, refreshes the shown text and can notify listeners. The
// selector exists just while it is in use, whereas the button and name element stay once
// SetupResources has made them. The shown text can differ from the name, as labels shorten folders
// and SetMessage covers it.
class WUXButton;
class WUXFileSelector;
class XOMEvent;

// 0 button, field; 1 field, button; 2 button, label; 3 label, button at
// the right edge.
enum YXTFileSelStyle { YXTFSButtonField = 0, YXTFSFieldButton = 1, YXTFSButtonLabel = 2, YXTFSLabelButton = 3 };

class WUX_API YXTFileSel : public WUXArea {
 public:
  template <class... A>
  YXTFileSel(WUXParent* parent, const char* name, A... args) : YXTFileSel(parent, name, ParseResources(args...)) {}
  YXTFileSel(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTFileSel() override;
  const char* GetClassName() const override { return "YXTFileSel"; }
  int GetClassIndex() const override { return 39; }
  void ChangeGeometry() override;
  virtual void SetupResources(const WUXResList& resources);

  void SetFileName(const char* name, int notify);
  // Gives "" for a missing name; the getters of the other texts return the stored pointer, which
  // is null until a value is set.
  const char* GetFileName() const { return fileName ? fileName : ""; }
  void SetLabelText(const char* text);
  void SetMessage(const char* message);
  void SetFSTitle(const char* title);
  const char* GetFSTitle() const { return title; }
  void SetFileMask(const char* mask);
  const char* GetFileMask() const { return fileMask; }
  void SetDefaultFileName(const char* name);
  const char* GetDefaultFileName() const { return defaultFileName; }
  void SetHelpTopic(const char* topic);
  const char* GetHelpTopic() const { return helpTopic; }
  void SetButtonText(const char* text);
  const char* GetButtonText() const { return buttonText; }
  // Stores the number as it is, without the clamping of SetupResources; RepositionElements applies
  // it to the layout.
  void SetFileSelStyle(int s) { style = s; }
  int GetFileSelStyle() const { return style; }
  void SetFileSelectorType(int type) { selectorType = type; }
  int GetFileSelectorType() const { return selectorType; }
  void SetFileSelectorShowDir(int show) { showDirectories = show; }
  int GetFileSelectorShowDir() const { return showDirectories; }
  void SetFileSelectorOption(int option) { selectorOption = option; }
  int GetFileSelectorOption() const { return selectorOption; }
  int GetLabelWidth() const { return labelWidth; }
  WUXButton* GetSelectButton() const { return button; }
  WUXElement* GetNameElement() const { return nameElement; }
  WUXFileSelector* GetFileSelector() const { return selector; }
  void RepositionElements();
  static void CleanupDefaults();

  static void SelectCB(XOMEvent* event);
  static void FileNameCB(XOMEvent* event);
  static void FSSelectCB(XOMEvent* event);
  static void FSPopdownCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);

 private:
  template <class... A>
  static WUXResList ParseResources(A... args) {
    // Registration has to come before the list is parsed. The constructor body would be too late,
    // since this runs while its arguments are being made.
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  int IsLabelStyle() const { return style == YXTFSButtonLabel || style == YXTFSLabelButton; }

  // Created with the panel as parent, and therefore not deleted in the destructor.
  WUXButton* button = nullptr;
  WUXElement* nameElement = nullptr;
  int style = 0;
  int selectorType = 0;
  // This and the texts below are heap copies owned by the panel, replaced through Store.
  char* title = nullptr;
  char* fileMask = nullptr;
  char* fileName = nullptr;
  char* defaultFileName = nullptr;
  char* helpTopic = nullptr;
  char* buttonText = nullptr;
  WUXFileSelector* selector = nullptr;
  // Characters a label has room for; below 1 means no shortening.
  int labelWidth = -1;
  int showDirectories = 1;
  // Set while SetMessage's text covers the name.
  int messageShown = 0;
  int selectorOption = 0;
};
