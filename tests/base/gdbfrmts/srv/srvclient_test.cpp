/*
 * Checks the SRV driver from the client's side, calling it through its format table while a
 * scripted peer on another thread plays the server. A script answers requests strictly in the
 * order it expects them, so the driver calls in a test must match its script. What the peer
 * receives goes into a shared Seen, whose request list shows which calls went over the link and
 * which the client answered itself. The last two tests start from a plain file name instead, where
 * the client has to launch a server program, and run in a process of their own.
 */
#include "base/gdbfrmts/srv/srvclient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/netlink.h"
#include "base/low/utilities.h"
#include "scripted_server.h"
#include "testsupport.h"

namespace srvclient_test {

namespace {

// Registers before looking up format 149, so each test works alone and in whatever order the tests
// run.
GDBInfo_s* Driver() {
  SRVRegister();
  return GDBGetFormatInfo(149);
}

// What the server saw, for the test thread to check after the script.
struct Seen {
  // Held only while Request() appends. The vectors are compared after server.Join(), when the
  // script's thread has ended and can no longer change them.
  std::mutex lock;
  std::vector<int> requests;
  std::vector<std::string> texts;
  std::vector<int32_t> ints;
  void Request(int code) {
    std::lock_guard<std::mutex> hold(lock);
    requests.push_back(code);
  }
};

// The open and information exchange of a 10 x 10 data set of three byte
// channels with segments (116, 2), (101, 3) and (116, 7).
void ServeOpen(ServerPeer& p, Seen& seen) {
  // The open request carries two texts, the data set's name and the access mode, which arrive as
  // "remote.pix" and "r+" in the raster test.
  seen.Request(p.Request());
  seen.texts.push_back(p.Text());
  seen.texts.push_back(p.Text());
  p.Reply();
  // The remote id. The client must send it back at the head of later requests, which is why the
  // recorded window and shape requests start with 7.
  p.PutInt(7);
  seen.Request(p.Request());
  seen.ints.push_back(p.Int());  // the remote id
  p.Reply();
  p.PutInts({10, 10, 3, 0});
  // Values are grouped by property, not by channel: three types, three offsets, three pixel
  // strides, three line strides, then three zeros. Channel 2 thus has type 1, offset 1 and strides
  // 3 and 30, as for 10 pixels of three interleaved bytes.
  p.PutInts({1, 1, 1, 0, 1, 2, 3, 3, 3, 30, 30, 30, 0, 0, 0});
  for (const char* f : {"/no/such/a.raw", "/no/such/b.raw", "/no/such/c.raw"}) p.PutText(f);
  for (const char* d : {"red", "green", "blue"}) p.PutText(d);
  p.PutText("PIXEL");
  // In the order GeorefIO hands them out: left edge, pixel width, top edge, pixel height.
  for (double v : {100.0, 2.0, 500.0, -2.0}) p.PutDouble(v);
  // The count comes first, then the three types, then the three numbers, so the second segment is
  // type 101 with number 3.
  p.PutInts({3, 116, 101, 116, 2, 3, 7});
  for (const char* s : {"roads", "mask", "rivers"}) p.PutText(s);
}

// The client takes host and port from this text and passes on just the last word, the data set's
// name, to the server.
std::string SrvPath(int port) { return "SRV 127.0.0.1 " + std::to_string(port) + " 1 remote.pix"; }

// Opens, asks for sizes, segments, descriptions, georeferencing and channel layout, reads one
// window and closes. The script has answers for four requests only, so the questions between open
// and read must be met from what the open brought.
TEST(SrvClient, RasterRequestsAndLocalAnswers) {
  Seen seen;
  std::vector<int32_t> window;
  ScriptedServer server([&](ServerPeer& p) {
    ServeOpen(p, seen);
    seen.Request(p.Request());
    window = p.Ints(12);  // id, eight integers, three channels
    p.Reply();
    std::vector<uint8_t> pixels(300);
    // The bytes wrap at 256: the last one is 299 * 7 = 2093, stored as 45, so a short or shifted
    // transfer shows at the end of the buffer.
    for (int i = 0; i < 300; i++) pixels[i] = static_cast<uint8_t>(i * 7);
    p.Write(pixels.data(), pixels.size());
    seen.Request(p.Request());
    p.Int();
    p.Reply();
  });
  GDBInfo_s* driver = Driver();
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver->ShortName, "SRV");
  std::string path = SrvPath(server.port());
  FILE* fp = driver->Open(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_EQ(fp2type(fp), 149);
  EXPECT_TRUE(fpTestFlag(fp, FPF_WRITE));

  int pixels = 0, lines = 0, channels = 0;
  driver->SizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 10);
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(driver->ChanType(fp, 2), 1);

