// A map client over loopback for the server cases: framed requests sent
// from a thread of their own, the answer read up to the server's close,
// while the test polls the server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>

#include "cv/mapmodel/messagecentre.h"
#include "cv/mapserver/webserver.h"

namespace serverclient {

inline std::string Prefix(uint32_t n) {
  const char bytes[4] = {static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff),
                         static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 24 & 0xff)};
  return std::string(bytes, 4);
}
inline std::string Framed(const std::string& body) { return Prefix(static_cast<uint32_t>(body.size())) + body; }

inline int Connect(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  // With nobody listening, the kernel can join a socket to itself when it
  // picks the wanted port as the source: that is no server.
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_port == address.sin_port) {
    close(s);
    return -1;
  }
  timeval limit{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return s;
}

// Sends the bytes and reads the answer up to the server's close. With
// `hangUp` it closes as soon as it has sent.
inline std::future<std::string> Ask(int port, std::string bytes, bool hangUp = false) {
  int s = Connect(port);
  return std::async(std::launch::async, [s, bytes, hangUp] {
    std::string answer;
    if (s < 0) return std::string("<refused>");
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (!hangUp) {
      char buffer[4096];
      for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    }
    close(s);
    return answer;
  });
}

// Reads a connected socket up to the server's close, on a thread of its
// own, and closes it.
inline std::future<std::string> ReadAll(int s) {
  return std::async(std::launch::async, [s] {
    std::string answer;
    char buffer[65536];
    for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(s);
    return answer;
  });
}

inline bool Ready(std::future<std::string>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Polls the server until the client is done (or gives up): polls that
// do not wait come round fast, so the bound is a time.
inline std::string Serve(TerravaneSocketServer* server, std::future<std::string>& client) {
  const auto start = std::chrono::steady_clock::now();
  while (!Ready(client) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) server->Poll();
  return client.get();
}

// The current web server on a free port, polled briefly.
inline TerravaneSocketServer* StartServer() {
  SetWebServerFactory(new WebServerFactory(-1));
  StartWebServer();
  auto* started = dynamic_cast<TerravaneSocketServer*>(GetWebServer());
  if (started) started->SetWaitMs(20);
  return started;
}

// One request through the server, as a client makes it.
inline std::string Request(TerravaneSocketServer* server, const std::string& body) {
  auto client = Ask(server->GetPort(), Framed(body));
  return Serve(server, client);
}

// The first line of the message centre's last message.
inline std::string LastMessage() {
  TYRNMessageCentre* centre = GetMessageCentre();
  if (centre->GetChildCount() == 0) return "";
  auto* message = static_cast<TYRNMessage*>(centre->GetChild(centre->GetChildCount() - 1));
  StringList lines = message->GetLinesRef();
  return lines && lines[0] ? lines[0] : "";
}

}  // namespace serverclient
