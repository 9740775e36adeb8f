#include "cv/mapserver/webserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapserver/rudrequest.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "platform/clock/clock.h"
#include "serverclient.h"
#include "testsupport.h"

namespace webserver_test {

namespace {

// What the handlers saw, in order.
struct Served {
  std::string handler;
  std::vector<std::string> parameters;
};
std::vector<Served> gServed;
// Run inside a request: answers, or does what a test asks of it.
std::string gAnswer = "answer";
void (*gDuringRequest)() = nullptr;

class RecordingHandler : public RUDHandler {
 public:
  explicit RecordingHandler(const char* name) : RUDHandler(nullptr, name) {}
  void Handle(RUDRequest* request, RUDConnection* connection) override {
    Served served{GetNameRef(), {}};
    for (int i = 0; i < request->GetParameterCount(); i++) {
      const RUDParameter* p = request->GetParameterAt(i);
      served.parameters.push_back(std::string(p->GetName() ? p->GetName() : "") + "=" +
                                  (p->GetValue() ? p->GetValue() : ""));
    }
    gServed.push_back(served);
    if (gDuringRequest) gDuringRequest();
    NETSend(connection->client, gAnswer.data(), static_cast<int>(gAnswer.size()));
  }
};

int gMade = 0;
RUDHandler* MakeRecorder(const char* name) {
  gMade++;
  return new RecordingHandler(name);
}

using serverclient::Ask;
using serverclient::Connect;
using serverclient::Framed;
using serverclient::Prefix;
using serverclient::Ready;
using serverclient::Serve;

using serverclient::LastMessage;

class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gServed.clear();
    gAnswer = "answer";
    gDuringRequest = nullptr;
    gMade = 0;
    formerMaker = RUDSetImageHandlerMaker(MakeRecorder);
    server = Start(-1);
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    DestroyWebServer();
    DestroyWebServerFactory();
    RUDSetImageHandlerMaker(formerMaker);
  }
  static TerravaneSocketServer* Start(int port) {
    SetWebServerFactory(new WebServerFactory(port));
    StartWebServer();
    auto* started = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
    if (started) started->SetWaitMs(20);
    return started;
  }
  int Port() const { return server->GetPort(); }

  TerravaneSocketServer* server = nullptr;
  RUDHandlerMaker formerMaker = nullptr;
};

TEST_F(WebServerTest, StartsWithItsHandlersAndAnnouncesThePort) {
  EXPECT_GT(Port(), 0);
  EXPECT_STREQ(server->GetClassName(), "TerravaneWebServer");
  EXPECT_TRUE(server->IsA("TerravaneServer"));
  EXPECT_EQ(std::string(server->GetNameRef()), "WebServer_-1");
  ASSERT_NE(server->GetNamedChild("Image"), nullptr);
  EXPECT_TRUE(server->GetNamedChild("Image")->IsA("RUDHandler"));
  EXPECT_NE(server->GetNamedChild("FeatureInfo"), nullptr);
  for (const char* name : {"XMLProject", "Vorn"}) {
    ASSERT_NE(server->GetNamedChild(name), nullptr) << name;
    EXPECT_TRUE(server->GetNamedChild(name)->IsA("RUDHandler")) << name;
  }
  EXPECT_NE(server->GetObservers(), nullptr);
  EXPECT_EQ(LastMessage(), "Project required");
}

