// The toolkit's own file selection panel: a "Look In" box with up, new
// folder and home buttons and the view switcher, the table of the
// location's entries, the name field and file-type box, and the action
// buttons. WUXFileSelector shows it in a window of its own when
// WUX_USE_YXTFILESELECTOR is set (YXTInstallFileSelectorPanel).
#pragma once

#include <string>

#include "base/low/stringlist.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtfileentries.h"
#include "wux/yxt/yxtresources.h"

// Declares the file selection panel, a composite area that holds its child widgets by pointer and
// its entries, texts and file list by value. Construction turns the caller's key and value
// arguments into one resource list and hands it to the ordinary constructor. The location box,
// name field and type box carry the user's input, while the entries store feeds the table through
// whichever view the switcher has current. Widget events arrive at static callbacks, and the
// getters give outside code the same widgets and store that the panel itself works on.
class WUXButton;
class WUXLabel;
class WUXPixmap;
class WUXPixmapButton;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTComboBox;
class YXTFileSelectorViews;
class YXTFilterComboBox;
class YXTTable;

enum YXTFileTypeEnum { YXTFileDoesNotExist = 0, YXTFileIsFile = 1, YXTFileIsDirectory = 2 };

class WUX_API YXTFileSelector : public WUXArea {
 public:
  // Takes any run of key and value arguments, packs them with ParseResources and delegates, so the
  // setup work has a single constructor to live in.
  template <class... A>
  YXTFileSelector(WUXParent* parent, const char* name, A... args)
      : YXTFileSelector(parent, name, ParseResources(args...)) {}
  YXTFileSelector(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTFileSelector() override;
  // A copy would hold the same child widget pointers as the original, so copying is ruled out.
  YXTFileSelector(const YXTFileSelector&) = delete;
  YXTFileSelector& operator=(const YXTFileSelector&) = delete;

  const char* GetClassName() const override { return "YXTFileSelector"; }
  int GetClassIndex() const override { return 41; }
  void ChangeGeometry() override;
  virtual void SetupResources(const WUXResList& resources);

  void SetFileName(const char* name, int updateLocation, int notify);
  void SetFileNames(char** names, int updateLocation, int notify);
  // The pointer goes into the panel's own string, so it holds only until the file name changes or
  // the panel is destroyed. The other getters that return c_str() follow the same rule.
  const char* GetFileName() const { return fileName.c_str(); }
  // A new heap text: the name when it has a folder part, else location/name.
  char* GetFullName(const char* name) const;
  StringList GetFiles() const;
  void SetFiles(char** list);
  // Hands out what files holds at the moment, so the result must not be kept across a change of
  // the list or past the panel's life.
  StringList GetFilesPtr() const { return files.get(); }
  int GetFileType() const;
  int GetEntryIndex(const char* name) const;
  void SetFileMask(const char* mask);
  const char* GetFileMask() const { return fileMask.c_str(); }
  void SetFilenameFilter(const char* text);
  void UpdateLocation(const char* path);
  void LocationUp();
  void SelectFile(const char* name, int notify);
  void SelectDir(const char* name);
  int ProcessFileFilter(const char* text);
  void UpdateListOfFiles();
  void UpdateTable(int reread);
  void DestroyFileList();
  void RepositionElements();

  // Null is stored as an empty text, because assigning a null pointer to a std::string is
  // undefined. The setters for the default name, help topic and button text do the same.
  void SetTitle(const char* text) { title = text ? text : ""; }
  const char* GetTitle() const { return title.c_str(); }
  void SetDefaultFileName(const char* text) { defaultFileName = text ? text : ""; }
  const char* GetDefaultFileName() const { return defaultFileName.c_str(); }
  void SetHelpTopic(const char* text) { helpTopic = text ? text : ""; }
  const char* GetHelpTopic() const { return helpTopic.c_str(); }
  void SetButtonText(const char* text) { buttonText = text ? text : ""; }
  const char* GetButtonText() const { return buttonText.c_str(); }
  void SetFileSelectorType(int t) { selectorType = t; }
  int GetFileSelectorType() const { return selectorType; }
  void SetFileSelectorStyle(int s) { style = s; }
  int GetFileSelectorStyle() const { return style; }
  void SetFileSelectorShowDir(int s) { showDirectories = s; }
  int GetFileSelectorShowDir() const { return showDirectories; }
  void SetFileSelectorOption(int o) { selectorOption = o; }
  int GetFileSelectorOption() const { return selectorOption; }

  // The location the next panel starts in (process-wide), or null.
  static const char* GetLastLocation();
  static void CleanupDefaults();

  // The pieces a user works with.
  YXTComboBox* GetLocationBox() const { return locationBox; }
  YXTTable* GetTable() const { return table; }
  WUXTextField* GetNameField() const { return nameField; }
  YXTFilterComboBox* GetTypeBox() const { return typeBox; }
  YXTFileSelectorViews* GetViews() const { return views; }
  // The store is a member, not a heap object: the address stays valid for the panel's whole life
  // and must never be deleted.
  YXTEntriesManager* GetEntries() { return &entries; }
  // Indexes 0 to 2 are valid; anything else, such as -1 or 3, gives null instead of reading past
  // the array.
  WUXPixmapButton* GetToolButton(int i) const { return i >= 0 && i < 3 ? toolButtons[i] : nullptr; }
  WUXButton* GetActionButton(const char* name) const;
  WUXWindow* GetNewDirWindow() const { return newDirWindow; }
  // The location box's text, the working folder when it is empty.
  std::string GetLocation() const;

  // The callbacks are static and receive nothing but the event, so they have no this pointer to
  // work with.
  static void LocationChangedCB(XOMEvent* event);
  static void LocationUpCB(XOMEvent* event);
  static void HomeDirCB(XOMEvent* event);
  static void NewDirCB(XOMEvent* event);
  static void CreateNewDirCB(XOMEvent* event);
  static void CancelNewDirCB(XOMEvent* event);
  static void FilenameFilterChangedCB(XOMEvent* event);
  static void FileMaskChangedCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void ChooseDirCB(XOMEvent* event);
  static void ChooseOtherCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void ViewChangedCB(XOMEvent* event);
  static void MouseClickCB(XOMEvent* event);
  static void FileSelectCB(XOMEvent* event);
  static void FileDoubleClickedCB(XOMEvent* event);
  static void ResizeCB(XOMEvent* event);

 private:
  // Has to be static: it runs while the delegating constructor's arguments are evaluated, before
  // any member of the panel exists.
  template <class... A>
  static WUXResList ParseResources(A... args) {
    // Registration comes before the list is built, so the toolkit's own keys are registered by the
    // time the arguments are read. The closing wuxEnd is added here, so callers leave it out.
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args..., wuxEnd);
  }
  void Build(const WUXResList& resources);
  void Accept();
  void NoSelection(const char* button);
  void ShowInNameField(const char* text);
  bool TypedExtensionWanted(const std::string& full) const;

