// The display-server link: a socket link of its own with fixed 32-byte
// request headers (eight 32-bit integers in host order) and no byte-order
// handling. A V19 handle is the link's socket number; -1 stands for none.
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

// Sends a header of the code and up to seven arguments (the rest 0).
int V19SendHeader(int link, int32_t code, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                  int32_t a5 = 0, int32_t a6 = 0, int32_t a7 = 0);
