// The server's settings (bind address, timeouts, scripts), the process-wide server and its factory, and the socket
// server that polls its listener, reads length-prefixed requests and writes answers under their deadlines.
#include "cv/mapserver/webserver.h"

#include <malloc.h>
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
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapserver/rudrequest.h"
#include "cv/mapserver/vornhandler.h"
#include "cv/mapserver/xmlproject.h"
#include "gearkit/wpref.h"

namespace {

const char kLoopback[] = "127.0.0.1";
const double kPollSeconds = 0.02;
const int64_t kHeartbeatMs = 125;
// The largest request served: a body of at most 1,000,000 bytes holding
// at most 10,000 parameters. A map or feature request names its layers in
// one parameter and carries its XML query in another, so real clients
// stay far below the count; a body padded out with parameters would cost
// an object each, and is refused without an answer, as a bad length is,
// before anything is made of it.
const uint32_t kMaxRequestBytes = 1000000;
const int64_t kMaxRequestParameters = 10000;
const int kDefaultTimeoutSeconds = 30;

// The bytes taken from a connection in one go.
const int kReceivePiece = 65536;

TerravaneServer* gWebServer = nullptr;
WebServerFactory* gFactory = nullptr;

int64_t MonotonicMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
TerravaneSocketServer::Clock gClock = MonotonicMillis;

void DestroyServerAtExit() { DestroyWebServer(); }
void DestroyFactoryAtExit() { DestroyWebServerFactory(); }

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
  if (seconds <= 0 || seconds > 3600) seconds = kDefaultTimeoutSeconds;
  return seconds * 1000;
}

// The request length its first four bytes give, least significant first.
uint32_t PrefixLength(const std::string& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

// A connection of the server: its request while it arrives, then its
// answer while it leaves, each bound by its own deadline.
struct RUDPeer {
  FILE* link = nullptr;
  std::string bytes;
  int64_t deadlineMs = 0;
  bool complete = false;
  bool answering = false;
};

// ---- settings ----------------------------------------------------------------

const char* WebServerBindAddress() {
  static std::string address;
  int count = 0;
  StringList args = IMPGetArgs(&count);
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
  gWebServer = nullptr;
  if (server) server->DestroyNow();
}

void SetWebServerFactory(WebServerFactory* factory) {
  delete gFactory;
  gFactory = factory;
}

void DestroyWebServerFactory() { SetWebServerFactory(nullptr); }

namespace {

// Each answer takes and gives back buffers of a few megabytes (the
// picture's planes, the encoded stream). The heap's own rules put such
// buffers in mappings of their own, or give the freed top of the heap
// back, so every answer faulted in and cleared fresh pages: they stay in
// the heap for the next answer instead.
const int kHeapMappingBytes = 32 << 20;
const int kHeapTrimBytes = 64 << 20;

void KeepAnswerBuffers() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, kHeapMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kHeapTrimBytes);
    return true;
  }();
  (void)done;
}

}  // namespace

void StartWebServer() {
  // One listener at a time: a server started again replaces the running
  // one instead of leaving it listening with nobody to stop it.
  DestroyWebServer();
  if (!gFactory) return;
  KeepAnswerBuffers();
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
  if (port == -1)
    std::snprintf(text, sizeof text, "Port");
  else
    std::snprintf(text, sizeof text, "Port=%d", port);
  int bound = -1;
  int pid = 0;
  listener = NETAdvertiseOn(text, WebServerBindAddress(), &bound, &pid);
  if (!listener) IMPError(-1, IMP_ERROR, NLSLookup("@PortOpened:Port %d already opened"), port);
  AddCallback(XOMMessageEvent::Code, PollCB, EvImmediate, nullptr, nullptr);
  // A connection, or the bytes of a request, arriving between two polls
  // would wait out the interval and the loop's idle back-off (up to 50 ms
  // on a quiet server, never on a busy one, whose polls follow each other
  // at once): the sleep they end brings the poll forward.
  NETWakeOnInput(listener, InputArrived, this);
  ArmPoll(kPollSeconds);
  observers = new TYRNObject(this, "Observers");
  this->port = bound;
  PostMessageF("@ServerUpAndRunning:Server initialized on Port: %d", bound);
  PostMessageF("@ProjectRequired:Project required");
}

TerravaneSocketServer::~TerravaneSocketServer() {
  DropAllPeers();
  std::free(gathered);
  if (client) NETClose(client);
  if (listener) NETClose(listener);
}

void TerravaneSocketServer::DestroyRespond() {
  RemoveCallback(XOMMessageEvent::Code, PollCB, EvAny, nullptr, nullptr);
  DropAllPeers();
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

void TerravaneSocketServer::ArmPoll(double seconds) { SendDelayedEvent(new XOMMessageEvent(nullptr), seconds); }

void TerravaneSocketServer::InputArrived(void* data) {
  auto* server = static_cast<TerravaneSocketServer*>(data);
  // While a request is served its own poll arms the next one when done.
  if (server->busy || !server->listener) return;
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->HastenDelayedEvents(server, XOMMessageEvent::Code);
}

void TerravaneSocketServer::PollCB(XOMEvent* event) {
  auto* server = dynamic_cast<TerravaneSocketServer*>(event ? event->GetTarget() : nullptr);
  if (server) server->Poll();
}

void TerravaneSocketServer::Poll() {
  if (!listener) return;
  const int nested = busy;
  if (lastBeatMs < 0) lastBeatMs = gClock();
  // A handler that runs the dispatcher's queues itself brings this poll
  // back while its request is being served: the current client is one
  // field, so nothing is accepted until that request is done.
  bool soon = false;
  if (!nested) {
    soon = AcceptAndGather();
    soon = ServeOneRequest() || soon;
    SendAnswers();
    for (RUDPeer* peer : peers) soon = soon || peer->complete;
  }
  int64_t now = gClock();
  if (now - lastBeatMs > kHeartbeatMs) {
    lastBeatMs = now;
    for (int i = 0; observers && i < observers->GetChildCount(); i++) {
      auto* observer = dynamic_cast<RUDSocketObserver*>(observers->GetChild(i));
      if (observer) observer->Heartbeat();
    }
  }
  // The outer poll arms the next one when its request is done; arming here
  // too would start a second chain of polls. After a poll that took a
  // connection or bytes of a request, or answered one, the next is due at
  // once and waits for what comes next as every poll does: a client asks
  // again as soon as its answer is in, and sends its request just after it
  // connects, and waiting out the interval first doubled what it waited.
  // A connection that sends nothing keeps the interval.
  if (!nested && listener) ArmPoll(soon ? 0 : kPollSeconds);
}

void TerravaneSocketServer::DropPeer(size_t index) {
  RUDPeer* peer = peers[index];
  peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(index));
  if (peer->link) NETClose(peer->link);
  delete peer;
}

