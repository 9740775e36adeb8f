/*
 * Drives the DDE calls against an in-memory peer, and the program group calls against temporary
 * XDG folders. Loopback counts what reaches the transport, and ScopedTransport installs it for the
 * length of one test. The tests then read the counters to tell a shared conversation from a new
 * connection.
 */
#include "base/low/dde.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace dde_test {

namespace {

// A peer that accepts every conversation and records what it is sent.
class Loopback : public IMPDdeTransport {
 public:
  // Handles count up from 1, so each conversation gets a different non-zero one and opened doubles
  // as the number of connections.
  bool Connect(const char*, const char*, uintptr_t* conversation, int*) override {
    *conversation = ++opened;
    return true;
  }
  void Disconnect(uintptr_t) override { closed++; }
  bool Execute(uintptr_t, const char* command, int, int*) override {
    commands.push_back(command);
    return true;
  }
  // The reply repeats the item name, so a test can tell that the item reached the peer.
  bool Request(uintptr_t, const char* item, int, std::string* data, int*) override {
    *data = std::string("value of ") + item;
    return true;
  }
  bool RegisterName(const char*, const char*, uintptr_t* s, uintptr_t* t, int*) override {
    *s = 1;
    *t = 2;
    return true;
  }
  void UnregisterName(uintptr_t, uintptr_t) override { unregistered++; }

  int opened = 0, closed = 0, unregistered = 0;
  std::vector<std::string> commands;
};

struct ScopedTransport {
  explicit ScopedTransport(IMPDdeTransport* t) { IMPDdeSetTransport(t); }
  ~ScopedTransport() {
    // Cleanup comes first, while the peer is still installed. Tests declare the peer before this
    // object, so it is destroyed later and still exists here.
    IMPDdeCleanup();
    IMPDdeSetTransport(nullptr);
  }
};

TEST(Dde, ConversationsAreSharedPerServiceAndTopic) {
  Loopback peer;
  ScopedTransport use(&peer);
  IMPDdeConversation* first = IMPDdeConnect("Viewer", "System");
  // Names match without regard to case, so this raises users to 2 instead of connecting again.
  IMPDdeConversation* second = IMPDdeConnect("VIEWER", "system");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(peer.opened, 1);
  EXPECT_EQ(first->users, 2);

  // Two connects need two disconnects, and the peer hears only of the second.
  IMPDdeDisconnect("viewer", "SYSTEM");
  EXPECT_EQ(peer.closed, 0);
  IMPDdeDisconnect("Viewer", "System");
  EXPECT_EQ(peer.closed, 1);

  // With the conversation gone a further disconnect is an error.
  EXPECT_EQ(IMPTrap([] { IMPDdeDisconnect("Viewer", "System"); }), 0);
  EXPECT_EQ(imp_errno, -1);
  EXPECT_NE(std::string(IMPErrString()).find("IMPDisConnect(Viewer,System) - no established connection."),
            std::string::npos)
      << IMPErrString();
}

TEST(Dde, ExecuteAndRequestUseAConversationOfTheirOwn) {
  Loopback peer;
  ScopedTransport use(&peer);
  EXPECT_EQ(IMPDdeExecute("Viewer", "System", "[Open(a.pix)]"), 1);
  EXPECT_EQ(peer.commands, std::vector<std::string>{"[Open(a.pix)]"});
  void* data = nullptr;
  int size = 0;
  EXPECT_EQ(IMPDdeRequest("Viewer", "System", "Status", &data, &size), 1);
  ASSERT_NE(data, nullptr);
  // Built from the returned size, so the comparison does not depend on a terminator.
  EXPECT_EQ(std::string(static_cast<char*>(data), size), "value of Status");
  std::free(data);
  // One connection for the execute and one for the request, each closed again afterwards.
  EXPECT_EQ(peer.opened, 2);
  EXPECT_EQ(peer.closed, 2);

  int count = 0;
  IMPDdeService* services = IMPDdeRegisterService("Brisel", "Files", nullptr, &count);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(services[0].service, "Brisel");
}

TEST(Dde, WithoutPeersConnectAndRegistrationFail) {
  TraceCapture trace(9);
  EXPECT_EQ(IMPDdeConnect("Viewer", "System"), nullptr);
  EXPECT_NE(trace.text().find("<DdeConnect(Viewer,System) failed ... "), std::string::npos) << trace.text();
  EXPECT_EQ(IMPDdeExecute("Viewer", "System", "x"), 0);
  // Starts out non-null, so the check below proves that a failed request clears it.
  void* data = reinterpret_cast<void*>(1);
  EXPECT_EQ(IMPDdeRequest("Viewer", "System", "x", &data, nullptr), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(IMPTrap([] { IMPDdeRegisterService("Brisel", "Files", nullptr); }), 0);
  EXPECT_EQ(imp_errno, -1);
  IMPDdeCleanup();
}

TEST(ProgramGroups, GroupThenItemsGoToTheDesktopMenu) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", dir.file("config").c_str());
  ASSERT_EQ(IMPCreateGroup("Imaging Tools"), 1);
  EXPECT_EQ(IMPAddGroupIcon("/opt/zyq/bin/focus -v", "Focus", "/work", "/icons/focus.png"), 1);
  EXPECT_EQ(IMPAddGroupIcon("/opt/zyq/bin/modeler", "Modeler", "/work", nullptr), 1);

  std::vector<std::string> entries;
  // The folder is listed in no particular order, so the loop below finds the Focus entry by its
  // name.
  for (const auto& e : std::filesystem::directory_iterator(dir.file("data/applications")))
    entries.push_back(ReadFile(e.path()));
  ASSERT_EQ(entries.size(), 2u);
  // Without this flag the test would pass even if no entry matched and nothing was compared.
  bool sawFocus = false;
  for (const std::string& entry : entries) {
    if (entry.find("Name=Focus\n") == std::string::npos) continue;
    sawFocus = true;
    EXPECT_NE(entry.find("Path=/work\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=/icons/focus.png\n"), std::string::npos) << entry;
  }
  EXPECT_TRUE(sawFocus);
  EXPECT_EQ(std::filesystem::exists(dir.file("data/desktop-directories")), true);
}

}  // namespace

}  // namespace dde_test