  struct SegCase {
    int type, previous, expected;
  } segs[] = {{116, 0, 2}, {116, 2, 7}, {116, 7, -1}, {101, 0, 3}, {170, 0, -1}};
  // A previous number of 0 starts the search and -1 ends it. Type 116 gives 2, then 7, then -1,
  // stepping over the mask segment 3 that lies between them.
  for (const SegCase& c : segs) EXPECT_EQ(driver->SegNext(fp, c.type, c.previous), c.expected) << c.previous;

  char desc[64];
  EXPECT_EQ(driver->ChanDescIO(fp, 0, 2, desc), 1);
  EXPECT_STREQ(desc, "green");
  // Channel 4 is one past the last, so the call gives 0 and records error 11.
  EXPECT_EQ(driver->ChanDescIO(fp, 0, 4, desc), 0);
  EXPECT_EQ(imp_errno, 11);

  char units[17] = "";
  double ulx = 0, pw = 0, uly = 0, ph = 0;
  driver->GeorefIO(fp, 0, units, &ulx, &pw, &uly, &ph);
  // Only the word itself is compared, so blanks that pad the units do not matter.
  EXPECT_EQ(std::string(units).substr(0, 5), "PIXEL");
  EXPECT_EQ(ulx, 100.0);
  EXPECT_EQ(ph, -2.0);

  char name[64];
  int64_t offset = 0, pixelStride = 0, lineStride = 0;
  int swapped = 0;
  // The channel's file is not on this machine.
  EXPECT_EQ(driver->GetChanInfo(fp, 2, name, sizeof name, &offset, &pixelStride, &lineStride, &swapped), 0);
  EXPECT_STREQ(name, "/no/such/b.raw");
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(pixelStride, 3);
  EXPECT_EQ(lineStride, 30);

  std::vector<uint8_t> buffer(300);
  const int list[3] = {1, 2, 3};
  EXPECT_EQ(driver->ByteChanIO(fp, 0, 0, 0, 10, 10, buffer.data(), 10, 10, 3, list), 0);
  EXPECT_EQ(buffer[299], static_cast<uint8_t>(299 * 7));
  EXPECT_EQ(driver->Close(fp), 0);
  EXPECT_EQ(fpValidate(fp), 0);
  // The peer's thread waits for the client to hang up, so joining before Close() would block for
  // good.
  server.Join();

  // Open, information, window, close: none of the questions in between reached the server.
  EXPECT_EQ(seen.requests, (std::vector<int>{1, 12, 3, 2}));
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"remote.pix", "r+"}));
  // The remote id is followed by the arguments of ByteChanIO in their order without the buffer: 0,
  // 0, 0, 10, 10, then 10, 10, the channel count 3 and the list.
  EXPECT_EQ(window, (std::vector<int32_t>{7, 0, 0, 0, 10, 10, 10, 10, 3, 1, 2, 3}));
}

