// The selector record: its title and mode, the checks of a chosen name
// (files the program holds open among them), the delivery of each chosen
// file to the caller, and the report of a multi-selection.
#include "gearkit/sfselector.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/cipher.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"

namespace {

// The report of the last multi-selection: its header, the names it is
// about and the text last made of both.
struct MultiSelectReport {
  std::string header;
  StringList names = nullptr;
  char* text = nullptr;
};
MultiSelectReport gReport;
bool gReportWatched = false;
std::string gLastPath;
bool gHaveLastPath = false;

void FreeReport() {
  DestroyStringList(gReport.names);
  gReport.names = nullptr;
  std::free(gReport.text);
  gReport.text = nullptr;
  gReport.header.clear();
}

void ClearReport() {
  DestroyStringList(gReport.names);
  gReport.names = nullptr;
  gReport.header.clear();
}

void SetReport(const std::string& header, const StringList names) {
  if (!gReportWatched) {
    gReportWatched = true;
    IMPAtExit(FreeReport);
  }
  gReport.header = header;
  DestroyStringList(gReport.names);
  gReport.names = DuplicateStringList(names);
}

// The key's text with the path put in, however long the path.
std::string Formatted(const char* key, const char* path) {
  const char* format = NLSLookup(key);
  const int length = std::snprintf(nullptr, 0, format, path);
  if (length < 0) return format;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, path);
  text.resize(static_cast<size_t>(length));
  return text;
}

bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// The first line of a plain file starts with the prefix, case ignored.
bool FirstLineStartsWith(const char* path, const char* prefix) {
  FILE* file = nullptr;
  if (!IMPTrapCallHere([&] { file = DKOpen(path, 4, "r"); }) || !file) return false;
  char line[64] = "";
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  IMPTrapCallHere([&] { DKClose(file); });
  return read && strncasecmp(line, prefix, std::strlen(prefix)) == 0;
}

bool IsProject(const char* name) {
  return std::strlen(name) >= 4 && EndsWithNoCase(name, ".gpr") && FirstLineStartsWith(name, "(TYRNProject");
}

// Map and command files open through the caller though no driver reads
// them.
bool IsMapOrCommand(const char* name) {
  return (EndsWithNoCase(name, ".mah") && FirstLineStartsWith(name, "[MAP")) ||
         (EndsWithNoCase(name, ".cmd") && FirstLineStartsWith(name, "PARAMS"));
}

FILE* OpenQuietly(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapCallHere([&] { fp = GDBOpen(path, mode); })) fp = nullptr;
  return fp;
}

void CloseQuietly(FILE* fp) {
  IMPTrapCallHere([&] { GDBClose(fp); });
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Some handle the program holds that is not one of the probes and that
// the test accepts.
template <class Test>
bool AnyOpen(const std::vector<FILE*>& probes, Test test) {
  void** handles = fpFileList();
  bool found = false;
  for (void** h = handles; h && *h && !found; ++h) {
    bool probe = false;
    for (FILE* p : probes) probe = probe || p == *h;
    const char* name = fp2filename(*h);
    found = !probe && name && test(*h, name);
  }
  std::free(handles);
  return found;
}

bool OpenUnderName(const std::vector<FILE*>& probes, const char* entry) {
  return AnyOpen(probes, [entry](void*, const char* name) {
    return std::strlen(name) == std::strlen(entry) && strcasecmp(name, entry) == 0;
  });
}

// A table join names its tables after the first colon and one more
// character.
bool OpenAsJoin(const char* entry) {
  return AnyOpen({}, [entry](void* handle, const char* name) {
    if (fp2type(handle) != GDB_FORMAT_JOIN || !strcasestr(name, entry)) return false;
    const char* colon = std::strchr(name, ':');
    return colon && colon[1] && strcasecmp(colon + 2, entry) == 0;
  });
}

// The file itself (same device and inode) is held open by the program.
bool HeldOpen(const char* path) {
  struct stat chosen;
  if (stat(path, &chosen) != 0) return false;
  return AnyOpen({}, [&chosen](void*, const char* name) {
    struct stat open;
    return stat(name, &open) == 0 && SameFile(open, chosen);
  });
}

// An earlier chosen name is the same file: the file opens once, under
// the name that comes first.
bool SameAsEarlier(const StringList files, int index) {
  struct stat entry;
  if (stat(files[index], &entry) != 0) return false;
  for (int j = 0; j < index; ++j) {
    struct stat other;
    if (files[j][0] && stat(files[j], &other) == 0 && SameFile(entry, other)) return true;
  }
  return false;
}

const char* TitleFor(int flags) {
  if (flags & SFS_CANT_EXIST) return "@SFS-CantExistTitle-Create:File To Create";
  if (flags & SFS_MUST_BE_GDB) return "@FileSel-Title:Database File Selection";
  if (flags & SFS_SAVE) return "@SFS-CantExistTitle-Save:File To Save";
  return "@SFS-GeneralTitle:File Selection";
}

// Help topics handed to the selector's help callback live as long as the
// program: a caller's text may not.
const char* KeptTopic(const char* topic) {
  static std::vector<std::string>* kept = new std::vector<std::string>;
  for (const std::string& t : *kept)
    if (t == topic) return t.c_str();
  kept->push_back(topic);
  return kept->back().c_str();
}

// Set while a record hands its choice over: an owner destroyed by its own
// callback must not take the record away under the delivery.
thread_local SFSelector* gDelivering = nullptr;

}  // namespace