void TerravaneSocketServer::DropAllPeers() {
  while (!peers.empty()) DropPeer(peers.size() - 1);
}

bool TerravaneSocketServer::AcceptAndGather() {
  // Waiting is for new connections and arriving bytes; an answer still
  // leaving is pushed again on the next poll without delay.
  bool progress = false;
  int wait = waitMs;
  for (RUDPeer* peer : peers)
    if (peer->answering || peer->complete) wait = 0;
  // New connections come first from the listener's selection; a link
  // that is already known means every new one has been taken.
  for (int round = 0; round <= NET_SELECT_SLOTS; ++round) {
    FILE* ready = NETSelect(listener, round == 0 ? wait : 0);
    if (!ready) break;
    bool known = false;
    for (RUDPeer* peer : peers) known = known || peer->link == ready;
    if (known) break;
    progress = true;
    auto* peer = new RUDPeer;
    peer->link = ready;
    peer->deadlineMs = MonotonicMillis() + timeoutMs;
    peers.push_back(peer);
  }
  const int64_t now = MonotonicMillis();
  char piece[kReceivePiece];
  for (size_t i = peers.size(); i-- > 0;) {
    RUDPeer* peer = peers[i];
    if (peer->answering || peer->complete) continue;
    bool refused = false;
    for (;;) {
      const int n = NETReceiveNow(peer->link, piece, sizeof piece);
      if (n > 0) {
        progress = true;
        peer->bytes.append(piece, static_cast<size_t>(n));
        if (peer->bytes.size() < 4) continue;
        const uint32_t length = PrefixLength(peer->bytes);
        if (length == 0 || length > kMaxRequestBytes) {
          refused = true;
          break;
        }
        if (peer->bytes.size() >= 4 + static_cast<size_t>(length)) {
          // One request per connection: anything after it is not read.
          peer->bytes.resize(4 + static_cast<size_t>(length));
          peer->complete = true;
          break;
        }
        continue;
      }
      // A peer that closes before its request is whole gets no answer.
      if (n < 0) refused = true;
      break;
    }
    if (refused || (!peer->complete && now > peer->deadlineMs)) DropPeer(i);
  }
  return progress;
}

bool TerravaneSocketServer::ServeOneRequest() {
  for (RUDPeer* peer : peers) {
    if (!peer->complete || peer->answering) continue;
    const size_t length = peer->bytes.size() - 4;
    gathered = static_cast<char*>(std::malloc(length + 1));
    if (gathered) {
      std::memcpy(gathered, peer->bytes.data() + 4, length);
      gathered[length] = '\0';
    }
    std::string().swap(peer->bytes);
    peer->complete = false;
    peer->answering = true;
    // The answer is kept on the link and leaves over the coming polls.
    NETHoldSends(peer->link, 1);
    client = peer->link;
    busy = 1;
    HandleConnection();
    busy = 0;
    std::free(gathered);
    gathered = nullptr;
    client = nullptr;
    // The answer gets a bound of its own, so a peer that stops reading
    // cannot keep its connection.
    peer->deadlineMs = MonotonicMillis() + timeoutMs;
    return true;
  }
  return false;
}

void TerravaneSocketServer::SendAnswers() {
  const int64_t now = MonotonicMillis();
  for (size_t i = peers.size(); i-- > 0;) {
    RUDPeer* peer = peers[i];
    if (!peer->answering) continue;
    const int64_t left = NETSendHeld(peer->link);
    if (left <= 0 || now > peer->deadlineMs) DropPeer(i);
  }
}

char* TerravaneSocketServer::ReadRequest() {
  if (gathered) {
    char* body = gathered;
    gathered = nullptr;
    return body;
  }
  if (!client || (NETFlags(client) & NET_DEAD)) return nullptr;
  // The whole request must arrive within the bound, however the peer
  // spreads its bytes.
  NETSetDeadline(client, timeoutMs);
  unsigned char prefix[4] = {};
  if (XDRAccept(client, 5, 4, prefix) < 4) return nullptr;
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
  char* name = body.get();
  while (*name == '?') name++;
  const char* parameters = nullptr;
  if (char* mark = std::strchr(name, '?')) {
    *mark = '\0';
    if (mark[1]) parameters = mark + 1;
  }
  if (!*name) return;
  if (parameters && RUDCountParameters(parameters) > kMaxRequestParameters) return;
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
  // cannot hold the program when it is sent at once.
  NETSetDeadline(GetClient(), GetTimeoutMs());
  IMPFatalScope trappable(0);
  IMPTrapCallBody([handler, &request, &connection] { handler->Handle(&request, &connection); });
}
