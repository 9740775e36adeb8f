/*
 * Runs the frame-level raster calls, from size queries and overviews to projections and mapped
 * channels, against four fake drivers. The driver slots copy their arguments into the global gSeen
 * and take several of their answers from it, so a test sets gSeen, makes a GDB call on a handle,
 * then reads gSeen back. The fixture registers the drivers and resets gSeen and the warning list
 * before a test, and takes down the warning handler and the hooks after it. Hooks belong to no
 * handle, so one left installed would change how later tests are answered.
 */
#include "base/gdb/raster/chanframe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "chanfakes.h"
#include "testsupport.h"

namespace chanframe_test {

namespace {

// Drivers of this file, under numbers no other test takes:
//   160 FRM  a 4 x 3 image of 2 channels through SizeInfo, with the
//            file-level slots, each recording what it was given
//   161 BAR  no slot at all
//   162 SIZ  the three single size queries only (7 x 5, 3 channels)
//   163 MAP  disk files: GetChanInfo describes channel 1 as the test sets
enum { kFrame = 160, kBare = 161, kSizes = 162, kMapped = 163 };

// Data flows both ways here. The counters and recorded arguments go from slot to test, while
// syncAgain, syncFails, segmentAnswer, overviews and the mapped channel fields go from test to
// slot. Some fields serve two slots: dataType is written by ChanAdd and SegCreate, channels by
// ChanDelete and BuildOverviews. Check them before the next call overwrites them.
struct Seen {
  int chanAdd = 0, chanDelete = 0, compress = 0, build = 0, sync = 0;
  int dataType = 0, count = 0, level = 0, secondLevel = 0;
  std::vector<int> channels;
  std::string name, description, resampling;
  bool progressGiven = false;
  void* progressData = nullptr;
  bool syncAgain = false, syncFails = false;
  int segmentAnswer = 7;
  ProjInfo_t projection{};
  GDBOverview overviews[2] = {};
  // Channel 1 of the mapped driver.
  std::string chanFile;
  // The defaults describe lines of four one-byte samples without gaps. The mapping test overwrites
  // all three values in each of its cases.
  int64_t offset = 0, pixelStep = 1, lineStep = 4;
};
Seen gSeen;

// Building a std::string from a null pointer is undefined, so a missing error text becomes an
// empty one.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// The two channels reported here are what an overview request for all channels is expanded to, {1,
// 2}.
int FrameSize(FILE*, int* pixels, int* lines, int* channels) {
  *pixels = 4;
  *lines = 3;
  *channels = 2;
  return 1;
}
int FrameChanAdd(FILE*, int dataType, int count, GDBProgressFunc) {
  ++gSeen.chanAdd;
  gSeen.dataType = dataType;
  gSeen.count = count;
  // The value carries no meaning beyond being recognisable: the test expects GDBChanAdd to hand
  // back this 5, and GDBChanDelete the 6 below, unchanged.
  return 5;
}
int FrameChanDelete(FILE*, int count, const int* channels, GDBProgressFunc) {
  ++gSeen.chanDelete;
  gSeen.channels.assign(channels, channels + count);
  return 6;
}
// The first call answers 1, the success value the test expects; a second call without a reset of
// gSeen would answer 2.
int FrameCompress(FILE*) { return ++gSeen.compress; }
int FrameBuild(FILE*, int count, const int* channels, int level, int secondLevel, const char* resampling,
               GDBProgressFunc progress, void* data) {
  ++gSeen.build;
  gSeen.channels.assign(channels, channels + count);
  gSeen.level = level;
  gSeen.secondLevel = secondLevel;
  gSeen.resampling = resampling;
  // The test passes a null progress function and still expects true here, so GDBBuildOverviews has
  // to supply a function of its own before it calls the driver.
  gSeen.progressGiven = progress != nullptr;
  gSeen.progressData = data;
  return 1;
}
GDBOverview* FrameOverviews(FILE*, int* count) {
  *count = 2;
  // This is the array itself, not a copy. A deletion that clears valid through this pointer
  // therefore shows up in gSeen.overviews, which the test relies on.
  return gSeen.overviews;
}
int FrameSegCreate(FILE*, const char* name, const char* description, int type) {
  gSeen.name = name;
  gSeen.description = description;
  gSeen.dataType = type;
  return gSeen.segmentAnswer;
}
// Mode 1 stores the projection and any other mode loads it. The slot answers 0, so the 2 that the
// test expects from GDBProjectionIO is not simply this result passed on.
int FrameProjection(FILE*, int mode, ProjInfo_t* projection) {
  if (mode == 1)
    gSeen.projection = *projection;
  else
    *projection = gSeen.projection;
  return 0;
}
int FrameSync(FILE* fp) {
  // Counting comes before the error, so a run that fails is still counted even when IMPError does
  // not return here.
  ++gSeen.sync;
  if (gSeen.syncFails) IMPError(55, IMP_ERROR, "the sync fails\n");
  // The same handle is synced from inside its own sync. As syncAgain stays true, each nested run
  // would start another one if GDBSync did not notice the recursion.
  if (gSeen.syncAgain) GDBSync(fp);
  return 1;
}

// With a single channel, a request for channel 2 is out of range; the mapping test uses that for
// its error 21.
int MappedSize(FILE*, int* pixels, int* lines, int* channels) {
  *pixels = 4;
  *lines = 3;
  *channels = 1;
  return 1;
}
int MappedChanInfo(FILE*, int, char* name, int size, int64_t* offset, int64_t* pixelStep, int64_t* lineStep,
                   int* swapped) {
  // snprintf cuts the path to size bytes including the terminator, so a long temporary path cannot
  // run over the caller's buffer.
  std::snprintf(name, static_cast<size_t>(size), "%s", gSeen.chanFile.c_str());
  *offset = gSeen.offset;
  *pixelStep = gSeen.pixelStep;
  *lineStep = gSeen.lineStep;
  *swapped = 1;
  return 1;
}

// The slots left unassigned matter as much as the assigned ones: they decide which fallback or
// refusal a GDB call takes for that format. An entry is filled only when GDBRegister returns one.
void RegisterFrameFakes() {
  if (GDBInfo_s* r = GDBRegister(kFrame)) {
    std::strcpy(r->ShortName, "FRM");
    r->Description = "Frame Test Image";
    r->SizeInfo = FrameSize;
    r->ChanAdd = FrameChanAdd;
    r->ChanDelete = FrameChanDelete;
    r->Compress = FrameCompress;
    r->BuildOverviews = FrameBuild;
    r->GetOverviews = FrameOverviews;
    r->SegCreate = FrameSegCreate;
    r->ProjectionIO = FrameProjection;
    r->Sync = FrameSync;
    // Handles of this format come from fpAlloc with no file behind them, so closing just releases
    // the table entry.
    r->Close = [](FILE* fp) { return fpDealloc(fp); };
  }
  if (GDBInfo_s* r = GDBRegister(kBare)) {
    std::strcpy(r->ShortName, "BAR");
    r->Description = "Bare Test Format";
    r->Close = [](FILE* fp) { return fpDealloc(fp); };
  }
  if (GDBInfo_s* r = GDBRegister(kSizes)) {
    std::strcpy(r->ShortName, "SIZ");
    r->XSize = [](FILE*) { return 7; };
    r->YSize = [](FILE*) { return 5; };
    r->ChanNum = [](FILE*) { return 3; };
    r->Close = [](FILE* fp) { return fpDealloc(fp); };
  }
  if (GDBInfo_s* r = GDBRegister(kMapped)) {
    std::strcpy(r->ShortName, "MAP");
    r->SizeInfo = MappedSize;
    // Type 3 is the 16 bit unsigned type. Its samples take 2 bytes, and the range limits in the
    // mapping test are worked out from that size.
    r->ChanType = [](FILE*, int) { return 3; };
    r->GetChanInfo = MappedChanInfo;
  }
}

class ChanFrameTest : public chanfakes::ChanTest {
 protected:
  void SetUp() override {
    ChanTest::SetUp();
    RegisterFrameFakes();
    // gSeen and the message list both outlive the fixture object, so values from one test would
    // reach the next without these resets.
    gSeen = Seen{};
    messages().clear();
    // The handler captures nothing and can reach the list only because messages() is static.
    InstallIMPWarningHandler([](const char* text) { messages().push_back(text); });
  }
  void TearDown() override {
    PopIMPWarningHandler();
    // Several tests end with their hooks still installed and rely on this. A leftover
    // HasFileObject that answers 1 would steer later calls away from the fake drivers.
    GDBSetFrameHooks(nullptr);
    GDBSetFileServiceHooks(nullptr);
    ChanTest::TearDown();
  }
  // Makes a handle-table entry that carries a format number, not a stream that C library calls
  // could read. It gets FPF_WRITE unless writable is false, and is added to the inherited opened_
  // list.
  FILE* Handle(int format, bool writable = true) {
    FILE* fp = static_cast<FILE*>(fpAlloc("frame image", format, nullptr));
    if (writable) fpSETflag(fp, FPF_WRITE);
    opened_.push_back(fp);
    return fp;
  }
  static std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
  }
};

// ---- sizes and window transfers on any driver ----------------------------------------

TEST_F(ChanFrameTest, SizesComeFromWhicheverSizeSlotsTheDriverHas) {
  // One slot gives all three sizes for the first format and three single slots give them for the
  // second. The third has neither and falls back to 512 x 512 with 0 channels.
  struct Case {
    int format;
    int pixels, lines, channels;
  } cases[] = {{kFrame, 4, 3, 2}, {kSizes, 7, 5, 3}, {kBare, 512, 512, 0}};
  for (const Case& c : cases) {
    FILE* fp = Handle(c.format);
    // No case expects -1, so an output that GDBSizeInfo fails to write is noticed.
    int pixels = -1, lines = -1, channels = -1;
    EXPECT_EQ(GDBSizeInfo(fp, &pixels, &lines, &channels), 1);
    EXPECT_EQ(pixels, c.pixels) << c.format;
    EXPECT_EQ(lines, c.lines) << c.format;
    EXPECT_EQ(channels, c.channels) << c.format;
    EXPECT_EQ(GDBChanXSize(fp), c.pixels) << c.format;
    EXPECT_EQ(GDBChanYSize(fp), c.lines) << c.format;
    EXPECT_EQ(GDBChanNum(fp), c.channels) << c.format;
  }
  int unknown = 0;
  // The address of a local int serves as a handle that was never allocated. It may be looked up in
  // the handle table, but must not be used as a FILE.
  FILE* stranger = reinterpret_cast<FILE*>(&unknown);
  EXPECT_EQ(GDBChanXSize(stranger), -1);
  EXPECT_EQ(GDBChanNum(stranger), -1);
}

TEST_F(ChanFrameTest, RealTransfersThroughAByteOnlyDriverClampAndTruncate) {
  FILE* fp = Open(chanfakes::kBytes, 3, 1, 2);
  const int first = 1;
  // Storing these as bytes takes both rules: -3.7 is clamped to 0, 12.9 loses its fraction and
  // becomes 12, and 300 is clamped to 255.
  float written[3] = {-3.7f, 12.9f, 300.0f};
  GDBRealChanIOLow(fp, 1, 0, 0, 3, 1, written, 3, 1, 1, &first);
  EXPECT_EQ(chanfakes::Images()[fp].samples[0], (std::vector<double>{0, 12, 255}));

  // The second buffer channel is listed as 0: reading leaves it alone.
  const int list[2] = {1, 0};
  // Samples are interleaved by pixel, so the second list position owns elements 1, 3 and 5, and
  // the -1, -2 and -3 there must survive.
  float read[6] = {9, -1, 9, -2, 9, -3};
  GDBRealChanIOLow(fp, 0, 0, 0, 3, 1, read, 3, 1, 2, list);
  EXPECT_EQ(std::vector<float>(read, read + 6), (std::vector<float>{0, -1, 12, -2, 255, -3}));

  FILE* readOnly = Open(chanfakes::kBytes, 3, 1, 1, false);
  // The samples are checked along with the error number, because an error raised after the
  // transfer would leave the same 46 with changed data.
  GDBRealChanIOLow(readOnly, 1, 0, 0, 3, 1, written, 3, 1, 1, &first);
  EXPECT_EQ(imp_errno, 46);
  EXPECT_EQ(chanfakes::Images()[readOnly].samples[0], (std::vector<double>{0, 0, 0}));
  GDBRealChanIOLow(Open(chanfakes::kNone, 3, 1, 1), 0, 0, 0, 3, 1, read, 3, 1, 1, &first);
  EXPECT_EQ(imp_errno, 338);
}

// ---- sync -----------------------------------------------------------------------------

TEST_F(ChanFrameTest, SyncBacksOutOfRecursionAndRunsAgainAfterAnError) {
  // Three outer calls must give exactly three slot runs: the first backs out of its nested call,
  // the second ends in an error, and the third runs normally.
  FILE* fp = Handle(kFrame);
  std::string traces;
  {
    TraceCapture capture(1);
    gSeen.syncAgain = true;
    GDBSync(fp);
    EXPECT_EQ(gSeen.sync, 1);
    gSeen.syncAgain = false;
    gSeen.syncFails = true;
    // If the failing run left the handle marked as being synced, the third call would back out as
    // a recursion and the count would stop at 2.
    GDBSync(fp);
    EXPECT_EQ(imp_errno, 55);
    gSeen.syncFails = false;
    GDBSync(fp);
    // The text has to be taken while the capture object still exists, hence the string declared
    // outside the block.
    traces = capture.text();
  }
  EXPECT_EQ(gSeen.sync, 3);
  EXPECT_NE(traces.find("<GDBSync(frame image) called recursively ... backing out.>\n"), std::string::npos) << traces;
}

// ---- overviews --------------------------------------------------------------------------

TEST_F(ChanFrameTest, OverviewResamplingNamesAreNormalised) {
  FILE* fp = Handle(kFrame);
  // Case is ignored, but the name passed on depends on the method: "near" and "Nearest" both
  // arrive as NEAREST, while "mode" arrives as it was typed. "MOD" shows that this name cannot be
  // shortened. "off" succeeds without calling the driver at all.
  struct Case {
    const char* given;
    int answer;
    const char* passed;  // null: the driver is not called
  } cases[] = {{"near", 1, "NEAREST"},   {"Nearest", 1, "NEAREST"}, {"aVeRaGe", 1, "AVERAGE"},
               {"mode", 1, "mode"},      {"off", 1, nullptr},       {"OFF", 1, nullptr},
               {"BILINEAR", 0, nullptr}, {"MOD", 0, nullptr},       {"", 0, nullptr}};
  for (const Case& c : cases) {
    gSeen.build = 0;
    // The error number and the build count are reset per case, otherwise a result of the previous
    // case could satisfy the checks.
    IMPSetErrno(0);
    const int list[] = {2};
    EXPECT_EQ(GDBBuildOverviews(fp, 1, list, 3, 0, c.given, nullptr, nullptr), c.answer) << c.given;
    EXPECT_EQ(gSeen.build, c.passed ? 1 : 0) << c.given;
    // Without a driver call gSeen.resampling still holds the name from an earlier case, so it is
    // compared only when a call was expected.
    if (c.passed) {
      EXPECT_EQ(gSeen.resampling, c.passed);
    }
    if (c.answer == 0) {
      EXPECT_EQ(imp_errno, 11) << c.given;
      EXPECT_NE(ErrText().find("Must be NEAREST, AVERAGE or MODE."), std::string::npos) << ErrText();
    }
  }
}

TEST_F(ChanFrameTest, OverviewsOfAllChannelsAreAnnouncedPerChannel) {
  FILE* fp = Handle(kFrame);
  // The hook captures nothing, so the list has to be static; it is cleared because it survives a
  // repeated run of the test.
  static std::vector<int> announced;
  announced.clear();
  GDBFrameHooks hooks = {};
  hooks.OverviewChanged = [](FILE*, int channel) { announced.push_back(channel); };
  GDBSetFrameHooks(&hooks);
  int data = 0;
  // A count of -1 with a null list asks for all channels. FrameSize reports two, so the driver
  // gets {1, 2} in one call and the hook fires for 1 and then 2. The data pointer passes through
  // unchanged although no progress function came with it.
  EXPECT_EQ(GDBBuildOverviews(fp, -1, nullptr, 0, 4, "AVER", nullptr, &data), 1);
  EXPECT_EQ(gSeen.channels, (std::vector<int>{1, 2}));
  EXPECT_EQ(gSeen.level, 0);
  EXPECT_EQ(gSeen.secondLevel, 4);
  EXPECT_TRUE(gSeen.progressGiven);
  EXPECT_EQ(gSeen.progressData, &data);
  EXPECT_EQ(announced, (std::vector<int>{1, 2}));
}

TEST_F(ChanFrameTest, FormatsWithoutOverviewsWarnOnce) {
  FILE* fp = Handle(kBare);
  const int one = 1;
  EXPECT_EQ(GDBBuildOverviews(fp, 1, &one, 3, 0, "NEAREST", nullptr, nullptr), 0);
  EXPECT_EQ(GDBBuildOverviews(fp, 1, &one, 3, 0, "NEAREST", nullptr, nullptr), 0);
  // This must be an ASSERT, since the next check indexes the list. Both calls answer 0, but only
  // one of them may add a warning.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Unable to build overview for files in the `Bare Test Format' format,\nsuch as "
                               "`frame image'."),
            std::string::npos)
      << messages()[0];
}

