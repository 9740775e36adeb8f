// The core intrinsics that bind the runtime's system services for scripts:
// home and version, environment, temporary names, paths and directories,
// file status, registry and program groups, output redirection, consoles,
// sleeping and keys, message catalogues, the performance monitor, the data
// cipher, starting documents and a few diagnostics.
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/cipher.h"
#include "base/low/console.h"
#include "base/low/dde.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/progress.h"
#include "base/low/redirect.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

const char* Text(const VORNNode* v) { return v && v->value.text ? v->value.text : ""; }
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
VORNNode* Zero() { return NewNumberValue(0); }
VORNNode* Str(const char* text) { return NewStringValue(text ? text : ""); }

// A heap text of the runtime as a string value; the text is freed.
VORNNode* TakeText(char* text) {
  VORNNode* value = Str(text);
  std::free(text);
  return value;
}
// A runtime list as an MString; the list is freed.
VORNNode* TakeList(StringList list) {
  VORNNode* value = NewStringListValue(list);
  DestroyStringList(list);
  return value;
}

VORNNode* Home(int, VORNNode**) {
  char path[1024] = "$ZYQHOME";
  IMPPathExpand(path, sizeof path);
  return Str(path);
}

VORNNode* Version(int, VORNNode**) {
  char text[64];
  std::snprintf(text, sizeof text, "%-8s%-12s%s", "V9.1.0", "IBM/PC", "NT");
  return Str(text);
}

VORNNode* GetEnv(int, VORNNode** argv) {
  const char* value = IMPGetEnv(Text(argv[0]));
  if (!value) return Str("");
  return Str(*value ? value : " ");
}

VORNNode* SetEnv(int, VORNNode** argv) {
  IMPSetEnv(Text(argv[0]), Text(argv[1]));
  return nullptr;
}

VORNNode* TmpNam(int argc, VORNNode** argv) {
  if (argc == 0) return Str(IMPTempName());
  if (argc == 1) return Str(IMPRelTempName(Text(argv[0])));
  return Str(IMPRelTempNameExt(Text(argv[0]), Text(argv[1])));
}

VORNNode* RelTmpNam(int, VORNNode** argv) { return Str(IMPRelTempName(Text(argv[0]))); }

VORNNode* NormalizePath(int, VORNNode** argv) {
  std::string path = Text(argv[0]);
  path.resize(path.size() + 128, '\0');
  IMPPathExpand(path.data(), path.size());
  return TakeText(IMPGlobber(path.c_str(), IMP_PATH_PARSE, IMP_PATH_HOST));
}

VORNNode* FindFile(int, VORNNode** argv) { return TakeText(IMPFindFile(Text(argv[0]), Text(argv[1]))); }

VORNNode* FreeDiskSpace(int, VORNNode** argv) {
  return NewNumberValue(static_cast<double>(IMPGetFreeSpace(Text(argv[0]))));
}

VORNNode* Memory(int, VORNNode**) { return NewNumberValue(static_cast<double>(IMPGetMemory(nullptr))); }

VORNNode* Directory(int, VORNNode** argv) { return TakeList(IMPDirectory(Text(argv[0]))); }

VORNNode* MkDirectory(int, VORNNode** argv) { return NewNumberValue(IMPMkDirectory(Text(argv[0])) ? 1 : 0); }

GlobPtr Parsed(VORNNode* path) { return GlobPtr(IMPFile2Glob(Text(path), IMP_PATH_HOST)); }

VORNNode* PathComponents(int, VORNNode** argv) {
  GlobPtr glob = Parsed(argv[0]);
  std::vector<std::string> parts;
  if (glob && glob->device && *glob->device) {
    std::string device = glob->device;
    if (device.back() != ':') device += ':';
    parts.push_back(device);
  }
  for (int i = 0; glob && i < glob->count; ++i) parts.emplace_back(glob->components[i] ? glob->components[i] : "");
  std::vector<char*> texts;
  for (std::string& p : parts) texts.push_back(p.data());
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}

VORNNode* Basename(int, VORNNode** argv) {
  GlobPtr glob = Parsed(argv[0]);
  return Str(glob ? glob->name : "");
}

VORNNode* Extension(int, VORNNode** argv) {
  GlobPtr glob = Parsed(argv[0]);
  return Str(glob ? glob->extension : "");
}

