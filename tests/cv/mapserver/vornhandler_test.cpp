#include "cv/mapserver/vornhandler.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <string>

#include "../testinterpreter.h"
#include "cv/mapserver/webserver.h"
#include "gearkit/wpref.h"
#include "serverclient.h"

namespace vornhandler_test {

namespace {

// A local IPv4 address other than loopback, or "" when the machine has none.
std::string OtherLocalAddress() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return "";
  std::string found;
  for (ifaddrs* a = all; a && found.empty(); a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[64] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text).rfind("127.", 0) != 0) found = text;
  }
  freeifaddrs(all);
  return found;
}

class VornTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = serverclient::StartServer();
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    DestroyWebServer();
    DestroyWebServerFactory();
    WPrefSet("WebServerAllowScripts", nullptr);
    WPrefSet("WebServerAddress", nullptr);
  }
  std::string Ask(const std::string& body) { return serverclient::Request(server, body); }

  TestInterpreter interpreter;
  TerravaneSocketServer* server = nullptr;
};

TEST_F(VornTest, CommandsRunOnlyWhenTheUserAllowsThem) {
  for (const char* setting : {static_cast<const char*>(nullptr), "False"}) {
    WPrefSet("WebServerAllowScripts", setting);
    const std::string answer = Ask("Vorn?VORNCMD=TRACE x");
    EXPECT_EQ(answer.substr(0, 3), "400") << answer;
    EXPECT_GT(answer.size(), 3u) << "the refusal says why";
  }
  EXPECT_TRUE(TestInterpreter::log.empty());
  EXPECT_TRUE(TestInterpreter::sessions.empty());

  WPrefSet("WebServerAllowScripts", "True");
  struct Case {
    const char* body;
    std::string answer;
    std::vector<std::string> log;
  } cases[] = {
      {"Vorn?VORNCMD=TRACE x", "200", {"CommandLine:x"}},
      {"Vorn?VORNCMD=ERROR 5", "400E005:script error 5", {}},
      {"Vorn?VORNCMD=BOGUS", "400E607: parse error", {}},
  };
  for (const Case& c : cases) {
    TestInterpreter::log.clear();
    EXPECT_EQ(Ask(c.body), c.answer) << c.body;
    EXPECT_EQ(TestInterpreter::log, c.log) << c.body;
    // The command's session and context are gone with its answer.
    EXPECT_TRUE(TestInterpreter::sessions.empty()) << c.body;
  }
  const std::string missing = Ask("Vorn?command=TRACE x");
  EXPECT_EQ(missing.substr(0, 3), "400");
  EXPECT_NE(missing.find("VORNCMD"), std::string::npos) << missing;
}

TEST_F(VornTest, AClientFromAnotherMachineIsRefusedEvenWhenScriptsAreAllowed) {
  const std::string address = OtherLocalAddress();
  if (address.empty()) GTEST_SKIP() << "no address but loopback";
  WPrefSet("WebServerAllowScripts", "True");
  WPrefSet("WebServerAddress", "0.0.0.0");
  server = serverclient::StartServer();
  ASSERT_NE(server, nullptr);
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(server->GetPort()));
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string request = serverclient::Framed("Vorn?VORNCMD=TRACE x");
  ASSERT_EQ(send(s, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  auto reader = serverclient::ReadAll(s);
  const std::string answer = serverclient::Serve(server, reader);
  EXPECT_EQ(answer.substr(0, 3), "400") << answer;
  EXPECT_TRUE(TestInterpreter::log.empty());
}

}  // namespace

}  // namespace vornhandler_test
