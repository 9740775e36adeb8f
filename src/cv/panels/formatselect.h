// The output-format selector of the save panels: a "Format:" label, an
// option menu of the formats that can be written, kept consistent with a
// file name given to it or read from another element (a file combo box),
// and an "Options..." button that edits the chosen format's creation
// options.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class WUXButton;
class WUXLabel;
class WUXOptionMenu;
class WUXWindow;
class XOMEvent;

// The window that edits a format's creation options; the viewer side
// provides it. The selector reads the options when the window's destroy
// event arrives.
struct YXTFormatOptionsEditorHooks {
  WUXWindow* (*create)(WUXParent* parent, int format);
  void (*setOptions)(WUXWindow* editor, const char* text);
  const char* (*getOptions)(WUXWindow* editor);
  int (*formatOf)(WUXWindow* editor);
};
ZYQ_API void YXTSetFormatOptionsEditorHooks(const YXTFormatOptionsEditorHooks* hooks);

class ZYQ_API YXTFormatComboSelector : public WUXArea {
 public:
  YXTFormatComboSelector(WUXParent* parent, const char* name, const char* fileName);
  YXTFormatComboSelector(WUXParent* parent, const char* name, WUXElement* source);
  ~YXTFormatComboSelector() override;
  YXTFormatComboSelector(const YXTFormatComboSelector&) = delete;
  YXTFormatComboSelector& operator=(const YXTFormatComboSelector&) = delete;

  // The format number of the menu's entry, 0 when none matches.
  int GetFormatIndex() const;
  // The entry of the format, else of the native format, when listed.
  void SelectFormat(int format);
  // The selected format's default extension in lower case, "" for none.
  // The text lives in one buffer that the next call overwrites.
  static const char* GetExtension(int format);
  const char* GetExtension() const { return GetExtension(GetFormatIndex()); }
  // A file that exists selects the format that opens it; a new name
  // selects the format its extension names, unless the selected one has
  // that extension already.
  void SetFileName(const char* name);
  // Follows the element's text as the file name, until it goes.
  void SetSourceElement(WUXElement* element);
  void SetSegmentType(int type) { SetSegmentTypes(&type, 1); }
  // Lists the formats that can create every one of the segment types.
  void SetSegmentTypes(const int* types, int count);
  // The creation options chosen in the options window, "" for none.
  const char* GetOptions() const { return options ? options : ""; }
  void Resize(int width, int height) override;
  WUXOptionMenu* GetMenu() const { return menu; }
  WUXLabel* GetLabel() const { return label; }
  WUXButton* GetOptionsButton() const { return optionsButton; }
  WUXWindow* GetOptionsEditor() const { return editor; }

 private:
  void Build();
  void Unlink();
  void ForgetEditor();
  // Whether the selected format has creation options to edit.
  int HasOptionKeywords() const;
  static void SourceChangedCB(XOMEvent* event);
  static void SourceGoneCB(XOMEvent* event);
  static void PickedCB(XOMEvent* event);
  static void OptionsCB(XOMEvent* event);
  static void EditorGoneCB(XOMEvent* event);

  char* fileName = nullptr;
  WUXElement* source = nullptr;
  char* options = nullptr;
  WUXLabel* label = nullptr;
  WUXOptionMenu* menu = nullptr;
  WUXButton* optionsButton = nullptr;
  WUXWindow* editor = nullptr;
};
