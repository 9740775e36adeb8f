/*
 * Runs a request server inside the program, driven by the event dispatcher and not by a thread. A
 * delayed event calls Poll, which accepts at most one client, has HandleConnection read a
 * length-prefixed request and pass it to the child object of the requested name, then closes the
 * client and arms the next event. The same poll sends heartbeats to observers. The current server
 * and its factory are process-wide globals: the factory must be set before StartWebServer, and
 * both are destroyed at exit.
 */
#include "cv/cvcom/webserver.h"

#include <strings.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/netlink.h"
#include "base/low/nls.h"
#include "base/low/startup.h"
#include "base/low/xdr.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/cvbase/messagecentre.h"
#include "cv/cvcom/rudrequest.h"
#include "cv/cvcom/vornhandler.h"
#include "cv/cvcom/xmlproject.h"
#include "gearkit/wpref.h"

namespace {

const char kLoopback[] = "127.0.0.1";
const double kPollSeconds = 0.02;
const int64_t kHeartbeatMs = 125;
// Bounds what ReadRequest allocates for a length the peer merely claims, and keeps length + 1 and
// the cast to int from overflowing.
const uint32_t kMaxRequestBytes = 1000000;
const int kDefaultTimeoutSeconds = 30;

TerravaneServer* gWebServer = nullptr;
WebServerFactory* gFactory = nullptr;

int64_t MonotonicMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Poll reads the time through this pointer so that SetClock can replace it; a replacement has to
// count milliseconds as well.
TerravaneSocketServer::Clock gClock = MonotonicMillis;

void DestroyServerAtExit() { DestroyWebServer(); }
void DestroyFactoryAtExit() { DestroyWebServerFactory(); }

// Called by both the server and the observer constructors, since either may be made first. Base
// classes are registered before the classes that name them.
void RegisterServerClasses() {
  static int registered = 0;
  if (registered) return;
  registered = 1;
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TerravaneServer", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "TerravaneSocketServer", "TerravaneServer", nullptr);
  registry->RegisterClass(nullptr, "TerravaneWebServer", "TerravaneSocketServer", nullptr);
  registry->RegisterClass(nullptr, "RUDSocketObserver", "TYRNObject", nullptr);
}

int IsTrue(const char* text) {
  return text && (strcasecmp(text, "True") == 0 || strcasecmp(text, "Yes") == 0 || std::strcmp(text, "1") == 0);
}

int ConfiguredTimeoutMs() {
  const char* text = WPrefFetch("WebServerTimeout");
  int seconds = text ? std::atoi(text) : 0;
  // A missing preference and text that atoi cannot read both arrive as 0 and fall back to 30
  // seconds, as do negative values and those above an hour: "45" gives 45000 ms, "7200" gives
  // 30000.
  if (seconds <= 0 || seconds > 3600) seconds = kDefaultTimeoutSeconds;
  return seconds * 1000;
}

}  // namespace

// ---- settings ----------------------------------------------------------------

const char* WebServerBindAddress() {
  // Static because the caller gets a pointer into it; the text holds until the next call, which
  // may overwrite it.
  static std::string address;
  int count = 0;
  StringList args = IMPGetArgs(&count);
  // Stops one short of the end because the option needs a value after it: a trailing -webaddress
  // is ignored and the preference decides. A complete option wins over the preference.
  for (int i = 1; args && i + 1 < count; i++) {
    if (args[i] && args[i + 1] && strcasecmp(args[i], "-webaddress") == 0) {
      address = args[i + 1];
      return address.c_str();
    }
  }
  const char* preferred = WPrefFetch("WebServerAddress");
  address = preferred && preferred[0] ? preferred : kLoopback;
  return address.c_str();
}

int WebServerScriptsAllowed() { return IsTrue(WPrefFetch("WebServerAllowScripts")); }

// ---- process-wide server and factory -----------------------------------------

TerravaneServer* GetWebServer() { return gWebServer; }

void DestroyWebServer() {
  TerravaneServer* server = gWebServer;
  // Cleared before the destruction, so that GetWebServer returns null while the server goes down
  // and a repeated call finds nothing to destroy.
  gWebServer = nullptr;
  if (server) server->DestroyNow();
}

// Takes ownership of the new factory and deletes the one it replaces.
void SetWebServerFactory(WebServerFactory* factory) {
  delete gFactory;
  gFactory = factory;
}

