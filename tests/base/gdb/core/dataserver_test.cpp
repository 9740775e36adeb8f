// The data server's request handling, driven through an in-memory message
// layer that records every header and item the server sends.
#include "base/gdb/core/dataserver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../../low/netlink_pair.h"
#include "../vector/vectorfakes.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/srv/srvclient.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/xdr.h"
#include "base/render/objects/tyrnfile.h"
#include "testsupport.h"

namespace dataserver_test {

namespace {

// One entry of the message queues, either a header or a run of values. Type 1 is int, 2 float, 3
// double, 4 text and 5 byte; text sits in its own member, and the other types are kept as raw
// bytes in host order.
struct Item {
  int type;  // 0 for a header
  std::vector<uint8_t> bytes;
  std::string text;
  // Used by headers: the code names the request, and the kind is 1 for a request, 2 for a normal
  // answer and 3 for an error.
  int code = 0, kind = 0;

  // Copies the bytes out because the vector holds no int objects to point at. There is no bounds
  // check, so tests check Count first where the length is in doubt.
  int32_t Int(size_t k = 0) const {
    int32_t v;
    std::memcpy(&v, bytes.data() + 4 * k, 4);
    return v;
  }
  double Double(size_t k = 0) const {
    double v;
    std::memcpy(&v, bytes.data() + 8 * k, 8);
    return v;
  }
  size_t Count(size_t size) const { return bytes.size() / size; }
};

// The server consumes gIn from the front through Accept and Receive, and Reply and Send append to
// gOut. Both are global because the link functions get no context besides the stream.
std::deque<Item> gIn;
std::vector<Item> gOut;
int gClosed = 0;

// Builds a request by chained calls, as in Header(13).Ints({id, 1}). The entries go straight to
// the global queue, so a temporary Script is enough and call order is wire order.
struct Script {
  Script& Header(int code, int kind = 1) {
    Item i{0, {}, {}};
    i.code = code, i.kind = kind;
    gIn.push_back(i);
    return *this;
  }
  Script& Ints(std::vector<int32_t> v) {
    Item i{1, {}, {}};
    i.bytes.resize(v.size() * 4);
    std::memcpy(i.bytes.data(), v.data(), i.bytes.size());
    gIn.push_back(i);
    return *this;
  }
  Script& Doubles(std::vector<double> v) {
    Item i{3, {}, {}};
    i.bytes.resize(v.size() * 8);
    std::memcpy(i.bytes.data(), v.data(), i.bytes.size());
    gIn.push_back(i);
    return *this;
  }
  Script& Text(const std::string& t) {
    Item i{4, {}, {}};
    i.text = t;
    gIn.push_back(i);
    return *this;
  }
  Script& Bytes(std::vector<uint8_t> b) {
    Item i{5, {}, {}};
    i.bytes = std::move(b);
    gIn.push_back(i);
    return *this;
  }
};

// Answers 3 when the queue is empty or when its front is a value left over from an earlier
// request. That is how tests imitate a connection with nothing more to give, and the code is left
// unset then.
int Accept(FILE*, int* code) {
  if (gIn.empty() || gIn.front().type != 0) return 3;
  Item h = gIn.front();
  gIn.pop_front();
  *code = h.code;
  return h.kind;
}
void Reply(FILE*, int code, int kind) {
  Item h{0, {}, {}};
  h.code = code, h.kind = kind;
  gOut.push_back(h);
}
// Items are taken value by value, as a stream would deliver them.
int Receive(FILE*, int type, int count, void* buffer) {
  // For text, count is the size of the buffer. A string that does not fit with its terminator is
  // dropped and count comes back, while one that fits returns its length without the terminator.
  if (type == 4) {
    if (gIn.empty() || gIn.front().type != 4) return 0;
    std::string t = gIn.front().text;
    gIn.pop_front();
    if (static_cast<int>(t.size()) >= count) return count;
    std::memcpy(buffer, t.c_str(), t.size() + 1);
    return static_cast<int>(t.size());
  }
  const size_t size = type == 3 ? 8 : type == 5 ? 1 : 4;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int got = 0;
  // Stops early when the queue runs dry or another type comes next, so the server sees a short
  // count. One scripted run may serve several calls: ten ints can be taken as nine and then one.
  while (got < count && !gIn.empty() && gIn.front().type == type) {
    Item& i = gIn.front();
    std::memcpy(out + got * size, i.bytes.data(), size);
    i.bytes.erase(i.bytes.begin(), i.bytes.begin() + static_cast<long>(size));
    if (i.bytes.empty()) gIn.pop_front();
    ++got;
  }
  return got;
}
void Send(FILE*, int type, int count, const void* data) {
  Item i{type, {}, {}};
  if (type == 4) {
    // A string is taken up to its terminator, whatever count says.
    i.text = static_cast<const char*>(data);
  } else {
    const size_t size = type == 3 ? 8 : type == 5 ? 1 : 4;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    i.bytes.assign(p, p + size * static_cast<size_t>(count));
  }
  gOut.push_back(i);
}
void Flush(FILE*) {}
void Close(FILE*) { ++gClosed; }

// Runs the server on the in-memory link, on top of the fake vector driver. Each test scripts a
// request into gIn, lets Serve handle it and inspects the returned items.
class DataServerTest : public vecfakes::VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    IDBRegister();
    GDBServerLink link = {Accept, Reply, Receive, Send, Flush, Close};
    GDBServerSetLink(&link);
    // An argument of 0 lowers the stop flag and -1 queries it; a flag left raised by an earlier
    // test would spoil the checks here.
    GDBServerStop(0);
    gIn.clear();
    gOut.clear();
    gClosed = 0;
    // No bytes pass through this stream. It gives the server a distinct connection to which it can
    // tie the files it opens.
    conn_ = static_cast<FILE*>(fpAlloc("client-link", 0, nullptr));
  }
  void TearDown() override {
    // Closing the connection closes what it opened.
    GDBServerLink link = {Accept, Reply, Receive, Send, Flush, Close};
    // Installed again because the loopback tests remove it. With gIn empty, Accept answers 3 and
    // the server takes its path for a closed connection, which must happen before the stream is
    // freed. That path also raises the stop flag, hence the reset at the end.
    GDBServerSetLink(&link);
    gIn.clear();
    GDBServerRequest(conn_);
    fpDealloc(conn_);
    GDBServerSetLink(nullptr);
    GDBServerStop(0);
    VectorTest::TearDown();
  }
  // Serves the scripted requests; answers what was sent.
  std::vector<Item> Serve(int requests = 1) {
    // Earlier output is dropped, so the result holds just the answers to these requests.
    gOut.clear();
    for (int k = 0; k < requests; ++k) GDBServerRequest(conn_);
    return gOut;
  }
  // Opens a file through the server and gives its id, or -1 if the answer is not a header followed
  // by one value.
  int OpenId(const std::string& name) {
    Script().Header(1).Text(name).Text("r+");
    std::vector<Item> out = Serve();
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, 2);
    return out.size() == 2 ? out[1].Int() : -1;
  }
  // An error reply has three parts: a header of kind 3, two ints with the error number and the
  // severity, and the message text.
  void ExpectError(const std::vector<Item>& out, int code, int number, const std::string& text) {
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].code, code);
    EXPECT_EQ(out[0].kind, 3);
    EXPECT_EQ(out[1].Int(0), number);
    EXPECT_EQ(out[1].Int(1), IMP_ERROR);
    EXPECT_NE(out[2].text.find(text), std::string::npos) << out[2].text;
  }
  FILE* conn_ = nullptr;
};

