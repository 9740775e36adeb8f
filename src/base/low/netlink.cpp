// The link records (socket, flags, deadline, bytes held back) and the select block a listener shares with its
// connections, whose sockets wake the serving thread's sleeps; advertising, connecting, selecting and transfers.
#include "base/low/netlink.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/process.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "platform/clock/clock.h"
#include "platform/socket/socket.h"

namespace {

// The sockets a listener serves: itself and its accepted connections. The
// listener and every connection hold it, so whichever closes last frees it.
// Its sockets end the sleeps of the thread that serves them, so that a new
// connection or request is taken as soon as the loop's next round runs.
struct SelectBlock {
  int count = 0;
  int sockets[NET_SELECT_SLOTS] = {};
  int users = 0;
  IMPInputWaker waker = nullptr;
  void* wakerData = nullptr;

  void Add(int s) {
    if (count < NET_SELECT_SLOTS) {
      sockets[count++] = s;
      IMPWatchDescriptor(s);
      IMPSetInputWaker(s, waker, wakerData);
    }
  }
  void SetWaker(IMPInputWaker fn, void* data) {
    waker = fn;
    wakerData = fn ? data : nullptr;
    for (int i = 0; i < count; i++) IMPSetInputWaker(sockets[i], waker, wakerData);
  }
  void Remove(int s) {
    for (int i = 0; i < count; i++) {
      if (sockets[i] != s) continue;
      std::memmove(sockets + i, sockets + i + 1, (count - i - 1) * sizeof(int));
      count--;
      IMPUnwatchDescriptor(s);
      return;
    }
  }
};

struct NetLink {
  NetLink* next;
  FILE* handle;
  int socket;
  int flags;
  SelectBlock* block;
  int64_t deadlineMs;  // monotonic; 0 without a bound
  int holding = 0;     // NETSend keeps its bytes in `held`
  std::string held;
  size_t heldSent = 0;  // of `held`, already sent
};

NetLink* gLinks = nullptr;
int gInitialised = 0;
int gAccepted = 0;
char* gHostName = nullptr;

NetLink* PushLink(int socket) {
  auto* link = new NetLink{gLinks, nullptr, socket, 0, nullptr, 0, 0, {}, 0};
  gLinks = link;
  return link;
}

void DropLink(NetLink* link) {
  for (NetLink** p = &gLinks; *p; p = &(*p)->next) {
    if (*p == link) {
      *p = link->next;
      break;
    }
  }
  delete link;
}

void ReleaseBlock(NetLink* link) {
  SelectBlock* block = link->block;
  if (!block) return;
  block->Remove(link->socket);
  link->block = nullptr;
  if (--block->users == 0) delete block;
}

// The record of a handle, moved to the front; error 11 for any other.
NetLink* FindLink(FILE* handle) {
  if (!handle || !Promote(handle, &gLinks)) IMPErrMsg(11, IMP_FATAL);
  return gLinks;
}

NetLink* LookupQuietly(FILE* handle) { return handle && Promote(handle, &gLinks) ? gLinks : nullptr; }

void FreeHostName() {
  std::free(gHostName);
  gHostName = nullptr;
}

// Moves the whole count, or marks the link dead. `receive` picks the
// direction; the name is for the trace.
int Transfer(NetLink* link, char* bytes, int count, bool receive) {
  const char* op = receive ? "NETAccept" : "NETSend";
  if (link->flags & NET_DEAD) return 0;
  if (!receive && link->holding) {
    link->held.append(bytes, static_cast<size_t>(count > 0 ? count : 0));
    return 1;
  }
  int64_t done = 0;
  while (done < count) {
    if (link->deadlineMs) {
      // A peer that stalls must not hold the caller past its bound, however
      // it spreads its bytes.
      int64_t left = link->deadlineMs - PLTMonotonicMillis();
      if (left <= 0) {
        link->flags |= NET_DEAD;
        Debug("<%s(%s) ... deadline passed, socket marked as NET_DEAD>", op, fp2name(link->handle));
        return 0;
      }
      PLTSocketSetTimeout(link->socket, static_cast<int>(left));
    }
    int64_t n = receive ? PLTSocketRecv(link->socket, bytes + done, count - done)
                        : PLTSocketSend(link->socket, bytes + done, count - done);
    if (n > 0) {
      done += n;
      continue;
    }
    int error = n < 0 ? PLTSocketLastError() : 0;
    if (n < 0 && PLTSocketRetryable(error)) continue;
    link->flags |= NET_DEAD;
    Debug("<%s(%s) ... socket marked as NET_DEAD, errno = %d, bytes = %d>", op, fp2name(link->handle), error,
          static_cast<int>(n));
    return 0;
  }
  return 1;
}

FILE* Advertise(const char* name, int* port, int* pid, bool loopbackOnly, const char* address = nullptr) {
  NETInit();
  DebugOver(3, "<NETAdvertise(%s)>\n", name ? name : "");
  int s = PLTSocketStream();
  if (s < 0) return nullptr;
  int wanted = 0;
  if (name && strncasecmp(name, "PORT=", 5) == 0) wanted = std::atoi(name + 5);
  int bound = 0;
  int result = address ? PLTSocketListenOn(s, address, wanted, 20, &bound)
                       : PLTSocketListen(s, wanted, loopbackOnly, 20, &bound);
  if (result != 1) {
    const char* step = result == 0 ? "bind" : result == -1 ? "getsockname" : result == -3 ? "address" : "listen";
    Debug("<NETAdvertise() ... %s failed, errno = %d\n", step, PLTSocketLastError());
    PLTSocketClose(s);
    return nullptr;
  }
  NetLink* link = PushLink(s);
  if (port) *port = bound;
  if (pid) *pid = IMPGetPID();
  link->handle = static_cast<FILE*>(fpAlloc(name ? name : "", GDB_FORMAT_SOCKET, nullptr));
  link->flags = NET_LISTENER;
  link->block = new SelectBlock;
  link->block->users = 1;
  link->block->Add(s);
  DebugOver(3, "NETAdvertise() ... address = %d,%d>\n", bound, IMPGetPID());
  return link->handle;
}

// Host and port text of an address: the host ends at the first blank
// outside double quotes (quotes are dropped), at most 255 characters; the
// port text at most 8.
void SplitAddress(const char* address, std::string* host, std::string* port) {
  const char* p = address ? address : "";
  bool quoted = false;
  for (; *p && (quoted || *p != ' '); p++) {
    if (*p == '"') {
      quoted = !quoted;
      continue;
    }
    if (host->size() < 255) host->push_back(*p);
  }
  while (*p == ' ') p++;
  for (; *p && *p != ' ' && port->size() < 8; p++) port->push_back(*p);
}

}  // namespace

