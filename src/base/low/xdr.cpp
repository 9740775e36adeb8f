// Typed items sent and accepted with their counts (an item too large for its buffer read to its end and dropped),
// and request headers whose magic number shows a swapped peer; a server's fatal errors arrive as plain errors.
#include "base/low/xdr.h"

#include <algorithm>
#include <cstring>

#include "base/low/byteorder.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/nls.h"

namespace {

// The size of one item of a type; 0 for a type that sends nothing.
int ItemSize(int type) {
  switch (type) {
    case XDR_CHAR:
    case XDR_BYTE:
    case XDR_BYTES:
    case XDR_STRING:
      return 1;
    case XDR_INT:
    case XDR_FLOAT:
    case XDR_INTS:
    case XDR_FLOATS:
      return 4;
    case XDR_DOUBLE:
    case XDR_DOUBLES:
      return 8;
    default:
      return 0;
  }
}

bool Counted(int type) { return type >= XDR_INTS && type <= XDR_BYTES; }

bool Swapped(FILE* link) { return (NETFlags(link) & NET_SWAP) != 0; }

void SwapItems(FILE* link, int size, int count, void* items) {
  if (size < 4 || !Swapped(link)) return;
  auto* p = static_cast<unsigned char*>(items);
  for (int i = 0; i < count; i++) SwapWord(size, p + static_cast<size_t>(i) * size);
}

// Reads and drops bytes that belong to an item too large for its buffer,
// so that the next item starts where the peer put it.
void Discard(FILE* link, int64_t bytes) {
  char sink[4096];
  while (bytes > 0) {
    int n = static_cast<int>(std::min<int64_t>(bytes, sizeof sink));
    if (!NETAccept(link, sink, n)) return;
    bytes -= n;
  }
}

// The 4-byte length or count in front of a text or counted item; -1 when
// it could not be read or the peer sent a negative number, which also ends
// traffic on the link since nothing after it can be trusted.
int32_t ReadLength(FILE* link) {
  int32_t length = 0;
  if (!NETAccept(link, &length, 4)) return -1;
  SwapItems(link, 4, 1, &length);
  if (length < 0) NETSetFlags(link, NETFlags(link) | NET_DEAD);
  return length;
}

// Moves a run of bytes that may be larger than one transfer takes.
int Move(FILE* link, void* bytes, int64_t count, bool receive) {
  auto* p = static_cast<char*>(bytes);
  while (count > 0) {
    int n = static_cast<int>(std::min<int64_t>(count, 1 << 30));
    if (!(receive ? NETAccept(link, p, n) : NETSend(link, p, n))) return 0;
    p += n;
    count -= n;
  }
  return 1;
}

}  // namespace

void RPCCommunicationFailed(FILE* link) {
  HeapText text(HSPrintf(NLSLookup("@ComunicationFailedWithServer_EXP_:Communication has failed with server `%s'.\n"),
                         fp2name(link)));
  IMPError(362, IMP_ERROR, "%s", text.get());
}

int XDRSend(FILE* link, int type, int count, const void* data) {
  int size = ItemSize(type);
  if (size == 0) return 1;
  if (type == XDR_STRING) {
    const char* text = static_cast<const char*>(data);
    count = text ? static_cast<int>(std::strlen(text)) : 0;
  }
  if (type == XDR_STRING || Counted(type)) {
    int32_t n = count;
    NETSend(link, &n, 4);
  }
  if (count > 0) Move(link, const_cast<void*>(data), static_cast<int64_t>(count) * size, false);
  return 1;
}

int XDRAccept(FILE* link, int type, int capacity, void* buffer) {
  int size = ItemSize(type);
  if (size == 0) return capacity;
  if (!Counted(type) && type != XDR_STRING) {
    if (capacity <= 0) return 0;
    if (!Move(link, buffer, static_cast<int64_t>(capacity) * size, true)) return 0;
    SwapItems(link, size, capacity, buffer);
    return capacity;
  }
  int32_t length = ReadLength(link);
  if (length < 0) return 0;
  if (length >= capacity) {
    Discard(link, static_cast<int64_t>(length) * size);
    return capacity;
  }
  if (length > 0 && !Move(link, buffer, static_cast<int64_t>(length) * size, true)) length = 0;
  if (type == XDR_STRING) {
    static_cast<char*>(buffer)[length] = '\0';
    return length;
  }
  SwapItems(link, size, length, buffer);
  return length;
}

int RPCSend(FILE* link, int code, int argument) {
  int32_t header[4] = {static_cast<int32_t>(RPC_MAGIC), code, argument, 0};
  return XDRSend(link, XDR_INT, 4, header);
}

int RPCAccept(FILE* link, int* value) {
  int status = RPC_STATUS_ERROR;
  if (!IMPTrap([&] {
        uint32_t header[4];
        if (XDRAccept(link, XDR_INT, 4, header) != 4) return RPCCommunicationFailed(link);
        if (header[0] == RPC_MAGIC_SWAPPED) {
          NETSetFlags(link, NETFlags(link) | NET_SWAP);
          for (uint32_t& word : header) SwapWord(4, &word);
        }
        if (header[0] != RPC_MAGIC || header[3] != 0) return RPCCommunicationFailed(link);
        status = static_cast<int>(header[2]);
        if (status == RPC_STATUS_ERROR) {
          int32_t report[2];
          char text[512];
          if (XDRAccept(link, XDR_INT, 2, report) != 2) return RPCCommunicationFailed(link);
          int length = XDRAccept(link, XDR_STRING, sizeof text, text);
          if ((NETFlags(link) & NET_DEAD) || length >= static_cast<int>(sizeof text))
            return RPCCommunicationFailed(link);
          // A server may not end our task or escape our traps: its fatal
          // errors and assertion failures arrive here as plain errors.
          int number = report[0], kind = report[1];
          if (number == 364 || kind == IMP_FATAL) {
            number = 362;
            kind = IMP_ERROR;
          }
          return IMPViolation(number, kind, text);
        }
        if (value) *value = static_cast<int32_t>(header[1]);
      }))
    return RPC_STATUS_ERROR;
  return status;
}