TEST_F(DataServerTest, OpenAnswersAnIdAndAFailureGoesBackAsAnErrorReply) {
  TempDir dir;
  const std::string missing = dir.file("nothing.zyq");
  Script().Header(1).Text(missing).Text("r");
  ExpectError(Serve(), 1, 34, missing);
  EXPECT_FALSE(GDBServerStop(-1));
  // The next request is served.
  const int a = OpenId("VEC:one"), b = OpenId("VEC:two");
  EXPECT_GT(a, 0);
  // Ids count upwards, and the failed open before these two leaves the server able to hand them
  // out.
  EXPECT_EQ(b, a + 1);
}

TEST_F(DataServerTest, UnknownIdsAreError11WithTheirTrace) {
  // The ten ints of codes 3 to 5 are the file id, the direction, the window as offset and size,
  // the buffer width and height, the channel count and one channel number.
  struct Case {
    int code;
    std::vector<int32_t> body;
    const char* trace;
  } cases[] = {
      {3, {999, 0, 0, 0, 1, 1, 1, 1, 1, 1}, " <Failed promote in ByteChanIO> "},
      {4, {999, 0, 0, 0, 1, 1, 1, 1, 1, 1}, " <Failed promote in IntChanIO> "},
      {5, {999, 0, 0, 0, 1, 1, 1, 1, 1, 1}, " <Failed promote in RealChanIO> "},
      {12, {999}, " <Failed promote in Sync> "},
      {13, {999, 1}, " <Failed promote in GetLayer> "},
      {14, {999, 1}, " <Failed promote in GetShapeIds> "},
      {15, {999, 1, 0}, " <Failed promote in GetShape> "},
  };
  for (const Case& c : cases) {
    Script().Header(c.code).Ints(c.body);
    ExpectError(Serve(), c.code, 11, c.trace);
    // A body left half read would put a value at the front of the queue, and the next Accept would
    // take that for a broken link.
    EXPECT_TRUE(gIn.empty()) << c.code << ": the whole request was read";
  }
}

