#include "cv/shell/webserverpanel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/low/impexit.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapserver/webserver.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/wuutil.h"
#include "panels/elementsearch.h"
#include "platform/nw/nwtest.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/textblock.h"
#include "wux/window.h"

namespace webserverpanel_test {
namespace {

int64_t gNow = 0;
int64_t FakeClock() { return gNow; }

// A server that is not a socket server: it has no heartbeat to give.
class PlainServer : public TerravaneServer {
 public:
  PlainServer() : TerravaneServer(nullptr, "Plain") {}
  void HandleConnection() override {}
};
struct PlainFactory : WebServerFactory {
  PlainFactory() : WebServerFactory(-1) {}
  TerravaneServer* Create() override { return new PlainServer; }
};

class WebServerPanelTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    formerClock = TerravaneSocketServer::SetClock(FakeClock);
    GetMessageCentre()->ClearMessages();
  }
  void TearDown() override {
    if (panel) panel->DestroyNow();
    DestroyWebServer();
    DestroyWebServerFactory();
    GetMessageCentre()->ClearMessages();
    TerravaneSocketServer::SetClock(formerClock);
    ProjectFixture::TearDown();
  }
  void Open() { panel = new TYRNWebServerPanel(display.get(), "Monitor", GetMessageCentre()); }
  std::string Log() const { return panel->GetLog()->GetText() ? panel->GetLog()->GetText() : ""; }

  TYRNWebServerPanel* panel = nullptr;
  TerravaneSocketServer::Clock formerClock = nullptr;
};

// The log holds every line of the messages and scrolls to the last ten;
// without messages it says so; Clear empties the centre, and the next
// message shows alone.
TEST_F(WebServerPanelTest, TheLogShowsTheMessageCentre) {
  Open();
  EXPECT_STREQ(panel->GetWindow()->GetName(), "MonitorW");
  EXPECT_EQ(Log(), "No Messages");
  for (int i = 1; i <= 25; ++i) PostMessageF("line %d", i);
  projectfixture::Deliver();
  std::string expected;
  for (int i = 1; i <= 25; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(Log(), expected);

  WUXElement* clear = FindBelow(panel->GetWindow(), "ClearAB");
  ASSERT_NE(clear, nullptr);
  clear->SendEvent(new WUXSelectEvent(clear));
  EXPECT_EQ(GetMessageCentre()->GetMessageCount(), 0);
  EXPECT_EQ(Log(), "No Messages");
  PostMessageF("after the clear");
  projectfixture::Deliver();
  EXPECT_EQ(Log(), "after the clear\n");
}

// The heart beats once per notice of a socket server polled on a free
// loopback port, and never for a server of another kind.
TEST_F(WebServerPanelTest, TheHeartBeatsWithASocketServer) {
  SetWebServerFactory(new WebServerFactory(-1));
  StartWebServer();
  auto* server = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
  ASSERT_NE(server, nullptr);
  server->SetWaitMs(0);
  Open();
  WebServerStetoscope* heart = panel->GetHeart();
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->GetParent(), server->GetObservers());
  EXPECT_EQ(heart->GetFrame(), 0);
  gNow = 10000;
  server->Poll();
  const int first = heart->GetFrame();
  for (int beat = 1; beat <= 15; ++beat) {
    gNow += 200;
    server->Poll();
    EXPECT_EQ(heart->GetFrame(), (first + beat) % WebServerStetoscope::kFrames);
  }
  gNow += 10;
  server->Poll();
  EXPECT_EQ(heart->GetFrame(), (first + 15) % WebServerStetoscope::kFrames) << "too soon for another beat";
  panel->DestroyNow();
  panel = nullptr;
  EXPECT_EQ(server->GetObservers()->GetChildCount(), 0) << "the heart leaves with its panel";

  DestroyWebServer();
  SetWebServerFactory(new PlainFactory);
  StartWebServer();
  ASSERT_NE(GetWebServer(), nullptr);
  Open();
  EXPECT_EQ(panel->GetHeart()->GetParent(), nullptr);
  EXPECT_EQ(panel->GetHeart()->GetFrame(), 0);
}

// In web-server mode the message centre's command shows the monitor, one
// however often it is asked for; Shutdown destroys panel and server and
// ends the program with status 0.
TEST(WebServerPanelShutdown, EndsTheProgramWithStatusZero) {
  auto shutDown = [] {
    WUEnsureDispatcher();
    NWTestReset(800, 600, 24);
    InstallWidgetFactories();
    auto* display = new WUXDisplay("Screen", wuxEnd);
    (void)display;
    TKVAppInstallMapModel();
    if (!TYRNViewerPanels().showServerMonitor) _exit(4);
    SetWebServerFactory(new WebServerFactory(-1));
    StartWebServer();
    if (!GetWebServer()) _exit(5);
    TYRNViewerPanels().showServerMonitor();
    TYRNWebServerPanel* shown = GetWebServerPanel();
    TYRNViewerPanels().showServerMonitor();
    if (!shown || GetWebServerPanel() != shown) _exit(6);
    WUXElement* shutdown = FindBelow(shown->GetWindow(), "ShutdownB");
    if (!shutdown) _exit(7);
    // The program's end runs the exit functions: the last registered
    // runs first and tells what Shutdown left (the process-wide tables of
    // earlier cases in this process are no concern of this one's).
    IMPAtExit([] { _exit(!GetWebServerPanel() && !GetWebServer() ? 0 : 8); });
    shutdown->SendEvent(new WUXSelectEvent(shutdown));
    _exit(3);
  };
  EXPECT_EXIT(shutDown(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace webserverpanel_test