  // The widget pointers start as null, so a getter called before a widget is made returns null and
  // not a stray address.
  YXTFileSelectorViews* views = nullptr;
  WUXArea* topArea = nullptr;
  WUXLabel* locationLabel = nullptr;
  YXTComboBox* locationBox = nullptr;
  WUXPixmap* toolsPixmap = nullptr;
  WUXPixmapButton* toolButtons[3] = {};
  WUXArea* centerArea = nullptr;
  YXTTable* table = nullptr;
  WUXArea* bottomArea = nullptr;
  WUXLabel* nameLabel = nullptr;
  WUXTextField* nameField = nullptr;
  WUXLabel* typeLabel = nullptr;
  YXTFilterComboBox* typeBox = nullptr;
  WUXArea* buttonArea = nullptr;
  WUXWindow* newDirWindow = nullptr;
  WUXTextField* newDirField = nullptr;

  std::string title, fileMask, fileName, defaultFileName, helpTopic, buttonText, nameFilter;
  HeapList files;
  YXTEntriesManager entries;
  int selectorType = 0;
  // With 1, YXTFileSelectorView::HandleSelection looks at the modifiers of a click and allows
  // ranges and toggling. With any other value a click on an entry selects just that one.
  int style = 0;
  int showDirectories = 1;
  int selectorOption = 1;
  int updatingLocation = 0;
};

// Installs the panel as WUXFileSelector's composite panel.
WUX_API void YXTInstallFileSelectorPanel();