WUXFileSelector* SFSelector::Open(int flags, const char* filter, SFSFileCallback fileCallback, XOMEvObject* userData,
                                  const char* helpTopic, int chooseDirectory, int chooseOther, const char* initialText,
                                  SFSFilesCallback listCallback) {
  auto* record = new SFSelector(flags, userData);
  if (userData) userData->AddCallback(WObjectDestroyEvent::Code, OwnerDestroyedCB, EvImmediate, record, record);
  if (!(flags & SFS_MULTI_SELECT)) {
    record->fileCallback = fileCallback;
  } else {
    if (listCallback || !fileCallback) {
      record->listCallback = listCallback;
    } else {
      record->fileCallback = fileCallback;
      record->listCallback = OpenEachFile;
    }
    ClearReport();
  }
  const char* topic = KeptTopic(helpTopic ? helpTopic : "GEAR|data file|file sel");
  record->selector =
      new WUXFileSelector(WUGetPrimaryDisplay(), "SFSelector", wuxTitle, TitleFor(flags), wuxFileSelectorOption,
                          (flags & SFS_NO_INNER_LIST) ? 1 : 0, wuxShowDir, chooseDirectory ? 1 : 0, wuxShowOth,
                          chooseOther ? 1 : 0, wuxFileMask, filter ? filter : "*", wuxFileSelectorType,
                          (flags & SFS_SAVE) ? WUXFileSelectorSave : WUXFileSelectorOpen, wuxFileSelectorStyle,
                          (flags & SFS_MULTI_SELECT) ? WUXFileSelectorMultiple : WUXFileSelectorSingle, wuxCallbackCode,
                          WUXHelpEvent::Code, wuxCallbackFunction, WUHelpTopicCB, wuxCallbackData, topic, wuxEnd);
  record->selector->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, record, record);
  record->selector->AddCallback(WUXSelectEvent::Code, SelectCB, EvImmediate, record, record);
  if (initialText) record->selector->SetText(initialText, 0);
  WUXFileSelector* selector = record->selector;
  selector->Popup(1, static_cast<const WUXArray*>(nullptr));
  return selector;
}

const char* SFSelector::GetLastPath() { return gHaveLastPath ? gLastPath.c_str() : nullptr; }

int SFSelector::CheckChoice(const char* path, int viaOtherOrDirectory) {
  struct stat info;
  const bool exists = stat(path, &info) == 0;
  if ((flags & SFS_CANT_EXIST) && exists) {
    PopupWarningF("@SFS-CantExistWarning:`%s' already exists.\nPlease enter a name for a new file.", path);
    return 0;
  }
  if ((flags & SFS_MUST_BE_GDB) && !std::strchr(path, '*')) {
    FILE* fp = OpenQuietly(path, "r");
    if (!fp) {
      PopupWarningF("@SFS-NotGDBWarning:`%s' is not a valid GDB file.\n", path);
      return 0;
    }
    CloseQuietly(fp);
  }
  if ((flags & SFS_MUST_EXIST) && !viaOtherOrDirectory && !exists) {
    PopupWarningF("@SFS-MustExistWarning:`%s' does not exist.\nPlease select a valid file.\n", path);
    return 0;
  }
  if ((flags & SFS_CONFIRM_OVERWRITE) && exists) {
    // Deleting a file the program reads from would leave its handle on a
    // file that is gone and its data lost to the user.
    if (HeldOpen(path)) {
      PopupWarningF("@SFS-OpenWarning:`%s' is open in this program.\nClose it before writing over it.\n", path);
      return 0;
    }
    WUXDisplay* display = WUGetPrimaryDisplay();
    const std::string question = Formatted("@WarningOverWrite:OverWrite %s ?", path);
    if (!display || display->PopupDialog(WUXDialogType(2), "@SFS-ExistWarning:Warning - File Exists!.\n",
                                         question.c_str(), "@@Yes|@@No", 2) != 1)
      return 0;
    int deleted = 0;
    IMPTrapCallHere([&] { deleted = DKDelete(path); });
    (void)deleted;
  }
  return 1;
}

