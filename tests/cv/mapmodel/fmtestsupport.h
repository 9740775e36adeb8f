// Fixtures shared by the file-manager tests: small native files in a
// folder of the test's own, a fake format whose files open read-only or
// not at all, and a recorder of the manager's file events.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actiontestsupport.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "testsupport.h"

// Files of the fake format start with one of these words: "FMRO" opens
// only for reading, "FMNO" is recognised but never opens, "FMWA" opens
// read-only with a warning.
struct FakeFormat {
  static inline int number = -1;
  static int Test(const GDBTestInfo* probe) {
    return probe->header && (!strncmp(probe->header, "FMRO", 4) || !strncmp(probe->header, "FMNO", 4) ||
                             !strncmp(probe->header, "FMWA", 4));
  }
  static FILE* Open(const char* path, const char* mode) {
    const std::string bytes = ReadFile(path);
    if (bytes.compare(0, 4, "FMNO") == 0) {
      IMPError(-1, IMP_ERROR, "unreadable");
      return nullptr;
    }
    if (bytes.compare(0, 4, "FMWA") == 0) IMPError(-1, IMP_WARNING, "opened with care");
    if (strcmp(mode, "r") != 0) {
      IMPError(-1, IMP_ERROR, "read-only");
      return nullptr;
    }
    return static_cast<FILE*>(fpAlloc(path, number, nullptr));
  }
  static int Close(FILE* fp) { return fpDealloc(fp); }
  static int SizeInfo(FILE*, int* pixels, int* lines, int* channels) {
    *pixels = *lines = 1;
    *channels = 0;
    return 0;
  }
  static int ChanNum(FILE*) { return 0; }
  static int SegNext(FILE*, int, int) { return -1; }
  // Registers at the highest free format number, once.
  static void Register() {
    if (number != -1) return;
    for (int f = GDB_MAX_FORMATS - 1; f > 100; --f) {
      if (IMPWithoutFatal([&] { return GDBGetFormatInfo(f); })) continue;
      GDBInfo_s* r = GDBRegister(f);
      if (!r) continue;
      number = f;
      std::strcpy(r->ShortName, "FMFK");
      std::strcpy(r->Extension, "fmf");
      r->Description = "Fake test format";
      r->Test = Test;
      r->Open = Open;
      r->Close = Close;
      r->SizeInfo = SizeInfo;
      r->ChanNum = ChanNum;
      r->SegNext = SegNext;
      return;
    }
  }
};

// A native file of 8 x 8 pixels and the given channels in the folder.
inline std::string WriteNativeFile(const TempDir& dir, const std::string& name, int channels = 1) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(3, path.c_str(), 8, 8, channels, 1, "BAND");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  if (fp) GDBClose(fp);
  return path;
}

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.reset(new FMFileManager(nullptr, "FM"));
    FakeFormat::Register();
    SetDeleteTempFiles(1);
  }
  void TearDown() override {
    manager.reset();
    SetDeleteTempFiles(1);
  }
  std::string Native(const std::string& name, int channels = 1) { return WriteNativeFile(dir, name, channels); }
  TempDir dir;
  TYRNOwned<FMFileManager> manager;
};

// Counts the added and removed events a source sends.
struct FileEvents {
  int added = 0;
  int removed = 0;
  FMGDBFile* last = nullptr;
  explicit FileEvents(XOMEvObject* source) : source(source) {
    source->AddCallback(FMFileAddedEvent::Code, Added, EvImmediate, nullptr, this);
    source->AddCallback(FMFileRemovedEvent::Code, Removed, EvImmediate, nullptr, this);
  }
  ~FileEvents() {
    if (source) source->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  }
  // The source was destroyed, taking its registrations with it.
  void SourceGone() { source = nullptr; }
  FileEvents(const FileEvents&) = delete;
  FileEvents& operator=(const FileEvents&) = delete;

 private:
  static void Added(XOMEvent* e) {
    auto* self = static_cast<FileEvents*>(e->GetUserData());
    ++self->added;
    self->last = static_cast<FMFileListChangedEvent*>(e)->file;
  }
  static void Removed(XOMEvent* e) {
    auto* self = static_cast<FileEvents*>(e->GetUserData());
    ++self->removed;
    self->last = static_cast<FMFileListChangedEvent*>(e)->file;
  }
  XOMEvObject* source;
};

// An action of the registry run with a null target, bound to the handler
// while the object lives.
struct ScopedAction {
  TYRNOwned<TYRNAction> made;
  TYRNAction* action;
  TYRNActionHandler formerHandler = nullptr;
  TYRNActionSensitivity formerSensitivity = nullptr;
  ScopedAction(const char* name, TYRNActionHandler handler) : action(FindAction(name)) {
    if (!action) {
      auto info = Info({Classes({""})});
      made.reset(new TYRNAction(GetActionRegistry(), name, info.get()));
      action = made.get();
    }
    formerHandler = action->GetHandler();
    formerSensitivity = action->GetSensitivityFunction();
    action->SetHandlers(handler, nullptr);
  }
  ~ScopedAction() { action->SetHandlers(formerHandler, formerSensitivity); }
  ScopedAction(const ScopedAction&) = delete;
  ScopedAction& operator=(const ScopedAction&) = delete;
};