TEST(SrvClient, LayersShapeIdsAndShapes) {
  Seen seen;
  std::vector<int32_t> shapeRequest;
  ScriptedServer server([&](ServerPeer& p) {
    ServeOpen(p, seen);
    // Unlike the fixed scripts, this loop answers by request code, so it does not depend on how
    // often the client asks for shape ids. It ends at the close request or when the link breaks.
    for (;;) {
      int code = p.Request();
      seen.Request(code);
      if (code < 0) return;
      // A shape request has three integers (remote id, segment, shape id), a close has one and the
      // others two. A wrong count would leave bytes behind that are then read as the next header.
      std::vector<int32_t> args = p.Ints(code == 15 ? 3 : code == 2 ? 1 : 2);
      p.Reply();
      if (code == 13) {
        p.PutText("roads");
        p.PutText("Road lines");
        p.PutInts({3, 5});
        const char* names[5] = {"F", "D", "S", "I", "L"};
        for (int t = 1; t <= 5; t++) {
          p.PutText(names[t - 1]);
          p.PutText("%8d");
          p.PutInt(t);
        }
      } else if (code == 14) {
        p.PutInts({3, 5, 9, 12});
      } else if (code == 15) {
        shapeRequest = args;
        p.PutInt(2);
        // Two vertices of three coordinates each, so the second is (4, 5, 6).
        for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) p.PutDouble(v);
        // The record follows in field order without type marks: float, double, text, integer,
        // list. The client can split it only by the field types it got with the layer.
        p.PutFloat(1.5f);
        p.PutDouble(2.25);
        p.PutText("main");
        p.PutInt(42);
        // The list's length comes before its items, and the client keeps it in l[0]; l[3] is
        // therefore the third item.
        p.PutInts({3, 1, 2, 3});
      } else if (code == 2) {
        return;
      }
    }
  });
  GDBInfo_s* driver = Driver();
  FILE* fp = driver->Open(SrvPath(server.port()).c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = driver->GetLayer(fp, 2);
  ASSERT_NE(layer, nullptr);
  // A second call gives the same layer object, and code 13 appears just once among the requests.
  EXPECT_EQ(driver->GetLayer(fp, 2), layer);
  EXPECT_STREQ(layer->pszName, "roads");
  EXPECT_STREQ(layer->pszDescription, "Road lines");
  EXPECT_EQ(layer->nShapes, 3);
  ASSERT_EQ(layer->nFields, 5);
  EXPECT_EQ(layer->pasFieldDefn[4].nType, 5);

  struct WalkCase {
    int previous, expected;
  } walk[] = {{-1, 5}, {5, 9}, {9, 12}, {12, -1}, {9, 12}, {4, -1}, {-1, 5}};
  // The walk starts at -1, ends with -1, can resume from an earlier id, and answers -1 for 4,
  // which is not an id of this layer.
  for (const WalkCase& c : walk) EXPECT_EQ(driver->GetNextShapeId(layer, c.previous), c.expected) << c.previous;

  GDBShape* shape = driver->GetShape(layer, 9);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nVertices, 2);
  EXPECT_EQ(shape->pasVertices[1].x, 4.0);
  EXPECT_EQ(shape->pasVertices[1].z, 6.0);
  EXPECT_EQ(shape->pasRecord[0].f, 1.5f);
  EXPECT_EQ(shape->pasRecord[1].d, 2.25);
  EXPECT_STREQ(shape->pasRecord[2].s, "main");
  EXPECT_EQ(shape->pasRecord[3].i, 42);
  EXPECT_EQ(shape->pasRecord[4].l[0], 3);
  EXPECT_EQ(shape->pasRecord[4].l[3], 3);
  GDBShapeFree(layer, shape);
  EXPECT_EQ(driver->Close(fp), 0);
  server.Join();
  // Seven walk steps cost two id requests (code 14), as many as there are steps that start at -1.
  EXPECT_EQ(seen.requests, (std::vector<int>{1, 12, 13, 14, 14, 15, 2}));
  EXPECT_EQ(shapeRequest, (std::vector<int32_t>{7, 2, 9}));
}

// Counts a server announces are believed only as far as it sends data; a
// server error ends the request quietly with the server's error recorded.
TEST(SrvClient, ServerFailuresEndRequestsQuietly) {
  Seen seen;
  ScriptedServer server([&](ServerPeer& p) {
    ServeOpen(p, seen);
    // This window request is read without being recorded, so the list checked at the end goes from
    // 12 straight to 13.
    p.Request();
    p.Ints(12);
    // A status other than 0 announces an error: its number 77, another integer and the message
    // follow in place of pixels.
    p.Reply(0, 3);
    p.PutInts({77, 1});
    p.PutText("no such window");
    seen.Request(p.Request());
    p.Ints(2);
    p.Reply();
    p.PutText("roads");
    p.PutText("");
    p.PutInts({0, 0});
    seen.Request(p.Request());
    p.Ints(2);
    p.Reply();
    // The ids would take about 8 GB, so room must not be claimed on the strength of the count. The
    // script ends here and the client meets the end of the stream, error 362.
    p.PutInt(0x7fffffff);  // ids announced, never sent
  });
  GDBInfo_s* driver = Driver();
  FILE* fp = driver->Open(SrvPath(server.port()).c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> buffer(300);
  const int list[3] = {1, 2, 3};
  EXPECT_EQ(driver->ByteChanIO(fp, 0, 0, 0, 10, 10, buffer.data(), 10, 10, 3, list), -1);
  EXPECT_EQ(imp_errno, 77);
  EXPECT_STREQ(imp_errstring, "no such window");

  // The stray layer names the right file but did not come from GetLayer. It is refused before
  // anything is sent, or a second 14 would upset the script.
  GDBLayer_t stray{};
  stray.fp = fp;
  EXPECT_EQ(driver->GetNextShapeId(&stray, -1), -1);  // not a layer of this data set
  EXPECT_EQ(imp_errno, 11);
  GDBLayer_t* layer = driver->GetLayer(fp, 2);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(driver->GetNextShapeId(layer, -1), -1);
  EXPECT_EQ(imp_errno, 362);

  int bogus = 0;
  FILE* stranger = reinterpret_cast<FILE*>(&bogus);
  EXPECT_EQ(driver->SegNext(stranger, 116, 0), -1);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("SRVSegNext()"), std::string::npos);
  // Closing reports the failure but still gives the file up, as fpValidate shows.
  EXPECT_EQ(driver->Close(fp), -1);  // the server is gone by now
  EXPECT_EQ(fpValidate(fp), 0);
  server.Join();
  EXPECT_EQ(seen.requests, (std::vector<int>{1, 12, 13, 14}));
}