void SFSelector::SelectCB(XOMEvent* event) {
  auto* record = static_cast<SFSelector*>(event->GetUserData());
  WUXFileSelector* selector = record->selector;
  if (!selector) return;
  const int special = WUXFileSelector::UsedOther() || WUXFileSelector::UsedDirectory();
  SFSelector* outer = gDelivering;
  gDelivering = record;
  if (selector->GetStyle() == WUXFileSelectorMultiple && !special) {
    StringList files = selector->GetFiles();
    if (record->listCallback)
      record->listCallback(files, record->userData, record);
    else
      DestroyStringList(files);
  } else {
    const std::string path = selector->GetText() ? selector->GetText() : "";
    if (!record->CheckChoice(path.c_str(), special)) {
      gDelivering = outer;
      return;
    }
    gLastPath = path;
    gHaveLastPath = true;
    if (record->fileCallback)
      record->fileCallback(path.c_str(), record->userData);
    else if (record->listCallback)
      // A folder or a data source chosen in a multi-selection is a list
      // of one for a caller that takes lists only.
      record->listCallback(AddStringToList(nullptr, path.c_str()), record->userData, record);
  }
  gDelivering = outer;
  record->flags &= ~SFS_NOTIFY_CANCEL;
  selector->Popdown();
}

void SFSelector::PopdownCB(XOMEvent* event) {
  auto* record = static_cast<SFSelector*>(event->GetUserData());
  WUXFileSelector* selector = record->selector;
  if (!selector) return;
  if (record->flags & SFS_NOTIFY_CANCEL) {
    record->flags &= ~SFS_NOTIFY_CANCEL;
    if (selector->GetStyle() == WUXFileSelectorMultiple) {
      if (record->listCallback) record->listCallback(nullptr, record->userData, record);
    } else if (record->fileCallback) {
      record->fileCallback(nullptr, record->userData);
    }
  }
  record->Forget();
  selector->RequestDeferredDelete();
  record->RequestDeferredDelete();
}

void SFSelector::Forget() {
  selector = nullptr;
  if (userData) userData->RemoveCallback(WObjectDestroyEvent::Code, OwnerDestroyedCB, EvImmediate, this, this);
  userData = nullptr;
}

void SFSelector::OwnerDestroyedCB(XOMEvent* event) {
  auto* record = static_cast<SFSelector*>(event->GetUserData());
  record->userData = nullptr;
  record->flags &= ~SFS_NOTIFY_CANCEL;
  // During its own delivery the record goes with the pop-down that ends it.
  if (gDelivering == record) return;
  if (WUXFileSelector* selector = record->selector) {
    record->selector = nullptr;
    selector->DestroyNow();
  }
  record->DestroyNow();
}

void SFSelector::OpenEachFile(StringList files, XOMEvObject* userData, SFSelector* record) {
  HeapList owned(files);
  const int count = CountStringList(files);
  SFSFileCallback deliver = record ? record->fileCallback : nullptr;
  if (count == 0 || !deliver) return;

  for (int i = count - 1; i >= 0; --i) {
    if (!IsProject(files[i])) continue;
    const std::string project = files[i];
    deliver(project.c_str(), userData);
    if (count == 1) return;
    ReplaceStringInList(files, "", i);
    SetReport(Formatted("@MultiSelectGPR:The following files were skipped after opening %s", project.c_str()), files);
    return;
  }

  std::vector<FILE*> probes;
  HeapList failed(nullptr);
  for (int i = count - 1; i >= 0; --i) {
    const char* entry = files[i];
    if (!*entry) continue;
    const IMPEncryptKeyPrompter prompter = IMPGetEncryptKeyPrompter();
    FILE* fp = OpenQuietly(entry, "r+");
    if (!fp) fp = OpenQuietly(entry, "r");
    if (fp) probes.push_back(fp);
    if (count > 1 && OpenAsJoin(entry)) {
      deliver(entry, userData);
    } else if (count > 1 && SameAsEarlier(files, i)) {
      if (!OpenUnderName(probes, entry)) failed.reset(AddStringToList(failed.release(), entry));
    } else if (fp || count == 1 || IsMapOrCommand(entry)) {
      deliver(entry, userData);
    } else if (!OpenUnderName(probes, entry)) {
      failed.reset(AddStringToList(failed.release(), entry));
    }
    if (!IMPGetEncryptKeyPrompter()) IMPSetEncryptKeyPrompter(prompter);
  }
  if (failed && failed.get()[0])
    SetReport(NLSLookup("@MultiSelectCannotOpen:The following files could not be opened"), failed.get());
  for (FILE* fp : probes) CloseQuietly(fp);
}

const char* SFSelector::GetMultiSelectReport() {
  if (!gReport.names || !gReport.names[0]) return nullptr;
  HeapText list(StringListToBuffer(gReport.names));
  const char* joined = list ? list.get() : "";
  const size_t size = gReport.header.size() + std::strlen(joined) + 10;
  char* text = static_cast<char*>(std::malloc(size));
  if (!text) return nullptr;
  std::snprintf(text, size, "%s:\n\t%s", gReport.header.c_str(), joined);
  std::free(gReport.text);
  gReport.text = text;
  return text;
}

const char* SReportPending() { return SFSelector::GetMultiSelectReport(); }
