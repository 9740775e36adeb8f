// The display-server link: a socket link of its own with fixed 32-byte
// request headers (eight 32-bit integers). Both ends are ours, so every
// integer and real on the link is little-endian, written field by field
// with the helpers below. A V19 handle is the link's socket number; -1
// stands for none.
//
// Flags: 2 a server-side link, 4 dead. On a link made by V19Open the whole
// word is the capability word that the display server returned in its
// handshake.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

enum { V19_SERVER_SIDE = 2, V19_DEAD = 4 };
enum { V19_HEADER_WORDS = 8, V19_STATUS_BYTES = 320 };
enum : uint32_t { V19_HANDSHAKE_MAGIC = 0x21125150u };

// Connects to "device host port" (the device word is skipped; no host is
// "localhost"; a port text replaces `port`) and runs the handshake.
ZYQ_API int V19Open(const char* address, int port, int unused);
ZYQ_API int V19Advertise(int unused, int* port, int* pid);
ZYQ_API int V19Select(int listener, int timeoutMs);
ZYQ_API int V19Send(int link, const void* bytes, int count);
ZYQ_API int V19Accept(int link, void* bytes, int count);
ZYQ_API int V19Flags(int link);
ZYQ_API void V19Close(int link);

// Little-endian fields of the link's blocks.
inline void V19PutInt32(uint8_t* at, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline int32_t V19GetInt32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(v);
}
void V19PutDouble(uint8_t* at, double value);
double V19GetDouble(const uint8_t* at);
// Integer arrays on the link.
void V19PutInt32s(uint8_t* at, const int32_t* values, int count);
void V19GetInt32s(const uint8_t* at, int32_t* values, int count);

// Sends a header of the code and up to seven arguments (the rest 0).
int V19SendHeader(int link, int32_t code, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                  int32_t a5 = 0, int32_t a6 = 0, int32_t a7 = 0);
// Receives a 32-byte block (a reply header or an acknowledgement) into
// eight integers; 1, or 0 when the receive failed.
int V19AcceptBlock(int link, int32_t* words);
// Marks the link dead: a peer that announced more than it may send has
// left the stream at an unknown place, so nothing more is read from it.
void V19Abandon(int link);
