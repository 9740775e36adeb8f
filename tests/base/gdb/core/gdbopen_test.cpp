/*
 * Tests how a path becomes an open data set: the probe record, the order in which drivers are
 * tried, the sharing of handles, the steps that follow a driver's open, and the errors when none
 * succeeds. Related queries on names, lists, file masks and refusals use the same drivers. Most
 * tests run in one process with the fakes from gdbfakes.h and pass handles to Keep, so that
 * TearDown closes them. Tests that need an empty format table, or settings taken up by the first
 * open, run in a process of their own.
 */
#include "base/gdb/core/gdbopen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "gdbfakes.h"
#include "opencount.h"
#include "testsupport.h"

namespace gdbopen_test {

using namespace gdbfakes;

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Adds a temporary folder to the fake-driver fixture, so each test has its own files.
class GDBOpenTest : public GDBFakeTest {
 protected:
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
};

TEST_F(GDBOpenTest, ProbeRecordDescribesThePath) {
  std::string big(3000, 'x');
  big.replace(0, 5, "BYTE1");
  // Marks the last byte that fits the header: of the 3000 bytes only indexes 0 to 2047 are kept,
  // so a header one byte short would lose the L.
  big[2047] = 'L';
  std::string bigPath = File("big.byt", big);
  GDBTestInfo* p = GDBTestInfoMarshal(bigPath.c_str(), nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, GDB_PROBE_FILE);
  EXPECT_EQ(p->path, bigPath.c_str());  // borrowed, not copied
  EXPECT_EQ(p->headerLength, 2048);
  EXPECT_EQ(std::string(p->header, 2048), big.substr(0, 2048));
  // One byte beyond the header is zero, so a driver may treat the header as a C string.
  EXPECT_EQ(p->header[2048], '\0');
  EXPECT_EQ(p->openedHere, 1);
  // Copied out because the record is gone after the destroy, while the handle still has to be
  // checked.
  FILE* own = p->fp;
  EXPECT_NE(fpValidate(own), 0);
  GDBTestInfoDestroy(p);
  EXPECT_EQ(fpValidate(own), 0);

  std::string smallPath = File("small", "ab");
  p = GDBTestInfoMarshal(smallPath.c_str(), nullptr);
  EXPECT_EQ(p->kind, GDB_PROBE_FILE);
  EXPECT_EQ(p->headerLength, 2);
  // The file has two bytes; the three after them must read as zero, so a driver comparing a longer
  // mark finds no stale data.
  EXPECT_EQ(std::memcmp(p->header, "ab\0\0\0", 5), 0);
  GDBTestInfoDestroy(p);

  p = GDBTestInfoMarshal(dir_.path().c_str(), nullptr);
  EXPECT_EQ(p->kind, GDB_PROBE_DIRECTORY);
  EXPECT_EQ(p->header, nullptr);
  EXPECT_EQ(p->fp, nullptr);
  GDBTestInfoDestroy(p);

  p = GDBTestInfoMarshal(dir_.file("absent").c_str(), nullptr);
  EXPECT_EQ(p->kind, GDB_PROBE_MISSING);
  EXPECT_EQ(p->header, nullptr);
  GDBTestInfoDestroy(p);

  // A lent file is read from its start and left open.
  FILE* lent = DKOpen(smallPath.c_str(), 0, "r");
  ASSERT_NE(lent, nullptr);
  // With a lent file the path need not exist: the kind comes from the file, not from the name.
  p = GDBTestInfoMarshal("any name", lent);
  EXPECT_EQ(p->kind, GDB_PROBE_FILE);
  EXPECT_EQ(p->openedHere, 0);
  EXPECT_EQ(p->headerLength, 2);
  GDBTestInfoDestroy(p);
  EXPECT_NE(fpValidate(lent), 0);
  DKClose(lent);
}

// The header bytes a probe of the path hands to the drivers.
std::string HeaderOf(const std::string& path) {
  GDBTestInfo* p = GDBTestInfoMarshal(path.c_str(), nullptr);
  // The header is null for directories and missing files, so the kind is checked first. The length
  // is passed because the bytes may contain zeros.
  std::string header = p->kind == GDB_PROBE_FILE ? std::string(p->header, p->headerLength) : "";
  GDBTestInfoDestroy(p);
  return header;
}

// Finding, testing and opening a data set read its file once, under any
// of its names; the handle that read it goes with the request.
TEST_F(GDBOpenTest, AnOpenRequestReadsTheFileOnce) {
  // Longer than a probe's header, so that one read fills it.
  const std::string bytes = "BYTE1 once" + std::string(3000, '.');
  const std::string header = bytes.substr(0, 2048);
  std::string path = File("once.byt", bytes);
  // Another spelling of the same file, which must be recognised as the one already read.
  std::string other = dir_.path() + "/./once.byt";
  opencount::Watch watch(path);
  FILE* probeHandle = nullptr;
  {
    // While this object lives, what was read is kept for later looks at the file. It has its own
    // block so that its end can be tested.
    GDBOpenRequest request;
    GDBTestInfo* p = GDBTestInfoMarshal(path.c_str(), nullptr);
    probeHandle = p->fp;
    // The handle belongs to the request and not to the probe, so destroying the probe leaves it
    // open.
    EXPECT_EQ(p->openedHere, 0);
    GDBTestInfoDestroy(p);
    EXPECT_NE(fpValidate(probeHandle), 0);
    EXPECT_EQ(GDBTestOpen(path.c_str()), kByte);
    FILE* fp = Keep(GDBOpen(other.c_str(), "r"));
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), kByte);
    {
      // An inner request must use what the outer one has read, even under the other name; the
      // counts below stay at 1.
      GDBOpenRequest nested;
      EXPECT_EQ(HeaderOf(other), header);
    }
    EXPECT_EQ(watch.opens(), 1);
    EXPECT_EQ(watch.reads(), 1);
  }
  // The end of the request closes the handle that it kept.
  EXPECT_EQ(fpValidate(probeHandle), 0);
  // Without a request every look reads the file.
  EXPECT_EQ(HeaderOf(path), header);
  EXPECT_EQ(HeaderOf(path), header);
  // One open within the request and two without make three.
  EXPECT_EQ(watch.opens(), 3);
  EXPECT_EQ(watch.reads(), 3);
}