TEST_F(DataServerTest, ShapesGoOutVertexByVertexAndFieldByType) {
  // The fake driver gives these fields to the next file it opens, so they must be set before
  // OpenId.
  vecfakes::gNextFields = {{"Name", GDB_FIELD_STRING},
                           {"Count", GDB_FIELD_INTEGER},
                           {"Ratio", GDB_FIELD_FLOAT},
                           {"Length", GDB_FIELD_DOUBLE},
                           {"Parts", GDB_FIELD_COUNTED_INT}};
  const int id = OpenId("VEC:shapes");
  FILE* fp = nullptr;
  // The client side knows just an id, so the stream behind it is looked up in the fake driver's
  // own map.
  for (auto& entry : vecfakes::gData()) fp = entry.first;
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  GDBShape* shape = GDBShapeAlloc(layer);
  shape->nVertices = 2;
  shape->pasVertices = static_cast<GDBVertex*>(std::malloc(2 * sizeof(GDBVertex)));
  shape->pasVertices[0] = {1, 2, 3};
  shape->pasVertices[1] = {4, 5, 6};
  // The record comes with an allocated value in its string and list fields, which is released
  // before a new one takes its place.
  std::free(shape->pasRecord[0].s);
  shape->pasRecord[0].s = strdup("road");
  shape->pasRecord[1].i = -7;
  shape->pasRecord[2].f = 0.5f;
  shape->pasRecord[3].d = 12.25;
  std::free(shape->pasRecord[4].l);
  shape->pasRecord[4].l = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
  // A counted list stores its length first: 2, then the values 10 and 20.
  shape->pasRecord[4].l[0] = 2, shape->pasRecord[4].l[1] = 10, shape->pasRecord[4].l[2] = 20;
  vecfakes::SegmentOf(layer).shapes[8] = shape;

  Script().Header(15).Ints({id, 1, 8});
  std::vector<Item> out = Serve();
  // Nine items: the header, the vertex count, one run of six doubles, four plain fields, and two
  // for the counted list, whose length travels apart from its values.
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[0].kind, 2);
  EXPECT_EQ(out[0].code, 15);
  EXPECT_EQ(out[1].Int(), 2);
  ASSERT_EQ(out[2].type, 3);
  ASSERT_EQ(out[2].Count(8), 6u);
  // The coordinates run x, y, z per vertex, so index 4 is the second vertex's y.
  EXPECT_EQ(out[2].Double(4), 5);
  EXPECT_EQ(out[3].text, "road");
  EXPECT_EQ(out[4].type, 1);
  EXPECT_EQ(out[4].Int(), -7);
  EXPECT_EQ(out[5].type, 2);
  float f;
  std::memcpy(&f, out[5].bytes.data(), 4);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(out[6].Double(), 12.25);
  EXPECT_EQ(out[7].Int(), 2);
  EXPECT_EQ(out[8].Int(0), 10);
  EXPECT_EQ(out[8].Int(1), 20);

  // The layer, and its shape ids.
  Script().Header(13).Ints({id, 1});
  out = Serve();
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[3].Int(), 1);  // shapes
  EXPECT_EQ(out[4].Int(), 5);  // fields
  EXPECT_EQ(out[5].text, "Name");
  Script().Header(14).Ints({id, 1});
  out = Serve();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].Int(), 1);
  EXPECT_EQ(out[2].Int(), 8);
  // A missing segment is an error reply; the server goes on.
  Script().Header(13).Ints({id, 9});
  ExpectError(Serve(), 13, 23, "Segment 9 does not exist");
}

