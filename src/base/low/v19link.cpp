// The link records and the server role's sockets, connecting with the status handshake that reads the server's
// capabilities, listening and selecting, whole transfers that mark a broken link dead, and the little-endian fields.
#include "base/low/v19link.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "platform/socket/socket.h"

namespace {

// Flags start as V19_SERVER_SIDE for a listener or an accepted connection, and as 0 for an opened
// link until its handshake ends; V19_DEAD is added once a transfer breaks.
struct V19Link {
  V19Link* next;
  int socket;
  int flags;
};

// New records go in at the front, and Drop unlinks and deletes them. A socket without a record
// here can neither send nor receive, because Transfer looks it up first.
V19Link* gLinks = nullptr;

// The server role's sockets: the listener and its connections, at most 64.
int gMaster[64];
int gMasterCount = 0;

// Closes the gap and keeps the order: with 5, 7, 9 in the table, removing 7 moves one entry and
// leaves 5, 9. A socket that is not in the table changes nothing.
void MasterRemove(int s) {
  for (int i = 0; i < gMasterCount; i++) {
    if (gMaster[i] != s) continue;
    std::memmove(gMaster + i, gMaster + i + 1, (gMasterCount - i - 1) * sizeof(int));
    gMasterCount--;
    return;
  }
}

// The record of a socket, moved to the front; a new record for -1; null
// (after error 345, which unwinds to an armed trap) for any other.
V19Link* V19Promote(int socket) {
  V19Link* prev = nullptr;
  for (V19Link* l = gLinks; l; prev = l, l = l->next) {
    if (l->socket != socket) continue;
    // A null prev means the record is already in front; relinking it then would make it point to
    // itself.
    if (prev) {
      prev->next = l->next;
      l->next = gLinks;
      gLinks = l;
    }
    return l;
  }
  if (socket == -1) {
    gLinks = new V19Link{gLinks, -1, 0};
    return gLinks;
  }
  IMPError(345, IMP_FATAL, "%s", "@AttemptToPromoteNonExistentV19Link:Attempt to promote a non-existent V19Link.");
  return nullptr;
}

// Unlike V19Promote, this leaves the order alone and raises no error for an unknown socket.
V19Link* Lookup(int socket) {
  for (V19Link* l = gLinks; l; l = l->next)
    if (l->socket == socket) return l;
  return nullptr;
}

void Drop(V19Link* link) {
  // Walking the pointers rather than the records lets the first record be unlinked just like a
  // later one.
  for (V19Link** p = &gLinks; *p; p = &(*p)->next) {
    if (*p == link) {
      *p = link->next;
      break;
    }
  }
  delete link;
}

// Repeats until count bytes have moved, since a stream socket may take or give fewer per call: a
// 32-byte header arriving as 20 and then 12 bytes takes two turns.
int Transfer(int socket, char* bytes, int count, bool receive) {
  V19Link* link = Lookup(socket);
  if (!link || (link->flags & V19_DEAD)) return 0;
  for (int done = 0; done < count;) {
    int64_t n =
        receive ? PLTSocketRecv(socket, bytes + done, count - done) : PLTSocketSend(socket, bytes + done, count - done);
    // Part of the block may already have moved, so the place in the stream is lost. The flag makes
    // every later transfer on this link return 0 without touching the socket.
    if (n <= 0) {
      link->flags |= V19_DEAD;
      return 0;
    }
    done += static_cast<int>(n);
  }
  return 1;
}

// Reads the status block after the first request and sends the same bytes back with the second. A
// broken link and a wrong magic number both give 0, so the caller tells them apart by V19_DEAD.
int Handshake(int s) {
  char status[V19_STATUS_BYTES];
  int32_t reply[V19_HEADER_WORDS];
  if (!V19SendHeader(s, 13, 0) || !V19Accept(s, status, sizeof status)) return 0;
  if (!V19SendHeader(s, 13, 1) || !V19Send(s, status, sizeof status) || !V19AcceptBlock(s, reply)) return 0;
  return static_cast<uint32_t>(reply[0]) == V19_HANDSHAKE_MAGIC ? reply[1] : 0;
}

}  // namespace