TEST_F(GDBOpenTest, AFileChangedWithinARequestIsProbedAfresh) {
  // Nine characters, like "BYTE1 one", so the file's size alone cannot give the change away.
  const std::string later = "BYTE1 two";  // as long as the first bytes
  struct Case {
    const char* change;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"grown", [&](const std::string& p) { WriteFile(p, later + " and more"); }},
      {"rewritten at the same size",
       [&](const std::string& p) {
         WriteFile(p, later);
         // Sets a clearly different file time. Two writes in quick succession might otherwise get
         // the same time stamp, and with equal size nothing would show the change.
         const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), past, 0), 0);
       }},
      {"replaced",
       [&](const std::string& p) {
         // The rename puts another file under the old name, so size and name stay while the file
         // itself differs.
         WriteFile(p + ".new", later);
         ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new name for each row keeps a row from meeting the file of the one before.
    std::string path = File("changed" + std::to_string(++n) + ".byt", "BYTE1 one");
    GDBOpenRequest request;
    EXPECT_EQ(HeaderOf(path), "BYTE1 one");
    c.make(path);
    // Only the first nine bytes are compared, since the grown file has more. The second look must
    // not fall back to the old bytes either.
    EXPECT_EQ(HeaderOf(path).substr(0, later.size()), later) << c.change;
    EXPECT_EQ(HeaderOf(path).substr(0, later.size()), later) << c.change;
  }
}

TEST_F(GDBOpenTest, DriversAreTriedInAscendingFormatNumber) {
  // Every row is a file that its driver takes by the first bytes. "FAIL177ALT" also satisfies the
  // probe of 191, and the 177 in the file name makes that driver raise error 177, after which the
  // search goes on to 193.
  struct Case {
    std::string name, bytes;
    int format;
  } cases[] = {
      {"a.both", "BOTH data", kBoth1},        // 195 and 196 both accept it
      {"b177.alt", "FAIL177ALT data", kAlt},  // 191 declines with error 177 first
      {"c.byt", "BYTE1 image", kByte},
  };
  for (const Case& c : cases) {
    FILE* fp = Keep(GDBOpen(File(c.name, c.bytes).c_str(), "r"));
    ASSERT_NE(fp, nullptr) << c.name << ": " << ErrText();
    EXPECT_EQ(fp2type(fp), c.format) << c.name;
    EXPECT_NE(fpTestFlag(fp, FPF_GDB), 0);
    EXPECT_NE(fpTestFlag(fp, FPF_SHARE), 0);
  }
  // A driver without a probe is tried for every path; its failures are
  // silent and it opens what it knows.
  FILE* fp = Keep(GDBOpen("NOTEST:anything", "r"));
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), kNoTest);
}