int NETInit() {
  if (gInitialised) return 1;
  DebugOver(3, "<NETInit>\n");
  gInitialised = 1;
  return 1;
}

FILE* NETOpen(const char* address, int port, int pid) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    DebugOver(3, "<NETOpen(%s,%d,%d)>\n", address ? address : "", port, pid);
    NETInit();
    std::string host, portText;
    SplitAddress(address, &host, &portText);
    if (host.empty()) host = "localhost";
    if (!portText.empty()) port = std::atoi(portText.c_str());
    int s = PLTSocketStream();
    if (s < 0) return nullptr;
    int connected = PLTSocketConnect(s, host.c_str(), port);
    if (connected != 1) {
      if (connected == 0)
        Debug("<gethostbyname(%s) failed>\n", host.c_str());
      else
        Debug("<NETOpen() ... connect failed, errno = %d>\n", PLTSocketLastError());
      PLTSocketClose(s);
      return nullptr;
    }
    NetLink* link = PushLink(s);
    link->handle = static_cast<FILE*>(fpAlloc(address ? address : "", GDB_FORMAT_SOCKET, nullptr));
    return link->handle;
  });
}

FILE* NETAdvertise(const char* name, int* port, int* pid) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Advertise(name, port, pid, false); });
}

FILE* NETAdvertiseLocal(const char* name, int* port, int* pid) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Advertise(name, port, pid, true); });
}

