// The file selector: the toolkit's element for choosing files, a folder or
// a data set. It is no window: the program pops it up and reads the answer
// from its text, its list of chosen files and the class-wide flags; Select,
// CloseRequest and Popdown announce the outcome. The native presentation
// (nw's file dialog and folder browser) lives in win/winfiledialog.cpp;
// with WUX_USE_YXTFILESELECTOR set the composite selection panel stands
// in a toolkit window of its own.
#pragma once

#include <cstddef>

#include "base/low/stringlist.h"
#include "wux/element.h"
#include "wux/wuxapi.h"

class WUXArray;
class WUXWindow;

enum WUXFileSelectorType {
  WUXFileSelectorOpen = 0,
  WUXFileSelectorSave = 1,
  WUXFileSelectorDirectory = 2,
  WUXFileSelectorNone = 3
};
enum WUXFileSelectorStyle { WUXFileSelectorSingle = 0, WUXFileSelectorMultiple = 1 };

// The composite selection panel of non-native mode, installed by the
// widget library that has it; without it no panel is made.
struct WUXFileSelectorPanel {
  WUXElement* (*create)(WUXParent* parent, const char* name, const WUXResList& resources);
  void (*setFileName)(WUXElement* panel, const char* text, int flag1, int flag2);
  // A copy of the panel's files (the caller destroys it), or null.
  StringList (*getFiles)(WUXElement* panel);
  StringList (*getFilesPtr)(WUXElement* panel);
  void (*setFiles)(WUXElement* panel, const StringList list);
};
WUX_API const WUXFileSelectorPanel* WUXSetFileSelectorPanel(const WUXFileSelectorPanel* panel);

class WUX_API WUXFileSelector : public WUXElement {
 public:
  template <class... A>
  WUXFileSelector(WUXParent* parent, const char* name, A... args)
      : WUXFileSelector(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXFileSelector(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXFileSelector() override;

  const char* GetClassName() const override { return "WUXFileSelector"; }
  int GetClassIndex() const override { return 4; }
  int IsWindow() const override { return 0; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return nullptr; }
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVSetSensitive() override {}
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  void Popup(int modal, const WUXArray* windows);
  void Popup(int modal, WUXWindow* window);
  void Popdown();
  // The answer of the next Popup of any selector, given by a macro.
  static void PushResponse(const char* response);

  StringList GetFiles() const;
  StringList GetFilesPtr() const;
  void SetFiles(const StringList list);
  // How the last answer was obtained: from the data-source chooser, or
  // from the folder browser. Both are process-wide.
  static int UsedOther();
  static int UsedDirectory();
  static void SetUsedDirectory(int flag);
  static void SetUsedOther(int flag);
  int IsShowing() const { return showing; }
  int IsEnabled() const { return enabled; }
  int CanUseDirectory() const { return showDirectory; }
  int CanUseOther() const { return showOther; }
  int GetUseNativeFileSelector() const { return useNative; }
  int GetStyle() const { return style; }
  int GetSelectionStyle() const { return style; }
  int GetType() const { return type; }
  int GetOptions() const { return options; }
  int HasHelp() const { return hasHelp; }
  const char* GetTitle() const { return title; }
  const char* GetFileMask() const { return fileMask; }
  const char* GetMaskDescriptions() const { return maskDescriptions; }
  WUXWindow* GetNonNativeWindow() const { return nonNativeWindow; }
  WUXElement* GetNonNativePanel() const { return nonNativePanel; }
  void* GetNativeState() const { return native; }

  // Where the next native dialog opens (process-wide), or null.
  static const char* GetLastDirectory();
  // Takes over a heap text (null forgets the directory).
  static void SetLastDirectory(char* directory);
  static void FreeLastDirectory();

 private:
  void CheckForOtherFilesList(const char* fileName);
  static void FileChangedCB(XOMEvent* event);
  void BuildNonNativeFileSelector(WUXParent* parent, const char* title, int type, int style, const char* mask, int x,
                                  int y);
  void DestroyNonNativeFileSelector();
  static void ProcessNonNativeFileSelectorMsgCB(XOMEvent* event);
  void NTVPopup();
  void NTVPopdown();
  void NTVDestroy();
  // Registers FreeLastDirectory at exit, once.
  static void WatchLastDirectory();

  void* native = nullptr;
  char* title = nullptr;
  char* fileMask = nullptr;
  char* maskDescriptions = nullptr;
  StringList files = nullptr;
  int type = 0;
  int style = 0;
  int showing = 0;
  int enabled = 0;
  int hasHelp = 0;
  int showDirectory = 0;
  int showOther = 0;
  int options = 0;
  int useNative = 1;
  WUXWindow* nonNativeWindow = nullptr;
  WUXElement* nonNativePanel = nullptr;
};

// The files of the pattern's folder (the working folder when it names
// none) that its file part matches, ignoring case ("!" negates): bare
// names without a folder, else paths. Null for no pattern or no match.
WUX_API StringList GetFilesViaWildCardFilter(const char* pattern);

// The directory part of a path in host form ("dir/"), or the path itself
// with a "/" when it names a folder; a new heap text.
WUX_API char* WUXDirectoryPartOf(const char* path);

// The mask "description pattern|..." split into its patterns and its
// descriptions, each joined with "|" (new heap texts, null for a mask
// without entries).
WUX_API void WUXSplitFileMask(const char* mask, char** patterns, char** descriptions);
// The same split for the filter chooser, whose descriptions are shown as
// entries: they carry no blank before the pattern.
WUX_API void WUXSplitFilter(const char* text, char** patterns, char** descriptions);