TEST_F(GDBOpenTest, ReadHandlesAreSharedAndUpdateAsksForWriteAccess) {
  int builds = 0;
  // The hook is a plain function pointer, so its lambda can capture nothing and reaches the local
  // counter through this static.
  static int* counter;
  counter = &builds;
  GDBFileObjectHooks hooks = {};
  hooks.BuildFileObject = [](FILE*) { ++*counter; };
  GDBSetFileObjectHooks(&hooks);

  std::string path = File("shared.byt", "BYTE1");
  gByteOpens = 0;
  FILE* a = Keep(GDBOpen(path.c_str(), "r"));
  // The mode's letter case does not matter for sharing.
  FILE* b = Keep(GDBOpen(path.c_str(), "R"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(fpGetRefCount(a), 2);
  EXPECT_EQ(gByteOpens, 1);
  EXPECT_EQ(builds, 1);  // nothing more is done for a shared handle

  // A read handle cannot serve a request for update, so the driver opens the file a second time,
  // and that handle is shared only among update requests.
  FILE* w = Keep(GDBOpen(path.c_str(), "r+"));
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, a);
  EXPECT_EQ(gByteOpens, 2);
  EXPECT_EQ(Keep(GDBOpen(path.c_str(), "r+")), w);
  EXPECT_EQ(fpGetRefCount(w), 2);
  EXPECT_EQ(builds, 2);

  // Closing drops references until the last one goes.
  EXPECT_EQ(GDBCloseHandle(a), 0);
  EXPECT_EQ(fpGetRefCount(a), 1);
  EXPECT_EQ(GDBCloseHandle(a), 0);
  EXPECT_EQ(fpValidate(a), 0);
}

TEST_F(GDBOpenTest, FailuresNameTheirCause) {
  // The driver without a probe raises error 66 for this file as well, yet the caller must see 177.
  std::string unknown = File("plain.txt", "nothing anyone reads");
  // Without "177" in the file name FailOpen raises error 55, which ends the search instead of
  // passing the file on.
  std::string failing = File("x.fail", "FAIL right here");
  struct Case {
    std::string path, mode;
    int number;
    std::string text;
  } cases[] = {
      {unknown, "r", 177, "Failed to open requested file (" + unknown + "),\nunrecognised format.\n"},
      {dir_.path(), "r", 177, "unrecognised format"},
      {dir_.file("missing.byt"), "r", 3,
       "Failed to open requested file (" + dir_.file("missing.byt") + "),\nfile does not exist.\n"},
      {unknown, "w", 187, "access"},
      {unknown, "rw", 187, "access"},
      // A probing driver's own error ends the open.
      {failing, "r", 55, "the FAIL driver refuses"},
      // One that knew the file by its probe and refused it with error 177
      // says why, when no other driver opens it.
      {File("y177.fail", "FAIL as well"), "r", 177, "not mine after all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GDBOpen(c.path.c_str(), c.mode.c_str()), nullptr) << c.path;
    EXPECT_EQ(imp_errno, c.number) << c.path << " " << c.mode;
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << ErrText();
  }
}

TEST_F(GDBOpenTest, MissingNamesAreRetriedExpanded) {
  std::string path = File("img.byt", "BYTE1");
  // The name with the variable does not exist as written; only the expanded form does, and the
  // handle then carries the expanded name.
  ScopedEnv env("GDBTESTDIR", dir_.path().c_str());
  FILE* fp = Keep(GDBOpen("$(GDBTESTDIR)/img.byt", "r"));
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), kByte);
  EXPECT_STREQ(fp2filename(fp), path.c_str());
}