FILE* NETAdvertiseOn(const char* name, const char* address, int* port, int* pid) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Advertise(name, port, pid, false, address ? address : ""); });
}

void NETSetDeadline(FILE* handle, int timeoutMs) {
  NetLink* link = LookupQuietly(handle);
  if (!link) return;
  link->deadlineMs = timeoutMs > 0 ? PLTMonotonicMillis() + timeoutMs : 0;
  if (!link->deadlineMs) PLTSocketSetTimeout(link->socket, 0);
}

int NETLocalAddress(FILE* handle, char* buffer, size_t size) {
  NetLink* link = LookupQuietly(handle);
  return link && buffer && size ? PLTSocketLocalAddress(link->socket, buffer, size) : 0;
}

int NETPeerAddress(FILE* handle, char* buffer, size_t size) {
  NetLink* link = LookupQuietly(handle);
  return link && buffer && size ? PLTSocketPeerAddress(link->socket, buffer, size) : 0;
}

FILE* NETSelect(FILE* handle, int timeoutMs) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    NetLink* link = FindLink(handle);
    DebugOver(4, "<NETSelect(%s,%d)>\n", fp2name(handle), timeoutMs);
    if (link->flags & NET_DEAD) {
      Debug("<NETSelect() ... link is NET_DEAD!>\n");
      return nullptr;
    }
    if (!(link->flags & NET_LISTENER) || !link->block) return nullptr;
    SelectBlock* block = link->block;
    unsigned char readable[NET_SELECT_SLOTS];
    int n = PLTSocketPoll(block->sockets, block->count, timeoutMs, readable);
    if (n < 0) {
      Debug("<NETSelect() ... select() failed, errno = %d>\n", PLTSocketLastError());
      std::fprintf(stderr, "NETSelect: %s\n", std::strerror(PLTSocketLastError()));
      return nullptr;
    }
    if (n == 0) return nullptr;
    for (int i = 0; i < block->count; i++) {
      if (!readable[i] || block->sockets[i] != link->socket) continue;
      int s = PLTSocketAccept(link->socket);
      if (s < 0) return nullptr;
      IMPInputTaken(link->socket);
      NetLink* accepted = PushLink(s);
      accepted->block = block;
      block->users++;
      block->Add(s);
      accepted->flags = NET_ACCEPTED;
      gAccepted++;
      char name[64];
      std::snprintf(name, sizeof name, "ZYQNET_Client_%d", gAccepted);
      accepted->handle = static_cast<FILE*>(fpAlloc(name, GDB_FORMAT_SOCKET, nullptr));
      DebugOver(3, "<NETSelect() ... accept()'ed new connecton>\n");
      return accepted->handle;
    }
    int lowest = -1;
    for (int i = 0; i < block->count; i++)
      if (readable[i] && (lowest < 0 || block->sockets[i] < lowest)) lowest = block->sockets[i];
    for (NetLink* l = gLinks; l; l = l->next)
      if (l->socket == lowest && l->block == block) return l->handle;
    return nullptr;
  });
}

void NETWakeOnInput(FILE* handle, IMPInputWaker waker, void* data) {
  NetLink* link = LookupQuietly(handle);
  if (link && (link->flags & NET_LISTENER) && link->block) link->block->SetWaker(waker, data);
}

int NETSend(FILE* handle, const void* bytes, int count) {
  return IMPTrapValue(0, [&] {
    NetLink* link = FindLink(handle);
    DebugOver(3, "<NETSend(%s,%d)>\n", fp2name(handle), count);
    return Transfer(link, static_cast<char*>(const_cast<void*>(bytes)), count, false);
  });
}

