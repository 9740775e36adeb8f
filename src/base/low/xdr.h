// Typed items and request framing over NET links. Every value travels in
// the sender's byte order; a receiver whose link carries NET_SWAP reverses
// each 4- and 8-byte item (never bytes or characters).
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

// Item type codes.
enum {
  XDR_CHAR = 0,     // count characters
  XDR_INT = 1,      // count 32-bit integers
  XDR_FLOAT = 2,    // count 32-bit reals
  XDR_DOUBLE = 3,   // count 64-bit reals
  XDR_STRING = 4,   // 4-byte length, then the characters (no terminator)
  XDR_BYTE = 5,     // count bytes
  XDR_INTS = 6,     // 4-byte count, then that many 32-bit integers
  XDR_FLOATS = 7,   // 4-byte count, then that many 32-bit reals
  XDR_DOUBLES = 8,  // 4-byte count, then that many 64-bit reals
  XDR_BYTES = 9     // 4-byte count, then that many bytes
};

// Reply header words.
enum : uint32_t { RPC_MAGIC = 0x21122112u, RPC_MAGIC_SWAPPED = 0x12211221u };
enum { RPC_STATUS_ERROR = 3 };

// Sends one item (for a text, count is ignored and its length sent).
// Always 1: a failed send leaves the link marked NET_DEAD.
ZYQ_API int XDRSend(FILE* link, int type, int count, const void* data);
// Receives one item into a buffer of `capacity` items and answers the
// count received. A text or counted item that does not fit is consumed
// from the link and answers the capacity, leaving the buffer untouched; a
// text is terminated (the buffer holds `capacity` characters). A negative
// length or count from the peer touches nothing, marks the link dead and
// answers 0.
ZYQ_API int XDRAccept(FILE* link, int type, int capacity, void* buffer);

ZYQ_API int RPCSend(FILE* link, int code, int argument);
// The reply's status word, its value through `value` when given; 3 when
// the reply failed (error 362) or carried the server's error, which is
// then the recorded error.
ZYQ_API int RPCAccept(FILE* link, int* value);

// Error 362 (kind 1) naming the server link, for a reply that broke off or
// does not hold what the request asks for.
void RPCCommunicationFailed(FILE* link);