TEST_F(GDBOpenTest, PasswordsStayOutOfTracesAndMessages) {
  FILE* fp;
  FILE* again;
  // Declared outside the block, so the checks run after the capture has ended.
  std::string message, traces;
  {
    TraceCapture capture(3);
    fp = Keep(GDBOpen("MEM:db u=scott p=tiger", "r"));
    // The second open finds the first handle, which brings out the other trace line that contains
    // the name.
    again = Keep(GDBOpen("MEM:db u=scott p=tiger", "r"));
    EXPECT_EQ(GDBOpen("ORA:db u=scott p=tiger", "r"), nullptr);
    // Copied at once, because a later call may replace the error text.
    message = ErrText();
    traces = capture.text();
  }
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(again, fp);
  EXPECT_NE(traces.find("  MEMOpen(MEM:db u=scott p=****,r)\n"), std::string::npos) << traces;
  EXPECT_NE(traces.find("<GDBOpen(MEM:db u=scott p=****,r) ... use existing open file.>"), std::string::npos);
  EXPECT_EQ(traces.find("tiger"), std::string::npos) << traces;
  EXPECT_EQ(imp_errno, 3);
  EXPECT_NE(message.find("(ORA:db u=scott p=****)"), std::string::npos) << message;
  EXPECT_EQ(message.find("tiger"), std::string::npos);

  // The value after "p=" is replaced up to the next blank, in either letter case, when "p=" starts
  // the name or follows a blank. In "/data/up=1/p=2.tif" it follows a u and a slash, so the path
  // stays whole.
  const std::pair<const char*, const char*> cases[] = {
      {"ORA:x u=a p=secret d=db", "ORA:x u=a p=**** d=db"},
      {"p=abc", "p=****"},
      {"DB:w=\"a b\" P=x", "DB:w=\"a b\" P=****"},
      {"/data/up=1/p=2.tif", "/data/up=1/p=2.tif"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(GDBMaskPassword(c.first), c.second);
  EXPECT_EQ(GDBMaskPassword(nullptr), "");
}

TEST_F(GDBOpenTest, ForcedTileLayersAreMadeAtOpen) {
  // A static pointer to the local list, since the hook's lambda cannot capture it.
  static std::vector<std::pair<int, int>>* made;
  std::vector<std::pair<int, int>> calls;
  made = &calls;
  GDBFileObjectHooks hooks = {};
  hooks.CreateTileLayer = [](FILE*, int type, int number) { made->push_back({type, number}); };
  GDBSetFileObjectHooks(&hooks);
  std::string path = File("tiles.byt", "BYTE1");
  {
    ScopedEnv env("FORCE_TILELAYER", "off");
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // Closed at once, or the next open would share this handle and skip the steps that follow a
    // driver's open.
    GDBCloseHandle(fp);
    EXPECT_TRUE(calls.empty());
  }
  ScopedEnv env("FORCE_TILELAYER", "1");
  Keep(GDBOpen(path.c_str(), "r"));
  // Type 2 is made for channels 1 and 2, as ByteChanNum gives 2; type 101 for segments 4 and 9 of
  // ByteSegNext. Its vector segments 2 and 5 get no tile layer.
  std::vector<std::pair<int, int>> expected = {{2, 1}, {2, 2}, {101, 4}, {101, 9}};
  EXPECT_EQ(calls, expected);
}

TEST_F(GDBOpenTest, ChildListLayersAreConvertedWhenOpenedForUpdate) {
  static std::vector<int>* converted;
  std::vector<int> calls;
  converted = &calls;
  GDBVectorUpgradeHooks hooks = {};
  // Only segment 5 reports a child list, so the layer count in the message must be 1.
  hooks.HasChildList = [](FILE*, int segment) { return segment == 5 ? 1 : 0; };
  hooks.ConvertChildList = [](FILE*, int segment) { converted->push_back(segment); };
  GDBSetVectorUpgradeHooks(&hooks);
  std::string path = File("old.byt", "BYTE1 with old vectors");

  // This read handle stays open during the update open below, which must still get a handle of its
  // own and convert.
  Keep(GDBOpen(path.c_str(), "r"));
  EXPECT_TRUE(calls.empty());

  {
    TraceCapture quiet(1);
    Keep(GDBOpen(path.c_str(), "r+"));
  }
  // The convert hook is called for both vector segments, also for segment 2, which reports no
  // child list; only the message counts the real one.
  EXPECT_EQ(calls, (std::vector<int>{2, 5}));
  ASSERT_EQ(gMessages().size(), 1u);
  EXPECT_NE(gMessages()[0].find("Converted 1 layers from " + path + " from field ChildList to RingStart\n"),
            std::string::npos)
      << gMessages()[0];
}

TEST_F(GDBOpenTest, AFailingStepAfterTheDriverOpenedClosesTheHandle) {
  static FILE* seen;
  seen = nullptr;
  GDBFileObjectHooks hooks = {};
  hooks.BuildFileObject = [](FILE* fp) {
    // Noted before the error is raised; the test has no other way to reach the handle, because
    // GDBOpen returns null.
    seen = fp;
    IMPError(99, IMP_ERROR, "no file object today\n");
  };
  GDBSetFileObjectHooks(&hooks);
  EXPECT_EQ(GDBOpen(File("lost.byt", "BYTE1").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 99);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(fpValidate(seen), 0);
}

TEST_F(GDBOpenTest, TestOpenRemembersItsLastAnswer) {
  std::string path = File("remember.byt", "BYTE1");
  EXPECT_EQ(GDBTestOpen(path.c_str()), kByte);
  // The counter is never reset in this file, so the tests compare it with an earlier value.
  int tests = gByteTests;
  EXPECT_EQ(GDBTestOpen(path.c_str()), kByte);
  EXPECT_EQ(gByteTests, tests);  // answered without probing

  // No answer is not remembered: the next call probes again.
  std::string none = File("none.txt", "plain");
  EXPECT_EQ(GDBTestOpen(none.c_str()), 0);
  tests = gByteTests;
  EXPECT_EQ(GDBTestOpen(none.c_str()), 0);
  EXPECT_GT(gByteTests, tests);

  // Without an accepting probe the drivers are asked to open; the handle
  // is closed again.
  EXPECT_EQ(GDBTestOpen("NOTEST:probe-less"), kNoTest);
  // This name is no file, but the probe of the MEM driver accepts it for its prefix.
  EXPECT_EQ(GDBTestOpen("MEM:tables"), kMem);
  EXPECT_EQ(GDBTestOpen(nullptr), 0);
}

// A probe that knows a file of its own kind that its driver does not read
// says why, by an error or quietly. No format opens the file: the question
// answers 0, inside a trap of the caller's too, and the name is the path's
// own; the refusal names the driver and gives its reason.
TEST_F(GDBOpenTest, AVariantAProbeRefusesIsNoFormatsAndTheRefusalSaysWhy) {
  // A row gives the answers of three calls for one file: the format, the driver that refuses it,
  // and the reason. A refusing driver of 0 goes with a null reason.
  struct Case {
    std::string path;
    int format;    // GDBTestOpen's answer
    int refusing;  // GDBTestRefusal's
    const char* reason;
  } cases[] = {
      {File("loud.ref", "REFUSE-LOUD data"), 0, kRefuse, "Variant = loud"},
      {File("quiet.ref", "REFUSE-QUIET data"), 0, kRefuse, "quiet variants are not read"},
      {File("known.byt", "BYTE1"), kByte, 0, nullptr},
      {File("plain.txt", "nothing anyone reads"), 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int format = -1;
    // Owns the name, so it is freed at the end of each row.
    HeapText name;
    // The program asks inside its own trap, which is then the armed one.
    EXPECT_EQ(IMPTrapHere([&] {
                format = GDBTestOpen(c.path.c_str());
                GDBTestInfo* probe = GDBTestInfoMarshal(c.path.c_str(), nullptr);
                name.reset(GDBDataSetName(c.path.c_str(), probe));
                GDBTestInfoDestroy(probe);
              }),
              1);
    // RefuseTest returns 0 for its own variants too, so they have no format, just like the plain
    // text file. What tells them apart is the refusal below.
    EXPECT_EQ(format, c.format);
    EXPECT_STREQ(name.get(), c.path.c_str());
    char* reason = nullptr;
    EXPECT_EQ(GDBTestRefusal(c.path.c_str(), &reason), c.refusing);
    // Takes over the text before the checks, so it is freed even when an ASSERT leaves the test
    // early.
    HeapText kept(reason);
    if (c.reason) {
      ASSERT_NE(reason, nullptr);
      EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
    } else {
      EXPECT_EQ(reason, nullptr);
    }
  }
}

// The driver whose probe accepts the path supplies the name: MEM drops the part from the question
// mark on, while BYT has no name slot and the path comes back as given.
TEST_F(GDBOpenTest, NamesAndListsComeFromTheAcceptingDriver) {
  GDBTestInfo* p = GDBTestInfoMarshal("MEM:base?cache=1", nullptr);
  char* name = GDBDataSetName("MEM:base?cache=1", p);
  EXPECT_STREQ(name, "MEM:base");
  std::free(name);
  GDBTestInfoDestroy(p);
  std::string path = File("named.byt", "BYTE1");
  p = GDBTestInfoMarshal(path.c_str(), nullptr);
  name = GDBDataSetName(path.c_str(), p);
  // Compared with a std::string, so the contents count and not the pointers.
  EXPECT_EQ(name, path);
  std::free(name);
  GDBTestInfoDestroy(p);

  // The canonical name decides sharing.
  FILE* a = Keep(GDBOpen("MEM:base?cache=1", "r"));
  EXPECT_EQ(Keep(GDBOpen("MEM:base", "r")), a);

  StringList names = GDBListNames("MEM:base", 2);
  // Kind 2 makes the fake's second entry "raster" instead of "beta", which shows that the kind
  // reaches the driver.
  ASSERT_EQ(CountStringList(names), 2);
  EXPECT_STREQ(names[1], "raster");
  DestroyStringList(names);
  EXPECT_EQ(GDBListNames(path.c_str(), 1), nullptr);  // no slot
  EXPECT_EQ(GDBListNames(dir_.file("nothing").c_str(), 1), nullptr);
  EXPECT_EQ(GDBListFieldNames("MEM:base"), nullptr);
  // A driver without the slot and a path that nobody knows both give null without leaving an
  // error.
  EXPECT_EQ(imp_errno, 0);
}

TEST_F(GDBOpenTest, ReopenGivesAnUpdateHandle) {
  FILE* fp = Keep(GDBOpen(File("re.byt", "BYTE1").c_str(), "r"));
  ASSERT_NE(fp, nullptr);
  FILE* w = Keep(GDBReopen(fp));
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, fp);
  EXPECT_NE(fpTestFlag(w, FPF_WRITE), 0);
  // The first handle stays open; reopening adds a handle and does not turn the old one into it.
  EXPECT_NE(fpValidate(fp), 0);

  // The address of a local variable, so the handle check itself has to refuse it.
  FILE* unknown = reinterpret_cast<FILE*>(&w);
  EXPECT_EQ(GDBReopen(unknown), nullptr);
  EXPECT_EQ(imp_errno, 29);
  // A format registered without an Open slot. The record comes back null if the number is already
  // taken, hence the check.
  GDBInfo_s* noOpen = GDBRegister(187);
  if (noOpen) std::strcpy(noOpen->ShortName, "NOP");
  FILE* h = static_cast<FILE*>(fpAlloc("no-open.tst", 187, nullptr));
  EXPECT_EQ(GDBReopen(h), nullptr);
  EXPECT_EQ(imp_errno, 338);
  EXPECT_NE(ErrText().find("GDBReope"), std::string::npos);  // parameter names show 8 characters
  // Freed directly: the handle was made by fpAlloc, and its format was given no Close slot.
  fpDealloc(h);
}

// Letter case is ignored, a dot in a folder name does not count, and -1 means that no format
// matches.
TEST_F(GDBOpenTest, Filename2FormatMatchesTheLastExtension) {
  const std::pair<const char*, int> cases[] = {
      {"photo.byt", kByte}, {"PHOTO.BYT", kByte},  // short code as extension
      {"set.Mem1", kMem},   {"set.mem", -1},       // an extension of its own hides the code
      {"dir.byt/file", -1}, {"a.b.fail", kFail},   // everything after the last dot
      {"noextension", -1},  {"archive.tar.gz", -1},
  };
  for (auto& c : cases) EXPECT_EQ(GDBFilename2Format(c.first), c.second) << c.first;
  EXPECT_EQ(GDBFilename2Format(nullptr), -1);
}

// ---- fresh processes ---------------------------------------------------------

int SkipTest(const GDBTestInfo*) { return 0; }
FILE* SkipOpen(const char*, const char*) { return nullptr; }

// Runs in a child process, as it changes the home folder and the working directory and needs a
// process in which no list has been loaded.
void LoadShareListInChild() {
  TempDir home, user, work;
  mkdir(home.file("etc").c_str(), 0755);
  mkdir(home.file("exe").c_str(), 0755);
  std::string plugin = ReadFile(ZYQ_TEST_GDBPLUGIN);
  ASSERT_FALSE(plugin.empty());
  // The file is named .so while the list says .DLL, so loading it shows that the ending is
  // replaced.
  WriteFile(home.file("exe/plugtest_910.so"), plugin);
  // This copy lies only in the working directory. A loader that searched there would find it, and
  // the warning expected below would be missing.
  WriteFile(work.file("cwdonly_910.so"), plugin);
  const std::string list = home.file("etc/gdbshare.txt");
  // Of the six lines the first loads. The empty line and "lonely" are corrupt, and the two
  // libraries that are not in the installation cannot be loaded, which makes four warnings. The
  // last line draws none, although no folder /elsewhere was made.
  WriteFile(list,
            "plugtest_910.DLL PLUGFullRegister extra words\n"
            "\n"
            "lonely\n"
            "missing_910.DLL PLUGFullRegister\n"
            "cwdonly_910.so PLUGFullRegister\n"
            "/elsewhere/plugtest_910.dll PLUGFullRegister\n");
  // Lists in the user's tree and the working directory are not read.
  WriteFile(user.file("gdbshare.txt"), "cwdonly_910.so PLUGFullRegister\n");
  WriteFile(work.file("gdbshare.txt"), "cwdonly_910.so PLUGFullRegister\n");
  std::string data = work.file("data.plg");
  WriteFile(data, "PLUG data");

  // ZYQUSER names the user's folder, so its list would be found if that tree were searched.
  ScopedEnv group("ZYQGROUP", nullptr), master("ZYQMASTER", nullptr), zyquser("ZYQUSER", user.path().c_str());
  IMPSetZYQHome(home.path().c_str());
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  static std::vector<std::string> warnings;
  InstallIMPWarningHandler([](const char* text) { warnings.push_back(text); });
  FILE* fp;
  std::string traces;
  {
    TraceCapture capture(1);
    IMPFatal(0);
    // The lookup alone does not load the list; format 188 appears only with the open that follows.
    EXPECT_EQ(GDBGetFormatInfo(188), nullptr);
    fp = GDBOpen(data.c_str(), "r");
    traces = capture.text();
  }
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  EXPECT_EQ(fp2type(fp), 188);
  EXPECT_NE(traces.find("Register GDB Shared Library Format (plugtest_910.so/PLUGFullRegister)\n"), std::string::npos);
  // The warnings come in the order of the lines in the list, so each can be checked by its index.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_NE(warnings[0].find("Corrupt line in " + list + "\nLine = \n"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Line = lonely\n"), std::string::npos);
  EXPECT_NE(warnings[2].find("Can't load shared library GDB format.\nLibrary = missing_910.so, Entry Point = "
                             "PLUGFullRegister\nConfiguration File = " +
                             list),
            std::string::npos)
      << warnings[2];
  EXPECT_NE(warnings[3].find("Library = cwdonly_910.so"), std::string::npos);
  // A second open does not read the list again.
  GDBOpen(data.c_str(), "r");
  EXPECT_EQ(warnings.size(), 4u);
  // Leaves the temporary folder before it is removed at the end of the function.
  EXPECT_EQ(chdir("/"), 0);
}

TEST(GDBOpenFreshTest, ShareListLoadsPluginsFromTheInstallationOnly) { IN_FRESH_PROCESS(LoadShareListInChild); }

TEST(GDBOpenFreshTest, SkipSwitchDisablesTheFirstFormatOfEachCode) {
  IN_FRESH_PROCESS([] {
    // Two formats share the code TIF, which shows that a name in GDBSKIP disables just the first
    // of them.
    const std::pair<int, const char*> formats[] = {{150, "TIF"}, {151, "TIF"}, {152, "RAW"}};
    for (auto& f : formats) {
      GDBInfo_s* r = GDBRegister(f.first);
      std::strcpy(r->ShortName, f.second);
      r->Test = SkipTest;
      r->Open = SkipOpen;
    }
    // Lower case "tif" must match TIF, the double blank must not count as a name, and XYZ matches
    // nothing and is reported.
    ScopedEnv skip("GDBSKIP", "tif RAW  XYZ");
    std::string traces;
    {
      TraceCapture capture(1);
      // The name is of no interest; the call makes the library go through its formats and apply
      // GDBSKIP.
      GDBTestOpen("anything at all");
      traces = capture.text();
    }
    EXPECT_EQ(GDBGetFormatInfo(150)->Test, nullptr);
    EXPECT_EQ(GDBGetFormatInfo(150)->Open, nullptr);
    // The second TIF keeps both slots, while 150 and 152 lose theirs.
    EXPECT_EQ(GDBGetFormatInfo(151)->Test, SkipTest);
    EXPECT_EQ(GDBGetFormatInfo(151)->Open, SkipOpen);
    EXPECT_EQ(GDBGetFormatInfo(152)->Open, nullptr);
    EXPECT_NE(
        traces.find("<GDBSKIP -> Disabling TIF>\n<GDBSKIP -> Disabling RAW>\n\nGDBSKIP -> Couldn't find [XYZ].\n\n"),
        std::string::npos)
        << traces;
  });
}

// These stubs do nothing. The tests only need the slots filled, as a filled slot tells which layer
// types a format can read or make.
FILE* NoCreate(const char*, int, int, int, int, const char*) { return nullptr; }
int NoBytes(FILE*, int, int, int, int, int, uint8_t*, int, int, int, const int*) { return 0; }
int NoBits(FILE*, int, int, int, int, int, int, uint8_t*, int, int) { return 0; }
GDBShape* NoShape(GDBLayer_t*, int) { return nullptr; }
int NoSetShape(GDBLayer_t*, int, const GDBShape*) { return 0; }

// Reserves a format and names it. The result is used unchecked, so the number must still be free,
// which the fresh process ensures.
GDBInfo_s* MaskFormat(int format, const char* code, const char* extension, const char* description) {
  GDBInfo_s* r = GDBRegister(format);
  std::strcpy(r->ShortName, code);
  std::strcpy(r->Extension, extension);
  r->Description = description;
  return r;
}

TEST(GDBOpenFreshTest, FileMasksListTheFormatsThatTakeALayerType) {
  IN_FRESH_PROCESS([] {
    GDBInfo_s* native = MaskFormat(3, "ZYQ", "", "ZYQDSK");
    native->ByteChanIO = NoBytes;
    native->Create = NoCreate;
    native->GetShape = NoShape;
    native->SetShape = NoSetShape;
    native->BitmapIO = NoBits;
    native->Caps.MaxChannels = 0;
    native->Caps.CreatesLines = 1;
    GDBInfo_s* tiff = MaskFormat(7, "TIF", "", "TIFF 6.0");
    tiff->ByteChanIO = NoBytes;
    tiff->Create = NoCreate;
    tiff->Caps.MaxChannels = 2;
    GDBInfo_s* ascii = MaskFormat(20, "ASC", "txt", "ASCII Vectors");
    ascii->GetShape = NoShape;
    ascii->SetShape = NoSetShape;
    ascii->Create = NoCreate;
    ascii->Caps.CreatesLines = 1;
    // Has GetShape but neither SetShape nor Create, so type 116 is valid for reading (25, 116, 0)
    // and not for creation (25, 116, 1).
    GDBInfo_s* table = MaskFormat(25, "DBF", "", "dBase Table");
    table->GetShape = NoShape;
    table->Caps.HasGeometry = 0;
    GDBInfo_s* spectra = MaskFormat(29, "SPL", "", "Spectral Library");
    spectra->Caps.HasGeometry = 0;
    // Can read raster data like the TIFF entry, yet must not show up in a mask.
    GDBInfo_s* hidden = MaskFormat(40, "HID", "", "Hidden Raster");
    hidden->ByteChanIO = NoBytes;
    hidden->Caps.NoFileMask = 1;
    // An extension of one blank is not replaced by the short name; the mask shows it as three
    // blanks.
    GDBInfo_s* none = MaskFormat(41, "ADRG", " ", "ARC Digitized Raster");
    none->RealChanIO = nullptr;
    none->IntChanIO = [](FILE*, int, int, int, int, int, int32_t*, int, int, int, const int*) { return 0; };

    struct Case {
      int format, type, creation, valid;
    } cases[] = {
        {3, 2, 0, 1},        {3, 3, 1, 1},       {7, 2, 1, 1},        {7, 3, 1, 0},  // MaxChannels 2
        {20, 2, 0, 0},       {3, 101, 0, 1},     {7, 101, 0, 0},      {3, 116, 1, 1},      {25, 116, 0, 1},
        {25, 116, 1, 0},     {25, 65652, 0, 1},  {29, 65652, 0, 0},   {3, 65652, 0, 1},    {20, 65652, 0, 0},
        {25, 4194420, 0, 1}, {3, 2097268, 0, 1}, {25, 2097268, 0, 0}, {20, 4063348, 0, 1}, {25, 4063348, 0, 0},
        {7, 140, 0, 1},      {99, 140, 0, 0},    {7, 140, 1, 1},      {40, 140, 1, 0},     {-1, 2, 0, 0},
    };
    for (const Case& c : cases)
      EXPECT_EQ(GDBIsSegmentTypeValid(c.format, c.type, c.creation), c.valid)
          << c.format << " " << c.type << " " << c.creation;

    // Copies the text and frees the original, so the checks below can compare plain strings.
    auto mask = [](int type, int creation, int all, const char* extra, int kind) {
      char* text = GDBListFileMask(type, creation, all, extra, kind);
      std::string s = text;
      std::free(text);
      return s;
    };
    // The native format 3 comes first and the others follow by description, so ARC stands before
    // TIFF despite its higher number. An empty extension field is filled with the short name in
    // lower case, as in .tif.
    EXPECT_EQ(mask(2, 0, 1, nullptr, 0),
              "All Files (*.*) *.*|ZYQDSK (.zyq) *.zyq|ARC Digitized Raster (.   ) *.   |TIFF 6.0 (.tif) *.tif|");
    // The caller's own entry stands before all formats.
    EXPECT_EQ(mask(116, 0, 0, "Mine (*.me) *.me|", 0),
              "Mine (*.me) *.me|ZYQDSK (.zyq) *.zyq|ASCII Vectors (.txt) *.txt|dBase Table (.dbf) *.dbf|");
    // For creation the dBase entry drops out, as it can only be read.
    EXPECT_EQ(mask(116, 1, 0, nullptr, 6), "ZYQDSK (.zyq) *.zyq|ASCII Vectors (.txt) *.txt|");
    EXPECT_EQ(mask(116, 1, 0, nullptr, 5), "");
    // With no format to list, the entry for all files ends without a bar, unlike in the first mask
    // above.
    EXPECT_EQ(mask(116, 1, 1, nullptr, 5), "All Files (*.*) *.*");

    int types[] = {2, 101};
    char* multi = GDBMultiListFileMask(types, 2, 0, 1, nullptr, 0);
    // A format must take every type in the list: TIFF reads type 2 but not 101, so only the native
    // one is left. This text has no bar at its end.
    EXPECT_STREQ(multi, "All Files (*.*) *.*|ZYQDSK (.zyq) *.zyq");
    std::free(multi);
    int vectors[] = {116, 116};
    // The extra entry equals the one for format 3, which must not appear a second time; nor may
    // giving type 116 twice double anything.
    multi = GDBMultiListFileMask(vectors, 2, 0, 0, "ZYQDSK (.zyq) *.zyq", 0);
    EXPECT_STREQ(multi, "ZYQDSK (.zyq) *.zyq|ASCII Vectors (.txt) *.txt|dBase Table (.dbf) *.dbf");
    std::free(multi);
  });
}

int NativeTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_FILE && std::strncmp(p->header, "ZYQDSK", 6) == 0; }
FILE* NativeOpen(const char* path, const char* mode) {
  FILE* fp = static_cast<FILE*>(fpAlloc(path, 3, nullptr));
  if (std::strchr(mode, '+')) fpSETflag(fp, FPF_WRITE);
  return fp;
}
// Gives vector segments 1, 2 and 3 in turn, then -1; other types have none.
int NativeSegNext(FILE*, int type, int previous) { return type == 116 && previous < 3 ? previous + 1 : -1; }

TEST(GDBOpenFreshTest, MissingNodeLayersAreBuiltForNativeFiles) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    std::string path = dir.file("topo.zyq");
    WriteFile(path, "ZYQDSK topology");
    GDBInfo_s* r = GDBRegister(3);
    std::strcpy(r->ShortName, "ZYQ");
    r->Test = NativeTest;
    r->Open = NativeOpen;
    r->SegNext = NativeSegNext;
    // Static, because the hooks and slots below are lambdas without captures.
    static int syncs = 0;
    static std::vector<std::string> infos;
    GDBVectorUpgradeHooks hooks = {};
    hooks.LacksNodeLayer = [](FILE*, int) { return 1; };
    hooks.BuildNodeLayer = [](FILE*, int segment) {
      // Three segments, three outcomes: 1 is built, 2 gives 0 and 3 raises an error. The message
      // thus counts one layer made and two with errors, and the error on 3 must not end the open.
      if (segment == 3) IMPError(70, IMP_ERROR, "topology broken\n");
      return segment == 1 ? 1 : 0;
    };
    r->Sync = [](FILE*) {
      ++syncs;
      return 0;
    };
    GDBSetVectorUpgradeHooks(&hooks);
    InstallIMPInfoHandler([](const char* text) { infos.push_back(text); });
    IMPFatal(0);
    ASSERT_NE(GDBOpen(path.c_str(), "r"), nullptr);
    EXPECT_EQ(syncs, 0);  // read-only files are left alone
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    // One sync for the whole open, not one for each layer.
    EXPECT_EQ(syncs, 1);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(infos[0].find("Created one topological node layer and 2 topological node layers with errors in " + path +
                            ".\n"),
              std::string::npos)
        << infos[0];
  });
}

int FakeFileTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_MISSING && std::strncmp(p->path, "FAK:", 4) == 0; }
int FakeFileCalls = 0;
// Counts the probes, so the test can tell a fresh answer from a remembered one.
int CountingFakeFileTest(const GDBTestInfo* p) {
  ++FakeFileCalls;
  return FakeFileTest(p);
}

// A name without a file behind it is probed again each time, so two questions make two calls. For
// a real file the second answer comes without a probe, as TestOpenRemembersItsLastAnswer shows.
TEST(GDBOpenFreshTest, FakeFileAnswersAreNotRemembered) {
  IN_FRESH_PROCESS([] {
    GDBInfo_s* r = GDBRegister(180);
    std::strcpy(r->ShortName, "FAK");
    r->Test = CountingFakeFileTest;
    EXPECT_EQ(GDBTestOpen("FAK:x"), 180);
    EXPECT_EQ(GDBTestOpen("FAK:x"), 180);
    EXPECT_EQ(FakeFileCalls, 2);
  });
}

}  // namespace

}  // namespace gdbopen_test
