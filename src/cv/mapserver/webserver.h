// The map server: a TCP listener polled from the GUI thread through
// delayed events, one length-prefixed request per connection, dispatched
// by name to a handler child of the server, which writes its answer back
// as raw bytes before the connection is closed.
//
// Safe by default: the listener binds the loopback interface unless the
// user names another address ("-webaddress ADDRESS" on the command line,
// else the preference "WebServerAddress"); a request must arrive, and its
// answer leave, within "WebServerTimeout" seconds each (default 30), so a
// peer that stalls is dropped and the dispatcher keeps running. A request
// of more than 1,000,000 bytes or 10,000 parameters is refused unanswered.
//
// Connections never wait for each other: every poll takes the bytes that
// have arrived on each connection and sends what each peer takes of its
// answer, without waiting on any; one complete request is served per
// poll, its answer kept and sent over the following polls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class RUDRequest;
struct RUDPeer;

// The client link a handler writes its answer to. Deleting it leaves the
// link open: the server closes it after the handler returns.
struct ZYQ_API RUDConnection {
  explicit RUDConnection(FILE* client) : client(client) {}
  virtual ~RUDConnection() = default;

  FILE* client;
};

class ZYQ_API TerravaneServer : public TYRNObject {
 public:
  TerravaneServer(TYRNObject* parent, const char* name);
  ~TerravaneServer() override;
  const char* GetClassName() const override { return "TerravaneServer"; }

  virtual void HandleConnection() = 0;
};

// Told about a running server at most about eight times a second.
class ZYQ_API RUDSocketObserver : public TYRNObject {
 public:
  RUDSocketObserver(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RUDSocketObserver"; }

  virtual void Heartbeat() = 0;
};

class ZYQ_API TerravaneSocketServer : public TerravaneServer {
 public:
  // Opens the listener (port -1: any free port) and starts polling; a
  // port that cannot be opened raises "@PortOpened:Port %d already opened".
  TerravaneSocketServer(TYRNObject* parent, const char* name, int port);
  ~TerravaneSocketServer() override;
  const char* GetClassName() const override { return "TerravaneSocketServer"; }
  void DestroyRespond() override;

  void AddHeartbeatObserver(TYRNObject* observer);
  void RemoveHeartbeatObserver(TYRNObject* observer);
  // The current client's request body (the caller frees it with
  // std::free), or null when the framing is refused.
  char* ReadRequest();
  // Connections whose request is still arriving or whose answer is still
  // leaving.
  int GetPeerCount() const { return static_cast<int>(peers.size()); }

  // -1 until the listener is open, then the port it is bound to.
  int GetPort() const { return port; }
  FILE* GetListener() const { return listener; }
  FILE* GetClient() const { return client; }
  TYRNObject* GetObservers() const { return observers; }

  // One poll: serves at most one connection and sends due heartbeats.
  // The poll event calls it; tests call it directly.
  void Poll();

  // Monotonic milliseconds; replaced by tests to drive the heartbeat.
  using Clock = int64_t (*)();
  static Clock SetClock(Clock clock);
  // How long reading a request, and then writing its answer, may take.
  void SetTimeoutMs(int milliseconds) { timeoutMs = milliseconds; }
  int GetTimeoutMs() const { return timeoutMs; }
  // How long one poll waits for a connection (100 ms).
  void SetWaitMs(int milliseconds) { waitMs = milliseconds; }

 private:
  static void PollCB(XOMEvent* event);
  void ArmPoll(double seconds);
  // Input on its sockets ended the loop's sleep: the poll waiting out its
  // interval is due now.
  static void InputArrived(void* server);
  // Whether it took a connection or bytes of a request.
  bool AcceptAndGather();
  // Whether it served one.
  bool ServeOneRequest();
  void SendAnswers();
  void DropPeer(size_t index);
  void DropAllPeers();

  int port = -1;
  FILE* listener = nullptr;
  FILE* client = nullptr;
  TYRNObject* observers = nullptr;
  int timeoutMs = 30000;
  int waitMs = 100;
  int busy = 0;
  int64_t lastBeatMs = -1;
  std::vector<RUDPeer*> peers;
  // The body gathered for the current client, until ReadRequest takes it.
  char* gathered = nullptr;
};

class ZYQ_API TerravaneWebServer : public TerravaneSocketServer {
 public:
  TerravaneWebServer(TYRNObject* parent, const char* name, int port);
  const char* GetClassName() const override { return "TerravaneWebServer"; }

  void HandleConnection() override;
};

struct ZYQ_API WebServerFactory {
  explicit WebServerFactory(int port) : port(port) {}
  virtual ~WebServerFactory() = default;
  // The server named "WebServer_<port>" with its handlers; null when it
  // could not be made. Errors unwind to the caller's trap.
  virtual TerravaneServer* Create();

  int port;
};

ZYQ_API TerravaneServer* GetWebServer();
ZYQ_API void DestroyWebServer();
// Takes ownership; the former factory is deleted.
ZYQ_API void SetWebServerFactory(WebServerFactory* factory);
ZYQ_API void DestroyWebServerFactory();
// Creates the server through the current factory under an error trap; a
// trapped error leaves no server and its number and text in the runtime.
ZYQ_API void StartWebServer();

// The address the listener binds: "-webaddress" on the command line, else
// the preference "WebServerAddress", else 127.0.0.1.
const char* WebServerBindAddress();
// Whether handlers that run scripts or write files may be served: the
// preference "WebServerAllowScripts" (True/False, default False).
int WebServerScriptsAllowed();
// The application's web-server link: installs a factory for the port and
// starts the server through it.
void TKVStartWebServer(int port);