void V19PutDouble(uint8_t* at, double value) {
  uint64_t v;
  std::memcpy(&v, &value, sizeof v);
  // The lowest byte goes first whatever the host's order: 1.0 becomes six zero bytes, then F0 and
  // 3F.
  for (int i = 0; i < 8; i++) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

double V19GetDouble(const uint8_t* at) {
  uint64_t v = 0;
  // The cast must come before the shift, as a byte promoted to int cannot be shifted by 32 or
  // more.
  for (int i = 0; i < 8; i++) v |= static_cast<uint64_t>(at[i]) << (8 * i);
  double value;
  std::memcpy(&value, &v, sizeof value);
  return value;
}

void V19PutInt32s(uint8_t* at, const int32_t* values, int count) {
  for (int i = 0; i < count; i++) V19PutInt32(at + 4 * i, values[i]);
}

void V19GetInt32s(const uint8_t* at, int32_t* values, int count) {
  for (int i = 0; i < count; i++) values[i] = V19GetInt32(at + 4 * i);
}

int V19SendHeader(int link, int32_t code, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                  int32_t a7) {
  const int32_t words[V19_HEADER_WORDS] = {code, a1, a2, a3, a4, a5, a6, a7};
  uint8_t header[4 * V19_HEADER_WORDS];
  V19PutInt32s(header, words, V19_HEADER_WORDS);
  return V19Send(link, header, sizeof header);
}

int V19AcceptBlock(int link, int32_t* words) {
  uint8_t block[4 * V19_HEADER_WORDS];
  if (!V19Accept(link, block, sizeof block)) return 0;
  V19GetInt32s(block, words, V19_HEADER_WORDS);
  return 1;
}

void V19Abandon(int link) {
  if (V19Link* l = Lookup(link)) l->flags |= V19_DEAD;
}

int V19Open(const char* address, int port, int) {
  // Words: the device name (skipped), the host, the port text.
  std::string words[3];
  const char* p = address ? address : "";
  // Runs of blanks count as one, so the host is empty only when the address has fewer than two
  // words.
  for (std::string& w : words) {
    while (*p == ' ') p++;
    while (*p && *p != ' ') w.push_back(*p++);
  }
  std::string host = words[1].substr(0, 255);
  if (host.empty()) host = "localhost";
  if (!words[2].empty()) port = std::atoi(words[2].substr(0, 8).c_str());
  int s = PLTSocketStream();
  if (s < 0) return -1;
  if (PLTSocketConnect(s, host.c_str(), port) != 1) {
    PLTSocketClose(s);
    return -1;
  }
  // The record has to be in the list before the handshake, whose transfers look it up.
  V19Link* link = new V19Link{gLinks, s, 0};
  gLinks = link;
  int capabilities = Handshake(s);
  // A link that broke during the handshake is of no use.
  if (link->flags & V19_DEAD) {
    V19Close(s);
    return -1;
  }
  link->flags = capabilities;
  return s;
}

int V19Advertise(int, int* port, int* pid) {
  int s = PLTSocketStream();
  if (s < 0) return -1;
  int bound = 0;
  if (PLTSocketListen(s, 0, 0, 20, &bound) != 1) {
    PLTSocketClose(s);
    return -1;
  }
  gLinks = new V19Link{gLinks, s, V19_SERVER_SIDE};
  if (port) *port = bound;
  if (pid) *pid = IMPGetPID();
  gMasterCount = 0;
  gMaster[gMasterCount++] = s;
  return s;
}

// A waiting connection comes before waiting data: it is accepted and its new socket returned.
// Otherwise the lowest readable socket is the answer, 6 when 6 and 9 are both readable.
int V19Select(int listener, int timeoutMs) {
  V19Link* link = Lookup(listener);
  if (!link || (link->flags & V19_DEAD)) return -1;
  unsigned char readable[64];
  int n = PLTSocketPoll(gMaster, gMasterCount, timeoutMs, readable);
  if (n < 1) {
    if (n < 0) Debug("Socket select error\n");
    return -1;
  }
  for (int i = 0; i < gMasterCount; i++) {
    if (!readable[i] || gMaster[i] != listener) continue;
    int s = PLTSocketAccept(listener);
    if (s < 0) return -1;
    gLinks = new V19Link{gLinks, s, V19_SERVER_SIDE};
    if (gMasterCount < 64) gMaster[gMasterCount++] = s;
    return s;
  }
  int lowest = -1;
  for (int i = 0; i < gMasterCount; i++)
    if (readable[i] && (lowest < 0 || gMaster[i] < lowest)) lowest = gMaster[i];
  return lowest >= 0 && Lookup(lowest) ? lowest : -1;
}

int V19Send(int link, const void* bytes, int count) {
  return Transfer(link, static_cast<char*>(const_cast<void*>(bytes)), count, false);
}

int V19Accept(int link, void* bytes, int count) { return Transfer(link, static_cast<char*>(bytes), count, true); }

int V19Flags(int link) {
  V19Link* l = Lookup(link);
  return l ? l->flags : 0;
}

void V19Close(int socket) {
  // V19Promote raises a fatal error for an unknown socket; the trap ends the close there, before
  // anything is sent or closed.
  IMPTrap([&] {
    V19Link* link = V19Promote(socket);
    if (link->flags & V19_SERVER_SIDE)
      MasterRemove(socket);
    else
      V19SendHeader(socket, -1);
    // A dead link's socket is closed as well, or its descriptor would stay
    // taken for the life of the process.
    PLTSocketClose(socket);
    // Comes last, because the farewell header above still needs the record.
    Drop(link);
  });
}
