#include "base/low/netlink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "netlink_pair.h"
#include "testsupport.h"

namespace netlink_test {

namespace {

TEST(NetLink, BytesMoveBothWaysAndSelectFindsTheLinkWithData) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  EXPECT_EQ(pair.pid, IMPGetPID());
  EXPECT_EQ(fp2type(pair.client), 5);
  EXPECT_EQ(std::string(fp2name(pair.server)).rfind("ZYQNET_Client_", 0), 0u);
  EXPECT_EQ(NETFlags(pair.listener), NET_LISTENER);
  EXPECT_EQ(NETFlags(pair.server), NET_ACCEPTED);
  EXPECT_EQ(NETFlags(pair.client), 0);

  EXPECT_EQ(NETSelect(pair.listener, 0), nullptr);  // nothing waits
  EXPECT_EQ(NETPendingRead(pair.server, 0), 0);
  ASSERT_EQ(NETSend(pair.client, "hello", 5), 1);
  EXPECT_EQ(NETPendingRead(pair.server, 2000), 1);
  EXPECT_EQ(NETSelect(pair.listener, 2000), pair.server);
  char in[6] = {};
  ASSERT_EQ(NETAccept(pair.server, in, 5), 1);
  EXPECT_STREQ(in, "hello");
  ASSERT_EQ(NETSend(pair.server, "back", 4), 1);
  ASSERT_EQ(NETAccept(pair.client, in, 4), 1);
  EXPECT_EQ(std::string(in, 4), "back");
  NETFlush(pair.client);
}

int gWakes = 0;
void CountWake(void*) { ++gWakes; }

TEST(NetLink, AConnectionAfterOneThatWokeTheLoopWasTakenWakesItAgain) {
  int port = 0, pid = 0;
  FILE* listener = NETAdvertise("wake", &port, &pid);
  ASSERT_NE(listener, nullptr);
  gWakes = 0;
  NETWakeOnInput(listener, CountWake, nullptr);
  FILE* first = NETOpen("", port, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(IMPSleepUntilInput(5000000, -1), 1);
  EXPECT_EQ(gWakes, 1);
  // Taken without another wait in between, as a poll does; the next
  // connection comes before the loop sleeps again.
  FILE* accepted = NETSelect(listener, 0);
  ASSERT_NE(accepted, nullptr);
  FILE* second = NETOpen("", port, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(IMPSleepUntilInput(5000000, -1), 1);
  EXPECT_EQ(gWakes, 2);
  // Bytes of an accepted connection wake it too; left unread they wake it
  // once.
  ASSERT_EQ(NETSend(first, "x", 1), 1);
  EXPECT_EQ(IMPSleepUntilInput(5000000, -1), 1);
  EXPECT_EQ(gWakes, 3);
  EXPECT_EQ(IMPSleepUntilInput(1000, -1), 0);
  EXPECT_EQ(gWakes, 3);
  char byte = 0;
  EXPECT_EQ(NETReceiveNow(accepted, &byte, 1), 1);
  ASSERT_EQ(NETSend(first, "y", 1), 1);
  EXPECT_EQ(IMPSleepUntilInput(5000000, -1), 1);
  EXPECT_EQ(gWakes, 4);
  NETWakeOnInput(listener, nullptr, nullptr);
  for (FILE* link : {second, first, accepted, listener}) NETClose(link);
}

TEST(NetLink, AListenerBindsTheAddressItIsGiven) {
  struct Case {
    const char* address;
    const char* bound;  // null: refused
  } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"},        {"", "0.0.0.0"},
               {nullptr, "0.0.0.0"},       {"no.such.host.invalid", nullptr}, {"203.0.113.7", nullptr}};
  for (const Case& c : cases) {
    int port = 0, pid = 0;
    FILE* listener = NETAdvertiseOn("Port", c.address, &port, &pid);
    const char* what = c.address ? c.address : "null";
    if (!c.bound) {
      EXPECT_EQ(listener, nullptr) << what;
      continue;
    }
    ASSERT_NE(listener, nullptr) << what;
    char address[64] = {};
    EXPECT_EQ(NETLocalAddress(listener, address, sizeof address), 1);
    EXPECT_STREQ(address, c.bound) << what;
    FILE* client = NETOpen("127.0.0.1", port, 0);
    EXPECT_NE(client, nullptr) << what;
    if (client) NETClose(client);
    NETClose(listener);
  }
}

// A deadline covers the whole transfer, not each wait: a peer that sends
// part of what is awaited and then stalls is cut at the bound.
TEST(NetLink, ADeadlineMarksAStalledTransferDead) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  ASSERT_EQ(NETSend(pair.client, "abc", 3), 1);
  NETSetDeadline(pair.server, 200);
  char in[8] = {};
  EXPECT_EQ(NETAccept(pair.server, in, 8), 0);
  EXPECT_TRUE(NETFlags(pair.server) & NET_DEAD);

  // Lifted, the bound no longer applies.
  NETSetDeadline(pair.client, 100);
  NETSetDeadline(pair.client, 0);
  ASSERT_EQ(NETSend(pair.server, "x", 1), 0);  // dead links move nothing
  ASSERT_EQ(NETSend(pair.client, "late", 4), 1);
}

// The host runs to the first blank outside double quotes; the port text
// after it replaces the port argument and is cut to 8 characters.
TEST(NetLink, AddressTextsNameHostAndPort) {
  int port = 0, pid = 0;
  FILE* listener = NETAdvertise("address", &port, &pid);
  ASSERT_NE(listener, nullptr);
  char padded[16];
  std::snprintf(padded, sizeof padded, "%08d9", port);  // nine digits
  struct Case {
    std::string address;
    int portArgument;
  } cases[] = {
      {"", port},
      {"\"localhost\" " + std::to_string(port), 1},
      {"localhost " + std::string(padded), 1},
      {"127.0.0.1   " + std::to_string(port) + " ignored", 1},
  };
  for (const Case& c : cases) {
    FILE* link = NETOpen(c.address.c_str(), c.portArgument, 0);
    ASSERT_NE(link, nullptr) << c.address;
    EXPECT_STREQ(fp2name(link), c.address.c_str());
    FILE* accepted = NETSelect(listener, 2000);
    EXPECT_NE(accepted, nullptr) << c.address;
    NETClose(link);
    if (accepted) NETClose(accepted);
  }

  TraceCapture trace(1);
  EXPECT_EQ(NETOpen("\"no such host.invalid\" 80", 0, 0), nullptr);
  EXPECT_NE(trace.text().find("<gethostbyname(no such host.invalid) failed>"), std::string::npos);
  NETClose(listener);
  // Nothing listens there any more: the connect fails and leaves nothing.
  EXPECT_EQ(NETOpen("", port, 0), nullptr);
  EXPECT_NE(trace.text().find("connect failed"), std::string::npos);
}

TEST(NetLink, PortNamesListenOnThatPort) {
  int port = 0, pid = 0;
  FILE* chosen = NETAdvertise("anything", &port, &pid);
  ASSERT_NE(chosen, nullptr);
  EXPECT_GT(port, 0);
  NETClose(chosen);

  int again = 0;
  std::string name = "port=" + std::to_string(port);
  FILE* fixed = NETAdvertise(name.c_str(), &again, &pid);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(again, port);
  // A second listener on a taken port fails and leaves nothing behind.
  EXPECT_EQ(NETAdvertise(name.c_str(), &again, &pid), nullptr);
  FILE* link = NETOpen(("localhost " + std::to_string(port)).c_str(), 0, 0);
  ASSERT_NE(link, nullptr);
  FILE* accepted = NETSelect(fixed, 2000);
  EXPECT_NE(accepted, nullptr);
  NETClose(link);
  NETClose(accepted);
  NETClose(fixed);
}

// The listener and 63 connections fill the selection set; the 64th
// connection is handed out once, but its data never makes it selected.
TEST(NetLink, SixtyFourthConnectionIsNeverSelected) {
  int port = 0, pid = 0;
  FILE* listener = NETAdvertise("many", &port, &pid);
  ASSERT_NE(listener, nullptr);
  std::vector<FILE*> clients, accepted;
  for (int i = 0; i < 64; i++) {
    clients.push_back(NETOpen("", port, 0));
    ASSERT_NE(clients.back(), nullptr);
    accepted.push_back(NETSelect(listener, 2000));
    ASSERT_NE(accepted.back(), nullptr) << i;
  }
  ASSERT_EQ(NETSend(clients[63], "x", 1), 1);
  EXPECT_EQ(NETPendingRead(accepted[63], 2000), 1);
  EXPECT_EQ(NETSelect(listener, 100), nullptr);
  ASSERT_EQ(NETSend(clients[62], "y", 1), 1);
  EXPECT_EQ(NETSelect(listener, 2000), accepted[62]);
  for (FILE* f : clients) NETClose(f);
  for (FILE* f : accepted) NETClose(f);
  NETClose(listener);
}

TEST(NetLink, FailedTransferMarksTheLinkDeadForGood) {
  NetPair pair;
  ASSERT_TRUE(pair.ok());
  NETClose(pair.client);
  pair.client = nullptr;
  char byte;
  EXPECT_EQ(NETAccept(pair.server, &byte, 1), 0);
  EXPECT_TRUE(NETFlags(pair.server) & NET_DEAD);
  EXPECT_EQ(NETSend(pair.server, "x", 1), 0);
  EXPECT_EQ(NETAccept(pair.server, &byte, 1), 0);
  EXPECT_EQ(NETPendingRead(pair.server, 0), 0);
  NETSetFlags(pair.listener, NETFlags(pair.listener) | NET_DEAD);
  EXPECT_EQ(NETSelect(pair.listener, 0), nullptr);
}

TEST(NetLink, HandlesThatAreNoLinkGiveZeroOrNull) {
  int bogus = 0;
  FILE* handle = reinterpret_cast<FILE*>(&bogus);
  char byte = 0;
  struct Case {
    const char* what;
    bool failed;
  } cases[] = {
      {"NETSend", NETSend(handle, &byte, 1) == 0},        {"NETAccept", NETAccept(handle, &byte, 1) == 0},
      {"NETSelect", NETSelect(handle, 0) == nullptr},     {"NETPendingRead", NETPendingRead(handle, 0) == 0},
      {"NETSend(null)", NETSend(nullptr, &byte, 1) == 0},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.failed) << c.what;
  EXPECT_EQ(imp_errno, 11);
  NETClose(handle);
  EXPECT_EQ(NETFlags(handle), 0);
  NETSetFlags(handle, NET_DEAD);
}

// The selection block is shared by a listener and its connections, and
// must survive whichever of them is closed first (checked under ASan).
TEST(NetLink, ListenerAndConnectionsCloseInAnyOrder) {
  for (bool listenerFirst : {true, false}) {
    NetPair pair;
    ASSERT_TRUE(pair.ok());
    FILE* second = NETOpen("", pair.port, 0);
    FILE* secondServer = NETSelect(pair.listener, 2000);
    ASSERT_NE(secondServer, nullptr);
    if (listenerFirst) {
      NETClose(pair.listener);
      pair.listener = nullptr;
      EXPECT_EQ(NETSend(second, "z", 1), 1);
      char c;
      EXPECT_EQ(NETAccept(secondServer, &c, 1), 1);
    }
    NETClose(secondServer);
    NETClose(second);
  }
}

TEST(NetLink, HostnameIsKept) {
  const char* name = NETHostname();
  ASSERT_NE(name, nullptr);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(NETHostname(), name);
}

}  // namespace

}  // namespace netlink_test