// A server runs with the rendering library's file objects, which keep the
// descriptions and georeferencing of the files it opens.
struct WithFileObjects {
  // Installs the hooks for the length of one test and clears them again, since they are global and
  // the other tests run without them.
  WithFileObjects() { TYRNInstallDataAccessHooks(); }
  ~WithFileObjects() {
    GDBSetFileObjectHooks(nullptr);
    GDBSetFileServiceHooks(nullptr);
    GDBSetFrameHooks(nullptr);
  }
};

TEST_F(DataServerTest, DescribeAnswersInItsOrderAndChannelsMoveBothWays) {
  WithFileObjects fileObjects;
  TempDir dir;
  const std::string path = dir.file("image.zyq");
  FILE* made = IDBCreate(path.c_str(), 4, 3, 2, 0, 0, 1, "BAND");
  ASSERT_NE(made, nullptr) << imp_errstring;
  const int lut = IDBSegCreate(made, "LUT", "stretch", 170, 0);
  IDBClose(made);
  const int id = OpenId(path);

  Script().Header(12).Ints({id});
  std::vector<Item> out = Serve();
  ASSERT_GE(out.size(), 12u) << (out.size() > 2 ? out[2].text : "");
  // The cursor k walks the reply in its fixed order. The final comparison with out.size() then
  // proves that nothing follows the 25 items accounted for here.
  size_t k = 0;
  EXPECT_EQ(out[k++].kind, 2);
  const int expectFirst[] = {4, 3, 3};  // pixels, lines, channels
  for (int v : expectFirst) EXPECT_EQ(out[k++].Int(), v);
  EXPECT_EQ(out[k++].Int(), 2);  // hint: by band
  ASSERT_EQ(out[k].Count(4), 3u);
  EXPECT_EQ(out[k].Int(0), 1);
  EXPECT_EQ(out[k].Int(2), 4);                              // types
  k += 5;                                                   // and the four layout arrays
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[k++].type, 4);  // file names
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[k++].type, 4);  // descriptions
  EXPECT_EQ(out[k++].type, 4);                              // georeferencing text
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out[k++].type, 3);
  EXPECT_EQ(out[k++].Int(), 1);  // one segment of the listed types
  EXPECT_EQ(out[k++].Int(), 170);
  EXPECT_EQ(out[k++].Int(), lut);
  EXPECT_EQ(out[k++].text, "stretch");
  EXPECT_EQ(k, out.size());

  // Write and read back a window of channels 1 and 3.
  std::vector<uint8_t> pixels(4 * 3 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
  // Direction 1 writes, so the pixels follow the channel list and the answer is a bare header.
  // With direction 0 no pixels are sent and the answer carries them instead.
  Script().Header(3).Ints({id, 1, 0, 0, 4, 3, 4, 3, 2, 1, 3}).Bytes(pixels);
  out = Serve();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, 2);
  Script().Header(3).Ints({id, 0, 0, 0, 4, 3, 4, 3, 2, 1, 3});
  out = Serve();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].bytes, pixels);
  // A window outside the image comes back as the layer's error.
  Script().Header(3).Ints({id, 0, 3, 0, 4, 3, 4, 3, 1, 1});
  out = Serve();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].kind, 3);
}