void DestroyWebServerFactory() { SetWebServerFactory(nullptr); }

void StartWebServer() {
  // One listener at a time: a server started again replaces the running
  // one instead of leaving it listening with nobody to stop it.
  DestroyWebServer();
  if (!gFactory) return;
  WebServerFactory* factory = gFactory;
  if (!IMPTrapCallBody([factory] { gWebServer = factory->Create(); })) DestroyWebServer();
}

void TKVStartWebServer(int port) {
  SetWebServerFactory(new WebServerFactory(port));
  StartWebServer();
}

TerravaneServer* WebServerFactory::Create() {
  char name[32];
  std::snprintf(name, sizeof name, "WebServer_%d", port);
  auto* server = new TerravaneWebServer(nullptr, name, port);
  // The server is current while its handlers are made, so that an error
  // unwinding out of them leaves it to the caller to destroy.
  gWebServer = server;
  // The server is the parent of these handlers, and the name given here is the one a request must
  // use: HandleConnection finds the handler through GetNamedChild.
  new WMTHandlerProxy(server, "Image");
  new LFIHandlerProxy(server, "FeatureInfo");
  new XMLProjectHandler(server, "XMLProject");
  new VORNHandler(server, "Vorn");
  return server;
}

// ---- server objects ----------------------------------------------------------

TerravaneServer::TerravaneServer(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  RegisterServerClasses();
  static int exitHandlers = 0;
  if (!exitHandlers) {
    exitHandlers = 1;
    // Run in reverse: the factory goes before the server.
    IMPAtExit(DestroyServerAtExit);
    IMPAtExit(DestroyFactoryAtExit);
  }
}

TerravaneServer::~TerravaneServer() {
  if (gWebServer == this) gWebServer = nullptr;
}

RUDSocketObserver::RUDSocketObserver(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  RegisterServerClasses();
}

TerravaneSocketServer::TerravaneSocketServer(TYRNObject* parent, const char* name, int port)
    : TerravaneServer(parent, name), timeoutMs(ConfiguredTimeoutMs()) {
  char text[32];
  // Port -1 asks without a number. The port really taken comes back in bound, and that one is
  // stored and announced.
  if (port == -1)
    std::snprintf(text, sizeof text, "Port");
  else
    std::snprintf(text, sizeof text, "Port=%d", port);
  int bound = -1;
  int pid = 0;
  listener = NETAdvertiseOn(text, WebServerBindAddress(), &bound, &pid);
  if (!listener) IMPError(-1, IMP_ERROR, NLSLookup("@PortOpened:Port %d already opened"), port);
  AddCallback(XOMMessageEvent::Code, PollCB, EvImmediate, nullptr, nullptr);
  ArmPoll();
  observers = new TYRNObject(this, "Observers");
  this->port = bound;
  PostMessageF("@ServerUpAndRunning:Server initialized on Port: %d", bound);
  PostMessageF("@ProjectRequired:Project required");
}

TerravaneSocketServer::~TerravaneSocketServer() {
  if (client) NETClose(client);
  if (listener) NETClose(listener);
}

// Both fields are cleared after closing because Poll tests listener before it arms again, and
// because the destructor, or a poll whose handler led here, would otherwise close the same stream
// twice.
void TerravaneSocketServer::DestroyRespond() {
  RemoveCallback(XOMMessageEvent::Code, PollCB, EvAny, nullptr, nullptr);
  if (client) NETClose(client);
  if (listener) NETClose(listener);
  client = nullptr;
  listener = nullptr;
  TerravaneServer::DestroyRespond();
}

TerravaneSocketServer::Clock TerravaneSocketServer::SetClock(Clock clock) {
  Clock former = gClock;
  gClock = clock ? clock : MonotonicMillis;
  return former;
}

void TerravaneSocketServer::AddHeartbeatObserver(TYRNObject* observer) {
  if (observer && observers) observers->AddChild(observer);
}

void TerravaneSocketServer::RemoveHeartbeatObserver(TYRNObject* observer) {
  if (observer && observers) observers->RemoveChild(observer);
}

void TerravaneSocketServer::ArmPoll() { SendDelayedEvent(new XOMMessageEvent(nullptr), kPollSeconds); }

