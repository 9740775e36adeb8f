// A data server for the client tests: a thread that listens on loopback,
// takes one connection and runs a script against it with plain socket
// calls (the library's links are for one thread only). Values go in host
// order, as a server on the same machine sends them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class ServerPeer {
 public:
  explicit ServerPeer(int fd) : fd_(fd) {}

  bool Read(void* bytes, size_t n) {
    auto* p = static_cast<char*>(bytes);
    while (n > 0) {
      ssize_t got = recv(fd_, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= got;
    }
    return true;
  }
  void Write(const void* bytes, size_t n) {
    auto* p = static_cast<const char*>(bytes);
    while (n > 0) {
      ssize_t put = send(fd_, p, n, MSG_NOSIGNAL);
      if (put <= 0) return;
      p += put;
      n -= put;
    }
  }
  int32_t Int() {
    int32_t v = -999;
    Read(&v, 4);
    return v;
  }
  std::vector<int32_t> Ints(int n) {
    std::vector<int32_t> v(n);
    Read(v.data(), 4 * n);
    return v;
  }
  double Double() {
    double v = 0;
    Read(&v, 8);
    return v;
  }
  std::string Text() {
    int32_t n = Int();
    if (n < 0 || n > 100000) return "<bad length>";
    std::string s(n, '\0');
    Read(&s[0], n);
    return s;
  }
  // A request header: answers the request code (-1 when the link broke or
  // the header is not one).
  int Request() {
    uint32_t h[4];
    if (!Read(h, 16) || h[0] != 0x21122112u || h[2] != 1 || h[3] != 0) return -1;
    return static_cast<int>(h[1]);
  }

  void PutInt(int32_t v) { Write(&v, 4); }
  void PutInts(const std::vector<int32_t>& v) { Write(v.data(), 4 * v.size()); }
  void PutDouble(double v) { Write(&v, 8); }
  void PutFloat(float v) { Write(&v, 4); }
  void PutText(const std::string& s) {
    PutInt(static_cast<int32_t>(s.size()));
    Write(s.data(), s.size());
  }
  void Reply(int32_t value = 0, int32_t status = 0) {
    uint32_t h[4] = {0x21122112u, static_cast<uint32_t>(value), static_cast<uint32_t>(status), 0};
    Write(h, 16);
  }

 private:
  int fd_;
};

class ScriptedServer {
 public:
  explicit ScriptedServer(std::function<void(ServerPeer&)> script) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script] {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      ServerPeer peer(fd);
      script(peer);
      // Nothing more comes from here; then wait for the client to hang up,
      // so that nothing it sends last is met by a reset.
      shutdown(fd, SHUT_WR);
      char c;
      while (recv(fd, &c, 1, 0) > 0) {
      }
      close(fd);
    });
  }
  ~ScriptedServer() {
    Join();
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }
  // Waits for the script's end (after the client closed the link).
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};