TEST_F(DataServerTest, RequestsTooLargeAreRefusedBeforeAnythingIsAllocated) {
  const int id = OpenId("VEC:big");
  // The first size matters for its arithmetic too: 65536 * 65536 is 2^32, which wraps to 0 in 32
  // bits, so the product has to be formed in a wider type. The others are a negative width and an
  // absurd channel count.
  struct Case {
    std::vector<int32_t> body;
    int error;
  } cases[] = {
      {{id, 0, 0, 0, 1, 1, 65536, 65536, 3}, 68},  // 12 GiB of pixels
      {{id, 0, 0, 0, 1, 1, -4, 4, 1}, 11},
      {{id, 0, 0, 0, 1, 1, 4, 4, 1 << 30}, 11},
  };
  for (const Case& c : cases) {
    Script().Header(4).Ints(c.body);
    std::vector<Item> out = Serve();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].Int(), c.error);
    // Anything a refusal left unread is dropped, so the next case starts at its header.
    gIn.clear();
  }
}

TEST_F(DataServerTest, StopRequestAndClosedConnectionRaiseTheStopFlag) {
  Script().Header(77).Ints({1, 2});
  EXPECT_TRUE(Serve().empty());  // unknown codes do nothing
  EXPECT_FALSE(GDBServerStop(-1));
  // Values of the unknown request may still be queued, and they would hide the next header from
  // Accept.
  gIn.clear();
  Script().Header(500);
  EXPECT_TRUE(Serve().empty());
  EXPECT_TRUE(GDBServerStop(-1));
  // The stop request raises the flag but leaves the connection open; the empty queue below raises
  // it again and also closes the connection. The flag is lowered in between so that the second
  // raise can be seen.
  EXPECT_EQ(gClosed, 0);
  GDBServerStop(0);
  Serve();  // nothing arrives
  EXPECT_TRUE(GDBServerStop(-1));
  EXPECT_EQ(gClosed, 1);
}

}  // namespace

namespace {

// The server over a real loopback connection, the client side spoken with
// the runtime's framing calls: each request is written whole, then served,
// then its answer read, so one thread does both ends.
TEST_F(DataServerTest, ServesAClientOverLoopback) {
  // Without a link table the server uses the real network calls, which this test needs at both
  // ends.
  GDBServerSetLink(nullptr);
  WithFileObjects fileObjects;
  TempDir dir;
  const std::string path = dir.file("remote.zyq");
  FILE* made = IDBCreate(path.c_str(), 10, 10, 3, 0, 0, 0, "PIXEL");
  ASSERT_NE(made, nullptr) << imp_errstring;
  IDBClose(made);
  NetPair pair;
  ASSERT_TRUE(pair.ok());

  RPCSend(pair.client, 1, 1);
  XDRSend(pair.client, XDR_STRING, 0, path.c_str());
  XDRSend(pair.client, XDR_STRING, 0, "r+");
  GDBServerRequest(pair.server);
  int code = 0, id = 0;
  ASSERT_EQ(RPCAccept(pair.client, &code), 2) << imp_errstring;
  EXPECT_EQ(code, 1);
  ASSERT_EQ(XDRAccept(pair.client, XDR_INT, 1, &id), 1);

  // A 10 x 10 x 3 byte window written and read back.
  std::vector<uint8_t> pixels(300), back(300, 0);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  const int32_t channels[3] = {1, 2, 3};
  // Writes first, then reads. Both answers begin with a header, which the loop takes; the 300
  // bytes of the read stay on the wire until after it.
  for (int mode : {1, 0}) {
    const int32_t request[9] = {id, mode, 0, 0, 10, 10, 10, 10, 3};
    RPCSend(pair.client, 3, 1);
    XDRSend(pair.client, XDR_INT, 9, request);
    XDRSend(pair.client, XDR_INT, 3, channels);
    if (mode == 1) XDRSend(pair.client, XDR_BYTE, 300, pixels.data());
    GDBServerRequest(pair.server);
    ASSERT_EQ(RPCAccept(pair.client, &code), 2) << imp_errstring;
  }
  ASSERT_EQ(XDRAccept(pair.client, XDR_BYTE, 300, back.data()), 300);
  EXPECT_EQ(back, pixels);

  // An error comes back as the server's error, and the link goes on.
  const int32_t unknown[2] = {id + 100, 1};
  RPCSend(pair.client, 13, 1);
  XDRSend(pair.client, XDR_INT, 2, unknown);
  GDBServerRequest(pair.server);
  // RPCAccept also takes in the number and text that follow an error header, so the next answer
  // can be read from its own header.
  EXPECT_EQ(RPCAccept(pair.client, &code), 3);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(std::string(imp_errstring).find("Failed promote in GetLayer"), std::string::npos);

  RPCSend(pair.client, 2, 1);
  XDRSend(pair.client, XDR_INT, 1, &id);
  GDBServerRequest(pair.server);
  EXPECT_EQ(RPCAccept(pair.client, &code), 2);

  // The client goes away: the server closes its end and stops.
  NETClose(pair.client);
  pair.client = nullptr;
  GDBServerRequest(pair.server);
  pair.server = nullptr;  // closed by the server
  EXPECT_TRUE(GDBServerStop(-1));
}

}  // namespace