TEST_F(WebServerTest, FramedRequestsReachTheirHandlerOrGetNoAnswer) {
  const std::string million = "Image?pad=" + std::string(1000000 - 10, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    bool hangUp;
    std::string answer;
    std::vector<std::string> parameters;  // of the one request served
    bool served;
  } cases[] = {
      {"the name alone", Prefix(5) + "Image", false, "answer", {}, true},
      {"lower case", Framed("image?Width=10&Layers=a,b"), false, "answer", {"Width=10", "Layers=a,b"}, true},
      {"leading question marks", Framed("??Image?a=1?b"), false, "answer", {"a=1?b"}, true},
      {"a million bytes", Framed(million), false, "answer", {"pad=" + std::string(1000000 - 10, 'x')}, true},
      {"one byte over", Prefix(1000001) + "Image", false, "", {}, false},
      {"length zero", Prefix(0) + "Image", false, "", {}, false},
      {"short prefix", std::string("\x05\x00", 2), true, "", {}, false},
      {"short body", Prefix(10) + "Ima", true, "", {}, false},
      {"no name", Framed("?a=1"), false, "", {}, false},
  };
  for (Case& c : cases) {
    gServed.clear();
    auto client = Ask(Port(), c.bytes, c.hangUp);
    std::string answer = Serve(server, client);
    if (!c.hangUp) {
      EXPECT_EQ(answer.substr(0, 20), c.answer.substr(0, 20)) << c.what;
    }
    ASSERT_EQ(gServed.size(), c.served ? 1u : 0u) << c.what;
    if (c.served) {
      EXPECT_EQ(gServed[0].handler, "Image") << c.what;
      EXPECT_EQ(gServed[0].parameters, c.parameters) << c.what;
    }
  }
  // The real handler behind the proxy is made once, on the first request.
  EXPECT_EQ(gMade, 1);
}

TEST_F(WebServerTest, UnknownHandlersArePostedAndGetNoAnswer) {
  for (const char* name : {"Nope", "Vornx"}) {
    const int before = GetMessageCentre()->GetMessageCount();
    auto client = Ask(Port(), Framed(std::string(name) + "?command=print&output=file"));
    EXPECT_EQ(Serve(server, client), "") << name;
    EXPECT_EQ(GetMessageCentre()->GetMessageCount(), before + 1) << name;
    EXPECT_EQ(LastMessage(), std::string("Couldn't find handler named:") + name);
  }
  EXPECT_TRUE(gServed.empty());
}

