// The file combo selector: a combo box for one file name with a browse
// button. Every name that reaches it is completed (default folder, default
// extension) and checked against the selection options before it is
// remembered in the drop-down list.
#pragma once

#include "wux/wuxapi.h"
#include "wux/yxt/yxtcombobox.h"

class WUXButton;
class WUXFileSelector;
class XOMEvent;

// Bits of SetFileSelectionOptions.
enum YXTFileSelectionOption {
  YXTFSOMustNotExist = 1,
  YXTFSOMustExist = 2,
  YXTFSODataFile = 4,
  YXTFSOAskOverwrite = 8,
  YXTFSOFixedExtension = 32,
  YXTFSOOutput = 64
};

class WUX_API YXTFileComboSelector : public YXTComboBox {
 public:
  template <class... A>
  YXTFileComboSelector(WUXParent* parent, const char* name, const char* extension, A... args)
      : YXTFileComboSelector(parent, name, extension, ParseResources(args...)) {}
  YXTFileComboSelector(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources);
  ~YXTFileComboSelector() override;
  const char* GetClassName() const override { return "YXTFileComboSelector"; }

  const char* GetText() const override { return YXTComboBox::GetText(); }
  void ChangeGeometry() override;
  using YXTComboBox::SetList;
  void SetList(int notify, const WUXResList& resources) override;
  // A null display checks silently; a display shows one dialog per failure.
  int Validate(WUXElement* display, const char* name) override;
  int GetMaxPopupSize() const override;

  virtual void _InsertString(const char* name, int interactive);
  virtual void BuildUserFileList(int notify);
  virtual int CheckFormat(WUXDisplay* display, const char* name);
  virtual int FileExists(const char* name);
  virtual int CloseAndDeleteFile(const char* name);
  virtual void SetupResources(const WUXResList& resources);
  void InsertString(const char* text) override { InsertString(text, 0); }
  virtual void InsertString(const char* name, int notify);
  virtual void PopupFileSelector();
  virtual void SetFileName(const char* name);
  // The field's text when it passes the silent check, else "".
  virtual const char* GetFileName();
  virtual void SetFileSelectionOptions(int options);

  int FileExists() { return FileExists(GetText()); }
  void SetPath(const char* path);
  const char* GetPath() const { return path; }
  void SetExtension(const char* extension);
  const char* GetExtension() const { return extension; }
  int GetFileSelectionOptions() const { return options; }
  void SetSegmentType(int type) { SetSegmentTypes(&type, 1); }
  void SetSegmentTypes(const int* types, int count);
  void SetHelpTopic(const char* topic);
  const char* GetHelpTopic() const { return helpTopic; }
  // A new text: the filter of the file selector; plain is set for a
  // fixed extension.
  char* GetMask(int& plain) const;
  char** GetRememberedNames() const { return names; }
  WUXButton* GetBrowseButton() const { return browse; }
  WUXFileSelector* GetFileSelector() const { return selector; }

  static void BrowseCB(XOMEvent* event);
  static void FileNameChangedCB(XOMEvent* event);
  static void SetFileNameCB(XOMEvent* event);
  static void FSPopdownCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);

 protected:
  int GetFieldXSize() const override;
  // An error dialog with the message and one OK button.
  void ShowError(WUXElement* display, const char* message) const;

  WUXButton* browse = nullptr;
  char** names = nullptr;
  char* path = nullptr;
  char* extension = nullptr;
  int options = 0;
  WUXFileSelector* selector = nullptr;
  int* segmentTypes = nullptr;
  int segmentCount = 0;
  int selectorExtra = 0;
  char* helpTopic = nullptr;
  char* validName = nullptr;
  int inserting = 0;
};

// The same box with its browse button at the top right, above the field.
class WUX_API YXTFileComboBrowseUpSelector : public YXTFileComboSelector {
 public:
  template <class... A>
  YXTFileComboBrowseUpSelector(WUXParent* parent, const char* name, const char* extension, A... args)
      : YXTFileComboBrowseUpSelector(parent, name, extension, ParseResources(args...)) {}
  YXTFileComboBrowseUpSelector(WUXParent* parent, const char* name, const char* extension, const WUXResList& resources);
  const char* GetClassName() const override { return "YXTFileComboBrowseUpSelector"; }
  void ChangeGeometry() override;
  int GetMaxPopupSize() const override { return YXTComboBox::GetMaxPopupSize(); }

 protected:
  int GetFieldXSize() const override { return GetClientXSize(); }
  int GetFieldYOffset() const override;
};