TEST(SrvClient, BadInformationFailsTheOpenAndLeavesNothing) {
  // Declared before the server, so it outlives the thread that writes to it; the server's
  // destructor joins that thread.
  Seen seen;
  ScriptedServer server([&](ServerPeer& p) {
    seen.Request(p.Request());
    p.Text();
    p.Text();
    p.Reply();
    p.PutInt(7);
    p.Request();
    p.Int();
    p.Reply();
    // A channel count of -3 must stop the client before it reads or reserves anything per channel.
    p.PutInts({10, 10, -3, 0});
  });
  GDBInfo_s* driver = Driver();
  std::string path = SrvPath(server.port());
  EXPECT_EQ(driver->Open(path.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 362);
  // The list ends with a null entry and belongs to the caller. The failed open must not have left
  // an entry under its path.
  void** files = fpFileList();
  for (void** f = files; *f; f++) EXPECT_NE(fp2name(*f), path);
  std::free(files);
}

TEST(SrvClient, UnreachableServerIsErrorNamingIt) {
  int port = 0, pid = 0;
  // Advertising and closing at once yields a port number on which nobody listens any more.
  FILE* gone = NETAdvertise("gone", &port, &pid);
  NETClose(gone);
  std::string path = "SRV 127.0.0.1 " + std::to_string(port) + " 1 name";
  EXPECT_EQ(Driver()->Open(path.c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 361);
  EXPECT_NE(
      std::string(imp_errstring).find("Unable to reach requested server:127.0.0.1 " + std::to_string(port) + " 1."),
      std::string::npos)
      << imp_errstring;
}

int gSleptMicros = 0;
// Stands in for the real sleep and only adds up the waits, so the three seconds are checked
// without being spent.
void CountSleep(int microseconds) { gSleptMicros += microseconds; }

// An installation of its own, whose exe folder holds what the test puts.
class LocalServerTest : public ::testing::Test {
 protected:
  // Changes the home folder for the whole process, so the tests call it inside IN_FRESH_PROCESS.
  void Install() {
    mkdir(home_.file("exe").c_str(), 0755);
    IMPSetZYQHome(home_.path().c_str());
  }
  TempDir home_;
};

TEST_F(LocalServerTest, MissingServerProgramGivesUpAfterThreeSeconds) {
  IN_FRESH_PROCESS([&] {
    Install();
    InstallUSleepHook(CountSleep);
    TraceCapture trace(1);
    GDBInfo_s* driver = Driver();
    EXPECT_EQ(driver->Test(nullptr), 1);
    EXPECT_EQ(driver->Open("some/data/set.pix", "r"), nullptr);
    EXPECT_EQ(imp_errno, 361);
    EXPECT_NE(std::string(imp_errstring).find("Unable to start GDBServer."), std::string::npos);
    EXPECT_EQ(gSleptMicros, 3000000);
    EXPECT_NE(trace.text().find("Wait for GDBServer"), std::string::npos);
    EXPECT_NE(trace.text().find("Server unreachable"), std::string::npos);
    // Test() falls from 1 to 0 once the start has failed, and the next open then fails without
    // waiting again.
    EXPECT_EQ(driver->Test(nullptr), 0);
    gSleptMicros = 0;
    EXPECT_EQ(driver->Open("other.pix", "r"), nullptr);  // no second start
    EXPECT_EQ(gSleptMicros, 0);
  });
}

TEST_F(LocalServerTest, FirstLocalOpenStartsTheServerProgram) {
  IN_FRESH_PROCESS([&] {
    Install();
    std::string program = ZYQ_TEST_GDBSERVER;
    // The program is linked under both names, so it is found whichever one the client looks for.
    for (const char* name : {"exe/GDBSERVER.EXE", "exe/GDBSERVER"})
      ASSERT_EQ(symlink(program.c_str(), home_.file(name).c_str()), 0);
    GDBInfo_s* driver = Driver();
    FILE* fp = driver->Open("local.pix", "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    int pixels = 0, lines = 0, channels = 0;
    driver->SizeInfo(fp, &pixels, &lines, &channels);
    // The 4 x 2 size and the description come from the started program, which proves that the link
    // to it works.
    EXPECT_EQ(pixels, 4);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(channels, 1);
    char desc[64];
    driver->ChanDescIO(fp, 0, 1, desc);
    EXPECT_STREQ(desc, "served locally");
    EXPECT_EQ(driver->Close(fp), 0);
  });
}

}  // namespace

}  // namespace srvclient_test