namespace {

// The data-server client driver against this server, the server in a
// child process (socket links serve one thread): the client's open,
// information and window requests are answered from a native file.
TEST_F(DataServerTest, TheClientDriverReadsThroughTheServer) {
  GDBServerSetLink(nullptr);
  WithFileObjects fileObjects;
  TempDir dir;
  const std::string path = dir.file("served.zyq");
  std::vector<uint8_t> pixels(10 * 10 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 5 + 1);
  const int channels[3] = {1, 2, 3};
  FILE* made = IDBCreate(path.c_str(), 10, 10, 3, 0, 0, 0, "PIXEL");
  ASSERT_NE(made, nullptr) << imp_errstring;
  IDBByteChanIO(made, 1, 0, 0, 10, 10, pixels.data(), 10, 10, 3, channels);
  IDBClose(made);

  int port = 0, pid = 0;
  // The listener is opened before the fork, so the child inherits it and the parent already knows
  // the port. A client that connects before the child starts waiting is held in the listen queue.
  FILE* listener = NETAdvertiseLocal("server", &port, &pid);
  ASSERT_NE(listener, nullptr);
  const pid_t child = fork();
  if (child == 0) {
    FILE* connection = NETSelect(listener, 10000);
    while (connection && !GDBServerStop(-1)) GDBServerRequest(connection);
    // Leaves without running the test framework's exit handlers or flushing output buffers copied
    // from the parent, which would print text twice.
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // Closes the parent's copy alone; the child's descriptor stays open.
  NETClose(listener);

  SRVRegister();
  // The name holds the driver, the host, the port, a number and the quoted path of the file as the
  // server sees it.
  FILE* fp = GDBOpen(("SRV 127.0.0.1 " + std::to_string(port) + " 1 \"" + path + "\"").c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  int width = 0, height = 0, count = 0;
  GDBSizeInfo(fp, &width, &height, &count);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 10);
  EXPECT_EQ(count, 3);
  std::vector<uint8_t> back(pixels.size(), 0);
  GDBByteChanIO(fp, 0, 0, 0, 10, 10, back.data(), 10, 10, 3, channels);
  EXPECT_EQ(back, pixels);
  // A window outside the image fails on the server and the client's call
  // ends quietly; the server goes on serving.
  GDBByteChanIO(fp, 0, 5, 5, 10, 10, back.data(), 10, 10, 3, channels);
  // Zeroed so that a match proves the pixels came from this read and are not left from the first
  // one.
  std::fill(back.begin(), back.end(), 0);
  GDBByteChanIO(fp, 0, 0, 0, 10, 10, back.data(), 10, 10, 3, channels);
  EXPECT_EQ(back, pixels);
  GDBClose(fp);

  // The client keeps its link open: the child is ended here.
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}

}  // namespace

}  // namespace dataserver_test