TEST_F(ChanFrameTest, OverviewListsAreCopiedAndOutdatedByLevel) {
  FILE* fp = Handle(kFrame);
  int holder = 0;
  // The handle is just an address to compare, so no overview file has to exist.
  FILE* overviewFile = reinterpret_cast<FILE*>(&holder);
  gSeen.overviews[0] = {overviewFile, 1, 1, 1, 1, 3.0};
  gSeen.overviews[1] = {overviewFile, 2, 1, 1, 1, 9.0};

  int count = -1;
  GDBOverview* copy = GDBGetOverviews(fp, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(copy[1].level, 9.0);
  // GDBGetOverviews gives memory that the caller owns and releases with std::free below; writing
  // to it must not reach the driver's array.
  copy[1].level = 27.0;  // the caller's copy only
  EXPECT_EQ(gSeen.overviews[1].level, 9.0);

  // An entry is matched by file, base channel and level. The first case is 1e-9 too high and
  // misses, the last is 1e-10 too low and still counts as 9.0, so the comparison has a small
  // tolerance. The overview's own channel plays no part: the key holds 0 where the entry holds 2.
  // The matching case comes last because it clears valid, and the misses should be tried against a
  // valid entry.
  struct Case {
    int baseChannel;
    double level;
    int found;
  } cases[] = {{1, 9.0 + 1e-9, 0}, {2, 9.0, 0}, {1, 9.0 - 1e-10, 1}};
  for (const Case& c : cases) {
    GDBOverview wanted = {overviewFile, 0, c.baseChannel, 1, 1, c.level};
    EXPECT_EQ(GDBDeleteOverview(fp, &wanted), c.found) << c.level;
  }
  EXPECT_EQ(gSeen.overviews[0].valid, 1);
  EXPECT_EQ(gSeen.overviews[1].valid, 0);
  EXPECT_EQ(copy[1].valid, 1);
  std::free(copy);

  // count still holds 2 from the earlier call, so the 0 checked next must have been written by
  // this one.
  EXPECT_EQ(GDBGetOverviews(Handle(kBare), &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(ChanFrameTest, OverviewsOfDriversWithoutAListComeFromTheRawStore) {
  FILE* base = Handle(kBare);
  FILE* overview = Handle(kSizes);  // 7 x 5: a third of 21 x 15
  // The level is not given anywhere; it follows from the two sizes, 21 / 7 = 15 / 5 = 3.
  ASSERT_EQ(RawDefine(base, 21, 15, 1, 1, RAW_INTERLEAVE_BAND, 0), 0);
  RawSetChanOverview(base, 1, overview, 2, 1, 1);
  int count = 0;
  GDBOverview* copy = GDBGetOverviews(base, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(copy[0].file, overview);
  EXPECT_EQ(copy[0].channel, 2);
  EXPECT_EQ(copy[0].baseChannel, 1);
  EXPECT_EQ(copy[0].level, 3.0);
  // The copied entry serves as the search key, but the deletion has to show in the raw store, as
  // the next check confirms.
  EXPECT_EQ(GDBDeleteOverview(base, &copy[0]), 1);
  EXPECT_EQ(RawGetOverviews(base, &count)[0].valid, 0);
  std::free(copy);
  RawClose(base);
}

// ---- channels, segments, compaction ---------------------------------------------------------

TEST_F(ChanFrameTest, ChannelsAndSegmentsGoToTheDriverUntilAFileObjectTakesThem) {
  // The calls are tried in three states: with the driver alone, with hooks but no file object,
  // which is refused with error 11, and with both, where the hooks answer in place of the driver.
  FILE* fp = Handle(kFrame);
  EXPECT_EQ(GDBChanAdd(fp, 3, 2, nullptr), 5);
  EXPECT_EQ(gSeen.dataType, 3);
  EXPECT_EQ(gSeen.count, 2);
  const int gone[] = {2, 1};
  EXPECT_EQ(GDBChanDelete(fp, 2, gone, nullptr), 6);
  EXPECT_EQ(gSeen.channels, (std::vector<int>{2, 1}));
  EXPECT_EQ(GDBSegCreate(fp, "NEWSEG", "a bitmap", 101), 7);
  EXPECT_EQ(gSeen.name, "NEWSEG");
  EXPECT_EQ(gSeen.dataType, 101);
  // A segment number of 0 from the driver means failure, which GDBSegCreate turns into -1.
  gSeen.segmentAnswer = 0;
  EXPECT_EQ(GDBSegCreate(fp, "NEWSEG", "a bitmap", 101), -1);
  EXPECT_EQ(GDBCompress(fp), 1);

  // Once the rendering library takes them, a handle needs its file object.
  static int objectCalls = 0;
  objectCalls = 0;
  GDBFrameHooks hooks = {};
  hooks.ChanAdd = [](FILE*, int, int, GDBProgressFunc) { return ++objectCalls; };
  // Both hooks share one counter, so the expected 1 and 42 also prove that the two refused calls
  // did not get here; had they done so, the answers would be 3 and 44.
  hooks.SegCreate = [](FILE*, const char*, const char*, int) { return 40 + ++objectCalls; };
  GDBSetFrameHooks(&hooks);
  EXPECT_EQ(GDBChanAdd(fp, 1, 1, nullptr), 0);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_EQ(GDBSegCreate(fp, "S", "d", 140), -1);
  EXPECT_EQ(imp_errno, 11);
  GDBFileServiceHooks services = {};
  services.HasFileObject = [](FILE*) { return 1; };
  GDBSetFileServiceHooks(&services);
  EXPECT_EQ(GDBChanAdd(fp, 1, 1, nullptr), 1);
  EXPECT_EQ(GDBSegCreate(fp, "S", "d", 140), 42);
  // The count is still that of the very first call, so the driver was bypassed once the hooks were
  // set.
  EXPECT_EQ(gSeen.chanAdd, 1);
}

TEST_F(ChanFrameTest, FormatsWithoutTheSlotsRefuseByName) {
  FILE* fp = Handle(kBare);
  EXPECT_EQ(GDBChanAdd(fp, 1, 1, nullptr), 0);
  EXPECT_EQ(imp_errno, 338);
  EXPECT_NE(ErrText().find("Unable to add channels to files in the `Bare Test Format' format,\non file frame "
                           "image."),
            std::string::npos)
      << ErrText();
  const int one = 1;
  EXPECT_EQ(GDBChanDelete(fp, 1, &one, nullptr), 0);
  EXPECT_NE(ErrText().find("Unable to delete channels to files in the `Bare Test Format' format"), std::string::npos)
      << ErrText();
  EXPECT_EQ(GDBSegCreate(fp, "S", "d", 140), -1);
  EXPECT_EQ(imp_errno, 338);
  EXPECT_EQ(GDBCompress(fp), 0);
  ProjInfo_t projection{};
  EXPECT_EQ(GDBProjectionIO(fp, 0, &projection), 0);
  EXPECT_EQ(imp_errno, 338);

  int unknown = 0;
  FILE* stranger = reinterpret_cast<FILE*>(&unknown);
  // Items of a braced list are evaluated from left to right, so each imp_errno is read right after
  // the call beside it. Arguments of an ordinary function call would not guarantee that order.
  struct Case {
    const char* operation;
    int answer, error;
  } cases[] = {{"compress", GDBCompress(stranger), imp_errno},
               {"overviews", GDBBuildOverviews(stranger, 1, &one, 3, 0, "MODE", nullptr, nullptr), imp_errno},
               {"chanadd", GDBChanAdd(stranger, 1, 1, nullptr), imp_errno},
               {"segcreate", GDBSegCreate(stranger, "S", "d", 140), imp_errno}};
  // Refusals differ in value, for instance -1 from GDBSegCreate and 0 from GDBChanAdd, so the loop
  // only rules out success. The error numbers also differ by call, 12 for the first two and 11 for
  // the others.
  for (const Case& c : cases) EXPECT_NE(c.answer, 1) << c.operation;
  EXPECT_EQ(cases[0].error, 12);
  EXPECT_EQ(cases[1].error, 12);
  EXPECT_EQ(cases[2].error, 11);
  EXPECT_EQ(cases[3].error, 11);
}

// ---- projection ---------------------------------------------------------------------------

TEST_F(ChanFrameTest, ProjectionsRoundTripThroughTheDriverOrTheFileObject) {
  // The answer tells who handled the projection: 2 for the driver slot, 3 for the file object.
  FILE* fp = Handle(kFrame);
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 17 E000", 500000, 4000000, 30, -30);
  EXPECT_EQ(GDBProjectionIO(fp, 1, &utm), 2);
  ProjInfo_t back{};
  EXPECT_EQ(GDBProjectionIO(fp, 0, &back), 2);
  EXPECT_STREQ(back.geosys, utm.geosys);
  EXPECT_EQ(back.pixel_x, 30);
  EXPECT_EQ(back.pixel_y, -30);

  // This system differs from the UTM one that the driver still holds, so the last comparison shows
  // which source was used. It is static because the hook captures nothing.
  static ProjInfo_t held{};
  Geosys2ProjInfo(&held, "LONG/LAT E012", 0, 0, 1, 1);
  GDBFileServiceHooks services = {};
  services.HasFileObject = [](FILE*) { return 1; };
  services.GetGeoref = [](FILE*, ProjInfo_t* georef) {
    *georef = held;
    return 1;
  };
  GDBSetFileServiceHooks(&services);
  EXPECT_EQ(GDBProjectionIO(fp, 0, &back), 3);
  EXPECT_STREQ(back.geosys, held.geosys);
}

// ---- memory-mapped channels -------------------------------------------------------------------

TEST_F(ChanFrameTest, MappedChannelsAnswerOnlyInsideTheMapping) {
  TempDir dir;
  const std::string path = dir.file("mapped.raw");
  const int64_t size = 1 << 20;  // small files are not mapped
  WriteFile(path, std::string(static_cast<size_t>(size), '\0'));
  FILE* fp = DKOpen(path.c_str(), kMapped, "rm");
  ASSERT_NE(fp, nullptr);
  int64_t mappedLength = 0;
  // The start of the mapping is the reference for the checks below: a channel's address must be
  // this pointer plus its offset.
  auto* base = static_cast<uint8_t*>(DKMMapInfo(fp, &mappedLength));
  ASSERT_NE(base, nullptr);
  gSeen.chanFile = path;

  // 4 x 3 samples of 2 bytes: the last one ends at offset + 2 + 2 * 3 + lineStep * 2.
  struct Case {
    // With steps 2 and 8 the image spans 2 + 2 * 3 + 8 * 2 = 24 bytes, so offset size - 24 just
    // fits and size - 23 does not. With a line step of -8 the last line starts 16 bytes before the
    // offset: 10 gives -6, outside the file, while 40 gives 24, inside. The huge steps overflow 64
    // bits when multiplied by 3, so the range check cannot rely on plain products.
    const char* what;
    int64_t offset, pixelStep, lineStep;
    bool other;
    int answer;
  } cases[] = {
      {"inside", 100, 2, 8, false, 1},
      {"ends at the last byte", size - 24, 2, 8, false, 1},
      {"one byte past", size - 23, 2, 8, false, 0},
      {"negative offset", -2, 2, 8, false, 0},
      {"steps back before the start", 10, 2, -8, false, 0},
      {"steps back inside", 40, 2, -8, false, 1},
      {"huge steps", 0, INT64_MAX / 2, INT64_MAX / 2, false, 0},
      {"another file", 100, 2, 8, true, 0},
  };
  for (const Case& c : cases) {
    gSeen.offset = c.offset;
    gSeen.pixelStep = c.pixelStep;
    gSeen.lineStep = c.lineStep;
    // A channel kept in a different file must be refused even though its offset and steps would
    // fit the mapping.
    gSeen.chanFile = c.other ? dir.file("other.raw") : path;
    void* address = nullptr;
    int64_t pixelStride = 0, lineStride = 0;
    int swapped = 0;
    EXPECT_EQ(GDBMemChanInfo(fp, 1, &address, &pixelStride, &lineStride, &swapped), c.answer) << c.what;
    if (c.answer) {
      EXPECT_EQ(address, base + c.offset) << c.what;
      EXPECT_EQ(pixelStride, c.pixelStep);
      EXPECT_EQ(lineStride, c.lineStep);
      EXPECT_EQ(swapped, 1);
    }
  }
  void* address = nullptr;
  IMPSetErrno(0);
  // Channel 2 does not exist on this one-channel image, which is reported as an error, unlike the
  // range refusals above.
  EXPECT_EQ(GDBMemChanInfo(fp, 2, &address, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(imp_errno, 21);
  // The handle came from DKOpen and was not put in opened_, so the test closes it itself, before
  // the temporary directory goes out of scope.
  DKClose(fp);

  // A driver's own answer stands; a handle that is no disk file has no mapping.
  GDBInfo_s* frame = GDBGetFormatInfo(kFrame);
  EXPECT_EQ(GDBMemChanInfo(Handle(kFrame), 1, &address, nullptr, nullptr, nullptr), 0);
  // The slot's answer is passed on as it is, even with a null address and a value other than 0 or
  // 1.
  frame->MemChanInfo = [](FILE*, int, void** a, int64_t*, int64_t*, int*) {
    *a = nullptr;
    return 9;
  };
  EXPECT_EQ(GDBMemChanInfo(Handle(kFrame), 2, &address, nullptr, nullptr, nullptr), 9);
  // The format entry is shared by the handles of this driver and RegisterFrameFakes does not
  // assign this slot, so the test clears it itself.
  frame->MemChanInfo = nullptr;
}

}  // namespace

}  // namespace chanframe_test