void TerravaneSocketServer::PollCB(XOMEvent* event) {
  auto* server = dynamic_cast<TerravaneSocketServer*>(event ? event->GetTarget() : nullptr);
  if (server) server->Poll();
}

void TerravaneSocketServer::Poll() {
  if (!listener) return;
  const int nested = busy;
  // A negative value means that no beat has been timed yet; counting starts at this poll, so the
  // first heartbeat is not sent at once.
  if (lastBeatMs < 0) lastBeatMs = gClock();
  // A handler that runs the dispatcher's queues itself brings this poll
  // back while its request is being served: the current client is one
  // field, so nothing is accepted until that request is done.
  if (!nested) {
    if (FILE* accepted = NETSelect(listener, waitMs)) {
      client = accepted;
      busy = 1;
      HandleConnection();
      busy = 0;
      if (client) NETClose(client);
      client = nullptr;
    }
  }
  int64_t now = gClock();
  if (now - lastBeatMs > kHeartbeatMs) {
    lastBeatMs = now;
    // The count is read again on each pass because a heartbeat may add or remove observers.
    // Children of other classes are skipped.
    for (int i = 0; observers && i < observers->GetChildCount(); i++) {
      auto* observer = dynamic_cast<RUDSocketObserver*>(observers->GetChild(i));
      if (observer) observer->Heartbeat();
    }
  }
  // The outer poll arms the next one when its request is done; arming here
  // too would start a second chain of polls.
  if (!nested && listener) ArmPoll();
}

// Returns malloc'ed text for the caller to free, or null when no usable length arrived. A body cut
// short comes back as an empty string, which HandleConnection drops like any request without a
// name.
char* TerravaneSocketServer::ReadRequest() {
  if (!client || (NETFlags(client) & NET_DEAD)) return nullptr;
  // The whole request must arrive within the bound, however the peer
  // spreads its bytes.
  NETSetDeadline(client, timeoutMs);
  unsigned char prefix[4] = {};
  if (XDRAccept(client, 5, 4, prefix) < 4) return nullptr;
  // The length is little-endian whatever the host's byte order: the bytes 44, 1, 0, 0 give 44 +
  // 256 = 300.
  const uint32_t length = static_cast<uint32_t>(prefix[0]) | static_cast<uint32_t>(prefix[1]) << 8 |
                          static_cast<uint32_t>(prefix[2]) << 16 | static_cast<uint32_t>(prefix[3]) << 24;
  if (length == 0 || length > kMaxRequestBytes) return nullptr;
  auto* body = static_cast<char*>(std::malloc(length + 1));
  if (!body) return nullptr;
  const int n = static_cast<int>(length);
  if (XDRAccept(client, 5, n, body) == n)
    body[n] = '\0';
  else
    body[0] = '\0';
  return body;
}

TerravaneWebServer::TerravaneWebServer(TYRNObject* parent, const char* name, int port)
    : TerravaneSocketServer(parent, name, port) {}

void TerravaneWebServer::HandleConnection() {
  HeapText body(ReadRequest());
  if (!body) return;
  // The text is split in place, so name and parameters live as long as body. "?Image?A=1" gives
  // the name "Image" and the parameters "A=1"; "Image?" leaves the parameters null.
  char* name = body.get();
  while (*name == '?') name++;
  const char* parameters = nullptr;
  if (char* mark = std::strchr(name, '?')) {
    *mark = '\0';
    if (mark[1]) parameters = mark + 1;
  }
  if (!*name) return;
  TYRNObject* child = GetNamedChild(name);
  if (!child) {
    PostMessageF("@RUD-Handler-not-found:Couldn't find handler named:%s", name);
    return;
  }
  auto* handler = dynamic_cast<RUDHandler*>(child);
  if (!handler || !child->IsA("RUDHandler")) return;
  RUDRequest request(parameters, NETHostname(), GetPort());
  RUDConnection connection(GetClient());
  // The answer gets a bound of its own, so a peer that stops reading
  // cannot hold the program.
  NETSetDeadline(GetClient(), GetTimeoutMs());
  IMPFatalScope trappable(0);
  // An error raised in the handler ends here and the result is ignored, so Poll goes on to close
  // the client and arm the next poll.
  IMPTrapCallBody([handler, &request, &connection] { handler->Handle(&request, &connection); });
}