VORNNode* GetStat(int, VORNNode** argv) {
  std::string text(74, ' ');
  struct stat status;
  if (DKStat(Text(argv[0]), &status)) {
    text[0] = S_ISREG(status.st_mode) ? 'F' : S_ISDIR(status.st_mode) ? 'D' : 'O';
    const long fields[6] = {static_cast<long>(static_cast<int32_t>(status.st_size & 0xffffffff)),
                            static_cast<long>(status.st_atime),
                            static_cast<long>(status.st_mtime),
                            static_cast<long>(status.st_mode & 0xffff),
                            static_cast<long>(status.st_dev),
                            static_cast<long>(status.st_ino & 0xffff)};
    for (int i = 0; i < 6; ++i) {
      char field[32];
      std::snprintf(field, sizeof field, "%11ld", fields[i]);
      // A number wider than its field keeps its low digits in the field.
      const size_t length = std::strlen(field);
      text.replace(1 + 11 * i, 11, field + (length > 11 ? length - 11 : 0));
    }
  }
  return Str(text.c_str());
}

VORNNode* Redirect(char* (*redirect)()) { return TakeText(redirect()); }
VORNNode* RedirStdout(int, VORNNode**) { return Redirect(IMPRedirectStdout); }
VORNNode* RedirStdoutOnly(int, VORNNode**) { return Redirect(IMPRedirectStdoutOnly); }
VORNNode* RedirStderr(int, VORNNode**) { return Redirect(IMPRedirectStderr); }
VORNNode* Restore(void (*restore)()) {
  std::fflush(stdout);
  std::fflush(stderr);
  restore();
  return nullptr;
}
VORNNode* RestoreStdout(int, VORNNode**) { return Restore(IMPRestoreStdout); }
VORNNode* RestoreStdoutOnly(int, VORNNode**) { return Restore(IMPRestoreStdoutOnly); }
VORNNode* RestoreStderr(int, VORNNode**) { return Restore(IMPRestoreStderr); }

VORNNode* Sleep(int, VORNNode** argv) {
  const double seconds = Num(argv[0]);
  if (seconds > 0) USleep(static_cast<int>(seconds * 1000000.0));
  return Zero();
}

VORNNode* GetCWD(int, VORNNode**) { return Str(IMPGetCWD()); }

VORNNode* SetCWD(int, VORNNode** argv) {
  // Changed parameters go to the parameter file of the directory left, and
  // the new directory's file is read afresh.
  FlushParameters();
  MarkParametersStale();
  VORNQuietly([] { IMPOpen(0); });
  return NewNumberValue(IMPSetCWD(Text(argv[0])) ? 1 : 0);
}

VORNNode* AsyncChar(int, VORNNode**) {
  const int c = IMPAsyncGetChar();
  const char one[2] = {static_cast<char>(c > 0 ? c : 0), 0};
  return Str(one);
}

VORNNode* AsyncDisable(int, VORNNode**) {
  IMPAsyncDisable();
  return Zero();
}

VORNNode* SetLocale(int, VORNNode** argv) {
  NLSSetLocale(Text(argv[0]));
  return Zero();
}

VORNNode* Lookup(int, VORNNode** argv) { return Str(NLSLookup(Text(argv[0]))); }

VORNNode* SetRegistry(int, VORNNode** argv) { return NewNumberValue(IMPSetRegistry(Text(argv[0]), Text(argv[1]))); }
VORNNode* SetRegistryZYQ(int, VORNNode** argv) {
  return NewNumberValue(IMPSetRegistryZYQ(Text(argv[0]), Text(argv[1])));
}
VORNNode* GetRegistry(int, VORNNode** argv) { return Str(IMPGetRegistry(Text(argv[0]))); }
VORNNode* GetRegistryZYQ(int, VORNNode** argv) { return Str(IMPGetRegistryZYQ(Text(argv[0]))); }
VORNNode* RegistryChildren(int, VORNNode** argv) {
  return TakeList(IMPGetRegistryChildren(Text(argv[0]), Text(argv[1])));
}

VORNNode* CreateGroup(int, VORNNode** argv) { return NewNumberValue(IMPCreateGroup(Text(argv[0]))); }
VORNNode* AddGroupIcon(int argc, VORNNode** argv) {
  return NewNumberValue(
      IMPAddGroupIcon(Text(argv[0]), Text(argv[1]), Text(argv[2]), argc > 3 ? Text(argv[3]) : nullptr));
}

