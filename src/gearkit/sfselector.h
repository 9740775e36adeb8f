// The one way the program asks the user for a file name: the toolkit's
// file selector behind the caller's checks (must exist, must not exist,
// must open as a data set, ask before overwriting), its title and mode,
// and the delivery of the choice to the caller. The record lives until
// its dialog goes or its owner does.
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class WUXFileSelector;
class SFSelector;

enum {
  SFS_CANT_EXIST = 1,
  SFS_MUST_EXIST = 2,
  SFS_MUST_BE_GDB = 4,
  SFS_CONFIRM_OVERWRITE = 8,
  SFS_NOTIFY_CANCEL = 16,
  SFS_NO_INNER_LIST = 32,
  SFS_SAVE = 64,
  SFS_MULTI_SELECT = 128
};

// The path (null: nothing chosen) is the dialog's, valid during the call.
typedef void (*SFSFileCallback)(const char* path, XOMEvObject* userData);
// The list (null: nothing chosen) is the callback's to destroy.
typedef void (*SFSFilesCallback)(StringList files, XOMEvObject* userData, SFSelector* selector);

class ZYQ_API SFSelector : public XOMEvObject {
 public:
  // The filter is the toolkit's mask ("Text Files (*.txt) *.txt|..."),
  // null for every file. With SFS_MULTI_SELECT and only a file callback,
  // each chosen file reaches the file callback in turn (OpenEachFile).
  static WUXFileSelector* Open(int flags, const char* filter, SFSFileCallback fileCallback, XOMEvObject* userData,
                               const char* helpTopic, int chooseDirectory, int chooseOther, const char* initialText,
                               SFSFilesCallback listCallback = nullptr);
  // What the last multi-selection skipped or could not open, or null;
  // the text stays valid until the next call.
  static const char* GetMultiSelectReport();
  // The last path delivered to a caller, or null.
  static const char* GetLastPath();
  static void OpenEachFile(StringList files, XOMEvObject* userData, SFSelector* record);

  const char* GetClassName() const override { return "SFSelector"; }
  int GetFlags() const { return flags; }

 private:
  SFSelector(int flags, XOMEvObject* userData) : flags(flags), userData(userData) {}
  static void PopdownCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void OwnerDestroyedCB(XOMEvent* event);
  // 1 when the path passes the flags' checks; a failed check has warned.
  int CheckChoice(const char* path, int viaOtherOrDirectory);
  void Forget();

  int flags;
  XOMEvObject* userData;
  SFSFileCallback fileCallback = nullptr;
  SFSFilesCallback listCallback = nullptr;
  WUXFileSelector* selector = nullptr;
};

// The pending report of the last multi-selection (GetMultiSelectReport).
ZYQ_API const char* SReportPending();
