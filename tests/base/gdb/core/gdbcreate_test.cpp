/*
 * Tests GDBCreate, GDBDelete and the option keyword queries against the fake formats that Register
 * sets up. The fake driver functions note their arguments in global lists, and global switches
 * choose whether a create gives a handle, a bad pointer, null or an error. The fixture resets
 * lists and switches before each test, so a test sets only what differs from the good case. The
 * tests then compare the noted calls, the error number and text, the files on disk and the number
 * of open handles.
 */
#include "base/gdb/core/gdbcreate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "gdbfakes.h"
#include "testsupport.h"

namespace gdbcreate_test {

namespace {

// 155 makes data sets as gCreateMode says; 156 deletes through its own
// slot; 157 has creation options; 158 has no Create slot.
enum { kMaker = 155, kDeleter = 156, kOptions = 157, kNoCreate = 158, kUnused = 159 };
// Outcomes of MakerCreate: a real handle, a pointer the handle table never gave out, null without
// an error, and an error raised by the driver itself.
enum { kGood, kStranger, kNone, kRaise };

int gCreateMode = kGood;
std::vector<std::string> gCreateCalls;
std::vector<std::string> gDeleteCalls;
bool gDeleteRaises = false;
// Handles seen by the BuildFileObject hook, in call order. After a failed create an entry may
// already be closed, so it must then only be compared or given to fpValidate.
std::vector<FILE*> gBuilt;
bool gBuildRaises = false;

// Stands in for a driver's Create slot. The call is noted before the outcome is chosen, so even a
// failing create leaves its trace in gCreateCalls.
FILE* MakerCreate(const char* name, int pixels, int lines, int bands, int type, const char* options) {
  // One string holds all six arguments, so a test checks them in a single comparison. Empty
  // options leave a trailing space, as in "second 1 1 3 1 ". A null options pointer must not reach
  // this line, since it cannot be appended to a std::string.
  gCreateCalls.push_back(std::string(name) + " " + std::to_string(pixels) + " " + std::to_string(lines) + " " +
                         std::to_string(bands) + " " + std::to_string(type) + " " + options);
  // Static, so that the address is still that of a living object after the return; it did not come
  // from fpAlloc and so is no handle.
  static char stranger;
  switch (gCreateMode) {
    case kStranger:
      return reinterpret_cast<FILE*>(&stranger);
    case kNone:
      return nullptr;
    case kRaise:
      IMPError(77, IMP_ERROR, "the driver cannot make %s\n", name);
      return nullptr;
    default:
      return gdbfakes::NewHandle(name, kMaker, "r+");
  }
}

// Notes the path but leaves the file on disk, which lets a test tell the driver's slot from the
// general removal.
int DeleterDelete(const char* path) {
  gDeleteCalls.push_back(path);
  if (gDeleteRaises) IMPError(339, IMP_ERROR, "cannot delete %s\n", path);
  return 1;
}

// Each call builds a new list, so the receiver can release it without harm to the next call.
StringList Keywords() { return AddStringToList(AddStringToList(nullptr, "Layout"), "Flag"); }
// Null means that the keyword has no fixed set of values, as for "Layout".
StringList KeywordValues(const char* keyword) {
  if (std::strcmp(keyword, "Flag") != 0) return nullptr;
  return AddStringToList(AddStringToList(nullptr, "Y"), "N");
}
// Gives a string literal or null; the result must not be freed.
const char* KeywordDefault(const char* keyword) { return std::strcmp(keyword, "Flag") == 0 ? "N" : nullptr; }

// Runs before each test, but Reserve gives null for a format number already taken, so the slots
// are filled only the first time in a process.
void Register() {
  if (GDBInfo_s* r = gdbfakes::Reserve(kMaker, "MKR", "Maker")) r->Create = MakerCreate;
  if (GDBInfo_s* r = gdbfakes::Reserve(kDeleter, "DEL", "Deleter")) {
    r->Create = MakerCreate;
    r->Delete = DeleterDelete;
  }
  if (GDBInfo_s* r = gdbfakes::Reserve(kOptions, "OPT", "Options")) {
    r->GetOptionKeywords = Keywords;
    r->GetOptionKeywordValues = KeywordValues;
    r->GetOptionKeywordDefault = KeywordDefault;
  }
  gdbfakes::Reserve(kNoCreate, "NOC", "No Create");
}

// The list from fpFileList ends with a null entry. Only the list itself is freed here; the handles
// in it stay open.
int OpenHandles() {
  void** list = fpFileList();
  int n = 0;
  while (list[n]) ++n;
  std::free(list);
  return n;
}

// Adds the create and delete fakes to the shared fixture, whose TearDown closes kept handles and
// removes the hooks again.
class GDBCreateTest : public gdbfakes::GDBFakeTest {
 protected:
  void SetUp() override {
    // The base part comes first: it registers the common fakes and calls IMPFatal(0), and the
    // tests here rely on failing calls coming back to them.
    GDBFakeTest::SetUp();
    Register();
    gCreateMode = kGood;
    gCreateCalls.clear();
    gDeleteCalls.clear();
    gDeleteRaises = false;
    gBuilt.clear();
    gBuildRaises = false;
    GDBFileObjectHooks hooks{};
    // The handle is noted before the error is raised, so a test can still ask afterwards whether
    // the failed handle was closed.
    hooks.BuildFileObject = [](FILE* fp) {
      gBuilt.push_back(fp);
      if (gBuildRaises) IMPError(55, IMP_ERROR, "no file object\n");
    };
    GDBSetFileObjectHooks(&hooks);
  }
  // The error text may be null, and a std::string must not be built from null.
  std::string ErrText() const { return imp_errstring ? imp_errstring : ""; }
  TempDir dir_;
};

// Most rows hold several bad arguments, so the reported error shows which check comes first:
// format, pixels, lines, bands, then data type. The first row has 0 pixels, 0 lines, -1 bands and
// type 9 as well, yet must give 338 for format 200.
TEST_F(GDBCreateTest, BadRequestsFailInOrderBeforeTheDriver) {
  struct Case {
    int format, pixels, lines, bands, type;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {200, 0, 0, -1, 9, 338, "GDBCreate:file_type: 200"},
      {-1, 10, 10, 1, 1, 338, "GDBCreate:file_type: -1"},
      {kUnused, 10, 10, 1, 1, 338, "GDBCreate:file_type: 159"},
      {kNoCreate, 10, 10, 1, 1, 338, "GDBCreate:file_type: 158"},
      {kMaker, 0, 0, -1, 9, 162, "GDBCreate:pixels: 0"},
      {kMaker, 10, 0, -1, 9, 163, "GDBCreate:lines: 0"},
      {kMaker, 10, 10, -1, 9, 49, "GDBCreate:bands: -1"},
      {kMaker, 10, 10, 1, 5, 22, "GDBCreate:data_type: 5"},
      {kMaker, 10, 10, 1, 0, 22, "GDBCreate:data_type: 0"},
  };
  int before = OpenHandles();
  for (const Case& c : cases) {
    // Cleared for each row, so a number left by the row before cannot pass for this one's.
    imp_errno = 0;
    EXPECT_EQ(GDBCreate(c.format, "x.mkr", c.pixels, c.lines, c.bands, c.type, ""), nullptr);
    EXPECT_EQ(imp_errno, c.error) << c.text;
    EXPECT_EQ(imp_errtype, IMP_FATAL) << c.text;
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << ErrText();
  }
  EXPECT_TRUE(gCreateCalls.empty());
  EXPECT_EQ(OpenHandles(), before);
}

TEST_F(GDBCreateTest, ADataSetIsMadeLikeAnOpenedOne) {
  // The capture must exist before the create, or the trace line is missed.
  TraceCapture trace(1);
  // A band count of 0 is accepted here, while -1 is error 49 in the test above, so 0 is the lower
  // limit.
  FILE* fp = Keep(GDBCreate(kMaker, "MEM:new p=secret", 512, 256, 0, 4, "BAND NOZERO"));
  ASSERT_NE(fp, nullptr) << ErrText();
  // The driver gets the name with its password in clear; only the trace hides it.
  EXPECT_EQ(gCreateCalls, std::vector<std::string>{"MEM:new p=secret 512 256 0 4 BAND NOZERO"});
  EXPECT_EQ(fpTestFlag(fp, FPF_GDB), FPF_GDB);
  EXPECT_EQ(fpTestFlag(fp, FPF_SHARE), FPF_SHARE);
  // The hook must run exactly once and with the very handle that is returned.
  EXPECT_EQ(gBuilt, std::vector<FILE*>{fp});
  EXPECT_NE(trace.text().find("<GDBCreate(MKR,MEM:new p=****,512,256,0,4,BAND NOZERO)>\n"), std::string::npos)
      << trace.text();
  EXPECT_EQ(trace.text().find("secret"), std::string::npos);

  // Missing options reach the driver as none.
  FILE* second = Keep(GDBCreate(kMaker, "second", 1, 1, 3, 1, nullptr));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(gCreateCalls.back(), "second 1 1 3 1 ");
}

// Covers the two places where a create can go wrong: in the driver's slot, and after it in the
// file object hook, when a handle already exists and has to be closed again.
TEST_F(GDBCreateTest, NoHandleIsLeftAfterAFailure) {
  int before = OpenHandles();
  struct Case {
    int mode;
    bool buildRaises;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {kStranger, false, 46, "GDBCreate(bad.mkr) did not return a valid file pointer"},
      {kNone, false, 46, "GDBCreate(bad.mkr) did not return a valid file pointer"},
      {kRaise, false, 77, "the driver cannot make bad.mkr"},
      // The driver made a handle, but the file object could not be made.
      {kGood, true, 55, "no file object"},
  };
  for (const Case& c : cases) {
    gCreateMode = c.mode;
    gBuildRaises = c.buildRaises;
    // Cleared for each row, so that after the loop the list holds only the handle of the last row,
    // the one where the hook raises.
    gBuilt.clear();
    EXPECT_EQ(GDBCreate(kMaker, "bad.mkr", 10, 10, 1, 1, ""), nullptr);
    EXPECT_EQ(imp_errno, c.error);
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << ErrText();
    EXPECT_EQ(OpenHandles(), before) << c.text;
  }
  ASSERT_EQ(gBuilt.size(), 1u);
  EXPECT_EQ(fpValidate(gBuilt[0]), 0);
}

// True for directories too, which the directory row below depends on.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST_F(GDBCreateTest, DeletingRemovesTheFileAndItsOwnSideFile) {
  struct Case {
    const char* name;
    int format;
    const char* data;  // null: the data set is a directory
    const char* sideLine;
    bool dataGone, sideGone;
  };
  const Case cases[] = {
      {"plain", kMaker, "a.img", "AuxilaryTarget: a.img", true, true},
      {"key and name in other case", kMaker, "b.img", "auxilarytarget: B.IMG", true, true},
      {"side file of another", kMaker, "c.img", "AuxilaryTarget: other.img", true, false},
      {"side file without key", kMaker, "d.img", "Target: d.img", true, false},
      {"format out of range", -1, "e.img", "AuxilaryTarget: e.img", true, true},
      {"directory", kMaker, nullptr, "AuxilaryTarget: f", false, true},
      // The driver's slot takes over the data set (the fake leaves it).
      {"driver slot", kDeleter, "g.img", "AuxilaryTarget: g.img", false, true},
  };
  for (const Case& c : cases) {
    // A null data field marks the directory row, whose name is then "f".
    std::string base = c.data ? c.data : "f";
    std::string data = dir_.file(base);
    // The side file's name is cut at the first dot: "a.img" gives "a.aux". For "f" find returns
    // npos, substr takes the whole name, and the result is "f.aux".
    std::string side = dir_.file(base.substr(0, base.find('.')) + ".aux");
    if (c.data)
      WriteFile(data, "data");
    else
      mkdir(data.c_str(), 0755);
    // The first line decides whose side file it is; the second only makes the file longer than
    // that one line.
    WriteFile(side, std::string(c.sideLine) + "\nkey: value\n");
    gDeleteCalls.clear();
    GDBDelete(c.format, data.c_str());
    EXPECT_EQ(!Exists(data), c.dataGone) << c.name;
    EXPECT_EQ(!Exists(side), c.sideGone) << c.name;
    // Only the format with a Delete slot may see a driver call, and exactly one.
    EXPECT_EQ(gDeleteCalls.size(), c.format == kDeleter ? 1u : 0u) << c.name;
  }
}

// An error in the driver's slot does not leave GDBDelete, but its number stays in imp_errno. The
// side file stays as well, although its first line names h.img.
TEST_F(GDBCreateTest, AFailingDeleteEndsQuietly) {
  std::string data = dir_.file("h.img");
  std::string side = dir_.file("h.aux");
  WriteFile(data, "data");
  WriteFile(side, "AuxilaryTarget: h.img\n");
  gDeleteRaises = true;
  GDBDelete(kDeleter, data.c_str());
  EXPECT_EQ(imp_errno, 339);
  EXPECT_TRUE(Exists(side));
  // A null name and a missing file need only come back without a crash; no result is checked.
  GDBDelete(kMaker, nullptr);
  GDBDelete(kMaker, dir_.file("missing.img").c_str());
}

TEST_F(GDBCreateTest, OptionKeywordsComeFromTheDriver) {
  // The braces turn the enum values into int, because the list of a range-based for needs one
  // common type. The four formats are below the table, above it, never registered, and registered
  // without keyword slots.
  for (int format : {-1, 200, int{kUnused}, int{kMaker}}) {
    EXPECT_EQ(GDBGetOptionKeywords(format), nullptr) << format;
    EXPECT_EQ(GDBGetOptionKeywordValues(format, "Flag"), nullptr) << format;
    EXPECT_EQ(GDBGetOptionKeywordDefaultValue(format, "Flag"), nullptr) << format;
  }
  EXPECT_EQ(TakeList(GDBGetOptionKeywords(kOptions)), (std::vector<std::string>{"Layout", "Flag"}));
  EXPECT_EQ(TakeList(GDBGetOptionKeywordValues(kOptions, "Flag")), (std::vector<std::string>{"Y", "N"}));
  EXPECT_EQ(GDBGetOptionKeywordValues(kOptions, "Layout"), nullptr);
  EXPECT_STREQ(GDBGetOptionKeywordDefaultValue(kOptions, "Flag"), "N");
  EXPECT_EQ(GDBGetOptionKeywordDefaultValue(kOptions, "Layout"), nullptr);
}

}  // namespace

}  // namespace gdbcreate_test