VORNNode* PMInit(int, VORNNode** argv) {
  PMInitialize(static_cast<int>(Num(argv[0])));
  return nullptr;
}
VORNNode* PMStart(int, VORNNode** argv) {
  PMStartTiming(Text(argv[0]));
  return nullptr;
}
VORNNode* PMEnd(int, VORNNode** argv) {
  PMEndTiming(Text(argv[0]));
  return nullptr;
}
VORNNode* PMProcessStart(int, VORNNode**) {
  PMStartProcess();
  return nullptr;
}
VORNNode* PMProcessEnd(int, VORNNode**) {
  PMEndProcess();
  return nullptr;
}
VORNNode* PMActions(int, VORNNode**) { return TakeList(PMGetActions()); }
VORNNode* PMAverage(int, VORNNode** argv) { return NewNumberValue(PMGetAverageActionTime(Text(argv[0]))); }
VORNNode* PMErrors(int, VORNNode** argv) { return NewNumberValue(PMGetErrors(Text(argv[0]))); }
VORNNode* PMReport(int, VORNNode**) {
  PMDebugReport();
  return nullptr;
}

bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }

VORNNode* Cipher(int argc, VORNNode** argv, bool encrypt) {
  VORNNode* source = argv[1];
  // A 0 given for the destination (a null pointer) means the source.
  VORNNode* target = argc > 2 && IsPointer(argv[2]) && argv[2]->value.pointer.address ? argv[2] : source;
  const int64_t size = VORNPointerBytes(source);
  const int64_t count = argc > 3 ? static_cast<int64_t>(Num(argv[3])) : size;
  if (count < 0 || count > size) {
    ScriptError(605, "Source buffer only %ld bytes, not %ld requested.", static_cast<long>(size),
                static_cast<long>(count));
    return nullptr;
  }
  const int64_t room = VORNPointerBytes(target);
  if (room < count) {
    ScriptError(605, "Source buffer only %ld bytes, not %ld requested.", static_cast<long>(room),
                static_cast<long>(count));
    return nullptr;
  }
  if (VORNGetErrorState() || count == 0) return nullptr;
  const std::string key = Text(argv[0]);
  const void* from = source->value.pointer.address;
  void* to = target->value.pointer.address;
  const int length = static_cast<int>(count);
  if (encrypt)
    IMPEncryptBuffer(key.c_str(), from, to, length);
  else
    IMPDecryptBuffer(key.c_str(), from, to, length);
  return nullptr;
}
VORNNode* Encrypt(int argc, VORNNode** argv) { return Cipher(argc, argv, true); }
VORNNode* Decrypt(int argc, VORNNode** argv) { return Cipher(argc, argv, false); }

VORNNode* GenerateKey(int, VORNNode** argv) {
  return TakeText(IMPGenerateEncryptionKey(static_cast<int>(Num(argv[0]))));
}

VORNNode* RememberKey(int, VORNNode** argv) {
  IMPRememberEncryptKey(Text(argv[0]));
  return nullptr;
}

VORNNode* StartApp(int, VORNNode** argv) { return NewNumberValue(IMPStart(nullptr, Text(argv[0]), nullptr, nullptr)); }

VORNNode* NewConsole(int argc, VORNNode** argv) {
  CreateConsole();
  if (argc > 0 && argv[0]->kind == VORN_STRING && argv[0]->value.text) {
    for (char* c = argv[0]->value.text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (std::strcmp(argv[0]->value.text, "HIDE") == 0) ShowConsole(0);
  }
  return nullptr;
}

VORNNode* EndConsole(int, VORNNode**) {
  DestroyConsole();
  return nullptr;
}

VORNNode* DumpFiles(int, VORNNode**) { return NewNumberValue(fpDumpFiles()); }

VORNNode* CloseAll(int, VORNNode**) {
  CloseAllScriptFiles();
  return Zero();
}

VORNNode* Nothing(int, VORNNode**) { return Zero(); }

VORNNode* DumpIdentifiers(int, VORNNode** argv) {
  static const struct {
    const char* word;
    int list;
  } kLists[] = {{"SHARED_GVAR_LIST", 7}, {"SHARED_FUNC_LIST", 8}, {"SHARED_TYPE_LIST", 9}, {"ENV_GVAR_LIST", 10},
                {"ENV_FUNC_LIST", 11},   {"ENV_TYPE_LIST", 12},   {"LVAR_LIST", 16},       {"PARM_LIST", 17}};
  const char* name = VORNSessionName(VORNCurrentSession());
  DKPrintf("Current Environment is: %s\n", name ? name : "");
  const char* word = Text(argv[0]);
  for (const auto& l : kLists)
    if (strcasecmp(word, l.word) == 0) {
      DumpList(l.list);
      return Zero();
    }
  DKPrintf("Don't know how to dump list %s.\n", word);
  return Zero();
}

}  // namespace

