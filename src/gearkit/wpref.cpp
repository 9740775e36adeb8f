// Loading the two lists from their files and the command line (files in
// the working folder only when the user owns them), look-up, change and
// deletion of entries, and the save of the user's list to its file.
#include "gearkit/wpref.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnmemory.h"
#include "base/xom/color.h"
#include "gearkit/wuutil.h"

namespace {

StringList gUser = nullptr;
StringList gDefault = nullptr;
char* gLocalFile = nullptr;
bool gModified = false;
bool gLoaded = false;
const WPrefButconConfig* gButcon = nullptr;

// The group, home and master trees, in the order their files count.
const char* const kTreeEtcs[] = {"$ZYQGROUP/etc", "$ZYQHOME/etc", "$ZYQMASTER/etc"};

void SetLocalFile(const std::string& path) {
  std::free(gLocalFile);
  gLocalFile = _HString(path.c_str());
}

// Whether the text lies inside one of the list's entries.
bool LiesInList(const StringList list, const char* text) {
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  for (int i = 0; list && list[i]; ++i) {
    uintptr_t start = reinterpret_cast<uintptr_t>(list[i]);
    if (at >= start && at <= start + std::strlen(list[i])) return true;
  }
  return false;
}

// The file's lines, each an entry. The file named is read itself whatever
// its extension, so a "-preffile" without ".prf" is not taken for a data
// file whose side file should be read.
void AppendFile(StringList* list, const std::string& path) {
  HeapList lines(TextFileToStringList(path.c_str()));
  if (lines) *list = AddStringList(*list, lines.get());
}

// Files in the working folder come with whatever folder the user starts
// the program in, and their entries (start-up commands among them) act as
// the user's own; only files the user owns and nobody else may change are
// read.
bool IsTrustedHere(const std::string& path) {
  struct stat st;
  if (!DKStat(path.c_str(), &st)) return false;
  if (st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  Debug("<WPrefLoad> %s is skipped: it is not the user's own or others may write it\n", path.c_str());
  return false;
}

std::string InWorkingFolder(const char* name) {
  std::string cwd = IMPGetCWD();
  if (!cwd.empty() && cwd.back() != '/') cwd += '/';
  return cwd + name;
}

// On a first start the user's own folder, and folders above it such as
// "~/.config", may not exist yet; what is missing is made private to the
// user. A folder that cannot be made leaves the write to fail and be
// reported.
void MakeFoldersFor(const char* file) {
  const std::string path = file;
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!IMPIsDirectory(folder.c_str())) mkdir(folder.c_str(), 0700);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && IMPFilenameCompare(a.c_str(), b.c_str());
}

std::string LowerCase(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The index of the first argument after the program's name; an empty
// argument list has no name either.
int FirstOption(const StringList args) { return args && args[0] ? 1 : 0; }

// The name after the last "-rpreffile", or empty.
std::string ReadOnlyFileArgument(StringList args) {
  std::string named;
  for (int i = FirstOption(args); args && args[i]; ++i)
    if (strcasecmp(args[i], "-rpreffile") == 0 && args[i + 1]) named = args[i + 1];
  return named;
}

// The program's own preference files, the group, home and master trees'
// and the command line's; false after "-rpreffile" named a file that
// exists, which is then the only one read.
bool LoadProgramFiles(const std::string& fileName, std::string* here) {
  StringList args = IMPGetArgs(nullptr);
  std::string readOnly = ReadOnlyFileArgument(args);
  if (!readOnly.empty()) {
    if (DKCheck(readOnly.c_str())) {
      AppendFile(&gDefault, readOnly);
      return false;
    }
    PopupWarningF("@Pref-RPrefMissing:Can't find file for -rpreffile %s\ncommandline option.\n", readOnly.c_str());
  }

  std::string local = InWorkingFolder(fileName.c_str());
  if (DKCheck(local.c_str()) && IsTrustedHere(local)) {
    AppendFile(&gUser, local);
    SetLocalFile(local);
    *here = local;
  }

  // Without a home directory there is no place of the user's own to write.
  const char* userHome = IMPGetUserHome();
  if (userHome && *userHome) {
    std::string home = IMPMunge("%s/%s", userHome, fileName.c_str());
    if (DKCheck(home.c_str()) && !SameFile(home, *here)) AppendFile(gLocalFile ? &gDefault : &gUser, home);
    if (!gLocalFile) SetLocalFile(home);
  }

  for (const char* tree : kTreeEtcs) {
    std::string path = IMPMunge("%s/%s", tree, fileName.c_str());
    if (DKCheck(path.c_str()) && !SameFile(path, *here)) AppendFile(&gDefault, path);
  }

  // Files named with "-preffile" count before single "-pref" entries,
  // wherever each stands on the command line. Every argument is examined,
  // option values too.
  for (int i = FirstOption(args); args && args[i]; ++i)
    if (strcasecmp(args[i], "-preffile") == 0 && args[i + 1] && DKCheck(args[i + 1]) && !SameFile(args[i + 1], *here))
      AppendFile(&gDefault, args[i + 1]);
  for (int i = FirstOption(args); args && args[i]; ++i)
    if (strcasecmp(args[i], "-pref") == 0 && args[i + 1] && args[i + 2])
      gDefault = AddAuxEntry(gDefault, args[i + 1], args[i + 2]);
  return true;
}

void LoadCommonFiles() {
  std::string here = InWorkingFolder("zyq.prf");
  bool hereExists = DKCheck(here.c_str());
  if (hereExists && IsTrustedHere(here)) AppendFile(&gDefault, here);
  const char* places[] = {IMPGetUserHome(), kTreeEtcs[0], kTreeEtcs[1], kTreeEtcs[2]};
  for (const char* place : places) {
    if (!place || !*place) continue;
    std::string path = IMPMunge("%s/zyq.prf", place);
    if (DKCheck(path.c_str()) && !(hereExists && SameFile(path, here))) AppendFile(&gDefault, path);
  }
}

void AddNamedColors(const char* key) {
  for (const char* value = WPrefFetch(key); value; value = WPrefFetchNext(key, value)) {
    HeapList parts(Tokenize(value));
    if (CountStringList(parts.get()) != 4) {
      PopupWarningF("@Pref-Color:Unable to parse Color Entry:\n%s: %s\n", "NamedColor", value);
      continue;
    }
    char** p = parts.get();
    AddNamedColor(p[0], XOMColor(std::atoi(p[1]), std::atoi(p[2]), std::atoi(p[3])));
  }
}

void TraceList(const StringList list, const char* kind) {
  for (int i = 0; list && list[i]; ++i) Debug("%s - %s\n", kind, list[i]);
}

}  // namespace

const char* WPrefFetch(const char* key) {
  if (!key) return nullptr;
  if (const char* value = FetchAuxEntry(gUser, key)) return value;
  return FetchAuxEntry(gDefault, key);
}

const char* WPrefFetchNext(const char* key, const char* previous) {
  if (!key || !previous) return nullptr;
  if (LiesInList(gUser, previous)) {
    if (const char* next = FetchNextAuxEntry(gUser, key, previous)) return next;
    return FetchAuxEntry(gDefault, key);
  }
  return FetchNextAuxEntry(gDefault, key, previous);
}

int WPrefSet(const char* key, const char* value) {
  if (!key) return 0;
  const char* current = WPrefFetch(key);
  if (current == value || (current && value && strcasecmp(current, value) == 0)) return 0;
  gModified = true;
  gUser = SetAuxEntry(gUser, key, value);
  return 1;
}

void WPrefAdd(const char* key, const char* value) {
  gUser = AddAuxEntry(gUser, key, value);
  gModified = true;
}

int WPrefDeleteMatching(const char* keyPattern, const char* valuePattern, int caseSensitive) {
  int before = CountStringList(gUser);
  gUser = DeleteAuxEntries(gUser, keyPattern, valuePattern, caseSensitive);
  int after = CountStringList(gUser);
  if (after < before) gModified = true;
  return after;
}

int WPrefDeleteKeys(const char* keyPattern, int caseSensitive) {
  return WPrefDeleteMatching(keyPattern, nullptr, caseSensitive);
}

void WPrefLoad(const char* appName, int apply, const char*) {
  if (!gLoaded) {
    if (!IMPRegisteredForExit(WPrefFree)) _IMPAtExit(WPrefFree, "w_pref", 447);
    gLoaded = true;
    std::string here;
    if (LoadProgramFiles(LowerCase(appName) + ".prf", &here)) LoadCommonFiles();
  }
  if (apply) WPrefApply();
}

void WPrefInit(const char* appName, const char* extra) { WPrefLoad(appName, 1, extra); }

void WPrefApply() {
  AddNamedColors("NamedColour");
  AddNamedColors("NamedColor");
  if (gButcon && gButcon->setAll) gButcon->setAll(gUser);
  if (const char* size = WPrefFetch("TYRNCacheSize")) TYRNMemoryManager::SetTotalMemLimit(ScanInt64(size, 0), 1);
  if (GetDebugMode() >= 3) {
    TraceList(gUser, "LocalPref");
    TraceList(gDefault, "GlobalPref");
  }
}

void WPrefSave() {
  // Without the bars to give their entries back, deleting the stored ones
  // would lose the user's tool-bar set-up.
  if (gButcon && gButcon->getAll) {
    WPrefDeleteKeys("*\\*ButconDefn\\**", 1);
    WPrefDeleteKeys("ButconGroup*", 1);
    HeapList entries(gButcon->getAll(nullptr));
    for (char** e = entries.get(); e && *e; ++e) {
      char* key = nullptr;
      const char* value = nullptr;
      if (ParseAuxEntry(*e, &key, &value)) WPrefSet(std::string(key).c_str(), value);
    }
  }
  if (!gModified || !gLocalFile) return;
  // The writer puts a finished file in place of the old one, which would
  // replace a file the user made read-only; such a file is refused as a
  // plain rewrite would be.
  bool refused = DKCheck(gLocalFile) && !DKIsWritable(gLocalFile);
  if (!refused) {
    // The caller's last error is kept when the write goes through.
    int former = IMPErrno();
    IMPFatalScope nonFatal;
    IMPSetErrno(0);
    MakeFoldersFor(gLocalFile);
    WriteAuxFile(gLocalFile, gUser);
    refused = IMPErrno() != 0;
    if (!refused) IMPSetErrno(former);
  }
  if (refused) PopupWarningF("Unable to save local preference file\n%s, check if it is writable.", gLocalFile);
  gModified = false;
}

const WPrefButconConfig* WPrefSetButconConfig(const WPrefButconConfig* config) {
  const WPrefButconConfig* former = gButcon;
  gButcon = config;
  return former;
}

void WPrefFree() {
  DestroyStringList(gUser);
  DestroyStringList(gDefault);
  gUser = gDefault = nullptr;
  std::free(gLocalFile);
  gLocalFile = nullptr;
  gModified = false;
  gLoaded = false;
}