int NETAccept(FILE* handle, void* buffer, int count) {
  return IMPTrapValue(0, [&] {
    NetLink* link = FindLink(handle);
    DebugOver(3, "<NETAccept(%s,%d)>\n", fp2name(handle), count);
    return Transfer(link, static_cast<char*>(buffer), count, true);
  });
}

int NETPendingRead(FILE* handle, int timeoutMs) {
  return IMPTrapValue(0, [&] {
    NetLink* link = FindLink(handle);
    if (link->flags & NET_DEAD) return 0;
    unsigned char readable = 0;
    int n = PLTSocketPoll(&link->socket, 1, timeoutMs, &readable);
    if (n < 0) {
      Debug("NETPendingRead error\n");
      std::fprintf(stderr, "NETPendingRead: %s\n", std::strerror(PLTSocketLastError()));
      return 0;
    }
    return readable ? 1 : 0;
  });
}

int NETReceiveNow(FILE* handle, void* buffer, int count) {
  return IMPTrapValue(-1, [&] {
    NetLink* link = FindLink(handle);
    if (link->flags & NET_DEAD) return -1;
    for (;;) {
      int64_t n = PLTSocketRecvNow(link->socket, buffer, static_cast<size_t>(count > 0 ? count : 0));
      if (n > 0) {
        IMPInputTaken(link->socket);
        return static_cast<int>(n);
      }
      const int error = n < 0 ? PLTSocketLastError() : 0;
      if (n < 0 && error == EINTR) continue;
      if (n < 0 && PLTSocketRetryable(error)) return 0;
      link->flags |= NET_DEAD;
      return -1;
    }
  });
}

void NETHoldSends(FILE* handle, int on) {
  if (NetLink* link = LookupQuietly(handle)) link->holding = on ? 1 : 0;
}

int64_t NETSendHeld(FILE* handle) {
  return IMPTrapValue<int64_t>(-1, [&]() -> int64_t {
    NetLink* link = FindLink(handle);
    if (link->flags & NET_DEAD) return -1;
    while (link->heldSent < link->held.size()) {
      int64_t n =
          PLTSocketSendNow(link->socket, link->held.data() + link->heldSent, link->held.size() - link->heldSent);
      if (n > 0) {
        link->heldSent += static_cast<size_t>(n);
        continue;
      }
      const int error = n < 0 ? PLTSocketLastError() : 0;
      if (n < 0 && error == EINTR) continue;
      if (n < 0 && PLTSocketRetryable(error)) break;
      link->flags |= NET_DEAD;
      return -1;
    }
    const int64_t left = static_cast<int64_t>(link->held.size() - link->heldSent);
    if (!left) {
      link->held.clear();
      link->held.shrink_to_fit();
      link->heldSent = 0;
    }
    return left;
  });
}

void NETClose(FILE* handle) {
  IMPTrap([&] {
    NetLink* link = FindLink(handle);
    DebugOver(3, "<NETClose(%s)>\n", fp2name(handle));
    ReleaseBlock(link);
    // A dead link's socket is closed too: its descriptor would otherwise
    // stay taken for the life of the process.
    PLTSocketClose(link->socket);
    DropLink(link);
    fpDealloc(handle);
  });
}

int NETFlags(FILE* handle) {
  NetLink* link = LookupQuietly(handle);
  return link ? link->flags : 0;
}

void NETSetFlags(FILE* handle, int flags) {
  if (NetLink* link = LookupQuietly(handle)) link->flags = flags;
}

void NETFlush(FILE*) {}

const char* NETHostname() {
  NETInit();
  if (gHostName) return gHostName;
  char name[256];
  gHostName = IMPCopyText(PLTHostName(name, sizeof name) ? name : "Unknown");
  IMPAtExit(FreeHostName);
  return gHostName;
}