void VORNRegisterSystemIntrinsics() {
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kList[] = {{"F$ZYQHOME", Home, ""},
               {"GetZYQHome", Home, ""},
               {"F$VERSION", Version, ""},
               {"GetVersion", Version, ""},
               {"GetEnv", GetEnv, "S"},
               {"SetEnv", SetEnv, "SS"},
               {"TmpNam", TmpNam, "!SS"},
               {"RelTmpNam", RelTmpNam, "S"},
               {"NormalizePath", NormalizePath, "S"},
               {"FindFile", FindFile, "SS"},
               {"GetFreeDiskSpace", FreeDiskSpace, "S"},
               {"GetMemory", Memory, ""},
               {"GetDirectory", Directory, "S"},
               {"MkDirectory", MkDirectory, "S"},
               {"GetPathComponents", PathComponents, "S"},
               {"GetFileBasename", Basename, "S"},
               {"GetFileExtension", Extension, "S"},
               {"GetStat", GetStat, "S"},
               {"RedirStdout", RedirStdout, ""},
               {"RedirStdoutOnly", RedirStdoutOnly, ""},
               {"RedirStderr", RedirStderr, ""},
               {"RestoreStdout", RestoreStdout, ""},
               {"RestoreStdoutOnly", RestoreStdoutOnly, ""},
               {"RestoreStderr", RestoreStderr, ""},
               {"Sleep", Sleep, "N"},
               {"GetCWD", GetCWD, ""},
               {"SetCWD", SetCWD, "S"},
               {"GetAsyncChar", AsyncChar, ""},
               {"AsyncDisable", AsyncDisable, ""},
               {"NLSSetLocale", SetLocale, "S"},
               {"NLSLookup", Lookup, "S"},
               {"SetRegistry", SetRegistry, "SS"},
               {"SetRegistryZYQ", SetRegistryZYQ, "SS"},
               {"GetRegistry", GetRegistry, "S"},
               {"GetRegistryZYQ", GetRegistryZYQ, "S"},
               {"GetRegistryChildren", RegistryChildren, "SS"},
               {"CreateGroup", CreateGroup, "S"},
               {"AddGroupIcon", AddGroupIcon, "SSS!S"},
               {"PMInitialize", PMInit, "N"},
               {"PMStartTiming", PMStart, "S"},
               {"PMEndTiming", PMEnd, "S"},
               {"PMStartProcess", PMProcessStart, ""},
               {"PMEndProcess", PMProcessEnd, ""},
               {"PMGetActions", PMActions, ""},
               {"PMGetAverageActionTime", PMAverage, "S"},
               {"PMGetErrors", PMErrors, "S"},
               {"PMDebugReport", PMReport, ""},
               {"EncryptBuffer", Encrypt, "SR!RN"},
               {"DecryptBuffer", Decrypt, "SR!RN"},
               {"GenerateEncryptionKey", GenerateKey, "N"},
               {"RememberEncryptionKey", RememberKey, "S"},
               {"SystemStartApp", StartApp, "S"},
               {"CreateConsole", NewConsole, "!S"},
               {"DestroyConsole", EndConsole, ""},
               {"DumpFiles", DumpFiles, ""},
               {"CloseAllVORNFiles", CloseAll, ""},
               {"HMemoryTest", Nothing, ""},
               {"HReport", Nothing, ""},
               {"HReportByFiles", Nothing, ""},
               {"HCheck", Nothing, ""},
               {"HMark", Nothing, ""},
               {"EISDumpIdentifierList", DumpIdentifiers, "S"}};
  for (const auto& t : kList) AddIntrinsic(t.name, t.handler, t.signature);
}
