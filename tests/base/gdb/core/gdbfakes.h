// Small drivers for the tests of the data access core, registered through
// GDBRegister under high format numbers that no real driver takes:
//
//   190 BYT  byte-only image: files whose first bytes are "BYTE1"; two
//            channels, bitmap segments 4 and 9, vector segments 2 and 5
//   191 FAIL files beginning "FAIL": Open raises error 177 for paths that
//            contain "177", error 55 otherwise
//   192 NOT  no probe: opens names beginning "NOTEST:", raises error 66 for
//            everything else (without a trap of its own)
//   193 ALT  files beginning "FAIL177ALT"
//   194 MEM  in-memory data sets "MEM:<name>[?options]": canonical name
//            without the options, text segments 3 and 7, layer lists
//   195 BTH1 and 196 BTH2: both take files beginning "BOTH"
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/textaccess.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"

namespace gdbfakes {

enum { kByte = 190, kFail = 191, kNoTest = 192, kAlt = 193, kMem = 194, kBoth1 = 195, kBoth2 = 196, kRefuse = 197 };

inline int gByteOpens = 0;
inline int gByteTests = 0;
inline std::map<int, std::vector<std::string>> gMemTexts;

inline bool HeaderStarts(const GDBTestInfo* p, const char* magic) {
  size_t n = std::strlen(magic);
  return p->kind == GDB_PROBE_FILE && p->headerLength >= static_cast<int>(n) && std::memcmp(p->header, magic, n) == 0;
}

inline FILE* NewHandle(const char* name, int format, const char* mode) {
  FILE* fp = static_cast<FILE*>(fpAlloc(name, format, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  return fp;
}

inline int Release(FILE* fp) { return fpDealloc(fp); }

inline int NextOf(const std::vector<int>& list, int previous) {
  for (int s : list)
    if (s > previous) return s;
  return -1;
}

// ---- 190 BYT ----
inline int ByteTest(const GDBTestInfo* p) {
  ++gByteTests;
  return HeaderStarts(p, "BYTE1");
}
inline FILE* ByteOpen(const char* path, const char* mode) {
  ++gByteOpens;
  return NewHandle(path, kByte, mode);
}
inline int ByteChanNum(FILE*) { return 2; }
inline int ByteIO(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*) { return 0; }
inline int ByteSegNext(FILE*, int type, int previous) {
  if (type == 101) return NextOf({4, 9}, previous);
  if (type == 116) return NextOf({2, 5}, previous);
  return -1;
}
inline FILE* ByteCreate(const char* name, int, int, int, int, const char*) { return NewHandle(name, kByte, "r+"); }

// ---- 191 FAIL, 192 NOT, 193 ALT ----
inline int FailTest(const GDBTestInfo* p) { return HeaderStarts(p, "FAIL"); }
inline FILE* FailOpen(const char* path, const char*) {
  // The file's own name decides, not the folder it was made in.
  const char* name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
  if (std::strstr(name, "177")) IMPError(177, IMP_ERROR, "not mine after all\n");
  IMPError(55, IMP_ERROR, "the FAIL driver refuses %s\n", path);
  return nullptr;
}
inline FILE* NoTestOpen(const char* path, const char* mode) {
  if (strncasecmp(path, "NOTEST:", 7) == 0) return NewHandle(path, kNoTest, mode);
  IMPError(66, IMP_ERROR, "probe-less driver fails\n");
  return nullptr;
}
inline int AltTest(const GDBTestInfo* p) { return HeaderStarts(p, "FAIL177ALT"); }
inline FILE* AltOpen(const char* path, const char* mode) { return NewHandle(path, kAlt, mode); }

// ---- 194 MEM ----
inline std::string MemCanonical(const char* path) {
  std::string name = path;
  size_t q = name.find('?');
  return q == std::string::npos ? name : name.substr(0, q);
}
inline int MemTest(const GDBTestInfo* p) {
  return p->kind == GDB_PROBE_MISSING && strncasecmp(p->path, "MEM:", 4) == 0;
}
inline FILE* MemOpen(const char* path, const char* mode) { return NewHandle(MemCanonical(path).c_str(), kMem, mode); }
inline char* MemDataSetName(const char* path) { return _HString(MemCanonical(path).c_str()); }
inline int MemSegNext(FILE*, int type, int previous) { return type == 140 ? NextOf({3, 7}, previous) : -1; }
inline int MemTextAccess(FILE*, GDBTextHandle* h, const char* mode, int segment) {
  h->access = mode[0] == 'r' ? 0 : 1;
  h->position = 0;
  if (mode[0] == 'w') gMemTexts[segment].clear();
  return 1;
}
inline int MemTextRead(GDBTextHandle* h, char* buffer, int size) {
  const std::vector<std::string>& lines = gMemTexts[h->segment];
  if (h->position >= static_cast<int>(lines.size())) return 0;
  std::snprintf(buffer, size, "%s", lines[h->position++].c_str());
  return 1;
}
inline int MemTextWrite(GDBTextHandle* h, const char* line) {
  if (line) gMemTexts[h->segment].push_back(line);
  return 1;
}
inline StringList MemListNames(const char*, int kind) {
  StringList list = AddStringToList(nullptr, "alpha");
  return AddStringToList(list, kind == 2 ? "raster" : "beta");
}

// ---- 195, 196 ----
inline int BothTest(const GDBTestInfo* p) { return HeaderStarts(p, "BOTH"); }
inline FILE* Both1Open(const char* path, const char* mode) { return NewHandle(path, kBoth1, mode); }
inline FILE* Both2Open(const char* path, const char* mode) { return NewHandle(path, kBoth2, mode); }

// ---- 197 REF: knows two variants of its own that it does not read ----
inline int RefuseTest(const GDBTestInfo* p) {
  if (HeaderStarts(p, "REFUSE-LOUD")) IMPErrChar(177, IMP_ERROR, "Variant", "loud");
  if (HeaderStarts(p, "REFUSE-QUIET")) GDBNoteRefusal(kRefuse, "quiet variants are not read");
  return 0;
}

inline GDBInfo_s* Reserve(int format, const char* shortName, const char* description) {
  GDBInfo_s* r = GDBRegister(format);
  if (!r) return nullptr;
  std::snprintf(r->ShortName, sizeof r->ShortName, "%s", shortName);
  r->Description = description;
  r->Close = Release;
  return r;
}

// Registers every fake once per process.
inline void RegisterFakes() {
  if (GDBInfo_s* r = Reserve(kByte, "BYT", "Byte Test Image")) {
    r->Test = ByteTest;
    r->Open = ByteOpen;
    r->Create = ByteCreate;
    r->ChanNum = ByteChanNum;
    r->ByteChanIO = ByteIO;
    r->SegNext = ByteSegNext;
  }
  if (GDBInfo_s* r = Reserve(kFail, "FAIL", "Failing Test Format")) {
    r->Test = FailTest;
    r->Open = FailOpen;
  }
  if (GDBInfo_s* r = Reserve(kNoTest, "NOT", "Probe-less Test Format")) r->Open = NoTestOpen;
  if (GDBInfo_s* r = Reserve(kAlt, "ALT", "Second Choice Test Format")) {
    r->Test = AltTest;
    r->Open = AltOpen;
  }
  if (GDBInfo_s* r = Reserve(kMem, "MEM", "Memory Test Data Set")) {
    std::strcpy(r->Extension, "mem1");
    r->Test = MemTest;
    r->Open = MemOpen;
    r->DataSetName = MemDataSetName;
    r->SegNext = MemSegNext;
    r->TextAccess = MemTextAccess;
    r->TextRead = MemTextRead;
    r->TextWrite = MemTextWrite;
    r->ListNames = MemListNames;
    r->Caps.NameIsNotPath = 1;
  }
  if (GDBInfo_s* r = Reserve(kBoth1, "BTH1", "Both First")) {
    r->Test = BothTest;
    r->Open = Both1Open;
  }
  if (GDBInfo_s* r = Reserve(kBoth2, "BTH2", "Both Second")) {
    r->Test = BothTest;
    r->Open = Both2Open;
  }
  if (GDBInfo_s* r = Reserve(kRefuse, "REF", "Refusing Test Format")) {
    r->Test = RefuseTest;
    r->Open = AltOpen;
  }
}

// Messages (warnings and information) that a test collects.
inline std::vector<std::string>& gMessages() {
  static std::vector<std::string> m;
  return m;
}

// Keeps the messages a test provokes, and closes what it opened.
class GDBFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFakes();
    fatal_ = IMPFatal(0);
    gMessages().clear();
    InstallIMPWarningHandler([](const char* text) { gMessages().push_back(text); });
    InstallIMPInfoHandler([](const char* text) { gMessages().push_back(text); });
  }
  void TearDown() override {
    for (FILE* fp : opened_)
      while (fpValidate(fp)) GDBCloseHandle(fp);
    PopIMPWarningHandler();
    PopIMPInfoHandler();
    GDBSetFileObjectHooks(nullptr);
    GDBSetVectorUpgradeHooks(nullptr);
    IMPFatal(fatal_);
  }
  FILE* Keep(FILE* fp) {
    if (fp) opened_.push_back(fp);
    return fp;
  }
  std::vector<FILE*> opened_;
  int fatal_ = 0;
};

}  // namespace gdbfakes