TEST_F(WebServerTest, EachPollServesOneConnectionAndTheNextWaits) {
  auto first = Ask(Port(), Framed("Image?n=1"));
  auto second = Ask(Port(), Framed("Image?n=2"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server->Poll();
  EXPECT_EQ(gServed.size(), 1u);
  server->Poll();
  ASSERT_EQ(gServed.size(), 2u);
  EXPECT_EQ(first.get(), "answer");
  EXPECT_EQ(second.get(), "answer");
}

TerravaneSocketServer* gNested = nullptr;

TEST_F(WebServerTest, APollInsideARequestAcceptsNothing) {
  // A handler that runs the dispatcher (as a render does) brings the poll
  // back while its client is current.
  gNested = server;
  gDuringRequest = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gNested->Poll();
    gNested->Poll();
  };
  auto first = Ask(Port(), Framed("Image?n=1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto second = Ask(Port(), Framed("Image?n=2"));
  server->Poll();
  EXPECT_EQ(gServed.size(), 1u);
  EXPECT_EQ(first.get(), "answer");
  gDuringRequest = nullptr;
  EXPECT_EQ(Serve(server, second), "answer");
  ASSERT_EQ(gServed.size(), 2u);
  EXPECT_EQ(gServed[1].parameters, std::vector<std::string>{"n=2"});
}

TEST_F(WebServerTest, AStalledOrVanishedPeerIsDroppedAndServingGoesOn) {
  server->SetTimeoutMs(300);
  // Stops after its length prefix and never closes.
  int stalled = Connect(Port());
  ASSERT_GE(stalled, 0);
  const std::string prefix = Prefix(20);
  ASSERT_EQ(send(stalled, prefix.data(), 4, 0), 4);
  const auto start = std::chrono::steady_clock::now();
  server->Poll();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(gServed.empty());
  close(stalled);

  // Goes away without reading a large answer: writing to it must neither
  // kill the process nor hang.
  gAnswer = std::string(8 << 20, 'a');
  auto gone = Ask(Port(), Framed("Image?n=1"), true);
  gone.get();
  server->Poll();
  EXPECT_EQ(gServed.size(), 1u);

  // A peer that does not read its answer at all is cut at the bound.
  int deaf = Connect(Port());
  const std::string request = Framed("Image?n=2");
  ASSERT_EQ(send(deaf, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  const auto deafStart = std::chrono::steady_clock::now();
  server->Poll();
  EXPECT_LT(std::chrono::steady_clock::now() - deafStart, std::chrono::seconds(3));
  close(deaf);

  gAnswer = "answer";
  auto fine = Ask(Port(), Framed("Image?n=3"));
  EXPECT_EQ(Serve(server, fine), "answer");
}

// Whether the server has closed its end of the client's connection, asked
// without waiting.
bool ClosedByServer(int s) {
  char byte = 0;
  return recv(s, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(WebServerTest, AStalledPeerHoldsUpNoOtherClientAndGoesAtItsOwnDeadline) {
  server->SetTimeoutMs(1500);
  // Two of its four length bytes, then nothing.
  const int stalled = Connect(Port());
  ASSERT_GE(stalled, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(send(stalled, "\x05\x00", 2, 0), 2);
  server->Poll();
  for (int i = 0; i < 10; ++i) {
    auto client = Ask(Port(), Framed("Image?n=" + std::to_string(i)));
    EXPECT_EQ(Serve(server, client), "answer") << i;
  }
  EXPECT_EQ(gServed.size(), 10u);
  // On a loaded machine the ten requests can outlast the deadline; the
  // stalled peer must still be there only while its time has not run out.
  const bool closedEarly = ClosedByServer(stalled);
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1400)) {
    EXPECT_FALSE(closedEarly) << "dropped before its deadline";
  }
  while (!ClosedByServer(stalled) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    server->Poll();
  }
  EXPECT_TRUE(ClosedByServer(stalled));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(server->GetPeerCount(), 0);
  close(stalled);
}

TEST_F(WebServerTest, APeerThatReadsSlowlyDelaysNoOtherAnswer) {
  // An answer far larger than the socket buffers, for a peer that does
  // not read it yet.
  gAnswer = std::string(8 << 20, 'a');
  const int slow = Connect(Port());
  ASSERT_GE(slow, 0);
  const std::string request = Framed("Image?n=slow");
  ASSERT_EQ(send(slow, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  for (int i = 0; i < 100 && gServed.empty(); ++i) server->Poll();
  ASSERT_EQ(gServed.size(), 1u);
  gAnswer = "answer";
  for (int i = 0; i < 3; ++i) {
    auto client = Ask(Port(), Framed("Image?n=" + std::to_string(i)));
    EXPECT_EQ(Serve(server, client), "answer") << i;
  }
  // The slow peer still gets all of its answer once it reads.
  auto reader = serverclient::ReadAll(slow);
  EXPECT_EQ(Serve(server, reader).size(), static_cast<size_t>(8 << 20));
}

// A map request padded out with parameters to a megabyte is refused
// without an answer, however its bytes arrive; while it is still arriving
// another client's plain request is answered. A request at the count
// limit is served whole.
TEST_F(WebServerTest, ARequestOfTooManyParametersIsRefusedAndHoldsUpNoOtherClient) {
  std::string padded = "Image?Request=Map";
  while (padded.size() + 4 <= 1000000) padded += "&x=1";
  const std::string bytes = Framed(padded);
  // Its client sends half, waits for the word, sends the rest and reads
  // what comes back; the server is polled all the while.
  std::promise<void> halfSent, sendTheRest;
  std::future<void> halfDone = halfSent.get_future();
  std::future<void> goOn = sendTheRest.get_future();
  const int huge = Connect(Port());
  ASSERT_GE(huge, 0);
  auto refused = std::async(std::launch::async, [&bytes, &halfSent, &goOn, huge] {
    auto sendAll = [huge](const char* data, size_t size) {
      for (size_t sent = 0; sent < size;) {
        const ssize_t n = send(huge, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
      }
    };
    const size_t half = bytes.size() / 2;
    sendAll(bytes.data(), half);
    halfSent.set_value();
    goOn.wait();
    sendAll(bytes.data() + half, bytes.size() - half);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(huge, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(huge);
    return answer;
  });
  const auto start = std::chrono::steady_clock::now();
  while (halfDone.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    server->Poll();

  auto plain = Ask(Port(), Framed("Image?n=plain"));
  EXPECT_EQ(Serve(server, plain), "answer");
  EXPECT_EQ(gServed.size(), 1u);
  if (!gServed.empty()) EXPECT_EQ(gServed[0].parameters, std::vector<std::string>{"n=plain"});

  sendTheRest.set_value();
  EXPECT_EQ(Serve(server, refused), "");
  EXPECT_EQ(gServed.size(), 1u);

  struct Case {
    int parameters;
    bool served;
  } cases[] = {{10000, true}, {10001, false}};
  for (const Case& c : cases) {
    gServed.clear();
    std::string body = "Image?";
    for (int i = 0; i < c.parameters; ++i) body += i ? "&a" : "a";
    auto client = Ask(Port(), Framed(body));
    EXPECT_EQ(Serve(server, client), c.served ? "answer" : "") << c.parameters;
    ASSERT_EQ(gServed.size(), c.served ? 1u : 0u) << c.parameters;
    if (c.served) EXPECT_EQ(gServed[0].parameters.size(), static_cast<size_t>(c.parameters));
  }
  EXPECT_EQ(server->GetPeerCount(), 0);
}

TEST(WebServerPolling, TheDispatcherDrivesThePollsAndDestructionStopsThem) {
  IN_FRESH_PROCESS([] {
    WUEnsureDispatcher();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    RUDSetImageHandlerMaker(MakeRecorder);
    TKVStartWebServer(-1);
    auto* server = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
    ASSERT_NE(server, nullptr);
    auto client = Ask(server->GetPort(), Framed("Image?n=1"));
    for (int i = 0; i < 2000 && !Ready(client); i++) {
      gpoDispatcher->Dispatch(EvAllButLowest);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(client.get(), "answer");
    EXPECT_EQ(gServed.size(), 1u);
    // A poll still queued when the server goes does nothing.
    DestroyWebServer();
    for (int i = 0; i < 50; i++) {
      gpoDispatcher->Dispatch(EvAllButLowest);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    DestroyWebServerFactory();
  });
}

TEST(WebServerPolling, AClientDuringTheLongestIdleWaitIsServedLongBeforeItEnds) {
  IN_FRESH_PROCESS([] {
    WUEnsureDispatcher();
    static std::vector<int> waits;
    static bool sleeping = false;
    // As the application's pump: it sleeps the idle wait it is given.
    gpoDispatcher->InstallAppDispatcher([](int millis) {
      if (millis > 0) waits.push_back(millis);
      if (sleeping && millis > 0) USleep(millis * 1000);
      return 0;
    });
    // Idle rounds that do not sleep bring the next wait to its longest.
    for (int i = 0; i < 49; i++) gpoDispatcher->Dispatch(EvForever);
    RUDSetImageHandlerMaker(MakeRecorder);
    TKVStartWebServer(-1);
    auto* server = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
    ASSERT_NE(server, nullptr);
    sleeping = true;
    waits.clear();

    const auto start = std::chrono::steady_clock::now();
    const int port = server->GetPort();
    auto client = std::async(std::launch::async, [port, start] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::string answer = Ask(port, Framed("Image?n=1")).get();
      return std::make_pair(answer, std::chrono::steady_clock::now() - start);
    });
    while (client.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      gpoDispatcher->Dispatch(EvForever);
    const auto [answer, took] = client.get();
    EXPECT_EQ(answer, "answer");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits[0], 500);
    // Served on arrival, not when the half-second wait ran out.
    EXPECT_LT(took, std::chrono::milliseconds(400));
    DestroyWebServer();
    DestroyWebServerFactory();
  });
}

// The delayed-event clock stands still, so a poll armed with the interval
// never comes due until the test moves the clock; the server's own clock
// counts the polls.
int64_t gFrozenMicros = 1'000'000'000;
int64_t FrozenMicros() { return gFrozenMicros; }
int gPolls = 0;
int64_t CountPolls() { return ++gPolls; }
TerravaneSocketServer* gPolled = nullptr;
PLTMicrosSource gFormerSource = nullptr;
TerravaneSocketServer::Clock gFormerClock = nullptr;

// The server on a free port, its delayed events on the frozen clock and
// its polls counted.
bool StartPolledServer() {
  gFormerSource = PLTInstallMonotonicSource(FrozenMicros);
  gFormerClock = TerravaneSocketServer::SetClock(CountPolls);
  RUDSetImageHandlerMaker(MakeRecorder);
  TKVStartWebServer(-1);
  gPolled = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
  return gPolled != nullptr;
}

void StopPolledServer() {
  DestroyWebServer();
  DestroyWebServerFactory();
  TerravaneSocketServer::SetClock(gFormerClock);
  PLTInstallMonotonicSource(gFormerSource);
}

TEST(WebServerPolling, TheNextPollIsDueAtOnceAfterOneThatAnsweredAndAfterTheIntervalWhenIdle) {
  IN_FRESH_PROCESS([] {
    WUEnsureDispatcher();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    ASSERT_TRUE(StartPolledServer());
    // Until the second request is in, a poll waits long enough for the
    // client's next connection or bytes that it never finds nothing.
    gPolled->SetWaitMs(5000);
    gDuringRequest = [] {
      if (gServed.size() == 2) gPolled->SetWaitMs(0);
    };
    const int port = gPolled->GetPort();
    auto client = std::async(std::launch::async, [port] {
      std::string answers = Ask(port, Framed("Image?n=0")).get();
      return answers + Ask(port, Framed("Image?n=1")).get();
    });
    // Only the first poll is left to the interval.
    gFrozenMicros += 20'000;
    const auto begin = std::chrono::steady_clock::now();
    while (gServed.size() < 2 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10))
      gpoDispatcher->Dispatch(EvLow);
    ASSERT_EQ(gServed.size(), 2u);
    // The poll that served the second request sent its answer too.
    EXPECT_EQ(client.get(), "answeranswer");
    // The poll after the answer found nothing and left the next to the
    // interval.
    const int polls = gPolls;
    for (int i = 0; i < 20; i++) gpoDispatcher->Dispatch(EvLow);
    EXPECT_EQ(gPolls, polls);
    gFrozenMicros += 20'000;
    for (int i = 0; i < 20; i++) gpoDispatcher->Dispatch(EvLow);
    EXPECT_EQ(gPolls, polls + 1);
    StopPolledServer();
  });
}

TEST(WebServerPolling, AClientArrivingBetweenPollsIsTakenWithoutWaitingOutTheInterval) {
  IN_FRESH_PROCESS([] {
    WUEnsureDispatcher();
    // As the application's pump: it sleeps the idle wait it is given, which
    // input on the server's sockets ends.
    gpoDispatcher->InstallAppDispatcher([](int millis) {
      if (millis > 0) USleep(millis * 1000);
      return 0;
    });
    ASSERT_TRUE(StartPolledServer());
    gPolled->SetWaitMs(0);
    // Rounds of the loop that each end in one idle sleep; the polls that
    // are due run in them.
    auto rounds = [](int n) {
      for (int i = 0; i < n; i++) gpoDispatcher->Dispatch(EvAllButLowest);
    };
    // A poll that finds nobody leaves the next to the interval, which never
    // passes on the frozen clock.
    gFrozenMicros += 20'000;
    rounds(5);
    const int polls = gPolls;
    ASSERT_GT(polls, 0);
    rounds(5);
    ASSERT_EQ(gPolls, polls);

    auto client = Ask(gPolled->GetPort(), Framed("Image?n=1"));
    const auto begin = std::chrono::steady_clock::now();
    while (!Ready(client) && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10)) rounds(1);
    ASSERT_TRUE(Ready(client));
    EXPECT_EQ(client.get(), "answer");
    EXPECT_EQ(gServed.size(), 1u);
    // Quiet again, the polls keep to the interval: one chain of them, not
    // a second one started by the input.
    rounds(5);
    const int after = gPolls;
    rounds(5);
    EXPECT_EQ(gPolls, after);
    gFrozenMicros += 20'000;
    rounds(5);
    EXPECT_EQ(gPolls, after + 1);
    StopPolledServer();
  });
}

int64_t gNow = 0;
int64_t FakeClock() { return gNow; }

class CountingObserver : public RUDSocketObserver {
 public:
  CountingObserver() : RUDSocketObserver(nullptr, "Heart") {}
  void Heartbeat() override { beats++; }
  int beats = 0;
};

TEST_F(WebServerTest, ObserversBeatAboutEightTimesASecond) {
  TerravaneSocketServer::Clock former = TerravaneSocketServer::SetClock(FakeClock);
  server->SetWaitMs(0);
  auto* observer = new CountingObserver;
  server->AddHeartbeatObserver(observer);
  EXPECT_EQ(observer->GetParent(), server->GetObservers());
  gNow = 5000;
  for (int ms = 0; ms <= 1000; ms += 5) {
    gNow = 5000 + ms;
    server->Poll();
  }
  EXPECT_GE(observer->beats, 7);
  EXPECT_LE(observer->beats, 8);
  server->RemoveHeartbeatObserver(observer);
  observer->DestroyNow();
  TerravaneSocketServer::SetClock(former);
}

TEST_F(WebServerTest, ListensOnLoopbackUnlessTheUserNamesAnAddress) {
  char address[64] = {};
  ASSERT_EQ(NETLocalAddress(server->GetListener(), address, sizeof address), 1);
  EXPECT_STREQ(address, "127.0.0.1");

  WPrefSet("WebServerAddress", "0.0.0.0");
  TerravaneSocketServer* everywhere = Start(-1);
  WPrefSet("WebServerAddress", nullptr);
  ASSERT_NE(everywhere, nullptr);
  ASSERT_EQ(NETLocalAddress(everywhere->GetListener(), address, sizeof address), 1);
  EXPECT_STREQ(address, "0.0.0.0");
}

TEST_F(WebServerTest, StartingAgainLeavesOneListener) {
  const int firstPort = Port();
  TerravaneSocketServer* second = Start(-1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetWebServer(), second);
  EXPECT_LT(Connect(firstPort), 0);
  auto client = Ask(second->GetPort(), Framed("Image"));
  EXPECT_EQ(Serve(second, client), "answer");
}

TEST_F(WebServerTest, APortInUseGivesAnErrorAndNoServer) {
  int port = 0;
  int pid = 0;
  FILE* taken = NETAdvertiseOn("Port", "127.0.0.1", &port, &pid);
  ASSERT_NE(taken, nullptr);
  DestroyWebServer();
  {
    IMPFatalScope trappable(0);
    IMPSetErrno(0);
    EXPECT_EQ(Start(port), nullptr);
    ASSERT_NE(IMPErrString(), nullptr);
    EXPECT_NE(std::string(IMPErrString()).find("Port " + std::to_string(port) + " already opened"), std::string::npos)
        << IMPErrString();
  }
  EXPECT_EQ(GetWebServer(), nullptr);
  NETClose(taken);
}

TEST(WebServerSettings, ScriptsStayOffUnlessSwitchedOn) {
  struct Case {
    const char* value;
    int allowed;
  } cases[] = {{nullptr, 0}, {"False", 0}, {"nonsense", 0}, {"True", 1}};
  for (const Case& c : cases) {
    WPrefSet("WebServerAllowScripts", c.value);
    EXPECT_EQ(WebServerScriptsAllowed(), c.allowed) << (c.value ? c.value : "unset");
  }
  WPrefSet("WebServerAllowScripts", nullptr);
}

}  // namespace

}  // namespace webserver_test
