// The socket calls over BSD sockets: name look-up through getaddrinfo, TCP_NODELAY on every connection,
// MSG_NOSIGNAL sends, MSG_DONTWAIT for the calls that must not block, and poll for readiness.
#include "platform/socket/socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Successful calls do not reset this, so it means something only right after a call has failed.
thread_local int gLastError = 0;

// Must run directly after the failing call, before anything else can change errno. Passing the
// result through lets each caller keep its own failure code.
int Fail(int result) {
  gLastError = errno;
  return result;
}

// The IPv4 address a host name or dotted address stands for; false (the
// last error ENOENT) when it cannot be found.
bool LookUp(const char* host, in_addr* found) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // getaddrinfo answers with codes of its own rather than through errno, hence the fixed error
  // below. The AF_INET hint is what makes the cast to sockaddr_in valid, and the first address
  // found is the one used.
  if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) {
    gLastError = ENOENT;
    return false;
  }
  *found = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
  freeaddrinfo(list);
  return true;
}

}  // namespace

int PLTSocketStream() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return s < 0 ? Fail(-1) : s;
}

int PLTSocketConnect(int socket, const char* host, int port) {
  sockaddr_in address{};
  // The socket has not been touched yet at this point. On every failure here it stays open and
  // remains the caller's to close.
  if (!LookUp(host, &address.sin_addr)) return 0;
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  while (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINTR) return Fail(-1);
  }
  // Requests are small and answered at once; waiting to fill a segment
  // only adds latency to every exchange.
  int on = 1;
  // The result is ignored because the connection works without the option, only more slowly.
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return 1;
}

namespace {

// The result tells which step failed, and `boundPort` is written only when all of them succeeded.
// The address arrives by value, so filling in the family and port leaves the caller's copy alone.
int BindAndListen(int socket, sockaddr_in address, int port, int backlog, int* boundPort) {
  int on = 1;
  // Has to precede bind to have an effect. It lets a restarted server take its port again while
  // old connections on it are still in TIME_WAIT.
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Fail(0);
  socklen_t length = sizeof address;
  // This overwrites `address` with what was really bound: asked for port 0, the system might pick
  // 40123, and that is the number stored for the caller.
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return Fail(-1);
  if (::listen(socket, backlog) != 0) return Fail(-2);
  if (boundPort) *boundPort = ntohs(address.sin_port);
  return 1;
}

}  // namespace

int PLTSocketListen(int socket, int port, int loopbackOnly, int backlog, int* boundPort) {
  sockaddr_in address{};
  address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  return BindAndListen(socket, address, port, backlog, boundPort);
}

int PLTSocketListenOn(int socket, const char* host, int port, int backlog, int* boundPort) {
  sockaddr_in address{};
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Dotted addresses are parsed first and so need no name look-up. A null or empty host skips both
  // steps and keeps INADDR_ANY.
  if (host && host[0] && inet_pton(AF_INET, host, &address.sin_addr) != 1 && !LookUp(host, &address.sin_addr))
    return -3;
  return BindAndListen(socket, address, port, backlog, boundPort);
}

int PLTSocketLocalAddress(int socket, char* buffer, size_t size) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return Fail(0);
  // The longest dotted address takes 16 bytes with its terminator. A buffer too small for the text
  // makes inet_ntop fail.
  if (!inet_ntop(AF_INET, &address.sin_addr, buffer, static_cast<socklen_t>(size))) return Fail(0);
  return 1;
}

int PLTSocketPeerAddress(int socket, char* buffer, size_t size) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return Fail(0);
  if (address.sin_family != AF_INET) return 0;
  if (!inet_ntop(AF_INET, &address.sin_addr, buffer, static_cast<socklen_t>(size))) return Fail(0);
  return 1;
}

int PLTSocketSetTimeout(int socket, int timeoutMs) {
  // An all-zero timeval means no limit to the system, which is how 0 and negative values lift an
  // earlier bound. 1500 ms becomes 1 s and 500000 µs.
  timeval limit{};
  if (timeoutMs > 0) {
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
  }
  if (setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return Fail(0);
  if (setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) return Fail(0);
  return 1;
}

int PLTSocketAccept(int socket) {
  for (;;) {
    // An accepted socket does not inherit close-on-exec from the listening one, so the flag is
    // asked for again here.
    int s = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0) {
      int on = 1;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return s;
    }
    if (errno != EINTR) return Fail(-1);
  }
}

// May take fewer than `count` bytes, so the caller has to send the rest itself.
int64_t PLTSocketSend(int socket, const void* bytes, size_t count) {
  ssize_t n = ::send(socket, bytes, count, MSG_NOSIGNAL);
  return n < 0 ? Fail(-1) : n;
}

int64_t PLTSocketRecv(int socket, void* bytes, size_t count) {
  ssize_t n = ::recv(socket, bytes, count, 0);
  return n < 0 ? Fail(-1) : n;
}

int64_t PLTSocketSendNow(int socket, const void* bytes, size_t count) {
  // MSG_DONTWAIT covers this one call and leaves the socket blocking for the others.
  ssize_t n = ::send(socket, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
  return n < 0 ? Fail(-1) : n;
}

int64_t PLTSocketRecvNow(int socket, void* bytes, size_t count) {
  ssize_t n = ::recv(socket, bytes, count, MSG_DONTWAIT);
  return n < 0 ? Fail(-1) : n;
}

// A bound set by PLTSocketSetTimeout that runs out arrives as EAGAIN, the same as a call that
// would have had to wait.
int PLTSocketRetryable(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

int PLTSocketClose(int socket) { return ::close(socket) == 0 ? 0 : Fail(-1); }

int PLTSocketPoll(const int* sockets, int count, int timeoutMs, unsigned char* readable) {
  std::vector<pollfd> fds(count > 0 ? count : 0);
  for (int i = 0; i < count; i++) fds[i] = pollfd{sockets[i], POLLIN, 0};
  // A signal is not retried here: the call answers -1 with EINTR, which PLTSocketRetryable
  // accepts, and the caller decides how much time is left.
  int n = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
  if (n < 0) return Fail(-1);
  int ready = 0;
  for (int i = 0; i < count; i++) {
    // A peer that hung up or a socket in error counts as readable: the
    // next receive on it then reports the end.
    readable[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
    ready += readable[i];
  }
  return ready;
}

int PLTHostName(char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  if (gethostname(buffer, size) != 0) return Fail(0);
  // gethostname may leave a cut-off name without its terminator, so the last byte is always set.
  buffer[size - 1] = '\0';
  return 1;
}

int PLTSocketLastError() { return gLastError; }
